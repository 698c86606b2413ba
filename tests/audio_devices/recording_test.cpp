// Recording into memory with the live display, and disk recording, from the file-fed input device.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <vector>

#include "app/audio_buffer.h"
#include "audio_io/disk_recorder.h"
#include "audio_io/playback_engine.h"
#include "common/peer_tools.h"
#include "common/signal_kit.h"
#include "platform/wave_device.h"

namespace {

// Frame counts written out below are at this rate: 8000 frames are one second of sound, 2000 a
// quarter, and for 16-bit mono one second takes 16000 bytes.
constexpr int kRate = 8000;

// A WAVE file read with code of the test's own: its format fields and data bytes.
struct WaveRead {
    // Stays false on an early return, although some of the fields may have been filled by then. It
    // becomes true when a data chunk is reached after a format chunk.
    bool ok = false;
    uint16_t channels = 0, bits = 0;
    uint32_t rate = 0;
    uint32_t riffSize = 0;
    // Bytes on disk. A finished file has riffSize + 8 equal to this, because the RIFF size leaves
    // out the four-byte id and the size field itself.
    uint64_t fileSize = 0;
    std::vector<int16_t> samples;
};

// The bytes go through uint8_t so that a char of 0x80 or more is not sign-extended over the
// others. The top byte is widened to uint32_t before the shift, because as an int it could
// overflow. Bytes 40 1F 00 00 give 0x1F40 = 8000.
uint32_t Le32(const char* p)
{
    return uint8_t(p[0]) | uint8_t(p[1]) << 8 | uint8_t(p[2]) << 16 | uint32_t(uint8_t(p[3])) << 24;
}

// Walks the chunks from the front and returns at the first data chunk, so chunks after it are not
// looked at. A data chunk ahead of the format chunk gives its samples but leaves ok false.
WaveRead ReadWave(const QString& path)
{
    WaveRead w;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return w;
    const QByteArray b = f.readAll();
    w.fileSize = uint64_t(b.size());
    // The first 12 bytes are the RIFF id, the size and the WAVE id; the chunks start after them.
    if (b.size() < 12 || b.left(4) != "RIFF" || b.mid(8, 4) != "WAVE")
        return w;
    w.riffSize = Le32(b.constData() + 4);
    qsizetype at = 12;
    bool haveFmt = false;
    while (at + 8 <= b.size()) {
        const QByteArray id = b.mid(at, 4);
        const uint32_t size = Le32(b.constData() + at + 4);
        const qsizetype body = at + 8;
        // A chunk that claims more bytes than the file still has ends the read with ok false, so a
        // header whose data size exceeds what was written fails the tests.
        if (body + qsizetype(size) > b.size())
            return w;
        if (id == "fmt ") {
            w.channels = uint16_t(uint8_t(b[body + 2]) | uint8_t(b[body + 3]) << 8);
            w.rate = Le32(b.constData() + body + 4);
            w.bits = uint16_t(uint8_t(b[body + 14]) | uint8_t(b[body + 15]) << 8);
            haveFmt = true;
        } else if (id == "data") {
            // The size is in bytes and the samples are read as 16-bit whatever the bits field
            // says, so the tests check that field separately.
            w.samples.resize(size / 2);
            std::memcpy(w.samples.data(), b.constData() + body, w.samples.size() * 2);
            w.ok = haveFmt;
            return w;
        }
        // Chunks start at even offsets: one of 5 bytes is followed by a pad byte that its size
        // does not count.
        at = body + size + (size & 1);
    }
    return w;
}

// What the engine reports of a live take.
struct LiveNotify : IPlaybackNotify {
    // Half-open pieces [from, to) in the order they were drawn, which Contiguous relies on.
    std::vector<std::pair<uint32_t, uint32_t>> drawn;
    std::vector<uint32_t> screens;
    std::vector<uint64_t> elapsed;
    int meterCalls = 0;
    bool ended = false;
    // Runs inside DrawLiveRange, after the piece has been noted, so a test can act on the engine
    // in the middle of a take while the recording call is still on the stack.
    std::function<void(uint32_t)> onDraw;
    // The upper pane's shown range, when the test gives one.
    std::optional<UpperPaneGeometry> pane;
    bool GetUpperPaneGeometry(UpperPaneGeometry& geometry) override
    {
        // Without a pane the caller's geometry is left untouched and false is returned. That is
        // the state of a test that never sets `pane`.
        if (pane)
            geometry = *pane;
        return pane.has_value();
    }
    void BeginLiveDisplay(uint32_t screenStart, uint32_t) override { screens.push_back(screenStart); }
    void DrawLiveRange(uint32_t from, uint32_t to) override
    {
        drawn.emplace_back(from, to);
        if (onDraw)
            onDraw(to);
    }
    void ShowElapsedTime(uint64_t samples) override { elapsed.push_back(samples); }
    void UpdateLevelMeters(const uint8_t*, uint32_t bytes) override
    {
        ++meterCalls;
        // The meters get at most 1024 bytes a call, and this holds for stereo takes as well as
        // mono ones.
        EXPECT_LE(bytes, 1024u);
    }
    void EndLiveDisplay() override { ended = true; }
    // The upper pane's scroll offsets asked for.
    std::vector<int> scrolls;
    void SetUpperPaneScroll(int offset) override { scrolls.push_back(offset); }
    // The lower pane's shown range, and the first samples it was scrolled to.
    uint32_t lowerFirst = 0, lowerWidth = 0;
    std::vector<uint32_t> lowerPages;
    uint32_t LowerPaneFirstSample() override { return lowerFirst; }
    uint32_t LowerPaneWidth() override { return lowerWidth; }
    // Moves lowerFirst along with noting the page, so the engine's next query sees the new page
    // and finds the next right edge from there. With a fixed lowerFirst the same edge would seem
    // passed again and again.
    bool ScrollLowerPaneTo(uint32_t first) override
    {
        lowerPages.push_back(lowerFirst = first);
        return false;
    }
    // The drawn pieces follow each other without gap or overlap.
    bool Contiguous(uint32_t from) const
    {
        // Pieces {0,400},{400,800} pass from 0; {0,400},{300,800} fail because 300 is not where
        // the first ended. An empty piece fails too. An empty list passes, which is why the
        // callers also assert that something was drawn.
        for (const auto& [a, b] : drawn) {
            if (a != from || b <= a)
                return false;
            from = b;
        }
        return true;
    }
};

// The device selections and the g_ flags live outside the test objects, so the fixture sets them
// before a test and gives the selections back after it. UseSource must be called before a take
// that records.
class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = QString::fromStdString(testkit::TempDir());
        qv::SelectOutputDevice(QStringLiteral("null"));
        // 1 is also the value a finished take must leave behind, as the record mode test checks.
        g_StopSound = 1;
        g_RecordBufferFull = 0;
        g_RecordPaused = 0;
    }
    void TearDown() override
    {
        qv::SelectOutputDevice(QString());
        qv::SelectInputDevice(QString());
    }
    // A source file of `seconds` of a tone at kRate, chosen as the input device.
    std::vector<int16_t> UseSource(double seconds, int channels = 1)
    {
        // A numbered file per call keeps a later case from writing over the source of an earlier
        // one. The returned samples are interleaved for stereo, in the same layout as the memory,
        // so the two can be compared directly.
        std::vector<int16_t> s = testkit::Sine(440.0, seconds, kRate);
        // The right channel has a tone of its own, so swapped or mixed channels fail the
        // comparison.
        if (channels == 2)
            s = testkit::Interleave(s, testkit::Sine(550.0, seconds, kRate, 4000.0));
        const QString path = dir + QStringLiteral("/source%1.wav").arg(++sources);
        // EXPECT rather than ASSERT: a failing ASSERT returns without a value, which a function
        // returning a vector does not allow.
        EXPECT_TRUE(testkit::WriteWave16(path.toStdString(), s, kRate, channels));
        qv::SelectInputDevice(QStringLiteral("file:") + path);
        return s;
    }
    QString dir;
    int sources = 0;
};

// Valid for memory of 16-bit samples, as the tests here set up. The pointer goes to interleaved
// samples, not frames: frame n of a stereo sound starts at index 2n. The buffer keeps ownership.
const int16_t* Samples(CAudioBuffer& audio)
{
    return reinterpret_cast<const int16_t*>(audio.Samples());
}

// ---- recording into memory ----

TEST_F(RecordingTest, TakeFillsTheMemoryWithTheSourceAndDrawsEveryFrameOnce)
{
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        // 1.2 seconds of source against one second of memory: the take must end because the memory
        // is full, with 1600 source frames left over.
        const std::vector<int16_t> source = UseSource(1.2, channels);
        CAudioBuffer audio;
        ASSERT_TRUE(audio.SetFormatAndAllocate(0, kRate, channels, 2, 1));
        audio.m_nRecordMode = 1; // stop when the memory is full
        LiveNotify notify;
        CPlaybackEngine engine(audio, &notify);
        // A three-second screen is longer than the memory, so the memory fills before a screen
        // does.
        engine.m_nLiveDisplaySeconds = 3;
        // Returns once the take is over, so the checks below see the final state. The first
        // argument 1 records; the replay test passes 0.
        engine.RecordWithAnalysis(1, 0, audio.m_nFrames);

        EXPECT_EQ(audio.m_nValidFrames, uint32_t(kRate));
        // The count is in samples, so it is multiplied by the channels: 16000 for stereo.
        EXPECT_TRUE(std::equal(Samples(audio), Samples(audio) + kRate * channels, source.begin()));
        EXPECT_TRUE(notify.Contiguous(0));
        // Needed beside Contiguous, which accepts an empty list, and before back(), which needs an
        // element.
        ASSERT_FALSE(notify.drawn.empty());
        EXPECT_EQ(notify.drawn.back().second, uint32_t(kRate));
        EXPECT_TRUE(std::is_sorted(notify.elapsed.begin(), notify.elapsed.end()));
        EXPECT_GT(notify.meterCalls, 0);
        EXPECT_TRUE(notify.ended);
        EXPECT_EQ(engine.PlayState(), PLAYSTATE_IDLE);
        EXPECT_FALSE(CPlaybackEngine::IsBusy());
        uint32_t position = 0;
        EXPECT_FALSE(engine.GetDevicePosition(position)) << "the input device stays open";
    }
}

TEST_F(RecordingTest, RecordModesEndTheTakeWhereTheyShould)
{
    struct Case {
        const char* name;
        int mode;
        uint32_t memorySeconds;
        int stopAfterMs; // 0: no stop request
        // Bounds instead of one count where timing decides. The one-shot take may run up to 2000
        // frames past its 8000-frame screen. A stop at 400 ms falls near frame 3200 and must leave
        // between 800 and 8000.
        uint32_t minValid, maxValid;
    };
    const Case cases[] = {
        {"stop after: the memory full", 1, 1, 0, kRate, kRate},
        {"one shot: the first screen full", 3, 2, 0, kRate, kRate + kRate / 4},
        {"loop: the whole memory after a wrap", 2, 1, 1500, kRate, kRate},
        {"stop request mid-take", 1, 2, 400, kRate / 10, kRate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three seconds outlast the longest memory of the cases, so no take ends for want of
        // input.
        const std::vector<int16_t> source = UseSource(3.0);
        CAudioBuffer audio;
        ASSERT_TRUE(audio.SetFormatAndAllocate(0, kRate, 1, 2, c.memorySeconds));
        audio.m_nRecordMode = c.mode;
        LiveNotify notify;
        CPlaybackEngine engine(audio, &notify);
        // With a one-second screen the one-shot take ends halfway through its two-second memory,
        // and the loop case, with one second of memory, begins a screen with each sweep.
        engine.m_nLiveDisplaySeconds = 1;
        // The timer has to be set before the recording call, which does not return until the take
        // ends. It fires from the events handled during that call. For the loop, 1500 ms is about
        // 12000 frames, halfway through the second sweep.
        if (c.stopAfterMs)
            QTimer::singleShot(c.stopAfterMs, [&] { engine.StopPlayRecord(); });
        engine.RecordWithAnalysis(1, 0, audio.m_nFrames);
        EXPECT_GE(audio.m_nValidFrames, c.minValid);
        EXPECT_LE(audio.m_nValidFrames, c.maxValid);
        // The loop is checked apart from the other modes because the memory then no longer begins
        // with the source's first frame.
        if (c.mode == 2) {
            // The second sweep overwrote the start of the memory with what came next.
            ASSERT_GE(notify.screens.size(), 2u);
            EXPECT_TRUE(std::equal(Samples(audio), Samples(audio) + 400, source.begin() + kRate));
        } else {
            // The valid length differs from case to case, so just the frames the take reports as
            // valid are compared.
            EXPECT_TRUE(std::equal(Samples(audio), Samples(audio) + audio.m_nValidFrames, source.begin()));
        }
        EXPECT_EQ(engine.PlayState(), PLAYSTATE_IDLE);
        // A finished take puts the flag back to the value SetUp gave it, whether it ended by
        // itself or on request.
        EXPECT_EQ(g_StopSound.load(), 1);
    }
}

TEST_F(RecordingTest, PauseAndResumeContinueAtTheFrameWhereTheTakeStopped)
{
    const std::vector<int16_t> source = UseSource(1.5);
    CAudioBuffer audio;
    ASSERT_TRUE(audio.SetFormatAndAllocate(0, kRate, 1, 2, 1));
    audio.m_nRecordMode = 1;
    LiveNotify notify;
    CPlaybackEngine engine(audio, &notify);
    bool paused = false;
    uint32_t pausedAt = 0;
    // Pauses from within the drawing of the first piece that ends past frame 2000, a quarter of a
    // second in. The `paused` flag keeps later pieces from toggling again.
    notify.onDraw = [&](uint32_t to) {
        if (!paused && to > 2000) {
            paused = true;
            // Inside the lambda a failing ASSERT leaves the lambda and not the test. The take then
            // goes on, and the resume timer is not set.
            ASSERT_EQ(engine.TogglePause(), 1);
            EXPECT_EQ(engine.PlayState(), PLAYSTATE_PAUSED);
            pausedAt = to;
            // The recording call is still running when this fires 300 ms later. Nothing else in
            // the test resumes the take.
            QTimer::singleShot(300, [&] { engine.TogglePause(); });
        }
    };
    engine.RecordWithAnalysis(1, 0, audio.m_nFrames);
    // Without this a take that never drew past frame 2000 would pass with no pause at all.
    ASSERT_TRUE(paused);
    EXPECT_GT(pausedAt, 0u);
    EXPECT_EQ(audio.m_nValidFrames, uint32_t(kRate));
    // No frame of the source is lost or repeated across the pause.
    EXPECT_TRUE(std::equal(Samples(audio), Samples(audio) + kRate, source.begin()));
}

TEST_F(RecordingTest, TakeIsCapturedAtTheInputVolumeOfEachChannel)
{
    struct Case {
        const char* name;
        int channels;
        uint32_t volume; // left level in the low word, right in the high word
    };
    // A level is a fraction of 0xFFFF, so 0x4000 is 16384 / 65535, slightly over a quarter: a
    // sample of 10000 becomes 2500.
    const Case cases[] = {
        {"full volume keeps the source", 1, qv::kFullOutputVolume},
        {"a quarter of the level", 1, 0x4000u | 0x4000u << 16},
        {"silent input", 1, 0},
        {"stereo: left full, right at a quarter", 2, 0xFFFFu | 0x4000u << 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int16_t> source = UseSource(1.1, c.channels);
        CAudioBuffer audio;
        ASSERT_TRUE(audio.SetFormatAndAllocate(0, kRate, c.channels, 2, 1));
        audio.m_nRecordMode = 1;
        LiveNotify notify;
        CPlaybackEngine engine(audio, &notify);
        qv::SetInputVolume(c.volume);
        engine.RecordWithAnalysis(1, 0, audio.m_nFrames);
        // Restored straight after the take and ahead of the ASSERT below, which would otherwise
        // leave the test early with the changed volume still set for the tests that follow.
        qv::SetInputVolume(qv::kFullOutputVolume);
        ASSERT_EQ(audio.m_nValidFrames, uint32_t(kRate));
        const int16_t* got = Samples(audio);
        // Mismatches are counted, so that a wrong level gives one failure and not up to 16000.
        int wrong = 0;
        for (int i = 0; i < kRate * c.channels; ++i) {
            // In stereo the odd indexes are the right channel and take the high word. The rest,
            // including the whole of a mono take, use the low word.
            const int64_t level = c.channels == 2 && i % 2 == 1 ? c.volume >> 16 : c.volume & 0xFFFF;
            // Scaled toward zero: a quarter of -3 is 0, not -1.
            const int64_t expected = int64_t(source[size_t(i)]) * level / 0xFFFF;
            wrong += got[i] != expected;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(RecordingTest, ReplayDrawsTheSoundWithoutChangingIt)
{
    const std::vector<int16_t> source = testkit::Sine(300.0, 0.5, kRate);
    CAudioBuffer audio;
    testkit::FillBuffer(audio, source, kRate, 1);
    LiveNotify notify;
    CPlaybackEngine engine(audio, &notify);
    engine.RecordWithAnalysis(0, 0, audio.m_nValidFrames);
    EXPECT_TRUE(notify.Contiguous(0));
    ASSERT_FALSE(notify.drawn.empty());
    // The last drawn piece may end up to 400 frames, 50 ms, before the end of the 4000-frame
    // sound, so 3600 is enough.
    EXPECT_GE(notify.drawn.back().second, uint32_t(source.size()) - 400);
    EXPECT_EQ(audio.m_nValidFrames, uint32_t(source.size()));
    // The comparison covers the whole sound, not just the part that was drawn.
    EXPECT_TRUE(std::equal(source.begin(), source.end(), Samples(audio)));
}

TEST_F(RecordingTest, RefusedDeviceLeavesNothingOpenAndTheSoundAsItWas)
{
    // The input file is stereo; the memory asks for mono.
    UseSource(0.3, 2);
    CAudioBuffer audio;
    const std::vector<int16_t> sound = testkit::Sine(200.0, 0.25, kRate);
    testkit::FillBuffer(audio, sound, kRate, 1);
    LiveNotify notify;
    CPlaybackEngine engine(audio, &notify);
    engine.RecordWithAnalysis(1, 0, audio.m_nFrames);
    // The call itself returns nothing that is checked here; the refusal shows in this text and in
    // the untouched state that follows.
    EXPECT_FALSE(audio.m_szMmError.isEmpty());
    EXPECT_TRUE(notify.drawn.empty());
    EXPECT_EQ(engine.PlayState(), PLAYSTATE_IDLE);
    EXPECT_FALSE(CPlaybackEngine::IsBusy());
    uint32_t position = 0;
    // A failing position query stands for a closed device, as it does after a completed take.
    EXPECT_FALSE(engine.GetDevicePosition(position));
    EXPECT_EQ(audio.m_nValidFrames, uint32_t(sound.size()));
    EXPECT_TRUE(std::equal(sound.begin(), sound.end(), Samples(audio)));
    // Nothing to record: an empty range returns at once.
    engine.RecordWithAnalysis(1, 5, 5);
    EXPECT_TRUE(notify.drawn.empty());
}

TEST_F(RecordingTest, RecordingOverARangeReplacesOnlyTheRange)
{
    struct Case {
        const char* name;
        int mode;
        // The take may not begin nearer to this sample than 16. With 1995 the limit is 2011, past
        // the asked 2000, so the take moves there; with 1984 it is exactly 2000 and nothing moves.
        // With nullopt no pane is reported and the start stays as asked.
        std::optional<uint32_t> shownBegin; // the upper pane's first shown sample
        uint32_t start, end;
        int stopAfterMs;      // 0: the take ends at the range's end
        uint32_t writtenFrom; // where the take lands
    };
    const Case cases[] = {
        {"stop after: the range holds the take", 1, std::nullopt, 2000, 4000, 0, 2000},
        {"a start within 16 samples of the shown begin moves to 16 after it", 1, 1995, 2000, 4000, 0, 2011},
        {"a start 16 samples after the shown begin stays", 1, 1984, 2000, 4000, 0, 2000},
        {"loop: the range starts again until the stop", 2, std::nullopt, 2000, 3000, 700, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int16_t> source = UseSource(3.0);
        // A different tone from the source's 440 Hz, so frames of the old sound and of the take
        // can be told apart.
        const std::vector<int16_t> sound = testkit::Sine(150.0, 1.0, kRate, 2000.0);
        CAudioBuffer audio;
        testkit::FillBuffer(audio, sound, kRate, 1);
        audio.m_nRecordMode = c.mode;
        LiveNotify notify;
        // 4000 samples over 400 columns at zoom 1, all of them visible, so the pane matters for
        // its first sample and not for scrolling.
        if (c.shownBegin)
            notify.pane =
                IPlaybackNotify::UpperPaneGeometry{*c.shownBegin, *c.shownBegin + 4000, 400, 40, 400, 1, 0};
        CPlaybackEngine engine(audio, &notify);
        if (c.stopAfterMs)
            QTimer::singleShot(c.stopAfterMs, [&] { engine.StopPlayRecord(); });
        ASSERT_EQ(engine.RecordIntoRange(1, c.start, c.end), 1);

        // The sound keeps its length, and everything outside the range its samples.
        ASSERT_EQ(audio.m_nValidFrames, uint32_t(sound.size()));
        const int16_t* s = Samples(audio);
        // For the start moved from 2000 to 2011 this includes frames 2000 to 2010: they lie in the
        // asked range but must keep the old sound.
        EXPECT_TRUE(std::equal(s, s + c.writtenFrom, sound.begin())) << "the take began early";
        EXPECT_TRUE(std::equal(s + c.end, s + sound.size(), sound.begin() + c.end))
            << "the take ran past the range";
        const uint32_t length = c.end - c.writtenFrom;
        if (c.mode != 2) {
            EXPECT_TRUE(std::equal(s + c.writtenFrom, s + c.end, source.begin()));
        } else {
            // A later sweep wrote over the first: the range starts with the source a whole number
            // of range lengths in.
            ASSERT_GE(notify.screens.size(), 2u);
            // A 700 ms stop comes after about 5600 frames, five sweeps of the 1000-frame range and
            // part of a sixth, so the sweep starts tried are those numbered 1 to 5.
            bool later = false;
            for (uint32_t k = 1; k < 6 && !later; ++k)
                later = std::equal(s + c.writtenFrom, s + c.writtenFrom + 200, source.begin() + k * length);
            EXPECT_TRUE(later);
        }
        EXPECT_EQ(engine.PlayState(), PLAYSTATE_IDLE);
        EXPECT_FALSE(CPlaybackEngine::IsBusy());
    }
}

TEST_F(RecordingTest, RangeTakeScrollsAZoomedUpperPaneAndGivesItsOffsetBack)
{
    // The pane shows [0, 8000) over 1600 columns at zoom 4, 400 of them visible: a page is 400
    // columns, 2000 samples, and the pane turns it once the position's column passes the visible part.
    struct Case {
        const char* name;
        int record;
        int zoom, scrollOffset;
        uint32_t start, end;
        // Offsets in the order asked for. Where the pane scrolled, the last entry is the offset it
        // had before the take, given back at the end.
        std::vector<int> scrolls;
        // Mirrored, offset 1200 shows the pane's first samples and 0 its last.
        bool rightToLeft = false;
    };
    // At 5 samples a column, a take over 100 to 7900 runs from column 20 to 1579 and passes 400,
    // 800 and 1200. Offset 800 shows columns 800 to 1199, samples 4000 to 5999, so a start at 5000
    // is visible and the first turn comes at column 1200.
    const Case cases[] = {
        {"a take scrolls a page at each threshold passed", 1, 4, 0, 100, 7900, {400, 800, 1200, 0}},
        {"a mirrored pane scrolls towards its left end", 1, 4, 1200, 100, 7900, {800, 400, 0, 1200}, true},
        {"a mirrored pane showing its end first turns to the page of the start",
         1,
         4,
         0,
         100,
         7900,
         {1200, 800, 400, 0},
         true},
        {"an unmirrored pane scrolled past the start turns back to it", 1, 4, 800, 100, 4000, {0, 400, 800}},
        {"from a scrolled pane, the thresholds follow its visible start", 1, 4, 800, 5000, 7900, {1200, 800}},
        {"a start past the visible part turns the pages it passed at once",
         1,
         4,
         0,
         4000,
         6000,
         {800, 0}}, // the take's last column, 1199, stays on that page
        {"a replay in place scrolls the same way", 0, 4, 0, 6000, 7900, {1200, 0}},
        {"an unzoomed pane never scrolls", 1, 1, 0, 100, 4000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseSource(2.0);
        const std::vector<int16_t> sound = testkit::Sine(150.0, 1.0, kRate, 2000.0);
        CAudioBuffer audio;
        testkit::FillBuffer(audio, sound, kRate, 1);
        audio.m_nRecordMode = 1;
        LiveNotify notify;
        // The last value is the largest offset: 1200 at zoom 4, and 0 at zoom 1, where the 400
        // visible columns are the whole pane.
        notify.pane = IPlaybackNotify::UpperPaneGeometry{
            0, 8000, 400 * c.zoom, 40, 400, c.zoom, c.scrollOffset, c.rightToLeft, 400 * (c.zoom - 1)};
        CPlaybackEngine engine(audio, &notify);
        ASSERT_EQ(engine.RecordIntoRange(c.record, c.start, c.end), 1);
        EXPECT_EQ(notify.scrolls, c.scrolls);
        // The live display is told the range's start, not a screen of its own.
        ASSERT_FALSE(notify.screens.empty());
        EXPECT_EQ(notify.screens.front(), c.start);
        // The in-place state belongs to the range take and must be gone when the call returns.
        EXPECT_FALSE(engine.LiveInPlace());
    }
}

TEST_F(RecordingTest, RangeTakeTurnsTheLowerPanesPagesAsItPassesThem)
{
    // The lower pane shows 2000 of the sound's 8000 frames.
    struct Case {
        const char* name;
        int record;
        uint32_t start, end;
        // First samples of the pages in turning order. Unlike the upper pane's offsets, no return
        // to the starting page is expected at the end.
        std::vector<uint32_t> pages;
    };
    // The pane starts at sample 0 with right edges at 2000, 4000 and 6000. A start at 4500 goes
    // straight to page 4000 without showing 2000. The range 200 to 1800 stays left of the first
    // edge.
    const Case cases[] = {
        {"a page at each right edge passed, the last one ending at the memory's end",
         1,
         500,
         7900,
         {2000, 4000, 6000}},
        {"a start past the shown page turns to the page holding it", 1, 4500, 5500, {4000}},
        {"a replay turns the pages too", 0, 1500, 4500, {2000, 4000}},
        {"a range inside the shown page turns none", 1, 200, 1800, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseSource(2.0);
        CAudioBuffer audio;
        testkit::FillBuffer(audio, testkit::Sine(150.0, 1.0, kRate, 2000.0), kRate, 1);
        audio.m_nRecordMode = 1;
        LiveNotify notify;
        notify.lowerWidth = 2000;
        CPlaybackEngine engine(audio, &notify);
        ASSERT_EQ(engine.RecordIntoRange(c.record, c.start, c.end), 1);
        EXPECT_EQ(notify.lowerPages, c.pages);
    }
}

// ---- disk recording ----

struct ChunkCounter : IDiskRecordNotify {
    // Running sum of the frames shown. The recorder's total must already include the chunk being
    // handed over, so a chunk left out or shown twice fails at that very call.
    uint64_t frames = 0;
    int calls = 0;
    void ShowCapturedChunk(const uint8_t*, uint32_t bytes, uint64_t total) override
    {
        ++calls;
        // Two bytes a frame: this counter fits the 16-bit mono takes of the tests below and no
        // other format.
        frames += bytes / 2;
        EXPECT_EQ(frames, total);
    }
};

TEST_F(RecordingTest, NotificationSizesFollowTheFormat)
{
    struct Case {
        uint32_t rate;
        uint16_t channels, bits;
        uint32_t size;
    };
    // 44100 Hz stereo at 16 bits is 176400 bytes a second. An eighth is 22050, which is not a
    // multiple of the 4-byte frame, so the size drops to 22048. 48000 Hz stereo at 24 bits gives
    // 288000 / 8 = 36000, exactly 6000 frames.
    const Case cases[] = {
        {8000, 1, 8, 1024},    // 1000 bytes an eighth of a second: the 1024-byte minimum
        {22050, 1, 16, 1024},  // 5512
        {44100, 2, 16, 22048}, // 22050 rounded down to whole frames
        {48000, 2, 24, 36000}, // already whole frames of 6 bytes
        {96000, 1, 16, 24000},
    };
    for (const Case& c : cases) {
        WAVEFORMATEX f;
        f.nChannels = c.channels;
        f.nSamplesPerSec = c.rate;
        f.wBitsPerSample = c.bits;
        f.nBlockAlign = uint16_t(c.channels * c.bits / 8);
        f.nAvgBytesPerSec = c.rate * f.nBlockAlign;
        EXPECT_EQ(CDiskRecorder::NotificationSize(f), c.size) << c.rate << " " << c.bits;
    }
}

// The format of the disk takes. A 1024-byte part is 512 frames in it and the ring of 16 parts
// 8192, the numbers the lengths below are chosen against. The block size and byte rate must agree
// with the other fields.
WAVEFORMATEX Mono16()
{
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = kRate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 2;
    f.nAvgBytesPerSec = kRate * 2;
    return f;
}

TEST_F(RecordingTest, DiskTakeEqualsTheSourceAndEndsAtTheMaximumTime)
{
    // Longer than the capture ring (16 x 1024 bytes = 8192 frames), so the ring wraps several times.
    const std::vector<int16_t> source = UseSource(2.5);
    const QString path = dir + QStringLiteral("/take.wav");
    // More than two rings (16384 frames), and not a multiple of the 512-frame part: after 33
    // parts, 16896 frames, just 104 of the next one may be kept.
    const uint32_t maxFrames = 17000;
    CDiskRecorder recorder;
    ChunkCounter chunks;
    // Start returns 0 on success and a negative value on failure. Run has to follow it: it carries
    // the take to its end and then reports in the same way.
    ASSERT_EQ(recorder.Start(0, Mono16(), path, maxFrames, &chunks), 0) << recorder.ErrorText().toStdString();
    EXPECT_EQ(recorder.Run(), 0) << recorder.ErrorText().toStdString();
    EXPECT_FALSE(recorder.IsRunning());
    EXPECT_EQ(recorder.FramesWritten(), maxFrames);
    EXPECT_EQ(chunks.frames, maxFrames);

    const WaveRead w = ReadWave(path);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.rate, uint32_t(kRate));
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.bits, 16);
    // Shows that the size in the header matches the finished file.
    EXPECT_EQ(uint64_t(w.riffSize) + 8, w.fileSize);
    ASSERT_EQ(w.samples.size(), size_t(maxFrames));
    EXPECT_TRUE(std::equal(w.samples.begin(), w.samples.end(), source.begin()));

    // Soxi counts the samples with a reader independent of ReadWave. It comes last, so the checks
    // above are made before the tool is asked for.
    QV_REQUIRE_TOOL("soxi");
    QProcess soxi;
    soxi.start(QStringLiteral("soxi"), {QStringLiteral("-s"), path});
    ASSERT_TRUE(soxi.waitForFinished(10000));
    EXPECT_EQ(soxi.readAllStandardOutput().trimmed().toULongLong(), maxFrames);
}

TEST_F(RecordingTest, DiskTakeStoppedMidwayIsACompleteWaveFile)
{
    const std::vector<int16_t> source = UseSource(3.0);
    const QString path = dir + QStringLiteral("/stopped.wav");
    CDiskRecorder recorder;
    // A maximum of 0 sets no limit, so the take goes on until RequestStop.
    ASSERT_EQ(recorder.Start(0, Mono16(), path, 0), 0);
    QTimer::singleShot(500, [&] { recorder.RequestStop(); });
    EXPECT_EQ(recorder.Run(), 0);
    const uint64_t frames = recorder.FramesWritten();
    // The stop at 500 ms falls near frame 4000. The bounds are wide, above 1600 and below the
    // source's 24000, because timers and device start are not exact.
    EXPECT_GT(frames, uint64_t(kRate / 5));
    EXPECT_LT(frames, source.size());
    const WaveRead w = ReadWave(path);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(uint64_t(w.riffSize) + 8, w.fileSize);
    ASSERT_EQ(w.samples.size(), frames);
    EXPECT_TRUE(std::equal(w.samples.begin(), w.samples.end(), source.begin()));
}

// The interface thread held up (a modal dialog, a long repaint) for longer than the capture ring
// holds (16 x 1024 bytes = 8192 frames, about a second at 8000 Hz mono): the take goes on, the file
// gets every frame in order, and the display gets every part once the thread is back.
TEST_F(RecordingTest, DiskTakeSurvivesAnInterfaceThreadHeldUpLongerThanTheRing)
{
    const std::vector<int16_t> source = UseSource(4.0);
    const QString path = dir + QStringLiteral("/held.wav");
    // Three seconds of take with the thread held from about 0.2 to 2.3 seconds leave time after
    // the hold for the display to catch up while the recording still runs.
    const uint32_t maxFrames = 3 * kRate;
    CDiskRecorder recorder;
    ChunkCounter chunks;
    ASSERT_EQ(recorder.Start(0, Mono16(), path, maxFrames, &chunks), 0) << recorder.ErrorText().toStdString();
    uint64_t shownBefore = 0, shownAfter = 0;
    // The callback runs on the thread that is in Run(), so sleeping in it blocks the event
    // handling there. 2100 ms are 16800 frames, more than two rings.
    QTimer::singleShot(200, [&] {
        shownBefore = chunks.frames;
        // The thread does nothing else for twice the ring's length.
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
        shownAfter = chunks.frames;
    });
    EXPECT_EQ(recorder.Run(), 0) << recorder.ErrorText().toStdString();
    EXPECT_TRUE(recorder.ErrorText().isEmpty()) << recorder.ErrorText().toStdString();
    EXPECT_EQ(shownAfter, shownBefore); // nothing was shown while the thread was held
    EXPECT_EQ(recorder.FramesWritten(), maxFrames);
    // The parts held back during the sleep have been shown by the time Run returns.
    EXPECT_EQ(chunks.frames, maxFrames);
    const WaveRead w = ReadWave(path);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(uint64_t(w.riffSize) + 8, w.fileSize);
    ASSERT_EQ(w.samples.size(), size_t(maxFrames));
    EXPECT_TRUE(std::equal(w.samples.begin(), w.samples.end(), source.begin()));
}

// An input device of the test's own: each position read captures `step` more frames of a ramp
// (frame k holds k) into the ring, until `good` frames; then the device fails the read, or reports
// a position past the whole ring (frames lost before they were read).
class FailingInput : public qv::WaveInDevice {
public:
    enum Fault { ReadFails, RingOverrun };
    FailingInput(Fault fault, uint32_t good, uint32_t step) : m_fault(fault), m_good(good), m_step(step) {}
    // Keeps a pointer to the caller's header without owning it. It has to come before GetPosition,
    // which writes the captured frames through it.
    uint32_t AddBuffer(WAVEHDR* header) override
    {
        m_header = header;
        return qv::MMSYSERR_NOERROR;
    }
    uint32_t Start() override { return qv::MMSYSERR_NOERROR; }
    uint32_t Stop() override { return qv::MMSYSERR_NOERROR; }
    uint32_t Reset() override
    {
        // After this the device has no ring, and another AddBuffer is needed before a position can
        // be read.
        m_header = nullptr;
        return qv::MMSYSERR_NOERROR;
    }
    // The call itself moves the capture on, so the take depends on no clock. With 20000 good
    // frames in steps of 700, 28 reads reach 19600, the next is cut to 20000, and the one after it
    // meets the fault.
    uint32_t GetPosition(uint32_t& samples) override
    {
        // The ring's length in 16-bit mono frames, two bytes each.
        const uint32_t ring = m_header->dwBufferLength / 2;
        if (m_position >= m_good) {
            if (m_fault == ReadFails)
                return qv::MMSYSERR_ERROR;
            // One frame more than the ring can hold beyond what was captured: with 8192 frames,
            // 20000 becomes 28193. m_position stays, so a repeated read reports the same.
            samples = m_position + ring + 1;
            return qv::MMSYSERR_NOERROR;
        }
        const uint32_t to = std::min(m_position + m_step, m_good);
        auto* data = reinterpret_cast<int16_t*>(m_header->lpData);
        // The position counts on while the ring index wraps: with a ring of 8192, frame 8192 goes
        // to index 0 again.
        for (uint32_t k = m_position; k < to; ++k)
            data[k % ring] = int16_t(k);
        samples = m_position = to;
        return qv::MMSYSERR_NOERROR;
    }
    qv::WaveDeviceKind Kind() const override { return qv::WaveDeviceKind::Null; }
    QString Name() const override { return QStringLiteral("failing input"); }

private:
    Fault m_fault;
    uint32_t m_good, m_step;
    // Frames captured since the device was made. It never goes back at the ring's end, as the ring
    // index is taken from it by remainder.
    uint32_t m_position = 0;
    WAVEHDR* m_header = nullptr;
};

// A take that fails keeps in its file every frame captured before the failure, as a complete WAVE
// file, and says what failed.
TEST_F(RecordingTest, FailedDiskTakeKeepsWhatWasRecordedUntilTheFailure)
{
    const struct {
        FailingInput::Fault fault;
        const char* error;
    } cases[] = {
        {FailingInput::ReadFails, "GetCurrentPosition"},
        {FailingInput::RingOverrun, "Error handling DirectSound notifications."},
    };
    const uint32_t good = 20000, step = 700; // more than two rings' worth, in parts that wrap it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const QString path = dir + QStringLiteral("/failed%1.wav").arg(int(c.fault));
        CDiskRecorder recorder;
        // Must be set before Start, which gets its device from it. The result and text pointers
        // are left alone, and the returned device alone means success. The captured variables
        // outlive the recorder, which ends with this round of the loop.
        recorder.SetDeviceOpener([&](uint32_t, const WAVEFORMATEX&, uint32_t*, QString*) {
            return std::make_unique<FailingInput>(c.fault, good, step);
        });
        ChunkCounter chunks;
        // With no maximum time set, the device's fault is what ends this take.
        ASSERT_EQ(recorder.Start(0, Mono16(), path, 0, &chunks), 0);
        EXPECT_LT(recorder.Run(), 0);
        EXPECT_EQ(recorder.ErrorText(), QString::fromLatin1(c.error));
        EXPECT_FALSE(recorder.IsRunning());
        EXPECT_EQ(recorder.FramesWritten(), good);
        EXPECT_EQ(chunks.frames, good);
        const WaveRead w = ReadWave(path);
        ASSERT_TRUE(w.ok);
        EXPECT_EQ(uint64_t(w.riffSize) + 8, w.fileSize);
        ASSERT_EQ(w.samples.size(), size_t(good));
        // Values up to 19999 fit in int16_t without repeating, so a lost, doubled or moved frame
        // shows up with its index.
        for (uint32_t k = 0; k < good; ++k)
            ASSERT_EQ(w.samples[k], int16_t(k)) << k;
    }
}

TEST_F(RecordingTest, FailedDiskStartLeavesNoFileAndTheNextStartRecords)
{
    UseSource(0.5, 2); // stereo file, mono format: refused
    const QString path = dir + QStringLiteral("/failed.wav");
    CDiskRecorder recorder;
    EXPECT_LT(recorder.Start(0, Mono16(), path, 0), 0);
    EXPECT_FALSE(recorder.ErrorText().isEmpty());
    EXPECT_FALSE(recorder.IsRunning());
    EXPECT_FALSE(QFile::exists(path));
    // A good file over which a start fails stays as it was.
    const QString good = dir + QStringLiteral("/good.wav");
    ASSERT_TRUE(testkit::WriteWave16(good.toStdString(), testkit::Sine(100.0, 0.1, kRate), kRate, 1));
    const qint64 goodSize = QFileInfo(good).size();
    // The format is refused here too, and this time the target already exists. A start that
    // emptied or rewrote the header before opening the device would change its size.
    EXPECT_LT(recorder.Start(0, Mono16(), good, 0), 0);
    EXPECT_EQ(QFileInfo(good).size(), goodSize);

    // Replaces the stereo input by a mono one. The recorder that has just failed twice is used
    // again, with the path of the first failure, so neither may keep anything over from it.
    const std::vector<int16_t> source = UseSource(0.5);
    ASSERT_EQ(recorder.Start(0, Mono16(), path, 2000), 0);
    EXPECT_EQ(recorder.Run(), 0);
    const WaveRead w = ReadWave(path);
    ASSERT_TRUE(w.ok);
    ASSERT_EQ(w.samples.size(), 2000u);
    EXPECT_TRUE(std::equal(w.samples.begin(), w.samples.end(), source.begin()));
}

} // namespace
