#include "display/wave_minmax.h"

#include <algorithm>

#include "app/audio_buffer_core.h"

uint32_t CDirectScanMinMax::Frames() const
{
    const uint32_t width = m_buffer.FrameWidth();
    if (!width || !m_buffer.Samples())
        return 0;
    return std::min<uint32_t>(m_buffer.m_nValidFrames,
                              static_cast<uint32_t>(m_buffer.m_samples.size() / width));
}

uint32_t CDirectScanMinMax::Channels() const
{
    return m_buffer.m_nChannels;
}

bool CDirectScanMinMax::MinMax(uint32_t channel, uint32_t first, uint32_t last, int& minimum,
                               int& maximum) const
{
    last = std::min(last, Frames());
    if (first >= last || channel >= m_buffer.m_nChannels)
        return false;
    const uint32_t channels = m_buffer.m_nChannels;
    int lo = 1 << 20, hi = -(1 << 20);
    if (m_buffer.m_nBytesPerSample == 2) {
        const int16_t* s =
            reinterpret_cast<const int16_t*>(m_buffer.Samples()) + size_t(first) * channels + channel;
        for (uint32_t i = first; i < last; ++i, s += channels) {
            lo = std::min<int>(lo, *s);
            hi = std::max<int>(hi, *s);
        }
    } else {
        const uint8_t* s = m_buffer.Samples() + size_t(first) * channels + channel;
        for (uint32_t i = first; i < last; ++i, s += channels) {
            const int v = (int(*s) - 128) * 256;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    minimum = lo;
    maximum = hi;
    return true;
}

std::vector<WaveColumn> ComputeWaveColumns(const IWaveMinMaxSource& source, uint32_t channel, uint32_t first,
                                           uint32_t last, int width)
{
    std::vector<WaveColumn> columns;
    if (width <= 0 || last <= first)
        return columns;
    const uint32_t frames = source.Frames();
    const uint64_t span = uint64_t(last) - first;
    columns.reserve(size_t(width));
    for (int i = 0; i < width; ++i) {
        const uint64_t a = first + span * uint64_t(i) / uint64_t(width);
        uint64_t b = first + span * uint64_t(i + 1) / uint64_t(width);
        if (a >= frames)
            break;
        if (b <= a)
            b = a + 1;
        WaveColumn c;
        if (!source.MinMax(channel, static_cast<uint32_t>(a),
                           static_cast<uint32_t>(std::min<uint64_t>(b, frames)), c.minimum, c.maximum))
            break;
        if (!columns.empty()) {
            const WaveColumn& p = columns.back();
            if (c.minimum > p.maximum)
                c.minimum = p.maximum;
            if (c.maximum < p.minimum)
                c.maximum = p.minimum;
        }
        columns.push_back(c);
    }
    return columns;
}
