// libFuzzer harness: any bytes through the alignment reader, and what it accepts through the writer. A
// refused text must come back with a message and leave the layers as they were; what the writer makes
// of an accepted text must read again.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "datafiles/alignment_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = CAlignmentXml::DecodeFileBytes(bytes);
    ALIGNMENTREAD read;
    read.layers[3].title = QStringLiteral("kept");
    read.tables[7].Add(TABLEITEM{});
    const ALIGNMENTREAD before = read;
    ALIGNMENTREADOPTIONS options;
    options.layersOnly = size > 0 && (data[0] & 1);
    const QString error = CAlignmentXml::ReadAlignment(text, options, read);
    if (!error.isEmpty()) {
        if (!(read.tables == before.tables) || !(read.layers == before.layers))
            __builtin_trap(); // a refused text changed the layers
        return 0;
    }
    if (read.layersInUse < 0 || read.layersInUse > kLayerCount || read.layerElements > kLayerCount)
        __builtin_trap();
    for (bool full : {false, true}) {
        ALIGNMENTWRITE o;
        o.fullFile = full;
        o.sampleRate = 1000; // the whole range of times lies inside the default save range
        o.unicodeCodes = size > 1 && (data[1] & 1);
        const ALIGNMENTTEXTS written = CAlignmentXml::WriteAlignment(read.tables, read.layers, o);
        const QString again = full
                                  ? CAlignmentXml::DecodeFileBytes(CAlignmentXml::FileBytes(written.fileText))
                                  : written.fileText;
        ALIGNMENTREAD back;
        if (!CAlignmentXml::ReadAlignment(again, {}, back).isEmpty())
            __builtin_trap(); // the writer made a text its reader refuses
        int segments = 0, segmentsBack = 0;
        for (int L = 0; L < kLayerCount; ++L) {
            segments += read.tables[L].GetSize();
            segmentsBack += back.tables[L].GetSize();
        }
        if (segments != segmentsBack)
            __builtin_trap(); // a segment was lost on the way
    }
    return 0;
}
