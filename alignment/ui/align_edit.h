#pragma once
// The edit of the aligned-text window (control 1472). It shows the aligned text model
// (alignment/aligned_text_model.h) and keeps it equal to its own text: every change of the edit's
// document, typed or programmatic, is made in the model at the same positions, with the model's
// reading of the characters (five punctuation marks read as blanks, a paragraph break as a line
// feed). The keys that edit the alignment change the layers first and then the text: Backspace or
// Delete over a separator merges two touching segments, Insert (or a typed separator) splits one,
// Ctrl or Shift with the arrows moves a separator, and typing relabels the segment under the caret.
#include <QColor>
#include <QString>
#include <QTextEdit>
#include <functional>

#include "alignment/aligned_text_model.h"
#include "layers/table_item.h"

class CAlignEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit CAlignEdit(QWidget* parent = nullptr);
    ~CAlignEdit() override;

    // The model the edit keeps equal to its text (the global one by default).
    void SetModel(CAlignedTextModel* model);
    CAlignedTextModel& Model() const { return *m_model; }

    // The layer tables that edits of the alignment change: the active document's live tables unless
    // a provider is set (tests give a bank of their own). Null: the keys edit text only.
    using BankProvider = std::function<CLayerBank*()>;
    void SetBankProvider(BankProvider provider) { m_bankProvider = std::move(provider); }
    CLayerBank* Bank() const;
    // Called after the text changed the layers (layer, segment of the edit): by default the active
    // document is marked modified, a copy for Undo was taken before, and the layer pane resorts and
    // redraws its rows.
    std::function<void(int layer, int segment)> m_onLayersChanged;
    // The Yes/No question before a paste replaces the text (default: the program's message box);
    // returns true for Yes.
    std::function<bool(const QString& question)> m_askYesNo;

    // Text and model together.
    // Replaces the text (window and model) and colours it.
    void ShowAlignedText(const QString& text);
    // The model takes the window's text again (attributes blank); nothing when the window is empty.
    void RereadAlignedText();
    // The group list follows the layers' Short names as the layer pane holds them now (after the
    // layers were renamed), and the text is coloured again.
    void RebuildGroupList();
    // Inserts text at p in the colour given (window and model; blank attributes).
    void InsertTextAt(int p, const QString& text, const QColor& colour);
    // Deletes [p, p + n) from window and model.
    void DeleteTextRange(int p, int n);
    // The character at p becomes the separator, in the separator colour.
    void ReplaceWithSeparator(int p);
    // Black text of the character height; separators red, group headers blue.
    void ColorizeAlignedText();
    // Colours [from, to) only (after an edit).
    void ColorizeRange(int from, int to);

    // Showing positions.
    // Selects the text of segment n of group g and scrolls it two lines below the top.
    void ShowSegmentInText(int g, int n);
    // Selects the text of segment n of group g, keeps it as the edit's text, scrolls to it and takes
    // the focus.
    void SelectSegmentText(int g, int n);
    // In Align mode: scrolls so that the line of p sits a little above the middle.
    void ScrollTextToPosition(int p);
    // Adds delta (twips) to the character height and applies it to the whole text.
    void ChangeFontHeight(int delta);
    QString GetSelectedText() const;

    // Separator moves: which 0 the separator left of the caret, 1 the one right of it; direction 0
    // left, 1 right. True when it moved.
    bool MoveSeparator(int which, int direction);
    // Insert at the caret: a separator that splits the segment under it. True when split.
    bool SplitAtCaret();
    // Every separator removed from the text (double blanks made single) and Align mode chosen.
    void RemoveAllSeparators();
    // Ctrl+V: the clipboard's text replaces the whole text; layer 0 is emptied after a Yes to the
    // question, with the layers kept for Undo first.
    void PasteAsText();
    // Ctrl+F7: the clipboard's text becomes the label of the segment under the caret.
    void PasteIntoSegment();

    // The time range under characters [a, b] of the text: from the start of the segment under a to
    // the end of the segment under b. The layer pane shows it; the same range chosen twice in a row
    // is played. Nothing for positions outside the text, on comments, control characters or after
    // the last separator.
    void SelectTimeOfTextRange(int a, int b);
    int m_nSelectedRangeStart = 0;
    int m_nSelectedRangeEnd = 0;
    int m_nSelectedTextStart = -1;
    int m_nSelectedTextEnd = -1;

    int m_nCharHeight = 300; // twips
    QColor m_crSeparator{255, 0, 0};
    QColor m_crGroupHeader{0, 0, 255};
    int m_nTextMode = 1;      // 0 Transcribe, 1 Align
    // "Transcribe on the fly": the keys of the transcription apply. The flag is the Align page's
    // (ShareOnTheFlyFlag); an edit without a page keeps one of its own.
    bool OnTheFly() const { return *m_pOnTheFly != 0; }
    void SetOnTheFly(bool on) { *m_pOnTheFly = on ? 1 : 0; }
    void ShareOnTheFlyFlag(int* flag) { m_pOnTheFly = flag ? flag : &m_bOwnOnTheFly; }
    bool m_bSeparatorMoved = false;
    QString m_strText; // the last selection copied from the window
    int m_nLastClick = -1;
    // The segment (group, number) a text selection last showed in the layer pane; the Align page shows
    // it again in the text when it is entered. -1 until a selection has shown one.
    int m_nShownGroup = -1;
    int m_nShownSegment = -1;
    int m_nSelectionEnd = -1;

    // The question asked before a paste replaces the text and empties layer 0.
    static const QString kPasteQuestion;
    // Why an edit was refused: a group header touched, separators of segments in the selection, a
    // separator between segments that do not touch.
    static const QString kHeaderRefusal;
    static const QString kSeparatorsRefusal;
    static const QString kGapRefusal;

signals:
    // A click at a position of a segment: the layer, the rank (separators before it + 1) and the
    // segment number + 1, for the window's information fields.
    void SegmentClicked(int layer, int rank, int segment);
    // The mouse selected characters [a, b] (the time range under them is shown or played).
    void TextRangeSelected(int a, int b);
    // A separator moved or a segment was relabelled or merged or split from the text.
    void LayersEditedFromText(int layer, int segment);
    // Ctrl + wheel: the playback speed changes by step percent.
    void SpeedStep(int step);
    // Right button released: stop, then play the aligned section.
    void PlayRequested();
    // Right double click: stop, then erase the last separator.
    void EraseLastSeparatorRequested();
    // Middle button pressed: play or stop by turns (the page keeps whose turn it is).
    void MiddleButtonPressed();
    // A text selection chose a segment: its citation " {start-end})" and a line break.
    void CitationReady(const QString& line);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The pointer over the text gives it the keys, so that the transcription keys reach it.
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void OnContentsChange(int position, int removed, int added);
    // Window edits made by the alignment keys, with the model already changed.
    void WindowReplace(int p, int n, const QString& text, const QColor& colour);
    QTextCharFormat BaseFormat() const;
    bool SelectionHoldsSegmentSeparator() const;
    // True when the key (Backspace, Delete, or typing over the selection or at the caret) would change
    // a recognised group header.
    bool EditTouchesHeader(int key) const;
    void AfterLayerEdit(int layer, int segment);
    // The segment under the caret takes the text the model holds for it. The first key of a run of
    // typing in one segment keeps an undo copy of the layers as they were before it.
    void RelabelCaretSegment();
    void TakeUndoCopy();
    int m_nTypingLayer = -1;
    int m_nTypingSegment = -1;
    int DocumentLength() const;

    CAlignedTextModel* m_model;
    BankProvider m_bankProvider;
    int m_nSyncBlocked = 0;
    int m_bOwnOnTheFly = 0;
    int* m_pOnTheFly = &m_bOwnOnTheFly;
};
