#pragma once
// The automatic segmentation of a text layer by its synthesis, offered by the alignment subsystem to
// pages that hold their own band-pass and window settings (the Statistics page's "Seg").
class ITextSegmentationLink {
public:
    virtual ~ITextSegmentationLink() = default;
    // Aligns the text of layer `textLayer` with the active document's speech into phones, words and
    // sentences (layers 0 to 2), asking first when they hold segments; stepMs is the alignment's
    // resolution and pauseGapMs the pause that moves an edge boundary. False when nothing changed.
    virtual bool SegmentTextLayer(int textLayer, int bandMinHz, int bandMaxHz, int fftSize, int stepMs,
                                  int pauseGapMs) = 0;
};
