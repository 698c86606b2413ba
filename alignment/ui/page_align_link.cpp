// The Align page's text window as other subsystems reach it through IAlignPageLink.
#include <QTextEdit>

#include "alignment/ui/page_align.h"
#include "alignment/ui/text_window.h"

void CPageAlign::HideTextWindowOnly()
{
    if (m_pTextWindow)
        m_pTextWindow->hide();
}

QString CPageAlign::TextWindowText() const
{
    return m_pTextWindow ? m_pTextWindow->Text() : QString();
}

void CPageAlign::SetTextWindowText(const QString& text)
{
    if (m_pTextWindow)
        m_pTextWindow->SetText(text);
}

bool CPageAlign::TextWindowEmpty() const
{
    return m_pTextWindow && m_pTextWindow->IsEmpty();
}

void CPageAlign::SetTextWindowCaret(int position)
{
    if (m_pTextWindow)
        m_pTextWindow->SetCaret(position);
}

int CPageAlign::TextWindowScrollPosition() const
{
    return m_pTextWindow ? m_pTextWindow->ScrollPosition() : 0;
}

void CPageAlign::SetTextWindowScrollPosition(int value)
{
    if (m_pTextWindow)
        m_pTextWindow->SetScrollPosition(value);
}

QString CPageAlign::TextWindowTitle() const
{
    return m_pTextWindow ? m_pTextWindow->windowTitle() : QString();
}

void CPageAlign::SetTextWindowTitle(const QString& title)
{
    if (m_pTextWindow)
        m_pTextWindow->setWindowTitle(title);
}

QTextEdit* CPageAlign::TextWindowEdit() const
{
    return m_pTextWindow ? m_pTextWindow->Edit() : nullptr;
}
