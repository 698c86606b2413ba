/*
 * Builds the modeless label list and passes its row number to the page's name box, so both must
 * hold the same names in the same order.
 */
#include "annotation/ui/highlight_table_window.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include "annotation/ui/page_marker.h"

CHighlightTable::CHighlightTable(CPageMarker* page) : QDialog(page, Qt::Tool), m_pPage(page)
{
    setWindowTitle(QStringLiteral("Label list"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_pList = new QListWidget;
    m_pList->setObjectName(QStringLiteral("IDC_%1").arg(IDC_LABELS));
    m_pList->setFixedWidth(120);
    layout->addWidget(m_pList);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    // Both buttons only hide the window; Cancel takes back no highlight.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::hide);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    connect(m_pList, &QListWidget::currentRowChanged, this, [this](int) { OnLabelChosen(); });
    // A click on the current row changes nothing, so the double-click lets the same name be used
    // again.
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { OnLabelChosen(); });
}

void CHighlightTable::OnLabelChosen()
{
    const int i = m_pList->currentRow();
    // The row is -1 without a current item; with three names, row 3 is refused.
    if (i < 0 || !m_pPage || i >= m_pPage->Names()->count())
        return;
    // Set first, since the next two calls are passed no name.
    m_pPage->Names()->setCurrentIndex(i);
    m_pPage->SelectHighlightName();
    m_pPage->CreateHighlightFromSelection();
}

void CHighlightTable::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // Moves made while hidden are not saved.
    if (m_pPage && isVisible())
        m_pPage->SaveLabelListPosition();
}
