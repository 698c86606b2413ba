// The Play page's part in the layer pane: a press on the strip shows the page.
#include "audio_io/ui/page_play.h"

#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"

void CPagePlay::ShowPlayPage()
{
    CMainFrame* frame = GetMainFrame();
    if (frame && frame->GetActivePageIndex() != PAGE_PLAY)
        frame->SetActivePage(PAGE_PLAY);
}
