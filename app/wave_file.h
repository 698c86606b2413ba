#pragma once
// RIFF WAVE files: the wave-file routines (open, read, create and write a WAVE file in pieces, with
// numeric status codes), CWave (loads a WAVE file straight into a sound buffer and reads a file's
// format header), and CWaveFileMmio (the disk-streaming recorder's writer, with HRESULT results).
//
// Files are written through a temporary file in the target's folder that replaces the target only
// when the file is complete; a failed write leaves the old file as it was.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/riff_file.h"
#include "platform/wave_format.h"

class CAudioBufferCore;

// Status codes of the wave-file routines (0 = success; other values are RIFF access errors).
constexpr uint32_t WAVEERR_CANNOTOPEN = 0xE100;    // the file could not be opened for reading
constexpr uint32_t WAVEERR_NOTWAVE = 0xE101;       // not RIFF WAVE, short fmt chunk, short extra bytes
constexpr uint32_t WAVEERR_CANNOTREADFMT = 0xE102; // the format bytes could not be read
constexpr uint32_t WAVEERR_CANNOTWRITE = 0xE104;   // the file could not be created or its header written

// An open WAVE file of the wave-file routines (null when none).
struct WAVEFILE;
using HWAVEFILE = WAVEFILE*;

// Kept for the routines' callers; the file's own buffer does the buffering.
struct MMIOINFO {
    uint32_t dwFlags = 0;
};

uint32_t WaveFileOpenRead(const QString& fileName, HWAVEFILE* phmmio, WAVEFORMATEX* pwfx, MMCKINFO* pckInRIFF,
                          std::vector<uint8_t>* extraFormatBytes = nullptr);
uint32_t WaveFileStartRead(HWAVEFILE hmmio, MMCKINFO* pckIn, const MMCKINFO* pckInRIFF);
uint32_t WaveFileRead(HWAVEFILE hmmio, uint32_t cbRead, uint8_t* pbDest, MMCKINFO* pckIn,
                      uint32_t* cbActualRead);
uint32_t WaveFileCloseRead(HWAVEFILE* phmmio);

uint32_t WaveFileCreate(const QString& fileName, HWAVEFILE* phmmio, const WAVEFORMATEX* pwfx,
                        MMCKINFO* pckOut, MMCKINFO* pckOutRIFF, const uint8_t* extraFormatBytes = nullptr);
uint32_t WaveFileStartWrite(HWAVEFILE hmmio, MMCKINFO* pckOut, MMIOINFO* pmmioinfoOut);
uint32_t WaveFileWrite(HWAVEFILE hmmio, uint32_t cbWrite, const uint8_t* pbSrc, MMCKINFO* pckOut,
                       uint32_t* cbActualWrite, MMIOINFO* pmmioinfoOut);
// Finishes the file: sizes, the fact value, and the rename over the target, which happens only
// when every earlier step succeeded (otherwise the target is left as it was and an error returned).
uint32_t WaveFileCloseWrite(HWAVEFILE* phmmio, MMCKINFO* pckOut, MMCKINFO* pckOutRIFF, MMIOINFO* pmmioinfoOut,
                            uint32_t cSamples);

// Abandons a file being written (added for the document's writer): the temporary file is removed,
// the target is left as it was and the handle nulled.
void WaveFileAbortWrite(HWAVEFILE* phmmio);

// Writes a whole PCM WAVE file (RIFF, fmt of 16 bytes, fact, data: a 56-byte header) in one call;
// the fact value is the number of samples of all channels. Returns a status code as above.
uint32_t WriteWaveFile(const QString& fileName, const WAVEFORMATEX& format, const uint8_t* data,
                       uint32_t bytes);
// Writes frames [beginFrame, endFrame) of the buffer's valid sound in the buffer's format.
uint32_t WriteBufferAsWave(const QString& fileName, const CAudioBufferCore& buffer, uint32_t beginFrame,
                           uint32_t endFrame);

// The format found in a WAVE file: the chunk id and size of its fmt chunk and the 16 PCM bytes.
struct WAVEFILEHEADER {
    bool valid = false;     // false when the file is unreadable or not RIFF WAVE with a fmt chunk
    char chunkId[4] = {};   // "fmt "
    uint32_t chunkSize = 0; // 16, 18, 40 ...
    WAVEFORMATEX format;    // the 16 PCM bytes (cbSize 0)
    bool pcm = false;       // plain PCM, or WAVE_FORMAT_EXTENSIBLE holding PCM
};

// How the last CWave::Load went.
enum class WaveLoadStatus {
    Loaded,      // the sound buffer holds the file's samples
    CannotOpen,  // the file could not be opened
    NotWave,     // not a RIFF WAVE file, or no usable fmt chunk
    Compressed,  // a format other than PCM
    Unsupported, // PCM the buffer cannot hold (bit depth other than 8 or 16, more than 2 channels, a rate
                 // outside 1 Hz to 1 MHz)
    NoSamples,   // no data chunk, or an empty one
    ReadError,   // the samples could not be read
    NoMemory,    // the samples could not be allocated
};

class CWave {
public:
    CWave();
    virtual ~CWave();

    // Loads a WAVE file into the buffer: PCM of 8 or 16 bits, mono or stereo, in a plain or
    // extensible fmt chunk, wherever the fmt and data chunks lie among other chunks. Returns 1 on
    // success; 0 otherwise, with the buffer's sound untouched (LastStatus tells why). A file that is
    // not WAVE, is compressed or holds a format the buffer cannot hold shows "Format wav not
    // recognized\nPlease use multimedia function!" unless messages are switched off.
    int Load(const QString& fileName, CAudioBufferCore& buffer);
    // The format of a file, to check whether it can be appended to the current sound. A file that
    // cannot be read gives a header with valid false (never a previous file's header).
    WAVEFILEHEADER ReadHeader(const QString& fileName);

    WaveLoadStatus LastStatus() const { return m_nLastStatus; }
    // Callers that try the media decoder next may switch the format message off.
    void SetShowMessages(bool show) { m_bShowMessages = show; }

    // What the last load read: the RIFF header, the format, the sample address and the bytes read.
    char m_riffId[4] = {};
    uint32_t m_riffSize = 0;
    char m_formType[4] = {};
    WAVEFILEHEADER m_header;
    uint8_t* m_pSamples = nullptr;
    uint32_t m_nBytesRead = 0;

private:
    WaveLoadStatus m_nLastStatus = WaveLoadStatus::Loaded;
    bool m_bShowMessages = true;
};

// HRESULT values of CWaveFileMmio.
using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);

class CWaveFileMmio {
public:
    static constexpr uint32_t WAVEFILE_READ = 1;
    static constexpr uint32_t WAVEFILE_WRITE = 2;

    CWaveFileMmio();
    ~CWaveFileMmio();
    CWaveFileMmio(const CWaveFileMmio&) = delete;
    CWaveFileMmio& operator=(const CWaveFileMmio&) = delete;

    HRESULT Open(const QString& fileName, const WAVEFORMATEX* pwfx, uint32_t flags);
    HRESULT Write(uint32_t nSizeToWrite, const uint8_t* pbSrcData, uint32_t* pnSizeWrote);
    HRESULT Close();

    // The format read (mode 1) or written (mode 2), with its extra bytes after the 18.
    const WAVEFORMATEX* GetFormat() const;
    uint32_t GetSize() const { return m_dwSize; }

protected:
    HRESULT ReadMMIO();
    HRESULT WriteMMIO(const WAVEFORMATEX* pwfx);
    HRESULT ResetFile();

private:
    std::vector<uint8_t> m_pwfx; // WAVEFORMATEX plus cbSize extra bytes
    std::unique_ptr<qv::RiffFile> m_hmmio;
    MMCKINFO m_ck;
    MMCKINFO m_ckRiff;
    uint32_t m_dwSize = 0;
    uint32_t m_dwFlags = 0;
    bool m_bIsReadingFromMemory = false;
    int64_t m_factOffset = -1;
};
