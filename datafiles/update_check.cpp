/*
 * Keeps the update server's settings in the profile, finds the date of a release on that server,
 * decides whether it is newer than the installed program, and saves a finished download. Settings
 * start from built-in values which the profile overrides key by key; writing stores just what
 * differs from them. A date query runs from ServerReleaseDate through FtpAddress and the folder
 * listing to FindReleaseDate, and ServerVersionIsNewer compares two plain dates whatever their
 * source. The profile is the one state that the functions share.
 */
#include "datafiles/update_check.h"

#include "platform/profile.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace qv {

namespace {
const QString kSection = QStringLiteral("Transfer");

QString DefaultPassword()
{
    // Put together at run time so that it is not one string of the executable.
    const char parts[] = {'Q', 'v', '5', 'u', 'p', 'D', '8', 'r', 'W', 'k'};
    // The array has no terminating zero, so the length has to be passed along.
    return QString::fromLatin1(parts, sizeof parts);
}

// The profile is a plain text file: the password is stored masked with a fixed pad. This hides it
// from a glance at the file; it does not protect it.
const QByteArray kPad = QByteArrayLiteral("Quavelon-update-server");

// XORs the UTF-8 bytes with the pad, which starts again when the password is longer, and turns the
// result into Base64 so that it fits a text file. XOR undoes itself, so Unmask runs the same loop;
// a changed pad would garble the passwords already stored.
QString Mask(const QString& password)
{
    QByteArray bytes = password.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ kPad[i % kPad.size()]);
    return QStringLiteral("m:") + QString::fromLatin1(bytes.toBase64());
}

QString Unmask(const QString& stored)
{
    // Text without the "m:" mark was not written by Mask and gives an empty password, not the
    // built-in one.
    if (!stored.startsWith(QLatin1String("m:")))
        return QString();
    QByteArray bytes = QByteArray::fromBase64(stored.mid(2).toLatin1());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ kPad[i % kPad.size()]);
    return QString::fromUtf8(bytes);
}
} // namespace

UpdateServer DefaultUpdateServer()
{
    UpdateServer server;
    server.host = QStringLiteral("ftp.quavelon.net");
    server.user = QStringLiteral("quavelon.net");
    server.password = DefaultPassword();
    server.programUrl = QStringLiteral("https://www.quavelon.net/Files/Quavelux.exe");
    server.videoUrl = QStringLiteral("https://www.quavelon.net/Files/Quavelon.flv");
    return server;
}

UpdateServer UpdateServerFromProfile()
{
    UpdateServer server = DefaultUpdateServer();
    server.host = Profile::GetString(kSection, QStringLiteral("UpdateHost"), server.host);
    server.user = Profile::GetString(kSection, QStringLiteral("UpdateUser"), server.user);
    // Asking for the key first keeps two cases apart: an absent key leaves the default password,
    // while a stored "m:" unmasks to an empty password that the user chose.
    if (Profile::Contains(kSection, QStringLiteral("UpdatePassword")))
        server.password = Unmask(Profile::GetString(kSection, QStringLiteral("UpdatePassword")));
    server.programUrl = Profile::GetString(kSection, QStringLiteral("UpdateProgramUrl"), server.programUrl);
    server.videoUrl = Profile::GetString(kSection, QStringLiteral("VideoUrl"), server.videoUrl);
    return server;
}

void WriteUpdateServerToProfile(const UpdateServer& server)
{
    const UpdateServer defaults = DefaultUpdateServer();
    // A value equal to the default has its key removed, so the next read falls back to whatever
    // the built-in value is then.
    const auto store = [](const char* key, const QString& value, const QString& standard) {
        if (value == standard)
            Profile::Remove(kSection, QString::fromLatin1(key));
        else
            Profile::WriteString(kSection, QString::fromLatin1(key), value);
    };
    store("UpdateHost", server.host, defaults.host);
    store("UpdateUser", server.user, defaults.user);
    store("UpdateProgramUrl", server.programUrl, defaults.programUrl);
    store("VideoUrl", server.videoUrl, defaults.videoUrl);
    if (server.password == defaults.password)
        Profile::Remove(kSection, QStringLiteral("UpdatePassword"));
    else
        Profile::WriteString(kSection, QStringLiteral("UpdatePassword"), Mask(server.password));
}

QString FtpAddress(const UpdateServer& server, const QString& folder, const QString& name)
{
    QString path = folder;
    // An empty folder becomes "/", which also passes the next test, so no double slash arises.
    if (!path.startsWith(u'/'))
        path.prepend(u'/');
    if (!path.endsWith(u'/'))
        path += u'/';
    // Slashes are exempt from the encoding, so the folders stay separate: "/My Files/" becomes
    // "/My%20Files/". The host is added unencoded, which keeps the colon of "name:port".
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(path + name, "/"));
    return QStringLiteral("ftp://") + server.host + encoded;
}

ReleaseDate FindReleaseDate(const QList<NetListEntry>& listing, const QString& nameContains)
{
    ReleaseDate result;
    // The first match in listing order decides, even if a later one is more recent. A match
    // without a valid time ends the search with the initial status Failed.
    for (const NetListEntry& entry : listing) {
        if (entry.directory || !entry.name.contains(nameContains))
            continue;
        if (!entry.modified.isValid()) {
            result.error = QStringLiteral("The server gives no date for %1.").arg(entry.name);
            return result;
        }
        result.status = ReleaseDateStatus::Found;
        result.modified = entry.modified;
        return result;
    }
    result.status = ReleaseDateStatus::NoMatch;
    return result;
}

ReleaseDate ServerReleaseDate(const UpdateServer& server, const QString& folder, const QString& nameContains)
{
    QList<NetListEntry> listing;
    const NetTransferResult listed =
        FtpListFolder(FtpAddress(server, folder), {server.user, server.password}, kListingLimit, &listing);
    if (!listed.ok) {
        ReleaseDate result;
        result.status = listed.folderRefused ? ReleaseDateStatus::FolderRefused : ReleaseDateStatus::Failed;
        result.error = listed.error;
        return result;
    }
    return FindReleaseDate(listing, nameContains);
}

QDate InstalledProgramDate(const QString& executablePath)
{
    const QFileInfo info(executablePath);
    if (!info.isFile())
        return {};
    // The birth time is invalid where the file system records none. The conversion to local time
    // comes before date(), because the calendar day can differ between time zones.
    const QDateTime born = info.birthTime();
    return (born.isValid() ? born : info.lastModified()).toLocalTime().date();
}

bool ServerVersionIsNewer(const QDate& server, const QDate& installed)
{
    if (!server.isValid())
        return false;
    if (!installed.isValid())
        return true;
    // With an installed date of 10 March, a server date of 11 March gives false and 12 March gives
    // true.
    return server >= installed.addDays(2);
}

bool SaveDownload(const QByteArray& data, qint64 expectedSize, const QString& path, QString* error)
{
    // A negative expectedSize means that the length is unknown: only empty data is then refused,
    // and the message shows "?" for the total.
    if (data.isEmpty() || (expectedSize >= 0 && data.size() != expectedSize)) {
        *error = QStringLiteral("The download is incomplete (%1 of %2 bytes).")
                     .arg(data.size())
                     .arg(expectedSize >= 0 ? QString::number(expectedSize) : QStringLiteral("?"));
        return false;
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place on commit. When a step fails, the
    // later ones are skipped and a file already at path keeps its content.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        *error = QStringLiteral("%1 could not be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace qv
