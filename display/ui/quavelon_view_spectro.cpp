// The analysis pane's spectrogram passes besides the column pass: the request of a paint, the pass
// interpolated between the stored per-frame spectra, the live column of a recording and the
// read-back of a painted level.
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

#include "app/ui/quavelon_doc.h"
#include "audio_io/ui/page_record.h"
#include "display/spectrogram_colors.h"
#include "display/spectrogram_passes.h"
#include "display/ui/quavelon_view.h"
#include "display/ui/render_spectrogram.h"

namespace {
QRgb ToRgb(COLORREF c)
{
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
COLORREF ToColorref(QRgb c)
{
    return COLORREF(qRed(c)) | (COLORREF(qGreen(c)) << 8) | (COLORREF(qBlue(c)) << 16);
}
} // namespace

bool CQuavelonView::MakeSpectrogramPaint(uint32_t begin, uint32_t end, SpectrogramPaint& paint)
{
    CAudioBuffer& a = m_pDocument->m_audio;
    if (!MakeSpectroPassRequest(a, *this, m_waveletBank, m_waveletSettings, paint.request))
        return false;
    paint.request.origin = begin;
    paint.settings = this;
    paint.curveWidth = m_geometry.CurveWidth;
    paint.curveHeight = m_geometry.CurveHeight;
    paint.curveBottom = m_geometry.CurveBottom();
    paint.first = begin;
    paint.last = end;
    paint.stereo = a.m_nChannels == 2;
    paint.selectedChannel = int(a.m_nAnalysisChannel);
    paint.highlights.clear();
    for (const HIGHLIGHT& h : a.m_highlights)
        paint.highlights.push_back(SpectroHighlightSpan{uint32_t(h.StartIndex), uint32_t(h.EndIndex),
                                                        int(h.StereoSide), h.SpectroColor, h.SpectroOn != 0});
    return true;
}

void CQuavelonView::KeepSpectroImage(uint32_t begin, uint32_t end)
{
    const SpectroBand band = ComputeSpectroBand(Size, Position, m_geometry.CurveHeight,
                                                m_geometry.CurveBottom(), SecondHarmonic != 0);
    const int top = std::max(0, band.top), bottom = std::min(m_curveImage.height(), band.bottom);
    const int width = std::min(m_geometry.CurveWidth, m_curveImage.width());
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
    m_spectroSpanLow = span.low + perRow * (band.bottom - bottom);
    m_spectroSpanHigh = span.high - perRow * (top - band.top);
}

int CQuavelonView::GetSpectroLevel(uint32_t sampleOffset, double frequency) const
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

bool CQuavelonView::DrawInterpolatedSpectrogram(uint32_t begin, uint32_t end)
{
    CAudioBuffer& a = m_pDocument->m_audio;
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
    const uint32_t channel = a.m_nChannels == 2 ? std::min<uint32_t>(a.m_nAnalysisChannel, 1) : 0;
    const uint32_t hop = a.m_nHop;
    const std::vector<int> levels =
        InterpolatedSpectroLevels(map, W, begin, end, hop, [&](uint32_t t, uint32_t& position) {
            position = t * hop;
            return a.RecordSpectrum(t, channel);
        });
    a.ReleaseAnalysisWindows();
    const int rows = int(map.rows.size());
    const int yMin = std::max(0, band.top), yMax = std::min(m_curveImage.height(), band.bottom);
    for (int c = 1; c < W; ++c) {
        const int x = RightToLeft ? W - c : c;
        if (x < 0 || x >= m_curveImage.width())
            continue;
        for (int r = 0; r < rows; ++r) {
            const int level = levels[size_t(c) * size_t(rows) + size_t(r)];
            const int y = band.RowY(r);
            if (level >= 0 && y >= yMin && y < yMax)
                m_curveImage.setPixel(x, y, ToRgb(SpectroLevelColor(SpectroMode, level)));
        }
    }
    return true;
}

void CQuavelonView::DrawLiveSpectrogram(int previous, int column, const int16_t* spectrum, unsigned fftSize)
{
    if (SpectroMode == 0 || previous == column || !spectrum || fftSize < 4 || m_curveImage.isNull())
        return;
    const CAudioBuffer& a = m_pDocument->m_audio;
    const bool looping = a.m_nRecordMode == RECORDMODE_LOOP;
    const int W = std::min(m_geometry.CurveWidth, m_curveImage.width());
    const SpectroBand band =
        ComputeSpectroBand(Size, Position, m_geometry.CurveHeight, m_geometry.CurveBottom(), false);
    if (W < 2 || band.height <= 0)
        return;
    const int half = int(fftSize / 2);
    const SpectroRowMap map =
        BuildSpectroRowMap(SpectroKind::Fourier, band, SpectroFMin, SpectroFMax, half, half, a.m_nSampleRate,
                           Enhancement, ZeroTreshold, MultFactor);
    const std::vector<COLORREF> colours = LiveSpectroColumnColours(map, SpectroMode, spectrum);
    const int yMin = std::max(0, band.top), yMax = std::min(m_curveImage.height(), band.bottom);
    if (looping && yMax > yMin) {
        // The display scrolls: the band moves one pixel left and the new column fills the right edge.
        QPainter p(&m_curveImage);
        const QImage strip = m_curveImage.copy(1, yMin, W - 1, yMax - yMin);
        p.drawImage(0, yMin, strip);
    }
    const int x = LiveSpectroColumnX(column, W, RightToLeft != 0, looping);
    if (x < 0 || x >= m_curveImage.width())
        return;
    for (int r = 0; r < int(colours.size()); ++r) {
        const int y = band.RowY(r);
        if (y >= yMin && y < yMax)
            m_curveImage.setPixel(x, y, ToRgb(colours[size_t(r)]));
    }
    m_nLastLiveColumn = column;
    update();
}

void CQuavelonView::OnFilePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QImage image = grab().toImage();
    QPainter painter;
    if (image.isNull() || !painter.begin(&printer))
        return;
    const QRect page = painter.viewport();
    const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    painter.setWindow(image.rect());
    painter.drawImage(0, 0, image);
    painter.end();
}
