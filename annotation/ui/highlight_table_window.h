#pragma once
// The label list: a small window over the top-left corner of the analysis pane that shows the
// Highlight page's names as a plain list. Choosing a name makes it the page's current name and
// creates a highlight of it from the analysis pane's selection, so that stretch after stretch can be
// labelled with one click each. The window follows the main window when that moves.
#include <QDialog>

class QListWidget;
class CPageMarker;

class CHighlightTable : public QDialog {
    Q_OBJECT
public:
    enum : int { IDC_LABELS = 1030 };
    explicit CHighlightTable(CPageMarker* page);

    QListWidget* m_pList = nullptr;

    // The list's selection changed or a name was double-clicked.
    void OnLabelChosen();

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    CPageMarker* m_pPage;
};
