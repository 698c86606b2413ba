/*
 * Converts highlights between document records and the text rows of a list, and orders, searches
 * and summarises both forms. HighlightToColumns turns a record into strings and ColumnsToHighlight
 * reads them back, while the fields without a column travel beside the row in a HIGHLIGHTEXTRA.
 * The row search, the sections and the time sort read their time texts through the same
 * ReadHighlightSeconds as the conversion. Nothing is kept between calls except the constant
 * headings.
 */
#include "annotation/highlight_list.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "app/time_format.h"
#include "datafiles/data_file_text.h"

namespace {
uint32_t Milliseconds(uint32_t index, uint32_t rate)
{
    // The product is formed in 64 bits because index * 1000 leaves 32 bits after about 4.29
    // million samples. A rate of 0 gives 0 instead of a division by zero.
    return rate ? uint32_t(std::min<uint64_t>(uint64_t(index) * 1000u / rate, UINT32_MAX)) : 0;
}
QString MillisecondsText(uint32_t ms)
{
    // The fraction is padded to three digits, so 1005 ms reads "1.005" and not "1.5".
    return QStringLiteral("%1.%2").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
}
// An integer column: a decimal conversion that skips leading blanks and stops at the first
// character that is not a digit; 0 when there is none.
int32_t ReadInteger(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int64_t v = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        // Capping at 2^32 on each digit keeps v * 10 far from overflowing 64 bits however long the
        // digit string is. The cast below keeps the low 32 bits, so any value that reaches the cap
        // reads as 0.
        v = std::min<int64_t>(v * 10 + (text[i].unicode() - u'0'), int64_t(1) << 32);
        ++i;
    }
    return int32_t(uint32_t(negative ? -v : v));
}
} // namespace

const QStringList& HighlightColumnHeadings()
{
    // The order must follow HighlightColumn, since a heading is matched to its column by position
    // alone.
    static const QStringList headings = {"Name",    "Start",   "End",        "Channel", "Width", "F0",
                                         "Intensity", "Wave", "Spectro", "Background", "Style"};
    return headings;
}

HIGHLIGHTEXTRA HighlightExtra(const HIGHLIGHT& h)
{
    // Filled by position: the order must stay that of the members of HIGHLIGHTEXTRA, as swapped
    // integers would still compile.
    return {h.RecordIndex, h.NbImitation, h.Glissando, h.GlissandoThreshold, h.URL, h.Text};
}

QString FormatHighlightTime(uint32_t index, uint32_t rate)
{
    return MillisecondsText(Milliseconds(index, rate)) + QStringLiteral(" s");
}

QString FormatHighlightTimeNoUnit(uint32_t index, uint32_t rate)
{
    return MillisecondsText(Milliseconds(index, rate));
}

double ReadHighlightSeconds(QStringView text)
{
    return ReadDecimalNumber(text);
}

int32_t HighlightSecondsToIndex(double seconds, uint32_t rate)
{
    // Listed times hold whole milliseconds, so an index does not always survive the trip through
    // text: at 44100 Hz, 54440 shows as "1.234 s", which reads back as trunc(54419.4) = 54419.
    const double v = std::trunc(seconds * double(rate));
    // The negated test also catches NaN, which then fails v < 0 and becomes 0. Both limits are
    // checked before the cast because converting an out-of-range double to an integer is
    // undefined.
    if (!(v > double(std::numeric_limits<int32_t>::min())))
        return v < 0 ? std::numeric_limits<int32_t>::min() : 0;
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(v);
}

QString FeatureColumnText(bool on, COLORREF color)
{
    return on ? qv::datafile::FormatRgb(color) : QStringLiteral("X");
}

HighlightColumns HighlightToColumns(const HIGHLIGHT& h, uint32_t rate, uint32_t channels)
{
    HighlightColumns c;
    c[HL_NAME] = h.Name;
    // The stored texts are used only as a pair; if either is empty, both times are computed from
    // the indexes.
    const bool texts = !h.StartTime.isEmpty() && !h.EndTime.isEmpty();
    c[HL_START] = texts ? h.StartTime : FormatHighlightTime(uint32_t(h.StartIndex), rate);
    c[HL_END] = texts ? h.EndTime : FormatHighlightTime(uint32_t(h.EndIndex), rate);
    // In stereo, side 0 shows as "1" and any other side as "2"; ColumnsToHighlight subtracts 1 to
    // get the side back.
    c[HL_CHANNEL] = channels == 2 ? (h.StereoSide == 0 ? QStringLiteral("1") : QStringLiteral("2")) : QStringLiteral("M");
    c[HL_WIDTH] = QString::number(h.FZeroWidth);
    c[HL_FZERO] = FeatureColumnText(h.FZeroOn, h.FZeroColor);
    c[HL_INTENSITY] = FeatureColumnText(h.IntensityOn, h.IntensityColor);
    c[HL_WAVE] = FeatureColumnText(h.WaveOn, h.WaveColor);
    c[HL_SPECTRO] = FeatureColumnText(h.SpectroOn, h.SpectroColor);
    c[HL_BACKGROUND] = FeatureColumnText(h.BackgroundOn, h.BackgroundColor);
    c[HL_STYLE] = h.DottedOn ? QStringLiteral("Dotted") : QStringLiteral("Solid");
    return c;
}

HIGHLIGHT ColumnsToHighlight(const HighlightColumns& row, const HIGHLIGHTEXTRA& extra, uint32_t rate,
                             uint32_t channels)
{
    HIGHLIGHT h;
    h.Name = row[HL_NAME];
    h.StartIndex = HighlightSecondsToIndex(ReadHighlightSeconds(row[HL_START]), rate);
    h.EndIndex = HighlightSecondsToIndex(ReadHighlightSeconds(row[HL_END]), rate);
    // The texts are kept next to the indexes so that HighlightToColumns shows them again unchanged
    // instead of reformatting the truncated indexes.
    h.StartTime = row[HL_START];
    h.EndTime = row[HL_END];
    h.StereoSide = channels == 2 ? int32_t(std::trunc(ReadDecimalNumber(row[HL_CHANNEL]))) - 1 : 0;
    h.FZeroWidth = ReadInteger(row[HL_WIDTH]);
    const auto feature = [](const QString& text, int32_t& on, COLORREF& color) {
        on = text == u"X" ? 0 : 1;
        // Reads the flag set just above. The colour of a feature that is off does not survive the
        // list, because its column holds only "X".
        color = on ? qv::datafile::ParseRgbString(text) : 0;
    };
    feature(row[HL_FZERO], h.FZeroOn, h.FZeroColor);
    feature(row[HL_INTENSITY], h.IntensityOn, h.IntensityColor);
    feature(row[HL_WAVE], h.WaveOn, h.WaveColor);
    feature(row[HL_SPECTRO], h.SpectroOn, h.SpectroColor);
    feature(row[HL_BACKGROUND], h.BackgroundOn, h.BackgroundColor);
    h.DottedOn = row[HL_STYLE] == u"Dotted" ? 1 : 0;
    h.RecordIndex = extra.RecordIndex;
    h.NbImitation = extra.NbImitation;
    h.Glissando = extra.Glissando;
    h.GlissandoThreshold = extra.GlissandoThreshold;
    h.URL = extra.URL;
    h.Text = extra.Text;
    return h;
}

void SortHighlightsByStart(std::vector<HIGHLIGHT>& highlights)
{
    std::stable_sort(highlights.begin(), highlights.end(), [](const HIGHLIGHT& a, const HIGHLIGHT& b) {
        // As unsigned values, negative indexes sort after all others: -1 compares as 4294967295.
        // The sort is stable, so equal starts keep their order.
        return uint32_t(a.StartIndex) < uint32_t(b.StartIndex);
    });
}

int FindDefinition(const std::vector<HIGHLIGHT>& definitions, const QString& name)
{
    for (size_t i = 0; i < definitions.size(); ++i)
        if (definitions[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

std::vector<HIGHLIGHT> RebuildDefinitionTable(const QStringList& names, const std::vector<HIGHLIGHT>& highlights)
{
    std::vector<HIGHLIGHT> table;
    // Walking backwards puts the last name first: names A, B give a table of B, A. A name listed
    // twice gets two entries.
    for (qsizetype k = names.size() - 1; k >= 0; --k) {
        const int i = FindDefinition(highlights, names[k]);
        if (i >= 0)
            table.push_back(highlights[size_t(i)]);
    }
    return table;
}

int FindEnclosingRow(const std::vector<std::pair<QString, QString>>& rows, double s, double e)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const double start = ReadHighlightSeconds(rows[i].first);
        const double end = ReadHighlightSeconds(rows[i].second);
        if (start <= s && end >= e)
            return int(i);
        // Stopping here relies on rows in ascending start order; in an unsorted list an enclosing
        // row further down would be missed. With rows 0-5 and 1-3, the span 1.5-2 gives row 0, the
        // first that holds it, not the tightest.
        if (start > s)
            break;
    }
    return -1;
}

std::vector<LIMITSEGMENT> BuildSections(const std::vector<HighlightRowSpan>& rows, uint32_t rate)
{
    std::vector<LIMITSEGMENT> sections;
    int32_t previous = 0;
    for (const HighlightRowSpan& r : rows) {
        if (!r.name.contains(u"LIMIT"))
            continue;
        // At rate 1000, LIMIT rows 1.0-1.5 and 3.0-3.2 give {0, 1000} and {1500, 3000}. What
        // follows the last LIMIT row gets no section, and a list without such rows gives an empty
        // result.
        sections.push_back({previous, HighlightSecondsToIndex(ReadHighlightSeconds(r.start), rate)});
        previous = HighlightSecondsToIndex(ReadHighlightSeconds(r.end), rate);
    }
    return sections;
}

std::vector<int> SortedRowOrder(const std::vector<HighlightColumns>& rows, int column)
{
    // The result holds row indexes: order[k] is the row to show at place k. The rows themselves
    // are not moved, so the caller can apply the same order to data kept beside them.
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    if (column == HL_NAME) {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return rows[size_t(a)][HL_NAME].compare(rows[size_t(b)][HL_NAME], Qt::CaseSensitive) < 0;
        });
    } else if (column == HL_START || column == HL_END) {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return ReadHighlightSeconds(rows[size_t(a)][size_t(column)]) <
                   ReadHighlightSeconds(rows[size_t(b)][size_t(column)]);
        });
    }
    return order;
}
