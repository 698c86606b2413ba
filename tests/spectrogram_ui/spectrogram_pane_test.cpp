// The spectrogram in the analysis pane and the Spectro page that sets it, offscreen.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QSlider>
#include <functional>

#include "analysis/ui/page_spectro.h"
#include "display/spectrogram_colors.h"
#include "display/spectrogram_rows.h"
#include "display/ui/spectro_windows.h"
#include "tests/display_ui/pane_fixture.h"

namespace {
// Runs the event loop until the condition holds (false after five seconds).
bool RunEventsUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 5000)
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}
} // namespace

class SpectrogramPaneTest : public PaneTest {
public:
    void ShowOnlySpectrogram(int mode)
    {
        View().SpectroMode = mode;
        View().FZeroOn = View().IntensityOn = View().WaveOn = 0;
        View().Grid = 0;
        View().SpectroFMin = 0;
        View().SpectroFMax = 100;
    }
    SpectroBand Band()
    {
        const PaneGeometry& g = View().Geometry();
        return ComputeSpectroBand(View().Size, View().Position, g.CurveHeight, g.CurveBottom(), false);
    }
    // Client row of the middle of the darkest run of the band in a pane column (grey mode: loud is
    // dark, and the loudest rows saturate to black).
    int DarkestRow(const QImage& image, int x)
    {
        const SpectroBand band = Band();
        int darkest = 256;
        for (int y = std::max(band.top, 0); y < band.bottom && y < image.height(); ++y)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
        int first = -1, last = -1;
        for (int y = std::max(band.top, 0); y < band.bottom && y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) == darkest) {
                if (first < 0)
                    first = y;
                last = y;
            }
        return (first + last) / 2;
    }
};

TEST_F(SpectrogramPaneTest, SineShowsOneBrightRowInEveryMode)
{
    LoadSamples(testkit::Sine(3000.0, 2.0, 22050, 12000.0));
    ShowOnlySpectrogram(1);
    View().RefreshPane();
    QImage image = Paint();
    const SpectroBand band = Band();
    ASSERT_GT(band.height, 100);
    const int expected = band.bottom - 1 - int(3000.0 / 11025.0 * band.height);
    const int left = View().LeftMargin();
    for (int x : {left + 200, left + 600, left + 1000})
        EXPECT_NEAR(DarkestRow(image, x), expected, 3) << x;
    // Far from the sine the band stays light.
    EXPECT_GT(qGray(image.pixel(left + 600, band.bottom - 1 - int(8000.0 / 11025.0 * band.height))), 200);

    // Palette colours: the sine's row is bright, the rows far from it dark.
    View().SpectroMode = 3;
    View().RefreshPane();
    image = Paint();
    EXPECT_GT(qGray(image.pixel(left + 600, expected)), 150);
    EXPECT_LT(qGray(image.pixel(left + 600, band.bottom - 1 - int(8000.0 / 11025.0 * band.height))), 60);
    // Bit-coded colours differ from the palette on the same levels.
    View().SpectroMode = 2;
    View().RefreshPane();
    const QImage bits = Paint();
    EXPECT_NE(bits.pixel(left + 600, expected), image.pixel(left + 600, expected));
}

TEST_F(SpectrogramPaneTest, ScrollComputesOnlyTheNewColumns)
{
    LoadSamples(testkit::Noise(6.0, 22050));
    ShowOnlySpectrogram(1);
    Layers().m_nShownBegin = 0;
    Layers().m_nShownEnd = 3 * 22050;
    View().RefreshPane();
    Paint();
    const int width = View().CurveWidth();
    EXPECT_GE(View().m_nSpectroColumnsComputed, width - 1);
    // A scroll by a tenth of the range: about a tenth of the columns are new.
    const uint32_t shift = 3 * 22050 / 10;
    Layers().m_nShownBegin += shift;
    Layers().m_nShownEnd += shift;
    Paint();
    EXPECT_LE(View().m_nSpectroColumnsComputed, width / 10 + 2);
    EXPECT_GE(View().m_nSpectroColumnsComputed, width / 10 - 2);
}

TEST_F(SpectrogramPaneTest, FormantMarksLieInTheBandAtTheVowelsFormants)
{
    LoadSamples(testkit::Vowel(120.0, {{700, 70}, {1200, 90}, {2600, 130}}, 2.0, 11025), 11025);
    ShowOnlySpectrogram(1);
    View().ShowFormants = 1;
    // Size and position apart, so the band's own frame is what places the marks.
    View().Size = 50;
    View().Position = 70;
    Doc().m_audio.FormantSeuil = 0;
    View().RefreshPane();
    const QImage image = Paint();
    const SpectroBand band = Band();
    const QRgb f1Colour = qRgb(255, 0, 0);
    const int expected = band.bottom - 1 - int(700.0 / 5512.5 * band.height);
    const int x = View().LeftMargin() + 500;
    int found = -1;
    for (int y = band.top; y < band.bottom; ++y)
        if (image.pixel(x, y) == f1Colour) {
            found = y;
            break;
        }
    ASSERT_GE(found, 0);
    EXPECT_NEAR(found, expected, 0.05 * 700.0 / 5512.5 * band.height + 3);
    EXPECT_NEAR(View().ScreenColumns()[500].ColumnFormants[0], 700, 35);
}

TEST_F(SpectrogramPaneTest, PageSliderChangesThePaneAndRedrawsAfterTheDelay)
{
    LoadSamples(testkit::Sine(1000.0, 1.0, 22050));
    ShowOnlySpectrogram(1);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SPECTRO));
    auto* page = m_frame->GetPageAs<CPageSpectro>(PAGE_SPECTRO);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_nRefreshDelayMs, 500);
    page->m_nRefreshDelayMs = 40;
    QApplication::processEvents();
    const struct {
        int id;
        int value;
        std::function<int()> setting;
    } cases[] = {{144, 61, [this] { return View().MultFactor; }},
                 {1068, -22, [this] { return View().ZeroTreshold; }},
                 {146, 7, [this] { return View().Enhancement; }},
                 {147, 55, [this] { return View().Size; }},
                 {151, 60, [this] { return View().SpectroFMax; }}};
    for (const auto& c : cases) {
        QSlider* slider = page->Slider(c.id);
        ASSERT_NE(slider, nullptr) << c.id;
        const int paints = View().m_nSpectroPaints;
        slider->setValue(c.value);
        EXPECT_EQ(c.setting(), c.value) << c.id;
        // Not at once: the repaint waits for the pause.
        EXPECT_EQ(View().m_nSpectroPaints, paints) << c.id;
        EXPECT_TRUE(RunEventsUntil([&] { return View().m_nSpectroPaints > paints; })) << c.id;
    }
    // Linked, size and position move together.
    EXPECT_EQ(View().Position, 55);
}

TEST_F(SpectrogramPaneTest, SectionFollowsTheCursorAndItsWindowsCloseTheCheck)
{
    LoadSamples(testkit::Sine(2000.0, 1.0, 22050));
    ShowOnlySpectrogram(1);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SPECTRO));
    auto* page = m_frame->GetPageAs<CPageSpectro>(PAGE_SPECTRO);
    ASSERT_NE(page, nullptr);
    QApplication::processEvents();
    const int drawn = page->m_nSectionsDrawn;
    const int x = View().LeftMargin() + 400;
    Mouse(QEvent::MouseMove, Qt::NoButton, x, 300, Qt::NoButton);
    EXPECT_GT(page->m_nSectionsDrawn, drawn);
    EXPECT_EQ(page->m_nCursorSample, View().PixelToSample(x));
    // The section's loudest point is the sine's.
    ASSERT_GT(page->m_sectionLevels.size(), 100u);
    const int M = int(Doc().m_audio.m_nSpectrumSize);
    ASSERT_LE(size_t(M / 2), page->m_sectionLevels.size());
    const auto loudest =
        std::max_element(page->m_sectionLevels.begin(), page->m_sectionLevels.begin() + M / 2);
    EXPECT_NEAR(double(loudest - page->m_sectionLevels.begin()) * 22050.0 / M, 2000.0, 2 * 22050.0 / M);

    auto* cross = page->findChild<QCheckBox*>(QStringLiteral("IDC_1119"));
    ASSERT_NE(cross, nullptr);
    cross->setChecked(true);
    ASSERT_NE(page->m_pSpectroWindow, nullptr);
    ASSERT_NE(page->m_pWaveWindow, nullptr);
    EXPECT_TRUE(page->m_pSpectroWindow->isVisible());
    EXPECT_EQ(page->m_pSpectroWindow->windowTitle(), QStringLiteral("Spectrogram cross section"));
    EXPECT_EQ(page->m_pWaveWindow->windowTitle(), QStringLiteral("Windowed waveform "));
    // Both windows draw what the section found.
    EXPECT_FALSE(page->m_pSpectroWindow->grab().isNull());
    EXPECT_FALSE(page->m_pWaveWindow->grab().isNull());
    page->m_pSpectroWindow->close();
    EXPECT_FALSE(cross->isChecked());
    EXPECT_EQ(page->m_bCrossSection, 0);
    EXPECT_FALSE(page->m_pWaveWindow->isVisible());
}

// "Align with F0 scale" lines the two scales up and gives the saved scales back when cleared; the
// command box shows a typed range.
TEST_F(SpectrogramPaneTest, AlignWithFoScaleAndCommandBox)
{
    LoadSamples(testkit::Sine(1000.0, 2.0, 22050));
    ShowOnlySpectrogram(1);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SPECTRO));
    auto* page = m_frame->GetPageAs<CPageSpectro>(PAGE_SPECTRO);
    ASSERT_NE(page, nullptr);
    auto* align = page->findChild<QCheckBox*>(QStringLiteral("IDC_1113"));
    ASSERT_NE(align, nullptr);
    View().FZeroSize = 10;
    View().SpectroFMax = 100;
    align->setChecked(true);
    const int fzeroMax = Doc().m_audio.FZeroMax;
    const double foTop = fzeroMax * (1000.0 - View().FZeroSize) / 1000.0;
    const double spectroTop = 22050.0 * View().SpectroFMax / 200.0;
    EXPECT_NEAR(foTop, spectroTop, 2.0);
    EXPECT_EQ(View().FZeroAutomatic, 0);
    EXPECT_EQ(Doc().m_audio.m_nSpectrumSize, 2048u);
    align->setChecked(false);
    EXPECT_EQ(View().FZeroSize, 10);
    EXPECT_EQ(View().SpectroFMax, 100);
    EXPECT_EQ(View().FZeroAutomatic, 1);

    page->OnCommandText(QStringLiteral("0.5-1.5S"));
    uint32_t begin = 0, end = 0;
    View().GetDisplayRange(begin, end);
    EXPECT_NEAR(begin, 0.5 * 22050, 300);
    EXPECT_NEAR(end, 1.5 * 22050, 300);
}
