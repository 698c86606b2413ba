// The command line and the time ranges read from arguments and file names: whatever the numbers,
// the conversions to samples stay in range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/command_line.h"
#include "app/time_format.h"

TEST(CommandLine, PrintToFormCarriesTheRange)
{
    // After -pt come the file, the start and the end. Without that switch, as in the second call,
    // the trailing 3 is not taken as a range and the end stays 0.
    const CCommandLineInfo info = ParseQuavelonCommandLine(
        {QStringLiteral("-pt"), QStringLiteral("s.wav"), QStringLiteral("1.5"), QStringLiteral("2.25")});
    EXPECT_TRUE(info.m_bPrintTo);
    EXPECT_EQ(info.m_strFileName, QStringLiteral("s.wav"));
    EXPECT_DOUBLE_EQ(info.StartSeconds(), 1.5);
    EXPECT_DOUBLE_EQ(info.EndSeconds(), 2.25);
    const CCommandLineInfo plain =
        ParseQuavelonCommandLine({QStringLiteral("/data/s.wav"), QStringLiteral("3")});
    EXPECT_FALSE(plain.m_bPrintTo);
    EXPECT_EQ(plain.m_strFileName, QStringLiteral("/data/s.wav"));
    EXPECT_DOUBLE_EQ(plain.EndSeconds(), 0.0);
}

TEST(CommandLine, RangeIsClampedToTheSoundBeforeConversion)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Truncation shows in the first row: 2.25 x 22050 = 49612.5 gives 49612. In the fourth,
    // 97391.7 x 22050 = 2147486985 passes 2^31 but still fits 32 unsigned bits, so it must come
    // through whole.
    const struct {
        double start, end;
        uint32_t rate, frames;
        uint32_t startSample, endSample;
    } cases[] = {
        {1.5, 2.25, 22050, 100000, 33075, 49612},
        {0, 97391.7, 22050, 66150, 0, 66150},             // the end lies far past the sound
        {0, 97391.7, 22050, 0x7FFFFFFFu, 0, 0x7FFFFFFFu}, // past the largest pane position
        {0, 97391.7, 22050, 0xFFFFFFFFu, 0, 2147486985u},
        {0, 1e300, 22050, 0xFFFFFFFFu, 0, 0xFFFFFFFFu},
        {-3, 1e300, 44100, 1000, 0, 1000},
        {nan, inf, 44100, 500, 0, 500},
        {-inf, -1, 8000, 500, 0, 0},
        {0, 0, 44100, 500, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting from 1 exposes a function that leaves its outputs untouched where 0 is
        // expected.
        uint32_t s = 1, e = 1;
        // Converting a double outside the range of uint32_t is undefined in C++, so the limits,
        // and the NaN case, must be settled while the values are still doubles.
        CommandLineRangeToSamples(c.start, c.end, c.rate, c.frames, s, e);
        EXPECT_EQ(s, c.startSample) << c.start;
        EXPECT_EQ(e, c.endSample) << c.end;
    }
}

TEST(FileNameRange, FourthTokenGivesTheEndWithoutOverflow)
{
    // 2.500 s x 22050 = 55125. A fourth word that reads as NaN or as a negative number still
    // counts as found and gives 0, while names with only three words give no range.
    const struct {
        const char* name;
        bool found;
        uint32_t endSample;
    } cases[] = {
        {"talk 1.200 s 2.500 s.wav", true, 55125},
        {"talk 1.000 s 1e300.wav", true, 0xFFFFFFFFu},
        {"talk 1.000 s -1e300.wav", true, 0},
        {"talk 1.000 s nan.wav", true, 0},
        {"talk  s 2.wav", false, 0},
        {"talk 1.000 s.wav", false, 0},
    };
    for (const auto& c : cases) {
        uint32_t end = 7;
        EXPECT_EQ(CQuavelonDocFormats::RangeEndSampleFromFileName(QString::fromLatin1(c.name), 22050, end),
                  c.found)
            << c.name;
        // Without a range the content of end is left open, so it is compared only when one was
        // found.
        if (c.found)
            EXPECT_EQ(end, c.endSample) << c.name;
    }
}

TEST(FileNameRange, SecondsToSamplesTruncatesAndClamps)
{
    // 49612.5 is cut, not rounded. Values past the type stop at its maximum, and negative ones and
    // NaN become 0.
    EXPECT_EQ(CQuavelonDocFormats::SecondsToSamples(2.25, 22050), 49612u);
    EXPECT_EQ(CQuavelonDocFormats::SecondsToSamples(1e300, 22050), 0xFFFFFFFFu);
    EXPECT_EQ(CQuavelonDocFormats::SecondsToSamples(-0.5, 22050), 0u);
    EXPECT_EQ(CQuavelonDocFormats::SecondsToSamples(std::nan(""), 22050), 0u);
}
