#pragma once
// The Tools page.
#include "app/ui/setup_page.h"

class CPageAnalysis : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageAnalysis(QWidget* parent = nullptr);
    ~CPageAnalysis() override;
};
