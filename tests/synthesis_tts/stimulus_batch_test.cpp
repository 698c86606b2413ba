// Batch files of stimulus continua: blocks and their elements, the exclusive and refused ranges, the
// stimulus file names, the three parameter segments; and a real batch of 2 Fo x 2 duration steps
// over a spoken sentence's last vowel, each stimulus's Fo measured by Praat.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

#include "app/audio_buffer.h"
#include "corpus/text_conversions.h"
#include "platform/speech_voices.h"
#include "synthesis/resynthesis.h"
#include "synthesis/speech_layers.h"
#include "synthesis/stimulus_batch.h"
#include "tests/common/peer_tools.h"
#include "tests/common/praat_pitch.h"
#include "tests/common/signal_kit.h"

// A block ends at its "</SaveFileName>". An element the block lacks is taken from the first later
// place in the text that has it, never from an earlier one. The duration's start is written with
// the tag "StartDuratio", which fills StartDuration.
TEST(StimulusBatch, BlocksTakeMissingElementsFromLaterBlocks)
{
    const QString text = QStringLiteral(
        "<Text>first</Text><StartFZero>100</StartFZero><EndFZero>200</EndFZero><StepFZero>50</StepFZero>"
        "<RelativeDuration>Yes</RelativeDuration><Save>Yes</Save><SaveFileName>one</SaveFileName>\n"
        "<StartFZero> -7x</StartFZero><StartDuratio>30</StartDuratio><Save>No</Save><SaveFileName>two</SaveFileName>\n"
        "<EndDuration>90</EndDuration><Text>after the last block</Text>");
    const std::vector<STIMULUSBLOCK> blocks = ParseStimulusBatch(text);
    ASSERT_EQ(blocks.size(), 2u); // text after the last "</SaveFileName>" is no block
    EXPECT_EQ(blocks[0].Text, QStringLiteral("first"));
    EXPECT_EQ(blocks[0].StartFZero, 100);
    EXPECT_EQ(blocks[0].StartDuration, 30); // from the second block
    EXPECT_EQ(blocks[0].EndDuration, 90);   // from the text after it
    EXPECT_TRUE(blocks[0].RelativeDuration);
    EXPECT_TRUE(blocks[0].Save);
    EXPECT_EQ(blocks[0].SaveFileName, QStringLiteral("one"));
    EXPECT_EQ(blocks[1].Text, QStringLiteral("after the last block"));
    // Number text is read leniently: in " -7x" the leading blank is skipped and reading stops at
    // the x, which leaves -7.
    EXPECT_EQ(blocks[1].StartFZero, -7);
    // The only EndFZero, 200, stands in the first block. The search does not go backwards, so the
    // second block gets 0.
    EXPECT_EQ(blocks[1].EndFZero, 0);
    EXPECT_FALSE(blocks[1].Save);
    // Like EndFZero, the first block's "Yes" is not carried forward: a missing yes/no element
    // reads as false.
    EXPECT_FALSE(blocks[1].RelativeDuration);
    EXPECT_EQ(blocks[1].SaveFileName, QStringLiteral("two"));
    // Without a closing "</SaveFileName>" there is no block at all, whatever other elements the
    // text has.
    EXPECT_TRUE(ParseStimulusBatch(QStringLiteral("<Text>no end</Text>")).empty());
}

TEST(StimulusBatch, RangesHaveExclusiveEndsAndRefuseEndlessSteps)
{
    struct Case {
        int start, end, step;
        bool ok;
        std::vector<int> values;
    };
    // A start at or past the end is an accepted empty range, even with step 0. A step of 0 or less
    // is refused only where start lies below end, because such a range would never reach its end.
    const Case cases[] = {
        {100, 200, 50, true, {100, 150}},
        {100, 100, 10, true, {}},
        {200, 100, 10, true, {}},
        {200, 100, 0, true, {}},
        {100, 200, 0, false, {}},
        {100, 200, -5, false, {}},
        {0, 3, 1, true, {0, 1, 2}},
        {INT_MIN, INT_MAX, 1, false, {}},
        {0, kMaxStimulusSteps, 1, true, {}},
        {0, kMaxStimulusSteps + 1, 1, false, {}},
        {INT_MAX - 10, INT_MAX, 6, true, {INT_MAX - 10, INT_MAX - 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end << " by " << c.step);
        // The 42 is a leftover value: the comparison below passes only if the call empties the
        // vector first, also when it refuses the range.
        std::vector<int> values{42};
        // For the case ending at INT_MAX, the value after INT_MAX - 4 would be INT_MAX + 2, past
        // what an int holds, so the steps have to stop without forming it in an int.
        EXPECT_EQ(StimulusSteps(c.start, c.end, c.step, values), c.ok);
        // The longest accepted range has no values listed in its case, so only their number is
        // checked. The difference is taken in 64 bits, as the extreme ranges do not fit an int.
        if (c.values.empty() && c.ok && c.end - int64_t(c.start) == kMaxStimulusSteps)
            EXPECT_EQ(values.size(), size_t(kMaxStimulusSteps));
        else
            EXPECT_EQ(values, c.values);
    }
}

// Slashes and backslashes in the save name turn into underscores while dots stay, so "../../etc/x"
// becomes the plain file name part ".._.._etc_x". An empty save name still gives a name, starting
// with a blank.
TEST(StimulusBatch, FileNamesStayInTheFolder)
{
    const QString folder = QStringLiteral("/data/batch/");
    struct Case {
        const char* saveName;
        const char* expected;
    };
    const Case cases[] = {
        {"stim", "/data/batch/stim 180 Hz 250 ms 0 dB Gl 12-3.wav"},
        {"", "/data/batch/ 180 Hz 250 ms 0 dB Gl 12-3.wav"},
        {"../../etc/x", "/data/batch/.._.._etc_x 180 Hz 250 ms 0 dB Gl 12-3.wav"},
        {"a\\b", "/data/batch/a_b 180 Hz 250 ms 0 dB Gl 12-3.wav"},
        {"/abs", "/data/batch/_abs 180 Hz 250 ms 0 dB Gl 12-3.wav"},
    };
    for (const Case& c : cases) {
        const QString name = StimulusFileName(folder, QString::fromLatin1(c.saveName), 180, 250, 0, 12, 3);
        EXPECT_EQ(name, QString::fromLatin1(c.expected)) << c.saveName;
        // path() drops the last slash, so it is added back before comparing. A separator left in
        // the save name would show up here as a different folder.
        EXPECT_EQ(QFileInfo(name).path() + u'/', folder) << c.saveName;
    }
    EXPECT_TRUE(StimulusFileName(folder, QStringLiteral("s"), 100, 90, -6, 0, 0).endsWith(u" -6 dB Gl 0-0.wav"));
}

TEST(StimulusBatch, SegmentsOfOneCombination)
{
    // A 120 ms item at 10 kHz; relative duration 30 gives 150 ms, absolute 30 gives 30 ms.
    for (const bool relative : {true, false}) {
        // 1200 samples at 10000 Hz last 120 ms. The Fo runs from 130 to 180 over them, while
        // duration and intensity are given one value each.
        const STIMULUSSEGMENTS s = MakeStimulusSegments(1000, 2200, 10000, 130, 180, 30, relative, -3);
        EXPECT_EQ(s.duration.StartValue, relative ? 150 : 30);
        EXPECT_EQ(s.duration.EndValue, s.duration.StartValue);
        EXPECT_EQ(s.duration.Type, SEGMENT_TIME_ABS);
        EXPECT_EQ(s.duration.Start, 1);
        EXPECT_EQ(s.fo.Type, SEGMENT_FZERO);
        EXPECT_EQ(s.fo.StartValue, 130);
        EXPECT_EQ(s.fo.EndValue, 180);
        EXPECT_EQ(s.fo.Start, 1);
        EXPECT_EQ(s.intensity.Type, SEGMENT_INTENSITY);
        EXPECT_EQ(s.intensity.Start, 0);
        EXPECT_EQ(s.intensity.StartValue, -3);
        // All three segments must cover the same samples, since together they describe one change
        // to one item.
        for (const SEGMENTITEM* item : {&s.fo, &s.duration, &s.intensity}) {
            EXPECT_EQ(item->Deep, 60);
            EXPECT_EQ(item->Selected, 0);
            EXPECT_EQ(item->StartSampleIndex, 1000);
            EXPECT_EQ(item->EndSampleIndex, 2200);
        }
    }
}

namespace {
// Takes a copy because nth_element reorders its input. An even count gives the upper of the two
// middle values, index 2 of 4. The input must not be empty.
double Median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}
} // namespace

// The batch of 2 Fo x 2 duration steps over the last vowel of a spoken sentence: four files with
// their names, and in each Praat hears the Fo target over the end of the item within 3 %.
TEST(StimulusBatch, FourStimuliHeardByPraat)
{
    QV_REQUIRE_TOOL("praat");
    const QString praat = QStandardPaths::findExecutable(QStringLiteral("praat"));
    const QString dir = QString::fromStdString(testkit::TempDir());
    // Ends are exclusive, so 181 and 401 lie just above the last wanted values, 180 and 400, and
    // intensity 0 to 1 gives the single value 0. RelativeDuration is left out and reads as false,
    // which makes the durations absolute.
    const QString text = QStringLiteral("<Text>We saw the sea</Text><StartFZero>100</StartFZero><EndFZero>181</EndFZero>"
                                        "<StepFZero>80</StepFZero><StartDuratio>200</StartDuratio><EndDuration>401</EndDuration>"
                                        "<StepDuration>200</StepDuration><StartIntensity>0</StartIntensity>"
                                        "<EndIntensity>1</EndIntensity><StepIntensity>1</StepIntensity><Save>Yes</Save>"
                                        "<SaveFileName>sea</SaveFileName>");
    const std::vector<STIMULUSBLOCK> blocks = ParseStimulusBatch(text);
    ASSERT_EQ(blocks.size(), 1u);
    std::vector<int> fos, durations, intensities;
    ASSERT_TRUE(StimulusBlockSteps(blocks[0], fos, durations, intensities));
    EXPECT_EQ(fos, (std::vector<int>{100, 180}));
    EXPECT_EQ(durations, (std::vector<int>{200, 400}));

    // The item: the last vowel of the spoken sentence.
    qv::SpeechOutput speech;
    ASSERT_TRUE(qv::SpeakToMemory(QStringLiteral("gmw/en-US"), blocks[0].Text, 0, speech));
    CLayerBank bank;
    // Only the phone layer is asked for. No language is set, so no table relabels the phones and
    // IsIpaVowel can look at their IPA labels.
    SPEECHLAYERREQUEST r;
    r.text = blocks[0].Text;
    r.phoneLayer = 0;
    // Multiplying before dividing keeps the milliseconds: 33075 samples at 22050 Hz give 1500,
    // where dividing first would give 1000.
    r.soundMs = uint32_t(speech.samples.size() * 1000 / speech.rate);
    BuildSpeechLayers(bank, SpeechEventsFromOutput(speech), r);
    int vowel = -1;
    // Walks back from the last phone and stops at the first vowel met; vowel stays -1 if there is
    // none.
    for (int i = bank[0].GetSize() - 1; i >= 0 && vowel < 0; --i)
        if (CTextConversions::IsIpaVowel(bank[0][i].text))
            vowel = i;
    ASSERT_GE(vowel, 0);
    const uint32_t rate = speech.rate;
    const uint32_t s = TimeToSample(ReadTimeText(bank[0][vowel].start), rate);
    const uint32_t e = TimeToSample(ReadTimeText(bank[0][vowel].end), rate);

    CAudioBuffer b;
    testkit::FillBuffer(b, speech.samples, int(rate));
    // The analysis settings a 22050 Hz sound gets when it is opened.
    b.ResetFrameEngineForRate(rate);
    TRACKINGSELECTION record;
    // The current settings are read first, so that writing the record back changes only the three
    // fields set here.
    b.GetAnalysisParams(record);
    record.LogNbPointProcess = 10;
    record.ProcessMultFactor = 18;
    record.FZeroTracking = 0;
    b.SetAnalysisParams(record, 0);
    // Each glide starts at 120 Hz, so the target 100 makes the Fo fall and 180 makes it rise.
    const int startFo = 120;
    QStringList written;
    for (const int fo : fos)
        for (const int d : durations) {
            const STIMULUSSEGMENTS made = MakeStimulusSegments(s, e, rate, startFo, fo, d, false, 0);
            RESYNTHESISOUTPUT out;
            QString error;
            // The whole sound is rendered, not just the item. What comes before the item keeps its
            // length, so the item still begins at s in the output.
            ASSERT_TRUE(RenderResynthesis(b, {made.fo, made.duration, made.intensity}, RESYNTHESISSETTINGS{}, 0,
                                          b.m_nValidFrames, out, &error))
                << qPrintable(error);
            const QString path = StimulusFileName(dir + u'/', blocks[0].SaveFileName, fo, d, 0, 0, 0);
            ASSERT_TRUE(SaveResynthesisWave(path, out, &error)) << qPrintable(error);
            written << QFileInfo(path).fileName();
            // Over the last third of the stretched item the heard Fo follows the target glide.
            const auto track = testkit::PraatPitch(praat, QStringLiteral("To Pitch (ac): 0, 75, 15, \"no\", 0.03, 0.45, 0.01, 0.35, 0.14, 600"),
                                                   dir, path);
            // In the output the item lasts d milliseconds, whatever it lasted when spoken, so its
            // end is counted from t0 and not taken from e.
            const double t0 = double(s) / rate, t1 = t0 + d / 1000.0;
            std::vector<double> heard, wanted;
            for (const testkit::PitchPoint& p : track) {
                const double x = (p.time - t0) / (t1 - t0);
                // Skips unvoiced frames, which have no Fo, and those at the item's very end. For
                // 200 ms this leaves 62 ms, about six frames at Praat's automatic 10 ms step for a
                // 75 Hz floor, enough for the check of more than three.
                if (p.fo <= 0 || x < 0.66 || x > 0.97)
                    continue;
                heard.push_back(p.fo);
                // The target is read off the straight line at the frame's own position: towards
                // 180 Hz, x = 0.8 gives 120 + 60 * 0.8 = 168 Hz. Using the same frames for both
                // lists keeps the medians comparable when some are skipped.
                wanted.push_back(startFo + (fo - startFo) * x);
            }
            SCOPED_TRACE(testing::Message() << fo << " Hz " << d << " ms");
            ASSERT_GT(heard.size(), 3u);
            // Comparing medians keeps a single frame heard an octave off from deciding the result.
            // At a wanted 168 Hz the tolerance is about 5 Hz.
            EXPECT_NEAR(Median(heard), Median(wanted), 0.03 * Median(wanted));
        }
    // The order follows the loops, with Fo outside and duration inside.
    EXPECT_EQ(written, (QStringList{QStringLiteral("sea 100 Hz 200 ms 0 dB Gl 0-0.wav"),
                                    QStringLiteral("sea 100 Hz 400 ms 0 dB Gl 0-0.wav"),
                                    QStringLiteral("sea 180 Hz 200 ms 0 dB Gl 0-0.wav"),
                                    QStringLiteral("sea 180 Hz 400 ms 0 dB Gl 0-0.wav")}));
    // Counts the files on disk as well, since equal names would have overwritten each other and
    // left fewer than four.
    EXPECT_EQ(QDir(dir).entryList({QStringLiteral("sea *.wav")}).size(), 4);
}
