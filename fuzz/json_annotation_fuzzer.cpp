// libFuzzer harness: an annotation JSON file of a speech database (words "ORT", phones "MAU" with
// sample positions, the links between them and the prompt) decoded from its bytes and read into the
// layers of a document that already holds segments.
//
// Input layout: u8 mode (bit 0: add to the layers instead of replacing them), then the file's bytes.
//
// A refused file leaves the layers as they were; an accepted one adds exactly the segments it counts
// to layers 0 (phones), 1 (words) and 2 (prompt), keeps what those layers held when adding and
// empties every other layer when replacing.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "corpus/json_annotation.h"
#include "fuzz_input.h"
#include "harness_env.h"
#include "layers/table_item.h"

namespace {

TABLEITEM Held(const char* text)
{
    TABLEITEM item;
    item.text = QString::fromLatin1(text);
    item.start = QStringLiteral("0.100");
    item.end = QStringLiteral("0.200");
    item.duration = QStringLiteral("0.100");
    return item;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    qvfuzz::FuzzInput in(data, size);
    const bool add = in.Bool();
    const auto rest = in.Rest();
    const QString text =
        CJsonAnnotation::DecodeFileBytes(QByteArray(reinterpret_cast<const char*>(rest.data()), qsizetype(rest.size())));

    static CLayerBank* tables = new CLayerBank;
    tables->RemoveAll();
    for (int layer : {0, 1, 2, 7})
        (*tables)[layer].Add(Held("held"));
    const CLayerBank before = *tables;

    JSONANNOTATIONREAD read;
    const QString error = CJsonAnnotation::ParseJsonAnnotation(text, *tables, add, read);
    if (!error.isEmpty()) {
        QVFUZZ_CHECK(*tables == before);
        qvfuzz::EndInput();
        return 0;
    }
    QVFUZZ_CHECK(read.m_nSampleRate > 0);
    const int kept = add ? 1 : 0;
    QVFUZZ_CHECK((*tables)[0].GetSize() == kept + read.m_nPhones);
    QVFUZZ_CHECK((*tables)[1].GetSize() == kept + read.m_nWords);
    QVFUZZ_CHECK((*tables)[2].GetSize() == kept + read.m_nPrompts);
    if (add)
        for (int layer : {0, 1, 2})
            QVFUZZ_CHECK((*tables)[layer][0] == before[layer][0]);
    QVFUZZ_CHECK((*tables)[7].GetSize() == kept);
    for (int layer = 0; layer < kLayerCount; ++layer)
        for (const TABLEITEM& item : (*tables)[layer])
            QVFUZZ_CHECK(ReadTimeText(item.start) >= 0.0 && ReadTimeText(item.end) >= 0.0);
    qvfuzz::EndInput();
    return 0;
}
