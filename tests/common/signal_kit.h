#pragma once
// Test signals made in the test itself: sines, harmonic complexes, pulse trains through formant
// filters (synthetic vowels), noise and silence, as 16-bit samples; plus helpers that put them into
// a sound buffer or a WAVE file written independently of the program's own writer.
#include <cstdint>
#include <string>
#include <vector>

class CAudioBufferCore;

namespace testkit {

std::vector<int16_t> Sine(double freq, double seconds, int rate, double amplitude = 10000.0, double phase = 0.0);

// Sum of harmonics k*fo for k in [firstHarmonic, lastHarmonic] with equal amplitude, scaled to peak.
std::vector<int16_t> HarmonicComplex(double fo, double seconds, int rate, int firstHarmonic = 1,
                                     int lastHarmonic = 20, double peak = 12000.0);

struct Formant {
    double freq;
    double bandwidth;
};
// An impulse train at fo filtered by a cascade of two-pole resonators: a synthetic vowel.
std::vector<int16_t> Vowel(double fo, const std::vector<Formant>& formants, double seconds, int rate,
                           double peak = 12000.0);

// Uniform white noise, reproducible from its seed.
std::vector<int16_t> Noise(double seconds, int rate, double amplitude = 3000.0, uint32_t seed = 1);

std::vector<int16_t> Silence(double seconds, int rate);

// Interleaves two equally long channels.
std::vector<int16_t> Interleave(const std::vector<int16_t>& left, const std::vector<int16_t>& right);

// Loads 16-bit samples (interleaved when channels is 2) into a sound buffer as its whole valid sound.
void FillBuffer(CAudioBufferCore& buffer, const std::vector<int16_t>& samples, int rate, int channels = 1);

// Writes a plain 44-byte-header PCM WAVE file (16-bit) with code of its own.
bool WriteWave16(const std::string& path, const std::vector<int16_t>& samples, int rate, int channels = 1);

// A fresh empty folder for one test's files, removed when the process ends.
std::string TempDir();

} // namespace testkit
