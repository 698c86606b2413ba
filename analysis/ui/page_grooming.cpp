#include "analysis/ui/page_grooming.h"

CPageGrooming::CPageGrooming(QWidget* parent)
    : CSetupPage(15, QStringLiteral("Grooming"), QStringLiteral("grooming"), QStringLiteral("PageGrooming"), parent)
{
}

CPageGrooming::~CPageGrooming() = default;
