#pragma once
// The Bandpass intensity page: band-pass intensity, automatic segmentation into screen segments,
// pauses and the Fo quality check.
#include <functional>
#include <vector>

#include "app/ui/setup_page.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class CAudioBuffer;
class CFoCheckGroup;
class CQuavelonDoc;
class CQuavelonView;

class CPageSmoothing : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageSmoothing(QWidget* parent = nullptr);
    ~CPageSmoothing() override;

    // "Segmentation": screen segments over the shown range of the active document (the lock is
    // lifted for this one run); the marks are shown afterwards.
    void OnSegmentation();
    // "Transfer to ->": the screen segments of the shown range into the transfer layer.
    void OnTransfer();
    // "Default": the default settings, then a run.
    void OnDefault();
    // "All" / "Screen" under "Remove": every mark, or the marks of the shown range, go; the lock is set.
    void OnRemove(bool screenOnly);
    // "Lock": the lock flag; unlocked, the pane shows the segmentation curves.
    void OnLock(bool locked);
    // "Channel" / "Parabola" (exclusive) and "LPC": the pane's switches, then a run.
    void OnCurveChoice(bool parabola);
    void OnLpc(bool on);
    // The two counts of the shown range: screen segments and segments of the transfer layer.
    void CountScreenSegments();
    int ScreenSegmentCount() const { return m_nScreenCount; }
    int LayerSegmentCount() const { return m_nLayerCount; }
    // "Calibrate pauses": the pause level from the selection of the analysis pane (a typical pause).
    bool OnCalibratePauses();
    // "Pauses": speech/pause labels by band level over the shown range, then the pauses.
    int OnFindPauses();
    // "Speech limits": the analysis pane's selection (or the shown range) narrowed to its speech.
    bool OnSpeechLimits();
    CFoCheckGroup* FoCheckGroup() const { return m_pFoCheck; }

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool OnSetActive() override;

private:
    struct SliderRow {
        QSlider* slider = nullptr;
        QLabel* readout = nullptr;
        std::function<int(const CAudioBuffer&)> get;
        std::function<void(CAudioBuffer&, int)> set;
        std::function<QString(const CAudioBuffer&, int)> text;
    };
    void AddSlider(class QGridLayout* grid, const QString& label, int minimum, int maximum,
                   std::function<int(const CAudioBuffer&)> get, std::function<void(CAudioBuffer&, int)> set,
                   std::function<QString(const CAudioBuffer&, int)> text = {});
    // Loads the controls from the active document and pane.
    void LoadControls();
    void RefreshPane();

    QSpinBox* m_pTransferLayer = nullptr;
    QCheckBox* m_pByPixel = nullptr;
    QCheckBox* m_pLock = nullptr;
    QRadioButton* m_pChannel = nullptr;
    QRadioButton* m_pParabola = nullptr;
    QCheckBox* m_pLpc = nullptr;
    QSpinBox* m_pDuration = nullptr;
    QSpinBox* m_pCoherence = nullptr;
    QLabel* m_pScreenCount = nullptr; // "%u Screen segments"
    QLabel* m_pLayerCount = nullptr;  // "%u Layer segments"
    QLabel* m_pPauseLevel = nullptr;
    std::vector<SliderRow> m_sliders;
    bool m_bLoading = false;
    int m_nScreenCount = 0;
    int m_nLayerCount = 0;
    CFoCheckGroup* m_pFoCheck = nullptr;
};
