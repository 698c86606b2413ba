#pragma once
// Little-endian byte writer for the RIFF files the harnesses lay out.
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace qvfuzz {

constexpr uint32_t FourCC(const char (&id)[5])
{
    return uint32_t(uint8_t(id[0])) | (uint32_t(uint8_t(id[1])) << 8) | (uint32_t(uint8_t(id[2])) << 16) |
           (uint32_t(uint8_t(id[3])) << 24);
}

class RiffBuilder {
public:
    void Put8(uint8_t v) { m_bytes.push_back(v); }
    void Put16(uint16_t v)
    {
        Put8(uint8_t(v));
        Put8(uint8_t(v >> 8));
    }
    void Put32(uint32_t v)
    {
        Put16(uint16_t(v));
        Put16(uint16_t(v >> 16));
    }
    void PutId(const char (&id)[5]) { Put32(FourCC(id)); }
    void PutBytes(std::span<const uint8_t> bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    }
    // A chunk: id, the size given (which may differ from the body's length), the body, and the pad
    // byte after an odd body when asked.
    void PutChunk(uint32_t id, uint32_t declaredSize, std::span<const uint8_t> body, bool pad)
    {
        Put32(id);
        Put32(declaredSize);
        PutBytes(body);
        if (pad && (body.size() & 1))
            Put8(0);
    }
    size_t Size() const { return m_bytes.size(); }
    std::vector<uint8_t> Take() { return std::exchange(m_bytes, {}); }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace qvfuzz
