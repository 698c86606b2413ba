/*
 * Builds the request that says what to analyse, then paints the spectrogram band from cached
 * column spectra. DrawSpectrogramBand first has the cache fill the columns for the request, then
 * colours the pixels in parallel, and only after that draws formants and harmonic peaks on one
 * thread, so the marks lie on top. All stages find a column's data by the same grid number, g0 +
 * c, and its pixel by the same columnX mapping. The request's soundKey stands for the sound's
 * content, so it must change whenever the samples do.
 */
#include "display/ui/render_spectrogram.h"

#include <QPainter>
#include <algorithm>

#include "analysis/transforms.h"
#include "analysis/wavelet_bank.h"
#include "app/audio_buffer.h"
#include "display/spectrogram_colors.h"
#include "display/spectrogram_rows.h"

namespace {
// COLORREF keeps red in the lowest byte, while QRgb keeps blue there. 0x00FF8000 becomes red 0,
// green 128, blue 255, and qRgb makes it opaque.
QRgb ToRgb(COLORREF c)
{
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
} // namespace

// Optional fields are reset before they are chosen, so a request object can be used again without
// keeping the previous mode. When false is returned, the request may be partly filled and must not
// be used.
bool MakeSpectroPassRequest(CAudioBuffer& a, const CAnalysisPaneSettings& s, CWaveletBank& bank,
                            const WaveletSettings& waveletSettings, SpectroPassRequest& r)
{
    if (!a.HasSound() || a.ReadableFrames() == 0)
        return false;
    // LPC wins when both the LPC and the wavelet switch are set; Fourier is the fallback.
    r.kind = s.LpcSpectrogram       ? SpectroKind::Lpc
             : s.WaveletSpectrogram ? SpectroKind::Wavelet
                                    : SpectroKind::Fourier;
    r.view = a.ChannelView(a.m_nSpectrumChannel);
    r.reference = a.ChannelView(0);
    r.rate = a.m_nSampleRate;
    // The exponent is kept within 2 to 12, so the size is a power of two from 4 to 4096 whatever
    // the buffer asks for.
    r.fftSize = 1 << std::clamp<int>(Log2Ceil(std::max<uint32_t>(a.m_nSpectrumSize, 4)), 2, 12);
    r.windowIndex = a.WindowType;
    r.lpcLength = a.LpcFrameLength;
    r.lpcOrder = a.LpcOrder;
    r.formants = s.ShowFormants != 0;
    r.formantThreshold = a.FormantSeuil;
    r.peaks = s.ShowHarmonicPeaks != 0;
    r.peakSettings = static_cast<const CFoSettings&>(a);
    // The rate sits in the upper 32 bits, so the same samples at another rate get another key.
    r.soundKey = a.GetSampleRevision() ^ (uint64_t(a.m_nSampleRate) << 32);
    r.wavelet = nullptr;
    r.phaseMode = false;
    // The two-channel spectra of a 16-bit stereo sound (the Fourier analysis of the recording).
    r.twoChannel = 0;
    r.second = PcmChannelView{};
    if (r.kind == SpectroKind::Fourier && !s.SynthesisSpectrogram && a.m_nChannels == 2 &&
        a.m_nBytesPerSample == 2 && (s.EegCrossSpectral || s.EegCoherence)) {
        // The cross spectrum (1) wins over coherence (2) when both are switched on.
        r.twoChannel = s.EegCrossSpectral ? 1 : 2;
        r.second = a.ChannelView(1);
    }
    r.processed = false;
    r.processedView = PcmChannelView{};
    if (s.SynthesisSpectrogram && !a.m_workBuffer.empty() && a.FrameWidth() != 0) {
        r.processed = true;
        r.processedView = r.view;
        r.processedView.data = a.m_workBuffer.data();
        // The division drops an incomplete last frame; the FrameWidth() test above keeps it from
        // dividing by zero.
        r.processedView.frames = uint32_t(a.m_workBuffer.size() / a.FrameWidth());
        // The processed signal is rewritten in place by each resynthesis: its content keys the columns.
        uint64_t h = a.m_workBuffer.size();
        // The stride bounds the hashing cost: a buffer of 40960 elements is read in steps of 10,
        // which makes 4096 reads, while one below 8192 is read in full.
        const size_t stride = std::max<size_t>(1, a.m_workBuffer.size() / 4096);
        for (size_t i = 0; i < a.m_workBuffer.size(); i += stride)
            h = h * 1099511628211ull + a.m_workBuffer[i];
        r.soundKey ^= h;
    }
    if (r.kind == SpectroKind::Wavelet) {
        // A new sound (another rate) or new settings rebuild the kernels.
        if (!bank.Build(a.m_nSampleRate, waveletSettings) || bank.Bands() < 2)
            return false;
        // The request keeps a pointer to the caller's bank, so the bank must outlive the request
        // and must not be rebuilt while it is in use.
        r.wavelet = &bank;
        r.phaseMode = s.TwoChannelWavelet != 0 && a.m_nChannels == 2;
    }
    return true;
}

SpectrogramResult DrawSpectrogramBand(QImage& image, CSpectrogramColumnCache& cache,
                                      const SpectrogramPaint& p)
{
    SpectrogramResult result;
    const CAnalysisPaneSettings& s = *p.settings;
    const int W = std::min(p.curveWidth, image.width());
    // Painting starts at column 1, so fewer than two columns leave nothing to draw.
    if (W < 2 || p.last <= p.first || s.SpectroMode == 0)
        return result;
    const SpectroBand band =
        ComputeSpectroBand(s.Size, s.Position, p.curveHeight, p.curveBottom, s.SecondHarmonic != 0);
    if (band.height <= 0)
        return result;

    // The column spectra: column c analyses the frame at grid column g0 + c.
    const double step = double(p.last - p.first) / W;
    const int64_t g0 = CSpectrogramColumnCache::GridColumnOf(p.first, step);
    // Has to run before any Column() call below, with the same g0. The count it returns goes to
    // the caller.
    result.computed = cache.Fill(p.request, step, g0, W);

    const SpectroRowMap map =
        BuildSpectroRowMap(p.request.kind, band, s.SpectroFMin, s.SpectroFMax, p.request.HalfBins(),
                           p.request.Bins(), p.request.rate, s.Enhancement, s.ZeroTreshold, s.MultFactor);
    const int rows = int(map.rows.size());
    // Distance from a frame's first sample to its centre, used to match highlights. With fftSize
    // 1024, a column at position 5000 is compared as sample 5512.
    const int half = p.request.kind == SpectroKind::Wavelet && p.request.wavelet
                         ? p.request.wavelet->KernelLength(2) / 2
                         : p.request.fftSize / 2;
    const int yMin = std::max(0, band.top), yMax = std::min(image.height(), band.bottom);
    // Taken once before the parallel loop, because bits() may detach the image's data. The pixels
    // are written as QRgb, so the image must have a 32-bit format.
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    // From right to left, column 0 would land on x = W, outside the W columns; columns 1 to W - 1
    // map to W - 1 down to 1.
    auto columnX = [&](int c) { return s.RightToLeft ? W - c : c; };

    // Rows of every column, in parallel: each column writes its own pixels only.
    constexpr int kBlock = 32;
    // The block count is rounded up: 100 columns make 4 blocks, the last covering 96 to 99.
    ParallelFor((W + kBlock - 1) / kBlock, [&](int b) {
        const int begin = std::max(1, b * kBlock), end = std::min(W, (b + 1) * kBlock);
        for (int c = begin; c < end; ++c) {
            const SpectroColumn* column = cache.Column(g0 + c);
            const int x = columnX(c);
            if (!column || x < 0 || x >= image.width() || column->levels.empty())
                continue;
            const SpectroHighlightSpan* hl = nullptr;
            const uint32_t centre = column->position + uint32_t(half);
            // The search does not stop at the first hit, so the last matching span decides; if
            // that one is off, the column keeps its normal colours. The side matters for stereo
            // sounds only.
            for (const SpectroHighlightSpan& h : p.highlights)
                if (h.start <= centre && centre <= h.end && (!p.stereo || h.side == p.selectedChannel))
                    hl = &h;
            const int16_t* spectrum = column->levels.data();
            for (int r = 0; r < rows; ++r) {
                const int y = band.RowY(r);
                if (y < yMin || y >= yMax)
                    continue;
                const int level = map.Level(spectrum, r);
                const COLORREF colour = hl && hl->on ? SpectroHighlightColor(hl->color, level)
                                                     : SpectroLevelColor(s.SpectroMode, level);
                reinterpret_cast<QRgb*>(bits + y * stride)[x] = ToRgb(colour);
            }
        }
    });
    result.painted = true;

    const SpectroFrequencySpan span = BandFrequencySpan(band, s.SpectroFMin, s.SpectroFMax, p.request.rate);
    QPainter painter(&image);
    painter.setClipRect(QRect(0, yMin, image.width(), std::max(0, yMax - yMin)));
    if (p.request.formants) {
        std::vector<FORMANT> raw(static_cast<size_t>(W));
        for (int c = 0; c < W; ++c) {
            // Column 0 borrows the formants of column 1, so the median does not start on an empty
            // entry.
            const SpectroColumn* column = cache.Column(g0 + std::max(c, 1));
            if (column)
                raw[size_t(c)] = column->formant;
        }
        result.formants = MedianFormants(raw, s.FormantMedianOrder);
        for (int k = 0; k < 4; ++k) {
            if (!s.ShowFormant[k])
                continue;
            const QColor colour(ToRgb(s.FormantColor[k]));
            for (int c = 1; c < W; ++c) {
                // Placed in the band's own frequency span, measured from the band's bottom.
                const int y = SpectroFrequencyY(band, span, result.formants[size_t(c)].Frequency(k));
                if (y < 0)
                    continue;
                const int x = columnX(c);
                // A 3 by 3 mark that ends at the column's own x; the painter's clip cuts it at the
                // band's edges.
                painter.fillRect(QRect(x - 2, y - 1, 3, 3), colour);
            }
        }
    }
    if (p.request.peaks) {
        // The harmonic sieve over all columns, then three blue pixels per retained peak.
        std::vector<HARMONIC> entries(size_t(W) * kHarmonicPeakCapacity);
        for (int c = 1; c < W; ++c) {
            const SpectroColumn* column = cache.Column(g0 + c);
            if (column)
                std::copy_n(column->peaks.begin(),
                            std::min<size_t>(column->peaks.size(), kHarmonicPeakCapacity),
                            entries.begin() + ptrdiff_t(c) * kHarmonicPeakCapacity);
        }
        // Never below 1 ms. One second shown over 500 columns gives 2 ms per column.
        const double msPerColumn = std::max(1.0, double(p.last - p.first) * 1000.0 /
                                                     (double(W) * std::max<uint32_t>(p.request.rate, 1)));
        SelectHarmonicPeaks(entries.data(), unsigned(W), kHarmonicPeakCapacity, msPerColumn,
                            p.request.peakSettings);
        const QRgb blue = qRgb(0, 0, 255);
        for (int c = 1; c < W; ++c) {
            const int x = columnX(c);
            if (x < 0 || x >= image.width())
                continue;
            const HARMONIC* h = entries.data() + ptrdiff_t(c) * kHarmonicPeakCapacity;
            for (int i = 0; i < kHarmonicPeakCapacity && h[i].frequency != 0; ++i) {
                // After the selection, entries with level 0 are passed over without ending the
                // list.
                if (h[i].level == 0)
                    continue;
                const int y = SpectroFrequencyY(band, span, h[i].frequency);
                // The three pixels go upwards from y. setPixel ignores the painter's clip, so each
                // row is tested against the band here.
                for (int dy = 0; dy <= 2 && y >= 0; ++dy)
                    if (y - dy >= yMin && y - dy < yMax)
                        image.setPixel(x, y - dy, blue);
            }
        }
    }
    return result;
}
