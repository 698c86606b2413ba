#pragma once
// The Lens page: for the sample under the pointer of the analysis pane, a magnified waveform with
// the period marks, the FFT, LPC and wavelet cross-sections and readouts of time, Fo, intensity,
// frequencies, levels, formants and the extra channels. Ctrl held over the pane freezes the lens.
// The period marks can be moved, added and deleted with the mouse inside the waveform display.
#include <QString>
#include <cstdint>
#include <vector>

#include "app/ui/link_registry.h"
#include "app/ui/links/lens_link.h"
#include "app/ui/setup_page.h"
#include "display/screen_columns.h"

class QLabel;
class QPainter;
class QScrollBar;
class QToolButton;
class QWidget;
class CLensDisplay;

class CPageLens : public CSetupPage, public ILensPageLink {
    Q_OBJECT
public:
    enum : int {
        IDC_WAVE_DISPLAY = 1205, IDC_FFT_DISPLAY = 1090, IDC_LPC_DISPLAY = 1091, IDC_WAVELET_DISPLAY = 1092,
        IDC_TIME = 1223, IDC_CENTER = 1231, IDC_LEFT_TIME = 1232, IDC_RIGHT_TIME = 1233,
        IDC_FZERO = 1225, IDC_INTENSITY = 1226,
        IDC_FFT_CURSOR = 1227, IDC_FFT_LEVEL = 1228, IDC_FFT_LEFT = 1229, IDC_FFT_RIGHT = 1230, IDC_VALLEY = 1238,
        IDC_LPC_CURSOR = 1234, IDC_LPC_LEVEL = 1235, IDC_LPC_LEFT = 1236, IDC_LPC_RIGHT = 1237,
        IDC_F1 = 1688, IDC_F2 = 1689, IDC_F3 = 1690, IDC_F4 = 1691,
        IDC_WAVELET_CURSOR = 1239, IDC_WAVELET_LEVEL = 1240, IDC_WAVELET_LEFT = 1241, IDC_WAVELET_RIGHT = 1242,
        IDC_CHANNEL1 = 1243, // to 1246
        IDC_INTENSITY_LABEL = 2370, IDC_SIDE = 3150, IDC_SIDE_LABEL = 2331,
        IDC_NATURAL_WAVE = 1251, IDC_SYNTHE_WAVE = 1252, IDC_NATURAL_SPECTRUM = 1253, IDC_SYNTHE_SPECTRUM = 1111,
        IDC_SYNTHE_LPC = 1112, IDC_SYNTHE_WAVELET = 1113, IDC_LOCK = 1254,
        IDC_CENTER_BAR = 1206, IDC_SPAN_BAR = 1311, IDC_AMPLITUDE_BAR = 1312,
        IDC_FFT_START_BAR = 1207, IDC_FFT_RANGE_BAR = 1310, IDC_FFT_LEVEL_BAR = 1313,
        IDC_LPC_START_BAR = 1208, IDC_LPC_RANGE_BAR = 1314, IDC_LPC_LEVEL_BAR = 1315,
        IDC_WAVELET_START_BAR = 1209, IDC_WAVELET_RANGE_BAR = 1316, IDC_WAVELET_LEVEL_BAR = 1317,
        IDC_FIRST_FOLD = 2620, // to 2624
    };

    explicit CPageLens(QWidget* parent = nullptr);
    ~CPageLens() override;

    void ShowLensTimes(uint32_t sample, uint32_t offset);
    void ShowCursorReadouts(SCREENCOLUMN column);
    void ShowSelectionReadouts(const SCREENCOLUMN& a, const SCREENCOLUMN& b);
    void UpdateLens();
    void DrawWaveLens();

    // The pane's pointer: the lens follows it unless Ctrl is held (with Shift, only when the pointer's
    // y moved); over a selection the readouts show the differences between its edges.
    void OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event) override;
    // The layer pane's pointer over its waveform strip: the lens follows the time under it, on the
    // channel under it. The pane goes on with its own handling.
    bool OnLayerMouseMove(CWaveView& view, const PaneMouseEvent& event) override;

    // "Lock": a resynthesis keeps the period marks instead of detecting them again.
    bool PeriodMarksLocked() const override { return LockMarks != 0; }
    int WaveAmplitudeFactor() const override { return WaveAmplitude; }

    // The text of a readout field, for tests and the macro.
    QString FieldText(int id) const;

    int LastDrawnSample = 0;
    int LensSample = 0;
    int LensChannel = 0;
    int WaveSpan = 160;
    int FftRange = 100, LpcRange = 100;
    int FftStart = 0, LpcStart = 0, WaveletStart = 0;
    int WaveAmplitude = 100;
    int WaveAmplitudeMax = 500;
    int FftAmplitude = 0, LpcAmplitude = 0, WaveletAmplitude = 0;
    int FftAmplitudeMax = 100, LpcAmplitudeMax = 100, WaveletAmplitudeMax = 100;
    int WaveletRange = 100;
    int NaturalWave = 1, SyntheWave = 0;
    int LockMarks = 0;
    int NaturalSpectrum = 1, SyntheSpectrum = 0;
    int SyntheLpc = 0, SyntheWavelet = 0;
    int DraggedPeriodMark = -1;
    // The layer pane's channel under the pointer (0, 1), 2 when the pointer is over the analysis pane.
    int PointerChannel = 2;
    int LastPointerY = -1;
    int ShowValue = 1, ShowWave = 1, ShowFft = 1, ShowLpc = 1, ShowWavelet = 1;

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    friend class CLensDisplay;
    void PaintDisplay(int id, QPainter& painter, int w, int h);
    void PaintWave(QPainter& painter, int w, int h);
    void PaintSpectrum(int id, QPainter& painter, int w, int h);
    void WaveMouse(int kind, int x, Qt::MouseButtons buttons);
    void SetField(int id, const QString& text);
    QScrollBar* Bar(int id) const;
    void Fold(int section, bool show);
    int* ShowMember(int section);

    std::vector<int16_t> m_levels, m_lpc, m_wavelet;
    CLinkOffer<ILensPageLink> m_lensLinkOffer{this};
};
