// libFuzzer harness: the CTS-CN reader ("[start,end]" TAB speaker TAB field TAB text records) and, for a
// file it finds no time pair in, the plain-text reader that puts the text on one layer.
//
// Input layout: u8 mode (bit 0: the texts are UTF-8, as for a file named CTS-CN; the other bits give
// the speech limits of the plain-text reader), then the file's bytes.
//
// A refused file leaves the layers as they were; an accepted one names at most 96 layers and files every
// segment in the layer it says, on a named layer; the plain-text reader gives at most one segment.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "corpus/cts_cn_reader.h"
#include "corpus/plain_text_tier.h"
#include "harness_env.h"

namespace {

CLayerBank StartBank()
{
    CLayerBank bank;
    TABLEITEM item;
    item.text = QStringLiteral("kept");
    bank[95].Add(item);
    return bank;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    if (size == 0)
        return 0;
    const bool utf8 = data[0] & 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    CLayerBank bank = StartBank();
    TRANSCRIPTIONREAD read;
    bool notInFormat = false;
    const QString error = CCtsCnReader::ParseCtsCn(bytes, utf8, bank, read, &notInFormat);
    if (!error.isEmpty()) {
        if (!(bank == StartBank()))
            __builtin_trap(); // a refused file changed the layers
        if (notInFormat) {
            const uint32_t rate = 8000u * (1u + (data[0] >> 5));
            CPlainTextTier::ParseTxtTier(CPlainTextTier::DecodePlainText(bytes), uint32_t(data[0]) * 977u,
                                         uint32_t(data[0]) * 977u + 0x7FFFFFFFu, rate, bank, read);
            int total = 0;
            for (const CLayerTable& table : bank)
                total += table.GetSize();
            if (total > 1 || bank[0].GetSize() != total)
                __builtin_trap();
        }
    } else {
        if (read.m_nLayerCount < 0 || read.m_nLayerCount > kLayerCount)
            __builtin_trap();
        for (int L = 0; L < kLayerCount; ++L)
            for (const TABLEITEM& item : bank[L])
                if (item.layer != L || L >= read.m_nLayerCount || item.text.isEmpty())
                    __builtin_trap();
    }
    qvfuzz::EndInput();
    return 0;
}
