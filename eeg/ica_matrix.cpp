/*
 * Does dense arithmetic on nested std::vector rows and ends in a singular value decomposition. The
 * small routines either return a new matrix or change their argument in place, and take the column
 * count from the first row where they need one, so rows are expected to be equally long. The
 * decomposition works in stages on shared storage: it reduces the matrix to a diagonal in w and a
 * super-diagonal in rv1, builds V and then U from the reflections left in a, and finally rotates
 * the super-diagonal away while turning both factors along with it.
 */
#include "eeg/ica_matrix.h"

#include <algorithm>
#include <cmath>
#include <random>

IcaMatrix MatrixCreate(size_t rows, size_t columns)
{
    return IcaMatrix(rows, IcaVector(columns, 0.0));
}

IcaMatrix MatrixTranspose(const IcaMatrix& a)
{
    // A matrix without rows has no first row to ask for its width, so it counts as 0 x 0 and its
    // transpose is empty.
    const size_t rows = a.size(), columns = rows ? a[0].size() : 0;
    IcaMatrix t = MatrixCreate(columns, rows);
    for (size_t i = 0; i < rows; ++i)
        for (size_t j = 0; j < columns; ++j)
            t[j][i] = a[i][j];
    return t;
}

IcaMatrix MatrixMultiply(const IcaMatrix& a, const IcaMatrix& b)
{
    const size_t rows = a.size(), inner = b.size(), columns = inner ? b[0].size() : 0;
    IcaMatrix c = MatrixCreate(rows, columns);
    // Row by row, the inner index outside the column loop: each element still sums in index order.
    for (size_t i = 0; i < rows; ++i) {
        double* out = c[i].data();
        // The second bound lets a row of a that is shorter than b is high contribute just the
        // terms it has.
        for (size_t k = 0; k < inner && k < a[i].size(); ++k) {
            const double f = a[i][k];
            const double* in = b[k].data();
            for (size_t j = 0; j < columns; ++j)
                out[j] += f * in[j];
        }
    }
    return c;
}

IcaMatrix MatrixSubtract(const IcaMatrix& a, const IcaMatrix& b)
{
    // The result has a's shape; where b has no matching element, a's value stays.
    IcaMatrix c = a;
    for (size_t i = 0; i < c.size() && i < b.size(); ++i)
        for (size_t j = 0; j < c[i].size() && j < b[i].size(); ++j)
            c[i][j] -= b[i][j];
    return c;
}

void MatrixScale(IcaMatrix& a, double factor)
{
    for (IcaVector& row : a)
        for (double& x : row)
            x *= factor;
}

void MatrixDivide(IcaMatrix& a, double divisor)
{
    for (IcaVector& row : a)
        for (double& x : row)
            x /= divisor;
}

void MatrixOneMinusSquare(IcaMatrix& a)
{
    // For x = tanh(u) this is the derivative of tanh at u; 0.5 becomes 0.75.
    for (IcaVector& row : a)
        for (double& x : row)
            x = 1.0 - x * x;
}

void VectorInverse(IcaVector& v)
{
    // Elements must be non-zero: under IEEE rules a zero turns into an infinity without any error.
    for (double& x : v)
        x = 1.0 / x;
}

void VectorInverseSqrt(IcaVector& v)
{
    // Elements must be positive: 4 becomes 0.5, while a negative one gives NaN.
    for (double& x : v)
        x = 1.0 / std::sqrt(x);
}

IcaMatrix DiagonalMatrix(const IcaVector& v)
{
    IcaMatrix d = MatrixCreate(v.size(), v.size());
    for (size_t i = 0; i < v.size(); ++i)
        d[i][i] = v[i];
    return d;
}

IcaVector RowMeans(const IcaMatrix& a)
{
    IcaVector means(a.size(), 0.0);
    for (size_t i = 0; i < a.size(); ++i) {
        double sum = 0;
        for (double x : a[i])
            sum += x;
        // An empty row gets mean 0 instead of the NaN of 0 / 0.
        means[i] = a[i].empty() ? 0.0 : sum / double(a[i].size());
    }
    return means;
}

IcaVector CentreColumns(IcaMatrix& a)
{
    const size_t columns = a.empty() ? 0 : a[0].size();
    IcaVector means(columns, 0.0);
    if (a.empty())
        return means;
    for (const IcaVector& row : a)
        for (size_t j = 0; j < columns; ++j)
            means[j] += row[j];
    for (double& m : means)
        m /= double(a.size());
    // The means must be complete before the first subtraction. Rows {1, 4} and {3, 8} have means 2
    // and 6 and become {-1, -2} and {1, 2}.
    for (IcaVector& row : a)
        for (size_t j = 0; j < columns; ++j)
            row[j] -= means[j];
    return means;
}

void DecentreColumns(IcaMatrix& a, const IcaVector& means)
{
    // Elements beyond the end of means are left unchanged.
    for (IcaVector& row : a)
        for (size_t j = 0; j < row.size() && j < means.size(); ++j)
            row[j] += means[j];
}

void RandomFill(IcaMatrix& a, uint32_t seed)
{
    // The raw output of a Mersenne twister is the same on every platform (a distribution object
    // would not be), so a seed gives the same start everywhere.
    std::mt19937 generator(seed);
    // One number is drawn per element in row order, so the result depends on the shape as well as
    // on the seed.
    for (IcaVector& row : a)
        for (double& x : row)
            x = double(generator()) / double(std::mt19937::max());
}

namespace {

double WithSign(double magnitude, double sign)
{
    // A sign of zero counts as positive.
    return sign >= 0.0 ? std::abs(magnitude) : -std::abs(magnitude);
}

} // namespace

// The caller must make sure that a has at least m rows of n elements, as m and n are not compared
// with its real size. When m < n nothing is changed; after a later failure a, w and v hold
// intermediate values.
bool SingularValueDecomposition(IcaMatrix& a, size_t m, size_t n, IcaVector& w, IcaMatrix& v, QString* error)
{
    if (m < n) {
        if (error)
            *error = QStringLiteral("You must augment A with extra zero rows.");
        return false;
    }
    w.assign(n, 0.0);
    v = MatrixCreate(n, n);
    if (n == 0)
        return true;
    IcaVector rv1(n, 0.0);
    double g = 0.0, scale = 0.0, anorm = 0.0;
    size_t l = 0;

    // Householder reduction to bidiagonal form.
    for (size_t i = 0; i < n; ++i) {
        l = i + 1;
        // The g and scale left by the previous row's reflection give the element that couples
        // columns i - 1 and i; for i = 0 both are still 0.
        rv1[i] = scale * g;
        g = scale = 0.0;
        double s = 0.0;
        if (i < m) {
            // Dividing by the sum of magnitudes keeps the squares from overflowing or
            // underflowing. A column of zeros needs no reflection.
            for (size_t k = i; k < m; ++k)
                scale += std::abs(a[k][i]);
            if (scale != 0.0) {
                for (size_t k = i; k < m; ++k) {
                    a[k][i] /= scale;
                    s += a[k][i] * a[k][i];
                }
                const double f = a[i][i];
                // g gets the sign opposite to f, so f - g adds magnitudes instead of cancelling
                // digits. A column 3, 4 has scale 7 and s = 25/49, hence g = -5/7 and a diagonal
                // value w of -5.
                g = -WithSign(std::sqrt(s), f);
                const double h = f * g - s;
                a[i][i] = f - g;
                for (size_t j = l; j < n; ++j) {
                    double sum = 0.0;
                    for (size_t k = i; k < m; ++k)
                        sum += a[k][i] * a[k][j];
                    const double factor = sum / h;
                    for (size_t k = i; k < m; ++k)
                        a[k][j] += factor * a[k][i];
                }
                // The reflection vector stays in the column, unscaled again, because U is built
                // from it later.
                for (size_t k = i; k < m; ++k)
                    a[k][i] *= scale;
            }
        }
        w[i] = scale * g;
        g = s = scale = 0.0;
        if (i < m && i + 1 != n) {
            for (size_t k = l; k < n; ++k)
                scale += std::abs(a[i][k]);
            if (scale != 0.0) {
                for (size_t k = l; k < n; ++k) {
                    a[i][k] /= scale;
                    s += a[i][k] * a[i][k];
                }
                const double f = a[i][l];
                g = -WithSign(std::sqrt(s), f);
                const double h = f * g - s;
                a[i][l] = f - g;
                // The rest of rv1 serves as scratch space here; each entry gets its final value
                // when the outer loop reaches its column.
                for (size_t k = l; k < n; ++k)
                    rv1[k] = a[i][k] / h;
                for (size_t j = l; j < m; ++j) {
                    double sum = 0.0;
                    for (size_t k = l; k < n; ++k)
                        sum += a[j][k] * a[i][k];
                    for (size_t k = l; k < n; ++k)
                        a[j][k] += sum * rv1[k];
                }
                for (size_t k = l; k < n; ++k)
                    a[i][k] *= scale;
            }
        }
        // The largest |diagonal| + |super-diagonal| is the yardstick by which later elements are
        // judged negligible.
        anorm = std::max(anorm, std::abs(w[i]) + std::abs(rv1[i]));
    }

    if (!std::isfinite(anorm)) {
        if (error)
            *error = QStringLiteral("The matrix holds values that are not numbers.");
        return false;
    }

    // Accumulation of the right-hand transformations.
    for (size_t i = n; i-- > 0;) {
        // The last column has no row reflection, so the first pass only sets its diagonal 1 and
        // prepares g and l for the next one.
        if (i + 1 < n) {
            if (g != 0.0) {
                // Double division avoids a possible underflow.
                for (size_t j = l; j < n; ++j)
                    v[j][i] = (a[i][j] / a[i][l]) / g;
                for (size_t j = l; j < n; ++j) {
                    double sum = 0.0;
                    for (size_t k = l; k < n; ++k)
                        sum += a[i][k] * v[k][j];
                    for (size_t k = l; k < n; ++k)
                        v[k][j] += sum * v[k][i];
                }
            }
            for (size_t j = l; j < n; ++j)
                v[i][j] = v[j][i] = 0.0;
        }
        v[i][i] = 1.0;
        g = rv1[i];
        l = i;
    }

    // Accumulation of the left-hand transformations.
    for (size_t i = std::min(m, n); i-- > 0;) {
        l = i + 1;
        g = w[i];
        // These elements held the row reflections. V has to be finished before they are cleared.
        for (size_t j = l; j < n; ++j)
            a[i][j] = 0.0;
        // A zero diagonal value cannot be divided by; the column is cleared and, with the 1 added
        // below, restarts as a unit vector.
        if (g != 0.0) {
            g = 1.0 / g;
            for (size_t j = l; j < n; ++j) {
                double sum = 0.0;
                for (size_t k = l; k < m; ++k)
                    sum += a[k][i] * a[k][j];
                const double f = (sum / a[i][i]) * g;
                for (size_t k = i; k < m; ++k)
                    a[k][j] += f * a[k][i];
            }
            for (size_t j = i; j < m; ++j)
                a[j][i] *= g;
        } else {
            for (size_t j = i; j < m; ++j)
                a[j][i] = 0.0;
        }
        a[i][i] += 1.0;
    }

    // Diagonalisation of the bidiagonal form by implicit-shift QR, from the last value to the first.
    for (size_t k = n; k-- > 0;) {
        // The 30th pass may still accept a converged value but does no further rotation, so a
        // value gets at most 29 QR steps.
        for (int its = 1; its <= 30; ++its) {
            bool split = true;
            size_t nm = 0;
            size_t ll = k;
            // Test for splitting; rv1[0] is always zero, so the scan stops at 0 at the latest.
            for (;; --ll) {
                // An element is negligible when adding it to anorm changes nothing: for anorm = 1,
                // 1e-17 is negligible and 1e-15 is not. Testing ll == 0 first also keeps ll - 1
                // from wrapping round.
                if (ll == 0 || std::abs(rv1[ll]) + anorm == anorm) {
                    split = false;
                    break;
                }
                nm = ll - 1;
                if (std::abs(w[nm]) + anorm == anorm)
                    break;
            }
            if (split) {
                // Cancellation of rv1[ll], when ll > 0.
                double c = 0.0, s = 1.0;
                // With c = 0 and s = 1 the first pass takes rv1[ll] out completely; the loop then
                // pushes the remainder through the following columns until it is negligible.
                for (size_t i = ll; i <= k; ++i) {
                    const double f = s * rv1[i];
                    rv1[i] = c * rv1[i];
                    if (std::abs(f) + anorm == anorm)
                        break;
                    g = w[i];
                    double h = std::hypot(f, g);
                    w[i] = h;
                    h = 1.0 / h;
                    c = g * h;
                    s = -f * h;
                    for (size_t j = 0; j < m; ++j) {
                        const double y = a[j][nm], z = a[j][i];
                        a[j][nm] = y * c + z * s;
                        a[j][i] = z * c - y * s;
                    }
                }
            }
            double z = w[k];
            // Nothing couples w[k] to the column before it any more.
            if (ll == k) {
                // Convergence: the singular value is made non-negative.
                if (z < 0.0) {
                    // The sign moves into column k of V, which leaves the product U diag(w) V^T
                    // unchanged.
                    w[k] = -z;
                    for (size_t j = 0; j < n; ++j)
                        v[j][k] = -v[j][k];
                }
                break;
            }
            if (its == 30) {
                if (error)
                    *error = QStringLiteral("No convergence in 30 iterations.");
                return false;
            }
            // Shift from the bottom 2 x 2 minor.
            double x = w[ll];
            nm = k - 1;
            double y = w[nm];
            g = rv1[nm];
            double h = rv1[k];
            double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = std::hypot(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + WithSign(g, f))) - h)) / x;
            // Next QR transformation.
            double c = 1.0, s = 1.0;
            // Each step turns two neighbouring columns of V, then the same two of a, and so pushes
            // the unwanted element one place down until it leaves at k.
            for (size_t j = ll; j <= nm; ++j) {
                const size_t i = j + 1;
                g = rv1[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = std::hypot(f, h);
                rv1[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                for (size_t jj = 0; jj < n; ++jj) {
                    const double vx = v[jj][j], vz = v[jj][i];
                    v[jj][j] = vx * c + vz * s;
                    v[jj][i] = vz * c - vx * s;
                }
                z = std::hypot(f, h);
                w[j] = z;
                // With z = 0 there is nothing to divide by, and the c and s of the rotation just
                // done stay in use.
                if (z != 0.0) {
                    z = 1.0 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (size_t jj = 0; jj < m; ++jj) {
                    const double ay = a[jj][j], az = a[jj][i];
                    a[jj][j] = ay * c + az * s;
                    a[jj][i] = az * c - ay * s;
                }
            }
            // The last f and x of the sweep become the new end of the block; the next pass tests
            // whether that f is negligible.
            rv1[ll] = 0.0;
            rv1[k] = f;
            w[k] = x;
        }
    }
    return true;
}
