/*
 * Builds the two modeless dialogs that choose which EEG channels and trials a document shows, and
 * carries the choice back to it. The channel dialog gathers its rows only on Validate, and its
 * window title decides whether the document is then read again. The trial dialog keeps its list,
 * the document's trial names and the channel's text in step, row for row. Removing a trial changes
 * them and has the text parsed anew; restoring puts back the names and text that the first reading
 * stored in the dialog.
 */
#include "eeg/ui/eeg_channel_selection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/active_panes.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "eeg/ui/eeg_document.h"

namespace {

// The object name comes from the id, so 2151 gives "IDC_2151". The range keeps negative numbers
// out of the trial and channel fields.
QSpinBox* RangeField(QWidget* parent, int id)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QStringLiteral("IDC_%1").arg(id));
    spin->setRange(0, 100);
    return spin;
}

} // namespace

QPushButton* EegPushButton(QWidget* parent, int id, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QStringLiteral("IDC_%1").arg(id));
    // Buttons in a QDialog are auto-default unless told otherwise, and Return would then press
    // one.
    button->setAutoDefault(false);
    return button;
}

CSelectionEEG::CSelectionEEG(QWidget* parent, CQuavelonDoc* doc) : QDialog(parent), m_pDoc(doc)
{
    setWindowTitle(QStringLiteral("Channel selection"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("IDC_1039"));
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    layout->addWidget(m_list);
    auto* fields = new QGridLayout;
    m_checkSelectAll = new QCheckBox(QStringLiteral(" Select all"), this);
    m_checkSelectAll->setObjectName(QStringLiteral("IDC_1106"));
    fields->addWidget(m_checkSelectAll, 0, 0, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Trial"), this), 1, 0);
    m_editTrial = RangeField(this, 2151);
    fields->addWidget(m_editTrial, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Offset"), this), 2, 0);
    m_editChannel = RangeField(this, 2153);
    fields->addWidget(m_editChannel, 2, 1);
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    QPushButton* validate = EegPushButton(this, 1, QStringLiteral("Validate"));
    QPushButton* cancel = EegPushButton(this, 2, QStringLiteral("Cancel"));
    buttons->addWidget(validate);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Validate does not close the dialog, so a selection can be changed and validated repeatedly.
    connect(validate, &QPushButton::clicked, this, &CSelectionEEG::OnValidate);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_checkSelectAll, &QCheckBox::clicked, this, &CSelectionEEG::OnSelectAll);
    // The members follow the boxes at each change, without waiting for Validate. Both start at 0,
    // as no signal arrives for the initial value.
    connect(m_editTrial, &QSpinBox::valueChanged, this, [this](int v) { m_nTrial = v; });
    connect(m_editChannel, &QSpinBox::valueChanged, this, [this](int v) { m_nChannel = v; });
}

// The title is the dialog's identity: the number returned is the mode handed to ReadEegTextTable
// or SetEegDisplayMode, and 0 means that neither is called. Changing a title therefore changes
// what the buttons do.
int CSelectionEEG::ListMode() const
{
    if (windowTitle() == QStringLiteral("List 1"))
        return 1;
    if (windowTitle() == QStringLiteral("List 2"))
        return 2;
    return 0;
}

void CSelectionEEG::OnValidate()
{
    m_anSelection.clear();
    // A row number doubles as the index of the file, because the list is filled in the order of
    // the channel names.
    for (int i = 0; i < m_list->count() && m_anSelection.size() < 1024; ++i)
        if (m_list->item(i)->isSelected())
            m_anSelection.push_back(i);
    m_nSelCount = static_cast<int>(m_anSelection.size());
    // The reading fetches m_anSelection from the dialog held in the document's state, so the
    // selection must be complete before this call.
    if (const int mode = ListMode(); mode && m_pDoc)
        ReadEegTextTable(*m_pDoc, mode);
}

void CSelectionEEG::OnSelectAll()
{
    m_bSelectAll = m_checkSelectAll->isChecked() ? 1 : 0;
    // The redisplay uses the selection of the last Validate, not the highlighted rows, so it may
    // run before the list is cleared.
    if (!m_bSelectAll && m_pDoc)
        if (const int mode = ListMode())
            SetEegDisplayMode(*m_pDoc, mode);
    m_checkSelectAll->setText(m_bSelectAll ? QStringLiteral("Clear") : QStringLiteral("Select all"));
    if (m_bSelectAll)
        m_list->selectAll();
    else
        m_list->clearSelection();
}

CSelectionEEG* CreateEegChannelSelection(const QStringList& names, int count, QWidget* parent, CQuavelonDoc* doc)
{
    auto* dialog = new CSelectionEEG(parent, doc);
    dialog->List()->clear();
    // Any count is brought into range, so names[i] below always exists.
    const int shown = std::clamp(count, 0, static_cast<int>(names.size()));
    for (int i = 0; i < shown; ++i)
        dialog->List()->addItem(names[i]);
    // Ten names give a list of 135 pixels and a dialog of 245; from 40 names on the list stays at
    // 525 and scrolls.
    const int listHeight = std::min(shown, 40) * 13 + 5;
    dialog->List()->setFixedHeight(listHeight);
    dialog->resize(dialog->width(), listHeight + 110);
    dialog->hide();
    return dialog;
}

CSelectionEEGTrial::CSelectionEEGTrial(CQuavelonDoc* doc, QWidget* parent) : QDialog(parent), m_pDoc(doc)
{
    setWindowTitle(QStringLiteral("Trial selection"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_pCombo = new QComboBox(this);
    m_pCombo->setObjectName(QStringLiteral("IDC_2374"));
    layout->addWidget(m_pCombo);
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("IDC_2371"));
    layout->addWidget(m_pList);
    auto* buttons = new QHBoxLayout;
    QPushButton* remove = EegPushButton(this, 2372, QStringLiteral("Remove"));
    QPushButton* restore = EegPushButton(this, 2373, QStringLiteral("Restore"));
    QPushButton* cancel = EegPushButton(this, 2, QStringLiteral("Cancel"));
    buttons->addWidget(remove);
    buttons->addWidget(restore);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(remove, &QPushButton::clicked, this, &CSelectionEEGTrial::OnRemove);
    connect(restore, &QPushButton::clicked, this, &CSelectionEEGTrial::OnRestore);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The combo emits activated only for a user's choice, so RefillChannels can set the index
    // without relabelling the trials.
    connect(m_pCombo, &QComboBox::activated, this, &CSelectionEEGTrial::OnChannelChange);
}

void CSelectionEEGTrial::RefillChannels()
{
    if (!m_pDoc)
        return;
    m_pCombo->clear();
    m_pCombo->addItems(m_pDoc->m_eegChannelNames);
    m_pCombo->setCurrentIndex(m_nChannel);
}

namespace {

// The file index of the one channel the first side read, or -1.
int FirstSideChannel(CQuavelonDoc& doc)
{
    const std::vector<int>& selection = EegStateOf(doc).sides[0].selection;
    return selection.empty() ? -1 : selection.front();
}

void ShowTracks()
{
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
}

} // namespace

void CSelectionEEGTrial::OnRemove()
{
    const int row = m_pList->currentRow();
    // The current row can be one that is no longer highlighted, so being current is not enough for
    // removal.
    if (!m_pDoc || row < 0 || !m_pList->currentItem() || !m_pList->currentItem()->isSelected())
        return;
    // takeItem hands the item over to the caller, who must delete it.
    delete m_pList->takeItem(row);
    m_pDoc->RemoveEegTrialRow(row);
    m_pDoc->m_eegTrialNames.clear();
    for (int i = 0; i < m_pList->count(); ++i)
        m_pDoc->m_eegTrialNames.append(m_pList->item(i)->text());
    // The row count has to be lowered before the text is rebuilt, because the rebuilding writes
    // m_nEegRows rows.
    m_pDoc->m_nEegRows = m_pList->count();
    m_pDoc->m_nEegRows2 = m_pList->count();
    RebuildEegFileText(*m_pDoc, FirstSideChannel(*m_pDoc));
    // This parses the rebuilt text. For a single channel it also refills the list and numbers it
    // afresh: after trial 2 of 3 is removed, Trial 1 and Trial 2 remain.
    ReadEegTextTable(*m_pDoc, 3);
    ShowTracks();
}

void CSelectionEEGTrial::OnRestore()
{
    if (!m_pDoc)
        return;
    m_pList->clear();
    m_pDoc->m_eegTrialNames = m_astrTrialOriginal;
    m_astrTrial = m_astrTrialOriginal;
    const int file = FirstSideChannel(*m_pDoc);
    CEegDocState& state = EegStateOf(*m_pDoc);
    // The saved text must be back in place before the reading below, which parses it. Without a
    // valid file index or a saved text, just the names are restored.
    if (file >= 0 && file < static_cast<int>(state.texts.size()) && !m_strChannelText.isEmpty())
        state.texts[size_t(file)] = m_strChannelText;
    m_pList->addItems(m_astrTrial);
    m_pDoc->m_nEegRows2 = static_cast<int>(m_astrTrial.size());
    m_nTrialCount = static_cast<int>(m_astrTrial.size());
    ReadEegTextTable(*m_pDoc, 3);
    show();
    ShowTracks();
}

void CSelectionEEGTrial::OnChannelChange(int index)
{
    if (!m_pDoc || index < 0)
        return;
    m_nChannel = index;
    m_pList->clear();
    m_astrTrial.clear();
    const QString name = m_pDoc->m_eegChannelNames.value(index);
    m_pDoc->m_eegTrialNames.clear();
    // Labels count from 1, and so do the entries of m_eegLabels: entry 0 is left alone, and labels
    // beyond its size are not stored there.
    for (int t = 1; t <= m_pDoc->m_nEegRows2; ++t) {
        const QString label = QLatin1Char(' ') + name + QStringLiteral(" Trial ") + QString::number(t);
        m_pList->addItem(label);
        m_pDoc->m_eegTrialNames.append(label);
        if (t < static_cast<int>(m_pDoc->m_eegLabels.size()))
            m_pDoc->m_eegLabels[size_t(t)] = label;
        m_astrTrial.append(label);
    }
    m_nTrialCount = m_pDoc->m_nEegRows2;
}
