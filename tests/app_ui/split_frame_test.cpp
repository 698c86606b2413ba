// The split frame: the layout of the two panes, the row count, and the accessors of the active
// panes and document.
#include <QMdiArea>

#include "app/ui/active_panes.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "display/ui/analysis_pane.h"
#include "layers/ui/layer_pane.h"
#include "shell_fixture.h"

// Pins down how the two panes of a split frame share its height and which objects the active-pane
// accessors answer with. The lower row takes rows x row height plus the strip and a margin, cut to
// the splitter's height, and the upper pane gets the rest. Row count and sizes are read from the
// "Layer" profile keys, so the fixture writes them before a test opens a frame. The later tests
// open, close or re-range a frame and watch the accessors, the document count and the range the
// upper pane reports.
TEST(SplitFrameLayout, LowerRowHeightTable)
{
    struct Case {
        int splitter, rows, rowHeight, strip, lower;
    };
    const Case cases[] = {
        {800, 3, 24, 120, 223},  // 3 x 24 + 120 + 31
        {800, 3, 24, 0, 83},     // 3 x 24 + 11 without a strip
        {100, 3, 24, 120, 100},  // a short splitter gives everything to the lower row
        {800, 8, 24, 120, 343},  // eight rows: the cap equals the height
        {800, 12, 24, 120, 343}, // more rows than eight are capped
        {800, 1, 24, 120, 175},  // the defaults
        {0, 1, 24, 120, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSplitFrame::ComputeLowerHeight(c.splitter, c.rows, c.rowHeight, c.strip), c.lower)
            << c.splitter << " " << c.rows << " " << c.strip;
}

class SplitFrameTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // These must be in place before a frame is opened: the resize test reads the 3 back as
        // m_nNbLayer, and 3 x 24 + 120 + 31 gives the 223 pixels it expects.
        qv::Profile::WriteInt(QStringLiteral("Layer"), QStringLiteral("NbLayer"), 3);
        qv::Profile::WriteInt(QStringLiteral("Layer"), QStringLiteral("SizeTextLayer"), 24);
        qv::Profile::WriteInt(QStringLiteral("Layer"), QStringLiteral("SizeWaveZRK"), 120);
    }
    void TearDown() override
    {
        // The profile is reached through static calls, not through the fixture, so keys left here
        // could carry over into the next test.
        for (const char* key : {"NbLayer", "SizeTextLayer", "SizeWaveZRK"})
            qv::Profile::Remove(QStringLiteral("Layer"), QString::fromLatin1(key));
        ShellTest::TearDown();
    }
};

TEST_F(SplitFrameTest, PanesFollowTheLayoutWhenTheFrameIsResized)
{
    CMainFrame& frame = Frame();
    frame.resize(1400, 1000);
    frame.show();
    CSplitFrame* split = frame.OpenSplitFrame();
    ASSERT_EQ(split->m_nNbLayer, 3);
    split->showNormal();
    // A frame whose splitter is 800 + handle pixels high.
    const int chrome = split->height() - split->GetSplitter()->height();
    split->resize(900, 800 + split->GetSplitter()->handleWidth() + chrome);
    QApplication::processEvents();
    // The heights below hold for exactly 800 usable pixels: 223 go to the lower row and 800 - 223
    // = 577 to the upper pane. With another size they would mean nothing, so the test stops here.
    ASSERT_EQ(split->GetSplitter()->height() - split->GetSplitter()->handleWidth(), 800);
    EXPECT_EQ(split->m_nLowerHeight, 223);
    EXPECT_EQ(split->GetLayerView()->height(), 223);
    EXPECT_EQ(split->GetAnalysisView()->height(), 577);

    // No re-layout while the sound plays.
    split->GetDocument()->m_audio.m_nPlayState = 4;
    split->resize(900, 700);
    QApplication::processEvents();
    EXPECT_EQ(split->GetLayerView()->height(), 223);
    split->GetDocument()->m_audio.m_nPlayState = 2;
    // One pixel more than the last time, because Qt sends no resize event for an unchanged size
    // and the layout would not run again.
    split->resize(900, 701);
    QApplication::processEvents();
    EXPECT_EQ(split->GetLayerView()->height(), 223);
    // The three rows and the strip still need their 223 pixels, so the loss of height falls on the
    // upper pane.
    EXPECT_LT(split->GetAnalysisView()->height(), 577);
}

TEST_F(SplitFrameTest, RowCountIsLimitedToEight)
{
    CMainFrame& frame = Frame();
    CSplitFrame* split = frame.OpenSplitFrame();
    EXPECT_EQ(split->SetNbTextLayer(3), 3); // the current count: nothing changes
    // The return value is the count really applied: a caller asking for 12 learns that it got 8.
    EXPECT_EQ(split->SetNbTextLayer(12), 8);
    EXPECT_EQ(split->m_nNbLayer, 8);
    EXPECT_EQ(split->SetNbTextLayer(2), 2);
    EXPECT_EQ(split->GetLastNonEmptyLayer(), -1);
}

TEST_F(SplitFrameTest, LanguageLabPageGivesTheLayoutWithoutAStrip)
{
    CMainFrame& frame = Frame();
    // The page is chosen before the frame opens because it decides the starting layout: one row
    // and no strip, although the profile asks for 3 rows and 120 pixels.
    frame.SetActivePage(PAGE_LANGUAGE_LAB);
    CSplitFrame* split = frame.OpenSplitFrame();
    EXPECT_EQ(split->m_nNbLayer, 1);
    EXPECT_EQ(split->m_nSizeTextLayer, 24);
    EXPECT_EQ(split->m_nSizeWave, 0);
}

TEST_F(ShellTest, AccessorsAreNullWithoutAShownDocument)
{
    // No main frame at all.
    EXPECT_EQ(GetActiveAnalysisView(), nullptr);
    EXPECT_EQ(GetActiveLayerView(), nullptr);
    EXPECT_EQ(GetActiveQuavelonDoc(), nullptr);
    EXPECT_EQ(GetActiveAnalysisViewNoCheck(), nullptr);
    EXPECT_EQ(GetActiveQuavelonDocNoCheck(), nullptr);

    // The checks above must stay ahead of this call. From here a main window exists but no
    // document frame, and the answers are still null.
    CMainFrame& frame = Frame();
    EXPECT_EQ(GetActiveAnalysisView(), nullptr);
    EXPECT_EQ(GetActiveLayerView(), nullptr);
    EXPECT_EQ(GetActiveQuavelonDoc(), nullptr);

    CSplitFrame* split = frame.OpenSplitFrame();
    EXPECT_EQ(frame.m_bDocumentShown, 1);
    EXPECT_EQ(GetActiveAnalysisView(), split->GetAnalysisView());
    EXPECT_EQ(GetActiveLayerView(), split->GetLayerView());
    EXPECT_EQ(GetActiveQuavelonDoc(), split->GetDocument());
    EXPECT_EQ(GetActiveQuavelonDocNoCheck(), split->GetDocument());

    // The frame closes: the accessors answer null again.
    delete split;
    // split dangles after the delete, so the accessors can be compared with null but no longer
    // with its panes.
    EXPECT_EQ(GetActiveAnalysisView(), nullptr);
    EXPECT_EQ(GetActiveQuavelonDoc(), nullptr);
}

TEST_F(ShellTest, ClosingAFrameCountsItOut)
{
    CMainFrame& frame = Frame();
    frame.show();
    CSplitFrame* split = frame.OpenSplitFrame();
    // Set by hand so that the close has one document to count out: 1 - 1 = 0.
    frame.m_nDocCount = 1;
    EXPECT_TRUE(split->close());
    // The frame object goes with a deferred delete, which has to be sent explicitly here since the
    // test runs no event loop. Without it the frame could still be listed below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame.m_nDocCount, 0);
    EXPECT_TRUE(frame.SplitFrames().empty());
}

TEST_F(ShellTest, DisplayRangeComesFromTheLayerPane)
{
    CMainFrame& frame = Frame();
    CSplitFrame* split = frame.OpenSplitFrame();
    CWaveView* layer = split->GetLayerView();
    CQuavelonView* view = split->GetAnalysisView();
    layer->m_nShownBegin = 1000;
    layer->m_nShownEnd = 5000;
    int b = -1, e = -1;
    EXPECT_EQ(view->GetDisplayRange(b, e), 1);
    EXPECT_EQ(b, 1000);
    EXPECT_EQ(e, 5000);
    view->m_bRecordingDisplay = 1;
    // In the recording display the range keeps its length but starts at 0: 5000 - 1000 = 4000.
    view->GetDisplayRange(b, e);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(e, 4000);
    // Ranges within 64 samples of the shown one change nothing.
    layer->m_nShownBegin = 0;
    layer->m_nShownEnd = 22050;
    // The begin is 40 samples away and the end 50, both within the 64, so the shown range stays
    // put.
    layer->SetDisplayRange(40, 22100);
    EXPECT_EQ(layer->m_nShownBegin, 0u);
    // Without a sound there is no range to show: nothing moves.
    layer->SetDisplayRange(1000, 2000);
    EXPECT_EQ(layer->m_nShownBegin, 0u);
    EXPECT_EQ(layer->m_nShownEnd, 22050u);
}
