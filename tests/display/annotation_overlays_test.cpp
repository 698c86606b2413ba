// Placement of the annotation objects over the analysis pane: highlight bands, segment items,
// text items and band rows.
#include <gtest/gtest.h>

#include "display/annotation_overlays.h"

namespace {
PaneGeometry Geometry(int curveWidth = 1000, int curveHeight = 400, int rtl = 0)
{
    PaneGeometry g;
    g.CurveWidth = curveWidth;
    g.CurveHeight = curveHeight;
    g.ClientHeight = curveHeight + 30;
    g.BottomBand = 30;
    g.LeftMargin = 52;
    g.RightToLeft = rtl;
    return g;
}
} // namespace

TEST(HighlightBands, ColumnsOverTheShownRange)
{
    struct Case {
        int on, start, end;
        bool shown;
        int x1, x2;
    };
    // Range 10000 .. 20000 over 1000 columns.
    const Case cases[] = {
        {1, 12000, 15000, true, 200, 500},  // inside
        {1, 5000, 15000, true, 0, 500},     // starts before
        {1, 15000, 30000, true, 500, 1000}, // ends after
        {1, 5000, 30000, true, 0, 1000},    // covers the whole range
        {1, 1000, 9999, false, 0, 0},       // before
        {1, 20001, 30000, false, 0, 0},     // after
        {0, 12000, 15000, false, 0, 0},     // no background
    };
    for (const Case& c : cases) {
        HIGHLIGHT h;
        h.BackgroundOn = c.on;
        h.StartIndex = c.start;
        h.EndIndex = c.end;
        int x1 = -1, x2 = -1;
        EXPECT_EQ(HighlightBandColumns(h, 10000, 20000, 1000, x1, x2), c.shown) << c.start << ".." << c.end;
        if (c.shown) {
            EXPECT_EQ(x1, c.x1) << c.start;
            EXPECT_EQ(x2, c.x2) << c.end;
        }
    }
}

TEST(SegmentItems, ValuesLandOnTheScalesOfTheirType)
{
    CAnalysisPaneSettings s;
    const PaneGeometry g = Geometry();
    const ValueAxes axes{&s, g.CurveHeight, 500, 22050, 0};
    const int baseline = axes.FZeroBaseline();
    struct Case {
        int type, value, semitone, row;
    };
    const Case cases[] = {
        {SEGMENT_FZERO, 0, 0, baseline},
        {SEGMENT_FZERO, 0, 1, baseline},
        {SEGMENT_FZERO, 200, 0, FZeroToY(axes, 200)},
        {SEGMENT_CONTOUR0 + 3, 150, 0, FZeroToY(axes, 150)},
        {SEGMENT_FZERO_REL, 100, 1, 0},
        // Intensity: position 100, size 30 -> baseline 400 x 85 / 100, 120 pixels for 80 dB.
        {SEGMENT_INTENSITY, 40, 0, 340 - 40 * 120 / 80},
        // Waveform band: position 90, size 10 -> 360 - 20 x 40 / 80.
        {SEGMENT_TIME, 20, 0, 360 - 10},
        // Absolute time on the Fo scale's units: top 495 Hz over the baseline.
        {SEGMENT_TIME_ABS, 99, 0, baseline - int(99 * double(baseline) / 495.0)},
        {SEGMENT_LAST_CONTOUR + 1, 300, 0, 0},
    };
    for (const Case& c : cases) {
        s.ScaleSemitone = c.semitone;
        EXPECT_EQ(SegmentValueRow(axes, s, c.type, c.value), c.row) << c.type << " " << c.value;
    }
    // Formants on the spectrogram band: 0 Hz at its bottom, the Nyquist frequency at its top.
    s.ScaleSemitone = 0;
    const int bottom = s.Position * g.CurveHeight / 100;
    EXPECT_EQ(SegmentValueRow(axes, s, SEGMENT_FORMANT1, 0), bottom);
    EXPECT_EQ(SegmentValueRow(axes, s, SEGMENT_FORMANT1 + 2, 11025), bottom - s.Size * g.CurveHeight / 100);
}

TEST(SegmentItems, PlacementMirrorsAndDepthDarkens)
{
    CAnalysisPaneSettings s;
    for (int rtl : {0, 1}) {
        const PaneGeometry g = Geometry(1000, 400, rtl);
        const ValueAxes axes{&s, g.CurveHeight, 500, 22050, 0};
        SEGMENTITEM item;
        item.StartSampleIndex = 12500;
        item.EndSampleIndex = 15000;
        item.StartValue = 100;
        item.EndValue = 200;
        const SegmentItemPlace p = PlaceSegmentItem(g, axes, 10000, 20000, item);
        EXPECT_EQ(p.x1, rtl ? 750 : 250);
        EXPECT_EQ(p.x2, rtl ? 500 : 500);
        EXPECT_EQ(p.y1, FZeroToY(axes, 100));
        EXPECT_EQ(p.y2, FZeroToY(axes, 200));
    }
    struct Case {
        int depth;
        COLORREF colour, pen;
    };
    const Case cases[] = {
        {60, 0x80FF40, 0x80FF40}, {0, 0x80FF40, 0}, {30, 0xFEFEFE, 0x7E7E7E}, {90, 0x0000FF, 0x0000FF}};
    for (const Case& c : cases) {
        SEGMENTITEM item;
        item.Deep = c.depth;
        item.Color = c.colour;
        EXPECT_EQ(SegmentItemPenColour(item), c.pen) << c.depth;
    }
}

TEST(SegmentItems, WhichItemsAreDrawn)
{
    // Three linked Fo items joining smoothly, then an absolute time item and a contour.
    std::vector<SEGMENTITEM> items(5);
    const int starts[] = {0, 1000, 2000, 3000, 4000};
    const int values[][2] = {{100, 150}, {150, 180}, {180, 120}, {50, 50}, {200, 220}};
    const int types[] = {SEGMENT_FZERO, SEGMENT_FZERO, SEGMENT_FZERO, SEGMENT_TIME_ABS, SEGMENT_CONTOUR0};
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].Type = types[i];
        items[i].StartSampleIndex = starts[i];
        items[i].EndSampleIndex = starts[i] + 1000;
        items[i].StartValue = values[i][0];
        items[i].EndValue = values[i][1];
    }
    struct Case {
        size_t index;
        uint32_t first, last;
        bool hide, synthesis, shown;
    };
    const Case cases[] = {
        {0, 0, 6000, false, false, true},     // first item
        {1, 0, 6000, false, false, false},    // inner, joins both neighbours smoothly
        {1, 0, 6000, false, true, true},      // ... shown while the Synthesis page is in front
        {3, 0, 6000, false, false, true},     // absolute time segments are always drawn
        {4, 0, 6000, false, false, true},     // last item
        {4, 0, 6000, true, false, false},     // contours hidden with the annotation
        {0, 1000, 6000, false, false, false}, // ends where the range begins
        {4, 0, 4000, false, false, false},    // starts where the range ends
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentItemShown(items, c.index, c.first, c.last, c.hide, c.synthesis), c.shown)
            << c.index << " " << c.first << ".." << c.last;
}

TEST(TextItems, VisibilityAnchorAndFontScale)
{
    struct Visible {
        int erased, side, sample, channel, channels;
        bool shown;
    };
    const Visible visible[] = {
        {0, 0, 5000, 0, 1, true}, {1, 0, 5000, 0, 1, false}, {0, 1, 5000, 0, 2, false},
        {0, 1, 5000, 1, 2, true}, {0, 1, 5000, 0, 1, true},  {0, 0, 10000, 0, 1, false},
        {0, 0, 999, 0, 1, false},
    };
    for (const Visible& v : visible) {
        TEXTITEM item;
        item.Erased = v.erased;
        item.StereoSide = v.side;
        item.SampleIndex = v.sample;
        EXPECT_EQ(TextItemShown(item, 1000, 10000, v.channel, v.channels), v.shown)
            << v.sample << " " << v.side;
    }
    CAnalysisPaneSettings s;
    const PaneGeometry g = Geometry();
    TEXTITEM item;
    item.SampleIndex = 15000;
    item.CurveType = TEXTCURVE_SCREEN;
    item.Position = 25;
    TextItemAnchor a = PlaceTextItem(g, s, 10000, 20000, item);
    EXPECT_EQ(a.x, 500);
    EXPECT_EQ(a.y, 100);
    item.CurveType = TEXTCURVE_FZERO;
    item.Position = 200;
    a = PlaceTextItem(g, s, 10000, 20000, item);
    EXPECT_EQ(a.y, s.FZeroPosition * 400 / 100 - (1000 - s.FZeroSize) * 200 / 1000);

    struct Scale {
        int client, reference;
        double f;
    };
    const Scale scales[] = {{400, 400, 1.5}, {800, 400, 3.0}, {200, 400, 0.75 * 1.5}, {400, 0, 1.0}};
    for (const Scale& c : scales)
        EXPECT_DOUBLE_EQ(TextItemFontScale(c.client, c.reference), c.f) << c.client << "/" << c.reference;
}

TEST(BandRows, LimitLinesFollowTheSpectrogramBand)
{
    CAnalysisPaneSettings s;
    s.Size = 50;
    s.Position = 100;
    const PaneGeometry g = Geometry(1000, 400);
    // The band spans the lower half of the curve area; 0..100 % of 11025 Hz.
    EXPECT_EQ(BandFrequencyRow(g, s, 22050, 0), 400);
    EXPECT_EQ(BandFrequencyRow(g, s, 22050, 11025), 200);
    EXPECT_EQ(BandFrequencyRow(g, s, 22050, 5512), 400 - 5512 * 200 / 11025);
    // A band from 50 % shows the lower limit's frequency at its bottom.
    s.SpectroFMin = 50;
    EXPECT_EQ(BandFrequencyRow(g, s, 22050, 5512), 400);
}

// The hit test over items as they were drawn: a group's start handle, the junction of linked items,
// an item's end, its line, an absolute time segment, a vertical item's junction, a pause's line (never
// a body hit), and a mark within reach before anything else.
TEST(SegmentItemHitTest, FindsHandlesJunctionsAndLines)
{
    auto item = [](int type, int start) {
        SEGMENTITEM s;
        s.Type = type;
        s.Start = start;
        return s;
    };
    const std::vector<SEGMENTITEM> items = {
        item(SEGMENT_FZERO, 1), item(SEGMENT_FZERO, 0), item(SEGMENT_TIME_ABS, 1),
        item(SEGMENT_FZERO, 1), item(SEGMENT_FZERO, 0), item(SEGMENT_PAUSE, 1),
    };
    const std::vector<PlacedSegmentItem> placed = {
        {0, {100, 200, 200, 150}}, {1, {200, 150, 300, 150}}, {2, {400, 300, 500, 300}},
        {3, {600, 100, 600, 200}}, {4, {600, 200, 700, 200}}, {5, {800, 100, 900, 200}},
    };
    struct Case {
        const char* name;
        int x, y, mark;
        SegmentHit expected;
    };
    const Case cases[] = {
        {"group start", 101, 201, -1, {SEGMENT_HIT_GROUP_START, -1, 0}},
        {"linked boundary", 199, 151, -1, {SEGMENT_HIT_JUNCTION, 0, 1}},
        {"last end", 300, 152, -1, {SEGMENT_HIT_END, 1, -1}},
        {"sloped line", 150, 176, -1, {SEGMENT_HIT_BODY, 0, 0}},
        {"time segment", 450, 305, -1, {SEGMENT_HIT_DURATION, 2, 2}},
        {"vertical line", 603, 150, -1, {SEGMENT_HIT_JUNCTION, 3, 4}},
        {"pause line", 850, 152, -1, {}},
        {"mark first", 150, 176, 5, {SEGMENT_HIT_MARK, 5, 5}},
        {"nothing", 1000, 1000, -1, {}},
    };
    for (const Case& c : cases) {
        const SegmentHit hit = HitTestSegmentItem(c.x, c.y, items, placed, c.mark);
        EXPECT_EQ(hit.kind, c.expected.kind) << c.name;
        EXPECT_EQ(hit.first, c.expected.first) << c.name;
        EXPECT_EQ(hit.second, c.expected.second) << c.name;
    }
}

TEST(SegmentItemHitTest, MarksAreWithinTenPixelsOfTheirUnmirroredColumn)
{
    PaneGeometry g;
    g.ShownBegin = 0;
    g.ShownEnd = 10000;
    g.CurveWidth = 1000;
    g.LeftMargin = 50;
    const std::vector<int32_t> marks = {2000, 5000};
    struct Case {
        int x, scroll, expected;
    };
    for (const Case& c : {Case{250, 0, 0}, Case{559, 0, 1}, Case{560, 0, -1}, Case{541, 0, 1},
                          Case{540, 0, -1}, Case{150, 100, 0}}) {
        g.ScrollOffset = c.scroll;
        EXPECT_EQ(HitTestSegmentationMark(g, c.x, marks), c.expected) << c.x << " " << c.scroll;
    }
    g.ShownEnd = g.ShownBegin;
    EXPECT_EQ(HitTestSegmentationMark(g, 250, marks), -1);
}

TEST(SegmentItemHitTest, RightToLeftMarksAreFoundWhereTheyAreDrawn)
{
    // Right to left, the mark of sample 2000 of 0..10000 is drawn at column 1000 - 200 = 800, that is
    // client x 850 with a 50-pixel margin; column 200 (x 250) holds nothing.
    PaneGeometry g;
    g.ShownBegin = 0;
    g.ShownEnd = 10000;
    g.CurveWidth = 1000;
    g.LeftMargin = 50;
    g.RightToLeft = 1;
    const std::vector<int32_t> marks = {2000, 5000};
    struct Case {
        int x, scroll, expected;
    };
    for (const Case& c : {Case{850, 0, 0}, Case{859, 0, 0}, Case{860, 0, -1}, Case{250, 0, -1},
                          Case{550, 0, 1}, Case{750, 100, 0}}) {
        g.ScrollOffset = c.scroll;
        EXPECT_EQ(HitTestSegmentationMark(g, c.x, marks), c.expected) << c.x << " " << c.scroll;
    }
}
