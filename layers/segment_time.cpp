/*
 * Converts segment times between whole milliseconds and the seconds texts that the records hold.
 * Reading walks the text once by index: blanks, a plus, a sign, whole seconds, then decimals, all
 * in integers so that binary rounding cannot shift a millisecond. Only a number with an exponent
 * goes through a double. A refused text leaves the caller's ms as it was.
 */
#include "layers/segment_time.h"

#include "app/time_format.h"

QString SegmentTimeText(uint32_t ms)
{
    // The program's time-stamp form, which the document's formats also write.
    return FormatMilliseconds(ms);
}

SegmentTimeRead ReadSegmentTime(const QString& text, int64_t& ms)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    if (i < n && text[i] == u'+')
        ++i;
    if (i < n && text[i] == u'-') {
        // A negative number; "-0" and a lone "-" read as 0.
        qsizetype j = i + 1;
        bool nonZero = false;
        while (j < n && (text[j].isDigit() || text[j] == u'.')) {
            if (text[j].isDigit() && text[j] != u'0')
                nonZero = true;
            ++j;
        }
        if (nonZero)
            return SegmentTimeRead::Negative;
        ms = 0;
        return SegmentTimeRead::Time;
    }
    int64_t seconds = 0;
    int digits = 0;
    while (i < n && text[i].unicode() >= u'0' && text[i].unicode() <= u'9') {
        seconds = seconds * 10 + (text[i].unicode() - u'0');
        // Tested after each digit, so a long row of digits returns here before seconds can
        // overflow 64 bits. The + 1 leaves times near the limit to the exact test on the finished
        // number.
        if (seconds > kSegmentTimeMaxMs / 1000 + 1)
            return SegmentTimeRead::TooLate;
        ++i;
        ++digits;
    }
    int64_t fraction = 0;
    if (i < n && text[i] == u'.') {
        ++i;
        int decimals = 0;
        while (i < n && text[i].unicode() >= u'0' && text[i].unicode() <= u'9') {
            if (decimals < 3)
                fraction = fraction * 10 + (text[i].unicode() - u'0');
            ++decimals;
            ++i;
        }
        digits += decimals;
        // Pads a short fraction to milliseconds: "12.5" has one decimal, so 5 becomes 500 and the
        // time reads as 12500.
        for (int d = decimals; d < 3; ++d)
            fraction *= 10;
    }
    // An exponent makes the number something else than a plain time text: it is read whole.
    if (digits > 0 && i < n && (text[i] == u'e' || text[i] == u'E')) {
        const double value = ReadDecimalNumber(text);
        if (value != value)
            return SegmentTimeRead::Negative;
        if (value < 0)
            return SegmentTimeRead::Negative;
        if (value * 1000 > double(kSegmentTimeMaxMs))
            return SegmentTimeRead::TooLate;
        ms = int64_t(value * 1000);
        return SegmentTimeRead::Time;
    }
    const int64_t read = seconds * 1000 + fraction;
    if (read > kSegmentTimeMaxMs)
        return SegmentTimeRead::TooLate;
    ms = read;
    return SegmentTimeRead::Time;
}

bool ReadSegmentTimeMs(const QString& text, int64_t& ms)
{
    return ReadSegmentTime(text, ms) == SegmentTimeRead::Time;
}
