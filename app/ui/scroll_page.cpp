#include "app/ui/scroll_page.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const char* const kKeepsWidth = "keepsContentWidth";

// Watches the content of a scroll area and gives the area the minimum width of that content plus
// its vertical scroll bar.
class CContentWidthKeeper : public QObject {
public:
    explicit CContentWidthKeeper(QScrollArea* scroll) : QObject(scroll), m_scroll(scroll) {}

    void Fit()
    {
        QWidget* content = m_scroll->widget();
        if (!content)
            return;
        const int width = content->minimumSizeHint().width() + m_scroll->verticalScrollBar()->sizeHint().width() +
                          2 * m_scroll->frameWidth();
        if (m_scroll->minimumWidth() != width)
            m_scroll->setMinimumWidth(width);
        // A docked bar does not grow by itself when its content's minimum grows after it was laid
        // out: widen it by what the shown area lacks.
        if (m_scroll->isVisible())
            QTimer::singleShot(0, this, [this] { WidenDock(); });
        m_scroll->setProperty(kKeepsWidth, true);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::LayoutRequest && watched == m_scroll->widget()) ||
            (event->type() == QEvent::Show && watched == m_scroll))
            Fit();
        return QObject::eventFilter(watched, event);
    }

private:
    void WidenDock()
    {
        QWidget* w = m_scroll->parentWidget();
        while (w && !qobject_cast<QDockWidget*>(w))
            w = w->parentWidget();
        if (auto* dock = qobject_cast<QDockWidget*>(w))
            WidenDockToItsScrollAreas(dock);
    }

private:
    QScrollArea* m_scroll;
};

} // namespace

void WidenDockToItsScrollAreas(QDockWidget* dock)
{
    if (!dock || !dock->isVisible())
        return;
    // The bar's own minimum does not follow its pages' content. Each kept area fills its page, and
    // the pages share their container's place (the shown one and the hidden ones alike): the bar
    // lacks what the widest page needs beyond that place.
    int lacking = 0;
    for (QScrollArea* scroll : dock->findChildren<QScrollArea*>()) {
        if (!scroll->property(kKeepsWidth).toBool())
            continue;
        QWidget* page = scroll->parentWidget();
        QWidget* place = page ? page->parentWidget() : nullptr;
        if (place)
            lacking = std::max(lacking, page->minimumSizeHint().width() - place->width());
    }
    if (lacking <= 0)
        return;
    if (auto* frame = qobject_cast<QMainWindow*>(dock->parentWidget()); frame && !dock->isFloating())
        frame->resizeDocks({dock}, {dock->width() + lacking}, Qt::Horizontal);
    else
        dock->resize(dock->width() + lacking, dock->height());
}

void KeepScrollAreaWideEnough(QScrollArea* scroll)
{
    auto* keeper = new CContentWidthKeeper(scroll);
    if (QWidget* content = scroll->widget())
        content->installEventFilter(keeper);
    scroll->installEventFilter(keeper);
    keeper->Fit();
}

QWidget* ScrollingPageContent(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);
    KeepScrollAreaWideEnough(scroll);
    return content;
}
