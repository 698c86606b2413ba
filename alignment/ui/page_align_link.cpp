// The Align page's text window as other subsystems reach it through IAlignPageLink.
#include <QTextEdit>

#include "alignment/ui/page_align.h"
#include "alignment/ui/text_window.h"
#include "statistics/workbook_lists.h"

// Forwards calls to the text window, which may not exist yet: each access tests m_pTextWindow
// first, and the getters then give an empty string, 0, false or null. Only ShowHitInTextWindow
// asks for the window through EnsureTextWindow; it then fills an empty one, searches its text and
// selects the hit.
void CPageAlign::HideTextWindowOnly()
{
    if (m_pTextWindow)
        m_pTextWindow->hide();
}

void CPageAlign::ChangeTextWindowFontHeight(int delta)
{
    if (m_pTextWindow && m_pTextWindow->Edit())
        m_pTextWindow->Edit()->ChangeFontHeight(delta);
}

QString CPageAlign::TextWindowText() const
{
    return m_pTextWindow ? m_pTextWindow->Text() : QString();
}

// The active document is followed before the text is set and its sound adopted afterwards; both
// steps run even without a window.
void CPageAlign::SetTextWindowText(const QString& text)
{
    FollowActiveDocument();
    if (m_pTextWindow)
        m_pTextWindow->SetText(text);
    AdoptActiveDocumentSound();
}

// False also when there is no window, so false doesn't prove that there is text.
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

void CPageAlign::ShowExcelListLine(int line, int count)
{
    if (m_pTextWindow)
        m_pTextWindow->SetExcelLine(line, count);
}

void CPageAlign::ShowHitInTextWindow(const QString& left, const QString& item, const QString& right)
{
    EnsureTextWindow();
    QTextEdit* edit = TextWindowEdit();
    if (!edit)
        return;
    if (TextWindowEmpty())
        RegenerateAlignedText();
    // A hit that isn't found leaves the window's visibility and selection unchanged.
    const qsizetype at = FindHitInText(TextWindowText(), left, item, right);
    if (at < 0)
        return;
    ShowTextWindow(true);
    // The item without the blanks that may trail it in a list cell.
    qsizetype length = item.size();
    // "bon " has size 4 and selects 3 characters; an all-blank item selects none and just places
    // the caret.
    while (length > 0 && item[length - 1].isSpace())
        --length;
    QTextCursor cursor(edit->document());
    // The first call sets the anchor, the second extends the selection from it. The offset found
    // in TextWindowText is used directly as a document position.
    cursor.setPosition(int(at));
    cursor.setPosition(int(at + length), QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
}
