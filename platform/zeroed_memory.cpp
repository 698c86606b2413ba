/*
 * Hands out zeroed blocks, from the heap below 1 MiB and as a mapping of their own from there on,
 * and later shrinks, partly empties or frees them. The mapped flag set on allocation decides in
 * the later calls how a block is handled, and the caller keeps its current size, because a mapping
 * is released by its length.
 */
#include "platform/zeroed_memory.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace qv {

namespace {
// From this size on a block gets its own mapping.
constexpr size_t kMapThreshold = size_t(1) << 20;
} // namespace

ZeroedMemory AllocateZeroed(size_t bytes)
{
    ZeroedMemory m;
    if (bytes == 0)
        return m;
    if (bytes < kMapThreshold) {
        m.data = std::calloc(1, bytes);
        return m;
    }
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return m;
#ifdef MADV_HUGEPAGE
    madvise(p, bytes, MADV_HUGEPAGE);
#endif
    m.data = p;
    m.mapped = true;
    return m;
}

void FreeZeroed(ZeroedMemory memory, size_t bytes)
{
    if (!memory.data)
        return;
    if (memory.mapped)
        munmap(memory.data, bytes);
    else
        std::free(memory.data);
}

bool ShrinkZeroed(ZeroedMemory& memory, size_t oldBytes, size_t newBytes)
{
    // A new size of 0 is refused because realloc may free the block for it.
    if (!memory.data || newBytes == 0 || newBytes > oldBytes)
        return false;
    if (memory.mapped) {
        // Shrinking a mapping in place always keeps its address.
        void* p = mremap(memory.data, oldBytes, newBytes, 0);
        return p != MAP_FAILED;
    }
    // realloc may move a heap block, so pointers into it must be taken again from memory.data
    // afterwards.
    void* p = std::realloc(memory.data, newBytes);
    if (!p)
        return false;
    memory.data = p;
    return true;
}

size_t DiscardZeroed(ZeroedMemory memory, size_t from, size_t to)
{
    if (!memory.data || !memory.mapped)
        return from;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // Rounds inwards to spare bytes outside the range: with 4096-byte pages, from 5000 and to
    // 20000 give 8192 and 16384.
    const size_t first = (from + page - 1) / page * page;
    const size_t end = to / page * page;
    if (end <= first)
        return from;
    madvise(static_cast<char*>(memory.data) + first, end - first, MADV_DONTNEED);
    return end;
}

void AdviseHugePages(void* data, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (data && to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void PrefaultPages(const void* data, size_t bytes, bool forWriting)
{
#if defined(MADV_POPULATE_READ) && defined(MADV_POPULATE_WRITE)
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    // madvise needs a page-aligned start, so this rounds down and takes in the page that holds the
    // first byte.
    const uintptr_t from = reinterpret_cast<uintptr_t>(data) & ~(page - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(data) + bytes;
    if (data && to > from)
        madvise(reinterpret_cast<void*>(from), to - from, forWriting ? MADV_POPULATE_WRITE : MADV_POPULATE_READ);
#else
    (void)data;
    (void)bytes;
    (void)forWriting;
#endif
}

} // namespace qv
