#include "alignment/aligned_text.h"

#include <algorithm>
#include <vector>

#include "corpus/text_conversions.h"

QString g_AlignedText;
QString g_AlignedTextAttributes;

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

struct MERGEDITEM {
    int64_t startMs;
    int layer;
    const TABLEITEM* segment;
};

// The segments of the layers that take part, merged by start time (equal starts keep layer order).
// Pause segments ("_") stay: separator n of a group must stand for segment n of its layer.
std::vector<MERGEDITEM> MergedSegments(const CLayerBank& tables, const AlignmentLayers& layers)
{
    std::vector<MERGEDITEM> merged;
    for (int L = 0; L < kLayerCount; ++L) {
        const ALIGNMENTLAYER& layer = layers[size_t(L)];
        const CLayerTable& table = tables[L];
        if (table.IsEmpty() || !layer.rank)
            continue;
        if (layer.shortName.contains(QStringLiteral("Evt")) || layer.shortName.contains(QStringLiteral("Com")))
            continue;
        if (!CAlignedText::IsTextLayer(table, 2))
            continue;
        for (const TABLEITEM& segment : table) {
            int64_t ms = 0;
            CAlignmentXml::ParseTimeMs(segment.start, ms);
            merged.push_back({ms, L, &segment});
        }
    }
    std::stable_sort(merged.begin(), merged.end(),
                     [](const MERGEDITEM& a, const MERGEDITEM& b) { return a.startMs < b.startMs; });
    return merged;
}

} // namespace

QString CAlignedText::BuildTextFromLayers(const CLayerBank& tables, const AlignmentLayers& layers)
{
    QString text;
    int previous = -1;
    for (const MERGEDITEM& item : MergedSegments(tables, layers)) {
        if (item.layer != previous) {
            text += QStringLiteral("\n\n*") + layers[size_t(item.layer)].shortName +
                    (item.segment->reserved1 ? QStringLiteral(": ") : QStringLiteral(":  "));
            previous = item.layer;
        }
        QString label = item.segment->text;
        label.remove(u'\r');
        label.remove(u'\n');
        text += label + kSeparator + u' ';
    }
    return CTextConversions::RepairImportedText(text);
}

QString CAlignedText::BuildPlainTextFromLayers(const CLayerBank& tables, const AlignmentLayers& layers)
{
    QString text;
    for (const MERGEDITEM& item : MergedSegments(tables, layers)) {
        text += item.segment->text;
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
