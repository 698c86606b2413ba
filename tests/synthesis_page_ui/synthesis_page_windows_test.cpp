// The Synthesis page with two windows: each document keeps its own marks, parameter segments and
// synthesis marks whichever window is in front when the page is entered, switched or left, and a
// sound opened into a window takes none of the old sound's.
#include <QApplication>
#include <functional>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTableWidget>
#include <QTreeWidget>

#include "app/ui/pane_paint_context.h"
#include "app/ui/wave_view.h"
#include "audio_io/ui/page_play.h"
#include "datafiles/data_file_text.h"
#include "display/annotation_overlays.h"
#include "synthesis/resynthesis_service.h"
#include "app/ui/quavelon_view.h"
#include "synthesis/ui/page_synthe.h"
#include "tests/common/two_window_fixture.h"
#include "recording_resynthesis.h"

namespace {

SEGMENTATION Mark(int32_t position)
{
    return {position, 0, 0, -1, -1, 0};
}

std::vector<int32_t> Positions(const std::vector<SEGMENTATION>& marks)
{
    std::vector<int32_t> out;
    for (const SEGMENTATION& m : marks)
        out.push_back(m.position);
    return out;
}

class SynthesisWindowsTest : public TwoWindowTest {
protected:
    void SetUp() override
    {
        TwoWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        m_page = m_frame->GetPageAs<CPageSynthe>(PAGE_SYNTHE);
        ASSERT_NE(m_page, nullptr);
        qv::MessageLog::Clear();
        qv::MessageLog::StartRecording();
    }
    void TearDown() override
    {
        qv::MessageLog::StopRecording();
        TwoWindowTest::TearDown();
    }
    void Enter()
    {
        m_frame->SetActivePage(PAGE_SYNTHE);
        Settle();
        ASSERT_EQ(CSetupPage::Active(), m_page);
    }
    // Window > Tile Horizontally, so that both panes are shown whichever window is in front; a
    // pane paints at once after a size change instead of after a pause.
    void TileWindows()
    {
        for (CSplitFrame* f : {m_first, m_second})
            f->GetAnalysisView()->SetResizeDelay(0);
        TriggerCommand(ID_WINDOW_TILE_HORZ);
        for (CSplitFrame* f : {m_first, m_second}) {
            f->GetAnalysisView()->DrawSuspended = 0;
            ASSERT_GT(f->GetAnalysisView()->Geometry().CurveHeight, 100);
        }
    }
    void Leave()
    {
        m_frame->SetActivePage(PAGE_PLAY);
        Settle();
    }
    std::vector<int32_t> MarksOf(CSplitFrame* frame) { return Positions(DocOf(frame).m_audio.SegmentationMarks); }
    int ListRows() { return m_page->findChild<QTreeWidget*>(QStringLiteral("IDC_1325"))->topLevelItemCount(); }

    // The client point of a sample at an Fo in the pane of frame.
    static QPoint At(CSplitFrame* frame, uint32_t sample, int fo)
    {
        CQuavelonView& view = *frame->GetAnalysisView();
        const PaneGeometry& g = view.Geometry();
        uint32_t begin = 0, end = 0;
        view.GetDisplayRange(begin, end);
        const CQuavelonDoc& doc = DocOf(frame);
        const PanePaintContext context{&g, &view, begin, end, doc.m_audio.m_nSampleRate, doc.m_audio.FZeroMax};
        return QPoint(view.SampleToPixel(sample) + g.LeftMargin - g.ScrollOffset, FZeroToY(context.Axes(0), fo));
    }

    // Draws a group of Fo segments with the keys in the pane of frame: B at each point but the last,
    // N at the last (the default: two segments, 150 to 250 to 180 Hz).
    void DrawGroup(CSplitFrame* frame, std::vector<std::pair<uint32_t, int>> points = {{4410, 150},
                                                                                     {11025, 250},
                                                                                     {22050, 180}})
    {
        CQuavelonView& view = *frame->GetAnalysisView();
        view.grab();
        const auto move = [&](QPoint p) {
            QMouseEvent e(QEvent::MouseMove, QPointF(p), view.mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(&view, &e);
        };
        const auto key = [&](int k) {
            QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
            QApplication::sendEvent(&view, &e);
        };
        for (size_t i = 0; i < points.size(); ++i) {
            move(At(frame, points[i].first, points[i].second));
            key(i + 1 < points.size() ? Qt::Key_B : Qt::Key_N);
        }
        view.grab();
    }

    // The synthesis segments the pane of frame placed in its last paint (the page's list), in order.
    static std::vector<SegmentItemPlace> PlacedSynthesisItems(CSplitFrame* frame)
    {
        CQuavelonView& view = *frame->GetAnalysisView();
        view.grab();
        std::vector<SegmentItemPlace> out;
        for (const PlacedSegmentItem& p : view.m_placedSegmentItems)
            if (p.list == 1)
                out.push_back(p.place);
        return out;
    }

    CPageSynthe* m_page = nullptr;
};

} // namespace

// Entering on one window, bringing the other to the front and leaving there gives each document
// back its own marks; the window not in front shows its own marks meanwhile.
TEST_F(SynthesisWindowsTest, EachDocumentKeepsItsOwnMarksAcrossWindowSwitches)
{
    DocOf(m_first).m_audio.SegmentationMarks = {Mark(1000)};
    DocOf(m_second).m_audio.SegmentationMarks = {Mark(2000)};
    Activate(m_first);
    Enter();
    EXPECT_TRUE(MarksOf(m_first).empty()); // the (empty) synthesis marks stand in for A's own
    Activate(m_second);
    EXPECT_EQ(MarksOf(m_first), std::vector<int32_t>{1000});
    EXPECT_TRUE(MarksOf(m_second).empty());
    ASSERT_NE(m_page->DocumentOwnMarks(DocOf(m_second)), nullptr);
    EXPECT_EQ(Positions(*m_page->DocumentOwnMarks(DocOf(m_second))), std::vector<int32_t>{2000});
    Leave();
    EXPECT_EQ(MarksOf(m_first), std::vector<int32_t>{1000});
    EXPECT_EQ(MarksOf(m_second), std::vector<int32_t>{2000});

    // The other way round, and back and forth before leaving.
    Activate(m_second);
    Enter();
    Activate(m_first);
    Activate(m_second);
    Activate(m_first);
    Leave();
    EXPECT_EQ(MarksOf(m_first), std::vector<int32_t>{1000});
    EXPECT_EQ(MarksOf(m_second), std::vector<int32_t>{2000});
}

// Synthesis marks placed in one window stay that window's: the other window's synthesis marks are
// its own, and both come back on the next visit.
TEST_F(SynthesisWindowsTest, SynthesisMarksBelongToTheirDocument)
{
    DocOf(m_first).m_audio.SegmentationMarks = {Mark(1000)};
    DocOf(m_second).m_audio.SegmentationMarks = {Mark(2000)};
    Activate(m_first);
    Enter();
    DocOf(m_first).m_audio.SegmentationMarks.push_back(Mark(3000)); // a synthesis mark on A
    Activate(m_second);
    EXPECT_TRUE(MarksOf(m_second).empty());
    EXPECT_TRUE(m_page->SynthesisSegments(DocOf(m_second)).marks.empty());
    DocOf(m_second).m_audio.SegmentationMarks.push_back(Mark(4000)); // one on B
    Activate(m_first);
    EXPECT_EQ(MarksOf(m_first), std::vector<int32_t>{3000});
    EXPECT_EQ(MarksOf(m_second), std::vector<int32_t>{2000});
    Leave();
    EXPECT_EQ(MarksOf(m_first), std::vector<int32_t>{1000});
    EXPECT_EQ(MarksOf(m_second), std::vector<int32_t>{2000});
    Activate(m_second);
    Enter();
    EXPECT_EQ(MarksOf(m_second), std::vector<int32_t>{4000});
    Leave();
    EXPECT_EQ(MarksOf(m_second), std::vector<int32_t>{2000});
}

// Parameter segments drawn in one window are that window's: the list shows the segments of the
// window in front, and a sound opened into a window drops the segments made on its old sound.
TEST_F(SynthesisWindowsTest, ParameterSegmentsFollowTheWindowInFront)
{
    Activate(m_first);
    Enter();
    m_page->SelectType(SEGMENT_FZERO);
    DrawGroup(m_first);
    ASSERT_EQ(m_page->Segments().size(), 2u);
    EXPECT_EQ(ListRows(), 2);
    Activate(m_second);
    EXPECT_TRUE(m_page->Segments().empty());
    EXPECT_EQ(ListRows(), 0);
    Activate(m_first);
    EXPECT_EQ(m_page->Segments().size(), 2u);
    EXPECT_EQ(ListRows(), 2);

    // A synthesis mark and the segments made on A's old sound do not carry over to a sound opened
    // into A.
    DocOf(m_first).m_audio.SegmentationMarks.push_back(Mark(3000));
    if (DocOf(m_first).IsModified())
        qv::MessageLog::QueueAnswer(qv::IDNO); // the drawn segments made A modified: discard
    OpenByMenu(m_soundC);
    ASSERT_EQ(DocOf(m_first).m_strWaveFile, m_soundC);
    Enter();
    EXPECT_TRUE(m_page->Segments().empty());
    EXPECT_EQ(ListRows(), 0);
    EXPECT_TRUE(MarksOf(m_first).empty());
    Leave();
    EXPECT_TRUE(MarksOf(m_first).empty());
    // Switching windows brings no segment of A's old sound back.
    Activate(m_second);
    Enter();
    EXPECT_TRUE(m_page->Segments().empty());
    Activate(m_first);
    EXPECT_TRUE(m_page->Segments().empty());
}

// Cancel on File > Open's save question keeps the recording in the window, and with it the
// parameter segments and synthesis marks made on it; "Save" then proposes the recording's own name.
TEST_F(SynthesisWindowsTest, CancelledOpenKeepsTheSegmentsOfTheRecordingThatStays)
{
    RecordingResynthesis recorder;
    Activate(m_first);
    Enter();
    m_page->SelectType(SEGMENT_FZERO);
    DrawGroup(m_first);
    DocOf(m_first).m_audio.SegmentationMarks.push_back(Mark(3000));
    ASSERT_EQ(m_page->Segments().size(), 2u);
    ASSERT_TRUE(DocOf(m_first).IsModified());
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    OpenByMenu(m_soundC);
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    ASSERT_EQ(DocOf(m_first).m_strWaveFile, m_soundA);
    EXPECT_EQ(m_page->Segments().size(), 2u);
    EXPECT_EQ(ListRows(), 2);
    // (File > Open showed the File page: the synthesis marks wait with the Synthesis page.)
    EXPECT_EQ(Positions(m_page->SynthesisSegments(DocOf(m_first)).marks), std::vector<int32_t>{3000});
    // Another window brought to the front and back again, the page entered again: still there.
    Activate(m_second);
    Activate(m_first);
    Enter();
    EXPECT_EQ(m_page->Segments().size(), 2u);
    EXPECT_EQ(MarksOf(m_first), std::vector<int32_t>{3000});
    // "Save" proposes the recording's name, not the file that was never opened.
    m_answers.push_back(QString());
    m_page->findChild<QPushButton*>(QStringLiteral("IDC_1345"))->click();
    ASSERT_FALSE(m_requests.empty());
    EXPECT_EQ(m_requests.back().initialName, QStringLiteral("first.wav"));
}

// A window brought to the front while a masked range plays: the masking's own Fo segments go from
// the masked document and its user's segments come back to it; the other window keeps its own.
TEST_F(SynthesisWindowsTest, MaskingGivesTheParkedSegmentsBackToTheMaskedDocument)
{
    // The resynthesised playback of the mask: meanwhile the user brings the other window to the front.
    class SwitchingResynthesis final : public IResynthesisService {
    public:
        explicit SwitchingResynthesis(std::function<void()> during) : m_during(std::move(during)), m_replaced(&ResynthesisService())
        {
            SetResynthesisService(this);
        }
        ~SwitchingResynthesis() override { SetResynthesisService(m_replaced); }
        bool Available() const override { return true; }
        bool Play(const ResynthesisRequest&) override
        {
            ++plays;
            m_during();
            return true;
        }
        bool Stop() override { return true; }
        bool SaveSpeech(const ResynthesisRequest&, const QString&) override { return false; }
        int plays = 0;

    private:
        std::function<void()> m_during;
        IResynthesisService* m_replaced;
    } service([this] { Activate(m_second); });

    Activate(m_first);
    Enter();
    m_page->SelectType(SEGMENT_FZERO);
    DrawGroup(m_first, {{4410, 300}, {8820, 300}});
    Activate(m_second);
    DrawGroup(m_second, {{2205, 150}, {6615, 150}, {13230, 150}});
    const std::vector<SEGMENTITEM> firstOwn = m_page->SynthesisSegments(DocOf(m_first)).segments;
    const std::vector<SEGMENTITEM> secondOwn = m_page->SynthesisSegments(DocOf(m_second)).segments;
    ASSERT_EQ(firstOwn.size(), 1u);
    ASSERT_EQ(secondOwn.size(), 2u);

    // On the Play page of the first window: a block copied from the sound, chosen, and a range masked.
    Activate(m_first);
    m_frame->SetActivePage(PAGE_PLAY);
    Settle();
    auto* play = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY);
    ASSERT_NE(play, nullptr);
    play->ResetBlockTable();
    CWaveView& layers = *m_first->GetLayerView();
    CQuavelonView& view = *m_first->GetAnalysisView();
    const auto select = [&](uint32_t begin, uint32_t end) {
        layers.m_bSelectionActive = 1;
        layers.m_nSelectLeft = layers.LeftMargin();
        layers.m_nSelectRight = layers.LeftMargin() + 1;
        layers.MoveSelection(int(begin), int(end), 0);
        view.m_bSelectionActive = 1;
    };
    select(20000, 28000);
    play->findChild<QPushButton*>(QStringLiteral("IDC_158"))->click();
    QTableWidget* list = play->BlockList();
    ASSERT_NE(list, nullptr);
    const QPoint at = list->visualItemRect(list->item(0, 0)).center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), list->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), list->viewport()->mapToGlobal(QPointF(at)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &release);
    ASSERT_EQ(play->GetSelectedBlockRow(), 0);
    select(4000, 9000);
    qv::MessageLog::Clear();
    play->findChild<QPushButton*>(QStringLiteral("IDC_173"))->click();
    Settle();
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qPrintable(qv::MessageLog::Messages().join(u'\n'));
    ASSERT_EQ(service.plays, 1);
    ASSERT_EQ(m_frame->MDIGetActive(), m_second);

    const std::vector<SEGMENTITEM>& first = m_page->SynthesisSegments(DocOf(m_first)).segments;
    const std::vector<SEGMENTITEM>& second = m_page->SynthesisSegments(DocOf(m_second)).segments;
    ASSERT_EQ(first.size(), firstOwn.size());
    EXPECT_EQ(first[0].StartValue, firstOwn[0].StartValue);
    EXPECT_EQ(first[0].StartSampleIndex, firstOwn[0].StartSampleIndex);
    ASSERT_EQ(second.size(), secondOwn.size());
    for (size_t i = 0; i < second.size(); ++i)
        EXPECT_EQ(second[i].StartValue, secondOwn[i].StartValue);
}

// With two documents the morphing controls are there: the checks take the window in front, one
// window chosen twice is refused, and a new current file forgets both.
TEST_F(SynthesisWindowsTest, SourceAndTargetChecksChooseTheWindowsOfTheTransfer)
{
    Activate(m_first);
    Enter();
    auto* source = m_page->findChild<QCheckBox*>(QStringLiteral("IDC_1105"));
    auto* target = m_page->findChild<QCheckBox*>(QStringLiteral("IDC_1106"));
    auto* morph = m_page->findChild<QPushButton*>(QStringLiteral("IDC_1040"));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(morph, nullptr);
    // The group is folded until its toggle opens it.
    auto* toggle = m_page->findChild<QToolButton*>(QStringLiteral("IDC_2598"));
    ASSERT_NE(toggle, nullptr);
    if (!toggle->isChecked())
        (toggle)->click();
    ASSERT_TRUE(source->isVisible());
    EXPECT_TRUE(source->isEnabled());
    EXPECT_TRUE(target->isEnabled());
    EXPECT_TRUE(morph->isEnabled());
    // Nothing chosen, then one window chosen twice: the two refusals, and nothing else happens.
    (morph)->click();
    EXPECT_EQ(qv::MessageLog::Messages(),
              QStringList{QStringLiteral("Please define the source and target windows")});
    (source)->click();
    (target)->click();
    EXPECT_EQ(m_page->m_bMorphSource, 1);
    EXPECT_EQ(m_page->m_bMorphTarget, 1);
    EXPECT_EQ(m_page->m_pSourceWindow, m_first);
    EXPECT_EQ(m_page->m_pSourceWindow, m_page->m_pTargetWindow);
    qv::MessageLog::Clear();
    (morph)->click();
    EXPECT_EQ(qv::MessageLog::Messages(),
              QStringList{QStringLiteral("Source and destination windows are the same!")});
    // The target taken again with the other window in front.
    (target)->click();
    Activate(m_second);
    (target)->click();
    EXPECT_EQ(m_page->m_pTargetWindow, m_second);
    // A new current file forgets both windows and clears the checks.
    m_page->ForgetMorphWindows();
    EXPECT_FALSE(source->isChecked());
    EXPECT_FALSE(target->isChecked());
    EXPECT_EQ(m_page->m_pSourceWindow, nullptr);
    (toggle)->click();
    EXPECT_FALSE(source->isVisible());
}

// Each window's pane draws its own document's parameter segments, the window in front or not: two
// windows with different segments each show theirs, however the front window changes.
TEST_F(SynthesisWindowsTest, EachPaneDrawsItsOwnDocumentsSegments)
{
    TileWindows();
    Activate(m_first);
    Enter();
    m_page->SelectType(SEGMENT_FZERO);
    DrawGroup(m_first); // two segments, 150 -> 250 -> 180 Hz
    Activate(m_second);
    DrawGroup(m_second, {{2205, 300}, {6615, 300}, {13230, 300}, {22050, 300}}); // three at 300 Hz
    for (CSplitFrame* front : {m_second, m_first}) {
        Activate(front);
        const std::vector<SegmentItemPlace> a = PlacedSynthesisItems(m_first);
        const std::vector<SegmentItemPlace> b = PlacedSynthesisItems(m_second);
        ASSERT_EQ(a.size(), 2u) << "front: " << (front == m_first ? "first" : "second");
        ASSERT_EQ(b.size(), 3u) << "front: " << (front == m_first ? "first" : "second");
        EXPECT_NEAR(a[0].y1, At(m_first, 4410, 150).y(), 2);
        EXPECT_NEAR(a[1].y1, At(m_first, 11025, 250).y(), 2);
        for (const SegmentItemPlace& p : b)
            EXPECT_NEAR(p.y1, At(m_second, 2205, 300).y(), 2);
    }
    // Away from the page neither pane draws them.
    Leave();
    EXPECT_TRUE(PlacedSynthesisItems(m_first).empty());
    EXPECT_TRUE(PlacedSynthesisItems(m_second).empty());
}

// A window closed while another is in front saves its own document's parameter segments in its data
// file, not those of the window in front.
TEST_F(SynthesisWindowsTest, DataFileOfAWindowNotInFrontHoldsItsOwnSegments)
{
    Activate(m_first);
    Enter();
    m_page->SelectType(SEGMENT_FZERO);
    DrawGroup(m_first);
    Activate(m_second);
    DrawGroup(m_second, {{2205, 300}, {6615, 300}, {13230, 300}, {22050, 300}});
    ASSERT_TRUE(DocOf(m_first).IsModified());

    // The close asks to save: Yes, under this name.
    const QString path = QDir(m_dir).filePath(QStringLiteral("first saved.qv2"));
    qv::MessageLog::QueueAnswer(qv::IDYES);
    m_answers.push_back(path);
    m_first->close();
    Settle();
    DATAFILECONTENT c;
    QString error;
    ASSERT_EQ(qv::datafile::ReadDataFile(path, c, error), qv::datafile::DataFileRead::Read) << qPrintable(error);
    ASSERT_EQ(c.syntheSegments.size(), 2u);
    EXPECT_NEAR(c.syntheSegments[0].StartValue, 150, 8);
    EXPECT_NEAR(c.syntheSegments[1].StartValue, 250, 8);
    EXPECT_NEAR(c.syntheSegments[1].EndValue, 180, 8);
    // The window in front keeps its own.
    EXPECT_EQ(m_page->Segments().size(), 3u);
}

// The page's Play button resynthesises the shown range, and the pane then draws the target Fo that
// the resynthesis followed: here the Fo segment's 300 Hz brought to 200 Hz by the Fo range transform,
// in the Fo segments' colour. Each window shows the curves of its own document's resynthesis, in front
// or not, and keeps them when another page comes to the front.
TEST_F(SynthesisWindowsTest, PlayDrawsTheTargetCurvesOfItsOwnDocument)
{
    RecordingResynthesis recorder;
    TileWindows();
    Activate(m_first);
    Enter();
    m_page->SelectType(SEGMENT_FZERO);
    DrawGroup(m_first, {{4410, 300}, {22050, 300}});
    m_page->findChild<QSpinBox*>(QStringLiteral("IDC_1361"))->setValue(50); // "Range"
    // "Aver. F0" is the mean Fo the pane in front shows (its 180 Hz voice); the 300 Hz segments
    // come half-way towards it.
    m_first->GetAnalysisView()->grab();
    const int centre = m_page->findChild<QSpinBox*>(QStringLiteral("IDC_1359"))->value();
    EXPECT_NEAR(centre, 180, 4);
    const int target = centre + (300 - centre) * 50 / 100;

    // Columns of samples 8000 to 20000 with the Fo segments' colour on the target's row (+-1).
    const QColor fzeroColour(0, 180, 180);
    const auto columnsOnTarget = [&](CSplitFrame* frame) {
        const QImage image = frame->GetAnalysisView()->grab().toImage();
        int found = 0;
        const int x0 = At(frame, 8000, target).x(), x1 = At(frame, 20000, target).x();
        for (int x = x0; x <= x1; ++x) {
            const int y = At(frame, 8000, target).y();
            for (int dy = -1; dy <= 1; ++dy)
                if (image.pixelColor(x, y + dy) == fzeroColour) {
                    ++found;
                    break;
                }
        }
        return std::pair(found, x1 - x0 + 1);
    };
    ASSERT_EQ(columnsOnTarget(m_first).first, 0);
    m_page->findChild<QPushButton*>(QStringLiteral("IDC_1340"))->click();
    Settle();
    auto [onFirst, width] = columnsOnTarget(m_first);
    EXPECT_GT(onFirst, width * 9 / 10);
    // The other window's document was not resynthesised: no curve there; the first window keeps
    // its curve behind the other.
    Activate(m_second);
    EXPECT_EQ(columnsOnTarget(m_second).first, 0);
    EXPECT_GT(columnsOnTarget(m_first).first, width * 9 / 10);
    Leave();
    EXPECT_GT(columnsOnTarget(m_first).first, width * 9 / 10);
    EXPECT_EQ(columnsOnTarget(m_second).first, 0);
}

// The pane of the window in front shows in "Aver. F0" (1359) the mean of the voiced Fo of the columns
// it drew, and the page keeps it as the centre of the Fo range transform its Play reads: a 200 Hz
// vowel in one window and a 130 Hz vowel in the other, each window brought to the front in turn.
TEST_F(SynthesisWindowsTest, AverageFoIsTheMeanFoOfTheVoiceInFront)
{
    const std::vector<testkit::Formant> formants{{700.0, 80.0}, {1200.0, 90.0}, {2600.0, 120.0}};
    const auto vowel = [&](const char* name, double fo) {
        const QString path = QDir(m_dir).filePath(QString::fromLatin1(name));
        EXPECT_TRUE(testkit::WriteWave16(path.toStdString(), testkit::Vowel(fo, formants, 1.5, 22050), 22050));
        return path;
    };
    const QString high = vowel("vowel200.wav", 200.0), low = vowel("vowel130.wav", 130.0);
    Activate(m_first);
    OpenByMenu(high);
    Activate(m_second);
    OpenByMenu(low);
    TileWindows();
    Activate(m_first);
    Enter();
    auto* field = m_page->findChild<QSpinBox*>(QStringLiteral("IDC_1359"));
    ASSERT_NE(field, nullptr);
    RecordingResynthesis recorder;
    struct Case {
        CSplitFrame* frame;
        int hz;
    };
    for (const Case c : {Case{m_first, 200}, Case{m_second, 130}, Case{m_first, 200}}) {
        SCOPED_TRACE(c.hz);
        Activate(c.frame);
        CQuavelonView& view = *c.frame->GetAnalysisView();
        view.grab();
        // The window behind repaints too: the field keeps the mean of the one in front.
        (c.frame == m_first ? m_second : m_first)->GetAnalysisView()->grab();
        // The mean of the positive column values the pane drew.
        int64_t sum = 0;
        int count = 0;
        for (int i = 1; i < view.Geometry().CurveWidth && size_t(i) < view.ScreenColumns().size(); ++i)
            if (const int fo = view.ScreenColumns()[size_t(i)].ColumnFZero; fo > 0) {
                sum += fo;
                ++count;
            }
        ASSERT_GT(count, 0);
        EXPECT_EQ(field->value(), int(sum / count));
        EXPECT_NEAR(field->value(), c.hz, 4);
        m_page->findChild<QPushButton*>(QStringLiteral("IDC_1340"))->click();
        EXPECT_EQ(recorder.played.document, &DocOf(c.frame));
        EXPECT_EQ(recorder.played.fzeroCentre, field->value());
    }
}

// Bringing a window to the front is enough for "Aver. F0" (1359) to show the mean Fo of its voice:
// the user does not have to make its pane repaint. A window whose sound has no voiced column (a
// silence) leaves the centre of the window that showed a voice, within the field's limits.
TEST_F(SynthesisWindowsTest, AverageFoFollowsTheWindowBroughtToTheFront)
{
    const std::vector<testkit::Formant> formants{{700.0, 80.0}, {1200.0, 90.0}, {2600.0, 120.0}};
    const QString high = QDir(m_dir).filePath(QStringLiteral("vowel220.wav"));
    const QString low = QDir(m_dir).filePath(QStringLiteral("vowel120.wav"));
    ASSERT_TRUE(testkit::WriteWave16(high.toStdString(), testkit::Vowel(220.0, formants, 1.5, 22050), 22050));
    ASSERT_TRUE(testkit::WriteWave16(low.toStdString(), testkit::Vowel(120.0, formants, 1.5, 16000), 16000));
    Activate(m_first);
    OpenByMenu(high);
    Activate(m_second);
    OpenByMenu(low);
    TileWindows();
    Activate(m_first);
    Enter();
    auto* field = m_page->findChild<QSpinBox*>(QStringLiteral("IDC_1359"));
    ASSERT_NE(field, nullptr);
    for (const auto& [frame, hz] : {std::pair{m_first, 220}, std::pair{m_second, 120}, std::pair{m_first, 220}}) {
        SCOPED_TRACE(hz);
        Activate(frame);
        Settle();
        EXPECT_NEAR(field->value(), hz, 6);
    }
    // Odd input in the second window: 8 kHz, 96 kHz and a stereo sound (the first channel's Fo).
    struct Odd {
        const char* name;
        int rate;
        double fo;
        int channels;
    };
    for (const Odd c : {Odd{"odd8k.wav", 8000, 150.0, 1}, Odd{"odd96k.wav", 96000, 240.0, 1},
                        Odd{"oddstereo.wav", 22050, 170.0, 2}}) {
        SCOPED_TRACE(c.name);
        const std::vector<int16_t> mono = testkit::Vowel(c.fo, formants, 1.5, c.rate);
        std::vector<int16_t> samples;
        for (const int16_t v : mono)
            for (int ch = 0; ch < c.channels; ++ch)
                samples.push_back(v);
        const QString path = QDir(m_dir).filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), samples, c.rate, c.channels));
        Activate(m_second);
        OpenByMenu(path);
        Settle();
        EXPECT_NEAR(field->value(), c.fo, 8);
        Activate(m_first);
        Settle();
        EXPECT_NEAR(field->value(), 220, 6);
    }
    // A silence in the second window: no column is voiced, the field keeps a value within its limits
    // and the voice of the first window gives it back its own mean.
    const QString silent = QDir(m_dir).filePath(QStringLiteral("silence.wav"));
    ASSERT_TRUE(testkit::WriteWave16(silent.toStdString(), std::vector<int16_t>(8000 * 2, 0), 8000));
    Activate(m_second);
    OpenByMenu(silent);
    Settle();
    EXPECT_GE(field->value(), 70);
    EXPECT_LE(field->value(), 500);
    Activate(m_first);
    Settle();
    EXPECT_NEAR(field->value(), 220, 6);
}
