/*
 * Builds the whole About box in the constructor: an icon beside three stacked labels, with an OK
 * button below. The version text is made by the static VersionLine from the code that
 * GetWindowsVersionCode writes, so it can be had without opening a dialog.
 */
#include "app/ui/about_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/ui/quavelon_app.h"

QString CAboutDlg::VersionLine(int versionCode)
{
    const QString word = versionCode >= 9 ? QStringLiteral("Windows") : QStringLiteral("Unicode");
    // Code 9 gives " Version Windows 9" and code 6 gives " Version Unicode 6", each with its
    // leading blank.
    return QStringLiteral(" Version %1 %2").arg(word).arg(versionCode).left(127);
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Quavelux"));
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/icons/quavelon.svg")).pixmap(64, 64));
    m_edition = new QLabel(QStringLiteral(" Quavelux"), this);
    m_edition->setObjectName(QStringLiteral("IDC_1711"));
    QFont big = m_edition->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    m_edition->setFont(big);
    // Gives the variable a defined value before its address is passed on.
    int code = 6;
    GetWindowsVersionCode(&code);
    m_version = new QLabel(VersionLine(code), this);
    m_version->setObjectName(QStringLiteral("IDC_1566"));
    auto* blurb = new QLabel(QStringLiteral("Acoustic and prosodic analysis of speech"), this);
    auto* text = new QVBoxLayout;
    text->addWidget(m_edition);
    text->addWidget(m_version);
    text->addWidget(blurb);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Passing this installs the layout on the dialog; the nested layouts gain their owner through
    // addLayout.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
}
