#pragma once
// Zeroed memory for blocks of any size. Large blocks are mapped straight from the system, which
// hands out zero pages only when they are first written and is asked for huge pages, so that filling
// an hour of sound costs few page faults and no clearing pass.
#include <cstddef>

namespace qv {

struct ZeroedMemory {
    void* data = nullptr;
    bool mapped = false; // mapped from the system rather than taken from the heap
};

// bytes zeroed bytes; data is null when they cannot be had (or bytes is 0).
ZeroedMemory AllocateZeroed(size_t bytes);
// Frees a block of the given current size.
void FreeZeroed(ZeroedMemory memory, size_t bytes);
// Shrinks a block in place, keeping its head; false (block unchanged) when it cannot.
bool ShrinkZeroed(ZeroedMemory& memory, size_t oldBytes, size_t newBytes);
// Gives the whole pages within bytes [from, to) of a mapped block back to the system: they take no
// memory again and read as zero. Returns the end of what was given back (to, rounded down to a
// page), or from when nothing was; a heap block is left as it is.
size_t DiscardZeroed(ZeroedMemory memory, size_t from, size_t to);

} // namespace qv
