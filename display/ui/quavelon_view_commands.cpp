// Commands, timers and capture copies of the analysis pane.
#include <QTimer>

#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "audio_io/ui/page_play.h"
#include "display/pane_utilities.h"
#include "display/ui/pane_commands.h"
#include "display/ui/quavelon_view.h"
#include "layers/ui/wave_view.h"

void CQuavelonView::ScrollLayerViewToStart()
{
    if (m_pLayerView)
        m_pLayerView->ScrollToSample(0);
}

void CQuavelonView::ScrollLayerViewLeft()
{
    if (m_pLayerView)
        m_pLayerView->ScrollTimeByLine(-1);
}

void CQuavelonView::ScrollLayerViewRight()
{
    if (m_pLayerView)
        m_pLayerView->ScrollTimeByLine(+1);
}

bool CQuavelonView::RelayEditCommand(int command)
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

void CQuavelonView::StartPlayTimer(int ms)
{
    if (!m_pPlayTimer) {
        m_pPlayTimer = new QTimer(this);
        m_pPlayTimer->setSingleShot(true);
        connect(m_pPlayTimer, &QTimer::timeout, this, [this] { PlayTimerRunning = 0; });
    }
    PlayTimerRunning = 1;
    m_pPlayTimer->start(std::max(0, ms));
}

void CQuavelonView::SetBlackAndWhite(bool on)
{
    ::SetBlackAndWhite(*this, m_defaults, on);
    RefreshPane();
}

void CQuavelonView::CaptureClientBitmap()
{
    m_clientCapture = grab().toImage();
}

void CQuavelonView::CaptureRegionBitmap()
{
    const QRect r = CaptureRect.normalized().intersected(rect());
    m_regionCapture = r.isEmpty() ? QImage() : grab(r).toImage();
    if (InvertCapture && !m_regionCapture.isNull())
        m_regionCapture.invertPixels();
}

void CQuavelonView::FreeCaptureBitmap()
{
    m_clientCapture = QImage();
}
