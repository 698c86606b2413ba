#pragma once
// The spectral comb tab of the Fo page's sheet: the Fo range and the two comb passes ("Comb" over the
// spectral peaks, "Differential comb" over the spacings of neighbouring peaks). Its preview, shared
// with the brush tab, draws the waveform at the cursor, the comb Fo there and the frame's comb score
// curve (one score per Hz up to the highest Fo searched).
#include <span>

#include "analysis/fo_settings.h"
#include "analysis/ui/page_fzero_method.h"

class QCheckBox;
class QGridLayout;
class QSpinBox;

// Bounds of the comb and brush values the pages store.
constexpr FoPageBounds kCombCountBounds{0, 32};     // peaks and teeth of a pass
constexpr FoPageBounds kCombHarmonBounds{0, 2000};  // "Comb" lower harmonic frequency
constexpr FoPageBounds kCombHarmonMaxBounds{0, 4000};
constexpr FoPageBounds kDiffHarmonBounds{0, 5000};  // the differential passes' band
constexpr FoPageBounds kBrushNoiseBounds{0, 20};
constexpr FoPageBounds kBrushToneBounds{8, 12};
constexpr FoPageBounds kBrushFramesBounds{1, 7};
constexpr FoPageBounds kRetainIntervalBounds{20, 300};
constexpr FoPageBounds kRetainToothWidthBounds{1, 32};
constexpr FoPageBounds kRetainDeviationBounds{1, 300};
constexpr FoPageBounds kRetainStepBounds{1, 20};

// Full scale of the comb preview curve: 1.1 x the largest score over the frequencies 0 .. fzeroMax - 1
// (what the curve holds of them; the search starts at 0, so an all-zero curve gives 0 and draws flat).
double CombFullScale(std::span<const double> curve, int fzeroMax);

// The comb score curve of the last comb frame over the panel: frequencies 0 .. FZeroMax - 2 across
// the panel's width, heights from the panel's bottom. Returns the steps drawn.
std::vector<PreviewCurveStep> DrawCombCurve(QImage& image, const CAudioBuffer& a);

// The comb pass controls a tab shows: edits with spins for the peak and tooth counts and slider pairs
// for the bands. Each value is brought into its bounds before it is stored.
struct CombPassControls {
    struct Spin {
        QSpinBox* box = nullptr;
        int CFoSettings::*field = nullptr;
        FoPageBounds bounds{};
    };
    struct Slider {
        QSlider* slider = nullptr;
        QLabel* label = nullptr;
        int CFoSettings::*field = nullptr;
        FoPageBounds bounds{};
        bool upper = false; // "Fmax" label (else "Fmin")
    };
    std::vector<Spin> spins;
    std::vector<Slider> sliders;
    // Loads every control from the settings, bringing the stored values into their bounds first.
    void Load(CFoSettings& s);
};

// What the comb and brush tabs share: the comb preview and the builders of their comb controls.
class CCombPreviewPage : public CFoMethodPage {
    Q_OBJECT
public:
    using CFoMethodPage::CFoMethodPage;

protected:
    int ComputePreviewFo(CAudioBuffer& a, int position) override;
    void DrawResult(QImage& image, CAudioBuffer& a) override;

    // An edit with its spin button in a grid cell pair; a change stores the bounded value into the
    // field and runs the parameter-changed step. Returns the spin box.
    QSpinBox* AddCombSpin(QGridLayout* grid, int row, int column, const QString& caption, int id,
                          int CFoSettings::*field, FoPageBounds bounds);
    // A slider of a comb band with its "Fmin: %u.Hz" / "Fmax: %u.Hz" label; moves store the bounded
    // value, rewrite the label, refresh the settings records and redraw the preview; a release runs
    // OnRangeSliderReleased.
    QSlider* AddCombSlider(QVBoxLayout* layout, int sliderId, int labelId, int CFoSettings::*field,
                           FoPageBounds bounds, int tick, bool upper);
    // Edits of other fields: the same edit, its store left to the caller.
    QSpinBox* AddSpinEdit(QGridLayout* grid, int row, int column, const QString& caption, int id,
                          FoPageBounds bounds, std::function<void(CAudioBuffer&, int)> store,
                          QLabel** labelOut = nullptr);

    CombPassControls m_comb;
};

class CPageComb : public CCombPreviewPage {
    Q_OBJECT
public:
    explicit CPageComb(CPageFzero* host, QWidget* parent = nullptr);

protected:
    void BuildOwnControls(QVBoxLayout* layout) override;
    void LoadOwnControls(CAudioBuffer& a) override;
    void OnDefault() override;
    unsigned* CurveColor(CQuavelonView& view) override;
    bool SetButtonHidden() const override { return true; }
    void OnRangeSliderReleased() override { RecomputeFZeroIfGlobal(); }

private:
    QCheckBox* m_pInterpolate = nullptr;
};
