#pragma once
// Band-pass intensity: the level of a sound in frequency bands at one sample position, from one
// windowed Fourier frame. Band 0 is the band of the settings; bands 1 to 23 are mel-spaced (each
// widened by a tenth on both sides). Levels are 10 log10(mean power) - 30 dB, every power term and
// mean floored at 1e-14, so silence gives -170 dB.
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/frame_engine.h"

struct BANDFREQUENCY {
    int32_t low = 0;    // Hz
    int32_t high = 0;   // Hz
    double level = 0.0; // dB, written by each measurement
};

constexpr int kMelBandCount = 24;
constexpr double kBandLevelFloor = 1e-14;

// The band-pass settings of the sound buffer: FFT size and the edges of band 0.
struct BandPassSettings {
    int nbPoint = 256;
    int minFreq = 300;
    int maxFreq = 8000;
};

// The fixed band of pause levels: 8192 points, 300 to 5000 Hz.
constexpr BandPassSettings kPauseBandSettings{8192, 300, 5000};

// The 24 bands: band 0 = [minFreq, maxFreq], bands 1..23 mel-spaced.
std::vector<BANDFREQUENCY> BuildMelBands(int minFreq, int maxFreq);

// Level (dB) of the bins [trunc(low / binHz), trunc(high / binHz + 1)) capped at n/2, of a power
// spectrum of an n-point frame: 10 log10(max(sum / bins^2, 1e-14)) - 30; the floor when there are no
// bins.
double BandLevel(const std::vector<double>& power, int n, double binHz, double low, double high);

// One windowed frame and its power spectrum. The window table and buffers are built once per batch.
class CBandMeter {
public:
    // A meter of fftSize points (a power of two, at least 4) with the window of the index; false for
    // another size.
    bool Prepare(int fftSize, int windowIndex);
    int Size() const { return m_n; }
    // Reads the frame of fftSize samples from max(0, position - fftSize/2), windowed (8-bit samples
    // as (byte - 128) x 256), transforms it and fills Power() (n/2 + 1 values, power_j = re^2 + im^2,
    // bin 0 by its value alone). Frame() keeps the windowed samples.
    void Analyse(const PcmChannelView& view, int64_t position);
    const std::vector<double>& Power() const { return m_power; }
    const std::vector<double>& Frame() const { return m_frame; }
    // Measures every band at the position and returns trunc(band 0 level); 0 (bands unchanged) when
    // there are no bands, the position is below 1 or the meter is not prepared.
    int Measure(const PcmChannelView& view, uint32_t rate, int position, std::vector<BANDFREQUENCY>& bands);
    // trunc(level) of the one band [low, high] at the position, as Measure gives it for band 0.
    int MeasureBand(const PcmChannelView& view, uint32_t rate, int position, int low, int high);

private:
    int m_n = 0;
    std::vector<double> m_window, m_frame, m_work, m_power;
};

// trunc(level) of the fixed 300 to 5000 Hz band (8192 points) at start + i x step for i < count, as
// CBandMeter::Measure gives band 0. The frames are measured on all cores; empty when the window
// index gives no meter.
std::vector<int32_t> PauseBandLevels(const PcmChannelView& view, uint32_t rate, int windowIndex,
                                     int64_t start, int64_t step, int64_t count);

// Mean band-0 level of the fixed 300 to 5000 Hz band over [start, end), measured every stepMs with
// 8192 points from start (the mean of all the measurements). No value when the step is 0 or the range is
// shorter than one step. The caller's band settings are not touched.
std::optional<int> MeanBandIntensity(const PcmChannelView& view, uint32_t rate, int windowIndex,
                                     unsigned stepMs, int start, int end);

// The differential band-intensity curve: count = (end - start) / step + 1 values with step =
// trunc(rate x stepMs / 1000) samples; D[k] for k = 2 .. count - 3 is the Euclidean distance between
// the band levels (bands first..last) two steps before and two steps after; the other values stay 0.
// The levels of index 0 count as 0. Empty when the step is 0 or the range is empty. The steps are
// measured in blocks on `threads` threads (0: every thread of the pool); the curve is the same for
// any count.
std::vector<double> DifferentialBandIntensity(const PcmChannelView& view, uint32_t rate,
                                              const BandPassSettings& settings, int windowIndex, int stepMs,
                                              uint32_t start, uint32_t end, unsigned firstBand,
                                              unsigned lastBand, int threads = 0);
