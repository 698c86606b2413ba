/*
 * Turns playback positions into segment boundaries for words closed while the sound plays, and
 * finds where separators belong in the text. OnTheFlySegmentEnd holds the one formula;
 * NextOnTheFlySegment and OnTheFlyWordEnds both feed an end back as the next start. The functions
 * that place separators use the window's text only when its length equals the model's, since the
 * two are then read by the same index.
 */
#include "alignment/on_the_fly.h"

#include <algorithm>

int64_t OnTheFlySegmentEnd(int64_t s, int64_t c, int k, int n)
{
    if (s >= c || n < 1 || k < 1 || k > n)
        return -1;
    // Multiplying before dividing makes k = n land exactly on c.
    return s + int64_t(k) * (c - s) / n;
}

bool NextOnTheFlySegment(int64_t& boundary, int64_t position, int k, int n, uint32_t rate,
                         OnTheFlySegment& segment)
{
    const int64_t end = OnTheFlySegmentEnd(boundary, position, k, n);
    if (end < 0)
        return false;
    segment.start = boundary == 0 ? int64_t(rate / 20) : boundary;
    segment.end = end;
    // A first segment closed within its first 50 ms would end before it starts.
    if (segment.end <= segment.start)
        return false;
    boundary = end;
    return true;
}

std::vector<int64_t> OnTheFlyWordEnds(int64_t s, int64_t position, int n)
{
    std::vector<int64_t> ends;
    // Because s moves to each end, k / n applies to the time still left: from 1000 to 2000 with n
    // = 3 the ends are 1333, 1777 and 2000.
    for (int k = 1; k <= n; ++k) {
        const int64_t end = OnTheFlySegmentEnd(s, position, k, n);
        if (end < 0)
            break;
        ends.push_back(end);
        s = end;
    }
    return ends;
}

QString OnTheFlyLabel(int count)
{
    return QStringLiteral("T%1").arg(count, 4, 10, QLatin1Char('0'));
}

int LastOnTheFlyCount(int count, const QStringList& labels)
{
    for (const QString& label : labels) {
        const QString text = label.trimmed();
        if (text.size() < 5 || text.size() > 10 || text[0] != u'T' ||
            !std::all_of(text.begin() + 1, text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            continue;
        bool ok = false;
        const int n = text.mid(1).toInt(&ok);
        if (ok && n > count && n < 100000000)
            count = n;
    }
    return count;
}

void ExpandSelectionToWord(const QString& text, QChar separator, int& start, int& end)
{
    constexpr int kLimit = 132;
    const int size = int(text.size());
    if (size == 0 || start < 0 || start > size)
        return;
    for (int i = start, steps = 0; steps < kLimit; ++i, ++steps) {
        if (i >= size) {
            end = size - 1;
            break;
        }
        if (text[i] == separator) {
            end = i;
            break;
        }
    }
    for (int i = start, steps = 0; steps < kLimit; --i, ++steps) {
        if (i < 0) {
            start = 0;
            break;
        }
        // start may equal the size, for a click after the last character, so that index is passed
        // over without being read.
        if (i < size && text[i] == u' ') {
            start = i + 1;
            break;
        }
    }
}

int SeparatorAfterWord(const QString& text, const QString& shown, int p)
{
    const QString& blanks = shown.size() == text.size() ? shown : text;
    p = std::max(p, 0);
    while (p < int(blanks.size()) && blanks[p] != u' ')
        ++p;
    return p;
}

std::vector<int> CloseGroupsBeforeHeaders(CAlignedTextModel& model, int from, int p, const QString& shown)
{
    std::vector<int> placed;
    const QString& text = model.Text();
    p = std::min(p, model.Length());
    for (int h = std::max(from + 1, 0); h < p; ++h) {
        const int length = model.HeaderLengthAt(h);
        if (length == 0)
            continue;
        int i = h - 1;
        while (i >= from && i >= 0 &&
               (text[i] == u' ' || text[i] == u'\n' || text[i] == u'\r' || model.IsComment(i)))
            --i;
        // At least one character must lie between the word and the header, as it is the one turned
        // into the separator.
        if (i >= from && i >= 0 && !model.IsSeparator(i) && i + 1 < h) {
            // i is the last character of the last word before the header. Punctuation typed after it
            // (blanks in the model's text) stays when a blank of the window follows it.
            int at = i + 1;
            if (shown.size() == text.size()) {
                int k = at;
                while (k < h && text[k] == u' ' && shown[k] != u' ')
                    ++k;
                if (k < h && shown[k] == u' ')
                    at = k;
            }
            // h and p stay in use after this, so the replacement must keep the text's length.
            model.ReplaceWithSeparator(at);
            placed.push_back(at);
        }
        h += length - 1;
    }
    return placed;
}
