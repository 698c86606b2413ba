#pragma once
// The frame engine's part of the sound buffer: analysis windows, transform buffers, per-frame
// spectra, intensity, zero crossings, LPC spectra and formants.
//
// Sample positions are sample-frame indexes (sample k of the analysed channel is element
// k x m_nChannels + channel of the interleaved block). Nothing here reads past the valid samples
// (ReadableFrames): a frame that reaches beyond them reads zeros there.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "analysis/frame_engine.h"
#include "analysis/lpc.h"
#include "app/audio_buffer_parts.h"

class CAudioBufferFrames : public CAudioBufferParts {
public:
    CAudioBufferFrames();

    // --- Settings of the frame engine and the LPC analysis (members of the sound buffer) ---
    int32_t ProcessWindowType = 2;  // frame window index (applied from the analysis parameter record)
    int32_t WindowType = 2;         // "Spectro"/"WindowType": short (spectrum) window and LPC windows
    int32_t LpcFrameLength = 256;   // LPC frame length N, samples
    int32_t LpcOrder = 8;           // LPC order p
    int32_t LpcHalfOrder = 4;       // the Spectro page's second LPC count (order / 2)
    int32_t LogBandPassNbPoint = 8; // "Synthesis"/"LogBandPassNbPoint"
    int32_t BandPassNbPoint = 256;  // band FFT size = 2^LogBandPassNbPoint

    // Per-column formants of the analysis pane (one FORMANT per drawn pixel column).
    std::vector<FORMANT> m_formants;

    // --- Working set (built on size change, released at the end of every pass) ---
    std::vector<double> m_frameWindow;      // N: frame window table
    std::vector<double> m_frameBuffer;      // N: frame transform buffer (last windowed frame)
    std::vector<double> m_frameHalfComplex; // (N/2) x 2
    int32_t m_nFrameSetSize = -1;           // built size of the frame set, -1 = not built
    int32_t m_nFrameSetWindow = -1;         // window index the frame window table was built with
    std::vector<double> m_shortWindow;      // M: short window table
    std::vector<double> m_shortIntCopy;     // M: windowed short frame truncated to integers
    std::vector<double> m_shortBuffer;      // M: short transform buffer
    std::vector<double> m_shortHalfComplex; // (M/2) x 2
    int32_t m_nShortSetSize = -1;
    int32_t m_nShortSetWindow = -1;
    std::vector<double> m_bandWindow; // BandPassNbPoint: band window table
    int32_t m_nBandSetSize = -1;
    int32_t m_nBandSetWindow = -1;
    std::vector<double> m_lpcWindow;      // LpcFrameLength: long LPC window
    std::vector<double> m_lpcFrame;       // the last windowed LPC frame (drawn by the waveform window)
    std::vector<double> m_lpcShortWindow; // LpcOrder: short LPC table
    bool m_bLpcWindowsBuilt = false;

    // A worker copy of the analysis (CAudioBufferFo::CopyAnalysisStateFrom) reads the samples of the
    // buffer it was copied from; null for a buffer that reads its own.
    const CAudioBufferFrames* m_sampleSource = nullptr;

    // --- Readable samples ---
    // Valid sample frames that may be read: the valid bytes of the header over the frame width,
    // bounded by the sample memory; 0 without samples.
    uint32_t ReadableFrames() const;
    // A view of one channel of the sound's valid samples.
    PcmChannelView ChannelView(uint32_t channel) const;
    // True when a sound (sample memory in a supported format) is present.
    bool HasSound() const;

    // --- Window tables: frame and short sets, band window, LPC windows ---
    // Every builder returns 0 without a sound; the sets are rebuilt only when a size (or the window
    // index) changed. Every analysis pass ends with ReleaseAnalysisWindows.
    int BuildAnalysisWindows();
    int BuildBandWindow();
    int PrepareFrameAnalysis();
    void ReleaseAnalysisWindows();
    void FreeAnalysisWindows();
    void FreeBandBuffers();
    int BuildLpcWindows();
    void FreeLpcWindows();
    // LPC settings of a newly loaded sound of this rate (60 ms frame, order 2 x (rate/2000 + 1)) and
    // every table marked unbuilt so that the next pass rebuilds it.
    void ResetFrameEngineForRate(uint32_t rate);

    // --- Frame analysis ---
    // Full analysis of the frame starting at the sample position into a record: fields 15 and 17,
    // intensity, zero crossings, and new long (16) and short (18) spectrum blocks (blocks the record
    // already held are released first). channel -1 reads the analysis channel. Builds the window
    // tables when needed. 0 without sound.
    int AnalyseFrame(uint32_t position, FRAMEITEM& record, int channel = -1);
    // The same without the short frame; the long spectrum goes into the block already in field 16
    // (allocated by the caller, N/2 values); 0 when that block is missing or too small.
    int AnalyseFrameIntoBlock(uint32_t position, FRAMEITEM& record, int channel = -1);
    // Intensity (dB, not clamped) and zero crossings (per 256 samples, as the frame records count
    // them and VoisSeuil expects) of the N-sample frame starting rate/70 samples before the position;
    // returns 10 log10(E) - 57 (-57 at most for silence), or -1 when the position cannot be measured.
    double MeasureFrameAt(uint32_t position, int& intensity, int& zeroCrossings);
    // MeasureFrameAt, then the dB spectrum of the measured frame into bins 1..N/2-1 (bin 0 is left as
    // the caller set it; bins of a frame that could not be measured get the floor -140). Returns 1.
    int MeasureFrameSpectrum(uint32_t position, int16_t* spectrum, int& intensity, int& zeroCrossings);
    // Short-frame spectrum (M/2 values) centred at the position; intensity optional.
    int GetFrameSpectrum(uint32_t position, int16_t* spectrum, int* intensity);
    // The same spectrum (size/2 values, short window type, spectrum channel) taken over a frame of
    // the given size instead of the short size M, leaving the short-frame tables as they are.
    int GetFrameSpectrumOfSize(uint32_t position, int size, int16_t* spectrum);
    // Spectrum (M/2 values) of the sample product of the two channels of a 16-bit stereo sound.
    int GetChannelProductSpectrum(uint32_t position, int16_t* spectrum);
    // Short-frame spectrum (M/2 values) of the resynthesised signal (m_workBuffer, 16-bit).
    int GetProcessedSpectrum(uint32_t position, int16_t* spectrum);
    // Intensity in dB of the N-sample frame from the position (-57 for silence).
    int GetFrameIntensity(uint32_t position);
    // Positions to 0 and spectrum blocks freed for records [first, end) of both channels; all
    // records when first == end. The freed blocks no longer count against the budget.
    void ClearFrameRecords(uint32_t first, uint32_t end);

    // --- Per-record spectra on demand ---
    // The long (N/2 values) or short (M/2 values) spectrum of record `index` of a channel's record
    // array (0: m_frameRecords, 1: m_frameRecords2), analysed from that channel's samples at
    // index x m_nHop when the record holds none; null when the record does not exist or has no sound.
    // The pointer stays valid until the next call that analyses or drops spectra.
    const int16_t* RecordSpectrum(uint32_t index, uint32_t channel = 0);
    const int16_t* RecordShortSpectrum(uint32_t index, uint32_t channel = 0);
    // True when the record holds spectra of the present frame and short sizes (RecordSpectrum then
    // gives them without analysing); the analysis windows must be built.
    bool RecordSpectraCurrent(const FRAMEITEM& record) const;
    // Puts the spectra of a frame analysed elsewhere (AnalyseFrame on a worker copy of the analysis)
    // into a record as AnalyseFrame puts its own: the record's blocks released, new blocks holding
    // longDb and shortDb, field 19 set to shortSize, the blocks counted against the budget. 0 (and
    // the record without spectra) when no block can be had.
    int StoreFrameSpectra(FRAMEITEM& record, std::span<const int16_t> longDb, std::span<const int16_t> shortDb,
                          int32_t shortSize);
    // Releases every spectrum block of the records (the measures stay).
    void DropFrameSpectra();
    // Releases the blocks of records outside [first, end) of both channels (a moved visible range).
    void DropFrameSpectraOutside(uint32_t first, uint32_t end);
    // Bytes of spectrum blocks the records may hold at once; the oldest are dropped beyond it.
    void SetFrameSpectrumBudget(size_t bytes);
    size_t FrameSpectrumBudget() const { return m_spectrumBudget; }
    size_t FrameSpectrumBytesHeld() const { return m_spectrumBytes; }
    // Channel (0 or 1) and index of a record of the buffer's record arrays; false for any other record.
    bool RecordIndexOf(const FRAMEITEM* record, uint32_t& index, uint32_t& channel);

    // --- LPC ---
    // Burg coefficients with one-based arrays x[1..N], a[1..p]; 1 on success.
    int ComputeLpcCoefficients(const double* x, int N, int p, double& residual, double* a);
    // LPC spectrum of the frame centred at the position: n points at frequencies 2 k halfStep, as
    // int16 dB (levels, when not null) or powers. useLongWindow chooses the long or short LPC window.
    int GetFrameLpcSpectrum(int useLongWindow, uint32_t position, int16_t* levels, double* powers, int N,
                            int p, int n, double halfStep);
    // The same for the processed (resynthesised) sound, frame starting at the position.
    int GetProcessedLpcSpectrum(uint32_t position, int16_t* levels, double* powers, int N, int p, int n,
                                double halfStep);
    // First four formants of the frame starting at the position.
    void GetFormants(uint32_t position, FORMANT& formant);

protected:
    // Analyses into a record from a channel's samples; intoBlock skips the short frame and writes the
    // long spectrum into the record's own block.
    int AnalyseFrameImpl(uint32_t position, FRAMEITEM& record, int channel, bool intoBlock);
    // Records a record of the buffer's arrays as holding blocks, dropping the oldest over budget.
    void TrackSpectrumHolder(const FRAMEITEM& record);
    CZeroedBlock<FRAMEITEM>* RecordArray(uint32_t channel);
    // The formant intensity threshold in dB: FormantSeuil of the analysis settings, which the Fo
    // part of the buffer holds and answers here; 60 (its default) below that part.
    virtual int FormantThreshold() const { return 60; }
    // Releases the blocks a record holds (fields 16 and 18 set to 0).
    void ReleaseRecordSpectra(FRAMEITEM& record);
    // Forgets the budget entries of blocks that are no longer held by their record.
    void ForgetReleasedSpectra();

private:
    struct SpectrumHolder {
        uint32_t channel;
        uint32_t index;
        int32_t longHandle;
        int32_t shortHandle;
        size_t bytes;
    };
    std::deque<SpectrumHolder> m_spectrumHolders;
    size_t m_spectrumBytes = 0;
    size_t m_spectrumBudget = size_t(64) << 20;
};
