#include "audio_io/ui/page_avi.h"

CPageAvi::CPageAvi(QWidget* parent)
    : CSetupPage(PAGE_AVI, QStringLiteral(""), QStringLiteral("media"), QStringLiteral(""), parent)
{
}

CPageAvi::~CPageAvi() = default;
