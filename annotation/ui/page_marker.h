#pragma once
// The Highlight page: named, coloured time spans.
#include "app/ui/link_registry.h"
#include "app/ui/links/marker_link.h"
#include "app/ui/setup_page.h"

class CPageMarker : public CSetupPage, public IMarkerPageLink {
    Q_OBJECT
public:
    explicit CPageMarker(QWidget* parent = nullptr);
    ~CPageMarker() override;

    // The constant K of the glissando threshold K/T^2.
    int m_nGlissandoConstant = 0;
    // The semitone threshold of the interval measure (5..50).
    int m_nSemitoneThreshold = 16;

    // On the analysis pane a selection plays at the slow speed, and the page stays in front after a
    // drag begun on another page.
    bool AnalysisPlaysSlow() const override { return true; }
    bool AnalysisKeepsFront() const override { return true; }
    int& GlissandoConstant() override { return m_nGlissandoConstant; }
    int& SemitoneThreshold() override { return m_nSemitoneThreshold; }

private:
    CLinkOffer<IMarkerPageLink> m_markerLinkOffer{this};
};
