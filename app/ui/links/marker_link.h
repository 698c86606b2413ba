#pragma once
// What other subsystems ask of the Highlight page (annotation/ui/page_marker.h).
class IMarkerPageLink {
public:
    virtual ~IMarkerPageLink() = default;
    // The constant K of the glissando threshold K/T^2.
    virtual int& GlissandoConstant() = 0;
    // The semitone threshold of the interval measure (5..50).
    virtual int& SemitoneThreshold() = 0;
    // The weight of the intensity difference in the glissando measure (0..5).
    virtual int& IntensityCoefficient() = 0;
    // The playback and recording loops: the sample position just reached, on every pass (a highlight
    // is marked while Ctrl and Space are held).
    virtual void MarkHighlightDuringPlayback(int position) {}
    // A playback or recording loop ended: a mark still pending ends at the last position reached.
    virtual void EndHighlightMark() {}
    // The data file reader replaced the document's highlights: the definition table (when the page's
    // Update box is on) and the list follow.
    virtual void HighlightsLoaded() {}
};
