#include "lessons/ui/page_language_lab.h"

CPageLanguageLab::CPageLanguageLab(QWidget* parent)
    : CSetupPage(PAGE_LANGUAGE_LAB, QStringLiteral("                Quavelon ZRK                       "),
                 QStringLiteral("langlab"), QStringLiteral("PageLanguageLab"), parent)
{
}

CPageLanguageLab::~CPageLanguageLab() = default;
