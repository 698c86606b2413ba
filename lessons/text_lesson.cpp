#include "lessons/text_lesson.h"

#include <algorithm>

#include "platform/rtf_store.h"
#include "platform/speech_voices.h"

QStringList TextLessonLines(const QString& text)
{
    QStringList lines;
    for (const QString& part : text.split(u'\n')) {
        const bool visible = std::any_of(part.begin(), part.end(), [](QChar c) { return c.unicode() > 32; });
        if (visible)
            lines.append(part);
    }
    return lines;
}

QString DisplayedLessonLine(const QString& line)
{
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
    while (trimmed.endsWith(u'\r'))
        trimmed.chop(1);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") + trimmed;
}

bool ReadTextLessonFile(const QString& path, QString& text, QString* error)
{
    return qv::RtfStore::Load(path, text, error);
}

int BuildTextLessonRecords(const QStringList& lines, const QString& voice, CLessonRecords& records,
                           QString* error)
{
    int made = 0;
    for (int i = 0; i < lines.size(); ++i) {
        qv::SpeechOutput out;
        QString reason;
        if (!qv::SpeakToMemory(voice, TextLessonSpeechText(lines[i]), 0, out, &reason) || out.rate == 0) {
            if (error)
                *error = reason;
            continue;
        }
        RECORD r;
        r.start = 0;
        r.end = int32_t(out.samples.size());
        r.pause = 0;
        r.rate = out.rate;
        r.bytesPerSample = 2;
        r.channels = 1;
        r.item = i;
        r.take = 0;
        r.sound = QByteArray(reinterpret_cast<const char*>(out.samples.data()),
                             qsizetype(out.samples.size() * sizeof(int16_t)));
        records.m_Records.push_back(std::move(r));
        ++made;
        // The words of the line over the item's sound, at the times the synthesiser spoke them.
        const QString spoken = TextLessonSpeechText(lines[i]);
        for (const qv::SpeechEvent& e : out.events) {
            if (e.kind != qv::SpeechEvent::Word)
                continue;
            const QString word = DisplayedLessonLine(spoken.mid(e.position, e.length)).trimmed();
            if (word.isEmpty())
                continue;
            TEXTITEM t;
            t.SampleIndex = int32_t(int64_t(e.timeMs) * out.rate / 1000);
            t.Position = 20;
            t.RecordIndex = i;
            t.NbImitation = 0;
            t.Text = word;
            records.m_TextItems.push_back(t);
        }
    }
    records.SortRecords();
    return made;
}
