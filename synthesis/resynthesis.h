#pragma once
// Resynthesis of a range of the sound with the document's parameter segments: the one entry point of
// the Synthesis page and of every modified playback.
//
//   RenderResynthesis(audio, segments, settings, start, end, output, &error)
//       computes the whole output of input frames [start, end) at once (16-bit mono, the sound's
//       rate) with the input frame of every output sample; used to save, show or play it.
//   CPlaybackEngine::PlayResynthesized(start, end, segments, settings)  (audio_io/playback_engine.h)
//       plays the range through the engine while it is computed, with following cursors; it runs a
//       CResynthesisStream below, which a caller with a device loop of its own may use directly.
//
// The segments are the document's SEGMENTITEM array (types 0 to 9 are read, others skipped); the
// settings carry the speed, the method (Psola, AutoCor, Phase), the Fo range and the ignore flag.
// Both forms run the same blocks, so a streamed playback sounds exactly like the rendered output.
#include <cstdint>
#include <vector>

#include <QString>

#include "synthesis/resynthesis_engine.h"

// The longest whole output computed at once; a longer result is cut there and says so.
constexpr uint32_t kMaxRenderSeconds = 1200;

struct RESYNTHESISOUTPUT {
    std::vector<int16_t> samples;      // 16-bit mono at the sound's rate
    std::vector<uint32_t> sourceFrames; // input frame of each output sample
    uint32_t rate = 0;
    bool truncated = false; // the output reached kMaxRenderSeconds before the range end
    std::vector<FRAMETARGETS> frameTargets; // per analysis frame of the sound, for the synthesis curves
    uint32_t frameStep = 0;                 // samples per analysis frame of frameTargets
};

// The output's samples in a sound's sample width: 16-bit as computed, 8-bit offset by 128.
void OutputInSoundWidth(const std::vector<int16_t>& samples, int bytesPerSample, std::vector<uint8_t>& block);

// Computes the whole output, at most maxSeconds of it (the output grows block by block, so a speed
// or a segment that asks for an enormous output costs only what is kept); false with a message when
// there is no sound, the range is empty or memory is short (the output is then empty).
bool RenderResynthesis(CAudioBuffer& audio, const std::vector<SEGMENTITEM>& segments,
                       const RESYNTHESISSETTINGS& settings, uint32_t start, uint32_t end, RESYNTHESISOUTPUT& output,
                       QString* error = nullptr, uint32_t maxSeconds = kMaxRenderSeconds);

// Streamed resynthesis: a ring of four quarter-second blocks that a sound device loops over (its
// callback only copies), refilled ahead of the device by FeedAhead from the caller's loop.
class CResynthesisStream {
public:
    // Prepares the engine and computes the first four blocks.
    bool Start(CAudioBuffer& audio, const std::vector<SEGMENTITEM>& segments, const RESYNTHESISSETTINGS& settings,
               uint32_t start, uint32_t end, QString* error = nullptr);
    int16_t* RingData() { return m_engine.Ring(); }
    // Samples in the ring (4 blocks).
    uint32_t RingSamples() const { return CResynthesisEngine::kRingBlocks * m_engine.BlockLength(); }
    uint32_t BlockLength() const { return m_engine.BlockLength(); }
    // `played`: output samples the device has taken so far. Computes every block whose ring slot the
    // device has left behind. False when a block could not be computed.
    bool FeedAhead(uint64_t played);
    // The input frame being heard at output sample `played`.
    uint32_t SourceAt(uint64_t played) const;
    // True once the whole output has been played.
    bool Done(uint64_t played) const { return m_engine.Finished() && played >= m_engine.OutputEnd(); }
    // True when the device is about to play a block that is not computed yet (the feeder fell behind).
    bool Starved(uint64_t played) const;
    const CResynthesisEngine& Engine() const { return m_engine; }

private:
    CResynthesisEngine m_engine;
    uint64_t m_nNextBlock = 0;
};

// Writes the output as a 16-bit mono WAVE file; the file is replaced only once it is complete, so a
// failed write leaves a file of that name as it was. False with a message on failure.
bool SaveResynthesisWave(const QString& path, const RESYNTHESISOUTPUT& output, QString* error = nullptr);
