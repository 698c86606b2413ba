#pragma once
// A file that lives in memory (memfd) and that the readers open by path, like any file on disk. The
// file can be sparse: only the pieces written hold data, the rest reads as zeros and costs no memory,
// so a harness can lay out files of several GiB.
#include <QString>
#include <cstdint>
#include <span>

namespace qvfuzz {

class MemoryFile {
public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Replaces the contents with bytes.
    void Assign(std::span<const uint8_t> bytes);
    // Empties the file and sets its length (the contents read as zeros).
    void Reset(uint64_t length);
    // Writes bytes at offset (within the length set by Reset; the file grows if not).
    void WriteAt(uint64_t offset, std::span<const uint8_t> bytes);

    // The path that opens this file.
    const QString& Path() const { return m_path; }

private:
    int m_fd = -1;
    QString m_path;
};

} // namespace qvfuzz
