#include "app/macro_text.h"

#include <QSaveFile>
#include <cerrno>
#include <cstring>

#include "platform/rtf_store.h"

namespace {

bool IsEscapable(QChar c)
{
    return c == u'"' || c == u';';
}

QString EscapeField(QStringView field)
{
    QString out;
    out.reserve(field.size() + 8);
    qsizetype i = 0;
    while (i < field.size()) {
        if (field[i] == u'\\') {
            qsizetype run = 0;
            while (i + run < field.size() && field[i + run] == u'\\')
                ++run;
            // A run that a quote, a semicolon or the end of the field follows would be read as an
            // escape: it is doubled. Other runs are written as they are.
            const bool doubled = i + run >= field.size() || IsEscapable(field[i + run]);
            out.append(QString(doubled ? 2 * run : run, u'\\'));
            i += run;
            continue;
        }
        if (IsEscapable(field[i]))
            out += u'\\';
        out += field[i];
        ++i;
    }
    return out;
}

QString UnescapeField(QStringView field)
{
    QString out;
    out.reserve(field.size());
    qsizetype i = 0;
    while (i < field.size()) {
        if (field[i] != u'\\') {
            out += field[i];
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (i + run < field.size() && field[i + run] == u'\\')
            ++run;
        const qsizetype next = i + run;
        if (next >= field.size() || IsEscapable(field[next])) {
            out.append(QString(run / 2, u'\\'));
            if (next < field.size()) {
                // An odd run escapes the character; an even one leaves it as it stands.
                out += field[next];
                i = next + 1;
            } else {
                i = next;
            }
        } else {
            out.append(QString(run, u'\\'));
            i = next;
        }
    }
    return out;
}

// Marks the quotes and semicolons that an odd run of backslashes escapes.
std::vector<bool> EscapedPositions(const QString& text)
{
    std::vector<bool> escaped(static_cast<size_t>(text.size()), false);
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\') {
            ++run;
            continue;
        }
        if (IsEscapable(c) && run % 2 == 1)
            escaped[static_cast<size_t>(i)] = true;
        run = 0;
    }
    return escaped;
}

} // namespace

QString FormatMacroStep(const QString& page, const QString& command, const QString& argument)
{
    QString line = u'"' + EscapeField(page) + QStringLiteral("\"+\"") + EscapeField(command);
    if (!argument.isEmpty())
        line += QStringLiteral("\":\"") + EscapeField(argument);
    line += QStringLiteral("\";\r\n");
    return line;
}

std::vector<MacroStep> ParseMacroText(const QString& text)
{
    std::vector<MacroStep> steps;
    const std::vector<bool> escaped = EscapedPositions(text);
    const qsizetype n = text.size();
    const auto isQuote = [&](qsizetype i) { return text[i] == u'"' && !escaped[static_cast<size_t>(i)]; };
    // A delimiter of three characters: an unescaped quote, the middle character, a quote.
    const auto isDelimiter = [&](qsizetype i, char16_t middle) {
        return i + 2 < n && isQuote(i) && text[i + 1] == middle && text[i + 2] == u'"';
    };

    qsizetype pos = 0;
    while (pos < n) {
        qsizetype q = pos;
        while (q < n && !isQuote(q))
            ++q;
        if (q >= n)
            break;
        qsizetype e = q;
        while (e + 1 < n && !(isQuote(e) && text[e + 1] == u';'))
            ++e;
        if (e + 1 >= n)
            break;
        // The separators are looked for only inside this step, after the opening quote, so that
        // a page key "+" or ":" and a command ":" are read as they were written.
        qsizetype p = q + 1;
        while (p + 2 < e && !isDelimiter(p, u'+'))
            ++p;
        if (p + 2 < e) {
            qsizetype c = p + 3;
            while (c + 2 < e && !isDelimiter(c, u':'))
                ++c;
            const QStringView view(text);
            const QString page = UnescapeField(view.mid(q + 1, p - q - 1));
            if (c + 2 < e)
                steps.push_back({page, UnescapeField(view.mid(p + 3, c - p - 3)),
                                 UnescapeField(view.mid(c + 3, e - c - 3))});
            else
                steps.push_back({page, UnescapeField(view.mid(p + 3, e - p - 3)), QString()});
        }
        pos = e + 1;
    }
    return steps;
}

bool ReadMacroFile(const QString& path, QString& text, QString& error)
{
    QString read;
    if (!qv::RtfStore::Load(path, read, &error))
        return false;
    // Text that is not RTF counts up to its first zero character, as 8-bit text files do.
    const qsizetype zero = read.indexOf(QChar(0));
    if (zero >= 0)
        read.truncate(zero);
    text = read;
    return true;
}

bool WriteMacroFile(const QString& path, const QString& text, QString& error)
{
    QString stored = text;
    const qsizetype zero = stored.indexOf(QChar(0));
    if (zero >= 0)
        stored.truncate(zero);
    const QByteArray bytes = qv::RtfStore::ToRtf(stored);

    // The reason of a failure is the system's: QSaveFile reports some failures without one.
    const auto fail = [&error](const QSaveFile& file, int systemError) {
        error = file.errorString();
        if ((error.isEmpty() || error == QLatin1String("Unknown error")) && systemError != 0)
            error = QString::fromLocal8Bit(std::strerror(systemError));
        if (error.isEmpty())
            error = QStringLiteral("The file could not be written.");
        return false;
    };
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return fail(file, errno);
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        const bool result = fail(file, errno);
        file.cancelWriting();
        return result;
    }
    errno = 0;
    if (!file.commit())
        return fail(file, errno);
    return true;
}
