/*
 * Turns the bytes of a grammar file into text with plain line feeds, and writes such text back as
 * UTF-8. ReadGrammarFile loads the whole file and hands it to GrammarTextFromBytes, which chooses
 * between rich text, UTF-8 and Windows-1252. RichTextToPlain walks rich text once, with a stack
 * that holds the settings of the open groups. The source format is not remembered, so rich text
 * that is read and then written becomes plain text.
 */
#include "annotation/grammar_file.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <vector>

#include "corpus/text_conversions.h"
#include "platform/codepage.h"

namespace {

constexpr qint64 kMaxGrammarBytes = 16 * 1024 * 1024;

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The text of a rich-text document: groups of fonts, colours, styles and other destinations are
// skipped, \par and \line end lines, \'hh and \uN give their characters.
QString RichTextToPlain(const QByteArray& b)
{
    QString out;
    // Settings that hold inside one pair of braces: an opening brace copies them from the
    // enclosing group, and the closing brace brings the old ones back.
    struct Group {
        bool skip;
        int unicodeSkip;
    };
    std::vector<Group> stack{{false, 1}};
    int pendingSkip = 0;
    const qsizetype n = b.size();
    for (qsizetype i = 0; i < n;) {
        const char c = b[i];
        Group& g = stack.back();
        if (c == '{') {
            if (stack.size() > 256) // deeper nesting is not text
                return out;
            stack.push_back(g);
            ++i;
            continue;
        }
        if (c == '}') {
            if (stack.size() > 1)
                stack.pop_back();
            ++i;
            continue;
        }
        // Raw line breaks in rich text are only layout of the source; real ones come from \par and
        // \line.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            if (pendingSkip > 0)
                --pendingSkip;
            else if (!g.skip)
                out += qv::FromWindows1252(QByteArray(1, c));
            ++i;
            continue;
        }
        // A control symbol or word.
        if (i + 1 >= n)
            break;
        const char d = b[i + 1];
        if (d == '\\' || d == '{' || d == '}') {
            if (!g.skip)
                out += QChar(uchar(d));
            i += 2;
            continue;
        }
        if (d == '\'') {
            const int h1 = i + 2 < n ? HexValue(b[i + 2]) : -1;
            const int h2 = i + 3 < n ? HexValue(b[i + 3]) : -1;
            // Only the backslash and quote are passed at first; the two digits follow if both are
            // valid. For \'e9 the byte is 14 * 16 + 9 = 233, which Windows-1252 decodes as é.
            i += 2;
            if (h1 >= 0 && h2 >= 0) {
                i += 2;
                if (pendingSkip > 0)
                    --pendingSkip;
                else if (!g.skip)
                    out += qv::FromWindows1252(QByteArray(1, char(h1 * 16 + h2)));
            }
            continue;
        }
        if (d == '*') {
            // \* marks a destination that a reader may ignore, so the rest of this group is
            // dropped.
            g.skip = true;
            i += 2;
            continue;
        }
        qsizetype j = i + 1;
        QByteArray word;
        while (j < n && ((b[j] >= 'a' && b[j] <= 'z') || (b[j] >= 'A' && b[j] <= 'Z')) && word.size() < 32)
            word += b[j++];
        if (word.isEmpty()) { // another control symbol: dropped
            i += 2;
            continue;
        }
        bool negative = false;
        if (j < n && b[j] == '-') {
            negative = true;
            ++j;
        }
        long long value = 0;
        bool hasValue = false;
        while (j < n && b[j] >= '0' && b[j] <= '9') {
            // The value stops growing here while the remaining digits are still consumed, so a
            // long number neither overflows nor leaks into the text.
            if (value < 1000000000)
                value = value * 10 + (b[j] - '0');
            hasValue = true;
            ++j;
        }
        if (negative)
            value = -value;
        // One blank after a control word ends the word and is not text; a second blank would be.
        if (j < n && b[j] == ' ')
            ++j;
        i = j;
        if (word == "par" || word == "line") {
            if (!g.skip)
                out += u'\n';
        } else if (word == "tab") {
            if (!g.skip)
                out += u'\t';
        } else if (word == "u" && hasValue) {
            const int code = int(value < 0 ? value + 65536 : value) & 0xFFFF;
            if (!g.skip)
                out += QChar(char16_t(code));
            pendingSkip = g.unicodeSkip;
        } else if (word == "uc" && hasValue) {
            g.unicodeSkip = int(std::clamp<long long>(value, 0, 8));
        } else if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info" ||
                   word == "pict" || word == "header" || word == "footer") {
            g.skip = true;
        }
    }
    return out;
}

} // namespace

QString GrammarTextFromBytes(const QByteArray& bytes)
{
    QString text;
    // Rich text is tested first because it is usually pure ASCII and would pass as UTF-8.
    // Windows-1252 comes last, as the fallback for bytes that are not valid UTF-8.
    if (bytes.startsWith("{\\rtf"))
        text = RichTextToPlain(bytes);
    else if (CTextConversions::IsValidUtf8(bytes))
        text = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    else
        text = qv::FromWindows1252(bytes);
    // Pairs must be replaced before single carriage returns, or each pair would become two line
    // feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

bool ReadGrammarFile(const QString& path, QString& text, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("The grammar file %1 cannot be opened: %2").arg(path, f.errorString());
        return false;
    }
    if (f.size() > kMaxGrammarBytes) {
        error = QStringLiteral("The grammar file %1 is too large to be a grammar.").arg(path);
        return false;
    }
    const QByteArray bytes = f.readAll();
    // readAll has no failure result of its own, so the device's error state must be asked before
    // the bytes are used.
    if (f.error() != QFileDevice::NoError) {
        error = QStringLiteral("The grammar file %1 cannot be read: %2").arg(path, f.errorString());
        return false;
    }
    text = GrammarTextFromBytes(bytes);
    return true;
}

bool WriteGrammarFile(const QString& path, const QString& text, QString& error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("The grammar file %1 cannot be written: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    // The old file is replaced only by commit, which is reached after every byte was written.
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        error = QStringLiteral("The grammar file %1 cannot be written: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}
