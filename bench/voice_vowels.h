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

struct VowelSpec {
    const char* name = "";
    double fo = 120.0;         // Hz
    double jitter = 0.0;       // standard deviation of a period, fraction of the mean period
    double shimmer = 0.0;      // standard deviation of a pulse amplitude, fraction of the mean
    double snrDb = 0.0;        // white noise this far below the voice; 0: no noise
    double seconds = 2.0;
    int rate = 22050;
    uint32_t seed = 1;
};

struct Vowel {
    std::vector<int16_t> samples;
    double trueJitter = 0.0;  // local jitter of the pulse train, fraction
    double trueShimmer = 0.0; // local shimmer of the pulse amplitudes, fraction
    int pulses = 0;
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
    double t = 0.01 * rate;
    while (t < double(n) - 0.01 * rate) {
        const double a = std::max(0.05, 1.0 + spec.shimmer * bounded());
        AddImpulse(x, t, a);
        amplitudes.push_back(a);
        const double p = meanPeriod * (1.0 + spec.jitter * bounded());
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
    out.trueJitter = local(periods);
    out.trueShimmer = local(amplitudes);

    // Glottal low-pass (-6 dB per octave above 100 Hz or so), then the formants of an open vowel.
    double y = 0.0;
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
    Resonate(x, 700.0, 80.0, rate);
    Resonate(x, 1220.0, 90.0, rate);
    Resonate(x, 2600.0, 120.0, rate);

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
