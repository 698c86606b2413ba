/*
 * Converts between samples, display columns, marks and analysis bands for a magnified waveform,
 * and formats its Fo readouts. The functions work from their arguments alone, so functions used
 * together need the same start and span: LensWindowStart gives the start against which
 * LensMarkUnder measures its columns. LensMarkUnder raises a span below 1 to 1 because the column
 * formula divides by it.
 */
#include "display/lens_math.h"

#include <algorithm>
#include <cstdlib>

int LensSampleOffset(int value, bool eightBit, int amplitude, int amplitudeMax)
{
    if (eightBit)
        return amplitudeMax == 0 ? 0 : (value - 128) * amplitude / amplitudeMax;
    return int(int64_t(value) * amplitude / 20000);
}

int64_t LensSpanSamples(int span, int width)
{
    return int64_t(std::max(1, span)) * std::max(0, width) / 100;
}

uint32_t LensWindowStart(uint32_t lensSample, int span, int width)
{
    // Span 50 on 400 pixels shows 200 samples, so half is 100 and a lens at sample 1000 starts at
    // 900.
    const int64_t half = int64_t(std::max(1, span)) * std::max(0, width) / 200;
    return half < int64_t(lensSample) ? uint32_t(lensSample - half) : 0;
}

int LensMarkUnder(std::span<const int32_t> marks, uint32_t start, int span, int x)
{
    span = std::max(1, span);
    // Marks before the start are skipped because truncation toward zero could put them in column
    // 0: at span 200, one sample early gives -100 / 200 = 0.
    for (size_t i = 0; i < marks.size(); ++i)
        if (marks[i] >= int64_t(start) && std::llabs(LensMarkColumn(marks[i], start, span) - x) < 5)
            return int(i);
    return -1;
}

int64_t LensDraggedMarkSample(std::span<const int32_t> marks, size_t index, int64_t sample, uint32_t frames)
{
    if (index >= marks.size() || frames == 0)
        return -1;
    // Neighbours at 100 and 200 leave 101 to 199, so a pointer at 250 yields 199.
    const int64_t lowest = index > 0 ? int64_t(marks[index - 1]) + 1 : 0;
    const int64_t highest = index + 1 < marks.size() ? int64_t(marks[index + 1]) - 1 : int64_t(frames) - 1;
    if (lowest > highest)
        return -1;
    return std::clamp(sample, lowest, highest);
}

void LensWindowEdges(uint32_t sample, uint32_t offset, int span, int width, uint32_t frames, uint32_t& left,
                     uint32_t& right)
{
    const int64_t a = int64_t(std::max(0, width)) * std::max(1, span) / 100;
    const int64_t l = int64_t(sample) > a ? int64_t(sample) - a : int64_t(sample);
    left = uint32_t(std::llabs(l - int64_t(offset)));
    right = int64_t(sample) + a < int64_t(frames) ? uint32_t(sample + a) : sample;
}

int LensSpectrumBin(int column, int width, int range, int start, int bins)
{
    if (width <= 0)
        return -1;
    // The terms truncate separately: range 100, column 2, width 400, start 1 and bins 300 give 0 +
    // 1, while one merged division would give 2.
    return int(int64_t(range) * column * bins / (int64_t(width) * 200) + int64_t(start) * bins / 200);
}

int LensWaveletBand(int column, int width, int range, int start, int bands, int scale)
{
    if (width <= 0 || scale == 0)
        return -1;
    return int(int64_t(range) * column * bands / (int64_t(width) * scale) + int64_t(start) * bands / 200);
}

int LensWaveletBandOfFrequency(int frequency, int bands, int topFrequency)
{
    if (topFrequency <= 0)
        return -1;
    const int64_t band = int64_t(frequency) * bands / topFrequency;
    // A frequency equal to topFrequency yields band == bands, hence -1.
    return band >= 0 && band < bands ? int(band) : -1;
}

QString LensFoText(int value, bool semitones)
{
    if (semitones)
        return QStringLiteral("%1.%2 St").arg(value / 10).arg(std::abs(value) % 10);
    return QStringLiteral("%1 Hz").arg(uint32_t(value));
}

QString LensFoDifferenceText(int d, bool semitones, int channel)
{
    if (!semitones)
        return QStringLiteral("%1 Hz").arg(d);
    // A difference between -1 and 0 St keeps its sign.
    const QString whole = (d < 0 && d > -10) ? QStringLiteral("-0") : QString::number(d / 10);
    return QStringLiteral("%1.%2 St").arg(whole).arg(std::abs(d) % 10);
}
