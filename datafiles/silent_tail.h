#pragma once
// The silent tail that the Load/Save page appends to a sound on request: a sound whose last seconds
// are not silence gets that many seconds of zero frames after its end, so that the display's default
// duration can always be shown past the last sound.
#include <cstddef>
#include <cstdint>

namespace qv::datafile {

// The number of zero frames to append to a sound of frameCount frames of frameWidth bytes at rate Hz:
// t = seconds x rate when any byte of the frames from max(0, frameCount - t) to frameCount is not zero,
// 0 when they are all zero (an already silent tail, or no sound at all). samples holds at least
// frameCount x frameWidth bytes.
uint32_t SilentTailFrames(const uint8_t* samples, size_t frameCount, uint32_t frameWidth, uint32_t rate,
                          uint32_t seconds);

} // namespace qv::datafile
