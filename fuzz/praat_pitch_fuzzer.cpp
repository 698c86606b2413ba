// libFuzzer harness: any bytes through the Praat Pitch reader. A refused file must leave the track as it
// was; an accepted one holds as many frames as it announces, with a step of at least 1 ms, and the
// Fo preset method reads it anywhere without leaving it. What the reader accepts, written again by the
// Pitch writer, reads back as the same Fo.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "analysis/fo_method.h"
#include "corpus/praat_pitch_reader.h"
#include "corpus/praat_pitch_writer.h"
#include "harness_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    PRAATPITCHTRACK track;
    track.m_arrFo = {7, 8};
    track.m_nFrameCount = 2;
    track.m_nFrameStep = 10;
    const QString error = CPraatPitchImport::ReadPraatPitch(bytes, track);
    if (!error.isEmpty()) {
        QVFUZZ_CHECK(track.m_arrFo == (std::vector<int32_t>{7, 8}));
        QVFUZZ_CHECK(track.m_nFrameCount == 2 && track.m_nFrameStep == 10);
        qvfuzz::EndInput();
        return 0;
    }
    QVFUZZ_CHECK(track.m_nFrameStep >= 1 && track.m_dFrameStepMs >= 1.0);
    QVFUZZ_CHECK(track.m_nFrameCount >= 0 && size_t(track.m_nFrameCount) == track.m_arrFo.size());
    for (int32_t fo : track.m_arrFo)
        QVFUZZ_CHECK(fo >= 0);
    for (int64_t position : {int64_t(0), int64_t(1), int64_t(16000), int64_t(INT32_MAX), int64_t(-5)}) {
        const int fo = PresetFo(2, position, 0, 16000, track);
        QVFUZZ_CHECK(fo >= 0);
    }

    PRAATPITCHOUTPUT rows;
    rows.m_arrFo.assign(track.m_arrFo.begin(), track.m_arrFo.end());
    rows.m_nMsSampling = static_cast<uint32_t>(track.m_nFrameStep);
    PRAATPITCHTRACK back;
    QVFUZZ_CHECK(
        CPraatPitchImport::ParsePraatPitchText(CPraatPitchWriter::BuildPraatPitchText(rows), back).isEmpty());
    QVFUZZ_CHECK(back.m_arrFo == track.m_arrFo);
    qvfuzz::EndInput();
    return 0;
}
