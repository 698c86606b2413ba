#pragma once
// The spectral brush: Fo from the harmonic peaks of the displayed pixel columns around a frame. Once
// per redraw the display has a spectrum and a peak list computed for every displayed column; each
// brush Fo of that redraw builds a harmonic template from the column at the frame, follows how the
// peaks of neighbouring columns shift in frequency, counts how often each template harmonic is
// confirmed, and runs the comb sieve on the confirmed template.
#include <array>
#include <cstdint>
#include <vector>

#include "analysis/comb_fo.h"
#include "analysis/fo_settings.h"
#include "analysis/frame_engine.h"

// One column's peaks: 128 pairs (frequency Hz, level dB), then the number of peaks.
struct PEAKARRAY {
    std::array<int32_t, 257> values{};
    int Count() const { return values[256]; }
    int Frequency(int i) const { return values[2 * i]; }
    int Level(int i) const { return values[2 * i + 1]; }
};
constexpr int kBrushPeakCapacity = 128;

// The brush's own settings (the Grooming and brush pages edit them).
struct BrushSettings {
    int EnhanceSpectrum = 1;   // shape the column spectra as the comb does
    int RemoveTone = 0;        // remove stationary tones from the column peak lists
    int ToneMinDuration = 100; // ms
    int ToneDelta = 6;         // Hz
    int BrushNbFrames = 2;     // steps followed on each side of the centre column (1 to 7)
};

// The column spectra and peak lists of one redraw.
class CBrushPeaks {
public:
    BrushSettings settings;

    // Computes the spectra (frameSize points, window of the index) and the peak lists of `columns`
    // columns across [begin, end); skipped while already computed. False without samples, for an
    // empty range or no columns (the lists keep their previous content).
    bool Compute(const PcmChannelView& view, uint32_t rate, int frameSize, int windowIndex,
                 const CFoSettings& s, uint32_t begin, uint32_t end, int columns);
    // Releases the spectra; the peak lists stay until the next computation.
    void Free();
    bool IsComputed() const { return m_computed; }

    // The range and columns of the last computation.
    uint32_t Begin() const { return m_begin; }
    uint32_t End() const { return m_end; }
    int Columns() const { return m_columns; }
    int FrameSize() const { return m_frameSize; }
    const std::vector<PEAKARRAY>& Peaks() const { return m_peaks; }
    std::vector<PEAKARRAY>& Peaks() { return m_peaks; }
    // The dB levels of a column (frameSize / 2 values); empty after Free.
    std::vector<double> ColumnLevels(int column) const;

    // The dB spectrum (frameSize / 2 levels, negatives raised to 0) of the frame from `start`.
    static void ColumnSpectrum(const PcmChannelView& view, uint32_t rate, int64_t start,
                               const std::vector<double>& window, const CFoSettings& s, bool enhance,
                               std::vector<double>& levels);
    // Removes stationary tones from the lists: a peak followed within ToneDelta Hz through more than
    // minimumColumns columns goes from those columns once a non-matching peak is met after them.
    void RemoveTones(int minimumColumns);
    // Takes lists made elsewhere as the lists of lists.size() columns.
    void SetColumnPeaks(std::vector<PEAKARRAY> lists);

private:
    std::vector<PEAKARRAY> m_peaks;
    std::vector<double> m_grid; // (columns + 1) x frameSize / 2
    int m_frameSize = 0;
    uint32_t m_begin = 0, m_end = 0;
    int m_columns = 0;
    bool m_computed = false;
};

// The brush Fo at a position (Hz, 0 unvoiced) from the lists of the last computation. Writes the
// template peaks to the state's HarmonicPeakList and first SPECTRO, and the score curve.
int ComputeBrushFo(const CBrushPeaks& brush, int position, int zeroCrossings, uint32_t rate,
                   const CFoSettings& s, CCombState& state);

class CAudioBufferFo;
class IPaneColumnsSource;

// Whether the sound's setting or one of its ranges uses the spectral brush (method 4).
bool UsesBrush(const CAudioBufferFo& buffer);
// The redraw's column spectra and peak lists of the buffer's brush for [begin, end) at `columns`
// columns, made with the frame size N and the spectrogram window. 1 also when no setting uses the
// brush and the brush is not `compared` (its Fo drawn beside the method in force), or when the lists
// are already computed; 0 without samples.
int ComputeBrushPeaks(CAudioBufferFo& buffer, uint32_t begin, uint32_t end, int columns, bool compared = false);
// The same for what a pane shows.
int ComputeBrushPeaks(CAudioBufferFo& buffer, const IPaneColumnsSource& pane);
// Releases the spectra after the redraw; the peak lists stay.
void FreeBrushPeaks(CAudioBufferFo& buffer);
