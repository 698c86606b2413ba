// The Grooming page, the comb's workbench: the frame it shows and the Fo the comb finds there, the
// "Default" table by sampling rate, the band-limit rules with and without "Lock freq", "All" and the
// range checks of every typed or slid value; and the drawing units of the comb spectrum.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <cmath>

#include "analysis/ui/page_fzero.h"
#include "analysis/ui/page_grooming.h"
#include "analysis/ui/page_grooming_draw.h"
#include "app/audio_buffer.h"
#include "app/ui/page_index.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

namespace {

// Counts the progress steps of the interactive Fo pass: any step means Fo was recomputed.
class PassCounter : public IFoPassProgress {
public:
    void OnFoPassProgress(int64_t, int64_t) override { ++steps; }
    int steps = 0;
};

class GroomingPageTest : public DocFrameTest {
public:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        qv::MessageLog::StartRecording();
        m_page = m_frame->GetPageAs<CPageGrooming>(PAGE_GROOMING);
        ASSERT_NE(m_page, nullptr);
    }
    void TearDown() override
    {
        CAudioBufferFo::SetFoPassProgress(nullptr);
        qv::MessageLog::StopRecording();
        DocFrameTest::TearDown();
    }
    // Opens a harmonic complex of fo Hz at the rate and enters the page.
    void OpenTone(double fo, int rate, double seconds = 1.0)
    {
        const std::vector<int16_t> x = testkit::HarmonicComplex(fo, seconds, rate);
        QString path = m_dir + QStringLiteral("/tone%1_%2.wav").arg(int(fo)).arg(rate);
        ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), x, rate));
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        View().SetResizeDelay(0);
        QApplication::processEvents();
        ASSERT_TRUE(m_frame->SetActivePage(PAGE_GROOMING));
        ASSERT_TRUE(m_page->IsCreated());
    }
    template <class W>
    W* Control(int id)
    {
        return m_page->findChild<W*>(QStringLiteral("IDC_%1").arg(id));
    }
    CPageGrooming* m_page = nullptr;
};

// The comb on a harmonic frame: the Fo of the tone, the peaks at its harmonics, N / 2 spectrum values.
TEST_F(GroomingPageTest, CombOnAHarmonicFrameFindsItsFo)
{
    const struct {
        double fo;
        int rate;
    } cases[] = {{120, 22050}, {150, 16000}, {220, 22050}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fo << " Hz at " << c.rate);
        OpenTone(c.fo, c.rate);
        CAudioBuffer& a = Doc().m_audio;
        a.FZeroTracking = 0; // the spectral comb
        m_page->SetGroupOpen(true);
        m_page->SetFramePosition(uint32_t(c.rate / 2));
        m_page->ApplyFftOrder();
        const CombWorkbenchFrame& frame = m_page->CombFrame();
        ASSERT_TRUE(frame.measured);
        EXPECT_EQ(frame.spectrum.size(), size_t(a.m_nFrameSize / 2));
        EXPECT_NEAR(frame.fo, c.fo, c.fo * 0.04);
        ASSERT_FALSE(frame.harmonics.empty());
        for (const HARMONIC& h : frame.harmonics) {
            const double rank = h.frequency / c.fo;
            EXPECT_NEAR(rank, std::round(rank), 0.15) << h.frequency;
        }
        // The readouts show the panel's top frequency for the zoom of the entry (10).
        EXPECT_EQ(Control<QLineEdit>(1496)->text(), QStringLiteral("%1 Hz").arg(c.rate * 10 / 200));
    }
}

// A method other than the comb or the brush gets the spectrum but no comb peaks and no Fo.
TEST_F(GroomingPageTest, OtherMethodsShowTheSpectrumOnly)
{
    OpenTone(150, 22050);
    const CombWorkbenchFrame frame = MeasureCombWorkbench(Doc().m_audio, 11025, 3);
    EXPECT_TRUE(frame.measured);
    EXPECT_FALSE(frame.spectrum.empty());
    EXPECT_EQ(frame.fo, 0);
    EXPECT_TRUE(frame.harmonics.empty());
}

// "Default": the comb's defaults, and the frame size (at 8000 Hz the contrast too) by sampling rate;
// a rate outside the table keeps its frame size.
TEST(GroomingDefaults, TableBySamplingRate)
{
    const struct {
        uint32_t rate;
        int order; // expected frame-size order
        int multFactor;
    } cases[] = {{8000, 8, 28},   {11025, 9, 10},  {16000, 9, 10}, {22050, 9, 10},
                 {32000, 10, 10}, {44100, 11, 10}, {48000, 11, 10}, {12000, 12, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        CAudioBuffer a;
        a.m_nSampleRate = c.rate;
        a.m_nFrameSizeLog2 = 12;
        a.m_nFrameSize = 4096;
        a.ProcessDeltaMax = 1;
        a.ProcessEnhancement = 5;
        a.ProcessZeroTreshold = 9;
        a.SNRatio = 1;
        a.GenMinHarm = 7;
        a.GenMaxHarm = 7;
        a.RetainMethod = 1;
        a.m_profile.NbPass = 4;
        ApplyGroomingDefaults(a);
        EXPECT_EQ(int(a.m_nFrameSizeLog2), c.order);
        EXPECT_EQ(a.m_nFrameSize, 1u << c.order);
        EXPECT_EQ(a.ProcessMultFactor, c.multFactor);
        EXPECT_EQ(a.ProcessDeltaMax, 40);
        EXPECT_EQ(a.ProcessEnhancement, 0);
        EXPECT_EQ(a.ProcessZeroTreshold, -15);
        EXPECT_EQ(a.SNRatio, 6);
        EXPECT_EQ(a.GenMinHarm, 60);
        EXPECT_EQ(a.GenMaxHarm, 1000);
        EXPECT_EQ(a.RetainMethod, 0);
        EXPECT_EQ(a.m_profile.NbPass, 1);
    }
}

// The "Default" button reloads the controls: the frame-size slider and its readouts follow.
TEST_F(GroomingPageTest, DefaultButtonReloadsTheControls)
{
    OpenTone(150, 44100, 0.5);
    CAudioBuffer& a = Doc().m_audio;
    Control<QSlider>(1113)->setValue(8);
    ASSERT_EQ(a.m_nFrameSize, 256u);
    Control<QPushButton>(1327)->click();
    EXPECT_EQ(a.m_nFrameSize, 2048u);
    EXPECT_EQ(Control<QSlider>(1113)->value(), 11);
    EXPECT_EQ(Control<QLabel>(1114)->text(), QStringLiteral("2048 Samples"));
    EXPECT_EQ(Control<QLabel>(1153)->text(), QStringLiteral("Freq resol: / 21 Hz "));
    EXPECT_EQ(Control<QLabel>(1907)->text(), QStringLiteral("Time resol: / 46 ms "));
    EXPECT_EQ(Control<QSlider>(1099)->value(), 140 - 40); // upside down: 140 - ProcessDeltaMax
}

// The band limits: a moved maximum stays 100 Hz above the minimum and a moved minimum 100 Hz below the
// maximum, both in whole hundreds; with "Lock freq" the other limit follows at the locked width (the
// minimum not below 100 Hz, the maximum not above half the rate); without it the width follows.
TEST_F(GroomingPageTest, BandLimitRulesWithAndWithoutLock)
{
    OpenTone(150, 22050, 0.5);
    CSegmentationData& s = Doc().m_audio.m_segmentation;
    const struct {
        bool lock;
        int min, max; // before
        bool moveMax;
        int position;
        int expectMin, expectMax, expectWidth;
    } cases[] = {
        {false, 300, 8000, true, 5555, 300, 5500, 5200},
        {false, 300, 8000, true, 350, 300, 500, 200}, // the slider's lower end is 500 Hz
        {false, 300, 8000, false, 7950, 7900, 8000, 100},
        {false, 300, 8000, false, 1234, 1200, 8000, 6800},
        {true, 300, 800, true, 3000, 2500, 3000, 500},
        {true, 300, 800, true, 500, 100, 500, 500},
        {true, 300, 800, false, 2000, 700, 1200, 500}, // 100 Hz below the old maximum, which then follows
        {true, 2000, 2500, false, 1000, 1000, 1500, 500},
        {true, 9000, 10000, false, 9650, 9600, 10600, 1000}, // the maximum follows past the slider's end
        {true, 5000, 11000, false, 9000, 9000, 11025, 6000}, // but not past half the rate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lock << " " << c.min << "-" << c.max << " "
                                        << (c.moveMax ? "max " : "min ") << c.position);
        s.BandPassMinFreq = c.min;
        s.BandPassMaxFreq = c.max;
        m_page->SetLockFreq(c.lock);
        EXPECT_EQ(m_page->LockedWidth(), c.max - c.min);
        if (c.moveMax)
            m_page->MoveBandMaximum(c.position);
        else
            m_page->MoveBandMinimum(c.position);
        EXPECT_EQ(s.BandPassMinFreq, c.expectMin);
        EXPECT_EQ(s.BandPassMaxFreq, c.expectMax);
        EXPECT_EQ(m_page->LockedWidth(), c.expectWidth);
        EXPECT_LE(s.BandPassMaxFreq, 11025);
        EXPECT_GE(s.BandPassMinFreq, 100);
    }
}

// Ctrl on the page takes the current band width as the locked one and copies the limits into the
// record of the last segmentation run.
TEST_F(GroomingPageTest, CtrlCopiesTheBandLimits)
{
    OpenTone(150, 22050, 0.3);
    CSegmentationData& s = Doc().m_audio.m_segmentation;
    s.BandPassMinFreq = 600;
    s.BandPassMaxFreq = 2600;
    s.params.BandMinFreq = s.params.BandMaxFreq = 0;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(m_page, &press);
    EXPECT_EQ(s.params.BandMinFreq, 600);
    EXPECT_EQ(s.params.BandMaxFreq, 2600);
    EXPECT_EQ(m_page->LockedWidth(), 2000);
}

// The band-pass maximum slider ends at min(rate / 2, 10000) Hz.
TEST_F(GroomingPageTest, BandSlidersEndAtTheRatesCap)
{
    const struct {
        int rate, cap;
    } cases[] = {{22050, 10000}, {16000, 8000}, {8000, 4000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        OpenTone(150, c.rate, 0.3);
        EXPECT_EQ(Control<QSlider>(2161)->maximum(), c.cap);
        EXPECT_EQ(Control<QSlider>(3162)->maximum(), c.cap - 300);
        EXPECT_EQ(Control<QSlider>(151)->maximum(), c.rate / 2);
    }
}

// With "All" off a slider stores the setting in the sound and its current-range record only: the
// whole sound's record stays and no Fo pass runs. With "All" on both follow and Fo is recomputed.
TEST_F(GroomingPageTest, AllOffStoresOnly)
{
    OpenTone(150, 22050, 0.5);
    ShowFrame(QSize(1400, 900));
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_GROOMING));
    CAudioBuffer& a = Doc().m_audio;
    View().FZeroOn = 1;
    PassCounter passes;
    CAudioBufferFo::SetFoPassProgress(&passes);

    Control<QCheckBox>(2087)->click();
    ASSERT_FALSE(m_page->AllOn());
    const int global = a.m_globalSettings.ProcessDeltaMax;
    Control<QSlider>(1099)->setValue(140 - 77);
    EXPECT_EQ(a.ProcessDeltaMax, 77);
    EXPECT_EQ(a.m_currentSettings.ProcessDeltaMax, 77);
    EXPECT_EQ(a.m_globalSettings.ProcessDeltaMax, global);
    EXPECT_EQ(passes.steps, 0);
    EXPECT_EQ(Control<QLabel>(1104)->text(), QStringLiteral("77 dB"));

    Control<QCheckBox>(2087)->click(); // on: the current record becomes the global one
    ASSERT_TRUE(m_page->AllOn());
    EXPECT_EQ(a.m_globalSettings.ProcessDeltaMax, 77);
    Control<QSlider>(1099)->setValue(140 - 55);
    EXPECT_EQ(a.m_globalSettings.ProcessDeltaMax, 55);
    EXPECT_GT(passes.steps, 0);
}

// With "All" on, a change on the page recomputes Fo over the selection, not over the whole shown range:
// the pass (its first and last sample, within a hop) covers the selection dragged on the upper pane.
TEST_F(GroomingPageTest, RecomputeRunsOverTheSelection)
{
    OpenTone(150, 22050, 1.0);
    ShowFrame(QSize(1400, 900));
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_GROOMING));
    View().FZeroOn = 1;
    ASSERT_TRUE(m_page->AllOn());
    // The first and the last sample the interactive pass reached.
    struct Range : IFoPassProgress {
        void OnFoPassProgress(int64_t previous, int64_t sample) override
        {
            if (previous < 0)
                first = sample, last = sample;
            else if (sample >= 0)
                last = sample;
        }
        int64_t first = -1, last = -1;
    } range;
    CAudioBufferFo::SetFoPassProgress(&range);
    const auto mouse = [this](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held) {
        const QPointF at(x, View().height() / 2);
        QMouseEvent event(type, at, View().mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&View(), &event);
    };
    const int w = View().width();
    mouse(QEvent::MouseButtonPress, w * 2 / 5, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, w / 2, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, w * 3 / 5, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, w * 3 / 5, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    int begin = 0, end = 0;
    ASSERT_TRUE(View().GetSelectionSamples(begin, end));
    ASSERT_GT(begin, 0);
    ASSERT_LT(end, int(Doc().m_audio.m_nValidFrames) / 2 + int(Doc().m_audio.m_nValidFrames) / 4);
    ASSERT_LT(begin, end);

    Control<QCheckBox>(1106)->click(); // "Remove tone"
    QApplication::processEvents();
    const int64_t hop = Doc().m_audio.m_nHop;
    ASSERT_GE(range.first, 0) << "no Fo pass ran";
    EXPECT_NEAR(double(range.first), double(begin), double(hop));
    EXPECT_GE(range.last, end - hop);
    EXPECT_LE(range.last, end + hop);
}

// Every typed or slid value is brought into its control's range before it is stored: no tooth width,
// step, pass count or frame size of 0 reaches the analysis.
TEST_F(GroomingPageTest, TypedAndSlidValuesAreRangeChecked)
{
    OpenTone(150, 22050, 0.5);
    CAudioBuffer& a = Doc().m_audio;
    const struct {
        int id;
        int typed;
        int (*stored)(const CAudioBuffer&);
        int expected;
    } spins[] = {
        {1986, 0, [](const CAudioBuffer& b) { return b.RetainToothWidth; }, 1},
        {1986, 99, [](const CAudioBuffer& b) { return b.RetainToothWidth; }, 32},
        {1990, 0, [](const CAudioBuffer& b) { return b.RetainStep; }, 1},
        {1988, 0, [](const CAudioBuffer& b) { return b.RetainDeviation; }, 1},
        {1984, 5, [](const CAudioBuffer& b) { return b.RetainInterval; }, 20},
        {1984, 5, [](const CAudioBuffer& b) { return b.RetainDeviation; }, 20}, // the interval is also the deviation
        {1905, 0, [](const CAudioBuffer& b) { return b.m_profile.NbPass; }, 1},
        {1905, 60, [](const CAudioBuffer& b) { return b.m_profile.NbPass; }, 6},
        {170, 0, [](const CAudioBuffer& b) { return b.m_brush.settings.BrushNbFrames; }, 1},
        {169, 0, [](const CAudioBuffer& b) { return b.m_brush.settings.ToneMinDuration; }, 40},
    };
    for (const auto& c : spins) {
        SCOPED_TRACE(testing::Message() << c.id << " <- " << c.typed);
        QSpinBox* spin = Control<QSpinBox>(c.id);
        ASSERT_NE(spin, nullptr);
        spin->setValue(c.expected == 1 ? 7 : 100); // a value to move from
        spin->setValue(c.typed);
        EXPECT_EQ(c.stored(a), c.expected);
    }
    // The sliders: the frame size stays within the tables the analysis builds, the zoom within 10..100.
    Control<QSlider>(1113)->setValue(20);
    EXPECT_LE(a.m_nFrameSizeLog2, uint32_t(kGroomingMaxOrder));
    Control<QSlider>(1113)->setValue(0);
    EXPECT_EQ(a.m_nFrameSizeLog2, uint32_t(kGroomingMinOrder));
    m_page->SetGroupOpen(true);
    Control<QScrollBar>(1495)->setValue(50);
    EXPECT_EQ(m_page->m_nZoom, 50);
    Control<QScrollBar>(1495)->setValue(0);
    EXPECT_EQ(m_page->m_nZoom, 10);
    // A frame size asked for directly is bounded too.
    SetProcessFrameOrder(a, 0);
    EXPECT_EQ(a.m_nFrameSize, 1u << kGroomingMinOrder);
    SetProcessFrameOrder(a, 30);
    EXPECT_EQ(a.m_nFrameSize, 1u << kGroomingMaxOrder);
}

// The creak test leaves the frame size and S/N ratio as they were, with or without a sound it can
// measure; without peaks on the left its ratio is 0.
TEST_F(GroomingPageTest, CreakTestRestoresTheSettings)
{
    CAudioBuffer empty;
    empty.m_nFrameSizeLog2 = 9;
    empty.m_nFrameSize = 512;
    empty.SNRatio = 6;
    empty.m_nSampleRate = 0; // nothing the frame analysis can measure
    const CreakTestResult none = RunCreakTest(empty, nullptr, 0);
    EXPECT_FALSE(none.measured);
    EXPECT_EQ(empty.m_nFrameSize, 512u);
    EXPECT_EQ(empty.m_nFrameSizeLog2, 9u);
    EXPECT_EQ(empty.SNRatio, 6);

    // Silence: no peaks on either side.
    QString path = m_dir + "/silence.wav";
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), std::vector<int16_t>(22050, 0), 22050));
    ASSERT_TRUE(Doc().OpenSoundByPath(path));
    CAudioBuffer& a = Doc().m_audio;
    SetProcessFrameOrder(a, 9);
    a.SNRatio = 6;
    const CreakTestResult silent = RunCreakTest(a, nullptr, 1000);
    EXPECT_TRUE(silent.measured);
    EXPECT_EQ(silent.leftPeaks, 0);
    EXPECT_EQ(silent.creak, 0);
    EXPECT_EQ(a.m_nFrameSize, 512u);
    EXPECT_EQ(a.SNRatio, 6);
}

// The group's fold toggle hides and shows the workbench (the window preview and "Test" included);
// unfolding measures the frame.
TEST_F(GroomingPageTest, FoldingTheGroupHidesTheWorkbench)
{
    OpenTone(150, 22050, 0.5);
    m_page->SetGroupOpen(false);
    for (int id : {1490, 1491, 1113})
        EXPECT_FALSE(Control<QWidget>(id)->isVisibleTo(m_page)) << id;
    Control<QToolButton>(2600)->click();
    EXPECT_TRUE(m_page->GroupOpen());
    for (int id : {1490, 1491, 1113})
        EXPECT_TRUE(Control<QWidget>(id)->isVisibleTo(m_page)) << id;
    EXPECT_FALSE(Control<QWidget>(1796)->isVisibleTo(m_page)); // "Test" stays hidden
    EXPECT_TRUE(m_page->CombFrame().measured);
}

// The geometry of the comb panel: each column covers rate x zoom / (200 W) Hz and shows the bin
// trunc(j x zoom x N / (200 W)).
TEST(CombPanelGeometry, ColumnsBinsAndFrequencies)
{
    CombPanelGeometry g;
    g.width = 200;
    g.height = 100;
    g.rate = 20000;
    g.zoom = 10; // 0 .. 1000 Hz
    g.frameSize = 512;
    EXPECT_EQ(CombPanelTopHz(g), 1000);
    const struct {
        int column, low, high, bin;
    } cases[] = {{0, 0, 5, 0}, {1, 5, 10, 0}, {39, 195, 200, 4}, {199, 995, 1000, 25}};
    for (const auto& c : cases) {
        EXPECT_EQ(CombColumnLowHz(g, c.column), c.low) << c.column;
        EXPECT_EQ(CombColumnHighHz(g, c.column), c.high) << c.column;
        EXPECT_EQ(CombColumnBin(g, c.column), c.bin) << c.column;
    }
    EXPECT_EQ(CombFrequencyColumn(g, 500), 100);
    EXPECT_EQ(CombFrequencyColumn(g, 1000), -1);
    EXPECT_EQ(CombFrequencyColumn(g, -1), -1);
}

// The comb spectrum: bars in the comb colour inside [GenMinHarm, GenMaxHarm], darker outside, the
// harmonics as white bars; a harmonic lying below the first column does not hide the ones after it.
TEST(CombPanelPainting, SpectrumBandsAndHarmonics)
{
    CombPanelGeometry g;
    g.width = 200;
    g.height = 100;
    g.rate = 20000;
    g.zoom = 10;
    g.frameSize = 512;
    CombWorkbenchFrame frame;
    frame.measured = true;
    frame.rate = g.rate;
    frame.frameSize = g.frameSize;
    frame.spectrum.assign(256, 30);
    frame.harmonics = {{0, 90}, {200, 60}, {400, 50}};
    QImage image(g.width, g.height, QImage::Format_RGB32);
    QPainter painter(&image);
    PaintCombSpectrum(painter, g, frame, 200, 600, 0xFF00FF);
    painter.end();
    const int bottom = g.height - 1;
    EXPECT_EQ(image.pixel(30, bottom), QColor::fromRgb(0xFF00FF >> 1).rgb()); // 150 Hz: below GenMinHarm
    EXPECT_EQ(image.pixel(60, bottom), QColor::fromRgb(0xFF00FF).rgb());      // 300 Hz: inside
    EXPECT_EQ(image.pixel(150, bottom), QColor::fromRgb(0xFF00FF >> 1).rgb()); // 750 Hz: above GenMaxHarm
    EXPECT_EQ(image.pixel(60, g.height - 40), qRgb(0, 0, 0));                  // a 30 dB bar is 30 high
    // 200 Hz lies in column 39 (195 < 200 <= 200), 400 Hz in column 79: white bars of their levels.
    EXPECT_EQ(image.pixel(39, g.height - 55), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(79, g.height - 45), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(79, g.height - 55), qRgb(0, 0, 0));
    // A frame that could not be measured leaves the panel black.
    QImage blank(g.width, g.height, QImage::Format_RGB32);
    QPainter p2(&blank);
    PaintCombSpectrum(p2, g, CombWorkbenchFrame{}, 200, 600, 0xFF00FF);
    p2.end();
    EXPECT_EQ(blank.pixel(60, bottom), qRgb(0, 0, 0));
}

// The window preview: the modulated window over W - 10 points, 5 pixels in from the left; a Hann
// window brings the curve to the centre row at its ends, the rectangle does not.
TEST(WindowPreview, ShapeOfTheWindow)
{
    const QSize size(110, 61);
    const auto rowsAt = [&](int window, int x) {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        PaintWindowPreview(painter, size, window, 4096, 8000);
        painter.end();
        int lo = size.height(), hi = -1;
        for (int y = 0; y < size.height(); ++y)
            if (qBlue(image.pixel(x, y)) > 100) {
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
        return std::pair{lo, hi};
    };
    const auto [hannLo, hannHi] = rowsAt(2, 6);
    EXPECT_GE(hannLo, 27);
    EXPECT_LE(hannHi, 33);
    // The rectangle reaches far from the centre near the left edge (sin of 2.56 rad per point).
    bool far = false;
    for (int x = 6; x < 12; ++x) {
        const auto [lo, hi] = rowsAt(0, x);
        far = far || lo < 20 || hi > 40;
    }
    EXPECT_TRUE(far);
}

// The resolution readouts: one entry per pass, the bin width doubling and the frame time halving.
TEST(GroomingReadouts, ResolutionAndChannelBand)
{
    EXPECT_EQ(FrequencyResolutionText(22050, 512, 3), QStringLiteral("Freq resol: / 43 Hz / 86 Hz / 172 Hz "));
    EXPECT_EQ(TimeResolutionText(22050, 512, 3), QStringLiteral("Time resol: / 23 ms / 11 ms / 5 ms "));
    EXPECT_EQ(FrequencyResolutionText(0, 0, 1), QStringLiteral("Freq resol: / 0 Hz "));
    EXPECT_EQ(TimeResolutionText(0, 512, 1), QStringLiteral("Time resol: / 0 ms "));
    EXPECT_EQ(ChannelBandText(300, 8000, 500, 0, 0), QStringLiteral("300 Hz - 8000 Hz"));
    EXPECT_EQ(ChannelBandText(300, 8000, 500, 0, 2), QStringLiteral("800 Hz - 1300 Hz"));
    EXPECT_EQ(ChannelBandText(300, 8000, 500, 50, 3), QStringLiteral("800 Hz - 1050 Hz"));
}

// Leaving the page switches the pane's per-column peak display ("Test") off again.
TEST_F(GroomingPageTest, LeavingClearsThePeakDisplay)
{
    OpenTone(150, 22050, 0.3);
    Control<QPushButton>(1796)->click(); // "Test" (hidden)
    EXPECT_EQ(View().ShowHarmonicPeaks, 1);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SMOOTHING));
    EXPECT_EQ(View().ShowHarmonicPeaks, 0);
    EXPECT_EQ(m_frame->m_nLastPageLeft, PAGE_GROOMING);
}

// "Brush" makes the spectral brush the global method and shows the Fo page on its brush tab; leaving
// the brush (another tab, another page) gives the user's method back, with the search settings the
// brush's defaults overwrote, except those the user changed while brushing. A method the user chooses
// from the list meanwhile is his choice and stays.
TEST_F(GroomingPageTest, BrushLendsTheGlobalMethodUntilTheBrushIsLeft)
{
    ShowFrame(QSize(1600, 1000));
    OpenTone(150, 22050);
    CPageFzero* fo = m_frame->GetPageAs<CPageFzero>(PAGE_FZERO);
    ASSERT_NE(fo, nullptr);
    CAudioBuffer& a = Doc().m_audio;
    const auto pressOn = [](QWidget* w, QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &release);
        QApplication::processEvents();
    };
    const auto clickTab = [&](int method) {
        QTabBar* bar = fo->Sheet()->tabBar();
        pressOn(bar, bar->tabRect(method).center());
        ASSERT_EQ(fo->Sheet()->currentIndex(), method);
    };
    const auto key = [](QWidget* w, int k) {
        w->setFocus();
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
        QApplication::processEvents();
    };
    const auto slider = [fo](int id) { return fo->findChild<QSlider*>(QStringLiteral("IDC_%1").arg(id)); };

    enum Leave { OtherTab, OtherPage, ChosenFromTheList };
    for (Leave leave : {OtherTab, OtherPage, ChosenFromTheList}) {
        SCOPED_TRACE(int(leave));
        // The user's method: AMDF, chosen in the list on its tab, with its own Fo range.
        ASSERT_TRUE(m_frame->SetActivePage(PAGE_FZERO));
        clickTab(FOMETHOD_AMDF);
        slider(1363)->setValue(90);
        slider(1364)->setValue(600);
        auto* methods = fo->findChild<QComboBox*>(QStringLiteral("IDC_1645"));
        ASSERT_NE(methods, nullptr);
        key(methods, Qt::Key_Home);
        key(methods, Qt::Key_Down);
        ASSERT_EQ(methods->currentText(), QStringLiteral("AMDF"));
        ASSERT_EQ(a.m_nGlobalMethod, FOMETHOD_AMDF);
        ASSERT_EQ(a.FZeroMin, 90);
        ASSERT_EQ(a.FZeroMax, 600);
        const TRACKINGSELECTION global = a.m_globalSettings;

        // "Brush": the brush is the global method, on the Fo page's brush tab, with its defaults.
        ASSERT_TRUE(m_frame->SetActivePage(PAGE_GROOMING));
        if (!Control<QPushButton>(1328)->isVisible())
            Control<QToolButton>(2600)->click();
        auto* brush = Control<QPushButton>(1328);
        ASSERT_TRUE(brush->isVisible());
        pressOn(brush, brush->rect().center());
        EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_FZERO);
        EXPECT_EQ(fo->Sheet()->currentIndex(), FOMETHOD_BRUSH);
        EXPECT_EQ(a.m_nGlobalMethod, FOMETHOD_BRUSH);
        EXPECT_EQ(a.m_globalSettings.FZeroTracking, FOMETHOD_BRUSH);
        EXPECT_EQ(methods->currentText(), QStringLiteral("Spectral Brush"));
        EXPECT_EQ(a.m_bBrushMode, 1);
        EXPECT_EQ(a.FZeroMin, 60);
        EXPECT_EQ(a.FZeroMax, 400);
        // While brushing the user narrows the range on the brush tab.
        slider(1374)->setValue(350);
        ASSERT_EQ(a.FZeroMax, 350);

        switch (leave) {
        case OtherTab:
            clickTab(FOMETHOD_COMB);
            break;
        case OtherPage:
            ASSERT_TRUE(m_frame->SetActivePage(PAGE_GROOMING));
            break;
        case ChosenFromTheList:
            key(methods, Qt::Key_Home); // "Spectral Comb"
            ASSERT_EQ(a.m_nGlobalMethod, FOMETHOD_COMB);
            ASSERT_TRUE(m_frame->SetActivePage(PAGE_GROOMING));
            break;
        }
        EXPECT_EQ(a.m_bBrushMode, 0);
        EXPECT_EQ(a.FZeroMax, 350) << "changed while brushing";
        if (leave == ChosenFromTheList) {
            EXPECT_EQ(a.m_nGlobalMethod, FOMETHOD_COMB);
            EXPECT_EQ(a.FZeroMin, 60);
            continue;
        }
        EXPECT_EQ(a.m_nGlobalMethod, FOMETHOD_AMDF);
        EXPECT_EQ(a.m_globalSettings.FZeroTracking, global.FZeroTracking);
        EXPECT_EQ(a.m_globalSettings.FZeroMin, global.FZeroMin);
        EXPECT_EQ(a.FZeroMin, 90);
    }
}

} // namespace

// The window list carries its choice to the whole sound when the page's own "All" is on, or when the
// Fo page's "All" is on; with both off it stays with the current range.
TEST_F(GroomingPageTest, WindowListFollowsEitherAll)
{
    OpenTone(150, 22050, 0.5);
    ShowFrame(QSize(1400, 900));
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_GROOMING));
    CAudioBuffer& a = Doc().m_audio;
    auto* fo = m_frame->GetPageAs<CPageFzero>(PAGE_FZERO);
    ASSERT_NE(fo, nullptr);
    auto* list = Control<QComboBox>(2096);
    ASSERT_NE(list, nullptr);
    Control<QCheckBox>(2087)->click();
    ASSERT_FALSE(m_page->AllOn());

    const struct {
        int foAll;
        int choice;
        bool global;
    } cases[] = {{0, 4, false}, {1, 1, true}, {0, 6, false}};
    for (const auto& c : cases) {
        fo->m_nAll = c.foAll;
        const int before = a.m_globalSettings.ProcessWindowType;
        list->setCurrentIndex(c.choice);
        emit list->activated(c.choice);
        EXPECT_EQ(a.ProcessWindowType, c.choice);
        EXPECT_EQ(a.m_currentSettings.ProcessWindowType, c.choice);
        EXPECT_EQ(a.m_globalSettings.ProcessWindowType, c.global ? c.choice : before) << c.choice;
    }
}
