#pragma once
// The spectra of the spectrogram's pixel columns and their cache.
//
// Columns lie on a grid of the column step (shown samples per column): column g analyses the frame
// at sample trunc(g x step). A scroll keeps the step, so the columns already made are found again
// and only the new ones are computed. Missing columns are computed on all cores (QThreadPool); each
// worker reads the samples through its own buffers, so nothing of the sound buffer is written while
// they run. The cache is kept for one analysis (kind, sizes, window, rate, sound revision, step):
// any change of these starts it afresh, and columns far outside the shown range are dropped.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "analysis/fo_settings.h"
#include "analysis/frame_engine.h"
#include "analysis/lpc.h"
#include "analysis/parallel_for.h"
#include "analysis/peak_picking.h"
#include "display/spectrogram_rows.h"

class CWaveletBank;

// What a pass analyses. The views must stay valid while a fill runs.
struct SpectroPassRequest {
    SpectroKind kind = SpectroKind::Fourier;
    PcmChannelView view;      // the analysed channel
    PcmChannelView reference; // channel 0 (reference of the wavelet phase mode)
    uint32_t rate = 22050;
    int fftSize = 256;   // Fourier frame size N
    int windowIndex = 2; // analysis window of the Fourier and LPC frames
    int lpcLength = 256; // LPC frame length
    int lpcOrder = 8;
    const CWaveletBank* wavelet = nullptr; // built bank for SpectroKind::Wavelet
    bool phaseMode = false;                // wavelet levels as phase agreement with the reference band
    // Fourier columns of both channels of a 16-bit stereo sound (`reference` and `second`):
    // 1 the spectrum of their product, 2 their phase agreement; frames start at the position.
    int twoChannel = 0;
    PcmChannelView second; // channel 1
    bool formants = false;
    int formantThreshold = 60; // dB
    bool peaks = false;        // harmonic peaks of each column (Fourier picker)
    CFoSettings peakSettings;
    uint64_t soundKey = 0; // changes with every change of the samples
    // The processed (resynthesised) signal of the shown range: with `processed`, Fourier and LPC
    // columns analyse it at position - origin (no spectrum before the origin); the marks still read
    // the recording.
    bool processed = false;
    PcmChannelView processedView;
    uint32_t origin = 0;

    // Points of a column's spectrum: N/2, kLpcSpectrumPoints or the bank's band count.
    int Bins() const;
    // Points between 0 Hz and the Nyquist frequency (the scale of the row map).
    int HalfBins() const;
    // A fingerprint of everything that decides a column's content.
    uint64_t Key() const;
};

struct SpectroColumn {
    std::vector<int16_t> levels; // Bins() values; all 0 when no spectrum could be made there
    FORMANT formant;             // with SpectroPassRequest::formants
    std::vector<HARMONIC> peaks; // with SpectroPassRequest::peaks, ended by a frequency of 0
    uint32_t position = 0;
};

// The analysis of one column into `out` (thread-safe: only the request's samples are read).
void ComputeSpectroColumn(const SpectroPassRequest& request, uint32_t position, SpectroColumn& out);

// Fourier spectrum of the N-point frame centred at the position (N/2 dB values, the frame engine's
// scale): false with zeros within N/2 of the start or N of the end.
bool FourierColumnSpectrum(const PcmChannelView& view, std::span<const double> window, uint32_t position,
                           std::span<int16_t> out, std::vector<double>& work);
// All-pole spectrum of the LPC frame centred at the position, 512 points spaced rate/1024 Hz.
bool LpcColumnSpectrum(const PcmChannelView& view, std::span<const double> window, int order, uint32_t rate,
                       uint32_t position, std::span<int16_t> out, std::vector<double>& work);
// F1..F4 of the LPC frame starting at the position (0 when its mean-square level in dB is under the
// threshold or the frame lies within rate/20 of the end).
FORMANT ColumnFormants(const PcmChannelView& view, std::span<const double> window, int order, uint32_t rate,
                       int threshold, uint32_t position, std::vector<double>& work);

class CSpectrogramColumnCache {
public:
    // Makes sure columns g0 .. g0 + count - 1 of the grid of `step` samples exist, computing the
    // missing ones in parallel. Returns the number computed.
    int Fill(const SpectroPassRequest& request, double step, int64_t g0, int count);
    // The column g, or null when it is not in the cache.
    const SpectroColumn* Column(int64_t g) const;
    void Clear();
    size_t Size() const { return m_columns.size(); }
    // Columns computed by all fills since the cache was made (tests read it).
    int64_t ComputedTotal() const { return m_computedTotal; }
    // Sample of grid column g.
    static uint32_t GridPosition(int64_t g, double step);
    // First grid column of a range: round(first / step).
    static int64_t GridColumnOf(uint32_t first, double step);

private:
    std::unordered_map<int64_t, SpectroColumn> m_columns;
    uint64_t m_key = 0;
    double m_step = 0.0;
    int64_t m_computedTotal = 0;
};

// The formants of every column after the median over columns c, c-1, ..., c-2K (indices below 0
// read column 0), each of F1..F4 on its own. K = 0 returns the input.
std::vector<FORMANT> MedianFormants(const std::vector<FORMANT>& columns, int K);
