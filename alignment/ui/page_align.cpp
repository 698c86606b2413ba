#include "alignment/ui/page_align.h"

CPageAlign::CPageAlign(QWidget* parent)
    : CSetupPage(PAGE_ALIGN, QStringLiteral("x  "), QStringLiteral("align"), QStringLiteral("PageAlign"),
                 parent)
{
}

CPageAlign::~CPageAlign() = default;
