#pragma once
// The Spectro page: every setting of the spectrogram the analysis pane paints (analysis, colour
// mode, zero level, contrast, enhancement, size and position, displayed frequency range, window and
// bandwidth), the LPC, formant and wavelet settings, and the spectrum section at the cursor with its
// readouts and its two windows. The page keeps no copies of the settings: it reads and writes the
// active pane's and sound buffer's fields and asks the pane to repaint a moment after the last change.
#include <QColor>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "analysis/spectro_alignment.h"
#include "analysis/stereo_band_filter.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/spectro_link.h"
#include "app/ui/page_links.h"
#include "app/ui/setup_page.h"

class CQuavelonView;
class CQuavelonDoc;
class CSpectroWindow;
class CWaveWindow;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QPushButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QScrollBar;
class QSlider;
class QSpinBox;
class QTimer;
class CSectionArea;
struct CrossSectionData;

class CPageSpectro : public CSetupPage, public ISpectroPageLink, public ISpectroScaleLink {
    Q_OBJECT
public:
    explicit CPageSpectro(QWidget* parent = nullptr);
    ~CPageSpectro() override;

    bool OnSetActive() override;
    bool OnKillActive() override;

    // Repaints the pane's spectrogram now (sliders disabled meanwhile); nothing in mode 0.
    void RefreshSpectrogram();
    // Starts the delayed repaint (timer 1).
    void StartRefreshTimer(int ms = -1);
    // Timer 2: after `ms`, the sound buffer's live recording display runs over an empty range and
    // the spectrogram is repainted when it ran.
    void StartLiveDisplayTimer(int ms);
    void OnLiveDisplayTimer();
    // The panes' mouse moved over a sample: the cursor time and the section follow.
    void SetCursorSample(uint32_t sample);
    void ShowCursorTime(uint32_t sample);
    // The section of the cursor sample: level array, bars, readouts, formants, both windows.
    void DrawSpectrumSection();
    void ShowCrossSectionWindow(bool show);
    void ShowWindowedWaveWindow(bool show);
    void RedrawSectionWindows();
    // After "Off": the annotation page's spectrogram button is released and, after
    // m_nOffReturnDelayMs, the sheet returns to the main frame's saved page.
    void HandOffAfterOff();
    int m_nOffReturnDelayMs = 200;
    // "Default": the spectrogram settings back to their defaults.
    void OnDefault();
    // "Filters": the right channel of an 8- or 16-bit stereo sound becomes the left one through the MIDI
    // page's filter as a 2 Hz band around the second phase frequency, played through the
    // resynthesis player, and the left channel the right one around the first; unchecked, the
    // samples kept when it was checked come back.
    void OnStereoFilters(bool on);
    // "Align with F0 scale" checked: the spectrogram's frequency scale is lined up with the Fo
    // curve's; unchecked: the scales and frame size saved when it was checked come back.
    void OnAlignWithFoScale(bool on);
    // "Align": the same from the check's state, mapping the analysis settings' Fo range.
    void OnAlignOnce();
    // While the pane is aligned with the Fo scale, aligns it again for the current Fo scale and
    // sound (after the Fo scale or the sound changed); the scales saved before the alignment stay
    // the ones unchecking brings back.
    void ReapplyFoAlignment() override;
    // ISpectroScaleLink: the "Align with F0 scale" check for other pages.
    bool AlignedWithFoScale() const override { return m_bAlignedWithFoScale != 0; }
    void SetAlignedWithFoScale(bool on) override;
    // The one-letter command box: G/D scroll, P/M zoom, L play, R repaint, X print, "a-bS" shows
    // the range a..b seconds.
    void OnCommandText(const QString& text);

    // The formant of the section's readout: "X" (1102) on chooses F1, off (1102 or 1103) none; the
    // formant buttons choose F1..F4, with Shift they choose that formant's colour instead.
    void SetFormantChoice(bool on);
    void OnFormantChoice(int k, bool shift);
    // The colour dialog on formant k's mark colour; the swatch follows and, with `refresh`, the
    // spectrogram is repainted. False when the dialog was cancelled.
    bool ChooseFormantColour(int k, bool refresh);
    // Fills a swatch with a colour (not while the LPC frame is folded).
    void PaintColourSwatch(QWidget* control, uint32_t colour);
    // The colour dialog (tests replace it): the chosen colour, or nothing when cancelled.
    std::function<std::optional<QColor>(const QColor&)> m_colorChooser;
    int m_bFormantChoice = 0;

    // "Natural" / "Synthesis": the source of the section and of the pane's spectrogram (the
    // recording or the processed signal).
    void SetSynthesisSource(bool synthesis);

    // Folds (hides the controls of) or unfolds one of the page's frames: 0 "Image", 1 "Fourier",
    // 2 "LPC", 3 "Wavelet", 4 "Selection"; the states are the profile keys of those names.
    void SetFolded(int fold, bool folded);
    // The user folds (open false) or unfolds the "Display" frame: unfolded, a grey spectrogram
    // aligned with the Fo scale, the second harmonic off; folded, the spectrogram off, the
    // alignment undone. The pane is repainted.
    void OnDisplayFoldToggled(bool open);
    static constexpr int kFoldFrames = 5;
    static constexpr int kDisplayFold = 4; // the "Display" frame (toggle 2586, key "Selection")
    static constexpr const char* kFoldKeys[kFoldFrames] = {"Image", "Fourier", "LPC", "Wavelet", "Selection"};
    int m_nFold[kFoldFrames] = {0, 0, 0, 0, 0};
    // Stored for their readers elsewhere ("Spectro" keys of the same names).
    int m_nLowerWidth = 100, m_nCenterWidth = 300, m_nUpperWidth = 50, m_nDeltaDB = 3;

    // A control by its dialog id (object name "IDC_<id>"), for tests.
    QSlider* Slider(int id) const;

    // Page state.
    uint32_t m_nCursorSample = 0;
    int m_bNatural = 1;
    int m_bSynthesis = 0;
    int m_nSectionRange = 100; // r, 10..100
    int m_nSavedSectionRange = 100;
    int m_nSectionPosition = 0; // q, 0..100
    int m_nAmplitudePosition = 0;
    int m_bLink = 1;
    int m_bCrossSection = 0;
    int m_bCrossSectionRemembered = 0;
    int m_nSelectedFormant = 0;
    int m_nRefreshDelayMs = 500;
    int m_nLineStepDelayMs = 700;

    // What the last section found (kept for the cross-section window).
    std::vector<int16_t> m_sectionLevels;
    int m_nSectionPoints = 0;
    int m_nSectionLevel = 0, m_nSectionLow = 0, m_nSectionHigh = 0, m_nSectionCursorFrequency = 0;
    int m_nSectionFormants[4] = {0, 0, 0, 0};
    int m_nSectionsDrawn = 0;

    // The samples "Filters" replaced, kept per document: they go back only onto that document's
    // sound, and only while it holds the samples the filtering left (its sample revision). The
    // matched zero crossings and peaks of the filtered channels go with them.
    struct FilteredSound {
        QPointer<CQuavelonDoc> doc;
        uint64_t revision = 0;
        std::vector<uint8_t> original; // the stereo frames before the filtering, as the sound holds them
        StereoEvents events;
    };
    std::vector<FilteredSound> m_filteredSounds;
    // The kept samples of a document (null when it has none).
    FilteredSound* FilteredSoundOf(const CQuavelonDoc* doc);
    // The two passes of "Filters" over an 8- or 16-bit stereo sound; false, the sound as it was, when a
    // pass could not run or Escape or Stop ended it.
    bool FilterStereoChannels(CQuavelonDoc& doc);
    // Gives a document its kept stereo frames back: 16-bit ones through the main frame's work
    // array, 8-bit ones (which that array does not take back) written in place.
    static void RestoreKeptFrames(CQuavelonDoc& doc, const std::vector<uint8_t>& original);
    bool m_bFilteringStereo = false; // the two passes run (a click on the box meanwhile is refused)
    int m_bAlignedWithFoScale = 0;
    SpectroScaleFields m_savedScale; // the fields before the alignment

    CSpectroWindow* m_pSpectroWindow = nullptr;
    CWaveWindow* m_pWaveWindow = nullptr;

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    CQuavelonView* View() const;
    CQuavelonDoc* Doc() const;
    void LoadControls();
    void UpdateCaptions();
    void SetSliderQuietly(int id, int value);
    void OnSliderValue(int id, int value);
    void OnSliderReleased(int id);
    void ApplyFrequencyMaximum(int percent);
    void ApplyFrequencyMinimum(int percent);
    void SetMode(int mode);
    void SetAnalysis(int kind);
    void SetSectionAnalysis(int kind);
    void UpdateCrossSectionData();
    void EnablePhaseControls(bool on);
    // A phase-frequency slider moved (stored and captioned) or was released (also repaints).
    void OnPhaseFrequency(int which, int value, bool released);
    SpectroScaleFields CurrentScale() const;
    // Writes the fields into the pane and the sound buffer; false when the frame analysis
    // cannot be prepared for the new frame size.
    bool ApplyScale(const SpectroScaleFields& fields, bool enhancementFor8k);

    QTimer* m_pRefreshTimer = nullptr;
    QTimer* m_pLiveDisplayTimer = nullptr;
    QButtonGroup* m_modeGroup = nullptr;
    QButtonGroup* m_analysisGroup = nullptr;
    QButtonGroup* m_sectionGroup = nullptr;
    QComboBox* m_comboWindow = nullptr;
    QComboBox* m_comboWaveletWindow = nullptr;
    QCheckBox* m_checkFormants = nullptr;
    QCheckBox* m_checkFormant[4] = {};
    QCheckBox* m_checkLink = nullptr;
    QCheckBox* m_checkSecondHarmonic = nullptr;
    QCheckBox* m_checkCrossSection = nullptr;
    QCheckBox* m_checkTwoChannels = nullptr;
    QCheckBox* m_checkInterpolate = nullptr;
    QCheckBox* m_checkHarmonics = nullptr;
    QCheckBox* m_checkGrid = nullptr;
    QCheckBox* m_checkLpcDisplay = nullptr;
    QCheckBox* m_checkEeg = nullptr;
    QButtonGroup* m_sourceGroup = nullptr;
    QSpinBox* m_spinLpcPairs = nullptr;
    QSpinBox* m_spinDeltaDB = nullptr;
    QSpinBox* m_spinWidths[3] = {};
    QCheckBox* m_checkFixedLength = nullptr;
    QSpinBox* m_spinMultiplier = nullptr;
    QSpinBox* m_spinCycles = nullptr;
    QSpinBox* m_spinFreqSampling = nullptr;
    QSlider* m_phaseSliders[2] = {};
    QLabel* m_phaseCaptions[2] = {};
    QGroupBox* m_groups[4] = {}; // the foldable frames: image, LPC, wavelet, display
    QCheckBox* m_checkFilters = nullptr;
    QPushButton* m_buttonChoice = nullptr;
    QPushButton* m_buttonFormantChoice[4] = {};
    QFrame* m_swatches[4] = {};
    void ShowSelectedFormant();
    QCheckBox* m_checkAlign = nullptr;
    QLineEdit* m_editCommand = nullptr;
    QSpinBox* m_spinLpcOrder = nullptr;
    QSpinBox* m_spinMedian = nullptr;
    QSpinBox* m_spinThreshold = nullptr;
    QLabel* m_captions[9] = {};
    QLineEdit* m_editCursorTime = nullptr;
    QLineEdit* m_editReadouts[4] = {}; // low, cursor frequency, high, level
    QLineEdit* m_editFormants[4] = {};
    QScrollBar* m_barPosition = nullptr;
    QScrollBar* m_barRange = nullptr;
    QScrollBar* m_barAmplitude = nullptr;
    CSectionArea* m_sectionArea = nullptr;
    CrossSectionData* m_crossData = nullptr;
    bool m_bLoading = false;
    bool m_bLineStep = false; // the slider's last action was a line step

private:
    // Other pages find this page's services through the link registry.
    CLinkOffer<ISpectroPageLink> m_spectroLinkOffer{this};
    CLinkOffer<ISpectroScaleLink> m_spectroScaleLinkOffer{this};
};
