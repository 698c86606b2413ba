#include "analysis/spectro_alignment.h"

#include <algorithm>
#include <cstdint>

int AlignmentExponentForRate(unsigned rate, bool oneShot)
{
    switch (rate) {
    case 8000:
        return 8;
    case 11025:
        return 10;
    case 16000:
        return 11;
    case 22050:
        return oneShot ? 12 : 11;
    case 25000:
    case 32000:
    case 44100:
    case 48000:
    case 96000:
        return 12;
    default:
        return -1;
    }
}

namespace {
// The Fo scale's size that makes its top land on the spectrogram's top: the top (1000 - size) is
// scaled by the ratio of the spectrogram's top in Hz to the Fo top it was meant for, less one per
// mille so that the curve's top row stays inside the spectrogram.
int FitFoSizeToSpectroTop(int size, int spectroMaxPercent, unsigned rate, int intendedTopHz)
{
    if (intendedTopHz <= 0)
        return size;
    const int64_t spectroTopHz = int64_t(rate) * spectroMaxPercent / 200;
    return int(1000 - int64_t(1000 - size) * spectroTopHz / intendedTopHz) - 1;
}
} // namespace

SpectroScaleFields AlignSpectroWithFoScale(const SpectroScaleFields& in, int fzeroMax, unsigned rate)
{
    SpectroScaleFields out = in;
    if (fzeroMax <= 0 || rate == 0)
        return out;
    out.FZeroAutomatic = 0;
    const int f = std::max(500, int(int64_t(fzeroMax) * (1000 - in.FZeroSize) / 1000));
    out.FZeroSize = int(1000 - int64_t(1000) * f / fzeroMax);
    out.SpectroFMin = 0;
    // At least one percent: at very high rates the Fo range is below 1 % of the Nyquist frequency.
    // A top within a quarter of a percent below the next percent takes that percent: the Fo top
    // fitted to the spectrogram's top lies a hertz or two below it, and the alignment runs again on
    // its own result with every new sound; taken as it is, that top would lower the spectrogram's
    // top by a whole percent at every run.
    out.SpectroFMax = std::clamp(int((int64_t(800) * f + rate) / (int64_t(4) * rate)), 1, 100);
    out.FZeroSize = FitFoSizeToSpectroTop(out.FZeroSize, out.SpectroFMax, rate, f);
    out.FZeroPosition = 100;
    out.Size = 100;
    out.Position = 100;
    const int e = AlignmentExponentForRate(rate, false);
    if (e > 0)
        out.exponent = e;
    return out;
}

SpectroScaleFields AlignSpectroOnce(const SpectroScaleFields& in, int fzeroMin, int fzeroMax, unsigned rate)
{
    SpectroScaleFields out = in;
    if (rate == 0 || fzeroMax <= fzeroMin)
        return out;
    const int s = in.FZeroSize;
    const int64_t k = 1000 - s;
    const int lo = int(k * fzeroMin / 1000);
    const int hi = int(k * (fzeroMax - fzeroMin) / 1000);
    out.SpectroFMin = std::clamp(int(int64_t(lo) * 200 / rate), 0, 99);
    out.SpectroFMax = std::clamp(int(int64_t(200) * hi / rate), out.SpectroFMin + 1, 100);
    if (lo != 0)
        out.FZeroSize = int(100 - int64_t(100 - s) * (int64_t(rate) * out.SpectroFMin / 200) / lo);
    if (hi != 0)
        out.FZeroSize = FitFoSizeToSpectroTop(out.FZeroSize, out.SpectroFMax, rate, hi);
    const int e = AlignmentExponentForRate(rate, true);
    if (e > 0)
        out.exponent = e;
    return out;
}
