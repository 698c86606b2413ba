#include "analysis/ui/page_formant.h"

CPageFormant::CPageFormant(QWidget* parent)
    : CSetupPage(-1, QStringLiteral("Formant"), QStringLiteral("formant"), QStringLiteral(""), parent)
{
}

CPageFormant::~CPageFormant() = default;
