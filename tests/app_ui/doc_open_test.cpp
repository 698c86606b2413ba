// Opening sounds into the document: by path, through File/Open, relative and case-mismatched
// names, formats that are not read yet, refused files and the per-rate frame size.
#include "tests/app_ui/doc_fixture.h"

#include "app/ui/app_commands.h"
#include "app/ui/active_panes.h"
#include "datafiles/file_cipher.h"
#include "datafiles/ui/page_transfer.h"
#include "layers/ui/page_table.h"
#include "platform/wave_device.h"
#include "platform/temp_files.h"

// Opens sounds through the document's path calls, the File/Open action and the hand-over from
// outside, and checks what each leaves in the sample buffer, the names, the captions and the
// panes. MakeWave supplies small sounds, m_chosenPath answers the file dialog, m_requests records
// the dialogs shown, and MessageLog gives queued answers and keeps the messages. The refusal cases
// load a good sound first, then check that its frame count survives the failed open. The crypted
// and concatenate boxes of the transfer page steer later opens, so the tests that set them put
// them back to 0.
TEST_F(DocTest, OpenByPathReadsTheWaveAndResetsThePanes)
{
    const QString path = MakeWave(QStringLiteral("talk.wav"), 2.0, 22050);
    // These start non-zero, so the zero checks below can pass only if the open really resets them.
    Layers().m_nFirstSample = 500;
    Layers().m_nSelectionBegin = 10;
    Layers().m_nSelectionEnd = 20;
    View().m_nPlayBegin = 7;
    View().m_nPlayEnd = 9;
    Doc().SetModifiedFlag(TRUE);

    // The changes of the modified sound are discarded when asked.
    qv::MessageLog::QueueAnswer(qv::IDNO);
    // The call gets a copy, so path stays the expected value for the name checks.
    QString buffer = path;
    ASSERT_TRUE(Doc().OpenSoundByPath(buffer));

    EXPECT_EQ(Doc().m_audio.m_nSampleRate, 22050u);
    EXPECT_EQ(Doc().m_audio.m_nChannels, 1u);
    // 2.0 s at 22050 Hz gives 44100 frames.
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 44100u);
    EXPECT_EQ(Doc().m_strWaveFile, path);
    EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("Quavelux - [") + path + u']');
    EXPECT_EQ(Layers().m_nFirstSample, 0u);
    // The shown width is the default duration in samples, capped at the length of the sound: a
    // default of 1 s shows 22050 samples, one of 2 s or more shows all 44100.
    EXPECT_EQ(Layers().m_nShownWidth, std::min<uint32_t>(Layers().m_nDefaultDuration * 22050u, 44100u));
    EXPECT_EQ(Layers().m_nSelectionBegin, 0u);
    EXPECT_EQ(Layers().m_nSelectionEnd, 0u);
    EXPECT_EQ(View().m_nPlayBegin, 0u);
    EXPECT_EQ(View().m_nPlayEnd, 0u);
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_PLAY);
    // One message in all: the question about the changes. The open itself reports nothing.
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(Logged(QStringLiteral("Do you want to save the changes?")));
}

// The menu route also fills m_strOpenedSound, which a plain OpenSoundByPath leaves empty, as the
// cancelled case below shows. The transfer page and both window captions have to follow the same
// path.
TEST_F(DocTest, FileOpenTakesThePathFromTheDialogAndSetsTheNames)
{
    const QString path = MakeWave(QStringLiteral("voice.wav"), 1.0, 16000);
    m_chosenPath = path;
    TriggerAction(ID_FILE_OPEN);

    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_FALSE(m_requests[0].save);
    EXPECT_EQ(m_requests[0].defaultExtension, QStringLiteral("wav"));
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 16000u);
    EXPECT_EQ(Doc().m_strOpenedSound, path);
    EXPECT_EQ(Doc().m_strSourcePath, path);
    // This is only a name, derived from the sound's by swapping the extension; the test never
    // creates such a file.
    EXPECT_EQ(Doc().m_strOpenedDataFile, Path(QStringLiteral("voice.qv2")));
    EXPECT_EQ(m_split->windowTitle(), path);
    EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("Quavelux - [") + path + u']');
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_PLAY);
    auto* transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(transfer->CurrentFileNameText(), path);
    // The frame-size table: 16000 Hz analyses 1024-sample frames.
    EXPECT_EQ(Doc().m_audio.m_nFrameSize, 1024u);
    // The two fields describe one size and must change together: 2 to the power 10 is 1024.
    EXPECT_EQ(Doc().m_audio.m_nFrameSizeLog2, 10u);
}

TEST_F(DocTest, FileOpenCancelledChangesNothing)
{
    const QString path = MakeWave(QStringLiteral("kept.wav"), 1.0, 22050);
    QString buffer = path;
    ASSERT_TRUE(Doc().OpenSoundByPath(buffer));
    // An empty path stands for Cancel in the dialog.
    m_chosenPath.clear();
    TriggerAction(ID_FILE_OPEN);
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 22050u);
    // The path open left this name empty, and a cancelled dialog must not fill it.
    EXPECT_TRUE(Doc().m_strOpenedSound.isEmpty());
}

TEST_F(DocTest, FileOpenOfARangeNameShowsUpToTheRangeEnd)
{
    const QString path = MakeWave(QStringLiteral("talk 1.200 s 2.500 s.wav"), 3.0, 22050);
    // With a default of 1 s the usual view would be 22050 samples, well away from the width
    // expected from the name.
    Layers().m_nDefaultDuration = 1;
    m_chosenPath = path;
    TriggerAction(ID_FILE_OPEN);
    // The end time in the name gives 2.5 * 22050 = 55125 samples. The sound has 66150 frames, so
    // the length does not cap it.
    EXPECT_EQ(Layers().m_nShownWidth, static_cast<uint32_t>(2.5 * 22050));
}

TEST_F(DocTest, DataFileNameReplacesOnlyTheLowerCaseWaveExtension)
{
    // The second case has the extension in a folder name too, where it must stay. Names that do
    // not end in the lower-case extension come back unchanged. Only strings are compared, so none
    // of these files has to exist.
    const struct {
        const char* sound;
        const char* data;
    } cases[] = {
        {"/data/wav/talk.wav", "/data/wav/talk.qv2"},
        {"/data/wavs.wav/x.wav", "/data/wavs.wav/x.qv2"},
        {"/data/TALK.WAV", "/data/TALK.WAV"}, // only the lower-case extension is replaced
        {"/data/wave.mp3", "/data/wave.mp3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CQuavelonDoc::DataFileNameForSound(QString::fromUtf8(c.sound)), QString::fromUtf8(c.data))
            << c.sound;
}

TEST_F(DocTest, RelativePathIsOpenedFromTheCurrentFolder)
{
    MakeWave(QStringLiteral("rel.wav"), 0.5, 22050);
    auto* transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    ASSERT_NE(transfer, nullptr);
    // A bare name is looked up in the transfer page's current folder, so that is pointed at the
    // folder holding the test sound.
    transfer->m_strCurrentFolder = m_dir;
    QString buffer = QStringLiteral("rel.wav");
    ASSERT_TRUE(Doc().OpenSoundFile(buffer, FALSE));
    // The argument works both ways: it goes in as the bare name and comes back as the full path
    // that was opened.
    EXPECT_EQ(buffer, Path(QStringLiteral("rel.wav")));
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 11025u);
}

TEST_F(DocTest, NameWithOtherLetterCaseIsFoundInItsFolder)
{
    const QString real = MakeWave(QStringLiteral("Speaker One.WAV"), 0.5, 22050);
    // On a case-sensitive file system this exact name does not exist, so the open succeeds only if
    // the folder is searched without regard to case.
    QString buffer = Path(QStringLiteral("speaker one.wav"));
    ASSERT_TRUE(Doc().OpenSoundFile(buffer, FALSE));
    // The buffer comes back with the spelling on disk, which later uses of the name depend on.
    EXPECT_EQ(buffer, real);
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 11025u);
}

TEST_F(DocTest, FormatsNotReadYetAreReportedAndLeaveTheSound)
{
    QString kept = MakeWave(QStringLiteral("kept.wav"), 1.0, 22050);
    ASSERT_TRUE(Doc().OpenSoundByPath(kept));
    const QString mp3 = Path(QStringLiteral("song.mp3"));
    // Opening for writing creates an empty file, closed again when the temporary object dies. The
    // file therefore exists, and the refusal cannot be put down to a missing one.
    QFile(mp3).open(QIODevice::WriteOnly);
    const QString track = Path(QStringLiteral("Track01.cda"));
    QFile(track).open(QIODevice::WriteOnly);
    for (const QString& path : {mp3, track}) {
        // Cleared in each round, so the message for the first file cannot satisfy the check for
        // the second.
        qv::MessageLog::Clear();
        QString buffer = path;
        EXPECT_FALSE(Doc().OpenSoundFile(buffer, FALSE)) << path.toStdString();
        EXPECT_TRUE(Logged(QStringLiteral("Format not supported!"))) << path.toStdString();
        EXPECT_EQ(Doc().m_audio.m_nValidFrames, 22050u);
        // The name has to stay with the samples it belongs to, so a refused open may change
        // neither.
        EXPECT_EQ(Doc().m_strWaveFile, kept);
    }
}

TEST_F(DocTest, BrokenWaveFilesAreReportedAndLeaveTheSound)
{
    QString kept = MakeWave(QStringLiteral("kept.wav"), 1.0, 22050);
    ASSERT_TRUE(Doc().OpenSoundByPath(kept));

    const QString notWave = Path(QStringLiteral("text.wav"));
    {
        // The inner block closes the file, and so flushes it, before the document tries to read
        // it.
        QFile f(notWave);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a sound file at all, only some text");
    }
    // Thirty bytes cover the 12-byte RIFF header, the 8-byte chunk header and 10 bytes of the
    // format body. The rate is there, but the bits per sample, at offset 14 of the body, are cut
    // off.
    const QString truncated = Path(QStringLiteral("cut.wav"));
    {
        QFile src(MakeWave(QStringLiteral("whole.wav"), 1.0, 22050));
        ASSERT_TRUE(src.open(QIODevice::ReadOnly));
        QFile f(truncated);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(src.read(30)); // inside the fmt chunk
    }
    // This one is never created.
    const QString missing = Path(QStringLiteral("missing.wav"));
    for (const QString& path : {notWave, truncated, missing}) {
        qv::MessageLog::Clear();
        QString buffer = path;
        EXPECT_FALSE(Doc().OpenSoundFile(buffer, FALSE)) << path.toStdString();
        // Some message must appear for each of the three failures; its wording is left open here.
        EXPECT_FALSE(qv::MessageLog::Messages().isEmpty()) << path.toStdString();
        EXPECT_EQ(Doc().m_audio.m_nValidFrames, 22050u);
        EXPECT_EQ(Doc().m_audio.m_nSampleRate, 22050u);
    }
}

// With "Crypted" checked an enciphered sound opens through a private deciphered copy that is
// removed afterwards, and the document keeps the enciphered file's name; a plain file opened so is
// refused with the hint about the box, also without leaving a copy.
TEST_F(DocTest, EncipheredMediaOpenThroughARemovedTemporaryCopy)
{
    const QString plain = MakeWave(QStringLiteral("plain.wav"), 0.5, 22050);
    const QString enciphered = Path(QStringLiteral("secret.wav"));
    ASSERT_EQ(qv::EncryptFile(plain, enciphered, CQuavelonDoc::MediaPassword()), 1);
    auto* transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    ASSERT_NE(transfer, nullptr);
    transfer->m_bCrypted = 1;
    // The names in the private folder are listed before the opens and compared afterwards, so a
    // copy left behind shows up as an extra entry whatever else the folder holds.
    const QStringList before = QDir(qv::PrivateTempDir()).entryList(QDir::Files);
    QString buffer = enciphered;
    EXPECT_TRUE(Doc().OpenSoundFile(buffer, FALSE));
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 11025u);
    EXPECT_EQ(Doc().m_strWaveFile, enciphered);
    EXPECT_EQ(buffer, enciphered);
    EXPECT_EQ(QDir(qv::PrivateTempDir()).entryList(QDir::Files), before);

    qv::MessageLog::Clear();
    // The box is still checked from the first half, which is what makes a plain file the wrong
    // kind here.
    buffer = plain;
    EXPECT_FALSE(Doc().OpenSoundFile(buffer, FALSE));
    EXPECT_TRUE(Logged(
        QStringLiteral("Make sure the Crypted selection box is unselected if the file is not crypted!")));
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 11025u);
    EXPECT_EQ(QDir(qv::PrivateTempDir()).entryList(QDir::Files), before);
    // The media key is a setting and never appears in a message.
    for (const QString& m : qv::MessageLog::Messages())
        EXPECT_FALSE(m.contains(CQuavelonDoc::MediaPassword()));
    // Put back, so that later opens through this page do not try to decipher plain files.
    transfer->m_bCrypted = 0;
}

TEST_F(DocTest, ConcatenationOfAnotherFormatIsRefused)
{
    QString first = MakeWave(QStringLiteral("a.wav"), 1.0, 22050);
    ASSERT_TRUE(Doc().OpenSoundByPath(first));
    // Only the rate differs from the first sound, which is enough to make the formats unequal.
    const QString other = MakeWave(QStringLiteral("b.wav"), 1.0, 44100);
    auto* transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    transfer->m_bConcatenate = 1;
    qv::MessageLog::Clear();
    QString buffer = other;
    // The call still returns true although nothing is joined; the refusal shows only in the
    // message and in the unchanged buffer.
    EXPECT_TRUE(Doc().OpenSoundFile(buffer, FALSE));
    transfer->m_bConcatenate = 0;
    EXPECT_TRUE(
        Logged(QStringLiteral("Cannot concatenate new file to existing file(s).\n Recording formats are "
                              "not identical!")));
    EXPECT_EQ(Doc().m_audio.m_nSampleRate, 22050u);
    // Joining would have given 66150 frames and replacing 44100, so 22050 means that the first
    // sound was left alone.
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 22050u);
}

TEST_F(DocTest, FrameSizeFollowsTheRate)
{
    // Each size is 2 to the power of its log2, as 512 is for 9. The order matters: the check after
    // the loop relies on the last entry.
    const struct {
        int rate;
        uint32_t size;
        uint32_t log2;
    } cases[] = {{8000, 256, 8}, {11025, 512, 9}, {22050, 1024, 10}, {48000, 2048, 11}};
    for (const auto& c : cases) {
        QString path = MakeWave(QStringLiteral("r%1.wav").arg(c.rate), 0.2, c.rate);
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        EXPECT_EQ(Doc().m_audio.m_nFrameSize, c.size) << c.rate;
        EXPECT_EQ(Doc().m_audio.m_nFrameSizeLog2, c.log2) << c.rate;
        // Among these rates only 8000 Hz uses the factor 28.
        EXPECT_EQ(Doc().m_audio.ProcessMultFactor, c.rate == 8000 ? 28 : 18) << c.rate;
    }
    // A rate outside the table keeps the frame size it had.
    QString odd = MakeWave(QStringLiteral("odd.wav"), 0.2, 12000);
    ASSERT_TRUE(Doc().OpenSoundByPath(odd));
    // The value 2048 is what the 48000 Hz case left behind.
    EXPECT_EQ(Doc().m_audio.m_nFrameSize, 2048u);
}

TEST_F(DocTest, OpenByPathRecordsItsMacroStep)
{
    QString path = MakeWave(QStringLiteral("step.wav"), 0.2, 22050);
    // The open has to fall between start and stop; the macro text is parsed once recording has
    // ended.
    TriggerAction(ID_MACRO_START);
    ASSERT_TRUE(Doc().OpenSoundByPath(path));
    TriggerAction(ID_MACRO_STOP);
    const auto steps = ParseMacroText(m_frame->m_macroText);
    // An assertion that ends the test, because front() on an empty list is undefined.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), (MacroStep{QStringLiteral("PageDoc"), QStringLiteral("LoadWavFile"), path}));
}

// A new sound keeps nothing of the old one's annotations, and the pointer's stay in an Fo range of
// the old sound does not pass that range's settings on to the new sound.
TEST_F(DocTest, ANewSoundDropsTheOldAnnotationsAndThePointersFoRange)
{
    QString first = MakeWave(QStringLiteral("first.wav"), 2.0, 22050);
    ASSERT_TRUE(Doc().OpenSoundByPath(first));
    // The buffer is a member that each open refills, so this reference shows the first sound now
    // and the second one after the next open.
    CAudioBuffer& a = Doc().m_audio;
    a.FZeroMax = 400; // the user's own setting
    TRACKINGSELECTION range;
    a.GetAnalysisParams(range);
    range.StartIndex = 0;
    range.EndIndex = 40000;
    // Different from the user's 400, so the checks can tell whose value is in force.
    range.FZeroMax = 300;
    a.m_trackingSelections.push_back(range);
    View().ApplyTrackingRangeAt(1000, false); // the pointer stands in the range
    // The range must really be in force here; otherwise finding 400 at the end would prove nothing
    // about restoring it.
    ASSERT_EQ(a.FZeroMax, 300);
    ASSERT_GE(View().m_nPointerTrackingRange, 0);

    // One entry goes into each annotation list. The positions from 30000 to 40000 fit the first
    // sound's 44100 frames but lie beyond the second's 11025, so a leftover would point outside
    // the new sound.
    HIGHLIGHT h;
    h.StartIndex = 30000;
    h.EndIndex = 40000;
    a.m_highlights.push_back(h);
    a.m_limitHighlights.push_back(h);
    a.m_textItems.push_back(TEXTITEM{});
    a.m_contours.push_back(SEGMENTITEM{});
    a.m_contourUndo.push_back(SEGMENTITEM{});
    SEGMENTATION mark;
    mark.position = 35000;
    a.SegmentationMarks.push_back(mark);

    QString second = MakeWave(QStringLiteral("second.wav"), 0.5, 22050);
    ASSERT_TRUE(Doc().OpenSoundByPath(second));
    EXPECT_TRUE(a.m_highlights.empty());
    EXPECT_TRUE(a.m_limitHighlights.empty());
    EXPECT_TRUE(a.m_textItems.empty());
    EXPECT_TRUE(a.m_contours.empty());
    EXPECT_TRUE(a.m_contourUndo.empty());
    EXPECT_TRUE(a.SegmentationMarks.empty());
    EXPECT_TRUE(a.m_trackingSelections.empty());
    // An index of -1 means that the pointer stands in no range.
    EXPECT_EQ(View().m_nPointerTrackingRange, -1);
    EXPECT_EQ(a.FZeroMax, 400);
    // The stored global settings must hold the user's value as well as the live field.
    EXPECT_EQ(a.m_globalSettings.FZeroMax, 400);
}

// File > Open with every document closed opens the chosen sound in a new window; a cancelled choice
// leaves no empty window behind.
TEST_F(DocTest, FileOpenWithNoDocumentOpensTheSoundInANewWindow)
{
    const QString path = MakeWave(QStringLiteral("later.wav"), 1.0, 16000);
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "chosen");
        for (CSplitFrame* split : m_frame->SplitFrames())
            split->close();
        // Closing is completed in the event loop, and the assertions below need the windows to be
        // gone.
        QApplication::processEvents();
        ASSERT_TRUE(m_frame->SplitFrames().empty());
        ASSERT_EQ(GetActiveQuavelonDoc(), nullptr);
        m_requests.clear();
        m_chosenPath = cancel ? QString() : path;
        TriggerAction(ID_FILE_OPEN); // File > Open
        QApplication::processEvents();
        // The dialog is shown once in both rounds, even though no document exists to ask for it.
        EXPECT_EQ(m_requests.size(), 1u) << "no file dialog";
        if (cancel) {
            EXPECT_TRUE(m_frame->SplitFrames().empty());
        } else {
            ASSERT_EQ(m_frame->SplitFrames().size(), 1u);
            CQuavelonDoc* doc = m_frame->SplitFrames().front()->GetDocument();
            ASSERT_NE(doc, nullptr);
            EXPECT_EQ(doc->m_audio.m_nValidFrames, 16000u);
            EXPECT_EQ(doc->m_strOpenedSound, path);
        }
    }
    // The fixture's own window was closed in the first round, so its pointer is dropped and cannot
    // be used afterwards.
    m_split = nullptr;
}

// A file handed over by a drop, the File page or the command line opens by its kind: an edited
// document is kept on Cancel, an alignment file brings back its layers on the Align page, and a
// sound named with a range plays that range.
TEST_F(DocTest, OpenByExtensionAsksFirstReadsAlignmentFilesAndPlaysTheNamedRange)
{
    QString wave = MakeWave(QStringLiteral("talk.wav"), 1.0, 22050);
    ASSERT_TRUE(Doc().OpenSoundByPath(wave));
    auto* table = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    auto* transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    CSetupPage* align = m_frame->GetPage(PAGE_ALIGN);
    ASSERT_TRUE(table && transfer && align);
    // The pages are used below without being shown first, so they are created explicitly.
    for (CSetupPage* page : std::initializer_list<CSetupPage*>{table, transfer, align})
        page->EnsureCreated();
    transfer->SetCurrentFileNames(wave);
    TABLEITEM item;
    item.text = QStringLiteral("word");
    item.start = QStringLiteral("0.100");
    item.end = QStringLiteral("0.400");
    Doc().m_audio.LayerTables[0].Add(item);
    const QString xml = Path(QStringLiteral("talk.xml"));
    m_chosenPath = xml;
    // The dialog answer is the XML path, so the file now holds the label "word".
    ASSERT_TRUE(table->SaveAlignment());
    // Imitates the hand-over from outside: the path and the flag are set on the main window, then
    // the document is told to open. The flag is expected back at 0 even after Cancel, so every
    // call sets it again.
    const auto openByExtension = [this](const QString& path, double start, double end) {
        m_frame->m_szCommandLinePath = path;
        m_frame->m_bCommandLineFile = 1;
        Doc().OpenFileByExtension(start, end);
    };

    // Memory now says "edited" while the file says "word", so the text tells whether the file was
    // read.
    Doc().m_audio.LayerTables[0][0].text = QStringLiteral("edited");
    Doc().SetModifiedFlag(TRUE);
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    openByExtension(xml, 0, 0);
    EXPECT_TRUE(Logged(QStringLiteral("Do you want to save the changes?")));
    EXPECT_TRUE(Doc().IsModified());
    ASSERT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 1);
    EXPECT_EQ(Doc().m_audio.LayerTables[0][0].text, QStringLiteral("edited"));
    EXPECT_EQ(m_frame->m_bCommandLineFile, 0);

    // No drops the edit and lets the open go on, so the saved label returns.
    qv::MessageLog::QueueAnswer(qv::IDNO);
    openByExtension(xml, 0, 0);
    EXPECT_FALSE(Logged(QStringLiteral("Format not supported")));
    ASSERT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 1);
    EXPECT_EQ(Doc().m_audio.LayerTables[0][0].text, QStringLiteral("word"));
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_ALIGN);

    // A sound with a range: the range is heard.
    const QString played = Path(QStringLiteral("played.wav"));
    // Unmodified, so that the save question does not come before the playback.
    Doc().SetModifiedFlag(FALSE);
    qv::SelectOutputDevice(QStringLiteral("file:") + played);
    openByExtension(wave, 0.2, 0.5);
    qv::SelectOutputDevice(QString());
    // The range limits what is played, not what is loaded: all 22050 frames are there.
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 22050u);
    // Less the 44-byte header, at two bytes a sample, the file should hold 0.3 * 22050 = 6615
    // samples, give or take 0.05 s. Playing the whole sound would give 22050 and fail.
    EXPECT_NEAR(double(QFileInfo(played).size() - 44) / 2, 0.3 * 22050, 0.05 * 22050);
}
