#include "app/ui/scroll_page.h"

#include <QScrollArea>
#include <QVBoxLayout>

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
    return content;
}
