#pragma once
// The segment commands of the layer pane (merge, split, divide, delete, undo, the star mark) and the
// boundary drag of the mouse editing, as rules on the layer banks. The pane calls them with its
// current layer and segment and then resorts and redraws; nothing here touches a widget.
//
// Undo: every command that changes a table first copies the 96 live tables into the undo bank, so
// Undo (the bank copied back) is the exact inverse of the last command, whatever layers it touched.
#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

#include "layers/table_item.h"

class CSegmentEdit {
public:
    // Which neighbour a merge takes.
    enum class MergeDirection { Left, Right, Pair01 };
    // Merges segment k of table with a neighbour. Right: the pair (k, k + 1), or (k - 1, k) when k is
    // the last segment; Left: (k - 1, k), nothing for k = 0; Pair01: (0, 1), only in a table of
    // exactly two segments. The pair merges only when the first ends at most 10 ms from the second's
    // start and their channels (read as integers, "M" as 0) are equal. The first takes the merged
    // text (mergeText when not empty, else the two texts joined by one blank; bracketed annotations
    // removed by strip when given), the second's end and the new duration; the second is removed.
    // Returns the index of the merged segment, -1 when nothing merged.
    static int Merge(CLayerTable& table, int k, MergeDirection direction, const QString& mergeText,
                     QString (*strip)(const QString&) = nullptr);

    // Splits segment k at its midpoint, snapped to a boundary of the table within deltaLockMs: the
    // first half takes text1 and ends at the split time, the second takes text2 and starts there;
    // each half's duration is its own (end - start). Returns false (nothing changed) for a bad index.
    static bool SplitAtMidpoint(CLayerTable& table, int k, const QString& text1, const QString& text2,
                                double deltaLockMs);

    // Replaces segment k by one piece per blank-separated word of its text, in time order. Each word
    // w weighs its length + 1 (the word and its separator); the pieces share the segment's span in
    // proportion to their weights, so they tile it exactly: the first starts at the segment's start
    // and the last ends at its end. Nothing changes when the text is empty or is a single word.
    // Returns true when divided; *result receives the last piece whose text starts with a vowel
    // (isVowel), or stays an empty segment with tag "?".
    static bool Divide(CLayerTable& table, int k, bool (*isVowel)(const QString&), TABLEITEM* result);
    static TABLEITEM EmptyDivideResult();

    // Removes segment k from layer's table after filling the undo bank. False for a bad index.
    static bool DeleteSegment(CLayerBank& live, CLayerBank& undo, int layer, int k);

    // The star mark of a segment text: a text holding "*" loses every "*", any other gets one
    // appended.
    static QString ToggleStarMark(const QString& text);

    // Segment times are texts of whole milliseconds truncated toward zero.
    static QString TimeText(double seconds);
};

// One boundary that moves during a drag.
struct ADJUSTITEM {
    int32_t row = -1;     // display row of the layer that holds it (-1 when not shown)
    int32_t segment = -1; // index in the layer's table
    int32_t column = 0;   // list column of the moving value: 2 start, 3 end, 4 both
    int32_t kind = 0;     // 1 start boundary, 3 end boundary, 4 whole segment
};

// The boundary drag: the grab lists the dragged boundary and the coincident boundaries of the
// other shown layers; each step moves them all to the new time and is refused (the layers restored
// from the undo bank) when a moved segment would become too short or overlap a neighbour.
class CBoundaryDrag {
public:
    // What the drag needs of the pane: the layer shown by each display row (-1 none), each layer's
    // Link flag, the coincidence switch and tolerance.
    struct Context {
        std::vector<int> rowLayers;
        std::vector<int> link; // 96 flags
        bool syncSegments = true;
        int deltaLockMs = 5;
    };

    // Builds the list for a grab of edge (1 left, 3 right on the screen, 2 both, 4 or 5 the whole
    // segment) of segment of the layer shown in row. A mirrored time axis exchanges 1 and 3 so that
    // the edge names the boundary in time. An unlinked layer or a grab with Shift held gives an
    // empty list: the drag then moves nothing. Returns the edge in time (1 start, 3 end).
    int Begin(const CLayerBank& live, const Context& context, int row, int segment, int edge, bool mirrored,
              bool shiftHeld);

    // One drag step to the times start and end (seconds; only the grabbed edge's one is used for a
    // start or end drag). An accepted step leaves the tables before it in the undo bank; a refused
    // step restores the live tables and leaves the undo bank unchanged. minimumSeconds is 0.020
    // normally. Returns true when accepted.
    bool Step(CLayerBank& live, CLayerBank& undo, double start, double end, double minimumSeconds);

    const std::vector<ADJUSTITEM>& Items() const { return m_items; }
    int Edge() const { return m_edge; }
    int Row() const { return m_row; }
    int Segment() const { return m_segment; }
    void Clear()
    {
        m_items.clear();
        m_edge = 0;
    }

private:
    int LayerOf(int row) const;
    Context m_context;
    std::vector<ADJUSTITEM> m_items;
    int m_row = -1;
    int m_segment = -1;
    int m_edge = 0;
    // The short-segment record: the row, segment and duration of the last tested segment. A segment
    // below the minimum may only grow once it is there.
    int m_shortRow = -1;
    int m_shortSegment = -1;
    double m_shortDuration = 0;
};

// Tag values of a layer and the tag files (".tag"): every value followed by ";", stored as RTF like
// the program's other text files; a plain text file of the same content reads the same.
class CTagList {
public:
    // Adds value (its first line, at most 260 characters) unless the list holds it already or it
    // is empty. Returns true when added.
    static bool AddTag(QStringList& list, const QString& value);
    static QString ToText(const QStringList& list);
    // Cuts text at each ";"; characters after the last ";" are ignored and no entry is empty.
    static QStringList FromText(const QString& text);
    // The category of a tag file: its name without folder and extension.
    static QString CategoryOfPath(const QString& path);
    // Write through a temporary file (an old file is replaced only by a complete one); read RTF or
    // plain text. On failure false, the reason in *error, list unchanged.
    static bool Save(const QString& path, const QStringList& list, QString* error = nullptr);
    static bool Load(const QString& path, QStringList& list, QString* error = nullptr);
};

// The layer list pages sort their rows by a column: 0 as integers, 1 as text (UTF-16 code units),
// 2 and 3 as decimal numbers; other columns do not sort (returns false). Compare gives <0, 0, >0.
bool LayerListColumnSorts(int column);
int CompareLayerListCells(int column, const QString& a, const QString& b);

// Paste of a layer into another: every copy gets the target's layer number. Screen only: the
// segments of source lying inside [begin, end] samples are appended; otherwise the target is
// replaced. The "SIL" paste appends the segments whose text is exactly "SIL" (empty tag), and does
// nothing when the target already holds one.
void PasteLayerSegments(const CLayerTable& source, CLayerTable& target, int targetLayer, bool screenOnly,
                        uint32_t begin, uint32_t end, uint32_t rate);
bool PasteSilenceSegments(const CLayerTable& source, CLayerTable& target, int targetLayer);
