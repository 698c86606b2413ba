/*
 * Keeps three things in step while the user types, pastes, clicks and moves separators: the text
 * window, the aligned text model and the layer tables. Ordinary window edits arrive through
 * QTextDocument::contentsChange in OnContentsChange, which repeats them in the model. Alignment
 * commands change the model themselves and patch the window through WindowReplace, with
 * m_nSyncBlocked raised so that OnContentsChange ignores the patch. keyPressEvent decides whether
 * a key is refused, run as an alignment command, or passed to QTextEdit and followed by
 * RelabelCaretSegment. Splits, merges, pastes into layers and relabels give TakeUndoCopy the
 * tables as they were before the change, and layer edits end in AfterLayerEdit.
 */
#include "alignment/ui/align_edit.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "alignment/aligned_text.h"
#include "alignment/aligned_text_edit.h"
#include "alignment/on_the_fly.h"
#include "app/ui/active_panes.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/wave_view.h"
#include "platform/message_box.h"

const QString CAlignEdit::kPasteQuestion =
    QStringLiteral("The pasted text replaces the whole aligned text and the segments of layer 1 are "
                   "removed (Undo on the layer pane brings them back).\nContinue?");

const QString CAlignEdit::kHeaderRefusal =
    QStringLiteral("The text was not changed: the edit touches a group header (\"*name:\"), which opens the "
                   "text of a layer; changing it would give the separators after it to another layer.\n"
                   "To replace the whole text, paste a new one (Ctrl+V) or load a text file.");
const QString CAlignEdit::kSeparatorsRefusal =
    QStringLiteral("The text was not changed: the selection holds separators ($) of segments, and deleting it "
                   "would take their boundaries away from the layers.\n"
                   "Delete one separator at a time to merge two segments that touch, or paste a new text "
                   "(Ctrl+V) to replace the whole text.");
const QString CAlignEdit::kGapRefusal =
    QStringLiteral("The separator stays: the segments on either side of it do not touch, and only segments "
                   "that touch are merged.");

namespace {

// Keeps the model from following window edits that the alignment keys make themselves (the model
// was changed first).
struct SyncBlock {
    // A counter rather than a flag, so that blocks may nest: the model follows the window again
    // when the outermost block ends.
    int& depth;
    explicit SyncBlock(int& d) : depth(d) { ++depth; }
    ~SyncBlock() { --depth; }
};

} // namespace

CAlignEdit::CAlignEdit(QWidget* parent) : QTextEdit(parent), m_model(&AlignedTextModel())
{
    setObjectName(QStringLiteral("IDC_1472"));
    setAcceptRichText(false);
    // The layers follow the text edit by edit; an undo of the edit's own would leave them behind.
    setUndoRedoEnabled(false);
    // Dragged text would carry separators away without the layers.
    setAcceptDrops(false);
    // Moves without a button reach mouseMoveEvent, which gives the text the focus.
    viewport()->setMouseTracking(true);
    QFont font = document()->defaultFont();
    // The height is held in twips, twentieths of a point, so the default of 300 gives 15 points.
    font.setPointSizeF(m_nCharHeight / 20.0);
    document()->setDefaultFont(font);
    connect(document(), &QTextDocument::contentsChange, this, &CAlignEdit::OnContentsChange);
    // While transcribing, a selection made with the mouse does not go on to SelectTimeOfTextRange.
    connect(this, &CAlignEdit::TextRangeSelected, this, [this](int a, int b) {
        if (!OnTheFly())
            SelectTimeOfTextRange(a, b);
    });
}

CAlignEdit::~CAlignEdit()
{
    // The base class destroys the document after this part of the object is gone; without the
    // disconnect, a late contentsChange could call into it.
    disconnect(document(), nullptr, this, nullptr);
}

// Null selects the global model. The window's text wins: whatever the new model held before is
// replaced by it.
void CAlignEdit::SetModel(CAlignedTextModel* model)
{
    m_model = model ? model : &AlignedTextModel();
    m_model->SetText(CAlignedTextModel::ReadForm(toPlainText()));
}

// Looked up anew on each call, since another document may have become active. The result can be
// null, so callers test it before they touch a layer.
CLayerBank* CAlignEdit::Bank() const
{
    if (m_bankProvider)
        return m_bankProvider();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    return doc ? &doc->m_audio.LayerTables : nullptr;
}

int CAlignEdit::DocumentLength() const
{
    // Qt counts the closing paragraph as a character: an empty document reports 1, which gives
    // length 0 here.
    return std::max(0, document()->characterCount() - 1);
}

// The window's own edits (typing, cutting, pasting, a new text) reach the model here.
void CAlignEdit::OnContentsChange(int position, int removed, int added)
{
    if (m_nSyncBlocked)
        return;
    CAlignedTextModel& model = *m_model;
    const int length = DocumentLength();
    // The counts Qt reports can include the document's closing paragraph; the lengths decide.
    const int pos = std::clamp(position, 0, length);
    const int add = std::clamp(added, 0, length - pos);
    // The removed count follows from the two lengths. Typing 3 characters over 1 in a text of 10
    // leaves a window of 12, so rem = 10 - (12 - 3) = 1.
    const int rem = model.Length() - (length - add);
    // An impossible count means that model and window were already out of step, so the whole text
    // is read again instead of patching a wrong place.
    if (rem < 0 || pos + rem > model.Length()) {
        model.SetText(CAlignedTextModel::ReadForm(toPlainText()));
        return;
    }
    QTextCursor cursor(document());
    cursor.setPosition(pos);
    cursor.setPosition(pos + add, QTextCursor::KeepAnchor);
    // Put into the model's reading first, otherwise a mark that the model holds as a blank would
    // look like a change in the comparison below.
    const QString inserted = CAlignedTextModel::ReadForm(cursor.selectedText());
    // A change of format only reports the same characters again; the attributes stay.
    if (rem == add && model.Text().mid(pos, rem) == inserted)
        return;
    model.Remove(pos, rem);
    model.Insert(pos, inserted);
}

// Sets size, foreground and background explicitly, so that applying it also clears the red or blue
// left by an earlier colouring.
QTextCharFormat CAlignEdit::BaseFormat() const
{
    QTextCharFormat format;
    format.setFontPointSize(m_nCharHeight / 20.0);
    format.setForeground(QColor(0, 0, 0));
    format.setBackground(Qt::NoBrush);
    return format;
}

// Replaces n characters at p in the window alone; the caller makes the same change in the model.
// With n = 0 it inserts, with an empty text it deletes. Both ends are clamped to the document.
void CAlignEdit::WindowReplace(int p, int n, const QString& text, const QColor& colour)
{
    SyncBlock block(m_nSyncBlocked);
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(p, 0, DocumentLength()));
    cursor.setPosition(std::clamp(p + n, 0, DocumentLength()), QTextCursor::KeepAnchor);
    QTextCharFormat format = BaseFormat();
    format.setForeground(colour);
    if (text.isEmpty())
        cursor.removeSelectedText();
    else
        cursor.insertText(text, format);
}

void CAlignEdit::ShowAlignedText(const QString& text)
{
    // A new text starts no run of typing.
    m_nTypingLayer = m_nTypingSegment = -1;
    // The edit keeps line feeds only; a carriage return of a CR LF pair would show as a second break.
    QString shown = text;
    // Pairs go first: "a\r\nb" becomes "a\nb". With the single carriage returns replaced first,
    // the same text would end up with two line feeds.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    {
        SyncBlock block(m_nSyncBlocked);
        setPlainText(shown);
    }
    // The signals of setPlainText were blocked, so the model gets the text here in one piece,
    // before RebuildGroupList works on it.
    m_model->SetText(CAlignedTextModel::ReadForm(shown));
    RebuildGroupList();
}

void CAlignEdit::RebuildGroupList()
{
    // The headers name the layers by their Short names, as the layer pane holds them now.
    if (!m_bankProvider) {
        // With a bank provider or without an active layer pane the names are left alone, but the
        // text is still coloured from what the model holds.
        if (CWaveView* pane = GetActiveLayerView()) {
            QStringList names;
            for (const QString& name : pane->m_layerShortNames)
                names.append(name);
            m_model->BuildGroupList(names);
        }
    }
    ColorizeAlignedText();
}

void CAlignEdit::RereadAlignedText()
{
    if (document()->isEmpty())
        return;
    m_model->SetText(CAlignedTextModel::ReadForm(toPlainText()));
    m_model->CountSeparatorsBefore(-1);
}

void CAlignEdit::InsertTextAt(int p, const QString& text, const QColor& colour)
{
    p = std::clamp(p, 0, m_model->Length());
    // The model stores its own reading of the characters while the window shows them as given. The
    // characters may differ, the lengths may not, because positions are shared.
    m_model->Insert(p, CAlignedTextModel::ReadForm(text));
    WindowReplace(p, 0, text, colour);
}

void CAlignEdit::DeleteTextRange(int p, int n)
{
    p = std::clamp(p, 0, m_model->Length());
    // The count is cut at the end of the text: p = 8 and n = 5 in a text of 10 delete 2
    // characters.
    n = std::clamp(n, 0, m_model->Length() - p);
    m_model->Remove(p, n);
    WindowReplace(p, n, QString(), QColor());
}

void CAlignEdit::ReplaceWithSeparator(int p)
{
    // A position outside the text is ignored and not clamped, since clamping would overwrite some
    // other character.
    if (p < 0 || p >= m_model->Length())
        return;
    m_model->ReplaceWithSeparator(p);
    WindowReplace(p, 1, QString(m_model->m_chSeparator), m_crSeparator);
}

void CAlignEdit::ColorizeAlignedText()
{
    ColorizeRange(0, DocumentLength());
}

void CAlignEdit::ColorizeRange(int from, int to)
{
    // Changes of format also raise contentsChange; the block keeps them away from the model.
    SyncBlock block(m_nSyncBlocked);
    const int length = DocumentLength();
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    // The first pass resets the whole range, so that a character which is no longer a separator or
    // header loses its colour.
    cursor.setCharFormat(BaseFormat());
    for (const CAlignedTextModel::COLOURRUN& run : m_model->ColourRuns(from, to)) {
        QTextCharFormat colour;
        colour.setForeground(run.kind == CAlignedTextModel::RunKind::Separator ? m_crSeparator : m_crGroupHeader);
        cursor.setPosition(run.start);
        cursor.setPosition(std::min(run.start + run.length, length), QTextCursor::KeepAnchor);
        // Merging changes the foreground alone; setting the format would drop the font size
        // applied by the first pass.
        cursor.mergeCharFormat(colour);
    }
    cursor.endEditBlock();
    // The next typed character starts in the base format and not in the colour of a run beside the
    // caret.
    setCurrentCharFormat(BaseFormat());
}

void CAlignEdit::ShowSegmentInText(int g, int n)
{
    const int s = m_model->SeparatorPosition(g, n);
    // A segment without a separator in the text leaves selection and scroll position as they are.
    if (s < 0)
        return;
    const auto [start, end] = m_model->FindSegmentTextRange(g, n);
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(start, 0, DocumentLength()));
    cursor.setPosition(std::clamp(end, 0, DocumentLength()), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    // Two lines of text above the segment's line.
    QTextCursor at(document());
    at.setPosition(std::clamp(start, 0, DocumentLength()));
    const QRect rect = cursorRect(at);
    // The rectangle is relative to the visible part, so it is added to the current scroll value.
    // At value 100, a line at 300 with height 20 gives 100 + 300 - 40 = 360.
    verticalScrollBar()->setValue(verticalScrollBar()->value() + rect.top() - 2 * rect.height());
    m_model->m_nLastSeparator = s;
}

void CAlignEdit::SelectSegmentText(int g, int n)
{
    const auto [start, end] = m_model->FindSegmentTextRange(g, n);
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(start, 0, DocumentLength()));
    cursor.setPosition(std::clamp(end, 0, DocumentLength()), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    // Copied after setTextCursor, because GetSelectedText reads the window's current selection.
    m_strText = GetSelectedText();
    ScrollTextToPosition(start);
    setFocus();
}

// Has no effect outside Align mode. In a viewport 600 high, a line at 500 scrolls the text by 500
// - 200 = 300 and so ends up at 200.
void CAlignEdit::ScrollTextToPosition(int p)
{
    if (m_nTextMode != 1)
        return;
    QTextCursor at(document());
    at.setPosition(std::clamp(p, 0, DocumentLength()));
    const QRect rect = cursorRect(at);
    // The line a third of the way down, so that the text to come stays in view.
    verticalScrollBar()->setValue(verticalScrollBar()->value() + rect.top() - viewport()->height() / 3);
}

void CAlignEdit::ChangeFontHeight(int delta)
{
    // The floor of 40 twips is 2 points: a delta of -280 on 300 would give 20 and is raised to 40.
    m_nCharHeight = std::max(40, m_nCharHeight + delta);
    QFont font = document()->defaultFont();
    font.setPointSizeF(m_nCharHeight / 20.0);
    document()->setDefaultFont(font);
    const QTextCursor kept = textCursor();
    // The default font alone does not resize the text, since its characters carry the size set by
    // BaseFormat; colouring again gives them the new one.
    ColorizeAlignedText();
    setTextCursor(kept);
    viewport()->update();
}

QString CAlignEdit::GetSelectedText() const
{
    // Qt returns paragraph breaks in a selection as U+2029, which other users of the text would
    // not take for line feeds.
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

bool CAlignEdit::EditTouchesHeader(int key) const
{
    const QTextCursor cursor = textCursor();
    int a = cursor.selectionStart();
    int b = cursor.selectionEnd();
    // Without a selection the range grows by the character the key would delete: at caret 8,
    // Backspace tests [7, 8) and Delete [8, 9). With a selection the key makes no difference.
    if (a == b && key == Qt::Key_Backspace)
        a = std::max(0, a - 1);
    else if (a == b && key == Qt::Key_Delete)
        b = std::min(m_model->Length(), b + 1);
    return !m_model->GroupList().isEmpty() && m_model->TouchesHeader(a, b);
}

bool CAlignEdit::SelectionHoldsSegmentSeparator() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return false;
    // Without layer tables there are no boundaries to protect, so any selection may be edited.
    const CLayerBank* bank = Bank();
    if (!bank)
        return false;
    for (int i = cursor.selectionStart(); i < cursor.selectionEnd(); ++i) {
        if (!m_model->IsSeparator(i))
            continue;
        // The pair comes segment first and group second, the reverse of the arguments of
        // FindSegmentTextRange. A separator counts only when the tables really hold its segment.
        const auto [s, g] = m_model->SegmentAtTextPosition(i);
        if (g >= 0 && g < kLayerCount && s >= 0 && s < (*bank)[g].GetSize())
            return true;
    }
    return false;
}

void CAlignEdit::TakeUndoCopy()
{
    // Another edit ends a run of typing: the next key keeps a copy of its own.
    m_nTypingLayer = m_nTypingSegment = -1;
    // With a callback or a bank provider set, no copy is kept here. Otherwise the copy is made
    // from the active document's live tables, so they must hold the old state at the moment of the
    // call.
    if (m_onLayersChanged || m_bankProvider)
        return;
    if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
        doc->m_audio.CopyLayersToUndoBank();
}

void CAlignEdit::AfterLayerEdit(int layer, int segment)
{
    // The callback replaces the default handling of document and pane; the signal at the end is
    // emitted in either case.
    if (m_onLayersChanged) {
        m_onLayersChanged(layer, segment);
    } else if (!m_bankProvider) {
        if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
            doc->SetModifiedFlag();
        if (CWaveView* pane = GetActiveLayerView()) {
            // An invalid layer leaves the pane's current row and segment alone, but the rows are
            // still sorted again.
            if (layer >= 0 && layer < kLayerCount) {
                pane->m_nCurrentLayer = layer;
                pane->m_nCurrentRow = pane->FindLayerRow(layer);
                pane->m_nCurrentSegment = segment;
            }
            pane->ResortLayers();
        }
    }
    emit LayersEditedFromText(layer, segment);
}

bool CAlignEdit::MoveSeparator(int which, int direction)
{
    // Without a bank the move still works on the text, with this empty bank standing in for the
    // tables.
    CLayerBank scratch;
    CLayerBank* bank = Bank();
    int from = -1, to = -1;
    if (!CAlignedTextEdit::MoveSeparator(*m_model, bank ? *bank : scratch, textCursor().selectionStart(), which,
                                         direction, &from, &to))
        return false;
    // The model swapped the two characters; the window does the same, the separator in its colour.
    const QString moved = toPlainText().mid(to, 1);
    // The moved character was read from the window, so it keeps its original form. In "ab$c" a
    // move right from 2 to 3 rewrites two characters from 2 as "c$"; a move left from 2 to 1
    // rewrites two from 1 as "$b".
    const int first = std::min(from, to);
    const QTextCursor kept = textCursor();
    if (from < to) {
        WindowReplace(first, 2, moved + QString(m_model->m_chSeparator), QColor(0, 0, 0));
        ColorizeRange(first, first + 2);
    } else {
        WindowReplace(first, 2, QString(m_model->m_chSeparator) + moved, QColor(0, 0, 0));
        ColorizeRange(first, first + 2);
    }
    setTextCursor(kept);
    m_bSeparatorMoved = true;
    // Looked up at the new position, so that the pane is told about the segment found there after
    // the move.
    const auto [s, g] = m_model->SegmentAtTextPosition(to);
    if (bank)
        AfterLayerEdit(g, s);
    return true;
}

bool CAlignEdit::SplitAtCaret()
{
    CLayerBank* bank = Bank();
    if (!bank || textCursor().hasSelection())
        return false;
    const int p = textCursor().position();
    // SplitAtPosition changes the tables in place, so the old state is saved first. A refused
    // split returns without taking an undo copy.
    CLayerBank before = *bank;
    int layer = -1, segment = -1;
    if (!CAlignedTextEdit::SplitAtPosition(*m_model, *bank, p, nullptr, &layer, &segment))
        return false;
    // The copy for Undo is the state before the split.
    std::swap(before, *bank);
    TakeUndoCopy();
    // Swapped back, otherwise the live tables would stay in the state before the split while the
    // text shows the new separator.
    std::swap(before, *bank);
    WindowReplace(p, 0, QString(m_model->m_chSeparator), m_crSeparator);
    QTextCursor cursor = textCursor();
    // The caret goes behind the new separator, so that typing continues in the right-hand part.
    cursor.setPosition(p + 1);
    setTextCursor(cursor);
    setCurrentCharFormat(BaseFormat());
    AfterLayerEdit(layer, segment);
    return true;
}

void CAlignEdit::RemoveAllSeparators()
{
    // Text and model change here; the layer tables are not touched.
    ShowAlignedText(CAlignedText::WithoutSeparators(toPlainText()));
    m_nTextMode = 1;
    SetOnTheFly(false);
}

void CAlignEdit::PasteAsText()
{
    const QString clipboard = QApplication::clipboard()->text();
    if (clipboard.isEmpty())
        return;
    CLayerBank* bank = Bank();
    // The question, the undo copy and the emptying of layer 0 apply only when that layer holds
    // segments; otherwise the text is replaced at once.
    const bool layerHoldsSegments = bank && !(*bank)[0].IsEmpty();
    if (layerHoldsSegments) {
        const bool yes = m_askYesNo ? m_askYesNo(kPasteQuestion)
                                    : qv::QvMessageBox(kPasteQuestion, qv::MB_YESNO | qv::MB_ICONQUESTION) == qv::IDYES;
        if (!yes)
            return;
        TakeUndoCopy();
    }
    ShowAlignedText(CAlignedTextEdit::PastedText(clipboard));
    QTextCursor cursor = textCursor();
    cursor.setPosition(0);
    setTextCursor(cursor);
    if (layerHoldsSegments) {
        (*bank)[0].RemoveAll();
        // Segment -1 tells the receivers that the emptied layer has no current segment.
        AfterLayerEdit(0, -1);
    }
}

void CAlignEdit::PasteIntoSegment()
{
    const QString clipboard = QApplication::clipboard()->text();
    CLayerBank* bank = Bank();
    if (clipboard.isEmpty() || !bank)
        return;
    const int p = textCursor().selectionStart();
    const auto [s, g] = m_model->SegmentAtTextPosition(p);
    // The segment must exist both in the tables and in the text; at a position that fails either
    // test nothing is pasted.
    if (g < 0 || g >= kLayerCount || s < 0 || s >= (*bank)[g].GetSize() || !m_model->HasSegment(g, s))
        return;
    TakeUndoCopy();
    const QString label = CAlignedTextModel::CleanSegmentText(clipboard);
    (*bank)[g][s].text = label;
    // The window shows the new label in place of the segment's text.
    const auto [start, end] = m_model->FindSegmentTextRange(g, s);
    // After a "$" the label "cat" is shown as " cat", so that it does not stick to the separator.
    // The blank belongs to the text only; the table holds "cat".
    const QString shown = start > 0 && m_model->Text()[start - 1] != u' ' ? u' ' + label : label;
    // The range was measured before the change and still fits the window, which keeps the old text
    // until WindowReplace runs.
    m_model->Remove(start, end - start);
    m_model->Insert(start, CAlignedTextModel::ReadForm(shown));
    WindowReplace(start, end - start, shown, QColor(0, 0, 0));
    AfterLayerEdit(g, s);
}

void CAlignEdit::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const int key = event->key();
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right;

    // Exactly one of the two modifiers: Ctrl moves the separator left of the caret, Shift the one
    // right of it. Ctrl+Shift with an arrow goes on to QTextEdit. The key is used up even when
    // nothing could move.
    if (!OnTheFly() && arrow && (ctrl != shift)) {
        MoveSeparator(shift ? 1 : 0, key == Qt::Key_Right ? 1 : 0);
        event->accept();
        return;
    }
    if (ctrl && key == Qt::Key_V) {
        if (OnTheFly())
            PasteIntoSegment();
        else
            PasteAsText();
        event->accept();
        return;
    }
    if (ctrl && key == Qt::Key_F7) {
        PasteIntoSegment();
        event->accept();
        return;
    }
    if (ctrl && key == Qt::Key_X && SelectionHoldsSegmentSeparator()) {
        // Cutting would take separators of segments away: the selection is copied only.
        copy();
        event->accept();
        return;
    }
    if (key == Qt::Key_Insert && !ctrl && !shift) {
        SplitAtCaret();
        event->accept();
        return;
    }

    const bool deleting = key == Qt::Key_Backspace || key == Qt::Key_Delete;
    const QChar first = event->text().isEmpty() ? QChar() : event->text()[0];
    // Return, Enter and Tab are named because their characters lie below 32. Escape (27) and
    // Delete (127) are not typing, "a" (97) is.
    const bool typing = !deleting && !ctrl && !event->text().isEmpty() &&
                        ((first.unicode() >= 32 && first.unicode() != 127) || key == Qt::Key_Return ||
                         key == Qt::Key_Enter || key == Qt::Key_Tab);
    // Another key (an arrow, Home ...) ends a run of typing: the next typed key keeps its own copy.
    if (!deleting && !typing)
        m_nTypingLayer = m_nTypingSegment = -1;
    // The refusals come before the merge, split and plain edit below, so none of those has changed
    // anything when a message appears.
    if ((deleting || typing) && SelectionHoldsSegmentSeparator()) {
        // Replacing a selection would remove separators of segments with it.
        event->accept();
        qv::QvMessageBox(kSeparatorsRefusal, qv::MB_OK | qv::MB_ICONINFORMATION);
        return;
    }
    if ((deleting || typing) && EditTouchesHeader(key)) {
        // A changed header would hand the separators after it to another layer.
        event->accept();
        qv::QvMessageBox(kHeaderRefusal, qv::MB_OK | qv::MB_ICONINFORMATION);
        return;
    }
    CLayerBank* bank = Bank();
    if (deleting && bank && !textCursor().hasSelection()) {
        const int caret = textCursor().position();
        // Backspace aims at the character before the caret, Delete at the one after it: at caret 5
        // these are positions 4 and 5.
        const int at = key == Qt::Key_Backspace ? caret - 1 : caret;
        if (m_model->IsSeparator(at)) {
            CLayerBank before = *bank;
            int layer = -1, segment = -1;
            switch (CAlignedTextEdit::MergeAtSeparator(*m_model, *bank, at, nullptr, &layer, &segment)) {
            case CAlignedTextEdit::MergeOutcome::Merged:
                // As in SplitAtCaret, the old tables are put in place just long enough for the
                // undo copy.
                std::swap(before, *bank);
                TakeUndoCopy();
                std::swap(before, *bank);
                WindowReplace(at, 1, QString(), QColor());
                AfterLayerEdit(layer, segment);
                event->accept();
                return;
            case CAlignedTextEdit::MergeOutcome::Gapped:
                // Segments that do not touch are never merged: the separator stays.
                event->accept();
                qv::QvMessageBox(kGapRefusal, qv::MB_OK | qv::MB_ICONINFORMATION);
                return;
            default:
                break; // a separator of no segment is ordinary text
            }
        }
    }
    // With a bank the typed separator never enters the text as a plain character: when
    // SplitAtCaret refuses, the key does nothing.
    if (typing && event->text() == QString(m_model->m_chSeparator) && bank) {
        SplitAtCaret();
        event->accept();
        return;
    }
    if (typing)
        setCurrentCharFormat(BaseFormat());
    const int lengthBefore = DocumentLength();
    // contentsChange is delivered during this call, so the model already holds the new text when
    // RelabelCaretSegment reads it.
    QTextEdit::keyPressEvent(event);
    // Typing, deleting and cutting relabel the segment under the caret.
    if (DocumentLength() != lengthBefore)
        RelabelCaretSegment();
}

void CAlignEdit::keyReleaseEvent(QKeyEvent* event)
{
    // The flag set by MoveSeparator lasts over a series of arrow presses, until Ctrl or Shift is
    // released.
    if (m_bSeparatorMoved && (event->key() == Qt::Key_Control || event->key() == Qt::Key_Shift))
        m_bSeparatorMoved = false;
    QTextEdit::keyReleaseEvent(event);
}

void CAlignEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        // Play and stop by turns; the X selection is never pasted into the text.
        event->accept();
        emit MiddleButtonPressed();
        return;
    }
    QTextEdit::mousePressEvent(event);
    m_nTypingLayer = m_nTypingSegment = -1;
    if (event->button() != Qt::LeftButton)
        return;
    // No selection end is known until the button is released.
    m_nSelectionEnd = -1;
    const int p = cursorForPosition(event->position().toPoint()).position();
    m_nLastClick = p;
    const auto [segment, group] = m_model->SegmentAtTextPosition(p);
    // Both numbers are shown counting from 1: with three separators before p the rank is 4, and
    // segment 2 is reported as 3.
    if (group >= 0)
        emit SegmentClicked(group, m_model->CountSeparatorsBefore(p) + 1, segment + 1);
}

void CAlignEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton && !(event->modifiers() & Qt::ControlModifier)) {
        emit PlayRequested();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const QTextCursor cursor = textCursor();
    const int s = cursor.selectionStart();
    const int e = cursor.selectionEnd();
    if (s != 0)
        m_nLastClick = s;
    // An end of 0 falls back to the character after the click: a click at the very start gives a
    // last click of 0 and an end of 1.
    m_nSelectionEnd = e != 0 ? e : m_nLastClick + 1;
    // Emitted before the word is selected below, so receivers get the range the user made with the
    // mouse.
    emit TextRangeSelected(s, e);
    if (OnTheFly() && s == e) {
        // Transcribing: a click selects the word it falls in, up to the separator that closes it.
        int start = s, end = s;
        ExpandSelectionToWord(toPlainText(), m_model->m_chSeparator, start, end);
        QTextCursor word(document());
        word.setPosition(std::clamp(start, 0, DocumentLength()));
        word.setPosition(std::clamp(end, 0, DocumentLength()), QTextCursor::KeepAnchor);
        setTextCursor(word);
    }
    // Only the user's own copy puts text on the clipboard; the selection is kept as the edit's text.
    m_strText = GetSelectedText();
}

void CAlignEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        emit EraseLastSeparatorRequested();
        return;
    }
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QTextEdit::mouseDoubleClickEvent(event);
}

void CAlignEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    QTextEdit::mouseMoveEvent(event);
}

void CAlignEdit::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl + wheel sets the playback speed instead of zooming the text.
        const int step = event->angleDelta().y() / 50;
        // A usual wheel notch of 120 gives 120 / 50 = 2. Turns below 50 come out as 0 and are
        // dropped, not added up.
        if (step != 0)
            emit SpeedStep(step);
        event->accept();
        return;
    }
    QTextEdit::wheelEvent(event);
}

void CAlignEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // A plain right click plays the aligned section (on release); the menu comes with Ctrl held or
    // from the keyboard.
    if (event->reason() == QContextMenuEvent::Mouse && !(event->modifiers() & Qt::ControlModifier)) {
        event->accept();
        return;
    }
    // The edit's own menu would cut and undo behind the layers' back: the same commands as the keys.
    QMenu menu(this);
    const bool selection = textCursor().hasSelection();
    menu.addAction(QStringLiteral("Cu&t\tCtrl+X"), this, [this] {
        if (SelectionHoldsSegmentSeparator()) {
            copy();
        } else {
            // This cut does not pass through keyPressEvent, so the relabelling that follows a key
            // has to be called here.
            cut();
            RelabelCaretSegment();
        }
    })->setEnabled(selection);
    menu.addAction(QStringLiteral("&Copy\tCtrl+C"), this, [this] { copy(); })->setEnabled(selection);
    menu.addAction(QStringLiteral("&Paste\tCtrl+V"), this, [this] {
        if (OnTheFly())
            PasteIntoSegment();
        else
            PasteAsText();
    });
    // Blocks until the menu closes, so the menu and the captured edit are still there when an
    // action runs.
    menu.exec(event->globalPos());
}

bool CAlignEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText();
}

// Serves pastes that QTextEdit starts itself, such as Shift+Insert where the platform binds it;
// keyPressEvent handles Ctrl+V on its own.
void CAlignEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText())
        return;
    if (SelectionHoldsSegmentSeparator()) {
        qv::QvMessageBox(kSeparatorsRefusal, qv::MB_OK | qv::MB_ICONINFORMATION);
        return;
    }
    // The key matters only without a selection; 0 then tests the bare caret position without
    // widening it.
    if (EditTouchesHeader(textCursor().hasSelection() ? Qt::Key_Delete : 0)) {
        qv::QvMessageBox(kHeaderRefusal, qv::MB_OK | qv::MB_ICONINFORMATION);
        return;
    }
    QTextCursor cursor = textCursor();
    // Not blocked: OnContentsChange carries the insertion into the model, which
    // RelabelCaretSegment then reads.
    cursor.insertText(source->text(), BaseFormat());
    setTextCursor(cursor);
    RelabelCaretSegment();
}

void CAlignEdit::RelabelCaretSegment()
{
    CLayerBank* bank = Bank();
    if (!bank)
        return;
    const int p = textCursor().position();
    const CAlignedTextModel::CARETSEGMENT caret = m_model->SegmentTextAtCaret(p);
    const bool exists = caret.group >= 0 && caret.group < kLayerCount && caret.segment >= 0 &&
                        caret.segment < (*bank)[caret.group].GetSize();
    // Read before RelabelAtCaret overwrites the label, since the undo copy needs the old one.
    const QString before = exists ? (*bank)[caret.group][caret.segment].text : QString();
    int layer = -1, segment = -1;
    if (!CAlignedTextEdit::RelabelAtCaret(*m_model, *bank, p, &layer, &segment))
        return;
    // One undo copy serves a whole run: typing "cat" into one segment copies the layers at "c" and
    // not at "a" or "t". A relabel that leaves the label unchanged takes none.
    if (layer == caret.group && segment == caret.segment && (*bank)[layer][segment].text != before &&
        (layer != m_nTypingLayer || segment != m_nTypingSegment)) {
        // The copy for Undo holds the label as it was before this run of typing.
        const QString typed = (*bank)[layer][segment].text;
        (*bank)[layer][segment].text = before;
        TakeUndoCopy();
        (*bank)[layer][segment].text = typed;
        // Set after TakeUndoCopy, which resets both fields to -1; in the other order every key
        // would take a copy of its own.
        m_nTypingLayer = layer;
        m_nTypingSegment = segment;
    }
    AfterLayerEdit(layer, segment);
}
