#pragma once
// What the Annotation page offers the analysis pane.
class IAnnotationPageLink {
public:
    virtual ~IAnnotationPageLink() = default;
    // The contours go back to their undo copy.
    virtual void UndoPaneContours() = 0;
    // The page's box shows whether the layer pane links its layers' segments.
    virtual void ShowSegmentSync(bool on) = 0;
};
