#pragma once
// Audio CD tracks, read from a CD drive or from a BIN/CUE disc image (libcdio). Raw audio sectors
// are 2352 bytes of 44100 Hz, 16-bit, stereo PCM (588 frames, 1/75 s).
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace qv {

constexpr uint32_t kCdSectorBytes = 2352;
constexpr uint32_t kCdSectorsPerSecond = 75;
constexpr uint32_t kCdLeadInSectors = 150;
// Sectors asked of the device at once at first; halved when the device refuses the size or the
// request would pass the end of the track.
constexpr uint32_t kCdSectorsPerRequest = 27;

// Logical block address of a minute:second:frame address of the table of contents.
constexpr int32_t MsfToLba(int minute, int second, int frame)
{
    return (minute * 60 + second) * static_cast<int32_t>(kCdSectorsPerSecond) + frame -
           static_cast<int32_t>(kCdLeadInSectors);
}
// Bytes of the track whose first sector is start and whose next track (or the lead-out) begins at
// next: every sector from start up to next - 1.
constexpr uint64_t CdTrackBytes(int32_t start, int32_t next)
{
    return next > start ? static_cast<uint64_t>(next - start) * kCdSectorBytes : 0;
}

// What a ".cda" name or a drive letter stands for: a device or image and a track number.
struct CdTrackSource {
    QString device; // a device node ("/dev/sr0") or a ".cue" image; empty: the default drive
    int track = 0;  // 1..99; 0 when the name holds no track number
};
// "Track05.cda" gives track 5 (the number written before ".cda", not the first digits of the name).
// The device: a drive letter "D:" names the first CD drive of the machine, "E:" the second and so
// on; otherwise the ".cue" image in the file's folder, else the device the folder is mounted from.
// A ".cue" image itself stands for its first track.
CdTrackSource ResolveCdTrackPath(const QString& path);

class CdAudio {
public:
    CdAudio();
    ~CdAudio();
    CdAudio(const CdAudio&) = delete;
    CdAudio& operator=(const CdAudio&) = delete;

    // Opens a drive ("/dev/sr0", empty for the default drive) or a ".cue" image and reads its table
    // of contents. False when neither can be read.
    bool Open(const QString& device);
    void Close();
    int FirstTrack() const;
    int LastTrack() const;
    bool IsAudioTrack(int track) const;
    // First sector of a track, and the first sector after it (the next track or the lead-out).
    int32_t TrackStart(int track) const;
    int32_t TrackNext(int track) const;

    // Reads every sector of the track into the sink, in requests of at most kCdSectorsPerRequest
    // sectors, halving the request when the device refuses it. The sink returns false to stop.
    // Returns the bytes read; a read error ends the track early.
    using SectorSink = std::function<bool(const uint8_t* data, size_t bytes)>;
    uint64_t ReadTrack(int track, const SectorSink& sink);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace qv
