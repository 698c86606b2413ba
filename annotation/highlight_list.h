#pragma once
// The list form of the highlights: the eleven column texts the Highlight page shows for each
// highlight, and the steps between the document's highlights and those rows (filling, storing,
// sorting, sections, the definition table). Plain data, so that every step is tested without the
// page.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <vector>

#include "annotation/highlight.h"

// One section of the recording: from the end of the previous limit highlight (the start of the
// sound for the first) to the start of the next one.
struct LIMITSEGMENT {
    int32_t First = 0;
    int32_t Last = 0;
    bool operator==(const LIMITSEGMENT&) const = default;
};

// The columns of the list form.
enum HighlightColumn : int {
    HL_NAME,
    HL_START,
    HL_END,
    HL_CHANNEL,
    HL_WIDTH,
    HL_FZERO,
    HL_INTENSITY,
    HL_WAVE,
    HL_SPECTRO,
    HL_BACKGROUND,
    HL_STYLE,
    kHighlightColumnCount
};
using HighlightColumns = std::array<QString, kHighlightColumnCount>;

// The column headings: "Name", "Start", "End", "Channel", "Width", "F0", "Intensity", "Wave",
// "Spectro", "Background", "Style".
const QStringList& HighlightColumnHeadings();

// What a row carries besides its columns: the fields the list does not show. They travel with the
// row (through sorting, deletions and re-timing) so that storing the list keeps them.
struct HIGHLIGHTEXTRA {
    int32_t RecordIndex = 0;
    int32_t NbImitation = 0;
    int32_t Glissando = 0;
    int32_t GlissandoThreshold = 0;
    QString URL;
    QString Text;
    bool operator==(const HIGHLIGHTEXTRA&) const = default;
};
HIGHLIGHTEXTRA HighlightExtra(const HIGHLIGHT& h);

// A time computed from a sample index: "%u.%.03u s" of trunc(index x 1000 / rate) milliseconds.
QString FormatHighlightTime(uint32_t index, uint32_t rate);
// The same without the unit ("%u.%.03u"), as a highlight made from the selection shows it.
QString FormatHighlightTimeNoUnit(uint32_t index, uint32_t rate);
// A list time read back: a decimal number up to the first character that cannot belong to it
// ("1.234 s" and "1.234" both read 1.234).
double ReadHighlightSeconds(QStringView text);
// trunc(seconds x rate), clamped to the int32 range (negative and huge times cannot overflow).
int32_t HighlightSecondsToIndex(double seconds, uint32_t rate);
// A feature column: the colour as "RGB(r,g,b)" when on, else "X".
QString FeatureColumnText(bool on, COLORREF color);

// The list form of one highlight for a sound of `channels` channels at `rate`.
HighlightColumns HighlightToColumns(const HIGHLIGHT& h, uint32_t rate, uint32_t channels);
// The record a row stores: times and indexes from columns 1 and 2, side from column 3 (stereo),
// width, features ("X" exactly: off and colour 0; any other text: on and its colour), style
// ("Dotted" exactly), and the extra fields the row carries.
HIGHLIGHT ColumnsToHighlight(const HighlightColumns& row, const HIGHLIGHTEXTRA& extra, uint32_t rate,
                             uint32_t channels);

// Sorts by StartIndex ascending, compared as unsigned positions.
void SortHighlightsByStart(std::vector<HIGHLIGHT>& highlights);

// The first definition whose name equals `name` ignoring case, -1 when none.
int FindDefinition(const std::vector<HIGHLIGHT>& definitions, const QString& name);

// The definition table rebuilt from the document: for each name from the last to the first, a copy
// of the first highlight of that name (ignoring case); names without one get none.
std::vector<HIGHLIGHT> RebuildDefinitionTable(const QStringList& names, const std::vector<HIGHLIGHT>& highlights);

// The row a new span [s, e] (seconds) re-times: the first row, going from the top, whose start is at
// most s and whose end at least e; the search stops at the first row starting after s. -1 when none.
// rows: each row's start and end column.
int FindEnclosingRow(const std::vector<std::pair<QString, QString>>& rows, double s, double e);

// The sections of the list (name, start and end columns of each row, in list order): every row whose
// name contains "LIMIT" (case-sensitive) closes the section that began at the end of the previous one.
struct HighlightRowSpan {
    QString name, start, end;
};
std::vector<LIMITSEGMENT> BuildSections(const std::vector<HighlightRowSpan>& rows, uint32_t rate);

// The order of the rows when a column heading is clicked: name (ordinal), start or end (as numbers),
// ascending and stable. Other columns do not sort (the identity order).
std::vector<int> SortedRowOrder(const std::vector<HighlightColumns>& rows, int column);
