/*
 * Fetches, lists, uploads and deletes files over HTTP and FTP with libcurl, and turns FTP folder
 * listings of three styles into entries. The public transfer calls all go through Perform, which
 * sets up one curl handle, blocks until the transfer ends and sorts the outcome into a result.
 * While curl runs, its callbacks share a Sink with Perform: they move the bytes and note why they
 * stopped a transfer. A folder listing is fetched in its machine form first and in the server's
 * default form if that is refused, then handed to the parser, which tries each line against one
 * style after another.
 */
#include "platform/net_transfer.h"

#include <curl/curl.h>

#include <QList>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace qv {

// ---------------------------------------------------------------------------------------------
// Listing parser

namespace {

// Returns 1 to 12 for an English three-letter month in any letter case, and 0 for anything else,
// which ParseLongLine uses to search for the date.
int MonthOf(const QByteArray& token)
{
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    if (token.size() != 3)
        return 0;
    const QByteArray lower = token.toLower();
    for (int m = 0; m < 12; ++m)
        if (lower == months[m])
            return m + 1;
    return 0;
}

// A number of at most `digits` decimal digits; -1 otherwise.
int SmallNumber(const QByteArray& text, int digits)
{
    if (text.isEmpty() || text.size() > digits)
        return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Up to 18 digits always fit in a qint64, so longer text is turned down before converting. Bad,
// negative or overlong text gives -1, the mark for an unknown size.
qint64 SizeOf(const QByteArray& text)
{
    bool ok = false;
    const qint64 size = text.size() <= 18 ? text.toLongLong(&ok) : -1;
    return ok && size >= 0 ? size : -1;
}

// "type=file;size=12;modify=20261201120000; name"
bool ParseMachineLine(const QByteArray& line, NetListEntry& entry)
{
    const qsizetype space = line.indexOf(' ');
    // The facts end in a semicolon right before the first blank. A long listing line such as
    // "-rw-r--r-- 1 ..." fails this test and is left to the next parser.
    if (space <= 0 || !line.contains('=') || line.at(space - 1) != ';')
        return false;
    // Only the first blank separates, so blanks inside or at the start of the name are kept.
    entry.name = QString::fromUtf8(line.mid(space + 1));
    QByteArray type;
    for (const QByteArray& fact : line.left(space).split(';')) {
        const qsizetype eq = fact.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = fact.left(eq).toLower();
        const QByteArray value = fact.mid(eq + 1);
        if (key == "type") {
            type = value.toLower();
        } else if (key == "size") {
            entry.size = SizeOf(value);
        } else if (key == "modify" && value.size() >= 14) {
            // The digits are cut by position: 20261201120000 becomes 2026-12-01 12:00:00. Anything
            // after the fourteenth character, such as a fraction of a second, is ignored. An
            // impossible date or time leaves the entry without one but does not reject the line.
            const int year = SmallNumber(value.left(4), 4), month = SmallNumber(value.mid(4, 2), 2),
                      day = SmallNumber(value.mid(6, 2), 2), hour = SmallNumber(value.mid(8, 2), 2),
                      minute = SmallNumber(value.mid(10, 2), 2), second = SmallNumber(value.mid(12, 2), 2);
            const QDate date(year, month, day);
            const QTime time(hour, minute, second);
            if (date.isValid() && time.isValid())
                entry.modified = QDateTime(date, time, Qt::UTC);
        }
    }
    // These two stand for the listed folder itself and its parent, which are not entries of the
    // folder.
    if (type == "cdir" || type == "pdir")
        return false;
    // Any type other than "dir" counts as a file, while a line with no type fact at all is not
    // accepted as a machine line.
    entry.directory = type == "dir";
    return !type.isEmpty();
}

struct Token {
    QByteArray text;
    qsizetype end = 0; // index after the token
};

// Splits at blanks and tabs and stops after `most` tokens. Each token keeps the index where it
// ended, so that NameAfter can take the name from the untouched line with its inner blanks.
QList<Token> Tokens(const QByteArray& line, int most)
{
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < line.size() && tokens.size() < most) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const qsizetype start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            tokens.append({line.mid(start, i - start), i});
    }
    return tokens;
}

// The rest of the line after a token: the name, which may hold blanks.
QByteArray NameAfter(const QByteArray& line, qsizetype end)
{
    qsizetype i = end;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return line.mid(i);
}

// "-rw-r--r-- 1 user group 12 Dec 01 12:00 name" (the group may be missing)
bool ParseLongLine(const QByteArray& line, const QDateTime& nowUtc, NetListEntry& entry)
{
    const char kind = line.isEmpty() ? 0 : line[0];
    if (kind != '-' && kind != 'd' && kind != 'l')
        return false;
    const QList<Token> tokens = Tokens(line, 9);
    // Owner and group columns vary, so the month is searched for instead of being read from a
    // fixed column. In "-rw-r--r-- 1 user group 12 Dec 01 12:00 name" it is token 5, without the
    // group token 4; either way the size is the token before it. A candidate whose neighbours do
    // not form a date is passed over, so a user called "may" does not end the search.
    for (int i = 3; i + 2 < tokens.size(); ++i) {
        const int month = MonthOf(tokens[i].text);
        const int day = SmallNumber(tokens[i + 1].text, 2);
        if (month == 0 || day < 1 || day > 31)
            continue;
        const QByteArray& third = tokens[i + 2].text;
        QDate date;
        QTime time(0, 0);
        if (third.size() == 5 && third[2] == ':') {
            time = QTime(SmallNumber(third.left(2), 2), SmallNumber(third.mid(3), 2));
            // No year: the latest year that does not put the date more than a day ahead.
            const QDate today = nowUtc.isValid() ? nowUtc.date() : QDate::currentDate();
            date = QDate(today.year(), month, day);
            // With today at 2026-01-01, "Dec 31" would first become 2026-12-31 and is moved back
            // to 2025-12-31. The day of tolerance keeps a file dated tomorrow, as a server in
            // another time zone may report, in the current year.
            if (date.isValid() && date > today.addDays(1))
                date = QDate(today.year() - 1, month, day);
        } else {
            const int year = SmallNumber(third, 4);
            // Also catches the -1 that SmallNumber returns when the third token is no number.
            if (year < 1970)
                continue;
            date = QDate(year, month, day);
        }
        if (!date.isValid() || !time.isValid())
            continue;
        QByteArray name = NameAfter(line, tokens[i + 2].end);
        if (kind == 'l') {
            // A link is listed as "name -> target"; only the part before the arrow is its name.
            // Links are reported as files, since only kind 'd' sets the directory flag.
            const qsizetype arrow = name.indexOf(" -> ");
            if (arrow >= 0)
                name.truncate(arrow);
        }
        if (name.isEmpty())
            return false;
        entry.name = QString::fromUtf8(name);
        entry.directory = kind == 'd';
        entry.size = SizeOf(tokens[i - 1].text);
        entry.modified = QDateTime(date, time, Qt::UTC);
        return true;
    }
    return false;
}

// "12-01-26  09:30PM       123 name" or "12-01-2026  09:30PM  <DIR> name"
bool ParseDosLine(const QByteArray& line, NetListEntry& entry)
{
    const QList<Token> tokens = Tokens(line, 3);
    if (tokens.size() < 3)
        return false;
    const QList<QByteArray> parts = tokens[0].text.split('-');
    const QByteArray& clock = tokens[1].text;
    if (parts.size() != 3 || clock.size() != 7 || clock[2] != ':')
        return false;
    int year = SmallNumber(parts[2], 4);
    // Two-digit years below 70 fall in this century: 26 becomes 2026 and 99 becomes 1999.
    // Four-digit years are taken as they are.
    if (parts[2].size() == 2 && year >= 0)
        year += year < 70 ? 2000 : 1900;
    int hour = SmallNumber(clock.left(2), 2);
    const QByteArray half = clock.mid(5).toUpper();
    if (hour < 1 || hour > 12 || (half != "AM" && half != "PM"))
        return false;
    // The remainder turns hour 12 into 0 before the afternoon is added: 12 AM gives 0, 12 PM gives
    // 12 and 09 PM gives 21.
    hour = hour % 12 + (half == "PM" ? 12 : 0);
    // The date is written month first, so "12-01-26" is the first of December 2026.
    const QDate date(year, SmallNumber(parts[0], 2), SmallNumber(parts[1], 2));
    const QTime time(hour, SmallNumber(clock.mid(3, 2), 2));
    if (!date.isValid() || !time.isValid())
        return false;
    const QByteArray name = NameAfter(line, tokens[2].end);
    if (name.isEmpty())
        return false;
    entry.directory = tokens[2].text == "<DIR>";
    entry.size = entry.directory ? -1 : SizeOf(tokens[2].text);
    // The third column must be either "<DIR>" or a size; anything else means the line is not of
    // this style.
    if (!entry.directory && entry.size < 0)
        return false;
    entry.name = QString::fromUtf8(name);
    entry.modified = QDateTime(date, time, Qt::UTC);
    return true;
}

} // namespace

// The order of the parsers matters little to a well-formed line, as each style is told by its own
// opening. Lines that none of them accepts, such as a "total 12" heading, are dropped without an
// error, so an unreadable listing gives an empty list.
QList<NetListEntry> ParseFtpListing(const QByteArray& listing, const QDateTime& nowUtc)
{
    QList<NetListEntry> entries;
    for (QByteArray line : listing.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        NetListEntry entry;
        if (!ParseMachineLine(line, entry) && !ParseLongLine(line, nowUtc, entry) &&
            !ParseDosLine(line, entry))
            continue;
        // A machine line may end in its separating blank with no name after it: no entry to offer.
        if (entry.name.isEmpty() || entry.name == u"." || entry.name == u"..")
            continue;
        entries.append(entry);
    }
    return entries;
}

// ---------------------------------------------------------------------------------------------
// Transfers

namespace {

// The global setup of curl has to come before the first handle. The once flag makes simultaneous
// first transfers wait until it is done.
void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The state that Perform shares with the curl callbacks. It points to data owned by Perform or its
// caller, so it is valid only while that call runs. The two flags record which callback stopped
// the transfer, as the code from curl alone does not tell.
struct Sink {
    QByteArray* data = nullptr;
    const QByteArray* upload = nullptr; // the bytes an upload sends
    qint64 sent = 0;
    qint64 limit = 0;
    bool tooLarge = false;
    const NetProgress* progress = nullptr;
    bool aborted = false;
};

// The limit is checked before appending, so the collected data never grows past it. Returning
// fewer bytes than were offered is how a callback makes curl give up.
size_t Write(char* bytes, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (qint64(sink->data->size()) + qint64(n) > sink->limit) {
        sink->tooLarge = true;
        return 0; // curl stops with a write error
    }
    sink->data->append(bytes, qsizetype(n));
    return n;
}

// Hands out the next piece of the upload, as much as fits in curl's buffer. Once everything has
// been sent it returns 0, which curl takes as the end of the data.
size_t Read(char* bytes, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const qint64 room = qint64(size * count);
    const qint64 n = std::min(room, qint64(sink->upload->size()) - sink->sent);
    std::memcpy(bytes, sink->upload->constData() + sink->sent, size_t(n));
    sink->sent += n;
    return size_t(n);
}

// Curl reports a total of 0 while the size is unknown; the caller's function gets -1 in that case.
// A nonzero return stops the transfer. An empty progress function is skipped, which is what the
// calls passing {} rely on.
int Progress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
{
    auto* sink = static_cast<Sink*>(user);
    if (sink->progress && *sink->progress && !(*sink->progress)(received, total > 0 ? total : -1)) {
        sink->aborted = true;
        return 1;
    }
    return 0;
}

// Extra steps of one FTP request: an upload of bytes, or server commands after the login.
struct FtpRequest {
    const QByteArray* upload = nullptr;
    QList<QByteArray> commands;
};

// Runs one transfer from start to end. `listCommand` replaces the FTP listing command when given,
// `codeOut` receives the raw curl code for callers that must tell failures apart, and `request`
// adds an upload or server commands. The result holds data only when ok is true.
NetTransferResult Perform(const QString& url, const NetLogin& login, qint64 maxBytes,
                          const NetProgress& progress, const char* listCommand, CURLcode* codeOut = nullptr,
                          const FtpRequest* request = nullptr)
{
    GlobalInit();
    NetTransferResult result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = QStringLiteral("The network library could not be started.");
        return result;
    }
    Sink sink;
    sink.data = &result.data;
    sink.limit = maxBytes;
    sink.progress = &progress;
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray address = url.toUtf8();
    const QByteArray user = login.user.toUtf8();
    QByteArray password = login.password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp,ftps");
    // Narrower than the list above: a redirect may lead to http or https, but not to an FTP
    // address.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    if (!login.user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // Lets curl refuse at once when the server announces a larger size. Write enforces the same
    // limit when no size is known beforehand.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBytes));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    // Together with the next line this ends a stalled transfer, one that stays below 1 byte per
    // second for 60 seconds. There is no limit on the total time, so a slow but steady download
    // can finish.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    // Keeps curl from using signals for its timeouts, which would not work well with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Quavelon");
    if (listCommand)
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, listCommand);
    // Asks for an encrypted connection on ftp: addresses and carries on without one if the server
    // does not offer it.
    if (url.startsWith(QLatin1String("ftp:"), Qt::CaseInsensitive))
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_slist* commands = nullptr;
    if (request && request->upload) {
        sink.upload = request->upload;
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Read);
        curl_easy_setopt(curl, CURLOPT_READDATA, &sink);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(request->upload->size()));
    }
    if (request && !request->commands.isEmpty()) {
        for (const QByteArray& command : request->commands)
            commands = curl_slist_append(commands, command.constData());
        // Curl keeps only the pointer to this list, so it must not be freed before the transfer is
        // over.
        curl_easy_setopt(curl, CURLOPT_POSTQUOTE, commands); // after the change into the folder
        // Leaves out the folder listing that the address would otherwise bring, so only the
        // commands are carried out.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    }

    const CURLcode code = curl_easy_perform(curl);
    if (codeOut)
        *codeOut = code;
    curl_off_t announced = -1;
    // Must be read before the handle is cleaned up. A server that announces no size gives -1, and
    // expectedSize is then left as it was.
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK && announced >= 0)
        result.expectedSize = qint64(announced);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    const bool http = url.startsWith(QLatin1String("http"), Qt::CaseInsensitive);
    curl_easy_cleanup(curl);
    curl_slist_free_all(commands);
    password.fill('\0');

    // The size limit can show up in two ways: through the flag when Write stopped the transfer, or
    // through the code when curl refused the announced size.
    result.tooLarge = sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED;
    result.aborted = sink.aborted;
    result.folderRefused = code == CURLE_REMOTE_ACCESS_DENIED;
    if (code != CURLE_OK) {
        // The specific causes come first, because curl reports a stop by a callback only as a
        // general write or abort error.
        if (result.tooLarge)
            result.error = QStringLiteral("The file on the server is larger than %1 bytes.").arg(maxBytes);
        else if (result.aborted)
            result.error = QStringLiteral("The transfer was stopped.");
        else if (code == CURLE_PARTIAL_FILE)
            result.error = QStringLiteral("The transfer ended early: the file is incomplete.");
        else
            result.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
    } else if (http && (status < 200 || status >= 300)) {
        result.error = QStringLiteral("The server answered %1.").arg(status);
    } else if (!request && result.expectedSize >= 0 && result.expectedSize != result.data.size()) {
        result.error = QStringLiteral("The transfer ended early: %1 of %2 bytes arrived.")
                           .arg(result.data.size())
                           .arg(result.expectedSize);
    } else {
        result.ok = true;
    }
    // Cleared last, since the messages above still need the size of what arrived.
    if (!result.ok)
        result.data.clear();
    return result;
}

} // namespace

NetTransferResult FtpListFolder(const QString& url, const NetLogin& login, qint64 maxBytes,
                                QList<NetListEntry>* entries)
{
    QString folder = url;
    // The closing slash makes curl treat the address as a folder to list and not as a file to
    // fetch.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    CURLcode code = CURLE_OK;
    NetTransferResult result = Perform(folder, login, maxBytes, {}, "MLSD", &code);
    // A server without the machine listing refuses the command; every other failure (no
    // connection, no login, no folder, too large) would only repeat.
    const bool retry = code != CURLE_OK && code != CURLE_COULDNT_RESOLVE_HOST &&
                       code != CURLE_COULDNT_CONNECT && code != CURLE_LOGIN_DENIED &&
                       code != CURLE_OPERATION_TIMEDOUT && code != CURLE_REMOTE_ACCESS_DENIED &&
                       !result.tooLarge;
    // The second attempt passes no command, so curl uses its default listing, and its result
    // replaces the first one entirely.
    if (retry)
        result = Perform(folder, login, maxBytes, {}, nullptr);
    if (result.ok && entries)
        *entries = ParseFtpListing(result.data, QDateTime::currentDateTimeUtc());
    return result;
}

NetTransferResult NetGet(const QString& url, const NetLogin& login, qint64 maxBytes,
                         const NetProgress& progress)
{
    return Perform(url, login, maxBytes, progress, nullptr);
}

NetTransferResult FtpUpload(const QString& url, const NetLogin& login, const QByteArray& data)
{
    FtpRequest request;
    request.upload = &data;
    // The limit of 1,048,576 bytes applies to what the server sends back, not to the upload. The
    // data is not copied, which works because Perform returns only when the transfer has ended.
    return Perform(url, login, 1 << 20, {}, nullptr, nullptr, &request);
}

NetTransferResult FtpDeleteFile(const QString& folderUrl, const NetLogin& login, const QString& name)
{
    QString folder = folderUrl;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    FtpRequest request;
    // A name cannot carry a second command: line breaks end the request.
    if (name.contains(u'\r') || name.contains(u'\n')) {
        NetTransferResult refused;
        refused.error = QStringLiteral("The file name is not valid.");
        return refused;
    }
    // The bare name is enough, because the command runs after curl has changed into the folder.
    request.commands.append("DELE " + name.toUtf8());
    return Perform(folder, login, 1 << 20, {}, nullptr, nullptr, &request);
}

} // namespace qv
