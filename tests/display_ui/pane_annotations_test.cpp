// The annotation objects of the analysis pane as the user sees them: highlight bands under the
// curves, text and segment items over them, kept on the repaints that copy the backing image.
#include "display/ui/render_annotations.h"
#include "tests/display_ui/pane_fixture.h"

namespace {
int CountColour(const QImage& image, const QRect& area, const QColor& colour)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += QColor(image.pixel(x, y)) == colour;
    return n;
}
} // namespace

TEST_F(PaneTest, AnnotationObjectsAreDrawnOverTheCurvesOnEveryPath)
{
    // A quiet sound: no curve covers the places looked at.
    LoadSamples(testkit::Silence(2.0, 22050));
    View().WaveOn = View().FZeroOn = View().IntensityOn = 0;
    View().Grid = 0;
    CAudioBuffer& audio = Doc().m_audio;
    const QColor band(10, 200, 30), text(200, 20, 40), contour(20, 40, 220);
    HIGHLIGHT h;
    h.BackgroundOn = 1;
    h.BackgroundColor = 0x1EC80A; // (10, 200, 30)
    h.StartIndex = 11025;
    h.EndIndex = 22050;
    audio.m_highlights = {h};
    TEXTITEM t;
    t.SampleIndex = 33075;
    t.Position = 20;
    t.Color = 0x2814C8; // (200, 20, 40)
    t.Text = QStringLiteral("HHHH");
    t.Font.lfHeight = -24;
    t.Font.lfWeight = 700;
    audio.m_textItems = {t};
    SEGMENTITEM s;
    s.Type = SEGMENT_CONTOUR0;
    s.Color = 0xDC2814; // (20, 40, 220)
    s.Deep = 60;
    s.Width = 3;
    s.StartSampleIndex = 2205;
    s.EndSampleIndex = 8820;
    s.StartValue = s.EndValue = 200;
    audio.m_contours = {s};
    View().RefreshPane();
    QImage image = Paint();

    const PaneGeometry& g = View().Geometry();
    const auto clientX = [&](uint32_t sample) {
        return View().SampleToPixel(sample) + g.LeftMargin - g.ScrollOffset;
    };
    // The highlight fills its columns, and only those.
    const int y = g.CurveTop() + 40;
    EXPECT_EQ(QColor(image.pixel((clientX(11025) + clientX(22050)) / 2, y)), band);
    EXPECT_NE(QColor(image.pixel(clientX(11025) - 5, y)), band);
    EXPECT_NE(QColor(image.pixel(clientX(22050) + 5, y)), band);
    // The text sits right of its sample at its height, and measured its size.
    const TEXTITEM& drawn = audio.m_textItems[0];
    EXPECT_GT(drawn.Rect.right, 20);
    const int top = g.CurveHeight * 20 / 100;
    const QRect textBox(clientX(33075), top, drawn.Rect.right, drawn.Rect.bottom);
    EXPECT_GT(CountColour(image, textBox, text), 20);
    EXPECT_EQ(CountColour(image, textBox.translated(-textBox.width() - 10, 0), text), 0);
    // The contour lies on the Fo scale's row of its value.
    const PanePaintContext context{&g, &View(), 0, audio.m_nValidFrames, audio.m_nSampleRate, audio.FZeroMax};
    const int row = FZeroToY(context.Axes(0), 200);
    EXPECT_EQ(QColor(image.pixel((clientX(2205) + clientX(8820)) / 2, row)), contour);
    ASSERT_EQ(View().m_placedSegmentItems.size(), 1u);

    // A repaint from the backing image keeps them all.
    const int fast = View().m_nFastPaints;
    View().RefreshCurveArea();
    image = Paint();
    EXPECT_GT(View().m_nFastPaints, fast);
    EXPECT_EQ(QColor(image.pixel((clientX(11025) + clientX(22050)) / 2, y)), band);
    EXPECT_GT(CountColour(image, textBox, text), 20);
    EXPECT_EQ(QColor(image.pixel((clientX(2205) + clientX(8820)) / 2, row)), contour);

    // Moving the highlight redraws the background without a refresh; switching the items off
    // removes them.
    audio.m_highlights[0].StartIndex = 0;
    audio.m_highlights[0].EndIndex = 4410;
    View().ShowTextItems = View().ShowSegmentItems = 0;
    View().update();
    image = Paint();
    EXPECT_NE(QColor(image.pixel((clientX(11025) + clientX(22050)) / 2, y)), band);
    EXPECT_EQ(QColor(image.pixel(clientX(2205), y)), band);
    EXPECT_EQ(CountColour(image, textBox, text), 0);
    EXPECT_NE(QColor(image.pixel((clientX(2205) + clientX(8820)) / 2, row)), contour);
}
