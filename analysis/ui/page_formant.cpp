/*
 * Passes PAGE_NOT_IN_SHEET to the base page and adds no controls of its own.
 */
#include "analysis/ui/page_formant.h"

CPageFormant::CPageFormant(QWidget* parent)
    : CSetupPage(PAGE_NOT_IN_SHEET, QStringLiteral("Formant"), QStringLiteral("formant"), QStringLiteral(""),
                 parent)
{
}

CPageFormant::~CPageFormant() = default;
