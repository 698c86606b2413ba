#pragma once
// Synthetic vowels whose perturbation is known: a train of glottal pulses with chosen period and
// amplitude perturbation through a glottal low-pass and three formant resonators, with white noise
// at a chosen signal-to-noise ratio. The true local jitter and shimmer are those of the pulse train
// generated (mean absolute difference of consecutive periods or amplitudes over their mean), so a
// voice report can be set against them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace voicekit {

// The glottal source: a band-limited impulse per period through a leaky integrator, or the
// derivative of a Rosenberg glottal flow pulse (a smooth opening, a shorter closing, then a closed
// phase), which is what the lips radiate of a flow pulse, or the derivative of a polynomial flow pulse
// (a u^2 - b u^3 over the open phase, closing abruptly at its end, as in the KLGLOTT88 model).
enum class GlottalSource { Impulse, RosenbergFlow, PolynomialFlow };

struct Formant {
    double frequency = 0.0; // Hz
    double bandwidth = 0.0; // Hz
};

struct VowelSpec {
    const char* name = "";
    double fo = 120.0;         // Hz
    double jitter = 0.0;       // standard deviation of a period, fraction of the mean period
    double shimmer = 0.0;      // standard deviation of a pulse amplitude, fraction of the mean
    double snrDb = 0.0;        // white noise this far below the voice; 0: no noise
    double seconds = 2.0;
    int rate = 22050;
    uint32_t seed = 1;
    GlottalSource source = GlottalSource::Impulse;
    double openQuotient = 0.6;  // Rosenberg: open phase (opening + closing) as a fraction of the period
    double speedQuotient = 2.5; // Rosenberg: opening time over closing time
    // Rosenberg: the pulses are made at this many times the rate and low-passed down to it; at 1
    // they are sampled directly, and each cycle's abrupt closure aliases differently.
    int oversample = 8;
    // Formants of the vowel; an open /a/ when left empty.
    std::vector<Formant> formants{};
    // The first pulse, seconds from the start; the voice starts there at full amplitude unless
    // onsetRamp (seconds) raises the pulses' amplitude along a half cosine from 0 over that time.
    double firstPulse = 0.01;
    double onsetRamp = 0.0;
};

struct Vowel {
    std::vector<int16_t> samples;
    double trueJitter = 0.0;  // local jitter of the pulse train, fraction
    double trueShimmer = 0.0; // local shimmer of the pulse amplitudes, fraction
    int pulses = 0;
    // The excitation of each pulse (samples, fractional): the impulse itself, or the instant a flow
    // pulse closes (where its derivative is most negative, the cycle's main excitation).
    std::vector<double> pulseTimes;
};

// A unit impulse at a fractional sample time, band-limited (Hann-windowed sinc, 0.45 of the rate),
// added into x.
inline void AddImpulse(std::vector<double>& x, double t, double amplitude)
{
    constexpr int kHalf = 24;
    constexpr double kCut = 0.9; // of the Nyquist frequency
    const int64_t centre = int64_t(std::floor(t));
    for (int64_t n = centre - kHalf + 1; n <= centre + kHalf; ++n) {
        if (n < 0 || n >= int64_t(x.size()))
            continue;
        const double d = double(n) - t;
        const double sinc = d == 0.0 ? 1.0 : std::sin(M_PI * kCut * d) / (M_PI * kCut * d);
        const double w = 0.5 + 0.5 * std::cos(M_PI * d / kHalf);
        x[size_t(n)] += amplitude * kCut * sinc * w;
    }
}

// Two-pole resonator at f Hz with bandwidth b Hz, unit gain at 0 Hz.
inline void Resonate(std::vector<double>& x, double f, double b, int rate)
{
    const double r = std::exp(-M_PI * b / rate);
    const double a1 = 2.0 * r * std::cos(2.0 * M_PI * f / rate), a2 = -r * r;
    const double g = 1.0 - a1 - a2;
    double y1 = 0.0, y2 = 0.0;
    for (double& v : x) {
        const double y = g * v + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        v = y;
    }
}

// Adds the derivative of one Rosenberg flow pulse starting at the time t (samples of x) into x: flow
// g(u) = (1 - cos(pi u / Tp)) / 2 while opening (0 <= u < Tp), cos(pi (u - Tp) / (2 Tn)) while
// closing (Tp <= u < Tp + Tn), 0 while closed; the open phase Tp + Tn = `open` samples. Sampled at
// each sample's own offset from t, so a fractional start is exact.
inline void AddRosenbergPulse(std::vector<double>& x, double t, double open, double amplitude, double speedQuotient)
{
    const double tn = open / (1.0 + speedQuotient), tp = open - tn;
    for (int64_t n = std::max<int64_t>(0, int64_t(std::ceil(t))); n < int64_t(std::ceil(t + open)) && n < int64_t(x.size());
         ++n) {
        const double u = double(n) - t;
        const double d = u < tp ? 0.5 * M_PI / tp * std::sin(M_PI * u / tp)
                                : -0.5 * M_PI / tn * std::sin(0.5 * M_PI * (u - tp) / tn);
        x[size_t(n)] += amplitude * d * open;
    }
}

// Adds the derivative of one polynomial flow pulse starting at t (samples of x): flow
// g(u) = 27/4 (u/open)^2 (1 - u/open) for 0 <= u < open (its top 1 at two thirds of the open phase),
// so its derivative falls to its most negative value at the closure and jumps back to 0.
inline void AddPolynomialPulse(std::vector<double>& x, double t, double open, double amplitude)
{
    for (int64_t n = std::max<int64_t>(0, int64_t(std::ceil(t))); n < int64_t(std::ceil(t + open)) && n < int64_t(x.size());
         ++n) {
        const double u = (double(n) - t) / open;
        x[size_t(n)] += amplitude * 6.75 * (2.0 * u - 3.0 * u * u);
    }
}

// The samples of xs (factor times the rate of the result) low-passed below 0.45 of the result's
// rate (Hann-windowed sinc) and taken every factor-th: what a recorder's anti-aliasing filter does
// to a source whose closures are abrupt.
inline std::vector<double> Decimate(const std::vector<double>& xs, int factor, size_t n)
{
    const int half = 32 * factor;
    const double cut = 0.9 / factor; // of the oversampled Nyquist frequency
    std::vector<double> h(size_t(2 * half + 1));
    for (int k = -half; k <= half; ++k) {
        const double d = double(k);
        const double sinc = k == 0 ? 1.0 : std::sin(M_PI * cut * d) / (M_PI * cut * d);
        h[size_t(k + half)] = cut * sinc * (0.5 + 0.5 * std::cos(M_PI * d / (half + 1)));
    }
    std::vector<double> x(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        const int64_t centre = int64_t(i) * factor;
        double sum = 0.0;
        for (int k = -half; k <= half; ++k) {
            const int64_t j = centre + k;
            if (j >= 0 && j < int64_t(xs.size()))
                sum += h[size_t(k + half)] * xs[size_t(j)];
        }
        x[i] = sum;
    }
    return x;
}

inline Vowel MakeVowel(const VowelSpec& spec)
{
    Vowel out;
    const int rate = spec.rate;
    const size_t n = size_t(spec.seconds * rate);
    std::vector<double> x(n, 0.0);
    std::mt19937 random(spec.seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const auto bounded = [&] { return std::clamp(gauss(random), -3.0, 3.0); };
    const double meanPeriod = rate / spec.fo;
    std::vector<double> periods, amplitudes;
    // Flow pulses are made at oversample times the rate and brought down through a low-pass.
    const int oversample = std::max(spec.oversample, 1);
    const bool flow = spec.source != GlottalSource::Impulse;
    std::vector<double> fine(flow ? n * oversample : 0, 0.0);
    const double start = spec.firstPulse * rate;
    double t = start;
    while (t < double(n) - 0.01 * rate) {
        const double a = std::max(0.05, 1.0 + spec.shimmer * bounded());
        const double p = meanPeriod * (1.0 + spec.jitter * bounded());
        // The onset ramp scales the sound, not the pulse amplitudes the shimmer is counted on.
        const double ramp = spec.onsetRamp > 0.0 && t - start < spec.onsetRamp * rate
                                ? 0.5 - 0.5 * std::cos(M_PI * (t - start) / (spec.onsetRamp * rate))
                                : 1.0;
        if (spec.source == GlottalSource::RosenbergFlow) // the pulse keeps its shape; only its start and amplitude vary
            AddRosenbergPulse(fine, t * oversample, spec.openQuotient * meanPeriod * oversample, a * ramp,
                              spec.speedQuotient);
        else if (spec.source == GlottalSource::PolynomialFlow)
            AddPolynomialPulse(fine, t * oversample, spec.openQuotient * meanPeriod * oversample, a * ramp);
        else
            AddImpulse(x, t, a * ramp);
        out.pulseTimes.push_back(flow ? t + spec.openQuotient * meanPeriod : t);
        amplitudes.push_back(a);
        t += p;
        if (t < double(n) - 0.01 * rate)
            periods.push_back(p);
    }
    out.pulses = int(amplitudes.size());
    const auto local = [](const std::vector<double>& v) {
        if (v.size() < 2)
            return 0.0;
        double d = 0.0, s = v[0];
        for (size_t i = 1; i < v.size(); ++i) {
            d += std::abs(v[i] - v[i - 1]);
            s += v[i];
        }
        return (d / double(v.size() - 1)) / (s / double(v.size()));
    };
    if (flow)
        x = oversample > 1 ? Decimate(fine, oversample, n) : fine;
    out.trueJitter = local(periods);
    out.trueShimmer = local(amplitudes);

    // Glottal low-pass (-6 dB per octave above 100 Hz or so) of the impulses; the flow pulses have
    // their own spectrum. Then the formants.
    double y = 0.0;
    if (spec.source == GlottalSource::Impulse)
        for (double& v : x) {
            y = v + 0.97 * y;
            v = y;
        }
    // Remove the low-pass's slow drift so that the waveform swings about zero.
    double mean = 0.0;
    for (const double v : x)
        mean += v;
    mean /= double(std::max<size_t>(n, 1));
    for (double& v : x)
        v -= mean;
    const std::vector<Formant> open = {{700.0, 80.0}, {1220.0, 90.0}, {2600.0, 120.0}};
    for (const Formant& f : spec.formants.empty() ? open : spec.formants)
        Resonate(x, f.frequency, f.bandwidth, rate);

    if (spec.snrDb > 0.0) {
        double power = 0.0;
        for (const double v : x)
            power += v * v;
        power /= double(std::max<size_t>(n, 1));
        const double sigma = std::sqrt(power / std::pow(10.0, spec.snrDb / 10.0));
        std::mt19937 noise(spec.seed + 1000);
        std::normal_distribution<double> white(0.0, sigma);
        for (double& v : x)
            v += white(noise);
    }
    double peak = 0.0;
    for (const double v : x)
        peak = std::max(peak, std::abs(v));
    const double scale = peak > 0.0 ? 16000.0 / peak : 0.0;
    out.samples.resize(n);
    for (size_t i = 0; i < n; ++i)
        out.samples[i] = int16_t(std::lround(std::clamp(x[i] * scale, -32767.0, 32767.0)));
    return out;
}

// The vowels a voice report is checked on: clean, period perturbation of two sizes, amplitude
// perturbation alone, and a slightly perturbed voice in noise at 20 and 10 dB.
inline std::vector<VowelSpec> StandardVowels()
{
    return {
        {.name = "clean"},
        {.name = "jitter_1", .jitter = 0.01, .seed = 2},
        {.name = "jitter_3", .jitter = 0.03, .seed = 3},
        {.name = "shimmer_5", .shimmer = 0.05, .seed = 4},
        {.name = "jitter_1_shimmer_5", .jitter = 0.01, .shimmer = 0.05, .seed = 5},
        {.name = "noise_20db", .jitter = 0.005, .snrDb = 20.0, .seed = 6},
        {.name = "noise_10db", .jitter = 0.005, .snrDb = 10.0, .seed = 7},
    };
}

// Vowels of other voices than StandardVowels': Rosenberg flow pulses of several shapes, other
// vowels' formants, other rates, Fo from 80 to 400 Hz; clean, perturbed, and in noise at 20 and
// 10 dB.
inline std::vector<VowelSpec> OtherVoices()
{
    const std::vector<Formant> male_i = {{280.0, 60.0}, {2250.0, 100.0}, {2900.0, 150.0}, {3500.0, 200.0}};
    const std::vector<Formant> male_o = {{500.0, 70.0}, {850.0, 80.0}, {2500.0, 130.0}};
    const std::vector<Formant> female_e = {{560.0, 90.0}, {2100.0, 120.0}, {2950.0, 170.0}, {4000.0, 250.0}};
    const std::vector<Formant> child_a = {{1000.0, 130.0}, {1600.0, 150.0}, {3300.0, 220.0}};
    const GlottalSource r = GlottalSource::RosenbergFlow;
    return {
        {.name = "clean_120_44k", .fo = 120.0, .rate = 44100, .seed = 11, .source = r, .formants = male_o},
        {.name = "clean_80_16k", .fo = 80.0, .rate = 16000, .seed = 12, .source = r, .openQuotient = 0.5,
         .formants = male_i},
        {.name = "jitter_1_100", .fo = 100.0, .jitter = 0.01, .rate = 22050, .seed = 13, .source = r,
         .formants = male_o},
        {.name = "jitter_shimmer_200", .fo = 200.0, .jitter = 0.01, .shimmer = 0.05, .rate = 22050, .seed = 14,
         .source = r, .openQuotient = 0.65, .formants = female_e},
        {.name = "shimmer_5_250_44k", .fo = 250.0, .shimmer = 0.05, .rate = 44100, .seed = 15, .source = r,
         .openQuotient = 0.5, .speedQuotient = 3.0, .formants = female_e},
        {.name = "clean_aliased_120_44k", .fo = 120.0, .rate = 44100, .seed = 21, .source = r, .oversample = 1,
         .formants = male_o},
        {.name = "clean_300", .fo = 300.0, .rate = 22050, .seed = 16, .source = r, .openQuotient = 0.7,
         .speedQuotient = 2.0, .formants = child_a},
        {.name = "jitter_1_400", .fo = 400.0, .jitter = 0.01, .rate = 44100, .seed = 17, .source = r,
         .openQuotient = 0.7, .formants = child_a},
        {.name = "noise_20db_150", .fo = 150.0, .jitter = 0.005, .snrDb = 20.0, .rate = 22050, .seed = 18,
         .source = r, .formants = male_i},
        {.name = "noise_10db_220", .fo = 220.0, .jitter = 0.005, .snrDb = 10.0, .rate = 16000, .seed = 19,
         .source = r, .formants = female_e},
        {.name = "noise_10db_110", .fo = 110.0, .jitter = 0.005, .snrDb = 10.0, .rate = 44100, .seed = 20,
         .source = r, .formants = male_o},
    };
}

// Jittered voices from 150 to 220 Hz, where a mark that follows the previous one by a lag alone
// loses the cycles: pulse trains and flow pulses with 2 and 3 % period perturbation, some with
// amplitude perturbation, and some in noise at 20 dB.
inline std::vector<VowelSpec> JitteredVowels()
{
    const std::vector<Formant> male_i = {{280.0, 60.0}, {2250.0, 100.0}, {2900.0, 150.0}, {3500.0, 200.0}};
    const std::vector<Formant> female_e = {{560.0, 90.0}, {2100.0, 120.0}, {2950.0, 170.0}, {4000.0, 250.0}};
    const GlottalSource r = GlottalSource::RosenbergFlow;
    return {
        {.name = "jitter_3_150", .fo = 150.0, .jitter = 0.03, .seed = 31},
        {.name = "jitter_3_165", .fo = 165.0, .jitter = 0.03, .seed = 32},
        {.name = "jitter_3_180", .fo = 180.0, .jitter = 0.03, .seed = 33},
        {.name = "jitter_2_200", .fo = 200.0, .jitter = 0.02, .seed = 34},
        {.name = "jitter_3_220", .fo = 220.0, .jitter = 0.03, .seed = 35},
        {.name = "jitter_2_shimmer_5_190", .fo = 190.0, .jitter = 0.02, .shimmer = 0.05, .seed = 36},
        {.name = "flow_jitter_3_160", .fo = 160.0, .jitter = 0.03, .seed = 37, .source = r, .formants = male_i},
        {.name = "flow_jitter_2_210", .fo = 210.0, .jitter = 0.02, .seed = 38, .source = r, .formants = female_e},
        {.name = "noise_20db_jitter_2_150", .fo = 150.0, .jitter = 0.02, .snrDb = 20.0, .seed = 39},
        {.name = "noise_20db_jitter_3_180", .fo = 180.0, .jitter = 0.03, .snrDb = 20.0, .seed = 40},
        {.name = "noise_20db_jitter_2_220", .fo = 220.0, .jitter = 0.02, .snrDb = 20.0, .seed = 41},
        {.name = "noise_20db_flow_jitter_2_200", .fo = 200.0, .jitter = 0.02, .snrDb = 20.0, .seed = 42, .source = r,
         .formants = female_e},
    };
}

// The vowels the period marks and the amplitudes were tuned on (2 s at 22,050 Hz, an open /a/ of
// 700, 1220 and 2600 Hz unless said): voices starting at full amplitude on their first sample or
// after a ramp, 110 Hz with 5 % amplitude perturbation, 120 Hz clean and with 1 % period perturbation,
// 180 Hz with 3 %, 165 and 200 Hz with 3 % in noise, 220 Hz with 2 and 3 %, 140 Hz with 3 % amplitude
// perturbation in noise at 20 dB, and a few flow pulses with both perturbations.
inline std::vector<VowelSpec> TuningVowels()
{
    const GlottalSource r = GlottalSource::RosenbergFlow, k = GlottalSource::PolynomialFlow;
    return {
        {.name = "t_110_s5_abrupt", .fo = 110.0, .shimmer = 0.05, .seed = 101, .firstPulse = 0.0},
        {.name = "t_110_s5_ramp", .fo = 110.0, .shimmer = 0.05, .seed = 101, .firstPulse = 0.0, .onsetRamp = 0.04},
        {.name = "t_120_clean_abrupt", .fo = 120.0, .seed = 102, .firstPulse = 0.0},
        {.name = "t_120_j1_abrupt", .fo = 120.0, .jitter = 0.01, .seed = 103, .firstPulse = 0.0},
        {.name = "t_180_j3", .fo = 180.0, .jitter = 0.03, .seed = 104, .firstPulse = 0.0},
        {.name = "t_165_j3_n20", .fo = 165.0, .jitter = 0.03, .snrDb = 20.0, .seed = 105},
        {.name = "t_200_j3_n20", .fo = 200.0, .jitter = 0.03, .snrDb = 20.0, .seed = 106, .firstPulse = 0.0},
        {.name = "t_220_j2", .fo = 220.0, .jitter = 0.02, .seed = 107, .firstPulse = 0.0},
        {.name = "t_220_j3", .fo = 220.0, .jitter = 0.03, .seed = 108},
        {.name = "t_140_s3_n20", .fo = 140.0, .shimmer = 0.03, .snrDb = 20.0, .seed = 109, .firstPulse = 0.0},
        {.name = "t_95_j1_s3_flow", .fo = 95.0, .jitter = 0.01, .shimmer = 0.03, .seed = 110, .source = r,
         .firstPulse = 0.0},
        {.name = "t_260_j2_s4_n15_poly", .fo = 260.0, .jitter = 0.02, .shimmer = 0.04, .snrDb = 15.0, .seed = 111,
         .source = k, .onsetRamp = 0.03},
    };
}

// Vowels never tuned on, to judge the report by: other seeds, other glottal pulses (impulses,
// Rosenberg and polynomial flow pulses of other open phases), other vowels' formants, Fo from 90 to
// 300 Hz, period and amplitude perturbation together, noise from 10 to 30 dB, onsets abrupt and
// ramped (2 s at 22,050 Hz).
inline std::vector<VowelSpec> JudgingVowels()
{
    const GlottalSource r = GlottalSource::RosenbergFlow, k = GlottalSource::PolynomialFlow,
                        i = GlottalSource::Impulse;
    const std::vector<Formant> u = {{300.0, 60.0}, {870.0, 80.0}, {2240.0, 120.0}};
    const std::vector<Formant> o = {{500.0, 70.0}, {850.0, 80.0}, {2500.0, 130.0}};
    const std::vector<Formant> iy = {{280.0, 60.0}, {2250.0, 100.0}, {2900.0, 150.0}, {3500.0, 200.0}};
    const std::vector<Formant> e = {{560.0, 90.0}, {2100.0, 120.0}, {2950.0, 170.0}, {4000.0, 250.0}};
    const std::vector<Formant> ae = {{660.0, 90.0}, {1720.0, 110.0}, {2410.0, 140.0}};
    const std::vector<Formant> fa = {{850.0, 100.0}, {1220.0, 110.0}, {2810.0, 160.0}};
    const std::vector<Formant> aw = {{570.0, 80.0}, {840.0, 90.0}, {2410.0, 130.0}};
    const std::vector<Formant> fi = {{310.0, 70.0}, {2790.0, 130.0}, {3310.0, 190.0}};
    return {
        {.name = "j_90_j1_s3_imp_u", .fo = 90.0, .jitter = 0.01, .shimmer = 0.03, .seed = 201, .source = i,
         .formants = u, .firstPulse = 0.0},
        {.name = "j_105_j2_s4_n25_ros_o", .fo = 105.0, .jitter = 0.02, .shimmer = 0.04, .snrDb = 25.0, .seed = 202,
         .source = r, .openQuotient = 0.55, .formants = o, .onsetRamp = 0.03},
        {.name = "j_120_clean_ros_o", .fo = 120.0, .seed = 203, .source = r, .openQuotient = 0.5,
         .speedQuotient = 3.0, .formants = o, .firstPulse = 0.0},
        {.name = "j_130_j05_s2_n30_poly_i", .fo = 130.0, .jitter = 0.005, .shimmer = 0.02, .snrDb = 30.0,
         .seed = 204, .source = k, .openQuotient = 0.6, .formants = iy, .firstPulse = 0.0},
        {.name = "j_150_j3_s5_n15_imp_e", .fo = 150.0, .jitter = 0.03, .shimmer = 0.05, .snrDb = 15.0, .seed = 205,
         .source = i, .formants = e, .onsetRamp = 0.05},
        {.name = "j_175_j2_s6_n10_ros_ae", .fo = 175.0, .jitter = 0.02, .shimmer = 0.06, .snrDb = 10.0, .seed = 206,
         .source = r, .openQuotient = 0.65, .speedQuotient = 2.0, .formants = ae, .firstPulse = 0.0},
        {.name = "j_195_j3_s3_n20_poly_a", .fo = 195.0, .jitter = 0.03, .shimmer = 0.03, .snrDb = 20.0, .seed = 207,
         .source = k, .openQuotient = 0.5, .formants = fa, .firstPulse = 0.0},
        {.name = "j_230_j1_s8_imp_aw", .fo = 230.0, .jitter = 0.01, .shimmer = 0.08, .seed = 208, .source = i,
         .formants = aw, .firstPulse = 0.0},
        {.name = "j_250_j25_s5_n20_ros_a", .fo = 250.0, .jitter = 0.025, .shimmer = 0.05, .snrDb = 20.0,
         .seed = 209, .source = r, .openQuotient = 0.6, .formants = fa, .onsetRamp = 0.04},
        {.name = "j_280_j15_s3_n25_poly_i", .fo = 280.0, .jitter = 0.015, .shimmer = 0.03, .snrDb = 25.0,
         .seed = 210, .source = k, .openQuotient = 0.7, .formants = fi, .firstPulse = 0.0},
        {.name = "j_300_j2_s4_n10_imp_e", .fo = 300.0, .jitter = 0.02, .shimmer = 0.04, .snrDb = 10.0, .seed = 211,
         .source = i, .formants = e, .onsetRamp = 0.02},
        {.name = "j_160_j15_s2_n30_ros_u", .fo = 160.0, .jitter = 0.015, .shimmer = 0.02, .snrDb = 30.0,
         .seed = 212, .source = r, .openQuotient = 0.5, .formants = u, .firstPulse = 0.0},
    };
}

// A plain 16-bit mono PCM WAVE file.
inline bool WriteWave(const std::string& path, const std::vector<int16_t>& samples, int rate)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const auto u32 = [&](uint32_t v) {
        const unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    const auto u16 = [&](uint16_t v) {
        const unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(1);
    u32(uint32_t(rate));
    u32(uint32_t(rate) * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    for (const int16_t s : samples)
        u16(uint16_t(s));
    return std::fclose(f) == 0;
}

} // namespace voicekit
