#include "lessons/ui/page_analysis.h"

CPageAnalysis::CPageAnalysis(QWidget* parent)
    : CSetupPage(22, QStringLiteral("Tools"), QStringLiteral("tools"), QStringLiteral(""), parent)
{
}

CPageAnalysis::~CPageAnalysis() = default;
