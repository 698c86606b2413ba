// The editing rules of the parameter segments, on plain segment arrays.
#include <gtest/gtest.h>

#include "synthesis/parameter_segments.h"

namespace {
// Gives each type a width of 2 plus its number and each formant its own intensity, so a value
// taken from the wrong type shows up as a wrong number in the tests.
SegmentTypeStyle TestStyle()
{
    SegmentTypeStyle s;
    s.colours = DefaultSegmentColours();
    for (int t = 0; t < kSynthesisSegmentTypes; ++t)
        s.widths[size_t(t)] = 2 + t;
    s.formantIntensity = {21, 32, 43, 54};
    return s;
}

// Stands in for the values under the pointer. The fields differ from one another, so a stored 150,
// -6, 180 or 1500 tells which one was read: Fo, intensity, the scale in ms that a pause takes, or
// a formant frequency.
PointerValues At(uint32_t sample, int fzero = 150)
{
    PointerValues p;
    p.sample = sample;
    p.fzero = fzero;
    p.intensity = -6;
    p.duration = 30;
    p.scaleMs = 180;
    p.frequency = 1500;
    return p;
}

// A start of 1 opens a group and 0 continues the segment before it. Colour, width and the formant
// fields keep their defaults, so a test that checks them afterwards sees what the editor wrote.
SEGMENTITEM Seg(int type, int32_t a, int32_t b, int v1, int v2, int start = 1)
{
    SEGMENTITEM s;
    s.Type = type;
    s.Start = start;
    s.StartSampleIndex = a;
    s.EndSampleIndex = b;
    s.StartValue = v1;
    s.EndValue = v2;
    s.Deep = 60;
    return s;
}
} // namespace

TEST(ParameterSegments, KeyboardSegmentTakesEverythingFromItsOwnType)
{
    // Whatever was drawn before, a new segment owes nothing to it.
    struct Case {
        int before;
        int type;
    };
    const Case cases[] = {{SEGMENT_FZERO, SEGMENT_TIME_ABS},        {SEGMENT_FORMANT1, SEGMENT_FORMANT1 + 2},
                          {SEGMENT_FORMANT1 + 3, SEGMENT_FORMANT1}, {SEGMENT_INTENSITY, SEGMENT_PAUSE},
                          {SEGMENT_PAUSE, SEGMENT_FZERO_REL},       {SEGMENT_TIME_ABS, SEGMENT_TIME}};
    const SegmentTypeStyle style = TestStyle();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " then " << c.type);
        std::vector<SEGMENTITEM> segs;
        // The editor changes the caller's vector in place, so the results are read straight from
        // segs after each call.
        CParameterSegmentEditor e(segs);
        e.StartSegmentAtCursor(c.before, style, At(1000, 300));
        // These values differ from the style's, so a new segment that copied them from its
        // predecessor would fail the checks below.
        segs.back().Color = 0x123456; // reshaped afterwards
        segs.back().Width = 19;
        segs.back().Deep = 5;
        e.CommitLastSegment();
        // The pointer moves to another sample and its Fo falls from 300 to 150, so a start or
        // value left over from the first segment would be noticed.
        const int i = e.StartSegmentAtCursor(c.type, style, At(5000));
        const SEGMENTITEM& s = segs[size_t(i)];
        EXPECT_EQ(s.Type, c.type);
        EXPECT_EQ(s.Start, 1);
        EXPECT_EQ(s.Color, style.Colour(c.type));
        EXPECT_EQ(s.Width, style.widths[size_t(c.type)]);
        EXPECT_EQ(s.StartSampleIndex, 5000);
        EXPECT_EQ(s.EndSampleIndex, 5000);
        // A pause starts with length 0 although the pointer already offers 180 ms; it takes that
        // value only when the pointer is tracked. The other types begin with the pointer's value
        // at both ends.
        const int expected = c.type == SEGMENT_PAUSE ? 0 : PointerValueForType(c.type, At(5000));
        EXPECT_EQ(s.StartValue, expected);
        EXPECT_EQ(s.EndValue, expected);
        if (IsFormantType(c.type)) {
            // Formant intensities are indexed from the first formant, not by type number:
            // SEGMENT_FORMANT1 + 2 reads entry 2, which is 43 dB.
            const int dB = style.formantIntensity[size_t(c.type - SEGMENT_FORMANT1)];
            EXPECT_EQ(s.Deep, dB);
            EXPECT_EQ(s.FormantIntensityValue, dB);
            // A formant's bandwidth in Hz is its drawn width times 50, so changing the width in
            // the style changes the stored bandwidth too.
            EXPECT_EQ(s.FormantWidthValue, style.widths[size_t(c.type)] * 50);
        } else {
            // Types other than formants take fixed values here, whatever the style's formant
            // settings are.
            EXPECT_EQ(s.Deep, kParameterSegmentDepth);
            EXPECT_EQ(s.FormantWidthValue, 50);
            EXPECT_EQ(s.FormantIntensityValue, 40);
        }
    }
    // The two time types share one colour.
    EXPECT_EQ(style.Colour(SEGMENT_TIME_ABS), style.Colour(SEGMENT_TIME));
}

TEST(ParameterSegments, DrawingAGroupWithTheKeys)
{
    const SegmentTypeStyle style = TestStyle();
    std::vector<SEGMENTITEM> segs;
    CParameterSegmentEditor e(segs);
    e.StartSegmentAtCursor(SEGMENT_FZERO, style, At(1000, 120));
    e.TrackMouseSegment(At(3000, 180));
    // The continuation becomes a second segment that begins at sample 3000 with 180 Hz. Later
    // lines index segs[1], so the test stops here if none was added.
    ASSERT_TRUE(e.ContinueSegmentAtCursor(At(3000, 180)));
    // The pointer went back left: the continuation still runs on from the last end.
    EXPECT_EQ(e.TrackMouseSegment(At(2000, 160)), QStringLiteral("160 Hz"));
    // The end is held at the segment's own start, 3000, instead of going back to 2000, so the
    // segment has no length but is not reversed. The returned text still gives the pointer's 160
    // Hz.
    EXPECT_EQ(segs[1].EndSampleIndex, 3000);
    e.TrackMouseSegment(At(5000, 140));
    e.CommitLastSegment();
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[0].Start, 1);
    EXPECT_EQ(segs[1].Start, 0);
    // Neighbours in a group share their boundary sample, which leaves neither gap nor overlap
    // between them.
    EXPECT_EQ(segs[0].EndSampleIndex, segs[1].StartSampleIndex);
    EXPECT_EQ(segs[0].EndValue, 180);
    EXPECT_EQ(segs[1].EndValue, 140);

    // A continuation made with the pointer left of the last end starts at that end.
    e.StartSegmentAtCursor(SEGMENT_INTENSITY, style, At(8000));
    // The last end is now 9000, so the continuation asked for at 7000 has to begin at 9000.
    e.TrackMouseSegment(At(9000));
    e.ContinueSegmentAtCursor(At(7000));
    EXPECT_EQ(segs.back().StartSampleIndex, 9000);

    // A pause is one point that follows the pointer and is never continued.
    std::vector<SEGMENTITEM> pauses;
    CParameterSegmentEditor p(pauses);
    p.StartSegmentAtCursor(SEGMENT_PAUSE, style, At(4000));
    p.TrackMouseSegment(At(6000));
    // Both samples move together, from 4000 to 6000; a pause marks a place, and its length is kept
    // in EndValue in ms.
    EXPECT_EQ(pauses[0].StartSampleIndex, 6000);
    EXPECT_EQ(pauses[0].EndSampleIndex, 6000);
    EXPECT_EQ(pauses[0].EndValue, 180);
    EXPECT_FALSE(p.ContinueSegmentAtCursor(At(7000)));
    p.DeleteLastSegment();
    EXPECT_TRUE(pauses.empty());
}

TEST(ParameterSegments, DraggingEndsBoundariesAndStarts)
{
    const SegmentTypeStyle style = TestStyle();
    struct Case {
        const char* what;
        std::vector<SEGMENTITEM> before;
        // Here a is the segment whose end is dragged and b the one whose start is dragged, with -1
        // for none. Giving both moves the boundary they share.
        int a, b;
        uint32_t pointer;
        std::vector<SEGMENTITEM> after;
    };
    // The pointer's sample is limited by the segments dragged. With a boundary between 1000 and
    // 3000, a pointer at 500 gives 1000 and one at 9000 gives 3000, while both touching values
    // become 150 in either case. An intensity end keeps its sample 2000 with the pointer at 2500
    // and takes only the value -6.
    const Case cases[] = {
        {"boundary left of the first start stops there",
         {Seg(0, 1000, 2000, 100, 110), Seg(0, 2000, 3000, 110, 120, 0)}, 0, 1, 500,
         {Seg(0, 1000, 1000, 100, 150), Seg(0, 1000, 3000, 150, 120, 0)}},
        {"boundary right of the second end stops there",
         {Seg(0, 1000, 2000, 100, 110), Seg(0, 2000, 3000, 110, 120, 0)}, 0, 1, 9000,
         {Seg(0, 1000, 3000, 100, 150), Seg(0, 3000, 3000, 150, 120, 0)}},
        {"end of an Fo segment moves its sample and value", {Seg(0, 1000, 2000, 100, 110)}, 0, -1, 2500,
         {Seg(0, 1000, 2500, 100, 150)}},
        {"end of an intensity segment changes only its value", {Seg(2, 1000, 2000, 0, 0)}, 0, -1, 2500,
         {Seg(2, 1000, 2000, 0, -6)}},
        {"group start moves no later than its end", {Seg(2, 1000, 2000, 0, 0)}, -1, 0, 2500,
         {Seg(2, 2000, 2000, -6, 0)}},
        {"group start moves left", {Seg(0, 1000, 2000, 100, 110)}, -1, 0, 400, {Seg(0, 400, 2000, 150, 110)}},
        {"a pause follows the pointer as a point", {Seg(5, 1000, 1000, 0, 0)}, 0, -1, 1700,
         {Seg(5, 1700, 1700, 0, 180)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SEGMENTITEM> segs = c.before;
        CParameterSegmentEditor e(segs);
        e.ShowResultingValues(c.a, c.b, At(c.pointer), style);
        ASSERT_EQ(segs.size(), c.after.size());
        for (size_t i = 0; i < segs.size(); ++i) {
            EXPECT_EQ(segs[i].StartSampleIndex, c.after[i].StartSampleIndex) << i;
            EXPECT_EQ(segs[i].EndSampleIndex, c.after[i].EndSampleIndex) << i;
            EXPECT_EQ(segs[i].StartValue, c.after[i].StartValue) << i;
            EXPECT_EQ(segs[i].EndValue, c.after[i].EndValue) << i;
        }
    }
    // Indices the pane cannot have found change nothing.
    std::vector<SEGMENTITEM> segs{Seg(0, 1000, 2000, 100, 110)};
    // With one segment in the array, index 1 is already past the end. The last call pairs a valid
    // index with an invalid one and must be refused as a whole, without moving the end of segment
    // 0.
    CParameterSegmentEditor e(segs);
    EXPECT_TRUE(e.ShowResultingValues(-1, -1, At(1500), style).isEmpty());
    EXPECT_TRUE(e.ShowResultingValues(1, -1, At(1500), style).isEmpty());
    EXPECT_TRUE(e.ShowResultingValues(0, 1, At(1500), style).isEmpty());
    EXPECT_EQ(segs[0], Seg(0, 1000, 2000, 100, 110));
}

TEST(ParameterSegments, FormantDragTakesTheTypeSettings)
{
    const SegmentTypeStyle style = TestStyle();
    // Seg sets Deep to 60, so the 32 expected below can only come from the style's entry for the
    // second formant.
    std::vector<SEGMENTITEM> segs{Seg(SEGMENT_FORMANT1 + 1, 1000, 2000, 1200, 1300)};
    CParameterSegmentEditor e(segs);
    EXPECT_EQ(e.ShowResultingValues(0, -1, At(2000), style), QStringLiteral("1500 Hz"));
    EXPECT_EQ(segs[0].EndValue, 1500);
    EXPECT_EQ(segs[0].FormantIntensityValue, 32);
    EXPECT_EQ(segs[0].Deep, 32);
    EXPECT_EQ(segs[0].FormantWidthValue, style.widths[SEGMENT_FORMANT1 + 1] * 50);
}

TEST(ParameterSegments, TimeSegmentsStayLevel)
{
    const SegmentTypeStyle style = TestStyle();
    // With the shown range 0 to 5000, the first two time segments lie inside it, the last one runs
    // on to 9000, and the Fo segment overlaps them in time but has another type.
    std::vector<SEGMENTITEM> segs{Seg(4, 100, 1000, 50, 50), Seg(4, 1000, 2000, 60, 60),
                                  Seg(0, 1000, 2000, 100, 110), Seg(4, 2000, 9000, 70, 70)};
    CParameterSegmentEditor e(segs);
    // One time segment alone.
    e.BeginSegmentDrag(1, 1, false, 0, 5000);
    e.TrackMouseValues(1, 240, style, 0, 5000);
    // A time segment holds one value over its whole length, so a drag writes the start and the end
    // alike.
    EXPECT_EQ(segs[1].StartValue, 240);
    EXPECT_EQ(segs[1].EndValue, 240);
    EXPECT_EQ(segs[0].StartValue, 50);
    EXPECT_EQ(segs[1].Color, style.Colour(SEGMENT_TIME));
    // With Tab, every time segment inside the shown range takes the value; the one reaching past it
    // and the Fo segment do not.
    e.BeginSegmentDrag(0, 0, true, 0, 5000);
    EXPECT_TRUE(e.m_bMultiSelect);
    // The sum is 2 because the segment that ends at 9000 is not selected; being partly visible is
    // not enough.
    EXPECT_EQ(segs[0].Selected + segs[1].Selected + segs[3].Selected, 2);
    e.TrackMouseValues(0, 90, style, 0, 5000);
    EXPECT_EQ(segs[0].StartValue, 90);
    EXPECT_EQ(segs[1].EndValue, 90);
    EXPECT_EQ(segs[3].StartValue, 70);
    EXPECT_EQ(segs[2].StartValue, 100);
    // Ending the drag clears the selection, so that a later drag does not carry these segments
    // along.
    e.FinishSegmentDrag();
    for (const SEGMENTITEM& s : segs)
        EXPECT_EQ(s.Selected, 0);
}

TEST(ParameterSegments, SplitMergeAndDeleteGroups)
{
    std::vector<SEGMENTITEM> segs{Seg(0, 1000, 3000, 100, 200), Seg(0, 3000, 4000, 200, 150, 0),
                                  Seg(2, 5000, 6000, 0, 3)};
    CParameterSegmentEditor e(segs);
    // The halves share the boundary value.
    EXPECT_EQ(e.SplitSegmentAtCursor(0, At(2000, 170)), 1);
    // The boundary takes the pointer's 170, not the 150 that a straight line from 100 to 200 has
    // halfway. The second half goes in at index 1 with Start 0, so the group stays whole.
    ASSERT_EQ(segs.size(), 4u);
    EXPECT_EQ(segs[0].EndSampleIndex, 2000);
    EXPECT_EQ(segs[1].StartSampleIndex, 2000);
    EXPECT_EQ(segs[0].EndValue, 170);
    EXPECT_EQ(segs[1].StartValue, 170);
    EXPECT_EQ(segs[1].EndSampleIndex, 3000);
    EXPECT_EQ(segs[1].EndValue, 200);
    EXPECT_EQ(segs[1].Start, 0);
    // Not inside: nothing.
    EXPECT_EQ(e.SplitSegmentAtCursor(0, At(2000)), -1);
    // Merging at the boundary gives the first segment the second's end.
    EXPECT_TRUE(e.MergeSegments(0, 1));
    // The merged segment runs from 100 to 200 again, and the boundary value 170 is dropped.
    EXPECT_EQ(segs.size(), 3u);
    EXPECT_EQ(segs[0].EndSampleIndex, 3000);
    EXPECT_EQ(segs[0].EndValue, 200);
    EXPECT_FALSE(e.MergeSegments(0, 0));
    EXPECT_FALSE(e.MergeSegments(2, 3));
    // Deleting from the second segment of a group removes the whole group, and only it.
    EXPECT_TRUE(e.DeleteSegmentGroup(1));
    // The group is found by going back to the segment with Start 1 and on to the next such
    // segment. From index 1 that covers 0 and 1 and stops at the intensity segment.
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_EQ(segs[0].Type, SEGMENT_INTENSITY);
    EXPECT_FALSE(e.DeleteSegmentGroup(-1));
    EXPECT_FALSE(e.DeleteSegmentGroup(1));
    // Splitting with an index past the end throws, whereas merging and deleting return false, so a
    // caller has to check the index before it splits.
    EXPECT_THROW(e.SplitSegmentAtCursor(4, At(1)), std::invalid_argument);
}

TEST(ParameterSegments, GlissandoOverTheSynthesizedDuration)
{
    struct Case {
        const char* what;
        std::vector<SEGMENTITEM> times;
        int glissando, threshold, durationMs;
    };
    // An octave (12 semitones) over 10000 samples at 10 kHz; K = 100.
    const Case cases[] = {
        {"no time segment: the recorded second", {}, 12, 1, 1000},
        {"a time segment doubling the range", {Seg(4, 0, 20000, 4000, 4000)}, 6, 0, 2000},
        {"half the range halved", {Seg(4, 0, 5000, 250, 250)}, 48, 16, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SynthesizedGlissando g = ComputeSynthesizedGlissando(c.times, 0, 10000, 100, 200, 10000, 100);
        EXPECT_EQ(g.glissando, c.glissando);
        EXPECT_EQ(g.threshold, c.threshold);
        EXPECT_EQ(g.durationMs, c.durationMs);
    }
}

TEST(ParameterSegments, ListRowTexts)
{
    struct Case {
        SEGMENTITEM s;
        std::array<const char*, 7> texts;
    };
    SEGMENTITEM f1 = Seg(SEGMENT_FORMANT1, 0, 22050, 700, 650);
    f1.FormantIntensityValue = 40;
    f1.FormantWidthValue = 600;
    // Relative Fo is shown as the distance from 200, so 190 reads -10 Hz. Times are cut, not
    // rounded: 100 samples are 0.0045 s and read 0.004. For type 3 the texts fit the duration
    // divided by 1 + value / 100: a value of 100 halves it, and -150 makes the divisor negative
    // and leaves the cell empty. For type 4 the rate is 1000 / ms, with 0 ms shown as 0.0.
    const Case cases[] = {
        {Seg(0, 22050, 44100, 120, 180), {"F0", "1.000 s", "2.000 s", "120 Hz", "180 Hz", "", ""}},
        {Seg(1, 0, 11025, 190, 230), {"F0", "0.000 s", "0.500 s", "-10 Hz", "30 Hz", "", ""}},
        {Seg(2, 0, 100, -3, 6), {"I", "0.000 s", "0.004 s", "-3 dB", "6 dB", "", ""}},
        {Seg(3, 0, 22050, 0, 0), {"T", "0.000 s", "1.000 s", "1.000 s", "1.000 s", "", ""}},
        {Seg(3, 0, 22050, 100, 100), {"T", "0.000 s", "1.000 s", "1.000 s", "0.500 s", "", ""}},
        {Seg(3, 0, 22050, -150, -150), {"T", "0.000 s", "1.000 s", "1.000 s", "", "", ""}},
        {Seg(4, 0, 22050, 250, 250), {"T", "0.000 s", "1.000 s", "250 ms", "4.0 seg/s", "", ""}},
        {Seg(4, 0, 22050, 0, 0), {"T", "0.000 s", "1.000 s", "0 ms", "0.0 seg/s", "", ""}},
        {Seg(5, 22050, 22050, 0, 300), {"P", "1.000 s", "1.000 s", "0 ms", "300 ms", "", ""}},
        {f1, {"F1", "0.000 s", "1.000 s", "700 Hz", "650 Hz", "40 dB", "600 Hz"}},
    };
    for (const Case& c : cases) {
        // Of the nine texts the first seven are the visible columns; the last two carry the row's
        // background and text colours as decimal numbers.
        const std::array<QString, 9> t = SegmentRowTexts(c.s, 22050);
        for (size_t k = 0; k < 7; ++k)
            EXPECT_EQ(t[k], QString::fromLatin1(c.texts[k])) << "type " << c.s.Type << " column " << k;
    }
    // A selected row shows the inverted colour on white text.
    SEGMENTITEM s = Seg(0, 0, 1, 1, 1);
    s.Color = 0x00FF00;
    EXPECT_EQ(SegmentRowTexts(s, 22050)[7], QStringLiteral("65280"));
    EXPECT_EQ(SegmentRowTexts(s, 22050)[8], QStringLiteral("0"));
    s.Selected = 1;
    // Inverting flips all 24 colour bits, so 0x00FF00 becomes 0xFF00FF, and the text goes from 0,
    // black, to 16777215, white.
    EXPECT_EQ(SegmentRowTexts(s, 22050)[7], QString::number(0xFF00FF));
    EXPECT_EQ(SegmentRowTexts(s, 22050)[8], QStringLiteral("16777215"));
}
