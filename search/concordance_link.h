#pragma once
// What the concordancer window offers the pages: the Load/Save page's "Concordancer database" group
// and the Align page's key-word box reach the window through this interface, which the window's own
// file offers for the program's lifetime (search/ui/concordance_window.cpp). No page includes the
// window's header.
#include <QString>

class IConcordanceLink {
public:
    virtual ~IConcordanceLink() = default;
    // Shows the window (created on first use) and brings it to the front.
    virtual void ShowConcordanceWindow() = 0;
    // Builds the database of a corpus folder the user picks, reading its files with the format of
    // the given entry of the format combo (0 "Any format ").
    virtual void BuildConcordanceDatabase(int formatChoice) = 0;
    // Loads a saved database (".wft") chosen by the user and lists its files.
    virtual bool LoadConcordanceDatabase() = 0;
    // Searches key in the database (built first when none is held) and lists the occurrences; with
    // textExport the occurrences are also written as text, with excelExport as a workbook.
    virtual void SearchCorpus(const QString& key, int formatChoice, bool textExport, bool excelExport) = 0;
    // Lists the files of the database.
    virtual void ListConcordanceFiles() = 0;
    // The window's search text (the key as last searched, without its padding blanks).
    virtual QString SearchText() const = 0;
    // The folder the occurrences are opened from from now on (the user chose where the texts and
    // their sounds are).
    virtual void SetCorpusFolder(const QString& folder) {}
    // Empties the window's list of files or occurrences (a new text is about to be aligned).
    virtual void ClearList() {}
};
