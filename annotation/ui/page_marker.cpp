#include "annotation/ui/page_marker.h"

CPageMarker::CPageMarker(QWidget* parent)
    : CSetupPage(PAGE_MARKER, QStringLiteral("Highlight"), QStringLiteral("highlight"),
                 QStringLiteral("PageMarker"), parent)
{
}

CPageMarker::~CPageMarker() = default;
