// The signal-file reader on any bytes: the first input byte picks the extension (and with it the
// divisor and whether values are halved) and the byte order; the rest is the file. Checks that the
// reader never holds more values than the file has samples, that every value comes from a sample of
// the file, and that the calibration is either valid or all zero.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "app/riff_signal.h"
#include "harness_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    if (size == 0)
        return 0;
    static const char* const kExtensions[] = {"psg", "par", "pa1", "wa1", "egg", "pr2", "oaf", "dab"};
    const QString ext = QString::fromLatin1(kExtensions[data[0] % 8]);
    const bool inverted = (data[0] & 0x80) != 0;
    const QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const RiffSignal s = ReadRiffSignal(file, ext, inverted);
    if (s.status == RiffSignalStatus::Read) {
        QVFUZZ_CHECK(s.dataOffset <= uint64_t(file.size()) || s.values.empty());
        QVFUZZ_CHECK(uint64_t(s.values.size()) * 2 + s.dataOffset <= uint64_t(file.size()) ||
                     s.values.empty());
        for (int32_t v : s.values)
            QVFUZZ_CHECK(v >= -32768 - 65535 && v <= 32767);
        if (!s.calibration.valid)
            QVFUZZ_CHECK(s.calibration.low == 0 && s.calibration.high == 0);
        QVFUZZ_CHECK(RiffSignalAsSound(s.values).size() == s.values.size());
    } else {
        QVFUZZ_CHECK(s.values.empty());
    }
    qvfuzz::EndInput();
    return 0;
}
