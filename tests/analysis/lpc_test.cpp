// LPC: Burg's coefficients of known all-pole signals, the model power, LPC spectra of the sound
// buffer's frames, formants, and a synthetic vowel's formants against Praat's Burg analysis.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "analysis/lpc.h"
#include "app/audio_buffer.h"
#include "tests/common/peer_tools.h"
#include "tests/common/signal_kit.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);

// White noise through all-pole resonators at the given (frequency, pole radius) pairs.
std::vector<double> AllPoleNoise(const std::vector<std::pair<double, double>>& poles, int rate, size_t n,
                                 unsigned seed = 3)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> x(n);
    for (double& v : x)
        v = noise(gen);
    // The filters run in cascade: each pass overwrites x with its output, which the next pass
    // reads, so the final signal carries the poles of every pair. Radii must stay below 1 or the
    // recursion grows without limit.
    for (const auto& [freq, r] : poles) {
        // A pole pair at radius r and angle 2 pi freq/rate gives y[n] = v + 2r cos(angle) y[n-1] -
        // r^2 y[n-2]. For 1000 Hz, r 0.95 and rate 10000 the angle is 36 degrees, so a1 is about
        // 1.537 and a2 is -0.9025.
        const double a1 = 2 * r * std::cos(2 * kPi * freq / rate), a2 = -r * r;
        double y1 = 0, y2 = 0;
        for (double& v : x) {
            const double y = v + a1 * y1 + a2 * y2;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    return x;
}

// Scales the signal so that its largest magnitude becomes peak, then rounds. The input needs at
// least one nonzero value, because that magnitude is the divisor, and peak must fit in 16 bits.
std::vector<int16_t> ToSamples(const std::vector<double>& x, double peak)
{
    double m = 0;
    for (double v : x)
        m = std::max(m, std::abs(v));
    std::vector<int16_t> out(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        out[i] = int16_t(std::lround(x[i] / m * peak));
    return out;
}

// Leaves the buffer ready for LPC calls with a low formant threshold, so tests that want another
// threshold, order or frame length must set it after this call. A failed ASSERT here ends only
// this helper, not the test that called it.
void LoadForLpc(CAudioBuffer& buffer, const std::vector<int16_t>& samples, int rate, int channels = 1)
{
    testkit::FillBuffer(buffer, samples, rate, channels);
    buffer.ResetFrameEngineForRate(rate);
    buffer.FormantSeuil = -20;
    ASSERT_EQ(buffer.PrepareFrameAnalysis(), 1);
}

TEST(Lpc, BurgRecoversTheCoefficientsOfAnAllPoleProcess)
{
    const int rate = 10000;
    const double freq = 1000, r = 0.95;
    // A long signal keeps the estimates close to the truth: the spread of a variance estimated
    // from 20000 normal values is about 0.01, well inside the 0.05 allowed for the residual.
    const auto x = AllPoleNoise({{freq, r}}, rate, 20000);
    std::vector<double> a(2);
    double residual = 0;
    ASSERT_TRUE(LpcBurg(x, a, residual));
    // The coefficients are predictor weights, x[n] = a[0] x[n-1] + a[1] x[n-2] + noise, so they
    // carry the signs of the filter in AllPoleNoise, here about 1.537 and -0.9025.
    EXPECT_NEAR(a[0], 2 * r * std::cos(2 * kPi * freq / rate), 0.02);
    EXPECT_NEAR(a[1], -r * r, 0.02);
    EXPECT_NEAR(residual, 1.0, 0.05); // the driving noise's variance

    // The one-based form gives the same numbers.
    std::vector<double> x1(x.size() + 1), a1(3);
    // Element 0 is left out of the signal and of the coefficients, which is why both arrays are
    // one longer than their contents.
    std::copy(x.begin(), x.end(), x1.begin() + 1);
    double residual1 = 0;
    CAudioBuffer buffer;
    ASSERT_EQ(buffer.ComputeLpcCoefficients(x1.data(), int(x.size()), 2, residual1, a1.data()), 1);
    EXPECT_DOUBLE_EQ(a1[1], a[0]);
    EXPECT_DOUBLE_EQ(a1[2], a[1]);
    EXPECT_DOUBLE_EQ(residual1, residual);
}

// The power is residual / |1 - sum a[k] z^k|^2 with f in cycles per sample, so 0.5 is the Nyquist
// frequency. At f = 0 the sum leaves 1 - 0.5 + 0.25 = 0.75 and the power is 2 / 0.5625, about
// 3.556; at f = 0.5 it is 2 / 1.75^2, about 0.653.
TEST(Lpc, ModelPowerFollowsItsClosedForm)
{
    const double a[] = {0.0, 0.5, -0.25}; // one-based
    for (double f : {0.0, 0.05, 0.1, 0.25, 0.4, 0.5}) {
        const std::complex<double> z = std::polar(1.0, 2 * kPi * f);
        // std::norm is the squared magnitude, not the magnitude. The sign of the exponent in z
        // does not matter, since real coefficients give conjugate values of equal size.
        const double expected = 2.0 / std::norm(1.0 - 0.5 * z - (-0.25) * z * z);
        EXPECT_NEAR(EvaluateLpcPower(f, a, 2, 2.0), expected, 1e-9 * expected) << f;
        EXPECT_NEAR(LpcPowerAt(f, std::vector<double>{0.5, -0.25}, 2.0), expected, 1e-9 * expected) << f;
    }
}

TEST(Lpc, AllZeroFrameHasNoEnergyAndNoFormants)
{
    // The coefficients start at 7 and the residual at 5, so the zeros expected below must have
    // been written by LpcBurg. It also has to report success for a frame without energy.
    std::vector<double> zeros(512, 0.0), a(10, 7.0);
    double residual = 5;
    ASSERT_TRUE(LpcBurg(zeros, a, residual));
    EXPECT_EQ(residual, 0.0);
    for (double v : a)
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(LpcPowerAt(0.1, a, residual), 0.0);
    FORMANT formant;
    PickLpcFormants(a, residual, 22050, 512, formant);
    EXPECT_EQ(formant.f1, 0);

    CAudioBuffer buffer;
    LoadForLpc(buffer, testkit::Silence(1.0, 22050), 22050);
    // Nonzero starting values show that GetFormants clears all four formants when it finds none.
    formant = FORMANT{1, 1, 2, 2, 3, 3, 4, 4};
    buffer.GetFormants(5000, formant);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(formant.Frequency(i), 0) << i;
    std::vector<int16_t> levels(512, 1);
    buffer.GetFrameLpcSpectrum(1, 5000, levels.data(), nullptr, buffer.LpcFrameLength, buffer.LpcOrder, 512,
                               22050 / 1024.0);
    // Zero power has no logarithm; in the level output it appears as -130 at each point, while the
    // power output below keeps the plain 0. Either output pointer may be null when only the other
    // is wanted.
    EXPECT_EQ(std::count(levels.begin(), levels.end(), int16_t(-130)), 512);
    std::vector<double> powers(512, 1.0);
    buffer.GetFrameLpcSpectrum(1, 5000, nullptr, powers.data(), buffer.LpcFrameLength, buffer.LpcOrder, 512,
                               22050 / 1024.0);
    for (double p : powers)
        ASSERT_EQ(p, 0.0);
}

TEST(Lpc, FormantsOfAnAllPoleSignal)
{
    struct Case {
        std::vector<std::pair<double, double>> poles;
        int order;
    };
    const int rate = 10000;
    for (const Case& c :
         {Case{{{700, 0.97}, {2200, 0.97}}, 4}, Case{{{500, 0.98}, {1500, 0.97}, {2500, 0.96}}, 6},
          Case{{{800, 0.97}, {1200, 0.97}, {2600, 0.96}, {3400, 0.95}}, 8}}) {
        CAudioBuffer buffer;
        LoadForLpc(buffer, ToSamples(AllPoleNoise(c.poles, rate, rate), 12000), rate);
        // Two coefficients model one resonance, so the order is twice the number of pole pairs.
        // With no spare poles there is no extra peak, and the formants beyond the last true one
        // must read 0.
        buffer.LpcOrder = c.order;
        buffer.LpcFrameLength = 2048;
        // The windows depend on the LPC frame length, so they are rebuilt after it changes and
        // before any analysis.
        ASSERT_EQ(buffer.BuildLpcWindows(), 1);
        FORMANT formant;
        buffer.GetFormants(3000, formant);
        for (size_t i = 0; i < 4; ++i) {
            if (i < c.poles.size())
                EXPECT_NEAR(formant.Frequency(int(i)), c.poles[i].first, 0.05 * c.poles[i].first)
                    << "F" << i + 1;
            else
                EXPECT_EQ(formant.Frequency(int(i)), 0) << "F" << i + 1; // fewer peaks than four
        }
        EXPECT_NE(formant.level1, 0);
    }
}

TEST(Lpc, FormantThresholdAndEndBound)
{
    const int rate = 10000;
    CAudioBuffer buffer;
    LoadForLpc(buffer, ToSamples(AllPoleNoise({{700, 0.97}}, rate, rate), 50), rate); // a quiet sound
    buffer.LpcOrder = 2;
    FORMANT formant;
    buffer.GetFormants(2000, formant);
    EXPECT_NEAR(formant.f1, 700, 40);
    // Only the threshold changes between the two calls: at -20 the quiet resonance is reported, at
    // 60 the same frame yields no formant.
    buffer.FormantSeuil = 60;
    buffer.GetFormants(2000, formant);
    EXPECT_EQ(formant.f1, 0);
    // The low threshold comes back so that only the position can reject the next frame. The last
    // allowed start is m_nFrames - rate / 20, which is 500 frames before the end here, and the
    // call asks for one frame later.
    buffer.FormantSeuil = -20;
    buffer.GetFormants(buffer.m_nFrames - rate / 20 + 1, formant);
    EXPECT_EQ(formant.f1, 0);
}

// Two buffers hold the same sound, but one has loud junk in the memory after it. Equal results
// show that the analysis stops reading at the end of the sound and not at the end of the memory.
TEST(Lpc, FramesReachingPastTheSoundReadZeros)
{
    // A low rate with a long LPC frame: a frame allowed by the end bound reaches past the sound.
    const int rate = 8000;
    const auto sound = ToSamples(AllPoleNoise({{700, 0.97}, {1800, 0.96}}, rate, rate / 2), 12000);
    CAudioBuffer clean, dirty;
    LoadForLpc(clean, sound, rate);
    LoadForLpc(dirty, sound, rate);
    auto* tail = reinterpret_cast<int16_t*>(dirty.Samples()) + sound.size();
    // m_nFrames counts the memory, which can run on beyond the samples loaded. The junk is about
    // twice as loud as the sound's peak of 12000, so reading even a little of it would change the
    // results.
    for (uint32_t i = sound.size(); i < dirty.m_nFrames; ++i)
        *tail++ = int16_t(i % 3 ? 25000 : -25000);
    for (auto* b : {&clean, &dirty}) {
        b->LpcFrameLength = 1024;
        b->LpcOrder = 4;
        ASSERT_EQ(b->BuildLpcWindows(), 1);
    }
    // The sound has 4000 samples, so a 1024-point frame from 3800 finds 200 real samples and needs
    // 824 zeros.
    const uint32_t position = uint32_t(sound.size()) - 200;
    FORMANT a, b;
    clean.GetFormants(position, a);
    dirty.GetFormants(position, b);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    // Two empty results would also compare equal, so a formant must really have been found.
    EXPECT_GT(a.f1, 0);
    // At the very end of the memory the frame reads zeros too.
    dirty.GetFormants(dirty.m_nFrames - rate / 20, b);

    std::vector<int16_t> la(512), lb(512);
    clean.GetFrameLpcSpectrum(1, position, la.data(), nullptr, 1024, 4, 512, rate / 1024.0);
    dirty.GetFrameLpcSpectrum(1, position, lb.data(), nullptr, 1024, 4, 512, rate / 1024.0);
    EXPECT_EQ(la, lb);

    // A processed block shorter than the sound: the frame past its end reads zeros.
    dirty.m_resynthBuffer.assign(reinterpret_cast<const uint8_t*>(sound.data()),
                                 reinterpret_cast<const uint8_t*>(sound.data() + 1000));
    // Samples 900 to 999 are all that the block still holds for this frame; the remaining 924
    // points are zeros and the call still returns 1.
    EXPECT_EQ(dirty.GetProcessedLpcSpectrum(900, lb.data(), nullptr, 1024, 4, 512, rate / 1024.0), 1);
}

TEST(Lpc, FrameSpectrumBoundsMirrorAndProcessedOffset)
{
    const int rate = 11025;
    const auto sound = ToSamples(AllPoleNoise({{600, 0.97}, {1700, 0.96}}, rate, rate), 12000);
    CAudioBuffer buffer;
    LoadForLpc(buffer, sound, rate);
    const int n = 512, N = 256, p = 10;
    buffer.LpcFrameLength = N;
    buffer.LpcOrder = p;
    ASSERT_EQ(buffer.BuildLpcWindows(), 1);
    // The last argument is half the distance between points: 512 points then cover the range from
    // 0 up to the sample rate.
    const double halfStep = rate / 1024.0;
    std::vector<int16_t> levels(n, 99);
    // The position is the centre of the frame. At N / 2 - 1 = 127 the frame would start at sample
    // -1, and the outputs stay untouched, as the 99s show; at 128 it starts at sample 0 and every
    // level is written.
    buffer.GetFrameLpcSpectrum(1, N / 2 - 1, levels.data(), nullptr, N, p, n, halfStep);
    EXPECT_EQ(std::count(levels.begin(), levels.end(), int16_t(99)), n);
    buffer.GetFrameLpcSpectrum(1, N / 2, levels.data(), nullptr, N, p, n, halfStep);
    EXPECT_EQ(std::count(levels.begin(), levels.end(), int16_t(99)), 0);
    // Point k at k x rate/512: point 256 is the Nyquist frequency and the rest mirror.
    for (int j = 1; j < 256; ++j)
        EXPECT_NEAR(levels[256 + j], levels[256 - j], 1) << j;
    // Past the end bound the outputs are zeros.
    buffer.GetFrameLpcSpectrum(1, buffer.m_nFrames - n + 1, levels.data(), nullptr, N, p, n, halfStep);
    EXPECT_EQ(std::count(levels.begin(), levels.end(), int16_t(0)), n);

    // The processed sound's levels sit 10 dB below for the same windowed frame.
    buffer.m_resynthBuffer.assign(reinterpret_cast<const uint8_t*>(sound.data()),
                                  reinterpret_cast<const uint8_t*>(sound.data() + sound.size()));
    std::vector<int16_t> natural(n), processed(n);
    // GetFrameLpcSpectrum takes the centre and GetProcessedLpcSpectrum the start, so 3000 + N / 2
    // and 3000 both select samples 3000 to 3255.
    buffer.GetFrameLpcSpectrum(1, 3000 + N / 2, natural.data(), nullptr, N, p, n, halfStep);
    buffer.GetProcessedLpcSpectrum(3000, processed.data(), nullptr, N, p, n, halfStep);
    for (int k = 0; k < n; ++k)
        ASSERT_EQ(natural[k] - processed[k], 10) << k;
    // The windowed frame stays for the waveform window.
    EXPECT_EQ(buffer.m_lpcFrame.size(), size_t(N));

    // The short window path works for a frame longer than the short table.
    std::vector<double> powers(256, -1.0);
    buffer.GetFrameLpcSpectrum(0, 3000, nullptr, powers.data(), 256, 10, 256, rate / 256.0);
    // The powers start at -1, so a minimum above 0 means that each of the first 128 points was
    // computed.
    EXPECT_GT(*std::min_element(powers.begin(), powers.begin() + 128), 0.0);
}

TEST(Lpc, StereoUsesTheAnalysisChannel)
{
    const int rate = 10000;
    // Different seeds make the two noises independent, and the resonances lie far apart, so the
    // formant found tells which channel was read.
    const auto left = ToSamples(AllPoleNoise({{700, 0.97}}, rate, rate, 1), 12000);
    const auto right = ToSamples(AllPoleNoise({{2000, 0.97}}, rate, rate, 2), 12000);
    CAudioBuffer buffer;
    LoadForLpc(buffer, testkit::Interleave(left, right), rate, 2);
    buffer.LpcOrder = 2;
    FORMANT formant;
    buffer.GetFormants(2000, formant);
    EXPECT_NEAR(formant.f1, 700, 40);
    // The channel is looked up at analysis time: changing the field is enough, without preparing
    // the buffer again.
    buffer.m_nAnalysisChannel = 1;
    buffer.GetFormants(2000, formant);
    EXPECT_NEAR(formant.f1, 2000, 80);
}

// Runs Praat on a script; the printed lines, or an empty list when Praat is missing or fails.
QStringList RunPraat(const std::string& script)
{
    const std::string path = testkit::TempDir() + "/formants.praat";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Praat opens it.
    std::ofstream(path) << script;
    QProcess praat;
    praat.start(QStringLiteral("praat"), {QStringLiteral("--run"), QString::fromStdString(path)});
    // waitForFinished also returns false when the program could not be started or runs beyond 60
    // seconds. The exit status is tested before the exit code because the code means nothing after
    // a crash.
    if (!praat.waitForFinished(60000) || praat.exitStatus() != QProcess::NormalExit || praat.exitCode() != 0)
        return {};
    return QString::fromUtf8(praat.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

TEST(Lpc, SyntheticVowelFormantsAgreeWithPraat)
{
    const int rate = 22050;
    const double seconds = 1.0, mid = 0.5;
    // Five resonances below Praat's 5500 Hz ceiling, so that its standard five-formant analysis has
    // no spare pole to place between true formants.
    const std::vector<testkit::Formant> truth = {
        {700, 60}, {1220, 70}, {2600, 110}, {3500, 150}, {4500, 200}};
    const auto vowel = testkit::Vowel(120, truth, seconds, rate);
    const std::string wav = testkit::TempDir() + "/vowel.wav";
    ASSERT_TRUE(testkit::WriteWave16(wav, vowel, rate));

    std::ostringstream script;
    // The Burg arguments are an automatic time step, five formants, a 5500 Hz ceiling, a 25 ms
    // window and pre-emphasis from 50 Hz. The loop prints one frequency per line, F1 to F4, which
    // is the order the comparison relies on.
    script << "Read from file: \"" << wav << "\"\n"
           << "To Formant (burg): 0, 5, 5500, 0.025, 50\n"
           << "for i from 1 to 4\n"
           << "  value = Get value at time: i, " << mid << ", \"hertz\", \"linear\"\n"
           << "  appendInfoLine: fixed$ (value, 1)\n"
           << "endfor\n";
    const QStringList lines = RunPraat(script.str());
    QV_REQUIRE_PEER(lines.size() >= 4, "praat");

    CAudioBuffer buffer;
    LoadForLpc(buffer, vowel, rate);
    buffer.FormantSeuil = 60; // the default threshold: the vowel is loud enough
    FORMANT formant;
    const uint32_t centre = uint32_t(mid * rate);
    // GetFormants takes the start of its frame, so half a frame is subtracted to centre it on the
    // instant Praat is asked about, 0.5 s or sample 11025.
    buffer.GetFormants(centre - uint32_t(buffer.LpcFrameLength / 2), formant);

    std::ostringstream figures;
    for (int i = 0; i < 4; ++i)
        figures << " F" << i + 1 << " " << formant.Frequency(i) << "/" << lines[i].toStdString() << "/"
                << truth[size_t(i)].freq;
    RecordProperty("formants_ours_praat_true", figures.str());
    // Each formant must lie within 5% both of Praat's value and of the frequency used for the
    // synthesis, for example within 35 Hz of the true 700 Hz. The first check alone would accept
    // an error that both analyses share.
    for (int i = 0; i < 4; ++i) {
        const double praat = lines[i].toDouble();
        EXPECT_NEAR(formant.Frequency(i), praat, 0.05 * praat) << "F" << i + 1 << ":" << figures.str();
        EXPECT_NEAR(formant.Frequency(i), truth[size_t(i)].freq, 0.05 * truth[size_t(i)].freq)
            << figures.str();
    }
    std::printf("vowel formants (ours/praat/true):%s\n", figures.str().c_str());
}

} // namespace
