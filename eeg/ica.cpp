#include "eeg/ica.h"

#include <algorithm>
#include <cmath>

namespace {

using Matrix = std::vector<std::vector<double>>;

// Eigen decomposition of a symmetric matrix by cyclic Jacobi rotations: a = v diag(values) v^T.
void SymmetricEigen(Matrix a, std::vector<double>& values, Matrix& v)
{
    const size_t m = a.size();
    v.assign(m, std::vector<double>(m, 0.0));
    for (size_t i = 0; i < m; ++i)
        v[i][i] = 1.0;
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0.0;
        for (size_t p = 0; p < m; ++p)
            for (size_t q = p + 1; q < m; ++q)
                off += a[p][q] * a[p][q];
        if (off < 1e-22)
            break;
        for (size_t p = 0; p < m; ++p) {
            for (size_t q = p + 1; q < m; ++q) {
                if (std::abs(a[p][q]) < 1e-300)
                    continue;
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                const double t =
                    (theta >= 0 ? 1.0 : -1.0) / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                for (size_t k = 0; k < m; ++k) {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (size_t k = 0; k < m; ++k) {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (size_t k = 0; k < m; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
    values.resize(m);
    for (size_t i = 0; i < m; ++i)
        values[i] = a[i][i];
}

// w <- (w w^T)^(-1/2) w: keeps the unmixing rows orthonormal.
void SymmetricDecorrelate(Matrix& w)
{
    const size_t k = w.size(), m = w[0].size();
    Matrix wwt(k, std::vector<double>(k, 0.0));
    for (size_t i = 0; i < k; ++i)
        for (size_t j = 0; j < k; ++j)
            for (size_t c = 0; c < m; ++c)
                wwt[i][j] += w[i][c] * w[j][c];
    std::vector<double> values;
    Matrix v;
    SymmetricEigen(wwt, values, v);
    Matrix inv(k, std::vector<double>(k, 0.0));
    for (size_t i = 0; i < k; ++i)
        for (size_t j = 0; j < k; ++j)
            for (size_t e = 0; e < k; ++e)
                inv[i][j] += v[i][e] * v[j][e] / std::sqrt(std::max(values[e], 1e-300));
    Matrix out(k, std::vector<double>(m, 0.0));
    for (size_t i = 0; i < k; ++i)
        for (size_t j = 0; j < k; ++j)
            for (size_t c = 0; c < m; ++c)
                out[i][c] += inv[i][j] * w[j][c];
    w = out;
}

} // namespace

std::vector<double> RunIca(const std::vector<double>& data, size_t n, size_t m, size_t components, int option)
{
    (void)option;
    if (n < 2 || m == 0 || components == 0 || components > m || data.size() < n * m)
        return {};
    // Centre and whiten.
    std::vector<double> mean(m, 0.0);
    for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < m; ++c)
            mean[c] += data[i * m + c];
    for (double& x : mean)
        x /= double(n);
    Matrix cov(m, std::vector<double>(m, 0.0));
    for (size_t i = 0; i < n; ++i)
        for (size_t a = 0; a < m; ++a)
            for (size_t b = a; b < m; ++b)
                cov[a][b] += (data[i * m + a] - mean[a]) * (data[i * m + b] - mean[b]);
    for (size_t a = 0; a < m; ++a)
        for (size_t b = a; b < m; ++b)
            cov[b][a] = cov[a][b] = cov[a][b] / double(n);
    std::vector<double> values;
    Matrix vectors;
    SymmetricEigen(cov, values, vectors);
    // Keep the strongest directions.
    std::vector<size_t> order(m);
    for (size_t i = 0; i < m; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return values[x] > values[y]; });
    Matrix whitening(components, std::vector<double>(m, 0.0));
    for (size_t k = 0; k < components; ++k) {
        const double value = values[order[k]];
        if (!(value > 1e-12))
            return {};
        for (size_t c = 0; c < m; ++c)
            whitening[k][c] = vectors[c][order[k]] / std::sqrt(value);
    }
    std::vector<double> z(n * components, 0.0);
    for (size_t i = 0; i < n; ++i)
        for (size_t k = 0; k < components; ++k) {
            double s = 0.0;
            for (size_t c = 0; c < m; ++c)
                s += whitening[k][c] * (data[i * m + c] - mean[c]);
            z[i * components + k] = s;
        }

    // Fixed-point iteration from a fixed start, so that a run is reproducible.
    const size_t k = components;
    Matrix w(k, std::vector<double>(k, 0.0));
    for (size_t i = 0; i < k; ++i)
        for (size_t j = 0; j < k; ++j)
            w[i][j] = i == j ? 1.0 : 0.1 * double(i + j + 1) / double(k);
    SymmetricDecorrelate(w);
    std::vector<double> y(k);
    for (int iteration = 0; iteration < 200; ++iteration) {
        Matrix next(k, std::vector<double>(k, 0.0));
        std::vector<double> meanDerivative(k, 0.0);
        for (size_t i = 0; i < n; ++i) {
            const double* zi = &z[i * k];
            for (size_t r = 0; r < k; ++r) {
                double s = 0.0;
                for (size_t c = 0; c < k; ++c)
                    s += w[r][c] * zi[c];
                const double g = std::tanh(s);
                meanDerivative[r] += 1.0 - g * g;
                for (size_t c = 0; c < k; ++c)
                    next[r][c] += g * zi[c];
            }
        }
        for (size_t r = 0; r < k; ++r)
            for (size_t c = 0; c < k; ++c)
                next[r][c] = next[r][c] / double(n) - meanDerivative[r] / double(n) * w[r][c];
        SymmetricDecorrelate(next);
        double change = 0.0;
        for (size_t r = 0; r < k; ++r) {
            double dot = 0.0;
            for (size_t c = 0; c < k; ++c)
                dot += next[r][c] * w[r][c];
            change = std::max(change, std::abs(std::abs(dot) - 1.0));
        }
        w = next;
        if (change < 1e-9)
            break;
    }
    std::vector<double> out(n * k, 0.0);
    for (size_t i = 0; i < n; ++i)
        for (size_t r = 0; r < k; ++r) {
            double s = 0.0;
            for (size_t c = 0; c < k; ++c)
                s += w[r][c] * z[i * k + c];
            out[i * k + r] = s;
        }
    return out;
}

std::vector<std::vector<double>> EegIndependentComponents(const std::vector<std::vector<double>>& channels,
                                                          int rows, int count)
{
    const size_t c = channels.size();
    if (c == 0 || rows < 2 || count < 1)
        return {};
    const size_t d = size_t(rows);
    for (const std::vector<double>& channel : channels)
        if (channel.size() < d)
            return {};
    const size_t k = std::min(size_t(count), c);
    std::vector<double> x(d * c);
    for (size_t t = 0; t < d; ++t)
        for (size_t i = 0; i < c; ++i)
            x[t * c + i] = channels[i][t];
    const std::vector<double> s = RunIca(x, d, c, k, 0);
    if (s.size() != d * k)
        return {};
    std::vector<std::vector<double>> components(k, std::vector<double>(d));
    for (size_t t = 0; t < d; ++t)
        for (size_t j = 0; j < k; ++j)
            components[j][t] = s[t * k + j] * 3.0;
    return components;
}
