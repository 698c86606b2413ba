#pragma once
// Physiological signal files of laboratory recording instruments (air pressure, airflow,
// electroglottograph...): RIFF files whose "sdsc" descriptor chunk names the channel, its sampling
// rate and its calibration, followed by 16-bit samples. Every count and offset taken from the file
// is bounded by the file's own size before it sizes or indexes anything.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// The descriptor chunk, at offsets from the first byte of "sdsc".
struct RiffSignalDescriptor {
    QString name;          // 96: 16 bytes of 8-bit text
    uint32_t count = 0;    // 112: samples
    uint16_t rate = 0;     // 116: Hz
    uint16_t highCode = 0; // 120: W, top of the display range
    int16_t lowCode = 0;   // 122: V, bottom of the display range
    uint16_t fullCode = 0; // 124: X, the code of the full-scale value
    uint16_t zeroCode = 0; // 126: S, the code of zero
    double fullScale = 0;  // 128, 132: whole part + millionths
};

// What the extension says: the divisor G of the values and whether the channel becomes the sound.
struct RiffSignalType {
    int divisor = 1;
    bool loadAsSound = false;
};
RiffSignalType RiffSignalTypeFor(const QString& extension);

// The channel's scale in physical units. valid is false when the full-scale code equals the zero
// code: the scale cannot be formed and low and high stay 0.
struct RiffSignalCalibration {
    int divisor = 1;
    double low = 0;
    double high = 0;
    int lowCode = 0;  // V - S
    int highCode = 0; // W - S
    int codeSpan = 0; // X - S
    bool valid = false;
};
RiffSignalCalibration CalibrateRiffSignal(const RiffSignalDescriptor& d, int divisor);

enum class RiffSignalStatus { NotRiff, NoDescriptor, Read };

struct RiffSignal {
    RiffSignalStatus status = RiffSignalStatus::NotRiff;
    RiffSignalDescriptor descriptor;
    RiffSignalType type;
    RiffSignalCalibration calibration;
    uint32_t dataOffset = 192; // first sample byte
    // One value per sample: the 16-bit sample less the zero code, divided by 2G for the types that
    // become the sound. Holds at most the samples the file really has.
    std::vector<int32_t> values;
};

// Reads a whole signal file. inverted: the second byte of each sample is the high byte.
RiffSignal ReadRiffSignal(const QByteArray& bytes, const QString& extension, bool inverted);

// 16-bit sound samples of a channel's values: each value times 20, kept within the 16-bit range.
std::vector<int16_t> RiffSignalAsSound(const std::vector<int32_t>& values);

// The four signal channels imported beside the sound (drawn by the analysis pane as its extra
// curves): values, name and scale of each. A new sound clears them.
struct RiffSignalChannels {
    static constexpr int kChannels = 4;
    std::vector<int32_t> values[kChannels];
    uint32_t length[kChannels] = {};
    QString name[kChannels];
    RiffSignalCalibration calibration[kChannels];
    bool shown[kChannels] = {};
    void Clear()
    {
        for (int n = 0; n < kChannels; ++n) {
            length[n] = 0;
            shown[n] = false;
        }
    }
};
