#pragma once
// Internals of the wave devices: the resolved target of a device index and the factories of the
// three kinds. Included only by the platform/wave_device*.cpp files.
#include "platform/wave_device.h"

namespace qv::detail {

struct WaveDeviceTarget {
    WaveDeviceKind kind = WaveDeviceKind::Null;
    QString path;         // file device
    int systemIndex = -1; // sound card: PortAudio's device index
    QString name;
};

// The valid PCM formats every device kind accepts; false with a text otherwise.
bool IsPlainPcm(const WAVEFORMATEX& format, QString* why);

// True when `file` is PCM with the channels, rate and sample size of `wanted`.
inline bool SamePcmFormat(const WAVEFORMATEX& file, const WAVEFORMATEX& wanted)
{
    return file.wFormatTag == WAVE_FORMAT_PCM && file.nChannels == wanted.nChannels &&
           file.nSamplesPerSec == wanted.nSamplesPerSec && file.wBitsPerSample == wanted.wBitsPerSample;
}

// The WAVE file behind the file input device: its format and where its data lie.
struct WaveFileLayout {
    WAVEFORMATEX format;
    uint64_t dataOffset = 0; // first byte of the data chunk's payload
    uint32_t dataBytes = 0;
    bool dataIsLast = false; // nothing follows the data chunk (bar a pad byte)
};
// Reads the RIFF chunks of a WAVE file; false when it is not one.
bool ReadWaveLayout(const QString& path, WaveFileLayout& layout);

std::unique_ptr<WaveOutDevice> OpenClockedOut(const WaveDeviceTarget& target, const WAVEFORMATEX& format,
                                              WaveDeviceCallback callback, uintptr_t instance,
                                              uint32_t* result, QString* errorText);
std::unique_ptr<WaveInDevice> OpenClockedIn(const WaveDeviceTarget& target, const WAVEFORMATEX& format,
                                            WaveDeviceCallback callback, uintptr_t instance, uint32_t* result,
                                            QString* errorText);

// Sound cards through PortAudio. The library is loaded on the first of these calls.
std::vector<WaveDeviceInfo> ListSoundCards(bool output);
int DefaultSoundCard(bool output); // -1 when there is none
bool IsSoundCardFormatSupported(int systemIndex, bool output, const WAVEFORMATEX& format);
std::unique_ptr<WaveOutDevice> OpenSoundCardOut(const WaveDeviceTarget& target, const WAVEFORMATEX& format,
                                                WaveDeviceCallback callback, uintptr_t instance,
                                                uint32_t* result, QString* errorText);
std::unique_ptr<WaveInDevice> OpenSoundCardIn(const WaveDeviceTarget& target, const WAVEFORMATEX& format,
                                              WaveDeviceCallback callback, uintptr_t instance,
                                              uint32_t* result, QString* errorText);

// Stores a result and its text for the open functions.
inline void SetFailure(uint32_t* result, QString* errorText, uint32_t code, const QString& text)
{
    if (result)
        *result = code;
    if (errorText)
        *errorText = text;
}

} // namespace qv::detail
