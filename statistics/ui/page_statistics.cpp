#include "statistics/ui/page_statistics.h"

CPageStatistics::CPageStatistics(QWidget* parent)
    : CSetupPage(PAGE_STATISTICS, QStringLiteral("Statistics"), QStringLiteral("statistics"),
                 QStringLiteral(""), parent)
{
}

CPageStatistics::~CPageStatistics() = default;
