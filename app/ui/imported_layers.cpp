/*
 * Replaces the active document's layers with imported ones and brings the layer pane and the
 * linked pages into line. The old state is saved first, then tables, names and rows are set, and
 * the lists are rebuilt and repainted last. The style argument switches the optional steps.
 */
#include "app/ui/imported_layers.h"

#include <algorithm>

#include "app/ui/active_panes.h"
#include "app/ui/layer_title_undo.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/links/avi_link.h"
#include "app/ui/links/file_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"

void ApplyImportedLayersToActiveDocument(CLayerBank&& tables, std::span<const LAYERNAMES> names, int layerCount,
                                         const IMPORTLAYERSTYLE& style)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    // Nothing has been moved yet, so the caller's tables are untouched on this return.
    if (!doc || !pane)
        return;
    CAudioBuffer& audio = doc->m_audio;
    // Must be taken before the loop below overwrites the names.
    const LAYERTITLES titlesBefore = ShownLayerTitles(*pane);
    // Has to come before the move, which replaces the tables it copies.
    audio.CopyLayersToUndoBank();
    audio.LayerTables = std::move(tables);
    // Limits the index into the pane's per-layer arrays; the loop also stops at the end of names
    // if that is shorter.
    layerCount = std::clamp(layerCount, 0, kLayerCount);
    for (int L = 0; L < layerCount && L < int(names.size()); ++L) {
        const LAYERNAMES& read = names[size_t(L)];
        // A layer without a title keeps its earlier title, key and short name together.
        if (read.m_strTitle.isEmpty())
            continue;
        pane->m_layerNames[size_t(L)] = read.m_strTitle;
        pane->m_layerKeys[size_t(L)] = read.m_strId;
        pane->m_layerShortNames[size_t(L)] = read.m_strShort;
    }
    if (style.showAllLayers)
        for (LAYERPROPERTIES& layer : pane->m_layers)
            layer.Rank = layer.View = 1;
    // The caller's hook sees the new names and ranks, and runs before the row count is set and the
    // rows are remapped.
    if (style.afterNames)
        style.afterNames(*pane, layerCount);
    // At least one text row is kept: a layerCount of 0 asks for 1.
    if (CSplitFrame* split = GetActiveSplitFrame())
        split->SetNbTextLayer(unsigned(std::clamp(layerCount, 1, CLayerPaneModel::ROW_COUNT)));
    // Undo gives back the layers as they were, their names and rows included.
    KeepLayerTitlesForUndo(*pane, titlesBefore);
    pane->m_nFirstShownLayer = 0;
    if (style.resetSegmentCounter)
        pane->m_nSegmentCounter = 1;
    // Follows the changes to ranks, row count and first shown layer, so that the mapping is made
    // from their final values.
    pane->RemapLayerRows();
    if (style.resort)
        pane->ResortLayers();
    if (CQuavelonView* view = doc->AnalysisView())
        pane->m_bLayerBlackAndWhite = view->LayerBlackAndWhite;
    pane->RefreshLayerLists();
    pane->update();
    if (CMainFrame* frame = GetMainFrame()) {
        if (!style.sourcePath.isEmpty())
            if (auto* files = Link<IFilePageLink>())
                files->SelectFileInTree(style.sourcePath);
        // Each page link may be null and is tested by itself. Without a source path the corpus
        // dialect stays as it is, but the aligned text is still regenerated from the new layers.
        if (auto* align = Link<IAlignPageLink>()) {
            if (!style.sourcePath.isEmpty())
                align->SetCorpusDialectFromName(style.sourcePath);
            align->RegenerateAlignedText();
        }
        // The imported sound is heard from the document, not from a video's own track.
        if (auto* avi = Link<IAviPageLink>())
            avi->SetVideoSound(0);
        frame->SetActivePage(PAGE_ALIGN);
    }
    // Reached without a main frame as well, since the document's layers have changed either way.
    doc->SetModifiedFlag(TRUE);
}
