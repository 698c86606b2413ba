/*
 * Turns the bytes of a Praat TextGrid into layer tables: the bytes are decoded to text,
 * PraatTokens cuts the text into tokens, TextGridParser builds tiers from them, and a reader for
 * the file's form converts the tiers to timed segments. Long and chronological files share one
 * path, with optional joining of words; short files take another, with its own pause grouping for
 * CGN. ReadTextGrid drives this order on local copies, so the caller's tables and result change
 * only after the last step. LoadTextGridFile and ReadTextGrid return an error text, which is empty
 * on success.
 */
#include "corpus/textgrid_reader.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/time_format.h"
#include "corpus/text_conversions.h"
#include "platform/codepage.h"

namespace {

// A tier name or label this long is refused rather than read.
constexpr qsizetype kMaxLine = 64000;

struct ParsedItem {
    double xmin = 0; // interval start, or the point's time
    double xmax = 0; // interval end, or the point's time
    QString text;
};

struct ParsedTier {
    bool point = false;
    QString name;
    double xmin = 0;
    double xmax = 0;
    std::vector<ParsedItem> items;
};

// Tokens of Praat's text forms: quoted strings (a doubled quote stands for one quote), numbers and
// <flags>. Keys ("xmin =", "intervals [3]:"), and comments from "!" to the end of the line, are skipped,
// so the long and the short form give the same token sequence.
class PraatTokens {
public:
    // End means that nothing but blanks, key words or comments was left, which lets the
    // chronological reader tell a finished file from a cut one; TooLong and Unterminated are
    // failures and leave no usable text in value.
    enum Kind { End, String, Number, Flag, TooLong, Unterminated };

    explicit PraatTokens(const QString& text) : m_text(text) {}

    // Each pass of the loop drops one comment or key word, and the first token that carries data
    // is returned. For "xmin = 0.5" the passes drop "xmin" and "=", then Number comes back with
    // "0.5"; in the short form the first pass already finds it.
    Kind Next(QString& value)
    {
        const qsizetype n = m_text.size();
        for (;;) {
            while (m_pos < n && IsBlank(m_text[m_pos]))
                ++m_pos;
            if (m_pos >= n)
                return End;
            const QChar c = m_text[m_pos];
            if (c == u'!') {
                while (m_pos < n && m_text[m_pos] != u'\n')
                    ++m_pos;
                continue;
            }
            if (c == u'"')
                return ReadString(value);
            const qsizetype start = m_pos;
            while (m_pos < n && !IsBlank(m_text[m_pos]) && m_text[m_pos] != u'"')
                ++m_pos;
            value = m_text.mid(start, m_pos - start);
            if (c == u'<' && value.endsWith(u'>'))
                return Flag;
            if (IsNumber(value))
                return Number;
            // A key word: skipped.
        }
    }

    // Tests the whole token, not a prefix: "-.5", "5." and "1e-3" pass, while ".", "1e" and "3:"
    // fail. That lets Next skip index words such as "[3]:" as keys.
    static bool IsNumber(const QString& s)
    {
        qsizetype i = 0;
        const qsizetype n = s.size();
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        qsizetype digits = 0;
        while (i < n && s[i].isDigit() && s[i].unicode() < 0x80)
            ++i, ++digits;
        if (i < n && s[i] == u'.') {
            ++i;
            while (i < n && s[i].isDigit() && s[i].unicode() < 0x80)
                ++i, ++digits;
        }
        if (digits == 0)
            return false;
        if (i < n && (s[i] == u'e' || s[i] == u'E')) {
            ++i;
            if (i < n && (s[i] == u'+' || s[i] == u'-'))
                ++i;
            qsizetype exp = 0;
            while (i < n && s[i].isDigit() && s[i].unicode() < 0x80)
                ++i, ++exp;
            if (exp == 0)
                return false;
        }
        return i == n;
    }

private:
    // A byte order mark inside the text and a no-break space count as blanks, so neither sticks to
    // a number and turns it into a key word.
    static bool IsBlank(QChar c)
    {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v' ||
               c == QChar(0xFEFF) || c == QChar(0x00A0);
    }

    // Expects m_pos on the opening quote and leaves it behind the closing one. Four quotes in a
    // row are the string of one quote: the second is followed by the third, so the scan jumps over
    // both, and the fourth closes.
    Kind ReadString(QString& value)
    {
        const qsizetype n = m_text.size();
        value.clear();
        ++m_pos; // opening quote
        qsizetype runStart = m_pos;
        for (;;) {
            const qsizetype q = m_text.indexOf(u'"', m_pos);
            if (q < 0) {
                m_pos = n;
                return Unterminated;
            }
            if (q - runStart >= kMaxLine)
                return TooLong;
            if (q + 1 < n && m_text[q + 1] == u'"') {
                m_pos = q + 2; // doubled quote: one quote of the text
                continue;
            }
            value = m_text.mid(runStart, q - runStart);
            value.replace(QStringLiteral("\"\""), QStringLiteral("\""));
            // A text that spans lines keeps its line breaks as line feeds, whichever line ends the
            // file was written with.
            value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            // Must follow the CR LF replacement; done before it, each CR LF would become two line
            // feeds.
            value.replace(u'\r', u'\n');
            m_pos = q + 1;
            return String;
        }
    }

    // Held by reference, so the text must outlive the tokenizer; ReadTextGrid keeps it in a local
    // during the parse.
    const QString& m_text;
    qsizetype m_pos = 0;
};

// Reads the tiers of a TextGrid text; returns false with the reason in error.
class TextGridParser {
public:
    TextGridParser(const QString& text, const QString& path) : m_tokens(text), m_path(path) {}

    // The first string token selects the grammar: the chronological title, or a text beginning
    // with "ooTextFile", whose next string must be the class TextGrid. form is written only in the
    // chronological case, since the other two forms give equal tokens and are told apart by
    // ReadTextGrid.
    bool Parse(TextGridForm& form, std::vector<ParsedTier>& tiers, QString& error)
    {
        QString v;
        if (m_tokens.Next(v) != PraatTokens::String)
            return Fail(error, CTextGridReader::NotReadableMessage(m_path));
        if (v == QStringLiteral("Praat chronological TextGrid text file")) {
            form = TextGridForm::Chronological;
            return ParseChronological(tiers, error);
        }
        if (!v.startsWith(QStringLiteral("ooTextFile")))
            return Fail(error, CTextGridReader::NotReadableMessage(m_path));
        QString cls;
        if (!NextString(cls, error))
            return false;
        if (cls != QStringLiteral("TextGrid"))
            return Fail(error, m_path + QStringLiteral(" is a Praat ") + cls +
                                   QStringLiteral(" file, not a TextGrid."));
        return ParseTiers(tiers, error);
    }

private:
    bool Fail(QString& error, const QString& message)
    {
        if (error.isEmpty())
            error = message;
        return false;
    }

    QString Damaged() const
    {
        return m_path + QStringLiteral(" TextGrid file is incomplete or damaged and could not be read.");
    }

    bool Expect(PraatTokens::Kind want, QString& value, QString& error)
    {
        const PraatTokens::Kind got = m_tokens.Next(value);
        if (got == PraatTokens::TooLong)
            return Fail(error, CTextGridReader::LineTooLongMessage());
        if (got != want)
            return Fail(error, Damaged());
        return true;
    }

    bool NextString(QString& value, QString& error) { return Expect(PraatTokens::String, value, error); }

    bool NextNumber(double& value, QString& error)
    {
        QString text;
        if (!Expect(PraatTokens::Number, text, error))
            return false;
        value = CTextGridReader::ReadPraatNumber(text);
        return true;
    }

    bool NextCount(qsizetype& count, QString& error)
    {
        double value = 0;
        if (!NextNumber(value, error))
            return false;
        // The negated test also catches NaN. The upper bound keeps the cast in range, and a count
        // larger than the file holds fails when the tokens run out, as no memory is reserved from
        // it.
        if (!(value >= 0) || value > 1e8 || value != std::floor(value))
            return Fail(error, Damaged());
        count = static_cast<qsizetype>(value);
        return true;
    }

    bool TierHeader(ParsedTier& tier, QString& error)
    {
        QString cls;
        if (!NextString(cls, error) || !NextString(tier.name, error))
            return false;
        if (cls == QStringLiteral("IntervalTier"))
            tier.point = false;
        else if (cls == QStringLiteral("TextTier"))
            tier.point = true;
        else
            return Fail(error, Damaged());
        return NextNumber(tier.xmin, error) && NextNumber(tier.xmax, error);
    }

    bool Item(const ParsedTier& tier, ParsedItem& item, QString& error)
    {
        if (!NextNumber(item.xmin, error))
            return false;
        if (tier.point)
            item.xmax = item.xmin;
        else if (!NextNumber(item.xmax, error))
            return false;
        return NextString(item.text, error);
    }

    bool ParseTiers(std::vector<ParsedTier>& tiers, QString& error)
    {
        double xmin = 0, xmax = 0;
        QString flag;
        if (!NextNumber(xmin, error) || !NextNumber(xmax, error))
            return false;
        if (!Expect(PraatTokens::Flag, flag, error))
            return false;
        if (flag != QStringLiteral("<exists>"))
            return true; // a TextGrid without tiers
        qsizetype count = 0;
        if (!NextCount(count, error))
            return false;
        for (qsizetype t = 0; t < count; ++t) {
            ParsedTier tier;
            qsizetype items = 0;
            if (!TierHeader(tier, error) || !NextCount(items, error))
                return false;
            for (qsizetype i = 0; i < items; ++i) {
                ParsedItem item;
                if (!Item(tier, item, error))
                    return false;
                tier.items.push_back(std::move(item));
            }
            tiers.push_back(std::move(tier));
        }
        return true;
    }

    // Here all headers come first and each item names its tier by a number from 1: 2 0.5 0.9 "a"
    // adds an interval to tiers[1]. There is no item count, so the end of the text between two
    // items is the normal end.
    bool ParseChronological(std::vector<ParsedTier>& tiers, QString& error)
    {
        double xmin = 0, xmax = 0;
        qsizetype count = 0;
        if (!NextNumber(xmin, error) || !NextNumber(xmax, error) || !NextCount(count, error))
            return false;
        for (qsizetype t = 0; t < count; ++t) {
            ParsedTier tier;
            if (!TierHeader(tier, error))
                return false;
            tiers.push_back(std::move(tier));
        }
        for (;;) {
            QString v;
            const PraatTokens::Kind k = m_tokens.Next(v);
            if (k == PraatTokens::End)
                return true;
            if (k != PraatTokens::Number)
                return Fail(error,
                            k == PraatTokens::TooLong ? CTextGridReader::LineTooLongMessage() : Damaged());
            const double number = CTextGridReader::ReadPraatNumber(v);
            // Tested before the cast, so that 0, 2.5 or a number past the last tier fails instead
            // of indexing outside tiers.
            if (number < 1 || number > static_cast<double>(tiers.size()) || number != std::floor(number))
                return Fail(error, Damaged());
            ParsedTier& tier = tiers[static_cast<size_t>(number) - 1];
            ParsedItem item;
            if (!Item(tier, item, error))
                return false;
            tier.items.push_back(std::move(item));
        }
    }

    PraatTokens m_tokens;
    QString m_path;
};

QString TimeText(uint32_t ms)
{
    return FormatMilliseconds(ms);
}

QString DurationText(uint32_t startMs, uint32_t endMs)
{
    return endMs >= startMs + 1 ? FormatMilliseconds(endMs - startMs) : QString();
}

// Lower case of A to Z only, as the tier-name tests want it.
QString LowerAscii(QString text)
{
    for (QChar& c : text)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return text;
}

// A label of a file read as 8-bit text that is really UTF-8 (its first character is a lead byte of a
// multi-byte sequence) is decoded, when its bytes are well-formed UTF-8.
QString RedecodeUtf8Label(const QString& label)
{
    if (label.size() < 2 || (label[0].unicode() & 0xFF) < 0xD8 || label[0].unicode() > 0xFF)
        return label;
    const QByteArray bytes = qv::ToWindows1252(label);
    // The round trip shows that the label can be rebuilt from these bytes; a character outside
    // Windows-1252 would be lost in it, and the label then stays as it is. The three characters
    // read from the bytes E2 80 93 pass and become one en dash.
    if (qv::FromWindows1252(bytes) != label || !CTextConversions::IsValidUtf8(bytes))
        return label;
    return CTextConversions::Utf8ToWide(bytes);
}

// Cyrillic letters of UTF-8 labels read as 8-bit text: lead 0xD0 with 0xB0..0xBF gives а..п, lead 0xD1
// with a byte 0x80..0x8F (in its Windows-1252 reading) gives р..я; any other pair gives "?".
QString DecodeCyrillicPair(char16_t lead, char16_t second)
{
    if (lead == 0xD0 && second >= 0xB0 && second <= 0xBF)
        return QString(QChar(static_cast<char16_t>(0x0430 + (second - 0xB0))));
    // After 0xD0 the second byte has the same code in Windows-1252 as in the file, but most of
    // 0x80..0x8F do not: byte 0x80 was read as the euro sign U+20AC. So the character is turned
    // back into its byte first, and 0x80 then gives U+0440.
    if (lead == 0xD1) {
        const QByteArray b = qv::ToWindows1252(QString(QChar(second)));
        const auto byte = static_cast<unsigned char>(b.isEmpty() ? 0 : b[0]);
        if (b != "?" && byte >= 0x80 && byte <= 0x8F && qv::FromWindows1252(b) == QString(QChar(second)))
            return QString(QChar(static_cast<char16_t>(0x0440 + (byte - 0x80))));
    }
    return QStringLiteral("?");
}

// The marks go first, because one left inside would shift the pairing of the characters after it.
// An odd length pairs its last character with 0, which comes out as "?".
QString DecodeCyrillicLabel(QString raw)
{
    raw.remove(u'[');
    raw.remove(u'-');
    raw.remove(u'+');
    raw.remove(u']');
    QString out;
    for (qsizetype i = 0; i < raw.size(); i += 2)
        out += DecodeCyrillicPair(raw[i].unicode(), i + 1 < raw.size() ? raw[i + 1].unicode() : 0);
    return out;
}

// A phone label through the table the switches choose; SAMPA writes the schwa as "@" and "%" for the
// open-mid front rounded vowel, which the table knows as "5" and "7".
QString ConvertPhoneLabel(QString label, const PHONECODESWITCHES& switches)
{
    if (CTextConversions::SelectPhoneTable(switches) == PhoneTable::Sampa) {
        label.replace(u'@', u'5');
        label.replace(u'%', u'7');
    }
    return CTextConversions::ConvertPhoneCodesToIpa(std::move(label), switches);
}

bool ContainsAny(const QString& text, std::initializer_list<const char*> marks)
{
    for (const char* m : marks)
        if (text.contains(QLatin1String(m)))
            return true;
    return false;
}

TABLEITEM MakeSegment(int layer, int creation, const QString& text, uint32_t startMs, uint32_t endMs)
{
    TABLEITEM item;
    item.layer = layer;
    item.creation = creation;
    item.text = text;
    item.start = TimeText(startMs);
    item.end = TimeText(endMs);
    item.duration = DurationText(startMs, endMs);
    return item;
}

// Point tiers: each point a "Marker" segment ending at its time, the point's own text in the tag.
void AddPointSegments(const ParsedTier& tier, int layer, CLayerTable& table)
{
    // Points at 0.5 and 1.2 in a tier starting at 0 give 0 to 500 and 500 to 1200 ms. A point
    // earlier than the one before it starts at its own time, so no segment runs backwards.
    uint32_t previous = CTextGridReader::TruncateToMilliseconds(tier.xmin);
    for (const ParsedItem& point : tier.items) {
        const uint32_t time = CTextGridReader::TruncateToMilliseconds(point.xmin);
        const uint32_t start = std::min(previous, time);
        TABLEITEM item = MakeSegment(layer, table.GetSize(), QStringLiteral("Marker"), start, time);
        item.channel = QStringLiteral("M");
        item.tag = point.text;
        table.Add(item);
        previous = time;
    }
}

// ctb files: the words of the source layer joined into runs of touching segments, written into the
// target layer.
void MergeTouchingSegments(CLayerBank& tables, int source, int target)
{
    // A copy, not a reference: layers 0 and 1 are cleared next and the target is rewritten, and
    // each of them may be the source.
    const CLayerTable words = tables[source];
    tables[0].RemoveAll();
    tables[1].RemoveAll();
    CLayerTable& out = tables[target];
    QString runText;
    // The first run starts at 0.0 and each later one at the end of the run before, so silence goes
    // to the run that follows it: words at 0.1-0.3, 0.3-0.5 and 0.7-0.9 give 0.0-0.5 and 0.5-0.9.
    QString runStart = QStringLiteral("0.0");
    int j = 0;
    for (int i = 0; i < words.GetSize(); ++i) {
        const TABLEITEM& seg = words[i];
        runText += seg.text + u' ';
        const bool last = i + 1 == words.GetSize();
        if (!last && seg.end == words[i + 1].start)
            continue;
        TABLEITEM item = j < out.GetSize() ? out[j] : TABLEITEM();
        item.layer = target;
        item.text = runText.chopped(1);
        item.start = runStart;
        item.end = seg.end;
        if (j < out.GetSize())
            out[j] = item;
        else
            out.Add(item);
        ++j;
        runStart = seg.end;
        runText.clear();
    }
    if (j < out.GetSize())
        out.SetSize(j);
}

// What the tier readers share during one load. result is the local one of ReadTextGrid, so flags
// set by an early tier are seen by later ones; eightBit says that the text was decoded as
// Windows-1252 and its labels may need repair.
struct ReadState {
    const TEXTGRIDOPTIONS& options;
    TEXTGRIDREAD& result;
    bool eightBit = false;
};

// Interval start with the "ORF" shift: 10 ms of samples earlier, not below 0.
uint32_t OrfStartMs(double start, uint32_t rate)
{
    if (rate == 0)
        return CTextGridReader::TruncateToMilliseconds(start);
    // The small addend keeps a product that falls just short of a whole number from losing a
    // sample. At 16000 Hz a start of 0.5 s is sample 8000; 160 samples less give 7840, which is
    // 490 ms.
    const double samples = std::floor(std::max(0.0, start) * rate + 1e-6);
    const double moved = std::max(0.0, samples - static_cast<double>(rate * 10 / 1000));
    return CTextGridReader::TruncateToMilliseconds(moved / rate);
}

// The tiers of the ctb corpus: "pitch", "ac. events", "tone units" and a words tier.
// True when both tables hold the same segments: times and texts, in order.
bool SameSegments(const CLayerTable& a, const CLayerTable& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (int i = 0; i < a.GetSize(); ++i)
        if (a[i].start != b[i].start || a[i].end != b[i].end || a[i].text != b[i].text)
            return false;
    return true;
}

// Point tiers do not count. Three names must match exactly, while the words tier only has to
// contain "words" in any ASCII case, so a match means at least four interval tiers.
bool HasCtbTierSet(const std::vector<ParsedTier>& tiers)
{
    const auto has = [&](auto&& match) { return std::any_of(tiers.begin(), tiers.end(), match); };
    const auto named = [&](const char* name) {
        return has([name](const ParsedTier& t) { return !t.point && t.name == QLatin1String(name); });
    };
    return named("pitch") && named("ac. events") && named("tone units") &&
           has([](const ParsedTier& t) { return !t.point && LowerAscii(t.name).contains(QLatin1String("words")); });
}

// Names the layer, then turns the items into segments. The order matters: the short name decides
// whether the tier holds phones, so it must be settled first, and the flags in r.m_dialect must be
// final before the first tier is read.
void ReadLongFormTier(const ParsedTier& tier, int layer, CLayerTable& table, ReadState& st)
{
    TEXTGRIDREAD& r = st.result;
    QString name = tier.name;
    if (name == QStringLiteral("pitch"))
        name = QStringLiteral("pit");
    else if (name == QStringLiteral("ac. events"))
        name = QStringLiteral("evt");
    else if (name == QStringLiteral("tone units"))
        name = QStringLiteral("phr");
    LAYERNAMES names{name, name, name.left(3)};
    const QString lower = LowerAscii(tier.name);
    struct DecodaName {
        const char16_t* speaker;
        const char* kind;
        const char* shortName;
    };
    static const DecodaName kDecoda[] = {
        {u"conseiller", "words", "wcs"},     {u"conseiller", "phons", "cph"},
        {u"appelant", "words", "wor"},       {u"appelant", "phons", "aph"},
        {u"ext\u00E9rieur", "words", "wex"}, {u"ext\u00E9rieur", "phons", "eph"},
    };
    // Both words may stand anywhere in the tier name: "Conseiller words" gives the short name wcs.
    // The flag is not cleared again here, so phone tiers read after this one use the DECODA switch
    // too.
    for (const DecodaName& d : kDecoda) {
        if (lower.contains(QString::fromUtf16(d.speaker)) && lower.contains(QLatin1String(d.kind))) {
            names.m_strShort = QLatin1String(d.shortName);
            r.m_bDecoda = true;
        }
    }
    r.m_aNames[static_cast<size_t>(layer)] = names;
    if (tier.point) {
        AddPointSegments(tier, layer, table);
        return;
    }

    const bool phoneTier = ContainsAny(names.m_strShort, {"pho", "syl", "nes", "rea", "ide", "ph"});
    const bool cyrillic = lower == QStringLiteral("rds");
    for (const ParsedItem& interval : tier.items) {
        const QString& raw = interval.text;
        QString label = raw;
        // Both silence labels become the pause mark that RegroupWordTiers takes as a delimiter.
        if (label.trimmed() == QStringLiteral("{sil}") || label.trimmed() == QStringLiteral("SIL"))
            label = QStringLiteral("_");
        if (phoneTier) {
            PHONECODESWITCHES switches;
            switches.m_bPinyinPhones = r.m_dialect.m_bCtb != 0;
            switches.m_bDecodaPhones = r.m_bDecoda;
            switches.m_bIpa = st.options.m_bIpa;
            switches.m_bCgn = r.m_dialect.m_bCgn != 0;
            label = ConvertPhoneLabel(label, switches);
        } else if (st.eightBit) {
            label = RedecodeUtf8Label(label);
        }
        // Works on raw, because label may already have gone through the phone table. Text decoded
        // as UTF-8 holds real Cyrillic letters, which do not have these codes; they appear where
        // the lead bytes were read as characters. RedecodeUtf8Label leaves both leads alone, as
        // they lie below its 0xD8 bound.
        if ((cyrillic || r.m_dialect.m_bCtb) && raw.size() > 1 &&
            (raw[0].unicode() == 0xD0 || raw[0].unicode() == 0xD1))
            label = DecodeCyrillicLabel(raw);
        // A dropped interval leaves a gap in the layer, which RegroupWordTiers later reads as
        // silence.
        if (label.isEmpty())
            continue;
        const uint32_t endMs = CTextGridReader::TruncateToMilliseconds(interval.xmax);
        // Only the start is shifted, so intervals that touch in the file overlap by about 10 ms
        // afterwards.
        const uint32_t startMs = st.options.m_bOrf ? OrfStartMs(interval.xmin, st.options.m_nSampleRate)
                                                   : CTextGridReader::TruncateToMilliseconds(interval.xmin);
        table.Add(MakeSegment(layer, table.GetSize(), label, startMs, endMs));
    }
}

// CGN files keep their tiers in an order of their own: tier k goes to this layer.
int CgnLayerOfTier(int k)
{
    // Groups of three in reverse order: tiers 0, 1, 2 go to layers 2, 1, 0, and tiers 3, 4, 5 to
    // layers 5, 4, 3. An index past 8 is held at 8 to stay inside the array, so such tiers share
    // layer 6.
    static const int kLayers[] = {2, 1, 0, 5, 4, 3, 8, 7, 6};
    return kLayers[std::min(k, 8)];
}

// Short-form CGN word tiers: the words between two pauses (empty intervals) become one segment.
void RegroupTierAtPauses(const ParsedTier& tier, int layer, CLayerTable& table, uint32_t limitMs)
{
    // Words "a" 0-300 and "b" 300-600, a pause to 900 and "c" 900-1200 give two segments, 0-600
    // and 900-1200, with ranks 1 and 2. A run of nothing but "*" adds no segment and uses up no
    // number.
    table.RemoveAll();
    QString run;
    uint32_t runStart = 0, runEnd = 0;
    int k = 0;
    auto close = [&](uint32_t end) {
        run.remove(u'*');
        run.remove(u'\n');
        run.remove(u'\r');
        if (!run.trimmed().isEmpty()) {
            TABLEITEM item = MakeSegment(layer, k, run, runStart, end);
            item.rank = k + 1;
            table.Add(item);
            ++k;
        }
        run.clear();
    };
    for (const ParsedItem& interval : tier.items) {
        const uint32_t start = std::min(CTextGridReader::TruncateToMilliseconds(interval.xmin), limitMs);
        const uint32_t end = std::min(CTextGridReader::TruncateToMilliseconds(interval.xmax), limitMs);
        if (interval.text.trimmed().isEmpty()) {
            if (!run.isEmpty())
                close(start);
            continue;
        }
        if (run.isEmpty())
            runStart = start;
        run += interval.text + u' ';
        runEnd = end;
    }
    if (!run.isEmpty())
        close(runEnd);
}

// Each tier gets one of three readings: points, CGN words grouped at pauses, or one segment for
// each labelled interval. The caller has emptied the tables and checked that tiers of other files
// fit, as the layer index is not checked here.
void ReadShortFormTiers(const std::vector<ParsedTier>& tiers, CLayerBank& tables, ReadState& st)
{
    TEXTGRIDREAD& r = st.result;
    const bool cgn = r.m_dialect.m_bCgn != 0;
    // Interval times are held 0.1 s before the end of the sound: for 10 s none lies past 9900 ms.
    // When no usable length is given, limit is not positive and UINT32_MAX switches the clamp off.
    // Points are not clamped.
    const double limit = st.options.m_dSoundSeconds - 0.1;
    const uint32_t limitMs = limit > 0 ? CTextGridReader::TruncateToMilliseconds(limit) : UINT32_MAX;
    for (size_t k = 0; k < tiers.size(); ++k) {
        const ParsedTier& tier = tiers[k];
        const int layer = cgn ? CgnLayerOfTier(static_cast<int>(k)) : static_cast<int>(k);
        LAYERNAMES names{tier.name, tier.name, cgn ? tier.name.right(3) : tier.name.left(3)};
        r.m_aNames[static_cast<size_t>(layer)] = names;
        CLayerTable& table = tables[layer];
        if (tier.point) {
            AddPointSegments(tier, layer, table);
            continue;
        }
        const bool phoneTier = LowerAscii(names.m_strShort).contains(QLatin1String("pho")) ||
                               LowerAscii(names.m_strShort).contains(QLatin1String("syl")) ||
                               names.m_strTitle.contains(QLatin1String("_FON")) ||
                               names.m_strTitle.contains(QLatin1String("_SEG"));
        if (cgn && !names.m_strTitle.contains(QLatin1String("SEG")) &&
            !names.m_strTitle.contains(QLatin1String("FON"))) {
            RegroupTierAtPauses(tier, layer, table, limitMs);
            continue;
        }
        int rank = 0;
        for (const ParsedItem& interval : tier.items) {
            QString label = interval.text;
            // Labels decoded from UTF-8 or UTF-16 are taken as they are; only 8-bit ones are
            // repaired, and before the conversion, so that the phone table sees the repaired
            // characters.
            if (st.eightBit)
                label = CTextConversions::RepairImportedText(label);
            if (phoneTier) {
                PHONECODESWITCHES switches;
                switches.m_bIpa = st.options.m_bIpa;
                switches.m_bCgn = cgn;
                label = ConvertPhoneLabel(label, switches);
            }
            // Counted before the empty test, so rank is the place in the file: "a", "", "b" give
            // ranks 0 and 2.
            const int index = rank++;
            if (label.isEmpty())
                continue;
            const uint32_t startMs =
                std::min(CTextGridReader::TruncateToMilliseconds(interval.xmin), limitMs);
            const uint32_t endMs = std::min(CTextGridReader::TruncateToMilliseconds(interval.xmax), limitMs);
            TABLEITEM item = MakeSegment(layer, table.GetSize(), label, startMs, endMs);
            item.rank = index;
            item.reserved2 = -1;
            table.Add(item);
        }
    }
}

} // namespace

QString CTextGridReader::NotReadableMessage(const QString& path)
{
    return path + QStringLiteral(" TextGrid file could not be read.\nIt may be in binary and not in text "
                                 "format.\nIf so, please reload the textgrid file in Praat and save it in "
                                 "text format.");
}

QString CTextGridReader::LineTooLongMessage()
{
    return QStringLiteral("Text line is too long! Aborting...");
}

double CTextGridReader::ReadPraatNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (!PraatTokens::IsNumber(t))
        return 0;
    return ReadDecimalNumber(t);
}

// Zero, negative times and NaN give 0, because the negated comparison holds for NaN too. Starts
// and ends go through the same function, so intervals with equal times in the file still touch in
// milliseconds.
uint32_t CTextGridReader::TruncateToMilliseconds(double seconds)
{
    // A time written with three decimals must give its own milliseconds although 1.005 is held as
    // 1.00499999...; half a microsecond covers that without moving any time a whole millisecond.
    if (!(seconds > 0))
        return 0;
    return SecondsToMilliseconds(seconds + 5e-7);
}

// The order of the tests matters. Byte order marks come first; the zero-byte patterns come before
// the UTF-8 test, because a zero byte is valid UTF-8 and unmarked UTF-16 could pass as such;
// Windows-1252 is the fallback for what is left. Plain ASCII therefore counts as UTF-8, not as
// 8-bit.
QString CTextGridReader::DecodeTextFile(const QByteArray& bytes, TextFileEncoding& encoding)
{
    const auto b = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const auto utf16 = [&](qsizetype from, bool bigEndian) {
        QString text;
        text.reserve((bytes.size() - from) / 2);
        for (qsizetype i = from; i + 1 < bytes.size(); i += 2)
            text.append(
                QChar(static_cast<char16_t>(bigEndian ? (b(i) << 8) | b(i + 1) : (b(i + 1) << 8) | b(i))));
        return text;
    };
    if (bytes.size() >= 2 && b(0) == 0xFE && b(1) == 0xFF) {
        encoding = TextFileEncoding::Utf16BigEndian;
        return utf16(2, true);
    }
    if (bytes.size() >= 2 && b(0) == 0xFF && b(1) == 0xFE) {
        encoding = TextFileEncoding::Utf16LittleEndian;
        return utf16(2, false);
    }
    if (bytes.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) {
        encoding = TextFileEncoding::Utf8;
        return CTextConversions::Utf8ToWide(bytes.mid(3));
    }
    // UTF-16 without a mark: ASCII text with every other byte zero.
    if (bytes.size() >= 4 && b(0) == 0 && b(1) != 0 && b(2) == 0) {
        encoding = TextFileEncoding::Utf16BigEndian;
        return utf16(0, true);
    }
    // The letters "Fi" are 46 00 69 00 here and 00 46 00 69 in the test above.
    if (bytes.size() >= 4 && b(0) != 0 && b(1) == 0 && b(3) == 0) {
        encoding = TextFileEncoding::Utf16LittleEndian;
        return utf16(0, false);
    }
    if (CTextConversions::IsValidUtf8(bytes)) {
        encoding = TextFileEncoding::Utf8;
        return QString::fromUtf8(bytes);
    }
    encoding = TextFileEncoding::EightBit;
    return qv::FromWindows1252(bytes);
}

QString CTextGridReader::LoadTextGridFile(const QString& path, CLayerBank& tables,
                                          const TEXTGRIDOPTIONS& options, TEXTGRIDREAD& result)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return path + QStringLiteral(" could not be opened.");
    const QByteArray bytes = file.readAll();
    // readAll cannot report a failure itself and may return just the part read so far, so the
    // error state is asked afterwards.
    if (file.error() != QFileDevice::NoError)
        return path + QStringLiteral(" could not be read.");
    return ReadTextGrid(bytes, path, tables, options, result);
}

QString CTextGridReader::ReadTextGrid(const QByteArray& bytes, const QString& path, CLayerBank& tables,
                                      const TEXTGRIDOPTIONS& options, TEXTGRIDREAD& result)
{
    TEXTGRIDREAD r;
    // The ctb convention is the file's own (its tier set), never a word in a folder name.
    r.m_dialect.SetCorpusFlavourFromName(path, false);
    if (bytes.startsWith("ooBinaryFile"))
        return NotReadableMessage(path);
    const QString text = DecodeTextFile(bytes, r.m_encoding);

    std::vector<ParsedTier> tiers;
    QString error;
    if (!TextGridParser(text, path).Parse(r.m_form, tiers, error))
        return error;
    // The two forms give the same tokens, so the raw text has to tell them apart: the long form
    // writes "xmin = 0" soon after the class string, the short form a bare number. The parse has
    // succeeded, so the class string is present and indexOf finds it.
    if (r.m_form != TextGridForm::Chronological)
        r.m_form = text.mid(text.indexOf(QStringLiteral("\"TextGrid\"")), 64).contains(QStringLiteral("xmin"))
                       ? TextGridForm::Long
                       : TextGridForm::Short;

    // The tables are filled in a copy, which replaces them only when the whole file was read.
    CLayerBank work = tables;
    ReadState st{options, r, r.m_encoding == TextFileEncoding::EightBit};
    const int tierCount = static_cast<int>(tiers.size());

    // The short form replaces all layers; m_bAddToLayer counts only in the other branch, which
    // also takes chronological files.
    if (r.m_form == TextGridForm::Short) {
        // CGN tiers map to layers 0 to 8 whatever their number, so the count is limited for other
        // files only.
        if (!r.m_dialect.m_bCgn && tierCount > kLayerCount)
            return QStringLiteral("The TextGrid holds %1 tiers; a document has %2 layers.")
                .arg(tierCount)
                .arg(kLayerCount);
        work.RemoveAll();
        ReadShortFormTiers(tiers, work, st);
        r.m_nFirstLayer = 0;
        r.m_nTierCount = tierCount;
        r.m_nLayerCount = tierCount;
    } else {
        int first = 0;
        if (options.m_bAddToLayer) {
            first = 0;
            // The tiers go from the first empty layer on: with layers 0 and 1 in use, three tiers
            // fill 2, 3 and 4. If no layer is empty, they start at 0 and replace what is there.
            while (first < kLayerCount && !work[first].IsEmpty())
                ++first;
            if (first == kLayerCount)
                first = 0;
        } else {
            work.RemoveAll();
        }
        if (first + tierCount > kLayerCount)
            return QStringLiteral("The TextGrid holds %1 tiers; only %2 layers are free from layer %3 on.")
                .arg(tierCount)
                .arg(kLayerCount - first)
                .arg(first + 1);
        // Layers after the first empty one may still hold segments, and the tier reader appends,
        // so the range is cleared before reading.
        if (options.m_bAddToLayer)
            for (int L = first; L < first + tierCount; ++L)
                work[L].RemoveAll();
        // The ctb handling drops the first two layers and joins the words: only a file that holds the
        // whole ctb tier set gets it; a "pitch" tier alone is only renamed.
        const bool ctbTierSet = HasCtbTierSet(tiers);
        // Must be set before the loop, because ReadLongFormTier chooses phone switches and label
        // decoding by it.
        r.m_dialect.m_bCtb = ctbTierSet ? 1 : 0;
        int wordsLayer = 0;
        for (int k = 0; k < tierCount; ++k) {
            const int layer = first + k;
            ReadLongFormTier(tiers[static_cast<size_t>(k)], layer, work[layer], st);
            if (LowerAscii(tiers[static_cast<size_t>(k)].name).contains(QLatin1String("words")))
                wordsLayer = layer;
        }
        int n = first + tierCount;
        if (ctbTierSet && n >= 2) {
            // ctb: the words joined into runs of touching segments after the words layer, then the
            // first two layers (emptied by the merge) dropped.
            MergeTouchingSegments(work, wordsLayer, std::min(wordsLayer + 1, kLayerCount - 1));
            // Upward order matters: layer L + 2 is still unchanged when it is copied to L. The
            // last two layers would remain as duplicates, so they are cleared below.
            for (int L = 0; L + 2 < kLayerCount; ++L) {
                work[L].Copy(work[L + 2]);
                r.m_aNames[static_cast<size_t>(L)] = r.m_aNames[static_cast<size_t>(L + 2)];
            }
            for (int L = kLayerCount - 2; L < kLayerCount; ++L) {
                work[L].RemoveAll();
                r.m_aNames[static_cast<size_t>(L)] = LAYERNAMES();
            }
            n -= 2;
        } else {
            // The DECODA word tiers are joined as their convention asks; any other word tier only
            // when the user agrees, so that no boundary of it is lost unasked.
            const auto accept = [&](int layer, const QString& title) {
                const QString lower = LowerAscii(tiers[static_cast<size_t>(layer - first)].name);
                const bool decodaWords =
                    lower.contains(QLatin1String("words")) &&
                    (lower.contains(QLatin1String("conseiller")) || lower.contains(QLatin1String("appelant")) ||
                     lower.contains(QString::fromUtf16(u"ext\u00E9rieur")));
                if (decodaWords)
                    return true;
                // Without a callback the answer is no, and the tier keeps its words.
                return options.m_confirmWordRegroup ? options.m_confirmWordRegroup(title) : false;
            };
            RegroupWordTiers(work, r.m_aNames, first, first + tierCount, accept);
        }
        r.m_nFirstLayer = first;
        r.m_nTierCount = tierCount;
        r.m_nLayerCount = n;
    }
    // Runs last, so that each layer is handled under its final index, after shifting and
    // regrouping.
    for (int L = 0; L < kLayerCount; ++L)
        work[L].SortAndRenumber(L);
    tables = std::move(work);
    result = r;
    return QString();
}

// Joins the words of each layer whose title marks a word tier, ending a run at a pause mark or at
// a gap in time. New segments collect in regrouped while table is still being read, and replace it
// at the end of the layer unless accept declines.
void CTextGridReader::RegroupWordTiers(CLayerBank& tables, const std::array<LAYERNAMES, kLayerCount>& names,
                                       int firstLayer, int layerEnd, const RegroupAccept& accept)
{
    // The run state carries over from one layer to the next, as the numbering of the new segments does.
    QString runText;
    QString runStart;
    QString runEnd;
    int k = 0;
    for (int L = std::max(0, firstLayer); L < std::min(layerEnd, kLayerCount); ++L) {
        const QString& title = names[static_cast<size_t>(L)].m_strTitle;
        if (!title.contains(QLatin1String("wor")) && !title.contains(QLatin1String("wcs")) &&
            !title.contains(QLatin1String("wex")))
            continue;
        CLayerTable& table = tables[L];
        if (table.IsEmpty())
            continue;
        // Saved so that a declined layer can undo its effect, above all on k, which numbers the
        // new segments across layers.
        const QString keptRunText = runText;
        const QString keptRunStart = runStart;
        const QString keptRunEnd = runEnd;
        const int keptK = k;
        CLayerTable regrouped;
        TABLEITEM model;
        // The new item copies the delimiter or the last word for the fields not set here. An empty
        // run adds nothing, so two pause marks in a row give no empty segment, and k moves only
        // when a segment was added.
        const auto close = [&](const TABLEITEM& delimiter, const QString& end) {
            QString text = runText;
            text.remove(u'*');
            text.remove(u'\n');
            text.remove(u'\r');
            text = text.trimmed();
            if (!text.isEmpty()) {
                TABLEITEM item = delimiter;
                item.rank = k + 1;
                item.creation = k;
                item.start = runStart;
                item.end = end;
                const uint32_t s = TruncateToMilliseconds(ReadTimeText(runStart));
                const uint32_t e = TruncateToMilliseconds(ReadTimeText(end));
                item.duration = FormatMilliseconds(e > s ? e - s : 0);
                item.text = text;
                regrouped.Add(item);
                ++k;
            }
            runText.clear();
        };
        for (const TABLEITEM& seg : table) {
            const QString& label = seg.text;
            const bool delimiter = label == QStringLiteral("_") || label == QStringLiteral("[point]") ||
                                   label.contains(QLatin1String("end]"));
            if (delimiter) {
                close(seg, seg.start);
                continue;
            }
            // An empty interval of the file left a gap in the layer: that silence ends the run as a
            // pause mark would, at the end of the word before it.
            if (!runText.isEmpty() &&
                TruncateToMilliseconds(ReadTimeText(seg.start)) > TruncateToMilliseconds(ReadTimeText(runEnd)))
                close(model, runEnd);
            if (runText.isEmpty() || label.contains(QLatin1String("start]")))
                runStart = seg.start;
            model = seg;
            runEnd = seg.end;
            // A bracketed label adds no text, but runEnd has already moved to its end, so its time
            // counts as covered and not as a gap.
            if (label.contains(u'[') || label.contains(u']'))
                continue;
            runText += label.trimmed() + u' ';
            // Joins elisions and hyphenated parts as they are written: "l'" and "eau" give
            // "l'eau", "vient" and "-il" give "vient-il". Each word was added with a blank after
            // it, which these two replacements take out again.
            runText.replace(QStringLiteral("' "), QStringLiteral("'"));
            runText.replace(QStringLiteral(" -"), QStringLiteral("-"));
        }
        // The words after the last delimiter stay one segment, ending with the last word.
        if (!runText.isEmpty())
            close(model, runEnd);
        // No question is asked when regrouping would change no time or text. An empty accept
        // counts as consent here, unlike a missing m_confirmWordRegroup in ReadTextGrid.
        if (accept && !SameSegments(table, regrouped) && !accept(L, title)) {
            // Declined: the layer keeps its words, and the numbering goes on as before it.
            runText = keptRunText;
            runStart = keptRunStart;
            runEnd = keptRunEnd;
            k = keptK;
            continue;
        }
        table = regrouped;
    }
}
