#include "display/ui/page_lens.h"

CPageLens::CPageLens(QWidget* parent)
    : CSetupPage(PAGE_LENS, QStringLiteral("Lens"), QStringLiteral("lens"), QStringLiteral("PageLens"),
                 parent)
{
}

CPageLens::~CPageLens() = default;
