#pragma once
// The numeric toolbox under every spectral and periodicity measurement: the eight analysis windows
// chosen by a window index, a base-2 size routine, a radix-4 fast Hartley transform with the real
// and complex Fourier transforms built on it, an independent radix-2 complex transform and a
// guarded arc tangent. Plain functions on caller-owned arrays; none allocates or keeps state.
//
// Window index: 0 Rectangle, 1 Hamming, 2 Hann(ing), 3 Triangle, 4 Blackman, 5 Harris, 6 Gauss,
// 7 Korn; any other value (8 "NoFenetre" among them) selects Hamming.
#include <cstdint>
#include <span>

// The window names shown in the setting pages' window lists, by index 0..7.
inline constexpr const char* kAnalysisWindowNames[8] = {"Rectangle", "Hamming", "Hann(ing)", "Triangle",
                                                        "Blackman",  "Harris",  "Gauss",     "Korn"};
// The same values as spelled in the data file ("NoFenetre" = 8 behaves as Hamming).
inline constexpr const char* kAnalysisWindowFileNames[9] = {
    "Rectangle", "Hamming", "Hanning", "Triangle", "Blackman", "Harris", "Gauss", "Korn", "NoFenetre"};

// Window routines: each multiplies values[i] in place for i = 0..count-1 (count >= 2; smaller
// counts are left untouched because the closed forms divide by count - 1).
void ApplyHammingWindow(double* values, int count);  // 0.54 - 0.46 cos(2 pi i/(N-1))
void ApplyHannWindow(double* values, int count);     // 0.5 - 0.5 cos(2 pi i/(N-1))
void ApplyTriangleWindow(double* values, int count); // s i up to h = (N-1)/2, then 2 - s i; s = 2/(N-1)
void ApplyBlackmanWindow(double* values, int count); // 0.42 - 0.5 cos(a) + 0.08 cos(2a), a = 2 pi i/(N-1)
void ApplyHarrisWindow(double* values, int count);   // 4-term Blackman-Harris, period N (not N-1)
void ApplyGaussWindow(double* values, int count);    // exp(-(i - N/2)^2 / (ln10 N^2/80))
void ApplyKornWindow(double* values, int count);     // k^3 exp(-c k)/K, k = i + 1, (c, K) by N
// The Gauss window for callers that hold a signed count; does nothing for count < 2.
void ApplyGaussWindowSigned(double* values, int32_t count);
// The Korn taper on a five times finer argument: (5k)^3 exp(-5ck)/(60 K).
void ApplyKornWindowX5(double* values, int count);
// Writes (does not multiply) the triangle of index 3.
void FillTriangle(double* values, int count);
// The Korn constants (c, K) for a window length.
void KornConstants(int count, double& c, double& K);

// Multiplies values in place by the window of the index (0 leaves them, unknown indexes: Hamming).
void ApplyAnalysisWindow(int windowIndex, double* values, int count);
// Builds a window table: every element 1.0, then the window of the index multiplied in.
void BuildWindowTable(int windowIndex, std::span<double> table);

// 0 for n = 0, otherwise the number of bits of n - 1 (log2 n for a power of two, 0 for n = 1).
int Log2Ceil(uint32_t n);

// In-place discrete Hartley transform H[k] = sum x[n] (cos(2 pi nk/N) + sin(2 pi nk/N)), unscaled;
// N a power of two from 4 to 131072 (smaller powers of two are handled too).
void FastHartleyTransform(double* values, int n);

// Real DFT X[k] = sum x[n] e^(-2 pi i kn/N), unscaled, in place. Layout: out[0] = X[0];
// out[k] = Re X[k] and out[N-k] = Im X[k] for 1 <= k < N/2; out[N/2] = X[N/2]. Size first.
void RealFftInPlace(int n, double* values);

// Complex transform Z[k] = sum z[n] e^(+2 pi i kn/N), unscaled, in place on separate real and
// imaginary arrays, through two Hartley transforms.
void ComplexFftByHartley(int n, double* re, double* im);

// In-place complex transform of n interleaved (re, im) pairs (2n doubles), n a power of two:
// Z[k] = sum z[m] e^(sign 2 pi i km/n), sign = +1 or -1, unscaled.
void ComplexFftRadix2(double* data, int n, int sign);

// atan2 with guards: 0 when y = 0 (whatever x), +-pi/2 with the sign of y when x = 0.
double SafeAtan2(double y, double x);
