#pragma once
// The update check: the release date of the program on the maker's server, the rule that says
// whether it is newer than the installed program, and the checks a download passes before it is
// saved. The program never replaces or runs its own executable: it says that a newer version
// exists and, when asked, saves the download beside the user's files.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include "platform/net_transfer.h"

namespace qv {

// The most bytes a download or a folder listing may have.
inline constexpr qint64 kDownloadLimit = 10'000'000;
inline constexpr qint64 kListingLimit = 1'000'000;

// The server endpoints: settings of the profile section "Transfer", with the program's own values
// when a setting is absent. The password is kept obfuscated in the profile (not in the clear) and
// is never shown or logged.
struct UpdateServer {
    QString host;       // "UpdateHost": FTP host, "name" or "name:port"
    QString user;       // "UpdateUser"
    QString password;   // "UpdatePassword"
    QString programUrl; // "UpdateProgramUrl": HTTP(S) address of the current program
    QString videoUrl;   // "VideoUrl": the video of the video download
    QString releaseFolder = QStringLiteral("/public_html/Files");
    QString installerFolder = QStringLiteral("/htdocs/Files");
};
UpdateServer UpdateServerFromProfile();
// Writes the settings that differ from the program's values and removes the others.
void WriteUpdateServerToProfile(const UpdateServer& server);
UpdateServer DefaultUpdateServer();

// "ftp://host/folder/" of a folder of the server; with name, the address of that file in it.
QString FtpAddress(const UpdateServer& server, const QString& folder, const QString& name = QString());

enum class ReleaseDateStatus {
    Found,         // a file matched and its time was read
    NoMatch,       // the listing holds no file whose name contains the text
    FolderRefused, // the server refused the folder
    Failed,        // no connection, no login, a short or oversized listing, or an unreadable time
};
struct ReleaseDate {
    ReleaseDateStatus status = ReleaseDateStatus::Failed;
    QDateTime modified; // UTC, when Found
    QString error;      // when FolderRefused or Failed
};

// The first file (not folder) of the listing whose name contains nameContains.
ReleaseDate FindReleaseDate(const QList<NetListEntry>& listing, const QString& nameContains);
// Lists the folder on the server and finds the file there.
ReleaseDate ServerReleaseDate(const UpdateServer& server, const QString& folder, const QString& nameContains);

// The installed program's date: its creation date where the file system keeps one, else its
// modification date, as a local calendar date; invalid when the file is missing.
QDate InstalledProgramDate(const QString& executablePath);

// True when the server's local date is at least two calendar days after the installed program's,
// or when there is no installed program (installed invalid); false when the server date is invalid.
bool ServerVersionIsNewer(const QDate& server, const QDate& installed);

// Writes a downloaded file whole, or nothing: it must be non-empty and, when the server announced
// a length, exactly that long. False with the reason in *error.
bool SaveDownload(const QByteArray& data, qint64 expectedSize, const QString& path, QString* error);

} // namespace qv
