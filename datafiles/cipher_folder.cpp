/*
 * Enciphers the files of one folder that have a chosen extension, replacing each in place, and
 * keeps a list in that folder with the MD5 digest of each enciphered result. A later run compares
 * digests with that list to skip what is already done. Each file goes through a temporary copy,
 * then the list, then a rename over the original, and this order must hold. An unreadable list
 * ends the run through the result's error, while a problem with one file is noted in failed and
 * the loop goes on.
 */
#include "datafiles/cipher_folder.h"

#include "datafiles/file_cipher.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qv {

QString EncipheredListName()
{
    return QStringLiteral(".quavelon-enciphered");
}

QHash<QString, QByteArray> ParseEncipheredList(const QByteArray& text)
{
    QHash<QString, QByteArray> list;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        // The first tab ends the digest and the rest of the line is the name: "ab12", a tab and
        // "a.wav" give tab 4. Lines without a digest or a name are passed over, and a name listed
        // twice keeps its last digest.
        const qsizetype tab = line.indexOf('\t');
        // The operation lists no name with a carriage return: such a line is no line of it.
        if (tab <= 0 || tab + 1 >= line.size() || line.indexOf('\r', tab) >= 0)
            continue;
        list.insert(QString::fromUtf8(line.mid(tab + 1)), line.left(tab));
    }
    return list;
}

QString FolderCipherExtension(const QString& chosenPath)
{
    const QString name = QFileInfo(chosenPath).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only the part after the last dot counts: "take.one.WAV" gives "WAV". A name without a dot
    // gives an empty text, which FolderCipherTakes refuses for every file.
    return dot < 0 ? QString() : name.mid(dot + 1);
}

bool FolderCipherTakes(const QString& fileName, const QString& extension)
{
    if (extension.isEmpty())
        return false;
    const QString suffix = QLatin1Char('.') + extension;
    // The size test demands something before the suffix: with "wav", "a.WAV" is taken but a file
    // named just ".wav" is not.
    return fileName.size() > suffix.size() && fileName.endsWith(suffix, Qt::CaseInsensitive);
}

namespace {
const char kTempPrefix[] = ".qvcipher-";

// An empty result means the file could not be read. It cannot equal a listed digest, because the
// parser drops lines with an empty one.
QByteArray FileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return {};
    return hash.result().toHex();
}

// The list of the folder; false when it exists but cannot be read.
bool ReadList(const QString& path, QHash<QString, QByteArray>& list, QString* error)
{
    list.clear();
    const QFileInfo info(path);
    // A missing list is a first run and succeeds with no entries. exists() follows links, so a
    // dangling link would look missing too; the second test sends it on to be refused as not a
    // file.
    if (!info.exists() && !info.isSymLink())
        return true;
    // A list of the folder's files is small; anything near this size is not one.
    constexpr qint64 kMostBytes = 64LL * 1024 * 1024;
    QFile file(path);
    QString why;
    QByteArray text;
    if (!info.isFile())
        why = QStringLiteral("it is not a file");
    else if (!file.open(QIODevice::ReadOnly))
        why = file.errorString();
    else if (file.size() > kMostBytes)
        why = QStringLiteral("it is too large");
    else if (text = file.readAll(); file.error() != QFileDevice::NoError)
        why = file.errorString();
    if (!why.isEmpty()) {
        *error = QStringLiteral("The list %1 of the files already enciphered could not be read (%2); "
                                "nothing was enciphered.")
                     .arg(QDir::toNativeSeparators(path), why);
        return false;
    }
    list = ParseEncipheredList(text);
    return true;
}

bool WriteList(const QString& path, const QHash<QString, QByteArray>& list, QString* error)
{
    // QSaveFile replaces the old list only in commit(), so a failed write leaves the previous list
    // whole.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        QStringList names = list.keys();
        names.sort();
        for (const QString& name : names)
            file.write(list.value(name) + '\t' + name.toUtf8() + '\n');
        if (file.commit())
            return true;
    }
    *error = QStringLiteral("the list %1 could not be written: %2").arg(path, file.errorString());
    return false;
}
} // namespace

FolderCipherResult EncipherFolder(const QString& folder, const QString& extension, const QString& password,
                                  const FolderCipherProgress& progress)
{
    FolderCipherResult result;
    const QDir dir(folder);
    const QString listPath = dir.filePath(EncipheredListName());
    QHash<QString, QByteArray> list;
    if (!ReadList(listPath, list, &result.error))
        return result;

    QStringList names;
    // The names are gathered before any file changes, which also gives the progress callback its
    // total. Links are left out because the rename would replace the link itself, not its target.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString name = info.fileName();
        if (info.isSymLink() || name == EncipheredListName() || name.startsWith(QLatin1String(kTempPrefix)))
            continue;
        if (!FolderCipherTakes(name, extension))
            continue;
        // The list keeps one name a line after a tab: a name holding a line break or a tab could not
        // be found there again, and a second run would decipher the file.
        if (name.contains(u'\n') || name.contains(u'\r') || name.contains(u'\t'))
            result.failed << QStringLiteral("%1: a name with a line break or a tab is not enciphered").arg(name);
        else
            names << name;
    }

    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        if (progress && !progress(i, int(names.size()), name)) {
            result.cancelled = true;
            break;
        }
        const QString path = dir.filePath(name);
        const auto listed = list.constFind(name);
        // Name and content must both match, so a new plain file stored under a listed name is
        // enciphered.
        if (listed != list.constEnd() && *listed == FileDigest(path)) {
            result.skipped << name;
            continue;
        }

        // The copy is made in the same folder because rename cannot move a file across file
        // systems. Until the rename succeeds, each early continue lets the destructor delete it.
        QTemporaryFile temp(dir.filePath(QLatin1String(kTempPrefix) + QStringLiteral("XXXXXX")));
        if (!temp.open()) {
            result.failed << QStringLiteral("%1: no temporary file could be created in the folder (%2)")
                                 .arg(name, temp.errorString());
            continue;
        }
        temp.close();
        QString error;
        if (!EncryptFile(path, temp.fileName(), password, &error)) {
            result.failed << QStringLiteral("%1: %2").arg(name, error);
            continue;
        }
        const QByteArray digest = FileDigest(temp.fileName());
        if (digest.isEmpty()) {
            result.failed << QStringLiteral("%1: the enciphered copy could not be read back").arg(name);
            continue;
        }
        // The list names the file before the file changes: should the rename then fail, the file is
        // still plain and its digest no longer matches, so a later run enciphers it.
        QHash<QString, QByteArray> updated = list;
        updated.insert(name, digest);
        if (!WriteList(listPath, updated, &error)) {
            result.failed << QStringLiteral("%1: %2").arg(name, error);
            continue;
        }
        // Taken over only after the write succeeded, so the list in memory stays equal to the one
        // on disk for the next file.
        list = updated;
        // A temporary file is created with access for its owner only; without this the replaced
        // file would lose its original permissions.
        QFile::setPermissions(temp.fileName(), QFile::permissions(path));
        if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                        QFile::encodeName(path).constData()) != 0) {
            result.failed << QStringLiteral("%1: the enciphered copy could not replace it (%2)")
                                 .arg(name, QString::fromLocal8Bit(std::strerror(errno)));
            continue;
        }
        temp.setAutoRemove(false);
        result.enciphered << name;
    }
    return result;
}

} // namespace qv
