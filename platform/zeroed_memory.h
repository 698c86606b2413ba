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

// Asks the system to back the whole huge pages inside a block not written yet (any allocation) with
// huge pages, so that filling a large block costs few page faults. Only a hint: it changes no content.
void AdviseHugePages(void* data, size_t bytes);
// Has the system map the pages of a block now, as a first read (or write) of each would, without
// touching the content: run on another thread ahead of the code that reads or fills the block, it
// takes the page faults off that code's path. Only a hint: does nothing where the system cannot.
void PrefaultPages(const void* data, size_t bytes, bool forWriting);

} // namespace qv
