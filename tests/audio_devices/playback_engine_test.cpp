// The playback engine on the null and file devices: what reaches the device, pause and resume,
// stopping, the play-state machine, block playback, and a take recorded from a file-fed input.
#include <QFile>
#include <QString>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "app/audio_buffer.h"
#include "app/main_frame_edits.h"
#include "audio_io/playback_engine.h"
#include "audio_io/time_stretch.h"
#include "common/signal_kit.h"
#include "platform/long_operation.h"
#include "platform/wave_device.h"

namespace {

// One parsed WAVE file. ok turns true once a data chunk has been copied whole, so a missing or
// truncated file leaves it false, and tests assert it before they trust the other fields.
struct WaveData {
    bool ok = false;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    std::vector<uint8_t> data;
};

uint32_t Le32(const uint8_t* p)
{
    // The top byte is widened before its shift because a byte of 0x80 or more moved up 24 places
    // would not fit a signed int. Bytes 40 1F 00 00 give 0x1F40, which is 8000.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Reads a WAVE file with code of the test's own: format fields and the data chunk's bytes, checking
// that the RIFF size covers exactly the chunks.
WaveData ReadWave(const QString& path)
{
    WaveData w;
    QFile f(path);
    // A missing file comes back with ok false and empty data, the same as a malformed one.
    if (!f.open(QIODevice::ReadOnly))
        return w;
    const QByteArray all = f.readAll();
    const auto* b = reinterpret_cast<const uint8_t*>(all.constData());
    // The length test has to come first, since the size field at offset 4 is read from the raw
    // pointer. RIFF counts the bytes after its first 8: a file of 44 header bytes and 4000 data
    // bytes is 4044 long and must carry 4036.
    if (all.size() < 12 || all.left(4) != "RIFF" || all.mid(8, 4) != "WAVE" ||
        Le32(b + 4) + 8 != uint32_t(all.size()))
        return w;
    size_t pos = 12;
    // A chunk needs 8 bytes for its id and length, so fewer trailing bytes than that end the walk.
    while (pos + 8 <= size_t(all.size())) {
        const uint32_t len = Le32(b + pos + 4);
        if (all.mid(int(pos), 4) == "fmt ") {
            // Offsets count from the chunk's id: 8 bytes of id and length, a 2-byte format tag,
            // then channels at 10, rate at 12 and bits per sample at 22.
            w.channels = Le16(b + pos + 10);
            w.rate = Le32(b + pos + 12);
            w.bits = Le16(b + pos + 22);
        } else if (all.mid(int(pos), 4) == "data") {
            // A data chunk that claims more bytes than the file holds is rejected before the copy,
            // with ok still false even though the format fields may be filled in.
            if (pos + 8 + len > size_t(all.size()))
                return w;
            w.data.assign(b + pos + 8, b + pos + 8 + len);
            w.ok = true;
        }
        // RIFF pads chunks to an even length without counting the pad byte in the length field: a
        // chunk of 1001 bytes is stepped over as 8 + 1001 + 1 = 1010.
        pos += 8 + len + (len & 1);
    }
    return w;
}

// Loads raw interleaved PCM bytes as the whole sound.
void Adopt(CAudioBuffer& audio, const std::vector<uint8_t>& bytes, uint32_t rate, uint32_t channels,
           uint32_t bps)
{
    CZeroedBlock<uint8_t> block;
    // The fatal assertions return from the function they stand in, so this helper has to return
    // void, and a failure here ends the helper but not the calling test.
    ASSERT_TRUE(block.AssignZeroed(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), block.data());
    ASSERT_TRUE(audio.AdoptSamples(std::move(block), rate, channels, bps));
}

// A ramp that never repeats within the test sounds, so a skipped or repeated stretch shows.
std::vector<uint8_t> Ramp(size_t bytes)
{
    std::vector<uint8_t> v(bytes);
    // Multiplying by 7 alone would repeat after 256 bytes; the term that grows by one every 251
    // bytes breaks that period. Byte 0 is 0, while byte 256 is (1792 + 1) & 0xFF = 1.
    for (size_t i = 0; i < bytes; ++i)
        v[i] = static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
    return v;
}

// Records what the engine reports, and lets a test act at a given cursor position.
struct RecordingNotify : IPlaybackNotify {
    std::vector<int64_t> cursors; // every position the cursor was moved to (-1 erases excluded)
    // Last state reported for a button id. Reading an id that was not reported yields 0, which the
    // play-state table uses for a button left untouched.
    std::map<int, int> buttons;
    // Called inside MovePlayCursors, after the position is recorded. It therefore runs in the
    // middle of a blocking play call, which is how the tests pause, stop or nest calls during
    // playback.
    std::function<void(int64_t)> onCursor;
    bool overLabel = false;
    // Stays -1 until the engine reports to the label dialog, then holds 1 or 0, so a missing call
    // can be told from a false one.
    int labelContinue = -1;
    void MovePlayCursors(int64_t, int64_t to) override
    {
        // Negative targets erase the cursor and are not positions, so they are neither recorded
        // nor passed to onCursor.
        if (to >= 0)
            cursors.push_back(to);
        if (onCursor && to >= 0)
            onCursor(to);
    }
    void SetToolbarButtonState(int id, int state) override { buttons[id] = state; }
    bool IsCursorOverLabelDlg() override { return overLabel; }
    void SetLabelDlgPlaying(bool c) override { labelContinue = c ? 1 : 0; }
};

// Gives each test an output device writing to a file in a temporary directory, a null input and
// idle global flags. Tests that need another device select it themselves after SetUp.
class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = QString::fromStdString(testkit::TempDir());
        outPath = dir + QStringLiteral("/played.wav");
        qv::SelectOutputDevice(QStringLiteral("file:") + outPath);
        qv::SelectInputDevice(QStringLiteral("null"));
        // The flags are globals shared between tests. 1 is the value g_StopSound is expected to
        // hold again after a finished playback, so each test starts from the idle state.
        g_StopSound = 1;
        g_RecordBufferFull = 0;
        g_RecordPaused = 0;
    }
    void TearDown() override
    {
        // The selections outlive the fixture object; an empty string withdraws them, so the next
        // user of the devices does not inherit a path from this test.
        qv::SelectOutputDevice(QString());
        qv::SelectInputDevice(QString());
        // Some tests register a CMainFrameEdits that lives on their own stack. Clearing the
        // pointer keeps later code from reaching an object that is gone.
        CAudioBufferCore::SetMainFrameEdits(nullptr);
    }
    QString dir;
    QString outPath;
};

bool NonDecreasing(const std::vector<int64_t>& v)
{
    // Equal neighbours pass: the cursor may be reported twice at one position, but may not move
    // back.
    return std::is_sorted(v.begin(), v.end());
}

// ---- what reaches the device ----

struct RangeCase {
    const char* name;
    // start and end count frames, not bytes, and end is exclusive. It may lie past the sound, as
    // in the case that checks clamping.
    uint32_t channels, bytesPerSample, frames, start, end;
};

TEST_F(AudioDeviceTest, FileDeviceReceivesExactlyThePlayedRange)
{
    // In bytes these ranges are 2000 x 2 = 4000, 2400 x 4 = 9600, 1002 x 1 = 1002, and 1500 x 2 =
    // 3000 once the end 9000 has been clamped to 2000.
    const RangeCase cases[] = {
        {"mono16 inner range", 1, 2, 8000, 1000, 3000},
        {"stereo16 from zero", 2, 2, 4000, 0, 2400},
        {"mono8 odd length to the end", 1, 1, 3001, 1999, 3001},
        {"end clamped to the sound", 1, 2, 2000, 500, 9000},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The file device appends to a file that is already there, so without this removal a case
        // would also find the sound of the case before it.
        QFile::remove(outPath);
        CAudioBuffer audio;
        const std::vector<uint8_t> sound = Ramp(size_t(c.frames) * c.channels * c.bytesPerSample);
        Adopt(audio, sound, 8000, c.channels, c.bytesPerSample);
        RecordingNotify notify;
        CPlaybackEngine engine(audio, &notify);
        engine.PlayRange(c.start, c.end);

        // Bytes per frame, which turns frame positions into offsets into the byte vector: 4 for
        // 16-bit stereo, 1 for 8-bit mono.
        const uint32_t fb = c.channels * c.bytesPerSample;
        const uint32_t end = std::min(c.end, c.frames);
        const WaveData w = ReadWave(outPath);
        ASSERT_TRUE(w.ok);
        EXPECT_EQ(w.channels, c.channels);
        EXPECT_EQ(w.rate, 8000u);
        EXPECT_EQ(w.bits, c.bytesPerSample * 8);
        const std::vector<uint8_t> expected(sound.begin() + size_t(c.start) * fb,
                                            sound.begin() + size_t(end) * fb);
        EXPECT_TRUE(w.data == expected)
            << "file holds " << w.data.size() << " bytes, range " << expected.size();

        // The cursor ran from the start to the end, the machine is idle, the sound unchanged.
        ASSERT_FALSE(notify.cursors.empty());
        EXPECT_EQ(notify.cursors.front(), c.start);
        EXPECT_EQ(notify.cursors.back(), end);
        EXPECT_TRUE(NonDecreasing(notify.cursors));
        EXPECT_EQ(audio.m_nPlayState, PLAYSTATE_IDLE);
        EXPECT_EQ(audio.m_nValidFrames, c.frames);
        EXPECT_EQ(g_StopSound, 1);
        EXPECT_FALSE(CPlaybackEngine::IsBusy());
        EXPECT_EQ(notify.buttons[ID_TOOLBAR_PLAY], TOOLBAR_RELEASED);
    }
}

TEST_F(AudioDeviceTest, FileDeviceAppendsSuccessivePlaybacksAndRefusesAnotherFormat)
{
    CAudioBuffer audio;
    const std::vector<uint8_t> sound = Ramp(4000 * 2);
    Adopt(audio, sound, 8000, 1, 2);
    CPlaybackEngine engine(audio);
    // PlayRange blocks until the playback has ended, so the second call starts with the device
    // closed again and has to reopen the existing file.
    engine.PlayRange(100, 900);
    engine.PlayRange(3000, 3500);
    WaveData w = ReadWave(outPath);
    ASSERT_TRUE(w.ok);
    // At 2 bytes a frame, 100..900 is bytes 200..1800 and 3000..3500 is bytes 6000..7000, so the
    // file must hold 1600 + 1000 = 2600 bytes.
    std::vector<uint8_t> expected(sound.begin() + 200, sound.begin() + 1800);
    expected.insert(expected.end(), sound.begin() + 6000, sound.begin() + 7000);
    EXPECT_TRUE(w.data == expected);

    // A sound of another rate is not added to the file: the open fails with a text, the file stays.
    CAudioBuffer other;
    Adopt(other, Ramp(1000 * 2), 16000, 1, 2);
    CPlaybackEngine engine2(other);
    g_StopSound = 1;
    // Opened directly instead of through PlayRange, so that the 0 returned for a refused format
    // can be seen.
    EXPECT_EQ(engine2.OpenPlayback(0, 1000), 0);
    EXPECT_TRUE(other.m_szMmError.contains(outPath)) << other.m_szMmError.toStdString();
    EXPECT_EQ(other.m_nPlayState, PLAYSTATE_IDLE);
    EXPECT_TRUE(ReadWave(outPath).data == expected);
}

// ---- pause, resume, stop ----

TEST_F(AudioDeviceTest, PauseThenResumeContinuesFromTheSampleWhereItStopped)
{
    struct Case {
        const char* name;
        bool resumeWithPlay; // resume by pressing Play (PlayRange) instead of Pause again
    };
    for (const Case c : {Case{"toggle pause", false}, Case{"play resumes", true}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(outPath);
        CAudioBuffer audio;
        const std::vector<uint8_t> sound = Ramp(6000 * 2);
        Adopt(audio, sound, 8000, 1, 2);
        RecordingNotify notify;
        CPlaybackEngine engine(audio, &notify);

        // -1 means the pause has not been asked for yet. Afterwards it holds the cursor position
        // at which it was asked, and later callbacks take the second branch.
        int64_t pausedAt = -1;
        int pausedPasses = 0;
        std::vector<int64_t> whilePaused;
        uint32_t stateWhilePaused = 0;
        // This runs from within the PlayRange call below, which does not return while the sound
        // plays or stays paused. The resume therefore has to come from here too, or the test would
        // not end.
        notify.onCursor = [&](int64_t x) {
            if (pausedAt < 0 && x >= 2000) {
                ASSERT_EQ(engine.TogglePause(), 1);
                pausedAt = x;
                stateWhilePaused = engine.PlayState();
                // The callback that asks for the pause is not counted as a paused pass;
                // whilePaused collects positions reported after it.
                return;
            }
            if (pausedAt >= 0 && engine.PlayState() == PLAYSTATE_PAUSED) {
                whilePaused.push_back(x);
                // Cursor calls keep coming while paused. Letting eight of them pass gives the
                // position time to drift if the device had not really stopped.
                if (++pausedPasses == 8) {
                    // On a paused playback PlayRange resumes the old range and ignores its
                    // arguments: the checks below still expect 1000..5000, not 0..6000.
                    if (c.resumeWithPlay)
                        engine.PlayRange(0, 6000);
                    else
                        EXPECT_EQ(engine.TogglePause(), 1);
                    EXPECT_EQ(engine.PlayState(), PLAYSTATE_PLAYING);
                }
            }
        };
        engine.PlayRange(1000, 5000);

        ASSERT_GE(pausedAt, 2000);
        EXPECT_EQ(stateWhilePaused, PLAYSTATE_PAUSED);
        // While paused the cursor stood still, near where the pause was asked for (the device moves
        // what had become due before it took the pause).
        ASSERT_FALSE(whilePaused.empty());
        for (int64_t x : whilePaused)
            EXPECT_EQ(x, whilePaused.front());
        // 800 frames are 100 ms at 8000 Hz, the slack allowed between asking for the pause and the
        // device standing still.
        EXPECT_LE(whilePaused.front() - pausedAt, 800);
        EXPECT_TRUE(NonDecreasing(notify.cursors));
        EXPECT_EQ(notify.cursors.back(), 5000);
        // The device received the range once, without a gap or a repeat around the pause.
        const WaveData w = ReadWave(outPath);
        ASSERT_TRUE(w.ok);
        EXPECT_TRUE(w.data == std::vector<uint8_t>(sound.begin() + 2000, sound.begin() + 10000));
        EXPECT_EQ(engine.PlayState(), PLAYSTATE_IDLE);
        EXPECT_EQ(notify.buttons[ID_TOOLBAR_PAUSE], TOOLBAR_RELEASED);
    }
}

TEST_F(AudioDeviceTest, StopEndsPlaybackEarlyAndLeavesTheResumePosition)
{
    struct Case {
        const char* name;
        // How the case ends the playback: through the engine itself, or through the cancel request
        // of a long operation, which the engine must notice while it plays.
        std::function<void(CPlaybackEngine&)> stop;
        bool overLabel;
    };
    const Case cases[] = {
        {"stop command", [](CPlaybackEngine& e) { e.StopPlayRecord(); }, false},
        {"cancel request over the label editor", [](CPlaybackEngine&) { qv::LongOperation::RequestCancel(); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(outPath);
        CAudioBuffer audio;
        const std::vector<uint8_t> sound = Ramp(8000 * 2);
        Adopt(audio, sound, 8000, 1, 2);
        RecordingNotify notify;
        notify.overLabel = c.overLabel;
        CPlaybackEngine engine(audio, &notify);
        bool stopped = false;
        notify.onCursor = [&](int64_t x) {
            // The flag makes the stop a single request even if the cursor is reported again before
            // the play loop ends.
            if (!stopped && x >= 1500) {
                stopped = true;
                c.stop(engine);
            }
        };
        engine.PlayRange(1000, 7000);

        ASSERT_TRUE(stopped);
        const int64_t last = notify.cursors.back();
        // Stopping is not instant. The request comes at the first position from 1500 on, and the
        // last cursor must still be below 3000, far from the range's end at 7000.
        EXPECT_LT(last, 3000);
        // What the device received is the start of the range and nothing else.
        const WaveData w = ReadWave(outPath);
        ASSERT_TRUE(w.ok);
        // A file shorter than the 12000 bytes of the full range proves the early end. The next
        // check then compares just the bytes that were written with the sound from frame 1000.
        ASSERT_LT(w.data.size(), size_t(6000 * 2));
        EXPECT_TRUE(std::equal(w.data.begin(), w.data.end(), sound.begin() + 2000));
        EXPECT_EQ(engine.PlayState(), PLAYSTATE_IDLE);
        EXPECT_FALSE(CPlaybackEngine::IsBusy());
        EXPECT_EQ(g_StopSound, 1);
        // Over the label editor a stop leaves a position to go on from, the last cursor shown, and
        // tells the dialog so. Otherwise the resume position is the start of the range, 1000.
        if (c.overLabel) {
            EXPECT_TRUE(engine.m_bResume);
            EXPECT_EQ(int64_t(engine.m_nResumePosition), last);
            EXPECT_EQ(notify.labelContinue, 1);
        } else {
            EXPECT_FALSE(engine.m_bResume);
            EXPECT_EQ(engine.m_nResumePosition, 1000u);
        }
        // The engine plays again afterwards.
        QFile::remove(outPath);
        // Proves that the stop or cancel request does not linger: 400 frames must arrive in full
        // as 800 bytes. The old file is removed first because the device would append to it.
        engine.PlayRange(0, 400);
        EXPECT_TRUE(ReadWave(outPath).data == std::vector<uint8_t>(sound.begin(), sound.begin() + 800));
    }
}

TEST_F(AudioDeviceTest, NestedPlayCallsDuringPlaybackReturnAtOnce)
{
    CMainFrameEdits edits;
    CAudioBufferCore::SetMainFrameEdits(&edits);
    // Block 2 is given real content, so the nested PlayBlock has something to play and its early
    // return cannot be put down to an empty block.
    edits.m_blocks[2].BlockType = 1;
    edits.m_blockWords[2].assign(3000, 0x1234);

    struct Case {
        const char* name;
        std::function<void(CPlaybackEngine&)> nested;
    };
    const Case cases[] = {
        {"block", [](CPlaybackEngine& e) { e.PlayBlock(2, 0); }},
        {"range", [](CPlaybackEngine& e) { e.PlayRange(0, 100); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(outPath);
        CAudioBuffer audio;
        const std::vector<uint8_t> sound = Ramp(4000 * 2);
        Adopt(audio, sound, 8000, 1, 2);
        RecordingNotify notify;
        CPlaybackEngine engine(audio, &notify);
        int calls = 0;
        notify.onCursor = [&](int64_t x) {
            // The nested call is made three times from inside the running playback, which shows
            // that an ignored call does not disturb the one after it. The limit also keeps the
            // callback from repeating it at every later position.
            if (x > 600 && calls < 3) {
                ++calls;
                c.nested(engine);
                EXPECT_EQ(engine.PlayState(), PLAYSTATE_PLAYING);
            }
        };
        engine.PlayRange(500, 2500);
        EXPECT_EQ(calls, 3);
        // Frames 500..2500 are bytes 1000..5000. Sound from a nested call would add bytes to the
        // file or change them.
        EXPECT_TRUE(ReadWave(outPath).data ==
                    std::vector<uint8_t>(sound.begin() + 1000, sound.begin() + 5000));
    }
}

TEST_F(AudioDeviceTest, BlockPlaybackPlaysTheBlockWithCursorsFromTheOrigin)
{
    CMainFrameEdits edits;
    CAudioBufferCore::SetMainFrameEdits(&edits);
    std::vector<uint16_t> block(2500);
    // The values run from 1 to 7498 without a repeat, so a misplaced or doubled stretch of the
    // block would fail the comparison.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint16_t>(i * 3 + 1);
    edits.m_blocks[7].BlockType = 1;
    edits.m_blockWords[7] = block;

    CAudioBuffer audio;
    Adopt(audio, Ramp(1000 * 2), 8000, 1, 2);
    RecordingNotify notify;
    CPlaybackEngine engine(audio, &notify);
    // The origin 40000 lies far outside the 1000-frame sound. Cursors from 40000 to 42500 can
    // therefore only come from origin plus block position, not from a position in the sound.
    engine.PlayBlock(7, 40000);

    const WaveData w = ReadWave(outPath);
    ASSERT_TRUE(w.ok);
    ASSERT_EQ(w.data.size(), block.size() * 2);
    EXPECT_EQ(std::memcmp(w.data.data(), block.data(), w.data.size()), 0);
    ASSERT_FALSE(notify.cursors.empty());
    EXPECT_EQ(notify.cursors.front(), 40000);
    EXPECT_EQ(notify.cursors.back(), 40000 + 2500);
    EXPECT_EQ(engine.PlayState(), PLAYSTATE_IDLE);
    // The sound itself is untouched: length and header point at the sample memory again.
    EXPECT_EQ(audio.m_nValidFrames, 1000u);
    // Playing a block makes the wave header describe the block's memory for a while. It must end
    // up on the sample memory again, with 1000 frames x 2 bytes recorded.
    EXPECT_EQ(audio.m_whdr.lpData, reinterpret_cast<char*>(audio.Samples()));
    EXPECT_EQ(audio.m_whdr.dwBytesRecorded, 2000u);

    // An empty block plays nothing.
    QFile::remove(outPath);
    // Block 8 was given no words in this test. The absent file shows that the device did not even
    // start one.
    engine.PlayBlock(8, 0);
    EXPECT_FALSE(QFile::exists(outPath));
}

// ---- paging and scrolling playback ----

struct PaneNotify : RecordingNotify {
    // Answers for the lower pane, in samples: where its page starts, how many samples it shows,
    // and where the sound ends.
    uint32_t first = 0, width = 0, soundEnd = 0;
    std::vector<uint32_t> scrolls;
    std::vector<int> offsets;
    bool pagingSeen = false;
    // Set by the test once the engine exists, because the engine's constructor already takes this
    // object. While it is null, no paging is noted.
    CPlaybackEngine* engine = nullptr;
    IPlaybackNotify::UpperPaneGeometry geometry;
    uint32_t LowerPaneFirstSample() override { return first; }
    uint32_t LowerPaneWidth() override
    {
        // m_bPaging is true only during a paging playback, so it is sampled here, when the engine
        // asks for the width, and kept once it has been seen.
        pagingSeen = pagingSeen || (engine && engine->m_bPaging);
        return width;
    }
    bool ScrollLowerPaneTo(uint32_t to) override
    {
        scrolls.push_back(to);
        // Reports whether the page now reaches the sound's end. With 3500 samples and a width of
        // 1000, page 2000 gives false and page 2500 gives true.
        return to + width >= soundEnd;
    }
    bool GetUpperPaneGeometry(UpperPaneGeometry& g) override
    {
        g = geometry;
        return true;
    }
    void SetUpperPaneScroll(int offset) override { offsets.push_back(offset); }
};

TEST_F(AudioDeviceTest, PagingPlaybackTurnsTheLowerPanesPagesToTheEnd)
{
    struct Case {
        const char* name;
        uint32_t first, width;
        std::vector<uint32_t> scrolls;
        // The interface stalls once the cursor reaches this sample (0: never), long enough for the
        // sound to end before the next poll.
        uint32_t stallAt = 0;
    };
    // The sound has 3500 frames. From 0 with a width of 1000 the pages start at 1000 and 2000; a
    // page at 3000 would run past the end, so the last is pulled back to 3500 - 1000 = 2500. A
    // width of 5000 shows everything at once and needs no scroll.
    const Case cases[] = {
        {"three pages, the last pulled back", 0, 1000, {1000, 2000, 2500}},
        {"from the second page", 1000, 1000, {2000, 2500}},
        {"shorter than one screen", 0, 5000, {}},
        {"a late poll past the last page's start and the end still shows the last page", 0, 1000,
         {1000, 2000, 2500}, 2300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(outPath);
        CAudioBuffer audio;
        const std::vector<uint8_t> sound = Ramp(3500 * 2);
        Adopt(audio, sound, 8000, 1, 2);
        PaneNotify notify;
        notify.first = c.first;
        notify.width = c.width;
        notify.soundEnd = 3500;
        bool stalled = false;
        notify.onCursor = [&](int64_t at) {
            // The stall must begin on the page before the last, hence the upper limit of 3000. Its
            // 200 ms are 1600 frames at 8000 Hz, so even from 2300 the sound is over at the next
            // poll, while page 2500 must still be shown.
            if (c.stallAt && !stalled && at >= int64_t(c.stallAt) && at < 3000) {
                stalled = true;
                QThread::msleep(200);
            }
        };
        CPlaybackEngine engine(audio, &notify);
        notify.engine = &engine;
        engine.PlayFromScreenStart();
        if (c.stallAt)
            ASSERT_TRUE(stalled) << "the cursor never stopped on the page before the last";

        EXPECT_EQ(notify.scrolls, c.scrolls);
        // The flag has to be set while playing and cleared afterwards; one check without the other
        // would miss a flag that is stuck or not set at all.
        EXPECT_TRUE(notify.pagingSeen);
        EXPECT_FALSE(engine.m_bPaging);
        ASSERT_FALSE(notify.cursors.empty());
        EXPECT_EQ(notify.cursors.front(), c.first);
        EXPECT_EQ(notify.cursors.back(), 3500);
        EXPECT_TRUE(NonDecreasing(notify.cursors));
        EXPECT_TRUE(ReadWave(outPath).data == std::vector<uint8_t>(sound.begin() + c.first * 2, sound.end()));
        EXPECT_EQ(engine.PlayState(), PLAYSTATE_IDLE);
    }
}

TEST_F(AudioDeviceTest, ScrollingPlaybackScrollsTheZoomedPaneAndRestoresIt)
{
    struct Case {
        const char* name;
        int zoom, curveWidth, scrollOffset;
        // First sample visible at the initial scroll offset, where the playback must begin.
        uint32_t playStart;
        // The scroll calls expected in order. When the pane was scrolled, the last entry is the
        // return to the original offset; when the first page already reaches the range's end,
        // there is nothing to scroll or restore.
        std::vector<int> offsets;
        bool rightToLeft = false;
    };
    // A mirrored pane shows its first samples at the right end of its picture: scrolled to 400 it
    // shows the range's first half, and its next page is at offset 0.
    const Case cases[] = {
        {"zoom 2 from the left", 2, 800, 0, 1000, {400, 0}},
        {"zoom 2 from the second half", 2, 800, 400, 3000, {}},
        {"not zoomed", 1, 400, 0, 1000, {}},
        {"zoom 4 from the second page", 4, 1600, 400, 2000, {800, 1200, 400}},
        {"mirrored, zoom 2 from the first half", 2, 800, 400, 1000, {0, 400}, true},
        {"mirrored, zoom 2 from the second half", 2, 800, 0, 3000, {}, true},
        {"mirrored, zoom 4 from the second page", 4, 1600, 800, 2000, {400, 0, 800}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(outPath);
        CAudioBuffer audio;
        const std::vector<uint8_t> sound = Ramp(6000 * 2);
        Adopt(audio, sound, 8000, 1, 2);
        PaneNotify notify;
        notify.geometry.begin = 1000;
        notify.geometry.end = 5000;
        notify.geometry.curveWidth = c.curveWidth;
        notify.geometry.leftMargin = 0;
        notify.geometry.visibleWidth = 400;
        notify.geometry.zoom = c.zoom;
        notify.geometry.scrollOffset = c.scrollOffset;
        notify.geometry.rightToLeft = c.rightToLeft;
        // The largest offset still fills the visible width: 800 - 400 = 400 at zoom 2, and 0 when
        // not zoomed.
        notify.geometry.maxScrollOffset = c.curveWidth - 400;
        CPlaybackEngine engine(audio, &notify);
        engine.PlayScrolling();

        EXPECT_EQ(notify.offsets, c.offsets);
        ASSERT_FALSE(notify.cursors.empty());
        EXPECT_EQ(notify.cursors.front(), c.playStart);
        EXPECT_EQ(notify.cursors.back(), 5000);
        EXPECT_TRUE(ReadWave(outPath).data ==
                    std::vector<uint8_t>(sound.begin() + c.playStart * 2, sound.begin() + 10000));
    }
}

// ---- the state machine ----

TEST_F(AudioDeviceTest, PlayStateTable)
{
    // The table needs an open device but no output file, and it steps the engine by single calls
    // without a play loop.
    qv::SelectOutputDevice(QStringLiteral("null"));
    enum Op { OpenPlay, OpenRec, Toggle, Close, PausedFromIdle };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        int lastResult;
        // Plain numbers as the rows show them: 1 recording, 2 idle, 3 paused, 4 playing.
        // pausedFrom is the state a pause returns to, and 2 when there is none.
        uint32_t state, pausedFrom;
        int32_t recordPaused;
        int playButton, pauseButton, recordButton; // 0: never set
        bool deviceOpen;
    };
    const int P = TOOLBAR_PRESSED, R = TOOLBAR_RELEASED;
    // The rows for a request made during the other activity are the subtle ones: opening playback
    // on a recording, or recording on a playback, returns 1 yet leaves state and buttons alone.
    // Opening playback on a paused playback resumes it, but on a paused recording it changes
    // nothing.
    const Case cases[] = {
        {"idle pause does nothing", {Toggle}, 0, 2, 2, 0, 0, 0, 0, false},
        {"play", {OpenPlay}, 1, 4, 2, 0, P, 0, 0, true},
        {"pause playback", {OpenPlay, Toggle}, 1, 3, 4, 0, P, P, 0, true},
        {"resume playback", {OpenPlay, Toggle, Toggle}, 1, 4, 2, 0, P, R, 0, true},
        {"play resumes a paused playback", {OpenPlay, Toggle, OpenPlay}, 1, 4, 2, 0, P, R, 0, true},
        {"record", {OpenRec}, 1, 1, 2, 0, 0, 0, P, true},
        {"pause recording", {OpenRec, Toggle}, 1, 3, 1, 1, 0, P, P, true},
        {"resume recording", {OpenRec, Toggle, Toggle}, 1, 1, 2, 0, 0, R, P, true},
        {"play while recording", {OpenRec, OpenPlay}, 1, 1, 2, 0, 0, 0, P, true},
        {"play on a paused recording", {OpenRec, Toggle, OpenPlay}, 1, 3, 1, 1, 0, P, P, true},
        {"record while playing", {OpenPlay, OpenRec}, 1, 4, 2, 0, P, 0, 0, true},
        {"paused with nothing to resume", {PausedFromIdle, Toggle}, 1, 3, 2, 0, 0, 0, 0, false},
        {"close playback", {OpenPlay, Close}, 0, 2, 2, 0, R, R, 0, false},
        {"close paused playback", {OpenPlay, Toggle, Close}, 0, 2, 2, 0, R, R, 0, false},
        {"close paused recording", {OpenRec, Toggle, Close}, 0, 2, 2, 0, 0, R, R, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_StopSound = 1;
        g_RecordPaused = 0;
        CAudioBuffer audio;
        Adopt(audio, Ramp(8000 * 2), 8000, 1, 2);
        RecordingNotify notify;
        CPlaybackEngine engine(audio, &notify);
        // No loop runs: the state a new sound buffer leaves behind is not what these steps start from.
        g_StopSound = 1;
        // Keeps the result of the last step that returns one. Close sets it back to 0, and
        // PausedFromIdle leaves it as it was.
        int result = 0;
        for (Op op : c.ops) {
            switch (op) {
            case OpenPlay:
                result = engine.OpenPlayback(0, 8000);
                break;
            case OpenRec:
                result = engine.OpenRecording(0, 0);
                break;
            case Toggle:
                result = engine.TogglePause();
                break;
            case Close:
                engine.CloseWaveDevices();
                result = 0;
                break;
            case PausedFromIdle:
                // The state is written straight into the buffer, bypassing the engine, to get a
                // pause that has nothing to return to. Toggling it must then leave it paused.
                audio.m_nPlayState = PLAYSTATE_PAUSED;
                audio.m_nResumePlayState = PLAYSTATE_IDLE;
                break;
            }
        }
        EXPECT_EQ(result, c.lastResult);
        EXPECT_EQ(engine.PlayState(), c.state);
        EXPECT_EQ(engine.PausedFrom(), c.pausedFrom);
        EXPECT_EQ(g_RecordPaused, c.recordPaused);
        // A button missing from the map counts as 0, so a 0 in the table states that the engine
        // did not touch that button.
        EXPECT_EQ(notify.buttons.count(ID_TOOLBAR_PLAY) ? notify.buttons[ID_TOOLBAR_PLAY] : 0, c.playButton);
        EXPECT_EQ(notify.buttons.count(ID_TOOLBAR_PAUSE) ? notify.buttons[ID_TOOLBAR_PAUSE] : 0,
                  c.pauseButton);
        EXPECT_EQ(notify.buttons.count(ID_TOOLBAR_RECORD) ? notify.buttons[ID_TOOLBAR_RECORD] : 0,
                  c.recordButton);
        uint32_t position = 0;
        // Its return value doubles as a probe for an open device; the position itself does not
        // matter here.
        EXPECT_EQ(engine.GetDevicePosition(position), c.deviceOpen);
        // Runs after each row, including those that are already closed or idle, so closing twice
        // is covered as well.
        engine.CloseWaveDevices();
        EXPECT_EQ(engine.PlayState(), PLAYSTATE_IDLE);
        // The length is checked just for rows that do not begin with a recording, since a
        // recording opened with 0, 0 is a new take and not a range within the sound.
        if (c.ops.front() != OpenRec) {
            EXPECT_EQ(audio.m_nValidFrames, 8000u);
        }
    }
}

TEST_F(AudioDeviceTest, EmptyOrMissingRangesPlayNothing)
{
    CAudioBuffer audio;
    Adopt(audio, Ramp(1000 * 2), 8000, 1, 2);
    RecordingNotify notify;
    CPlaybackEngine engine(audio, &notify);
    struct Case {
        uint32_t start, end;
    };
    // An empty range, a reversed one, one that starts exactly at the sound's end and is empty
    // after clamping, and one wholly past it. The four share one engine and one notify, so the
    // cursor list must stay empty throughout.
    for (const Case c : {Case{300, 300}, Case{500, 200}, Case{1000, 2000}, Case{5000, 6000}}) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        engine.PlayRange(c.start, c.end);
        EXPECT_FALSE(QFile::exists(outPath));
        EXPECT_TRUE(notify.cursors.empty());
        EXPECT_FALSE(CPlaybackEngine::IsBusy());
        EXPECT_EQ(engine.PlayState(), PLAYSTATE_IDLE);
    }
}

// ---- the null device and the fallback ----

TEST_F(AudioDeviceTest, NullDeviceAdvancesWithTheClockToTheEnd)
{
    qv::SelectOutputDevice(QStringLiteral("null"));
    EXPECT_FALSE(CPlaybackEngine::HasSoundOutput());
    CAudioBuffer audio;
    Adopt(audio, Ramp(4000 * 2), 8000, 1, 2);
    RecordingNotify notify;
    CPlaybackEngine engine(audio, &notify);
    bool silent = false;
    // Sampled during playback because the engine is idle again once PlayRange returns. The last
    // callback's answer is the one kept.
    notify.onCursor = [&](int64_t) { silent = engine.PlayingSilently(); };
    engine.PlayRange(200, 2600);

    EXPECT_TRUE(silent);
    ASSERT_FALSE(notify.cursors.empty());
    EXPECT_TRUE(NonDecreasing(notify.cursors));
    // The position moved through intermediate values on its way to the end.
    std::vector<int64_t> distinct = notify.cursors;
    // unique drops adjacent duplicates, which is enough here because the positions are already
    // known not to decrease.
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // 2400 frames last 300 ms at 8000 Hz. Fewer than four positions would mean that the null
    // device jumped to the end instead of following the clock.
    EXPECT_GE(distinct.size(), 4u);
    EXPECT_EQ(notify.cursors.front(), 200);
    EXPECT_EQ(notify.cursors.back(), 2600);
    EXPECT_FALSE(QFile::exists(outPath));
    EXPECT_EQ(engine.PlayState(), PLAYSTATE_IDLE);
}

TEST_F(AudioDeviceTest, SelectionsResolveToOurDevicesOrFallBackToTheNullDevice)
{
    struct Case {
        const char* selection;
        qv::WaveDeviceKind kind;
    };
    const Case cases[] = {
        {"null", qv::WaveDeviceKind::Null},
        {"file:/tmp/some.wav", qv::WaveDeviceKind::File},
        {"pa:no such sound card here", qv::WaveDeviceKind::Null},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        qv::SelectOutputDevice(QString::fromLatin1(c.selection));
        const std::vector<qv::WaveDeviceInfo> list = qv::ListOutputDevices();
        ASSERT_FALSE(list.empty());
        // The front entry is the device the selection resolved to, and the back one is the null
        // device as a last resort. An unknown sound card leaves the null device in front too.
        EXPECT_EQ(list.front().kind, c.kind);
        // File and null devices both count as no sound output, since neither can be heard.
        EXPECT_FALSE(qv::HasSoundOutput());
        EXPECT_EQ(list.back().kind, qv::WaveDeviceKind::Null);
    }
    // The environment variable chooses when no selection was made through the program.
    qv::SelectOutputDevice(QString());
    qv::SelectInputDevice(QString());
    // The variable is read when the selection is asked for, and serves both directions. The two
    // empty selections above are needed because a choice made in the program takes precedence.
    qputenv("QUAVELON_AUDIO_DEVICE", "file:/tmp/env.wav");
    EXPECT_EQ(qv::OutputDeviceSelection(), QStringLiteral("file:/tmp/env.wav"));
    EXPECT_EQ(qv::InputDeviceSelection(), QStringLiteral("file:/tmp/env.wav"));
    // The checks before this are non-fatal, so this line is reached even when one fails and the
    // variable does not leak into later tests.
    qunsetenv("QUAVELON_AUDIO_DEVICE");
    EXPECT_EQ(qv::OutputDeviceSelection(), QStringLiteral("default"));
}

// ---- recording from the file-fed input device ----

TEST_F(AudioDeviceTest, TakeRecordedFromFileInputEqualsTheSource)
{
    struct Case {
        const char* name;
        int channels;
        double seconds;
    };
    for (const Case c : {Case{"mono", 1, 0.35}, Case{"stereo", 2, 0.3}}) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> source = testkit::Sine(440.0, c.seconds, 8000);
        // The second channel carries another frequency, so swapped or doubled channels would not
        // match the source.
        if (c.channels == 2)
            source = testkit::Interleave(source, testkit::Sine(660.0, c.seconds, 8000, 5000.0));
        const QString sourcePath = dir + QStringLiteral("/source_%1.wav").arg(c.channels);
        ASSERT_TRUE(testkit::WriteWave16(sourcePath.toStdString(), source, 8000, c.channels));
        qv::SelectInputDevice(QStringLiteral("file:") + sourcePath);

        CAudioBuffer audio;
        // The take ends at 8000 frames, one second at this rate. The source has just 2800 or 2400
        // frames, so the recording runs on past the end of the file.
        ASSERT_TRUE(audio.SetFormatAndAllocate(0, 8000, c.channels, 2, 1));
        CPlaybackEngine engine(audio);
        g_StopSound = 1;
        ASSERT_EQ(engine.OpenRecording(0, 0), 1) << audio.m_szMmError.toStdString();
        EXPECT_EQ(engine.PlayState(), PLAYSTATE_RECORDING);
        // Wait for the input's buffer-full report, watching the position grow.
        uint32_t last = 0;
        bool grew = true;
        // OpenRecording returns at once and no play loop runs here, so the test has to poll the
        // device itself until the buffer-full flag appears.
        while (g_RecordBufferFull == 0) {
            engine.PollDeviceFlags();
            uint32_t position = 0;
            // Fatal on purpose: if the device closed early, the flag might not come, and the loop
            // would go on waiting.
            ASSERT_TRUE(engine.GetDevicePosition(position));
            grew = grew && position >= last;
            last = position;
            QThread::msleep(5);
        }
        EXPECT_TRUE(grew);
        engine.CloseWaveDevices();
        // Cleared by hand after the device is closed, or the wait of the next case would end
        // before anything was recorded.
        g_RecordBufferFull = 0;

        ASSERT_EQ(audio.m_nValidFrames, 8000u);
        const auto* samples = reinterpret_cast<const int16_t*>(audio.Samples());
        // source.size() counts samples over both channels, as does the int16_t pointer, so the
        // same comparison serves mono and stereo.
        EXPECT_TRUE(std::equal(source.begin(), source.end(), samples));
        // After the file's end the input delivers silence.
        const size_t total = size_t(8000) * c.channels;
        EXPECT_TRUE(std::all_of(samples + source.size(), samples + total, [](int16_t s) { return s == 0; }));
        EXPECT_EQ(engine.PlayState(), PLAYSTATE_IDLE);
    }
}

TEST_F(AudioDeviceTest, RecordingFromAFileOfAnotherFormatIsRefusedWithATextAndKeepsTheSound)
{
    const QString sourcePath = dir + QStringLiteral("/source22k.wav");
    ASSERT_TRUE(testkit::WriteWave16(sourcePath.toStdString(), testkit::Sine(440.0, 0.1, 22050), 22050, 1));
    // The file runs at 22050 Hz while the sound below is 8000 Hz, and that mismatch is what the
    // open must refuse.
    qv::SelectInputDevice(QStringLiteral("file:") + sourcePath);
    CAudioBuffer audio;
    const std::vector<uint8_t> sound = Ramp(4000 * 2);
    Adopt(audio, sound, 8000, 1, 2);
    CPlaybackEngine engine(audio);
    g_StopSound = 1;
    EXPECT_EQ(engine.OpenRecording(0, 0), 0);
    EXPECT_TRUE(audio.m_szMmError.contains(QStringLiteral("22050"))) << audio.m_szMmError.toStdString();
    EXPECT_EQ(engine.PlayState(), PLAYSTATE_IDLE);
    uint32_t position = 0;
    EXPECT_FALSE(engine.GetDevicePosition(position));
    // After the refusal the header must still describe the old sound, 4000 frames x 2 bytes, and
    // the samples must be unchanged.
    EXPECT_EQ(audio.m_whdr.dwBytesRecorded, 8000u);
    EXPECT_EQ(std::memcmp(audio.Samples(), sound.data(), sound.size()), 0);
}

TEST_F(AudioDeviceTest, RecordingOverARangeKeepsTheSoundsLength)
{
    const QString sourcePath = dir + QStringLiteral("/insert.wav");
    // 0.5 s gives 4000 samples, more than the 1000 frames of the range, so the range can be filled
    // with signal and no silence. The surplus must not spill over its end.
    const std::vector<int16_t> source = testkit::Sine(300.0, 0.5, 8000);
    ASSERT_TRUE(testkit::WriteWave16(sourcePath.toStdString(), source, 8000, 1));
    qv::SelectInputDevice(QStringLiteral("file:") + sourcePath);
    CAudioBuffer audio;
    const std::vector<uint8_t> sound = Ramp(6000 * 2);
    Adopt(audio, sound, 8000, 1, 2);
    CPlaybackEngine engine(audio);
    g_StopSound = 1;
    // With a range given, the take overwrites frames 1000..2000 in place, and the buffer-full flag
    // comes when that range is full.
    ASSERT_EQ(engine.OpenRecording(1000, 2000), 1);
    while (g_RecordBufferFull == 0) {
        engine.PollDeviceFlags();
        QThread::msleep(5);
    }
    engine.CloseWaveDevices();
    g_RecordBufferFull = 0;
    EXPECT_EQ(audio.m_nValidFrames, 6000u);
    const auto* samples = reinterpret_cast<const int16_t*>(audio.Samples());
    // The range holds the take; before and after it the sound keeps its samples.
    EXPECT_TRUE(std::equal(source.begin(), source.begin() + 1000, samples + 1000));
    EXPECT_EQ(std::memcmp(audio.Samples(), sound.data(), 2000), 0);
    // Frame 2000 starts at byte 4000; from there the remaining 8000 bytes must be the old ones, as
    // must the 2000 bytes before frame 1000.
    EXPECT_EQ(std::memcmp(audio.Samples() + 4000, sound.data() + 4000, sound.size() - 4000), 0);
}

// ---- volume and speed ----

TEST_F(AudioDeviceTest, TheFileDeviceReceivesTheSamplesAtTheOutputVolume)
{
    // A stereo sound played with the left channel at a quarter and the right one muted.
    std::vector<uint8_t> sound(2000 * 4);
    for (size_t f = 0; f < 2000; ++f) {
        // A sawtooth from -16000 to 15840 that repeats every 200 frames, with the right channel
        // negated, so the scaling is tested on both signs.
        const int16_t l = int16_t(int(f % 200) * 160 - 16000), r = int16_t(-l);
        std::memcpy(&sound[f * 4], &l, 2);
        std::memcpy(&sound[f * 4 + 2], &r, 2);
    }
    CAudioBuffer audio;
    Adopt(audio, sound, 8000, 2, 2);
    CPlaybackEngine engine(audio);
    qv::SetOutputVolume(0x4000);
    engine.PlayRange(0, 2000);
    // The volume is set through a free function and outlives this test, so it is restored before
    // the first fatal check can leave the function.
    qv::SetOutputVolume(qv::kFullOutputVolume);
    const WaveData w = ReadWave(outPath);
    ASSERT_TRUE(w.ok);
    ASSERT_EQ(w.data.size(), sound.size());
    for (size_t f = 0; f < 2000; ++f) {
        int16_t inL, outL, outR;
        std::memcpy(&inL, &sound[f * 4], 2);
        std::memcpy(&outL, &w.data[f * 4], 2);
        std::memcpy(&outR, &w.data[f * 4 + 2], 2);
        // The integer division truncates toward zero: -16000 x 16384 / 65535 is about -4000.06 and
        // gives -4000. Rounding in the device would differ by one on some samples.
        ASSERT_EQ(outL, int16_t(int(inL) * 0x4000 / 0xFFFF)) << f;
        ASSERT_EQ(outR, 0) << f;
    }
    // The sound itself is untouched.
    EXPECT_EQ(std::memcmp(audio.Samples(), sound.data(), sound.size()), 0);
}

// Zero crossings per second of a 16-bit signal.
double CrossingsPerSecond(const int16_t* s, size_t n, uint32_t rate)
{
    // Counts changes of sign between neighbours, with 0 taken as positive. The caller must pass at
    // least one sample, because the count is divided by n.
    size_t crossings = 0;
    for (size_t i = 1; i < n; ++i)
        crossings += (s[i - 1] < 0) != (s[i] < 0);
    return double(crossings) * rate / double(n);
}

TEST_F(AudioDeviceTest, PlayingAtAnotherSpeedChangesTheDurationAndKeepsThePitch)
{
    struct Case {
        int speed;
        uint32_t bytesPerSample;
        size_t expectedFrames; // of the 4000-frame range
    };
    // Expected lengths are 4000 x 100 / speed: 8000 at 50, 1000 at 400. Speed 105 is close enough
    // to normal to play the sound itself, so it keeps 4000 frames.
    const Case cases[] = {{50, 2, 8000}, {25, 2, 16000}, {200, 2, 2000}, {400, 1, 1000}, {100, 2, 4000},
                          {105, 2, 4000}};
    const std::vector<int16_t> sine = testkit::Sine(220.0, 1.0, 8000, 12000.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        QFile::remove(outPath);
        std::vector<uint8_t> sound(sine.size() * c.bytesPerSample);
        for (size_t i = 0; i < sine.size(); ++i) {
            // 8-bit WAVE samples are unsigned around 128, so the high byte is shifted up: a sample
            // of 12000 becomes 46 + 128 = 174.
            if (c.bytesPerSample == 1)
                sound[i] = uint8_t((sine[i] >> 8) + 128);
            else
                std::memcpy(&sound[i * 2], &sine[i], 2);
        }
        CAudioBuffer audio;
        Adopt(audio, sound, 8000, 1, c.bytesPerSample);
        // The analysis frames a sound of this rate gets when it is opened (the resynthesis reads its Fo).
        audio.ResetFrameEngineForRate(8000);
        RecordingNotify notify;
        CPlaybackEngine engine(audio, &notify);
        engine.PlayRangeAtSpeed(2000, 6000, c.speed);
        const WaveData w = ReadWave(outPath);
        ASSERT_TRUE(w.ok);
        // Near the normal speed the sound itself plays; other speeds are resynthesised, 16-bit mono,
        // lasting the range x 100 / speed within a grain.
        const bool own = PlaysAtNormalSpeed(c.speed);
        // A resynthesised output is 16-bit even for an 8-bit sound, so the file's sample size
        // depends on the path taken and not on the source alone.
        const uint32_t bytes = own ? c.bytesPerSample : 2;
        // The sound itself must match to the byte. A resynthesis may differ by 3 % plus 150
        // frames, which is 390 frames at speed 50.
        if (own)
            EXPECT_EQ(w.data.size(), c.expectedFrames * bytes);
        else
            EXPECT_NEAR(double(w.data.size()) / bytes, double(c.expectedFrames), 0.03 * c.expectedFrames + 150);
        // The pitch stays: a 220 Hz sine crosses zero 440 times a second at every speed.
        std::vector<int16_t> heard(w.data.size() / bytes);
        // Brings 8-bit output back to signed values so that one crossing count serves both sizes:
        // 174 becomes 46 x 256 = 11776, which has the sign of the original 12000.
        for (size_t i = 0; i < heard.size(); ++i) {
            if (bytes == 1)
                heard[i] = int16_t((int(w.data[i]) - 128) * 256);
            else
                std::memcpy(&heard[i], &w.data[i * 2], 2);
        }
        // (Measured inside the first and last grain of a resynthesised output, which fade in and out.)
        const size_t edge = own ? 0 : 40;
        // Checked before the subtraction of 2 x edge below, which is unsigned and would wrap on a
        // very short output. With edge 0 it still demands a non-empty one.
        ASSERT_GT(heard.size(), 4 * edge);
        // At 400 % every grain comes from another period, so the output repeats at the analysed
        // period, which the comb reads within about 4 % here.
        const double tolerance = c.speed >= 400 ? 20.0 : 15.0;
        EXPECT_NEAR(CrossingsPerSecond(heard.data() + edge, heard.size() - 2 * edge, 8000), 440.0, tolerance);
        // The cursor walks the source range, not the stretched one.
        ASSERT_FALSE(notify.cursors.empty());
        // The bounds are those of the source even at speed 25, where the device receives about
        // 16000 frames for these 4000.
        EXPECT_EQ(notify.cursors.front(), 2000);
        EXPECT_EQ(notify.cursors.back(), 6000);
        EXPECT_TRUE(NonDecreasing(notify.cursors));
        EXPECT_EQ(audio.m_nPlayState, PLAYSTATE_IDLE);
        EXPECT_EQ(audio.m_nValidFrames, 8000u);
        EXPECT_FALSE(CPlaybackEngine::IsBusy());
    }
}

} // namespace
