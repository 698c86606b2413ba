#pragma once
// The Bandpass intensity page: Fo smoothing, band-pass intensity and segmentation.
#include "app/ui/setup_page.h"

class CPageSmoothing : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageSmoothing(QWidget* parent = nullptr);
    ~CPageSmoothing() override;
};
