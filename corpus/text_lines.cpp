/*
 * Cuts a text into lines with one forward scan, and separately rewrites CR LF as LF; neither
 * function keeps state.
 */
#include "corpus/text_lines.h"

QStringList SplitTextLines(const QString& text)
{
    QStringList lines;
    qsizetype begin = 0;
    while (begin < text.size()) {
        qsizetype feed = text.indexOf(u'\n', begin);
        const qsizetype next = feed < 0 ? text.size() : feed + 1;
        if (feed < 0)
            feed = text.size();
        qsizetype end = feed;
        // Only one carriage return goes: "a\r\r\n" gives "a\r". The first test protects an empty
        // line.
        if (end > begin && text[end - 1] == u'\r')
            --end;
        lines.append(text.mid(begin, end - begin));
        begin = next;
    }
    return lines;
}

QString UnixLineEnds(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}
