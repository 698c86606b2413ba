/*
 * Turns bracketed utterance records into one layer of timed segments per speaker. The bytes are
 * decoded to text, checked for a time pair and cut into records; the speakers are then collected
 * in order of first appearance, and a speaker's place in that list is also its layer number. The
 * bank is built aside and handed over at the end, and an empty return string means success.
 */
#include "corpus/cts_cn_reader.h"

#include <QStringList>

#include "app/time_format.h"
#include "corpus/text_conversions.h"
#include "platform/codepage.h"

namespace {

struct CTSRECORD {
    QString start, end, speaker, text;
};

// The records of the text in file order; a record with its brackets in the wrong order is passed over,
// a missing bracket or field ends the reading.
std::vector<CTSRECORD> ReadRecords(const QString& text)
{
    std::vector<CTSRECORD> records;
    for (qsizetype pos = 0;;) {
        const qsizetype open = text.indexOf(u'[', pos);
        const qsizetype comma = open < 0 ? -1 : text.indexOf(u',', open);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u']', open);
        if (comma < 0 || close < 0)
            break;
        // In "[a] [1,2]" the first comma lies behind the first "]", so the search starts again
        // after that bracket and finds the pair "1" and "2".
        if (comma > close) {
            pos = close + 1;
            continue;
        }
        CTSRECORD record;
        record.start = text.mid(open + 1, comma - open - 1).trimmed();
        record.end = text.mid(comma + 1, close - comma - 1).trimmed();
        // TAB speaker TAB second field TAB text: runs of TABs count as one separator.
        qsizetype p = close + 1;
        QString fields[2];
        bool complete = true;
        for (QString& field : fields) {
            // Skipping the whole run of TABs means a field cannot be empty: two TABs in a row
            // count as one separator.
            while (p < text.size() && text[p] == u'\t')
                ++p;
            const qsizetype tab = text.indexOf(u'\t', p);
            const qsizetype next = text.indexOf(u'[', p);
            // A field must end in a TAB that stands before the next "["; otherwise the search
            // would borrow a TAB from the following record.
            if (p >= text.size() || tab < 0 || (next >= 0 && next < tab)) {
                complete = false;
                break;
            }
            field = text.mid(p, tab - p);
            p = tab + 1;
        }
        if (!complete)
            break;
        record.speaker = fields[0].trimmed();
        const qsizetype next = text.indexOf(u'[', p);
        // The text ends at the next "[" or at the end of the file, so it can never hold a "["
        // itself.
        record.text = text.mid(p, (next < 0 ? text.size() : next) - p);
        // Line breaks are removed without a space in their place: a text broken as "ab", new line,
        // "cd" becomes "abcd".
        record.text.remove(u'\r');
        record.text.remove(u'\n');
        records.push_back(std::move(record));
        if (next < 0)
            break;
        pos = next;
    }
    return records;
}

} // namespace

// A looser test than the record reader's: "[a] b, c]" passes here although it yields no record, so
// a text that passes may still give no segments.
bool CCtsCnReader::IsBracketedPair(const QString& text)
{
    const qsizetype open = text.indexOf(u'[');
    const qsizetype comma = open < 0 ? -1 : text.indexOf(u',', open);
    return comma >= 0 && text.indexOf(u']', comma) >= 0;
}

bool CCtsCnReader::IsCtsCnPath(const QString& path)
{
    return path.contains(QStringLiteral("CTS-CN")) || path.contains(QStringLiteral("cts-cn"));
}

QString CCtsCnReader::ParseCtsCn(const QByteArray& bytes, bool utf8, CLayerBank& tables,
                                 TRANSCRIPTIONREAD& read, bool* notInFormat)
{
    read = TRANSCRIPTIONREAD{};
    if (notInFormat)
        *notInFormat = false;
    // 8-bit and UTF-8 text ends at the first zero byte. UTF-16 is decoded from the uncut bytes,
    // because there a plain Latin letter already holds a zero byte.
    const qsizetype zero = bytes.indexOf('\0');
    const QByteArray cut = zero < 0 ? bytes : bytes.left(zero);
    // A file with a UTF-16 byte-order mark is read as UTF-16 whatever its name.
    const bool utf16 = cut.size() >= 2 && ((uchar(cut[0]) == 0xFE && uchar(cut[1]) == 0xFF) ||
                                           (uchar(cut[0]) == 0xFF && uchar(cut[1]) == 0xFE));
    const QString text = utf16  ? CTranscriptionImports::DecodeTextBytes(bytes)
                         : utf8 ? CTextConversions::Utf8ToWide(cut)
                                : qv::FromWindows1252(cut);
    if (!IsBracketedPair(text)) {
        if (notInFormat)
            *notInFormat = true;
        return QStringLiteral("This is not a CTS-CN transcription: it holds no [start,end] time pair.");
    }
    const std::vector<CTSRECORD> records = ReadRecords(text);

    QStringList speakers;
    for (const CTSRECORD& r : records)
        if (r.speaker != QStringLiteral("0") && !speakers.contains(r.speaker))
            speakers.append(r.speaker);
    if (speakers.size() > kLayerCount)
        return QStringLiteral("The file names %1 speakers; the %2 layers cannot hold more than %2.")
            .arg(speakers.size())
            .arg(kLayerCount);
    for (qsizetype k = 0; k < speakers.size(); ++k) {
        const QString& value = speakers[k];
        // A second speaker "B" is named "XX2B" with the short name "X2B"; "SPEAKER" keeps its name
        // and is shortened to "KER".
        const QString name = value.size() < 3 ? QStringLiteral("XX%1").arg(k + 1) + value : value;
        read.m_aNames[size_t(k)] = LAYERNAMES{name, name, name.right(3)};
    }

    CLayerBank out;
    int segments = 0;
    for (const CTSRECORD& r : records) {
        const qsizetype layer = speakers.indexOf(r.speaker);
        // The speaker "0" was left out of the list, so its records find no layer and are dropped
        // here.
        if (layer < 0)
            continue;
        const QString segmentText = utf8 || utf16 ? r.text : CTextConversions::RepairImportedText(r.text);
        // A record without text gives no segment, but its speaker keeps a layer.
        if (segmentText.isEmpty())
            continue;
        const QString start = BoundedTimeText(r.start), end = BoundedTimeText(r.end);
        const double span = ReadTimeText(end) - ReadTimeText(start);
        TABLEITEM item;
        item.layer = int(layer);
        item.creation = out[int(layer)].GetSize();
        item.text = segmentText;
        item.start = start;
        item.end = end;
        // The duration stays empty when the end lies less than a millisecond after the start or
        // before it.
        item.duration =
            span >= 0.001 ? FormatMilliseconds(CTextGridReader::TruncateToMilliseconds(span)) : QString();
        item.channel = QStringLiteral("M");
        out[int(layer)].Add(item);
        ++segments;
    }
    read.m_nLayerCount = int(speakers.size());
    read.m_nSegments = segments;
    tables = std::move(out);
    return QString();
}
