/*
 * Sizes the block table and its three sample arrays alike, so an index that passes IsBlockIndex is
 * valid in each of them.
 */
#include "app/main_frame_edits.h"

CMainFrameEdits::CMainFrameEdits()
    : m_blocks(kBlockCount), m_blockBytes(kBlockCount), m_blockWords(kBlockCount), m_blockDwords(kBlockCount)
{
}

size_t CMainFrameEdits::BlockLength(int n) const
{
    if (!IsBlockIndex(n))
        return 0;
    switch (m_blocks[n].BlockType) {
    case 0:
        return m_blockBytes[n].size();
    case 1:
        return m_blockWords[n].size();
    case 2:
        return m_blockDwords[n].size();
    default:
        return 0;
    }
}
