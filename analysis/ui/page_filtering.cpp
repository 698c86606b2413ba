#include "analysis/ui/page_filtering.h"

CPageFiltering::CPageFiltering(QWidget* parent)
    : CSetupPage(23, QStringLiteral("Filtering"), QStringLiteral("filtering"), QStringLiteral(""), parent)
{
}

CPageFiltering::~CPageFiltering() = default;
