#include "app/ui/page_links.h"

#include "app/ui/main_frame.h"
#include "app/ui/setup_page.h"

ITransferPageLink* TransferPageLink()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? dynamic_cast<ITransferPageLink*>(frame->GetPage(PAGE_TRANSFER)) : nullptr;
}

IPlayPageLink* PlayPageLink()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? dynamic_cast<IPlayPageLink*>(frame->GetPage(PAGE_PLAY)) : nullptr;
}

ISpectroPageLink* SpectroPageLink()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? dynamic_cast<ISpectroPageLink*>(frame->GetPage(PAGE_SPECTRO)) : nullptr;
}
