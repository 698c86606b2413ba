#include "eeg/ui/eeg_register.h"

#include "app/ui/quavelon_doc.h"
#include "display/ui/quavelon_view.h"
#include "eeg/ui/eeg_document.h"

void RegisterEegUi()
{
    CQuavelonDoc::AddNewDocumentHook(ResetEegState);
    CQuavelonView::SetEegPointerHook(OnEegPointer);
    CQuavelonView::SetChannelPhaseHook(ComputeChannelPhaseDifference);
    CQuavelonView::SetEegTrackPainter(PaintEegTracks);
}
