/*
 * Measures how Fo and intensity change between the two ends of a span. HighlightColumnOfSample
 * maps a sample to a display column, and SemitoneDistance converts a pair of frequencies for the
 * two measuring functions. MeasureSelectionDeltas yields display texts, ComputeGlissandoValues
 * integers in tenths, both from the same GLISSANDOSPAN.
 */
#include "annotation/highlight_measures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

int HighlightColumnOfSample(int64_t p, int64_t first, int64_t last, int columns)
{
    if (columns <= 0)
        return -1;
    if (last <= first)
        return 0;
    // For the range 0..1000 over 101 columns, sample 250 gives 250 * 100 / 1000 = 25. Samples
    // before the range give a negative value, which the clamp turns into 0.
    const int64_t column = (p - first) * int64_t(columns - 1) / (last - first);
    return int(std::clamp<int64_t>(column, 0, columns - 1));
}

double SemitoneDistance(double f1, double f2)
{
    // The 100 Hz reference cancels out, so only the ratio counts: 100 to 200 Hz is 12. A frequency
    // of 0 has no finite logarithm, so both callers leave early when an Fo is 0.
    return 12.0 * std::log(f2 / 100.0) / std::log(2.0) - 12.0 * std::log(f1 / 100.0) / std::log(2.0);
}

SELECTIONDELTAS MeasureSelectionDeltas(const GLISSANDOSPAN& s, int K, int c)
{
    SELECTIONDELTAS out;
    const int dFo = s.foB - s.foA;
    if (s.semitones) {
        const int whole = dFo / 10;
        // Integer division drops the sign of small falls: -5 / 10 is 0, so the minus is added by
        // hand to give "-0.5 St", while -15 already prints as "-1.5 St".
        const QString sign = dFo < 0 && whole == 0 ? QStringLiteral("-") : QString();
        out.deltaFo = QStringLiteral("%1%2.%3 St").arg(sign).arg(whole).arg(std::abs(dFo) % 10);
    } else {
        out.deltaFo = QStringLiteral("%1 Hz").arg(dFo);
    }
    const int dI = s.intensityB - s.intensityA;
    out.deltaIntensity = QStringLiteral("%1 dB").arg(dI);
    const double T = s.rate ? double(s.b - s.a) / double(s.rate) : 0.0;
    if (s.foA == 0 || s.foB == 0 || T == 0.0) {
        out.glissando = out.threshold = QStringLiteral(" ");
        return out;
    }
    const double dSt = s.semitones ? dFo / 10.0 : SemitoneDistance(s.foA, s.foB);
    const double g = std::trunc(std::abs(dI) * c + std::abs(dSt) / T);
    out.glissando = QStringLiteral("%1 ").arg(g > 0 ? uint64_t(std::min(g, 4294967295.0)) : 0);
    // Computed in tenths and split into two digits groups: K = 16 and T = 0.25 s give 160 / 6.25 =
    // 25.6, cut to 25 and shown as "2.5".
    const double th = std::min(std::trunc(K * 10.0 / (T * T * 100.0)), 4294967295.0);
    const uint64_t tenths = th > 0 ? uint64_t(th) : 0;
    out.threshold = QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
    return out;
}

bool ComputeGlissandoValues(const GLISSANDOSPAN& s, int K, int c, int& glissando, int& threshold)
{
    glissando = threshold = 0;
    const double T = s.rate ? double(s.b - s.a) / double(s.rate) : 0.0;
    if (s.foA == 0 || s.foB == 0 || T <= 0.0 || T > 0.4)
        return false;
    // H is in tenths of a semitone in both modes: semitone values already are, and Hz values are
    // scaled by 10. A rise of 120 tenths over 0.25 s contributes 480.
    const int H = s.semitones ? s.foB - s.foA : int(std::trunc(10.0 * SemitoneDistance(s.foA, s.foB)));
    glissando = int(std::trunc(std::abs(H) / T)) + std::abs(s.intensityB - s.intensityA) * c;
    threshold = int(std::trunc(10.0 * K / (100.0 * T * T)));
    return true;
}
