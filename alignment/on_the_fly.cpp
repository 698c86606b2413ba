#include "alignment/on_the_fly.h"

int64_t OnTheFlySegmentEnd(int64_t s, int64_t c, int k, int n)
{
    if (s >= c || n < 1 || k < 1 || k > n)
        return -1;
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
