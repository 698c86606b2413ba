// The update check as the user runs it: against a local FTP server for the release date and a
// local HTTP server for the download, with the server settings from the profile. A failed or short
// transfer is reported as such and never as "no need to update"; the download is only saved where
// the user says, whole.
#include "tests/app_ui/doc_fixture.h"
#include "tests/datafiles_cipher/file_bytes.h"

#include "datafiles/ui/page_transfer.h"
#include "datafiles/ui/server_settings_dialog.h"
#include "datafiles/update_check.h"
#include "display/ui/page_color.h"
#include "platform/profile.h"
#include "tests/datafiles_net/local_servers.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <memory>

namespace {
using filebytes::ReadAll;
using filebytes::WriteAll;
const QString kNoUpdate = QStringLiteral("No need to update. You have the  latest version of Quavelux!");

class UpdateCheckTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        if (HasFatalFailure())
            return;
        m_page = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
        ASSERT_NE(m_page, nullptr);
        const QString python = nettest::PythonWithFtpServer();
        QV_REQUIRE_PEER(!python.isEmpty(), "python3 with pyftpdlib");
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("ftp/public_html/Files")));
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("web")));
        m_program = QByteArray(200000, 'p');
        WriteAll(Root(QStringLiteral("web/Quavelux.exe")), m_program);
        WriteAll(Root(QStringLiteral("ftp/public_html/Files/Quavelux.exe")), "listed");
        m_ftp = std::make_unique<nettest::LocalServer>();
        ASSERT_TRUE(nettest::StartFtp(
            *m_ftp, python,
            nettest::WriteScript(m_scripts, QStringLiteral("ftp.py"), nettest::FtpServerScript()),
            Root(QStringLiteral("ftp")), QStringLiteral("maker"), QStringLiteral("Pw-ftp-93")))
            << m_ftp->Output().toStdString();
        m_http = std::make_unique<nettest::LocalServer>();
        ASSERT_TRUE(nettest::StartHttp(*m_http, Root(QStringLiteral("web"))))
            << m_http->Output().toStdString();
        m_server = qv::DefaultUpdateServer();
        m_server.host = QStringLiteral("127.0.0.1:%1").arg(m_ftp->Port());
        m_server.user = QStringLiteral("maker");
        m_server.password = QStringLiteral("Pw-ftp-93");
        m_server.programUrl = QStringLiteral("http://127.0.0.1:%1/Quavelux.exe").arg(m_http->Port());
        qv::WriteUpdateServerToProfile(m_server);
    }
    void TearDown() override
    {
        qv::WriteUpdateServerToProfile(qv::DefaultUpdateServer());
        DocTest::TearDown();
    }
    QString Root(const QString& name) const { return QDir(m_root.path()).filePath(name); }
    void DateServerFile(int daysFromToday)
    {
        QFile f(Root(QStringLiteral("ftp/public_html/Files/Quavelux.exe")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate::currentDate().addDays(daysFromToday), QTime(12, 0)),
                                  QFileDevice::FileModificationTime));
    }

    // A control the Load/Save page keeps hidden, clicked as a replayed macro step clicks it: the
    // program download (1676) and the firewall rule (3161).
    void ClickButton(int id)
    {
        auto* button = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }

    CPageTransfer* m_page = nullptr;
    QTemporaryDir m_root, m_scripts;
    QByteArray m_program;
    std::unique_ptr<nettest::LocalServer> m_ftp, m_http;
    qv::UpdateServer m_server;
};
} // namespace

// An older file on the server: no update. A newer one: the question, and with Yes the download is
// saved where the user says, whole; the program itself is not touched.
TEST_F(UpdateCheckTest, OlderServerFileNeedsNoUpdateNewerOneIsSaved)
{
    DateServerFile(-30);
    m_page->CheckForUpdate();
    ASSERT_EQ(qv::MessageLog::Messages(), QStringList{kNoUpdate});

    qv::MessageLog::Clear();
    DateServerFile(5);
    const QString saved = Path(QStringLiteral("Quavelux-new.exe"));
    m_chosenPath = saved;
    qv::MessageLog::QueueAnswer(qv::IDYES);
    m_page->CheckForUpdate();
    ASSERT_GE(qv::MessageLog::Messages().size(), 2);
    EXPECT_TRUE(
        qv::MessageLog::Messages()[0].startsWith(QStringLiteral("A new version of Quavelux is available!")));
    EXPECT_TRUE(Logged(QStringLiteral("has been saved")));
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), m_program);
    ASSERT_FALSE(m_requests.empty());
    EXPECT_TRUE(m_requests.back().save);

    // No: nothing is downloaded or saved.
    qv::MessageLog::Clear();
    m_requests.clear();
    qv::MessageLog::QueueAnswer(qv::IDNO);
    m_page->CheckForUpdate();
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(m_requests.empty());
}

// No file of the program on the server: the release date is unknown and no update is needed. A
// server that cannot be reached, a wrong password or a short download are failures, reported as
// such, and nothing is saved.
TEST_F(UpdateCheckTest, FailuresAreNeverNoNeedToUpdate)
{
    QFile::remove(Root(QStringLiteral("ftp/public_html/Files/Quavelux.exe")));
    m_page->CheckForUpdate();
    EXPECT_EQ(qv::MessageLog::Messages(), QStringList{kNoUpdate});

    const struct {
        const char* what;
        QString host;
        QString password;
    } failures[] = {{"closed port", QStringLiteral("127.0.0.1:1"), m_server.password},
                    {"wrong password", m_server.host, QStringLiteral("Wrong-pw-77")}};
    for (const auto& f : failures) {
        qv::UpdateServer server = m_server;
        server.host = f.host;
        server.password = f.password;
        qv::WriteUpdateServerToProfile(server);
        qv::MessageLog::Clear();
        m_page->CheckForUpdate();
        EXPECT_TRUE(Logged(QStringLiteral("Network cannot be Accessed!"))) << f.what;
        EXPECT_FALSE(Logged(kNoUpdate)) << f.what;
        for (const QString& m : qv::MessageLog::Messages())
            EXPECT_FALSE(m.contains(f.password)) << f.what;
    }

    QTemporaryDir shortDir;
    nettest::LocalServer shortServer;
    ASSERT_TRUE(shortServer.Start(
        nettest::Python(), {QStringLiteral("-u"), nettest::WriteScript(shortDir, QStringLiteral("short.py"),
                                                                       nettest::ShortServerScript())}));
    qv::UpdateServer server = m_server;
    server.programUrl = QStringLiteral("http://127.0.0.1:%1/Quavelux.exe").arg(shortServer.Port());
    qv::WriteUpdateServerToProfile(server);
    qv::MessageLog::Clear();
    m_chosenPath = Path(QStringLiteral("short.exe"));
    qv::MessageLog::QueueAnswer(qv::IDYES);
    ClickButton(1676);
    EXPECT_TRUE(Logged(QStringLiteral("Network cannot be accessed!")));
    EXPECT_FALSE(QFile::exists(m_chosenPath));
}

// The firewall rule is not offered; the server settings dialog masks the password and keeps it
// out of the profile's text.
TEST_F(UpdateCheckTest, FirewallAndServerSettings)
{
    ClickButton(3161);
    EXPECT_TRUE(Logged(QStringLiteral("not available on this system")));

    CServerSettingsDialog dialog(qv::UpdateServerFromProfile(), m_frame.get());
    auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("UpdatePassword"));
    auto* host = dialog.findChild<QLineEdit*>(QStringLiteral("UpdateHost"));
    ASSERT_NE(password, nullptr);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->text(), m_server.password);
    host->setText(QStringLiteral("updates.example.org"));
    password->setText(QStringLiteral("Typed-Pw-55"));
    dialog.accept();
    qv::Profile::Sync();
    QFile ini(qv::Profile::FilePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("Typed-Pw-55"));
    const qv::UpdateServer stored = qv::UpdateServerFromProfile();
    EXPECT_EQ(stored.host, QStringLiteral("updates.example.org"));
    EXPECT_EQ(stored.password, QStringLiteral("Typed-Pw-55"));
}

// While the program downloads, the screen colour page's update button shows the download's caption
// and its bar counts the kilobytes; afterwards both are back.
TEST_F(UpdateCheckTest, ColourPageShowsTheDownloadAndIsPutBack)
{
    ASSERT_TRUE(CPageColor::ShowInnerPage(QStringLiteral("CPageColorScreen")));
    auto* button = m_frame->findChild<QAbstractButton*>(QStringLiteral("IDC_1971"));
    auto* bar = m_frame->findChild<QProgressBar*>(QStringLiteral("IDC_1972"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(bar, nullptr);
    QStringList captions;
    int largest = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!captions.contains(button->text()))
            captions << button->text();
        largest = std::max(largest, bar->value());
    });
    watch.start(0);
    m_chosenPath = Path(QStringLiteral("watched.exe"));
    qv::MessageLog::QueueAnswer(qv::IDYES);
    ClickButton(1676);
    watch.stop();
    ASSERT_TRUE(QFile::exists(m_chosenPath));
    EXPECT_TRUE(captions.contains(QStringLiteral("Downloading program. Please wait...")))
        << captions.join(u'|').toStdString();
    // The bar's range is the download's length in kilobytes; no value beyond it was shown.
    EXPECT_EQ(bar->maximum(), m_program.size() / 1000);
    EXPECT_LE(largest, bar->maximum());
    EXPECT_EQ(button->text(), QStringLiteral("Check for new version"));
    EXPECT_EQ(bar->value(), 0);
}
