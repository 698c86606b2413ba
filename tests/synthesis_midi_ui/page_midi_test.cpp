// The MIDI page over a steady voice: the notes follow the drawn Fo, the file holds them, the notes
// and every filter type play through the program's sound output (a file device here), and the
// filter controls keep their edges consistent.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>

#include "app/time_format.h"
#include "app/ui/pane_paint_context.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "platform/message_box.h"
#include "platform/midi_synth.h"
#include "platform/profile.h"
#include "platform/wave_device.h"
#include "synthesis/band_filters.h"
#include "synthesis/ui/dtw_morph.h"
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
    // The Filtering group (2595) unfolded, as a click on its title does: folded, its controls are
    // disabled.
    void OpenFiltering()
    {
        auto* group = Child<QGroupBox>("IDC_2595");
        ASSERT_NE(group, nullptr);
        if (!group->isChecked())
            group->setChecked(true);
    }
    // The filter type and pass type radios of the Filtering group.
    void ChooseFilterType(int type)
    {
        OpenFiltering();
        const char* names[] = {"filterPhase", "filterButterworth", "filterChebyshev", "filterWhisper"};
        auto* radio = Child<QAbstractButton>(names[type]);
        ASSERT_NE(radio, nullptr) << type;
        ASSERT_TRUE(radio->isEnabled()) << type;
        radio->click();
    }
    void ChoosePassType(int pass)
    {
        OpenFiltering();
        const char* names[] = {"passLow", "passBand", "passHigh"};
        auto* radio = Child<QAbstractButton>(names[pass]);
        ASSERT_NE(radio, nullptr) << pass;
        ASSERT_TRUE(radio->isEnabled()) << pass;
        radio->click();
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
        ChooseFilterType(type);
        ChoosePassType(FILTERPASS_BAND);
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

// Of a stereo sound, every filter type plays the analysed channel, the one the resynthesis reads:
// with a 500 Hz tone on the right and silence on the left, the tone is heard with the right channel
// analysed and nothing with the left one.
TEST_F(MidiPageTest, EveryFilterTypePlaysTheAnalysedChannel)
{
    const QString sound = QDir(m_dir).filePath(QStringLiteral("stereo.wav"));
    ASSERT_TRUE(testkit::WriteWave16(
        sound.toStdString(), testkit::Interleave(testkit::Silence(0.5, kRate), testkit::Sine(500.0, 0.5, kRate, 6000.0)),
        kRate, 2));
    QString path = sound;
    ASSERT_TRUE(Doc().OpenSoundByPath(path));
    auto* whole = Child<QAbstractButton>("scopeBuffer");
    auto* play = Child<QPushButton>("filterPlay");
    ASSERT_TRUE(whole && play);
    for (int type : {FILTERDESIGN_PHASE, FILTERDESIGN_BUTTERWORTH, FILTERDESIGN_CHEBYSHEV}) {
        ChooseFilterType(type);
        ChoosePassType(FILTERPASS_BAND);
        whole->click();
        Child<QSlider>("filterHigh")->setValue(3000);
        Child<QSlider>("filterLow")->setValue(150);
        for (uint32_t channel : {0u, 1u}) {
            Doc().m_audio.m_nAnalysisChannel = channel;
            const QString out = CaptureOutput(QStringLiteral("channel%1_%2.wav").arg(type).arg(channel));
            play->click();
            if (channel == 1)
                EXPECT_GT(Peak(out), 2000) << type;
            else
                EXPECT_LT(Peak(out), 100) << type;
        }
    }
}

TEST_F(MidiPageTest, FilterControlsKeepTheirEdges)
{
    auto* low = Child<QSlider>("filterLow");
    auto* high = Child<QSlider>("filterHigh");
    ASSERT_TRUE(low && high);
    // High-pass: the upper edge goes to the Nyquist frequency.
    ChoosePassType(FILTERPASS_HIGH);
    EXPECT_EQ(m_page->m_nHighCutHz, uint32_t(kRate / 2));
    EXPECT_EQ(Child<QLabel>("filterHighLabel")->text(), QStringLiteral("High: 11025 Hz"));
    // Low-pass, preset 0: the lower edge goes to 0, the preset readout shows 137 Hz.
    m_page->m_nPresetIndex = 0;
    ChoosePassType(FILTERPASS_LOW);
    EXPECT_EQ(m_page->m_nLowCutHz, 0u);
    EXPECT_EQ(Child<QLabel>("filterPresetLabel")->text(), QStringLiteral("Lowpass freq: 137 Hz"));
    // Band-pass offers two presets.
    ChoosePassType(FILTERPASS_BAND);
    EXPECT_EQ(Child<QSlider>("filterPreset")->maximum(), 1);
    // The lower edge cannot pass the upper one.
    high->setValue(2000);
    low->setValue(5000);
    EXPECT_EQ(m_page->m_nLowCutHz, 2000u);
    EXPECT_EQ(low->value(), 2000);
    EXPECT_EQ(Child<QLabel>("filterLowLabel")->text(), QStringLiteral("Low: 2000 Hz"));
    // Order and ripple follow the type.
    ChooseFilterType(FILTERDESIGN_PHASE);
    EXPECT_FALSE(Child<QSpinBox>("filterOrder")->isEnabled());
    ChooseFilterType(FILTERDESIGN_CHEBYSHEV);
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

namespace {
// The width of a widget left after every parent's clipping, in the horizontal only (the bottom of a
// tall page may lie below the window without hiding any caption's end).
int VisibleWidth(QWidget* w)
{
    const QWidget* top = w->window();
    int left = w->mapTo(top, QPoint(0, 0)).x(), right = left + w->width();
    for (QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget()) {
        const int x = p->mapTo(top, QPoint(0, 0)).x();
        left = std::max(left, x);
        right = std::min(right, x + p->width());
    }
    right = std::min(right, top->width());
    return std::max(0, right - left);
}

void SelectSamples(CQuavelonView& view, uint32_t begin, uint32_t end)
{
    view.m_nSelectionBegin = begin;
    view.m_nSelectionEnd = end;
    view.m_bSelectionActive = 1;
    view.UpdateSelectionRect();
}
} // namespace

TEST_F(MidiPageTest, EveryCaptionShowsInTheSetupBar)
{
    // The page as the sheet shows it: no radio, check or button is narrower than its caption.
    ASSERT_TRUE(m_page->isVisible());
    m_page->findChild<QGroupBox*>(QStringLiteral("IDC_2593"))->setChecked(true);
    m_page->ShowGroup(0, true);
    m_page->ShowGroup(1, true);
    QApplication::processEvents();
    int checked = 0;
    for (QAbstractButton* b : m_page->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->text().isEmpty())
            continue;
        ++checked;
        // What is seen of the button, after every parent's clipping, holds its caption (and the
        // indicator of a radio or check box).
        const int caption =
            b->fontMetrics().horizontalAdvance(b->text()) + (qobject_cast<QPushButton*>(b) ? 0 : 16);
        EXPECT_GE(VisibleWidth(b), caption) << b->text().toStdString();
    }
    EXPECT_GT(checked, 30);
}

TEST_F(MidiPageTest, GroupsFoldAndRememberTheirState)
{
    auto* midi = m_page->findChild<QGroupBox*>(QStringLiteral("IDC_2593"));
    auto* filtering = m_page->findChild<QGroupBox*>(QStringLiteral("IDC_2595"));
    ASSERT_TRUE(midi && filtering);
    m_page->ShowGroup(0, true);
    m_page->ShowGroup(1, true);
    QApplication::processEvents();
    ASSERT_TRUE(Child<QSlider>("midiTempo")->isVisible());
    midi->setChecked(false); // the user folds the group by its title
    QApplication::processEvents();
    EXPECT_FALSE(Child<QSlider>("midiTempo")->isVisible());
    EXPECT_TRUE(midi->isVisible());
    EXPECT_EQ(m_page->m_bMidiGroupOpen, 0);
    EXPECT_EQ(qv::Profile::GetInt(QStringLiteral("Midi"), QStringLiteral("Midi"), -1), 0);
    EXPECT_TRUE(Child<QSlider>("filterLow")->isVisible());
    filtering->setChecked(false);
    EXPECT_EQ(qv::Profile::GetInt(QStringLiteral("Midi"), QStringLiteral("Filter"), -1), 0);
    // Entering the page again keeps both folded; unfolding brings the controls back.
    m_page->UpdateData(false);
    QApplication::processEvents();
    EXPECT_FALSE(Child<QSlider>("midiTempo")->isVisible());
    EXPECT_FALSE(Child<QSlider>("filterLow")->isVisible());
    midi->setChecked(true);
    QApplication::processEvents();
    EXPECT_TRUE(Child<QSlider>("midiTempo")->isVisible());
    EXPECT_EQ(qv::Profile::GetInt(QStringLiteral("Midi"), QStringLiteral("Midi"), -1), 1);
}

TEST_F(MidiPageTest, DynamicFilteringStreamsAndDisablesSave)
{
    auto* dynamic = Child<QCheckBox>("filterDynamic");
    auto* save = Child<QPushButton>("filterSave");
    ASSERT_TRUE(dynamic && save);
    dynamic->setChecked(true);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(m_page->SaveFiltered());
    // Streamed, the band-passed sound plays to its end.
    m_page->m_nScope = 1;
    Layers().SetDisplayRange(0, kRate / 2);
    ChooseFilterType(FILTERDESIGN_PHASE);
    ChoosePassType(FILTERPASS_BAND);
    m_page->m_nLowCutHz = 150;
    m_page->m_nHighCutHz = 3000;
    const QString out = CaptureOutput(QStringLiteral("dynamic.wav"));
    EXPECT_TRUE(m_page->PlayFiltered());
    EXPECT_EQ(m_page->m_bFilteredPlayback, 0);
    qsizetype samples = 0;
    EXPECT_GT(Peak(out, &samples), 300);
    EXPECT_GE(samples, qsizetype(kRate / 2) - 4096);
    dynamic->setChecked(false);
    EXPECT_TRUE(save->isEnabled());
}

TEST_F(MidiPageTest, FilteredSoundSavesWithTheImageBesideIt)
{
    m_page->m_nScope = 1;
    Layers().SetDisplayRange(0, kRate / 2);
    ChooseFilterType(FILTERDESIGN_BUTTERWORTH);
    ChoosePassType(FILTERPASS_BAND);
    m_page->m_nLowCutHz = 150;
    m_page->m_nHighCutHz = 3000;
    const QString path = QDir(m_dir).filePath(QStringLiteral("filtered.wav"));
    ASSERT_TRUE(m_page->SaveFilteredTo(path));
    EXPECT_GT(Peak(path), 300);
    // The panes' picture lies beside the sound, in one of the image formats.
    const QStringList images = QDir(m_dir).entryList({QStringLiteral("filtered.*")}, QDir::Files);
    EXPECT_EQ(images.size(), 2) << images.join(QLatin1Char(' ')).toStdString();
    // A folder that does not exist: a message, no file.
    EXPECT_FALSE(m_page->SaveFilteredTo(QDir(m_dir).filePath(QStringLiteral("missing/f.wav"))));
    EXPECT_FALSE(qv::MessageLog::Messages().isEmpty());
}

TEST_F(MidiPageTest, LockTakesTheSelectionForGenerateAndTheVoice)
{
    auto* generate = Child<QPushButton>("midiGenerate");
    ASSERT_TRUE(generate);
    EXPECT_FALSE(generate->isEnabled());
    SelectSamples(View(), kRate / 4, kRate / 2);
    // Without Ctrl the lock stores nothing.
    m_page->OnLock(true, false);
    EXPECT_EQ(m_page->m_nGrainEnd, 0u);
    EXPECT_FALSE(generate->isEnabled());
    m_page->OnLock(true, true);
    EXPECT_EQ(m_page->m_nGrainStart, uint32_t(kRate / 4));
    EXPECT_EQ(m_page->m_nGrainEnd, uint32_t(kRate / 2));
    EXPECT_TRUE(generate->isEnabled());
    const QString generated = CaptureOutput(QStringLiteral("generated.wav"));
    EXPECT_TRUE(m_page->PlayGenerated());
    qsizetype samples = 0;
    EXPECT_GT(Peak(generated, &samples), 300);
    EXPECT_GE(samples, qsizetype(kRate / 4) - 4096);

    // The voice over a wider selection, its grain from the locked range.
    SelectSamples(View(), 0, kRate);
    const QString voice = CaptureOutput(QStringLiteral("voice_out.wav"));
    EXPECT_TRUE(m_page->PlayMidiVoice());
    EXPECT_GT(Peak(voice, &samples), 300);
    EXPECT_GE(samples, qsizetype(kRate / 2));

    // A second Ctrl+Lock with a range stored clears it.
    m_page->OnLock(true, true);
    EXPECT_EQ(m_page->m_nGrainEnd, 0u);
    EXPECT_FALSE(generate->isEnabled());
    EXPECT_FALSE(m_page->PlayGenerated());
}

TEST_F(MidiPageTest, ToSyntheShowsTheSynthesisPage)
{
    auto* toSynthe = Child<QPushButton>("midiToSynthe");
    ASSERT_TRUE(toSynthe);
    toSynthe->click();
    EXPECT_EQ(m_frame->GetActivePageIndex(), int(PAGE_SYNTHE));
}

TEST_F(MidiPageTest, MorphCarriesTheAnnotationsOntoTheOtherWindow)
{
    // The same recording in a second window: every annotation lands where it was.
    CSplitFrame* second = m_frame->OpenSplitFrame();
    ASSERT_NE(second, nullptr);
    QString path = QDir(m_dir).filePath(QStringLiteral("voice.wav"));
    ASSERT_TRUE(second->GetDocument()->OpenSoundByPath(path));
    second->GetLayerView()->SetDisplayRange(0, kRate);
    CAudioBuffer& from = Doc().m_audio;
    from.SegmentationMarks = {{5000, 0, 0, -1, -1, 0}, {11000, 0, 0, -1, -1, 0}};
    from.m_highlights.resize(1);
    from.m_highlights[0].Name = QStringLiteral("H");
    from.m_highlights[0].StartIndex = 4000;
    from.m_highlights[0].EndIndex = 9000;
    TABLEITEM segment;
    segment.text = QStringLiteral("a");
    segment.start = QStringLiteral("0.250");
    segment.end = QStringLiteral("0.500");
    from.LayerTables[0].Add(segment);
    Layers().m_layerNames[0] = QStringLiteral("Words");
    Layers().m_layerShortNames[0] = QStringLiteral("W");
    Layers().Layer(0).Color = 0x123456;

    EXPECT_FALSE(OnMorphButton(m_split, nullptr));
    EXPECT_TRUE(
        qv::MessageLog::Messages().contains(QStringLiteral("Please define the source and target windows")));
    EXPECT_FALSE(OnMorphButton(m_split, m_split));
    EXPECT_TRUE(
        qv::MessageLog::Messages().contains(QStringLiteral("Source and destination windows are the same!")));

    ASSERT_TRUE(OnMorphButton(m_split, second));
    CAudioBuffer& to = second->GetDocument()->m_audio;
    ASSERT_EQ(to.SegmentationMarks.size(), 2u);
    EXPECT_EQ(to.SegmentationMarks[0].position, 5000);
    EXPECT_EQ(to.SegmentationMarks[1].position, 11000);
    ASSERT_EQ(to.m_highlights.size(), 1u);
    EXPECT_EQ(to.m_highlights[0].StartIndex, 4000);
    EXPECT_EQ(to.m_highlights[0].EndIndex, 9000);
    ASSERT_EQ(to.LayerTables[0].GetSize(), 1);
    EXPECT_EQ(to.LayerTables[0][0].start, QStringLiteral("0.250"));
    EXPECT_EQ(to.LayerTables[0][0].end, QStringLiteral("0.500"));
    // The layer's properties came along, rank 0.
    CWaveView& pane = *second->GetLayerView();
    EXPECT_EQ(pane.m_layerNames[0], QStringLiteral("Words"));
    EXPECT_EQ(pane.m_layerShortNames[0], QStringLiteral("W"));
    EXPECT_EQ(pane.Layer(0).Color, 0x123456u);
    EXPECT_EQ(pane.Layer(0).Rank, 0);
    // The frames of the target's range were classified.
    EXPECT_FALSE(to.m_segmentation.pauses.frameTypes.empty());
    EXPECT_TRUE(second->GetDocument()->IsModified());
}

// The edge a pass type makes the cut-off says so: "High cut" on the upper edge of a low-pass, "Low
// cut" on the lower edge of a high-pass; a band-pass names its edges "Low" and "High".
TEST_F(MidiPageTest, CutOffEdgesAreLabelledByThePassType)
{
    m_page->m_nLowCutHz = 300;
    m_page->m_nHighCutHz = 3000;
    ChoosePassType(FILTERPASS_LOW);
    EXPECT_EQ(Child<QLabel>("filterHighLabel")->text(), QStringLiteral("High cut: 3000 Hz"));
    EXPECT_EQ(Child<QLabel>("filterLowLabel")->text(), QStringLiteral("Low: 0 Hz"));
    ChoosePassType(FILTERPASS_BAND);
    Child<QSlider>("filterLow")->setValue(400);
    EXPECT_EQ(Child<QLabel>("filterLowLabel")->text(), QStringLiteral("Low: 400 Hz"));
    EXPECT_EQ(Child<QLabel>("filterHighLabel")->text(), QStringLiteral("High: 3000 Hz"));
    ChoosePassType(FILTERPASS_HIGH);
    EXPECT_EQ(Child<QLabel>("filterLowLabel")->text(), QStringLiteral("Low cut: 400 Hz"));
    EXPECT_EQ(Child<QLabel>("filterHighLabel")->text(), QStringLiteral("High: 11025 Hz"));
}

// The cursor readouts show the cursor's time and the edges of the window around it, which stay on
// the sound; the scroll bars move a locked cursor, widen the window and copy it into the locked range
// that "Generate" plays; the layer pane's pointer moves the cursor too.
TEST_F(MidiPageTest, CursorWindowReadoutsAndItsScrollBars)
{
    auto* before = Child<QLabel>("IDC_1897");
    auto* at = Child<QLabel>("IDC_1898");
    auto* after = Child<QLabel>("IDC_1899");
    auto* cursorBar = Child<QScrollBar>("IDC_1896");
    auto* percentBar = Child<QScrollBar>("IDC_1894");
    auto* valueBar = Child<QScrollBar>("IDC_1895");
    ASSERT_TRUE(before && at && after && cursorBar && percentBar && valueBar);
    ASSERT_NE(Child<QFrame>("IDC_1893"), nullptr);
    const auto time = [](uint32_t s) { return CQuavelonDocFormats::ShowCursorTime(s, kRate, 0, false); };
    // The scroll bars as the page set them: the whole sound, the window percent, the reversed value.
    EXPECT_EQ(cursorBar->maximum(), kRate);
    EXPECT_EQ(percentBar->value(), 160);
    EXPECT_EQ(valueBar->value(), 400);
    const uint32_t a = m_page->WindowHalfWidth();
    ASSERT_GT(a, 0u);
    ASSERT_LT(a, uint32_t(kRate / 4));

    m_page->ShowCursorPosition(kRate / 2);
    EXPECT_EQ(at->text(), time(kRate / 2));
    EXPECT_EQ(before->text(), time(kRate / 2 - a));
    EXPECT_EQ(after->text(), time(kRate / 2 + a));
    // At the ends the window stops at the cursor.
    m_page->ShowCursorPosition(0);
    EXPECT_EQ(before->text(), time(0));
    m_page->ShowCursorPosition(kRate - 1);
    EXPECT_EQ(after->text(), time(kRate - 1));

    // The cursor bar locks the cursor and the window around it; Lock then holds the readout there.
    auto* generate = Child<QPushButton>("midiGenerate");
    cursorBar->setValue(8000);
    EXPECT_EQ(m_page->m_nLockedCursor, 8000u);
    EXPECT_EQ(m_page->m_nGrainStart, 8000u - a);
    EXPECT_EQ(m_page->m_nGrainEnd, 8000u + a);
    EXPECT_TRUE(generate->isEnabled());
    m_page->m_bLock = 1;
    m_page->ShowCursorPosition(100);
    EXPECT_EQ(at->text(), time(8000));
    // Twice the percent, twice the window.
    percentBar->setValue(320);
    EXPECT_EQ(m_page->m_nWindowPercent, 320);
    EXPECT_NEAR(double(m_page->m_nGrainEnd - m_page->m_nGrainStart), 4.0 * a, 4.0);
    m_page->m_bLock = 0;
    valueBar->setValue(300);
    EXPECT_EQ(m_page->m_nWindowValue, 200);

    // The layer pane's pointer over the middle of the strip.
    Layers().SetDisplayRange(0, kRate);
    const QRect strip = Layers().m_geometry.Strip();
    ASSERT_GT(strip.width(), 0);
    const QPoint middle(strip.left() + strip.width() / 2, strip.center().y());
    EXPECT_FALSE(static_cast<CLayerPaneHooks*>(m_page)->OnLayerMouseMove(
        Layers(), PaneMouseEvent{middle, {}, Qt::NoButton, Qt::NoButton, {}}));
    EXPECT_EQ(m_page->m_bCursorSet, 1);
    EXPECT_NEAR(double(m_page->m_nCursorSample), kRate / 2.0, kRate / double(strip.width()) + 1);
    EXPECT_EQ(at->text(), time(m_page->m_nCursorSample));
}

// The transfer computes both spectra alike: the source takes the target's FFT order, and identical
// recordings still transfer unchanged.
TEST_F(MidiPageTest, MorphGivesTheSourceTheTargetsFftOrder)
{
    CSplitFrame* second = m_frame->OpenSplitFrame();
    ASSERT_NE(second, nullptr);
    QString path = QDir(m_dir).filePath(QStringLiteral("voice.wav"));
    ASSERT_TRUE(second->GetDocument()->OpenSoundByPath(path));
    second->GetLayerView()->SetDisplayRange(0, kRate);
    CAudioBuffer& to = second->GetDocument()->m_audio;
    to.m_nFrameSizeLog2 = 10;
    to.m_nFrameSize = 1024;
    CAudioBuffer& from = Doc().m_audio;
    from.m_nFrameSizeLog2 = 9;
    from.m_nFrameSize = 512;
    from.SegmentationMarks = {{7000, 0, 0, -1, -1, 0}};
    ASSERT_TRUE(OnMorphButton(m_split, second));
    EXPECT_EQ(from.m_nFrameSizeLog2, 10u);
    EXPECT_EQ(from.m_nFrameSize, 1024u);
    EXPECT_EQ(to.m_nFrameSizeLog2, 10u);
    ASSERT_EQ(to.SegmentationMarks.size(), 1u);
    EXPECT_EQ(to.SegmentationMarks[0].position, 7000);
}
