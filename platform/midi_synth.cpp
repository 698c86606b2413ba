/*
 * Turns a list of timed MIDI messages into mono samples with a synthesizer that lives for one
 * call. The render loop alternates between sending the messages that are due and rendering up to
 * the next one, so timing is counted in samples and not by a clock. The stereo output is mixed
 * down as it arrives. Sound font, settings and synthesizer must all be there before the first
 * sample is made.
 */
#include "platform/midi_synth.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <memory>

#include <fluidsynth.h>

namespace qv {

namespace {

constexpr uint32_t kReleaseMs = 500;

void QuietLog(int, const char*, void*) {}

struct SynthDeleter {
    void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};
struct SettingsDeleter {
    void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};

// The message is unpacked from its low byte up: 0x643C90 is status 0x90 on channel 0 with data
// bytes 60 and 100, a note-on for key 60 at velocity 100. Other kinds of status are ignored.
void Send(fluid_synth_t* synth, uint32_t message)
{
    const int status = int(message & 0xF0), channel = int(message & 0x0F);
    const int d1 = int((message >> 8) & 0x7F), d2 = int((message >> 16) & 0x7F);
    switch (status) {
    case 0x90:
        // By MIDI convention a note-on with velocity 0 means note-off.
        if (d2 > 0)
            fluid_synth_noteon(synth, channel, d1, d2);
        else
            fluid_synth_noteoff(synth, channel, d1);
        break;
    case 0x80: fluid_synth_noteoff(synth, channel, d1); break;
    case 0xC0: fluid_synth_program_change(synth, channel, d1); break;
    case 0xB0: fluid_synth_cc(synth, channel, d1, d2); break;
    default: break;
    }
}

} // namespace

QString FindGeneralMidiSoundFont()
{
    const QString chosen = qEnvironmentVariable("QUAVELON_SOUNDFONT");
    if (!chosen.isEmpty() && QFileInfo(chosen).isFile())
        return chosen;
    for (const char* path : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                             "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/soundfonts/default.sf2"}) {
        if (QFileInfo(QString::fromLatin1(path)).isFile())
            return QString::fromLatin1(path);
    }
    return {};
}

bool RenderMidiMessages(const std::vector<MidiTimedMessage>& messages, uint32_t totalMs, uint32_t rate,
                        std::vector<int16_t>& samples, QString* error)
{
    samples.clear();
    const QString font = FindGeneralMidiSoundFont();
    if (font.isEmpty()) {
        if (error)
            *error = QStringLiteral("No MIDI device found");
        return false;
    }
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, QuietLog, nullptr);
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
    if (!settings) {
        if (error)
            *error = QStringLiteral("No MIDI device found");
        return false;
    }
    fluid_settings_setnum(settings.get(), "synth.sample-rate", double(std::clamp<uint32_t>(rate, 8000, 96000)));
    fluid_settings_setint(settings.get(), "synth.reverb.active", 0);
    fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
    // Declared after the settings so that it is destroyed before them: the synthesizer refers to
    // its settings for as long as it lives.
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
    if (!synth || fluid_synth_sfload(synth.get(), font.toLocal8Bit().constData(), 1) == FLUID_FAILED) {
        if (error)
            *error = QStringLiteral("No MIDI device found");
        return false;
    }
    // Widened to 64 bits before multiplying, since milliseconds times rate soon passes 32 bits.
    // For 1000 ms at 22050 Hz this gives 1500 * 22050 / 1000 = 33075 samples.
    const uint64_t total = (uint64_t(totalMs) + kReleaseMs) * rate / 1000;
    try {
        samples.assign(size_t(total), 0);
    } catch (const std::bad_alloc&) {
        if (error)
            *error = QStringLiteral("Memory error");
        return false;
    }
    std::vector<int16_t> stereo;
    uint64_t done = 0;
    size_t next = 0;
    while (done < total) {
        // Every message due at or before this sample is sent, then the stretch up to the next one rendered.
        while (next < messages.size() && uint64_t(messages[next].ms) * rate / 1000 <= done)
            Send(synth.get(), messages[next++].message);
        uint64_t until = total;
        if (next < messages.size())
            until = std::min<uint64_t>(total, uint64_t(messages[next].ms) * rate / 1000);
        // Long stretches are cut so that the stereo buffer stays small: 11025 samples to the next
        // message are rendered as 4096, 4096 and 2833. The lower bound of 1 keeps the loop moving.
        const int length = int(std::clamp<uint64_t>(until - done, 1, 4096));
        stereo.assign(size_t(length) * 2, 0);
        // Both channels go into one buffer, left at even and right at odd positions.
        fluid_synth_write_s16(synth.get(), length, stereo.data(), 0, 2, stereo.data(), 1, 2);
        for (int i = 0; i < length && done + uint64_t(i) < total; ++i)
            samples[size_t(done) + size_t(i)] =
                int16_t(std::clamp((int(stereo[size_t(2 * i)]) + int(stereo[size_t(2 * i + 1)])) / 2, -32767, 32767));
        done += uint64_t(length);
    }
    return true;
}

} // namespace qv
