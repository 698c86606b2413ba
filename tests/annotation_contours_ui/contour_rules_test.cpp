// The contour measures, the automatic classification, the edits of the contour array and the labels
// written into a layer, on plain arrays.
#include <QString>
#include <climits>
#include <gtest/gtest.h>
#include <vector>

#include "annotation/contour_classify.h"
#include "annotation/contour_measures.h"
#include "annotation/contours.h"

namespace {

// The Type is that of Cdec whatever name is passed, so the name and type of an item can disagree.
// A test that depends on another type sets Type itself after the call.
SEGMENTITEM Item(int32_t start, int32_t end, int32_t vs, int32_t ve, const char* name = "", int32_t is = 60,
                 int32_t ie = 60)
{
    SEGMENTITEM s;
    s.Type = SEGMENT_CONTOUR0 + CONTOUR_CDEC;
    s.StartSampleIndex = start;
    s.EndSampleIndex = end;
    s.StartValue = vs;
    s.EndValue = ve;
    s.StartIntensity = is;
    s.EndIntensity = ie;
    s.Name = QString::fromUtf8(name);
    return s;
}

// Starts from the label set with names such as "Cdec"; passing true to SetContourLabels gives the
// other set, where the same role reads "L*L%".
CONTOURTYPESETTINGS OwnTypes()
{
    CONTOURTYPESETTINGS t;
    SetContourLabels(t, false);
    SetDefaultContourColors(t);
    return t;
}

} // namespace

TEST(ContourMeasures, IntervalGlissandoThresholdDurationAndDistance)
{
    struct Case {
        const char* what;
        SEGMENTITEM item;
        uint32_t rate;
        int interval, glissando, threshold, durationMs, distance;
    };
    // Intervals are in tenths of a semitone and glissandos in semitones per second: 100 to 200 Hz
    // is 12 semitones, so 120, and over 0.5 s that gives 12 / 0.5 = 24. The expected distances fit
    // the square root of ms * ms / 10 + Hz * Hz, cut to a whole number: 500 ms and 100 Hz give
    // sqrt(25000 + 10000) = 187. An end at or below 0 Hz cancels the interval but still counts in
    // the distance, as in the last row, where 120 to -5 is 125 Hz.
    const Case cases[] = {
        {"rise of an octave over half a second", Item(0, 11025, 100, 200), 22050, 120, 24, 0, 500, 187},
        {"fall of an octave", Item(0, 11025, 200, 100), 22050, -120, 24, 0, 500, 187},
        {"octave in 125 ms at 16 kHz", Item(0, 2000, 100, 200), 16000, 120, 96, 10, 125, 107},
        {"flat 100 ms", Item(0, 2205, 150, 150), 22050, 0, 0, 16, 100, 31},
        {"zero length, one hertz down", Item(500, 500, 151, 150), 22050, -1, 0, INT_MAX, 0, 1},
        // Ends on an unvoiced stretch carry 0 Hz: no interval and no glissando, never NaN.
        {"start unvoiced", Item(0, 11025, 0, 200), 22050, 0, 0, 0, 500, 254},
        {"end unvoiced", Item(0, 11025, 180, 0), 22050, 0, 0, 0, 500, 239},
        {"both unvoiced, zero length", Item(7, 7, 0, 0), 22050, 0, 0, INT_MAX, 0, 0},
        {"negative end value", Item(0, 22050, 120, -5), 22050, 0, 0, 0, 1000, 340},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ComputeSemitoneInterval(c.item), c.interval);
        // The 16 is the threshold factor in hundredths: 0.16 divided by the squared duration in
        // seconds. For 125 ms that is 0.16 / 0.015625 = 10.24, cut to 10; for 500 ms it is 0.64,
        // cut to 0. A zero duration has no quotient and is expected as INT_MAX.
        const GlissandoMeasure m = ComputeGlissando(c.item, c.rate, 16);
        EXPECT_EQ(m.glissando, c.glissando);
        EXPECT_EQ(m.threshold, c.threshold);
        EXPECT_EQ(m.durationMs, c.durationMs);
        EXPECT_EQ(ComputeContourDistance(c.item, c.rate), c.distance);
    }
}

TEST(ContourMeasures, ReadoutAndLevelTexts)
{
    SEGMENTITEM s = Item(0, 11025, 100, 200, "Cris");
    // The pair after "Glissando:" is the measured value and then its threshold, the same 24 and 0
    // as in the first row of the measures test. The spacing is part of the expected text.
    EXPECT_EQ(ContourReadout(s, 22050, 16), QStringLiteral("Cris  Duration:500 ms   Glissando:24/0"));
    // The flag only picks the unit here: true writes dBS, false writes dB.
    EXPECT_EQ(ContourLevelText(-3, true), QStringLiteral("-3 dBS"));
    EXPECT_EQ(ContourLevelText(57, false), QStringLiteral("57 dB"));
}

TEST(ContourTypes, LabelSetsAndTheLabelGivingTypeColourAndWidth)
{
    CONTOURTYPESETTINGS t = OwnTypes();
    EXPECT_EQ(t.ContourName[CONTOUR_CDEC], QStringLiteral("Cdec"));
    SetContourLabels(t, true);
    EXPECT_EQ(t.ContourName[CONTOUR_CDEC], QStringLiteral("L*L%"));
    SetContourLabels(t, false);
    // A width set by hand shows that ApplyLabelType reads the width from the settings it is given
    // and not from a fixed table.
    t.SegmentContourWidth[CONTOUR_CRIS] = 7;

    SEGMENTITEM s = Item(0, 10, 100, 120, "Cris");
    // Replaces the Cdec type from Item() with the bare base value, so the type expected below has
    // to come from the label "Cris".
    s.Type = SEGMENT_CONTOUR0;
    const SEGMENTITEM typed = ApplyLabelType(s, t);
    EXPECT_EQ(typed.Type, SEGMENT_CONTOUR0 + CONTOUR_CRIS);
    EXPECT_EQ(typed.Color, 0xFF8000u);
    EXPECT_EQ(typed.Width, 7);
    // "PS" and a name that no current label has leave the item as it is; matching is exact.
    for (const char* name : {"PS", "cris", "Cris ", "Cr"}) {
        SEGMENTITEM other = s;
        other.Name = QString::fromUtf8(name);
        EXPECT_EQ(ApplyLabelType(other, t), other) << name;
    }
    // An edited label: old items keep their type, the role label still knows the old name.
    const ContourRoles roles = RolesFromLabels(t);
    t.ContourName[CONTOUR_CDEC] = QStringLiteral("Decl");
    SEGMENTITEM old = s;
    old.Name = QStringLiteral("Cdec");
    // "Cdec" is no longer in the settings once "Decl" has replaced it, so the lookup finds nothing
    // and the item comes back unchanged.
    EXPECT_EQ(ApplyLabelType(old, t), old);
    EXPECT_EQ(roles[CONTOUR_CDEC], QStringLiteral("Cdec"));
}

// The classification rules on small arrays of contours.
TEST(ContourClassification, RulesByShapeFollowingTerminalAndPause)
{
    const CONTOURTYPESETTINGS types = OwnTypes();
    struct Case {
        const char* what;
        std::vector<SEGMENTITEM> items; // the document's array
        SEGMENTITEM item;               // the item classified
        uint32_t rate;
        int language;
        uint32_t quiet; // where the quiet stretch after the item begins (0: none)
        const char* label;
    };
    // Starts at 150 Hz, exactly where the fall below ends. The last row uses a terminal starting
    // at 140 Hz instead, and that alone turns Cfap into Cfal.
    const SEGMENTITEM terminal = Item(30000, 33000, 150, 110, "Cdec");
    // Ends at sample 12025, so a quiet stretch from 12100 begins 75 samples later, about 3.4 ms at
    // 22050 Hz.
    const SEGMENTITEM fall = Item(1000, 12025, 200, 150, "Cdec");
    // Items that start at 40000 lie behind the terminal at 30000, so nothing terminal follows
    // them; those starting at 0 or 1000 lie before it. The two flat rows differ only in length,
    // 4800 / 16000 = 300 ms against 4000 / 16000 = 250 ms, and fix the limit for a hesitation
    // between the two. Languages 3 and 2 stand for French and English, as the row names say.
    const Case cases[] = {
        {"no contour in the document: the label stays",
         {},
         Item(0, 11025, 100, 200, "Cneu"),
         22050,
         0,
         0,
         "Cneu"},
        {"rising, nothing terminal after",
         {terminal},
         Item(40000, 51025, 100, 200, "Cneu"),
         22050,
         0,
         0,
         "Cint"},
        {"falling, nothing terminal after",
         {terminal},
         Item(40000, 51025, 200, 100, "Cneu"),
         22050,
         0,
         0,
         "Cdec"},
        {"flat and long, nothing terminal after: kept",
         {terminal},
         Item(40000, 62050, 150, 150, "Chi"),
         22050,
         0,
         0,
         "Chi"},
        {"flat 300 ms before a terminal: hesitation",
         {terminal},
         Item(0, 4800, 150, 150, "Cdec"),
         16000,
         0,
         0,
         "Euh"},
        {"flat 250 ms before a terminal: neutral",
         {terminal},
         Item(0, 4000, 150, 150, "Cdec"),
         16000,
         0,
         0,
         "Cneu"},
        {"rising before a terminal", {terminal}, Item(0, 11025, 100, 200), 22050, 0, 0, "Cris"},
        {"falling before a terminal, no pause", {terminal}, fall, 22050, 3, 0, "Cfal"},
        {"falling before a terminal, pause, French", {terminal}, fall, 22050, 3, 12100, "Cfap"},
        {"falling before a terminal, pause, English", {terminal}, fall, 22050, 2, 12100, "Cfal"},
        {"falling, pause, terminal starting below",
         {Item(30000, 33000, 140, 100, "Cdec")},
         fall,
         22050,
         3,
         12100,
         "Cfal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContourClassifier k;
        k.types = &types;
        k.rate = c.rate;
        k.structureLanguage = c.language;
        const uint32_t quiet = c.quiet;
        // Stands in for a search through the signal: it ignores its three arguments and returns
        // the position from the row, with 0 meaning no quiet stretch.
        k.quietAfter = [quiet](uint32_t, uint32_t, uint32_t) { return quiet; };
        // A copy is needed because Classify can rename items in the array it is given, as the test
        // of complex contours shows.
        std::vector<SEGMENTITEM> items = c.items;
        const SEGMENTITEM out = k.Classify(items, c.item);
        EXPECT_EQ(out.Name, QString::fromUtf8(c.label));
        // Name and type must change together. Item() gives each item the Cdec type, so a result
        // such as "Cris" passes only if Classify has set the type as well.
        EXPECT_EQ(out.Type, ApplyLabelType(out, types).Type);
    }
}

TEST(ContourClassification, ComplexContoursAndTheWholeDocumentPass)
{
    const CONTOURTYPESETTINGS types = OwnTypes();
    ContourClassifier k;
    k.types = &types;
    // Three items drawn in one go: ... ends at 200 Hz, falls 200 -> 150, rises 150 -> 220.
    std::vector<SEGMENTITEM> items = {Item(0, 5000, 180, 200, "Cneu"), Item(5000, 10000, 200, 150, "Cfal"),
                                      Item(10000, 15000, 150, 220, "Cris")};
    // The item's own result comes back as the return value, while its two neighbours are renamed
    // in place in the array.
    const SEGMENTITEM out = k.Classify(items, items[2]);
    EXPECT_EQ(out.Name, QStringLiteral("Ccom"));
    EXPECT_EQ(out.Type, SEGMENT_CONTOUR0 + CONTOUR_CCOM);
    EXPECT_EQ(items[1].Name, QStringLiteral("Ccom"));
    EXPECT_EQ(items[0].Name, QStringLiteral("Ccom"));

    // With automatic assignment off nothing changes.
    k.autoAssign = false;
    // A rise before a terminal would become Cris with assignment on, so keeping "Chi" shows that
    // the switch is obeyed.
    const SEGMENTITEM odd = Item(0, 11025, 100, 200, "Chi");
    std::vector<SEGMENTITEM> none = {Item(30000, 33000, 150, 110, "Cdec")};
    EXPECT_EQ(k.Classify(none, odd), odd);

    // The pass runs even so, and leaves complex and declarative items alone.
    std::vector<SEGMENTITEM> doc = {Item(0, 11025, 100, 200, "Ccom"), Item(20000, 31025, 100, 200, "Cdec"),
                                    Item(40000, 51025, 100, 200, "Cneu")};
    k.ReclassifyAll(doc);
    EXPECT_EQ(doc[0].Name, QStringLiteral("Ccom"));
    EXPECT_EQ(doc[1].Name, QStringLiteral("Cdec"));
    EXPECT_EQ(doc[2].Name, QStringLiteral("Cint"));
}

TEST(ContourEdits, OrderingsSplitDragMergeAndChains)
{
    SEGMENTITEM high = Item(0, 10, 100, 100);
    // The same bits are -2147483648 when read as signed and 2147483648 when read as unsigned.
    // Against a start of 5 the two comparisons therefore give opposite orders.
    high.StartSampleIndex = int32_t(0x80000000u);
    const SEGMENTITEM low = Item(5, 10, 100, 100);
    EXPECT_EQ(CompareSegmentStart(&high, &low), -1);
    EXPECT_EQ(CompareSegmentStartUnsigned(&high, &low), 1);

    // A split at the very start gives a zero-length first half.
    std::vector<SEGMENTITEM> items = {Item(1000, 2000, 100, 200)};
    items[0].Start = 1;
    std::vector<SEGMENTITEM> undo;
    // The cut at sample 1000 leaves 1000 to 1000 and 1000 to 2000. The second half takes 120 Hz
    // from the cut point and has Start 0, since it continues the contour and does not begin one.
    ASSERT_TRUE(SplitContour(items, 0, {1000, 120, 55, 0}, &undo));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].StartSampleIndex, items[0].EndSampleIndex);
    EXPECT_EQ(items[1].Start, 0);
    EXPECT_EQ(items[1].StartValue, 120);
    EXPECT_EQ(undo.size(), 1u);

    // Drag limits: an end stops at its own start, a shared boundary at the next item's end.
    items = {Item(1000, 2000, 100, 150), Item(2000, 3000, 150, 200)};
    // The first index names the item whose end moves, the second the item whose start moves with
    // it, or -1 for none. The requested 500 is held at the item's own start, 1000.
    ASSERT_TRUE(DragContourBoundary(items, 0, -1, {500, 140, 0, 0}));
    EXPECT_EQ(items[0].EndSampleIndex, 1000);
    // Both sides of the shared boundary land on 3000, the end of the next item, so the two stay in
    // contact and neither gets a negative length.
    ASSERT_TRUE(DragContourBoundary(items, 0, 1, {9000, 140, 0, 0}));
    EXPECT_EQ(items[0].EndSampleIndex, 3000);
    EXPECT_EQ(items[1].StartSampleIndex, 3000);
    // An item cannot be its own neighbour, so the call is refused and the boundary stays at 3000.
    EXPECT_FALSE(DragContourBoundary(items, 0, 0, {1500, 140, 0, 0}));
    EXPECT_FALSE(DragContourBoundary(items, 0, 7, {1500, 140, 0, 0})) << "an index outside the array";
    EXPECT_EQ(items[0].EndSampleIndex, 3000);

    // A merge keeps the first item's type.
    items = {Item(1000, 2000, 100, 150, "Cfal"), Item(2000, 3000, 150, 220, "Cris")};
    items[1].Type = SEGMENT_CONTOUR0 + CONTOUR_CRIS;
    ASSERT_TRUE(MergeContours(items, 0, 1, &undo));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].EndValue, 220);
    EXPECT_EQ(items[0].Name, QStringLiteral("Cfal"));
    // The undo array held one item after the split and now holds two, the state just before the
    // merge: each edit overwrites the copy and does not add to it.
    EXPECT_EQ(undo.size(), 2u);
    // An index outside the array changes nothing: neither the items nor the undo copy.
    const std::vector<SEGMENTITEM> before = items, undoBefore = undo;
    EXPECT_FALSE(MergeContours(items, 0, 5, &undo));
    EXPECT_FALSE(SplitContour(items, 3, {}, &undo));
    EXPECT_FALSE(DeleteContourChain(items, {}, 4, &undo));
    EXPECT_EQ(items, before);
    EXPECT_EQ(undo, undoBefore);
}

TEST(ContourEdits, ChainsFollowTouchingItemsBackToTheFirstOfTheContour)
{
    // 0 alone; 1..3 one contour (1 starts it); 4 continues 3 on screen; 5 starts at 1's start point
    // but belongs to no chain through it.
    std::vector<SEGMENTITEM> items(6);
    items[0].Start = items[1].Start = items[5].Start = 1;
    // Each entry is a start point followed by an end point. Item 0 ends at (5, 10), exactly where
    // item 1 starts, so contact alone would join them; the Start mark on item 1 keeps them apart.
    const std::vector<ContourScreenPoints> points = {{0, 10, 5, 10},   {5, 10, 20, 30},  {20, 30, 40, 20},
                                                     {40, 20, 60, 25}, {60, 25, 70, 40}, {100, 10, 120, 10}};
    // From 3 the walk goes back over (40, 20) and (20, 30) to item 1 and stops at its Start mark,
    // then forward over (60, 25) to item 4.
    EXPECT_EQ(ContourChain(points, items, 3), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(ContourChain(points, items, 5), (std::vector<int>{5}));
    EXPECT_EQ(ContourChain(points, items, 1), (std::vector<int>{1, 2, 3, 4}));
    std::vector<SEGMENTITEM> undo;
    // Any member selects the whole chain: index 2 removes 1 to 4, leaving 2 of the 6 items, while
    // the undo copy holds all 6.
    ASSERT_TRUE(DeleteContourChain(items, points, 2, &undo));
    EXPECT_EQ(items.size(), 2u);
    EXPECT_EQ(undo.size(), 6u);
}

TEST(ContourEdits, RemovalOverARangeTakesTheUndoCopyOnlyWhenItRemoves)
{
    std::vector<SEGMENTITEM> items = {Item(100, 200, 1, 1), Item(150, 400, 1, 1), Item(300, 380, 1, 1)};
    std::vector<SEGMENTITEM> undo = {Item(1, 2, 3, 4)};
    EXPECT_EQ(RemoveContours(items, 500, 900, false, &undo), 0);
    EXPECT_EQ(undo.size(), 1u) << "nothing removed, the user's undo copy stays";
    // The first item begins before 120 and the second ends after 390, so only 300 to 380 goes. The
    // undo copy then has the three items from before the removal.
    EXPECT_EQ(RemoveContours(items, 120, 390, false, &undo), 1) << "only the item wholly inside";
    EXPECT_EQ(items.size(), 2u);
    EXPECT_EQ(undo.size(), 3u);
    // With the flag true the range is ignored and all remaining items are removed; the return
    // value is their number.
    EXPECT_EQ(RemoveContours(items, 0, 0, true, &undo), 2);
    EXPECT_TRUE(items.empty());
}

TEST(ContourEdits, FoLineFitThroughVoicedValues)
{
    // A straight rise with an unvoiced stretch in the middle: the fit ignores the zeros.
    const auto fo = [](uint32_t p) { return p >= 400 && p < 600 ? 0 : int(100 + p / 10); };
    int vs = 0, ve = 0;
    FitFoLine(fo, 10, 0, 900, vs, ve);
    EXPECT_EQ(vs, 100);
    EXPECT_EQ(ve, 190);
    // A steady 60 does not count as voiced here, which leaves nothing to fit. The variables still
    // hold 100 and 190 from the first fit, so this also checks that zeros are written and the old
    // values do not survive.
    FitFoLine([](uint32_t) { return 60; }, 10, 0, 900, vs, ve);
    EXPECT_EQ(vs, 0);
    EXPECT_EQ(ve, 0);
}

TEST(ContourLayer, RebuildAndAnnotateByWholeWords)
{
    const CONTOURTYPESETTINGS types = OwnTypes();
    // At 22050 Hz these samples are 1.000 s and 1.500 s, the times expected as text in the layer.
    SEGMENTITEM c = Item(22050, 33075, 100, 200, "Cfal");
    c.Type = SEGMENT_CONTOUR0 + CONTOUR_CFAL;

    // An empty layer becomes a "Contour" layer, one segment per item.
    CLayerTable table;
    QString name = QStringLiteral("Layer 3");
    // The result is true when the empty layer was rebuilt, and the name is changed through the
    // reference. With segments already there, as in the cases below, it is false and the title
    // stays.
    EXPECT_TRUE(AnnotateContourLayer(table, name, 2, {c}, types, 22050));
    EXPECT_EQ(name, QStringLiteral("Contour"));
    ASSERT_EQ(table.GetSize(), 1);
    EXPECT_EQ(table[0].text, QStringLiteral("Cfal"));
    EXPECT_EQ(table[0].start, QStringLiteral("1.000"));
    EXPECT_EQ(table[0].end, QStringLiteral("1.500"));
    EXPECT_EQ(table[0].duration, QStringLiteral("0.500"));
    EXPECT_EQ(table[0].channel, QStringLiteral("M"));
    EXPECT_EQ(table[0].rank, 1);

    struct Case {
        const char* text;  // the segment's text before
        const char* first; // after one run with "Cfal"
        const char* again; // after a second run, the contour now "Cris"
    };
    // The label is set off by one space, even when the text was empty. A second run replaces the
    // label at the end of the text and does not append another. In "Cneu euh" a label stands
    // before another word and is kept.
    const Case cases[] = {
        {"word", " word Cfal", " word Cris"},
        // Words that merely contain a label are the user's and stay whole.
        {"Chien bleu", " Chien bleu Cfal", " Chien bleu Cris"},
        {"Cfall", " Cfall Cfal", " Cfall Cris"},
        {"Cneu euh", " Cneu euh Cfal", " Cneu euh Cris"},
        {"", " Cfal", " Cris"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        CLayerTable words;
        TABLEITEM seg;
        seg.text = QString::fromUtf8(k.text);
        // The segment from 0.900 to 2.000 fully encloses the contour from 1.000 to 1.500, which is
        // why it receives the label.
        seg.start = QStringLiteral("0.900");
        seg.end = QStringLiteral("2.000");
        words.Add(seg);
        TABLEITEM outside = seg; // a contour over its boundary changes nothing here
        outside.start = QStringLiteral("1.200");
        outside.end = QStringLiteral("3.000");
        outside.text = QStringLiteral("later");
        words.Add(outside);
        QString title = QStringLiteral("Words");
        EXPECT_FALSE(AnnotateContourLayer(words, title, 0, {c}, types, 22050));
        EXPECT_EQ(words[0].text, QString::fromUtf8(k.first));
        SEGMENTITEM again = c;
        // Only the type changes and the name is still "Cfal", yet the layer text becomes "Cris":
        // the written label comes from the type through the settings, not from the item's name.
        again.Type = SEGMENT_CONTOUR0 + CONTOUR_CRIS;
        AnnotateContourLayer(words, title, 0, {again}, types, 22050);
        EXPECT_EQ(words[0].text, QString::fromUtf8(k.again));
        EXPECT_EQ(words[1].text, QStringLiteral("later"));
        EXPECT_EQ(title, QStringLiteral("Words"));
    }
}
