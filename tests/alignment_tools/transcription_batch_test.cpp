// The drivers of repeated transcription: speech stretches between pauses, the sound files of a
// folder that a batch takes, and the files it writes (never over the source recording).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "alignment/transcription_batch.h"
#include "common/signal_kit.h"

using namespace qv::tools;

namespace {

PcmChannelView View(const std::vector<int16_t>& s)
{
    PcmChannelView v;
    v.data = reinterpret_cast<const uint8_t*>(s.data());
    v.frames = uint32_t(s.size());
    return v;
}

void Append(std::vector<int16_t>& s, const std::vector<int16_t>& more)
{
    s.insert(s.end(), more.begin(), more.end());
}

// Steps of 20 ms (320 samples at 16 kHz), given as '0' (pause) and '1' (speech). With a shortest
// pause of 100 ms a pause window is c = 5 steps; a pause needs more than c windows whose pause share
// exceeds the percentage, and its times carry the windows' half-width c / 2 = 2 steps.
std::vector<int32_t> Steps(std::initializer_list<std::pair<char, int>> runs)
{
    std::vector<int32_t> out;
    for (const auto& [kind, count] : runs)
        out.insert(out.end(), size_t(count), kind == '0' ? 0 : 1);
    return out;
}

TEST(SpeechStretches, TheSpeechBetweenAndAroundThePausesOfTheClassifiedSteps)
{
    using Spans = std::vector<std::pair<uint32_t, uint32_t>>;
    struct Case {
        const char* what;
        std::vector<int32_t> steps;
        Spans expected; // milliseconds from the range's start
    };
    const Case cases[] = {
        // The opening pause (steps 0..19) ends when the window at step 18 holds 2 pause steps of 5:
        // (18 + 2) x 20 = 400 ms. The second starts at the window of step 38 (3 pause steps of 5):
        // (38 + 2 + 2) x 20 = 840 ms, and ends at the window of step 58: (58 + 2) x 20 = 1200 ms; the
        // speech after it runs to the end of the range (80 steps, 1600 ms).
        {"two pauses", Steps({{'0', 20}, {'1', 20}, {'0', 20}, {'1', 20}}), Spans{{400, 840}, {1200, 1600}}},
        {"three pauses", Steps({{'0', 20}, {'1', 20}, {'0', 20}, {'1', 20}, {'0', 20}, {'1', 20}}),
         Spans{{400, 840}, {1200, 1640}, {2000, 2400}}},
        // Windows over a pause of c steps exceed the percentage only c / 2 + 1 times: no pause.
        {"pause of c steps", Steps({{'0', 20}, {'1', 20}, {'0', 5}, {'1', 20}, {'0', 20}, {'1', 20}}),
         Spans{{400, 1340}, {1700, 2100}}},
        // Speech from the range's start to the first pause (from (18 + 2 + 2) x 20 = 440 ms) and from
        // the last pause's end ((38 + 2) x 20 = 800 ms) to the range's end.
        {"speech before the first and after the last pause", Steps({{'1', 20}, {'0', 20}, {'1', 20}}),
         Spans{{0, 440}, {800, 1200}}},
        {"speech without a pause", Steps({{'1', 30}}), Spans{{0, 600}}},
        {"silence only", Steps({{'0', 30}}), Spans{}},
        {"no step", {}, Spans{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindSpeechStretches(c.steps, 16000, 320, 100, 50), c.expected) << c.what;
    // The percentage: with 80 %, the window of step 38 (60 %) opens no pause yet; that of step 39
    // (80 %) is not above it either, the one of step 40 (100 %) is. The pauses end at the windows of
    // steps 16 and 56 (80 %).
    EXPECT_EQ(FindSpeechStretches(Steps({{'0', 20}, {'1', 20}, {'0', 20}, {'1', 20}}), 16000, 320, 100, 80),
              (Spans{{360, 880}, {1160, 1600}}));
}

TEST(BatchFiles, SameExtensionAnyCaseAndTheSourceIsNeverAnOutput)
{
    QTemporaryDir dir;
    for (const char* name : {"a.MP4", "b.mp4", "c.wav", "d.mp4.txt", "e.Mp4"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QStringList listed = ListBatchSounds(dir.filePath("a.MP4"));
    ASSERT_EQ(listed.size(), 3);
    EXPECT_TRUE(listed[0].endsWith("a.MP4"));
    EXPECT_TRUE(listed[1].endsWith("b.mp4"));
    EXPECT_TRUE(listed[2].endsWith("e.Mp4"));
    EXPECT_TRUE(ListBatchSounds(dir.filePath("d.mp4.txt")).isEmpty());

    const BatchOutputs mp4 = BatchOutputsFor(dir.filePath("b.mp4"));
    EXPECT_EQ(mp4.dataFile, dir.filePath("b.qv2"));
    EXPECT_EQ(mp4.wave, dir.filePath("b.wav"));
    const BatchOutputs wav = BatchOutputsFor(dir.filePath("c.wav"));
    EXPECT_EQ(wav.dataFile, dir.filePath("c.qv2"));
    EXPECT_TRUE(wav.wave.isEmpty());
}

} // namespace
