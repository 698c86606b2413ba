#pragma once
// Slow and fast playback that keeps the pitch: the signal is cut into overlapping windowed frames
// which are laid down again at a different spacing, each frame taken from where it best continues
// the output so far (waveform-similarity overlap-add). A voice keeps its pitch and its formants
// while its duration changes.
#include <cstdint>
#include <span>
#include <vector>

// The playback speeds in percent (100 normal).
constexpr int kMinPlaySpeed = 15;
constexpr int kMaxPlaySpeed = 400;

// Speeds this close to 100 % play the sound itself, unchanged.
inline bool PlaysAtNormalSpeed(int speedPercent)
{
    return speedPercent >= 91 && speedPercent <= 109;
}

// The samples of a mono signal played at speedPercent (clamped to 15..400): the result lasts
// in.size() x 100 / speed samples at the same rate and pitch. An empty input gives an empty result.
std::vector<int16_t> TimeStretch(std::span<const int16_t> in, uint32_t rate, int speedPercent);
