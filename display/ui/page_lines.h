#pragma once
// The Lines page; held by the sheet but never shown in it.
#include "app/ui/setup_page.h"

class CPageLines : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageLines(QWidget* parent = nullptr);
    ~CPageLines() override;
};
