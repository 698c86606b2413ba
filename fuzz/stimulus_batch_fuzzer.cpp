// libFuzzer harness: any bytes as a batch file of stimulus continua (RTF or 8-bit text), decoded as
// the Synthesis page reads it and parsed into blocks. Every block stands for one "</SaveFileName>",
// each range either gives at most kMaxStimulusSteps values below its end or is refused, and every
// stimulus file name stays inside the batch file's folder.
#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "harness_env.h"
#include "platform/rtf_store.h"
#include "synthesis/stimulus_batch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    const QString text = qv::RtfStore::DecodeFileBytes(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    const std::vector<STIMULUSBLOCK> blocks = ParseStimulusBatch(text);
    QVFUZZ_CHECK(blocks.size() <= size_t(text.count(QStringLiteral("</SaveFileName>"))));
    const QString folder = QStringLiteral("/batch/folder/");
    for (const STIMULUSBLOCK& b : blocks) {
        std::vector<int> fo, duration, intensity;
        if (StimulusBlockSteps(b, fo, duration, intensity)) {
            for (const auto* values : {&fo, &duration, &intensity}) {
                QVFUZZ_CHECK(values->size() <= size_t(kMaxStimulusSteps));
            }
            for (const int v : fo)
                QVFUZZ_CHECK(v >= b.StartFZero && v < b.EndFZero);
        }
        const QString name = StimulusFileName(folder, b.SaveFileName, b.StartFZero, b.StartDuration,
                                              b.StartIntensity, 12, 3);
        QVFUZZ_CHECK(QFileInfo(name).path() + QLatin1Char('/') == folder);
        QVFUZZ_CHECK(name.endsWith(QStringLiteral(".wav")));
    }
    qvfuzz::EndInput();
    return 0;
}
