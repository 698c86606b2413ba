#pragma once
// The Fo methods and their table. Each method is one function in its own file
// (fo_method_<name>.cpp): it takes what the dispatcher measured at one position (samples, frame
// intensity and zero crossings, a spectrum when the method asks for one) and a copy of the applied
// settings, and returns the Fo in Hz (0: unvoiced or no Fo). The sound buffer passed beside them is
// where a method leaves what the display, the pages and the tracking read afterwards (the comb's
// peaks and candidates, a method's curve) and where it finds the data other parts own (the period
// marks, an imported track).
//
// CAudioBufferFo::ComputeFZeroAtPosition looks the record's method up in the table, makes the
// measurement the entry asks for and calls the entry's function.
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/fo_settings.h"
#include "analysis/frame_engine.h"

class CAudioBufferFo;

// What the dispatcher measures before it calls a method.
enum class FoMeasure {
    None,          // nothing: the method gives no Fo
    Frame,         // MeasureFrameAt: intensity and zero crossings of the frame
    LongSpectrum,  // MeasureFrameSpectrum: the same and the frame's dB spectrum (N/2 values)
    ShortSpectrum, // MeasureFrameAt and GetFrameSpectrum: the short spectrum (M/2 values) centred there
};

struct FoMethodInput {
    PcmChannelView samples;            // the analysis channel's valid samples
    int rate = 0;                      // sampling rate, Hz
    int position = 0;                  // sample position asked for
    int intensity = 0;                 // intensity of the measured frame, dB
    int zeroCrossings = 0;             // sign changes per 256 samples of the measured frame
    int peakLevel = 0;                 // the sound's last peak level, dB: the level reference of voicing
    std::span<const int16_t> spectrum; // the measured dB spectrum, value i at i x rate / spectrumSize Hz
    int spectrumSize = 0;              // points of the frame the spectrum was taken from
    int topFrequency = 5000;           // band of the harmonic selection, Hz
    int bottomFrequency = 0;
};

// The input of an Fo method for a frame of `work`'s sound measured at `position`: the sound's rate
// and peak level, and the spectrum (half of `spectrumSize` values) when there is one.
FoMethodInput FrameMethodInput(const CAudioBufferFo& work, int position, int intensity, int zeroCrossings,
                               const int16_t* spectrum = nullptr, int spectrumSize = 0);

using FoMethodFunction = int (*)(const FoMethodInput& in, CFoSettings settings, CAudioBufferFo& work);

struct FoMethodEntry {
    int index;          // method index of the records, the settings and the data file
    const char* name;   // name shown ("Spectral Comb")
    const char* token;  // data-file token ("Comb"); empty when the method has none
    FoMeasure measure;  // what the dispatcher measures first
    bool reportsMethod; // whether the dispatcher reports the index as the method used
    FoMethodFunction compute;
};

// The table in method-index order; FindFoMethod gives null for an index without an entry.
std::span<const FoMethodEntry> FoMethodTable();
const FoMethodEntry* FindFoMethod(int index);

// The methods of the table.
int FoMethodComb(const FoMethodInput& in, CFoSettings settings, CAudioBufferFo& work);
int FoMethodHarmonicSelection(const FoMethodInput& in, CFoSettings settings, CAudioBufferFo& work);
int FoMethodBrush(const FoMethodInput& in, CFoSettings settings, CAudioBufferFo& work);
int FoMethodAmdf(const FoMethodInput& in, CFoSettings settings, CAudioBufferFo& work);
int FoMethodAutocorrelation(const FoMethodInput& in, CFoSettings settings, CAudioBufferFo& work);
int FoMethodPeriod(const FoMethodInput& in, CFoSettings settings, CAudioBufferFo& work);
int FoMethodCepstrum(const FoMethodInput& in, CFoSettings settings, CAudioBufferFo& work);
int FoMethodPreset(const FoMethodInput& in, CFoSettings settings, CAudioBufferFo& work);
// Methods without an analysis of their own in this program give no Fo.
int FoMethodNone(const FoMethodInput& in, CFoSettings settings, CAudioBufferFo& work);

// The comb core on the input's spectrum with the given settings: the all-pole sieve when
// RetainMethod is 1, the brush while the buffer is in brush mode, otherwise the spectral comb.
int FoCombCore(const FoMethodInput& in, const CFoSettings& settings, CAudioBufferFo& work);

// The autocorrelation variant of settings.AutoType at a position (the analysis starts 30 ms
// earlier), its curve left in `curve`.
int AutocorrelationVariantFo(const PcmChannelView& samples, int rate, int position, int lengthMs,
                             const CFoSettings& settings, std::vector<double>& curve);
// The cepstrum Fo of the frameSize-point frame starting at the position, its quefrency curve
// (frameSize / 4 values) left in `curve`; 0 for a silent frame.
int CepstrumFo(const PcmChannelView& samples, int rate, int position, int frameSize, int windowType,
               const CFoSettings& settings, int intensity, int zeroCrossings, std::vector<double>& curve);
// The Fo preset of kind `preset` (1 test pattern from `origin`, 2 imported track, other: 0).
struct PRAATPITCHTRACK;
int PresetFo(int preset, int64_t position, int64_t origin, int rate, const PRAATPITCHTRACK& track);
