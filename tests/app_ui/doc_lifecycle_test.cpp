// The document's life around its sound: closing and replacing a modified sound ask first, a new
// sound forgets the old one's analysis ranges, empty selections are never saved, missing files
// are named as missing, joined sounds count as changes, and the macro recorder stops when asked.
#include "tests/app_ui/doc_fixture.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <climits>
#include <cstring>

#include "app/ui/app_commands.h"
#include "app/ui/setup_page.h"
#include "app/ui/setup_sheet.h"
#include "platform/profile.h"

// These tests lead a document through opening, changing, replacing, saving and closing its sound,
// and compare sample counts, flags and logged messages. Questions are answered from a queue, so an
// answer must be queued before the action that asks; file dialogs go to the fixture's chooser,
// which records each request. An empty request list therefore proves that no dialog was reached.
// The later tests work without the fixture: they store extreme values in the profile, or pass them
// directly, and check that the results are bounded. Profile entries outlast a test, so they are
// removed at its end.
TEST_F(DocTest, ClosingAModifiedDocumentOffersSaveDiscardOrCancel)
{
    QString path = MakeWave(QStringLiteral("edit.wav"), 0.5, 22050);
    ASSERT_TRUE(Doc().OpenSoundByPath(path));
    Doc().SetModifiedFlag(TRUE);

    // Cancel: the frame stays open and nothing is written.
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    m_split->close();
    QApplication::processEvents();
    // An ASSERT, because the second half closes the same split frame again and needs it to be
    // alive.
    ASSERT_EQ(m_frame->SplitFrames().size(), 1u);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_TRUE(m_requests.empty());
    EXPECT_TRUE(Logged(QStringLiteral("Do you want to save the changes?")));

    // Discard: the frame closes without a file dialog.
    qv::MessageLog::QueueAnswer(qv::IDNO);
    m_split->close();
    QApplication::processEvents();
    EXPECT_TRUE(m_frame->SplitFrames().empty());
    EXPECT_TRUE(m_requests.empty());
}

TEST_F(DocTest, QuittingWithAModifiedDocumentWorksOnceTheChangesAreDiscarded)
{
    QString path = MakeWave(QStringLiteral("edit.wav"), 0.5, 22050);
    ASSERT_TRUE(Doc().OpenSoundByPath(path));
    Doc().SetModifiedFlag(TRUE);
    m_frame->show();
    // A failed save keeps the window; discarding then lets the program close.
    m_chosenPath = Path(QStringLiteral("no folder/x.qv2"));
    // One answer is enough for the loop, since the fixture opens a single split frame. The answer
    // Yes leads to a save into a folder that does not exist; SaveModified must then return false
    // and leave the change marked.
    qv::MessageLog::QueueAnswer(qv::IDYES);
    for (CSplitFrame* split : m_frame->SplitFrames())
        EXPECT_FALSE(split->GetDocument()->SaveModified());
    EXPECT_TRUE(Doc().IsModified());
    qv::MessageLog::QueueAnswer(qv::IDNO);
    EXPECT_TRUE(Doc().SaveModified());
    // Discarding clears the flag although nothing was saved, so the document no longer counts as
    // changed.
    EXPECT_FALSE(Doc().IsModified());
}

TEST_F(DocTest, OpeningOverAModifiedSoundAsksFirst)
{
    QString first = MakeWave(QStringLiteral("first.wav"), 0.5, 22050);
    QString second = MakeWave(QStringLiteral("second.wav"), 1.0, 22050);
    ASSERT_TRUE(Doc().OpenSoundByPath(first));
    Doc().SetModifiedFlag(TRUE);

    // Cancel must leave everything as it was: path, samples and flag. The lengths tell the two
    // sounds apart, 0.5 s at 22050 Hz being 11025 samples and 1 s being 22050.
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    QString buffer = second;
    EXPECT_FALSE(Doc().OpenSoundFile(buffer, FALSE));
    EXPECT_EQ(Doc().m_strWaveFile, first);
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 11025u);
    EXPECT_TRUE(Doc().IsModified());

    qv::MessageLog::QueueAnswer(qv::IDNO);
    // The variable is filled again so that the second try does not depend on what the refused call
    // left in it.
    buffer = second;
    EXPECT_TRUE(Doc().OpenSoundFile(buffer, FALSE));
    EXPECT_EQ(Doc().m_strWaveFile, second);
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 22050u);
}

TEST_F(DocTest, ANewSoundForgetsTheOldSoundsFoRanges)
{
    QString first = MakeWave(QStringLiteral("first.wav"), 0.5, 22050);
    ASSERT_TRUE(Doc().OpenSoundByPath(first));
    CAudioBuffer& audio = Doc().m_audio;
    // An all-zero record stands in for old analysis ranges and also replaces the global settings,
    // which gives the next opening something to clear.
    TRACKINGSELECTION range{};
    audio.m_trackingSelections.assign(3, range);
    audio.m_nTrackingSelections = 3;
    audio.m_globalSettings = range; // a record unlike the current settings
    TRACKINGSELECTION current{};
    audio.GetAnalysisParams(current);
    // If the zero record equalled the current settings, the last comparison of this test would
    // hold even without a reset.
    ASSERT_NE(std::memcmp(&current, &audio.m_globalSettings, sizeof current), 0);

    // The second sound has the length and rate of the first, so the reset cannot depend on a
    // difference between them. The reference audio stays usable because the buffer is a member of
    // the document and only its content is replaced.
    QString second = MakeWave(QStringLiteral("second.wav"), 0.5, 22050);
    ASSERT_TRUE(Doc().OpenSoundByPath(second));
    EXPECT_TRUE(audio.m_trackingSelections.empty());
    EXPECT_EQ(audio.m_nTrackingSelections, 0);
    EXPECT_EQ(std::memcmp(&current, &audio.m_globalSettings, sizeof current), 0);
}

TEST_F(DocTest, EmptySelectionsAreNeverSaved)
{
    QString path = MakeWave(QStringLiteral("talk.wav"), 1.0, 22050);
    ASSERT_TRUE(Doc().OpenSoundByPath(path));
    Doc().m_strOpenedSound = path;
    // No selection anywhere and an empty shown range: the range to save is empty.
    Layers().m_bSelectionActive = 0;
    Layers().m_nShownBegin = Layers().m_nShownEnd = 5000;
    // The analysis pane has to be emptied as well as the layer pane, with both its selection flag
    // and its play range, or it could still supply a range to save.
    View().m_bSelectionActive = 0;
    View().m_nPlayBegin = View().m_nPlayEnd = 0;
    const QStringList before = QDir(m_dir).entryList(QDir::Files);
    for (int mode : {2, 5, 6}) {
        qv::MessageLog::Clear();
        m_requests.clear();
        // If a dialog were reached, the chooser would accept the proposed name and a file could be
        // written. The request list and the folder listing would then both give it away.
        m_acceptProposed = true;
        EXPECT_FALSE(Doc().SaveByMode(mode)) << mode;
        EXPECT_TRUE(Logged(QStringLiteral("The selection is empty"))) << mode;
        EXPECT_TRUE(m_requests.empty()) << mode;
    }
    EXPECT_EQ(QDir(m_dir).entryList(QDir::Files), before);
}

TEST_F(DocTest, MissingFilesAreNamedAsMissingAndUnknownFormatsAsUnsupported)
{
    const QString unknown = Path(QStringLiteral("notes.xyz"));
    {
        // The inner block closes the file at its end, so the text is on disk before the document
        // tries to open it.
        QFile file(unknown);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a sound");
    }
    const struct {
        QString path;
        const char* message;
    } cases[] = {
        {Path(QStringLiteral("gone.wav")), "cannot be found or read"},
        {Path(QStringLiteral("gone.mp3")), "cannot be found or read"},
        {unknown, "Format not supported!"},
    };
    for (const auto& c : cases) {
        // The log gathers messages across the rounds; without clearing it, a text from an earlier
        // case could satisfy this one.
        qv::MessageLog::Clear();
        QString buffer = c.path;
        EXPECT_FALSE(Doc().OpenSoundFile(buffer, FALSE)) << c.path.toStdString();
        EXPECT_TRUE(Logged(QString::fromLatin1(c.message))) << c.path.toStdString();
        // For the two missing files the other message must also be absent: a known extension with
        // no file behind it is not a question of format.
        if (QString::fromLatin1(c.message).contains(u"found"))
            EXPECT_FALSE(Logged(QStringLiteral("Format not supported!")));
    }
}

TEST_F(DocTest, ConcatenatedSoundIsAChangeAndBothPanesShowIt)
{
    QString first = MakeWave(QStringLiteral("first.wav"), 0.5, 22050);
    QString second = MakeWave(QStringLiteral("second.wav"), 1.0, 22050);
    ASSERT_TRUE(Doc().OpenSoundByPath(first));
    auto* transfer = m_frame->GetPage(PAGE_TRANSFER);
    ASSERT_NE(transfer, nullptr);
    m_frame->SetActivePage(PAGE_TRANSFER);
    QCheckBox* concat = transfer->findChild<QCheckBox*>(QStringLiteral("IDC_1880"));
    ASSERT_NE(concat, nullptr);
    concat->setChecked(true);
    // Cleared by hand, so that the 1 expected below can only come from joining the sounds.
    View().m_bFullRedraw = 0;
    m_chosenPath = second;
    TriggerAction(ID_FILE_OPEN); // File/Open with "Concat." checked
    concat->setChecked(false);
    // 33075 samples: the second sound was added to the first. Replacing it would have left 22050.
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 11025u + 22050u);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(View().m_bFullRedraw, 1);
    EXPECT_LE(Layers().m_nShownEnd, 11025u + 22050u);
}

TEST_F(DocTest, OpenDialogPatternsHaveTheirDots)
{
    // An empty path stands for Cancel. Nothing is opened, but the request with its filter has
    // already been recorded.
    m_chosenPath.clear();
    TriggerAction(ID_FILE_OPEN);
    ASSERT_FALSE(m_requests.empty());
    const QString filter = m_requests.back().filter;
    for (const char* pattern : {"*.wav", "*.mp3", "*.wma", "*.flac", "*.cda"})
        EXPECT_TRUE(filter.contains(QString::fromLatin1(pattern))) << pattern;
    // The checks above would still pass if a pattern without its dot stood beside the right one,
    // so the faulty forms are excluded separately.
    EXPECT_FALSE(filter.contains(QStringLiteral(" *wma")));
    EXPECT_FALSE(filter.contains(QStringLiteral(" *flac")));
}

TEST_F(DocTest, LastNonEmptyLayerIsTheHighestWithSegments)
{
    CLayerBank& layers = Doc().m_audio.LayerTables;
    EXPECT_EQ(m_split->GetLastNonEmptyLayer(), -1);
    // Gaps between filled layers do not matter: with rows in 3 and 95 the answer is 95, and with
    // none it is -1. A row without text is enough to make a layer count as filled.
    const struct {
        std::vector<int> filled;
        int expected;
    } cases[] = {{{0}, 0}, {{0, 7}, 7}, {{3, 95}, 95}, {{}, -1}};
    for (const auto& c : cases) {
        layers.RemoveAll();
        for (int layer : c.filled)
            layers[layer].Add(TABLEITEM{});
        EXPECT_EQ(m_split->GetLastNonEmptyLayer(), c.expected);
    }
}

TEST_F(DocTest, ANewDocumentAndEscapeEndMacroRecording)
{
    TriggerAction(ID_MACRO_START);
    ASSERT_EQ(m_frame->m_bMacroRecording, 1);
    m_frame->OnCommand(ID_FILE_NEW);
    EXPECT_EQ(m_frame->m_bMacroRecording, 0);

    // The new document ended the first recording, so Escape needs a second one to end.
    TriggerAction(ID_MACRO_START);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&View(), &escape);
    EXPECT_EQ(m_frame->m_bMacroRecording, 0);
    // The control on the Transfer page must follow the flag, or it would still show a recording
    // that has stopped.
    QCheckBox* rec = m_frame->GetPage(PAGE_TRANSFER)->findChild<QCheckBox*>(QStringLiteral("IDC_1654"));
    ASSERT_NE(rec, nullptr);
    EXPECT_FALSE(rec->isChecked());
}

TEST_F(DocTest, DroppedFileIsOpenedByItsExtension)
{
    QString path = MakeWave(QStringLiteral("dropped.wav"), 0.5, 22050);
    m_frame->OpenDroppedFile(path);
    EXPECT_EQ(m_frame->m_bCommandLineFile, 0);
    EXPECT_EQ(Doc().m_strWaveFile, path);
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 11025u);
    // The opener by extension ends on the File page.
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_FILE);
}

TEST(SplitFrameProfile, LayoutValuesFromTheProfileAreBounded)
{
    CSplashWnd::EnableSplash(false);
    // Stored values on the left, expected ones on the right. Too large values fall to the upper
    // limits; negative ones rise to 0 rows, a row height of 1 and a strip of 0. The last row lies
    // inside the limits and must pass unchanged.
    const struct {
        int nbLayer, sizeTextLayer, sizeWave;
        int rows, rowHeight, strip;
    } cases[] = {
        {65536, 65536, 65536, 8, CSplitFrame::kMaxRowHeight, CSplitFrame::kMaxStripHeight},
        {INT_MAX, INT_MAX, INT_MAX, 8, CSplitFrame::kMaxRowHeight, CSplitFrame::kMaxStripHeight},
        {-5, -5, -5, 0, 1, 0},
        {3, 24, 120, 3, 24, 120},
    };
    for (const auto& c : cases) {
        qv::Profile::WriteInt(QStringLiteral("Layer"), QStringLiteral("NbLayer"), c.nbLayer);
        qv::Profile::WriteInt(QStringLiteral("Layer"), QStringLiteral("SizeTextLayer"), c.sizeTextLayer);
        qv::Profile::WriteInt(QStringLiteral("Layer"), QStringLiteral("SizeWaveZRK"), c.sizeWave);
        // The frame is built inside the loop, after the values are stored, because the split frame
        // takes its layout from the profile when it is opened.
        CMainFrame frame(QRect(0, 0, 1600, 1000));
        CSplitFrame* split = frame.OpenSplitFrame();
        EXPECT_EQ(split->m_nNbLayer, c.rows);
        EXPECT_EQ(split->m_nSizeTextLayer, c.rowHeight);
        EXPECT_EQ(split->m_nSizeWave, c.strip);
        split->resize(800, 600);
        // Even with the largest layout allowed, the lower part may not be taller than the 600
        // pixels of the split frame.
        EXPECT_GE(split->m_nLowerHeight, 0);
        EXPECT_LE(split->m_nLowerHeight, 600);
    }
    for (const char* key : {"NbLayer", "SizeTextLayer", "SizeWaveZRK"})
        qv::Profile::Remove(QStringLiteral("Layer"), QString::fromLatin1(key));
}

TEST(SplitFrameLayout, LowerHeightOfExtremeValuesStaysWithinTheSplitter)
{
    // Multiplying such values as int would overflow, so the result must be limited to the
    // available height of 500. In the ordinary case below, 3 rows of 24 and a strip of 120 make
    // 192, and the expected 223 is 31 more.
    EXPECT_EQ(CSplitFrame::ComputeLowerHeight(500, INT_MAX, INT_MAX, INT_MAX), 500);
    EXPECT_EQ(CSplitFrame::ComputeLowerHeight(800, 3, 24, 120), 223);
}

TEST(DocumentProfile, SettingsReadAtANewDocumentAreBounded)
{
    const struct {
        const char* section;
        const char* key;
        int stored;
        // A pointer to member lets one loop check different fields of the document.
        int CQuavelonDoc::*member;
        int expected;
    } cases[] = {
        {"Screen", "Minute", 7, &CQuavelonDoc::m_bClockTime, 1},
        {"EEG", "FreqSamplingEEG", INT_MAX, &CQuavelonDoc::m_nFreqSamplingEEG, CQuavelonDoc::kMaxSignalRate},
        {"Spectro", "FreqSamplingWavelet", 0, &CQuavelonDoc::m_nFreqSamplingWavelet, 1},
        {"Transfer", "FreqSamplingSubglottal", -5, &CQuavelonDoc::m_nSignalRate, 1},
        {"Transfer", "OffsetSubglottal", INT_MIN, &CQuavelonDoc::m_nSignalOffset,
         -CQuavelonDoc::kMaxSignalRate},
        {"Transfer", "SubglottalDataInverted", 65536, &CQuavelonDoc::m_bSignalInverted, 1},
    };
    // All values are stored before the document exists, since OnNewDocument reads them in one go.
    for (const auto& c : cases)
        qv::Profile::WriteInt(QString::fromLatin1(c.section), QString::fromLatin1(c.key), c.stored);
    CQuavelonDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    for (const auto& c : cases) {
        EXPECT_EQ(doc.*(c.member), c.expected) << c.key;
        qv::Profile::Remove(QString::fromLatin1(c.section), QString::fromLatin1(c.key));
    }
}
