#pragma once
// The autocorrelation tab of the Fo page's sheet: the variant ("Classic", "Praat", "Yin", "Fast"),
// the analysis window, the frame length and the voicing and silence thresholds; the preview draws
// the frame's normalised autocorrelation at the cursor.
#include "analysis/ui/page_fzero_method.h"

class QButtonGroup;
class QComboBox;
class QSpinBox;

class CPageAutocorrelation : public CFoMethodPage {
    Q_OBJECT
public:
    explicit CPageAutocorrelation(CPageFzero* host, QWidget* parent = nullptr);

protected:
    void BuildOwnControls(QVBoxLayout* layout) override;
    void LoadOwnControls(CAudioBuffer& a) override;
    int ComputePreviewFo(CAudioBuffer& a, int position) override;
    void DrawResult(QImage& image, CAudioBuffer& a) override;
    void OnDefault() override;
    unsigned* CurveColor(CQuavelonView& view) override;
    void OnRangeSliderReleased() override { RecomputeFZeroIfGlobal(); }
    void RegisterTooltips() override {}

private:
    void OnType(int type);
    void OnWindow(int index);
    void ApplyVisibility(int type);

    QButtonGroup* m_pType = nullptr;
    QComboBox* m_pWindow = nullptr;
    QSpinBox* m_pLength = nullptr;
    QSpinBox* m_pVoicing = nullptr;
    QSpinBox* m_pSilence = nullptr;
    QSpinBox* m_pSpan = nullptr;
    QWidget* m_pWindowGroup = nullptr;
    QWidget* m_pVoicingRow = nullptr;
    QWidget* m_pSilenceRow = nullptr;
};
