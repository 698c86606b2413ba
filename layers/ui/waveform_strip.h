#pragma once
// The waveform strip of the lower pane: the samples of the shown range drawn into the strip, one
// region per channel. Above 12 frames per pixel each column is a min/max line read from the sound's
// summary; below it the samples themselves are joined, so that no click is ever skipped.
#include <QColor>
#include <QRect>
#include <cstdint>

class QPainter;
class CAudioBufferLayers;

struct WAVESTRIPSTYLE {
    QColor background = QColor(255, 255, 255);
    QColor wave0 = QColor(0, 0, 128);    // mono
    QColor wave1 = QColor(0, 0, 128);    // first channel of a stereo sound
    QColor wave2 = QColor(128, 0, 0);    // second channel
    QColor band = QColor(212, 208, 200); // the band between the channels of a stereo sound
    QColor axis = QColor(192, 192, 192);
};

// The vertical regions of the channels inside strip: the whole strip for a mono sound; for a stereo
// sound the parts above and below a 6-pixel band around the middle.
QRect WaveChannelRegion(const QRect& strip, uint32_t channels, uint32_t channel);

// Draws frames [first, first + width) of the buffer's sound into strip with amplitude factor gain
// (WaveGain: a 16-bit value v is drawn v x gain / 12800 pixels from the centre line, an 8-bit one
// (v - 128) x gain / 64; halved for stereo). rightToLeft mirrors the time axis.
void DrawWaveformStrip(QPainter& painter, const QRect& strip, const CAudioBufferLayers& buffer,
                       uint32_t first, uint32_t width, int gain, bool rightToLeft,
                       const WAVESTRIPSTYLE& style);
