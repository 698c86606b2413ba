#pragma once
// What the Load Save page offers the panes, besides ITransferPageLink.
#include <cstdint>

class ITransferPaneLink {
public:
    virtual ~ITransferPaneLink() = default;
    // Runs the page's quick save of the data file and sound, then gives back the page shown before.
    virtual void SaveDataFileAndSoundQuick() = 0;
    // The start (s) of the media section; 0 when no section is set.
    virtual int SectionStartSeconds() const = 0;
    // Reads the current data file back into the active document.
    virtual int OpenDataFileByName() = 0;
    // Writes the data file and its sound again, with the page in front meanwhile.
    virtual void UpdateDataFileAndSoundInFront() = 0;
    // Opens the files named on a row of the file list the user chooses (the list's workbook is asked
    // for first when none was read): 1 opened, 0 nothing opened, -1 when the page keeps no file list.
    virtual int OpenFileListRow() { return -1; }
    // The "List+" of the aligned-text window: row `line` (from 1) of the loaded data list is opened.
    // 1 when it was, 0 when not (the list ended, Escape, a sound not found), -1 when no data list is
    // loaded; rows is the list's row count.
    virtual int ProcessDataListLine(int line, int& rows) { return -1; }
    // A data list is loaded for the aligned-text window's List+.
    virtual bool HasDataList() const { return false; }
};
