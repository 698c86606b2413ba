// Device selection, the device lists, the output volume and the open calls that dispatch to the
// three device kinds.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/wave_device_impl.h"

namespace qv {
namespace {

// Guards both selection texts below. It is not recursive, so a function holding it must not call
// one that locks it again.
std::mutex g_selectionMutex;
// Unset until SelectOutputDevice is called; an unset or blank text lets the environment variable
// decide.
std::optional<QString> g_outputSelection;
std::optional<QString> g_inputSelection;

QString EnvSelection(const char* name)
{
    return qEnvironmentVariable(name).trimmed();
}

QString NullName()
{
    return QStringLiteral("Null device (no sound)");
}

// Resolves a selection text to a device; a sound card that does not exist gives the null device.
detail::WaveDeviceTarget Resolve(const QString& selection, bool output)
{
    detail::WaveDeviceTarget t;
    const QString s = selection.trimmed();
    if (s.compare(QStringLiteral("null"), Qt::CaseInsensitive) == 0) {
        t.kind = WaveDeviceKind::Null;
        t.name = NullName();
        return t;
    }
    if (s.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        t.kind = WaveDeviceKind::File;
        // Drops the five characters of "file:" and keeps the path's case: "file:/tmp/a.wav" gives
        // "/tmp/a.wav".
        t.path = s.mid(5);
        t.name = QStringLiteral("File device: %1").arg(t.path);
        return t;
    }
    int index = -1;
    if (s.startsWith(QStringLiteral("pa:"), Qt::CaseInsensitive)) {
        const QString wanted = s.mid(3);
        for (const WaveDeviceInfo& card : detail::ListSoundCards(output)) {
            // A prefix match, ignoring case, and the first card in the list wins. When none
            // matches, index stays -1 and the null device is chosen below, not the default card.
            if (card.name.startsWith(wanted, Qt::CaseInsensitive)) {
                index = card.systemIndex;
                t.name = card.name;
                break;
            }
        }
    } else {
        // Any other text, "default" included, comes here. The lookup yields just an index, so the
        // card's name is then searched for in the list.
        index = detail::DefaultSoundCard(output);
        if (index >= 0) {
            for (const WaveDeviceInfo& card : detail::ListSoundCards(output))
                if (card.systemIndex == index)
                    t.name = card.name;
        }
    }
    if (index < 0) {
        t.kind = WaveDeviceKind::Null;
        t.name = NullName();
        return t;
    }
    t.kind = WaveDeviceKind::SoundCard;
    t.systemIndex = index;
    return t;
}

// Turns a device number into a target. Number 0 resolves the selection directly; higher numbers
// build the current list and index into it, so a number can mean another device once the selection
// or the cards change.
detail::WaveDeviceTarget Target(uint32_t device, bool output)
{
    // List itself calls Target with 0, so this branch must not go through the lists, or the two
    // would call each other without end.
    if (device == 0)
        return Resolve(output ? OutputDeviceSelection() : InputDeviceSelection(), output);
    const std::vector<WaveDeviceInfo> list = output ? ListOutputDevices() : ListInputDevices();
    detail::WaveDeviceTarget t;
    if (device >= list.size()) {
        // The value -2 is the mark that FormatSupported and OpenDevice test for; it differs from
        // -1, the index of an entry that is not a card.
        t.systemIndex = -2; // no such device
        return t;
    }
    const WaveDeviceInfo& info = list[device];
    t.kind = info.kind;
    t.path = info.filePath;
    t.systemIndex = info.systemIndex;
    t.name = info.name;
    return t;
}

// Builds the numbering that Target uses: the selected device, then the cards, then the null
// device. With two cards and the default selection there are four entries, so 3 is the null device
// and 4 is out of range. With "null" selected there are two entries, both the null device.
std::vector<WaveDeviceInfo> List(bool output)
{
    std::vector<WaveDeviceInfo> list;
    const detail::WaveDeviceTarget selected = Target(0, output);
    WaveDeviceInfo first;
    first.name = selected.name;
    first.kind = selected.kind;
    first.filePath = selected.path;
    first.systemIndex = selected.systemIndex;
    list.push_back(first);
    // The cards are listed only when the selection may use one, so that choosing the null or the
    // file device never loads the sound system.
    const QString selection = output ? OutputDeviceSelection() : InputDeviceSelection();
    const bool ours = selection.startsWith(QStringLiteral("null"), Qt::CaseInsensitive) ||
                      selection.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive);
    if (!ours)
        for (const WaveDeviceInfo& card : detail::ListSoundCards(output))
            list.push_back(card);
    WaveDeviceInfo null;
    null.name = NullName();
    null.kind = WaveDeviceKind::Null;
    list.push_back(null);
    return list;
}

} // namespace

void SelectOutputDevice(const QString& selection)
{
    std::lock_guard lock(g_selectionMutex);
    g_outputSelection = selection;
}

void SelectInputDevice(const QString& selection)
{
    std::lock_guard lock(g_selectionMutex);
    g_inputSelection = selection;
}

QString OutputDeviceSelection()
{
    std::lock_guard lock(g_selectionMutex);
    // The order of precedence is the text set by the program, then the environment variable, then
    // "default". Blank texts count as not given at each step.
    if (g_outputSelection && !g_outputSelection->trimmed().isEmpty())
        return g_outputSelection->trimmed();
    const QString env = EnvSelection("QUAVELON_AUDIO_DEVICE");
    return env.isEmpty() ? QStringLiteral("default") : env;
}

QString InputDeviceSelection()
{
    {
        // The inner block releases the mutex before OutputDeviceSelection is called below; that
        // function locks it too, and holding it here would deadlock.
        std::lock_guard lock(g_selectionMutex);
        if (g_inputSelection && !g_inputSelection->trimmed().isEmpty())
            return g_inputSelection->trimmed();
    }
    const QString env = EnvSelection("QUAVELON_AUDIO_INPUT_DEVICE");
    return env.isEmpty() ? OutputDeviceSelection() : env;
}

std::vector<WaveDeviceInfo> ListOutputDevices()
{
    return List(true);
}
std::vector<WaveDeviceInfo> ListInputDevices()
{
    return List(false);
}

// Resolves the selection anew on each call. Just a sound card counts, so a file selection gives
// false as well.
bool HasSoundOutput()
{
    return Target(0, true).kind == WaveDeviceKind::SoundCard;
}

namespace detail {
// Fills why on failure alone and leaves it untouched on success.
bool IsPlainPcm(const WAVEFORMATEX& f, QString* why)
{
    const bool bitsOk =
        f.wBitsPerSample == 8 || f.wBitsPerSample == 16 || f.wBitsPerSample == 24 || f.wBitsPerSample == 32;
    // The block size must match exactly, with no padding: 24-bit stereo needs 2 * 3 = 6 bytes per
    // frame.
    const bool ok = f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) && bitsOk &&
                    f.nSamplesPerSec >= 1000 && f.nSamplesPerSec <= 384000 &&
                    f.nBlockAlign == f.nChannels * (f.wBitsPerSample / 8);
    if (!ok && why)
        *why = QStringLiteral("The sound format (%1 Hz, %2 bits, %3 channels) is not one the device plays.")
                   .arg(f.nSamplesPerSec)
                   .arg(f.wBitsPerSample)
                   .arg(f.nChannels);
    return ok;
}
} // namespace detail

static bool FormatSupported(uint32_t device, bool output, const WAVEFORMATEX& format)
{
    if (!detail::IsPlainPcm(format, nullptr))
        return false;
    const detail::WaveDeviceTarget t = Target(device, output);
    if (t.systemIndex == -2)
        return false;
    switch (t.kind) {
    case WaveDeviceKind::Null:
        return true;
    case WaveDeviceKind::File: {
        detail::WaveFileLayout layout;
        const bool readable = detail::ReadWaveLayout(t.path, layout);
        // Input needs an existing file to read from, while output can start a new one.
        if (!output && !readable)
            return false;
        if (!readable)
            return true; // a new file takes any format
        // An existing file has one format for all its data, so sound appended to it or read from
        // it must match.
        return detail::SamePcmFormat(layout.format, format);
    }
    case WaveDeviceKind::SoundCard:
        return detail::IsSoundCardFormatSupported(t.systemIndex, output, format);
    }
    return false;
}

bool IsOutputFormatSupported(uint32_t device, const WAVEFORMATEX& format)
{
    return FormatSupported(device, true, format);
}
bool IsInputFormatSupported(uint32_t device, const WAVEFORMATEX& format)
{
    return FormatSupported(device, false, format);
}

// Checks the format and the device index, then opens a sound card or one of our own devices.
template <class Device, class CardOpener, class ClockedOpener>
static std::unique_ptr<Device> OpenDevice(uint32_t device, bool output, const WAVEFORMATEX& format,
                                          WaveDeviceCallback callback, uintptr_t instance, uint32_t* result,
                                          QString* errorText, CardOpener openCard, ClockedOpener openClocked)
{
    // Clears the result first, so that a successful open does not leave an old error with the
    // caller.
    detail::SetFailure(result, errorText, MMSYSERR_NOERROR, QString());
    QString why;
    // The format is checked before the device is resolved, so a bad format is reported even when
    // the device number is wrong too, and without listing any cards.
    if (!detail::IsPlainPcm(format, &why)) {
        detail::SetFailure(result, errorText, WAVERR_BADFORMAT, why);
        return nullptr;
    }
    const detail::WaveDeviceTarget t = Target(device, output);
    if (t.systemIndex == -2) {
        detail::SetFailure(result, errorText, MMSYSERR_BADDEVICEID, WaveErrorText(MMSYSERR_BADDEVICEID));
        return nullptr;
    }
    // The card opener and the clocked opener are called with the same arguments and must keep
    // matching parameter lists. The clocked one serves both the null and the file device.
    if (t.kind == WaveDeviceKind::SoundCard)
        return openCard(t, format, callback, instance, result, errorText);
    return openClocked(t, format, callback, instance, result, errorText);
}

std::unique_ptr<WaveOutDevice> WaveOutDevice::Open(uint32_t device, const WAVEFORMATEX& format,
                                                   WaveDeviceCallback callback, uintptr_t instance,
                                                   uint32_t* result, QString* errorText)
{
    return OpenDevice<WaveOutDevice>(device, true, format, callback, instance, result, errorText,
                                     detail::OpenSoundCardOut, detail::OpenClockedOut);
}

std::unique_ptr<WaveInDevice> WaveInDevice::Open(uint32_t device, const WAVEFORMATEX& format,
                                                 WaveDeviceCallback callback, uintptr_t instance,
                                                 uint32_t* result, QString* errorText)
{
    return OpenDevice<WaveInDevice>(device, false, format, callback, instance, result, errorText,
                                    detail::OpenSoundCardIn, detail::OpenClockedIn);
}

namespace {
// Atomic, so a level set on one thread is read whole on another, with both channels from the same
// call.
std::atomic<uint32_t> g_outputVolume{kFullOutputVolume};
std::atomic<uint32_t> g_inputVolume{kFullOutputVolume};

// A level 0..0xFFFF applied to a signed sample, rounded toward zero, kept in [lo, hi].
inline int64_t Scaled(int64_t v, uint32_t level, int64_t lo, int64_t hi)
{
    // Needs 64 bits, as a 32-bit sample times 0xFFFF overflows 32. Level 0xFFFF returns the sample
    // unchanged; level 0x8000 turns 1000 into 500 and -1000 into -500.
    const int64_t s = v * int64_t(level) / 0xFFFF; // C++ division rounds toward zero
    return std::clamp(s, lo, hi);
}
} // namespace

void SetOutputVolume(uint32_t volume)
{
    g_outputVolume.store(volume);
}
uint32_t GetOutputVolume()
{
    return g_outputVolume.load();
}
void SetInputVolume(uint32_t volume)
{
    g_inputVolume.store(volume);
}
uint32_t GetInputVolume()
{
    return g_inputVolume.load();
}

// Works sample by sample, reading each one completely before writing it to the same offset, which
// is what lets in and out be the same memory.
void ScaleFrames(const uint8_t* in, uint8_t* out, size_t frames, const WAVEFORMATEX& format, uint32_t volume)
{
    const unsigned channels = std::max<unsigned>(format.nChannels, 1);
    const unsigned bytes = format.wBitsPerSample / 8;
    // Sample sizes outside 1 to 4 bytes leave out untouched.
    if (bytes == 0 || bytes > 4)
        return;
    const uint32_t left = volume & 0xFFFF, right = volume >> 16;
    const size_t samples = frames * channels;
    for (size_t i = 0; i < samples; ++i) {
        // Samples are interleaved, so index modulo channels tells the channel. Volume 0x8000FFFF
        // plays the left at full and the right at half level; a mono sound takes the larger, here
        // full.
        const uint32_t level = channels == 1 ? std::max(left, right) : (i % channels == 0 ? left : right);
        const uint8_t* p = in + i * bytes;
        uint8_t* q = out + i * bytes;
        switch (bytes) {
        case 1:
            // Unsigned 8-bit sound is silent at 128, so the sample is centred on zero for scaling
            // and shifted back. At level 0x8000, 228 becomes 100, then 50, then 178.
            q[0] = uint8_t(Scaled(int64_t(p[0]) - 128, level, -128, 127) + 128);
            break;
        case 2: {
            int16_t v;
            std::memcpy(&v, p, 2);
            // The copy through memcpy is needed because the byte pointers may not be aligned for
            // an int16_t.
            const int16_t s = int16_t(Scaled(v, level, INT16_MIN, INT16_MAX));
            std::memcpy(q, &s, 2);
            break;
        }
        case 3: {
            int32_t v = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
            // Extends the sign of the 24-bit value: bytes FF FF FF read as 16777215 and become -1.
            // Without this, negative samples would be scaled as large positive ones.
            if (v & 0x800000)
                v -= 0x1000000;
            const int32_t s = int32_t(Scaled(v, level, -0x800000, 0x7FFFFF));
            // Stores the low three bytes, lowest first, in the order they were read; -2 gives FE
            // FF FF.
            q[0] = uint8_t(s);
            q[1] = uint8_t(s >> 8);
            q[2] = uint8_t(s >> 16);
            break;
        }
        default: {
            // Just 4-byte samples get here, since the size check above excludes the rest.
            int32_t v;
            std::memcpy(&v, p, 4);
            const int32_t s = int32_t(Scaled(v, level, INT32_MIN, INT32_MAX));
            std::memcpy(q, &s, 4);
            break;
        }
        }
    }
}

QString WaveErrorText(uint32_t result)
{
    switch (result) {
    case MMSYSERR_NOERROR:
        return QStringLiteral("The command was carried out.");
    case MMSYSERR_BADDEVICEID:
        return QStringLiteral("The specified device identifier is out of range.");
    case MMSYSERR_NOTENABLED:
        return QStringLiteral("The driver failed to load or initialize.");
    case MMSYSERR_INVALHANDLE:
        return QStringLiteral("The specified device handle is invalid.");
    case MMSYSERR_NODRIVER:
        return QStringLiteral("There is no driver installed on your system.");
    case MMSYSERR_NOMEM:
        return QStringLiteral("There is not enough memory available for this task.");
    case MMSYSERR_INVALPARAM:
        return QStringLiteral("An invalid parameter was passed to a system function.");
    case WAVERR_BADFORMAT:
        return QStringLiteral("The specified format is not supported or cannot be translated.");
    case WAVERR_STILLPLAYING:
        return QStringLiteral("This operation cannot be performed while media data is still playing.");
    // Codes without a case of their own, MMSYSERR_ERROR among them, get this general text.
    default:
        return QStringLiteral("An unknown error occurred with the sound device.");
    }
}

} // namespace qv
