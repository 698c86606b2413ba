// The Synthesis page with its analysis pane, as the user drives them: parameter segments drawn with
// the keys and reshaped with the mouse over a sound of known Fo, the marks the page keeps apart
// from the document's own, the automatic generation and the commands that need the resynthesis.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <cmath>

#include "app/ui/link_registry.h"
#include "app/ui/pane_paint_context.h"
#include "audio_io/ui/resynthesis_playback_service.h"
#include "lessons/language_lab_link.h"
#include "synthesis/resynthesis.h"
#include "synthesis/resynthesis_service.h"
#include "synthesis/ui/page_synthe.h"
#include "synthesis/ui/spectro_image_filter.h"
#include "tests/common/frame_fixture.h"

namespace {
constexpr int kRate = 22050;

class SynthesisPageTest : public DocFrameTest {
public:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1700, 1000));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1600, 1000));
        // Two seconds of a 200 Hz voice.
        const QString sound = QDir(m_dir).filePath(QStringLiteral("voice.wav"));
        ASSERT_TRUE(testkit::WriteWave16(sound.toStdString(), testkit::HarmonicComplex(200.0, 2.0, kRate), kRate));
        QString path = sound;
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        Layers().SetDisplayRange(0, 2 * kRate);
        m_page = m_frame->GetPageAs<CPageSynthe>(PAGE_SYNTHE);
        ASSERT_NE(m_page, nullptr);
        qv::MessageLog::Clear();
        qv::MessageLog::StartRecording();
    }
    void TearDown() override
    {
        qv::MessageLog::StopRecording();
        CPageSynthe::SetNucleusDetector({});
        DocFrameTest::TearDown();
    }
    void Enter()
    {
        m_frame->SetActivePage(PAGE_SYNTHE);
        QApplication::processEvents();
        ASSERT_EQ(CSetupPage::Active(), m_page);
        Paint();
    }
    QImage Paint() { return View().grab().toImage(); }

    // Client point of a sample at an Fo.
    QPoint At(uint32_t sample, int fo)
    {
        const PaneGeometry& g = View().Geometry();
        uint32_t begin = 0, end = 0;
        View().GetDisplayRange(begin, end);
        const PanePaintContext context{&g, &View(), begin, end, Doc().m_audio.m_nSampleRate, Doc().m_audio.FZeroMax};
        return {View().SampleToPixel(sample) + g.LeftMargin - g.ScrollOffset, FZeroToY(context.Axes(0), fo)};
    }
    void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint p, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent e(type, QPointF(p), View().mapToGlobal(QPointF(p)), button, buttons, mods);
        QApplication::sendEvent(&View(), &e);
    }
    void Move(QPoint p) { Mouse(QEvent::MouseMove, Qt::NoButton, p, Qt::NoButton); }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(&View(), &e);
    }
    void Drag(QPoint from, QPoint to)
    {
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, from, Qt::LeftButton);
        Mouse(QEvent::MouseMove, Qt::NoButton, (from + to) / 2 + QPoint(0, 1), Qt::LeftButton);
        Mouse(QEvent::MouseMove, Qt::NoButton, to, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, to, Qt::NoButton);
        Paint();
    }
    // B at a, move to b, B, move to c, N: a group of two Fo segments.
    void DrawGroup(QPoint a, QPoint b, QPoint c)
    {
        Move(a);
        Key(Qt::Key_B);
        Move(b);
        Key(Qt::Key_B);
        Move(c);
        Key(Qt::Key_N);
        Paint();
    }
    std::vector<SEGMENTITEM>& Segs() { return m_page->Segments(); }

    CPageSynthe* m_page = nullptr;
};

SEGMENTATION Mark(int32_t position, int32_t layer = -1)
{
    return {position, 0, 0, layer, -1, 0};
}
} // namespace

TEST_F(SynthesisPageTest, EnteringAndLeavingKeepTheDocumentsOwnMarks)
{
    CAudioBuffer& audio = Doc().m_audio;
    const std::vector<SEGMENTATION> own{Mark(1000), Mark(5000, 2)};
    audio.SegmentationMarks = own;
    m_page->m_synthesisSegments.marks = {Mark(7000), Mark(9000)};
    Enter();
    EXPECT_EQ(audio.SegmentationMarks, (std::vector<SEGMENTATION>{Mark(7000), Mark(9000)}));
    // A mark placed on the page is a synthesis mark; the data file sees it there.
    audio.SegmentationMarks.push_back(Mark(11000));
    EXPECT_EQ(m_page->SynthesisSegments().marks.size(), 3u);
    ASSERT_NE(m_page->DocumentOwnMarks(), nullptr);
    EXPECT_EQ(*m_page->DocumentOwnMarks(), own);
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    EXPECT_EQ(audio.SegmentationMarks, own);
    EXPECT_EQ(m_page->m_synthesisSegments.marks.size(), 3u);
    EXPECT_EQ(m_page->DocumentOwnMarks(), nullptr);
    // A second visit starts from the synthesis marks again and gives the document's back again.
    Enter();
    EXPECT_EQ(audio.SegmentationMarks.size(), 3u);
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    EXPECT_EQ(audio.SegmentationMarks, own);
    // Away from the page its segments are not drawn.
    Segs().push_back(SEGMENTITEM{.Type = SEGMENT_FZERO, .StartSampleIndex = 0, .EndSampleIndex = 100});
    EXPECT_EQ(m_page->SynthesisSegmentItems(), nullptr);
}

TEST_F(SynthesisPageTest, KeysDrawAGroupThatDelDeletesWhole)
{
    Enter();
    m_page->SelectType(SEGMENT_FZERO);
    DrawGroup(At(4410, 150), At(11025, 250), At(22050, 180));
    ASSERT_EQ(Segs().size(), 2u);
    EXPECT_EQ(Segs()[0].Start, 1);
    EXPECT_EQ(Segs()[1].Start, 0);
    EXPECT_NEAR(Segs()[0].StartValue, 150, 6);
    EXPECT_NEAR(Segs()[0].EndValue, 250, 6);
    EXPECT_NEAR(Segs()[1].EndValue, 180, 6);
    EXPECT_EQ(Segs()[0].EndSampleIndex, Segs()[1].StartSampleIndex);
    EXPECT_NEAR(Segs()[1].EndSampleIndex, 22050, 100);
    EXPECT_EQ(View().Creating, 0);
    EXPECT_EQ(m_page->m_nEditMode, 2);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(m_page->findChild<QTreeWidget*>(QStringLiteral("IDC_1325"))->topLevelItemCount(), 2);
    // Del with the pointer on the second removes both.
    Move((At(11025, 250) + At(22050, 180)) / 2);
    Key(Qt::Key_Delete);
    EXPECT_TRUE(Segs().empty());

    // Esc right after B leaves nothing.
    Move(At(4410, 150));
    Key(Qt::Key_B);
    ASSERT_EQ(Segs().size(), 1u);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Segs().empty());
    EXPECT_EQ(View().Creating, 0);
}

TEST_F(SynthesisPageTest, KeyboardTimeSegmentOwesNothingToThePreviousSegment)
{
    Enter();
    m_page->SelectType(SEGMENT_FZERO);
    DrawGroup(At(4410, 150), At(8820, 250), At(13230, 180));
    Segs()[1].Color = 0x010203;
    Segs()[1].Width = 17;
    m_page->SelectType(SEGMENT_TIME_ABS);
    Move(At(22050, 200));
    Key(Qt::Key_B);
    Key(Qt::Key_N);
    ASSERT_EQ(Segs().size(), 3u);
    const SEGMENTITEM& t = Segs()[2];
    EXPECT_EQ(t.Type, SEGMENT_TIME_ABS);
    EXPECT_EQ(t.Start, 1);
    EXPECT_EQ(t.Color, m_page->m_synthesisSegments.colors[SEGMENT_TIME]);
    EXPECT_EQ(t.Width, m_page->m_nTypeWidth[SEGMENT_TIME_ABS]);
    EXPECT_EQ(t.Deep, kParameterSegmentDepth);
    EXPECT_NE(t.StartValue, Segs()[1].EndValue);
    EXPECT_GT(t.StartValue, 0);
}

TEST_F(SynthesisPageTest, MouseDragsSplitsAndMerges)
{
    Enter();
    m_page->SelectType(SEGMENT_FZERO);
    DrawGroup(At(4410, 150), At(11025, 250), At(22050, 150));
    ASSERT_EQ(Segs().size(), 2u);
    const int32_t firstStart = Segs()[0].StartSampleIndex;

    // The shared boundary dragged far left stops at the first segment's start.
    Drag(At(uint32_t(Segs()[0].EndSampleIndex), Segs()[0].EndValue), At(0, 300));
    EXPECT_EQ(Segs()[0].EndSampleIndex, firstStart);
    EXPECT_EQ(Segs()[1].StartSampleIndex, firstStart);
    EXPECT_NEAR(Segs()[0].EndValue, 300, 8);
    EXPECT_EQ(Segs()[0].EndValue, Segs()[1].StartValue);
    EXPECT_EQ(Segs()[0].Selected + Segs()[1].Selected, 0);

    // The end of the group moves its sample and value.
    Drag(At(uint32_t(Segs()[1].EndSampleIndex), Segs()[1].EndValue), At(30000, 120));
    EXPECT_NEAR(Segs()[1].EndSampleIndex, 30000, 100);
    EXPECT_NEAR(Segs()[1].EndValue, 120, 6);

    // A press on the line splits it there, and the halves share the boundary.
    const int32_t a = Segs()[1].StartSampleIndex, b = Segs()[1].EndSampleIndex;
    const int va = Segs()[1].StartValue, vb = Segs()[1].EndValue;
    const uint32_t mid = uint32_t((a + b) / 2);
    const QPoint on = At(mid, va + (vb - va) / 2);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, on, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, on, Qt::NoButton);
    Paint();
    ASSERT_EQ(Segs().size(), 3u);
    EXPECT_EQ(Segs()[1].EndSampleIndex, Segs()[2].StartSampleIndex);
    EXPECT_EQ(Segs()[1].EndValue, Segs()[2].StartValue);
    EXPECT_EQ(Segs()[2].Start, 0);
    EXPECT_EQ(Segs()[2].EndSampleIndex, b);

    // The right button on that boundary merges the halves again.
    const QPoint boundary = At(uint32_t(Segs()[1].EndSampleIndex), Segs()[1].EndValue);
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, boundary, Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, Qt::RightButton, boundary, Qt::NoButton);
    ASSERT_EQ(Segs().size(), 2u);
    EXPECT_EQ(Segs()[1].EndSampleIndex, b);
    EXPECT_EQ(Segs()[1].EndValue, vb);
}

TEST_F(SynthesisPageTest, AutoGenerationPerCheck)
{
    CAudioBuffer& audio = Doc().m_audio;
    CLayerTable& layer = audio.LayerTables[0];
    const auto add = [&](const char* a, const char* b) {
        TABLEITEM t;
        t.start = QString::fromLatin1(a);
        t.end = QString::fromLatin1(b);
        layer.Add(t);
    };
    add("0.200", "0.500");
    add("0.500", "0.900");
    add("0.900", "1.400");
    Enter();
    Layers().m_nCurrentLayer = 0;
    struct Case {
        const char* checks; // of "Hz", "dB", "ms"
        int fo, intensity, time;
    };
    const Case cases[] = {
        {"Hz", 6, 0, 0}, {"dB", 0, 3, 0}, {"ms", 0, 0, 3}, {"Hz dB ms", 6, 3, 3}, {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checks);
        m_page->DeleteAllSegments();
        const QString checks = QString::fromLatin1(c.checks);
        for (const auto& [id, name] : {std::pair{233, "Hz"}, {234, "dB"}, {235, "ms"}}) {
            auto* b = m_page->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(id));
            if (b->isChecked() != checks.contains(QString::fromLatin1(name)))
                b->click();
        }
        m_page->findChild<QPushButton*>(QStringLiteral("IDC_236"))->click();
        int fo = 0, in = 0, time = 0;
        for (const SEGMENTITEM& s : Segs()) {
            fo += s.Type == SEGMENT_FZERO;
            in += s.Type == SEGMENT_INTENSITY;
            time += s.Type == SEGMENT_TIME_ABS;
        }
        EXPECT_EQ(fo, c.fo);
        EXPECT_EQ(in, c.intensity);
        EXPECT_EQ(time, c.time);
        // The marks sit at the layer's four boundaries, unless nothing was asked for.
        EXPECT_EQ(audio.SegmentationMarks.size(), c.fo + c.intensity + c.time ? 4u : 0u);
        for (const SEGMENTITEM& s : Segs()) {
            if (s.Type == SEGMENT_FZERO) {
                // Straight lines following the 200 Hz voice.
                EXPECT_NEAR(s.StartValue, 200, 10);
                EXPECT_NEAR(s.EndValue, 200, 10);
            }
            if (s.Type == SEGMENT_TIME_ABS) {
                EXPECT_EQ(s.StartValue, (s.EndSampleIndex - s.StartSampleIndex) * 1000 / kRate);
            }
        }
    }
    // Marks already there are kept: "Auto" again does not move them.
    audio.SegmentationMarks = {Mark(4410), Mark(8820)};
    m_page->findChild<QPushButton*>(QStringLiteral("IDC_235"))->click();
    m_page->findChild<QPushButton*>(QStringLiteral("IDC_236"))->click();
    EXPECT_EQ(audio.SegmentationMarks, (std::vector<SEGMENTATION>{Mark(4410), Mark(8820)}));
}

TEST_F(SynthesisPageTest, NucleusMarksKeepTheLayerBoundMarks)
{
    CAudioBuffer& audio = Doc().m_audio;
    audio.SegmentationMarks = {Mark(100)};
    Enter();
    Layers().m_nCurrentLayer = 1; // an empty layer
    const SEGMENTATION bound = Mark(2205, 3);
    audio.SegmentationMarks = {bound};
    // Nuclei 300 ms apart.
    CPageSynthe::SetNucleusDetector(
        [](CQuavelonDoc&, uint32_t, uint32_t) { return std::vector<uint32_t>{11025, 17640}; });
    auto* ms = m_page->findChild<QPushButton*>(QStringLiteral("IDC_235"));
    if (!ms->isChecked())
        ms->click();
    m_page->findChild<QPushButton*>(QStringLiteral("IDC_236"))->click();
    std::vector<int32_t> positions;
    for (const SEGMENTATION& m : audio.SegmentationMarks)
        positions.push_back(m.position);
    EXPECT_EQ(positions, (std::vector<int32_t>{2205, 11025 - 3307, (11025 + 17640) / 2, 17640 + 3307}));
    EXPECT_EQ(audio.SegmentationMarks[0], bound);
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    EXPECT_EQ(audio.SegmentationMarks, (std::vector<SEGMENTATION>{Mark(100)}));
}

TEST_F(SynthesisPageTest, ResynthesisCommandsWithoutAnEngineSayItAndWriteNothing)
{
    Enter();
    const QString wave = QDir(m_dir).filePath(QStringLiteral("out.wav"));
    m_chosen = wave;
    AnswerFileDialogsWithChosen();
    const QStringList before = QDir(m_dir).entryList(QDir::Files);
    Doc().SetModifiedFlag(FALSE);
    SetResynthesisService(nullptr); // the program installs its engine at start-up
    for (int id : {1340, 1345}) {
        qv::MessageLog::Clear();
        m_page->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(id))->click();
        ASSERT_EQ(qv::MessageLog::Messages().size(), 1) << id;
        EXPECT_EQ(qv::MessageLog::Messages().front(), QString::fromLatin1(kResynthesisUnavailable));
    }
    // The save proposed the sound's name and wrote no file at all, neither the WAVE nor a data file.
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].initialName, QStringLiteral("voice.wav"));
    EXPECT_EQ(QDir(m_dir).entryList(QDir::Files), before);
    EXPECT_FALSE(Doc().IsModified());

    // With a service installed the page hands it its settings.
    struct Recorder final : IResynthesisService {
        bool Available() const override { return true; }
        bool Play(const ResynthesisRequest& r) override
        {
            played = r;
            return true;
        }
        bool Stop() override { return true; }
        bool SaveSpeech(const ResynthesisRequest& r, const QString& path) override
        {
            saved = path;
            played = r;
            return true;
        }
        ResynthesisRequest played;
        QString saved;
    } recorder;
    SetResynthesisService(&recorder);
    m_page->OnSpeedChanged(60);
    m_page->findChild<QPushButton*>(QStringLiteral("IDC_1340"))->click();
    EXPECT_EQ(recorder.played.speedPercent, 60);
    EXPECT_EQ(recorder.played.end, uint32_t(2 * kRate));
    EXPECT_EQ(recorder.played.segments, &Segs());
    m_page->findChild<QPushButton*>(QStringLiteral("IDC_1345"))->click();
    EXPECT_EQ(recorder.saved, wave);
    SetResynthesisService(nullptr);
    EXPECT_FALSE(ResynthesisService().Available());

    // The program's engine: Save writes the resynthesised range, 16-bit mono at the sound's rate,
    // and leaves the data file alone.
    SetResynthesisService(&EngineResynthesisService());
    m_page->OnSpeedChanged(50);
    m_page->findChild<QPushButton*>(QStringLiteral("IDC_1345"))->click();
    QFile out(wave);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    ASSERT_GT(bytes.size(), 44);
    EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
    const double seconds = double(bytes.size() - 44) / 2.0 / kRate;
    EXPECT_NEAR(seconds, 4.0, 0.1) << "half speed doubles the two seconds";
    EXPECT_FALSE(Doc().IsModified());
}

TEST_F(SynthesisPageTest, SourceAndTargetChecksChooseTheWindowsOfTheTransfer)
{
    Enter();
    auto* source = m_page->findChild<QCheckBox*>(QStringLiteral("IDC_1105"));
    auto* target = m_page->findChild<QCheckBox*>(QStringLiteral("IDC_1106"));
    auto* morph = m_page->findChild<QPushButton*>(QStringLiteral("IDC_1040"));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(morph, nullptr);
    // Nothing chosen, then one window chosen twice: the two refusals, and nothing else happens.
    morph->click();
    EXPECT_EQ(qv::MessageLog::Messages(),
              QStringList{QStringLiteral("Please define the source and target windows")});
    source->setChecked(true);
    target->setChecked(true);
    EXPECT_EQ(m_page->m_bMorphSource, 1);
    EXPECT_EQ(m_page->m_bMorphTarget, 1);
    EXPECT_EQ(m_page->m_pSourceWindow, m_page->m_pTargetWindow);
    qv::MessageLog::Clear();
    morph->click();
    EXPECT_EQ(qv::MessageLog::Messages(),
              QStringList{QStringLiteral("Source and destination windows are the same!")});
    // A new current file forgets both windows and clears the checks.
    m_page->ForgetMorphWindows();
    EXPECT_FALSE(source->isChecked());
    EXPECT_FALSE(target->isChecked());
    EXPECT_EQ(m_page->m_pSourceWindow, nullptr);
}

// The picture filter reads the analysis pane: a pane showing no spectrogram is switched to its grey
// spectrogram for the reading and switched back afterwards; what plays is what the picture shows,
// the harmonics of the voice (up to 4 kHz) and nothing above them.
TEST_F(SynthesisPageTest, SpectrogramPictureFilterPlaysWhatThePaneShows)
{
    View().SpectroMode = 0;
    Paint();
    RESYNTHESISSETTINGS settings;
    {
        const CSpectroImageFilter picture(&View());
        EXPECT_EQ(View().SpectroMode, 1);
        ASSERT_TRUE(picture.Ready());
        picture.Apply(settings);
        RESYNTHESISOUTPUT out;
        ASSERT_TRUE(RenderResynthesis(Doc().m_audio, {}, settings, kRate / 2, 3 * kRate / 2, out));
        ASSERT_GT(out.samples.size(), size_t(kRate / 2));
        const auto power = [&](double hz) {
            const double w = 2.0 * M_PI * hz / kRate, k = 2.0 * std::cos(w);
            double s1 = 0.0, s2 = 0.0;
            for (size_t i = kRate / 4; i < kRate / 4 + 4096; ++i) {
                const double s0 = out.samples[i] + k * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            return s1 * s1 + s2 * s2 - k * s1 * s2;
        };
        EXPECT_GT(power(1000.0), 100.0 * power(7000.0)) << power(1000.0) << " / " << power(7000.0);
    }
    EXPECT_EQ(View().SpectroMode, 0) << "the pane's own mode comes back";
    // Outside the shown range the picture says nothing.
    EXPECT_EQ(settings.spectroLevel(3 * kRate, 1000.0), 0);
}

// "Model" opens the language lab, "MIDI" the MIDI page.
TEST_F(SynthesisPageTest, ModelAndMidiButtonsOpenTheirPages)
{
    Enter();
    for (const auto& [id, page] :
         {std::pair{1364, int(PAGE_LANGUAGE_LAB)}, std::pair{1348, int(PAGE_MIDI)}}) {
        m_frame->SetActivePage(PAGE_SYNTHE);
        auto* b = m_page->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(b, nullptr) << id;
        b->click();
        QApplication::processEvents();
        EXPECT_EQ(m_frame->GetActivePageIndex(), page) << id;
    }
}

// The item button plays the language lab's current model item through the lab's link.
TEST_F(SynthesisPageTest, ItemButtonPlaysTheLabsCurrentModelItem)
{
    struct FakeLab : ILanguageLabLink {
        int played = 0;
        void SetLessonFrames(CSplitFrame*, CSplitFrame*) override {}
        void SetMorphing(int) override {}
        bool MorphFrames(int) override { return false; }
        bool PlayCurrentModelItem() override { return ++played > 0; }
    } lab;
    const CLinkOffer<ILanguageLabLink> offer{&lab};
    Enter();
    auto* b = m_page->findChild<QPushButton*>(QStringLiteral("IDC_1363"));
    ASSERT_NE(b, nullptr);
    b->click();
    EXPECT_EQ(lab.played, 1);
}
