/*
 * Shows one dictionary entry in a tool window that keeps its offset from the analysis pane on the
 * screen. The owning page builds the text with EntryText and hands it to ShowEntry, and the two
 * size buttons go through ChangeHeight. The recorded pane corner is the base for following: an
 * event filter on the main frame turns its moves into FollowFrameMove, which shifts the window by
 * the difference and records the corner again.
 */
#include "search/ui/lexicon_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMoveEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <array>

#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_view.h"
#include "search/ui/table_search_pages.h"

CLexiconDialog::CLexiconDialog(CPageTableDico* page) : QDialog(page, Qt::Tool), m_page(page)
{
    setObjectName(QStringLiteral("LexiconDialog"));
    setWindowTitle(QStringLiteral("Lexicon"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Font size"), this));
    auto* smaller = new QPushButton(QStringLiteral("-"), this);
    smaller->setObjectName(QStringLiteral("IDC_%1").arg(IDC_SMALLER));
    auto* larger = new QPushButton(QStringLiteral("+"), this);
    larger->setObjectName(QStringLiteral("IDC_%1").arg(IDC_LARGER));
    bar->addWidget(smaller);
    bar->addWidget(larger);
    bar->addStretch(1);
    layout->addLayout(bar);
    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("IDC_%1").arg(IDC_ENTRY_TEXT));
    m_text->setReadOnly(true);
    m_text->setFontFamily(QStringLiteral("Arial Unicode MS"));
    layout->addWidget(m_text, 1);
    connect(smaller, &QPushButton::clicked, this, &CLexiconDialog::OnSmaller);
    connect(larger, &QPushButton::clicked, this, &CLexiconDialog::OnLarger);
    resize(320, 260);
    // The window opens 50 pixels right of and below the analysis pane's top-left corner, and follows
    // the pane when the main frame moves.
    if (CQuavelonView* view = GetActiveAnalysisView())
        move(view->mapToGlobal(QPoint(50, 50)));
    OnMove();
    if (CMainFrame* frame = GetMainFrame())
        frame->installEventFilter(this);
}

void CLexiconDialog::OnMove()
{
    if (CQuavelonView* view = GetActiveAnalysisView()) {
        m_paneTopLeft = view->mapToGlobal(QPoint(0, 0));
        m_bPaneRecorded = true;
    }
}

void CLexiconDialog::FollowFrameMove(bool ctrlHeld)
{
    CQuavelonView* view = GetActiveAnalysisView();
    if (!view)
        return;
    const QPoint now = view->mapToGlobal(QPoint(0, 0));
    // A pane recorded at (100, 80) and now found at (130, 70) shifts the window by (30, -10).
    // Before a first recording there is no base to measure from, so the window stays put.
    if (!ctrlHeld && m_bPaneRecorded && now != m_paneTopLeft)
        move(pos() + (now - m_paneTopLeft));
    OnMove();
}

void CLexiconDialog::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    OnMove();
}

bool CLexiconDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move && watched == GetMainFrame())
        FollowFrameMove(QApplication::keyboardModifiers() & Qt::ControlModifier);
    return QDialog::eventFilter(watched, event);
}

QString CLexiconDialog::EntryText(const QString& word, const std::array<QString, 8>& fields)
{
    QString text = QStringLiteral("Item:  \t") + word + QStringLiteral("\r\n");
    for (int k = 0; k < 8; ++k)
        text += QStringLiteral("Field%1:\t").arg(k + 1) + fields[size_t(k)] + QStringLiteral("\r\n");
    return text;
}

void CLexiconDialog::ShowEntry(const QString& text, int heightTwips)
{
    m_nHeight = heightTwips;
    QString shown = text;
    // EntryText ends its lines with CR LF; the carriage returns are dropped here, so Text() gives
    // lines parted by LF alone.
    shown.remove(u'\r');
    m_text->setPlainText(shown);
    QFont font = m_text->font();
    // Heights are in twentieths of a point, so 220 gives 11 points; the floor of 1 keeps the size
    // positive, as setPointSizeF requires.
    font.setPointSizeF(std::max(1.0, m_nHeight / 20.0));
    m_text->setFont(font);
}

QString CLexiconDialog::Text() const
{
    return m_text->toPlainText();
}

void CLexiconDialog::ChangeHeight(int delta)
{
    // The floor of 20 is one point: at 30, a step of -20 would give 10 and is raised to 20.
    m_nHeight = std::max(20, m_nHeight + delta);
    QFont font = m_text->font();
    font.setPointSizeF(m_nHeight / 20.0);
    m_text->setFont(font);
    // This window is deleted when it closes, so the page keeps the height and passes it to
    // ShowEntry for the next one.
    m_page->m_nEntryFontHeight = m_nHeight;
}

void CLexiconDialog::closeEvent(QCloseEvent* event)
{
    // The page is told while this object still exists. deleteLater puts the deletion off until
    // control is back in the event loop, because the close handler is still running on this
    // object.
    m_page->OnEntryDialogClosed();
    deleteLater();
    event->accept();
}
