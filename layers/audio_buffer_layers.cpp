/*
 * Runs whole-bank operations on the layer tables and keeps the boundary marks and waveform summary
 * in step with the sound. Methods that take a layer count touch just that many tables from index
 * 0, while the undo bank and the emptying methods work on complete banks. Segment times are in
 * seconds and marks in samples, so the sample rate links the two.
 */
#include "layers/audio_buffer_layers.h"

#include <algorithm>

#include "layers/segment_rules.h"

int CAudioBufferLayers::ShownLayers(int nbLayer)
{
    // A count of -1 becomes 0 and the loops do nothing; one above kLayerCount is cut to it, so
    // table indexes stay inside the bank.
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
    // Tells a stored state without segments from a bank that was never filled.
    m_bUndoBankFilled = true;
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
    m_bUndoBankFilled = false;
}

void CAudioBufferLayers::ShiftLayersAfterBlockEdit(int32_t spanStart, int32_t spanEnd, int mode)
{
    // Without a rate the divisions below have no meaning, so tables and marks stay as they are.
    if (m_nSampleRate == 0)
        return;
    const double rate = m_nSampleRate;
    const double a = spanStart / rate;
    const double b = spanEnd / rate;
    CSegmentRules::ShiftLayerTimes(LayerTables, a, b, mode);
    for (SEGMENTATION& mark : SegmentationMarks) {
        // Positions count as unsigned, so the cast comes before the division.
        const double x = static_cast<uint32_t>(mark.position) / rate;
        const double mapped = CSegmentRules::MapTimeAfterBlockEdit(a, b, x, mode);
        // TimeToSample truncates; the 1e-9 keeps a product just below a whole sample from losing
        // one. Marks that did not move keep their exact position.
        if (mapped != x)
            mark.position = static_cast<int32_t>(TimeToSample(mapped + 1e-9, m_nSampleRate));
    }
}

void CAudioBufferLayers::RebuildLayerSegmentation(int layer)
{
    RebuildLayerMarks(SegmentationMarks, LayerTables[layer], layer, m_nSampleRate);
}

const CWaveformSummary& CAudioBufferLayers::GetWaveformSummary() const
{
    m_waveSummary.Update(*this);
    return m_waveSummary;
}
