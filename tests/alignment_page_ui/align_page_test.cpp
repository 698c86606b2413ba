// The Align page in the running program: its controls and the text window's placements, the
// playback speed and KaraOK, the text following the sound on the file device, the regular
// segmentation, and transcription on the fly with its labelling run.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QWindow>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QSlider>
#include <QComboBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractSpinBox>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextEdit>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTimer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <deque>
#include <functional>

#include "alignment/aligned_text.h"
#include "alignment/recogniser_bridge.h"
#include "alignment/ui/align_edit.h"
#include "alignment/ui/page_align.h"
#include "alignment/ui/query_file_dialog.h"
#include "alignment/ui/text_window.h"
#include "app/time_format.h"
#include "platform/long_operation.h"
#include "app/media_loading.h"
#include "app/ui/link_registry.h"
#include "app/ui/page_sheet.h"
#include "layers/ui/page_color_layer.h"
#include "app/ui/setup_sheet.h"
#include "app/ui/page_index.h"
#include "app/ui/profile_writer.h"
#include "platform/profile.h"
#include "platform/speech_voices.h"
#include "audio_io/ui/page_play.h"
#include "datafiles/file_cipher.h"
#include "datafiles/ui/page_transfer.h"
#include "platform/excel_dispatch.h"
#include "platform/rtf_store.h"
#include "platform/temp_files.h"
#include "platform/wave_device.h"
#include "search/search_align_link.h"
#include "tests/common/frame_fixture.h"
#include "audio_io/playback_engine.h"
#include "tests/common/signal_kit.h"
#include "tests/common/peer_tools.h"
#include "tests/common/text_edit_points.h"
#include "app/audio_buffer.h"
#include "app/wave_file.h"
#include "layers/table_item.h"
#include "layers/segment_rules.h"

// The key events of the window system, as the platform delivers them (QtGui's test entry point): the
// main window's shortcuts see them before the focused widget does.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text = QString(), bool autorep = false, ushort count = 1);

namespace {

constexpr uint32_t kRate = 10000;
const QString kRecogniserTools = QStringLiteral(QUAVELON_SOURCE_DIR "/tests/alignment_tools/tools");

void Add(CLayerTable& table, const char* start, const char* end, const QString& text)
{
    TABLEITEM item;
    item.start = QString::fromLatin1(start);
    item.end = QString::fromLatin1(end);
    item.text = text;
    item.channel = QStringLiteral("M");
    table.Add(item);
}

QString Field(QWidget* page, int id)
{
    auto* edit = page->findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(id));
    return edit ? edit->text() : QStringLiteral("<no field %1>").arg(id);
}

// Speech-like bursts between pauses: 0.3 s silence, 0.6 s tone, 0.4 s silence, 0.6 s tone, 0.3 s.
std::vector<int16_t> BurstsAndPauses(int rate)
{
    std::vector<int16_t> out;
    const std::pair<bool, double> parts[] = {{false, 0.3}, {true, 0.6}, {false, 0.4}, {true, 0.6}, {false, 0.3}};
    for (const auto& [tone, seconds] : parts) {
        const std::vector<int16_t> part = tone ? testkit::Sine(180.0, seconds, rate) : testkit::Silence(seconds, rate);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Plays the sound through Play (1261) while `step` runs every 5 ms with the play cursor; step returns
// true when it has done its last action.
void PlayWhile(CPageAlign* align, CQuavelonView& view, const std::function<bool(int64_t cursor)>& step)
{
    bool done = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!done)
            done = step(view.m_nPlayCursor);
    });
    watch.start();
    align->findChild<QAbstractButton*>(QStringLiteral("IDC_1261"))->click();
    watch.stop();
}

// A mouse click on a button with modifiers held.
void ClickWith(QAbstractButton* button, Qt::KeyboardModifiers modifiers)
{
    const QPointF at = QRectF(button->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    QApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        modifiers);
    QApplication::sendEvent(button, &release);
}

// A left click (press and release) on the text window's character at `position`.
void ClickTextAt(CAlignEdit* edit, int position)
{
    const QPointF point = testkit::VisibleTextPoint(edit, position);
    const QPointF global = edit->viewport()->mapToGlobal(point);
    QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(edit->viewport(), &release);
}

void TypeInto(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}

// Ctrl let go over widget: the keyboard's modifiers read by the next click are none again.
void LetGoOfCtrl(QWidget* widget)
{
    // The application keeps the modifiers of the last key pressed, and the event of a modifier key
    // reads with that modifier flipped: this one leaves none held.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Answers the next modal dialog (the outside tools' settings): fill gets it, then OK.
void AnswerNextDialog(const std::function<void(QDialog&)>& fill)
{
    QTimer::singleShot(0, [fill] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        fill(*dialog);
        dialog->accept();
    });
}

class AlignPage : public DocFrameTest {
protected:
    void SetUp() override
    {
        qv::SelectOutputDevice(QStringLiteral("file:") + QString::fromStdString(testkit::TempDir()) +
                               QStringLiteral("/played.wav"));
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1400, 900));
        if (auto* play = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY))
            play->SetVolume(100);
        const QString sound = QDir(m_dir).filePath(QStringLiteral("words.wav"));
        ASSERT_TRUE(testkit::WriteWave16(sound.toStdString(), testkit::Sine(220.0, 1.0, kRate), kRate, 1));
        QString path = sound;
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        ASSERT_EQ(Doc().m_audio.m_nValidFrames, kRate);
        Layers().SetDisplayRange(0, int(kRate));
        m_align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
        ASSERT_NE(m_align, nullptr);
        m_frame->SetActivePage(PAGE_ALIGN);
        QApplication::processEvents();
        ASSERT_NE(m_align->m_pTextWindow, nullptr);
        qv::MessageLog::Clear();
        qv::MessageLog::StartRecording();
    }
    void TearDown() override
    {
        qv::MessageLog::StopRecording();
        DocFrameTest::TearDown();
        qv::SelectOutputDevice(QString());
    }
    // Three words on layer 0 and the aligned text that shows them.
    void ThreeWords()
    {
        CLayerTable& words = Doc().m_audio.LayerTables[0];
        words.RemoveAll();
        Add(words, "0.100", "0.400", QStringLiteral("one"));
        Add(words, "0.400", "0.700", QStringLiteral("two"));
        Add(words, "0.700", "0.950", QStringLiteral("three"));
        words.SortAndRenumber(0);
        const QString text = QStringLiteral("\n\n*") + Layers().m_layerShortNames[0] + QStringLiteral(": one$ two$ three$");
        m_align->m_pTextWindow->SetText(text);
        m_align->RereadAlignedText();
        ASSERT_EQ(g_AlignedText, text);
    }
    QString Selected() const { return m_align->m_pTextWindow->Edit()->textCursor().selectedText(); }
    // A labelling run started as the user starts it: the speech-like bursts opened, and "Segment"
    // (2501) cuts and transcribes the sound into layer 1 with the fake recogniser, after a Yes to
    // replacing layer 1's one segment. Layer 1 then holds "bonjour" (0.1 to 0.9 s) and "tout le monde"
    // (1.0 to 1.8 s), no label given yet.
    void StartLabellingRun()
    {
        OpenBursts();
        if (HasFatalFailure())
            return;
        m_frame->SetActivePage(PAGE_PLAY);
        m_frame->SetActivePage(PAGE_ALIGN);
        QApplication::processEvents();
        CLayerTable& layer = Doc().m_audio.LayerTables[0];
        layer.RemoveAll();
        Add(layer, "0.000", "2.200", QStringLiteral("x"));
        m_align->m_strRecogniserCommand =
            QStringLiteral("python3 ") + kRecogniserTools + QStringLiteral("/fake_recogniser.py");
        qputenv("FAKE_RECOGNISER", "ok");
        qv::MessageLog::Clear();
        qv::MessageLog::QueueAnswer(qv::IDYES);
        m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_2501"))->click();
        qunsetenv("FAKE_RECOGNISER");
        ASSERT_EQ(layer.GetSize(), 2) << qv::MessageLog::Messages().join(u'|').toStdString();
        ASSERT_EQ(layer[0].end, QStringLiteral("0.900"));
        ASSERT_EQ(layer[1].start, QStringLiteral("1.000"));
        ASSERT_EQ(m_align->m_bLabelExisting, 1);
        ASSERT_EQ(m_align->m_nLabelCounter, 0);
        qv::MessageLog::Clear();
    }
    // The speech-like bursts in place of the sine, once (a sound opened over a changed document would
    // ask about saving it).
    void OpenBursts()
    {
        if (m_burstsOpen)
            return;
        const QString path = QDir(m_dir).filePath(QStringLiteral("bursts.wav"));
        ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), BurstsAndPauses(int(kRate)), kRate, 1));
        QString opened = path;
        ASSERT_TRUE(Doc().OpenSoundByPath(opened));
        m_burstsOpen = true;
    }
    bool m_burstsOpen = false;
    // Words typed at the end of the text window, for the labelling clicks.
    void TypeAtTheEnd(const QString& words)
    {
        CAlignEdit* edit = m_align->m_pTextWindow->Edit();
        QTextCursor end = edit->textCursor();
        end.movePosition(QTextCursor::End);
        edit->setTextCursor(end);
        edit->setFocus();
        TypeInto(edit, words);
        ASSERT_TRUE(edit->toPlainText().endsWith(words)) << edit->toPlainText().toStdString();
    }
    // A click (its release) on the last occurrence of `word` in the text window, as while a
    // labelling run plays.
    void ReleaseOnWord(const QString& word)
    {
        CAlignEdit* edit = m_align->m_pTextWindow->Edit();
        const QPointF point = testkit::VisibleTextPoint(edit, int(edit->toPlainText().lastIndexOf(word)) + 1);
        QMouseEvent release(QEvent::MouseButtonRelease, point, edit->viewport()->mapToGlobal(point), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &release);
    }
    // A text file written to the test folder, then chosen by the next file dialog of the page.
    void OfferTextFile(const char* name, const QByteArray& content)
    {
        m_offeredFile = QDir(m_dir).filePath(QString::fromLatin1(name));
        QFile out(m_offeredFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
        m_align->m_chooseFile = [this](bool, const QString&) { return m_offeredFile; };
    }
    QString m_offeredFile;
    // Word mode (1512) with "Segment" (1515) ticked, the fake recogniser as the outside tool.
    void ChooseWordModeSegment()
    {
        m_align->m_strRecogniserCommand =
            QStringLiteral("python3 ") + kRecogniserTools + QStringLiteral("/fake_recogniser.py");
        m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1512"))->click();
        ASSERT_EQ(m_align->m_bWhisperWord, 1);
        auto* segment = m_align->findChild<QCheckBox*>(QStringLiteral("IDC_1515"));
        ASSERT_NE(segment, nullptr);
        if (!segment->isChecked())
            segment->click();
        ASSERT_EQ(m_align->m_bSegmentBySegment, 1);
    }
    // Transcribe (3167) with the fake recogniser answering; Yes to transcribing layer 1's stretches
    // in its place.
    void TranscribeWithFakeRecogniser()
    {
        qputenv("FAKE_RECOGNISER", "ok");
        qv::MessageLog::Clear();
        qv::MessageLog::QueueAnswer(qv::IDYES);
        ClickWith(m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_3167")), Qt::NoModifier);
        qunsetenv("FAKE_RECOGNISER");
    }

public:
    CPageAlign* m_align = nullptr;
};

// The band the text window takes at the first entry: the analysis pane's top fifth (where its Fo
// curve, scaled to two and a half times the mean Fo, reaches only above twice the mean), or the
// least height of the window's controls and a line of text when the pane is small.
static int TopBandHeight(int paneHeight, const QWidget& window)
{
    return std::max(paneHeight / 5, window.minimumSizeHint().height());
}

TEST_F(AlignPage, EnteringPlacesTheTextWindowOverThePanesTopBandAndLeavesThePointer)
{
    const QRect pane(View().mapToGlobal(QPoint(0, 0)), View().size());
    const QRect window = m_align->m_pTextWindow->geometry();
    EXPECT_EQ(window.topLeft(), pane.topLeft());
    EXPECT_EQ(window.height(), TopBandHeight(pane.height(), *m_align->m_pTextWindow));
    // In a large frame the lower three quarters of the pane (the Fo curve around its mean, the
    // waveform, the intensity) stay uncovered.
    m_frame->resize(1500, 1000);
    for (int k = 0; k < 5; ++k)
        QApplication::processEvents();
    const QRect grown(View().mapToGlobal(QPoint(0, 0)), View().size());
    EXPECT_EQ(m_align->m_pTextWindow->geometry().height(), TopBandHeight(grown.height(), *m_align->m_pTextWindow));
    EXPECT_LT(m_align->m_pTextWindow->geometry().bottom(), grown.top() + grown.height() / 4);
    EXPECT_TRUE(m_align->m_pTextWindow->isVisible());
    EXPECT_EQ(m_align->m_pTextWindow->windowTitle(), QStringLiteral("Aligned Text LTR"));
    // Files for the outside scripts go through the user's private folder.
    EXPECT_EQ(m_align->m_strTempFolder, qv::PrivateTempDir());
    // Field 1258 shows the first shown time, and follows the layer pane's scrolling.
    EXPECT_EQ(Field(m_align, CPageAlign::IDC_FIRST_TIME), CQuavelonDocFormats::FormatClockTime(0, false));
    Layers().SetDisplayRange(int(kRate / 2), int(kRate * 3 / 4));
    QApplication::processEvents();
    EXPECT_EQ(Field(m_align, CPageAlign::IDC_FIRST_TIME),
              CQuavelonDocFormats::FormatClockTime(Layers().m_nFirstSample * 1000 / kRate, false));
    EXPECT_NE(Layers().m_nFirstSample, 0u);
}

// File > Open of the text window (its Ctrl+O command) with another page in front: the text is
// loaded and the Align page, whose text it is, comes to the front with the window showing it.
TEST_F(AlignPage, OpeningATextFromTheTextWindowBringsTheAlignPageToTheFront)
{
    OfferTextFile("opened.txt", "one two three four");
    if (HasFatalFailure())
        return;
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    ASSERT_EQ(m_frame->GetActivePageIndex(), PAGE_PLAY);
    auto* open = m_align->m_pTextWindow->findChild<QAction*>(QStringLiteral("OpenText"));
    ASSERT_NE(open, nullptr);
    open->trigger();
    QApplication::processEvents();
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_ALIGN);
    EXPECT_TRUE(m_align->m_pTextWindow->isVisible());
    EXPECT_EQ(m_align->m_pTextWindow->Text(), QStringLiteral("one two three four "));
    EXPECT_EQ(m_align->m_bTextLoaded, 1);
    // Cancelled: the page in front stays.
    m_frame->SetActivePage(PAGE_PLAY);
    m_align->m_chooseFile = [](bool, const QString&) { return QString(); };
    open->trigger();
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_PLAY);
}

// The text window placed over the analysis pane follows it when the pane changes size (the main
// window made smaller and larger again, as a restore and a maximise do): it stays over the pane's
// top band and never ends up over the waveform of a grown pane, nor over the whole of a small
// one. Once the user moves it, it stays put.
TEST_F(AlignPage, TheTextWindowFollowsThePaneItWasPlacedOver)
{
    const auto upperHalf = [this] {
        const QRect pane(View().mapToGlobal(QPoint(0, 0)), View().size());
        return QRect(pane.left(), pane.top(), std::max(pane.width(), 200),
                     TopBandHeight(pane.height(), *m_align->m_pTextWindow));
    };
    const auto settle = [] {
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
    };
    ASSERT_EQ(m_align->m_pTextWindow->geometry(), upperHalf());
    const QRect first = m_align->m_pTextWindow->geometry();
    m_frame->resize(1000, 600);
    settle();
    ASSERT_NE(upperHalf(), first) << "the pane did not change size";
    EXPECT_EQ(m_align->m_pTextWindow->geometry(), upperHalf());
    m_frame->resize(1400, 900);
    settle();
    EXPECT_EQ(m_align->m_pTextWindow->geometry(), upperHalf());
    // A small (tiled) window: the window keeps to its least height at the pane's top.
    m_frame->resize(700, 380);
    settle();
    EXPECT_EQ(m_align->m_pTextWindow->geometry(), upperHalf());
    m_frame->resize(1400, 900);
    settle();
    // "Up" (1933) puts it over the whole pane, and there it stays too.
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1933"))->click();
    settle();
    const auto wholePane = [this] { return QRect(View().mapToGlobal(QPoint(0, 0)), View().size()); };
    EXPECT_EQ(m_align->m_pTextWindow->geometry(), wholePane());
    m_frame->resize(1100, 700);
    settle();
    EXPECT_EQ(m_align->m_pTextWindow->geometry(), wholePane());
    // Put somewhere else by the user: the pane's changes no longer move it.
    const QRect own(wholePane().left() + 40, wholePane().top() + 30, 300, 150);
    m_align->m_pTextWindow->setGeometry(own);
    settle();
    m_frame->resize(1400, 900);
    settle();
    EXPECT_EQ(m_align->m_pTextWindow->geometry(), own);
}

TEST_F(AlignPage, PlacementsPutTheWindowWhereTheyName)
{
    const QRect frame = m_frame->frameGeometry();
    struct Case {
        int placement;
        QRect rect;
    };
    const Case cases[] = {
        {CPageAlign::PLACE_LEFT, QRect(frame.left() - 350, frame.top(), 350, frame.height())},
        {CPageAlign::PLACE_UP, QRect(View().mapToGlobal(QPoint(0, 0)), View().size())},
        {CPageAlign::PLACE_DOWN, QRect(Layers().mapToGlobal(QPoint(0, 0)), Layers().size())},
        {CPageAlign::PLACE_UNDER, QRect(frame.left(), frame.bottom() + 1, frame.width(), 350)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        auto* radio = m_align->findChild<QAbstractButton*>(
            QStringLiteral("IDC_%1").arg(CPageAlign::IDC_PLACE_LEFT + c.placement));
        ASSERT_NE(radio, nullptr);
        radio->click();
        EXPECT_EQ(m_align->m_nTextWindowPlacement, c.placement);
        EXPECT_EQ(m_align->m_pTextWindow->geometry(), c.rect);
        EXPECT_TRUE(m_align->m_pTextWindow->isVisible());
    }
    auto radio = [&](int placement) {
        return m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CPageAlign::IDC_PLACE_LEFT + placement));
    };
    // Free leaves the window where it is.
    const QRect before = m_align->m_pTextWindow->geometry();
    radio(CPageAlign::PLACE_FREE)->click();
    EXPECT_EQ(m_align->m_nTextWindowPlacement, CPageAlign::PLACE_FREE);
    EXPECT_EQ(m_align->m_pTextWindow->geometry(), before);
    // Up hides the segment from the upper pane (the window covers it), Down shows it there and keeps
    // the state it had, and Left gives that state back, which check 1482 shows.
    auto* upper = m_align->findChild<QCheckBox*>(QStringLiteral("IDC_1482"));
    ASSERT_NE(upper, nullptr);
    radio(CPageAlign::PLACE_UP)->click();
    EXPECT_EQ(Layers().m_bRefresh, 0);
    radio(CPageAlign::PLACE_DOWN)->click();
    EXPECT_EQ(Layers().m_bRefresh, 1);
    radio(CPageAlign::PLACE_LEFT)->click();
    EXPECT_EQ(Layers().m_bRefresh, 0);
    EXPECT_FALSE(upper->isChecked());
    // Leaving and entering the page again keeps the placement the page was left with.
    m_frame->SetActivePage(PAGE_PLAY);
    EXPECT_FALSE(m_align->m_pTextWindow->isVisible());
    m_frame->SetActivePage(PAGE_ALIGN);
    EXPECT_EQ(m_align->m_nTextWindowPlacement, CPageAlign::PLACE_LEFT);
    EXPECT_TRUE(radio(CPageAlign::PLACE_LEFT)->isChecked());
    EXPECT_TRUE(m_align->m_pTextWindow->isVisible());
}

TEST_F(AlignPage, PlaybackSpeedStaysInRangeAndKaraokeGivesItBack)
{
    struct Case {
        int from, delta, to;
    };
    const Case cases[] = {{100, 5, 105}, {100, -5, 95}, {198, 5, 200}, {17, -5, 15}, {15, -100, 15}, {200, 1000, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " + " << c.delta);
        m_align->SetPlaybackSpeed(c.from);
        m_align->ChangePlaybackSpeed(c.delta);
        EXPECT_EQ(m_align->m_nPlaybackSpeed, c.to);
    }
    m_align->SetPlaybackSpeed(60);
    m_align->SetKaraoke(true);
    EXPECT_EQ(m_align->m_nPlaybackSpeed, 100);
    EXPECT_EQ(m_align->m_pTextWindow->Edit()->palette().color(QPalette::Base), QColor(228, 228, 255));
    m_align->SetKaraoke(false);
    EXPECT_EQ(m_align->m_nPlaybackSpeed, 60);
    EXPECT_EQ(m_align->m_pTextWindow->Edit()->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(m_align->findChild<QLabel*>(QStringLiteral("IDC_1263"))->text(), QStringLiteral("Playback speed: 60.%"));
}

TEST_F(AlignPage, KaraokeSelectsTheSegmentHeardOnce)
{
    ThreeWords();
    m_align->ResetKaraokeTracking();
    struct Case {
        int64_t position;
        bool selects;
        QString text;
    };
    const Case cases[] = {
        {500, false, QString()},          // before the first word
        {2000, true, QStringLiteral("one")},
        {3000, false, QStringLiteral("one")}, // still in the word shown
        {4000, false, QStringLiteral("one")}, // its end belongs to it
        {4001, true, QStringLiteral(" two")},
        {9000, true, QStringLiteral(" three")},
        {9600, false, QStringLiteral(" three")}, // after the last word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(m_align->TrackPlaybackInText(c.position), c.selects);
        EXPECT_EQ(Selected(), c.text);
    }
    EXPECT_EQ(Field(m_align, CPageAlign::IDC_RANK), QStringLiteral("3 "));
    EXPECT_EQ(Field(m_align, CPageAlign::IDC_SECTION), QStringLiteral("3 "));
    EXPECT_DOUBLE_EQ(m_align->m_dLastShownEnd, 0.95);
    // A layer without the Rank flag takes no part.
    m_align->ResetKaraokeTracking();
    Layers().m_layers[0].Rank = 0;
    EXPECT_FALSE(m_align->TrackPlaybackInText(2000));
}

TEST_F(AlignPage, KaraokePlaybackOnTheFileDeviceWalksThroughTheWords)
{
    ThreeWords();
    m_align->SetKaraoke(true);
    // What the text window selects while the sound plays, in order, each change once: every change of
    // the selection is seen, however busy the machine (a timer polling it can miss a short word).
    QStringList seen;
    const QMetaObject::Connection watch =
        QObject::connect(m_align->m_pTextWindow->Edit(), &QTextEdit::selectionChanged, [&] {
            const QString s = Selected();
            if (!s.isEmpty() && (seen.isEmpty() || seen.back() != s))
                seen << s;
        });
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1261"))->click();
    QObject::disconnect(watch);
    QApplication::processEvents();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("one"), QStringLiteral(" two"), QStringLiteral(" three")}));
}

TEST_F(AlignPage, PlayTurnsRankOffAndReenteringKeepsTheScrollAndTheUnmodifiedText)
{
    ThreeWords();
    auto* rank =
        m_align->m_pTextWindow->findChild<QCheckBox*>(QStringLiteral("IDC_%1").arg(CAlignDialog::IDC_RANK));
    ASSERT_NE(rank, nullptr);
    rank->setChecked(true);
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1261"))->click();
    QApplication::processEvents();
    EXPECT_FALSE(rank->isChecked());
    EXPECT_EQ(m_align->m_pTextWindow->m_bRank, 0);

    // A key in the concordance box is searched again at entry without marking the text modified.
    auto* key =
        m_align->m_pTextWindow->findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(CAlignDialog::IDC_KEY));
    ASSERT_NE(key, nullptr);
    key->setText(QStringLiteral("two"));
    m_align->m_pTextWindow->Edit()->document()->setModified(false);
    m_frame->SetActivePage(PAGE_PLAY);
    m_frame->SetActivePage(PAGE_ALIGN);
    QApplication::processEvents();
    EXPECT_EQ(m_align->m_pTextWindow->m_bHitFound, 1);
    EXPECT_FALSE(m_align->m_pTextWindow->Edit()->document()->isModified());

    // The segment a selection showed in the layer pane is selected again at the next entry (with no
    // key to search, which would put the caret on the text's start).
    key->clear();
    CAlignEdit* edit = m_align->m_pTextWindow->Edit();
    const int two = int(edit->toPlainText().indexOf(QStringLiteral("two")));
    edit->SelectTimeOfTextRange(two, two + 2);
    EXPECT_EQ(edit->m_nShownGroup, 0);
    EXPECT_EQ(edit->m_nShownSegment, 1);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(0);
    edit->setTextCursor(cursor);
    m_frame->SetActivePage(PAGE_PLAY);
    m_frame->SetActivePage(PAGE_ALIGN);
    QApplication::processEvents();
    EXPECT_EQ(Selected().trimmed(), QStringLiteral("two"));
}

TEST_F(AlignPage, RegularMarkersCutTheCurrentLayerEveryStep)
{
    Layers().m_nCurrentLayer = 2;
    auto* step = m_align->findChild<QLineEdit*>(QStringLiteral("IDC_1703"));
    ASSERT_NE(step, nullptr);
    // A step outside 5..1000 ms is refused before anything changes.
    for (const char* text : {"0", "4", "1001", "abc", ""}) {
        SCOPED_TRACE(text);
        qv::MessageLog::Clear();
        step->setText(QString::fromLatin1(text));
        m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CPageAlign::IDC_SET_MARKERS))->click();
        EXPECT_EQ(qv::MessageLog::Messages(), QStringList{QStringLiteral("Please enter an integer between 5 and 1000.")});
        EXPECT_TRUE(Doc().m_audio.LayerTables[2].IsEmpty());
    }
    // 100 ms on one second: nine boundaries, none at 0 or at the end.
    step->setText(QStringLiteral("100"));
    qv::MessageLog::Clear();
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CPageAlign::IDC_SET_MARKERS))->click();
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
    const CLayerTable& table = Doc().m_audio.LayerTables[2];
    ASSERT_EQ(table.GetSize(), 10);
    EXPECT_EQ(table[0].start, QStringLiteral("0.000"));
    for (int i = 1; i < 10; ++i) {
        SCOPED_TRACE(i);
        // (i x 1000 + 2) samples at 10 kHz: the texts keep whole milliseconds.
        EXPECT_EQ(table[i].start, QStringLiteral("0.%1").arg(i * 100, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(table[i - 1].end, table[i].start);
    }
    EXPECT_EQ(table[9].end, QStringLiteral("1.000"));
}

TEST_F(AlignPage, TickingOnTheFlyAsksBeforeClearingAndKeepsAnUndo)
{
    ThreeWords();
    const CLayerTable before = Doc().m_audio.LayerTables[0];
    auto* box = m_align->findChild<QCheckBox*>(QStringLiteral("IDC_1493"));
    ASSERT_NE(box, nullptr);
    // No: nothing changes and the box stays unticked.
    qv::MessageLog::QueueAnswer(qv::IDNO);
    box->click();
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(m_align->m_bOnTheFly, 0);
    EXPECT_EQ(Doc().m_audio.LayerTables[0], before);
    EXPECT_FALSE(g_AlignedText.isEmpty());
    // Yes: layers and text are cleared, and Undo brings the layers back.
    qv::MessageLog::QueueAnswer(qv::IDYES);
    box->click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(m_align->m_bOnTheFly, 1);
    EXPECT_TRUE(Doc().m_audio.LayerTables[0].IsEmpty());
    EXPECT_TRUE(g_AlignedText.isEmpty());
    Layers().UndoLayerEdit();
    EXPECT_EQ(Doc().m_audio.LayerTables[0].GetSize(), before.GetSize());
    // With nothing to lose no question is asked.
    box->click();
    Doc().m_audio.ClearAllLayers();
    qv::MessageLog::Clear();
    box->click();
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
    EXPECT_EQ(m_align->m_bOnTheFly, 1);
}

TEST_F(AlignPage, ClearKeepsTheLayersForUndo)
{
    ThreeWords();
    const CLayerTable before = Doc().m_audio.LayerTables[0];
    auto* clear = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1265"));
    ASSERT_NE(clear, nullptr);
    clear->click();
    EXPECT_TRUE(Doc().m_audio.LayerTables[0].IsEmpty());
    // The separators of the text became blanks.
    EXPECT_FALSE(g_AlignedText.contains(CAlignedText::kSeparator));
    // Clear pressed a second time on empty layers: Undo still brings back the layers of the first.
    clear->click();
    Layers().UndoLayerEdit();
    EXPECT_EQ(Doc().m_audio.LayerTables[0], before);

    // With "Concat." ticked on the Load/Save page, Clear keeps the layers; the text loses its
    // separators all the same.
    ThreeWords();
    const CLayerTable concatenated = Doc().m_audio.LayerTables[0];
    ASSERT_TRUE(m_align->m_pTextWindow->Text().contains(CAlignedText::kSeparator));
    auto* transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    ASSERT_NE(transfer, nullptr);
    m_frame->SetActivePage(PAGE_TRANSFER);
    auto* concat = transfer->findChild<QAbstractButton*>(QStringLiteral("IDC_1880"));
    ASSERT_NE(concat, nullptr);
    if (!concat->isChecked())
        concat->click();
    ASSERT_EQ(transfer->m_bConcatenate, 1);
    m_frame->SetActivePage(PAGE_ALIGN);
    clear->click();
    concat->click();
    EXPECT_EQ(transfer->m_bConcatenate, 0);
    EXPECT_EQ(Doc().m_audio.LayerTables[0], concatenated);
    EXPECT_FALSE(m_align->m_pTextWindow->Text().contains(CAlignedText::kSeparator))
        << m_align->m_pTextWindow->Text().toStdString();
}

// Rank (1768) ticked, then Clear (1265): the numbers leave the text and the box is unticked with them.
TEST_F(AlignPage, ClearUnticksTheNumberingBox)
{
    ThreeWords();
    auto* rank = m_align->m_pTextWindow->findChild<QAbstractButton*>(QStringLiteral("IDC_1768"));
    ASSERT_NE(rank, nullptr);
    rank->click();
    ASSERT_TRUE(rank->isChecked());
    ASSERT_TRUE(m_align->m_pTextWindow->Text().contains(QStringLiteral("[2]")));
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1265"))->click();
    EXPECT_FALSE(m_align->m_pTextWindow->Text().contains(QStringLiteral("[2]")))
        << m_align->m_pTextWindow->Text().toStdString();
    EXPECT_FALSE(rank->isChecked());
    EXPECT_EQ(m_align->m_pTextWindow->m_bRank, 0);
    EXPECT_FALSE(m_align->SegmentNumbersShown());
    EXPECT_EQ(m_align->m_bLabelExisting, 0);
}

TEST_F(AlignPage, OneClickClosesTheWordsSinceTheLastSeparator)
{
    m_align->m_pTextWindow->SetText(QStringLiteral("one$ two$ three four"));
    m_align->RereadAlignedText();
    m_align->m_nLastSeparator = 0;
    m_align->m_nSegmentStart = 1000;
    View().m_nPlayCursor = 1300;
    // The click falls inside "three": its separator goes after the word.
    m_align->InsertSeparatorDuringPlayback(12);
    EXPECT_EQ(g_AlignedText, QStringLiteral("one$ two$ three$four"));
    const CLayerTable& table = Doc().m_audio.LayerTables[0];
    ASSERT_EQ(table.GetSize(), 3);
    const char* expected[][3] = {{"one", "0.100", "0.110"}, {"two", "0.110", "0.123"}, {"three", "0.123", "0.130"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].text, QString::fromLatin1(expected[i][0]));
        EXPECT_EQ(table[i].start, QString::fromLatin1(expected[i][1]));
        EXPECT_EQ(table[i].end, QString::fromLatin1(expected[i][2]));
    }
    EXPECT_EQ(m_align->m_nSegmentStart, 1300);
    EXPECT_EQ(m_align->m_nLastSeparator, 16);
    // A click before the last separator changes nothing.
    m_align->InsertSeparatorDuringPlayback(2);
    EXPECT_EQ(table.GetSize(), 3);
}

TEST_F(AlignPage, KeysCloseNumberedSegmentsAndTheFirstStartsAt50ms)
{
    // "Transcribe on the fly" (1493) ticked on an empty document, then Return twice in the text
    // window while Play (1261) plays the sound: each Return closes a segment of layer 0 at the play
    // cursor.
    Doc().m_audio.ClearAllLayers();
    auto* box = m_align->findChild<QCheckBox*>(QStringLiteral("IDC_1493"));
    ASSERT_NE(box, nullptr);
    box->click();
    ASSERT_TRUE(box->isChecked());
    ASSERT_EQ(m_align->m_bOnTheFly, 1);
    CAlignEdit* edit = m_align->m_pTextWindow->Edit();
    std::vector<int64_t> pressedAt;
    PlayWhile(m_align, View(), [&](int64_t cursor) {
        if (cursor >= (pressedAt.empty() ? 3000 : 6000)) {
            pressedAt.push_back(cursor);
            PressKey(edit, Qt::Key_Return);
        }
        return pressedAt.size() == 2;
    });
    ASSERT_EQ(pressedAt.size(), 2u);
    const CLayerTable& table = Doc().m_audio.LayerTables[0];
    ASSERT_EQ(table.GetSize(), 2);
    EXPECT_EQ(table[0].text, QStringLiteral("T0001"));
    EXPECT_EQ(table[0].start, QStringLiteral("0.050"));
    EXPECT_EQ(table[0].end, SecondsToTimeText(double(pressedAt[0]) / kRate));
    EXPECT_EQ(table[1].text, QStringLiteral("T0002"));
    EXPECT_EQ(table[1].start, table[0].end);
    EXPECT_EQ(table[1].end, SecondsToTimeText(double(pressedAt[1]) / kRate));
    // Each Return also does what Return does in the text: it breaks the line at the caret, which
    // stands before the blank that follows the new label.
    EXPECT_EQ(g_AlignedText, QStringLiteral("T0001$\n T0002$\n "));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("T0001$\n T0002$\n "));
    // With the labelling counter at 0, "Erase last separator" (1268) only makes it a blank: the
    // segment stays.
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1268"))->click();
    EXPECT_EQ(table.GetSize(), 2);
    EXPECT_EQ(g_AlignedText, QStringLiteral("T0001$\n T0002 \n "));
}

// In a labelling run each click labels the next segment of layer 1; a click after the last segment
// has its label (a second quick click on a later word, while the run still waits) changes nothing:
// neither the layer nor the counter nor the text.
TEST_F(AlignPage, LabellingPastTheLastSegmentChangesNothing)
{
    StartLabellingRun();
    if (HasFatalFailure())
        return;
    const CLayerTable& layer = Doc().m_audio.LayerTables[0];
    TypeAtTheEnd(QStringLiteral(" alpha beta gamma"));
    CAlignEdit* edit = m_align->m_pTextWindow->Edit();
    int clicks = 0;
    int counterAfterLast = -1;
    bool runWaiting = false;
    CLayerTable labelled;
    QString shown;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const int64_t cursor = View().m_nPlayCursor;
        if (clicks == 0 && cursor > 2000 && cursor < 8000) {
            ++clicks;
            ReleaseOnWord(QStringLiteral("alpha"));
        } else if (clicks == 1 && cursor > 11000 && cursor < 17000) {
            ++clicks;
            ReleaseOnWord(QStringLiteral("beta"));
            labelled = layer;
            shown = edit->toPlainText();
            counterAfterLast = m_align->m_nLabelCounter;
            runWaiting = m_align->m_bLabelling;
            ReleaseOnWord(QStringLiteral("gamma"));
        }
    });
    watch.start();
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CPageAlign::IDC_PLAY))->click();
    watch.stop();
    ASSERT_EQ(clicks, 2);
    // Within the layer the click labels the next segment.
    EXPECT_EQ(labelled[0].text, QStringLiteral("alpha"));
    EXPECT_EQ(labelled[1].text, QStringLiteral("beta"));
    EXPECT_EQ(counterAfterLast, 2);
    EXPECT_TRUE(runWaiting) << "the click past the last segment came while the run still took clicks";
    EXPECT_EQ(layer, labelled);
    EXPECT_EQ(m_align->m_nLabelCounter, 2);
    EXPECT_EQ(edit->toPlainText(), shown);
}

TEST_F(AlignPage, TheLabellingRunEndsWhenTheUserTurnsElsewhere)
{
    struct Case {
        const char* name;
        std::function<void(AlignPage&)> act;
    };
    const Case cases[] = {
        {"click in the main frame",
         [](AlignPage& t) {
             QWidget* target = t.m_frame.get();
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)),
                               Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(target, &press);
         }},
        {"Stop",
         [](AlignPage& t) {
             t.m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CPageAlign::IDC_STOP))->click();
         }},
        {"another page", [](AlignPage& t) { t.m_frame->SetActivePage(PAGE_PLAY); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartLabellingRun();
        if (HasFatalFailure())
            return;
        const int64_t firstEnd = qRound64(ReadTimeText(Doc().m_audio.LayerTables[0][0].end) * kRate);
        // The furthest the play cursor got: the run stops before the second segment plays.
        int64_t furthest = -1;
        bool acted = false;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            furthest = std::max(furthest, View().m_nPlayCursor);
            if (!acted && View().m_nPlayCursor > 1500) {
                acted = true;
                c.act(*this);
            }
        });
        watch.start();
        m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CPageAlign::IDC_PLAY))->click();
        watch.stop();
        EXPECT_TRUE(acted);
        EXPECT_FALSE(m_align->m_bLabelling);
        EXPECT_EQ(m_align->m_nLabelCounter, 0);
        EXPECT_LE(furthest, firstEnd);
    }
}

TEST_F(AlignPage, TheEightGroupsFoldTheirControls)
{
    struct Case {
        int toggle;
        const char* caption;
        int inside; // a control of the group
    };
    const Case cases[] = {
        {2549, "Load & save aligned files", 1257},
        {2551, "(Re)generate text", 1269},
        {2560, "Align on the fly", 1493},
        {2554, "Transcribe with Whisper(X)", 3167},
        {2556, "Translate with Google or DeepL", 3169},
        {2558, "Concordancer key word", 2494},
        {2561, "Annotate from Lexique3", 2037},
        {2563, "Show/Hide Text and Concordancer windows", 1507},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        auto* toggle = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(c.toggle));
        auto* control = m_align->findChild<QWidget*>(QStringLiteral("IDC_%1").arg(c.inside));
        ASSERT_NE(toggle, nullptr);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(QString(toggle->text()).replace(QStringLiteral("&&"), QStringLiteral("&")), QString::fromUtf8(c.caption));
        toggle->setChecked(true);
        EXPECT_TRUE(control->isVisible());
        toggle->setChecked(false);
        EXPECT_FALSE(control->isVisible());
    }
}

// "Auto" (1596) draws the spectral change curve of the selection over the curves and marks both ends
// of the selection with a free mark; the layers and the text stay as they were.
TEST_F(AlignPage, AutoDrawsTheSpectralChangeCurveOfTheSelection)
{
    ThreeWords();
    const CLayerBank before = Doc().m_audio.LayerTables;
    const QString text = g_AlignedText;
    const size_t marks = Doc().m_audio.SegmentationMarks.size();
    qv::MessageLog::Clear();
    auto* button = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1596"));
    ASSERT_NE(button, nullptr);
    button->setEnabled(true);
    button->click();
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
    EXPECT_FALSE(View().m_featureArrays[0].empty());
    ASSERT_EQ(Doc().m_audio.SegmentationMarks.size(), marks + 2);
    EXPECT_EQ(Doc().m_audio.SegmentationMarks.front().layer, -1);
    // The curve's points step by 64 samples from the start of the range.
    if (View().m_featureArrays[0].size() > 1)
        EXPECT_EQ(View().m_featureArrays[0][1].Sample - View().m_featureArrays[0][0].Sample, 64);
    EXPECT_EQ(Doc().m_audio.LayerTables, before);
    EXPECT_EQ(g_AlignedText, text);
}

TEST_F(AlignPage, GenerateTextAsksBeforeErasingCommentsAndKeepsTheUnalignedTail)
{
    ThreeWords();
    // A comment in the text: No leaves it as it is.
    const QString commented = g_AlignedText + QStringLiteral(" [noise]");
    m_align->m_pTextWindow->SetText(commented);
    m_align->RereadAlignedText();
    qv::MessageLog::QueueAnswer(qv::IDNO);
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1272"))->click();
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_EQ(m_align->m_pTextWindow->Text(), commented);
    // Yes: the text of the layers again.
    qv::MessageLog::QueueAnswer(qv::IDYES);
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1272"))->click();
    const QString built = m_align->m_pTextWindow->Text();
    EXPECT_FALSE(built.contains(QStringLiteral("noise")));
    EXPECT_TRUE(built.contains(QStringLiteral("three$")));
    // A text typed in the window (no text file loaded) keeps nothing after its last aligned word; a
    // loaded text keeps what follows it.
    for (int loaded : {0, 1}) {
        SCOPED_TRACE(loaded);
        if (loaded) {
            ASSERT_NO_FATAL_FAILURE(OfferTextFile("five.txt", "one two three four five"));
            m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1257"))->click(); // text "Load"
            ASSERT_TRUE(m_align->m_pTextWindow->Text().startsWith(QStringLiteral("one two three four five")))
                << m_align->m_pTextWindow->Text().toStdString();
        } else {
            m_frame->SetActivePage(PAGE_PLAY);
            m_frame->SetActivePage(PAGE_ALIGN);
            QApplication::processEvents();
            m_align->m_pTextWindow->SetText(QStringLiteral("one two three four five"));
        }
        qv::MessageLog::Clear();
        m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1272"))->click(); // "Generate text"
        const QString text = m_align->m_pTextWindow->Text();
        EXPECT_TRUE(text.startsWith(built)) << text.toStdString();
        EXPECT_EQ(text.trimmed().endsWith(QStringLiteral("four five")), loaded == 1) << text.toStdString();
        EXPECT_EQ(g_AlignedText, CAlignedText::RereadForm(text));
    }
    // The layers keep every segment, the pauses too.
    EXPECT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 3);
}

TEST_F(AlignPage, IntertextAsksBeforeReplacingTheText)
{
    ThreeWords();
    const QString text = m_align->m_pTextWindow->Text();
    auto* button = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1274"));
    qv::MessageLog::QueueAnswer(qv::IDNO);
    button->click();
    EXPECT_EQ(m_align->m_pTextWindow->Text(), text);
    qv::MessageLog::QueueAnswer(qv::IDYES);
    button->click();
    EXPECT_EQ(m_align->m_pTextWindow->Text(), QStringLiteral("\n\n"));
    EXPECT_EQ(m_align->m_strTextBackup, text);
    EXPECT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 3);
}

TEST_F(AlignPage, RightToLeftMakesTheWindowAgainWithItsText)
{
    ThreeWords();
    const QString text = m_align->m_pTextWindow->Text();
    auto* rtl = m_align->findChild<QCheckBox*>(QStringLiteral("IDC_1495"));
    auto* chinese = m_align->findChild<QCheckBox*>(QStringLiteral("IDC_1494"));
    ASSERT_NE(rtl, nullptr);
    struct Case {
        bool on;
        const char* title;
    } cases[] = {{true, "Aligned Text RTL"}, {false, "Aligned Text LTR"}, {true, "Aligned Text RTL"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        rtl->setChecked(c.on);
        ASSERT_NE(m_align->m_pTextWindow, nullptr);
        EXPECT_EQ(m_align->m_pTextWindow->windowTitle(), QString::fromLatin1(c.title));
        EXPECT_EQ(m_align->m_pTextWindow->Edit()->layoutDirection(), c.on ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(m_align->m_pTextWindow->Text(), text);
        EXPECT_TRUE(m_align->m_pTextWindow->isVisible());
        EXPECT_EQ(View().m_bRightToLeft, c.on ? 1 : 0);
        EXPECT_EQ(chinese->isEnabled(), !c.on);
        // The new window's keys still reach the page: it reads the state the Transcribe and Align
        // radios (1939, 1940) set.
        m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1939"))->click();
        EXPECT_TRUE(m_align->m_pTextWindow->Edit()->OnTheFly());
        m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1940"))->click();
        EXPECT_FALSE(m_align->m_pTextWindow->Edit()->OnTheFly());
    }
    rtl->setChecked(false);
}

TEST_F(AlignPage, ModesSetTheOnTheFlyStateTheTextWindowReads)
{
    auto* edit = m_align->m_pTextWindow->Edit();
    auto* message = m_align->findChild<QTextEdit*>(QStringLiteral("IDC_1950"));
    ASSERT_NE(message, nullptr);
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1939"))->click();
    EXPECT_EQ(m_align->m_bOnTheFly, 1);
    EXPECT_TRUE(edit->OnTheFly());
    EXPECT_TRUE(message->toPlainText().startsWith(QStringLiteral("Transcribe mode")));
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1940"))->click();
    EXPECT_EQ(m_align->m_bOnTheFly, 0);
    EXPECT_FALSE(edit->OnTheFly());
    EXPECT_TRUE(message->toPlainText().startsWith(QStringLiteral("Align mode")));
    // The message area follows the frame's height.
    m_align->ResizeControls(message->geometry().top() + 400);
    EXPECT_EQ(message->height(), 280);
}

TEST_F(AlignPage, ShiftFunctionKeyMovesTheSegmentAfterTheCaretToItsRow)
{
    ThreeWords();
    Layers().m_nFirstShownLayer = 0;
    // Transcribe mode (1939): on the fly without clearing anything.
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1939"))->click();
    ASSERT_EQ(m_align->m_bOnTheFly, 1);
    ASSERT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 3);
    CAlignEdit* edit = m_align->m_pTextWindow->Edit();
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(int(g_AlignedText.indexOf(QStringLiteral("two"))));
    edit->setTextCursor(cursor);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_F3, Qt::ShiftModifier);
    QApplication::sendEvent(edit, &key);
    ASSERT_EQ(Doc().m_audio.LayerTables[1].GetSize(), 1);
    EXPECT_EQ(Doc().m_audio.LayerTables[1][0].text, QStringLiteral("two"));
    EXPECT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 2);
    // The layers' Undo brings the segment back.
    Layers().UndoLayerEdit();
    EXPECT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 3);
}

TEST_F(AlignPage, ASelectionCitesItsSegmentAndLeavesTheClipboard)
{
    ThreeWords();
    QApplication::clipboard()->setText(QStringLiteral("mine"));
    const int two = int(g_AlignedText.indexOf(QStringLiteral("two")));
    m_align->m_pTextWindow->Edit()->SelectTimeOfTextRange(two, two + 3);
    ASSERT_NE(m_align->m_pConcordanceWindow, nullptr);
    const QString citation = QStringLiteral(" {%1-%2})\n").arg(CQuavelonDocFormats::FormatClockTime(400, false),
                                                                 CQuavelonDocFormats::FormatClockTime(700, false));
    EXPECT_EQ(m_align->m_pConcordanceWindow->CitationText(), citation);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("mine"));
    // Copy puts the citations there.
    m_align->m_pConcordanceWindow->findChild<QAbstractButton*>(QStringLiteral("IDC_2166"))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), citation);
}

TEST_F(AlignPage, KeyWordsLineBreakRunsTheSearchOnceAndTheConcordanceToggleKeepsItsState)
{
    auto* keys = m_align->findChild<QTextEdit*>(QStringLiteral("IDC_2493"));
    ASSERT_NE(keys, nullptr);
    // The search runs in the concordancer; with no database held it asks for a corpus file first
    // (cancelled here), then lists nothing.
    m_chosen.clear();
    AnswerFileDialogsWithChosen();
    keys->setPlainText(QStringLiteral("maison\n"));
    QApplication::processEvents();
    EXPECT_EQ(keys->toPlainText(), QStringLiteral("maison"));
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
    ASSERT_FALSE(m_requests.empty());
    EXPECT_FALSE(m_requests.back().save) << "the corpus file of a new database";
    // Ctrl on "QRF" empties the box.
    auto* qrf = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CPageAlign::IDC_QRF));
    ASSERT_NE(qrf, nullptr);
    ClickWith(qrf, Qt::ControlModifier);
    LetGoOfCtrl(qrf);
    EXPECT_TRUE(keys->toPlainText().isEmpty());
    auto* show = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1508"));
    show->click();
    EXPECT_TRUE(m_align->m_pConcordanceWindow->isVisible());
    EXPECT_EQ(show->text(), QStringLiteral("Hide"));
    m_frame->SetActivePage(PAGE_PLAY);
    EXPECT_FALSE(m_align->m_pConcordanceWindow->isVisible());
    m_frame->SetActivePage(PAGE_ALIGN);
    EXPECT_TRUE(m_align->m_pConcordanceWindow->isVisible());
    show->click();
    EXPECT_FALSE(m_align->m_pConcordanceWindow->isVisible());
}

TEST(AlignPageSettings, DialogicGroupsAndTheMonthlyCount)
{
    struct Split {
        const char* list;
        QStringList groups;
    } splits[] = {{"A;B;", {QStringLiteral("A"), QStringLiteral("B")}},
                  {"A;B;C", {QStringLiteral("A"), QStringLiteral("B")}}, // after the last ';': ignored
                  {"A", {}},
                  {"", {}}};
    for (const Split& c : splits)
        EXPECT_EQ(CPageAlign::SplitDialogicGroups(QString::fromLatin1(c.list)), c.groups) << c.list;
    struct Month {
        int characters, stored, now;
        int charactersAfter, storedAfter;
    } months[] = {{1200, 5, 5, 1200, 5}, {1200, 5, 6, 0, 6}, {1200, 0, 1, 0, 1}};
    for (const Month& c : months) {
        int characters = c.characters, stored = c.stored;
        CPageAlign::RestartMonthlyCount(characters, stored, c.now);
        EXPECT_EQ(characters, c.charactersAfter);
        EXPECT_EQ(stored, c.storedAfter);
    }
}

TEST_F(AlignPage, SelectionSavedAsDataFileIsGatheredBackFromItsFolder)
{
    ThreeWords();
    AnswerFileDialogsWithChosen();
    // Two data files of the whole sound in a folder of their own, and a text file the gathering skips.
    const QString folder = QDir(m_dir).filePath(QStringLiteral("gathered"));
    ASSERT_TRUE(QDir().mkpath(folder));
    View().m_bSelectionActive = 0;
    for (const char* name : {"b.qv2", "a.qv2"}) {
        View().m_nPlayBegin = 0;
        View().m_nPlayEnd = kRate;
        m_chosen = QDir(folder).filePath(QString::fromLatin1(name));
        m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1961"))->click();
        ASSERT_TRUE(QFileInfo::exists(m_chosen)) << name;
        ASSERT_TRUE(QFileInfo::exists(m_chosen.left(m_chosen.size() - 3) + QStringLiteral("wav"))) << name;
    }
    QFile note(QDir(folder).filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("not a data file");
    note.close();
    // "from layer" over layer 0: one line per data file, in name order; the RTF file gets the text.
    const QString rtf = QDir(m_dir).filePath(QStringLiteral("layer0.rtf"));
    std::deque<QString> answers = {QDir(folder).filePath(QStringLiteral("a.qv2")), rtf};
    m_align->m_chooseFile = [&answers](bool, const QString&) {
        const QString answer = answers.empty() ? QString() : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    };
    Doc().SetModifiedFlag(FALSE);
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_2118"))->click();
    EXPECT_EQ(m_align->m_pageEdit->toPlainText().count(QStringLiteral("one two three")), 2);
    QFile saved(rtf);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString body = qv::RtfStore::DecodeFileBytes(saved.readAll());
    EXPECT_EQ(body.count(QStringLiteral("one two three")), 2) << body.toStdString();
    // A cancelled save writes no file and keeps the gathered text in the page.
    QFile::remove(rtf);
    answers = {QDir(folder).filePath(QStringLiteral("a.qv2")), QString()};
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_2118"))->click();
    EXPECT_FALSE(QFileInfo::exists(rtf));
    EXPECT_EQ(m_align->m_pageEdit->toPlainText().count(QStringLiteral("one two three")), 2);
}

// The "Load" buttons of the data-file row: 1960 loads a data file and the Align page stays in front
// with the text window showing the alignment read; 3138 then loads a text file into the window.
TEST_F(AlignPage, DataFileLoadButtonsKeepTheAlignPageInFront)
{
    ThreeWords();
    AnswerFileDialogsWithChosen();
    View().m_bSelectionActive = 0;
    View().m_nPlayBegin = 0;
    View().m_nPlayEnd = kRate;
    const QString data = QDir(m_dir).filePath(QStringLiteral("kept.qv2"));
    m_chosen = data;
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1961"))->click();
    ASSERT_TRUE(QFileInfo::exists(data));
    const QString text = QDir(m_dir).filePath(QStringLiteral("kept.txt"));
    {
        QFile out(text);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("a text of its own\n");
    }
    const struct {
        int button;
        QStringList answers;
        const char* shown;
    } cases[] = {{1960, {data}, "one$ two$ three$"}, {3138, {data, text}, "a text of its own"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Doc().m_audio.ClearAllLayers();
        Doc().SetModifiedFlag(FALSE);
        m_align->SetAlignmentModified(false);
        m_align->ShowTextWindow(false);
        QStringList answers = c.answers;
        m_align->m_chooseFile = [&answers](bool, const QString&) {
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
        m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(c.button))->click();
        QApplication::processEvents();
        EXPECT_TRUE(answers.isEmpty());
        ASSERT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 3) << qv::MessageLog::Messages().join(u'|').toStdString();
        EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_ALIGN);
        EXPECT_TRUE(m_align->m_pTextWindow->isVisible());
        EXPECT_TRUE(m_align->m_pTextWindow->Text().contains(QString::fromLatin1(c.shown)))
            << m_align->m_pTextWindow->Text().toStdString();
    }
}

TEST_F(AlignPage, LayersChangedElsewhereRebuildTheTextAtEntryUnlessSeenThroughTheLayerTab)
{
    ThreeWords();
    m_frame->SetActivePage(PAGE_PLAY);
    m_frame->SetActivePage(PAGE_ALIGN);
    // Nothing changed: the text stays as the window had it.
    EXPECT_TRUE(g_AlignedText.contains(QStringLiteral("one$ two$ three$")));
    // A segment relabelled on another page: the text follows at entry.
    m_frame->SetActivePage(PAGE_PLAY);
    Doc().m_audio.LayerTables[0][1].text = QStringLiteral("deux");
    m_frame->SetActivePage(PAGE_ALIGN);
    EXPECT_TRUE(g_AlignedText.contains(QStringLiteral("deux")));
    EXPECT_FALSE(g_AlignedText.contains(QStringLiteral("two")));
    // "Select text layer" shows the colour page (its Layer tab); what the layers hold then counts
    // as seen, so the text is not built again at the next entry.
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1275"))->click();
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_COLOR);
    Doc().m_audio.LayerTables[0][1].text = QStringLiteral("zwei");
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1275"))->click();
    m_frame->SetActivePage(PAGE_ALIGN);
    EXPECT_FALSE(g_AlignedText.contains(QStringLiteral("zwei")));
}

TEST_F(AlignPage, LockingAModifiedTextAsksToSaveItToItsFile)
{
    ThreeWords();
    auto* lock = m_align->findChild<QCheckBox*>(QStringLiteral("IDC_1480"));
    ASSERT_NE(lock, nullptr);
    const QString path = QDir(m_dir).filePath(QStringLiteral("aligned.txt"));
    Doc().m_strTextFilePath = path;
    QTextDocument* text = m_align->m_pTextWindow->Edit()->document();
    struct Case {
        bool modified;
        int answer;
        bool asked, written;
    };
    for (const Case c : {Case{false, qv::IDYES, false, false}, Case{true, qv::IDNO, true, false},
                         Case{true, qv::IDYES, true, true}}) {
        QFile::remove(path);
        lock->setChecked(false);
        text->setModified(c.modified);
        qv::MessageLog::Clear();
        qv::MessageLog::QueueAnswer(c.answer);
        lock->setChecked(true);
        EXPECT_TRUE(m_align->m_pTextWindow->Edit()->isReadOnly());
        EXPECT_EQ(qv::MessageLog::Messages().contains(QStringLiteral("Save aligned text modifications?")),
                  c.asked)
            << c.modified << c.answer;
        EXPECT_EQ(QFileInfo::exists(path), c.written) << c.modified << c.answer;
    }
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(saved.readAll()).simplified().contains(QStringLiteral("one two three")));
    EXPECT_FALSE(text->isModified());
    lock->setChecked(false);
    EXPECT_FALSE(m_align->m_pTextWindow->Edit()->isReadOnly());
}

TEST_F(AlignPage, SoundAndUpperChecksShowTheLayerPaneFlags)
{
    auto* sound = m_align->findChild<QCheckBox*>(QStringLiteral("IDC_1483"));
    auto* upper = m_align->findChild<QCheckBox*>(QStringLiteral("IDC_1482"));
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(upper, nullptr);
    // "Sound" sets whether a segment chosen in the layer pane plays.
    sound->setChecked(false);
    EXPECT_EQ(Layers().m_bPlayCursor, 0);
    sound->setChecked(true);
    EXPECT_EQ(Layers().m_bPlayCursor, 1);
    Layers().m_bPlayCursor = 0;
    m_frame->SetActivePage(PAGE_PLAY);
    m_frame->SetActivePage(PAGE_ALIGN);
    EXPECT_FALSE(sound->isChecked());
    // The placements exchange the layer pane's redraw flag and its saved copy; the check shows the
    // current flag for Left and Under and the saved one for Up and Down.
    struct Step {
        int placement;
        int refresh, saved;
        bool shown;
    };
    Layers().m_bRefresh = 0;
    Layers().m_bSaveRefresh = 0;
    m_frame->SetActivePage(PAGE_PLAY);
    m_frame->SetActivePage(PAGE_ALIGN);
    EXPECT_EQ(Layers().m_bRefresh, 1); // leaving the page set it again
    m_frame->SetActivePage(PAGE_PLAY);
    Layers().m_bRefresh = 0;
    m_frame->SetActivePage(PAGE_ALIGN);
    const Step steps[] = {
        {CPageAlign::PLACE_DOWN, 1, 0, false},
        {CPageAlign::PLACE_LEFT, 0, 0, false},
        {CPageAlign::PLACE_UP, 0, 0, false},
        {CPageAlign::PLACE_DOWN, 1, 0, false},
        {CPageAlign::PLACE_UNDER, 0, 0, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.placement);
        m_align->SetTextWindowPlacement(step.placement);
        EXPECT_EQ(Layers().m_bRefresh, step.refresh);
        EXPECT_EQ(Layers().m_bSaveRefresh, step.saved);
        EXPECT_EQ(upper->isChecked(), step.shown);
    }
    // With both flags set at entry, Left shows the flag set and Up shows the saved one while the
    // window covers the analysis pane.
    m_frame->SetActivePage(PAGE_PLAY);
    Layers().m_bSaveRefresh = 1;
    m_frame->SetActivePage(PAGE_ALIGN);
    m_align->SetTextWindowPlacement(CPageAlign::PLACE_LEFT);
    EXPECT_EQ(Layers().m_bRefresh, 1);
    EXPECT_TRUE(upper->isChecked());
    m_align->SetTextWindowPlacement(CPageAlign::PLACE_UP);
    EXPECT_EQ(Layers().m_bRefresh, 0);
    EXPECT_TRUE(upper->isChecked());
}

TEST_F(AlignPage, SegmentHighlightButtonTogglesAndPlayResetsIt)
{
    auto* button = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1481"));
    ASSERT_NE(button, nullptr);
    m_align->m_nSegmentHighlight[1] = 7;
    button->click();
    EXPECT_EQ(m_align->m_bSegmentHighlight, 1);
    for (int p : m_align->m_nSegmentHighlight)
        EXPECT_EQ(p, -1);
    button->click();
    EXPECT_EQ(m_align->m_bSegmentHighlight, 0);
    button->click();
    ThreeWords();
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CPageAlign::IDC_PLAY))->click();
    EXPECT_EQ(m_align->m_bSegmentHighlight, 0);
}

TEST_F(AlignPage, LinkExcelOpensTheFilesOfTheChosenRowReadingTheListOnce)
{
    // A TextGrid of two words beside its sound, and a file list naming it.
    auto* transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    ASSERT_NE(transfer, nullptr);
    transfer->EnsureCreated();
    CLayerTable& words = Doc().m_audio.LayerTables[0];
    words.RemoveAll();
    Add(words, "0.000", "0.400", QStringLiteral("bonjour"));
    Add(words, "0.400", "1.000", QStringLiteral("monde"));
    ASSERT_TRUE(transfer->ExportTextGrid(QDir(m_dir).filePath(QStringLiteral("words.TextGrid"))));
    // The concordance export's copy of the TextGrid, under the name the list gives.
    ASSERT_TRUE(QFile::copy(QDir(m_dir).filePath(QStringLiteral("words.TextGrid")),
                            QDir(m_dir).filePath(QStringLiteral("words.TextGrid.txt"))));
    words.RemoveAll();
    qv::CExcelDispatch excel;
    excel.AddWorkbook();
    const QStringList header = {"No", "NB WORDS", "TEXT FILE", "LEFT CONTEXT", "ITEM", "RIGHT CONTEXT"};
    const QStringList hit = {"1", "2", "words.TextGrid.txt", "", "bonjour", "monde"};
    for (int c = 0; c < header.size(); ++c) {
        excel.Worksheet(1)->PutValue(1, c + 1, header[c]);
        excel.Worksheet(1)->PutValue(2, c + 1, hit[c]);
        // The list reads its width from its third row: a second hit.
        excel.Worksheet(1)->PutValue(3, c + 1, hit[c]);
    }
    const QString list = QDir(m_dir).filePath(QStringLiteral("hits.xlsx"));
    ASSERT_TRUE(excel.SaveAs(list));
    AnswerFileDialogsWithChosen();
    m_chosen = list;
    int chooserCalls = 0;
    CPageTransfer::SetFileListRowChooser([&chooserCalls](const FileList&) {
        ++chooserCalls;
        return 1;
    });
    auto* link = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1941"));
    ASSERT_NE(link, nullptr);
    // No list yet: the workbook is asked for, then the row's files open.
    Doc().SetModifiedFlag(FALSE);
    link->click();
    EXPECT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(chooserCalls, 1);
    ASSERT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 2);
    EXPECT_EQ(Doc().m_audio.LayerTables[0].GetAt(0).text, QStringLiteral("bonjour"));
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_ALIGN);
    // The list is kept: the next click only asks for the row.
    Doc().m_audio.LayerTables[0].RemoveAll();
    Doc().SetModifiedFlag(FALSE);
    link->click();
    EXPECT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(chooserCalls, 2);
    EXPECT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 2);
    CPageTransfer::SetFileListRowChooser({});
}

} // namespace

// The lexicon and query pages' result click selects the segment's text in the text window; a segment
// the text does not show selects nothing.
TEST_F(AlignPage, SearchResultsSelectTheirSegmentsText)
{
    ThreeWords();
    ISearchAlignLink* link = Link<ISearchAlignLink>();
    ASSERT_NE(link, nullptr);
    link->SelectSegmentText(0, 1);
    EXPECT_TRUE(Selected().contains(QStringLiteral("two"))) << Selected().toStdString();
    EXPECT_FALSE(Selected().contains(QStringLiteral("one")));
    m_align->m_pTextWindow->Edit()->moveCursor(QTextCursor::Start);
    link->SelectSegmentText(0, 7);
    link->SelectSegmentText(5, 0);
    EXPECT_TRUE(Selected().isEmpty());
}

namespace {

// The double click of the right button (its press and release would also ask for playback).
void RightDoubleClick(QWidget* widget)
{
    const QPointF at(10, 10);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &twice);
}

} // namespace

// Outside a transcription on the fly and a labelling run, "Erase last separator" (its button and a
// right double click in the text) turns the separator into a blank and leaves the user's segments
// alone; in a labelling run it takes back the last label only.
TEST_F(AlignPage, EraseLastSeparatorKeepsSegmentsTheUserMade)
{
    ThreeWords();
    // Align mode: no transcription on the fly.
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1940"))->click();
    ASSERT_EQ(m_align->m_bOnTheFly, 0);
    const CLayerTable before = Doc().m_audio.LayerTables[0];
    auto* erase = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1268"));
    ASSERT_NE(erase, nullptr);
    erase->click();
    EXPECT_EQ(Doc().m_audio.LayerTables[0], before);
    EXPECT_TRUE(g_AlignedText.endsWith(QStringLiteral("two$ three ")));
    RightDoubleClick(m_align->m_pTextWindow->Edit()->viewport());
    EXPECT_EQ(Doc().m_audio.LayerTables[0], before);
    EXPECT_TRUE(g_AlignedText.endsWith(QStringLiteral("one$ two  three "))) << g_AlignedText.toStdString();

    // Labelling (Segment, then Play and a click on a word for each segment): the last label is taken
    // back (the next click labels that segment again), and no segment goes.
    StartLabellingRun();
    if (HasFatalFailure())
        return;
    TypeAtTheEnd(QStringLiteral(" hello there"));
    int clicks = 0;
    PlayWhile(m_align, View(), [&](int64_t cursor) {
        if (clicks == 0 && cursor > 2000 && cursor < 8000) {
            ++clicks;
            ReleaseOnWord(QStringLiteral("hello"));
        } else if (clicks == 1 && cursor > 11000 && cursor < 17000) {
            ++clicks;
            ReleaseOnWord(QStringLiteral("there"));
        }
        return clicks == 2;
    });
    ASSERT_EQ(m_align->m_nLabelCounter, 2);
    const CLayerTable labelled = Doc().m_audio.LayerTables[0];
    ASSERT_EQ(labelled[1].text, QStringLiteral("there"));
    erase->click();
    EXPECT_EQ(m_align->m_nLabelCounter, 1);
    EXPECT_EQ(Doc().m_audio.LayerTables[0], labelled);
    EXPECT_EQ(m_align->m_nSegmentStart, 9000); // the end of the first segment
    erase->click();
    EXPECT_EQ(m_align->m_nLabelCounter, 0);
    EXPECT_EQ(Doc().m_audio.LayerTables[0], labelled);
    // With the counter at 0 only the separator goes.
    const int separators = int(g_AlignedText.count(CAlignedText::kSeparator));
    erase->click();
    EXPECT_EQ(m_align->m_nLabelCounter, 0);
    EXPECT_EQ(Doc().m_audio.LayerTables[0], labelled);
    EXPECT_EQ(int(g_AlignedText.count(CAlignedText::kSeparator)), separators - 1);
}

// Typing in the text changes the alignment; a text file loaded over it asks first whether to save
// the alignment, and Cancel leaves the text as it was.
TEST_F(AlignPage, LoadingATextOverAChangedAlignmentAsksFirst)
{
    OpenBursts(); // the sound of the labelling run below
    if (HasFatalFailure())
        return;
    ThreeWords();
    const QString file = QDir(m_dir).filePath(QStringLiteral("other.txt"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("quite another text\n");
    }
    int dialogs = 0;
    m_align->m_chooseFile = [&](bool, const QString&) {
        ++dialogs;
        return file;
    };
    auto* load = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1257"));
    ASSERT_NE(load, nullptr);
    CAlignEdit* edit = m_align->m_pTextWindow->Edit();
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(int(edit->toPlainText().indexOf(QStringLiteral("two"))) + 3);
    edit->setTextCursor(cursor);
    edit->setFocus();
    TypeInto(edit, QStringLiteral("s"));
    ASSERT_EQ(Doc().m_audio.LayerTables[0][1].text, QStringLiteral("twos"));
    const QString typed = m_align->m_pTextWindow->Text();
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    load->click();
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_EQ(qv::MessageLog::Messages()[0], QStringLiteral("Do you want to save the existing alignment file (*.qv2)?"));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(m_align->m_pTextWindow->Text(), typed);
    // No: the text file is loaded, unlocked, into the shown window, and the labelling run ends. The
    // run is started with Segment (2501); the text is locked with "Lock" (1480) and the window put
    // away with "Hide" (1937).
    StartLabellingRun();
    if (HasFatalFailure())
        return;
    const CLayerTable segmented = Doc().m_audio.LayerTables[0];
    auto* lock = m_align->findChild<QCheckBox*>(QStringLiteral("IDC_1480"));
    ASSERT_NE(lock, nullptr);
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDNO); // the text's own changes, asked about when it is locked
    lock->click();
    EXPECT_EQ(qv::MessageLog::Messages(), QStringList{QStringLiteral("Save aligned text modifications?")});
    ASSERT_TRUE(lock->isChecked());
    ASSERT_EQ(m_align->m_bTextEditable, 0);
    ASSERT_TRUE(edit->isReadOnly());
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1937"))->click();
    ASSERT_FALSE(m_align->m_pTextWindow->isVisible());
    ASSERT_TRUE(m_align->IsAlignmentModified());
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDNO);
    load->click();
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_EQ(qv::MessageLog::Messages()[0], QStringLiteral("Do you want to save the existing alignment file (*.qv2)?"));
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(m_align->m_pTextWindow->Text().startsWith(QStringLiteral("quite another text")));
    EXPECT_FALSE(lock->isChecked());
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_TRUE(m_align->m_pTextWindow->isVisible());
    EXPECT_EQ(m_align->m_bLabelExisting, 0);
    // The segments stay as they were.
    EXPECT_EQ(Doc().m_audio.LayerTables[0], segmented);
}

// "Text" builds the text from the layers, but never over a locked text.
TEST_F(AlignPage, GenerateLeavesALockedTextAsItIs)
{
    ThreeWords();
    auto* lock = m_align->findChild<QCheckBox*>(QStringLiteral("IDC_1480"));
    auto* generate = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1272"));
    ASSERT_NE(lock, nullptr);
    ASSERT_NE(generate, nullptr);
    const QString mine = m_align->m_pTextWindow->Text() + QStringLiteral(" my own notes");
    m_align->m_pTextWindow->SetText(mine);
    m_align->m_pTextWindow->Edit()->document()->setModified(false);
    lock->setChecked(true);
    qv::MessageLog::Clear();
    generate->click();
    EXPECT_EQ(m_align->m_pTextWindow->Text(), mine);
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(qv::MessageLog::Messages()[0].startsWith(QStringLiteral("The aligned text is locked")));
    // Unlocked, the text comes from the layers again.
    lock->setChecked(false);
    generate->click();
    EXPECT_FALSE(m_align->m_pTextWindow->Text().contains(QStringLiteral("my own notes")));
}

// "Auto segment" and "Segment" name a recogniser that cannot run before layer 1 is touched or
// anything is asked; a recogniser that fails on every stretch gives layer 1 back and shows its whole
// message.
TEST_F(AlignPage, SegmentingWithoutARecogniserChangesNothingAndSaysWhatIsMissing)
{
    ThreeWords();
    const CLayerTable before = Doc().m_audio.LayerTables[0];
    m_align->m_strRecogniserCommand = QStringLiteral("/nonexistent/recogniser");
    for (int id : {1952, 2501}) {
        SCOPED_TRACE(id);
        auto* button = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(button, nullptr);
        qv::MessageLog::Clear();
        button->click();
        ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
        EXPECT_EQ(qv::MessageLog::Messages()[0],
                  QStringLiteral("The transcription cannot run; nothing was changed.\n\n"
                                 "The recogniser program \"/nonexistent/recogniser\" was not found."));
        EXPECT_EQ(Doc().m_audio.LayerTables[0], before);
        EXPECT_EQ(m_align->m_bLabelExisting, 0);
    }
    // A recogniser that runs but writes nothing: every stretch fails, and layer 1 is given back.
    qputenv("FAKE_RECOGNISER", "nothing");
    m_align->m_strRecogniserCommand = QStringLiteral("python3 ") + kRecogniserTools + QStringLiteral("/fake_recogniser.py");
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDYES); // the erase warning
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1952"))->click();
    qunsetenv("FAKE_RECOGNISER");
    ASSERT_EQ(qv::MessageLog::Messages().size(), 2);
    EXPECT_TRUE(qv::MessageLog::Messages()[0].startsWith(QStringLiteral("Warning! All trancriptions on Layer 1")));
    const QString report = qv::MessageLog::Messages()[1];
    EXPECT_TRUE(report.startsWith(QStringLiteral("0 of 3 stretches were transcribed."))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Is the recogniser installed?"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Layer 1 is as it was."))) << report.toStdString();
    EXPECT_EQ(Doc().m_audio.LayerTables[0], before);
}

// Auto segment (1952), then a text loaded (1257) to be aligned, then Edit > "Undo segment edit": the
// layers go back to before the segmentation and the loaded text stays in the window.
TEST_F(AlignPage, UndoingAutoSegmentKeepsATextLoadedAfterIt)
{
    OpenBursts();
    m_frame->SetActivePage(PAGE_PLAY);
    m_frame->SetActivePage(PAGE_ALIGN);
    QApplication::processEvents();
    Doc().m_audio.ClearAllLayers();
    m_align->m_pTextWindow->SetText(QString());
    m_align->m_strRecogniserCommand = QStringLiteral("python3 ") + kRecogniserTools + QStringLiteral("/fake_recogniser.py");
    qputenv("FAKE_RECOGNISER", "ok");
    qv::MessageLog::Clear();
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1952"))->click();
    qunsetenv("FAKE_RECOGNISER");
    ASSERT_FALSE(Doc().m_audio.LayerTables[0].IsEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
    const QString in = QDir(m_dir).filePath(QStringLiteral("after.txt"));
    {
        QFile file(in);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("hello there my friends");
    }
    m_align->m_chooseFile = [&](bool, const QString&) { return in; };
    qv::MessageLog::Clear();
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1257"))->click();
    ASSERT_TRUE(m_align->m_pTextWindow->Text().startsWith(QStringLiteral("hello there my friends")))
        << qv::MessageLog::Messages().join(u'|').toStdString();
    auto* undo = m_frame->findChild<QAction*>(QStringLiteral("ID_3135"));
    ASSERT_NE(undo, nullptr);
    undo->trigger();
    QApplication::processEvents();
    for (int L = 0; L < kLayerCount; ++L)
        EXPECT_TRUE(Doc().m_audio.LayerTables[L].IsEmpty()) << "layer " << L + 1;
    EXPECT_EQ(m_align->m_pTextWindow->Text().simplified(), QStringLiteral("hello there my friends"));
    EXPECT_EQ(g_AlignedText.simplified(), QStringLiteral("hello there my friends"));
}

// The text window's character height goes to the profile as the user left it, and the window made
// again for the other text direction keeps it.
TEST_F(AlignPage, CharacterHeightIsKeptInTheProfileAndByANewWindow)
{
    CAlignEdit* edit = m_align->m_pTextWindow->Edit();
    EXPECT_EQ(edit->m_nCharHeight,
              qv::Profile::GetInt(QStringLiteral("Align"), QStringLiteral("CurrectCharHeight"), 300));
    const int start = edit->m_nCharHeight;
    auto* larger = m_align->m_pTextWindow->findChild<QAbstractButton*>(QStringLiteral("IDC_1267"));
    ASSERT_NE(larger, nullptr);
    larger->click();
    larger->click();
    EXPECT_EQ(edit->m_nCharHeight, start + 20);
    ProfileSources sources{&View(), &Layers(), &Doc(), m_split, m_frame.get()};
    ASSERT_TRUE(CProfileWriter::WriteAll(sources));
    EXPECT_EQ(qv::Profile::GetInt(QStringLiteral("Align"), QStringLiteral("CurrectCharHeight"), 0), start + 20);
    auto* rtl = m_align->findChild<QCheckBox*>(QStringLiteral("IDC_1495"));
    ASSERT_NE(rtl, nullptr);
    rtl->click();
    QApplication::processEvents();
    EXPECT_EQ(m_align->m_pTextWindow->Edit()->m_nCharHeight, start + 20);
    rtl->click();
    QApplication::processEvents();
    // Back to the height this test started from, for the tests after it.
    m_align->m_pTextWindow->Edit()->ChangeFontHeight(-20);
    ASSERT_TRUE(CProfileWriter::WriteAll(sources));
}

// The message area (1950) follows the main frame's height: it grows and shrinks by what the frame
// does, down to a least height.
TEST_F(AlignPage, TheMessageAreaFollowsTheFramesHeight)
{
    auto* messages = m_align->findChild<QTextEdit*>(QStringLiteral("IDC_1950"));
    ASSERT_NE(messages, nullptr);
    auto heights = [&](int frameHeight) {
        m_frame->resize(1400, frameHeight);
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
        const int central = m_frame->centralWidget() ? m_frame->centralWidget()->height() : m_frame->height();
        return std::make_pair(messages->height(), central);
    };
    const auto [tall, tallFrame] = heights(1000);
    const auto [shorter, shorterFrame] = heights(800);
    ASSERT_GT(tallFrame, shorterFrame);
    EXPECT_LT(shorter, tall);
    EXPECT_GE(shorter, 40);
    const auto [least, leastFrame] = heights(300);
    EXPECT_EQ(least, 40);
    // Back to the first height: the same area again.
    EXPECT_EQ(heights(1000).first, tall);
}

// The Transcribe button names the recogniser mode chosen, and the model number's spin and edit show
// the model's name.
TEST_F(AlignPage, TranscribeCaptionAndModelNumberFollowTheirControls)
{
    auto* transcribe = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_3167"));
    ASSERT_NE(transcribe, nullptr);
    const std::pair<int, const char*> modes[] = {{1510, "WhisperX"}, {1509, "English"}, {1512, "Word"}, {1029, "Whisper"}};
    for (const auto& [id, caption] : modes) {
        auto* radio = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(radio, nullptr);
        radio->click();
        EXPECT_EQ(transcribe->text(), QString::fromLatin1(caption));
    }
    EXPECT_EQ(m_align->m_bWhisperX + m_align->m_bWhisperInEnglish + m_align->m_bWhisperWord, 0);
    auto* number = m_align->findChild<QLineEdit*>(QStringLiteral("IDC_2506"));
    auto* spin = m_align->findChild<QAbstractSpinBox*>(QStringLiteral("IDC_2507"));
    auto* name = m_align->findChild<QLabel*>(QStringLiteral("IDC_2508"));
    ASSERT_TRUE(number && spin && name);
    const struct {
        int steps;
        const char* text;
        int model;
        const char* label;
    } cases[] = {{-5, "1", 1, "Tiny model"}, {1, "2", 2, "Base model"}, {2, "4", 4, "Medium model"},
                 {3, "5", 5, "Large model"}};
    for (const auto& c : cases) {
        spin->stepBy(c.steps);
        EXPECT_EQ(number->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(m_align->m_nWhisperModel, c.model);
        EXPECT_EQ(name->text(), QString::fromLatin1(c.label));
    }
    // A number typed outside 1..5 names the base model.
    number->selectAll();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, QStringLiteral("9"));
    QApplication::sendEvent(number, &press);
    EXPECT_EQ(m_align->m_nWhisperModel, 9);
    EXPECT_EQ(name->text(), QStringLiteral("Base model"));
}


// "Auto segment" on an empty layer 1: the pauses come from the steps labelled by their spectral
// spread and intensity, and the speech between two pauses, before the first and after the last is
// transcribed stretch by stretch. With text in the window the erase warning is asked; No
// still runs. Afterwards the page is in Align mode, its radios, check 1493 and flag agreeing, and
// every layer is a text layer shown in the rows. A second run, after the Transcribe radio,
// transcribes layer 1's segments and leaves check 1493 and the flag agreeing too.
TEST_F(AlignPage, AutoSegmentCutsAtThePausesAndEndsInAlignMode)
{
    std::vector<int16_t> sound;
    const std::pair<bool, double> parts[] = {{true, 0.4}, {false, 1.0}, {true, 0.6}, {false, 1.0},
                                             {true, 0.6}, {false, 1.0}, {true, 0.4}};
    for (const auto& [tone, seconds] : parts) {
        const std::vector<int16_t> part = tone ? testkit::Sine(180.0, seconds, int(kRate)) : testkit::Silence(seconds, int(kRate));
        sound.insert(sound.end(), part.begin(), part.end());
    }
    const QString path = QDir(m_dir).filePath(QStringLiteral("stretches.wav"));
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), sound, int(kRate), 1));
    QString opened = path;
    ASSERT_TRUE(Doc().OpenSoundByPath(opened));
    m_frame->SetActivePage(PAGE_PLAY);
    m_frame->SetActivePage(PAGE_ALIGN);
    QApplication::processEvents();
    Doc().m_audio.ClearAllLayers();
    Layers().Layer(40).View = 0;
    Layers().Layer(41).Rank = 0;
    m_align->m_pTextWindow->SetText(QStringLiteral("some$ typed text"));
    // The concordance window shown through its toggle (1508).
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1508"))->click();
    ASSERT_EQ(m_align->m_bConcordanceShown, 1);
    auto* box = m_align->findChild<QCheckBox*>(QStringLiteral("IDC_1493"));
    auto* alignRadio = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CPageAlign::IDC_MODE_ALIGN));
    auto* transcribeRadio =
        m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CPageAlign::IDC_MODE_TRANSCRIBE));
    ASSERT_TRUE(box && alignRadio && transcribeRadio);
    m_align->m_strRecogniserCommand = QStringLiteral("python3 ") + kRecogniserTools + QStringLiteral("/fake_recogniser.py");
    qputenv("FAKE_RECOGNISER", "ok");
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDNO); // the erase warning: the run goes on
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1952"))->click();
    qunsetenv("FAKE_RECOGNISER");
    ASSERT_FALSE(qv::MessageLog::Messages().isEmpty());
    EXPECT_EQ(qv::MessageLog::Messages()[0], QStringLiteral("Warning! All trancriptions on Layer 1 will be erased!"));
    // Two stretches between the three pauses, the tone before the first and the one after the last:
    // each transcribed once into layer 1.
    int bonjour = 0;
    for (const TABLEITEM& item : Doc().m_audio.LayerTables[0])
        bonjour += item.text == u"bonjour" ? 1 : 0;
    EXPECT_EQ(bonjour, 4) << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_EQ(m_align->m_nTextMode, 1);
    EXPECT_EQ(m_align->m_bOnTheFly, 0);
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(alignRadio->isChecked());
    EXPECT_FALSE(transcribeRadio->isChecked());
    EXPECT_EQ(m_align->m_pTextWindow->Edit()->m_nTextMode, 1);
    for (int L = 0; L < kLayerCount; ++L) {
        EXPECT_EQ(Layers().Layer(L).View, 1) << L;
        EXPECT_EQ(Layers().Layer(L).Rank, 1) << L;
    }
    EXPECT_EQ(m_align->m_bTextWindowShown, 1);
    EXPECT_EQ(m_align->m_bConcordanceShown, 0);

    // Back in Transcribe mode (the button waits for it) and pressed again: layer 1 holds the
    // transcriptions, which are transcribed one by one. No pause analysis runs, so the page stays in
    // Transcribe mode, and the radio, the mode's message, the text window's mode, the on-the-fly
    // flag and its box all say so, as after a click on the Transcribe radio.
    transcribeRadio->click();
    ASSERT_TRUE(box->isChecked());
    qputenv("FAKE_RECOGNISER", "ok");
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDYES); // the erase warning
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1952"))->click();
    qunsetenv("FAKE_RECOGNISER");
    EXPECT_FALSE(Doc().m_audio.LayerTables[0].IsEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_EQ(m_align->m_nTextMode, 0);
    EXPECT_TRUE(transcribeRadio->isChecked());
    EXPECT_FALSE(alignRadio->isChecked());
    EXPECT_EQ(m_align->m_bOnTheFly, 1);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(m_align->m_pTextWindow->Edit()->m_nTextMode, 0);
    auto* messages = m_align->findChild<QTextEdit*>(QStringLiteral("IDC_1950"));
    ASSERT_NE(messages, nullptr);
    EXPECT_TRUE(messages->toPlainText().startsWith(QStringLiteral("Transcribe mode\n(Transcription does not exist)")));
    EXPECT_TRUE(m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1952"))->isEnabled());
    // The page left and entered again keeps the same state.
    m_frame->SetActivePage(PAGE_PLAY);
    m_frame->SetActivePage(PAGE_ALIGN);
    QApplication::processEvents();
    EXPECT_TRUE(transcribeRadio->isChecked());
    EXPECT_EQ(m_align->m_bOnTheFly, 1);
    EXPECT_TRUE(box->isChecked());
}

// Auto segment over seven stretches (five between the pauses, the tones before the first pause and
// after the last): the status bar names the stretch being transcribed while the
// recogniser runs and is cleared afterwards; so does Segment, which transcribes the whole sound. Escape, or a turn to the Tables page with its toolbar
// button, pressed while the second stretch runs, ends the run after it: the two stretches done are
// kept and a message says where it stopped. A turn to another page stays on that page.
TEST_F(AlignPage, AutoSegmentShowsItsProgressAndSaysWhereAStopEndedIt)
{
    std::vector<int16_t> sound = testkit::Sine(180.0, 0.4, int(kRate));
    for (int k = 0; k < 6; ++k) {
        const std::vector<int16_t> pause = testkit::Silence(1.0, int(kRate));
        const std::vector<int16_t> tone = testkit::Sine(180.0, k < 5 ? 0.6 : 0.4, int(kRate));
        sound.insert(sound.end(), pause.begin(), pause.end());
        sound.insert(sound.end(), tone.begin(), tone.end());
    }
    const QString path = QDir(m_dir).filePath(QStringLiteral("five.wav"));
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), sound, int(kRate), 1));
    auto* toolbar = m_frame->findChild<QToolBar*>(QStringLiteral("ToolBar"));
    ASSERT_NE(toolbar, nullptr);
    QAbstractButton* tables = nullptr;
    for (QAction* action : toolbar->actions())
        if (action->text() == u"Tables")
            tables = qobject_cast<QAbstractButton*>(toolbar->widgetForAction(action));
    ASSERT_NE(tables, nullptr);
    QStatusBar* status = m_frame->m_wndStatusBar;
    ASSERT_NE(status, nullptr);

    QAbstractButton* toolbarStop = nullptr;
    for (QAction* action : toolbar->actions())
        if (action->text() == u"Stop")
            toolbarStop = qobject_cast<QAbstractButton*>(toolbar->widgetForAction(action));
    ASSERT_NE(toolbarStop, nullptr);
    auto* pageStop = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1260"));
    ASSERT_NE(pageStop, nullptr);

    // The toolbar's Stop ends playback and recording, not a transcription: the run goes on.
    enum Stop { None, Escape, TablesPage, PageStop, ToolbarStop };
    const char* const names[] = {"no stop", "Escape", "Tables page", "the page's Stop", "the toolbar's Stop"};
    // "Auto segment" (1952), and "Segment" (2501), which segments the whole sound for labelling.
    const std::pair<Stop, int> cases[] = {{None, 1952},     {Escape, 1952},   {TablesPage, 1952},
                                          {TablesPage, 2501}, {PageStop, 1952}, {ToolbarStop, 1952}};
    for (const auto& [stop, buttonId] : cases) {
        SCOPED_TRACE(testing::Message() << names[stop] << ", button " << buttonId);
        Doc().SetModifiedFlag(FALSE);
        QString opened = path;
        ASSERT_TRUE(Doc().OpenSoundByPath(opened));
        m_frame->SetActivePage(PAGE_ALIGN);
        QApplication::processEvents();
        Doc().m_audio.ClearAllLayers();
        m_align->m_pTextWindow->SetText(QString());
        // Auto segment belongs to the Transcribe mode, which the run before left.
        m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CPageAlign::IDC_MODE_TRANSCRIBE))->click();
        m_align->m_strRecogniserCommand =
            QStringLiteral("python3 ") + kRecogniserTools + QStringLiteral("/fake_recogniser.py");
        qputenv("FAKE_RECOGNISER", "ok");
        qv::MessageLog::Clear();
        // Looks at the status bar whenever the run lets events through (between two stretches).
        QStringList seen;
        bool acted = false;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const QString text = status->currentMessage();
            if (!text.isEmpty() && !seen.contains(text))
                seen << text;
            if (acted || !text.contains(QStringLiteral("stretch 2 of")))
                return;
            acted = true;
            if (stop == Escape) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(m_frame.get(), &press);
            } else if (stop == TablesPage) {
                tables->click();
            } else if (stop == PageStop) {
                pageStop->click();
            } else if (stop == ToolbarStop) {
                toolbarStop->click();
            }
        });
        watch.start();
        auto* start = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(buttonId));
        ASSERT_NE(start, nullptr);
        start->click();
        watch.stop();
        qunsetenv("FAKE_RECOGNISER");

        const bool stops = stop != None && stop != ToolbarStop;
        const int expected = stops ? 2 : 7;
        QStringList progress;
        for (int k = 1; k <= expected; ++k)
            progress << QStringLiteral("Transcribing stretch %1 of 7... Press Escape to stop.").arg(k);
        // The first stretch's text is seen before the second starts; the last one's is gone by the
        // time events pass again, unless a stop came while it ran.
        for (int k = 0; k < std::min(expected, 2); ++k)
            EXPECT_TRUE(seen.contains(progress[k])) << seen.join(u'|').toStdString();
        EXPECT_EQ(status->currentMessage(), QString());
        int bonjour = 0;
        for (const TABLEITEM& item : Doc().m_audio.LayerTables[0])
            bonjour += item.text == u"bonjour" ? 1 : 0;
        EXPECT_EQ(bonjour, expected) << qv::MessageLog::Messages().join(u'|').toStdString();
        const QStringList stopMessages =
            qv::MessageLog::Messages().filter(QStringLiteral("Transcription stopped after"));
        if (!stops) {
            EXPECT_TRUE(stopMessages.isEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
        } else {
            ASSERT_EQ(stopMessages.size(), 1) << qv::MessageLog::Messages().join(u'|').toStdString();
            EXPECT_TRUE(stopMessages[0].startsWith(QStringLiteral("Transcription stopped after 2 of 7 stretches.")));
        }
        // The page shown is the page the sheet and the toolbar's last click name.
        QApplication::processEvents();
        const int page = stop == TablesPage ? PAGE_TABLE : PAGE_ALIGN;
        EXPECT_EQ(m_frame->GetActivePageIndex(), page);
        EXPECT_EQ(CSetupPage::Active(), m_frame->GetPage(page));
        EXPECT_EQ(m_align->m_pTextWindow->isVisible(), page == PAGE_ALIGN);
        // Edit > Undo segment edit gives back the layers from before the run, a stopped run's too:
        // nothing of it stays in a layer.
        auto* undo = m_frame->findChild<QAction*>(QStringLiteral("ID_3135"));
        ASSERT_NE(undo, nullptr);
        undo->trigger();
        QApplication::processEvents();
        for (int L = 0; L < kLayerCount; ++L)
            EXPECT_TRUE(Doc().m_audio.LayerTables[L].IsEmpty()) << "layer " << L + 1;
    }
}

// Ctrl + Transcribe: every sound of the chosen file's folder and type is transcribed into a data file
// beside it; MP3 and MP4 sounds are read through the media decoder and their WAVE file is written
// too. The open document is left as it is.
TEST_F(AlignPage, FolderBatchTranscribesWaveMp3AndMp4Files)
{
    QV_REQUIRE_TOOL("ffmpeg");
    // A folder of its own: the document's sound is not one of the batch's.
    ASSERT_TRUE(QDir(m_dir).mkpath(QStringLiteral("batch")));
    const QDir folder(QDir(m_dir).filePath(QStringLiteral("batch")));
    const QString wav = folder.filePath(QStringLiteral("first.wav"));
    ASSERT_TRUE(testkit::WriteWave16(wav.toStdString(), BurstsAndPauses(16000), 16000, 1));
    const QString mp3 = folder.filePath(QStringLiteral("second.mp3"));
    const QString mp4 = folder.filePath(QStringLiteral("third.mp4"));
    const std::pair<QString, QString> encodings[] = {{mp3, QStringLiteral("libmp3lame")}, {mp4, QStringLiteral("aac")}};
    for (const auto& [target, codec] : encodings) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                      wav, QStringLiteral("-c:a"), codec, target});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000));
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    }
    ThreeWords();
    const CLayerBank layers = Doc().m_audio.LayerTables;
    m_align->m_strRecogniserCommand = QStringLiteral("python3 ") + kRecogniserTools + QStringLiteral("/fake_recogniser.py");
    qputenv("FAKE_RECOGNISER", "ok");
    auto* transcribe = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_3167"));
    ASSERT_NE(transcribe, nullptr);
    for (const QString& chosen : {wav, mp3, mp4}) {
        SCOPED_TRACE(chosen.toStdString());
        m_align->m_chooseFile = [chosen](bool, const QString&) { return chosen; };
        qv::MessageLog::Clear();
        ClickWith(transcribe, Qt::ControlModifier);
        ASSERT_FALSE(qv::MessageLog::Messages().isEmpty());
        EXPECT_TRUE(qv::MessageLog::Messages().last().startsWith(
            QStringLiteral("1 of 1 sound files transcribed and saved as data files beside them.")))
            << qv::MessageLog::Messages().last().toStdString();
        const QFileInfo source(chosen);
        const QString base = source.dir().filePath(source.completeBaseName());
        EXPECT_TRUE(QFileInfo(base + QStringLiteral(".qv2")).size() > 0);
        // The sound beside the data file: the WAVE source itself, or the decoded MP3/MP4.
        CAudioBuffer written;
        CWave reader;
        reader.SetShowMessages(false);
        ASSERT_TRUE(reader.Load(base + QStringLiteral(".wav"), written));
        EXPECT_NEAR(double(written.m_nValidFrames) / written.m_nSampleRate, 2.2, 0.1);
    }
    qunsetenv("FAKE_RECOGNISER");
    EXPECT_EQ(Doc().m_audio.LayerTables, layers);
}

// Transcribe without Ctrl: the whole sound through the recogniser into layer 1, after a question
// since layer 1 holds segments; the layers before it are kept for Undo.
TEST_F(AlignPage, TranscribeReplacesLayerOneAfterAskingAndKeepsAnUndo)
{
    ThreeWords();
    const CLayerBank before = Doc().m_audio.LayerTables;
    m_align->m_strRecogniserCommand = QStringLiteral("python3 ") + kRecogniserTools + QStringLiteral("/fake_recogniser.py");
    qputenv("FAKE_RECOGNISER", "ok");
    auto* language = m_align->findChild<QComboBox*>(QStringLiteral("IDC_3172"));
    language->setCurrentIndex(language->findText(QStringLiteral("fr")));
    auto* transcribe = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_3167"));
    ASSERT_NE(transcribe, nullptr);
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDNO);
    ClickWith(transcribe, Qt::NoModifier);
    EXPECT_EQ(Doc().m_audio.LayerTables, before);
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_EQ(qv::MessageLog::Messages()[0], QStringLiteral("Layer 1 holds 3 segments.\nReplace them with the transcription?"));
    qv::MessageLog::QueueAnswer(qv::IDYES);
    ClickWith(transcribe, Qt::NoModifier);
    qunsetenv("FAKE_RECOGNISER");
    const CLayerTable& layer = Doc().m_audio.LayerTables[0];
    ASSERT_EQ(layer.GetSize(), 2);
    EXPECT_EQ(layer[0].text, QStringLiteral("bonjour"));
    EXPECT_EQ(layer[1].text, QStringLiteral("tout le monde"));
    EXPECT_EQ(Layers().m_layerShortNames[0], QStringLiteral("W-FR"));
    Layers().UndoLayerEdit();
    EXPECT_EQ(Doc().m_audio.LayerTables[0], before[0]);
}

// The labelling loop as a user runs it: "Segment" (2501) cuts and transcribes the sound into layer 1
// and starts labelling; the words to give are typed after the text; Play (1261) plays the segments
// one by one on the file device, and a click on the word that ends each segment gives it its label.
// The labels are the words; the window keeps the punctuation typed after them. "Erase last separator" (1268) then takes the last label
// back: the separator becomes a blank, the window selects the text up to the separator before it,
// and the next click labels the second segment again.
TEST_F(AlignPage, SegmentThenPlayAndClickLabelsTheSegments)
{
    const QString path = QDir(m_dir).filePath(QStringLiteral("bursts.wav"));
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), BurstsAndPauses(int(kRate)), kRate, 1));
    QString opened = path;
    ASSERT_TRUE(Doc().OpenSoundByPath(opened));
    m_frame->SetActivePage(PAGE_PLAY);
    m_frame->SetActivePage(PAGE_ALIGN);
    QApplication::processEvents();
    CLayerTable& layer = Doc().m_audio.LayerTables[0];
    Add(layer, "0.000", "2.200", QStringLiteral("x"));
    m_align->m_strRecogniserCommand = QStringLiteral("python3 ") + kRecogniserTools + QStringLiteral("/fake_recogniser.py");
    qputenv("FAKE_RECOGNISER", "ok");
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDYES); // layer 1's segments are transcribed in its place
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_2501"))->click();
    qunsetenv("FAKE_RECOGNISER");
    ASSERT_EQ(layer.GetSize(), 2) << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_EQ(m_align->m_bLabelExisting, 1);
    EXPECT_EQ(m_align->m_nLabelCounter, 0);
    EXPECT_EQ(m_align->m_nTextMode, 1);

    // The words, typed after the text.
    CAlignEdit* edit = m_align->m_pTextWindow->Edit();
    QTextCursor end = edit->textCursor();
    end.movePosition(QTextCursor::End);
    edit->setTextCursor(end);
    edit->setFocus();
    TypeInto(edit, QStringLiteral(" hello, there world."));
    const QString text = edit->toPlainText();
    ASSERT_TRUE(text.endsWith(QStringLiteral("hello, there world."))) << text.toStdString();
    auto pointAt = [&](const char* word) {
        return testkit::VisibleTextPoint(edit, int(edit->toPlainText().indexOf(QString::fromLatin1(word))) + 1);
    };
    int clicks = 0;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const int64_t cursor = View().m_nPlayCursor;
        const char* word = clicks == 0 && cursor > 3000 && cursor < 9000    ? "hello"
                           : clicks == 1 && cursor > 12000 && cursor < 18000 ? "world"
                                                                             : nullptr;
        if (!word)
            return;
        ++clicks;
        const QPointF at = pointAt(word);
        QMouseEvent release(QEvent::MouseButtonRelease, at, edit->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &release);
    });
    watch.start();
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1261"))->click();
    watch.stop();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(m_align->m_nLabelCounter, 2);
    EXPECT_EQ(layer[0].text, QStringLiteral("hello"));
    EXPECT_EQ(layer[1].text, QStringLiteral("there world"));
    EXPECT_EQ(layer[0].start, QStringLiteral("0.100"));
    EXPECT_EQ(layer[1].end, QStringLiteral("1.800"));
    EXPECT_TRUE(m_align->IsAlignmentModified());
    const QString labelled = edit->toPlainText();
    EXPECT_TRUE(labelled.contains(QStringLiteral("hello,$there world.$"))) << labelled.toStdString();

    const CLayerTable before = layer;
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1268"))->click();
    EXPECT_EQ(m_align->m_nLabelCounter, 1);
    EXPECT_EQ(layer, before);
    EXPECT_EQ(m_align->m_nSegmentStart, qRound64(ReadTimeText(layer[0].end) * kRate));
    const QString erased = edit->toPlainText();
    EXPECT_TRUE(erased.contains(QStringLiteral("hello,$there world. "))) << erased.toStdString();
    EXPECT_FALSE(erased.contains(QStringLiteral("world.$")));
    const QTextCursor selected = edit->textCursor();
    EXPECT_EQ(selected.selectionStart(), 0);
    EXPECT_EQ(selected.selectionEnd(), int(erased.indexOf(QStringLiteral("hello,$"))) + 7);
}

// With "Rank" ticked in the text window, the text built again from the layers shows the segment
// numbers again.
TEST_F(AlignPage, RegeneratedTextKeepsTheSegmentNumbersShown)
{
    ThreeWords();
    auto* rank = m_align->m_pTextWindow->findChild<QAbstractButton*>(QStringLiteral("IDC_1768"));
    ASSERT_NE(rank, nullptr);
    rank->click();
    ASSERT_TRUE(rank->isChecked());
    EXPECT_TRUE(m_align->m_pTextWindow->Text().contains(QStringLiteral("[2]"))) << m_align->m_pTextWindow->Text().toStdString();
    qv::MessageLog::QueueAnswer(qv::IDYES); // the numbers count as bracketed comments
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1272"))->click();
    const QString text = m_align->m_pTextWindow->Text();
    EXPECT_TRUE(text.contains(QStringLiteral("[2]"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("three$"))) << text.toStdString();
    rank->click();
    EXPECT_FALSE(m_align->m_pTextWindow->Text().contains(QStringLiteral("[2]")));
}

// Saving a loaded text writes it without separators; the window then shows the text built from the
// layers with the loaded text's unaligned rest after it.
TEST_F(AlignPage, SavingTheTextWritesItWithoutSeparatorsAndRebuildsTheWindow)
{
    ThreeWords();
    const QString in = QDir(m_dir).filePath(QStringLiteral("typed.txt"));
    const QString out = QDir(m_dir).filePath(QStringLiteral("saved.txt"));
    {
        QFile file(in);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("one two three four five");
    }
    QString next = in;
    m_align->m_chooseFile = [&](bool, const QString&) { return next; };
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1257"))->click();
    ASSERT_TRUE(m_align->m_pTextWindow->Text().startsWith(QStringLiteral("one two three four five")));
    // The user closes the first words as aligned segments of layer 1 in the text.
    m_align->m_pTextWindow->SetText(QStringLiteral("one$ two$ three$ four five "));
    m_align->RereadAlignedText();
    next = out;
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1264"))->click();
    QFile saved(out);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(saved.readAll());
    EXPECT_FALSE(written.contains(u'$')) << written.toStdString();
    EXPECT_TRUE(written.simplified().contains(QStringLiteral("one two three four five"))) << written.toStdString();
    const QString shown = m_align->m_pTextWindow->Text();
    EXPECT_TRUE(shown.contains(QStringLiteral("three$"))) << shown.toStdString();
    EXPECT_TRUE(shown.trimmed().endsWith(QStringLiteral("four five"))) << shown.toStdString();
    EXPECT_EQ(g_AlignedText, CAlignedText::RereadForm(shown));
    EXPECT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 3);
    EXPECT_EQ(m_align->m_pTextWindow->windowTitle(), out);
}

// Save with no segment in any layer: the window's text loses its separators as the file does and is
// otherwise kept; the window is named after the file and its text is no longer modified.
TEST_F(AlignPage, SavingTheTextWithoutLayersStripsTheWindowAndNamesIt)
{
    Doc().m_audio.ClearAllLayers();
    m_align->m_pTextWindow->SetText(QStringLiteral("one$ two$ three four"));
    m_align->m_pTextWindow->Edit()->document()->setModified(true);
    const QString out = QDir(m_dir).filePath(QStringLiteral("typed-saved.txt"));
    m_align->m_chooseFile = [&](bool, const QString&) { return out; };
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1264"))->click();
    QFile saved(out);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(saved.readAll()).contains(u'$'));
    const QString shown = m_align->m_pTextWindow->Text();
    EXPECT_FALSE(shown.contains(u'$')) << shown.toStdString();
    EXPECT_EQ(shown.simplified(), QStringLiteral("one two three four"));
    EXPECT_EQ(m_align->m_pTextWindow->windowTitle(), out);
    EXPECT_EQ(Doc().m_strTextFilePath, out);
    EXPECT_FALSE(m_align->m_pTextWindow->Edit()->document()->isModified());
}

// A loaded text, its first words closed by a click while the sound plays in Transcribe mode, then a
// visit to the Play page and back through the sheet's tabs: Generate (1272) and the layer page's
// "-> Align" (1811) build the aligned part from the layers and keep the rest of the loaded text after
// it.
TEST_F(AlignPage, TheRestOfALoadedTextSurvivesAVisitToAnotherPage)
{
    const QString in = QDir(m_dir).filePath(QStringLiteral("rest.txt"));
    {
        QFile file(in);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("one two three four five");
    }
    QTabBar* tabs = m_frame->GetSheet()->TabControl()->tabBar();
    const auto tab = [&](int page) {
        const QPointF point(tabs->tabRect(page).center());
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, point, tabs->mapToGlobal(point), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(tabs, &click);
        }
        QApplication::processEvents();
        ASSERT_EQ(m_frame->GetActivePageIndex(), page);
    };
    for (const int command : {1272, 1811}) {
        SCOPED_TRACE(command);
        Doc().m_audio.ClearAllLayers();
        m_align->m_chooseFile = [&](bool, const QString&) { return in; };
        m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1257"))->click();
        CAlignEdit* edit = m_align->m_pTextWindow->Edit();
        ASSERT_TRUE(edit->toPlainText().startsWith(QStringLiteral("one two three four five")));
        m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CPageAlign::IDC_MODE_TRANSCRIBE))->click();
        int clicks = 0;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (clicks > 0 || View().m_nPlayCursor < 4000)
                return;
            ++clicks;
            QTextCursor at(edit->document());
            at.setPosition(int(edit->toPlainText().indexOf(QStringLiteral("two"))) + 1);
            const QPointF point(edit->cursorRect(at).center());
            QMouseEvent release(QEvent::MouseButtonRelease, point, edit->viewport()->mapToGlobal(point),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(edit->viewport(), &release);
        });
        watch.start();
        m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1261"))->click();
        watch.stop();
        ASSERT_EQ(clicks, 1);
        int segments = 0;
        for (int L = 0; L < kLayerCount; ++L)
            segments += Doc().m_audio.LayerTables[L].GetSize();
        ASSERT_EQ(segments, 1) << edit->toPlainText().toStdString();
        tab(PAGE_PLAY);
        tab(PAGE_ALIGN);
        qv::MessageLog::Clear();
        if (command == 1272) {
            m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1272"))->click();
        } else {
            // A click in the label margin of layer 1's row shows the layer properties, with "-> Align".
            QRect row;
            Layers().GetLayerRowRect(0, row);
            const QPointF margin(5, row.center().y());
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent click(type, margin, Layers().mapToGlobal(margin), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(&Layers(), &click);
            }
            CPageColorLayer* properties = CPageColorLayer::Live();
            ASSERT_NE(properties, nullptr);
            auto* toAlign = properties->findChild<QAbstractButton*>(QStringLiteral("IDC_1811"));
            ASSERT_NE(toAlign, nullptr);
            toAlign->click();
        }
        const QString shown = m_align->m_pTextWindow->Text();
        EXPECT_TRUE(shown.contains(QStringLiteral("one two$"))) << shown.toStdString();
        EXPECT_TRUE(shown.trimmed().endsWith(QStringLiteral("three four five"))) << shown.toStdString();
        EXPECT_EQ(shown.count(QStringLiteral("three")), 1) << shown.toStdString();
        tab(PAGE_ALIGN);
    }
}

// Load (1257) of a text that cannot be opened names the cause; the window keeps its text.
TEST_F(AlignPage, ATextThatCannotBeOpenedNamesTheCause)
{
    m_align->m_pTextWindow->SetText(QStringLiteral("kept as it is"));
    const struct {
        QString path;
        const char* message;
    } cases[] = {
        {QDir(m_dir).filePath(QStringLiteral("missing.txt")), "The file could not be located!"},
        {QDir(m_dir).filePath(QStringLiteral("no-such-folder/text.txt")), "All or part of the path is invalid!"},
        {m_dir, "The file could not be accessed!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        m_align->m_chooseFile = [&](bool, const QString&) { return c.path; };
        qv::MessageLog::Clear();
        m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1257"))->click();
        EXPECT_EQ(qv::MessageLog::Messages(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(m_align->m_pTextWindow->Text(), QStringLiteral("kept as it is"));
    }
    // A file that opens but is neither ".txt" nor ".rtf" is not read, and the user is told why.
    const QString other = QDir(m_dir).filePath(QStringLiteral("words.doc"));
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("some words");
    }
    m_align->m_chooseFile = [&](bool, const QString&) { return other; };
    qv::MessageLog::Clear();
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1257"))->click();
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(qv::MessageLog::Messages()[0].contains(QStringLiteral(".txt")))
        << qv::MessageLog::Messages()[0].toStdString();
    EXPECT_EQ(m_align->m_pTextWindow->Text(), QStringLiteral("kept as it is"));
}

// The save dialog proposes the sound's path with ".rtf" in place of its last four characters; a
// name of another ending is refused with a message and leaves no file.
TEST_F(AlignPage, SaveProposesTheSoundNameAsRtfAndRefusesOtherEndings)
{
    Doc().m_audio.ClearAllLayers();
    m_align->m_pTextWindow->SetText(QStringLiteral("one two three"));
    QString proposed;
    const QString doc = QDir(m_dir).filePath(QStringLiteral("words.doc"));
    m_align->m_chooseFile = [&](bool save, const QString&) {
        EXPECT_TRUE(save);
        proposed = m_align->m_strSuggestedTextFile;
        return doc;
    };
    qv::MessageLog::Clear();
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1264"))->click();
    EXPECT_EQ(proposed, QDir(m_dir).filePath(QStringLiteral("words.rtf")));
    EXPECT_FALSE(QFile::exists(doc));
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1) << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_EQ(m_align->m_pTextWindow->Text().simplified(), QStringLiteral("one two three"));

    // A refused name leaves the aligned text as it was, its separators (the segments closed so far)
    // included; so does a file that cannot be written.
    const QString aligned = QStringLiteral("one$ two$ three four");
    for (const QString& refused : {doc, QDir(m_dir).filePath(QStringLiteral("no-such-folder/words.txt"))}) {
        SCOPED_TRACE(refused.toStdString());
        m_align->m_pTextWindow->SetText(aligned);
        m_align->m_chooseFile = [&](bool, const QString&) { return refused; };
        qv::MessageLog::Clear();
        m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1264"))->click();
        EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
        EXPECT_FALSE(QFile::exists(refused));
        EXPECT_EQ(m_align->m_pTextWindow->Text(), aligned);
        EXPECT_EQ(g_AlignedText, CAlignedText::RereadForm(aligned));
    }
}

// With "Crypted" ticked on the Load/Save page, Load (1257) reads the enciphered file of the chosen
// name from the Load/Save page's folder, deciphered; the deciphered copy is removed.
TEST_F(AlignPage, AnEncipheredTextIsReadFromTheLoadSaveFolder)
{
    const QString plainFolder = QDir(m_dir).filePath(QStringLiteral("plain"));
    const QString cipherFolder = QDir(m_dir).filePath(QStringLiteral("enciphered"));
    ASSERT_TRUE(QDir().mkpath(plainFolder));
    ASSERT_TRUE(QDir().mkpath(cipherFolder));
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const QString chosen = QDir(plainFolder).filePath(QStringLiteral("talk.txt"));
    write(chosen, "the chosen file");
    const QString clear = QDir(m_dir).filePath(QStringLiteral("clear.txt"));
    write(clear, "the text kept enciphered");
    const QString kept = QDir(cipherFolder).filePath(QStringLiteral("talk.txt"));
    ASSERT_EQ(qv::EncryptFile(clear, kept, qv::FileCipherPassword()), 1);
    // The Load/Save page's folder is the one of the file it handled last.
    auto* transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    ASSERT_NE(transfer, nullptr);
    transfer->SetCurrentFileNames(QDir(cipherFolder).filePath(QStringLiteral("talk.qv2")));
    m_frame->SetActivePage(PAGE_TRANSFER);
    auto* crypted = transfer->findChild<QCheckBox*>(QStringLiteral("IDC_1657"));
    ASSERT_NE(crypted, nullptr);
    if (!crypted->isChecked())
        crypted->click();
    ASSERT_EQ(transfer->m_bCrypted, 1);
    m_frame->SetActivePage(PAGE_ALIGN);
    m_align->m_chooseFile = [&](bool, const QString&) { return chosen; };
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1257"))->click();
    crypted->click();
    EXPECT_EQ(transfer->m_bCrypted, 0);
    EXPECT_EQ(m_align->m_pTextWindow->Text().simplified(), QStringLiteral("the text kept enciphered"))
        << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_EQ(Doc().m_strTextFilePath, kept);

    // With "Crypted" unticked since, the text is changed and locked (1480), Yes to saving the
    // changes: the enciphered file is not overwritten with plain text; the save dialog asks where.
    QByteArray enciphered;
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        enciphered = f.readAll();
    }
    const QString elsewhere = QDir(m_dir).filePath(QStringLiteral("talk-plain.txt"));
    int asked = 0;
    m_align->m_chooseFile = [&](bool save, const QString&) {
        EXPECT_TRUE(save);
        ++asked;
        return elsewhere;
    };
    CAlignEdit* edit = m_align->m_pTextWindow->Edit();
    QTextCursor end = edit->textCursor();
    end.movePosition(QTextCursor::End);
    edit->setTextCursor(end);
    edit->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(edit, &press);
    ASSERT_TRUE(edit->document()->isModified());
    auto* lock = m_align->findChild<QCheckBox*>(QStringLiteral("IDC_1480"));
    ASSERT_NE(lock, nullptr);
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDYES);
    lock->click();
    lock->click();
    EXPECT_EQ(asked, 1);
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), enciphered) << "the enciphered file is left as it was";
    }
    EXPECT_TRUE(QFile::exists(elsewhere));
}

// Transcribing on the fly under headers of any length: a translation names its layer "D-NL", a
// word-mode transcription "W-FR-w". While the sound plays, a click on a word after such a header
// closes the words before the header as a segment of their own and the clicked word as a segment of
// the header's layer; the window keeps the header as typed.
TEST_F(AlignPage, ClicksWhilePlayingCloseTheWordsUnderHeadersOfAnyLength)
{
    auto* box = m_align->findChild<QCheckBox*>(QStringLiteral("IDC_1493"));
    auto* play = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1261"));
    auto* layerCombo = m_align->findChild<QComboBox*>(QStringLiteral("IDC_1298"));
    ASSERT_TRUE(box && play && layerCombo);
    CAlignEdit* edit = m_align->m_pTextWindow->Edit();
    for (const char* name : {"L 2", "D-NL", "W-FR-w"}) {
        SCOPED_TRACE(name);
        Doc().m_audio.ClearAllLayers();
        Layers().m_layerShortNames[1] = QString::fromLatin1(name);
        if (box->isChecked())
            box->click();
        box->click(); // on the fly: layers and text start empty
        ASSERT_EQ(m_align->m_bOnTheFly, 1);
        const QString header = u'*' + QString::fromLatin1(name) + u':';
        m_align->m_pTextWindow->SetText(QStringLiteral("one two\n\n") + header + QStringLiteral(" three four"));
        layerCombo->setCurrentIndex(0);
        int clicks = 0;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (clicks > 0 || View().m_nPlayCursor < 4000)
                return;
            ++clicks;
            const QPointF point =
                testkit::VisibleTextPoint(edit, int(edit->toPlainText().indexOf(QStringLiteral("three"))) + 2);
            QMouseEvent release(QEvent::MouseButtonRelease, point, edit->viewport()->mapToGlobal(point),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(edit->viewport(), &release);
        });
        watch.start();
        play->click();
        watch.stop();
        ASSERT_EQ(clicks, 1);
        // The words before the header on the layer chosen in 1298, "three" on the header's layer.
        const CLayerTable& first = Doc().m_audio.LayerTables[0];
        const CLayerTable& second = Doc().m_audio.LayerTables[1];
        ASSERT_EQ(first.GetSize(), 1);
        ASSERT_EQ(second.GetSize(), 1);
        EXPECT_EQ(first[0].text, QStringLiteral("one two"));
        EXPECT_EQ(second[0].text, QStringLiteral("three"));
        EXPECT_EQ(second[0].start, first[0].end);
        const QString shown = edit->toPlainText();
        EXPECT_TRUE(shown.contains(header + QStringLiteral(" three$"))) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("one two$"))) << shown.toStdString();
        EXPECT_EQ(g_AlignedText, CAlignedText::RereadForm(shown));
    }
}

// KaraOK under headers of any length: the text window follows the segment heard into the group of
// its layer, whatever the length of the layer's Short name.
TEST_F(AlignPage, KaraokeFollowsTheLayersUnderHeadersOfAnyLength)
{
    m_split->SetNbTextLayer(2);
    auto* karaoke = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1479"));
    auto* generate = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1272"));
    auto* play = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1261"));
    ASSERT_TRUE(karaoke && generate && play);
    karaoke->click();
    ASSERT_EQ(m_align->m_bKaraoke, 1);
    const std::pair<const char*, const char*> names[] = {{"L 1", "L 2"}, {"W-FR", "D-NL"}, {"W-FR-w", "D-NL"}};
    for (const auto& [first, second] : names) {
        SCOPED_TRACE(second);
        CLayerBank& layers = Doc().m_audio.LayerTables;
        Doc().m_audio.ClearAllLayers();
        Add(layers[0], "0.100", "0.300", QStringLiteral("one"));
        Add(layers[0], "0.300", "0.450", QStringLiteral("two"));
        Add(layers[1], "0.500", "0.700", QStringLiteral("een"));
        Add(layers[1], "0.700", "0.950", QStringLiteral("twee"));
        layers[0].SortAndRenumber(0);
        layers[1].SortAndRenumber(1);
        Layers().m_layerShortNames[0] = QString::fromLatin1(first);
        Layers().m_layerShortNames[1] = QString::fromLatin1(second);
        generate->click();
        ASSERT_TRUE(m_align->m_pTextWindow->Text().contains(u'*' + QString::fromLatin1(second) + u':'))
            << m_align->m_pTextWindow->Text().toStdString();
        QStringList seen;
        const QMetaObject::Connection watch =
            QObject::connect(m_align->m_pTextWindow->Edit(), &QTextEdit::selectionChanged, [&] {
                const QString s = Selected();
                if (!s.isEmpty() && (seen.isEmpty() || seen.back() != s))
                    seen << s;
            });
        play->click();
        QObject::disconnect(watch);
        // The text built from the layers has two blanks after each header; the first is the header's.
        EXPECT_EQ(seen, (QStringList{QStringLiteral(" one"), QStringLiteral(" two"), QStringLiteral(" een"),
                                     QStringLiteral(" twee")}));
    }
}

// "Save" (1951) with Shift held saves the alignment through the Tables page: the alignment file, its
// sound, its text and the DTD beside it, after a save dialog for the ".xml" name; the data file is
// not written and the alignment still counts as not saved in a data file.
TEST_F(AlignPage, SaveWithShiftWritesTheAlignmentFilesThroughTheTablesPage)
{
    ThreeWords();
    // A label typed in the text: the alignment changed since its data file was saved.
    CAlignEdit* edit = m_align->m_pTextWindow->Edit();
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(int(edit->toPlainText().indexOf(QStringLiteral("two"))) + 3);
    edit->setTextCursor(cursor);
    edit->setFocus();
    TypeInto(edit, QStringLiteral("s"));
    ASSERT_EQ(Doc().m_audio.LayerTables[0][1].text, QStringLiteral("twos"));
    ASSERT_TRUE(m_align->IsAlignmentModified());
    auto* save = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1951"));
    ASSERT_NE(save, nullptr);
    AnswerFileDialogsFromQueue();
    const QString xml = QDir(m_dir).filePath(QStringLiteral("aligned.xml"));
    m_answers.push_back(xml);
    ClickWith(save, Qt::ShiftModifier);
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_TRUE(m_requests[0].save);
    EXPECT_EQ(m_requests[0].defaultExtension, QStringLiteral("xml"));
    QFile file(xml);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromLatin1(file.readAll());
    // Its units hold the labels as numeric codes ("Unicode code" is on): "twos" is the typed label.
    EXPECT_EQ(written.count(QStringLiteral("<UNIT ")), 3);
    EXPECT_TRUE(written.contains(QStringLiteral("Rank=\"2\">&#x74;&#x77;&#x6f;&#x73;</UNIT>"))) << written.toStdString();
    for (const char* companion : {"aligned.wav", "aligned.rtf", "alignment.dtd"})
        EXPECT_TRUE(QFileInfo::exists(QDir(m_dir).filePath(QString::fromLatin1(companion)))) << companion;
    EXPECT_FALSE(QFileInfo::exists(QDir(m_dir).filePath(QStringLiteral("aligned.qv2"))));
    EXPECT_TRUE(m_align->IsAlignmentModified());
    // The text shows the alignment as before, coloured again.
    EXPECT_TRUE(m_align->m_pTextWindow->Text().contains(QStringLiteral("twos$")));
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_ALIGN);

    // The Tables page keeps the merged text it wrote; the text built again from the layers still
    // shows each segment once, so that separator n of the text stays segment n of its layer.
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1272"))->click();
    const QString rebuilt = m_align->m_pTextWindow->Text();
    EXPECT_EQ(rebuilt.count(QStringLiteral("twos$")), 1) << rebuilt.toStdString();
    EXPECT_EQ(rebuilt.count(u'$'), 3) << rebuilt.toStdString();

    // Without Shift no alignment file is asked for: the data file is saved instead.
    m_requests.clear();
    m_titles.clear();
    ClickWith(save, Qt::NoModifier);
    for (const DocFileDialogRequest& request : m_requests)
        EXPECT_NE(request.defaultExtension, QStringLiteral("xml"));
}

// The Load/Save page's data-file "Load" (1634) offers to save an alignment changed since its data file
// was saved ("Do you want save the existing qv2 file?", Yes or No) before its file dialog: No saves
// nothing; Yes saves the data file with its sound (a save dialog for its name) and the alignment counts
// as saved, so the next Load does not ask.
TEST_F(AlignPage, DataFileLoadOffersToSaveAChangedAlignmentFirst)
{
    auto* transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    ASSERT_NE(transfer, nullptr);
    transfer->EnsureCreated();
    auto* load = transfer->findChild<QAbstractButton*>(QStringLiteral("IDC_1634"));
    ASSERT_NE(load, nullptr);
    ThreeWords();
    CAlignEdit* edit = m_align->m_pTextWindow->Edit();
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(int(edit->toPlainText().indexOf(QStringLiteral("two"))) + 3);
    edit->setTextCursor(cursor);
    edit->setFocus();
    TypeInto(edit, QStringLiteral("s"));
    ASSERT_EQ(Doc().m_audio.LayerTables[0][1].text, QStringLiteral("twos"));
    ASSERT_TRUE(m_align->IsAlignmentModified());
    AnswerFileDialogsFromQueue();
    const QString question = QStringLiteral("Do you want save the existing qv2 file?");
    const QStringList files = QDir(m_dir).entryList(QDir::Files);

    // No: nothing is saved; the Load dialog (cancelled here) comes next.
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDNO);
    load->click();
    EXPECT_EQ(qv::MessageLog::Messages(), QStringList{question});
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].defaultExtension, QStringLiteral("qv2"));
    EXPECT_FALSE(m_requests[0].save);
    EXPECT_EQ(QDir(m_dir).entryList(QDir::Files), files);
    EXPECT_TRUE(m_align->IsAlignmentModified());

    // Yes: the data file and its sound are saved under the name chosen, then the Load dialog.
    const QString saved = QDir(m_dir).filePath(QStringLiteral("kept.qv2"));
    m_requests.clear();
    m_answers = {saved};
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDYES);
    load->click();
    EXPECT_EQ(qv::MessageLog::Messages(), QStringList{question});
    ASSERT_EQ(m_requests.size(), 2u);
    EXPECT_TRUE(m_requests[0].save);
    EXPECT_FALSE(m_requests[1].save);
    EXPECT_TRUE(QFileInfo::exists(saved));
    EXPECT_TRUE(QFileInfo::exists(QDir(m_dir).filePath(QStringLiteral("kept.wav"))));
    EXPECT_FALSE(m_align->IsAlignmentModified());

    // Saved: the next Load asks nothing before its dialog.
    m_requests.clear();
    qv::MessageLog::Clear();
    load->click();
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_EQ(m_requests.size(), 1u);
}

// "Load" (1276): the media file chosen in the media page's dialog becomes the sound without a
// silent tail (a pad the Load/Save page was asked for stays asked for); the speed set stays, the
// Align page stays in front, and the old sound's layers go with it. A cancelled dialog keeps
// everything. With Ctrl the button converts a folder, which needs a locked conversion format first.
TEST_F(AlignPage, LoadMediaReplacesTheSoundWithoutATailAndCtrlConvertsAFolder)
{
    auto* load = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1276"));
    auto* speed = m_align->findChild<QSlider*>(QStringLiteral("IDC_1255"));
    auto* transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    ASSERT_TRUE(load && speed && transfer);
    ThreeWords();
    speed->setValue(60);
    ASSERT_EQ(m_align->m_nPlaybackSpeed, 60);
    AnswerFileDialogsFromQueue();
    const QString other = QDir(m_dir).filePath(QStringLiteral("other.wav"));
    ASSERT_TRUE(testkit::WriteWave16(other.toStdString(), testkit::Sine(300.0, 0.5, kRate), kRate, 1));

    // With Ctrl and no locked conversion format: the reason, no dialog, nothing changed.
    CMediaLoader::Instance().m_bLockFormat = false;
    qv::MessageLog::Clear();
    ClickWith(load, Qt::ControlModifier);
    EXPECT_EQ(qv::MessageLog::Messages(), QStringList{QStringLiteral("Please select and lock a conversion format!")});
    EXPECT_TRUE(m_requests.empty());
    // Cancelled: the sound and its layers stay.
    ClickWith(load, Qt::NoModifier);
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_FALSE(m_requests[0].save);
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, kRate);
    EXPECT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 3);

    // A file chosen: it is the sound, as long as the file, with no layer of the old sound.
    transfer->SetSilentTailRequest(1);
    m_frame->SetActivePage(PAGE_PLAY);
    m_answers.push_back(other);
    qv::MessageLog::QueueAnswer(qv::IDNO); // the changed layers of the old sound are not saved
    ClickWith(load, Qt::NoModifier);
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, kRate / 2);
    EXPECT_TRUE(Doc().m_audio.LayerTables[0].IsEmpty());
    EXPECT_EQ(transfer->SilentTailRequest(), 1);
    EXPECT_EQ(m_align->m_nPlaybackSpeed, 60);
    EXPECT_EQ(speed->value(), 60);
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_ALIGN);
    EXPECT_FALSE(m_align->m_pTextWindow->Text().contains(QStringLiteral("three")));
    transfer->SetSilentTailRequest(0);
}

// A text loaded with "Load" (1257) whose headers name two speakers: the layers take the speakers'
// names, the layer combo lists them, and in Transcribe mode (1939) a click during playback under
// the second speaker's header makes a segment of the second speaker's layer. '%' in the file
// becomes 'p'.
TEST_F(AlignPage, LoadedSpeakerHeadersLeadOnTheFlyClicksToTheirLayers)
{
    OfferTextFile("two.txt", "*SPK: hello there\n*INT: yes indeed 100%\n");
    if (HasFatalFailure())
        return;
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1257"))->click();
    ASSERT_EQ(Layers().m_layerShortNames[1], QStringLiteral("INT"));
    auto* layerCombo = m_align->findChild<QComboBox*>(QStringLiteral("IDC_1298"));
    ASSERT_TRUE(layerCombo);
    EXPECT_EQ(layerCombo->itemText(0), QStringLiteral("SPK"));
    EXPECT_EQ(layerCombo->itemText(1), QStringLiteral("INT"));
    CAlignEdit* edit = m_align->m_pTextWindow->Edit();
    EXPECT_TRUE(edit->toPlainText().contains(QStringLiteral("100p"))) << edit->toPlainText().toStdString();
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1939"))->click();
    ASSERT_EQ(m_align->m_bOnTheFly, 1);
    int clicks = 0;
    PlayWhile(m_align, View(), [&](int64_t cursor) {
        if (clicks == 0 && cursor >= 3000) {
            ClickTextAt(edit, int(edit->toPlainText().indexOf(QStringLiteral("there"))) + 1);
            ++clicks;
        } else if (clicks == 1 && cursor >= 6000) {
            ClickTextAt(edit, int(edit->toPlainText().indexOf(QStringLiteral("indeed"))) + 1);
            ++clicks;
        }
        return clicks == 2;
    });
    ASSERT_EQ(clicks, 2);
    const CLayerTable& first = Doc().m_audio.LayerTables[0];
    const CLayerTable& second = Doc().m_audio.LayerTables[1];
    ASSERT_EQ(first.GetSize(), 1);
    ASSERT_EQ(second.GetSize(), 1);
    EXPECT_EQ(first[0].text, QStringLiteral("hello there"));
    EXPECT_EQ(second[0].text, QStringLiteral("yes indeed"));
}

// One click during playback on the last word of a loaded text with two speakers closes the words of
// both: the header closes the first speaker's words and the click the second's. The labels are the
// words; the punctuation typed after them stays in the window, each separator taking the blank after
// it.
TEST_F(AlignPage, OnTheFlyClicksKeepThePunctuationOfTheWindow)
{
    OfferTextFile("punctuated.txt", "*SPK: hello there.\n*INT: yes, indeed.\n");
    if (HasFatalFailure())
        return;
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1257"))->click();
    ASSERT_EQ(Layers().m_layerShortNames[1], QStringLiteral("INT"));
    CAlignEdit* edit = m_align->m_pTextWindow->Edit();
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1939"))->click();
    ASSERT_EQ(m_align->m_bOnTheFly, 1);
    bool clicked = false;
    PlayWhile(m_align, View(), [&](int64_t cursor) {
        if (cursor < 6000)
            return false;
        ClickTextAt(edit, int(edit->toPlainText().indexOf(QStringLiteral("indeed"))) + 1);
        clicked = true;
        return true;
    });
    ASSERT_TRUE(clicked);
    const CLayerTable& first = Doc().m_audio.LayerTables[0];
    const CLayerTable& second = Doc().m_audio.LayerTables[1];
    ASSERT_EQ(first.GetSize(), 1);
    ASSERT_EQ(second.GetSize(), 1);
    EXPECT_EQ(first[0].text, QStringLiteral("hello there"));
    EXPECT_EQ(second[0].text, QStringLiteral("yes  indeed"));
    const QString shown = edit->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("hello there.$"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("yes, indeed.$"))) << shown.toStdString();
}

// Ticking "Transcribe on the fly" (1493) over a loaded text asks before it empties the text; No
// keeps it.
TEST_F(AlignPage, TickingOnTheFlyAsksBeforeEmptyingALoadedText)
{
    Doc().m_audio.ClearAllLayers();
    m_align->m_pTextWindow->SetText(QStringLiteral("a text the user loaded"));
    auto* box = m_align->findChild<QCheckBox*>(QStringLiteral("IDC_1493"));
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDNO);
    box->click();
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(m_align->m_pTextWindow->Text(), QStringLiteral("a text the user loaded"));
}

// "Erase last separator" (1268) after the Transcribe radio (which sets the on-the-fly state without
// clearing anything): the labelling counter is 0, so only the separator becomes a blank; the user's
// segments stay, and the window keeps its punctuation.
TEST_F(AlignPage, EraseAfterTheTranscribeRadioKeepsTheUsersSegmentsAndPunctuation)
{
    CLayerTable& words = Doc().m_audio.LayerTables[0];
    words.RemoveAll();
    Add(words, "0.100", "0.400", QStringLiteral("one two"));
    Add(words, "0.400", "0.700", QStringLiteral("three four"));
    Add(words, "0.700", "0.950", QStringLiteral("five"));
    words.SortAndRenumber(0);
    const CLayerTable before = words;
    const QString header = QStringLiteral("*") + Layers().m_layerShortNames[0] + QStringLiteral(": ");
    m_align->m_pTextWindow->SetText(header + QStringLiteral("one, two$ three-four.$ five$"));
    m_align->RereadAlignedText();
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1939"))->click();
    ASSERT_EQ(m_align->m_bOnTheFly, 1);
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1268"))->click();
    EXPECT_EQ(words, before);
    EXPECT_EQ(m_align->m_pTextWindow->Text(), header + QStringLiteral("one, two$ three-four.$ five "));
    EXPECT_EQ(g_AlignedText, CAlignedText::RereadForm(m_align->m_pTextWindow->Text()));
}

// Transcribe mode over a layer that holds a provisional label already: F2 while the sound plays
// closes a segment whose label follows the layer's labels (no second "T0001"), and the text typed
// in the window keeps its punctuation.
TEST_F(AlignPage, KeysDuringPlaybackNumberPastTheLayersLabelsAndKeepThePunctuation)
{
    CLayerTable& layer = Doc().m_audio.LayerTables[0];
    layer.RemoveAll();
    Add(layer, "0.050", "0.200", QStringLiteral("T0001"));
    layer.SortAndRenumber(0);
    m_align->m_pTextWindow->SetText(QStringLiteral("Hello, world."));
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1939"))->click();
    ASSERT_EQ(m_align->m_bOnTheFly, 1);
    CAlignEdit* edit = m_align->m_pTextWindow->Edit();
    Layers().m_nFirstShownLayer = 0;
    bool pressed = false;
    PlayWhile(m_align, View(), [&](int64_t cursor) {
        if (cursor < 5000)
            return false;
        PressKey(edit, Qt::Key_F2);
        pressed = true;
        return true;
    });
    ASSERT_TRUE(pressed);
    ASSERT_EQ(layer.GetSize(), 2);
    EXPECT_EQ(layer[0].text, QStringLiteral("T0001"));
    EXPECT_EQ(layer[1].text, QStringLiteral("T0002"));
    EXPECT_TRUE(edit->toPlainText().startsWith(QStringLiteral("Hello, world."))) << edit->toPlainText().toStdString();
    EXPECT_TRUE(edit->toPlainText().contains(QStringLiteral("T0002$"))) << edit->toPlainText().toStdString();
}

// F2 to F9 pressed in the text window as the window system delivers them, while the sound plays in
// Transcribe mode: the text window keeps them before the main window's Record, Stop, Play and Save
// keys (F2 to F5). Each closes a segment on the shown layer of its row, and the playback goes on
// (F3 would otherwise stop it, F5 save a take).
TEST_F(AlignPage, FunctionKeysInTheTextWindowDuringPlaybackGoToTheTranscription)
{
    for (int layer = 0; layer < 8; ++layer)
        Doc().m_audio.LayerTables[layer].RemoveAll();
    m_align->m_pTextWindow->SetText(QStringLiteral("one two three four five six seven eight"));
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1939"))->click();
    ASSERT_EQ(m_align->m_bOnTheFly, 1);
    Layers().m_nFirstShownLayer = 0;
    CAlignEdit* edit = m_align->m_pTextWindow->Edit();
    QWidget* window = edit->window();
    window->activateWindow();
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QWindow* handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    int next = 0;
    std::vector<bool> playingAfter;
    PlayWhile(m_align, View(), [&](int64_t cursor) {
        if (cursor < 1000 + next * 800)
            return false;
        const Qt::Key key = Qt::Key(Qt::Key_F2 + next);
        qt_handleKeyEvent(handle, QEvent::KeyPress, key, Qt::NoModifier);
        qt_handleKeyEvent(handle, QEvent::KeyRelease, key, Qt::NoModifier);
        playingAfter.push_back(CPlaybackEngine::IsBusy());
        return ++next == 8;
    });
    ASSERT_EQ(next, 8);
    for (int row = 0; row < 8; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(playingAfter[size_t(row)]);
        EXPECT_EQ(Doc().m_audio.LayerTables[row].GetSize(), 1);
    }
}

// Transcribe mode over a layer that holds a segment of its own: Return while the sound plays would
// close a segment ending inside it, which is refused without a word (the layer, the text and the
// label count stay); a later Return closes a segment that covers it, which is written with the
// layer's tag name.
TEST_F(AlignPage, KeysDuringPlaybackRefuseASegmentThatWouldOverlapTheLayers)
{
    CLayerTable& layer = Doc().m_audio.LayerTables[0];
    layer.RemoveAll();
    Add(layer, "0.300", "0.800", QStringLiteral("kept"));
    layer.SortAndRenumber(0);
    Layers().m_tagNames[0] = QStringLiteral("turn");
    m_align->m_pTextWindow->SetText(QStringLiteral("Hello, world."));
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1939"))->click();
    ASSERT_EQ(m_align->m_bOnTheFly, 1);
    ASSERT_EQ(layer.GetSize(), 1);
    const CLayerTable before = layer;
    CAlignEdit* edit = m_align->m_pTextWindow->Edit();
    int presses = 0;
    int64_t firstAt = -1;
    CLayerTable afterFirst;
    QString textAfterFirst;
    PlayWhile(m_align, View(), [&](int64_t cursor) {
        if (presses == 0 && cursor >= 3500) {
            firstAt = cursor;
            PressKey(edit, Qt::Key_Return);
            afterFirst = layer;
            textAfterFirst = edit->toPlainText();
            ++presses;
        } else if (presses == 1 && cursor >= 8300) {
            PressKey(edit, Qt::Key_Return);
            ++presses;
        }
        return presses == 2;
    });
    ASSERT_EQ(presses, 2);
    // [0.050, first] ends inside [0.300, 0.800]: refused.
    ASSERT_LT(firstAt, 8000) << "the first key came too late to end inside the layer's segment";
    EXPECT_EQ(afterFirst, before);
    EXPECT_FALSE(textAfterFirst.contains(QStringLiteral("T0001"))) << textAfterFirst.toStdString();
    // [0.050, second] covers it: written, numbered from 1 (the refused key used no number).
    ASSERT_EQ(layer.GetSize(), 2);
    EXPECT_EQ(layer[0].text, QStringLiteral("T0001"));
    EXPECT_EQ(layer[0].start, QStringLiteral("0.050"));
    EXPECT_GE(ReadTimeText(layer[0].end), 0.8);
    EXPECT_EQ(layer[0].tag, QStringLiteral("turn"));
    EXPECT_EQ(layer[1].text, QStringLiteral("kept"));
    EXPECT_EQ(layer[1].start, QStringLiteral("0.300"));
    EXPECT_EQ(layer[1].end, QStringLiteral("0.800"));
    EXPECT_TRUE(edit->toPlainText().contains(QStringLiteral("T0001$"))) << edit->toPlainText().toStdString();
    EXPECT_FALSE(edit->toPlainText().contains(QStringLiteral("T0002"))) << edit->toPlainText().toStdString();
}

// Transcribe mode with a segment of its own on the second row (F3): F3 while the sound plays would
// close a segment ending inside it, which is refused: the text takes neither the row's header nor a
// label, and no layer changes. A later F3 closes a segment that covers it: the header goes in once,
// before the first label.
TEST_F(AlignPage, AFunctionKeyOnANewRowRefusedByTheLayerAddsNoHeader)
{
    Doc().m_audio.ClearAllLayers();
    CLayerTable& layer = Doc().m_audio.LayerTables[1];
    Add(layer, "0.300", "0.800", QStringLiteral("kept"));
    layer.SortAndRenumber(1);
    m_align->m_pTextWindow->SetText(QStringLiteral("Hello, world."));
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1939"))->click();
    ASSERT_EQ(m_align->m_bOnTheFly, 1);
    Layers().m_nFirstShownLayer = 0;
    const QString header = QStringLiteral("*") + Layers().m_layerShortNames[1] + QStringLiteral(": ");
    const CLayerBank before = Doc().m_audio.LayerTables;
    CAlignEdit* edit = m_align->m_pTextWindow->Edit();
    const QString textBefore = edit->toPlainText();
    int presses = 0;
    int64_t firstAt = -1;
    bool sameLayers = false;
    QString textAfterFirst;
    PlayWhile(m_align, View(), [&](int64_t cursor) {
        if (presses == 0 && cursor >= 3500) {
            firstAt = cursor;
            PressKey(edit, Qt::Key_F3);
            sameLayers = Doc().m_audio.LayerTables == before;
            textAfterFirst = edit->toPlainText();
            ++presses;
        } else if (presses == 1 && cursor >= 8300) {
            PressKey(edit, Qt::Key_F3);
            ++presses;
        }
        return presses == 2;
    });
    ASSERT_EQ(presses, 2);
    // [0.050, first] ends inside [0.300, 0.800]: refused.
    ASSERT_LT(firstAt, 8000) << "the first key came too late to end inside the layer's segment";
    EXPECT_TRUE(sameLayers);
    EXPECT_EQ(textAfterFirst, textBefore) << textAfterFirst.toStdString();
    // [0.050, second] covers it: written on the second row, under one header.
    ASSERT_EQ(layer.GetSize(), 2);
    EXPECT_EQ(layer[0].text, QStringLiteral("T0001"));
    EXPECT_EQ(layer[1].text, QStringLiteral("kept"));
    EXPECT_TRUE(Doc().m_audio.LayerTables[0].IsEmpty());
    const QString shown = edit->toPlainText();
    EXPECT_EQ(shown.count(header), 1) << shown.toStdString();
    EXPECT_TRUE(shown.contains(header + QStringLiteral("T0001$"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("T0002"))) << shown.toStdString();
}

// A click during playback on the last word of a text with two speakers closes the first speaker's
// words (free on their layer) and the second's, whose segment would start inside a segment the
// second layer holds: the click is refused as a whole. The text takes no separator and both layers
// stay as they were (the first speaker's segment is not kept on its own). A later click, once the
// second speaker's share starts past that segment, closes both.
TEST_F(AlignPage, AClickRefusedByTheLayersLeavesTheTextAndTheLayers)
{
    OfferTextFile("two.txt", "*SPK: hello there\n*INT: yes indeed\n");
    if (HasFatalFailure())
        return;
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1257"))->click();
    ASSERT_EQ(Layers().m_layerShortNames[1], QStringLiteral("INT"));
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1939"))->click();
    ASSERT_EQ(m_align->m_bOnTheFly, 1);
    Doc().m_audio.ClearAllLayers();
    CLayerTable& second = Doc().m_audio.LayerTables[1];
    Add(second, "0.250", "0.350", QStringLiteral("kept"));
    second.SortAndRenumber(1);
    const CLayerBank before = Doc().m_audio.LayerTables;
    CAlignEdit* edit = m_align->m_pTextWindow->Edit();
    const QString textBefore = edit->toPlainText();
    int clicks = 0;
    int64_t firstAt = -1;
    bool sameLayers = false;
    QString textAfterFirst;
    PlayWhile(m_align, View(), [&](int64_t cursor) {
        if (clicks == 0 && cursor >= 5600) {
            firstAt = cursor;
            ClickTextAt(edit, int(edit->toPlainText().indexOf(QStringLiteral("indeed"))) + 1);
            sameLayers = Doc().m_audio.LayerTables == before;
            textAfterFirst = edit->toPlainText();
            ++clicks;
        } else if (clicks == 1 && cursor >= 7600) {
            ClickTextAt(edit, int(edit->toPlainText().indexOf(QStringLiteral("indeed"))) + 1);
            ++clicks;
        }
        return clicks == 2;
    });
    ASSERT_EQ(clicks, 2);
    // The click shares [0.050, c] between the speakers at c / 2: for c below 0.700 the second
    // speaker's share starts inside [0.250, 0.350].
    ASSERT_LT(firstAt, 7000) << "the first click came too late for its share to start inside the segment";
    EXPECT_TRUE(sameLayers);
    EXPECT_EQ(textAfterFirst, textBefore) << textAfterFirst.toStdString();
    EXPECT_FALSE(textAfterFirst.contains(CAlignedText::kSeparator)) << textAfterFirst.toStdString();
    const CLayerTable& first = Doc().m_audio.LayerTables[0];
    ASSERT_EQ(first.GetSize(), 1);
    ASSERT_EQ(second.GetSize(), 2);
    EXPECT_EQ(first[0].text, QStringLiteral("hello there"));
    EXPECT_EQ(first[0].start, QStringLiteral("0.050"));
    EXPECT_EQ(second[0].text, QStringLiteral("kept"));
    EXPECT_EQ(second[1].text, QStringLiteral("yes indeed"));
    EXPECT_EQ(second[1].start, first[0].end);
    const QString shown = edit->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("hello there$"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("yes indeed$"))) << shown.toStdString();
}

// The media page's "Load multimedia" opens another sound into the window in front: the text
// window shows that sound's alignment (none), not the old sound's words.
TEST_F(AlignPage, LoadMultimediaOnTheMediaPageShowsTheNewSoundsText)
{
    ThreeWords();
    const QString other = QDir(m_dir).filePath(QStringLiteral("other.wav"));
    ASSERT_TRUE(testkit::WriteWave16(other.toStdString(), testkit::Sine(300.0, 0.5, kRate), kRate, 1));
    AnswerFileDialogsFromQueue();
    m_answers.push_back(other);
    qv::MessageLog::QueueAnswer(qv::IDNO); // the old sound's layers are not saved
    QWidget* media = m_frame->GetPage(PAGE_AVI);
    ASSERT_NE(media, nullptr);
    QAbstractButton* load = nullptr;
    for (auto* button : media->findChildren<QAbstractButton*>())
        if (button->text() == u"Load multimedia")
            load = button;
    ASSERT_NE(load, nullptr);
    load->click();
    ASSERT_EQ(Doc().m_audio.m_nValidFrames, kRate / 2);
    EXPECT_FALSE(m_align->m_pTextWindow->Text().contains(QStringLiteral("three"))) << m_align->m_pTextWindow->Text().toStdString();
    EXPECT_FALSE(g_AlignedText.contains(QStringLiteral("three")));
}

// Word mode (1512) with "Segment" (1515): Transcribe (3167) writes every stretch's words into one
// word layer and its segments into one stretch layer; no layer is opened per stretch.
TEST_F(AlignPage, WordModeSegmentWritesEveryStretchIntoTheSameTwoLayers)
{
    ThreeWords();
    ChooseWordModeSegment();
    ASSERT_FALSE(HasFatalFailure());
    const QString untouched = Layers().m_layerShortNames[2];
    TranscribeWithFakeRecogniser();
    const CLayerBank& bank = Doc().m_audio.LayerTables;
    EXPECT_FALSE(bank[0].IsEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_FALSE(bank[1].IsEmpty());
    for (int L = 2; L < 8; ++L)
        EXPECT_TRUE(bank[L].IsEmpty()) << L;
    EXPECT_EQ(Layers().m_layerShortNames[2], untouched);
    // The words of all three stretches are in the word layer (one "bonjour" per stretch).
    int bonjour = 0;
    for (const TABLEITEM& item : bank[0])
        bonjour += item.text == u"bonjour" ? 1 : 0;
    EXPECT_EQ(bonjour, 3);
}

// Undo after a Word-mode Segment run (Ctrl Z on the layer pane, or Edit > "Undo segment edit"): the
// layers come back as they were before the run, with their names, and the rows shown then.
TEST_F(AlignPage, UndoOfAWordModeSegmentRunGivesBackTheLayerNamesAndRows)
{
    ChooseWordModeSegment();
    ASSERT_FALSE(HasFatalFailure());
    struct Way {
        const char* what;
        std::function<void()> undo;
    };
    const Way ways[] = {
        {"Ctrl Z on the layer pane",
         [&] {
             PressKey(&Layers(), Qt::Key_Z, Qt::ControlModifier);
             LetGoOfCtrl(&Layers()); // before the next click
         }},
        {"Edit > Undo segment edit",
         [&] {
             auto* undo = m_frame->findChild<QAction*>(QStringLiteral("ID_3135"));
             ASSERT_NE(undo, nullptr);
             undo->trigger();
         }},
    };
    for (const Way& way : ways) {
        ThreeWords();
        Layers().m_layerNames[1] = QStringLiteral("Gloss");
        Layers().m_layerShortNames[1] = QStringLiteral("Gl");
        m_split->SetNbTextLayer(4);
        const CLayerBank before = Doc().m_audio.LayerTables;
        const auto names = Layers().m_layerNames;
        const auto keys = Layers().m_layerKeys;
        const auto shortNames = Layers().m_layerShortNames;
        const auto tagNames = Layers().m_tagNames;
        TranscribeWithFakeRecogniser();
        ASSERT_NE(Doc().m_audio.LayerTables, before) << way.what;
        ASSERT_NE(Layers().m_layerShortNames, shortNames) << way.what;
        ASSERT_NE(m_split->m_nNbLayer, 4) << way.what;
        way.undo();
        EXPECT_EQ(Doc().m_audio.LayerTables, before) << way.what;
        EXPECT_EQ(Layers().m_layerNames, names) << way.what;
        EXPECT_EQ(Layers().m_layerKeys, keys) << way.what;
        EXPECT_EQ(Layers().m_layerShortNames, shortNames) << way.what;
        EXPECT_EQ(Layers().m_tagNames, tagNames) << way.what;
        EXPECT_EQ(m_split->m_nNbLayer, 4) << way.what;
    }
    // A text loaded after the run names the layers after its headers: Undo gives the tables back and
    // leaves the names the text gave.
    ThreeWords();
    const CLayerBank before = Doc().m_audio.LayerTables;
    TranscribeWithFakeRecogniser();
    ASSERT_NE(Doc().m_audio.LayerTables, before);
    OfferTextFile("two.txt", "*SPK: hello there\n*INT: yes indeed\n");
    if (HasFatalFailure())
        return;
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDNO); // the window's text is not saved first, if asked
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1257"))->click();
    ASSERT_EQ(Layers().m_layerShortNames[1], QStringLiteral("INT"));
    PressKey(&Layers(), Qt::Key_Z, Qt::ControlModifier);
    LetGoOfCtrl(&Layers());
    EXPECT_EQ(Doc().m_audio.LayerTables, before);
    EXPECT_EQ(Layers().m_layerShortNames[0], QStringLiteral("SPK"));
    EXPECT_EQ(Layers().m_layerShortNames[1], QStringLiteral("INT"));
}

// "Align text" (3176) with a typed text over more than 10 s and no speech segment to cut it into:
// refused with the reason and what to do before anything is asked, and no layer is emptied or renamed.
TEST_F(AlignPage, AlignTextOverTenSecondsRefusesBeforeTheLayersAreMade)
{
    const QString path = QDir(m_dir).filePath(QStringLiteral("long.wav"));
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), testkit::Sine(200.0, 12.0, kRate), kRate, 1));
    QString opened = path;
    ASSERT_TRUE(Doc().OpenSoundByPath(opened));
    m_frame->SetActivePage(PAGE_PLAY);
    m_frame->SetActivePage(PAGE_ALIGN);
    QApplication::processEvents();
    const QString names[] = {Layers().m_layerShortNames[0], Layers().m_layerShortNames[1],
                             Layers().m_layerShortNames[2]};
    for (const char* typed : {"one two three four five", "one two\nthree four five"}) {
        SCOPED_TRACE(typed);
        m_align->m_pTextWindow->SetText(QString::fromUtf8(typed));
        qv::MessageLog::Clear();
        m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_3176"))->click();
        ASSERT_EQ(qv::MessageLog::Messages().size(), 1) << qv::MessageLog::Messages().join(u'|').toStdString();
        const QString message = qv::MessageLog::Messages()[0];
        EXPECT_TRUE(message.startsWith(QStringLiteral("The text cannot be aligned"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("at most 10 s"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("Auto segment"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("The layers are unchanged."))) << message.toStdString();
    }
    for (int L = 0; L < 3; ++L) {
        EXPECT_TRUE(Doc().m_audio.LayerTables[L].IsEmpty());
        EXPECT_EQ(Layers().m_layerShortNames[size_t(L)], names[L]);
    }
    EXPECT_FALSE(Doc().IsModified());
}

// "Align text" (3176) with the typed text of a minute-long recording of six sentences: each line
// of the text goes to one stretch of speech between the pauses (the sound holds no segment yet), or
// to one speech segment of the text layer, and every word lands on the word layer inside its own
// sentence.
TEST_F(AlignPage, AlignTextCutsATypedTextIntoTheSpeechSegments)
{
    const std::vector<qv::SpeechVoice> voices = qv::ListSpeechVoices();
    int voice = -1;
    for (size_t i = 0; i < voices.size() && voice < 0; ++i)
        if (voices[i].language == QLatin1String("en-us"))
            voice = int(i);
    ASSERT_GE(voice, 0) << "no en-us voice";
    const QStringList sentences = {
        QStringLiteral("The old man walked slowly down the long road to the small village near the river."),
        QStringLiteral("A young girl sat on the wooden bench and read her favourite book in the warm sun."),
        QStringLiteral("Many people came to the market early in the morning to buy fresh bread and fruit."),
        QStringLiteral("The children played happily in the green park until their mothers called them home."),
        QStringLiteral("Heavy rain fell all night long and the streets of the town were full of water."),
        QStringLiteral("In the evening the family gathered around the table and talked about the day.")};
    std::vector<int16_t> samples;
    uint32_t rate = 0;
    std::vector<std::pair<double, double>> spans; // each sentence's speech, in seconds
    const auto silence = [&](double seconds) { samples.insert(samples.end(), size_t(seconds * rate), int16_t(0)); };
    for (const QString& sentence : sentences) {
        qv::SpeechOutput out;
        QString error;
        const qv::SpeechVoice& v = voices[size_t(voice)];
        ASSERT_TRUE(qv::SpeakToMemory(v.identifier.isEmpty() ? v.name : v.identifier, sentence, 0, out, &error))
            << error.toStdString();
        rate = out.rate;
        if (samples.empty())
            silence(2.0);
        spans.push_back({double(samples.size()) / rate, double(samples.size() + out.samples.size()) / rate});
        samples.insert(samples.end(), out.samples.begin(), out.samples.end());
        silence(5.0);
    }
    ASSERT_GE(double(samples.size()) / rate, 55.0);
    const QString path = QDir(m_dir).filePath(QStringLiteral("six.wav"));
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), samples, int(rate), 1));
    QString opened = path;
    ASSERT_TRUE(Doc().OpenSoundByPath(opened));
    Doc().m_audio.m_nLanguageIndex = voice;
    m_frame->SetActivePage(PAGE_PLAY);
    m_frame->SetActivePage(PAGE_ALIGN);
    QApplication::processEvents();
    struct Way {
        const char* what;
        bool segmentsOnLayer1; // the speech segments are on layer 1, chosen as the text layer
        QString text;
    };
    const Way ways[] = {{"one line per stretch of speech", false, sentences.join(u'\n')},
                        {"one line per segment of the text layer", true, sentences.join(u'\n')},
                        {"a text of one line, one sentence per segment", true, sentences.join(u' ')}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        CLayerBank& layers = Doc().m_audio.LayerTables;
        layers.RemoveAll();
        if (way.segmentsOnLayer1) {
            for (size_t i = 0; i < spans.size(); ++i)
                Add(layers[0], qPrintable(FormatMilliseconds(uint32_t(spans[i].first * 1000) - 100)),
                    qPrintable(FormatMilliseconds(uint32_t(spans[i].second * 1000) + 100)),
                    QStringLiteral("speech %1").arg(i + 1));
            layers[0].SortAndRenumber(0);
            m_align->FillLayerCombos();
            auto* textLayer = m_align->findChild<QComboBox*>(QStringLiteral("IDC_2510"));
            ASSERT_NE(textLayer, nullptr);
            const int entry = textLayer->findData(0);
            ASSERT_GE(entry, 0);
            textLayer->setCurrentIndex(entry);
            emit textLayer->activated(entry);
        }
        m_align->m_pTextWindow->SetText(way.text);
        qv::MessageLog::Clear();
        if (way.segmentsOnLayer1)
            qv::MessageLog::QueueAnswer(qv::IDYES); // layers 1 to 3, which hold segments, are replaced
        m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_3176"))->click();
        // Every word of the text is on the word layer (layer 2), in order, inside its sentence.
        QStringList words;
        std::vector<double> starts;
        for (const TABLEITEM& item : layers[1])
            if (item.text != u"_") {
                words << item.text;
                starts.push_back(ReadTimeText(item.start));
            }
        QStringList expected;
        std::vector<size_t> sentenceOf;
        for (qsizetype i = 0; i < sentences.size(); ++i)
            for (const QString& word : QString(sentences[i]).remove(u'.').split(u' ', Qt::SkipEmptyParts)) {
                expected << word;
                sentenceOf.push_back(size_t(i));
            }
        ASSERT_EQ(words, expected) << qv::MessageLog::Messages().join(u'|').toStdString();
        // Inside its sentence's speech, or the silence just before it that its segment holds.
        for (qsizetype i = 0; i < words.size(); ++i) {
            const auto& [s, e] = spans[sentenceOf[size_t(i)]];
            EXPECT_GE(starts[size_t(i)], s - 0.15) << words[i].toStdString();
            EXPECT_LT(starts[size_t(i)], e) << words[i].toStdString();
        }
        // The phones and the sentences are on layers 1 and 3.
        EXPECT_GT(layers[0].GetSize(), words.size());
        EXPECT_FALSE(layers[2].IsEmpty());
        // The typed text is the user's: it is still in the window.
        EXPECT_EQ(m_align->m_pTextWindow->Text().simplified(), QString(way.text).simplified());
    }
}

// A recording as a new user makes it: six sentences read one after the other with the ordinary
// pauses between sentences (0.3 to 0.5 s), no silence before the first or after the last, about a
// minute long, and its text typed one sentence per line. A Pause (ms) that cuts the sound into more
// or fewer stretches than lines gets a refusal naming the Pause (ms) value that works; with that
// value typed into Pause (ms), Align text puts each sentence on the sentence layer within its own
// speech, first and last included.
TEST_F(AlignPage, AlignTextOnSentencesWithOrdinaryPausesFollowsTheRefusalsAdvice)
{
    const std::vector<qv::SpeechVoice> voices = qv::ListSpeechVoices();
    int voice = -1;
    for (size_t i = 0; i < voices.size() && voice < 0; ++i)
        if (voices[i].language == QLatin1String("en-us"))
            voice = int(i);
    ASSERT_GE(voice, 0) << "no en-us voice";
    const QStringList sentences = {
        QStringLiteral("The old man walked slowly down the long and dusty road to the small village near the "
                       "river where his sister lived with her husband and their three young children in a house "
                       "by the mill."),
        QStringLiteral("A young girl sat on the wooden bench in the garden and read her favourite book in the "
                       "warm afternoon sun while her little brother played with a red ball on the grass beside "
                       "her."),
        QStringLiteral("Many people came to the busy market early in the morning to buy fresh bread, cheese "
                       "and fruit for the week, and the sellers called out their prices from behind their "
                       "colourful stalls."),
        QStringLiteral("The children played happily in the green park near the school until their mothers "
                       "called them home for a hot dinner, a warm bath and a long story before they went to "
                       "bed."),
        QStringLiteral("Heavy rain fell all night long and in the morning the narrow streets of the old town "
                       "were full of water, so the shops stayed closed and nobody went to work until the "
                       "afternoon."),
        QStringLiteral("In the evening the whole family gathered around the kitchen table and talked quietly "
                       "about the long day, the weather, the garden and the plans they had made for the coming "
                       "summer.")};
    const double pauses[] = {0.35, 0.45, 0.3, 0.5, 0.4};
    std::vector<int16_t> samples;
    uint32_t rate = 0;
    std::vector<std::pair<double, double>> spans; // each sentence's sound, in seconds
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        qv::SpeechOutput out;
        QString error;
        const qv::SpeechVoice& v = voices[size_t(voice)];
        ASSERT_TRUE(qv::SpeakToMemory(v.identifier.isEmpty() ? v.name : v.identifier, sentences[i], 0, out, &error))
            << error.toStdString();
        rate = out.rate;
        // The synthesiser's own silence around a sentence is cut: the pause is the one given.
        size_t first = 0, last = out.samples.size();
        while (first < last && std::abs(int(out.samples[first])) < 300)
            ++first;
        while (last > first && std::abs(int(out.samples[last - 1])) < 300)
            --last;
        if (i > 0)
            samples.insert(samples.end(), size_t(pauses[i - 1] * rate), int16_t(0));
        spans.push_back({double(samples.size()) / rate, double(samples.size() + last - first) / rate});
        samples.insert(samples.end(), out.samples.begin() + qsizetype(first), out.samples.begin() + qsizetype(last));
        ASSERT_LT(spans.back().second - spans.back().first, 9.5) << "a sentence fits the 10 s of a segment";
    }
    const double seconds = double(samples.size()) / rate;
    ASSERT_GE(seconds, 50.0);
    const QString path = QDir(m_dir).filePath(QStringLiteral("sentences.wav"));
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), samples, int(rate), 1));
    QString opened = path;
    ASSERT_TRUE(Doc().OpenSoundByPath(opened));
    Doc().m_audio.m_nLanguageIndex = voice;
    m_frame->SetActivePage(PAGE_PLAY);
    m_frame->SetActivePage(PAGE_ALIGN);
    QApplication::processEvents();
    CLayerBank& layers = Doc().m_audio.LayerTables;
    layers.RemoveAll();
    m_align->m_pTextWindow->SetText(sentences.join(u'\n'));
    auto* pause = m_align->findChild<QLineEdit*>(QStringLiteral("IDC_1956"));
    auto* alignText = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_3176"));
    ASSERT_TRUE(pause && alignText);
    const auto typePause = [&](int ms) {
        pause->setFocus();
        pause->selectAll();
        TypeInto(pause, QString::number(ms));
        ASSERT_EQ(m_align->m_nPauseDurationMs, ms);
    };
    // Pauses of 100 ms cut the sentences at the gaps inside them: more stretches than lines.
    typePause(100);
    qv::MessageLog::Clear();
    alignText->click();
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1) << qv::MessageLog::Messages().join(u'|').toStdString();
    const QString refusal = qv::MessageLog::Messages()[0];
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("The text cannot be aligned: it has 6 lines"))) << refusal.toStdString();
    EXPECT_TRUE(layers[2].IsEmpty());
    const QRegularExpressionMatch advice =
        QRegularExpression(QStringLiteral("Set Pause \\(ms\\) to (\\d+)")).match(refusal);
    ASSERT_TRUE(advice.hasMatch()) << refusal.toStdString();
    const int advised = advice.captured(1).toInt();
    // The advice is a pause length: shorter than the shortest pause between the sentences.
    EXPECT_LE(advised, 300);
    typePause(advised);
    qv::MessageLog::Clear();
    alignText->click();
    for (const QString& m : qv::MessageLog::Messages())
        EXPECT_FALSE(m.contains(QStringLiteral("too long")) || m.startsWith(QStringLiteral("The text cannot")))
            << m.toStdString();
    // Every word of the text is on the word layer (layer 2), in order, inside its own sentence: each
    // line went to its own stretch of speech, the first and the last included.
    QStringList words;
    std::vector<double> starts;
    for (const TABLEITEM& item : layers[1])
        if (item.text != u"_") {
            words << item.text;
            starts.push_back(ReadTimeText(item.start));
        }
    QStringList expected;
    std::vector<size_t> sentenceOf;
    for (qsizetype i = 0; i < sentences.size(); ++i)
        for (const QString& word : QString(sentences[i]).remove(u'.').remove(u',').split(u' ', Qt::SkipEmptyParts)) {
            expected << word;
            sentenceOf.push_back(size_t(i));
        }
    // A unit the alignment maps onto fewer than 50 samples is left out: the words found are the
    // text's in order, with at most two of them missing, and each lies within its own sentence.
    qsizetype next = 0;
    std::vector<size_t> sentenceOfFound;
    for (const QString& word : words) {
        while (next < expected.size() && expected[next] != word)
            ++next;
        ASSERT_LT(next, expected.size()) << "out of order: " << word.toStdString() << "\n"
                                         << words.join(u' ').toStdString();
        sentenceOfFound.push_back(sentenceOf[size_t(next)]);
        ++next;
    }
    EXPECT_GE(words.size(), expected.size() - 2) << words.join(u' ').toStdString();
    for (size_t i = 0; i < sentenceOfFound.size(); ++i) {
        const auto& [s, e] = spans[sentenceOfFound[i]];
        EXPECT_GE(starts[i], s - 0.3) << words[qsizetype(i)].toStdString();
        EXPECT_LT(starts[i], e) << words[qsizetype(i)].toStdString();
    }
    // Every sentence has its words, the first and the last one included.
    for (size_t k = 0; k < size_t(sentences.size()); ++k)
        EXPECT_GE(std::count(sentenceOfFound.begin(), sentenceOfFound.end(), k), 15) << k;
    EXPECT_FALSE(layers[2].IsEmpty()) << "the sentence layer";
    // The typed text stays in the window.
    EXPECT_EQ(m_align->m_pTextWindow->Text().simplified(), sentences.join(u' ').simplified());
}

// Escape during a long "Align text" (3176) stops it before the next segment: the segments aligned
// until then are on the layers, the rest of the text is not, and the window went on answering while
// the alignment ran.
TEST_F(AlignPage, EscapeStopsAlignTextAtTheNextSegmentKeepingWhatWasAligned)
{
    const std::vector<qv::SpeechVoice> voices = qv::ListSpeechVoices();
    int voice = -1;
    for (size_t i = 0; i < voices.size() && voice < 0; ++i)
        if (voices[i].language == QLatin1String("en-us"))
            voice = int(i);
    ASSERT_GE(voice, 0) << "no en-us voice";
    // Sentences of several seconds each: the program answers between two of them.
    const QStringList sentences = {
        QStringLiteral("The old man walked slowly down the long road to the small village near the river and "
                       "then he stopped to rest under a tall green tree."),
        QStringLiteral("A young girl sat on the wooden bench and read her favourite book in the warm sun while "
                       "her little brother played with a red ball."),
        QStringLiteral("Many people came to the market early in the morning to buy fresh bread and fruit and the "
                       "sellers called out their prices."),
        QStringLiteral("The children played happily in the green park until their mothers called them home for "
                       "a hot dinner and a bath."),
        QStringLiteral("Heavy rain fell all night long and the streets of the town were full of water when the "
                       "sun came up over the hills.")};
    std::vector<int16_t> samples;
    uint32_t rate = 0;
    for (const QString& sentence : sentences) {
        qv::SpeechOutput out;
        QString error;
        const qv::SpeechVoice& v = voices[size_t(voice)];
        ASSERT_TRUE(qv::SpeakToMemory(v.identifier.isEmpty() ? v.name : v.identifier, sentence, 0, out, &error))
            << error.toStdString();
        rate = out.rate;
        if (samples.empty())
            samples.insert(samples.end(), size_t(2 * rate), int16_t(0));
        samples.insert(samples.end(), out.samples.begin(), out.samples.end());
        samples.insert(samples.end(), size_t(5 * rate), int16_t(0));
    }
    const QString path = QDir(m_dir).filePath(QStringLiteral("five.wav"));
    ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), samples, int(rate), 1));
    QString opened = path;
    ASSERT_TRUE(Doc().OpenSoundByPath(opened));
    Doc().m_audio.m_nLanguageIndex = voice;
    m_frame->SetActivePage(PAGE_PLAY);
    m_frame->SetActivePage(PAGE_ALIGN);
    QApplication::processEvents();
    m_align->m_pTextWindow->SetText(sentences.join(u'\n'));
    // The Statistics page's status field names the segment being aligned: once it names the second
    // one, the user presses Escape.
    auto* status = m_frame->GetPage(PAGE_STATISTICS)->findChild<QLineEdit*>(QStringLiteral("IDC_1363"));
    ASSERT_NE(status, nullptr);
    int ticks = 0;
    bool pressed = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!qv::LongOperation::IsRunning())
            return;
        ++ticks;
        if (!pressed && status->text().startsWith(QStringLiteral("A young girl"))) {
            pressed = true;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(m_frame.get(), &press);
        }
    });
    qv::MessageLog::Clear();
    watch.start();
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_3176"))->click();
    watch.stop();
    ASSERT_TRUE(pressed) << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_GE(ticks, 2); // the window answered between the segments
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
    // The words of the first two sentences, in order, and none of the others.
    QStringList words;
    for (const TABLEITEM& item : Doc().m_audio.LayerTables[1])
        if (item.text != u"_")
            words << item.text;
    QStringList expected;
    for (qsizetype i = 0; i < 2; ++i)
        expected << QString(sentences[i]).remove(u'.').split(u' ', Qt::SkipEmptyParts);
    EXPECT_EQ(words, expected);
    EXPECT_EQ(status->text(), QStringLiteral("0")); // the status field is cleared
    // The window answers again: the layers can be handled at once.
    EXPECT_FALSE(qv::LongOperation::IsRunning());
}

// The outside tools' settings (Tools, 3177): "pocketsphinx" takes the adapter of the scripts folder
// typed in the dialog, and refuses a folder without it; choosing the offline recogniser chooses
// English to transcribe.
TEST_F(AlignPage, PocketsphinxButtonTakesTheTypedScriptsFolder)
{
    const QString scripts = QDir(m_dir).filePath(QStringLiteral("scripts"));
    ASSERT_TRUE(QDir().mkpath(scripts));
    const QString adapter = QDir(scripts).filePath(QStringLiteral("pocketsphinx_words.py"));
    {
        QFile out(adapter);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("# adapter\n");
    }
    const QString empty = QDir(m_dir).filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    auto* language = m_align->findChild<QComboBox*>(QStringLiteral("IDC_3172"));
    ASSERT_NE(language, nullptr);
    // French chosen in the list, whatever the page started with (English when the offline
    // recogniser's adapter is found at start, else the page's own default): another language first,
    // so that the list reports the choice.
    const int french = language->findText(QStringLiteral("fr"));
    ASSERT_GE(french, 0);
    language->setCurrentIndex(french == 0 ? 1 : 0);
    language->setCurrentIndex(french);
    ASSERT_EQ(m_align->m_strWhisperLanguage, QStringLiteral("fr"));
    auto* tools = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_3177"));
    ASSERT_NE(tools, nullptr);
    const auto pressAdapter = [](QDialog& dialog, const QString& folder) {
        dialog.findChild<QLineEdit*>(QStringLiteral("ToolsFolder"))->setText(folder);
        for (auto* button : dialog.findChildren<QPushButton*>())
            if (button->text() == u"pocketsphinx")
                button->click();
    };
    // A folder without the adapter: the reason, and the command stays as it was.
    qv::MessageLog::Clear();
    AnswerNextDialog([&](QDialog& dialog) { pressAdapter(dialog, empty); });
    tools->click();
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(qv::MessageLog::Messages()[0].contains(QStringLiteral("pocketsphinx_words.py is not in the scripts folder")));
    EXPECT_TRUE(m_align->m_strRecogniserCommand.isEmpty()) << m_align->m_strRecogniserCommand.toStdString();
    // The folder with it.
    AnswerNextDialog([&](QDialog& dialog) { pressAdapter(dialog, scripts); });
    tools->click();
    EXPECT_EQ(m_align->m_strRecogniserCommand, QStringLiteral("python3 \"%1\"").arg(adapter));
    EXPECT_EQ(m_align->m_strToolsFolder, scripts);
    EXPECT_EQ(language->currentText(), QStringLiteral("en"));
    EXPECT_EQ(m_align->m_strWhisperLanguage.toLower(), QStringLiteral("en"));
}

// The recogniser command and the scripts folder typed in the Tools dialog (3177) are in the profile
// written at exit, and the next start reads them back: the dialog shows them again.
TEST_F(AlignPage, ToolsDialogSettingsOutliveARestart)
{
    const QString align = QStringLiteral("Align");
    // The keys go again whatever happens, so that the tests after this one start without them.
    struct RemoveKeys {
        ~RemoveKeys()
        {
            qv::Profile::Remove(QStringLiteral("Align"), QStringLiteral("RecogniserCommand"));
            qv::Profile::Remove(QStringLiteral("Align"), QStringLiteral("ToolsFolder"));
            qv::Profile::Sync();
        }
    } removeKeys;
    const QString command = QStringLiteral("my-whisper --fast");
    const QString scripts = QDir(m_dir).filePath(QStringLiteral("my scripts"));
    ASSERT_TRUE(QDir().mkpath(scripts));
    auto* tools = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_3177"));
    ASSERT_NE(tools, nullptr);
    AnswerNextDialog([&](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("RecogniserCommand"))->setText(command);
        dialog.findChild<QLineEdit*>(QStringLiteral("ToolsFolder"))->setText(scripts);
    });
    tools->click();
    ASSERT_EQ(m_align->m_strRecogniserCommand, command);
    ASSERT_EQ(m_align->m_strToolsFolder, scripts);
    // Quit: the profile is written as at exit, and the frames close.
    ProfileSources sources{&View(), &Layers(), &Doc(), m_split, m_frame.get()};
    ASSERT_TRUE(CProfileWriter::WriteAll(sources));
    EXPECT_EQ(qv::Profile::GetString(align, QStringLiteral("RecogniserCommand")), command);
    EXPECT_EQ(qv::Profile::GetString(align, QStringLiteral("ToolsFolder")), scripts);
    Doc().SetModifiedFlag(FALSE);
    m_align = nullptr;
    m_frame.reset();
    QApplication::processEvents();
    // Start again: the page reads them, and its Tools dialog shows them.
    OpenFrame(QRect(0, 0, 1600, 1000));
    ASSERT_FALSE(HasFatalFailure());
    ShowFrame(QSize(1400, 900));
    m_align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    ASSERT_NE(m_align, nullptr);
    m_frame->SetActivePage(PAGE_ALIGN);
    QApplication::processEvents();
    EXPECT_EQ(m_align->m_strRecogniserCommand, command);
    EXPECT_EQ(m_align->m_strToolsFolder, scripts);
    EXPECT_EQ(m_align->ToolsFolder(), scripts);
    QString shownCommand, shownFolder;
    AnswerNextDialog([&](QDialog& dialog) {
        shownCommand = dialog.findChild<QLineEdit*>(QStringLiteral("RecogniserCommand"))->text();
        shownFolder = dialog.findChild<QLineEdit*>(QStringLiteral("ToolsFolder"))->text();
    });
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_3177"))->click();
    EXPECT_EQ(shownCommand, command);
    EXPECT_EQ(shownFolder, scripts);
}

// Without Whisper, with pocketsphinx installed but its adapter missing from the scripts folder,
// Transcribe (3167) names the adapter and the folder, not Whisper.
TEST_F(AlignPage, TranscribeNamesTheMissingAdapterWhenPocketsphinxIsInstalled)
{
    QV_REQUIRE_TOOL("pocketsphinx_continuous");
    if (!qv::tools::FindProgram(QStringLiteral("whisper")).isEmpty())
        GTEST_SKIP() << "Whisper is installed here";
    ThreeWords();
    const CLayerBank before = Doc().m_audio.LayerTables;
    const QString empty = QDir(m_dir).filePath(QStringLiteral("no-scripts"));
    ASSERT_TRUE(QDir().mkpath(empty));
    AnswerNextDialog([&](QDialog& dialog) { dialog.findChild<QLineEdit*>(QStringLiteral("ToolsFolder"))->setText(empty); });
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_3177"))->click();
    ASSERT_EQ(m_align->m_strToolsFolder, empty);
    qv::MessageLog::Clear();
    ClickWith(m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_3167")), Qt::NoModifier);
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    const QString message = qv::MessageLog::Messages()[0];
    EXPECT_TRUE(message.contains(QStringLiteral("pocketsphinx_words.py, was not found"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(empty))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("\"whisper\""))) << message.toStdString();
    EXPECT_EQ(Doc().m_audio.LayerTables, before);
}

// An installed program finds its scripts in the user's or the system's data folder
// ("quavelon/tools"), before the source tree of a build folder.
TEST_F(AlignPage, ScriptsAreFoundInTheDataFolders)
{
    const QString data = QDir(m_dir).filePath(QStringLiteral("data"));
    const QString tools = data + QStringLiteral("/quavelon/tools");
    ASSERT_TRUE(QDir().mkpath(tools));
    {
        QFile out(tools + QStringLiteral("/pocketsphinx_words.py"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("# adapter\n");
    }
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.toUtf8());
    m_align->m_strRecogniserCommand.clear();
    m_align->m_strToolsFolder.clear();
    AnswerNextDialog([&](QDialog& dialog) {
        for (auto* button : dialog.findChildren<QPushButton*>())
            if (button->text() == u"pocketsphinx")
                button->click();
    });
    m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_3177"))->click();
    if (saved.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
    EXPECT_EQ(m_align->m_strRecogniserCommand,
              QStringLiteral("python3 \"%1\"").arg(QDir(tools).canonicalPath() + QStringLiteral("/pocketsphinx_words.py")));
}

// Edits the text window refuses say why: a Delete over a selection that holds separators of
// segments, and a key that would change a group header.
TEST_F(AlignPage, RefusedEditsInTheTextWindowSayWhy)
{
    ThreeWords();
    CAlignEdit* edit = m_align->m_pTextWindow->Edit();
    const QString text = edit->toPlainText();
    struct Case {
        const char* name;
        int from, to;
        const QString* message;
    };
    const int header = int(text.indexOf(u'*'));
    const Case cases[] = {
        {"the whole text", 0, int(text.size()), &CAlignEdit::kSeparatorsRefusal},
        {"the header", header, header + 3, &CAlignEdit::kHeaderRefusal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextCursor cursor(edit->document());
        cursor.setPosition(c.from);
        cursor.setPosition(c.to, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        qv::MessageLog::Clear();
        PressKey(edit, Qt::Key_Delete);
        EXPECT_EQ(edit->toPlainText(), text);
        EXPECT_EQ(qv::MessageLog::Messages(), QStringList{*c.message});
    }
}

// The Align page shown, its text window focused, then the window closed: the page's filter on the
// text window's edit is taken off before the edit goes (a sanitizer build reports a call on the
// half-destroyed window otherwise), and the page forgets the window.
TEST_F(AlignPage, TheTextWindowGoesBeforeThePageWithoutReachingIt)
{
    ThreeWords();
    CAlignEdit* edit = m_align->m_pTextWindow->Edit();
    m_align->m_pTextWindow->activateWindow();
    edit->setFocus();
    QApplication::processEvents();
    // The main frame owns the text window: it may go before the page does.
    delete m_align->m_pTextWindow;
    EXPECT_EQ(m_align->m_pTextWindow, nullptr);
    m_frame->SetActivePage(PAGE_PLAY);
    m_frame->SetActivePage(PAGE_ALIGN);
    QApplication::processEvents();
    ASSERT_NE(m_align->m_pTextWindow, nullptr);
    m_align->m_pTextWindow->Edit()->setFocus();
    QApplication::processEvents();
    // The frame, its sheet and the page go now, the focused window with them.
    m_frame.reset();
}
