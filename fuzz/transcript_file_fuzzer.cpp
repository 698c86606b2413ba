// libFuzzer harness: any bytes as the transcription text file of a segmentation batch row, read by
// ReadTranscriptFile. A file that can be read gives one line of text without blanks at its ends;
// an unread file leaves the text as it was.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "harness_env.h"
#include "memory_file.h"
#include "statistics/batch_segmentation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    static qvfuzz::MemoryFile* file = new qvfuzz::MemoryFile;
    file->Assign({data, size});
    QString text = QStringLiteral("before");
    if (!ReadTranscriptFile(file->Path(), text)) {
        QVFUZZ_CHECK(text == QStringLiteral("before"));
        qvfuzz::EndInput();
        return 0;
    }
    QVFUZZ_CHECK(!text.contains(u'\n') && !text.contains(u'\r'));
    QVFUZZ_CHECK(text == text.trimmed());
    qvfuzz::EndInput();
    return 0;
}
