#pragma once
// The Print page: printing and image export of the analysis pane.
#include "app/ui/setup_page.h"

class CPagePrint : public CSetupPage {
    Q_OBJECT
public:
    explicit CPagePrint(QWidget* parent = nullptr);
    ~CPagePrint() override;
};
