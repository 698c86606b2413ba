/*
 * Turns millisecond counts and sample positions into display and file-name text, and reads such
 * text back into numbers. Sample positions are first reduced to whole milliseconds and then laid
 * out by SecondsForm or ClockForm. In the other direction ReadDecimalNumber yields a double, which
 * separate helpers clamp before converting it to an integer. ComposeRangeFileName uses both
 * directions, reading four times out of a name and writing two back. The functions share no
 * mutable state, so they need no order of calls.
 */
#include "app/time_format.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {
// Zero-padded unsigned number of at least `digits` digits.
QString Padded(uint64_t value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
}

QString Number(uint64_t value)
{
    return QString::number(value);
}

uint32_t ClampToU32(uint64_t value)
{
    return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                        : static_cast<uint32_t>(value);
}

// The four clock forms shared by FormatClockTime and FormatAxisTime.
QString ClockForm(uint32_t t)
{
    // 3723450 ms splits into h 1, m 2, s 3, ms 450 and cs 45, giving "1:02:03.45". The fraction
    // depends on ms, not cs, so 1005 ms gives "0:01.00" while 1000 ms gives "0:01".
    const uint32_t h = t / 3600000, m = (t % 3600000) / 60000, s = (t % 60000) / 1000, ms = t % 1000;
    const uint32_t cs = ms / 10;
    if (h > 0) {
        if (ms != 0)
            return QStringLiteral("%1:%2:%3.%4").arg(Number(h), Padded(m, 2), Padded(s, 2), Padded(cs, 2));
        return QStringLiteral("%1:%2:%3").arg(Number(h), Padded(m, 2), Padded(s, 2));
    }
    if (ms != 0)
        return QStringLiteral("%1:%2.%3").arg(Number(m), Padded(s, 2), Padded(cs, 2));
    return QStringLiteral("%1:%2").arg(Number(m), Padded(s, 2));
}

// Takes 64 bits because ComposeRangeFileName adds two times of up to 4.0e9 ms each, and the sum
// can pass 32 bits.
QString SecondsForm(uint64_t ms)
{
    return Number(ms / 1000) + QLatin1Char('.') + Padded(ms % 1000, 3);
}

// Whole milliseconds of a decimal number of seconds read from a name; rounded, because the names
// carry exact three-decimal texts that a binary double holds only approximately.
int64_t NameSecondsToMs(double seconds)
{
    // The negated test also sends NaN to 0. The cap below keeps llround and the later sums far
    // inside int64_t.
    if (!(seconds > 0))
        return 0;
    if (seconds > 4.0e6)
        return static_cast<int64_t>(4.0e9);
    // 1.005 * 1000.0 comes out just below 1005 in binary; truncation would lose a millisecond
    // here.
    return std::llround(seconds * 1000.0);
}
} // namespace

QString FormatMilliseconds(uint32_t ms)
{
    return SecondsForm(ms);
}

double ReadDecimalNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    // Only ASCII can belong to a number; take the longest ASCII run and let from_chars find the prefix.
    std::string ascii;
    // std::from_chars accepts no leading '+', so the sign is taken off here and applied at the
    // end. Only one is consumed: in "+-5" the second sign meets an empty run, the loop stops and
    // the result is 0.
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    for (; i < text.size() && text[i].unicode() < 0x80 && ascii.size() < 64; ++i) {
        const char c = static_cast<char>(text[i].unicode());
        if (c == '+' || c == '-') {
            // Signs belong to a number only right after an exponent mark.
            if (ascii.empty() || (ascii.back() != 'e' && ascii.back() != 'E'))
                break;
        }
        ascii.push_back(c);
    }
    double value = 0.0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // from_chars parses "inf" and "nan" successfully, so isfinite has to reject them; "1e999"
    // reports a range error instead. Text after the number is no error: "1.5 s" reads as 1.5.
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return negative ? -value : value;
}

uint32_t SecondsToMilliseconds(double seconds)
{
    const double ms = seconds * 1000.0;
    // Written negated so that NaN also gives 0. Both bounds must be tested before the cast,
    // because converting an out-of-range double to an integer is undefined behaviour.
    if (!(ms > 0))
        return 0;
    if (ms >= 4294967295.0)
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(ms);
}

QString BoundedTimeText(const QString& text)
{
    const auto blank = [](QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && blank(text[i]))
        ++i;
    // digits counts on both sides of the point and proves there is a number at all; whole skips
    // leading zeros, so "0012.5" has digits 5 and whole 2.
    int digits = 0, whole = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            ++digits;
            if (!point && (whole > 0 || c != u'0'))
                ++whole; // significant digits before the point
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Reaching the end after trailing blanks means nothing but a plain number was seen. "12 34"
    // and "1.5e3" stop earlier and are rewritten as "12.000" and "1500.000".
    while (i < n && blank(text[i]))
        ++i;
    // Up to seven whole digits cannot pass the range unless the value itself does.
    if (i == n && digits > 0 && whole <= 7 && SecondsToMilliseconds(ReadDecimalNumber(text)) < kMaxFileTimeMs)
        return text;
    // Times that hit the clamp also land here, because the test above is strictly less than the
    // maximum: "12345678" becomes "4294967.295". An empty text becomes "0.000".
    return FormatMilliseconds(SecondsToMilliseconds(ReadDecimalNumber(text)));
}

QString CQuavelonDocFormats::FormatClockTime(uint32_t ms, bool clockTime)
{
    if (!clockTime)
        return SecondsForm(ms) + QStringLiteral(" s");
    return ClockForm(ms);
}

QString CQuavelonDocFormats::FormatLongDuration(uint32_t t, bool clockTime)
{
    if (!clockTime)
        return SecondsForm(t) + QStringLiteral(" s");
    // Same split as ClockForm, with unit letters: 3723450 ms gives "1 h 02 m 03.45 s". The leading
    // unit is not padded, so 63000 ms gives "1 m 03 s".
    const uint32_t h = t / 3600000, m = (t % 3600000) / 60000, s = (t % 60000) / 1000, ms = t % 1000;
    const uint32_t cs = ms / 10;
    if (h > 0) {
        if (ms != 0)
            return QStringLiteral("%1 h %2 m %3.%4 s")
                .arg(Number(h), Padded(m, 2), Padded(s, 2), Padded(cs, 2));
        return QStringLiteral("%1 h %2 m %3 s").arg(Number(h), Padded(m, 2), Padded(s, 2));
    }
    if (ms != 0)
        return QStringLiteral("%1 m %2.%3 s").arg(Number(m), Padded(s, 2), Padded(cs, 2));
    return QStringLiteral("%1 m %2 s").arg(Number(m), Padded(s, 2));
}

QString CQuavelonDocFormats::FormatAxisTime(int32_t signedMs, bool clockTime)
{
    // Widened before negating because the negative of INT32_MIN does not fit in int32_t; its
    // magnitude, 2147483648, does fit in uint32_t.
    const uint32_t t = signedMs < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(signedMs))
                                    : static_cast<uint32_t>(signedMs);
    QString text;
    if (clockTime) {
        text = ClockForm(t);
    } else {
        const uint32_t seconds = t / 1000, ms = t % 1000;
        // The hundredths digit picks the form: 1450 ms gives "1.45" and 1400 ms gives "1.4".
        // Padding matters for 1050 ms, which must read "1.05" and not "1.5".
        if (ms == 0)
            text = Number(seconds);
        else if ((ms / 10) % 10 != 0)
            text = Number(seconds) + QLatin1Char('.') + Padded(ms / 10, 2);
        else
            text = Number(seconds) + QLatin1Char('.') + Number(ms / 100);
    }
    return signedMs < 0 ? QLatin1Char('-') + text : text;
}

QString CQuavelonDocFormats::FormatDuration(uint32_t n, bool clockTime)
{
    if (!clockTime)
        return Number(n) + QStringLiteral(" s");
    // n is in seconds here, not milliseconds. Unlike ClockForm the hour is shown even when 0: 65
    // gives "0:01:05".
    return QStringLiteral("%1:%2:%3").arg(Number(n / 3600), Padded((n % 3600) / 60, 2), Padded(n % 60, 2));
}

uint32_t CQuavelonDocFormats::SampleToMilliseconds(uint32_t sample, uint32_t sampleRate)
{
    if (sampleRate == 0)
        return 0;
    // The result can exceed 32 bits only at rates below 1000, where a sample lasts longer than a
    // millisecond.
    return ClampToU32(static_cast<uint64_t>(sample) * 1000u / sampleRate);
}

QString CQuavelonDocFormats::FormatSampleClockTime(uint32_t sample, uint32_t sampleRate, bool clockTime)
{
    return FormatClockTime(SampleToMilliseconds(sample, sampleRate), clockTime);
}

QString CQuavelonDocFormats::FormatSampleSeconds(uint32_t sample, uint32_t sampleRate)
{
    return FormatMilliseconds(SampleToMilliseconds(sample, sampleRate));
}

QString CQuavelonDocFormats::ShowCursorTime(uint32_t sample, uint32_t sampleRate,
                                            uint32_t sectionStartSeconds, bool clockTime)
{
    uint32_t t = 0;
    // A zero rate shows time 0 even when the section starts later. Otherwise the section start is
    // turned into samples first: sample 22050 at 44100 with a start of 10 s gives 463050 samples,
    // or 10500 ms.
    if (sampleRate != 0) {
        const double offset = static_cast<double>(sampleRate) * sectionStartSeconds;
        const double ms = (static_cast<double>(sample) + offset) * 1000.0 / sampleRate;
        t = ms >= 4294967295.0 ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(ms);
    }
    return FormatClockTime(t, clockTime);
}

uint32_t CQuavelonDocFormats::SecondsToSamples(double seconds, uint32_t sampleRate)
{
    const double samples = seconds * static_cast<double>(sampleRate);
    // Catches NaN as well as negative times and a zero rate.
    if (!(samples > 0.0))
        return 0;
    if (samples >= 4294967295.0)
        return 4294967295u;
    return static_cast<uint32_t>(samples);
}

bool CQuavelonDocFormats::RangeEndSampleFromFileName(const QString& fileName, uint32_t sampleRate,
                                                     uint32_t& endSample)
{
    // The split keeps empty parts, so a doubled blank yields an empty token and shifts the later
    // ones. On false, endSample is left untouched; true does not promise a number, since a fourth
    // token without one sets endSample to 0.
    const QStringList tokens = fileName.split(QLatin1Char(' '));
    if (tokens.size() < 4 || tokens[0].isEmpty() || tokens[1].isEmpty() || tokens[2].isEmpty())
        return false;
    endSample = SecondsToSamples(ReadDecimalNumber(tokens[3]), sampleRate);
    return true;
}

QString CQuavelonDocFormats::FormatSampleRange(uint32_t begin, uint32_t end, uint32_t sampleRate)
{
    const uint64_t b = SampleToMilliseconds(begin, sampleRate);
    const uint64_t e = SampleToMilliseconds(end, sampleRate);
    // The leading blank lets the range be appended directly to a base name, and the " s " between
    // the times is the separator ComposeRangeFileName searches for.
    return QLatin1Char(' ') + SecondsForm(b) + QStringLiteral(" s ") + SecondsForm(e) + QStringLiteral(" s");
}

QString CQuavelonDocFormats::ComposeRangeFileName(const QString& name)
{
    // Only the file name is examined: the folders above it may hold any blanks, dots and " s ".
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    // Without a slash the index is -1, so folder is empty and file is the whole name.
    const QString folder = name.left(slash + 1);
    const QString file = name.mid(slash + 1);

    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return name;
    const QString ext = file.mid(dot);

    const QString sep = QStringLiteral(" s ");
    const qsizetype s1 = file.indexOf(sep);
    if (s1 < 0)
        return name;
    const QString head = file.left(s1);
    // The last blank before the first separator splits base from time, so a base may contain
    // blanks: "my talk 1.000" gives "my talk" and "1.000".
    const qsizetype blank = head.lastIndexOf(QLatin1Char(' '));
    if (blank < 0)
        return name;
    const QString base = head.left(blank);
    const QString a = head.mid(blank + 1);

    // Each search starts behind the previous separator, and a miss returns the name unchanged. A
    // name with a single range, "talk 1.000 s 5.000 s.wav", ends here because its second time is
    // followed by " s." and not " s ".
    const qsizetype s2 = file.indexOf(sep, s1 + sep.size());
    if (s2 < 0)
        return name;
    const qsizetype s3 = file.indexOf(sep, s2 + sep.size());
    if (s3 < 0)
        return name;
    const qsizetype s4 = file.indexOf(QStringLiteral(" s."), s3 + sep.size());
    if (s4 < 0)
        return name;
    // The views point into file, which must stay alive and unmodified until they are parsed.
    const QStringView fileView(file);
    const QStringView b = fileView.mid(s1 + sep.size(), s2 - s1 - sep.size());
    const QStringView c = fileView.mid(s2 + sep.size(), s3 - s2 - sep.size());
    const QStringView d = fileView.mid(s3 + sep.size(), s4 - s3 - sep.size());

    // Whole milliseconds throughout, so that 1.100 + 0.200 gives 1.300 and not 1.299.
    const int64_t aMs = NameSecondsToMs(ReadDecimalNumber(a));
    int64_t bMs = NameSecondsToMs(ReadDecimalNumber(b));
    const int64_t cMs = NameSecondsToMs(ReadDecimalNumber(c));
    const int64_t dMs = NameSecondsToMs(ReadDecimalNumber(d));
    // The sub-range is relative to the outer start. With 1.000, 5.000, 0.500 and 1.000, start is
    // 1500 and endMs is 1500 + 500 = 2000.
    const int64_t start = aMs + cMs;
    const int64_t endMs = std::max<int64_t>(start + (dMs - cMs), 0);
    // The outer end is the upper limit: with a sub-range end of 6.000 instead, endMs would be 7000
    // and the name keeps 5.000.
    if (endMs <= bMs)
        bMs = endMs;
    return folder + base + QLatin1Char(' ') + SecondsForm(static_cast<uint64_t>(start)) + sep +
           SecondsForm(static_cast<uint64_t>(bMs)) + QStringLiteral(" s") + ext;
}

QString CQuavelonDocFormats::ReplaceFileExtension(const QString& path, const QString& extension)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    QString ext = extension;
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    // A dot before the last slash belongs to a folder, so "take.1/talk" gets the extension
    // appended. With neither dot nor slash both indexes are -1 and it is appended too.
    if (dot > slash)
        return path.left(dot + 1) + ext;
    return path + QLatin1Char('.') + ext;
}
