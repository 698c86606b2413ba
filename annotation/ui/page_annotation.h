#pragma once
// The Annotation page: prosodic contours and dependency rules.
#include "annotation/contour_type_settings.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/annotation_link.h"
#include "app/ui/setup_page.h"

#include <vector>

class CPageAnnotation : public CSetupPage, public IAnnotationPageLink {
    Q_OBJECT
public:
    explicit CPageAnnotation(QWidget* parent = nullptr);
    ~CPageAnnotation() override;

    // Colours, widths and names of the contour types and of the prosodic structure.
    CONTOURTYPESETTINGS m_contourTypes;
    // The hesitation duration (ms, 200..500) and the syllable spacing limits (ms).
    int m_nEuhDuration = 250;
    int m_nMinSyllableSpacing = 250;
    int m_nMaxSyllableSpacing = 1250;
    // Rows of the per-file sheets of the last folder batch, in sheet order, for their consolidation.
    std::vector<int> m_aSheetRowCounts;

    // Ctrl over the layer pane toggles SyncSegments and the page's "Sync segment" box.
    bool OnLayerKey(CWaveView& view, int key, Qt::KeyboardModifiers modifiers) override;
    // The analysis pane on this page (page_annotation_analysis_pane.cpp): the contours are edited
    // with the mouse and the creation keys; the right button ends the edit.
    bool AnalysisKeepsFront() const override { return true; }
    bool AnalysisEditsContours() const override { return true; }
    bool OnAnalysisRightButtonUp(CQuavelonView& view, bool ctrl) override;
    // What the pane asks of the page on any page (IAnnotationPageLink).
    void UndoPaneContours() override;
    void ShowSegmentSync(bool on) override;
    CONTOURTYPESETTINGS& ContourTypes() override { return m_contourTypes; }
    std::vector<int>& SheetRowCounts() override { return m_aSheetRowCounts; }
    int& EuhDuration() override { return m_nEuhDuration; }
    int& MinSyllableSpacing() override { return m_nMinSyllableSpacing; }
    int& MaxSyllableSpacing() override { return m_nMaxSyllableSpacing; }

private:
    CLinkOffer<IAnnotationPageLink> m_annotationLinkOffer{this};
};
