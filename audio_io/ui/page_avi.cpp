#include "audio_io/ui/page_avi.h"

CPageAvi::CPageAvi(QWidget* parent)
    : CSetupPage(21, QStringLiteral(""), QStringLiteral("media"), QStringLiteral(""), parent)
{
}

CPageAvi::~CPageAvi() = default;
