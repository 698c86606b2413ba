/*
 * Turns media files, CD tracks and whole folders of recordings into PCM, for the sound buffer or
 * for WAVE files. Open settles the input and output formats and a section that fits in memory;
 * LoadSection converts that section from seconds to media time units, and DecodeInto decodes it
 * and hands the samples over. Decoded bytes gather in a PcmCollector, whose Ok tells a lack of
 * memory from a failed decode. The open media (m_strMediaPath, m_section) and the media behind the
 * current sound (m_strLoadedPath, m_nLoadedStart) are kept apart, since a file can be open before
 * any of it is loaded.
 */
#include "app/media_loading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "app/audio_buffer_core.h"
#include "app/wave_file.h"
#include "app/zeroed_block.h"
#include "platform/cd_audio.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/temp_files.h"

// Entries run 0..27: channels weigh 14, sample width 7, and the rate's place in kMediaFormatRates
// is added. Stereo, 16 bits and the rate at place 3 give 14 + 7 + 3 = 24. A format outside the
// table gives -1.
int MediaFormatEntry(uint32_t rate, uint32_t channels, uint32_t bits)
{
    if (channels < 1 || channels > 2 || (bits != 8 && bits != 16))
        return -1;
    const auto* found = std::find(std::begin(kMediaFormatRates), std::end(kMediaFormatRates), rate);
    if (found == std::end(kMediaFormatRates))
        return -1;
    return static_cast<int>((channels - 1) * 14 + (bits / 8 - 1) * 7) +
           static_cast<int>(found - std::begin(kMediaFormatRates));
}

// The inverse of MediaFormatEntry. Entry 24 gives 24 / 14 + 1 = 2 channels, (24 % 14) / 7 + 1 = 2
// bytes, so 16 bits, and the rate at place 24 % 7 = 3. An entry out of range leaves format
// unchanged.
bool MediaFormatOfEntry(int entry, qv::PcmFormat& format)
{
    if (entry < 0 || entry > 27)
        return false;
    format.channels = static_cast<uint32_t>(entry / 14 + 1);
    format.bits = static_cast<uint32_t>((entry % 14) / 7 + 1) * 8;
    format.rate = kMediaFormatRates[entry % 7];
    return true;
}

QString MediaFormatText(uint32_t rate, uint32_t channels, uint32_t bits)
{
    return QStringLiteral("%1 Hz, %2 bits,  %3")
        .arg(rate)
        .arg(bits)
        .arg(channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo"));
}

QString MediaWaveName(const QString& path)
{
    // A dot counts as the start of an extension only after the last separator: "a.b/c" becomes
    // "a.b/c.wav", while "a.b/c.mp3" becomes "a.b/c.wav" by replacement. With neither dot nor
    // separator both positions are -1, and the extension is appended.
    const int slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const int dot = path.lastIndexOf(u'.');
    if (dot <= slash)
        return path + QStringLiteral(".wav");
    return path.left(dot + 1) + QStringLiteral("wav");
}

// The new duration wins and the start gives way, so that start + duration stays within total. With
// total 100 and start 80, a duration of 50 pulls the start back to 50.
void MediaSection::MoveDuration(uint32_t position)
{
    duration = std::min(position, total);
    start = std::min(start, total - duration);
}

// Here the duration wins: with total 100 and duration 50, a start of 80 stops at 50. The duration
// is cut only when it was longer than total.
void MediaSection::MoveStart(uint32_t position)
{
    start = std::min(position, total - std::min(duration, total));
    duration = std::min(duration, total - start);
}

// Holds back a minute's worth of memory. At 44100 Hz, stereo, 16 bits a second takes 176400 bytes,
// so 17640000 bytes hold 100 seconds and the result is 40. Sixty seconds or less give 0, as does a
// zero rate or channel count.
uint32_t SecondsThatFit(uint64_t availableBytes, uint32_t rate, uint32_t channels, uint32_t bits)
{
    const uint64_t perSecond = uint64_t(rate) * channels * std::max<uint32_t>(bits, 8) / 8;
    if (perSecond == 0)
        return 0;
    const uint64_t seconds = availableBytes / perSecond;
    return seconds > 60 ? static_cast<uint32_t>(std::min<uint64_t>(seconds - 60, UINT32_MAX)) : 0;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Decoded PCM collected into a block that grows as the decode goes.
class PcmCollector {
public:
    // An expected size of 0 or above the memory limit is no failure here: the block then starts
    // empty and grows in Add. Only a refused allocation clears m_ok.
    explicit PcmCollector(uint64_t expected)
    {
        if (expected > 0 && expected <= CMemoryLimit::MaxBytes())
            m_ok = m_block.Resize(static_cast<size_t>(expected));
    }
    // Once an allocation fails, m_ok stays false and later calls are refused. The false result
    // makes the decode callbacks stop, and their callers then ask Ok for the cause.
    bool Add(const uint8_t* data, size_t bytes)
    {
        if (!m_ok)
            return false;
        if (m_used + bytes > m_block.size()) {
            // Growing by half plus 1 MiB keeps the number of reallocations low: a full block of 4
            // MiB becomes 7 MiB unless the new data needs more. The size is held to 32 bits,
            // because the WAVE writer is given a 32-bit length.
            const size_t want = std::max(m_used + bytes, m_block.size() + m_block.size() / 2 + (1u << 20));
            if (want > UINT32_MAX || !m_block.Resize(want)) {
                m_ok = false;
                return false;
            }
        }
        std::memcpy(m_block.data() + m_used, data, bytes);
        m_used += bytes;
        return true;
    }
    bool Ok() const { return m_ok; }
    size_t Used() const { return m_used; }
    // Cuts the block to the bytes in use, rounded down to whole frames: 10 bytes at 4 bytes a
    // frame leave 8. frameBytes must not be 0, and the block is moved out, so this is the
    // collector's last use.
    CZeroedBlock<uint8_t> Take(size_t frameBytes)
    {
        m_block.Resize(m_used / frameBytes * frameBytes);
        return std::move(m_block);
    }

private:
    CZeroedBlock<uint8_t> m_block;
    // Bytes filled so far; m_block.size() is the room allocated, which is usually larger until
    // Take trims it.
    size_t m_used = 0;
    bool m_ok = true;
};

size_t FrameBytes(const qv::PcmFormat& f)
{
    return size_t(f.channels) * f.bits / 8;
}

// The bytes [start, stop) of a file take at format f, with a second of margin.
uint64_t SectionBytes(int64_t start, int64_t stop, const qv::PcmFormat& f)
{
    // Multiplying before dividing keeps fractions of a second. Two seconds at 8000 Hz, mono, 8
    // bits give (16000 + 8000) * 1 = 24000 bytes. A stop before the start counts as length 0 and
    // leaves just the margin.
    return (uint64_t(std::max<int64_t>(stop - start, 0)) * f.rate / qv::kMediaUnitsPerSecond + f.rate) *
           FrameBytes(f);
}

// Tag 1 is plain PCM. The block align is one frame and the byte rate follows from it: 44100 Hz in
// 16-bit stereo gives 4 and 176400.
WAVEFORMATEX PcmWaveFormat(const qv::PcmFormat& f)
{
    WAVEFORMATEX format;
    format.wFormatTag = 1;
    format.nChannels = static_cast<uint16_t>(f.channels);
    format.nSamplesPerSec = f.rate;
    format.nBlockAlign = static_cast<uint16_t>(FrameBytes(f));
    format.nAvgBytesPerSec = f.rate * static_cast<uint32_t>(FrameBytes(f));
    format.wBitsPerSample = static_cast<uint16_t>(f.bits);
    return format;
}

// Decodes [start, stop) of a file into pcm at format out, reporting progress (0..100 of
// expectedBytes) when asked. Escape, while the operation runs, stops the decode with `cancelled`
// set; what was decoded stays in pcm. A decode that starts with `cancelled` set runs to its end (it
// converts what an earlier pass kept when Escape was pressed).
bool DecodeToCollector(qv::MediaDecoder& decoder, int64_t start, int64_t stop, const qv::PcmFormat& out,
                       qv::MonoMix mix, PcmCollector& pcm, uint64_t expectedBytes,
                       const std::function<void(int)>& progress, qv::LongOperation& operation,
                       bool& cancelled, QString& error)
{
    uint64_t blocks = 0;
    // At least 1, because the progress calculation divides by it and a short section may expect
    // less than one block.
    const uint64_t totalBlocks = std::max<uint64_t>(1, expectedBytes / qv::kMediaBlockBytes);
    return decoder.DecodeSection(
        start, stop, out, mix,
        [&](const uint8_t* data, size_t bytes) {
            if (!pcm.Add(data, bytes))
                return false;
            // Progress and the Escape check run on every 64th block only, so that they cost little
            // beside the decode. Progress is capped at 100 because expectedBytes is an estimate.
            if (++blocks % 64 == 0) {
                if (progress)
                    progress(static_cast<int>(std::min<uint64_t>(100, blocks * 100 / totalBlocks)));
                // The test of `cancelled` comes first, so a pass that starts with it set is not
                // stopped by a second look at the same Escape.
                if (!cancelled && operation.Started() && operation.Pump()) {
                    cancelled = true;
                    return false;
                }
            }
            return true;
        },
        &error);
}

// Limits a chosen input format to what the staging WAVE file is used for: mono or stereo, 8 or 16
// bits, and a rate of 1 to 384000 Hz.
bool IsConvertible(const qv::PcmFormat& f)
{
    return f.rate > 0 && f.rate <= 384000 && (f.channels == 1 || f.channels == 2) &&
           (f.bits == 8 || f.bits == 16);
}

bool SameFormat(const qv::PcmFormat& a, const qv::PcmFormat& b)
{
    return a.rate == b.rate && a.channels == b.channels && a.bits == b.bits;
}

} // namespace

CMediaLoader& CMediaLoader::Instance()
{
    static CMediaLoader loader;
    return loader;
}

CMediaLoader::CMediaLoader() = default;
CMediaLoader::~CMediaLoader() = default;

// Drops the open media only. The path and start of the loaded sound stay, since that sound is
// still in the buffer; ForgetLoadedMedia clears those.
void CMediaLoader::Close()
{
    m_decoder.reset();
    m_strMediaPath.clear();
    m_nMediaSeconds = 0;
    m_section = {};
}

namespace {
// A file chosen in a dialog is "cannot be loaded"; a file the document was asked to open is in a
// format it cannot read.
QString FailureText(bool interactive, const QString& path, const QString& why)
{
    return interactive ? QStringLiteral("Error: %1 cannot be loaded!\n%2").arg(path, why)
                       : QStringLiteral("Format not supported!\n%1\n%2").arg(path, why);
}
} // namespace

bool CMediaLoader::Open(const QString& path, bool interactive)
{
    m_bInteractive = interactive;
    // A file that cannot be opened leaves the media already open in place.
    auto decoder = std::make_unique<qv::MediaDecoder>();
    QString error;
    if (!decoder->Open(path, &error)) {
        m_strLastError = error;
        qv::QvMessageBox(FailureText(interactive, path, error), qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    // From here on the earlier media is replaced. OpenAndLoad saves it beforehand so that it can
    // be put back when the load fails.
    m_decoder = std::move(decoder);
    m_strMediaPath = path;
    const qv::MediaStreamInfo audio = m_decoder->Audio();
    m_input.rate = audio.rate;
    m_input.channels = audio.channels;
    m_input.bits = audio.bits;
    m_bInputChosen = false;
    // A format supplied by the override replaces the stream's own, and m_bInputChosen then makes
    // DecodeInto take the sound at that format first.
    if (qv::PcmFormat chosen; m_inputFormatOverride && m_inputFormatOverride(chosen)) {
        m_input = chosen;
        m_bInputChosen = true;
    }
    // An unlocked output follows the input, narrowed to what can be stored: six channels at 24
    // bits become stereo at 16 bits. A locked output keeps the format set before.
    if (!m_bLockFormat) {
        m_output.rate = m_input.rate;
        m_output.channels = std::clamp<uint32_t>(m_input.channels, 1, 2);
        m_output.bits = m_input.bits <= 8 ? 8 : 16;
    }
    // Stereo mode takes the channel count from the input even when the output format is locked.
    if (m_bStereoMode)
        m_output.channels = std::clamp<uint32_t>(m_input.channels, 1, 2);

    const int64_t duration = m_decoder->Duration();
    // Whole seconds; a file shorter than a second counts as one. The section that reaches the last
    // whole second runs to the end of the file.
    m_nMediaSeconds =
        duration > 0
            ? static_cast<uint32_t>(std::clamp<int64_t>(duration / qv::kMediaUnitsPerSecond, 1, UINT32_MAX))
            : 0;
    // Rounded up past the last whole second: 2.5 seconds give 3 here, where m_nMediaSeconds gives
    // 2. An unknown length gives 1.
    m_nDefaultSectionSeconds = static_cast<uint32_t>(
        std::clamp<int64_t>(std::max<int64_t>(duration, 0) / qv::kMediaUnitsPerSecond + 1, 1, UINT32_MAX));
    // The section must fit in memory in the format it is stored in.
    const uint64_t memory = m_nMemoryBytes ? m_nMemoryBytes : AvailablePhysicalMemory();
    // The tightest of three bounds: the memory available (or the amount set in m_nMemoryBytes),
    // the program's own limit, and 32-bit sizes.
    const uint64_t limit =
        std::min<uint64_t>(memory, std::min<uint64_t>(CMemoryLimit::MaxBytes(), UINT32_MAX));
    const uint32_t fit = SecondsThatFit(limit, m_output.rate, m_output.channels, m_output.bits);
    m_section = {};
    if (m_nMediaSeconds == 0) {
        // A stream of unknown length: as much as fits, up to its end.
        m_section.total = fit;
        m_section.duration = fit;
    } else if (m_nMediaSeconds >= fit) {
        // Only a notice: Open still succeeds, with the section cut to what fits. The section may
        // then be 0 seconds long, which LoadSection refuses.
        qv::QvMessageBox(
            QStringLiteral("File size is larger than the available memory, use partial loading!"),
            qv::MB_OK | qv::MB_ICONWARNING);
        m_section.total = fit;
        m_section.duration = fit;
    } else {
        m_section.total = m_nMediaSeconds;
        m_section.duration = m_nMediaSeconds;
    }
    return true;
}

// Any mix other than Both yields a single channel, whatever m_output says, so size estimates and
// decodes have to use this format and not m_output.
qv::PcmFormat CMediaLoader::SectionFormat() const
{
    qv::PcmFormat out = m_output;
    if (m_monoMix != qv::MonoMix::Both)
        out.channels = 1;
    return out;
}

bool CMediaLoader::LoadSection(CAudioBufferCore& buffer)
{
    if (!m_decoder)
        return false;
    // A section of no length loads the default seconds from its start, as far as memory allows.
    const uint32_t seconds = m_section.duration > 0
                                 ? m_section.duration
                                 : std::min(m_nDefaultSectionSeconds,
                                            m_section.total - std::min(m_section.start, m_section.total));
    // Reached when the section has no length and none is left after its start, for example when no
    // second fitted in memory.
    if (seconds == 0)
        return false;
    const int64_t start = int64_t(m_section.start) * qv::kMediaUnitsPerSecond;
    int64_t stop = int64_t(m_section.start + seconds) * qv::kMediaUnitsPerSecond;
    if (m_decoder->Duration() > 0) {
        // m_nMediaSeconds is rounded down, so the tail would be lost without this. In a file of
        // 10.4 seconds a section from 4 lasting 6 ends at second 10, the last whole one, and so
        // runs on to 10.4.
        if (m_nMediaSeconds > 0 && m_section.start + seconds >= m_nMediaSeconds)
            stop = m_decoder->Duration();
        stop = std::min(stop, m_decoder->Duration());
    }
    if (stop <= start)
        return false;
    return DecodeInto(buffer, start, stop);
}

// Decodes the section at the chosen input format into a temporary WAVE file, whose path goes to
// staged. On false, an empty m_strLastError means that memory ran out; DecodeInto clears it
// beforehand for that reason.
bool CMediaLoader::StageInputFormat(int64_t start, int64_t stop, QString& staged,
                                    qv::LongOperation& operation, bool& cancelled)
{
    const qv::PcmFormat in = m_input;
    const uint64_t expected = SectionBytes(start, stop, in);
    PcmCollector pcm(expected);
    if (!pcm.Ok())
        return false;
    QString error;
    const bool decoded = DecodeToCollector(*m_decoder, start, stop, in, m_monoMix, pcm, expected, m_progress,
                                           operation, cancelled, error);
    if (!pcm.Ok())
        return false;
    if (!decoded || pcm.Used() < FrameBytes(in)) {
        m_strLastError = decoded ? QStringLiteral("The section holds no sound") : error;
        return false;
    }
    CZeroedBlock<uint8_t> data = pcm.Take(FrameBytes(in));
    staged = qv::UniqueTempFile(QStringLiteral(".wav"));
    if (staged.isEmpty() ||
        WriteWaveFile(staged, PcmWaveFormat(in), data.data(), static_cast<uint32_t>(data.size())) != 0) {
        m_strLastError = QStringLiteral("The section cannot be converted from the input format");
        if (!staged.isEmpty())
            QFile::remove(staged);
        // The file is already removed; an empty path tells the caller's RemoveStaged that nothing
        // is left to delete.
        staged.clear();
        return false;
    }
    return true;
}

// The buffer is not touched before AdoptSamples, so a failure in staging or decoding leaves the
// current sound in place.
bool CMediaLoader::DecodeInto(CAudioBufferCore& buffer, int64_t start, int64_t stop)
{
    const qv::PcmFormat out = SectionFormat();
    const size_t frameBytes = FrameBytes(out);
    auto failed = [&](const QString& why) {
        m_strLastError = why;
        qv::QvMessageBox(FailureText(m_bInteractive, m_strMediaPath, why), qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    };
    auto outOfMemory = [] {
        qv::QvMessageBox(QStringLiteral("Not enough memory. Loading aborted!"),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    };
    qv::LongOperation operation;
    if (m_progress)
        m_progress(0);
    // A chosen input format: the stream is taken at it first, and that sound is what is converted.
    qv::MediaDecoder* source = m_decoder.get();
    qv::MediaDecoder stagedDecoder;
    QString staged;
    bool cancelled = false;
    // Deletes the temporary file on every way out of the function. It holds a reference, because
    // the path is still empty here and is filled in later by StageInputFormat.
    struct RemoveStaged {
        QString& path;
        ~RemoveStaged()
        {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } removeStaged{staged};
    if (m_bInputChosen && !IsConvertible(m_input)) {
        qv::QvMessageBox(QStringLiteral("Format not supported!"), qv::MB_OK | qv::MB_ICONWARNING);
        m_strLastError = QStringLiteral("Format not supported!");
        return false;
    }
    // Kept for m_nLoadedStart, because start is set to 0 when the staged file becomes the source.
    const int64_t sectionStart = start;
    if (m_bInputChosen && !SameFormat(m_input, out)) {
        m_strLastError.clear();
        if (!StageInputFormat(start, stop, staged, operation, cancelled))
            return m_strLastError.isEmpty() ? outOfMemory() : failed(m_strLastError);
        QString error;
        if (!stagedDecoder.Open(staged, &error))
            return failed(error);
        source = &stagedDecoder;
        // The staged file holds just the section, so all of it is decoded; 0 to 0 asks for the
        // whole file, as in ConvertFolder.
        start = 0;
        stop = 0;
    }
    // With a staged source start and stop are both 0 and say nothing about the length, so the
    // estimate uses the duration of the staged file.
    const uint64_t expected = source == m_decoder.get() ? SectionBytes(start, stop, out)
                                                        : SectionBytes(0, stagedDecoder.Duration(), out);
    PcmCollector pcm(expected);
    if (!pcm.Ok())
        return outOfMemory();
    QString error;
    const bool decoded = DecodeToCollector(*source, start, stop, out, m_monoMix, pcm, expected, m_progress,
                                           operation, cancelled, error);
    if (m_progress) {
        m_progress(100);
        m_progress(0);
    }
    // Checked before the decode result, since a failed allocation also stops the decode and would
    // otherwise be reported as a decoding error.
    if (!pcm.Ok())
        return outOfMemory();
    if (!decoded || pcm.Used() < frameBytes)
        return failed(decoded ? QStringLiteral("The section holds no sound") : error);
    // Escape keeps the part decoded so far.
    if (!buffer.AdoptSamples(pcm.Take(frameBytes), out.rate, out.channels, out.bits / 8))
        return outOfMemory();
    // The record of the loaded media changes only once the buffer has taken the samples, so it
    // keeps describing the sound that is held. Listeners are told last, when it is complete.
    m_nLoadedStart = sectionStart;
    m_strLoadedPath = m_strMediaPath;
    m_bHasVideo = m_decoder->HasVideo();
    emit MediaLoaded(m_strLoadedPath, m_bHasVideo);
    return true;
}

// Decodes part of the file behind the current sound again, in any format asked for. It opens a
// decoder of its own, so the open media and its section are not disturbed, and pcm is left empty
// when the request is refused before decoding.
bool CMediaLoader::DecodeOwnSound(int64_t start, int64_t stop, const qv::PcmFormat& out,
                                  std::vector<uint8_t>& pcm) const
{
    pcm.clear();
    const size_t frameBytes = FrameBytes(out);
    if (m_strLoadedPath.isEmpty() || stop <= start || frameBytes == 0)
        return false;
    const uint64_t expected = SectionBytes(start, stop, out);
    if (expected > CMemoryLimit::MaxBytes())
        return false;
    qv::MediaDecoder decoder;
    if (!decoder.Open(m_strLoadedPath))
        return false;
    // The exact size wanted, without the margin of SectionBytes. The callback trims the last block
    // to it and then returns false to end the decode.
    const uint64_t wanted = uint64_t(qv::MediaDecoder::SectionFrames(start, stop, out.rate)) * frameBytes;
    pcm.reserve(size_t(std::min<uint64_t>(expected, wanted)));
    const bool ok = decoder.DecodeSection(start, stop, out, qv::MonoMix::Both, [&](const uint8_t* data, size_t bytes) {
        const size_t take = size_t(std::min<uint64_t>(bytes, wanted - pcm.size()));
        pcm.insert(pcm.end(), data, data + take);
        return pcm.size() < wanted;
    });
    pcm.resize(pcm.size() / frameBytes * frameBytes);
    return ok && !pcm.empty();
}

bool CMediaLoader::OpenAndLoad(const QString& path, CAudioBufferCore& buffer, bool interactive)
{
    // A file that opens but whose sound does not load leaves the sound as it was, and so the media
    // file it came from stays the open one, with its formats and section, as after a file that does
    // not open at all.
    std::unique_ptr<qv::MediaDecoder> decoder = std::move(m_decoder);
    // Every field that Open changes is saved, apart from m_strLastError, which is left as the new
    // attempt set it so that the reason stays available. A new field set in Open belongs in this
    // list and in the restore below.
    const QString mediaPath = m_strMediaPath;
    const qv::PcmFormat input = m_input, output = m_output;
    const MediaSection section = m_section;
    const uint32_t mediaSeconds = m_nMediaSeconds, defaultSeconds = m_nDefaultSectionSeconds;
    const bool inputChosen = m_bInputChosen, interactiveBefore = m_bInteractive;
    const bool opened = Open(path, interactive);
    if (opened && LoadSection(buffer))
        return true;
    m_decoder = std::move(decoder);
    m_strMediaPath = mediaPath;
    m_input = input;
    m_output = output;
    m_section = section;
    m_nMediaSeconds = mediaSeconds;
    m_nDefaultSectionSeconds = defaultSeconds;
    m_bInputChosen = inputChosen;
    m_bInteractive = interactiveBefore;
    return false;
}

// For a sound that no longer comes from a media file. The empty path in the signal tells listeners
// that there is no media to follow, and DecodeOwnSound refuses from then on.
void CMediaLoader::ForgetLoadedMedia()
{
    m_strLoadedPath.clear();
    m_bHasVideo = false;
    m_nLoadedStart = 0;
    emit MediaLoaded(QString(), false);
}

bool CMediaLoader::LoadCdTrack(const QString& path, CAudioBufferCore& buffer, bool interactive)
{
    const qv::CdTrackSource source = qv::ResolveCdTrackPath(path);
    auto refuse = [&](const QString& why) {
        m_strLastError = why;
        qv::QvMessageBox(FailureText(interactive, path, why), qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    };
    if (source.track == 0)
        return refuse(QStringLiteral("The name holds no track number."));
    qv::CdAudio cd;
    if (!cd.Open(source.device))
        return refuse(QStringLiteral("The CD drive or disc image cannot be read."));
    if (!cd.IsAudioTrack(source.track))
        return refuse(QStringLiteral("The disc has no audio track %1.").arg(source.track));
    const uint64_t expected = qv::CdTrackBytes(cd.TrackStart(source.track), cd.TrackNext(source.track));
    // Checked ahead of the collector, which would take an oversized estimate as a reason to start
    // empty and read until its own limit.
    if (expected > UINT32_MAX)
        return refuse(QStringLiteral("The track is too long."));
    PcmCollector pcm(expected);
    if (!pcm.Ok()) {
        qv::QvMessageBox(QStringLiteral("Not enough memory!"), qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    qv::LongOperation operation;
    // The result is not used: Escape ends the read early and the part read so far is kept, while a
    // lack of memory shows in pcm.Ok below.
    cd.ReadTrack(source.track, [&](const uint8_t* data, size_t bytes) {
        if (!pcm.Add(data, bytes))
            return false;
        return !(operation.Started() && operation.Pump());
    });
    if (!pcm.Ok()) {
        qv::QvMessageBox(QStringLiteral("Not enough memory!"), qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    // Four bytes are one CD frame: two channels of 16 bits. AdoptSamples below gets the same
    // layout as 2 channels and 2 bytes per sample at 44100 Hz.
    if (pcm.Used() < 4)
        return refuse(QStringLiteral("The track yields no samples."));
    if (!buffer.AdoptSamples(pcm.Take(4), 44100, 2, 2)) {
        qv::QvMessageBox(QStringLiteral("Not enough memory!"), qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    // The track is the sound now: the media file opened before no longer backs it, and no section of
    // that file is loaded over it.
    Close();
    ForgetLoadedMedia();
    return true;
}

// Not a silent test: when no format is locked, it also asks the user to lock one.
bool CMediaLoader::ConversionFormatLocked() const
{
    if (!m_bLockFormat)
        qv::QvMessageBox(QStringLiteral("Please select and lock a conversion format!"));
    return m_bLockFormat;
}

QStringList CMediaLoader::ConvertFolder(const QString& folder, const QString& wanted, QStringList* skipped,
                                        bool* stopped, const std::function<bool(const QString& path)>& playMic)
{
    QStringList written;
    if (stopped)
        *stopped = false;
    if (!ConversionFormatLocked())
        return written;
    const QDir dir(folder);
    // The names are listed once before the loop, so the WAVE files written during the walk are not
    // visited by it.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // The walk's own Escape watch. A microphone take's playback runs inside it: an Escape that
    // stops the take stops the walk too.
    qv::LongOperation operation;
    for (const QString& name : names) {
        if (operation.Started() && operation.Pump()) {
            if (stopped)
                *stopped = true;
            break;
        }
        const int dot = name.lastIndexOf(u'.');
        // The extension must match exactly, including its case: "wav" does not pick up "A.WAV".
        // Names without a dot are passed over without a note in skipped.
        if (dot < 0 || name.mid(dot + 1) != wanted)
            continue;
        const QString full = dir.filePath(name);
        auto skip = [&](const QString& why) {
            if (skipped)
                skipped->append(QStringLiteral("%1: %2").arg(name, why));
        };
        // For text files the walk only renames: "a_mic2.txt" becomes "a_mic1.txt" unless that file
        // exists. No sound is decoded.
        if (wanted.compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0) {
            if (!name.contains(QStringLiteral("_mic2.txt")))
                continue;
            const QString target =
                dir.filePath(QString(name).replace(QStringLiteral("_mic2.txt"), QStringLiteral("_mic1.txt")));
            if (QFileInfo::exists(target))
                skip(QStringLiteral("the \"_mic1.txt\" file exists"));
            else if (!QFile::rename(full, target))
                skip(QStringLiteral("cannot be renamed"));
            continue;
        }
        // A microphone take is listened to through resynthesis, not converted.
        if (wanted == QStringLiteral("wav") && name.contains(QStringLiteral("_mic"))) {
            if (!playMic)
                skip(QStringLiteral("a microphone take is only played"));
            else if (!playMic(full))
                skip(QStringLiteral("cannot be opened"));
            continue;
        }
        const QString target = MediaWaveName(full);
        // An existing file is not overwritten. When wanted is "wav" the target is the source
        // itself, so ordinary WAVE files are skipped here.
        if (QFileInfo::exists(target)) {
            skip(QStringLiteral("a WAVE file of that name exists"));
            continue;
        }
        qv::MediaDecoder decoder;
        QString error;
        if (!decoder.Open(full, &error)) {
            skip(error);
            continue;
        }
        const qv::PcmFormat out = SectionFormat();
        const size_t frameBytes = FrameBytes(out);
        const uint64_t expected = SectionBytes(0, decoder.Duration(), out);
        PcmCollector pcm(expected);
        bool cancelled = false;
        const bool ok = DecodeToCollector(decoder, 0, 0, out, m_monoMix, pcm, expected, nullptr, operation,
                                          cancelled, error);
        // Tested before the decode result, so that a stop by Escape ends the walk and is not noted
        // as a file that failed.
        if (cancelled) {
            if (stopped)
                *stopped = true;
            break; // a file cut short by Escape is not written
        }
        if (!ok || !pcm.Ok() || pcm.Used() < frameBytes) {
            skip(ok ? QStringLiteral("no sound could be decoded") : error);
            continue;
        }
        CZeroedBlock<uint8_t> data = pcm.Take(frameBytes);
        const WAVEFORMATEX format = PcmWaveFormat(out);
        // Tested again because decoding can take long and a file of that name may have appeared
        // meanwhile.
        if (QFileInfo::exists(target)) {
            skip(QStringLiteral("a WAVE file of that name exists"));
            continue;
        }
        if (WriteWaveFile(target, format, data.data(), static_cast<uint32_t>(data.size())) != 0) {
            skip(QStringLiteral("the WAVE file cannot be written"));
            continue;
        }
        written.append(target);
    }
    return written;
}
