/*
 * Reads and writes the grammar text and looks stress-group patterns up in it. In memory the
 * grammar is one string with LF line ends, which Load produces and Save turns back into CR LF.
 * Matches and AddPattern both build their pattern with Pattern, so a group that was added matches
 * from then on.
 */
#include "search/grammar_file.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include "platform/rtf_store.h"

QString CGrammarFile::DecodeGrammar(const QByteArray& bytes)
{
    QString text;
    if (qv::RtfStore::IsRtf(bytes)) {
        text = qv::RtfStore::FromRtf(bytes);
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        if (utf8.hasError()) {
            text = QString::fromLatin1(bytes);
            // Windows-1252 differs from Latin-1 only in 0x80..0x9F, which grammar codes do not use.
        }
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
    }
    // Pairs go first; otherwise the next step would make two line ends of each CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

bool CGrammarFile::Load(const QString& path, QString& grammar, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.size() > kMaxBytes) {
        if (error)
            *error = QStringLiteral("The grammar file is too large.");
        return false;
    }
    grammar = DecodeGrammar(file.readAll());
    return true;
}

bool CGrammarFile::Save(const QString& path, const QString& grammar, QString* error)
{
    QString text = grammar;
    // Brings any CR LF down to LF first, so that the next step cannot write CR CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QSaveFile file(path);
    // commit is reached only when opening and writing succeeded; without it the file already at
    // path stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString CGrammarFile::Pattern(const QStringList& categories)
{
    // The slashes keep a group from matching part of a longer one: "/DETNOM/" does not occur in
    // "/DETNOMADJ/". Since nothing separates the categories, "AB" + "C" and "A" + "BC" give the
    // same pattern.
    return u'/' + categories.join(QString()) + u'/';
}

bool CGrammarFile::Matches(const QString& grammar, const QStringList& categories)
{
    return grammar.contains(Pattern(categories));
}

bool CGrammarFile::AddPattern(QString& grammar, const QStringList& categories)
{
    const QString pattern = Pattern(categories);
    if (grammar.contains(pattern))
        return false;
    // A last line without a line end is closed first, so that the pattern gets a line of its own.
    if (!grammar.isEmpty() && !grammar.endsWith(u'\n'))
        grammar.append(u'\n');
    grammar.append(pattern + u'\n');
    return true;
}
