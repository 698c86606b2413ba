#pragma once
// What the Smoothing page offers other parts of the program.
class CQuavelonDoc;

class ISmoothingPageLink {
public:
    virtual ~ISmoothingPageLink() = default;
    // Makes `layer` the layer into which the page transfers its segments.
    virtual void SelectTransferLayer(CQuavelonDoc& doc, int layer) = 0;
};
