#pragma once
// Showing a range in the layer pane without the playback that CWaveView::SetDisplayRange starts
// when the pane's play-cursor option is on: for callers that only move the view (the whole sound
// after a range recording, the pane restored on leaving a page, a screen-by-screen pass).
#include "app/ui/wave_view.h"

inline void ShowRangeWithoutPlaying(CWaveView& pane, int begin, int end)
{
    const int playCursor = pane.m_bPlayCursor;
    pane.m_bPlayCursor = 0;
    pane.SetDisplayRange(begin, end);
    pane.m_bPlayCursor = playCursor;
}
