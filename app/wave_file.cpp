/*
 * Reads and writes WAVE files by two routes. The chunk-by-chunk route goes through qv::RiffFile:
 * the WaveFile functions keep an open file behind an HWAVEFILE, CWaveFileMmio keeps one as a
 * member, and in both the caller opens, starts the data chunk, transfers and closes, in that
 * order. The whole-file route goes through ParseWave, which finds the format and data chunks in
 * one walk and serves CWave::Load, CWave::ReadHeader, ReadWaveDataLength and WaveFileHoldsSamples.
 * Written files are built with placeholders and become the target only at Commit, after their
 * chunks have been ascended from the inside out.
 */
#include "app/wave_file.h"
#include "app/wave_data_length.h"
#include "app/wave_file_compare.h"

#include <QFile>
#include <algorithm>
#include <cstring>

#include "app/audio_buffer_core.h"
#include "platform/le_io.h"
#include "platform/message_box.h"

namespace {

constexpr FOURCC kRiff = MakeFourCC('R', 'I', 'F', 'F');
constexpr FOURCC kWave = MakeFourCC('W', 'A', 'V', 'E');
constexpr FOURCC kFmt = MakeFourCC('f', 'm', 't', ' ');
constexpr FOURCC kFact = MakeFourCC('f', 'a', 'c', 't');
constexpr FOURCC kData = MakeFourCC('d', 'a', 't', 'a');

// The sub-format GUID of PCM inside WAVE_FORMAT_EXTENSIBLE, after its first two bytes (the tag).
constexpr uint8_t kPcmGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// CWave::Load shows this for a file that is not WAVE, is compressed or has an unsupported layout;
// its other failures are reported by status alone.
const QString kFormatMessage = QStringLiteral("Format wav not recognized\nPlease use multimedia function!");

// The sampling rates a file may claim.
constexpr uint32_t kMinSampleRate = 1;
constexpr uint32_t kMaxSampleRate = 1000000;

} // namespace

// The object behind an HWAVEFILE, for both directions. WaveFileOpenRead and WaveFileCreate hand
// ownership to the caller, and a close or abort function must take it back.
struct WAVEFILE {
    qv::RiffFile file;
    int64_t factOffset = -1; // where the fact value lies in a file being written
};

// Reading ---------------------------------------------------------------------------------------

uint32_t WaveFileOpenRead(const QString& fileName, HWAVEFILE* phmmio, WAVEFORMATEX* pwfx, MMCKINFO* pckInRIFF,
                          std::vector<uint8_t>* extraFormatBytes)
{
    // With valid pointers, *phmmio is non-null only on success, so a caller may pass it to
    // WaveFileCloseRead after any result.
    if (!phmmio || !pwfx || !pckInRIFF)
        return WAVEERR_CANNOTOPEN;
    *phmmio = nullptr;
    // The unique_ptr destroys the half-opened file on each early return below; ownership leaves it
    // only at the release on the last step.
    auto handle = std::make_unique<WAVEFILE>();
    if (!handle->file.OpenRead(fileName))
        return WAVEERR_CANNOTOPEN;
    qv::RiffFile& f = handle->file;

    // With no parent given, the first chunk of the file is entered; the check below then requires
    // it to be a RIFF chunk of form WAVE. The caller must keep pckInRIFF, since WaveFileStartRead
    // searches inside it again.
    uint32_t status = f.Descend(*pckInRIFF, nullptr, 0);
    if (status)
        return status;
    if (pckInRIFF->ckid != kRiff || pckInRIFF->fccType != kWave)
        return WAVEERR_NOTWAVE;

    MMCKINFO fmt;
    fmt.ckid = kFmt;
    status = f.Descend(fmt, pckInRIFF, MMIO_FINDCHUNK);
    if (status)
        return status;
    // The 16 bytes are the fields common to every format, from the tag to the bits per sample; a
    // shorter chunk cannot fill them.
    if (fmt.cksize < 16)
        return WAVEERR_NOTWAVE;

    uint8_t bytes[18] = {};
    if (f.Read(bytes, 16) != 16)
        return WAVEERR_CANNOTREADFMT;
    uint16_t cbSize = 0;
    // The size field for extra bytes is read only when the tag is not PCM and the chunk has room
    // for it. A plain 16-byte chunk therefore leaves cbSize at 0 and is never read past its end.
    // With an extensible format of 40 bytes, cbSize is 22 and 18 + 22 just fits.
    if (qv::le::Read16(bytes) != WAVE_FORMAT_PCM && fmt.cksize >= 18) {
        if (f.Read(bytes + 16, 2) != 2)
            return WAVEERR_CANNOTREADFMT;
        cbSize = qv::le::Read16(bytes + 16);
    }
    WAVEFORMATEX format;
    format.wFormatTag = qv::le::Read16(bytes);
    format.nChannels = qv::le::Read16(bytes + 2);
    format.nSamplesPerSec = qv::le::Read32(bytes + 4);
    format.nAvgBytesPerSec = qv::le::Read32(bytes + 8);
    format.nBlockAlign = qv::le::Read16(bytes + 12);
    format.wBitsPerSample = qv::le::Read16(bytes + 14);
    format.cbSize = cbSize;
    if (cbSize) {
        // The extra bytes must lie inside the chunk.
        if (18u + cbSize > fmt.cksize)
            return WAVEERR_NOTWAVE;
        std::vector<uint8_t> extra(cbSize);
        if (f.Read(extra.data(), cbSize) != cbSize)
            return WAVEERR_NOTWAVE;
        if (extraFormatBytes)
            *extraFormatBytes = std::move(extra);
    } else if (extraFormatBytes) {
        // A caller's vector from an earlier file must not keep bytes that do not belong to this
        // format.
        extraFormatBytes->clear();
    }
    *pwfx = format;
    status = f.Ascend(fmt);
    if (status)
        return status;
    *phmmio = handle.release();
    return 0;
}

// Can be called again to rewind: the search begins anew at the start of the RIFF body each time
// and restores cksize to the full readable length.
uint32_t WaveFileStartRead(HWAVEFILE hmmio, MMCKINFO* pckIn, const MMCKINFO* pckInRIFF)
{
    if (!hmmio || !pckIn || !pckInRIFF)
        return MMIOERR_CANNOTREAD;
    // The four bytes skipped are the form type WAVE, which lies at the start of the RIFF data; the
    // first subchunk follows it.
    if (!hmmio->file.Seek(int64_t(pckInRIFF->dwDataOffset) + 4))
        return MMIOERR_CANNOTSEEK;
    pckIn->ckid = kData;
    const uint32_t status = hmmio->file.Descend(*pckIn, pckInRIFF, MMIO_FINDCHUNK);
    if (status)
        return status;
    // A data chunk that claims more than the file holds gives what is there.
    const int64_t available = std::max<int64_t>(0, hmmio->file.Size() - pckIn->dwDataOffset);
    pckIn->cksize = static_cast<uint32_t>(std::min<int64_t>(pckIn->cksize, available));
    return 0;
}

// pckIn->cksize serves as the count of bytes left, so repeated calls stop at the end of the data
// chunk and do not run into a chunk behind it. With 1000 bytes left and requests of 600, the calls
// give 600, 400 and then 0, each with status 0. The end is thus told by a zero count, not by an
// error.
uint32_t WaveFileRead(HWAVEFILE hmmio, uint32_t cbRead, uint8_t* pbDest, MMCKINFO* pckIn,
                      uint32_t* cbActualRead)
{
    if (cbActualRead)
        *cbActualRead = 0;
    if (!hmmio || !pckIn || !pbDest || !cbActualRead)
        return 1;
    const uint32_t n = std::min(cbRead, pckIn->cksize);
    pckIn->cksize -= n;
    if (n == 0)
        return 0;
    if (hmmio->file.Read(pbDest, n) != int64_t(n))
        return MMIOERR_CANNOTREAD;
    *cbActualRead = n;
    return 0;
}

// The handle is nulled after deletion, so closing twice, or closing one that was never opened,
// does nothing and returns 0.
uint32_t WaveFileCloseRead(HWAVEFILE* phmmio)
{
    if (phmmio && *phmmio) {
        delete *phmmio;
        *phmmio = nullptr;
    }
    return 0;
}

// Writing ---------------------------------------------------------------------------------------

uint32_t WaveFileCreate(const QString& fileName, HWAVEFILE* phmmio, const WAVEFORMATEX* pwfx,
                        MMCKINFO* pckOut, MMCKINFO* pckOutRIFF, const uint8_t* extraFormatBytes)
{
    if (!phmmio || !pwfx || !pckOut || !pckOutRIFF)
        return WAVEERR_CANNOTWRITE;
    *phmmio = nullptr;
    auto handle = std::make_unique<WAVEFILE>();
    qv::RiffFile& f = handle->file;
    if (!f.OpenWrite(fileName))
        return WAVEERR_CANNOTWRITE;

    *pckOutRIFF = MMCKINFO{};
    pckOutRIFF->fccType = kWave;
    uint32_t status = f.CreateChunk(*pckOutRIFF, MMIO_CREATERIFF);
    if (status)
        return status;

    *pckOut = MMCKINFO{};
    pckOut->ckid = kFmt;
    // A starting size that is exact for PCM. Other formats write 18 bytes plus their extra bytes,
    // so the Ascend below must run before the next chunk is created.
    pckOut->cksize = 16;
    status = f.CreateChunk(*pckOut, 0);
    if (status)
        return status;
    uint8_t bytes[18];
    qv::le::Write16(bytes, pwfx->wFormatTag);
    qv::le::Write16(bytes + 2, pwfx->nChannels);
    qv::le::Write32(bytes + 4, pwfx->nSamplesPerSec);
    qv::le::Write32(bytes + 8, pwfx->nAvgBytesPerSec);
    qv::le::Write16(bytes + 12, pwfx->nBlockAlign);
    qv::le::Write16(bytes + 14, pwfx->wBitsPerSample);
    qv::le::Write16(bytes + 16, pwfx->cbSize);
    // PCM needs no extra size field, so its chunk ends after 16 bytes and pwfx->cbSize is ignored.
    if (pwfx->wFormatTag == WAVE_FORMAT_PCM) {
        if (f.Write(bytes, 16) != 16)
            return WAVEERR_CANNOTWRITE;
    } else {
        if (f.Write(bytes, 18) != 18)
            return WAVEERR_CANNOTWRITE;
        if (pwfx->cbSize) {
            std::vector<uint8_t> zeros;
            const uint8_t* extra = extraFormatBytes;
            // When the caller names a cbSize but gives no bytes, zeros fill the place, so that the
            // chunk's length still agrees with the cbSize just written.
            if (!extra) {
                zeros.assign(pwfx->cbSize, 0);
                extra = zeros.data();
            }
            if (f.Write(extra, pwfx->cbSize) != pwfx->cbSize)
                return WAVEERR_CANNOTWRITE;
        }
    }
    status = f.Ascend(*pckOut);
    if (status)
        return status;

    MMCKINFO fact;
    fact.ckid = kFact;
    fact.cksize = 4;
    status = f.CreateChunk(fact, 0);
    if (status)
        return status;
    // The position is noted before the placeholder is written, because WaveFileCloseWrite comes
    // back here once the sample count is known.
    handle->factOffset = f.Pos();
    uint8_t value[4];
    qv::le::Write32(value, 0xFFFFFFFFu);
    if (f.Write(value, 4) != 4 || f.Ascend(fact) != 0)
        return WAVEERR_CANNOTWRITE;
    *phmmio = handle.release();
    return 0;
}

// Opens the data chunk and leaves it open: WaveFileWrite appends to it and WaveFileCloseWrite
// ascends out of it with the same pckOut. The MMIOINFO is only cleared, as no buffer state is kept
// there.
uint32_t WaveFileStartWrite(HWAVEFILE hmmio, MMCKINFO* pckOut, MMIOINFO* pmmioinfoOut)
{
    if (!hmmio || !pckOut)
        return MMIOERR_CANNOTWRITE;
    *pckOut = MMCKINFO{};
    pckOut->ckid = kData;
    if (pmmioinfoOut)
        *pmmioinfoOut = MMIOINFO{};
    return hmmio->file.CreateChunk(*pckOut, 0);
}

// Appends at the file's current position, so it belongs between WaveFileStartWrite and
// WaveFileCloseWrite. A null source is accepted only for zero bytes. After a short write
// cbActualWrite still tells how many bytes went out, while the status reports the failure.
uint32_t WaveFileWrite(HWAVEFILE hmmio, uint32_t cbWrite, const uint8_t* pbSrc, MMCKINFO* pckOut,
                       uint32_t* cbActualWrite, MMIOINFO* pmmioinfoOut)
{
    (void)pckOut;
    (void)pmmioinfoOut;
    if (cbActualWrite)
        *cbActualWrite = 0;
    if (!hmmio || (!pbSrc && cbWrite))
        return MMIOERR_CANNOTWRITE;
    if (cbWrite == 0)
        return 0;
    const int64_t written = hmmio->file.Write(pbSrc, cbWrite);
    if (cbActualWrite)
        *cbActualWrite = written > 0 ? static_cast<uint32_t>(written) : 0;
    return written == int64_t(cbWrite) ? 0 : MMIOERR_CANNOTWRITE;
}

// Takes the handle whatever the outcome: *phmmio is null afterwards, and a failed close needs no
// abort. A null handle counts as already closed and returns 0. The steps run while status stays 0,
// so one failure skips the remaining steps and leads to Close in place of Commit.
uint32_t WaveFileCloseWrite(HWAVEFILE* phmmio, MMCKINFO* pckOut, MMCKINFO* pckOutRIFF, MMIOINFO* pmmioinfoOut,
                            uint32_t cSamples)
{
    (void)pmmioinfoOut;
    if (!phmmio || !*phmmio)
        return 0;
    std::unique_ptr<WAVEFILE> handle(*phmmio);
    *phmmio = nullptr;
    qv::RiffFile& f = handle->file;
    // Without the chunk records the sizes cannot be finished: such a file is never committed.
    uint32_t status = (pckOut && pckOutRIFF) ? 0 : MMIOERR_CANNOTWRITE;
    // The inner data chunk is finished before the RIFF chunk that encloses it, whose size includes
    // it.
    if (!status)
        status = f.Ascend(*pckOut);
    if (!status)
        status = f.Ascend(*pckOutRIFF);
    if (!status && handle->factOffset >= 0) {
        // The fact value is patched in the middle of the file, so the end is remembered first and
        // the position put back before the commit.
        const int64_t end = f.Pos();
        uint8_t value[4];
        qv::le::Write32(value, cSamples);
        if (!f.Seek(handle->factOffset) || f.Write(value, 4) != 4 || !f.Seek(end))
            status = MMIOERR_CANNOTWRITE;
    }
    if (!status && !f.Good())
        status = MMIOERR_CANNOTWRITE;
    // The target is replaced only by a complete file.
    if (!status) {
        if (!f.Commit())
            status = MMIOERR_CANNOTWRITE;
    } else {
        f.Close();
    }
    return status;
}

// Added for the document's writer: closing without commit discards the temporary file.
void WaveFileAbortWrite(HWAVEFILE* phmmio)
{
    // The handle is nulled, so a later WaveFileCloseWrite on it returns 0 without committing
    // anything.
    if (!phmmio || !*phmmio)
        return;
    std::unique_ptr<WAVEFILE> handle(*phmmio);
    *phmmio = nullptr;
    handle->file.Close();
}

// Runs the whole writing sequence for one block of samples. If WaveFileCreate fails there is no
// handle to abort; a failure in the two steps after it is aborted here, and WaveFileCloseWrite
// disposes of the handle itself.
uint32_t WriteWaveFile(const QString& fileName, const WAVEFORMATEX& format, const uint8_t* data,
                       uint32_t bytes)
{
    HWAVEFILE h = nullptr;
    MMCKINFO ck, riff;
    MMIOINFO info;
    WAVEFORMATEX pcm = format;
    // Extra format bytes are not carried over. Without this zero, WaveFileCreate would fill cbSize
    // bytes with zeros for a non-PCM tag.
    pcm.cbSize = 0;
    uint32_t status = WaveFileCreate(fileName, &h, &pcm, &ck, &riff);
    if (status)
        return status;
    status = WaveFileStartWrite(h, &ck, &info);
    uint32_t written = 0;
    if (!status)
        status = WaveFileWrite(h, bytes, data, &ck, &written, &info);
    if (status) {
        // Every failure leaves the target as it was: the temporary file is dropped, never renamed.
        WaveFileAbortWrite(&h);
        return status;
    }
    // At least 1, so that a width under 8 bits does not divide by zero.
    const uint32_t bytesPerSample = std::max<uint32_t>(1, format.wBitsPerSample / 8);
    return WaveFileCloseWrite(&h, &ck, &riff, &info, bytes / bytesPerSample);
}

// Writes the frames from beginFrame up to, but not including, endFrame. Both are clamped to the
// recorded frames, so an odd range gives a shorter or empty sound and not an error.
uint32_t WriteBufferAsWave(const QString& fileName, const CAudioBufferCore& buffer, uint32_t beginFrame,
                           uint32_t endFrame)
{
    const uint32_t w = buffer.FrameWidth();
    // The smaller of the recorded and the allocated size bounds the range; a frame width of 0
    // gives no frames and avoids the division.
    const uint32_t valid = w ? std::min(buffer.m_whdr.dwBytesRecorded, buffer.m_dwDataSize) / w : 0;
    endFrame = std::min(endFrame, valid);
    // Clamping the end first keeps the subtraction below from wrapping. With 1000 valid frames, a
    // range of 1200 to 1500 becomes 1000 to 1000, which is 0 bytes.
    beginFrame = std::min(beginFrame, endFrame);
    const uint8_t* data = buffer.Samples() ? buffer.Samples() + size_t(beginFrame) * w : nullptr;
    return WriteWaveFile(fileName, buffer.GetWaveFormat(), data, (endFrame - beginFrame) * w);
}

// CWave -----------------------------------------------------------------------------------------

namespace {

// Where a WAVE file keeps its format and samples.
struct WaveLayout {
    char riffId[4] = {};
    uint32_t riffSize = 0;
    char formType[4] = {};
    WAVEFILEHEADER header;
    bool hasData = false;
    int64_t dataOffset = 0;
    // May be smaller than dataDeclared; ReadWaveDataLength passes both on, and WaveFileCutShort
    // compares them.
    uint64_t dataBytes = 0; // bounded by the file's length
    // Kept unclamped, as only the difference from dataBytes shows that a file was cut short.
    uint32_t dataDeclared = 0; // as the chunk's header gives it
};

// Walks the chunks of a RIFF WAVE file, honouring every chunk's size and pad byte, and finds its
// fmt and data chunks wherever they lie. Reads headers only, through a window of the file; the walk
// ends at the file's end and at a run of empty chunks (a stretch of zeros).
WaveLoadStatus ParseWave(QFile& f, WaveLayout& lay)
{
    const int64_t fileSize = f.size();
    qv::FileWindow window(&f);
    uint8_t riff[12];
    if (!window.ReadAt(0, riff, 12))
        return WaveLoadStatus::NotWave;
    // The ids are stored before they are checked, so CWave::Load can keep them even for a file it
    // refuses.
    std::memcpy(lay.riffId, riff, 4);
    lay.riffSize = qv::le::Read32(riff + 4);
    std::memcpy(lay.formType, riff + 8, 4);
    if (!qv::le::FourCC(riff, "RIFF") || !qv::le::FourCC(riff + 8, "WAVE"))
        return WaveLoadStatus::NotWave;

    bool haveFormat = false;
    int64_t pos = 12;
    int emptyRun = 0;
    // Positions are 64-bit, so a chunk size near 4 GB cannot wrap them. The walk stops as soon as
    // both chunks are known, in either order, and the first of each kind counts.
    while (pos + 8 <= fileSize && !(haveFormat && lay.hasData)) {
        uint8_t ck[8];
        if (!window.ReadAt(pos, ck, 8))
            break;
        const uint32_t size = qv::le::Read32(ck + 4);
        const int64_t body = pos + 8;
        if (qv::le::FourCC(ck, "fmt ") && !haveFormat) {
            if (size < 16)
                return WaveLoadStatus::NotWave;
            // Forty bytes hold the extensible layout in full. The array starts as zeros, so a
            // shorter chunk leaves the fields it lacks at 0.
            uint8_t fmt[40] = {};
            const int64_t want = std::min<int64_t>(size, 40);
            if (!window.ReadAt(body, fmt, want))
                return WaveLoadStatus::NotWave;
            WAVEFILEHEADER& h = lay.header;
            std::memcpy(h.chunkId, ck, 4);
            h.chunkSize = size;
            h.format.wFormatTag = qv::le::Read16(fmt);
            h.format.nChannels = qv::le::Read16(fmt + 2);
            h.format.nSamplesPerSec = qv::le::Read32(fmt + 4);
            h.format.nAvgBytesPerSec = qv::le::Read32(fmt + 8);
            h.format.nBlockAlign = qv::le::Read16(fmt + 12);
            h.format.wBitsPerSample = qv::le::Read16(fmt + 14);
            // The extra bytes are not kept, so the header must not announce any.
            h.format.cbSize = 0;
            // PCM is given either by the tag itself or by an extensible format whose sub-format
            // GUID names it: the tag in bytes 24 and 25, the fixed tail in the 14 after them. The
            // extensible test needs 40 bytes of chunk and a cbSize of at least 22, the length of
            // the extension (18 + 22 = 40). The tag in the header stays extensible, so callers
            // must ask h.pcm and not the tag.
            if (h.format.wFormatTag == WAVE_FORMAT_PCM)
                h.pcm = true;
            else if (h.format.wFormatTag == WAVE_FORMAT_EXTENSIBLE && size >= 40 &&
                     qv::le::Read16(fmt + 16) >= 22)
                h.pcm = qv::le::Read16(fmt + 24) == WAVE_FORMAT_PCM &&
                        std::memcmp(fmt + 26, kPcmGuidTail, 14) == 0;
            h.valid = true;
            haveFormat = true;
        } else if (qv::le::FourCC(ck, "data") && !lay.hasData) {
            lay.hasData = true;
            lay.dataOffset = body;
            lay.dataDeclared = size;
            // 0xFFFFFFFF (an unfinished stream) or any size past the end: what the file holds.
            lay.dataBytes = std::min<uint64_t>(size, uint64_t(std::max<int64_t>(0, fileSize - body)));
        }
        // A chunk with a size other than 0 resets the count, so single empty chunks do not end the
        // walk.
        emptyRun = size == 0 ? emptyRun + 1 : 0;
        if (emptyRun >= qv::kRiffEmptyChunkRun)
            break;
        // Chunks are aligned to two bytes, and the pad byte is not part of the size. A fmt chunk
        // at 12 with size 16 has its body at 20 and its successor at 36; with size 17 the
        // successor would be at 38.
        const int64_t next = body + int64_t(size) + (size & 1);
        if (next <= pos)
            break;
        pos = next;
    }
    return haveFormat ? WaveLoadStatus::Loaded : WaveLoadStatus::NotWave;
}

} // namespace

CWave::CWave() = default;
CWave::~CWave() = default;

// Returns 1 when the buffer has taken the samples, else 0 with the reason in m_nLastStatus. The
// buffer is not touched before AdoptSamples, so an earlier failure leaves its present sound as it
// was.
int CWave::Load(const QString& fileName, CAudioBufferCore& buffer)
{
    // Results of the previous file are cleared first, so that a failed load does not leave the old
    // sample pointer or count behind.
    m_pSamples = nullptr;
    m_nBytesRead = 0;
    m_header = WAVEFILEHEADER{};
    auto fail = [this](WaveLoadStatus status) {
        m_nLastStatus = status;
        if (m_bShowMessages && (status == WaveLoadStatus::NotWave || status == WaveLoadStatus::Compressed ||
                                status == WaveLoadStatus::Unsupported))
            qv::QvMessageBox(kFormatMessage);
        return 0;
    };

    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(WaveLoadStatus::CannotOpen);
    WaveLayout lay;
    const WaveLoadStatus parsed = ParseWave(f, lay);
    // Whatever was parsed is kept even when the file is refused, so the fields can still be looked
    // at after a failure.
    std::memcpy(m_riffId, lay.riffId, 4);
    m_riffSize = lay.riffSize;
    std::memcpy(m_formType, lay.formType, 4);
    m_header = lay.header;
    if (parsed != WaveLoadStatus::Loaded)
        return fail(parsed);

    const WAVEFORMATEX& fmt = lay.header.format;
    // Tested before the sample layout, so that a compressed format, whose bits per sample may well
    // be 4 or 0, is reported as Compressed and not as Unsupported.
    if (!lay.header.pcm)
        return fail(WaveLoadStatus::Compressed);
    // Samples of 8 or 16 bits; in an extensible format the valid bits may be fewer than these.
    const uint32_t bytesPerSample = fmt.wBitsPerSample / 8;
    const uint32_t channels = fmt.nChannels;
    // No sound card runs outside 1 Hz to 1 MHz; such a rate is a damaged header.
    if (fmt.nSamplesPerSec < kMinSampleRate || fmt.nSamplesPerSec > kMaxSampleRate ||
        (channels != 1 && channels != 2) || (fmt.wBitsPerSample != 8 && fmt.wBitsPerSample != 16) ||
        fmt.nBlockAlign != channels * bytesPerSample)
        return fail(WaveLoadStatus::Unsupported);

    // Whole frames only; the buffer counts its bytes in 32 bits.
    const uint32_t width = channels * bytesPerSample;
    // For 16-bit stereo the width is 4, so 1003 bytes of data become 1000, or 250 frames. Capping
    // at UINT32_MAX first keeps the later narrowing to 32 bits exact.
    uint64_t bytes = std::min<uint64_t>(lay.dataBytes, UINT32_MAX);
    bytes -= bytes % width;
    if (!lay.hasData || bytes == 0)
        return fail(WaveLoadStatus::NoSamples);

    // One allocation of the exact size and one read straight into it.
    CZeroedBlock<uint8_t> block;
    if (!block.AssignZeroed(static_cast<size_t>(bytes)))
        return fail(WaveLoadStatus::NoMemory);
    if (!f.seek(lay.dataOffset))
        return fail(WaveLoadStatus::ReadError);
    uint64_t got = 0;
    // A read may return fewer bytes than asked, so it is repeated from where it stopped. Zero
    // means the end of the file and keeps what came; a negative count is an error and drops
    // everything.
    while (got < bytes) {
        const int64_t n = f.read(reinterpret_cast<char*>(block.data() + got), int64_t(bytes - got));
        if (n < 0)
            return fail(WaveLoadStatus::ReadError);
        if (n == 0)
            break;
        got += uint64_t(n);
    }
    // The file may have shrunk since its length was taken: keep the whole frames that came.
    got -= got % width;
    if (got == 0)
        return fail(WaveLoadStatus::ReadError);
    // The block is cut to the bytes really read, so the zeros of its unread tail do not become
    // silence at the end of the sound.
    if (got < bytes && !block.Resize(static_cast<size_t>(got)))
        return fail(WaveLoadStatus::NoMemory);

    if (!buffer.AdoptSamples(std::move(block), fmt.nSamplesPerSec, channels, bytesPerSample))
        return fail(WaveLoadStatus::NoMemory);
    // Read back from the buffer, since the local block has been moved from. The pointer refers to
    // the buffer's memory and is only good while the buffer keeps it.
    m_pSamples = buffer.Samples();
    m_nBytesRead = static_cast<uint32_t>(got);
    m_nLastStatus = WaveLoadStatus::Loaded;
    return 1;
}

// A file that cannot be opened, or lacks a format or data chunk, gives the default result with
// found false. The format need not be PCM, so compressed files are measured too.
WAVEDATALENGTH ReadWaveDataLength(const QString& fileName)
{
    WAVEDATALENGTH length;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return length;
    WaveLayout lay;
    if (ParseWave(f, lay) != WaveLoadStatus::Loaded || !lay.hasData)
        return length;
    length.found = true;
    length.declaredBytes = lay.dataDeclared;
    length.heldBytes = lay.dataBytes;
    length.blockAlign = lay.header.format.nBlockAlign;
    length.sampleRate = lay.header.format.nSamplesPerSec;
    return length;
}

bool WaveFileCutShort(const WAVEDATALENGTH& length)
{
    if (!length.found || length.blockAlign == 0 || length.declaredBytes == 0xFFFFFFFFu)
        return false;
    // Comparing whole frames ignores a missing part of a frame. With blockAlign 4 and 1000 bytes
    // held, a declared 1002 gives 250 against 250 and is not short, while 1004 gives 251 and is.
    return length.declaredBytes / length.blockAlign > length.heldBytes / length.blockAlign;
}

// Does not ask for a data chunk or for PCM, so the caller must judge from the returned header
// whether the sound can be loaded.
WAVEFILEHEADER CWave::ReadHeader(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return WAVEFILEHEADER{};
    WaveLayout lay;
    if (ParseWave(f, lay) != WaveLoadStatus::Loaded)
        return WAVEFILEHEADER{};
    return lay.header;
}

// Tells whether the file holds exactly these samples in exactly this format. It compares block by
// block, so a long sound is not loaded a second time, and it stops at the first difference.
// Failure to open or read counts as a mismatch.
bool WaveFileHoldsSamples(const QString& fileName, uint32_t rate, uint32_t channels, uint32_t bitsPerSample,
                          const uint8_t* data, uint64_t bytes)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    WaveLayout lay;
    if (ParseWave(f, lay) != WaveLoadStatus::Loaded || !lay.header.pcm || !lay.hasData)
        return false;
    const WAVEFORMATEX& fmt = lay.header.format;
    const uint32_t width = channels * std::max<uint32_t>(bitsPerSample / 8, 1);
    if (fmt.nSamplesPerSec != rate || fmt.nChannels != channels || fmt.wBitsPerSample != bitsPerSample ||
        fmt.nBlockAlign != width)
        return false;
    // The loader keeps whole frames only: a trailing part of a frame is no sample of the sound.
    const uint64_t held = lay.dataBytes - lay.dataBytes % width;
    if (held != bytes || (bytes > 0 && !data) || !f.seek(lay.dataOffset))
        return false;
    constexpr int64_t kBlock = 1 << 16;
    QByteArray block;
    // With 0 bytes the loop does not run, so an empty data chunk matches an empty sound even when
    // data is null.
    for (uint64_t at = 0; at < bytes;) {
        const int64_t want = int64_t(std::min<uint64_t>(kBlock, bytes - at));
        block = f.read(want);
        if (block.size() != want || std::memcmp(block.constData(), data + at, size_t(want)) != 0)
            return false;
        at += uint64_t(want);
    }
    return true;
}

// CWaveFileMmio ---------------------------------------------------------------------------------

namespace {
// Shows the name of the failed step and gives E_FAIL, so a caller can report and return in one
// statement.
HRESULT Fail(const char* step)
{
    qv::QvMessageBox(QString::fromLatin1(step));
    return E_FAIL;
}
} // namespace

CWaveFileMmio::CWaveFileMmio() = default;

// A writer that is still open is finished and committed here, just as by an explicit Close, but
// its result is lost; call Close to learn whether the file was written.
CWaveFileMmio::~CWaveFileMmio()
{
    Close();
}

// The pointer leads into m_pwfx and does not survive the next Open, which refills that vector. It
// is null until a format has been read or written.
const WAVEFORMATEX* CWaveFileMmio::GetFormat() const
{
    return m_pwfx.size() >= sizeof(WAVEFORMATEX) ? reinterpret_cast<const WAVEFORMATEX*>(m_pwfx.data())
                                                 : nullptr;
}

// WAVEFILE_READ needs a file name and ignores pwfx; any other flag value takes the writing path
// and needs pwfx. Either way success leaves the position at the start of the data chunk's body.
HRESULT CWaveFileMmio::Open(const QString& fileName, const WAVEFORMATEX* pwfx, uint32_t flags)
{
    m_dwFlags = flags;
    if (flags == WAVEFILE_READ) {
        if (fileName.isEmpty())
            return E_INVALIDARG;
        m_pwfx.clear();
        m_hmmio = std::make_unique<qv::RiffFile>();
        m_bIsReadingFromMemory = false;
        if (!m_hmmio->OpenRead(fileName)) {
            // A sound kept among the program's resources.
            if (!m_hmmio->OpenRead(QStringLiteral(":/") + fileName)) {
                m_hmmio.reset();
                return Fail("mmioOpen");
            }
            // From here on Write refuses with E_NOTIMPL, because a resource is read-only.
            m_bIsReadingFromMemory = true;
        }
        HRESULT hr = ReadMMIO();
        if (hr < 0) {
            m_hmmio.reset();
            return Fail("ReadMMIO");
        }
        hr = ResetFile();
        if (hr < 0)
            return Fail("ResetFile");
        // The size comes from ResetFile, which has already limited it to the bytes the file holds.
        m_dwSize = m_ck.cksize;
        return S_OK;
    }
    if (!pwfx)
        return E_INVALIDARG;
    m_hmmio = std::make_unique<qv::RiffFile>();
    m_bIsReadingFromMemory = false;
    if (!m_hmmio->OpenWrite(fileName)) {
        m_hmmio.reset();
        return Fail("mmioOpen");
    }
    HRESULT hr = WriteMMIO(pwfx);
    if (hr < 0) {
        m_hmmio.reset();
        return Fail("WriteMMIO");
    }
    hr = ResetFile();
    if (hr < 0)
        return Fail("ResetFile");
    return S_OK;
}

// Reads up to the end of the fmt chunk and leaves the RIFF record in m_ckRiff, which ResetFile
// needs for its search. A failure after the format was stored clears m_pwfx again, so GetFormat
// does not return a half-read format.
HRESULT CWaveFileMmio::ReadMMIO()
{
    qv::RiffFile& f = *m_hmmio;
    if (f.Descend(m_ckRiff, nullptr, 0) != 0)
        return Fail("mmioDescend");
    if (m_ckRiff.ckid != kRiff || m_ckRiff.fccType != kWave)
        return Fail("mmioFOURCC");
    MMCKINFO ck;
    ck.ckid = kFmt;
    if (f.Descend(ck, &m_ckRiff, MMIO_FINDCHUNK) != 0)
        return Fail("mmioDescend");
    if (ck.cksize < 16)
        return Fail("sizeof(PCMWAVEFORMAT)");
    uint8_t pcm[16];
    if (f.Read(pcm, 16) != 16)
        return Fail("mmioRead");
    uint16_t cbSize = 0;
    if (qv::le::Read16(pcm) != WAVE_FORMAT_PCM && ck.cksize >= 18) {
        uint8_t b[2];
        if (f.Read(b, 2) != 2)
            return Fail("mmioRead");
        cbSize = qv::le::Read16(b);
        if (18u + cbSize > ck.cksize)
            return Fail("mmioRead");
    }
    // One block holds the structure with its extra bytes directly behind it. The structure's own
    // size is used for the offset, as it need not equal the 18 bytes stored in the file.
    m_pwfx.assign(sizeof(WAVEFORMATEX) + cbSize, 0);
    auto* fmt = reinterpret_cast<WAVEFORMATEX*>(m_pwfx.data());
    fmt->wFormatTag = qv::le::Read16(pcm);
    fmt->nChannels = qv::le::Read16(pcm + 2);
    fmt->nSamplesPerSec = qv::le::Read32(pcm + 4);
    fmt->nAvgBytesPerSec = qv::le::Read32(pcm + 8);
    fmt->nBlockAlign = qv::le::Read16(pcm + 12);
    fmt->wBitsPerSample = qv::le::Read16(pcm + 14);
    fmt->cbSize = cbSize;
    if (cbSize && f.Read(m_pwfx.data() + sizeof(WAVEFORMATEX), cbSize) != cbSize) {
        m_pwfx.clear();
        return Fail("mmioRead");
    }
    if (f.Ascend(ck) != 0) {
        m_pwfx.clear();
        return Fail("mmioAscend");
    }
    return S_OK;
}

// Writes the head of the file up to the fact chunk, leaving the RIFF chunk open for Close to
// finish.
HRESULT CWaveFileMmio::WriteMMIO(const WAVEFORMATEX* pwfx)
{
    qv::RiffFile& f = *m_hmmio;
    m_ckRiff = MMCKINFO{};
    m_ckRiff.fccType = kWave;
    if (f.CreateChunk(m_ckRiff, MMIO_CREATERIFF) != 0)
        return Fail("mmioCreateChunk");
    MMCKINFO ck;
    ck.ckid = kFmt;
    ck.cksize = 16;
    if (f.CreateChunk(ck, 0) != 0)
        return Fail("mmioCreateChunk");
    const bool pcm = pwfx->wFormatTag == WAVE_FORMAT_PCM;
    const uint32_t length = pcm ? 16 : 18u + pwfx->cbSize;
    m_pwfx.assign(sizeof(WAVEFORMATEX) + (pcm ? 0 : pwfx->cbSize), 0);
    // For a non-PCM tag this copies cbSize bytes from behind the structure, so the caller must
    // pass a pointer to the structure and its extra bytes in one piece.
    std::memcpy(m_pwfx.data(), pwfx, m_pwfx.size());
    if (pcm)
        reinterpret_cast<WAVEFORMATEX*>(m_pwfx.data())->cbSize = 0;
    uint8_t head[18];
    qv::le::Write16(head, pwfx->wFormatTag);
    qv::le::Write16(head + 2, pwfx->nChannels);
    qv::le::Write32(head + 4, pwfx->nSamplesPerSec);
    qv::le::Write32(head + 8, pwfx->nAvgBytesPerSec);
    qv::le::Write16(head + 12, pwfx->nBlockAlign);
    qv::le::Write16(head + 14, pwfx->wBitsPerSample);
    qv::le::Write16(head + 16, pwfx->cbSize);
    // The fixed fields and the extra bytes go out separately. PCM has length 16 and writes 16
    // bytes here and none below; a cbSize of 22 gives length 40, so 18 here and 22 below.
    if (f.Write(head, std::min<uint32_t>(length, 18)) != std::min<uint32_t>(length, 18))
        return Fail("mmioWrite");
    if (length > 18 && f.Write(m_pwfx.data() + sizeof(WAVEFORMATEX), length - 18) != int64_t(length - 18))
        return Fail("mmioWrite");
    if (f.Ascend(ck) != 0)
        return Fail("mmioAscend");
    MMCKINFO fact;
    fact.ckid = kFact;
    fact.cksize = 4;
    if (f.CreateChunk(fact, 0) != 0)
        return Fail("mmioCreateChunk");
    m_factOffset = f.Pos();
    uint8_t value[4];
    qv::le::Write32(value, 0xFFFFFFFFu);
    if (f.Write(value, 4) != 4)
        return Fail("mmioWrite");
    if (f.Ascend(fact) != 0)
        return Fail("mmioAscend");
    return S_OK;
}

// Reading, this rewinds to the first sample and can be repeated. Writing, it creates the data
// chunk, and Open has already made that call; another would start a further chunk.
HRESULT CWaveFileMmio::ResetFile()
{
    if (!m_hmmio)
        return CO_E_NOTINITIALIZED;
    qv::RiffFile& f = *m_hmmio;
    if (m_dwFlags == WAVEFILE_READ) {
        // Skips the form type, so that the search starts at the first subchunk wherever the
        // position was before.
        if (!f.Seek(int64_t(m_ckRiff.dwDataOffset) + 4))
            return Fail("mmioSeek");
        m_ck = MMCKINFO{};
        m_ck.ckid = kData;
        if (f.Descend(m_ck, &m_ckRiff, MMIO_FINDCHUNK) != 0)
            return Fail("mmioDescend");
        // A declared size beyond the end of the file is cut to what is there, and a negative
        // remainder counts as 0.
        const int64_t available = std::max<int64_t>(0, f.Size() - m_ck.dwDataOffset);
        m_ck.cksize = static_cast<uint32_t>(std::min<int64_t>(m_ck.cksize, available));
        return S_OK;
    }
    m_ck = MMCKINFO{};
    m_ck.ckid = kData;
    if (f.CreateChunk(m_ck, 0) != 0)
        return Fail("mmioCreateChunk");
    return S_OK;
}

// Appends samples to the data chunk opened by ResetFile. pnSizeWrote is set to the full size or
// stays 0; a partial write is reported as a failure and does not count towards m_dwSize.
HRESULT CWaveFileMmio::Write(uint32_t nSizeToWrite, const uint8_t* pbSrcData, uint32_t* pnSizeWrote)
{
    if (m_bIsReadingFromMemory)
        return E_NOTIMPL;
    if (!m_hmmio || !m_hmmio->IsWriting())
        return CO_E_NOTINITIALIZED;
    if (!pbSrcData || !pnSizeWrote)
        return E_INVALIDARG;
    *pnSizeWrote = 0;
    if (nSizeToWrite == 0)
        return S_OK;
    const int64_t written = m_hmmio->Write(pbSrcData, nSizeToWrite);
    if (written != int64_t(nSizeToWrite))
        return Fail("mmioWrite");
    *pnSizeWrote = nSizeToWrite;
    m_dwSize += nSizeToWrite;
    return S_OK;
}

// Without an open file the answer depends on the last mode: an error for WAVEFILE_WRITE, S_OK
// otherwise.
HRESULT CWaveFileMmio::Close()
{
    if (!m_hmmio)
        return m_dwFlags == WAVEFILE_WRITE ? CO_E_NOTINITIALIZED : S_OK;
    // The file is moved out of the member first, so it is gone after this call even when a step
    // below fails, and the destructor does not try again.
    std::unique_ptr<qv::RiffFile> f = std::move(m_hmmio);
    if (!f->IsWriting()) {
        f->Close();
        return S_OK;
    }
    // The data chunk is finished before the enclosing RIFF chunk. A failure closes the file
    // without Commit, so an incomplete file does not replace the target.
    if (f->Ascend(m_ck) != 0) {
        f->Close();
        return Fail("mmioAscend");
    }
    if (f->Ascend(m_ckRiff) != 0) {
        f->Close();
        return Fail("mmioAscend");
    }
    if (m_factOffset >= 0) {
        const int64_t end = f->Pos();
        uint8_t zero[4] = {0, 0, 0, 0};
        if (!f->Seek(m_factOffset) || f->Write(zero, 4) != 4 || !f->Seek(end)) {
            f->Close();
            return Fail("mmioSeek");
        }
    }
    if (!f->Commit())
        return Fail("mmioWrite");
    return S_OK;
}
