// libFuzzer harness: any bytes as a media file read through FFmpeg: the media decoder (its streams,
// the whole sound and a section of it, at an output format), the video frame reader (frames in time
// order, a jump back and one ahead) and the program's media loader opening the file and loading it
// into a sound.
//
// Input layout: u8 extension (mod 12, the name the file is given, which guides FFmpeg's guess of the
// format), u8 options (bit 0 "Lock fmt", bit 1 "Stereo mode", bits 2-3 the stereo-to-mono mix, mod
// 3), u8 output format entry (mod 28, see MediaFormatOfEntry), u8 section start and u8 section length
// in tenths of a second; the rest is the file.
//
// A decode hands over whole frames of the output format; a frame has the reader's size and one pixel
// per point; a load that fails leaves the sound as it was, and a load that succeeds gives the sound
// the output format the loader chose.
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "app/audio_buffer_core.h"
#include "app/media_loading.h"
#include "fuzz_input.h"
#include "harness_env.h"
#include "platform/media_decoder.h"

namespace {

constexpr const char* kExtensions[] = {"",     ".mp3", ".aac", ".wav", ".ogg", ".flac",
                                       ".mp4", ".avi", ".mkv", ".m4a", ".webm", ".au"};

// Decoded bytes taken before a decode is stopped: enough to cover every seed.
constexpr size_t kMaxDecodedBytes = size_t(4) << 20;

void Decode(qv::MediaDecoder& decoder, int64_t start, int64_t stop, const qv::PcmFormat& out, qv::MonoMix mix)
{
    size_t total = 0;
    const size_t frameBytes = out.channels * out.bits / 8;
    const bool ok = decoder.DecodeSection(start, stop, out, mix, [&](const uint8_t* bytes, size_t n) {
        QVFUZZ_CHECK(bytes != nullptr && n > 0 && n % frameBytes == 0);
        // Touch the block so that a short one shows under AddressSanitizer.
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < n; ++i)
            sum = sum + bytes[i];
        total += n;
        return total < kMaxDecodedBytes;
    });
    if (ok && stop > start)
        QVFUZZ_CHECK(int64_t(total / frameBytes) <= qv::MediaDecoder::SectionFrames(start, stop, out.rate));
}

void ReadVideo(const QString& path)
{
    qv::VideoFrameReader reader;
    if (!reader.Open(path))
        return;
    const int64_t duration = reader.Duration();
    const int64_t times[] = {0, qv::kMediaUnitsPerSecond / 25, duration / 2, 0, duration + qv::kMediaUnitsPerSecond};
    for (int64_t t : times) {
        qv::VideoFrame frame;
        if (!reader.FrameAt(t, frame))
            continue;
        QVFUZZ_CHECK(frame.width > 0 && frame.height > 0);
        QVFUZZ_CHECK(frame.pixels.size() == size_t(frame.width) * size_t(frame.height));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::InitHarness();
    qvfuzz::FuzzInput in(data, size);
    const QString extension = QString::fromLatin1(in.PickFrom(kExtensions));
    const uint8_t options = in.U8();
    qv::PcmFormat out;
    if (!MediaFormatOfEntry(in.U8() % 28, out))
        out = {22050, 1, 16};
    const int64_t start = int64_t(in.U8()) * qv::kMediaUnitsPerSecond / 10;
    const int64_t stop = start + int64_t(in.U8()) * qv::kMediaUnitsPerSecond / 10;
    const auto bytes = in.Rest();
    const QString path = qvfuzz::WriteScratchFile(QStringLiteral("media") + extension, bytes.data(), bytes.size());
    const qv::MonoMix mix = static_cast<qv::MonoMix>(((options >> 2) & 3) % 3);

    qv::MediaDecoder decoder;
    if (decoder.Open(path)) {
        const qv::MediaStreamInfo audio = decoder.Audio();
        QVFUZZ_CHECK(audio.audio);
        QVFUZZ_CHECK(decoder.Duration() >= 0);
        Decode(decoder, 0, 0, out, mix);
        Decode(decoder, start, stop, out, mix);
    } else {
        QVFUZZ_CHECK(!decoder.IsOpen() && decoder.Streams().empty());
    }
    ReadVideo(path);

    static CAudioBufferCore* buffer = new CAudioBufferCore;
    static CMediaLoader* loader = new CMediaLoader;
    loader->m_bLockFormat = (options & 1) != 0;
    loader->m_bStereoMode = (options & 2) != 0;
    loader->m_monoMix = mix;
    loader->m_output = out;
    loader->m_nMemoryBytes = uint64_t(256) << 20;
    const uint8_t* samplesBefore = buffer->Samples();
    const uint32_t bytesBefore = buffer->m_whdr.dwBytesRecorded;
    if (loader->OpenAndLoad(path, *buffer, false)) {
        // The sound has the output format with the channel choice applied (Left or Right: mono).
        QVFUZZ_CHECK(buffer->m_nSampleRate == loader->SectionFormat().rate);
        QVFUZZ_CHECK(buffer->m_nChannels == loader->SectionFormat().channels);
        QVFUZZ_CHECK(buffer->m_whdr.dwBytesRecorded % buffer->FrameWidth() == 0);
    } else {
        QVFUZZ_CHECK(buffer->Samples() == samplesBefore && buffer->m_whdr.dwBytesRecorded == bytesBefore);
    }
    loader->Close();
    QFile::remove(path);
    qvfuzz::EndInput();
    return 0;
}
