#include "alignment/ui/page_text.h"

CPageText::CPageText(QWidget* parent)
    : CSetupPage(PAGE_TEXT, QStringLiteral("Text"), QStringLiteral("text"), QStringLiteral("PageText"),
                 parent)
{
}

CPageText::~CPageText() = default;
