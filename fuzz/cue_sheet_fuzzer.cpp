// Audio CD tracks from a BIN/CUE disc image: the first input byte sets the length of "disc.bin" in
// sectors, the rest is "disc.cue", both written into a private folder. Every track the sheet names is
// loaded by its ".cda" name, as the document opens it. Checks that a track that loads is 44100 Hz,
// 16-bit stereo and holds no more than the sectors between its start and the next track, and that a
// track that does not load leaves the sound as it was.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/audio_buffer.h"
#include "app/media_loading.h"
#include "harness_env.h"
#include "platform/cd_audio.h"

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A sound the failed loads must leave in place: 10 frames of 8000 Hz mono.
void SetKnownSound(CAudioBuffer& buffer)
{
    CZeroedBlock<uint8_t> block;
    if (!block.Resize(20))
        return;
    for (size_t i = 0; i < 20; ++i)
        block.data()[i] = uint8_t(i * 13);
    buffer.AdoptSamples(std::move(block), 8000, 1, 2);
}

bool IsKnownSound(const CAudioBuffer& buffer)
{
    if (buffer.m_nSampleRate != 8000 || buffer.m_nChannels != 1 || buffer.m_whdr.dwBytesRecorded != 20)
        return false;
    for (size_t i = 0; i < 20; ++i)
        if (buffer.Samples()[i] != uint8_t(i * 13))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    if (size == 0)
        return 0;
    static QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    const QDir dir(folder.path());
    QByteArray bin(qsizetype(data[0]) * qv::kCdSectorBytes, '\0');
    for (qsizetype i = 0; i < bin.size(); ++i)
        bin[i] = static_cast<char>((i / qv::kCdSectorBytes) * 7 + i % 251);
    const QByteArray cue(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (!WriteFile(dir.filePath(QStringLiteral("disc.bin")), bin) ||
        !WriteFile(dir.filePath(QStringLiteral("disc.cue")), cue))
        return 0;

    qv::CdAudio disc;
    if (disc.Open(dir.filePath(QStringLiteral("disc.cue")))) {
        const int first = disc.FirstTrack(), last = disc.LastTrack();
        QVFUZZ_CHECK(first >= 1 && first <= last && last <= 99);
        CMediaLoader loader;
        for (int track = first; track <= last; ++track) {
            CAudioBuffer buffer;
            SetKnownSound(buffer);
            const QString name = dir.filePath(QStringLiteral("Track%1.cda").arg(track, 2, 10, QChar(u'0')));
            QVFUZZ_CHECK(qv::ResolveCdTrackPath(name).track == track);
            if (loader.LoadCdTrack(name, buffer)) {
                QVFUZZ_CHECK(disc.IsAudioTrack(track));
                QVFUZZ_CHECK(buffer.m_nSampleRate == 44100 && buffer.m_nChannels == 2 &&
                             buffer.m_nBytesPerSample == 2);
                const uint64_t bytes = buffer.m_whdr.dwBytesRecorded;
                QVFUZZ_CHECK(bytes > 0 && bytes % 4 == 0);
                QVFUZZ_CHECK(bytes <= qv::CdTrackBytes(disc.TrackStart(track), disc.TrackNext(track)));
            } else {
                QVFUZZ_CHECK(IsKnownSound(buffer));
            }
        }
    }
    qvfuzz::EndInput();
    return 0;
}
