// The analysis pane's mouse and keys: segmentation marks placed, dragged and deleted with Ctrl on the
// pages that edit them, the selection played on release, the play keys and the wheel, the play
// cursor's moves and the time scale's origin.
#include <QAction>
#include <algorithm>
#include <cmath>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>

#include "display/ui/screen_image_export.h"
#include "alignment/ui/page_align.h"
#include "app/ui/page_index.h"
#include "audio_io/ui/document_playback.h"
#include "datafiles/ui/page_transfer.h"
#include "layers/segment_rules.h"
#include "layers/table_item.h"
#include "platform/wave_device.h"
#include "tests/display_ui/pane_fixture.h"

namespace {
class PaneInputTest : public PaneTest {
public:
    void SetUp() override
    {
        PaneTest::SetUp();
        if (HasFatalFailure())
            return;
        // What is played is written to a file: its size tells the frames heard.
        qv::SelectOutputDevice(QStringLiteral("file:") + Played());
        LoadSamples(testkit::Sine(220.0, 2.0, 22050, 12000.0));
        Paint();
    }
    void TearDown() override
    {
        qv::SelectOutputDevice(QString());
        PaneTest::TearDown();
    }
    QString Played() const { return QDir(m_dir).filePath(QStringLiteral("played.wav")); }
    // Frames written by the playbacks since the file was removed (16-bit mono), -1 when none ran.
    qint64 PlayedFrames() const
    {
        QFile f(Played());
        return f.exists() ? (f.size() - 44) / 2 : -1;
    }
    void Send(QEvent::Type type, Qt::MouseButton button, int x, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods = Qt::NoModifier, int y = 200)
    {
        QMouseEvent e(type, QPointF(x, y), View().mapToGlobal(QPointF(x, y)), button, buttons, mods);
        QApplication::sendEvent(&View(), &e);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false)
    {
        QKeyEvent e(QEvent::KeyPress, key, mods, QString(), repeat);
        QApplication::sendEvent(&View(), &e);
    }
    // W pressed over the pane with the output file removed first; Stop comes once `frames` frames
    // have been written (or after 10 s, when the loop never came round). Returns the milliseconds
    // the loop ran.
    qint64 LoopWithWUntil(qint64 frames)
    {
        QFile::remove(Played());
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &View(), [&] {
            if (PlayedFrames() >= frames || clock.elapsed() > 10000)
                CDocumentPlayback::Stop(&Doc());
        });
        poll.start(20);
        Key(Qt::Key_W);
        poll.stop();
        return clock.elapsed();
    }
    // Client x of a sample at the pane's geometry as the last paint left it.
    int XOf(uint32_t sample)
    {
        const PaneGeometry& g = View().Geometry();
        return int(int64_t(sample - g.ShownBegin) * g.CurveWidth / (g.ShownEnd - g.ShownBegin)) + g.LeftMargin -
               g.ScrollOffset;
    }
    std::vector<int32_t> MarkPositions()
    {
        std::vector<int32_t> p;
        for (const SEGMENTATION& m : Doc().m_audio.SegmentationMarks)
            p.push_back(m.position);
        return p;
    }
};

SEGMENTATION Mark(int32_t position, int32_t layer = -1)
{
    SEGMENTATION m;
    m.position = position;
    m.layer = layer;
    return m;
}
} // namespace

// Ctrl and a press inside the curve area put a free mark at the sample under the pointer on the
// Align, Tables and Bandpass intensity pages; elsewhere Ctrl and a press make no mark.
TEST_F(PaneInputTest, CtrlPressPlacesAFreeMarkOnTheMarkPages)
{
    const int L = View().LeftMargin();
    struct Case {
        int page;
        bool placed;
    };
    const Case cases[] = {{PAGE_ALIGN, true}, {PAGE_TABLE, true}, {PAGE_SMOOTHING, true}, {PAGE_PLAY, false},
                          {PAGE_SPECTRO, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        Doc().m_audio.SegmentationMarks = {Mark(100), Mark(40000)};
        ASSERT_TRUE(m_frame->SetActivePage(c.page));
        const int x = L + 600;
        Send(QEvent::MouseMove, Qt::NoButton, x, Qt::NoButton, Qt::ControlModifier);
        Send(QEvent::MouseButtonPress, Qt::LeftButton, x, Qt::LeftButton, Qt::ControlModifier);
        Send(QEvent::MouseButtonRelease, Qt::LeftButton, x, Qt::NoButton, Qt::ControlModifier);
        if (c.placed) {
            EXPECT_EQ(View().MarkPlaced, 1);
            const int32_t at = int32_t(View().PixelToSample(x));
            EXPECT_EQ(MarkPositions(), (std::vector<int32_t>{100, at, 40000}));
            EXPECT_EQ(Doc().m_audio.SegmentationMarks[1].layer, -1);
        } else {
            EXPECT_EQ(MarkPositions().size(), 2u);
        }
        // A press in the left margin places nothing.
        Send(QEvent::MouseButtonPress, Qt::LeftButton, L - 1, Qt::LeftButton, Qt::ControlModifier);
        EXPECT_EQ(MarkPositions().size(), c.placed ? 3u : 2u);
    }
    // Ctrl held: nothing was played.
    EXPECT_EQ(PlayedFrames(), -1);
}

// With Ctrl, a mark under the pointer is dragged between its neighbours; Ctrl and the right button
// delete a free mark, never one bound to a layer.
TEST_F(PaneInputTest, CtrlDragsAMarkAndCtrlRightPressDeletesAFreeOne)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_ALIGN));
    Doc().m_audio.SegmentationMarks = {Mark(5000), Mark(15000), Mark(25000, 2)};
    const int from = XOf(15000);
    Send(QEvent::MouseMove, Qt::NoButton, from + 2, Qt::NoButton, Qt::ControlModifier);
    ASSERT_EQ(View().DraggedMark, 1);
    // The press on a mark places none; the drag follows the cursor sample.
    Send(QEvent::MouseButtonPress, Qt::LeftButton, from + 2, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(View().MarkPlaced, 0);
    EXPECT_EQ(MarkPositions().size(), 3u);
    const int to = XOf(20000);
    Send(QEvent::MouseMove, Qt::NoButton, to, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(MarkPositions()[1], int32_t(View().PixelToSample(to)));
    // Past the next mark the mark stops one sample before it.
    Send(QEvent::MouseMove, Qt::NoButton, XOf(30000), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(MarkPositions(), (std::vector<int32_t>{5000, 24999, 25000}));
    Send(QEvent::MouseMove, Qt::NoButton, to, Qt::LeftButton, Qt::ControlModifier);
    const int32_t dropped = int32_t(View().PixelToSample(to));
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, to, Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(View().DraggedMark, -1);
    EXPECT_EQ(PlayedFrames(), -1);

    // Ctrl and the right button over the bound mark: it stays; over the free mark at 5000: it goes.
    for (int32_t at : {25000, 5000}) {
        Send(QEvent::MouseMove, Qt::NoButton, XOf(uint32_t(at)) + 1, Qt::NoButton, Qt::ControlModifier);
        Send(QEvent::MouseButtonPress, Qt::RightButton, XOf(uint32_t(at)) + 1, Qt::RightButton,
             Qt::ControlModifier);
        EXPECT_EQ(View().DraggedMark, -1);
    }
    EXPECT_EQ(MarkPositions(), (std::vector<int32_t>{dropped, 25000}));
}

// A mark bound to the layer the dialogs act on, dragged with Ctrl on the Align page, carries the
// boundary at it: the end of the segment before and the start of the one after take the mark's time.
TEST_F(PaneInputTest, DraggingALayersMarkMovesTheBoundaryAtIt)
{
    CLayerTable& layer = Doc().m_audio.LayerTables[0];
    layer.RemoveAll();
    layer.Add(MakeSegment(0, QStringLiteral("a"), QStringLiteral("0.500"), QStringLiteral("1.000"), QStringLiteral("M")));
    layer.Add(MakeSegment(0, QStringLiteral("b"), QStringLiteral("1.000"), QStringLiteral("1.500"), QStringLiteral("M")));
    layer.SortAndRenumber(0);
    Layers().m_nDialogLayer = 0;
    Layers().m_nCurrentLayer = 0;
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_ALIGN));
    Doc().m_audio.SegmentationMarks = {Mark(11025, 0), Mark(22050, 0), Mark(33075, 0)};
    const int from = XOf(22050);
    Send(QEvent::MouseMove, Qt::NoButton, from + 1, Qt::NoButton, Qt::ControlModifier);
    ASSERT_EQ(View().DraggedMark, 1);
    Send(QEvent::MouseButtonPress, Qt::LeftButton, from + 1, Qt::LeftButton, Qt::ControlModifier);
    const int to = XOf(26460); // 1.2 s
    Send(QEvent::MouseMove, Qt::NoButton, to, Qt::LeftButton, Qt::ControlModifier);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, to, Qt::NoButton, Qt::ControlModifier);
    const double moved = double(MarkPositions()[1]) / 22050.0;
    EXPECT_NEAR(moved, 1.2, 0.002);
    ASSERT_EQ(layer.GetSize(), 2);
    EXPECT_EQ(layer[0].start, QStringLiteral("0.500"));
    EXPECT_NEAR(ReadTimeText(layer[0].end), moved, 0.0011);
    EXPECT_EQ(layer[1].start, layer[0].end);
    EXPECT_EQ(layer[1].end, QStringLiteral("1.500"));
}

// Releasing the left button plays the selection (not with Ctrl, and not a click on the language-lab
// page).
TEST_F(PaneInputTest, ReleasingTheSelectionPlaysIt)
{
    const int L = View().LeftMargin();
    struct Case {
        int page;
        int x1, x2;
        Qt::KeyboardModifiers mods;
        bool plays;
    };
    const Case cases[] = {
        {PAGE_SPECTRO, L + 100, L + 400, Qt::NoModifier, true},
        {PAGE_SPECTRO, L + 100, L + 400, Qt::ControlModifier, false},
        {PAGE_LANGUAGE_LAB, L + 300, L + 300, Qt::NoModifier, false},
        {PAGE_LANGUAGE_LAB, L + 300, L + 500, Qt::NoModifier, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << " " << c.x1 << " " << int(c.mods));
        ASSERT_TRUE(m_frame->SetActivePage(c.page));
        View().ClearSelection();
        QFile::remove(Played());
        Send(QEvent::MouseButtonPress, Qt::LeftButton, c.x1, Qt::LeftButton, c.mods);
        Send(QEvent::MouseMove, Qt::NoButton, c.x2, Qt::LeftButton, c.mods);
        Send(QEvent::MouseButtonRelease, Qt::LeftButton, c.x2, Qt::NoButton, c.mods);
        QApplication::processEvents();
        if (!c.plays) {
            EXPECT_EQ(PlayedFrames(), -1);
            continue;
        }
        int b = 0, e = 0;
        View().GetSelectionSamples(b, e);
        EXPECT_GT(e, b);
        EXPECT_EQ(PlayedFrames(), e - b);
    }
}

// A column holds many samples, so the selection's samples are the selection and its rectangle only
// shows them: reading the selection back after repaints, zooms and scrolls of the range gives the same
// samples, whether they were set in samples or dragged with the mouse. The pane is narrower than the
// fixture's (each of the many repaints analyses every column): its columns hold about 50 samples, and
// the shortest selection lies within two of them.
TEST_F(PaneInputTest, TheSelectionKeepsItsSamplesThroughRepaintsAndZooms)
{
    ShowFrame(QSize(1300, 1000));
    Paint();
    ASSERT_GT(View().LeftMargin() + View().Geometry().CurveWidth, 900); // the drags lie in the curve area
    struct Range {
        uint32_t begin, end;
    };
    const Range ranges[] = {{0, 44100}, {0, 43000}, {1000, 41000}, {3000, 38000}, {0, 44100}, {2500, 40100}};
    struct Case {
        uint32_t begin, end; // 0, 0: dragged from x1 to x2
        int x1, x2;
    };
    const Case cases[] = {{12345, 23456, 0, 0}, {5001, 35003, 0, 0}, {20000, 20071, 0, 0},
                          {0, 0, 300, 900},      {0, 0, 880, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.begin << "-" << c.end << " " << c.x1 << "-" << c.x2);
        ShowAll();
        Paint();
        uint32_t begin = c.begin, end = c.end;
        if (c.x1 == 0) {
            View().m_nSelectionBegin = begin;
            View().m_nSelectionEnd = end;
            View().m_bSelectionActive = 1;
            View().UpdateSelectionRect();
        } else {
            Send(QEvent::MouseButtonPress, Qt::LeftButton, c.x1, Qt::LeftButton);
            Send(QEvent::MouseMove, Qt::NoButton, c.x2, Qt::LeftButton);
            Send(QEvent::MouseButtonRelease, Qt::LeftButton, c.x2, Qt::NoButton);
            int b = 0, e = 0;
            View().GetSelectionSamples(b, e);
            begin = uint32_t(b);
            end = uint32_t(e);
            ASSERT_LT(begin, end);
        }
        for (const Range& r : ranges) {
            Layers().m_nFirstSample = r.begin;
            Layers().m_nShownWidth = r.end - r.begin;
            Layers().m_nShownBegin = r.begin;
            Layers().m_nShownEnd = r.end;
            for (int k = 0; k < 3; ++k) {
                Paint();
                int b = -1, e = -1;
                View().GetSelectionSamples(b, e);
                EXPECT_EQ(uint32_t(b), begin) << r.begin << "-" << r.end << " read " << k;
                EXPECT_EQ(uint32_t(e), end) << r.begin << "-" << r.end << " read " << k;
            }
            // The screen zoom and the scroll change; the selection is read before and after the
            // repaint that moves its rectangle.
            for (auto [zoom, scroll] : {std::pair{2, 700}, std::pair{3, 100}, std::pair{1, 0}}) {
                View().SetZoomFactor(zoom);
                View().findChild<QScrollBar*>(QStringLiteral("IDC_HSCROLL"))->setValue(scroll);
                for (int k = 0; k < 2; ++k) {
                    int b = -1, e = -1;
                    View().GetSelectionSamples(b, e);
                    EXPECT_EQ(uint32_t(b), begin) << "zoom " << zoom << " read " << k;
                    EXPECT_EQ(uint32_t(e), end) << "zoom " << zoom << " read " << k;
                    Paint();
                }
            }
        }
        // The rectangle still shows the samples on the columns they fall in.
        EXPECT_NEAR(View().m_rcSelection.left(), XOf(begin), 1);
        EXPECT_NEAR(View().m_rcSelection.right(), XOf(end), 1);
    }
}

// The main window's menu holds Ctrl+O (Open) and Ctrl+S (Save): over the pane, its own Ctrl keys take
// the key before those shortcuts, so Ctrl+O zooms out instead of opening a file dialog. The Bandpass
// intensity page leaves Ctrl keys to the window.
TEST_F(PaneInputTest, ThePanesCtrlKeysComeBeforeTheWindowsShortcuts)
{
    bool openShortcut = false;
    for (QAction* a : m_frame->findChildren<QAction*>())
        openShortcut |= a->shortcut() == QKeySequence(QStringLiteral("Ctrl+O"));
    ASSERT_TRUE(openShortcut);
    struct Case {
        int page;
        int key;
        Qt::KeyboardModifiers mods;
        bool pane;
    };
    const Case cases[] = {
        {PAGE_PLAY, Qt::Key_O, Qt::ControlModifier, true},
        {PAGE_PLAY, Qt::Key_I, Qt::ControlModifier, true},
        {PAGE_TABLE, Qt::Key_S, Qt::ControlModifier, true},
        {PAGE_TEXT, Qt::Key_A, Qt::ControlModifier, true},
        {PAGE_SMOOTHING, Qt::Key_O, Qt::ControlModifier, false},
        {PAGE_PLAY, Qt::Key_O, Qt::NoModifier, false},
        {PAGE_PLAY, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, false},
        {PAGE_PLAY, Qt::Key_P, Qt::ControlModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << " " << c.key << " " << int(c.mods));
        ASSERT_TRUE(m_frame->SetActivePage(c.page));
        QKeyEvent e(QEvent::ShortcutOverride, c.key, c.mods);
        e.setAccepted(false);
        QApplication::sendEvent(&View(), &e);
        EXPECT_EQ(e.isAccepted(), c.pane);
    }
    // The key then does what the pane makes of it: Ctrl+I a shorter stretch.
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_PLAY));
    Layers().m_nFirstSample = 0;
    Layers().m_nShownWidth = 33075;
    Key(Qt::Key_I, Qt::ControlModifier);
    EXPECT_LT(Layers().m_nShownWidth, 33075u);
}

// Tab plays: the stretch between the marks around the cursor on the pages that play between marks,
// the view selection on the Text and Bandpass intensity pages. The wheel on the Align page plays the
// stretch instead of scrolling.
TEST_F(PaneInputTest, TabAndTheWheelPlayWhatThePageAsks)
{
    Doc().m_audio.SegmentationMarks = {Mark(5000), Mark(12000), Mark(30000)};
    const int x = XOf(8000);
    struct Case {
        int page;
        bool wheel;
        qint64 frames;
    };
    const Case cases[] = {
        {PAGE_TABLE, false, 7000},     {PAGE_PLAY, false, 7000},        {PAGE_TRANSFER, false, 7000},
        {PAGE_ALIGN, true, 7000},      {PAGE_TEXT, false, 2000},        {PAGE_SMOOTHING, false, 2000},
        {PAGE_SPECTRO, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_TRUE(m_frame->SetActivePage(c.page));
        // The pane's selection is the view selection.
        View().m_nSelectionBegin = 3000;
        View().m_nSelectionEnd = 5000;
        View().m_bSelectionActive = 1;
        View().UpdateSelectionRect();
        Send(QEvent::MouseMove, Qt::NoButton, x + (c.page % 2), Qt::NoButton);
        QFile::remove(Played());
        if (c.wheel) {
            QWheelEvent w(QPointF(x, 200), View().mapToGlobal(QPointF(x, 200)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&View(), &w);
            EXPECT_EQ(View().ScrollOffset(), 0);
        } else {
            Key(Qt::Key_Tab);
        }
        if (c.frames == 2000)
            EXPECT_NEAR(PlayedFrames(), c.frames, 60); // the selection's edges fall on columns
        else
            EXPECT_EQ(PlayedFrames(), c.frames);
    }
}

// W plays the stretch between the marks around the cursor again and again until Stop; the stretch
// is kept as the document's loop bounds. Pages that do not play between marks ignore W.
TEST_F(PaneInputTest, WLoopsTheStretchBetweenTheMarksUntilStop)
{
    Doc().m_audio.SegmentationMarks = {Mark(5000), Mark(7205), Mark(30000)};
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SPECTRO));
    Send(QEvent::MouseMove, Qt::NoButton, XOf(6000), Qt::NoButton);
    QFile::remove(Played());
    Key(Qt::Key_W);
    EXPECT_EQ(PlayedFrames(), -1);

    ASSERT_TRUE(m_frame->SetActivePage(PAGE_ALIGN));
    Send(QEvent::MouseMove, Qt::NoButton, XOf(6000) + 1, Qt::NoButton);
    // Each pass lasts 0.1 s on the clocked file device. Stop comes once three passes have been
    // written.
    const qint64 ran = LoopWithWUntil(3 * 2205);
    EXPECT_FALSE(CPlaybackEngine::IsBusy());
    EXPECT_EQ(Doc().m_audio.m_nLoopStart, 5000u);
    EXPECT_EQ(Doc().m_audio.m_nLoopEnd, 7205u);
    const qint64 frames = PlayedFrames();
    EXPECT_GE(frames, 3 * 2205) << "the stretch was played more than once";
    EXPECT_LT(ran, 10000) << "Stop ended the loop";
}

// W plays each pass as the Align page's Play does, at the page's speed. The stretch's level grows
// from its start to its end: at 50 % the first pass is twice the stretch long, so the frames after
// the stretch's length are still the louder part of the first pass, where a pass at 100 % would
// start again quietly. The Play page's slowed playback takes no part.
TEST_F(PaneInputTest, WLoopsAtTheAlignPagesSpeed)
{
    std::vector<int16_t> ramp(2 * 22050);
    for (size_t i = 0; i < ramp.size(); ++i) {
        const double rise = std::clamp((double(i) - 5000.0) / 2205.0, 0.0, 1.0);
        ramp[i] = int16_t(std::lround((1000.0 + 11000.0 * rise) * std::sin(2.0 * M_PI * 220.0 * double(i) / 22050.0)));
    }
    LoadSamples(ramp, 22050, "ramp.wav");
    Paint();
    Doc().m_audio.SegmentationMarks = {Mark(5000), Mark(7205), Mark(30000)};
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_ALIGN));
    auto* speed = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN)->findChild<QSlider*>(
        QStringLiteral("IDC_%1").arg(CPageAlign::IDC_SPEED));
    ASSERT_NE(speed, nullptr);
    speed->setValue(50);
    Doc().m_bSlowPlayback = 0;
    Send(QEvent::MouseMove, Qt::NoButton, XOf(6000) + 1, Qt::NoButton);
    LoopWithWUntil(2205 + 600);
    speed->setValue(100);
    ASSERT_GE(PlayedFrames(), 2600);
    QFile played(Played());
    ASSERT_TRUE(played.open(QIODevice::ReadOnly));
    const QByteArray bytes = played.readAll().mid(44);
    const auto* out = reinterpret_cast<const int16_t*>(bytes.constData());
    auto rms = [out](int from, int to) {
        double sum = 0;
        for (int k = from; k < to; ++k)
            sum += double(out[k]) * out[k];
        return std::sqrt(sum / (to - from));
    };
    EXPECT_GT(rms(2300, 2600), rms(1800, 2100)) << "the stretch started again after its own length";
}

// The Fo settings of the per-range record under the pointer become the sound's current ones (the
// record ranked last where two overlap); outside every range the settings the sound had come back,
// and with Ctrl held the pointer changes nothing.
TEST_F(PaneInputTest, TheRangeUnderThePointerLendsItsFoSettings)
{
    CAudioBuffer& a = Doc().m_audio;
    const int own = a.FZeroMin;
    auto range = [&](int32_t from, int32_t to, int fzeroMin) {
        TRACKINGSELECTION r;
        a.GetAnalysisParams(r);
        r.StartIndex = from;
        r.EndIndex = to;
        r.FZeroMin = fzeroMin;
        a.AddTrackingSelection(r);
    };
    range(10000, 20000, 111);
    range(15000, 30000, 222);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SPECTRO));
    struct Step {
        uint32_t sample;
        Qt::KeyboardModifiers mods;
        int fzeroMin; // 0: the sound's own
    };
    const Step steps[] = {{12000, Qt::NoModifier, 111}, {17000, Qt::NoModifier, 222},
                          {40000, Qt::NoModifier, 0},   {12000, Qt::ControlModifier, 0},
                          {25000, Qt::NoModifier, 222}, {25000 + 200, Qt::ControlModifier, 222},
                          {2000, Qt::NoModifier, 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.sample);
        Send(QEvent::MouseMove, Qt::NoButton, XOf(step.sample), Qt::NoButton, step.mods);
        EXPECT_EQ(a.FZeroMin, step.fzeroMin ? step.fzeroMin : own);
    }
}

// A Ctrl drag on the Fo page adds a per-range Fo setting over the rectangle's time span and frequency
// band; on the Load/Save page it copies the rectangle's pixels for image export; a Ctrl click, or a
// Ctrl drag on another page, adds nothing and leaves the selection as it was.
TEST_F(PaneInputTest, CtrlRectangleMakesARangeOrACopyAsThePageAsks)
{
    CAudioBuffer& a = Doc().m_audio;
    auto ctrlDrag = [&](int x1, int y1, int x2, int y2) {
        Send(QEvent::MouseMove, Qt::NoButton, x1, Qt::NoButton, Qt::ControlModifier, y1);
        Send(QEvent::MouseButtonPress, Qt::LeftButton, x1, Qt::LeftButton, Qt::ControlModifier, y1);
        Send(QEvent::MouseMove, Qt::NoButton, (x1 + x2) / 2, Qt::LeftButton, Qt::ControlModifier, (y1 + y2) / 2);
        Send(QEvent::MouseMove, Qt::NoButton, x2, Qt::LeftButton, Qt::ControlModifier, y2);
        Send(QEvent::MouseButtonRelease, Qt::LeftButton, x2, Qt::NoButton, Qt::ControlModifier, y2);
    };
    const int x1 = XOf(10000), x2 = XOf(20000);
    const size_t before = a.m_trackingSelections.size();

    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SPECTRO));
    ctrlDrag(x1, 100, x2, 300);
    EXPECT_EQ(a.m_trackingSelections.size(), before);
    EXPECT_FALSE(View().m_bSelectionActive);

    ASSERT_TRUE(m_frame->SetActivePage(PAGE_FZERO));
    ctrlDrag(x1, 100, x1, 100); // a click
    EXPECT_EQ(a.m_trackingSelections.size(), before);
    // Drawn from the lower right to the upper left: the same range.
    ctrlDrag(x2, 300, x1, 100);
    ASSERT_EQ(a.m_trackingSelections.size(), before + 1);
    const TRACKINGSELECTION& r = a.m_trackingSelections.back();
    EXPECT_EQ(uint32_t(r.StartIndex), View().PixelToSample(x1));
    EXPECT_EQ(uint32_t(r.EndIndex), View().PixelToSample(x2));
    EXPECT_LT(r.BottomFrequency, r.TopFrequency);
    EXPECT_EQ(r.FZeroTracking, a.m_currentSettings.FZeroTracking);

    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TRANSFER));
    // The region is then offered for saving as an image: the name is asked once (here: Cancel).
    int asked = 0;
    SetSaveNameChooser([&asked](const QString&, const QString&, int&) {
        ++asked;
        return QString();
    });
    ctrlDrag(x1, 100, x1 + 120, 180);
    SetSaveNameChooser({});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(a.m_trackingSelections.size(), before + 1);
    EXPECT_EQ(View().CaptureRect, QRect(QPoint(x1, 100), QPoint(x1 + 120, 180)));
    EXPECT_EQ(View().m_regionCapture.size(), QSize(121, 81));
    EXPECT_FALSE(View().m_bSelectionActive);
}

// Keys of the Text page scroll the layer pane; Ctrl toggles the layer pane's link between layers once
// per press, whatever the page but the Bandpass intensity page.
TEST_F(PaneInputTest, KeysScrollAndCtrlTogglesTheLayerLink)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TEXT));
    Layers().m_nFirstSample = 0;
    Layers().m_nShownWidth = 11025;
    const uint32_t width = Layers().m_nShownWidth;
    Key(Qt::Key_Up);
    EXPECT_LT(Layers().m_nShownWidth, width);

    struct Case {
        int page;
        bool repeat;
        bool toggles;
    };
    const Case cases[] = {{PAGE_PLAY, false, true},
                          {PAGE_TEXT, false, true},
                          {PAGE_TEXT, true, false},
                          {PAGE_SMOOTHING, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_TRUE(m_frame->SetActivePage(c.page));
        const int before = Layers().m_bSyncSegments;
        Key(Qt::Key_Control, Qt::ControlModifier, c.repeat);
        EXPECT_EQ(Layers().m_bSyncSegments != before, c.toggles);
    }
}

// The play cursor moves as overlay state: a move within one column asks for no repaint.
TEST_F(PaneInputTest, PlayCursorMovesReportWhetherAColumnChanged)
{
    const PaneGeometry& g = View().Geometry();
    const uint32_t perColumn = (g.ShownEnd - g.ShownBegin) / uint32_t(g.CurveWidth);
    ASSERT_GT(perColumn, 4u);
    const uint32_t s = 20000 - 20000 % perColumn;
    EXPECT_EQ(View().XorPlayCursors(-1, s), 1);
    EXPECT_EQ(View().m_nPlayCursor, int64_t(s));
    EXPECT_EQ(View().XorPlayCursors(s, s), 0);
    EXPECT_EQ(View().XorPlayCursors(s, s + 5 * perColumn), 1);
    EXPECT_EQ(View().XorPlayCursors(s + 5 * perColumn, -1), 1);
    EXPECT_EQ(View().m_nPlayCursor, -1);
    EXPECT_EQ(View().XorPlayCursors(-1, -1), 0);
}

// A section of a long file loaded through the Load/Save page: the time scale counts from the file's
// start.
TEST_F(PaneInputTest, TheTimeScaleCountsFromTheLoadedSectionsStart)
{
    auto* transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    ASSERT_TRUE(transfer);
    transfer->m_nSectionDuration = 30;
    transfer->m_nSectionStart = 60;
    EXPECT_EQ(View().TimeScaleOrigin(), 60u * 22050u);
    transfer->m_nSectionDuration = 0;
    EXPECT_EQ(View().TimeScaleOrigin(), 0u);
}

// Ctrl and the right button over a free mark delete it on every mark page; the Tables and Bandpass
// intensity pages keep the selection, the Align page clears it as a plain right press does.
TEST_F(PaneInputTest, CtrlRightPressDeletesTheMarkOnEachMarkPage)
{
    struct Case {
        int page;
        bool keepsSelection;
    };
    const Case cases[] = {{PAGE_ALIGN, false}, {PAGE_TABLE, true}, {PAGE_SMOOTHING, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_TRUE(m_frame->SetActivePage(c.page));
        Doc().m_audio.SegmentationMarks = {Mark(5000), Mark(15000)};
        View().m_nSelectionBegin = 20000;
        View().m_nSelectionEnd = 30000;
        View().m_bSelectionActive = 1;
        View().UpdateSelectionRect();
        const int x = XOf(15000) + 1;
        // The pointer comes from elsewhere: a move that does not move is not seen.
        Send(QEvent::MouseMove, Qt::NoButton, XOf(10000), Qt::NoButton);
        Send(QEvent::MouseMove, Qt::NoButton, x, Qt::NoButton, Qt::ControlModifier);
        ASSERT_EQ(View().DraggedMark, 1);
        Send(QEvent::MouseButtonPress, Qt::RightButton, x, Qt::RightButton, Qt::ControlModifier);
        EXPECT_EQ(View().DraggedMark, -1);
        EXPECT_EQ(MarkPositions(), (std::vector<int32_t>{5000}));
        EXPECT_EQ(View().m_bSelectionActive, c.keepsSelection ? 1 : 0);
    }
}

// A selection drag begun on one page and ended while another is in front brings the first page back,
// unless the page in front edits with the mouse.
TEST_F(PaneInputTest, TheDragsPageComesBackUnlessThePageInFrontEditsWithTheMouse)
{
    const int L = View().LeftMargin();
    struct Case {
        int front;
        int after;
    };
    const Case cases[] = {{PAGE_PLAY, PAGE_SPECTRO},  {PAGE_FZERO, PAGE_SPECTRO},
                          {PAGE_MARKER, PAGE_MARKER}, {PAGE_TABLE, PAGE_TABLE},
                          {PAGE_LANGUAGE_LAB, PAGE_LANGUAGE_LAB}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.front);
        ASSERT_TRUE(m_frame->SetActivePage(PAGE_SPECTRO));
        View().ClearSelection();
        Send(QEvent::MouseButtonPress, Qt::LeftButton, L + 100, Qt::LeftButton);
        Send(QEvent::MouseMove, Qt::NoButton, L + 300, Qt::LeftButton);
        ASSERT_TRUE(m_frame->SetActivePage(c.front));
        Send(QEvent::MouseButtonRelease, Qt::LeftButton, L + 300, Qt::NoButton);
        EXPECT_EQ(m_frame->GetActivePageIndex(), c.after);
        // The release plays the selection inside the playback's own loop, to its end unless Stop
        // comes: Stop comes from a timer, as a click during the playback would.
        QTimer stop;
        stop.setSingleShot(true);
        QObject::connect(&stop, &QTimer::timeout, &View(), [this] { CDocumentPlayback::Stop(&Doc()); });
        stop.start(20);
        QApplication::processEvents();
        CDocumentPlayback::Stop(&Doc());
    }
}
