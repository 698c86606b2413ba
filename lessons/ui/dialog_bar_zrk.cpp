#include "lessons/ui/dialog_bar_zrk.h"

#include <QLabel>

CDialogBar_ZRK::CDialogBar_ZRK(QWidget* parent) : QDockWidget(QStringLiteral("Language lab"), parent)
{
    setObjectName(QStringLiteral("LanguageLabBar"));
    auto* body = new QLabel(QStringLiteral("Quavelon ZRK"), this);
    body->setMargin(6);
    setWidget(body);
    setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
}
