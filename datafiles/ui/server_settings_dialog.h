#pragma once
// The update server's settings: FTP host, login and masked password, and the addresses of the
// program and of the video. OK writes them to the profile.
#include <QDialog>

#include "datafiles/update_check.h"

class QLineEdit;

class CServerSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit CServerSettingsDialog(const qv::UpdateServer& server, QWidget* parent = nullptr);
    // The values of the fields.
    qv::UpdateServer Server() const;
    // OK: the fields go to the profile.
    void accept() override;

private:
    qv::UpdateServer m_server;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_programUrl = nullptr;
    QLineEdit* m_videoUrl = nullptr;
};
