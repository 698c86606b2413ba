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
    // The glissando measure of the span [posA, posB] as the analysis pane shows it, in tenths of a
    // semitone per second, and its threshold: 1 when measured, 0 when not (both outputs then 0).
    virtual int ComputeGlissando(int posA, int posB, int& glissando, int& threshold)
    {
        glissando = threshold = 0;
        return 0;
    }
    // The playback and recording loops: the sample position just reached, on every pass (a highlight
    // is marked while Ctrl and Space are held).
    virtual void MarkHighlightDuringPlayback(int position) {}
    // A playback or recording loop ended: a mark still pending ends at the last position reached.
    virtual void EndHighlightMark() {}
    // The data file reader replaced the document's highlights: the definition table (when the page's
    // Update box is on) and the list follow.
    virtual void HighlightsLoaded() {}

    // The LIMIT sections (the spans between highlights named LIMIT), stepped through from the Text
    // page: the sections rebuilt from the highlight list (their count returned), the current one,
    // showing a section in the layer pane (nothing for an index outside the list), a step of -1 or +1
    // in LIMIT mode, and playing the current section or the selected highlight.
    virtual int RebuildSections() { return 0; }
    virtual int CurrentSection() const { return 0; }
    virtual void GoToSection(int section) {}
    virtual void StepSection(int delta) {}
    virtual void PlayCurrentSection() {}
};
