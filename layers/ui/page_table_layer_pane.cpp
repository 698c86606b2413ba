// The Tables page's part in the layer pane: what it offers the pane (its lists, the segment rules'
// vowel test, the pane's label editor and tag dialog) and how it follows the pane while shown.
#include "layers/ui/page_table.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/ui/floating_place.h"
#include "app/ui/links/table_query_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "layers/ui/label_dialog.h"
#include "layers/ui/tag_dialog.h"

void CPageTable::ShowTablesPage()
{
    CMainFrame* frame = GetMainFrame();
    if (frame && frame->GetActivePageIndex() != PAGE_TABLE)
        frame->SetActivePage(PAGE_TABLE);
}

void CPageTable::ClearOtherListSelections(int row)
{
    for (int r = 0; r < LIST_PAGES; ++r)
        if (r != row)
            SelectLayerListItem(r, -1, false);
}

// The two dialogs are children of the pane they edit and delete themselves when closed.

CLabelDlg* CPageTable::LabelEditorOf(const CWaveView& pane) const
{
    return pane.findChild<CLabelDlg*>(QString(), Qt::FindDirectChildrenOnly);
}

CTagDialog* CPageTable::TagDialogOf(const CWaveView& pane) const
{
    return pane.findChild<CTagDialog*>(QString(), Qt::FindDirectChildrenOnly);
}

namespace {
void KeepOffLayerRow(QWidget* editor, CWaveView& pane, int row)
{
    // The row of the segment being labelled stays in sight: an editor over it moves above or
    // below the row, whichever side has room (within the screen).
    if (!editor || row < 0)
        return;
    QRect local;
    pane.GetLayerRowRect(row, local);
    if (local.isEmpty())
        return;
    const QRect rowRect(pane.mapToGlobal(QPoint(0, local.top())), QSize(pane.width(), local.height()));
    QSize size = editor->frameGeometry().size();
    if (!editor->isVisible() || size.isEmpty())
        size = editor->size().expandedTo(editor->sizeHint());
    // A window's position is that of its frame.
    const QRect now(editor->pos(), size);
    if (!now.intersects(rowRect))
        return;
    const QScreen* screen = pane.screen() ? pane.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : rowRect;
    const QRect place = PlaceBeside(rowRect, size, area);
    editor->move(place.topLeft());
}
} // namespace

void CPageTable::OpenLabelEditor(CWaveView& pane, int row, bool startEmpty)
{
    CLabelDlg* editor = LabelEditorOf(pane);
    if (!editor) {
        editor = new CLabelDlg(&pane);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        // A new editor opens beside the analysis pane, leaving the curves it labels in sight.
        if (CSplitFrame* split = pane.GetSplitFrame())
            MoveBeside(editor, split->GetAnalysisView());
    }
    editor->SelectRow(row);
    editor->ShowSegmentText(startEmpty);
    KeepOffLayerRow(editor, pane, row);
    editor->show();
    // Shown, the window has its frame: placed again with its whole size.
    KeepOffLayerRow(editor, pane, row);
    editor->raise();
    editor->FocusEdit();
}

void CPageTable::OpenTagDialog(CWaveView& pane, int layer)
{
    CTagDialog* dialog = TagDialogOf(pane);
    if (!dialog) {
        dialog = new CTagDialog(&pane);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    dialog->SelectLayer(layer);
    dialog->show();
    dialog->raise();
}

void CPageTable::LabelEditorSelectRow(CWaveView& pane, int row)
{
    if (CLabelDlg* editor = LabelEditorOf(pane))
        editor->SelectRow(row);
}

void CPageTable::LabelEditorShowSegmentText(CWaveView& pane)
{
    if (CLabelDlg* editor = LabelEditorOf(pane))
        editor->ShowSegmentText();
}

void CPageTable::TagDialogSelectLayer(CWaveView& pane, int layer)
{
    if (CTagDialog* dialog = TagDialogOf(pane)) {
        dialog->SaveTagList();
        dialog->SelectLayer(layer);
    }
}

void CPageTable::OnLayerRowPressed(CWaveView& view, int row, int layer)
{
    // While the query page is shown, the query takes the layer instead of the row's list showing.
    if (ActiveInnerPage() == QUERY_PAGE && InnerPage(QUERY_PAGE)) {
        if (auto* query = Link<ITableQueryLink>(); query && layer >= 0 && layer < CLayerPaneModel::LAYER_COUNT)
            query->SetLayer(layer, view.m_layerNames[size_t(layer)]);
    } else {
        ShowLayerListPage(row);
    }
}

void CPageTable::OnLayerRowContextPressed(CWaveView& view, int row, int segment)
{
    // Only the line of the segment hit stays selected: the row's list loses its selection first
    // (the pane then selects the hit line), and the other rows' lists lose theirs.
    SelectLayerListItem(row, -1, false);
    if (segment >= 0)
        ClearOtherListSelections(row);
}

void CPageTable::OnLayerBoundaryMoved(CWaveView& view, int row, int segment)
{
    CQuavelonDoc* doc = view.GetDocument();
    const int layer = view.LayerOfRow(row);
    if (!doc || layer < 0 || layer >= CLayerPaneModel::LAYER_COUNT || segment < 0 ||
        segment >= doc->m_audio.LayerTables[layer].GetSize())
        return;
    ShowLayerListTimes(row, segment, doc->m_audio.LayerTables[layer][segment]);
}
