#pragma once
// Two small windows beside the main window that show what the analysis sees at the cursor: the
// spectrum of the frame on a frequency and dB grid ("Spectrogram cross section"), and the analysis
// frame's windowed samples with the window length ("Windowed waveform "). They draw what the Spectro
// page computed; closing either tells the page through the close callback.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <vector>

struct CrossSectionData {
    std::vector<int16_t> spectrum; // dB values of the section
    int kind = 0;                  // 0 FFT, 1 LPC, 2 wavelet
    int cursorFrequency = 0;       // Hz
    uint32_t rate = 22050;
    int spectroFMin = 0; // percent of the Nyquist frequency
    int spectroFMax = 100;
    int fftSize = 256;
    int lpcLength = 256;
    int waveletBands = 256;
    int waveletTopPercent = 100;       // the bands span 0 Hz to this percent of the Nyquist frequency
    std::vector<double> windowedFrame; // the analysis frame as weighted by its window
    int amplitudeFactor = 100;         // vertical scale of the windowed waveform
    uint32_t cursorSample = 0;
    // The formant chosen on the page (1..4, 0 none), its frequency at the cursor (Hz, 0 unknown)
    // and its mark colour (0x00BBGGRR).
    int selectedFormant = 0;
    int selectedFormantFrequency = 0;
    uint32_t selectedFormantColour = 0;
};

class CSpectroWindow : public QDialog {
    Q_OBJECT
public:
    explicit CSpectroWindow(const CrossSectionData* data, QWidget* parent = nullptr);
    // Redraws (the full frame with labels, or the spectrum inside the frame).
    void DrawCrossSection(int full);
    std::function<void()> onClosed;
    // The plot's margin, dB range and lowest dB value.
    static constexpr int kMargin = 70;
    static constexpr int kDbRange = 90;
    static constexpr int kDbLowest = -30;

protected:
    void paintEvent(QPaintEvent*) override;
    void closeEvent(QCloseEvent* event) override;

private:
    const CrossSectionData* m_data;
};

class CWaveWindow : public QDialog {
    Q_OBJECT
public:
    explicit CWaveWindow(const CrossSectionData* data, QWidget* parent = nullptr);
    void DrawWindowedWave();
    std::function<void()> onClosed;

protected:
    void paintEvent(QPaintEvent*) override;
    void closeEvent(QCloseEvent* event) override;

private:
    const CrossSectionData* m_data;
};
