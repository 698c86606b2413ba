#pragma once
// The small dense-matrix toolkit of the independent component analysis: matrices are rows of
// doubles (r x c), vectors plain arrays of doubles. Every routine works on the sizes its arguments
// carry; allocation failure throws std::bad_alloc, which the analysis turns into a message.
#include <QString>
#include <cstdint>
#include <vector>

using IcaMatrix = std::vector<std::vector<double>>;
using IcaVector = std::vector<double>;

// An r x c matrix of zeros.
IcaMatrix MatrixCreate(size_t rows, size_t columns);
// The c x r transpose of an r x c matrix.
IcaMatrix MatrixTranspose(const IcaMatrix& a);
// The r x c product of an r x k and a k x c matrix; each element's sum runs in index order.
IcaMatrix MatrixMultiply(const IcaMatrix& a, const IcaMatrix& b);
// a - b, element by element (same sizes).
IcaMatrix MatrixSubtract(const IcaMatrix& a, const IcaMatrix& b);
// Every element times, or divided by, a constant.
void MatrixScale(IcaMatrix& a, double factor);
void MatrixDivide(IcaMatrix& a, double divisor);
// Every element x becomes 1 - x squared.
void MatrixOneMinusSquare(IcaMatrix& a);
// Every element x becomes 1 / x, or 1 / sqrt(x).
void VectorInverse(IcaVector& v);
void VectorInverseSqrt(IcaVector& v);
// The n x n matrix with v on its diagonal.
IcaMatrix DiagonalMatrix(const IcaVector& v);
// The mean of each row.
IcaVector RowMeans(const IcaMatrix& a);
// Subtracts each column's mean from the column and returns the means; DecentreColumns adds them back.
IcaVector CentreColumns(IcaMatrix& a);
void DecentreColumns(IcaMatrix& a, const IcaVector& means);
// Fills the matrix with values in [0, 1] from a generator seeded with `seed`, so that a run repeats.
void RandomFill(IcaMatrix& a, uint32_t seed);

// Singular value decomposition (Golub-Reinsch): A (m x n, m >= n) = U diag(w) V^T. A is replaced by
// U (m x n), w receives the n singular values (not sorted, all >= 0) and v the n x n matrix V.
// False, with `error` set, when m < n ("You must augment A with extra zero rows.") or the QR
// iteration does not converge within 30 steps ("No convergence in 30 iterations.").
bool SingularValueDecomposition(IcaMatrix& a, size_t m, size_t n, IcaVector& w, IcaMatrix& v,
                                QString* error = nullptr);
