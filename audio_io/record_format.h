#pragma once

#include "platform/system_memory.h"
// The recording choices of the Record page as plain values: the 48 format codes, the texts the
// page shows (format items, bandwidth words, elapsed time), the level meters' peaks and the
// capacity figures taken from the machine's free memory and disk space.
#include <cstdint>

#include <QString>

#include "platform/wave_format.h"

// Record modes (the sound buffer's m_nRecordMode).
enum RecordMode : int {
    RECORDMODE_DISK = 0,
    RECORDMODE_STOP_AFTER = 1,
    RECORDMODE_LOOP = 2,
    RECORDMODE_ONE_SHOT = 3,
};

// One of the 48 recording formats: code = (channels - 1) x 24 + (bytes - 1) x 8 + rate index.
struct RecordFormat {
    uint32_t rate = 22050;
    uint32_t bytesPerSample = 2;
    uint32_t channels = 1;
};

constexpr int kRecordFormatCount = 48;
constexpr int kDefaultRecordFormat = 11; // 22050 Hz, 16 bits, mono

// The format of a code 0..47 (codes outside give the default format).
RecordFormat RecordFormatFromCode(int code);
// The code of a format, -1 when the format has none.
int RecordFormatCode(const RecordFormat& format);
// The PCM wave format of a recording format.
WAVEFORMATEX RecordWaveFormat(const RecordFormat& format);
// The format list's item text: "%u Hz, %u bits,  %s" with "Mono" or "Stereo".
QString RecordFormatText(const RecordFormat& format);

// The live spectrum's bandwidth word for a frame-length exponent (5..12) at a rate.
QString BandwidthWord(int exponent, uint32_t rate);

// The elapsed-time label: "%u.%.03u s", or "%u h %u m %u.%.03u s" with the clock-time setting.
QString ElapsedTimeText(uint64_t samples, uint32_t rate, bool clockTime);

// The two level meters (0..32767) of a stretch of recorded frames: for stereo the peaks of the
// left and right samples, for mono both get the peak. 8-bit samples are centred on 128 and scaled
// by 256. Whole frames only; a null or short stretch gives 0 and 0.
struct LevelPeaks {
    int left = 0;
    int right = 0;
};
LevelPeaks ComputeLevelPeaks(const uint8_t* data, uint32_t bytes, uint32_t bytesPerSample, uint32_t channels);

// Capacity: free bytes on the volume holding a path (0 when unknown); the memory side is
// AvailablePhysicalMemory (platform/system_memory.h).
uint64_t FreeDiskBytes(const QString& path);
// Whole seconds of recording that a number of bytes holds in a format.
uint64_t SecondsForBytes(uint64_t bytes, const RecordFormat& format);

// The analysis pane's spectrogram mode (0 off, 1 grey, 2 bit-coded colour, 3 palette colour) that
// draws the Record page's live choice (0 off, 1 black and white, 2 palette, 3 colour).
int PaneSpectroModeOfLiveChoice(int liveMode);
