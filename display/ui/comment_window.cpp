#include "display/ui/comment_window.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QResizeEvent>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include "display/comment_file.h"
#include "display/ui/page_bookmark.h"

CHtmlCtrl::CHtmlCtrl(QWidget* parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("IDC_1479"));
    setReadOnly(true);
    // Links are judged here, never opened by the browser or handed to the desktop.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        const QString text = url.toString();
        if (text.startsWith(QLatin1Char('#'))) {
            scrollToAnchor(text.mid(1));
            return;
        }
        if (OnNavigateStart(text))
            Navigate(url.path());
    });
}

CHtmlCtrl::~CHtmlCtrl() = default;

void CHtmlCtrl::SetFolder(const QString& folder)
{
    m_folder = folder;
}

bool CHtmlCtrl::OnNavigateStart(const QString& url)
{
    if (url.left(4).compare(QLatin1String("app:"), Qt::CaseInsensitive) == 0) {
        HandleAppUrl(url.mid(4));
        return false;
    }
    return IsSafeCommentName(QUrl(url).path()) && QUrl(url).scheme().isEmpty();
}

bool CHtmlCtrl::Show(const QString& name)
{
    if (!IsSafeCommentName(name) || m_folder.isEmpty())
        return false;
    QFile file(QDir(m_folder).filePath(name));
    if (file.size() > kMaxCommentBytes || !file.open(QIODevice::ReadOnly))
        return false;
    const CommentContent c = ReadCommentFile(file.readAll(), name.endsWith(QLatin1String(".mht"), Qt::CaseInsensitive));
    if (!c.ok)
        return false;
    m_resources = c.resources;
    m_current = name;
    document()->clear();
    setHtml(c.html);
    return true;
}

bool CHtmlCtrl::Navigate(const QString& name)
{
    if (!Show(name))
        return false;
    // A navigation drops the pages ahead of the current one.
    while (m_history.size() > m_nHistory + 1)
        m_history.removeLast();
    m_history << name;
    m_nHistory = int(m_history.size()) - 1;
    return true;
}

void CHtmlCtrl::GoBack()
{
    if (m_nHistory > 0 && Show(m_history[m_nHistory - 1]))
        --m_nHistory;
}

void CHtmlCtrl::GoForward()
{
    if (m_nHistory + 1 < m_history.size() && Show(m_history[m_nHistory + 1]))
        ++m_nHistory;
}

void CHtmlCtrl::GoHome()
{
    m_current.clear();
    m_resources.clear();
    clear();
}

QVariant CHtmlCtrl::loadResource(int type, const QUrl& name)
{
    // Images and style sheets come from the archive, or from a file of the comment folder; nothing
    // else is fetched.
    const QString text = name.toString();
    if (auto it = m_resources.find(text); it != m_resources.end())
        return it->second;
    const QString file = name.scheme().isEmpty() ? name.path() : QString();
    if (auto it = m_resources.find(file); it != m_resources.end())
        return it->second;
    if (type == QTextDocument::HtmlResource || !IsSafeCommentName(file) || m_folder.isEmpty())
        return {};
    QFile f(QDir(m_folder).filePath(file));
    if (f.size() > kMaxCommentBytes || !f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

CHtmlDialog::CHtmlDialog(CPageBookmark* owner, QWidget* parent) : QDialog(parent), OwnerPage(owner)
{
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setModal(false);
    HtmlControl = new CHtmlCtrl(this);
    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QStringLiteral("&File"));
    QAction* open = file->addAction(QStringLiteral("&Open...\tCtrl+O"));
    open->setObjectName(QStringLiteral("ID_32820"));
    connect(open, &QAction::triggered, this, [this] {
        if (OwnerPage)
            OwnerPage->OnLoad();
    });
    QMenu* help = menu->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&Help Topics"));
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(HtmlControl);
    resize(600, 300);
}

void CHtmlDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
}
