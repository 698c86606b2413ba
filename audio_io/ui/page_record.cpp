#include "audio_io/ui/page_record.h"

CPageRecord::CPageRecord(QWidget* parent)
    : CSetupPage(0, QStringLiteral("Record"), QStringLiteral("record"), QStringLiteral("PageRecord"), parent)
{
}

CPageRecord::~CPageRecord() = default;
