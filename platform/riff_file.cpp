/*
 * Reads and writes RIFF files chunk by chunk, with a file open either for reading or for writing.
 * When reading, Descend walks the headers through a FileWindow and places the file at the chunk
 * found, Read takes data from there, and Ascend moves behind the chunk. When writing, CreateChunk
 * puts down a provisional header, Write adds data and Ascend stores the real size, inner chunks
 * before outer ones. A failure while writing sets m_failed, which lasts until the next successful
 * open and makes Commit drop the file.
 */
#include "platform/riff_file.h"

#include <QFile>
#include <QSaveFile>
#include <cstring>

#include "platform/le_io.h"

namespace qv {

namespace {
constexpr FOURCC kRiff = MakeFourCC('R', 'I', 'F', 'F');
constexpr FOURCC kList = MakeFourCC('L', 'I', 'S', 'T');
} // namespace

void FileWindow::Attach(QIODevice* device)
{
    m_device = device;
    m_at = -1;
    m_bytes.clear();
}

bool FileWindow::ReadAt(int64_t pos, void* out, int64_t n)
{
    if (!m_device || pos < 0 || n < 0 || n > kBytes)
        return false;
    const int64_t held = static_cast<int64_t>(m_bytes.size());
    // The window is reloaded unless it covers the whole request: with 65536 bytes held from offset
    // 0, 8 bytes at 65532 would end at 65540, so a new window starts at 65532.
    if (m_at < 0 || pos < m_at || pos + n > m_at + held) {
        // Marked empty before the device is touched, so a failed seek or read cannot leave old
        // offsets paired with new bytes.
        m_at = -1;
        m_bytes.resize(static_cast<size_t>(kBytes));
        if (!m_device->seek(pos))
            return false;
        int64_t got = 0;
        // A device may return fewer bytes than asked for, so reading goes on until the window is
        // full or the data ends.
        while (got < kBytes) {
            const int64_t r = m_device->read(reinterpret_cast<char*>(m_bytes.data()) + got, kBytes - got);
            if (r < 0)
                return false;
            if (r == 0)
                break;
            got += r;
        }
        // Near the end of the file the window is short. It is kept even when this request fails,
        // as a smaller one may still fit.
        m_bytes.resize(static_cast<size_t>(got));
        m_at = pos;
        if (n > got)
            return false;
    }
    std::memcpy(out, m_bytes.data() + (pos - m_at), static_cast<size_t>(n));
    return true;
}

RiffFile::RiffFile() = default;
RiffFile::~RiffFile()
{
    Close();
}

bool RiffFile::OpenRead(const QString& path)
{
    // The previous file is closed first, so it is gone even when the new one cannot be opened.
    Close();
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return false;
    m_read = std::move(file);
    m_headers.Attach(m_read.get());
    m_failed = false;
    return true;
}

bool RiffFile::OpenWrite(const QString& path)
{
    Close();
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        return false;
    m_write = std::move(file);
    m_failed = false;
    return true;
}

bool RiffFile::IsOpen() const
{
    return m_read || m_write;
}

int64_t RiffFile::Read(void* data, int64_t bytes)
{
    if (!m_read)
        return -1;
    return m_read->read(static_cast<char*>(data), bytes);
}

int64_t RiffFile::Write(const void* data, int64_t bytes)
{
    if (!m_write)
        return -1;
    const int64_t written = m_write->write(static_cast<const char*>(data), bytes);
    // A short write counts as a failure too, although the caller still gets the number of bytes
    // written.
    if (written != bytes)
        m_failed = true;
    return written;
}

bool RiffFile::Seek(int64_t position)
{
    // QFile accepts a seek beyond the end when reading, so the range is checked here; the end
    // itself is allowed.
    if (m_read)
        return position >= 0 && position <= m_read->size() && m_read->seek(position);
    if (m_write) {
        if (!m_write->seek(position)) {
            m_failed = true;
            return false;
        }
        return true;
    }
    return false;
}

int64_t RiffFile::Pos() const
{
    if (m_read)
        return m_read->pos();
    if (m_write)
        return m_write->pos();
    return -1;
}

int64_t RiffFile::Size() const
{
    if (m_read)
        return m_read->size();
    if (m_write)
        return m_write->size();
    return -1;
}

uint32_t RiffFile::Descend(MMCKINFO& ck, const MMCKINFO* parent, unsigned flags)
{
    if (!m_read)
        return MMIOERR_CANNOTREAD;
    // A chunk is searched only inside its parent and never past the end of the file.
    int64_t limit = m_read->size();
    // A parent with data offset 8 and size 36 ends the search at offset 44.
    if (parent)
        limit = std::min<int64_t>(limit, int64_t(parent->dwDataOffset) + parent->cksize);
    // The wanted values are copied out because ck is overwritten with the chunk found; on failure
    // ck stays as the caller set it.
    const FOURCC wantedId = ck.ckid;
    const FOURCC wantedType = ck.fccType;
    const bool searching = (flags & (MMIO_FINDCHUNK | MMIO_FINDRIFF | MMIO_FINDLIST)) != 0;
    const uint32_t notFound = searching ? MMIOERR_CHUNKNOTFOUND : MMIOERR_CANNOTREAD;
    // The headers are read through the window; the file is positioned once, at the chunk found.
    int64_t at = m_read->pos();
    int emptyRun = 0;
    for (;;) {
        if (at + 8 > limit)
            return notFound;
        uint8_t header[12];
        if (!m_headers.ReadAt(at, header, 8))
            return MMIOERR_CANNOTREAD;
        // The chunk record holds 32-bit offsets: a chunk whose data lies past them cannot be
        // described, and a cut offset would send the walk back to the start of the file.
        if (at + 8 > int64_t(UINT32_MAX))
            return MMIOERR_CHUNKNOTFOUND;
        MMCKINFO found;
        found.ckid = le::Read32(header);
        found.cksize = le::Read32(header + 4);
        found.dwDataOffset = static_cast<uint32_t>(at + 8);
        const bool container = found.ckid == kRiff || found.ckid == kList;
        if (container) {
            // The form type is read separately, because a plain chunk of size 0 at the end of the
            // file has only 8 bytes and a 12-byte read would fail there.
            if (!m_headers.ReadAt(at + 8, header + 8, 4))
                return MMIOERR_CANNOTREAD;
            found.fccType = le::Read32(header + 8);
        }
        // With flags 0 nothing is compared, so the first chunk is taken whatever its id.
        bool match = true;
        if (flags & MMIO_FINDCHUNK)
            match = found.ckid == wantedId;
        else if (flags & MMIO_FINDRIFF)
            match = found.ckid == kRiff && found.fccType == wantedType;
        else if (flags & MMIO_FINDLIST)
            match = found.ckid == kList && found.fccType == wantedType;
        if (match) {
            // The position goes behind the form type of a container, while dwDataOffset stays at
            // the type itself, because cksize counts those 4 bytes.
            if (!m_read->seek(at + (container ? 12 : 8)))
                return MMIOERR_CANNOTSEEK;
            ck = found;
            return 0;
        }
        // A long run of empty chunks is a stretch of zeros: nothing more to find.
        emptyRun = found.cksize == 0 ? emptyRun + 1 : 0;
        if (emptyRun >= kRiffEmptyChunkRun)
            return MMIOERR_CHUNKNOTFOUND;
        // Skip the chunk and its pad byte.
        const int64_t next = at + 8 + int64_t(found.cksize) + (found.cksize & 1);
        if (next > limit || next <= at)
            return MMIOERR_CHUNKNOTFOUND;
        at = next;
    }
}

uint32_t RiffFile::Ascend(MMCKINFO& ck)
{
    if (m_write) {
        if (ck.dwFlags & MMIO_DIRTY) {
            // The size is taken from the current position, so the caller must stand at the end of
            // the chunk's data. A RIFF chunk with data offset 8 in a file ending at 44 gets size
            // 36.
            const int64_t end = m_write->pos();
            const int64_t size = end - ck.dwDataOffset;
            if (size < 0 || size > int64_t(UINT32_MAX)) {
                m_failed = true;
                return MMIOERR_CANNOTEXPAND;
            }
            uint8_t b[4];
            le::Write32(b, static_cast<uint32_t>(size));
            // The size field is the 4 bytes just before the data. Afterwards the position returns
            // to the end, so that later writes append.
            if (!m_write->seek(int64_t(ck.dwDataOffset) - 4) ||
                m_write->write(reinterpret_cast<char*>(b), 4) != 4 || !m_write->seek(end)) {
                m_failed = true;
                return MMIOERR_CANNOTWRITE;
            }
            ck.cksize = static_cast<uint32_t>(size);
            // With the flag cleared, a second Ascend does not measure the chunk again.
            ck.dwFlags &= ~MMIO_DIRTY;
        }
        if (ck.cksize & 1) {
            const int64_t padAt = int64_t(ck.dwDataOffset) + ck.cksize;
            // The pad byte is written only when the file stands right behind the data, so a
            // repeated Ascend adds no second one. The pad is not counted in cksize, but it does
            // count in the size of the enclosing chunk.
            if (m_write->pos() == padAt && m_write->write("\0", 1) != 1) {
                m_failed = true;
                return MMIOERR_CANNOTWRITE;
            }
        }
        return 0;
    }
    if (m_read) {
        const int64_t next = int64_t(ck.dwDataOffset) + ck.cksize + (ck.cksize & 1);
        // A chunk that claims more than the file holds ends at the end of the file.
        if (!m_read->seek(std::min<int64_t>(next, m_read->size())))
            return MMIOERR_CANNOTSEEK;
        return 0;
    }
    return MMIOERR_CANNOTSEEK;
}

uint32_t RiffFile::CreateChunk(MMCKINFO& ck, unsigned flags)
{
    if (!m_write)
        return MMIOERR_CANNOTWRITE;
    if (flags & MMIO_CREATERIFF)
        ck.ckid = kRiff;
    else if (flags & MMIO_CREATELIST)
        ck.ckid = kList;
    const bool container = (flags & (MMIO_CREATERIFF | MMIO_CREATELIST)) != 0;
    uint8_t header[12];
    le::Write32(header, ck.ckid);
    // This size is only a placeholder; the dirty flag set below tells Ascend to replace it.
    le::Write32(header + 4, ck.cksize);
    le::Write32(header + 8, ck.fccType);
    const int64_t at = m_write->pos();
    // The record's 32-bit offset must reach the chunk's data, or Ascend would write elsewhere.
    if (at + 8 > int64_t(UINT32_MAX)) {
        m_failed = true;
        return MMIOERR_CANNOTEXPAND;
    }
    const int64_t length = container ? 12 : 8;
    if (m_write->write(reinterpret_cast<char*>(header), length) != length) {
        m_failed = true;
        return MMIOERR_CANNOTWRITE;
    }
    ck.dwDataOffset = static_cast<uint32_t>(at + 8);
    ck.dwFlags |= MMIO_DIRTY;
    return 0;
}

bool RiffFile::Commit()
{
    if (!m_write)
        return false;
    bool ok = false;
    if (m_failed)
        m_write->cancelWriting();
    else
        ok = m_write->commit();
    // The file is closed on both paths, so further writes need a new OpenWrite.
    m_write.reset();
    return ok;
}

void RiffFile::Close()
{
    if (m_write) {
        m_write->cancelWriting();
        m_write.reset();
    }
    // The window holds a bare pointer to the file, so it is detached before the file is destroyed.
    m_headers.Attach(nullptr);
    m_read.reset();
}

} // namespace qv
