// The alignment text of the layer tables.
#include "layers/ui/page_table.h"

void CPageTable::WriteAlignmentXml(int, int)
{
    m_strFileText.clear();
    m_strMergedText.clear();
}

int CPageTable::ParseAlignmentXml(int, int, int, int, int)
{
    return 0;
}
