#include "analysis/ui/page_grooming.h"

CPageGrooming::CPageGrooming(QWidget* parent)
    : CSetupPage(PAGE_GROOMING, QStringLiteral("Grooming"), QStringLiteral("grooming"),
                 QStringLiteral("PageGrooming"), parent)
{
}

CPageGrooming::~CPageGrooming() = default;
