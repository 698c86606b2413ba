#include "analysis/ui/page_spectro.h"

CPageSpectro::CPageSpectro(QWidget* parent)
    : CSetupPage(2, QStringLiteral("Spectro"), QStringLiteral("spectro"), QStringLiteral("PageSpectro"), parent)
{
}

CPageSpectro::~CPageSpectro() = default;
