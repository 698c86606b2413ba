// libFuzzer harness: any bytes through the TextGrid reader, and what it accepts through the writer. The
// reader must refuse bad input with a message and leave the layers untouched, never crash or hang.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "corpus/textgrid_reader.h"
#include "corpus/textgrid_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CLayerBank bank;
    TEXTGRIDREAD read;
    TEXTGRIDOPTIONS options;
    options.m_bIpa = size > 0 && (data[0] & 1);
    const QString error =
        CTextGridReader::ReadTextGrid(bytes, QStringLiteral("fuzz.TextGrid"), bank, options, read);
    if (!error.isEmpty()) {
        if (!(bank == CLayerBank()))
            __builtin_trap(); // a refused file changed the layers
        return 0;
    }
    CTextGridWriter::LayerTitles titles;
    for (int L = 0; L < kLayerCount; ++L)
        titles[static_cast<size_t>(L)] = read.m_aNames[static_cast<size_t>(L)].m_strTitle;
    QString text;
    CTextGridWriter::WriteTextGrid(bank, titles, text);
    if (!text.isEmpty()) {
        // What the writer makes, the reader reads.
        CLayerBank back;
        TEXTGRIDREAD again;
        if (!CTextGridReader::ReadTextGrid(CTextGridWriter::EncodeTextGrid(text),
                                           QStringLiteral("fuzz.TextGrid"), back, {}, again)
                 .isEmpty())
            __builtin_trap();
    }
    return 0;
}
