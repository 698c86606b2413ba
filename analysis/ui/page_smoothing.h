#pragma once
// The Bandpass intensity page: Fo smoothing, band-pass intensity and segmentation.
#include "app/ui/setup_page.h"

class QCheckBox;
class QPushButton;
class QSpinBox;
class CFoCheckGroup;

class CPageSmoothing : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageSmoothing(QWidget* parent = nullptr);
    ~CPageSmoothing() override;

    // "Segmentation": screen segments over the shown range of the active document (the lock is
    // lifted for this one run).
    void OnSegmentation();
    // "Transfer to ->": the screen segments of the shown range into the transfer layer.
    void OnTransfer();
    CFoCheckGroup* FoCheckGroup() const { return m_pFoCheck; }

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    QSpinBox* m_pTransferLayer = nullptr;
    QCheckBox* m_pByPixel = nullptr;
    CFoCheckGroup* m_pFoCheck = nullptr;
};
