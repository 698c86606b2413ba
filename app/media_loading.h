#pragma once
// Loading sound from media files (MP3, FLAC, Ogg, the sound of videos and every other format the
// media decoder reads) and audio CD tracks into a sound buffer, section by section and at a chosen
// output format; converting a folder of media files into WAVE files.
//
// A load decodes into its own block and hands it to the buffer only once it is complete, so a file
// that cannot be read, a cancelled choice or a section that does not fit leaves the current sound
// as it was.
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/media_decoder.h"
#include "platform/system_memory.h"
#include "platform/wave_format.h"

class CAudioBufferCore;
namespace qv {
class LongOperation;
}

// The 28 entries of the format lists: (channels - 1) x 14 + (bytes per sample - 1) x 7 + the rate's
// position in kMediaFormatRates. -1 for a format outside the list.
inline constexpr uint32_t kMediaFormatRates[7] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
int MediaFormatEntry(uint32_t rate, uint32_t channels, uint32_t bits);
// The format of an entry; false for an entry outside 0..27.
bool MediaFormatOfEntry(int entry, qv::PcmFormat& format);
// "%u Hz, %u bits,  %s" with "Mono" or "Stereo".
QString MediaFormatText(uint32_t rate, uint32_t channels, uint32_t bits);
// The WAVE name of a media file: the text after its last "." replaced by "wav" (".wav" appended
// when the name has no extension).
QString MediaWaveName(const QString& path);

// The section to load, in whole seconds, and the moves of its two track bars.
struct MediaSection {
    uint32_t total = 0;    // track bars' range: the media's seconds, capped to what fits in memory
    uint32_t start = 0;    // first second
    uint32_t duration = 0; // seconds to load
    // The duration track bar moved: the duration is kept within the total and the start pulled back.
    void MoveDuration(uint32_t position);
    // The start track bar moved: the start stops at total - duration, the duration is kept.
    void MoveStart(uint32_t position);
};

// Seconds of sound in the input format that fit in availableBytes, less a minute of margin.
uint32_t SecondsThatFit(uint64_t availableBytes, uint32_t rate, uint32_t channels, uint32_t bits);

class CMediaLoader : public QObject {
    Q_OBJECT
public:
    // The program's one loader, shared by the document's opener and the media page.
    static CMediaLoader& Instance();

    CMediaLoader();
    ~CMediaLoader() override;

    // Opens a media file: reads its streams and format, sets the output format (from the input
    // unless locked), and prepares the section: the whole file, or, when it does not fit in memory,
    // as much of it as fits ("File size is larger than the available memory, use partial
    // loading!"). False (the reason shown) when the file cannot be opened or holds no sound:
    // "Error: <path> cannot be loaded!" for a file chosen interactively, "Format not supported!"
    // for one the document was asked to open.
    bool Open(const QString& path, bool interactive);
    bool IsOpen() const { return m_decoder != nullptr; }
    void Close();

    // Decodes the section into the buffer at the output format. The buffer keeps its sound when the
    // decode fails or yields nothing; Escape keeps what was decoded so far.
    bool LoadSection(CAudioBufferCore& buffer);
    // Open and LoadSection together (the document's opener for every format that is not WAVE); when
    // the sound does not load, the media file opened before stays the open one.
    bool OpenAndLoad(const QString& path, CAudioBufferCore& buffer, bool interactive);

    // An audio CD track (a ".cda" name or drive letter, see qv::ResolveCdTrackPath) as 44100 Hz,
    // 16-bit stereo. The buffer keeps its sound when the track cannot be read or yields no sample.
    bool LoadCdTrack(const QString& path, CAudioBufferCore& buffer, bool interactive = false);

    // Converts every file of a folder whose extension is exactly wanted (letter case counting) into
    // a WAVE file of the same base name beside it, at the output format. An existing ".wav" is never
    // overwritten; "_mic2.txt" files are renamed to "_mic1.txt" only when that name is free. Escape
    // ends the walk (`stopped` is then set). A WAVE file whose name holds "_mic" is not converted:
    // it is handed to `playMic`, which opens it and plays it through resynthesis (without one it is
    // skipped). Returns the WAVE files written.
    QStringList ConvertFolder(const QString& folder, const QString& wanted, QStringList* skipped = nullptr,
                              bool* stopped = nullptr,
                              const std::function<bool(const QString& path)>& playMic = {});
    // Whether a conversion format is locked; when not, says "Please select and lock a conversion
    // format!" (asked before the user chooses the folder).
    bool ConversionFormatLocked() const;

    // Input format of the open file and the output format of the next load.
    qv::PcmFormat m_input;
    qv::PcmFormat m_output;
    bool m_bLockFormat = false; // "Lock fmt": the output format is kept when a file opens
    bool m_bStereoMode = false; // "Stereo mode": the output channel count follows the input
    // The channel kept ("Left", "Both", "Right"): Left or Right makes the sound of that one channel,
    // whatever the output channel count; Both keeps the output's channels (a mono output mixes both).
    qv::MonoMix m_monoMix = qv::MonoMix::Both;
    // The format a section is decoded in: the output format with the channel selection applied.
    qv::PcmFormat SectionFormat() const;
    MediaSection m_section;
    uint32_t m_nMediaSeconds = 0; // whole seconds of the open file
    // Seconds a section of no length loads: 30 until a file is opened, then the file's whole
    // seconds + 1 (so the whole file).
    uint32_t m_nDefaultSectionSeconds = 30;
    QString m_strMediaPath; // the open file; empty when none
    QString m_strLastError;
    // Memory the loader may use; 0 asks the system. Tests set it to see the memory check.
    uint64_t m_nMemoryBytes = 0;
    // Called with 0..100 while a section decodes.
    std::function<void(int)> m_progress;
    // Asked when a file opens: true with a format that replaces the one the stream reports (the Load
    // Save page's input format while its combo is unlocked). The stream is then taken at that format
    // and converted from it to the output format, as a stream delivered in it would be; a width
    // other than 8 or 16 bits cannot be converted and a load in it keeps the current sound.
    std::function<bool(qv::PcmFormat&)> m_inputFormatOverride;
    bool InputFormatChosen() const { return m_bInputChosen; }

    // Time of the first sample of the loaded section, 100-ns units (the video's offset).
    int64_t SectionStartTime() const { return m_nLoadedStart; }
    bool HasVideo() const { return m_bHasVideo; }
    // The open file's duration (100-ns units; 0 when unknown or no file is open).
    int64_t MediaDuration() const { return m_decoder ? m_decoder->Duration() : 0; }
    QString LoadedMediaPath() const { return m_strLoadedPath; }
    // The loaded media file's own sound over [start, stop) (media units from the start of the file),
    // both channels as they are, at format `out`: what the video plays when its sound is audible.
    // False when no media file is loaded or it yields no sound there.
    bool DecodeOwnSound(int64_t start, int64_t stop, const qv::PcmFormat& out, std::vector<uint8_t>& pcm) const;

signals:
    // A section of a media file is now the sound (path empty: the sound is no media section).
    void MediaLoaded(const QString& path, bool hasVideo);
    // The document is opening a new sound that does not keep the media file of the current one.
    void NewSoundOpening();

public:
    // The sound was replaced by something that is not a media section.
    void ForgetLoadedMedia();
    // Said by the document's opener when it opens a new sound, unless it keeps the media file.
    void AnnounceNewSound() { emit NewSoundOpening(); }

private:
    bool DecodeInto(CAudioBufferCore& buffer, int64_t start, int64_t stop);
    // Takes [start, stop) of the open file at the chosen input format into a private WAVE file
    // (its path in `staged`); Escape keeps what was taken. False (with m_strLastError) on failure.
    bool StageInputFormat(int64_t start, int64_t stop, QString& staged, qv::LongOperation& operation,
                          bool& cancelled);
    bool m_bInputChosen = false;
    std::unique_ptr<qv::MediaDecoder> m_decoder;
    bool m_bHasVideo = false;
    bool m_bInteractive = false;
    int64_t m_nLoadedStart = 0;
    QString m_strLoadedPath;
};
