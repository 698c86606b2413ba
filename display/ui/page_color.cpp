#include "display/ui/page_color.h"

CPageColor::CPageColor(QWidget* parent)
    : CSetupPage(18, QStringLiteral("Setup"), QStringLiteral("colour"), QStringLiteral(""), parent)
{
}

CPageColor::~CPageColor() = default;
