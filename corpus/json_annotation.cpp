#include "corpus/json_annotation.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include "app/time_format.h"
#include "corpus/text_conversions.h"
#include "platform/codepage.h"

namespace {

// Reading position in the text; every search starts at it and moves it past what was found.
class KeyScanner {
public:
    explicit KeyScanner(const QString& text) : m_text(text) {}

    // Moves to just after the quoted key; false (position kept) when the key does not follow.
    bool Find(const QString& key)
    {
        const QString quoted = u'"' + key + u'"';
        const qsizetype at = m_text.indexOf(quoted, m_pos);
        if (at < 0)
            return false;
        m_pos = at + quoted.size();
        return true;
    }
    // The value after a key just found: a quoted string, or the bare text up to the next comma,
    // closing brace or bracket, or line end.
    QString Value()
    {
        qsizetype p = m_pos;
        while (p < m_text.size() && (m_text[p] == u':' || m_text[p].isSpace()))
            ++p;
        if (p < m_text.size() && m_text[p] == u'"') {
            const qsizetype close = FindClosingQuote(p + 1);
            m_pos = close < 0 ? m_text.size() : close + 1;
            return m_text.mid(p + 1, (close < 0 ? m_text.size() : close) - p - 1);
        }
        qsizetype e = p;
        while (e < m_text.size() && m_text[e] != u',' && m_text[e] != u'}' && m_text[e] != u']' &&
               m_text[e] != u'\n' && m_text[e] != u'\r')
            ++e;
        m_pos = e;
        return m_text.mid(p, e - p).trimmed();
    }
    // A number value, truncated; false when the value holds no number.
    bool Number(int64_t& value)
    {
        bool ok = false;
        const double d = Value().toDouble(&ok);
        if (!ok || !std::isfinite(d) || std::fabs(d) > 4.0e12)
            return false;
        value = static_cast<int64_t>(d);
        return true;
    }
    void Reset() { m_pos = 0; }

private:
    // The quote that ends a string starting at `from`: a quote not escaped by a backslash.
    qsizetype FindClosingQuote(qsizetype from) const
    {
        for (qsizetype p = from; p < m_text.size(); ++p) {
            if (m_text[p] == u'\\')
                ++p;
            else if (m_text[p] == u'"')
                return p;
        }
        return -1;
    }

    const QString& m_text;
    qsizetype m_pos = 0;
};

// "s.mmm" of whole milliseconds, within 0..kMaxFileTimeMs like every time a file gives.
QString MillisecondText(int64_t ms)
{
    ms = std::clamp<int64_t>(ms, 0, kMaxFileTimeMs);
    return QStringLiteral("%1.%2").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// Whole milliseconds of a time in seconds, rounded, within 0..kMaxFileTimeMs (NaN as 0).
int64_t TextMilliseconds(const QString& text)
{
    const double ms = text.toDouble() * 1000.0;
    if (!(ms > 0))
        return 0;
    if (ms >= double(kMaxFileTimeMs))
        return kMaxFileTimeMs;
    return static_cast<int64_t>(std::llround(ms));
}

TABLEITEM Segment(const QString& text, int creation)
{
    TABLEITEM item;
    item.text = text;
    item.start = item.end = item.duration = QStringLiteral("0.000");
    item.channel = QStringLiteral("1");
    item.creation = creation;
    return item;
}

} // namespace

QString CJsonAnnotation::CleanJsonLabel(QString label)
{
    for (const char* marker : {"<usb>", "<p>", "<z>", "<f>"})
        label.remove(QString::fromLatin1(marker));
    label.replace(QStringLiteral("\u00E0\u0178"), QStringLiteral("\u00DF"));
    label.replace(QStringLiteral("\u00E0\u201E"), QStringLiteral("a"));
    label.replace(QStringLiteral("\u00E0\u00A4"), QStringLiteral("\u00E4"));
    label.remove(QStringLiteral("\u00E2\u20AC"));
    return label;
}

QString CJsonAnnotation::DecodeFileBytes(const QByteArray& bytes)
{
    return CTextConversions::IsValidUtf8(bytes) ? CTextConversions::Utf8ToWide(bytes)
                                                : qv::FromWindows1252(bytes);
}

QString CJsonAnnotation::ParseJsonAnnotation(const QString& source, CLayerBank& tables, bool addToLayer,
                                             JSONANNOTATIONREAD& read)
{
    read = JSONANNOTATIONREAD{};
    const QString text = CTextConversions::RepairImportedText(source);
    KeyScanner scan(text);
    int64_t rate = 0;
    if (scan.Find(QStringLiteral("annotates")))
        read.m_strSoundName = scan.Value().remove(u'"');
    if (!scan.Find(QStringLiteral("sampleRate")) || !scan.Number(rate) || rate <= 0 || rate > 10000000)
        return QStringLiteral("The annotation file gives no sample rate.");
    read.m_nSampleRate = static_cast<int>(rate);

    CLayerBank out = tables;
    if (!addToLayer)
        for (int L = 0; L < kLayerCount; ++L)
            out[L].RemoveAll();
    read.m_aNames[0] = {QStringLiteral("API"), QStringLiteral("API"), QStringLiteral("API")};
    read.m_aNames[1] = {QStringLiteral("Word"), QStringLiteral("Word"), QStringLiteral("WRD")};
    read.m_aNames[2] = {QStringLiteral("Text"), QStringLiteral("Text"), QStringLiteral("TXT")};
    CLayerTable& phones = out[0];
    CLayerTable& words = out[1];
    CLayerTable& prompts = out[2];
    const int firstWord = words.GetSize();

    // The prompt.
    scan.Reset();
    if (scan.Find(QStringLiteral("Prompt")) && scan.Find(QStringLiteral("value"))) {
        const QString prompt = CleanJsonLabel(scan.Value());
        if (!prompt.isEmpty()) {
            prompts.Add(Segment(prompt, prompts.GetSize()));
            ++read.m_nPrompts;
        }
    }

    // Words: each item's id and its ORT label. The segment of each id is kept for the links.
    QHash<int64_t, int> wordOfId, phoneOfId;
    scan.Reset();
    if (scan.Find(QStringLiteral("ORT"))) {
        int64_t id = 0;
        while (scan.Find(QStringLiteral("id")) && scan.Number(id) && scan.Find(QStringLiteral("ORT")) &&
               scan.Find(QStringLiteral("value"))) {
            const QString label = CleanJsonLabel(scan.Value());
            if (label.isEmpty())
                continue;
            wordOfId.insert(id, words.Add(Segment(label, words.GetSize())));
            ++read.m_nWords;
        }
    }

    // Phones: id, first sample, number of samples and MAU label.
    PHONECODESWITCHES switches;
    switches.m_bJsonPhones = true;
    scan.Reset();
    if (scan.Find(QStringLiteral("SEGMENT"))) {
        int64_t id = 0, start = 0, length = 0;
        while (scan.Find(QStringLiteral("id")) && scan.Number(id) &&
               scan.Find(QStringLiteral("sampleStart")) && scan.Number(start) &&
               scan.Find(QStringLiteral("sampleDur")) && scan.Number(length) &&
               scan.Find(QStringLiteral("MAU")) && scan.Find(QStringLiteral("value"))) {
            const QString label = CTextConversions::ConvertPhoneCodesToIpa(scan.Value(), switches);
            if (label.isEmpty())
                continue;
            start = std::max<int64_t>(start, 0);
            length = std::max<int64_t>(length, 0);
            TABLEITEM item = Segment(label, phones.GetSize());
            item.start = MillisecondText(start * 1000 / rate);
            item.end = MillisecondText((start + length) * 1000 / rate);
            item.duration = MillisecondText(length * 1000 / rate);
            phoneOfId.insert(id, phones.Add(item));
            ++read.m_nPhones;
        }
    }

    // Links: a word runs from the start of its first linked phone to the end of its last one.
    scan.Reset();
    if (scan.Find(QStringLiteral("links"))) {
        int64_t from = 0, to = 0;
        int lastWord = -1;
        while (scan.Find(QStringLiteral("fromID")) && scan.Number(from) &&
               scan.Find(QStringLiteral("toID")) && scan.Number(to)) {
            const auto w = wordOfId.constFind(from);
            const auto p = phoneOfId.constFind(to);
            if (w == wordOfId.cend() || p == phoneOfId.cend())
                continue;
            TABLEITEM& word = words[*w];
            const TABLEITEM& phone = phones[*p];
            if (*w != lastWord)
                word.start = phone.start;
            word.end = phone.end;
            lastWord = *w;
        }
    }
    for (int i = firstWord; i < words.GetSize(); ++i)
        words[i].duration =
            MillisecondText(TextMilliseconds(words[i].end) - TextMilliseconds(words[i].start));
    if (read.m_nPrompts && words.GetSize() > firstWord) {
        TABLEITEM& prompt = prompts[prompts.GetSize() - 1];
        prompt.start = words[firstWord].start;
        prompt.end = words[words.GetSize() - 1].end;
        prompt.duration = MillisecondText(TextMilliseconds(prompt.end) - TextMilliseconds(prompt.start));
    }
    tables = std::move(out);
    return QString();
}
