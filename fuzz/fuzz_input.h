#pragma once
// Reads fuzzer bytes as typed fields. Past the end every field reads as zero, so any input, however
// short, describes a complete structure and the fuzzer mutates fields rather than lengths.
#include <cstddef>
#include <cstdint>
#include <span>

namespace qvfuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_pos >= m_size; }
    size_t Remaining() const { return m_size - m_pos; }

    uint8_t U8() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint16_t U16()
    {
        const uint16_t lo = U8();
        return static_cast<uint16_t>(lo | (uint16_t(U8()) << 8));
    }
    uint32_t U32()
    {
        const uint32_t lo = U16();
        return lo | (uint32_t(U16()) << 16);
    }
    bool Bool() { return (U8() & 1) != 0; }
    // An index below count (count > 0).
    size_t Pick(size_t count) { return U8() % count; }
    template <typename T, size_t N> T PickFrom(const T (&table)[N]) { return table[Pick(N)]; }

    // Up to max bytes, fewer when the input ends.
    std::span<const uint8_t> Bytes(size_t max)
    {
        const size_t n = max < Remaining() ? max : Remaining();
        std::span<const uint8_t> out(m_data + m_pos, n);
        m_pos += n;
        return out;
    }
    // A length byte (scaled by unit) followed by that many bytes.
    std::span<const uint8_t> SizedBytes(size_t unit = 1) { return Bytes(size_t(U8()) * unit); }
    std::span<const uint8_t> Rest() { return Bytes(Remaining()); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace qvfuzz
