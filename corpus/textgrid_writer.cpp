#include "corpus/textgrid_writer.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <vector>

#include "app/time_format.h"
#include "corpus/text_conversions.h"
#include "corpus/textgrid_reader.h"
#include "platform/codepage.h"

namespace {

struct Span {
    uint32_t start = 0;
    uint32_t end = 0;
    QString text;
    QString tag;
};

uint32_t Ms(const QString& time)
{
    return CTextGridReader::TruncateToMilliseconds(ReadTimeText(time));
}

QString Time(uint32_t ms)
{
    return FormatMilliseconds(ms);
}

// Praat's text form writes a quote inside a text twice.
QString Quoted(QString text)
{
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

bool IsPointLayer(const CLayerTable& table)
{
    return std::any_of(table.begin(), table.end(),
                       [](const TABLEITEM& item) { return item.text == QStringLiteral("Marker"); });
}

// The layer's segments in start order, each ending no earlier than it starts.
std::vector<Span> SortedSpans(const CLayerTable& table)
{
    std::vector<Span> spans;
    spans.reserve(static_cast<size_t>(table.GetSize()));
    for (const TABLEITEM& item : table) {
        Span s{Ms(item.start), Ms(item.end), item.text, item.tag};
        s.end = std::max(s.end, s.start);
        spans.push_back(std::move(s));
    }
    std::stable_sort(spans.begin(), spans.end(),
                     [](const Span& a, const Span& b) { return a.start < b.start; });
    return spans;
}

// Pauses "_" in the gaps of 1 ms or more (before the first segment, between segments, up to the file
// end), then every segment but the last ends where the next one starts.
std::vector<Span> TextGridShaped(std::vector<Span> spans, uint32_t fileEnd)
{
    std::vector<Span> out;
    const QString pause = QStringLiteral("_");
    if (!spans.empty() && spans.front().start >= 1)
        out.push_back({0, spans.front().start, pause, {}});
    for (size_t j = 0; j < spans.size(); ++j) {
        out.push_back(spans[j]);
        if (j + 1 < spans.size() && spans[j + 1].start >= spans[j].end + 1)
            out.push_back({spans[j].end, spans[j + 1].start, pause, {}});
    }
    if (!spans.empty() && fileEnd >= spans.back().end + 1)
        out.push_back({spans.back().end, fileEnd, pause, {}});
    std::stable_sort(out.begin(), out.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    for (size_t j = 0; j + 1 < out.size(); ++j)
        out[j].end = out[j + 1].start;
    return out;
}

} // namespace

QString CTextGridWriter::EmptyFirstLayerMessage()
{
    return QStringLiteral(
        "There should be at least one segment on the first layer!\r\nAborting conversion...");
}

QString CTextGridWriter::TextGridSavePath(const QString& path)
{
    qsizetype nameStart = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
    const qsizetype dot = path.indexOf(u'.', nameStart);
    return (dot >= 0 ? path.left(dot) : path) + QStringLiteral(".TextGrid");
}

QString CTextGridWriter::WriteTextGrid(const CLayerBank& tables, const LayerTitles& titles, QString& text)
{
    text.clear();
    if (tables[0].IsEmpty())
        return EmptyFirstLayerMessage();
    // Every layer up to the last one in use; an empty layer between them keeps its place as a tier
    // with one empty interval, so that the tiers after it keep theirs.
    int n = 0;
    for (int L = 0; L < kLayerCount; ++L)
        if (!tables[L].IsEmpty())
            n = L + 1;

    // The file ends where the last segment (in table order) of the latest layer ends.
    uint32_t fileEnd = 0;
    for (int L = 0; L < n; ++L) {
        if (tables[L].IsEmpty())
            continue;
        const TABLEITEM& last = tables[L][tables[L].GetSize() - 1];
        fileEnd = std::max({fileEnd, Ms(last.end), Ms(last.start)});
    }

    const QString nl = QStringLiteral("\r\n");
    text += QStringLiteral("File type = \"ooTextFile\"") + nl;
    text += QStringLiteral("Object class = \"TextGrid\"") + nl;
    text += nl;
    text += QStringLiteral("xmin = 0") + nl;
    text += QStringLiteral("xmax = ") + Time(fileEnd) + nl;
    text += QStringLiteral("tiers? <exists>") + nl;
    text += QStringLiteral("size = %1").arg(n) + nl;
    text += QStringLiteral("item []: ") + nl;
    for (int L = 0; L < n; ++L) {
        const bool points = IsPointLayer(tables[L]);
        std::vector<Span> spans = SortedSpans(tables[L]);
        text += QStringLiteral("\titem [%1]:").arg(L + 1) + nl;
        text += QStringLiteral("\t\tclass = ") +
                Quoted(points ? QStringLiteral("TextTier") : QStringLiteral("IntervalTier")) + nl;
        text += QStringLiteral("\t\tname = ") + Quoted(titles[static_cast<size_t>(L)]) + nl;
        if (points) {
            // Points in time order at the segment ends; the tier spans the whole file.
            std::stable_sort(spans.begin(), spans.end(),
                             [](const Span& a, const Span& b) { return a.end < b.end; });
            text += QStringLiteral("\t\txmin = 0") + nl;
            text += QStringLiteral("\t\txmax = ") + Time(fileEnd) + nl;
            text += QStringLiteral("\t\tpoints: size = %1").arg(spans.size()) + nl;
            for (size_t j = 0; j < spans.size(); ++j) {
                text += QStringLiteral("\t\tpoints [%1]:").arg(j + 1) + nl;
                text += QStringLiteral("\t\t\ttime = ") + Time(spans[j].end) + nl;
                text += QStringLiteral("\t\t\ttext = ") + Quoted(spans[j].tag) + nl;
            }
            continue;
        }
        spans = TextGridShaped(std::move(spans), fileEnd);
        if (spans.empty())
            spans.push_back({0, fileEnd, QString(), QString()});
        text += QStringLiteral("\t\txmin = ") + Time(spans.front().start) + nl;
        text += QStringLiteral("\t\txmax = ") + Time(spans.back().end) + nl;
        text += QStringLiteral("\t\tintervals: size = %1").arg(spans.size()) + nl;
        for (size_t j = 0; j < spans.size(); ++j) {
            text += QStringLiteral("\t\tintervals [%1]:").arg(j + 1) + nl;
            text += QStringLiteral("\t\t\txmin = ") + Time(spans[j].start) + nl;
            text += QStringLiteral("\t\t\txmax = ") + Time(spans[j].end) + nl;
            text += QStringLiteral("\t\t\ttext = ") + Quoted(spans[j].text) + nl;
        }
    }
    return QString();
}

QByteArray CTextGridWriter::EncodeTextGrid(const QString& text)
{
    bool latin = true;
    bool ascii = true;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            ascii = false;
        if (u >= 0x80 && u < 0xA0)
            latin = false;
        if (u > 0xFF) {
            latin = false;
            break;
        }
    }
    if (latin) {
        const QByteArray bytes = qv::ToWindows1252(text);
        // 8-bit bytes that happen to form UTF-8 would be read back as UTF-8.
        if (ascii || !CTextConversions::IsValidUtf8(bytes))
            return bytes;
    }
    QByteArray bytes;
    bytes.reserve(2 + text.size() * 2);
    bytes.append(char(0xFE));
    bytes.append(char(0xFF));
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() >> 8));
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return bytes;
}

QString CTextGridWriter::ExportTextGrid(const QString& path, const CLayerBank& tables,
                                        const LayerTitles& titles)
{
    QString text;
    const QString error = WriteTextGrid(tables, titles, text);
    if (!error.isEmpty())
        return error;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("The file ") + path + QStringLiteral(" could not be created.");
    const QByteArray bytes = EncodeTextGrid(text);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        return QStringLiteral("The file ") + path + QStringLiteral(" could not be written.");
    }
    return QString();
}
