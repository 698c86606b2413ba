#pragma once
// The DC offsets that the Wave settings add to the samples of a sound. Shifting saturates at the
// sample limits, so subtracting an offset again does not give back a sample that was clipped; the
// keeper holds the samples as they were before the first offset and rebuilds every new offset, and
// the reset, from them. When the samples have been changed by anything else in the meantime (an
// edit, another sound), the copy no longer describes them and the offsets are taken out by
// subtraction instead.
#include <cstdint>
#include <vector>

class CAudioBufferCore;

class CWaveOffsetKeeper {
public:
    // Replaces the offsets now in the samples (appliedLeft, appliedRight) by (left, right), in the
    // sound's shift units. A mono sound moves by the left offset only.
    void Apply(CAudioBufferCore& audio, int appliedLeft, int appliedRight, int left, int right);
    // Gives the samples back without any offset. True when the samples were exactly restored
    // from the kept copy; false when they were shifted back by subtraction (or nothing was applied).
    bool Restore(CAudioBufferCore& audio, int appliedLeft, int appliedRight);
    // True while the keeper holds the unshifted samples of that sound at its current revision.
    bool Holds(const CAudioBufferCore& audio) const;

private:
    static void Shift(CAudioBufferCore& audio, int left, int right);
    void Forget();
    const CAudioBufferCore* m_owner = nullptr;
    uint64_t m_revision = 0;
    std::vector<uint8_t> m_original;
};
