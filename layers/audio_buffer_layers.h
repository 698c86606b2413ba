#pragma once
// The layers' part of the sound buffer: the four banks of 96 layer tables and the operations that
// work on whole banks. The lower pane and the Tables page forward to these and then refresh.
#include "app/audio_buffer_core.h"
#include "app/waveform_summary.h"
#include "layers/boundary_marks.h"
#include "layers/table_item.h"

class CAudioBufferLayers : public virtual CAudioBufferCore {
public:
    CAudioBufferLayers() = default;

    // Sorts layers 0..nbLayer-1 of the live bank by start time and renumbers them (rank 1, 2, ...,
    // layer = the table's index). Layers from nbLayer on keep their order and numbers. nbLayer is the
    // number of layer rows shown (NbLayer), clamped to 0..96.
    void SortLayerSegments(int nbLayer);
    // Snapshot of the shown layers: for L in 0..nbLayer-1 the snapshot table becomes a copy of the live
    // table. Snapshot tables from nbLayer on keep their old content.
    void SaveLayersForUndo(int nbLayer);
    // For L in 0..nbLayer-1 the live table becomes a copy of the snapshot table. No sort.
    void RestoreLayersFromUndo(int nbLayer);
    // Empties all 96 live tables and releases their storage.
    void ClearAllLayers();

    // The undo bank of the segment commands: all 96 live tables copied into it, and back ("Undo").
    void CopyLayersToUndoBank();
    void RestoreLayersFromUndoBank();
    // A new sound: all four banks emptied.
    void EmptyAllLayerBanks();

    // After the sound was cut (mode 0: the frames spanStart..spanEnd removed) or lengthened (mode 1:
    // spanEnd - spanStart frames inserted at spanStart), moves the times of all 96 layers and the
    // positions of the boundary marks so that they stay on the same sound (CSegmentRules mapping).
    void ShiftLayersAfterBlockEdit(int32_t spanStart, int32_t spanEnd, int mode);
    // Replaces the layer-bound boundary marks by the boundaries of live layer `layer`.
    void RebuildLayerSegmentation(int layer);

    // The min/max summary of the samples, brought up to date with the sample revision; the panes
    // draw the waveform from it.
    const CWaveformSummary& GetWaveformSummary() const;

    std::vector<SEGMENTATION> SegmentationMarks; // the boundary marks, sorted by position

    CLayerBank LayerTables;         // the layers themselves
    CLayerBank UndoLayerTables;     // the tables before the last undoable edit
    CLayerBank SnapshotLayerTables; // explicit save and restore around automatic operations
    CLayerBank SpareLayerTables;    // emptied when an alignment file is loaded
    // The undo bank holds the state before an edit (an empty bank is not "no layers").
    bool m_bUndoBankFilled = false;

private:
    mutable CWaveformSummary m_waveSummary;
    static int ShownLayers(int nbLayer);
};
