// The Synthesis page on the analysis pane: Ctrl places free segmentation marks through the Align
// page (which owns them; a placed mark modifies the document), and the pane draws the page's
// segments after the contours.
#include "synthesis/ui/page_synthe.h"

#include "app/ui/links/align_link.h"
#include "app/ui/pane_hooks.h"

bool CPageSynthe::OnAnalysisCtrlPress(CQuavelonView& view, const PaneMouseEvent& event)
{
    IAlignPageLink* align = Link<IAlignPageLink>();
    return align && align->PlacePaneMark(view, event, true);
}

const std::vector<SEGMENTITEM>* CPageSynthe::SynthesisSegmentItems() const
{
    return &m_synthesisSegments.segments;
}
