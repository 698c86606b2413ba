// The analysis pane's annotation objects: highlight bands under the curves, and the text items,
// segment items and band-pass limit lines over the finished picture.
#include <QHashFunctions>
#include <QPainter>

#include "app/ui/link_registry.h"
#include "app/ui/links/annotation_link.h"
#include "app/ui/links/bookmark_link.h"
#include "app/ui/links/synthe_link.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/setup_page.h"
#include "display/ui/analysis_pane.h"
#include "display/ui/render_synthesis_curves.h"

namespace {
// The active page edits the synthesis segments.
bool SynthesisActive()
{
    // Active() may give null; with no page active the answer is false, and HitTestSegmentItem
    // stays on the contours.
    CSetupPage* active = CSetupPage::Active();
    return active && active->AnalysisEditsSynthesis();
}
} // namespace

// A list's place in this vector is its number everywhere else: PaintAnnotations stores it in
// PlacedSegmentItem::list and HitTestSegmentItem uses it as an index, so the contours have to stay
// first. The pointers are borrowed from the document and the Synthesis page, so the vector is
// built anew for each use and not kept. It is empty exactly when there is no document.
std::vector<const std::vector<SEGMENTITEM>*> CAnalysisPane::SegmentItemLists() const
{
    std::vector<const std::vector<SEGMENTITEM>*> lists;
    if (m_pDocument)
        lists.push_back(&m_pDocument->m_audio.m_contours);
    if (ISynthePageLink* synthe = Link<ISynthePageLink>(); synthe && m_pDocument)
        if (const std::vector<SEGMENTITEM>* segments = synthe->SynthesisSegmentItems(*m_pDocument))
            lists.push_back(segments);
    return lists;
}

// Folds the highlight fields, and with a Time curve on the marks too, into one number. Each
// qHashMulti call takes the previous result as its seed, so the order of the highlights counts as
// well as their content. Zero is not proof of a missing document: one without highlights also
// gives 0 while both Time curves are off.
uint64_t CAnalysisPane::BackgroundSignature() const
{
    if (!m_pDocument)
        return 0;
    size_t seed = 0;
    for (const HIGHLIGHT& h : m_pDocument->m_audio.m_highlights)
        seed = qHashMulti(seed, h.StartIndex, h.EndIndex, h.StereoSide, h.BackgroundOn, h.BackgroundColor,
                          h.FZeroOn, h.FZeroColor, h.FZeroWidth, h.DottedOn, h.IntensityOn, h.IntensityColor,
                          h.WaveOn, h.WaveColor);
    // The Time curve is drawn from the segmentation marks into the picture: a mark placed, moved or
    // deleted draws it again.
    if (TimeOn || Time2On)
        for (const SEGMENTATION& m : m_pDocument->m_audio.SegmentationMarks)
            seed = qHashMulti(seed, m.position, m.layer);
    return seed;
}

void CAnalysisPane::DrawHighlightBackground(QPainter& painter, const PanePaintContext& context)
{
    if (m_pDocument)
        DrawHighlightBands(painter, context, m_pDocument->m_audio.m_highlights);
}

void CAnalysisPane::PaintAnnotations(QPainter& painter, const PanePaintContext& context)
{
    // Cleared before the early return, so that a pane without a document or with an empty range
    // keeps no old placements for HitTestSegmentItem to find.
    m_placedSegmentItems.clear();
    if (!m_pDocument || context.end <= context.begin)
        return;
    CAudioBuffer& audio = m_pDocument->m_audio;
    if (ShowTextItems) {
        TextItemStyle style;
        style.shownChannel = int(audio.m_nAnalysisChannel);
        style.channels = int(audio.m_nChannels);
        style.blackAndWhite = BlackAndWhite != 0;
        style.spectroMode = SpectroMode;
        style.greyFrom = m_nTextItemsGreyFrom;
        // Without a Bookmark page the symbol colour keeps the default of TextItemStyle.
        if (const IBookmarkPageLink* bookmark = Link<IBookmarkPageLink>())
            style.symbolColor = bookmark->BookmarkSymbolColor();
        DrawTextItems(painter, context, audio.m_textItems, style);
    }
    if (ShowSegmentItems) {
        const bool synthesisActive = SynthesisActive();
        int listIndex = 0;
        for (const std::vector<SEGMENTITEM>* list : SegmentItemLists()) {
            // Both lists are placed into the same vector, so the size before drawing marks where
            // this list's entries begin. If the contours left 5 entries, the synthesis segments
            // start at 5 and the loop below tags them with list 1.
            const size_t from = m_placedSegmentItems.size();
            DrawSegmentItems(painter, context, *list, synthesisActive, &m_placedSegmentItems);
            for (size_t k = from; k < m_placedSegmentItems.size(); ++k)
                m_placedSegmentItems[k].list = listIndex;
            ++listIndex;
        }
        // The prosodic structure stands on the contours just placed.
        if (IAnnotationPageLink* annotation = Link<IAnnotationPageLink>())
            annotation->PaintProsodicStructure(*this, painter);
    }
    // The targets this document's last resynthesis followed, under the segments that made them.
    if (ISynthePageLink* synthe = Link<ISynthePageLink>())
        if (const SYNTHESISCURVES* curves = synthe->SynthesisCurves(*m_pDocument))
            DrawSynthesisCurves(painter, context, *curves, synthe->SegmentColours());
}

// The samples are copied in the order of SegmentationMarks, so a position in one is the same
// position in the other. The :: is needed because the member hides the free function of the same
// name.
int CAnalysisPane::HitTestSegmentationMark(int x) const
{
    if (!m_pDocument)
        return -1;
    std::vector<int32_t> samples;
    for (const SEGMENTATION& m : m_pDocument->m_audio.SegmentationMarks)
        samples.push_back(int32_t(m.position));
    return ::HitTestSegmentationMark(m_geometry, x, samples);
}

// Works on the places stored by the last PaintAnnotations, so it answers for what was last
// painted; with ShowSegmentItems off there are no placements to match.
SegmentHit CAnalysisPane::HitTestSegmentItem(int x, int y, bool ignoreMarks) const
{
    const std::vector<const std::vector<SEGMENTITEM>*> lists = SegmentItemLists();
    // The contours are list 0, the Synthesis page's segments list 1.
    const int chosen = SynthesisActive() && lists.size() > 1 ? 1 : 0;
    if (lists.empty())
        return {};
    // Entries of the other list are left out, since their item numbers would be looked up in the
    // wrong vector.
    std::vector<PlacedSegmentItem> placed;
    for (const PlacedSegmentItem& p : m_placedSegmentItems)
        if (p.list == chosen)
            placed.push_back(p);
    // -1 is also what the mark test returns without a document, so ignoring the marks looks the
    // same as having hit none.
    return ::HitTestSegmentItem(x, y, *lists[size_t(chosen)], placed,
                                ignoreMarks ? -1 : HitTestSegmentationMark(x));
}

Qt::CursorShape CQuavelonView::SegmentHitCursor(int kind)
{
    switch (kind) {
    case SEGMENT_HIT_GROUP_START:
        return Qt::CrossCursor;
    case SEGMENT_HIT_END:
        return Qt::SizeAllCursor;
    case 3:
    case SEGMENT_HIT_JUNCTION:
        return Qt::SplitHCursor;
    case SEGMENT_HIT_BODY:
        return Qt::PointingHandCursor;
    case SEGMENT_HIT_DURATION:
        return Qt::SizeVerCursor;
    case SEGMENT_HIT_MARK:
        return Qt::SizeHorCursor;
    default:
        return Qt::ArrowCursor;
    }
}
