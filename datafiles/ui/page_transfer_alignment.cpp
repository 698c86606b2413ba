// The Load Save page's alignment actions: each reaches the Tables page's alignment load or save (with
// the companion files and the autosave bookkeeping) and keeps the Align page's text window in step.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <algorithm>

#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/links/follow_link.h"
#include "app/ui/links/table_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "datafiles/ui/coral_rom_batch_ui.h"
#include "datafiles/ui/page_transfer.h"

namespace {

// The service of a page of the main frame's sheet (null without a main frame).
template <class LinkT> LinkT* PageOfFrame()
{
    return GetMainFrame() ? Link<LinkT>() : nullptr;
}

} // namespace

void CPageTransfer::LoadAlignmentThroughTables()
{
    if (CtrlHeld()) {
        ConvertCoralRomFolder(*this);
        return;
    }
    auto* table = PageOfFrame<ITablePageLink>();
    if (!table)
        return;
    // The loaded text is aligned on the Align page; the File page shows where the file is chosen.
    CMainFrame* frame = GetMainFrame();
    if (frame)
        frame->SetActivePage(PAGE_ALIGN);
    if (auto* align = PageOfFrame<IAlignModeLink>())
        align->SetAlignMode(1);
    if (frame)
        frame->SetActivePage(PAGE_FILE);
    // The alignment brings its own sound: the input format is chosen automatically again.
    m_bInputFormatUnlocked = 0;
    if (auto* unlock = findChild<QCheckBox*>(QStringLiteral("IDC_1672"))) {
        const QSignalBlocker block(unlock);
        unlock->setChecked(false);
    }
    if (m_comboInputFormat)
        m_comboInputFormat->setEnabled(false);
    // The main window names no sound until the load has named the new one.
    if (frame)
        frame->setWindowTitle(QString());
    table->OnLoadAlignment();
    if (auto* align = PageOfFrame<IAlignPageLink>())
        align->RegenerateAlignedText();
    if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
        doc->UpdateWindowTitle();
    // "Concat.": the Load/Save page comes back for the next file.
    if (m_bConcatenate && frame)
        frame->SetActivePage(PAGE_TRANSFER);
    // The layer pane redraws as the text window moves (the Align page's "Refresh").
    if (CWaveView* pane = GetActiveLayerView())
        pane->m_bRefresh = pane->m_bSaveRefresh = 1;
}

void CPageTransfer::SaveAlignmentFile()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    auto* table = PageOfFrame<ITablePageLink>();
    auto* align = PageOfFrame<IAlignPageLink>();
    if (!doc || !table || !align)
        return;
    align->EnsureTextWindow();
    table->SetSaveRange(0, doc->m_audio.m_nValidFrames);
    table->OnSaveAlignment();
    align->RegenerateAlignedText();
}

void CPageTransfer::SaveSelectionAlignment()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    auto* table = PageOfFrame<ITablePageLink>();
    auto* align = PageOfFrame<IAlignPageLink>();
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
    table->SetSaveRange(first, last);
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
