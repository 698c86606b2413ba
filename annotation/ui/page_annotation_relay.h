#pragma once
// The Annotation page as the setup sheet builds it: the page with the analysis pane's relays, so the
// pane's Begin, Continue and End (keys B and N, and their menu commands), the right button's release
// and the contours' undo reach the page's contour editing.
#include "annotation/ui/page_annotation.h"
#include "display/pane_relays.h"

class CPageAnnotationRelay final : public CPageAnnotation, public IPaneToolRelay {
public:
    using CPageAnnotation::CPageAnnotation;
    void OnCreationAction(CreationAction action, uint32_t) override { OnContourCreation(action); }
    bool ContourMode() const override { return m_bContourEditing != 0; }
    void OnPaneRightButtonUp() override { EndPaneEdit(); }
    void UndoContours() override { CPageAnnotation::UndoContours(); }
};
