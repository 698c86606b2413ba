// The prosodic structure's lines from contours, their screen points and the rules.
#include <gtest/gtest.h>

#include "annotation/prosodic_structure.h"

namespace {

struct Drawn {
    int type;
    int32_t start, end; // samples
    ContourScreenPoints p;
    int record = 0;
};

struct Scene {
    std::vector<SEGMENTITEM> items;
    std::vector<ContourScreenPoints> points;
    CONTOURTYPESETTINGS types;
    Scene(std::initializer_list<Drawn> drawn)
    {
        SetContourLabels(types, false);
        for (const Drawn& d : drawn) {
            SEGMENTITEM s;
            s.Type = SEGMENT_CONTOUR0 + d.type;
            s.Start = 1;
            s.StartSampleIndex = d.start;
            s.EndSampleIndex = d.end;
            s.RecordIndex = d.record;
            items.push_back(s);
            points.push_back(d.p);
        }
    }
    std::vector<StructureLine> Lines(int set, StructureGeometry g, int record = 0) const
    {
        const DependencyRules rules = LoadDefaultRules(set, {}, OwnRoles(), types);
        return ComputeProsodicStructure(items, points, rules, types, OwnRoles(), record, g);
    }
};

StructureGeometry View(uint32_t begin = 0, uint32_t end = 100000, bool rtl = false)
{
    return {begin, end, 50, 700, rtl};
}

} // namespace

TEST(ProsodicStructure, NeutralRisingDeclarativeLeftToRightAndMirrored)
{
    // T = 200 (the top of the rising contour), P = 33; Cdec stands at M + 1 = 3.
    const Scene scene{{CONTOUR_CNEU, 0, 1000, {100, 300, 200, 300}},
                      {CONTOUR_CRIS, 1000, 2000, {300, 250, 400, 200}},
                      {CONTOUR_CDEC, 2000, 3000, {500, 280, 600, 350}}};
    const std::vector<StructureLine> expected{
        {150, 300, 150, 167}, {350, 225, 350, 134}, {550, 315, 550, 101},          // stems
        {150, 167, 350, 167}, {350, 167, 325, 157}, {350, 167, 325, 177},          // Cneu -> Cris
        {350, 134, 550, 134}, {550, 134, 525, 124}, {550, 134, 525, 144},          // Cris -> Cdec
    };
    EXPECT_EQ(scene.Lines(RULES_ENGLISH, View()), expected);

    // Mirrored: x becomes 2 x 50 + 700 - x and the heads point the other way.
    const std::vector<StructureLine> mirrored{
        {650, 300, 650, 167}, {450, 225, 450, 134}, {250, 315, 250, 101},
        {650, 167, 450, 167}, {450, 167, 475, 157}, {450, 167, 475, 177},
        {450, 134, 250, 134}, {250, 134, 275, 124}, {250, 134, 275, 144},
    };
    EXPECT_EQ(scene.Lines(RULES_ENGLISH, View(0, 100000, true)), mirrored);
    // The same contours in a shuffled array give the same lines.
    Scene shuffled = scene;
    std::swap(shuffled.items[0], shuffled.items[2]);
    std::swap(shuffled.points[0], shuffled.points[2]);
    EXPECT_EQ(shuffled.Lines(RULES_ENGLISH, View()), expected);
}

TEST(ProsodicStructure, PostTerminalPointsBackToTheDeclarative)
{
    // French: C0n depends on the Cdec before it, at level 4; Cdec stands at 5.
    const Scene scene{{CONTOUR_CNEU, 0, 1000, {100, 120, 200, 120}},
                      {CONTOUR_CDEC, 1000, 2000, {300, 150, 400, 180}},
                      {CONTOUR_C0N, 2000, 3000, {500, 200, 600, 200}}};
    const std::vector<StructureLine> lines = scene.Lines(RULES_FRENCH, View());
    // T = 120, P = 20.
    const std::vector<StructureLine> expected{
        {150, 120, 150, 100}, {350, 165, 350, 20}, {550, 200, 550, 40},
        {150, 100, 350, 100}, {350, 100, 325, 90}, {350, 100, 325, 110}, // Cneu -> Cdec
        {550, 40, 350, 40},   {350, 40, 375, 30},  {350, 40, 375, 50},   // C0n <- Cdec
    };
    EXPECT_EQ(lines, expected);
}

TEST(ProsodicStructure, ViewRecordAndMarginCases)
{
    const Scene scene{{CONTOUR_CNEU, 0, 1000, {60, 300, 70, 300}}, {CONTOUR_CRIS, 1000, 2000, {70, -5, 80, 40}}};
    // The arrowhead near the left margin is left out, the line stays; a top above the pane gives T = 0.
    const std::vector<StructureLine> lines = scene.Lines(RULES_ENGLISH, View());
    const std::vector<StructureLine> expected{{65, 300, 65, 0}, {75, 17, 75, 0}, {65, 0, 75, 0}};
    EXPECT_EQ(lines, expected);

    // Nothing for another record, for no contour wholly in view, or for an empty range.
    EXPECT_TRUE(scene.Lines(RULES_ENGLISH, View(), 1).empty());
    EXPECT_TRUE(scene.Lines(RULES_ENGLISH, View(500, 1500)).empty());
    EXPECT_TRUE(scene.Lines(RULES_ENGLISH, View(0, 0)).empty());
    EXPECT_TRUE(scene.Lines(RULES_USER, View()).empty());
    EXPECT_TRUE(Scene({}).Lines(RULES_ENGLISH, View()).empty());
    // A contour reaching past the view's end: the other lies wholly inside, so the structure stays.
    EXPECT_EQ(scene.Lines(RULES_ENGLISH, View(0, 1500)), lines);
}

TEST(ProsodicStructure, SentenceBoundsAndRecords)
{
    // Two sentences; the view shows only the second. Its structure runs from the first sentence's
    // Cdec (stem only, nothing depends on it here) to its own Cdec.
    const Scene scene{{CONTOUR_CNEU, 0, 1000, {-300, 200, -200, 200}},
                      {CONTOUR_CDEC, 1000, 2000, {-100, 200, 0, 200}},
                      {CONTOUR_CNEU, 3000, 4000, {100, 200, 200, 200}},
                      {CONTOUR_CDEC, 4000, 5000, {300, 200, 400, 200}},
                      {CONTOUR_CRIS, 4500, 4800, {320, 100, 380, 100}, 1}};
    const std::vector<StructureLine> lines = scene.Lines(RULES_ENGLISH, View(2500, 6000));
    // T = 200, P = 33; M = 1; stems of the second Cneu and Cdec; the first Cdec has x1 < 1.
    const std::vector<StructureLine> expected{{150, 200, 150, 167}, {350, 200, 350, 134},
                                              {150, 167, 350, 167}, {350, 167, 325, 157}, {350, 167, 325, 177}};
    EXPECT_EQ(lines, expected);
    // Record 1 holds the rising contour alone: a stem, no target.
    EXPECT_EQ(scene.Lines(RULES_ENGLISH, View(2500, 6000), 1), (std::vector<StructureLine>{{350, 100, 350, 68}}));
}
