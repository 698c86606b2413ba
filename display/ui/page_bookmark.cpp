#include "display/ui/page_bookmark.h"

CPageBookmark::CPageBookmark(QWidget* parent)
    : CSetupPage(PAGE_BOOKMARK, QStringLiteral("Tag"), QStringLiteral("comment"),
                 QStringLiteral("PageBookmark"), parent)
{
}

CPageBookmark::~CPageBookmark() = default;
