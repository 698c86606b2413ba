// libFuzzer harness: any bytes as a data file (".qv2") through the file loader and the data-text
// reader, and through the reader that reads the units as the file is decoded, which must give the
// same answer, message and content. A refused file must leave the record it was read into exactly as it was; a file the reader
// takes, written again, must read back to the same content.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "datafiles/data_file_text.h"
#include "harness_env.h"
#include "memory_file.h"

namespace {

// The fields the writer and the reader both keep, compared after a second pass.
bool SameKept(const DATAFILECONTENT& a, const DATAFILECONTENT& b)
{
    return a.audioFilename == b.audioFilename && a.textItems.size() == b.textItems.size() &&
           a.highlights == b.highlights && a.contours.size() == b.contours.size() &&
           a.syntheSegments.size() == b.syntheSegments.size() && a.pitchMarks == b.pitchMarks &&
           a.bandPass == b.bandPass && a.synthesisColors == b.synthesisColors && a.units == b.units;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    static qvfuzz::MemoryFile* file = new qvfuzz::MemoryFile;
    file->Assign({data, size});

    QString text, error;
    QVFUZZ_CHECK(qv::datafile::LoadDataFile(file->Path(), text, error));

    DATAFILECONTENT out;
    out.glissandoConstant = 77;
    out.highlights.resize(1);
    const DATAFILECONTENT before = out;
    DATAFILECONTENT streamed = out;
    QString streamError;
    const qv::datafile::DataFileRead read = qv::datafile::ReadDataFile(file->Path(), streamed, streamError);
    const bool parsed = qv::datafile::ParseDataFileText(text, out, error);
    QVFUZZ_CHECK(read == (parsed ? qv::datafile::DataFileRead::Read : qv::datafile::DataFileRead::NotParsed));
    QVFUZZ_CHECK(streamError == (parsed ? QString() : error));
    QVFUZZ_CHECK(SameKept(streamed, out) && streamed.textItems == out.textItems &&
                 streamed.alignmentBody == out.alignmentBody && streamed.hasSegmentation == out.hasSegmentation);
    if (!parsed) {
        QVFUZZ_CHECK(!error.isEmpty());
        QVFUZZ_CHECK(out.glissandoConstant == before.glissandoConstant && out.highlights == before.highlights);
        qvfuzz::EndInput();
        return 0;
    }

    // Highlights, contours and segments are written only inside the sound: take a sound that holds
    // every position, so that the second reading sees everything the first one gave.
    const QString again = qv::datafile::BuildDataFileText(out, 0xFFFFFFFFu, 22050, {});
    DATAFILECONTENT back;
    QVFUZZ_CHECK(qv::datafile::ParseDataFileText(again, back, error));
    for (HIGHLIGHT& h : out.highlights) {
        h.StartTime = qv::datafile::FormatSampleSeconds(uint32_t(h.StartIndex), 22050);
        h.EndTime = qv::datafile::FormatSampleSeconds(uint32_t(h.EndIndex), 22050);
    }
    for (auto* list : {&out.contours, &out.syntheSegments})
        std::erase_if(*list, [](const SEGMENTITEM& s) { return uint32_t(s.StartSampleIndex) == 0xFFFFFFFFu; });
    std::erase_if(out.highlights, [](const HIGHLIGHT& h) { return uint32_t(h.StartIndex) == 0xFFFFFFFFu; });
    std::erase_if(out.textItems, [](const TEXTITEM& t) { return t.Erased || t.SampleIndex < 0; });
    for (DATAFILEUNIT& u : out.units)
        u.layer = 0;
    QVFUZZ_CHECK(SameKept(out, back));
    qvfuzz::EndInput();
    return 0;
}
