/*
 * Turns a written text into lesson items and places its letters over the spoken sound. The text is
 * cut into visible lines, and each line is wrapped for the synthesiser and spoken; the sound, word
 * times and speech layers that come back are stored under one item number. Word positions refer to
 * the wrapped string, so words are cut from that string and not from the plain line. Letter
 * placement later needs the item's word segments, and takes formats that run parallel to the
 * displayed line.
 */
#include "lessons/text_lesson.h"

#include "app/time_format.h"
#include "synthesis/speech_layers.h"

#include <QFile>
#include <algorithm>

#include "platform/rtf_store.h"
#include "platform/speech_voices.h"

QStringList TextLessonLines(const QString& text)
{
    QStringList lines;
    for (const QString& part : text.split(u'\n')) {
        // Blanks, tabs and a lone carriage return do not count as visible, so a line holding only
        // these is dropped. Kept lines are not trimmed.
        const bool visible = std::any_of(part.begin(), part.end(), [](QChar c) { return c.unicode() > 32; });
        if (visible)
            lines.append(part);
    }
    return lines;
}

QString DisplayedLessonLine(const QString& line)
{
    // An unclosed "<" hides the rest of the line, and a ">" is left out even outside a tag:
    // "a<b>c" is shown as "ac".
    QString shown;
    bool inTag = false;
    for (QChar c : line) {
        if (c == u'<')
            inTag = true;
        else if (c == u'>')
            inTag = false;
        else if (!inTag && c != u'\n' && c != u'\r')
            shown += c;
    }
    return shown;
}

QString TextLessonSpeechText(const QString& line)
{
    QString trimmed = line;
    // Splitting at line feeds leaves the CR of a CR LF ending on the line.
    while (trimmed.endsWith(u'\r'))
        trimmed.chop(1);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") + trimmed;
}

bool ReadTextLessonFile(const QString& path, QString& text, QString* error)
{
    return qv::RtfStore::Load(path, text, error);
}

FORMATTEDTEXT ReadTextLessonFormats(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A lesson text is a page or two; a larger file is read up to its first 16 MB.
    const QByteArray bytes = file.read(qint64(16) << 20);
    if (qv::RtfStore::IsRtf(bytes))
        return ReadRtfLetterFormats(bytes);
    FORMATTEDTEXT plain;
    plain.text = qv::RtfStore::DecodeFileBytes(bytes);
    // Default formats, one per character, keep the two members the same length.
    plain.formats.resize(size_t(plain.text.size()));
    return plain;
}

int BuildTextLessonRecords(const QStringList& lines, const QString& voice, CLessonRecords& records,
                           QString* error, std::vector<int>* lineOfItem, const TextLessonSpeaker& speak,
                           const std::function<bool(int line, int count)>& stop, bool* stopped)
{
    int made = 0;
    if (lineOfItem)
        lineOfItem->clear();
    if (stopped)
        *stopped = false;
    for (int line = 0; line < lines.size(); ++line) {
        // Stopping only leaves the loop, so the records made so far are still sorted and counted.
        if (stop && stop(line, int(lines.size()))) {
            if (stopped)
                *stopped = true;
            break;
        }
        qv::SpeechOutput out;
        QString reason;
        const QString text = TextLessonSpeechText(lines[line]);
        const bool said =
            speak ? speak(voice, text, out, &reason) : qv::SpeakToMemory(voice, text, 0, out, &reason);
        // A rate of zero is refused because the sound's length in ms is divided by it below.
        if (!said || out.rate == 0) {
            // Each failure overwrites the last, so the caller sees the reason of the latest line
            // that failed.
            if (error)
                *error = reason;
            continue;
        }
        // The item number counts the lines spoken.
        const int i = made;
        // If the second of three lines fails, the items are 0 and 1 and this list holds 0 and 2.
        if (lineOfItem)
            lineOfItem->push_back(line);
        RECORD r;
        r.start = 0;
        r.end = int32_t(out.samples.size());
        r.pause = 0;
        r.rate = out.rate;
        r.bytesPerSample = 2;
        r.channels = 1;
        r.item = i;
        r.take = 0;
        // This constructor copies the samples, so the record does not depend on out, which ends
        // with this pass.
        r.sound = QByteArray(reinterpret_cast<const char*>(out.samples.data()),
                             qsizetype(out.samples.size() * sizeof(int16_t)));
        records.m_Records.push_back(std::move(r));
        ++made;
        // The words of the line over the item's sound, at the times the synthesiser spoke them.
        const QString spoken = TextLessonSpeechText(lines[line]);
        for (const qv::SpeechEvent& e : out.events) {
            if (e.kind != qv::SpeechEvent::Word)
                continue;
            // The position counts from the start of the XML declaration, hence the cut from
            // spoken. A range that holds only markup comes out empty and gets no text item.
            const QString word = DisplayedLessonLine(spoken.mid(e.position, e.length)).trimmed();
            if (word.isEmpty())
                continue;
            TEXTITEM t;
            // 1500 ms at 22050 Hz is frame 33075; the product is formed in 64 bits before the
            // division.
            t.SampleIndex = int32_t(int64_t(e.timeMs) * out.rate / 1000);
            t.Position = 20;
            t.RecordIndex = i;
            t.NbImitation = 0;
            t.Text = word;
            records.m_TextItems.push_back(t);
        }
        // The speech layers of the line become the item's layer segments.
        CLayerBank bank;
        SPEECHLAYERREQUEST layers;
        layers.text = spoken;
        layers.phoneLayer = 0;
        layers.wordLayer = 1;
        layers.sentenceLayer = 2;
        layers.bookmarkLayer = 3;
        layers.soundMs = uint32_t(uint64_t(out.samples.size()) * 1000 / out.rate);
        BuildSpeechLayers(bank, SpeechEventsFromOutput(out), layers);
        for (int layer = 0; layer < 4; ++layer)
            for (int k = 0; k < bank[layer].GetSize(); ++k)
                records.m_LayerItems[size_t(layer)].push_back(TABLEITEMEX{bank[layer][k], i, 0});
    }
    records.SortRecords();
    return made;
}

std::vector<TEXTITEM> PlaceLessonLetters(const QString& shown, const std::vector<TABLEITEM>& words,
                                         uint32_t rate, double framesPerPixel,
                                         const std::function<int(QChar)>& widthOf, int item,
                                         const std::vector<LETTERFORMAT>& formats)
{
    std::vector<TEXTITEM> out;
    if (words.empty())
        return out;
    const size_t last = words.size() - 1;
    size_t seg = 0;
    int64_t advance = 0;
    for (qsizetype j = 0; j < shown.size(); ++j) {
        const QChar c = shown[j];
        // On the last segment a blank falls through and is placed like a letter, since there is no
        // further segment to move to.
        if (c == u' ' && seg != last) {
            ++seg;
            advance = 0;
            continue;
        }
        // With segments "_", "le", "_", "chat" and the line "le chat", the l skips to segment 1,
        // the blank moves to 2 and the c skips to 3.
        if (words[seg].text == u"_" && seg != last)
            ++seg;
        // The segment start is text in seconds: "0.5" at 22050 Hz is frame 11025.
        const int64_t start = int64_t(ReadDecimalNumber(words[seg].start) * rate);
        TEXTITEM t;
        t.SampleIndex = int32_t(start + advance);
        t.Position = 20;
        t.RecordIndex = item;
        t.NbImitation = 0;
        t.Text = QString(c);
        // The letter keeps the colour, italic and underline the teacher gave it in the text.
        if (size_t(j) < formats.size()) {
            // j also counts the blanks that made no item, so the formats stay in step with shown.
            const LETTERFORMAT& f = formats[size_t(j)];
            t.Color = f.hasColour ? f.colour : 0;
            t.Font.lfItalic = f.italic ? 1 : 0;
            t.Font.lfUnderline = f.underline ? 1 : 0;
        }
        out.push_back(t);
        // A letter 8 pixels wide at 10 frames per pixel moves the next one by 8 x 2.5 x 10 = 200
        // frames. Without widthOf, the letters of a word all start at the same frame.
        advance += int64_t(double(widthOf ? widthOf(c) : 0) * 2.5 * framesPerPixel);
    }
    return out;
}
