#pragma once
// The query page's engine: criteria over the layer tables of a document (a layer or any layer, a text,
// a duration window and a logical label) and the segments they select.
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "layers/table_item.h"

enum QueryLogical : int { QUERY_OR = 0, QUERY_AND = 1, QUERY_NOR = 2, QUERY_NOT = 3, QUERY_NONE = 4 };

// One criteria row as the list shows it.
struct QUERYCRITERION {
    QString layer;   // layer title, or blank/empty for any layer
    QString entry;   // the text looked for, wrapped in "*" for a whole-word search
    QString minimum; // "%u ms"
    QString maximum; // "%u ms"
    QString logical; // "OR", "AND", "NOR", "NOT" or "-"
};

// One result.
struct QUERYENTRY {
    QString text, start, end, channel;
    int logical = 0;
    int layer = 0;
    int rank = 0;
    int reference = 0; // the segment's creation number
    int segment = 0;   // the segment's index in its layer's table, the one a result click selects
    bool operator==(const QUERYENTRY&) const = default;
};

class CTableQuery {
public:
    static QString LogicalName(int logical);
    static int LogicalOf(const QString& name);
    static QString DurationText(int ms) { return QStringLiteral("%1 ms").arg(unsigned(std::max(ms, 0))); }

    // The criteria row the Add button builds from the controls: the layer's title when useLayer, else
    // a blank; the entry without "*" and wrapped in "*" when exact; the minimum 0 when its box is
    // clear, the maximum 99999 when its box is clear; the logical label ("-" outside 0..3).
    static QUERYCRITERION MakeCriterion(bool useLayer, const QString& layerTitle, const QString& entry,
                                        bool exact, bool useMin, int minMs, bool useMax, int maxMs,
                                        int logical);

    // Whether a segment text passes the text test: an empty entry passes all; otherwise the text must
    // contain it (case-sensitive), and in whole-word mode its first occurrence must have no word
    // character just before or after it.
    static bool TextMatches(const QString& text, const QString& entry, bool wholeWord);

    // Runs the criteria in list order over the tables. The first criterion starts the set; then OR
    // (and "-") adds the segments a criterion finds, AND keeps only those of the set it also finds,
    // NOT takes away from the set those it finds, and NOR adds the segments it does not find. A
    // segment is listed once, with the label of the criterion that added it. titles are the layers'
    // titles: a criterion's layer that names none searches all layers.
    static std::vector<QUERYENTRY> RunQuery(const CLayerBank& tables,
                                            const std::array<QString, kLayerCount>& titles,
                                            const std::vector<QUERYCRITERION>& criteria);
};
