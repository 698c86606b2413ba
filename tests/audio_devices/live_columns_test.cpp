// The live display's columns: when each column is complete, what it holds, and the pixel heights
// of the live curves.
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

#include "audio_io/live_columns.h"
#include "audio_io/playback_engine.h"
#include "common/scripted_analysis.h"
#include "common/signal_kit.h"

namespace {

// Fo is the sample position / 10 at 8000 Hz, and the smoothing ring delays by one value.
struct LiveScript : ScriptedAnalysis {
    LiveScript()
    {
        rate = 8000;
        fftSize = 512;
        fzeroMax = 400;
        intensity = 55;
        zeroCrossings = 0;
        reportedMethod = 2;
        delay = 1;
    }
    TRACKINGSELECTION SettingsAt(uint32_t) override { return {}; }
    int Fo(int position, const TRACKINGSELECTION&) override { return position / 10; }
};

} // namespace

TEST(LiveColumns, ColumnsWaitForTheirFramesAndAreComputedOnce)
{
    std::vector<int16_t> samples(8000, 0);
    CAudioBuffer audio;
    testkit::FillBuffer(audio, samples, 8000, 1);
    LiveScript analysis;
    CLiveColumns live;
    live.Begin(0, 8000, 100, &analysis); // 80 frames per column
    EXPECT_EQ(live.Lag(), 512u);

    struct Step {
        uint32_t available;
        int waveColumns, analysedColumns;
        bool added;
    };
    const Step steps[] = {
        {79, 0, 0, false},      // the first column lacks its last frame
        {80, 1, 0, true},       // complete waveform, but the analysis frame has not arrived
        {80, 1, 0, false},      // the same frames again draw nothing
        {512, 6, 1, true},      // column 0's analysis frame [0, 512) is there
        {592, 7, 2, true},      // column 1 starts at 80
        {8000, 100, 94, true},  // the last six columns wait for frames past the screen
        {9000, 100, 94, false}, // frames past the sound's end do not exist
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.available);
        EXPECT_EQ(live.Advance(audio, s.available, 0, true), s.added);
        EXPECT_EQ(live.WaveColumns(), s.waveColumns);
        EXPECT_EQ(live.AnalysedColumns(), s.analysedColumns);
    }
    EXPECT_EQ(analysis.passes, 1);
    // Each column was analysed once, at its first frame, in order.
    ASSERT_EQ(analysis.positions.size(), 94u);
    for (size_t k = 0; k < analysis.positions.size(); ++k)
        EXPECT_EQ(analysis.positions[k], int(k * 80));
    // The Fo comes through the smoothing ring: one column late here.
    EXPECT_EQ(live.Columns()[0].fzero, 0);
    EXPECT_EQ(live.Columns()[5].fzero, 4 * 80 / 10);
    EXPECT_EQ(live.Columns()[5].method, 2);
    EXPECT_EQ(live.Columns()[5].intensity, 55);

    // A new screen starts empty and ends the previous pass.
    live.Begin(4000, 4000, 50, &analysis);
    EXPECT_EQ(analysis.ends, 1);
    EXPECT_EQ(live.WaveColumns(), 0);
    EXPECT_EQ(live.ColumnSample(1), 4080u);
    live.Advance(audio, 4600, 0, true);
    EXPECT_EQ(live.AnalysedColumns(), 2);
    EXPECT_EQ(analysis.passes, 2);
    live.End();
    EXPECT_EQ(analysis.ends, 2);
    live.End();
    EXPECT_EQ(analysis.ends, 2) << "a pass ends once";
}

TEST(LiveColumns, ATakeInPlaceIsAnalysedALagBehindItsPosition)
{
    std::vector<int16_t> samples(40000, 0);
    CAudioBuffer audio;
    testkit::FillBuffer(audio, samples, 8000, 1);
    struct Case {
        const char* what;
        uint32_t begin, span;
        int width, firstColumn, frame;
        uint32_t minLag;
        uint32_t lag;
        int lagColumns; // columns between the position's column and the newest analysed one
    };
    const Case cases[] = {
        {"1024 frames at 64 per column", 0, 8192, 128, 0, 512, kInPlaceRecordLag, 1024, 16},
        {"1024 frames at 32 per column", 0, 8192, 256, 0, 512, kInPlaceRecordLag, 1024, 32},
        {"1024 frames at 256 per column", 0, 16384, 64, 0, 512, kInPlaceRecordLag, 1024, 4},
        {"a range from column 20 of a later screen", 4000, 8192, 128, 20, 512, kInPlaceRecordLag, 1024, 16},
        {"a longer frame is waited for whole", 0, 8192, 128, 0, 2048, kInPlaceRecordLag, 2048, 32},
        {"a screen of its own waits for its frame only", 0, 8192, 128, 0, 512, 0, 512, 8},
        {"more frames than columns per column", 0, 1024, 512, 0, 512, kInPlaceRecordLag, 1024, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LiveScript analysis;
        analysis.fftSize = c.frame;
        CLiveColumns live;
        live.Begin(c.begin, c.span, c.width, &analysis, c.firstColumn, c.minLag);
        EXPECT_EQ(live.Lag(), c.lag);
        EXPECT_EQ(live.LagColumns(), c.lagColumns);
        const uint32_t step = c.span / uint32_t(c.width);
        const uint32_t first = live.ColumnSample(c.firstColumn);
        // Nothing is analysed until the lag has passed the range's first column.
        live.Advance(audio, first + c.lag - 1, 0, true);
        EXPECT_EQ(live.AnalysedColumns(), c.firstColumn);
        for (const uint32_t past : {0u, 1u, step - 1, step, 3 * step + 5, 7 * step}) {
            const uint32_t position = first + c.lag + past;
            if (position > c.begin + c.span)
                continue;
            SCOPED_TRACE(past);
            live.Advance(audio, position, 0, true);
            const int newest = live.AnalysedColumns() - 1;
            const int positionColumn = int(uint64_t(position - c.begin) * uint64_t(c.width) / c.span);
            EXPECT_EQ(positionColumn - newest, c.lagColumns);
            // The newest analysed column's frame lies wholly in what has been recorded.
            EXPECT_LE(live.ColumnSample(newest) + uint32_t(c.frame), position);
        }
        // Each analysed column was analysed at its own first frame, in order.
        for (size_t i = 0; i < analysis.positions.size(); ++i)
            EXPECT_EQ(analysis.positions[i], int(live.ColumnSample(c.firstColumn + int(i))));
    }
}

TEST(LiveColumns, ATakesColumnsAndTheZoomedPanesPagesPutEveryFrameInTheSameColumn)
{
    // A take drawn in place over a zoomed pane: the pane turns its pages by its visible width as the
    // take's newest whole column passes them. Both must put a frame in the same column, else the
    // page turns one column late and the newest column is drawn just outside the shown part.
    struct Case {
        const char* what;
        uint32_t begin, span;
        int width, visible;
    };
    const Case cases[] = {
        {"a little over 8 frames per column", 1000, 22050, 2704, 676},
        {"fewer frames than columns", 0, 8000, 10960, 2740},
        {"whole frames per column", 0, 8000, 1600, 400},
        {"a range from the middle of a later screen", 30000, 9973, 3001, 691},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLiveColumns live;
        live.Begin(c.begin, c.span, c.width, nullptr);
        UpperPanePages pages;
        pages.pane = IPlaybackNotify::UpperPaneGeometry{
            c.begin, c.begin + c.span, c.width, 0, c.visible, 4, 0, false, c.width - c.visible};
        // Each frame lies in the column the live columns read it for.
        int misplaced = 0;
        for (uint32_t f = c.begin; f < c.begin + c.span; ++f) {
            const int k = pages.Column(f);
            misplaced += !(k >= 0 && k < c.width && live.ColumnSample(k) <= f && f < live.ColumnSample(k + 1));
        }
        EXPECT_EQ(misplaced, 0);

        // Frame by frame, the take's newest whole column is on the page the pane turned to.
        std::vector<int16_t> samples(c.begin + c.span, 100);
        CAudioBuffer audio;
        testkit::FillBuffer(audio, samples, 8000, 1);
        const uint32_t start = c.begin + c.span / 7;
        live.Begin(c.begin, c.span, c.width, nullptr, pages.Column(start));
        pages.Start(start);
        int outside = 0, shownColumns = 0;
        for (uint32_t drawn = start + 1; drawn <= c.begin + c.span; ++drawn) {
            pages.FollowTake(drawn, start);
            live.Advance(audio, drawn, 0, false);
            const int newest = live.WaveColumns() - 1;
            if (newest < live.FirstColumn())
                continue;
            ++shownColumns;
            outside += newest < pages.offset || newest >= pages.offset + c.visible;
        }
        EXPECT_GT(shownColumns, 0);
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(live.WaveColumns(), c.width) << "the take reached the range's end";
    }
}

TEST(LiveColumns, AJumpOfMoreThanFourColumnsDrawsOnlyTheNewest)
{
    // 80 frames per column. Each column opens with 16 frames far below the zero line, so a column
    // read whole has a deep minimum and one read from its last 64 frames has none.
    std::vector<int16_t> samples(8000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(i % 80 < 16 ? -1000 - int(i / 80) : int(i % 80));
    CAudioBuffer audio;
    testkit::FillBuffer(audio, samples, 8000, 1);
    LiveScript analysis; // analysed columns wait for 512 frames past their first
    CLiveColumns live;
    live.Begin(0, 8000, 100, &analysis, 2);
    EXPECT_EQ(live.WaveColumns(), 2) << "the columns before the first are never computed";

    struct Step {
        uint32_t available;
        int waveColumns, analysedColumns;
        std::vector<int> waveSkipped, analysisSkipped; // columns left out by this step
    };
    const Step steps[] = {
        {400, 5, 2, {}, {}},                                 // three new columns
        {720, 9, 3, {}, {}},                                 // four new columns: a jump of four draws all
        {1200, 15, 9, {9, 10, 11, 12, 13}, {3, 4, 5, 6, 7}}, // six: only the newest of each
        {1280, 16, 10, {}, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.available);
        EXPECT_TRUE(live.Advance(audio, s.available, 0, true, 4));
        EXPECT_EQ(live.WaveColumns(), s.waveColumns);
        EXPECT_EQ(live.AnalysedColumns(), s.analysedColumns);
    }
    const std::vector<LiveColumn>& c = live.Columns();
    const Step& jump = steps[2];
    for (int k = 2; k < 16; ++k) {
        SCOPED_TRACE(k);
        const bool waveOut = std::count(jump.waveSkipped.begin(), jump.waveSkipped.end(), k) > 0;
        EXPECT_EQ(c[size_t(k)].waveSkipped, waveOut);
        if (waveOut)
            EXPECT_EQ(c[size_t(k)].waveMin, 0);
        else if (k == 14)
            EXPECT_EQ(c[size_t(k)].waveMin, 0) << "the column after the jump reads its last 64 frames only";
        else
            EXPECT_EQ(c[size_t(k)].waveMin, -1000 - k) << "a column drawn in step is read whole";
        EXPECT_EQ(c[size_t(k)].waveMax, waveOut ? 0 : 79);
        const bool analysisOut = std::count(jump.analysisSkipped.begin(), jump.analysisSkipped.end(), k) > 0;
        EXPECT_EQ(c[size_t(k)].analysisSkipped, analysisOut);
    }
    // Only the columns drawn were analysed, each once, from the first computed column on.
    EXPECT_EQ(analysis.positions, (std::vector<int>{160, 640, 720}));

    // Without a limit every column is computed, however far the frames reach.
    live.Begin(0, 8000, 100, &analysis);
    live.Advance(audio, 4000, 0, true);
    EXPECT_EQ(live.WaveColumns(), 50);
    EXPECT_TRUE(std::none_of(c.begin(), c.begin() + 50, [](const LiveColumn& x) { return x.waveSkipped; }));
    EXPECT_EQ(c[20].waveMin, -1020);
}

TEST(LiveColumns, WaveformExtremesOfTheShownChannelFromAtMost256Frames)
{
    // 600 frames per column: a spike past the 256th frame of a column is not read.
    struct Case {
        const char* name;
        int channels;
        int channel;
        int bytes;
    };
    const Case cases[] = {
        {"16-bit mono", 1, 0, 2},
        {"16-bit stereo, right channel", 2, 1, 2},
        {"8-bit mono", 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int frames = 1200;
        std::vector<int> values(size_t(frames), 0);
        values[10] = 100;  // column 0's maximum
        values[200] = -40; // column 0's minimum
        values[300] = 120; // beyond the 256 frames read of column 0
        values[600] = 20;  // column 1: only a positive value, the minimum stays 0
        CAudioBuffer audio;
        if (c.bytes == 2) {
            std::vector<int16_t> s;
            for (int v : values)
                for (int ch = 0; ch < c.channels; ++ch)
                    s.push_back(int16_t(ch == c.channel ? v * 100 : -30000));
            testkit::FillBuffer(audio, s, 8000, c.channels);
        } else {
            ASSERT_TRUE(audio.SetFormatAndAllocate(0, 8000, 1, 1, 1));
            for (int i = 0; i < frames; ++i)
                audio.Samples()[i] = uint8_t(values[size_t(i)] + 128);
            audio.m_nValidFrames = uint32_t(frames);
        }
        const int scale = c.bytes == 2 ? 100 : 1;
        CLiveColumns live;
        live.Begin(0, uint32_t(frames), 2, nullptr);
        EXPECT_TRUE(live.Advance(audio, uint32_t(frames), c.channel, true));
        ASSERT_EQ(live.WaveColumns(), 2);
        EXPECT_EQ(live.Columns()[0].waveMax, 100 * scale);
        EXPECT_EQ(live.Columns()[0].waveMin, -40 * scale);
        EXPECT_EQ(live.Columns()[1].waveMax, 20 * scale);
        EXPECT_EQ(live.Columns()[1].waveMin, 0);
        // Without an analysis the columns still complete, with no Fo.
        EXPECT_EQ(live.Columns()[0].fzero, 0);
    }
}

TEST(LiveColumns, HeightsOfTheLiveCurves)
{
    // Waveform: 8-bit values over 50, 16-bit over 12800, truncated toward zero.
    EXPECT_EQ(LiveWaveHeight(50, 1, 40), 40);
    EXPECT_EQ(LiveWaveHeight(-25, 1, 40), -20);
    EXPECT_EQ(LiveWaveHeight(12800, 2, 40), 40);
    EXPECT_EQ(LiveWaveHeight(-6399, 2, 40), -19);
    // Fo: the top value is FZeroMax x (1000 - size) / 1000 at the baseline's height.
    EXPECT_EQ(LiveFZeroHeight(250, 200, 0, 500), 100);
    EXPECT_EQ(LiveFZeroHeight(450, 200, 100, 500), 200);
    EXPECT_EQ(LiveFZeroHeight(100, 200, 1000, 500), 0) << "no scale: nothing drawn";
    // Intensity: 80 dB at the curve height x size / 100.
    EXPECT_EQ(LiveIntensityHeight(80, 300, 30), 90);
    EXPECT_EQ(LiveIntensityHeight(40, 300, 30), 45);

    struct Continuation {
        int height, last;
        bool continues;
    };
    const Continuation cases[] = {
        {100, 91, true},   // 9 % away
        {100, 110, false}, // 10 % is a jump
        {100, 0, false},   // from nothing
        {0, 0, false},     // an unvoiced column never continues
        {50, 54, true},
    };
    for (const Continuation& c : cases)
        EXPECT_EQ(LiveFZeroContinues(c.height, c.last), c.continues) << c.height << " after " << c.last;
}

TEST(LiveColumns, FZeroStepOfAnInPlaceReplay)
{
    // A screen of frames [1000, 5000) over 400 columns, curves 300 pixels high, the Fo baseline at
    // 80 % (240) and a full Fo height of 900 per mille (270 pixels for 200 Hz).
    struct Case {
        const char* name;
        uint32_t previous, current;
        int fzero;
        bool drawn;
        int x0, x1, y;
    };
    const Case cases[] = {
        {"200 Hz reaches the full height", 1000, 1100, 200, true, 0, 10, 240 - 270},
        {"100 Hz at half of it", 3000, 3200, 100, true, 200, 220, 240 - 135},
        {"unvoiced: on the baseline", 4000, 4040, 0, true, 300, 304, 240},
        {"a step running past the screen ends at its edge", 4900, 5300, 100, true, 390, 400, 105},
        {"a step from before the screen starts at its edge", 900, 1040, 100, true, 0, 4, 105},
        {"the current sample before the screen", 100, 999, 150, false, 0, 0, 0},
        {"the previous sample after the screen", 5001, 5100, 150, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveFZeroStepLine line;
        ASSERT_EQ(LiveFZeroStep(c.previous, c.current, c.fzero, 1000, 5000, 400, 300, 80, 100, line),
                  c.drawn);
        if (!c.drawn)
            continue;
        EXPECT_EQ(line.x0, c.x0);
        EXPECT_EQ(line.x1, c.x1);
        EXPECT_EQ(line.y, c.y);
    }
    LiveFZeroStepLine line;
    EXPECT_FALSE(LiveFZeroStep(10, 20, 100, 1000, 1000, 400, 300, 80, 100, line)) << "an empty screen";
}

TEST(LiveColumns, LoneFZeroValuesAreLeftOut)
{
    // Fo per column (0 unvoiced); `shown` marks the columns whose Fo is drawn when all are analysed.
    struct Case {
        const char* name;
        std::vector<int> fzero;
        std::vector<bool> shown;
        std::vector<size_t> skipped; // columns a jump of the position left out
    };
    const Case cases[] = {
        {"a run is drawn whole", {0, 100, 104, 108, 0}, {false, true, true, true, false}, {}},
        {"a lone value between silences", {0, 220, 0, 100, 101}, {false, false, false, true, true}, {}},
        {"an octave jump inside a run", {100, 102, 210, 104, 105}, {true, true, false, true, true}, {}},
        {"a run of two at the edges", {120, 125, 0, 0, 90}, {true, true, false, false, false}, {}},
        {"the one column drawn after a jump has no neighbour to wait for",
         {0, 0, 140, 0, 0, 150, 0},
         {false, false, true, false, false, true, false},
         {0, 1, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LiveColumn> columns(c.fzero.size());
        for (size_t k = 0; k < columns.size(); ++k)
            columns[k].fzero = c.fzero[k];
        for (size_t k : c.skipped)
            columns[k].analysisSkipped = true;
        for (int k = 0; k < int(columns.size()); ++k)
            EXPECT_EQ(LiveFZeroShown(columns, int(columns.size()), k), c.shown[size_t(k)]) << "column " << k;
    }
    // The newest analysed column waits for its successor unless it continues its predecessor.
    std::vector<LiveColumn> columns(4);
    const int fzero[] = {0, 150, 100, 0};
    for (size_t k = 0; k < columns.size(); ++k)
        columns[k].fzero = fzero[k];
    EXPECT_FALSE(LiveFZeroShown(columns, 2, 1));
    EXPECT_FALSE(LiveFZeroShown(columns, 2, 2)) << "a column not analysed yet";
}

// The Hz labels of the live display stand where the live Fo curve draws their values. The live curve
// is linear in Hz even when the pane draws its Fo on the spectrogram's scale, so the pane's own rows
// are then wrong for it: a label read against the curve must give the curve's value.
TEST(LiveColumns, HzLabelsStandWhereTheLiveCurveDrawsTheirValues)
{
    struct Case {
        const char* name;
        int curveHeight, position, size, fzeroMax;
        int zoneTop, zoneBottom; // the dB labels' rows
        int step;                // Hz between labels
        bool paneOnSpectrogramScale;
    };
    const Case cases[] = {
        {"defaults of a tall pane", 400, 90, 100, 500, -1, -1, 50, false},
        {"a small Fo size and a low ceiling", 300, 80, 50, 200, -1, -1, 20, false},
        {"a baseline half way up, dB labels in the way", 500, 50, 300, 600, 150, 230, 50, false},
        {"the pane draws its Fo on the spectrogram's scale", 400, 90, 100, 500, -1, -1, 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int baseline = c.curveHeight * c.position / 100;
        const std::vector<ScaleTick> ticks =
            LiveFZeroScaleTicks(baseline, c.size, c.fzeroMax, kScrollBand, c.zoneTop, c.zoneBottom);
        ASSERT_GE(ticks.size(), 3u);
        if (c.zoneTop < 0)
            EXPECT_EQ(ticks.front().value, 0);
        ValueAxes pane;
        CAnalysisPaneSettings settings;
        settings.FZeroPosition = c.position;
        settings.FZeroSize = c.size;
        settings.ScaleSemitone = 0;
        settings.FZeroOnSpectrogramScale = c.paneOnSpectrogramScale ? 1 : 0;
        pane.settings = &settings;
        pane.CurveHeight = c.curveHeight;
        pane.FZeroMax = c.fzeroMax;
        int differFromPane = 0;
        for (size_t i = 0; i < ticks.size(); ++i) {
            const ScaleTick& t = ticks[i];
            EXPECT_EQ(t.value % c.step, 0);
            EXPECT_EQ(t.label, QString::number(t.value));
            // A curve at the label's value is drawn on the label's row.
            EXPECT_EQ(baseline - LiveFZeroHeight(int(t.value), baseline, c.size, c.fzeroMax), t.pos);
            EXPECT_GE(t.pos, kScrollBand);
            EXPECT_FALSE(t.pos > c.zoneTop && t.pos < c.zoneBottom) << t.value << " Hz among the dB labels";
            if (i > 0) {
                EXPECT_GT(t.value, ticks[i - 1].value);
                EXPECT_LT(t.pos, ticks[i - 1].pos);
            }
            differFromPane += std::abs(FZeroToY(pane, double(t.value)) - t.pos) > 1;
        }
        if (c.paneOnSpectrogramScale)
            EXPECT_GT(differFromPane, 0) << "the case must tell the live mapping from the pane's";
        else
            EXPECT_EQ(differFromPane, 0) << "a linear pane puts its Hz where the live curve does";
    }
}

TEST(LiveColumns, DbLabelsStandWhereTheLiveIntensityDrawsTheirValues)
{
    const std::vector<ScaleTick> ticks = LiveIntensityScaleTicks(400, 75, 60);
    ASSERT_EQ(ticks.size(), 6u);
    for (const ScaleTick& t : ticks)
        EXPECT_EQ(t.pos, 300 - LiveIntensityHeight(int(t.value), 400, 60)) << t.value;
    EXPECT_EQ(ticks.front().pos, 300);
    EXPECT_EQ(ticks.back().label, QStringLiteral("dB"));
    int top = 0, bottom = 0;
    LiveIntensityLabelZone(ticks, top, bottom);
    EXPECT_EQ(top, ticks.back().pos - 10);
    EXPECT_EQ(bottom, 310);
    LiveIntensityLabelZone({}, top, bottom);
    EXPECT_EQ(top, -1);
    EXPECT_EQ(bottom, -1);
}
