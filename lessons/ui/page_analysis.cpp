#include "lessons/ui/page_analysis.h"

CPageAnalysis::CPageAnalysis(QWidget* parent)
    : CSetupPage(PAGE_ANALYSIS, QStringLiteral("Tools"), QStringLiteral("tools"), QStringLiteral(""), parent)
{
}

CPageAnalysis::~CPageAnalysis() = default;
