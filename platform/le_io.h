/*
 * Byte-wise access to 16-bit and 32-bit little-endian fields at any address. The pointers need no
 * alignment because single bytes are read and written, but the caller must provide the 2 or 4
 * bytes touched.
 */
#pragma once
// Little-endian reads and writes of file fields, independent of the host's byte order.
#include <cstdint>
#include <cstring>
#include <string>

namespace qv::le {

inline uint16_t Read16(const void* p)
{
    const auto* b = static_cast<const uint8_t*>(p);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
inline uint32_t Read32(const void* p)
{
    const auto* b = static_cast<const uint8_t*>(p);
    // Each byte is widened to unsigned before its shift: a top byte of 0x80 or more, shifted by 24
    // as a plain int, would reach the sign bit.
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}
inline void Write16(void* p, uint16_t v)
{
    auto* b = static_cast<uint8_t*>(p);
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
}
inline void Write32(void* p, uint32_t v)
{
    auto* b = static_cast<uint8_t*>(p);
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
    b[2] = static_cast<uint8_t>(v >> 16);
    b[3] = static_cast<uint8_t>(v >> 24);
}
// Appends to a byte string, for building headers.
inline void Append16(std::string& out, uint16_t v)
{
    char b[2];
    Write16(b, v);
    out.append(b, 2);
}
inline void Append32(std::string& out, uint32_t v)
{
    char b[4];
    Write32(b, v);
    out.append(b, 4);
}
inline bool FourCC(const void* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

} // namespace qv::le
