#pragma once
// The modeless channel-selection dialog of the EEG folder import: a list of the channel names.
#include <QDialog>
#include <QStringList>

class QListWidget;

class CSelectionEEG : public QDialog {
    Q_OBJECT
public:
    explicit CSelectionEEG(QWidget* parent = nullptr);
    QListWidget* List() const { return m_list; }

private:
    QListWidget* m_list = nullptr;
};

// Creates the dialog hidden, listing the first `count` names (no more than there are names). The
// list is min(count, 40) x 13 + 5 pixels high, the dialog 110 pixels more.
CSelectionEEG* CreateEegChannelSelection(const QStringList& names, int count, QWidget* parent = nullptr);
