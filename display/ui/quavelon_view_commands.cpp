// Commands, timers and capture copies of the analysis pane.
#include <QTimer>

#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "audio_io/ui/page_play.h"
#include "display/pane_utilities.h"
#include "display/ui/pane_commands.h"
#include "display/ui/analysis_pane.h"
#include "app/ui/wave_view.h"

void CAnalysisPane::ScrollLayerViewToStart()
{
    if (m_pLayerView)
        m_pLayerView->ScrollToSample(0);
}

void CAnalysisPane::ScrollLayerViewLeft()
{
    if (m_pLayerView)
        m_pLayerView->ScrollTimeByLine(-1);
}

void CAnalysisPane::ScrollLayerViewRight()
{
    if (m_pLayerView)
        m_pLayerView->ScrollTimeByLine(+1);
}

bool CAnalysisPane::RelayEditCommand(int command)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame || frame->GetActivePageIndex() != PAGE_PLAY)
        return false;
    CPagePlay* play = frame->GetPageAs<CPagePlay>(PAGE_PLAY);
    if (!play)
        return false;
    switch (command) {
    case ID_PANE_EDIT_CUT:
        play->CutBlock();
        return true;
    case ID_PANE_EDIT_COPY:
        play->OnCopyBlock();
        return true;
    case ID_PANE_EDIT_PASTE:
        play->PasteBlock();
        return true;
    default:
        return false;
    }
}

void CAnalysisPane::StartPlayTimer(int ms)
{
    if (!m_pPlayTimer) {
        m_pPlayTimer = new QTimer(this);
        m_pPlayTimer->setSingleShot(true);
        connect(m_pPlayTimer, &QTimer::timeout, this, [this] { PlayTimerRunning = 0; });
    }
    PlayTimerRunning = 1;
    m_pPlayTimer->start(std::max(0, ms));
}

void CAnalysisPane::SetBlackAndWhite(bool on)
{
    ::SetBlackAndWhite(*this, m_defaults, on);
    RefreshPane();
}

void CAnalysisPane::SetLayerBlackAndWhite(bool on)
{
    LayerBlackAndWhite = on ? 1 : 0;
    if (m_pLayerView) {
        m_pLayerView->m_bLayerBlackAndWhite = LayerBlackAndWhite;
        m_pLayerView->RedrawLayerRows();
    }
}

void CAnalysisPane::CaptureClientBitmap()
{
    m_clientCapture = grab().toImage();
}

void CAnalysisPane::CaptureRegionBitmap()
{
    const QRect r = CaptureRect.normalized().intersected(rect());
    m_regionCapture = r.isEmpty() ? QImage() : grab(r).toImage();
    if (InvertCapture && !m_regionCapture.isNull())
        m_regionCapture.invertPixels();
}

void CAnalysisPane::FreeCaptureBitmap()
{
    m_clientCapture = QImage();
}

IPaneToolRelay* CAnalysisPane::PageRelay(int page) const
{
    CMainFrame* frame = GetMainFrame();
    return frame ? dynamic_cast<IPaneToolRelay*>(frame->GetPage(page)) : nullptr;
}

void CAnalysisPane::OnCreationCommand(int command, int ctrl)
{
    const int page = ActivePage();
    IPaneToolRelay* relay = PageRelay(page);
    // A page that takes no creation steps is treated like any other page: nothing happens and
    // Creating does not claim a segment in progress.
    if (!relay)
        return;
    const bool synthesis = page == PAGE_SYNTHE;
    const bool annotation = page == PAGE_ANNOTATION;
    const CreationStep step =
        SegmentCreationStep(command, synthesis, annotation, ctrl < 0 ? CtrlHeld() : ctrl != 0,
                            annotation && relay->ContourMode(), Creating);
    if (step.action == CreationAction::None)
        return;
    setFocus();
    Creating = step.creating;
    relay->OnCreationAction(step.action, m_nCursorSample);
}

void CAnalysisPane::OnUndoContours()
{
    if (IPaneToolRelay* relay = PageRelay(PAGE_ANNOTATION))
        relay->UndoContours();
}

void CAnalysisPane::OnRightButtonUp(bool ctrl)
{
    const int page = ActivePage();
    if (page != PAGE_SYNTHE) {
        if (page == PAGE_TEXT) {
            if (IPaneToolRelay* relay = PageRelay(page))
                relay->OnPaneRightButtonUp();
        } else if (page == PAGE_SMOOTHING && ctrl) {
            // The segmentation marks are locked and the band-pass intensity no longer replaces the
            // curve's intensity, nor does the Grooming table; the page's "Lock" box shows the lock.
            if (m_pDocument)
                m_pDocument->m_audio.m_segmentation.settings.Lock = 1;
            BandPassIntensity = 0;
            m_intensityTables.GroomingOn = 0;
            if (CMainFrame* frame = GetMainFrame())
                if (CSetupPage* smoothing = frame->GetPage(PAGE_SMOOTHING))
                    smoothing->UpdateData(false);
            return;
        } else if (page == PAGE_ANNOTATION) {
            if (IPaneToolRelay* relay = PageRelay(page))
                relay->OnPaneRightButtonUp();
            m_nDragIndex[0] = m_nDragIndex[1] = -1;
            Creating = 0;
        }
    }
    if (m_pLayerView)
        m_pLayerView->RedrawLayerRows();
}
