#pragma once
// What the Spectro page offers other pages: its "Align with F0 scale" state, which lines the
// spectrogram's frequency scale up with the Fo curve (a narrow band, so that the harmonics lie under
// the curve).
class ISpectroScaleLink {
public:
    virtual ~ISpectroScaleLink() = default;
    virtual bool AlignedWithFoScale() const = 0;
    // Switches the alignment on or off as the page's check does; nothing when it is already so.
    virtual void SetAlignedWithFoScale(bool on) = 0;
};
