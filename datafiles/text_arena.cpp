#include "datafiles/text_arena.h"

#include <algorithm>

#include "datafiles/xml_entities.h"
#include "platform/zeroed_memory.h"

namespace qv::datafile {
namespace {
// Blocks grow from a few pages to a few megabytes, so that a small file keeps little memory alive.
constexpr qsizetype kFirstBlock = qsizetype(1) << 12;
constexpr qsizetype kLargestBlock = qsizetype(1) << 21;
} // namespace

CTextArena::~CTextArena()
{
    Release();
}

void CTextArena::Release()
{
    if (m_block && !m_block->deref())
        QTypedArrayData<char16_t>::deallocate(m_block);
    m_block = nullptr;
}

char16_t* CTextArena::Room(qsizetype n)
{
    if (m_block && m_capacity - m_used > n)
        return m_data + m_used;
    // A string longer than a quarter of the next block is made on its own.
    if (n + 1 > m_nextCapacity / 4)
        return nullptr;
    const qsizetype capacity = m_nextCapacity;
    m_nextCapacity = std::min(m_nextCapacity * 2, kLargestBlock);
    auto [block, data] = QTypedArrayData<char16_t>::allocate(capacity);
    if (!block)
        return nullptr;
    AdviseHugePages(data, size_t(capacity) * sizeof(char16_t));
    Release();
    m_block = block;
    m_data = data;
    m_used = 0;
    m_capacity = block->allocatedCapacity();
    return m_data;
}

QString CTextArena::Take(qsizetype n)
{
    m_block->ref();
    char16_t* begin = m_data + m_used;
    begin[n] = u'\0';
    m_used += n + 1;
    return QString(QStringPrivate(m_block, begin, n));
}

QString CTextArena::Copy(QStringView text)
{
    const qsizetype n = text.size();
    char16_t* out = n > 0 ? Room(n) : nullptr;
    if (!out)
        return text.toString();
    std::copy_n(text.utf16(), n, out);
    return Take(n);
}

QString CTextArena::Decode(QStringView text)
{
    char16_t* out = text.isEmpty() ? nullptr : Room(text.size());
    if (!out)
        return xml::Decoded(text);
    return Take(xml::DecodeInto(text, out));
}

} // namespace qv::datafile
