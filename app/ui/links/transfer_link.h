#pragma once
// What the Load Save page offers the analysis pane.
#include <cstdint>

class ITransferPaneLink {
public:
    virtual ~ITransferPaneLink() = default;
    // The start in seconds of the loaded section of the file (0 when the whole file was loaded).
    virtual int LoadedSectionStart() const = 0;
    // Writes the data file and its sound again, with the page in front meanwhile.
    virtual void UpdateDataFileAndSoundInFront() = 0;
};
