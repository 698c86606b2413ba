#pragma once
// Per-frame spectrum blocks. A FRAMEITEM holds 32-bit fields only, so its two spectrum blocks are
// kept here and the record stores a handle (1-based; 0 means no block). Released handles are
// reused, and Clear drops every block at once (a new sound, a rebuilt frame set).
#include <cstddef>
#include <cstdint>
#include <vector>

class CFrameBlockStore {
public:
    // A new block of n zeroed values; returns its handle, or 0 when n is 0.
    int32_t Allocate(size_t n);
    // The block's values, or null for 0 or a handle that is not held.
    int16_t* Data(int32_t handle);
    const int16_t* Data(int32_t handle) const;
    size_t Size(int32_t handle) const;
    // Frees the block; releasing 0 or a handle not held does nothing.
    void Release(int32_t handle);
    void Clear();
    size_t BlocksHeld() const { return m_held; }

private:
    std::vector<std::vector<int16_t>> m_blocks;
    std::vector<int32_t> m_free;
    size_t m_held = 0;
};
