#pragma once
// Buffered RIFF file access: chunk descent and ascent, chunk creation, reads, writes and seeks over
// one file, with the chunk record and error codes of the program's RIFF routines. A file opened for
// writing is written to a temporary file in the same folder and renamed over the target only by
// Commit, so a failed or abandoned write never leaves half a file over a good one.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QFile;
class QIODevice;
class QSaveFile;

using FOURCC = uint32_t;
constexpr FOURCC MakeFourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

// One chunk: its id, data size, form type (RIFF and LIST chunks), and the file offset of its data
// (for RIFF and LIST chunks the data starts with the form type).
struct MMCKINFO {
    FOURCC ckid = 0;
    uint32_t cksize = 0;
    FOURCC fccType = 0;
    uint32_t dwDataOffset = 0;
    uint32_t dwFlags = 0;
};

// Descent and creation flags, the dirty flag of a created chunk, and the error codes.
constexpr unsigned MMIO_FINDCHUNK = 0x0010;
constexpr unsigned MMIO_FINDRIFF = 0x0020;
constexpr unsigned MMIO_FINDLIST = 0x0040;
constexpr unsigned MMIO_CREATERIFF = 0x0020;
constexpr unsigned MMIO_CREATELIST = 0x0040;
constexpr uint32_t MMIO_DIRTY = 0x10000000;

constexpr uint32_t MMIOERR_BASE = 256;
constexpr uint32_t MMIOERR_FILENOTFOUND = MMIOERR_BASE + 1;
constexpr uint32_t MMIOERR_OUTOFMEMORY = MMIOERR_BASE + 2;
constexpr uint32_t MMIOERR_CANNOTOPEN = MMIOERR_BASE + 3;
constexpr uint32_t MMIOERR_CANNOTCLOSE = MMIOERR_BASE + 4;
constexpr uint32_t MMIOERR_CANNOTREAD = MMIOERR_BASE + 5;
constexpr uint32_t MMIOERR_CANNOTWRITE = MMIOERR_BASE + 6;
constexpr uint32_t MMIOERR_CANNOTSEEK = MMIOERR_BASE + 7;
constexpr uint32_t MMIOERR_CANNOTEXPAND = MMIOERR_BASE + 8;
constexpr uint32_t MMIOERR_CHUNKNOTFOUND = MMIOERR_BASE + 9;

namespace qv {

// A walk over chunks stops after this many chunks of size 0 in a row: such a run is a stretch of
// zeros (space reserved and never written, a file cut out of a larger one), not chunks, and walking
// it eight bytes at a time would take minutes on a large file.
constexpr int kRiffEmptyChunkRun = 64;

// Reads small pieces of a device (chunk headers, format records) through a window of kBytes bytes,
// so that a walk over many small chunks costs one read per window rather than a seek and a read
// per chunk. The device's position is left wherever the last window read put it.
class FileWindow {
public:
    static constexpr int64_t kBytes = 64 * 1024;

    explicit FileWindow(QIODevice* device = nullptr) : m_device(device) {}
    // Reads from another device (nullptr: none); forgets the window.
    void Attach(QIODevice* device);
    // Copies the n bytes at pos (n at most kBytes). False when the device holds fewer there or a
    // read fails.
    bool ReadAt(int64_t pos, void* out, int64_t n);

private:
    QIODevice* m_device = nullptr;
    std::vector<uint8_t> m_bytes;
    int64_t m_at = -1; // file offset of m_bytes[0]; -1 when the window holds nothing
};

class RiffFile {
public:
    RiffFile();
    ~RiffFile();
    RiffFile(const RiffFile&) = delete;
    RiffFile& operator=(const RiffFile&) = delete;

    // Opens for reading (also Qt resource paths ":/..."). False when the file cannot be opened.
    bool OpenRead(const QString& path);
    // Opens a new file for writing through a temporary file in the target's folder.
    bool OpenWrite(const QString& path);
    bool IsOpen() const;
    bool IsWriting() const { return m_write != nullptr; }

    // Reads the chunk header at the current position (flags 0), or searches forward for the chunk
    // named by ck.ckid (MMIO_FINDCHUNK) or for a RIFF/LIST chunk of form ck.fccType (MMIO_FINDRIFF,
    // MMIO_FINDLIST), inside parent when given. Leaves the position at the chunk's data (after the
    // form type for RIFF and LIST). A search stops at the end of the parent or the file, and at a run
    // of kRiffEmptyChunkRun empty chunks. Returns 0 or an MMIOERR code.
    uint32_t Descend(MMCKINFO& ck, const MMCKINFO* parent, unsigned flags);
    // Leaves a chunk: when reading, moves past its data and pad byte; when writing a created chunk,
    // stores its real size and adds the pad byte after an odd size. Returns 0 or an MMIOERR code.
    uint32_t Ascend(MMCKINFO& ck);
    // Writes a chunk header (with ck.fccType for MMIO_CREATERIFF/MMIO_CREATELIST) at the current
    // position; the size is corrected by Ascend.
    uint32_t CreateChunk(MMCKINFO& ck, unsigned flags);

    // Bytes read or written, -1 on error. A failed write marks the file failed.
    int64_t Read(void* data, int64_t bytes);
    int64_t Write(const void* data, int64_t bytes);
    bool Seek(int64_t position);
    int64_t Pos() const;
    int64_t Size() const;

    // Writing: true when no write, seek or ascent failed so far.
    bool Good() const { return !m_failed; }
    // Writing: renames the finished file over the target. False (target untouched) after any
    // earlier failure or when the rename fails. Closes the file in every case.
    bool Commit();
    // Closes; an uncommitted write is dropped and the target left as it was.
    void Close();

private:
    std::unique_ptr<QFile> m_read;
    FileWindow m_headers; // chunk headers of the file being read
    std::unique_ptr<QSaveFile> m_write;
    bool m_failed = false;
};

} // namespace qv
