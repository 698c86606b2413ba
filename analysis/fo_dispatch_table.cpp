// The Fo method table and the dispatcher that computes the Fo at one position by method index.
// Adding a method: write its function in fo_method_<name>.cpp, declare it in fo_method.h and give it
// its row here, with the measurement it needs.
#include <algorithm>
#include <bit>
#include <vector>

#include "analysis/audio_buffer_fo.h"
#include "analysis/fo_method.h"

namespace {
constexpr FoMethodEntry kFoMethods[] = {
    {FOMETHOD_COMB, "Spectral Comb", "Comb", FoMeasure::LongSpectrum, true, FoMethodComb},
    {FOMETHOD_AMDF, "AMDF", "Amdf", FoMeasure::Frame, true, FoMethodAmdf},
    {FOMETHOD_HARMONIC_SELECTION, "Harmonic selection", "Harmo", FoMeasure::ShortSpectrum, true,
     FoMethodHarmonicSelection},
    {FOMETHOD_AUTOCORRELATION, "Autocorrelation", "AutoCorrelation", FoMeasure::Frame, true, FoMethodAutocorrelation},
    {FOMETHOD_BRUSH, "Spectral Brush", "Brush", FoMeasure::LongSpectrum, true, FoMethodBrush},
    {FOMETHOD_PERIOD, "Period", "Period", FoMeasure::Frame, true, FoMethodPeriod},
    {FOMETHOD_CEPSTRUM, "Cepstrum", "Cepstrum", FoMeasure::Frame, true, FoMethodCepstrum},
    {FOMETHOD_PRESET, "Fo Preset", "FZeroPreset", FoMeasure::Frame, true, FoMethodPreset},
    // Listed by the Fo page, computed by no method: the dispatcher treats it as an unknown index.
    {FOMETHOD_LPC, "LPC", "", FoMeasure::None, false, FoMethodNone},
};
} // namespace

std::span<const FoMethodEntry> FoMethodTable()
{
    return kFoMethods;
}

const FoMethodEntry* FindFoMethod(int index)
{
    for (const FoMethodEntry& m : kFoMethods)
        if (m.index == index)
            return &m;
    return nullptr;
}

QString FoMethodName(int method)
{
    const FoMethodEntry* m = FindFoMethod(method);
    return m ? QString::fromLatin1(m->name) : QStringLiteral("Unknown");
}

QString FoMethodToken(int method)
{
    const FoMethodEntry* m = FindFoMethod(method);
    return m ? QString::fromLatin1(m->token) : QString();
}

int FoMethodFromToken(const QString& token)
{
    if (token.isEmpty())
        return -1;
    for (const FoMethodEntry& m : kFoMethods)
        if (token == QLatin1String(m.token))
            return m.index;
    return -1;
}

std::vector<QString> FoMethodListNames()
{
    std::vector<QString> names;
    for (const FoMethodEntry& m : kFoMethods)
        names.push_back(QString::fromLatin1(m.name));
    return names;
}

void CAudioBufferFo::ApplyMeasurementRecord(TRACKINGSELECTION record)
{
    record.AutoType = 0;
    record.RecordIndex = record.NbImitation = record.ZRKStartSampleIndex = record.ZRKEndSampleIndex = 0;
    SetAnalysisParams(record, 0);
}

int CAudioBufferFo::ComputeFZeroAtPosition(int position, int& intensity, int& zeroCrossings,
                                           TRACKINGSELECTION record, int& methodUsed)
{
    ApplyMeasurementRecord(record);
    const FoMethodEntry* method = FindFoMethod(record.FZeroTracking);
    if (!method || !method->reportsMethod)
        return 0;

    const uint32_t pos = static_cast<uint32_t>(std::max(position, 0));
    FoMethodInput in;
    in.samples = ChannelView(m_nAnalysisChannel);
    in.rate = static_cast<int>(m_nSampleRate);
    in.position = position;
    in.peakLevel = m_nPeakLevel;
    in.topFrequency = record.TopFrequency;
    in.bottomFrequency = record.BottomFrequency;
    std::vector<int16_t> spectrum;
    switch (method->measure) {
    case FoMeasure::None:
        break;
    case FoMeasure::Frame:
        MeasureFrameAt(pos, intensity, zeroCrossings);
        break;
    case FoMeasure::LongSpectrum: {
        const int n = static_cast<int>(m_nFrameSize);
        spectrum.assign(size_t(n), 0);
        MeasureFrameSpectrum(pos, spectrum.data(), intensity, zeroCrossings);
        in.spectrum = std::span<const int16_t>(spectrum.data(), size_t(n / 2));
        in.spectrumSize = n;
        break;
    }
    case FoMeasure::ShortSpectrum: {
        // The short spectrum has the buffer's own short size, whatever the record says, but never
        // less than the analysis frame: the short size also serves the spectrogram, which the
        // language lab's Spectro narrows to 128 points (172 Hz a bin at 22050 Hz, too coarse for a
        // low voice). The Harmonic selection page keeps both sizes equal.
        const int m = static_cast<int>(
            std::bit_ceil(std::clamp<uint32_t>(std::max(m_nSpectrumSize, m_nFrameSize), 4u, 4096u)));
        spectrum.assign(size_t(m), 0);
        MeasureFrameAt(pos, intensity, zeroCrossings);
        GetFrameSpectrumOfSize(pos, m, spectrum.data());
        in.spectrum = std::span<const int16_t>(spectrum.data(), size_t(m / 2));
        in.spectrumSize = m;
        break;
    }
    }
    in.intensity = intensity;
    in.zeroCrossings = zeroCrossings;

    m_bBrushMode = 0;
    const int fo = method->compute(in, *this, *this);
    m_bBrushMode = 0;
    methodUsed = method->index;
    return fo;
}
