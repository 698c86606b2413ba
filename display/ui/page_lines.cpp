/*
 * Builds the Lines page, which adds no controls of its own.
 */
#include "display/ui/page_lines.h"

CPageLines::CPageLines(QWidget* parent)
    : CSetupPage(PAGE_NOT_IN_SHEET, QStringLiteral("Lines"), QStringLiteral("lines"), QStringLiteral(""),
                 parent)
{
}

CPageLines::~CPageLines() = default;
