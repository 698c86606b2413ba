#pragma once
// Independent component analysis by the FastICA method: whitening by principal components, then the
// symmetric fixed-point iteration with the tanh contrast. Components come out centred with unit
// variance. A failure (memory, a decomposition that does not converge, channels that are not
// independent enough) gives an empty result and says why in `error`.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "eeg/ica_matrix.h"

// The seed of the random start of the iteration: the same data always give the same components.
constexpr uint32_t kIcaSeed = 1;
// The iteration stops when every unmixing row turns by less than this, or after kIcaMaxIterations.
constexpr double kIcaTolerance = 0.0001;
constexpr int kIcaMaxIterations = 1000;

// The unmixing matrix (n x n) of whitened data Z (n x samples). `iterations` receives the number of
// iterations done. Empty, with `error` set, when a decomposition fails.
IcaMatrix FastIcaFixedPoint(size_t n, const IcaMatrix& z, size_t samples, QString* error = nullptr,
                            int* iterations = nullptr);

// x: samples x channels (rows are observations in time, columns sensors). Returns S, samples x
// components; `whitening` receives the whitening matrix transposed (channels x components). The
// components are taken along the strongest principal directions. Empty, with `error` set, when the
// data cannot be separated.
IcaMatrix RunIca(const IcaMatrix& x, size_t samples, size_t channels, size_t components,
                 IcaMatrix* whitening = nullptr, QString* error = nullptr);

// The independent components of EEG channel blocks (each at least `rows` values), strongest first and
// each signed like the channel that carries it most: min(count,
// channels) blocks of `rows` values, each component times 3 so that it is drawn at the scale of the
// channels. Empty when there are no channels or rows, or the channels cannot be separated (`error`
// says why).
std::vector<std::vector<double>> EegIndependentComponents(const std::vector<std::vector<double>>& channels,
                                                          int rows, int count, QString* error = nullptr);
