#pragma once
// The About box: the edition name and the version line.
#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    // The version line for a Windows version code: " Version Windows <code>" from code 9 on,
    // " Version Unicode <code>" below, at most 127 characters.
    static QString VersionLine(int versionCode);

    QLabel* m_edition; // control 1711
    QLabel* m_version; // control 1566
};
