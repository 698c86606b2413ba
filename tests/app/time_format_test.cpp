/*
 * Checks the conversions between times, sample positions and text: milliseconds and samples become
 * plain seconds or clock times, and text from files and names is read back into bounded numbers.
 * The functions are called without an object, and each test compares the result with a literal, so
 * the tests share no state and can run in any order. Larger sets of cases are tables fed to
 * parameterised tests. Much of what they pin down is truncation instead of rounding, the choice of
 * which digits and units appear, and inputs at the edges of 32 bits.
 */
#include <gtest/gtest.h>

#include "app/time_format.h"

namespace {
struct MsCase {
    uint32_t ms;
    // True asks for hours, minutes and seconds, false for plain seconds with three decimals.
    bool clock;
    const char* expected;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay next to the
// type. Without it a failing case would be listed as raw bytes.
void PrintTo(const MsCase& c, std::ostream* os)
{
    *os << c.ms << " ms, clock " << c.clock;
}

// 3723000 ms, the 3723 s of the plain form.
constexpr uint32_t kHms = 3600000 + 2 * 60000 + 3 * 1000; // 1 h 02 m 03 s

class ClockTime : public ::testing::TestWithParam<MsCase> {};
TEST_P(ClockTime, Formats)
{
    EXPECT_EQ(CQuavelonDocFormats::FormatClockTime(GetParam().ms, GetParam().clock),
              QString::fromUtf8(GetParam().expected));
}
// The clock form shows hundredths, cut off and not rounded: 45 ms gives .04. They are left out
// when the time is a whole number of seconds, yet 5 ms still shows .00 because it is not. Hours
// appear once there are some. The last case is the largest 32-bit value.
INSTANTIATE_TEST_SUITE_P(TimeFormat, ClockTime,
                         ::testing::Values(MsCase{kHms + 45, true, "1:02:03.04"},
                                           MsCase{kHms + 45, false, "3723.045 s"},
                                           MsCase{kHms, true, "1:02:03"}, MsCase{65000, true, "1:05"},
                                           MsCase{65120, true, "1:05.12"}, MsCase{3456, true, "0:03.45"},
                                           MsCase{5, true, "0:00.00"}, MsCase{0, true, "0:00"},
                                           MsCase{0, false, "0.000 s"}, MsCase{1005, false, "1.005 s"},
                                           MsCase{36000000, true, "10:00:00"},
                                           MsCase{4294967295u, false, "4294967.295 s"}));

class LongDuration : public ::testing::TestWithParam<MsCase> {};
TEST_P(LongDuration, Formats)
{
    EXPECT_EQ(CQuavelonDocFormats::FormatLongDuration(GetParam().ms, GetParam().clock),
              QString::fromUtf8(GetParam().expected));
}
// Minutes stay even when they are 0, hours do not, and the seconds have two digits. Hundredths are
// dropped for whole seconds, as in the clock form.
INSTANTIATE_TEST_SUITE_P(TimeFormat, LongDuration,
                         ::testing::Values(MsCase{3456, true, "0 m 03.45 s"}, MsCase{3000, true, "0 m 03 s"},
                                           MsCase{kHms + 450, true, "1 h 02 m 03.45 s"},
                                           MsCase{kHms, true, "1 h 02 m 03 s"},
                                           MsCase{3456, false, "3.456 s"}));

struct AxisCase {
    // Signed, unlike the other times, because an axis can run to the left of zero.
    int32_t ms;
    bool clock;
    const char* expected;
};
void PrintTo(const AxisCase& c, std::ostream* os)
{
    *os << c.ms << " ms, clock " << c.clock;
}

class AxisTime : public ::testing::TestWithParam<AxisCase> {};
TEST_P(AxisTime, ShowsTheFewestDecimalsOfTheTick)
{
    EXPECT_EQ(CQuavelonDocFormats::FormatAxisTime(GetParam().ms, GetParam().clock),
              QString::fromUtf8(GetParam().expected));
}
// Two decimals at most, with trailing zeros removed: 1405 is cut to 1.40 and shown as 1.4, while
// 1040 keeps its inner zero. The clock form takes the sign in front. INT32_MIN has no positive
// counterpart in 32 bits, so its magnitude must be formed in a wider or unsigned type.
INSTANTIATE_TEST_SUITE_P(TimeFormat, AxisTime,
                         ::testing::Values(AxisCase{-1500, false, "-1.5"}, AxisCase{1450, false, "1.45"},
                                           AxisCase{1040, false, "1.04"}, AxisCase{1400, false, "1.4"},
                                           AxisCase{2000, false, "2"}, AxisCase{1405, false, "1.4"},
                                           AxisCase{0, false, "0"}, AxisCase{-65000, true, "-1:05"},
                                           AxisCase{3456, true, "0:03.45"},
                                           AxisCase{INT32_MIN, false, "-2147483.64"}));

TEST(TimeFormat, DurationInWholeSeconds)
{
    EXPECT_EQ(CQuavelonDocFormats::FormatDuration(3725, false), QStringLiteral("3725 s"));
    EXPECT_EQ(CQuavelonDocFormats::FormatDuration(3725, true), QStringLiteral("1:02:05"));
    // This clock form takes seconds and keeps the hours even at zero, where FormatClockTime would
    // show 0:59.
    EXPECT_EQ(CQuavelonDocFormats::FormatDuration(59, true), QStringLiteral("0:00:59"));
}

TEST(TimeFormat, MillisecondsHaveThreeDigits)
{
    // The remainder is padded to three digits: 5 is 0.005, not 0.5, and trailing zeros stay.
    const std::pair<uint32_t, const char*> cases[] = {{5, "0.005"}, {1005, "1.005"}, {12340, "12.340"},
                                                      {0, "0.000"}, {999, "0.999"},  {60000, "60.000"}};
    for (const auto& [ms, expected] : cases)
        EXPECT_EQ(FormatMilliseconds(ms), QString::fromLatin1(expected)) << ms;
}

TEST(TimeFormat, SampleFormsAgreeAt44100Hz)
{
    // The same instant through each of the sample-based forms: 44100 samples at 44100 Hz are 1000
    // ms, so a difference between two of them would show here.
    EXPECT_EQ(CQuavelonDocFormats::SampleToMilliseconds(44100, 44100), 1000u);
    EXPECT_EQ(CQuavelonDocFormats::FormatSampleSeconds(44100, 44100), QStringLiteral("1.000"));
    EXPECT_EQ(CQuavelonDocFormats::FormatSampleClockTime(44100, 44100, false), QStringLiteral("1.000 s"));
    EXPECT_EQ(CQuavelonDocFormats::FormatSampleClockTime(44100, 44100, true), QStringLiteral("0:01"));
    EXPECT_EQ(CQuavelonDocFormats::ShowCursorTime(44100, 44100, 0, false), QStringLiteral("1.000 s"));
    // Truncated, not rounded: one sample short of a second is 999 ms.
    EXPECT_EQ(CQuavelonDocFormats::FormatSampleSeconds(44099, 44100), QStringLiteral("0.999"));
    // The product is formed in 64 bits: 4e9 samples at 48 kHz do not wrap.
    EXPECT_EQ(CQuavelonDocFormats::SampleToMilliseconds(4000000000u, 48000), 83333333u);
}

TEST(TimeFormat, CursorTimeAddsTheLoadedSectionStart)
{
    // Half a second into the section plus a start given in whole seconds: 0.5 + 10 = 10.5.
    EXPECT_EQ(CQuavelonDocFormats::ShowCursorTime(22050, 44100, 10, false), QStringLiteral("10.500 s"));
    EXPECT_EQ(CQuavelonDocFormats::ShowCursorTime(22050, 44100, 60, true), QStringLiteral("1:00.50"));
}

TEST(TimeFormat, ZeroRateGivesZeroInsteadOfDividing)
{
    EXPECT_EQ(CQuavelonDocFormats::FormatSampleSeconds(1000, 0), QStringLiteral("0.000"));
    // With no rate the position is unknown, and the start of 5 s is not added either.
    EXPECT_EQ(CQuavelonDocFormats::ShowCursorTime(1000, 0, 5, false), QStringLiteral("0.000 s"));
    EXPECT_EQ(CQuavelonDocFormats::FormatSampleRange(10, 20, 0), QStringLiteral(" 0.000 s 0.000 s"));
}

TEST(TimeFormat, SampleRangeCarriesBothTimes)
{
    // 52920 / 44100 is 1.2 s and 110250 / 44100 is 2.5 s. The leading blank and the unit give the
    // same shape as the times in the file names below.
    EXPECT_EQ(CQuavelonDocFormats::FormatSampleRange(52920, 110250, 44100),
              QStringLiteral(" 1.200 s 2.500 s"));
}

struct NameCase {
    const char* name;
    const char* expected;
};
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

// A name needs four times in front of its extension: start and end of the saved selection, then
// start and end of the range within it. The first start is added to the inner pair, and the new
// end is limited to the saved one: 1 + 3 = 4 s becomes 2 s in the second case.
class RangeFileName : public ::testing::TestWithParam<NameCase> {};
TEST_P(RangeFileName, Composes)
{
    EXPECT_EQ(CQuavelonDocFormats::ComposeRangeFileName(QString::fromUtf8(GetParam().name)),
              QString::fromUtf8(GetParam().expected));
}
INSTANTIATE_TEST_SUITE_P(
    TimeFormat, RangeFileName,
    ::testing::Values(
        // A sub-range 0.5..1 s of a selection saved from 1..5 s is 1.5..2 s of the first recording.
        NameCase{"talk 1.000 s 5.000 s 0.500 s 1.000 s.wav", "talk 1.500 s 2.000 s.wav"},
        // The end never passes the end of the saved selection.
        NameCase{"talk 1.000 s 2.000 s 0.500 s 3.000 s.wav", "talk 1.500 s 2.000 s.wav"},
        // Whole milliseconds: 1.1 + 0.2 is 1.300, not 1.299.
        NameCase{"a 1.100 s 9.000 s 0.200 s 0.300 s.qv2", "a 1.300 s 1.400 s.qv2"},
        // Names without the pattern come back unchanged.
        NameCase{"talk.wav", "talk.wav"}, NameCase{"talk 1.000 s 5.000 s.wav", "talk 1.000 s 5.000 s.wav"},
        NameCase{"talk 1.000 s 5.000 s 0.500 s.wav", "talk 1.000 s 5.000 s 0.500 s.wav"},
        NameCase{"talk 1.000 s 5.000 s 0.500 s 1.000 s", "talk 1.000 s 5.000 s 0.500 s 1.000 s"},
        NameCase{"talk1.000 s 5.000 s 0.500 s 1.000 s.wav", "talk1.000 s 5.000 s 0.500 s 1.000 s.wav"},
        NameCase{"", ""},
        // Only the file name is read: blanks, " s " and dots in the folders are left alone.
        NameCase{"/home/my s files/v1.2/talk 1.000 s 5.000 s 0.500 s 1.000 s.wav",
                 "/home/my s files/v1.2/talk 1.500 s 2.000 s.wav"},
        NameCase{"/data/v1.2/talk", "/data/v1.2/talk"},
        NameCase{"/home/a b s c/x.wav", "/home/a b s c/x.wav"}));

TEST(TimeFormat, ReplacesOnlyTheFileNameExtension)
{
    // What follows the last dot of the file name is replaced, whatever its case. Dots and the same
    // letters in the folders or in the name are left alone, and a name without an extension gets
    // one.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/wavs/talk.wav", "/home/wavs/talk.qv2"},
        {"/home/wav.files/talk.WAV", "/home/wav.files/talk.qv2"},
        {"/home/wavs/wavetalk.wav", "/home/wavs/wavetalk.qv2"},
        {"/home/v1.2/talk", "/home/v1.2/talk.qv2"},
        {"talk", "talk.qv2"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(CQuavelonDocFormats::ReplaceFileExtension(QString::fromUtf8(path), QStringLiteral("qv2")),
                  QString::fromUtf8(expected))
            << path;
    // The new extension may come with its dot, which is not doubled.
    EXPECT_EQ(CQuavelonDocFormats::ReplaceFileExtension(QStringLiteral("a.qv2"), QStringLiteral(".wav")),
              QStringLiteral("a.wav"));
}

TEST(TimeFormat, ReadsDecimalNumbersLikeTheCLibraryInAnyLocale)
{
    // Leading blanks are skipped and the longest valid number at the front is read, so a unit may
    // follow. A comma ends the number in any locale: "1,5" is 1. Text without a number reads as 0,
    // and so do "nan" and "inf".
    const std::pair<const char*, double> cases[] = {
        {"2.500", 2.5}, {"  1.25abc", 1.25}, {"abc", 0.0},    {"", 0.0},    {"-0.5", -0.5},
        {"+3", 3.0},    {".5", 0.5},         {"1e3", 1000.0}, {"nan", 0.0}, {"inf", 0.0},
        {"1,5", 1.0},   {"--1", 0.0},        {"12.5 s", 12.5}};
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(ReadDecimalNumber(QString::fromUtf8(text)), expected) << text;
}
} // namespace

// Times read from files are bounded where they are read: a plain time in range stays as written, every
// other text becomes the clamped time it reads as, so that no later conversion to samples or pixels
// sees a negative, huge or undefined time.
TEST(TimeFormat, TimesFromFilesAreBounded)
{
    // The upper bound, 4294967.295 s, is the largest number of milliseconds that fits 32 bits.
    // Blanks and leading zeros do not stop a text from being kept as written, but a unit or an
    // exponent does: "1.5 s" is rewritten as 1.500 and "2e-3" as 0.002.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"1.2", "1.2"},          {" 0.125 ", " 0.125 "},     {"4294967.295", "4294967.295"},
        {"1e300", "4294967.295"}, {"4294967.296", "4294967.295"}, {"99999999999", "4294967.295"},
        {"-5", "0.000"},         {"nan", "0.000"},           {"inf", "0.000"},
        {"", "0.000"},           {"1.5 s", "1.500"},         {"2e-3", "0.002"},
        {"0000000000012.5", "0000000000012.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(BoundedTimeText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out));
    }
}
