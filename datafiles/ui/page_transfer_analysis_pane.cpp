// The Load Save page on the analysis pane: the rectangle of a Ctrl drag is the region an image
// export copies; Tab, W and Z play between the marks (through the Align page). The pane's time
// scale counts from the start of the file when only a section of it was loaded, and its Ctrl+S
// writes the data file and its sound again through this page.
#include "datafiles/ui/page_transfer.h"

#include <QRect>

#include "app/ui/links/align_link.h"
#include "app/ui/links/screen_image_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_view.h"

void CPageTransfer::OnAnalysisRectangle(CQuavelonView& view, const QRect& rect)
{
    view.CaptureRect = rect;
    view.CaptureRegionBitmap();
    // The region is then saved as an image under a name asked for.
    if (IScreenImageLink* link = Link<IScreenImageLink>())
        link->SaveSpectroAreaImageAs(true);
}

bool CPageTransfer::OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers)
{
    IAlignPageLink* align = Link<IAlignPageLink>();
    return align && align->PlayIntervalKey(view, key);
}

void CPageTransfer::UpdateDataFileAndSoundInFront()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    const int page = frame->GetActivePageIndex();
    frame->SetActivePage(PAGE_TRANSFER);
    UpdateDataFileAndSound();
    if (page >= 0)
        frame->SetActivePage(page);
}
