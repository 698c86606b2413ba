/*
 * Copies layer properties between the layer pane's parallel arrays and one record per layer, in
 * both directions. Reading takes eight properties, while writing back sets five, so the pane's own
 * TagSet, Rank and Tag stay as they were.
 */
#include "app/ui/pane_alignment_layers.h"

#include <algorithm>

#include "app/ui/wave_view.h"

AlignmentLayers AlignmentLayersOfPane(const CWaveView* pane)
{
    AlignmentLayers layers;
    if (!pane)
        return layers;
    for (int L = 0; L < kLayerCount; ++L) {
        const size_t i = size_t(L);
        ALIGNMENTLAYER& a = layers[i];
        a.title = pane->m_layerNames[i];
        a.id = pane->m_layerKeys[i];
        a.shortName = pane->m_layerShortNames[i];
        a.tagName = pane->m_tagNames[i];
        a.tagSet = pane->m_layers[i].TagSet;
        a.color = pane->m_layers[i].Color;
        a.rank = pane->m_layers[i].Rank;
        a.tag = pane->m_layers[i].Tag;
    }
    return layers;
}

void ApplyAlignmentLayersToPane(CWaveView* pane, const AlignmentLayers& layers, int count)
{
    if (!pane)
        return;
    // The clamp keeps the index inside both arrays: a negative count copies nothing, and one above
    // kLayerCount copies kLayerCount layers.
    for (int L = 0; L < std::clamp(count, 0, kLayerCount); ++L) {
        const size_t i = size_t(L);
        pane->m_layerNames[i] = layers[i].title;
        pane->m_layerKeys[i] = layers[i].id;
        pane->m_layerShortNames[i] = layers[i].shortName;
        pane->m_tagNames[i] = layers[i].tagName;
        pane->m_layers[i].Color = layers[i].color;
    }
}
