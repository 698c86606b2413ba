#include "analysis/ui/page_filtering.h"

CPageFiltering::CPageFiltering(QWidget* parent)
    : CSetupPage(PAGE_FILTERING, QStringLiteral("Filtering"), QStringLiteral("filtering"), QStringLiteral(""),
                 parent)
{
}

CPageFiltering::~CPageFiltering() = default;
