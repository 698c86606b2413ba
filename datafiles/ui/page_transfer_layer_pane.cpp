// The Load Save page's part in the layer pane: Ctrl+S writes the data file and its sound again,
// and the time band counts from the start of a partly loaded media file.
#include "datafiles/ui/page_transfer.h"

#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"

void CPageTransfer::SaveDataFileAndSoundQuick()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    // The page is shown while it saves, then the page shown before comes back.
    const int previous = frame->GetActivePageIndex();
    frame->SetActivePage(PAGE_TRANSFER);
    OnTransferButton(IDC_SAVE_SELECTION_QUICK);
    if (previous >= 0)
        frame->SetActivePage(previous);
}

int CPageTransfer::SectionStartSeconds() const
{
    return m_nSectionDuration == 0 ? 0 : m_nSectionStart;
}
