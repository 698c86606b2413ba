#pragma once
// What the Text page offers other parts of the program.
class ITextPageLink {
public:
    virtual ~ITextPageLink() = default;
    // Makes the Text page the active page of the sheet.
    virtual void ShowTextPage() = 0;
    // The page's box shows whether the layer pane links its layers' segments.
    virtual void ShowSegmentSync(bool on) = 0;
};
