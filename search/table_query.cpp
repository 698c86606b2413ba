/*
 * Selects segments from the layer tables by a list of criteria on text, layer and duration. A
 * criterion travels as display text: MakeCriterion encodes the choices as asterisks, "ms" values
 * and a label, and RunQuery decodes them with LeadingInteger and LogicalOf, so both sides must
 * keep the same forms. Each criterion splits the segments it searches into found and not found,
 * and its label decides how these change the running result.
 */
#include "search/table_query.h"

#include <algorithm>
#include <set>

#include "alignment/aligned_text_model.h"

namespace {

// The integer at the start of a text such as "100 ms" (0 when none).
int LeadingInteger(const QString& text)
{
    // A sign is no digit, so "-5" gives 0, and so does a number too large for an int.
    const QString t = text.trimmed();
    qsizetype n = 0;
    while (n < t.size() && t[n].isDigit())
        ++n;
    return n == 0 ? 0 : t.left(n).toInt();
}

bool DurationMatches(const TABLEITEM& item, int minMs, int maxMs)
{
    // A time that cannot be read counts as 0.
    bool okStart = false, okEnd = false;
    const double start = item.start.trimmed().toDouble(&okStart);
    const double end = item.end.trimmed().toDouble(&okEnd);
    const double d = ((okEnd ? end : 0.0) - (okStart ? start : 0.0)) * 1000.0;
    // Times are written with three decimals: compare in whole milliseconds so that 0.100 s counts as
    // 100 ms despite rounding.
    const double ms = std::round(d * 1000.0) / 1000.0;
    // 1.3 - 1.2 s gives 100.00000000000009 ms, which the rounding brings to 100, so a maximum of
    // 100 lets it pass.
    return ms >= minMs && ms <= maxMs;
}

} // namespace

QString CTableQuery::LogicalName(int logical)
{
    switch (logical) {
    case QUERY_OR:
        return QStringLiteral("OR");
    case QUERY_AND:
        return QStringLiteral("AND");
    case QUERY_NOR:
        return QStringLiteral("NOR");
    case QUERY_NOT:
        return QStringLiteral("NOT");
    default:
        return QStringLiteral("-");
    }
}

int CTableQuery::LogicalOf(const QString& name)
{
    for (int i = 0; i < 4; ++i)
        if (name == LogicalName(i))
            return i;
    // RunQuery treats this value like OR.
    return QUERY_NONE;
}

QUERYCRITERION CTableQuery::MakeCriterion(bool useLayer, const QString& layerTitle, const QString& entry,
                                          bool exact, bool useMin, int minMs, bool useMax, int maxMs,
                                          int logical)
{
    QUERYCRITERION c;
    c.layer = useLayer ? layerTitle : QStringLiteral(" ");
    QString text = entry;
    // Asterisks typed by the user go, since a leading one marks a whole-word search: "ma*in"
    // becomes "*main*" when exact.
    text.remove(u'*');
    c.entry = exact ? u'*' + text + u'*' : text;
    c.minimum = DurationText(useMin ? minMs : 0);
    c.maximum = DurationText(useMax ? maxMs : 99999);
    c.logical = LogicalName(logical);
    return c;
}

bool CTableQuery::TextMatches(const QString& text, const QString& entry, bool wholeWord)
{
    if (entry.isEmpty())
        return true;
    const qsizetype p = text.indexOf(entry);
    if (p < 0)
        return false;
    if (!wholeWord)
        return true;
    // The edges of the text count as word boundaries, and the two tests keep the index inside the
    // text.
    const qsizetype after = p + entry.size();
    if (p > 0 && CAlignedTextModel::IsWordCharacter(text[p - 1]))
        return false;
    if (after < text.size() && CAlignedTextModel::IsWordCharacter(text[after]))
        return false;
    return true;
}

std::vector<QUERYENTRY> CTableQuery::RunQuery(const CLayerBank& tables,
                                              const std::array<QString, kLayerCount>& titles,
                                              const std::vector<QUERYCRITERION>& criteria)
{
    std::vector<QUERYENTRY> results;
    using Key = std::pair<int, int>; // layer, segment index
    // Mirrors the keys of results; each step must change both, or a segment would be listed twice
    // or could not come back.
    std::set<Key> inSet;
    bool first = true;
    for (const QUERYCRITERION& criterion : criteria) {
        int firstLayer = 0, lastLayer = kLayerCount - 1;
        if (!criterion.layer.trimmed().isEmpty()) {
            const auto it = std::find(titles.begin(), titles.end(), criterion.layer);
            if (it != titles.end())
                firstLayer = lastLayer = int(it - titles.begin());
        }
        QString entry = criterion.entry;
        entry.remove(u'\r');
        entry.remove(u'\n');
        const bool wholeWord = entry.startsWith(u'*');
        entry.remove(u'*');
        const int minMs = LeadingInteger(criterion.minimum);
        const int maxMs = LeadingInteger(criterion.maximum);
        const int logical = CTableQuery::LogicalOf(criterion.logical);
        // The first criterion starts the set: the segments it finds, or with NOT and NOR those it
        // does not find.
        int mode = logical;
        // On an empty set AND and NOT would give nothing, so AND starts as OR and NOT as NOR; the
        // entries still carry the criterion's own label.
        if (first)
            mode = (logical == QUERY_NOT || logical == QUERY_NOR) ? QUERY_NOR : QUERY_OR;
        first = false;

        std::set<Key> found;
        std::vector<QUERYENTRY> foundEntries;
        std::vector<QUERYENTRY> notFoundEntries;
        for (int layer = firstLayer; layer <= lastLayer; ++layer) {
            const CLayerTable& table = tables[layer];
            for (int i = 0; i < table.GetSize(); ++i) {
                const TABLEITEM& item = table[i];
                QUERYENTRY e{item.text, item.start,    item.end, item.channel, logical, layer,
                             item.rank, item.creation, i};
                if (TextMatches(item.text, entry, wholeWord) && DurationMatches(item, minMs, maxMs)) {
                    found.insert({layer, i});
                    foundEntries.push_back(std::move(e));
                } else {
                    notFoundEntries.push_back(std::move(e));
                }
            }
        }
        // A key already held is passed over, so the earlier entry keeps its place and label.
        const auto add = [&](std::vector<QUERYENTRY>& entries) {
            for (QUERYENTRY& e : entries)
                if (inSet.insert({e.layer, e.segment}).second)
                    results.push_back(std::move(e));
        };
        // Works on the whole set, not only on the criterion's layers: AND with a criterion for one
        // layer drops the results of the other layers.
        const auto keepIf = [&](bool keepFound) {
            std::erase_if(results, [&](const QUERYENTRY& e) {
                const bool isFound = found.count({e.layer, e.segment}) != 0;
                if (isFound != keepFound) {
                    inSet.erase({e.layer, e.segment});
                    return true;
                }
                return false;
            });
        };
        // Example with segments 0, 1, 2 of one layer: OR finding 0 and 1 gives 0, 1; NOT finding 1
        // leaves 0; NOR finding 0 adds 1 and 2.
        switch (mode) {
        case QUERY_AND:
            keepIf(true);
            break;
        case QUERY_NOT:
            keepIf(false);
            break;
        case QUERY_NOR:
            add(notFoundEntries);
            break;
        default:
            add(foundEntries);
            break;
        }
    }
    return results;
}
