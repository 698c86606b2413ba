// libFuzzer harness: any bytes as the text of an alignment file through the loader's "&#x" decoding,
// then through the reader. The decoding never lengthens the text, leaves a text without "&#x" as it
// is, and never produces the markup characters or a character 0 from a reference.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "datafiles/alignment_load.h"
#include "datafiles/alignment_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = CAlignmentXml::DecodeFileBytes(bytes);
    const QString decoded = CAlignmentLoad::DecodeHexReferences(text);
    if (decoded.size() > text.size())
        __builtin_trap(); // a reference became longer than itself
    if (!text.contains(QStringLiteral("&#x")) && decoded != text)
        __builtin_trap(); // text without references changed
    const auto count = [](const QString& s, QChar c) { return s.count(c); };
    for (QChar c : {QChar(u'&'), QChar(u'<'), QChar(u'>'), QChar(u'"'), QChar(u'\''), QChar(u'\0')})
        if (count(decoded, c) > count(text, c))
            __builtin_trap(); // a reference turned into markup
    ALIGNMENTREAD read;
    CAlignmentXml::ReadAlignment(decoded, {}, read);
    if (read.layersInUse < 0 || read.layersInUse > kLayerCount)
        __builtin_trap();
    return 0;
}
