#pragma once
// The Spectro page: spectrogram and spectrum-section settings.
#include "app/ui/setup_page.h"

class CPageSpectro : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageSpectro(QWidget* parent = nullptr);
    ~CPageSpectro() override;
};
