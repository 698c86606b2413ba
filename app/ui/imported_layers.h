#pragma once
// Puts the layers an import read into the active document, the one way every transcription and
// corpus import does it: the old layers go to the undo bank, the tables are replaced, the first
// layerCount layers take the names read, the rows shown are set to the layers read, the layers are
// sorted, the aligned text is made again and the Align page shown; the document is marked modified.
#include <QString>
#include <functional>
#include <span>

#include "corpus/textgrid_reader.h"
#include "layers/table_item.h"

class CWaveView;

struct IMPORTLAYERSTYLE {
    bool resort = true;               // the layers sorted by start time
    bool showAllLayers = false;       // every layer ranked and shown
    bool resetSegmentCounter = false; // segment numbering starts again at 1
    // Run after the names are in and before the rows are set (e.g. the tiers to retain are asked).
    std::function<void(CWaveView& pane, int layerCount)> afterNames;
    // When set: the file is selected in the file tree and its corpus conventions given to the Align
    // page before the aligned text is made again.
    QString sourcePath;
};

void ApplyImportedLayersToActiveDocument(CLayerBank&& tables, std::span<const LAYERNAMES> names, int layerCount,
                                         const IMPORTLAYERSTYLE& style);
