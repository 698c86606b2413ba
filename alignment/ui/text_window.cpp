#include "alignment/ui/text_window.h"

#include "app/ui/main_frame.h"

#include <algorithm>

#include <QMoveEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

CAlignDialog::CAlignDialog(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("CAlignDialog"));
    setWindowTitle(QStringLiteral("Aligned Text LTR"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_edit = new QTextEdit(this);
    m_edit->setObjectName(QStringLiteral("IDC_1472"));
    m_edit->setAcceptRichText(false);
    layout->addWidget(m_edit);
    resize(600, 240);
}

CAlignDialog::~CAlignDialog() = default;

QString CAlignDialog::Text() const
{
    return m_edit->toPlainText();
}

void CAlignDialog::SetText(const QString& text)
{
    // The edit keeps line feeds only; a carriage return of a CR LF pair would show as a second break.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    m_edit->setPlainText(shown);
}

bool CAlignDialog::IsEmpty() const
{
    return m_edit->document()->isEmpty();
}

int CAlignDialog::Caret() const
{
    return m_edit->textCursor().position();
}

void CAlignDialog::SetCaret(int position)
{
    QTextCursor cursor = m_edit->textCursor();
    cursor.setPosition(std::clamp(position, 0, int(m_edit->document()->characterCount()) - 1));
    m_edit->setTextCursor(cursor);
}

int CAlignDialog::ScrollPosition() const
{
    return m_edit->verticalScrollBar()->value();
}

void CAlignDialog::SetScrollPosition(int value)
{
    m_edit->verticalScrollBar()->setValue(value);
}

void CAlignDialog::RecordRectangles()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    m_rcWindow = frameGeometry(); // the frame rectangle, in the units move() takes
    m_rcFrame = frame->geometry();
}

void CAlignDialog::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    RecordRectangles();
}

void CAlignDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RecordRectangles();
}

void CAlignDialog::FollowFrame(const QRect& frame)
{
    if (m_rcWindow.isNull() || m_rcFrame.isNull())
        return;
    move(m_rcWindow.topLeft() + (frame.topLeft() - m_rcFrame.topLeft()));
    RecordRectangles();
}
