// The update check's network side: the listing parser, the release date read from a local FTP
// server, the newer-version rule, and bounded HTTP transfers that fail when stopped, too large or
// short.
#include "datafiles/update_check.h"
#include "platform/net_transfer.h"
#include "platform/profile.h"
#include "tests/datafiles_cipher/file_bytes.h"
#include "tests/datafiles_net/local_servers.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include <gtest/gtest.h>

namespace {
using filebytes::ReadAll;
using filebytes::WriteAll;
// Builds a time in UTC. Left-out clock parts mean midnight, which is what a listing line with a
// year but no clock time should give: "Mar  4  2024" is compared with Utc(2024, 3, 4).
QDateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}
void SetModified(const QString& path, const QDateTime& when)
{
    // The file has to be open for its time to be set. ReadWrite keeps the content, where WriteOnly
    // alone would empty the file. A failed assertion here only leaves this helper, and the calling
    // test goes on.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}
} // namespace

// Each row is parsed as a listing of its own against a fixed current time, so the guessed years do
// not depend on the day the test runs.
TEST(FtpListing, ParsesMachineLongAndDosLines)
{
    // The reference for lines without a year. Dec 15 08:00 is 17 hours ahead of it and stays in
    // 2026; Dec 20 12:34 is more than five days ahead and becomes 2025.
    const QDateTime now = Utc(2026, 12, 14, 15, 0);
    const struct {
        const char* line;
        const char* name; // nullptr: the line gives no entry
        bool directory;
        // Left empty where the entry is kept without a date. An unreadable modify fact costs only
        // the date, while an impossible day in a long listing (Feb 30) drops the whole line.
        QDateTime modified;
        // -1 where the line gives no size, as for a DOS folder. A folder in a long listing keeps
        // the number printed there, 4096.
        qint64 size;
    } cases[] = {
        {"type=file;size=1234;modify=20261201093015; Quavelux.exe", "Quavelux.exe", false,
         Utc(2026, 12, 1, 9, 30, 15), 1234},
        {"Type=dir;Modify=20250102030405.123;Perm=el; Files", "Files", true, Utc(2025, 1, 2, 3, 4, 5), -1},
        {"type=cdir;modify=20250102030405; .", nullptr, false, {}, -1},
        {"type=file; ", nullptr, false, {}, -1}, // no name after the facts
        {"type=file;modify=2025133; broken date", "broken date", false, {}, -1},
        {"-rw-r--r--   1 owner    group     5000 Dec 01 12:34 Quavelux Inst.exe", "Quavelux Inst.exe", false,
         Utc(2026, 12, 1, 12, 34), 5000},
        {"-rw-r--r--   1 owner    group     5000 Dec 20 12:34 last year.txt", "last year.txt", false,
         Utc(2025, 12, 20, 12, 34), 5000}, // no year and more than a day ahead: the year before
        {"-rw-r--r--   1 owner    group     5000 Dec 15 08:00 tomorrow.txt", "tomorrow.txt", false,
         Utc(2026, 12, 15, 8, 0), 5000},
        {"-rw-r--r--   1 owner    group       77 Mar  4  2024 old.exe", "old.exe", false, Utc(2024, 3, 4),
         77},
        {"drwxr-xr-x   2 owner    group     4096 Jan 10  2025 Quavelux.exe.d", "Quavelux.exe.d", true,
         Utc(2025, 1, 10), 4096},
        {"-rw-r--r-- 1 owner 12 Feb 28 2023 no group", "no group", false, Utc(2023, 2, 28), 12},
        {"lrwxrwxrwx 1 o g 7 Nov 11 2022 latest -> Quavelux.exe", "latest", false, Utc(2022, 11, 11), 7},
        {"drwxr-xr-x 2 o g 4096 Jan 10 2025 ..", nullptr, false, {}, -1},
        {"12-01-26  09:30PM       123 dos file.exe", "dos file.exe", false, Utc(2026, 12, 1, 21, 30), 123},
        {"01-02-2025  12:05AM  <DIR>  dos folder", "dos folder", true, Utc(2025, 1, 2, 0, 5), -1},
        {"total 12", nullptr, false, {}, -1},
        {"-rw-r--r-- 1 o g 5 Feb 30 12:00 impossible", nullptr, false, {}, -1},
        {"-rw-r--r-- 1 o g 5 Dec 01 12:00", nullptr, false, {}, -1},
        {"", nullptr, false, {}, -1},
    };
    for (const auto& c : cases) {
        // The line end is added here, so the row with an empty text checks that a bare line end
        // gives no entry.
        const QList<qv::NetListEntry> entries = qv::ParseFtpListing(QByteArray(c.line) + "\r\n", now);
        // Rows without a name expect an empty list. The loop must move on here, because the checks
        // below index the first entry.
        if (!c.name) {
            EXPECT_TRUE(entries.isEmpty()) << c.line;
            continue;
        }
        ASSERT_EQ(entries.size(), 1) << c.line;
        EXPECT_EQ(entries[0].name, QString::fromLatin1(c.name)) << c.line;
        EXPECT_EQ(entries[0].directory, c.directory) << c.line;
        EXPECT_EQ(entries[0].modified, c.modified) << c.line;
        EXPECT_EQ(entries[0].size, c.size) << c.line;
    }
}

// The first file (never a folder) whose name contains the text gives the date; a matching file
// without a date is a failure, not "unknown".
TEST(UpdateCheck, ReleaseDateFromListing)
{
    // The order matters: first a folder that contains the text, then a file that does not, then
    // two files that do.
    const QList<qv::NetListEntry> listing = {{QStringLiteral("Quavelux.exe old"), true, Utc(2026, 1, 1)},
                                             {QStringLiteral("readme"), false, Utc(2026, 2, 2)},
                                             {QStringLiteral("x Quavelux.exe"), false, Utc(2026, 3, 3)},
                                             {QStringLiteral("Quavelux.exe"), false, Utc(2026, 4, 4)}};
    qv::ReleaseDate found = qv::FindReleaseDate(listing, QStringLiteral("Quavelux.exe"));
    EXPECT_EQ(found.status, qv::ReleaseDateStatus::Found);
    // March 3 belongs to "x Quavelux.exe". The first match in listing order wins, even though a
    // later entry has the exact name and a newer date.
    EXPECT_EQ(found.modified, Utc(2026, 3, 3));
    EXPECT_EQ(qv::FindReleaseDate(listing, QStringLiteral("Quavelux Inst.exe")).status,
              qv::ReleaseDateStatus::NoMatch);
    const QList<qv::NetListEntry> undated = {{QStringLiteral("Quavelux.exe"), false, QDateTime()}};
    found = qv::FindReleaseDate(undated, QStringLiteral("Quavelux.exe"));
    EXPECT_EQ(found.status, qv::ReleaseDateStatus::Failed);
    EXPECT_FALSE(found.error.isEmpty());
}

// A file dated one day after the installed program still counts as the same version. With January
// 31 installed, February 1 (one day) is not newer and February 2 (two days) is. The month and year
// changes in the table show that whole dates are compared, not day numbers. An empty server date
// is not newer, whereas an empty installed date makes a server date count as newer.
TEST(UpdateCheck, NewerOnlyFromTheSecondDayOn)
{
    const QDate installed(2026, 1, 31);
    const struct {
        QDate server;
        bool newer;
    } cases[] = {
        {QDate(2026, 1, 30), false},  {QDate(2026, 1, 31), false},
        {QDate(2026, 2, 1), false},   {QDate(2026, 2, 2), true},
        {QDate(2026, 3, 1), true},    {QDate(2027, 1, 1), true},
        {QDate(2025, 12, 31), false}, {QDate(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::ServerVersionIsNewer(c.server, installed), c.newer)
            << c.server.toString().toStdString();
    EXPECT_TRUE(qv::ServerVersionIsNewer(QDate(2020, 1, 1), QDate())); // no installed program
}

// The server settings: the program's values until the user sets others; the password is kept
// masked in the profile and comes back unchanged.
TEST(UpdateCheck, ServerSettingsKeepThePasswordMasked)
{
    const qv::UpdateServer defaults = qv::DefaultUpdateServer();
    // Holds only while the profile has no server password of its own, so a test that stores one
    // has to put the defaults back.
    EXPECT_EQ(qv::UpdateServerFromProfile().password, defaults.password);
    EXPECT_FALSE(defaults.host.isEmpty());
    qv::UpdateServer mine = defaults;
    mine.host = QStringLiteral("127.0.0.1:2121");
    mine.password = QStringLiteral("s3cret-Pw");
    qv::WriteUpdateServerToProfile(mine);
    // The file is read directly below, past the profile class, so the stored values must have
    // reached the disk first.
    qv::Profile::Sync();
    QFile ini(qv::Profile::FilePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    // Finding the host in plain text shows that the settings were written to this file. Without
    // that, the missing password on the next line would prove nothing.
    EXPECT_TRUE(text.contains("127.0.0.1:2121"));
    EXPECT_FALSE(text.contains("s3cret-Pw"));
    const qv::UpdateServer back = qv::UpdateServerFromProfile();
    EXPECT_EQ(back.password, mine.password);
    EXPECT_EQ(back.host, mine.host);
    EXPECT_EQ(back.user, defaults.user);
    // Writing the defaults removes the password entry instead of storing the default one, and it
    // leaves the profile clean for the tests that follow.
    qv::WriteUpdateServerToProfile(defaults);
    EXPECT_FALSE(qv::Profile::Contains(QStringLiteral("Transfer"), QStringLiteral("UpdatePassword")));
}

// Serves a temporary folder over FTP. SetUp prepares the folder, the script and the login but
// starts nothing; a test calls Start when it wants the server, and only then does m_server hold a
// usable address.
class FtpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_python = nettest::PythonWithFtpServer();
        QV_REQUIRE_PEER(!m_python.isEmpty(), "python3 with pyftpdlib");
        // Creates the parent folders too. The innermost one is a folder whose name contains the
        // program's name, so the listings fetched from this server include a match that must be
        // passed over.
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("public_html/Files/Quavelux.exe older")));
        m_script = nettest::WriteScript(m_scripts, QStringLiteral("ftp.py"), nettest::FtpServerScript());
        m_server.host = QStringLiteral("127.0.0.1");
        m_server.user = QStringLiteral("quavelon.test");
        m_server.password = QStringLiteral("pw-Zq81x");
    }
    // Can be called again within a test: assigning the new object destroys the old one, which
    // kills its process. The new server picks its own free port, so the host is rewritten each
    // time. After a failure m_ftp is still set, and callers print its output.
    bool Start(bool machineListing)
    {
        m_ftp = std::make_unique<nettest::LocalServer>();
        if (!nettest::StartFtp(*m_ftp, m_python, m_script, m_root.path(), m_server.user, m_server.password,
                               machineListing))
            return false;
        m_server.host = QStringLiteral("127.0.0.1:%1").arg(m_ftp->Port());
        return true;
    }
    // The path on disk of a file that the server shows under public_html/Files.
    QString Files(const QString& name) const
    {
        return QDir(m_root.path()).filePath(QStringLiteral("public_html/Files/") + name);
    }

    QString m_python;
    // Declared before m_ftp, so on destruction the server is stopped before its folder is removed.
    // The script lies in a folder of its own and does not appear in the listings.
    QTemporaryDir m_root, m_scripts;
    QString m_script;
    std::unique_ptr<nettest::LocalServer> m_ftp;
    // Only host, user and password are set by the fixture; the release and installer folders keep
    // the values the type starts with.
    qv::UpdateServer m_server;
};

// The release date of the file on the server against the installed program's date, through the
// machine listing and through the long listing of a server without it.
TEST_F(FtpServerTest, DateTableAgainstTheInstalledProgram)
{
    // Long listings give no year for the last half year: the dates stay in the past.
    const QDate installed = QDate::currentDate().addDays(-500);
    WriteAll(Files(QStringLiteral("Quavelux.exe")), "program");
    WriteAll(Files(QStringLiteral("notes.txt")), "notes");
    for (const bool machineListing : {true, false}) {
        // The second round replaces the first server with one that lacks MLSD, so the same rows go
        // through the long listing.
        ASSERT_TRUE(Start(machineListing)) << m_ftp->Output().toStdString();
        // Days are counted from the installed date, 500 days ago. The row 400 lies 100 days back,
        // where the long listing leaves out the year; the row 40 lies 460 days back, where it
        // prints one.
        const struct {
            int days;
            bool newer;
        } rows[] = {{-3, false}, {0, false}, {1, false}, {2, true}, {40, true}, {400, true}};
        for (const auto& row : rows) {
            // Noon local time keeps the local date whatever the time zone.
            const QDateTime when(installed.addDays(row.days), QTime(12, 0), Qt::LocalTime);
            SetModified(Files(QStringLiteral("Quavelux.exe")), when);
            const qv::ReleaseDate date =
                qv::ServerReleaseDate(m_server, m_server.releaseFolder, QStringLiteral("Quavelux.exe"));
            ASSERT_EQ(date.status, qv::ReleaseDateStatus::Found) << date.error.toStdString();
            // Only the date is compared, since a long listing that prints the year has no clock
            // time.
            EXPECT_EQ(date.modified.toLocalTime().date(), when.date()) << machineListing << " " << row.days;
            EXPECT_EQ(qv::ServerVersionIsNewer(date.modified.toLocalTime().date(), installed), row.newer)
                << machineListing << " " << row.days;
        }
    }
}

// No matching file: the date is unknown (not a failure); a folder the server lacks, a wrong
// password and a closed port are failures, and no message holds the password.
TEST_F(FtpServerTest, NoMatchAndFailures)
{
    WriteAll(Files(QStringLiteral("Other.exe")), "other");
    ASSERT_TRUE(Start(true)) << m_ftp->Output().toStdString();
    // The folder "Quavelux.exe older" from SetUp is in this listing and contains the name, yet the
    // answer is NoMatch because it is not a file.
    EXPECT_EQ(qv::ServerReleaseDate(m_server, m_server.releaseFolder, QStringLiteral("Quavelux.exe")).status,
              qv::ReleaseDateStatus::NoMatch);

    // The fixture does not create the installer folder, so the server has to refuse it. This has
    // its own status, apart from the general failure.
    const qv::ReleaseDate refused =
        qv::ServerReleaseDate(m_server, m_server.installerFolder, QStringLiteral("Quavelux Inst.exe"));
    EXPECT_EQ(refused.status, qv::ReleaseDateStatus::FolderRefused);

    // Changes are made to a copy, so the next case starts again from the working login.
    qv::UpdateServer wrong = m_server;
    wrong.password = QStringLiteral("not-the-pw-4711");
    const qv::ReleaseDate denied =
        qv::ServerReleaseDate(wrong, wrong.releaseFolder, QStringLiteral("Quavelux.exe"));
    EXPECT_EQ(denied.status, qv::ReleaseDateStatus::Failed);
    EXPECT_FALSE(denied.error.isEmpty());
    EXPECT_FALSE(denied.error.contains(wrong.password));

    qv::UpdateServer closed = m_server;
    // Port 1 stands for a port where nothing listens.
    closed.host = QStringLiteral("127.0.0.1:1");
    EXPECT_EQ(qv::ServerReleaseDate(closed, closed.releaseFolder, QStringLiteral("Quavelux.exe")).status,
              qv::ReleaseDateStatus::Failed);
}

// A file whose name holds a blank comes whole over FTP, within the limit.
TEST_F(FtpServerTest, FileDownloadOverFtp)
{
    // The installer lies in another folder than the release file, and SetUp does not create it.
    ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("htdocs/Files")));
    QByteArray installer(70000, '\0');
    // The pattern runs through all 256 byte values before it repeats (index 9 gives 279, kept as
    // 23). Zeros and line ends are among them, so a transfer that altered such bytes would be
    // noticed.
    for (int i = 0; i < installer.size(); ++i)
        installer[i] = char(i * 31);
    WriteAll(QDir(m_root.path()).filePath(QStringLiteral("htdocs/Files/Quavelux Inst.exe")), installer);
    ASSERT_TRUE(Start(true)) << m_ftp->Output().toStdString();
    const QString url =
        qv::FtpAddress(m_server, m_server.installerFolder, QStringLiteral("Quavelux Inst.exe"));
    const qv::NetTransferResult got = qv::NetGet(url, {m_server.user, m_server.password}, qv::kDownloadLimit);
    ASSERT_TRUE(got.ok) << got.error.toStdString();
    EXPECT_EQ(got.data, installer);
    // The same file with a limit of 1000 against its 70000 bytes. The result is marked as too
    // large and carries no partial data.
    const qv::NetTransferResult small = qv::NetGet(url, {m_server.user, m_server.password}, 1000);
    EXPECT_FALSE(small.ok);
    EXPECT_TRUE(small.tooLarge);
    EXPECT_TRUE(small.data.isEmpty());
}

// Serves two files over HTTP, a big one for whole and stopped transfers and a small one for the
// exact limit. The server starts in SetUp, so Url has a valid port in each test.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QV_REQUIRE_TOOL("python3");
        m_big = QByteArray(3'000'000, 'b');
        WriteAll(QDir(m_root.path()).filePath(QStringLiteral("big.bin")), m_big);
        WriteAll(QDir(m_root.path()).filePath(QStringLiteral("small.bin")), QByteArray(5000, 's'));
        ASSERT_TRUE(nettest::StartHttp(m_http, m_root.path())) << m_http.Output().toStdString();
    }
    QString Url(const QString& name) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_http.Port()).arg(name);
    }
    QTemporaryDir m_root;
    QByteArray m_big;
    // Declared after m_root, so the server is stopped before the folder goes away.
    nettest::LocalServer m_http;
};

TEST_F(HttpTest, CompleteStoppedAndOversizedTransfers)
{
    qv::NetTransferResult got = qv::NetGet(Url(QStringLiteral("big.bin")), {}, qv::kDownloadLimit);
    ASSERT_TRUE(got.ok) << got.error.toStdString();
    EXPECT_EQ(got.data, m_big);
    EXPECT_EQ(got.expectedSize, m_big.size());

    int calls = 0;
    // The callback returns true on its first call and false on its second, which stops the
    // transfer. This needs at least two progress reports, hence the file of 3,000,000 bytes.
    got = qv::NetGet(Url(QStringLiteral("big.bin")), {}, qv::kDownloadLimit,
                     [&](qint64, qint64) { return ++calls < 2; });
    EXPECT_FALSE(got.ok);
    EXPECT_TRUE(got.aborted);
    EXPECT_TRUE(got.data.isEmpty());

    // The file has 5000 bytes. A limit of 4999 fails by one byte, and a limit of 5000 below
    // succeeds, so the limit itself is still allowed.
    got = qv::NetGet(Url(QStringLiteral("small.bin")), {}, 4999);
    EXPECT_FALSE(got.ok);
    EXPECT_TRUE(got.tooLarge);
    EXPECT_TRUE(got.data.isEmpty());
    got = qv::NetGet(Url(QStringLiteral("small.bin")), {}, 5000);
    EXPECT_TRUE(got.ok) << got.error.toStdString();

    // The server's "not found" answer must count as a failure with a message, not as a download of
    // its error page.
    got = qv::NetGet(Url(QStringLiteral("missing.bin")), {}, qv::kDownloadLimit);
    EXPECT_FALSE(got.ok);
    EXPECT_FALSE(got.error.isEmpty());
}

// A server that announces more bytes than it sends: the transfer fails and nothing is saved.
TEST(HttpShort, TruncatedTransferIsAFailure)
{
    QV_REQUIRE_TOOL("python3");
    QTemporaryDir dir;
    nettest::LocalServer server;
    ASSERT_TRUE(server.Start(nettest::Python(),
                             {QStringLiteral("-u"), nettest::WriteScript(dir, QStringLiteral("short.py"),
                                                                         nettest::ShortServerScript())}))
        << server.Output().toStdString();
    // The server ignores the requested path: it announces 100000 bytes, sends 1000 and closes the
    // connection.
    const qv::NetTransferResult got = qv::NetGet(
        QStringLiteral("http://127.0.0.1:%1/Quavelux.exe").arg(server.Port()), {}, qv::kDownloadLimit);
    EXPECT_FALSE(got.ok);
    EXPECT_TRUE(got.data.isEmpty());
    // Either wording will do, but the message has to say that the transfer was short.
    EXPECT_TRUE(got.error.contains(QStringLiteral("incomplete")) ||
                got.error.contains(QStringLiteral("early")))
        << got.error.toStdString();
}

// A download is saved whole or not at all: a short one leaves the existing file as it was.
TEST(UpdateCheck, SaveDownloadChecksTheLength)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quavelux.exe"));
    WriteAll(path, "good old file");
    QString error;
    // Ten bytes where twenty were announced.
    EXPECT_FALSE(qv::SaveDownload(QByteArray(10, 'x'), 20, path, &error));
    EXPECT_FALSE(error.isEmpty());
    // Empty data is refused even when -1 gives no length to compare with. The file is read after
    // both refusals, so one check covers them both.
    EXPECT_FALSE(qv::SaveDownload(QByteArray(), -1, path, &error));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("good old file"));
    // An open QFile cannot be opened again, and the reopening below must read what the successful
    // save has put at the path.
    f.close();
    ASSERT_TRUE(qv::SaveDownload(QByteArray(20, 'y'), 20, path, &error)) << error.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(20, 'y'));
}
