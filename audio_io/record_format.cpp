/*
 * Converts between the numbered recording formats, their separate values and the wave header a
 * device is opened with, and works out the texts, meter peaks and capacity figures shown around a
 * recording. The functions share only the constant rate table, whose order is part of the code
 * numbering: both directions of the conversion index it, so reordering it changes what an existing
 * code means. Nothing is kept between calls, so they can be called in any order.
 */
#include "audio_io/record_format.h"

#include <QStorageInfo>
#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace {
constexpr uint32_t kRates[8] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000};
}

RecordFormat RecordFormatFromCode(int code)
{
    // Code 38, for example, gives 38 / 24 + 1 = 2 channels, 14 / 8 + 1 = 2 bytes and rate index 38
    // % 8 = 6, which is 48000 Hz.
    if (code < 0 || code >= kRecordFormatCount)
        code = kDefaultRecordFormat;
    RecordFormat f;
    f.channels = uint32_t(code / 24) + 1;
    f.bytesPerSample = uint32_t(code % 24 / 8) + 1;
    f.rate = kRates[code % 8];
    return f;
}

int RecordFormatCode(const RecordFormat& format)
{
    // The rate must match a table entry exactly; a near one is not rounded to a neighbour.
    const auto* rate = std::find(std::begin(kRates), std::end(kRates), format.rate);
    if (rate == std::end(kRates) || format.channels < 1 || format.channels > 2 || format.bytesPerSample < 1 ||
        format.bytesPerSample > 3)
        return -1;
    return int(format.channels - 1) * 24 + int(format.bytesPerSample - 1) * 8 +
           int(rate - std::begin(kRates));
}

WAVEFORMATEX RecordWaveFormat(const RecordFormat& format)
{
    WAVEFORMATEX w;
    w.wFormatTag = WAVE_FORMAT_PCM;
    w.nChannels = static_cast<uint16_t>(format.channels);
    w.nSamplesPerSec = format.rate;
    w.wBitsPerSample = static_cast<uint16_t>(format.bytesPerSample * 8);
    w.nBlockAlign = static_cast<uint16_t>(format.channels * format.bytesPerSample);
    w.nAvgBytesPerSec = format.rate * w.nBlockAlign;
    w.cbSize = 0;
    return w;
}

QString RecordFormatText(const RecordFormat& format)
{
    return QStringLiteral("%1 Hz, %2 bits,  %3")
        .arg(format.rate)
        .arg(format.bytesPerSample * 8)
        .arg(format.channels == 2 ? QStringLiteral("Stereo") : QStringLiteral("Mono"));
}

QString BandwidthWord(int exponent, uint32_t rate)
{
    // The division drops the fraction, so 8000 Hz subtracts 0, 22050 and 32000 Hz both 2, and
    // 44100 Hz 4. Exponent 9 at 22050 Hz gives 7, "Medium".
    switch (exponent - int(rate / 11025)) {
    case -1:
    case 0:
    case 1:
        return QStringLiteral("Too Wide!");
    case 2:
    case 3:
        return QStringLiteral("Extemely Wide");
    case 4:
        return QStringLiteral("Very Wide");
    case 5:
        return QStringLiteral("Wide");
    case 6:
        return QStringLiteral("Medium Wide");
    case 7:
        return QStringLiteral("Medium");
    case 8:
        return QStringLiteral("Medium Narrow");
    case 9:
        return QStringLiteral("Narrow");
    case 10:
        return QStringLiteral("Very Narrow");
    case 11:
        return QStringLiteral("Extremely Narrow");
    case 12:
    case 13:
        return QStringLiteral("Too Narrow!");
    default:
        return QStringLiteral("?");
    }
}

QString ElapsedTimeText(uint64_t samples, uint32_t rate, bool clockTime)
{
    const uint64_t ms = rate ? samples * 1000 / rate : 0;
    const uint64_t s = ms / 1000;
    // Padded to three digits, since 1005 ms must read 1.005 and not 1.5.
    const QString millis = QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
    if (clockTime)
        return QStringLiteral("%1 h %2 m %3.%4 s").arg(s / 3600).arg(s / 60 % 60).arg(s % 60).arg(millis);
    return QStringLiteral("%1.%2 s").arg(s).arg(millis);
}

LevelPeaks ComputeLevelPeaks(const uint8_t* data, uint32_t bytes, uint32_t bytesPerSample, uint32_t channels)
{
    LevelPeaks peaks;
    if (!data || (bytesPerSample != 1 && bytesPerSample != 2) || channels < 1 || channels > 2)
        return peaks;
    const uint32_t frameBytes = bytesPerSample * channels;
    const uint32_t frames = bytes / frameBytes;
    int peak[2] = {0, 0};
    for (uint32_t i = 0; i < frames; ++i) {
        for (uint32_t c = 0; c < channels; ++c) {
            const uint8_t* p = data + size_t(i) * frameBytes + c * bytesPerSample;
            // The int16_t cast restores the sign of the two little-endian bytes.
            const int v = bytesPerSample == 1 ? (int(p[0]) - 128) * 256 : int(int16_t(p[0] | (p[1] << 8)));
            // The lowest sample gives 32768 in magnitude, one above the meter's range, hence the
            // limit.
            peak[c] = std::max(peak[c], std::min(std::abs(v), 32767));
        }
    }
    peaks.left = peak[0];
    peaks.right = channels == 2 ? peak[1] : peak[0];
    return peaks;
}

uint64_t FreeDiskBytes(const QString& path)
{
    const QStorageInfo info(path);
    // An unknown size is reported as -1, which would become a huge number if cast unchecked.
    return info.isValid() && info.bytesAvailable() > 0 ? uint64_t(info.bytesAvailable()) : 0;
}

uint64_t SecondsForBytes(uint64_t bytes, const RecordFormat& format)
{
    // Widened first so that the product is formed in 64 bits.
    const uint64_t perSecond = uint64_t(format.rate) * format.bytesPerSample * format.channels;
    return perSecond ? bytes / perSecond : 0;
}

int PaneSpectroModeOfLiveChoice(int liveMode)
{
    // Choices 2 and 3 trade places, so the number can't be passed straight through.
    switch (liveMode) {
    case 1:
        return 1;
    case 2:
        return 3;
    case 3:
        return 2;
    default:
        return 0;
    }
}
