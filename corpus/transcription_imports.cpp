#include "corpus/transcription_imports.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/time_format.h"
#include "corpus/text_conversions.h"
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

// ---- Transcriber ----

// One stretch of a turn between two synchronisation points.
struct TURNITEM {
    int turn = 0;
    QString speaker;
    QString start;
    QString end;
    QString text;
    QString event;
    QString comment;
};

// The element from startTag through endTag, searched inside [from, limit); its position in begin.
QString ElementIn(const QString& text, const QString& startTag, const QString& endTag, qsizetype from,
                  qsizetype limit, qsizetype& begin, qsizetype& after)
{
    begin = text.indexOf(startTag, from);
    if (begin < 0 || begin >= limit)
        return {};
    const qsizetype close = text.indexOf(endTag, begin + startTag.size());
    if (close < 0)
        return {};
    after = close + endTag.size();
    return text.mid(begin, after - begin);
}

// The first "<Sync .../>" at or after from inside the turn.
QString SyncElement(const QString& turn, qsizetype from, qsizetype& begin, qsizetype& after)
{
    return ElementIn(turn, QStringLiteral("<Sync"), QStringLiteral("/>"), from, turn.size(), begin, after);
}

QString EventText(const QString& turn, qsizetype from, qsizetype limit)
{
    qsizetype begin = 0, after = 0;
    const QString element =
        ElementIn(turn, QStringLiteral("<Event"), QStringLiteral("/>"), from, limit, begin, after);
    if (element.isEmpty())
        return {};
    const QString desc = CTranscriptionImports::GetQuotedValue(element, QStringLiteral("desc="));
    if (desc.isEmpty())
        return {};
    return desc + u'-' + CTranscriptionImports::GetQuotedValue(element, QStringLiteral("type=")) + u'-' +
           CTranscriptionImports::GetQuotedValue(element, QStringLiteral("extent="));
}

QString CommentText(const QString& turn, qsizetype from, qsizetype limit)
{
    qsizetype begin = 0, after = 0;
    const QString element =
        ElementIn(turn, QStringLiteral("<Comment"), QStringLiteral("/>"), from, limit, begin, after);
    return element.isEmpty() ? QString()
                             : CTranscriptionImports::GetQuotedValue(element, QStringLiteral("desc="));
}

// The words from from up to the next "<Sync" (or "</Turn"), markup removed, blanks collapsed; stop is
// where the words end.
QString SegmentText(const QString& turn, qsizetype from, qsizetype& stop)
{
    stop = turn.indexOf(QStringLiteral("<Sync"), from);
    if (stop < 0)
        stop = turn.indexOf(QStringLiteral("</Turn"), from);
    if (stop < 0)
        stop = turn.size();
    QString words;
    bool inTag = false;
    for (qsizetype i = from; i < stop; ++i) {
        const QChar c = turn[i];
        if (inTag) {
            inTag = c != u'>';
        } else if (c == u'<') {
            inTag = true;
        } else {
            // Line breaks and tabs between words count as blanks, so that words on two lines stay apart.
            words += (c == u'\n' || c == u'\r' || c == u'\t') ? QChar(u' ') : c;
        }
    }
    words = words.trimmed();
    QString collapsed;
    collapsed.reserve(words.size());
    for (const QChar c : words)
        if (c != u' ' || collapsed.isEmpty() || collapsed.back() != u' ')
            collapsed += c;
    return collapsed;
}

// The speaker of a "<Who nb=k/>" element at or after from: the k-th word of the turn's speaker text.
QString WhoSpeaker(const QString& turn, qsizetype from, const QString& speaker)
{
    qsizetype begin = 0, after = 0;
    const QString element =
        ElementIn(turn, QStringLiteral("<Who nb="), QStringLiteral("/>"), from, turn.size(), begin, after);
    if (element.isEmpty())
        return speaker;
    const double k = ReadDecimalNumber(CTranscriptionImports::GetQuotedValue(element, QStringLiteral("nb=")));
    const QStringList words = speaker.split(u' ', Qt::SkipEmptyParts);
    return k >= 1 && k < double(words.size()) + 1 ? words[qsizetype(k) - 1] : speaker;
}

QString TrimBlanks(QString text)
{
    text.remove(u'\t');
    text = RemoveLineBreaks(text);
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    return text.mid(b, e - b);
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


// ---- Annotation graph ----

// The quoted value after name (searched from from): the text between the first double quote at or
// after name and the next one. after is set past the closing quote; -1 when there is no value.
QString QuotedValueAfter(const QString& text, const QString& name, qsizetype from, qsizetype& after)
{
    after = -1;
    const qsizetype at = from < 0 || from >= text.size() ? -1 : text.indexOf(name, from);
    const qsizetype open = at < 0 ? -1 : text.indexOf(u'"', at);
    const qsizetype close = open < 0 ? -1 : text.indexOf(u'"', open + 1);
    if (close < 0)
        return {};
    after = close + 1;
    return text.mid(open + 1, close - open - 1);
}

// The feature text after word (searched from from): the text between the first ">" at or after word
// and the first "<" after it; empty when any of them is missing.
QString FeatureText(const QString& text, const QString& word, qsizetype from = 0)
{
    const qsizetype at = from < 0 || from >= text.size() ? -1 : text.indexOf(word, from);
    const qsizetype gt = at < 0 ? -1 : text.indexOf(u'>', at);
    const qsizetype lt = gt < 0 ? -1 : text.indexOf(u'<', gt + 1);
    return lt < 0 ? QString() : text.mid(gt + 1, lt - gt - 1);
}

// The start and end anchor ids of an annotation ("end=" searched behind "start="); endAfter is set
// past the closing quote of the end value (-1 when there is none).
void AnnotationAnchors(const QString& annotation, QString& start, QString& end, qsizetype& endAfter)
{
    qsizetype startAfter = -1;
    start = QuotedValueAfter(annotation, QStringLiteral("start="), 0, startAfter);
    end = startAfter < 0 ? QString() : QuotedValueAfter(annotation, QStringLiteral("end="), startAfter, endAfter);
    if (startAfter < 0)
        endAfter = -1;
}

// Calls fn(text) for the text of every "<Annotation" element: from its 25th character up to the next
// "</Annotation>".
template <typename Fn> void ForEachAnnotation(const QString& text, Fn fn)
{
    const QString open = QStringLiteral("<Annotation");
    const QString close = QStringLiteral("</Annotation>");
    for (qsizetype pos = 0;;) {
        const qsizetype at = text.indexOf(open, pos);
        const qsizetype end = at < 0 ? -1 : text.indexOf(close, at);
        if (end < 0)
            return;
        const qsizetype from = std::min(at + 24, end);
        fn(text.mid(from, end - from));
        pos = end + 1;
    }
}

} // namespace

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

QString CTranscriptionImports::ParseTranscriber(const QString& text, CLayerBank& tables,
                                                TRANSCRIPTIONREAD& read)
{
    read = TRANSCRIPTIONREAD{};
    const qsizetype mediaAt = text.indexOf(QStringLiteral("audio_filename="));
    if (mediaAt >= 0) {
        read.m_bMediaNamed = true;
        read.m_strMediaName = GetQuotedValue(text, QStringLiteral("audio_filename="), mediaAt);
    }
    const qsizetype speakersBegin = text.indexOf(QStringLiteral("<Speakers>"));
    const qsizetype speakersEnd = text.indexOf(QStringLiteral("</Speakers>"));
    if (speakersBegin < 0 || speakersEnd < 0)
        return QStringLiteral("This is not a Transcriber file: it has no <Speakers> list.");

    // The speaker table: at most 94 entries with "Event" and "Comment".
    constexpr int kSpeakerTable = 94;
    QStringList speakers;
    const QString speakerTag = QStringLiteral("Speaker id=");
    for (qsizetype pos = speakersBegin; pos < speakersEnd;) {
        const qsizetype at = text.indexOf(speakerTag, pos);
        if (at < 0 || at >= speakersEnd)
            break;
        const QString element = ExtractElement(text, speakerTag, QStringLiteral(">"), at);
        if (element.isEmpty())
            break;
        const QString id = GetQuotedValue(element, speakerTag);
        if (!id.isEmpty() && !id.contains(u' ') && !speakers.contains(id) &&
            speakers.size() < kSpeakerTable - 2)
            speakers.append(id);
        pos = at + element.size();
    }
    const int speakerCount = int(speakers.size());
    speakers << QStringLiteral("Event") << QStringLiteral("Comment");
    const int n = int(speakers.size());
    for (int i = 0; i < n; ++i) {
        const QString& entry = speakers[i];
        QString shortName = entry;
        if (i == n - 2)
            shortName = QStringLiteral("Evt");
        else if (i == n - 1)
            shortName = QStringLiteral("Com");
        else if (entry.size() >= 4)
            shortName = entry.right(3);
        NameLayer(read, i, entry, shortName);
    }

    // The stretches of every turn.
    std::vector<TURNITEM> stretches;
    int turnNumber = 0;
    for (qsizetype pos = 0;;) {
        const qsizetype turnBegin = text.indexOf(QStringLiteral("<Turn"), pos);
        if (turnBegin < 0)
            break;
        const qsizetype open = text.indexOf(u'>', turnBegin);
        const qsizetype turnClose = open < 0 ? -1 : text.indexOf(QStringLiteral("</Turn>"), open);
        if (turnClose < 0)
            break;
        const QString turn = text.mid(turnBegin, turnClose + 7 - turnBegin);
        pos = turnClose + 7;
        ++turnNumber;

        TURNITEM item;
        item.turn = turnNumber;
        item.speaker = GetQuotedValue(turn, QStringLiteral("speaker="));
        item.start = GetQuotedValue(turn, QStringLiteral("startTime="));
        const QString turnEnd = GetQuotedValue(turn, QStringLiteral("endTime="));
        qsizetype syncBegin = 0, p = 0;
        if (SyncElement(turn, 0, syncBegin, p).isEmpty())
            p = open - turnBegin + 1;
        item.speaker = WhoSpeaker(turn, p, item.speaker);
        for (;;) {
            qsizetype stop = 0;
            item.text = SegmentText(turn, p, stop);
            item.event = EventText(turn, p, stop);
            item.comment = CommentText(turn, p, stop);
            qsizetype after = 0;
            const QString sync = SyncElement(turn, stop, syncBegin, after);
            if (sync.isEmpty()) {
                item.end = turnEnd;
                if (!item.text.isEmpty())
                    stretches.push_back(item);
                break;
            }
            item.end = GetQuotedValue(sync, QStringLiteral("Sync"));
            stretches.push_back(item);
            item.start = item.end;
            p = after;
        }
    }

    Target target;
    for (TURNITEM& stretch : stretches) {
        const uint32_t startMs = CTextGridReader::TruncateToMilliseconds(ReadDecimalNumber(stretch.start));
        const uint32_t endMs = CTextGridReader::TruncateToMilliseconds(ReadDecimalNumber(stretch.end));
        const QString start = FormatMilliseconds(startMs), end = FormatMilliseconds(endMs);
        const QString duration = endMs >= startMs + 1 ? FormatMilliseconds(endMs - startMs) : QString();
        const int index = int(speakers.indexOf(stretch.speaker));
        const int layer = index >= 0 && index < speakerCount ? index : 0;
        const struct {
            int layer;
            QString text;
        } parts[] = {{layer, TrimBlanks(stretch.text)},
                     {n - 2, TrimBlanks(stretch.event)},
                     {n - 1, TrimBlanks(stretch.comment)}};
        for (const auto& part : parts) {
            if (part.text.isEmpty())
                continue;
            TABLEITEM item = Segment(part.text, start, end, duration);
            item.creation = stretch.turn;
            item.channel = QStringLiteral("M");
            target.Append(part.layer, item);
        }
    }
    read.m_nLayerCount = n;
    read.m_nSegments = target.segments;
    tables = std::move(target.tables);
    return {};
}

QString CTranscriptionImports::ParseContextTsv(const QString& text, double limitSeconds, CLayerBank& tables,
                                               TRANSCRIPTIONREAD& read)
{
    read = TRANSCRIPTIONREAD{};
    if (text.isEmpty())
        return EmptyFileMessage();
    Target target;
    Tokenizer tokens(text);
    QString header, startField, endField, lineText;
    tokens.Next(u'\n', header);
    while (tokens.Next(u'\t', startField) && tokens.Next(u'\t', endField) && tokens.Next(u'\n', lineText)) {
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

    // Tiers: the codes of the opening run of lines, up to the first repeated one.
    int tiers = 0;
    for (qsizetype pos = 0; pos < txt.size() && tiers < kLayerCount;) {
        const QString code = txt.mid(pos, 3);
        if (retainTier && !retainTier(code))
            break;
        if (FindTitle(read, tiers, code) >= 0)
            break;
        NameLayer(read, tiers++, code, code.left(3));
        while (pos < txt.size() && txt[pos] == u'\n')
            ++pos;
        const qsizetype feed = txt.indexOf(u'\n', pos);
        if (feed < 0)
            break;
        pos = feed + 1;
    }

    Target target;
    int current = std::min(tiers, kLayerCount - 1);
    const QStringList lines = alg.split(u'\n');
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() < 4)
            break;
        const double first = std::trunc(ReadDecimalNumber(fields[0]));
        const double after = std::trunc(ReadDecimalNumber(fields[1]));
        // Character numbers count from 1 and must lie inside the text, the span not reversed.
        if (!(first >= 1 && first < double(txt.size()) && after >= first && after < double(txt.size())))
            break;
        const qsizetype index = qsizetype(first) - 1;
        QString segmentText = CleanContextText(txt.mid(index, qsizetype(after - first)));
        const bool startsLine =
            first < 2 || (index >= 2 && (txt[index - 2] == u'\r' || txt[index - 2] == u'\n'));
        if (startsLine) {
            const QString code = segmentText.left(3);
            segmentText.remove(0, 3);
            if (const int L = FindTitle(read, tiers, code); L >= 0)
                current = L;
        }
        segmentText = RemoveLineBreaks(segmentText);
        QString startText = fields[2], endText = fields[3];
        if (endText.endsWith(u'\r'))
            endText.chop(1);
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

    // Speakers: only the first three lines count until one names a speaker.
    int speakers = 0;
    {
        Tokenizer lines(text);
        QString line;
        for (int number = 1; lines.Next(u'\n', line); ++number) {
            if (speakers == 0 && number > 3)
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
    int current = withSpeakers ? std::min(speakers, kLayerCount - 1) : 0;
    Tokenizer lines(text);
    QString line;
    while (lines.Next(u'\n', line)) {
        qsizetype fieldEnd = 0;
        QString name = QStringLiteral("L 1");
        if (withSpeakers && !PfcSpeakerField(line, fieldEnd, name))
            continue;
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0)
            break;
        const qsizetype blank = line.indexOf(u' ', colon + 1);
        const QString startField = line.left(colon);
        const QString endField = line.mid(colon + 1, blank < 0 ? -1 : blank - colon - 1);
        if (endField.isEmpty())
            break;
        QString lineText =
            withSpeakers ? line.mid(fieldEnd + 2) : (blank < 0 ? QString() : line.mid(blank + 1));
        lineText = RemoveLineBreaks(lineText);
        if (lineText.isEmpty())
            continue;
        lineText += u' ';
        if (const int L = FindTitle(read, withSpeakers ? speakers : 1, name); L >= 0)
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

QString CTranscriptionImports::ParseTranscriberTag(const QString& text, CLayerBank& tables,
                                                   TRANSCRIPTIONREAD& read)
{
    read = TRANSCRIPTIONREAD{};
    if (!text.contains(QStringLiteral("<Annotation")))
        return QStringLiteral("This is not an annotation-graph file: it has no <Annotation> element.");
    qsizetype after = 0;
    if (const qsizetype href = text.indexOf(QStringLiteral("href=")); href >= 0) {
        read.m_bMediaNamed = true;
        const QString name = QuotedValueAfter(text, QStringLiteral("href="), href, after);
        // The extension is the first three characters of the mimeType value.
        QString extension;
        if (const qsizetype mime = text.indexOf(QStringLiteral("mimeType=")); mime >= 0) {
            const qsizetype open = text.indexOf(u'"', mime);
            if (open >= 0 && text.indexOf(u'"', open + 1) >= 0)
                extension = text.mid(open + 1, 3);
        }
        if (!name.isEmpty())
            read.m_strMediaName = name + u'.' + extension;
    }

    // The speaker table: at most 94 entries with "Event".
    constexpr int kSpeakerTable = 94;
    QStringList speakers;
    const QString speakerTag = QStringLiteral("Speaker id=");
    for (qsizetype pos = 0; pos >= 0;) {
        const QString id = QuotedValueAfter(text, speakerTag, pos, pos);
        if (!id.isEmpty() && !speakers.contains(id) && speakers.size() < kSpeakerTable - 1)
            speakers.append(id);
    }
    speakers << QStringLiteral("Event");
    const int n = int(speakers.size());
    for (int i = 0; i < n; ++i) {
        const QString& entry = speakers[i];
        NameLayer(read, i, entry, i == n - 1 ? QStringLiteral("Evt") : entry.size() >= 4 ? entry.right(3) : entry);
    }

    // Anchors: the first offset of each id.
    QHash<QString, QString> offsets;
    for (qsizetype pos = 0;;) {
        const qsizetype at = text.indexOf(QStringLiteral("<Anchor"), pos);
        const qsizetype end = at < 0 ? -1 : text.indexOf(QStringLiteral("</Anchor"), at);
        if (end < 0)
            break;
        const QString element = text.mid(at, end - at);
        pos = end + 1;
        if (!element.contains(QStringLiteral("id=")) || !element.contains(QStringLiteral("offset=")))
            continue;
        const QString id = GetQuotedValue(element, QStringLiteral("id="));
        const QString offset = GetQuotedValue(element, QStringLiteral("offset="));
        if (!id.isEmpty() && !offset.isEmpty() && !offsets.contains(id))
            offsets.insert(id, offset);
    }

    // Turns: who speaks between which anchors, in which order.
    struct SPEAKERTAG {
        QString speaker, start, end, order;
    };
    std::vector<SPEAKERTAG> turns;
    ForEachAnnotation(text, [&turns](const QString& annotation) {
        if (!annotation.contains(QStringLiteral("turn")))
            return;
        SPEAKERTAG turn;
        qsizetype endAfter = -1;
        AnnotationAnchors(annotation, turn.start, turn.end, endAfter);
        turn.speaker = FeatureText(annotation, QStringLiteral("speaker"));
        turn.order = FeatureText(annotation, QStringLiteral("order"));
        if (!turn.speaker.isEmpty() && !turn.start.isEmpty() && !turn.end.isEmpty())
            turns.push_back(std::move(turn));
    });

    // Units: each on the layer of the turn with the same anchors and order.
    Target target;
    target.tables = tables;
    target.tables.RemoveAll();
    int creation = 0, layer = 0;
    ForEachAnnotation(text, [&](const QString& annotation) {
        if (!annotation.contains(QStringLiteral("unit_text")))
            return;
        QString start, end;
        qsizetype endAfter = -1;
        AnnotationAnchors(annotation, start, end, endAfter);
        const QString order = endAfter < 0 ? QString() : FeatureText(annotation, QStringLiteral("order"), endAfter);
        const QString value = FeatureText(annotation, QStringLiteral("value"), 1);
        const auto turn = std::find_if(turns.begin(), turns.end(), [&](const SPEAKERTAG& t) {
            return t.start == start && t.end == end && t.order == order;
        });
        if (turn == turns.end() || value.isEmpty())
            return;
        // A speaker missing from the speaker list keeps the previous unit's layer.
        if (const qsizetype L = speakers.indexOf(turn->speaker); L >= 0)
            layer = int(L);
        const QString startText = BoundedTimeText(offsets.value(start)), endText = BoundedTimeText(offsets.value(end));
        TABLEITEM item = Segment(CTextConversions::RepairImportedText(value), startText, endText,
                                 DurationText(ReadDecimalNumber(endText) - ReadDecimalNumber(startText)));
        item.creation = creation++;
        target.Append(layer, item);
    });
    read.m_nLayerCount = n;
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
    target.tables[0].RemoveAll();
    int speakers = 0, current = 0, rank = 0, timedLines = 0;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        ++rank;
        Tokenizer fields(line);
        QString startField, endField;
        // A line without both times (one holding only a carriage return) gives nothing.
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
        target.Append(current, item);
    }
    if (timedLines == 0)
        return QStringLiteral("The file holds no line with a start and an end time.");
    read.m_nLayerCount = std::max(speakers, 1);
    read.m_nSegments = target.segments;
    tables = std::move(target.tables);
    return {};
}
