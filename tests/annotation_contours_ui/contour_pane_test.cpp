// The contours edited over the analysis pane while the Annotation page is in front, with a known Fo
// in every column: drawn with B and N, made from the selection with C, cut, dragged, joined,
// deleted by chains and undone; the page's buttons; and the contours through a data file.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QComboBox>
#include <QMenu>
#include <QSlider>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTreeWidget>

#include "analysis/ui/page_fzero.h"
#include "analysis/ui/page_fzero_method.h"
#include "annotation/ui/page_annotation.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/synthe_link.h"
#include "app/ui/page_index.h"
#include "app/ui/shell_registry.h"
#include "datafiles/ui/page_transfer.h"
#include "display/pane_relays.h"
#include "layers/segment_rules.h"
#include "layers/ui/label_dialog.h"
#include "layers/ui/layers_register.h"
#include "synthesis/resynthesis_engine.h"
#include "synthesis/resynthesis_service.h"
#include "tests/common/scripted_analysis.h"
#include "tests/display_ui/pane_fixture.h"

namespace {

// Fo is the same in every column (0: unvoiced everywhere), so a column pass of any kind shows it.
class FlatFo : public ScriptedAnalysis {
public:
    explicit FlatFo(int hz) : m_hz(hz) { delay = 0; }
    int Fo(int, const TRACKINGSELECTION&) override { return m_hz; }

private:
    int m_hz;
};

// A resynthesis service that plays nothing and keeps what it was asked to play: the request and the
// types of its segments.
class RecordingResynthesis final : public IResynthesisService {
public:
    explicit RecordingResynthesis(bool available) : m_available(available) {}
    bool Available() const override { return m_available; }
    bool Play(const ResynthesisRequest& r) override
    {
        ++plays;
        request = r;
        if (r.segments)
            for (const SEGMENTITEM& s : *r.segments)
                types.push_back(s.Type);
        return true;
    }
    bool Stop() override { return false; }
    bool SaveSpeech(const ResynthesisRequest&, const QString&) override { return false; }
    int plays = 0;
    ResynthesisRequest request;
    std::vector<int> types;

private:
    bool m_available;
};

class ContourPaneTest : public PaneTest {
public:
    void SetUp() override
    {
        PaneTest::SetUp();
        if (HasFatalFailure())
            return;
        LoadSamples(testkit::Silence(2.0, 22050));
        UseFo(180);
        ASSERT_TRUE(m_frame->SetActivePage(PAGE_ANNOTATION));
        m_page = m_frame->GetPageAs<CPageAnnotation>(PAGE_ANNOTATION);
        ASSERT_NE(m_page, nullptr);
        ASSERT_TRUE(m_page->ContourTypes().ContourName[CONTOUR_CDEC] == QStringLiteral("Cdec"));
        Paint();
    }
    void UseFo(int hz)
    {
        auto fo = std::make_unique<FlatFo>(hz);
        fo->frames = Doc().m_audio.m_nValidFrames;
        fo->rate = 22050;
        View().SetColumnAnalysis(std::move(fo));
        View().RefreshPane();
        Paint();
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&View(), &press);
    }
    void MoveTo(int x, int y, Qt::MouseButtons buttons = Qt::NoButton)
    {
        Mouse(QEvent::MouseMove, Qt::NoButton, x, y, buttons);
    }
    int X(uint32_t sample) { return View().SampleToPixel(sample); }
    std::vector<SEGMENTITEM>& Contours() { return Doc().m_audio.m_contours; }
    std::vector<SEGMENTITEM>& Undo() { return Doc().m_audio.m_contourUndo; }
    // Where the last paint put contour i: its start and end points.
    SegmentItemPlace Placed(size_t i)
    {
        Paint();
        for (const PlacedSegmentItem& p : View().m_placedSegmentItems)
            if (p.list == 0 && p.index == i)
                return p.place;
        ADD_FAILURE() << "contour " << i << " is not drawn";
        return {};
    }
    SEGMENTITEM Contour(uint32_t start, uint32_t end, int vs, int ve, int type, int first)
    {
        SEGMENTITEM s;
        s.Type = SEGMENT_CONTOUR0 + type;
        s.Name = m_page->ContourTypes().ContourName[size_t(type)];
        s.Color = m_page->ContourTypes().SegmentContourColor[size_t(type)];
        s.Width = 4;
        s.Deep = 60;
        s.Start = first;
        s.StartSampleIndex = int32_t(start);
        s.EndSampleIndex = int32_t(end);
        s.StartValue = vs;
        s.EndValue = ve;
        return s;
    }
    // A right press and release at (x, y): over a contour the pane offers its menu.
    void RightPress(int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(x, y), View().mapToGlobal(QPointF(x, y)), Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, modifiers);
            QApplication::sendEvent(&View(), &e);
        }
    }
    // The last menu the pane popped up under that object name.
    QMenu* LastMenu(const char* name)
    {
        const QList<QMenu*> menus = View().findChildren<QMenu*>(QString::fromLatin1(name));
        return menus.isEmpty() ? nullptr : menus.last();
    }
    // Chooses the entry `id` of the contour menu a right press at (x, y) pops up.
    void ChooseFromContourMenu(int x, int y, int id)
    {
        RightPress(x, y);
        QMenu* menu = LastMenu("IDR_364");
        ASSERT_NE(menu, nullptr) << "the contour menu";
        QAction* entry = menu->findChild<QAction*>(QStringLiteral("ID_%1").arg(id));
        ASSERT_NE(entry, nullptr) << id;
        entry->trigger();
        menu->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void ClickButton(int id)
    {
        auto* b = m_page->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(b, nullptr) << id;
        b->click();
    }

    CPageAnnotation* m_page = nullptr;
};

} // namespace

TEST_F(ContourPaneTest, PointByPointWithBAndN)
{
    const int y1 = 250, y2 = 180, y3 = 320;
    MoveTo(X(4410), y1);
    const int fo1 = View().CursorFZero;
    Key(Qt::Key_B);
    ASSERT_EQ(Contours().size(), 1u);
    EXPECT_EQ(View().Creating, 1);
    EXPECT_EQ(m_page->m_nEditMode, 1);
    // B again without moving a sampling step adds nothing.
    Key(Qt::Key_B);
    EXPECT_EQ(Contours().size(), 1u);

    MoveTo(X(11025), y2);
    const uint32_t turn = View().m_nCursorSample;
    const int fo2 = View().CursorFZero;
    EXPECT_EQ(uint32_t(Contours().back().EndSampleIndex), turn) << "the item follows the pointer";
    EXPECT_EQ(Contours().back().Selected, 1);
    Key(Qt::Key_B);
    ASSERT_EQ(Contours().size(), 2u);
    // The pointer moving back before the anchor does not pull the end before the start.
    MoveTo(X(2000), y3);
    EXPECT_EQ(uint32_t(Contours().back().EndSampleIndex), turn);
    MoveTo(X(17640), y3);
    const uint32_t end = View().m_nCursorSample;
    Doc().SetModifiedFlag(FALSE);
    Key(Qt::Key_N);
    EXPECT_EQ(View().Creating, 0);
    ASSERT_EQ(Contours().size(), 2u);
    const SEGMENTITEM& a = Contours()[0];
    const SEGMENTITEM& b = Contours()[1];
    EXPECT_EQ(a.Start, 1);
    EXPECT_EQ(b.Start, 0);
    EXPECT_EQ(a.StartValue, fo1);
    EXPECT_EQ(a.EndSampleIndex, b.StartSampleIndex);
    EXPECT_EQ(a.EndValue, b.StartValue);
    EXPECT_EQ(b.StartValue, fo2);
    EXPECT_EQ(uint32_t(b.EndSampleIndex), end);
    EXPECT_EQ(b.Selected, 0);
    EXPECT_EQ(a.Deep, 60);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(m_page->m_nEditMode, 2);
    EXPECT_EQ(m_page->m_bAutoAssign, 1);
    EXPECT_EQ(m_page->List()->rowCount(), 2);

    // Escape while a contour is open takes its last item away. Abandoning it is no edit: the undo
    // copy and the modified mark stay as they were.
    MoveTo(X(22050), y1);
    const std::vector<SEGMENTITEM> undoBefore = Undo();
    Doc().SetModifiedFlag(FALSE);
    Key(Qt::Key_B);
    ASSERT_EQ(Contours().size(), 3u);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Contours().size(), 2u);
    EXPECT_EQ(View().Creating, 0);
    EXPECT_EQ(Undo(), undoBefore);
    EXPECT_FALSE(Doc().IsModified());
}

// A chain deleted, then a contour begun elsewhere with B and abandoned (Escape, or a right press
// while it is open): the abandoned piece takes no undo copy, so Ctrl Z brings the deleted chain
// back and nothing of the abandoned piece.
TEST_F(ContourPaneTest, AbandoningABContourKeepsTheUndoOfTheLastEdit)
{
    const std::vector<SEGMENTITEM> made = {Contour(2205, 6615, 150, 200, CONTOUR_CRIS, 1),
                                           Contour(6615, 11025, 200, 160, CONTOUR_CFAL, 0),
                                           Contour(22050, 30870, 150, 120, CONTOUR_CDEC, 1)};
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "right press");
        Key(Qt::Key_Space);
        Contours() = made;
        Undo().clear();
        const SegmentItemPlace p = Placed(0);
        MoveTo((p.x1 + p.x2) / 2, (p.y1 + p.y2) / 2);
        Key(Qt::Key_Delete);
        ASSERT_EQ(Contours(), std::vector<SEGMENTITEM>{made[2]}) << "the chain is deleted";
        Doc().SetModifiedFlag(FALSE);
        MoveTo(X(35000), 250);
        Key(Qt::Key_B);
        MoveTo(X(40000), 220);
        ASSERT_EQ(Contours().size(), 2u);
        if (escape)
            Key(Qt::Key_Escape);
        else
            RightPress(X(40000), 220);
        EXPECT_EQ(View().Creating, 0);
        EXPECT_EQ(Contours(), std::vector<SEGMENTITEM>{made[2]});
        EXPECT_FALSE(Doc().IsModified()) << "abandoning is no change of the document";
        EXPECT_EQ(Undo(), made);
        ClickButton(CPageAnnotation::IDC_UNDO); // the contour undo, as Ctrl Z over the pane
        EXPECT_EQ(Contours(), made) << "the deleted chain comes back, the abandoned piece does not";
        EXPECT_EQ(m_page->List()->rowCount(), 3);
    }
    Key(Qt::Key_Space); // edit mode again, as the page keeps it for the next start
}

TEST_F(ContourPaneTest, FromTheSelectionWithC)
{
    Drag(X(4410), X(15435));
    ASSERT_TRUE(View().HasPaneSelection());
    const uint32_t s = View().m_nSelectionBegin, e = View().m_nSelectionEnd;
    Doc().SetModifiedFlag(FALSE);
    Key(Qt::Key_C);
    ASSERT_EQ(Contours().size(), 1u);
    const SEGMENTITEM& c = Contours()[0];
    EXPECT_EQ(uint32_t(c.StartSampleIndex), s);
    EXPECT_EQ(uint32_t(c.EndSampleIndex), e);
    EXPECT_EQ(c.StartValue, 180);
    EXPECT_EQ(c.EndValue, 180);
    EXPECT_EQ(c.Start, 1);
    EXPECT_EQ(c.FormantWidthValue, 10);
    EXPECT_TRUE(Undo().empty()) << "the undo copy is the array before the contour";
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_FALSE(View().HasPaneSelection());

    // Where the selection has no Fo nothing is made, and the user's undo copy stays.
    UseFo(0);
    Drag(X(22050), X(33075));
    const std::vector<SEGMENTITEM> undo = Undo();
    const std::vector<SEGMENTITEM> before = Contours();
    ASSERT_TRUE(View().HasPaneSelection());
    Key(Qt::Key_C);
    EXPECT_EQ(Contours(), before);
    EXPECT_EQ(Undo(), undo) << "C without Fo keeps the user's undo copy";
    Drag(X(22050), X(33075));
    Key(Qt::Key_C, Qt::ControlModifier); // the Fo as measured, no line fit
    EXPECT_EQ(Contours(), before);
    EXPECT_EQ(Undo(), undo);
    // Undo still takes back the contour the user made last.
    ClickButton(CPageAnnotation::IDC_UNDO);
    EXPECT_TRUE(Contours().empty());
}

// B, a move, B (a turning point), a move, Escape: the part closed by the second B stays in the
// document, which is marked modified, so closing the window asks about it.
TEST_F(ContourPaneTest, EscapeAfterATurningPointKeepsTheClosedPartAsAChange)
{
    Contours().clear();
    Undo().clear();
    Doc().SetModifiedFlag(FALSE);
    MoveTo(X(4410), 250);
    const uint32_t begin = View().m_nCursorSample;
    Key(Qt::Key_B);
    MoveTo(X(11025), 200);
    const uint32_t turn = View().m_nCursorSample;
    Key(Qt::Key_B);
    ASSERT_EQ(Contours().size(), 2u);
    MoveTo(X(17640), 300);
    Key(Qt::Key_Escape);
    EXPECT_EQ(View().Creating, 0);
    ASSERT_EQ(Contours().size(), 1u) << "the last item goes, the first stays";
    EXPECT_EQ(Contours()[0].Start, 1);
    EXPECT_EQ(uint32_t(Contours()[0].StartSampleIndex), begin);
    EXPECT_EQ(uint32_t(Contours()[0].EndSampleIndex), turn);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_TRUE(Undo().empty()) << "abandoning takes no undo copy";
    // Closing the window asks about the change; Cancel keeps the window and its contour.
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    EXPECT_FALSE(m_split->close());
    EXPECT_TRUE(qv::MessageLog::Messages().join(u'|').contains(QStringLiteral("Do you want to save the changes?")))
        << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_EQ(Contours().size(), 1u);
    Doc().SetModifiedFlag(FALSE);

    // A right click abandons the same way: B, B, B (two closed parts), a right click keeps both and
    // marks the document modified; B and a right click at once leave no item and no mark.
    Contours().clear();
    MoveTo(X(4410), 250);
    Key(Qt::Key_B);
    MoveTo(X(11025), 200);
    Key(Qt::Key_B);
    MoveTo(X(17640), 300);
    Key(Qt::Key_B);
    ASSERT_EQ(Contours().size(), 3u);
    MoveTo(X(24255), 250);
    RightPress(X(24255), 250);
    EXPECT_EQ(View().Creating, 0);
    ASSERT_EQ(Contours().size(), 2u);
    EXPECT_EQ(Contours()[1].StartSampleIndex, Contours()[0].EndSampleIndex);
    EXPECT_TRUE(Doc().IsModified());
    Doc().SetModifiedFlag(FALSE);
    MoveTo(X(30870), 250);
    Key(Qt::Key_B);
    ASSERT_EQ(Contours().size(), 3u);
    RightPress(X(30870), 250);
    EXPECT_EQ(Contours().size(), 2u);
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_TRUE(Undo().empty());
}

TEST_F(ContourPaneTest, SplitDragAndMergeWithTheMouse)
{
    Contours() = {Contour(4410, 22050, 150, 250, CONTOUR_CRIS, 1)};
    Undo().clear();
    ASSERT_EQ(m_page->m_nEditMode, 2);
    const SegmentItemPlace p = Placed(0);
    const int mx = (p.x1 + p.x2) / 2, my = (p.y1 + p.y2) / 2;
    MoveTo(mx, my);
    // A press on the line cuts it; the pane holds the new boundary while the button is down.
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, mx, my, Qt::LeftButton);
    ASSERT_EQ(Contours().size(), 2u);
    EXPECT_EQ(Undo().size(), 1u);
    EXPECT_EQ(Contours()[1].Start, 0);
    // Dragged past the end of the second half, the boundary stops at that end.
    MoveTo(X(30000), 200, Qt::LeftButton);
    EXPECT_EQ(Contours()[0].EndSampleIndex, 22050);
    EXPECT_EQ(Contours()[1].StartSampleIndex, 22050);
    MoveTo(X(8820), 220, Qt::LeftButton);
    const uint32_t at = View().m_nCursorSample;
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, X(8820), 220, Qt::NoButton);
    ASSERT_EQ(Contours().size(), 2u);
    EXPECT_EQ(uint32_t(Contours()[0].EndSampleIndex), at);
    EXPECT_EQ(uint32_t(Contours()[1].StartSampleIndex), at);
    EXPECT_EQ(Contours()[0].Selected + Contours()[1].Selected, 0);
    EXPECT_EQ(Contours()[0].EndValue, Contours()[1].StartValue);

    // A right press on the shared boundary joins the two; the first keeps its type.
    const int type = Contours()[0].Type;
    const SegmentItemPlace q = Placed(0);
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, q.x2, q.y2, Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, Qt::RightButton, q.x2, q.y2, Qt::NoButton);
    ASSERT_EQ(Contours().size(), 1u);
    EXPECT_EQ(Contours()[0].EndSampleIndex, 22050);
    EXPECT_EQ(Contours()[0].EndValue, 250);
    EXPECT_EQ(Contours()[0].Type, type);
    EXPECT_EQ(Undo().size(), 2u);
}

// A right press that removes the contour being drawn or joins two contours then clears the pane's
// selection, as every right press on this page does.
TEST_F(ContourPaneTest, RightPressThatDeletesOrMergesClearsTheSelection)
{
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "a contour open" : "a shared boundary");
        Key(Qt::Key_Space);
        Contours() = {Contour(4410, 13230, 150, 250, CONTOUR_CRIS, 1), Contour(13230, 22050, 250, 160, CONTOUR_CFAL, 0)};
        Undo().clear();
        Drag(X(33000), X(42000));
        ASSERT_TRUE(View().HasPaneSelection());
        if (open) {
            MoveTo(X(26000), 250);
            Key(Qt::Key_B);
            MoveTo(X(30000), 220);
            ASSERT_EQ(Contours().size(), 3u);
            RightPress(X(30000), 220);
            EXPECT_EQ(Contours().size(), 2u);
            EXPECT_EQ(View().Creating, 0);
        } else {
            const SegmentItemPlace q = Placed(0);
            RightPress(q.x2, q.y2);
            ASSERT_EQ(Contours().size(), 1u) << "joined";
            EXPECT_EQ(Contours()[0].EndSampleIndex, 22050);
        }
        EXPECT_FALSE(View().HasPaneSelection());
    }
    Key(Qt::Key_Space);
}

// Command 3136 is the contour undo: the Undo entry of the contour menus sends it.
TEST_F(ContourPaneTest, CommandThreeOneThreeSixIsTheContourUndo)
{
    const CommandInfo* command = CCommandRegistry::Find(CPageAnnotation::ID_CONTOUR_UNDO);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->caption, QStringLiteral("Undo"));
    const std::vector<SEGMENTITEM> kept = {Contour(2205, 6615, 150, 200, CONTOUR_CRIS, 1)};
    Contours() = {Contour(8000, 12000, 200, 160, CONTOUR_CFAL, 1)};
    Undo() = kept;
    const SegmentItemPlace p = Placed(0);
    RightPress((p.x1 + p.x2) / 2, (p.y1 + p.y2) / 2);
    QMenu* menu = LastMenu("IDR_364");
    ASSERT_NE(menu, nullptr);
    QAction* undo = menu->findChild<QAction*>(QStringLiteral("ID_3136"));
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text(), QStringLiteral("Undo"));
    undo->trigger();
    menu->close();
    EXPECT_EQ(Contours(), kept);
    EXPECT_EQ(m_page->List()->rowCount(), 1);
}

TEST_F(ContourPaneTest, DeleteRemovesTheChainAndUndoBringsItBack)
{
    // Two contours drawn in one go each, and an isolated one.
    Contours() = {
        Contour(2205, 6615, 150, 200, CONTOUR_CRIS, 1), Contour(6615, 11025, 200, 160, CONTOUR_CFAL, 0),
        Contour(11025, 15435, 160, 170, CONTOUR_CNEU, 0), Contour(22050, 30870, 150, 120, CONTOUR_CDEC, 1)};
    const std::vector<SEGMENTITEM> all = Contours();
    const SegmentItemPlace p = Placed(2);
    MoveTo((p.x1 + p.x2) / 2, (p.y1 + p.y2) / 2);
    Doc().SetModifiedFlag(FALSE);
    Key(Qt::Key_Delete);
    ASSERT_EQ(Contours().size(), 1u);
    EXPECT_EQ(Contours()[0].StartSampleIndex, 22050);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(m_page->List()->rowCount(), 1);
    ClickButton(CPageAnnotation::IDC_UNDO);
    EXPECT_EQ(Contours(), all);
    ClickButton(CPageAnnotation::IDC_UNDO);
    EXPECT_EQ(Contours(), all) << "one level: the same state again";

    // The isolated one goes alone.
    const SegmentItemPlace q = Placed(3);
    MoveTo((q.x1 + q.x2) / 2, (q.y1 + q.y2) / 2);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Contours().size(), 3u);
}

TEST_F(ContourPaneTest, DeleteButtonsTakeTheUndoCopyAndTheListShowsWhatIsLeft)
{
    const std::vector<SEGMENTITEM> all = {Contour(2205, 6615, 150, 200, CONTOUR_CRIS, 1),
                                          Contour(8000, 12000, 200, 160, CONTOUR_CFAL, 1),
                                          Contour(11000, 30000, 160, 170, CONTOUR_CNEU, 1)};
    struct Case {
        const char* what;
        bool shift;
        bool select;
        size_t left;
    };
    for (const Case& c :
         {Case{"inside the selection", false, true, 2}, Case{"Shift: every contour", true, false, 0}}) {
        SCOPED_TRACE(c.what);
        Contours() = all;
        Undo().clear();
        m_page->ShowContoursInList();
        View().ClearSelection();
        if (c.select)
            Drag(X(7000), X(20000)); // holds the second wholly, the third only in part
        Doc().SetModifiedFlag(FALSE);
        // The Delete button pressed with the mouse, Shift held for the click itself only.
        auto* del = m_page->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(CPageAnnotation::IDC_DELETE));
        ASSERT_NE(del, nullptr);
        const Qt::KeyboardModifiers mods = c.shift ? Qt::ShiftModifier : Qt::NoModifier;
        const QPointF at = del->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, at, del->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, mods);
        QApplication::sendEvent(del, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, del->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, mods);
        QApplication::sendEvent(del, &release);
        EXPECT_EQ(Contours().size(), c.left);
        EXPECT_EQ(Undo(), all);
        EXPECT_TRUE(Doc().IsModified());
        EXPECT_EQ(size_t(m_page->List()->rowCount()), c.left) << "every contour left is listed";
        ClickButton(CPageAnnotation::IDC_UNDO);
        EXPECT_EQ(Contours(), all);
    }
}

TEST_F(ContourPaneTest, SyntheKeepsTheContoursAndTheUsersUndoCopy)
{
    const std::vector<SEGMENTITEM> contours = {Contour(2205, 6615, 150, 200, CONTOUR_CRIS, 1)};
    const std::vector<SEGMENTITEM> undo = {Contour(100, 200, 120, 120, CONTOUR_CHI, 1)};
    Contours() = contours;
    Undo() = undo;
    std::vector<int> typesPlayed, liveTypesWhilePlaying;
    const auto installed =
        CPageAnnotation::SetSynthePlayer([&](CQuavelonDoc& doc, const std::vector<SEGMENTITEM>& targets) {
            for (const SEGMENTITEM& s : targets)
                typesPlayed.push_back(s.Type);
            for (const SEGMENTITEM& s : doc.m_audio.m_contours)
                liveTypesWhilePlaying.push_back(s.Type);
        });
    ClickButton(CPageAnnotation::IDC_SYNTHE);
    CPageAnnotation::SetSynthePlayer(installed);
    EXPECT_EQ(typesPlayed, std::vector<int>{SEGMENT_FZERO});
    // The player has a copy of its own: the live contours keep their type while it plays.
    EXPECT_EQ(liveTypesWhilePlaying, std::vector<int>{SEGMENT_CONTOUR0 + CONTOUR_CRIS});
    EXPECT_EQ(Contours(), contours);
    EXPECT_EQ(Undo(), undo);
}

// The playback pumps events: a deletion made while "Synthe" plays is kept afterwards, and its undo
// copy holds the contours with their own types, so the undo gives them back as they were and the list
// shows them.
TEST_F(ContourPaneTest, AContourDeletedWhileSynthePlaysStaysDeletedAndUndoGivesItBackTyped)
{
    const std::vector<SEGMENTITEM> contours = {Contour(2205, 6615, 150, 200, CONTOUR_CRIS, 1),
                                               Contour(15435, 19845, 200, 180, CONTOUR_CFAL, 1)};
    Contours() = contours;
    Undo().clear();
    int plays = 0;
    const auto installed = CPageAnnotation::SetSynthePlayer([&](CQuavelonDoc&, const std::vector<SEGMENTITEM>&) {
        ++plays;
        ClickButton(CPageAnnotation::IDC_DELETE_ALL); // the user, while it plays
    });
    ClickButton(CPageAnnotation::IDC_SYNTHE);
    CPageAnnotation::SetSynthePlayer(installed);
    ASSERT_EQ(plays, 1);
    EXPECT_TRUE(Contours().empty()) << "the deletion made during the playback is kept";
    EXPECT_EQ(m_page->List()->rowCount(), 0);
    EXPECT_EQ(Undo(), contours) << "the undo copy holds the contours with their own types";
    ClickButton(CPageAnnotation::IDC_UNDO); // the contour undo, as Ctrl Z over the pane
    EXPECT_EQ(Contours(), contours);
    EXPECT_EQ(m_page->List()->rowCount(), 2);
}

TEST_F(ContourPaneTest, TypeButtonsAutoAndTheContourTypeOfNewContours)
{
    // A type button makes its type current and turns automatic assignment off.
    ClickButton(kContourTypeInfo[CONTOUR_CHI].button);
    EXPECT_EQ(m_page->m_nCurrentType, SEGMENT_CONTOUR0 + CONTOUR_CHI);
    EXPECT_EQ(m_page->m_bAutoAssign, 0);
    Drag(X(4410), X(15435));
    Key(Qt::Key_C);
    ASSERT_EQ(Contours().size(), 1u);
    EXPECT_EQ(Contours()[0].Name, QStringLiteral("Chi"));
    EXPECT_EQ(Contours()[0].Type, SEGMENT_CONTOUR0 + CONTOUR_CHI);
    // The ToBI box relabels the types.
    auto* tobi = m_page->findChild<QCheckBox*>(QStringLiteral("IDC_2295"));
    ASSERT_NE(tobi, nullptr);
    tobi->click();
    EXPECT_EQ(m_page->ContourTypes().ContourName[CONTOUR_CDEC], QStringLiteral("L*L%"));
    EXPECT_EQ(m_page->m_roles[CONTOUR_CDEC], QStringLiteral("L*L%"));
    tobi->click();
    EXPECT_EQ(m_page->ContourTypes().ContourName[CONTOUR_CDEC], QStringLiteral("Cdec"));
}

TEST_F(ContourPaneTest, EditModeAndBatchBoxSurviveLeavingThePage)
{
    auto* batch =
        m_page->findChild<QCheckBox*>(QStringLiteral("IDC_%1").arg(CPageAnnotation::IDC_BATCH_MODE));
    ASSERT_NE(batch, nullptr);
    EXPECT_FALSE(batch->isChecked());
    batch->click();
    EXPECT_EQ(m_page->m_bBatch, 1);
    ClickButton(CPageAnnotation::IDC_CREATE);
    EXPECT_EQ(m_page->m_nEditMode, 1);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_STATISTICS));
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_ANNOTATION));
    EXPECT_EQ(m_page->m_nEditMode, 1);
    EXPECT_TRUE(batch->isChecked());
    auto* create = m_page->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(CPageAnnotation::IDC_CREATE));
    ASSERT_NE(create, nullptr);
    EXPECT_TRUE(create->isChecked());

    // The structure's thickness follows its spin box within 1 to 18; the swatches show its colours.
    auto* thickness =
        m_page->findChild<QSpinBox*>(QStringLiteral("IDC_%1").arg(CPageAnnotation::IDC_STRUCTURE_THICKNESS));
    ASSERT_NE(thickness, nullptr);
    thickness->setValue(4);
    EXPECT_EQ(m_page->m_nStructureWidth, 4);
    thickness->setValue(40);
    EXPECT_EQ(m_page->m_nStructureWidth, 18);
    auto* swatch =
        m_page->findChild<QLabel*>(QStringLiteral("IDC_%1").arg(CPageAnnotation::IDC_STRUCTURE_INSIDE_COLOR));
    ASSERT_NE(swatch, nullptr);
    const COLORREF c = m_page->m_crStructureInside;
    EXPECT_EQ(swatch->palette().color(QPalette::Window),
              QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    // A plain click on BP switches the inside structure.
    auto* inside =
        m_page->findChild<QCheckBox*>(QStringLiteral("IDC_%1").arg(CPageAnnotation::IDC_STRUCTURE_INSIDE));
    ASSERT_NE(inside, nullptr);
    const int before = m_page->m_bStructureInside;
    inside->click();
    EXPECT_EQ(m_page->m_bStructureInside, before ? 0 : 1);
}

TEST_F(ContourPaneTest, ProsodicAnnotationButtonFoldsTheStructurePanel)
{
    auto* toggle =
        m_page->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(CPageAnnotation::IDC_PROSODIC_TOGGLE));
    auto* panel =
        m_page->findChild<QWidget*>(QStringLiteral("IDC_%1").arg(CPageAnnotation::IDC_PROSODIC_PANEL));
    ASSERT_TRUE(toggle && panel);
    const bool shown = m_page->m_bProsodicPanel != 0;
    EXPECT_EQ(panel->isVisibleTo(m_page), shown);
    toggle->click();
    EXPECT_EQ(m_page->m_bProsodicPanel, shown ? 0 : 1);
    EXPECT_EQ(panel->isVisibleTo(m_page), !shown);
    EXPECT_EQ(toggle->isChecked(), !shown);
    toggle->click();
    EXPECT_EQ(panel->isVisibleTo(m_page), shown);
}

TEST_F(ContourPaneTest, AnnotateBuildsAContourLayer)
{
    Contours() = {Contour(22050, 33075, 150, 200, CONTOUR_CRIS, 1)};
    Layers().m_nFirstShownLayer = 0;
    m_page->m_nLayerChoice = 0;
    Doc().m_audio.LayerTables[0].RemoveAll();
    ClickButton(CPageAnnotation::IDC_ANNOTATE);
    EXPECT_EQ(Layers().m_layerNames[0], QStringLiteral("Contour"));
    ASSERT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 1);
    EXPECT_EQ(Doc().m_audio.LayerTables[0][0].text, QStringLiteral("Cris"));
    EXPECT_EQ(Doc().m_audio.LayerTables[0][0].start, QStringLiteral("1.000"));
}

TEST_F(ContourPaneTest, ContoursDrawnOnThePaneComeBackFromTheDataFile)
{
    MoveTo(X(4410), 250);
    Key(Qt::Key_B);
    MoveTo(X(11025), 200);
    Key(Qt::Key_B);
    MoveTo(X(17640), 300);
    Key(Qt::Key_N);
    Drag(X(26460), X(35280));
    Key(Qt::Key_C);
    ASSERT_EQ(Contours().size(), 3u);
    const std::vector<SEGMENTITEM> drawn = Contours();

    // The pane and the page as the user sees them.
    Paint().save(QStringLiteral("/tmp/contour_pane.png"));
    m_page->grab().save(QStringLiteral("/tmp/annotation_page.png"));

    auto* transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    ASSERT_NE(transfer, nullptr);
    const QString path = QDir(m_dir).filePath(QStringLiteral("contours.qv2"));
    ASSERT_TRUE(transfer->WriteDataFile(path));
    Contours().clear();
    Undo().clear();
    ASSERT_GT(transfer->OpenDataFile(path, 0), -1);
    EXPECT_EQ(Contours(), drawn);
}

TEST_F(ContourPaneTest, TypeCommandRetypesTheChainUnderThePointer)
{
    // "Delete" leaves the page in its edit mode, where a press on a contour offers the contour types
    // (pressed before the contours are drawn, it removes none of them).
    View().ClearSelection();
    ClickButton(CPageAnnotation::IDC_DELETE);
    Contours() = {Contour(2205, 6615, 150, 200, CONTOUR_CRIS, 1),
                  Contour(6615, 11025, 200, 160, CONTOUR_CFAL, 0),
                  Contour(22050, 30870, 150, 120, CONTOUR_CDEC, 1)};
    m_page->ShowContoursInList();
    const SegmentItemPlace p = Placed(0);
    const int x = (p.x1 + p.x2) / 2, y = (p.y1 + p.y2) / 2;
    MoveTo(x, y);
    Doc().SetModifiedFlag(FALSE);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, x, y, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, x, y, Qt::NoButton);
    auto* chi = View().findChild<QAction*>(QStringLiteral("ID_%1").arg(kContourTypeInfo[CONTOUR_CHI].command));
    ASSERT_NE(chi, nullptr) << "the menu of contour types";
    chi->trigger();
    for (size_t i : {0u, 1u}) {
        EXPECT_EQ(Contours()[i].Type, SEGMENT_CONTOUR0 + CONTOUR_CHI) << i;
        EXPECT_EQ(Contours()[i].Name, QStringLiteral("Chi")) << i;
        EXPECT_EQ(Contours()[i].Color, m_page->ContourTypes().SegmentContourColor[CONTOUR_CHI]) << i;
    }
    EXPECT_EQ(Contours()[2].Name, QStringLiteral("Cdec")) << "not touching: another contour";
    EXPECT_TRUE(Doc().IsModified());
}

TEST_F(ContourPaneTest, ClickedColumnsSortTheListAndRowsKeepTheirContours)
{
    std::vector<SEGMENTITEM> all = {Contour(2205, 6615, 150, 200, CONTOUR_CRIS, 1),
                                    Contour(8000, 12000, 90, 160, CONTOUR_CFAL, 1),
                                    Contour(11000, 30000, 1000, 170, CONTOUR_CNEU, 1)};
    all[0].Name = QStringLiteral("mid");
    all[1].Name = QStringLiteral("alpha");
    all[2].Name = QStringLiteral("zed");
    const struct {
        int column;
        const char* names; // column 0 of the rows from the top
    } cases[] = {
        {0, "alpha mid zed"},       // by text
        {1, "mid alpha zed"},       // start times, by number
        {3, "alpha mid zed"},       // 90, 150, 1000 Hz by number, not "1000" < "150" < "90"
        {4, "alpha zed mid"},       // 160, 170, 200 Hz
        {7, "mid alpha zed"},       // the read-out column does not sort
        {9, "mid alpha zed"},       // nor do the colour columns
    };
    QTableWidget* list = m_page->List();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        Contours() = all;
        m_page->ShowContoursInList();
        list->horizontalHeader()->sectionClicked(c.column);
        QStringList names;
        for (int r = 0; r < list->rowCount(); ++r)
            names << list->item(r, 0)->text();
        EXPECT_EQ(names.join(u' '), QString::fromLatin1(c.names));
        EXPECT_EQ(Contours(), all) << "the contours keep their order";
    }
    // After a sort, a contour shown highlighted is found on its own row.
    Contours() = all;
    m_page->ShowContoursInList();
    m_page->SortContourList(0);
    m_page->ShowContourRows(0, 2);
    EXPECT_EQ(m_page->RowOfContour(0), 1);
    EXPECT_EQ(list->item(1, 0)->text(), QStringLiteral("mid"));
    EXPECT_EQ(list->item(1, 0)->foreground().color(), QColor(Qt::white));
    EXPECT_EQ(list->item(2, 0)->text(), QStringLiteral("zed"));
    EXPECT_EQ(list->item(2, 0)->foreground().color(), QColor(Qt::white));
    EXPECT_EQ(list->item(0, 0)->foreground().color(), QColor(Qt::black));
    // A sorted row keeps its contour when it is shown again, and sorting again still finds it.
    m_page->SortContourList(1);
    EXPECT_EQ(m_page->RowOfContour(0), 0);
    EXPECT_EQ(m_page->RowOfContour(2), 2);
}

TEST_F(ContourPaneTest, SpectroShowsTheNarrowBandUnderTheCurveAndGivesTheScaleBack)
{
    View().SpectroMode = 0;
    View().FZeroAutomatic = 0;
    auto* spectro = m_page->findChild<QPushButton*>(QStringLiteral("IDC_2247"));
    ASSERT_NE(spectro, nullptr);
    spectro->click();
    EXPECT_TRUE(spectro->isChecked());
    EXPECT_EQ(m_page->m_bNarrowBandShown, 1);
    EXPECT_NE(View().SpectroMode, 0);
    EXPECT_EQ(View().AlignedWithFoScale, 1);
    auto* align = m_frame->findChild<QCheckBox*>(QStringLiteral("IDC_1113"));
    ASSERT_NE(align, nullptr);
    EXPECT_TRUE(align->isChecked()) << "the Spectro page shows the alignment";
    spectro->click();
    EXPECT_FALSE(spectro->isChecked());
    EXPECT_EQ(View().SpectroMode, 0);
    EXPECT_EQ(View().FZeroAutomatic, 0);
    EXPECT_EQ(View().AlignedWithFoScale, 0);
    EXPECT_FALSE(align->isChecked());
}

TEST_F(ContourPaneTest, NWithNoContourOpenChangesNothing)
{
    // The user typed the last contour by hand (Chi), with Auto on: finishing it again would give it
    // another type.
    ASSERT_EQ(m_page->m_bAutoAssign, 1);
    Contours() = {Contour(2205, 11025, 150, 300, CONTOUR_CHI, 1)};
    const std::vector<SEGMENTITEM> before = Contours();
    Doc().SetModifiedFlag(FALSE);
    MoveTo(X(15000), 250);
    Key(Qt::Key_N);
    EXPECT_EQ(Contours(), before);
    EXPECT_FALSE(Doc().IsModified());
    // The same through the Edit menu's End command.
    auto* end = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_SEGMENT_END));
    ASSERT_NE(end, nullptr);
    end->trigger();
    EXPECT_EQ(Contours(), before);
    EXPECT_FALSE(Doc().IsModified());

    // A contour drawn with B and N is finished once; a second N leaves it alone.
    MoveTo(X(22050), 250);
    Key(Qt::Key_B);
    MoveTo(X(33075), 200);
    Key(Qt::Key_N);
    ASSERT_EQ(Contours().size(), 2u);
    // The user types it through the menu of a right press on the contour.
    const SegmentItemPlace p = Placed(1);
    MoveTo((p.x1 + p.x2) / 2, (p.y1 + p.y2) / 2);
    ChooseFromContourMenu((p.x1 + p.x2) / 2, (p.y1 + p.y2) / 2, kContourTypeInfo[CONTOUR_CINS].command);
    const std::vector<SEGMENTITEM> typed = Contours();
    ASSERT_EQ(typed[1].Name, QStringLiteral("Cins"));
    Doc().SetModifiedFlag(FALSE);
    Key(Qt::Key_N);
    EXPECT_EQ(Contours(), typed);
    EXPECT_FALSE(Doc().IsModified());
}

TEST_F(ContourPaneTest, CreateTypeBeginAndNMakeAContourAndTheStatusBarSaysWhatComesNext)
{
    // A fresh document: the Create button, a type, then Begin from the menu of a click (the B key
    // does the same) and N at the end.
    QStatusBar* status = m_frame->m_wndStatusBar;
    ASSERT_NE(status, nullptr);
    ClickButton(CPageAnnotation::IDC_CREATE);
    EXPECT_TRUE(status->currentMessage().startsWith(u"Create:")) << status->currentMessage().toStdString();
    ClickButton(kContourTypeInfo[CONTOUR_CDEC].button);
    MoveTo(X(4410), 250);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, X(4410), 250, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, X(4410), 250, Qt::NoButton);
    QMenu* clickMenu = nullptr;
    QAction* begin = nullptr;
    for (QMenu* menu : View().findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("&Begin \tB")) {
                clickMenu = menu;
                begin = action;
            }
    ASSERT_NE(begin, nullptr) << "the Begin menu of the click";
    begin->trigger();
    clickMenu->close();
    ASSERT_EQ(Contours().size(), 1u);
    EXPECT_EQ(m_page->List()->rowCount(), 1);
    EXPECT_TRUE(status->currentMessage().contains(u"N ends the contour")) << status->currentMessage().toStdString();
    MoveTo(X(11025), 300);
    Key(Qt::Key_B);
    MoveTo(X(17640), 320);
    Key(Qt::Key_N);
    ASSERT_EQ(Contours().size(), 2u);
    EXPECT_EQ(m_page->List()->rowCount(), 2);
    EXPECT_TRUE(IsContourType(Contours()[0].Type));
    EXPECT_TRUE(IsContourType(Contours()[1].Type));
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_TRUE(status->currentMessage().isEmpty()) << status->currentMessage().toStdString();
    // The pane shows the new contours.
    const SegmentItemPlace p = Placed(1);
    EXPECT_GT(p.x2, p.x1);
}

TEST_F(ContourPaneTest, PointerReadoutAndCtrlZUndo)
{
    Contours() = {Contour(2205, 24255, 150, 150, CONTOUR_CNEU, 1)};
    Contours()[0].StartIntensity = Contours()[0].EndIntensity = 40;
    auto* readout = m_page->findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(CPageAnnotation::IDC_READOUT));
    ASSERT_NE(readout, nullptr);
    ASSERT_EQ(m_page->m_nEditMode, 2);
    const SegmentItemPlace p = Placed(0);
    const int mx = (p.x1 + p.x2) / 2, my = (p.y1 + p.y2) / 2;
    MoveTo(mx, my);
    // One second, flat: the duration and a glissando of 0.
    EXPECT_EQ(readout->text(), QStringLiteral("Cneu  Duration:1000 ms   Glissando:0/0"));
    // With Shift: the distance, sqrt(0.1 * 1000^2) = 316.
    QMouseEvent shifted(QEvent::MouseMove, QPointF(mx, my + 1), View().mapToGlobal(QPointF(mx, my + 1)),
                        Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
    QApplication::sendEvent(&View(), &shifted);
    EXPECT_EQ(readout->text(), QStringLiteral("Cneu     Distance: 316"));
    MoveTo(X(40000), 100);
    EXPECT_TRUE(readout->text().isEmpty());

    // Ctrl Z over the pane undoes the last contour change, as the Undo button does.
    const std::vector<SEGMENTITEM> before = Contours();
    MoveTo(mx, my);
    Key(Qt::Key_Delete);
    ASSERT_TRUE(Contours().empty());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Contours(), before);
}

// The read-out of the contour under the pointer (name, duration, glissando over its threshold) is
// read in full in its box, with a long name and a duration of four digits.
TEST_F(ContourPaneTest, ContourReadoutFitsItsBox)
{
    Contours() = {Contour(2205, 24255, 100, 400, CONTOUR_CNEU, 1)};
    Contours()[0].Name = QStringLiteral("Cneu-long-name");
    auto* readout = m_page->findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(CPageAnnotation::IDC_READOUT));
    ASSERT_NE(readout, nullptr);
    const SegmentItemPlace p = Placed(0);
    MoveTo((p.x1 + p.x2) / 2, (p.y1 + p.y2) / 2);
    ASSERT_TRUE(readout->text().contains(QStringLiteral("Glissando:"))) << readout->text().toStdString();
    // The text and the line edit's own margins (its frame and two pixels either side).
    const int needed = readout->fontMetrics().horizontalAdvance(readout->text()) + 12;
    EXPECT_LE(needed, readout->width()) << readout->text().toStdString();
}

TEST_F(ContourPaneTest, SyntheAndToBIAsThePageBuildsThem)
{
    // "Synthe" plays through the resynthesis service with the contours as absolute Fo targets.
    RecordingResynthesis recorder(true);
    SetResynthesisService(&recorder);
    Contours() = {Contour(2205, 6615, 150, 200, CONTOUR_CRIS, 1)};
    const std::vector<SEGMENTITEM> contours = Contours();
    // Without a selection the range the pane shows is played.
    uint32_t first = 0, last = 0;
    View().GetDisplayRange(first, last);
    ClickButton(CPageAnnotation::IDC_SYNTHE);
    SetResynthesisService(nullptr);
    EXPECT_EQ(recorder.plays, 1);
    EXPECT_EQ(recorder.types, std::vector<int>{SEGMENT_FZERO});
    EXPECT_EQ(recorder.request.begin, first);
    EXPECT_EQ(recorder.request.end, last);
    EXPECT_EQ(Contours(), contours);

    // ToBI labels go without the prosodic structure; the own labels bring it back.
    auto* tobi = m_page->findChild<QCheckBox*>(QStringLiteral("IDC_%1").arg(CPageAnnotation::IDC_TOBI));
    auto* ps = m_page->findChild<QCheckBox*>(QStringLiteral("IDC_%1").arg(CPageAnnotation::IDC_STRUCTURE_OUTSIDE));
    auto* bp = m_page->findChild<QCheckBox*>(QStringLiteral("IDC_%1").arg(CPageAnnotation::IDC_STRUCTURE_INSIDE));
    ASSERT_TRUE(tobi && ps && bp);
    tobi->click();
    EXPECT_EQ(m_page->m_bStructureOutside + m_page->m_bStructureInside, 0);
    EXPECT_FALSE(ps->isChecked());
    EXPECT_FALSE(bp->isChecked());
    tobi->click();
    EXPECT_EQ(m_page->m_bStructureOutside + m_page->m_bStructureInside, 2);
    EXPECT_TRUE(ps->isChecked());
    EXPECT_TRUE(bp->isChecked());
}

// "Synthe" runs the Synthesis page's Synthe: that page's speed and Fo range, the Align page's method
// (the Synthesis page's own "Psola" / "Phase" choice is not the one resynthesis uses), its parameter
// segments played with the contours as Fo targets.
TEST_F(ContourPaneTest, SyntheRunsTheSynthesisPagesSyntheWithItsSettings)
{
    CSetupPage* synthesis = m_frame->GetPage(PAGE_SYNTHE);
    ASSERT_NE(synthesis, nullptr);
    auto* speed = synthesis->findChild<QSlider*>(QStringLiteral("IDC_2504"));
    auto* centre = synthesis->findChild<QSpinBox*>(QStringLiteral("IDC_1359"));
    auto* range = synthesis->findChild<QSpinBox*>(QStringLiteral("IDC_1361"));
    auto* psola = synthesis->findChild<QRadioButton*>(QStringLiteral("IDC_1355"));
    CSetupPage* alignPage = m_frame->GetPage(PAGE_ALIGN);
    ASSERT_NE(alignPage, nullptr);
    auto* alignPhase = alignPage->findChild<QRadioButton*>(QStringLiteral("IDC_1886"));
    ASSERT_TRUE(speed && centre && range && psola && alignPhase);
    speed->setValue(50);
    centre->setValue(150);
    range->setValue(40);
    psola->click();
    alignPhase->click();
    ISynthePageLink* synthe = Link<ISynthePageLink>();
    ASSERT_NE(synthe, nullptr);
    synthe->SynthesisSegments(Doc()).segments.push_back(
        SEGMENTITEM{.Type = SEGMENT_INTENSITY, .StartSampleIndex = 1000, .StartValue = 6, .EndSampleIndex = 9000,
                    .EndValue = 6});

    RecordingResynthesis recorder(false);
    SetResynthesisService(&recorder);
    Contours() = {Contour(2205, 6615, 150, 200, CONTOUR_CRIS, 1)};
    const std::vector<SEGMENTITEM> contours = Contours();
    ClickButton(CPageAnnotation::IDC_SYNTHE);
    SetResynthesisService(nullptr);
    EXPECT_EQ(recorder.plays, 1);
    EXPECT_EQ(recorder.request.speedPercent, 50);
    EXPECT_EQ(recorder.request.method, 1);
    EXPECT_EQ(recorder.request.fzeroCentre, 150);
    EXPECT_EQ(recorder.request.fzeroRangePercent, 40);
    EXPECT_EQ(recorder.types, (std::vector<int>{SEGMENT_INTENSITY, SEGMENT_FZERO}));
    EXPECT_EQ(Contours(), contours);
    EXPECT_EQ(synthe->SynthesisSegments(Doc()).segments.size(), 1u);
    EXPECT_EQ(ResynthesisSettingsOf(recorder.request).m_nSpeedMethod, RESYNTH_PHASE);

    // "AutoCor" on the Align page: the next Synthe scales time period by period.
    auto* autoCor = alignPage->findChild<QRadioButton*>(QStringLiteral("IDC_1885"));
    ASSERT_NE(autoCor, nullptr);
    autoCor->click();
    SetResynthesisService(&recorder);
    ClickButton(CPageAnnotation::IDC_SYNTHE);
    SetResynthesisService(nullptr);
    EXPECT_EQ(recorder.plays, 2);
    EXPECT_EQ(ResynthesisSettingsOf(recorder.request).m_nSpeedMethod, RESYNTH_PERIODS);
}

// Without the Synthesis page's Synthe to run, "Synthe" plays the contours itself, still at the
// document's speed and by the Align page's method.
TEST_F(ContourPaneTest, SyntheWithoutTheSynthesisPageTakesTheAlignMethodAndTheSpeed)
{
    CSetupPage* alignPage = m_frame->GetPage(PAGE_ALIGN);
    ASSERT_NE(alignPage, nullptr);
    auto* alignPhase = alignPage->findChild<QRadioButton*>(QStringLiteral("IDC_1886"));
    ASSERT_NE(alignPhase, nullptr);
    alignPhase->click();
    Doc().m_audio.m_nSpeed = 70;
    ISynthePageLink* synthe = Link<ISynthePageLink>();
    ASSERT_NE(synthe, nullptr);
    CLinkRegistry::Withdraw<ISynthePageLink>(synthe);
    RecordingResynthesis recorder(true);
    SetResynthesisService(&recorder);
    Contours() = {Contour(2205, 6615, 150, 200, CONTOUR_CRIS, 1)};
    ClickButton(CPageAnnotation::IDC_SYNTHE);
    SetResynthesisService(nullptr);
    CLinkRegistry::Offer<ISynthePageLink>(synthe);
    ASSERT_EQ(recorder.plays, 1);
    EXPECT_EQ(recorder.request.document, &Doc());
    EXPECT_EQ(recorder.request.speedPercent, 70);
    EXPECT_EQ(ResynthesisSettingsOf(recorder.request).m_nSpeedMethod, RESYNTH_PHASE);
    EXPECT_EQ(recorder.types, (std::vector<int>{SEGMENT_FZERO}));
}

TEST_F(ContourPaneTest, CtrlZUndoesThroughThePaneOnlyWhileContoursAreEdited)
{
    const std::vector<SEGMENTITEM> kept = {Contour(2205, 6615, 150, 200, CONTOUR_CRIS, 1)};
    const std::vector<SEGMENTITEM> now = {Contour(8000, 12000, 200, 160, CONTOUR_CFAL, 1)};
    struct Case {
        const char* what;
        int page;
        bool undone;
    };
    for (const Case& c : {Case{"Annotation page in front", PAGE_ANNOTATION, true},
                          Case{"Highlight page in front", PAGE_MARKER, false}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(m_frame->SetActivePage(c.page));
        Contours() = now;
        Undo() = kept;
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Contours(), c.undone ? kept : now);
        // One level: a second Ctrl Z gives the same copy again.
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Contours(), c.undone ? kept : now);
        EXPECT_EQ(Undo(), kept);
        if (c.undone)
            EXPECT_EQ(m_page->List()->rowCount(), 1) << "the list shows the contours put back";
    }
}

// An undo while a contour is being drawn with B closes that contour: later pointer moves and N
// leave the contours the undo brought back as they were, and the next B begins a new contour.
TEST_F(ContourPaneTest, UndoWhileAContourIsOpenClosesIt)
{
    const SEGMENTITEM chi = Contour(4410, 13230, 260, 260, CONTOUR_CHI, 1);
    const SEGMENTITEM later = Contour(15435, 19845, 200, 180, CONTOUR_CFAL, 1);
    for (const bool button : {false, true}) {
        SCOPED_TRACE(button ? "the Undo button" : "Ctrl Z over the pane");
        Key(Qt::Key_Space); // edit mode again after the previous round
        Contours() = {chi, later};
        Undo() = {chi};
        MoveTo(X(22050), 250);
        Key(Qt::Key_B);
        ASSERT_EQ(Contours().size(), 3u);
        ASSERT_EQ(View().Creating, 1);
        if (button)
            ClickButton(CPageAnnotation::IDC_UNDO);
        else
            Key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(Contours(), std::vector<SEGMENTITEM>{chi});
        EXPECT_EQ(View().Creating, 0);
        Doc().SetModifiedFlag(FALSE);
        MoveTo(X(34115), 300);
        Key(Qt::Key_N);
        EXPECT_EQ(Contours(), std::vector<SEGMENTITEM>{chi}) << "the pointer and N leave the user's contour alone";
        EXPECT_FALSE(Doc().IsModified());
        // B begins a contour of its own at the pointer.
        Key(Qt::Key_B);
        ASSERT_EQ(Contours().size(), 2u);
        EXPECT_EQ(Contours()[0], chi);
        EXPECT_EQ(Contours()[1].Start, 1);
        EXPECT_EQ(uint32_t(Contours()[1].StartSampleIndex), View().m_nCursorSample);
        Key(Qt::Key_Escape);
        EXPECT_EQ(Contours(), std::vector<SEGMENTITEM>{chi});
    }
}

// After an undo with a contour open, the Synthesis page's first B begins a parameter segment.
TEST_F(ContourPaneTest, SynthesisPageBeginsASegmentAfterAnUndoWithAContourOpen)
{
    Contours() = {Contour(4410, 13230, 260, 260, CONTOUR_CHI, 1)};
    Undo() = Contours();
    MoveTo(X(22050), 250);
    Key(Qt::Key_B);
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SYNTHE));
    QApplication::processEvents();
    auto* list = m_frame->GetPage(PAGE_SYNTHE)->findChild<QTreeWidget*>(QStringLiteral("IDC_1325"));
    ASSERT_NE(list, nullptr);
    const int rows = list->topLevelItemCount();
    MoveTo(X(26460), 220);
    Key(Qt::Key_B);
    EXPECT_EQ(View().Creating, 1);
    EXPECT_EQ(list->topLevelItemCount(), rows + 1) << "B began a segment";
    Key(Qt::Key_Escape);
}

// Leaving the page while a contour is open keeps what was drawn and closes it, so the next page's
// B begins its own segment and the document counts the contour as a change.
TEST_F(ContourPaneTest, LeavingThePageWithAContourOpenKeepsItClosed)
{
    Doc().SetModifiedFlag(FALSE);
    MoveTo(X(4410), 250);
    Key(Qt::Key_B);
    MoveTo(X(13230), 220);
    ASSERT_EQ(Contours().size(), 1u);
    const SEGMENTITEM drawn = Contours()[0];
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_STATISTICS));
    EXPECT_EQ(View().Creating, 0);
    EXPECT_TRUE(Doc().IsModified());
    ASSERT_EQ(Contours().size(), 1u);
    EXPECT_EQ(Contours()[0].EndSampleIndex, drawn.EndSampleIndex);
    EXPECT_EQ(Contours()[0].Selected, 0);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_ANNOTATION));
    MoveTo(X(30000), 300);
    EXPECT_EQ(Contours()[0].EndSampleIndex, drawn.EndSampleIndex) << "the kept contour no longer follows";
}

// A right press on a contour offers its types, Delete, Undo and Cancel; Shift with a right press
// away from the contours offers Undo.
TEST_F(ContourPaneTest, RightPressMenusOfTheContours)
{
    const std::vector<SEGMENTITEM> made = {Contour(2205, 6615, 150, 200, CONTOUR_CRIS, 1),
                                           Contour(6615, 11025, 200, 160, CONTOUR_CFAL, 0),
                                           Contour(22050, 30870, 150, 120, CONTOUR_CDEC, 1)};
    Contours() = made;
    Undo().clear();
    ASSERT_EQ(m_page->m_nEditMode, 2);
    const SegmentItemPlace p = Placed(0);
    const int x = (p.x1 + p.x2) / 2, y = (p.y1 + p.y2) / 2;
    MoveTo(x, y);

    // The types and the three entries, in that order; Chi types the pressed contour's chain.
    RightPress(x, y, Qt::NoModifier);
    QMenu* menu = LastMenu("IDR_364");
    ASSERT_NE(menu, nullptr) << "the contour menu";
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    QStringList expected;
    for (int t = 0; t < kContourTypeCount; ++t)
        expected << m_page->ContourTypes().ContourName[size_t(t)];
    expected << QStringLiteral("Delete") << QStringLiteral("Undo") << QStringLiteral("Cancel");
    EXPECT_EQ(texts, expected);
    Doc().SetModifiedFlag(FALSE);
    menu->findChild<QAction*>(QStringLiteral("ID_%1").arg(kContourTypeInfo[CONTOUR_CHI].command))->trigger();
    menu->close();
    for (size_t i : {0u, 1u})
        EXPECT_EQ(Contours()[i].Name, QStringLiteral("Chi")) << i;
    EXPECT_EQ(Contours()[2].Name, QStringLiteral("Cdec"));
    EXPECT_TRUE(Doc().IsModified());

    // Delete removes the chain; Cancel changes nothing; Undo brings the chain back.
    const std::vector<SEGMENTITEM> typed = Contours();
    const auto entry = [](QMenu* m, const QString& text) -> QAction* {
        for (QAction* action : m->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    };
    RightPress(x, y, Qt::NoModifier);
    menu = LastMenu("IDR_364");
    ASSERT_NE(menu, nullptr);
    entry(menu, QStringLiteral("Cancel"))->trigger();
    menu->close();
    EXPECT_EQ(Contours(), typed);
    RightPress(x, y, Qt::NoModifier);
    menu = LastMenu("IDR_364");
    ASSERT_NE(menu, nullptr);
    entry(menu, QStringLiteral("Delete"))->trigger();
    menu->close();
    ASSERT_EQ(Contours().size(), 1u);
    EXPECT_EQ(Contours()[0].Name, QStringLiteral("Cdec"));

    // Away from the contours a right press alone offers nothing; with Shift, Undo.
    const int away = X(40000);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RightPress(away, 100, Qt::NoModifier);
    EXPECT_EQ(LastMenu("IDR_3134"), nullptr);
    EXPECT_EQ(LastMenu("IDR_364"), nullptr);
    RightPress(away, 100, Qt::ShiftModifier);
    menu = LastMenu("IDR_3134");
    ASSERT_NE(menu, nullptr) << "the Undo menu";
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Undo"));
    menu->actions()[0]->trigger();
    menu->close();
    EXPECT_EQ(Contours(), typed);
}

// A falling contour before a terminal one is "falling before a pause" (French structure) when a
// stretch below the layer pane's block threshold (the label editor's slider) follows it: a soft
// stretch after a loud one is a pause at a threshold above its level and none at the usual 200.
TEST_F(ContourPaneTest, PauseAfterAFallFollowsTheBlockThresholdOfTheLabelEditor)
{
    std::vector<int16_t> sound = testkit::Sine(180.0, 1.0, 22050, 12000.0);
    const std::vector<int16_t> soft = testkit::Sine(180.0, 1.0, 22050, 630.0); // mean level about 400
    sound.insert(sound.end(), soft.begin(), soft.end());
    LoadSamples(sound);
    UseFo(180);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_ANNOTATION));
    // The French structure, chosen in the language box.
    auto* language = m_page->findChild<QComboBox*>(QStringLiteral("IDC_%1").arg(CPageAnnotation::IDC_LANGUAGE));
    ASSERT_NE(language, nullptr);
    for (int k = 0; k < 6 && language->currentIndex() < 3; ++k) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(language, &down);
    }
    ASSERT_EQ(m_page->m_nStructureLanguage, 3);

    const int yHigh = 200, yLow = 300;
    MoveTo(X(20000), yLow);
    const int low = View().CursorFZero;
    const SEGMENTITEM terminal = Contour(33075, 39690, low, low - 20, CONTOUR_CDEC, 1);
    const auto drawFall = [&] {
        Key(Qt::Key_Space);
        Contours() = {terminal};
        MoveTo(X(6615), yHigh);
        Key(Qt::Key_B);
        MoveTo(X(20000), yLow);
        Key(Qt::Key_N);
        for (const SEGMENTITEM& s : Contours())
            if (s.StartSampleIndex < 20000)
                return s.Name;
        return QStringLiteral("none");
    };
    EXPECT_EQ(drawFall(), QStringLiteral("Cfal")) << "nothing below 200 follows";

    // The block threshold raised to 600 on the label editor of a segment.
    Doc().m_audio.LayerTables[0].Add(
        MakeSegment(0, QStringLiteral("ba"), QStringLiteral("0.500"), QStringLiteral("1.000"), QStringLiteral("M")));
    Layers().RefreshLayerLists();
    Layers().InvalidateBackingImage();
    Layers().grab();
    QRect segment;
    Layers().m_nCurrentLayer = 0;
    ASSERT_TRUE(Layers().GetSegmentRect(0, 0, segment));
    Layers().m_nCurrentLayer = -1;
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const QPointF at = segment.center();
        QMouseEvent e(type, at, Layers().mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&Layers(), &e);
    }
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(&Layers(), &f2);
    QApplication::processEvents();
    QWidget* editor = Layers().LabelEditor();
    ASSERT_NE(editor, nullptr) << "the label editor";
    auto* threshold = editor->findChild<QSlider*>(QStringLiteral("IDC_1893"));
    ASSERT_NE(threshold, nullptr);
    threshold->setValue(600);
    EXPECT_EQ(drawFall(), QStringLiteral("Cfap")) << "the soft stretch is a pause at 600";
}

// The sound's undo with a contour open (drawn with B after a cut of the sound): the contours go back
// to what they were before the cut, and the open contour is closed with them, so that the pointer and
// N leave the user's contour alone.
TEST_F(ContourPaneTest, SoundUndoWithAContourOpenClosesIt)
{
    const SEGMENTITEM chi = Contour(22050, 26460, 260, 260, CONTOUR_CHI, 1);
    Contours() = {chi};
    const auto trigger = [this](int id) {
        auto* action = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(id));
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
        QApplication::processEvents();
    };
    // Edit > Delete selected sound over 0.2-0.4 s, dragged over the analysis pane: the contour moves
    // back with the sound.
    Drag(View().LeftMargin() + X(4410), View().LeftMargin() + X(8820));
    ASSERT_TRUE(View().HasPaneSelection());
    ASSERT_EQ(Contours(), std::vector<SEGMENTITEM>{chi}) << "the drag makes no contour";
    uint32_t b = 0, e = 0;
    Doc().m_audio.GetViewSelection(b, e);
    ASSERT_LT(b, e);
    trigger(ID_EDIT_SAMPLES_DELETE);
    ASSERT_EQ(Contours().size(), 1u);
    ASSERT_EQ(Contours()[0].StartSampleIndex, chi.StartSampleIndex - int32_t(e - b));
    View().ClearSelection();
    Layers().ClearSelection();
    ShowAll();
    Paint();

    MoveTo(X(30000), 250);
    Key(Qt::Key_B);
    ASSERT_EQ(Contours().size(), 2u);
    ASSERT_EQ(View().Creating, 1);
    trigger(ID_EDIT_SAMPLES_UNDO);
    ASSERT_EQ(Contours(), std::vector<SEGMENTITEM>{chi});
    EXPECT_EQ(View().Creating, 0);
    Doc().SetModifiedFlag(FALSE);
    MoveTo(X(40000), 300);
    Key(Qt::Key_N);
    EXPECT_EQ(Contours(), std::vector<SEGMENTITEM>{chi}) << "the pointer and N leave the user's contour alone";
    EXPECT_FALSE(Doc().IsModified());
}

// The Fo page in front with its Null preset chosen: a release on a segment of the layer pane with
// Ctrl held makes a contour from the analysis pane's selection. Without Ctrl, or once "Creak" is
// chosen, the release makes none.
TEST_F(ContourPaneTest, CtrlReleaseOnASegmentWithTheFoNullPresetMakesAContour)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_FZERO));
    auto* fo = m_frame->GetPageAs<CPageFzero>(PAGE_FZERO);
    ASSERT_NE(fo, nullptr);
    fo->ShowMethodTab(7);
    CFoMethodPage* presets = fo->MethodPage(7);
    ASSERT_NE(presets, nullptr);
    auto* null = presets->findChild<QAbstractButton*>(QStringLiteral("IDC_2090"));
    auto* creak = presets->findChild<QAbstractButton*>(QStringLiteral("IDC_2091"));
    ASSERT_TRUE(null && creak);
    CWaveView& layers = Layers();
    Doc().m_audio.LayerTables[0].Add(
        MakeSegment(0, QStringLiteral("a"), QStringLiteral("0.200"), QStringLiteral("0.800"), QStringLiteral("M")));
    layers.ResortLayers();
    // A press and release at 0.5 s on the first row of the layer pane.
    const auto releaseOnSegment = [&](Qt::KeyboardModifiers mods) {
        Drag(X(4410), X(15435));
        ASSERT_TRUE(View().HasPaneSelection());
        const QPointF at(layers.m_geometry.L() + layers.m_geometry.P() / 4, layers.m_geometry.rowHeight / 2);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, layers.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, mods);
            QApplication::sendEvent(&layers, &e);
        }
        ASSERT_EQ(layers.m_nCurrentSegment, 0);
    };
    struct Step {
        QAbstractButton* preset;
        Qt::KeyboardModifiers mods;
        size_t contours;
    };
    for (const Step& step : {Step{null, Qt::NoModifier, 0}, Step{null, Qt::ControlModifier, 1},
                             Step{creak, Qt::ControlModifier, 1}}) {
        step.preset->click();
        releaseOnSegment(step.mods);
        EXPECT_EQ(Contours().size(), step.contours) << int(step.mods);
    }
    ASSERT_EQ(Contours().size(), 1u);
    EXPECT_EQ(Contours()[0].StartValue, 180);
}

// Edit > Delete selected sound moves the contours with the samples; the page's list shows their new
// start and end times, and the old ones again after Edit > Undo sound edit.
TEST_F(ContourPaneTest, ContourListFollowsASoundEditAndItsUndo)
{
    Contours() = {Contour(22050, 26460, 260, 260, CONTOUR_CHI, 1)};
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_MARKER));
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_ANNOTATION));
    QTableWidget* list = m_page->List();
    ASSERT_EQ(list->rowCount(), 1);
    const auto times = [list] {
        return QStringList{list->item(0, 1) ? list->item(0, 1)->text() : QString(),
                           list->item(0, 2) ? list->item(0, 2)->text() : QString()};
    };
    const auto timeText = [](int32_t sample) {
        const unsigned ms = unsigned(int64_t(sample) * 1000 / 22050);
        return QString::asprintf("%u.%.03u s", ms / 1000, ms % 1000);
    };
    ASSERT_EQ(times(), (QStringList{QStringLiteral("1.000 s"), QStringLiteral("1.200 s")}));
    const auto trigger = [this](int id) {
        auto* action = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(id));
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
        QApplication::processEvents();
    };
    // 0.2-0.4 s selected with a drag over the analysis pane, deleted with Edit > Delete selected sound.
    Drag(View().LeftMargin() + X(4410), View().LeftMargin() + X(8820));
    ASSERT_TRUE(View().HasPaneSelection());
    ASSERT_EQ(Contours().size(), 1u) << "the drag makes no contour";
    uint32_t b = 0, e = 0;
    Doc().m_audio.GetViewSelection(b, e);
    ASSERT_LT(b, e);
    EXPECT_NEAR(double(b), 4410.0, 2.0 * Doc().m_audio.m_nValidFrames / View().CurveWidth());
    EXPECT_NEAR(double(e), 8820.0, 2.0 * Doc().m_audio.m_nValidFrames / View().CurveWidth());
    trigger(ID_EDIT_SAMPLES_DELETE);
    ASSERT_EQ(Contours().size(), 1u);
    ASSERT_EQ(Contours()[0].StartSampleIndex, 22050 - int32_t(e - b));
    EXPECT_EQ(times(), (QStringList{timeText(22050 - int32_t(e - b)), timeText(26460 - int32_t(e - b))}));
    trigger(ID_EDIT_SAMPLES_UNDO);
    EXPECT_EQ(times(), (QStringList{QStringLiteral("1.000 s"), QStringLiteral("1.200 s")}));
}
