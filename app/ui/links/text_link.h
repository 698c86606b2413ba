#pragma once
// What the Text page offers other parts of the program.
class ITextPageLink {
public:
    virtual ~ITextPageLink() = default;
    // Makes the Text page the active page of the sheet.
    virtual void ShowTextPage() = 0;
};
