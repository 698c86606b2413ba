// Saving from the document: whole sounds, selections with their time range in the name, the save at
// close, failed writes, the streaming writer and the report file.
#include "tests/app_ui/doc_fixture.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>

#include "datafiles/ui/page_transfer.h"
#include "platform/le_io.h"
#include "tests/common/peer_tools.h"

namespace {

// Saves sounds through the menus, the page buttons and direct calls, then inspects the files that
// result. ReadWaveFacts walks the chunks itself and fills a WaveFacts, and SoxiSamples asks an
// outside tool, so the writer is not judged by the program's own wave reader. m_chosenPath or
// m_acceptProposed answers the save dialog, m_requests tells whether one was shown, and MessageLog
// holds the questions and failures. The failure cases also check what must be left alone, such as
// an existing file, the modified flag or the open window.
struct WaveFacts {
    // Becomes true only once a data chunk is found; an unreadable file or one without the RIFF and
    // WAVE marks leaves every field at its default.
    bool ok = false;
    // The size stated in the chunk header, not a count of the bytes present.
    uint32_t dataBytes = 0;
    // The count in the fact chunk. The program's writer counts the samples of all channels here,
    // so 1000 stereo frames give 2000.
    uint32_t fact = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
};

// Reads the chunks of a written WAVE file with code of its own.
WaveFacts ReadWaveFacts(const QString& path)
{
    WaveFacts facts;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return facts;
    const QByteArray b = f.readAll();
    // The length is tested first; the marks are "RIFF" at offset 0 and "WAVE" at offset 8, with
    // the file size between them.
    if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE")
        return facts;
    qsizetype pos = 12;
    // A chunk header takes 8 bytes, the id and the size, so a shorter tail ends the walk.
    while (pos + 8 <= b.size()) {
        const QByteArray id = b.mid(pos, 4);
        const uint32_t size = qv::le::Read32(b.constData() + pos + 4);
        const char* body = b.constData() + pos + 8;
        if (id == "fmt ") {
            // Offsets within the format body: channels at 2, rate at 4, bits per sample at 14.
            facts.channels = qv::le::Read16(body + 2);
            facts.rate = qv::le::Read32(body + 4);
            facts.bits = qv::le::Read16(body + 14);
        } else if (id == "fact") {
            facts.fact = qv::le::Read32(body);
        } else if (id == "data") {
            facts.dataBytes = size;
            facts.ok = true;
        }
        // Chunks start at even offsets, and the stated size leaves out the padding byte: a body of
        // 19 bytes moves on by 8 + 19 + 1 = 28.
        pos += 8 + size + (size & 1);
    }
    return facts;
}

// The sample count soxi reports (-1 when soxi is not installed).
long long SoxiSamples(const QString& path)
{
    const QString soxi = QStandardPaths::findExecutable(QStringLiteral("soxi"));
    if (soxi.isEmpty())
        return -1;
    QProcess p;
    p.start(soxi, {QStringLiteral("-s"), path});
    // A tool that hangs for 30 s or fails gives -2, apart from the -1 for a missing tool. Neither
    // can pass for a sample count.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -2;
    // The tool ends its output with a line break, which is trimmed before the conversion.
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed().toLongLong();
}

} // namespace

TEST_F(DocTest, SelectionSaveCarriesItsTimeRangeInTheName)
{
    QString path = MakeWave(QStringLiteral("talk.wav"), 3.0, 22050);
    m_chosenPath = path;
    TriggerAction(ID_FILE_OPEN);
    ASSERT_EQ(Doc().m_audio.m_nValidFrames, 66150u);
    View().m_nPlayBegin = 11025; // 0.500 s
    View().m_nPlayEnd = 33075;   // 1.500 s
    auto* transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    ASSERT_NE(transfer, nullptr);
    // The dialog accepts the name it is offered, so the proposed name itself ends up on disk.
    m_acceptProposed = true;
    transfer->EnsureCreated();
    // The button is found by its object name, built from the control number, and clicked, so the
    // page's own handler runs rather than a direct call to the document.
    auto* button = transfer->findChild<QAbstractButton*>(
        QStringLiteral("IDC_%1").arg(int(CPageTransfer::IDC_SAVE_SELECTION_WAVE)));
    ASSERT_NE(button, nullptr);
    button->click();

    const QString expected = Path(QStringLiteral("talk 0.500 s 1.500 s.wav"));
    ASSERT_FALSE(m_requests.empty());
    EXPECT_EQ(m_requests.back().initialName, expected);
    ASSERT_TRUE(QFileInfo::exists(expected));
    const WaveFacts facts = ReadWaveFacts(expected);
    EXPECT_TRUE(facts.ok);
    // 33075 - 11025 = 22050 mono samples of two bytes each.
    EXPECT_EQ(facts.dataBytes, 22050u * 2);
    EXPECT_EQ(facts.fact, 22050u);
    // soxi (sox) reads the file as a WAVE reader of its own.
    QV_REQUIRE_TOOL("soxi");
    EXPECT_EQ(SoxiSamples(expected), 22050);
}

TEST_F(DocTest, SelectionOfASavedSelectionGivesTimesOfTheFirstRecording)
{
    QString path = MakeWave(QStringLiteral("talk 1.000 s 3.000 s.wav"), 2.0, 22050);
    m_chosenPath = path;
    TriggerAction(ID_FILE_OPEN);
    View().m_nPlayBegin = 11025;
    View().m_nPlayEnd = 22050;
    m_acceptProposed = true;
    ASSERT_TRUE(Doc().SaveByMode(2));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("talk 1.500 s 2.000 s.wav"))));
}

TEST_F(DocTest, StereoRangeWritesFramesTimesWidthAndCountsAllChannelsInFact)
{
    QString path = MakeWave(QStringLiteral("stereo.wav"), 1.0, 22050, 2);
    ASSERT_TRUE(Doc().OpenSoundByPath(path));
    const QString out = Path(QStringLiteral("part.wav"));
    // The end is exclusive: 100 to 1100 is 1000 frames.
    ASSERT_TRUE(Doc().SaveSampleRangeAsWave(100, 1100, out));
    const WaveFacts facts = ReadWaveFacts(out);
    EXPECT_EQ(facts.channels, 2);
    EXPECT_EQ(facts.bits, 16);
    EXPECT_EQ(facts.rate, 22050u);
    // 1000 frames of 2 channels at 2 bytes give 4000 bytes, and the fact count is 1000 * 2.
    EXPECT_EQ(facts.dataBytes, 4000u);
    EXPECT_EQ(facts.fact, 2000u);
    // The header takes 56 bytes: 12 for RIFF, 24 for the format chunk, 12 for the fact chunk and 8
    // for the data header.
    EXPECT_EQ(QFileInfo(out).size(), 56 + 4000);
}

TEST_F(DocTest, SaveBesideSourceWritesWithoutDialogOnce)
{
    QString path = MakeWave(QStringLiteral("clip.wav"), 0.5, 22050);
    ASSERT_TRUE(Doc().OpenSoundByPath(path));
    // The source has another format, so the save has to keep its folder and base name but write a
    // .wav.
    Doc().m_strSourcePath = Path(QStringLiteral("song.mp3"));
    Doc().m_bSaveBesideSource = 1;
    TriggerAction(ID_FILE_SAVE);
    EXPECT_TRUE(m_requests.empty());
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("song.wav"))));
    EXPECT_EQ(Doc().m_strWaveFile, Path(QStringLiteral("song.wav")));
    // The flag serves for one save and is cleared by it.
    EXPECT_EQ(Doc().m_bSaveBesideSource, 0);
    // The dialog is cancelled this time; only the fact that it was shown matters.
    m_chosenPath.clear();
    TriggerAction(ID_FILE_SAVE);
    EXPECT_EQ(m_requests.size(), 1u); // the second save asks
}

TEST_F(DocTest, WriteFailuresAreReportedAndLeaveTheOldFile)
{
    QString path = MakeWave(QStringLiteral("src.wav"), 0.5, 22050);
    ASSERT_TRUE(Doc().OpenSoundByPath(path));
    // The folder does not exist, so the file cannot be created.
    const QString target = Path(QStringLiteral("no such folder/out.wav"));
    qv::MessageLog::Clear();
    EXPECT_FALSE(Doc().SaveSampleRangeAsWave(0, 100, target));
    EXPECT_TRUE(Logged(QStringLiteral("could not be saved")));
    EXPECT_FALSE(QFileInfo::exists(target));

    // A range outside the sound is refused before anything is written over a good file.
    const QString good = Path(QStringLiteral("good.wav"));
    ASSERT_TRUE(Doc().SaveSampleRangeAsWave(0, 100, good));
    const qint64 size = QFileInfo(good).size();
    qv::MessageLog::Clear();
    // The sound has only 11025 frames, so this end lies far outside it.
    EXPECT_FALSE(Doc().SaveSampleRangeAsWave(0, 999999, good));
    EXPECT_TRUE(Logged(QStringLiteral("could not be saved")));
    // The earlier file must keep its length, which shows that the refusal came before the file was
    // truncated.
    EXPECT_EQ(QFileInfo(good).size(), size);
}

TEST_F(DocTest, ClosingAModifiedDocumentAndChoosingSaveWritesTheSound)
{
    QString path = MakeWave(QStringLiteral("edit.wav"), 0.5, 22050);
    ASSERT_TRUE(Doc().OpenSoundByPath(path));
    Doc().SetModifiedFlag(TRUE);
    // The question at close leads to a dialog for the data file; the sound's name is derived from
    // the answer by changing the extension.
    m_chosenPath = Path(QStringLiteral("closing.qv2"));
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDYES);
    // A true result tells the caller that closing may go on.
    ASSERT_TRUE(Doc().SaveModified());
    EXPECT_TRUE(Logged(QStringLiteral("Do you want to save the changes?")));
    // The data file is written, and the sound beside it.
    EXPECT_FALSE(Logged(QStringLiteral("data file was not saved")));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("closing.qv2"))));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("closing.wav"))));
    // 0.5 s at 22050 Hz is 11025 samples of two bytes.
    EXPECT_EQ(ReadWaveFacts(Path(QStringLiteral("closing.wav"))).dataBytes, 11025u * 2);
    EXPECT_FALSE(Doc().IsModified());

    // An unmodified document writes nothing.
    m_requests.clear();
    EXPECT_TRUE(Doc().SaveModified());
    EXPECT_TRUE(m_requests.empty());
}

TEST_F(DocTest, FailedSaveAtCloseKeepsTheDocumentOpen)
{
    QString path = MakeWave(QStringLiteral("edit.wav"), 0.5, 22050);
    ASSERT_TRUE(Doc().OpenSoundByPath(path));
    Doc().SetModifiedFlag(TRUE);
    m_chosenPath = Path(QStringLiteral("missing folder/closing.qv2"));
    qv::MessageLog::Clear();
    // Closed through its window, as a user would do it, so the window has to refuse the close when
    // the save fails.
    m_split->close();
    // Pending events are handled first, so a close that was wrongly accepted would already have
    // removed the window from the list.
    QApplication::processEvents();
    ASSERT_EQ(m_frame->SplitFrames().size(), 1u);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 11025u);
    EXPECT_TRUE(Logged(QStringLiteral("stays open")));

    // Cancelling the name also keeps it open, without a failure message.
    m_chosenPath.clear();
    // Cleared, because the message from the failed save would otherwise still be found below.
    qv::MessageLog::Clear();
    m_split->close();
    QApplication::processEvents();
    EXPECT_EQ(m_frame->SplitFrames().size(), 1u);
    EXPECT_FALSE(Logged(QStringLiteral("stays open")));
}

TEST_F(DocTest, InstalledDataFileWriterIsUsedAndItsFailureReported)
{
    QString path = MakeWave(QStringLiteral("data.wav"), 0.5, 22050);
    ASSERT_TRUE(Doc().OpenSoundByPath(path));
    std::vector<std::pair<uint32_t, uint32_t>> calls;
    bool succeed = true;
    // The writer is set on the class, not on one document, and this one captures local variables
    // by reference. It must be removed before the test returns.
    CQuavelonDoc::SetDataFileWriter(
        [&](CQuavelonDoc&, uint32_t b, uint32_t e, const QString& name, QString& error) {
            calls.emplace_back(b, e);
            // The writer reports failure through its result and the reason through the error
            // string, which has to reach the user's message.
            if (!succeed)
                error = QStringLiteral("disk full");
            return succeed;
        });
    Doc().SetModifiedFlag(TRUE);
    EXPECT_TRUE(Doc().SaveRangeDataFile(0, 11025, Path(QStringLiteral("x.qv2"))));
    EXPECT_FALSE(Doc().IsModified());
    // After a successful save the document takes the data file's name with the .wav extension as
    // its sound name.
    EXPECT_EQ(Doc().m_strWaveFile, Path(QStringLiteral("x.wav")));
    succeed = false;
    qv::MessageLog::Clear();
    EXPECT_FALSE(Doc().SaveRangeDataFile(0, 100, Path(QStringLiteral("y.qv2"))));
    EXPECT_TRUE(Logged(QStringLiteral("disk full")));
    // Without this, a later save would call a function whose captured variables no longer exist.
    CQuavelonDoc::SetDataFileWriter({});
    // Two calls, so the failing save reached the writer too and was not stopped earlier.
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(DocTest, StreamingWriterWritesChunksIntoOneFile)
{
    QString path = MakeWave(QStringLiteral("model.wav"), 0.5, 22050);
    ASSERT_TRUE(Doc().OpenSoundByPath(path));
    const QString out = Path(QStringLiteral("model out.wav"));
    // The three calls belong in this order: start creates the file, the chunks follow, and finish
    // receives the total.
    ASSERT_TRUE(Doc().StartModelWave(out));
    // 0.1 s at 22050 Hz is 2205 samples.
    std::vector<int16_t> block = testkit::Sine(440.0, 0.1, 22050);
    const auto* bytes = reinterpret_cast<const uint8_t*>(block.data());
    uint32_t total = 0;
    // The argument counts samples but the result counts bytes: 2205 goes in and 4410 comes back,
    // 13230 after three rounds. That sum is what the finishing call needs.
    for (int i = 0; i < 3; ++i)
        total += Doc().WriteModelChunk(bytes, static_cast<uint32_t>(block.size()));
    ASSERT_TRUE(Doc().FinishModelChunk(total));
    const WaveFacts facts = ReadWaveFacts(out);
    EXPECT_EQ(facts.dataBytes, total);
    // Two bytes a sample in mono, so 13230 bytes make 6615 samples.
    EXPECT_EQ(facts.fact, total / 2);
    EXPECT_EQ(total, 3u * block.size() * 2);
}

TEST(DocReport, ReportBeginsWithTheDatedHeader)
{
    // A fixed moment makes the whole text predictable. Its single digits show the padding: day 5
    // is written 05 and hour 7 would be 07, just as minute 7 is here.
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QString content = CQuavelonDoc::ReportContent(QStringLiteral("body"), when);
    EXPECT_EQ(content, QStringLiteral("Quavelux  Tuesday, March 05, 2024 time 14h 07m 09s \r\n\r\nbody"));
}

TEST(DocFilters, ProgramFiltersBecomeQtFilters)
{
    // The program's form lists caption and pattern in turn, split by bars and closed by two. The
    // captions already carry the pattern in brackets as Qt wants it, so the separate patterns are
    // dropped, the space before each bar is trimmed and the captions are joined with two
    // semicolons.
    EXPECT_EQ(CQuavelonDoc::QtFilterFromProgramFilter(
                  QStringLiteral("Wave Files (*.wav) |*.wav|All Files (*.*) |*.*||")),
              QStringLiteral("Wave Files (*.wav);;All Files (*.*)"));
}

TEST_F(DocTest, QuickSelectionSaveWritesBesideTheSoundWithoutAsking)
{
    QString path = MakeWave(QStringLiteral("quick.wav"), 2.0, 22050);
    m_chosenPath = path;
    TriggerAction(ID_FILE_OPEN);
    // File/Open has recorded a request of its own; it is removed so that the list shows only what
    // the quick save asks.
    m_requests.clear();
    View().m_nPlayBegin = 22050;
    View().m_nPlayEnd = 33075;
    qv::MessageLog::Clear();
    auto* transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    transfer->EnsureCreated();
    auto* button = transfer->findChild<QAbstractButton*>(
        QStringLiteral("IDC_%1").arg(int(CPageTransfer::IDC_SAVE_SELECTION_QUICK)));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_TRUE(m_requests.empty());
    const QString wave = Path(QStringLiteral("quick 1.000 s 1.500 s.wav"));
    // From 22050 to 33075 is 11025 samples, or 1.000 s to 1.500 s, which is also the range in the
    // name.
    EXPECT_EQ(ReadWaveFacts(wave).dataBytes, 11025u * 2);
    EXPECT_EQ(Doc().m_strDataFile, Path(QStringLiteral("quick 1.000 s 1.500 s.qv2")));
    EXPECT_TRUE(QFileInfo::exists(Doc().m_strDataFile));
}

TEST_F(DocTest, WholeSoundSavesWithoutANameWriteNothing)
{
    QString path = MakeWave(QStringLiteral("noname.wav"), 0.5, 22050);
    ASSERT_TRUE(Doc().OpenSoundFile(path, FALSE)); // no File/Open: the document has no current name
    const QStringList before = QDir(m_dir).entryList(QDir::Files);
    // These modes save under the current name without asking, so without a name they must stop
    // with the message.
    for (int mode : {1, 4, 6}) {
        qv::MessageLog::Clear();
        EXPECT_FALSE(Doc().SaveByMode(mode)) << mode;
        EXPECT_TRUE(Logged(QStringLiteral("No file name."))) << mode;
    }
    EXPECT_EQ(QDir(m_dir).entryList(QDir::Files), before);
    // An empty name with the extension added would land in the working directory, outside the
    // folder listed above.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral(".wav")));
}

namespace {

// Searches the direct entries of the File menu for an exact caption, including its ampersand and
// dots. Submenus are not entered, and a caption that is not found gives a null pointer, which the
// caller has to check.
QAction* FindFileMenuItem(QMenuBar* bar, const QString& caption)
{
    for (QAction* menu : bar->actions())
        if (menu->text() == QStringLiteral("&File") && menu->menu())
            for (QAction* item : menu->menu()->actions())
                if (item->text() == caption)
                    return item;
    return nullptr;
}

} // namespace

TEST_F(DocTest, SaveAsMakesTheNewNameTheDocumentsOwn)
{
    const auto FileMenuItem = [this](const QString& caption) {
        return FindFileMenuItem(m_frame->menuBar(), caption);
    };
    // Each way of saving under a chosen name: afterwards both captions show only the new name (the
    // main window with the frame maximised, as the program shows it), and the next Save writes the
    // new file, never the old one.
    ShowFrame(QSize(1400, 900));
    // The mode from 0 upwards goes to SaveByMode; the negative values choose a menu entry instead.
    // "chosen" answers the dialog and "sound" is the wave expected afterwards, which for a data
    // file is the same name with .wav.
    struct Case {
        const char* name;
        int mode; // -1: File/Save As; -2: the File menu's "Save data file..."
        const char* chosen;
        const char* sound;
    } cases[] = {
        {"File Save As", -1, "new1.wav", "new1.wav"},
        {"Load Save page sound Save as", 0, "new2.wav", "new2.wav"},
        {"Load Save page data Save as", 3, "new3.qv2", "new3.wav"},
        {"File menu Save data file", -2, "new4.qv2", "new4.wav"},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round opens a new sound with its own number, so a name left from the round before
        // cannot satisfy the checks.
        QString old = MakeWave(QStringLiteral("old%1.wav").arg(++k), 0.5, 22050);
        ASSERT_TRUE(Doc().OpenSoundByPath(old));
        ASSERT_EQ(m_frame->windowTitle(), QStringLiteral("Quavelux - [") + old + u']');
        const QString sound = Path(QString::fromLatin1(c.sound));
        m_chosenPath = Path(QString::fromLatin1(c.chosen));
        if (c.mode == -1) {
            TriggerAction(ID_FILE_SAVE_AS);
        } else if (c.mode == -2) {
            QAction* item = FileMenuItem(QStringLiteral("Save &data file..."));
            ASSERT_NE(item, nullptr);
            item->trigger();
            ASSERT_FALSE(m_requests.empty());
            EXPECT_EQ(m_requests.back().defaultExtension, QStringLiteral("qv2"));
            EXPECT_TRUE(QFileInfo::exists(m_chosenPath));
        } else
            ASSERT_TRUE(Doc().SaveByMode(c.mode));
        // The captions are compared only after pending events have been handled.
        QApplication::processEvents();
        ASSERT_TRUE(QFileInfo::exists(sound));
        EXPECT_EQ(m_split->windowTitle(), sound);
        EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("Quavelux - [") + sound + u']');
        EXPECT_EQ(Doc().m_strOpenedSound, sound);

        // The next saves: the current-name Save and File/Save's proposal follow the new name.
        ASSERT_TRUE(QFile::remove(old));
        // With both files gone, whatever the next save writes is plain to see: the new name must
        // reappear and the old one must not.
        ASSERT_TRUE(QFile::remove(sound));
        ASSERT_TRUE(Doc().SaveByMode(1));
        EXPECT_TRUE(QFileInfo::exists(sound));
        EXPECT_FALSE(QFileInfo::exists(old));
        m_requests.clear();
        // File/Save is cancelled here, as only the name it proposes is examined.
        m_chosenPath.clear();
        TriggerAction(ID_FILE_SAVE);
        ASSERT_EQ(m_requests.size(), 1u);
        // The proposal leaves out the extension, so the four characters of ".wav" are cut from the
        // expected name.
        EXPECT_EQ(m_requests.back().initialName, sound.chopped(4));
        EXPECT_FALSE(QFileInfo::exists(old));
    }
}

// Saving the data file leaves the user's own recording beside it as it is, bytes and date, while
// its samples are those of the sound; an edited sample, or a missing file, has it written.
TEST_F(DocTest, DataFileSaveWritesTheSoundOnlyWhenItsSamplesChanged)
{
    // A recorder's file: a LIST chunk before the data and no fact chunk.
    const std::vector<int16_t> samples = testkit::Sine(220.0, 0.25, 8000);
    // The format body of plain PCM: format 1, one channel, 8000 Hz, 8000 * 2 = 16000 bytes a
    // second, 2 bytes a frame and 16 bits.
    QByteArray fmt(16, '\0');
    qv::le::Write16(fmt.data(), 1);
    qv::le::Write16(fmt.data() + 2, 1);
    qv::le::Write32(fmt.data() + 4, 8000);
    qv::le::Write32(fmt.data() + 8, 16000);
    qv::le::Write16(fmt.data() + 12, 2);
    qv::le::Write16(fmt.data() + 14, 16);
    // Builds one chunk: the id, the little-endian size, the body and a zero byte if the body is
    // odd. The size counts the body alone. The outer RIFF chunk is made the same way.
    const auto chunk = [](const char* id, const QByteArray& body) {
        QByteArray size(4, '\0');
        qv::le::Write32(size.data(), uint32_t(body.size()));
        return QByteArray(id, 4) + size + body + (body.size() % 2 ? QByteArray(1, '\0') : QByteArray());
    };
    const QByteArray data(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * 2));
    // The LIST body holds zero bytes, so its length of 18 is given explicitly; otherwise the text
    // would end at the first zero.
    const QByteArray body = QByteArray("WAVE") + chunk("fmt ", fmt) +
                            chunk("LIST", QByteArray("INFOISFT\x06\0\0\0Rec 1\0", 18)) + chunk("data", data);
    const QByteArray original = chunk("RIFF", body);
    const QString wave = Path(QStringLiteral("take.wav"));
    {
        QFile f(wave);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(original), original.size());
    }
    // Three days back, so a rewrite, which would carry the present time, cannot go unnoticed.
    const QDateTime stamp = QDateTime::currentDateTime().addDays(-3);
    const auto setStamp = [&] {
        QFile f(wave);
        // Opened for reading and writing because write-only would truncate the file; setting the
        // time needs an open file.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    };
    setStamp();
    const auto contents = [&wave] {
        QFile f(wave);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QString open = wave;
    ASSERT_TRUE(Doc().OpenSoundByPath(open));
    ASSERT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(samples.size()));

    m_chosenPath = Path(QStringLiteral("take.qv2"));
    // The second round checks that the first save has not left the document in a state that makes
    // the next one rewrite the sound.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Doc().SetModifiedFlag(TRUE); // a layer was edited, not the sound
        ASSERT_TRUE(Doc().SaveByMode(3));
        EXPECT_TRUE(QFileInfo::exists(m_chosenPath));
        EXPECT_EQ(contents(), original);
        EXPECT_EQ(QFileInfo(wave).lastModified(), stamp);
        EXPECT_FALSE(Doc().IsModified());
    }

    // One sample edited: the sound is written, with that sample.
    reinterpret_cast<int16_t*>(Doc().m_audio.Samples())[100] = 4321;
    // The sample was changed through a raw pointer, which the buffer cannot notice, so the change
    // has to be announced before the save.
    Doc().m_audio.NoteSamplesChanged();
    ASSERT_TRUE(Doc().SaveByMode(3));
    const QByteArray written = contents();
    EXPECT_NE(written, original);
    const WaveFacts facts = ReadWaveFacts(wave);
    ASSERT_TRUE(facts.ok);
    EXPECT_EQ(facts.dataBytes, uint32_t(data.size()));
    // The data chunk comes last, so the samples start at the file size less the data size. Sample
    // 100 lies 200 bytes further on.
    EXPECT_EQ(qv::le::Read16(written.constData() + written.size() - data.size() + 200), 4321);

    // A file that is gone is written again.
    ASSERT_TRUE(QFile::remove(wave));
    ASSERT_TRUE(Doc().SaveByMode(3));
    EXPECT_EQ(ReadWaveFacts(wave).dataBytes, uint32_t(data.size()));
}
