// Independent component analysis of EEG channels: mixed synthetic sources come apart again, the
// number of components follows the channels, and a single channel comes back standardised.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "eeg/ica.h"

namespace {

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
        ASSERT_EQ(components.size(), size_t(c.sources));
        // Each component matches exactly one source, and each source is matched once.
        std::vector<int> matchedBy(size_t(c.sources), -1);
        for (size_t k = 0; k < components.size(); ++k) {
            ASSERT_EQ(components[k].size(), size_t(rows));
            int best = -1;
            for (int j = 0; j < c.sources; ++j)
                if (std::abs(Correlation(components[k], sources[size_t(j)])) > 0.99)
                    best = j;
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
    for (const Case c : {Case{3, 3}, Case{8, 5}, Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.requested);
        EXPECT_EQ(EegIndependentComponents(channels, rows, c.requested).size(), c.expected);
    }
}

TEST(EegIca, OneChannelComesBackStandardisedTimesThree)
{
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
    variance /= 500.0;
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
