#include "alignment/ui/page_text.h"

CPageText::CPageText(QWidget* parent)
    : CSetupPage(9, QStringLiteral("Text"), QStringLiteral("text"), QStringLiteral("PageText"), parent)
{
}

CPageText::~CPageText() = default;
