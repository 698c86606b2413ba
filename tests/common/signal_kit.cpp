/*
 * Builds 16-bit test signals and hands them to a sound buffer or a WAVE file. HarmonicComplex and
 * Vowel sum or filter in double and go through ScaleToPeak last, so their level does not depend on
 * the number of harmonics or the filter gain; Sine and Noise take their amplitude directly.
 * Lengths are seconds times rate, cut to whole samples. Stereo is one interleaved vector, which
 * FillBuffer and WriteWave16 take with a channel count of 2.
 */
#include "tests/common/signal_kit.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include "app/audio_buffer_core.h"

namespace testkit {
namespace {
constexpr double kPi = 3.14159265358979323846;

// Scales so that the largest magnitude lands on peak. All-zero input stays zero instead of being
// divided by zero.
std::vector<int16_t> ScaleToPeak(const std::vector<double>& x, double peak)
{
    double m = 0;
    for (double v : x)
        m = std::max(m, std::fabs(v));
    std::vector<int16_t> out(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(m > 0 ? x[i] / m * peak : 0.0));
    return out;
}
} // namespace

std::vector<int16_t> Sine(double freq, double seconds, int rate, double amplitude, double phase)
{
    const size_t n = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * kPi * freq * i / rate + phase)));
    return out;
}

std::vector<int16_t> HarmonicComplex(double fo, double seconds, int rate, int firstHarmonic, int lastHarmonic,
                                     double peak)
{
    const size_t n = static_cast<size_t>(seconds * rate);
    std::vector<double> x(n, 0.0);
    for (int k = firstHarmonic; k <= lastHarmonic; ++k) {
        // Harmonics from half the sampling rate up would alias to lower frequencies, so the sum
        // ends early: at 8000 Hz with fo 300, k = 13 (3900 Hz) is the last.
        if (k * fo >= rate / 2.0)
            break;
        for (size_t i = 0; i < n; ++i)
            x[i] += std::sin(2 * kPi * k * fo * i / rate + 0.3 * k);
    }
    return ScaleToPeak(x, peak);
}

std::vector<int16_t> Vowel(double fo, const std::vector<Formant>& formants, double seconds, int rate, double peak)
{
    const size_t n = static_cast<size_t>(seconds * rate);
    std::vector<double> x(n, 0.0);
    const double period = rate / fo;
    // The position stays fractional and is cut only for the index, so rounding does not build up:
    // at 22050 Hz and fo 120 the period is 183.75 and the pulses fall on 0, 183, 367, 551.
    for (double t = 0; t < n; t += period)
        x[static_cast<size_t>(t)] = 1.0;
    for (const Formant& f : formants) {
        // The bandwidth sets the pole radius r, below 1 for a positive bandwidth, so the ringing
        // dies out; the frequency sets the pole angle. Each resonator filters x in place, so its
        // output feeds the next formant.
        const double r = std::exp(-kPi * f.bandwidth / rate);
        const double a1 = 2 * r * std::cos(2 * kPi * f.freq / rate);
        const double a2 = -r * r;
        double y1 = 0, y2 = 0;
        for (size_t i = 0; i < n; ++i) {
            const double y = x[i] + a1 * y1 + a2 * y2;
            y2 = y1;
            y1 = y;
            x[i] = y;
        }
    }
    return ScaleToPeak(x, peak);
}

std::vector<int16_t> Noise(double seconds, int rate, double amplitude, uint32_t seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-amplitude, amplitude);
    std::vector<int16_t> out(static_cast<size_t>(seconds * rate));
    for (auto& s : out)
        s = static_cast<int16_t>(std::lround(dist(gen)));
    return out;
}

std::vector<int16_t> Silence(double seconds, int rate)
{
    return std::vector<int16_t>(static_cast<size_t>(seconds * rate), 0);
}

std::vector<int16_t> Interleave(const std::vector<int16_t>& left, const std::vector<int16_t>& right)
{
    // The longer channel is cut to the shorter one.
    const size_t n = std::min(left.size(), right.size());
    std::vector<int16_t> out(2 * n);
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    return out;
}

void FillBuffer(CAudioBufferCore& buffer, const std::vector<int16_t>& samples, int rate, int channels)
{
    const uint32_t frames = static_cast<uint32_t>(samples.size() / channels);
    // Whole seconds, rounded up past the end so that the samples fit: 30000 frames at 22050 Hz ask
    // for 2 seconds.
    const uint32_t seconds = frames / rate + 1;
    buffer.FreeSampleBuffers();
    buffer.SetFormatAndAllocate(0, rate, channels, 2, seconds);
    std::memcpy(buffer.Samples(), samples.data(), samples.size() * 2);
    // Bytes count both channels, frames count once per channel pair: 8 stereo samples are 16 bytes
    // but 4 frames.
    buffer.m_whdr.dwBytesRecorded = static_cast<uint32_t>(samples.size() * 2);
    buffer.m_nValidFrames = frames;
}

bool WriteWave16(const std::string& path, const std::vector<int16_t>& samples, int rate, int channels)
{
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f)
        return false;
    // Writes the low byte first by shifting, as RIFF requires, whatever the host's byte order.
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) std::fputc((v >> (8 * i)) & 0xFF, f.get()); };
    auto put16 = [&](uint16_t v) { std::fputc(v & 0xFF, f.get()); std::fputc(v >> 8, f.get()); };
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f.get());
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    put32(36 + data);
    std::fwrite("WAVEfmt ", 1, 8, f.get());
    put32(16);
    put16(1);
    put16(static_cast<uint16_t>(channels));
    put32(rate);
    put32(rate * channels * 2);
    put16(static_cast<uint16_t>(channels * 2));
    put16(16);
    std::fwrite("data", 1, 4, f.get());
    put32(data);
    for (int16_t s : samples)
        put16(static_cast<uint16_t>(s));
    return std::ferror(f.get()) == 0;
}

std::string TempDir()
{
    // Static, so each folder outlives the call and is deleted when the vector is destroyed at
    // exit.
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    return dirs.back()->path().toStdString();
}

} // namespace testkit
