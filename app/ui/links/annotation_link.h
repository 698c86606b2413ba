#pragma once
// What other subsystems ask of the Annotation page (annotation/ui/page_annotation.h): the contour
// types and the row counts of a folder batch's sheets.
#include <vector>

#include "annotation/contour_type_settings.h"

class IAnnotationPageLink {
public:
    virtual ~IAnnotationPageLink() = default;
    // Colours, widths and names of the contour types and of the prosodic structure.
    virtual CONTOURTYPESETTINGS& ContourTypes() = 0;
    // Rows of the per-file sheets of the last folder batch, in sheet order.
    virtual std::vector<int>& SheetRowCounts() = 0;
    // The hesitation duration (ms).
    virtual int& EuhDuration() = 0;
    // The smallest syllable spacing (ms).
    virtual int& MinSyllableSpacing() = 0;
    // The largest syllable spacing (ms).
    virtual int& MaxSyllableSpacing() = 0;
};
