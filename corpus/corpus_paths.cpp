/*
 * Checks names read from files and turns them into paths by string work alone, without touching
 * the disk. The path builder runs the check first, so a refused name comes back as an empty
 * string.
 */
#include "corpus/corpus_paths.h"

#include <QDir>
#include <QStringList>

namespace corpus {

bool IsSafeRelativeName(const QString& name)
{
    if (name.isEmpty() || name.contains(QChar(u'\0')))
        return false;
    QString slashed = name;
    slashed.replace(u'\\', u'/');
    // A colon in second place refuses "C:notes.wav" as well as "C:/notes.wav".
    if (slashed.startsWith(u'/') || (slashed.size() >= 2 && slashed[1] == u':'))
        return false;
    const QStringList parts = slashed.split(u'/');
    for (const QString& part : parts)
        if (part == QStringLiteral(".."))
            return false;
    // "sub/" splits into "sub" and an empty last part, so a name ending in a separator is refused.
    return !parts.back().isEmpty();
}

QString PathInsideFolder(const QString& folder, const QString& name)
{
    if (!IsSafeRelativeName(name))
        return QString();
    QString slashed = name;
    slashed.replace(u'\\', u'/');
    QString base = folder;
    base.replace(u'\\', u'/');
    if (base.isEmpty())
        base = QStringLiteral(".");
    if (!base.endsWith(u'/'))
        base += u'/';
    return QDir::cleanPath(base + slashed);
}

QString UnsafeNameMessage(const QString& name)
{
    return QStringLiteral("The file names \"%1\", which lies outside the transcription's folder: it is not "
                          "opened.")
        .arg(name.left(200));
}

} // namespace corpus
