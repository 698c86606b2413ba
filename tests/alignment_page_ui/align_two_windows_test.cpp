// The Align page with two windows: the aligned text, the labelling run and the alignment's changed
// state belong to the document they were made for. Switching windows shows the other document's
// text, typing in it reaches that document's layers only, and a sound opened into a window starts
// that window's alignment afresh. The Text page's segmentation resamples the sound of the window in
// front.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextCursor>
#include <QStatusBar>
#include <QTimer>

#include "alignment/aligned_text.h"
#include "alignment/ui/page_align.h"
#include "alignment/ui/page_text.h"
#include "app/media_loading.h"
#include "alignment/ui/text_window.h"
#include "app/ui/page_index.h"
#include "platform/message_box.h"
#include "platform/wave_device.h"
#include "tests/common/two_window_fixture.h"
#include "tests/common/text_edit_points.h"

namespace {

TABLEITEM Word(const char* start, const char* end, const char* text)
{
    TABLEITEM item;
    item.start = QString::fromLatin1(start);
    item.end = QString::fromLatin1(end);
    item.text = QString::fromLatin1(text);
    item.channel = QStringLiteral("M");
    return item;
}

void Type(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

class AlignTwoWindows : public TwoWindowTest {
protected:
    void SetUp() override
    {
        // The labelling run plays on the file device.
        qv::SelectOutputDevice(QStringLiteral("file:") + QString::fromStdString(testkit::TempDir()) +
                               QStringLiteral("/played.wav"));
        TwoWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        CLayerBank& a = DocOf(m_first).m_audio.LayerTables;
        a[0].Add(Word("0.100", "0.400", "one"));
        a[0].Add(Word("0.400", "0.700", "two"));
        a[0].SortAndRenumber(0);
        CLayerBank& b = DocOf(m_second).m_audio.LayerTables;
        b[0].Add(Word("0.100", "0.500", "un"));
        b[0].Add(Word("0.500", "0.900", "deux"));
        b[0].Add(Word("0.900", "1.300", "trois"));
        b[0].SortAndRenumber(0);
        m_align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
        ASSERT_NE(m_align, nullptr);
        qv::MessageLog::Clear();
        qv::MessageLog::StartRecording();
    }
    void TearDown() override
    {
        qv::MessageLog::StopRecording();
        TwoWindowTest::TearDown();
        qv::SelectOutputDevice(QString());
    }
    QString Shown() const { return m_align->m_pTextWindow->Text(); }
    void Click(int id)
    {
        auto* button = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(button, nullptr);
        button->click();
        Settle();
    }
    // Types at the end of a word of the text window.
    void TypeAfter(const QString& word, const QString& typed)
    {
        CAlignEdit* edit = m_align->m_pTextWindow->Edit();
        const int at = int(edit->toPlainText().indexOf(word));
        ASSERT_GE(at, 0) << word.toStdString() << " in " << edit->toPlainText().toStdString();
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(at + int(word.size()));
        edit->setTextCursor(cursor);
        edit->setFocus();
        Type(edit, typed);
    }
    CPageAlign* m_align = nullptr;
};

TEST_F(AlignTwoWindows, EachWindowKeepsItsOwnAlignment)
{
    Activate(m_first);
    m_frame->SetActivePage(PAGE_ALIGN);
    Settle();
    ASSERT_NE(m_align->m_pTextWindow, nullptr);
    // A labelling run in the first window, as the user starts it: "Segment" (2501) cuts and
    // transcribes the sound into layer 1 (after a Yes to replacing its segments), then Play (1261)
    // plays its segments one by one; a click on a word typed after the text labels the first one,
    // and Stop (1260) ends the run there.
    m_align->m_strRecogniserCommand =
        QStringLiteral("python3 " QUAVELON_SOURCE_DIR "/tests/alignment_tools/tools/fake_recogniser.py");
    qputenv("FAKE_RECOGNISER", "ok");
    qv::MessageLog::QueueAnswer(qv::IDYES);
    Click(2501);
    qunsetenv("FAKE_RECOGNISER");
    const CLayerTable& labelled = DocOf(m_first).m_audio.LayerTables[0];
    ASSERT_GE(labelled.GetSize(), 2) << qv::MessageLog::Messages().join(u'|').toStdString();
    ASSERT_EQ(m_align->m_bLabelExisting, 1);
    CAlignEdit* edit = m_align->m_pTextWindow->Edit();
    QTextCursor end = edit->textCursor();
    end.movePosition(QTextCursor::End);
    edit->setTextCursor(end);
    edit->setFocus();
    Type(edit, QStringLiteral(" hello"));
    const uint32_t rate = DocOf(m_first).m_audio.m_nSampleRate;
    const int64_t firstEnd = int64_t(ReadTimeText(labelled[0].end) * rate);
    auto* stop = m_align->findChild<QAbstractButton*>(QStringLiteral("IDC_1260"));
    ASSERT_NE(stop, nullptr);
    int clicks = 0;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (clicks == 0 && m_align->m_bLabelling && m_frame->MDIGetActive() == m_first &&
            m_split->GetAnalysisView()->m_nPlayCursor > 0 && m_split->GetAnalysisView()->m_nPlayCursor < firstEnd) {
            ++clicks;
            const QPointF point =
                testkit::VisibleTextPoint(edit, int(edit->toPlainText().lastIndexOf(QStringLiteral("hello"))) + 1);
            QMouseEvent release(QEvent::MouseButtonRelease, point, edit->viewport()->mapToGlobal(point),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(edit->viewport(), &release);
        } else if (clicks == 1 && m_align->m_nLabelCounter == 1) {
            ++clicks;
            stop->click();
        }
    });
    watch.start();
    Click(CPageAlign::IDC_PLAY);
    watch.stop();
    ASSERT_EQ(clicks, 2);
    EXPECT_EQ(labelled[0].text, QStringLiteral("hello"));
    EXPECT_EQ(m_align->m_bLabelExisting, 1);
    EXPECT_EQ(m_align->m_nLabelCounter, 1);
    const QString firstShown = Shown();
    const CLayerBank firstLayers = DocOf(m_first).m_audio.LayerTables;

    // The second window in front: its own text, no labelling run, typing relabels its own layer.
    Activate(m_second);
    EXPECT_TRUE(Shown().contains(QStringLiteral("un$ deux$ trois$"))) << Shown().toStdString();
    EXPECT_FALSE(Shown().contains(QStringLiteral("two")));
    EXPECT_EQ(m_align->m_bLabelExisting, 0);
    EXPECT_EQ(m_align->m_nLabelCounter, 0);
    TypeAfter(QStringLiteral("deux"), QStringLiteral("x"));
    EXPECT_EQ(DocOf(m_second).m_audio.LayerTables[0][1].text, QStringLiteral("deuxx"));
    EXPECT_EQ(DocOf(m_first).m_audio.LayerTables, firstLayers);
    EXPECT_TRUE(m_align->IsAlignmentModified());

    // Back to the first: its text and its labelling run come back, its alignment is as it left it.
    Activate(m_first);
    EXPECT_EQ(Shown(), firstShown);
    EXPECT_EQ(m_align->m_bLabelExisting, 1);
    EXPECT_EQ(m_align->m_nLabelCounter, 1);
    EXPECT_EQ(DocOf(m_first).m_audio.LayerTables, firstLayers);

    // Another sound opened into the first window: its alignment starts afresh (the labelled layer is
    // not saved).
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDNO);
    OpenByMenu(m_soundC);
    ASSERT_EQ(DocOf(m_first).m_strWaveFile, m_soundC) << qv::MessageLog::Messages().join(u'|').toStdString();
    m_frame->SetActivePage(PAGE_ALIGN);
    Settle();
    EXPECT_FALSE(Shown().contains(QStringLiteral("hello"))) << Shown().toStdString();
    EXPECT_EQ(m_align->m_bLabelExisting, 0);
    EXPECT_EQ(m_align->m_nLabelCounter, 0);
    // Typing in the first window's text now reaches no layer of the second.
    m_align->m_pTextWindow->SetText(QStringLiteral("deux"));
    TypeAfter(QStringLiteral("deux"), QStringLiteral("z"));
    m_frame->SetActivePage(PAGE_PLAY);
    Settle();

    // Each document holds what it held.
    EXPECT_TRUE(DocOf(m_first).m_audio.LayerTables[0].IsEmpty());
    const CLayerTable& b = DocOf(m_second).m_audio.LayerTables[0];
    ASSERT_EQ(b.GetSize(), 3);
    EXPECT_EQ(b[0].text, QStringLiteral("un"));
    EXPECT_EQ(b[1].text, QStringLiteral("deuxx"));
    EXPECT_EQ(b[2].text, QStringLiteral("trois"));
    // The second window shows its typed text again when the page is entered there.
    Activate(m_second);
    m_frame->SetActivePage(PAGE_ALIGN);
    Settle();
    EXPECT_TRUE(Shown().contains(QStringLiteral("deuxx$"))) << Shown().toStdString();
    EXPECT_TRUE(m_align->IsAlignmentModified());
}

// The Text page's "Seg" on a 44.1 kHz sound in the first window, after another sound was opened into
// the second: Yes to "Resample?" reads the first window's own sound again at the media page's output
// rate (not the sound opened last, in the other window), and the first window keeps its layers, the
// text layer among them, still marked as not saved. The second window holds what it held.
TEST_F(AlignTwoWindows, SegResamplesTheSoundOfTheWindowInFrontAndKeepsItsLayers)
{
    // The media page's output format as the user sets it there: 16 kHz mono 16 bits chosen in
    // "Format out", "Lock fmt" cleared. The settings are the loader's, for the whole program, and are
    // put back at the end.
    CMediaLoader& loader = CMediaLoader::Instance();
    const qv::PcmFormat savedOutput = loader.m_output;
    const bool savedLock = loader.m_bLockFormat;
    m_frame->SetActivePage(PAGE_AVI);
    Settle();
    CSetupPage* media = m_frame->GetPage(PAGE_AVI);
    ASSERT_NE(media, nullptr);
    QComboBox* formatOut = nullptr;
    for (QComboBox* combo : media->findChildren<QComboBox*>())
        if (combo->findText(MediaFormatText(16000, 1, 16)) >= 0)
            formatOut = combo;
    QCheckBox* lockFormat = nullptr;
    for (QCheckBox* check : media->findChildren<QCheckBox*>())
        if (check->text() == QStringLiteral("Lock fmt"))
            lockFormat = check;
    ASSERT_TRUE(formatOut && lockFormat);
    const int entry16k = formatOut->findText(MediaFormatText(16000, 1, 16));
    formatOut->setCurrentIndex(entry16k);
    emit formatOut->activated(entry16k);
    if (lockFormat->isChecked())
        lockFormat->click();
    ASSERT_FALSE(loader.m_bLockFormat);
    ASSERT_EQ(loader.m_output.rate, 16000u);
    ASSERT_EQ(loader.m_output.channels, 1u);
    ASSERT_EQ(loader.m_output.bits, 16u);
    const QString loud = MakeSound(QStringLiteral("loud44.wav"), 180.0, 1.0, 44100);
    Activate(m_first);
    DocOf(m_first).SetModifiedFlag(FALSE);
    OpenByMenu(loud);
    ASSERT_EQ(DocOf(m_first).m_strWaveFile, loud);
    ASSERT_EQ(DocOf(m_first).m_audio.m_nSampleRate, 44100u);
    // The sound opened last goes into the second window.
    Activate(m_second);
    DocOf(m_second).SetModifiedFlag(FALSE);
    OpenByMenu(m_soundC);
    ASSERT_EQ(DocOf(m_second).m_strWaveFile, m_soundC);
    const CLayerBank secondLayers = DocOf(m_second).m_audio.LayerTables;

    Activate(m_first);
    CLayerBank& layers = DocOf(m_first).m_audio.LayerTables;
    // A pause alone: nothing is spoken or aligned after the resampling.
    layers[5].Add(Word("0.000", "1.000", "_"));
    layers[5].SortAndRenumber(5);
    layers[7].Add(Word("0.200", "0.600", "kept"));
    layers[7].SortAndRenumber(7);
    const CLayerTable text = layers[5];
    const CLayerTable other = layers[7];
    // The layers were typed and not saved.
    DocOf(m_first).SetModifiedFlag(TRUE);
    m_frame->SetActivePage(PAGE_TEXT);
    Settle();
    auto* page = m_frame->GetPageAs<CPageText>(PAGE_TEXT);
    ASSERT_NE(page, nullptr);
    auto* textLayers = page->findChild<QComboBox*>(QStringLiteral("IDC_%1").arg(CPageText::IDC_TEXT_LAYER));
    ASSERT_NE(textLayers, nullptr);
    const int entry = textLayers->findData(5);
    ASSERT_GE(entry, 0);
    textLayers->setCurrentIndex(entry);
    emit textLayers->activated(entry);
    ASSERT_EQ(page->m_nTextLayer, 5);
    auto* seg = page->findChild<QAbstractButton*>(QStringLiteral("IDC_2482"));
    ASSERT_NE(seg, nullptr);
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDYES); // Resample?
    qv::MessageLog::QueueAnswer(qv::IDNO);  // the changes are not saved before the sound is read again
    seg->click();
    Settle();
    loader.m_output = savedOutput;
    loader.m_bLockFormat = savedLock;

    ASSERT_FALSE(qv::MessageLog::Messages().isEmpty());
    EXPECT_EQ(qv::MessageLog::Messages()[0], QStringLiteral("The 44100 Hz sampling frequency is too low/high.\n"
                                                            "Segmentation may not be optimal.\nResample?"));
    EXPECT_EQ(DocOf(m_first).m_strWaveFile, loud);
    EXPECT_EQ(DocOf(m_first).m_audio.m_nSampleRate, 16000u);
    EXPECT_EQ(DocOf(m_first).m_audio.m_nValidFrames, 16000u);
    EXPECT_EQ(layers[5], text);
    EXPECT_EQ(layers[7], other);
    EXPECT_TRUE(DocOf(m_first).IsModified());
    EXPECT_EQ(DocOf(m_second).m_strWaveFile, m_soundC);
    EXPECT_EQ(DocOf(m_second).m_audio.m_nSampleRate, 22050u);
    EXPECT_EQ(DocOf(m_second).m_audio.LayerTables, secondLayers);
}

// "Auto segment" (1952) transcribes layer 1's segments of the first window one by one; the second
// window brought to the front during the run ends it there: the second window's layers are not
// touched, and the first window keeps what was transcribed before.
TEST_F(AlignTwoWindows, AutoSegmentStopsWhenAnotherWindowComesToTheFront)
{
    Activate(m_first);
    m_frame->SetActivePage(PAGE_ALIGN);
    Settle();
    ASSERT_NE(m_align->m_pTextWindow, nullptr);
    m_align->m_pTextWindow->SetText(QStringLiteral("some typed text"));
    const CLayerBank secondBefore = DocOf(m_second).m_audio.LayerTables;
    const CLayerBank firstBefore = DocOf(m_first).m_audio.LayerTables;
    m_align->m_strRecogniserCommand =
        QStringLiteral("python3 " QUAVELON_SOURCE_DIR "/tests/alignment_tools/tools/fake_recogniser.py");
    qputenv("FAKE_RECOGNISER", "ok");
    // The erase warning comes before the first stretch: the second window is brought to the front
    // as soon as the run next lets the interface work.
    QStringList asked;
    qv::MessageLog::StopRecording();
    const qv::MessagePresenter before = qv::SetMessagePresenter([&](const QString& text, unsigned, const QString&) {
        asked << text;
        if (text.startsWith(QStringLiteral("Warning! All trancriptions")))
            QTimer::singleShot(0, [this] { m_second->mdiArea()->setActiveSubWindow(m_second); });
        return int(qv::IDYES);
    });
    Click(1952);
    qv::SetMessagePresenter(before);
    qv::MessageLog::StartRecording();
    qunsetenv("FAKE_RECOGNISER");
    ASSERT_EQ(m_frame->MDIGetActive(), m_second) << asked.join(u'|').toStdString();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.last().startsWith(QStringLiteral("The transcription stopped when another window came to the front")))
        << asked.join(u'|').toStdString();
    EXPECT_EQ(DocOf(m_second).m_audio.LayerTables, secondBefore);
    // The first window holds its own segments or the transcription of its first stretches.
    EXPECT_FALSE(DocOf(m_first).m_audio.LayerTables[0].IsEmpty());
    if (asked.last().contains(QStringLiteral("0 of 2")))
        EXPECT_EQ(DocOf(m_first).m_audio.LayerTables, firstBefore);
}

} // namespace

// "Segment" (2501) transcribes the first window's two segments and then starts labelling them. The
// second window brought to the front while the first stretch runs ends the run after it; brought to
// the front while the last one runs, the run ends as it would have. Either way the first window keeps
// what was transcribed and shows it when it comes back, and the window in front is left as it was:
// its layers, its current layer and its labelling state (no labelling run starts there).
TEST_F(AlignTwoWindows, SegmentLeavesTheWindowBroughtToTheFrontAsItWas)
{
    const struct {
        const char* during; // the status bar's text when the second window comes to the front
        int transcribed;    // stretches transcribed in the first window
        bool stopNote;      // a message says the run stopped
    } cases[] = {{"stretch 1 of 2", 1, true}, {"stretch 2 of 2", 2, false}};
    const CLayerBank firstLayers = DocOf(m_first).m_audio.LayerTables;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.during);
        Activate(m_second);
        m_frame->SetActivePage(PAGE_ALIGN);
        Settle();
        m_second->GetLayerView()->m_nCurrentLayer = 2;
        Activate(m_first);
        DocOf(m_first).m_audio.LayerTables = firstLayers;
        Settle();
        ASSERT_NE(m_align->m_pTextWindow, nullptr);
        const CLayerBank secondBefore = DocOf(m_second).m_audio.LayerTables;
        m_align->m_strRecogniserCommand =
            QStringLiteral("python3 " QUAVELON_SOURCE_DIR "/tests/alignment_tools/tools/fake_recogniser.py");
        qputenv("FAKE_RECOGNISER", "ok");
        QStatusBar* status = m_frame->m_wndStatusBar;
        ASSERT_NE(status, nullptr);
        bool switched = false;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!switched && status->currentMessage().contains(QString::fromLatin1(c.during))) {
                switched = true;
                m_second->mdiArea()->setActiveSubWindow(m_second);
            }
        });
        watch.start();
        qv::MessageLog::Clear();
        Click(2501);
        watch.stop();
        qunsetenv("FAKE_RECOGNISER");
        ASSERT_TRUE(switched);
        ASSERT_EQ(m_frame->MDIGetActive(), m_second);
        const QStringList stops = qv::MessageLog::Messages().filter(QStringLiteral("another window came to the front"));
        ASSERT_EQ(stops.size(), c.stopNote ? 1 : 0) << qv::MessageLog::Messages().join(u'|').toStdString();
        if (c.stopNote)
            EXPECT_TRUE(stops[0].contains(QStringLiteral("1 of 2 stretches"))) << stops[0].toStdString();
        int bonjour = 0;
        for (const TABLEITEM& item : DocOf(m_first).m_audio.LayerTables[0])
            bonjour += item.text.trimmed() == u"bonjour" ? 1 : 0;
        EXPECT_EQ(bonjour, c.transcribed);
        // The window in front: as it was.
        EXPECT_EQ(DocOf(m_second).m_audio.LayerTables, secondBefore);
        EXPECT_EQ(m_second->GetLayerView()->m_nCurrentLayer, 2);
        EXPECT_EQ(m_align->m_bLabelExisting, 0);
        EXPECT_EQ(m_align->m_nLabelCounter, 0);
        EXPECT_FALSE(Shown().contains(QStringLiteral("bonjour"))) << Shown().toStdString();
        // The first window shows its transcription when it comes back.
        Activate(m_first);
        EXPECT_TRUE(Shown().contains(QStringLiteral("bonjour"))) << Shown().toStdString();
    }
}

// A text loaded (1257) into the first window, its first words on the layers: Generate (1272) builds
// the aligned part from that window's layers and keeps the loaded rest after it. The second window
// brought to the front has a text built from its own layers and no rest of the first's: its Generate
// shows its words only. Back in the first, Generate still keeps the loaded rest, once.
TEST_F(AlignTwoWindows, EachWindowKeepsTheRestOfItsOwnLoadedText)
{
    Activate(m_first);
    m_frame->SetActivePage(PAGE_ALIGN);
    Settle();
    ASSERT_NE(m_align->m_pTextWindow, nullptr);
    const QString in = QDir(m_dir).filePath(QStringLiteral("loaded.txt"));
    {
        QFile file(in);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("one two three four\r\n");
    }
    m_align->m_chooseFile = [&](bool, const QString&) { return in; };
    Click(1257);
    ASSERT_TRUE(Shown().contains(QStringLiteral("three four"))) << Shown().toStdString();
    Click(1272);
    const auto expectFirst = [&] {
        EXPECT_TRUE(Shown().contains(QStringLiteral("one$ two$"))) << Shown().toStdString();
        EXPECT_EQ(Shown().count(QStringLiteral("three four")), 1) << Shown().toStdString();
        EXPECT_FALSE(Shown().contains(QStringLiteral("trois"))) << Shown().toStdString();
    };
    expectFirst();

    Activate(m_second);
    EXPECT_TRUE(Shown().contains(QStringLiteral("un$ deux$ trois$"))) << Shown().toStdString();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        Click(1272);
        EXPECT_TRUE(Shown().contains(QStringLiteral("un$ deux$ trois$"))) << Shown().toStdString();
        EXPECT_FALSE(Shown().contains(QStringLiteral("three"))) << Shown().toStdString();
        EXPECT_FALSE(Shown().contains(QStringLiteral("one"))) << Shown().toStdString();
    }

    Activate(m_first);
    expectFirst();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        Click(1272);
        expectFirst();
    }
}

// Save (1264) proposes the sound of the window in front with ".rtf" for its last four characters;
// Cancel in the dialog leaves that window's text, separators included, as it was.
TEST_F(AlignTwoWindows, SaveProposesTheSoundOfTheWindowInFront)
{
    m_frame->SetActivePage(PAGE_ALIGN);
    Settle();
    const struct {
        CSplitFrame* frame;
        const char* proposed;
    } windows[] = {{m_second, "second.rtf"}, {m_first, "first.rtf"}, {m_second, "second.rtf"}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.proposed);
        Activate(w.frame);
        ASSERT_NE(m_align->m_pTextWindow, nullptr);
        Click(1272);
        const QString before = Shown();
        ASSERT_TRUE(before.contains(CAlignedText::kSeparator)) << before.toStdString();
        QString proposed;
        m_align->m_chooseFile = [&](bool save, const QString&) {
            EXPECT_TRUE(save);
            proposed = m_align->m_strSuggestedTextFile;
            return QString(); // Cancel
        };
        Click(1264);
        EXPECT_EQ(proposed, QDir(m_dir).filePath(QString::fromLatin1(w.proposed)));
        EXPECT_EQ(Shown(), before);
        EXPECT_FALSE(QFile::exists(QDir(m_dir).filePath(QString::fromLatin1(w.proposed))));
    }
}
