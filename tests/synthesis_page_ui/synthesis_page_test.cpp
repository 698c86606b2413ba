// The Synthesis page with its analysis pane, as the user drives them: parameter segments drawn with
// the keys and reshaped with the mouse over a sound of known Fo, the marks the page keeps apart
// from the document's own, the automatic generation and the commands that need the resynthesis.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QElapsedTimer>
#include <QTimer>
#include <QTableWidget>
#include <QTreeWidget>
#include <cmath>
#include <functional>

#include "analysis/tracking_selection.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_playback_link.h"
#include "app/ui/links/synthe_link.h"
#include "platform/wave_device.h"
#include "platform/profile.h"
#include "datafiles/data_file_text.h"
#include "app/ui/pane_paint_context.h"
#include "app/main_frame_edits.h"
#include "audio_io/ui/page_play.h"
#include "audio_io/ui/document_playback.h"
#include "synthesis/ui/synthesis_register.h"
#include "display/ui/page_color.h"
#include "audio_io/ui/resynthesis_playback_service.h"
#include "lessons/language_lab_link.h"
#include "synthesis/resynthesis.h"
#include "synthesis/resynthesis_service.h"
#include "synthesis/ui/page_synthe.h"
#include "synthesis/ui/spectro_image_filter.h"
#include "display/ui/pane_commands.h"
#include <QAction>
#include "tests/common/frame_fixture.h"
#include "recording_resynthesis.h"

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
    EXPECT_EQ(m_page->SynthesisSegments(Doc()).marks.size(), 3u);
    ASSERT_NE(m_page->DocumentOwnMarks(Doc()), nullptr);
    EXPECT_EQ(*m_page->DocumentOwnMarks(Doc()), own);
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    EXPECT_EQ(audio.SegmentationMarks, own);
    EXPECT_EQ(m_page->m_synthesisSegments.marks.size(), 3u);
    EXPECT_EQ(m_page->DocumentOwnMarks(Doc()), nullptr);
    // A second visit starts from the synthesis marks again and gives the document's back again.
    Enter();
    EXPECT_EQ(audio.SegmentationMarks.size(), 3u);
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    EXPECT_EQ(audio.SegmentationMarks, own);
    // Away from the page its segments are not drawn.
    Segs().push_back(SEGMENTITEM{.Type = SEGMENT_FZERO, .StartSampleIndex = 0, .EndSampleIndex = 100});
    EXPECT_EQ(m_page->SynthesisSegmentItems(Doc()), nullptr);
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

// In Edit mode, with "||||->X" cleared so that the marks are hit, a press on a synthesis mark takes
// it: the time segments made for the marks go, the mark follows the pointer while the button is
// held, and the release shows the Time curve again. The press starts no selection.
TEST_F(SynthesisPageTest, EditModePressOnAMarkDragsItAndShowsTheTimeCurve)
{
    Enter();
    auto* boundaries = m_page->findChild<QCheckBox*>(QStringLiteral("IDC_1358"));
    ASSERT_NE(boundaries, nullptr);
    if (boundaries->isChecked())
        boundaries->click();
    ASSERT_FALSE(boundaries->isChecked());
    Doc().m_audio.SegmentationMarks = {Mark(11025)};
    // A time segment drawn with the keys; N leaves the page in Edit mode.
    m_page->SelectType(SEGMENT_TIME_ABS);
    Move(At(30000, 200));
    Key(Qt::Key_B);
    Key(Qt::Key_N);
    ASSERT_EQ(Segs().size(), 1u);
    ASSERT_EQ(m_page->m_nEditMode, 2);
    Doc().SetModifiedFlag(FALSE);
    // The Time curve was switched off meanwhile (the display settings' Time "On").
    View().TimeOn = 0;
    Paint();

    const QPoint mark = At(11025, 120);
    const QPoint to = At(17640, 120);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, mark, Qt::LeftButton);
    EXPECT_TRUE(Segs().empty()) << "the time segments were made for the marks as they were";
    EXPECT_TRUE(Doc().IsModified());
    Mouse(QEvent::MouseMove, Qt::NoButton, (mark + to) / 2, Qt::LeftButton);
    Mouse(QEvent::MouseMove, Qt::NoButton, to, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, to, Qt::NoButton);
    Paint();
    ASSERT_EQ(Doc().m_audio.SegmentationMarks.size(), 1u);
    const uint32_t perPixel = uint32_t(2 * kRate / std::max(View().Geometry().CurveWidth, 1)) + 1;
    EXPECT_NEAR(double(Doc().m_audio.SegmentationMarks[0].position), 17640.0, double(perPixel));
    EXPECT_EQ(View().TimeOn, 1);
    EXPECT_EQ(View().DraggedMark, -1);
    EXPECT_FALSE(View().HasPaneSelection()) << "the press on the mark starts no selection";
}

// In Create mode a press in the curve area offers "&Begin" at the press point moved by (5, 5).
TEST_F(SynthesisPageTest, CreateMenuOpensBesideThePress)
{
    Enter();
    auto* create = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_1341"));
    ASSERT_NE(create, nullptr);
    create->click();
    ASSERT_EQ(m_page->m_nEditMode, 1);
    const QPoint p(View().Geometry().LeftMargin + 30, 40);
    QPoint shown(-1, -1);
    QString first;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shown = menu->pos();
            if (!menu->actions().isEmpty())
                first = menu->actions().first()->text();
            menu->close();
        }
    });
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, p, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, p, Qt::NoButton);
    EXPECT_EQ(first, QStringLiteral("&Begin \tB"));
    EXPECT_EQ(shown, View().mapToGlobal(p + QPoint(5, 5)));
    EXPECT_TRUE(Segs().empty());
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
    {
        RecordingResynthesis recorder;
        m_page->findChild<QSlider*>(QStringLiteral("IDC_2504"))->setValue(60); // the speed slider
        m_page->findChild<QPushButton*>(QStringLiteral("IDC_1340"))->click();
        EXPECT_EQ(recorder.played.speedPercent, 60);
        EXPECT_EQ(recorder.played.end, uint32_t(2 * kRate));
        EXPECT_EQ(recorder.played.segments, &Segs());
        // Playing also leaves the resynthesis of the shown range as the processed copy (60 %: longer).
        EXPECT_NEAR(double(Doc().m_audio.m_workBuffer.size()) / 2.0, 2.0 * kRate * 100 / 60, 0.05 * 2 * kRate);
        m_page->findChild<QPushButton*>(QStringLiteral("IDC_1345"))->click();
        EXPECT_EQ(recorder.saved, wave);
    }
    EXPECT_FALSE(ResynthesisService().Available());

    // The program's engine: Save writes the resynthesised range, 16-bit mono at the sound's rate
    // (the data file of the range that follows is the next test's).
    SetResynthesisService(&EngineResynthesisService());
    m_page->findChild<QSlider*>(QStringLiteral("IDC_2504"))->setValue(50); // the speed slider
    m_page->findChild<QPushButton*>(QStringLiteral("IDC_1345"))->click();
    QFile out(wave);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    ASSERT_GT(bytes.size(), 44);
    EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
    const double seconds = double(bytes.size() - 44) / 2.0 / kRate;
    EXPECT_NEAR(seconds, 4.0, 0.1) << "half speed doubles the two seconds";
    EXPECT_FALSE(Doc().IsModified());
    // The panes' picture is saved beside the WAVE file, under its name.
    const QStringList images = QDir(m_dir).entryList({QStringLiteral("out.*")}, QDir::Files);
    EXPECT_EQ(images.size(), 2) << qPrintable(images.join(u' '));
    for (const QString& name : images)
        if (name != QStringLiteral("out.wav"))
            EXPECT_GT(QFileInfo(QDir(m_dir).filePath(name)).size(), 1000) << qPrintable(name);
}

// "Save synthesized speech" writes the speech, then the data file of the range and its sound through
// the Load/Save page's quick save: the file keeps the parameter segments that made the speech and the
// document's own marks, and the page comes back with its segments and synthesis marks as they were.
TEST_F(SynthesisPageTest, SaveThenUpdatesTheDataFileWithTheSegments)
{
    CAudioBuffer& audio = Doc().m_audio;
    const std::vector<SEGMENTATION> own{Mark(1000), Mark(30000)};
    audio.SegmentationMarks = own;
    Enter();
    m_page->SelectType(SEGMENT_FZERO);
    DrawGroup(At(4410, 150), At(11025, 250), At(22050, 180));
    ASSERT_EQ(Segs().size(), 2u);
    const std::vector<SEGMENTITEM> drawn = Segs();
    audio.SegmentationMarks.push_back(Mark(8000)); // a synthesis mark
    const QString wave = QDir(m_dir).filePath(QStringLiteral("speech.wav"));
    m_answers = {wave};
    AnswerFileDialogsFromQueue();
    SetResynthesisService(&EngineResynthesisService());
    m_page->findChild<QPushButton*>(QStringLiteral("IDC_1345"))->click();
    QApplication::processEvents();
    EXPECT_EQ(m_requests.size(), 1u) << "only the speech's name is asked";
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'\n'));
    ASSERT_TRUE(QFileInfo::exists(wave));

    // The data file of the shown range (the whole sound here) and its sound, beside the recording.
    const QStringList data = QDir(m_dir).entryList({QStringLiteral("voice*.qv2")}, QDir::Files);
    ASSERT_EQ(data.size(), 1) << qPrintable(QDir(m_dir).entryList().join(u' '));
    DATAFILECONTENT c;
    QString error;
    ASSERT_EQ(qv::datafile::ReadDataFile(QDir(m_dir).filePath(data.front()), c, error),
              qv::datafile::DataFileRead::Read)
        << qPrintable(error);
    ASSERT_EQ(c.syntheSegments.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(c.syntheSegments[i].StartSampleIndex, drawn[i].StartSampleIndex);
        EXPECT_EQ(c.syntheSegments[i].StartValue, drawn[i].StartValue);
        EXPECT_EQ(c.syntheSegments[i].EndValue, drawn[i].EndValue);
    }
    ASSERT_EQ(c.syntheMarks.size(), 1u);
    EXPECT_EQ(c.syntheMarks[0].position, 8000);
    ASSERT_EQ(c.blueMarks.size(), own.size());
    EXPECT_EQ(c.blueMarks[0].position, 1000);
    const QString sound = QDir(m_dir).filePath(QFileInfo(data.front()).completeBaseName() + QStringLiteral(".wav"));
    ASSERT_TRUE(QFileInfo::exists(sound));
    // The whole sound's samples, after the file's header chunks.
    EXPECT_GE(QFileInfo(sound).size(), 44 + 2 * 2 * kRate);
    EXPECT_LE(QFileInfo(sound).size(), 100 + 2 * 2 * kRate);

    // The page is in front again with everything as it was.
    EXPECT_EQ(CSetupPage::Active(), m_page);
    EXPECT_EQ(Segs().size(), drawn.size());
    EXPECT_EQ(m_page->findChild<QTreeWidget*>(QStringLiteral("IDC_1325"))->topLevelItemCount(), int(drawn.size()));
    EXPECT_EQ(audio.SegmentationMarks, (std::vector<SEGMENTATION>{Mark(8000)}));
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    EXPECT_EQ(audio.SegmentationMarks, own);
}

// While the page is in front the Align page's time-scaling method is "Psola"; the method the user
// chose there comes back when the page is left.
TEST_F(SynthesisPageTest, AlignMethodReadsPsolaWhileThePageIsInFront)
{
    m_frame->SetActivePage(PAGE_ALIGN);
    QApplication::processEvents();
    auto* phase = m_frame->GetPage(PAGE_ALIGN)->findChild<QRadioButton*>(QStringLiteral("IDC_1886"));
    ASSERT_NE(phase, nullptr);
    phase->click();
    const IAlignPlaybackLink* align = Link<IAlignPlaybackLink>();
    ASSERT_NE(align, nullptr);
    ASSERT_EQ(align->ResynthesisMethod(), 2);
    Enter();
    EXPECT_EQ(align->ResynthesisMethod(), 0);
    // The page's Play resynthesises by that method, "Psola", whatever the page's own "Phase" says.
    {
        RecordingResynthesis recorder;
        recorder.played.method = -1;
        m_page->findChild<QRadioButton*>(QStringLiteral("IDC_1356"))->click();
        m_page->findChild<QPushButton*>(QStringLiteral("IDC_1340"))->click();
        EXPECT_EQ(recorder.played.method, 0);
        recorder.played.method = -1;
        m_page->findChild<QRadioButton*>(QStringLiteral("IDC_1355"))->click();
        m_page->findChild<QPushButton*>(QStringLiteral("IDC_1340"))->click();
        EXPECT_EQ(recorder.played.method, 0);
        m_page->findChild<QRadioButton*>(QStringLiteral("IDC_1356"))->click();
    }
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    EXPECT_EQ(align->ResynthesisMethod(), 2);
}

// After the page's Play the pane draws each synthesis curve of the resynthesis in its type's colour:
// the local rate (the speed slider at 50 %) on the 50 row of the Fo scale, the target intensity
// across the resynthesised range, and the frames of a pause segment as a band along the bottom of
// the curve area, there and nowhere else.
TEST_F(SynthesisPageTest, PlayDrawsTheRateIntensityAndPauseCurves)
{
    RecordingResynthesis recorder;
    Enter();
    Segs().push_back(SEGMENTITEM{.Type = SEGMENT_PAUSE, .StartSampleIndex = 20000, .StartValue = 0,
                                 .EndSampleIndex = 26000, .EndValue = 200});
    m_page->findChild<QSlider*>(QStringLiteral("IDC_2504"))->setValue(50);
    const PaneGeometry& g = View().Geometry();
    const auto colour = [](COLORREF c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); };
    const QColor rate = colour(m_page->SegmentColours()[SEGMENT_TIME]);
    const QColor intensity = colour(m_page->SegmentColours()[SEGMENT_INTENSITY]);
    const QColor pause = colour(m_page->SegmentColours()[SEGMENT_PAUSE]);
    // Columns of samples [from, to) whose rows [top, bottom] hold the colour.
    const auto columns = [&](const QImage& image, uint32_t from, uint32_t to, int top, int bottom, const QColor& c) {
        int found = 0;
        for (int x = At(from, 100).x(); x < At(to, 100).x(); ++x)
            for (int y = top; y <= bottom; ++y)
                if (image.pixelColor(x, y) == c) {
                    ++found;
                    break;
                }
        return found;
    };
    const int rateRow = At(0, 50).y();
    const int bandRow = g.CurveBottom() - 3;
    const auto width = [&](uint32_t from, uint32_t to) { return At(to, 100).x() - At(from, 100).x(); };
    QImage before = Paint();
    EXPECT_EQ(columns(before, 4000, 40000, rateRow - 1, rateRow + 1, rate), 0);
    EXPECT_EQ(columns(before, 4000, 40000, g.CurveTop(), g.CurveBottom() - 1, intensity), 0);
    EXPECT_EQ(columns(before, 21000, 25000, bandRow, bandRow, pause), 0);

    m_page->findChild<QPushButton*>(QStringLiteral("IDC_1340"))->click();
    QApplication::processEvents();
    const QImage after = Paint();
    EXPECT_GT(columns(after, 4000, 40000, rateRow - 1, rateRow + 1, rate), width(4000, 40000) * 9 / 10);
    EXPECT_GT(columns(after, 4000, 40000, g.CurveTop(), g.CurveBottom() - 1, intensity), width(4000, 40000) * 9 / 10);
    EXPECT_GT(columns(after, 21000, 25000, bandRow, bandRow, pause), width(21000, 25000) * 9 / 10);
    EXPECT_EQ(columns(after, 4000, 18000, bandRow, bandRow, pause), 0);
    EXPECT_EQ(columns(after, 28000, 40000, bandRow, bandRow, pause), 0);
}

// Morphing needs two documents: with one open, the page offers neither window nor "->".
TEST_F(SynthesisPageTest, MorphingControlsNeedASecondDocument)
{
    Enter();
    for (const char* id : {"IDC_1105", "IDC_1106", "IDC_1040"}) {
        auto* control = m_page->findChild<QAbstractButton*>(QString::fromLatin1(id));
        ASSERT_NE(control, nullptr) << id;
        EXPECT_FALSE(control->isEnabled()) << id;
    }
    (m_page->findChild<QPushButton*>(QStringLiteral("IDC_1040")))->click();
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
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

// A speed typed into the box moves the slider and is the speed the resynthesis gets; a value out of
// the slider's range is held to it, and text without a number shows the speed again.
TEST_F(SynthesisPageTest, TypedSpeedMovesTheSlider)
{
    Enter();
    auto* box = m_page->findChild<QLineEdit*>(QStringLiteral("IDC_2505"));
    auto* slider = m_page->findChild<QSlider*>(QStringLiteral("IDC_2504"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(slider, nullptr);
    const auto type = [box](const QString& text) {
        box->setFocus();
        box->selectAll();
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
    };
    struct Case {
        const char* typed;
        int speed;
    };
    for (const Case& c : {Case{"50", 50}, Case{"Speed 80.%", 80}, Case{"1000", 400}, Case{"5", 15},
                          Case{"abc", 15}, Case{"100", 100}}) {
        type(QString::fromLatin1(c.typed));
        EXPECT_EQ(slider->value(), c.speed) << c.typed;
        EXPECT_EQ(Doc().m_audio.m_nSpeed, c.speed) << c.typed;
        EXPECT_EQ(box->text(), QStringLiteral("Speed %1.%").arg(c.speed)) << c.typed;
    }
    // The slider still writes the box.
    slider->setValue(29);
    EXPECT_EQ(box->text(), QStringLiteral("Speed 29.%"));
}

// The speed slider sets the sound's own speed: this page's "Play >" and the Play page's "Synthe"
// play the same selection at the same speed, and the Play page shows it.
TEST_F(SynthesisPageTest, SpeedSliderSetsTheSoundsSpeedForEveryPlayer)
{
    Enter();
    auto* slider = m_page->findChild<QSlider*>(QStringLiteral("IDC_2504"));
    ASSERT_NE(slider, nullptr);
    slider->setValue(50);
    EXPECT_EQ(Doc().m_audio.m_nSpeed, 50);
    EXPECT_EQ(m_page->findChild<QLineEdit*>(QStringLiteral("IDC_2505"))->text(), QStringLiteral("Speed 50.%"));
    {
        RecordingResynthesis recorder;
        m_page->findChild<QPushButton*>(QStringLiteral("IDC_1340"))->click();
        EXPECT_EQ(recorder.played.speedPercent, 50);
    }
    // Half a second selected: the Play page's Synthe plays it at half speed, a second or more.
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    auto* play = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY);
    ASSERT_NE(play, nullptr);
    auto* playSlider = play->findChild<QSlider*>(QStringLiteral("IDC_1940"));
    ASSERT_NE(playSlider, nullptr);
    EXPECT_EQ(playSlider->value(), 50) << "the Play page shows the sound's speed";
    Layers().m_bSelectionActive = 1;
    Layers().m_nSelectLeft = Layers().LeftMargin();
    Layers().m_nSelectRight = Layers().LeftMargin() + 1;
    Layers().MoveSelection(kRate / 2, kRate, 0);
    View().m_bSelectionActive = 1;
    const QString played = QDir(m_dir).filePath(QStringLiteral("speed.wav"));
    QFile::remove(played);
    qv::SelectOutputDevice(QStringLiteral("file:") + played);
    play->findChild<QPushButton*>(QStringLiteral("IDC_153"))->click();
    QApplication::processEvents();
    qv::SelectOutputDevice(QString());
    QFile f(played);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // At normal speed the half second would be about 11,025 frames; at half speed it is slowed down
    // (the resynthesis adds the frames of its last grains, so the count is not exactly doubled).
    const double frames = double(f.size() - 44) / 2.0;
    EXPECT_GT(frames, 0.9 * kRate);
    // Back on this page the slider shows the sound's speed again.
    Doc().m_audio.m_nSpeed = 80;
    Enter();
    EXPECT_EQ(slider->value(), 80);
}

// The page's tool tips, and one on every button.
TEST_F(SynthesisPageTest, ToolTipsOfThePage)
{
    const std::pair<int, const char*> tips[] = {
        {232, "Place Fo segments"},
        {1341, "Create segment of selected type"},
        {1229, "Value of synthesized F0 at cursor position"},
        {1340, "Play synthesize sound"},
        {1339, "Stop playback"},
        {1344, "Play original sound"},
        {1345, "Save synthesized speech"},
        {1348, "Go to MIDI pannel"},
    };
    for (const auto& [id, tip] : tips) {
        auto* w = m_page->findChild<QWidget*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(w, nullptr) << id;
        EXPECT_EQ(w->toolTip(), QString::fromLatin1(tip)) << id;
    }
    QStringList without;
    for (QAbstractButton* b : m_page->findChildren<QAbstractButton*>())
        if (b->toolTip().isEmpty())
            without << b->objectName() + u' ' + b->text();
    EXPECT_TRUE(without.isEmpty()) << qPrintable(without.join(QStringLiteral(", ")));
}

// Over a relative time segment the duration read-out shows the duration it gives, in per cent of
// the recorded one: a segment value of 0 keeps it (100 %).
TEST_F(SynthesisPageTest, CursorReadsRelativeDurationAsPercentOfTheRecording)
{
    Enter();
    for (const auto& [value, text] : {std::pair{20, "120 %"}, std::pair{0, "100 %"}, std::pair{-50, "50 %"}}) {
        Segs().clear();
        Segs().push_back(SEGMENTITEM{.Type = SEGMENT_TIME, .StartSampleIndex = 0, .StartValue = value,
                                     .EndSampleIndex = 2 * kRate, .EndValue = value});
        Move(At(kRate / 2, 150));
        Move(At(kRate, 150));
        EXPECT_EQ(m_page->ReadoutText(1227), QString::fromLatin1(text)) << value;
    }
}

// The text-to-speech and morphing groups fold and unfold with their toggles, the state kept in the
// profile for the next start.
TEST_F(SynthesisPageTest, GroupTogglesFoldTheirGroups)
{
    Enter();
    struct Case {
        int toggle, group, inside;
        const char* key;
    };
    for (const Case& c : {Case{2596, 2597, 2245, "TTS"}, Case{2598, 2599, 1105, "Morphing"}}) {
        SCOPED_TRACE(c.key);
        auto* toggle = m_page->findChild<QToolButton*>(QStringLiteral("IDC_%1").arg(c.toggle));
        auto* group = m_page->findChild<QWidget*>(QStringLiteral("IDC_%1").arg(c.group));
        auto* inside = m_page->findChild<QWidget*>(QStringLiteral("IDC_%1").arg(c.inside));
        ASSERT_NE(toggle, nullptr);
        ASSERT_NE(group, nullptr);
        ASSERT_NE(inside, nullptr);
        const bool open = toggle->isChecked();
        EXPECT_EQ(inside->isVisible(), open);
        (toggle)->click();
        EXPECT_EQ(inside->isVisible(), !open);
        EXPECT_EQ(group->isVisible(), !open);
        EXPECT_EQ(qv::Profile::GetInt(QStringLiteral("Synthesis"), QString::fromLatin1(c.key), -1), open ? 0 : 1);
        (toggle)->click();
        EXPECT_EQ(inside->isVisible(), open);
        EXPECT_EQ(qv::Profile::GetInt(QStringLiteral("Synthesis"), QString::fromLatin1(c.key), -1), open ? 1 : 0);
    }
}

// The Play page's "Mask" with a block: the masked range gets Fo segments made from the voice's own
// melody and is resynthesised over the block, the result written into the sound and kept as the
// processed copy; the user's marks and parameter segments are as they were afterwards.
TEST_F(SynthesisPageTest, MaskingWithABlockResynthesisesTheRangeWithTheVoicesMelody)
{
    SetResynthesisService(nullptr); // nothing is heard; the processed copy is still made
    CAudioBuffer& audio = Doc().m_audio;
    const std::vector<SEGMENTATION> own{Mark(1000), Mark(40000)};
    audio.SegmentationMarks = own;
    Segs().push_back(SEGMENTITEM{.Type = SEGMENT_FZERO, .StartSampleIndex = 0, .StartValue = 300,
                                 .EndSampleIndex = 2000, .EndValue = 300});
    const std::vector<SEGMENTITEM> userSegments = Segs();
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    auto* play = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY);
    ASSERT_NE(play, nullptr);
    play->ResetBlockTable();
    const auto select = [this](uint32_t begin, uint32_t end) {
        Layers().m_bSelectionActive = 1;
        Layers().m_nSelectLeft = Layers().LeftMargin();
        Layers().m_nSelectRight = Layers().LeftMargin() + 1;
        Layers().MoveSelection(int(begin), int(end), 0);
        View().m_bSelectionActive = 1;
        int b = 0, e = 0;
        View().GetSelectionSamples(b, e);
        return std::pair<uint32_t, uint32_t>(uint32_t(b), uint32_t(e));
    };
    // The block: another voice (130 Hz) put into the sound, copied with "Copy".
    const auto [nb, ne] = select(30000, 36000);
    ASSERT_LT(nb, ne);
    {
        const std::vector<int16_t> other = testkit::HarmonicComplex(130.0, double(ne - nb) / kRate + 0.1, kRate);
        auto* words = reinterpret_cast<int16_t*>(audio.Samples());
        std::copy(other.begin(), other.begin() + (ne - nb), words + nb);
    }
    (play->findChild<QPushButton*>(QStringLiteral("IDC_158")))->click();
    QTableWidget* list = play->BlockList();
    ASSERT_NE(list, nullptr);
    {
        const QPoint at = list->visualItemRect(list->item(0, 0)).center();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), list->viewport()->mapToGlobal(QPointF(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), list->viewport()->mapToGlobal(QPointF(at)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &release);
    }
    ASSERT_EQ(play->GetSelectedBlockRow(), 0);

    const auto [b, e] = select(8000, 12000);
    ASSERT_LT(b, e);
    qv::MessageLog::Clear();
    (play->findChild<QPushButton*>(QStringLiteral("IDC_173")))->click();
    QApplication::processEvents();
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'\n'));

    // The processed copy is the resynthesised range, written into the sound over the selection.
    // (The overlap-add ends with the last whole grain: a few samples short of the range.)
    const uint32_t n = std::min<uint32_t>(e - b, uint32_t(audio.m_workBuffer.size() / 2));
    ASSERT_GE(n + 100, e - b);
    const auto* sound = reinterpret_cast<const int16_t*>(audio.Samples());
    const auto* copy = reinterpret_cast<const int16_t*>(audio.m_workBuffer.data());
    EXPECT_TRUE(std::equal(copy, copy + n, sound + b));
    // Resynthesised with Fo segments made from the 200 Hz voice: not the 130 Hz block as it is.
    const std::vector<uint16_t>& block = static_cast<CMainFrameEdits&>(*m_frame).m_blockWords[0];
    ASSERT_GE(block.size(), size_t(n));
    size_t same = 0;
    for (uint32_t i = 0; i < n; ++i)
        same += uint16_t(copy[i]) == block[i];
    EXPECT_LT(same, size_t(n) / 2);
    // The user's own marks and parameter segments are back.
    EXPECT_EQ(audio.SegmentationMarks, own);
    EXPECT_EQ(Segs().size(), userSegments.size());
    EXPECT_EQ(Segs().front().StartValue, 300);
    EXPECT_TRUE(Doc().IsModified());
}

// On real speech the comb's Fo of a single frame jumps at the onsets and ends of voicing; with no
// segment the target curve is the analysed Fo, and it follows the Fo the pane shows, without
// spikes towards the top of the scale at the voicing boundaries.
TEST_F(SynthesisPageTest, TargetCurveOfSpeechFollowsTheShownFoWithoutSpikes)
{
    RecordingResynthesis recorder;
    QString demo = QStringLiteral(QUAVELON_SOURCE_DIR "/resources/demo.wav");
    ASSERT_TRUE(Doc().OpenSoundByPath(demo));
    Enter();
    m_page->findChild<QPushButton*>(QStringLiteral("IDC_1340"))->click();
    QApplication::processEvents();
    Paint();
    const SYNTHESISCURVES* curves = m_page->SynthesisCurves(Doc());
    ASSERT_NE(curves, nullptr);
    int highestShown = 0;
    for (int c = 0; c < View().ShownColumnCount(); ++c)
        highestShown = std::max(highestShown, View().ShownColumnFZero(c));
    ASSERT_GT(highestShown, 60);
    // No frame's target lies far above anything the pane shows.
    QStringList spikes;
    for (size_t k = 0; k < curves->frames.size(); ++k)
        if (curves->Written(k) && curves->frames[k].nTargetFZero > highestShown * 3 / 2)
            spikes << QStringLiteral("%1: %2 Hz").arg(k).arg(curves->frames[k].nTargetFZero);
    EXPECT_TRUE(spikes.isEmpty()) << "highest shown " << highestShown << " Hz; " << spikes.join(u", ").toStdString();
    // Where the pane shows an Fo, the target curve is there and near it.
    const CScreenColumns& columns = View().ScreenColumns();
    int voiced = 0, near = 0;
    for (int c = 1; c < View().ShownColumnCount() && size_t(c) < columns.size(); ++c) {
        const int shown = View().ShownColumnFZero(c);
        const size_t k = uint32_t(columns[size_t(c)].ColumnSample) / curves->frameStep;
        if (shown <= 0 || k >= curves->frames.size())
            continue;
        ++voiced;
        const int target = curves->frames[k].nTargetFZero;
        near += std::abs(target - shown) * 5 <= shown;
    }
    ASSERT_GT(voiced, 100);
    EXPECT_GT(near, voiced * 8 / 10) << near << " of " << voiced;
}

// On the demo speech the target curve is drawn only where the pane shows an Fo, and there it is the
// pane's Fo: the resynthesis takes its voicing and its Fo from the pane's own pass, not from the comb
// of single frames, which jumps at voicing onsets and finds an Fo in frames the pane leaves unvoiced.
// Through the Play page's "Synthe", which streams a selection through the engine, and through the
// Synthesis page's Play > (the shown range, whose processed copy writes the curves).
TEST_F(SynthesisPageTest, TargetCurveIsDrawnOnlyWhereThePaneShowsAnFoAndFollowsIt)
{
    QString demo = QStringLiteral(QUAVELON_SOURCE_DIR "/resources/demo.wav");
    ASSERT_TRUE(Doc().OpenSoundByPath(demo));
    const double rate = Doc().m_audio.m_nSampleRate;
    // The frames of [from, to) drawn with a target away from the pane's Fo at the frame's centre (the
    // pane's column nearest it), or where the pane shows none; how many are drawn.
    const auto check = [&](uint32_t from, uint32_t to) {
        const SYNTHESISCURVES* curves = m_page->SynthesisCurves(Doc());
        EXPECT_NE(curves, nullptr);
        if (!curves || curves->frameStep == 0)
            return 0;
        const CScreenColumns& columns = View().ScreenColumns();
        const int shownColumns = std::min<int>(View().ShownColumnCount(), int(columns.size()));
        const auto shownAt = [&](int64_t sample) {
            int best = 1;
            for (int c = 1; c < shownColumns; ++c)
                if (std::abs(int64_t(columns[size_t(c)].ColumnSample) - sample) <
                    std::abs(int64_t(columns[size_t(best)].ColumnSample) - sample))
                    best = c;
            return View().ShownColumnFZero(best);
        };
        int drawn = 0;
        QStringList unvoiced, off;
        for (size_t k = size_t(from / curves->frameStep); k < curves->frames.size() && k * curves->frameStep < to; ++k) {
            const int target = curves->frames[k].nTargetFZero;
            if (!curves->Written(k) || target <= 0)
                continue;
            ++drawn;
            // Where the pane draws frame k's target: the frame's centre.
            const int64_t centre = int64_t(k) * curves->frameStep + curves->frameStep / 2;
            const int shown = shownAt(centre);
            const QString at = QStringLiteral("%1 s: %2 Hz").arg(centre / rate, 0, 'f', 3).arg(target);
            if (shown <= 0)
                unvoiced << at;
            else if (std::abs(target - shown) * 100 > 3 * shown)
                off << at + QStringLiteral(" (pane %1 Hz)").arg(shown);
        }
        EXPECT_TRUE(unvoiced.isEmpty()) << "drawn where the pane shows no Fo: " << unvoiced.join(u", ").toStdString();
        EXPECT_TRUE(off.isEmpty()) << "drawn away from the pane's Fo: " << off.join(u", ").toStdString();
        return drawn;
    };
    {
        // A selection over the second phrase's onset (3.4 s) and the frames at 4.2 s.
        SCOPED_TRACE("Synthe on the Play page");
        const QString played = QDir(m_dir).filePath(QStringLiteral("played.wav"));
        qv::SelectOutputDevice(QStringLiteral("file:") + played);
        m_frame->SetActivePage(PAGE_PLAY);
        QApplication::processEvents();
        auto* play = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY);
        ASSERT_NE(play, nullptr);
        Layers().m_bSelectionActive = 1;
        Layers().m_nSelectLeft = Layers().LeftMargin();
        Layers().m_nSelectRight = Layers().LeftMargin() + 1;
        Layers().MoveSelection(int(3.2 * rate), int(4.4 * rate), 0);
        View().m_bSelectionActive = 1;
        int b = 0, e = 0;
        ASSERT_TRUE(View().GetSelectionSamples(b, e));
        ASSERT_LT(b, e);
        play->findChild<QPushButton*>(QStringLiteral("IDC_153"))->click();
        QApplication::processEvents();
        qv::SelectOutputDevice(QString());
        Paint();
        const SYNTHESISCURVES* curves = m_page->SynthesisCurves(Doc());
        ASSERT_NE(curves, nullptr);
        EXPECT_EQ(curves->begin, uint32_t(b));
        EXPECT_GT(check(uint32_t(b), uint32_t(e)), 20);
    }
    {
        SCOPED_TRACE("Play > on the Synthesis page");
        RecordingResynthesis recorder;
        Enter();
        m_page->findChild<QPushButton*>(QStringLiteral("IDC_1340"))->click();
        QApplication::processEvents();
        Paint();
        EXPECT_GT(check(0, Doc().m_audio.m_nValidFrames), 100);
    }
}

// With the Smoothing page's "Check transitions" on (the onset's Fo taken again with a preset over
// 100 ms), the Play page's "Synthe" over a selection of the demo follows the Fo and voicing the pane
// shows as it is pressed: a target is drawn only where the pane shows an Fo, and it is the pane's.
// With the lower pane showing the first 3.8 s: a selection inside the shown range, and one dragged
// past its end (which ends a sample after it, so that its Fo comes from a pass over the selection
// itself, not from the pane's columns), also once the Smoothing page's "Interpolation" is chosen.
TEST_F(SynthesisPageTest, SyntheFollowsTheOnsetsTheVoicingCheckShows)
{
    QString demo = QStringLiteral(QUAVELON_SOURCE_DIR "/resources/demo.wav");
    ASSERT_TRUE(Doc().OpenSoundByPath(demo));
    const double rate = Doc().m_audio.m_nSampleRate;
    // The lower pane shows the first 3.8 s.
    const uint32_t shownEnd = uint32_t(3.8 * rate);
    Layers().SetShownWidth(shownEnd);

    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SMOOTHING));
    QWidget* smoothing = m_frame->GetPage(PAGE_SMOOTHING);
    ASSERT_NE(smoothing, nullptr);
    auto* transitions = smoothing->findChild<QCheckBox*>(QStringLiteral("IDC_2056"));
    auto* onsetMethod = smoothing->findChild<QComboBox*>(QStringLiteral("IDC_2110"));
    auto* onsetMs = smoothing->findChild<QSpinBox*>(QStringLiteral("IDC_2089"));
    ASSERT_TRUE(transitions && onsetMethod && onsetMs);
    if (!transitions->isChecked())
        transitions->click();
    onsetMethod->setCurrentIndex(FOMETHOD_PRESET);
    emit onsetMethod->activated(FOMETHOD_PRESET);
    onsetMs->setValue(100);
    ASSERT_TRUE(View().VoicingCheckOn());

    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    auto* play = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY);
    ASSERT_NE(play, nullptr);
    const QString played = QDir(m_dir).filePath(QStringLiteral("played.wav"));
    struct Case {
        const char* name;
        double from, to;
        bool interpolation; // the Smoothing page's "Interpolation" chosen first
    };
    for (const Case& c : {Case{"inside the shown range", 1.0, 3.7, false}, Case{"reaching past it", 1.0, 4.6, false},
                          Case{"Interpolation, reaching past it", 1.0, 4.6, true}}) {
        SCOPED_TRACE(c.name);
        if (c.interpolation) {
            auto* interpolation = smoothing->findChild<QRadioButton*>(QStringLiteral("IDC_1674"));
            ASSERT_NE(interpolation, nullptr);
            const int before = View().FoPostProcessing;
            interpolation->click();
            ASSERT_NE(View().FoPostProcessing, before);
        }
        Layers().m_bSelectionActive = 1;
        Layers().m_nSelectLeft = Layers().LeftMargin();
        Layers().m_nSelectRight = Layers().LeftMargin() + 1;
        Layers().MoveSelection(int(c.from * rate), int(c.to * rate), 0);
        View().m_bSelectionActive = 1;
        int b = 0, e = 0;
        ASSERT_TRUE(View().GetSelectionSamples(b, e));
        ASSERT_LT(b, e);
        // The Fo the pane shows as Synthe is pressed (sample, Hz per column).
        Paint();
        std::vector<std::pair<int64_t, int>> shownFo;
        for (int i = 1; i < View().ShownColumnCount(); ++i)
            shownFo.emplace_back(View().ScreenColumns()[size_t(i)].ColumnSample, View().ShownColumnFZero(i));
        qv::SelectOutputDevice(QStringLiteral("file:") + played);
        play->findChild<QPushButton*>(QStringLiteral("IDC_153"))->click();
        QApplication::processEvents();
        qv::SelectOutputDevice(QString());
        Paint();
        uint32_t shownBegin = 0, shown = 0;
        View().GetDisplayRange(shownBegin, shown);
        ASSERT_EQ(shown, shownEnd);
        const SYNTHESISCURVES* curves = m_page->SynthesisCurves(Doc());
        ASSERT_NE(curves, nullptr);
        ASSERT_NEAR(double(curves->begin), double(b), 20.0);
        ASSERT_GT(curves->frameStep, 0u);
        const auto shownAt = [&](int64_t sample) {
            size_t best = 0;
            for (size_t i = 1; i < shownFo.size(); ++i)
                if (std::abs(shownFo[i].first - sample) < std::abs(shownFo[best].first - sample))
                    best = i;
            return shownFo.empty() ? 0 : shownFo[best].second;
        };
        int drawn = 0;
        QStringList unvoiced, off;
        for (size_t k = size_t(b) / curves->frameStep; k < curves->frames.size(); ++k) {
            const int64_t centre = int64_t(k) * curves->frameStep + curves->frameStep / 2;
            if (centre + int64_t(curves->frameStep) >= int64_t(shownEnd))
                break;
            const int target = curves->frames[k].nTargetFZero;
            if (!curves->Written(k) || target <= 0)
                continue;
            ++drawn;
            const int shown = shownAt(centre);
            const QString at = QStringLiteral("%1 s: %2 Hz").arg(centre / rate, 0, 'f', 3).arg(target);
            if (shown <= 0)
                unvoiced << at;
            else if (std::abs(target - shown) * 100 > 3 * shown)
                off << at + QStringLiteral(" (pane %1 Hz)").arg(shown);
        }
        EXPECT_GT(drawn, 20);
        EXPECT_TRUE(unvoiced.isEmpty()) << "drawn where the pane shows no Fo: " << unvoiced.join(u", ").toStdString();
        EXPECT_TRUE(off.isEmpty()) << "drawn away from the pane's Fo: " << off.join(u", ").toStdString();
    }
}

// A 100 Hz voice broken by stretches of noise, through Play >: at every frame where the target curve
// is drawn it stays on the voice's Fo, also at the frames beside the noise.
TEST_F(SynthesisPageTest, TargetCurveStaysOnASteadyVoiceBesideNoise)
{
    RecordingResynthesis recorder;
    constexpr int rate = 16000;
    std::vector<int16_t> sound;
    for (int k = 0; k < 6; ++k) {
        const auto voiced = testkit::Vowel(100.0, {{500, 80}, {1500, 100}, {2500, 120}}, 0.3, rate);
        const auto noise = testkit::Noise(0.15, rate, 3000.0, uint32_t(k + 1));
        sound.insert(sound.end(), voiced.begin(), voiced.end());
        sound.insert(sound.end(), noise.begin(), noise.end());
    }
    const QString path = QDir(m_dir).filePath(QStringLiteral("alternation.wav"));
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), sound, rate));
    QString opened = path;
    ASSERT_TRUE(Doc().OpenSoundByPath(opened));
    Layers().SetDisplayRange(0, int(sound.size()));
    Enter();
    m_page->findChild<QPushButton*>(QStringLiteral("IDC_1340"))->click();
    QApplication::processEvents();
    Paint();
    const SYNTHESISCURVES* curves = m_page->SynthesisCurves(Doc());
    ASSERT_NE(curves, nullptr);
    int drawn = 0;
    QStringList off;
    for (size_t k = 0; k < curves->frames.size(); ++k) {
        const int fo = curves->frames[k].nTargetFZero;
        if (!curves->Written(k) || fo <= 0)
            continue;
        ++drawn;
        if (fo < 90 || fo > 110)
            off << QStringLiteral("frame %1: %2 Hz").arg(k).arg(fo);
    }
    EXPECT_GT(drawn, 20);
    EXPECT_TRUE(off.isEmpty()) << off.join(u", ").toStdString();
}

// A four-minute sound shown whole (a column of the pane spans several frames): 0.3 s of a 100 Hz
// vowel, 0.3 s of silence, over and over. The Fo the pane gives a resynthesis (the source a playback
// asks for) still gives each frame its own voicing and Fo: none in the silences, every Fo on the voice.
TEST_F(SynthesisPageTest, FoGivenToTheResynthesisOfALongSoundShownWholeKeepsEachFramesVoicing)
{
    constexpr int rate = 16000;
    constexpr double half = 0.3;
    std::vector<int16_t> sound;
    const auto voiced = testkit::Vowel(100.0, {{500, 80}, {1500, 100}, {2500, 120}}, half, rate);
    const std::vector<int16_t> silence(voiced.size(), 0);
    while (sound.size() < size_t(240 * rate)) {
        sound.insert(sound.end(), voiced.begin(), voiced.end());
        sound.insert(sound.end(), silence.begin(), silence.end());
    }
    const QString path = QDir(m_dir).filePath(QStringLiteral("long_alternation.wav"));
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), sound, rate));
    QString opened = path;
    // The Screen page's "Default duration" set to its longest, so that the sound opens shown whole.
    ASSERT_TRUE(CPageColor::ShowInnerPage(QStringLiteral("CPageColorScreen")));
    QApplication::processEvents();
    auto* colour = m_frame->findChild<CPageColor*>();
    ASSERT_NE(colour, nullptr);
    auto* duration = colour->Sheet()->GetActivePage()->findChild<QSpinBox*>(QStringLiteral("IDC_1237"));
    ASSERT_NE(duration, nullptr);
    duration->setValue(duration->maximum());
    QApplication::processEvents();
    ASSERT_TRUE(Doc().OpenSoundByPath(opened));
    Paint();
    uint32_t shownBegin = 0, shownEnd = 0;
    View().GetDisplayRange(shownBegin, shownEnd);
    ASSERT_GE(shownEnd - shownBegin, uint32_t(sound.size()) - 2 * rate);
    constexpr uint32_t step = 368; // the resynthesis's frame step at 16 kHz (23 ms)
    // The pane's columns are wider than a frame step: the case where nearest columns would not do.
    ASSERT_GT(double(shownEnd - shownBegin) / View().ShownColumnCount(), 2.0 * step)
        << shownBegin << " " << shownEnd << " " << View().ShownColumnCount();
    const std::vector<int32_t> fo = View().FrameFZeroSource()(shownBegin, shownEnd, step);
    ASSERT_GE(fo.size(), size_t((shownEnd - shownBegin) / step));
    const double period = 2 * half * rate;
    int voicedFrames = 0;
    QStringList inSilence, off;
    for (size_t k = 0; k < fo.size(); ++k) {
        if (fo[k] <= 0)
            continue;
        ++voicedFrames;
        const double centre = shownBegin + double(k) * step + step / 2.0;
        const double phase = std::fmod(centre, period);
        // Two frame steps from the vowel: its edge frames' windows reach into the silence.
        if (phase > half * rate + 2 * step && phase < period - 2 * step)
            inSilence << QStringLiteral("%1 s: %2 Hz").arg(centre / rate, 0, 'f', 3).arg(fo[k]);
        else if (fo[k] < 90 || fo[k] > 110)
            off << QStringLiteral("%1 s: %2 Hz").arg(centre / rate, 0, 'f', 3).arg(fo[k]);
    }
    EXPECT_GT(voicedFrames, int(fo.size()) / 4);
    EXPECT_TRUE(inSilence.size() <= 3) << inSilence.size() << " voiced in the silences: "
                                       << inSilence.mid(0, 20).join(u", ").toStdString();
    EXPECT_TRUE(off.size() <= voicedFrames / 50) << off.size() << " of " << voicedFrames << " off the voice: "
                                                 << off.mid(0, 20).join(u", ").toStdString();
}

// The resynthesis plays the range shown and leaves the pane as the user zoomed it.
TEST_F(SynthesisPageTest, ResynthesisKeepsTheZoom)
{
    SetResynthesisService(&EngineResynthesisService()); // heard through the playback engine
    Enter();
    QAction* zoomIn = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_VIEW_ZOOMIN));
    ASSERT_NE(zoomIn, nullptr);
    // Zoomed in to a short stretch at the start of the sound, so that its playback is short.
    uint32_t begin = 0, end = 0;
    for (int k = 0; k < 8; ++k) {
        View().GetDisplayRange(begin, end);
        if (end - begin <= kRate / 8)
            break;
        zoomIn->trigger();
        QApplication::processEvents();
    }
    View().GetDisplayRange(begin, end);
    ASSERT_EQ(begin, 0u);
    ASSERT_LE(end - begin, uint32_t(kRate / 8));
    m_page->findChild<QPushButton*>(QStringLiteral("IDC_1340"))->click();
    QApplication::processEvents();
    uint32_t after0 = 0, after1 = 0;
    View().GetDisplayRange(after0, after1);
    EXPECT_EQ(after0, begin);
    EXPECT_EQ(after1, end);
    // The resynthesis did run: its curves lie over the range shown.
    const SYNTHESISCURVES* curves = m_page->SynthesisCurves(Doc());
    ASSERT_NE(curves, nullptr);
    EXPECT_EQ(curves->end, end);
}

namespace {
// The Fo of the middle of a 16-bit mono WAVE file, by autocorrelation over 60 to 500 Hz.
double PlayedFZero(const QString& path, int rate)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll().mid(44);
    const auto* words = reinterpret_cast<const int16_t*>(bytes.constData());
    const int n = int(bytes.size() / 2);
    const int span = rate / 10, from = n / 2 - span / 2;
    if (from < rate / 50 || from + span + rate / 60 >= n)
        return 0;
    std::vector<double> c(size_t(rate / 60 + 2), 0.0);
    double best = 0;
    for (int l = rate / 500; l <= rate / 60 + 1; ++l) {
        double r = 0, e0 = 0, e1 = 0;
        for (int i = from; i < from + span; ++i) {
            r += double(words[i]) * words[i + l];
            e0 += double(words[i]) * words[i];
            e1 += double(words[i + l]) * words[i + l];
        }
        c[size_t(l)] = e0 > 0 && e1 > 0 ? r / std::sqrt(e0 * e1) : 0;
        best = std::max(best, c[size_t(l)]);
    }
    // The period is the first peak nearly as high as the highest (its multiples are as high).
    for (int l = rate / 500 + 1; l <= rate / 60; ++l)
        if (c[size_t(l)] >= 0.9 * best && c[size_t(l)] >= c[size_t(l - 1)] && c[size_t(l)] >= c[size_t(l + 1)])
            return double(rate) / l;
    return 0;
}
} // namespace

// The Play page's "Synthe" resynthesises the selection with the Synthesis page's parameter segments
// of the document, as that page's own Play does: a 300 Hz Fo segment over the 200 Hz voice is heard
// at 300 Hz. The targets it followed become the document's synthesis curves, which the pane draws
// with the Play page in front.
TEST_F(SynthesisPageTest, PlayPageSynthePlaysTheSelectionWithTheParameterSegments)
{
    const QString played = QDir(m_dir).filePath(QStringLiteral("played.wav"));
    qv::SelectOutputDevice(QStringLiteral("file:") + played);
    Segs().push_back(SEGMENTITEM{.Type = SEGMENT_FZERO, .StartSampleIndex = 2205, .StartValue = 300,
                                 .EndSampleIndex = 2 * kRate - 2205, .EndValue = 300});
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    auto* play = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY);
    ASSERT_NE(play, nullptr);
    Layers().m_bSelectionActive = 1;
    Layers().m_nSelectLeft = Layers().LeftMargin();
    Layers().m_nSelectRight = Layers().LeftMargin() + 1;
    Layers().MoveSelection(8000, 20000, 0);
    View().m_bSelectionActive = 1;
    int b = 0, e = 0;
    ASSERT_TRUE(View().GetSelectionSamples(b, e));
    ASSERT_LT(b, e);
    ISynthePageLink* synthe = Link<ISynthePageLink>();
    ASSERT_NE(synthe, nullptr);
    ASSERT_EQ(synthe->SynthesisCurves(Doc()), nullptr);

    QPushButton* button = play->findChild<QPushButton*>(QStringLiteral("IDC_153"));
    ASSERT_NE(button, nullptr);
    button->click();
    QApplication::processEvents();
    qv::SelectOutputDevice(QString());
    EXPECT_EQ(CSetupPage::Active(), play);
    EXPECT_NEAR(PlayedFZero(played, kRate), 300.0, 15.0);

    const SYNTHESISCURVES* curves = synthe->SynthesisCurves(Doc());
    ASSERT_NE(curves, nullptr);
    const size_t k = size_t((b + e) / 2) / curves->frameStep;
    ASSERT_TRUE(curves->Written(k));
    EXPECT_EQ(curves->frames[k].nTargetFZero, 300);
}

namespace {
// Types text into a control as the keyboard does: Ctrl+A selects what it holds, each character is
// pressed and released, Return ends.
void TypeInto(QWidget* w, const QString& text)
{
    w->setFocus();
    const auto press = [w](int key, Qt::KeyboardModifiers mods, const QString& t) {
        QKeyEvent down(QEvent::KeyPress, key, mods, t);
        QApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods, t);
        QApplication::sendEvent(w, &up);
    };
    press(Qt::Key_A, Qt::ControlModifier, QString());
    for (const QChar c : text)
        press(c.isDigit() ? Qt::Key_0 + c.digitValue() : int(c.toUpper().unicode()), Qt::NoModifier, QString(c));
    press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
}

// The mean of the voiced Fo of the columns a pane drew (columns 1 .. CurveWidth - 1).
int MeanVoicedFZero(CQuavelonView& view)
{
    const auto& columns = view.ScreenColumns();
    int64_t sum = 0;
    int count = 0;
    for (int i = 1; i < view.Geometry().CurveWidth && size_t(i) < columns.size(); ++i)
        if (columns[size_t(i)].ColumnFZero > 0) {
            sum += columns[size_t(i)].ColumnFZero;
            ++count;
        }
    return count ? int(sum / count) : 0;
}

// Frames of 16-bit mono samples a file device received.
qint64 PlayedFrames(const QString& path)
{
    return QFileInfo::exists(path) ? (QFileInfo(path).size() - 44) / 2 : 0;
}
} // namespace

// A voice at 150 Hz for a second, then at 250 Hz: the pane's "Aver. F0" (1359) is the mean of the
// voiced columns it draws. With "Range" 0 every frame of a resynthesis takes that mean, so the
// Synthesis command (its menu action, the page in front) plays the selection of the 150 Hz part at
// the mean, as the Play page's Synthe does; the drag that made the selection played it as it is.
TEST_F(SynthesisPageTest, SynthesisCommandPlaysTheSelectionResynthesisedAroundTheMeanFo)
{
    std::vector<int16_t> voice = testkit::HarmonicComplex(150.0, 1.0, kRate);
    const std::vector<int16_t> high = testkit::HarmonicComplex(250.0, 1.0, kRate);
    voice.insert(voice.end(), high.begin(), high.end());
    OpenGeneratedWave(QStringLiteral("two.wav"), voice, kRate);
    Layers().SetDisplayRange(0, 2 * kRate);
    Enter();
    auto* centre = m_page->findChild<QSpinBox*>(QStringLiteral("IDC_1359"));
    auto* range = m_page->findChild<QSpinBox*>(QStringLiteral("IDC_1361"));
    ASSERT_TRUE(centre && range);
    const int mean = MeanVoicedFZero(View());
    EXPECT_EQ(centre->value(), mean);
    EXPECT_GT(mean, 175);
    EXPECT_LT(mean, 225);
    TypeInto(range, QStringLiteral("0"));
    EXPECT_EQ(range->value(), 0);

    // The drag over 0.3 .. 0.7 s, released without Ctrl, plays the plain selection.
    const QString dragged = QDir(m_dir).filePath(QStringLiteral("dragged.wav"));
    qv::SelectOutputDevice(QStringLiteral("file:") + dragged);
    Drag(At(uint32_t(0.3 * kRate), 400), At(uint32_t(0.7 * kRate), 400));
    QApplication::processEvents();
    int b = 0, e = 0;
    ASSERT_TRUE(View().GetSelectionSamples(b, e));
    EXPECT_NEAR(b, 0.3 * kRate, 0.01 * kRate);
    EXPECT_NEAR(e, 0.7 * kRate, 0.01 * kRate);
    EXPECT_NEAR(PlayedFrames(dragged), e - b, 0.02 * kRate);
    EXPECT_NEAR(PlayedFZero(dragged, kRate), 150.0, 5.0);

    const QString command = QDir(m_dir).filePath(QStringLiteral("command.wav"));
    qv::SelectOutputDevice(QStringLiteral("file:") + command);
    TriggerAction(ID_SYNTHESIS);
    QApplication::processEvents();
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_SYNTHE);
    const double heard = PlayedFZero(command, kRate);
    EXPECT_NEAR(heard, centre->value(), 8.0);

    const QString synthe = QDir(m_dir).filePath(QStringLiteral("synthe.wav"));
    qv::SelectOutputDevice(QStringLiteral("file:") + synthe);
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    auto* play = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY);
    ASSERT_NE(play, nullptr);
    play->findChild<QPushButton*>(QStringLiteral("IDC_153"))->click();
    QApplication::processEvents();
    qv::SelectOutputDevice(QString());
    EXPECT_NEAR(PlayedFZero(synthe, kRate), heard, 4.0);
}

// On the Synthesis page a right press while the selection plays does the page's edit (the segment
// being drawn goes, a shared boundary merges, or nothing is under the pointer) and then clears the
// selection and stops the playback, as on every page.
TEST_F(SynthesisPageTest, RightPressWhileTheSelectionPlaysClearsItAndStopsThePlayback)
{
    Layers().SetDisplayRange(0, 2 * kRate);
    Enter();
    m_page->SelectType(SEGMENT_FZERO);
    DrawGroup(At(4410, 150), At(11025, 250), At(22050, 150));
    ASSERT_EQ(Segs().size(), 2u);
    const QString played = QDir(m_dir).filePath(QStringLiteral("played.wav"));
    struct Case {
        const char* what;
        std::function<QPoint()> prepare; // run while the selection plays; the point pressed
        size_t segments;                 // after the press
    };
    const Case cases[] = {
        {"nothing under the pointer", [this] { return At(30000, 420); }, 2},
        {"a shared boundary", [this] { return At(uint32_t(Segs()[0].EndSampleIndex), Segs()[0].EndValue); }, 1},
        {"the segment being drawn",
         [this] {
             Move(At(30000, 300));
             Key(Qt::Key_B);
             EXPECT_EQ(Segs().size(), 2u);
             EXPECT_NE(View().Creating, 0);
             return At(34000, 320);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(played);
        qv::SelectOutputDevice(QStringLiteral("file:") + played);
        // A drag released without Ctrl plays the selection (0.4 s to 1.9 s).
        Drag(At(uint32_t(0.4 * kRate), 420), At(uint32_t(1.9 * kRate), 420));
        int b = 0, e = 0;
        ASSERT_TRUE(View().GetSelectionSamples(b, e));
        ASSERT_GT(e - b, kRate);
        bool playing = false, cleared = false;
        QTimer::singleShot(300, [&] {
            playing = CDocumentPlayback::Playing() != nullptr;
            const QPoint p = c.prepare();
            Mouse(QEvent::MouseButtonPress, Qt::RightButton, p, Qt::RightButton);
            cleared = !View().m_bSelectionActive;
            Mouse(QEvent::MouseButtonRelease, Qt::RightButton, p, Qt::NoButton);
        });
        QElapsedTimer wait;
        wait.start();
        while (!cleared && wait.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        QApplication::processEvents();
        qv::SelectOutputDevice(QString());
        EXPECT_TRUE(playing) << "the released drag plays the selection";
        EXPECT_TRUE(cleared);
        EXPECT_FALSE(View().m_bSelectionActive);
        EXPECT_EQ(CDocumentPlayback::Playing(), nullptr);
        EXPECT_LT(PlayedFrames(played), qint64(e - b) * 3 / 4) << "the playback stopped at the press";
        EXPECT_EQ(Segs().size(), c.segments);
        EXPECT_EQ(View().Creating, 0);
    }
}

// "Play original sound" (1344) closes the devices and runs the Play page's Play button: the block
// chosen in that page's list plays, and the macro keeps the Play button's step.
TEST_F(SynthesisPageTest, PlayOriginalPlaysTheBlockChosenOnThePlayPage)
{
    auto* play = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY);
    ASSERT_NE(play, nullptr);
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    play->ResetBlockTable();
    // "Differential" off: the block keeps its place in the sound.
    auto* differential = play->findChild<QCheckBox*>(QStringLiteral("IDC_1667"));
    ASSERT_NE(differential, nullptr);
    if (differential->isChecked())
        differential->click();
    // Block 1: 0.5 s .. 0.75 s of the sound, copied with the page's Copy.
    Layers().m_bSelectionActive = 1;
    Layers().m_nSelectLeft = Layers().LeftMargin();
    Layers().m_nSelectRight = Layers().LeftMargin() + 1;
    Layers().MoveSelection(11025, 16538, 0);
    View().m_bSelectionActive = 1;
    int b = 0, e = 0;
    ASSERT_TRUE(View().GetSelectionSamples(b, e));
    play->BlockList()->setCurrentCell(0, 0);
    play->findChild<QAbstractButton*>(QStringLiteral("IDC_158"))->click();
    QApplication::processEvents();
    // Another selection in the pane: the block plays, not the selection. The block is chosen with
    // a click on its row (after one on the next row, so that the choice changes).
    Layers().MoveSelection(2000, 30000, 0);
    QTableWidget* list = play->BlockList();
    for (const int row : {1, 0}) {
        const QPoint at = list->visualItemRect(list->item(row, 0)).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(at), list->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &e);
        }
    }
    ASSERT_EQ(list->currentRow(), 0);
    ASSERT_EQ(play->GetSelectedBlockRow(), 0);
    Enter();
    ASSERT_EQ(play->GetSelectedBlockRow(), 0);
    CMainFrameEdits& edits = *m_frame;
    ASSERT_EQ(edits.m_blocks[0].StartIndex, b);
    m_frame->OnStartMacroRecording();
    const QString played = QDir(m_dir).filePath(QStringLiteral("played.wav"));
    qv::SelectOutputDevice(QStringLiteral("file:") + played);
    m_page->findChild<QPushButton*>(QStringLiteral("IDC_1344"))->click();
    QApplication::processEvents();
    qv::SelectOutputDevice(QString());
    m_frame->OnStopMacroRecording();
    EXPECT_EQ(PlayedFrames(played), qint64(e - b));
    EXPECT_TRUE(m_frame->m_macroText.contains(QStringLiteral("BlockPlay"))) << m_frame->m_macroText.toStdString();
}

// "Play original sound" (1344) pressed while the resynthesis of the selection plays: the devices
// close and the selection is heard again as recorded, whole and at its own Fo.
TEST_F(SynthesisPageTest, PlayOriginalDuringTheResynthesisPlaysTheRecording)
{
    std::vector<int16_t> voice = testkit::HarmonicComplex(150.0, 2.0, kRate);
    OpenGeneratedWave(QStringLiteral("voice150.wav"), voice, kRate);
    Layers().SetDisplayRange(0, 2 * kRate);
    Enter();
    auto* range = m_page->findChild<QSpinBox*>(QStringLiteral("IDC_1361"));
    ASSERT_NE(range, nullptr);
    Drag(At(uint32_t(0.2 * kRate), 420), At(uint32_t(1.8 * kRate), 420));
    QApplication::processEvents();
    int b = 0, e = 0;
    ASSERT_TRUE(View().GetSelectionSamples(b, e));
    const QString played = QDir(m_dir).filePath(QStringLiteral("played.wav"));
    const QString original = QDir(m_dir).filePath(QStringLiteral("original.wav"));
    qv::SelectOutputDevice(QStringLiteral("file:") + played);
    m_page->findChild<QSpinBox*>(QStringLiteral("IDC_1359"))->setValue(300);
    range->setValue(0);
    bool pressed = false, wasPlaying = false;
    QTimer::singleShot(300, [&] {
        wasPlaying = CDocumentPlayback::Playing() != nullptr;
        // What follows the press is heard from the next device opened.
        qv::SelectOutputDevice(QStringLiteral("file:") + original);
        m_page->findChild<QPushButton*>(QStringLiteral("IDC_1344"))->click();
        pressed = true;
    });
    m_page->findChild<QPushButton*>(QStringLiteral("IDC_1340"))->click();
    QElapsedTimer wait;
    wait.start();
    while ((!pressed || CDocumentPlayback::Playing()) && wait.elapsed() < 8000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
    qv::SelectOutputDevice(QString());
    EXPECT_TRUE(wasPlaying);
    EXPECT_TRUE(pressed);
    EXPECT_NEAR(PlayedFrames(original), e - b, 0.02 * kRate);
    EXPECT_NEAR(PlayedFZero(original, kRate), 150.0, 5.0);
    EXPECT_NEAR(PlayedFZero(played, kRate), 300.0, 15.0) << "the resynthesis played first";
}

// "Save synthesized speech" (1345) cancelled at its file dialog: no file is written, the document is
// not marked changed, and the parameter segments and synthesis marks stay as they were, on the page.
TEST_F(SynthesisPageTest, SaveSynthesizedSpeechCancelledChangesNothing)
{
    SetResynthesisService(&EngineResynthesisService());
    Enter();
    m_page->SelectType(SEGMENT_FZERO);
    DrawGroup(At(4410, 150), At(11025, 250), At(22050, 150));
    Doc().m_audio.SegmentationMarks = {Mark(8000), Mark(16000)};
    const std::vector<SEGMENTITEM> segments = Segs();
    const std::vector<SEGMENTATION> marks = Doc().m_audio.SegmentationMarks;
    Doc().SetModifiedFlag(FALSE);
    m_chosen.clear();
    AnswerFileDialogsWithChosen();
    const QStringList before = QDir(m_dir).entryList(QDir::Files);
    m_page->findChild<QPushButton*>(QStringLiteral("IDC_1345"))->click();
    QApplication::processEvents();
    ASSERT_EQ(m_requests.size(), 1u) << "the save asked for a file";
    EXPECT_EQ(QDir(m_dir).entryList(QDir::Files), before);
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_SYNTHE);
    EXPECT_EQ(Segs().size(), segments.size());
    EXPECT_EQ(Doc().m_audio.SegmentationMarks, marks);
}
