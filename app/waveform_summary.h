#pragma once
// Min/max summary of a sound's samples at power-of-two block sizes, so that a pane can draw any range
// of a long sound from a few hundred summary values per pixel column instead of every sample, and
// still show every click: each value is the true minimum and maximum of its block.
//
// The summary follows the sound buffer's sample revision (CAudioBufferCore::GetSampleRevision): any
// edit of the samples' content or size makes the next Update rebuild it. Sample values are those of
// the file, 8-bit samples counted as their unsigned value - 128.
#include <cstdint>
#include <vector>

class CAudioBufferCore;

// Extremes of one range of one channel; empty ranges give min > max.
struct WAVEMINMAX {
    int16_t min = 1;
    int16_t max = 0;
    bool IsEmpty() const { return min > max; }
    void Add(int value)
    {
        if (IsEmpty()) {
            min = max = static_cast<int16_t>(value);
            return;
        }
        if (value < min)
            min = static_cast<int16_t>(value);
        if (value > max)
            max = static_cast<int16_t>(value);
    }
    void Add(const WAVEMINMAX& other)
    {
        if (other.IsEmpty())
            return;
        Add(other.min);
        Add(other.max);
    }
};

// Interleaved PCM samples as the summary reads them.
struct PCMVIEW {
    const uint8_t* data = nullptr;
    uint32_t frames = 0;
    uint32_t channels = 1;
    uint32_t bytesPerSample = 2; // 1 (unsigned 8-bit) or 2 (signed 16-bit little-endian)
    int Sample(uint32_t frame, uint32_t channel) const;
};

class CWaveformSummary {
public:
    // Smallest block of the pyramid, in frames; ranges shorter than a few blocks read the samples.
    static constexpr uint32_t kBaseBlockLog2 = 6;

    // Rebuilds from the buffer when its sample revision, memory or format changed since the last
    // call; cheap otherwise.
    void Update(const CAudioBufferCore& buffer);
    // Rebuilds from a plain view of samples (revision given by the caller).
    void Build(const PCMVIEW& view, uint64_t revision);
    void Clear();

    uint32_t Frames() const { return m_view.frames; }
    uint32_t Channels() const { return m_view.channels; }
    uint64_t Revision() const { return m_revision; }

    // Minimum and maximum of one channel over frames [begin, end) (clamped to the sound).
    WAVEMINMAX GetMinMax(uint32_t channel, uint32_t begin, uint32_t end) const;
    // One min/max per pixel column: column i covers frames [begin + w*i/columns, begin + w*(i+1)/columns)
    // with w = end - begin, so that adjacent columns share no frame and miss none.
    void GetColumns(uint32_t channel, uint32_t begin, uint32_t end, int columns,
                    std::vector<WAVEMINMAX>& out) const;

private:
    PCMVIEW m_view;
    uint64_t m_revision = ~0ull;
    // m_levels[k][channel][block]: blocks of 2^(kBaseBlockLog2 + k) frames.
    std::vector<std::vector<std::vector<WAVEMINMAX>>> m_levels;
};
