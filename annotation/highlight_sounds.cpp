/*
 * Cuts the spans of highlights out of a sound's sample buffer and writes them as WAVE files.
 * WriteHighlightSounds builds one format from the sound, turns each span into a byte range through
 * HighlightSpanFrames and hands it to a CSpanWriter, which must be opened, written and closed in
 * that order. A writer that goes out of scope before Close aborts its file, so every early return
 * cleans up by itself. Either one writer takes all spans in turn, or each span gets its own writer
 * and a name from HighlightSoundFileName.
 */
#include "annotation/highlight_sounds.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "app/audio_buffer_core.h"
#include "app/wave_file.h"

QString SafeHighlightFileNamePart(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar ch : name) {
        if (ch == u'/' || ch == u'\\' || ch == u':' || ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            out += u'_';
        else
            out += ch;
    }
    // No run of dots survives (".." would name the parent folder once separators come in).
    while (out.contains(QStringLiteral("..")))
        out.replace(QStringLiteral(".."), QStringLiteral("_"));
    return out;
}

QString HighlightSoundFileName(const QString& chosen, const QString& name, int r)
{
    const QFileInfo info(chosen);
    QString base = info.fileName();
    // Only a final ".wav", in any case, is removed: "take.WAV" with the name "A" and r = 0 gives
    // "take_A_1.wav". The row number keeps highlights of the same name apart.
    if (base.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive))
        base.chop(4);
    const QString file = base + u'_' + SafeHighlightFileNamePart(name) + u'_' + QString::number(r + 1) +
                         QStringLiteral(".wav");
    return info.dir().filePath(file);
}

void HighlightSpanFrames(double startSeconds, double endSeconds, uint32_t rate, uint32_t frames, uint32_t& first,
                         uint32_t& end)
{
    const auto frame = [rate, frames](double seconds) -> uint32_t {
        const double v = std::trunc(seconds * double(rate));
        // Written as a negation so that NaN, like a negative time, lands on frame 0. The
        // comparison with frames below is made in double, before the cast, so a huge time cannot
        // overflow it.
        if (!(v > 0))
            return 0;
        return v >= double(frames) ? frames : uint32_t(v);
    };
    first = frame(startSeconds);
    // A reversed span becomes empty instead of making end - first wrap around. At rate 1000 with
    // 5000 frames, 4.5-9 s gives [4500, 5000) and 3-2 s gives [3000, 3000).
    end = std::max(first, frame(endSeconds));
}

namespace {
// One open WAVE file being written; closes (or abandons) it whatever happens.
class CSpanWriter {
public:
    ~CSpanWriter()
    {
        if (m_file)
            WaveFileAbortWrite(&m_file);
    }
    bool Open(const QString& path, const WAVEFORMATEX& format, QString& error)
    {
        if (WaveFileCreate(path, &m_file, &format, &m_data, &m_riff) != 0 || !m_file) {
            error = QStringLiteral("%1 cannot be created.").arg(QDir::toNativeSeparators(path));
            // Leaves nothing for the destructor to abort.
            m_file = nullptr;
            return false;
        }
        if (WaveFileStartWrite(m_file, &m_data, &m_io) != 0) {
            error = QStringLiteral("%1 cannot be written.").arg(QDir::toNativeSeparators(path));
            WaveFileAbortWrite(&m_file);
            return false;
        }
        m_path = path;
        return true;
    }
    bool Write(const uint8_t* bytes, uint32_t count, uint32_t frameWidth, QString& error)
    {
        uint32_t written = 0;
        // An empty span skips the write and still succeeds. A short write counts as a failure even
        // when the call reports none.
        if (count && (WaveFileWrite(m_file, count, bytes, &m_data, &written, &m_io) != 0 || written != count)) {
            error = QStringLiteral("%1 cannot be written.").arg(QDir::toNativeSeparators(m_path));
            return false;
        }
        // Summed over all writes, because Close passes the total number of frames of the file.
        // frameWidth must not be 0; WriteHighlightSounds checks this before it opens anything.
        m_frames += count / frameWidth;
        return true;
    }
    bool Close(QString& error)
    {
        const uint32_t status = WaveFileCloseWrite(&m_file, &m_data, &m_riff, &m_io, m_frames);
        // Cleared whatever the status, so the destructor does not abort a file that has already
        // been through closing.
        m_file = nullptr;
        if (status != 0) {
            error = QStringLiteral("%1 cannot be written.").arg(QDir::toNativeSeparators(m_path));
            return false;
        }
        return true;
    }

private:
    HWAVEFILE m_file = nullptr;
    MMCKINFO m_data, m_riff;
    MMIOINFO m_io;
    QString m_path;
    uint32_t m_frames = 0;
};
} // namespace

HighlightSoundResult WriteHighlightSounds(const CAudioBufferCore& sound, const std::vector<HIGHLIGHTSOUND>& spans,
                                          const QString& chosen, bool oneFile,
                                          const std::function<bool()>& askReplace, QString& error)
{
    const uint32_t width = sound.FrameWidth();
    const uint8_t* samples = sound.Samples();
    if (!width || !samples) {
        error = QStringLiteral("There is no sound to write.");
        return HighlightSoundResult::Failed;
    }
    WAVEFORMATEX format;
    // 1 is the WAVE tag for PCM.
    format.wFormatTag = 1;
    format.nChannels = uint16_t(sound.m_nChannels);
    format.nSamplesPerSec = sound.m_nSampleRate;
    format.wBitsPerSample = uint16_t(sound.m_nBytesPerSample * 8);
    format.nBlockAlign = uint16_t(width);
    format.nAvgBytesPerSec = sound.m_nSampleRate * width;
    const uint32_t frames = sound.m_nValidFrames;
    const auto spanBytes = [&](const HIGHLIGHTSOUND& s, const uint8_t*& data, uint32_t& count) {
        uint32_t first = 0, end = 0;
        HighlightSpanFrames(s.startSeconds, s.endSeconds, sound.m_nSampleRate, frames, first, end);
        // The offset is computed as size_t, and since first never exceeds the sound's frame count,
        // data points at most to the end of the valid samples.
        data = samples + size_t(first) * width;
        count = (end - first) * width;
    };

    if (oneFile) {
        CSpanWriter w;
        // This mode does not call askReplace, even when the chosen file exists. With no spans it
        // still creates a file, holding 0 frames.
        if (!w.Open(chosen, format, error))
            return HighlightSoundResult::Failed;
        for (const HIGHLIGHTSOUND& s : spans) {
            const uint8_t* data = nullptr;
            uint32_t count = 0;
            spanBytes(s, data, count);
            if (!w.Write(data, count, width, error))
                return HighlightSoundResult::Failed;
        }
        return w.Close(error) ? HighlightSoundResult::Written : HighlightSoundResult::Failed;
    }

    bool asked = false;
    for (size_t r = 0; r < spans.size(); ++r) {
        const QString path =
            HighlightSoundFileName(chosen, spans[r].name, spans[r].row >= 0 ? spans[r].row : int(r));
        // Asked at the first existing file only; a yes covers all later ones. The question can
        // come after some files are written, and a refusal leaves those in place. A missing
        // askReplace counts as a refusal.
        if (!asked && QFileInfo::exists(path)) {
            asked = true;
            if (!askReplace || !askReplace())
                return HighlightSoundResult::Cancelled;
        }
        // Declared inside the loop so that each file is finished before the next one is opened.
        CSpanWriter w;
        if (!w.Open(path, format, error))
            return HighlightSoundResult::Failed;
        const uint8_t* data = nullptr;
        uint32_t count = 0;
        spanBytes(spans[r], data, count);
        if (!w.Write(data, count, width, error) || !w.Close(error))
            return HighlightSoundResult::Failed;
    }
    return HighlightSoundResult::Written;
}
