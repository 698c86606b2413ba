// The Load Save page's alignment actions: each reaches the Tables page's alignment load or save (with
// the companion files and the autosave bookkeeping) and keeps the Align page's text window in step.
#include <QApplication>
#include <algorithm>

#include "alignment/ui/page_align.h"
#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "corpus/ui/coral_rom_batch_ui.h"
#include "datafiles/ui/page_transfer.h"
#include "app/ui/quavelon_view.h"
#include "layers/ui/page_table.h"

namespace {

template <class Page> Page* PageOfFrame(int index)
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetPageAs<Page>(index) : nullptr;
}

} // namespace

void CPageTransfer::LoadAlignmentThroughTables()
{
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        ConvertCoralRomFolder(*this);
        return;
    }
    if (auto* table = PageOfFrame<CPageTable>(PAGE_TABLE))
        table->OnLoadAlignment();
}

void CPageTransfer::SaveAlignmentFile()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    auto* table = PageOfFrame<CPageTable>(PAGE_TABLE);
    auto* align = PageOfFrame<CPageAlign>(PAGE_ALIGN);
    if (!doc || !table || !align)
        return;
    align->EnsureTextWindow();
    table->m_nSaveRangeStart = 0;
    table->m_nSaveRangeEnd = doc->m_audio.m_nValidFrames;
    table->OnSaveAlignment();
    align->RegenerateAlignedText();
}

void CPageTransfer::SaveSelectionAlignment()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    auto* table = PageOfFrame<CPageTable>(PAGE_TABLE);
    auto* align = PageOfFrame<CPageAlign>(PAGE_ALIGN);
    if (!doc || !view || !table || !align)
        return;
    align->EnsureTextWindow();
    // The analysis pane's selection when it has a width, else its play range.
    uint32_t first = view->m_nPlayBegin, last = view->m_nPlayEnd;
    if (!view->m_rcSelection.isNull() && view->m_rcSelection.left() != view->m_rcSelection.right()) {
        int begin = 0, end = 0;
        view->PixelsToSamples(view->m_rcSelection, begin, end);
        first = uint32_t(std::max(begin, 0));
        last = uint32_t(std::max(end, begin));
    }
    table->m_nSaveRangeStart = first;
    table->m_nSaveRangeEnd = last;
    table->OnSaveSelectedAlignment();
    align->RegenerateAlignedText();
}

void CPageTransfer::SaveAlignmentOnRequest()
{
    // The request makes a sound save inside the alignment save write the WAVE file beside the source
    // without a dialog. A request the save did not use is withdrawn, so that a later Save still asks.
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (doc)
        doc->m_bSaveBesideSource = 1;
    SaveAlignmentFile();
    if (doc && GetActiveQuavelonDoc() == doc)
        doc->m_bSaveBesideSource = 0;
}
