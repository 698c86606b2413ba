#pragma once
// What the Align page offers other parts of the program: its aligned text window.
class IAlignPageLink {
public:
    virtual ~IAlignPageLink() = default;
    // Makes the aligned text again from the layers when the text window is shown.
    virtual void RegenerateShownAlignedText() = 0;
    // Puts the text window's caret at the start of the text, nothing selected.
    virtual void ResetTextCaret() = 0;
};
