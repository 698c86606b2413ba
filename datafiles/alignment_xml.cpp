#include "datafiles/alignment_xml.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <vector>

#include "app/time_format.h"
#include "corpus/text_conversions.h"
#include "datafiles/xml_entities.h"
#include "layers/layer_pane_model.h"
#include "layers/segment_time.h"
#include "platform/codepage.h"

namespace {

const QString kNl = QStringLiteral("\r\n");

QString Quoted(const QString& value)
{
    return u'"' + value + u'"';
}

QString ColorText(uint32_t color)
{
    return QStringLiteral("RGB(%1,%2,%3)")
        .arg(color & 0xFF)
        .arg((color >> 8) & 0xFF)
        .arg((color >> 16) & 0xFF);
}

// "RGB(r,g,b)" with components 0..255; false for anything else.
bool ParseColor(const QString& text, uint32_t& color)
{
    const QString t = text.trimmed();
    if (!t.startsWith(QStringLiteral("RGB(")) || !t.endsWith(u')'))
        return false;
    const QStringList parts = t.mid(4, t.size() - 5).split(u',');
    if (parts.size() != 3)
        return false;
    uint32_t rgb[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const uint v = parts[i].trimmed().toUInt(&ok);
        if (!ok || v > 255)
            return false;
        rgb[i] = v;
    }
    color = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
    return true;
}

// The position of the first '>' at or after from that lies outside double quotes; -1 when none.
qsizetype TagEnd(const QString& text, qsizetype from)
{
    bool quoted = false;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"')
            quoted = !quoted;
        else if (c == u'>' && !quoted)
            return i;
    }
    return -1;
}

// The text between the first double quote at or after from and the next one; found is false when the
// two quotes are not there.
QString QuotedValueAt(const QString& text, qsizetype from, bool& found)
{
    found = false;
    const qsizetype q1 = text.indexOf(u'"', from);
    if (q1 < 0)
        return {};
    const qsizetype q2 = text.indexOf(u'"', q1 + 1);
    if (q2 < 0)
        return {};
    found = true;
    return text.mid(q1 + 1, q2 - q1 - 1);
}

// One attribute of a start tag: its name and its raw value (between its quotes).
struct TagAttribute {
    QStringView name;
    QStringView value;
};

// The attributes of a start tag (the text from its '<' up to, not including, its '>'), read as XML
// reads them: after the element name, each attribute is a name, '=' and a value between double (or
// single) quotes. Whatever a value holds ("ID=", "speaker=", a '>' of an older unescaped file) stays
// inside that value. A piece that is no attribute is passed over up to the next blank.
std::vector<TagAttribute> TagAttributes(QStringView tag)
{
    std::vector<TagAttribute> out;
    const qsizetype n = tag.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    qsizetype i = tag.startsWith(u'<') ? 1 : 0;
    while (i < n && !blank(tag[i]) && tag[i] != u'/' && tag[i] != u'>')
        ++i; // the element name
    while (i < n) {
        while (i < n && (blank(tag[i]) || tag[i] == u'/'))
            ++i;
        const qsizetype nameStart = i;
        while (i < n && !blank(tag[i]) && tag[i] != u'=' && tag[i] != u'"' && tag[i] != u'\'')
            ++i;
        const QStringView name = tag.sliced(nameStart, i - nameStart);
        qsizetype j = i;
        while (j < n && blank(tag[j]))
            ++j;
        if (name.isEmpty() || j >= n || tag[j] != u'=') {
            // Not an attribute: skip to the next blank (a stray quote skips its quoted run).
            if (i < n && (tag[i] == u'"' || tag[i] == u'\'')) {
                const qsizetype close = tag.indexOf(tag[i], i + 1);
                i = close < 0 ? n : close + 1;
            } else if (i == nameStart) {
                ++i;
            }
            continue;
        }
        ++j;
        while (j < n && blank(tag[j]))
            ++j;
        if (j >= n || (tag[j] != u'"' && tag[j] != u'\''))
            break; // a value without its quotes: nothing after it can be read as written
        const qsizetype close = tag.indexOf(tag[j], j + 1);
        if (close < 0)
            break; // an unterminated value
        out.push_back({name, tag.sliced(j + 1, close - j - 1)});
        i = close + 1;
    }
    return out;
}

// The decoded value of the first attribute named name, cut to limit; false when there is none.
bool Attribute(const std::vector<TagAttribute>& attributes, QStringView name, int limit, QString& value)
{
    for (const TagAttribute& a : attributes) {
        if (a.name == name) {
            value = CAlignmentXml::DecodeXml(a.value.toString()).left(limit);
            return true;
        }
    }
    return false;
}

// What a start-tag scan does after a tag: go on after it, stop, or go on from a position (>= 0).
constexpr qsizetype kNextTag = -2;
constexpr qsizetype kStopScan = -1;

// Calls fn(tag end, attributes) for every start tag of text in order ("<?", "<!" and end tags are
// passed over, a comment whole). The tag end is the position of its '>' (outside quotes), or -1 for a
// tag that never ends, after which the scan stops. fn returns kNextTag, kStopScan or the position
// the scan goes on from (past an element's content that is not to be read as tags).
template <class Fn>
void ForEachStartTag(const QString& text, Fn&& fn)
{
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n) {
        const qsizetype lt = text.indexOf(u'<', p);
        if (lt < 0 || lt + 1 >= n)
            return;
        const QChar next = text[lt + 1];
        if (next == u'!' && QStringView(text).sliced(lt).startsWith(u"<!--")) {
            const qsizetype close = text.indexOf(QStringLiteral("-->"), lt + 4);
            if (close < 0)
                return;
            p = close + 3;
            continue;
        }
        const qsizetype gt = TagEnd(text, lt + 1);
        if (next == u'/' || next == u'?' || next == u'!') {
            if (gt < 0)
                return;
            p = gt + 1;
            continue;
        }
        const QStringView tag = QStringView(text).sliced(lt, (gt < 0 ? n : gt) - lt);
        const qsizetype go = fn(gt, TagAttributes(tag));
        if (go == kStopScan || gt < 0)
            return;
        p = go == kNextTag ? gt + 1 : std::max(go, gt + 1);
    }
}

// "<Layer" + n not followed by another digit, from from on.
qsizetype FindLayerElement(const QString& text, int n, qsizetype from)
{
    const QString key = QStringLiteral("<Layer%1").arg(n);
    while (true) {
        const qsizetype at = text.indexOf(key, from);
        if (at < 0)
            return -1;
        const qsizetype after = at + key.size();
        if (after >= text.size() || !text[after].isDigit())
            return at;
        from = at + 1;
    }
}

// The words of a text with word markup ("<w ...>word</w>"), each followed by one blank.
QString WordsOfMarkup(const QString& raw)
{
    const QString close = QStringLiteral("</w>");
    QString out;
    qsizetype p = 0;
    while (true) {
        const qsizetype q = raw.indexOf(close, p);
        if (q < 0)
            break;
        qsizetype open = raw.indexOf(u'>', p);
        const qsizetype from = (open >= 0 && open < q) ? open + 1 : p;
        out += raw.mid(from, q - from) + u' ';
        p = q + close.size();
    }
    return out;
}

int64_t MsOfTimeText(const QString& text)
{
    int64_t ms = 0;
    if (!CAlignmentXml::ParseTimeMs(text, ms))
        return 0;
    return ms;
}

// Times relative to the range start, truncated: floor((ms x rate - rangeStart x 1000) / rate).
int64_t RelativeMs(int64_t ms, uint32_t rangeStart, uint32_t rate)
{
    return (ms * int64_t(rate) - int64_t(rangeStart) * 1000) / int64_t(rate);
}

} // namespace

QString CAlignmentXml::NotAlignmentMessage()
{
    return QStringLiteral("This is not an alignment file.");
}

QString CAlignmentXml::MsText(int64_t ms)
{
    return SegmentTimeText(uint32_t(std::clamp<int64_t>(ms, 0, kSegmentTimeMaxMs)));
}

bool CAlignmentXml::ParseTimeMs(const QString& text, int64_t& ms)
{
    return ReadSegmentTimeMs(text, ms);
}

QString CAlignmentXml::EscapeXml(const QString& text)
{
    return qv::xml::Escaped(text);
}

namespace {
// The text with every character from `from` up as a hexadecimal reference of its code point (a
// surrogate pair gives one reference); characters below `from` as they are.
QString EncodeFrom(const QString& text, char32_t from)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < from) {
            out += text[i];
            continue;
        }
        char32_t code = u;
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        qv::xml::AppendHexReference(out, code);
    }
    return out;
}
// The characters of a value that XML 1.0 can carry: the control characters other than tab, line feed
// and carriage return, and U+FFFE and U+FFFF, are left out (no XML reader takes them, not even as
// references); a lone surrogate becomes U+FFFD.
QString XmlCharacters(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto legal = [&](qsizetype k) {
        const char16_t u = text[k].unicode();
        if (u < 0x20)
            return u == u'\t' || u == u'\n' || u == u'\r';
        if (u == 0xFFFE || u == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(u))
            return k + 1 < n && text[k + 1].isLowSurrogate();
        if (QChar::isLowSurrogate(u))
            return k > 0 && text[k - 1].isHighSurrogate();
        return true;
    };
    while (i < n && legal(i))
        ++i;
    if (i == n)
        return text;
    QString out = text.left(i);
    for (; i < n; ++i) {
        if (legal(i))
            out += text[i];
        else if (text[i].isSurrogate())
            out += QChar(QChar::ReplacementCharacter);
    }
    return out;
}

// Escaped as EscapeXml does, with tab, line feed and carriage return as references, so that an XML
// reader keeps them as written (it would make them blanks in an attribute value, and a CR LF one LF).
QString EscapeXmlLines(const QString& text)
{
    QString out = CAlignmentXml::EscapeXml(text);
    if (!out.contains(u'\t') && !out.contains(u'\n') && !out.contains(u'\r'))
        return out;
    out.replace(u'\t', QStringLiteral("&#9;"));
    out.replace(u'\n', QStringLiteral("&#10;"));
    out.replace(u'\r', QStringLiteral("&#13;"));
    return out;
}

} // namespace

QString CAlignmentXml::EncodeUnicodeCodes(const QString& text)
{
    return EncodeFrom(text, 0);
}

QString CAlignmentXml::EncodeBeyondLatin1(const QString& text)
{
    return EncodeFrom(text, 0x100);
}

QString CAlignmentXml::DecodeXml(const QString& text)
{
    // Up to eight digits; older files wrote each UTF-16 code unit of a pair as a reference of its own.
    static constexpr qv::xml::ReferenceRules kRules{8, true};
    return qv::xml::Decoded(text, kRules);
}

QString CAlignmentXml::FormatTimeStamp(const QDateTime& time)
{
    return QLocale::c().toString(time, QStringLiteral("dddd, MMMM dd, yyyy 'time' HH'h' mm'm' ss's'"));
}

QString CAlignmentXml::DtdText(const QDateTime& programTime)
{
    QString t;
    t += QStringLiteral("\r\n<!-- DTD : Quavelon Corpus -->");
    t += QStringLiteral("\r\n<!-- Version : 1 ") +
         (programTime.isValid() ? FormatTimeStamp(programTime) : QString()) + QStringLiteral("-->");
    t +=
        QStringLiteral("\r\n<!ELEMENT Alignment (TimeStamp, Quavelon, Trans, Layer1, Layer2, Layer3, Layer4, "
                       "Layer5, Layer6, Layer7, Layer8, UNIT* )>");
    t += QStringLiteral("\r\n<!ELEMENT TimeStamp (#PCDATA)>");
    t += QStringLiteral("\r\n<!ELEMENT Quavelon (#PCDATA)>");
    t += QStringLiteral("\r\n<!ELEMENT Trans (#PCDATA)>");
    for (int n = 1; n <= 8; ++n)
        t += QStringLiteral("\r\n<!ELEMENT Layer%1 (#PCDATA)>").arg(n);
    t += QStringLiteral("\r\n<!ELEMENT UNIT (#PCDATA)>");
    t += kNl + kNl;
    const QString pad = QStringLiteral("        ");
    t += QStringLiteral("<!ATTLIST TimeStamp\r\n") + pad + QStringLiteral("Value CDATA #REQUIRED\r\n>\r\n");
    t += kNl + QStringLiteral("<!ATTLIST Quavelon\r\n") + pad +
         QStringLiteral("Program CDATA #REQUIRED\r\n") + pad +
         QStringLiteral("Version CDATA #REQUIRED\r\n>\r\n");
    t += kNl + QStringLiteral("<!ATTLIST Trans\r\n");
    for (const char* a : {"version", "creationDate", "audioFilename", "videoFilename", "textFilename"})
        t += pad + QString::fromLatin1(a) + QStringLiteral(" CDATA #REQUIRED\r\n");
    t += QStringLiteral(">\r\n");
    for (int n = 1; n <= kLayerCount; ++n) {
        t += kNl + QStringLiteral("<!ATTLIST Layer%1\r\n").arg(n);
        for (const char* a : {"Name", "ID", "Short", "Color"})
            t += pad + QString::fromLatin1(a) + QStringLiteral(" CDATA #REQUIRED\r\n");
        t += QStringLiteral(">\r\n");
    }
    t += kNl + QStringLiteral("<!ATTLIST UNIT\r\n");
    for (const char* a : {"speaker", "startTime", "endTime", "Channel", "Tag"})
        t += pad + QString::fromLatin1(a) + QStringLiteral(" CDATA #REQUIRED\r\n");
    t += QStringLiteral(">\r\n");
    return t;
}

QString CAlignmentXml::MergedText(const std::vector<MERGEITEM>& items, const AlignmentLayers& layers,
                                  bool numberSegments)
{
    QString out;
    int lastLayer = -1;
    for (size_t j = 0; j < items.size(); ++j) {
        const MERGEITEM& item = items[j];
        if (item.layer < 0 || item.layer >= kLayerCount || !layers[size_t(item.layer)].rank)
            continue;
        if (item.layer != lastLayer) {
            out += kNl + u'*' + layers[size_t(item.layer)].shortName + QStringLiteral(": ");
            lastLayer = item.layer;
        }
        if (numberSegments)
            out += QStringLiteral("[%1] ").arg(j + 1);
        out += item.text + QStringLiteral("$ ");
    }
    return out + kNl;
}

ALIGNMENTTEXTS CAlignmentXml::WriteAlignment(const CLayerBank& tables, const AlignmentLayers& layers,
                                             const ALIGNMENTWRITE& o)
{
    ALIGNMENTTEXTS out;
    const bool full = o.fullFile;
    // A value of the file: all references with the "Unicode code" setting (full file), else escaped,
    // and in the full file every character beyond Latin-1 as a reference. The full file is XML that
    // any XML reader takes: what XML cannot carry is left out, and tab and line breaks are references.
    const auto encoded = [&](const QString& v) {
        if (full && o.unicodeCodes)
            return EncodeUnicodeCodes(XmlCharacters(v));
        return full ? EncodeBeyondLatin1(EscapeXmlLines(XmlCharacters(v))) : EscapeXml(v);
    };
    const auto plain = [&](const QString& v) {
        return full ? EncodeBeyondLatin1(EscapeXmlLines(XmlCharacters(v))) : EscapeXml(v);
    };

    QString& f = out.fileText;
    if (full) {
        f += QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n");
        out.dtdName = QStringLiteral("alignment.dtd");
        f += QStringLiteral("\r\n<!DOCTYPE Alignment SYSTEM \"alignment.dtd\">\r\n");
        f += QStringLiteral("\r\n<Alignment>\r\n\r\n");
        out.dtdText = DtdText(o.programTime);
    }
    const QString stamp = FormatTimeStamp(o.now);
    const QString stampValue = (full && o.encodeTimeStamp && o.unicodeCodes)
                                   ? EncodeUnicodeCodes(XmlCharacters(stamp))
                                   : plain(stamp);
    f += QStringLiteral("<TimeStamp Value=") + Quoted(stampValue) + QStringLiteral("/>\r\n");
    f += kNl;
    f += QStringLiteral("<Quavelon Program=\"Corpus\"  Version=\"Version U2.00\"/>\r\n");
    if (full) {
        const auto name = [&](const QString& v) {
            return (o.encodeTimeStamp && o.unicodeCodes) ? EncodeUnicodeCodes(XmlCharacters(v)) : plain(v);
        };
        f += QStringLiteral("<Trans version=\"1\" creationDate=") + Quoted(stampValue) +
             QStringLiteral(" audioFilename=") + Quoted(name(o.soundFileName)) +
             QStringLiteral(" videoFilename=") + Quoted(name(o.videoFileName)) +
             QStringLiteral(" textFilename=") + Quoted(name(o.textFileName)) + QStringLiteral("/>\r\n");
    }
    f += kNl;
    const qsizetype insertAt = f.size();

    int highest = -1;
    for (int L = 0; L < kLayerCount; ++L)
        if (!tables[L].IsEmpty())
            highest = L;
    if (highest < 0) {
        if (full)
            f += QStringLiteral("\r\n</Alignment>\r\n");
        return out;
    }

    const bool encodeTexts = full && !o.plainTexts && o.unicodeCodes;
    for (int L = 0; L <= highest; ++L) {
        const CLayerTable& table = tables[L];
        for (int i = 0; i < table.GetSize(); ++i) {
            const TABLEITEM& s = table[i];
            MERGEITEM item;
            item.layer = L;
            const QString text = s.text.startsWith(u' ') ? s.text.mid(1) : s.text;
            item.text = encodeTexts ? EncodeUnicodeCodes(XmlCharacters(text)) : text;
            item.rank = QString::number(i + 1);
            item.channel = s.channel;
            item.startAsStored = s.start;
            item.duration = s.duration;
            item.tag = s.tag;
            item.layerTag = layers[size_t(L)].tag;
            if (o.sampleRate == 0)
                continue;
            const int64_t startMs = MsOfTimeText(s.start), endMs = MsOfTimeText(s.end);
            if (startMs * int64_t(o.sampleRate) < int64_t(o.rangeStart) * 1000 ||
                endMs * int64_t(o.sampleRate) > int64_t(o.rangeEnd) * 1000)
                continue;
            const int64_t relStart = RelativeMs(startMs, o.rangeStart, o.sampleRate);
            const int64_t relEnd = RelativeMs(endMs, o.rangeStart, o.sampleRate);
            item.start = MsText(relStart) + QStringLiteral(" s");
            item.end = MsText(relEnd) + QStringLiteral(" s");
            item.startSeconds = double(relStart) / 1000.0;
            out.merged.push_back(std::move(item));
        }
    }

    for (const MERGEITEM& item : out.merged) {
        const QString text = encodeTexts ? item.text : plain(item.text);
        f += QStringLiteral("<UNIT speaker=") + Quoted(encoded(layers[size_t(item.layer)].title)) +
             QStringLiteral(" startTime=") + Quoted(item.start) + QStringLiteral(" endTime=") +
             Quoted(item.end) + QStringLiteral(" Channel=") + Quoted(plain(item.channel)) +
             QStringLiteral(" Tag=") + Quoted(plain(item.tag)) + QStringLiteral(" Rank=") +
             Quoted(item.rank) + u'>' + text + QStringLiteral("</UNIT>\r\n");
    }
    if (full)
        f += QStringLiteral("\r\n</Alignment>\r\n");

    QString block = kNl;
    for (int L = 0; L <= highest; ++L) {
        const ALIGNMENTLAYER& layer = layers[size_t(L)];
        const QString tagName = layer.tagName == QStringLiteral(" ") ? QString() : layer.tagName;
        QString tagSet;
        for (const QString& entry : layer.tagSet)
            tagSet += entry + u';';
        block += QStringLiteral("<Layer%1").arg(L + 1) + QStringLiteral(" Name=") +
                 Quoted(encoded(layer.title)) + QStringLiteral(" ID=") + Quoted(encoded(layer.id)) +
                 QStringLiteral(" Short=") + Quoted(encoded(layer.shortName)) + QStringLiteral(" TagName=") +
                 Quoted(encoded(tagName)) + QStringLiteral(" TagSet=") + Quoted(encoded(tagSet)) +
                 QStringLiteral(" Color=") + Quoted(ColorText(layer.color)) + QStringLiteral("/>\r\n");
    }
    block += kNl;
    f.insert(insertAt, block);

    if (!full)
        out.mergedText = MergedText(out.merged, layers, o.numberSegments);
    return out;
}

QString CAlignmentXml::ReadAlignment(const QString& text, const ALIGNMENTREADOPTIONS& options,
                                     ALIGNMENTREAD& result)
{
    const auto broken = [](const QString& why) {
        return QStringLiteral("The alignment file could not be read: %1.").arg(why);
    };
    if (!text.contains(QStringLiteral("<Alignment")) && !text.contains(QStringLiteral("<Quavelon")) &&
        !text.contains(QStringLiteral("<Layer1")) && !text.contains(QStringLiteral("speaker=")))
        return NotAlignmentMessage();

    ALIGNMENTREAD r;
    r.layers = result.layers;

    // Layer elements, numbered from 1 without gaps, in order.
    qsizetype pos = 0;
    for (int n = 1; n <= kLayerCount && pos < text.size(); ++n) {
        const qsizetype at = FindLayerElement(text, n, pos);
        if (at < 0)
            break;
        const qsizetype end = TagEnd(text, at);
        if (end < 0)
            return broken(QStringLiteral("the element of layer %1 has no end").arg(n));
        const std::vector<TagAttribute> tag = TagAttributes(QStringView(text).sliced(at, end - at));
        ALIGNMENTLAYER& layer = r.layers[size_t(n - 1)];
        QString value;
        if (Attribute(tag, u"TagSet", kTagSetLimit, value)) {
            layer.tagSet.clear();
            for (const QString& piece : value.split(u';')) {
                if (piece.isEmpty())
                    break;
                layer.tagSet.append(piece);
            }
        }
        if (!options.layersOnly) {
            if (Attribute(tag, u"Name", kValueLimit, value))
                layer.title = value;
            if (Attribute(tag, u"ID", kValueLimit, value))
                layer.id = value;
            if (Attribute(tag, u"Short", kShortLimit, value))
                layer.shortName = value;
            if (Attribute(tag, u"TagName", kValueLimit, value))
                layer.tagName = value;
            uint32_t color = 0;
            if (Attribute(tag, u"Color", kColorLimit, value) && ParseColor(value, color))
                layer.color = color;
        }
        r.layerElements = n;
        pos = end + 1;
    }

    // One pass over the start tags: the file names of the Trans element (any start tag that carries
    // them), and the units: the elements whose start tag carries a speaker attribute, each up to its
    // "</UNIT". A "speaker=" or "audioFilename=" inside a value (a layer title, a unit's text) is no
    // attribute.
    int64_t startMs = 0, endMs = 0;
    int previousLayer = -1;
    QString failure;
    const QString unitEnd = QStringLiteral("</UNIT");
    ForEachStartTag(text, [&](qsizetype tagEnd, const std::vector<TagAttribute>& attributes) -> qsizetype {
        const auto take = [&](QStringView key, bool& has, QString& name) {
            if (!has && Attribute(attributes, key, kValueLimit, name))
                has = true;
        };
        take(u"audioFilename", r.hasAudioName, r.audioFileName);
        take(u"textFilename", r.hasTextName, r.textFileName);
        take(u"videoFilename", r.hasVideoName, r.videoFileName);

        QString speaker;
        if (!Attribute(attributes, u"speaker", kValueLimit, speaker))
            return kNextTag;
        const qsizetype e = tagEnd < 0 ? -1 : text.indexOf(unitEnd, tagEnd);
        if (e < 0) {
            failure = broken(QStringLiteral("a unit has no end"));
            return kStopScan;
        }
        const QString raw = text.mid(tagEnd + 1, e - tagEnd - 1);
        QString unitText = raw.contains(QStringLiteral("</w>")) ? WordsOfMarkup(raw) : raw;
        unitText = CTextConversions::RepairFrenchAccents(DecodeXml(unitText)).left(kUnitTextLimit);

        QString value;
        if ((Attribute(attributes, u"startTime", kValueLimit, value) && !ParseTimeMs(value, startMs)) ||
            (Attribute(attributes, u"endTime", kValueLimit, value) && !ParseTimeMs(value, endMs))) {
            failure = broken(QStringLiteral("the time \"%1\" is out of range").arg(value.left(40)));
            return kStopScan;
        }
        QString channel = QStringLiteral("M");
        Attribute(attributes, u"Channel", kValueLimit, channel);
        QString unitTag;
        if (Attribute(attributes, u"Tag", kValueLimit, unitTag) && unitTag.startsWith(u'0'))
            unitTag.clear();
        QString rank;
        Attribute(attributes, u"Rank", kShortLimit, rank);

        const int64_t start = startMs + options.offsetMs, end = endMs + options.offsetMs;
        if (start < 0 || end < 0 || start > kMaxTimeMs || end > kMaxTimeMs) {
            failure = broken(QStringLiteral("a time is out of range"));
            return kStopScan;
        }
        if (end - start < 1)
            return e + 1;

        int layer = -1;
        for (int L = 0; L < kLayerCount; ++L)
            if (r.layers[size_t(L)].title == speaker) {
                layer = L;
                break;
            }
        if (layer < 0)
            layer = previousLayer >= 0 ? previousLayer : std::min(r.layerElements, kLayerCount - 1);
        previousLayer = layer;

        CLayerTable& table = r.tables[layer];
        TABLEITEM item;
        item.rank = rank.toInt();
        item.layer = layer;
        item.creation = table.GetSize();
        item.text = unitText;
        item.start = MsText(start);
        item.end = MsText(end);
        item.channel = channel;
        item.duration = MsText(end - start);
        item.tag = unitTag;
        table.Add(item);
        r.rankSet[size_t(layer)] = true;
        ++r.units;
        return e + 1;
    });
    if (!failure.isEmpty())
        return failure;
    // The older element form of the video name.
    if (!r.hasVideoName) {
        const QString key = QStringLiteral("videoFilename>");
        if (const qsizetype at = text.indexOf(key); at >= 0) {
            bool found = false;
            r.hasVideoName = true;
            r.videoFileName = DecodeXml(QuotedValueAt(text, at + key.size(), found)).left(kValueLimit);
        }
    }

    // Units with identical times share the span equally.
    for (CLayerTable& table : r.tables) {
        for (int i = 0; i + 1 < table.GetSize(); ++i) {
            if (table[i].start != table[i + 1].start || table[i].end != table[i + 1].end)
                continue;
            int runLength = 1;
            while (i + runLength < table.GetSize() && table[i + runLength].start == table[i].start &&
                   table[i + runLength].end == table[i].end)
                ++runLength;
            int64_t s0 = 0, e0 = 0;
            ParseTimeMs(table[i].start, s0);
            ParseTimeMs(table[i].end, e0);
            const int64_t d = (e0 - s0) / runLength;
            if (d < 1) {
                // Too short to share: the units keep their common times.
                i += runLength - 1;
                continue;
            }
            for (int k = 0; k < runLength; ++k) {
                TABLEITEM& item = table[i + k];
                item.start = MsText(s0 + k * d);
                item.end = MsText(s0 + (k + 1) * d);
                item.duration = MsText(d);
            }
            i += runLength - 1;
        }
    }

    int used = 0;
    for (int L = 0; L < kLayerCount; ++L)
        if (!r.tables[L].IsEmpty()) {
            r.layersInUse = L + 1;
            ++used;
        }
    r.multiLayer = used > 1;
    result = std::move(r);
    return QString();
}

QByteArray CAlignmentXml::FileBytes(const QString& fileText)
{
    // Every character is Latin-1 after encoding; a stray one beyond it becomes a reference anyway.
    return EncodeBeyondLatin1(fileText).toLatin1();
}

QString CAlignmentXml::DecodeFileBytes(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16);
        return decoder(bytes);
    }
    const qsizetype lineEnd = bytes.indexOf('>');
    const QByteArray head = bytes.left(lineEnd < 0 ? 200 : lineEnd).toLower();
    if (head.startsWith("<?xml") && head.contains("utf-8"))
        return QString::fromUtf8(bytes);
    if (head.startsWith("<?xml") && head.contains("iso-8859-1"))
        return QString::fromLatin1(bytes);
    return qv::FromWindows1252(bytes);
}

QString CAlignmentXml::SaveAlignmentFile(const QString& path, const ALIGNMENTTEXTS& texts)
{
    const auto write = [](const QString& target, const QByteArray& bytes) {
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("The file %1 could not be created.").arg(target);
        if (file.write(bytes) != bytes.size() || !file.commit()) {
            file.cancelWriting();
            return QStringLiteral("The file %1 could not be written.").arg(target);
        }
        return QString();
    };
    QString error = write(path, FileBytes(texts.fileText));
    if (!error.isEmpty() || texts.dtdName.isEmpty())
        return error;
    const QString dtd = QFileInfo(path).absolutePath() + u'/' + texts.dtdName;
    return write(dtd, texts.dtdText.toLatin1());
}

QString CAlignmentXml::LoadAlignmentFileText(const QString& path, QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The file %1 could not be opened.").arg(path);
    text = DecodeFileBytes(file.readAll());
    return QString();
}

AlignmentLayers DefaultAlignmentLayers()
{
    const CLayerPaneModel pane;
    AlignmentLayers layers;
    for (size_t L = 0; L < size_t(kLayerCount); ++L) {
        layers[L].title = pane.m_layerNames[L];
        layers[L].id = pane.m_layerKeys[L];
        layers[L].shortName = pane.m_layerShortNames[L];
        layers[L].tagName = pane.m_tagNames[L];
    }
    return layers;
}
