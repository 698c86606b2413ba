/*
 * Shows a list of result lines above a read-only box of collected citations, with buttons to list,
 * copy and clear. The citation text is held in one string that feeds both the box and the
 * clipboard, so the two agree. Each move or resize records the window's rectangle together with
 * the main frame's; FollowFrame uses that pair to keep the window at the same distance from the
 * frame when the frame moves.
 */
#include "alignment/ui/query_file_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMoveEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/ui/main_frame.h"
#include "app/ui/page_links.h"

CQueryFileDialog::CQueryFileDialog(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("CQueryFileDialog"));
    setWindowTitle(QStringLiteral("Query file list"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    m_results = new QListWidget(this);
    m_results->setObjectName(QStringLiteral("IDC_%1").arg(IDC_RESULTS));
    m_citations = new QTextEdit(this);
    m_citations->setObjectName(QStringLiteral("IDC_%1").arg(IDC_CITATIONS));
    m_citations->setReadOnly(true);
    m_citations->setPlaceholderText(QStringLiteral("Citations of the text selections"));
    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](int id, const QString& caption, const QString& tip) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QStringLiteral("IDC_%1").arg(id));
        b->setToolTip(tip);
        buttons->addWidget(b);
        return b;
    };
    connect(button(IDC_LIST, QStringLiteral("List"), QStringLiteral("List the files of the key words")),
            &QPushButton::clicked, this, &CQueryFileDialog::OnList);
    connect(button(IDC_COPY, QStringLiteral("Copy"), QStringLiteral("Copy the citations to the clipboard")),
            &QPushButton::clicked, this, &CQueryFileDialog::CopyToClipboard);
    connect(button(IDC_CLEAR, QStringLiteral("Clear"), QStringLiteral("Forget the citations")), &QPushButton::clicked,
            this, &CQueryFileDialog::ClearCitations);
    buttons->addStretch(1);
    layout->addWidget(m_results, 2);
    layout->addWidget(m_citations, 1);
    layout->addLayout(buttons);
    resize(520, 260);
}

void CQueryFileDialog::SetResults(const QStringList& lines)
{
    m_results->clear();
    m_results->addItems(lines);
}

QStringList CQueryFileDialog::Results() const
{
    QStringList lines;
    for (int i = 0; i < m_results->count(); ++i)
        lines << m_results->item(i)->text();
    return lines;
}

void CQueryFileDialog::AppendCitation(const QString& line)
{
    // The text is joined without a separator, so the caller supplies the line break with the line.
    m_strCitations += line;
    m_citations->setPlainText(m_strCitations);
}

void CQueryFileDialog::ClearCitations()
{
    m_strCitations.clear();
    m_citations->clear();
}

void CQueryFileDialog::CopyToClipboard() const
{
    // With nothing collected the clipboard keeps what it holds.
    if (!m_strCitations.isEmpty())
        QApplication::clipboard()->setText(m_strCitations);
}

void CQueryFileDialog::OnList()
{
    // The command does nothing until the page has set it; calling an empty std::function would
    // throw.
    if (m_onList)
        m_onList();
}

// Both rectangles are taken at the same moment, because only their relative position matters to
// FollowFrame. Without a main frame the previous pair stays.
void CQueryFileDialog::RecordRectangles()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    // frameGeometry includes the title bar and border, which is also what move() positions;
    // geometry() would shift the window by the border at each step.
    m_rcWindow = frameGeometry();
    m_rcFrame = frame->geometry();
}

void CQueryFileDialog::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    RecordRectangles();
}

void CQueryFileDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RecordRectangles();
}

void CQueryFileDialog::FollowFrame(const QRect& frame)
{
    // Nothing has been recorded yet, so there is no distance to keep.
    if (m_rcWindow.isNull() || m_rcFrame.isNull())
        return;
    // The window moves by as much as the frame did: a frame going from (100, 100) to (130, 90)
    // takes a window at (400, 300) to (430, 290).
    move(m_rcWindow.topLeft() + (frame.topLeft() - m_rcFrame.topLeft()));
    // The pair is renewed here as well, since a hidden window gets its move event only when it is
    // shown, and the next step must start from the new position.
    RecordRectangles();
}
