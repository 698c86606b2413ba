#pragma once
// The Text page: texts placed on the analysis display.
#include "app/ui/setup_page.h"

class CPageText : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageText(QWidget* parent = nullptr);
    ~CPageText() override;
};
