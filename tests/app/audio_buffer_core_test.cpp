// The sound buffer core: construction defaults, sizing rules, the frame-size table, allocation
// failures, clearing, release and the ring buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/audio_buffer.h"
#include "app/audio_buffer_core.h"
#include "lessons/audio_buffer_lessons.h"
#include "platform/profile.h"
#include "platform/speech_voices.h"
#include "synthesis/default_voice.h"

namespace {

// Restores the allocation limit when a test ends.
struct MemoryLimitGuard {
    // The limit belongs to the class, not to one buffer, so a low limit would carry over into
    // later tests. Resetting it in a destructor also covers a failed ASSERT, which returns from
    // the test early.
    ~MemoryLimitGuard() { CMemoryLimit::SetMaxBytes(SIZE_MAX); }
};

// Stands in for the view so a test can see whether a resize was announced and with how many
// seconds. The second argument is ignored.
struct RecordingSink : IAudioBufferViewSink {
    int resized = 0;
    uint32_t lastSeconds = 0;
    void OnSampleMemoryResized(uint32_t seconds, uint32_t) override
    {
        ++resized;
        lastSeconds = seconds;
    }
};

} // namespace

TEST(AudioBufferCore, NewBufferHoldsThirtySecondsOfSilence)
{
    CAudioBuffer b;
    EXPECT_EQ(b.m_nSampleRate, 22050u);
    EXPECT_EQ(b.m_nBytesPerSample, 2u);
    EXPECT_EQ(b.m_nChannels, 1u);
    // 22050 frames a second x 2 bytes x 1 channel x 30 seconds = 1323000 bytes, which is 661500
    // frames.
    EXPECT_EQ(b.m_dwDataSize, 1323000u);
    EXPECT_EQ(b.m_nFrames, 661500u);
    // Room and content are counted apart: the memory spans thirty seconds, but no frame counts as
    // valid until something is recorded or loaded.
    EXPECT_EQ(b.m_nValidFrames, 0u);
    EXPECT_EQ(b.m_nPlayState, 2u);
    // The count fits the rule frames / hop + 1 that the resize test checks: with a hop of 128,
    // 661500 / 128 gives 5167 in whole numbers, plus 1 is 5168.
    EXPECT_EQ(b.m_nFrameRecords, 5168u);
    EXPECT_EQ(b.m_frameRecords.size(), 5168u);
    EXPECT_TRUE(b.m_frameRecords2.empty());
    EXPECT_EQ(b.m_nPeriodMarks, 1u);
    ASSERT_EQ(b.m_periodMarks.size(), 1u);
    EXPECT_EQ(b.m_periodMarks[0], 0);
    // The wave header points straight into the sample memory and owns no copy, so whatever moves
    // that memory must also renew this pointer and the length.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(b.m_whdr.lpData), b.Samples());
    EXPECT_EQ(b.m_whdr.dwBufferLength, 1323000u);
    EXPECT_EQ(b.m_whdr.dwBytesRecorded, 0u);
    EXPECT_EQ(b.m_wfx.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(b.m_wfx.nAvgBytesPerSec, 44100u);
    EXPECT_EQ(b.m_wfx.nBlockAlign, 2);
    EXPECT_EQ(b.m_wfx.wBitsPerSample, 16);
    EXPECT_EQ(b.m_triangleWindows.size(), 995u);
    // One byte in every 4096 is looked at, which samples the whole length without over a million
    // assertions.
    for (size_t i = 0; i < b.m_dwDataSize; i += 4096)
        ASSERT_EQ(b.Samples()[i], 0);
    EXPECT_EQ(b.m_szVoiceLanguage, QStringLiteral("language=40c"));
    EXPECT_EQ(b.m_szVoiceGender, QStringLiteral("gender=female"));
    EXPECT_EQ(b.m_szVoiceAge, QStringLiteral("Age=Adult"));
}

TEST(AudioBufferCore, FrameSizeFollowsTheRate)
{
    // The expected sizes fit one rule: the smallest power of two not below rate / 20 in whole
    // numbers, held to 4096. 1299 / 20 = 64 gives 64, 1300 / 20 = 65 gives 128, and 96000 / 20 =
    // 4800 would need 8192 but gives 4096.
    const struct {
        uint32_t rate, frameSize;
    } cases[] = {{8000, 512},   {11025, 1024}, {16000, 1024}, {22050, 2048}, {44100, 4096}, {48000, 4096},
                 {96000, 4096}, {1299, 64},    {1300, 128},   {1280, 64},    {2600, 256}};
    CAudioBufferCore b;
    for (const auto& c : cases) {
        EXPECT_EQ(CAudioBufferCore::FrameSizeForRate(c.rate), c.frameSize) << c.rate;
        // After the leading 0 the arguments are rate, channels, bytes per sample and seconds. One
        // buffer is reused for all rates, so the frame size must be renewed by each call.
        ASSERT_TRUE(b.SetFormatAndAllocate(0, c.rate, 1, 2, 1));
        EXPECT_EQ(b.m_nFrameSize, c.frameSize) << c.rate;
    }
}

TEST(AudioBufferCore, ResizeKeepsContentZeroesGrowthAndKeepsTheInvariants)
{
    CAudioBufferCore b;
    RecordingSink sink;
    CAudioBufferCore::SetViewSink(&sink);
    ASSERT_TRUE(b.SetFormatAndAllocate(0, 8000, 2, 2, 1)); // 32000 bytes
    // As 7 is odd, the pattern passes through all 256 byte values before it repeats, so content
    // shifted by a few bytes shows up below.
    for (uint32_t i = 0; i < b.m_dwDataSize; ++i)
        b.Samples()[i] = uint8_t(i * 7 + 1);
    // The valid length is kept in bytes in the wave header. The resize derives the frame count
    // from it: 20000 bytes / 4 bytes per frame = 5000 frames.
    b.m_whdr.dwBytesRecorded = 20000;
    ASSERT_TRUE(b.ResizeToSeconds(3));
    EXPECT_EQ(b.m_dwDataSize, 96000u);
    EXPECT_EQ(b.m_nFrames, 24000u);
    EXPECT_EQ(b.m_nSeconds, 3u);
    EXPECT_EQ(b.m_nValidFrames, 5000u);
    EXPECT_EQ(b.m_whdr.dwBufferLength, 96000u);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(b.m_whdr.lpData), b.Samples());
    EXPECT_EQ(b.m_nFrameRecords, 24000u / b.m_nHop + 1);
    // With two channels the second table has as many records as the first. In the mono buffer of
    // the first test it is empty.
    EXPECT_EQ(b.m_frameRecords2.size(), b.m_nFrameRecords);
    for (uint32_t i = 0; i < 32000; ++i)
        ASSERT_EQ(b.Samples()[i], uint8_t(i * 7 + 1));
    for (uint32_t i = 32000; i < 96000; ++i)
        ASSERT_EQ(b.Samples()[i], 0);
    EXPECT_EQ(sink.lastSeconds, 3u);
    // A size of zero is refused before anything changes: the byte count stays and the sink hears
    // nothing, so the call count is taken first for comparison.
    const int before = sink.resized;
    EXPECT_FALSE(b.ResizeSampleMemory(0));
    EXPECT_EQ(b.m_dwDataSize, 96000u);
    EXPECT_EQ(sink.resized, before);
    // The sink is a local of this test but is registered with the class, so it is taken out before
    // it goes out of scope.
    CAudioBufferCore::SetViewSink(nullptr);
}

TEST(AudioBufferCore, SwitchingFormatKeepsTheBytesAndDropsTheValidLength)
{
    CAudioBufferCore b;
    // Mono 16-bit and stereo 8-bit both need 2 bytes per frame, so one second at 1000 Hz is 2000
    // bytes in either format and the contents can be compared byte for byte.
    ASSERT_TRUE(b.SetFormatAndAllocate(0, 1000, 1, 2, 1));
    for (uint32_t i = 0; i < 2000; ++i)
        b.Samples()[i] = uint8_t(i);
    b.m_whdr.dwBytesRecorded = 2000;
    ASSERT_TRUE(b.SetFormatAndAllocate(0, 1000, 2, 1, 1));
    // The recorded length described samples of the former format, so it falls to 0 although the
    // bytes themselves stay.
    EXPECT_EQ(b.m_whdr.dwBytesRecorded, 0u);
    EXPECT_EQ(b.m_nValidFrames, 0u);
    EXPECT_EQ(b.m_dwDataSize, 2000u);
    for (uint32_t i = 0; i < 2000; ++i)
        ASSERT_EQ(b.Samples()[i], uint8_t(i));
    EXPECT_EQ(b.FrameWidth(), 2u);
    EXPECT_EQ(b.m_wfx.nChannels, 2);
    EXPECT_EQ(b.m_wfx.wBitsPerSample, 8);
}

TEST(AudioBufferCore, FailedAllocationLeavesSizesMatchingTheMemoryHeld)
{
    // Declared before the buffer and therefore destroyed after it, so the limit is lifted last.
    MemoryLimitGuard guard;
    CAudioBufferCore b;
    ASSERT_TRUE(b.SetFormatAndAllocate(0, 1000, 1, 2, 2)); // 4000 bytes
    b.Samples()[10] = 42;
    b.m_whdr.dwBytesRecorded = 3000;
    // The limit is set only now, so that 4000 bytes are already held. Sixty seconds would take 60
    // x 1000 x 2 = 120000 bytes, far above 10000.
    CMemoryLimit::SetMaxBytes(10000);

    // A resize that cannot be met keeps the old memory, and every count describes it.
    EXPECT_FALSE(b.ResizeToSeconds(60));
    EXPECT_EQ(b.m_samples.size(), 4000u);
    EXPECT_EQ(b.m_dwDataSize, 4000u);
    EXPECT_EQ(b.m_nFrames, 2000u);
    EXPECT_EQ(b.m_nSeconds, 2u);
    EXPECT_EQ(b.m_whdr.dwBufferLength, 4000u);
    // 3000 recorded bytes at 2 bytes per frame are 1500 frames: the failed resize keeps the valid
    // length too.
    EXPECT_EQ(b.m_nValidFrames, 1500u);
    EXPECT_EQ(b.Samples()[10], 42);

    // So does a fresh allocation that fails.
    EXPECT_FALSE(b.AllocateSeconds(60));
    EXPECT_EQ(b.m_samples.size(), 4000u);
    EXPECT_EQ(b.m_dwDataSize, 4000u);
    EXPECT_EQ(b.m_nFrames, 2000u);
    // Only an upper bound is asked for here: a fresh allocation may drop the valid length, but it
    // must not claim more frames than the memory holds.
    EXPECT_LE(b.m_nValidFrames * b.FrameWidth(), b.m_samples.size());

    // Frame records that cannot be allocated are not counted.
    CMemoryLimit::SetMaxBytes(50000);
    b.m_nFrameSize = b.m_nSpectrumSize = 2; // one record per frame: 76 bytes each
    EXPECT_FALSE(b.ResizeToSeconds(20));    // 40000 sample bytes fit, 20001 records do not
    // A false return does not mean that nothing changed. The samples have grown to 20 x 1000 x 2 =
    // 40000 bytes, while the 20001 records would need about 1.5 million bytes and fail.
    EXPECT_EQ(b.m_dwDataSize, 40000u);
    EXPECT_EQ(b.m_nFrameRecords, b.m_frameRecords.size());
}

TEST(AudioBufferCore, ClearWritesZeroBytesForBothWidths)
{
    CAudioBufferCore b;
    ASSERT_TRUE(b.SetFormatAndAllocate(0, 100, 1, 1, 1));
    // In 8-bit PCM the middle level is 128, yet ClearSamples writes 0 for this width as well.
    // Filling with 128 first makes a clear to the middle level fail.
    std::fill(b.m_samples.begin(), b.m_samples.end(), uint8_t(128));
    b.ClearSamples();
    for (uint8_t v : b.m_samples)
        ASSERT_EQ(v, 0);
    ASSERT_TRUE(b.SetFormatAndAllocate(0, 100, 2, 2, 1));
    std::fill(b.m_samples.begin(), b.m_samples.end(), uint8_t(0x55));
    b.ClearSamples();
    for (uint8_t v : b.m_samples)
        ASSERT_EQ(v, 0);
}

TEST(AudioBufferCore, FreeReleasesEverythingOnceAndCountsNothing)
{
    // The whole buffer: the synthesis part's resynthesised signal goes with the samples.
    CAudioBuffer b;
    // Two channels are needed here, since the second record table used below is empty for mono.
    ASSERT_TRUE(b.SetFormatAndAllocate(0, 8000, 2, 2, 1));
    // The records only point at blocks that m_frameBlocks hands out and counts, so freeing must
    // bring that count back to 0 as well as drop the records.
    b.m_frameRecords[3].spectrum = b.m_frameBlocks.Allocate(256);
    b.m_frameRecords2[5].shortSpectrum = b.m_frameBlocks.Allocate(128);
    b.m_workBuffer.resize(100);
    b.m_triangleWindows[7].resize(12);
    b.FreeSampleBuffers();
    EXPECT_EQ(b.Samples(), nullptr);
    EXPECT_EQ(b.m_whdr.lpData, nullptr);
    EXPECT_EQ(b.m_nFrames, 0u);
    EXPECT_EQ(b.m_dwDataSize, 0u);
    EXPECT_EQ(b.m_nFrameRecords, 0u);
    EXPECT_EQ(b.m_pFrameRecords, nullptr);
    EXPECT_EQ(b.m_pFrameRecords2, nullptr);
    EXPECT_EQ(b.m_frameBlocks.BlocksHeld(), 0u);
    EXPECT_TRUE(b.m_workBuffer.empty());
    EXPECT_TRUE(b.m_triangleWindows[7].empty());
    // A second call finds nothing left to release and must leave the counts at 0.
    b.FreeSampleBuffers();
    EXPECT_EQ(b.m_nFrames, 0u);
    // A freed buffer can be sized again.
    ASSERT_TRUE(b.ResizeToSeconds(1));
    // The format outlives the release: 8000 x 2 channels x 2 bytes x 1 second = 32000.
    EXPECT_EQ(b.m_dwDataSize, 32000u);
}

// Rates whose product with the frame width passes 32 bits: the whole seconds are counted in 64
// bits instead of dividing by a product that wrapped to 0.
TEST(AudioBufferCore, SecondsOfHugeRatesAreCountedWithoutOverflow)
{
    // Each rate times its frame width is a multiple of 2^32, so a 32-bit product would be exactly
    // 0. For example, 0xC0000000 x 4 = 3 x 2^32.
    const struct {
        uint32_t rate, channels, bytesPerSample;
    } cases[] = {
        {0x80000000u, 1, 2}, {0x80000000u, 2, 1}, {0x40000000u, 2, 2}, {0x80000000u, 2, 2}, {0xC0000000u, 2, 2},
    };
    for (const auto& c : cases) {
        const uint32_t width = c.channels * c.bytesPerSample;
        CAudioBufferCore b;
        CZeroedBlock<uint8_t> block;
        // A block of a single frame keeps the memory tiny despite the huge rate. Its ownership
        // then moves into the buffer, which counts the adopted frame as valid.
        ASSERT_TRUE(block.AssignZeroed(width));
        ASSERT_TRUE(b.AdoptSamples(std::move(block), c.rate, c.channels, c.bytesPerSample)) << c.rate;
        EXPECT_EQ(b.m_nSeconds, 0u);
        EXPECT_EQ(b.m_nValidFrames, 1u);
        ASSERT_TRUE(b.ResizeSampleMemory(64 * width)) << c.rate;
        // 64 frames are far less than one second at these rates, so the whole seconds stay 0 while
        // the frames are still counted.
        EXPECT_EQ(b.m_nSeconds, 0u);
        EXPECT_EQ(b.m_nFrames, 64u);
    }
}

TEST(AudioBufferCore, RingBufferWrapsAtBothEnds)
{
    CAudioBufferSynthesis b;
    b.m_nRingBlock = 100;
    int16_t ring[400];
    // The ring has four blocks of 100 samples. The position is block x 100 + offset, wrapped to
    // 0..399: 3 x 100 + 105 = 405 becomes 5, and block 0 with offset -1 becomes 399. Only
    // addresses are compared, so the ring needs no contents.
    EXPECT_EQ(b.GetRingBufferSample(3, ring, 105), ring + 5);
    EXPECT_EQ(b.GetRingBufferSample(0, ring, -1), ring + 399);
    EXPECT_EQ(b.GetRingBufferSample(1, ring, -1), ring + 99);
    EXPECT_EQ(b.GetRingBufferSample(2, ring, 150), ring + 350);
}

TEST(AudioBufferCore, DeviceCallbacksRaiseOnlyTheirFlag)
{
    // The flags are globals that the callbacks only raise, so each is lowered before its messages
    // are sent. Opening and closing the device must leave it at 0.
    g_StopSound = 0;
    WaveOutProc(nullptr, MM_WOM_OPEN, 0, 0, 0);
    WaveOutProc(nullptr, MM_WOM_CLOSE, 0, 0, 0);
    EXPECT_EQ(g_StopSound, 0);
    WaveOutProc(nullptr, MM_WOM_DONE, 0, 0, 0);
    EXPECT_EQ(g_StopSound, 1);
    g_RecordBufferFull = 0;
    WaveInProc(nullptr, MM_WIM_OPEN, 0, 0, 0);
    EXPECT_EQ(g_RecordBufferFull, 0);
    WaveInProc(nullptr, MM_WIM_DATA, 0, 0, 0);
    EXPECT_EQ(g_RecordBufferFull, 1);
}

TEST(AudioBufferConstruction, ReadsTheProfileWithItsFixedStartValues)
{
    // The members the parts work with, not the values as read: a part that ignored what it read
    // fails here.
    using qv::Profile;
    Profile::WriteInt(QStringLiteral("FZero"), QStringLiteral("FZeroMin"), 90);
    Profile::WriteInt(QStringLiteral("FZero"), QStringLiteral("FZeroMax"), 600);
    Profile::WriteInt(QStringLiteral("Spectro"), QStringLiteral("WindowWaveletType"), 5);
    Profile::WriteInt(QStringLiteral("Spectro"), QStringLiteral("WindowType"), 5);
    Profile::WriteInt(QStringLiteral("Synthesis"), QStringLiteral("LogBandPassNbPoint"), 10);
    Profile::WriteInt(QStringLiteral("Synthesis"), QStringLiteral("LanguageIndex"), 7);
    Profile::WriteString(QStringLiteral("Synthesis"), QStringLiteral("Gender"), QString(40, QChar('m')));
    Profile::WriteInt(QStringLiteral("Record"), QStringLiteral("RecordMode"), 3);
    {
        CAudioBuffer b;
        // The stored 90 does not reach this member, which starts at 70, whereas the stored
        // FZeroMax of 600 does.
        EXPECT_EQ(b.FZeroMin, 70);
        EXPECT_EQ(b.FZeroMax, 600);
        EXPECT_EQ(b.m_profile.WindowWaveletType, 2); // the wavelet window's start value
        EXPECT_EQ(b.WindowType, 5);
        EXPECT_EQ(b.ProcessWindowType, 2);
        EXPECT_EQ(b.LogBandPassNbPoint, 10);
        // The profile holds the exponent and the buffer the point count: 2^10 = 1024. The 256
        // expected further down is 2^8.
        EXPECT_EQ(b.BandPassNbPoint, 1024);
        EXPECT_EQ(b.m_nLanguageIndex, 7);
        // The 40 characters written are cut to 31.
        EXPECT_EQ(b.m_szGender, QString(31, QChar('m')));
        EXPECT_EQ(b.m_nRecordMode, 3);
        EXPECT_EQ(b.m_nPollSleepMs, 10u);
    }
    // The profile outlives the buffer, so the keys are removed before the defaults are checked and
    // before other tests read them.
    for (const char* key : {"FZeroMin", "FZeroMax"})
        Profile::Remove(QStringLiteral("FZero"), QString::fromLatin1(key));
    for (const char* key : {"WindowWaveletType", "WindowType"})
        Profile::Remove(QStringLiteral("Spectro"), QString::fromLatin1(key));
    for (const char* key : {"LogBandPassNbPoint", "LanguageIndex", "Gender"})
        Profile::Remove(QStringLiteral("Synthesis"), QString::fromLatin1(key));
    Profile::Remove(QStringLiteral("Record"), QStringLiteral("RecordMode"));

    // Without the keys every member has its default.
    CAudioBuffer d;
    EXPECT_EQ(d.FZeroMax, 500);
    EXPECT_EQ(d.WindowType, 2);
    EXPECT_EQ(d.BandPassNbPoint, 256);
    // The expected index is worked out from the voices of this machine, because their order is not
    // fixed.
    EXPECT_EQ(d.m_nLanguageIndex, DefaultVoiceIndex(qv::ListSpeechVoices())); // an English voice
    EXPECT_EQ(d.m_szGender, QStringLiteral("female"));
    EXPECT_EQ(d.m_nRecordMode, 0);
}

TEST(AudioBufferConstruction, LanguageLabBandsFollowTheirRule)
{
    EXPECT_EQ(CAudioBuffer().m_labBands, kLanguageLabBands);
    ASSERT_EQ(kLanguageLabBands.size(), 24u);
    EXPECT_EQ(kLanguageLabBands[0].Centre, 100);
    EXPECT_EQ(kLanguageLabBands[23].Centre, 6964);
    EXPECT_EQ(kLanguageLabBands[23].HalfWidth, 969);
    // Bands are numbered from 1 and the table from 0, hence n - 1. From band 10 on, five bands
    // make an octave: band 24 gives 1000 x 2^(14 / 5) = 6964. The lower bands do not follow this
    // formula and are left out.
    for (int n = 10; n <= 24; ++n)
        EXPECT_EQ(kLanguageLabBands[n - 1].Centre, std::lround(1000.0 * std::pow(2.0, (n - 10) / 5.0))) << n;
}

TEST(AudioBufferConstruction, ListsTheInstalledSpeechVoices)
{
    CAudioBufferSynthesis b;
    const auto voices = qv::ListSpeechVoices();
    ASSERT_FALSE(voices.empty()) << "eSpeak NG voices are installed with the build packages";
    ASSERT_EQ(b.m_voices.size(), voices.size());
    bool french = false;
    for (size_t i = 0; i < b.m_voices.size(); ++i) {
        const LANGUAGEMAP& v = b.m_voices[i];
        EXPECT_EQ(v.Index, int(i));
        EXPECT_TRUE(v.Language.startsWith(QStringLiteral("language=")));
        EXPECT_TRUE(v.Gender.startsWith(QStringLiteral("Gender=")));
        EXPECT_TRUE(v.Name.startsWith(QStringLiteral("Name=")));
        // 40c is the hexadecimal language identifier of French, the language a new buffer starts
        // with, so at least one such voice must be listed.
        french = french || v.Language == QStringLiteral("language=40c");
    }
    EXPECT_TRUE(french);
    EXPECT_EQ(qv::LanguageIdForTag(QStringLiteral("en-US")), QStringLiteral("409"));
}

// Shrinking then growing must give zeros again, for heap blocks and mapped ones alike.
TEST(ZeroedBlock, GrowthAfterShrinkReadsZeros)
{
    for (const size_t n : {size_t(1000), size_t(3) << 20}) {
        CZeroedBlock<uint8_t> block;
        ASSERT_TRUE(block.AssignZeroed(n));
        // Filling with a value other than 0 makes bytes left over from before the shrink visible
        // after the growth.
        std::memset(block.data(), 0x5A, n);
        ASSERT_TRUE(block.Resize(n / 2));
        EXPECT_EQ(block.size(), n / 2);
        EXPECT_EQ(block[n / 2 - 1], 0x5A);
        ASSERT_TRUE(block.Resize(n));
        EXPECT_EQ(block[n / 2 - 1], 0x5A);
        // A stride of 97 keeps the 3 MiB case short, and the last byte is checked on its own
        // because the stride can miss it.
        for (size_t i = n / 2; i < n; i += 97)
            ASSERT_EQ(block[i], 0) << n << " " << i;
        EXPECT_EQ(block[n - 1], 0);
        CZeroedBlock<uint8_t> moved(std::move(block));
        EXPECT_TRUE(block.empty());
        EXPECT_EQ(moved.size(), n);
    }
}
