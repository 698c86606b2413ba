/*
 * Picks the entries of a folder to convert and derives the output path for each, from the names
 * alone. Both path functions guard against an output that would replace its own source: one adds a
 * second extension, the other returns an empty path.
 */
#include "corpus/coral_rom_batch.h"

#include <QFileInfo>

#include "corpus/textgrid_writer.h"

namespace corpus {

QStringList CoralRomBatchEntries(const QStringList& entries, const QString& extension)
{
    QStringList taken;
    if (extension.isEmpty())
        return taken;
    const QString ending = QLatin1Char('.') + extension;
    // The length test leaves out a file named just ".xml", which has no stem.
    for (const QString& name : entries)
        if (name != QStringLiteral(".") && name != QStringLiteral("..") && name.endsWith(ending) &&
            name.size() > ending.size())
            taken.append(name);
    return taken;
}

QString CoralRomRtfPath(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return path + QStringLiteral(".rtf");
    const QString suffix = name.mid(dot + 1);
    const QString stem = path.left(path.size() - suffix.size());
    if (suffix == QStringLiteral("XML"))
        return stem + QStringLiteral("RTF");
    // A source "a.rtf" gives "a.rtf.rtf", since swapping the extension would name the source
    // itself.
    if (suffix.compare(QStringLiteral("rtf"), Qt::CaseInsensitive) == 0)
        return path + QStringLiteral(".rtf");
    return stem + QStringLiteral("rtf");
}

QString CoralRomTextGridPath(const QString& path)
{
    const QString out = CTextGridWriter::TextGridSavePath(path);
    // Case is ignored because "a.textgrid" and "a.TextGrid" are one file on Windows.
    return out.compare(path, Qt::CaseInsensitive) == 0 ? QString() : out;
}

} // namespace corpus
