#pragma once
// A growable block of plain records whose fresh memory reads as zero. Large blocks are mapped from
// the system, which maps their pages only when they are written: an hour of sound or its frame records
// cost resident memory only for what is really filled. Growth is zeroed, shrinking keeps the head,
// and a failed allocation leaves the block exactly as it was (the callers report it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/zeroed_memory.h"

// The largest block the program will allocate (bytes). Also lets tests make an allocation fail.
class CMemoryLimit {
public:
    static size_t MaxBytes() { return s_maxBytes; }
    static void SetMaxBytes(size_t bytes) { s_maxBytes = bytes; }

private:
    static inline size_t s_maxBytes = SIZE_MAX;
};

template <typename T> class CZeroedBlock {
    static_assert(std::is_trivially_copyable_v<T>, "records are copied as bytes");

public:
    CZeroedBlock() = default;
    ~CZeroedBlock() { clear(); }
    CZeroedBlock(const CZeroedBlock&) = delete;
    CZeroedBlock& operator=(const CZeroedBlock&) = delete;
    CZeroedBlock(CZeroedBlock&& other) noexcept { swap(other); }
    CZeroedBlock& operator=(CZeroedBlock&& other) noexcept
    {
        if (this != &other) {
            clear();
            swap(other);
        }
        return *this;
    }

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }

    // Frees the memory.
    void clear()
    {
        qv::FreeZeroed(m_memory, m_heldBytes);
        m_memory = {};
        m_data = nullptr;
        m_size = 0;
        m_heldBytes = 0;
    }
    void swap(CZeroedBlock& other) noexcept
    {
        std::swap(m_memory, other.m_memory);
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_heldBytes, other.m_heldBytes);
    }

    // Replaces the block by n zeroed records. On failure nothing changes and false is returned.
    bool AssignZeroed(size_t n)
    {
        CZeroedBlock fresh;
        if (n && !fresh.Allocate(n))
            return false;
        swap(fresh);
        return true;
    }

    // Resizes to n records, keeping the first min(n, size) and zeroing the growth. On failure
    // nothing changes and false is returned.
    bool Resize(size_t n)
    {
        if (n == m_size)
            return true;
        if (n == 0) {
            clear();
            return true;
        }
        if (n < m_size) {
            // Shrinking keeps the head; when the memory cannot shrink in place, the tail is zeroed
            // so that a later growth within it still reads zeros.
            if (qv::ShrinkZeroed(m_memory, m_heldBytes, n * sizeof(T))) {
                m_data = static_cast<T*>(m_memory.data);
                m_heldBytes = n * sizeof(T);
                m_size = n;
                return true;
            }
            CZeroedBlock smaller;
            if (smaller.Allocate(n)) {
                std::memcpy(static_cast<void*>(smaller.m_data), m_data, n * sizeof(T));
                swap(smaller);
                return true;
            }
            std::memset(static_cast<void*>(m_data + n), 0, (m_size - n) * sizeof(T));
            m_size = n;
            return true;
        }
        if (n * sizeof(T) <= m_heldBytes) {
            // Growth within memory already held: that tail was zeroed when it was given up.
            m_size = n;
            return true;
        }
        // Growth: a fresh zeroed block and one copy of the head, so the tail stays unmapped zeros.
        CZeroedBlock fresh;
        if (!fresh.Allocate(n))
            return false;
        if (m_size)
            std::memcpy(static_cast<void*>(fresh.m_data), m_data, m_size * sizeof(T));
        swap(fresh);
        return true;
    }

    // Sets every record to zero bytes.
    void Zero()
    {
        if (m_size)
            std::memset(static_cast<void*>(m_data), 0, m_size * sizeof(T));
    }

private:
    // Takes n fresh zeroed records; false when they cannot be had.
    bool Allocate(size_t n)
    {
        if (n > CMemoryLimit::MaxBytes() / sizeof(T))
            return false;
        const qv::ZeroedMemory memory = qv::AllocateZeroed(n * sizeof(T));
        if (!memory.data)
            return false;
        clear();
        m_memory = memory;
        m_data = static_cast<T*>(memory.data);
        m_size = n;
        m_heldBytes = n * sizeof(T);
        return true;
    }

    qv::ZeroedMemory m_memory;
    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_heldBytes = 0; // bytes of the allocation (at least m_size records)
};
