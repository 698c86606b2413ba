// The time formats: reading decimal times from text, the formatters, and the file names that carry a
// time range (ComposeRangeFileName). Besides running them on any value, it checks the round trips the
// program relies on: a time it writes reads back as the same milliseconds, and a name it composes from
// two ranges gives the absolute range.
//
// Input: u8 mode (mod 6), then the mode's fields; texts are the rest of the input as UTF-8.
//   0: text read as a number          1: u32 milliseconds written and read back
//   2: f64 seconds, u32 rate, u32 sample, u32 section start, u8 clock flag: conversions to integers
//   3: u32 ms, i32 ms, u32 sample, u32 rate, u8 clock flag: every formatter
//   4: u8 split, then a path and an extension text: ComposeRangeFileName, ReplaceFileExtension, the
//      blank-separated tokens of the file name read as times, and the range end the name carries in
//      samples (RangeEndSampleFromFileName) at a few rates
//   5: u32 rate, four u32 sample positions, then a base name: a name with a range and a sub-range
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/time_format.h"
#include "fuzz_input.h"
#include "harness_env.h"
#include "layers/table_item.h"

namespace {

using qvfuzz::FuzzInput;

QString RestAsText(FuzzInput& in)
{
    const auto rest = in.Rest();
    return QString::fromUtf8(reinterpret_cast<const char*>(rest.data()), qsizetype(rest.size()));
}

double F64(FuzzInput& in)
{
    const uint64_t bits = uint64_t(in.U32()) | (uint64_t(in.U32()) << 32);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QString FolderOf(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.left(slash + 1);
}

void ReadNumber(FuzzInput& in)
{
    const QString text = RestAsText(in);
    const double value = ReadDecimalNumber(text);
    QVFUZZ_CHECK(std::isfinite(value));
    // Leading blanks are skipped.
    QVFUZZ_CHECK(ReadDecimalNumber(QStringLiteral(" \t") + text) == value);
    (void)SecondsToMilliseconds(value);
    (void)TimeToSample(ReadTimeText(text), 44100);
}

void MillisecondsRoundTrip(FuzzInput& in)
{
    const uint32_t ms = in.U32();
    const QString text = FormatMilliseconds(ms);
    const double seconds = ReadDecimalNumber(text);
    QVFUZZ_CHECK(std::llround(seconds * 1000.0) == int64_t(ms));
    QVFUZZ_CHECK(SecondsToMilliseconds(seconds + 0.0005) == ms);
}

void Conversions(FuzzInput& in)
{
    const double seconds = F64(in);
    const uint32_t rate = in.U32();
    const uint32_t sample = in.U32();
    const uint32_t sectionStart = in.U32();
    const bool clock = in.Bool();
    (void)SecondsToMilliseconds(seconds);
    (void)TimeToSample(seconds, rate);
    (void)FormatSegmentDuration(seconds, F64(in));
    QVFUZZ_CHECK(!CQuavelonDocFormats::ShowCursorTime(sample, rate, sectionStart, clock).isEmpty());
}

void Formatters(FuzzInput& in)
{
    const uint32_t ms = in.U32();
    const int32_t signedMs = int32_t(in.U32());
    const uint32_t sample = in.U32();
    const uint32_t rate = in.U32();
    const bool clock = in.Bool();
    QVFUZZ_CHECK(!CQuavelonDocFormats::FormatClockTime(ms, clock).isEmpty());
    QVFUZZ_CHECK(!CQuavelonDocFormats::FormatLongDuration(ms, clock).isEmpty());
    QVFUZZ_CHECK(!CQuavelonDocFormats::FormatAxisTime(signedMs, clock).isEmpty());
    QVFUZZ_CHECK(!CQuavelonDocFormats::FormatDuration(ms, clock).isEmpty());
    const uint32_t t = CQuavelonDocFormats::SampleToMilliseconds(sample, rate);
    if (rate == 0)
        QVFUZZ_CHECK(t == 0);
    QVFUZZ_CHECK(!CQuavelonDocFormats::FormatSampleClockTime(sample, rate, clock).isEmpty());
    QVFUZZ_CHECK(CQuavelonDocFormats::FormatSampleSeconds(sample, rate) == FormatMilliseconds(t));
    (void)CQuavelonDocFormats::FormatSampleRange(sample, ms, rate);
}

void FileNames(FuzzInput& in)
{
    const size_t split = in.U8();
    const auto extBytes = in.Bytes(split % 8);
    const QString extension =
        QString::fromUtf8(reinterpret_cast<const char*>(extBytes.data()), qsizetype(extBytes.size()));
    const QString path = RestAsText(in);

    // Only the file name changes; the folders stay as they are.
    const QString composed = CQuavelonDocFormats::ComposeRangeFileName(path);
    QVFUZZ_CHECK(composed.startsWith(FolderOf(path)));
    (void)CQuavelonDocFormats::ReplaceFileExtension(path, extension);

    // A name whose blank-separated tokens hold times, as the opener reads them.
    const QString name = path.mid(FolderOf(path).size());
    const QStringList tokens = name.split(QLatin1Char(' '));
    for (const QString& token : tokens)
        QVFUZZ_CHECK(std::isfinite(ReadDecimalNumber(token)));

    // The end of the range the name carries, in samples: however large or negative the time, it is
    // clamped to 32 bits, and a name that carries no range leaves the end as it was.
    for (const uint32_t rate : {uint32_t(1), uint32_t(44100), uint32_t(0x80000000), uint32_t(0xFFFFFFFF)}) {
        uint32_t endSample = 12345;
        const bool found = CQuavelonDocFormats::RangeEndSampleFromFileName(name, rate, endSample);
        QVFUZZ_CHECK(found == (tokens.size() >= 4 && !tokens[0].isEmpty() && !tokens[1].isEmpty() &&
                               !tokens[2].isEmpty()));
        if (!found) {
            QVFUZZ_CHECK(endSample == 12345);
            continue;
        }
        const double samples = ReadDecimalNumber(tokens[3]) * double(rate);
        if (!(samples > 0.0))
            QVFUZZ_CHECK(endSample == 0);
        else if (samples >= 4294967295.0)
            QVFUZZ_CHECK(endSample == 0xFFFFFFFFu);
        else
            QVFUZZ_CHECK(endSample == uint32_t(samples));
    }
}

void RangeNames(FuzzInput& in)
{
    const uint32_t rate = in.U32();
    const uint32_t begin = in.U32(), end = in.U32(), subBegin = in.U32(), subEnd = in.U32();
    QString base;
    for (const QChar c : RestAsText(in))
        if (c.isLetterOrNumber() || c == QLatin1Char('_'))
            base.append(c);
    if (base.isEmpty())
        base = QStringLiteral("talk");
    const QString name = base + CQuavelonDocFormats::FormatSampleRange(begin, end, rate) +
                         CQuavelonDocFormats::FormatSampleRange(subBegin, subEnd, rate) +
                         QStringLiteral(".wav");
    const QString composed = CQuavelonDocFormats::ComposeRangeFileName(name);

    // The composed range is the sub-range moved to the range's start, ending no later than the range,
    // in whole milliseconds (names beyond about 46 days of sound are clamped and not compared).
    const uint64_t a = CQuavelonDocFormats::SampleToMilliseconds(begin, rate);
    const uint64_t b = CQuavelonDocFormats::SampleToMilliseconds(end, rate);
    const uint64_t c = CQuavelonDocFormats::SampleToMilliseconds(subBegin, rate);
    const uint64_t d = CQuavelonDocFormats::SampleToMilliseconds(subEnd, rate);
    if (a > 4000000000u || b > 4000000000u || c > 4000000000u || d > 4000000000u)
        return;
    const int64_t start = int64_t(a + c);
    const int64_t stop = std::max<int64_t>(start + int64_t(d) - int64_t(c), 0);
    const int64_t shownEnd = stop <= int64_t(b) ? stop : int64_t(b);
    const QString expected = base + QLatin1Char(' ') + QString::number(start / 1000) + QLatin1Char('.') +
                             QStringLiteral("%1").arg(start % 1000, 3, 10, QLatin1Char('0')) +
                             QStringLiteral(" s ") + QString::number(shownEnd / 1000) + QLatin1Char('.') +
                             QStringLiteral("%1").arg(shownEnd % 1000, 3, 10, QLatin1Char('0')) +
                             QStringLiteral(" s.wav");
    QVFUZZ_CHECK(composed == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    FuzzInput in(data, size);
    switch (in.U8() % 6) {
    case 0:
        ReadNumber(in);
        break;
    case 1:
        MillisecondsRoundTrip(in);
        break;
    case 2:
        Conversions(in);
        break;
    case 3:
        Formatters(in);
        break;
    case 4:
        FileNames(in);
        break;
    default:
        RangeNames(in);
        break;
    }
    qvfuzz::EndInput();
    return 0;
}
