/*
 * Turns RTF bytes into plain text with one LETTERFORMAT per character, and finds the formats that
 * belong to a line shown without its tags. ReadRtfLetterFormats walks the bytes once, keeping a
 * stack of group states; the top one decides how a character is formatted and whether it is kept
 * at all. WithoutLessonTags drops the angle-bracket tags from that result, and FormatsOfShownLine
 * searches what remains. Throughout, text and formats must grow together, because a position in
 * one is used as an index into the other.
 */
#include "lessons/rtf_letter_formats.h"

#include <algorithm>

#include "platform/codepage.h"

namespace {

// What a brace group inherits and restores: "{" pushes a copy of the state, "}" drops it, so a
// change made inside a group ends with it.
struct GroupState {
    LETTERFORMAT format;
    // Position in the colour table, -1 for none. It is turned into a colour only when a character
    // is stored.
    int colourIndex = -1;
    bool skip = false; // a destination whose text is not shown
    bool colourTable = false;
    int unicodeSkip = 1; // characters after \uN standing in for it
};

constexpr int kMaxDepth = 512;
constexpr int kMaxWord = 32;

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsSkippedDestination(const QByteArray& word)
{
    static const char* const kSkipped[] = {
        "fonttbl",           "stylesheet", "info",      "pict",      "header",    "footer",
        "headerl",           "headerr",    "footerl",   "footerr",   "object",    "listtable",
        "listoverridetable", "rsidtbl",    "generator", "themedata", "datastore", "latentstyles",
        "filetbl",           "revtbl",     "xmlnstbl",  "mmathPr",   "fldinst"};
    // Compares contents, case-sensitively, so "mmathPr" matches only in that spelling.
    return std::any_of(std::begin(kSkipped), std::end(kSkipped),
                       [&word](const char* s) { return word == s; });
}

} // namespace

FORMATTEDTEXT ReadRtfLetterFormats(const QByteArray& rtf)
{
    FORMATTEDTEXT out;
    // Starts with one state for text outside any group. It is never popped, so back() is valid
    // even with surplus closing braces.
    std::vector<GroupState> stack(1);
    std::vector<uint32_t> colours;
    uint32_t red = 0, green = 0, blue = 0;
    int overflowDepth = 0; // groups opened beyond kMaxDepth share the innermost state
    int pendingSkip = 0;   // characters still standing in for the last \uN
    auto put = [&](QChar c) {
        GroupState& g = stack.back();
        if (g.skip || g.colourTable)
            return;
        LETTERFORMAT f = g.format;
        // An index beyond the table read so far counts as no colour, which also covers a damaged
        // or absent table.
        f.hasColour = g.colourIndex >= 0 && size_t(g.colourIndex) < colours.size();
        f.colour = f.hasColour ? colours[size_t(g.colourIndex)] : 0;
        out.text.append(c);
        out.formats.push_back(f);
    };
    const qsizetype n = rtf.size();
    for (qsizetype i = 0; i < n;) {
        const char c = rtf[i];
        if (c == '{') {
            if (stack.size() < size_t(kMaxDepth))
                stack.push_back(stack.back());
            else
                ++overflowDepth;
            ++i;
            continue;
        }
        if (c == '}') {
            // Surplus levels are closed first, which keeps the braces paired with the states that
            // were really pushed.
            if (overflowDepth > 0)
                --overflowDepth;
            else if (stack.size() > 1)
                stack.pop_back();
            pendingSkip = 0;
            ++i;
            continue;
        }
        // Bare line breaks only wrap the RTF source; line breaks in the text come from control
        // words.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            if (pendingSkip > 0)
                --pendingSkip;
            else if (stack.back().colourTable && c == ';') {
                // Each semicolon ends one entry, with red in the lowest byte: red 255, green 128,
                // blue 0 gives 255 + 32768 = 33023. The parts are then cleared, so a component
                // missing from the next entry is 0.
                colours.push_back(red | green << 8 | blue << 16);
                red = green = blue = 0;
            } else
                put(QChar(uchar(c)));
            ++i;
            continue;
        }
        // A control word or symbol.
        ++i;
        if (i >= n)
            break;
        const char s = rtf[i];
        if (s == '\'') {
            const int hi = i + 1 < n ? qv::HexDigitValue(rtf[i + 1]) : -1;
            const int lo = i + 2 < n ? qv::HexDigitValue(rtf[i + 2]) : -1;
            // Steps over the quote and only the valid digits. For \'e9 that is 3 characters and
            // the code is 14 x 16 + 9 = 233; with a bad first digit, that character is read again
            // as ordinary input.
            i += 1 + (hi >= 0 ? 1 : 0) + (hi >= 0 && lo >= 0 ? 1 : 0);
            if (pendingSkip > 0)
                --pendingSkip;
            else if (hi >= 0 && lo >= 0)
                put(QChar(ushort(hi * 16 + lo)));
            continue;
        }
        if (!IsLetter(s)) {
            ++i;
            // Marks the whole group as hidden; the flag goes when the group is popped. Symbols not
            // handled here are consumed without output.
            if (s == '*')
                stack.back().skip = true;
            else if (s == '\\' || s == '{' || s == '}')
                put(QChar(uchar(s)));
            else if (s == '~')
                put(QChar(0xA0));
            else if (s == '\r' || s == '\n')
                put(u'\n');
            continue;
        }
        QByteArray word;
        while (i < n && IsLetter(rtf[i]) && word.size() < kMaxWord)
            word.append(rtf[i++]);
        while (i < n && IsLetter(rtf[i]))
            ++i; // an overlong word is cut
        bool hasParam = false, negative = false;
        int64_t param = 0;
        // A minus belongs to the word only when a digit follows; otherwise it stays in the input
        // as text.
        if (i < n && rtf[i] == '-' && i + 1 < n && IsDigit(rtf[i + 1])) {
            negative = true;
            ++i;
        }
        while (i < n && IsDigit(rtf[i])) {
            hasParam = true;
            // Further digits are consumed but ignored once the value reaches 100000000, so it
            // can't exceed 999999999 however long the number is.
            if (param < 100000000)
                param = param * 10 + (rtf[i] - '0');
            ++i;
        }
        if (negative)
            param = -param;
        // One space ends the control word and is not text; a second one would be kept.
        if (i < n && rtf[i] == ' ')
            ++i;
        GroupState& g = stack.back();
        if (word == "par" || word == "line")
            put(u'\n');
        else if (word == "tab")
            put(u'\t');
        else if (word == "i")
            g.format.italic = !hasParam || param != 0;
        else if (word == "ul")
            g.format.underline = !hasParam || param != 0;
        else if (word == "ulnone")
            g.format.underline = false;
        else if (word == "cf")
            g.colourIndex = hasParam ? int(std::clamp<int64_t>(param, -1, 1 << 20)) : -1;
        else if (word == "plain") {
            g.format = LETTERFORMAT{};
            g.colourIndex = -1;
        } else if (word == "colortbl") {
            g.colourTable = true;
            colours.clear();
            red = green = blue = 0;
        } else if (word == "red")
            red = uint32_t(std::clamp<int64_t>(param, 0, 255));
        else if (word == "green")
            green = uint32_t(std::clamp<int64_t>(param, 0, 255));
        else if (word == "blue")
            blue = uint32_t(std::clamp<int64_t>(param, 0, 255));
        else if (word == "uc")
            g.unicodeSkip = int(std::clamp<int64_t>(param, 0, 8));
        else if (word == "u" && hasParam) {
            // RTF writes codes above 32767 as negative numbers: -3913 becomes 65536 - 3913 =
            // 61623.
            const int64_t code = param < 0 ? param + 65536 : param;
            if (code >= 0 && code <= 0xFFFF)
                put(QChar(ushort(code)));
            pendingSkip = g.unicodeSkip;
        } else if (IsSkippedDestination(word))
            g.skip = true;
    }
    return out;
}

FORMATTEDTEXT WithoutLessonTags(const FORMATTEDTEXT& text)
{
    FORMATTEDTEXT out;
    // An unclosed "<" drops everything after it, and a stray ">" is dropped by itself.
    bool inTag = false;
    for (qsizetype i = 0; i < text.text.size(); ++i) {
        const QChar c = text.text[i];
        if (c == u'<') {
            inTag = true;
            continue;
        }
        if (c == u'>') {
            inTag = false;
            continue;
        }
        if (inTag)
            continue;
        out.text.append(c);
        // A missing format becomes a default one, so the output has as many formats as characters.
        out.formats.push_back(size_t(i) < text.formats.size() ? text.formats[size_t(i)] : LETTERFORMAT{});
    }
    return out;
}

std::vector<LETTERFORMAT> FormatsOfShownLine(const FORMATTEDTEXT& text, const QString& shown)
{
    if (shown.isEmpty())
        return {};
    const FORMATTEDTEXT plain = WithoutLessonTags(text);
    // The first match counts, so a line that occurs twice gets the formats of its first
    // occurrence. No match gives an empty result, otherwise there is one format per character of
    // shown.
    const qsizetype base = plain.text.indexOf(shown);
    if (base < 0 || size_t(base + shown.size()) > plain.formats.size())
        return {};
    return {plain.formats.begin() + base, plain.formats.begin() + base + shown.size()};
}
