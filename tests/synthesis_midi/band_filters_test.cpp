// The IIR filters of filtered playback: magnitude responses at the band edges, in the stop band,
// and on a real signal; the preset tables.
#include <gtest/gtest.h>

#include <cmath>

#include "common/signal_kit.h"
#include "synthesis/band_filters.h"

namespace {

// Checks recursive filters by their magnitude response and by the level of the samples they put
// out. One table of pass bands drives both the Butterworth and the Chebyshev tests, which design a
// new filter for each row before asking for its response. Sines sent through Process then confirm
// the pass and stop bands, and the low-pass preset coefficients are evaluated directly. The last
// test compares a voiced signal with its whispered form by level and by correlation at the pitch
// period.
double Db(double magnitude)
{
    return 20.0 * std::log10(magnitude);
}

// An edge of 0 means that the pass type has no such edge: low-pass rows leave low at 0 and
// high-pass rows leave high at 0. The edge loops skip these.
struct EdgeCase {
    int pass, order;
    double low, high;
};

const EdgeCase kEdgeCases[] = {
    {FILTERPASS_LOW, 1, 0, 1000},   {FILTERPASS_LOW, 5, 0, 3000},     {FILTERPASS_LOW, 16, 0, 500},
    {FILTERPASS_HIGH, 2, 300, 0},   {FILTERPASS_HIGH, 8, 2000, 0},    {FILTERPASS_BAND, 8, 300, 3400},
    {FILTERPASS_BAND, 4, 1000, 1500}, {FILTERPASS_BAND, 16, 100, 8000}, {FILTERPASS_BAND, 1, 500, 2000},
};

TEST(ButterworthFilter, MinusThreeDecibelsAtTheEdges)
{
    for (const EdgeCase& c : kEdgeCases) {
        CIirFilter filter;
        ASSERT_TRUE(filter.Design({FILTERDESIGN_BUTTERWORTH, c.pass, c.order, 0, c.low, c.high, 22050}));
        // -3 dB (1/sqrt 2) at each edge, within 5 %.
        for (double edge : {c.low, c.high}) {
            if (edge <= 0)
                continue;
            EXPECT_NEAR(filter.Magnitude(edge), 1.0 / std::sqrt(2.0), 0.05 / std::sqrt(2.0))
                << "pass " << c.pass << " order " << c.order << " edge " << edge;
        }
        // Unity gain inside the band.
        const double centre = c.pass == FILTERPASS_LOW    ? c.high / 10
                              : c.pass == FILTERPASS_HIGH ? std::min(10000.0, c.low * 4)
                                                          : std::sqrt(c.low * c.high);
        // The probe lies well inside the band: a tenth of a low-pass cut-off, four times a
        // high-pass one but at most 10 kHz to stay below half the rate, or the geometric mean of a
        // band, about 1010 Hz for 300 to 3400.
        EXPECT_NEAR(filter.Magnitude(centre), 1.0, 0.05) << "pass " << c.pass << " order " << c.order;
    }
}

TEST(ChebyshevFilter, RippleWithinTheBandAndItsDepthAtTheEdges)
{
    for (double ripple : {0.5, 1.0, 3.0}) {
        for (const EdgeCase& c : kEdgeCases) {
            CIirFilter cheby;
            ASSERT_TRUE(cheby.Design({FILTERDESIGN_CHEBYSHEV, c.pass, c.order, ripple, c.low, c.high, 22050}));
            for (double edge : {c.low, c.high}) {
                if (edge <= 0)
                    continue;
                // The tolerance grows with the ripple: at 3 dB it is 0.16, so -3.16 to -2.84 dB
                // passes.
                EXPECT_NEAR(Db(cheby.Magnitude(edge)), -ripple, 0.05 * ripple + 0.01)
                    << "ripple " << ripple << " pass " << c.pass << " order " << c.order << " edge " << edge;
            }
            // Inside the band the response ripples between 0 and -ripple dB.
            const double from = c.pass == FILTERPASS_LOW ? 10.0 : c.low, to = c.pass == FILTERPASS_HIGH ? 11000.0 : c.high;
            // Takes 41 evenly spaced points, 77.5 Hz apart for 300 to 3400. The missing edges are
            // replaced by 10 Hz and by 11000 Hz, just under half the rate.
            for (int k = 0; k <= 40; ++k) {
                const double db = Db(cheby.Magnitude(from + (to - from) * k / 40.0));
                EXPECT_LE(db, 0.01);
                EXPECT_GE(db, -ripple - 0.05 * ripple - 0.01);
            }
        }
    }
}

TEST(IirFilter, RefusesEdgesThatDoNotFit)
{
    // In order: low-pass without a cut-off, low-pass at exactly half the rate, high-pass without a
    // cut-off, band edges reversed, upper edge above half the rate, and a band starting at 0.
    const EdgeCase bad[] = {{FILTERPASS_LOW, 4, 0, 0},       {FILTERPASS_LOW, 4, 0, 11025},
                            {FILTERPASS_HIGH, 4, 0, 0},      {FILTERPASS_BAND, 4, 3000, 300},
                            {FILTERPASS_BAND, 4, 300, 12000}, {FILTERPASS_BAND, 4, 0, 1000}};
    for (const EdgeCase& c : bad) {
        CIirFilter filter;
        QString error;
        EXPECT_FALSE(filter.Design({FILTERDESIGN_BUTTERWORTH, c.pass, c.order, 0, c.low, c.high, 22050}, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // The same kind of edges would suit a band-pass, so this refusal is due to the phase design.
    CIirFilter phase;
    EXPECT_FALSE(phase.Design({FILTERDESIGN_PHASE, FILTERPASS_BAND, 4, 0, 300, 3000, 22050}));
}

double Rms(const std::vector<int16_t>& s, size_t from)
{
    // from must be smaller than the length: an equal value gives 0 / 0, and a larger one wraps the
    // unsigned difference.
    double sum = 0;
    for (size_t i = from; i < s.size(); ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(s.size() - from));
}

TEST(IirFilter, BandPassKeepsTheBandAndRemovesTheRest)
{
    const int rate = 22050;
    CIirFilter filter;
    ASSERT_TRUE(filter.Design({FILTERDESIGN_BUTTERWORTH, FILTERPASS_BAND, 8, 0, 500, 2000, uint32_t(rate)}));
    // A gain of 0.01 is 40 dB down.
    const struct {
        double hz;
        double minGain, maxGain;
    } cases[] = {{1000, 0.95, 1.05}, {100, 0.0, 0.01}, {6000, 0.0, 0.01}};
    for (const auto& c : cases) {
        const std::vector<int16_t> in = testkit::Sine(c.hz, 1.0, rate, 10000);
        const std::vector<int16_t> out = filter.Process(in);
        ASSERT_EQ(out.size(), in.size());
        // Both levels leave out the first 22050 / 4 = 5512 samples, because a recursive filter
        // needs time to settle.
        const double gain = Rms(out, size_t(rate / 4)) / Rms(in, size_t(rate / 4));
        EXPECT_GE(gain, c.minGain) << c.hz;
        EXPECT_LE(gain, c.maxGain) << c.hz;
    }
}

TEST(FilterPresets, TablesAndShownCutoffs)
{
    ASSERT_EQ(LowPassPresets().size(), 34u);
    ASSERT_EQ(HighPassPresets().size(), 2u);
    EXPECT_EQ(PresetCutoffHz(LowPassPresets()[0], 22050), 137u);
    EXPECT_EQ(PresetCutoffHz(LowPassPresets()[33], 22050), 10335u);
    EXPECT_EQ(PresetCutoffHz(HighPassPresets()[1], 22050), 75u);
    // Each preset is a unity-gain fifth-order Butterworth filter: the numerator sums to the
    // denominator's sum at DC (low-pass), and its response at the cut-off is 1/sqrt 2.
    for (const FILTERCOEFF& p : LowPassPresets()) {
        // The leading denominator coefficient is an implied 1, so the sum starts there. At DC
        // every delay factor is 1, which leaves plain sums.
        double num = 0, den = 1;
        for (double b : p.b)
            num += b;
        for (double a : p.a)
            den += a;
        EXPECT_NEAR(num / den, 1.0, 1e-6) << p.index;
        // cutoff is a fraction of half the sample rate, so pi times it is the angle per sample.
        const double w = std::numbers::pi * p.cutoff;
        std::complex<double> n = 0, d = 1, z = 1;
        for (int k = 0; k < 6; ++k) {
            n += p.b[k] * z;
            // a has five entries against six in b, and a[k] belongs to a delay of k + 1 samples,
            // hence the extra factor beside z.
            if (k < 5)
                d += p.a[k] * z * std::exp(std::complex<double>(0, -w));
            z *= std::exp(std::complex<double>(0, -w));
        }
        EXPECT_NEAR(std::abs(n / d), 1.0 / std::sqrt(2.0), 1e-3) << p.index;
    }
}

} // namespace

namespace {

// Normalised autocorrelation of the middle of a signal at a lag.
double Autocorrelation(const std::vector<int16_t>& s, int lag)
{
    double xy = 0, xx = 0, yy = 0;
    // Both samples of a pair stay within the middle half, so the start and end of the signal do
    // not count.
    for (size_t i = s.size() / 4; i + size_t(lag) < s.size() * 3 / 4; ++i) {
        xy += double(s[i]) * s[i + size_t(lag)];
        xx += double(s[i]) * s[i];
        yy += double(s[i + size_t(lag)]) * s[i + size_t(lag)];
    }
    // The small term keeps silence from dividing 0 by 0; the result is then 0.
    return xy / std::sqrt(xx * yy + 1e-9);
}

TEST(Whisper, KeepsTheLevelAndLosesTheVoicing)
{
    const int rate = 22050;
    const std::vector<int16_t> voice = testkit::HarmonicComplex(200.0, 1.0, rate);
    const std::vector<int16_t> whisper = WhisperSamples(voice);
    ASSERT_EQ(whisper.size(), voice.size());
    const double gain = Rms(whisper, size_t(rate / 4)) / Rms(voice, size_t(rate / 4));
    EXPECT_GT(gain, 0.7);
    EXPECT_LT(gain, 1.3);
    // Must match the 200 Hz given to HarmonicComplex; 110.25 samples are cut to 110.
    const int period = rate / 200;
    EXPECT_GT(Autocorrelation(voice, period), 0.9);
    // Chance correlation in noise can have either sign, so its size is tested.
    EXPECT_LT(std::abs(Autocorrelation(whisper, period)), 0.5);
    // The same seed gives the same sound.
    EXPECT_EQ(WhisperSamples(voice), whisper);
}

} // namespace
