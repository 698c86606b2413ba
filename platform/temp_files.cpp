/*
 * Creates the per-user temporary folder on the first call and reserves names in it by leaving
 * empty files behind.
 */
#include "platform/temp_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <unistd.h>

namespace qv {

QString PrivateTempDir()
{
    static QString path;
    if (path.isEmpty()) {
        QString dir = QDir::tempPath() + QStringLiteral("/quavelon-%1").arg(getuid());
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        path = dir + QLatin1Char('/');
    }
    return path;
}

QString UniqueTempFile(const QString& suffix)
{
    QTemporaryFile file(PrivateTempDir() + QStringLiteral("qvXXXXXX") + suffix);
    // Without this the destructor would delete the file on return, leaving the name free for
    // another process.
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}

} // namespace qv
