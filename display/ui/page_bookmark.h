#pragma once
// The comment page: bookmarks with HTML comments.
#include "app/ui/setup_page.h"

class CPageBookmark : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageBookmark(QWidget* parent = nullptr);
    ~CPageBookmark() override;
};
