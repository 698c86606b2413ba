// The analysis pane hands Begin/Continue/End (keys B and N) and the right button's release to the
// active tool page: pages that take them are stood in for by pages that log what they are given.
#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <type_traits>

#include "alignment/ui/page_text.h"
#include "analysis/ui/page_smoothing.h"
#include "annotation/ui/page_annotation.h"
#include "app/ui/page_index.h"
#include "app/ui/shell_registry.h"
#include "display/ui/pane_commands.h"
#include "synthesis/ui/page_synthe.h"
#include "tests/display_ui/pane_fixture.h"

namespace {
struct RelayLog {
    std::vector<std::pair<CreationAction, uint32_t>> actions;
    int rightUps = 0;
    bool contourMode = false;
};
RelayLog g_log;

// A page that takes the relays itself (the Synthesis page) has its own steps logged instead.
struct NoExtraRelay {};
template <class Page>
class Relaying : public Page,
                 public std::conditional_t<std::is_base_of_v<IPaneToolRelay, Page>, NoExtraRelay, IPaneToolRelay> {
public:
    using Page::Page;
    void OnCreationAction(CreationAction action, uint32_t sample) override
    {
        g_log.actions.emplace_back(action, sample);
    }
    bool ContourMode() const override { return g_log.contourMode; }
    void OnPaneRightButtonUp() override { ++g_log.rightUps; }
};

class PaneRelayTest : public PaneTest {
public:
    // The frame's command `id` as its menu entry runs it.
    void Trigger(int id)
    {
        auto* action = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(id));
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
    }
    void SetUp() override
    {
        RegisterAllSubsystems();
        g_log = {};
        for (const PageInfo* page : CPageRegistry::All())
            if (page->index == PAGE_SYNTHE || page->index == PAGE_ANNOTATION || page->index == PAGE_TEXT)
                m_saved.push_back(*page);
        ASSERT_EQ(m_saved.size(), 3u);
        Replace<CPageSynthe>(PAGE_SYNTHE);
        Replace<CPageAnnotation>(PAGE_ANNOTATION);
        Replace<CPageText>(PAGE_TEXT);
        PaneTest::SetUp();
    }
    void TearDown() override
    {
        PaneTest::TearDown();
        for (const PageInfo& page : m_saved)
            CPageRegistry::Register(page);
    }
    template <class Page> void Replace(int index)
    {
        for (PageInfo page : m_saved)
            if (page.index == index) {
                page.factory = [](QWidget* parent) -> CSetupPage* { return new Relaying<Page>(parent); };
                CPageRegistry::Register(page);
            }
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&View(), &press);
    }
    void RightUp(Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(300, 200), View().mapToGlobal(QPointF(300, 200)),
                      Qt::RightButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(&View(), &e);
    }
    std::vector<PageInfo> m_saved;
};
} // namespace

TEST_F(PaneRelayTest, BeginAndEndKeysCreateOnTheActivePageAtTheCursor)
{
    using A = CreationAction;
    using Log = std::vector<std::pair<A, uint32_t>>;
    View().m_nCursorSample = 4410;
    // The Synthesis page: B starts, B again continues, N commits, the next B starts anew.
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SYNTHE));
    Key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(g_log.actions.empty()) << "Ctrl+B does nothing";
    Key(Qt::Key_B);
    EXPECT_EQ(View().Creating, 1);
    Key(Qt::Key_B);
    Key(Qt::Key_N);
    EXPECT_EQ(View().Creating, 0);
    View().m_nCursorSample = 8820;
    Key(Qt::Key_B);
    EXPECT_EQ(g_log.actions,
              (Log{{A::StartSegment, 4410}, {A::ContinueSegment, 4410}, {A::CommitSegment, 4410}, {A::StartSegment, 8820}}));
    Key(Qt::Key_N);

    // The Annotation page acts only in the Fo page's contour mode.
    g_log.actions.clear();
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_ANNOTATION));
    Key(Qt::Key_B);
    EXPECT_TRUE(g_log.actions.empty());
    EXPECT_EQ(View().Creating, 0);
    g_log.contourMode = true;
    Key(Qt::Key_B);
    Key(Qt::Key_B);
    Key(Qt::Key_N);
    EXPECT_EQ(g_log.actions, (Log{{A::StartContour, 8820}, {A::AppendContour, 8820}, {A::FinishContour, 8820}}));

    // Another page, and the menu command on it: nothing, and a segment in progress stays so.
    g_log.actions.clear();
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SYNTHE));
    Key(Qt::Key_B);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_PLAY));
    Key(Qt::Key_N);
    Trigger(ID_SEGMENT_END);
    EXPECT_EQ(View().Creating, 1);
    EXPECT_EQ(g_log.actions.size(), 1u);
    // The menu command reaches the pane like the key.
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SYNTHE));
    Trigger(ID_SEGMENT_END);
    EXPECT_EQ(View().Creating, 0);
    EXPECT_EQ(g_log.actions.back().first, A::CommitSegment);
}

TEST_F(PaneRelayTest, RightButtonReleaseEndsTheEditOfTheActivePage)
{
    LoadSamples(testkit::Silence(1.0, 22050));
    // Text page: its selected item goes.
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TEXT));
    RightUp(Qt::NoModifier);
    EXPECT_EQ(g_log.rightUps, 1);

    // Annotation page: the dragged contours are let go.
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_ANNOTATION));
    View().m_nDragIndex[0] = 3;
    View().m_nDragIndex[1] = 4;
    RightUp(Qt::NoModifier);
    EXPECT_EQ(g_log.rightUps, 2);
    EXPECT_EQ(View().m_nDragIndex[0], -1);
    EXPECT_EQ(View().m_nDragIndex[1], -1);

    // Bandpass intensity page: only with Ctrl the marks lock and the band-pass intensity is left.
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SMOOTHING));
    auto* page = m_frame->GetPageAs<CPageSmoothing>(PAGE_SMOOTHING);
    ASSERT_NE(page, nullptr);
    Doc().m_audio.m_segmentation.settings.Lock = 0;
    page->UpdateData(false);
    const QList<QCheckBox*> boxes = page->findChildren<QCheckBox*>();
    QCheckBox* lock = nullptr;
    for (QCheckBox* box : boxes)
        if (box->text() == QStringLiteral("Lock"))
            lock = box; // the segmentation's own box comes after the bands' boxes
    ASSERT_NE(lock, nullptr);
    ASSERT_FALSE(lock->isChecked());
    View().BandPassIntensity = 1;
    View().m_intensityTables.GroomingOn = 1;
    RightUp(Qt::NoModifier);
    EXPECT_EQ(Doc().m_audio.m_segmentation.settings.Lock, 0);
    EXPECT_EQ(View().BandPassIntensity, 1);
    EXPECT_EQ(View().m_intensityTables.GroomingOn, 1);
    RightUp(Qt::ControlModifier);
    EXPECT_EQ(Doc().m_audio.m_segmentation.settings.Lock, 1);
    EXPECT_EQ(View().BandPassIntensity, 0);
    EXPECT_EQ(View().m_intensityTables.GroomingOn, 0) << "the Grooming table no longer stands in";
    EXPECT_TRUE(lock->isChecked());
    EXPECT_EQ(g_log.rightUps, 2);
}

TEST_F(PaneRelayTest, SynthesisCommandShowsItsPage)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_PLAY));
    // No menu entry, toolbar button or key carries this command yet: run as a macro step runs it.
    EXPECT_TRUE(m_frame->OnCommand(ID_SHOW_SYNTHESIS_PAGE));
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_SYNTHE);
}

TEST_F(PaneRelayTest, LanguageLabViewShowsItsPage)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_PLAY));
    // No menu entry, toolbar button or key carries this command yet: run as a macro step runs it.
    EXPECT_TRUE(m_frame->OnCommand(ID_VIEW_LANGUAGE_LAB));
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_LANGUAGE_LAB);
}
