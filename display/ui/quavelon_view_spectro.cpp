// The analysis pane's spectrogram passes besides the column pass: the request of a paint, the pass
// interpolated between the stored per-frame spectra, the live column of a recording and the
// read-back of a painted level.
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "display/ui/pane_printing.h"
#include <algorithm>

#include "analysis/transforms.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "audio_io/record_format.h"
#include "display/spectrogram_colors.h"
#include "display/spectrogram_passes.h"
#include "display/ui/analysis_pane.h"
#include "display/ui/render_spectrogram.h"
#include "display/ui/render_value_scales.h"
#include "app/ui/wave_view.h"
#include "platform/message_box.h"

namespace {
// Shared by all views, like the two hooks below. A result of true means the hook has dealt with
// the phase curve and ComputeChannelPhaseCurve stops there.
std::function<bool(CQuavelonView&, bool)>& ChannelPhaseHook()
{
    static std::function<bool(CQuavelonView&, bool)> hook;
    return hook;
}
std::function<void(CQuavelonView&, QPainter&)>& EegTrackPainter()
{
    static std::function<void(CQuavelonView&, QPainter&)> painter;
    return painter;
}
std::function<void(CQuavelonDoc&, uint32_t, int)>& EegPointerHook()
{
    static std::function<void(CQuavelonDoc&, uint32_t, int)> hook;
    return hook;
}
// A COLORREF holds red in its lowest byte, a QRgb holds blue there, so the channels have to be
// swapped: 0x000000FF is pure red and becomes 0xFFFF0000, with qRgb adding full opacity.
QRgb ToRgb(COLORREF c)
{
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
// The inverse of ToRgb; alpha is dropped because a COLORREF has no place for it.
COLORREF ToColorref(QRgb c)
{
    return COLORREF(qRed(c)) | (COLORREF(qGreen(c)) << 8) | (COLORREF(qBlue(c)) << 16);
}
} // namespace

// Needs a document, which it does not check. On false the caller must not use paint, as the fields
// below have not been filled.
bool CAnalysisPane::MakeSpectrogramPaint(uint32_t begin, uint32_t end, SpectrogramPaint& paint)
{
    CAudioBuffer& a = m_pDocument->m_audio;
    if (!MakeSpectroPassRequest(a, *this, m_waveletBank, m_waveletSettings, paint.request))
        return false;
    // Set after MakeSpectroPassRequest, which is handed the same request to fill.
    paint.request.origin = begin;
    paint.settings = this;
    paint.curveWidth = m_geometry.CurveWidth;
    paint.curveHeight = m_geometry.CurveHeight;
    paint.curveBottom = m_geometry.CurveBottom();
    paint.first = begin;
    paint.last = end;
    paint.stereo = a.m_nChannels == 2;
    paint.selectedChannel = int(a.m_nAnalysisChannel);
    // The caller may pass a paint that was used before; without the clear its old spans would
    // remain in front of the new ones.
    paint.highlights.clear();
    for (const HIGHLIGHT& h : a.m_highlights)
        paint.highlights.push_back(SpectroHighlightSpan{uint32_t(h.StartIndex), uint32_t(h.EndIndex),
                                                        int(h.StereoSide), h.SpectroColor, h.SpectroOn != 0});
    return true;
}

// Keeps a copy of the band as it stands in m_curveImage, together with its sample count and
// frequency span, for GetSpectroLevel to read later. It therefore has to run while the picture
// still holds the spectrogram to be read.
void CAnalysisPane::KeepSpectroImage(uint32_t begin, uint32_t end)
{
    const SpectroBand band = ComputeSpectroBand(Size, Position, m_geometry.CurveHeight,
                                                m_geometry.CurveBottom(), SecondHarmonic != 0);
    const int top = std::max(0, band.top), bottom = std::min(m_curveImage.height(), band.bottom);
    const int width = std::min(m_geometry.CurveWidth, m_curveImage.width());
    // A null image is the sign for "nothing to read": GetSpectroLevel then returns 0 instead of
    // reading an older picture.
    if (bottom <= top || width <= 0 || end <= begin) {
        m_spectroImage = QImage();
        return;
    }
    m_spectroImage = m_curveImage.copy(0, top, width, bottom - top);
    m_nSpectroShownSamples = end - begin;
    const SpectroFrequencySpan span =
        BandFrequencySpan(band, SpectroFMin, SpectroFMax, m_pDocument->m_audio.m_nSampleRate);
    // A band cut by the image's top shows the lower part of its span.
    const double perRow = (span.high - span.low) / std::max(1, band.height);
    // Each end of the span moves inward by the rows cut off there. For a band of 200 rows that
    // starts at row -20 and spans 0 to 5000 Hz, perRow is 25 and 20 rows are lost above, so the
    // high end becomes 5000 - 25 * 20 = 4500 Hz.
    m_spectroSpanLow = span.low + perRow * (band.bottom - bottom);
    m_spectroSpanHigh = span.high - perRow * (top - band.top);
}

// Finds the level from the colour of the kept picture, not from the spectra, so the answer is as
// coarse as the painted pixels. The colour is decoded with the current SpectroMode, which has to
// be the mode the picture was painted in.
int CAnalysisPane::GetSpectroLevel(uint32_t sampleOffset, double frequency) const
{
    if (SpectroMode == 0 || m_spectroImage.isNull())
        return 0;
    int gx = 0, gy = 0;
    if (!SpectroImagePoint(m_spectroImage.width(), m_spectroImage.height(), m_nSpectroShownSamples,
                           SpectroFrequencySpan{m_spectroSpanLow, m_spectroSpanHigh}, sampleOffset, frequency,
                           gx, gy))
        return 0;
    return SpectroLevelFromColour(SpectroMode, ToColorref(m_spectroImage.pixel(gx, gy)));
}

bool CAnalysisPane::DrawInterpolatedSpectrogram(uint32_t begin, uint32_t end)
{
    CAudioBuffer& a = m_pDocument->m_audio;
    // Interpolation needs two stored records to work between. The windows are built before the
    // first RecordSpectrum call, and record 0 is tried as a test before any drawing is prepared.
    if (!a.HasSound() || a.m_nFrameRecords < 2 || a.m_nHop == 0 || end <= begin ||
        !a.BuildAnalysisWindows() || !a.RecordSpectrum(0))
        return false;
    const int W = std::min(m_geometry.CurveWidth, m_curveImage.width());
    const SpectroBand band = ComputeSpectroBand(Size, Position, m_geometry.CurveHeight,
                                                m_geometry.CurveBottom(), SecondHarmonic != 0);
    const int half = std::max(2, a.m_nFrameSetSize / 2);
    if (W < 2 || band.height <= 0)
        return false;
    const SpectroRowMap map =
        BuildSpectroRowMap(SpectroKind::Fourier, band, SpectroFMin, SpectroFMax, half, half, a.m_nSampleRate,
                           Enhancement, ZeroTreshold, MultFactor);
    // Any channel number above 1 is read as the second channel of a stereo sound; other sounds use
    // channel 0.
    const uint32_t channel = a.m_nChannels == 2 ? std::min<uint32_t>(a.m_nAnalysisChannel, 1) : 0;
    const uint32_t hop = a.m_nHop;
    // The callback supplies the spectrum of record t and its sample position, which is t times the
    // hop: with a hop of 256, record 3 stands at sample 768.
    const std::vector<int> levels =
        InterpolatedSpectroLevels(map, W, begin, end, hop, [&](uint32_t t, uint32_t& position) {
            position = t * hop;
            return a.RecordSpectrum(t, channel);
        });
    a.ReleaseAnalysisWindows();
    const int rows = int(map.rows.size());
    const int yMin = std::max(0, band.top), yMax = std::min(m_curveImage.height(), band.bottom);
    // Starts at 1 because the mirrored place of column 0 would be W, one past the last column.
    // With W at 800 and RightToLeft on, c = 1 lands on 799 and c = 799 on 1.
    for (int c = 1; c < W; ++c) {
        const int x = RightToLeft ? W - c : c;
        if (x < 0 || x >= m_curveImage.width())
            continue;
        for (int r = 0; r < rows; ++r) {
            // The levels are stored column by column: with 100 rows, row 5 of column 2 is entry
            // 205. A negative level paints nothing and leaves the pixel already in the picture.
            const int level = levels[size_t(c) * size_t(rows) + size_t(r)];
            const int y = band.RowY(r);
            if (level >= 0 && y >= yMin && y < yMax)
                m_curveImage.setPixel(x, y, ToRgb(SpectroLevelColor(SpectroMode, level)));
        }
    }
    return true;
}

// Needs a document, and a spectrum of at least fftSize / 2 values. Equal previous and column mean
// that the recording has not reached a new pixel, so there is nothing to add.
void CAnalysisPane::DrawLiveSpectrogram(int previous, int column, const int16_t* spectrum, unsigned fftSize)
{
    if (SpectroMode == 0 || previous == column || !spectrum || fftSize < 4)
        return;
    const CAudioBuffer& a = m_pDocument->m_audio;
    const bool looping = a.m_nRecordMode == RECORDMODE_LOOP && !m_bLiveInPlace;
    const int W = std::max(1, m_geometry.CurveWidth);
    const int imageHeight = std::max(1, m_geometry.ClientHeight);
    const SpectroBand band =
        ComputeSpectroBand(Size, Position, m_geometry.CurveHeight, m_geometry.CurveBottom(), false);
    if (W < 2 || band.height <= 0)
        return;
    // A resized pane starts with an empty image, so the columns drawn at the old size are lost.
    // The transparent fill lets the pane show through where no column has been drawn yet.
    if (m_liveSpectroImage.size() != QSize(W, imageHeight)) {
        m_liveSpectroImage = QImage(W, imageHeight, QImage::Format_ARGB32);
        m_liveSpectroImage.fill(Qt::transparent);
    }
    const int half = int(fftSize / 2);
    const SpectroRowMap map =
        BuildSpectroRowMap(SpectroKind::Fourier, band, SpectroFMin, SpectroFMax, half, half, a.m_nSampleRate,
                           Enhancement, ZeroTreshold, MultFactor);
    const std::vector<COLORREF> colours = LiveSpectroColumnColours(map, SpectroMode, spectrum);
    const int yMin = std::max(0, band.top), yMax = std::min(imageHeight, band.bottom);
    // The strip is a separate copy, because drawing an image onto itself with overlap could read
    // pixels already overwritten. Source mode replaces the target pixels; the default mode would
    // blend, and old columns would stay visible under transparent ones.
    if (looping && yMax > yMin) {
        // The display scrolls: the band moves one pixel left and the new column fills the right edge.
        const QImage strip = m_liveSpectroImage.copy(1, yMin, W - 1, yMax - yMin);
        QPainter p(&m_liveSpectroImage);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, yMin, strip);
    }
    // The column may fall outside the image, and then neither m_nLastLiveColumn nor the pane is
    // updated.
    const int x = LiveSpectroColumnX(column, W, RightToLeft != 0, looping);
    if (x < 0 || x >= W)
        return;
    for (int r = 0; r < int(colours.size()); ++r) {
        const int y = band.RowY(r);
        if (y >= yMin && y < yMax)
            m_liveSpectroImage.setPixel(x, y, ToRgb(colours[size_t(r)]));
    }
    m_nLastLiveColumn = column;
    update();
}

// Computes the spectrum of one window of the running take and passes it on to DrawLiveSpectrogram.
// False means that no spectrum could be made, for instance because the take is still too short;
// true says it was computed, not that a pixel was drawn.
bool CAnalysisPane::DrawLiveSpectrogramFrame(int previous, int column, uint32_t position, uint32_t available)
{
    if (SpectroMode == 0 || !m_pDocument)
        return false;
    const CAudioBuffer& a = m_pDocument->m_audio;
    if (!a.Samples() || a.FrameWidth() == 0 || a.m_nSampleRate == 0)
        return false;
    // The transform length is a power of two between 4 and 4096, the limits set by the exponents 2
    // and 12; an exponent of 10 gives 1024.
    const int n = 1 << std::clamp<int>(Log2Ceil(std::max<uint32_t>(a.m_nSpectrumSize, 4)), 2, 12);
    // Only the frames the take holds so far are read.
    PcmChannelView view = a.ChannelView(a.m_nChannels > 1 ? std::min<uint32_t>(a.m_nAnalysisChannel, 1) : 0);
    view.frames =
        uint32_t(std::min<uint64_t>({available, a.m_nValidFrames, a.m_dwDataSize / a.FrameWidth()}));
    // The sum is formed in 64 bits so that a position near the 32-bit limit cannot wrap round and
    // pass the test. With 5000 frames and n = 1024, the last position accepted is 3976.
    if (uint64_t(position) + uint64_t(n) > view.frames)
        return false;
    // The window table is kept between frames and rebuilt just when its length or type changes,
    // since this runs for every new live column.
    if (m_liveWindow.size() != size_t(n) || m_nLiveWindowIndex != a.WindowType) {
        m_liveWindow.assign(size_t(n), 1.0);
        BuildWindowTable(a.WindowType, m_liveWindow);
        m_nLiveWindowIndex = a.WindowType;
    }
    // n / 2 values, the count DrawLiveSpectrogram derives again from the fftSize it is given.
    m_liveSpectrum.assign(size_t(n / 2), 0);
    FourierColumnSpectrum(view, m_liveWindow, position, m_liveSpectrum, m_liveWork);
    DrawLiveSpectrogram(previous, column, m_liveSpectrum.data(), unsigned(n));
    return true;
}

void CAnalysisPane::ClearLiveSpectrogram()
{
    m_liveSpectroImage = QImage();
    m_nLastLiveColumn = 0;
    update();
}

// The grid is optional: a caller that already has the scales passes them in, and with null they
// are computed here.
void CAnalysisPane::PaintLiveSpectrogram(QPainter& painter, const ValueScaleSet* grid) const
{
    if (m_liveSpectroImage.isNull() || SpectroMode == 0)
        return;
    // A recording made in place scrolls with the pane's content, while the other live display
    // stays at the margin. With a margin of 60 and a scroll offset of 200, the in-place image
    // starts at -140.
    const int origin = m_geometry.LeftMargin - (m_bLiveInPlace ? m_geometry.ScrollOffset : 0);
    painter.drawImage(QPoint(origin, 0), m_liveSpectroImage);
    // The live columns cover the grid lines of the scales across the band: they are drawn again.
    const SpectroBand band =
        ComputeSpectroBand(Size, Position, m_geometry.CurveHeight, m_geometry.CurveBottom(), false);
    if (band.height <= 0)
        return;
    // The tracking method is taken from the settings in force at the first shown sample; 0 stands
    // in when there is no sound to ask.
    const int method = m_pAnalysis && m_pAnalysis->HasSound()
                           ? m_pAnalysis->SettingsAt(m_geometry.ShownBegin).FZeroTracking
                           : 0;
    const PanePaintContext context = MakeContext();
    painter.save();
    // Translated before clipping, so the clip and the grid are both given in the coordinates of
    // the live image. IntersectClip keeps whatever clip the caller had set.
    painter.translate(origin, 0);
    painter.setClipRect(QRect(0, band.top, m_liveSpectroImage.width(), band.height), Qt::IntersectClip);
    DrawValueScaleGrid(painter, context, grid ? *grid : ComputeValueScales(context, method), 0,
                       m_liveSpectroImage.width());
    painter.restore();
}

// Builds its own wavelet bank from a copy of the settings with fixedLength set, so the pane's
// m_waveletBank and m_waveletSettings stay untouched. An empty result means that no curve could be
// made: a phase difference here needs a rate and at least two bands.
std::vector<int> CAnalysisPane::PhaseCurveOfChannels(const PcmChannelView& left, const PcmChannelView& right,
                                                     uint32_t rate, uint32_t begin, uint32_t end) const
{
    WaveletSettings settings = m_waveletSettings;
    settings.fixedLength = 1;
    CWaveletBank bank;
    if (rate == 0 || !bank.Build(rate, settings) || bank.Bands() < 2)
        return {};
    return ChannelPhaseDifferenceCurve(bank, left, right, begin, end, m_geometry.CurveWidth,
                                       m_waveletSettings.firstPhaseFreq, m_waveletSettings.secondPhaseFreq);
}

void CQuavelonView::SetChannelPhaseHook(std::function<bool(CQuavelonView&, bool)> hook)
{
    ChannelPhaseHook() = std::move(hook);
}

// The curve is emptied first, so each early return that follows leaves no curve of an earlier
// sound behind. An installed hook is asked before the built-in calculation, which handles two
// channels of two-byte samples.
void CAnalysisPane::ComputeChannelPhaseCurve(bool singleTake)
{
    m_channelPhaseCurve.clear();
    if (!m_pDocument)
        return;
    if (ChannelPhaseHook() && ChannelPhaseHook()(*this, singleTake))
        return;
    const CAudioBuffer& a = m_pDocument->m_audio;
    if (a.m_nChannels != 2 || a.m_nBytesPerSample != 2 || !a.Samples() || a.m_nSampleRate == 0)
        return;
    uint32_t begin = 0, end = 0;
    GetDisplayRange(begin, end);
    m_channelPhaseCurve =
        PhaseCurveOfChannels(a.ChannelView(0), a.ChannelView(1), a.m_nSampleRate, begin, end);
    // The range is stored with the curve, because DrawChannelPhaseCurve refuses to draw it over
    // any other range.
    m_nPhaseCurveBegin = begin;
    m_nPhaseCurveEnd = end;
}

void CAnalysisPane::DrawChannelPhaseCurve(uint32_t begin, uint32_t end)
{
    const int W = std::min(m_geometry.CurveWidth, m_curveImage.width());
    // A curve computed for another width or range would have its points in the wrong places, so it
    // is skipped, not stretched. The size test also covers the empty curve.
    if (m_channelPhaseCurve.size() != size_t(m_geometry.CurveWidth) || begin != m_nPhaseCurveBegin ||
        end != m_nPhaseCurveEnd || W < 2)
        return;
    const SpectroBand band = ComputeSpectroBand(Size, Position, m_geometry.CurveHeight,
                                                m_geometry.CurveBottom(), SecondHarmonic != 0);
    if (band.height <= 0)
        return;
    // 0 at the band's middle; a difference of 2 pi (about 6) reaches the band's edge.
    const int middle = band.top + band.height / 2;
    // Seven units fit on each side of the middle: in a band of 140 rows a unit is 10 rows, and a
    // difference of 6.28 lies 62 rows from the middle. Positive values go upwards, as they are
    // subtracted from y.
    const double perUnit = band.height / 14.0;
    QPainter p(&m_curveImage);
    p.setClipRect(QRect(0, band.top, W, band.height));
    p.setPen(QPen(QColor(Qt::red), 1));
    QPoint previous;
    for (int c = 1; c < W; ++c) {
        const int x = RightToLeft ? W - c : c;
        const QPoint point(x, middle - int(m_channelPhaseCurve[size_t(c)] * perUnit));
        // The first point has no predecessor, so it just sets the start of the line.
        if (c > 1)
            p.drawLine(previous, point);
        previous = point;
    }
}

void CAnalysisPane::OnFilePrint()
{
    // The direct path: the print dialog, then the pane's pictures with the Print page's options.
    QPrinter printer(QPrinter::HighResolution);
    // The printer is prepared before the dialog is created on it, so the dialog opens with these
    // settings and the user's changes come last.
    PreparePrinter(PanePrintState(*this).s, printer);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintPaneDirect(*this, printer);
}

void CQuavelonView::SetEegPointerHook(std::function<void(CQuavelonDoc&, uint32_t, int)> hook)
{
    EegPointerHook() = std::move(hook);
}

// Holding Ctrl suppresses the call, so the pointer can be moved without the EEG side following it.
void CAnalysisPane::NotifyEegPointer()
{
    if (EegPointerHook() && !CtrlHeld() && m_pDocument && m_pDocument->m_bEegLoaded)
        EegPointerHook()(*m_pDocument, m_nCursorSample, m_nCursorFrequency);
}

void CQuavelonView::SetEegTrackPainter(std::function<void(CQuavelonView&, QPainter&)> painter)
{
    EegTrackPainter() = std::move(painter);
}

void CAnalysisPane::PaintEegTracks(QPainter& painter)
{
    if (EegTrackPainter() && m_pDocument && m_pDocument->m_bEegLoaded) {
        // The save and restore keep any pen, clip or transform set by the installed painter out of
        // what is drawn afterwards.
        painter.save();
        EegTrackPainter()(*this, painter);
        painter.restore();
    }
}

// Brings two windows to the same time span by shortening the longer one, so that a second takes an
// equal share of the width in both. Spans are compared in seconds, since the two sounds may have
// different sample rates.
void CQuavelonView::AlignTimeScales()
{
    struct Window {
        CQuavelonView* view;
        CWaveView* layers;
        uint32_t begin, end, rate;
    };
    std::vector<Window> windows;
    if (CMainFrame* frame = GetMainFrame())
        for (CSplitFrame* split : frame->SplitFrames()) {
            CQuavelonView* view = split ? split->GetAnalysisView() : nullptr;
            CWaveView* layers = split ? split->GetLayerView() : nullptr;
            // A split lacking a pane or a document is passed over and does not count towards the
            // two windows.
            if (!view || !layers || !split->GetDocument())
                continue;
            Window w{view, layers, 0, 0, split->GetDocument()->m_audio.m_nSampleRate};
            view->GetDisplayRange(w.begin, w.end);
            windows.push_back(w);
        }
    // The rates are tested here because span divides by them; a rate of 0 gives the same message
    // as a wrong number of windows.
    if (windows.size() != 2 || windows[0].rate == 0 || windows[1].rate == 0) {
        qv::QvMessageBox(QStringLiteral("You need two windows to apply this function!"));
        return;
    }
    // The min makes a reversed range count as 0 seconds; a plain unsigned subtraction would wrap
    // to a huge span.
    const auto span = [](const Window& w) { return double(w.end - std::min(w.begin, w.end)) / w.rate; };
    Window& longer = span(windows[0]) > span(windows[1]) ? windows[0] : windows[1];
    const double shorter = std::min(span(windows[0]), span(windows[1]));
    // The layer pane keeps its first sample and shows the shorter span at its own rate.
    longer.layers->SetShownWidth(
        static_cast<uint32_t>(std::clamp(shorter * longer.rate + 0.5, 1.0, 4294967295.0)));
    longer.view->RefreshPane();
}
