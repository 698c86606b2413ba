// The glissando measure and the selection measures on known Fo and intensity values.
#include <gtest/gtest.h>

#include "annotation/highlight_measures.h"

namespace {
GLISSANDOSPAN Span(int foA, int foB, int64_t samples, uint32_t rate = 16000, bool semitones = false)
{
    GLISSANDOSPAN s;
    s.foA = foA;
    s.foB = foB;
    s.a = 1000;
    s.b = 1000 + samples;
    s.rate = rate;
    s.semitones = semitones;
    return s;
}
} // namespace

TEST(GlissandoMeasure, RiseOfAFifthOverAQuarterSecond)
{
    // 100 to 150 Hz is 7.02 semitones; over 0.25 s that is 28 semitones per second, against a
    // threshold of 16 / (100 x 0.25^2) = 2.5.
    const SELECTIONDELTAS d = MeasureSelectionDeltas(Span(100, 150, 4000), 16, 1);
    EXPECT_EQ(d.deltaFo, QStringLiteral("50 Hz"));
    EXPECT_EQ(d.deltaIntensity, QStringLiteral("0 dB"));
    EXPECT_EQ(d.glissando, QStringLiteral("28 "));
    EXPECT_EQ(d.threshold, QStringLiteral("2.5"));

    int g = 0, th = 0;
    EXPECT_TRUE(ComputeGlissandoValues(Span(100, 150, 4000), 16, 1, g, th));
    EXPECT_EQ(g, 280);
    EXPECT_EQ(th, 25);
}

TEST(GlissandoMeasure, IntegerMeasureCases)
{
    struct Case {
        int foA, foB, dI, c;
        int64_t samples;
        bool measured;
        int glissando, threshold;
    };
    const Case cases[] = {
        {100, 150, 0, 1, 8000, false, 0, 0},   // 0.5 s: longer than 0.4 s
        {100, 150, 0, 1, 6400, true, 175, 10}, // exactly 0.4 s is measured: 70 / 0.4, 16 / (10 x 0.16)
        {100, 150, 6, 2, 4000, true, 292, 25}, // 6 dB more at the end, weighted 2
        {0, 150, 0, 1, 4000, false, 0, 0},     // no Fo at the start
        {100, 150, 0, 1, 0, false, 0, 0},      // empty span
        {150, 100, 0, 1, 4000, true, 280, 25}, // a fall measures as much as a rise
    };
    for (const Case& k : cases) {
        GLISSANDOSPAN s = Span(k.foA, k.foB, k.samples);
        s.intensityB = k.dI;
        int g = -1, th = -1;
        SCOPED_TRACE(testing::Message() << k.foA << "->" << k.foB << " over " << k.samples);
        EXPECT_EQ(ComputeGlissandoValues(s, 16, k.c, g, th), k.measured);
        EXPECT_EQ(g, k.glissando);
        EXPECT_EQ(th, k.threshold);
    }
}

TEST(GlissandoMeasure, SelectionTextsInSemitoneDisplayAndWithoutFo)
{
    // Values in tenths of a semitone: a fall of half a semitone keeps its sign.
    EXPECT_EQ(MeasureSelectionDeltas(Span(120, 115, 4000, 16000, true), 16, 1).deltaFo, QStringLiteral("-0.5 St"));
    EXPECT_EQ(MeasureSelectionDeltas(Span(100, 125, 4000, 16000, true), 16, 1).deltaFo, QStringLiteral("2.5 St"));
    EXPECT_EQ(MeasureSelectionDeltas(Span(100, 75, 4000, 16000, true), 16, 1).deltaFo, QStringLiteral("-2.5 St"));
    // 2.5 semitones over 0.25 s = 10 per second.
    EXPECT_EQ(MeasureSelectionDeltas(Span(100, 125, 4000, 16000, true), 16, 1).glissando, QStringLiteral("10 "));

    GLISSANDOSPAN louder = Span(100, 150, 4000);
    louder.intensityB = 6;
    EXPECT_EQ(MeasureSelectionDeltas(louder, 16, 2).glissando, QStringLiteral("40 "));
    EXPECT_EQ(MeasureSelectionDeltas(louder, 16, 2).deltaIntensity, QStringLiteral("6 dB"));

    const SELECTIONDELTAS none = MeasureSelectionDeltas(Span(0, 150, 4000), 16, 1);
    EXPECT_EQ(none.deltaFo, QStringLiteral("150 Hz"));
    EXPECT_EQ(none.glissando, QStringLiteral(" "));
    EXPECT_EQ(none.threshold, QStringLiteral(" "));
}

TEST(GlissandoMeasure, ColumnsStayInsideTheCache)
{
    // Shown range 1000..2000 over 101 columns.
    EXPECT_EQ(HighlightColumnOfSample(1000, 1000, 2000, 101), 0);
    EXPECT_EQ(HighlightColumnOfSample(1500, 1000, 2000, 101), 50);
    EXPECT_EQ(HighlightColumnOfSample(2000, 1000, 2000, 101), 100);
    // A selection end past the shown range reads the last column, not one beyond the cache.
    EXPECT_EQ(HighlightColumnOfSample(900000, 1000, 2000, 101), 100);
    EXPECT_EQ(HighlightColumnOfSample(int64_t(1) << 40, 1000, 2000, 101), 100);
    EXPECT_EQ(HighlightColumnOfSample(0, 1000, 2000, 101), 0);
    EXPECT_EQ(HighlightColumnOfSample(1500, 1000, 2000, 0), -1);
}
