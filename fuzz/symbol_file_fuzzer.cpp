// libFuzzer harness: any bytes as a symbol file (".sym"), read by path and laid over four palettes.
// At most the first 768 bytes count; every palette keeps its 96 characters; the bytes read come back
// first when the palettes are packed again, and what lies past them is the palettes' own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include <QByteArray>
#include <QString>

#include "datafiles/symbol_file.h"
#include "harness_env.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace df = qv::datafile;
    qvfuzz::InitHarness();
    static qvfuzz::MemoryFile file;
    file.Assign(std::span<const uint8_t>(data, size));
    QByteArray bytes;
    QString error;
    QVFUZZ_CHECK(df::ReadSymbolFile(file.Path(), bytes, error));
    const qsizetype taken = std::min<qsizetype>(qsizetype(size), df::kSymbolFileBytes);
    QVFUZZ_CHECK(bytes == QByteArray(reinterpret_cast<const char*>(data), taken));

    df::SymbolPalettes palettes;
    for (int L = 0; L < df::kSymbolFileLayers; ++L)
        palettes[size_t(L)] = QString(df::kSymbolPaletteLength, QChar(u'a' + L));
    const QByteArray before = df::PackSymbolPalettes(palettes);
    df::UnpackSymbolPalettes(bytes, palettes);
    for (const QString& palette : palettes)
        QVFUZZ_CHECK(palette.size() == df::kSymbolPaletteLength);
    const QByteArray after = df::PackSymbolPalettes(palettes);
    QVFUZZ_CHECK(after.size() == df::kSymbolFileBytes);
    QVFUZZ_CHECK(after.left(taken) == bytes);
    QVFUZZ_CHECK(after.mid(taken) == before.mid(taken));
    qvfuzz::EndInput();
    return 0;
}
