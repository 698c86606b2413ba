#pragma once
// The AMDF and cepstrum tabs of the Fo page's sheet: the Fo range, the AMDF window length and
// clipping, and previews of the waveform with the method's Fo at the cursor (the cepstrum tab also
// draws the frame's cepstrum).
#include "analysis/ui/page_fzero_method.h"

class CPageAmdf : public CFoMethodPage {
    Q_OBJECT
public:
    explicit CPageAmdf(CPageFzero* host, QWidget* parent = nullptr);

protected:
    void BuildOwnControls(QVBoxLayout* layout) override;
    void LoadOwnControls(CAudioBuffer& a) override;
    int ComputePreviewFo(CAudioBuffer& a, int position) override;
    void OnDefault() override;
    unsigned* CurveColor(CQuavelonView& view) override;
    void OnRangeSliderReleased() override { RecomputeFZero(); }
    void OnEditTimeout() override { RecomputeFZero(); }
    void OnPanelResized() override;

private:
    void ShowLength(CAudioBuffer& a);
    // The panel spans exactly the AMDF window.
    void ZoomFromLength(const CAudioBuffer& a);
    QSlider* m_pLength = nullptr;
    QSlider* m_pClipping = nullptr;
};

class CCPageCepstrum : public CFoMethodPage {
    Q_OBJECT
public:
    explicit CCPageCepstrum(CPageFzero* host, QWidget* parent = nullptr);

protected:
    int ComputePreviewFo(CAudioBuffer& a, int position) override;
    void DrawResult(QImage& image, CAudioBuffer& a) override;
    void OnDefault() override;
    unsigned* CurveColor(CQuavelonView& view) override;
    bool RefreshesSettingsRecords() const override { return false; }
    void RegisterTooltips() override;
    // A new Fo range recomputes the shown Fo (with "All" checked), as on the other pages.
    void OnRangeSliderReleased() override { RecomputeFZeroIfGlobal(); }
};

// Draws curve steps over a preview image in the result-curve pen, upward from `baseline`.
void DrawPreviewCurve(QImage& image, const std::vector<PreviewCurveStep>& steps, int baseline);
