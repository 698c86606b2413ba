#include "synthesis/ui/page_synthe.h"

CPageSynthe::CPageSynthe(QWidget* parent)
    : CSetupPage(5, QStringLiteral("Synthesis"), QStringLiteral("synthesis"), QStringLiteral("PageSynthe"), parent)
{
}

CPageSynthe::~CPageSynthe() = default;
