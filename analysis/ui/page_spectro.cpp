#include "analysis/ui/page_spectro.h"

CPageSpectro::CPageSpectro(QWidget* parent)
    : CSetupPage(PAGE_SPECTRO, QStringLiteral("Spectro"), QStringLiteral("spectro"),
                 QStringLiteral("PageSpectro"), parent)
{
}

CPageSpectro::~CPageSpectro() = default;
