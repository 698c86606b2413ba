#include "annotation/ui/page_marker.h"

CPageMarker::CPageMarker(QWidget* parent)
    : CSetupPage(11, QStringLiteral("Highlight"), QStringLiteral("highlight"), QStringLiteral("PageMarker"), parent)
{
}

CPageMarker::~CPageMarker() = default;
