#include "display/ui/page_print.h"

CPagePrint::CPagePrint(QWidget* parent)
    : CSetupPage(PAGE_PRINT, QStringLiteral("Print"), QStringLiteral("print"), QStringLiteral("PagePrint"),
                 parent)
{
}

CPagePrint::~CPagePrint() = default;
