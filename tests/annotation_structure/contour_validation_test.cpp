// Validation of contour labels, the pause markers and the stress spacing highlights.
#include <functional>
#include <QStringList>
#include <gtest/gtest.h>

#include "annotation/contour_validation.h"

namespace {

constexpr uint32_t kRate = 10000;

struct Fixture {
    CONTOURTYPESETTINGS types;
    ValidationContext c;
    Fixture(int language = 2)
    {
        SetContourLabels(types, false);
        SetDefaultContourColors(types);
        c.types = &types;
        c.rate = kRate;
        c.nominalRate = kRate;
        c.structureLanguage = language;
        c.selectionStart = 0;
        c.selectionEnd = 1000000;
        // No inside block.
        c.blockBegin = 0;
        c.blockEnd = 1000000;
        // The glissando is the Fo change itself; anything moving by more than 10 Hz is heard.
        c.glissando = [](const SEGMENTITEM& s) {
            return GlissandoMeasure{std::abs(s.EndValue - s.StartValue), 10, 0};
        };
    }
};

SEGMENTITEM Contour(int32_t start, int32_t end, int f0, int f1, const char* name = "Cneu")
{
    SEGMENTITEM s;
    s.Type = SEGMENT_CONTOUR0 + CONTOUR_CNEU;
    s.Start = 1;
    s.StartSampleIndex = start;
    s.EndSampleIndex = end;
    s.StartValue = f0;
    s.EndValue = f1;
    s.Name = QString::fromLatin1(name);
    return s;
}

QStringList Names(const std::vector<SEGMENTITEM>& items)
{
    QStringList out;
    for (const SEGMENTITEM& s : items)
        out << s.Name;
    return out;
}

} // namespace

TEST(ContourValidation, OldLabelsAndCurrentLabels)
{
    Fixture f;
    std::vector<SEGMENTITEM> items{Contour(0, 10, 100, 120, "C1"), Contour(10, 20, 1, 2, "x"),
                                   MakePauseMarker(50, 0)};
    items[1].Type = SEGMENT_CONTOUR0 + CONTOUR_CDEC;
    ApplyCurrentLabels(items, f.types);
    EXPECT_EQ(items[0].Name, u"Cris");
    EXPECT_EQ(items[0].Type, SEGMENT_CONTOUR0 + CONTOUR_CRIS);
    EXPECT_EQ(items[0].Color, f.types.SegmentContourColor[CONTOUR_CRIS]);
    EXPECT_EQ(items[1].Name, u"Cdec");
    // The check's marker keeps its name.
    EXPECT_EQ(items[2].Name, u"Cf");
}

TEST(ContourValidation, SentenceAroundItsTerminal)
{
    Fixture f;
    // neutral, rising, a long flat one (400 ms) ending highest, rising, then the lowest fall; after
    // it a flat one. (A rise ending highest would be an interrogative terminal.)
    std::vector<SEGMENTITEM> items{Contour(1000, 2000, 150, 152),   Contour(2000, 3000, 150, 190),
                                   Contour(3500, 7500, 200, 201),   Contour(8000, 9000, 150, 180),
                                   Contour(10000, 11000, 170, 95),  Contour(12000, 13000, 120, 121)};
    ValidateRecord(items, 0, f.c);
    EXPECT_EQ(Names(items), (QStringList{"Cneu", "Cris", "Euh", "Cris", "Cdec", "C0n"}));
    EXPECT_EQ(items[4].Type, SEGMENT_CONTOUR0 + CONTOUR_CDEC);

    // A small fall ending lowest is declarative even under the threshold.
    std::vector<SEGMENTITEM> small{Contour(1000, 2000, 150, 180), Contour(2000, 3000, 200, 201),
                                   Contour(3000, 4000, 100, 95)};
    ValidateRecord(small, 0, f.c);
    EXPECT_EQ(Names(small), (QStringList{"Cris", "Cneu", "Cdec"}));

    // A rise ending highest is interrogative; the rises after it are post-terminal. The fall ending
    // lowest before it is a declarative terminal that no longer counts, but keeps its label.
    std::vector<SEGMENTITEM> question{Contour(1000, 2000, 150, 140), Contour(3000, 4000, 150, 250),
                                      Contour(5000, 6000, 150, 200)};
    ValidateRecord(question, 0, f.c);
    EXPECT_EQ(Names(question), (QStringList{"Cdec", "Cint", "Cin"}));
}

TEST(ContourValidation, ThreeChainedContoursEndTheSentenceTogetherExceptInFrench)
{
    // pauseAfter: where the pause search finds a quiet stretch after a contour's end (0: none).
    const std::function<uint32_t(uint32_t)> noPause = [](uint32_t) { return 0u; };
    const std::function<uint32_t(uint32_t)> pauseAtOnce = [](uint32_t end) { return end + 10; };
    const struct {
        int language;
        std::function<uint32_t(uint32_t)> pauseAfter;
        QStringList names;
    } cases[] = {{2, noPause, {"Cneu", "Cdec", "Cdec", "Cdec"}},
                 {2, pauseAtOnce, {"Cneu", "Cdec", "Cdec", "Cdec"}},
                 // French: a fall ending within the terminal's range is "before a pause" only when
                 // a pause follows it; without one (no search, or none found) it is a plain fall.
                 {3, nullptr, {"Cneu", "Cfal", "Cfal", "Cdec"}},
                 {3, noPause, {"Cneu", "Cfal", "Cfal", "Cdec"}},
                 {3, pauseAtOnce, {"Cneu", "Cfal", "Cfap", "Cdec"}}};
    for (const auto& c : cases) {
        Fixture f(c.language);
        f.c.pauseAfter = c.pauseAfter;
        std::vector<SEGMENTITEM> items{Contour(1000, 2000, 150, 152), Contour(3000, 4000, 200, 180),
                                       Contour(4000, 5000, 180, 150), Contour(5000, 6000, 150, 90)};
        ValidateRecord(items, 0, f.c);
        EXPECT_EQ(Names(items), c.names) << c.language << " pause search " << bool(c.pauseAfter);
    }
}

TEST(ContourValidation, OnlyTheSelectionIsRelabelled)
{
    Fixture f;
    f.c.selectionStart = 2500;
    f.c.selectionEnd = 9000;
    std::vector<SEGMENTITEM> items{Contour(1000, 2000, 150, 90, "keep"), Contour(3000, 4000, 150, 151),
                                   Contour(5000, 6000, 150, 90), Contour(9500, 9900, 150, 90, "keep")};
    ValidateRecord(items, 0, f.c);
    EXPECT_EQ(Names(items), (QStringList{"keep", "Cneu", "Cdec", "keep"}));
}

TEST(StressSpacing, PauseMarkers)
{
    const struct {
        std::vector<int> types;
        std::vector<uint32_t> markers;
    } cases[] = {
        {std::vector<int>(13, 0), {}},
        {[] { std::vector<int> t(13, 0); t.push_back(1); return t; }(), {12 * 200}},
        {[] { std::vector<int> t(12, 0); t.push_back(1); return t; }(), {}},
        // Speech does not reset the count: two pauses of seven give one marker at the second's end.
        {[] {
             std::vector<int> t(7, 0);
             t.insert(t.end(), 3, 1);
             t.insert(t.end(), 7, 0);
             t.push_back(2);
             return t;
         }(),
         {16 * 200}},
        {{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {12 * 200}},
        {{}, {}},
        {{1}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PauseMarkerPositions(c.types, 200), c.markers);
}

TEST(StressSpacing, MarkersAreClearedWithoutTheUsersHesitations)
{
    SEGMENTITEM euh = Contour(100, 4000, 150, 151, "Euh");
    euh.Type = SEGMENT_LAST_CONTOUR;
    SEGMENTITEM namedCf = Contour(500, 500, 0, 100, "Cf"); // a user's point contour of that name
    namedCf.Type = SEGMENT_LAST_CONTOUR;
    std::vector<SEGMENTITEM> items{euh, MakePauseMarker(300, 0), namedCf, MakePauseMarker(900, 1)};
    EXPECT_EQ(RemovePauseMarkers(items), 2);
    EXPECT_EQ(items, (std::vector<SEGMENTITEM>{euh, namedCf}));
}

TEST(StressSpacing, MinAndMaxSpaceHighlights)
{
    // Middles at 1.0 s, 1.2 s (too close) and 2.7 s (too far).
    std::vector<SEGMENTITEM> items{Contour(9000, 11000, 0, 0), Contour(11000, 13000, 0, 0),
                                   Contour(26000, 28000, 0, 0)};
    const SpacingCheck r = CheckStressSpacing(items, kRate, 250, 1250);
    ASSERT_EQ(r.highlights.size(), 2u);
    EXPECT_EQ(r.highlights[0].Name, u"MinSpace");
    EXPECT_EQ(r.highlights[0].StartIndex, 10000);
    EXPECT_EQ(r.highlights[0].EndIndex, 12000);
    EXPECT_EQ(r.highlights[0].StartTime, u"1.000");
    EXPECT_EQ(r.highlights[0].BackgroundColor, 0xB088FBu);
    EXPECT_EQ(r.highlights[1].Name, u"MaxSpace");
    EXPECT_EQ(r.highlights[1].StartIndex, 12000);
    EXPECT_EQ(r.highlights[1].EndIndex, 27000);
    EXPECT_EQ(r.maxSelectionStart, 27000 - 12500);
    EXPECT_TRUE(IsSpacingHighlight(r.highlights[1]));

    // A terminal interrogative only moves the reference of the maximum test.
    std::vector<SEGMENTITEM> question{Contour(9000, 11000, 0, 0), Contour(19000, 21000, 0, 0),
                                      Contour(26000, 28000, 0, 0)};
    question[1].Type = SEGMENT_CONTOUR0 + CONTOUR_CINT;
    const SpacingCheck q = CheckStressSpacing(question, kRate, 250, 1250);
    EXPECT_TRUE(q.highlights.empty());
}
