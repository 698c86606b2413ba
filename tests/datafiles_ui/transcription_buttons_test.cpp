// The Load Save page's transcription buttons on a real document: each asks for its files, fills the
// layers and names them; a broken file gets a message and leaves the layers and their names as they
// were.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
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

// Each transcription button makes the Align page align what it reads: the page leaves Transcribe mode
// and the concordance window lists no occurrence of another text, also when the dialogs are cancelled.
TEST_F(TranscriptionButtonsTest, EachButtonPutsTheAlignPageInAlignModeAndEmptiesTheConcordanceList)
{
    m_frame->SetActivePage(PAGE_ALIGN);
    auto* transcribe = m_frame->findChild<QRadioButton*>(QStringLiteral("IDC_1939"));
    auto* align = m_frame->findChild<QRadioButton*>(QStringLiteral("IDC_1940"));
    ASSERT_NE(transcribe, nullptr);
    ASSERT_NE(align, nullptr);
    QUERYFILEROW row;
    row.rank = QStringLiteral("1");
    row.fileName = QStringLiteral("other.trs");
    row.item = QStringLiteral("word");
    const QString query = Path(QStringLiteral("hits.xml"));
    ASSERT_TRUE(CQueryFile::Save(query, {row, row}, QDateTime::currentDateTime()));
    CConcordanceWindow* concordance = CConcordanceWindow::Instance();
    const QString trs = Write(QStringLiteral("talk.trs"),
                              "<Trans audio_filename=\"talk\"><Speakers><Speaker id=\"spk1\"/></Speakers>"
                              "<Turn speaker=\"spk1\" startTime=\"0.5\" endTime=\"2\"><Sync time=\"0.5\"/>"
                              "bonjour</Turn></Trans>");
    const struct {
        int button;
        std::vector<QString> answers; // empty: every dialog cancelled
    } cases[] = {{1670, {trs}}, {1670, {}}, {2470, {}}, {1677, {}}, {1678, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        transcribe->click();
        ASSERT_FALSE(align->isChecked());
        ASSERT_TRUE(concordance->LoadQueryFile(query));
        ASSERT_EQ(concordance->List()->rowCount(), 2);
        m_answers.assign(c.answers.begin(), c.answers.end());
        Click(c.button);
        EXPECT_TRUE(align->isChecked());
        EXPECT_EQ(concordance->List()->rowCount(), 0);
        EXPECT_TRUE(concordance->Rows().empty());
    }
}
