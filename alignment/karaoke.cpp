#include "alignment/karaoke.h"

#include <array>

namespace {
// The group of a header starting at i, or -1.
int GroupAt(const QString& text, const QStringList& headers, int i, int length)
{
    if (text[i] != u'*' || i + length - 1 >= text.size() || text[i + length - 1] != u':')
        return -1;
    return int(headers.indexOf(text.mid(i, length)));
}
} // namespace

TextRange FindSegmentTextRange(const QString& text, const QStringList& headers, int g, int n, int headerLength,
                               QChar separator)
{
    std::array<int, 96> counters{};
    int start = 0, end = 0, group = 0, headerEnd = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (const int found = GroupAt(text, headers, i, headerLength); found >= 0) {
            group = found;
            headerEnd = i + headerLength + 1;
        }
        if (text[i] != separator)
            continue;
        const int before = group < int(counters.size()) ? counters[size_t(group)]++ : -1;
        start = end;
        end = i + 1;
        if (group == g && before == n)
            return {std::max(start, headerEnd), end - 1};
    }
    return {start, end};
}

int GroupBeforePosition(const QString& text, const QStringList& headers, int p, int headerLength)
{
    if (p < 0 || p >= text.size())
        return -1;
    int group = -1;
    for (int i = 0; i < p; ++i)
        if (const int found = GroupAt(text, headers, i, headerLength); found >= 0)
            group = found;
    return group;
}

bool FindHeardSegment(const std::vector<KaraokeRow>& rows, double t, double lastShownEnd, int& row, int& item)
{
    if (t <= lastShownEnd)
        return false;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t j = 0; j < rows[r].items.size(); ++j)
            if (rows[r].items[j].start < t && t <= rows[r].items[j].end) {
                row = int(r);
                item = int(j);
                return true;
            }
    return false;
}
