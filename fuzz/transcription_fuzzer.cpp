// libFuzzer harness: the transcription readers of CTranscriptionImports on any bytes. The first byte
// picks the reader (its value modulo 5: Transcriber, TSV, TXT/ALG, PFC, Santa Barbara; for 0 the
// annotation-graph reader when the value modulo 10 is 5) and, in its high bits, the sound length that
// limits the times; the rest is the file's bytes, decoded as the
// import decodes them. For TXT/ALG a byte 0x1E splits the transcription from the alignment file.
// A refused file must leave the layers untouched; an accepted one must name no more than 96 layers
// and file every segment in the layer it says.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "corpus/transcription_imports.h"

namespace {

CLayerBank StartBank()
{
    CLayerBank bank;
    TABLEITEM item;
    item.text = QStringLiteral("kept");
    bank[1].Add(item);
    bank[95].Add(item);
    return bank;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int mode = data[0] % 5;
    const double limit = double(data[0] >> 3) * 4.0 - 0.1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    CLayerBank bank = StartBank();
    TRANSCRIPTIONREAD read;
    QString error;
    switch (mode) {
    case 0:
        error = data[0] % 10 == 5
                    ? CTranscriptionImports::ParseTranscriberTag(CTranscriptionImports::DecodeTextBytes(bytes), bank,
                                                                 read)
                    : CTranscriptionImports::ParseTranscriber(CTranscriptionImports::DecodeTextBytes(bytes), bank,
                                                              read);
        break;
    case 1:
        error = CTranscriptionImports::ParseContextTsv(CTranscriptionImports::DecodeTextBytes(bytes), limit, bank,
                                                       read);
        break;
    case 2: {
        const qsizetype split = bytes.indexOf('\x1E');
        const QByteArray txt = split < 0 ? bytes : bytes.left(split);
        const QByteArray alg = split < 0 ? QByteArray("1\t2\t0\t1\n") : bytes.mid(split + 1);
        int asked = 0;
        error = CTranscriptionImports::ParseContextText(
            CTranscriptionImports::DecodeTextBytes(txt), CTranscriptionImports::DecodeTextBytes(alg), limit, bank,
            read, [&asked, size](const QString&) { return ++asked < int(size % 7) + 2; });
        break;
    }
    case 3:
        error =
            CTranscriptionImports::ParsePfcText(CTranscriptionImports::DecodeTextBytes(bytes), limit, bank, read);
        break;
    default:
        error = CTranscriptionImports::ParseSantaBarbara(CTranscriptionImports::DecodeTextBytes(bytes), bank, read);
        break;
    }
    if (!error.isEmpty()) {
        if (!(bank == StartBank()))
            __builtin_trap(); // a refused file changed the layers
        return 0;
    }
    if (read.m_nLayerCount < 0 || read.m_nLayerCount > kLayerCount)
        __builtin_trap();
    for (int L = 0; L < kLayerCount; ++L)
        for (const TABLEITEM& item : bank[L])
            if (item.layer != L && item.text != QStringLiteral("kept"))
                __builtin_trap();
    return 0;
}
