// The spectrogram in the analysis pane and the Spectro page that sets it, offscreen.
#include <QCheckBox>
#include <QLineEdit>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QWheelEvent>
#include <QKeyEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "alignment/ui/page_align.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/wave_device.h"
#include "synthesis/ui/page_midi.h"
#include "analysis/ui/page_spectro.h"
#include "app/ui/app_commands.h"
#include "app/ui/active_panes.h"
#include "app/ui/profile_writer.h"
#include "audio_io/ui/live_display.h"
#include "audio_io/ui/page_record.h"
#include "display/spectrogram_colors.h"
#include "display/scale_steps.h"
#include "display/spectrogram_rows.h"
#include "analysis/ui/spectro_windows.h"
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

// Amplitude of the component at hz in frames [from, to) of one channel of interleaved 16-bit stereo.
double ToneAmplitude(const int16_t* interleaved, int channel, size_t from, size_t to, double hz, int rate)
{
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < to; ++i) {
        const double x = interleaved[2 * i + size_t(channel)];
        const double phase = 2.0 * M_PI * hz * double(i) / rate;
        re += x * std::cos(phase);
        im += x * std::sin(phase);
    }
    return 2.0 * std::hypot(re, im) / double(to - from);
}

// The sum of two equally long signals.
std::vector<int16_t> Mix(const std::vector<int16_t>& a, const std::vector<int16_t>& b)
{
    std::vector<int16_t> out(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        out[i] = int16_t(a[i] + b[i]);
    return out;
}
} // namespace

class SpectrogramPaneTest : public PaneTest {
public:
    void SetUp() override
    {
        PaneTest::SetUp();
        // "Filters" plays the sound through the resynthesis player: nothing is heard.
        qv::SelectOutputDevice(QStringLiteral("null"));
    }
    void TearDown() override
    {
        qv::SelectOutputDevice(QString());
        PaneTest::TearDown();
    }
    void ShowOnlySpectrogram(int mode)
    {
        View().SpectroMode = mode;
        View().FZeroOn = View().IntensityOn = View().WaveOn = 0;
        View().Grid = 0;
        View().SpectroFMin = 0;
        View().SpectroFMax = 100;
    }
    // Loads a 16-bit stereo sound of two equally long channels and shows all of it.
    void LoadStereo(const std::vector<int16_t>& left, const std::vector<int16_t>& right, int rate)
    {
        QString path = m_dir + QStringLiteral("/stereo.wav");
        ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), testkit::Interleave(left, right), rate, 2));
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        ShowAll();
    }
    // The Spectro page in front (null when it cannot be shown).
    CPageSpectro* OpenSpectroPage()
    {
        if (!m_frame->SetActivePage(PAGE_SPECTRO))
            return nullptr;
        QApplication::processEvents();
        return m_frame->GetPageAs<CPageSpectro>(PAGE_SPECTRO);
    }
    // A click on the page's "Filters" check box (1122) that turns it `on` or off; the box takes
    // clicks once "Two channels" (1121) is ticked for the pane in front.
    void ClickFilters(CPageSpectro* page, bool on)
    {
        auto* filters = page->findChild<QCheckBox*>(QStringLiteral("IDC_1122"));
        auto* twoChannels = page->findChild<QCheckBox*>(QStringLiteral("IDC_1121"));
        ASSERT_TRUE(filters && twoChannels);
        if (!filters->isEnabled() && !twoChannels->isChecked())
            twoChannels->click();
        ASSERT_TRUE(filters->isEnabled());
        ASSERT_NE(filters->isChecked(), on) << "the box already shows that state";
        filters->click();
    }
    // A one-second sine at 22050 Hz shown in a grey spectrogram alone, the Spectro page in front.
    CPageSpectro* OpenPageOverSine(double hz)
    {
        LoadSamples(testkit::Sine(hz, 1.0, 22050));
        ShowOnlySpectrogram(1);
        return OpenSpectroPage();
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
    // F1 is drawn in its own colour (a COLORREF: red in the low byte).
    const COLORREF f1 = View().FormantColor[0];
    const QRgb f1Colour = qRgb(int(f1 & 0xFF), int(f1 >> 8 & 0xFF), int(f1 >> 16 & 0xFF));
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

// The windowed-waveform window draws the frame at the Lens page's amplitude factor: the factor set
// on the Lens page's amplitude bar scales the drawn wave's height in proportion.
TEST_F(SpectrogramPaneTest, WindowedWaveformTakesTheLensAmplitudeFactor)
{
    LoadSamples(testkit::Sine(500.0, 1.0, 22050, 2000.0));
    ShowOnlySpectrogram(1);
    const int x = View().LeftMargin() + 400;
    // The height in pixels of the drawn wave (its blue pen) with the Lens bar at a factor.
    auto waveHeight = [&](int factor) {
        if (!m_frame->SetActivePage(PAGE_LENS))
            return -1;
        auto* bar = m_frame->GetPage(PAGE_LENS)->findChild<QScrollBar*>(QStringLiteral("IDC_1312"));
        if (!bar)
            return -1;
        bar->setValue(bar->maximum() - factor); // the bar runs from the top down
        CPageSpectro* page = OpenSpectroPage();
        auto* cross = page ? page->findChild<QCheckBox*>(QStringLiteral("IDC_1119")) : nullptr;
        if (!cross)
            return -1;
        cross->setChecked(true);
        Mouse(QEvent::MouseMove, Qt::NoButton, x + factor / 100, 300, Qt::NoButton); // a move the page follows
        if (!page->m_pWaveWindow)
            return -1;
        const QImage image = page->m_pWaveWindow->grab().toImage();
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int col = 0; col < image.width(); ++col)
                if (image.pixel(col, y) == qRgb(0, 0, 255)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom - top;
    };
    const int plain = waveHeight(100);
    const int fourfold = waveHeight(400);
    ASSERT_GT(plain, 6);
    EXPECT_NEAR(double(fourfold - 2) / double(plain - 2), 4.0, 0.5) << plain << " " << fourfold;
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

    // "0.5-1.5S" typed into the command box (1465).
    auto* command = page->findChild<QLineEdit*>(QStringLiteral("IDC_1465"));
    ASSERT_NE(command, nullptr);
    command->clear();
    command->insert(QStringLiteral("0.5-1.5S"));
    uint32_t begin = 0, end = 0;
    View().GetDisplayRange(begin, end);
    EXPECT_NEAR(begin, 0.5 * 22050, 300);
    EXPECT_NEAR(end, 1.5 * 22050, 300);
}

// Aligned with the Fo scale, a changed Fo scale is aligned again: the two tops meet anew, and
// unchecking still brings back the scales from before the first alignment.
TEST_F(SpectrogramPaneTest, ReappliedAlignmentFollowsTheFoScaleAndKeepsTheSavedScales)
{
    CPageSpectro* page = OpenPageOverSine(1000.0);
    ASSERT_NE(page, nullptr);
    auto* align = page->findChild<QCheckBox*>(QStringLiteral("IDC_1113"));
    ASSERT_NE(align, nullptr);
    View().FZeroSize = 10;
    View().SpectroFMax = 100;
    View().Size = 70;
    Doc().m_audio.FZeroMax = 2000;
    page->ReapplyFoAlignment(); // not aligned: nothing changes
    EXPECT_EQ(View().SpectroFMax, 100);
    align->setChecked(true);
    const int fzeroMax = Doc().m_audio.FZeroMax;
    const int alignedMax = View().SpectroFMax;
    // The Fo scale is lowered (a colour page sets its size): the spectrogram follows it.
    View().FZeroSize = 500;
    page->ReapplyFoAlignment();
    const double foTop = fzeroMax * (1000.0 - View().FZeroSize) / 1000.0;
    EXPECT_NEAR(foTop, 22050.0 * View().SpectroFMax / 200.0, 2.0);
    EXPECT_LT(View().SpectroFMax, alignedMax);
    align->setChecked(false);
    EXPECT_EQ(View().FZeroSize, 10);
    EXPECT_EQ(View().SpectroFMax, 100);
    EXPECT_EQ(View().FZeroAutomatic, 1);
}

// A highlight with its spectrogram colour tints the columns it covers; the painted band reads back
// as levels at a time and frequency.
TEST_F(SpectrogramPaneTest, HighlightsTintTheirColumnsAndLevelsReadBack)
{
    LoadSamples(testkit::Sine(3000.0, 2.0, 22050, 12000.0));
    ShowOnlySpectrogram(1);
    HIGHLIGHT h;
    h.StartIndex = 22050 / 2;
    h.EndIndex = 22050;
    h.SpectroColor = 200 | (100 << 8) | (50 << 16);
    h.SpectroOn = 1;
    Doc().m_audio.m_highlights.push_back(h);
    View().RefreshPane();
    const QImage image = Paint();
    const SpectroBand band = Band();
    const int quietRow = band.bottom - 1 - int(8000.0 / 11025.0 * band.height);
    const int left = View().LeftMargin(), width = View().CurveWidth();
    // 0.75 s lies inside the highlight, 1.5 s outside: a tint of (200, 100, 50) against a grey.
    const QRgb inside = image.pixel(left + int(0.375 * width), quietRow);
    EXPECT_GT(qRed(inside), qGreen(inside) + 40);
    EXPECT_GT(qGreen(inside), qBlue(inside) + 20);
    const QRgb outside = image.pixel(left + int(0.75 * width), quietRow);
    EXPECT_EQ(qRed(outside), qGreen(outside));
    EXPECT_EQ(qGreen(outside), qBlue(outside));

    const uint32_t at = uint32_t(1.5 * 22050);
    EXPECT_GT(View().GetSpectroLevel(at, 3000.0), View().GetSpectroLevel(at, 8000.0) + 10000);
    EXPECT_EQ(View().GetSpectroLevel(at, 49.9), 0);
    EXPECT_EQ(View().GetSpectroLevel(3 * 22050, 3000.0), 0); // past the shown range
    View().SpectroMode = 0;
    EXPECT_EQ(View().GetSpectroLevel(at, 3000.0), 0);
}

// With interpolation on, the band comes from the per-frame spectra instead of the column pass.
TEST_F(SpectrogramPaneTest, InterpolatedPassPaintsFromTheFrameSpectra)
{
    LoadSamples(testkit::Sine(3000.0, 2.0, 22050, 12000.0));
    ShowOnlySpectrogram(1);
    ASSERT_GT(Doc().m_audio.m_nFrameRecords, 1u);
    View().Interpolate = 1;
    View().ClearSpectroCache();
    View().RefreshPane();
    const QImage image = Paint();
    EXPECT_EQ(View().SpectroCache().Size(), 0u);
    const SpectroBand band = Band();
    const int expected = band.bottom - 1 - int(3000.0 / 11025.0 * band.height);
    const int left = View().LeftMargin();
    for (int x : {left + 200, left + 600, left + 1000})
        EXPECT_NEAR(DarkestRow(image, x), expected, 4) << x;
    EXPECT_GT(qGray(image.pixel(left + 600, band.bottom - 1 - int(8000.0 / 11025.0 * band.height))), 200);
}

// The live column of a recording: placed at its column, or in the looping record mode at the right
// edge of a display that scrolls left.
TEST_F(SpectrogramPaneTest, LiveColumnsLandAtTheirColumnOrScrollInLoopMode)
{
    LoadSamples(testkit::Silence(1.0, 22050));
    ShowOnlySpectrogram(1);
    View().RefreshPane();
    Paint();
    const std::vector<int16_t> loud(256, 120), quiet(256, -100);
    const SpectroBand band = Band();
    const int row = (band.top + band.bottom) / 2;
    const int left = View().LeftMargin(), width = View().CurveWidth();

    View().DrawLiveSpectrogram(9, 10, loud.data(), 512);
    QImage image = Paint();
    EXPECT_EQ(qGray(image.pixel(left + 10, row)), 0);
    EXPECT_GT(qGray(image.pixel(left + 11, row)), 200);
    // The same column as the previous one paints nothing.
    View().DrawLiveSpectrogram(11, 11, loud.data(), 512);
    EXPECT_GT(qGray(Paint().pixel(left + 11, row)), 200);

    Doc().m_audio.m_nRecordMode = RECORDMODE_LOOP;
    View().DrawLiveSpectrogram(0, 300, loud.data(), 512);
    image = Paint();
    EXPECT_EQ(qGray(image.pixel(left + width - 1, row)), 0);
    EXPECT_GT(qGray(image.pixel(left + 300, row)), 200);
    View().DrawLiveSpectrogram(0, 301, quiet.data(), 512);
    image = Paint();
    EXPECT_EQ(qGray(image.pixel(left + width - 2, row)), 0);
    EXPECT_EQ(qGray(image.pixel(left + width - 1, row)), 255);
    EXPECT_EQ(qGray(image.pixel(left + 8, row)), 0); // two scrolls moved the column at 10 left by two

    // Drawn in place over a range of the shown sound, a looping take's column lands at its column.
    View().m_bLiveInPlace = true;
    View().DrawLiveSpectrogram(0, 400, loud.data(), 512);
    image = Paint();
    View().m_bLiveInPlace = false;
    EXPECT_EQ(qGray(image.pixel(left + 400, row)), 0);
    EXPECT_EQ(qGray(image.pixel(left + width - 1, row)), 255) << "the band scrolled";
    EXPECT_EQ(qGray(image.pixel(left + 8, row)), 0);
}

// Live columns are drawn under the grid lines of the scales that are switched on.
TEST_F(SpectrogramPaneTest, LiveColumnsKeepTheScalesGridLines)
{
    LoadSamples(testkit::Silence(1.0, 22050));
    ShowOnlySpectrogram(1);
    View().Grid = 1;
    View().ScaleSpectro = 1;
    View().RefreshPane();
    QImage image = Paint();
    const SpectroBand band = Band();
    const int left = View().LeftMargin();
    // A grid dot inside the band (silence leaves the band white elsewhere).
    int gx = -1, gy = -1;
    for (int x = left + 10; x < left + 30 && gx < 0; ++x)
        for (int y = band.top + 2; y < band.bottom - 2; ++y)
            if (qGray(image.pixel(x, y)) < 250) {
                gx = x;
                gy = y;
                break;
            }
    ASSERT_GE(gx, 0) << "no grid line across the band";
    const QRgb dot = image.pixel(gx, gy);
    // A white row beside the line, which the live column blackens.
    int beside = gy + 1;
    while (beside < band.bottom - 1 && qGray(image.pixel(gx, beside)) < 250)
        ++beside;
    const std::vector<int16_t> loud(256, 120);
    View().DrawLiveSpectrogram(gx - left - 1, gx - left, loud.data(), 512);
    image = Paint();
    EXPECT_EQ(image.pixel(gx, gy), dot);
    EXPECT_EQ(qGray(image.pixel(gx, beside)), 0);
}

// The page's further controls store their settings where the pane, the bank and the profile read them.
TEST_F(SpectrogramPaneTest, PageControlsStoreTheirSettings)
{
    LoadSamples(testkit::Sine(1000.0, 1.0, 22050));
    ShowOnlySpectrogram(1);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SPECTRO));
    auto* page = m_frame->GetPageAs<CPageSpectro>(PAGE_SPECTRO);
    ASSERT_NE(page, nullptr);
    auto spin = [&](int id) { return page->findChild<QSpinBox*>(QStringLiteral("IDC_%1").arg(id)); };
    CAudioBuffer& a = Doc().m_audio;
    const struct {
        int id;
        int value;
        std::function<int()> stored;
    } spins[] = {
        {1616, 7, [&] { return a.LpcOrder; }}, // the second count sets the order to twice its value
        {153, 9, [&] { return page->m_nDeltaDB; }},
        {1607, 120, [&] { return page->m_nLowerWidth; }},
        {1156, 333, [&] { return page->m_nCenterWidth; }},
        {1158, 77, [&] { return page->m_nUpperWidth; }},
        {1622, 5, [&] { return View().m_waveletSettings.multiplier; }},
        {1620, 11, [&] { return View().m_waveletSettings.cycles; }},
        {1624, 2000, [&] { return Doc().m_nFreqSamplingWavelet; }},
    };
    for (const auto& c : spins) {
        QSpinBox* box = spin(c.id);
        ASSERT_NE(box, nullptr) << c.id;
        box->setValue(c.value);
        EXPECT_EQ(c.stored(), c.id == 1616 ? 2 * c.value : c.value) << c.id;
    }
    EXPECT_EQ(spin(1614)->value(), 14); // the order's own box follows

    auto* harmonics = page->findChild<QCheckBox*>(QStringLiteral("HarmonicPeaks"));
    ASSERT_NE(harmonics, nullptr);
    harmonics->setChecked(true);
    EXPECT_EQ(View().ShowHarmonicPeaks, 1);
    auto* fixed = page->findChild<QCheckBox*>(QStringLiteral("IDC_1120"));
    ASSERT_NE(fixed, nullptr);
    fixed->setChecked(true);
    EXPECT_EQ(View().m_waveletSettings.fixedLength, 1);

    // The phase frequencies are usable only with the two-channel phase display.
    auto* phase = page->findChild<QSlider*>(QStringLiteral("IDC_158"));
    auto* twoChannels = page->findChild<QCheckBox*>(QStringLiteral("IDC_1121"));
    ASSERT_TRUE(phase && twoChannels);
    twoChannels->setChecked(false);
    EXPECT_FALSE(phase->isEnabled());
    twoChannels->setChecked(true);
    EXPECT_TRUE(phase->isEnabled());
    phase->setValue(30);
    EXPECT_EQ(View().m_waveletSettings.firstPhaseFreq, 30);

    // "Synthesis" makes the pane show the processed signal, "Natural" the recording again.
    auto* synthesis = page->findChild<QRadioButton*>(QStringLiteral("IDC_1581"));
    auto* natural = page->findChild<QRadioButton*>(QStringLiteral("IDC_1580"));
    ASSERT_TRUE(synthesis && natural);
    synthesis->click();
    EXPECT_EQ(View().SynthesisSpectrogram, 1);
    EXPECT_EQ(page->m_bSynthesis, 1);
    natural->click();
    EXPECT_EQ(View().SynthesisSpectrogram, 0);
    EXPECT_EQ(page->m_bNatural, 1);

    // Folding a frame hides its controls; the fold states and the page's values are written at exit.
    auto* lpc = page->findChild<QGroupBox*>(QStringLiteral("IDC_2130"));
    ASSERT_NE(lpc, nullptr);
    lpc->setChecked(false);
    EXPECT_EQ(page->m_nFold[2], 1);
    EXPECT_TRUE(spin(1616)->isHidden());
    lpc->setChecked(true);
    EXPECT_EQ(page->m_nFold[2], 0);
    EXPECT_FALSE(spin(1616)->isHidden());
    for (const char* key : {"Image", "Fourier", "LPC", "Wavelet", "Selection", "LowerWidth", "DeltaDB",
                            "ZeroTreshold", "SpectroFMax", "WindowWaveletType"})
        EXPECT_TRUE(CProfileWriter::HasProvider(QStringLiteral("Spectro"), QString::fromLatin1(key))) << key;
}

// The formant choice buttons set the section's formant; the colour buttons (and the formant buttons
// with Shift) open the colour dialog on that formant's colour, whose answer reaches the pane and the
// swatch; a cancelled dialog changes nothing.
TEST_F(SpectrogramPaneTest, FormantChoiceAndColourButtons)
{
    LoadSamples(testkit::Sine(1000.0, 1.0, 22050));
    ShowOnlySpectrogram(1);
    CPageSpectro* page = OpenSpectroPage();
    ASSERT_NE(page, nullptr);
    auto button = [&](int id) { return page->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(id)); };
    std::optional<QColor> answer;
    int asked = 0;
    page->m_colorChooser = [&](const QColor&) {
        ++asked;
        return answer;
    };
    ASSERT_NE(button(1102), nullptr);
    button(1102)->click();
    EXPECT_EQ(page->m_nSelectedFormant, 1);
    EXPECT_TRUE(button(1105)->isChecked());
    button(1107)->click();
    EXPECT_EQ(page->m_nSelectedFormant, 3);
    EXPECT_FALSE(button(1105)->isChecked());
    EXPECT_TRUE(button(1107)->isChecked());

    const struct {
        int button; // 0: the formant button with Shift
        int formant;
        QColor colour;
    } cases[] = {{1104, 0, QColor(10, 20, 30)},
                 {1109, 1, QColor(200, 0, 100)},
                 {1110, 2, QColor(1, 2, 3)},
                 {1114, 3, QColor(90, 80, 70)},
                 {0, 1, QColor(5, 6, 7)}};
    for (const auto& c : cases) {
        answer = c.colour;
        if (c.button)
            button(c.button)->click();
        else
            page->OnFormantChoice(c.formant, true);
        const COLORREF expected =
            COLORREF(c.colour.red()) | (COLORREF(c.colour.green()) << 8) | (COLORREF(c.colour.blue()) << 16);
        EXPECT_EQ(View().FormantColor[c.formant], expected) << c.button;
        auto* swatch = page->findChild<QWidget*>(QStringLiteral("IDC_%1").arg(1431 + 2 * c.formant));
        ASSERT_NE(swatch, nullptr);
        EXPECT_EQ(swatch->palette().color(QPalette::Window), c.colour) << c.button;
    }
    // With Shift the choice stays where it was.
    EXPECT_EQ(page->m_nSelectedFormant, 3);
    answer.reset();
    const COLORREF before = View().FormantColor[0];
    button(1104)->click();
    EXPECT_EQ(View().FormantColor[0], before);
    EXPECT_EQ(asked, 6);
    button(1103)->click();
    EXPECT_EQ(page->m_nSelectedFormant, 0);
    EXPECT_FALSE(button(1102)->isChecked());
    EXPECT_FALSE(button(1107)->isChecked());
}

// "Filters" on a 16-bit stereo sound: the flag is stored in the document and the Align page's
// resynthesis method becomes the phase vocoder; unchecked, the samples come back, but never onto
// samples changed since.
TEST_F(SpectrogramPaneTest, StereoFiltersStoreTheFlagAndRestoreOnlyTheFilteredSound)
{
    LoadStereo(testkit::Sine(300.0, 1.0, 22050), testkit::Sine(500.0, 1.0, 22050), 22050);
    CPageSpectro* page = OpenSpectroPage();
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(align, nullptr);
    CAudioBuffer& a = Doc().m_audio;
    auto samples = [&] {
        const auto* p = reinterpret_cast<const int16_t*>(a.Samples());
        return std::vector<int16_t>(p, p + 2 * a.ReadableFrames());
    };
    const std::vector<int16_t> original = samples();
    ClickFilters(page, true);
    EXPECT_EQ(Doc().m_bStereoFilters, 1);
    EXPECT_EQ(align->m_nResynthesisMethod, 2);
    EXPECT_NE(samples(), original);
    ClickFilters(page, false);
    EXPECT_EQ(Doc().m_bStereoFilters, 0);
    EXPECT_EQ(samples(), original);

    // Filtered, then edited: unchecking keeps the edit.
    ClickFilters(page, true);
    reinterpret_cast<int16_t*>(a.Samples())[100] = 1234;
    a.NoteSamplesChanged();
    const std::vector<int16_t> edited = samples();
    ClickFilters(page, false);
    EXPECT_EQ(samples(), edited);
    EXPECT_EQ(Doc().m_bStereoFilters, 0);
}

// "Filters" through the program's own filter and player, on a 16-bit and on an 8-bit stereo sound
// (any sound of two channels): with the phase frequencies at 64 Hz (first) and 96 Hz (second), the
// right channel becomes the left one through the MIDI page's "Phase" band 95..97 Hz and the left
// channel the right one through the band 63..65 Hz, written in the sound's own width; the Align
// page's method is the phase vocoder (2) and the MIDI page shows the last band. Each channel holds a
// tone of its own in the band and one at 1024 Hz outside it, all on exact bins of the vocoder at
// 8192 Hz. Unchecked, the sound's own samples come back.
TEST_F(SpectrogramPaneTest, StereoFiltersPassEachChannelThroughTheMidiFilterBand)
{
    constexpr int kRate = 8192;
    const std::vector<int16_t> left =
        Mix(testkit::Sine(96.0, 1.0, kRate, 8000.0), testkit::Sine(1024.0, 1.0, kRate, 8000.0));
    const std::vector<int16_t> right =
        Mix(testkit::Sine(64.0, 1.0, kRate, 8000.0), testkit::Sine(1024.0, 1.0, kRate, 8000.0));
    for (int bytes : {2, 1}) {
        SCOPED_TRACE(bytes * 8);
        if (bytes == 2) {
            LoadStereo(left, right, kRate);
        } else {
            // The same channels as unsigned 8-bit samples, in a WAVE file written here.
            const std::vector<int16_t> both = testkit::Interleave(left, right);
            QByteArray data(qsizetype(both.size()), '\0');
            for (size_t i = 0; i < both.size(); ++i)
                data[qsizetype(i)] = char(uint8_t(both[i] / 256 + 128));
            QByteArray wave("RIFF");
            const auto put = [&wave](uint32_t v, int n) {
                for (int k = 0; k < n; ++k)
                    wave += char((v >> (8 * k)) & 0xFF);
            };
            put(uint32_t(36 + data.size()), 4);
            wave += "WAVEfmt ";
            put(16, 4);
            put(1, 2);
            put(2, 2);
            put(kRate, 4);
            put(kRate * 2, 4);
            put(2, 2);
            put(8, 2);
            wave += "data";
            put(uint32_t(data.size()), 4);
            wave += data;
            const QString path = m_dir + QStringLiteral("/stereo8.wav");
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(wave);
            f.close();
            QString open = path;
            ASSERT_TRUE(Doc().OpenSoundByPath(open));
            ShowAll();
        }
        CAudioBuffer& a = Doc().m_audio;
        ASSERT_EQ(a.m_nChannels, 2u);
        ASSERT_EQ(a.m_nBytesPerSample, uint32_t(bytes));
        View().SpectroFMax = 100; // the phase sliders reach 100 Hz
        CPageSpectro* page = OpenSpectroPage();
        auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
        auto* midi = m_frame->GetPageAs<CPageMidi>(PAGE_MIDI);
        ASSERT_TRUE(page && align && midi);
        align->SetResynthesisMethod(0);
        midi->m_nFilterType = 3; // "Whisper"
        midi->m_nPassType = 0;
        const size_t soundBytes = size_t(a.ReadableFrames()) * 2 * size_t(bytes);
        const std::vector<uint8_t> original(a.Samples(), a.Samples() + soundBytes);
        // The samples on the 16-bit scale (8-bit ones: unsigned, 128 the zero).
        const auto wide = [&] {
            std::vector<int16_t> w(size_t(a.ReadableFrames()) * 2);
            for (size_t i = 0; i < w.size(); ++i)
                w[i] = bytes == 2 ? reinterpret_cast<const int16_t*>(a.Samples())[i]
                                  : int16_t((int(a.Samples()[i]) - 128) * 256);
            return w;
        };

        auto* twoChannels = page->findChild<QCheckBox*>(QStringLiteral("IDC_1121"));
        ASSERT_NE(twoChannels, nullptr);
        if (!twoChannels->isChecked())
            twoChannels->click();
        auto* first = page->findChild<QSlider*>(QStringLiteral("IDC_158"));
        auto* second = page->findChild<QSlider*>(QStringLiteral("IDC_159"));
        ASSERT_TRUE(first && second);
        first->setValue(64);
        second->setValue(96);
        ClickFilters(page, true);

        EXPECT_EQ(Doc().m_bStereoFilters, 1);
        EXPECT_TRUE(page->findChild<QCheckBox*>(QStringLiteral("IDC_1122"))->isChecked());
        EXPECT_EQ(align->m_nResynthesisMethod, 2);
        EXPECT_EQ(midi->m_nFilterType, 0u);
        EXPECT_EQ(midi->m_nPassType, 1);
        EXPECT_EQ(midi->m_nLowCutHz, 63u);
        EXPECT_EQ(midi->m_nHighCutHz, 65u);
        EXPECT_EQ(midi->m_bFilteredPlayback, 0); // on only while the player runs
        EXPECT_EQ(a.m_nAnalysisChannel, 1u);
        ASSERT_EQ(a.m_nBytesPerSample, uint32_t(bytes)) << "the sound keeps its width";
        const std::vector<int16_t> filtered = wide();
        const int16_t* p = filtered.data();
        const size_t from = kRate / 4, to = 3 * kRate / 4; // away from the ends of the vocoder's output
        const double right96 = ToneAmplitude(p, 1, from, to, 96.0, kRate);
        const double left64 = ToneAmplitude(p, 0, from, to, 64.0, kRate);
        EXPECT_GT(right96, 2000.0);
        EXPECT_GT(left64, 2000.0);
        // Outside the 2 Hz bands nothing passes.
        EXPECT_LT(ToneAmplitude(p, 1, from, to, 1024.0, kRate), 0.02 * right96);
        EXPECT_LT(ToneAmplitude(p, 1, from, to, 64.0, kRate), 0.02 * right96);
        EXPECT_LT(ToneAmplitude(p, 0, from, to, 1024.0, kRate), 0.02 * left64);
        EXPECT_LT(ToneAmplitude(p, 0, from, to, 96.0, kRate), 0.02 * left64);
        // The zero crossings and peaks are those of the filtered channels: an upward zero crossing
        // (kind 1) once a period, 128 samples of the 64 Hz left tone and 85.3 of the 96 Hz right one;
        // each match pairs a left event with a later right one of the same kind.
        const CPageSpectro::FilteredSound* kept = page->FilteredSoundOf(&Doc());
        ASSERT_NE(kept, nullptr);
        auto expectPeriod = [&](const std::vector<WAVEPOSITION>& events, double period, const char* side) {
            int32_t last = -1;
            int spans = 0;
            for (const WAVEPOSITION& e : events) {
                if (e.kind != 1 || e.index < int32_t(from) || e.index >= int32_t(to))
                    continue;
                if (last >= 0) {
                    EXPECT_NEAR(e.index - last, period, 3.0) << side << " at " << e.index;
                    ++spans;
                }
                last = e.index;
            }
            EXPECT_GT(spans, 0) << side;
        };
        expectPeriod(kept->events.left, 128.0, "left");
        expectPeriod(kept->events.right, double(kRate) / 96.0, "right");
        ASSERT_FALSE(kept->events.matches.empty());
        for (const DIFFPHASE& m : kept->events.matches) {
            ASSERT_LT(size_t(m.left), kept->events.left.size());
            EXPECT_GE(m.lag, 0);
        }

        ClickFilters(page, false);
        EXPECT_EQ(Doc().m_bStereoFilters, 0);
        EXPECT_EQ(std::vector<uint8_t>(a.Samples(), a.Samples() + soundBytes), original);
        Doc().SetModifiedFlag(FALSE);
    }
}

// Escape while "Filters" plays the sound through the filter: the passes stop, the sound stays as it
// was, the box and the document show it unfiltered, and the analysed channel is the user's again.
TEST_F(SpectrogramPaneTest, StereoFiltersStopOnEscapeLeavingTheSound)
{
    LoadStereo(testkit::Sine(300.0, 1.0, 22050), testkit::Sine(500.0, 1.0, 22050), 22050);
    CPageSpectro* page = OpenSpectroPage();
    ASSERT_NE(page, nullptr);
    CAudioBuffer& a = Doc().m_audio;
    a.m_nAnalysisChannel = 1;
    const auto* p = reinterpret_cast<const int16_t*>(a.Samples());
    const std::vector<int16_t> original(p, p + 2 * a.ReadableFrames());
    qv::MessageLog::Clear();
    // Escape pressed on the page while the first pass plays.
    QTimer::singleShot(200, page, [page] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(page, &press);
        QApplication::sendEvent(page, &release);
    });
    ClickFilters(page, true);
    EXPECT_EQ(Doc().m_bStereoFilters, 0);
    EXPECT_FALSE(page->findChild<QCheckBox*>(QStringLiteral("IDC_1122"))->isChecked());
    EXPECT_EQ(a.m_nAnalysisChannel, 1u);
    p = reinterpret_cast<const int16_t*>(a.Samples());
    EXPECT_EQ(std::vector<int16_t>(p, p + 2 * a.ReadableFrames()), original);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
    // The first pass had begun (the band around the second phase frequency) and no second one did.
    auto* midi = m_frame->GetPageAs<CPageMidi>(PAGE_MIDI);
    ASSERT_NE(midi, nullptr);
    EXPECT_EQ(midi->m_nLowCutHz, uint32_t(View().m_waveletSettings.secondPhaseFreq - 1));
}

// While "Filters" plays the sound through the filter: another sound opened into the window is kept as
// it was loaded and its box shows it unfiltered; another window brought to the front keeps its own
// sound, the filtered window still gets its filtered channels, and the box shows the window in
// front; a window closed meanwhile ends the filtering without touching anything else.
TEST_F(SpectrogramPaneTest, StereoFiltersHoldTheirWindowWhileThePassesPlay)
{
    const QString other = m_dir + QStringLiteral("/other.wav");
    const std::vector<int16_t> otherSamples =
        testkit::Interleave(testkit::Sine(700.0, 1.5, 22050), testkit::Sine(900.0, 1.5, 22050));
    ASSERT_TRUE(testkit::WriteWave16(other.toStdString(), otherSamples, 22050, 2));
    // The fixture's own window holds a stereo sound that is never filtered.
    LoadStereo(testkit::Sine(200.0, 1.0, 22050), testkit::Sine(400.0, 1.0, 22050), 22050);
    CQuavelonDoc& bystander = Doc();
    CSplitFrame* bystanderFrame = GetActiveSplitFrame();
    ASSERT_NE(bystanderFrame, nullptr);
    auto samples = [](const CQuavelonDoc& d) {
        const auto* p = reinterpret_cast<const int16_t*>(d.m_audio.Samples());
        return std::vector<int16_t>(p, p + 2 * d.m_audio.ReadableFrames());
    };
    const std::vector<int16_t> bystanderSamples = samples(bystander);
    enum Action { OpenSound, OtherWindowInFront, CloseWindow };
    for (const Action action : {OpenSound, OtherWindowInFront, CloseWindow}) {
        SCOPED_TRACE(action == OpenSound ? "sound opened" : action == CloseWindow ? "window closed" : "other window");
        CSplitFrame* frame = m_frame->OpenSplitFrame();
        ASSERT_NE(frame, nullptr);
        QPointer<CQuavelonDoc> doc = frame->GetDocument();
        QString path = m_dir + QStringLiteral("/stereo.wav");
        ASSERT_TRUE(testkit::WriteWave16(
            path.toStdString(), testkit::Interleave(testkit::Sine(300.0, 1.0, 22050), testkit::Sine(500.0, 1.0, 22050)),
            22050, 2));
        ASSERT_TRUE(doc->OpenSoundByPath(path));
        ASSERT_EQ(GetActiveQuavelonDoc(), doc.data());
        const std::vector<int16_t> loaded = samples(*doc);
        CPageSpectro* page = OpenSpectroPage();
        ASSERT_NE(page, nullptr);
        bool acted = false;
        QTimer::singleShot(300, page, [&] {
            acted = true;
            if (action == CloseWindow) {
                frame->close();
            } else if (action == OpenSound) {
                QString path = other;
                EXPECT_TRUE(doc->OpenSoundByPath(path));
            } else {
                m_frame->MdiArea()->setActiveSubWindow(bystanderFrame);
            }
        });
        ClickFilters(page, true);
        ASSERT_TRUE(acted);
        auto* box = page->findChild<QCheckBox*>(QStringLiteral("IDC_1122"));
        EXPECT_EQ(samples(bystander), bystanderSamples);
        EXPECT_EQ(bystander.m_bStereoFilters, 0);
        if (action == CloseWindow) {
            RunEventsUntil([&] { return doc.isNull(); });
            EXPECT_TRUE(doc.isNull());
            QApplication::processEvents();
            CQuavelonDoc* front = GetActiveQuavelonDoc();
            EXPECT_EQ(box->isChecked(), front && front->m_bStereoFilters != 0);
            continue;
        }
        ASSERT_FALSE(doc.isNull());
        if (action == OpenSound) {
            EXPECT_EQ(doc->m_bStereoFilters, 0);
            EXPECT_FALSE(box->isChecked());
            EXPECT_EQ(samples(*doc), otherSamples);
        } else {
            ASSERT_EQ(GetActiveQuavelonDoc(), &bystander);
            EXPECT_FALSE(box->isChecked());
            EXPECT_EQ(doc->m_bStereoFilters, 1);
            EXPECT_NE(samples(*doc), loaded);
        }
        m_frame->MdiArea()->setActiveSubWindow(bystanderFrame);
    }
}

// After "Filters" the MIDI page's own filtered Play plays the sound in front, in each window: the
// page shows the band "Filters" left (63..65 Hz around the first phase frequency 64 Hz), and with a
// wider band chosen on its sliders its "Play" hears the whole of the front window's filtered sound on
// the analysed channel (the right one, holding the 96 Hz band of the left channel).
TEST_F(SpectrogramPaneTest, StereoFiltersLeaveTheMidiPagesPlayWorkingInEachWindow)
{
    constexpr int kRate = 8192;
    auto stereo = [](double seconds) {
        return testkit::Interleave(
            Mix(testkit::Sine(96.0, seconds, kRate, 1500.0), testkit::Sine(1024.0, seconds, kRate, 1500.0)),
            Mix(testkit::Sine(64.0, seconds, kRate, 1500.0), testkit::Sine(1024.0, seconds, kRate, 1500.0)));
    };
    QString path = m_dir + QStringLiteral("/first.wav");
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), stereo(1.0), kRate, 2));
    ASSERT_TRUE(Doc().OpenSoundByPath(path));
    ShowAll();
    auto* midi = m_frame->GetPageAs<CPageMidi>(PAGE_MIDI);
    ASSERT_NE(midi, nullptr);
    // "Filters" in the window in front, with the phase frequencies at 64 and 96 Hz.
    auto filterFront = [&] {
        View().SpectroFMax = 100; // the phase sliders reach 100 Hz
        CPageSpectro* page = OpenSpectroPage();
        ASSERT_NE(page, nullptr);
        auto* twoChannels = page->findChild<QCheckBox*>(QStringLiteral("IDC_1121"));
        ASSERT_NE(twoChannels, nullptr);
        if (!twoChannels->isChecked())
            twoChannels->click();
        page->findChild<QSlider*>(QStringLiteral("IDC_158"))->setValue(64);
        page->findChild<QSlider*>(QStringLiteral("IDC_159"))->setValue(96);
        qv::SelectOutputDevice(QStringLiteral("null"));
        ClickFilters(page, true);
        ASSERT_EQ(Doc().m_bStereoFilters, 1);
    };
    // The MIDI page's "Play" of the whole sound through a 20..2000 Hz band, heard in a WAVE file.
    auto playOnMidiPage = [&](const QString& name, bool showsFiltersBand) -> std::vector<int16_t> {
        if (!m_frame->SetActivePage(PAGE_MIDI))
            return {};
        QApplication::processEvents();
        auto* group = midi->findChild<QGroupBox*>(QStringLiteral("IDC_2595"));
        auto* low = midi->findChild<QSlider*>(QStringLiteral("filterLow"));
        auto* high = midi->findChild<QSlider*>(QStringLiteral("filterHigh"));
        auto* whole = midi->findChild<QAbstractButton*>(QStringLiteral("scopeBuffer"));
        auto* play = midi->findChild<QPushButton*>(QStringLiteral("filterPlay"));
        if (!group || !low || !high || !whole || !play)
            return {};
        if (!group->isChecked())
            group->setChecked(true);
        if (showsFiltersBand) {
            EXPECT_EQ(low->value(), 63);
            EXPECT_EQ(high->value(), 65);
            EXPECT_TRUE(midi->findChild<QAbstractButton*>(QStringLiteral("filterPhase"))->isChecked());
            EXPECT_TRUE(midi->findChild<QAbstractButton*>(QStringLiteral("passBand"))->isChecked());
        }
        whole->click();
        high->setValue(2000);
        low->setValue(20);
        const QString out = m_dir + u'/' + name;
        qv::SelectOutputDevice(QStringLiteral("file:") + out);
        qv::MessageLog::Clear();
        play->click();
        EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
        EXPECT_EQ(midi->m_bFilteredPlayback, 0);
        qv::SelectOutputDevice(QStringLiteral("null"));
        QFile f(out);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = f.readAll();
        std::vector<int16_t> heard;
        for (qsizetype i = 44; i + 1 < bytes.size(); i += 2)
            heard.push_back(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
        return heard;
    };
    auto expectBand96 = [](const std::vector<int16_t>& heard, size_t frames) {
        ASSERT_GE(heard.size(), frames - frames / 8);
        ASSERT_LE(heard.size(), frames + frames / 8);
        // The tone of the right channel: only heard, as a mono signal.
        std::vector<int16_t> asStereo = testkit::Interleave(heard, heard);
        const size_t from = frames / 4, to = 3 * frames / 4;
        const double tone = ToneAmplitude(asStereo.data(), 0, from, to, 96.0, kRate);
        EXPECT_GT(tone, 500.0);
        EXPECT_LT(ToneAmplitude(asStereo.data(), 0, from, to, 64.0, kRate), 0.05 * tone);
    };

    filterFront();
    if (HasFatalFailure())
        return;
    CSplitFrame* firstFrame = GetActiveSplitFrame();
    ASSERT_NE(firstFrame, nullptr);
    expectBand96(playOnMidiPage(QStringLiteral("first.out.wav"), true), kRate);

    // A second window with a sound half as long: filtered and played on its own.
    path = m_dir + QStringLiteral("/second.wav");
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), stereo(0.5), kRate, 2));
    CSplitFrame* secondFrame = m_frame->OpenSplitFrame();
    ASSERT_NE(secondFrame, nullptr);
    ASSERT_TRUE(secondFrame->GetDocument()->OpenSoundByPath(path));
    ASSERT_EQ(GetActiveQuavelonDoc(), secondFrame->GetDocument());
    filterFront();
    if (HasFatalFailure())
        return;
    expectBand96(playOnMidiPage(QStringLiteral("second.out.wav"), true), kRate / 2);

    // Back in the first window, its own sound is played.
    m_frame->MdiArea()->setActiveSubWindow(firstFrame);
    ASSERT_EQ(GetActiveQuavelonDoc(), firstFrame->GetDocument());
    expectBand96(playOnMidiPage(QStringLiteral("first.again.wav"), false), kRate);
}

// "Filters" keeps the samples of each document it filtered apart: in a second window with a sound
// of the same length, unchecking gives back only what was taken from that window's own sound, and
// each document gets its own samples back.
TEST_F(SpectrogramPaneTest, StereoFiltersKeepEachDocumentsOwnSamples)
{
    LoadStereo(testkit::Sine(300.0, 1.0, 22050), testkit::Sine(500.0, 1.0, 22050), 22050);
    CPageSpectro* page = OpenSpectroPage();
    ASSERT_NE(page, nullptr);
    auto samples = [](CQuavelonDoc& doc) {
        const auto* p = reinterpret_cast<const int16_t*>(doc.m_audio.Samples());
        return std::vector<int16_t>(p, p + 2 * doc.m_audio.ReadableFrames());
    };
    CQuavelonDoc& first = Doc();
    CSplitFrame* firstFrame = GetActiveSplitFrame();
    ASSERT_NE(firstFrame, nullptr);
    const std::vector<int16_t> firstOriginal = samples(first);
    ClickFilters(page, true);
    ASSERT_EQ(first.m_bStereoFilters, 1);

    QString path = m_dir + QStringLiteral("/second.wav");
    ASSERT_TRUE(testkit::WriteWave16(
        path.toStdString(),
        testkit::Interleave(testkit::Sine(700.0, 1.0, 22050), testkit::Sine(900.0, 1.0, 22050)), 22050, 2));
    CSplitFrame* secondFrame = m_frame->OpenSplitFrame();
    ASSERT_NE(secondFrame, nullptr);
    CQuavelonDoc& second = *secondFrame->GetDocument();
    ASSERT_TRUE(second.OpenSoundByPath(path));
    ASSERT_EQ(GetActiveQuavelonDoc(), &second);
    const std::vector<int16_t> secondOriginal = samples(second);
    ASSERT_EQ(secondOriginal.size(), firstOriginal.size());

    // Nothing was taken from this sound: back on the Spectro page the box shows it unfiltered.
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SPECTRO));
    EXPECT_FALSE(page->findChild<QCheckBox*>(QStringLiteral("IDC_1122"))->isChecked());
    EXPECT_EQ(samples(second), secondOriginal);
    EXPECT_EQ(second.m_bStereoFilters, 0);
    EXPECT_EQ(first.m_bStereoFilters, 1);
    ClickFilters(page, true);
    EXPECT_EQ(second.m_bStereoFilters, 1);
    EXPECT_NE(samples(second), secondOriginal);
    ClickFilters(page, false);
    EXPECT_EQ(samples(second), secondOriginal);

    m_frame->MdiArea()->setActiveSubWindow(firstFrame);
    ASSERT_EQ(GetActiveQuavelonDoc(), &first);
    EXPECT_NE(samples(first), firstOriginal);
    // Back on the Spectro page, the box shows the first sound filtered.
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SPECTRO));
    EXPECT_TRUE(page->findChild<QCheckBox*>(QStringLiteral("IDC_1122"))->isChecked());
    ClickFilters(page, false);
    EXPECT_EQ(samples(first), firstOriginal);
    EXPECT_EQ(first.m_bStereoFilters, 0);
}

// "Filters" on a mono sound does nothing: the samples stay, the flag stays off and so does the check.
TEST_F(SpectrogramPaneTest, StereoFiltersLeaveAMonoSoundAlone)
{
    LoadSamples(testkit::Sine(300.0, 1.0, 22050));
    CPageSpectro* page = OpenSpectroPage();
    ASSERT_NE(page, nullptr);
    auto* filters = page->findChild<QCheckBox*>(QStringLiteral("IDC_1122"));
    ASSERT_NE(filters, nullptr);
    const CAudioBuffer& a = Doc().m_audio;
    const auto* p = reinterpret_cast<const int16_t*>(a.Samples());
    const std::vector<int16_t> before(p, p + a.ReadableFrames());
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    auto* midi = m_frame->GetPageAs<CPageMidi>(PAGE_MIDI);
    ASSERT_TRUE(align && midi);
    align->SetResynthesisMethod(0);
    const uint32_t low = midi->m_nLowCutHz, high = midi->m_nHighCutHz;
    filters->setEnabled(true);
    filters->click();
    EXPECT_EQ(Doc().m_bStereoFilters, 0);
    EXPECT_FALSE(filters->isChecked());
    p = reinterpret_cast<const int16_t*>(a.Samples());
    EXPECT_EQ(std::vector<int16_t>(p, p + a.ReadableFrames()), before);
    // Neither the Align page's method nor the MIDI page's filter is touched.
    EXPECT_EQ(align->m_nResynthesisMethod, 0);
    EXPECT_EQ(midi->m_nLowCutHz, low);
    EXPECT_EQ(midi->m_nHighCutHz, high);
}

// A loaded sound starts with 60 ms of samples as its LPC frame length: the page's length slider
// reaches that far and stands there, its readout names the same length, and its top end is taken.
TEST_F(SpectrogramPaneTest, LpcLengthSliderStandsAtTheLoadedSoundsFrameLength)
{
    const struct {
        int rate;
        int length; // 60 ms
        int top;    // the slider's end
    } cases[] = {{8000, 480, 1024}, {22050, 1323, 1323}, {44100, 2646, 2646}};
    for (const auto& c : cases) {
        LoadSamples(testkit::Sine(500.0, 0.5, c.rate), c.rate, "lpc.wav");
        CPageSpectro* page = OpenSpectroPage();
        ASSERT_NE(page, nullptr);
        page->OnSetActive();
        const CAudioBuffer& a = Doc().m_audio;
        ASSERT_EQ(a.LpcFrameLength, c.length) << c.rate;
        QSlider* slider = page->Slider(154);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->minimum(), 64) << c.rate;
        EXPECT_EQ(slider->maximum(), c.top) << c.rate;
        EXPECT_EQ(slider->value(), c.length) << c.rate;
        auto* readout = page->findChild<QLabel*>(QStringLiteral("IDC_1080"));
        ASSERT_NE(readout, nullptr);
        EXPECT_TRUE(readout->text().startsWith(QStringLiteral("N= %1 ").arg(c.length)))
            << readout->text().toStdString();
        EXPECT_TRUE(readout->text().contains(QStringLiteral(" 60 ms"))) << readout->text().toStdString();
        slider->setValue(slider->maximum());
        EXPECT_EQ(a.LpcFrameLength, c.top) << c.rate;
        EXPECT_TRUE(readout->text().startsWith(QStringLiteral("N= %1 ").arg(c.top)))
            << readout->text().toStdString();
    }
}

// The wavelet bank's top slider and the displayed maximum are one setting: moving either moves the
// other and the bank's top frequency, which its caption names in Hz.
TEST_F(SpectrogramPaneTest, WaveletTopAndDisplayedMaximumMoveTogether)
{
    LoadSamples(testkit::Sine(1000.0, 1.0, 22050));
    CPageSpectro* page = OpenSpectroPage();
    ASSERT_NE(page, nullptr);
    auto* caption = page->findChild<QLabel*>(QStringLiteral("IDC_1091"));
    ASSERT_NE(caption, nullptr);
    const struct {
        int slider;
        int value;
    } cases[] = {{156, 60}, {151, 30}, {156, 90}, {151, 45}};
    for (const auto& c : cases) {
        QSlider* moved = page->Slider(c.slider);
        ASSERT_NE(moved, nullptr) << c.slider;
        moved->setValue(c.value);
        EXPECT_EQ(View().SpectroFMax, c.value) << c.slider;
        EXPECT_EQ(View().m_waveletSettings.topPercent, c.value) << c.slider;
        EXPECT_EQ(page->Slider(151)->value(), c.value) << c.slider;
        EXPECT_EQ(page->Slider(156)->value(), c.value) << c.slider;
        EXPECT_EQ(caption->text(), QStringLiteral("%1 Hz").arg(22050 * c.value / 200)) << c.slider;
    }
}

// "Default" puts back every value it owns, the widths and the level step among them.
TEST_F(SpectrogramPaneTest, DefaultPutsBackTheSettings)
{
    CPageSpectro* page = OpenPageOverSine(1000.0);
    ASSERT_NE(page, nullptr);
    CAudioBuffer& a = Doc().m_audio;
    const struct {
        const char* name;
        std::function<int&()> field;
        int changed;
        int restored;
    } cases[] = {
        {"window", [&]() -> int& { return a.WindowType; }, 4, 2},
        {"zero", [&]() -> int& { return View().ZeroTreshold; }, 20, -15},
        {"contrast", [&]() -> int& { return View().MultFactor; }, 70, 28},
        {"enhancement", [&]() -> int& { return View().Enhancement; }, 9, 3},
        {"size", [&]() -> int& { return View().Size; }, 30, 80},
        {"maximum", [&]() -> int& { return View().SpectroFMax; }, 100, 45}, // 4961 Hz at 22050 Hz
        {"median", [&]() -> int& { return View().FormantMedianOrder; }, 9, 3},
        {"threshold", [&]() -> int& { return a.FormantSeuil; }, 10, 60},
        {"lower", [&]() -> int& { return page->m_nLowerWidth; }, 400, 100},
        {"centre", [&]() -> int& { return page->m_nCenterWidth; }, 60, 300},
        {"upper", [&]() -> int& { return page->m_nUpperWidth; }, 250, 50},
        {"delta", [&]() -> int& { return page->m_nDeltaDB; }, 11, 3},
        {"cycles", [&]() -> int& { return View().m_waveletSettings.cycles; }, 20, 7},
        {"bands", [&]() -> int& { return View().m_waveletSettings.bands; }, 512, 256},
    };
    for (const auto& c : cases)
        c.field() = c.changed;
    auto* defaults = page->findChild<QPushButton*>(QStringLiteral("IDC_1098"));
    ASSERT_NE(defaults, nullptr);
    defaults->click();
    for (const auto& c : cases)
        EXPECT_EQ(c.field(), c.restored) << c.name;
    EXPECT_EQ(View().m_waveletSettings.topPercent, 45);
    auto* lower = page->findChild<QSpinBox*>(QStringLiteral("IDC_1607"));
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->value(), 100);
}

// Folded, the display frame draws no section; unfolded, the section follows the cursor again.
TEST_F(SpectrogramPaneTest, FoldedDisplayFrameDrawsNoSection)
{
    CPageSpectro* page = OpenPageOverSine(2000.0);
    ASSERT_NE(page, nullptr);
    auto* display = page->findChild<QGroupBox*>(QStringLiteral("IDC_2587"));
    ASSERT_NE(display, nullptr);
    display->setChecked(false);
    ASSERT_EQ(page->m_nFold[4], 1);
    int drawn = page->m_nSectionsDrawn;
    page->SetCursorSample(5000);
    EXPECT_EQ(page->m_nSectionsDrawn, drawn);
    display->setChecked(true);
    page->SetCursorSample(6000);
    EXPECT_GT(page->m_nSectionsDrawn, drawn);
}

// The FFT section spans 0 Hz to the Nyquist frequency across its area at every bandwidth: a sine's
// bar stands at its frequency's share of the width.
TEST_F(SpectrogramPaneTest, FftSectionBarsStandAtTheirFrequencies)
{
    CPageSpectro* page = OpenPageOverSine(3000.0);
    ASSERT_NE(page, nullptr);
    auto* area = page->findChild<QWidget*>(QStringLiteral("IDC_1589"));
    ASSERT_NE(area, nullptr);
    View().m_nCursorFrequency = 0; // no mouse-frequency marker
    for (int e : {7, 8, 10, 11}) {
        page->Slider(149)->setValue(e);
        ASSERT_EQ(Doc().m_audio.m_nSpectrumSize, 1u << e);
        page->SetCursorSample(11025);
        const QImage image = area->grab().toImage();
        ASSERT_GT(image.width(), 50);
        // The tallest bar: the column whose top lit pixel is highest.
        int best = -1, bestTop = image.height();
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) > 20) {
                    if (y < bestTop) {
                        bestTop = y;
                        best = x;
                    }
                    break;
                }
        const double hz = (best + 0.5) * 11025.0 / image.width();
        EXPECT_NEAR(hz, 3000.0, 11025.0 / image.width() + 22050.0 / (1 << e)) << "N = " << (1 << e);
    }
}

// Releasing the bandwidth slider with the interpolated spectrogram on analyses the layer pane's
// selection again at the new spectrum size; without interpolation the frames stay as they were.
TEST_F(SpectrogramPaneTest, BandwidthReleaseAnalysesTheSelectionForTheInterpolatedSpectrogram)
{
    CPageSpectro* page = OpenPageOverSine(1000.0);
    ASSERT_NE(page, nullptr);
    CAudioBuffer& a = Doc().m_audio;
    Layers().m_nSelectionBegin = 4410;
    Layers().m_nSelectionEnd = 13230;
    Layers().m_bSelectionActive = 1;
    QSlider* bandwidth = page->Slider(149);
    ASSERT_NE(bandwidth, nullptr);
    const struct {
        int interpolate;
        int exponent;
        bool analysed;
    } cases[] = {{0, 9, false}, {1, 10, true}, {1, 7, true}};
    for (const auto& c : cases) {
        View().Interpolate = c.interpolate;
        bandwidth->setValue(c.exponent);
        Q_EMIT bandwidth->sliderReleased();
        ASSERT_GT(a.m_nFrameRecords, 0u);
        const uint32_t step = std::max<uint32_t>(a.m_nHop, 1);
        const FRAMEITEM& inside = a.m_pFrameRecords[8820 / step];
        EXPECT_EQ(inside.shortSize == (1 << c.exponent), c.analysed)
            << c.interpolate << " " << c.exponent << " " << inside.shortSize;
    }
}

// The wheel scrolls the page past its boxes, lists and sliders: one the wheel passes over without
// the focus keeps its value.
TEST_F(SpectrogramPaneTest, WheelOverTheUnfocusedControlsScrollsThePage)
{
    LoadSamples(testkit::Sine(1000.0, 1.0, 22050));
    CPageSpectro* page = OpenSpectroPage();
    ASSERT_NE(page, nullptr);
    auto* area = page->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    const struct {
        const char* name;
        std::function<int()> value;
    } cases[] = {
        {"IDC_1616", [&] { return page->findChild<QSpinBox*>(QStringLiteral("IDC_1616"))->value(); }},
        {"IDC_1069", [&] { return page->findChild<QComboBox*>(QStringLiteral("IDC_1069"))->currentIndex(); }},
        {"IDC_144", [&] { return page->Slider(144)->value(); }},
    };
    const int order = Doc().m_audio.LpcOrder;
    for (const auto& c : cases) {
        auto* control = page->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        ASSERT_FALSE(control->hasFocus()) << c.name;
        const int before = c.value();
        const int scrolled = area->verticalScrollBar()->value();
        for (int k = 0; k < 3; ++k) {
            QWheelEvent wheel(QPointF(5, 5), control->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(control, &wheel);
        }
        EXPECT_EQ(c.value(), before) << c.name;
        if (area->verticalScrollBar()->maximum() > scrolled)
            EXPECT_GT(area->verticalScrollBar()->value(), scrolled) << c.name;
    }
    EXPECT_EQ(Doc().m_audio.LpcOrder, order);
}

// A slider's line step repaints after the longer pause, a page step or a jump to an end after the
// usual one.
TEST_F(SpectrogramPaneTest, LineStepsWaitLongerBeforeTheRepaint)
{
    CPageSpectro* page = OpenPageOverSine(1000.0);
    ASSERT_NE(page, nullptr);
    auto* timer = page->findChild<QTimer*>(QStringLiteral("RefreshTimer"));
    ASSERT_NE(timer, nullptr);
    QSlider* contrast = page->Slider(144);
    ASSERT_NE(contrast, nullptr);
    const struct {
        QAbstractSlider::SliderAction action;
        int delay;
    } cases[] = {{QAbstractSlider::SliderSingleStepAdd, 700},
                 {QAbstractSlider::SliderPageStepAdd, 500},
                 {QAbstractSlider::SliderSingleStepSub, 700},
                 {QAbstractSlider::SliderToMinimum, 500}};
    for (const auto& c : cases) {
        contrast->setValue(50);
        timer->stop();
        contrast->triggerAction(c.action);
        EXPECT_TRUE(timer->isActive()) << c.action;
        EXPECT_EQ(timer->interval(), c.delay) << c.action;
    }
}

// The section follows the mouse over the layer pane too; "Off" hands the sheet back to the frame's
// saved page after a moment.
TEST_F(SpectrogramPaneTest, SectionFollowsTheLayerPaneAndOffHandsBack)
{
    LoadSamples(testkit::Sine(2000.0, 1.0, 22050));
    ShowOnlySpectrogram(1);
    CPageSpectro* page = OpenSpectroPage();
    ASSERT_NE(page, nullptr);
    const int drawn = page->m_nSectionsDrawn;
    CWaveView& layers = Layers();
    const QRect strip = layers.GetTimeScaleRect();
    const int x = strip.left() + strip.width() / 2;
    QMouseEvent move(QEvent::MouseMove, QPointF(x, layers.height() / 2), layers.mapToGlobal(QPointF(x, 10)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&layers, &move);
    EXPECT_GT(page->m_nSectionsDrawn, drawn);
    EXPECT_NEAR(double(page->m_nCursorSample), Doc().m_audio.m_nValidFrames / 2.0,
                Doc().m_audio.m_nValidFrames / 20.0);

    m_frame->m_nSavedPageIndex = PAGE_ANNOTATION;
    page->m_nOffReturnDelayMs = 20;
    auto* off = page->findChild<QRadioButton*>(QStringLiteral("IDC_1086"));
    ASSERT_NE(off, nullptr);
    off->click();
    EXPECT_EQ(View().SpectroMode, 0);
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_SPECTRO);
    EXPECT_TRUE(RunEventsUntil([&] { return m_frame->GetActivePageIndex() == PAGE_ANNOTATION; }));
}

// The live display of a take paints the pane's spectrogram column by column as the frames arrive:
// a sine's row is dark in the painted columns, and the columns still waiting for frames stay empty.
TEST_F(SpectrogramPaneTest, LiveDisplayPaintsTheSpectrogramAsFramesArrive)
{
    LoadSamples(testkit::Sine(3000.0, 2.0, 22050, 12000.0));
    ShowOnlySpectrogram(1);
    View().RefreshPane();
    Paint();
    const uint32_t frames = Doc().m_audio.m_nValidFrames;
    auto* live = new CLiveDisplay(&View(), Doc().m_audio);
    live->BeginScreen(0, frames, CLiveDisplay::Shown{false, false, false, false});
    live->Advance(frames / 2);
    const QImage image = live->grab().toImage();
    const SpectroBand band = Band();
    const int left = View().LeftMargin();
    const int sineRow = band.bottom - 1 - int(3000.0 / 11025.0 * band.height);
    const int quietRow = band.bottom - 1 - int(8000.0 / 11025.0 * band.height);
    const int half = live->ColumnCount() / 2;
    for (int x : {left + 50, left + half / 2, left + half - 20}) {
        EXPECT_LT(qGray(image.pixel(x, sineRow)), 60) << x;
        EXPECT_GT(qGray(image.pixel(x, quietRow)), 200) << x;
    }
    // Past the frames that exist: the background only.
    EXPECT_EQ(image.pixel(left + half + 40, sineRow), image.pixel(left + half + 40, quietRow));
    live->Finish();
    delete live;
    // Once the take ends the live band is gone.
    View().RefreshPane();
    EXPECT_NEAR(DarkestRow(Paint(), left + half + 40), sineRow, 3);
}

// Releasing a phase slider on a stereo sound computes the inter-channel phase curve over the shown
// columns; a mono sound has none.
TEST_F(SpectrogramPaneTest, PhaseSliderReleaseComputesTheChannelPhaseCurve)
{
    const std::vector<int16_t> a = testkit::Sine(8.0, 3.0, 8000);
    LoadStereo(a, a, 8000);
    ShowOnlySpectrogram(1);
    View().TwoChannelWavelet = 1;
    CPageSpectro* page = OpenSpectroPage();
    ASSERT_NE(page, nullptr);
    QSlider* slider = page->Slider(158);
    ASSERT_NE(slider, nullptr);
    slider->setValue(8);
    EXPECT_TRUE(View().m_channelPhaseCurve.empty());
    emit slider->sliderReleased();
    EXPECT_EQ(View().m_waveletSettings.firstPhaseFreq, 8);
    EXPECT_EQ(int(View().m_channelPhaseCurve.size()), View().CurveWidth());

    LoadSamples(a, 8000);
    View().ComputeChannelPhaseCurve();
    EXPECT_TRUE(View().m_channelPhaseCurve.empty());
}

// The two-channel spectrograms: identical channels are in phase in every bin, so the phase display
// is one level from top to bottom, while the product spectrum shows the sine's doubled frequency.
TEST_F(SpectrogramPaneTest, TwoChannelSpectrogramsOfAStereoSound)
{
    const std::vector<int16_t> a = testkit::Sine(2000.0, 1.0, 22050, 12000.0);
    LoadStereo(a, a, 22050);
    ShowOnlySpectrogram(1);
    const SpectroBand band = Band();
    const int x = View().LeftMargin() + 600;
    // No emphasis and a low gain: level 63 shows as one mid grey.
    View().Enhancement = 0;
    View().MultFactor = 10;
    View().EegCoherence = 1;
    View().RefreshPane();
    QImage image = Paint();
    const QRgb level = image.pixel(x, band.bottom - 5);
    EXPECT_EQ(qGray(level), 255 - (63 - 15) * 10 / 5);
    // (The pane's scroll band covers the band's first rows.)
    for (int y = band.top + band.height / 10; y < band.bottom - 5; y += 37)
        EXPECT_EQ(image.pixel(x, y), level) << y;
    View().EegCoherence = 0;
    View().EegCrossSpectral = 1;
    View().Enhancement = 3;
    View().MultFactor = 28;
    View().RefreshPane();
    image = Paint();
    const int doubled = band.bottom - 1 - int(4000.0 / 11025.0 * band.height);
    const int original = band.bottom - 1 - int(2000.0 / 11025.0 * band.height);
    EXPECT_LT(qGray(image.pixel(x, doubled)), qGray(image.pixel(x, original)) - 100);
}

// The Grid, LPC spectrogram and EEG display checks set their pane flags both ways; the LPC check and
// the analysis buttons agree.
TEST_F(SpectrogramPaneTest, PageChecksSetThePaneFlags)
{
    LoadSamples(testkit::Sine(1000.0, 1.0, 22050));
    ShowOnlySpectrogram(1);
    CPageSpectro* page = OpenSpectroPage();
    ASSERT_NE(page, nullptr);
    const struct {
        int id;
        std::function<int()> flag;
    } checks[] = {{1099, [&] { return View().Grid; }},
                  {1112, [&] { return View().LpcSpectrogram; }},
                  {1125, [&] { return View().m_analysisView.EegDisplay; }}};
    for (const auto& c : checks) {
        auto* box = page->findChild<QCheckBox*>(QStringLiteral("IDC_%1").arg(c.id));
        ASSERT_NE(box, nullptr) << c.id;
        for (bool on : {true, false, true}) {
            box->setChecked(on);
            EXPECT_EQ(c.flag() != 0, on) << c.id;
        }
    }
    EXPECT_TRUE(page->findChild<QRadioButton*>(QStringLiteral("IDC_361"))->isChecked());
    page->findChild<QRadioButton*>(QStringLiteral("IDC_360"))->click();
    EXPECT_FALSE(page->findChild<QCheckBox*>(QStringLiteral("IDC_1112"))->isChecked());
    EXPECT_EQ(View().LpcSpectrogram, 0);
}

// The section's bars are drawn with the pane's pen of the section's analysis.
TEST_F(SpectrogramPaneTest, SectionBarsTakeThePanesPens)
{
    LoadSamples(testkit::Sine(2000.0, 1.0, 22050));
    ShowOnlySpectrogram(1);
    AnalysisViewSettings& pens = View().m_analysisView;
    pens.FftSectionColor = AnalysisViewSettings::Rgb(200, 10, 30);
    pens.LpcSectionColor = AnalysisViewSettings::Rgb(10, 200, 30);
    pens.WaveletSectionColor = AnalysisViewSettings::Rgb(30, 10, 200);
    CPageSpectro* page = OpenSpectroPage();
    ASSERT_NE(page, nullptr);
    QWidget* area = page->findChild<QWidget*>(QStringLiteral("IDC_1589"));
    ASSERT_NE(area, nullptr);
    const struct {
        int button;
        QRgb pen;
    } cases[] = {{366, qRgb(200, 10, 30)}, {367, qRgb(10, 200, 30)}, {368, qRgb(30, 10, 200)}};
    for (const auto& c : cases) {
        page->findChild<QRadioButton*>(QStringLiteral("IDC_%1").arg(c.button))->click();
        Mouse(QEvent::MouseMove, Qt::NoButton, View().LeftMargin() + 400, 300, Qt::NoButton);
        const QImage image = area->grab().toImage();
        int count = 0;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                count += image.pixel(x, y) == c.pen;
        EXPECT_GT(count, image.width()) << c.button;
    }
}

// The formant chosen on the page is drawn in its mark colour at its frequency, in the section area
// and in the cross-section window; choosing none removes the marks.
TEST_F(SpectrogramPaneTest, ChosenFormantIsMarkedInTheSectionAndItsWindow)
{
    LoadSamples(testkit::Vowel(120.0, {{700, 70}, {1200, 90}, {2600, 130}}, 2.0, 11025), 11025);
    ShowOnlySpectrogram(1);
    Doc().m_audio.FormantSeuil = 0;
    View().FormantColor[1] = 0xFF00FF; // magenta
    const QRgb mark = qRgb(255, 0, 255);
    CPageSpectro* page = OpenSpectroPage();
    ASSERT_NE(page, nullptr);
    page->findChild<QCheckBox*>(QStringLiteral("IDC_1119"))->setChecked(true);
    ASSERT_NE(page->m_pSpectroWindow, nullptr);
    page->findChild<QPushButton*>(QStringLiteral("IDC_1106"))->click();
    ASSERT_EQ(page->m_nSelectedFormant, 2);
    Mouse(QEvent::MouseMove, Qt::NoButton, View().LeftMargin() + 500, 300, Qt::NoButton);
    const int f2 = page->m_nSectionFormants[1];
    ASSERT_NEAR(f2, 1200, 60);
    // The column holding most of the mark's colour (-1 when none holds it).
    auto markColumn = [&](const QImage& image) {
        int best = -1, most = 0;
        for (int x = 0; x < image.width(); ++x) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                count += image.pixel(x, y) == mark;
            if (count > most) {
                most = count;
                best = x;
            }
        }
        return best;
    };
    QWidget* area = page->findChild<QWidget*>(QStringLiteral("IDC_1589"));
    ASSERT_NE(area, nullptr);
    const double areaX = double(f2) * area->width() * 2 / 11025;
    const struct {
        QWidget* widget;
        double x;
    } places[] = {{area, areaX},
                  {page->m_pSpectroWindow,
                   CSpectroWindow::kMargin +
                       double(page->m_pSpectroWindow->width() - 2 * CSpectroWindow::kMargin) * f2 / 5512}};
    for (const auto& place : places)
        EXPECT_NEAR(markColumn(place.widget->grab().toImage()), place.x, 3)
            << place.widget->objectName().toStdString();
    page->findChild<QPushButton*>(QStringLiteral("IDC_1103"))->click();
    for (const auto& place : places)
        EXPECT_EQ(markColumn(place.widget->grab().toImage()), -1) << place.widget->objectName().toStdString();
}

// The Spectro page fits the setup bar at the program's default window sizes, with its captions at
// their longest (11025 Hz: the largest frame reads "Extremely Narrow"), so it never scrolls sideways.
class SpectroPageWidthTest : public DocFrameTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(SpectroPageWidthTest, PageFitsTheSetupBar)
{
    const QSize screen = GetParam();
    OpenFrame(QRect(QPoint(0, 0), screen));
    ASSERT_FALSE(HasFatalFailure());
    m_frame->resize(screen);
    m_frame->show();
    QString path = m_dir + QStringLiteral("/sound.wav");
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), testkit::Sine(1000.0, 1.0, 11025, 8000.0), 11025));
    ASSERT_TRUE(Doc().OpenSoundByPath(path));
    Doc().m_audio.m_nSpectrumSize = 4096;
    Doc().m_audio.LpcFrameLength = 1024;
    View().m_waveletSettings.bands = 1024;
    View().m_waveletSettings.cycles = 32;
    View().SpectroFMax = 100;
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SPECTRO));
    for (int k = 0; k < 5; ++k)
        QApplication::processEvents();
    auto* page = m_frame->GetPageAs<CPageSpectro>(PAGE_SPECTRO);
    ASSERT_NE(page, nullptr);
    auto* scroll = page->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(scroll->isVisible());
    const int room = scroll->viewport()->width();
    EXPECT_LE(scroll->widget()->minimumSizeHint().width(), room);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    // Every control of every frame lies inside the visible width.
    for (QWidget* w : scroll->widget()->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        const QRect r(w->mapTo(scroll->widget(), QPoint(0, 0)), w->size());
        EXPECT_LE(r.right(), room) << w->objectName().toStdString() << " " << w->metaObject()->className();
    }
}

INSTANTIATE_TEST_SUITE_P(DefaultWindows, SpectroPageWidthTest,
                         ::testing::Values(QSize(1600, 1000), QSize(1280, 800)));

// Entering the page shows an EEG document in palette colour, whatever mode the pane had; a sound
// keeps its mode.
TEST_F(SpectrogramPaneTest, EnteringThePageShowsEegDataInPaletteColour)
{
    LoadSamples(testkit::Sine(1000.0, 1.0, 22050));
    const struct {
        int eeg, before, after, button;
    } cases[] = {{0, 1, 1, 1087}, {0, 2, 2, 1088}, {1, 1, 3, 1085}, {1, 2, 3, 1085}, {1, 0, 3, 1085}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "EEG " << c.eeg << ", mode " << c.before);
        m_frame->SetActivePage(PAGE_PLAY);
        Doc().m_bEegLoaded = c.eeg;
        View().SpectroMode = c.before;
        CPageSpectro* page = OpenSpectroPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(View().SpectroMode, c.after);
        auto* button = page->findChild<QRadioButton*>(QStringLiteral("IDC_%1").arg(c.button));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isChecked());
    }
    Doc().m_bEegLoaded = 0;
}

// "Align time scales" gives the window that shows the longer time span the shorter span, from its
// own start and at its own rate; with one window it says that two are needed.
TEST_F(SpectrogramPaneTest, AlignTimeScalesGivesTheLongerWindowTheShorterSpan)
{
    LoadSamples(testkit::Sine(1000.0, 2.0, 22050)); // two seconds shown
    CPageSpectro* page = OpenSpectroPage();
    ASSERT_NE(page, nullptr);
    auto* align = page->findChild<QPushButton*>(QStringLiteral("IDC_1124"));
    ASSERT_NE(align, nullptr);
    align->click();
    ASSERT_FALSE(qv::MessageLog::Messages().isEmpty());
    EXPECT_EQ(qv::MessageLog::Messages().last(),
              QStringLiteral("You need two windows to apply this function!"));

    // A second window: one second at 11025 Hz, of which half a second is shown.
    QString path = m_dir + QStringLiteral("/second.wav");
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), testkit::Sine(500.0, 1.0, 11025), 11025));
    CSplitFrame* second = m_frame->OpenSplitFrame();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->GetDocument()->OpenSoundByPath(path));
    CWaveView& layers2 = *second->GetLayerView();
    layers2.m_nFirstSample = 0;
    layers2.m_nShownWidth = 5512;
    layers2.m_nShownBegin = 0;
    layers2.m_nShownEnd = 5512;
    qv::MessageLog::Clear();
    align->click();
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
    uint32_t begin = 0, end = 0;
    View().GetDisplayRange(begin, end);
    EXPECT_EQ(begin, 0u);
    EXPECT_NEAR(double(end - begin), 11025.0, 2.0); // half a second at 22050 Hz
    second->GetAnalysisView()->GetDisplayRange(begin, end);
    EXPECT_NEAR(double(end - begin), 5512.0, 1.0); // the shorter span is kept
}

// Entering the page is recorded as its "Select" step; replayed, the step does nothing and the
// macro runs on past it.
TEST_F(SpectrogramPaneTest, PageStepsRecordAndReplay)
{
    LoadSamples(testkit::Sine(1000.0, 1.0, 22050));
    m_frame->SetActivePage(PAGE_PLAY);
    TriggerAction(ID_MACRO_START);
    CPageSpectro* page = OpenSpectroPage();
    ASSERT_NE(page, nullptr);
    page->findChild<QCheckBox*>(QStringLiteral("IDC_1099"))->setChecked(true);
    TriggerAction(ID_MACRO_STOP);
    const QString step = QStringLiteral("\"PageSpectro\"+\"Select\";\r\n");
    EXPECT_EQ(m_frame->m_macroText, step);

    const struct {
        const char* what;
        QString macro;
        int from, expected;
    } cases[] = {
        {"the page's step alone", step, PAGE_PLAY, PAGE_PLAY},
        {"followed by another page's step", step + QStringLiteral("\"PageTransfer\"+\"Select\";\r\n"),
         PAGE_FZERO, PAGE_TRANSFER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_frame->SetActivePage(c.from);
        View().Grid = 0;
        qv::MessageLog::Clear();
        m_frame->m_macroText = c.macro;
        TriggerAction(ID_MACRO_PLAY);
        EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
        EXPECT_EQ(m_frame->GetActivePageIndex(), c.expected);
        EXPECT_EQ(View().Grid, 0);
    }
}

// The maximum frequency keeps 200 Hz above the minimum for a sound; at an EEG rate that would be most
// of the band, so EEG data keeps only a band of one percent.
TEST_F(SpectrogramPaneTest, MaximumFrequencyGapIsDroppedForEegData)
{
    LoadSamples(testkit::Sine(50.0, 2.0, 500), 500);
    CPageSpectro* page = OpenSpectroPage();
    ASSERT_NE(page, nullptr);
    QSlider* slider = page->Slider(151);
    ASSERT_NE(slider, nullptr);
    const struct {
        int eeg, minimum, requested, expected;
    } cases[] = {{0, 0, 30, 80}, {1, 0, 30, 30}, {1, 20, 10, 21}, {0, 10, 95, 95}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "EEG " << c.eeg << ", requested " << c.requested);
        Doc().m_bEegLoaded = c.eeg;
        View().SpectroFMin = c.minimum;
        {
            const QSignalBlocker block(slider);
            slider->setValue(100);
        }
        slider->setValue(c.requested);
        EXPECT_EQ(View().SpectroFMax, c.expected);
    }
    Doc().m_bEegLoaded = 0;
}

// The user's fold of the Display frame: unfolded, a grey spectrogram lined up with the Fo scale (the
// alignment run, so that the two scales meet) with the second harmonic off; folded, the spectrogram
// off and the scales from before the alignment back. The page's entry only shows the stored fold.
TEST_F(SpectrogramPaneTest, DisplayFoldTurnsTheAlignedSpectrogramOnAndOff)
{
    CPageSpectro* page = OpenPageOverSine(1000.0);
    ASSERT_NE(page, nullptr);
    auto* display = page->findChild<QGroupBox*>(QStringLiteral("IDC_2587"));
    auto* align = page->findChild<QCheckBox*>(QStringLiteral("IDC_1113"));
    auto* harmonic = page->findChild<QCheckBox*>(QStringLiteral("IDC_1123"));
    auto* off = page->findChild<QRadioButton*>(QStringLiteral("IDC_1086"));
    auto* grey = page->findChild<QRadioButton*>(QStringLiteral("IDC_1087"));
    ASSERT_TRUE(display && align && harmonic && off && grey);
    View().FZeroSize = 10;
    View().SpectroFMax = 100;
    View().SpectroMode = 3;
    View().SecondHarmonic = 1;
    View().FZeroOn = 1;

    display->setChecked(false);
    EXPECT_EQ(View().SpectroMode, 0);
    EXPECT_TRUE(off->isChecked());
    EXPECT_EQ(View().AlignedWithFoScale, 0);
    EXPECT_EQ(View().SecondHarmonic, 0);
    EXPECT_EQ(View().FZeroSize, 10); // nothing was aligned: the scales stay

    View().SecondHarmonic = 1;
    display->setChecked(true);
    EXPECT_EQ(View().SpectroMode, 1);
    EXPECT_TRUE(grey->isChecked());
    EXPECT_FALSE(off->isChecked());
    EXPECT_EQ(View().SecondHarmonic, 0);
    EXPECT_FALSE(harmonic->isChecked());
    EXPECT_EQ(View().AlignedWithFoScale, 1);
    EXPECT_TRUE(align->isChecked());
    // Aligned: the top of the Fo scale is the top of the spectrogram's band.
    const double foTop = Doc().m_audio.FZeroMax * (1000.0 - View().FZeroSize) / 1000.0;
    EXPECT_NEAR(foTop, 22050.0 * View().SpectroFMax / 200.0, 2.0);
    EXPECT_EQ(View().Size, 100);
    EXPECT_EQ(View().Position, 100);

    display->setChecked(false);
    EXPECT_EQ(View().SpectroMode, 0);
    EXPECT_EQ(View().AlignedWithFoScale, 0);
    EXPECT_FALSE(align->isChecked());
    EXPECT_EQ(View().FZeroSize, 10);
    EXPECT_EQ(View().SpectroFMax, 100);
    EXPECT_EQ(View().FZeroAutomatic, 1);

    // Entering the page again with the frame folded only shows the fold: the page's own entry rule
    // (the spectrogram on in grey) runs, the fold's effects do not.
    View().SecondHarmonic = 1;
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_PLAY));
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SPECTRO));
    EXPECT_EQ(page->m_nFold[4], 1);
    EXPECT_FALSE(display->isChecked());
    EXPECT_EQ(View().SpectroMode, 1);
    EXPECT_EQ(View().SecondHarmonic, 1);
    EXPECT_EQ(View().AlignedWithFoScale, 0);
    EXPECT_EQ(View().FZeroSize, 10);
}

// The spectrogram's labels, its pointer readout and its drawn rows read the same frequency, with the
// second harmonic on too (twice the span in the band); aligned with the Fo scale beside it, a
// frequency stands on the same row of both scales.
TEST_F(SpectrogramPaneTest, SpectroLabelsReadoutAndRowsAgreeBesideTheFoScale)
{
    LoadSamples(testkit::Sine(1000.0, 2.0, 22050, 12000.0));
    ShowOnlySpectrogram(1);
    View().SpectroFMax = 40; // 0 .. 4410 Hz, 8820 Hz with the second harmonic
    View().ScaleSpectro = 1;
    View().ScaleFZero = 1;
    const PaneGeometry& g = View().Geometry();
    const int x = View().LeftMargin() + 600;
    for (const int harmonic : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "second harmonic " << harmonic);
        View().SecondHarmonic = harmonic;
        View().RefreshPane();
        const QImage image = Paint();
        const int drawn = DarkestRow(image, x);
        const ValueAxes axes{&View(), g.CurveHeight, Doc().m_audio.FZeroMax, 22050, 0};
        const SpectroBand band =
            ComputeSpectroBand(View().Size, View().Position, g.CurveHeight, g.CurveBottom(), harmonic != 0);
        // One pixel row spans this many hertz; the analysis bins are about 11 Hz wide.
        const double perRow = 4410.0 * (harmonic + 1) / band.height;
        const std::vector<ScaleTick> ticks = SpectroScaleTicks(axes, g.ClientHeight, g.BottomBand);
        const auto label = std::find_if(ticks.begin(), ticks.end(), [](const ScaleTick& t) { return t.value == 1000; });
        ASSERT_NE(label, ticks.end());
        EXPECT_NEAR(label->pos, drawn, 2);
        Mouse(QEvent::MouseMove, Qt::NoButton, x, drawn, Qt::NoButton);
        EXPECT_NEAR(View().m_nCursorFrequency, 1000, perRow + 25);
        EXPECT_NEAR(YToSpectroFrequency(axes, label->pos), 1000, perRow + 1);
    }

    // Aligned with the Fo scale: the Fo scale's labels stand on the rows where the spectrogram draws
    // their frequencies.
    View().SecondHarmonic = 0;
    CPageSpectro* page = OpenSpectroPage();
    ASSERT_NE(page, nullptr);
    page->findChild<QCheckBox*>(QStringLiteral("IDC_1113"))->setChecked(true);
    ASSERT_EQ(View().AlignedWithFoScale, 1);
    const ValueAxes axes{&View(), g.CurveHeight, Doc().m_audio.FZeroMax, 22050, 0};
    const SpectroBand band = ComputeSpectroBand(View().Size, View().Position, g.CurveHeight, g.CurveBottom(), false);
    const SpectroFrequencySpan span = BandFrequencySpan(band, View().SpectroFMin, View().SpectroFMax, 22050);
    const std::vector<ScaleTick> fo = FZeroScaleTicks(axes, -1, -1);
    ASSERT_GE(fo.size(), 3u);
    for (const ScaleTick& t : fo) {
        if (t.value <= 0)
            continue;
        EXPECT_NEAR(t.pos, SpectroFrequencyY(band, span, t.value), 2) << t.value;
    }
}
