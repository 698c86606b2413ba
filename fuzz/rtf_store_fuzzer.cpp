// The RTF store's reader on any bytes, and the store's round trip on any text.
//
// Input: the bytes are read as a document (FromRtf, DecodeFileBytes, and Load of a file holding
// them) and, taken as UTF-16 code units, as a text that ToRtf writes and FromRtf must give back.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "harness_env.h"
#include "memory_file.h"
#include "platform/rtf_store.h"

namespace {

// What a text reads back as: the writer turns "\r\n" and a lone "\r" into one paragraph mark.
QString AsReadBack(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    static qvfuzz::MemoryFile* file = new qvfuzz::MemoryFile;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const QString fromRtf = qv::RtfStore::FromRtf(bytes);
    const QString decoded = qv::RtfStore::DecodeFileBytes(bytes);
    if (qv::RtfStore::IsRtf(bytes))
        QVFUZZ_CHECK(decoded == fromRtf);

    file->Assign({data, size});
    QString loaded = QStringLiteral("unchanged");
    QString error;
    QVFUZZ_CHECK(qv::RtfStore::Load(file->Path(), loaded, &error));
    QVFUZZ_CHECK(loaded == decoded);

    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    const QByteArray rtf = qv::RtfStore::ToRtf(text);
    QVFUZZ_CHECK(qv::RtfStore::IsRtf(rtf));
    for (char c : rtf)
        QVFUZZ_CHECK(static_cast<unsigned char>(c) < 0x80);
    QVFUZZ_CHECK(qv::RtfStore::FromRtf(rtf) == AsReadBack(text));

    qvfuzz::EndInput();
    return 0;
}
