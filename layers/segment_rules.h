#pragma once
// The rules by which segments are created, split, moved between layers, snapped to boundary marks
// and shifted when the sound itself is cut or lengthened. They work on the live layer tables; the
// Tables page calls them and then resorts the shown layers (CWaveView::ResortLayers).
//
// Refusals that the user must see go through the platform's message box (qv::QvMessageBox) with the
// program's fixed texts; silent refusals return -1 or false.
#include <cstdint>

#include <QString>

#include "layers/table_item.h"

// Message texts of the segment rules, exactly as the user sees them.
extern const QString kMsgSegmentTooShort;          // split or list-row creation below 1 ms
extern const QString kMsgTruncatedSegmentTooShort; // a list row shortened by its neighbours below 1 ms
extern const QString kMsgNewInsideExisting;        // checked creation inside an existing segment
extern const QString kMsgExistingInsideNew;        // checked creation over a whole existing segment

// A segment record with the fields every creator fills the same way; duration rounded to the
// nearest millisecond.
TABLEITEM MakeSegment(int layer, const QString& text, const QString& start, const QString& end,
                      const QString& channel);

// A segment cut at two sample positions, made by the one writer of such segments (the screen
// segments written into a layer, the Align page's appended segment): rank = count + 1, start and
// end as whole milliseconds (sample x 1000 / rate, truncated), the duration in milliseconds when the
// segment lasts at least 1 ms (else empty), and the channel text and tag given.
TABLEITEM MakeSegmentFromSamples(int layer, int count, const QString& text, uint32_t startSample,
                                 uint32_t endSample, uint32_t rate, const QString& channel,
                                 const QString& tag = QString());

// Time text of seconds: whole milliseconds, truncated, "%u.%-03.3u". A tiny guard keeps times read
// from three-decimal texts (1.005) from losing a millisecond to binary rounding.
QString SecondsToTimeText(double seconds);

class CSegmentRules {
public:
    // Splits the segment of table that contains time (seconds text): the new first piece, labelled
    // text (line feeds removed), runs from the segment's start to time; the split segment starts at
    // time; the segment before the piece (when any) is made to end where the piece starts. Returns
    // the piece's index, the index of a segment that already has a boundary at exactly time (nothing
    // changes), or -1 when no segment of that channel contains time or the piece would be 0.5 ms or
    // shorter (message kMsgSegmentTooShort). channel "M" matches every segment. No sort.
    static int InsertSegmentAtTime(CLayerTable& table, int layer, QString text, const QString& time,
                                   const QString& channel);

    // Outcome of the overlap rules of a checked creation.
    enum class CheckedResult { Created, Duplicate, NewInsideExisting, ExistingInsideNew };
    // Fits [start, end] (seconds) against the segments of table in table order: a new segment inside
    // an existing one, or an existing one inside the new, is refused with its message; a partial
    // overlap shortens the new segment to the neighbour's boundary. An exact duplicate (same start,
    // end and channel texts) is refused silently. On Created, a record is appended with rank
    // segmentCounter and *index receives the new record's index in table order (before any sort).
    static CheckedResult CreateSegmentChecked(CLayerTable& table, int layer, double start, double end,
                                              const QString& channel, int segmentCounter,
                                              int* index = nullptr);

    // The silent append: record is refused when it equals an existing segment's times or when its
    // start or end lies strictly inside one; a record covering existing segments is accepted. The
    // comparison works on a copy in scratch (the layer's undo table), which is left empty.
    static bool AddSegmentIfFree(CLayerTable& table, CLayerTable& scratch, const TABLEITEM& record);

    // Moves record index of bank[fromLayer] to the end of bank[toLayer], unchanged. Nothing when the
    // source table is empty; throws std::out_of_range for a bad index.
    static void MoveSegmentToLayer(CLayerBank& bank, int fromLayer, int index, int toLayer);

    // Boundaries within 10 ms of a mark at position (samples): the first segment whose start, and the
    // first whose end, is less than rate x 10 / 1000 samples away; -1 when none.
    static void MarkBoundaryNear(const CLayerTable& table, uint32_t rate, uint32_t position, int& nearStart,
                                 int& nearEnd);
    // Moves the start of nearStart and the end of nearEnd to a mark's position, unless the other
    // boundary of the same segment lies within the tolerance of it (which would collapse the
    // segment): then nothing at all changes. Durations are recomputed; no sort. Returns true when
    // something moved.
    static bool SnapBoundaryToMarker(CLayerTable& table, uint32_t rate, uint32_t position, int nearStart,
                                     int nearEnd);

    // The time mapping of a sound edit over the span [a, b] (seconds). Mode 0: the sound between a
    // and b was removed; mode 1: the sound was lengthened by b - a at a. Each time is mapped on its
    // own by a continuous, non-decreasing function, so a pair stays ordered and attached to the same
    // sound:
    //   mode 0, a <= b: x <= a stays; a < x <= b becomes a (the removed sound); x > b moves by a - b.
    //   mode 1 (or mode 0 with a > b, which makes room at a): x <= a stays; x > a moves by |b - a|.
    // A pair wholly inside a removed span becomes the empty pair [a, a]; a pair that straddles an
    // edge keeps its outer time and takes a (or the moved time) for the other.
    static double MapTimeAfterBlockEdit(double a, double b, double x, int mode);
    static void MapTimesAfterBlockEdit(double a, double b, double& start, double& end, int mode);
    // Applies the mapping to every segment of the 96 tables; durations are left as they were.
    static void ShiftLayerTimes(CLayerBank& bank, double a, double b, int mode);

    // Snaps time (seconds) to the first boundary of table, start before end, that lies less than
    // deltaLockMs away; returns true and the boundary in *out, else false and time in *out.
    static bool SnapToBoundary(const CLayerTable& table, double deltaLockMs, double time, double* out);

    // 1 when the labels of table are word-like: the letters of all labels that are neither empty nor
    // one blank, blanks removed, divided by one more than the number of such labels, is at least
    // minimum; 0 otherwise and for an empty table.
    static int GetLayerText(const CLayerTable& table, unsigned minimum);
};
