#pragma once
// Independent component analysis: whitening, then the symmetric fixed-point iteration with the
// tanh contrast. Components come out centred with unit variance.
#include <cstddef>
#include <vector>

// data: n rows of m values (row-major). Returns n rows of `components` values (row-major), or an
// empty vector when the data cannot be separated (too few rows, a degenerate covariance).
std::vector<double> RunIca(const std::vector<double>& data, size_t n, size_t m, size_t components,
                           int option);

// The independent components of EEG channel blocks (each at least `rows` values): min(count,
// channels) blocks of `rows` values, each component times 3 so that it is drawn at the scale of the
// channels. Empty when there are no channels or rows, or the channels cannot be separated.
std::vector<std::vector<double>> EegIndependentComponents(const std::vector<std::vector<double>>& channels,
                                                          int rows, int count);
