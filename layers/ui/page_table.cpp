#include "layers/ui/page_table.h"

CPageTable::CPageTable(QWidget* parent)
    : CSetupPage(6, QStringLiteral("Tables"), QStringLiteral("tables"), QStringLiteral("PageTable"), parent)
{
}

CPageTable::~CPageTable() = default;
