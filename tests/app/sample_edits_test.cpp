// Sample-block edits and the block table, run against a stand-in for the panes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/audio_buffer.h"
#include "app/audio_buffer_core.h"
#include "app/main_frame_edits.h"
#include "app/waveform_summary.h"
#include "eeg/audio_buffer_eeg.h"
#include "platform/message_box.h"
#include "synthesis/audio_buffer_synthesis.h"

namespace {

// The panes as the edits see them: a selection and the analysis pane's block flag.
struct FakePanes : IAudioBufferViewSink {
    // The range is half-open and counted in frames: 1000 and 2000 cover frames 1000 to 1999. Equal
    // values stand for an empty selection, which the block tests use to insert without replacing.
    uint32_t begin = 0, end = 0;
    // True by default so that the edits go ahead; a test sets it to false to see an edit refused.
    bool block = true;
    int inverted = 0;
    void OnSampleMemoryResized(uint32_t, uint32_t) override {}
    bool GetViewSelection(uint32_t& b, uint32_t& e) override
    {
        b = begin;
        e = end;
        return true;
    }
    bool IsBlockDefined() override { return block; }
    uint32_t DefaultDurationSeconds() override { return 2; }
    // Counted, so that a test can tell one notice per inversion from several.
    void OnPolarityInverted() override { ++inverted; }
};

// Gives each test its own work arrays, block table and panes, and hooks them into the buffers. The
// hooks are static members of CAudioBufferCore, so they serve whatever buffers a test creates, and
// they have to be in place before the first edit.
class SampleEdits : public ::testing::Test {
protected:
    void SetUp() override
    {
        CAudioBufferCore::SetMainFrameEdits(&edits);
        CAudioBufferCore::SetViewSink(&panes);
        // The log outlives a single test. Emptying it here makes message 0 the first one that the
        // running test caused.
        qv::MessageLog::Clear();
    }
    void TearDown() override
    {
        // The hooks point at members of this fixture, which are destroyed after TearDown. Clearing
        // them keeps a static pointer from outliving its target.
        CAudioBufferCore::SetMainFrameEdits(nullptr);
        CAudioBufferCore::SetViewSink(nullptr);
    }
    // A freshly loaded 16-bit sound: memory and valid length are exactly the samples.
    void Load16(CAudioBufferCore& b, const std::vector<int16_t>& s, uint32_t rate, uint32_t channels = 1)
    {
        // The samples go through a zeroed byte block that is moved into the buffer, so the
        // caller's vector stays untouched. The vector counts samples, not frames: 100 values
        // loaded with two channels are 50 frames.
        CZeroedBlock<uint8_t> block;
        // A failed ASSERT leaves just this helper, not the test that called it, so the first
        // failure reported is the one to look at.
        ASSERT_TRUE(block.AssignZeroed(s.size() * 2));
        std::memcpy(block.data(), s.data(), s.size() * 2);
        ASSERT_TRUE(b.AdoptSamples(std::move(block), rate, channels, 2));
    }
    void Load8(CAudioBufferCore& b, const std::vector<uint8_t>& s, uint32_t rate, uint32_t channels = 1)
    {
        // 8-bit samples are unsigned with their middle at 128, so the zeroed block is not silence
        // until the samples are copied over it.
        CZeroedBlock<uint8_t> block;
        ASSERT_TRUE(block.AssignZeroed(s.size()));
        std::memcpy(block.data(), s.data(), s.size());
        ASSERT_TRUE(b.AdoptSamples(std::move(block), rate, channels, 1));
    }
    static std::vector<int16_t> Ramp(size_t n)
    {
        // Sample i holds i + 1, so a value found after an edit tells which position it came from,
        // and no sample of the ramp can be mistaken for inserted silence. The remainder keeps the
        // values within 16 bits.
        std::vector<int16_t> s(n);
        for (size_t i = 0; i < n; ++i)
            s[i] = int16_t(i % 30000 + 1);
        return s;
    }
    static int16_t At(const CAudioBufferCore& b, size_t i)
    {
        // The index counts samples, not frames: in stereo, channel c of frame f is at 2 * f + c.
        // The bytes are copied out because the buffer hands out byte memory, which should not be
        // read through an int16_t pointer.
        int16_t v;
        std::memcpy(&v, b.Samples() + 2 * i, 2);
        return v;
    }

    CMainFrameEdits edits;
    FakePanes panes;
};

} // namespace

TEST_F(SampleEdits, DeletionKeepsWholeSecondsWithSilenceAfterTheSound)
{
    CAudioBufferCore b;
    // One second exactly. Cutting 1000 frames leaves 21050 valid ones, while the memory stays at
    // the whole second of 22050.
    Load16(b, Ramp(22050), 22050);
    panes.begin = 1000;
    panes.end = 2000;
    b.DeleteSelection();
    EXPECT_EQ(b.m_whdr.dwBytesRecorded, 21050u * 2);
    EXPECT_EQ(b.m_nValidFrames, 21050u);
    EXPECT_EQ(b.m_nFrames, 22050u);
    // Frame 999 is the last before the cut and keeps its value. Frame 1000 now holds what was at
    // 2000, the first frame after the selection.
    EXPECT_EQ(At(b, 999), 1000);
    EXPECT_EQ(At(b, 1000), 2001);
    // The 1000 frames between the valid length and the end of the memory have to be zero, not left
    // over from the old sound.
    for (size_t i = 21050; i < 22050; ++i)
        ASSERT_EQ(At(b, i), 0);
}

TEST_F(SampleEdits, InsertedSilenceNeedsABlockAndGrowsTheSound)
{
    CAudioBufferCore b;
    Load16(b, Ramp(22050), 22050);
    panes.block = false;
    // With no block defined the call returns without changing the length.
    b.InsertSilence(0, 22050);
    EXPECT_EQ(b.m_nValidFrames, 22050u);
    panes.block = true;
    b.InsertSilence(0, 22050);
    EXPECT_EQ(b.m_nValidFrames, 44100u);
    // The sound is now 44100 frames, two full seconds, and the memory is 66150, three seconds.
    // Memory size therefore says nothing about the length of the sound; m_nValidFrames does.
    EXPECT_EQ(b.m_nFrames, 66150u);
    // The silence covers frames 0 to 22049, and the old first sample follows it at 22050.
    EXPECT_EQ(At(b, 22049), 0);
    EXPECT_EQ(At(b, 22050), 1);
}

// The whole-second padding of one edit must not become sound at the next.
TEST_F(SampleEdits, SuccessiveEditsNeverTakeInThePadding)
{
    CAudioBufferCore b;
    Load16(b, Ramp(1500), 1000); // 1.5 s
    panes.begin = 0;
    panes.end = 100;
    // 1500 frames at 1000 Hz end in the middle of a second, so an edit that pads to whole seconds
    // leaves frames behind the sound. If the next edit took the memory size for the length, the
    // count would grow from round to round.
    for (int i = 0; i < 5; ++i) {
        b.SilenceRange(0, 10);
        EXPECT_EQ(b.m_nValidFrames, 1500u);
        EXPECT_EQ(b.m_whdr.dwBytesRecorded, 3000u);
    }
    // The same selection is cut twice: first the original frames 0 to 99, then 100 to 199. The
    // sound now starts with the value 201 and has 1500 - 200 = 1300 frames.
    b.DeleteSelection();
    b.DeleteSelection();
    EXPECT_EQ(b.m_nValidFrames, 1300u);
    EXPECT_EQ(At(b, 0), 201);
    EXPECT_EQ(At(b, 1299), 1500);
    // The copy to the work arrays has to stop at the valid length too, giving 1300 words without
    // the padding.
    b.CopySamplesToWorkArrays();
    EXPECT_EQ(edits.m_editWords.size(), 1300u);
}

TEST_F(SampleEdits, SilenceTestReadsInPlace)
{
    CAudioBufferCore b;
    std::vector<int16_t> s(1000, 0);
    // A single sample of 3 is enough to make a range not silent. It sits at 500 so that the next
    // ranges can end just before it and start just after it.
    s[500] = 3;
    Load16(b, s, 1000);
    const uint32_t bytes = b.m_dwDataSize;
    EXPECT_EQ(b.IsRangeSilent(400, 600), 0);
    // The end is exclusive: 0 to 500 stops at sample 499 and is still silent.
    EXPECT_EQ(b.IsRangeSilent(0, 500), 1);
    EXPECT_EQ(b.IsRangeSilent(501, 1000), 1);
    // An unchanged size and sample show that the question was answered without rebuilding the
    // sound.
    EXPECT_EQ(b.m_dwDataSize, bytes);
    EXPECT_EQ(At(b, 500), 3);
}

TEST_F(SampleEdits, UndoRestoresTheExactSound)
{
    CAudioBufferCore b;
    Load16(b, Ramp(3000), 1000);
    // The backup must be taken before the edit; the restore below brings back this state.
    b.BackupSamples();
    panes.begin = 100;
    panes.end = 2000;
    b.DeleteSelection();
    // 1900 of the 3000 frames are cut. This is an ASSERT because the undo would prove nothing if
    // the deletion had not happened.
    ASSERT_EQ(b.m_nValidFrames, 1100u);
    b.RestoreSamplesBackup();
    EXPECT_EQ(b.m_nValidFrames, 3000u);
    // 3000 frames of 2 bytes: the undo brings back the exact size as well as the samples, with no
    // padding left by the edit.
    EXPECT_EQ(b.m_dwDataSize, 6000u);
    EXPECT_EQ(b.m_whdr.dwBufferLength, 6000u);
    for (size_t i = 0; i < 3000; ++i)
        ASSERT_EQ(At(b, i), int16_t(i + 1));
}

namespace {
// Panes that draw at once when told of a resize, as the layer pane's strip does: the summary they draw
// from is brought up to date from the buffer right then.
struct DrawingPanes : FakePanes {
    // Not owned. While it is null a notice is counted but nothing is drawn.
    const CAudioBufferCore* buffer = nullptr;
    CWaveformSummary summary;
    int notices = 0;
    void OnSampleMemoryResized(uint32_t, uint32_t) override
    {
        ++notices;
        if (buffer)
            summary.Update(*buffer);
    }
};
} // namespace

// The resize notice comes when the samples are in place, and under a revision of their own: a summary
// drawn at the notice, and brought up to date later, describes the sound the edit (or its undo) left,
// never the memory between the resize and the copy.
TEST_F(SampleEdits, PanesToldOfAResizeDrawTheSamplesTheEditLeft)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas in the table capture nothing and
        // get the buffer as their argument.
        void (*edit)(CAudioBufferCore&);
    };
    const Case cases[] = {
        {"undo of a sine fill", [](CAudioBufferCore& b) { b.FillSelectionWithSine(1000); }},
        {"undo of a silence", [](CAudioBufferCore& b) { b.SilenceRange(1000, 2000); }},
        {"undo of a deletion", [](CAudioBufferCore& b) { b.DeleteSelection(); }},
        {"undo of an insertion", [](CAudioBufferCore& b) { b.InsertSilence(1000, 2000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAudioBufferCore b;
        DrawingPanes drawing;
        drawing.begin = 1000;
        drawing.end = 2000;
        drawing.buffer = &b;
        // Hooked in before the sound is loaded, so that the drawing panes get the notices from the
        // load, the edit and the undo.
        CAudioBufferCore::SetViewSink(&drawing);
        // Alternating -100 and 100 puts both extremes in each column: 3000 frames over 30 columns
        // are 100 frames per column. A stretch of silence or sine left in the summary would show
        // up as a different minimum or maximum.
        std::vector<int16_t> quiet(3000);
        for (size_t i = 0; i < quiet.size(); ++i)
            quiet[i] = int16_t(i % 2 ? 100 : -100);
        Load16(b, quiet, 8000);
        // The summary holds the original sound before the edit, so the later updates start from a
        // filled summary and not from an empty one.
        drawing.summary.Update(b);
        b.BackupSamples();
        c.edit(b);
        b.RestoreSamplesBackup();
        // Without a notice nothing would have been drawn in the middle of the edit or undo, and
        // the checks below would pass without testing the order.
        EXPECT_GT(drawing.notices, 0);
        // Drawn again from the summary the panes keep: the quiet sound of +-100, in every column.
        drawing.summary.Update(b);
        ASSERT_EQ(drawing.summary.Frames(), 3000u);
        std::vector<WAVEMINMAX> columns;
        drawing.summary.GetColumns(0, 0, 3000, 30, columns);
        for (size_t k = 0; k < columns.size(); ++k) {
            EXPECT_EQ(columns[k].min, -100) << k;
            EXPECT_EQ(columns[k].max, 100) << k;
        }
        // The static hook must let go of the drawing panes before they go out of scope at the end
        // of this round.
        CAudioBufferCore::SetViewSink(&panes);
    }
}

// The edit itself, drawn at its resize notice: the summary holds the rebuilt sound (silence where the
// edit put it), not the memory before the copy.
TEST_F(SampleEdits, RebuiltSoundIsWhatThePanesDrawAtTheNotice)
{
    CAudioBufferCore b;
    DrawingPanes drawing;
    drawing.begin = 1000;
    drawing.end = 2000;
    drawing.buffer = &b;
    CAudioBufferCore::SetViewSink(&drawing);
    // A constant 5000 makes the two outcomes easy to tell apart: 0 where the silence went, 5000
    // where the old sound remains.
    std::vector<int16_t> loud(3000, 5000);
    Load16(b, loud, 8000);
    drawing.summary.Update(b);
    b.SilenceRange(1000, 2000);
    // Read before the next Update, so this is what the panes drew from inside the notice. A notice
    // sent ahead of the copy would leave something other than silence here.
    const WAVEMINMAX atNotice = drawing.summary.GetMinMax(0, 1000, 2000);
    EXPECT_EQ(atNotice.min, 0);
    EXPECT_EQ(atNotice.max, 0);
    drawing.summary.Update(b);
    EXPECT_EQ(drawing.summary.GetMinMax(0, 1000, 2000).max, 0);
    // The first 1000 frames lie outside the silenced range, and a minimum of 5000 shows that none
    // of them was touched.
    EXPECT_EQ(drawing.summary.GetMinMax(0, 0, 1000).min, 5000);
    CAudioBufferCore::SetViewSink(&panes);
}

TEST_F(SampleEdits, StereoPairTakesTheShorterLengthLeftFromTheLastFile)
{
    CAudioBufferCore b;
    Load16(b, std::vector<int16_t>(30000, 7), 10000);
    // The first sound has to be set aside before the next load replaces the samples. It becomes
    // the right channel, and the sound loaded after it becomes the left.
    b.KeepMonoForPairing();
    Load16(b, std::vector<int16_t>(20000, -5), 10000);
    b.CopyMonoToWorkArrays();
    b.BuildStereoFromPair();
    EXPECT_EQ(b.m_nChannels, 2u);
    EXPECT_EQ(b.m_nValidFrames, 20000u);
    // 20000 frames of two 2-byte samples. The last 10000 frames of the longer sound are dropped,
    // not paired with silence.
    EXPECT_EQ(b.m_whdr.dwBytesRecorded, 80000u);
    EXPECT_EQ(At(b, 0), -5);
    EXPECT_EQ(At(b, 1), 7);
    // Sample 39999 is the right channel of the last frame, 19999, so the pairing runs to the very
    // end.
    EXPECT_EQ(At(b, 39999), 7);
    // With two channels the second list of frame records must be as long as the first count says.
    EXPECT_EQ(b.m_frameRecords2.size(), b.m_nFrameRecords);
}

TEST_F(SampleEdits, DcShiftClipsAtTheSampleLimits)
{
    // One step is 50 units in a 16-bit sound: 32700 + 10 * 50 = 33200 is held at 32767. A step of
    // 700 makes 35000, which does not fit 16 bits itself, so the sum has to be formed in a wider
    // type before it is limited.
    const struct {
        int value;
        int16_t in, out;
    } cases16[] = {{1, 100, 150}, {-1, 100, 50}, {10, 32700, 32767}, {-10, -32700, -32768}, {700, 0, 32767}};
    for (const auto& c : cases16) {
        CAudioBufferCore b;
        Load16(b, {c.in, c.in}, 1000);
        b.ShiftDcOffset(c.value);
        EXPECT_EQ(At(b, 1), c.out) << c.value << " " << c.in;
    }
    // In an 8-bit sound a step is one unit, and the limits are 0 and 255: 250 + 10 gives 255 and 3
    // - 10 gives 0.
    const struct {
        int value;
        uint8_t in, out;
    } cases8[] = {{5, 128, 133}, {10, 250, 255}, {-10, 3, 0}};
    for (const auto& c : cases8) {
        CAudioBufferCore b;
        Load8(b, {c.in, c.in}, 1000, 2); // 8-bit stereo: both channels move
        b.ShiftDcOffset(c.value);
        EXPECT_EQ(b.Samples()[0], c.out);
        EXPECT_EQ(b.Samples()[1], c.out);
    }
    CAudioBufferCore st;
    Load16(st, {1000, 1000, 32760, -32760}, 1000, 2);
    // The two values belong to left and right. The last frame runs into both limits at once: 32760
    // + 50 stops at 32767 and -32760 - 50 at -32768.
    st.ShiftDcOffsetStereo(1, -1);
    EXPECT_EQ(At(st, 0), 1050);
    EXPECT_EQ(At(st, 1), 950);
    EXPECT_EQ(At(st, 2), 32767);
    EXPECT_EQ(At(st, 3), -32768);
}

TEST_F(SampleEdits, PolarityNegatesEveryValidSample)
{
    CAudioBufferCore b;
    // -32768 has no positive counterpart in 16 bits, so its negation is held at 32767. The four
    // samples are two stereo frames, and both channels are inverted.
    Load16(b, {-32768, 5, 0, -7}, 1000, 2);
    b.InvertPolarity();
    EXPECT_EQ(At(b, 0), 32767);
    EXPECT_EQ(At(b, 1), -5);
    EXPECT_EQ(At(b, 2), 0);
    EXPECT_EQ(At(b, 3), 7);
    // The panes are told once per call, not once per channel.
    EXPECT_EQ(panes.inverted, 1);
    CAudioBufferCore e;
    Load8(e, {0, 128, 100, 255}, 1000);
    // 8-bit samples are mirrored around 128, as 256 - v: 100 becomes 156, 255 becomes 1 and the
    // middle stays where it is.
    e.InvertPolarity();
    EXPECT_EQ(e.Samples()[0], 0);
    EXPECT_EQ(e.Samples()[1], 128);
    EXPECT_EQ(e.Samples()[2], 156);
    EXPECT_EQ(e.Samples()[3], 1);
}

TEST_F(SampleEdits, SineFillWritesTheTruncatedSine)
{
    CAudioBufferCore b;
    Load16(b, std::vector<int16_t>(100, 0), 8000);
    // 16 frames at 8000 Hz hold two periods of a 1000 Hz sine, eight samples each. The sine starts
    // at phase zero at the selection's first frame, wherever that lies in the sound.
    panes.begin = 10;
    panes.end = 26;
    b.FillSelectionWithSine(1000);
    const int16_t expected[] = {0, 2828, 3999, 2828, 0, -2828, -3999, -2828};
    EXPECT_EQ(At(b, 9), 0);
    // The zero crossings, at i = 0, 4, 8 and 12, may be off by one through rounding of the phase;
    // the other values must match exactly.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(At(b, 10 + i), expected[i % 8], i % 4 == 0 ? 1 : 0) << i;
    EXPECT_EQ(At(b, 26), 0);
    // Stereo: the sine in both channels.
    CAudioBufferCore st;
    Load16(st, std::vector<int16_t>(40, 0), 8000, 2);
    panes.begin = 0;
    panes.end = 20;
    st.FillSelectionWithSine(1000);
    // Samples 2 and 3 are both channels of frame 1. Equal values show that the phase advances per
    // frame, not per sample.
    EXPECT_EQ(At(st, 2), 2828);
    EXPECT_EQ(At(st, 3), 2828);
}

TEST_F(SampleEdits, PeakLevelUsesTheFirstChannelOnOneScale)
{
    // The levels agree with ten times the decimal logarithm of the largest magnitude, cut to a
    // whole number: 2000 gives 33.01 and so 33, 32768 gives 45.15 and so 45. Silence gives 0. In
    // the stereo case the 30000 of the right channel is ignored and the left channel's 10 gives
    // 10.
    const struct {
        std::vector<int16_t> samples;
        uint32_t channels;
        int level;
    } cases[] = {
        {{0, 2000, -100}, 1, 33}, {{0, 0, 0}, 1, 0}, {{-32768, 1}, 1, 45}, {{10, 30000, 10, 30000}, 2, 10}};
    for (const auto& c : cases) {
        CAudioBufferCore b;
        Load16(b, c.samples, 1000, c.channels);
        b.ComputePeakLevel(0, 1000);
        EXPECT_EQ(b.m_nPeakLevel, c.level);
    }
    CAudioBufferCore e;
    // The 8-bit value 0 is as far from the middle as 8 bits allow, and reaches the same 45 as
    // -32768 does in 16 bits.
    Load8(e, {128, 0, 128}, 1000);
    e.ComputePeakLevel(0, 3);
    EXPECT_EQ(e.m_nPeakLevel, 45);
    // A value no measurement left here: an empty range must keep it and not reset the level to 0.
    e.m_nPeakLevel = 12;
    e.ComputePeakLevel(2, 2);
    EXPECT_EQ(e.m_nPeakLevel, 12);
}

TEST_F(SampleEdits, ChannelCopiesRoundTripAndShift)
{
    CAudioBufferSynthesis b;
    Load16(b, {1, -1, 2, -2, 3, -3}, 1000, 2);
    // Channel 1 is the right one. The work words are unsigned, so -1, -2 and -3 show up as 0xFFFF,
    // 0xFFFE and 0xFFFD.
    b.CopyChannelToWorkArrays(1);
    ASSERT_EQ(edits.m_editWords, (std::vector<uint16_t>{0xFFFF, 0xFFFE, 0xFFFD}));
    // Here 0 means the left channel: samples 0, 2 and 4 take over the copied values, and the right
    // channel keeps its own.
    b.WriteChannelFromWorkArrays(0);
    EXPECT_EQ(At(b, 0), -1);
    EXPECT_EQ(At(b, 4), -3);
    EXPECT_EQ(At(b, 5), -3);
    // The mono buffer's sense is the other way round: non-zero writes the left channel.
    b.m_resynthBuffer = {9, 0, 8, 0};
    b.WriteChannelFromMonoBuffer(1);
    EXPECT_EQ(At(b, 0), 9);
    EXPECT_EQ(At(b, 2), 8);
    EXPECT_EQ(At(b, 4), -3); // the buffer held two samples only
}

// The edit case table: what each block command does with the selection and the block.
TEST_F(SampleEdits, BlockCommandsFollowTheirCaseTable)
{
    struct Case {
        const char* name;
        uint32_t selBegin, selEnd;
        size_t blockFrames;
        int command; // 0 replace, 1 overwrite
        uint32_t validAfter;
        // Pairs of frame and expected value. Positive values come from the ramp (frame f held f +
        // 1), negative ones from the block (its frame k is -(k + 1)), so a probe on either side of
        // a seam shows where the frame came from.
        std::vector<std::pair<size_t, int16_t>> probes;
    };
    // Replacing changes the length by the difference: 100 - 10 + 5 = 95 and 100 - 2 + 6 = 104.
    // Overwriting keeps 100 frames and writes the shorter of selection and block: three frames of
    // the six-frame block fit into 10 to 13, and a two-frame block leaves frames 12 to 19 as they
    // were.
    const Case cases[] = {
        {"replace shorter block", 10, 20, 5, 0, 95, {{9, 10}, {10, -1}, {14, -5}, {15, 21}}},
        {"replace longer block", 10, 12, 6, 0, 104, {{10, -1}, {15, -6}, {16, 13}}},
        {"overwrite longer block", 10, 13, 6, 1, 100, {{10, -1}, {12, -3}, {13, 14}}},
        {"overwrite shorter block", 10, 20, 2, 1, 100, {{11, -2}, {12, 13}, {19, 20}}},
        {"overwrite at the end", 98, 100, 5, 1, 100, {{98, -1}, {99, -2}}},
    };
    for (const Case& c : cases) {
        CAudioBufferCore b;
        Load16(b, Ramp(100), 1000);
        // The entry has the sound's own rate, width and channel count; a block in another format
        // is refused by a loaded buffer. Type 1 keeps its frames in m_blockWords, while the stereo
        // blocks further down use type 2 and m_blockDwords.
        BLOCKNAME& block = edits.m_blocks[7];
        block.Freq = 1000;
        block.NbByte = 2;
        block.NbChannel = 1;
        block.BlockType = 1;
        // The block table belongs to the fixture and carries over from one round to the next, so
        // the previous round's frames have to go first.
        edits.m_blockWords[7].clear();
        for (size_t i = 0; i < c.blockFrames; ++i)
            edits.m_blockWords[7].push_back(uint16_t(-int(i + 1)));
        panes.begin = c.selBegin;
        panes.end = c.selEnd;
        if (c.command == 0)
            b.ReplaceSelectionWithBlock(7);
        else
            b.OverwriteSelectionWithBlock(7);
        EXPECT_EQ(b.m_nValidFrames, c.validAfter) << c.name;
        for (const auto& [frame, value] : c.probes)
            EXPECT_EQ(At(b, frame), value) << c.name << " frame " << frame;
    }
}

TEST_F(SampleEdits, CopiedBlockKeepsItsFormatAndFrames)
{
    CAudioBufferCore b;
    // 100 values in two channels are 50 frames. The selection counts frames, so 5 to 8 covers
    // samples 10 to 15, with the values 11 to 16.
    Load16(b, Ramp(100), 1000, 2);
    panes.begin = 5;
    panes.end = 8;
    // Set before the copy, to show that copying fills in the format and the range but leaves the
    // entry's ID and name alone.
    edits.m_blocks[3].ID = 4;
    edits.m_blocks[3].Name = QStringLiteral("kept");
    b.CopySelectionToBlock(3);
    const BLOCKNAME& block = edits.m_blocks[3];
    EXPECT_EQ(block.StartIndex, 5);
    EXPECT_EQ(block.EndIndex, 8);
    EXPECT_EQ(block.Freq, 1000);
    EXPECT_EQ(block.NbChannel, 2);
    EXPECT_EQ(block.BlockType, 2);
    EXPECT_EQ(block.ID, 4);
    EXPECT_EQ(block.Name, QStringLiteral("kept"));
    ASSERT_EQ(edits.m_blockDwords[3].size(), 3u);
    // One word holds a stereo frame, left in the low half and right in the high half: 11 and 12
    // for frame 5.
    EXPECT_EQ(edits.m_blockDwords[3][0], (uint32_t(12) << 16) | 11u);
    EXPECT_EQ(edits.BlockLength(3), 3u);
    // Without a block defined in the analysis pane nothing is copied.
    panes.block = false;
    b.CopySelectionToBlock(4);
    EXPECT_TRUE(edits.m_blockDwords[4].empty());
    // An index outside the table gives length 0, so a caller may ask without a row being selected.
    EXPECT_EQ(edits.BlockLength(-1), 0u);
}

TEST_F(SampleEdits, BlockOfAnotherFormat)
{
    BLOCKNAME& block = edits.m_blocks[2];
    block.Freq = 1000;
    block.NbByte = 2;
    block.NbChannel = 2;
    block.BlockType = 2;
    // Two stereo frames: left 1 and right 2, then left 3 and right 4.
    edits.m_blockDwords[2] = {0x00020001u, 0x00040003u};

    // A sound holding samples is not reinterpreted in the block's format.
    CAudioBufferCore loaded;
    Load16(loaded, Ramp(50), 1000);
    // An empty selection, so the replacement removes nothing and the buffers' lengths depend on
    // the block alone.
    panes.begin = panes.end = 0;
    loaded.ReplaceSelectionWithBlock(2);
    EXPECT_EQ(qv::MessageLog::Messages().value(0),
              QStringLiteral("Block format not compatible with sound buffer!"));
    EXPECT_EQ(loaded.m_nChannels, 1u);
    EXPECT_EQ(loaded.m_nValidFrames, 50u);
    EXPECT_EQ(At(loaded, 49), 50);

    // An empty buffer takes the block's format.
    qv::MessageLog::Clear();
    CAudioBufferCore fresh;
    fresh.ReplaceSelectionWithBlock(2);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
    // Channels and rate now come from the block. Sample 3 is the right channel of the second
    // frame, hence 4.
    EXPECT_EQ(fresh.m_nChannels, 2u);
    EXPECT_EQ(fresh.m_nSampleRate, 1000u);
    EXPECT_EQ(fresh.m_nValidFrames, 2u);
    EXPECT_EQ(At(fresh, 3), 4);

    // Without a block defined in the analysis pane, the replacement is refused with its message.
    qv::MessageLog::Clear();
    // The buffer matches the block's format by now, so the missing pane block is the sole reason
    // for the refusal.
    panes.block = false;
    fresh.ReplaceSelectionWithBlock(2);
    EXPECT_EQ(
        qv::MessageLog::Messages().value(0),
        QStringLiteral("No block defined in the analysis window to be replaced by the selected block!"));
}

TEST_F(SampleEdits, WithoutMainWindowTheCopiesDoNothing)
{
    // The edits rebuild the sound by way of the main window's work arrays. Without them the buffer
    // has to stay as it was, and a sound can still be loaded.
    CAudioBufferCore::SetMainFrameEdits(nullptr);
    CAudioBufferCore b;
    Load16(b, Ramp(100), 1000);
    panes.begin = 0;
    panes.end = 50;
    b.DeleteSelection();
    b.SilenceRange(0, 50);
    EXPECT_EQ(b.m_nValidFrames, 100u);
    EXPECT_EQ(At(b, 0), 1);
}

TEST_F(SampleEdits, StereoSeparationRecoversTwoMixedSources)
{
    const size_t n = 20000;
    // Both channels carry both sources in different proportions. The largest possible sum is 3000
    // * (0.4 + 0.9) = 3900, well inside 16 bits.
    std::vector<int16_t> mix(2 * n);
    std::vector<double> s1(n), s2(n);
    for (size_t i = 0; i < n; ++i) {
        s1[i] = std::sin(2 * M_PI * 50 * i / 8000.0); // a sine
        s2[i] = ((i / 37) % 2) ? 1.0 : -1.0;          // a square wave
        mix[2 * i] = int16_t(3000 * (0.8 * s1[i] + 0.3 * s2[i]));
        mix[2 * i + 1] = int16_t(3000 * (0.4 * s1[i] + 0.9 * s2[i]));
    }
    CAudioBufferEeg b;
    Load16(b, mix, 8000, 2);
    b.SeparateStereoByIca();
    // Each output channel correlates with exactly one source.
    auto corr = [&](int channel, const std::vector<double>& s) {
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = 0; i < n; ++i) {
            const double x = At(b, 2 * i + channel);
            xy += x * s[i];
            xx += x * x;
            yy += s[i] * s[i];
        }
        // The magnitude is taken because this kind of separation leaves a source's sign and scale
        // open; dividing by both energies removes the scale.
        return std::abs(xy) / std::sqrt(xx * yy);
    };
    const double a = corr(0, s1), bb = corr(0, s2), c = corr(1, s1), d = corr(1, s2);
    // The order of the sources is open as well, so both pairings are tried. As a correlation is at
    // most 1, a product above 0.95 means that both channels of the pairing are above 0.95.
    EXPECT_GT(std::max(a * d, bb * c), 0.95) << a << " " << bb << " " << c << " " << d;
}

namespace {
// The pages and the resynthesis as the masking sees them.
struct FakeMasking : IMaskingServices {
    // Must point at the buffer being masked before PlayResynthesized runs, which reads its samples
    // and writes to its work buffer. Not owned.
    CAudioBufferSynthesis* buffer = nullptr;
    // -1 stands for no row selected in the block list.
    int selected = -1;
    // The calls in the order they came, with the arguments of the marks, so that one comparison
    // checks the whole sequence.
    std::vector<std::string> calls;
    int SelectedBlock() override { return selected; }
    void SetFreeSegmentationMarks(uint32_t b, uint32_t e, uint32_t step) override
    {
        calls.push_back("marks " + std::to_string(b) + " " + std::to_string(e) + " " + std::to_string(step));
    }
    void AutoGenerateFZeroSegments() override { calls.push_back("segments"); }
    void PlayResynthesized(uint32_t b, uint32_t e) override
    {
        calls.push_back("play");
        // The resynthesised range: the block's samples plus 1000.
        buffer->m_workBuffer.resize(size_t(e - b) * 2);
        for (uint32_t i = 0; i < e - b; ++i) {
            int16_t v;
            std::memcpy(&v, buffer->Samples() + 2 * (b + i), 2);
            v = int16_t(v + 1000);
            std::memcpy(buffer->m_workBuffer.data() + 2 * i, &v, 2);
        }
    }
    void DeleteAllSegments() override { calls.push_back("delete"); }
    void ClearAnalysisSelection() override { calls.push_back("clear"); }
};
} // namespace

TEST_F(SampleEdits, MaskingReplacesTheSpeechByTheResynthesisedBlock)
{
    FakeMasking masking;
    CAudioBufferSynthesis::SetMaskingServices(&masking);
    CAudioBufferSynthesis b;
    masking.buffer = &b;
    Load16(b, Ramp(200), 1000);
    BLOCKNAME& block = edits.m_blocks[1];
    block.Freq = 1000;
    block.NbByte = 2;
    block.NbChannel = 1;
    block.BlockType = 1;
    // 30 frames against a selection of 40: too short to cover the speech.
    edits.m_blockWords[1].assign(30, uint16_t(5));
    panes.begin = 100;
    panes.end = 140;

    // No row selected; then a block shorter than the selection: refused, sound unchanged.
    b.MaskSelectionWithBlock();
    masking.selected = 1;
    b.MaskSelectionWithBlock();
    EXPECT_EQ(qv::MessageLog::Messages(),
              (QStringList{QStringLiteral("No mask selected in the block list!"),
                           QStringLiteral("Mask duration is shorter than selected speech segment!\n"
                                          "Please select a longer masking segment.")}));
    EXPECT_EQ(At(b, 100), 101);

    edits.m_blockWords[1].assign(50, uint16_t(5));
    // Starts the record afresh, so the list below belongs to the accepted masking.
    masking.calls.clear();
    b.MaskSelectionWithBlock();
    // The marks are set over the selection for making the segments and cleared again before the
    // playback; the segments and the selection are removed after it.
    EXPECT_EQ(masking.calls, (std::vector<std::string>{"marks 100 140 50", "segments", "marks 0 0 0", "play",
                                                       "delete", "clear"}));
    EXPECT_EQ(At(b, 99), 100);
    EXPECT_EQ(At(b, 100), 1005);
    EXPECT_EQ(At(b, 139), 1005);
    EXPECT_EQ(At(b, 140), 141);
    EXPECT_EQ(b.m_nValidFrames, 200u);
    EXPECT_EQ(b.m_nResynthesisMode, 0);

    // A stereo sound is refused before anything changes.
    qv::MessageLog::Clear();
    CAudioBufferSynthesis st;
    masking.buffer = &st;
    Load16(st, Ramp(400), 1000, 2);
    b.m_nResynthesisMode = 1;
    st.MaskSelectionWithBlock();
    EXPECT_EQ(
        qv::MessageLog::Messages().value(0),
        QStringLiteral(
            "Cannot mask stereo signal!\n Please convert to mono...(Use the Transfer box reload command)"));
    // Sample 200 is the left channel of frame 100, where the selection starts.
    EXPECT_EQ(At(st, 200), 201);
    // The masking hook is static too and TearDown does not clear it, so it is released here before
    // the local object goes.
    CAudioBufferSynthesis::SetMaskingServices(nullptr);
}

// The buffer's own edits that change the number of samples move what is stamped on them (here the
// period marks, which the followers' registry moves itself), whichever command calls them; the undo
// puts the marks back with the samples. An edit that keeps the length moves nothing.
TEST_F(SampleEdits, EditsThatChangeTheLengthMoveTheStampedPositions)
{
    struct Case {
        const char* what;
        void (*edit)(CAudioBuffer&);
        std::vector<int32_t> marks;
    };
    // Selection [1000, 2000); block 0 is the first 1500 frames (500 longer than the selection).
    const Case cases[] = {
        {"deletion", [](CAudioBuffer& b) { b.DeleteSelection(); }, {500, 1500}}, // 1500 was on the cut
        {"insertion", [](CAudioBuffer& b) { b.InsertSilence(1000, 2000); }, {500, 2500, 3500}},
        {"replacement by a longer block", [](CAudioBuffer& b) { b.ReplaceSelectionWithBlock(0); },
         {500, 1500, 3000}},
        {"overwrite (same length)", [](CAudioBuffer& b) { b.OverwriteSelectionWithBlock(0); },
         {500, 1500, 2500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAudioBuffer b;
        Load16(b, Ramp(4000), 1000);
        // Block 0 is copied from the sound itself, so its format matches. The selection for the
        // edit is set afterwards.
        panes.begin = 0;
        panes.end = 1500;
        b.CopySelectionToBlock(0);
        panes.begin = 1000;
        panes.end = 2000;
        b.m_periodMarks = {500, 1500, 2500};
        // The count is kept beside the vector, and an edit has to update the two together.
        b.m_nPeriodMarks = 3;
        // Taken once the marks are set, since the undo has to bring them back with the samples,
        // including a mark that the deletion dropped.
        b.BackupSamples();
        c.edit(b);
        EXPECT_EQ(b.m_periodMarks, c.marks);
        EXPECT_EQ(b.m_nPeriodMarks, uint32_t(c.marks.size()));
        b.RestoreSamplesBackup();
        EXPECT_EQ(b.m_nValidFrames, 4000u);
        EXPECT_EQ(b.m_periodMarks, (std::vector<int32_t>{500, 1500, 2500}));
    }
}
