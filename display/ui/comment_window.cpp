/*
 * Shows the HTML or MHT pages of one folder in a modeless window. A link click goes through
 * OnNavigateStart, and a name that passes reaches Navigate; Show then reads and parses the file
 * and fills m_resources, from which loadResource answers while the page is built. Navigate adds
 * the name to the history, whereas GoBack and GoForward move m_nHistory along it by way of Show.
 * The folder must be set first: without one Show fails and the list of files is empty.
 */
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
#include <algorithm>

#include "display/comment_file.h"
#include "display/ui/page_bookmark.h"
#include "platform/message_box.h"

CHtmlCtrl::CHtmlCtrl(QWidget* parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("IDC_1479"));
    setReadOnly(true);
    // Links are judged here, never opened by the browser or handed to the desktop.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // The signal arrives even with link opening turned off, so a click takes effect here. "#notes"
    // scrolls within the current page and leaves the history alone; "b.mht#top" navigates with its
    // path "b.mht", and the fragment is dropped.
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

// Leaves the shown page and the history alone. History entries are bare names, so after a change
// of folder they are looked up in the new one.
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
    // A scheme rules a link out even if its path looks like a bare name: "file:a.mht" has the path
    // "a.mht" but is refused.
    return IsSafeCommentName(QUrl(url).path()) && QUrl(url).scheme().isEmpty();
}

bool CHtmlCtrl::Show(const QString& name)
{
    if (!IsSafeCommentName(name) || m_folder.isEmpty())
        return false;
    QFile file(QDir(m_folder).filePath(name));
    // The size comes from the file system before opening, so an oversized file is turned away
    // unread; a missing file has size 0 and then fails to open.
    if (file.size() > kMaxCommentBytes || !file.open(QIODevice::ReadOnly))
        return false;
    const CommentContent c = ReadCommentFile(file.readAll(), name.endsWith(QLatin1String(".mht"), Qt::CaseInsensitive));
    if (!c.ok)
        return false;
    // The resources must be in place before setHtml, since building the page asks loadResource for
    // its images and style sheets.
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
    // With A, B, C in the list and A shown (index 0), opening D has dropped C and B by now, giving
    // A, D and index 1.
    m_history << name;
    m_nHistory = int(m_history.size()) - 1;
    return true;
}

void CHtmlCtrl::GoBack()
{
    // The index moves after Show succeeds; a file that can no longer be read leaves both page and
    // index as they were.
    if (m_nHistory > 0 && Show(m_history[m_nHistory - 1]))
        --m_nHistory;
}

void CHtmlCtrl::GoForward()
{
    if (m_nHistory + 1 < m_history.size() && Show(m_history[m_nHistory + 1]))
        ++m_nHistory;
}

QStringList CHtmlCtrl::CommentFiles() const
{
    // QDir takes an empty path for the working directory, which must not be listed here.
    if (m_folder.isEmpty())
        return {};
    // The extensions as Load takes them: ".mht" and ".html", in lower case.
    QDir folder(m_folder);
    folder.setFilter(QDir::Files | QDir::CaseSensitive);
    folder.setNameFilters({QStringLiteral("*.mht"), QStringLiteral("*.html")});
    folder.setSorting(QDir::Name);
    QStringList names;
    for (const QString& name : folder.entryList())
        if (IsSafeCommentName(name))
            names << name;
    return names;
}

void CHtmlCtrl::GoSearch()
{
    const QStringList names = CommentFiles();
    if (names.isEmpty())
        return;
    // The index is -1 when the shown name is not in the list, and step 1 then lands on 0. From
    // index 2 of 3 files the tries are 0, 1 and 2, the last being the shown file itself.
    const qsizetype at = names.indexOf(m_current);
    // Past a file that cannot be shown to the next one; never more than once round the folder.
    for (qsizetype step = 1; step <= names.size(); ++step)
        if (Navigate(names[(std::max<qsizetype>(at, -1) + step) % names.size()]))
            return;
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
    // Qt::Window makes this a top-level window although it has a parent, so its owner can place it
    // in screen coordinates.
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
    QAction* topics = help->addAction(QStringLiteral("&Help Topics"));
    topics->setObjectName(QStringLiteral("ID_32823"));
    connect(topics, &QAction::triggered, this, &CHtmlDialog::OnHelpTopics);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(HtmlControl);
    resize(600, 300);
}

QString CHtmlDialog::HelpText()
{
    return QStringLiteral(
        "Comments of bookmarks\n\n"
        "A bookmark is any text on the analysis window. On the Comment page, hover it with the mouse "
        "(keep Ctrl down to lock it), load an MHT or HTML page with File > Open or \"Load\", and link "
        "the two with \"+\"; \"Clear\" removes the link. Hovering a linked bookmark shows its comment "
        "here.\n\n"
        "Comment files must lie in the same folder as the data file (.qv2) and are named without a "
        "folder. Links inside a comment open other comment files of that folder; links to anything "
        "else, and \"app:\" links, do nothing.\n\n"
        "Home clears the window; the arrows go back and forward through the comments shown; the last "
        "button shows the next comment file of the folder.");
}

void CHtmlDialog::OnHelpTopics()
{
    qv::QvMessageBox(HelpText(), qv::MB_OK | qv::MB_ICONINFORMATION);
}

void CHtmlDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
}
