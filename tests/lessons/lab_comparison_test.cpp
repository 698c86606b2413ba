// The comparison measures of the language lab: bands, coefficients, distances, the greedy alignment,
// segment measures and the teaching file.
#include "lessons/lab_comparison.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace {

// Checks the language lab's comparison functions on synthetic input whose right answers can be
// worked out by hand: sines, a glide, constant vectors and hand-filled frames. Samples pass
// through an LPC spectrum into band energies and a cepstrum, or straight into frame vectors that
// are aligned with each other. Later tests turn frames and highlights into segments, and segments
// into highlights or into the teaching text written to disk. Each test builds its own input, so
// their order is free.
std::vector<double> Tone(double hz, uint32_t rate, int n, double amplitude = 8000.0)
{
    std::vector<double> x(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
        x[size_t(i)] = amplitude * std::sin(2 * std::numbers::pi * hz * i / rate);
    return x;
}

// A sound whose frames all differ: a tone gliding from 200 to 3000 Hz.
std::vector<double> Glide(uint32_t rate, int n)
{
    std::vector<double> x(static_cast<size_t>(n), 0.0);
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double hz = 200.0 + 2800.0 * i / n;
        // The phase is summed step by step because the pitch changes. With sin(2 pi hz i / rate)
        // the pitch heard would rise twice as fast and end near 5800 Hz in place of 3000.
        phase += 2 * std::numbers::pi * hz / rate;
        x[size_t(i)] = 8000.0 * std::sin(phase) + 3000.0 * std::sin(2.7 * phase);
    }
    return x;
}

} // namespace

TEST(LabBands, ATonesEnergyLiesInItsBand)
{
    const uint32_t rate = 16000;
    for (const double hz : {300.0, 1000.0, 2000.0}) {
        SCOPED_TRACE(hz);
        const std::vector<double> frame = Tone(hz, rate, 128);
        const std::vector<int16_t> spectrum = LpcFrameSpectrum(frame, rate);
        ASSERT_EQ(spectrum.size(), 64u);
        const auto bands = ComputeFrameBands(spectrum, 128, rate);
        int best = 0;
        for (int b = 1; b < kLabBandCount; ++b)
            if (bands[size_t(b)] > bands[size_t(best)])
                best = b;
        const LABBAND& band = kLanguageLabBands[size_t(best)];
        EXPECT_LE(std::abs(band.Centre - hz), band.HalfWidth + 100);
    }
}

TEST(LabBands, BandsReachingTheLastBinAreZeroAndTiltFollowsFrequency)
{
    // With N = 128 at 8000 Hz the last bin is 64: bands whose upper edge reaches it have no value.
    std::vector<int16_t> flat(64, 50);
    // Band 0 (0..200 Hz) at 125 Hz a bin: bin 0 weighs 0, bin 1 (125 Hz) 0.75.
    EXPECT_EQ(BandEnergy(flat, 128, 8000, kLanguageLabBands[0]), 37);
    // At 2000 Hz a bin is 15.625 Hz and bin 64 lies at 1000 Hz. Band 19 reaches that far, so it
    // gives 0 although the spectrum is 50 throughout.
    EXPECT_EQ(BandEnergy(flat, 128, 2000, kLanguageLabBands[19]), 0);
    // The frequency is rate x index / size, here 8000 x 10 / 80. The factors 1.301 and 1.602 are
    // log10 of 20 and 40; the same formula at 10 would give trunc(4.95) = 4, so the 0 shows that
    // 1000 Hz itself gets no tilt.
    EXPECT_EQ(SpectralTilt(8000, 10, 80), 0); // 1000 Hz
    EXPECT_EQ(SpectralTilt(8000, 20, 80), 6); // 2000 Hz: trunc(4.95 x 1.301)
    EXPECT_EQ(SpectralTilt(8000, 40, 80), 7); // 4000 Hz: trunc(4.95 x 1.602)
    const auto bands = ComputeFrameBands(flat, 128, 8000);
    const auto cepstrum = ComputeFrameCepstrum(bands);
    EXPECT_EQ(cepstrum.size(), size_t(kLabCepstrumCount));
}

TEST(LabAlign, IdenticalUtterancesAlignOnTheDiagonalAtNoCost)
{
    // A steady tone would have neighbouring frames that are nearly alike, and a greedy path could
    // leave the diagonal at almost no cost. The glide makes any step off the diagonal show.
    const std::vector<double> x = Glide(16000, 16000 / 2);
    const std::vector<LABVECTOR> model = ComputeItemFrameVectors(x, 16000, 0, int64_t(x.size()));
    ASSERT_GT(model.size(), 10u);
    std::vector<uint32_t> path;
    EXPECT_EQ(AlignModelStudent(model, model, path), 0);
    ASSERT_EQ(path.size(), model.size());
    for (size_t i = 0; i < path.size(); ++i)
        EXPECT_EQ(path[i], uint32_t(i));
}

TEST(LabAlign, ShortModelsAndTheBand)
{
    std::vector<LABVECTOR> one(1), two(2), many(20);
    for (size_t i = 0; i < many.size(); ++i)
        many[i].values.assign(14, double(i));
    one[0].values.assign(14, 0.0);
    two[0].values.assign(14, 0.0);
    two[1].values.assign(14, 1.0);
    std::vector<uint32_t> path;
    EXPECT_EQ(AlignModelStudent(one, many, path), 0); // no division by zero with one frame
    EXPECT_EQ(path.size(), 1u);
    EXPECT_EQ(AlignModelStudent(two, many, path), 0);
    EXPECT_EQ(FrameDistance(one, many, 0, 3), int(std::sqrt(14.0 * 9)));
    EXPECT_EQ(FrameDistance(many, many, 25, 0), 100000);
    // Model of 20 and student of 4 frames: the band around model frame 19 is 11..15 wide of A/2.
    std::vector<LABVECTOR> small(4);
    for (auto& v : small)
        v.values.assign(14, 0.0);
    EXPECT_EQ(FrameDistance(many, small, 0, 3), 100000); // b = -3/19: q above int(b + 2 + 1) = 2
    // b is about -0.158, so int(b + 3) is 2 and the limit is inclusive: student frame 2 still gets
    // a real distance.
    EXPECT_NE(FrameDistance(many, small, 0, 2), 100000);
    EXPECT_EQ(FrameVectorDistance(many, 0, 3), int(std::sqrt(14.0 * 9)));
    // Here a frame past the end is reported as -1, not 100000, so a caller has to test for a
    // negative value before comparing or adding distances.
    EXPECT_EQ(FrameVectorDistance(many, 0, 20), -1);
}

TEST(LabChange, QuietFramesHaveNoChangeAndAToneChangeShows)
{
    const uint32_t rate = 8000;
    std::vector<double> x(4096, 0.0);
    const std::vector<double> a = Tone(500, rate, 2048);
    const std::vector<double> b = Tone(2500, rate, 2048);
    std::copy(a.begin(), a.end(), x.begin());
    std::copy(b.begin(), b.end(), x.begin() + 2048);
    std::vector<double> withSilence = x;
    withSilence.insert(withSilence.end(), 2048, 0.0);
    const std::vector<LABVECTOR> curve =
        ComputeSpectralChangeCurve(withSilence, rate, 0, int64_t(withSilence.size()));
    ASSERT_EQ(curve.size(), withSilence.size() / 64);
    int peak = 0;
    for (size_t k = 0; k + 1 < curve.size(); ++k) {
        EXPECT_EQ(curve[k].position, int32_t(64 * (k + 1)));
        // The search stops at 3584, 512 samples before the tone gives way to silence at 4096,
        // because that edge is a change of its own and could outdo the jump at 2048.
        if (curve[k].position < 3584 && curve[k].value > curve[size_t(peak)].value)
            peak = int(k);
        if (curve[k].intensity < 10) {
            EXPECT_EQ(curve[k].value, 0);
        }
    }
    EXPECT_NEAR(curve[size_t(peak)].position, 2048, 320); // the largest change is where the tone jumps
    // 6144 samples in steps of 64 give 96 entries. The third from the end stands at 64 x 94 =
    // 6016, deep in the silence that starts at 4096.
    EXPECT_EQ(curve[curve.size() - 3].value, 0);          // the silence at the end
}

TEST(LabSegments, MeasuresOfHighlightsAndZeroLength)
{
    std::vector<LABFRAME> frames(10);
    for (int f = 0; f < 10; ++f) {
        frames[size_t(f)].fo = f < 5 ? 120 : 0;
        frames[size_t(f)].zeroCrossings = 10 + f;
        frames[size_t(f)].intensity = f == 0 ? 5 : 40;
        frames[size_t(f)].spectrum.assign(64, int16_t(f == 6 ? 60 : 20));
    }
    HIGHLIGHT whole;
    whole.StartIndex = 0;
    whole.EndIndex = 10 * 64;
    HIGHLIGHT empty;
    empty.StartIndex = 3 * 64;
    empty.EndIndex = 3 * 64;
    const std::vector<SEGMENT> segs = BuildModelSegments(frames, {whole, empty}, 0, 640, 64, 128, 8000);
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[0].FirstReferenceIndex, 1);
    EXPECT_EQ(segs[0].LastReferenceIndex, 9);
    EXPECT_EQ(segs[0].StartIndex, 0);
    EXPECT_EQ(segs[0].EndIndex, 10);
    EXPECT_EQ(segs[0].PercentVoicing, 50);
    // The mean covers all ten frames: (10 + ... + 19) / 10 = 14.5, cut to 14. Over the reference
    // frames 1..9 alone it would be 15, and the intensity below would be 40 instead of 36.
    EXPECT_EQ(segs[0].NbZero, 14);
    EXPECT_EQ(segs[0].StopIndex, 6);
    EXPECT_EQ(segs[0].Intensity, (5 + 9 * 40) / 10);
    SEGMENT onlyReferences;
    onlyReferences.FirstReferenceIndex = 1;
    onlyReferences.LastReferenceIndex = 9;
    // A highlight of zero length still yields a segment, so result and input keep matching
    // positions. It carries the reference range 1..9, which thus comes from the whole 0..640 and
    // not from the highlight; its other fields keep their defaults.
    EXPECT_EQ(segs[1], onlyReferences);
    const std::vector<HIGHLIGHT> shown = SegmentsAsHighlights(segs, 64);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].EndIndex, 640);
    EXPECT_EQ(shown[0].SpectroColor, 0x80FFFFu);
    EXPECT_EQ(shown[0].SpectroOn, 1);
}

TEST(TeachingFile, LayoutAndUtf16Bytes)
{
    SEGMENT a;
    a.StartIndex = 3;
    a.Spectro[19] = -7;
    SEGMENT b;
    b.EndIndex = 9;
    const QDateTime when(QDate(2026, 12, 16), QTime(9, 5, 7));
    const QString text = BuildTeachingFileText({a, b}, QStringLiteral("lesson.txt"), when);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(),
              2 + 3 + 2 * 30 + 1); // two empty lines, three header lines, two segments, the last line end
    EXPECT_EQ(lines[0], QString());
    EXPECT_EQ(lines[2], u"Teaching version=\"1.0\"");
    EXPECT_EQ(lines[3], u"CreationDate=\"Wednesday, December 16, 2026 time 09h 05m 07s\" ");
    EXPECT_EQ(lines[4], u"TextFilename=\"lesson.txt\"");
    EXPECT_EQ(lines[5], QString());
    EXPECT_EQ(lines[6], u"Segment=\"0\"");
    EXPECT_EQ(lines[9], u"StartIndex=\"3\"");
    EXPECT_EQ(lines[34], u"Spectro19=\"-7\"");
    EXPECT_EQ(lines[35], QString());
    EXPECT_EQ(lines[36], u"Segment=\"1\"");
    EXPECT_TRUE(text.endsWith(QStringLiteral("Spectro19=\"0\"\r\n")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.seg"));
    QString error;
    ASSERT_TRUE(WriteTeachingFile(path, text, error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Two bytes for each UTF-16 unit and nothing more, which also rules out line ends changed on
    // writing.
    EXPECT_EQ(bytes.size(), text.size() * 2);
    EXPECT_EQ(bytes.left(4), QByteArray("\r\0\n\0", 4)); // no byte-order mark
    EXPECT_FALSE(WriteTeachingFile(dir.filePath(QStringLiteral("no/such/t.seg")), text, error));
}
