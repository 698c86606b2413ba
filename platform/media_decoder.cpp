/*
 * Reads media files with FFmpeg in two independent ways: a time section of the sound as PCM
 * blocks, and the picture shown at a given time. Both start with OpenInput and OpenCodec and keep
 * times in 100-ns units from the stream's start. The sound side opens a new codec for each section
 * and keeps only the demuxer between calls. The video side keeps its codec and two decoded frames,
 * so that stepping forward needs no seek. Each object has one read position that its calls move,
 * so a call depends on where the one before it stopped.
 */
#include "platform/media_decoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace qv {

namespace {

QString AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// Time of a timestamp of a stream in 100-ns units, measured from the stream's start.
int64_t StreamTime(const AVStream* stream, int64_t ts)
{
    // AV_NOPTS_VALUE is the lowest int64 value, so it must leave before the subtraction, which
    // would overflow or yield a time that looks real.
    if (ts == AV_NOPTS_VALUE)
        return AV_NOPTS_VALUE;
    if (stream->start_time != AV_NOPTS_VALUE)
        ts -= stream->start_time;
    return av_rescale_q(ts, stream->time_base, AVRational{1, static_cast<int>(kMediaUnitsPerSecond)});
}

// The inverse of StreamTime, used for seeking. With a time base of 1/48000 and a start_time of
// 1024, t = 10,000,000 (one second) gives 48,000 + 1,024 = 49,024.
int64_t StreamTimestamp(const AVStream* stream, int64_t t)
{
    int64_t ts = av_rescale_q(t, AVRational{1, static_cast<int>(kMediaUnitsPerSecond)}, stream->time_base);
    if (stream->start_time != AV_NOPTS_VALUE)
        ts += stream->start_time;
    return ts;
}

// These FFmpeg functions take the address of the pointer and null it. Here that clears only the
// deleter's own copy, which is enough because unique_ptr drops its pointer itself.
struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;

// The file's duration in 100-ns units: the container's, else the stream's; 0 when unknown.
int64_t FileDuration(const AVFormatContext* fmt, const AVStream* stream)
{
    // The container's duration counts in AV_TIME_BASE units, the stream's in the stream's own time
    // base, hence the two different rescale calls.
    if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
        return av_rescale(fmt->duration, kMediaUnitsPerSecond, AV_TIME_BASE);
    return stream->duration != AV_NOPTS_VALUE && stream->duration > 0
               ? av_rescale_q(stream->duration, stream->time_base,
                              AVRational{1, static_cast<int>(kMediaUnitsPerSecond)})
               : 0;
}

bool OpenInput(const QString& path, FormatPtr& format, QString* error)
{
    // The decoder's own notes would go to standard error; failures are reported to the caller.
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* raw = nullptr;
    const QByteArray name = path.toUtf8();
    int rc = avformat_open_input(&raw, name.constData(), nullptr, nullptr);
    if (rc < 0) {
        if (error)
            *error = AvError(rc);
        return false;
    }
    // Ownership passes to format before the streams are probed, so a failed probe closes the file
    // through the reset. When avformat_open_input itself fails it has already released its
    // context.
    format.reset(raw);
    rc = avformat_find_stream_info(raw, nullptr);
    if (rc < 0) {
        if (error)
            *error = AvError(rc);
        format.reset();
        return false;
    }
    return true;
}

bool OpenCodec(AVStream* stream, CodecPtr& codec, QString* error)
{
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) {
        if (error)
            *error = QStringLiteral("No decoder for the stream's codec");
        return false;
    }
    codec.reset(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0) {
        if (error)
            *error = QStringLiteral("The stream's codec cannot be set up");
        codec.reset();
        return false;
    }
    // Gives the decoder the unit of the packet timestamps, which it needs to adjust them, for
    // instance when it trims samples at the start.
    codec->pkt_timebase = stream->time_base;
    const int rc = avcodec_open2(codec.get(), decoder, nullptr);
    if (rc < 0) {
        if (error)
            *error = AvError(rc);
        codec.reset();
        return false;
    }
    return true;
}

// A bit depth is taken from the stream only for lossless codecs: a 24-bit FLAC stream with 24 raw
// bits gives 24. A lossy codec such as MP3 has no sample depth of its own and gives 16, as does a
// lossless one that states none.
uint32_t CodedBits(const AVCodecParameters* par)
{
    const AVCodecDescriptor* desc = avcodec_descriptor_get(par->codec_id);
    const bool lossless = desc && (desc->props & AV_CODEC_PROP_LOSSLESS);
    if (lossless && par->bits_per_raw_sample > 0)
        return static_cast<uint32_t>(par->bits_per_raw_sample);
    if (lossless && par->bits_per_coded_sample > 0)
        return static_cast<uint32_t>(par->bits_per_coded_sample);
    return 16;
}

} // namespace

// ---------------------------------------------------------------------------------------------

struct MediaDecoder::State {
    QString path;
    FormatPtr format;
    int audioIndex = -1;
    bool used = false; // a decode has read packets: the next one seeks first
};

// Constructor and destructor are defined in this file because deleting State needs its complete
// type.
MediaDecoder::MediaDecoder() = default;
MediaDecoder::~MediaDecoder() = default;

// Builds the new state in a local and stores it only once a sound stream is found. The old file is
// closed first, so a failed Open leaves the object closed, not on the previous file.
bool MediaDecoder::Open(const QString& path, QString* error)
{
    Close();
    auto state = std::make_unique<State>();
    state->path = path;
    if (!OpenInput(path, state->format, error))
        return false;
    AVFormatContext* fmt = state->format.get();
    // A negative result means no sound stream. It is tested only after the loop has listed the
    // streams, and the list is then cleared again.
    state->audioIndex = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream* s = fmt->streams[i];
        const AVCodecParameters* par = s->codecpar;
        MediaStreamInfo info;
        info.index = static_cast<int>(i);
        const AVCodecDescriptor* desc = avcodec_descriptor_get(par->codec_id);
        info.codec = desc ? QString::fromUtf8(desc->name) : QString();
        if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            info.audio = true;
            // Negative values are raised to 0 before the cast, which would otherwise turn them
            // into huge unsigned numbers.
            info.rate = static_cast<uint32_t>(std::max(par->sample_rate, 0));
            info.channels = static_cast<uint32_t>(std::max(par->ch_layout.nb_channels, 0));
            info.bits = CodedBits(par);
        } else if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            info.video = true;
            info.width = par->width;
            info.height = par->height;
            // An average rate with numerator 0 is unknown, so the stream's base rate stands in. A
            // zero denominator gives 0.0 instead of a division by zero.
            const AVRational r = s->avg_frame_rate.num ? s->avg_frame_rate : s->r_frame_rate;
            info.frameRate = r.den ? av_q2d(r) : 0.0;
        }
        m_streams.push_back(info);
    }
    if (state->audioIndex < 0) {
        if (error)
            *error = QStringLiteral("The file holds no sound");
        m_streams.clear();
        return false;
    }
    m_duration = FileDuration(fmt, fmt->streams[state->audioIndex]);
    m_state = std::move(state);
    return true;
}

void MediaDecoder::Close()
{
    m_state.reset();
    m_streams.clear();
    m_duration = 0;
}

bool MediaDecoder::IsOpen() const
{
    return m_state != nullptr;
}

MediaStreamInfo MediaDecoder::Audio() const
{
    if (!m_state)
        return {};
    for (const MediaStreamInfo& s : m_streams)
        if (s.index == m_state->audioIndex)
            return s;
    return {};
}

bool MediaDecoder::HasVideo() const
{
    return std::any_of(m_streams.begin(), m_streams.end(), [](const MediaStreamInfo& s) { return s.video; });
}

// Rounds to the nearest frame: 1,000 units (0.1 ms) at 44,100 Hz are 4.41 frames and give 4.
int64_t MediaDecoder::SectionFrames(int64_t start, int64_t stop, uint32_t rate)
{
    return av_rescale(stop - start, rate, kMediaUnitsPerSecond);
}

// Positions the demuxer, then sends packets through the codec. Each frame goes through takeFrame
// (position and trimming), fitConverter (resampler set-up), convert and deliver, which cuts at the
// section's length and calls the sink in blocks. A stop at or before start means up to the end of
// the sound. A sink that returns false ends the decode early, and the result is still true if
// anything was decoded.
bool MediaDecoder::DecodeSection(int64_t start, int64_t stop, const PcmFormat& out, MonoMix mix,
                                 const BlockSink& sink, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!m_state)
        return fail(QStringLiteral("No media file is open"));
    if ((out.bits != 8 && out.bits != 16 && out.bits != 24 && out.bits != 32) || (out.channels != 1 && out.channels != 2) ||
        out.rate < 1000 || out.rate > 384000)
        return fail(QStringLiteral("The output format is not one the sound can hold"));
    // A negative start is raised before the length is computed, so a section from -1 s to 1 s
    // yields one second.
    start = std::max<int64_t>(start, 0);

    AVFormatContext* fmt = m_state->format.get();
    AVStream* stream = fmt->streams[m_state->audioIndex];
    // A fresh codec holds no frames or history from an earlier section. Only the demuxer's
    // position carries over, and the seek below deals with that.
    CodecPtr codec;
    if (!OpenCodec(stream, codec, error))
        return false;
    const int codecRate = codec->sample_rate;
    if (codecRate <= 0 || codec->ch_layout.nb_channels <= 0)
        return fail(QStringLiteral("The sound stream has no valid format"));

    // Elementary audio streams (MP3, ADTS AAC, AC-3) carry no timestamps, and Ogg pages time only
    // their last packet: seeks in them land on an estimated position. For them the section is found
    // by decoding from the start and counting samples, which is exact.
    static const char* const kCountedFormats[] = {"mp3", "aac", "ac3", "eac3", "mp2", "ogg"};
    bool counted = false;
    for (const char* name : kCountedFormats)
        counted = counted || std::strcmp(fmt->iformat->name, name) == 0;
    const int64_t seekTo = counted ? 0 : start;
    // A first decode from 0 needs no seek because the demuxer still stands at the beginning. After
    // an earlier decode it has moved, so even a start of 0 must seek back.
    if (seekTo > 0 || m_state->used) {
        const int64_t ts = StreamTimestamp(stream, seekTo);
        int rc = av_seek_frame(fmt, m_state->audioIndex, ts, AVSEEK_FLAG_BACKWARD);
        // The second attempt also accepts positions that are not key frames.
        if (rc < 0)
            rc = av_seek_frame(fmt, m_state->audioIndex, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
        if (rc < 0 && seekTo > 0)
            return fail(QStringLiteral("The file cannot be positioned at the section: ") + AvError(rc));
    }
    m_state->used = true;

    // The converter follows the decoded frames: a stream may change its channel layout, sample format
    // or rate part-way (two MP3 or ADTS files joined byte by byte), so each frame is converted with
    // the layout it carries, and the converter is rebuilt when that changes. Output mono or stereo,
    // with an explicit matrix for the stereo to mono choice and for mono to stereo.
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, static_cast<int>(out.channels));
    // 24-bit samples come out of the converter as 32-bit ones and are packed to their top three bytes.
    const AVSampleFormat outFmt =
        out.bits == 8 ? AV_SAMPLE_FMT_U8 : out.bits == 16 ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_S32;
    // Bytes per frame as the converter writes them, as opposed to frameBytes as delivered: 24-bit
    // stereo takes 8 bytes here and 6 after packing.
    const size_t convertedFrameBytes = out.channels * static_cast<size_t>(av_get_bytes_per_sample(outFmt));
    SwrPtr swr;
    AVChannelLayout swrLayout{}; // the input the converter was built for
    AVSampleFormat swrFormat = AV_SAMPLE_FMT_NONE;
    int swrRate = 0;
    // A channel layout can own heap memory, so both are released on every return. The struct holds
    // pointers because swrLayout is replaced during the decode, and the one in use at the end is
    // the one to free.
    struct LayoutFree {
        AVChannelLayout* a;
        AVChannelLayout* b;
        ~LayoutFree()
        {
            av_channel_layout_uninit(a);
            av_channel_layout_uninit(b);
        }
    } layoutFree{&outLayout, &swrLayout};

    const size_t frameBytes = out.channels * out.bits / 8;
    const int64_t wantedFrames = stop > start ? SectionFrames(start, stop, out.rate) : INT64_MAX;
    int inRate = codecRate; // the rate of the frames being converted
    // The section's first sample, counted at the input rate. Samples before it are dropped in
    // takeFrame.
    int64_t startIn = av_rescale(start, inRate, kMediaUnitsPerSecond);
    int64_t delivered = 0;
    // Where the next frame should begin, by counting samples from the one before; AV_NOPTS_VALUE
    // until the first frame.
    int64_t nextIn = AV_NOPTS_VALUE;
    bool stopped = false;
    bool refused = false;     // the sink asked to stop
    bool unconvertible = false; // a frame whose format the converter cannot take ended the decode
    std::vector<uint8_t> outBuf;
    std::vector<uint8_t> pending; // converted bytes not yet handed over (blocks of kMediaBlockBytes)
    // Rounded down to whole frames so that no block splits a sample: 1,000 bytes with 6-byte
    // frames would give 996. The constant must hold at least one frame, since a block size of 0
    // would keep the loop in deliver from ending.
    const size_t blockBytes = kMediaBlockBytes / frameBytes * frameBytes;

    auto deliver = [&](const uint8_t* data, size_t bytes, bool flush) {
        const int64_t room = wantedFrames - delivered;
        // An open-ended section has a room of INT64_MAX frames. Frames are at most 8 bytes, so the
        // limit of INT64_MAX / 8 keeps the product from overflowing.
        bytes =
            std::min<size_t>(bytes, static_cast<size_t>(std::min<int64_t>(room, INT64_MAX / 8)) * frameBytes);
        delivered += static_cast<int64_t>(bytes / frameBytes);
        pending.insert(pending.end(), data, data + bytes);
        size_t offset = 0;
        while (pending.size() - offset >= blockBytes || (flush && offset < pending.size())) {
            const size_t n = std::min(blockBytes, pending.size() - offset);
            // A refused block stays in pending; the refused flag keeps the final loop from
            // offering it to the sink again.
            if (!sink(pending.data() + offset, n)) {
                stopped = refused = true;
                break;
            }
            offset += n;
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(offset));
        if (delivered >= wantedFrames)
            stopped = true;
    };

    auto convert = [&](const uint8_t** in, int count) {
        // An upper bound that includes samples the converter still holds from earlier calls, so
        // dst is large enough for whatever comes out.
        const int capacity = swr_get_out_samples(swr.get(), count);
        if (capacity <= 0)
            return;
        outBuf.resize(static_cast<size_t>(capacity) * convertedFrameBytes);
        uint8_t* dst = outBuf.data();
        const int made = swr_convert(swr.get(), &dst, capacity, in, count);
        if (made <= 0)
            return;
        // Packs in place and drops the lowest byte: 0x12345678 is stored as 78 56 34 12 and keeps
        // 56 34 12. Source and target overlap, hence memmove. Going forward works because sample i
        // is written up to byte 3i + 2, before the next sample's first byte at 4i + 4.
        if (out.bits == 24) {
            const size_t samples = static_cast<size_t>(made) * out.channels;
            for (size_t i = 0; i < samples; ++i)
                std::memmove(outBuf.data() + 3 * i, outBuf.data() + 4 * i + 1, 3);
        }
        deliver(outBuf.data(), static_cast<size_t>(made) * frameBytes, false);
    };

    // Hands over what the converter still holds (its filter delay).
    auto drain = [&]() {
        if (swr && !stopped)
            convert(nullptr, 0);
    };

    // Makes the converter fit the frame's layout, sample format and rate; false when it cannot.
    auto fitConverter = [&](const AVFrame* f) {
        AVChannelLayout layout{};
        // A frame without a named channel order gets the default layout for its channel count, so
        // two channels become stereo. With no count either, the codec's count is used.
        if (f->ch_layout.nb_channels > 0 && f->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_copy(&layout, &f->ch_layout);
        else
            av_channel_layout_default(&layout, f->ch_layout.nb_channels > 0 ? f->ch_layout.nb_channels
                                                                                : codec->ch_layout.nb_channels);
        const AVSampleFormat format = static_cast<AVSampleFormat>(f->format);
        const int rate = f->sample_rate > 0 ? f->sample_rate : codecRate;
        // An unchanged format keeps the converter, and with it the filter history that joins one
        // frame to the next without a break.
        if (swr && format == swrFormat && rate == swrRate && av_channel_layout_compare(&layout, &swrLayout) == 0) {
            av_channel_layout_uninit(&layout);
            return true;
        }
        // The old converter's remaining samples must come out before it is dropped and before the
        // new one produces any, or they would be lost or out of order.
        drain();
        swr.reset();
        av_channel_layout_uninit(&swrLayout);
        if (layout.nb_channels <= 0 || format <= AV_SAMPLE_FMT_NONE || format >= AV_SAMPLE_FMT_NB) {
            av_channel_layout_uninit(&layout);
            return false;
        }
        SwrContext* raw = nullptr;
        const int made = swr_alloc_set_opts2(&raw, &outLayout, outFmt, static_cast<int>(out.rate), &layout,
                                             format, rate, 0, nullptr);
        // Owned at once, so each failing return below frees it.
        SwrPtr next(raw);
        if (made < 0 || !next) {
            av_channel_layout_uninit(&layout);
            return false;
        }
        // The matrix must be set before swr_init. The default mix is the mean of both sides: 1,000
        // and 3,000 give 2,000. Inputs with more than two channels keep the converter's own
        // downmix.
        if (layout.nb_channels == 2 && out.channels == 1) {
            double matrix[2] = {0.5, 0.5};
            if (mix == MonoMix::Left)
                matrix[0] = 1.0, matrix[1] = 0.0;
            else if (mix == MonoMix::Right)
                matrix[0] = 0.0, matrix[1] = 1.0;
            swr_set_matrix(next.get(), matrix, 2);
        } else if (layout.nb_channels == 1 && out.channels == 2) {
            // One input column and two output rows: both sides receive the mono signal at full
            // level.
            double matrix[2] = {1.0, 1.0};
            swr_set_matrix(next.get(), matrix, 1);
        }
        if (swr_init(next.get()) < 0) {
            av_channel_layout_uninit(&layout);
            return false;
        }
        // Positions count samples at the frames' rate: carry them over to the new one.
        if (rate != inRate) {
            // For example, 44,100 samples at 44.1 kHz become 48,000 at 48 kHz, the same moment.
            if (nextIn != AV_NOPTS_VALUE)
                nextIn = av_rescale(nextIn, rate, inRate);
            inRate = rate;
            startIn = av_rescale(start, inRate, kMediaUnitsPerSecond);
        }
        swr = std::move(next);
        swrLayout = layout; // takes over the layout's storage
        swrFormat = format;
        swrRate = rate;
        return true;
    };

    FramePtr frame(av_frame_alloc());
    PacketPtr packet(av_packet_alloc());
    bool anyDecoded = false;

    auto takeFrame = [&]() {
        if (frame->nb_samples <= 0)
            return;
        // Must come before the position is worked out, because a rate change here rewrites inRate,
        // nextIn and startIn.
        if (!fitConverter(frame.get())) {
            stopped = unconvertible = true;
            return;
        }
        int64_t pos = nextIn;
        const int64_t ts = frame->best_effort_timestamp;
        // In counted formats only the first frame may take its position from a timestamp, and
        // later ones follow by counting. In other formats each timestamp overrides the count, so
        // gaps in the stream do not shift later frames.
        if (ts != AV_NOPTS_VALUE && !(counted && nextIn != AV_NOPTS_VALUE))
            pos = av_rescale(StreamTime(stream, ts), inRate, kMediaUnitsPerSecond);
        if (pos == AV_NOPTS_VALUE)
            pos = startIn;
        const int count = frame->nb_samples;
        nextIn = pos + count;
        // Samples of this frame that lie before the section. With startIn 48,000, pos 47,104 and
        // 1,024 samples, 896 are skipped and 128 converted. A frame wholly before the section is
        // dropped, but nextIn has already moved past it.
        int64_t skip = startIn - pos;
        if (skip >= count)
            return;
        skip = std::max<int64_t>(skip, 0);
        const int channels = swrLayout.nb_channels;
        const bool planar = av_sample_fmt_is_planar(swrFormat);
        const int bytesPerIn = av_get_bytes_per_sample(swrFormat);
        const int planeCount = planar ? channels : 1;
        std::vector<const uint8_t*> ext(static_cast<size_t>(planeCount));
        // Planar audio has one plane per channel, interleaved audio a single one holding all
        // channels. Skipping 896 samples of 16-bit stereo moves 1,792 bytes in each plane, or
        // 3,584 interleaved. extended_data also reaches planes beyond the eight that data can
        // hold.
        for (int p = 0; p < planeCount; ++p)
            ext[static_cast<size_t>(p)] = frame->extended_data[p] + skip * bytesPerIn * (planar ? 1 : channels);
        anyDecoded = true;
        convert(ext.data(), static_cast<int>(count - skip));
    };

    bool eof = false;
    while (!stopped && !eof) {
        const int rc = av_read_frame(fmt, packet.get());
        // Any read failure counts as the end. The null packet makes the codec release the frames
        // it has delayed, which the loop below then collects.
        if (rc < 0) {
            eof = true;
            avcodec_send_packet(codec.get(), nullptr);
        } else if (packet->stream_index != m_state->audioIndex) {
            av_packet_unref(packet.get());
            continue;
        } else {
            avcodec_send_packet(codec.get(), packet.get());
            av_packet_unref(packet.get());
        }
        // Taking frames until none is left makes room in the codec for the next packet.
        while (!stopped && avcodec_receive_frame(codec.get(), frame.get()) == 0) {
            takeFrame();
            av_frame_unref(frame.get());
        }
    }
    // The resampler's tail.
    drain();
    if (!refused && !pending.empty()) {
        // What remains of the last block (also after the section's end was reached).
        size_t offset = 0;
        while (offset < pending.size()) {
            const size_t n = std::min(blockBytes, pending.size() - offset);
            if (!sink(pending.data() + offset, n))
                break;
            offset += n;
        }
        pending.clear();
    }
    // A section that begins past the end of the sound decodes nothing and still succeeds with no
    // output. Only from start 0 does an empty result mean that the stream gave nothing usable.
    if (!anyDecoded && start == 0)
        return fail(unconvertible ? QStringLiteral("The sound cannot be converted to the output format")
                                  : QStringLiteral("The sound stream could not be decoded"));
    return true;
}

// ---------------------------------------------------------------------------------------------

struct VideoFrameReader::State {
    FormatPtr format;
    CodecPtr codec;
    AVStream* stream = nullptr;
    int index = -1;
    FramePtr current; // the frame shown (decoded, not converted)
    // AV_NOPTS_VALUE here means that current holds no picture, and nextTime does the same for
    // next. The frame pointers cannot tell, since both stay allocated for the reader's lifetime.
    int64_t currentTime = AV_NOPTS_VALUE;
    FramePtr next; // the first frame after current, once decoded
    int64_t nextTime = AV_NOPTS_VALUE;
    // Set when the codec has no more frames to give; a seek clears it.
    bool eof = false;
    SwsContext* scaler = nullptr;
    ~State() { sws_freeContext(scaler); }
};

VideoFrameReader::VideoFrameReader() = default;
VideoFrameReader::~VideoFrameReader() = default;

bool VideoFrameReader::Open(const QString& path, QString* error)
{
    Close();
    auto state = std::make_unique<State>();
    if (!OpenInput(path, state->format, error))
        return false;
    state->index = av_find_best_stream(state->format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (state->index < 0) {
        if (error)
            *error = QStringLiteral("The file holds no video");
        return false;
    }
    state->stream = state->format->streams[state->index];
    if (!OpenCodec(state->stream, state->codec, error))
        return false;
    state->current.reset(av_frame_alloc());
    state->next.reset(av_frame_alloc());
    m_state = std::move(state);
    return true;
}

void VideoFrameReader::Close()
{
    m_state.reset();
}

bool VideoFrameReader::IsOpen() const
{
    return m_state != nullptr;
}

int VideoFrameReader::Width() const
{
    // The codec's size, known before any frame is decoded. FrameAt reports the size of the frame
    // itself, which can differ.
    return m_state ? m_state->codec->width : 0;
}

int VideoFrameReader::Height() const
{
    return m_state ? m_state->codec->height : 0;
}

int64_t VideoFrameReader::Duration() const
{
    if (!m_state)
        return 0;
    return FileDuration(m_state->format.get(), m_state->stream);
}

// Shows the last frame whose time is at or before t. It decodes until next holds a frame later
// than t, which proves that current is the right one, or until the video ends. Both frames stay
// for the following call, so a repeated or slightly later t costs little or no decoding.
bool VideoFrameReader::FrameAt(int64_t t, VideoFrame& out)
{
    if (!m_state)
        return false;
    State& s = *m_state;
    const bool haveCurrent = s.currentTime != AV_NOPTS_VALUE;
    // At 25 frames per second, with current at 0 and next at 400,000, t = 399,999 keeps current
    // and t = 400,000 moves on. Without a next frame, current holds only if the video has ended,
    // and then for any later t.
    const bool inCurrent =
        haveCurrent && t >= s.currentTime && (s.nextTime == AV_NOPTS_VALUE ? s.eof : t < s.nextTime);
    if (!inCurrent) {
        // Less than two seconds ahead, decoding simply continues. A step back or a longer jump
        // seeks to a key frame and decodes up to t from there.
        const bool forward =
            haveCurrent && t >= s.currentTime && t - s.currentTime < 2 * kMediaUnitsPerSecond;
        if (!forward) {
            av_seek_frame(s.format.get(), s.index, StreamTimestamp(s.stream, std::max<int64_t>(t, 0)),
                          AVSEEK_FLAG_BACKWARD);
            // Drops frames and references from the old position. It is also what lets a codec that
            // was drained at the end of the file accept packets again.
            avcodec_flush_buffers(s.codec.get());
            av_frame_unref(s.current.get());
            av_frame_unref(s.next.get());
            s.currentTime = s.nextTime = AV_NOPTS_VALUE;
            s.eof = false;
        }
        // The pending next frame may already be the one to show.
        auto advance = [&]() {
            // Moving a frame overwrites the target without releasing it, so current is cleared
            // first. The move leaves next blank and ready for the decoder.
            while (s.nextTime != AV_NOPTS_VALUE && s.nextTime <= t) {
                av_frame_unref(s.current.get());
                av_frame_move_ref(s.current.get(), s.next.get());
                s.currentTime = s.nextTime;
                s.nextTime = AV_NOPTS_VALUE;
            }
        };
        advance();
        PacketPtr packet(av_packet_alloc());
        while (s.nextTime == AV_NOPTS_VALUE && !s.eof) {
            const int rc = av_read_frame(s.format.get(), packet.get());
            if (rc < 0) {
                avcodec_send_packet(s.codec.get(), nullptr);
            } else if (packet->stream_index != s.index) {
                av_packet_unref(packet.get());
                continue;
            } else {
                avcodec_send_packet(s.codec.get(), packet.get());
                av_packet_unref(packet.get());
            }
            // Frames at or before t pass through current one after another. The loop leaves when
            // the codec needs another packet, is finished, or has given a frame later than t;
            // frames still inside the codec wait for the next call.
            for (;;) {
                const int got = avcodec_receive_frame(s.codec.get(), s.next.get());
                if (got == AVERROR_EOF) {
                    s.eof = true;
                    break;
                }
                if (got < 0)
                    break;
                s.nextTime = StreamTime(s.stream, s.next->best_effort_timestamp);
                // A frame without a timestamp is placed one unit after current, or at 0 if it is
                // the first, so that times keep rising.
                if (s.nextTime == AV_NOPTS_VALUE)
                    s.nextTime = s.currentTime == AV_NOPTS_VALUE ? 0 : s.currentTime + 1;
                advance();
                if (s.nextTime != AV_NOPTS_VALUE)
                    break;
            }
            // With the input used up and no frame pending, another pass could bring nothing. This
            // ends the outer loop even if the codec reported an error instead of its end.
            if (rc < 0 && s.nextTime == AV_NOPTS_VALUE)
                s.eof = true;
        }
    }
    // No frame at or before t was found, for example t = 0 when the first frame is at 400,000.
    if (s.currentTime == AV_NOPTS_VALUE)
        return false;

    AVFrame* f = s.current.get();
    if (f->width <= 0 || f->height <= 0)
        return false;
    // Returns the same context while size and pixel format stay the same; otherwise it frees the
    // old one and builds another, so the result must replace the stored pointer. The size is kept
    // and only the pixel format changes.
    s.scaler =
        sws_getCachedContext(s.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                             f->height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s.scaler)
        return false;
    out.width = f->width;
    out.height = f->height;
    out.time = s.currentTime;
    out.pixels.assign(static_cast<size_t>(f->width) * static_cast<size_t>(f->height), 0);
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(out.pixels.data()), nullptr, nullptr, nullptr};
    // Rows follow each other without padding, as the pixel vector requires: 640 pixels take 2,560
    // bytes.
    int dstStride[4] = {f->width * 4, 0, 0, 0};
    sws_scale(s.scaler, f->data, f->linesize, 0, f->height, dst, dstStride);
    // Sets the alpha byte to opaque whatever the conversion left there: 0x00123456 becomes
    // 0xff123456.
    for (uint32_t& p : out.pixels)
        p |= 0xff000000u;
    return true;
}

} // namespace qv
