#include "eeg/ui/eeg_channel_selection.h"

#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

CSelectionEEG::CSelectionEEG(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Channel selection"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_list);
}

CSelectionEEG* CreateEegChannelSelection(const QStringList& names, int count, QWidget* parent)
{
    auto* dialog = new CSelectionEEG(parent);
    dialog->List()->clear();
    const int shown = std::clamp(count, 0, static_cast<int>(names.size()));
    for (int i = 0; i < shown; ++i)
        dialog->List()->addItem(names[i]);
    const int listHeight = std::min(shown, 40) * 13 + 5;
    dialog->List()->setFixedHeight(listHeight);
    dialog->resize(dialog->width(), listHeight + 110);
    dialog->hide();
    return dialog;
}
