#pragma once
// The main frame's share of the sample edits: the edit work arrays (one element per frame of the
// sound's frame width), the pair arrays of a stereo pairing, and the table of 999 sound blocks with
// their sample copies. CMainFrame holds this part; the sound buffer reaches it through
// CAudioBufferCore::SetMainFrameEdits, and edits do nothing while none is installed.
#include <array>
#include <cstdint>
#include <vector>

#include "app/block_name.h"

class CMainFrameEdits {
public:
    static constexpr int kBlockCount = 999;

    CMainFrameEdits();

    // The edit copy of the sound; only the array of the current frame width is used.
    std::vector<uint8_t> m_editBytes;
    std::vector<uint16_t> m_editWords;
    std::vector<uint32_t> m_editDwords;
    // The first sound of a stereo pair; also scratch arrays of the display pages' channel shift.
    std::vector<uint8_t> m_pairBytes;
    std::vector<uint16_t> m_pairWords;
    std::vector<uint32_t> m_pairDwords;

    // The block table; entry n's samples are element n of the array of its BlockType.
    std::vector<BLOCKNAME> m_blocks;
    std::vector<std::vector<uint8_t>> m_blockBytes;
    std::vector<std::vector<uint16_t>> m_blockWords;
    std::vector<std::vector<uint32_t>> m_blockDwords;

    // Whether n names an entry of the table.
    static bool IsBlockIndex(int n) { return n >= 0 && n < kBlockCount; }
    // Frame count of block n's samples (the array of its BlockType); 0 for a bad index or type.
    size_t BlockLength(int n) const;
};
