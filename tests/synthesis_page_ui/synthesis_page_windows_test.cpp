// The Synthesis page with two windows: each document keeps its own marks, parameter segments and
// synthesis marks whichever window is in front when the page is entered, switched or left, and a
// sound opened into a window takes none of the old sound's.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include "app/ui/pane_paint_context.h"
#include "app/ui/quavelon_view.h"
#include "synthesis/ui/page_synthe.h"
#include "tests/common/two_window_fixture.h"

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
    void Leave()
    {
        m_frame->SetActivePage(PAGE_PLAY);
        Settle();
    }
    std::vector<int32_t> MarksOf(CSplitFrame* frame) { return Positions(DocOf(frame).m_audio.SegmentationMarks); }
    int ListRows() { return m_page->findChild<QTreeWidget*>(QStringLiteral("IDC_1325"))->topLevelItemCount(); }

    // Draws a group of two Fo segments with the keys in the pane of frame (B, B, N).
    void DrawGroup(CSplitFrame* frame)
    {
        CQuavelonView& view = *frame->GetAnalysisView();
        view.grab();
        const PaneGeometry& g = view.Geometry();
        uint32_t begin = 0, end = 0;
        view.GetDisplayRange(begin, end);
        const CQuavelonDoc& doc = DocOf(frame);
        const PanePaintContext context{&g, &view, begin, end, doc.m_audio.m_nSampleRate, doc.m_audio.FZeroMax};
        const auto at = [&](uint32_t sample, int fo) {
            return QPoint(view.SampleToPixel(sample) + g.LeftMargin - g.ScrollOffset, FZeroToY(context.Axes(0), fo));
        };
        const auto move = [&](QPoint p) {
            QMouseEvent e(QEvent::MouseMove, QPointF(p), view.mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(&view, &e);
        };
        const auto key = [&](int k) {
            QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
            QApplication::sendEvent(&view, &e);
        };
        move(at(4410, 150));
        key(Qt::Key_B);
        move(at(11025, 250));
        key(Qt::Key_B);
        move(at(22050, 180));
        key(Qt::Key_N);
        view.grab();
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
    ASSERT_NE(m_page->DocumentOwnMarks(), nullptr);
    EXPECT_EQ(Positions(*m_page->DocumentOwnMarks()), std::vector<int32_t>{2000});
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
    EXPECT_TRUE(m_page->SynthesisSegments().marks.empty());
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
