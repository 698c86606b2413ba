#pragma once
// What the Text page offers the analysis pane.
class ITextPageLink {
public:
    virtual ~ITextPageLink() = default;
    // The page's box shows whether the layer pane links its layers' segments.
    virtual void ShowSegmentSync(bool on) = 0;
};
