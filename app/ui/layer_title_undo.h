#pragma once
// The layer names (Title, ID, Short, TagName) and the number of layer rows shown, kept with the
// document's undo copy of the layers by an edit that renames layers (a transcription, an import, the
// text-to-speech alignment), so that Undo gives the layers back as they were, their names included.
// The names live in the lower pane, outside the layer tables, so the undo bank alone cannot hold them.
#include <array>

#include <QString>

#include "layers/table_item.h"

class CWaveView;

struct LAYERTITLES {
    std::array<QString, kLayerCount> names;      // Title
    std::array<QString, kLayerCount> keys;       // ID
    std::array<QString, kLayerCount> shortNames; // Short, the row button's caption
    std::array<QString, kLayerCount> tagNames;   // TagName
    int shownRows = 0;                           // layer rows shown, 1..8
};

// The pane's layer names and the rows it shows now.
LAYERTITLES ShownLayerTitles(const CWaveView& pane);
// Gives the pane these names and shown rows, and refreshes the lists and row buttons that show them.
void ApplyLayerTitles(CWaveView& pane, const LAYERTITLES& titles);
// Called by an undoable edit once it has filled the document's undo bank and renamed layers, with
// what ShownLayerTitles gave before it.
void KeepLayerTitlesForUndo(CWaveView& pane, const LAYERTITLES& before);
// Called by Undo once the layer tables are back from the undo bank: the names and rows kept with
// that undo copy come back too, once. Nothing when a later edit has put another copy into the undo
// bank, or the layers were renamed since the edit. True when names were put back.
bool RestoreLayerTitlesFromUndo(CWaveView& pane);
