#include <gtest/gtest.h>

#include <algorithm>

#include "layers/layer_pane_model.h"
#include "platform/profile.h"

namespace {
// A pane 1000 pixels of strip wide over a sound of the given length at 22050 Hz.
class PaneModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.m_geometry.clientWidth = 1000 + 52 + 10; // L = 52, P = 1000
        model.m_geometry.iconWidth = 32;
        model.m_geometry.rows = 8;
        model.m_nDefaultDuration = 30;
        model.SetSound(60 * 22050, 22050);
        model.ScrollToSampleModel(0);
    }
    CLayerPaneModel model;
};
} // namespace

TEST_F(PaneModel, FirstShownSampleIsAMultipleOfTheSamplingStep)
{
    EXPECT_EQ(model.SamplingStep(), 441u); // 20 ms at 22050 Hz
    EXPECT_EQ(model.ScrollToSampleModel(1000), 0);
    EXPECT_EQ(model.m_nFirstSample, 882u);
    EXPECT_EQ(model.m_nShownBegin, 882u);
    EXPECT_EQ(model.m_nShownEnd, 882u + 30 * 22050);
}

TEST_F(PaneModel, ScrollPastTheEndIsPulledBack)
{
    EXPECT_EQ(model.ScrollToSampleModel(50 * 22050), 1);
    EXPECT_EQ(model.m_nShownEnd, 60u * 22050);
    EXPECT_EQ(model.m_nFirstSample % 441, 0u);
}

TEST_F(PaneModel, ScrollToStartResetsTheWidth)
{
    struct Case {
        uint32_t seconds;
        bool ctrl;
        uint32_t width;
    };
    const Case cases[] = {{10, false, 10 * 22050}, {60, false, 30 * 22050}, {60, true, 60 * 22050}};
    for (const Case& c : cases) {
        model.SetSound(c.seconds * 22050, 22050);
        model.m_nShownWidth = 12345;
        model.ScrollToSampleModel(0, c.ctrl);
        EXPECT_EQ(model.m_nShownWidth, c.width) << c.seconds << " " << c.ctrl;
    }
}

TEST_F(PaneModel, DisplayRangeIgnoresChangesUnder64Samples)
{
    model.m_nShownWidth = 4410;
    model.ScrollToSampleModel(44100);
    const int b = static_cast<int>(model.m_nShownBegin), e = static_cast<int>(model.m_nShownEnd);
    EXPECT_FALSE(model.SetDisplayRangeModel(b + 63, e - 63, b, e));
    EXPECT_EQ(model.m_nShownBegin, uint32_t(b));
    EXPECT_TRUE(model.SetDisplayRangeModel(b + 64, e, b, e));
    // Re-centred with the 15 % margin, widened by one zoom line since it is below the default width.
    const uint32_t centre = (model.m_nShownBegin + model.m_nShownEnd) / 2;
    EXPECT_NEAR(double(centre), (b + 64 + e) / 2.0, 441.0);
    EXPECT_GT(model.m_nShownWidth, uint32_t(e - b - 64));
}

TEST_F(PaneModel, TimeBarSteps)
{
    model.m_nShownWidth = 32 * 441 * 10;
    model.ScrollToSampleModel(441 * 400);
    const uint32_t first = model.m_nFirstSample;
    EXPECT_TRUE(model.HScrollModel(SB_LINERIGHT, 0));
    EXPECT_EQ(model.m_nFirstSample, first + model.m_nShownWidth / 32);
    EXPECT_TRUE(model.HScrollModel(SB_PAGELEFT, 0));
    EXPECT_EQ(model.m_nFirstSample, first + model.m_nShownWidth / 32 - model.m_nShownWidth / 2);
    EXPECT_TRUE(model.HScrollModel(SB_THUMBTRACK, 1000));
    EXPECT_EQ(model.m_nFirstSample, 882u);
    EXPECT_FALSE(model.HScrollModel(SB_THUMBTRACK, 1100)); // rounds to the same multiple of U
}

TEST_F(PaneModel, ZoomKeepsTheCentreAndTheLimits)
{
    model.m_nShownWidth = 10 * 22050;
    model.ScrollToSampleModel(20 * 22050);
    const uint32_t centre = model.m_nShownBegin + model.m_nShownWidth / 2;
    EXPECT_TRUE(model.ZoomModel(SB_PAGEUP, 0)); // narrower
    EXPECT_LT(model.m_nShownWidth, 10u * 22050);
    EXPECT_EQ(model.m_nShownWidth % 441, 0u);
    EXPECT_NEAR(double(model.m_nShownBegin + model.m_nShownWidth / 2), double(centre), 441.0);
    for (int i = 0; i < 200; ++i)
        model.ZoomModel(SB_LINEUP, 0);
    EXPECT_GE(model.m_nShownWidth, 441u);
    EXPECT_LE(model.m_nShownWidth, 1000u); // not below one sample per pixel (P = 1000), rounded to U
    model.ZoomModel(SB_TOP, 0);
    EXPECT_EQ(model.m_nShownWidth, 30u * 22050);
    EXPECT_LE(model.m_nShownEnd, 60u * 22050);
}

TEST_F(PaneModel, GainAndLayerBars)
{
    struct Case {
        bool gain;
        int from;
        int code;
        int to;
    };
    const Case cases[] = {{true, 495, SB_LINEUP, 500},  {true, 20, SB_LINEDOWN, 10},
                          {true, 50, SB_PAGEUP, 295},   {false, 3, SB_PAGEUP, 0},
                          {false, 85, SB_PAGEDOWN, 88}, {false, 40, SB_LINEDOWN, 41},
                          {false, 40, SB_BOTTOM, 88},   {false, 40, SB_TOP, 0}};
    for (const Case& c : cases) {
        if (c.gain) {
            model.m_nWaveGain = c.from;
            model.GainModel(c.code, 0);
            EXPECT_EQ(model.m_nWaveGain, c.to);
        } else {
            model.m_nFirstShownLayer = c.from;
            model.LayerBarModel(c.code, 0);
            EXPECT_EQ(model.m_nFirstShownLayer, c.to);
            EXPECT_EQ(model.m_rowMap[0], c.to);
            EXPECT_EQ(model.m_rowMap[7], c.to + 7);
        }
    }
}

TEST_F(PaneModel, RowMapSkipsHiddenLayers)
{
    model.m_nFirstShownLayer = 0;
    model.RemapLayerRowsModel();
    model.Layer(1).View = 0;
    model.Layer(3).View = 0;
    model.RemapVisibleRows();
    EXPECT_EQ(model.m_rowMap, (std::array<int, 8>{0, 2, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(model.FindLayerRow(4), 2);
    EXPECT_EQ(model.FindLayerRow(1), -1);
    EXPECT_EQ(model.FindLayerRow(50), -1);
    // Rows past the last layer show none.
    model.m_nFirstShownLayer = 92;
    model.RemapLayerRowsModel();
    EXPECT_EQ(model.LayerOfRow(3), 95);
    EXPECT_EQ(model.LayerOfRow(4), -1);
    EXPECT_EQ(model.Layer(200).View, 1); // outside the 96 layers reads a default record
}

TEST_F(PaneModel, SelectionPixelsToSamples)
{
    model.m_nShownWidth = 100000;
    model.ScrollToSampleModel(441 * 10);
    const int L = model.m_geometry.L(), P = model.m_geometry.P();
    model.m_bSelectionActive = 1;
    model.m_nSelectLeft = L;
    model.m_nSelectRight = L + P;
    model.UpdateSelectionSamplesModel();
    EXPECT_EQ(model.m_nSelectionBegin, model.m_nShownBegin + 1);
    EXPECT_EQ(model.m_nSelectionEnd, model.m_nShownEnd + 1);
    model.m_nSelectLeft = L + 250;
    model.m_nSelectRight = L + 500;
    model.UpdateSelectionSamplesModel();
    EXPECT_EQ(model.m_nSelectionBegin, model.m_nShownBegin + 25000 + 1);
    // Samples back to pixels: the same edges.
    model.m_nSelectLeft = model.m_nSelectRight = L + 1;
    model.m_nSelectRight = L + 2;
    model.UpdateSelectionRectModel();
    EXPECT_EQ(model.m_nSelectLeft, L + 250);
    EXPECT_EQ(model.m_nSelectRight, L + 500);
    // No active selection: the shown range.
    model.m_bSelectionActive = 0;
    model.UpdateSelectionSamplesModel();
    EXPECT_EQ(model.m_nSelectionBegin, model.m_nShownBegin);
    EXPECT_EQ(model.m_nSelectionEnd, model.m_nShownEnd);
}

TEST_F(PaneModel, StereoPressChoosesTheChannelAndTheSelectionHeight)
{
    // Strip rows 202..311, middle 257: channel 0 above 254, the band 255..259, channel 1 from 260.
    const QRect strip = model.m_geometry.Strip();
    ASSERT_EQ(strip.top(), 202);
    ASSERT_EQ(strip.bottom(), 311);
    struct Case {
        uint32_t channels;
        int y;
        bool shift;
        bool chosen;
        int channel, both, top, bottom;
    };
    const Case cases[] = {
        {2, 203, false, true, 0, 0, 202, 254},  {2, 254, false, true, 0, 0, 202, 254},
        {2, 260, false, true, 1, 0, 260, 311},  {2, 311, false, true, 1, 0, 260, 311},
        {2, 257, false, false, 1, 0, 260, 311}, // the band keeps the earlier choice
        {2, 203, true, true, 1, 1, 202, 311},   // Shift: both channels, whole height
        {2, 290, false, true, 1, 0, 260, 311},  // a plain press ends the both-channels choice
        {1, 290, false, false, 1, 0, 202, 311}, // mono: always the whole height
    };
    model.m_nSelectedChannel = 1;
    model.m_nSelectionChannel = 1;
    for (const Case& c : cases) {
        model.SetSound(60 * 22050, 22050, c.channels);
        EXPECT_EQ(model.PickChannelAt(c.y, c.shift), c.chosen) << c.y << " " << c.shift;
        EXPECT_EQ(model.m_nSelectedChannel, c.channel) << c.y;
        EXPECT_EQ(model.m_bBothChannels, c.both) << c.y;
        int top = -1, bottom = -1;
        model.SelectionExtent(top, bottom);
        EXPECT_EQ(top, c.top) << c.y << " " << c.shift;
        EXPECT_EQ(bottom, c.bottom) << c.y << " " << c.shift;
    }
    int top = -1, bottom = -1;
    model.SetSound(60 * 22050, 22050, 2);
    model.ChannelExtent(7, top, bottom); // neither channel: the whole strip
    EXPECT_EQ(top, 202);
    EXPECT_EQ(bottom, 311);
}

TEST_F(PaneModel, SegmentBoxes)
{
    struct Case {
        double start, end;
        int x0, x1;
    };
    // Range [22050, 44100) = 1 s .. 2 s over P = 1000.
    const Case cases[] = {{1.2, 1.5, 200, 500},
                          {0.5, 1.5, 0, 500},
                          {1.5, 3.0, 500, 1000},
                          {0.1, 0.5, 0, 0},
                          {2.5, 3.0, 1000, 1000}};
    for (const Case& c : cases) {
        int x0 = -1, x1 = -1;
        ASSERT_TRUE(model.SegmentToPixels(c.start, c.end, 22050, 44100, x0, x1));
        EXPECT_EQ(x0, c.x0) << c.start;
        EXPECT_EQ(x1, c.x1) << c.start;
    }
    int x0 = 7, x1 = 7;
    EXPECT_FALSE(model.SegmentToPixels(1, 2, 5, 5, x0, x1));
    EXPECT_EQ(x0, 7);
}

TEST(TimeScale, TickStepFollowsMillisecondsPerFivePixels)
{
    struct Case {
        int64_t q;
        bool minute;
        int step;
    };
    const Case cases[] = {{1, false, 10},      {1, true, 20},      {2, false, 20},    {50, false, 500},
                          {50, true, 1000},    {150, false, 2000}, {150, true, 2000}, {200, false, 2000},
                          {5000, true, 50000}, {3, false, 50},     {101, false, 2000}};
    for (const Case& c : cases)
        EXPECT_EQ(TimeScaleTickStepMs(c.q, c.minute), c.step) << c.q << " " << c.minute;
    // Beyond the table the step keeps growing instead of falling back.
    EXPECT_GE(TimeScaleTickStepMs(20000, false), 100000);
}

TEST(TimeScale, ThirtySecondsOverAThousandPixelsTicksEveryTwoSeconds)
{
    const std::vector<TIMETICK> ticks = TimeScaleTicks(1000, 30000, 1000, false);
    ASSERT_EQ(ticks.size(), 15u);
    EXPECT_EQ(ticks[0].ms, 2000);
    EXPECT_EQ(ticks[0].x, 33);
    EXPECT_EQ(ticks[1].ms - ticks[0].ms, 2000);
    EXPECT_EQ(ticks.back().ms, 30000);
}

TEST(TimeScale, OffsetModeLabelsAndGridOfTheRecordingDisplay)
{
    // 10 s over 1000 pixels: a tick every 500 ms; n = 10 whole seconds, grid from x = 700.
    struct Case {
        int64_t startMs;
        bool offset;
        int64_t ms;
        bool labelled;
        int64_t labelMs;
        bool grid;
    };
    const Case cases[] = {
        {0, false, 3000, true, 3000, true},       {0, true, 3000, false, 0, false},
        {0, true, 8500, false, 0, true},          {0, true, 9000, true, -500, true},
        {0, true, 9500, true, 0, true},           {20000, true, 20000, true, 10500, false},
        {20000, true, 26500, true, 17000, false}, {20000, true, 27000, true, 17500, true},
        {20000, true, 29500, true, 20000, true},
    };
    for (const Case& c : cases) {
        const std::vector<TIMEBANDTICK> ticks = TimeBandTicks(c.startMs, 10000, 1000, false, c.offset);
        ASSERT_EQ(ticks.size(), 20u);
        const auto it =
            std::find_if(ticks.begin(), ticks.end(), [&](const TIMEBANDTICK& t) { return t.ms == c.ms; });
        ASSERT_NE(it, ticks.end()) << c.ms;
        EXPECT_EQ(it->labelled, c.labelled) << c.startMs << " " << c.ms;
        if (c.labelled) {
            EXPECT_EQ(it->labelMs, c.labelMs) << c.startMs << " " << c.ms;
        }
        EXPECT_EQ(it->grid, c.grid) << c.startMs << " " << c.ms;
    }
    // Less than one whole second shown: grid lines at every tick.
    for (const TIMEBANDTICK& t : TimeBandTicks(0, 800, 1000, false, true))
        EXPECT_TRUE(t.grid) << t.ms;
}

TEST(PaneSwitches, ScaleButtonsAndCtrlSync)
{
    CLayerPaneModel model; // Fo-D and Int on, St and Sp off
    struct Step {
        int button;
        bool switchedOn;
        int fzero, semitone, intensity, spectro;
    };
    const Step steps[] = {
        {CLayerPaneModel::SCALE_SEMITONE, true, 0, 1, 1, 0},
        {CLayerPaneModel::SCALE_FZERO, true, 1, 0, 1, 0},
        {CLayerPaneModel::SCALE_FZERO, false, 0, 0, 1, 0},
        {CLayerPaneModel::SCALE_INTENSITY, false, 0, 0, 0, 0},
        {CLayerPaneModel::SCALE_SPECTRO, true, 0, 0, 0, 1},
        {CLayerPaneModel::SCALE_SEMITONE, true, 0, 1, 0, 1},
        {CLayerPaneModel::SCALE_SEMITONE, false, 0, 0, 0, 1},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(model.ToggleScale(s.button), s.switchedOn) << s.button;
        EXPECT_EQ(model.m_bScaleFZero, s.fzero);
        EXPECT_EQ(model.m_bScaleSemitone, s.semitone);
        EXPECT_EQ(model.m_bScaleIntensity, s.intensity);
        EXPECT_EQ(model.m_bScaleSpectro, s.spectro);
    }

    // Ctrl toggles SyncSegments on the Annotation (7) and Text (9) pages only.
    struct Press {
        int page;
        bool toggled;
        int sync;
    };
    const Press presses[] = {{1, false, 1}, {9, true, 0}, {6, false, 0}, {7, true, 1}, {8, false, 1}};
    ASSERT_EQ(model.m_bSyncSegments, 1);
    for (const Press& p : presses) {
        EXPECT_EQ(model.ToggleSyncForPage(p.page), p.toggled) << p.page;
        EXPECT_EQ(model.m_bSyncSegments, p.sync) << p.page;
    }
}

TEST(PaneProfile, FreshProfileDefaults)
{
    CLayerPaneModel model;
    model.ReadProfile();
    EXPECT_EQ(model.m_nShownWidth, 30u * 22050);
    EXPECT_EQ(model.Layer(0).Color, 0xFFFFFFu);
    EXPECT_EQ(model.Layer(95).ColorText, 0u);
    EXPECT_EQ(model.Layer(40).FontFace, QStringLiteral("Arial Unicode MS"));
    EXPECT_EQ(model.m_layerShortNames[6], QStringLiteral("L 7"));
    EXPECT_EQ(model.m_layerShortNames[11], QStringLiteral("L12"));
    EXPECT_EQ(model.m_layerKeys[0], QStringLiteral("Layer1"));
    EXPECT_EQ(model.m_layerNames[0], QStringLiteral("Layer 1"));
    for (const LAYERPROPERTIES& layer : model.m_layers) {
        EXPECT_EQ(layer.Rank, 1);
        EXPECT_EQ(layer.View, 1);
        EXPECT_EQ(layer.Link, 1);
        EXPECT_EQ(layer.Tag, 0);
    }
}

TEST(PaneProfile, TagsAlwaysStartCleared)
{
    qv::Profile::WriteInt(QStringLiteral("Layer"), QStringLiteral("Tag5"), 1);
    qv::Profile::WriteString(QStringLiteral("Layer"), QStringLiteral("TagName5"), QStringLiteral("POS"));
    qv::Profile::WriteInt(QStringLiteral("Layer"), QStringLiteral("Color5"), 0x00FF00);
    CLayerPaneModel model;
    model.ReadProfile();
    EXPECT_EQ(model.Layer(4).Tag, 0);
    EXPECT_TRUE(model.m_tagNames[4].isEmpty());
    EXPECT_EQ(model.Layer(4).Color, 0x00FF00u);
    qv::Profile::Remove(QStringLiteral("Layer"), QStringLiteral("Tag5"));
    qv::Profile::Remove(QStringLiteral("Layer"), QStringLiteral("TagName5"));
    qv::Profile::Remove(QStringLiteral("Layer"), QStringLiteral("Color5"));
}

TEST_F(PaneModel, StripPressChoosesWhatTheDragDoes)
{
    // A shown selection over L+200 .. L+400; the press at `press`, then one move to `move`.
    const int L = model.m_geometry.L();
    struct Case {
        int left, right;
        bool active;
        int press, move;
        int mode;
        int newLeft, newRight;
    };
    const Case cases[] = {
        {200, 400, true, 405, 600, CLayerPaneModel::STRIP_RIGHT, 200, 595}, // the edge keeps its distance
        {200, 400, true, 195, 100, CLayerPaneModel::STRIP_LEFT, 105, 400},
        {200, 400, true, 205, 150, CLayerPaneModel::STRIP_LEFT, 145, 400},
        {200, 400, true, 300, 350, CLayerPaneModel::STRIP_MOVE, 250, 450},
        {200, 400, true, 300, 5, CLayerPaneModel::STRIP_MOVE, 0, 200},     // stops at the strip's left end
        {200, 400, true, 300, 995, CLayerPaneModel::STRIP_MOVE, 800, 1000}, // and at its right end
        {200, 400, true, 700, 800, CLayerPaneModel::STRIP_NEW, 700, 800},
        {200, 215, true, 207, 300, CLayerPaneModel::STRIP_RIGHT, 200, 308}, // the right edge is tested first
        {200, 400, false, 300, 350, CLayerPaneModel::STRIP_NEW, 300, 350},  // nothing shown: a new one
        {200, 400, true, 700, 2000, CLayerPaneModel::STRIP_NEW, 700, 1000}, // clamped to the strip
    };
    for (const Case& c : cases) {
        model.m_bSelectionActive = c.active ? 1 : 0;
        model.m_nSelectLeft = L + c.left;
        model.m_nSelectRight = L + c.right;
        EXPECT_EQ(model.BeginStripSelection(L + c.press), c.mode) << c.press;
        model.MoveStripSelection(L + c.move);
        EXPECT_EQ(model.m_nSelectLeft - L, c.newLeft) << c.press << " -> " << c.move;
        EXPECT_EQ(model.m_nSelectRight - L, c.newRight) << c.press << " -> " << c.move;
        EXPECT_EQ(model.m_bSelectionActive, 1);
    }
}

TEST_F(PaneModel, StripDragAutoScrollsOnlyTowardSound)
{
    // 60 s of sound, 30 s shown from 10 s unless `first` says otherwise; a selection L+200 .. L+400.
    const int L = model.m_geometry.L(), R = model.m_geometry.R();
    struct Case {
        uint32_t first;
        int press, x;
        bool shift, mirrored;
        int scroll;
    };
    const uint32_t at10 = 10 * 22050, atEnd = 30 * 22050;
    const Case cases[] = {
        {at10, 700, L + 5, false, false, -1},    // new selection near the left end
        {at10, 700, R - 5, false, false, 1},     // and near the right end
        {at10, 700, L + 500, false, false, 0},   // away from both
        {at10, 700, L + 5, true, false, -1},     // Shift does not stop a new selection
        {0, 700, L + 5, false, false, 0},        // nothing before the start
        {atEnd, 700, R - 5, false, false, 0},    // nothing after the end
        {at10, 195, L + 5, false, false, -1},    // left edge
        {at10, 195, L + 5, true, false, 0},      // left edge with Shift
        {at10, 405, R - 3, false, false, 1},     // right edge
        {at10, 405, L + 5, false, false, 0},     // right edge near the other end
        {at10, 300, L + 90, false, false, -1},   // moved selection: within half its width
        {at10, 300, L + 150, false, false, 0},
        {at10, 300, R - 90, false, false, 1},
        {at10, 300, L + 90, false, true, 1},     // mirrored: the other way
        {at10, 300, L + 90, true, false, 0},
        {at10, 700, L + 5, false, true, 1},      // mirrored: the left end shows the later time
        {at10, 405, R - 3, false, true, -1},     // and the right end the earlier time
        {0, 405, R - 3, false, true, 0},         // with nothing before the start
    };
    for (const Case& c : cases) {
        model.m_nShownWidth = 30 * 22050;
        model.m_nFirstSample = c.first;
        model.m_bRightToLeft = c.mirrored ? 1 : 0;
        model.m_bSelectionActive = 1;
        model.m_nSelectLeft = L + 200;
        model.m_nSelectRight = L + 400;
        model.BeginStripSelection(L + c.press);
        EXPECT_EQ(model.StripAutoScroll(c.x, c.shift), c.scroll)
            << "first " << c.first << " press " << c.press << " x " << c.x;
    }
}

// A selection placed from its samples (a segment picked, a range set by a page) reads back as those
// samples, in time order, also after a zoom or a scroll; a drag of one of its edges reads the pixels again
// (each edge's pixel offset times the shown width over the strip width, plus the first shown sample, plus 1).
TEST_F(PaneModel, SelectionPlacedFromSamplesReadsBackExactlyUntilAnEdgeIsDragged)
{
    struct Case {
        const char* what;
        uint32_t rate, width, first, begin, end;
        int rightToLeft;
    };
    const Case cases[] = {
        {"8 kHz, 32 samples a pixel", 8000, 32000, 0, 2003, 6007, 0},
        {"8 kHz, more pixels than samples", 8000, 500, 1600, 1703, 1951, 0},
        {"96 kHz", 96000, 192000, 96000, 100003, 150007, 0},
        {"96 kHz, reversed", 96000, 192000, 96000, 150007, 100003, 0},
        {"one sample", 22050, 441, 1764, 2000, 2001, 0},
        {"right to left", 22050, 44100, 0, 2003, 6007, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.SetSound(10 * c.rate, c.rate);
        model.m_bRightToLeft = c.rightToLeft;
        model.m_nShownWidth = c.width;
        model.ScrollToSampleModel(int(c.first));
        const uint32_t lo = std::min(c.begin, c.end), hi = std::max(c.begin, c.end);
        ASSERT_LE(model.m_nShownBegin, lo);
        ASSERT_GE(model.m_nShownEnd, hi);
        model.m_bSelectionActive = 1;
        model.m_nSelectLeft = model.m_geometry.L();
        model.m_nSelectRight = model.m_geometry.L() + 1;
        model.m_nSelectionBegin = c.begin;
        model.m_nSelectionEnd = c.end;
        model.UpdateSelectionRectModel();
        ASSERT_LT(model.m_nSelectLeft, model.m_nSelectRight);
        model.UpdateSelectionSamplesModel();
        EXPECT_EQ(model.m_nSelectionBegin, lo);
        EXPECT_EQ(model.m_nSelectionEnd, hi);
        // Zoomed out twice as far from the same first sample: the same samples.
        model.m_nShownWidth = 2 * c.width;
        model.ScrollToSampleModel(int(c.first));
        ASSERT_GE(model.m_nShownEnd, hi);
        model.UpdateSelectionRectModel();
        model.UpdateSelectionSamplesModel();
        EXPECT_EQ(model.m_nSelectionBegin, lo);
        EXPECT_EQ(model.m_nSelectionEnd, hi);
        // Scrolled a quarter of the shown width before the selection: the same samples.
        model.ScrollToSampleModel(std::max(int(lo) - int(model.m_nShownWidth) / 4, 0));
        ASSERT_LE(model.m_nShownBegin, lo);
        ASSERT_GE(model.m_nShownEnd, hi);
        model.UpdateSelectionRectModel();
        model.UpdateSelectionSamplesModel();
        EXPECT_EQ(model.m_nSelectionBegin, lo);
        EXPECT_EQ(model.m_nSelectionEnd, hi);
        // The right edge dragged 10 pixels further: both edges read from the pixels.
        const int L = model.m_geometry.L(), R = model.m_geometry.R(), P = model.m_geometry.P();
        const int right = model.m_nSelectRight;
        model.BeginStripSelection(right);
        model.MoveStripSelection(right + 10);
        model.UpdateSelectionSamplesModel();
        const int left = std::min(model.m_nSelectLeft, model.m_nSelectRight);
        const int moved = std::max(model.m_nSelectLeft, model.m_nSelectRight);
        const int p0 = c.rightToLeft ? R - moved : left - L;
        const int p1 = c.rightToLeft ? R - left : moved - L;
        EXPECT_EQ(model.m_nSelectionBegin,
                  uint32_t(int64_t(p0) * model.m_nShownWidth / P + model.m_nShownBegin + 1));
        EXPECT_EQ(model.m_nSelectionEnd,
                  uint32_t(int64_t(p1) * model.m_nShownWidth / P + model.m_nShownBegin + 1));
    }
}
