#pragma once
// The waveform's extremes per pixel column. The drawing reads them through IWaveMinMaxSource; the
// sound buffer's source answers from its min/max summary, so a long range never reads every sample.
#include <cstdint>
#include <vector>

class CAudioBufferLayers;

class IWaveMinMaxSource {
public:
    virtual ~IWaveMinMaxSource() = default;
    virtual uint32_t Frames() const = 0;
    virtual uint32_t Channels() const = 0;
    // Minimum and maximum of a channel over frames [first, last), in 16-bit units (8-bit samples
    // are centred and scaled by 256); false for an empty interval.
    virtual bool MinMax(uint32_t channel, uint32_t first, uint32_t last, int& minimum,
                        int& maximum) const = 0;
};

// The sound buffer's waveform summary (CAudioBufferLayers::GetWaveformSummary), which the layer pane
// draws from too; it follows every change of the samples.
class CSummaryMinMax final : public IWaveMinMaxSource {
public:
    explicit CSummaryMinMax(const CAudioBufferLayers& buffer) : m_buffer(buffer) {}
    uint32_t Frames() const override;
    uint32_t Channels() const override;
    bool MinMax(uint32_t channel, uint32_t first, uint32_t last, int& minimum, int& maximum) const override;

private:
    const CAudioBufferLayers& m_buffer;
};

struct WaveColumn {
    int minimum = 0;
    int maximum = 0;
};

// Extremes of `width` columns over [first, last): column i covers frames
// [first + i x span / width, first + (i + 1) x span / width), a column narrower than one frame
// takes the frame under it. Each column is then widened to meet its left neighbour, so the trace is
// continuous and a steady tone fills a solid band at every width. Columns past the sound are left
// out (the result is shorter).
std::vector<WaveColumn> ComputeWaveColumns(const IWaveMinMaxSource& source, uint32_t channel, uint32_t first,
                                           uint32_t last, int width);
