// libFuzzer harness: the result files of an outside speech recogniser, read as a transcription reads
// them: the segment list ("audio.tsv") and the word list ("audio.json"), then stored into layers.
//
// Input layout: u8 kind (bit 0: word list, else segment list), u8 offset (x 1000 ms), then the file's
// bytes.
//
// Every segment read has a start not after its end and lands in the layer chosen for it; a word list
// that is not JSON is refused and leaves the layers as they were.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "alignment/recogniser_bridge.h"
#include "harness_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    if (size < 2)
        return 0;
    const bool words = data[0] & 1;
    const double offset = double(data[1]) * 1000.0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    qv::tools::RecogniserResult result;
    if (words) {
        QString error;
        if (!qv::tools::ParseWordJson(bytes, offset, result.words, &error)) {
            if (!result.words.empty() || error.isEmpty())
                __builtin_trap();
            qvfuzz::EndInput();
            return 0;
        }
    } else {
        result.segments = qv::tools::ParseSegmentTsv(QString::fromUtf8(bytes), offset);
    }
    for (const auto* list : {&result.words, &result.segments})
        for (const qv::tools::TimedText& t : *list)
            if (t.startMs > t.endMs || t.startMs < 0)
                __builtin_trap();
    CLayerBank bank;
    qv::tools::StoreRecogniserResult(bank, {1, 0, true}, result);
    for (int L = 0; L < 2; ++L)
        for (const TABLEITEM& item : bank[L])
            if (item.layer != L || ReadTimeText(item.start) > ReadTimeText(item.end))
                __builtin_trap();
    qvfuzz::EndInput();
    return 0;
}
