#pragma once
// The Text page: texts placed on the analysis display.
#include "app/ui/link_registry.h"
#include "app/ui/links/text_link.h"
#include "app/ui/setup_page.h"

class CPageText : public CSetupPage, public ITextPageLink {
    Q_OBJECT
public:
    explicit CPageText(QWidget* parent = nullptr);
    ~CPageText() override;
    void ShowTextPage() override;
    // Ctrl over the layer pane toggles SyncSegments and the page's "Sync seg" box.
    bool OnLayerKey(CWaveView& view, int key, Qt::KeyboardModifiers modifiers) override;

    // The analysis pane on this page (page_text_analysis_pane.cpp): the arrows, Home and End zoom
    // and scroll, Tab plays; the right button ends the edit of a text item.
    bool OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers modifiers) override;
    bool OnAnalysisRightButtonUp(CQuavelonView& view, bool ctrl) override;
    // The "link layers" box follows the layer pane (ITextPageLink).
    void ShowSegmentSync(bool on) override;

private:
    CLinkOffer<ITextPageLink> m_textLinkOffer{this};
};
