/*
 * Backs a path-addressable file with an anonymous memory descriptor held for the object's
 * lifetime; any system call that fails while creating, sizing or filling it aborts the process.
 */
#include "memory_file.h"

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace qvfuzz {

namespace {
[[noreturn]] void Die(const char* what)
{
    std::perror(what);
    std::abort();
}
} // namespace

MemoryFile::MemoryFile()
{
    m_fd = memfd_create("quavelon-fuzz", MFD_CLOEXEC);
    if (m_fd < 0)
        Die("memfd_create");
    m_path = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
}

MemoryFile::~MemoryFile()
{
    if (m_fd >= 0)
        close(m_fd);
}

void MemoryFile::Assign(std::span<const uint8_t> bytes)
{
    Reset(bytes.size());
    WriteAt(0, bytes);
}

void MemoryFile::Reset(uint64_t length)
{
    // Cutting to zero first drops the old bytes; resizing alone would keep those below the new
    // length.
    if (ftruncate(m_fd, 0) != 0 || ftruncate(m_fd, static_cast<off_t>(length)) != 0)
        Die("ftruncate");
}

void MemoryFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes)
{
    size_t done = 0;
    // pwrite may take fewer bytes than asked, so the rest is retried; an empty span writes
    // nothing.
    while (done < bytes.size()) {
        const ssize_t n =
            pwrite(m_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n <= 0)
            Die("pwrite");
        done += static_cast<size_t>(n);
    }
}

} // namespace qvfuzz
