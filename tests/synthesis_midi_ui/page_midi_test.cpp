// The MIDI page over a steady voice: the notes follow the drawn Fo, the file holds them, the notes
// and every filter type play through the program's sound output (a file device here), and the
// filter controls keep their edges consistent.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include "app/ui/pane_paint_context.h"
#include "platform/message_box.h"
#include "platform/midi_synth.h"
#include "platform/wave_device.h"
#include "synthesis/band_filters.h"
#include "synthesis/ui/page_midi.h"
#include "tests/common/frame_fixture.h"

namespace {
constexpr int kRate = 22050;

class MidiPageTest : public DocFrameTest {
public:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1700, 1000));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1600, 1000));
        // One second of a 220 Hz voice.
        const QString sound = QDir(m_dir).filePath(QStringLiteral("voice.wav"));
        ASSERT_TRUE(testkit::WriteWave16(sound.toStdString(), testkit::HarmonicComplex(220.0, 1.0, kRate), kRate));
        QString path = sound;
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        Layers().SetDisplayRange(0, kRate);
        m_page = m_frame->GetPageAs<CPageMidi>(PAGE_MIDI);
        ASSERT_NE(m_page, nullptr);
        m_frame->SetActivePage(PAGE_MIDI);
        QApplication::processEvents();
        View().grab(); // the pane computes its columns as it paints
        qv::MessageLog::Clear();
        qv::MessageLog::StartRecording();
    }
    void TearDown() override
    {
        qv::MessageLog::StopRecording();
        qv::SelectOutputDevice(QString());
        DocFrameTest::TearDown();
    }
    template <class T>
    T* Child(const char* name)
    {
        return m_page->findChild<T*>(QString::fromLatin1(name));
    }
    // Routes the sound output into a WAVE file and returns its path.
    QString CaptureOutput(const QString& name)
    {
        const QString path = QDir(m_dir).filePath(name);
        qv::SelectOutputDevice(QStringLiteral("file:") + path);
        return path;
    }
    // The peak sample of a captured 16-bit WAVE file (the data after a 44-byte header).
    static int Peak(const QString& path, qsizetype* samples = nullptr)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray bytes = f.readAll();
        int peak = 0;
        for (qsizetype i = 44; i + 1 < bytes.size(); i += 2)
            peak = std::max(peak, std::abs(int(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8))));
        if (samples)
            *samples = (bytes.size() - 44) / 2;
        return peak;
    }

    CPageMidi* m_page = nullptr;
};
} // namespace

TEST_F(MidiPageTest, NotesOfTheShownFoByEveryRule)
{
    for (int rule : {MIDIRULE_LAST, MIDIRULE_TWO_THIRDS, MIDIRULE_AVERAGE, MIDIRULE_MARKER}) {
        m_page->m_nNoteRule = rule;
        m_page->m_nMeasure = 100;
        ASSERT_TRUE(m_page->BuildNotes()) << rule;
        ASSERT_EQ(m_page->m_notes.size(), 11u);
        // The voice's middle notes are A3 (key 57) whatever the rule.
        for (size_t i = 2; i < 8; ++i)
            EXPECT_EQ(m_page->m_notes[i].key, 57) << "rule " << rule << " note " << i;
    }
    // By marks: three marks give five entries.
    Doc().m_audio.SegmentationMarks = {{5000, 0, 0, -1, -1, 0}, {11000, 0, 0, -1, -1, 0}, {16000, 0, 0, -1, -1, 0}};
    m_page->m_bUseMarkers = 1;
    m_page->m_nNoteRule = MIDIRULE_AVERAGE;
    ASSERT_TRUE(m_page->BuildNotes());
    ASSERT_EQ(m_page->m_notes.size(), 5u);
    EXPECT_EQ(m_page->m_notes[1].key, 57);
    EXPECT_EQ(m_page->m_notes[1].duration, 6000 * 1000 / kRate);
}

TEST_F(MidiPageTest, SavedFileHoldsTheNotes)
{
    ASSERT_TRUE(m_page->BuildNotes());
    const QString path = QDir(m_dir).filePath(QStringLiteral("voice.mid"));
    ASSERT_TRUE(m_page->SaveMidiTo(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("MThd"));
    EXPECT_TRUE(bytes.contains(QByteArray("\x90\x39", 2))); // a note-on of key 57
    EXPECT_TRUE(bytes.contains(QByteArray("\x80\x39", 2))); // and its note-off
    // A file that cannot be written says so.
    EXPECT_FALSE(m_page->SaveMidiTo(QDir(m_dir).filePath(QStringLiteral("missing/voice.mid"))));
    EXPECT_TRUE(qv::MessageLog::Messages().contains(QStringLiteral("The MIDI could not be saved on disk!\nDisk full?")));
}

TEST_F(MidiPageTest, NotesPlayThroughTheSoundOutput)
{
    if (qv::FindGeneralMidiSoundFont().isEmpty())
        GTEST_SKIP() << "no General MIDI sound font installed";
    m_page->m_nMeasure = 200;
    Layers().SetDisplayRange(0, kRate / 2);
    View().grab();
    const QString out = CaptureOutput(QStringLiteral("notes.wav"));
    EXPECT_TRUE(m_page->PlayOrSaveMidi(false));
    EXPECT_EQ(m_page->m_bPlaying, 0);
    qsizetype samples = 0;
    EXPECT_GT(Peak(out, &samples), 300);
    EXPECT_GE(samples, qsizetype(kRate / 2));
}

TEST_F(MidiPageTest, EveryFilterTypePlays)
{
    m_page->m_nScope = 1; // the shown range
    Layers().SetDisplayRange(0, kRate / 4);
    for (int type : {FILTERDESIGN_PHASE, FILTERDESIGN_BUTTERWORTH, FILTERDESIGN_CHEBYSHEV, FILTERDESIGN_WHISPER}) {
        m_page->OnFilterType(type);
        m_page->OnPassType(FILTERPASS_BAND);
        m_page->m_nLowCutHz = 150;
        m_page->m_nHighCutHz = 3000;
        const QString out = CaptureOutput(QStringLiteral("filtered%1.wav").arg(type));
        EXPECT_TRUE(m_page->PlayFiltered()) << type;
        EXPECT_EQ(m_page->m_bFilteredPlayback, 0);
        qsizetype samples = 0;
        EXPECT_GT(Peak(out, &samples), 300) << type;
        EXPECT_GE(samples, qsizetype(kRate / 4) - 2048) << type;
    }
}

TEST_F(MidiPageTest, FilterControlsKeepTheirEdges)
{
    auto* low = Child<QSlider>("filterLow");
    auto* high = Child<QSlider>("filterHigh");
    ASSERT_TRUE(low && high);
    // High-pass: the upper edge goes to the Nyquist frequency.
    m_page->OnPassType(FILTERPASS_HIGH);
    EXPECT_EQ(m_page->m_nHighCutHz, uint32_t(kRate / 2));
    EXPECT_EQ(Child<QLabel>("filterHighLabel")->text(), QStringLiteral("High: 11025 Hz"));
    // Low-pass, preset 0: the lower edge goes to 0, the preset readout shows 137 Hz.
    m_page->m_nPresetIndex = 0;
    m_page->OnPassType(FILTERPASS_LOW);
    EXPECT_EQ(m_page->m_nLowCutHz, 0u);
    EXPECT_EQ(Child<QLabel>("filterPresetLabel")->text(), QStringLiteral("Lowpass freq: 137 Hz"));
    // Band-pass offers two presets.
    m_page->OnPassType(FILTERPASS_BAND);
    EXPECT_EQ(Child<QSlider>("filterPreset")->maximum(), 1);
    // The lower edge cannot pass the upper one.
    high->setValue(2000);
    low->setValue(5000);
    EXPECT_EQ(m_page->m_nLowCutHz, 2000u);
    EXPECT_EQ(low->value(), 2000);
    EXPECT_EQ(Child<QLabel>("filterLowLabel")->text(), QStringLiteral("Low: 2000 Hz"));
    // Order and ripple follow the type.
    m_page->OnFilterType(FILTERDESIGN_PHASE);
    EXPECT_FALSE(Child<QSpinBox>("filterOrder")->isEnabled());
    m_page->OnFilterType(FILTERDESIGN_CHEBYSHEV);
    EXPECT_TRUE(Child<QSpinBox>("filterOrder")->isEnabled());
    EXPECT_TRUE(Child<QSpinBox>("filterRipple")->isEnabled());
}

TEST_F(MidiPageTest, MarkersGreyTheMeasureAndPointerReadsTheNote)
{
    auto* markers = Child<QCheckBox>("midiMarkers");
    auto* measure = Child<QSpinBox>("midiMeasure");
    ASSERT_TRUE(markers && measure);
    markers->setChecked(true);
    EXPECT_FALSE(measure->isEnabled());
    markers->setChecked(false);
    EXPECT_TRUE(measure->isEnabled());

    m_page->ShowNoteAtPointer(kRate / 2);
    EXPECT_EQ(m_page->NoteEnglishText(), QStringLiteral("A  0"));
    EXPECT_EQ(m_page->NoteFrenchText(), QStringLiteral("La   0"));
}
