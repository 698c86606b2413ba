#include "analysis/stereo_band_filter.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {
std::vector<WAVEPOSITION> ChannelEvents(const int16_t* x, size_t frames, int channel)
{
    std::vector<WAVEPOSITION> events;
    auto at = [&](size_t i) { return int(x[2 * i + size_t(channel)]); };
    for (size_t i = 3; i + 3 < frames;) {
        const int a = at(i - 3), m = at(i), c = at(i + 3);
        int kind = 0;
        if (a > 0 && m > 0 && c > 0 && a < m && m > c)
            kind = 2;
        else if (a < 0 && c > 0)
            kind = 1;
        else if (a < 0 && m < 0 && c < 0 && a > m && m < c)
            kind = 4;
        else if (a > 0 && c < 0)
            kind = 3;
        if (kind) {
            events.push_back({int32_t(i), kind});
            i += 7;
        } else {
            i += 1;
        }
    }
    return events;
}
} // namespace

StereoEvents AnalyseStereoEvents(const int16_t* interleaved, size_t frames)
{
    StereoEvents e;
    if (!interleaved || frames < 7)
        return e;
    e.left = ChannelEvents(interleaved, frames, 0);
    e.right = ChannelEvents(interleaved, frames, 1);
    size_t r = 0;
    for (size_t j = 0; j < e.left.size(); ++j) {
        for (size_t k = r; k < e.right.size(); ++k) {
            if (e.right[k].kind == e.left[j].kind && e.right[k].index >= e.left[j].index) {
                e.matches.push_back({int32_t(j), e.right[k].index - e.left[j].index});
                r = k + 1;
                break;
            }
        }
    }
    return e;
}

std::vector<double> NarrowBand(const std::vector<double>& x, double centre, double width, uint32_t rate)
{
    std::vector<double> y(x);
    if (rate == 0 || centre <= 0.0)
        return std::vector<double>(x.size(), 0.0);
    const double r = std::exp(-M_PI * std::max(width, 0.1) / rate);
    const double c = 2.0 * r * std::cos(2.0 * M_PI * centre / rate);
    for (int pass = 0; pass < 2; ++pass) {
        double y1 = 0.0, y2 = 0.0;
        const double gain =
            (1.0 - r) * std::sqrt(1.0 - 2.0 * r * std::cos(4.0 * M_PI * centre / rate) + r * r);
        for (double& v : y) {
            const double out = gain * v + c * y1 - r * r * y2;
            y2 = y1;
            y1 = out;
            v = out;
        }
    }
    return y;
}

bool CStereoBandFilter::Apply(int16_t* interleaved, size_t frames, uint32_t rate, double f1, double f2)
{
    if (!interleaved || frames == 0)
        return false;
    try {
        m_original.assign(interleaved, interleaved + 2 * frames);
        std::vector<double> left(frames), right(frames);
        for (size_t i = 0; i < frames; ++i) {
            left[i] = interleaved[2 * i];
            right[i] = interleaved[2 * i + 1];
        }
        const std::vector<double> toRight = NarrowBand(left, f2, 2.0, rate);
        const std::vector<double> toLeft = NarrowBand(right, f1, 2.0, rate);
        auto clip = [](double v) { return int16_t(std::clamp(v, -32768.0, 32767.0)); };
        for (size_t i = 0; i < frames; ++i) {
            interleaved[2 * i] = clip(toLeft[i]);
            interleaved[2 * i + 1] = clip(toRight[i]);
        }
    } catch (const std::bad_alloc&) {
        if (m_original.size() == 2 * frames)
            std::copy(m_original.begin(), m_original.end(), interleaved);
        Forget();
        return false;
    }
    m_events = AnalyseStereoEvents(interleaved, frames);
    return true;
}

bool CStereoBandFilter::Restore(int16_t* interleaved, size_t frames)
{
    if (!interleaved || m_original.empty() || m_original.size() != 2 * frames)
        return false;
    std::copy(m_original.begin(), m_original.end(), interleaved);
    Forget();
    return true;
}
