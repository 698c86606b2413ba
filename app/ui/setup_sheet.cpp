#include "app/ui/setup_sheet.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "app/ui/keyboard_holder.h"
#include "app/ui/setup_page.h"
#include "app/ui/shell_registry.h"

namespace {

// The order in which the sheet builds its pages (the page list has its own order, by index). Pages
// of classes not named here are built after these, in the order they were registered.
const char* const kConstructionOrder[] = {
    "CPageFzero", "CPageSmoothing", "CPageText",       "CPageSynthe",      "CPageSpectro",  "CPageColor",
    "CPageTable", "CPageMidi",      "CPageRecord",     "CPagePlay",        "CPageLines",    "CPageBookmark",
    "CPageFile",  "CPageAlign",     "CPageMarker",     "CPageStatistics",  "CPageFormant",  "CPageGrooming",
    "CPageLens",  "CPagePrint",     "CPageAvi",        "CPageLanguageLab", "CPageTransfer", "CPageAnalysis",
    "CPageTeach", "CPageFiltering", "CPageAnnotation",
};

int ConstructionRank(const QString& className)
{
    const auto* end = std::end(kConstructionOrder);
    const auto* it = std::find_if(std::begin(kConstructionOrder), end,
                                  [&](const char* name) { return className == QLatin1String(name); });
    return it == end ? static_cast<int>(std::size(kConstructionOrder))
                     : static_cast<int>(it - std::begin(kConstructionOrder));
}

// The wheel over a page scrolls the page: a spin box, list or slider of the sheet that the pointer
// passes over takes the wheel only once it has the focus, so that scrolling never changes a setting
// unseen. Such a control no longer takes the focus from the wheel either (it gets it by a click or
// Tab). Watching the application's events covers every page, controls built later included.
class CWheelOnlyWithFocus : public QObject {
public:
    explicit CWheelOnlyWithFocus(QWidget* sheet) : QObject(sheet), m_sheet(sheet) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Wheel && type != QEvent::Polish)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !(qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QSlider*>(w)) ||
            !m_sheet->isAncestorOf(w))
            return false;
        if (type == QEvent::Polish) {
            if ((w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
                w->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (w->hasFocus())
            return false;
        // The wheel goes to the page's scroll area (the nearest one around the control).
        QWidget* up = w->parentWidget();
        while (up && !qobject_cast<QAbstractScrollArea*>(up))
            up = up->parentWidget();
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up))
            QCoreApplication::sendEvent(area->viewport(), event);
        return true;
    }

private:
    QWidget* m_sheet;
};

} // namespace

CSetupSheet::CSetupSheet(QWidget* parent) : CPageSheet(QStringLiteral("Setup"), parent)
{
    RegisterAllSubsystems();
    std::vector<const PageInfo*> pages = CPageRegistry::All();
    std::stable_sort(pages.begin(), pages.end(), [](const PageInfo* a, const PageInfo* b) {
        return ConstructionRank(a->className) < ConstructionRank(b->className);
    });
    std::vector<std::pair<int, CSetupPage*>> listed;
    for (const PageInfo* info : pages) {
        CSetupPage* page = info->factory ? info->factory(this) : nullptr;
        if (!page)
            continue;
        page->setProperty("pageName", info->name);
        m_built.emplace_back(info->className, page);
        if (info->index < 0)
            page->hide(); // never added to the page list, never shown
        else
            listed.emplace_back(info->index, page);
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, page] : listed)
        AddPage(page);
    qApp->installEventFilter(new CWheelOnlyWithFocus(this));
}

CSetupSheet::~CSetupSheet() = default;

CSetupPage* CSetupSheet::FindPage(const QString& className) const
{
    for (const auto& [name, page] : m_built)
        if (name == className)
            return page;
    return nullptr;
}

CSetupDialogBar::CSetupDialogBar(QWidget* parent) : QDockWidget(QStringLiteral("Setup"), parent)
{
    setObjectName(QStringLiteral("SetupDialogBar"));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
}

CSetupDialogBar::~CSetupDialogBar() = default;

void CSetupDialogBar::CreateSetupSheet()
{
    if (m_sheet)
        return;
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("IDC_103"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 0, 2, 0);
    m_sheet = new CSetupSheet(body);
    layout->addWidget(m_sheet);
    setWidget(body);
    // Every page builds its controls once, then the first page shows.
    m_sheet->ActivateEveryPage(0);
}

QSize CSetupDialogBar::sizeHint() const
{
    // A little wider than a 175-unit dialog bar (340 px): the widest pages (the
    // Synthesis page's three columns of read-outs, the Filtering page's scopes beside the layer
    // list, the Annotation page's contour buttons) need up to 340 px of the 350 this leaves a page,
    // and on a 1366-px-wide screen the panes keep 1000 px.
    return QSize(360, 700);
}

bool CSetupDialogBar::focusNextPrevChild(bool next)
{
    // Floating, the bar is a window of its own and the keyboard stays in it.
    QWidget* top = window();
    if (isWindow() || !top)
        return QDockWidget::focusNextPrevChild(next);
    QWidget* start = QApplication::focusWidget();
    if (!start || start->window() != top)
        return QDockWidget::focusNextPrevChild(next);
    QMdiArea* area = top->findChild<QMdiArea*>();
    QMdiSubWindow* front = area ? area->currentSubWindow() : nullptr;
    QWidget* w = start;
    for (;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start)
            break;
        if (w->window() != top || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(top) ||
            w->focusProxy())
            continue;
        QMdiSubWindow* holder = KeyboardHolderWindow(w, top);
        if (holder && holder != front)
            continue;
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    // Nothing else takes the keyboard: the window in front does.
    if (front && front->isVisible()) {
        FrontKeyboardTarget(front)->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}
