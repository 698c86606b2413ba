#pragma once
// The analysis pane's switches and spectrogram settings that the analysis engine reads, kept as a
// plain record so that the engine and its tests run without the pane. The pane holds one and the
// analysis pages set it; profile sections are named where the values are stored ("Screen",
// "Spectro").
#include <cstdint>

struct AnalysisViewSettings {
    // Colours are 0x00BBGGRR values.
    static constexpr uint32_t Rgb(int r, int g, int b)
    {
        return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
    }

    // Curves and Fo display.
    int FoCurveShown = 1;
    int StoredFo = 0;        // draw the Fo curve stored by a range pass instead of computing it
    int CombDisplay = 0;     // harmonic peaks of every column (GetHarmonicPeakSpectrum + SelectHarmonicPeaks)
    int GroomingDrawing = 0; // cleared when the Grooming page is left
    int MultiMethodC = 0;    // Fo page check boxes "C" (2111), "A" (2112), "M" (2113), "B" (2115)
    int MultiMethodA = 0;
    int MultiMethodM = 0;
    int MultiMethodB = 0;
    int Interpolate = 0; // "Screen"/"Interpolate": Fo per analysis frame over the selection, interpolated

    // Band-pass intensity and segmentation switches.
    int BandPassOn = 0;
    int Intensity1Shown = 0;
    int Intensity2Shown = 0;
    int SegmentationCurvesShown = 0;
    int BandRecompute = 0;
    int SegmentationMarksShown = 0;
    int Enable = 0;         // "Enable"
    int Smooth = 0;         // "Smooth"
    int DiffIBP = 0;        // "Diff I BP"
    int BandDifference = 0; // "minus": the band-pass intensity is Intensity 1 minus Intensity 2
    int Segment = 0;        // "Segment"
    int Channel = 0;        // "Channel": draw the displayed channel curve
    int Parabola = 0;       // "Parabola": draw the sum curve
    int Gauss = 0;          // "Gauss"
    int Lpc = 0;            // "LPC": LPC spectra in the automatic segmentation
    int FoTransition = 0;   // transition switch of the Fo post-processing

    // Spectrogram and section ("Spectro").
    int SpectroMode = 0;     // 0 off, 1 grey, 2 bit-coded colour, 3 palette colour
    int SpectroAnalysis = 0; // 0 Fourier, 1 LPC, 2 wavelet
    int FourierSpectrogram = 1;
    int LpcSpectrogram = 0;
    int WaveletSpectrogram = 0;
    int SectionAnalysis = 0; // 0 FFT, 1 LPC, 2 wavelet
    int FftSection = 1;
    int LpcSection = 0;
    int WaveletSection = 0;
    int Grid = 0;
    int SpectroInterpolation = 0;
    int ShowFormants = 0;
    int ShowF[4] = {1, 1, 1, 1};
    uint32_t FormantColor[4] = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 0)};
    int ZeroTreshold = -15;
    int MultFactor = 28;
    int Enhancement = 3;
    int Size = 80;
    int Position = 80;
    int SpectroFMin = 0;
    int SpectroFMax = 100; // upper frequency, percent of half the sampling rate
    uint32_t FftSectionColor = Rgb(0, 0, 255);
    uint32_t LpcSectionColor = Rgb(255, 0, 0);
    uint32_t WaveletSectionColor = Rgb(0, 128, 0);
    int AlignedWithFoScale = 0;
    int SecondHarmonic = 0;
    int EegDisplay = 0;
    int PhaseDisplay = 0;      // two-channel phase display
    int SynthesisData = 0;     // spectra of the processed (resynthesised) sound
    int HideSectionLevels = 0; // suppresses the FFT and LPC level readout of the section
};
