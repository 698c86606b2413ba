#pragma once
// The Bandpass intensity page: Fo smoothing, band-pass intensity and segmentation.
#include "app/ui/setup_page.h"

class CFoCheckGroup;

class CPageSmoothing : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageSmoothing(QWidget* parent = nullptr);
    ~CPageSmoothing() override;

    CFoCheckGroup* FoCheckGroup() const { return m_pFoCheck; }

protected:
    void OnInitDialog() override;

private:
    CFoCheckGroup* m_pFoCheck = nullptr;
};
