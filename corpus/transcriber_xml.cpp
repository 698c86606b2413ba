// The Transcriber readers: ".trs" transcriptions and ".tag" annotation graphs, read with an XML stream
// reader, so that the layout of a file (line breaks, attribute order, quotes) does not matter. A file
// that is not well-formed XML is refused with the line of its first fault.
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>

#include "app/time_format.h"
#include "corpus/corpus_paths.h"
#include "corpus/text_conversions.h"
#include "corpus/transcription_imports.h"

namespace {

// Speakers a file may name: the 96 layers less the event and comment layers (Transcriber) or less the
// event layer (annotation graph).
constexpr int kTrsSpeakers = kLayerCount - 2;
// With 96 layers this leaves room for 95 speakers, and the layer after the last speaker takes the
// events. The limit also keeps the indexes into m_aNames within its kLayerCount entries.
constexpr int kTagSpeakers = kLayerCount - 1;

// Meant to be called once the read loop has stopped, while the reader still stands at the fault,
// so that the line number is that of the fault. The parser's own text is filled in last, so a
// percent sign in it cannot be taken for one of the place markers.
QString XmlErrorMessage(const QXmlStreamReader& xml, const char* kind)
{
    return QStringLiteral("This %1 file is not well-formed XML (line %2: %3).")
        .arg(QLatin1String(kind))
        .arg(xml.lineNumber())
        .arg(xml.errorString());
}

QString TooManySpeakersMessage(int limit)
{
    return QStringLiteral("The file names more than %1 speakers; the layers cannot hold them.").arg(limit);
}

// An attribute by its name without any namespace prefix ("xlink:href" is found as "href").
QString Attribute(const QXmlStreamAttributes& attributes, QLatin1String name)
{
    // The first attribute that matches wins. A missing attribute and an empty one both come back
    // as empty text; where the difference matters, callers ask HasAttribute.
    for (const QXmlStreamAttribute& a : attributes) {
        const QStringView qualified = a.qualifiedName();
        // The position is -1 when the name has no prefix, and the whole name is then compared.
        const qsizetype colon = qualified.lastIndexOf(u':');
        if ((colon < 0 ? qualified : qualified.mid(colon + 1)) == name)
            return a.value().toString();
    }
    return QString();
}

// Tells an attribute that is present but empty from one that is missing, which the text returned
// by Attribute does not show. The names are matched in the same way as there.
bool HasAttribute(const QXmlStreamAttributes& attributes, QLatin1String name)
{
    for (const QXmlStreamAttribute& a : attributes) {
        const QStringView qualified = a.qualifiedName();
        const qsizetype colon = qualified.lastIndexOf(u':');
        if ((colon < 0 ? qualified : qualified.mid(colon + 1)) == name)
            return true;
    }
    return false;
}

QString DurationOf(uint32_t startMs, uint32_t endMs)
{
    // The test comes before the subtraction because the values are unsigned: an end before the
    // start would wrap to a huge duration. Times of 1500 and 2250 give the text for 750 ms; equal
    // or reversed times give an empty text.
    return endMs >= startMs + 1 ? FormatMilliseconds(endMs - startMs) : QString();
}

// White space runs (line breaks and tabs included) made one blank, both ends trimmed.
QString CollapseBlanks(const QString& text)
{
    return text.simplified();
}

// Shared by both parsers to add one segment and count it. The times arrive as finished text and
// are stored as given; creation is the turn number in the Transcriber reader and a running number
// in the annotation-graph reader.
void AppendSegment(CLayerBank& tables, int& segments, int layer, const QString& text, const QString& start,
                   const QString& end, const QString& duration, int creation, const QString& channel)
{
    // Keeps the index within the bank whatever the caller computed; the same clamped value goes
    // into the item, so that item.layer agrees with the table that holds it.
    layer = std::clamp(layer, 0, kLayerCount - 1);
    TABLEITEM item;
    item.layer = layer;
    item.creation = creation;
    item.text = text;
    item.start = start;
    item.end = end;
    item.duration = duration;
    item.channel = channel;
    tables[layer].Add(item);
    ++segments;
}

// One speaker's words inside a stretch of a turn ("<Who nb=k/>" starts a new part).
struct WORDPART {
    QString speaker;
    QString text;
};

// One stretch of a turn between two synchronisation points.
struct TURNITEM {
    // Times stay as written in the file until the whole file has been read, and are turned into
    // milliseconds only when the segments are made. While a turn is open, parts holds at least one
    // entry, which the parser relies on when it calls parts.back().
    int turn = 0;
    QString start;
    QString end;
    std::vector<WORDPART> parts;
    QStringList events;
    QStringList comments;
    // Decides whether a stretch is kept. The line breaks and indentation between the elements of a
    // turn also arrive as text, so words count only when something is left after the blanks are
    // collapsed.
    bool HasContent() const
    {
        return !events.isEmpty() || !comments.isEmpty() ||
               std::any_of(parts.begin(), parts.end(),
                           [](const WORDPART& p) { return !CollapseBlanks(p.text).isEmpty(); });
    }
};

// The k-th blank-separated word of a turn's speaker text; the whole text when there is none.
QString WhoSpeaker(const QString& speakerText, const QString& number)
{
    // The number counts from 1: for the speaker text "spk1 spk2", "2" gives "spk2", while "0", "3"
    // or a text that is no number gives back the whole "spk1 spk2". That whole text matches no
    // listed speaker, so its words end up on the first layer.
    bool ok = false;
    const qlonglong k = number.trimmed().toLongLong(&ok);
    const QStringList words = speakerText.split(u' ', Qt::SkipEmptyParts);
    return ok && k >= 1 && k <= words.size() ? words[qsizetype(k) - 1] : speakerText;
}

} // namespace

// Works in two passes. The stream loop collects the speaker ids and the stretches of the turns;
// after it, each stretch becomes segments on the layers of its speakers, with events and comments
// on two layers of their own. The tables are replaced only at the very end, so every error return
// leaves them as they were, though read may by then be partly filled.
QString CTranscriptionImports::ParseTranscriber(const QString& text, CLayerBank& tables,
                                                TRANSCRIPTIONREAD& read)
{
    read = TRANSCRIPTIONREAD{};
    QXmlStreamReader xml(text);
    // With namespace processing off, a prefix that the file does not declare is no error;
    // Attribute and HasAttribute cut prefixes off themselves.
    xml.setNamespaceProcessing(false);
    QStringList speakers;
    // speakerList remembers that the element occurred at all and is tested after the loop;
    // inSpeakers is true only between its start and end tags.
    bool speakerList = false, inSpeakers = false;
    std::vector<TURNITEM> stretches;
    int turnNumber = 0;
    bool inTurn = false;
    QString turnSpeaker, turnEnd;
    TURNITEM current;
    // Ends the current stretch at the given time, stores it if it holds anything, and opens the
    // next one at that same time. The last speaker carries over: after a Who naming the second
    // speaker, words behind the next Sync still belong to that speaker until another Who comes.
    // The turn number stays in current.
    const auto closeStretch = [&](const QString& end) {
        current.end = end;
        if (current.HasContent())
            stretches.push_back(current);
        const QString speaker = current.parts.empty() ? turnSpeaker : current.parts.back().speaker;
        current.start = end;
        current.parts = {WORDPART{speaker, QString()}};
        current.events.clear();
        current.comments.clear();
    };

    // atEnd also becomes true when the parser meets a fault, so the loop ends on a malformed file
    // too; hasError tells the two cases apart afterwards.
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            const QXmlStreamAttributes attributes = xml.attributes();
            if (name == u"Trans" && HasAttribute(attributes, QLatin1String("audio_filename"))) {
                read.m_bMediaNamed = true;
                read.m_strMediaName = Attribute(attributes, QLatin1String("audio_filename"));
            } else if (name == u"Speakers") {
                speakerList = inSpeakers = true;
            } else if (name == u"Speaker" && inSpeakers) {
                const QString id = Attribute(attributes, QLatin1String("id"));
                // The position in this list is the layer number, so a repeated id must not be
                // added again. An id with a blank is left out because the speaker text of a turn
                // is split at blanks.
                if (id.isEmpty() || id.contains(u' ') || speakers.contains(id))
                    continue;
                // Tested after duplicates are dropped, so only distinct ids count: 94 are accepted
                // and the next one refuses the file.
                if (speakers.size() >= kTrsSpeakers)
                    return TooManySpeakersMessage(kTrsSpeakers);
                speakers.append(id);
            } else if (name == u"Turn") {
                inTurn = true;
                ++turnNumber;
                // May hold several ids separated by blanks when speakers overlap; the Who elements
                // inside the turn then pick one of them.
                turnSpeaker = Attribute(attributes, QLatin1String("speaker"));
                turnEnd = Attribute(attributes, QLatin1String("endTime"));
                current = TURNITEM{};
                current.turn = turnNumber;
                current.start = Attribute(attributes, QLatin1String("startTime"));
                current.parts = {WORDPART{turnSpeaker, QString()}};
            } else if (inTurn && name == u"Sync") {
                // Times are compared as text. In a turn starting at "10.5", a Sync at "10.5"
                // changes nothing and one at "12.0" closes the stretch from 10.5 to 12.0. A first
                // Sync written "10.50" does close the stretch, but as that is empty, nothing is
                // stored and only the start text changes.
                const QString time = Attribute(attributes, QLatin1String("time"));
                // The first point of a stretch at its very start (the turn's own first Sync) opens it.
                if (current.HasContent() || time != current.start)
                    closeStretch(time);
            } else if (inTurn && name == u"Who") {
                const QString speaker = WhoSpeaker(turnSpeaker, Attribute(attributes, QLatin1String("nb")));
                // If the last part has no words yet, it is given the new speaker instead of being
                // left behind empty. This is the usual case right after a Sync, where the part
                // carries the previous speaker.
                if (!current.parts.empty() && CollapseBlanks(current.parts.back().text).isEmpty())
                    current.parts.back().speaker = speaker;
                else
                    current.parts.push_back(WORDPART{speaker, QString()});
            } else if (inTurn && name == u"Event") {
                const QString desc = Attribute(attributes, QLatin1String("desc"));
                // Kept as one label of three fields joined by hyphens: desc "b", type "noise" and
                // extent "begin" give "b-noise-begin". A missing type or extent leaves its field
                // empty, and an event without a desc is dropped.
                if (!desc.isEmpty())
                    current.events.append(desc + u'-' + Attribute(attributes, QLatin1String("type")) + u'-' +
                                          Attribute(attributes, QLatin1String("extent")));
                // The blank keeps words on either side of the element apart, so that "yes", an
                // event and "no" read "yes no"; surplus blanks are collapsed later.
                current.parts.back().text += u' ';
            } else if (inTurn && name == u"Comment") {
                const QString desc = Attribute(attributes, QLatin1String("desc"));
                if (!desc.isEmpty())
                    current.comments.append(desc);
                current.parts.back().text += u' ';
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == u"Speakers") {
                inSpeakers = false;
            } else if (xml.name() == u"Turn" && inTurn) {
                // The last stretch has no Sync after it, so the turn's own end time closes it.
                closeStretch(turnEnd);
                inTurn = false;
            }
        } else if (token == QXmlStreamReader::Characters && inTurn) {
            // The parser may deliver one run of text in several pieces, so each is appended to the
            // current part. Text outside a turn is ignored.
            current.parts.back().text += xml.text();
        }
    }
    // Tested before the speaker list, because a fault early in the file can stop the reading
    // before the list is reached, and the message should then name the fault.
    if (xml.hasError())
        return XmlErrorMessage(xml, "Transcriber");
    if (!speakerList)
        return QStringLiteral("This is not a Transcriber file: it has no <Speakers> list.");
    if (read.m_bMediaNamed && !read.m_strMediaName.isEmpty() &&
        !corpus::IsSafeRelativeName(read.m_strMediaName))
        return corpus::UnsafeNameMessage(read.m_strMediaName);

    // Taken before the two extra names are added, so that a turn whose speaker text is "Event" or
    // "Comment" without being listed cannot land on those layers by name.
    const int speakerCount = int(speakers.size());
    speakers << QStringLiteral("Event") << QStringLiteral("Comment");
    const int n = int(speakers.size());
    // The two extra layers are told by position, not by name. Speaker ids of four or more
    // characters are shortened to their last three, so "spk12" becomes "k12"; shorter ones are
    // used whole.
    for (int i = 0; i < n; ++i) {
        const QString& entry = speakers[i];
        QString shortName = entry;
        if (i == n - 2)
            shortName = QStringLiteral("Evt");
        else if (i == n - 1)
            shortName = QStringLiteral("Com");
        else if (entry.size() >= 4)
            shortName = entry.right(3);
        read.m_aNames[size_t(i)] = LAYERNAMES{entry, entry, shortName};
    }

    CLayerBank out;
    int segments = 0;
    const QString channel = QStringLiteral("M");
    for (const TURNITEM& stretch : stretches) {
        // Truncated to milliseconds first, so that the start, the end and the duration are all
        // derived from the same whole numbers.
        const uint32_t startMs = CTextGridReader::TruncateToMilliseconds(ReadDecimalNumber(stretch.start));
        const uint32_t endMs = CTextGridReader::TruncateToMilliseconds(ReadDecimalNumber(stretch.end));
        const QString start = FormatMilliseconds(startMs), end = FormatMilliseconds(endMs);
        const QString duration = DurationOf(startMs, endMs);
        // All parts of a stretch get the same times, since the file gives none for the single
        // speakers; overlapping speech thus shows as segments side by side on different layers.
        for (const WORDPART& part : stretch.parts) {
            const QString words = CollapseBlanks(part.text);
            if (words.isEmpty())
                continue;
            // A speaker text that names no speaker of the list (two speakers without a Who) falls to
            // the first layer.
            const int index = int(speakers.indexOf(part.speaker));
            AppendSegment(out, segments, index >= 0 && index < speakerCount ? index : 0, words, start, end,
                          duration, stretch.turn, channel);
        }
        // All events of a stretch are joined into one segment, as are its comments below, both
        // with the times of the whole stretch.
        if (!stretch.events.isEmpty())
            AppendSegment(out, segments, n - 2, CollapseBlanks(stretch.events.join(u' ')), start, end,
                          duration, stretch.turn, channel);
        if (!stretch.comments.isEmpty())
            AppendSegment(out, segments, n - 1, CollapseBlanks(stretch.comments.join(u' ')), start, end,
                          duration, stretch.turn, channel);
    }
    read.m_nLayerCount = n;
    read.m_nSegments = segments;
    tables = std::move(out);
    return {};
}

// Reads speakers, anchors and annotations first and links them only after the loop, so their order
// in the file does not matter. A unit finds its speaker through the turn with the same anchors and
// order, and its times through the anchor offsets. As in ParseTranscriber, the tables are replaced
// only on success.
QString CTranscriptionImports::ParseTranscriberTag(const QString& text, CLayerBank& tables,
                                                   TRANSCRIPTIONREAD& read)
{
    read = TRANSCRIPTIONREAD{};
    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(false);

    struct ANNOTATION {
        QString type, start, end;
        QHash<QString, QString> features;
    };
    QStringList speakers;
    QHash<QString, QString> offsets; // anchor id -> offset as written (the first one of each id)
    std::vector<ANNOTATION> annotations;
    bool anyAnnotation = false, signalSeen = false;
    // Points into annotations, whose elements may move when it grows; it is therefore set anew
    // right after each push_back and cleared at the end of the element.
    ANNOTATION* open = nullptr;
    QString featureName, featureText;
    bool inFeature = false;

    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            const QXmlStreamAttributes attributes = xml.attributes();
            // The first element with an href names the media, whatever the element is called;
            // later links are ignored. An empty href still marks the media as named but leaves the
            // name empty.
            if (!signalSeen && HasAttribute(attributes, QLatin1String("href"))) {
                // The media: the link's value, "." and the first three characters of the mime type.
                signalSeen = true;
                read.m_bMediaNamed = true;
                const QString href = Attribute(attributes, QLatin1String("href"));
                if (!href.isEmpty())
                    read.m_strMediaName =
                        href + u'.' + Attribute(attributes, QLatin1String("mimeType")).left(3);
            }
            if (name == u"Speaker") {
                const QString id = Attribute(attributes, QLatin1String("id"));
                if (!id.isEmpty() && !speakers.contains(id)) {
                    if (speakers.size() >= kTagSpeakers)
                        return TooManySpeakersMessage(kTagSpeakers);
                    speakers.append(id);
                }
            } else if (name == u"Anchor") {
                const QString id = Attribute(attributes, QLatin1String("id"));
                const QString offset = Attribute(attributes, QLatin1String("offset"));
                // An anchor without an offset is not stored, so it does not block a later one with
                // the same id that has an offset.
                if (!id.isEmpty() && !offset.isEmpty() && !offsets.contains(id))
                    offsets.insert(id, offset);
            } else if (name == u"Annotation") {
                anyAnnotation = true;
                annotations.push_back(ANNOTATION{Attribute(attributes, QLatin1String("type")),
                                                 Attribute(attributes, QLatin1String("start")),
                                                 Attribute(attributes, QLatin1String("end")),
                                                 {}});
                open = &annotations.back();
            } else if (name == u"Feature" && open) {
                inFeature = true;
                featureName = Attribute(attributes, QLatin1String("name"));
                featureText.clear();
            }
        } else if (token == QXmlStreamReader::Characters && inFeature) {
            featureText += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == u"Feature" && inFeature && open) {
                // When an annotation repeats a feature name, the first value is kept.
                if (!open->features.contains(featureName))
                    open->features.insert(featureName, featureText);
                inFeature = false;
            } else if (xml.name() == u"Annotation") {
                open = nullptr;
            }
        }
    }
    if (xml.hasError())
        return XmlErrorMessage(xml, "annotation-graph");
    if (!anyAnnotation)
        return QStringLiteral("This is not an annotation-graph file: it has no <Annotation> element.");
    if (!read.m_strMediaName.isEmpty() && !corpus::IsSafeRelativeName(read.m_strMediaName))
        return corpus::UnsafeNameMessage(read.m_strMediaName);

    speakers << QStringLiteral("Event");
    const int n = int(speakers.size());
    for (int i = 0; i < n; ++i) {
        const QString& entry = speakers[i];
        read.m_aNames[size_t(i)] = LAYERNAMES{entry, entry,
                                              i == n - 1          ? QStringLiteral("Evt")
                                              : entry.size() >= 4 ? entry.right(3)
                                                                  : entry};
    }

    // Turns: who speaks between which anchors, in which order.
    struct SPEAKERTAG {
        QString speaker, start, end, order;
    };
    std::vector<SPEAKERTAG> turns;
    for (const ANNOTATION& a : annotations) {
        // The type only has to contain the word, so longer type names match as well.
        if (!a.type.contains(QStringLiteral("turn")))
            continue;
        SPEAKERTAG turn{a.features.value(QStringLiteral("speaker")), a.start, a.end,
                        a.features.value(QStringLiteral("order"))};
        // A turn without an order is kept; its empty order then matches units that have none
        // either.
        if (!turn.speaker.isEmpty() && !turn.start.isEmpty() && !turn.end.isEmpty())
            turns.push_back(std::move(turn));
    }

    // Units: each on the layer of the turn with the same anchors and order; events on the event layer.
    CLayerBank out;
    // layer lives outside the loop because a unit may have to reuse the layer of the unit before
    // it; until a listed speaker is found it is the first layer.
    int segments = 0, creation = 0, layer = 0;
    for (const ANNOTATION& a : annotations) {
        const bool unit = a.type.contains(QStringLiteral("unit_text"));
        const bool event = !unit && a.type.contains(QStringLiteral("unit_event"));
        if (!unit && !event)
            continue;
        QString value = a.features.value(QStringLiteral("value"));
        // Events may carry their label in either feature; "desc" is used only when "value" is
        // missing or empty.
        if (event && value.isEmpty())
            value = a.features.value(QStringLiteral("desc"));
        if (value.isEmpty())
            continue;
        int target = n - 1;
        if (unit) {
            const QString order = a.features.value(QStringLiteral("order"));
            // Anchors are compared by id, not by time: two anchors with the same offset but
            // different ids do not match. The first fitting turn wins.
            const auto turn = std::find_if(turns.begin(), turns.end(), [&](const SPEAKERTAG& t) {
                return t.start == a.start && t.end == a.end && t.order == order;
            });
            // Without a turn there is no speaker to place the words under, so the unit is left
            // out.
            if (turn == turns.end())
                continue;
            // A speaker missing from the speaker list keeps the previous unit's layer.
            if (const qsizetype L = speakers.indexOf(turn->speaker); L >= 0 && L < n - 1)
                layer = int(L);
            target = layer;
        }
        // An anchor that is unknown or has no offset gives an empty time; the segment is still
        // added.
        const QString startText =
            offsets.contains(a.start) ? BoundedTimeText(offsets.value(a.start)) : QString();
        const QString endText = offsets.contains(a.end) ? BoundedTimeText(offsets.value(a.end)) : QString();
        // A unit without the time of either anchor has no duration.
        const QString duration =
            startText.isEmpty() || endText.isEmpty()
                ? QString()
                : DurationOf(CTextGridReader::TruncateToMilliseconds(ReadDecimalNumber(startText)),
                             CTextGridReader::TruncateToMilliseconds(ReadDecimalNumber(endText)));
        // The number goes up only for segments really added, so the skipped annotations leave no
        // gaps: the first segment gets 0, the next 1.
        AppendSegment(out, segments, target, CTextConversions::RepairImportedText(value), startText, endText,
                      duration, creation++, QString());
    }
    // Counts the speakers and the event layer, including those that received no segment.
    read.m_nLayerCount = n;
    read.m_nSegments = segments;
    tables = std::move(out);
    return {};
}
