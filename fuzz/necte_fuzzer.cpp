// libFuzzer harness: a NECTE TEI transcription (persons, an orthographic and a phonetic text section
// timed by anchors) read with a small symbol table, in the full mode or the concordance mode.
//
// Input layout: u8 mode (bit 0: concordance mode), then the file's bytes, decoded as the import decodes
// them.
//
// A refused file leaves the layers as they were; an accepted one names at most 96 layers, files every
// segment in the layer it says, and gives every segment a start not after its end.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "app/time_format.h"
#include "corpus/necte_reader.h"
#include "harness_env.h"

namespace {

CLayerBank StartBank()
{
    CLayerBank bank;
    TABLEITEM item;
    item.text = QStringLiteral("kept");
    bank[3].Add(item);
    return bank;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    if (size == 0)
        return 0;
    const bool concordance = data[0] & 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    static const std::vector<SYMBOLITEM> symbols = {{12, QStringLiteral("a")}, {34, QStringLiteral("b")}};
    CLayerBank bank = StartBank();
    TRANSCRIPTIONREAD read;
    const QString error = CNecteReader::ParseNecteTei(CTranscriptionImports::DecodeTextBytes(bytes), symbols,
                                                      concordance, bank, read);
    if (!error.isEmpty()) {
        if (!(bank == StartBank()))
            __builtin_trap(); // a refused file changed the layers
    } else {
        if (read.m_nLayerCount < 1 || read.m_nLayerCount > kLayerCount)
            __builtin_trap();
        for (int L = 0; L < kLayerCount; ++L)
            for (const TABLEITEM& item : bank[L]) {
                if (item.layer != L || L >= read.m_nLayerCount)
                    __builtin_trap();
                if (ReadDecimalNumber(item.start) > ReadDecimalNumber(item.end))
                    __builtin_trap();
            }
    }
    qvfuzz::EndInput();
    return 0;
}
