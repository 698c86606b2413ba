#pragma once
// What the Tables page offers other parts of the program: its layer lists and the segment rules it
// runs on the active document.
#include <QString>

class CWaveView;
struct SEGMENTATION;

class ITablePageLink {
public:
    virtual ~ITablePageLink() = default;
    // Rebuilds the lists of the shown layers from the pane's tables.
    virtual void RefreshLayerLists(CWaveView* pane) = 0;
    // True when the page loaded a media file with the alignment.
    virtual bool MediaLoaded() const = 0;
    // Makes the Tables page the active page of the sheet.
    virtual void ShowTablesPage() = 0;
    // Shows the list page of layer row `row`.
    virtual void ShowLayerListPage(int row) = 0;
    // The inner page shown (a list page's row, or the lexicon or query page).
    virtual int ActiveInnerPage() const = 0;
    // Selects line `segment` (-1: none) of the list of layer row `row`, without activating it.
    virtual void SelectLayerListLine(int row, int segment) = 0;
    // Clears the selection of every list but that of layer row `row`.
    virtual void ClearOtherListSelections(int row) = 0;
    // Rebuilds the layer-bound marks of `layer`; redraw: 1 to redraw the panes after it.
    virtual void RebuildLayerSegmentation(int layer, int redraw) = 0;
    // True when the phone is an IPA vowel (the division of a segment splits at vowels).
    virtual bool IsVowelPhone(const QString& phone) const = 0;
    // Marks the table boundary nearest a segmentation mark that the pointer is over.
    virtual void MarkBoundaryNear(SEGMENTATION mark) = 0;
};
