// Commands, timers and capture copies of the analysis pane.
#include <QTimer>

#include "app/ui/link_registry.h"
#include "app/ui/links/annotation_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/setup_page.h"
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
    // The active page takes the edit (the Play page cuts, copies and pastes its block).
    CSetupPage* active = CSetupPage::Active();
    if (!active)
        return false;
    switch (command) {
    case ID_PANE_EDIT_CUT:
        return active->OnAnalysisEdit(PaneEdit::Cut);
    case ID_PANE_EDIT_COPY:
        return active->OnAnalysisEdit(PaneEdit::Copy);
    case ID_PANE_EDIT_PASTE:
        return active->OnAnalysisEdit(PaneEdit::Paste);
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

void CAnalysisPane::OnCreationCommand(int command, int ctrl)
{
    CSetupPage* active = CSetupPage::Active();
    auto* relay = dynamic_cast<IPaneToolRelay*>(active);
    // A page that takes no creation steps is treated like any other page: nothing happens and
    // Creating does not claim a segment in progress.
    if (!relay)
        return;
    const bool synthesis = active->AnalysisEditsSynthesis();
    const bool annotation = active->AnalysisEditsContours();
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
    if (IAnnotationPageLink* annotation = Link<IAnnotationPageLink>())
        annotation->UndoPaneContours();
}

void CAnalysisPane::OnRightButtonUp(bool ctrl)
{
    // The active page ends its edit first (the Text and Annotation pages end theirs, the Smoothing
    // page locks the marks with Ctrl).
    if (CSetupPage* active = CSetupPage::Active(); active && active->OnAnalysisRightButtonUp(*this, ctrl))
        return;
    if (m_pLayerView)
        m_pLayerView->RedrawLayerRows();
}
