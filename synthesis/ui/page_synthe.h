#pragma once
// The Synthesis page: prosodic resynthesis and its parameter segments.
#include "app/ui/link_registry.h"
#include "app/ui/links/synthe_link.h"
#include "app/ui/setup_page.h"
#include "synthesis/synthesis_segments.h"

class CPageSynthe : public CSetupPage, public ISynthePageLink {
    Q_OBJECT
public:
    explicit CPageSynthe(QWidget* parent = nullptr);
    ~CPageSynthe() override;

    // The parameter segments, their marks and the colours of the segment types.
    SYNTHESISSEGMENTS m_synthesisSegments;
    // Whether a morphing source and target window are chosen (a new current file forgets both).
    int m_bMorphSource = 0;
    int m_bMorphTarget = 0;

    // The analysis pane on this page (page_synthe_analysis_pane.cpp): Ctrl places free marks
    // (through the Align page), the segments are edited with the mouse and the creation keys.
    bool OnAnalysisCtrlPress(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool AnalysisKeepsFront() const override { return true; }
    bool AnalysisEditsSynthesis() const override { return true; }
    const std::vector<SEGMENTITEM>* SynthesisSegmentItems() const override;
    SYNTHESISSEGMENTS& SynthesisSegments() override { return m_synthesisSegments; }
    void ForgetMorphWindows() override { m_bMorphSource = m_bMorphTarget = 0; }

private:
    CLinkOffer<ISynthePageLink> m_syntheLinkOffer{this};
};
