/*
 * Selects files of a folder by extension and derives each output path from the file's name.
 */
#include "statistics/sampling_batch.h"

#include <QDir>
#include <QFileInfo>

QString BatchExtension(const QString& chosenPath)
{
    const QString name = QFileInfo(chosenPath).fileName();
    const int dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

QStringList BatchEntries(const QString& folder, const QString& extension)
{
    QStringList taken;
    const QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort)) {
        // The extension may stand anywhere in the name: ".wav" takes both TAKE1.WAV and
        // take1.wav.bak, and an empty extension takes every file.
        if (info.fileName().toLower().contains(extension))
            taken << info.fileName();
    }
    return taken;
}

QString BatchOutputPath(const QString& folder, const QString& name, int output)
{
    // The dot stays in the stem (take1.wav leaves "take1."); a name under three characters leaves
    // an empty stem.
    const QString stem = name.left(std::max<qsizetype>(0, name.size() - 3));
    const QString ext = output == OUTPUT_TEXT    ? QStringLiteral("txt")
                        : output == OUTPUT_EXCEL ? QStringLiteral("xls")
                                                 : QStringLiteral("Pitch");
    return QDir(folder).filePath(stem + ext);
}
