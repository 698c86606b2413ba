/*
 * Turns timed layer segments into one written text and adapts that text for the window, for files
 * and for playback. Both builders draw on MergedSegments, which asks LayerTakesPart about each
 * layer and sorts the accepted segments by start time; they then write the segments out with
 * separators and pass the result through RepairImportedText. The remaining functions work on
 * strings alone and hand back new ones, except Set, which fills the two global strings. Because
 * segments are found again by counting separators, the builders write one separator for each
 * merged segment, even an empty one.
 */
#include "alignment/aligned_text.h"

#include <algorithm>
#include <vector>

#include "app/time_format.h"
#include "corpus/text_conversions.h"

QString g_AlignedText;
QString g_AlignedTextAttributes;

// Adding one to the divisor avoids division by zero for an empty table and weighs against layers
// with few segments. The division is integral: one segment of 3 characters gives 3 / 2 = 1 and
// fails a minimum of 2, while three segments with 12 characters give 12 / 4 = 3 and pass.
bool CAlignedText::IsTextLayer(const CLayerTable& table, int minimum)
{
    qsizetype characters = 0;
    qsizetype segments = 0;
    for (const TABLEITEM& item : table) {
        QString text = item.text;
        text.remove(u' ');
        if (text.isEmpty())
            continue;
        characters += text.size();
        ++segments;
    }
    return characters / (segments + 1) >= minimum;
}

namespace {

// Holds a borrowed pointer into a layer table, so the bank must stay unchanged while the merged
// list is in use.
struct MERGEDITEM {
    int64_t startMs;
    int layer;
    const TABLEITEM* segment;
};

// The segments of the layers that take part, merged by start time (equal starts keep layer order).
// Pause segments ("_") stay: separator n of a group must stand for segment n of its layer.
std::vector<MERGEDITEM> MergedSegments(const CLayerBank& tables, const AlignmentLayers& layers,
                                       const CCorpusDialect& dialect, bool* oneRow)
{
    std::vector<MERGEDITEM> merged;
    for (int L = 0; L < kLayerCount; ++L) {
        const ALIGNMENTLAYER& layer = layers[size_t(L)];
        const CLayerTable& table = tables[L];
        // Asked before the tests for segments and rank, so under the A00 convention oneRow can be
        // set by a layer that adds no segment to the text.
        if (!CAlignedText::LayerTakesPart(table, layer, dialect, oneRow))
            continue;
        if (table.IsEmpty() || !layer.rank)
            continue;
        for (const TABLEITEM& segment : table) {
            int64_t ms = 0;
            CAlignmentXml::ParseTimeMs(segment.start, ms);
            merged.push_back({ms, L, &segment});
        }
    }
    // Segments of one layer with equal starts also keep their table order, which the separator
    // count depends on; a plain std::sort could exchange them.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const MERGEDITEM& a, const MERGEDITEM& b) { return a.startMs < b.startMs; });
    return merged;
}

} // namespace

// The first dialect flag that is set decides. The ctb, JSON, A00 and unine branches return without
// looking at the table; the CGN exclusions still lead on to IsTextLayer with a minimum of 2.
bool CAlignedText::LayerTakesPart(const CLayerTable& table, const ALIGNMENTLAYER& layer,
                                  const CCorpusDialect& dialect, bool* oneRow)
{
    const QString& name = layer.shortName;
    if (dialect.m_bCtb)
        return name.contains(QStringLiteral("phr"));
    if (dialect.m_bJson)
        return name.contains(QStringLiteral("TXT"));
    if (dialect.m_bA00) {
        if (oneRow && !name.contains(QStringLiteral("L 3")) && !name.contains(QStringLiteral("00")))
            *oneRow = true;
        return true;
    }
    if (dialect.m_bUnine)
        return !layer.title.contains(u'[') && !layer.title.contains(u']');
    if (name.contains(QStringLiteral("Evt")) || name.contains(QStringLiteral("Com")))
        return false;
    if (dialect.m_bCgn && (name.contains(QStringLiteral("FON")) || name.contains(QStringLiteral("SEG"))))
        return false;
    return IsTextLayer(table, 2);
}

QString CAlignedText::BuildTextFromLayers(const CLayerBank& tables, const AlignmentLayers& layers)
{
    return BuildTextFromLayers(tables, layers, CCorpusDialect());
}

QString CAlignedText::BuildPlainTextFromLayers(const CLayerBank& tables, const AlignmentLayers& layers)
{
    return BuildPlainTextFromLayers(tables, layers, CCorpusDialect());
}

QString CAlignedText::BuildTextFromLayers(const CLayerBank& tables, const AlignmentLayers& layers,
                                          const CCorpusDialect& dialect, bool* oneRow)
{
    QString text;
    int previous = -1;
    for (const MERGEDITEM& item : MergedSegments(tables, layers, dialect, oneRow)) {
        // Segments a and b of layer A followed by c of layer B give "*A:  a$ b$ ", then two line
        // feeds and "*B:  c$ ". If A speaks again later, its header is written again.
        if (item.layer != previous) {
            text += QStringLiteral("\n\n*") + layers[size_t(item.layer)].shortName +
                    (item.segment->reserved1 ? QStringLiteral(": ") : QStringLiteral(":  "));
            previous = item.layer;
        }
        QString label = item.segment->text;
        if (!dialect.m_bCgn) {
            label.remove(u'\r');
            label.remove(u'\n');
        }
        text += label + kSeparator + u' ';
    }
    return CTextConversions::RepairImportedText(text);
}

QString CAlignedText::BuildPlainTextFromLayers(const CLayerBank& tables, const AlignmentLayers& layers,
                                               const CCorpusDialect& dialect)
{
    QString text;
    for (const MERGEDITEM& item : MergedSegments(tables, layers, dialect, nullptr)) {
        text += item.segment->text;
        // The clean-up runs over all the text gathered so far; separators survive it because '$'
        // is not among the removed characters. A pause after "a$ " shrinks to nothing, the trim
        // takes the trailing blank, and the result is "a$$ ", so the pause keeps its separator.
        text.remove(u'_');
        text.remove(u'*');
        text.remove(u':');
        text.replace(u'\r', u' ');
        text.remove(u'\n');
        qsizetype first = 0;
        while (first < text.size() && text[first] == u' ')
            ++first;
        qsizetype last = text.size();
        while (last > first && text[last - 1] == u' ')
            --last;
        text = text.mid(first, last - first);
        text += kSeparator + QStringLiteral(" ");
    }
    return CTextConversions::RepairImportedText(text);
}

// Replaces one character by one, so positions in the result match positions in the window.
QString CAlignedText::RereadForm(const QString& windowText)
{
    QString text = windowText;
    for (QChar& c : text)
        if (c == u'.' || c == u',' || c == u';' || c == u'"' || c == u'-')
            c = u' ';
    return text;
}

QString CAlignedText::FileForm(const QString& windowText)
{
    QString text = windowText;
    text.replace(kSeparator, u' ');
    text.remove(u'\r');
    return text;
}

QString CAlignedText::RemoveTimeStamp(const QString& text, QString& stamp)
{
    stamp.clear();
    const QString open = QStringLiteral("<TimeStamp>");
    const QString close = QStringLiteral("</TimeStamp>");
    const qsizetype end = text.indexOf(close);
    if (end < 0)
        return text;
    // Looks backwards from the closing tag for the nearest opening tag. Without one the stamp
    // stays empty, yet the text up to and including the closing tag is still dropped.
    const qsizetype start = text.lastIndexOf(open, end);
    if (start >= 0)
        stamp = text.mid(start + open.size(), end - start - open.size());
    return text.mid(end + close.size());
}

QString CAlignedText::BlankBeforeLineBreaks(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size();) {
        if (out[i] == u'\n' || out[i] == u'\r') {
            out.insert(i, u' ');
            // Steps over the blank, the break and one more character, which keeps "\r\n" together:
            // "a\r\nb" becomes "a \r\nb".
            i += 3; // the character after the break is not examined
        } else {
            ++i;
        }
    }
    return out;
}

void CAlignedText::Set(const QString& text)
{
    g_AlignedText = text;
    g_AlignedTextAttributes = QString(text.size(), u' ');
}

QStringList CAlignedText::GroupHeaders(const QString& text, int length)
{
    QStringList headers;
    if (length < 2)
        return headers;
    // The strict bound means a header must be followed by at least one character to be found.
    for (qsizetype i = 0; i + length < text.size() && headers.size() < 96; ++i) {
        if (text[i] != u'*' || text[i + length - 1] != u':')
            continue;
        const QString header = text.mid(i, length);
        if (!headers.contains(header))
            headers.append(header);
        i += length - 1;
    }
    return headers;
}

QString CAlignedText::UnalignedTail(const QString& windowText, const QString& lastSegmentText)
{
    if (lastSegmentText.isEmpty())
        return windowText;
    const qsizetype at = windowText.indexOf(lastSegmentText);
    if (at < 0)
        return windowText;
    // With window text "ab$ cd$ rest" and last segment "cd", the match is at 4 and the tail starts
    // at 4 + 2 + 1 = 7, behind the separator.
    return windowText.mid(at + lastSegmentText.size() + 1);
}

bool CAlignedText::HoldsComments(const QString& text)
{
    if (text.size() <= 1)
        return false;
    for (QChar c : text)
        if (c == u'%' || c == u'[' || c == u']' || c == u'@')
            return true;
    return false;
}

QString CAlignedText::WithoutSeparators(const QString& text)
{
    QString out = text;
    out.remove(kSeparator);
    // One replace does not look again at its own output, so a run of four blanks becomes two and
    // then one. A run of five still leaves two.
    for (int pass = 0; pass < 2; ++pass)
        out.replace(QStringLiteral("  "), QStringLiteral(" "));
    return out;
}

QString CAlignedText::PrepareTextForPlay(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The line feed of a "\r\n" pair is passed over so that the pair is not torn apart, and a
        // break at the very start gets no blank. Running the function on its own result adds
        // nothing.
        if ((c == u'\n' || c == u'\r') && i > 0 && text[i - 1] != u' ' && !(c == u'\n' && text[i - 1] == u'\r'))
            out += u' ';
        out += c;
    }
    return out;
}
