// The Load Save page's transcription buttons on a real document: each asks for its files, fills the
// layers and names them; a broken file gets a message and leaves the layers and their names as they
// were.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "audio_io/ui/page_avi.h"
#include "datafiles/ui/page_transfer.h"
#include "layers/ui/layer_pane.h"
#include "platform/message_box.h"
#include "search/query_file.h"
#include "search/ui/concordance_window.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

namespace {

class TranscriptionButtonsTest : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        m_page = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
        ASSERT_NE(m_page, nullptr);
        m_page->EnsureCreated();
        AnswerFileDialogsFromQueue();
        qv::MessageLog::StartRecording();
        qv::MessageLog::Clear();
        // A 10 s sound beside the files.
        const std::vector<int16_t> samples = testkit::Sine(220.0, 10.0, 16000);
        ASSERT_TRUE(testkit::WriteWave16(Path(QStringLiteral("talk.wav")).toStdString(), samples, 16000, 1));
    }
    void TearDown() override
    {
        qv::MessageLog::StopRecording();
        DocFrameTest::TearDown();
    }
    QString Path(const QString& name) const { return QDir(m_dir).filePath(name); }
    QString Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    void Click(int id)
    {
        auto* button = m_page->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    // Old content that a refused file must leave in place.
    void PutOldLayer()
    {
        TABLEITEM item;
        item.text = QStringLiteral("old");
        item.start = QStringLiteral("0.000");
        item.end = QStringLiteral("1.000");
        Doc().m_audio.LayerTables[0].Add(item);
        Layers().m_layerNames[0] = QStringLiteral("Old title");
        Doc().SetModifiedFlag(FALSE);
    }
    CPageTransfer* m_page = nullptr;
};

} // namespace

TEST_F(TranscriptionButtonsTest, EachButtonReadsItsFormat)
{
    const QString sound = Path(QStringLiteral("talk.wav"));
    const QByteArray trs =
        "<Trans audio_filename=\"talk\"><Speakers><Speaker id=\"spk1\"/></Speakers>"
        "<Turn speaker=\"spk1\" startTime=\"0.5\" endTime=\"2\"><Sync time=\"0.5\"/>bonjour\n"
        "tous</Turn></Trans>";
    const struct {
        const char* name;
        int button;
        std::vector<QString> answers;
        const char* firstTitle;
        const char* text;
        const char* extension; // default extension of the last dialog
    } cases[] = {
        {"Transcriber", 1670, {Write(QStringLiteral("talk.trs"), trs)}, "spk1", "bonjour tous", "txt"},
        {"TSV",
         2470,
         {sound, Write(QStringLiteral("talk.mp3.tsv"), "s\te\tt\n500\t1500\tsalut\n")},
         "Layer 1",
         "salut ",
         "tsv"},
        {"ALG",
         1677,
         {sound, Write(QStringLiteral("talk.txt"), "ABC hello\r\n"),
          Write(QStringLiteral("talk.alg"), "1\t10\t0.5\t1\n")},
         "ABC",
         " hello ",
         "alg"},
        {"PFC",
         1678,
         {sound, Write(QStringLiteral("pfc.txt"), "0.5:1.0 Marie: oui\n")},
         "Marie",
         "oui ",
         "txt"},
        // Windows line ends and an empty line before the timed line: the empty line is passed over.
        {"PFC, CR LF",
         1678,
         {sound, Write(QStringLiteral("pfc_crlf.txt"), "\r\n0.5:1.0 oui\r\n")},
         "L 1",
         "oui ",
         "txt"},
        {"SBC",
         2469,
         {sound, Write(QStringLiteral("talk.trn"), "0.50\t1.00\tJo:\tyes\n")},
         "JO",
         "yes",
         "trn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutOldLayer();
        m_requests.clear();
        m_answers.assign(c.answers.begin(), c.answers.end());
        Click(c.button);
        EXPECT_TRUE(qv::MessageLog::Messages().isEmpty())
            << qv::MessageLog::Messages().join(u'|').toStdString();
        ASSERT_FALSE(m_requests.empty());
        EXPECT_EQ(m_requests.back().defaultExtension, QString::fromLatin1(c.extension));
        EXPECT_EQ(Doc().m_audio.m_nSampleRate, 16000u);
        const CLayerTable& first = Doc().m_audio.LayerTables[0];
        ASSERT_EQ(first.GetSize(), 1);
        EXPECT_EQ(first[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(first[0].start.left(3), QStringLiteral("0.5"));
        EXPECT_EQ(Layers().m_layerNames[0], QString::fromLatin1(c.firstTitle));
        EXPECT_TRUE(Doc().IsModified());
        Doc().m_audio.LayerTables.RemoveAll();
    }
    // The TSV dialog proposes the sound's name with "mp3.tsv".
    PutOldLayer();
    m_requests.clear();
    m_answers = {sound};
    Click(2470);
    ASSERT_EQ(m_requests.size(), 2u);
    EXPECT_EQ(m_requests.back().initialName, Path(QStringLiteral("talk.mp3.tsv")));
}

TEST_F(TranscriptionButtonsTest, BrokenFilesLeaveTheLayersAsTheyWere)
{
    // The sound is loaded first; each button keeps it (its sound dialog cancelled, the question
    // answered Yes), so that only the file can change the layers.
    QString loaded = Path(QStringLiteral("talk.wav"));
    ASSERT_TRUE(Doc().OpenSoundFile(loaded, FALSE));
    const QString sound;
    const QString zeros = Write(QStringLiteral("zeros.txt"), QByteArray(256, '\0'));
    const struct {
        const char* name;
        int button;
        std::vector<QString> answers;
    } cases[] = {
        {"Transcriber without speakers", 1670, {Write(QStringLiteral("a.trs"), "<Trans><Turn></Turn>")}},
        {"Transcriber media missing",
         1670,
         {Write(QStringLiteral("b.trs"), "<Trans audio_filename=\"gone\"><Speakers></Speakers></Trans>")}},
        {"Transcriber unreadable", 1670, {Path(QStringLiteral("missing.trs"))}},
        {"TSV of zeros", 2470, {sound, zeros}},
        {"ALG of zeros", 1677, {sound, zeros, zeros}},
        {"PFC of zeros", 1678, {sound, zeros}},
        {"SBC without times", 2469, {sound, Write(QStringLiteral("c.trn"), "words\n")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Doc().m_audio.LayerTables.RemoveAll();
        PutOldLayer();
        const CLayerBank before = Doc().m_audio.LayerTables;
        qv::MessageLog::Clear();
        m_answers.assign(c.answers.begin(), c.answers.end());
        Click(c.button);
        ASSERT_FALSE(qv::MessageLog::Messages().isEmpty());
        EXPECT_FALSE(qv::MessageLog::Messages().back().contains(QStringLiteral("already loaded")));
        EXPECT_EQ(Doc().m_audio.LayerTables, before);
        EXPECT_EQ(Layers().m_layerNames[0], QStringLiteral("Old title"));
    }
}

TEST_F(TranscriptionButtonsTest, TierAnswersAreKeptAndCancelKeepsTheRest)
{
    const struct {
        std::vector<int> answers;
        std::vector<bool> kept; // for ABC, DEF, GHI
    } cases[] = {
        {{qv::IDYES, qv::IDNO}, {true, false, true}},
        {{qv::IDCANCEL}, {true, true, true}},
    };
    for (const auto& c : cases) {
        m_page->m_aTierChoices.clear();
        m_page->m_bKeepAllTiers = 0;
        for (int a : c.answers)
            qv::MessageLog::QueueAnswer(a);
        for (int round = 0; round < 2; ++round) // the second round asks nothing
            for (size_t i = 0; i < 3; ++i)
                EXPECT_EQ(m_page->AskRetainTier(QStringList{"ABC", "DEF", "GHI"}[qsizetype(i)]), c.kept[i])
                    << i;
    }
    EXPECT_TRUE(m_page->AskRetainTier(QStringLiteral("words")));
}

// Every load of annotations of the page (Transcriber 1670, TSV 2470, ALG 1677, PFC 1678, the Praat
// "Load" 1668 and the "json" Load 3163) begins with one preparation: the Align page leaves Transcribe
// mode and the concordance window lists no occurrence of another text, also when the dialogs are
// cancelled; the File page is in front while the files are chosen. A load that read its file turns
// the video's own sound off.
TEST_F(TranscriptionButtonsTest, EveryLoadPreparesTheAlignPageAndTurnsTheVideoSoundOff)
{
    m_frame->SetActivePage(PAGE_ALIGN);
    auto* transcribe = m_frame->findChild<QRadioButton*>(QStringLiteral("IDC_1939"));
    auto* align = m_frame->findChild<QRadioButton*>(QStringLiteral("IDC_1940"));
    ASSERT_NE(transcribe, nullptr);
    ASSERT_NE(align, nullptr);
    auto* avi = m_frame->GetPageAs<CPageAvi>(PAGE_AVI);
    ASSERT_NE(avi, nullptr);
    QUERYFILEROW row;
    row.rank = QStringLiteral("1");
    row.fileName = QStringLiteral("other.trs");
    row.item = QStringLiteral("word");
    const QString query = Path(QStringLiteral("hits.xml"));
    ASSERT_TRUE(CQueryFile::Save(query, {row, row}, QDateTime::currentDateTime()));
    CConcordanceWindow* concordance = CConcordanceWindow::Instance();
    const QString sound = Path(QStringLiteral("talk.wav"));
    const QString trs = Write(QStringLiteral("talk.trs"),
                              "<Trans audio_filename=\"talk\"><Speakers><Speaker id=\"spk1\"/></Speakers>"
                              "<Turn speaker=\"spk1\" startTime=\"0.5\" endTime=\"2\"><Sync time=\"0.5\"/>"
                              "bonjour</Turn></Trans>");
    const QString grid = Write(QStringLiteral("talk.TextGrid"),
                               "File type = \"ooTextFile\"\nObject class = \"TextGrid\"\n\nxmin = 0\nxmax = 2\n"
                               "tiers? <exists>\nsize = 1\nitem []:\n    item [1]:\n        class = \"IntervalTier\"\n"
                               "        name = \"speech\"\n        xmin = 0\n        xmax = 2\n"
                               "        intervals: size = 1\n        intervals [1]:\n            xmin = 0.5\n"
                               "            xmax = 2\n            text = \"bonjour\"\n");
    const QString json = Write(QStringLiteral("talk_annot.json"), R"({
  "annotates": "talk.wav",
  "sampleRate": 16000,
  "levels": [
    {"name": "ORT", "type": "ITEM", "items": [{"id": 3, "labels": [{"name": "ORT", "value": "bonjour"}]}]},
    {"name": "MAU", "type": "SEGMENT", "items": [
      {"id": 7, "sampleStart": 8000, "sampleDur": 8000, "labels": [{"name": "MAU", "value": "b"}]}]}],
  "links": [{"fromID": 3, "toID": 7}]
})");
    const struct {
        const char* name;
        int button;
        std::vector<QString> answers; // empty: every dialog cancelled
        bool reads;                   // the file is read
        bool soundOff = false;        // the sound was chosen, then the file's dialog cancelled
    } cases[] = {
        {"Transcriber", 1670, {trs}, true},
        {"Transcriber cancelled", 1670, {}, false},
        {"TSV cancelled", 2470, {}, false},
        // The sound chosen and the TSV file's dialog cancelled: the import read nothing, and the
        // page's closing steps still turn the video's own sound off.
        {"TSV file cancelled", 2470, {sound}, false, true},
        {"ALG cancelled", 1677, {}, false},
        {"PFC cancelled", 1678, {}, false},
        {"Praat", 1668, {sound, grid}, true},
        {"Praat cancelled", 1668, {}, false},
        {"json", 3163, {json}, true},
        {"json cancelled", 3163, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_frame->SetActivePage(PAGE_ALIGN);
        transcribe->click();
        ASSERT_FALSE(align->isChecked());
        ASSERT_TRUE(concordance->LoadQueryFile(query));
        ASSERT_EQ(concordance->List()->rowCount(), 2);
        avi->SetVideoSound(1);
        Doc().m_audio.LayerTables.RemoveAll();
        Doc().SetModifiedFlag(FALSE);
        m_answers.assign(c.answers.begin(), c.answers.end());
        m_frame->SetActivePage(PAGE_TRANSFER);
        qv::MessageLog::Clear();
        Click(c.button);
        EXPECT_TRUE(align->isChecked());
        EXPECT_EQ(concordance->List()->rowCount(), 0);
        EXPECT_TRUE(concordance->Rows().empty());
        if (c.reads) {
            EXPECT_TRUE(qv::MessageLog::Messages().isEmpty())
                << qv::MessageLog::Messages().join(u'|').toStdString();
            EXPECT_FALSE(Doc().m_audio.LayerTables[0].IsEmpty() && Doc().m_audio.LayerTables[1].IsEmpty());
            EXPECT_EQ(avi->VideoSound(), 0);
            EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_ALIGN);
        } else {
            if (!c.soundOff) // a sound opened shows the page a sound load shows
                EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_FILE);
            EXPECT_TRUE(Doc().m_audio.LayerTables[0].IsEmpty());
        }
        if (c.soundOff)
            EXPECT_EQ(avi->VideoSound(), 0);
    }
}

// Transcriber "Load" (1670) over a modified document holding another sound: the file's media is
// there, so Cancel on the question about the changes ends the import with nothing more said
// ("Media file not found!" would be untrue) and nothing changed; No reads the media and the file.
TEST_F(TranscriptionButtonsTest, TranscriberCancelOnTheSaveQuestionChangesNothingAndSaysNothingMore)
{
    QString other = Path(QStringLiteral("other.wav"));
    ASSERT_TRUE(testkit::WriteWave16(other.toStdString(), testkit::Sine(330.0, 3.0, 8000), 8000, 1));
    ASSERT_TRUE(Doc().OpenSoundFile(other, FALSE));
    PutOldLayer();
    Doc().SetModifiedFlag(TRUE);
    const CLayerBank before = Doc().m_audio.LayerTables;
    const QString trs = Write(QStringLiteral("talk.trs"),
                              "<Trans audio_filename=\"talk\"><Speakers><Speaker id=\"spk1\"/></Speakers>"
                              "<Turn speaker=\"spk1\" startTime=\"0.5\" endTime=\"2\"><Sync time=\"0.5\"/>"
                              "bonjour</Turn></Trans>");
    m_answers = {trs};
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDCANCEL);
    Click(1670);
    // The one message is the question about the changes.
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1) << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_FALSE(qv::MessageLog::Messages()[0].contains(QStringLiteral("Media file not found!")));
    EXPECT_EQ(Doc().m_strWaveFile, other);
    EXPECT_EQ(Doc().m_audio.m_nSampleRate, 8000u);
    EXPECT_EQ(Doc().m_audio.LayerTables, before);
    EXPECT_EQ(Layers().m_layerNames[0], QStringLiteral("Old title"));
    EXPECT_TRUE(Doc().IsModified());

    // No: the changes are dropped, asked once, and the media and the transcription are read.
    m_answers = {trs};
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDNO);
    Click(1670);
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1) << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_EQ(QFileInfo(Doc().m_strWaveFile).fileName(), QStringLiteral("talk.wav"));
    EXPECT_EQ(Doc().m_audio.m_nSampleRate, 16000u);
    ASSERT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 1);
    EXPECT_EQ(Doc().m_audio.LayerTables[0][0].text, QStringLiteral("bonjour"));
}
