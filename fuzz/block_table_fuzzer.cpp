// libFuzzer harness: any bytes as a block table file (".blk"), read by path with and without the
// Differential option. A refused file leaves the table as it was; an accepted one holds only blocks
// whose range runs forward from 0 or more (a bad range is refused before it is made relative), and the
// table written again reads back with the same ranges and types.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <QDateTime>
#include <QString>

#include "audio_io/block_file.h"
#include "harness_env.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    static qvfuzz::MemoryFile file;
    file.Assign(std::span<const uint8_t>(data, size));
    for (const bool differential : {false, true}) {
        std::vector<BLOCKNAME> blocks(1);
        blocks[0].Name = QStringLiteral("kept");
        QString error;
        if (!LoadBlockTableFile(file.Path(), differential, 1, blocks, &error)) {
            QVFUZZ_CHECK(!error.isEmpty());
            QVFUZZ_CHECK(blocks.size() == 1 && blocks[0].Name == QStringLiteral("kept"));
            continue;
        }
        for (const BLOCKNAME& b : blocks) {
            QVFUZZ_CHECK(b.StartIndex >= 0 && b.EndIndex >= b.StartIndex);
            QVFUZZ_CHECK(!differential || b.StartIndex == 0);
            QVFUZZ_CHECK(b.BlockType >= 0 && b.BlockType <= 2);
        }
        // Written again up to the first empty entry, the table reads back with the same ranges (names
        // are written as they are: one holding a tag may stand for that element, so those are left out).
        bool plainNames = true;
        for (const BLOCKNAME& b : blocks)
            plainNames = plainNames && !b.Name.contains(u'<');
        if (!plainNames)
            continue;
        const std::vector<BLOCKNAME> again =
            ParseBlockTableText(BuildBlockTableText(blocks, false, QDateTime()), false, 1);
        size_t written = 0;
        while (written < blocks.size() && blocks[written].StartIndex != blocks[written].EndIndex)
            ++written;
        QVFUZZ_CHECK(again.size() == written);
        for (size_t i = 0; i < written; ++i) {
            QVFUZZ_CHECK(again[i].StartIndex == blocks[i].StartIndex);
            QVFUZZ_CHECK(again[i].EndIndex == blocks[i].EndIndex);
            QVFUZZ_CHECK(again[i].BlockType == blocks[i].BlockType);
        }
    }
    qvfuzz::EndInput();
    return 0;
}
