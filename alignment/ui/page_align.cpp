#include "alignment/ui/page_align.h"

CPageAlign::CPageAlign(QWidget* parent)
    : CSetupPage(8, QStringLiteral("x  "), QStringLiteral("align"), QStringLiteral("PageAlign"), parent)
{
}

CPageAlign::~CPageAlign() = default;
