// Windows and transforms against their closed forms and a naive DFT.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "analysis/transforms.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);

// Uniform values within 1000 of zero, repeatable for a given seed. Tolerance assumes this
// magnitude, so the two must change together.
std::vector<double> RandomSignal(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1000.0, 1000.0);
    std::vector<double> x(n);
    for (double& v : x)
        v = dist(gen);
    return x;
}

// X[k] = sum x[m] e^(sign 2 pi i km/n), accumulated in long double as a reference.
std::vector<std::complex<double>> NaiveDft(const std::vector<std::complex<double>>& z, int sign)
{
    // The kernel has period n in the product k m, so one table of n cosines and sines serves every
    // term. For n = 8, k = 3 and m = 7 the product 21 reduces to entry 5. This also keeps large
    // angles, and their rounding, out of the reference.
    const int n = static_cast<int>(z.size());
    std::vector<long double> c(n), s(n);
    for (int i = 0; i < n; ++i) {
        const long double a = 2.0L * 3.141592653589793238462643383279L * i / n;
        c[i] = std::cos(a);
        // The direction lies in the sine alone, as cosine is even. No scaling is applied for
        // either sign.
        s[i] = sign * std::sin(a);
    }
    std::vector<std::complex<double>> out(n);
    for (int k = 0; k < n; ++k) {
        long double re = 0, im = 0;
        for (int m = 0; m < n; ++m) {
            const int t = int((long(k) * m) % n);
            re += z[m].real() * c[t] - z[m].imag() * s[t];
            im += z[m].real() * s[t] + z[m].imag() * c[t];
        }
        out[k] = {double(re), double(im)};
    }
    return out;
}

// Relative tolerance for transforms of n values of magnitude 1000.
double Tolerance(int n)
{
    // A sum of n such values can reach 1000 n, so the allowed error grows with the size: 4e-6 for
    // n = 4 and about 0.004 for n = 4096.
    return 1e-9 * 1000.0 * n;
}

// The parameter is the transform size; each TEST_P below runs once for every size listed in the
// instantiation.
class TransformSizes : public ::testing::TestWithParam<int> {};

// The transform works in place, gives its values in natural order and leaves them unscaled. The
// input is copied first because the reference needs it.
TEST_P(TransformSizes, HartleyMatchesTheDefinition)
{
    const int n = GetParam();
    const std::vector<double> x = RandomSignal(n, 11 + n);
    std::vector<double> h = x;
    FastHartleyTransform(h.data(), n);
    std::vector<std::complex<double>> z(x.begin(), x.end());
    const auto dft = NaiveDft(z, -1);
    for (int k = 0; k < n; ++k) {
        // H[k] = sum x (cos + sin) = Re X[k] - Im X[k] for X with the e^(-i...) kernel.
        EXPECT_NEAR(h[k], dft[k].real() - dft[k].imag(), Tolerance(n)) << "n=" << n << " k=" << k;
    }
}

// A real signal needs only n values: the real parts of X[0] to X[n/2] in rising order, then the
// imaginary parts in falling order. For n = 8 the layout is Re0 Re1 Re2 Re3 Re4 Im3 Im2 Im1. X[0]
// and X[n/2] have no imaginary part, so they have one slot each.
TEST_P(TransformSizes, RealFftHasTheHalfComplexLayout)
{
    const int n = GetParam();
    const std::vector<double> x = RandomSignal(n, 7 * n);
    std::vector<double> out = x;
    RealFftInPlace(n, out.data());
    const auto dft = NaiveDft(std::vector<std::complex<double>>(x.begin(), x.end()), -1);
    EXPECT_NEAR(out[0], dft[0].real(), Tolerance(n));
    EXPECT_NEAR(out[n / 2], dft[n / 2].real(), Tolerance(n));
    for (int k = 1; k < n / 2; ++k) {
        EXPECT_NEAR(out[k], dft[k].real(), Tolerance(n)) << "n=" << n << " k=" << k;
        EXPECT_NEAR(out[n - k], dft[k].imag(), Tolerance(n)) << "n=" << n << " k=" << k;
    }
}

// This routine uses e^(+i...), the opposite sign to RealFftInPlace, so swapping one for the other
// conjugates the spectrum of a real signal. Real and imaginary parts are separate arrays, both
// overwritten, hence the earlier copy into z.
TEST_P(TransformSizes, ComplexFftByHartleyUsesThePositiveKernel)
{
    const int n = GetParam();
    std::vector<double> re = RandomSignal(n, 3 * n), im = RandomSignal(n, 5 * n);
    std::vector<std::complex<double>> z(n);
    for (int i = 0; i < n; ++i)
        z[i] = {re[i], im[i]};
    ComplexFftByHartley(n, re.data(), im.data());
    const auto dft = NaiveDft(z, +1);
    for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(re[k], dft[k].real(), Tolerance(n)) << "n=" << n << " k=" << k;
        EXPECT_NEAR(im[k], dft[k].imag(), Tolerance(n)) << "n=" << n << " k=" << k;
    }
}

TEST_P(TransformSizes, ComplexFftRadix2BothSigns)
{
    const int n = GetParam();
    const std::vector<double> re = RandomSignal(n, 17 * n), im = RandomSignal(n, 19 * n);
    std::vector<std::complex<double>> z(n);
    for (int i = 0; i < n; ++i)
        z[i] = {re[i], im[i]};
    for (int sign : {-1, +1}) {
        // Real and imaginary parts alternate here, so n complex values take 2n doubles. The array
        // is refilled for each sign because the transform overwrites it.
        std::vector<double> data(2 * n);
        for (int i = 0; i < n; ++i) {
            data[2 * i] = re[i];
            data[2 * i + 1] = im[i];
        }
        ComplexFftRadix2(data.data(), n, sign);
        const auto dft = NaiveDft(z, sign);
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(data[2 * k], dft[k].real(), Tolerance(n))
                << "n=" << n << " sign=" << sign << " k=" << k;
            EXPECT_NEAR(data[2 * k + 1], dft[k].imag(), Tolerance(n)) << "n=" << n << " sign=" << sign;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, TransformSizes,
                         ::testing::Values(4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096));

// Applying the Hartley transform twice gives n times the input, so dividing by n must restore x.
// This checks a size where the naive DFT would need about 17 billion steps.
TEST(Transforms, HartleyOfTheLargestSizeIsItsOwnInverse)
{
    const int n = 131072;
    const std::vector<double> x = RandomSignal(n, 5);
    std::vector<double> h = x;
    FastHartleyTransform(h.data(), n);
    FastHartleyTransform(h.data(), n);
    double worst = 0.0;
    for (int i = 0; i < n; ++i)
        worst = std::max(worst, std::abs(h[i] / n - x[i]));
    EXPECT_LT(worst, 1e-6);
}

TEST(Transforms, RealFftOfImpulseCosineAndSine)
{
    const int n = 64, k = 5;
    std::vector<double> impulse(n, 0.0);
    impulse[0] = 1.0;
    RealFftInPlace(n, impulse.data());
    // An impulse at 0 has X[k] = 1 for every k: the real slots 0 to 32 hold 1 and the imaginary
    // slots 33 to 63 hold 0.
    for (int i = 0; i <= n / 2; ++i)
        EXPECT_NEAR(impulse[i], 1.0, 1e-12) << i;
    for (int i = n / 2 + 1; i < n; ++i)
        EXPECT_NEAR(impulse[i], 0.0, 1e-12) << i;

    std::vector<double> c(n), s(n);
    for (int i = 0; i < n; ++i) {
        c[i] = std::cos(2 * kPi * k * i / n);
        s[i] = std::sin(2 * kPi * k * i / n);
    }
    RealFftInPlace(n, c.data());
    RealFftInPlace(n, s.data());
    // A cosine with 5 whole periods puts n / 2 = 32 in the real slot 5. The sine puts -32 in the
    // imaginary slot 59, and that minus sign fixes the kernel as e^(-i...).
    EXPECT_NEAR(c[k], n / 2.0, 1e-9);
    EXPECT_NEAR(c[n - k], 0.0, 1e-9);
    EXPECT_NEAR(s[k], 0.0, 1e-9);
    EXPECT_NEAR(s[n - k], -n / 2.0, 1e-9);
}

TEST(Transforms, Log2Ceil)
{
    struct Case {
        uint32_t n;
        int expected;
    };
    // The result is the smallest p with 2^p >= n, so exact powers are not rounded up: 1024 gives
    // 10 and 1025 gives 11. Zero is defined as 0, and the largest 32-bit value needs p = 32.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4, 2}, Case{1024, 10},
                          Case{1025, 11}, Case{4096, 12}, Case{0x80000000u, 31}, Case{0xFFFFFFFFu, 32}})
        EXPECT_EQ(Log2Ceil(c.n), c.expected) << c.n;
}

TEST(Transforms, SafeAtan2Guards)
{
    // With y = 0 the result is 0 even for negative x, where std::atan2 would give pi. With x = 0
    // the sign of y selects plus or minus pi / 2, and the other quadrants agree with std::atan2.
    EXPECT_EQ(SafeAtan2(0.0, -1.0), 0.0);
    EXPECT_EQ(SafeAtan2(0.0, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(SafeAtan2(2.0, 0.0), kPi / 2);
    EXPECT_DOUBLE_EQ(SafeAtan2(-2.0, 0.0), -kPi / 2);
    EXPECT_DOUBLE_EQ(SafeAtan2(1.0, -1.0), std::atan2(1.0, -1.0));
}

// The closed form of each window index at element i of n.
double ClosedForm(int index, int i, int n)
{
    // Dividing by n - 1 puts both end points on the same phase, which makes the windows built from
    // this angle symmetric. It needs n of at least 2.
    const double a = 2 * kPi * i / (n - 1);
    switch (index) {
    case 0:
        return 1.0;
    case 2:
        return 0.5 - 0.5 * std::cos(a);
    case 3: {
        // For n = 9 the slope is 0.25 and the peak of 1 falls on i = 4. An even size has no middle
        // element: with n = 16 both i = 7 and i = 8 give 14/15.
        const int h = (n - 1) / 2;
        const double s = 2.0 / (n - 1);
        return i <= h ? s * i : 2.0 - s * i;
    }
    case 4:
        return 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2 * a);
    case 5: {
        // This window divides by n instead of n - 1, so it is periodic and its last element is not
        // equal to its first.
        const double t = 2 * kPi * i / n;
        return 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    }
    case 6: {
        // The division n / 2 is an integer one, so the peak of exactly 1 always falls on an
        // element, for example on 2 when n is 5.
        const double d = i - n / 2;
        return std::exp(-d * d / (std::log(10.0) * n * n / 80.0));
    }
    case 7: {
        // Sizes without a pair of their own, such as 48 or 1500, keep these starting values.
        double c = 0.01, K = 22000;
        if (n == 16 || n == 32) {
            c = 0.312;
            K = 43;
        } else if (n == 64) {
            c = 0.156;
            K = 360;
        } else if (n == 128) {
            c = 0.078;
            K = 2800;
        } else if (n == 256) {
            c = 0.039;
            K = 22000;
        } else if (n == 512) {
            c = 0.0195;
            K = 180000;
        } else if (n == 1024) {
            c = 0.00975;
            K = 1450000;
        }
        const double k = i + 1;
        // The curve k^3 e^(-ck) peaks at k = 3 / c and K scales that peak to about 1. For n = 256
        // that is k = 77 and a peak of about 1.03.
        return k * k * k * std::exp(-c * k) / K;
    }
    default:
        // Index 1 and every index outside 0 to 7 give the Hamming window.
        return 0.54 - 0.46 * std::cos(a);
    }
}

TEST(Windows, EveryIndexMatchesItsClosedForm)
{
    // The sizes include the smallest one allowed, odd ones and some that are not powers of two;
    // the indices -1, 8 and 99 exercise the fallback.
    for (int n : {2, 5, 16, 48, 64, 255, 256, 1024, 1500})
        for (int index : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 99}) {
            std::vector<double> table(n);
            BuildWindowTable(index, table);
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR(table[i], ClosedForm(index, i, n), 1e-12)
                    << "index " << index << " n " << n << " i " << i;
        }
}

TEST(Windows, RoutinesMultiplyInPlace)
{
    // Starting from 3 and not 1 tells multiplying by the window apart from overwriting with it.
    std::vector<double> values(32, 3.0);
    ApplyHannWindow(values.data(), 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR(values[i], 3.0 * ClosedForm(2, i, 32), 1e-12);
}

TEST(Windows, SymmetryAndPeriodicity)
{
    const int n = 101;
    for (int index : {1, 2, 4}) {
        std::vector<double> t(n);
        BuildWindowTable(index, t);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(t[i], t[n - 1 - i], 1e-12) << index;
        // min_element returns the first of equal minima, so the two matching ends give position 0.
        EXPECT_EQ(std::min_element(t.begin(), t.end()) - t.begin(), 0) << index;
    }
    std::vector<double> harris(n);
    BuildWindowTable(5, harris);
    // Index 5 repeats after n elements, so element 100 matches the one next to the start and
    // differs from element 0 by about 5e-5.
    EXPECT_GT(std::abs(harris[n - 1] - harris[0]), 1e-6);
}

TEST(Windows, GaussEndsNearItsStatedFloor)
{
    std::vector<double> t(512);
    BuildWindowTable(6, t);
    // At i = 0 the distance is n / 2, so the exponent becomes -(n^2 / 4) x 80 / (ln 10 x n^2) =
    // -20 / ln 10, about -8.69, whatever the even size.
    EXPECT_NEAR(t[0], std::exp(-20.0 / std::log(10.0)), 1e-12);
    EXPECT_NEAR(t[0], 1.7e-4, 0.2e-4);
    EXPECT_DOUBLE_EQ(t[256], 1.0);
    std::vector<double> signedCount(512, 1.0);
    ApplyGaussWindowSigned(signedCount.data(), 512);
    EXPECT_EQ(signedCount, t);
    ApplyGaussWindowSigned(signedCount.data(), -4); // nothing for a negative count
    EXPECT_EQ(signedCount, t);
}

TEST(Windows, KornPeaksNearOneAndUsesTheDefaultPairForOtherSizes)
{
    std::vector<double> t(256);
    BuildWindowTable(7, t);
    EXPECT_NEAR(*std::max_element(t.begin(), t.end()), 1.0, 0.05);
    double c, K;
    KornConstants(48, c, K);
    EXPECT_EQ(c, 0.01);
    EXPECT_EQ(K, 22000.0);
    std::vector<double> x5(64, 1.0);
    ApplyKornWindowX5(x5.data(), 64);
    for (int i = 0; i < 64; ++i) {
        // This variant samples the curve at every fifth k and divides by 60 K in place of K, with
        // the pair for 64 elements. The first value is 125 e^(-0.78) / 21600, about 0.00265.
        const double k = 5.0 * (i + 1);
        EXPECT_NEAR(x5[i], k * k * k * std::exp(-0.156 * k) / (60 * 360.0), 1e-12);
    }
}

TEST(Windows, FillTriangleWritesRatherThanMultiplies)
{
    // The old values of 7 must vanish completely, unlike with the Apply routines, which scale what
    // is already there.
    std::vector<double> t(9, 7.0);
    FillTriangle(t.data(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(t[i], ClosedForm(3, i, 9), 1e-12);
    EXPECT_DOUBLE_EQ(t[4], 1.0);
}

} // namespace
