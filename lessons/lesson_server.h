#pragma once
// The exchange of lessons and takes with a teacher's FTP server: list the student's folder on the
// server, fetch one file into the local lesson folder, delete one, send one. The address, login and
// folder are what the user typed; nothing is built in. Every command opens its own connection
// (passive mode, TLS when the server offers it) and closes it at its end.
//
// Names that come from the server or go to it are plain file names: one containing a path
// separator, "..", or a control character is refused, so that no file lands outside the lesson
// folder. Failures are shown with the caption "Server access error".
#include <QByteArray>
#include <QString>
#include <QStringList>

struct LESSONSERVER {
    QString address; // host, host:port, or an "ftp://" address
    QString user;
    QString password;       // kept in memory only
    QString directory;      // the user's folder on the server
    QString localDirectory; // where fetched files go
};

// True for a plain file name that may be fetched or sent.
bool IsSafeServerName(const QString& name);
// The server folder's address ("ftp://host/directory/"); empty when the address is empty or holds
// a character that is not part of a host name.
QString ServerFolderUrl(const LESSONSERVER& server);

// The file names of the user's folder ("." "..", folders and names of 2 characters or fewer left
// out). False, with the message shown, when the server or folder cannot be reached.
bool ListServerFiles(const LESSONSERVER& server, QStringList& names);
// Fetches name into the local folder. When a file of that name is there, asks whether to replace
// it; No ends without transfer. The file is written whole through a temporary file. localPath gets
// the written path. False (with the message shown) on refusal or failure.
bool GetServerFile(const LESSONSERVER& server, const QString& name, QString* localPath = nullptr);
// Deletes name from the user's folder.
bool DeleteServerFile(const LESSONSERVER& server, const QString& name);
// Sends data as name into the user's folder; when `listed` holds the name, asks "File exists on
// server. Replace?" first.
bool SendServerFile(const LESSONSERVER& server, const QString& name, const QByteArray& data,
                    const QStringList& listed);
