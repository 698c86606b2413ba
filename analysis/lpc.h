#pragma once
// All-pole (linear prediction) analysis of a windowed frame: Burg's maximum-entropy coefficients,
// the model's power at a frequency, and the first four peaks of the LPC spectrum (formants).
#include <cstdint>
#include <span>
#include <vector>

// The first four formants of one frame: frequency (Hz) and level (dB) pairs; frequency 0 = not found.
struct FORMANT {
    int32_t f1 = 0;
    int32_t level1 = 0;
    int32_t f2 = 0;
    int32_t level2 = 0;
    int32_t f3 = 0;
    int32_t level3 = 0;
    int32_t f4 = 0;
    int32_t level4 = 0;

    int32_t Frequency(int i) const { return (&f1)[2 * i]; }
    int32_t Level(int i) const { return (&f1)[2 * i + 1]; }
    void SetFrequency(int i, int32_t v) { (&f1)[2 * i] = v; }
    void SetLevel(int i, int32_t v) { (&f1)[2 * i + 1] = v; }
};
static_assert(sizeof(FORMANT) == 8 * 4);

// Burg's method. frame holds x[0..N-1]; coefficients receives a_1..a_p in coefficients[0..p-1]
// (coefficients.size() = p); residual receives the final prediction-error power. A frame without
// energy (an all-zero frame) stops the recursion: the remaining coefficients are 0 and the residual
// stays 0, so its model power is 0 at every frequency. Returns false only when the order or the
// frame length is unusable (p < 1 or N < 2).
bool LpcBurg(std::span<const double> frame, std::span<double> coefficients, double& residual);

// The same with the one-based arrays of the classic interface: x[1..N], a[1..p] (x[0] and a[0] are
// not used). Returns 1 on success, 0 otherwise.
int ComputeLpcCoefficientsOneBased(const double* x, int N, int p, double& residual, double* a);

// Model power residual / |1 - sum a_i e^(-i 2 pi f i)|^2 at f (a fraction of the sampling rate),
// with one-based a[1..p]. A zero residual gives 0.
double EvaluateLpcPower(double f, const double* a, int p, double residual);
// The same with zero-based coefficients (coefficients[i-1] = a_i).
double LpcPowerAt(double f, std::span<const double> coefficients, double residual);

// Formants of an all-pole model: the model power is sampled every 10 Hz (j = 0, 1, ... while
// 10 j <= rate/2 and j < rate/20); the first four peaks (P[j] > P[j-1], P[j] >= P[j+1]) below the
// Nyquist frequency become F1..F4 with level trunc(10 log10(max(P/N^2, 1e-14))), N = frameLength.
// Frequencies not found are 0; levels of missing formants are left as they were.
void PickLpcFormants(std::span<const double> coefficients, double residual, uint32_t rate, int frameLength,
                     FORMANT& formant);
