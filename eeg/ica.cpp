#include "eeg/ica.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>

namespace {

const QString kMemoryError = QStringLiteral("Error allocating memory!");

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Symmetric decorrelation: W = U diag(1/s) U^T W for W = U diag(s) V^T, that is (W W^T)^(-1/2) W,
// which keeps the unmixing rows orthonormal. False when the decomposition fails or W is singular.
bool SymmetricDecorrelate(IcaMatrix& w, QString* error)
{
    const size_t n = w.size();
    IcaMatrix u = w;
    IcaVector s;
    IcaMatrix v;
    if (!SingularValueDecomposition(u, n, n, s, v, error))
        return false;
    for (double value : s)
        if (!(value > 0.0)) {
            SetError(error, QStringLiteral("The unmixing matrix is singular."));
            return false;
        }
    VectorInverse(s);
    w = MatrixMultiply(MatrixMultiply(MatrixMultiply(u, DiagonalMatrix(s)), MatrixTranspose(u)), w);
    return true;
}

} // namespace

IcaMatrix FastIcaFixedPoint(size_t n, const IcaMatrix& z, size_t samples, QString* error, int* iterations)
{
    if (iterations)
        *iterations = 0;
    try {
        IcaMatrix w = MatrixCreate(n, n);
        RandomFill(w, kIcaSeed);
        if (!SymmetricDecorrelate(w, error))
            return {};
        IcaMatrix zt = MatrixTranspose(z);
        MatrixDivide(zt, double(samples));
        double change = 1000.0;
        int i = 0;
        while (change > kIcaTolerance && i < kIcaMaxIterations) {
            IcaMatrix g = MatrixMultiply(w, z);
            for (IcaVector& row : g)
                for (double& x : row)
                    x = std::tanh(x);
            // The expectation of z g(w.z), and the mean derivative of g per component.
            const IcaMatrix p = MatrixMultiply(g, zt);
            MatrixOneMinusSquare(g);
            const IcaVector means = RowMeans(g);
            IcaMatrix next = MatrixSubtract(p, MatrixMultiply(DiagonalMatrix(means), w));
            if (!SymmetricDecorrelate(next, error))
                return {};
            // Each row's turn since the last step: |w_new . w_old| is 1 when the row stands still (up
            // to its sign). The worst row decides, so no component stops half separated.
            const IcaMatrix turn = MatrixMultiply(next, MatrixTranspose(w));
            change = 0.0;
            for (size_t r = 0; r < n; ++r)
                change = std::max(change, std::abs(std::abs(turn[r][r]) - 1.0));
            w = std::move(next);
            ++i;
        }
        if (iterations)
            *iterations = i;
        return w;
    } catch (const std::bad_alloc&) {
        SetError(error, kMemoryError);
        return {};
    }
}

IcaMatrix RunIca(const IcaMatrix& x, size_t samples, size_t channels, size_t components, IcaMatrix* whitening,
                 QString* error)
{
    if (samples < 2 || channels == 0 || components == 0 || components > channels || x.size() < samples) {
        SetError(error, QStringLiteral("There are too few samples or channels to separate."));
        return {};
    }
    for (size_t t = 0; t < samples; ++t)
        if (x[t].size() < channels) {
            SetError(error, QStringLiteral("There are too few samples or channels to separate."));
            return {};
        }
    try {
        // Centring, then the covariance C = X^T X / d.
        IcaMatrix xc(x.begin(), x.begin() + std::ptrdiff_t(samples));
        for (IcaVector& row : xc)
            row.resize(channels);
        CentreColumns(xc);
        const IcaMatrix xt = MatrixTranspose(xc);
        MatrixDivide(xc, double(samples));
        IcaMatrix c = MatrixMultiply(xt, xc);
        xc.clear();

        // Principal directions: C = U diag(s) V^T.
        IcaVector s;
        IcaMatrix v;
        if (!SingularValueDecomposition(c, channels, channels, s, v, error))
            return {};
        // The strongest directions first: the decomposition leaves them in no order, and taking
        // fewer components than channels must keep the signal, not the noise.
        std::vector<size_t> order(channels);
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return s[a] > s[b]; });
        const double strongest = s[order[0]];
        IcaVector scale(components);
        for (size_t k = 0; k < components; ++k) {
            scale[k] = s[order[k]];
            if (!(strongest > 0.0) || !(scale[k] > strongest * 1e-12) || !std::isfinite(scale[k])) {
                SetError(error,
                         QStringLiteral("The channels do not hold %1 independent signals.").arg(components));
                return {};
            }
        }
        VectorInverseSqrt(scale);
        // K = diag(1/sqrt(s)) U^T, its first `components` rows.
        IcaMatrix k = MatrixCreate(components, channels);
        for (size_t r = 0; r < components; ++r)
            for (size_t j = 0; j < channels; ++j)
                k[r][j] = scale[r] * c[j][order[r]];
        c.clear();

        // Whitened data, then the unmixing matrix.
        const IcaMatrix z = MatrixMultiply(k, xt);
        const IcaMatrix w = FastIcaFixedPoint(components, z, samples, error);
        if (w.empty())
            return {};
        if (whitening)
            *whitening = MatrixTranspose(k);
        // S = (W K X^T)^T: the components in time.
        return MatrixTranspose(MatrixMultiply(w, z));
    } catch (const std::bad_alloc&) {
        SetError(error, kMemoryError);
        return {};
    }
}

std::vector<std::vector<double>> EegIndependentComponents(const std::vector<std::vector<double>>& channels,
                                                          int rows, int count, QString* error)
{
    const size_t c = channels.size();
    if (c == 0 || rows < 2 || count < 1) {
        SetError(error, QStringLiteral("There are too few samples or channels to separate."));
        return {};
    }
    const size_t d = size_t(rows);
    for (const std::vector<double>& channel : channels)
        if (channel.size() < d) {
            SetError(error, QStringLiteral("There are too few samples or channels to separate."));
            return {};
        }
    const size_t k = std::min(size_t(count), c);
    try {
        IcaMatrix x = MatrixCreate(d, c);
        for (size_t t = 0; t < d; ++t)
            for (size_t i = 0; i < c; ++i)
                x[t][i] = channels[i][t];
        const IcaMatrix s = RunIca(x, d, c, k, nullptr, error);
        if (s.size() != d)
            return {};
        // The order and sign of the components come from the random start alone. They are shown
        // strongest first (by the variance they carry back into the channels) and each with the
        // sign of the channel that carries it most, so that a correlation map is not turned
        // negative by chance.
        CentreColumns(x);
        std::vector<double> energy(k, 0.0), sign(k, 1.0);
        for (size_t j = 0; j < k; ++j) {
            double strongest = 0.0;
            for (size_t i = 0; i < c; ++i) {
                double covariance = 0.0;
                for (size_t t = 0; t < d; ++t)
                    covariance += x[t][i] * s[t][j];
                covariance /= double(d);
                energy[j] += covariance * covariance;
                if (std::abs(covariance) > std::abs(strongest))
                    strongest = covariance;
            }
            sign[j] = strongest < 0.0 ? -1.0 : 1.0;
        }
        std::vector<size_t> order(k);
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return energy[a] > energy[b]; });
        std::vector<std::vector<double>> components(k, std::vector<double>(d));
        for (size_t t = 0; t < d; ++t)
            for (size_t j = 0; j < k; ++j)
                components[j][t] = s[t][order[j]] * sign[order[j]] * 3.0;
        return components;
    } catch (const std::bad_alloc&) {
        SetError(error, kMemoryError);
        return {};
    }
}
