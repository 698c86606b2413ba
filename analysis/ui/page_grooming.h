#pragma once
// The Grooming page: the workbench of the spectral comb. It shows one frame's comb spectrum with the
// harmonic peaks and the Fo the comb finds there, and edits the spectrum shaping and peak picking
// the comb runs with, the analysis window, the frame size and the number of passes. Like every
// tool page it keeps no copy of the settings: its controls read and write the active sound
// buffer's fields and the analysis pane's switches.
//
// The band-pass intensity switches, the all-pole ("Prony") picker, the retained-harmonics and tone
// settings and the creak readouts are held in a part that is never shown; their handlers work all
// the same.
#include <functional>
#include <vector>

#include "analysis/ui/page_grooming_comb.h"
#include "app/ui/setup_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;
class QSlider;
class QSpinBox;
class QToolButton;
class CAudioBuffer;
class CGroomingPanel;
class CQuavelonView;

class CPageGrooming : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageGrooming(QWidget* parent = nullptr);
    ~CPageGrooming() override;

    // The position as time in "Time at cursor" (1494).
    void ShowCursorTime(uint32_t sample);
    // "%i dB" in the level field (2162).
    void ShowLevelDb(int level);
    // With the harmonics-selection group unfolded: the frame size from its slider, then the comb
    // spectrum of the frame at the frame position and the creak test.
    void ApplyFftOrder();
    // The frame shown (a sample position), kept within the sound.
    void SetFramePosition(uint32_t sample);
    uint32_t FramePosition() const { return m_nFramePosition; }

    // "Default": the comb's defaults and the frame size of the sound's rate; controls reloaded; Fo
    // recomputed with "All".
    void OnDefault();
    // "Fourier" (0) / "Prony" (1): the peak picker.
    void OnRetainMethod(int method);
    // "Brush": the spectral brush becomes the global method and the Fo page is shown on its brush tab;
    // leaving that tab gives the user's method back.
    void OnBrush();
    // "All": checked, the current-range settings become the global ones and the pane is repainted.
    void SetAll(bool on);
    bool AllOn() const { return m_bAll; }
    // "Test": the pane draws the harmonic peaks of every column.
    void OnTest();
    // The window list: the frame window of the current (and with "All" the global) settings.
    void OnWindowType(int index);
    // The fold toggle of the harmonics-selection group.
    void SetGroupOpen(bool open);
    bool GroupOpen() const { return m_nSelectionOpen != 0; }
    // "Lock freq": the band width is kept while one of the band limits moves.
    void SetLockFreq(bool on);
    // The band-pass limits (the rules of the segmentation band): a moved maximum stays 100 Hz above
    // the minimum, a moved minimum 100 Hz below the maximum, both in whole hundreds; with "Lock freq"
    // the other limit follows at the locked width.
    void MoveBandMaximum(int position);
    void MoveBandMinimum(int position);
    int LockedWidth() const { return m_nLockedWidth; }
    // The band-pass switches of the pane.
    void OnEnable(bool on);
    void OnSegment(bool on);
    void OnCurveChoice(bool parabola, bool on);
    void OnGauss(bool on);
    void OnDiffIBP(bool on);
    // "Remove tone" / "Enhance spec": recomputed when the state changed.
    void OnRemoveTone(bool on);
    void OnEnhanceSpectrum(bool on);

    // What the workbench shows.
    const CombWorkbenchFrame& CombFrame() const { return m_frame; }
    const CreakTestResult& CreakTest() const { return m_creak; }

    // The fold state, kept in the profile ("Grooming"/"Selection").
    int m_nSelectionOpen = 0;
    // Frequency zoom (10 to 100: the panel shows 0 to rate x zoom / 200 Hz) and marker offset.
    int m_nZoom = 100;
    int m_nOffset = 0;
    // The frequency the analysis pane reports under the mouse (the marker).
    int m_nMarkerFrequency = 0;

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool OnKillActive() override;
    void keyPressEvent(QKeyEvent* event) override;

    // On the analysis pane Tab, W and Z play between the marks; the pointer chooses the frame shown
    // (page_grooming_analysis_pane.cpp).
    bool OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers modifiers) override;
    void OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event) override;

private:
    // A slider bound to a setting. An inverted slider shows base - position (the vertical sliders,
    // whose top is the largest value).
    struct SliderRow {
        QSlider* slider = nullptr;
        QLabel* readout = nullptr;
        bool inverted = false;
        int base = 0;
        std::function<int(const CAudioBuffer&)> get;
        std::function<void(CAudioBuffer&, int)> set;
        std::function<QString(const CAudioBuffer&, int)> text;
        std::function<void(const CAudioBuffer&, int&, int&)> range; // a range that follows the sound
    };
    struct SpinRow {
        QSpinBox* spin = nullptr;
        std::function<int(const CAudioBuffer&)> get;
        std::function<void(CAudioBuffer&, int)> set;
    };
    QSlider* AddSlider(class QGridLayout* grid, int row, int column, int id, const QString& label, Qt::Orientation o,
                       int minimum, int maximum, int tick, bool inverted, int base,
                       std::function<int(const CAudioBuffer&)> get, std::function<void(CAudioBuffer&, int)> set,
                       std::function<QString(const CAudioBuffer&, int)> text,
                       std::function<void()> moved = {});
    QSpinBox* AddSpin(class QGridLayout* grid, int row, int id, const QString& label, int minimum, int maximum,
                      int step, std::function<int(const CAudioBuffer&)> get,
                      std::function<void(CAudioBuffer&, int)> set);
    void OnSliderMoved(size_t index, int position);
    void BuildSelectionGroup(class QVBoxLayout* layout);
    void BuildHiddenPart(class QVBoxLayout* layout);
    // Copies the applied settings into the current-range record, and with "All" into the global one.
    void CaptureSettings();
    // With "All": Fo over the shown range again when the pane shows it; then the pane is repainted.
    void Recompute();
    void LoadControls();
    void ShowResolution();
    void ShowCreak();
    void ShowMarker();
    void EnableBandControls(bool on);
    void EnablePickerControls();
    void CopyBandLimits();
    void PaintComb(class QPainter& painter, const QSize& size);

    std::vector<SliderRow> m_sliders;
    std::vector<SpinRow> m_spins;
    std::vector<QWidget*> m_bandControls;
    bool m_bLoading = false;
    bool m_bAll = true;
    bool m_bLockFreq = false;
    int m_nLockedWidth = 500;
    uint32_t m_nFramePosition = 0;
    CombWorkbenchFrame m_frame;
    CreakTestResult m_creak;

    QToolButton* m_pToggle = nullptr;
    QWidget* m_pGroup = nullptr;
    QRadioButton* m_pFourier = nullptr;
    QRadioButton* m_pProny = nullptr;
    QCheckBox* m_pAll = nullptr;
    QSlider* m_pOrder = nullptr;
    QLabel* m_pSamples = nullptr;
    QLabel* m_pFreqResolution = nullptr;
    QLabel* m_pTimeResolution = nullptr;
    QComboBox* m_pWindow = nullptr;
    CGroomingPanel* m_pPreview = nullptr;
    CGroomingPanel* m_pComb = nullptr;
    QScrollBar* m_pTime = nullptr;
    QScrollBar* m_pZoom = nullptr;
    QLineEdit* m_pTimeField = nullptr;
    QLineEdit* m_pFrequencyField = nullptr;
    QLineEdit* m_pTopField = nullptr;
    QLineEdit* m_pLevelField = nullptr;
    QLabel* m_pCreak[6] = {}; // 2002 left, 2003 creak, 2004 right, 2005 NbZ, 2006 SD, 2007 Moy
    QCheckBox* m_pLockFreq = nullptr;
    QCheckBox* m_pEnhance = nullptr;
    QCheckBox* m_pRemoveTone = nullptr;
    QCheckBox* m_pSwitch[7] = {}; // Enable, Smooth, Segment, Channel, Parabola, Gauss, Diff I BP
    QLabel* m_pChannelBand = nullptr;
    QSpinBox* m_pInterval = nullptr;
    QSpinBox* m_pDeviation = nullptr;
    std::vector<QWidget*> m_toneControls;
    std::vector<QWidget*> m_fourierControls;
    std::vector<QWidget*> m_pronyControls;
};
