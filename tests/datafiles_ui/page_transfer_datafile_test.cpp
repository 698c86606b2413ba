// The Load Save page's data file on a real document: what the document holds is written beside its
// sound and read back; a broken file is refused with a message and the document stays as it was.
// The layers travel in the alignment body, which the Tables page writes and reads; here the page is
// checked to carry that body through unchanged.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>

#include "alignment/aligned_text.h"
#include "alignment/ui/page_align.h"
#include "alignment/ui/text_window.h"
#include "annotation/ui/page_annotation.h"
#include "annotation/ui/page_marker.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/synthe_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "app/wave_file.h"
#include "audio_io/ui/page_avi.h"
#include "datafiles/data_file_text.h"
#include "datafiles/ui/datafiles_register.h"
#include "datafiles/ui/page_transfer.h"
#include "display/ui/analysis_pane.h"
#include "layers/ui/layer_pane.h"
#include "layers/ui/page_table.h"
#include "platform/message_box.h"
#include "synthesis/ui/page_synthe.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/peer_tools.h"
#include "tests/common/signal_kit.h"

namespace {

class DataFilePageTest : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        const std::vector<int16_t> samples = testkit::Sine(220.0, 1.0, 22050);
        m_wave = QDir(m_dir).filePath(QStringLiteral("source.wav"));
        ASSERT_TRUE(testkit::WriteWave16(m_wave.toStdString(), samples, 22050, 1));
        ASSERT_TRUE(Doc().OpenSoundFile(m_wave, FALSE));
        m_page = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
        ASSERT_NE(m_page, nullptr);
    }
    // Ticks "Force" and "Unlck fmt" and picks the input format the media loader then decodes in:
    // 22050 Hz, 16 bits, mono.
    void ForceInputFormat22050Mono()
    {
        auto* force = m_page->findChild<QCheckBox*>(QStringLiteral("IDC_1709"));
        auto* unlock = m_page->findChild<QCheckBox*>(QStringLiteral("IDC_1672"));
        auto* format = m_page->findChild<QComboBox*>(QStringLiteral("IDC_1089"));
        ASSERT_TRUE(force && unlock && format);
        if (!force->isChecked())
            force->click();
        if (!unlock->isChecked())
            unlock->click();
        const int entry = format->findText(QStringLiteral("22050 Hz, 16 bits,  Mono"));
        ASSERT_GE(entry, 0);
        format->setCurrentIndex(entry);
    }
    QString m_wave;
    CPageTransfer* m_page = nullptr;
};

void FillDocument(CQuavelonDoc& doc)
{
    TEXTITEM t;
    t.SampleIndex = 100;
    t.Text = QStringLiteral("a \"quoted\" </Text> & <b>");
    doc.m_audio.m_textItems = {t};
    HIGHLIGHT h;
    h.Name = QStringLiteral("LIMIT");
    h.StartIndex = 50;
    h.EndIndex = 5000;
    doc.m_audio.m_highlights = {h};
    SEGMENTITEM s;
    s.Type = 12;
    s.StartSampleIndex = 10;
    s.EndSampleIndex = 900;
    s.Name = QStringLiteral("rise");
    doc.m_audio.m_contours = {s};
    SEGMENTATION m;
    m.position = 777;
    doc.m_audio.SegmentationMarks = {m};
}

bool Ffmpeg(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A data file naming the sound `sound` ("voice.wav" when not given) beside it, with a highlight from 0.5 s to 0.75 s (counted
// at 22050 Hz) and a text item.
bool WriteVoiceDataFile(const QString& path, const QByteArray& sound = "voice.wav")
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("\r\n<Quavelux Output file - Version 1.0/>\r\n<audioFilename>" + sound + "</audioFilename>\r\n"
            "<TextItem>\r\n\t<SampleIndex>11025</SampleIndex>\r\n\t<Text>voice</Text>\r\n</TextItem>\r\n"
            "<Highlight>\r\n\t<Name>word</Name>\r\n\t<StartIndex>11025</StartIndex>\r\n"
            "\t<EndIndex>16538</EndIndex>\r\n\t<StartTime>0.500</StartTime>\r\n\t<EndTime>0.750</EndTime>\r\n"
            "</Highlight>\r\n");
    return true;
}

} // namespace

TEST_F(DataFilePageTest, WrittenBesideItsSoundAndReadBack)
{
    FillDocument(Doc());
    Doc().SetModifiedFlag(TRUE);
    const QString path = QDir(m_dir).filePath(QStringLiteral("talk.v1.data"));
    ASSERT_TRUE(m_page->WriteDataFile(path));
    // The sound goes beside it, the extension replaced, the dot of the stem kept.
    EXPECT_TRUE(QFileInfo::exists(QDir(m_dir).filePath(QStringLiteral("talk.v1.wav"))));
    EXPECT_FALSE(Doc().IsModified());

    const CAudioBuffer& a = Doc().m_audio;
    const auto texts = a.m_textItems;
    const auto highlights = a.m_highlights;
    const auto contours = a.m_contours;
    Doc().m_audio.m_textItems.clear();
    Doc().m_audio.m_highlights.clear();
    Doc().m_audio.m_contours.clear();
    Doc().m_audio.SegmentationMarks.clear();

    auto* avi = m_frame->GetPageAs<CPageAvi>(PAGE_AVI);
    ASSERT_NE(avi, nullptr);
    avi->SetSoundOnly(0);
    qv::MessageLog::Clear();
    m_page->OpenDataFile(path, 0);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'\n').toStdString();
    // The file names no video: the video page is set to sound only.
    EXPECT_EQ(avi->SoundOnly(), 1);
    ASSERT_EQ(a.m_textItems.size(), 1u);
    EXPECT_EQ(a.m_textItems[0].Text, texts[0].Text);
    ASSERT_EQ(a.m_highlights.size(), 1u);
    EXPECT_EQ(a.m_highlights[0].Name, highlights[0].Name);
    EXPECT_EQ(a.m_highlights[0].StartIndex, highlights[0].StartIndex);
    EXPECT_EQ(a.m_highlights[0].EndIndex, highlights[0].EndIndex);
    EXPECT_EQ(a.m_highlights[0].EndTime, QStringLiteral("0.226"));
    ASSERT_EQ(a.m_limitHighlights.size(), 1u);
    ASSERT_EQ(a.m_contours.size(), 1u);
    EXPECT_EQ(a.m_contours[0].Type, 12);
    EXPECT_EQ(a.m_contourUndo, a.m_contours);
    ASSERT_EQ(a.SegmentationMarks.size(), 1u);
    EXPECT_EQ(a.SegmentationMarks[0].position, 777);
    EXPECT_EQ(a.m_nValidFrames, 22050u);
}

TEST_F(DataFilePageTest, LayersRoundTripThroughTheAlignmentBody)
{
    CAudioBuffer& audio = Doc().m_audio;
    const QString labels[] = {QStringLiteral("a </UNIT> b"), QStringLiteral("x < y & \"z\""),
                              QStringLiteral("\u0283a\u02D0")};
    const char* times[][2] = {{"0.100", "0.400"}, {"0.400", "0.750"}, {"0.200", "0.900"}};
    const int layers[] = {0, 0, 3};
    for (int i = 0; i < 3; ++i) {
        TABLEITEM item;
        item.start = QString::fromLatin1(times[i][0]);
        item.end = QString::fromLatin1(times[i][1]);
        item.text = labels[i];
        item.channel = QStringLiteral("M");
        audio.LayerTables[layers[i]].Add(item);
    }
    const CLayerBank written = audio.LayerTables;
    const QString path = QDir(m_dir).filePath(QStringLiteral("layers.qv2"));
    ASSERT_TRUE(m_page->WriteDataFile(path));
    for (CLayerTable& table : audio.LayerTables)
        table.RemoveAll();
    EXPECT_GT(m_page->OpenDataFile(path, 0), 0);
    for (int L : {0, 3}) {
        ASSERT_EQ(audio.LayerTables[L].GetSize(), written[L].GetSize()) << "layer " << L;
        for (int i = 0; i < written[L].GetSize(); ++i) {
            EXPECT_EQ(audio.LayerTables[L][i].text, written[L][i].text);
            EXPECT_EQ(audio.LayerTables[L][i].start, written[L][i].start);
            EXPECT_EQ(audio.LayerTables[L][i].end, written[L][i].end);
        }
    }
}

TEST_F(DataFilePageTest, RangeSaveKeepsWhatLiesInTheRangeShiftedAndLeavesTheDocument)
{
    // Range [11025, 22050] of a one-second sound at 22,050 Hz: from 0.5 s to the end.
    FillDocument(Doc());
    CAudioBuffer& audio = Doc().m_audio;
    SEGMENTITEM late;
    late.Type = 11;
    late.StartSampleIndex = 12000;
    late.EndSampleIndex = 13000;
    late.Name = QStringLiteral("fall");
    audio.m_contours.push_back(late);
    TEXTITEM text;
    text.SampleIndex = 15000;
    text.Text = QStringLiteral("late text");
    audio.m_textItems.push_back(text);
    const struct {
        int layer;
        const char* start;
        const char* end;
        const char* label;
    } segments[] = {
        {0, "0.100", "0.400", "early"}, {0, "0.600", "0.900", "inside"}, {2, "0.400", "0.700", "across"}};
    for (const auto& seg : segments) {
        TABLEITEM item;
        item.start = QString::fromLatin1(seg.start);
        item.end = QString::fromLatin1(seg.end);
        item.text = QString::fromLatin1(seg.label);
        audio.LayerTables[seg.layer].Add(item);
    }
    auto* table = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
    ASSERT_NE(table, nullptr);
    table->m_nSaveRangeStart = 7;
    table->m_nSaveRangeEnd = 70;
    const auto contours = audio.m_contours;
    const auto texts = audio.m_textItems;
    const auto highlights = audio.m_highlights;

    const QString path = QDir(m_dir).filePath(QStringLiteral("part.qv2"));
    QString error;
    ASSERT_TRUE(m_page->WriteDataFileOf(Doc(), 11025, 22050, path, error)) << error.toStdString();
    // The document and the Tables page's own range are as they were.
    EXPECT_EQ(audio.m_contours, contours);
    EXPECT_EQ(audio.m_textItems.size(), texts.size());
    EXPECT_EQ(audio.m_highlights, highlights);
    EXPECT_EQ(table->m_nSaveRangeStart, 7u);
    EXPECT_EQ(table->m_nSaveRangeEnd, 70u);

    QString text2;
    ASSERT_TRUE(qv::datafile::LoadDataFile(path, text2, error));
    DATAFILECONTENT c;
    ASSERT_TRUE(qv::datafile::ParseDataFileText(text2, c, error)) << error.toStdString();
    ASSERT_EQ(c.contours.size(), 1u);
    EXPECT_EQ(c.contours[0].Name, QStringLiteral("fall"));
    EXPECT_EQ(c.contours[0].StartSampleIndex, 12000 - 11025);
    ASSERT_EQ(c.textItems.size(), 1u);
    EXPECT_EQ(c.textItems[0].SampleIndex, 15000 - 11025);
    EXPECT_TRUE(c.highlights.empty());
    // The layers' alignment body holds only the segment inside the range, from the range's start.
    EXPECT_FALSE(c.alignmentBody.contains(QStringLiteral("early")));
    EXPECT_FALSE(c.alignmentBody.contains(QStringLiteral("across")));
    ASSERT_TRUE(c.alignmentBody.contains(QStringLiteral("inside")));
    for (CLayerTable& layer : audio.LayerTables)
        layer.RemoveAll();
    table->m_strFileText = c.alignmentBody;
    table->ParseAlignmentXml(1, 1, 1, 1, 1);
    ASSERT_EQ(audio.LayerTables[0].GetSize(), 1);
    EXPECT_EQ(audio.LayerTables[0][0].text, QStringLiteral("inside"));
    EXPECT_EQ(audio.LayerTables[0][0].start, QStringLiteral("0.100"));
    EXPECT_EQ(audio.LayerTables[0][0].end, QStringLiteral("0.400"));
}

TEST_F(DataFilePageTest, ContourTypesTakeTheSegmentsColoursWidthsAndFourCharacterLabels)
{
    auto* annotation = m_frame->GetPageAs<CPageAnnotation>(PAGE_ANNOTATION);
    ASSERT_NE(annotation, nullptr);
    const CONTOURTYPESETTINGS before = annotation->m_contourTypes;
    SEGMENTITEM contour;
    contour.Type = 13;
    contour.Color = 0x123456;
    contour.Width = 7;
    contour.Name = QStringLiteral("\u0127igh rise");
    SEGMENTITEM other; // not a contour type: no type takes its name
    other.Type = 2;
    other.Name = QStringLiteral("formant");
    Doc().m_audio.m_contours = {contour, other};
    m_page->RestoreContourTypesFromSegments();
    const CONTOURTYPESETTINGS& after = annotation->m_contourTypes;
    EXPECT_EQ(after.SegmentContourColor[3], 0x123456u);
    EXPECT_EQ(after.SegmentContourWidth[3], 7);
    EXPECT_EQ(after.ContourName[3], QStringLiteral("\u0127igh"));
    for (size_t t = 0; t < after.ContourName.size(); ++t)
        if (t != 3)
            EXPECT_EQ(after.ContourName[t], before.ContourName[t]) << t;
}

TEST_F(DataFilePageTest, ABrokenFileIsRefusedAndTheDocumentKept)
{
    FillDocument(Doc());
    const auto before = Doc().m_audio.m_highlights;
    const QString path = QDir(m_dir).filePath(QStringLiteral("broken.qv2"));
    for (const QByteArray& bytes :
         {QByteArray("<Quavelux Output file - Version 1.0/>\r\n<Highlight>\r\n\t<Name>cut"), QByteArray(2000, '\0'),
          QByteArray("<Quavelux Output file - Version 1.0/>\r\n<Display><WaveOn>") + QByteArray(80, '9') +
              QByteArray("</WaveOn></Display>")}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        qv::MessageLog::Clear();
        EXPECT_EQ(m_page->OpenDataFile(path, 0), 0);
        EXPECT_FALSE(qv::MessageLog::Messages().isEmpty());
        EXPECT_EQ(Doc().m_audio.m_highlights, before);
        EXPECT_EQ(Doc().m_audio.m_textItems.size(), 1u);
    }
    qv::MessageLog::Clear();
    EXPECT_EQ(m_page->OpenDataFile(QDir(m_dir).filePath(QStringLiteral("missing.qv2")), 0), 0);
    EXPECT_FALSE(qv::MessageLog::Messages().isEmpty());
}

TEST_F(DataFilePageTest, PeriodMarksAreComputedAgainOutsideThePeriodRangesOfTheFile)
{
    // One Period range [5000, 6000] with three marks of its own; the rest of the 220 Hz tone gets the
    // marks the sound buffer finds when the file is read.
    CAudioBuffer& audio = Doc().m_audio;
    TRACKINGSELECTION range;
    range.FZeroTracking = FOMETHOD_PERIOD;
    range.StartIndex = 5000;
    range.EndIndex = 6000;
    audio.m_trackingSelections = {range};
    audio.m_periodMarks = {5100, 5333, 5777};
    audio.m_nPeriodMarks = 3;
    const QString path = QDir(m_dir).filePath(QStringLiteral("marks.qv2"));
    ASSERT_TRUE(m_page->WriteDataFile(path));
    audio.m_periodMarks.clear();
    audio.m_nPeriodMarks = 0;

    m_page->OpenDataFile(path, 0);
    const std::vector<int32_t> marks(audio.m_periodMarks.begin(), audio.m_periodMarks.end());
    EXPECT_EQ(audio.m_nPeriodMarks, marks.size());
    EXPECT_TRUE(std::is_sorted(marks.begin(), marks.end()));
    std::vector<int32_t> inside, outside;
    for (int32_t m : marks)
        (m >= 5000 && m <= 6000 ? inside : outside).push_back(m);
    EXPECT_EQ(inside, (std::vector<int32_t>{5100, 5333, 5777}));
    // About one mark per period of the tone over the 21,050 samples outside the range.
    EXPECT_GT(outside.size(), 150u);
    EXPECT_LT(outside.size(), 260u);
}

TEST_F(DataFilePageTest, WithoutSoundAndFoTrackTheRangesStayAndThePanesStartAgain)
{
    CAudioBuffer& audio = Doc().m_audio;
    TRACKINGSELECTION range;
    range.StartIndex = 100;
    range.EndIndex = 900;
    audio.m_trackingSelections = {range};
    const QString path = QDir(m_dir).filePath(QStringLiteral("nosound.qv2"));
    ASSERT_TRUE(m_page->WriteDataFile(path));
    TRACKINGSELECTION other;
    other.StartIndex = 2000;
    other.EndIndex = 4000;
    audio.m_trackingSelections = {range, other};
    CWaveView* layer = Doc().LayerView();
    ASSERT_NE(layer, nullptr);
    layer->m_nSelectionBegin = 300;
    layer->m_nSelectionEnd = 600;

    m_page->m_bIncludeSound = 0;
    m_page->m_bIncludeFZeroTracking = 0;
    qv::MessageLog::Clear();
    m_page->OpenDataFile(path, 0);
    m_page->m_bIncludeSound = 1;
    m_page->m_bIncludeFZeroTracking = 1;
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'\n').toStdString();
    ASSERT_EQ(audio.m_trackingSelections.size(), 2u);
    EXPECT_EQ(audio.m_trackingSelections[1].StartIndex, 2000);
    EXPECT_EQ(layer->m_nSelectionBegin, 0u);
    EXPECT_EQ(layer->m_nSelectionEnd, 0u);
}

TEST_F(DataFilePageTest, AWholeSaveShowsThisPageAndTheTextOfTheLayers)
{
    TABLEITEM item;
    item.start = QStringLiteral("0.100");
    item.end = QStringLiteral("0.500");
    item.text = QStringLiteral("saved words here");
    item.channel = QStringLiteral("M");
    Doc().m_audio.LayerTables[0].Add(item);
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    ASSERT_NE(align, nullptr);
    align->EnsureTextWindow();
    ASSERT_NE(align->m_pTextWindow, nullptr);
    align->m_pTextWindow->SetText(QStringLiteral("an older text"));
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));

    ASSERT_TRUE(m_page->WriteDataFile(QDir(m_dir).filePath(QStringLiteral("shown.qv2"))));
    EXPECT_EQ(m_frame->GetActivePageIndex(), int(PAGE_TRANSFER));
    EXPECT_TRUE(align->m_pTextWindow->Text().contains(QStringLiteral("saved words here")))
        << align->m_pTextWindow->Text().toStdString();
    EXPECT_FALSE(align->m_pTextWindow->Text().contains(QStringLiteral("older")));

    // A range save leaves the sheet where it was.
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    QString error;
    ASSERT_TRUE(m_page->WriteDataFileOf(Doc(), 0, 11025, QDir(m_dir).filePath(QStringLiteral("half.qv2")), error));
    EXPECT_EQ(m_frame->GetActivePageIndex(), int(PAGE_TABLE));
}

// File > "Data file..." given up on a question (Cancel on saving the open document's changes, or No
// to looking for a sound not found beside the file): the document keeps its aligned text, and the
// text window its caption.
TEST_F(DataFilePageTest, AReadingGivenUpOnAQuestionKeepsTheAlignedText)
{
    const QString path = QDir(m_dir).filePath(QStringLiteral("talk.qv2"));
    ASSERT_TRUE(m_page->WriteDataFile(path));
    const QString beside = QDir(m_dir).filePath(QStringLiteral("talk.wav"));
    ASSERT_TRUE(QFileInfo::exists(beside));
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    ASSERT_NE(align, nullptr);
    m_frame->SetActivePage(PAGE_ALIGN);
    ASSERT_NE(align->m_pTextWindow, nullptr);
    align->m_pTextWindow->SetText(QStringLiteral("*L 1: one$ two$ three$"));
    align->RereadAlignedText();
    align->m_pTextWindow->setWindowTitle(QStringLiteral("words.txt"));
    const QString aligned = g_AlignedText;
    ASSERT_FALSE(aligned.isEmpty());
    AnswerFileDialogsFromQueue();
    auto* load = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_LOAD_DATA_FILE));
    ASSERT_NE(load, nullptr);
    struct Case {
        const char* what;
        bool soundBeside;
        int answer;
    };
    const Case cases[] = {{"Cancel on saving the changes", true, qv::IDCANCEL},
                          {"No to looking for the sound", false, qv::IDNO}};
    const QString wave = Doc().m_strWaveFile;
    const uint32_t frames = Doc().m_audio.m_nValidFrames;
    qv::MessageLog::StartRecording();
    for (const Case& c : cases) {
        if (!c.soundBeside)
            QFile::remove(beside);
        Doc().SetModifiedFlag(TRUE);
        qv::MessageLog::Clear();
        qv::MessageLog::QueueAnswer(c.answer);
        m_answers.push_back(path);
        load->trigger();
        EXPECT_EQ(qv::MessageLog::Messages().size(), 1) << c.what;
        EXPECT_EQ(g_AlignedText, aligned) << c.what;
        EXPECT_EQ(align->m_pTextWindow->windowTitle(), QStringLiteral("words.txt")) << c.what;
        EXPECT_EQ(Doc().m_strWaveFile, wave) << c.what;
        EXPECT_EQ(Doc().m_audio.m_nValidFrames, frames) << c.what;
    }
    qv::MessageLog::StopRecording();
}

TEST(DataFileNames, SoundBesideTheDataFile)
{
    const struct {
        const char* data;
        const char* sound;
    } cases[] = {{"/a/talk.qv2", "/a/talk.wav"},
                 {"/a/talk.data", "/a/talk.wav"},
                 {"/a.b/talk", "/a.b/talk.wav"},
                 {"/a.b/talk.x.QV2", "/a.b/talk.x.wav"}};
    for (const auto& c : cases)
        EXPECT_EQ(CPageTransfer::SoundPathForDataFile(QString::fromLatin1(c.data)), QString::fromLatin1(c.sound));
}

TEST(DataFileTags, LookupsOfTheTaggedTextReaders)
{
    const QString text = QStringLiteral("<A>12</A><B> -7x</B><C>4294967295</C><D>-99999999999</D>"
                                        "<E>\r\n line\t<</E><A>5</A><F></F><N><N>x</N></N><P a=\"1\">v</P>");
    const qsizetype secondA = text.indexOf(QStringLiteral("<A>5"));
    const struct {
        const char* name;
        qsizetype start;
        const char* value;
        int number;
    } cases[] = {
        {"A", 0, "12", 12},
        {"A", 1, "5", 5},                   // the first occurrence at or after the start
        {"A", secondA, "5", 5},
        {"B", 0, " -7x", -7},               // blanks, a sign, digits up to the first other character
        {"C", 0, "4294967295", 2147483647}, // beyond 32 bits: the nearest 32-bit value
        {"D", 0, "-99999999999", -2147483647 - 1},
        {"E", 0, "\r\n line\t<", 0},        // anything between the tags, line breaks included
        {"F", 0, "", 0},
        {"G", 0, "", 0},                    // missing
        {"N", 0, "<N>x", 0},                // a nested element ends at the first closing tag
        {"P", 0, "", 0},                    // an element with attributes is not found
        {"A", -1, "", 0},                   // a start outside the text
        {"A", text.size() + 1, "", 0},
        {"A", text.size(), "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(c.start));
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(CPageTransfer::TagText(text, name, c.start), QString::fromUtf8(c.value));
        EXPECT_EQ(CPageTransfer::TagInt(text, name, c.start), c.number);
    }
}

// "Force" (22 kHz sampling format) on with the input format 22050 Hz, a data file read beside its
// 44.1 kHz WAVE through the page's Load button: the sound comes in decoded at 22050 Hz, and the file's
// sample-indexed items (counted at 44.1 kHz) keep their times: a highlight from 1 s to 2 s, a text
// item at 1 s and a marker at 0.5 s.
TEST_F(DataFilePageTest, ForcedTwentyTwoKiloHertzKeepsTheTimesOfTheSampleIndexedItems)
{
    const QString wave = QDir(m_dir).filePath(QStringLiteral("fast.wav"));
    ASSERT_TRUE(testkit::WriteWave16(wave.toStdString(), testkit::Sine(220.0, 3.0, 44100), 44100, 1));
    const QString data = QDir(m_dir).filePath(QStringLiteral("fast.qv2"));
    {
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "\r\n<Quavelux Output file - Version 1.0/>\r\n<audioFilename>fast.wav</audioFilename>\r\n"
            "<TextItem>\r\n\t<SampleIndex>44100</SampleIndex>\r\n\t<Text>one second</Text>\r\n</TextItem>\r\n"
            "<Highlight>\r\n\t<Name>word</Name>\r\n\t<StartIndex>44100</StartIndex>\r\n"
            "\t<EndIndex>88200</EndIndex>\r\n\t<StartTime>1.000</StartTime>\r\n\t<EndTime>2.000</EndTime>\r\n"
            "</Highlight>\r\n"
            "<BlueSegmentation>\r\n\t<SegmentationMarker>22050</SegmentationMarker>\r\n"
            "</BlueSegmentation>\r\n");
    }
    ForceInputFormat22050Mono();
    auto* force = m_page->findChild<QCheckBox*>(QStringLiteral("IDC_1709"));
    ASSERT_EQ(m_page->m_bForce22k, 1);
    m_chosen = data;
    AnswerFileDialogsWithChosen();
    auto* load = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_1634"));
    ASSERT_NE(load, nullptr);
    qv::MessageLog::Clear();
    load->click();
    const CAudioBuffer& a = Doc().m_audio;
    ASSERT_EQ(a.m_nSampleRate, 22050u) << qv::MessageLog::Messages().join(u'\n').toStdString();
    ASSERT_EQ(a.m_textItems.size(), 1u);
    EXPECT_EQ(a.m_textItems[0].SampleIndex, 22050);
    ASSERT_EQ(a.m_highlights.size(), 1u);
    EXPECT_EQ(a.m_highlights[0].StartIndex, 22050);
    EXPECT_EQ(a.m_highlights[0].EndIndex, 44100);
    ASSERT_EQ(a.SegmentationMarks.size(), 1u);
    EXPECT_EQ(a.SegmentationMarks[0].position, 11025);

    // Without "Force" the WAVE is opened at its own rate and the positions are taken as written.
    force->click();
    ASSERT_EQ(m_page->m_bForce22k, 0);
    Doc().SetModifiedFlag(FALSE);
    load->click();
    ASSERT_EQ(a.m_nSampleRate, 44100u);
    ASSERT_EQ(a.m_highlights.size(), 1u);
    EXPECT_EQ(a.m_highlights[0].StartIndex, 44100);
    ASSERT_EQ(a.SegmentationMarks.size(), 1u);
    EXPECT_EQ(a.SegmentationMarks[0].position, 22050);
}

// The other sample-indexed items of a data file read with "Force" at 22050 Hz beside a 44.1 kHz WAVE
// keep their times too: a contour, a synthesis segment and a synthesis marker, and an Fo range. A data
// file saved afterwards with "Save data" counts at the rate of the WAVE written with it, so that the
// two read back without "Force" give the same times.
TEST_F(DataFilePageTest, ForcedRateKeepsEveryItemKindAndALaterSaveMatchesItsWave)
{
    const QString wave = QDir(m_dir).filePath(QStringLiteral("kinds.wav"));
    ASSERT_TRUE(testkit::WriteWave16(wave.toStdString(), testkit::Sine(220.0, 3.0, 44100), 44100, 1));
    DATAFILECONTENT c;
    c.audioFilename = QStringLiteral("kinds.wav");
    HIGHLIGHT h;
    h.Name = QStringLiteral("word");
    h.StartIndex = 44100;
    h.EndIndex = 88200;
    c.highlights = {h};
    SEGMENTITEM contour;
    contour.Type = 12;
    contour.StartSampleIndex = 22050;
    contour.EndSampleIndex = 66150;
    c.contours = {contour};
    SEGMENTITEM synthe;
    synthe.Type = 2;
    synthe.StartSampleIndex = 88200;
    synthe.EndSampleIndex = 110250;
    c.syntheSegments = {synthe};
    SEGMENTATION mark;
    mark.position = 66150;
    c.syntheMarks = {mark};
    c.hasSyntheSegmentation = true;
    TRACKINGSELECTION whole;
    whole.EndIndex = 3 * 44100;
    TRACKINGSELECTION range;
    range.TrackingRank = 1;
    range.StartIndex = 44100;
    range.EndIndex = 66150;
    range.ZRKStartSampleIndex = 44100;
    range.ZRKEndSampleIndex = 66150;
    c.trackingSelections = {whole, range};
    const QString data = QDir(m_dir).filePath(QStringLiteral("kinds.qv2"));
    {
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(qv::datafile::BuildDataFileText(c, 3 * 44100, 44100, QDateTime::currentDateTime()).toUtf8());
    }
    ForceInputFormat22050Mono();
    auto* force = m_page->findChild<QCheckBox*>(QStringLiteral("IDC_1709"));
    auto* load = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_1634"));
    ASSERT_TRUE(force && load);
    m_chosen = data;
    AnswerFileDialogsWithChosen();
    load->click();
    const CAudioBuffer& a = Doc().m_audio;
    ASSERT_EQ(a.m_nSampleRate, 22050u);
    ASSERT_EQ(a.m_contours.size(), 1u);
    EXPECT_EQ(a.m_contours[0].StartSampleIndex, 11025);
    EXPECT_EQ(a.m_contours[0].EndSampleIndex, 33075);
    ISynthePageLink* synthesis = Link<ISynthePageLink>();
    ASSERT_NE(synthesis, nullptr);
    const SYNTHESISSEGMENTS& own = synthesis->SynthesisSegments(Doc());
    ASSERT_EQ(own.segments.size(), 1u);
    EXPECT_EQ(own.segments[0].StartSampleIndex, 44100);
    EXPECT_EQ(own.segments[0].EndSampleIndex, 55125);
    ASSERT_EQ(own.marks.size(), 1u);
    EXPECT_EQ(own.marks[0].position, 33075);
    ASSERT_EQ(a.m_trackingSelections.size(), 1u);
    EXPECT_EQ(a.m_trackingSelections[0].StartIndex, 22050);
    EXPECT_EQ(a.m_trackingSelections[0].EndIndex, 33075);
    EXPECT_EQ(a.m_trackingSelections[0].ZRKStartSampleIndex, 22050);
    EXPECT_EQ(a.m_trackingSelections[0].ZRKEndSampleIndex, 33075);

    // "Save data" over the same name: the WAVE beside it is written at 22050 Hz with the data file.
    auto* save = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_1616"));
    ASSERT_NE(save, nullptr);
    save->click();
    QFile written(wave);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray header = written.read(28);
    ASSERT_EQ(header.size(), 28);
    EXPECT_EQ(qFromLittleEndian<quint32>(header.constData() + 24), 22050u);
    written.close();
    // Read back without "Force": the same times.
    force->click();
    ASSERT_EQ(m_page->m_bForce22k, 0);
    Doc().SetModifiedFlag(FALSE);
    load->click();
    ASSERT_EQ(a.m_nSampleRate, 22050u);
    ASSERT_EQ(a.m_highlights.size(), 1u);
    EXPECT_EQ(a.m_highlights[0].StartIndex, 22050);
    EXPECT_EQ(a.m_highlights[0].EndIndex, 44100);
    ASSERT_EQ(a.m_contours.size(), 1u);
    EXPECT_EQ(a.m_contours[0].StartSampleIndex, 11025);
}

// Without "Force", a data file whose sound is a WAVE file the document cannot read itself (mu-law
// samples) has its sound opened by the media loader, through the page's Load button: no message, the
// sound of 1 s comes in, the annotations are read and keep their times.
TEST_F(DataFilePageTest, ASoundTheDocumentCannotOpenGoesToTheMediaLoader)
{
    QV_REQUIRE_TOOL("ffmpeg");
    const QString wave = QDir(m_dir).filePath(QStringLiteral("voice.wav"));
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=22050:duration=1", "-ac", "1",
                        "-c:a", "pcm_mulaw", wave}));
    {
        CWave reader;
        const WAVEFILEHEADER header = reader.ReadHeader(wave);
        ASSERT_TRUE(header.valid);
        ASSERT_FALSE(header.pcm) << "the document's own reader must refuse this file";
    }
    const QString data = QDir(m_dir).filePath(QStringLiteral("voice.qv2"));
    ASSERT_TRUE(WriteVoiceDataFile(data));
    auto* force = m_page->findChild<QCheckBox*>(QStringLiteral("IDC_1709"));
    ASSERT_NE(force, nullptr);
    if (force->isChecked())
        force->click();
    ASSERT_EQ(m_page->m_bForce22k, 0);
    m_chosen = data;
    AnswerFileDialogsWithChosen();
    auto* load = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_1634"));
    ASSERT_NE(load, nullptr);
    qv::MessageLog::StartRecording();
    qv::MessageLog::Clear();
    load->click();
    const QStringList messages = qv::MessageLog::Messages();
    qv::MessageLog::StopRecording();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    const CAudioBuffer& a = Doc().m_audio;
    ASSERT_GT(a.m_nSampleRate, 0u);
    EXPECT_GE(double(a.m_nValidFrames) / a.m_nSampleRate, 0.99);
    EXPECT_EQ(Doc().m_strDataFile, data);
    ASSERT_EQ(a.m_textItems.size(), 1u);
    EXPECT_EQ(a.m_textItems[0].Text, QStringLiteral("voice"));
    ASSERT_EQ(a.m_highlights.size(), 1u);
    EXPECT_NEAR(double(a.m_highlights[0].StartIndex) / a.m_nSampleRate, 0.5, 0.001);
    EXPECT_NEAR(double(a.m_highlights[0].EndIndex) / a.m_nSampleRate, 0.75, 0.001);
}

// A sound that neither the document nor the media loader can open: the loader says why (once, also
// for a name the document hands to the media decoder itself), the sound is asked for ("Multimedia
// file ... could not be found!"), and No leaves the document as it was: its sound, its annotations and
// its data file name, and the sound file untouched.
TEST_F(DataFilePageTest, ASoundNoOpenerTakesIsAskedForAndNoKeepsTheDocument)
{
    const QByteArray garbage =
        QByteArray("this is no sound at all, neither WAVE nor any media format\n").repeated(40);
    FillDocument(Doc());
    const CAudioBuffer& a = Doc().m_audio;
    const QString soundBefore = Doc().m_strWaveFile;
    const QString dataBefore = Doc().m_strDataFile;
    const uint32_t rate = a.m_nSampleRate, frames = a.m_nValidFrames;
    const auto texts = a.m_textItems;
    const auto highlights = a.m_highlights;
    struct Case {
        const char* sound;
        bool forced;
    };
    for (const Case& c : {Case{"voice.wav", false}, Case{"voice.wav", true}, Case{"voice.flac", false}}) {
        SCOPED_TRACE(std::string(c.sound) + (c.forced ? " with Force" : " without Force"));
        const QString wave = QDir(m_dir).filePath(QString::fromLatin1(c.sound));
        {
            QFile f(wave);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(garbage);
        }
        const QString data = QDir(m_dir).filePath(QStringLiteral("voice.qv2"));
        ASSERT_TRUE(WriteVoiceDataFile(data, c.sound));
        auto* force = m_page->findChild<QCheckBox*>(QStringLiteral("IDC_1709"));
        ASSERT_NE(force, nullptr);
        if (force->isChecked() != c.forced)
            force->click();
        ASSERT_EQ(m_page->m_bForce22k, c.forced ? 1 : 0);
        m_chosen = data;
        AnswerFileDialogsWithChosen();
        auto* load = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_1634"));
        ASSERT_NE(load, nullptr);
        qv::MessageLog::StartRecording();
        qv::MessageLog::Clear();
        for (int i = 0; i < 6; ++i) // every box answered No: the question above all
            qv::MessageLog::QueueAnswer(qv::IDNO);
        load->click();
        const QStringList messages = qv::MessageLog::Messages();
        qv::MessageLog::StopRecording();
        const QString question = QStringLiteral("Multimedia file ") + wave +
                                 QStringLiteral(" could not be found!\nWould you like to locate it yourself?");
        ASSERT_EQ(messages.size(), 2) << messages.join(u'|').toStdString();
        EXPECT_NE(messages.front(), question);
        EXPECT_EQ(messages.back(), question);
        EXPECT_EQ(a.m_nSampleRate, rate);
        EXPECT_EQ(a.m_nValidFrames, frames);
        EXPECT_EQ(Doc().m_strWaveFile, soundBefore);
        EXPECT_EQ(Doc().m_strDataFile, dataBefore);
        EXPECT_EQ(a.m_textItems, texts);
        EXPECT_EQ(a.m_highlights, highlights);
        QFile f(wave);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), garbage);
    }
}

// A data file whose sound is missing: Yes to "could not be found" runs the multimedia Load button,
// whose dialog chooses the sound; it becomes the document's sound and the file's items are read. A
// Load cancelled asks again, and No then ends the reading with the document as it was.
TEST_F(DataFilePageTest, AMissingSoundIsLocatedThroughTheMultimediaLoadButton)
{
    const QString elsewhere = QDir(m_dir).filePath(QStringLiteral("moved/voice take.wav"));
    ASSERT_TRUE(QDir(m_dir).mkpath(QStringLiteral("moved")));
    ASSERT_TRUE(testkit::WriteWave16(elsewhere.toStdString(), testkit::Sine(300.0, 2.0, 22050), 22050, 1));
    const QString data = QDir(m_dir).filePath(QStringLiteral("voice.qv2"));
    ASSERT_TRUE(WriteVoiceDataFile(data, "gone.wav"));
    const QString question = QStringLiteral("Multimedia file ") + QDir(m_dir).filePath(QStringLiteral("gone.wav")) +
                             QStringLiteral(" could not be found!\nWould you like to locate it yourself?");
    auto* load = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_1634"));
    ASSERT_NE(load, nullptr);

    // Yes, the Load dialog cancelled, then No: nothing changes.
    FillDocument(Doc());
    const CAudioBuffer& a = Doc().m_audio;
    const QString soundBefore = Doc().m_strWaveFile;
    const uint32_t framesBefore = a.m_nValidFrames;
    const auto texts = a.m_textItems;
    AnswerFileDialogsFromQueue();
    m_answers = {data, QString()};
    qv::MessageLog::StartRecording();
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDYES);
    qv::MessageLog::QueueAnswer(qv::IDNO);
    load->click();
    QStringList messages = qv::MessageLog::Messages();
    ASSERT_EQ(messages.size(), 2) << messages.join(u'|').toStdString();
    EXPECT_EQ(messages[0], question);
    EXPECT_TRUE(messages[1].endsWith(QStringLiteral("Would you like to locate it yourself?")));
    EXPECT_EQ(Doc().m_strWaveFile, soundBefore);
    EXPECT_EQ(a.m_nValidFrames, framesBefore);
    EXPECT_EQ(a.m_textItems, texts);
    ASSERT_EQ(m_requests.size(), 2u);
    EXPECT_EQ(m_requests.back().defaultExtension, QString()) << "the media page's own dialog";

    // Yes, and the Load dialog chooses the moved sound: it is loaded and the items are read.
    m_requests.clear();
    m_answers = {data, elsewhere};
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDYES);
    load->click();
    messages = qv::MessageLog::Messages();
    qv::MessageLog::StopRecording();
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_EQ(messages[0], question);
    EXPECT_EQ(a.m_nValidFrames, 2u * 22050u);
    EXPECT_EQ(Doc().m_strWaveFile, elsewhere);
    ASSERT_EQ(a.m_textItems.size(), 1u);
    EXPECT_EQ(a.m_textItems[0].Text, QStringLiteral("voice"));
    ASSERT_EQ(a.m_highlights.size(), 1u);
    EXPECT_EQ(a.m_highlights[0].StartIndex, 11025);
}

// The video a data file names is looked for under the data file's folder, and when it is not there by
// its bare file name, as the media page opens a name it is given (in the current folder); only when
// neither opens is "Media file could not be loaded!" shown.
TEST_F(DataFilePageTest, AVideoNotUnderTheDataFilesFolderIsOpenedByItsFileName)
{
    const QString here = QDir::currentPath();
    const QString current = QDir(m_dir).filePath(QStringLiteral("current"));
    ASSERT_TRUE(QDir().mkpath(current));
    ASSERT_TRUE(QDir::setCurrent(current));
    const auto back = qScopeGuard([&here] { QDir::setCurrent(here); });
    // The media decoder reads the file by its content: a WAVE file named as a video will do.
    ASSERT_TRUE(testkit::WriteWave16(QDir(current).filePath(QStringLiteral("clip.mp4")).toStdString(),
                                     testkit::Sine(300.0, 1.5, 22050), 22050, 1));
    auto* load = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_1634"));
    ASSERT_NE(load, nullptr);
    struct Case {
        const char* video;
        bool loads;
    };
    for (const Case& c : {Case{"takes\\clip.mp4", true}, Case{"C:\\videos\\clip.mp4", true},
                          Case{"takes\\other.mp4", false}}) {
        SCOPED_TRACE(c.video);
        const QString data = QDir(m_dir).filePath(QStringLiteral("video.qv2"));
        {
            QFile f(data);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("\r\n<Quavelux Output file - Version 1.0/>\r\n<videoFilename>") + c.video +
                    "</videoFilename>\r\n<TextItem>\r\n\t<SampleIndex>100</SampleIndex>\r\n\t<Text>shot</Text>\r\n"
                    "</TextItem>\r\n");
        }
        QString p = m_wave;
        ASSERT_TRUE(Doc().OpenSoundByPath(p));
        Doc().m_audio.m_textItems.clear();
        m_chosen = data;
        AnswerFileDialogsWithChosen();
        qv::MessageLog::StartRecording();
        qv::MessageLog::Clear();
        load->click();
        const QStringList messages = qv::MessageLog::Messages();
        qv::MessageLog::StopRecording();
        if (c.loads) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
            EXPECT_NEAR(double(Doc().m_audio.m_nValidFrames) / Doc().m_audio.m_nSampleRate, 1.5, 0.05);
            ASSERT_EQ(Doc().m_audio.m_textItems.size(), 1u);
        } else {
            EXPECT_TRUE(messages.contains(QStringLiteral("Media file could not be loaded!")))
                << messages.join(u'|').toStdString();
            EXPECT_TRUE(Doc().m_audio.m_textItems.empty()) << "the reading ends there";
        }
    }
}

// Text items read through the page's Load button: a screen width written -1 becomes the analysis
// pane's client width, one written 640 is kept; each item is
// unselected and measures its text in the pane's font, at the origin, until it is next drawn.
TEST_F(DataFilePageTest, TextItemsTakeThePaneWidthAndTheExtentOfTheirText)
{
    const QString data = QDir(m_dir).filePath(QStringLiteral("items.qv2"));
    {
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\r\n<Quavelux Output file - Version 1.0/>\r\n<audioFilename>source.wav</audioFilename>\r\n"
                "<TextItem>\r\n\t<SampleIndex>100</SampleIndex>\r\n\t<ScreenWidth>-1</ScreenWidth>\r\n"
                "\t<Text>first words</Text>\r\n</TextItem>\r\n"
                "<TextItem>\r\n\t<SampleIndex>200</SampleIndex>\r\n\t<ScreenWidth>640</ScreenWidth>\r\n"
                "\t<Text>W</Text>\r\n</TextItem>\r\n");
    }
    m_chosen = data;
    AnswerFileDialogsWithChosen();
    auto* load = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_1634"));
    ASSERT_NE(load, nullptr);
    qv::MessageLog::Clear();
    load->click();
    const CAudioBuffer& a = Doc().m_audio;
    ASSERT_EQ(a.m_textItems.size(), 2u) << qv::MessageLog::Messages().join(u'\n').toStdString();
    CQuavelonView& view = *Doc().AnalysisView();
    EXPECT_EQ(a.m_textItems[0].ScreenWidth, view.width());
    EXPECT_EQ(a.m_textItems[1].ScreenWidth, 640);
    for (const TEXTITEM& t : a.m_textItems) {
        SCOPED_TRACE(t.Text.toStdString());
        EXPECT_EQ(t.Selected, 0);
        const QRect extent = view.fontMetrics().boundingRect(QRect(0, 0, 4000, 4000), 0, t.Text);
        ASSERT_GT(extent.width(), 0);
        EXPECT_EQ(t.Rect, (TEXTITEMRECT{0, 0, extent.width(), extent.height()}));
    }
    EXPECT_GT(a.m_textItems[0].Rect.right, a.m_textItems[1].Rect.right);
}
