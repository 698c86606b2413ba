#pragma once
// Media files of any format FFmpeg reads: the streams of a file, its audio decoded section by
// section into PCM at a chosen rate, channel count and sample width, and the video frame shown at
// a given time. Times are in 100-nanosecond units (10,000,000 per second); decoded PCM reaches the
// caller in blocks of at most kMediaBlockBytes bytes.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qv {

constexpr int64_t kMediaUnitsPerSecond = 10'000'000;
constexpr size_t kMediaBlockBytes = 5000;

struct MediaStreamInfo {
    int index = 0;
    bool audio = false;
    bool video = false;
    QString codec;
    uint32_t rate = 0;     // audio
    uint32_t channels = 0; // audio
    uint32_t bits = 0;     // audio: bits of the coded samples (16 for compressed audio)
    int width = 0;         // video
    int height = 0;        // video
    double frameRate = 0;  // video, frames per second
};

// The PCM the caller wants: 8-bit unsigned or 16-, 24- or 32-bit signed little-endian, 1 or 2
// channels (the sound buffer holds 8 or 16 bits; the wider ones serve a soundtrack played as it is).
struct PcmFormat {
    uint32_t rate = 22050;
    uint32_t channels = 1;
    uint32_t bits = 16;
};

// Which channel of a stereo input makes a mono output.
enum class MonoMix : int { Both = 0, Left = 1, Right = 2 };

class MediaDecoder {
public:
    MediaDecoder();
    ~MediaDecoder();
    MediaDecoder(const MediaDecoder&) = delete;
    MediaDecoder& operator=(const MediaDecoder&) = delete;

    // Opens the file and reads its streams. False with a reason when the file cannot be read or
    // holds no audio stream.
    bool Open(const QString& path, QString* error = nullptr);
    void Close();
    bool IsOpen() const;

    const std::vector<MediaStreamInfo>& Streams() const { return m_streams; }
    // The primary audio stream (rate, channels, bits); an empty record when there is none.
    MediaStreamInfo Audio() const;
    bool HasVideo() const;
    // Duration in 100-ns units (0 when unknown).
    int64_t Duration() const { return m_duration; }

    // Called with each block of converted PCM; returns false to stop the decode (Escape).
    using BlockSink = std::function<bool(const uint8_t* data, size_t bytes)>;
    // Decodes [start, stop) (100-ns units; stop <= start means to the end) of the audio at the
    // output format, at most SectionFrames(start, stop, out.rate) frames. Returns false with a
    // reason when the decode could not start or a stream error ended it before any sample; a decode
    // stopped by the sink or the end of the stream is a success.
    bool DecodeSection(int64_t start, int64_t stop, const PcmFormat& out, MonoMix mix, const BlockSink& sink,
                       QString* error = nullptr);

    // The frames of [start, stop) at `rate` Hz (stop > start), the time rounded to the nearest frame.
    static int64_t SectionFrames(int64_t start, int64_t stop, uint32_t rate);

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::vector<MediaStreamInfo> m_streams;
    int64_t m_duration = 0;
};

// One video frame as 32-bit 0xffRRGGBB pixels, rows of width values.
struct VideoFrame {
    int width = 0;
    int height = 0;
    int64_t time = 0; // presentation time, 100-ns units
    std::vector<uint32_t> pixels;
};

// Reads the frames of a file's first video stream in time order, seeking when asked for a time
// behind the last frame or far ahead of it.
class VideoFrameReader {
public:
    VideoFrameReader();
    ~VideoFrameReader();
    VideoFrameReader(const VideoFrameReader&) = delete;
    VideoFrameReader& operator=(const VideoFrameReader&) = delete;

    bool Open(const QString& path, QString* error = nullptr);
    void Close();
    bool IsOpen() const;
    int Width() const;
    int Height() const;
    // The file's duration in 100-ns units (0 when unknown).
    int64_t Duration() const;
    // The frame shown at time t (the last frame that starts at or before t). False when there is
    // no such frame.
    bool FrameAt(int64_t t, VideoFrame& frame);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace qv
