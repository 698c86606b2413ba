#pragma once
// What the layer properties page (the layers' names, colours and flags) offers the layer pane.
class CWaveView;

class ILayerPropertiesLink {
public:
    virtual ~ILayerPropertiesLink() = default;
    // Shows a layer button's new short name and rank on the layer's line; true when shown.
    virtual bool TakeLayerButtonChange(CWaveView* pane, int layer) = 0;
};
