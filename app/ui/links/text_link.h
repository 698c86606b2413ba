#pragma once
// What the Text page offers other parts of the program.
class ITextPageLink {
public:
    virtual ~ITextPageLink() = default;
    // Makes the Text page the active page of the sheet.
    virtual void ShowTextPage() = 0;
    // The page's box shows whether the layer pane links its layers' segments.
    virtual void ShowSegmentSync(bool on) = 0;
    // The alignment's resolution and pause gap ("Synthesis"/"Resolution", "PauseGap") were changed
    // on another page: the Text page takes them again from the profile, so that what it writes at
    // exit is the value last set.
    virtual void ReadSegmentationTiming() {}
};
