/*
 * Edits segment tables whose times are stored as text: a command reads start and end into seconds,
 * works out the new times, writes them back through TimeText and renews the stored duration.
 * Merge, SplitAtMidpoint and Divide get no undo bank, so a caller that wants to undo them must
 * copy it beforehand; DeleteSegment and CBoundaryDrag::Step fill it themselves. A drag needs Begin
 * first, which lists the boundaries to move, then Step for each new time, which moves them, checks
 * the result and rolls back a refusal. The rest converts tag lists, compares list cells and copies
 * segments between layers.
 */
#include "layers/segment_edit.h"

#include <algorithm>
#include <cmath>

#include "app/time_format.h"
#include "layers/segment_rules.h"
#include "platform/rtf_store.h"

namespace {
double StartOf(const TABLEITEM& item)
{
    return ReadTimeText(item.start);
}
double EndOf(const TABLEITEM& item)
{
    return ReadTimeText(item.end);
}
// The duration is stored, not worked out when read, so this has to follow a change of start or
// end. An end before the start gives zero.
void SetDuration(TABLEITEM& item)
{
    item.duration = CSegmentEdit::TimeText(std::max(0.0, EndOf(item) - StartOf(item)));
}
bool ValidIndex(const CLayerTable& table, int k)
{
    return k >= 0 && k < table.GetSize();
}
} // namespace

QString CSegmentEdit::TimeText(double seconds)
{
    return SecondsToTimeText(std::max(0.0, seconds));
}

int CSegmentEdit::Merge(CLayerTable& table, int k, MergeDirection direction, const QString& mergeText,
                        QString (*strip)(const QString&))
{
    const int n = table.GetSize();
    if (n < 2 || !ValidIndex(table, k))
        return -1;
    int first = -1;
    switch (direction) {
    case MergeDirection::Right:
        first = k == n - 1 ? k - 1 : k;
        break;
    case MergeDirection::Left:
        first = k > 0 ? k - 1 : -1;
        break;
    case MergeDirection::Pair01:
        first = n == 2 ? 0 : -1;
        break;
    }
    if (first < 0)
        return -1;
    TABLEITEM& a = table[first];
    const TABLEITEM& b = table[first + 1];
    // Times are whole milliseconds: the guard keeps a 10 ms gap read from text a 10 ms gap.
    if (std::fabs(EndOf(a) - StartOf(b)) > 0.010 + 1e-9)
        return -1;
    if (a.channel.toInt() != b.channel.toInt())
        return -1;
    QString text = mergeText.isEmpty() ? a.text + QLatin1Char(' ') + b.text : mergeText;
    if (strip)
        text = strip(text);
    a.text = text;
    // b refers to an element of the table, so its end must be copied before RemoveAt takes that
    // element away.
    a.end = b.end;
    SetDuration(a);
    table.RemoveAt(first + 1);
    return first;
}

// Segment k itself becomes the second half, and a copy taken before the change goes in front of it
// as the first. With deltaLockMs 5, a segment 1.000-2.000 has its midpoint at 1.500; a boundary of
// another segment at 1.503 draws the split there, which gives halves of 0.503 and 0.497 seconds.
bool CSegmentEdit::SplitAtMidpoint(CLayerTable& table, int k, const QString& text1, const QString& text2,
                                   double deltaLockMs)
{
    if (!ValidIndex(table, k))
        return false;
    const double s = StartOf(table[k]);
    const double e = EndOf(table[k]);
    double mid = (s + e) / 2;
    // Snap to a boundary of another segment only: the segment's own start and end would collapse a
    // half, and a snap must leave both halves their place.
    const double tolerance = deltaLockMs / 1000.0;
    for (int i = 0; i < table.GetSize(); ++i) {
        if (i == k)
            continue;
        bool snapped = false;
        // The first boundary in table order that fits wins, not the nearest. The scan stops after
        // a snap, because further matches would be measured from the moved mid.
        for (const double b : {StartOf(table[i]), EndOf(table[i])}) {
            if (std::fabs(b - mid) < tolerance && b > s && b < e) {
                mid = b;
                snapped = true;
                break;
            }
        }
        if (snapped)
            break;
    }
    TABLEITEM firstHalf = table[k];
    firstHalf.text = text1;
    firstHalf.end = TimeText(mid);
    SetDuration(firstHalf);
    TABLEITEM& secondHalf = table[k];
    secondHalf.text = text2;
    secondHalf.start = TimeText(mid);
    SetDuration(secondHalf);
    table.InsertAt(k, firstHalf);
    return true;
}

TABLEITEM CSegmentEdit::EmptyDivideResult()
{
    TABLEITEM result;
    result.tag = QStringLiteral("?");
    return result;
}

// Ends a piece at the running share of the weights instead of adding up rounded lengths, so
// truncation to milliseconds does not accumulate. For "a bcd" from 0.000 to 0.600 the weights are
// 2 and 4 of 6: the first piece ends at 0.200 and the second runs from there to 0.600. *result is
// reset before the tests, so a failed call leaves the empty segment in it.
bool CSegmentEdit::Divide(CLayerTable& table, int k, bool (*isVowel)(const QString&), TABLEITEM* result)
{
    if (result)
        *result = EmptyDivideResult();
    if (!ValidIndex(table, k))
        return false;
    const TABLEITEM segment = table[k];
    const QStringList words = segment.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (segment.text.isEmpty() || !segment.text.contains(QLatin1Char(' ')) || words.size() < 2)
        return false;
    const double s = StartOf(segment);
    const double e = EndOf(segment);
    double total = 0;
    for (const QString& w : words)
        total += w.size() + 1;
    table.RemoveAt(k);
    double weight = 0;
    QString start = segment.start;
    for (int i = 0; i < words.size(); ++i) {
        weight += words[i].size() + 1;
        TABLEITEM piece = segment;
        piece.text = words[i];
        piece.start = start;
        piece.end = i + 1 == words.size() ? segment.end : TimeText(s + (e - s) * weight / total);
        SetDuration(piece);
        start = piece.end;
        table.InsertAt(k + i, piece);
        if (result && isVowel && !piece.text.isEmpty() && isVowel(piece.text.left(1)))
            *result = piece;
    }
    return true;
}

bool CSegmentEdit::DeleteSegment(CLayerBank& live, CLayerBank& undo, int layer, int k)
{
    if (layer < 0 || layer >= kLayerCount || !ValidIndex(live[layer], k))
        return false;
    // Filled only after the index test, so a failed call does not lose the state kept for Undo.
    undo = live;
    live[layer].RemoveAt(k);
    return true;
}

// Calling it twice does not bring back a star inside the text: "a*b" becomes "ab", then "ab*".
QString CSegmentEdit::ToggleStarMark(const QString& text)
{
    QString out = text;
    if (out.contains(QLatin1Char('*')))
        out.remove(QLatin1Char('*'));
    else
        out += QLatin1Char('*');
    return out;
}

// Boundary drag.

int CBoundaryDrag::LayerOf(int row) const
{
    if (row < 0 || row >= int(m_context.rowLayers.size()))
        return -1;
    return m_context.rowLayers[size_t(row)];
}

// Stores the grab and lists the moving boundaries in m_items, the grabbed one first; Step works
// from both. Row, segment and edge are kept even when the list stays empty.
int CBoundaryDrag::Begin(const CLayerBank& live, const Context& context, int row, int segment, int edge,
                         bool mirrored, bool shiftHeld)
{
    m_context = context;
    m_items.clear();
    m_row = row;
    m_segment = segment;
    if (mirrored && (edge == 1 || edge == 3))
        edge = 4 - edge;
    m_edge = edge;
    const int layer = LayerOf(row);
    if (layer < 0 || layer >= kLayerCount || !ValidIndex(live[layer], segment))
        return edge;
    const auto linked = [this](int l) {
        return l >= 0 && size_t(l) < m_context.link.size() && m_context.link[size_t(l)] != 0;
    };
    if (!linked(layer) || shiftHeld)
        return edge;
    const double s = StartOf(live[layer][segment]);
    const double e = EndOf(live[layer][segment]);
    switch (edge) {
    case 1:
        m_items.push_back({row, segment, 2, 1});
        break;
    case 3:
        m_items.push_back({row, segment, 3, 3});
        break;
    case 2:
        m_items.push_back({row, segment, 2, 1});
        m_items.push_back({row, segment, 3, 3});
        break;
    case 4:
    case 5:
        m_items.push_back({row, segment, 4, 4});
        return edge;
    default:
        return edge;
    }
    if (!m_context.syncSegments)
        return edge;
    const bool startMoves = edge == 1 || edge == 2;
    const bool endMoves = edge == 3 || edge == 2;
    const double tol = m_context.deltaLockMs / 1000.0;
    // The scan includes the grabbed layer's own row, so a neighbour that touches the dragged
    // boundary moves along. Unlinked layers are listed as well, but Step passes over them.
    for (int r = 0; r < int(m_context.rowLayers.size()); ++r) {
        const int m = m_context.rowLayers[size_t(r)];
        if (m < 0 || m >= kLayerCount)
            continue;
        const CLayerTable& table = live[m];
        // After a match only one or two more indices are visited, which relies on the table being
        // in time order. When the start at index 4 matches the grabbed start, limit becomes 6, so
        // 5 and 6 are still tested.
        int limit = table.GetSize();
        for (int i = 0; i < table.GetSize(); ++i) {
            if (i > limit)
                break;
            if (m == layer && i == segment)
                continue;
            const double os = StartOf(table[i]);
            const double oe = EndOf(table[i]);
            if (startMoves && std::fabs(os - s) < tol) {
                m_items.push_back({r, i, 2, 1});
                limit = i + 2;
            } else if (endMoves && std::fabs(os - e) < tol) {
                m_items.push_back({r, i, 2, 1});
                limit = i + 1;
            } else if (startMoves && std::fabs(oe - s) < tol) {
                m_items.push_back({r, i, 3, 3});
                limit = i + 1;
            } else if (endMoves && std::fabs(oe - e) < tol) {
                m_items.push_back({r, i, 3, 3});
                limit = i + 2;
            }
        }
    }
    return edge;
}

// Writes in a first pass and checks in a second, so neighbours moved by the same step are compared
// at their new times. The items hold rows and indices, so the tables must keep their order between
// Begin and Step.
bool CBoundaryDrag::Step(CLayerBank& live, CLayerBank& undo, double start, double end, double minimumSeconds)
{
    // A refused step leaves the undo bank as it was, so Undo still restores the state before the
    // last accepted step.
    CLayerBank previousUndo = undo;
    undo = live;
    const auto linked = [this](int l) {
        return l >= 0 && size_t(l) < m_context.link.size() && m_context.link[size_t(l)] != 0;
    };
    const double value = m_edge == 1 ? start : end;
    const bool writes = m_edge == 1 || m_edge == 3;
    for (const ADJUSTITEM& item : m_items) {
        const int layer = LayerOf(item.row);
        if (!linked(layer) || !ValidIndex(live[layer], item.segment) || !writes)
            continue;
        TABLEITEM& segment = live[layer][item.segment];
        if (item.column == 2)
            segment.start = CSegmentEdit::TimeText(value);
        else if (item.column == 3)
            segment.end = CSegmentEdit::TimeText(value);
        SetDuration(segment);
    }
    const double tol = m_context.deltaLockMs / 1000.0;
    bool refused = false;
    for (const ADJUSTITEM& item : m_items) {
        const int layer = LayerOf(item.row);
        if (!linked(layer) || !ValidIndex(live[layer], item.segment))
            continue;
        const CLayerTable& table = live[layer];
        const double st = StartOf(table[item.segment]);
        const double en = EndOf(table[item.segment]);
        const double d = en - st;
        // A boundary never passes the other boundary of its segment.
        if (d < -1e-9) {
            refused = true;
            break;
        }
        if (d < minimumSeconds - 1e-9) {
            if (m_shortRow == m_row && m_shortSegment == m_segment && d < m_shortDuration - 1e-9) {
                refused = true;
                break;
            }
        } else if (item.segment > 0 && item.segment + 1 < table.GetSize()) {
            // Overlap up to the tolerance is accepted: with deltaLockMs 5, a start at 1.000 passes
            // beside a previous end at 1.005 but not at 1.006.
            if (st + tol < EndOf(table[item.segment - 1]) - 1e-9 ||
                StartOf(table[item.segment + 1]) + tol < en - 1e-9) {
                refused = true;
                break;
            }
        }
        m_shortRow = m_row;
        m_shortSegment = m_segment;
        m_shortDuration = d;
    }
    if (refused) {
        // At this point undo holds the tables from before the step, so live must be restored
        // before undo gets its old content back.
        live = undo;
        undo = std::move(previousUndo);
        return false;
    }
    return true;
}

// Tag lists.

bool CTagList::AddTag(QStringList& list, const QString& value)
{
    QString line = value.section(QLatin1Char('\n'), 0, 0);
    line.remove(QLatin1Char('\r'));
    // Cut before the duplicate test, so two long values that agree in their first 260 characters
    // count as the same.
    line = line.left(260);
    if (line.isEmpty() || list.contains(line))
        return false;
    list.append(line);
    return true;
}

QString CTagList::ToText(const QStringList& list)
{
    QString text;
    for (const QString& value : list)
        text += value + QLatin1Char(';');
    return text;
}

// Drops everything from the last ";" on before splitting: "a;;b;x" gives a and b, and a text
// without ";" gives an empty list.
QStringList CTagList::FromText(const QString& text)
{
    QStringList list;
    const int last = text.lastIndexOf(QLatin1Char(';'));
    if (last < 0)
        return list;
    for (QString part : text.left(last).split(QLatin1Char(';'))) {
        // Line breaks between values (a hand-written file, or the paragraph end of RTF) are no
        // part of a value.
        part.remove(QLatin1Char('\r'));
        part.remove(QLatin1Char('\n'));
        if (!part.isEmpty())
            list.append(part);
    }
    return list;
}

QString CTagList::CategoryOfPath(const QString& path)
{
    QString name = path;
    const int slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(slash + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place does not start an extension: "y.z.tag" gives "y.z", but ".tag" stays
    // whole.
    return dot > 0 ? name.left(dot) : name;
}

bool CTagList::Save(const QString& path, const QStringList& list, QString* error)
{
    return qv::RtfStore::Save(path, ToText(list), error);
}

bool CTagList::Load(const QString& path, QStringList& list, QString* error)
{
    QString text;
    if (!qv::RtfStore::Load(path, text, error))
        return false;
    list = FromText(text);
    return true;
}

// List pages.

bool LayerListColumnSorts(int column)
{
    return column >= 0 && column <= 3;
}

// Compares with < and > because a returned difference could overflow or lose a fraction. In column
// 0 a cell that is no integer reads as 0.
int CompareLayerListCells(int column, const QString& a, const QString& b)
{
    switch (column) {
    case 0: {
        const qlonglong x = a.left(260).trimmed().toLongLong();
        const qlonglong y = b.left(260).trimmed().toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 1:
        return QString::compare(a.left(2048), b.left(2048), Qt::CaseSensitive);
    case 2:
    case 3: {
        const double x = ReadDecimalNumber(a.left(260));
        const double y = ReadDecimalNumber(b.left(260));
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default:
        return 0;
    }
}

// With screenOnly a segment has to lie completely in the window, whose two ends are inclusive; one
// that crosses an edge is left out.
void PasteLayerSegments(const CLayerTable& source, CLayerTable& target, int targetLayer, bool screenOnly,
                        uint32_t begin, uint32_t end, uint32_t rate)
{
    const CLayerTable copy = source; // source and target may be the same table
    if (!screenOnly)
        target.RemoveAll();
    for (const TABLEITEM& item : copy) {
        if (screenOnly) {
            const uint32_t a = TimeToSample(StartOf(item), rate);
            const uint32_t b = TimeToSample(EndOf(item), rate);
            if (a < begin || b > end)
                continue;
        }
        TABLEITEM record = item;
        record.layer = targetLayer;
        target.Add(record);
    }
}

// False means that nothing was pasted: target already holds "SIL", or source has none.
bool PasteSilenceSegments(const CLayerTable& source, CLayerTable& target, int targetLayer)
{
    const auto isSil = [](const TABLEITEM& item) { return item.text == QLatin1String("SIL"); };
    if (std::any_of(target.begin(), target.end(), isSil))
        return false;
    const CLayerTable copy = source;
    bool added = false;
    for (const TABLEITEM& item : copy) {
        if (!isSil(item))
            continue;
        TABLEITEM record = item;
        record.layer = targetLayer;
        record.tag.clear();
        target.Add(record);
        added = true;
    }
    return added;
}
