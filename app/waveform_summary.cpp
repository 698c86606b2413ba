/*
 * Reduces interleaved PCM samples to a pyramid of minimum and maximum values per channel, and
 * answers range queries from it. Update compares the buffer with the stored view and calls Build
 * when they differ; GetColumns splits a range into pixel columns and asks GetMinMax for each. The
 * samples are not copied: the view keeps a pointer to them, and queries read the unaligned edges
 * of a range through it. Update must therefore run after the buffer changes and before the next
 * query.
 */
#include "app/waveform_summary.h"

#include <algorithm>

#include "app/audio_buffer_core.h"

// Does no range check, so the caller keeps frame and channel inside the view. An 8-bit byte 128
// gives 0; the 16-bit bytes FF FF give -1.
int PCMVIEW::Sample(uint32_t frame, uint32_t channel) const
{
    const size_t index = (static_cast<size_t>(frame) * channels + channel) * bytesPerSample;
    if (bytesPerSample == 1)
        return static_cast<int>(data[index]) - 128;
    return static_cast<int16_t>(static_cast<uint16_t>(data[index] | (data[index + 1] << 8)));
}

void CWaveformSummary::Clear()
{
    m_view = PCMVIEW();
    m_view.frames = 0;
    m_levels.clear();
    // The same marker a new object starts with, so a buffer with any other revision is rebuilt by
    // the next Update.
    m_revision = ~0ull;
}

void CWaveformSummary::Update(const CAudioBufferCore& buffer)
{
    PCMVIEW view;
    view.data = buffer.Samples();
    view.channels = std::max<uint32_t>(1, buffer.m_nChannels);
    view.bytesPerSample = buffer.m_nBytesPerSample == 1 ? 1 : 2;
    const uint32_t width = view.channels * view.bytesPerSample;
    // Counts only whole frames that fit in m_samples: a size of 10 with 4-byte frames allows at
    // most 2.
    view.frames = view.data ? std::min<uint64_t>(buffer.m_nValidFrames, buffer.m_samples.size() / width) : 0;
    // The pointer is compared as well as the revision, because a moved block would leave the
    // stored view reading old memory.
    if (buffer.GetSampleRevision() == m_revision && view.data == m_view.data &&
        view.frames == m_view.frames && view.channels == m_view.channels &&
        view.bytesPerSample == m_view.bytesPerSample)
        return;
    Build(view, buffer.GetSampleRevision());
}

// An empty view is still stored with its revision but gets no levels, which GetMinMax answers with
// an empty result.
void CWaveformSummary::Build(const PCMVIEW& view, uint64_t revision)
{
    m_view = view;
    m_revision = revision;
    m_levels.clear();
    if (!view.data || view.frames == 0)
        return;
    const uint32_t base = 1u << kBaseBlockLog2;
    // Level 0 straight from the samples, one pass over the block.
    std::vector<std::vector<WAVEMINMAX>> level(view.channels);
    // Rounds up: 130 frames give 3 blocks of 64, the last covering 2 frames.
    const uint32_t blocks = (view.frames + base - 1) / base;
    for (auto& channel : level)
        channel.resize(blocks);
    for (uint32_t b = 0; b < blocks; ++b) {
        const uint32_t first = b * base;
        const uint32_t last = std::min(view.frames, first + base);
        for (uint32_t c = 0; c < view.channels; ++c) {
            WAVEMINMAX m;
            for (uint32_t f = first; f < last; ++f)
                m.Add(view.Sample(f, c));
            level[c][b] = m;
        }
    }
    m_levels.push_back(std::move(level));
    // Each further level halves the block count until one block covers the sound.
    while (m_levels.back()[0].size() > 1) {
        const auto& below = m_levels.back();
        std::vector<std::vector<WAVEMINMAX>> next(view.channels);
        for (uint32_t c = 0; c < view.channels; ++c) {
            const auto& src = below[c];
            // An odd last block has no partner and is carried up alone: 3 blocks become 2, then 1.
            next[c].resize((src.size() + 1) / 2);
            for (size_t i = 0; i < next[c].size(); ++i) {
                WAVEMINMAX m = src[2 * i];
                if (2 * i + 1 < src.size())
                    m.Add(src[2 * i + 1]);
                next[c][i] = m;
            }
        }
        // May reallocate m_levels and invalidate below, so the reference is taken anew on each
        // pass.
        m_levels.push_back(std::move(next));
    }
}

namespace {
// Adds the samples of frames [first, last) of one channel: the extremes of a run of samples, found
// in one tight loop over the interleaved bytes (a column's edges read up to two base blocks of them).
void AddSamples(const PCMVIEW& view, uint32_t channel, uint64_t first, uint64_t last, WAVEMINMAX& result)
{
    // Needed because the first sample is read before the loops test for the end.
    if (first >= last)
        return;
    const size_t stride = size_t(view.channels) * view.bytesPerSample;
    const uint8_t* s = view.data + (size_t(first) * view.channels + channel) * view.bytesPerSample;
    const uint8_t* const stop = s + size_t(last - first) * stride;
    int lowest = 0, highest = 0;
    if (view.bytesPerSample == 1) {
        lowest = highest = int(*s) - 128;
        for (; s < stop; s += stride) {
            const int v = int(*s) - 128;
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    } else {
        lowest = highest = static_cast<int16_t>(static_cast<uint16_t>(s[0] | (s[1] << 8)));
        for (; s < stop; s += stride) {
            const int v = static_cast<int16_t>(static_cast<uint16_t>(s[0] | (s[1] << 8)));
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    result.Add(lowest);
    result.Add(highest);
}
} // namespace

// For frames [50, 400) this reads samples 50 to 63, takes blocks 64 to 127, 128 to 255 and 256 to
// 383, then reads samples 384 to 399.
WAVEMINMAX CWaveformSummary::GetMinMax(uint32_t channel, uint32_t begin, uint32_t end) const
{
    WAVEMINMAX result;
    if (channel >= m_view.channels || m_levels.empty())
        return result;
    end = std::min(end, m_view.frames);
    if (begin >= end)
        return result;
    const uint32_t base = 1u << kBaseBlockLog2;
    uint64_t p = begin;
    // Head: samples up to the first whole base block.
    const uint64_t headEnd = std::min<uint64_t>(end, (p + base - 1) / base * base);
    AddSamples(m_view, channel, p, headEnd, result);
    p = std::max(p, headEnd);
    // Climb: take the largest aligned blocks that fit, going up while aligned.
    int k = 0;
    const int top = static_cast<int>(m_levels.size()) - 1;
    while (k <= top) {
        const uint64_t size = uint64_t(base) << k;
        if (p + size > end)
            break;
        // Climbs before taking a block, so a well-aligned start such as frame 0 goes straight to
        // the largest block that fits.
        if (k < top && (p % (size * 2)) == 0 && p + size * 2 <= end) {
            ++k;
            continue;
        }
        // Here p is a multiple of size, so the division gives the exact block. A partly filled
        // last block is not used, as it would reach past end.
        result.Add(m_levels[k][channel][p / size]);
        p += size;
        if (k < top && (p % (size * 2)) == 0 && p + size * 2 <= end)
            ++k;
    }
    // Descend: smaller blocks for what remains.
    for (; k >= 0; --k) {
        const uint64_t size = uint64_t(base) << k;
        // Alignment to a larger block implies alignment to the smaller ones, so the index stays
        // exact on the way down.
        while (p + size <= end) {
            result.Add(m_levels[k][channel][p / size]);
            p += size;
        }
    }
    // Tail: the samples after the last whole base block.
    AddSamples(m_view, channel, p, end, result);
    return result;
}

void CWaveformSummary::GetColumns(uint32_t channel, uint32_t begin, uint32_t end, int columns,
                                  std::vector<WAVEMINMAX>& out) const
{
    out.assign(static_cast<size_t>(std::max(columns, 0)), WAVEMINMAX());
    if (columns <= 0 || end <= begin)
        return;
    // 64 bits keep the product with the column number from wrapping.
    const uint64_t width = end - begin;
    for (int i = 0; i < columns; ++i) {
        // Ten frames over 4 columns split as 0-2, 2-5, 5-7 and 7-10, ends excluded; 2 frames over
        // 4 columns show frames 0, 0, 1, 1.
        const uint64_t a = begin + width * static_cast<uint64_t>(i) / static_cast<uint64_t>(columns);
        uint64_t b = begin + width * static_cast<uint64_t>(i + 1) / static_cast<uint64_t>(columns);
        if (b == a)
            b = a + 1; // zoomed in beyond one frame per column: the column shows its frame
        out[size_t(i)] = GetMinMax(channel, static_cast<uint32_t>(a), static_cast<uint32_t>(b));
    }
}
