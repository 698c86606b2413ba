#pragma once
// The backing image of the waveform strip: the strip is drawn once into an image for a given range,
// gain, size and sound revision, and each paint copies it; overlays (selection, play cursors) are
// painted over the copy, so moving a cursor never redraws the waveform.
#include <QImage>
#include <QRect>
#include <cstdint>

struct STRIPIMAGEKEY {
    QSize size;
    uint32_t first = 0;
    uint32_t width = 0;
    int gain = 0;
    uint64_t revision = 0;
    const void* samples = nullptr;
    uint32_t channels = 0;
    bool rightToLeft = false;
    QRgb background = 0, wave0 = 0, wave1 = 0, wave2 = 0;
    bool operator==(const STRIPIMAGEKEY&) const = default;
};

class CBackingImage {
public:
    // True when the image holds what key describes.
    bool IsCurrent(const STRIPIMAGEKEY& key) const { return m_valid && key == m_key; }
    // A fresh image of key.size for drawing; the caller draws into it, then it is current.
    QImage& Begin(const STRIPIMAGEKEY& key);
    const QImage& Image() const { return m_image; }
    // The image for drawing into in place (the recording display adds to it piece by piece).
    QImage& MutableImage() { return m_image; }
    void Invalidate() { m_valid = false; }

private:
    QImage m_image;
    STRIPIMAGEKEY m_key;
    bool m_valid = false;
};
