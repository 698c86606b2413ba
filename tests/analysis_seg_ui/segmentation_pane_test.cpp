// The analysis pane's part of the automatic segmentation: which marks it draws and where, the keys
// that move the selection between marks and delete them, and the page's Remove and counts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "alignment/ui/page_align.h"
#include "analysis/audio_buffer_segmentation.h"
#include "analysis/ui/page_smoothing.h"
#include "app/ui/page_index.h"
#include "display/annotation_overlays.h"
#include "display/ui/render_overlays.h"
#include "display/ui/render_segmentation.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

namespace {

constexpr int kRate = 16000;

SEGMENTATION Mark(int32_t position, int32_t layer = -1)
{
    return {position, 0, 0, layer, -1, 0};
}

PaneGeometry Geometry(bool rightToLeft = false)
{
    PaneGeometry g;
    g.ClientWidth = 1070;
    g.ClientHeight = 400;
    g.LeftMargin = 60;
    g.BottomBand = 20;
    g.CurveWidth = 1000;
    g.CurveHeight = 380;
    g.ShownBegin = 10000;
    g.ShownEnd = 20000;
    g.RightToLeft = rightToLeft ? 1 : 0;
    return g;
}

// Marks strictly inside the shown range that are free or bound to the current layer; none while the
// marks are hidden; mirrored with the time axis.
TEST(SegmentationMarkLines, WhichMarksAndWhere)
{
    const std::vector<SEGMENTATION> marks = {Mark(10000), Mark(12500), Mark(15000, 2), Mark(16000, 3),
                                             Mark(17500), Mark(20000), Mark(25000)};
    CSegmentationData data;
    AnalysisViewSettings switches;
    switches.SegmentationMarksShown = 1;
    const SegmentationPaint paint{&switches, &marks, &data, 2};
    const std::vector<MarkLine> expected = {{60 + 250, true}, {60 + 500, false}, {60 + 750, true}};
    EXPECT_EQ(SegmentationMarkLines(Geometry(), paint), expected);

    const std::vector<MarkLine> mirrored = {{60 + 750, true}, {60 + 500, false}, {60 + 250, true}};
    EXPECT_EQ(SegmentationMarkLines(Geometry(true), paint), mirrored);

    switches.SegmentationMarksShown = 0;
    EXPECT_TRUE(SegmentationMarkLines(Geometry(), paint).empty());
}

// Loud stretches stand high: strong energy (low channel values) near the top, silence (the floor)
// at the bottom; the scaled curves grow upward from the bottom and never leave the curve area.
TEST(SegmentationCurves, ValueRows)
{
    const PaneGeometry g = Geometry();
    EXPECT_EQ(ChannelValueToY(g, -20.0), g.CurveTop());
    EXPECT_LT(ChannelValueToY(g, 20.0), ChannelValueToY(g, 80.0));
    EXPECT_EQ(ChannelValueToY(g, 260.0), g.CurveBottom() - 1);
    EXPECT_EQ(ScaledValueToY(g, 0.0, 50.0), g.CurveBottom() - 1);
    EXPECT_LT(ScaledValueToY(g, 50.0, 50.0), ScaledValueToY(g, 10.0, 50.0));
    EXPECT_GE(ScaledValueToY(g, 500.0, 50.0), g.CurveTop());
    EXPECT_EQ(ScaledValueToY(g, 10.0, 0.0), g.CurveBottom() - 1);
}

// The band-pass limit lines sit at the rows of their frequencies in the spectrogram band (H = 80 %
// of 380 = 304 rows over 0 .. 8000 Hz at 16000 Hz); none while band-pass intensity is off, and a
// limit above the band's top is left out.
TEST(BandPassLimitLines, RowsOfTheTwoBands)
{
    CSegmentationData data;
    data.intensity[0] = {500, 1000};
    data.intensity[1] = {2000, 9000};
    AnalysisViewSettings switches;
    CAnalysisPaneSettings band;
    const std::vector<SEGMENTATION> marks;
    const SegmentationPaint paint{&switches, &marks, &data, -1, 16000};
    EXPECT_TRUE(BandPassLimitLines(Geometry(), band, paint).empty());
    switches.BandPassOn = 1;
    const std::vector<BandPassLimitLine> expected = {{304 - 19, 0}, {304 - 38, 0}, {304 - 76, 1}};
    EXPECT_EQ(BandPassLimitLines(Geometry(), band, paint), expected);
    band.SpectroFMax = 50; // the band shows 0 .. 4000 Hz
    const std::vector<BandPassLimitLine> half = {{304 - 38, 0}, {304 - 76, 0}, {304 - 152, 1}};
    EXPECT_EQ(BandPassLimitLines(Geometry(), band, paint), half);
}

// A band lower than it is high (Size 50, Position 80: rows 114 .. 304) and a band starting above
// 0 Hz: the lines follow the band where it is drawn, on the same rows as the formant items, and a
// limit below the band's lowest frequency is left out.
TEST(BandPassLimitLines, FollowTheBandsPlaceAndSpan)
{
    CSegmentationData data;
    data.intensity[0] = {500, 1000};
    data.intensity[1] = {2000, 9000};
    AnalysisViewSettings switches;
    switches.BandPassOn = 1;
    const std::vector<SEGMENTATION> marks;
    const SegmentationPaint paint{&switches, &marks, &data, -1, 16000};
    struct Case {
        int size, position, fmin;
        std::vector<BandPassLimitLine> expected;
    };
    const Case cases[] = {
        {50, 80, 0, {{304 - 11, 0}, {304 - 23, 0}, {304 - 47, 1}}},
        {50, 80, 10, {{304 - 5, 0}, {304 - 31, 1}}}, // 800 .. 8000 Hz
        {30, 50, 0, {{190 - 7, 0}, {190 - 14, 0}, {190 - 28, 1}}},
    };
    for (const Case& c : cases) {
        CAnalysisPaneSettings band;
        band.Size = c.size;
        band.Position = c.position;
        band.SpectroFMin = c.fmin;
        const std::vector<BandPassLimitLine> lines = BandPassLimitLines(Geometry(), band, paint);
        EXPECT_EQ(lines, c.expected) << c.size << "/" << c.position << "/" << c.fmin;
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().y, BandFrequencyRow(Geometry(), band, 16000, c.fmin ? 1000 : 500));
    }
}

// A button of the Bandpass intensity page, by its object name.
void ClickPageButton(CPageSmoothing& page, const char* name)
{
    auto* button = page.findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

class SegmentationPaneTest : public DocFrameTest {
public:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        qv::MessageLog::StartRecording();
        const std::vector<int16_t> tone = testkit::HarmonicComplex(150, 2.0, kRate);
        QString path = m_dir + "/tone.wav";
        ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), tone, kRate));
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        View().SetResizeDelay(0);
        QApplication::processEvents();
        ASSERT_TRUE(View().ShownSampleRange(m_begin, m_end));
        ASSERT_GT(m_end, m_begin + 1000);
    }
    void TearDown() override
    {
        qv::MessageLog::StopRecording();
        DocFrameTest::TearDown();
    }
    // Marks at the given fractions of the shown range.
    void SetMarks(std::initializer_list<double> fractions)
    {
        std::vector<SEGMENTATION>& marks = Doc().m_audio.SegmentationMarks;
        marks.clear();
        for (double f : fractions)
            marks.push_back(Mark(int32_t(m_begin + f * (m_end - m_begin))));
    }
    uint32_t At(size_t i) { return uint32_t(Doc().m_audio.SegmentationMarks[i].position); }
    uint32_t m_begin = 0, m_end = 0;
};

// Up with no selection takes the first screen segment; Right and Left step through the marks; Up
// grows the end by one mark, Ctrl+Up the start; Delete removes the marks inside the selection and
// locks the segmentation.
TEST_F(SegmentationPaneTest, KeysMoveTheSelectionBetweenMarks)
{
    SetMarks({0.1, 0.3, 0.5, 0.7});
    CQuavelonView& v = View();
    v.ClearSelection();
    // The keys reach the marks through the Bandpass intensity page in front.
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SMOOTHING));
    const auto press = [&v](int key, bool ctrl) {
        QKeyEvent e(QEvent::KeyPress, key, ctrl ? Qt::ControlModifier : Qt::NoModifier);
        QApplication::sendEvent(&v, &e);
    };
    struct Step {
        int key;
        bool ctrl;
        size_t begin, end; // mark indexes of the selection after the key
    };
    const Step steps[] = {{Qt::Key_Up, false, 0, 1},   {Qt::Key_Right, false, 1, 2},
                          {Qt::Key_Up, false, 1, 3},   {Qt::Key_Left, false, 0, 2},
                          {Qt::Key_Down, false, 0, 1}, {Qt::Key_Right, false, 1, 2},
                          {Qt::Key_Up, true, 0, 2}};
    for (const Step& s : steps) {
        press(s.key, s.ctrl);
        EXPECT_EQ(v.m_nSelectionBegin, At(s.begin)) << s.key;
        EXPECT_EQ(v.m_nSelectionEnd, At(s.end)) << s.key;
        EXPECT_TRUE(v.HasPaneSelection());
    }
    Doc().m_audio.m_segmentation.settings.Lock = 0;
    const uint32_t first = At(0), second = At(1), last = At(3);
    press(Qt::Key_Delete, false);
    ASSERT_EQ(Doc().m_audio.SegmentationMarks.size(), 3u); // the mark strictly inside [m0, m2] went
    EXPECT_EQ(At(0), first);
    EXPECT_NE(At(1), second);
    EXPECT_EQ(At(2), last);
    EXPECT_EQ(Doc().m_audio.m_segmentation.settings.Lock, 1);
    // Another key leaves the marks and the selection alone.
    const uint32_t begin = v.m_nSelectionBegin, end = v.m_nSelectionEnd;
    press(Qt::Key_A, false);
    EXPECT_EQ(Doc().m_audio.SegmentationMarks.size(), 3u);
    EXPECT_EQ(v.m_nSelectionBegin, begin);
    EXPECT_EQ(v.m_nSelectionEnd, end);
}

// The pane draws the shown marks in their colour over the picture, and nothing while they are hidden.
TEST_F(SegmentationPaneTest, MarksAreDrawnOverThePicture)
{
    SetMarks({0.5});
    CQuavelonView& v = View();
    v.m_analysisView.SegmentationMarksShown = 1;
    v.RefreshPane();
    const QImage shown = v.grab().toImage();
    const PaneGeometry& g = v.Geometry();
    const int x = SampleToClientX(g, At(0));
    const int y = (g.CurveTop() + g.CurveBottom()) / 3;
    auto markColourAt = [&](const QImage& image) {
        for (int dx = -1; dx <= 1; ++dx)
            if (QColor(image.pixel(x + dx, y)) == QColor(252, 171, 163))
                return true;
        return false;
    };
    ASSERT_GT(x, g.LeftMargin);
    EXPECT_TRUE(markColourAt(shown));

    v.m_analysisView.SegmentationMarksShown = 0;
    v.RefreshPane();
    EXPECT_FALSE(markColourAt(v.grab().toImage()));
}

// Remove "Screen" takes only the marks of the shown range and locks; the counts follow.
TEST_F(SegmentationPaneTest, PageRemovesAndCounts)
{
    CPageSmoothing page;
    page.EnsureCreated();
    std::vector<SEGMENTATION>& marks = Doc().m_audio.SegmentationMarks;
    SetMarks({0.2, 0.4, 0.6});
    marks.push_back(Mark(int32_t(m_end + 100)));
    page.CountScreenSegments();
    EXPECT_EQ(page.ScreenSegmentCount(), 2);
    Doc().m_audio.m_segmentation.settings.Lock = 0;
    ClickPageButton(page, "removeScreen");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(uint32_t(marks[0].position), m_end + 100);
    EXPECT_EQ(Doc().m_audio.m_segmentation.settings.Lock, 1);
    EXPECT_EQ(page.ScreenSegmentCount(), 0);
    ClickPageButton(page, "removeAll");
    EXPECT_TRUE(marks.empty());
}

// "Adjust to ->": different counts give the message and change nothing; equal counts move the
// transfer layer's segments onto the screen segments.
TEST_F(SegmentationPaneTest, PageAdjustsTheLayerToTheMarks)
{
    CPageSmoothing page;
    page.EnsureCreated();
    CAudioBuffer& a = Doc().m_audio;
    a.m_segmentation.settings.TransferLayer = 2;
    CLayerTable& table = a.LayerTables[2];
    auto add = [&](double from, double to) {
        TABLEITEM item;
        item.text = "s";
        item.start = QString::number((m_begin + from * (m_end - m_begin)) / double(kRate), 'f', 3);
        item.end = QString::number((m_begin + to * (m_end - m_begin)) / double(kRate), 'f', 3);
        table.Add(item);
    };
    add(0.15, 0.35);
    add(0.35, 0.65);
    SetMarks({0.2, 0.4, 0.6, 0.8});
    const CLayerTable before = table;
    qv::MessageLog::Clear();
    ClickPageButton(page, "adjust");
    EXPECT_EQ(qv::MessageLog::Messages(), QStringList{kMsgSegmentCountsDiffer});
    EXPECT_EQ(table, before);

    SetMarks({0.2, 0.4, 0.6});
    qv::MessageLog::Clear();
    ClickPageButton(page, "adjust");
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
    ASSERT_EQ(table.GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(table[i].start.toDouble() * kRate, At(size_t(i)), kRate / 1000 + 1) << i;
        EXPECT_NEAR(table[i].end.toDouble() * kRate, At(size_t(i) + 1), kRate / 1000 + 1) << i;
    }
    EXPECT_EQ(page.LayerSegmentCount(), 2);
}

// With no current layer in the lower pane, "Segmentation" takes the first empty layer as the
// transfer layer, makes it current and shows the rows up to it.
TEST_F(SegmentationPaneTest, SegmentationChoosesTheFirstEmptyLayer)
{
    CPageSmoothing page;
    page.EnsureCreated();
    CAudioBuffer& a = Doc().m_audio;
    TABLEITEM item;
    item.start = "0.000";
    item.end = "0.100";
    a.LayerTables[0].Add(item);
    a.LayerTables[1].Add(item);
    a.LayerTables[3].Add(item);
    Layers().m_nCurrentLayer = -1;
    ClickPageButton(page, "segmentation");
    EXPECT_EQ(a.m_segmentation.settings.TransferLayer, 2);
    EXPECT_EQ(Layers().m_nCurrentLayer, 2);
    EXPECT_EQ(m_split->m_nNbLayer, 3);
    // The layer combo lists the rows now shown and selects the chosen layer.
    auto* combo = page.findChild<QComboBox*>(QStringLiteral("IDC_2202"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), 2);
    // A current layer stays the transfer layer.
    Layers().m_nCurrentLayer = 5;
    ClickPageButton(page, "segmentation");
    EXPECT_EQ(a.m_segmentation.settings.TransferLayer, 5);
}

// The transfer layer is chosen among the short names of the shown layer rows. A choice is stored
// and recounted; the layer pane's choice shows in the combo; a transfer layer beyond the shown rows
// selects nothing and survives a save of the page.
TEST_F(SegmentationPaneTest, TransferLayerComboListsTheShownRows)
{
    CPageSmoothing page;
    page.EnsureCreated();
    auto* combo = page.findChild<QComboBox*>(QStringLiteral("IDC_2202"));
    ASSERT_NE(combo, nullptr);
    CAudioBuffer& a = Doc().m_audio;
    m_split->SetNbTextLayer(4);
    Layers().m_layerShortNames[1] = QStringLiteral("Syl");
    for (const auto& [from, to] : {std::pair{0.2, 0.4}, std::pair{0.4, 0.6}}) {
        TABLEITEM item;
        item.text = "s";
        item.start = QString::number((m_begin + from * (m_end - m_begin)) / double(kRate), 'f', 3);
        item.end = QString::number((m_begin + to * (m_end - m_begin)) / double(kRate), 'f', 3);
        a.LayerTables[1].Add(item);
    }
    a.m_segmentation.settings.TransferLayer = 2;
    page.UpdateData(false);
    ASSERT_EQ(combo->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(combo->itemText(i), Layers().m_layerShortNames[size_t(i)]) << i;
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Syl"));
    EXPECT_EQ(combo->currentIndex(), 2);

    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_EQ(a.m_segmentation.settings.TransferLayer, 1);
    EXPECT_EQ(page.LayerSegmentCount(), 2);

    page.SelectTransferLayer(Doc(), 3);
    EXPECT_EQ(a.m_segmentation.settings.TransferLayer, 3);
    EXPECT_EQ(combo->currentIndex(), 3);

    page.SelectTransferLayer(Doc(), 6);
    EXPECT_EQ(combo->currentIndex(), -1);
    page.UpdateData(true);
    EXPECT_EQ(a.m_segmentation.settings.TransferLayer, 6);
    // Out of range: nothing is stored.
    page.SelectTransferLayer(Doc(), kLayerCount);
    emit combo->activated(combo->count());
    EXPECT_EQ(a.m_segmentation.settings.TransferLayer, 6);
}

// The "Segmentation" button shows the pane's segmentation-curves switch, also after a click.
TEST_F(SegmentationPaneTest, SegmentationButtonShowsTheCurvesSwitch)
{
    CPageSmoothing page;
    page.EnsureCreated();
    auto* button = page.findChild<QPushButton*>(QStringLiteral("segmentation"));
    ASSERT_NE(button, nullptr);
    for (const int shown : {1, 0}) {
        View().m_analysisView.SegmentationCurvesShown = shown;
        page.UpdateData(false);
        EXPECT_EQ(button->isChecked(), shown != 0) << shown;
        button->click();
        EXPECT_EQ(View().m_analysisView.SegmentationCurvesShown, shown) << shown;
        EXPECT_EQ(button->isChecked(), shown != 0) << shown;
    }
}

// "All buffer" with "By pixel" walks the sound in screens of the Align page's marker interval x 0.5
// x pane width / 1000 seconds, 1 to 5 s; the lower pane is left on the first screen (a marker interval
// of 0 gives the shortest screen, not the pane's default range).
TEST_F(SegmentationPaneTest, ScreenByScreenTakesItsScreenFromTheAlignPage)
{
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    ASSERT_NE(align, nullptr);
    align->EnsureCreated();
    auto* step = align->findChild<QLineEdit*>(QStringLiteral("IDC_1703"));
    ASSERT_NE(step, nullptr);
    CPageSmoothing page;
    page.EnsureCreated();
    CAudioBuffer& a = Doc().m_audio;
    a.m_segmentation.settings.ByPixel = 1;
    page.UpdateData(false);
    page.SetAllBuffer(true);
    const int width = View().width();
    const uint32_t total = a.m_nValidFrames;
    for (const int ms : {0, 20, 40, 400}) {
        step->setText(QString::number(ms));
        ClickPageButton(page, "segmentation");
        const uint32_t seconds = uint32_t(std::clamp(int(ms * 0.5 * width / 1000), 1, 5));
        EXPECT_EQ(Layers().m_nShownWidth, std::min(seconds * kRate, total)) << ms << " ms, " << width << " px";
        EXPECT_EQ(a.m_segmentation.settings.Lock, 1);
    }
}

// The intensity under the mouse is that of the analysis channel.
TEST_F(SegmentationPaneTest, PageShowsTheCursorIntensity)
{
    CPageSmoothing page;
    page.EnsureCreated();
    auto* readout = page.findChild<QLabel*>(QStringLiteral("cursorIntensity"));
    ASSERT_NE(readout, nullptr);
    SCREENCOLUMN column{};
    column.ColumnIntensity = 63;
    column.ColumnIntensity2 = -4;
    Doc().m_audio.m_nAnalysisChannel = 0;
    page.ShowCursorIntensity(column);
    EXPECT_EQ(readout->text(), "63 dB");
    Doc().m_audio.m_nAnalysisChannel = 1;
    page.ShowCursorIntensity(column);
    EXPECT_EQ(readout->text(), "-4 dB");
}

} // namespace
