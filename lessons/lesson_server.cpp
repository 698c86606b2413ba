/*
 * Lists, fetches, deletes and sends files in one FTP folder, and turns failed requests into
 * message boxes. Nothing is kept between calls: each command takes the LESSONSERVER values, has
 * ServerFolderUrl build the folder address from them again, and makes a blocking-style call whose
 * result it checks before going on. IsSafeServerName filters names in both directions, those
 * listed by the server and those passed in by the caller. Questions to the user come before the
 * transfer they concern, so answering No costs no network traffic.
 */
#include "lessons/lesson_server.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include "platform/message_box.h"
#include "platform/net_transfer.h"

namespace {

const QString kCaption = QStringLiteral("Server access error");
// Upper bound handed to the listing request, 4 x 1048576 = 4194304.
constexpr qint64 kMaxListing = 4 << 20;
constexpr qint64 kMaxFile = qint64(1) << 30;

qv::NetLogin Login(const LESSONSERVER& server)
{
    return {server.user, server.password};
}

void ShowError(const QString& text)
{
    qv::QvMessageBox(text, qv::MB_OK | qv::MB_ICONWARNING, kCaption);
}

// The message of a failed request: the folder refused gives folderText, a failed connection or
// login the network library's own text, any other failure otherText.
void ReportFailure(const qv::NetTransferResult& r, const QString& folderText, const QString& otherText)
{
    // The order matters: a refused folder gets its own text even when otherText is given. Listing
    // passes an empty otherText, so there the network library's message stands alone; the other
    // commands put their own sentence first and the library's text on a second line.
    if (r.folderRefused)
        ShowError(folderText);
    else if (!otherText.isEmpty())
        ShowError(otherText + (r.error.isEmpty() ? QString() : QStringLiteral("\n") + r.error));
    else
        ShowError(r.error);
}

QString FileUrl(const LESSONSERVER& server, const QString& name)
{
    // The folder address ends in a slash, so the encoded name can be appended directly. An
    // unusable folder gives an empty string, not a bare file name.
    const QString folder = ServerFolderUrl(server);
    return folder.isEmpty() ? QString() : folder + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

} // namespace

bool IsSafeServerName(const QString& name)
{
    // The test for ".." anywhere in the name is stricter than a path check needs: "a..b" is
    // refused too.
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(QLatin1String("..")))
        return false;
    // Both separators are refused whatever the local platform, since the name is used in a server
    // address and in a local path. The colon goes too, as it can mark a drive or a stream on
    // Windows.
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 32 || c.unicode() == 127)
            return false;
    return true;
}

QString ServerFolderUrl(const LESSONSERVER& server)
{
    QString address = server.address.trimmed();
    if (address.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive))
        address = address.mid(6);
    while (address.endsWith(u'/'))
        address.chop(1);
    if (address.isEmpty())
        return {};
    // A slash or "@" left inside the address makes it unusable, so neither a path nor a login can
    // be typed into it; those come from the separate fields.
    for (QChar c : address)
        if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u':' || c == u'[' || c == u']' ||
              c == u'_'))
            return {};
    QString url = QStringLiteral("ftp://") + address + u'/';
    // Both kinds of slash separate folders and empty parts vanish: "a\b//c" adds "a/b/c/". An
    // empty directory leaves the server's root address.
    for (const QString& part :
         server.directory.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts)) {
        // Refused as a whole instead of dropped, so that the path can't climb above the folder
        // that was named.
        if (part == u"..")
            return {};
        url += QString::fromLatin1(QUrl::toPercentEncoding(part)) + u'/';
    }
    return url;
}

bool ListServerFiles(const LESSONSERVER& server, QStringList& names)
{
    names.clear();
    const QString folder = ServerFolderUrl(server);
    if (folder.isEmpty()) {
        ShowError(QStringLiteral("User directory cannot be accessed!"));
        return false;
    }
    QList<qv::NetListEntry> entries;
    const qv::NetTransferResult r = qv::FtpListFolder(folder, Login(server), kMaxListing, &entries);
    if (!r.ok) {
        ReportFailure(r, QStringLiteral("User directory cannot be accessed!"), QString());
        return false;
    }
    // Names that GetServerFile would refuse are left out here, so the caller is never offered one.
    for (const qv::NetListEntry& e : entries)
        if (!e.directory && e.name.size() > 2 && IsSafeServerName(e.name))
            names.append(e.name);
    return true;
}

bool GetServerFile(const LESSONSERVER& server, const QString& name, QString* localPath)
{
    if (!IsSafeServerName(name)) {
        ShowError(QStringLiteral("Could not get file from server!\nThe name \"%1\" is not a plain file name.")
                      .arg(name));
        return false;
    }
    if (server.localDirectory.isEmpty() || !QFileInfo(server.localDirectory).isDir()) {
        ShowError(
            QStringLiteral("Could not get file from server!\nThe local directory \"%1\" does not exist.")
                .arg(server.localDirectory));
        return false;
    }
    const QString path = QDir(server.localDirectory).absoluteFilePath(name);
    // Asked before the download; any answer other than Yes, including a closed box, returns false
    // without an error message.
    if (QFileInfo::exists(path)) {
        const int answer = qv::QvMessageBox(
            QStringLiteral("Do you want to replace existing file %1 in user directory?").arg(path),
            qv::MB_YESNO | qv::MB_ICONQUESTION);
        if (answer != qv::IDYES)
            return false;
    }
    // The whole file arrives in memory, up to kMaxFile bytes, before anything is opened on disk.
    const qv::NetTransferResult r = qv::NetGet(FileUrl(server, name), Login(server), kMaxFile);
    if (!r.ok) {
        ReportFailure(r, QStringLiteral("User directory cannot be accessed!"),
                      QStringLiteral("Could not get file from server!"));
        return false;
    }
    // The old file is replaced only by a whole new one.
    QSaveFile file(path);
    // A short write counts as a failure. Without a successful commit QSaveFile discards its
    // temporary file, and a file already at path stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(r.data) != r.data.size() || !file.commit()) {
        ShowError(QStringLiteral("Could not get file from server!\n") + file.errorString());
        return false;
    }
    if (localPath)
        *localPath = path;
    return true;
}

bool DeleteServerFile(const LESSONSERVER& server, const QString& name)
{
    const QString folder = ServerFolderUrl(server);
    // The folder and the name are checked together because the request takes them separately, with
    // no FileUrl in between. No confirmation is asked here; that is left to the caller.
    if (!IsSafeServerName(name) || folder.isEmpty()) {
        ShowError(QStringLiteral("Could not delete file from server!"));
        return false;
    }
    const qv::NetTransferResult r = qv::FtpDeleteFile(folder, Login(server), name);
    if (!r.ok) {
        ReportFailure(r, QStringLiteral("User directory cannot be accessed!"),
                      QStringLiteral("Could not delete file from server!"));
        return false;
    }
    return true;
}

bool SendServerFile(const LESSONSERVER& server, const QString& name, const QByteArray& data,
                    const QStringList& listed)
{
    if (ServerFolderUrl(server).isEmpty()) {
        ShowError(QStringLiteral("User directory could not be accessed!"));
        return false;
    }
    if (!IsSafeServerName(name)) {
        ShowError(QStringLiteral("User file could not be sent to server!"));
        return false;
    }
    // The question rests on the caller's list, not on a fresh look at the server, and the
    // comparison is case-sensitive. With an empty list the upload starts unasked.
    if (listed.contains(name) && qv::QvMessageBox(QStringLiteral("File exists on server. Replace?"),
                                                  qv::MB_YESNO | qv::MB_ICONQUESTION) != qv::IDYES)
        return false;
    const qv::NetTransferResult r = qv::FtpUpload(FileUrl(server, name), Login(server), data);
    if (!r.ok) {
        ReportFailure(r, QStringLiteral("User directory could not be accessed!"),
                      QStringLiteral("User file could not be sent to server!"));
        return false;
    }
    return true;
}
