#pragma once
// The plain child frame of the single-pane windows: one view of a document, maximised like the
// frame in front of it.
#include <QMdiSubWindow>

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CChildFrame(QWidget* parent = nullptr);
    // Shows the frame in the MDI area, maximised when another child is active.
    void ShowInArea(class QMdiArea* area);
};
