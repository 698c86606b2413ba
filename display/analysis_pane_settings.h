#pragma once
// The analysis pane's curve, scale and screen settings as one plain record, so that geometry,
// scales and the column pass are computed and tested without the pane. The pane holds two of
// them: the settings in force and their default companions (the values the setting pages'
// default buttons restore and the profile reader falls back on).
#include <cstdint>

// A 0x00BBGGRR colour value (0x0000FF is red, 0xFF0000 blue).
using COLORREF = uint32_t;

struct CAnalysisPaneSettings {
    // Wave family (set 1, set 2).
    int WaveOn = 1, Wave2On = 1;
    int WaveSize = 10, Wave2Size = 10;
    int WavePosition = 90, Wave2Position = 90;
    int WaveOffset = 0, Wave2Offset = 0;
    COLORREF WaveColor = 0xFF0000, Wave0Color = 0xFF0000, Wave1Color = 0x0000FF, Wave2Color = 0x00FF00;

    // Intensity family.
    int IntensityOn = 1, Intensity2On = 1;
    int IntensityWidth = 1, Intensity2Width = 1;
    int IntensitySize = 30, Intensity2Size = 30;
    int IntensityPosition = 100, Intensity2Position = 100;
    int IntensityFull = 1, Intensity2Full = 1;
    COLORREF IntensityColor = 0x00FF00, Intensity2Color = 0xFF0000;

    // Time family.
    int TimeOn = 0, Time2On = 0;
    int TimeWidth = 6, Time2Width = 6;
    int TimeSize = 50, Time2Size = 50;
    int TimePosition = 100, Time2Position = 100;
    COLORREF TimeColor = 0x5C00C0, Time2Color = 0xFF00C0;
    COLORREF TimeSpectroCombColor = 0x0000FF, Time2SpectroCombColor = 0x00FFFF;
    COLORREF TimePrintSpectroCombColor = 0xFFFFFF, Time2PrintSpectroCombColor = 0xFFFFFF;

    // FZero family. FZeroSize is per mille: the Fo scale's top is FZeroMax x (1000 - FZeroSize) / 1000.
    int FZeroOn = 1, FZero2On = 1;
    int FZeroWidth = 3, FZero2Width = 3;
    int FZeroSize = 10, FZero2Size = 10;
    int FZeroPosition = 100, FZero2Position = 100;
    int FZeroAutomatic = 1;
    int DisplayDot = 0, DisplayDot2 = 0;
    COLORREF FZeroSpectroCombColor = 0x0000FF, FZeroPrintSpectroCombColor = 0xFFFFFF;
    COLORREF FZero2SpectroCombColor = 0x00FFFF, FZero2PrintSpectroCombColor = 0xFFFFFF;

    // Fo colours by producing method, set 1 and set 2.
    COLORREF FZeroColor = 0x000000, FZeroAmdfColor = 0xFF00FF, FZeroBrushColor = 0x800080,
             FZeroHarmoColor = 0x00FF00, FZeroPeriodColor = 0x0000FF, FZeroCepstrumColor = 0x0080FF,
             FZeroAutocorrelationColor = 0xFF8000, FZeroNullColor = 0x408000;
    COLORREF FZero2Color = 0xFF0000, FZero2AmdfColor = 0xFF00FF, FZero2BrushColor = 0x00FFFF,
             FZero2HarmoColor = 0xFFFF00, FZero2PeriodColor = 0x0000FF, FZero2CepstrumColor = 0x0080FF,
             FZero2AutocorrelationColor = 0xFF0080, FZero2NullColor = 0x004000;

    // Extra signal channels 1..4.
    int SubglottalOn[4] = {0, 0, 0, 0};
    int SubglottalWidth[4] = {3, 3, 3, 3};
    int SubglottalSize[4] = {22, 22, 22, 22};
    int SubglottalPosition[4] = {25, 50, 75, 100};
    COLORREF SubglottalColor[4] = {0xFF0000, 0xFF00FF, 0x808000, 0x004080};
    int SubglottalDelay[4] = {0, 0, 0, 0};
    int CoeffReduc[4] = {1, 1, 1, 1};
    int SubglottalScaleOn[4] = {1, 1, 1, 1};

    // Screen.
    COLORREF BackgroundColor = 0xF7FCFF;
    COLORREF ThinCursorColor = 0x00FFFF;
    int Interpolate = 0, UseBitmap = 1, RightToLeft = 0, BlackAndWhite = 0, LayerBlackAndWhite = 1;
    int AutoSave = 0, ThinCursor = 1, Beep = 1, Grid = 1, ScreenZoom = 1;
    int HideAnnotation = 0, HideScales = 0;

    // Spectrogram band and frequency range (percent of the Nyquist frequency).
    int Size = 80, Position = 80, SpectroFMaxAbs = 2000, SpectroFMin = 0, SpectroFMax = 100;
    int ZeroTreshold = -15, MultFactor = 28, Enhancement = 3, SpectroMode = 0;
    // Spectrogram analysis (Fourier unless one of the two is set), its marks and the section.
    int LpcSpectrogram = 0, WaveletSpectrogram = 0, TwoChannelWavelet = 0, SynthesisSpectrogram = 0;
    int SecondHarmonic = 0, AlignedWithFoScale = 0, ShowHarmonicPeaks = 0;
    int ShowFormants = 0, ShowFormant[4] = {1, 1, 1, 1};
    COLORREF FormantColor[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
    int FormantMedianOrder = 3;  // half-width K of the formant median over columns
    int SectionAnalysis = 0;     // spectrum section: 0 FFT, 1 LPC, 2 wavelet
    int HideSectionLevels = 0;   // suppresses the level readout of FFT and LPC sections
    // Two-channel Fourier spectrograms of a 16-bit stereo sound: the spectrum of the product of
    // the channels, or their phase agreement bin by bin.
    int EegCrossSpectral = 0, EegCoherence = 0;

    // Analysis options set by the analysis pages.
    int FZeroOnSpectrogramScale = 0, FZeroQualityCheck = 0, BandPassIntensity = 0,
        BandDifferenceIntensity = 0;
    // Further Fo methods computed per column as candidates of the frame drawer's path.
    int CompareComb = 0, CompareAutocorrelation = 0, CompareAmdf = 0, CompareBrush = 0;
    // How the columns' Fo is joined (set on the Smoothing page): 0 "Interpolation", the smoothing
    // ring per column; 1 "Dynamic", the least-jump path over the shown range; and that path's
    // strength (1..200) and the shortest voiced run it keeps (ms, 0..100).
    int FoPostProcessing = 1, DynamicStrength = 100, ShortestVoicedMs = 40;

    // Scale switches of the left margin (Fo in Hz, Fo in semitones, intensity, spectrogram).
    int ScaleFZero = 1, ScaleSemitone = 0, ScaleIntensity = 1, ScaleSpectro = 0;

    // The Time curve: 0 a staircase, 1 a smoothed curve broken at intervals longer than
    // TimePauseDuration ms (set by the Time page; neither is in the profile).
    int TimeCurveStyle = 0, TimePauseDuration = 500;
};

// Source of integer profile values (section, key, default); the interface passes the program's
// profile, tests a map.
class IProfileReader {
public:
    virtual ~IProfileReader() = default;
    virtual int GetInt(const char* section, const char* key, int defaultValue) = 0;
};

// Reads the pane's settings in the profile's order, each key defaulting to its companion's value in
// `defaults`. Spectrogram "Size" above 1000 (unsigned) becomes 80, "Position" above 1000 becomes
// 100, and the spectrogram frequency range always starts as 0..100 percent.
void ReadAnalysisPaneProfile(IProfileReader& profile, const CAnalysisPaneSettings& defaults,
                             CAnalysisPaneSettings& settings);
// Black and white on: white background, black curves, unfilled intensity; off: the default companions.
void ApplyBlackAndWhite(bool on, const CAnalysisPaneSettings& defaults, CAnalysisPaneSettings& settings);
// The set-1 or set-2 Fo colour of a producing method (0..7); other methods give `current`.
COLORREF FZeroMethodColor(const CAnalysisPaneSettings& settings, int set, int method, COLORREF current);
