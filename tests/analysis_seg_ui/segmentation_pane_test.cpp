// The analysis pane's part of the automatic segmentation: which marks it draws and where, the keys
// that move the selection between marks and delete them, and the page's Remove and counts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>

#include "analysis/audio_buffer_segmentation.h"
#include "analysis/ui/page_smoothing.h"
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
        ASSERT_TRUE(v.OnScreenSegmentKey(s.key, s.ctrl));
        EXPECT_EQ(v.m_nSelectionBegin, At(s.begin)) << s.key;
        EXPECT_EQ(v.m_nSelectionEnd, At(s.end)) << s.key;
        EXPECT_TRUE(v.HasPaneSelection());
    }
    Doc().m_audio.m_segmentation.settings.Lock = 0;
    const uint32_t first = At(0), second = At(1), last = At(3);
    ASSERT_TRUE(v.OnScreenSegmentKey(Qt::Key_Delete, false));
    ASSERT_EQ(Doc().m_audio.SegmentationMarks.size(), 3u); // the mark strictly inside [m0, m2] went
    EXPECT_EQ(At(0), first);
    EXPECT_NE(At(1), second);
    EXPECT_EQ(At(2), last);
    EXPECT_EQ(Doc().m_audio.m_segmentation.settings.Lock, 1);
    EXPECT_FALSE(v.OnScreenSegmentKey(Qt::Key_A, false));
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
    page.OnRemove(true);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(uint32_t(marks[0].position), m_end + 100);
    EXPECT_EQ(Doc().m_audio.m_segmentation.settings.Lock, 1);
    EXPECT_EQ(page.ScreenSegmentCount(), 0);
    page.OnRemove(false);
    EXPECT_TRUE(marks.empty());
}

} // namespace
