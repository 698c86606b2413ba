#pragma once
// What the Lens page offers other pages: whether the user has locked the period marks ("Lock"), so
// that a resynthesis leaves the marks the user placed instead of detecting them again, and the
// waveform amplitude factor of its slider, which the windowed-waveform window draws with. Offered by
// the page for its lifetime (display/ui).

class ILensPageLink {
public:
    virtual ~ILensPageLink() = default;
    // The "Lock" check box: the period marks stay as they are through a resynthesis.
    virtual bool PeriodMarksLocked() const = 0;
    // The waveform amplitude factor (100 as the page starts; the amplitude slider sets it).
    virtual int WaveAmplitudeFactor() const = 0;
};
