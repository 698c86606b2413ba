/*
 * Designs recursive filters, applies them to samples, and separately turns speech into a whisper.
 * A design starts as an analog prototype of zeros, poles and gain, is moved to its band edges and
 * is made digital by the bilinear transform. CIirFilter splits the result into second-order
 * sections that run one after another, while the presets expand it into plain polynomials.
 * WhisperSamples uses none of this: it works on overlapping FFT frames, keeping a smoothed
 * spectrum and replacing the phases.
 */
#include "synthesis/band_filters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/transforms.h"

namespace {

using Complex = std::complex<double>;

// A transfer function as the gain times the product of (x - zero) over the product of (x - pole),
// where x is s for an analog filter and z for a digital one.
struct Zpk {
    std::vector<Complex> zeros, poles;
    double gain = 1.0;
};

// The analog low-pass prototype with its edge at 1 rad/s.
Zpk Prototype(int type, int n, double rippleDb)
{
    Zpk f;
    const double pi = std::numbers::pi;
    if (type == FILTERDESIGN_CHEBYSHEV) {
        // The ripple must be above 0, or eps is 0 and the next line divides by it; Design raises
        // it to at least 0.01 dB. A ripple of 3 dB gives an eps of about 0.998.
        const double eps = std::sqrt(std::pow(10.0, 0.1 * rippleDb) - 1.0);
        const double mu = std::asinh(1.0 / eps) / n;
        Complex product = 1.0;
        // Steps of 2 place n poles symmetrically: n = 3 gives m = -2, 0, 2 and angles of -60, 0
        // and 60 degrees. The poles are therefore conjugate pairs, plus one real pole when n is
        // odd.
        for (int m = -n + 1; m < n; m += 2) {
            const double theta = pi * m / (2.0 * n);
            const Complex p = -std::sinh(Complex(mu, theta));
            f.poles.push_back(p);
            product *= -p;
        }
        f.gain = product.real();
        // The product of the negated poles makes the gain 1 at zero frequency. An even Chebyshev
        // order has a ripple trough there, so it is lowered to keep the peaks at 1.
        if (n % 2 == 0)
            f.gain /= std::sqrt(1.0 + eps * eps);
    } else {
        // These poles lie on the left half of the unit circle and their negated product is 1, so
        // the gain needs no correction.
        for (int m = -n + 1; m < n; m += 2)
            f.poles.push_back(-std::exp(Complex(0.0, pi * m / (2.0 * n))));
        f.gain = 1.0;
    }
    return f;
}

// Substitutes s = 2 fs (z - 1) / (z + 1) root by root. Poles in the left half-plane land inside
// the unit circle, so a stable analog filter stays stable.
Zpk Bilinear(const Zpk& analog, double fs)
{
    const double fs2 = 2.0 * fs;
    Zpk d;
    Complex num = 1.0, den = 1.0;
    for (const Complex& z : analog.zeros) {
        d.zeros.push_back((fs2 + z) / (fs2 - z));
        num *= fs2 - z;
    }
    for (const Complex& p : analog.poles) {
        d.poles.push_back((fs2 + p) / (fs2 - p));
        den *= fs2 - p;
    }
    // Zeros the analog filter has at infinity land on z = -1, the Nyquist frequency. A low-pass of
    // order 5 gets all five of its zeros here.
    while (d.zeros.size() < d.poles.size())
        d.zeros.push_back(-1.0);
    // Complex roots come in conjugate pairs, so the ratio is real up to rounding.
    d.gain = analog.gain * (num / den).real();
    return d;
}

// The digital zeros, poles and gain of a design; false when the edges do not fit.
bool DesignZpk(int type, int pass, int order, double rippleDb, double lowHz, double highHz, double fs, Zpk& out)
{
    const double nyquist = fs / 2.0;
    // The bilinear transform squeezes the frequency axis, so the edges are stretched beforehand to
    // land exactly where asked. With fs = 2, an edge of 0.5 Hz becomes 4 tan(45 degrees) = 4
    // rad/s.
    const auto warp = [fs](double hz) { return 2.0 * fs * std::tan(std::numbers::pi * hz / fs); };
    order = std::clamp(order, 1, 16);
    if (pass == FILTERPASS_LOW) {
        // Written as a negated condition so that a NaN edge is refused too.
        if (!(highHz > 0 && highHz < nyquist))
            return false;
        Zpk f = Prototype(type, order, rippleDb);
        const double wo = warp(highHz);
        for (Complex& p : f.poles)
            p *= wo;
        // Scaling every pole by wo multiplies the denominator at zero frequency by wo to the power
        // n; the gain makes up for it.
        f.gain *= std::pow(wo, double(f.poles.size()));
        out = Bilinear(f, fs);
        return true;
    }
    if (pass == FILTERPASS_HIGH) {
        if (!(lowHz > 0 && lowHz < nyquist))
            return false;
        Zpk f = Prototype(type, order, rippleDb);
        const double wo = warp(lowHz);
        Complex product = 1.0;
        for (Complex& p : f.poles) {
            product *= -p;
            // Replacing s by wo / s turns low-pass into high-pass: each pole is inverted, a zero
            // appears at s = 0 for each, and the factors taken out of the denominator are the
            // negated poles, by which the gain is divided.
            p = wo / p;
        }
        f.gain /= product.real();
        f.zeros.assign(f.poles.size(), 0.0);
        out = Bilinear(f, fs);
        return true;
    }
    if (!(lowHz > 0 && lowHz < highHz && highHz < nyquist))
        return false;
    // Each prototype pole becomes two, so half the order is designed: orders 4 and 5 both give 4
    // poles, and order 1 gives 2.
    Zpk f = Prototype(type, std::max(1, order / 2), rippleDb);
    const double w1 = warp(lowHz), w2 = warp(highHz);
    const double bw = w2 - w1, wo = std::sqrt(w1 * w2);
    std::vector<Complex> poles;
    for (const Complex& p : f.poles) {
        // The two new poles are the roots of s^2 - p bw s + wo^2, which comes from replacing s by
        // (s^2 + wo^2) / (bw s).
        const Complex half = p * bw / 2.0;
        const Complex root = std::sqrt(half * half - wo * wo);
        poles.push_back(half + root);
        poles.push_back(half - root);
    }
    f.gain *= std::pow(bw, double(f.poles.size()));
    // One zero at s = 0 per prototype pole blocks the low end; Bilinear adds as many at -1 for the
    // high end.
    f.zeros.assign(f.poles.size(), 0.0);
    f.poles = std::move(poles);
    out = Bilinear(f, fs);
    return true;
}

// Second-order sections of real coefficients from the digital zeros and poles: conjugate pole pairs
// and pairs of real poles, each with two of the zeros (one at +1 and one at -1 where both exist).
std::vector<BIQUAD> BuildSections(const Zpk& d)
{
    std::vector<Complex> complexPoles;
    std::vector<double> realPoles;
    for (const Complex& p : d.poles) {
        // Rounding can leave a tiny imaginary part on a real pole, hence the tolerance. Of a
        // conjugate pair only the upper pole is kept, as the section built from it implies the
        // other.
        if (std::abs(p.imag()) < 1e-12 * std::max(1.0, std::abs(p)))
            realPoles.push_back(p.real());
        else if (p.imag() > 0)
            complexPoles.push_back(p);
    }
    std::vector<double> plus, minus;
    for (const Complex& z : d.zeros)
        (z.real() > 0 ? plus : minus).push_back(z.real());
    auto takeZero = [&](bool preferPlus) -> std::pair<bool, double> {
        std::vector<double>& first = preferPlus ? plus : minus;
        std::vector<double>& second = preferPlus ? minus : plus;
        if (!first.empty()) {
            const double z = first.back();
            first.pop_back();
            return {true, z};
        }
        if (!second.empty()) {
            const double z = second.back();
            second.pop_back();
            return {true, z};
        }
        return {false, 0.0};
    };

    std::vector<BIQUAD> sections;
    auto addSection = [&](double a1, double a2, int zeros) {
        BIQUAD s;
        s.a1 = a1;
        s.a2 = a2;
        // Numerator from up to two real zeros.
        std::vector<double> roots;
        for (int k = 0; k < zeros; ++k) {
            // Asks for a zero near +1 first and one near -1 second, falling back to the other side
            // when one runs out. A band-pass section gets 1 and -1, so b1 = 0 and b2 = -1; a
            // low-pass section gets -1 twice, so b1 = 2 and b2 = 1.
            const auto [ok, z] = takeZero(k == 0);
            if (ok)
                roots.push_back(z);
        }
        if (roots.size() == 2) {
            s.b0 = 1.0;
            s.b1 = -(roots[0] + roots[1]);
            s.b2 = roots[0] * roots[1];
        } else if (roots.size() == 1) {
            s.b0 = 1.0;
            s.b1 = -roots[0];
            s.b2 = 0.0;
        }
        sections.push_back(s);
    };
    // A pole at 0.6 + 0.5i and its conjugate give a1 = -1.2 and a2 = 0.36 + 0.25 = 0.61.
    for (const Complex& p : complexPoles)
        addSection(-2.0 * p.real(), std::norm(p), 2);
    std::sort(realPoles.begin(), realPoles.end());
    // An odd count leaves the last real pole alone in a first-order section with a2 = 0 and a
    // single zero.
    for (size_t i = 0; i < realPoles.size(); i += 2) {
        if (i + 1 < realPoles.size())
            addSection(-(realPoles[i] + realPoles[i + 1]), realPoles[i] * realPoles[i + 1], 2);
        else
            addSection(-realPoles[i], 0.0, 1);
    }
    if (sections.empty())
        sections.push_back({});
    // The sections multiply, so the overall gain goes into just one of them.
    sections.front().b0 *= d.gain;
    sections.front().b1 *= d.gain;
    sections.front().b2 *= d.gain;
    return sections;
}

std::vector<double> Expand(const std::vector<Complex>& roots)
{
    std::vector<Complex> c{1.0};
    for (const Complex& r : roots) {
        c.push_back(0.0);
        // Runs downwards so that c[k - 1] still holds its value from before this root. Roots 2 and
        // 3 give 1, -2 and then 1, -5, 6, highest power first.
        for (size_t k = c.size() - 1; k > 0; --k)
            c[k] -= r * c[k - 1];
    }
    std::vector<double> out;
    for (const Complex& v : c)
        out.push_back(v.real());
    return out;
}

FILTERCOEFF Preset(int index, double cutoff, bool highPass)
{
    FILTERCOEFF preset;
    preset.index = index;
    preset.cutoff = cutoff;
    // At a nominal rate of 2 the Nyquist frequency is 1, so the fraction is the edge in Hz.
    Zpk d;
    // Only the edge that suits the pass type is read, so the cutoff is passed for both. Order 5
    // yields six numerator and six denominator coefficients; the denominator's leading 1 is not
    // stored, which is why a[] starts from index 1.
    DesignZpk(FILTERDESIGN_BUTTERWORTH, highPass ? FILTERPASS_HIGH : FILTERPASS_LOW, 5, 0.0, cutoff, cutoff, 2.0, d);
    const std::vector<double> b = Expand(d.zeros), a = Expand(d.poles);
    for (int k = 0; k < 6 && k < int(b.size()); ++k)
        preset.b[k] = b[size_t(k)] * d.gain;
    for (int k = 0; k < 5 && k + 1 < int(a.size()); ++k)
        preset.a[k] = a[size_t(k + 1)];
    return preset;
}

} // namespace

const std::vector<FILTERCOEFF>& LowPassPresets()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid until
    // the program ends.
    static const std::vector<FILTERCOEFF> presets = [] {
        const double cutoffs[34] = {0.0125, 0.015, 0.0175, 0.02,   0.0225, 0.025, 0.03,   0.035, 0.04,
                                    0.045,  0.05,  0.0625, 0.075,  0.0875, 0.1,   0.1125, 0.125, 0.15,
                                    0.175,  0.2,   0.225,  0.25,   0.3,    0.35,  0.4,    0.45,  0.5,
                                    0.5625, 0.625, 0.6875, 0.75,   0.8125, 0.875, 0.9375};
        std::vector<FILTERCOEFF> out;
        for (int i = 0; i < 34; ++i)
            out.push_back(Preset(i, cutoffs[i], false));
        return out;
    }();
    return presets;
}

const std::vector<FILTERCOEFF>& HighPassPresets()
{
    static const std::vector<FILTERCOEFF> presets = {Preset(0, 0.005625, true), Preset(1, 0.006875, true)};
    return presets;
}

uint32_t PresetCutoffHz(const FILTERCOEFF& preset, uint32_t rate)
{
    // The fraction is of the Nyquist frequency and the result is cut down to whole Hz: 0.25 at
    // 22050 gives 2756.
    return uint32_t(preset.cutoff * rate * 0.5);
}

bool CIirFilter::Design(const FILTERDESIGN& design, QString* error)
{
    // Emptied first, so a failed design leaves a filter without sections: Process then changes
    // nothing and Magnitude returns 1.
    m_sections.clear();
    m_nRate = design.rate;
    Zpk d;
    if ((design.type != FILTERDESIGN_BUTTERWORTH && design.type != FILTERDESIGN_CHEBYSHEV) || design.rate == 0 ||
        !DesignZpk(design.type, design.pass, design.order, std::max(0.01, design.rippleDb), design.lowHz,
                   design.highHz, double(design.rate), d)) {
        if (error)
            *error = QStringLiteral("The filter edges must lie between 0 Hz and half the sampling rate, the lower "
                                    "below the upper.");
        return false;
    }
    m_sections = BuildSections(d);
    return true;
}

double CIirFilter::Magnitude(double hz) const
{
    const double w = 2.0 * std::numbers::pi * hz / m_nRate;
    // z1 is one sample of delay at this frequency; the section responses multiply because the
    // sections run in series.
    const Complex z1 = std::exp(Complex(0.0, -w)), z2 = z1 * z1;
    Complex h = 1.0;
    for (const BIQUAD& s : m_sections)
        h *= (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2);
    return std::abs(h);
}

void CIirFilter::Process(std::vector<double>& samples) const
{
    for (const BIQUAD& s : m_sections) {
        // The state starts at zero for every call and nothing is carried over, so a signal cut
        // into pieces would restart at each cut. Each section overwrites the samples, which become
        // the next one's input.
        double z1 = 0.0, z2 = 0.0; // transposed direct form II
        for (double& x : samples) {
            const double y = s.b0 * x + z1;
            // Uses z2 from the previous sample, so z2 may only be updated afterwards.
            z1 = s.b1 * x - s.a1 * y + z2;
            z2 = s.b2 * x - s.a2 * y;
            x = y;
        }
    }
}

std::vector<int16_t> CIirFilter::Process(const std::vector<int16_t>& samples) const
{
    std::vector<double> work(samples.begin(), samples.end());
    Process(work);
    std::vector<int16_t> out(work.size());
    // Clamped while still a long, because a cast of 40000 to 16 bits would not give the nearest
    // value; it becomes 32767.
    for (size_t i = 0; i < work.size(); ++i)
        out[i] = int16_t(std::clamp(std::lround(work[i]), -32767L, 32767L));
    return out;
}

std::vector<int16_t> WhisperSamples(const std::vector<int16_t>& samples, uint32_t seed)
{
    constexpr int n = 512, hop = n / 4;
    std::vector<double> window(n);
    // Divided by n rather than n - 1, so that the squared windows overlap to a constant sum at
    // this hop.
    for (int i = 0; i < n; ++i)
        window[size_t(i)] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n);
    // With random phases a frame's energy spreads evenly over its length (3/8 of the input's power
    // under the analysis window), and the squared synthesis windows at a hop of a quarter add up to
    // 1.5: the output's power is 9/16 of the input's, an amplitude of 3/4.
    const double norm = 4.0 / 3.0;
    std::vector<double> power(n / 2 + 1);
    std::vector<double> out(samples.size() + n, 0.0);
    std::vector<double> frame(2 * n);
    uint32_t state = seed ? seed : 1;
    auto random = [&state] {
        // Unsigned arithmetic wraps by design. The low 8 bits, the least random of such a
        // generator, are dropped, and the result lies in [0, 1). The same seed gives the same
        // whisper.
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    };
    // Starting before the sound gives its first samples the full four overlapping frames;
    // positions outside it are read as 0.
    for (int64_t start = -n; start < int64_t(samples.size()); start += hop) {
        for (int i = 0; i < n; ++i) {
            const int64_t k = start + i;
            frame[size_t(2 * i)] = (k >= 0 && k < int64_t(samples.size()) ? samples[size_t(k)] : 0) * window[size_t(i)];
            frame[size_t(2 * i + 1)] = 0.0;
        }
        ComplexFftRadix2(frame.data(), n, -1);
        // The envelope without the harmonics: the power averaged over a band wider than any voice's
        // Fo (9 bins, about 390 Hz at 22050 Hz).
        for (int k = 0; k <= n / 2; ++k)
            power[size_t(k)] = frame[size_t(2 * k)] * frame[size_t(2 * k)] + frame[size_t(2 * k + 1)] * frame[size_t(2 * k + 1)];
        // Random phases on the positive frequencies, mirrored so the frame stays real.
        for (int k = 1; k < n / 2; ++k) {
            double sum = 0.0;
            int count = 0;
            // Reads the saved powers, as the frame is being overwritten. The band is cut at the
            // ends and leaves out bins 0 and 256: k = 1 averages the 5 bins from 1 to 5.
            for (int j = std::max(1, k - 4); j <= std::min(n / 2 - 1, k + 4); ++j, ++count)
                sum += power[size_t(j)];
            const double magnitude = std::sqrt(sum / count);
            const double phase = 2.0 * std::numbers::pi * random();
            frame[size_t(2 * k)] = magnitude * std::cos(phase);
            frame[size_t(2 * k + 1)] = magnitude * std::sin(phase);
            frame[size_t(2 * (n - k))] = frame[size_t(2 * k)];
            frame[size_t(2 * (n - k) + 1)] = -frame[size_t(2 * k + 1)];
        }
        // Bins 0 and n / 2 have no mirror partner, so a real frame needs their imaginary parts to
        // be 0. Their real parts are kept.
        frame[1] = 0.0;
        frame[size_t(n + 1)] = 0.0;
        ComplexFftRadix2(frame.data(), n, 1);
        for (int i = 0; i < n; ++i) {
            const int64_t k = start + i;
            if (k >= 0 && k < int64_t(out.size()))
                out[size_t(k)] += frame[size_t(2 * i)] / n * window[size_t(i)] * norm;
        }
    }
    std::vector<int16_t> result(samples.size());
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = int16_t(std::clamp(std::lround(out[i]), -32767L, 32767L));
    return result;
}
