#pragma once
// The layer pane's layer properties as an alignment file carries them (names, keys, tags, colours),
// and back: shared by the Tables page, which reads and writes alignment files, and the Align page,
// which builds the aligned text from the layers.
#include "datafiles/alignment_xml.h"

class CWaveView;

// The properties of the pane's layers (default ones without a pane).
AlignmentLayers AlignmentLayersOfPane(const CWaveView* pane);
// The first `count` layers of the pane take the names, keys, tag names and colours of layers.
void ApplyAlignmentLayersToPane(CWaveView* pane, const AlignmentLayers& layers, int count);
