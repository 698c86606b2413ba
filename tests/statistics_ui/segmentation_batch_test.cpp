// The batch automatic segmentation over a workbook list on a real frame: a three-row list over
// eSpeak NG recordings, one of them missing, gives two segmented data files beside their sounds,
// leaves the WAVE sources as they were, moves the rows below the missing one up in the list it offers
// back and gives the AutoLimit flag its value back; the Text page's rules (header row, text files,
// Ctrl: the single segment only) and an unreadable text file that ends the batch.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QWindow>
#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/stress_group_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/setup_page.h"
#include "app/ui/show_workbook.h"
#include "app/ui/wave_view.h"
#include "app/wave_file.h"
#include "datafiles/data_file_text.h"
#include "platform/excel_dispatch.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/speech_voices.h"
#include "statistics/batch_segmentation.h"
#include "statistics/ui/page_statistics.h"
#include "statistics/ui/segmentation_batch.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/workbook_rows.h"
#include "tests/common/signal_kit.h"

// The key events of the window system, as the platform delivers them (QtGui's test entry point):
// they change the modifier state that QApplication::keyboardModifiers() reports.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text = QString(), bool autorep = false, ushort count = 1);

namespace {

class SegmentationBatch : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        AnswerFileDialogsFromQueue();
        SetWorkbookOpener([this](const QString& path) { m_opened << path; });
        m_page = m_frame->GetPageAs<CPageStatistics>(PAGE_STATISTICS);
        ASSERT_NE(m_page, nullptr);
        m_page->EnsureCreated();
        // The document speaks English.
        const std::vector<qv::SpeechVoice> voices = qv::ListSpeechVoices();
        for (size_t i = 0; i < voices.size(); ++i)
            if (voices[i].language == u"en-us" || voices[i].language == u"en") {
                Doc().m_audio.m_nLanguageIndex = int(i);
                m_voice = voices[i].identifier;
                break;
            }
        ASSERT_FALSE(m_voice.isEmpty()) << "no English eSpeak NG voice";
    }
    void TearDown() override
    {
        SetWorkbookOpener({});
        DocFrameTest::TearDown();
    }
    QString Path(const QString& name) const { return QDir(m_dir).filePath(name); }
    QString WriteWorkbook(const QString& name, const std::vector<QStringList>& rows)
    {
        const QString path = Path(name);
        EXPECT_TRUE(testfix::WriteRowsWorkbook(path, rows));
        return path;
    }
    // The text spoken with half a second of silence on both sides, as a 16-bit WAVE file.
    void Speak(const QString& name, const QString& text)
    {
        qv::SpeechOutput spoken;
        ASSERT_TRUE(qv::SpeakToMemory(m_voice, text, 0, spoken));
        std::vector<int16_t> s = testkit::Silence(0.5, int(spoken.rate));
        s.insert(s.end(), spoken.samples.begin(), spoken.samples.end());
        const std::vector<int16_t> tail = testkit::Silence(0.5, int(spoken.rate));
        s.insert(s.end(), tail.begin(), tail.end());
        ASSERT_TRUE(testkit::WriteWave16(Path(name).toStdString(), s, int(spoken.rate), 1));
    }
    // The words of a written data file (its second layer, pauses left out).
    QStringList DataFileLayer(const QString& path, int layer)
    {
        DATAFILECONTENT content;
        QString error;
        EXPECT_EQ(qv::datafile::ReadDataFile(path, content, error), qv::datafile::DataFileRead::Read)
            << error.toStdString();
        CLayerBank layers;
        qv::datafile::UnitsToLayers(content.units, layers);
        QStringList texts;
        for (const TABLEITEM& item : layers[layer])
            if (item.text != QStringLiteral("_"))
                texts << item.text;
        return texts;
    }
    QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The Text page's "Excel" (2483), clicked with Ctrl or Shift held down: the batch over the Text
    // page's list (Ctrl: the single segment only; Shift: no alignment, each sound played to its
    // speech end).
    void ClickTextPageExcel(Qt::Key key)
    {
        auto* text = m_frame->GetPageAs<CSetupPage>(PAGE_TEXT);
        ASSERT_NE(text, nullptr);
        text->EnsureCreated();
        auto* excel = text->findChild<QAbstractButton*>(QStringLiteral("IDC_2483"));
        ASSERT_NE(excel, nullptr);
        m_frame->show();
        QWindow* window = m_frame->windowHandle();
        ASSERT_NE(window, nullptr);
        const Qt::KeyboardModifier held = key == Qt::Key_Control ? Qt::ControlModifier : Qt::ShiftModifier;
        qt_handleKeyEvent(window, QEvent::KeyPress, key, held);
        ASSERT_TRUE(QApplication::keyboardModifiers().testFlag(held));
        excel->click();
        qt_handleKeyEvent(window, QEvent::KeyRelease, key, Qt::NoModifier);
    }

    CPageStatistics* m_page = nullptr;
    QString m_voice;
    QStringList m_opened;
    // Two spoken sounds and their workbook list; the stress scan's default settings ("Auto PS" on; the
    // user's own are kept in m_savedScanSettings for the test to put back) and the layers the scan
    // reads. Returns the list's path.
    QString TwoSpokenRowsWithAutoPS()
    {
        Speak(QStringLiteral("one.wav"), QStringLiteral("good morning"));
        Speak(QStringLiteral("two.wav"), QStringLiteral("thank you very much"));
        const QString list = WriteWorkbook(QStringLiteral("list.xlsx"),
                                           {{"one.wav", "good morning"}, {"two.wav", "thank you very much"}});
        IStressGroupLink* stress = Link<IStressGroupLink>();
        EXPECT_NE(stress, nullptr);
        if (!stress)
            return list;
        m_savedScanSettings = stress->StressScanSettings();
        stress->StressScanSettings() = STRESSSCANSETTINGS{};
        EXPECT_EQ(stress->StressScanSettings().AutoProsodicStructure, 1);
        m_page->m_nApiLayer = 0;
        m_page->m_nWordLayer = 1;
        m_page->m_nCategoryLayer = 4;
        return list;
    }
    STRESSSCANSETTINGS m_savedScanSettings{};
};

} // namespace

TEST_F(SegmentationBatch, ThreeRowsOneMissingGiveTwoSegmentedDataFiles)
{
    Speak(QStringLiteral("one.wav"), QStringLiteral("good morning"));
    Speak(QStringLiteral("three.wav"), QStringLiteral("thank you very much"));
    const QByteArray source = Bytes(Path(QStringLiteral("one.wav")));
    const QString list = WriteWorkbook(
        QStringLiteral("list.xlsx"),
        {{"one.wav", "good morning"}, {"two.wav", "see you later"}, {"three.wav", "thank you very much"}});
    m_answers = {list, Path(QStringLiteral("marked.xlsx"))};
    m_page->m_bAutoLimit = 0;
    // Without "Auto PS" no stress-group scan follows the segmentation (it asks for a lexicon).
    if (IStressGroupLink* stress = Link<IStressGroupLink>())
        stress->StressScanSettings().AutoProsodicStructure = 0;
    auto* excel = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_1790"));
    ASSERT_NE(excel, nullptr);
    // The Segmentation group unfolded.
    auto* group = qobject_cast<QGroupBox*>(excel->parentWidget());
    ASSERT_NE(group, nullptr);
    group->setChecked(true);
    excel->click();

    EXPECT_EQ(m_page->m_bAutoLimit, 0);
    EXPECT_EQ(DataFileLayer(Path(QStringLiteral("one.qv2")), 1), (QStringList{"good", "morning"}));
    EXPECT_EQ(DataFileLayer(Path(QStringLiteral("three.qv2")), 1),
              (QStringList{"thank", "you", "very", "much"}));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("two.qv2"))));
    // The WAVE source is the data file's sound, as it was.
    EXPECT_EQ(Bytes(Path(QStringLiteral("one.wav"))), source);
    // The document holds the last sound with its segmentation.
    EXPECT_EQ(QFileInfo(Doc().m_strWaveFile).fileName(), QStringLiteral("three.wav"));
    EXPECT_FALSE(Doc().m_audio.LayerTables[1].IsEmpty());

    // The missing row left the list: the third moved up into row 2 with its own transcription, and
    // the list written back has 2 filled rows.
    ASSERT_EQ(m_opened.size(), 1);
    qv::CExcelDispatch back;
    ASSERT_TRUE(back.OpenWorkbook(m_opened.front()));
    const qv::CExcelWorksheet& sheet = *back.Worksheet(1);
    const std::vector<std::tuple<int, QString, QString>> expected = {
        {1, QStringLiteral("one.wav"), QStringLiteral("good morning")},
        {2, QStringLiteral("three.wav"), QStringLiteral("thank you very much")},
        {3, QString(), QString()}};
    for (const auto& [row, sound, text] : expected) {
        SCOPED_TRACE(row);
        EXPECT_EQ(sheet.Value(row, 1), sound);
        EXPECT_EQ(sheet.Value(row, 2), text);
        EXPECT_TRUE(sheet.Value(row, 3).isEmpty());
    }
    EXPECT_TRUE(qv::MessageLog::Messages().join(u'|').contains(QStringLiteral("2 of 3 sound files")));
}

// A sound sampled below 16 kHz or above 25 kHz is read again in the media page's output format
// before the speech search: the document holds it at 22050 Hz and it is segmented. The WAVE source is
// rewritten in place at 22050 Hz with the document's samples, so that the data file's sample
// positions, which count at 22050 Hz, fall on the same sound when the two are opened again.
TEST_F(SegmentationBatch, SoundsOutsideSixteenToTwentyFiveKilohertzAreImportedAgainFirst)
{
    qv::SpeechOutput spoken;
    ASSERT_TRUE(qv::SpeakToMemory(m_voice, QStringLiteral("good morning"), 0, spoken));
    ASSERT_EQ(spoken.rate, 22050u);
    std::vector<int16_t> s = testkit::Silence(0.5, 22050);
    s.insert(s.end(), spoken.samples.begin(), spoken.samples.end());
    const std::vector<int16_t> tail = testkit::Silence(0.5, 22050);
    s.insert(s.end(), tail.begin(), tail.end());
    std::vector<int16_t> doubled, halved;
    for (size_t i = 0; i < s.size(); ++i) {
        doubled.push_back(s[i]);
        doubled.push_back(s[i]);
        if (i % 2 == 0)
            halved.push_back(s[i]);
    }
    if (IStressGroupLink* stress = Link<IStressGroupLink>())
        stress->StressScanSettings().AutoProsodicStructure = 0;
    auto* excel = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_1790"));
    ASSERT_NE(excel, nullptr);
    qobject_cast<QGroupBox*>(excel->parentWidget())->setChecked(true);
    const struct {
        const char* name;
        const std::vector<int16_t>* samples;
        int rate;
    } cases[] = {{"high.wav", &doubled, 44100}, {"low.wav", &halved, 11025}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        ASSERT_TRUE(testkit::WriteWave16(Path(name).toStdString(), *c.samples, c.rate, 1));
        const QByteArray source = Bytes(Path(name));
        m_answers = {WriteWorkbook(name + QStringLiteral(".xlsx"), {{name, "good morning"}})};
        excel->click();
        EXPECT_EQ(QFileInfo(Doc().m_strWaveFile).fileName(), name);
        EXPECT_EQ(Doc().m_audio.m_nSampleRate, 22050u);
        EXPECT_NEAR(double(Doc().m_audio.m_nValidFrames), double(s.size()), 0.02 * 22050);
        EXPECT_EQ(DataFileLayer(Path(QString(name).replace(QStringLiteral(".wav"), QStringLiteral(".qv2"))), 1),
                  (QStringList{"good", "morning"}));
        EXPECT_NE(Bytes(Path(name)), source);
        HWAVEFILE file = nullptr;
        WAVEFORMATEX format{};
        MMCKINFO riff{}, data{};
        ASSERT_EQ(WaveFileOpenRead(Path(name), &file, &format, &riff), 0u);
        ASSERT_EQ(WaveFileStartRead(file, &data, &riff), 0u);
        EXPECT_EQ(format.nSamplesPerSec, 22050u);
        EXPECT_EQ(format.nChannels, 1u);
        const CAudioBuffer& audio = Doc().m_audio;
        ASSERT_EQ(data.cksize, audio.m_nValidFrames * audio.FrameWidth());
        const uint32_t bytes = data.cksize;
        std::vector<uint8_t> written(bytes);
        uint32_t read = 0;
        ASSERT_EQ(WaveFileRead(file, bytes, written.data(), &data, &read), 0u);
        WaveFileCloseRead(&file);
        ASSERT_EQ(read, bytes);
        EXPECT_TRUE(std::equal(written.begin(), written.end(), audio.Samples()));
    }
}

TEST_F(SegmentationBatch, TextPageRulesHeaderTextFilesAndTheSingleSegmentWithCtrl)
{
    Speak(QStringLiteral("one.wav"), QStringLiteral("good morning"));
    QFile text(Path(QStringLiteral("words.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("good\r\nmorning\n");
    text.close();
    const QString list =
        WriteWorkbook(QStringLiteral("list.xlsx"), {{"Column1", "Column2"}, {"one.wav", "words.txt"}});
    m_answers = {list};
    ClickTextPageExcel(Qt::Key_Control);
    EXPECT_TRUE(m_answers.empty()) << "the list was asked for";
    EXPECT_EQ(DataFileLayer(Path(QStringLiteral("one.qv2")), 0), (QStringList{"good morning"}));
    EXPECT_TRUE(DataFileLayer(Path(QStringLiteral("one.qv2")), 1).isEmpty());
    EXPECT_TRUE(m_opened.isEmpty()); // nothing marked, nothing offered back

    // A row whose sound is not found leaves the list before its text file is looked for: the next row
    // moves up and is done.
    QFile::remove(Path(QStringLiteral("one.qv2")));
    const QString gone =
        WriteWorkbook(QStringLiteral("gone.xlsx"), {{"gone.wav", "gone.txt"}, {"one.wav", "words.txt"}});
    m_answers = {gone, Path(QStringLiteral("gone_marked.xlsx"))};
    qv::MessageLog::Clear();
    ClickTextPageExcel(Qt::Key_Control);
    EXPECT_FALSE(qv::MessageLog::Messages().contains(QStringLiteral("Error reading file")));
    EXPECT_EQ(DataFileLayer(Path(QStringLiteral("one.qv2")), 0), (QStringList{"good morning"}));
    ASSERT_EQ(m_opened.size(), 1);
    {
        qv::CExcelDispatch back;
        ASSERT_TRUE(back.OpenWorkbook(m_opened.front()));
        EXPECT_EQ(back.Worksheet(1)->Value(1, 1), QStringLiteral("one.wav"));
        EXPECT_EQ(back.Worksheet(1)->Value(1, 2), QStringLiteral("words.txt"));
        EXPECT_TRUE(back.Worksheet(1)->Value(2, 1).isEmpty());
    }
    m_opened.clear();

    // A text file that cannot be read ends the batch with its message; AutoLimit comes back.
    QFile::remove(Path(QStringLiteral("one.qv2")));
    const QString bad =
        WriteWorkbook(QStringLiteral("bad.xlsx"), {{"one.wav", "gone.txt"}, {"one.wav", "good morning"}});
    m_answers = {bad, Path(QStringLiteral("bad_marked.xlsx"))};
    m_page->m_bAutoLimit = 0;
    qv::MessageLog::Clear();
    ClickTextPageExcel(Qt::Key_Control);
    EXPECT_TRUE(qv::MessageLog::Messages().contains(QStringLiteral("Error reading file")));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("one.qv2"))));
    EXPECT_EQ(m_page->m_bAutoLimit, 0);
}

TEST_F(SegmentationBatch, NamesLeavingTheListsFolderAreNotOpened)
{
    const QString list =
        WriteWorkbook(QStringLiteral("list.xlsx"), {{"../outside.wav", "text"}, {"/etc/passwd", "text"}});
    m_answers = {list, Path(QStringLiteral("marked.xlsx"))};
    EXPECT_EQ(m_page->BatchSegmentFromWorkbook(false, false, false), 0);
    // Neither is found: both leave the list.
    ASSERT_EQ(m_opened.size(), 1);
    qv::CExcelDispatch back;
    ASSERT_TRUE(back.OpenWorkbook(m_opened.front()));
    for (const int row : {1, 2})
        for (const int column : {1, 2, 3})
            EXPECT_TRUE(back.Worksheet(1)->Value(row, column).isEmpty()) << row << ',' << column;
}

// Shift held on the Text page's "Excel" (2483): no alignment, and each sound is played from its start to its speech end
// before it is saved.
TEST_F(SegmentationBatch, ShiftPlaysEachSoundToItsSpeechEnd)
{
    Speak(QStringLiteral("one.wav"), QStringLiteral("good morning"));
    const QString list = WriteWorkbook(QStringLiteral("list.xlsx"), {{"one.wav", "good morning"}});
    std::vector<uint32_t> played;
    SetSegmentationBatchPlayer([&](uint32_t end) { played.push_back(end); });
    m_answers = {list};
    ClickTextPageExcel(Qt::Key_Shift);
    SetSegmentationBatchPlayer({});
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("one.qv2"))));
    ASSERT_EQ(played.size(), 1u);
    const uint32_t rate = Doc().m_audio.m_nSampleRate;
    // The speech ends before the half second of silence that follows it.
    EXPECT_LE(played.front(), Doc().m_audio.m_nValidFrames - rate / 2);
    EXPECT_GT(played.front(), rate / 2);
    EXPECT_EQ(DataFileLayer(Path(QStringLiteral("one.qv2")), 0), (QStringList{"good morning"}));
}

// "Seg" on the open document: the text layer's sentence becomes phones, words and sentences.
TEST_F(SegmentationBatch, SegSegmentsTheTextLayerOfTheOpenDocument)
{
    Speak(QStringLiteral("one.wav"), QStringLiteral("good morning"));
    const int language = Doc().m_audio.m_nLanguageIndex;
    QString sound = Path(QStringLiteral("one.wav"));
    ASSERT_TRUE(Doc().OpenSoundByPath(sound));
    Doc().m_audio.m_nLanguageIndex = language;
    CAudioBuffer& audio = Doc().m_audio;
    audio.LayerTables[3].Add(
        BatchTranscriptSegment(0, audio.m_nValidFrames, audio.m_nSampleRate, QStringLiteral("good morning")));
    m_page->m_nTextLayer = 3;
    // Without "Auto PS" no stress-group scan follows.
    if (IStressGroupLink* stress = Link<IStressGroupLink>())
        stress->StressScanSettings().AutoProsodicStructure = 0;
    // Resolution and pause in their bounds, the values the Text page also reads.
    auto* resolution = m_page->findChild<QSpinBox*>(QStringLiteral("IDC_1268"));
    auto* pause = m_page->findChild<QSpinBox*>(QStringLiteral("IDC_1270"));
    ASSERT_TRUE(resolution && pause);
    EXPECT_EQ(std::pair(resolution->minimum(), resolution->maximum()), std::pair(2, 200));
    EXPECT_EQ(std::pair(pause->minimum(), pause->maximum()), std::pair(50, 1000));
    resolution->setValue(12);
    EXPECT_EQ(qv::Profile::GetInt(QStringLiteral("Synthesis"), QStringLiteral("Resolution"), 0), 12);
    auto* seg = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_1789"));
    ASSERT_NE(seg, nullptr);
    qv::MessageLog::Clear();
    // The Segmentation group unfolded.
    auto* group = qobject_cast<QGroupBox*>(seg->parentWidget());
    ASSERT_NE(group, nullptr);
    group->setChecked(true);
    seg->click();
    QStringList words;
    for (const TABLEITEM& item : audio.LayerTables[1])
        if (item.text != QStringLiteral("_"))
            words << item.text;
    EXPECT_EQ(words, (QStringList{"good", "morning"}))
        << qv::MessageLog::Messages().join(u'\n').toStdString();
    EXPECT_FALSE(audio.LayerTables[0].IsEmpty());
    EXPECT_EQ(audio.LayerTables[3].GetCount(), 1) << "the text layer is kept";
}

namespace {

// Records the stress-group scans the batch asks for, with the words segmented by then.
class RecordingStressLink : public IStressGroupLink {
public:
    struct Scan {
        int ipa, word, category;
        int words; // segments of the word layer when the scan was asked for
    };
    STRESSSCANSETTINGS& StressScanSettings() override { return m_settings; }
    void ScanStressGroups(int ipaLayer, int wordLayer, int categoryLayer,
                          const std::function<void(const QString&)>&) override
    {
        CQuavelonDoc* doc = GetActiveQuavelonDoc();
        m_scans.push_back({ipaLayer, wordLayer, categoryLayer,
                           doc ? doc->m_audio.LayerTables[std::clamp(wordLayer, 0, 95)].GetCount() : -1});
    }
    void ReloadLexiconAndGrammar() override {}
    void MatchStressGroupsToGrammar(int, int, int) override {}
    void ExportStressGroupsAndGrammar(int, int, int) override {}

    STRESSSCANSETTINGS m_settings;
    std::vector<Scan> m_scans;
};

} // namespace

// With "Auto PS" on, the Statistics page's batch scans every segmented sound for stress groups over
// the page's IPA, word and category layers before it is saved; the Text page's batch does not.
TEST_F(SegmentationBatch, AutoPSScansEachSegmentedSoundOnTheStatisticsPage)
{
    Speak(QStringLiteral("one.wav"), QStringLiteral("good morning"));
    Speak(QStringLiteral("two.wav"), QStringLiteral("thank you"));
    const QString list =
        WriteWorkbook(QStringLiteral("list.xlsx"), {{"one.wav", "good morning"}, {"two.wav", "thank you"}});
    RecordingStressLink stress;
    stress.m_settings.AutoProsodicStructure = 1;
    const CLinkOffer<IStressGroupLink> offer(&stress);
    m_page->m_nApiLayer = 0;
    m_page->m_nWordLayer = 1;
    m_page->m_nCategoryLayer = 4;
    m_answers = {list};
    auto* excel = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_1790"));
    ASSERT_NE(excel, nullptr);
    qobject_cast<QGroupBox*>(excel->parentWidget())->setChecked(true);
    excel->click();
    ASSERT_EQ(stress.m_scans.size(), 2u) << qv::MessageLog::Messages().join(u'|').toStdString();
    for (const RecordingStressLink::Scan& scan : stress.m_scans) {
        EXPECT_EQ(std::tuple(scan.ipa, scan.word, scan.category), std::tuple(0, 1, 4));
        EXPECT_GT(scan.words, 0) << "the scan follows the segmentation";
    }
    EXPECT_EQ(DataFileLayer(Path(QStringLiteral("two.qv2")), 1), (QStringList{"thank", "you"}));

    // Without "Auto PS", and on the Text page, no scan.
    stress.m_scans.clear();
    stress.m_settings.AutoProsodicStructure = 0;
    m_answers = {list};
    excel->click();
    stress.m_settings.AutoProsodicStructure = 1;
    m_answers = {list};
    EXPECT_EQ(m_page->BatchSegmentFromWorkbook(true, false, false), 2);
    EXPECT_TRUE(stress.m_scans.empty());
}

// With "Auto PS" on, the real stress-group scan runs inside the batch's own long operation (it
// opens one of its own, which is a step of the batch's, not a click re-entering it): each saved data
// file holds the stress groups the scan made over the segmented layers, as contours, with the
// layers named for their roles. No lexicon or grammar file is chosen.
TEST_F(SegmentationBatch, AutoPSSavesTheScannedStressGroupsInEachDataFile)
{
    const QString list = TwoSpokenRowsWithAutoPS();
    IStressGroupLink* stress = Link<IStressGroupLink>();
    ASSERT_NE(stress, nullptr);
    const STRESSSCANSETTINGS settings = m_savedScanSettings;
    m_answers = {list};
    qv::MessageLog::Clear();
    auto* excel = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_1790"));
    ASSERT_NE(excel, nullptr);
    qobject_cast<QGroupBox*>(excel->parentWidget())->setChecked(true);
    excel->click();
    stress->StressScanSettings() = settings;
    const QString log = qv::MessageLog::Messages().join(u'|');
    for (const char* name : {"one.qv2", "two.qv2"}) {
        SCOPED_TRACE(name);
        DATAFILECONTENT content;
        QString error;
        ASSERT_EQ(qv::datafile::ReadDataFile(Path(QString::fromLatin1(name)), content, error),
                  qv::datafile::DataFileRead::Read)
            << error.toStdString();
        EXPECT_FALSE(content.contours.empty()) << log.toStdString();
        EXPECT_FALSE(content.units.empty());
    }
    // The window holds the last sound as the scan left it.
    EXPECT_FALSE(Doc().m_audio.m_contours.empty());
    CWaveView* layers = GetActiveLayerView();
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->m_layerShortNames[1], u"WOR");
    EXPECT_FALSE(qv::LongOperation::IsRunning());
}

// Escape pressed while the "Auto PS" scan of a row runs (the page says it is loading the grammar):
// the row's sound lacks its stress groups, so nothing of it is saved, it is marked "Stopped", the
// batch ends there and says so.
TEST_F(SegmentationBatch, EscapeDuringTheStressScanSavesNothingOfTheRowAndEndsTheBatch)
{
    const QString list = TwoSpokenRowsWithAutoPS();
    IStressGroupLink* stress = Link<IStressGroupLink>();
    ASSERT_NE(stress, nullptr);
    const STRESSSCANSETTINGS settings = m_savedScanSettings;
    // The list, no lexicon and no grammar file, then where the marked list goes.
    m_answers = {list, QString(), QString(), Path(QStringLiteral("marked.xlsx"))};
    auto* status = m_page->findChild<QLineEdit*>(QStringLiteral("IDC_1363"));
    ASSERT_NE(status, nullptr);
    int escapes = 0;
    const QMetaObject::Connection pressed =
        QObject::connect(status, &QLineEdit::textChanged, [&](const QString& text) {
            if (text != u"Loading grammar" || escapes++ > 0)
                return;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(m_frame.get(), &press);
        });
    qv::MessageLog::Clear();
    auto* excel = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_1790"));
    ASSERT_NE(excel, nullptr);
    qobject_cast<QGroupBox*>(excel->parentWidget())->setChecked(true);
    excel->click();
    QObject::disconnect(pressed);
    stress->StressScanSettings() = settings;
    ASSERT_EQ(escapes, 1);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("one.qv2"))));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("two.qv2"))));
    const QString log = qv::MessageLog::Messages().join(u'|');
    EXPECT_TRUE(log.contains(QStringLiteral("0 of 2 sound files segmented and saved."))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("The batch was stopped."))) << log.toStdString();
    ASSERT_EQ(m_opened.size(), 1);
    qv::CExcelDispatch back;
    ASSERT_TRUE(back.OpenWorkbook(m_opened.front()));
    EXPECT_EQ(back.Worksheet(1)->Value(1, 3), QStringLiteral("Stopped"));
    EXPECT_TRUE(back.Worksheet(1)->Value(2, 3).isEmpty());
    // The segmented sound stays in the window, not saved.
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_FALSE(qv::LongOperation::IsRunning());
}
