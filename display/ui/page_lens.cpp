#include "display/ui/page_lens.h"

CPageLens::CPageLens(QWidget* parent)
    : CSetupPage(12, QStringLiteral("Lens"), QStringLiteral("lens"), QStringLiteral("PageLens"), parent)
{
}

CPageLens::~CPageLens() = default;
