/*
 * Constructs the Teaching page under PAGE_NOT_IN_SHEET and adds no controls of its own.
 */
#include "lessons/ui/page_teach.h"

CPageTeach::CPageTeach(QWidget* parent)
    : CSetupPage(PAGE_NOT_IN_SHEET, QStringLiteral("Teaching"), QStringLiteral("teaching"),
                 QStringLiteral(""), parent)
{
}

CPageTeach::~CPageTeach() = default;
