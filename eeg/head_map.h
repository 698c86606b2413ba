#pragma once
// The per-channel values of the EEG head map: the spectral level of each channel at a frequency
// and sample (power map), the likeness of each channel's short-time spectrum to that of a reference
// block (similarity map), and the correlation in time of each channel with a reference block.
// Channel and reference blocks hold one double per EEG sample; the frame is the sound buffer's
// analysis window (N values, N a power of two).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eeg {

// Floor of a frame's magnitudes: a bin's level is log10(max(magnitude / (N x N), kLevelFloor)).
constexpr double kLevelFloor = 1e-14;

// The log levels of bins 0 .. N/2 - 1 of the frame window[j] x scale x block[start + j]; empty when
// the window is not a power of two of at least 4 values or the frame does not lie inside the block.
std::vector<double> EegLogSpectrum(const std::vector<double>& block, int start,
                                   const std::vector<double>& window, double scale);

// The level (200 x log10 level, truncated) of a channel at sample `start` and `frequency` Hz: the
// frame is the channel times 400, the bin frequency x N / (2 x (rate / 2)). 0 when the frequency is
// above rate / 2 (integer) or fewer than N samples of `rows` remain after `start`.
int EegChannelLevelAt(const std::vector<double>& channel, int rows, int start, int frequency, int rate,
                      const std::vector<double>& window);

// values[i] = (sum over the bins of r_k x q_k) / 50, truncated, with r the log spectrum of the
// reference at `start` and q that of channel i. False, with values unchanged, when fewer than N
// samples of `rows` remain after `start`.
bool EegSpectralSimilarity(const std::vector<double>& reference,
                           const std::vector<std::vector<double>>& channels, int rows, int start,
                           const std::vector<double>& window, std::vector<int>& values);

// The similarity values of usual EEG crowd into a narrow band (each is a sum of products of two
// log spectra that are negative throughout): drawn as they stand, all cells take nearly one colour,
// and with smooth signals the band lies above the palette's range, where every cell is white. For
// the map they are spread over the coloured entries: the lowest of the first `count` values becomes
// 0, the highest kSimilarityTop, the others in proportion (truncated); when all are equal they all
// become kSimilarityTop. The top is palette entry 104, a clear yellow: the entries above it fade
// towards white, the map's background.
constexpr int kSimilarityTop = 208;
void SpreadSimilarityValues(std::vector<int>& values, size_t count);

// The correlation values (the most correlated channel 255) on the same coloured entries: each
// positive value v becomes v x kSimilarityTop / 255, truncated, so that the most correlated
// channel does not take the palette's white last entry; values at or below 0 stay as they are.
void FitCorrelationToColours(std::vector<int>& values);

// values[i] = sum over the first `rows` samples of reference x channel i, truncated, then scaled so
// that the largest positive value becomes 255 (values x 255 / largest, truncated). When no value is
// positive the values are left unscaled.
void EegComponentCorrelation(const std::vector<double>& reference,
                             const std::vector<std::vector<double>>& channels, int rows,
                             std::vector<int>& values);

// A point of the head picture, in pixels.
struct HeadPoint {
    int x = 0;
    int y = 0;
};

// The head outline: the ellipse inscribed in a rectangle (right and bottom included).
struct HeadEllipse {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(int x, int y) const;
};

// Where the head picture stands in an area of width x height pixels: the electrode positions are
// dialog template units (kHeadUnitsWide x kHeadUnitsHigh), drawn at kHeadPixelsPerUnitX/Y pixels per
// unit at scale 1. The picture keeps that shape at the largest scale the area allows, centred.
constexpr int kHeadUnitsWide = 420;
constexpr int kHeadUnitsHigh = 310;
constexpr double kHeadPixelsPerUnitX = 1.5;
constexpr double kHeadPixelsPerUnitY = 1.625;
struct HeadLayout {
    double scale = 1.0;
    int left = 0, top = 0;
    // The pixel of a point given in template units.
    HeadPoint Pixel(double unitX, double unitY) const;
    // A length in template units, across or down, in pixels (at least 1).
    int Width(double units) const;
    int Height(double units) const;
};
HeadLayout HeadLayoutFor(int width, int height);

// The colour of the lines of the head map (cell boundaries and the outline).
constexpr uint32_t kHeadMapLine = 0xFEFEFE;

// The cells of the sites: for each pixel of a width x height picture, row by row, the index of the
// nearest site (ties go to the lower index). Computed once for a fixed electrode layout.
std::vector<int> NearestSiteCells(const std::vector<HeadPoint>& sites, int width, int height);

// The head map picture (colours 0x00BBGGRR, row by row): white, with the cell boundaries and the
// outline in kHeadMapLine. Of the checked sites, in order, the first `count` fill their cell with the
// colour of their value (values[k] for the k-th checked site, the spectrogram palette entry
// min(max(v, 0), 255) / 2; a missing value reads 0), on their centre's side of the outline.
std::vector<uint32_t> ComposeHeadMap(const std::vector<int>& cells, int width, int height,
                                     const std::vector<HeadPoint>& sites, const std::vector<bool>& checked,
                                     const std::vector<int>& values, int count, const HeadEllipse& outline);

} // namespace eeg
