/*
 * Turns one JSON annotation into a phone, a word and a prompt layer. The prompt is looked up
 * first, then words and phones are read with their ids; the links are followed only after both,
 * since words have no times of their own and take them from phones. Word durations and the
 * prompt's span are worked out last because they need the finished word times. Everything is built
 * in a copy of the bank, which replaces the caller's at the end.
 */
#include "corpus/json_annotation.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

#include "app/time_format.h"
#include "corpus/text_conversions.h"
#include "platform/codepage.h"

namespace {

// "s.mmm" of whole milliseconds, within 0..kMaxFileTimeMs like every time a file gives.
QString MillisecondText(int64_t ms)
{
    ms = std::clamp<int64_t>(ms, 0, kMaxFileTimeMs);
    // The remainder is padded to three digits, so 12005 ms gives "12.005" and not "12.5".
    return QStringLiteral("%1.%2").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// Whole milliseconds of a time in seconds, rounded, within 0..kMaxFileTimeMs (NaN as 0).
int64_t TextMilliseconds(const QString& text)
{
    const double ms = text.toDouble() * 1000.0;
    // Written as a negation because every comparison with NaN is false: NaN takes this branch
    // together with zero and negative times.
    if (!(ms > 0))
        return 0;
    // The limit is tested before rounding, so an infinite or huge value never reaches llround.
    if (ms >= double(kMaxFileTimeMs))
        return kMaxFileTimeMs;
    return static_cast<int64_t>(std::llround(ms));
}

// Starts a segment at zero times. Phones overwrite them at once; a word that no link times keeps
// them.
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

// A label made of markers alone, such as "<usb>", comes back empty, and the parser then adds no
// segment for it.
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
    // The choice holds for the whole file: one malformed UTF-8 sequence makes all of it
    // Windows-1252.
    return CTextConversions::IsValidUtf8(bytes) ? CTextConversions::Utf8ToWide(bytes)
                                                : qv::FromWindows1252(bytes);
}

namespace {

// A JSON number as a whole number within +-4e12 (truncated); false for anything else.
bool WholeNumber(const QJsonValue& value, int64_t& out)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // The range is tested before the cast, which is undefined for a double that does not fit. The
    // limit also keeps the later sample arithmetic in range: two such numbers added and multiplied
    // by 1000 reach at most 8e15, far below the int64_t limit.
    if (!std::isfinite(d) || std::fabs(d) > 4.0e12)
        return false;
    out = static_cast<int64_t>(d);
    return true;
}

// The value of the item's label called name; null when it has none.
QJsonValue LabelValue(const QJsonObject& item, const QString& name)
{
    for (const QJsonValue& label : item.value(QStringLiteral("labels")).toArray()) {
        const QJsonObject object = label.toObject();
        // The first label with the name wins. If that label has no "value" the result is undefined
        // rather than null, which is why the prompt search tests for both.
        if (object.value(QStringLiteral("name")).toString() == name)
            return object.value(QStringLiteral("value"));
    }
    return QJsonValue();
}

// A label text repaired as imported texts are, then cleaned of the corpus's markers.
QString LabelText(const QJsonValue& value)
{
    return CJsonAnnotation::CleanJsonLabel(CTextConversions::RepairImportedText(value.toString()));
}

} // namespace

QString CJsonAnnotation::ParseJsonAnnotation(const QString& source, CLayerBank& tables, bool addToLayer,
                                             JSONANNOTATIONREAD& read)
{
    read = JSONANNOTATIONREAD{};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(source.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return QStringLiteral("The annotation file is not valid JSON (at character %1: %2).")
            .arg(parseError.offset)
            .arg(parseError.errorString());
    if (!document.isObject())
        return QStringLiteral("The annotation file holds no annotation object.");
    const QJsonObject root = document.object();
    int64_t rate = 0;
    // The rate divides every sample position below, so zero must not get past this test; the upper
    // bound keeps it within an int.
    if (!WholeNumber(root.value(QStringLiteral("sampleRate")), rate) || rate <= 0 || rate > 10000000)
        return QStringLiteral("The annotation file gives no sample rate.");
    read.m_nSampleRate = static_cast<int>(rate);
    read.m_strSoundName = root.value(QStringLiteral("annotates")).toString();
    read.m_strSoundName.remove(u'"');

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
    // Row where this read's words begin. With 10 words kept from before it is 10, and the duration
    // and prompt steps leave rows 0 to 9 alone.
    const int firstWord = words.GetSize();
    const QJsonArray levels = root.value(QStringLiteral("levels")).toArray();

    // The prompt: the first label called "Prompt" of any level's items.
    bool promptFound = false;
    for (const QJsonValue& level : levels) {
        for (const QJsonValue& item : level.toObject().value(QStringLiteral("items")).toArray()) {
            const QJsonValue value = LabelValue(item.toObject(), QStringLiteral("Prompt"));
            if (value.isUndefined() || value.isNull())
                continue;
            const QString prompt = LabelText(value);
            if (!prompt.isEmpty()) {
                prompts.Add(Segment(prompt, prompts.GetSize()));
                ++read.m_nPrompts;
            }
            // Set even when the cleaned text is empty: the first prompt value found ends the
            // search, and later ones are not tried.
            promptFound = true;
            break;
        }
        if (promptFound)
            break;
    }

    // Words: the items of the level "ORT", each with its id and its ORT label. Links find words by id,
    // so a word whose label is empty (and gives no segment) moves no other word's link.
    QHash<int64_t, int> wordOfId, phoneOfId;
    // Both maps lead from a JSON id to a row of its layer; when an id is repeated, the later item
    // replaces the earlier one in the map.
    PHONECODESWITCHES switches;
    switches.m_bJsonPhones = true;
    bool wordsRead = false, phonesRead = false;
    for (const QJsonValue& levelValue : levels) {
        const QJsonObject level = levelValue.toObject();
        const QJsonArray items = level.value(QStringLiteral("items")).toArray();
        if (!wordsRead && level.value(QStringLiteral("name")).toString() == QStringLiteral("ORT")) {
            wordsRead = true;
            for (const QJsonValue& itemValue : items) {
                const QJsonObject item = itemValue.toObject();
                int64_t id = 0;
                if (!WholeNumber(item.value(QStringLiteral("id")), id))
                    continue;
                const QString label = LabelText(LabelValue(item, QStringLiteral("ORT")));
                if (label.isEmpty())
                    continue;
                wordOfId.insert(id, words.Add(Segment(label, words.GetSize())));
                ++read.m_nWords;
            }
        } else if (!phonesRead && level.value(QStringLiteral("type")).toString() == QStringLiteral("SEGMENT")) {
            phonesRead = true;
            for (const QJsonValue& itemValue : items) {
                const QJsonObject item = itemValue.toObject();
                int64_t id = 0, start = 0, length = 0;
                if (!WholeNumber(item.value(QStringLiteral("id")), id) ||
                    !WholeNumber(item.value(QStringLiteral("sampleStart")), start) ||
                    !WholeNumber(item.value(QStringLiteral("sampleDur")), length))
                    continue;
                // Phone labels do not pass through CleanJsonLabel: they are repaired and then
                // converted to IPA, with the switch for JSON phones set.
                const QString label = CTextConversions::ConvertPhoneCodesToIpa(
                    CTextConversions::RepairImportedText(LabelValue(item, QStringLiteral("MAU")).toString()), switches);
                if (label.isEmpty())
                    continue;
                start = std::max<int64_t>(start, 0);
                length = std::max<int64_t>(length, 0);
                TABLEITEM segment = Segment(label, phones.GetSize());
                // At 16000 samples a second, a start of 8000 and a length of 1600 give "0.500",
                // "0.600" and "0.100". Multiplying before dividing keeps the milliseconds. The
                // three values are truncated separately, so the duration can differ by a
                // millisecond from end minus start: start 8 and length 8 give 0, 1 and 0 ms.
                segment.start = MillisecondText(start * 1000 / rate);
                segment.end = MillisecondText((start + length) * 1000 / rate);
                segment.duration = MillisecondText(length * 1000 / rate);
                phoneOfId.insert(id, phones.Add(segment));
                ++read.m_nPhones;
            }
        }
    }

    // Links: a word runs from the start of its first linked phone to the end of its last one.
    int lastWord = -1;
    for (const QJsonValue& linkValue : root.value(QStringLiteral("links")).toArray()) {
        const QJsonObject link = linkValue.toObject();
        int64_t from = 0, to = 0;
        if (!WholeNumber(link.value(QStringLiteral("fromID")), from) ||
            !WholeNumber(link.value(QStringLiteral("toID")), to))
            continue;
        const auto w = wordOfId.constFind(from);
        const auto p = phoneOfId.constFind(to);
        // Links between other levels, or to items that gave no segment, are passed over. They
        // leave lastWord as it is and so do not interrupt a word's run of phones.
        if (w == wordOfId.cend() || p == phoneOfId.cend())
            continue;
        TABLEITEM& word = words[*w];
        const TABLEITEM& phone = phones[*p];
        // Relies on a word's links standing together and in time order. Links to phones at 0.100
        // to 0.200 and 0.200 to 0.350 set the start once and the end twice, giving 0.100 to 0.350.
        if (*w != lastWord)
            word.start = phone.start;
        word.end = phone.end;
        lastWord = *w;
    }
    // The times are read back from their texts; an end before the start gives a negative number,
    // which MillisecondText raises to 0.
    for (int i = firstWord; i < words.GetSize(); ++i)
        words[i].duration =
            MillisecondText(TextMilliseconds(words[i].end) - TextMilliseconds(words[i].start));
    // The span follows the first and last new word in row order, not the earliest and latest
    // times. Without new words the prompt keeps its zero times.
    if (read.m_nPrompts && words.GetSize() > firstWord) {
        TABLEITEM& prompt = prompts[prompts.GetSize() - 1];
        prompt.start = words[firstWord].start;
        prompt.end = words[words.GetSize() - 1].end;
        prompt.duration = MillisecondText(TextMilliseconds(prompt.end) - TextMilliseconds(prompt.start));
    }
    tables = std::move(out);
    return QString();
}
