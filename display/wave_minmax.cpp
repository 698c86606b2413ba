/*
 * Reduces a range of sound frames to one minimum and maximum per pixel column. ComputeWaveColumns
 * divides the range and queries an IWaveMinMaxSource for each column; CSummaryMinMax answers such
 * queries from the buffer's waveform summary, which it fetches anew at each call.
 */
#include "display/wave_minmax.h"

#include <algorithm>

#include "layers/audio_buffer_layers.h"

uint32_t CSummaryMinMax::Frames() const
{
    return m_buffer.GetWaveformSummary().Frames();
}

uint32_t CSummaryMinMax::Channels() const
{
    return m_buffer.GetWaveformSummary().Channels();
}

bool CSummaryMinMax::MinMax(uint32_t channel, uint32_t first, uint32_t last, int& minimum, int& maximum) const
{
    const WAVEMINMAX m = m_buffer.GetWaveformSummary().GetMinMax(channel, first, last);
    if (m.IsEmpty() || channel >= Channels())
        return false;
    // The summary keeps 8-bit samples as their value - 128; the drawing works in 16-bit units.
    const int scale = m_buffer.m_nBytesPerSample == 1 ? 256 : 1;
    // An 8-bit extreme kept as 127 becomes 32512. On the false return above, both outputs stay
    // untouched.
    minimum = m.min * scale;
    maximum = m.max * scale;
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
        // Both edges use the same formula, so a column ends exactly where the next begins: 10
        // frames over 4 columns give 0-2, 2-5, 5-7 and 7-10.
        const uint64_t a = first + span * uint64_t(i) / uint64_t(width);
        uint64_t b = first + span * uint64_t(i + 1) / uint64_t(width);
        if (a >= frames)
            break;
        // With more columns than frames the edges can coincide: 2 frames over 4 columns give [0,
        // 0) for column 0, which becomes [0, 1).
        if (b <= a)
            b = a + 1;
        WaveColumn c;
        if (!source.MinMax(channel, static_cast<uint32_t>(a),
                           static_cast<uint32_t>(std::min<uint64_t>(b, frames)), c.minimum, c.maximum))
            break;
        // The neighbour's extremes are the already widened ones: after 5..10, a column of 20..30
        // becomes 10..30.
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
