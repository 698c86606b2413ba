#include "display/ui/page_print.h"

CPagePrint::CPagePrint(QWidget* parent)
    : CSetupPage(14, QStringLiteral("Print"), QStringLiteral("print"), QStringLiteral("PagePrint"), parent)
{
}

CPagePrint::~CPagePrint() = default;
