#pragma once
// The Lens page: the magnified waveform around the cursor.
#include "app/ui/setup_page.h"

class CPageLens : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageLens(QWidget* parent = nullptr);
    ~CPageLens() override;
};
