#pragma once
// The Tables page: the layer tables with their list pages.
#include "app/ui/setup_page.h"

class CPageTable : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageTable(QWidget* parent = nullptr);
    ~CPageTable() override;
};
