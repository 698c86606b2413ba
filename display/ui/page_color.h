#pragma once
// The display-colour page: the display settings and their inner pages.
#include "app/ui/setup_page.h"

class CPageColor : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageColor(QWidget* parent = nullptr);
    ~CPageColor() override;
};
