// Builds a RIFF WAVE file from fuzzed field values and opens it with every WAVE reader. A plain byte
// fuzzer rarely hits one exact 32-bit value (a rate of 0x80000000, a size of 0xFFFFFFFF); here every
// numeric field is drawn from a table of plausible and boundary values, a power of two, a table value
// plus a small step, or raw bits, and the chunks (fmt, data, fact, LIST, JUNK, any id) come in any
// order and number, each with its exact size, a size a few bytes off, or any 32-bit size.
//
// Input layout (every field reads as zero past the end of the input):
//   u8 riff flags: bit 0 "RIFX" for "RIFF", bit 1 "WAVX" for "WAVE", bits 2-3 RIFF size mode
//      (0 exact, 1 raw u32 follows, 2 zero, 3 0xFFFFFFFF)
//   u8 chunk count (mod 8), then per chunk:
//      u8 kind (mod 6: fmt, data, fact, LIST, JUNK, raw id u32 follows)
//      u8 size mode: bits 0-1 (0 exact, 1 exact + signed step i8 follows, 2 raw u32 follows,
//         3 0xFFFFFFFF), bit 2 no pad byte after an odd body
//      body: fmt fields (see ReadFormatBody), data: u16 length and the bytes, others: u8 length and
//      the bytes.
// A value field is one selector byte s: s < 0xC0 picks table[s % n], s < 0xE0 gives 1 << (s & 31),
// s < 0xF0 gives table[s % n] plus a signed step byte, else the raw value follows.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "harness_env.h"
#include "memory_file.h"
#include "riff_builder.h"
#include "wave_readers.h"

namespace {

using qvfuzz::FuzzInput;
using qvfuzz::RiffBuilder;

template <size_t N> uint32_t Value(FuzzInput& in, const uint32_t (&table)[N], int bits)
{
    const uint8_t s = in.U8();
    if (s < 0xC0)
        return table[s % N];
    if (s < 0xE0)
        return uint32_t(1) << (s & 31);
    if (s < 0xF0)
        return table[s % N] + uint32_t(int32_t(int8_t(in.U8())));
    return bits == 16 ? in.U16() : in.U32();
}

constexpr uint32_t kTags[] = {0x0001, 0xFFFE, 0x0003, 0x0006, 0x0007, 0x0002, 0x0000, 0x0055};
constexpr uint32_t kChannels[] = {1, 2, 0, 3, 4, 6, 8, 0xFFFF};
constexpr uint32_t kRates[] = {22050,      8000,       11025,      16000,      44100,     48000,
                               96000,      192000,     1,          0,          1000000,   1000001,
                               0x40000000, 0x80000000, 0xC0000000, 0xFFFFFFFF, 0x7FFFFFFF};
constexpr uint32_t kBits[] = {16, 8, 0, 4, 12, 24, 32, 64, 7, 9, 0xFFFF};
constexpr uint32_t kFmtLengths[] = {16, 18, 40, 14, 0, 20, 50, 17, 39};
constexpr uint32_t kCbSizes[] = {22, 0, 2, 0xFFFF, 100, 21, 23};
constexpr uint32_t kSubFormats[] = {0x0001, 0x0003, 0xFFFE, 0x0000};
constexpr uint8_t kPcmGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The fmt chunk's body: the 16 PCM bytes, cbSize, the extensible part, zeros; cut to the length drawn.
std::vector<uint8_t> ReadFormatBody(FuzzInput& in)
{
    const uint16_t tag = uint16_t(Value(in, kTags, 16));
    const uint16_t channels = uint16_t(Value(in, kChannels, 16));
    const uint32_t rate = Value(in, kRates, 32);
    const uint16_t bits = uint16_t(Value(in, kBits, 16));
    const uint8_t derived = in.U8();
    const uint16_t blockAlign = (derived & 1) ? in.U16() : uint16_t(channels * (bits / 8));
    const uint32_t avgBytes = (derived & 2) ? in.U32() : rate * blockAlign;
    const uint32_t length = Value(in, kFmtLengths, 16) & 0x3FF;
    const uint16_t cbSize = uint16_t(Value(in, kCbSizes, 16));
    const uint16_t validBits = (derived & 4) ? in.U16() : bits;
    const uint32_t channelMask = (derived & 8) ? in.U32() : (channels == 2 ? 3u : 4u);
    const uint16_t subFormat = uint16_t(Value(in, kSubFormats, 16));

    RiffBuilder body;
    body.Put16(tag);
    body.Put16(channels);
    body.Put32(rate);
    body.Put32(avgBytes);
    body.Put16(blockAlign);
    body.Put16(bits);
    body.Put16(cbSize);
    body.Put16(validBits);
    body.Put32(channelMask);
    body.Put16(subFormat);
    if (derived & 16) {
        const auto tail = in.Bytes(sizeof kPcmGuidTail);
        body.PutBytes(tail);
        for (size_t i = tail.size(); i < sizeof kPcmGuidTail; ++i)
            body.Put8(0);
    } else {
        body.PutBytes(kPcmGuidTail);
    }
    std::vector<uint8_t> bytes = body.Take();
    bytes.resize(length, 0);
    return bytes;
}

uint32_t DeclaredSize(FuzzInput& in, uint8_t mode, size_t exact)
{
    switch (mode & 3) {
    case 0:
        return uint32_t(exact);
    case 1:
        return uint32_t(exact) + uint32_t(int32_t(int8_t(in.U8())));
    case 2:
        return in.U32();
    default:
        return 0xFFFFFFFFu;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    static qvfuzz::MemoryFile* file = new qvfuzz::MemoryFile;
    FuzzInput in(data, size);

    const uint8_t riffFlags = in.U8();
    const uint32_t rawRiffSize = ((riffFlags >> 2) & 3) == 1 ? in.U32() : 0;
    RiffBuilder riff;
    const unsigned count = in.U8() % 8;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned kind = in.U8() % 6;
        const uint32_t id = kind == 0   ? qvfuzz::FourCC("fmt ")
                            : kind == 1 ? qvfuzz::FourCC("data")
                            : kind == 2 ? qvfuzz::FourCC("fact")
                            : kind == 3 ? qvfuzz::FourCC("LIST")
                            : kind == 4 ? qvfuzz::FourCC("JUNK")
                                        : in.U32();
        const uint8_t sizeMode = in.U8();
        std::vector<uint8_t> body;
        if (kind == 0) {
            body = ReadFormatBody(in);
        } else if (kind == 1) {
            const auto bytes = in.Bytes(in.U16());
            body.assign(bytes.begin(), bytes.end());
        } else {
            const auto bytes = in.SizedBytes();
            body.assign(bytes.begin(), bytes.end());
        }
        riff.PutChunk(id, DeclaredSize(in, sizeMode, body.size()), body, (sizeMode & 4) == 0);
    }

    std::vector<uint8_t> chunks = riff.Take();
    RiffBuilder out;
    out.PutId((riffFlags & 1) ? "RIFX" : "RIFF");
    switch ((riffFlags >> 2) & 3) {
    case 0:
        out.Put32(uint32_t(chunks.size() + 4));
        break;
    case 1:
        out.Put32(rawRiffSize);
        break;
    case 2:
        out.Put32(0);
        break;
    default:
        out.Put32(0xFFFFFFFFu);
        break;
    }
    out.PutId((riffFlags & 2) ? "WAVX" : "WAVE");
    out.PutBytes(chunks);

    const std::vector<uint8_t> bytes = out.Take();
    file->Assign(bytes);
    qvfuzz::ReadWaveEveryWay(file->Path(), true);
    qvfuzz::EndInput();
    return 0;
}
