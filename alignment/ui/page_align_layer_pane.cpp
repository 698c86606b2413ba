// The Align page's part in the layer pane: the aligned text window follows the layer edits.
#include "alignment/ui/page_align.h"

#include "alignment/ui/text_window.h"

void CPageAlign::RegenerateShownAlignedText()
{
    if (m_pTextWindow && m_bTextWindowShown)
        RegenerateKeepingLoadedRest();
}

void CPageAlign::ResetTextCaret()
{
    if (m_pTextWindow)
        m_pTextWindow->SetCaret(0);
}
