#pragma once
// What the Fo page offers other parts of the program.
class CQuavelonDoc;

class IFzeroPageLink {
public:
    virtual ~IFzeroPageLink() = default;
    // The document's Fo settings records take the sound's current analysis settings, as a parameter
    // edit on an Fo method page refreshes them: the current-range record always, the whole sound's
    // record too when the page's "All" is checked and Ctrl is not held.
    virtual void RefreshSettingsRecords(CQuavelonDoc& doc) = 0;
};
