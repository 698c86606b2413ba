/*
 * Turns the bytes of a RIFF signal file into integer values with a physical scale, and such values
 * into 16-bit sound. ReadRiffSignal drives the work: the extension gives the divisor, the fields
 * at fixed distances from "sdsc" give the scale, and the samples are then located and reduced by
 * the zero code. The status says how far the reading got, and the values stay empty unless it is
 * Read. RiffSignalAsSound is a separate last step, and no state is kept between calls.
 */
#include "app/riff_signal.h"

#include <algorithm>
#include <cstring>

namespace {

// Position of a four-character id, letter case ignored, searched forward from `from` up to `limit`
// (exclusive, the id's first byte); -1 when absent.
qsizetype FindId(const QByteArray& bytes, const char* id, qsizetype from, qsizetype limit)
{
    from = std::max<qsizetype>(from, 0);
    // A match reads four bytes, so it may start no later than size - 4; with fewer than four bytes
    // the loop does not run.
    limit = std::min(limit, bytes.size() - 3);
    for (qsizetype i = from; i < limit; ++i)
        if (qstrnicmp(bytes.constData() + i, id, 4) == 0)
            return i;
    return -1;
}

// Little-endian on any host. Nothing is checked here: the caller ensures that at + 4 lies within
// the bytes.
uint32_t U32(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const uint8_t*>(b.constData() + at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t U16(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const uint8_t*>(b.constData() + at);
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

} // namespace

RiffSignalType RiffSignalTypeFor(const QString& extension)
{
    const QString ext = extension.toLower();
    if (ext == u"par" || ext == u"pa1")
        return {1, true};
    if (ext == u"wa1")
        return {16, true};
    if (ext == u"egg")
        return {16, false};
    if (ext == u"pr2")
        return {4, false};
    return {1, false};
}

RiffSignalCalibration CalibrateRiffSignal(const RiffSignalDescriptor& d, int divisor)
{
    RiffSignalCalibration c;
    c.divisor = divisor;
    c.codeSpan = int(d.fullCode) - int(d.zeroCode);
    c.lowCode = int(d.lowCode) - int(d.zeroCode);
    c.highCode = int(d.highCode) - int(d.zeroCode);
    if (c.codeSpan == 0)
        return c;
    c.valid = true;
    // fullScale is a double, so nothing is cut: fullScale 10, zero code 2000, full code 4000 and
    // low code 1000 give 10 / 2000 * -1000 = -5.
    c.low = d.fullScale / c.codeSpan * c.lowCode;
    c.high = c.highCode * d.fullScale / c.codeSpan;
    return c;
}

RiffSignal ReadRiffSignal(const QByteArray& bytes, const QString& extension, bool inverted)
{
    RiffSignal s;
    s.type = RiffSignalTypeFor(extension);
    if (bytes.size() < 4 || qstrnicmp(bytes.constData(), "RIFF", 4) != 0)
        return s;
    const qsizetype sdsc = FindId(bytes, "sdsc", 0, std::min<qsizetype>(bytes.size(), 256));
    // The last field starts at 132 and takes 4 bytes, so 136 bytes cover every descriptor read
    // below.
    if (sdsc < 0 || sdsc + 136 > bytes.size()) {
        s.status = RiffSignalStatus::NoDescriptor;
        return s;
    }
    s.status = RiffSignalStatus::Read;
    RiffSignalDescriptor& d = s.descriptor;
    const QByteArray name = bytes.mid(sdsc + 96, 16);
    d.name = QString::fromLatin1(name.constData(), static_cast<qsizetype>(qstrnlen(name.constData(), 16)));
    d.count = U32(bytes, sdsc + 112);
    d.rate = U16(bytes, sdsc + 116);
    d.highCode = U16(bytes, sdsc + 120);
    d.lowCode = static_cast<int16_t>(U16(bytes, sdsc + 122));
    d.fullCode = U16(bytes, sdsc + 124);
    d.zeroCode = U16(bytes, sdsc + 126);
    d.fullScale = U32(bytes, sdsc + 128) + U32(bytes, sdsc + 132) / 1e6;
    s.calibration = CalibrateRiffSignal(d, s.type.divisor);

    uint64_t count = d.count;
    // Searches the last 1024 bytes only; in a shorter file the start is negative and FindId raises
    // it to 0.
    const qsizetype list = FindId(bytes, "LIST", bytes.size() - 1024, bytes.size());
    const qsizetype data = FindId(bytes, "data", 0, bytes.size());
    // With both chunks, the samples are those between the data chunk's header and the list.
    if (list >= 0 && data >= 0 && list > data + 8)
        count = static_cast<uint64_t>(list - (data + 8)) / 2;
    s.dataOffset = data >= 0 ? static_cast<uint32_t>(data + 8) : 192;

    // Never more values than the file holds samples.
    const uint64_t available =
        bytes.size() > qsizetype(s.dataOffset) ? uint64_t(bytes.size() - s.dataOffset) / 2 : 0;
    count = std::min(count, available);
    s.values.resize(static_cast<size_t>(count));
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData() + s.dataOffset);
    const int zero = d.zeroCode;
    const int divide = s.type.loadAsSound ? 2 * s.type.divisor : 0;
    for (size_t i = 0; i < s.values.size(); ++i) {
        const uint8_t a = p[2 * i], b = p[2 * i + 1];
        const int sample = static_cast<int16_t>(inverted ? (a | b << 8) : (b | a << 8));
        // Can reach -32768 - 65535 = -98303, hence the 32-bit values.
        const int value = sample - zero;
        // Drops the fraction toward zero: divisor 16 divides by 32, so -100 becomes -3.
        s.values[i] = divide ? value / divide : value;
    }
    return s;
}

std::vector<int16_t> RiffSignalAsSound(const std::vector<int32_t>& values)
{
    std::vector<int16_t> sound(values.size());
    std::transform(values.begin(), values.end(), sound.begin(), [](int32_t v) {
        // 1638 gives 32760; 1639 would give 32780 and is held at 32767.
        return static_cast<int16_t>(std::clamp<int64_t>(int64_t(v) * 20, INT16_MIN, INT16_MAX));
    });
    return sound;
}
