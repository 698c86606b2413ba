#include "display/ui/page_bookmark.h"

CPageBookmark::CPageBookmark(QWidget* parent)
    : CSetupPage(10, QStringLiteral("Tag"), QStringLiteral("comment"), QStringLiteral("PageBookmark"), parent)
{
}

CPageBookmark::~CPageBookmark() = default;
