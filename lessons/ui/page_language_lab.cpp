#include "lessons/ui/page_language_lab.h"

CPageLanguageLab::CPageLanguageLab(QWidget* parent)
    : CSetupPage(20, QStringLiteral("                Quavelon ZRK                       "), QStringLiteral("langlab"), QStringLiteral("PageLanguageLab"), parent)
{
}

CPageLanguageLab::~CPageLanguageLab() = default;
