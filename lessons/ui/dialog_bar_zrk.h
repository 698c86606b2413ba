#pragma once
// The language-lab dialog bar of the main frame; the View menu's Control bar command shows and
// hides it. Its controls come with the language-lab tools.
#include <QDockWidget>

class CDialogBar_ZRK : public QDockWidget {
    Q_OBJECT
public:
    explicit CDialogBar_ZRK(QWidget* parent = nullptr);
};
