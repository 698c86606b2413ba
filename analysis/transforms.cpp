/*
 * Weights sample frames with taper windows and turns them into spectra, all in the caller's
 * arrays. ApplyAnalysisWindow picks one window routine by index, and BuildWindowTable runs the
 * same choice over a table of ones. FastHartleyTransform does the work for RealFftInPlace and
 * ComplexFftByHartley, each of which then makes one pass over the mirrored bins k and n - k to
 * separate cosine and sine sums. ComplexFftRadix2 shares none of that and carries its own bit
 * reversal and rotation steps. The one stored object is the constant step table, built at its
 * first use.
 */
#include "analysis/transforms.h"

#include <cmath>
#include <utility>

namespace {

// atan(1) is pi/4, so eight of them make a full turn.
const double kTwoPi = 8.0 * std::atan(1.0);
// This is cos + sin at pi/4, the one factor left of a rotation when both are equal.
constexpr double kSqrt2 = 1.4142135623730951;

// cos and sin of pi / 2^(k+1), k = 0..15: the rotation steps of the Hartley stages.
struct StepTables {
    double cosine[16];
    double sine[16];
    StepTables()
    {
        const double pi = 4.0 * std::atan(1.0);
        for (int k = 0; k < 16; ++k) {
            // The divisor is 2^(k+1), so k = 2 gives pi/8 and k = 3 gives pi/16.
            const double a = pi / std::ldexp(1.0, k + 1);
            cosine[k] = std::cos(a);
            sine[k] = std::sin(a);
        }
        // The library cosine of a rounded pi/2 is a tiny non-zero number, so the quarter turn is
        // set exactly; the eighth turn gets one shared value so that its cosine and sine are
        // equal.
        cosine[0] = 0.0;
        sine[0] = 1.0;
        cosine[1] = sine[1] = std::sqrt(0.5);
    }
};
const StepTables& Steps()
{
    // A function-local static is built once, on the first call, and the language makes that safe
    // when several threads arrive together.
    static const StepTables tables;
    return tables;
}

} // namespace

void ApplyHammingWindow(double* values, int count)
{
    if (count < 2)
        return;
    // Dividing by count - 1 puts the last sample on the full turn, so both ends weigh the same.
    // For count 5 the step is pi/2 and the weights are 0.08, 0.54, 1, 0.54, 0.08.
    const double step = kTwoPi / (count - 1);
    for (int i = 0; i < count; ++i)
        values[i] *= 0.54 - 0.46 * std::cos(step * i);
}

void ApplyHannWindow(double* values, int count)
{
    if (count < 2)
        return;
    // Same spacing as the Hamming window, but the ends fall to zero: count 5 gives 0, 0.5, 1, 0.5,
    // 0.
    const double step = kTwoPi / (count - 1);
    for (int i = 0; i < count; ++i)
        values[i] *= 0.5 - 0.5 * std::cos(step * i);
}

void ApplyTriangleWindow(double* values, int count)
{
    if (count < 2)
        return;
    // h is the last index of the rising side. For count 5 the weights are 0, 0.5, 1, 0.5, 0; for
    // count 6, h = 2 and s = 0.4 give 0, 0.4, 0.8, 0.8, 0.4, 0, so an even length has no sample at
    // 1.
    const int h = (count - 1) / 2;
    const double s = 2.0 / (count - 1);
    for (int i = 0; i < count; ++i)
        values[i] *= i <= h ? s * i : 2.0 - s * i;
}

void ApplyBlackmanWindow(double* values, int count)
{
    if (count < 2)
        return;
    const double step = kTwoPi / (count - 1);
    for (int i = 0; i < count; ++i)
        values[i] *= 0.42 - 0.5 * std::cos(step * i) + 0.08 * std::cos(2.0 * step * i);
}

void ApplyHarrisWindow(double* values, int count)
{
    if (count < 2)
        return;
    // The division is by count, so the sample that would close the turn lies one past the end. The
    // first weight is 0.00006, and for an even count the peak of 1 falls at index count / 2.
    const double step = kTwoPi / count;
    for (int i = 0; i < count; ++i) {
        const double t = step * i;
        values[i] *=
            0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2.0 * t) - 0.01168 * std::cos(3.0 * t);
    }
}

void ApplyGaussWindow(double* values, int count)
{
    if (count < 2)
        return;
    const int h = count / 2;
    // The factors are converted to double before multiplying because count * count would overflow
    // a 32-bit int from 46341 up. Scaling with the square of the length keeps the edge weight the
    // same for all even lengths: exp(-20 / ln 10), about 0.00017.
    const double sigma = std::log(10.0) * double(count) * double(count) / 80.0;
    for (int i = 0; i < count; ++i) {
        const double d = double(i - h);
        values[i] *= std::exp(-d * d / sigma);
    }
}

void ApplyGaussWindowSigned(double* values, int32_t count)
{
    ApplyGaussWindow(values, count);
}

void KornConstants(int count, double& c, double& K)
{
    // From 32 up, c halves each time the listed length doubles. The curve k^3 exp(-c k) peaks at k
    // = 3 / c, so for 64 the peak lies at 19.2, about 30% into the window, and dividing by K = 360
    // brings it to about 0.98.
    switch (count) {
    case 16:
    case 32:
        c = 0.312;
        K = 43.0;
        break;
    case 64:
        c = 0.156;
        K = 360.0;
        break;
    case 128:
        c = 0.078;
        K = 2800.0;
        break;
    case 256:
        c = 0.039;
        K = 22000.0;
        break;
    case 512:
        c = 0.0195;
        K = 180000.0;
        break;
    case 1024:
        c = 0.00975;
        K = 1450000.0;
        break;
    default:
        c = 0.01;
        K = 22000.0;
        break;
    }
}

void ApplyKornWindow(double* values, int count)
{
    if (count < 2)
        return;
    double c, K;
    KornConstants(count, c, K);
    for (int i = 0; i < count; ++i) {
        // Counting from 1 keeps the first sample from being multiplied by zero.
        const double k = i + 1.0;
        values[i] *= k * k * k * std::exp(-c * k) / K;
    }
}

void ApplyKornWindowX5(double* values, int count)
{
    if (count < 2)
        return;
    double c, K;
    KornConstants(count, c, K);
    for (int i = 0; i < count; ++i) {
        // The peak comes five times sooner than in ApplyKornWindow: for count 64, 5(i + 1) reaches
        // 19.2 near the fourth sample, so the weight sits at the start of the frame.
        const double k = 5.0 * (i + 1.0);
        values[i] *= k * k * k * std::exp(-c * k) / (60.0 * K);
    }
}

void FillTriangle(double* values, int count)
{
    // Because this routine assigns, the array may arrive uninitialised. A single element is
    // therefore set to 0 instead of being left as it was.
    if (count < 2) {
        if (count == 1)
            values[0] = 0.0;
        return;
    }
    const int h = (count - 1) / 2;
    const double s = 2.0 / (count - 1);
    for (int i = 0; i < count; ++i)
        values[i] = i <= h ? s * i : 2.0 - s * i;
}

void ApplyAnalysisWindow(int windowIndex, double* values, int count)
{
    switch (windowIndex) {
    case 0:
        break;
    case 2:
        ApplyHannWindow(values, count);
        break;
    case 3:
        ApplyTriangleWindow(values, count);
        break;
    case 4:
        ApplyBlackmanWindow(values, count);
        break;
    case 5:
        ApplyHarrisWindow(values, count);
        break;
    case 6:
        ApplyGaussWindow(values, count);
        break;
    case 7:
        ApplyKornWindow(values, count);
        break;
    // Index 1 has no case of its own and arrives here together with the unknown indexes.
    default:
        ApplyHammingWindow(values, count);
        break;
    }
}

void BuildWindowTable(int windowIndex, std::span<double> table)
{
    // The window routines multiply, so the ones must be in place first. A table of one element
    // stays at 1.0, since the routines leave counts below 2 alone.
    for (double& v : table)
        v = 1.0;
    ApplyAnalysisWindow(windowIndex, table.data(), static_cast<int>(table.size()));
}

int Log2Ceil(uint32_t n)
{
    // Without this test n - 1 would wrap round to the largest 32-bit value and the result would be
    // 32.
    if (n == 0)
        return 0;
    int bits = 0;
    // Counting the bits of n - 1 rounds up: 5 gives 4, binary 100, hence 3, and 8 gives 7, binary
    // 111, also 3.
    for (uint32_t v = n - 1; v != 0; v >>= 1)
        ++bits;
    return bits;
}

// Reorders the input by bit reversal, runs a first pass of length 4 or 8, then joins four finished
// blocks into one until a block spans the whole array. n must be a power of two, since the passes
// step through the array in fixed groups.
void FastHartleyTransform(double* fz, int n)
{
    if (n < 2)
        return;
    if (n == 2) {
        const double a = fz[0], b = fz[1];
        fz[0] = a + b;
        fz[1] = a - b;
        return;
    }
    // Bit-reversal permutation with an incremental reversed counter.
    for (int i = 1, r = 0; i < n; ++i) {
        // r counts upwards with its bits mirrored: clearing a set bit carries into the next lower
        // one. For n = 8 it runs 4, 2, 6, 1, 5, 3, 7. The loop must stop at i = n - 1, because a
        // step beyond all ones would find no bit to set and never end.
        int bit = n >> 1;
        while (((r ^= bit) & bit) == 0)
            bit >>= 1;
        // Testing r < i swaps each pair once; without it the second visit would undo the swap.
        if (r < i)
            std::swap(fz[i], fz[r]);
    }
    // The later stages each multiply the length by 4, so an odd power of two needs a first pass of
    // 8: 16 starts with groups of 4, 32 with groups of 8.
    int k = Log2Ceil(static_cast<uint32_t>(n)) & 1;
    if (k == 0) {
        // Radix-4 first pass over groups of four.
        for (double* fi = fz; fi < fz + n; fi += 4) {
            const double f1 = fi[0] - fi[1], f0 = fi[0] + fi[1];
            const double f3 = fi[2] - fi[3], f2 = fi[2] + fi[3];
            fi[2] = f0 - f2;
            fi[0] = f0 + f2;
            fi[3] = f1 - f3;
            fi[1] = f1 + f3;
        }
    } else {
        // Radix-8 first pass; the two odd terms of the eighth turn carry the factor sqrt(2).
        for (double *fi = fz, *gi = fz + 1; fi < fz + n; fi += 8, gi += 8) {
            // fi yields the even outputs and gi the odd ones. With a single 1 at input sample 1,
            // which bit reversal moves to fi[4], the outputs 0, 1 and 3 become 1, sqrt(2) and 0,
            // the values of cos + sin at 0, pi/4 and 3 pi/4.
            const double bc1 = fi[0] - gi[0], bs1 = fi[0] + gi[0];
            const double bc2 = fi[2] - gi[2], bs2 = fi[2] + gi[2];
            const double bc3 = fi[4] - gi[4], bs3 = fi[4] + gi[4];
            const double bc4 = fi[6] - gi[6], bs4 = fi[6] + gi[6];
            const double bf1 = bs1 - bs2, bf0 = bs1 + bs2;
            const double bg1 = bc1 - bc2, bg0 = bc1 + bc2;
            const double bf3 = bs3 - bs4, bf2 = bs3 + bs4;
            const double bg3 = kSqrt2 * bc4, bg2 = kSqrt2 * bc3;
            fi[4] = bf0 - bf2;
            fi[0] = bf0 + bf2;
            fi[6] = bf1 - bf3;
            fi[2] = bf1 + bf3;
            gi[4] = bg0 - bg2;
            gi[0] = bg0 + bg2;
            gi[6] = bg1 - bg3;
            gi[2] = bg1 + bg3;
        }
    }
    // Lengths 4 and 8 are complete after the first pass.
    if (n < 16)
        return;
    const StepTables& steps = Steps();
    int k4;
    do {
        // k1 is the length of the blocks already finished. For n = 64 the rounds use k1 = 4 and
        // then 16, with k4 = 16 and then 64, which ends the loop.
        k += 2;
        const int k1 = 1 << k; // butterfly spacing
        const int k2 = k1 << 1;
        k4 = k2 << 1; // group length
        const int k3 = k2 + k1;
        // Elements j and k1 - j are handled as a pair. Offsets 0 and kx have no distinct partner,
        // so they get their own butterflies, and the general loop runs from 1 to kx - 1.
        const int kx = k1 >> 1;
        // Zero-angle and eighth-turn butterflies.
        for (double *fi = fz, *gi = fz + kx; fi < fz + n; fi += k4, gi += k4) {
            const double f1 = fi[0] - fi[k1], f0 = fi[0] + fi[k1];
            const double f3 = fi[k2] - fi[k3], f2 = fi[k2] + fi[k3];
            fi[k2] = f0 - f2;
            fi[0] = f0 + f2;
            fi[k3] = f1 - f3;
            fi[k1] = f1 + f3;
            const double g1 = gi[0] - gi[k1], g0 = gi[0] + gi[k1];
            const double g3 = kSqrt2 * gi[k3], g2 = kSqrt2 * gi[k2];
            gi[k2] = g0 - g2;
            gi[0] = g0 + g2;
            gi[k3] = g1 - g3;
            gi[k1] = g1 + g3;
        }
        // General butterflies: rotation (c1, s1) = (cos j phi, sin j phi), phi = pi / 2^(k+1),
        // advanced by one complex multiplication per j.
        const double stepC = k < 16 ? steps.cosine[k] : std::cos(std::ldexp(4.0 * std::atan(1.0), -(k + 1)));
        const double stepS = k < 16 ? steps.sine[k] : std::sin(std::ldexp(4.0 * std::atan(1.0), -(k + 1)));
        double c1 = 1.0, s1 = 0.0;
        for (int j = 1; j < kx; ++j) {
            // The old cosine is kept because the sine update needs it after c1 has been
            // overwritten.
            const double t = c1;
            c1 = t * stepC - s1 * stepS;
            s1 = t * stepS + s1 * stepC;
            // The double-angle formulas give the rotation by 2j phi for the inner pairs, without
            // another call to cos or sin.
            const double c2 = c1 * c1 - s1 * s1;
            const double s2 = 2.0 * (c1 * s1);
            // fi climbs from j while gi descends from k1 - j. The inner pairs turn by the double
            // angle and the outer ones by the single angle, and each element is read before its
            // place is overwritten.
            for (double *fi = fz + j, *gi = fz + k1 - j; fi < fz + n; fi += k4, gi += k4) {
                double b = s2 * fi[k1] - c2 * gi[k1];
                double a = c2 * fi[k1] + s2 * gi[k1];
                const double f1 = fi[0] - a, f0 = fi[0] + a;
                const double g1 = gi[0] - b, g0 = gi[0] + b;
                b = s2 * fi[k3] - c2 * gi[k3];
                a = c2 * fi[k3] + s2 * gi[k3];
                const double f3 = fi[k2] - a, f2 = fi[k2] + a;
                const double g3 = gi[k2] - b, g2 = gi[k2] + b;
                b = s1 * f2 - c1 * g3;
                a = c1 * f2 + s1 * g3;
                fi[k2] = f0 - a;
                fi[0] = f0 + a;
                gi[k3] = g1 - b;
                gi[k1] = g1 + b;
                b = c1 * g2 - s1 * f3;
                a = c1 * f3 + s1 * g2;
                gi[k2] = g0 - a;
                gi[0] = g0 + a;
                fi[k3] = f1 - b;
                fi[k1] = f1 + b;
            }
        }
    } while (k4 < n);
}

void RealFftInPlace(int n, double* values)
{
    // H[k] is the cosine sum plus the sine sum, H[n - k] the cosine sum minus it, so half their
    // sum is the real part and half of b - a the imaginary part. The input 0, 1, 0, 0 gives H = 1,
    // 1, -1, -1, hence X[1] = -i. Bins 0 and n/2 have no sine part and are already final.
    FastHartleyTransform(values, n);
    for (int k = 1; k < n / 2; ++k) {
        const double a = values[k], b = values[n - k];
        values[k] = (a + b) / 2.0;
        values[n - k] = (b - a) / 2.0;
    }
}

void ComplexFftByHartley(int n, double* re, double* im)
{
    FastHartleyTransform(re, n);
    FastHartleyTransform(im, n);
    for (int k = 1; k < n / 2; ++k) {
        const int j = n - k;
        // q and r are twice the cosine and sine sums of the real input, s and t those of the
        // imaginary input. All four are taken before the writes, since both bins of the pair are
        // replaced.
        const double q = re[k] + re[j], r = re[k] - re[j];
        const double s = im[k] + im[j], t = im[k] - im[j];
        re[k] = (q - t) / 2.0;
        re[j] = (q + t) / 2.0;
        im[k] = (s + r) / 2.0;
        im[j] = (s - r) / 2.0;
    }
}

void ComplexFftRadix2(double* data, int n, int sign)
{
    if (n < 2)
        return;
    // Bit reversal over pairs.
    for (int i = 0, j = 0; i < n; ++i) {
        if (j > i) {
            std::swap(data[2 * j], data[2 * i]);
            std::swap(data[2 * j + 1], data[2 * i + 1]);
        }
        // j is the mirrored counter: set bits are cleared from the top until a free one is found.
        // At the last i all bits are set, m reaches 0 and the test m >= 1 ends the search.
        int m = n >> 1;
        while (m >= 1 && j >= m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    // The conversion to int cuts off the fraction, so a quotient just below a whole number would
    // lose a stage; the small addend prevents that.
    const int stages = static_cast<int>(std::log(double(n)) / std::log(2.0) + 1e-9);
    int span = 1;
    for (int stage = 0; stage < stages; ++stage) {
        const int full = span * 2;
        const double theta = kTwoPi / full;
        // The direction of the transform enters through the sine alone, so sign has no other
        // effect.
        const double wc = std::cos(theta), ws = sign * std::sin(theta);
        double wr = 1.0, wi = 0.0;
        for (int m = 0; m < span; ++m) {
            for (int i = m; i < n; i += full) {
                const int j = i + span;
                // The rotated partner is computed in full before either element of the pair is
                // written.
                const double tr = wr * data[2 * j] - wi * data[2 * j + 1];
                const double ti = wr * data[2 * j + 1] + wi * data[2 * j];
                data[2 * j] = data[2 * i] - tr;
                data[2 * j + 1] = data[2 * i + 1] - ti;
                data[2 * i] += tr;
                data[2 * i + 1] += ti;
            }
            // The rotation advances by one complex multiplication per m and restarts from 1 in
            // each stage, so rounding errors do not pass from stage to stage.
            const double t = wr;
            wr = t * wc - wi * ws;
            wi = t * ws + wi * wc;
        }
        span = full;
    }
}

double SafeAtan2(double y, double x)
{
    // This differs from std::atan2 on the negative x axis: y = 0, x = -1 gives 0 here, where the
    // library gives pi. A negative zero in y takes this branch too.
    if (y == 0.0)
        return 0.0;
    if (x == 0.0)
        return y > 0.0 ? kTwoPi / 4.0 : -kTwoPi / 4.0;
    return std::atan2(y, x);
}
