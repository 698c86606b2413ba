// The analysis pane's part of the automatic segmentation: drawing the marks, curves and pauses, and
// the keys that move the selection between marks and delete them.
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <functional>

#include "app/ui/quavelon_doc.h"
#include "display/ui/analysis_pane.h"
#include "display/ui/render_segmentation.h"
#include "app/ui/wave_view.h"

namespace {

// Gives -1 when the pane has no layer view, so the callers need no null check of their own.
int CurrentLayer(const CWaveView* layers)
{
    return layers ? layers->m_nCurrentLayer : -1;
}

// One listener serves all panes. The static sits inside the function, so it is constructed on
// first use and does not depend on the start-up order of other globals.
std::function<void(const SCREENCOLUMN&)>& ColumnListener()
{
    static std::function<void(const SCREENCOLUMN&)> listener;
    return listener;
}

} // namespace

// Replaces the earlier listener; an empty function turns the notification off, as
// NotifyColumnListener tests for it.
void CQuavelonView::SetColumnListener(std::function<void(const SCREENCOLUMN&)> listener)
{
    ColumnListener() = std::move(listener);
}

void CAnalysisPane::NotifyColumnListener(int x)
{
    if (!ColumnListener() || !m_pDocument || m_pDocument->m_audio.m_nValidFrames == 0 || m_columns.size() == 0)
        return;
    // Turns a client x into a column index and holds it inside both the curve width and the stored
    // columns. With a width of 800 and 500 columns the upper bound is 499, so an x that maps to
    // 620 reports column 499. The inner max keeps the bound from falling to -1 at zero width,
    // which std::clamp does not allow with a lower bound of 0.
    const int column = std::clamp(x - m_geometry.LeftMargin + m_geometry.ScrollOffset, 0,
                                  std::max(0, std::min(m_geometry.CurveWidth, int(m_columns.size())) - 1));
    ColumnListener()(m_columns[size_t(column)]);
}

void CAnalysisPane::DrawSegmentationCurves(QPainter& painter, const PanePaintContext& context)
{
    if (!m_pDocument)
        return;
    const SegmentationPaint paint =
        MakeSegmentationPaint(m_pDocument->m_audio, m_analysisView, CurrentLayer(m_pLayerView));
    painter.save();
    // The clip starts at x 0, not at the left margin, and keeps the curves below the scroll band
    // and above the curve bottom. The max guards against a negative height in a very low pane.
    painter.setClipRect(
        QRect(0, kScrollBand, m_geometry.CurveWidth, std::max(0, m_geometry.CurveBottom() - kScrollBand)));
    ::DrawFoCheckMarks(painter, context, m_pDocument->m_audio.m_foCheckMarks, 0);
    ::DrawSegmentationCurves(painter, context, paint, 0);
    painter.restore();
}

void CAnalysisPane::DrawSegmentationMarkers(QPainter& painter, const PanePaintContext& context)
{
    if (!m_pDocument)
        return;
    const SegmentationPaint paint =
        MakeSegmentationPaint(m_pDocument->m_audio, m_analysisView, CurrentLayer(m_pLayerView));
    ::DrawSegmentationMarkers(painter, context, paint);
    ::DrawBandPassLimits(painter, context, paint);
}

// Returns false just for keys it does not handle. The five keys count as handled even when there
// is no document or shown range to act on.
bool CAnalysisPane::OnScreenSegmentKey(int key, bool ctrl)
{
    if (key != Qt::Key_Delete && key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Right &&
        key != Qt::Key_Left)
        return false;
    if (!m_pDocument)
        return true;
    CAudioBuffer& audio = m_pDocument->m_audio;
    uint32_t shownBegin = 0, shownEnd = 0;
    if (!ShownRange(shownBegin, shownEnd))
        return true;
    if (key == Qt::Key_Delete) {
        // The pane's own selection in samples (as the mark keys set it), else the layer pane's.
        int begin = int(m_nSelectionBegin), end = int(m_nSelectionEnd);
        // The pane's own selection wins: GetSelectionSamples is not called while there is one, so
        // it cannot overwrite begin and end. An empty or reversed range deletes nothing.
        if ((HasPaneSelection() || GetSelectionSamples(begin, end)) && end > begin)
            DeleteMarksInsideSelection(audio.SegmentationMarks, uint32_t(begin), uint32_t(end));
        audio.m_segmentation.settings.Lock = 1;
        RefreshCurveArea();
        return true;
    }
    MarkSelection selection{HasPaneSelection(), m_nSelectionBegin, m_nSelectionEnd};
    const std::vector<SEGMENTATION>& marks = audio.SegmentationMarks;
    switch (key) {
    case Qt::Key_Up:
        selection = GrowSelectionToScreenSegment(marks, shownBegin, shownEnd, selection, ctrl);
        break;
    case Qt::Key_Down:
        selection = ShrinkSelectionToScreenSegment(marks, shownBegin, shownEnd, selection, ctrl);
        break;
    case Qt::Key_Right:
        selection = SelectNextScreenSegment(marks, shownBegin, shownEnd, selection);
        break;
    // This is the Left key: the test at the top lets five keys through, and Delete has already
    // returned.
    default:
        selection = SelectPreviousScreenSegment(marks, shownBegin, shownEnd, selection);
        break;
    }
    // If no further segment is found, an inactive or empty result leaves the previous selection as
    // it was.
    if (selection.active && selection.end > selection.begin) {
        m_nSelectionBegin = selection.begin;
        m_nSelectionEnd = selection.end;
        m_bSelectionActive = 1;
        UpdateSelectionRect();
    }
    RefreshCurveArea();
    return true;
}
