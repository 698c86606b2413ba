#pragma once
// The spectrogram passes besides the column pass: the pass that interpolates levels in time between
// the stored per-frame spectra, the single live column of a recording, and the read-back of a level
// from the painted band. They map rows through the same row map as the column pass, so every pass
// shows the band's own frequency span.
#include <cstdint>
#include <functional>
#include <vector>

#include "display/spectrogram_rows.h"

// The spectrum of frame t (its first sample in `position`), or null when the frame has none. The
// values need only stay valid until the next call.
using SpectroFrameSource = std::function<const int16_t*(uint32_t t, uint32_t& position)>;

// Levels of the interpolated pass: width x rows values, column-major (x * rows + r), -1 where
// nothing is painted. Frame t covers the columns from its position to frame t+1's; each column's
// level moves linearly from frame t's row value to frame t+1's as its sample moves between them.
// The pass stops at the first frame without a spectrum or at a frame starting at sample 0 after the
// first. Column 0 is not painted.
std::vector<int> InterpolatedSpectroLevels(const SpectroRowMap& map, int width, uint32_t first, uint32_t last,
                                           uint32_t frameStep, const SpectroFrameSource& frame);

// The colours of one live column (row 0 at the bottom): level trunc(trunc(L) / 4) capped at 255,
// coloured by the mode.
std::vector<COLORREF> LiveSpectroColumnColours(const SpectroRowMap& map, int mode, const int16_t* spectrum);

// Where a live column lands in a curve area of `width` columns: the column itself, mirrored from
// the right edge when right to left. The looping record mode always lands on the right edge.
int LiveSpectroColumnX(int column, int width, bool rightToLeft, bool looping);

// The level of a painted colour (0x00BBGGRR): mode 1 (0xFFFFFF - colour) / 128, modes 2 and 3
// colour / 128, otherwise 0.
int SpectroLevelFromColour(int mode, COLORREF colour);

// The pixel of the band image (width x height, row 0 at the top) that shows a frequency at a sample
// offset from the first shown sample; false outside the image, below 50 Hz or outside the span.
bool SpectroImagePoint(int width, int height, uint32_t shownSamples, const SpectroFrequencySpan& span,
                       uint32_t sampleOffset, double frequency, int& gx, int& gy);
