// The analysis pane's spectrogram band and the per-range Fo settings drawn on it; the repaint
// requests of the marks and the time band.
#include <QCursor>
#include <algorithm>

#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "display/tracking_rect.h"
#include "display/ui/pane_paint_context.h"
#include "display/ui/analysis_pane.h"

int CAnalysisPane::GetSpectroArea(int& left, int& right, int& top, int& bottom)
{
    Layout();
    left = 32;
    right = m_geometry.CurveWidth + 32;
    top = kScrollBand;
    bottom = kScrollBand + Size * m_geometry.CurveHeight / 100;
    return 1;
}

void CQuavelonView::SetCursorToClientPoint(QWidget* window, int x, int y)
{
    if (window)
        QCursor::setPos(window->mapToGlobal(QPoint(x, y)));
}

int CAnalysisPane::AddTrackingSelectionFromRect(int x1, int y1, int x2, int y2, int method, int presetKind)
{
    if (!GetMainFrame() || !m_pDocument)
        return 0;
    Layout();
    const ValueAxes axes = MakeContext().Axes(0);
    TrackingRect rect;
    rect.begin = PixelToSample(x1);
    rect.end = PixelToSample(x2);
    rect.lowFrequency = uint32_t(std::max(0, YToSpectroFrequency(axes, y1)));
    rect.highFrequency = uint32_t(std::max(0, YToSpectroFrequency(axes, y2)));
    // The corners as drawn, in order (QRect::normalized would move a reversed rectangle's edges).
    HarmoRect = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
    const int rank = ::AddTrackingSelectionFromRect(m_pDocument->m_audio, rect, method, presetKind);
    if (rank > 0) {
        const TRACKINGSELECTION& r = m_pDocument->m_audio.m_trackingSelections.back();
        LastRectBegin = uint32_t(r.StartIndex);
        LastRectEnd = uint32_t(r.EndIndex);
        LastRectLow = uint32_t(r.BottomFrequency);
        LastRectHigh = uint32_t(r.TopFrequency);
    }
    return rank;
}

void CAnalysisPane::MoveMarkToCursor(int index)
{
    if (!m_pDocument || index < 0)
        return;
    std::vector<SEGMENTATION>& marks = m_pDocument->m_audio.SegmentationMarks;
    if (size_t(index) >= marks.size())
        return;
    marks[size_t(index)].position = int32_t(m_nCursorSample);
    std::stable_sort(marks.begin(), marks.end(), [](const SEGMENTATION& a, const SEGMENTATION& b) {
        return uint32_t(a.position) < uint32_t(b.position);
    });
    // The marks are painted over the picture: a repaint from the backing image moves the line.
    update();
}

void CAnalysisPane::RedrawTimeAxis()
{
    Layout();
    update(QRect(0, m_geometry.CurveBottom(), width(), m_geometry.BottomBand));
}

void CAnalysisPane::OnUpdate(const QRect* hint)
{
    if (hint)
        update(*hint);
    else
        update();
}
