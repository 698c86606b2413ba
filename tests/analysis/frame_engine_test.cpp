// The frame engine: intensity, zero crossings and dB spectra of known signals, the window working
// set, the bounds of the single-frame services, and the per-record spectra held within a budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/frame_engine.h"
#include "analysis/transforms.h"
#include "app/audio_buffer.h"
#include "tests/common/signal_kit.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);

// A buffer holding the samples, with the frame engine's sizes and windows set.
void Load(CAudioBuffer& buffer, const std::vector<int16_t>& samples, int rate, int channels = 1,
          uint32_t n = 512, uint32_t m = 256, int processWindow = 2, int spectrumWindow = 2)
{
    testkit::FillBuffer(buffer, samples, rate, channels);
    buffer.m_nFrameSize = n;
    buffer.m_nSpectrumSize = m;
    buffer.ProcessWindowType = processWindow;
    buffer.WindowType = spectrumWindow;
    buffer.FreeAnalysisWindows();
}

// Energy of a windowed sine computed straight from its definition.
// The test sines start at phase 0.3 so that no sample is exactly 0 (a zero never counts as a
// sign change, so a sine whose zeros fall on samples would count none).
constexpr double kPhase = 0.3;

double WindowedSineEnergy(double amplitude, double freq, int rate, int n, int window, int start)
{
    std::vector<double> w(n);
    BuildWindowTable(window, w);
    double e = 0.0;
    for (int i = 0; i < n; ++i) {
        const double v =
            std::lround(amplitude * std::sin(2 * kPi * freq * (start + i) / rate + kPhase)) * w[i];
        e += v * v;
    }
    return e;
}

TEST(FrameEngine, NoSoundBuildsNothing)
{
    CAudioBuffer buffer;
    buffer.FreeSampleBuffers();
    EXPECT_EQ(buffer.BuildAnalysisWindows(), 0);
    FRAMEITEM record;
    EXPECT_EQ(buffer.AnalyseFrame(0, record), 0);
    int intensity = 5, zc = 5;
    EXPECT_EQ(buffer.MeasureFrameAt(1000, intensity, zc), -1.0);
    EXPECT_EQ(buffer.GetFrameIntensity(1000), 0);
}

TEST(FrameEngine, BuildCapsSizesSetsTheStepAndRebuildsOnlyOnChange)
{
    CAudioBuffer buffer;
    Load(buffer, testkit::Sine(440, 1.0, 22050), 22050, 1, 8192, 8192);
    ASSERT_EQ(buffer.BuildAnalysisWindows(), 1);
    EXPECT_EQ(buffer.m_nFrameSize, 4096u);
    EXPECT_EQ(buffer.m_nSpectrumSize, 4096u);
    EXPECT_EQ(buffer.m_nFrameSetSize, 4096);
    EXPECT_EQ(buffer.m_nHop, 2048u);
    EXPECT_EQ(buffer.m_frameWindow.size(), 4096u);
    const double* table = buffer.m_frameWindow.data();
    ASSERT_EQ(buffer.BuildAnalysisWindows(), 1);
    EXPECT_EQ(buffer.m_frameWindow.data(), table); // unchanged sizes: nothing rebuilt
    buffer.m_nFrameSize = 0;
    EXPECT_EQ(buffer.BuildAnalysisWindows(), 0);
    buffer.ReleaseAnalysisWindows();
    EXPECT_EQ(buffer.m_nFrameSetSize, -1);
    EXPECT_EQ(buffer.m_nShortSetSize, -1);
    EXPECT_TRUE(buffer.m_frameWindow.empty());
}

TEST(FrameEngine, AChangedWindowIndexRebuildsTheTable)
{
    CAudioBuffer buffer;
    Load(buffer, testkit::Sine(440, 1.0, 22050), 22050, 1, 512, 256, 2, 2);
    ASSERT_EQ(buffer.BuildAnalysisWindows(), 1);
    EXPECT_NEAR(buffer.m_frameWindow[0], 0.0, 1e-12); // Hann
    buffer.ProcessWindowType = 0;
    ASSERT_EQ(buffer.BuildAnalysisWindows(), 1);
    EXPECT_EQ(buffer.m_frameWindow[0], 1.0); // Rectangle
}

TEST(FrameEngine, SineIntensityAndZeroCrossings)
{
    struct Case {
        double freq;
        double amplitude;
        int n;
        int window;
    };
    const int rate = 22050;
    for (const Case& c : {Case{441.0, 10000.0, 512, 2}, Case{1000.0, 1000.0, 1024, 1},
                          Case{220.5, 20000.0, 2048, 0}, Case{3000.0, 300.0, 256, 4}}) {
        CAudioBuffer buffer;
        Load(buffer, testkit::Sine(c.freq, 1.0, rate, c.amplitude, kPhase), rate, 1, c.n, 256, c.window);
        FRAMEITEM record;
        ASSERT_EQ(buffer.AnalyseFrame(4410, record), 1);
        const double e = WindowedSineEnergy(c.amplitude, c.freq, rate, c.n, c.window, 4410);
        EXPECT_EQ(record.intensity, std::max(0, int(10 * std::log10(e)) - 57)) << c.freq;
        // About 2 f sign changes a second, per 256 samples.
        EXPECT_NEAR(record.zeroCrossings, 2 * c.freq * 256 / rate, 2.5) << c.freq;
        EXPECT_EQ(record.frameSize, c.n);
        EXPECT_EQ(record.shortSize, 256);
    }
}

TEST(FrameEngine, SilenceGivesClampedRecordsButNegativeMeasures)
{
    CAudioBuffer buffer;
    Load(buffer, testkit::Silence(1.0, 22050), 22050);
    FRAMEITEM record;
    ASSERT_EQ(buffer.AnalyseFrame(1000, record), 1);
    EXPECT_EQ(record.intensity, 0);
    EXPECT_EQ(record.zeroCrossings, 0);
    const int16_t* spectrum = buffer.m_frameBlocks.Data(record.spectrum);
    ASSERT_NE(spectrum, nullptr);
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(spectrum[k], -140) << k;
    EXPECT_EQ(buffer.GetFrameIntensity(1000), -57);
    int intensity = 0, zc = 0;
    EXPECT_EQ(buffer.MeasureFrameAt(1000, intensity, zc), -57.0);
    EXPECT_EQ(intensity, -57);
}

TEST(FrameEngine, AlternatingSamplesCountEverySignChangeButTheLast)
{
    std::vector<int16_t> alt(22050);
    for (size_t i = 0; i < alt.size(); ++i)
        alt[i] = i % 2 ? -1000 : 1000;
    CAudioBuffer buffer;
    Load(buffer, alt, 22050, 1, 1024, 256, 1); // Hamming: no zero at the ends
    FRAMEITEM record;
    ASSERT_EQ(buffer.AnalyseFrame(100, record), 1);
    EXPECT_EQ(record.zeroCrossings, 1022 / 4);

    std::vector<double> x(1024);
    for (int i = 0; i < 1024; ++i)
        x[i] = i % 2 ? -1.0 : 1.0;
    EXPECT_EQ(CountSignChanges(x), 1022);
    x[5] = 0.0; // a zero interrupts two pairs
    EXPECT_EQ(CountSignChanges(x), 1020);
    EXPECT_EQ(ZeroCrossingsPer256(10, 128), 20);
    EXPECT_EQ(ZeroCrossingsPer256(10, 1024), 2);
}

TEST(FrameEngine, DbSpectrumScaleOfABinCentredCosine)
{
    // Rectangle window, a cosine exactly on bin 16 of a 512-point frame: |X| = A N / 2, so the
    // level is trunc(10 log10((A N/2)^2 / (10 N^2))) = trunc(10 log10(A^2 / 40)).
    const int rate = 16384, n = 512, bin = 16;
    const double freq = double(bin) * rate / n, amplitude = 10000.0;
    CAudioBuffer buffer;
    Load(buffer, testkit::Sine(freq, 1.0, rate, amplitude, kPi / 2), rate, 1, n, n, 0, 0);
    FRAMEITEM record;
    ASSERT_EQ(buffer.AnalyseFrame(0, record), 1);
    const int16_t* spectrum = buffer.m_frameBlocks.Data(record.spectrum);
    EXPECT_EQ(spectrum[bin], int(10 * std::log10(amplitude * amplitude / 40)));
    for (int k = 0; k < n / 2; ++k)
        if (k != bin)
            EXPECT_LT(spectrum[k], spectrum[bin] - 40) << k;
    // N = M: the short spectrum is a copy of the long one.
    const int16_t* shortSpectrum = buffer.m_frameBlocks.Data(record.shortSpectrum);
    EXPECT_EQ(std::memcmp(spectrum, shortSpectrum, n), 0);

    std::vector<double> transformed(8, 0.0);
    transformed[0] = 8.0 * std::sqrt(10.0) * 1000.0; // bin 0: real part alone
    int16_t out[4];
    PowerSpectrumDb(transformed.data(), 8, out);
    EXPECT_EQ(out[0], 60);
    EXPECT_EQ(out[1], -140);
}

TEST(FrameEngine, EightBitFramesUseTheirScaleFactors)
{
    // An 8-bit sound of constant byte 129 reads as 1 x 256000 in the long frame.
    CAudioBuffer buffer;
    buffer.FreeSampleBuffers();
    ASSERT_TRUE(buffer.SetFormatAndAllocate(0, 8000, 1, 1, 2));
    std::memset(buffer.Samples(), 129, 16000);
    buffer.m_whdr.dwBytesRecorded = 16000;
    buffer.m_nValidFrames = 16000;
    buffer.m_nFrameSize = 512;
    buffer.m_nSpectrumSize = 256;
    buffer.ProcessWindowType = 0;
    buffer.WindowType = 0;
    FRAMEITEM record;
    ASSERT_EQ(buffer.AnalyseFrame(100, record), 1);
    EXPECT_EQ(record.intensity, int(10 * std::log10(512.0 * 256000.0 * 256000.0)) - 57);
    ASSERT_EQ(buffer.BuildAnalysisWindows(), 1);
    EXPECT_EQ(buffer.GetFrameIntensity(100), int(10 * std::log10(512.0 * 1000.0 * 1000.0)) - 57);
    int intensity = 0;
    std::vector<int16_t> spectrum(128);
    ASSERT_EQ(buffer.GetFrameSpectrum(1000, spectrum.data(), &intensity), 1);
    EXPECT_EQ(intensity, int(10 * std::log10(256.0 * 256.0 * 256.0)) - 10);
    EXPECT_EQ(buffer.GetChannelProductSpectrum(1000, spectrum.data()), 0); // 8-bit: none
}

TEST(FrameEngine, FramesNeverReadPastTheValidSamples)
{
    // The same sound twice; in the second, the memory after the valid samples holds loud garbage.
    const int rate = 8000;
    const auto sound = testkit::Sine(500, 0.5, rate, 8000);
    CAudioBuffer clean, dirty;
    Load(clean, sound, rate, 1, 1024, 512, 2);
    Load(dirty, sound, rate, 1, 1024, 512, 2);
    auto* tail = reinterpret_cast<int16_t*>(dirty.Samples()) + sound.size();
    for (uint32_t i = sound.size(); i < dirty.m_nFrames; ++i)
        *tail++ = int16_t(i % 2 ? 30000 : -30000);
    const uint32_t position = uint32_t(sound.size()) - 300; // the frame reaches 724 samples past the end
    FRAMEITEM a, b;
    ASSERT_EQ(clean.AnalyseFrame(position, a), 1);
    ASSERT_EQ(dirty.AnalyseFrame(position, b), 1);
    EXPECT_EQ(a.intensity, b.intensity);
    EXPECT_EQ(a.zeroCrossings, b.zeroCrossings);
    EXPECT_EQ(std::memcmp(clean.m_frameBlocks.Data(a.spectrum), dirty.m_frameBlocks.Data(b.spectrum), 1024),
              0);
    EXPECT_EQ(std::memcmp(clean.m_frameBlocks.Data(a.shortSpectrum),
                          dirty.m_frameBlocks.Data(b.shortSpectrum), 512),
              0);
    // Entirely past the valid sound: silence.
    FRAMEITEM c;
    ASSERT_EQ(dirty.AnalyseFrame(uint32_t(sound.size()) + 10, c), 1);
    EXPECT_EQ(c.intensity, 0);
    ASSERT_EQ(dirty.BuildAnalysisWindows(), 1);
    EXPECT_EQ(dirty.GetFrameIntensity(uint32_t(sound.size()) + 10), -57);
}

TEST(FrameEngine, MeasureFrameAtBoundsAndValues)
{
    const int rate = 22050;
    CAudioBuffer buffer;
    Load(buffer, testkit::Sine(1000, 1.0, rate, 10000), rate, 1, 512, 256, 2);
    int intensity = 99, zc = 0;
    // The frame starts rate/70 = 315 samples before the position.
    EXPECT_EQ(buffer.MeasureFrameAt(300, intensity, zc), -1.0);
    EXPECT_EQ(intensity, 0);
    const double level = buffer.MeasureFrameAt(5000, intensity, zc);
    const double e = [&] {
        std::vector<double> w(512);
        BuildWindowTable(2, w);
        double sum = 0;
        for (int i = 0; i < 512; ++i) {
            const double v = std::lround(10000 * std::sin(2 * kPi * 1000.0 * (5000 - 315 + i) / rate)) * w[i];
            sum += v * v;
        }
        return sum;
    }();
    EXPECT_NEAR(level, 10 * std::log10(e) - 57, 1e-9);
    EXPECT_EQ(intensity, int(10 * std::log10(e)) - 57);
    // About 2 x 1000 x 512 / 22050 = 46 changes in the 512 samples: 23 per 256.
    EXPECT_NEAR(zc, 23, 1);
    // Beyond the valid samples (but inside the memory) nothing is measured.
    EXPECT_EQ(buffer.MeasureFrameAt(rate + 400, intensity, zc), -1.0);
    // Too close to the end of the memory.
    EXPECT_EQ(buffer.MeasureFrameAt(buffer.m_nFrames - 100, intensity, zc), -1.0);

    std::vector<int16_t> spectrum(256, 7);
    EXPECT_EQ(buffer.MeasureFrameSpectrum(5000, spectrum.data(), intensity, zc), 1);
    EXPECT_EQ(spectrum[0], 7); // bin 0 left as the caller set it
    const int peak = int(std::max_element(spectrum.begin() + 1, spectrum.end()) - spectrum.begin());
    EXPECT_NEAR(peak, 1000.0 * 512 / rate, 1.0);
}

// The measure at a position and the frame record of the same frame count zero crossings alike,
// per 256 samples, whatever the frame size: VoisSeuil is one threshold for both.
TEST(FrameEngine, MeasuredZeroCrossingsArePer256SamplesLikeTheRecords)
{
    struct Case {
        const char* name;
        std::vector<int16_t> samples;
        uint32_t n;
        int expected; // -1: not known in closed form
    };
    const int rate = 22050;
    const std::vector<Case> cases = {
        {"Sine1000At512", testkit::Sine(1000, 1.0, rate, 10000, kPhase), 512, 23},
        {"Sine1000At1024", testkit::Sine(1000, 1.0, rate, 10000, kPhase), 1024, 23},
        {"Sine1000At2048", testkit::Sine(1000, 1.0, rate, 10000, kPhase), 2048, 23},
        {"Sine3000At256", testkit::Sine(3000, 1.0, rate, 10000, kPhase), 256, 70},
        {"Complex300At1024", testkit::HarmonicComplex(300, 1.0, rate, 1, 10), 1024, -1},
        {"NoiseAt1024", testkit::Noise(1.0, rate, 3000.0), 1024, -1},
    };
    for (const Case& c : cases) {
        CAudioBuffer buffer;
        Load(buffer, c.samples, rate, 1, c.n, 256);
        const uint32_t position = 6000;
        int intensity = 0, measured = -1;
        ASSERT_GE(buffer.MeasureFrameAt(position, intensity, measured), 0.0) << c.name;
        FRAMEITEM record;
        ASSERT_EQ(buffer.AnalyseFrame(position - rate / 70, record), 1) << c.name;
        EXPECT_EQ(measured, record.zeroCrossings) << c.name;
        if (c.expected >= 0) {
            EXPECT_NEAR(measured, c.expected, 1) << c.name;
        }
    }
}

TEST(FrameEngine, GetFrameSpectrumBounds)
{
    CAudioBuffer buffer;
    Load(buffer, testkit::Sine(1000, 1.0, 22050, 10000), 22050, 1, 512, 256, 2);
    std::vector<int16_t> spectrum(128, 5);
    int intensity = 3;
    EXPECT_EQ(buffer.GetFrameSpectrum(127, spectrum.data(), &intensity), 0);
    EXPECT_EQ(spectrum[10], 5);
    EXPECT_EQ(intensity, 3);
    EXPECT_EQ(buffer.GetFrameSpectrum(buffer.m_nFrames - 100, spectrum.data(), &intensity), 1);
    EXPECT_EQ(std::count(spectrum.begin(), spectrum.end(), 0), 128);
    EXPECT_EQ(intensity, 0);
    EXPECT_EQ(buffer.GetFrameSpectrum(5000, spectrum.data(), nullptr), 1);
    const int peak = int(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin());
    EXPECT_NEAR(peak, 1000.0 * 256 / 22050, 1.0);
    EXPECT_EQ(buffer.m_shortIntCopy[100], std::trunc(buffer.m_shortBuffer[100]));
}

TEST(FrameEngine, StereoChannelsAndTheProductSpectrum)
{
    const int rate = 16000;
    const auto left = testkit::Sine(500, 1.0, rate, 10000);
    const auto right = testkit::Silence(1.0, rate);
    CAudioBuffer buffer;
    Load(buffer, testkit::Interleave(left, right), rate, 2, 512, 256, 2);
    FRAMEITEM l, r;
    ASSERT_EQ(buffer.AnalyseFrame(1000, l), 1);
    buffer.m_nAnalysisChannel = 1;
    ASSERT_EQ(buffer.AnalyseFrame(1000, r), 1);
    EXPECT_GT(l.intensity, 30);
    EXPECT_EQ(r.intensity, 0);
    std::vector<int16_t> spectrum(128);
    EXPECT_EQ(buffer.GetChannelProductSpectrum(1000, spectrum.data()), 1);
    // Near the end the missing samples are zeros rather than memory beyond the sound.
    EXPECT_EQ(buffer.GetChannelProductSpectrum(buffer.m_nFrames - 10, spectrum.data()), 1);

    CAudioBuffer mono;
    Load(mono, left, rate);
    EXPECT_EQ(mono.GetChannelProductSpectrum(1000, spectrum.data()), 0);
}

TEST(FrameEngine, ProcessedSpectrumNeedsAResynthesisedSignal)
{
    CAudioBuffer buffer;
    Load(buffer, testkit::Sine(1000, 1.0, 22050, 10000), 22050);
    std::vector<int16_t> a(128), b(128);
    EXPECT_EQ(buffer.GetProcessedSpectrum(1000, a.data()), 0);
    const auto processed = testkit::Sine(1000, 0.5, 22050, 10000);
    buffer.m_workBuffer.assign(reinterpret_cast<const uint8_t*>(processed.data()),
                               reinterpret_cast<const uint8_t*>(processed.data() + processed.size()));
    EXPECT_EQ(buffer.GetProcessedSpectrum(11025 - 100, a.data()), 0);
    ASSERT_EQ(buffer.GetProcessedSpectrum(1000, a.data()), 1);
    ASSERT_EQ(buffer.GetFrameSpectrum(1128, b.data(), nullptr), 1); // same samples: centred there
    EXPECT_EQ(a, b);
}

TEST(FrameEngine, ClearFrameRecordsFreesBlocksOfBothChannels)
{
    const int rate = 8000;
    const auto s = testkit::Sine(300, 1.0, rate, 5000);
    CAudioBuffer buffer;
    Load(buffer, testkit::Interleave(s, s), rate, 2, 256, 256);
    ASSERT_EQ(buffer.BuildAnalysisWindows(), 1);
    for (uint32_t i = 0; i < 10; ++i) {
        ASSERT_NE(buffer.RecordSpectrum(i, 0), nullptr);
        ASSERT_NE(buffer.RecordSpectrum(i, 1), nullptr);
    }
    EXPECT_EQ(buffer.m_frameBlocks.BlocksHeld(), 40u);
    EXPECT_EQ(buffer.m_pFrameRecords[3].position, int32_t(3 * buffer.m_nHop));
    const size_t perRecord = 2 * (128 + 128);
    EXPECT_EQ(buffer.FrameSpectrumBytesHeld(), 20 * perRecord);
    buffer.ClearFrameRecords(2, 5);
    EXPECT_EQ(buffer.m_frameBlocks.BlocksHeld(), 28u);
    // What is freed no longer counts against the budget.
    EXPECT_EQ(buffer.FrameSpectrumBytesHeld(), 14 * perRecord);
    EXPECT_EQ(buffer.m_pFrameRecords[3].position, 0);
    EXPECT_EQ(buffer.m_pFrameRecords2[4].spectrum, 0);
    EXPECT_NE(buffer.m_pFrameRecords[5].spectrum, 0);
    buffer.ClearFrameRecords(0, 0);
    EXPECT_EQ(buffer.m_frameBlocks.BlocksHeld(), 0u);
    EXPECT_EQ(buffer.FrameSpectrumBytesHeld(), 0u);
}

TEST(FrameEngine, RecordSpectraAreMadeOnDemandAndHeldWithinTheBudget)
{
    // Ten minutes of sound: every record's spectra visited once must not all stay in memory.
    const int rate = 8000;
    CAudioBuffer buffer;
    Load(buffer, testkit::Noise(600.0, rate, 3000.0), rate, 1, 512, 256);
    ASSERT_EQ(buffer.BuildAnalysisWindows(), 1);
    const size_t budget = 1 << 20;
    buffer.SetFrameSpectrumBudget(budget);
    const uint32_t records = std::min<uint32_t>(buffer.m_nFrameRecords, rate * 600 / buffer.m_nHop);
    size_t mostHeld = 0;
    for (uint32_t i = 0; i < records; ++i) {
        ASSERT_NE(buffer.RecordSpectrum(i), nullptr) << i;
        mostHeld = std::max(mostHeld, buffer.FrameSpectrumBytesHeld());
    }
    const size_t perRecord = 2 * (256 + 128);
    EXPECT_LE(mostHeld, budget + perRecord);
    EXPECT_LE(buffer.m_frameBlocks.BlocksHeld(), 2 * (budget / perRecord + 1));
    // A dropped record is made again, with the same values.
    std::vector<int16_t> before(buffer.RecordSpectrum(0), buffer.RecordSpectrum(0) + 256);
    buffer.DropFrameSpectra();
    EXPECT_EQ(buffer.m_frameBlocks.BlocksHeld(), 0u);
    EXPECT_EQ(buffer.m_pFrameRecords[0].spectrum, 0);
    const int16_t* again = buffer.RecordSpectrum(0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::vector<int16_t>(again, again + 256), before);
    // A moved visible range keeps only the records inside it.
    for (uint32_t i = 0; i < 100; ++i)
        buffer.RecordShortSpectrum(i);
    buffer.DropFrameSpectraOutside(40, 60);
    EXPECT_EQ(buffer.m_frameBlocks.BlocksHeld(), 40u);
    EXPECT_NE(buffer.m_pFrameRecords[50].shortSpectrum, 0);
    EXPECT_EQ(buffer.m_pFrameRecords[10].spectrum, 0);
    // A changed frame size makes the record's spectrum again at the new size.
    buffer.m_nFrameSize = 1024;
    const int16_t* resized = buffer.RecordSpectrum(50);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(buffer.m_pFrameRecords[50].frameSize, 1024);
    EXPECT_EQ(buffer.m_frameBlocks.Size(buffer.m_pFrameRecords[50].spectrum), 512u);
    EXPECT_EQ(buffer.RecordSpectrum(buffer.m_nFrameRecords), nullptr);
    EXPECT_EQ(buffer.RecordSpectrum(0, 1), nullptr); // mono: no second channel
}

TEST(FrameEngine, AnalyseFrameIntoBlockFillsTheCallersBlock)
{
    CAudioBuffer buffer;
    Load(buffer, testkit::Sine(1000, 1.0, 22050, 10000), 22050, 1, 512, 256);
    FRAMEITEM full, into;
    ASSERT_EQ(buffer.AnalyseFrame(2000, full), 1);
    EXPECT_EQ(buffer.AnalyseFrameIntoBlock(2000, into), 0); // no block
    into.spectrum = buffer.m_frameBlocks.Allocate(256);
    ASSERT_EQ(buffer.AnalyseFrameIntoBlock(2000, into), 1);
    EXPECT_EQ(into.shortSpectrum, 0);
    EXPECT_EQ(into.intensity, full.intensity);
    EXPECT_EQ(
        std::memcmp(buffer.m_frameBlocks.Data(into.spectrum), buffer.m_frameBlocks.Data(full.spectrum), 512),
        0);
}

} // namespace

namespace {

TEST(FrameEngine, BandAndLpcWindowsAndTheSettingsOfANewRate)
{
    CAudioBuffer buffer;
    Load(buffer, testkit::Sine(440, 1.0, 22050), 22050);
    buffer.BandPassNbPoint = 1024;
    buffer.ProcessWindowType = 4;
    ASSERT_EQ(buffer.BuildBandWindow(), 1);
    ASSERT_EQ(buffer.m_bandWindow.size(), 1024u);
    std::vector<double> blackman(1024);
    BuildWindowTable(4, blackman);
    EXPECT_EQ(buffer.m_bandWindow, blackman);
    buffer.FreeBandBuffers();
    EXPECT_EQ(buffer.m_nBandSetSize, -1);
    buffer.BandPassNbPoint = 0;
    EXPECT_EQ(buffer.BuildBandWindow(), 0);

    struct Case {
        uint32_t rate;
        int frameLength;
        int order;
    };
    for (const Case& c : {Case{22050, 1323, 24}, Case{44100, 2646, 46}, Case{8000, 480, 10}}) {
        buffer.ResetFrameEngineForRate(c.rate);
        EXPECT_EQ(buffer.LpcFrameLength, c.frameLength) << c.rate;
        EXPECT_EQ(buffer.LpcOrder, c.order) << c.rate;
        EXPECT_EQ(buffer.m_nFrameSetSize, -1);
    }
    ASSERT_EQ(buffer.PrepareFrameAnalysis(), 1);
    EXPECT_EQ(buffer.m_lpcWindow.size(), 480u);
    EXPECT_EQ(buffer.m_lpcShortWindow.size(), 10u);
    buffer.ReleaseAnalysisWindows();
    EXPECT_TRUE(buffer.m_lpcWindow.empty());
    EXPECT_EQ(buffer.m_nFrameSetSize, -1);

    buffer.FreeSampleBuffers();
    EXPECT_EQ(buffer.BuildLpcWindows(), 0);
    EXPECT_EQ(buffer.PrepareFrameAnalysis(), 0);
}

} // namespace

// The decibel floor is 10 log10 of a power (powers below 1e-14 count as 1e-14), truncated toward
// zero. It is read from a table of the powers where its value steps; around every step, across the
// whole range of powers and outside the table, it must give what the formula gives.
TEST(FrameEngine, DecibelFloorGivesTheFormulasValueAtAndAroundEveryStep)
{
    const auto formula = [](double v) { return static_cast<int>(10.0 * std::log10(std::max(v, 1e-14))); };
    std::vector<double> powers = {0.0, -1.0, 1e-300, 1e-14, 1e-13, 0.1, 0.5, 1.0, 10.0, 100.0, 1e29, 1e30, 1e31,
                                  1e300};
    // The steps where the formula's value changes: 10^(k/10), with the doubles on either side.
    for (int k = -140; k <= 310; ++k) {
        const double step = std::pow(10.0, k / 10.0);
        double below = step, above = step;
        for (int u = 0; u < 4; ++u) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, 1e308);
            powers.push_back(below);
            powers.push_back(above);
        }
        powers.push_back(step);
        powers.push_back(step * (1 + 1e-13));
        powers.push_back(step * (1 - 1e-13));
        powers.push_back(step * (1 + 1e-9));
        powers.push_back(step * (1 - 1e-9));
    }
    // Powers spread over the range (log-uniform).
    uint64_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double exponent = -16.0 + 48.0 * double(state >> 11) / double(1ULL << 53);
        powers.push_back(std::pow(10.0, exponent));
    }
    int wrong = 0;
    for (double v : powers)
        if (DecibelFloor(v) != formula(v) && ++wrong <= 10)
            ADD_FAILURE() << "power " << v << ": " << DecibelFloor(v) << " instead of " << formula(v);
    EXPECT_EQ(wrong, 0);
}
