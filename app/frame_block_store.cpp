/*
 * Hands out zero-filled 16-bit blocks by handle, where a handle is the block's index plus one and
 * 0 means no block; released handles are reused, the latest first.
 */
#include "app/frame_block_store.h"

int32_t CFrameBlockStore::Allocate(size_t n)
{
    if (n == 0)
        return 0;
    int32_t handle;
    if (!m_free.empty()) {
        handle = m_free.back();
        m_free.pop_back();
        m_blocks[handle - 1].assign(n, 0);
    } else {
        m_blocks.emplace_back(n, 0);
        handle = static_cast<int32_t>(m_blocks.size());
    }
    ++m_held;
    return handle;
}

int16_t* CFrameBlockStore::Data(int32_t handle)
{
    // A released block is empty, so its old handle gives null until Allocate reuses it.
    if (handle <= 0 || static_cast<size_t>(handle) > m_blocks.size() || m_blocks[handle - 1].empty())
        return nullptr;
    return m_blocks[handle - 1].data();
}

const int16_t* CFrameBlockStore::Data(int32_t handle) const
{
    return const_cast<CFrameBlockStore*>(this)->Data(handle);
}

size_t CFrameBlockStore::Size(int32_t handle) const
{
    if (handle <= 0 || static_cast<size_t>(handle) > m_blocks.size())
        return 0;
    return m_blocks[handle - 1].size();
}

void CFrameBlockStore::Release(int32_t handle)
{
    // Without the empty test a second release would list the handle twice, and two callers would
    // get one block.
    if (handle <= 0 || static_cast<size_t>(handle) > m_blocks.size() || m_blocks[handle - 1].empty())
        return;
    // The swap gives the memory back, which clear() need not do.
    std::vector<int16_t>().swap(m_blocks[handle - 1]);
    m_free.push_back(handle);
    --m_held;
}

void CFrameBlockStore::Clear()
{
    m_blocks.clear();
    m_free.clear();
    m_held = 0;
}
