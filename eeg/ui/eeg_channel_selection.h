#pragma once
// The small modeless dialogs of an EEG set: the channel selection ("Channel selection", one list of
// the EEG file names; the import makes two of them, "Electrode list" and "List 2") and the trial
// selection ("Trial selection") of the one channel read on the first side.
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <vector>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QSpinBox;
class CQuavelonDoc;

// A push button of the EEG dialogs, named by its control id, never the dialog's default button.
QPushButton* EegPushButton(QWidget* parent, int id, const QString& caption);

class CSelectionEEG : public QDialog {
    Q_OBJECT
public:
    explicit CSelectionEEG(QWidget* parent = nullptr, CQuavelonDoc* doc = nullptr);
    QListWidget* List() const { return m_list; }

    // Takes the selected items as the selection; the dialog titled "List 1" then reads list 1, the
    // one titled "List 2" list 2; any other only keeps the selection.
    void OnValidate();
    // Selects or clears every item; clearing in "List 1" or "List 2" redisplays that list.
    void OnSelectAll();

    QCheckBox* m_checkSelectAll = nullptr;
    QSpinBox* m_editTrial = nullptr;   // "Trial"
    QSpinBox* m_editChannel = nullptr; // "Offset"
    int m_nSelCount = 0;
    std::vector<int> m_anSelection; // ascending, at most 1024
    int m_nChannel = 0;
    int m_nTrial = 0;
    int m_bSelectAll = 0;

private:
    int ListMode() const;

    QPointer<CQuavelonDoc> m_pDoc;
    QListWidget* m_list = nullptr;
};

// Creates the dialog hidden, listing the first `count` names (no more than there are names). The
// list is min(count, 40) x 13 + 5 pixels high, the dialog 110 pixels more.
CSelectionEEG* CreateEegChannelSelection(const QStringList& names, int count, QWidget* parent = nullptr,
                                         CQuavelonDoc* doc = nullptr);

class CSelectionEEGTrial : public QDialog {
    Q_OBJECT
public:
    explicit CSelectionEEGTrial(CQuavelonDoc* doc, QWidget* parent = nullptr);
    QListWidget* List() const { return m_pList; }
    QComboBox* Combo() const { return m_pCombo; }

    // Fills the channel combo with the document's EEG file names and selects m_nChannel.
    void RefillChannels();
    // Drops the current trial from the first side's table and reads the group again.
    void OnRemove();
    // Returns to the trials and the channel text as first read.
    void OnRestore();
    // Relabels the trials with the chosen channel's file name.
    void OnChannelChange(int index);

    int m_nChannel = 0;
    int m_nTrialCount = 0;
    QStringList m_astrTrial;
    QStringList m_astrTrialOriginal;
    QByteArray m_strChannelText;

private:
    QPointer<CQuavelonDoc> m_pDoc;
    QListWidget* m_pList = nullptr;
    QComboBox* m_pCombo = nullptr;
};
