#include "layers/audio_buffer_layers.h"

#include <algorithm>

int CAudioBufferLayers::ShownLayers(int nbLayer)
{
    return std::clamp(nbLayer, 0, kLayerCount);
}

void CAudioBufferLayers::SortLayerSegments(int nbLayer)
{
    const int n = ShownLayers(nbLayer);
    for (int i = 0; i < n; ++i) {
        if (!LayerTables[i].IsEmpty())
            LayerTables[i].SortAndRenumber(i);
    }
}

void CAudioBufferLayers::SaveLayersForUndo(int nbLayer)
{
    const int n = ShownLayers(nbLayer);
    for (int i = 0; i < n; ++i)
        SnapshotLayerTables[i].Copy(LayerTables[i]);
}

void CAudioBufferLayers::RestoreLayersFromUndo(int nbLayer)
{
    const int n = ShownLayers(nbLayer);
    for (int i = 0; i < n; ++i)
        LayerTables[i].Copy(SnapshotLayerTables[i]);
}

void CAudioBufferLayers::ClearAllLayers()
{
    LayerTables.RemoveAll();
}

void CAudioBufferLayers::CopyLayersToUndoBank()
{
    UndoLayerTables = LayerTables;
}

void CAudioBufferLayers::RestoreLayersFromUndoBank()
{
    LayerTables = UndoLayerTables;
}

void CAudioBufferLayers::EmptyAllLayerBanks()
{
    LayerTables.RemoveAll();
    UndoLayerTables.RemoveAll();
    SnapshotLayerTables.RemoveAll();
    SpareLayerTables.RemoveAll();
}
