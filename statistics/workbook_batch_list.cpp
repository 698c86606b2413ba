/*
 * Reads the sound list that drives a batch and turns its names into paths. ReadBatchList gives the
 * raw names, ResolveListedPath admits one only if it stays inside the workbook's folder, and
 * BatchOutputBeside derives output names from a sound path.
 */
#include "statistics/workbook_batch_list.h"

#include <QDir>
#include <QFileInfo>

#include "platform/excel_dispatch.h"
#include "statistics/workbook_lists.h"

std::vector<BatchListRow> ReadBatchList(const qv::CExcelWorksheet& sheet, bool skipHeader)
{
    std::vector<BatchListRow> rows;
    for (int r = 1; r <= kWorkbookListRows; ++r) {
        const QString sound = sheet.Value(r, 1);
        if (sound.isEmpty())
            break;
        // Skipping does not renumber: with a header in row 1 the first entry still carries row 2.
        if (skipHeader && sound == QStringLiteral("Column1"))
            continue;
        rows.push_back({r, sound, sheet.Value(r, 2)});
    }
    return rows;
}

QString ResolveListedPath(const QString& folder, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || QDir::isAbsolutePath(trimmed) || trimmed.startsWith(u'\\'))
        return QString();
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString normalised = trimmed;
    normalised.replace(u'\\', u'/');
    const QString candidate = QDir::cleanPath(root + u'/' + normalised);
    // The added slash makes whole folder names compare: with root "/a/b", the name "../bc/x"
    // becomes "/a/bc/x" and is refused.
    if (!candidate.startsWith(root + u'/'))
        return QString();
    // A link inside the folder may still point elsewhere: the nearest existing part of the path,
    // links resolved, must lie in the folder too.
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    QString existing = candidate;
    // canonicalFilePath is empty for a missing file, so the climb goes up to a part that exists.
    while (!existing.isEmpty() && existing != root && !QFileInfo::exists(existing))
        existing = QFileInfo(existing).path();
    const QString real = QFileInfo(existing).canonicalFilePath();
    if (existing != root && !realRoot.isEmpty() && !real.isEmpty() && !real.startsWith(realRoot + u'/'))
        return QString();
    return candidate;
}

QString BatchOutputBeside(const QString& soundPath, const QString& extension)
{
    const QFileInfo info(soundPath);
    const QString name = info.fileName();
    // Searched in the file name alone, so a dot in a folder's name does not count; "a.b.wma" with
    // ".qv2" gives "a.b.qv2".
    const qsizetype dot = name.lastIndexOf(u'.');
    return info.dir().filePath((dot < 0 ? name : name.left(dot)) + extension);
}
