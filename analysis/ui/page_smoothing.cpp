#include "analysis/ui/page_smoothing.h"

CPageSmoothing::CPageSmoothing(QWidget* parent)
    : CSetupPage(17, QStringLiteral("Bandpass intensity"), QStringLiteral("smoothing"), QStringLiteral("PageSmoothing"), parent)
{
}

CPageSmoothing::~CPageSmoothing() = default;
