// The Synthesis page's parameter segments and marks follow their document's sound through a block
// edit (cut, paste, insertion), and come back with the sound's undo.
#include "app/ui/quavelon_doc.h"
#include "synthesis/ui/page_synthe.h"

void CPageSynthe::FollowBlockEdits()
{
    CBlockEditFollowers::Add(this, [this](CAudioBuffer& audio, const CBlockEditShift& shift) {
        return ShiftAfterBlockEdit(audio, shift);
    });
}

CBlockEditFollowers::Undo CPageSynthe::ShiftAfterBlockEdit(CAudioBuffer& audio, const CBlockEditShift& shift)
{
    // The document whose sound was edited, when the page keeps something for it.
    auto it = m_documents.begin();
    while (it != m_documents.end() && !(it->second.doc && &it->first->m_audio == &audio))
        ++it;
    if (it == m_documents.end())
        return {};
    CQuavelonDoc& doc = *const_cast<CQuavelonDoc*>(it->first);
    SyntheDocumentState& state = it->second;
    const bool front = &doc == m_pCurrentDoc;
    std::vector<SEGMENTITEM>& segments = front ? m_synthesisSegments.segments : state.synthesis.segments;
    // While the synthesis marks stand in the document the sound buffer moves them; the document's own
    // marks then wait here. Otherwise the synthesis marks wait here.
    std::vector<SEGMENTATION>& marks =
        state.marksSwapped ? state.parkedMarks : (front ? m_synthesisSegments.marks : state.synthesis.marks);

    struct Kept {
        std::vector<SEGMENTITEM> segments;
        std::vector<SEGMENTATION> marks;
        bool marksSwapped = false;
        SYNTHESISCURVES curves;
    };
    Kept before{segments, marks, state.marksSwapped, state.curves};
    bool moved = false;
    const auto follow = [&](int32_t& position) {
        const int32_t at = shift.MapSample(position);
        moved = moved || at != position;
        position = at;
    };
    for (SEGMENTITEM& s : segments) {
        follow(s.StartSampleIndex);
        follow(s.EndSampleIndex);
    }
    for (SEGMENTATION& m : marks)
        follow(m.position);
    // The curves of the last resynthesis were drawn over frames of the old sound.
    if (!state.curves.Empty()) {
        state.curves = SYNTHESISCURVES{};
        moved = true;
    }
    if (!moved)
        return {};
    // The page's list shows the segments of the document in front.
    if (front)
        FillSegmentList();

    QPointer<CPageSynthe> page(this);
    CQuavelonDoc* d = &doc;
    return [page, d, before = std::move(before)] {
        if (!page)
            return;
        const auto at = page->m_documents.find(d);
        if (at == page->m_documents.end() || !at->second.doc)
            return;
        SyntheDocumentState& now = at->second;
        const bool isFront = d == page->m_pCurrentDoc;
        (isFront ? page->m_synthesisSegments.segments : now.synthesis.segments) = before.segments;
        // The marks go back to where that kind of mark is kept now, when it is kept in the page.
        if (now.marksSwapped == before.marksSwapped)
            (now.marksSwapped ? now.parkedMarks
                              : (isFront ? page->m_synthesisSegments.marks : now.synthesis.marks)) = before.marks;
        now.curves = before.curves;
        if (isFront)
            page->FillSegmentList();
    };
}
