#pragma once
// The tag dialog: the tag values of a layer, edited, loaded from and saved to tag files, and
// assigned to the current segment of the layer pane with one click in the list.
#include <QDialog>

class CWaveView;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

class CTagDialog : public QDialog {
    Q_OBJECT
public:
    explicit CTagDialog(CWaveView* pane);

    static const QString kMsgClearNeedsCtrl;
    static const QString kFilter;

    // The layer whose values the list shows (combo 1983); its values are shown.
    void SelectLayer(int layer);
    int ShownLayer() const { return m_nShownLayer; }
    // Shows the chosen layer's values and category; the list's entries first go back into the layer
    // it showed, so that no edit is lost by a change of layer.
    void OnLayerChange();
    // The shown layer's tag set becomes the list's entries, in order.
    void SaveTagList();
    QStringList Entries() const;

    void OnAddTag();
    void OnRemoveTag();
    void OnClearList(bool ctrl);
    // A click on an entry: it becomes the current segment's tag (a single blank: no tag).
    void OnEntryClicked(int row, bool ctrl);
    // Tag files; the file dialogs go through the document's chooser.
    bool LoadTagFile(const QString& path);
    bool SaveTagFile(const QString& path);

    QLineEdit* ValueEdit() const { return m_value; }
    QLineEdit* CategoryEdit() const { return m_category; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FillLayerCombo();
    CWaveView* m_pane;
    QComboBox* m_layerCombo = nullptr;
    QLineEdit* m_category = nullptr;
    QListWidget* m_list = nullptr;
    QLineEdit* m_value = nullptr;
    int m_nShownLayer = 0;
    bool m_bFilling = false;
    // Set once the list holds the values of m_nShownLayer (and so may be written back into it).
    bool m_bListShown = false;
};
