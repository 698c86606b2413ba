// The spectrogram passes besides the column pass: levels interpolated in time between per-frame
// spectra, the live column of a recording, the read-back of a painted level, and columns of the
// processed signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "display/spectrogram_colors.h"
#include "display/spectrogram_columns.h"
#include "display/spectrogram_passes.h"
#include "tests/common/signal_kit.h"

namespace {
constexpr COLORREF Rgb(int r, int g, int b)
{
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}

// A full-band map of eight rows that reads a flat spectrum as value = 5 x level of the spectrum.
SpectroRowMap FlatMap()
{
    SpectroBand band;
    band.height = 8;
    band.bottom = 8;
    return BuildSpectroRowMap(SpectroKind::Fourier, band, 0, 100, 16, 16, 22050, 0, 0, 5);
}

PcmChannelView ViewOf(const std::vector<int16_t>& samples)
{
    PcmChannelView v;
    v.data = reinterpret_cast<const uint8_t*>(samples.data());
    v.frames = uint32_t(samples.size());
    return v;
}
} // namespace

TEST(SpectrogramInterpolatedPass, LevelsMoveLinearlyBetweenFramesAndStopAtTheFirstMissingFrame)
{
    const SpectroRowMap map = FlatMap();
    // Frame t (every 100 samples) holds the flat value 20 t; frames from 6 on have no spectrum.
    std::vector<std::vector<int16_t>> frames(6);
    for (int t = 0; t < 6; ++t)
        frames[size_t(t)].assign(16, int16_t(20 * t));
    const SpectroFrameSource source = [&](uint32_t t, uint32_t& position) -> const int16_t* {
        position = t * 100;
        return t < frames.size() ? frames[t].data() : nullptr;
    };
    // 100 columns over samples 0..1000: column x shows sample 10 x.
    const std::vector<int> levels = InterpolatedSpectroLevels(map, 100, 0, 1000, 100, source);
    const int rows = int(map.rows.size());
    ASSERT_EQ(levels.size(), size_t(100 * rows));
    const struct {
        int column;
        int level; // -1: not painted
    } cases[] = {
        {0, -1},  // column 0 is never painted
        {1, 2},   // from 0 (no frame before) toward frame 1's 100: value 10
        {9, 18},  // value 90
        {10, 20}, // at frame 1
        {15, 30}, // halfway from frame 1 (100) to frame 2 (200)
        {49, 98}, // nine tenths from frame 4 to frame 5
        {50, -1}, // frame 6 has no spectrum: the pass stops
        {99, -1},
    };
    for (const auto& c : cases)
        for (int r = 0; r < rows; ++r)
            EXPECT_EQ(levels[size_t(c.column * rows + r)], c.level) << "column " << c.column << " row " << r;

    // A next frame that starts at sample 0 ends the pass at once.
    const SpectroFrameSource atZero = [&](uint32_t, uint32_t& position) -> const int16_t* {
        position = 0;
        return frames[1].data();
    };
    const std::vector<int> none = InterpolatedSpectroLevels(map, 100, 0, 1000, 100, atZero);
    EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](int v) { return v == -1; }));
}

TEST(SpectrogramLivePass, ColumnLevelsUseADivisorOfFourAndCapAt255)
{
    const SpectroRowMap map = FlatMap();
    const struct {
        int mode;
        int16_t value; // flat spectrum: row value 5 x this
        COLORREF colour;
    } cases[] = {
        {1, 40, Rgb(205, 205, 205)},                                      // level 200 / 4 = 50
        {1, 300, Rgb(0, 0, 0)},                                           // level 375 held at 255: black
        {1, -3, Rgb(255, 255, 255)},                                      // negative: level 0
        {2, 300, Rgb(0xC0, 0xE0, 0xE0)},                                  // level 255 bit-coded
        {3, 300, SpectroColorTable[127]}, {3, 40, SpectroColorTable[25]}, // level 50 -> entry 25
    };
    for (const auto& c : cases) {
        const std::vector<int16_t> spectrum(16, c.value);
        const std::vector<COLORREF> column = LiveSpectroColumnColours(map, c.mode, spectrum.data());
        ASSERT_EQ(column.size(), map.rows.size());
        for (COLORREF colour : column)
            EXPECT_EQ(colour, c.colour) << "mode " << c.mode << " value " << c.value;
    }

    const struct {
        int column, width;
        bool rightToLeft, looping;
        int x;
    } places[] = {
        {5, 100, false, false, 5},
        {5, 100, true, false, 95},
        {5, 100, false, true, 99}, // the looping display always fills its right edge
        {60, 100, true, true, 99},
    };
    for (const auto& p : places)
        EXPECT_EQ(LiveSpectroColumnX(p.column, p.width, p.rightToLeft, p.looping), p.x) << p.column;
}

TEST(SpectrogramReadBack, ImagePointsAndLevelsOfColours)
{
    const SpectroFrequencySpan span{0.0, 5000.0};
    const struct {
        uint32_t offset;
        double frequency;
        bool inside;
        int gx, gy;
    } points[] = {
        {500, 2500.0, true, 50, 25}, {0, 5000.0, true, 0, 0}, {500, 49.9, false, 0, 0}, // below 50 Hz
        {500, 5001.0, false, 0, 0},                                                     // above the band
        {1000, 2500.0, false, 0, 0}, // past the image's width
    };
    for (const auto& p : points) {
        int gx = 0, gy = 0;
        EXPECT_EQ(SpectroImagePoint(100, 50, 1000, span, p.offset, p.frequency, gx, gy), p.inside)
            << p.offset << " " << p.frequency;
        if (p.inside) {
            EXPECT_EQ(gx, p.gx);
            EXPECT_EQ(gy, p.gy);
        }
    }
    // A band that starts above 0 Hz refuses the frequencies under it and places the others in it.
    int gx = 0, gy = 0;
    EXPECT_FALSE(SpectroImagePoint(100, 50, 1000, SpectroFrequencySpan{1000.0, 5000.0}, 0, 999.0, gx, gy));
    EXPECT_TRUE(SpectroImagePoint(100, 50, 1000, SpectroFrequencySpan{1000.0, 5000.0}, 0, 3000.0, gx, gy));
    EXPECT_EQ(gy, 25);

    const struct {
        int mode;
        COLORREF colour;
        int level;
    } levels[] = {
        {1, Rgb(255, 255, 255), 0},
        {1, Rgb(0, 0, 0), 0xFFFFFF / 128},
        {2, Rgb(0xC0, 0xE0, 0xE0), int(Rgb(0xC0, 0xE0, 0xE0) / 128)},
        {3, SpectroColorTable[127], int(SpectroColorTable[127] / 128)},
        {0, Rgb(10, 20, 30), 0},
    };
    for (const auto& l : levels)
        EXPECT_EQ(SpectroLevelFromColour(l.mode, l.colour), l.level) << l.mode;
    // The grey a level is painted with reads back in the order of the levels.
    EXPECT_LT(SpectroLevelFromColour(1, SpectroLevelColor(1, 40)),
              SpectroLevelFromColour(1, SpectroLevelColor(1, 200)));
}

TEST(SpectrogramColumns, ProcessedSignalIsAnalysedFromTheShownRangesStart)
{
    const int rate = 22050;
    const std::vector<int16_t> recording = testkit::Silence(1.0, rate);
    const std::vector<int16_t> processed = testkit::Sine(3000.0, 0.5, rate, 12000.0);
    SpectroPassRequest r;
    r.view = r.reference = ViewOf(recording);
    r.rate = rate;
    r.fftSize = 512;
    r.processed = true;
    r.processedView = ViewOf(processed);
    r.origin = 2000;

    SpectroColumn column;
    ComputeSpectroColumn(r, 6000, column);
    ASSERT_EQ(column.levels.size(), 256u);
    const auto peak = std::max_element(column.levels.begin(), column.levels.end());
    const size_t loudest = size_t(peak - column.levels.begin());
    const int peakLevel = *peak;
    EXPECT_NEAR(loudest * double(rate) / 512, 3000.0, 2 * double(rate) / 512);

    // Before the range's start the processed signal has nothing to show.
    ComputeSpectroColumn(r, 1000, column);
    EXPECT_TRUE(std::all_of(column.levels.begin(), column.levels.end(), [](int16_t v) { return v == 0; }));

    // Without the processed signal the column shows the recording (silence), and the cache tells
    // the two apart.
    SpectroPassRequest natural = r;
    natural.processed = false;
    ComputeSpectroColumn(natural, 6000, column);
    EXPECT_LT(column.levels[loudest], peakLevel - 30);
    EXPECT_NE(natural.Key(), r.Key());
}
