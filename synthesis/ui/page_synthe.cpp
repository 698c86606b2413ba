#include "synthesis/ui/page_synthe.h"

CPageSynthe::CPageSynthe(QWidget* parent)
    : CSetupPage(PAGE_SYNTHE, QStringLiteral("Synthesis"), QStringLiteral("synthesis"),
                 QStringLiteral("PageSynthe"), parent)
{
}

CPageSynthe::~CPageSynthe() = default;
