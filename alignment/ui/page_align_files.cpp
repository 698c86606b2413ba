// The Align page's data-file commands besides Load and Save: the selection saved as a data file,
// one layer gathered from every data file of a folder, the files of a row of the Load/Save page's
// file list, the Layer tab of the colour page, and the layer pane's flags the page shows.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QTextEdit>

#include "alignment/ui/page_align.h"
#include "alignment/ui/text_window.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/color_link.h"
#include "app/ui/links/transfer_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "platform/message_box.h"
#include "platform/rtf_store.h"

namespace {

QCheckBox* Check(QWidget* page, int id)
{
    return page->findChild<QCheckBox*>(QStringLiteral("IDC_%1").arg(id));
}

} // namespace

void CPageAlign::OnSaveSelectionDataFile()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !TransferPageLink())
        return;
    // The document's save of the selection with its sound (the Load/Save page's "Save sel").
    doc->SaveByMode(5);
    if (m_pTextWindow && m_pTextWindow->Edit()) {
        m_pTextWindow->Edit()->ColorizeAlignedText();
        m_pTextWindow->Edit()->viewport()->update();
    }
    if (CMainFrame* frame = GetMainFrame(); frame && frame->GetActivePageIndex() != PAGE_ALIGN)
        frame->SetActivePage(PAGE_ALIGN);
}

void CPageAlign::OnLinkExcel()
{
    auto* transfer = Link<ITransferPaneLink>();
    if (!transfer || transfer->OpenFileListRow() < 0) {
        ReportNotAvailable(QStringLiteral("The file list of the Load/Save page"));
        return;
    }
    if (CMainFrame* frame = GetMainFrame(); frame && frame->GetActivePageIndex() != PAGE_ALIGN)
        frame->SetActivePage(PAGE_ALIGN);
}

void CPageAlign::OnSelectTextLayer()
{
    // The layers as they are now count as seen: the next entry does not build the text again.
    RememberLayers();
    if (auto* colors = Link<IColorPageLink>())
        colors->ShowColorTab(QStringLiteral("CPageColorLayer"));
}

uint64_t CPageAlign::LayersFingerprint(const CQuavelonDoc& doc)
{
    size_t h = 0;
    for (int L = 0; L < kLayerCount; ++L) {
        h = qHashMulti(h, L, doc.m_audio.LayerTables[L].GetSize());
        for (const TABLEITEM& item : doc.m_audio.LayerTables[L])
            h = qHashMulti(h, item.start, item.end, item.text);
    }
    return uint64_t(h);
}

void CPageAlign::RememberLayers()
{
    if (CQuavelonDoc* doc = GetActiveQuavelonDoc()) {
        m_nSeenLayers = LayersFingerprint(*doc);
        m_bLayersSeen = true;
    }
}

bool CPageAlign::LayersChangedSinceSeen() const
{
    const CQuavelonDoc* doc = GetActiveQuavelonDoc();
    return doc && m_bLayersSeen && LayersFingerprint(*doc) != m_nSeenLayers;
}

void CPageAlign::ToggleSegmentHighlight()
{
    for (int& p : m_nSegmentHighlight)
        p = -1;
    m_bSegmentHighlight = m_bSegmentHighlight ? 0 : 1;
}

void CPageAlign::ResetSegmentHighlight()
{
    for (int& p : m_nSegmentHighlight)
        p = -1;
    m_bSegmentHighlight = 0;
}

void CPageAlign::ShowLayerPaneFlags()
{
    CWaveView* pane = GetActiveLayerView();
    if (!pane)
        return;
    if (QCheckBox* sound = Check(this, 1483)) {
        const QSignalBlocker block(sound);
        sound->setChecked(pane->m_bPlayCursor != 0);
    }
    // Up and Down show the saved flag (the window covers one of the panes meanwhile).
    const bool saved = m_nTextWindowPlacement == PLACE_UP || m_nTextWindowPlacement == PLACE_DOWN;
    if (QCheckBox* upper = Check(this, 1482)) {
        const QSignalBlocker block(upper);
        upper->setChecked((saved ? pane->m_bSaveRefresh : pane->m_bRefresh) != 0);
    }
}
