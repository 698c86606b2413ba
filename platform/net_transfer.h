#pragma once
// FTP and HTTP transfers through libcurl, for the update check and the downloads of the Load/Save
// page and the language lab's lesson server. FTP sessions switch to TLS when the server offers it.
// Every transfer is bounded: the caller gives the most bytes it accepts, and a transfer that
// delivers fewer bytes than the server announced is a failure, never a complete file. The login
// is passed to libcurl apart from the address and appears in no message.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace qv {

struct NetLogin {
    QString user;
    QString password;
};

// One entry of a server folder listing.
struct NetListEntry {
    QString name;
    bool directory = false;
    QDateTime modified; // UTC; invalid when the listing gives no time
    qint64 size = -1;   // -1 when the listing gives none
};

// Parses an FTP folder listing: machine lines ("type=file;size=12;modify=20261201120000; name") or
// the usual long lines ("-rw-r--r-- 1 user group 12 Dec 01 12:00 name", "... Dec 01  2025 name").
// A long line without a year takes the year that puts its date at most a day after nowUtc. Lines it
// does not understand, "." and ".." are left out.
QList<NetListEntry> ParseFtpListing(const QByteArray& listing, const QDateTime& nowUtc);

struct NetTransferResult {
    bool ok = false;
    bool aborted = false;       // the progress callback stopped the transfer
    bool tooLarge = false;      // the server had more bytes than the limit
    bool folderRefused = false; // the FTP server refused to enter the folder
    QByteArray data;
    qint64 expectedSize = -1; // the length the server announced, -1 when it announced none
    QString error;            // why it failed, for the user; empty when ok
};

// Called while bytes arrive (total -1 when unknown); returning false stops the transfer.
using NetProgress = std::function<bool(qint64 received, qint64 total)>;

// Lists an FTP folder (url "ftp://host[:port]/folder/"), fetched anew each time: the machine
// listing when the server has it, the long listing otherwise.
NetTransferResult FtpListFolder(const QString& url, const NetLogin& login, qint64 maxBytes,
                                QList<NetListEntry>* entries);

// Fetches one file over HTTP(S) or FTP(S) into memory, at most maxBytes of it.
NetTransferResult NetGet(const QString& url, const NetLogin& login, qint64 maxBytes,
                         const NetProgress& progress = {});

// Sends data as one file to an FTP server (url "ftp://host[:port]/folder/name"), replacing a file of
// that name; the folder must exist.
NetTransferResult FtpUpload(const QString& url, const NetLogin& login, const QByteArray& data);

// Deletes the file `name` in an FTP folder (url "ftp://host[:port]/folder/").
NetTransferResult FtpDeleteFile(const QString& folderUrl, const NetLogin& login, const QString& name);

} // namespace qv
