// The AMDF lag search the Fo pages recompute on every edit: its vectorised difference sums find the
// same lag as comparing the two stretches lag by lag (AmdfAtLag), for 8- and 16-bit sound, loud and
// quiet, every clipping and window length, at positions near both ends of the sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analysis/fo_lag_search.h"
#include "analysis/fo_settings.h"
#include "analysis/frame_engine.h"
#include "tests/common/signal_kit.h"

namespace {

constexpr int kRate = 22050;

// The search as the lag-by-lag comparison defines it: the first lag with the smallest mean difference
// among those whose stretches lie inside the sound (a mean of exactly 0 inside the sound counts).
int LagByLag(const PcmChannelView& v, int rate, int p, const CFoSettings& s, int step)
{
    const FoLagRange lags = FoLagRangeOf(s, rate);
    const int n = s.AmdfLength;
    if (n <= 0 || lags.longest <= std::max(lags.shortest, 1))
        return 0;
    double best = 10000.0;
    int bestLag = 0;
    for (int lag = std::max(lags.shortest, 1); lag < lags.longest; lag += std::max(step, 1)) {
        if (!(int64_t(p) - n >= lag / 2 && int64_t(p) + lag + n < int64_t(v.frames)))
            continue;
        const double d = AmdfAtLag(v, p, lag, s.AmdfClipping, n);
        if (d < best) {
            best = d;
            bestLag = lag;
        }
    }
    return bestLag;
}

struct Sound {
    std::vector<uint8_t> bytes;
    PcmChannelView view;
};

Sound Make16(const std::vector<int16_t>& samples)
{
    Sound s;
    s.bytes.resize(samples.size() * 2);
    std::memcpy(s.bytes.data(), samples.data(), s.bytes.size());
    s.view = PcmChannelView{s.bytes.data(), uint32_t(samples.size()), 1, 2, 0};
    return s;
}

Sound Make8(const std::vector<int16_t>& samples)
{
    Sound s;
    s.bytes.resize(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        s.bytes[i] = uint8_t((samples[i] >> 8) + 128);
    s.view = PcmChannelView{s.bytes.data(), uint32_t(samples.size()), 1, 1, 0};
    return s;
}

// Full-scale square wave: every difference of opposite half waves is 65535, the largest a lane adds.
std::vector<int16_t> LoudSquare(int period, double seconds)
{
    std::vector<int16_t> out(size_t(seconds * kRate));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (int(i) / (period / 2)) % 2 ? int16_t(-32768) : int16_t(32767);
    return out;
}

TEST(AmdfLagSearch, SameLagAsComparingLagByLag)
{
    const std::vector<int16_t> vowel = testkit::Vowel(133.0, {{650, 80}, {1100, 90}, {2500, 120}}, 1.0, kRate);
    std::vector<int16_t> mixed = testkit::Noise(1.0, kRate, 9000.0, 7);
    for (size_t i = 0; i < mixed.size(); ++i)
        mixed[i] = int16_t(std::clamp(int(mixed[i]) + vowel[i] / 2, -32768, 32767));
    const struct {
        const char* name;
        Sound sound;
    } sounds[] = {{"vowel 16-bit", Make16(vowel)},
                  {"vowel 8-bit", Make8(vowel)},
                  {"noisy vowel 16-bit", Make16(mixed)},
                  {"noise 8-bit", Make8(testkit::Noise(1.0, kRate, 20000.0, 3))},
                  {"full-scale square", Make16(LoudSquare(170, 1.0))}};
    const struct {
        int length, clipping, fmin, fmax, step;
    } settings[] = {{256, 30, 60, 800, 1},  {32, 0, 60, 800, 1},   {1000, 100, 20, 1000, 1},
                    {4096, 30, 60, 400, 1}, {255, 50, 70, 500, 5}, {37, 10, 100, 200, 3}};
    for (const auto& snd : sounds)
        for (const auto& c : settings) {
            CFoSettings s;
            s.AmdfLength = c.length;
            s.AmdfClipping = c.clipping;
            s.FZeroMin = c.fmin;
            s.FZeroMax = c.fmax;
            const int frames = int(snd.sound.view.frames);
            for (const int p : {0, c.length, c.length + 200, frames / 3, frames / 2 + 17, frames - c.length - 400,
                                frames - 10}) {
                EXPECT_EQ(AmdfLagSearch(snd.sound.view, kRate, p, s, c.step),
                          LagByLag(snd.sound.view, kRate, p, s, c.step))
                    << snd.name << ", length " << c.length << ", clipping " << c.clipping << ", "
                    << c.fmin << ".." << c.fmax << " Hz, step " << c.step << ", at " << p;
            }
        }
}

} // namespace
