/*
 * Fits an all-pole model to a frame and reads its spectrum. LpcBurg yields coefficients and a
 * residual power, LpcPowerAt turns that pair into the power at one frequency, and PickLpcFormants
 * scans such powers for peaks. The one-based functions check their arguments, shift the arrays by
 * one and hand over to the zero-based ones. Nothing is kept between calls, so coefficients and
 * residual must come from the same fit.
 */
#include "analysis/lpc.h"

#include <algorithm>
#include <cmath>

bool LpcBurg(std::span<const double> frame, std::span<double> coefficients, double& residual)
{
    const int n = static_cast<int>(frame.size());
    const int p = static_cast<int>(coefficients.size());
    residual = 0.0;
    if (p < 1 || n < 2)
        return false;
    std::fill(coefficients.begin(), coefficients.end(), 0.0);
    // One-based work arrays as in the recursion's usual statement: a[1..p], m[1..p], w1/w2[1..n-1].
    std::vector<double> w1(n + 1, 0.0), w2(n + 1, 0.0), m(p + 1, 0.0), a(p + 1, 0.0);
    double energy = 0.0;
    for (int j = 0; j < n; ++j)
        energy += frame[j] * frame[j];
    residual = energy / n;
    for (int j = 1; j <= n - 1; ++j) {
        w1[j] = frame[j - 1];
        w2[j] = frame[j];
    }
    for (int k = 1; k <= p; ++k) {
        double num = 0.0, den = 0.0;
        for (int j = 1; j <= n - k; ++j) {
            num += w1[j] * w2[j];
            den += w1[j] * w1[j] + w2[j] * w2[j];
        }
        // No energy left to predict (an all-zero frame, or a frame shorter than the order): the
        // remaining coefficients stay 0.
        if (!(den > 0.0))
            break;
        // As 2xy never exceeds x^2 + y^2, this stays within -1 and 1 and the residual cannot grow.
        // For the frame {1, 0.5} with p = 1, num is 0.5 and den 1.25, so a[1] = 0.8 and the
        // residual falls from 0.625 to 0.225.
        a[k] = 2.0 * num / den;
        residual *= 1.0 - a[k] * a[k];
        // m still holds the previous order's coefficients; a[i] and a[k - i] each need the other's
        // old value.
        for (int i = 1; i <= k - 1; ++i)
            a[i] = m[i] - a[k] * m[k - i];
        if (k == p)
            break;
        for (int i = 1; i <= k; ++i)
            m[i] = a[i];
        // Ascending j matters: w1[j + 1] and w2[j + 1] must be read before their own pass changes
        // them.
        for (int j = 1; j <= n - k - 1; ++j) {
            w1[j] -= m[k] * w2[j];
            w2[j] = w2[j + 1] - m[k] * w1[j + 1];
        }
    }
    for (int i = 1; i <= p; ++i)
        coefficients[i - 1] = a[i];
    return true;
}

int ComputeLpcCoefficientsOneBased(const double* x, int N, int p, double& residual, double* a)
{
    if (!x || !a || N < 2 || p < 1)
        return 0;
    std::vector<double> coefficients(p);
    if (!LpcBurg(std::span<const double>(x + 1, N), coefficients, residual))
        return 0;
    for (int i = 1; i <= p; ++i)
        a[i] = coefficients[i - 1];
    return 1;
}

double LpcPowerAt(double f, std::span<const double> coefficients, double residual)
{
    if (residual == 0.0)
        return 0.0;
    const double theta = 6.28318530717959 * f;
    const double c = std::cos(theta), s = std::sin(theta);
    // (wr, wi) is a unit vector turned by theta per coefficient, so one cosine and one sine serve
    // the whole sum.
    double wr = 1.0, wi = 0.0, re = 1.0, im = 0.0;
    for (double ai : coefficients) {
        const double t = wr;
        wr = t * c - wi * s;
        wi = wi * c + t * s;
        re -= ai * wr;
        im -= ai * wi;
    }
    const double d = re * re + im * im;
    return residual / std::max(d, 1e-300);
}

double EvaluateLpcPower(double f, const double* a, int p, double residual)
{
    if (!a || p < 1)
        return residual;
    return LpcPowerAt(f, std::span<const double>(a + 1, p), residual);
}

void PickLpcFormants(std::span<const double> coefficients, double residual, uint32_t rate, int frameLength,
                     FORMANT& formant)
{
    for (int i = 0; i < 4; ++i)
        formant.SetFrequency(i, 0);
    if (rate == 0)
        return;
    std::vector<double> power;
    const uint32_t limit = rate / 20;
    for (uint32_t j = 0; 10 * j <= rate / 2.0 && j < limit; ++j)
        power.push_back(LpcPowerAt(10.0 * j / rate, coefficients, residual));
    const double n2 = double(frameLength) * double(frameLength);
    int found = 0;
    // The bound keeps power[j + 1] readable, so the last sample cannot be a peak; a flat top
    // counts once, at its left edge.
    for (size_t j = 1; j + 2 <= power.size() && found < 4; ++j) {
        if (!(power[j] > power[j - 1] && power[j] >= power[j + 1]))
            continue;
        if (10.0 * j > rate / 2.0)
            break;
        formant.SetFrequency(found, static_cast<int32_t>(10 * j));
        formant.SetLevel(found, static_cast<int32_t>(10.0 * std::log10(std::max(power[j] / n2, 1e-14))));
        ++found;
    }
}
