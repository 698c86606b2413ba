/*
 * Lets the user edit the update server's addresses and login and stores them in the profile on OK.
 * The constructor fills the fields from the settings passed in and keeps a copy of them. Server()
 * lays the edited texts over that copy, and accept() writes the result before the dialog closes;
 * Cancel writes nothing.
 */
#include "datafiles/ui/server_settings_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CServerSettingsDialog::CServerSettingsDialog(const qv::UpdateServer& server, QWidget* parent)
    : QDialog(parent), m_server(server)
{
    setWindowTitle(QStringLiteral("Update server"));
    auto* form = new QFormLayout;
    // Rows appear in the order of the calls, and the dialog owns each edit as its parent.
    const auto field = [&](const char* name, const QString& label, const QString& value) {
        auto* edit = new QLineEdit(value, this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMinimumWidth(320);
        form->addRow(label, edit);
        return edit;
    };
    m_host = field("UpdateHost", QStringLiteral("FTP server (host or host:port)"), server.host);
    m_user = field("UpdateUser", QStringLiteral("User"), server.user);
    m_password = field("UpdatePassword", QStringLiteral("Password"), server.password);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    m_programUrl = field("UpdateProgramUrl", QStringLiteral("Program address (HTTP)"), server.programUrl);
    m_videoUrl = field("VideoUrl", QStringLiteral("Video address (HTTP)"), server.videoUrl);

    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Changes the fields only; the profile keeps its values until OK.
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this, [this] {
        const qv::UpdateServer defaults = qv::DefaultUpdateServer();
        m_host->setText(defaults.host);
        m_user->setText(defaults.user);
        m_password->setText(defaults.password);
        m_programUrl->setText(defaults.programUrl);
        m_videoUrl->setText(defaults.videoUrl);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

qv::UpdateServer CServerSettingsDialog::Server() const
{
    // Starting from the copy preserves settings that have no field here, such as the release and
    // installer folders.
    qv::UpdateServer server = m_server;
    server.host = m_host->text().trimmed();
    // User and password are taken untrimmed, since a space can belong to them.
    server.user = m_user->text();
    server.password = m_password->text();
    server.programUrl = m_programUrl->text().trimmed();
    server.videoUrl = m_videoUrl->text().trimmed();
    return server;
}

// OK is connected to QDialog::accept, which is virtual and so arrives here.
void CServerSettingsDialog::accept()
{
    qv::WriteUpdateServerToProfile(Server());
    QDialog::accept();
}
