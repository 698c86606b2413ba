// The memory of a long play block that is written just ahead of the output device and given back
// behind it: the whole pages of the range given back read as zero again, and every other byte keeps
// its value (the device is still to play the bytes after the range).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

#include "platform/zeroed_memory.h"

namespace {

uint8_t Pattern(size_t i)
{
    return uint8_t(i * 7 + 1) | 1; // never zero
}

TEST(PlayBlockMemory, DiscardedPagesReadZeroAndTheRestStays)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t mapped = (size_t(2) << 20) + 3 * page + 100; // large enough to be mapped
    const struct {
        size_t bytes;
        size_t from, to;
        size_t zeroFrom, zeroTo; // the bytes that read zero afterwards
        size_t returned;
    } cases[] = {
        {mapped, 0, 0, 0, 0, 0},
        {mapped, 0, 1, 0, 0, 0},
        {mapped, 0, page - 1, 0, 0, 0},
        {mapped, 0, page, 0, page, page},
        {mapped, 0, page + 1, 0, page, page},
        {mapped, 1, 3 * page, page, 3 * page, 3 * page}, // the page that holds `from` stays
        {mapped, 2 * page, 5 * page + 17, 2 * page, 5 * page, 5 * page},
        {mapped, page + 1, 2 * page - 1, 0, 0, page + 1}, // no whole page inside
        {mapped, 0, mapped, 0, mapped - mapped % page, mapped - mapped % page},
        {1000, 0, 1000, 0, 0, 0}, // a small block lives on the heap and keeps its bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes, [" << c.from << ", " << c.to << ")");
        qv::ZeroedMemory memory = qv::AllocateZeroed(c.bytes);
        ASSERT_NE(memory.data, nullptr);
        auto* data = static_cast<uint8_t*>(memory.data);
        for (size_t i = 0; i < c.bytes; ++i)
            data[i] = Pattern(i);
        EXPECT_EQ(qv::DiscardZeroed(memory, c.from, c.to), c.returned);
        size_t wrong = 0;
        for (size_t i = 0; i < c.bytes; ++i)
            wrong += data[i] != (i >= c.zeroFrom && i < c.zeroTo ? 0 : Pattern(i));
        EXPECT_EQ(wrong, 0u);
        qv::FreeZeroed(memory, c.bytes);
    }
}

} // namespace
