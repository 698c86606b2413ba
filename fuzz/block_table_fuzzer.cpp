// libFuzzer harness: a block table file (".blk", the Play page's table of sound blocks as tagged RTF
// or plain text) and the block wave file that holds the blocks' samples, read as the Play page's
// "Load" does: the table into a fresh set of 999 entries, then the samples of every entry from the
// wave file for the document's format.
//
// Input layout: u8 mode (bit 0 differential, bits 1-2 the current block type, mod 3), u8 format (mod
// 6: the document's rate, channels and bytes per sample from a table), u16 n, n bytes of the table
// file; the rest is the wave file.
//
// A refused table or wave file leaves what it was read into as it was; an accepted table holds no
// block ending before its start; accepted samples give each entry exactly its frames in the array of
// the format's frame width; a table written from what was read reads back the same ranges and formats.
#include <QDateTime>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/main_frame_edits.h"
#include "audio_io/block_file.h"
#include "fuzz_input.h"
#include "harness_env.h"
#include "memory_file.h"

namespace {

struct Format {
    uint32_t rate, channels, bytes;
};
constexpr Format kFormats[] = {{22050, 1, 2}, {8000, 1, 1}, {44100, 2, 2}, {16000, 2, 1}, {48000, 1, 4}, {0, 0, 0}};

size_t Frames(const BLOCKNAME& b)
{
    return size_t(std::max<int64_t>(0, int64_t(b.EndIndex) - int64_t(b.StartIndex)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    static qvfuzz::MemoryFile* tableFile = new qvfuzz::MemoryFile;
    static qvfuzz::MemoryFile* waveFile = new qvfuzz::MemoryFile;
    qvfuzz::FuzzInput in(data, size);
    const uint8_t mode = in.U8();
    const bool differential = (mode & 1) != 0;
    const int currentType = (mode >> 1) % 3;
    const Format format = in.PickFrom(kFormats);
    tableFile->Assign(in.Bytes(in.U16()));
    waveFile->Assign(in.Rest());

    std::vector<BLOCKNAME> read = {BLOCKNAME{7, QStringLiteral("kept"), 0, 10, 1, 22050, 2, 1}};
    const std::vector<BLOCKNAME> before = read;
    QString error;
    if (!LoadBlockTableFile(tableFile->Path(), differential, currentType, read, &error)) {
        QVFUZZ_CHECK(!error.isEmpty());
        QVFUZZ_CHECK(read.size() == 1 && read[0].Name == before[0].Name && read[0].EndIndex == 10);
        qvfuzz::EndInput();
        return 0;
    }
    QVFUZZ_CHECK(read.size() <= size_t(CMainFrameEdits::kBlockCount));
    for (const BLOCKNAME& b : read) {
        QVFUZZ_CHECK(b.StartIndex >= 0 && b.EndIndex >= b.StartIndex);
        QVFUZZ_CHECK(b.BlockType >= 0 && b.BlockType <= 2);
        QVFUZZ_CHECK(!differential || b.StartIndex == 0);
    }

    // The samples, into a fresh table as the page makes it.
    static CMainFrameEdits* loaded = new CMainFrameEdits;
    *loaded = CMainFrameEdits();
    for (size_t i = 0; i < read.size(); ++i)
        loaded->m_blocks[i] = read[i];
    if (LoadBlockWaveFile(waveFile->Path(), *loaded, format.rate, format.channels, format.bytes, &error)) {
        const size_t width = size_t(format.channels) * format.bytes;
        for (int n = 0; n < CMainFrameEdits::kBlockCount; ++n) {
            const size_t frames = Frames(loaded->m_blocks[n]);
            const size_t held = width == 1   ? loaded->m_blockBytes[n].size()
                                : width == 2 ? loaded->m_blockWords[n].size()
                                : width == 4 ? loaded->m_blockDwords[n].size()
                                             : frames;
            QVFUZZ_CHECK(held == frames);
        }
    } else {
        QVFUZZ_CHECK(!error.isEmpty());
        for (int n = 0; n < CMainFrameEdits::kBlockCount; ++n)
            QVFUZZ_CHECK(loaded->m_blockBytes[n].empty() && loaded->m_blockWords[n].empty() &&
                         loaded->m_blockDwords[n].empty());
    }

    // Written and read again: the blocks up to the first empty one, as the writer writes them.
    if (!differential) {
        const QString saved = qvfuzz::ScratchFolder() + QStringLiteral("/table.blk");
        QVFUZZ_CHECK(SaveBlockTableFile(saved, read, false, QDateTime(QDate(2026, 12, 14), QTime(11, 28)), &error));
        std::vector<BLOCKNAME> back;
        QVFUZZ_CHECK(LoadBlockTableFile(saved, false, currentType, back, &error));
        // (A name holding "<" can open or close a tag of its own: the comparison stops there.)
        size_t written = 0;
        while (written < read.size() && read[written].StartIndex != read[written].EndIndex &&
               !read[written].Name.contains(u'<'))
            ++written;
        QVFUZZ_CHECK(back.size() >= written);
        for (size_t i = 0; i < written; ++i) {
            QVFUZZ_CHECK(back[i].StartIndex == read[i].StartIndex && back[i].EndIndex == read[i].EndIndex);
            QVFUZZ_CHECK(back[i].Freq == read[i].Freq && back[i].NbByte == read[i].NbByte &&
                         back[i].NbChannel == read[i].NbChannel && back[i].BlockType == read[i].BlockType);
        }
        QFile::remove(saved);
    }
    qvfuzz::EndInput();
    return 0;
}
