#pragma once
// The resynthesis engine: replays a range of the sound with modified Fo, intensity, duration and
// pauses (pitch-synchronous overlap-add, psola.cpp), or at another speed only (phase vocoder,
// phase_vocoder.cpp; period by period, period_scaling.cpp). Pages do not use this class directly:
// synthesis/resynthesis.h is their entry point.
//
// Output is 16-bit mono at the sound's rate on one absolute timeline, computed in blocks of N
// samples (a quarter of a second). Block k is output samples [kN, (k+1)N). Grains are summed in a
// floating-point accumulator of four blocks; a block is finished once every grain that reaches into
// it has been added, then it is rounded and clipped into the ring of four 16-bit blocks (k mod 4)
// that a sound device loops over, and the source map gives the input sample of every output sample.
// A block only writes into its own accumulator block and the next one, so the device may play the
// two blocks before it while it is computed.
#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

#include "annotation/segment_item.h"
#include "synthesis/target_curves.h"

class CAudioBuffer;
struct FRAMEITEM;

// The time-scaling methods, in the order of the Align page's method buttons, and the MIDI page's
// sustained voice (one grain of its locked range repeated at the pitch and level of the frames).
enum ResynthesisMethod : int { RESYNTH_PSOLA = 0, RESYNTH_PERIODS = 1, RESYNTH_PHASE = 2, RESYNTH_MIDI_VOICE = 3 };

// The Phase method's spectral filter (the MIDI page's filtered playback): a band-pass with gain
// compensation, or the levels of the spectrogram image the user sees ("Whisper").
enum ResynthesisFilter : int { RESYNTH_FILTER_BANDPASS = 0, RESYNTH_FILTER_SPECTRO_IMAGE = 3 };

// The level (0..255 or so) of the spectrogram image at an input sample frame and a frequency, 0 off
// the image; the interface reads it from the picture the analysis pane shows.
using SpectroLevelFn = std::function<int(uint32_t inputFrame, double hz)>;

struct RESYNTHESISSETTINGS {
    int m_nSpeedPercent = 100;      // 100 = normal; below 100 slows the speech down
    int m_nSpeedMethod = RESYNTH_PSOLA;
    int m_nFZeroCentre = 150;       // Hz, centre of the Fo range scaling
    int m_nFZeroRangePercent = 100; // 100 keeps the Fo excursions as they are
    bool m_bIgnoreParameterSegments = false; // a change of speed only
    // Detect the period marks of the input again as it is read, for the display (the Lens page's
    // "Lock" off). Only the marks inside the stretch just read are replaced; the others stay.
    bool m_bDetectPeriodMarks = false;
    // Filters of the Phase method: band-pass, or the spectrogram image (read through spectroLevel;
    // without it the image mode leaves the spectrum as it is).
    bool m_bFilteredPlayback = false;
    int m_nFilterType = RESYNTH_FILTER_BANDPASS;
    int m_nLowCutHz = 300;
    int m_nHighCutHz = 3400;
    SpectroLevelFn spectroLevel;
    // The MIDI voice: the grain comes from the middle of input frames [m_nGrainStart, m_nGrainEnd)
    // (an empty range computes nothing); "Fo cont." bridges the unvoiced gaps of the Fo first; the
    // two locks take the Fo (bridging) and the intensity of the frame at the grain's centre.
    uint32_t m_nGrainStart = 0;
    uint32_t m_nGrainEnd = 0;
    bool m_bFoContinuous = false;
    bool m_bMidiLockFZero = false;
    bool m_bMidiLockIntensity = false;
    // Duration ratio of a reference transcription (reference / live), none when empty.
    DurationRatioFn durationRatio;
    // The Fo and voicing the overlap-add follows over input frames [begin, end): the Fo (Hz, 0
    // unvoiced) of analysis frames begin / step .. (end - 1) / step, one entry each. The interface
    // gives the Fo its analysis pane shows, so that a frame the pane shows unvoiced is resynthesised
    // as unvoiced and a voiced one at the pane's Fo. Without it (or when it gives no entry per frame)
    // the engine follows its own comb analysis of the frames.
    std::function<std::vector<int32_t>(uint32_t begin, uint32_t end, uint32_t step)> frameFZero;
};

// What the engine writes per analysis frame for the synthesis curves of the analysis pane.
struct FRAMETARGETS {
    int32_t nTargetFZero = 0;     // Hz
    int32_t nTargetIntensity = 0; // dB
    int32_t nLocalRate = 0;       // speed factor x 10, 1000 = unchanged
    int32_t nPauseDuration = 0;   // ms, 0 = none
};

// Over frames [from, to) of `frames` (count records), rewrites the Fo: with lockedFo >= 0 every frame
// gets lockedFo; otherwise each unvoiced gap between a voiced frame of Fo e and the next voiced frame
// (index d, Fo g) is filled from the frame that opened it (index f) by e + j (g - e) / (d - f),
// j = 0 .. d - f - 1, integer arithmetic. A gap still open at `to` is left as it is.
void BridgeFZeroGaps(FRAMEITEM* frames, size_t count, size_t from, size_t to, int lockedFo = -1);

class CResynthesisEngine {
public:
    static constexpr int kRingBlocks = 4;
    // Speeds outside this range are brought into it.
    static constexpr int kMinSpeed = 10;
    static constexpr int kMaxSpeed = 1000;

    // Sets up the resynthesis of input frames [start, end) of `audio` (clamped to the sound), read from
    // its analysis channel (m_nAnalysisChannel). The segments are copied; the sound must stay in place
    // until the engine is done with it. False with a message when there is no sound, the range is empty, or the MIDI voice has no locked range.
    // Output sample 0 is input frame `start`: at the speed s the output lasts (end - start) x 100 / s.
    bool Prepare(CAudioBuffer& audio, const std::vector<SEGMENTITEM>& segments, const RESYNTHESISSETTINGS& settings,
                 uint32_t start, uint32_t end, QString* error = nullptr);

    // Computes block k (0, 1, 2, ... in order) into ring block k mod 4. Asking again for the last
    // block computed does nothing; asking for another one than the next is refused (false).
    bool ResynthesizeBlock(uint64_t k);

    uint32_t BlockLength() const { return m_nResynthBlockLength; }
    const int16_t* Ring() const { return m_ring.data(); }
    int16_t* Ring() { return m_ring.data(); }
    // Input sample frame of each ring sample (0 where nothing has been written yet).
    const uint32_t* SourceMap() const { return m_sourceMap.data(); }
    // True once the input has reached the range end; OutputEnd() is then the output length.
    bool Finished() const { return m_bFinished; }
    uint64_t OutputEnd() const { return m_nOutputEnd; }
    int64_t LastBlock() const { return m_nLastResynthBlock; }
    uint32_t RangeStart() const { return m_nSynthRangeStart; }
    uint32_t RangeEnd() const { return m_nSynthRangeEnd; }
    // The targets written per analysis frame of the sound (index = frame).
    const std::vector<FRAMETARGETS>& FrameTargets() const { return m_frameTargets; }
    // The triangle of `length` points (0 at both ends, 1 at the centre), built on first use.
    const std::vector<double>& Triangle(int length);

private:
    // One step of each method: advances the input by one period (or hop) and adds its grains;
    // false once the input is used up.
    bool StepPsola();
    bool StepByPeriods();
    bool StepPhaseVocoder();
    bool StepMidiVoice();
    // Adds a grain of 2h + 1 samples centred on input frame `in` at output sample `out`.
    void AddGrain(int64_t out, int64_t in, int h, double gain);
    void LogGrain(int64_t out, int64_t in);
    // Makes sure the Fo of analysis frame k is computed.
    void EnsureFZero(int64_t k);
    // The analysed Fo of frames [first, end) into m_analysedFo, without the comb's single-frame jumps;
    // returns how many frames at the end want frames after them.
    int SmoothRefreshedFZero(int64_t first, int64_t end);
    static constexpr int64_t kFZeroNeighbours = 5; // frames either side that judge a frame's Fo
    // Voiced frames at each end of a voiced stretch whose analysis window reaches across its boundary.
    int64_t EdgeFrames() const;
    // The Fo of frames [start, end) from the settings' frameFZero into m_analysedFo; false (and the
    // engine's own analysis) when there is no source or it gives no entry per frame.
    bool TakeFollowedFZero(uint32_t start, uint32_t end);
    // The analysed Fo of frame k (Hz, 0 unvoiced), once EnsureFZero(k) has run.
    int AnalysedFZero(int64_t k) const;
    int Sample(int64_t frame) const;
    // The frame record of the sound's analysis frame k, null outside the records.
    const FRAMEITEM* FrameRecord(int64_t k) const;
    void FinishInput(int64_t tail);
    // The input is used up: the output ends with the right half (h samples) of the last grain added.
    void FinishAfterGrains(int h);
    // The MIDI voice's grain centre: the middle of its locked range.
    int64_t GrainCentre() const { return (int64_t(m_settings.m_nGrainStart) + m_settings.m_nGrainEnd) / 2; }
    void FillSourceMap(uint64_t k);

    CAudioBuffer* m_audio = nullptr;
    std::vector<SEGMENTITEM> m_segments;
    RESYNTHESISSETTINGS m_settings;

    // The sound, read on the first channel.
    const uint8_t* m_samples = nullptr;
    uint32_t m_nChannels = 1, m_nBytesPerSample = 2, m_nValidFrames = 0, m_nRate = 22050;
    uint32_t m_nInputChannel = 0; // the channel read: the sound's analysis channel
    uint32_t m_nStep = 1;      // analysis frame step
    uint32_t m_nFrameSize = 0; // analysis frame size

    uint32_t m_nResynthBlockLength = 0;
    uint32_t m_nMargin = 1000; // grains reach at most this far past the block being finished
    uint32_t m_nSynthRangeStart = 0, m_nSynthRangeEnd = 0;
    uint32_t m_nSynthLead = 0;
    int64_t m_nSynthInputPos = 0;  // input sample frame of the current grain centre
    int64_t m_nSynthOutputPos = 0; // output sample of the next grain centre
    double m_nSynthInputTime = 0;  // the output position mapped back to input time
    int64_t m_nLastResynthBlock = -1;
    bool m_bFinished = false;
    uint64_t m_nOutputEnd = 0;
    int m_nPreviousPs = 0;
    int64_t m_nLastPauseFrame = -1000000;

    std::vector<double> m_accumulator; // 4N
    std::vector<int16_t> m_ring;       // 4N
    std::vector<uint32_t> m_sourceMap; // 4N
    std::vector<std::pair<int64_t, int64_t>> m_grainLog; // (output, input) of the grains, ascending
    std::vector<std::vector<double>> m_triangleWindows;
    std::vector<FRAMETARGETS> m_frameTargets;
    int64_t m_nFZeroReadyFrame = 0; // frames below this one have their Fo computed
    std::vector<int32_t> m_analysedFo; // per analysis frame: the refreshed Fo after smoothing, or the
                                       // Fo taken from frameFZero
    bool m_bFollowsGivenFo = false;    // m_analysedFo came from frameFZero

    // Phase vocoder state, carried from block to block so that the phases run on across joins.
    int m_nPvSize = 0;
    int64_t m_nPvOutputEnd = 0; // the output sample that the range's end maps to
    std::vector<double> m_pvWindow, m_pvPrevPhase, m_pvSynthPhase, m_pvSpectrum;
    double m_pvNorm = 1.0;
    bool m_bPvPrimed = false;
};
