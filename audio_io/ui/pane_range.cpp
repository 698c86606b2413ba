#include "audio_io/ui/pane_range.h"

#include <QApplication>
#include <QResizeEvent>
#include <algorithm>

#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"

void ShowExactLowerRange(CWaveView* layer, uint32_t first, uint32_t width)
{
    if (!layer || width == 0)
        return;
    // Scrolling there first brings the pane's own state (live strip, time band) back to normal;
    // the range is then set as it was.
    // The pane's play-cursor option must not start a playback: this only gives the view back.
    const int playCursor = layer->m_bPlayCursor;
    layer->m_bPlayCursor = 0;
    layer->ScrollToSample(int(std::min<uint32_t>(first, INT32_MAX)));
    layer->m_bPlayCursor = playCursor;
    const uint32_t frames = layer->SoundFrames();
    if (frames == 0)
        return;
    layer->m_nShownWidth = std::min(width, frames);
    layer->m_nFirstSample = std::min(first, frames - layer->m_nShownWidth);
    layer->m_nShownBegin = layer->m_nFirstSample;
    layer->m_nShownEnd = layer->m_nFirstSample + layer->m_nShownWidth;
    // The scroll bars follow the range when the pane lays itself out.
    QResizeEvent relayout(layer->size(), layer->size());
    QApplication::sendEvent(layer, &relayout);
    layer->UpdateSelectionRect();
    layer->update();
    if (CQuavelonView* view = layer->GetDocument() ? layer->GetDocument()->AnalysisView() : nullptr)
        view->RefreshPane();
}
