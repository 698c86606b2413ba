// fo_midi <in.wav> <out.mid> [Rule=Last|2/3|Average|Marker] [Measure=ms] [Octave=k] [Tempo=%]
//         [Instrument=program] [Volume=0..100]
// Writes the notes of a WAVE file's Fo as a MIDI file: the Fo (spectral comb over the whole sound)
// and intensity of every analysis frame stand for the pane's columns, one column per frame, and
// the notes are cut in measures as the MIDI page cuts them. Prints the notes, one per line
// ("key<TAB>velocity<TAB>duration ms<TAB>name").
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QCoreApplication>

#include "bench/tool_sound.h"
#include "synthesis/midi_file.h"
#include "synthesis/midi_notes.h"

// Turns the Fo track of one sound into notes and saves them as MIDI. Settings are parsed first, so
// a bad one ends the run with code 2 before the sound is loaded. The comb pass then fills the
// buffer's frame records, whose Fo and intensity become the columns that the note builder cuts
// into measures. Notes are printed only once the file has been saved; a failure in loading,
// analysis, building or saving returns 1.
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: fo_midi <in.wav> <out.mid> [Rule=Last|2/3|Average|Marker] [Measure=ms] "
                             "[Octave=k] [Tempo=%%] [Instrument=program] [Volume=0..100]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    MIDINOTESETTINGS settings;
    MIDIPLAYSETTINGS play;
    for (int a = 3; a < argc; ++a) {
        const char* eq = std::strchr(argv[a], '=');
        // Without '=' the whole argument is the name and the value is empty, which atoi reads as
        // 0: a bare "Measure" becomes 5.
        const std::string name = eq ? std::string(argv[a], size_t(eq - argv[a])) : std::string(argv[a]);
        const std::string value = eq ? std::string(eq + 1) : std::string();
        if (name == "Rule") {
            const char* rules[] = {"Last", "2/3", "Average", "Marker"};
            // The rule is the matching name's index, so "2/3" gives 1; -1 survives only when
            // nothing matches.
            settings.rule = -1;
            for (int r = 0; r < 4; ++r)
                if (value == rules[r])
                    settings.rule = r;
            if (settings.rule < 0) {
                std::fprintf(stderr, "fo_midi: unknown rule %s\n", value.c_str());
                return 2;
            }
        } else if (name == "Measure") {
            // Clamping happens on the signed number, before the cast, so -20 becomes 5 instead of
            // wrapping to a huge unsigned value.
            settings.measure = uint32_t(std::clamp(std::atoi(value.c_str()), 5, 2000));
        } else if (name == "Octave") {
            settings.octaveShift = std::clamp(std::atoi(value.c_str()), -5, 5);
        } else if (name == "Tempo") {
            play.tempo = uint32_t(std::clamp(std::atoi(value.c_str()), 10, 300));
        } else if (name == "Instrument") {
            play.instrument = std::clamp(std::atoi(value.c_str()), 0, 127);
        } else if (name == "Volume") {
            play.volume = uint32_t(std::clamp(std::atoi(value.c_str()), 0, 100));
        } else {
            std::fprintf(stderr, "fo_midi: unknown setting %s\n", argv[a]);
            return 2;
        }
    }

    CAudioBuffer buffer;
    TRACKINGSELECTION record;
    if (!LoadToolSound("fo_midi", argv[1], buffer, record))
        return 1;
    record.FZeroTracking = 0;
    buffer.SetAnalysisParams(record, 0);
    buffer.GetAnalysisParams(record);
    // The comb's voicing test takes this peak as its level reference, so it must be measured
    // before the Fo pass.
    buffer.ComputePeakLevel(0, buffer.m_nValidFrames);
    if (!buffer.ComputeFrameFZero(0, static_cast<int>(buffer.m_nValidFrames * buffer.m_nChannels))) {
        std::fprintf(stderr, "fo_midi: the analysis could not start\n");
        return 1;
    }
    MIDINOTESOURCE source;
    source.rate = buffer.m_nSampleRate;
    // A hop of 0 would keep the loop's bound from advancing and make the source's end 0.
    const uint32_t hop = std::max<uint32_t>(buffer.m_nHop, 1);
    const uint32_t n = buffer.m_nFrameSize;
    // Only frames lying wholly inside the sound count; the 64-bit product cannot wrap. With hop
    // 256, frame 1024 and 2000 samples, i runs from 0 to 3 (768 + 1024 = 1792), giving four
    // columns and an end of 1024.
    for (uint32_t i = 0; i < buffer.m_nFrameRecords && uint64_t(i) * hop + n <= buffer.m_nValidFrames; ++i) {
        const FRAMEITEM& r = buffer.m_pFrameRecords[i];
        source.columns.push_back({r.fo, r.intensity});
    }
    source.begin = 0;
    source.end = uint32_t(source.columns.size()) * hop;
    std::vector<MIDINOTE> notes;
    if (!BuildMidiNotes(source, settings, notes)) {
        std::fprintf(stderr, "fo_midi: no notes (the sound is shorter than a frame, or the measure shorter "
                             "than a frame step)\n");
        return 1;
    }
    QString error;
    if (!SaveMidiFile(QString::fromLocal8Bit(argv[2]), notes, play, &error)) {
        std::fprintf(stderr, "fo_midi: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    for (const MIDINOTE& note : notes)
        std::printf("%d\t%d\t%d\t%s\n", note.key, note.velocity, note.duration,
                    MidiKeyNameEnglish(note.key).toUtf8().constData());
    return 0;
}
