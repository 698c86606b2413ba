#pragma once
// A signal file as instrument recorders write it: RIFF with an "sdsc" descriptor at byte 12 (zero
// code 0, full scale 1.0 at code 1000, shown range 0..2000, the channel's name) and a data chunk of
// 16-bit samples in the byte order asked for.
#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace testkit {

inline QByteArray RiffSignalFile(uint16_t rate, const std::vector<int16_t>& samples, const char* name,
                                 bool highByteFirst)
{
    QByteArray b(12 + 136, '\0');
    std::memcpy(b.data(), "RIFF", 4);
    std::memcpy(b.data() + 8, "PSG ", 4);
    std::memcpy(b.data() + 12, "sdsc", 4);
    std::memcpy(b.data() + 12 + 96, name, std::min<size_t>(std::strlen(name), 16));
    auto put16 = [&](int at, uint16_t v) {
        b[at] = char(v & 0xff);
        b[at + 1] = char(v >> 8);
    };
    put16(12 + 112, uint16_t(samples.size() & 0xffff));
    put16(12 + 116, rate);
    put16(12 + 120, 2000);
    put16(12 + 124, 1000);
    b[12 + 128] = 1;
    b += QByteArray("data") + QByteArray(4, '\0');
    for (int16_t v : samples) {
        const uint16_t u = uint16_t(v);
        b += char(highByteFirst ? u >> 8 : u & 0xff);
        b += char(highByteFirst ? u & 0xff : u >> 8);
    }
    return b;
}

} // namespace testkit
