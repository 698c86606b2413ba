// The analysis pane as a widget: the paint paths, following the sound and the layer pane's range,
// the mouse selection and the zoom commands.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/ui/page_index.h"
#include "display/ui/pane_commands.h"
#include "app/ui/pane_paint_context.h"
#include "tests/display_ui/pane_fixture.h"

namespace {
std::vector<int16_t> Speechlike(double seconds)
{
    std::vector<int16_t> s;
    for (int k = 0; k < int(seconds); ++k) {
        auto v = testkit::Vowel(110.0 + 20 * (k % 3), {{700, 80}, {1200, 90}, {2600, 120}}, 0.7, 22050);
        auto gap = testkit::Silence(0.3, 22050);
        s.insert(s.end(), v.begin(), v.end());
        s.insert(s.end(), gap.begin(), gap.end());
    }
    return s;
}
} // namespace

TEST_F(PaneTest, OverlayRepaintsCopyTheBackingImageWithoutAnalysis)
{
    LoadSamples(Speechlike(3));
    Paint();
    ASSERT_GT(m_calls, 1000) << View().width() << " " << View().CurveWidth() << " " << Layers().m_nShownEnd;
    ASSERT_TRUE(View().IsBackingValid());
    const int full = View().m_nFullPaints;
    const int afterFull = m_calls;
    // Cursor moves, selections, scrolling and repaints of the curve area change no data.
    Mouse(QEvent::MouseMove, Qt::NoButton, 400, 200, Qt::NoButton);
    Paint();
    Drag(300, 700);
    Paint();
    View().SetZoomFactor(2);
    View().RefreshPane(); // a new zoomed width is data
    Paint();
    const int zoomedCalls = m_calls;
    QWheelEvent wheel(QPointF(500, 200), View().mapToGlobal(QPointF(500, 200)), QPoint(), QPoint(0, -240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&View(), &wheel);
    View().RefreshCurveArea();
    Paint();
    EXPECT_EQ(View().ScrollOffset(), 0); // a turn back at the start stays at 0
    QWheelEvent forward(QPointF(500, 200), View().mapToGlobal(QPointF(500, 200)), QPoint(), QPoint(0, 240),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&View(), &forward);
    Paint();
    EXPECT_EQ(View().ScrollOffset(), 120);
    EXPECT_EQ(m_calls, zoomedCalls);
    EXPECT_GT(zoomedCalls, afterFull);
    EXPECT_EQ(View().m_nFullPaints, full + 1);
    EXPECT_GE(View().m_nFastPaints, 4);
    // A refresh recomputes every column.
    View().RefreshPane();
    Paint();
    EXPECT_GT(m_calls, zoomedCalls);
}

TEST_F(PaneTest, HeightChangesRedrawFromTheColumnCacheAndRefreshAnalysesAgain)
{
    LoadSamples(Speechlike(2));
    Paint();
    const int calls = m_calls, full = View().m_nFullPaints;
    const int fo = View().ScreenColumns()[size_t(View().CurveWidth() / 2)].ColumnRawFZero;
    // A new height redraws everything, from the columns already computed.
    View().resize(View().width(), View().height() - 60);
    Paint();
    EXPECT_EQ(View().m_nFullPaints, full + 1);
    EXPECT_EQ(m_calls, calls);
    EXPECT_EQ(View().ScreenColumns()[size_t(View().CurveWidth() / 2)].ColumnRawFZero, fo);
    // Without the backing image every paint is full, and still reads the cache.
    View().UseBitmap = 0;
    Paint();
    EXPECT_EQ(m_calls, calls);
    View().UseBitmap = 1;
    // A full paint after a switch of the curves, a refresh or another width analyse again.
    const std::function<void()> changes[] = {
        [this] {
            View().CompareAmdf = 1;
            View().resize(View().width(), View().height() + 60);
        },
        [this] { View().RefreshPane(); },
        [this] { View().resize(View().width() - 100, View().height()); },
    };
    for (const auto& change : changes) {
        const int before = m_calls;
        change();
        Paint();
        EXPECT_GT(m_calls, before);
    }
}

namespace {
// A stereo sound of two vowels, the left channel at 120 Hz and the right at 210 Hz, 1.5 s each.
bool OpenStereoVowels(CQuavelonDoc& doc, const QString& dir)
{
    const auto left = testkit::Vowel(120.0, {{700, 80}, {1200, 90}, {2600, 120}}, 1.5, 22050);
    const auto right = testkit::Vowel(210.0, {{500, 80}, {1500, 90}, {2500, 120}}, 1.5, 22050);
    QString path = dir + "/stereo.wav";
    return testkit::WriteWave16(path.toStdString(), testkit::Interleave(left, right), 22050, 2) &&
           doc.OpenSoundByPath(path);
}
} // namespace

TEST_F(PaneTest, StereoSoundDrawsTheSecondChannelAsCurveSetTwo)
{
    ASSERT_TRUE(OpenStereoVowels(Doc(), m_dir));
    ShowAll();
    Paint();
    int set1 = 0, set2 = 0, counted = 0;
    const int w = View().CurveWidth();
    for (int i = w / 5; i < w * 4 / 5; ++i) {
        const SCREENCOLUMN& c = View().ScreenColumns()[size_t(i)];
        ++counted;
        set1 += std::abs(c.ColumnFZero - 120) <= 6;
        set2 += std::abs(c.ColumnFZero2 - 210) <= 10;
    }
    EXPECT_GT(set1, counted * 9 / 10);
    EXPECT_GT(set2, counted * 9 / 10);
    // The analysis reads the first channel again after the pass.
    EXPECT_EQ(Doc().m_audio.m_nAnalysisChannel, 0u);
}

// The margin carries one Hz scale (that of set 1, whose Fo the automatic scale follows): the second
// channel's Fo curve is drawn on it too, whatever size its own set had before the paint.
TEST_F(PaneTest, TheSecondChannelsFoCurveReadsTrueOnTheScaleBesideIt)
{
    ASSERT_TRUE(OpenStereoVowels(Doc(), m_dir));
    ShowAll();
    struct Case {
        int fzero2Size; // set 2's own size before the paint
    };
    for (const Case& k : {Case{10}, Case{600}, Case{900}}) {
        SCOPED_TRACE(k.fzero2Size);
        View().FZeroAutomatic = 1;
        View().FZero2Size = k.fzero2Size;
        View().Grid = 0;
        View().WaveOn = View().Wave2On = 0;
        View().IntensityOn = View().Intensity2On = 0;
        View().RefreshPane();
        const QImage image = Paint();
        // The scale beside the curves: set 1's axes.
        const ValueAxes scale{&View(), View().CurveHeight(), Doc().m_audio.FZeroMax, 22050, 0};
        ASSERT_GT(View().FZeroSize, 10); // the automatic scale acted (mean Fo near 120 Hz)
        const QRgb background = ColorRefToQColor(View().BackgroundColor).rgb();
        const int w = View().CurveWidth();
        int checked = 0, onRow = 0;
        for (int i = w / 5; i < w * 4 / 5; ++i) {
            const SCREENCOLUMN* c = &View().ScreenColumns()[size_t(i)];
            if (c->ColumnFZero2 <= 0 || c[-1].ColumnFZero2 != c->ColumnFZero2)
                continue;
            const int x = View().LeftMargin() + i;
            // Set 2 is the higher voice: the topmost curve pixel of the column is its curve.
            int top = -1;
            for (int y = kScrollBand; y < View().Geometry().CurveBottom() && top < 0; ++y)
                if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                    top = y;
            ++checked;
            onRow += std::abs(top - FZeroToY(scale, c->ColumnFZero2)) <= 3;
        }
        ASSERT_GT(checked, w / 4);
        EXPECT_GT(onRow, checked * 9 / 10) << onRow << " of " << checked;
    }
}

TEST_F(PaneTest, EveryChangeOfTheSoundRedrawsFromTheNewSound)
{
    struct Change {
        const char* name;
        std::function<void(PaneTest&)> apply;
    };
    const Change changes[] = {
        {"load of another sound", [](PaneTest& t) { t.LoadSamples(Speechlike(2), 22050, "other.wav"); }},
        {"edit in place",
         [](PaneTest& t) {
             int16_t* s = reinterpret_cast<int16_t*>(t.Doc().m_audio.Samples());
             for (int i = 5000; i < 9000; ++i)
                 s[i] = int16_t(-s[i] / 2);
             // Code that writes the samples directly says so, as the sample edits do.
             t.Doc().m_audio.NoteSamplesChanged();
         }},
        {"longer sound",
         [](PaneTest& t) {
             auto more = Speechlike(4);
             testkit::FillBuffer(t.Doc().m_audio, more, 22050);
             t.ShowAll();
         }},
    };
    LoadSamples(Speechlike(3));
    Paint();
    for (const Change& c : changes) {
        const int before = m_calls, full = View().m_nFullPaints;
        c.apply(*this);
        Paint(); // a plain repaint, no refresh
        EXPECT_GT(View().m_nFullPaints, full) << c.name;
        EXPECT_GT(m_calls, before) << c.name;
        EXPECT_EQ(View().Geometry().ShownEnd, Layers().m_nShownEnd) << c.name;
    }
}

TEST_F(PaneTest, PaintingRecoversFromAMissingFrameAndAReleasedImage)
{
    // A pane without a layer pane (no frame around it) paints nothing and stays able to paint.
    CAnalysisPane lone(&Doc());
    lone.SetResizeDelay(0);
    lone.resize(400, 300);
    lone.grab();
    EXPECT_EQ(lone.InDraw, 0);
    lone.SetLayerView(&Layers());
    LoadSamples(Speechlike(1));
    lone.grab();
    EXPECT_EQ(lone.m_nFullPaints, 1);

    Paint();
    ASSERT_TRUE(View().IsBackingValid());
    const int calls = m_calls;
    View().ReleaseBackingImage();
    EXPECT_FALSE(View().IsBackingValid());
    Paint();
    EXPECT_GT(m_calls, calls);
    EXPECT_TRUE(View().IsBackingValid());
    // Without the backing image every paint is a full one.
    View().UseBitmap = 0;
    const int full = View().m_nFullPaints;
    Paint();
    Paint();
    EXPECT_EQ(View().m_nFullPaints, full + 2);
}

TEST_F(PaneTest, MouseSelectionIsKeptInSamples)
{
    LoadSamples(Speechlike(2));
    Paint();
    const int L = View().LeftMargin();
    ASSERT_GT(View().CurveWidth(), 900);
    const double perPixel = double(Layers().m_nShownEnd) / View().CurveWidth();
    struct Case {
        int x1, x2;
    };
    for (const Case c : {Case{L + 100, L + 500}, Case{L + 500, L + 100}}) {
        Drag(c.x1, c.x2);
        ASSERT_TRUE(View().m_bSelectionActive);
        int b = -1, e = -1;
        View().GetSelectionSamples(b, e);
        EXPECT_NEAR(b, 100 * perPixel, perPixel + 1);
        EXPECT_NEAR(e, 500 * perPixel, perPixel + 1);
        EXPECT_EQ(uint32_t(b), View().m_nSelectionBegin);
        // The sound buffer's selection (what block commands and saves read) is what was selected.
        uint32_t sb = 0, se = 0;
        Doc().m_audio.GetViewSelection(sb, se);
        EXPECT_EQ(sb, uint32_t(b));
        EXPECT_EQ(se, uint32_t(e));
        View().ClearSelection();
    }
    // A press within 20 pixels of the right edge drags that edge; 21 pixels away starts anew.
    Drag(L + 100, L + 500);
    Drag(L + 520, L + 600);
    int b = 0, e = 0;
    View().GetSelectionSamples(b, e);
    EXPECT_NEAR(b, 100 * perPixel, perPixel + 1);
    EXPECT_NEAR(e, 600 * perPixel, perPixel + 1);
    Drag(L + 621, L + 700);
    View().GetSelectionSamples(b, e);
    EXPECT_NEAR(b, 621 * perPixel, perPixel + 1);
    // Dragging the whole selection keeps its width.
    Drag(L + 650, L + 750);
    View().GetSelectionSamples(b, e);
    EXPECT_NEAR(e - b, 79 * perPixel, 2 * perPixel + 1);
    // The right button clears it; the sound buffer's selection then comes from the layer pane.
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, L + 300, 200, Qt::RightButton);
    EXPECT_FALSE(View().HasPaneSelection());
    // Without a selection in the pane the layer pane's selection is the one saved.
    Layers().m_nSelectionBegin = 1000;
    Layers().m_nSelectionEnd = 3000;
    View().GetSelectionSamples(b, e);
    EXPECT_EQ(b, int(Layers().m_nSelectionBegin));
}

TEST_F(PaneTest, ZoomActionsDoWhatTheirTooltipsSay)
{
    // The View menu's zoom commands as the user triggers them: "Zoom in" shows a shorter stretch
    // around the same middle, "Zoom out" a longer one, and the analysis pane paints the stretch the
    // layer pane shows.
    LoadSamples(Speechlike(3));
    const auto menuAction = [&](int id) -> QAction* {
        for (QAction* top : m_frame->menuBar()->actions())
            if (QMenu* menu = top->menu())
                for (QAction* a : menu->actions())
                    if (a->data().toInt() == id)
                        return a;
        return nullptr;
    };
    struct Case {
        int command;
        const char* statusTip;
        bool shorter;
    };
    const Case cases[] = {{ID_VIEW_ZOOMIN, "Zoom in: show a shorter stretch of the sound", true},
                          {ID_VIEW_ZOOMOUT, "Zoom out: show a longer stretch of the sound", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statusTip);
        QAction* action = menuAction(c.command);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->statusTip(), QString::fromLatin1(c.statusTip));
        // One second in the middle of the sound.
        Layers().m_nFirstSample = 22050;
        Layers().m_nShownWidth = 22050;
        Layers().m_nShownBegin = 22050;
        Layers().m_nShownEnd = 44100;
        Paint();
        ASSERT_EQ(View().Geometry().ShownBegin, 22050u);
        ASSERT_EQ(View().Geometry().ShownEnd, 44100u);
        const int64_t middle = 33075;
        action->trigger();
        QApplication::processEvents();
        const int64_t begin = Layers().m_nShownBegin, end = Layers().m_nShownEnd;
        EXPECT_EQ(end - begin, int64_t(Layers().m_nShownWidth));
        // A step the eye sees: half the stretch in, twice it out (to whole sampling steps).
        EXPECT_NEAR(double(end - begin), c.shorter ? 11025.0 : 44100.0, 64.0);
        if (c.shorter) {
            EXPECT_LT(end - begin, 22050);
            EXPECT_GE(begin, 22050);
            EXPECT_LE(end, 44100);
        } else {
            EXPECT_GT(end - begin, 22050);
            EXPECT_LE(begin, 22050);
            EXPECT_GE(end, 44100);
        }
        EXPECT_NEAR((begin + end) / 2, middle, 400) << begin << ".." << end;
        // The analysis pane paints that same stretch.
        Paint();
        EXPECT_EQ(int64_t(View().Geometry().ShownBegin), begin);
        EXPECT_EQ(int64_t(View().Geometry().ShownEnd), end);
    }
}

// With Ctrl held on a page that edits marks, the pointer over a segmentation mark takes it and shows
// the west-east arrow; elsewhere, without Ctrl or on another page it takes none.
TEST_F(PaneTest, CtrlOverASegmentationMarkTakesItOnTheMarkPages)
{
    LoadSamples(Speechlike(2));
    SEGMENTATION mark;
    mark.position = int32_t(Layers().m_nShownEnd / 4);
    Doc().m_audio.SegmentationMarks = {mark};
    // The mark's client x at the pane's geometry as a paint leaves it.
    auto markX = [&] {
        Paint();
        const PaneGeometry& g = View().Geometry();
        return int(int64_t(mark.position - g.ShownBegin) * g.CurveWidth / (g.ShownEnd - g.ShownBegin)) +
               g.LeftMargin - g.ScrollOffset;
    };
    auto move = [&](int x, Qt::KeyboardModifiers mods) {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, 200), View().mapToGlobal(QPointF(x, 200)), Qt::NoButton,
                      Qt::NoButton, mods);
        QApplication::sendEvent(&View(), &e);
    };
    struct Case {
        int page;
        int dx;
        Qt::KeyboardModifiers mods;
        int expected;
    };
    const Case cases[] = {
        {PAGE_SMOOTHING, 3, Qt::ControlModifier, 0},   {PAGE_SMOOTHING, -9, Qt::ControlModifier, 0},
        {PAGE_SMOOTHING, 12, Qt::ControlModifier, -1}, {PAGE_SMOOTHING, 2, Qt::NoModifier, -1},
        {PAGE_PLAY, 1, Qt::ControlModifier, -1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m_frame->SetActivePage(c.page));
        move(markX() + c.dx, c.mods);
        EXPECT_EQ(View().DraggedMark, c.expected) << c.page << " " << c.dx;
        EXPECT_EQ(View().cursor().shape() == Qt::SizeHorCursor, c.expected >= 0) << c.page << " " << c.dx;
    }
}
