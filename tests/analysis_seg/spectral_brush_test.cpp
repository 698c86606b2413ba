#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/audio_buffer_fo.h"
#include "analysis/spectral_brush.h"
#include "app/audio_buffer.h"
#include "seg_fixtures.h"

namespace {
constexpr int kRate = 16000;

// Brush peak lists of a signal over its whole length at `columns` columns.
CBrushPeaks Peaks(const std::vector<int16_t>& s, int columns, int frameSize = 512)
{
    CBrushPeaks brush;
    EXPECT_TRUE(brush.Compute(segtest::View16(s), kRate, frameSize, 2, CFoSettings{}, 0, uint32_t(s.size()),
                              columns));
    return brush;
}
} // namespace

// The column peaks of a harmonic complex lie on its harmonics, below GenMaxHarm.
TEST(SpectralBrush, ColumnPeaksLieOnTheHarmonics)
{
    const std::vector<int16_t> s = testkit::HarmonicComplex(200, 1.0, kRate, 1, 10);
    const CBrushPeaks brush = Peaks(s, 100, 1024);
    ASSERT_EQ(brush.Peaks().size(), 102u);
    const PEAKARRAY& column = brush.Peaks()[50];
    ASSERT_GE(column.Count(), 4);
    for (int p = 0; p < column.Count(); ++p) {
        const int f = column.Frequency(p);
        const double rank = std::round(f / 200.0);
        EXPECT_NEAR(f, rank * 200.0, 200.0 * 0.1) << p;
        EXPECT_LT(f, CFoSettings{}.GenMaxHarm);
        EXPECT_GE(column.Level(p), 0);
    }
    // The spectra are kept for the redraw only; the lists stay.
    EXPECT_EQ(brush.ColumnLevels(50).size(), 512u);
    CBrushPeaks released = brush;
    released.Free();
    EXPECT_TRUE(released.ColumnLevels(50).empty());
    EXPECT_EQ(released.Peaks()[50].Count(), column.Count());
}

// Harmonic complexes at known Fo: the brush finds each within 2 %.
TEST(SpectralBrush, FindsTheFoOfHarmonicComplexes)
{
    for (double fo : {120.0, 180.0, 250.0}) {
        const std::vector<int16_t> s = testkit::HarmonicComplex(fo, 1.0, kRate, 1, 15);
        const CBrushPeaks brush = Peaks(s, 400);
        CCombState state;
        const int found = ComputeBrushFo(brush, kRate / 2, 10, kRate, CFoSettings{}, state);
        EXPECT_NEAR(found, fo, fo * 0.02) << fo;
        EXPECT_GT(state.HarmonicPeakList.count, 0u) << fo;
    }
}

// With one column no step column exists: no hit, no template peak, no Fo. Silence and a noisy
// frame (zero crossings above VoisSeuil) give none either.
TEST(SpectralBrush, NoFoWithoutConfirmation)
{
    const std::vector<int16_t> s = testkit::HarmonicComplex(200, 1.0, kRate, 1, 15);
    CCombState state;
    const CBrushPeaks one = Peaks(s, 1);
    EXPECT_EQ(ComputeBrushFo(one, kRate / 2, 10, kRate, CFoSettings{}, state), 0);
    EXPECT_EQ(state.HarmonicPeakList.count, 0u);
    const CBrushPeaks many = Peaks(s, 400);
    EXPECT_EQ(ComputeBrushFo(many, kRate / 2, CFoSettings{}.VoisSeuil + 1, kRate, CFoSettings{}, state), 0);
    const CBrushPeaks silent = Peaks(testkit::Silence(1.0, kRate), 400);
    EXPECT_EQ(ComputeBrushFo(silent, kRate / 2, 10, kRate, CFoSettings{}, state), 0);
    CBrushPeaks empty;
    EXPECT_EQ(ComputeBrushFo(empty, kRate / 2, 10, kRate, CFoSettings{}, state), 0);
    EXPECT_FALSE(empty.Compute(segtest::View16(s), kRate, 512, 2, CFoSettings{}, 100, 100, 400));
}

namespace {
PEAKARRAY List(std::initializer_list<int> frequencies)
{
    PEAKARRAY list;
    int n = 0;
    for (int f : frequencies) {
        list.values[2 * n] = f;
        list.values[2 * n + 1] = 40;
        ++n;
    }
    list.values[256] = n;
    return list;
}
std::vector<int> Frequencies(const PEAKARRAY& list)
{
    std::vector<int> out;
    for (int p = 0; p < list.Count(); ++p)
        out.push_back(list.Frequency(p));
    return out;
}
} // namespace

// Tone removal: a track is removed once a non-matching peak is met after more than u columns of
// matches; a track whose match is the first peak of every following column is never removed.
TEST(SpectralBrush, ToneRemovalRule)
{
    const struct {
        const char* name;
        std::vector<PEAKARRAY> lists;
        std::vector<std::vector<int>> expected;
    } cases[] = {
        {"removed",
         {List({500}), List({500}), List({503}), List({500}), List({100, 500}), List({500})},
         {{}, {}, {}, {500}, {100, 500}, {500}}},
        {"first peak everywhere",
         {List({500}), List({500}), List({500}), List({500}), List({500})},
         {{500}, {500}, {500}, {500}, {500}}},
        {"behind a steady lower peak",
         {List({500, 900}), List({500, 900}), List({500, 900}), List({500, 900}), List({500, 900})},
         {{500}, {500}, {500}, {500, 900}, {500, 900}}},
        {"too short",
         {List({500}), List({500}), List({100, 500}), List({700})},
         {{500}, {500}, {100, 500}, {700}}},
    };
    for (const auto& c : cases) {
        CBrushPeaks brush;
        brush.settings.ToneDelta = 6;
        brush.SetColumnPeaks(c.lists);
        brush.RemoveTones(2);
        for (size_t col = 0; col < c.expected.size(); ++col)
            EXPECT_EQ(Frequencies(brush.Peaks()[col]), c.expected[col]) << c.name << " column " << col;
    }
}

// A column keeps at most its first 128 peaks, the lowest in frequency.
TEST(SpectralBrush, ColumnKeepsTheFirst128Peaks)
{
    // Noise has a peak every few bins: far more than 128 below GenMaxHarm with a large frame.
    const std::vector<int16_t> s = testkit::Noise(1.0, kRate, 8000.0);
    CFoSettings settings;
    settings.GenMaxHarm = 8000;
    settings.SNRatio = 0;
    CBrushPeaks brush;
    brush.settings.EnhanceSpectrum = 0;
    ASSERT_TRUE(brush.Compute(segtest::View16(s), kRate, 4096, 2, settings, 0, kRate, 10));
    const PEAKARRAY& list = brush.Peaks()[5];
    ASSERT_EQ(list.Count(), 128);
    EXPECT_LT(list.Frequency(127), 4000);
    for (int p = 1; p < 128; ++p)
        EXPECT_GT(list.Frequency(p), list.Frequency(p - 1));
}

// Through the sound buffer: the pane's redraw computes the lists when the brush is in use, and Fo
// method 4 then finds the Fo; without the lists it finds none.
TEST(SpectralBrush, MethodFourThroughTheDispatcher)
{
    CAudioBuffer buffer;
    testkit::FillBuffer(buffer, testkit::HarmonicComplex(200, 1.0, kRate, 1, 15), kRate);
    TRACKINGSELECTION record = buffer.m_globalSettings;
    record.FZeroTracking = 4;
    int intensity = 0, zc = 0, used = -1;
    EXPECT_EQ(ComputeBrushPeaks(buffer, 0, kRate, 400), 1); // not in use: nothing computed
    EXPECT_FALSE(buffer.m_brush.IsComputed());
    EXPECT_EQ(buffer.ComputeFZeroAtPosition(kRate / 2, intensity, zc, record, used), 0);

    buffer.m_globalSettings.FZeroTracking = 4;
    ASSERT_EQ(ComputeBrushPeaks(buffer, 0, kRate, 400), 1);
    EXPECT_TRUE(buffer.m_brush.IsComputed());
    const int fo = buffer.ComputeFZeroAtPosition(kRate / 2, intensity, zc, record, used);
    EXPECT_NEAR(fo, 200, 4);
    EXPECT_EQ(used, 4);
    EXPECT_EQ(buffer.m_bBrushMode, 0);
    FreeBrushPeaks(buffer);
    EXPECT_FALSE(buffer.m_brush.IsComputed());
}

// The brush compared with the method in force (the "B" box under "Multi method"): the redraw
// computes the lists although no setting uses the brush, and the compared brush finds the Fo.
TEST(SpectralBrush, ComparedBrushHasItsLists)
{
    CAudioBuffer buffer;
    testkit::FillBuffer(buffer, testkit::HarmonicComplex(200, 1.0, kRate, 1, 15), kRate);
    ASSERT_NE(buffer.m_globalSettings.FZeroTracking, 4);
    ASSERT_NE(buffer.FZeroTracking, 4);
    ASSERT_EQ(ComputeBrushPeaks(buffer, 0, kRate, 400, true), 1);
    EXPECT_TRUE(buffer.m_brush.IsComputed());
    TRACKINGSELECTION record = buffer.m_globalSettings;
    record.FZeroTracking = 4;
    int intensity = 0, zc = 0, used = -1;
    EXPECT_NEAR(buffer.ComputeFZeroAtPosition(kRate / 2, intensity, zc, record, used), 200, 4);
    FreeBrushPeaks(buffer);
}
