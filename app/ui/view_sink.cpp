#include "app/ui/view_sink.h"

#include <QApplication>
#include <algorithm>

#include "app/buffer_resize_notice.h"
#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"

namespace {

// The lower pane shows its sound from sample 0, at most DefaultDuration seconds of it.
void ResetLayerPane(CWaveView* layer, uint32_t seconds, uint32_t sampleRate)
{
    if (!layer)
        return;
    const uint32_t width =
        std::min(seconds * sampleRate, uint32_t(std::max(layer->m_nDefaultDuration, 0)) * sampleRate);
    layer->m_nFirstSample = 0;
    layer->m_nShownWidth = width;
    layer->m_nShownBegin = 0;
    layer->m_nShownEnd = width;
    layer->InvalidateWaveStrip();
}

} // namespace

void CActivePaneSink::OnSampleMemoryResized(uint32_t seconds, uint32_t sampleRate)
{
    // Only the windows showing the resized buffer follow its new size: a document resized while
    // another window is in front (the language lab's student while the model is active) leaves that
    // one alone. A notice without a buffer goes to the window in front.
    const CAudioBufferCore* buffer = BufferBeingResized();
    CMainFrame* main = GetMainFrame();
    if (!buffer || !main) {
        ResetLayerPane(GetActiveLayerView(), seconds, sampleRate);
        return;
    }
    for (CSplitFrame* split : main->SplitFrames()) {
        const CQuavelonDoc* doc = split->GetDocument();
        if (doc && static_cast<const CAudioBufferCore*>(&doc->m_audio) == buffer)
            ResetLayerPane(split->GetLayerView(), seconds, sampleRate);
    }
}

bool CActivePaneSink::GetViewSelection(uint32_t& begin, uint32_t& end)
{
    CWaveView* layer = GetActiveLayerView();
    CQuavelonView* analysis = GetActiveAnalysisView();
    if (!layer || !analysis)
        return false;
    layer->UpdateSelectionSamples();
    if (analysis->HasPaneSelection()) {
        begin = analysis->m_nSelectionBegin;
        end = analysis->m_nSelectionEnd;
    } else {
        begin = layer->m_nSelectionBegin;
        end = layer->m_nSelectionEnd;
    }
    return true;
}

bool CActivePaneSink::IsBlockDefined()
{
    CQuavelonView* analysis = GetActiveAnalysisView();
    return analysis && analysis->m_bSelectionActive;
}

uint32_t CActivePaneSink::DefaultDurationSeconds()
{
    CWaveView* layer = GetActiveLayerView();
    return layer ? static_cast<uint32_t>(std::max(layer->m_nDefaultDuration, 0)) : 0;
}

void CActivePaneSink::OnStereoSeparated()
{
    if (CWaveView* layer = GetActiveLayerView()) {
        layer->InvalidateWaveStrip();
        layer->ClearSelection();
    }
}

void CActivePaneSink::SetWaitCursor(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
