#include "analysis/ui/page_smoothing.h"

CPageSmoothing::CPageSmoothing(QWidget* parent)
    : CSetupPage(PAGE_SMOOTHING, QStringLiteral("Bandpass intensity"), QStringLiteral("smoothing"),
                 QStringLiteral("PageSmoothing"), parent)
{
}

CPageSmoothing::~CPageSmoothing() = default;
