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
// end), then every segment but the last ends where the next one starts. The segments start at times of
// their own (LayerTiers); a segment of no length takes the gap after it instead of a pause, so that no
// interval of no length is written.
std::vector<Span> TextGridShaped(std::vector<Span> spans, uint32_t fileEnd)
{
    std::vector<Span> out;
    const QString pause = QStringLiteral("_");
    if (!spans.empty() && spans.front().start >= 1)
        out.push_back({0, spans.front().start, pause, {}});
    for (size_t j = 0; j < spans.size(); ++j) {
        out.push_back(spans[j]);
        if (j + 1 < spans.size() && spans[j].end > spans[j].start && spans[j + 1].start >= spans[j].end + 1)
            out.push_back({spans[j].end, spans[j + 1].start, pause, {}});
    }
    if (!spans.empty() && spans.back().end > spans.back().start && fileEnd >= spans.back().end + 1)
        out.push_back({spans.back().end, fileEnd, pause, {}});
    std::stable_sort(out.begin(), out.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    for (size_t j = 0; j + 1 < out.size(); ++j)
        out[j].end = out[j + 1].start;
    if (!out.empty() && out.back().end <= out.back().start)
        out.back().end = std::max(out.back().end, fileEnd);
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

namespace {

struct Tier {
    QString name;
    bool points = false;
    std::vector<Span> spans;
};

// A layer's segments as tiers Praat keeps whole: Praat drops an interval after one of no length, which
// two segments starting together would give, and keeps one point of two at one time. The segments are
// dealt out in time order to the first tier where they have a time of their own: the layer's tier, or
// a tier of its own after all the layers' tiers ("name (2)", "name (3)" ...). No segment, time or label
// is changed or lost, and the tiers of the layers keep their places.
std::vector<Tier> LayerTiers(const CLayerTable& table, const QString& title)
{
    const bool points = IsPointLayer(table);
    std::vector<Span> spans = SortedSpans(table);
    const auto key = [points](const Span& s) { return points ? s.end : s.start; };
    if (points)
        std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.end < b.end; });
    std::vector<Tier> tiers(1);
    for (Span& s : spans) {
        size_t k = 0;
        while (k < tiers.size() && !tiers[k].spans.empty() && key(tiers[k].spans.back()) == key(s))
            ++k;
        if (k == tiers.size())
            tiers.emplace_back();
        tiers[k].spans.push_back(std::move(s));
    }
    for (size_t k = 0; k < tiers.size(); ++k) {
        tiers[k].points = points;
        tiers[k].name = k == 0 ? title : QStringLiteral("%1 (%2)").arg(title).arg(k + 1);
    }
    return tiers;
}

} // namespace

QString CTextGridWriter::WriteTextGrid(const CLayerBank& tables, const LayerTitles& titles, QString& text,
                                       uint32_t soundMs)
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

    // The file spans the whole sound when its length is known, and every segment in any case.
    uint32_t fileEnd = soundMs;
    for (int L = 0; L < n; ++L)
        for (const TABLEITEM& item : tables[L])
            fileEnd = std::max({fileEnd, Ms(item.end), Ms(item.start)});

    std::vector<Tier> tiers, extra;
    for (int L = 0; L < n; ++L) {
        std::vector<Tier> layerTiers = LayerTiers(tables[L], titles[static_cast<size_t>(L)]);
        tiers.push_back(std::move(layerTiers.front()));
        for (size_t k = 1; k < layerTiers.size(); ++k)
            extra.push_back(std::move(layerTiers[k]));
    }
    for (Tier& t : extra)
        tiers.push_back(std::move(t));

    const QString nl = QStringLiteral("\r\n");
    text += QStringLiteral("File type = \"ooTextFile\"") + nl;
    text += QStringLiteral("Object class = \"TextGrid\"") + nl;
    text += nl;
    text += QStringLiteral("xmin = 0") + nl;
    text += QStringLiteral("xmax = ") + Time(fileEnd) + nl;
    text += QStringLiteral("tiers? <exists>") + nl;
    text += QStringLiteral("size = %1").arg(tiers.size()) + nl;
    text += QStringLiteral("item []: ") + nl;
    for (size_t t = 0; t < tiers.size(); ++t) {
        const Tier& tier = tiers[t];
        text += QStringLiteral("\titem [%1]:").arg(t + 1) + nl;
        text += QStringLiteral("\t\tclass = ") +
                Quoted(tier.points ? QStringLiteral("TextTier") : QStringLiteral("IntervalTier")) + nl;
        text += QStringLiteral("\t\tname = ") + Quoted(tier.name) + nl;
        if (tier.points) {
            // Points in time order at the segment ends; the tier spans the whole file.
            text += QStringLiteral("\t\txmin = 0") + nl;
            text += QStringLiteral("\t\txmax = ") + Time(fileEnd) + nl;
            text += QStringLiteral("\t\tpoints: size = %1").arg(tier.spans.size()) + nl;
            for (size_t j = 0; j < tier.spans.size(); ++j) {
                text += QStringLiteral("\t\tpoints [%1]:").arg(j + 1) + nl;
                text += QStringLiteral("\t\t\ttime = ") + Time(tier.spans[j].end) + nl;
                text += QStringLiteral("\t\t\ttext = ") + Quoted(tier.spans[j].tag) + nl;
            }
            continue;
        }
        std::vector<Span> spans = TextGridShaped(tier.spans, fileEnd);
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
                                        const LayerTitles& titles, uint32_t soundMs)
{
    QString text;
    const QString error = WriteTextGrid(tables, titles, text, soundMs);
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
