// The Statistics page's output buttons on a real main frame: the workbook of the current sound (only
// the channels the sound has, ".xls" said to become ".xlsx"), the contour workbook of Contours mode
// with the Highlight page's glissando constant, the Praat Pitch file, "Math", and the folder batches
// to workbooks and Pitch files, of sounds and of data files; then the page's readouts and settings:
// "Erase", a loaded sound, the speech rate that follows the selection, the rule checks and the
// profile keys of the segmentation trackbars.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QRegularExpression>
#include <QSpinBox>
#include <cmath>
#include <gtest/gtest.h>

#include "app/time_format.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/marker_link.h"
#include "app/ui/page_index.h"
#include "app/ui/profile_writer.h"
#include "app/ui/show_workbook.h"
#include "platform/excel_dispatch.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "statistics/measurement_sampling.h"
#include "statistics/ui/page_statistics.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

namespace {

constexpr int kRate = 22050;

class StatisticsOutputs : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1400, 900));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1400, 900));
        AnswerFileDialogsFromQueue();
        m_page = m_frame->GetPageAs<CPageStatistics>(PAGE_STATISTICS);
        ASSERT_NE(m_page, nullptr);
        m_page->EnsureCreated();
        m_page->m_nScreenPauseMs = 0;
        // The groups start folded; the user unfolds them to reach their controls.
        for (QGroupBox* box : m_page->findChildren<QGroupBox*>())
            if (box->isCheckable())
                box->setChecked(true);
        SetWorkbookOpener([this](const QString& path) { m_opened << path; });
    }
    void TearDown() override
    {
        SetWorkbookOpener({});
        DocFrameTest::TearDown();
    }
    // 0.2 s of silence, then a 200 Hz vowel.
    QString Write(const QString& path, double seconds)
    {
        std::vector<int16_t> samples = testkit::Silence(0.2, kRate);
        const auto vowel = testkit::Vowel(200.0, {{700, 80}, {1200, 90}, {2600, 120}}, seconds - 0.2, kRate);
        samples.insert(samples.end(), vowel.begin(), vowel.end());
        EXPECT_TRUE(testkit::WriteWave16(path.toStdString(), samples, kRate, 1));
        return path;
    }
    void Open(const QString& name, double seconds)
    {
        QString path = Write(QDir(m_dir).filePath(name), seconds);
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        m_frame->SetActivePage(PAGE_PLAY);
        m_frame->SetActivePage(PAGE_STATISTICS);
        qv::MessageLog::Clear();
    }
    template <class W = QAbstractButton> W* Control(int id)
    {
        return m_page->findChild<W*>(QStringLiteral("IDC_%1").arg(id));
    }
    template <class W = QAbstractButton> W* Named(const char* name)
    {
        return m_page->findChild<W*>(QString::fromLatin1(name));
    }
    void AddHighlight(const char* name, double from, double to)
    {
        HIGHLIGHT h;
        h.Name = QString::fromLatin1(name);
        h.StartIndex = int32_t(from * kRate);
        h.EndIndex = int32_t(to * kRate);
        Doc().m_audio.m_highlights.push_back(h);
    }
    static QStringList Lines(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")),
                                                          Qt::SkipEmptyParts);
    }
    QString Path(const QString& name) const { return QDir(m_dir).filePath(name); }

    CPageStatistics* m_page = nullptr;
    QStringList m_opened; // the workbooks handed to the spreadsheet program
};

} // namespace

// "Excel" of the File row, asked for as ".xls": the workbook is written as ".xlsx" and the user is
// told; a sound without signal channels gets no channel columns.
TEST_F(StatisticsOutputs, FileExcelWritesTheSampleWorkbookWithTheChannelsTheSoundHas)
{
    Open(QStringLiteral("talk.wav"), 1.0);
    Control(CPageStatistics::IDC_MODE_MARKERS + MODE_TIME)->click();
    m_answers = {Path(QStringLiteral("talk.xls"))};
    Control(CPageStatistics::IDC_FILE_EXCEL)->click();
    // The dialog proposes the sound's name beside the sound, not in the program's start-up folder.
    ASSERT_FALSE(m_requests.empty());
    EXPECT_EQ(m_requests[0].initialName, Path(QStringLiteral("talk.xlsx")));
    const QString written = Path(QStringLiteral("talk.xlsx"));
    ASSERT_TRUE(QFileInfo::exists(written));
    // The workbook is the user's to look at: it opens in the spreadsheet program.
    EXPECT_EQ(m_opened, QStringList{written});
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(qv::MessageLog::Messages()[0].contains(QDir::toNativeSeparators(written)))
        << qv::MessageLog::Messages()[0].toStdString();
    qv::CExcelDispatch excel;
    ASSERT_TRUE(excel.OpenWorkbook(written));
    const qv::CExcelWorksheet& sheet = *excel.Worksheet(1);
    EXPECT_EQ(sheet.Value(1, 2), QStringLiteral("Sample "));
    EXPECT_EQ(sheet.Value(1, 7), QStringLiteral("Intensity [dB]"));
    // Columns H to K are the four instrument channels whatever the sound has; a plain mono sound has
    // none, so their cells stay empty.
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(sheet.Value(1, 8 + k).startsWith(QStringLiteral("Channel %1 [").arg(k + 1)))
            << qPrintable(sheet.Value(1, 8 + k));
        EXPECT_TRUE(sheet.Value(3, 8 + k).isEmpty()) << "no channel " << k + 1 << " in a plain mono sound";
    }
    EXPECT_EQ(sheet.Value(3, 1), QStringLiteral("1"));
    EXPECT_EQ(sheet.Value(51, 1), QStringLiteral("49")) << "one row per 20 ms step";
    EXPECT_NEAR(sheet.Value(30, 6).toInt(), 200, 10) << "the vowel's Fo";
    // The times are numbers a spreadsheet can compute with: seconds, 20 ms apart.
    ASSERT_TRUE(sheet.IsNumber(3, 3) && sheet.IsNumber(4, 3)) << qPrintable(sheet.Value(3, 3));
    EXPECT_NEAR(sheet.Number(4, 3) - sheet.Number(3, 3), 0.020, 0.0015);
    EXPECT_TRUE(sheet.Value(3, 5).isEmpty()) << "time steps have no duration";
}

// Contours mode: the highlights' start and end points become one row of the contour workbook each,
// with the glissando threshold of the Highlight page's constant K.
TEST_F(StatisticsOutputs, ContoursModeWritesTheContourWorkbookWithTheHighlightPagesConstant)
{
    Open(QStringLiteral("talk.wav"), 1.5);
    AddHighlight("first", 0.30, 0.60);
    AddHighlight("second", 0.80, 1.30);
    IMarkerPageLink* marker = Link<IMarkerPageLink>();
    ASSERT_NE(marker, nullptr);
    const int keptK = marker->GlissandoConstant();
    marker->GlissandoConstant() = 2500;
    Control(CPageStatistics::IDC_MODE_CONTOURS)->click();
    m_answers = {Path(QStringLiteral("contours.xlsx"))};
    Control(CPageStatistics::IDC_FILE_EXCEL)->click();
    marker->GlissandoConstant() = keptK;
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_EQ(m_opened, QStringList{Path(QStringLiteral("contours.xlsx"))});
    qv::CExcelDispatch excel;
    ASSERT_TRUE(excel.OpenWorkbook(Path(QStringLiteral("contours.xlsx"))));
    const qv::CExcelWorksheet& sheet = *excel.Worksheet(1);
    EXPECT_EQ(sheet.Value(1, 2), QStringLiteral(" Time  [s]"));
    EXPECT_EQ(sheet.Value(1, 9), QStringLiteral(" Contour  "));
    // Columns N to Q are the four channel differences whatever the sound has; without a signal
    // channel their cells stay empty.
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(sheet.Value(1, 14 + k).startsWith(QStringLiteral("Del S1 ["))) << qPrintable(sheet.Value(1, 14 + k));
        EXPECT_TRUE(sheet.Value(3, 14 + k).isEmpty()) << "no signal channel, no channel difference";
    }
    for (int row : {3, 4}) {
        SCOPED_TRACE(row);
        const double t = ReadDecimalNumber(sheet.Value(row, 3));
        ASSERT_GT(t, 0.2);
        EXPECT_EQ(sheet.Value(row, 7).toInt(), int(std::trunc(2500 / (100 * t * t))));
        EXPECT_NEAR(sheet.Value(row, 4).toInt(), 200, 10) << "mean Fo of the pair";
    }
    EXPECT_EQ(sheet.Value(3, 8), QStringLiteral("first"));
    EXPECT_EQ(sheet.Value(4, 8), QStringLiteral("second"));
    EXPECT_TRUE(sheet.Value(5, 1).isEmpty());
}

// "Praat" of the File row: time sampling over the whole sound into a Pitch file, whatever the mode
// and scope were.
TEST_F(StatisticsOutputs, FilePraatWritesAPitchFileOfTimeSampling)
{
    Open(QStringLiteral("talk.wav"), 1.0);
    Control(CPageStatistics::IDC_MODE_MARKERS + MODE_IN_SCOPE)->click();
    const QString out = Path(QStringLiteral("talk.Pitch"));
    m_answers = {out};
    Control(CPageStatistics::IDC_FILE_PRAAT)->click();
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].defaultExtension, QStringLiteral("Pitch"));
    EXPECT_EQ(m_page->m_nSamplingMode, MODE_TIME);
    EXPECT_EQ(m_page->m_nScope, SCOPE_BUFFER);
    const QStringList lines = Lines(out);
    ASSERT_GT(lines.size(), 10);
    EXPECT_EQ(lines[0], QStringLiteral("File type = \"ooTextFile\""));
    EXPECT_EQ(lines[1], QStringLiteral("Object class = \"Pitch 1\""));
    EXPECT_TRUE(lines.contains(QStringLiteral("nx = 49"))) << "one frame per 20 ms step, unvoiced ones too";
}

// "Math": samples in scope go to the contour pattern scoring (its highlights and counts); in time
// sampling the rows have no file to go to, which is said.
TEST_F(StatisticsOutputs, MathScoresTheInScopeSamplesAndReportsTheMissingFileOtherwise)
{
    Open(QStringLiteral("talk.wav"), 1.5);
    AddHighlight("first", 0.30, 0.60);
    AddHighlight("second", 0.80, 1.30);
    Control(CPageStatistics::IDC_MODE_MARKERS + MODE_IN_SCOPE)->click();
    ASSERT_EQ(m_page->m_nScope, SCOPE_HIGHLIGHTS);
    for (int id : {1230, 1245})
        Control<QLineEdit>(id)->setText(QStringLiteral("x"));
    Control(CPageStatistics::IDC_MATH)->click();
    EXPECT_TRUE(m_requests.empty()) << "Math asks for no file";
    EXPECT_EQ(Control<QLineEdit>(1230)->text(), QString::number(Doc().m_audio.m_highlights.size()));
    bool ok = false;
    Control<QLineEdit>(1245)->text().toInt(&ok);
    EXPECT_TRUE(ok) << "the syllable count is shown";
    for (const HIGHLIGHT& h : Doc().m_audio.m_highlights)
        EXPECT_EQ(h.BackgroundColor, COLORREF(0x00FF00)) << "the scored highlights replace the user's";

    Control(CPageStatistics::IDC_MODE_MARKERS + MODE_TIME)->click();
    qv::MessageLog::Clear();
    Control(CPageStatistics::IDC_MATH)->click();
    EXPECT_EQ(qv::MessageLog::Messages(), QStringList{QStringLiteral("No file name was given for the samples.")});
}

// The Batch row's "Excel" and "Praat": one output beside each sound of the chosen file's folder; the
// workbooks asked for as ".xls" are said once to be ".xlsx" files.
TEST_F(StatisticsOutputs, BatchExcelAndPraatWriteOneOutputBesideEachSound)
{
    Open(QStringLiteral("loaded.wav"), 1.0);
    const QString folder = Path(QStringLiteral("batch"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Write(QDir(folder).filePath(QStringLiteral("one.wav")), 1.0);
    Write(QDir(folder).filePath(QStringLiteral("two.wav")), 1.5);
    Control(CPageStatistics::IDC_MODE_MARKERS + MODE_TIME)->click();
    m_answers = {QDir(folder).filePath(QStringLiteral("one.wav"))};
    Control(CPageStatistics::IDC_BATCH_EXCEL)->click();
    for (const auto& [name, lastRank] : {std::pair{"one.xlsx", 49}, {"two.xlsx", 74}}) {
        qv::CExcelDispatch excel;
        ASSERT_TRUE(excel.OpenWorkbook(QDir(folder).filePath(QString::fromLatin1(name)))) << name;
        EXPECT_EQ(excel.Worksheet(1)->Value(2 + lastRank, 1), QString::number(lastRank)) << name;
        EXPECT_TRUE(excel.Worksheet(1)->Value(3 + lastRank, 1).isEmpty()) << name;
    }
    EXPECT_TRUE(m_opened.isEmpty()) << "a batch's workbooks are only written";
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(qv::MessageLog::Messages()[0].contains(QStringLiteral("one.xlsx")));
    EXPECT_TRUE(qv::MessageLog::Messages()[0].contains(QStringLiteral("two.xlsx")));

    m_answers = {QDir(folder).filePath(QStringLiteral("two.wav"))};
    Control(CPageStatistics::IDC_BATCH_PRAAT)->click();
    EXPECT_TRUE(Lines(QDir(folder).filePath(QStringLiteral("one.Pitch"))).contains(QStringLiteral("nx = 49")));
    EXPECT_TRUE(Lines(QDir(folder).filePath(QStringLiteral("two.Pitch"))).contains(QStringLiteral("nx = 74")));
}

// A data file chosen in the batch dialog: every data file of the folder is opened as a data file and
// sampled from its own sound.
TEST_F(StatisticsOutputs, BatchOverDataFilesOpensEachAsADataFile)
{
    const QString folder = Path(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [name, seconds] : {std::pair{"one", 1.0}, {"two", 1.5}}) {
        QString sound = Write(QDir(folder).filePath(QString::fromLatin1(name) + ".wav"), seconds);
        ASSERT_TRUE(Doc().OpenSoundByPath(sound));
        ASSERT_TRUE(Doc().SaveRangeDataFile(0, Doc().m_audio.m_nValidFrames,
                                            QDir(folder).filePath(QString::fromLatin1(name) + ".qv2")));
        Doc().SetModifiedFlag(FALSE);
    }
    Open(QStringLiteral("loaded.wav"), 3.0);
    Control(CPageStatistics::IDC_MODE_MARKERS + MODE_TIME)->click();
    m_answers = {QDir(folder).filePath(QStringLiteral("one.qv2"))};
    Control(CPageStatistics::IDC_BATCH_TEXT)->click();
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
    // Banner, header, then one row per 20 ms step of each data file's own sound.
    EXPECT_EQ(Lines(QDir(folder).filePath(QStringLiteral("one.txt"))).size(), 2 + 49);
    EXPECT_EQ(Lines(QDir(folder).filePath(QStringLiteral("two.txt"))).size(), 2 + 74);
    EXPECT_EQ(QFileInfo(Doc().m_strWaveFile).fileName(), QStringLiteral("two.wav"));
}

// "Erase" writes "0" into the prominence counts; a sound loaded afterwards finds every count and the
// sample count back at "0".
TEST_F(StatisticsOutputs, EraseAndALoadedSoundSetTheReadoutsToZero)
{
    Open(QStringLiteral("talk.wav"), 1.0);
    const int counts[] = {1229, 1248, 1230, 1234, 1245};
    for (int id : counts)
        Control<QLineEdit>(id)->setText(QStringLiteral("7"));
    Control(CPageStatistics::IDC_PROM_ERASE)->click();
    for (int id : counts)
        EXPECT_EQ(Control<QLineEdit>(id)->text(), QStringLiteral("0")) << id;

    m_answers = {Path(QStringLiteral("talk.txt"))};
    Control(CPageStatistics::IDC_FILE_TEXT)->click();
    ASSERT_EQ(Control<QLineEdit>(CPageStatistics::IDC_SAMPLE_COUNT)->text(), QStringLiteral("49 samples"));
    for (int id : counts)
        Control<QLineEdit>(id)->setText(QStringLiteral("3"));
    QString other = Write(Path(QStringLiteral("other.wav")), 2.0);
    ASSERT_TRUE(Doc().OpenSoundByPath(other));
    EXPECT_EQ(Control<QLineEdit>(CPageStatistics::IDC_SAMPLE_COUNT)->text(), QStringLiteral("0"));
    for (int id : counts)
        EXPECT_EQ(Control<QLineEdit>(id)->text(), QStringLiteral("0")) << id;
}

namespace {

void PaneMouse(QWidget& pane, QEvent::Type type, Qt::MouseButton button, int x, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(x, 150), pane.mapToGlobal(QPointF(x, 150)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&pane, &e);
}

} // namespace

// The speech rate follows the selection dragged in the analysis pane, as "->" computes it.
TEST_F(StatisticsOutputs, SpeechRateFollowsTheSelectionDraggedInThePane)
{
    Open(QStringLiteral("talk.wav"), 2.0);
    CLayerTable& ipa = Doc().m_audio.LayerTables[0];
    for (int i = 0; i < 18; ++i) {
        TABLEITEM item;
        item.start = QString::number(0.1 * i, 'f', 3);
        item.end = QString::number(0.1 * (i + 1), 'f', 3);
        item.text = i % 3 == 2 ? QStringLiteral("_") : QStringLiteral("a");
        item.channel = QStringLiteral("M");
        ipa.Add(item);
    }
    m_page->m_nApiLayer = 0;
    auto* rate = Control<QLineEdit>(CPageStatistics::IDC_SPEECH_RATE);
    ASSERT_NE(rate, nullptr);
    for (const auto& [x1, x2] : {std::pair{200, 900}, std::pair{400, 600}}) {
        SCOPED_TRACE(x1);
        rate->clear();
        PaneMouse(View(), QEvent::MouseButtonPress, Qt::LeftButton, x1, Qt::LeftButton);
        PaneMouse(View(), QEvent::MouseMove, Qt::NoButton, (x1 + x2) / 2, Qt::LeftButton);
        PaneMouse(View(), QEvent::MouseMove, Qt::NoButton, x2, Qt::LeftButton);
        PaneMouse(View(), QEvent::MouseButtonRelease, Qt::LeftButton, x2, Qt::NoButton);
        QApplication::processEvents();
        ASSERT_TRUE(View().HasPaneSelection());
        const QString shown = rate->text();
        EXPECT_TRUE(shown.endsWith(QStringLiteral(" syl/s"))) << shown.toStdString();
        Control(CPageStatistics::IDC_RATE_ARROW)->click();
        EXPECT_EQ(rate->text(), shown) << "the readout is the one \"->\" gives for the selection";
    }
}

// The rule checks enable the trackbar and readout of their gap.
TEST_F(StatisticsOutputs, RuleChecksEnableTheirTrackbars)
{
    Open(QStringLiteral("talk.wav"), 1.0);
    for (const auto& [check, slider] : {std::pair{"stressCheckMin", "stressMinGap"}, {"stressCheckMax", "stressMaxGap"}}) {
        SCOPED_TRACE(check);
        auto* box = Named<QCheckBox>(check);
        auto* bar = Named<QSlider>(slider);
        ASSERT_TRUE(box && bar);
        EXPECT_EQ(bar->isEnabled(), box->isChecked());
        box->click();
        EXPECT_EQ(bar->isEnabled(), box->isChecked());
        box->click();
        EXPECT_EQ(bar->isEnabled(), box->isChecked());
    }
}

// The window sizes and band-pass limits of the automatic segmentation go to the profile and a new
// page reads them back into its trackbars.
TEST_F(StatisticsOutputs, SegmentationTrackbarsAreKeptInTheProfile)
{
    Open(QStringLiteral("talk.wav"), 1.0);
    Control<QSlider>(CPageStatistics::IDC_SOURCE_SIZE)->setValue(11);
    Control<QSlider>(CPageStatistics::IDC_TARGET_SIZE)->setValue(6);
    Control<QSlider>(CPageStatistics::IDC_MAX_FREQ)->setValue(5000);
    Control<QSlider>(CPageStatistics::IDC_MIN_FREQ)->setValue(1500);
    const QString s = QStringLiteral("Statistics");
    // The profile is the test program's: the keys written here are taken out again for the tests after.
    struct Forget {
        QString section;
        ~Forget()
        {
            for (const char* key : {"SourceLogBandPassNbPoint", "TargetLogBandPassNbPoint", "BandPassMaxFreq",
                                    "BandPassMinFreq"})
                qv::Profile::Remove(section, QString::fromLatin1(key));
            // The sound buffer's band, which the sliders set, is written too ("Synthesis").
            for (const char* key : {"BandPassMaxFreq", "BandPassMinFreq"})
                qv::Profile::Remove(QStringLiteral("Synthesis"), QString::fromLatin1(key));
        }
    } forget{s};
    ProfileSources sources{&View(), &Layers(), &Doc(), m_split, m_frame.get()};
    ASSERT_TRUE(CProfileWriter::WriteAll(sources));
    EXPECT_EQ(qv::Profile::GetInt(s, QStringLiteral("SourceLogBandPassNbPoint"), -1), 11);
    EXPECT_EQ(qv::Profile::GetInt(s, QStringLiteral("TargetLogBandPassNbPoint"), -1), 6);
    EXPECT_EQ(qv::Profile::GetInt(s, QStringLiteral("BandPassMaxFreq"), -1), 5000);
    EXPECT_EQ(qv::Profile::GetInt(s, QStringLiteral("BandPassMinFreq"), -1), 1500);

    CPageStatistics page;
    const auto slider = [&page](int id) {
        return page.findChild<QSlider*>(QStringLiteral("IDC_%1").arg(id))->value();
    };
    EXPECT_EQ(slider(CPageStatistics::IDC_SOURCE_SIZE), 11);
    EXPECT_EQ(slider(CPageStatistics::IDC_TARGET_SIZE), 6);
    EXPECT_EQ(slider(CPageStatistics::IDC_MAX_FREQ), 5000);
    EXPECT_EQ(slider(CPageStatistics::IDC_MIN_FREQ), 1500);
    EXPECT_EQ(page.m_nSourceNbPoint, 2048);
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("IDC_2354"))->text(), QStringLiteral("Source: 92 ms"));
}
