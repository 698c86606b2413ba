#pragma once
// The Grooming page: spectral grooming before Fo analysis.
#include "app/ui/setup_page.h"

class CPageGrooming : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageGrooming(QWidget* parent = nullptr);
    ~CPageGrooming() override;
};
