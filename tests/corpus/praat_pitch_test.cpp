// Praat Pitch files: the writer's text, the Fo it samples over a sound, the import of a Pitch file in
// both text forms and every encoding, and the imported track in force as the Fo of the sound.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

#include "analysis/fo_method.h"
#include "app/audio_buffer.h"
#include "corpus/praat_pitch_reader.h"
#include "corpus/praat_pitch_writer.h"
#include "display/screen_columns.h"
#include "tests/common/signal_kit.h"

namespace {

// Checks the Pitch writer and importer against each other and against text built by hand. Two
// builders produce the same frames in the long and the short text form, and a stub analysis turns
// each sample position into a predictable Fo. The tests take text or bytes through the importer
// into a track, compare frames, step and first frame time, and confirm that a refusal leaves the
// track as it was. The last test installs a track in an audio buffer, draws columns from it and
// samples it again with the writer, so import, analysis and export are checked as one chain.
QString PitchText(const QString& dx, const std::vector<std::vector<const char*>>& frames, int nx = -1)
{
    // A negative nx announces the true number of frames; any other value is written as given, so
    // that a header can contradict its body. dx stays text, which lets a test write 1e-2 or 0.0005
    // exactly as spelled.
    QString t =
        QStringLiteral("File type = \"ooTextFile\"\nObject class = \"Pitch 1\"\n\nxmin = 0 \nxmax = 1 \n"
                       "nx = %1 \ndx = ")
            .arg(nx < 0 ? static_cast<int>(frames.size()) : nx) +
        dx + QStringLiteral(" \nx1 = 0.02 \nceiling = 600 \nmaxnCandidates = 3 \nframes []: \n");
    for (size_t i = 0; i < frames.size(); ++i) {
        t += QStringLiteral("    frames [%1]:\n        intensity = 0.5 \n        nCandidates = %2 \n        "
                            "candidates []: \n")
                 .arg(i + 1)
                 .arg(frames[i].size());
        // Frequencies are text as well, so "120.7" reaches the importer with no rounding on the
        // way. The indexes written to the file start at 1, hence c + 1.
        for (size_t c = 0; c < frames[i].size(); ++c)
            t += QStringLiteral("            candidates [%1]:\n                frequency = %2 \n             "
                                "   strength = 0.9 \n")
                     .arg(c + 1)
                     .arg(QString::fromLatin1(frames[i][c]));
    }
    return t;
}

// The same Pitch in Praat's short text form: the numbers alone.
QString ShortPitchText(const QString& dx, const std::vector<std::vector<const char*>>& frames, int nx = -1)
{
    // With no labels, position alone gives a number its meaning. The order must stay that of the
    // long form: xmin 0, xmax 1, nx, dx, x1 0.02, ceiling 600, maxnCandidates 3.
    QString t = QStringLiteral("File type = \"ooTextFile\"\nObject class = \"Pitch 1\"\n\n0\n1\n%1\n")
                    .arg(nx < 0 ? static_cast<int>(frames.size()) : nx) +
                dx + QStringLiteral("\n0.02\n600\n3\n");
    for (const auto& frame : frames) {
        // A frame is its intensity, its number of candidates, then a frequency and a strength for
        // each. The count must match the pairs that follow, or the numbers after them would be
        // read in the wrong place.
        t += QStringLiteral("0.5\n%1\n").arg(frame.size());
        for (const char* f : frame)
            t += QString::fromLatin1(f) + QStringLiteral("\n0.9\n");
    }
    return t;
}

// An analysis whose Fo is the sample position / 10 and whose smoothing passes values straight on,
// so the sampled rows show where each was taken.
class PositionAnalysis : public IColumnAnalysis {
public:
    PositionAnalysis(uint32_t rate, uint32_t frames) : m_rate(rate), m_frames(frames) {}
    bool HasSound() const override { return m_frames > 0; }
    uint32_t SampleFrames() const override { return m_frames; }
    uint32_t SampleRate() const override { return m_rate; }
    int FftSize() const override { return 512; }
    // Comes back as m_nFoMaximum in the sampling test, which expects 450 there.
    int FZeroMax() const override { return 450; }
    bool BeginPass() override { return true; }
    void EndPass() override {}
    TRACKINGSELECTION SettingsAt(uint32_t) override { return {}; }
    int ComputeFZeroAtPosition(int position, int& intensity, int& zc, const TRACKINGSELECTION&, int&) override
    {
        intensity = zc = 0;
        // Integer division: sample 220 gives 22, and so do samples 221 to 229. The sampling test
        // allows for this loss in its tolerance.
        return position / 10;
    }
    int PushSmoothingValue(int fo) override { return fo; }
    int SmoothingDelay() const override { return 0; }

private:
    uint32_t m_rate, m_frames;
};

TEST(PraatPitchWriter, FileText)
{
    PRAATPITCHOUTPUT rows;
    // One Fo per row, with 0 for an unvoiced one; nx is taken from the number of rows.
    rows.m_arrFo = {0, 120, 121};
    rows.m_nFirstRowMs = 10;
    rows.m_nMsSampling = 10;
    // Milliseconds are written as seconds with three decimals: 2050 becomes 2.050, and the step of
    // 10 becomes 0.010.
    rows.m_nSoundMs = 2050;
    rows.m_nFoMaximum = 400;
    const QString text = CPraatPitchWriter::BuildPraatPitchText(rows);
    // Every line ends in CR LF, and the labels are the singular "frame" and "candidate", where
    // PitchText writes the plural.
    const QString head =
        QStringLiteral("File type = \"ooTextFile\"\r\nObject class = \"Pitch 1\"\r\n\r\nxmin = 0\r\n"
                       "xmax = 2.050\r\nnx = 3\r\ndx = 0.010\r\nx1 = 0.010\r\nceiling = 400\r\n"
                       "maxnCandidates = 1\r\nframe []: \r\n");
    EXPECT_TRUE(text.startsWith(head)) << text.left(300).toStdString();
    // Frame numbers start at 1, so frame 2 is the second row, 120. Each row has a single candidate
    // of strength 1.
    EXPECT_TRUE(text.contains(
        QStringLiteral("\tframe [2]:\r\n\t\tintensity = 0\r\n\t\tnCandidates = 1\r\n\t\tcandidate []:\r\n"
                       "\t\t\tcandidate [1]:\r\n\t\t\t\tfrequency = 120\r\n\t\t\t\tstrength = 1\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("strength = 1\r\n\r\n")));

    // Without rows the header is still complete: nx is 0 and the frame list is followed at once by
    // the closing blank line. The step of 1000 ms also shows a whole second written as 1.000.
    PRAATPITCHOUTPUT none;
    none.m_nSoundMs = 500;
    none.m_nMsSampling = 1000;
    const QString empty = CPraatPitchWriter::BuildPraatPitchText(none);
    EXPECT_TRUE(empty.contains(QStringLiteral("xmax = 0.500\r\nnx = 0\r\ndx = 1.000\r\n")));
    EXPECT_TRUE(empty.endsWith(QStringLiteral("frame []: \r\n\r\n")));

    // Written and imported again: the same track, x1 kept.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.Pitch"));
    // An empty string means success, for the writer as for the importer. The round trip also
    // proves that the importer accepts the writer's singular labels and CR LF line ends.
    ASSERT_EQ(CPraatPitchWriter::WritePraatPitchFile(path, rows), QString());
    PRAATPITCHTRACK track;
    ASSERT_EQ(CPraatPitchImport::ImportPraatPitchFile(path, track), QString());
    EXPECT_EQ(track.m_arrFo, (std::vector<int32_t>{0, 120, 121}));
    // The first row at 10 ms was written as x1 = 0.010 and is read back in seconds.
    EXPECT_DOUBLE_EQ(track.m_dFirstFrameTime, 0.010);
    EXPECT_EQ(track.m_strFileName, QStringLiteral("t.Pitch"));
    // The directory no/dir does not exist, so the writer must return a message. Its wording is
    // left open.
    EXPECT_FALSE(CPraatPitchWriter::WritePraatPitchFile(dir.filePath(QStringLiteral("no/dir/t.Pitch")), rows)
                     .isEmpty());
}

TEST(PraatPitchImport, FramesStepAndOffset)
{
    // Fo and step are both truncated to whole numbers, not rounded: 120.7 Hz gives 120, and a dx
    // of 0.0075 s, or 7.5 ms, gives a step of 7.
    struct Case {
        const char* name;
        QString text;
        std::vector<int32_t> fo;
        int32_t step;
    } cases[] = {
        {"truncated Hz", PitchText(QStringLiteral("0.01"), {{"0"}, {"120.7"}, {"121.2"}}), {0, 120, 121}, 10},
        {"7.5 ms step", PitchText(QStringLiteral("0.0075"), {{"100"}}), {100}, 7},
        {"exponent step", PitchText(QStringLiteral("1e-2"), {{"100"}}), {100}, 10},
        // Only the first candidate of each frame counts, however many follow it.
        {"several candidates",
         PitchText(QStringLiteral("0.01"), {{"150", "300", "75"}, {"0", "140"}, {"151"}}),
         {150, 0, 151},
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PRAATPITCHTRACK track;
        ASSERT_EQ(CPraatPitchImport::ParsePraatPitchText(c.text, track), QString());
        EXPECT_EQ(track.m_arrFo, c.fo);
        // The frame count must agree with the length of the Fo array, since the track holds both
        // separately.
        EXPECT_EQ(track.m_nFrameCount, static_cast<int32_t>(c.fo.size()));
        EXPECT_EQ(track.m_nFrameStep, c.step);
    }
    // x1 = 20 ms, step 10 ms: a time maps to the frame whose centre is nearest.
    PRAATPITCHTRACK track;
    ASSERT_EQ(CPraatPitchImport::ParsePraatPitchText(PitchText(QStringLiteral("0.01"), {{"1"}, {"2"}, {"3"}}),
                                                     track),
              QString());
    // The offset lets one integer division find the nearest frame. Half a step less x1, 5 - 20 =
    // -15, meets all three checks: 20 gives 5 / 10 = 0, 29 gives 14 / 10 = 1 and 40 gives 25 / 10
    // = 2.
    const auto frameAt = [&](int ms) { return (ms + track.m_nTimeOffset) / track.m_nFrameStep; };
    EXPECT_EQ(frameAt(20), 0);
    EXPECT_EQ(frameAt(29), 1);
    EXPECT_EQ(frameAt(40), 2);
}

TEST(PraatPitchImport, RefusalsKeepTheTrack)
{
    PRAATPITCHTRACK track;
    // The track starts with recognisable contents, so a parser that stored values before finding
    // the error would be caught.
    track.m_arrFo = {1, 2};
    track.m_nFrameCount = 2;
    track.m_nFrameStep = 10;
    track.m_strFileName = QStringLiteral("old.Pitch");
    const PRAATPITCHTRACK before = track;
    // Steps of 0.5 ms and of zero share one message: either would truncate to a step of 0 ms, and
    // a look-up such as frameAt divides by the step. For the short file the message names both
    // counts, 2 found and 3 announced.
    struct Case {
        const char* name;
        QString text;
        QString message;
    } cases[] = {
        {"step below 1 ms", PitchText(QStringLiteral("0.0005"), {{"100"}}),
         QStringLiteral("The time step of this Pitch file (dx) is below 1 ms: the file cannot be used.")},
        {"zero step", PitchText(QStringLiteral("0"), {{"100"}}),
         QStringLiteral("The time step of this Pitch file (dx) is below 1 ms: the file cannot be used.")},
        {"fewer frames than nx", PitchText(QStringLiteral("0.01"), {{"100"}, {"110"}}, 3),
         QStringLiteral(
             "This Pitch file holds 2 frames where its count (nx) announces 3: the file cannot be used.")},
        {"no nx", QStringLiteral("File type = \"ooTextFile\"\n"),
         QStringLiteral("This file is not a Praat Pitch text file.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same track goes through all the cases without being reset, so it must survive each
        // refusal in turn.
        EXPECT_EQ(CPraatPitchImport::ParsePraatPitchText(c.text, track), c.message);
        EXPECT_EQ(track.m_arrFo, before.m_arrFo);
        EXPECT_EQ(track.m_nFrameCount, before.m_nFrameCount);
        EXPECT_EQ(track.m_nFrameStep, before.m_nFrameStep);
    }
    EXPECT_FALSE(CPraatPitchImport::ImportPraatPitchFile(QStringLiteral("/no/such.Pitch"), track).isEmpty());
    // The file name belongs to the track in force, so a file that cannot be opened must not
    // replace it.
    EXPECT_EQ(track.m_strFileName, QStringLiteral("old.Pitch"));
}

TEST(PraatPitchWriter, SamplesTheSoundAtEveryStep)
{
    // At 22050 Hz a step of 10 ms is 220.5 samples, so positions must be computed from the row
    // number and not by adding a truncated step. At 8000 Hz, 2800013 samples in steps of 40 give
    // 70000 whole steps and 69999 rows. A sound of 100 samples at 16000 Hz lasts 6.25 ms, less
    // than its 20 ms step, and gives no rows.
    struct Case {
        const char* name;
        uint32_t rate, frames, ms;
        uint32_t stepUsed; // the step after bounding
    } cases[] = {
        {"step of a fraction of a sample", 22050, 66157, 10, 10},
        {"more rows than one block of columns", 8000, 40 * 70000 + 13, 5, 5},
        {"step below 5 ms", 16000, 16000, 2, 5},
        {"sound shorter than a step", 16000, 100, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PositionAnalysis analysis(c.rate, c.frames);
        const PRAATPITCHOUTPUT out = CPraatPitchWriter::SampleSoundFo(analysis, c.ms);
        EXPECT_EQ(out.m_nMsSampling, c.stepUsed);
        // The first row lies one step into the sound, not at time 0.
        EXPECT_EQ(out.m_nFirstRowMs, c.stepUsed);
        // The product is formed in 64 bits because frames times 1000 passes the 32-bit range from
        // 4294968 frames on. The quotient is truncated: 66157 frames at 22050 Hz give 3000 ms.
        EXPECT_EQ(out.m_nSoundMs, uint32_t(uint64_t(c.frames) * 1000 / c.rate));
        EXPECT_EQ(out.m_nFoMaximum, 450u);
        // Row k - 1 is step k, at sample trunc(rate k step / 1000), for every step before the end.
        const int64_t kEnd = int64_t(1000.0 * c.frames / (double(c.rate) * c.stepUsed));
        // In the first case 66157 samples hold 300.03 steps, so kEnd is 300 and 299 rows are
        // expected. When kEnd is 0 the maximum keeps the expected size from becoming -1.
        ASSERT_EQ(int64_t(out.m_arrFo.size()), std::max<int64_t>(0, kEnd - 1));
        for (size_t r = 0; r < out.m_arrFo.size(); ++r) {
            const double sample = double(c.rate) * double(r + 1) * c.stepUsed / 1000.0;
            // Dropping the fraction of a sample and then dividing by 10 in integers loses less
            // than 1 in total, so a larger difference means a wrong position. ASSERT stops at the
            // first bad row instead of reporting tens of thousands.
            ASSERT_LE(std::abs(double(out.m_arrFo[r]) - sample / 10.0), 1.0) << "row " << r;
        }
    }
}

TEST(PraatPitchImport, BothFormsInEveryEncodingGiveTheSameFrames)
{
    // The first frame tests two rules at once: 150.9 is truncated to 150, and its other
    // candidates, 300 and 75, are passed over.
    const std::vector<std::vector<const char*>> frames = {{"150.9", "300", "75"}, {"0", "140"}, {"151"}};
    const QString longText = PitchText(QStringLiteral("0.01"), frames);
    const QString shortText = ShortPitchText(QStringLiteral("0.01"), frames);
    const auto utf16 = [](const QString& text, bool bigEndian) {
        // The byte order mark comes first, FE FF for big-endian and FF FE for little-endian,
        // followed by each code unit in the same order.
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (QChar ch : text) {
            const char hi = char(ch.unicode() >> 8), lo = char(ch.unicode() & 0xFF);
            bytes.append(bigEndian ? hi : lo);
            bytes.append(bigEndian ? lo : hi);
        }
        return bytes;
    };
    // The text is plain ASCII, so its Latin-1 and UTF-8 bytes are the same and only the leading
    // mark sets the second case apart. In UTF-16 every other byte is zero, so the bytes cannot be
    // handled as a zero-terminated string.
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"long, 8-bit", longText.toLatin1()},
        {"long, UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + longText.toUtf8()},
        {"long, UTF-16 little-endian", utf16(longText, false)},
        {"long, UTF-16 big-endian", utf16(longText, true)},
        {"long, CR LF line ends", longText.toLatin1().replace("\n", "\r\n")},
        {"short, 8-bit", shortText.toLatin1()},
        {"short, UTF-16 little-endian", utf16(shortText, false)},
        {"short, UTF-16 big-endian", utf16(shortText, true)},
        {"short, CR LF line ends", shortText.toLatin1().replace("\n", "\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PRAATPITCHTRACK track;
        ASSERT_EQ(CPraatPitchImport::ReadPraatPitch(c.bytes, track), QString());
        EXPECT_EQ(track.m_arrFo, (std::vector<int32_t>{150, 0, 151}));
        EXPECT_EQ(track.m_nFrameCount, 3);
        EXPECT_EQ(track.m_nFrameStep, 10);
        // x1 has no label in the short form, so this also checks that it was picked from the right
        // position.
        EXPECT_DOUBLE_EQ(track.m_dFirstFrameTime, 0.02);
    }
}

TEST(PraatPitchImport, MoreRefusalsOfEitherForm)
{
    // Chopping 9 bytes removes the second candidate and the line end before it: the frame
    // announces two candidates but holds one, so it does not count and 0 frames are reported. The
    // binary case passes its length, 22, because the zero bytes would otherwise end the string
    // early. A word in place of the ceiling makes the whole file not a Pitch.
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"short form, step below 1 ms", ShortPitchText(QStringLiteral("0.0009"), {{"100"}}).toLatin1(),
         CPraatPitchImport::StepTooSmallMessage()},
        {"short form, fewer frames than nx",
         ShortPitchText(QStringLiteral("0.01"), {{"100"}, {"110"}}, 5).toLatin1(),
         QStringLiteral(
             "This Pitch file holds 2 frames where its count (nx) announces 5: the file cannot be used.")},
        {"short form, a frame cut inside its candidates",
         ShortPitchText(QStringLiteral("0.01"), {{"100", "200"}}).toLatin1().chopped(9),
         QStringLiteral(
             "This Pitch file holds 0 frames where its count (nx) announces 1: the file cannot be used.")},
        {"short form, a word among the numbers",
         ShortPitchText(QStringLiteral("0.01"), {{"100"}}).toLatin1().replace("\n600\n", "\nsix\n"),
         CPraatPitchImport::NotPitchMessage()},
        {"long form, a huge count and no frames",
         PitchText(QStringLiteral("0.01"), {}, 2000000000).toLatin1(),
         QStringLiteral("This Pitch file holds 0 frames where its count (nx) announces 2000000000: the file "
                        "cannot be used.")},
        {"another class",
         PitchText(QStringLiteral("0.01"), {{"100"}}).toLatin1().replace("Pitch 1", "Sound 2"),
         CPraatPitchImport::NotPitchMessage()},
        {"binary file", QByteArray("ooBinaryFile\x05Pitch\x00\x00\x00\x01", 22),
         QStringLiteral("This is a binary Praat file: save the Pitch from Praat as a text file.")},
        {"empty file", QByteArray(), CPraatPitchImport::NotPitchMessage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PRAATPITCHTRACK track;
        // Each case gets a fresh track holding one known frame, which the refusal must leave
        // alone.
        track.m_arrFo = {5};
        track.m_nFrameCount = 1;
        track.m_nFrameStep = 10;
        EXPECT_EQ(CPraatPitchImport::ReadPraatPitch(c.bytes, track), c.message);
        EXPECT_EQ(track.m_arrFo, (std::vector<int32_t>{5}));
        EXPECT_EQ(track.m_nFrameCount, 1);
    }
}

TEST(PraatPitchImport, AStepWithAFractionDoesNotDrift)
{
    // 2000 frames 7.5 ms apart from x1 = 20 ms; frame k holds 100 + k % 97.
    std::vector<std::string> values;
    // Neighbouring frames always hold different values, so landing one frame off is visible.
    for (int k = 0; k < 2000; ++k)
        values.push_back(std::to_string(100 + k % 97));
    // The frames keep pointers into the strings of values, so they are filled only once values is
    // complete: a push_back that reallocates could move the strings and leave the pointers
    // dangling. values must also outlive the PitchText call.
    std::vector<std::vector<const char*>> frames;
    for (const std::string& v : values)
        frames.push_back({v.c_str()});
    PRAATPITCHTRACK track;
    ASSERT_EQ(CPraatPitchImport::ParsePraatPitchText(PitchText(QStringLiteral("0.0075"), frames), track),
              QString());
    // The whole-millisecond step is 7, but looking frames up by it would drift: frame 1333 lies
    // 9997.5 ms after x1, and dividing by 7 would land on frame 1428, 95 frames too far.
    EXPECT_EQ(track.m_nFrameStep, 7);
    for (int k : {0, 1, 500, 1333, 1999}) {
        const double seconds = 0.02 + k * 0.0075;
        // A nudge of 3 ms stays within half a step, 3.75 ms, so the nearest frame must still be k.
        for (double nudge : {-0.003, 0.0, 0.003}) {
            const auto position = static_cast<int64_t>(std::lround((seconds + nudge) * 16000));
            EXPECT_EQ(PresetFo(2, position, 0, 16000, track), 100 + k % 97) << k << " " << nudge;
        }
    }
    // Frame 1999 is the last. One full step beyond it the track has no value, and the answer is 0
    // rather than the last Fo held on.
    EXPECT_EQ(PresetFo(2, std::lround((0.02 + 2000 * 0.0075) * 16000), 0, 16000, track), 0) << "past the end";
}

TEST(PraatPitchImport, InstalledTrackIsTheFoOfTheSound)
{
    CAudioBuffer buffer;
    // The vowel is made at 140 Hz, a value absent from the track, so an Fo measured from the sound
    // could not pass for an imported one.
    testkit::FillBuffer(buffer, testkit::Vowel(140.0, {{700, 80}, {1200, 90}, {2600, 120}}, 1.0, 16000),
                        16000);
    buffer.ResetFrameEngineForRate(16000);
    // 100 frames 10 ms apart from 5 ms: 120 Hz in the first half, unvoiced, then 200 Hz.
    std::vector<std::vector<const char*>> frames;
    // Frames 0 to 44 hold 120.6, frames 45 to 54 are unvoiced, and frames 55 to 99 hold 200.
    for (int k = 0; k < 100; ++k)
        frames.push_back({k < 45 ? "120.6" : k < 55 ? "0" : "200"});
    PRAATPITCHTRACK track;
    // PitchText always writes x1 = 0.02, so the text is altered before parsing. With x1 at 5 ms
    // the frame centres run from 5 to 995 ms and cover the whole second.
    ASSERT_EQ(CPraatPitchImport::ParsePraatPitchText(
                  PitchText(QStringLiteral("0.01"), frames).replace("x1 = 0.02", "x1 = 0.005"), track),
              QString());
    // The track is moved into the buffer and must not be read here afterwards.
    CPraatPitchImport::InstallPitchTrack(buffer, std::move(track));
    EXPECT_EQ(buffer.FZeroTracking, FOMETHOD_PRESET);
    EXPECT_EQ(buffer.FZeroPreset, 2);
    // The global and the current settings must name the preset as well as the buffer's own fields.
    EXPECT_EQ(buffer.m_globalSettings.FZeroTracking, FOMETHOD_PRESET);
    EXPECT_EQ(buffer.m_globalSettings.FZeroPreset, 2);
    EXPECT_EQ(buffer.m_currentSettings.FZeroPreset, 2);

    // The column pass the analysis pane draws from gives the track.
    CAudioBufferColumnAnalysis analysis(buffer);
    CScreenColumns columns;
    ASSERT_TRUE(columns.Allocate(256));
    // 16000 samples over 100 columns are 160 samples, or 10 ms, each, the same spacing as the
    // frames, so column numbers can be compared with frame numbers.
    ASSERT_EQ(ComputeScreenColumns(analysis, {0, 16000, 100}, columns), 99);
    // The columns tested keep at least two away from the changes at frames 45 and 55, so a shift
    // of one column does not decide the result.
    for (int i : {5, 20, 40})
        EXPECT_EQ(columns[size_t(i)].ColumnFZero, 120) << i;
    for (int i : {47, 52})
        EXPECT_EQ(columns[size_t(i)].ColumnFZero, 0) << i;
    for (int i : {58, 80, 98})
        EXPECT_EQ(columns[size_t(i)].ColumnFZero, 200) << i;

    // And the Pitch writer samples it back.
    const PRAATPITCHOUTPUT out = CPraatPitchWriter::SampleSoundFo(analysis, 10);
    // One second in steps of 10 ms holds 100 steps, and rows exist for steps 1 to 99. Row 20 is
    // therefore taken at 210 ms, in the 120 Hz part, and row 90 at 910 ms, in the 200 Hz part.
    ASSERT_EQ(out.m_arrFo.size(), 99u);
    EXPECT_EQ(out.m_arrFo[20], 120u);
    EXPECT_EQ(out.m_arrFo[90], 200u);
}

} // namespace
