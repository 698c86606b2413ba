#include "layers/ui/page_table.h"

CPageTable::CPageTable(QWidget* parent)
    : CSetupPage(PAGE_TABLE, QStringLiteral("Tables"), QStringLiteral("tables"), QStringLiteral("PageTable"),
                 parent)
{
}

CPageTable::~CPageTable() = default;
