#include "corpus/transcription_imports.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/time_format.h"
#include "corpus/text_conversions.h"
#include "corpus/text_lines.h"
#include "platform/codepage.h"

namespace {

// The tables a read fills: a copy of the caller's, so that a refused file leaves them as they were.
struct Target {
    CLayerBank tables;
    int segments = 0;
    void Append(int layer, TABLEITEM item)
    {
        layer = std::clamp(layer, 0, kLayerCount - 1);
        CLayerTable& table = tables[layer];
        item.layer = layer;
        if (item.creation < 0)
            item.creation = table.GetSize();
        table.Add(item);
        ++segments;
    }
};

// Whole milliseconds of a value already in milliseconds, truncated and clamped to 32 bits.
uint32_t ClampMilliseconds(double ms)
{
    if (!(ms > 0))
        return 0;
    if (ms >= 4294967295.0)
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(ms + 5e-4); // a value written with three decimals keeps them
}

// The duration text of a span in seconds: FormatMilliseconds of it, empty below one millisecond.
QString DurationText(double seconds)
{
    return seconds >= 0.001 ? FormatMilliseconds(CTextGridReader::TruncateToMilliseconds(seconds))
                            : QString();
}

QString SecondsText(double seconds)
{
    return FormatMilliseconds(CTextGridReader::TruncateToMilliseconds(seconds));
}

// strtok over the whole text: skips any run of separators, then takes everything up to the next one.
class Tokenizer {
public:
    explicit Tokenizer(const QString& text, qsizetype pos = 0) : m_text(text), m_pos(pos) {}
    template <typename IsSeparator> bool NextWhere(IsSeparator isSeparator, QString& token)
    {
        while (m_pos < m_text.size() && isSeparator(m_text[m_pos]))
            ++m_pos;
        if (m_pos >= m_text.size())
            return false;
        qsizetype e = m_pos;
        while (e < m_text.size() && !isSeparator(m_text[e]))
            ++e;
        token = m_text.mid(m_pos, e - m_pos);
        m_pos = e < m_text.size() ? e + 1 : e;
        return true;
    }
    bool Next(QChar separator, QString& token)
    {
        return NextWhere([separator](QChar c) { return c == separator; }, token);
    }
    qsizetype Position() const { return m_pos; }

private:
    const QString& m_text;
    qsizetype m_pos;
};

QString RemoveLineBreaks(QString text)
{
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

// The segment text of the context-text readers: without "*" and ":", one blank appended.
QString CleanContextText(QString text)
{
    text.remove(u'*');
    text.remove(u':');
    return text + u' ';
}

TABLEITEM Segment(const QString& text, const QString& start, const QString& end, const QString& duration)
{
    TABLEITEM item;
    item.creation = -1;
    item.text = text;
    item.start = start;
    item.end = end;
    item.duration = duration;
    return item;
}

void NameLayer(TRANSCRIPTIONREAD& read, int layer, const QString& title, const QString& shortName)
{
    read.m_aNames[size_t(layer)] = LAYERNAMES{title, title, shortName};
}

int FindTitle(const TRANSCRIPTIONREAD& read, int count, const QString& title)
{
    for (int L = 0; L < count; ++L)
        if (read.m_aNames[size_t(L)].m_strTitle == title)
            return L;
    return -1;
}

QString EmptyFileMessage()
{
    return QStringLiteral("The file holds no text.");
}

// ---- PFC ----

// The end of the speaker field of a line holding two colons (the second colon moved back over at most
// two blanks) and the name before it; false when the line has no two colons or no blank before it.
bool PfcSpeakerField(const QString& line, qsizetype& fieldEnd, QString& name)
{
    const qsizetype c1 = line.indexOf(u':');
    const qsizetype c2 = c1 < 0 ? -1 : line.indexOf(u':', c1 + 1);
    if (c2 < 0)
        return false;
    qsizetype e = c2;
    for (int k = 0; k < 2 && e > 0 && line[e - 1] == u' '; ++k)
        --e;
    const qsizetype blank = e > 0 ? line.lastIndexOf(u' ', e - 1) : -1;
    if (blank < 0)
        return false;
    fieldEnd = e;
    name = CTranscriptionImports::NormalisePfcName(line.mid(blank + 1, e - blank - 1));
    return !name.isEmpty();
}


} // namespace

bool CTranscriptionImports::ReadFileBytes(const QString& path, QByteArray& bytes, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("The file could not be opened:\n%1").arg(path);
        return false;
    }
    if (file.size() > kMaxFileBytes) {
        error = QString::fromLatin1(kFileTooLargeMessage);
        return false;
    }
    bytes = file.readAll();
    return true;
}

QString CTranscriptionImports::DecodeTextBytes(const QByteArray& bytes)
{
    QString text;
    if (bytes.size() >= 2 && ((uchar(bytes[0]) == 0xFE && uchar(bytes[1]) == 0xFF) ||
                              (uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE))) {
        const bool bigEndian = uchar(bytes[0]) == 0xFE;
        text.reserve(bytes.size() / 2);
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
            const char16_t unit = bigEndian ? char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1]))
                                            : char16_t((uchar(bytes[i + 1]) << 8) | uchar(bytes[i]));
            if (unit == 0)
                break;
            text += QChar(unit);
        }
        return text;
    }
    const qsizetype zero = bytes.indexOf('\0');
    const QByteArray cut = zero < 0 ? bytes : bytes.left(zero);
    return CTextConversions::IsValidUtf8(cut) ? CTextConversions::Utf8ToWide(cut) : qv::FromWindows1252(cut);
}

QString CTranscriptionImports::ExtractElement(const QString& text, const QString& startTag,
                                              const QString& endTag, qsizetype from)
{
    if (from < 0 || from >= text.size())
        return {};
    const qsizetype begin = text.indexOf(startTag, from);
    if (begin < 0)
        return {};
    const qsizetype close = text.indexOf(endTag, begin);
    if (close < 0)
        return {};
    return text.mid(begin, std::min(text.size(), close + endTag.size() + 1) - begin);
}

QString CTranscriptionImports::GetQuotedValue(const QString& text, const QString& name, qsizetype from)
{
    if (from < 0 || from >= text.size())
        return {};
    const qsizetype at = text.indexOf(name, from);
    if (at < 0)
        return {};
    const qsizetype open = text.indexOf(u'"', at);
    if (open < 0)
        return {};
    const qsizetype close = text.indexOf(u'"', open + 1);
    if (close < 0)
        return {};
    return text.mid(open + 1, close - open - 1);
}

QString CTranscriptionImports::ParseContextTsv(const QString& text, double limitSeconds, CLayerBank& tables,
                                               TRANSCRIPTIONREAD& read)
{
    read = TRANSCRIPTIONREAD{};
    if (text.isEmpty())
        return EmptyFileMessage();
    Target target;
    // Line by line after the header: start TAB end TAB text. Runs of TABs between the two times count as
    // one; a line whose text is empty gives a segment of its own and never takes the next line; a line
    // without its text field gives nothing; empty lines are passed over.
    // Lines end in a line feed or in a carriage return and a line feed: the line end is no part of a
    // label.
    const QStringList lines = SplitTextLines(text);
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QString& line = lines[n];
        if (line.isEmpty())
            continue;
        Tokenizer fields(line);
        QString startField, endField;
        if (!fields.Next(u'\t', startField) || !fields.Next(u'\t', endField))
            continue;
        const qsizetype textBegin = fields.Position();
        if (textBegin > line.size() || line[textBegin - 1] != u'\t')
            continue;
        const QString lineText = line.mid(textBegin);
        const double startMs = ReadDecimalNumber(startField), endMs = ReadDecimalNumber(endField);
        if (!(startMs / 1000 < limitSeconds) || !(endMs / 1000 < limitSeconds))
            break;
        const double span = (endMs - startMs) / 1000;
        target.Append(
            0, Segment(CleanContextText(CTextConversions::RepairFrenchAccents(lineText)),
                       FormatMilliseconds(ClampMilliseconds(startMs)),
                       FormatMilliseconds(ClampMilliseconds(endMs)),
                       span >= 0.001 ? FormatMilliseconds(ClampMilliseconds(endMs - startMs)) : QString()));
    }
    read.m_nLayerCount = 1;
    read.m_nSegments = target.segments;
    tables = std::move(target.tables);
    return {};
}

QString CTranscriptionImports::ParseContextText(const QString& txt, const QString& alg, double limitSeconds,
                                                CLayerBank& tables, TRANSCRIPTIONREAD& read,
                                                const std::function<bool(const QString&)>& retainTier)
{
    read = TRANSCRIPTIONREAD{};
    if (txt.isEmpty() || alg.isEmpty())
        return EmptyFileMessage();

    // Tiers: the codes of the opening run of lines, up to the first repeated one. They are read with
    // every CR LF written as LF, so that an empty line of a Windows file reads as one of a Unix file.
    int tiers = 0;
    const QString codes = UnixLineEnds(txt);
    for (qsizetype pos = 0; pos < codes.size() && tiers < kLayerCount;) {
        const QString code = codes.mid(pos, 3);
        if (retainTier && !retainTier(code))
            break;
        if (FindTitle(read, tiers, code) >= 0)
            break;
        NameLayer(read, tiers++, code, code.left(3));
        while (pos < codes.size() && codes[pos] == u'\n')
            ++pos;
        const qsizetype feed = codes.indexOf(u'\n', pos);
        if (feed < 0)
            break;
        pos = feed + 1;
    }

    Target target;
    int current = std::min(tiers, kLayerCount - 1);
    const QStringList lines = SplitTextLines(alg);
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() < 4)
            break;
        const double first = std::trunc(ReadDecimalNumber(fields[0]));
        const double after = std::trunc(ReadDecimalNumber(fields[1]));
        // Character numbers count from 1 and the span, not reversed, lies inside the text: its first
        // character is a character of the text, the one after it at most one past the text's end (the
        // last line of a text, with or without its line end, is read whatever the line end style).
        if (!(first >= 1 && first <= double(txt.size()) && after >= first && after <= double(txt.size()) + 1))
            break;
        const qsizetype index = qsizetype(first) - 1;
        QString segmentText = CleanContextText(txt.mid(index, qsizetype(after - first)));
        // A segment right after a line end starts a line: after CR LF the character two places before it
        // is the carriage return, after a lone LF the one just before it is the line feed.
        const bool startsLine = first < 2 || txt[index - 1] == u'\n' ||
                                (index >= 2 && (txt[index - 2] == u'\r' || txt[index - 2] == u'\n'));
        if (startsLine) {
            const QString code = segmentText.left(3);
            segmentText.remove(0, 3);
            if (const int L = FindTitle(read, tiers, code); L >= 0)
                current = L;
        }
        segmentText = RemoveLineBreaks(segmentText);
        const QString& startText = fields[2];
        const QString& endText = fields[3];
        // Times bounded where they are read (a sign, an exponent or "nan" is no time of the sound).
        const QString startTime = BoundedTimeText(startText), endTime = BoundedTimeText(endText);
        const double start = ReadDecimalNumber(startTime), end = ReadDecimalNumber(endTime);
        if (!(start < limitSeconds) || !(end < limitSeconds))
            break;
        if (!segmentText.isEmpty())
            target.Append(current, Segment(segmentText, startTime, endTime, DurationText(end - start)));
    }
    read.m_nLayerCount = tiers;
    read.m_nSegments = target.segments;
    tables = std::move(target.tables);
    return {};
}

QString CTranscriptionImports::NormalisePfcName(QString name)
{
    name.remove(u' ');
    if (name.size() == 1)
        name += QStringLiteral("XY");
    else if (name.size() == 2)
        name += u'X';
    return name;
}

QString CTranscriptionImports::ParsePfcText(const QString& text, double limitSeconds, CLayerBank& tables,
                                            TRANSCRIPTIONREAD& read)
{
    read = TRANSCRIPTIONREAD{};
    if (text.isEmpty())
        return EmptyFileMessage();

    // Speakers are looked for in the first three lines; once one is named there, every line that names
    // one adds it. A file whose first three lines name nobody is read without speakers, so that a later
    // line holding two colons ("he said: yes") stays text and does not turn into a speaker.
    // Empty lines are passed over and not counted, whatever their line ends.
    QStringList lines = SplitTextLines(text);
    lines.removeAll(QString());
    int speakers = 0;
    {
        int lineNumber = 0;
        for (const QString& line : std::as_const(lines)) {
            if (++lineNumber > 3 && speakers == 0)
                break;
            qsizetype fieldEnd = 0;
            QString name;
            if (!PfcSpeakerField(line, fieldEnd, name) || FindTitle(read, speakers, name) >= 0)
                continue;
            if (speakers < kLayerCount)
                NameLayer(read, speakers++, name, name.left(3));
        }
    }
    const bool withSpeakers = speakers > 0;
    if (!withSpeakers)
        NameLayer(read, 0, QStringLiteral("L 1"), QStringLiteral("L 1"));

    Target target;
    // In a file with speakers a line without a colon (a heading, a remark) is passed over. A timed
    // line that names no speaker (one standing before the first named line, say) is read with its text
    // after the first blank onto the current layer, the first one before any name was read: no timed
    // line is dropped. A note line ("# ...") is passed over in every file.
    int current = 0;
    for (const QString& line : std::as_const(lines)) {
        if (QStringView(line).trimmed().startsWith(u'#'))
            continue;
        if (withSpeakers && !line.contains(u':'))
            continue;
        qsizetype fieldEnd = 0;
        QString name = QStringLiteral("L 1");
        const bool named = withSpeakers && PfcSpeakerField(line, fieldEnd, name);
        if (withSpeakers && !named)
            name.clear();
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0)
            break;
        const qsizetype blank = line.indexOf(u' ', colon + 1);
        const QString startField = line.left(colon);
        const QString endField = line.mid(colon + 1, blank < 0 ? -1 : blank - colon - 1);
        if (endField.isEmpty())
            break;
        QString lineText =
            named ? line.mid(fieldEnd + 2) : (blank < 0 ? QString() : line.mid(blank + 1));
        lineText = RemoveLineBreaks(lineText);
        if (lineText.isEmpty())
            continue;
        lineText += u' ';
        if (const int L = name.isEmpty() ? -1 : FindTitle(read, withSpeakers ? speakers : 1, name); L >= 0)
            current = L;
        const QString startTime = BoundedTimeText(startField), endTime = BoundedTimeText(endField);
        const double start = ReadDecimalNumber(startTime), end = ReadDecimalNumber(endTime);
        if (!(start < limitSeconds) || !(end < limitSeconds))
            break;
        target.Append(current, Segment(lineText, startTime, endTime, DurationText(end - start)));

        // Passages of other speakers: "<name: passage>", each given an equal part of the line's span.
        const qsizetype k = lineText.mid(1).count(u'<');
        if (k < 1)
            continue;
        const double step = (end - start) / double(k);
        qsizetype q = 0;
        for (qsizetype i = 0; i < k; ++i) {
            const qsizetype open = lineText.indexOf(u'<', q);
            const qsizetype nameEnd = open < 0 ? -1 : lineText.indexOf(u':', open + 1);
            const qsizetype close = nameEnd < 0 ? -1 : lineText.indexOf(u'>', nameEnd + 1);
            if (close < 0)
                break;
            const QString passageName = NormalisePfcName(lineText.mid(open + 1, nameEnd - open - 1));
            const qsizetype passageBegin = std::min(nameEnd + 2, close);
            const QString passage = lineText.mid(passageBegin, close - passageBegin);
            q = close + 1;
            const double partStart = start + double(i) * step;
            if (const int L = FindTitle(read, withSpeakers ? speakers : 1, passageName); L >= 0)
                current = L;
            if (!passage.isEmpty())
                target.Append(current, Segment(passage, SecondsText(partStart), SecondsText(partStart + step),
                                               SecondsText(step)));
        }
    }
    read.m_nLayerCount = withSpeakers ? speakers : 1;
    read.m_nSegments = target.segments;
    tables = std::move(target.tables);
    return {};
}

QString CTranscriptionImports::ParseSantaBarbara(const QString& text, CLayerBank& tables,
                                                 TRANSCRIPTIONREAD& read)
{
    read = TRANSCRIPTIONREAD{};
    if (text.isEmpty())
        return EmptyFileMessage();
    const auto isField = [](QChar c) { return c == u'\t' || c == u' '; };
    Target target;
    target.tables = tables;
    // Every layer the read fills is emptied before its first new segment (layer 0 always), so that no
    // segment of an earlier import stays mixed in with the new ones; the other layers keep theirs.
    std::array<bool, kLayerCount> emptied{};
    const auto emptyOnce = [&](int layer) {
        if (!emptied[size_t(layer)]) {
            target.tables[layer].RemoveAll();
            emptied[size_t(layer)] = true;
        }
    };
    emptyOnce(0);
    int speakers = 0, current = 0, rank = 0, timedLines = 0;
    for (const QString& line : SplitTextLines(text)) {
        if (line.isEmpty())
            continue;
        ++rank;
        Tokenizer fields(line);
        QString startField, endField;
        // A line without both times gives nothing.
        if (!fields.NextWhere(isField, startField) || !fields.NextWhere(isField, endField))
            continue;
        ++timedLines;
        qsizetype textBegin = fields.Position();
        if (const qsizetype colon = line.indexOf(u':', textBegin); colon >= 0) {
            const QString name = line.mid(textBegin, colon - textBegin).toUpper();
            textBegin = colon + 1;
            const int L = FindTitle(read, speakers, name);
            if (L >= 0) {
                current = L;
            } else if (speakers < kLayerCount) {
                NameLayer(read, speakers, name, name.left(3));
                current = speakers++;
            }
        }
        const QString startTime = BoundedTimeText(startField), endTime = BoundedTimeText(endField);
        const double start = ReadDecimalNumber(startTime), end = ReadDecimalNumber(endTime);
        TABLEITEM item =
            Segment(line.mid(textBegin).trimmed(), startTime, endTime,
                    FormatMilliseconds(CTextGridReader::TruncateToMilliseconds(end - start + 0.0005)));
        item.rank = rank;
        item.creation = 0;
        item.reserved2 = -1;
        item.channel = QStringLiteral("M");
        emptyOnce(current);
        target.Append(current, item);
    }
    if (timedLines == 0)
        return QStringLiteral("The file holds no line with a start and an end time.");
    read.m_nLayerCount = std::max(speakers, 1);
    read.m_nSegments = target.segments;
    tables = std::move(target.tables);
    return {};
}
