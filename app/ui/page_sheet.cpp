#include "app/ui/page_sheet.h"

#include <QMenu>
#include <QResizeEvent>
#include <QTabBar>
#include <QToolButton>
#include <algorithm>

#include "app/ui/setup_page.h"

namespace {

// The tab control lies in no layout of the sheet. This keeps the sheet at least as wide as the tab
// control needs (its widest page), whenever a page's needs change (a folding group opened, a longer
// caption), so that a bar holding the sheet cannot be narrowed until the pages' controls are cut
// off. Only the width: a page taller than the bar scrolls or lays its lists out for the frame's
// height, and must not make the main window taller than the screen.
class CSheetWidthKeeper : public QObject {
public:
    CSheetWidthKeeper(QWidget* sheet, QTabWidget* tabs) : QObject(sheet), m_sheet(sheet), m_tabs(tabs)
    {
        tabs->installEventFilter(this);
    }
    void Fit()
    {
        const int width = m_tabs->minimumSizeHint().width();
        if (m_sheet->minimumWidth() != width)
            m_sheet->setMinimumWidth(width);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_tabs && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
            Fit();
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_sheet;
    QTabWidget* m_tabs;
};

} // namespace

CPageSheet::CPageSheet(const QString& caption, QWidget* parent)
    : QWidget(parent), m_strCaption(caption), m_tabs(new QTabWidget(this))
{
    setObjectName(caption);
    // One scrolling row of tabs, never stacked rows.
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setElideMode(Qt::ElideNone);
    m_tabs->setDocumentMode(false);
    m_tabs->setIconSize(QSize(20, 20));
    connect(m_tabs, &QTabWidget::currentChanged, this, &CPageSheet::OnTabChanged);
    // A list of every page beside the single row of tabs, for reaching a page without scrolling.
    auto* pages = new QToolButton(m_tabs);
    pages->setObjectName(QStringLiteral("PageList"));
    pages->setAutoRaise(true);
    pages->setArrowType(Qt::DownArrow);
    pages->setToolTip(QStringLiteral("All pages"));
    pages->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(pages);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        for (int i = 0; i < GetPageCount(); ++i) {
            CSetupPage* page = m_pages[size_t(i)];
            QString text = page->property("pageName").toString();
            if (text.isEmpty())
                text = page->Caption().trimmed();
            QAction* action = menu->addAction(page->TabIcon(), text);
            action->setCheckable(true);
            action->setChecked(i == m_nActive);
            connect(action, &QAction::triggered, this, [this, i] { SetActivePage(i); });
        }
    });
    pages->setMenu(menu);
    m_tabs->setCornerWidget(pages, Qt::TopRightCorner);
    new CSheetWidthKeeper(this, m_tabs);
}

CPageSheet::~CPageSheet() = default;

void CPageSheet::AddPage(CSetupPage* page)
{
    if (!page)
        return;
    m_pages.push_back(page);
    const QSignalBlocker block(m_tabs);
    const int tab = m_tabs->addTab(page, page->TabIcon(), page->Caption());
    const QString name = page->property("pageName").toString();
    const QString tip = name.isEmpty() ? page->Caption().trimmed() : name;
    if (!tip.isEmpty())
        m_tabs->setTabToolTip(tab, tip);
}

CSetupPage* CPageSheet::GetPage(int index) const
{
    if (index < 0 || index >= GetPageCount())
        return nullptr;
    return m_pages[static_cast<size_t>(index)];
}

int CPageSheet::GetPageIndex(const CSetupPage* page) const
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == page)
            return static_cast<int>(i);
    return -1;
}

bool CPageSheet::SetActivePage(int index)
{
    CSetupPage* page = GetPage(index);
    if (!page)
        return false;
    if (index == m_nActive && m_tabs->currentIndex() == index) {
        page->EnsureCreated();
        return true;
    }
    if (CSetupPage* old = GetPage(m_nActive); old && old != page && old->IsCreated() && !old->OnKillActive())
        return false;
    m_bSwitching = true;
    m_tabs->setCurrentIndex(index);
    m_bSwitching = false;
    m_nActive = index;
    page->OnSetActive();
    emit activePageChanged(index);
    return true;
}

int CPageSheet::GetActiveIndex() const
{
    return m_nActive;
}

CSetupPage* CPageSheet::GetActivePage() const
{
    return GetPage(m_nActive);
}

void CPageSheet::ActivateEveryPage(int finalIndex)
{
    for (int i = 0; i < GetPageCount(); ++i)
        SetActivePage(i);
    SetActivePage(finalIndex);
}

void CPageSheet::OnTabChanged(int index)
{
    // A click on a tab: the same hooks as a switch by index.
    if (m_bSwitching || index == m_nActive)
        return;
    const int previous = m_nActive;
    if (CSetupPage* old = GetPage(previous); old && old->IsCreated() && !old->OnKillActive()) {
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(previous);
        return;
    }
    m_nActive = index;
    if (CSetupPage* page = GetPage(index))
        page->OnSetActive();
    emit activePageChanged(index);
}

void CPageSheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The tab control keeps 6 pixels less than the sheet in height.
    m_tabs->setGeometry(0, 0, width(), qMax(0, height() - 6));
}

bool CreateSheetInPage(QWidget* page, CPageSheet* sheet)
{
    if (!page || !sheet)
        return false;
    sheet->setParent(page);
    sheet->setFocusPolicy(Qt::TabFocus);
    sheet->show();
    return true;
}

void FitSheetToPageFrame(QWidget* page, CPageSheet* sheet, int controlId)
{
    if (!page || !sheet)
        return;
    QWidget* frame = page->findChild<QWidget*>(QStringLiteral("IDC_%1").arg(controlId));
    if (!frame)
        frame = page->findChild<QWidget*>(QString::number(controlId));
    if (!frame)
        return;
    const QRect r(frame->mapTo(page, QPoint(0, 0)), frame->size());
    PlaceSheetInRect(page, sheet, r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

void PlaceSheetInRect(QWidget* page, CPageSheet* sheet, int left, int top, int right, int bottom)
{
    if (!sheet)
        return;
    const int previous = sheet->GetActiveIndex();
    sheet->setGeometry(left, top + 6, right - left, bottom - top);
    sheet->TabControl()->setGeometry(0, 0, right - left, std::max(0, bottom - top - 6));
    sheet->ActivateEveryPage(previous >= 0 ? previous : 0);
}
