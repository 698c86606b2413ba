// Lays out a RIFF file from fuzzed chunks and walks it with the platform's chunk routines, then opens
// it with the WAVE readers. Chunk sizes take any 32-bit value. In the compact layout each chunk follows
// the bytes of the one before, whatever its size says, so the readers meet sizes that run past the end
// or into other chunks. In the sparse layout each chunk lies where the sizes before it put it, up to
// 16 GiB, but only headers and short bodies are stored, so offsets past 4 GiB (where 32-bit chunk
// offsets wrap) cost nothing; containers there always get their exact size (clamped to 32 bits), so a
// reader that honours the sizes never lands in the zeros of a skipped body.
//
// Input layout (every field reads as zero past the end of the input):
//   u8 layout: bits 0-1 top-level entry count minus 1, bit 2 sparse; then per entry a chunk:
//      u8 kind (mod 7: fmt, data, fact, LIST, JUNK, RIFF, raw id u32 follows)
//      u8 size mode (mod 4: 0 exact, 1 exact + signed step i8, 2 boundary value from a table (u8
//         index), 3 raw u32); the step, index or raw value follows the body or the children
//      containers (LIST, RIFF): u8 form type (mod 4: WAVE, INFO, AVI , raw u32 follows), u8 child
//         count (mod 5), then the children as above (nesting stops at depth 3)
//      other chunks: u8 length and the body bytes (fmt: a PCM format when the first body byte is 0)
//   u8 tail: bit 1 lets zeros follow the last chunk, 1 << (n % 29) bytes (up to 256 MiB) by a u8 n
//      that follows, as in space reserved and never written; bit 0 then cuts the file short by a
//      u16 number of bytes that follows
//   u8 id index and u8 form index of the chunk and the list searched for.
// The walk asserts that every ascent moves forward: a chunk routine that goes back loops for ever.
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "harness_env.h"
#include "memory_file.h"
#include "platform/riff_file.h"
#include "riff_builder.h"
#include "wave_readers.h"

namespace {

using qvfuzz::FourCC;
using qvfuzz::FuzzInput;

constexpr uint64_t kMaxFileSize = uint64_t(16) << 30;
constexpr int kMaxDepth = 3;
constexpr uint32_t kBoundarySizes[] = {0,          1,          0x7FFFFFFF, 0x80000000, 0xFFFFFFF0,
                                       0xFFFFFFF4, 0xFFFFFFF8, 0xFFFFFFFC, 0xFFFFFFFE, 0xFFFFFFFF};
constexpr uint32_t kIds[] = {FourCC("fmt "), FourCC("data"), FourCC("fact"),
                             FourCC("LIST"), FourCC("JUNK"), FourCC("RIFF")};
constexpr uint32_t kForms[] = {FourCC("WAVE"), FourCC("INFO"), FourCC("AVI ")};

// A sparse file under construction: the pieces written and the length.
struct Layout {
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> pieces;
    uint64_t end = 0;

    void Write(uint64_t offset, std::vector<uint8_t> bytes)
    {
        end = std::max<uint64_t>(end, offset + bytes.size());
        pieces.emplace_back(offset, std::move(bytes));
    }
};

std::vector<uint8_t> PcmFormat()
{
    qvfuzz::RiffBuilder b;
    b.Put16(1);
    b.Put16(1);
    b.Put32(22050);
    b.Put32(44100);
    b.Put16(2);
    b.Put16(16);
    return b.Take();
}

uint32_t DeclaredSize(FuzzInput& in, uint8_t mode, uint64_t exact)
{
    switch (mode % 4) {
    case 0:
        return uint32_t(exact);
    case 1:
        return uint32_t(exact) + uint32_t(int32_t(int8_t(in.U8())));
    case 2:
        return in.PickFrom(kBoundarySizes);
    default:
        return in.U32();
    }
}

// Lays out one chunk at offset; returns the offset of its next sibling.
uint64_t LayChunk(FuzzInput& in, Layout& layout, uint64_t offset, int depth, bool sparse)
{
    const unsigned kind = in.U8() % 7;
    const uint32_t id = kind < 6 ? kIds[kind] : in.U32();
    const uint8_t sizeMode = in.U8();
    const bool container = id == FourCC("LIST") || id == FourCC("RIFF");
    qvfuzz::RiffBuilder header;
    header.Put32(id);
    uint64_t exact = 0;
    if (container) {
        const unsigned form = in.U8() % 4;
        const uint32_t formType = form < 3 ? kForms[form] : in.U32();
        const unsigned children = depth < kMaxDepth ? in.U8() % 5 : 0;
        uint64_t child = offset + 12;
        for (unsigned i = 0; i < children; ++i)
            child = LayChunk(in, layout, child, depth + 1, sparse);
        exact = child - (offset + 8);
        uint32_t size = DeclaredSize(in, sizeMode, exact);
        if (sparse)
            size = uint32_t(std::min<uint64_t>(exact, UINT32_MAX));
        header.Put32(size);
        header.Put32(formType);
        layout.Write(offset, header.Take());
        return sparse ? offset + 8 + size + (size & 1) : child;
    }
    std::vector<uint8_t> body;
    const auto bytes = in.SizedBytes();
    if (id == FourCC("fmt ") && !bytes.empty() && bytes[0] == 0)
        body = PcmFormat();
    else
        body.assign(bytes.begin(), bytes.end());
    const uint32_t size = DeclaredSize(in, sizeMode, body.size());
    header.Put32(size);
    header.PutBytes(body);
    if (body.size() & 1)
        header.Put8(0);
    const uint64_t written = header.Size();
    layout.Write(offset, header.Take());
    return sparse ? offset + 8 + size + (size & 1) : offset + written;
}

// Walks the chunks inside parent (or the top level), descending into containers; every ascent must
// move past the chunk's header.
void Walk(qv::RiffFile& f, const MMCKINFO* parent, int depth)
{
    for (int step = 0; step < 4096; ++step) {
        const int64_t start = f.Pos();
        MMCKINFO ck;
        if (f.Descend(ck, parent, 0) != 0)
            return;
        QVFUZZ_CHECK(f.Pos() > start);
        if ((ck.ckid == FourCC("LIST") || ck.ckid == FourCC("RIFF")) && depth < kMaxDepth + 1)
            Walk(f, &ck, depth + 1);
        if (f.Ascend(ck) != 0)
            return;
        QVFUZZ_CHECK(f.Pos() >= start + 8);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    static qvfuzz::MemoryFile* file = new qvfuzz::MemoryFile;
    FuzzInput in(data, size);

    Layout layout;
    const uint8_t shape = in.U8();
    const unsigned entries = (shape & 3) + 1;
    const bool sparse = (shape & 4) != 0;
    uint64_t offset = 0;
    for (unsigned i = 0; i < entries; ++i)
        offset = LayChunk(in, layout, offset, 0, sparse);
    // A sparse file ends where the last chunk's size says, or where its bytes end if that is later.
    uint64_t length = sparse ? std::max(layout.end, offset) : layout.end;
    const uint8_t tail = in.U8();
    if (tail & 2)
        length += uint64_t(1) << (in.U8() % 29);
    if (tail & 1)
        length -= std::min<uint64_t>(length, in.U16());
    length = std::min(length, kMaxFileSize);
    file->Reset(length);
    for (auto& [at, bytes] : layout.pieces) {
        if (at >= length)
            continue;
        bytes.resize(std::min<uint64_t>(bytes.size(), length - at));
        file->WriteAt(at, bytes);
    }
    const uint32_t searchedId = kIds[in.U8() % 6];
    const uint32_t searchedForm = kForms[in.U8() % 3];

    qv::RiffFile f;
    if (f.OpenRead(file->Path())) {
        Walk(f, nullptr, 0);
        MMCKINFO riff;
        riff.fccType = FourCC("WAVE");
        if (f.Seek(0) && f.Descend(riff, nullptr, MMIO_FINDRIFF) == 0) {
            MMCKINFO found;
            found.ckid = searchedId;
            (void)f.Descend(found, &riff, MMIO_FINDCHUNK);
            MMCKINFO list;
            list.fccType = searchedForm;
            if (f.Seek(int64_t(riff.dwDataOffset) + 4))
                (void)f.Descend(list, &riff, MMIO_FINDLIST);
        }
        f.Close();
    }
    qvfuzz::ReadWaveEveryWay(file->Path(), false);
    qvfuzz::EndInput();
    return 0;
}
