/*
 * Lays out the spectrogram band and ties its pixel rows to spectrum bins and frequencies. The band
 * comes first, then a row map that stores for each row the two bins to blend, their weight and an
 * emphasis. With that done once, reading a row from any spectrum is a short sum. The map holds no
 * spectrum, so each one passed in must have the number of bins the map was built with.
 */
#include "display/spectrogram_rows.h"

#include <algorithm>
#include <cmath>

// Size and position are percentages: size 50 of a curve height of 400 gives 200 rows, and position
// 100 of a bottom at 420 puts the top at 220.
SpectroBand ComputeSpectroBand(int size, int position, int curveHeight, int curveBottom, bool secondHarmonic)
{
    SpectroBand b;
    b.height = std::max(0, size * curveHeight / 100);
    b.bottom = position * curveBottom / 100;
    b.top = b.bottom - b.height;
    b.factor = secondHarmonic ? 2 : 1;
    return b;
}

double SpectroEmphasis(double frequency, int enhancement)
{
    // The factor 3.3 makes this close to 1 dB per octave above 100 Hz for each unit of
    // enhancement. At 1000 Hz, enhancement 6 adds 19.8.
    return frequency >= 100.0 ? 3.3 * enhancement * std::log10(frequency / 100.0) : 0.0;
}

SpectroRowMap BuildSpectroRowMap(SpectroKind kind, const SpectroBand& band, int fmin, int fmax, int halfBins,
                                 int bins, uint32_t rate, int enhancement, int zeroLevel, int multFactor)
{
    SpectroRowMap map;
    map.kind = kind;
    map.zeroLevel = zeroLevel;
    map.multFactor = multFactor;
    const int H = band.height;
    if (H <= 0 || bins <= 0)
        return map;
    map.rows.resize(size_t(band.Rows()));
    const double nyquist = rate / 2.0;
    const int64_t B = int64_t(fmax - fmin) * halfBins / 100;
    const int64_t b0 = int64_t(fmin) * halfBins / 100;
    for (int r = 0; r < band.Rows(); ++r) {
        SpectroRow& row = map.rows[size_t(r)];
        if (kind == SpectroKind::Wavelet) {
            // Every band is one row span; band 0 has no kernel, so row r shows band i + 1.
            const int i = static_cast<int>(int64_t(bins) * r / H);
            if (i + 1 >= bins)
                continue;
            // With both indices equal the blend has no effect, so wavelet bands show as plain
            // steps.
            row.index = row.next = i + 1;
            row.emphasis = 1.0;
            continue;
        }
        const double f = nyquist * (fmin + double(fmax - fmin) * r / H) / 100.0;
        const int64_t K = B * r;
        const int64_t i = b0 + K / H;
        // A row outside the spectrum keeps its default entry, so the map still has one entry per
        // row.
        if (i < 0 || i >= bins)
            continue;
        row.index = int(i);
        // The last bin is its own neighbour, which keeps Value from reading past the spectrum.
        row.next = int(std::min<int64_t>(i + 1, bins - 1));
        // With B = 128 and H = 200, row 3 lies at 1.92: bin 1 with weight 0.92 towards bin 2.
        row.frac = double(B) * r / H - double(K / H);
        row.emphasis = SpectroEmphasis(f, enhancement);
    }
    return map;
}

double SpectroRowMap::Value(const int16_t* spectrum, int r) const
{
    if (r < 0 || r >= int(rows.size()))
        return 0.0;
    const SpectroRow& row = rows[size_t(r)];
    if (row.index < 0)
        return 0.0;
    // Offsets are added before the factor. Bins of 40 and 50 with zero level 10, factor 2 and no
    // emphasis give 100 and 120; halfway between them is 110, which Level turns into 22.
    const double a = (spectrum[row.index] + zeroLevel + row.emphasis) * multFactor;
    const double b = (spectrum[row.next] + zeroLevel + row.emphasis) * multFactor;
    return a + row.frac * (b - a);
}

int SpectroRowMap::Level(const int16_t* spectrum, int r) const
{
    const double v = std::trunc(Value(spectrum, r));
    if (!(v > 0.0))
        return 0;
    return static_cast<int>(std::min(v, 2e9)) / 5;
}

SpectroFrequencySpan BandFrequencySpan(const SpectroBand& band, int fmin, int fmax, uint32_t rate)
{
    const double nyquist = rate / 2.0;
    SpectroFrequencySpan s;
    s.low = nyquist * fmin / 100.0;
    s.high = s.low + band.factor * nyquist * (fmax - fmin) / 100.0;
    return s;
}

// The low end of the span lies on the last row above `bottom`, and the high end is already
// outside. With bottom 420, height 200 and a span of 0 to 10000 Hz, 2500 Hz gives 369. A result of
// -1 means there is nothing to draw.
int SpectroFrequencyY(const SpectroBand& band, const SpectroFrequencySpan& span, double frequency)
{
    if (band.height <= 0 || frequency <= 0.0 || span.high <= span.low || frequency < span.low ||
        frequency >= span.high)
        return -1;
    const int offset = static_cast<int>((frequency - span.low) * band.height / (span.high - span.low));
    return band.bottom - 1 - offset;
}
