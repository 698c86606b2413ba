// The text window's File and Edit commands: open and save the text through the Align page, and the
// Find dialog over the text.
#include "alignment/concordance_search.h"
#include "alignment/ui/text_window.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

// Sets up the text window's shortcuts and runs its Find dialog. The open and save actions only
// emit signals, while Find shows a modeless dialog whose button hands its fields to FindNext. That
// method selects the hit in the editor, scrolls to it and stores the bounds from which the next
// search down or up continues. OnFind resets those bounds.
void CAlignDialog::BuildCommands()
{
    auto add = [this](const char* name, const QKeySequence& keys, auto slot) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        // Works only while the focus is in this window or its children, so Ctrl+S pressed
        // elsewhere does not save the text.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    };
    add("OpenText", QKeySequence(Qt::CTRL | Qt::Key_O), [this] { emit OpenTextRequested(); });
    add("SaveText", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { emit SaveTextRequested(); });
    add("SaveTextAs", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { emit SaveTextAsRequested(); });
    add("FindText", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { OnFind(); });
}

void CAlignDialog::OnFind()
{
    m_nFindNext = 0;
    m_nFindPrevious = -1;
    m_nFindLine = 0;
    // An open dialog is reused with its fields as they are, but the bounds are already reset, so
    // the next search down starts from 0 again.
    if (m_pFindDialog) {
        m_pFindDialog->show();
        m_pFindDialog->raise();
        return;
    }
    auto* dialog = new QDialog(this, Qt::Tool);
    dialog->setObjectName(QStringLiteral("FindDialog"));
    dialog->setWindowTitle(QStringLiteral("Find"));
    // Closing the dialog destroys it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* row = new QHBoxLayout();
    auto* label = new QLabel(QStringLiteral("Fi&nd what:"), dialog);
    row->addWidget(label);
    auto* what = new QLineEdit(dialog);
    label->setBuddy(what);
    what->setObjectName(QStringLiteral("FindWhat"));
    row->addWidget(what);
    auto* next = new QPushButton(QStringLiteral("&Find Next"), dialog);
    next->setObjectName(QStringLiteral("FindNext"));
    next->setDefault(true);
    row->addWidget(next);
    layout->addLayout(row);
    auto* options = new QHBoxLayout();
    auto* word = new QCheckBox(QStringLiteral("Match &whole word only"), dialog);
    word->setObjectName(QStringLiteral("FindWholeWord"));
    auto* matchCase = new QCheckBox(QStringLiteral("Match &case"), dialog);
    matchCase->setObjectName(QStringLiteral("FindMatchCase"));
    auto* up = new QRadioButton(QStringLiteral("&Up"), dialog);
    up->setObjectName(QStringLiteral("FindUp"));
    auto* down = new QRadioButton(QStringLiteral("&Down"), dialog);
    down->setObjectName(QStringLiteral("FindDown"));
    // Radio buttons of one parent exclude each other, so the state of this one alone gives the
    // direction.
    down->setChecked(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    options->addWidget(word);
    options->addWidget(matchCase);
    options->addWidget(up);
    options->addWidget(down);
    options->addWidget(cancel);
    layout->addLayout(options);
    // The captured widgets belong to the dialog, as does the button that sends the signal, so the
    // lambda cannot run after they are gone.
    connect(next, &QPushButton::clicked, this, [this, what, down, matchCase, word] {
        FindNext(what->text(), down->isChecked(), matchCase->isChecked(), word->isChecked());
    });
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::close);
    m_pFindDialog = dialog;
    dialog->show();
    what->setFocus();
}

bool CAlignDialog::FindNext(const QString& needle, bool down, bool matchCase, bool wholeWord)
{
    m_strFind = needle;
    const QString text = m_edit->toPlainText();
    const int found = down ? CConcordanceSearch::FindOccurrence(text, needle, m_nFindNext, int(text.size()),
                                                                true, matchCase, wholeWord)
                           : CConcordanceSearch::FindOccurrence(text, needle, 0, m_nFindPrevious, false,
                                                                matchCase, wholeWord);
    // A miss leaves the selection and both bounds alone: the search does not wrap round, and a
    // change of direction continues from the last hit.
    if (found < 0)
        return false;
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(found);
    cursor.setPosition(found + int(needle.size()), QTextCursor::KeepAnchor);
    m_edit->setTextCursor(cursor);
    // The line of the hit becomes the first visible line.
    const QTextBlock block = m_edit->document()->findBlock(found);
    m_nFindLine = block.isValid() ? block.firstLineNumber() : 0;
    const QRect caret = m_edit->cursorRect(cursor);
    QScrollBar* bar = m_edit->verticalScrollBar();
    // The caret's top is measured from the visible area, after setTextCursor may have scrolled:
    // 300 on the bar and a caret at 120 give 420. The bar stops at its maximum, so a hit near the
    // end can stay lower.
    bar->setValue(bar->value() + caret.top());
    m_edit->setFocus();
    // A hit at 12 gives 13 and 11. Stepping by one character, not by the needle's length, lets
    // overlapping occurrences be found.
    m_nFindNext = found + 1;
    m_nFindPrevious = found - 1;
    return true;
}
