/*
 * Makes the spectrum, formants and peaks of single pixel columns and caches them by grid number. A
 * fill compares the request's key and the step with those of the cache, drops what no longer fits
 * and hands the missing columns to workers. The workers share the window tables read-only and own
 * their scratch buffers. Results go into separate slots and enter the map after the parallel part
 * has ended, so the map needs no lock. A column must be filled before it can be looked up.
 */
#include "display/spectrogram_columns.h"

#include <algorithm>
#include <cmath>

#include "analysis/transforms.h"
#include "analysis/wavelet_bank.h"

namespace {

// 8-bit samples enter the frames as (byte - 128) x 256, as in the frame engine's spectra.
constexpr double kScale8 = 256.0;

// Built once per pass and then only read, so all workers can use the same tables.
struct PassTables {
    std::vector<double> fourierWindow;
    std::vector<double> lpcWindow;
};

PassTables MakeTables(const SpectroPassRequest& r)
{
    PassTables t;
    // The floor of 4 agrees with Bins(), which gives at least 2 points, half of the smallest
    // frame.
    const int n = std::max(4, r.fftSize);
    t.fourierWindow.assign(size_t(n), 1.0);
    BuildWindowTable(r.windowIndex, t.fourierWindow);
    // Formants come from an LPC frame whatever the spectrum kind, so a Fourier or wavelet pass
    // with formants needs this window too.
    if (r.kind == SpectroKind::Lpc || r.formants) {
        t.lpcWindow.assign(size_t(std::max(2, r.lpcLength)), 1.0);
        ApplyAnalysisWindow(r.windowIndex, t.lpcWindow.data(), int(t.lpcWindow.size()));
    }
    return t;
}

void ComputeColumn(const SpectroPassRequest& r, const PassTables& t, uint32_t position, SpectroColumn& out,
                   std::vector<double>& work, std::vector<int16_t>& fourier)
{
    out.position = position;
    // Set to zero first, so a column whose analysis is skipped or refused still has Bins() values.
    out.levels.assign(size_t(std::max(0, r.Bins())), 0);
    const bool processed = r.processed && r.kind != SpectroKind::Wavelet;
    const PcmChannelView& source = processed ? r.processedView : r.view;
    const bool analysed = !processed || position >= r.origin;
    // Positions in the processed signal count from the origin: with origin 5000, position 5300
    // reads sample 300. The min keeps the unsigned subtraction from wrapping before the origin,
    // where `analysed` is false and the result goes unused for the spectrum.
    const uint32_t at = processed ? position - std::min(position, r.origin) : position;
    switch (r.kind) {
    case SpectroKind::Fourier:
        // The two-channel modes come first and read the recording at the absolute position, even
        // when a processed signal is present.
        if (r.twoChannel == 1)
            ChannelProductSpectrum(r.reference, r.second, t.fourierWindow, position, out.levels, work);
        else if (r.twoChannel == 2)
            StereoPhaseAgreement(r.reference, r.second, t.fourierWindow, position, out.levels, work);
        else if (analysed)
            FourierColumnSpectrum(source, t.fourierWindow, at, out.levels, work);
        break;
    case SpectroKind::Lpc:
        if (analysed)
            LpcColumnSpectrum(source, t.lpcWindow, r.lpcOrder, r.rate, at, out.levels, work);
        break;
    case SpectroKind::Wavelet:
        if (r.wavelet && r.wavelet->IsBuilt()) {
            // The bank's frames are centred L1/2 after the position it is given.
            const uint32_t l1half = uint32_t(r.wavelet->LongestKernel() / 2);
            // Shifting back by half the longest kernel puts the frame's centre on the column. Near
            // the start the shift would wrap, so those columns use sample 0.
            const uint32_t at = position > l1half ? position - l1half : 0;
            r.wavelet->Spectrum(r.view, at, out.levels, nullptr, r.phaseMode, &r.reference);
        }
        break;
    }
    out.formant = FORMANT{};
    if (r.formants)
        out.formant =
            ColumnFormants(r.view, t.lpcWindow, r.lpcOrder, r.rate, r.formantThreshold, position, work);
    out.peaks.clear();
    if (r.peaks) {
        std::span<const int16_t> spectrum = out.levels;
        // The picker needs a Fourier spectrum. A Fourier column passes its own levels, while LPC
        // and wavelet columns get an extra transform of the recording in a buffer that is kept
        // between columns.
        if (r.kind != SpectroKind::Fourier) {
            fourier.assign(size_t(std::max(2, r.fftSize / 2)), 0);
            FourierColumnSpectrum(r.view, t.fourierWindow, position, fourier, work);
            spectrum = fourier;
        }
        HARMONICPEAKLIST list;
        PickFftPeaksFromSpectrum(spectrum, int(r.rate), r.peakSettings, list);
        // As in the line spectrum: levels lifted by 60, peaks that stay negative dropped.
        for (uint32_t i = 0; i < list.count && out.peaks.size() + 1 < size_t(kHarmonicPeakCapacity); ++i) {
            HARMONIC h = list.peaks[i];
            h.level += 60;
            if (h.frequency > 0 && h.level >= 0)
                out.peaks.push_back(h);
        }
        out.peaks.push_back(HARMONIC{});
    }
}

} // namespace

// The column's level buffer gets this size. A wavelet request without a bank has 0 points and so
// an empty column.
int SpectroPassRequest::Bins() const
{
    switch (kind) {
    case SpectroKind::Fourier:
        return std::max(2, fftSize / 2);
    case SpectroKind::Lpc:
        return kLpcSpectrumPoints;
    case SpectroKind::Wavelet:
        return wavelet ? wavelet->Bands() : 0;
    }
    return 0;
}

int SpectroPassRequest::HalfBins() const
{
    return Bins();
}

// Folds the fields into one number in a fixed order, each step depending on those before it. A new
// field that changes a column's content has to be mixed in here, or the cache goes on showing old
// columns.
uint64_t SpectroPassRequest::Key() const
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 1099511628211ull;
    };
    mix(uint64_t(kind));
    mix(uint64_t(uintptr_t(view.data)));
    mix(view.frames);
    mix(view.channels);
    mix(view.bytesPerSample);
    mix(view.channel);
    mix(rate);
    mix(uint64_t(int64_t(fftSize)));
    mix(uint64_t(int64_t(windowIndex)));
    mix(uint64_t(int64_t(lpcLength)));
    mix(uint64_t(int64_t(lpcOrder)));
    mix(phaseMode);
    mix(uint64_t(int64_t(twoChannel)));
    if (twoChannel)
        mix(uint64_t(uintptr_t(second.data)));
    mix(formants);
    mix(uint64_t(int64_t(formantThreshold)));
    mix(peaks);
    // Samples can change in place while the pointer and the length stay the same, so the sound has
    // a key of its own.
    mix(soundKey);
    mix(processed);
    if (processed) {
        mix(uint64_t(uintptr_t(processedView.data)));
        mix(processedView.frames);
        mix(origin);
    }
    // The bank is identified by its settings and rate and not by its address, so an equal bank
    // elsewhere keeps the cache. IsBuilt() is mixed in because columns made before the bank was
    // built are all 0 and must be made again.
    if (kind == SpectroKind::Wavelet && wavelet) {
        const WaveletSettings& w = wavelet->Settings();
        for (int v :
             {w.bands, w.cycles, w.topPercent, w.fixedLength, w.multiplier, w.windowIndex, w.firstPhaseFreq})
            mix(uint64_t(int64_t(v)));
        mix(wavelet->Rate());
        mix(wavelet->IsBuilt());
    }
    return h;
}

bool FourierColumnSpectrum(const PcmChannelView& view, std::span<const double> window, uint32_t position,
                           std::span<int16_t> out, std::vector<double>& work)
{
    const int n = static_cast<int>(window.size());
    std::fill(out.begin(), out.end(), int16_t(0));
    // With N = 256 and 1000 frames, positions 128 to 744 are accepted. The signed 64-bit
    // arithmetic matters: for a sound shorter than N the limit turns negative and refuses every
    // position, where unsigned arithmetic would wrap.
    if (n < 4 || int64_t(position) < n / 2 || int64_t(position) > int64_t(view.frames) - n)
        return false;
    work.assign(size_t(n), 0.0);
    ReadWindowedFrame(view, int64_t(position) - n / 2, kScale8, window, work);
    RealFftInPlace(n, work.data());
    // The dB values go through a buffer of n/2 entries because `out` may have another size. A
    // shorter `out` gets the low bins, and a longer one keeps zeros at its end.
    std::vector<int16_t> db(size_t(n / 2));
    PowerSpectrumDb(work.data(), n, db.data());
    std::copy_n(db.begin(), std::min(db.size(), out.size()), out.begin());
    return true;
}

// Fits an all-pole model to the windowed frame with Burg's method, then evaluates its power at
// evenly spaced frequencies. The number of points therefore does not depend on the frame length.
// `out` stays zero when the position or the fit is refused.
bool LpcColumnSpectrum(const PcmChannelView& view, std::span<const double> window, int order, uint32_t rate,
                       uint32_t position, std::span<int16_t> out, std::vector<double>& work)
{
    const int N = static_cast<int>(window.size());
    const int points = static_cast<int>(std::min<size_t>(out.size(), kLpcSpectrumPoints));
    std::fill(out.begin(), out.end(), int16_t(0));
    if (N < 2 || order < 1 || rate == 0 || int64_t(position) < N / 2 ||
        int64_t(position) > int64_t(view.frames) - N / 2)
        return false;
    work.assign(size_t(N), 0.0);
    ReadWindowedFrame(view, int64_t(position) - N / 2, kScale8, window, work);
    std::vector<double> a(size_t(order), 0.0);
    double residual = 0.0;
    if (!LpcBurg(work, a, residual))
        return false;
    const double n2 = double(N) * double(N);
    for (int k = 0; k < points; ++k) {
        // Point k at k x rate / 1024 Hz: the 512 points span 0 Hz to the Nyquist frequency.
        const double p = LpcPowerAt(double(k) / (2.0 * kLpcSpectrumPoints), a, residual);
        out[size_t(k)] = static_cast<int16_t>(10 + DecibelFloor(p / n2));
    }
    return true;
}

// Checks the frame's loudness before the costly model fit, so quiet columns return early with the
// default formants. Unlike the LPC spectrum, the frame starts at the position and is not centred
// on it.
FORMANT ColumnFormants(const PcmChannelView& view, std::span<const double> window, int order, uint32_t rate,
                       int threshold, uint32_t position, std::vector<double>& work)
{
    FORMANT f;
    const int N = static_cast<int>(window.size());
    if (N < 2 || order < 1 || rate == 0 || int64_t(position) > int64_t(view.frames) - int64_t(rate / 20))
        return f;
    work.assign(size_t(N), 0.0);
    ReadWindowedFrame(view, position, kScale8, window, work);
    const double meanSquare = FrameEnergy(work) / N;
    // The floor of 1e-14 keeps the logarithm finite for digital silence, whose -140 dB then
    // becomes 0. A mean square of 1,000,000 gives 60 and just passes a threshold of 60.
    const int intensity = std::max(0, static_cast<int>(10.0 * std::log10(std::max(meanSquare, 1e-14))));
    if (intensity < threshold)
        return f;
    std::vector<double> a(size_t(order), 0.0);
    double residual = 0.0;
    if (!LpcBurg(work, a, residual))
        return f;
    PickLpcFormants(a, residual, rate, N, f);
    return f;
}

void ComputeSpectroColumn(const SpectroPassRequest& request, uint32_t position, SpectroColumn& out)
{
    const PassTables tables = MakeTables(request);
    std::vector<double> work;
    std::vector<int16_t> fourier;
    ComputeColumn(request, tables, position, out, work, fourier);
}

// Negative columns all read sample 0, and the upper cap keeps the cast within 32 bits. With step
// 2.5, column 3 starts at floor(7.5) = 7.
uint32_t CSpectrogramColumnCache::GridPosition(int64_t g, double step)
{
    const double p = std::floor(double(g) * step);
    return p <= 0.0 ? 0u : static_cast<uint32_t>(std::min(p, 4294967295.0));
}

int64_t CSpectrogramColumnCache::GridColumnOf(uint32_t first, double step)
{
    // Rounding undoes the floor of GridPosition: sample 7 at step 2.5 is 2.8 and gives column 3
    // again, where truncation would give 2.
    return step > 0.0 ? static_cast<int64_t>(std::llround(double(first) / step)) : 0;
}

int CSpectrogramColumnCache::Fill(const SpectroPassRequest& request, double step, int64_t g0, int count)
{
    const uint64_t key = request.Key();
    // The step is compared apart from the key because it decides which sample a column number
    // stands for.
    if (key != m_key || step != m_step) {
        m_columns.clear();
        m_key = key;
        m_step = step;
    }
    // Columns far from the shown ones go, so a long session keeps a few screens at most.
    const int64_t keepFrom = g0 - 2 * int64_t(count), keepTo = g0 + 3 * int64_t(count);
    for (auto it = m_columns.begin(); it != m_columns.end();)
        it = (it->first < keepFrom || it->first >= keepTo) ? m_columns.erase(it) : std::next(it);

    std::vector<int64_t> missing;
    for (int c = 0; c < count; ++c)
        if (!m_columns.count(g0 + c))
            missing.push_back(g0 + c);
    if (missing.empty())
        return 0;
    // Sized before the workers start, so no element moves while they write. Each index belongs to
    // one block, and so to one worker.
    std::vector<SpectroColumn> made(missing.size());
    const PassTables tables = MakeTables(request);
    // Each worker takes blocks of neighbouring columns with buffers of its own.
    constexpr int kBlock = 16;
    // Rounds up, so 35 missing columns make 3 blocks, the last holding the 3 left over.
    const int blocks = int((missing.size() + kBlock - 1) / kBlock);
    ParallelFor(blocks, [&](int b) {
        std::vector<double> work;
        std::vector<int16_t> fourier;
        const size_t end = std::min(missing.size(), size_t(b + 1) * kBlock);
        for (size_t i = size_t(b) * kBlock; i < end; ++i)
            ComputeColumn(request, tables, GridPosition(missing[i], step), made[i], work, fourier);
    });
    for (size_t i = 0; i < missing.size(); ++i)
        m_columns.emplace(missing[i], std::move(made[i]));
    m_computedTotal += int64_t(missing.size());
    return int(missing.size());
}

// The pointer stays good while other columns are added, since the map does not move its elements.
// A Fill that drops the column, or a Clear, ends its life.
const SpectroColumn* CSpectrogramColumnCache::Column(int64_t g) const
{
    const auto it = m_columns.find(g);
    return it == m_columns.end() ? nullptr : &it->second;
}

void CSpectrogramColumnCache::Clear()
{
    m_columns.clear();
    m_key = 0;
    m_step = 0.0;
}

// Looks back from each column and not to both sides, so a lasting change shows up K columns late.
// With K = 1 and the values 500, 900, 520, the outputs are 500, 500, 520 and the single jump is
// gone.
std::vector<FORMANT> MedianFormants(const std::vector<FORMANT>& columns, int K)
{
    if (K <= 0 || columns.empty())
        return columns;
    std::vector<FORMANT> out(columns.size());
    std::vector<int32_t> values(size_t(2 * K + 1));
    for (size_t c = 0; c < columns.size(); ++c) {
        for (int k = 0; k < 4; ++k) {
            for (int j = 0; j <= 2 * K; ++j) {
                const int64_t idx = std::max<int64_t>(0, int64_t(c) - j);
                values[size_t(j)] = columns[size_t(idx)].Frequency(k);
            }
            // Rank K of 2K + 1 values is the median. The call reorders `values`, which is filled
            // again for each formant.
            std::nth_element(values.begin(), values.begin() + K, values.end());
            out[c].SetFrequency(k, values[size_t(K)]);
            // Levels are not smoothed, so a frequency may come from an earlier column than the
            // level beside it.
            out[c].SetLevel(k, columns[c].Level(k));
        }
    }
    return out;
}
