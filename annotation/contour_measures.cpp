/*
 * Turns a contour item's end points into rounded-down integer measures and short read-out texts.
 * Semitones and Seconds supply the interval and the duration, and ToInt brings the floating
 * results into int range, so callers get a number even for unvoiced or zero-length items.
 */
#include "annotation/contour_measures.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The interval in semitones, or no value when an end has no Fo.
bool Semitones(const SEGMENTITEM& s, double& semitones)
{
    if (s.StartValue <= 0 || s.EndValue <= 0)
        return false;
    // The 100 Hz reference cancels out in the difference: 100 to 200 Hz gives 12 - 0 = 12
    // semitones.
    semitones = 12.0 * std::log2(s.EndValue / 100.0) - 12.0 * std::log2(s.StartValue / 100.0);
    return std::isfinite(semitones);
}

// A double converted to int by truncation, kept inside the int range (never undefined).
int ToInt(double v)
{
    // Only NaN compares unequal to itself.
    if (!(v == v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

double Seconds(const SEGMENTITEM& s, uint32_t rate)
{
    if (rate == 0)
        return 0.0;
    // The subtraction is unsigned, so positions beyond the signed 32-bit range still give the
    // right length; the end must not precede the start.
    return double(uint32_t(s.EndSampleIndex) - uint32_t(s.StartSampleIndex)) / rate;
}

} // namespace

int ComputeSemitoneInterval(const SEGMENTITEM& item)
{
    double st = 0;
    return Semitones(item, st) ? ToInt(st * 10.0) : 0;
}

GlissandoMeasure ComputeGlissando(const SEGMENTITEM& item, uint32_t rate, int glissandoConstant)
{
    GlissandoMeasure m;
    const double t = Seconds(item, rate);
    m.durationMs = ToInt(t * 1000.0);
    // A rate of 0 also lands here, since Seconds then returns 0; the divisions below need a
    // positive time.
    if (t <= 0.0) {
        m.threshold = INT_MAX;
        return m;
    }
    double st = 0;
    if (Semitones(item, st))
        m.glissando = std::max(0, ToInt(std::fabs(st) / t));
    // For 100 to 200 Hz in 0.25 s with constant 16, the glissando is 12 / 0.25 = 48 and the
    // threshold 16 / 6.25 = 2.56, truncated to 2.
    m.threshold = ToInt(glissandoConstant / (100.0 * t * t));
    return m;
}

int ComputeContourDistance(const SEGMENTITEM& item, uint32_t rate)
{
    const double dV = double(item.EndValue) - double(item.StartValue);
    const double h = std::trunc(dV / 2.0);
    const double dI = double(item.EndIntensity) - double(item.StartIntensity);
    const double dMs =
        rate ? double(uint32_t(item.EndSampleIndex) - uint32_t(item.StartSampleIndex)) * 1000.0 / rate : 0.0;
    // A fall of 30 Hz in 100 ms with 2 dB of change gives 900 - 3 + 1000 + 8 = 1905, hence 43. The
    // h term is signed, so a fall weighs slightly less than an equal rise.
    const double sum = dV * dV + 0.2 * h + 0.1 * dMs * dMs + 2.0 * dI * dI;
    return sum > 0 ? ToInt(std::sqrt(sum)) : 0;
}

QString ContourReadout(const SEGMENTITEM& item, uint32_t rate, int glissandoConstant)
{
    const GlissandoMeasure m = ComputeGlissando(item, rate, glissandoConstant);
    // The arguments are filled in before the name is joined on, so a percent sign in a name is not
    // taken for a placeholder.
    return item.Name + QStringLiteral("  Duration:%1 ms   Glissando:%2/%3")
                           .arg(m.durationMs)
                           .arg(uint32_t(m.glissando))
                           .arg(uint32_t(m.threshold));
}

QString ContourLevelText(int level, bool spectro)
{
    return QStringLiteral("%1 %2").arg(level).arg(spectro ? QStringLiteral("dBS") : QStringLiteral("dB"));
}
