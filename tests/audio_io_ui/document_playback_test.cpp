// Playback in the running program: the toolbar's Play, Stop and Pause and the Play page's button
// play the document's selection on the file device, with the play cursor of both panes following.
#include <QAbstractButton>
#include <QAction>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "app/main_frame_edits.h"
#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/splash.h"
#include "app/ui/split_frame.h"
#include "audio_io/playback_engine.h"
#include "audio_io/ui/audio_io_register.h"
#include "audio_io/ui/document_playback.h"
#include "audio_io/ui/live_display.h"
#include "audio_io/ui/page_play.h"
#include "audio_io/ui/pane_range.h"
#include "display/ui/analysis_pane.h"
#include "layers/ui/layer_pane.h"
#include "platform/message_box.h"
#include "platform/wave_device.h"
#include "synthesis/resynthesis.h"
#include "tests/common/signal_kit.h"

namespace {

uint32_t Le32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

// The data chunk of a WAVE file, read by the test's own code; empty when there is none.
std::vector<uint8_t> WaveDataBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    const auto* b = reinterpret_cast<const uint8_t*>(all.constData());
    if (all.size() < 12 || all.left(4) != "RIFF" || all.mid(8, 4) != "WAVE")
        return {};
    size_t pos = 12;
    while (pos + 8 <= size_t(all.size())) {
        const uint32_t len = Le32(b + pos + 4);
        if (all.mid(int(pos), 4) == "data") {
            if (pos + 8 + len > size_t(all.size()))
                return {};
            return std::vector<uint8_t>(b + pos + 8, b + pos + 8 + len);
        }
        pos += 8 + len + (len & 1);
    }
    return {};
}

// What the panes and the status bar show while a playback runs, sampled by a timer of the event
// loop that the playback pumps.
struct PlaybackWatch {
    std::vector<int> layerCursors;
    std::vector<int64_t> analysisCursors;
    QStringList statusTexts;
    QStringList pageTimes;
    bool playPressed = false;
    // Called once the cursor passed `atSample` (Stop, Pause, ...).
    std::function<void()> action;
    uint32_t atSample = 0;
    bool acted = false;
};

// Runs `look` on the live display every 15 ms of the event loop a take pumps, while it is shown.
std::unique_ptr<QTimer> WatchLiveDisplay(CDocumentPlayback* playback, std::function<void(CLiveDisplay&)> look)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(15);
    QObject::connect(timer.get(), &QTimer::timeout, [playback, look] {
        if (CLiveDisplay* live = playback->LiveDisplay())
            look(*live);
    });
    timer->start();
    return timer;
}

} // namespace

class DocumentPlaybackTest : public ::testing::Test {
protected:
    static constexpr int kRate = 8000;

    void SetUp() override
    {
        CSplashWnd::EnableSplash(false);
        qv::MessageLog::Clear();
        m_dir = QString::fromStdString(testkit::TempDir());
        m_out = QDir(m_dir).filePath(QStringLiteral("played.wav"));
        qv::SelectOutputDevice(QStringLiteral("file:") + m_out);
        m_frame = std::make_unique<CMainFrame>(QRect(0, 0, 1600, 1000));
        m_frame->show();
        m_split = m_frame->OpenSplitFrame();
        ASSERT_NE(m_split, nullptr);
        // What the file device receives is compared with the sound: full output volume.
        if (auto* play = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY))
            play->SetVolume(100);
        QApplication::processEvents();
        // A one-second ramp-like sine: every stretch of it differs from its neighbours.
        const QString path = QDir(m_dir).filePath(QStringLiteral("sound.wav"));
        ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), testkit::Sine(317.0, 1.0, kRate), kRate));
        QString open = path;
        ASSERT_TRUE(Doc().OpenSoundByPath(open));
        ASSERT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(kRate));
        Layers().SetDisplayRange(0, kRate);
        QApplication::processEvents();
        ASSERT_EQ(GetActiveQuavelonDoc(), &Doc());
    }
    void TearDown() override
    {
        if (m_frame)
            for (CSplitFrame* split : m_frame->SplitFrames())
                if (split->GetDocument())
                    split->GetDocument()->SetModifiedFlag(FALSE);
        m_frame.reset();
        qv::SetOutputVolume(qv::kFullOutputVolume);
        QApplication::processEvents();
        qv::SelectOutputDevice(QString());
        qv::SelectInputDevice(QString());
        qv::MessageLog::Clear();
        g_StopSound = 1;
    }

    CQuavelonDoc& Doc() { return *m_split->GetDocument(); }
    CQuavelonView& View() { return *m_split->GetAnalysisView(); }
    CWaveView& Layers() { return *m_split->GetLayerView(); }

    QAction* ToolbarAction(int id)
    {
        for (QAction* action : m_frame->ToolBar()->actions())
            if (!action->isSeparator() && action->data().toInt() == id)
                return action;
        return nullptr;
    }

    // A selection of the lower pane; returns the range the document reads from it.
    void SelectInLowerPane(uint32_t begin, uint32_t end, uint32_t& b, uint32_t& e)
    {
        // A selection of some width exists first, as after a drag; then its samples are set.
        Layers().m_bSelectionActive = 1;
        Layers().m_nSelectLeft = Layers().LeftMargin();
        Layers().m_nSelectRight = Layers().LeftMargin() + 1;
        Layers().MoveSelection(int(begin), int(end), 0);
        int ib = 0, ie = 0;
        View().GetSelectionSamples(ib, ie);
        ASSERT_LT(ib, ie);
        b = uint32_t(ib);
        e = uint32_t(ie);
    }

    std::vector<uint8_t> SoundBytes(uint32_t begin, uint32_t end)
    {
        const uint8_t* s = Doc().m_audio.Samples();
        return std::vector<uint8_t>(s + size_t(begin) * 2, s + size_t(end) * 2);
    }

    // Runs `press` with a timer watching the panes every 15 ms while the playback pumps events.
    void Watch(PlaybackWatch& watch, const std::function<void()>& press)
    {
        QTimer timer;
        timer.setInterval(15);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!CPlaybackEngine::IsBusy())
                return;
            watch.layerCursors.push_back(Layers().m_nPlayCursorB);
            watch.analysisCursors.push_back(View().m_nPlayCursor);
            watch.statusTexts << m_frame->m_wndStatusBar->currentMessage();
            if (auto* page = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY))
                watch.pageTimes << page->CursorTimeText();
            if (QAction* play = ToolbarAction(ID_TOOLBAR_PLAY))
                watch.playPressed = watch.playPressed || play->isChecked();
            if (watch.action && !watch.acted && Layers().m_nPlayCursorB >= int(watch.atSample)) {
                watch.acted = true;
                watch.action();
            }
        });
        timer.start();
        press();
        timer.stop();
    }

    static bool Passed(const std::vector<int>& cursors, uint32_t begin, uint32_t end)
    {
        for (int c : cursors)
            if (c > int(begin) && c <= int(end))
                return true;
        return false;
    }
    static bool Passed(const std::vector<int64_t>& cursors, uint32_t begin, uint32_t end)
    {
        for (int64_t c : cursors)
            if (c > int64_t(begin) && c <= int64_t(end))
                return true;
        return false;
    }
    static bool WithinRange(const std::vector<int>& cursors, uint32_t begin, uint32_t end)
    {
        for (int c : cursors)
            if (c >= 0 && (c < int(begin) || c > int(end)))
                return false;
        return true;
    }

    QString m_dir;
    QString m_out;
    std::unique_ptr<CMainFrame> m_frame;
    CSplitFrame* m_split = nullptr;
};

TEST_F(DocumentPlaybackTest, PlayWritesTheSelectionWithBothCursorsFollowing)
{
    // The toolbar's Play and the Play page's button both play the selection of the lower pane.
    struct Case {
        const char* name;
        bool fromPage;
    };
    for (const Case c : {Case{"toolbar Play", false}, Case{"Play page button", true}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_out);
        uint32_t b = 0, e = 0;
        SelectInLowerPane(2000, 4400, b, e);
        // The document reads the selection through the pane's pixels: it stays near what was set.
        ASSERT_NEAR(double(b), 2000.0, 80.0);
        ASSERT_NEAR(double(e), 4400.0, 80.0);
        PlaybackWatch watch;
        Watch(watch, [&] {
            if (!c.fromPage) {
                QAction* play = ToolbarAction(ID_TOOLBAR_PLAY);
                ASSERT_NE(play, nullptr);
                play->trigger();
            } else {
                m_frame->SetActivePage(PAGE_PLAY);
                auto* page = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY);
                ASSERT_NE(page, nullptr);
                auto* button = page->findChild<QPushButton*>(QStringLiteral("IDC_142"));
                ASSERT_NE(button, nullptr);
                button->click();
            }
        });

        EXPECT_TRUE(WaveDataBytes(m_out) == SoundBytes(b, e)) << "the file holds other samples";
        // Both panes showed the cursor inside the range, past its start, while it played.
        EXPECT_TRUE(Passed(watch.layerCursors, b, e));
        EXPECT_TRUE(Passed(watch.analysisCursors, b, e));
        EXPECT_TRUE(WithinRange(watch.layerCursors, b, e));
        EXPECT_TRUE(watch.playPressed);
        ASSERT_FALSE(watch.pageTimes.isEmpty());
        EXPECT_TRUE(watch.pageTimes.last().endsWith(QStringLiteral(" s")));
        EXPECT_TRUE(watch.statusTexts.join(QLatin1Char('|')).contains(QStringLiteral(" s")));
        // Afterwards the cursors are erased, the machine idle and Play released.
        EXPECT_EQ(Layers().m_nPlayCursorB, -1);
        EXPECT_EQ(View().m_nPlayCursor, -1);
        EXPECT_FALSE(CPlaybackEngine::IsBusy());
        EXPECT_EQ(Doc().m_audio.m_nPlayState, PLAYSTATE_IDLE);
        EXPECT_FALSE(ToolbarAction(ID_TOOLBAR_PLAY)->isChecked());
        EXPECT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(kRate));
    }
}

TEST_F(DocumentPlaybackTest, PagingPlaybackTurnsTheLowerPanesPagesWithoutItsPendingRefresh)
{
    // Nothing selected: Play plays from the lower pane's first shown sample to the end, a page at a
    // time. A refresh the pane had pending (a scroll just before) would repaint the analysis pane
    // in the middle of the playback: it is cancelled.
    ShowExactLowerRange(&Layers(), 1000, 2000);
    ASSERT_EQ(Layers().m_nShownWidth, 2000u);
    auto* refresh = Layers().findChild<QTimer*>(QStringLiteral("RefreshTimer"));
    ASSERT_NE(refresh, nullptr);
    int refreshedWhilePlaying = 0;
    QObject::connect(refresh, &QTimer::timeout, [&] { refreshedWhilePlaying += CPlaybackEngine::IsBusy(); });
    // Each page turn moves the lower pane's time bar at once; reading the pane there, rather than on a
    // timer, sees every page however briefly it is shown on a loaded machine.
    std::vector<uint32_t> firstShown;
    auto* timeBar = Layers().findChild<QScrollBar*>(QStringLiteral("IDC_100"));
    ASSERT_NE(timeBar, nullptr);
    QFile::remove(m_out);
    PlaybackWatch watch;
    const auto notePage = [&] {
        if (CPlaybackEngine::IsBusy() && (firstShown.empty() || firstShown.back() != Layers().m_nFirstSample))
            firstShown.push_back(Layers().m_nFirstSample);
    };
    const QMetaObject::Connection turned = QObject::connect(timeBar, &QScrollBar::valueChanged, notePage);
    QTimer pages; // the first page, shown before the playback starts, moves no bar
    pages.setInterval(15);
    QObject::connect(&pages, &QTimer::timeout, notePage);
    pages.start();
    Watch(watch, [&] {
        refresh->start();
        CDocumentPlayback::For(&Doc())->PlayFromShownStart();
    });
    pages.stop();
    QObject::disconnect(turned);
    EXPECT_EQ(refreshedWhilePlaying, 0);
    EXPECT_TRUE(WaveDataBytes(m_out) == SoundBytes(1000, kRate)) << "the file holds other samples";
    // Pages of 2000 samples, the last one pulled back to end at the sound's end; the pane starts a
    // page on a whole multiple of the statistics' sampling period, at most one period earlier.
    const uint32_t expected[] = {1000, 3000, 5000, 6000};
    ASSERT_EQ(firstShown.size(), std::size(expected));
    for (size_t i = 0; i < firstShown.size(); ++i) {
        EXPECT_LE(firstShown[i], expected[i]) << "page " << i;
        EXPECT_GE(firstShown[i] + 200, expected[i]) << "page " << i;
    }
    EXPECT_TRUE(Passed(watch.layerCursors, 6000, kRate));
    EXPECT_FALSE(CPlaybackEngine::IsBusy());
}

TEST_F(DocumentPlaybackTest, StopEndsThePlaybackAndPauseResumesWhereItWas)
{
    uint32_t b = 0, e = 0;
    SelectInLowerPane(400, 7600, b, e);

    // Stop pressed during the playback: the file holds only a leading part of the selection.
    QFile::remove(m_out);
    PlaybackWatch stop;
    stop.atSample = b + 800;
    stop.action = [this] { ToolbarAction(ID_TOOLBAR_STOP)->trigger(); };
    Watch(stop, [this] { ToolbarAction(ID_TOOLBAR_PLAY)->trigger(); });
    ASSERT_TRUE(stop.acted);
    const std::vector<uint8_t> played = WaveDataBytes(m_out);
    const std::vector<uint8_t> whole = SoundBytes(b, e);
    ASSERT_FALSE(played.empty());
    EXPECT_LT(played.size(), whole.size());
    EXPECT_TRUE(std::equal(played.begin(), played.end(), whole.begin()));
    EXPECT_EQ(Layers().m_nPlayCursorB, -1);
    EXPECT_EQ(Doc().m_audio.m_nPlayState, PLAYSTATE_IDLE);

    // Pause, then Pause again: the playback goes on from the sample where it stopped, to the end.
    QFile::remove(m_out);
    SelectInLowerPane(2000, 4000, b, e);
    PlaybackWatch pause;
    pause.atSample = b + 400;
    bool paused = false;
    pause.action = [&] {
        m_frame->OnCommand(ID_PAUSE);
        paused = Doc().m_audio.m_nPlayState == PLAYSTATE_PAUSED;
        QTimer::singleShot(120, [this] { m_frame->OnCommand(ID_PAUSE); });
    };
    Watch(pause, [this] { ToolbarAction(ID_TOOLBAR_PLAY)->trigger(); });
    EXPECT_TRUE(paused);
    EXPECT_TRUE(WaveDataBytes(m_out) == SoundBytes(b, e));
    EXPECT_EQ(Doc().m_audio.m_nPlayState, PLAYSTATE_IDLE);
}

TEST_F(DocumentPlaybackTest, WithoutSoundOutputPlayRunsSilentlyAndSaysSo)
{
    qv::SelectOutputDevice(QStringLiteral("null"));
    ASSERT_FALSE(CPlaybackEngine::HasSoundOutput());
    uint32_t b = 0, e = 0;
    SelectInLowerPane(1000, 2600, b, e);
    PlaybackWatch watch;
    Watch(watch, [this] { ToolbarAction(ID_TOOLBAR_PLAY)->trigger(); });
    EXPECT_TRUE(Passed(watch.layerCursors, b, e));
    EXPECT_TRUE(Passed(watch.analysisCursors, b, e));
    ASSERT_FALSE(watch.statusTexts.isEmpty());
    EXPECT_TRUE(watch.statusTexts.last().contains(CDocumentPlayback::NoSoundOutputText()));
    EXPECT_TRUE(m_frame->m_wndStatusBar->isVisible());
    EXPECT_TRUE(m_frame->m_wndStatusBar->currentMessage().contains(CDocumentPlayback::NoSoundOutputText()));
    // The View menu's "Status Bar" shows the bar as shown.
    QMenu* view = nullptr;
    for (QAction* menu : m_frame->menuBar()->actions())
        if (menu->text() == QStringLiteral("&View"))
            view = menu->menu();
    ASSERT_NE(view, nullptr);
    emit view->aboutToShow();
    QAction* statusItem = nullptr;
    for (QAction* item : view->actions())
        if (item->text() == QStringLiteral("&Status Bar"))
            statusItem = item;
    ASSERT_NE(statusItem, nullptr);
    EXPECT_TRUE(statusItem->isChecked());
    EXPECT_TRUE(m_frame->m_wndStatusBar->isVisible());
}

TEST_F(DocumentPlaybackTest, FrameStaysOpenWhilePlayingAndCloseStopsThePlayback)
{
    uint32_t b = 0, e = 0;
    SelectInLowerPane(400, 7600, b, e);
    QFile::remove(m_out);
    PlaybackWatch watch;
    bool closed = true;
    watch.atSample = b + 400;
    watch.action = [&] { closed = m_split->close(); };
    Watch(watch, [this] { ToolbarAction(ID_TOOLBAR_PLAY)->trigger(); });
    ASSERT_TRUE(watch.acted);
    EXPECT_FALSE(closed);
    EXPECT_LT(WaveDataBytes(m_out).size(), SoundBytes(b, e).size());
    EXPECT_EQ(m_frame->SplitFrames().size(), 1u);
    EXPECT_EQ(Doc().m_audio.m_nPlayState, PLAYSTATE_IDLE);
}

// Opening another sound or closing the main window while a sound plays: the device is closed
// before the sample memory it reads is replaced (its thread would read freed memory), and nothing
// goes on playing once the window is gone.
TEST_F(DocumentPlaybackTest, OpeningASoundOrClosingTheWindowWhilePlayingStopsTheDeviceFirst)
{
    const QString second = QDir(m_dir).filePath(QStringLiteral("second.wav"));
    ASSERT_TRUE(testkit::WriteWave16(second.toStdString(), testkit::Sine(211.0, 2.0, kRate), kRate));
    struct Case {
        const char* name;
        bool open; // else close the main window
    };
    for (const Case c : {Case{"open another sound", true}, Case{"close the main window", false}}) {
        SCOPED_TRACE(c.name);
        uint32_t b = 0, e = 0;
        SelectInLowerPane(400, 7600, b, e);
        QFile::remove(m_out);
        PlaybackWatch watch;
        watch.atSample = b + 400;
        bool busyAfter = true;
        uint32_t stateAfter = PLAYSTATE_PLAYING;
        watch.action = [&] {
            if (c.open) {
                QString path = second;
                EXPECT_TRUE(Doc().OpenSoundByPath(path));
            } else {
                m_frame->close();
            }
            busyAfter = CPlaybackEngine::IsBusy();
            stateAfter = Doc().m_audio.m_nPlayState;
        };
        Watch(watch, [this] { ToolbarAction(ID_TOOLBAR_PLAY)->trigger(); });
        ASSERT_TRUE(watch.acted);
        EXPECT_FALSE(busyAfter) << "the device still ran when the call returned";
        EXPECT_EQ(stateAfter, uint32_t(PLAYSTATE_IDLE));
        const std::vector<uint8_t> played = WaveDataBytes(m_out);
        EXPECT_FALSE(played.empty()) << "the file device left no complete WAVE file";
        EXPECT_LT(played.size(), size_t(e - b) * 2);
        if (c.open)
            EXPECT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(2 * kRate));
    }
}

TEST_F(DocumentPlaybackTest, APlayingBlockKeepsItsFrameOpenAndCloseStopsIt)
{
    // Block 0 holds frames [2000, 7000) of the sound at their own positions; the Play page plays a
    // selected block with a start past 0 through the block table.
    CMainFrameEdits* edits = CAudioBufferCore::MainFrameEdits();
    ASSERT_NE(edits, nullptr);
    BLOCKNAME& block = edits->m_blocks[0];
    block.StartIndex = 2000;
    block.EndIndex = 7000;
    block.BlockType = 1;
    block.Freq = kRate;
    block.NbByte = 2;
    block.NbChannel = 1;
    const auto* s = reinterpret_cast<const uint16_t*>(Doc().m_audio.Samples());
    edits->m_blockWords[0].assign(s + 2000, s + 7000);
    m_frame->SetActivePage(PAGE_PLAY);
    auto* page = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY);
    ASSERT_NE(page, nullptr);
    page->SelectBlockRow(0);
    QFile::remove(m_out);

    PlaybackWatch watch;
    bool closed = true;
    watch.atSample = 2400;
    watch.action = [&] { closed = m_split->close(); };
    Watch(watch, [&] { page->findChild<QPushButton*>(QStringLiteral("IDC_142"))->click(); });
    ASSERT_TRUE(watch.acted) << "the block's cursor never passed its start";
    EXPECT_FALSE(closed) << "the frame closed under the playing block";
    ASSERT_EQ(m_frame->SplitFrames().size(), 1u);
    // The close stopped the block: the file holds its first frames only.
    const std::vector<uint8_t> played = WaveDataBytes(m_out);
    EXPECT_GT(played.size(), 0u);
    EXPECT_LT(played.size(), SoundBytes(2000, 7000).size());
    EXPECT_TRUE(std::equal(played.begin(), played.end(), SoundBytes(2000, 7000).begin()));
    EXPECT_EQ(Doc().m_audio.m_nPlayState, PLAYSTATE_IDLE);
    EXPECT_FALSE(CPlaybackEngine::IsBusy());
    page->SelectBlockRow(-1);
    edits->m_blockWords[0].clear();
    block.StartIndex = block.EndIndex = 0;
}

TEST_F(DocumentPlaybackTest, ReplayInPlaceDrawsTheFoStepsReached)
{
    View().FZeroOn = 1;
    CDocumentPlayback* playback = CDocumentPlayback::For(&Doc());
    ASSERT_NE(playback, nullptr);
    std::vector<LiveFZeroStepLine> steps;
    int columns = 0;
    std::vector<int> fzeros;
    QTimer timer;
    timer.setInterval(15);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (CLiveDisplay* live = playback->LiveDisplay()) {
            steps = live->FZeroSteps();
            columns = live->Columns().Width();
            fzeros.push_back(live->NewestFZero());
        }
    });
    timer.start();
    EXPECT_EQ(playback->RecordIntoRange(0, 2000, 6000), 1);
    timer.stop();
    ASSERT_GT(columns, 0);
    ASSERT_GE(steps.size(), 2u);
    // The steps follow the replay in place over the pane's shown second, from its start's column.
    EXPECT_EQ(columns, View().CurveWidth());
    EXPECT_EQ(steps.front().x0, 2000 * columns / kRate);
    for (size_t i = 1; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].x0, steps[i - 1].x1) << i;
        EXPECT_GE(steps[i].x1, steps[i].x0) << i;
    }
    EXPECT_LE(steps.back().x1, 6000 * columns / kRate + 1);
    // The steps carry the analysed Fo of the 317 Hz tone.
    EXPECT_TRUE(std::any_of(fzeros.begin(), fzeros.end(), [](int f) { return std::abs(f - 317) < 32; }));
    EXPECT_EQ(playback->LiveDisplay(), nullptr) << "the pane shows the sound itself again";
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(kRate)) << "a replay keeps the sound";
}

TEST_F(DocumentPlaybackTest, RangeTakeIsDrawnInPlaceOverTheZoomedPane)
{
    // The take comes from a file of its own, louder than the sound it replaces.
    const std::vector<int16_t> source = testkit::Sine(440.0, 2.0, kRate, 12000.0);
    const QString path = QDir(m_dir).filePath(QStringLiteral("source.wav"));
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), source, kRate));
    qv::SelectInputDevice(QStringLiteral("file:") + path);
    View().SetZoomFactor(4);
    QApplication::processEvents();
    const int curveWidth = View().CurveWidth();
    ASSERT_GT(View().ScreenZoom, 1);
    ASSERT_EQ(View().ScrollOffset(), 0);

    CDocumentPlayback* playback = CDocumentPlayback::For(&Doc());
    struct Seen {
        bool inPlace = false;
        uint32_t screenStart = 1, screenFrames = 0;
        int width = 0, firstColumn = -1;
        int maxOffset = 0;
        int drawn = 0, skipped = 0;
        int shortestSkippedRun = 1 << 30; // columns left out in a row
        bool layerFollowsScroll = true;
        int cursorsSeen = 0, cursorsPainted = 0; // play cursors inside the shown part, and inverted there
    } seen;
    const QColor inverted = [&] {
        const QColor b = ColorRefToQColor(View().BackgroundColor);
        return QColor(255 - b.red(), 255 - b.green(), 255 - b.blue());
    }();
    std::unique_ptr<QTimer> timer = WatchLiveDisplay(playback, [&](CLiveDisplay& shown) {
        CLiveDisplay* live = &shown;
        const CLiveColumns& c = live->Columns();
        seen.inPlace = live->InPlace();
        seen.screenStart = c.ScreenStart();
        seen.screenFrames = c.ScreenFrames();
        seen.width = c.Width();
        seen.firstColumn = c.FirstColumn();
        seen.maxOffset = std::max(seen.maxOffset, View().ScrollOffset());
        seen.layerFollowsScroll &= live->ColumnX(0) == View().LeftMargin() - View().ScrollOffset();
        // The pane's play cursor is drawn on the layer, inverted over the pane's picture.
        if (const int x = live->PlayCursorX(); x >= 0) {
            ++seen.cursorsSeen;
            const QImage image = live->grab().toImage();
            int rows = 0;
            for (int y = kScrollBand; y < live->CurveHeight(); ++y)
                rows += image.pixelColor(x, y) == inverted;
            seen.cursorsPainted += rows > live->CurveHeight() / 3;
        }
        seen.drawn = seen.skipped = 0;
        int run = 0;
        for (int k = c.FirstColumn(); k < c.WaveColumns(); ++k) {
            const bool out = c.Columns()[size_t(k)].waveSkipped;
            seen.skipped += out;
            seen.drawn += !out;
            if (!out && run > 0)
                seen.shortestSkippedRun = std::min(seen.shortestSkippedRun, run);
            run = out ? run + 1 : 0;
        }
    });
    EXPECT_EQ(playback->RecordIntoRange(1, 1000, 7000), 1);
    timer->stop();

    ASSERT_TRUE(seen.inPlace) << "the range was not drawn in place";
    // The columns are the pane's own: its shown second over its zoomed curve width.
    EXPECT_EQ(seen.screenStart, 0u);
    EXPECT_EQ(seen.screenFrames, uint32_t(kRate));
    EXPECT_EQ(seen.width, curveWidth);
    EXPECT_EQ(seen.firstColumn, 1000 * curveWidth / kRate);
    // The zoomed pane scrolled along with the take, and the layer with it; it is back afterwards.
    EXPECT_GE(seen.maxOffset, View().width() - View().LeftMargin() - kRightStrip);
    EXPECT_TRUE(seen.layerFollowsScroll);
    EXPECT_GT(seen.cursorsSeen, 0);
    EXPECT_EQ(seen.cursorsPainted, seen.cursorsSeen) << "the play cursor is not drawn over the take";
    EXPECT_EQ(View().ScrollOffset(), 0);
    // The position moves many columns per poll: the columns it jumped over are left out.
    EXPECT_GT(seen.drawn, 0);
    EXPECT_GT(seen.skipped, seen.drawn);
    EXPECT_GE(seen.shortestSkippedRun, 4) << "a jump of 4 columns or fewer left columns out";
    // The take landed in the range; the sound keeps its length and the pane its own display.
    const int16_t* s = reinterpret_cast<const int16_t*>(Doc().m_audio.Samples());
    EXPECT_TRUE(std::equal(s + 1000, s + 7000, source.begin()));
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(kRate));
    EXPECT_EQ(playback->LiveDisplay(), nullptr);
    EXPECT_EQ(View().m_bRecordingDisplay, 0);
    EXPECT_FALSE(View().m_bLiveInPlace);
}

TEST_F(DocumentPlaybackTest, RangeTakeOnAMirroredZoomedPaneIsDrawnInItsShownPart)
{
    // A mirrored pane draws its first sample at the right end of its zoomed picture: a take over the
    // start of the shown second must bring that end into view and keep its newest column there.
    const std::vector<int16_t> source = testkit::Sine(440.0, 2.0, kRate, 12000.0);
    const QString path = QDir(m_dir).filePath(QStringLiteral("source.wav"));
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), source, kRate));
    qv::SelectInputDevice(QStringLiteral("file:") + path);
    struct Case {
        const char* what;
        int scrollOffset; // of the pane before the take; the largest shows the sound's start
        uint32_t start, end;
    };
    View().RightToLeft = 1;
    View().SetZoomFactor(4);
    QApplication::processEvents();
    ASSERT_GT(View().ScreenZoom, 1);
    const int maxOffset = View().Geometry().MaxScrollOffset;
    ASSERT_GT(maxOffset, 0);
    const Case cases[] = {
        {"the pane shows the start", maxOffset, 1000, 7000},
        {"the pane shows the end", 0, 1000, 7000},
        {"the pane shows the middle, the take starts before it", maxOffset / 2, 300, 5000},
    };
    CDocumentPlayback* playback = CDocumentPlayback::For(&Doc());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        View().findChild<QScrollBar*>(QStringLiteral("IDC_HSCROLL"))->setValue(c.scrollOffset);
        QApplication::processEvents();
        const int before = View().ScrollOffset();
        struct Seen {
            int inside = 0, outside = 0; // newest drawn columns inside or outside the shown part
            int cursors = 0;             // play cursors drawn in the shown part
            bool inPlace = false;
            uint32_t lag = 0;            // frames the analysis runs behind the position
            uint32_t spectrumFrame = 0;  // frames of the take's spectrum
        } seen;
        std::unique_ptr<QTimer> timer = WatchLiveDisplay(playback, [&](CLiveDisplay& shown) {
            CLiveDisplay* live = &shown;
            seen.inPlace = live->InPlace();
            const CLiveColumns& columns = live->Columns();
            seen.lag = columns.Lag();
            seen.spectrumFrame = Doc().m_audio.m_nSpectrumSize;
            const int k = columns.WaveColumns() - 1;
            if (k < columns.FirstColumn() || columns.Columns()[size_t(k)].waveSkipped)
                return;
            const int x = live->ColumnX(k);
            // The shown part: from the margin up to the strip at the right edge, both excluded.
            if (x >= View().LeftMargin() && x < live->width() - kRightStrip)
                ++seen.inside;
            else
                ++seen.outside;
            seen.cursors += live->PlayCursorX() >= 0;
        });
        EXPECT_EQ(playback->RecordIntoRange(1, c.start, c.end), 1);
        timer->stop();
        ASSERT_TRUE(seen.inPlace) << "the range was not drawn in place";
        EXPECT_GE(seen.lag, std::max(kInPlaceRecordLag, seen.spectrumFrame));
        EXPECT_GT(seen.inside, 0);
        EXPECT_EQ(seen.outside, 0) << "columns were drawn outside the shown part";
        EXPECT_GT(seen.cursors, 0);
        EXPECT_EQ(View().ScrollOffset(), before) << "the pane goes back to the part it showed";
        const int16_t* s = reinterpret_cast<const int16_t*>(Doc().m_audio.Samples());
        EXPECT_TRUE(std::equal(s + c.start, s + c.end, source.begin()));

        // The device reports positions at the pace of the clock, so the take above meets only some
        // of the frames where a page turns. Here the take's display is driven through every frame:
        // after the pages have followed the take, its newest whole column lies in the shown part.
        IPlaybackNotify::UpperPaneGeometry pane;
        ASSERT_TRUE(playback->GetUpperPaneGeometry(pane));
        UpperPanePages pages{pane};
        pages.Start(c.start);
        auto* bar = View().findChild<QScrollBar*>(QStringLiteral("IDC_HSCROLL"));
        bar->setValue(pages.PaneOffset());
        int outsideFrames = 0;
        uint32_t firstOutside = 0;
        {
            CLiveDisplay live(&View(), Doc().m_audio, true);
            live.BeginInPlace(c.start, true, CLiveDisplay::Shown{true, false, false, false});
            for (uint32_t drawn = c.start + 1; drawn <= c.end; ++drawn) {
                pages.FollowTake(drawn, c.start);
                bar->setValue(pages.PaneOffset());
                live.Advance(drawn);
                const CLiveColumns& columns = live.Columns();
                const int k = columns.WaveColumns() - 1;
                if (k < columns.FirstColumn())
                    continue;
                const int x = live.ColumnX(k);
                if ((x < View().LeftMargin() || x >= live.width() - kRightStrip) && outsideFrames++ == 0)
                    firstOutside = drawn;
            }
            live.Finish();
        }
        EXPECT_EQ(outsideFrames, 0) << "the newest column lay outside the shown part from frame " << firstOutside;
        bar->setValue(before);
        QApplication::processEvents();
    }
}

TEST_F(DocumentPlaybackTest, PlayPagesRecordTakesTheSelectionInPlaceTurningTheLowerPanesPage)
{
    const std::vector<int16_t> source = testkit::Sine(440.0, 2.0, kRate, 12000.0);
    const QString path = QDir(m_dir).filePath(QStringLiteral("source.wav"));
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), source, kRate));
    qv::SelectInputDevice(QStringLiteral("file:") + path);
    // The lower pane shows half the sound.
    ShowExactLowerRange(&Layers(), 0, kRate / 2);
    QApplication::processEvents();
    uint32_t b = 0, e = 0;
    SelectInLowerPane(1000, 3000, b, e);
    // The selection then runs past the lower pane's right edge.
    b = 1000;
    e = 6000;
    Layers().m_nSelectionBegin = b;
    Layers().m_nSelectionEnd = e;
    ASSERT_EQ(Layers().m_nFirstSample, 0u);
    ASSERT_EQ(Layers().m_nShownWidth, uint32_t(kRate / 2));
    m_frame->SetActivePage(PAGE_PLAY);
    auto* page = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY);
    ASSERT_NE(page, nullptr);
    auto* record = page->findChild<QPushButton*>(QStringLiteral("IDC_155"));
    ASSERT_NE(record, nullptr);

    bool inPlace = false;
    uint32_t furthestPage = 0;
    QTimer timer;
    timer.setInterval(15);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (CLiveDisplay* live = CDocumentPlayback::For(&Doc())->LiveDisplay())
            inPlace |= live->InPlace();
        if (CPlaybackEngine::IsBusy())
            furthestPage = std::max(furthestPage, Layers().m_nFirstSample);
    });
    timer.start();
    record->click();
    timer.stop();

    EXPECT_TRUE(inPlace) << "the Play page's take was not drawn in place";
    EXPECT_EQ(furthestPage, uint32_t(kRate / 2)) << "the lower pane did not turn its page";
    EXPECT_EQ(Layers().m_nFirstSample, 0u) << "the lower pane shows again what it showed";
    const int16_t* s = reinterpret_cast<const int16_t*>(Doc().m_audio.Samples());
    EXPECT_TRUE(std::equal(s + b, s + e, source.begin()));
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(kRate));
    EXPECT_EQ(CDocumentPlayback::For(&Doc())->LiveDisplay(), nullptr);
}

// Slow playback goes through the resynthesis engine by the method chosen on the Align page: the file
// device hears exactly what that method renders, and the Align page's method buttons are off while
// it plays and on again afterwards.
TEST_F(DocumentPlaybackTest, SlowPlaybackUsesTheAlignPagesMethodAndHoldsItsButtons)
{
    m_frame->SetActivePage(PAGE_ALIGN);
    QApplication::processEvents();
    const char* ids[] = {"IDC_1884", "IDC_1885", "IDC_1886"};
    std::vector<QAbstractButton*> buttons;
    for (const char* id : ids) {
        buttons.push_back(m_frame->findChild<QAbstractButton*>(QString::fromLatin1(id)));
        ASSERT_NE(buttons.back(), nullptr) << id;
    }
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    struct Case {
        int method;
        int speed;
    };
    for (const Case c : {Case{RESYNTH_PHASE, 50}, Case{RESYNTH_PERIODS, 200}, Case{RESYNTH_PSOLA, 50}}) {
        SCOPED_TRACE(c.method);
        buttons[size_t(c.method)]->click();
        RESYNTHESISSETTINGS settings;
        settings.m_nSpeedMethod = c.method;
        settings.m_nSpeedPercent = c.speed;
        settings.m_bIgnoreParameterSegments = true;
        RESYNTHESISOUTPUT expected;
        ASSERT_TRUE(RenderResynthesis(Doc().m_audio, {}, settings, 2000, 6000, expected));

        QFile::remove(m_out);
        int enabledWhilePlaying = 0, polls = 0;
        QTimer timer;
        timer.setInterval(15);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!CPlaybackEngine::IsBusy())
                return;
            ++polls;
            for (QAbstractButton* b : buttons)
                enabledWhilePlaying += b->isEnabled();
        });
        timer.start();
        CDocumentPlayback::For(&Doc())->PlayRangeAtSpeed(2000, 6000, c.speed);
        timer.stop();

        const std::vector<uint8_t> heard = WaveDataBytes(m_out);
        // The device may run a poll past the end, where the ring holds silence.
        ASSERT_GE(heard.size(), expected.samples.size() * 2);
        EXPECT_EQ(std::memcmp(heard.data(), expected.samples.data(), expected.samples.size() * 2), 0);
        EXPECT_TRUE(std::all_of(heard.begin() + std::ptrdiff_t(expected.samples.size() * 2), heard.end(),
                                [](uint8_t v) { return v == 0; }));
        EXPECT_GT(polls, 0);
        EXPECT_EQ(enabledWhilePlaying, 0);
        for (QAbstractButton* b : buttons)
            EXPECT_TRUE(b->isEnabled());
        EXPECT_FALSE(CPlaybackEngine::IsBusy());
        EXPECT_EQ(Doc().m_audio.m_nValidFrames, uint32_t(kRate));
    }
}

