#pragma once
// The frame engine's algorithms on plain sample views: reading one channel of interleaved PCM into a
// frame of doubles (zeros stand in for everything outside the readable samples), frame energy and
// intensity, zero crossings, and the int16 dB power spectrum of a transformed frame.
#include <cstddef>
#include <cstdint>
#include <span>

// One channel of an interleaved PCM block. Only frames [0, frames) are ever read.
struct PcmChannelView {
    const uint8_t* data = nullptr;
    uint32_t frames = 0;         // readable sample frames
    uint32_t channels = 1;       // 1 or 2
    uint32_t bytesPerSample = 2; // 1: unsigned 8-bit, 2: signed 16-bit little-endian
    uint32_t channel = 0;        // 0 or 1; a channel beyond the count reads the last one
};

// Sample value of a frame of the view: a 16-bit sample as its value, an 8-bit sample as
// (byte - 128) x scale8. 0 outside [0, frames).
double PcmSampleValue(const PcmChannelView& view, int64_t frame, double scale8);

// Reads out.size() samples from the start frame (which may be negative), multiplied by the window
// (window.size() must be at least out.size(); an empty window means no weighting). Frames outside
// the view read as 0.
void ReadWindowedFrame(const PcmChannelView& view, int64_t start, double scale8,
                       std::span<const double> window, std::span<double> out);

// Sum of squares.
double FrameEnergy(std::span<const double> x);

// trunc(10 log10(max(v, 1e-14))): -140 for silence.
int DecibelFloor(double v);

// Intensity of a frame record: max(0, trunc(10 log10 E) - 57).
int RecordIntensity(double energy);

// Sign changes between neighbours x[i-1], x[i] for i = 1..n-2 (zeros never count; the last pair of
// the frame is not examined).
int CountSignChanges(std::span<const double> x);

// A sign-change count of an n-sample frame scaled to 256 samples in integer arithmetic.
int ZeroCrossingsPer256(int count, int n);

// dB values of a frame transformed by RealFftInPlace: for k in [firstBin, n/2),
// out[k] = trunc(10 log10(max((re^2 + im^2)/(10 n^2), 1e-14))), bin 0 using its real part alone.
void PowerSpectrumDb(const double* transformed, int n, int16_t* out, int firstBin = 0);
