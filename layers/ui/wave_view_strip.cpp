// The mouse on the layer pane's waveform strip: a press starts a new selection or grabs an edge or
// the whole of the shown one, a drag moves it and scrolls the view near the strip's ends, and the
// release hands the selection to the analysis pane and the Play page and plays it. Also the pieces
// the row editing shares with it: the pointer confinement, the segment cursor lines of the analysis
// pane, the quick row repaint and the deferred playback of a range.
#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>

#include "app/ui/link_registry.h"
#include "app/ui/links/avi_link.h"
#include "app/ui/links/play_link.h"
#include "app/ui/links/text_link.h"
#include "app/ui/links/transfer_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "app/ui/quavelon_view.h"
#include "layers/ui/layer_pane.h"

namespace {
CMainFrame* Frame()
{
    return GetMainFrame();
}

Qt::CursorShape StripCursor(int mode)
{
    switch (mode) {
    case CLayerPaneModel::STRIP_LEFT:
    case CLayerPaneModel::STRIP_RIGHT:
        return Qt::SizeHorCursor;
    case CLayerPaneModel::STRIP_MOVE:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}
} // namespace

QPoint CLayerPane::ConfinePoint(const QPoint& p) const
{
    if (m_rcConfine.isNull())
        return p;
    return QPoint(std::clamp(p.x(), m_rcConfine.left(), m_rcConfine.right()),
                  std::clamp(p.y(), m_rcConfine.top(), m_rcConfine.bottom()));
}

void CLayerPane::SetAnalysisSegmentCursors(int64_t a, int64_t b)
{
    if (m_pSplitFrame && m_pSplitFrame->GetAnalysisView())
        m_pSplitFrame->GetAnalysisView()->SetSegmentCursors(a, b);
}

void CLayerPane::RedrawLayerRowsQuick()
{
    // Only the rows, painted now, so that a dragged boundary follows the pointer at once.
    repaint(QRect(0, 0, width(), m_geometry.A()));
}

void CLayerPane::UpdatePlayPageTimes()
{
    UpdateSelectionSamples();
    if (auto* play = Frame() ? Link<IPlayPaneLink>() : nullptr)
        play->ShowSelectionTimes(m_nSelectionBegin, m_nSelectionEnd);
}

void CLayerPane::PlayRangeLater(uint32_t begin, uint32_t end, bool playVideo)
{
    if (!m_pDocument || end <= begin)
        return;
    QPointer<CQuavelonDoc> doc = m_pDocument;
    // After the mouse handler has returned: the playback loop runs inside the call.
    QTimer::singleShot(0, this, [doc, begin, end, playVideo] {
        if (!doc)
            return;
        if (auto* avi = Frame() ? Link<IAviPageLink>() : nullptr) {
            if (playVideo)
                avi->PlayVideoSegment(begin, end, 1.0);
            else
                avi->SeekVideoToPosition(begin, end, 1.0);
        }
        if (IPlayPaneLink* playback = Link<IPlayPaneLink>())
            playback->PlayDocumentRange(doc, begin, end);
    });
}

void CLayerPane::PressOnStrip(const QPoint& p, Qt::KeyboardModifiers modifiers)
{
    if (auto* play = Frame() ? Link<IPlayPaneLink>() : nullptr)
        play->ShowPlayPage();
    if (PickChannelAt(p.y(), modifiers & Qt::ShiftModifier))
        ApplyChannelChoice();
    const int mode = BeginStripSelection(p.x());
    m_bDragging = true;
    // The pointer stays in the strip, or in the chosen channel's half of a stereo strip.
    int top = 0, bottom = 0;
    SelectionExtent(top, bottom);
    m_rcConfine = QRect(QPoint(m_geometry.L(), top), QPoint(m_geometry.R(), bottom));
    setCursor(StripCursor(mode));
    update(m_geometry.Strip());
    UpdatePlayPageTimes();
}

void CLayerPane::MoveOnStrip(const QPoint& p, Qt::KeyboardModifiers modifiers)
{
    MoveStripSelection(p.x());
    if (const int scroll = StripAutoScroll(p.x(), modifiers & Qt::ShiftModifier)) {
        // The view scrolls under the selection, which keeps its sound; the dragged edge (or the
        // moved selection) then goes back under the pointer.
        UpdateSelectionSamples();
        ScrollTimeByLine(scroll);
        MoveStripSelection(p.x());
        StartRefreshTimer();
    }
    setCursor(StripCursor(m_nStripMode));
    UpdatePlayPageTimes();
    update(m_geometry.Strip());
    RedrawLayerRows();
}

void CLayerPane::ReleaseOnStrip(Qt::KeyboardModifiers modifiers)
{
    m_bDragging = false;
    m_nStripMode = STRIP_NEW;
    if (m_nSelectLeft > m_nSelectRight)
        std::swap(m_nSelectLeft, m_nSelectRight);
    if (m_nSelectLeft == m_nSelectRight)
        m_bSelectionActive = 0;
    UpdateSelectionSamples();
    StartRefreshTimer();
    unsetCursor();
    if (!m_pDocument || m_pDocument->m_audio.m_nValidFrames == 0)
        return;
    CQuavelonView* analysis = m_pSplitFrame ? m_pSplitFrame->GetAnalysisView() : nullptr;
    if (analysis && analysis->m_analysisView.Interpolate && m_bSelectionActive)
        m_pDocument->m_audio.ComputeFZeroSelection(
            FZERORANGE{0, int32_t(m_nSelectionBegin), int32_t(m_nSelectionEnd)});
    if (m_bRefresh) {
        if (analysis)
            analysis->RefreshPane();
        if (modifiers & Qt::ControlModifier) {
            ReopenDataFile();
            return;
        }
    }
    if (m_bPlayCursor && !m_pDocument->m_bEegLoaded && m_bSelectionActive)
        PlayRangeLater(m_nSelectionBegin, m_nSelectionEnd, true);
    UpdatePlayPageTimes();
    CMainFrame* frame = Frame();
    if (frame && m_nPageAtPress > 0 && frame->GetActivePageIndex() != m_nPageAtPress)
        frame->SetActivePage(m_nPageAtPress);
}

bool CLayerPane::ReopenDataFile()
{
    auto* transfer = Frame() ? Link<ITransferPaneLink>() : nullptr;
    if (!transfer || !m_pDocument)
        return false;
    // Only a data file that the save has just written is read back: when the save did not go
    // through, what is open stays.
    const QString before = m_pDocument->m_strDataFile;
    const QDateTime beforeTime = before.isEmpty() ? QDateTime() : QFileInfo(before).lastModified();
    UpdateDataFileAndSound();
    const QString path = m_pDocument->m_strDataFile;
    const QFileInfo after(path);
    if (path.isEmpty() || !after.exists() || (path == before && after.lastModified() == beforeTime))
        return false;
    transfer->OpenDataFileByName();
    if (m_pSplitFrame)
        m_pSplitFrame->SetNbTextLayer(3);
    ScrollToSample(0);
    if (m_pSplitFrame && m_pSplitFrame->GetAnalysisView())
        m_pSplitFrame->GetAnalysisView()->RefreshPane();
    if (!(QApplication::queryKeyboardModifiers() & Qt::ControlModifier)) {
        m_bSyncSegments = 1;
        if (auto* text = Link<ITextPageLink>())
            text->ShowTextPage();
    }
    return true;
}
