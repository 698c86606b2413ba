// The automatic Fo scale keeps the curve on screen whatever the Fo ceiling, and a stereo sound whose
// two channels are the same draws the same Fo and intensity for both.
#include "tests/display_ui/pane_fixture.h"

#include "app/ui/pane_paint_context.h"

namespace {
// The pane with the Fo curve of set 1 alone over a plain background.
void FoCurveAlone(CQuavelonView& view)
{
    view.FZeroAutomatic = 1;
    view.Grid = 0;
    view.WaveOn = view.Wave2On = 0;
    view.IntensityOn = view.Intensity2On = 0;
    view.FZero2On = 0;
    view.SpectroMode = 0;
}
} // namespace

// The automatic scale puts its top at 2.5 times the mean Fo of the screen: size = 1000 - mean x 2500
// / FZeroMax per mille. Where the ceiling is below 2.5 times the mean, that top is out of reach: the
// size stays 0 (the scale's top at the ceiling itself), never a wrapped value, and the curve is drawn
// where the scale beside it reads its Fo.
TEST_F(PaneTest, AutomaticFoScaleKeepsTheCurveOnScreenBelowTwoAndAHalfTimesTheMean)
{
    LoadSamples(testkit::Vowel(200.0, {{700, 80}, {1200, 90}, {2600, 120}}, 1.5, 22050));
    struct Case {
        int fzeroMax;
    };
    for (const Case& k : {Case{800}, Case{600}, Case{499}, Case{400}, Case{300}}) {
        SCOPED_TRACE(k.fzeroMax);
        FoCurveAlone(View());
        Doc().m_audio.FZeroMax = k.fzeroMax;
        View().RefreshPane();
        const QImage image = Paint();
        const int mean = View().MeanFZero;
        ASSERT_NEAR(mean, 200, 10);
        const int expected = mean * 2500 / k.fzeroMax <= 1000 ? 1000 - mean * 2500 / k.fzeroMax : 0;
        EXPECT_EQ(View().FZeroSize, expected);
        const ValueAxes scale{&View(), View().CurveHeight(), Doc().m_audio.FZeroMax, 22050, 0};
        const QRgb background = ColorRefToQColor(View().BackgroundColor).rgb();
        const int w = View().CurveWidth();
        int checked = 0, onRow = 0;
        for (int i = w / 5; i < w * 4 / 5; ++i) {
            const SCREENCOLUMN* c = &View().ScreenColumns()[size_t(i)];
            if (c->ColumnFZero <= 0 || c[-1].ColumnFZero != c->ColumnFZero)
                continue;
            const int x = View().LeftMargin() + i;
            int top = -1;
            for (int y = kScrollBand; y < View().Geometry().CurveBottom() && top < 0; ++y)
                if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                    top = y;
            ++checked;
            const int row = FZeroToY(scale, c->ColumnFZero);
            EXPECT_GE(row, kScrollBand);
            onRow += top >= 0 && std::abs(top - row) <= 3;
        }
        ASSERT_GT(checked, w / 4);
        EXPECT_GT(onRow, checked * 9 / 10) << onRow << " of " << checked;
    }
}

// Both channels the same: the second channel's pass reads the same samples with the same settings
// and must draw the same Fo and intensity in every column.
TEST_F(PaneTest, StereoSoundWithTwoEqualChannelsDrawsTwoEqualCurves)
{
    std::vector<int16_t> voice;
    for (int k = 0; k < 3; ++k) {
        const auto v = testkit::Vowel(110.0 + 30 * k, {{700, 80}, {1200, 90}, {2600, 120}}, 0.6, 22050);
        const auto gap = testkit::Silence(0.2, 22050);
        voice.insert(voice.end(), v.begin(), v.end());
        voice.insert(voice.end(), gap.begin(), gap.end());
    }
    QString path = m_dir + "/same_channels.wav";
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), testkit::Interleave(voice, voice), 22050, 2));
    ASSERT_TRUE(Doc().OpenSoundByPath(path));
    ShowAll();
    for (const int check : {0, 1}) {
        SCOPED_TRACE(check);
        View().FZeroQualityCheck = check;
        View().FZeroOn = View().FZero2On = 1;
        View().IntensityOn = View().Intensity2On = 1;
        View().RefreshPane();
        Paint();
        const int w = View().CurveWidth();
        int voiced = 0, differing = 0, intensityDiffering = 0;
        for (int i = 1; i < w; ++i) {
            const SCREENCOLUMN& c = View().ScreenColumns()[size_t(i)];
            voiced += c.ColumnFZero > 0;
            differing += c.ColumnFZero != c.ColumnFZero2;
            intensityDiffering += c.ColumnIntensity != c.ColumnIntensity2;
        }
        EXPECT_GT(voiced, w / 2);
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(intensityDiffering, 0);
    }
}
