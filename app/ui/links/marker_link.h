#pragma once
// What other subsystems ask of the Highlight page (annotation/ui/page_marker.h).
class IMarkerPageLink {
public:
    virtual ~IMarkerPageLink() = default;
    // The constant K of the glissando threshold K/T^2.
    virtual int& GlissandoConstant() = 0;
    // The semitone threshold of the interval measure (5..50).
    virtual int& SemitoneThreshold() = 0;
};
