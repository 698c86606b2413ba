// The Smoothing page's Fo quality check on a document: refused settings leave the marks as they
// were, and the page holds the group.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QPushButton>
#include <QSpinBox>
#include <set>

#include "analysis/fo_method.h"
#include "analysis/ui/fo_check_group.h"
#include "analysis/ui/page_smoothing.h"
#include "app/ui/app_commands.h"
#include "app/ui/page_index.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

namespace {
constexpr int kRate = 22050;

class FoCheckGroupTest : public DocFrameTest {
public:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1600, 1000)); // the view mode reads the pane's columns
        qv::MessageLog::StartRecording();
        // Two seconds whose Fo alternates between 120 and 240 Hz every 100 ms.
        std::vector<int16_t> x;
        for (int part = 0; part < 20; ++part) {
            const std::vector<int16_t> piece =
                testkit::HarmonicComplex(part % 2 ? 240 : 120, 0.1, kRate, 1, 6);
            x.insert(x.end(), piece.begin(), piece.end());
        }
        QString path = m_dir + "/octaves.wav";
        ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), x, kRate));
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        CAudioBuffer& audio = Doc().m_audio;
        TRACKINGSELECTION r;
        audio.GetAnalysisParams(r);
        r.FZeroTracking = FOMETHOD_AMDF;
        r.LogNbPointProcess = 10;
        audio.SetAnalysisParams(r, 0);
        audio.GetAnalysisParams(audio.m_globalSettings);
    }
    void TearDown() override
    {
        qv::MessageLog::StopRecording();
        DocFrameTest::TearDown();
    }
    QString Text(CFoCheckGroup& g, const char* id)
    {
        return g.findChild<QLabel*>(QString::fromLatin1(id))->text();
    }
    void Set(CFoCheckGroup& g, const char* id, int value)
    {
        g.findChild<QSpinBox*>(QString::fromLatin1(id))->setValue(value);
    }
    // The group's "Check" (1776) and "Clear" (1777) buttons, on the document in front.
    static void Check(CFoCheckGroup& g) { g.findChild<QPushButton*>(QStringLiteral("IDC_1776"))->click(); }
    static void ClearCheck(CFoCheckGroup& g) { g.findChild<QPushButton*>(QStringLiteral("IDC_1777"))->click(); }
};

TEST_F(FoCheckGroupTest, OverlapAsLongAsTheWindowIsRefusedWithAMessage)
{
    CFoCheckGroup group;
    Set(group, "IDC_2030", 10);
    Check(group);
    const size_t before = Doc().m_audio.m_foCheckMarks.size();
    Set(group, "IDC_2036", 5);
    Set(group, "IDC_2034", 5);
    qv::MessageLog::Clear();
    Check(group);
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_EQ(Doc().m_audio.m_foCheckMarks.size(), before); // the earlier marks stay
}

// The view mode rates the Fo the analysis pane shows. "Screen" keeps to the shown range;
// "Buffer" walks the whole two seconds screen by screen from the lower pane's first sample, rates no
// window twice, and gives the lower pane its range back. Either clears the lower pane's selection.
TEST_F(FoCheckGroupTest, ViewModeRatesTheShownRangeOrEveryScreenOfTheSound)
{
    const struct {
        const char* scopeButton;
        bool wholeSound;
        int screenSeconds;
    } cases[] = {{"IDC_2042", false, 1}, {"IDC_2043", true, 1}, {"IDC_2043", true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scopeButton) + " " + std::to_string(c.screenSeconds));
        CFoCheckGroup group;
        ASSERT_TRUE(group.findChild<QCheckBox*>(QStringLiteral("IDC_2046"))->isChecked());
        ASSERT_TRUE(group.ViewMode());
        group.findChild<QRadioButton*>(QString::fromLatin1(c.scopeButton))->click();
        Set(group, "IDC_2086", c.screenSeconds); // three-second screens are longer than the sound
        // Any jump fails a window: each 300 ms window holds octave jumps, so each is marked.
        Set(group, "IDC_2038", 0);
        Set(group, "IDC_2040", 0);
        Layers().m_nDefaultDuration = 0; // no zooming out to a default screen
        Layers().SetDisplayRange(0, kRate / 2);
        QApplication::processEvents();
        uint32_t shownBegin = 0, shownEnd = 0;
        ASSERT_TRUE(View().ShownSampleRange(shownBegin, shownEnd));
        ASSERT_LT(shownEnd, Doc().m_audio.ValidSampleFrames()); // the pane shows part of the sound
        const uint32_t keptBegin = Layers().m_nShownBegin, keptEnd = Layers().m_nShownEnd;
        Layers().m_bSelectionActive = 1;

        Check(group);
        EXPECT_EQ(Layers().m_bSelectionActive, 0); // the view mode starts without a selection
        const std::vector<FoCheckMark>& marks = Doc().m_audio.m_foCheckMarks;
        ASSERT_FALSE(marks.empty()); // the Fo jumps an octave every 100 ms
        EXPECT_GE(group.LastResult().windows, int(marks.size()));
        std::set<int64_t> firsts;
        for (const FoCheckMark& m : marks) {
            EXPECT_TRUE(firsts.insert(m.first).second) << "window at " << m.first << " rated twice";
            EXPECT_LT(m.first, m.end);
        }
        if (c.wholeSound) {
            // The walk goes past the first one-second screen to the end of the sound.
            EXPECT_GT(marks.back().first, int64_t(kRate));
            EXPECT_LE(marks.back().end, int64_t(Doc().m_audio.ValidSampleFrames()));
        } else {
            EXPECT_LE(marks.back().end, int64_t(shownEnd));
        }
        EXPECT_EQ(Layers().m_nShownBegin, keptBegin);
        EXPECT_EQ(Layers().m_nShownEnd, keptEnd);
    }
}

TEST_F(FoCheckGroupTest, ClearRemovesTheMarksAndZeroesTheReadouts)
{
    CFoCheckGroup group;
    Check(group);
    ASSERT_FALSE(Doc().m_audio.m_foCheckMarks.empty());
    ASSERT_NE(Text(group, "IDC_1640"), QStringLiteral("0"));
    ClearCheck(group);
    EXPECT_TRUE(Doc().m_audio.m_foCheckMarks.empty());
    for (const char* id : {"IDC_1638", "IDC_1639", "IDC_1641"})
        EXPECT_EQ(Text(group, id), QStringLiteral("0 %"));
    EXPECT_EQ(Text(group, "IDC_1640"), QStringLiteral("0"));
}

TEST_F(FoCheckGroupTest, TheSmoothingPageHoldsTheGroup)
{
    CPageSmoothing page;
    page.EnsureCreated();
    ASSERT_NE(page.FoCheckGroup(), nullptr);
    EXPECT_EQ(page.FoCheckGroup()->title(), QStringLiteral("Fo quality check (Mono or left channel only)"));
}
} // namespace

// With a narrow pane showing the whole sound, a 2 ms sampling step is finer than a column: the view
// mode cannot read the values, says so, and leaves no marks.
TEST_F(FoCheckGroupTest, ViewModeOverColumnsCoarserThanTheStepIsRefusedWithAMessage)
{
    m_frame->resize(420, 1000);
    for (int k = 0; k < 5; ++k)
        QApplication::processEvents();
    CFoCheckGroup group;
    ASSERT_TRUE(group.ViewMode());
    group.findChild<QRadioButton*>(QStringLiteral("IDC_2042"))->click();
    Set(group, "IDC_2030", 2);
    qv::MessageLog::Clear();
    Check(group);
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(Doc().m_audio.m_foCheckMarks.empty());
}

// "Screen" in the view mode walks the shown range one screen of the screen duration at a time, so a
// shown range whose columns are too coarse for the sampling step is still checked: each screen is
// short enough. No window is rated twice, none reaches past the shown range, and the lower pane
// gets its range back.
TEST_F(FoCheckGroupTest, ScreenScopeWalksTheShownRangeScreenByScreen)
{
    m_frame->resize(420, 1000);
    for (int k = 0; k < 5; ++k)
        QApplication::processEvents();
    CFoCheckGroup group;
    group.findChild<QRadioButton*>(QStringLiteral("IDC_2042"))->click();
    Set(group, "IDC_2030", 14);
    Set(group, "IDC_2086", 1);
    // The pane's Fo is unvoiced for a column or two where it changes by an octave, so its voiced
    // runs last under 100 ms: with a shortest vowel of 140 ms every window holding a run end fails.
    Set(group, "IDC_2044", 10);
    Set(group, "IDC_2038", 0);
    Set(group, "IDC_2040", 0);
    Layers().m_nDefaultDuration = 2; // the pane shows the whole sound
    Layers().ScrollToSample(0);
    QApplication::processEvents();
    uint32_t begin = 0, end = 0;
    ASSERT_TRUE(View().ShownSampleRange(begin, end));
    // At this zoom two sampling steps share a column.
    const int64_t step = 14 * kRate / 1000;
    ASSERT_LT(int64_t(View().ShownColumnCount() - 1) * step, int64_t(end - begin));
    const uint32_t keptBegin = Layers().m_nShownBegin, keptEnd = Layers().m_nShownEnd;

    qv::MessageLog::Clear();
    Check(group);
    EXPECT_TRUE(qv::MessageLog::Messages().empty());
    const std::vector<FoCheckMark>& marks = Doc().m_audio.m_foCheckMarks;
    ASSERT_FALSE(marks.empty());
    std::set<int64_t> firsts;
    for (const FoCheckMark& m : marks) {
        EXPECT_TRUE(firsts.insert(m.first).second) << "window at " << m.first << " rated twice";
        EXPECT_GE(m.first, int64_t(begin));
        EXPECT_LE(m.end, int64_t(end));
    }
    EXPECT_GT(marks.back().first, int64_t(kRate)); // past the first one-second screen
    EXPECT_EQ(Layers().m_nShownBegin, keptBegin);
    EXPECT_EQ(Layers().m_nShownEnd, keptEnd);
}

// Entering the Smoothing page records its "Select" step; replaying the macro after a check neither
// reruns nor clears the check: the marks and the rates stay as the user left them.
TEST_F(FoCheckGroupTest, TheSmoothingPageRecordsItsSelectStepAndReplayKeepsTheCheck)
{
    m_frame->SetActivePage(PAGE_PLAY);
    TriggerAction(ID_MACRO_START);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SMOOTHING));
    TriggerAction(ID_MACRO_STOP);
    EXPECT_TRUE(m_frame->m_macroText.contains(QStringLiteral("\"PageSmoothing\"+\"Select\";")))
        << m_frame->m_macroText.toStdString();

    auto* page = m_frame->GetPageAs<CPageSmoothing>(PAGE_SMOOTHING);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->FoCheckGroup(), nullptr);
    Check(*page->FoCheckGroup());
    const std::vector<FoCheckMark> marks = Doc().m_audio.m_foCheckMarks;
    const QString windows = Text(*page->FoCheckGroup(), "IDC_1640");
    ASSERT_FALSE(marks.empty());

    TriggerAction(ID_MACRO_PLAY);
    EXPECT_EQ(Doc().m_audio.m_foCheckMarks.size(), marks.size());
    EXPECT_EQ(Text(*page->FoCheckGroup(), "IDC_1640"), windows);
    EXPECT_FALSE(m_frame->m_bMacroRecording);
}
