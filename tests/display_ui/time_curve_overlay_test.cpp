// The Time curve's steps bounded by the mark under the pointer are shown inverted over the picture,
// without a full repaint.
#include "tests/display_ui/pane_fixture.h"

TEST_F(PaneTest, TheMarkUnderThePointerInvertsTheTimeStepsItBounds)
{
    LoadSamples(testkit::Sine(150, 1.0, 22050));
    // Marks at 0.3, 0.4, 0.55 and 0.75 s: steps of 100, 150 and 200 ms.
    std::vector<SEGMENTATION> marks;
    for (double t : {0.3, 0.4, 0.55, 0.75}) {
        SEGMENTATION m;
        m.position = int32_t(t * 22050);
        marks.push_back(m);
    }
    Doc().m_audio.SegmentationMarks = marks;
    View().FZeroOn = View().IntensityOn = View().WaveOn = 0;
    View().FZeroAutomatic = 0;
    View().TimeOn = 1;
    View().RefreshPane();
    const QImage plain = Paint();
    const int fullPaints = View().m_nFullPaints;
    const PaneGeometry& g = View().Geometry();
    auto x = [&](double t) {
        return int(t * 22050 * g.CurveWidth / (g.ShownEnd - g.ShownBegin)) + g.LeftMargin - g.ScrollOffset;
    };
    // Pixels that differ between two pictures in the columns strictly between two times.
    auto changed = [&](const QImage& a, const QImage& b, double t1, double t2) {
        int n = 0;
        for (int cx = x(t1) + 3; cx < x(t2) - 3; ++cx)
            for (int y = kScrollBand; y < g.CurveBottom(); ++y)
                n += a.pixel(cx, y) != b.pixel(cx, y);
        return n;
    };
    struct Case {
        int mark;
        bool first, second, third; // which steps change
    };
    const Case cases[] = {{1, true, true, false}, {3, false, false, true}, {0, true, false, false}};
    for (const Case& c : cases) {
        View().DraggedMark = c.mark;
        const QImage shown = Paint();
        EXPECT_EQ(changed(plain, shown, 0.3, 0.4) > 0, c.first) << c.mark;
        EXPECT_EQ(changed(plain, shown, 0.4, 0.55) > 0, c.second) << c.mark;
        EXPECT_EQ(changed(plain, shown, 0.55, 0.75) > 0, c.third) << c.mark;
    }
    View().DraggedMark = -1;
    EXPECT_EQ(changed(plain, Paint(), 0.3, 0.75), 0);
    EXPECT_EQ(View().m_nFullPaints, fullPaints);
}
