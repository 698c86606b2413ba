// The Load/Save page's internet functions: the update check against the update server, the
// downloads of the program, of its installer and of the video, and the firewall rule, which this
// system does not have.
#include "datafiles/ui/page_transfer.h"
#include "platform/ui/wait_cursor.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <climits>

#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/shell_registry.h"
#include "datafiles/ui/datafiles_register.h"
#include "datafiles/ui/server_settings_dialog.h"
#include "datafiles/update_check.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"

namespace {

// Looked for in the release folder by the update check, and the proposed file name when the
// program's address ends without one.
const char kProgramName[] = "Quavelux.exe";
const char kInstallerName[] = "Quavelux Inst.exe";

// Shows a release-date failure; true when the date (or its absence) can be used.
bool ReleaseDateUsable(const qv::ReleaseDate& date)
{
    // A missing file is no failure here: NoMatch passes as usable, and each caller decides what it
    // means. CheckForUpdate goes on with a null date, OnDownloadInstaller says that there is no
    // installer. FolderRefused and Failed differ only in the message shown.
    switch (date.status) {
    case qv::ReleaseDateStatus::Found:
    case qv::ReleaseDateStatus::NoMatch:
        return true;
    case qv::ReleaseDateStatus::FolderRefused:
        qv::QvMessageBox(
            QStringLiteral("Quavelon last release date could not be verified!\n%1").arg(date.error),
            qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    case qv::ReleaseDateStatus::Failed:
        break;
    }
    qv::QvMessageBox(QStringLiteral("Network cannot be Accessed!\n%1").arg(date.error),
                     qv::MB_OK | qv::MB_ICONWARNING, QStringLiteral("Quavelon Access Error"));
    return false;
}

// The release date of the named file in a folder of the server, under the wait cursor; false after
// a failure was reported.
bool FetchReleaseDate(const qv::UpdateServer& server, const QString& folder, const char* name,
                      qv::ReleaseDate& date)
{
    {
        // The inner block ends the wait cursor before ReleaseDateUsable can open a message box,
        // which would otherwise be shown under it.
        CWaitCursor wait;
        date = qv::ServerReleaseDate(server, folder, QString::fromLatin1(name));
    }
    return ReleaseDateUsable(date);
}

// The screen colour page's update controls, when that page exists: its button (1971) shows the
// download's caption and its bar (1972) the kilobytes received; both are put back afterwards.
class ColourPageProgress {
public:
    // Both controls are looked up by object name below the main frame and stay null when the page
    // has not been built. They are held in QPointers, which turn null when a widget is destroyed,
    // so every later use tests them again.
    explicit ColourPageProgress(const QString& label)
    {
        if (QWidget* frame = GetMainFrame()) {
            m_button = frame->findChild<QAbstractButton*>(QStringLiteral("IDC_1971"));
            m_bar = frame->findChild<QProgressBar*>(QStringLiteral("IDC_1972"));
        }
        if (m_button)
            m_button->setText(label);
    }
    // Runs on every way out of Download, cancelled and failed transfers included. The caption is
    // set to a fixed text, not to the one found at the start.
    ~ColourPageProgress()
    {
        if (m_bar)
            m_bar->setValue(0);
        if (m_button)
            m_button->setText(QStringLiteral("Check for new version"));
    }
    void Show(qint64 received, qint64 total)
    {
        // Without a known total there is no scale to draw on, so the bar is left as it is.
        if (!m_bar || total <= 0)
            return;
        // Counting in thousands of bytes keeps large sizes within the bar's int range: 3,500,000
        // bytes give the range 0 to 3500, and 1,234,567 received put the bar at 1234.
        m_bar->setRange(0, int(std::min<qint64>(total / 1000, INT_MAX)));
        m_bar->setValue(int(std::min<qint64>(received / 1000, total / 1000)));
    }

private:
    QPointer<QAbstractButton> m_button;
    QPointer<QProgressBar> m_bar;
};

// One download with a progress dialog; Escape or the dialog's Cancel stop it.
qv::NetTransferResult Download(const QString& url, const qv::NetLogin& login, const QString& label)
{
    // Declared first and so destroyed last: the controls, the cursor and the dialog are put back
    // while the operation still stands.
    qv::LongOperation operation;
    if (!operation.Started()) {
        // An operation that does not start is handed back as aborted, because all three callers
        // answer that by returning without a message.
        qv::NetTransferResult busy;
        busy.aborted = true;
        return busy;
    }
    // Minimum and maximum both 0 make a busy indicator, which stays until the server's total is
    // known.
    QProgressDialog progress(label, QStringLiteral("Cancel"), 0, 0, GetMainFrame());
    progress.setWindowModality(Qt::WindowModal);
    // A download finished within half a second does not flash the dialog.
    progress.setMinimumDuration(500);
    // Cancel only leaves a request. It takes effect through the progress callback below, whose
    // result comes from Pump, so the transfer ends there and not inside the signal.
    QObject::connect(&progress, &QProgressDialog::canceled, [] { qv::LongOperation::RequestCancel(); });
    CWaitCursor wait;
    ColourPageProgress colourPage(label);
    // The callback refers to locals of this function, which holds because NetGet hands back the
    // finished result and the locals outlive the call. Pump is called on each report, also when
    // the total is unknown, so that a cancel is noticed in that case too.
    return qv::NetGet(url, login, qv::kDownloadLimit, [&](qint64 received, qint64 total) {
        colourPage.Show(received, total);
        if (total > 0) {
            progress.setMaximum(int(std::min<qint64>(total / 1000, INT_MAX)));
            progress.setValue(int(std::min<qint64>(received / 1000, total / 1000)));
        }
        return !operation.Pump();
    });
}

// Asks where a complete download goes (the user's download folder is proposed) and writes it whole.
// False when it was not saved (cancelled or failed; a failure is reported).
bool SaveDownloadAs(const qv::NetTransferResult& got, const QString& name, const char* extension,
                    const char* filter, QString* savedAs)
{
    // The path goes to savedAs only after the file was written, so the caller must pass a valid
    // pointer and read it only when the result is true.
    DocFileDialogRequest request;
    request.save = true;
    request.defaultExtension = QString::fromLatin1(extension);
    request.filter = QString::fromLatin1(filter);
    // The download location can come back empty, and the home folder is then proposed instead.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    request.initialName = QDir(folder).filePath(name);
    const QString path = CQuavelonDoc::AskFileName(request);
    if (path.isEmpty())
        return false;
    QString error;
    // The expected size goes along with the data, so that the two can be compared before the file
    // counts as saved.
    if (!qv::SaveDownload(got.data, got.expectedSize, path, &error)) {
        qv::QvMessageBox(
            QStringLiteral("The new version could not be saved on disk!\nDisk full?\n%1").arg(error),
            qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    *savedAs = path;
    return true;
}

// Only the path part of the address counts, so a query is dropped: "/files/app.exe?v=2" gives
// "app.exe". A path that ends in a slash, or an empty one, has no file name and gives the
// fallback.
QString NameInAddress(const QString& url, const char* fallback)
{
    const QString name = QFileInfo(QUrl(url).path()).fileName();
    return name.isEmpty() ? QString::fromLatin1(fallback) : name;
}

} // namespace

void CPageTransfer::CheckForUpdate()
{
    const qv::UpdateServer server = qv::UpdateServerFromProfile();
    qv::ReleaseDate date;
    if (!FetchReleaseDate(server, server.releaseFolder, kProgramName, date))
        return;
    // The server's time is turned into local time before the day is taken, since the day can
    // differ: 23:30 UTC is already the next day at UTC+2. When no file matched, the date stays
    // null and is passed on like that.
    const QDate serverDate =
        date.status == qv::ReleaseDateStatus::Found ? date.modified.toLocalTime().date() : QDate();
    const QDate installed = qv::InstalledProgramDate(QCoreApplication::applicationFilePath());
    // OnDownloadProgram asks before it fetches anything, so no question is needed here.
    if (qv::ServerVersionIsNewer(serverDate, installed))
        OnDownloadProgram();
    else
        qv::QvMessageBox(QStringLiteral("No need to update. You have the  latest version of Quavelux!"));
}

// Also reached straight from button 1676, where no dates have been compared; the question is then
// the first thing the user sees.
void CPageTransfer::OnDownloadProgram()
{
    if (qv::QvMessageBox(
            QStringLiteral("A new version of Quavelux is available!\nDo you want to download it?\n"
                           "(Press Escape to abort download)"),
            qv::MB_YESNO | qv::MB_ICONQUESTION) != qv::IDYES)
        return;
    // The settings are read from the profile again, because this method is also called without
    // CheckForUpdate before it.
    const qv::UpdateServer server = qv::UpdateServerFromProfile();
    // The empty login means that the program's address is fetched without the user and password of
    // the FTP server.
    const qv::NetTransferResult got =
        Download(server.programUrl, {}, QStringLiteral("Downloading program. Please wait..."));
    if (got.aborted)
        return; // Escape: nothing is written and nothing is shown
    if (!got.ok) {
        qv::QvMessageBox(QStringLiteral("Network cannot be accessed!\n%1").arg(got.error),
                         qv::MB_OK | qv::MB_ICONWARNING, QStringLiteral("Program access error"));
        return;
    }
    QString savedAs;
    if (SaveDownloadAs(got, NameInAddress(server.programUrl, kProgramName), "exe", "All Files (*.*) |*.*||",
                       &savedAs))
        qv::QvMessageBox(QStringLiteral("The new version of Quavelux has been saved as\n%1\n(%2 bytes).\n"
                                        "This program does not replace itself: install the new version "
                                        "through your system's packages.")
                             .arg(QDir::toNativeSeparators(savedAs))
                             .arg(got.data.size()));
}

// Unlike CheckForUpdate, this compares nothing with the installed program: it shows the date of
// the installer on the server and leaves the choice to the user.
void CPageTransfer::OnDownloadInstaller()
{
    const qv::UpdateServer server = qv::UpdateServerFromProfile();
    qv::ReleaseDate date;
    if (!FetchReleaseDate(server, server.installerFolder, kInstallerName, date))
        return;
    // FetchReleaseDate also succeeds when no file matched, and date.modified may be used only
    // after Found.
    if (date.status != qv::ReleaseDateStatus::Found) {
        qv::QvMessageBox(QStringLiteral("The server holds no installer."),
                         qv::MB_OK | qv::MB_ICONINFORMATION);
        return;
    }
    const QDate day = date.modified.toLocalTime().date();
    if (qv::QvMessageBox(
            QStringLiteral("New available version dated: %1 - %2 - %3\r\nDo you want to download this "
                           "version?")
                .arg(day.day())
                .arg(day.month())
                .arg(day.year()),
            qv::MB_YESNO | qv::MB_ICONQUESTION) != qv::IDYES)
        return;
    // Folder and name are the same as in the date query above, so the date the user agreed to
    // belongs to the file that is fetched. This download needs the server's login.
    const qv::NetTransferResult got =
        Download(qv::FtpAddress(server, server.installerFolder, QString::fromLatin1(kInstallerName)),
                 {server.user, server.password}, QStringLiteral("Downloading program. Please wait..."));
    if (got.aborted)
        return;
    if (!got.ok) {
        qv::QvMessageBox(
            QStringLiteral("Quavelon last release date could not be verified!\n%1").arg(got.error),
            qv::MB_OK | qv::MB_ICONWARNING);
        return;
    }
    QString savedAs;
    if (SaveDownloadAs(got, QString::fromLatin1(kInstallerName), "exe", "All Files (*.*) |*.*||", &savedAs))
        qv::QvMessageBox(
            QStringLiteral("The new version of Quavelux Inst.exe has been saved as\n%1\n(%2 bytes).")
                .arg(QDir::toNativeSeparators(savedAs))
                .arg(got.data.size()));
}

// The target is asked for before the transfer, so a cancelled file dialog costs no download.
// Success is silent.
void CPageTransfer::OnVideoDownload()
{
    const QString path = CQuavelonDoc::AskSaveName(
        QStringLiteral("flv"), QStringLiteral("Flash files (*.flv) |*.flv|All Files (*.*) |*.*||"));
    if (path.isEmpty())
        return;
    const qv::UpdateServer server = qv::UpdateServerFromProfile();
    const qv::NetTransferResult got = Download(server.videoUrl, {}, QStringLiteral("Downloading video..."));
    if (got.aborted)
        return;
    // One message serves both failures: the text starts as the transfer's error, and SaveDownload,
    // which runs only after a good transfer, can replace it with its own.
    QString error = got.error;
    if (got.ok && qv::SaveDownload(got.data, got.expectedSize, path, &error))
        return;
    qv::QvMessageBox(QStringLiteral("The video could not be downloaded:\n%1").arg(error),
                     qv::MB_OK | qv::MB_ICONWARNING);
}

void CPageTransfer::OnFirewallRule()
{
    qv::QvMessageBox(QStringLiteral("The firewall rule for the program is not available on this system: it "
                                    "needs no inbound network access."),
                     qv::MB_OK | qv::MB_ICONINFORMATION);
}

void CPageTransfer::OnUpdateServerSettings()
{
    // The result of exec is not needed: the dialog writes the profile itself on OK, and the other
    // handlers read the profile each time they run.
    CServerSettingsDialog dialog(qv::UpdateServerFromProfile(), GetMainFrame());
    dialog.exec();
}

void CPageTransfer::AddInternetControls()
{
    // Two buttons share a caption but not a handler: 1674 fetches the installer by FTP, 1676 the
    // program from its own address. A handler added here must take no arguments and return
    // nothing.
    const struct {
        int id;
        const char* caption;
        void (CPageTransfer::*handler)();
    } buttons[] = {{1674, "Check for new version", &CPageTransfer::OnDownloadInstaller},
                   {1675, "Check for new version old", &CPageTransfer::OnCheckForUpdateOld},
                   {1676, "Check for new version", &CPageTransfer::OnDownloadProgram},
                   {1681, "Internet", &CPageTransfer::OnVideoDownload},
                   {3161, "Internet", &CPageTransfer::OnFirewallRule}};
    // The handler is copied into the closure, because the table is gone by the time a button is
    // clicked.
    for (const auto& b : buttons)
        AddButton(
            nullptr, b.id, QString::fromLatin1(b.caption), QString(), [this, h = b.handler] { (this->*h)(); },
            true);
}

void CPageTransfer::RegisterInternetCommands()
{
    // Frame and page are looked up when the command runs, not when it is registered, so
    // registering needs neither of them. Without a frame or page the command does nothing, and the
    // document passed in is ignored.
    const auto onPage = [](void (CPageTransfer::*handler)()) {
        return [handler](CQuavelonDoc*) {
            if (CMainFrame* frame = GetMainFrame())
                if (auto* page = frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER))
                    (page->*handler)();
        };
    };
    CCommandRegistry::Register({.id = ID_CHECK_FOR_UPDATE,
                                .caption = QStringLiteral("Check for new version..."),
                                .tooltip = QStringLiteral("Check the update server for a newer version"),
                                .action = onPage(&CPageTransfer::CheckForUpdate),
                                .menu = CommandMenu::Help,
                                .menuPlace = 2});
    // Runs the same handler as button 1674.
    CCommandRegistry::Register({.id = ID_DOWNLOAD_INSTALLER,
                                .caption = QStringLiteral("Download installer..."),
                                .tooltip = QStringLiteral("Download the installer from the update server"),
                                .action = onPage(&CPageTransfer::OnDownloadInstaller),
                                .menu = CommandMenu::Help,
                                .menuPlace = 3});
    CCommandRegistry::Register({.id = ID_UPDATE_SERVER_SETTINGS,
                                .caption = QStringLiteral("Update server..."),
                                .tooltip = QStringLiteral("Server, user and password of the update check"),
                                .action = onPage(&CPageTransfer::OnUpdateServerSettings),
                                .menu = CommandMenu::Help,
                                .menuPlace = 4});
}
