#include "lessons/ui/page_teach.h"

CPageTeach::CPageTeach(QWidget* parent)
    : CSetupPage(-1, QStringLiteral("Teaching"), QStringLiteral("teaching"), QStringLiteral(""), parent)
{
}

CPageTeach::~CPageTeach() = default;
