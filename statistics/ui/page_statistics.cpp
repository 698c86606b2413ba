#include "statistics/ui/page_statistics.h"

CPageStatistics::CPageStatistics(QWidget* parent)
    : CSetupPage(19, QStringLiteral("Statistics"), QStringLiteral("statistics"), QStringLiteral(""), parent)
{
}

CPageStatistics::~CPageStatistics() = default;
