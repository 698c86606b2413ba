#pragma once
// What the layer properties page (the layers' names, colours and flags) offers the layer pane.
class CWaveView;

class ILayerPropertiesLink {
public:
    virtual ~ILayerPropertiesLink() = default;
    // Shows a layer button's new short name and rank on the layer's line; true when shown.
    virtual bool TakeLayerButtonChange(CWaveView* pane, int layer) = 0;
    // A text search showed a hit: the page holds its lines (edits change the list only, not the
    // layers) until a line is selected again.
    virtual void HoldLayerLines() {}
    // A transfer gave layer `layer` of pane new names and a new colour: the layer's line shows them
    // and is written back into the layer, which is redrawn. Nothing when the page shows another pane.
    virtual void TakeTransferredLayer(CWaveView* /*pane*/, int /*layer*/) {}
};
