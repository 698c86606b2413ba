#pragma once
// What other subsystems ask of the EEG import (eeg/ui/eeg_document.h), offered while the EEG
// subsystem is registered.
class IEegImportLink {
public:
    virtual ~IEegImportLink() = default;
    // The Load Save page's EEG button: asks for an EEG folder and imports it into the active document.
    virtual void ImportEegFromLoadSavePage() = 0;
};
