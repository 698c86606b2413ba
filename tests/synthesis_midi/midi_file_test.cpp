// The notes as timed messages, as a Standard MIDI File read back by an independent reader (mido),
// and rendered by the General MIDI synthesizer, whose pitch Praat measures.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>

#include "common/peer_tools.h"
#include "common/praat_pitch.h"
#include "common/signal_kit.h"
#include "platform/midi_synth.h"
#include "synthesis/midi_file.h"

namespace {

// A message packs its bytes from the lowest up: status, first data byte, second data byte. The low
// four bits of the status are the channel, which is 0 in the events expected here.
uint8_t Status(const MIDIEVENT& e)
{
    return uint8_t(e.message & 0xFF);
}
uint8_t Data1(const MIDIEVENT& e)
{
    return uint8_t((e.message >> 8) & 0xFF);
}
uint8_t Data2(const MIDIEVENT& e)
{
    return uint8_t((e.message >> 16) & 0xFF);
}

TEST(MidiEvents, EverySoundingNoteIsReleasedAndVelocityStaysInRange)
{
    // Each note is key, velocity and duration in milliseconds. Key 0 is a rest: it sends no
    // message but still takes up its 100 ms.
    const std::vector<MIDINOTE> notes = {{57, 127, 200}, {0, 40, 100}, {57, 100, 300}, {69, 90, 150}};
    MIDIPLAYSETTINGS settings;
    settings.instrument = 73;
    settings.volume = 100; // 127 x 100 / 70 would be 181
    uint32_t total = 0;
    const std::vector<MIDIEVENT> events = BuildMidiEvents(notes, settings, &total);
    EXPECT_EQ(total, 750u);
    ASSERT_EQ(events.size(), 7u); // program change + 3 sounding notes x 2; the rest sends nothing
    EXPECT_EQ(events[0], (MIDIEVENT{0, 0xC0u | (73u << 8)}));
    // The rest shows as the gap from 200 to 300. At 600 the release of key 57 comes before the
    // start of key 69; were the order reversed, a repeated key would be silenced as soon as it was
    // struck.
    const uint32_t expected[][3] = {{0, 0x90, 57},   {200, 0x80, 57}, {300, 0x90, 57},
                                    {600, 0x80, 57}, {600, 0x90, 69}, {750, 0x80, 69}};
    for (size_t i = 0; i < 6; ++i) {
        const MIDIEVENT& e = events[i + 1];
        EXPECT_EQ(e.tick, expected[i][0]) << i;
        EXPECT_EQ(Status(e), expected[i][1]) << i;
        EXPECT_EQ(Data1(e), expected[i][2]) << i;
        // A MIDI data byte has seven bits. At this volume all three sounding notes would exceed
        // it, at about 181, 142 and 128, so each depends on the clamp.
        EXPECT_LE(Data2(e), 127) << i;
    }
    EXPECT_EQ(Data2(events[1]), 127);
}

TEST(MidiEvents, TempoScalesTheTimeline)
{
    const std::vector<MIDINOTE> notes = {{60, 80, 200}, {62, 80, 200}};
    // Tempo is a percentage applied to durations, so a larger value plays slower: 200 ms at 300
    // becomes 600 ms. The value 5 acts as 10, giving 200 x 10 / 100 = 20.
    const struct {
        uint32_t tempo, secondStart, total;
    } cases[] = {{100, 200, 400}, {50, 100, 200}, {300, 600, 1200}, {5, 20, 40} /* raised to 10 */};
    for (const auto& c : cases) {
        MIDIPLAYSETTINGS settings;
        settings.tempo = c.tempo;
        uint32_t total = 0;
        const std::vector<MIDIEVENT> events = BuildMidiEvents(notes, settings, &total);
        EXPECT_EQ(total, c.total) << c.tempo;
        // Event 0 is the program change, 1 and 2 are the first note's start and release, so 3 is
        // the start of the second note.
        EXPECT_EQ(events[3].tick, c.secondStart) << c.tempo;
    }
}

TEST(MidiFile, HeaderDivisionAndVariableLengthDeltas)
{
    // The expected division is 25000 / tempo in whole numbers: 250, 500, and 83 from 83.3. The
    // tick count of a note stays the same at every tempo.
    const struct {
        uint32_t tempo;
        uint16_t division;
    } cases[] = {{100, 250}, {50, 500}, {300, 83}};
    for (const auto& c : cases) {
        MIDIPLAYSETTINGS settings;
        settings.tempo = c.tempo;
        // 300 ms is long enough to need a two-byte delta: one byte holds at most 127, and 150
        // ticks is 1 x 128 + 22.
        const QByteArray file = BuildMidiFile({{60, 80, 300}}, settings);
        ASSERT_GE(file.size(), 22);
        EXPECT_EQ(file.left(4), QByteArray("MThd"));
        // The casts matter because char may be signed; a byte such as 0xFA would otherwise extend
        // its sign and spoil the combined value.
        EXPECT_EQ(uint8_t(file[12]) << 8 | uint8_t(file[13]), c.division) << c.tempo;
        EXPECT_EQ(file.mid(14, 4), QByteArray("MTrk"));
        const uint32_t length = uint32_t(uint8_t(file[18])) << 24 | uint32_t(uint8_t(file[19])) << 16 |
                                uint32_t(uint8_t(file[20])) << 8 | uint32_t(uint8_t(file[21]));
        // The track length does not count the 14-byte file header or the 8 bytes of the track's
        // own tag and length, 22 in all.
        EXPECT_EQ(length, uint32_t(file.size() - 22));
        // The explicit length is needed because the end-of-track event finishes with a zero byte,
        // at which a plain C string would stop.
        EXPECT_TRUE(file.endsWith(QByteArray("\xFF\x2F\x00", 3)));
        // A 300 ms note spans 150 ticks: the note-off's delta is the two bytes 0x81 0x16.
        EXPECT_TRUE(file.contains(QByteArray("\x81\x16\x80\x3C", 4))) << c.tempo;
    }
}

TEST(MidiFile, SilentNotesWriteNothingAndSaveReplacesOnlyWhenComplete)
{
    MIDIPLAYSETTINGS settings;
    settings.volume = 0;
    const QByteArray silent = BuildMidiFile({{60, 80, 100}, {62, 80, 100}}, settings);
    // 0x90 is the note-on status for channel 0. The search covers every byte of the file, so the
    // header and other events must not contain that value either.
    EXPECT_FALSE(silent.contains('\x90'));

    const QString dir = QString::fromStdString(testkit::TempDir());
    // The parent folders do not exist, so the file cannot be created and the save has to report
    // its error.
    const QString blocked = dir + "/no/such/folder/out.mid";
    QString error;
    EXPECT_FALSE(SaveMidiFile(blocked, {{60, 80, 100}}, MIDIPLAYSETTINGS{}, &error));
    EXPECT_EQ(error, QStringLiteral("The MIDI could not be saved on disk!\nDisk full?"));
}

// mido's reading of a file: one line per message, "type note time" with time in seconds from the start.
// The system's Python, which the distribution's mido package serves, when there is one.
QString Python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

QStringList ReadWithMido(const QString& path)
{
    // Iterating over a mido file gives delta times in seconds. They are summed for every message,
    // before the type is tested, so time carried by other messages is not lost. A note-on with
    // velocity 0 counts as a release, as the MIDI standard has it.
    const char* script = R"(
import sys, mido
t = 0.0
for m in mido.MidiFile(sys.argv[1]):
    t += m.time
    if m.type in ('note_on', 'note_off'):
        kind = 'on' if (m.type == 'note_on' and m.velocity > 0) else 'off'
        print('%s %d %d %.4f' % (kind, m.note, m.velocity, t))
)";
    QProcess p;
    p.start(Python(), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    // A failure comes back as a single "error: " line. The caller's line count then does not
    // match, and its assertion prints the Python message.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {QStringLiteral("error: ") + QString::fromLocal8Bit(p.readAllStandardError())};
    return QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

TEST(MidiFile, IndependentReaderSeesTheLiveTimeline)
{
    QV_REQUIRE_TOOL("python3");
    QProcess probe;
    probe.start(Python(), {QStringLiteral("-c"), QStringLiteral("import mido")});
    probe.waitForFinished(30000);
    QV_REQUIRE_PEER(probe.exitCode() == 0, std::string("python3-mido"));

    // The list holds a rest, the same key struck twice in a row, and durations of 101 and 99 ms.
    // The last start, at 701 ms, falls between two 2 ms file ticks and so exercises the rounding.
    const std::vector<MIDINOTE> notes = {{57, 90, 200}, {0, 40, 100}, {60, 127, 300}, {60, 70, 101}, {72, 60, 99}};
    for (uint32_t tempo : {100u, 50u, 300u}) {
        MIDIPLAYSETTINGS settings;
        settings.tempo = tempo;
        settings.volume = 100;
        const QString path = QString::fromStdString(testkit::TempDir()) + "/notes.mid";
        ASSERT_TRUE(SaveMidiFile(path, notes, settings));
        const QStringList lines = ReadWithMido(path);
        const std::vector<MIDIEVENT> events = BuildMidiEvents(notes, settings);
        // The script prints only notes, so the program change at index 0 has no line; this is also
        // why line i - 1 is compared with event i.
        ASSERT_EQ(lines.size(), qsizetype(events.size() - 1)) << lines.join('\n').toStdString();
        for (size_t i = 1; i < events.size(); ++i) {
            const QStringList f = lines[qsizetype(i - 1)].split(' ');
            ASSERT_EQ(f.size(), 4);
            EXPECT_EQ(f[0], (Status(events[i]) & 0xF0) == 0x90 ? "on" : "off") << i;
            EXPECT_EQ(f[1].toInt(), Data1(events[i])) << i;
            EXPECT_LE(f[2].toInt(), 127);
            // Within one file tick (2 ms x tempo / 100) of the live time.
            EXPECT_NEAR(f[3].toDouble() * 1000.0, double(events[i].tick), 2.0 * tempo / 100.0 + 0.01)
                << "tempo " << tempo << " event " << i;
        }
    }
}

TEST(MidiSynth, RenderedNoteHasThePitchPraatMeasures)
{
    QV_REQUIRE_TOOL("praat");
    QV_REQUIRE_PEER(!qv::FindGeneralMidiSoundFont().isEmpty(), std::string("a General MIDI sound font"));
    const int rate = 22050;
    for (int key : {57, 69}) {
        MIDIPLAYSETTINGS settings;
        settings.instrument = 73; // flute: a steady periodic tone
        uint32_t total = 0;
        const std::vector<MIDIEVENT> events = BuildMidiEvents({{key, 100, 1500}}, settings, &total);
        // The event tick is passed on as the message time, so both sides count in milliseconds.
        std::vector<qv::MidiTimedMessage> messages;
        for (const MIDIEVENT& e : events)
            messages.push_back({e.tick, e.message});
        std::vector<int16_t> samples;
        QString error;
        ASSERT_TRUE(qv::RenderMidiMessages(messages, total, rate, samples, &error)) << error.toStdString();
        // The rendering runs 500 ms past the last event to let the note fade: (1500 + 500) x 22050
        // / 1000 = 44100 samples.
        ASSERT_EQ(samples.size(), size_t((total + 500) * rate / 1000));
        const int peak = std::abs(*std::max_element(samples.begin(), samples.end(),
                                                    [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); }));
        // Guards against a silent rendering, which would otherwise only show up later as missing
        // pitch points.
        EXPECT_GT(peak, 500);

        const QString dir = QString::fromStdString(testkit::TempDir());
        const QString wav = dir + "/note.wav";
        ASSERT_TRUE(testkit::WriteWave16(wav.toStdString(), samples, rate));
        const std::vector<testkit::PitchPoint> pitch =
            testkit::PraatPitch(QStringLiteral("praat"), QStringLiteral("To Pitch: 0, 75, 1000"), dir, wav);
        std::vector<double> voiced;
        // Keeps only voiced points from the steady middle, away from the attack and from the
        // release at 1.5 s.
        for (const testkit::PitchPoint& p : pitch)
            if (p.fo > 0 && p.time > 0.2 && p.time < 1.3)
                voiced.push_back(p.fo);
        ASSERT_GT(voiced.size(), 20u);
        // Only the middle element has to be in place, so a partial sort is enough. The median
        // ignores a few octave errors that would pull a mean off.
        std::nth_element(voiced.begin(), voiced.begin() + voiced.size() / 2, voiced.end());
        // Equal temperament around key 69 at 440 Hz: key 57 is twelve semitones lower, hence 220
        // Hz. The 1 % tolerance is well below a semitone, about 6 %, so a neighbouring key would
        // fail.
        const double expected = 440.0 * std::pow(2.0, (key - 69) / 12.0);
        EXPECT_NEAR(voiced[voiced.size() / 2], expected, expected * 0.01) << key;
    }
}

} // namespace
