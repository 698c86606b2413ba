/*
 * Rewrites transcription texts between encodings and notations. Repairs and phone conversions are
 * ordered replacement tables run by one shared routine, so their results depend on the order of
 * the rows as much as on the rows. The UTF-8 reader and the validity test share one sequence
 * decoder and therefore agree on what is well-formed. Entity decoding and the small text tests
 * stand on their own. No state is kept between calls.
 */
#include "corpus/text_conversions.h"

#include <span>

#include "platform/codepage.h"
#include "platform/message_box.h"

namespace {

// One step of a replacement list: every occurrence of from, scanning left to right without overlap,
// becomes to (empty: deleted).
struct Replacement {
    // Both texts end at their zero character. A row needs a non-empty from, since an empty one
    // would match at every position.
    const char16_t* from;
    const char16_t* to;
};

// UTF-8 read as Windows-1252, entities, stray line-end codes and tabs. Order matters: a later step sees
// what the earlier ones made (steps 30 and 32 repeat 17 and 11 for pairs that deleting "Â" joins).
constexpr Replacement kRepairImported[] = {
    {u"O\u00E0\u2122", u"O\u00D9"},
    {u"\u00E2\u20AC\u00A6", u""},
    {u"\u00C3\u00A9", u"\u00E9"},
    {u"\u00C3\u00A8", u"\u00E8"},
    {u"\u00C3\u00AA", u"\u00EA"},
    {u"\u00C3\u00AB", u"\u00EB"},
    {u"\u00C3\u0160", u"\u00CA"},
    {u"\u00C3\u00B2", u"\u00F2"},
    {u"\u00C3\u00A7", u"\u00E7"},
    {u"\u00C3\u2021", u"\u00C7"},
    {u"\u00E0\u02C6", u"\u00C8"},
    {u"\u00C3\u02C6", u"\u00C8"},
    {u"\u00C3\u00AE", u"\u00EE"},
    {u"\u00C3\u00AF", u"\u00EF"},
    {u"\u00C3\u00B4", u"\u00F4"},
    {u"\u00C3\u00B6", u"\u00F6"},
    {u"\u00E0\u00A3", u"\u00E3"},
    {u"\u00C3\u00B9", u"\u00F9"},
    {u"\u00C3\u00BB", u"\u00FB"},
    {u"\u00C3\u00BC", u"\u00FC"},
    {u"\u00C3\u00A2", u"\u00E2"},
    {u"\u00C2", u""},
    {u"\u00C0\u02C6", u"\u00C8"},
    {u"\u00E0\u00B3", u"\u00F3"},
    {u"\u00E0\u00B2", u"\u00F2"},
    {u"\u00E0\u00A1", u"\u00E1"},
    {u"\u00E0\u00B1\u00B3", u"\u00F1"},
    {u"\u00E0\u00AD", u"\u00ED"},
    {u"\u00E0\u00BA", u"\u00FA"},
    {u"\u00E0\u00A3", u"\u00E3"},
    {u"\u00E0\u2030", u"\u00C9"},
    {u"\u00E0\u02C6", u"\u00C8"},
    {u"\u00E0\u20AC", u"\u00C0"},
    {u"\u0192\u00B2", u""},
    {u"\u00C3", u"\u00E0"},
    {u"&amp;", u"&"},
    {u"&lt;", u""},
    {u"&gt;", u""},
    {u"0xd", u" "},
    {u"\t", u" "},
};

// No row produces a sequence that another row looks for, so the order is free here. The row ending
// in a plain blank consumes that blank along with the letter before it.
constexpr Replacement kRepairFrench[] = {
    {u"\u00C3\u00AE", u"\u00EE"}, {u"\u00C3\u00A8", u"\u00E8"}, {u"\u00C3\u00AA", u"\u00EA"},
    {u"\u00C3\u00A9", u"\u00E9"}, {u"\u00C3\u00A7", u"\u00E7"}, {u"\u00C3 ", u"\u00E0"},
    {u"\u00C3\u00AF", u"\u00EF"}, {u"\u00C3\u00B9", u"\u00F9"}, {u"\u00C5\u201C", u"\u0153"},
};

// Pinyin vowels with tone digits (pairs with 2 or 3 not listed stay) and the consonant clusters.
constexpr Replacement kPinyin[] = {
    {u"a0", u"a"},      {u"a1", u"a"},  {u"a2", u"\u0259"}, {u"a4", u"a"},        {u"e0", u"e"},
    {u"e1", u"y"},      {u"e4", u"e"},  {u"i0", u"i"},      {u"i1", u"i"},        {u"i4", u"\u026A"},
    {u"o0", u"\u0254"}, {u"o1", u"o"},  {u"o4", u"\u0254"}, {u"y0", u"i"},        {u"y1", u"\u025B"},
    {u"y4", u"\u1D7B"}, {u"u0", u"u "}, {u"u1", u"u"},      {u"u4", u"u"},        {u"zh", u"\u0290"},
    {u"sh", u"\u0283"}, {u"c", u"ts"},  {u"C", u"ts"},      {u"tsh", u"t\u0283"}, {u"sts", u"\u0283t\u0283"},
};

constexpr Replacement kDecoda[] = {
    {u"euf", u"\u0153"}, {u"ch", u"\u0283"},
    {u"ge", u"\u0292"},  {u"gn", u"\u014B"},
    {u"eh", u"\u025B"},  {u"eu", u"\u00F8"},
    {u"in", u"\u0207"},  {u"an", u"\u00E3"},
    {u"on", u"\u00F5"},  {u"un", u"\u0153\u0303~"},
    {u"oh", u"\u0254"},  {u"I", u"i"},
    {u"Y", u"y"},        {u"E", u"e"},
    {u"A", u"a"},        {u"O", u"\u0254"},
    {u"U", u"u"},        {u"swa", u"\u0259"},
};

constexpr Replacement kSampa[] = {
    {u"A", u"\u0251"},
    {u"{", u"\u00E6"},
    {u"6", u"\u0250"},
    {u"Q", u"\u0252"},
    {u"E", u"\u025B"},
    {u"2", u"\u00F8"},
    {u"3", u"\u025C"},
    {u"5", u"\u0259"},
    {u"I", u"\u026A"},
    {u"c", u"\u0254"},
    {u"7", u"\u00F8"},
    {u"9", u"\u0153"},
    {u"O", u"\u0276"},
    {u"U", u"\u028A"},
    {u"}", u"\u0289"},
    {u"V", u"\u028C"},
    {u"Y", u"\u028F"},
    {u"B", u"\u03B2"},
    {u"C", u"\u00E7"},
    {u"D", u"\u00F0"},
    {u"G", u"\u0263"},
    {u"L", u"\u028E"},
    {u"J", u"\u0272"},
    {u"N", u"\u014B"},
    {u"R", u"\u0281"},
    {u"S", u"\u0283"},
    {u"T", u"\u03B8"},
    {u"H", u"\u0265"},
    {u"Z", u"\u0292"},
    {u"?", u"\u0294"},
    {u"a~", u"\u00E3"},
    {u"e~", u"\u0207"},
    {u"o~", u"\u00F5"},
    {u"\u0153~", u"\u0153\u0303"},
    {u"\u0152~", u"\u0153\u0303"},
    {u"\u025B~", u"\u0207"},
    {u"\u0254~", u"\u00F5"},
    {u"\u0152", u"\u0153\u0303"},
    {u"\u0276~", u"\u0153\u0303"},
};

// The lengthening rows must run before the capitals are lowered. "i" becomes "i:" and "I" later
// becomes "i", which stays short; in the other order both would end as "i:". "O:" relies on the
// same chain: it becomes "o", which the later "o" row turns into "o:".
constexpr Replacement kCgn[] = {
    {u"S", u"\u0283"},
    {u"Z", u"\u0292"},
    {u"G", u"\u0263"},
    {u"N", u"\u014B"},
    {u"@", u"\u0259"},
    {u"E+", u"\u025Bj"},
    {u"Y+", u"\u0153\u0303j"},
    {u"A+", u"\u0254w"},
    {u"E:", u"\u025B"},
    {u"Y:", u"\u00F8"},
    {u"O:", u"o"},
    {u"E~", u"\u0207"},
    {u"A~", u"\u00E3"},
    {u"O~", u"\u00F5"},
    {u"Y~", u"\u0153\u0303~"},
    {u"\u0152", u"\u0254"},
    {u"E", u"e"},
    {u"i", u"i:"},
    {u"y", u"y:"},
    {u"e", u"e:"},
    {u"a", u"a:"},
    {u"o", u"o:"},
    {u"u", u"u:"},
    {u"I", u"i"},
    {u"Y", u"y"},
    {u"A", u"a"},
    {u"O", u"\u0254"},
    {u"U", u"u"},
    {u"2", u"\u00F8:"},
};

// "au" is replaced before "U" and "A" are lowered, so only a literal "au" becomes the diphthong;
// "aU" ends as plain "au".
constexpr Replacement kJson[] = {
    {u"<p:>", u" "},    {u"au", u"a\u028A\u032F"},
    {u"2:", u"\u00F8"}, {u"S", u"\u0283"},
    {u"Z", u"\u0292"},  {u"G", u"\u0263"},
    {u"N", u"\u014B"},  {u"Y", u"y"},
    {u"6", u"\u0259"},  {u"O", u"\u0254"},
    {u"U", u"u"},       {u"E", u"e"},
    {u"A", u"a"},       {u"C", u"x"},
    {u"@", u"\u0259"},
};

// The 24 first characters that make a phone a vowel.
constexpr char16_t kIpaVowels[] = {u'a',   u'e',   u'i',   u'o',   u'u',   u'y',   0x00E3, 0x00E6,
                                   0x00F5, 0x00F8, 0x0153, 0x01E3, 0x0207, 0x0250, 0x0251, 0x0254,
                                   0x0259, 0x025B, 0x025C, 0x026A, 0x0276, 0x0289, 0x028A, 0x028C};

// Each row works on the whole text left by the rows before it, but does not rescan its own output,
// so a row such as "i" to "i:" ends after one pass. Matching is case-sensitive, and the phone
// tables depend on that to tell "I" from "i".
QString ApplyTable(QString text, std::span<const Replacement> table)
{
    // Most labels hold none of the sequences: look before building the replacement texts.
    for (const Replacement& step : table) {
        const QStringView from(step.from);
        if (text.contains(from))
            text.replace(from.toString(), QString::fromUtf16(step.to));
    }
    return text;
}

// Expects a code point up to U+10FFFF, which both callers ensure.
void AppendCodePoint(QString& out, char32_t cp)
{
    // Above the 16-bit range a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose
    // upper bits give D83D and whose lower ten bits give DE00.
    if (cp >= 0x10000) {
        out.append(QChar(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10))));
        out.append(QChar(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))));
    } else {
        out.append(QChar(static_cast<char16_t>(cp)));
    }
}

// Length of the well-formed UTF-8 sequence at bytes[i], with its code point; 0 when the bytes there
// do not start one, and then bad holds the length of the maximal bad subpart (at least 1).
int DecodeUtf8Sequence(const QByteArray& bytes, qsizetype i, char32_t& cp, int& bad)
{
    const qsizetype n = bytes.size();
    // The caller must pass an index inside the bytes; only the following bytes are checked against
    // the end.
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    bad = 1;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    int length = 0;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    // C0 and C1 are left out because they could only start overlong forms; they fall through to
    // the rejection below, as do stray continuation bytes.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0)
            lo = 0xA0; // no overlong forms
        if (b0 == 0xED)
            hi = 0x9F; // no encoded surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        // A sequence cut off by the end of the data is rejected, with bad covering the part that
        // was present.
        if (i + k >= n)
            return 0;
        const auto b = static_cast<unsigned char>(bytes[i + k]);
        const unsigned char low = k == 1 ? lo : 0x80;
        const unsigned char high = k == 1 ? hi : 0xBF;
        if (b < low || b > high)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
        // Counts the bytes accepted so far. For E2 82 41 the third byte fails with bad = 2, so the
        // reader skips two bytes and still sees 41 as the letter "A".
        bad = k + 1;
    }
    return length;
}

bool ReadFourHexDigits(const QByteArray& bytes, qsizetype at, char32_t& value)
{
    if (at + 4 > bytes.size())
        return false;
    // The value is overwritten even when a later character fails, so it may be used only after a
    // true result.
    value = 0;
    for (int k = 0; k < 4; ++k) {
        const int d = CTextConversions::HexDigitValue(static_cast<unsigned char>(bytes[at + k]));
        if (d < 0)
            return false;
        value = value * 16 + static_cast<char32_t>(d);
    }
    return true;
}

} // namespace

// Steps can feed each other: "&amp;lt;" first becomes "&lt;", which the next step deletes. Angle
// bracket entities are dropped, not turned into brackets.
QString CTextConversions::RepairImportedText(QString text)
{
    return ApplyTable(std::move(text), kRepairImported);
}

QString CTextConversions::RepairFrenchAccents(QString text)
{
    return ApplyTable(std::move(text), kRepairFrench);
}

// Several switches may be set at once, and the first match in this order wins: with both the
// Decoda and the IPA switch on, the Decoda table is used. The CGN switch counts only together with
// the IPA one.
PhoneTable CTextConversions::SelectPhoneTable(const PHONECODESWITCHES& s)
{
    if (s.m_bPinyinPhones)
        return PhoneTable::Pinyin;
    if (s.m_bDecodaPhones)
        return PhoneTable::Decoda;
    if (s.m_bIpa)
        return s.m_bCgn ? PhoneTable::Cgn : PhoneTable::Sampa;
    if (s.m_bJsonPhones)
        return PhoneTable::Json;
    return PhoneTable::None;
}

// At most one table is applied; with no table selected the text comes back unchanged.
QString CTextConversions::ConvertPhoneCodesToIpa(QString text, const PHONECODESWITCHES& switches)
{
    switch (SelectPhoneTable(switches)) {
    case PhoneTable::Pinyin:
        return ApplyTable(std::move(text), kPinyin);
    case PhoneTable::Decoda:
        return ApplyTable(std::move(text), kDecoda);
    case PhoneTable::Sampa:
        return ApplyTable(std::move(text), kSampa);
    case PhoneTable::Cgn:
        return ApplyTable(std::move(text), kCgn);
    case PhoneTable::Json:
        return ApplyTable(std::move(text), kJson);
    case PhoneTable::None:
        break;
    }
    return text;
}

// The callers in this class treat a negative result as "not a hexadecimal digit".
int CTextConversions::HexDigitValue(char16_t c)
{
    return qv::HexDigitValue(c);
}

QString CTextConversions::DecodeHexEntities(QString text)
{
    qsizetype pos = 0;
    for (;;) {
        const qsizetype amp = text.indexOf(QStringLiteral("&#x"), pos);
        if (amp < 0)
            break;
        const qsizetype semi = text.indexOf(u';', amp + 3);
        // Moving past the opening now means that an entity rejected below stays in the text as
        // written and the search still advances.
        pos = amp + 3;
        // With no semicolon from here on, no later entity can be complete either, so the search
        // ends.
        if (semi < 0)
            break;
        const qsizetype digits = semi - (amp + 3);
        // Six digits are enough for 10FFFF and keep the value within 24 bits, so the sum below
        // cannot overflow.
        if (digits < 1 || digits > 6)
            continue;
        char32_t value = 0;
        bool ok = true;
        for (qsizetype k = amp + 3; k < semi && ok; ++k) {
            const int d = HexDigitValue(text[k].unicode());
            ok = d >= 0;
            value = value * 16 + static_cast<char32_t>(d < 0 ? 0 : d);
        }
        // Zero, lone surrogates and values beyond Unicode have no character to stand for, so their
        // entities remain as text.
        if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            continue;
        QString ch;
        AppendCodePoint(ch, value);
        text.replace(amp, semi - amp + 1, ch);
        // Resuming after the inserted character prevents double decoding: "&#x26;#x41;" becomes
        // "&#x41;" and stays so.
        pos = amp + ch.size();
    }
    return text;
}

QString CTextConversions::DecodeTwoDigitEntities(QString text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        // Both digit positions must exist; the closing character may be missing, in which case the
        // jump of six simply ends the loop.
        if (text[i] == u'&' && i + 1 < n && text[i + 1] == u'#' && i + 4 < n) {
            // "&#", one character (normally "x"), two digits, one more (normally ";").
            const auto digit = [](QChar c) {
                const int d = HexDigitValue(c.unicode());
                return (d >= 0 && !(c >= u'A' && c <= u'F')) ? d : static_cast<int>(c.unicode());
            };
            const int value = (digit(text[i + 3]) * 16 + digit(text[i + 4])) & 0xFFFF;
            out.append(QChar(static_cast<char16_t>(value)));
            i += 6;
            continue;
        }
        out.append(text[i]);
        ++i;
    }
    // Completes the four-digit apostrophe entity "&#x2019;": the loop reads its digits 2 and 0 as
    // a blank (32), skips six characters and copies the remaining "9;", which leaves " 9;" here.
    out.replace(QStringLiteral(" 9;"), QStringLiteral("'"));
    return out;
}

QString CTextConversions::Utf8ToWide(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        if (bytes[i] == '\\' && i + 1 < n && bytes[i + 1] == 'u') {
            char32_t value = 0;
            if (ReadFourHexDigits(bytes, i + 2, value)) {
                out.append(QChar(static_cast<char16_t>(value)));
                i += 6;
                continue;
            }
        }
        char32_t cp = 0;
        int bad = 1;
        const int length = DecodeUtf8Sequence(bytes, i, cp, bad);
        if (length == 0) {
            // One replacement character stands for the whole bad part, and since bad is at least 1
            // the loop moves on.
            out.append(QChar(char16_t(0xFFFD)));
            i += bad;
            continue;
        }
        AppendCodePoint(out, cp);
        i += length;
    }
    return out;
}

// Empty input counts as valid, and so does pure ASCII. Backslash escapes get no special treatment
// here, unlike in the conversion above.
bool CTextConversions::IsValidUtf8(const QByteArray& bytes)
{
    char32_t cp = 0;
    int bad = 1;
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = DecodeUtf8Sequence(bytes, i, cp, bad);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

QByteArray CTextConversions::WideToUtf8(const QString& text)
{
    // Empty text brings up a message box, so a caller that expects empty lines must test for them
    // before calling.
    if (text.isEmpty()) {
        qv::QvMessageBox(QStringLiteral("Text line is empty!"), qv::MB_OK);
        return QByteArray();
    }
    QByteArray out;
    // Three bytes per UTF-16 unit is the upper bound: a surrogate pair takes four bytes for its
    // two units.
    out.reserve(text.size() * 3);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            // A surrogate without its partner has no UTF-8 form and is written as the replacement
            // character.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.append(static_cast<char>(c));
        } else if (c < 0x800) {
            // For U+00E9 the upper bits give C3 and the lower six give A9. The longer forms below
            // split the value the same way, six bits per following byte.
            out.append(static_cast<char>(0xC0 | (c >> 6)));
            out.append(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.append(static_cast<char>(0xE0 | (c >> 12)));
            out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.append(static_cast<char>(0xF0 | (c >> 18)));
            out.append(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The first character other than a tilde decides: "~a" is a vowel, "ta" is not. Empty text, or
// tildes alone, gives false.
bool CTextConversions::IsIpaVowel(const QString& text)
{
    for (QChar ch : text) {
        if (ch == u'~')
            continue;
        for (char16_t v : kIpaVowels)
            if (ch.unicode() == v)
                return true;
        return false;
    }
    return false;
}

// Blanks, tabs and other control codes do not count as visible, but a no-break space (160) does.
bool CTextConversions::HasVisibleCharacter(const QString& text)
{
    for (QChar ch : text)
        if (ch.unicode() > 32)
            return true;
    return false;
}

// Only the first occurrence of each sign is compared. "[a,b]" passes with positions 0, 2 and 4,
// while "x, [a,b]" fails because its first comma precedes the bracket. Text around the brackets is
// allowed.
bool CTextConversions::IsBracketedPair(const QString& text)
{
    const qsizetype open = text.indexOf(u'[');
    const qsizetype comma = text.indexOf(u',');
    const qsizetype close = text.indexOf(u']');
    return open >= 0 && comma >= 0 && close >= 0 && open < comma && comma < close;
}

void CTextConversions::CopyBufferSpan(QString& destination, const QString& source, int start, int count)
{
    // An unusable span empties the destination, so no earlier content survives there.
    if (count <= 0 || start < 0 || start >= source.size()) {
        destination.clear();
        return;
    }
    // A count reaching past the end is cut short: from 10 characters, start 8 and count 5 give the
    // last two.
    destination = source.mid(start, count);
}
