// Independent component analysis of EEG channels: mixed synthetic sources come apart again, the
// number of components follows the channels, and a single channel comes back standardised.
#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/peer_tools.h"
#include "eeg/ica.h"
#include "eeg/ica_matrix.h"

namespace {

// Returns the Pearson correlation over the length the two signals share. Means are removed first,
// so offset and scale do not matter. If either signal is constant or empty the result is 0/0, a
// NaN, which fails a "greater than" test and so counts as no match.
double Correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    const size_t n = std::min(a.size(), b.size());
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= double(n);
    mb /= double(n);
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

// Non-Gaussian sources of different shapes, sampled at 1000 Hz.
std::vector<std::vector<double>> Sources(int count, int rows)
{
    // Row 0 is written without a check, so count must be at least 1. Rows past the third would
    // stay all zero, since there are only three shapes.
    std::vector<std::vector<double>> s(size_t(count), std::vector<double>(size_t(rows), 0.0));
    for (int t = 0; t < rows; ++t) {
        const double x = t / 1000.0;
        s[0][size_t(t)] = std::sin(2 * std::numbers::pi * 7.0 * x);
        if (count > 1)
            s[1][size_t(t)] = std::sin(2 * std::numbers::pi * 3.1 * x) >= 0 ? 1.0 : -1.0; // square
        if (count > 2)
            s[2][size_t(t)] = std::fmod(x * 5.3, 1.0) * 2.0 - 1.0; // sawtooth
    }
    return s;
}

// Each channel is a weighted sum of the sources, with row i of the matrix holding the weights of
// channel i. With weights 1.0 and 0.6, at t = 0 the sine gives 0 and the square wave 1, so the
// first channel starts at 0.6. At least one source is needed, because its length sets that of the
// channels.
std::vector<std::vector<double>> Mix(const std::vector<std::vector<double>>& sources,
                                     const std::vector<std::vector<double>>& matrix)
{
    std::vector<std::vector<double>> channels(matrix.size(), std::vector<double>(sources[0].size(), 0.0));
    for (size_t i = 0; i < matrix.size(); ++i)
        for (size_t j = 0; j < sources.size(); ++j)
            for (size_t t = 0; t < sources[j].size(); ++t)
                channels[i][t] += matrix[i][j] * sources[j][t];
    return channels;
}

} // namespace

TEST(EegIca, MixedSourcesAreRecovered)
{
    struct Case {
        const char* what;
        int sources;
        std::vector<std::vector<double>> mixing; // channels x sources
    };
    const Case cases[] = {
        {"two sources on two channels", 2, {{1.0, 0.6}, {0.4, 1.0}}},
        {"three sources on three channels", 3, {{1.0, 0.5, 0.3}, {0.2, 1.0, 0.6}, {0.7, 0.1, 1.0}}},
        // More channels than sources: the extra channel is a mixture of the others.
        {"two sources on three channels", 2, {{1.0, 0.2}, {0.3, 1.0}, {0.8, 0.9}}},
    };
    const int rows = 4000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sources = Sources(c.sources, rows);
        const auto components = EegIndependentComponents(Mix(sources, c.mixing), rows, c.sources);
        // The right count, together with the check below that no source is matched twice, makes
        // the matching one to one.
        ASSERT_EQ(components.size(), size_t(c.sources));
        // Each component matches exactly one source, and each source is matched once.
        std::vector<int> matchedBy(size_t(c.sources), -1);
        for (size_t k = 0; k < components.size(); ++k) {
            ASSERT_EQ(components[k].size(), size_t(rows));
            int best = -1;
            // Separation leaves the order and sign of the components open, so every source is
            // tried and the correlation is taken without its sign.
            for (int j = 0; j < c.sources; ++j)
                if (std::abs(Correlation(components[k], sources[size_t(j)])) > 0.99)
                    best = j;
            // This has to stop the test, because best is used as an index next and -1 would fall
            // outside matchedBy.
            ASSERT_GE(best, 0) << "component " << k << " matches no source";
            EXPECT_EQ(matchedBy[size_t(best)], -1) << "source " << best << " matched twice";
            matchedBy[size_t(best)] = int(k);
        }
    }
}

TEST(EegIca, ComponentCountFollowsTheChannels)
{
    const int rows = 2000;
    const auto sources = Sources(3, rows);
    // Five channels: mixtures of the three sources plus a little of each other's index.
    std::vector<std::vector<double>> mixing(5, std::vector<double>(3));
    // The fraction alone repeats with a period of 4, so j = 0 and j = 2 would get equal weights in
    // every channel and those two sources could not be told apart. The added 1.0 where i equals j
    // breaks the tie: row 0 becomes 2, 1/3, 1 instead of 1, 1/3, 1.
    for (size_t i = 0; i < 5; ++i)
        for (size_t j = 0; j < 3; ++j)
            mixing[i][j] = 1.0 / double(1 + (i + 2 * j) % 4) + (i == j ? 1.0 : 0.0);
    auto channels = Mix(sources, mixing);
    // A little noise keeps the covariance of the five channels full rank.
    for (size_t i = 0; i < channels.size(); ++i)
        for (size_t t = 0; t < channels[i].size(); ++t)
            channels[i][t] += 0.01 * std::sin(double(t * (i + 3) * 7919 % 1000));
    struct Case {
        int requested;
        size_t expected;
    };
    // Asking for 8 gives 5, which shows that the limit is the number of channels and not the three
    // sources behind them. Asking for 0 gives an empty result.
    for (const Case c : {Case{3, 3}, Case{8, 5}, Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.requested);
        EXPECT_EQ(EegIndependentComponents(channels, rows, c.requested).size(), c.expected);
    }
}

TEST(EegIca, OneChannelComesBackStandardisedTimesThree)
{
    // The offset of 40 and the bump on every seventh sample make the mean and spread differ from
    // those of a plain sine, so both must really be taken from the data.
    std::vector<double> channel(500);
    for (size_t t = 0; t < channel.size(); ++t)
        channel[t] = 40.0 + 5.0 * std::sin(double(t) * 0.1) + (t % 7 == 0 ? 3.0 : 0.0);
    const auto components = EegIndependentComponents({channel}, 500, 1);
    ASSERT_EQ(components.size(), 1u);
    double mean = 0, variance = 0;
    for (double v : channel)
        mean += v;
    mean /= 500.0;
    for (double v : channel)
        variance += (v - mean) * (v - mean);
    // Dividing by the full count, not by 499, matters here: the other convention would change the
    // expected values by about 0.1 percent, far beyond the 1e-6 tolerance.
    variance /= 500.0;
    // The component may come back inverted, so the sign is read from the first sample. That sample
    // is 43, about 2.6 above the mean, so it is not a near-zero value whose sign could flip by
    // rounding.
    const double sign = components[0][0] * (channel[0] - mean) >= 0 ? 1.0 : -1.0;
    for (size_t t = 0; t < channel.size(); ++t)
        EXPECT_NEAR(components[0][t], sign * 3.0 * (channel[t] - mean) / std::sqrt(variance), 1e-6);
}

TEST(EegIca, UnusableInputGivesNoComponents)
{
    const std::vector<double> flat(100, 2.0), ramp = [] {
        std::vector<double> v(100);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = double(i);
        return v;
    }();
    struct Case {
        const char* what;
        std::vector<std::vector<double>> channels;
        int rows;
    };
    // Each case breaks one condition. The short block stands beside a full-length ramp, so its
    // length alone is at fault, and the one-row case has a ramp of 100 values but asks for a
    // single row, which has no variance.
    const Case cases[] = {
        {"no channels", {}, 100},
        {"a block shorter than the rows", {ramp, std::vector<double>(50, 1.0)}, 100},
        {"one row", {ramp}, 1},
        {"a constant channel", {flat}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(EegIndependentComponents(c.channels, c.rows, 2).empty());
    }
}

namespace {

// A reproducible matrix of values in [-1, 1].
IcaMatrix RandomMatrix(size_t rows, size_t columns, uint32_t seed)
{
    IcaMatrix a = MatrixCreate(rows, columns);
    RandomFill(a, seed);
    // Maps 0 to -1, 0.5 to 0 and 1 to 1, so the final range depends on RandomFill giving values
    // from 0 to 1.
    for (IcaVector& row : a)
        for (double& x : row)
            x = 2.0 * x - 1.0;
    return a;
}

} // namespace

TEST(EegIca, DecompositionRebuildsTheMatrix)
{
    struct Case {
        const char* what;
        IcaMatrix a;
    };
    // The rank-one rows are multiples of 1, 2, 3, so the only nonzero singular value is 14 and the
    // other two must come out as zero. For -4 the singular value must be 4, with the minus sign
    // carried by U or V.
    const Case cases[] = {
        {"tall random", RandomMatrix(9, 5, 3)},
        {"square random", RandomMatrix(6, 6, 4)},
        {"rank one", {{1, 2, 3}, {2, 4, 6}, {3, 6, 9}}},
        {"zero column", {{1, 0}, {2, 0}, {3, 0}}},
        {"one by one, negative", {{-4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t m = c.a.size(), n = c.a[0].size();
        // The decomposition replaces its input with U, so it works on a copy and c.a stays
        // available for the comparison.
        IcaMatrix u = c.a;
        IcaVector w;
        IcaMatrix v;
        QString error;
        ASSERT_TRUE(SingularValueDecomposition(u, m, n, w, v, &error)) << error.toStdString();
        for (double s : w)
            EXPECT_GE(s, 0.0);
        // A = U diag(w) V^T, and V is orthonormal.
        for (size_t i = 0; i < m; ++i)
            for (size_t j = 0; j < n; ++j) {
                double sum = 0;
                for (size_t k = 0; k < n; ++k)
                    sum += u[i][k] * w[k] * v[j][k];
                EXPECT_NEAR(sum, c.a[i][j], 1e-12);
            }
        const IcaMatrix vtv = MatrixMultiply(MatrixTranspose(v), v);
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j)
                EXPECT_NEAR(vtv[i][j], i == j ? 1.0 : 0.0, 1e-12);
    }
    // A wide matrix is refused with its message, nothing computed.
    IcaMatrix wide = RandomMatrix(2, 3, 5);
    IcaVector w;
    IcaMatrix v;
    QString error;
    EXPECT_FALSE(SingularValueDecomposition(wide, 2, 3, w, v, &error));
    EXPECT_EQ(error, QStringLiteral("You must augment A with extra zero rows."));
}

TEST(EegIca, DecompositionAgreesWithNumPy)
{
    // The first interpreter that has NumPy: the one on the path, else the system's (the path may
    // lead to another installation of Python).
    QString interpreter;
    for (const QString& candidate : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
        QProcess probe;
        probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import numpy")});
        // A program that cannot be started makes waitForFinished return false. The exit status is
        // tested before the code because the code means nothing after a crash.
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0) {
            interpreter = candidate;
            break;
        }
    }
    QV_REQUIRE_PEER(!interpreter.isEmpty(), "python3 with NumPy");

    const size_t m = 12, n = 7;
    const IcaMatrix a = RandomMatrix(m, n, 11);
    QByteArray text;
    for (const IcaVector& row : a) {
        // Seventeen significant digits bring a double back exactly, so NumPy decomposes the same
        // matrix. Rounded input would shift the singular values and could exceed the 1e-12
        // tolerance.
        for (double x : row)
            text += QByteArray::number(x, 'g', 17) + ' ';
        text += '\n';
    }
    // NumPy's singular values (descending) and right singular vectors, one row each.
    QProcess python;
    // The reduced form gives 7 right vectors of 7 values, so the output is 1 + 7 lines. Converting
    // to float before repr prints plain numbers with full precision.
    python.start(interpreter, {QStringLiteral("-c"),
                               QStringLiteral("import sys, numpy as np\n"
                                              "a = np.loadtxt(sys.stdin)\n"
                                              "u, s, vt = np.linalg.svd(a, full_matrices=False)\n"
                                              "print(' '.join(repr(float(x)) for x in s))\n"
                                              "for r in vt: print(' '.join(repr(float(x)) for x in r))\n")});
    ASSERT_TRUE(python.waitForStarted(30000));
    python.write(text);
    // loadtxt reads until end of input, so without closing the channel the script would never
    // finish.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Trimming removes the last newline, which would otherwise add an empty ninth line and fail
    // the count.
    const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), qsizetype(n + 1));
    const auto numbers = [](const QByteArray& line) {
        IcaVector values;
        for (const QByteArray& piece : line.simplified().split(' '))
            values.push_back(piece.toDouble());
        return values;
    };
    const IcaVector theirs = numbers(lines[0]);

    IcaMatrix u = a;
    IcaVector w;
    IcaMatrix v;
    ASSERT_TRUE(SingularValueDecomposition(u, m, n, w, v));
    // Ours come unsorted: pair each of NumPy's values with ours in descending order.
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    // Sorts indices and leaves w alone, so order[i] also finds the matching column of v. Values 2,
    // 5, 3 would give the order 1, 2, 0.
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return w[x] > w[y]; });
    ASSERT_EQ(theirs.size(), n);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_NEAR(w[order[i]], theirs[i], 1e-12);
        // The same right singular vector, up to its sign.
        const IcaVector vt = numbers(lines[qsizetype(i + 1)]);
        // NumPy prints the vectors as rows, while ours are columns of v. Two unit vectors have a
        // dot product of 1 or -1 only when they lie on the same line.
        double dot = 0;
        for (size_t j = 0; j < n; ++j)
            dot += vt[j] * v[j][order[i]];
        EXPECT_NEAR(std::abs(dot), 1.0, 1e-10) << "vector " << i;
    }
}

TEST(EegIca, SeparationRepeatsAndStopsWithinItsIterations)
{
    const int rows = 3000;
    const auto sources = Sources(2, rows);
    const auto channels = Mix(sources, {{1.0, 0.6}, {0.4, 1.0}});
    const auto first = EegIndependentComponents(channels, rows, 2);
    const auto second = EegIndependentComponents(channels, rows, 2);
    ASSERT_EQ(first.size(), 2u);
    // The doubles are compared exactly, so both runs must start from the same state; a start that
    // varied between calls could change the last digits, the order or the signs.
    EXPECT_EQ(first, second);

    // Whitened white noise gives the iteration nothing to find quickly; it still ends, after at
    // least one step and at most the limit.
    IcaMatrix z = RandomMatrix(3, 400, 9);
    int iterations = 0;
    QString error;
    const IcaMatrix w = FastIcaFixedPoint(3, z, 400, &error, &iterations);
    ASSERT_EQ(w.size(), 3u) << error.toStdString();
    EXPECT_GE(iterations, 1);
    EXPECT_LE(iterations, kIcaMaxIterations);
    // The unmixing rows are orthonormal.
    const IcaMatrix wwt = MatrixMultiply(w, MatrixTranspose(w));
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j)
            EXPECT_NEAR(wwt[i][j], i == j ? 1.0 : 0.0, 1e-9);
}

TEST(EegIca, FailuresSayWhy)
{
    const std::vector<double> flat(100, 2.0);
    QString error;
    EXPECT_TRUE(EegIndependentComponents({flat, flat}, 100, 2, &error).empty());
    EXPECT_EQ(error, QStringLiteral("The channels do not hold 2 independent signals."));
    // Two channels carrying one signal cannot give two components.
    std::vector<double> ramp(100);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = std::sin(double(i));
    std::vector<double> twice = ramp;
    for (double& x : twice)
        x *= 2.0;
    // Clears the message of the flat channels, which would otherwise satisfy the check below even
    // if this call reported nothing.
    error.clear();
    EXPECT_TRUE(EegIndependentComponents({ramp, twice}, 100, 2, &error).empty());
    EXPECT_FALSE(error.isEmpty());
    // The same two channels do hold one signal, so asking for a single component succeeds. The
    // failure above comes from the number requested, not from the data alone.
    EXPECT_EQ(EegIndependentComponents({ramp, twice}, 100, 1).size(), 1u);
}
