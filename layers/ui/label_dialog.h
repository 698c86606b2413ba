#pragma once
// The segment label editor: a floating window in which the user types the text of the current
// segment of the layer pane. Every change of the text is stored in the segment at once; Write
// (Enter) finishes it: it creates the segment from the selection when there is none, or splits the
// segment at the separator in split mode, and resorts the layers.
#include <QDialog>

class CWaveView;
class QCheckBox;
class QComboBox;
class QLineEdit;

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

private:
    int KeyboardLayer() const;
    void OnTextEdited(const QString& text);
    void OnLayerChosen(int index);

    CWaveView* m_pane;
    QComboBox* m_layerCombo = nullptr;
    QLineEdit* m_edit = nullptr;
    QCheckBox* m_rightToLeft = nullptr;
    bool m_bUndoTaken = false; // the undo bank holds the segment as it was before this typing
    bool m_bFilling = false;
};
