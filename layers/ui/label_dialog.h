#pragma once
// The segment label editor: a floating window in which the user types the text of the current
// segment of the layer pane. Every change of the text is stored in the segment at once; Write
// (Enter) finishes it: it creates the segment from the selection when there is none, or splits the
// segment at the separator in split mode, and resorts the layers.
//
// Below the text (reached by enlarging the window) lie the on-screen keyboard, whose keys can be
// mapped to any character and saved as keyboard tables, the Unicode character table browsed by
// block, and the layer's font. Buttons play the segment, stop and continue it, and move the
// analysis selection to the next quiet spots of the sound.
#include <QDialog>
#include <QLineEdit>

#include "app/ui/link_registry.h"
#include "app/ui/links/label_editor_link.h"

class CWaveView;
class CLabelDlg;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollBar;
class QSlider;
class QSpinBox;

// The text field: with "Ctrl -> Map Kb" checked a typed key inserts its mapped character.
class CLabelEdit : public QLineEdit {
    Q_OBJECT
public:
    CLabelEdit(CLabelDlg* editor, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    CLabelDlg* m_editor;
};

class CLabelDlg : public QDialog {
    Q_OBJECT
public:
    explicit CLabelDlg(CWaveView* pane);

    // The layer combo lists the IDs of the layers of the shown rows; row is selected.
    void SelectRow(int row);
    // Lists the layers again (their names or flags changed), keeping the chosen one when it is shown.
    void FillLayerCombo();
    // Shows the current segment's text (empty with startEmpty) with the caret at its end.
    void ShowSegmentText(bool startEmpty = false);
    void FocusEdit();
    // Write: controls 1 and 10, and Enter in the edit.
    void Write();
    QString Text() const;
    void SetText(const QString& text);

    // The keyboard table of the chosen layer's key map (its Symbols), saved and loaded as ".syl".
    bool SaveKeyboardTable(const QString& path);
    bool LoadKeyboardTable(const QString& path);
    static const QString kKeyboardFilter;

    static const QString kMsgNoBlock;
    static const QString kMsgNoItem;

    // The character table and the keyboard.
    int TableBase() const { return m_nTableBase; }
    void SetTableBase(int base);
    void ChooseBlock(int index);
    // A click on a table cell: the key being defined takes its character, else it goes to the text.
    void ClickTableCell(int row, int column);
    // A click on a key: with Ctrl the key becomes the key being defined, else its character goes to
    // the text.
    void ClickKey(int key, bool ctrl);
    // The character that key (0..45) shows, with the Shift box's offset.
    QChar KeyCharacter(int key) const;
    int DefiningSlot() const;
    int HighlightedKey() const { return m_nHighlightedKey; }
    bool ShiftChecked() const;
    // The Address field's text: the code under the pointer, else the table base.
    void ShowAddress(int code);
    QString AddressText() const;

    // A typed key (key index 0..45, -1 none) from the text field. Returns true when the key inserted
    // its mapped character and its default handling is to be skipped.
    bool TypeKey(int key);
    void ReleaseKey();

    // The quiet-spot moves (buttons 9, 12, 8, 13 and 11).
    void MoveSelectionToQuietSpot(int button);
    // Play (4) and Stop/Continue (14); SetPlayingLook is the pane's SetLabelDlgPlaying.
    void Play();
    void StopOrContinue();
    void SetPlayingLook(bool continueForm);
    bool ResumePending() const { return m_bResumePending; }

    // The layer font as the editor shows and edits it.
    void TakeLayerFont();
    void TakeLayerFont(int layer);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    int KeyboardLayer() const;
    QString& KeyMap() const;
    void OnTextEdited(const QString& text);
    void OnLayerChosen(int index);
    void OnLayerTextEdited(const QString& text);
    void InsertClicked(QChar c);
    void RefreshFromEdit();
    void RunSlowPlayback();
    void HandSettingsToPane();
    void UpdateSpeedLabel();
    QWidget* BuildKeyboardPart();
    QWidget* BuildTablePart();
    void BuildHiddenControls();

    CWaveView* m_pane;
    QComboBox* m_layerCombo = nullptr;
    QComboBox* m_fontCombo = nullptr;
    CLabelEdit* m_edit = nullptr;
    QCheckBox* m_rightToLeft = nullptr;
    QCheckBox* m_lock = nullptr;
    QCheckBox* m_mapKeyboard = nullptr;
    QCheckBox* m_shift = nullptr;
    QCheckBox* m_expand = nullptr;
    QCheckBox* m_allowOverlap = nullptr;
    QCheckBox* m_autoShift = nullptr;
    QCheckBox* m_bold = nullptr;
    QSpinBox* m_height = nullptr;
    QSpinBox* m_width = nullptr;
    QSlider* m_speed = nullptr;
    QLabel* m_speedLabel = nullptr;
    QSlider* m_threshold = nullptr;
    QLabel* m_thresholdLabel = nullptr;
    QPushButton* m_stopButton = nullptr;
    QLabel* m_stopLabel = nullptr;
    QScrollBar* m_tableScroll = nullptr;
    QListWidget* m_blocks = nullptr;
    QLineEdit* m_address = nullptr;
    QWidget* m_table = nullptr;
    QWidget* m_keyboard = nullptr;
    // The keyboard and character table: shown only while the window is tall enough to hold them.
    QWidget* m_lower = nullptr;
    int m_nUnfoldHeight = 0;
    int m_nTableBase = 0;
    int m_nHighlightedKey = -1;
    bool m_bResumePending = false;
    bool m_bInitialised = false;
    bool m_bUndoTaken = false; // the undo bank holds the segment as it was before this typing
    bool m_bFilling = false;
};
