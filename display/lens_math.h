#pragma once
// The arithmetic of the Lens page: where the magnified waveform starts and how its columns map to
// samples, the vertical place of a sample, period marks as columns and their grab distance, the
// band index a column of a cross-section shows, the band of a frequency, and the readout texts.
#include <QString>
#include <cstdint>
#include <span>

// A 16-bit sample's offset from the middle of the waveform display: value x amplitude / 20000; an
// 8-bit sample is first centred (value - 128) and divided by amplitudeMax instead.
int LensSampleOffset(int value, bool eightBit, int amplitude, int amplitudeMax);

// Samples shown on a display `width` pixels wide at `span` samples per 100 pixels.
int64_t LensSpanSamples(int span, int width);
// First sample of the window around the lens sample: half the shown samples before it, or 0 when
// the window would start before the sound.
uint32_t LensWindowStart(uint32_t lensSample, int span, int width);
// The samples column `column` draws: [first, last) after the window start.
inline int64_t LensColumnFirst(int column, int span) { return int64_t(span) * column / 100; }
// Column of a sample (a period mark) in the display.
inline int64_t LensMarkColumn(int64_t mark, uint32_t start, int span) { return (mark - int64_t(start)) * 100 / span; }
// Sample of a display column.
inline int64_t LensColumnSample(int column, uint32_t start, int span) { return int64_t(column) * span / 100 + start; }
// The first mark whose column lies less than 5 pixels from x (display column), -1 when none.
int LensMarkUnder(std::span<const int32_t> marks, uint32_t start, int span, int x);

// Where a dragged period mark goes: the sample under the pointer, kept between its neighbours (one
// sample after the previous mark, one before the next) and inside the sound, so that the marks stay
// sorted and no mark passes or lands on another. -1 when the mark has no room to move.
int64_t LensDraggedMarkSample(std::span<const int32_t> marks, size_t index, int64_t sample, uint32_t frames);

// Left and right window times of the lens: |s - a - offset| and s + a (a = width x span / 100),
// clamped to the sound as the readouts show them.
void LensWindowEdges(uint32_t sample, uint32_t offset, int span, int width, uint32_t frames, uint32_t& left,
                     uint32_t& right);

// Bin a column of a cross-section shows: trunc(range x column x bins / (width x 200)) +
// trunc(start x bins / 200); -1 when the width is 0.
int LensSpectrumBin(int column, int width, int range, int start, int bins);
// The wavelet band a column shows: trunc(range x column x bands / (width x scale)) + trunc(start x
// bands / 200); -1 when width or scale is 0.
int LensWaveletBand(int column, int width, int range, int start, int bands, int scale);
// The wavelet band of a frequency: frequency x bands / topFrequency; -1 (no level shown) when the
// top frequency is 0 or the band lies outside the bank.
int LensWaveletBandOfFrequency(int frequency, int bands, int topFrequency);

// The Fo readout: on a semitone scale the value is in tenths of semitones ("12.5 St"), else Hz.
QString LensFoText(int value, bool semitones);
// The Fo difference of a selection: "2.5 St", "-1.5 St" on a semitone scale, else "%i Hz".
QString LensFoDifferenceText(int difference, bool semitones, int channel);
