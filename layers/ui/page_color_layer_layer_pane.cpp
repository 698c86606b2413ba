// The layer properties page's part in the layer pane.
#include "layers/ui/page_color_layer.h"

void CPageColorLayer::OnLayerRowPressed(CWaveView& view, int row, int layer)
{
    SelectLayerRow(layer);
}
