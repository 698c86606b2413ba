#pragma once
// The Bandpass intensity page: band-pass intensity, automatic segmentation into screen segments,
// pauses and the Fo quality check.
#include <functional>
#include <vector>

#include "app/ui/link_registry.h"
#include "app/ui/links/smoothing_link.h"
#include "app/ui/setup_page.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class CAudioBuffer;
class CFoCheckGroup;
class CQuavelonDoc;
class CQuavelonView;

class CPageSmoothing : public CSetupPage, public ISmoothingPageLink {
    Q_OBJECT
public:
    explicit CPageSmoothing(QWidget* parent = nullptr);
    ~CPageSmoothing() override;

    // "Segmentation": screen segments over the shown range of the active document (the lock is
    // lifted for this one run); the marks are shown afterwards.
    void OnSegmentation();
    // "Transfer to ->": the screen segments of the shown range into the transfer layer.
    void OnTransfer();
    // The question asked before a transfer replaces segments of a layer that the page did not write
    // itself (the layer's index); true replaces them. By default a Yes/No message box; tests answer
    // it themselves.
    using ReplaceQuestion = std::function<bool(int layer)>;
    void SetReplaceQuestion(ReplaceQuestion ask);
    // "Default": the default settings, then a run.
    void OnDefault();
    // "All" / "Screen" under "Remove": every mark, or the marks of the shown range, go; the lock is set.
    void OnRemove(bool screenOnly);
    // "Lock": the lock flag; unlocked, the pane shows the segmentation curves.
    void OnLock(bool locked);
    // "Channel" / "Parabola" (exclusive) and "LPC": the pane's switches, then a run.
    void OnCurveChoice(bool parabola);
    void OnLpc(bool on);
    // A layer chosen in the layer pane becomes doc's "Transfer to" layer; the page's layer field
    // shows it when doc is the active document.
    void SelectTransferLayer(CQuavelonDoc& doc, int layer) override;
    // The two counts of the shown range: screen segments and segments of the transfer layer.
    void CountScreenSegments();
    int ScreenSegmentCount() const { return m_nScreenCount; }
    int LayerSegmentCount() const { return m_nLayerCount; }
    // "Calibrate pauses": the pause level from the selection of the analysis pane (a typical pause).
    bool OnCalibratePauses();
    // "Pauses": speech/pause labels over the shown range, then the pauses. The labels come from the
    // band level, or with "Spectral spread" checked from the spread and intensity of each step.
    int OnFindPauses();
    // "Speech limits": the analysis pane's selection (or the shown range) narrowed to its speech.
    bool OnSpeechLimits();
    CFoCheckGroup* FoCheckGroup() const { return m_pFoCheck; }
    // The Fo post-processing controls: voicing thresholds, smoothing, transitions, "All".
    class CFoSmoothingGroup* FoSmoothingGroup() const { return m_pFoSmoothing; }
    // After a change of the Fo post-processing: the shown Fo is computed again when "All" is checked
    // and the pane shows Fo, then the pane is repainted.
    void RefreshAfterChange();
    // Settings kept in the profile: the open flags of the two folding parts ("Smoothing"/"Smoothin"
    // and "Bandpass", folded by default) and the step of the calibration and pause tools
    // ("Screen"/"AlignStepInMs", ms).
    int m_nFoOpen = 0;
    int m_nBandpassOpen = 0;
    int m_nAlignStepInMs = 20;
    // "Adjust to ->": with equal counts the transfer layer's segments of the shown range move onto
    // the screen segments; different counts give a message and change nothing.
    bool OnAdjust();
    // "Enable": band-pass intensity on or off; off also hides both Intensity curves.
    void OnEnable(bool on);
    // "Intensity 1" / "Intensity 2" (band 0 / 1): shown or not.
    void OnShowIntensity(int band, bool shown);
    // "Lock" of an Intensity band: its width stays when one of its limits moves.
    void OnLockIntensity(int band, bool locked);
    // The intensity of the analysis channel in a column record of the analysis pane, as "%i dB".
    void ShowCursorIntensity(const struct SCREENCOLUMN& column);
    // "Diff I BP": the pane's switch; on, the differential band-intensity curve (bands 1 to 16, 10 ms
    // steps) of the shown range is computed.
    void OnDiffIBP(bool on);
    // "All buffer": with "By pixel", "Segmentation" runs screen by screen over the whole sound.
    void SetAllBuffer(bool on);
    // A data file loaded into the speech window of the text-to-speech mapping tools and the synthesis
    // of its first segments mapped onto it (the tools' "Map text").
    void MapTextToSpeech();

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool OnSetActive() override;
    bool OnKillActive() override;

    // The analysis pane on this page (page_smoothing_analysis_pane.cpp): Ctrl places, drags and
    // deletes free marks (through the Align page) and a Ctrl release or right release locks them;
    // the screen-segment keys and Tab take the keys, Ctrl included.
    bool OnAnalysisCtrlPress(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool OnAnalysisRightPress(CQuavelonView& view, bool ctrl) override;
    void OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event) override;
    void OnAnalysisCtrlRelease(CQuavelonView& view) override;
    bool OnAnalysisRightButtonUp(CQuavelonView& view, bool ctrl) override;
    bool OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers modifiers) override;
    bool AnalysisTakesCtrlKeys() const override { return true; }

private:
    // What becomes the slider's range when the controls are loaded: its own, or one of the band
    // ranges of the sound's rate (100 to cap - 300 for a minimum, 500 to cap for a maximum).
    enum class SliderRange { Fixed, BandMinimum, BandMaximum };
    struct SliderRow {
        QSlider* slider = nullptr;
        QLabel* readout = nullptr;
        std::function<int(const CAudioBuffer&)> get;
        std::function<void(CAudioBuffer&, int)> set;
        std::function<QString(const CAudioBuffer&, int)> text;
        SliderRange range = SliderRange::Fixed;
    };
    // A slider with its readout. Releasing it runs `released` (the segmentation when none is given).
    void AddSlider(class QGridLayout* grid, const QString& label, int minimum, int maximum,
                   std::function<int(const CAudioBuffer&)> get, std::function<void(CAudioBuffer&, int)> set,
                   std::function<QString(const CAudioBuffer&, int)> text = {},
                   SliderRange range = SliderRange::Fixed, std::function<void()> released = {});
    void BuildIntensityGroup(class QVBoxLayout* layout);
    // Screen by screen over the whole sound; false when Escape ended it.
    bool SegmentScreenByScreen(CQuavelonDoc& doc, CQuavelonView& pane);
    // The transfer layer: the lower pane's current layer, or the first empty one (shown, and made
    // current) when it has none.
    void ChooseTransferLayer(CQuavelonDoc& doc, CQuavelonView& pane);
    void UpdateIntensityControls();
    // Writes the screen segments of [begin, end] (of the whole sound with wholeSound) into the
    // transfer layer. Segments of the layer in that range that the page wrote itself are replaced
    // silently; any other segment only when the question says yes. A "no" to an automatic transfer
    // (after a segmentation run) holds for that layer until the transfer layer changes or the user
    // transfers by hand.
    int TransferIntoLayer(CQuavelonDoc& doc, class CWaveView* layers, bool wholeSound, uint32_t begin, uint32_t end,
                          bool automatic);
    bool WrittenByPage(const CQuavelonDoc& doc, int layer, const struct TABLEITEM& item) const;
    void ForgetDeclinedLayer() { m_declined = {}; }
    // Refills the transfer-layer combo from the lower pane and selects `layer` (nothing when that
    // layer is not among the shown rows).
    void FillTransferLayers(int layer);
    // A layer chosen in the combo becomes the transfer layer; the counts follow.
    void OnTransferLayerChosen(int index);
    // Loads the controls from the active document and pane.
    void LoadControls();
    void RefreshPane();

    // Combo 2202: the short names of the lower pane's shown layer rows; the item data is the layer.
    QComboBox* m_pTransferLayer = nullptr;
    QCheckBox* m_pByPixel = nullptr;
    QCheckBox* m_pLock = nullptr;
    // "Segmentation" (2194): a checkable button that shows the pane's segmentation-curves switch.
    QPushButton* m_pSegmentation = nullptr;
    QRadioButton* m_pChannel = nullptr;
    QRadioButton* m_pParabola = nullptr;
    QCheckBox* m_pLpc = nullptr;
    QSpinBox* m_pDuration = nullptr;
    QSpinBox* m_pCoherence = nullptr;
    QLabel* m_pScreenCount = nullptr; // "%u Screen segments"
    QLabel* m_pLayerCount = nullptr;  // "%u Layer segments"
    QLabel* m_pPauseLevel = nullptr;
    QCheckBox* m_pBySpread = nullptr;      // "Spectral spread": the labelling of "Pauses"
    QSpinBox* m_pPauseSigma = nullptr;     // the Align page's "PauseSigma"
    QSpinBox* m_pPauseIntensity = nullptr; // the Align page's "PauseIntensity"
    std::vector<SliderRow> m_sliders;
    bool m_bLoading = false;
    int m_nScreenCount = 0;
    int m_nLayerCount = 0;
    CFoCheckGroup* m_pFoCheck = nullptr;
    class CFoSmoothingGroup* m_pFoSmoothing = nullptr;
    QCheckBox* m_pEnable = nullptr;
    QCheckBox* m_pShowIntensity[2] = {};
    QCheckBox* m_pIntensityLock[2] = {};
    QLabel* m_pIntensityWidth[2] = {};
    QLabel* m_pCursorIntensity = nullptr; // "%i dB"
    QWidget* m_pIntensityControls = nullptr;
    QCheckBox* m_pAllBuffer = nullptr;
    QCheckBox* m_pMinus = nullptr;   // 2345 "minus"
    QCheckBox* m_pDiffIBP = nullptr; // 2209 "Diff I BP"
    bool m_bIntensityLock[2] = {false, false};
    int m_nLockedWidth[2] = {0, 0};
    bool m_bAllBuffer = false;
    ReplaceQuestion m_askReplace;
    // Repaints the pane 700 ms after the last typed "Duration" or "I Coherence" value.
    class QTimer* m_pRepaintTimer = nullptr;
    // The segments the page's transfers wrote: document, layer, and each segment's times and text.
    struct WrittenSegment {
        QString start, end, text;
    };
    struct {
        const CQuavelonDoc* doc = nullptr;
        int layer = -1;
        std::vector<WrittenSegment> segments;
    } m_written;
    // The layer whose automatic transfer the user declined.
    struct {
        const CQuavelonDoc* doc = nullptr;
        int layer = -1;
    } m_declined;
    CLinkOffer<ISmoothingPageLink> m_smoothingLinkOffer{this};
};
