/*
 * Creates, cuts, moves and snaps segments, and carries their times through a block edit. Tables
 * hold times as millisecond texts; a rule reads them into seconds or samples, compares there and
 * writes new texts back. MarkBoundaryNear and SnapBoundaryToMarker work as a pair: the first finds
 * the indices near a position, the second moves those boundaries. A refused insertion or creation
 * leaves the table as it was.
 */
#include "layers/segment_rules.h"

#include "app/block_edit_shift.h"

#include <algorithm>
#include <cmath>

#include "app/time_format.h"
#include "platform/message_box.h"

const QString kMsgSegmentTooShort =
    QStringLiteral("This segment is too short (< 1 ms) and cannot be created!");
const QString kMsgTruncatedSegmentTooShort =
    QStringLiteral("The truncated ovelapping segment is too short (< 1 ms) and cannot be created!");
const QString kMsgNewInsideExisting = QStringLiteral("Error: the new segment is inside an existing one!");
const QString kMsgExistingInsideNew = QStringLiteral("Error: an existing segment is inside the new one!");

QString SecondsToTimeText(double seconds)
{
    // 1e-7 s is far below the millisecond the texts hold and far above the error of a double, so a
    // time read from "1.005" stays 1.005 instead of truncating to 1.004.
    return FormatMilliseconds(SecondsToMilliseconds(seconds + 1e-7));
}

TABLEITEM MakeSegment(int layer, const QString& text, const QString& start, const QString& end,
                      const QString& channel)
{
    TABLEITEM item;
    item.layer = layer;
    item.text = text;
    item.start = start;
    item.end = end;
    item.channel = channel;
    item.duration = FormatSegmentDuration(ReadTimeText(start), ReadTimeText(end));
    return item;
}

// Works in whole milliseconds cut from the sample counts: sample 22050 at rate 44100 gives 500.
// The duration is the difference of the cut values, so it agrees with the two texts; when the end
// is not at least 1 ms later, it keeps its default.
TABLEITEM MakeSegmentFromSamples(int layer, int count, const QString& text, uint32_t startSample,
                                 uint32_t endSample, uint32_t rate, const QString& channel, const QString& tag)
{
    TABLEITEM item;
    item.rank = count + 1;
    item.layer = layer;
    item.creation = 0;
    item.text = text;
    // The products below need 64 bits: a sample number above 4294967, about 97 seconds at 44100,
    // times 1000 passes the 32-bit range. A rate of 0 divides by 1 instead.
    const uint64_t divisor = rate ? rate : 1;
    const uint32_t startMs = uint32_t(uint64_t(startSample) * 1000 / divisor);
    const uint32_t endMs = uint32_t(uint64_t(endSample) * 1000 / divisor);
    item.start = FormatMilliseconds(startMs);
    item.end = FormatMilliseconds(endMs);
    item.channel = channel;
    if (endMs >= startMs + 1)
        item.duration = FormatMilliseconds(endMs - startMs);
    item.tag = tag;
    return item;
}

// Cuts the segment that holds time and gives the new text to its left part: 1.000-2.000 cut at
// 1.400 becomes a new piece 1.000-1.400 at i and the old segment 1.400-2.000 at i + 1. A time
// already on a boundary changes nothing and returns the segment found there. Channel "M" matches a
// segment of any channel.
int CSegmentRules::InsertSegmentAtTime(CLayerTable& table, int layer, QString text, const QString& time,
                                       const QString& channel)
{
    text.remove(QLatin1Char('\n'));
    const double t = ReadTimeText(time);
    int found = -1;
    for (int i = 0; i < table.GetSize(); ++i) {
        const TABLEITEM& segment = table[i];
        const double s = ReadTimeText(segment.start);
        const double e = ReadTimeText(segment.end);
        if (s == t || e == t)
            return i;
        if (s < t && t < e && (channel == QLatin1String("M") || channel == segment.channel)) {
            found = i;
            break;
        }
        // Relies on start order: once a segment begins after time, no later one can contain it.
        if (s > t)
            return -1;
    }
    if (found < 0)
        return -1;

    const int i = found;
    TABLEITEM piece = MakeSegment(layer, text, table[i].start, time, channel);
    piece.rank = 0;
    piece.creation = i + 1;
    // Half a millisecond of slack lets a piece of exactly 1 ms pass despite rounding. The test
    // stands before InsertAt, so a refusal changes nothing.
    if (!(t - ReadTimeText(piece.start) + 0.0005 > 0.001)) {
        qv::QvMessageBox(kMsgSegmentTooShort);
        return -1;
    }
    table.InsertAt(i, piece);
    if (i > 0) {
        TABLEITEM& previous = table[i - 1];
        previous.end = piece.start;
        previous.duration = FormatSegmentDuration(ReadTimeText(previous.start), ReadTimeText(previous.end));
    }
    if (i + 1 < table.GetSize()) {
        TABLEITEM& split = table[i + 1];
        split.start = time;
        split.duration = FormatSegmentDuration(ReadTimeText(split.start), ReadTimeText(split.end));
    }
    return i;
}

CSegmentRules::CheckedResult CSegmentRules::CreateSegmentChecked(CLayerTable& table, int layer, double start,
                                                                 double end, const QString& channel,
                                                                 int segmentCounter, int* index)
{
    QString startText = SecondsToTimeText(start);
    QString endText = SecondsToTimeText(end);
    for (const TABLEITEM& segment : table) {
        if (segment.start == startText && segment.end == endText && segment.channel == channel)
            return CheckedResult::Duplicate;
    }
    // The times compared are those the texts will hold.
    double ns = ReadTimeText(startText);
    double ne = ReadTimeText(endText);
    for (const TABLEITEM& segment : table) {
        const double s = ReadTimeText(segment.start);
        const double e = ReadTimeText(segment.end);
        // A segment that shares one boundary with the new one and lies within it (or holds it) is
        // inside it all the same: segments of one layer never overlap. Only a segment with both times
        // equal (another channel's) is let through, as before.
        const bool overlap = ns < e && s < ne && !(s == ns && e == ne);
        if ((s < ns && ne < e) || (overlap && s <= ns && ne <= e)) {
            qv::QvMessageBox(kMsgNewInsideExisting);
            return CheckedResult::NewInsideExisting;
        }
        if ((s > ns && e < ne) || (overlap && ns <= s && e <= ne)) {
            qv::QvMessageBox(kMsgExistingInsideNew);
            return CheckedResult::ExistingInsideNew;
        }
        if (s < ns && ns < e)
            ns = e;
        if (s < ne && ne < e)
            ne = s;
    }
    startText = SecondsToTimeText(ns);
    endText = SecondsToTimeText(ne);
    TABLEITEM record = MakeSegment(layer, QString(), startText, endText, channel);
    record.rank = segmentCounter;
    record.creation = table.GetSize() + 1;
    const int at = table.Add(record);
    if (index)
        *index = at;
    return CheckedResult::Created;
}

// scratch is a working copy: its former content is lost and it is empty on return. The comparisons
// are strict, so a record that merely touches a neighbour, such as 2.000-3.000 after 1.000-2.000,
// is added.
bool CSegmentRules::AddSegmentIfFree(CLayerTable& table, CLayerTable& scratch, const TABLEITEM& record)
{
    scratch.Copy(table);
    const double ns = ReadTimeText(record.start);
    const double ne = ReadTimeText(record.end);
    bool refused = false;
    for (const TABLEITEM& segment : scratch) {
        const double s = ReadTimeText(segment.start);
        const double e = ReadTimeText(segment.end);
        if ((ns == s && ne == e) || (s < ns && ns < e) || (s < ne && ne < e)) {
            refused = true;
            break;
        }
    }
    if (!refused)
        table.Add(record);
    scratch.RemoveAll();
    return !refused;
}

void CSegmentRules::MoveSegmentToLayer(CLayerBank& bank, int fromLayer, int index, int toLayer)
{
    CLayerTable& source = bank[fromLayer];
    if (source.IsEmpty())
        return;
    CLayerTable& target = bank[toLayer];
    const TABLEITEM record = source[index];
    source.RemoveAt(index);
    target.Add(record);
}

namespace {
// Signed 64 bits, so that subtracting a later position gives a negative distance instead of
// wrapping round.
int64_t SamplePosition(const QString& time, uint32_t rate)
{
    return static_cast<int64_t>(TimeToSample(ReadTimeText(time), rate));
}
} // namespace

// Takes the first start and the first end less than 10 ms from position; at rate 44100 that is
// less than 441 samples. The two may belong to neighbours that share a boundary. An empty table
// leaves both outputs untouched, so the caller has to set them beforehand.
void CSegmentRules::MarkBoundaryNear(const CLayerTable& table, uint32_t rate, uint32_t position,
                                     int& nearStart, int& nearEnd)
{
    if (table.IsEmpty())
        return;
    const int64_t tolerance = static_cast<int64_t>(rate) * 10 / 1000;
    nearStart = -1;
    nearEnd = -1;
    for (int i = 0; i < table.GetSize(); ++i) {
        if (nearStart < 0 && std::llabs(SamplePosition(table[i].start, rate) - position) < tolerance)
            nearStart = i;
        if (nearEnd < 0 && std::llabs(SamplePosition(table[i].end, rate) - position) < tolerance)
            nearEnd = i;
    }
}

// Gives both boundaries the same text, so neighbours that met still meet. The indices must fit the
// table in its present order, with -1 for none.
bool CSegmentRules::SnapBoundaryToMarker(CLayerTable& table, uint32_t rate, uint32_t position, int nearStart,
                                         int nearEnd)
{
    if (table.IsEmpty() || rate == 0)
        return false;
    const int64_t tolerance = static_cast<int64_t>(rate) * 10 / 1000;
    const QString t = FormatMilliseconds(CQuavelonDocFormats::SampleToMilliseconds(position, rate));
    bool moved = false;
    if (nearStart != -1) {
        TABLEITEM& segment = table[nearStart];
        // With the other end this close to the marker, the move would leave a segment of less than
        // about 10 ms.
        if (std::llabs(SamplePosition(segment.end, rate) - position) < tolerance)
            return false;
        segment.start = t;
        segment.duration = FormatSegmentDuration(ReadTimeText(segment.start), ReadTimeText(segment.end));
        moved = true;
    }
    if (nearEnd != -1) {
        TABLEITEM& segment = table[nearEnd];
        if (std::llabs(SamplePosition(segment.start, rate) - position) < tolerance)
            return moved;
        segment.end = t;
        segment.duration = FormatSegmentDuration(ReadTimeText(segment.start), ReadTimeText(segment.end));
        moved = true;
    }
    return moved;
}

double CSegmentRules::MapTimeAfterBlockEdit(double a, double b, double x, int mode)
{
    // The leading :: reaches the free function; without it this method would call itself without
    // end.
    return ::MapTimeAfterBlockEdit(a, b, x, mode);
}

void CSegmentRules::MapTimesAfterBlockEdit(double a, double b, double& start, double& end, int mode)
{
    start = MapTimeAfterBlockEdit(a, b, start, mode);
    end = MapTimeAfterBlockEdit(a, b, end, mode);
}

void CSegmentRules::ShiftLayerTimes(CLayerBank& bank, double a, double b, int mode)
{
    for (CLayerTable& table : bank) {
        for (TABLEITEM& segment : table) {
            const double s = ReadTimeText(segment.start);
            const double e = ReadTimeText(segment.end);
            double ns = s;
            double ne = e;
            MapTimesAfterBlockEdit(a, b, ns, ne, mode);
            // A time the edit does not move keeps its text exactly.
            if (ns != s)
                segment.start = SecondsToTimeText(ns);
            if (ne != e)
                segment.end = SecondsToTimeText(ne);
        }
    }
}

// Takes the first boundary within the tolerance, not the nearest: with 5 ms and time 1.004, a
// segment starting at 1.000 wins over a later one starting at 1.003. Without a match *out holds
// time itself.
bool CSegmentRules::SnapToBoundary(const CLayerTable& table, double deltaLockMs, double time, double* out)
{
    *out = time;
    const double tolerance = deltaLockMs / 1000.0;
    for (const TABLEITEM& segment : table) {
        const double s = ReadTimeText(segment.start);
        if (std::fabs(s - time) < tolerance) {
            *out = s;
            return true;
        }
        const double e = ReadTimeText(segment.end);
        if (std::fabs(e - time) < tolerance) {
            *out = e;
            return true;
        }
    }
    return false;
}

// Returns a flag, not a text: 1 when the average text length without blanks reaches minimum. n
// starts at 1, which rules out a division by zero and lowers the average: "ab", "cd" and "ef" give
// 6 / 4 = 1.5, enough for 1 but not for 2.
int CSegmentRules::GetLayerText(const CLayerTable& table, unsigned minimum)
{
    if (table.IsEmpty())
        return 0;
    int n = 1;
    QString all;
    for (const TABLEITEM& segment : table) {
        if (segment.text.isEmpty() || segment.text == QLatin1String(" "))
            continue;
        all += segment.text;
        ++n;
    }
    all.remove(QLatin1Char(' '));
    return static_cast<double>(all.size()) / n >= minimum ? 1 : 0;
}
