#include "display/ui/page_lines.h"

CPageLines::CPageLines(QWidget* parent)
    : CSetupPage(-1, QStringLiteral("Lines"), QStringLiteral("lines"), QStringLiteral(""), parent)
{
}

CPageLines::~CPageLines() = default;
