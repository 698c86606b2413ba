/*
 * Finds the active panes by going from the main frame to its active split frame and on to the
 * splitter's cells. The checked lookups share the tests in GetActiveSplitFrame, and the document
 * is reached through the analysis view. The NoCheck pair asks the split frame for its view
 * directly.
 */
#include "app/ui/active_panes.h"

#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"

CSplitFrame* GetActiveSplitFrame()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame || !frame->m_bDocumentShown)
        return nullptr;
    CSplitFrame* split = frame->MDIGetActive();
    // Testing the splitter here lets the pane getters below use it without a test of their own.
    if (!split || !split->m_bSplitterReady || !split->GetSplitter())
        return nullptr;
    return split;
}

CQuavelonView* GetActiveAnalysisView()
{
    CSplitFrame* split = GetActiveSplitFrame();
    // The analysis view sits in the top cell and the layer view in the one below; the cast gives
    // null for a pane of another type.
    return split ? qobject_cast<CQuavelonView*>(split->GetSplitter()->GetPane(0, 0)) : nullptr;
}

CWaveView* GetActiveLayerView()
{
    CSplitFrame* split = GetActiveSplitFrame();
    return split ? qobject_cast<CWaveView*>(split->GetSplitter()->GetPane(1, 0)) : nullptr;
}

CQuavelonDoc* GetActiveQuavelonDoc()
{
    CQuavelonView* view = GetActiveAnalysisView();
    return view ? view->GetDocument() : nullptr;
}

CQuavelonView* GetActiveAnalysisViewNoCheck()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return nullptr;
    CSplitFrame* split = frame->MDIGetActive();
    return split ? split->GetAnalysisView() : nullptr;
}

CQuavelonDoc* GetActiveQuavelonDocNoCheck()
{
    CQuavelonView* view = GetActiveAnalysisViewNoCheck();
    return view ? view->GetDocument() : nullptr;
}
