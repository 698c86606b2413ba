#include "display/ui/page_color.h"

CPageColor::CPageColor(QWidget* parent)
    : CSetupPage(PAGE_COLOR, QStringLiteral("Setup"), QStringLiteral("colour"), QStringLiteral(""), parent)
{
}

CPageColor::~CPageColor() = default;
