#pragma once
// The spectral brush tab of the Fo page's sheet: the Fo range, the retained-harmonics filter of the
// brush ("Interval", "Width", "Dev", "Step") and the brush's noise, tone and frame switches. While it
// is the active tab the analysis pane computes the brush's peak lists for the columns it draws (brush
// mode); leaving it switches the mode off. The preview is the comb tab's.
#include "analysis/ui/page_fzero_comb.h"

class CPageMulti : public CCombPreviewPage {
    Q_OBJECT
public:
    explicit CPageMulti(CPageFzero* host, QWidget* parent = nullptr);

    // Shown and stored by this tab only (no analysis reads them; neither the profile nor the data
    // file keeps them).
    int m_nBrushNoiseOn = 0;
    int m_nBrushNoise = 5;
    int m_nBrushToneOn = 0;
    int m_nBrushTone = 10;
    int m_nBrushFramesLeft = 2;
    int m_nBrushFramesRight = 2;

protected:
    void BuildOwnControls(QVBoxLayout* layout) override;
    void LoadOwnControls(CAudioBuffer& a) override;
    bool DoDataExchange(bool save) override;
    int ComputePreviewFo(CAudioBuffer& a, int position) override;
    void OnDefault() override;
    unsigned* CurveColor(CQuavelonView& view) override;
    bool ResetRepaints() const override { return false; }
    void OnRangeSliderReleased() override { RecomputeFZero(); }
    void OnEditTimeout() override { RecomputeFZero(); }

private:
    void EnableSwitchedControls();

    QCheckBox* m_pNoiseOn = nullptr;
    QCheckBox* m_pToneOn = nullptr;
    QCheckBox* m_pEnhance = nullptr;
    QSpinBox* m_pNoise = nullptr;
    QSpinBox* m_pTone = nullptr;
    QSpinBox* m_pFramesLeft = nullptr;
    QSpinBox* m_pFramesRight = nullptr;
    QSpinBox* m_pInterval = nullptr;
    QSpinBox* m_pWidth = nullptr;
    QSpinBox* m_pDeviation = nullptr;
    QSpinBox* m_pStep = nullptr;
    QLabel* m_pNoiseLabel = nullptr;
    QLabel* m_pToneLabel = nullptr;
};
