// The spectra of the spectrogram's columns: a chirp made by sox is followed column by column, a sine
// gives one bright row, a scroll computes only the new columns, and the formant marks of a synthetic
// vowel agree with Praat's Burg formants.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "display/spectrogram_columns.h"
#include "display/spectrogram_rows.h"
#include "tests/common/peer_tools.h"
#include "tests/common/praat_pitch.h"
#include "tests/common/signal_kit.h"

namespace {
// The view points into the vector's storage and copies nothing, so the vector must outlive the
// view and must not be resized while it is in use. Interleaved samples are divided by the channel
// count: 1000 samples in 2 channels give 500 frames.
PcmChannelView ViewOf(const std::vector<int16_t>& samples, int channels = 1, int channel = 0)
{
    PcmChannelView v;
    v.data = reinterpret_cast<const uint8_t*>(samples.data());
    v.frames = uint32_t(samples.size() / size_t(channels));
    v.channels = uint32_t(channels);
    v.bytesPerSample = 2;
    v.channel = uint32_t(channel);
    return v;
}

// Natural and reference signal are the same samples here. The request carries their address, so
// callers keep the vector alive for as long as they compute from it. Tests that need LPC or
// formants overwrite the fields afterwards.
SpectroPassRequest FourierRequest(const std::vector<int16_t>& samples, int rate, int n)
{
    SpectroPassRequest r;
    r.kind = SpectroKind::Fourier;
    r.view = r.reference = ViewOf(samples);
    r.rate = uint32_t(rate);
    r.fftSize = n;
    r.windowIndex = 2;
    return r;
}

// Frequency (Hz) of the row with the highest level of a column over a full-band map.
double LoudestRowFrequency(const SpectroRowMap& map, const SpectroColumn& column, double hzPerRow)
{
    // Starting at -1 lets row 0 win even at level 0. The strict comparison keeps the lowest row on
    // a tie, so a silent column yields 0 Hz.
    int best = 0, bestLevel = -1;
    for (int r = 0; r < int(map.rows.size()); ++r) {
        const int level = map.Level(column.levels.data(), r);
        if (level > bestLevel) {
            bestLevel = level;
            best = r;
        }
    }
    return best * hzPerRow;
}
} // namespace

TEST(SpectrogramColumns, RowOfMaximumFollowsASoxChirp)
{
    QV_REQUIRE_TOOL("sox");
    const int rate = 22050;
    const std::string dir = testkit::TempDir();
    const QString raw = QString::fromStdString(dir + "/chirp.raw");
    // A sweep from 300 Hz to 3000 Hz over two seconds (sox sweeps it exponentially), as raw signed
    // 16-bit samples.
    ASSERT_TRUE(
        testkit::RunTool("sox", {"-n", "-r", QString::number(rate), "-b", "16", "-e", "signed-integer", "-c",
                                 "1", raw, "synth", "2", "sine", "300-3000", "vol", "0.5"}));
    QFile f(raw);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Raw output has no header, so the bytes are the samples. Dividing by two drops an odd last
    // byte, which keeps the copy within both buffers.
    std::vector<int16_t> samples(size_t(bytes.size() / 2));
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    ASSERT_GT(samples.size(), size_t(rate));

    const int W = 400, N = 512;
    const SpectroPassRequest request = FourierRequest(samples, rate, N);
    CSpectrogramColumnCache cache;
    // Samples per column, kept fractional: two seconds are 44100 samples, so 400 columns lie
    // 110.25 samples apart.
    const double step = double(samples.size()) / W;
    ASSERT_EQ(cache.Fill(request, step, 0, W), W);
    const SpectroBand band = ComputeSpectroBand(100, 100, 256, 256, false);
    const SpectroRowMap map =
        BuildSpectroRowMap(SpectroKind::Fourier, band, 0, 100, N / 2, N / 2, rate, 0, 0, 1);
    // 256 rows share 11025 Hz, about 43.07 Hz each, which is also the width of one of the 256
    // bins.
    const double hzPerRow = rate / 2.0 / band.height;
    int checked = 0;
    for (int c = 1; c < W; ++c) {
        const SpectroColumn* column = cache.Column(c);
        ASSERT_NE(column, nullptr);
        // Columns within a whole frame of either end are left out, because a frame there may be
        // cut short and have no spectrum to follow.
        if (column->position < uint32_t(N) || column->position + N > samples.size())
            continue;
        const double t = double(column->position) / rate;
        // The sweep multiplies the frequency by ten in two seconds, so it passes about 949 Hz
        // after one second.
        const double expected = 300.0 * std::pow(10.0, t / 2.0);
        // The tolerance is three bins, about 129 Hz: the sweep moves while a frame is analysed,
        // and rows are quantised to bins.
        EXPECT_NEAR(LoudestRowFrequency(map, *column, hzPerRow), expected, 3 * rate / double(N))
            << "column " << c;
        ++checked;
    }
    // Keeps the loop from passing with hardly any comparisons made; more than 360 of the 400
    // columns have to be checked.
    EXPECT_GT(checked, W * 9 / 10);
}

TEST(SpectrogramColumns, SineGivesOneBrightRow)
{
    const int rate = 22050, N = 1024;
    const std::vector<int16_t> sine = testkit::Sine(1500.0, 1.0, rate, 12000.0);
    const SpectroPassRequest request = FourierRequest(sine, rate, N);
    SpectroColumn column;
    // Half a second into a one-second sine, far enough from both ends for a complete frame.
    ComputeSpectroColumn(request, uint32_t(rate / 2), column);
    ASSERT_EQ(column.levels.size(), size_t(N / 2));
    const SpectroBand band = ComputeSpectroBand(100, 100, 400, 400, false);
    const SpectroRowMap map =
        BuildSpectroRowMap(SpectroKind::Fourier, band, 0, 100, N / 2, N / 2, rate, 0, -15, 28);
    const double hzPerRow = rate / 2.0 / band.height;
    int peak = 0;
    for (int r = 0; r < band.height; ++r)
        peak = std::max(peak, map.Level(column.levels.data(), r));
    // Without a clear peak the next loop would prove nothing: in a silent column no row exceeds
    // half of zero, and no expectation would run.
    ASSERT_GT(peak, 100);
    // Every row at more than half the peak lies within a few bins of the sine.
    for (int r = 0; r < band.height; ++r)
        if (map.Level(column.levels.data(), r) > peak / 2) {
            // Rows are 27.56 Hz apart and three bins are about 65 Hz, so rows 53 to 56 may be
            // bright.
            EXPECT_NEAR(r * hzPerRow, 1500.0, 3 * rate / double(N)) << "row " << r;
        }
}

TEST(SpectrogramColumns, FramesNearTheEndsGiveNoSpectrum)
{
    const int rate = 8000, N = 256;
    const std::vector<int16_t> sine = testkit::Sine(500.0, 0.5, rate);
    const SpectroPassRequest request = FourierRequest(sine, rate, N);
    // With 4000 samples these are positions 0, 127 (one short of half a frame), 3745 (255 samples
    // left, one short of a whole frame) and 4050 (past the end). The margin tested at the end is
    // thus wider than the one at the start.
    for (uint32_t position :
         {0u, uint32_t(N / 2 - 1), uint32_t(sine.size() - N + 1), uint32_t(sine.size() + 50)}) {
        SpectroColumn column;
        ComputeSpectroColumn(request, position, column);
        // An empty level array satisfies this as well as one filled with zeros.
        EXPECT_TRUE(std::all_of(column.levels.begin(), column.levels.end(), [](int16_t v) { return v == 0; }))
            << position;
    }
}

TEST(SpectrogramColumns, ScrollComputesOnlyTheNewColumns)
{
    const int rate = 16000;
    const std::vector<int16_t> noise = testkit::Noise(4.0, rate);
    const SpectroPassRequest request = FourierRequest(noise, rate, 256);
    CSpectrogramColumnCache cache;
    const int W = 500;
    const double step = 20000.0 / W;
    EXPECT_EQ(cache.Fill(request, step, 0, W), W);
    // The same range again: nothing to compute.
    EXPECT_EQ(cache.Fill(request, step, 0, W), 0);
    // A scroll by 37 columns' worth of samples.
    const int64_t g0 = CSpectrogramColumnCache::GridColumnOf(uint32_t(37 * step), step);
    // Sample 1480 at 40 samples per column is column 37, so the scrolled range shares its grid
    // with the cached one.
    EXPECT_EQ(g0, 37);
    // Columns 37 to 536 are wanted and 37 to 499 are already held, which leaves 500 to 536.
    EXPECT_EQ(cache.Fill(request, step, g0, W), 37);
    // A change of analysis (another window) starts afresh.
    SpectroPassRequest other = request;
    other.windowIndex = 1;
    EXPECT_EQ(cache.Fill(other, step, g0, W), W);
    // A zoom (another step) too.
    EXPECT_EQ(cache.Fill(other, step / 2, 2 * g0, W), W);
    EXPECT_LE(cache.Size(), size_t(5 * W));
}

TEST(SpectrogramColumns, ParallelColumnsEqualSerialOnes)
{
    const int rate = 22050;
    const std::vector<int16_t> vowel = testkit::Vowel(130.0, {{700, 80}, {1200, 90}, {2600, 120}}, 1.0, rate);
    for (SpectroKind kind : {SpectroKind::Fourier, SpectroKind::Lpc}) {
        SpectroPassRequest request = FourierRequest(vowel, rate, 512);
        request.kind = kind;
        request.lpcLength = 512;
        request.lpcOrder = 24;
        request.formants = true;
        request.formantThreshold = 0;
        CSpectrogramColumnCache cache;
        const double step = 40.0;
        cache.Fill(request, step, 10, 300);
        for (int c = 0; c < 300; c += 37) {
            SpectroColumn serial;
            // Recomputed outside the cache at the very sample the grid assigns to the column. The
            // comparison below is exact, with no tolerance, so a result that depended on the order
            // of the work or on a neighbouring column would show.
            ComputeSpectroColumn(request, CSpectrogramColumnCache::GridPosition(10 + c, step), serial);
            const SpectroColumn* parallel = cache.Column(10 + c);
            ASSERT_NE(parallel, nullptr);
            EXPECT_EQ(parallel->levels, serial.levels);
            EXPECT_EQ(parallel->formant.f1, serial.formant.f1);
        }
    }
}

TEST(SpectrogramColumns, LpcSpectrumPeaksAtTheFormants)
{
    const int rate = 22050;
    const std::vector<int16_t> vowel = testkit::Vowel(120.0, {{600, 60}, {1800, 80}, {2800, 120}}, 1.0, rate);
    SpectroPassRequest request = FourierRequest(vowel, rate, 512);
    request.kind = SpectroKind::Lpc;
    request.lpcLength = 1024;
    request.lpcOrder = 24;
    SpectroColumn column;
    ComputeSpectroColumn(request, uint32_t(rate / 2), column);
    // The size comes from the LPC scale and not from the FFT size of 512, which would give 256
    // levels.
    ASSERT_EQ(column.levels.size(), size_t(kLpcSpectrumPoints));
    // Point k lies at k x rate / 1024 Hz: the all-pole spectrum is louder at 1800 Hz than between
    // the formants and far above them.
    auto at = [&](double hz) { return column.levels[size_t(hz * 1024 / rate)]; };
    // The lookup truncates to a point: 1800 Hz reads point 83 and 1200 Hz reads point 55.
    EXPECT_GT(at(1800), at(1200));
    EXPECT_GT(at(600), at(4500));
    EXPECT_GT(at(2800), at(8000));
}

TEST(SpectrogramColumns, FormantMedianTakesTheMiddleOfEachFormant)
{
    std::vector<FORMANT> columns(6);
    // 900 and 3000 are single-column outliers that the median has to remove, while the second
    // formant rises steadily.
    const int f1[6] = {500, 900, 510, 520, 3000, 530};
    for (int c = 0; c < 6; ++c) {
        columns[size_t(c)].f1 = f1[c];
        columns[size_t(c)].f2 = 1500 + 10 * c;
    }
    // A setting of 0 leaves the values as they are, outliers included.
    const std::vector<FORMANT> same = MedianFormants(columns, 0);
    EXPECT_EQ(same[4].f1, 3000);
    const std::vector<FORMANT> m = MedianFormants(columns, 1);
    // Column c takes columns c, c-1, c-2 (below 0: column 0).
    EXPECT_EQ(m[0].f1, 500);
    EXPECT_EQ(m[1].f1, 500);
    EXPECT_EQ(m[2].f1, 510);
    // The middle of 3000, 520 and 510.
    EXPECT_EQ(m[4].f1, 520);
    EXPECT_EQ(m[5].f1, 530);
    // Each formant has its own median: f2 takes 1540 from column 4, although f1 of the same mark
    // comes from column 5.
    EXPECT_EQ(m[5].f2, 1540);
}

TEST(SpectrogramColumns, FormantMarksAgreeWithPraatBurgFormants)
{
    QV_REQUIRE_TOOL("praat");
    const int rate = 11025;
    const std::vector<testkit::Formant> formants = {{650, 70}, {1150, 90}, {2500, 130}};
    const std::vector<int16_t> vowel = testkit::Vowel(110.0, formants, 1.0, rate);
    const std::string dir = testkit::TempDir();
    const QString wav = QString::fromStdString(dir + "/vowel.wav");
    ASSERT_TRUE(testkit::WriteWave16(wav.toStdString(), vowel, rate));
    const QString script = QString::fromStdString(dir + "/formant.praat");
    const QString out = QString::fromStdString(dir + "/formant.txt");
    {
        // The inner scope closes the script before praat is started, so praat reads it complete.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream(&f) << "form args\n  sentence in\n  sentence out\nendform\n"
                           "s = Read from file: in$\n"
                           "f = To Formant (burg): 0, 5, 5500, 0.025, 50\n"
                           "for i to 3\n"
                           "  v = Get value at time: i, 0.5, \"hertz\", \"linear\"\n"
                           "  appendFileLine: out$, fixed$(v, 2)\n"
                           "endfor\n";
    }
    ASSERT_TRUE(testkit::RunTool("praat", {"--run", script, wav, out}));
    QFile in(out);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly | QIODevice::Text));
    std::vector<double> praat;
    while (!in.atEnd())
        praat.push_back(QString::fromUtf8(in.readLine()).trimmed().toDouble());
    // One line per formant. The script appends to its output, so lines left from an earlier run
    // would also be caught here.
    ASSERT_EQ(praat.size(), 3u);

    // The columns' formants over the middle of the vowel, after the median of the display.
    SpectroPassRequest request = FourierRequest(vowel, rate, 256);
    request.formants = true;
    // 60 ms of signal: 661 samples after truncation.
    request.lpcLength = int(rate * 60 / 1000);
    // Integer division gives 11025 / 2000 = 5, hence order 12.
    request.lpcOrder = 2 * (rate / 2000 + 1);
    request.formantThreshold = 0;
    CSpectrogramColumnCache cache;
    const double step = 20.0;
    // Starts 30 columns before sample 5512, so that marks[30] lies at about 0.5 s, the time at
    // which the script queries praat.
    const int64_t g0 = CSpectrogramColumnCache::GridColumnOf(uint32_t(rate / 2 - 30 * step), step);
    cache.Fill(request, step, g0, 60);
    std::vector<FORMANT> raw;
    // Column is dereferenced unchecked, which relies on the Fill just above having covered exactly
    // these 60 columns.
    for (int c = 0; c < 60; ++c)
        raw.push_back(cache.Column(g0 + c)->formant);
    const std::vector<FORMANT> marks = MedianFormants(raw, 3);
    for (int k = 0; k < 3; ++k) {
        const double ours = marks[30].Frequency(k);
        // The tolerance is 5% of praat's value, about 32 Hz for a formant at 650 Hz. Text that is
        // not a number was read as 0, which leaves no tolerance at all.
        EXPECT_NEAR(ours, praat[size_t(k)], 0.05 * praat[size_t(k)]) << "F" << k + 1;
    }
}
