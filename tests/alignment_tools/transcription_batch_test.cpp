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

TEST(SpeechStretches, PausesAndTheEdgesOfTheRangeBoundTheStretches)
{
    const int rate = 16000;
    std::vector<int16_t> s = testkit::Sine(200, 0.6, rate); // speech from the very first sample
    Append(s, testkit::Silence(0.6, rate));
    Append(s, testkit::Sine(300, 1.0, rate)); // from 1.2 to 2.2 s
    Append(s, testkit::Silence(0.6, rate));
    Append(s, testkit::Sine(250, 0.6, rate)); // up to the last sample
    const auto stretches = FindSpeechStretches(View(s), rate, 0, uint32_t(s.size()), 250, 50);
    ASSERT_EQ(stretches.size(), 3u);
    EXPECT_EQ(stretches[0].first, 0u);
    EXPECT_NEAR(double(stretches[0].second) / rate, 0.6, 0.2);
    EXPECT_NEAR(double(stretches[1].first) / rate, 1.2, 0.2);
    EXPECT_NEAR(double(stretches[1].second) / rate, 2.2, 0.2);
    EXPECT_NEAR(double(stretches[2].first) / rate, 2.8, 0.2);
    EXPECT_EQ(stretches[2].second, uint32_t(s.size()));

    // A pause shorter than the minimum cuts nothing, and leading silence gives no stretch (a pause
    // too close to the end to be measured stays in the last stretch).
    std::vector<int16_t> t = testkit::Silence(0.6, rate);
    Append(t, testkit::Sine(200, 0.6, rate));
    Append(t, testkit::Silence(0.1, rate));
    Append(t, testkit::Sine(200, 0.6, rate));
    Append(t, testkit::Silence(0.6, rate));
    const auto one = FindSpeechStretches(View(t), rate, 0, uint32_t(t.size()), 250, 50);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(double(one[0].first) / rate, 0.6, 0.2);
    EXPECT_EQ(one[0].second, uint32_t(t.size()));
    EXPECT_TRUE(FindSpeechStretches(View(t), rate, 10, 10, 250, 50).empty());

    // A short utterance with no pause at all is one stretch; a silent range has none.
    const std::vector<int16_t> word = testkit::Sine(220, 0.8, rate);
    const auto whole = FindSpeechStretches(View(word), rate, 0, uint32_t(word.size()), 250, 50);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0], std::make_pair(0u, uint32_t(word.size())));
    const std::vector<int16_t> quiet = testkit::Silence(2.0, rate);
    EXPECT_TRUE(FindSpeechStretches(View(quiet), rate, 0, uint32_t(quiet.size()), 250, 50).empty());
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
