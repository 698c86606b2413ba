/*
 * Turns a path into a CD device and track number, and reads raw audio sectors from such a device
 * through libcdio. ResolveCdTrackPath opens no disc; it yields a device string in the form
 * CdAudio::Open accepts. Open must succeed before the track queries or ReadTrack give anything but
 * 0, false or CDIO_INVALID_LSN. The libcdio handle belongs to State, so dropping State closes the
 * device.
 */
#include "platform/cd_audio.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <vector>

#include <cdio/cdio.h>
#include <cdio/logging.h>

namespace qv {

namespace {

// libcdio's own log handler ends the process on an error message, and an unreadable CUE sheet gives
// one: the messages go to the log instead, and the call that failed returns its failure.
void LogCdioMessage(cdio_log_level_t level, const char message[])
{
    if (level >= CDIO_LOG_WARN && message)
        qWarning("libcdio: %s", message);
}

void InstallCdioLog()
{
    // A static initialiser runs once, so only the first call installs the handler.
    static const bool installed = (cdio_log_set_handler(LogCdioMessage), true);
    (void)installed;
}

QString DriveForLetter(QChar letter)
{
    InstallCdioLog();
    // D: is index 0 and E: is 1; A: to C: go negative and give an empty name, which Open takes as
    // the default drive.
    const int index = letter.toUpper().unicode() - u'D';
    if (index < 0)
        return {};
    char** devices = cdio_get_devices(DRIVER_DEVICE);
    QString device;
    if (devices) {
        for (int i = 0; devices[i]; ++i)
            if (i == index)
                device = QString::fromLocal8Bit(devices[i]);
        cdio_free_device_list(devices);
    }
    return device;
}

} // namespace

CdTrackSource ResolveCdTrackPath(const QString& path)
{
    CdTrackSource source;
    static const QRegularExpression trackNumber(QStringLiteral("(\\d+)\\.cda$"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QString name = path.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    const QRegularExpressionMatch m = trackNumber.match(name);
    if (m.hasMatch()) {
        bool ok = false;
        // At most three digits are converted, so a long run of digits cannot overflow; "05" gives
        // 5, while "100" is out of range and gives 0.
        const int n = m.captured(1).right(3).toInt(&ok);
        source.track = ok && n >= 1 && n <= 99 ? n : 0;
    }
    if (path.endsWith(QStringLiteral(".cue"), Qt::CaseInsensitive)) {
        source.device = path;
        source.track = 1;
        return source;
    }
    // The track number is already set here, so "D:\Track05.cda" returns track 5 with the first
    // drive and its folder is not searched.
    if (path.size() >= 2 && path[1] == u':' && path[0].isLetter()) {
        source.device = DriveForLetter(path[0]);
        return source;
    }
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QStringList cues = folder.entryList({QStringLiteral("*.cue")}, QDir::Files, QDir::Name);
    if (!cues.isEmpty()) {
        source.device = folder.filePath(cues.first());
        return source;
    }
    const QStorageInfo storage(folder.absolutePath());
    // A folder mounted from something other than a /dev/ node leaves the device empty.
    if (storage.isValid() && storage.device().startsWith("/dev/"))
        source.device = QString::fromLocal8Bit(storage.device());
    return source;
}

struct CdAudio::State {
    CdIo_t* cdio = nullptr;
    ~State()
    {
        if (cdio)
            cdio_destroy(cdio);
    }
};

CdAudio::CdAudio() = default;
// Defaulted here because unique_ptr needs the complete State to delete it.
CdAudio::~CdAudio() = default;

bool CdAudio::Open(const QString& device)
{
    Close();
    InstallCdioLog();
    cdio_loglevel_default = CDIO_LOG_ERROR;
    // The handle stays local until the track numbers check out; an early return destroys it and
    // leaves the object closed.
    auto state = std::make_unique<State>();
    const QByteArray name = device.toLocal8Bit();
    if (device.endsWith(QStringLiteral(".cue"), Qt::CaseInsensitive))
        state->cdio = cdio_open_cue(name.constData());
    else
        state->cdio = cdio_open(device.isEmpty() ? nullptr : name.constData(), DRIVER_DEVICE);
    if (!state->cdio)
        return false;
    const track_t first = cdio_get_first_track_num(state->cdio);
    const track_t last = cdio_get_last_track_num(state->cdio);
    if (first == CDIO_INVALID_TRACK || last == CDIO_INVALID_TRACK || first > last)
        return false;
    m_state = std::move(state);
    return true;
}

void CdAudio::Close()
{
    m_state.reset();
}

int CdAudio::FirstTrack() const
{
    return m_state ? cdio_get_first_track_num(m_state->cdio) : 0;
}

int CdAudio::LastTrack() const
{
    return m_state ? cdio_get_last_track_num(m_state->cdio) : 0;
}

bool CdAudio::IsAudioTrack(int track) const
{
    return m_state && track >= FirstTrack() && track <= LastTrack() &&
           cdio_get_track_format(m_state->cdio, static_cast<track_t>(track)) == TRACK_FORMAT_AUDIO;
}

int32_t CdAudio::TrackStart(int track) const
{
    if (!m_state || track < FirstTrack() || track > LastTrack())
        return CDIO_INVALID_LSN;
    return cdio_get_track_lsn(m_state->cdio, static_cast<track_t>(track));
}

int32_t CdAudio::TrackNext(int track) const
{
    if (!m_state || track < FirstTrack() || track > LastTrack())
        return CDIO_INVALID_LSN;
    // The last track has no successor, so its end is where the lead-out begins.
    const track_t next = track == LastTrack() ? CDIO_CDROM_LEADOUT_TRACK : static_cast<track_t>(track + 1);
    return cdio_get_track_lsn(m_state->cdio, next);
}

uint64_t CdAudio::ReadTrack(int track, const SectorSink& sink)
{
    if (!IsAudioTrack(track))
        return 0;
    int32_t start = TrackStart(track);
    const int32_t end = TrackNext(track);
    if (start == CDIO_INVALID_LSN || end == CDIO_INVALID_LSN || end <= start)
        return 0;
    uint32_t count = kCdSectorsPerRequest;
    std::vector<uint8_t> buffer(static_cast<size_t>(count) * kCdSectorBytes);
    uint64_t total = 0;
    while (start < end && count > 0) {
        // With 10 sectors left, 27 halves to 13 and then 6; the next 4 are read as 3 and 1. The
        // count never grows again, so the buffer always suffices.
        while (count > 0 && start + static_cast<int32_t>(count) > end)
            count /= 2;
        if (count == 0)
            break;
        const driver_return_code_t rc = cdio_read_audio_sectors(m_state->cdio, buffer.data(), start, count);
        if (rc != DRIVER_OP_SUCCESS) {
            // A refused size is retried from the same sector with half the count; any other error,
            // or a refusal of a single sector, ends the read.
            if (rc == DRIVER_OP_BAD_PARAMETER && count > 1) {
                count /= 2;
                continue;
            }
            break;
        }
        const size_t bytes = static_cast<size_t>(count) * kCdSectorBytes;
        // Counted before the sink runs, so the block on which it stops is included.
        total += bytes;
        start += static_cast<int32_t>(count);
        if (!sink(buffer.data(), bytes))
            break;
    }
    return total;
}

} // namespace qv
