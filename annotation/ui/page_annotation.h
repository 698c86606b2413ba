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
    CONTOURTYPESETTINGS& ContourTypes() override { return m_contourTypes; }
    std::vector<int>& SheetRowCounts() override { return m_aSheetRowCounts; }
    int& EuhDuration() override { return m_nEuhDuration; }
    int& MinSyllableSpacing() override { return m_nMinSyllableSpacing; }
    int& MaxSyllableSpacing() override { return m_nMaxSyllableSpacing; }

private:
    CLinkOffer<IAnnotationPageLink> m_annotationLinkOffer{this};
};
