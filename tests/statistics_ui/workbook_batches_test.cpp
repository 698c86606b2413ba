// The Load Save page's workbook-driven batches on a real frame: the data list opens each row's
// recording once per code and keeps the words around the key, and ends with its message; the file
// list opens the chosen hit's annotation file with its sound. The workbooks are written as .xlsx by
// the program's own workbook writer and read back by the page.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "alignment/ui/page_align.h"
#include "alignment/ui/text_window.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "datafiles/ui/page_transfer.h"
#include "layers/ui/layer_pane.h"
#include "platform/excel_dispatch.h"
#include "platform/message_box.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/workbook_rows.h"
#include "tests/common/signal_kit.h"

namespace {

class WorkbookBatches : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        AnswerFileDialogsWithChosen();
        m_page = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
        ASSERT_NE(m_page, nullptr);
        m_page->EnsureCreated();
    }
    void TearDown() override
    {
        CPageTransfer::SetFileListRowChooser({});
        DocFrameTest::TearDown();
    }
    QString Path(const QString& name) const { return QDir(m_dir).filePath(name); }
    // A one-sheet workbook at name whose rows are given from A1 ("" leaves a cell empty).
    QString WriteWorkbook(const QString& name, const std::vector<QStringList>& rows)
    {
        const QString path = Path(name);
        EXPECT_TRUE(testfix::WriteRowsWorkbook(path, rows));
        return path;
    }
    void WriteSound(const QString& name, double seconds)
    {
        ASSERT_TRUE(
            testkit::WriteWave16(Path(name).toStdString(), testkit::Sine(220.0, seconds, 8000), 8000, 1));
    }
    // The page's workbook batches, "Excel" (1682) for the data list and "QRF" (1685) for the file
    // list: controls the page keeps hidden, clicked as a replayed macro step clicks them.
    void ClickButton(int id)
    {
        auto* button = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    void RunDataList() { ClickButton(1682); }
    void RunFileList() { ClickButton(1685); }

    CPageTransfer* m_page = nullptr;
};

} // namespace

TEST_F(WorkbookBatches, DataListOpensEachCodeOnceAndEndsWithItsMessage)
{
    // Two rows of one recording, then a recording that is missing, then the end of the list.
    m_chosen =
        WriteWorkbook(QStringLiteral("list.xlsx"), {{"1", "ABCDEFGH", "*le-chat*  noir", "chien", "le-chat"},
                                                    {"2", "ABCDEFGH", "un  deux", "trois", "quatre cinq"},
                                                    {"3", "IJKLMNOP", "a", "b", "c"}});
    WriteSound(QStringLiteral("EFG-R00ABC00H.wma"), 0.5);
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    ASSERT_NE(align, nullptr);
    align->EnsureTextWindow();

    auto* excel = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_1682"));
    ASSERT_NE(excel, nullptr);
    excel->click();
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests.back().defaultExtension, QStringLiteral("xls"));
    EXPECT_EQ(m_page->m_nDataListRows, 3);
    EXPECT_EQ(m_page->m_strListFolder, QDir(m_dir).absolutePath() + u'/');

    struct Step {
        const char* what;
        int result;
        QString left, key, right;
        QString message; // the message shown, "" for none
    };
    const Step steps[] = {
        // Its context transcription (text and alignment files of the same stem) is not there.
        {"the first row opens its recording", 1, "noir", "chien", "lechat", "could not be opened"},
        {"the same code again: the recording is not opened again", 1, "deux", "trois", "quatre", ""},
        {"a recording that is missing", 0, "a", "b", "c", "Sound file not found!"},
        {"past the last row", 0, "a", "b", "c", "Excel data list finished or aborted!"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        qv::MessageLog::Clear();
        EXPECT_EQ(m_page->ProcessExcelDataList(), s.result);
        EXPECT_EQ(m_page->m_strDataListLeft, s.left);
        EXPECT_EQ(m_page->m_strDataListKey, s.key);
        EXPECT_EQ(m_page->m_strDataListRight, s.right);
        if (s.message.isEmpty())
            EXPECT_TRUE(qv::MessageLog::Messages().isEmpty())
                << qv::MessageLog::Messages().join(u'|').toStdString();

        else
            EXPECT_TRUE(qv::MessageLog::Messages().join(u'|').contains(s.message))
                << qv::MessageLog::Messages().join(u'|').toStdString();
        if (s.result == 1) {
            EXPECT_EQ(QFileInfo(Doc().m_strWaveFile).completeBaseName(), QStringLiteral("EFG-R00ABC00H"));
            EXPECT_EQ(Doc().m_audio.m_nValidFrames, 4000u);
            // Removed after the first row: the second row must not need it.
            QFile::remove(Path(QStringLiteral("EFG-R00ABC00H.wma")));
        }
    }
    EXPECT_EQ(m_page->m_nDataListRow, 4);
}

TEST_F(WorkbookBatches, AWorkbookThatCannotBeReadLeavesTheListsAsTheyWere)
{
    m_chosen = WriteWorkbook(QStringLiteral("list.xlsx"), {{"1", "ABCDEFGH", "x", "y", "z"}});
    RunDataList();
    ASSERT_EQ(m_page->m_nDataListRows, 1);
    const QString bad = Path(QStringLiteral("old.xls"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 a binary workbook of an older format");
    file.close();
    m_chosen = bad;
    qv::MessageLog::Clear();
    RunDataList();
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(qv::MessageLog::Messages().front().contains(QStringLiteral("only .xlsx")));
    EXPECT_EQ(m_page->m_nDataListRows, 1);
    EXPECT_EQ(DataListCell(m_page->m_saDataList, 1, 2), QStringLiteral("ABCDEFGH"));

    qv::MessageLog::Clear();
    RunFileList();
    EXPECT_EQ(m_page->m_saFileList.rows, 0);
    EXPECT_EQ(qv::MessageLog::Messages().size(), 2); // the folder reminder, then the refusal
}

TEST_F(WorkbookBatches, FileListOpensTheChosenHitWithItsSound)
{
    // The hit's annotation: a TextGrid written from two segments of the sound.
    WriteSound(QStringLiteral("talk.wav"), 1.0);
    QString sound = Path(QStringLiteral("talk.wav"));
    ASSERT_TRUE(Doc().OpenSoundByPath(sound));
    CLayerTable& words = Doc().m_audio.LayerTables[0];
    for (const auto& [start, end, text] :
         {std::tuple{"0.000", "0.400", "bonjour"}, {"0.400", "1.000", "monde"}}) {
        TABLEITEM item;
        item.rank = words.GetSize() + 1;
        item.start = QString::fromLatin1(start);
        item.end = QString::fromLatin1(end);
        item.text = QString::fromLatin1(text);
        item.channel = QStringLiteral("M");
        words.Add(item);
    }
    ASSERT_TRUE(m_page->ExportTextGrid(Path(QStringLiteral("talk.TextGrid"))));
    // The concordance export's copy of the TextGrid, under the name the list gives.
    ASSERT_TRUE(QFile::copy(Path(QStringLiteral("talk.TextGrid")), Path(QStringLiteral("talk.TextGrid.txt"))));
    words.RemoveAll();
    WriteSound(QStringLiteral("other.wav"), 0.25);
    QString other = Path(QStringLiteral("other.wav"));
    ASSERT_TRUE(Doc().OpenSoundByPath(other));

    m_chosen = WriteWorkbook(QStringLiteral("hits.xlsx"),
                             {{"No", "NB WORDS", "TEXT FILE", "LEFT CONTEXT", "ITEM", "RIGHT CONTEXT"},
                              {"1", "2", "talk.TextGrid.txt", "", "bonjour", "monde"},
                              {"2", "2", "missing.TextGrid", "bonjour", "monde", "!"}});
    struct Case {
        const char* what;
        int row; // the row chosen, 0 for none
        int result;
        int segments;
        QString message;
    };
    const Case cases[] = {
        {"no row chosen", 0, 0, 0, ""},
        {"the empty row that ends the list", 3, 0, 0, ""},
        {"a hit without its sound: the folder of text and sound is asked for", 2, 1, 0,
         "must have the same name"},
        {"a hit: its TextGrid and the sound of the same stem", 1, 1, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPageTransfer::SetFileListRowChooser([&c](const FileList& list) {
            EXPECT_EQ(list.rows, 3); // sheet rows 2 to 4: the last row before the first empty B cell
            EXPECT_EQ(list.headers.value(2), QStringLiteral("TEXT FILE"));
            return c.row;
        });
        qv::MessageLog::Clear();
        RunFileList();
        EXPECT_EQ(m_page->m_saFileList.columns, 6);
        EXPECT_EQ(m_page->ChooseExcelFileListRow(), c.result);
        if (!c.message.isEmpty())
            EXPECT_TRUE(qv::MessageLog::Messages().join(u'|').contains(c.message));
        EXPECT_EQ(Doc().m_audio.LayerTables[0].GetSize(), c.segments);
    }
    EXPECT_EQ(QFileInfo(Doc().m_strWaveFile).fileName(), QStringLiteral("talk.wav"));
    EXPECT_EQ(Doc().m_audio.LayerTables[0].GetAt(0).text, QStringLiteral("bonjour"));
    EXPECT_EQ(m_page->m_strListCell[4], QStringLiteral("bonjour"));
    // The hit is shown selected in the text window.
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    ASSERT_TRUE(align && align->m_pTextWindow);
    EXPECT_TRUE(align->m_bTextWindowShown);
    EXPECT_EQ(align->m_pTextWindow->Edit()->textCursor().selectedText(), QStringLiteral("bonjour"));
}

// The aligned-text window's List+ works through the loaded data list: its line box names the row
// opened next; past the end the list's message is shown and the box starts again at 1.
TEST_F(WorkbookBatches, ListPlusOfTheTextWindowOpensTheDataListRowByRow)
{
    m_chosen = WriteWorkbook(QStringLiteral("list.xlsx"), {{"1", "ABCDEFGH", "un deux", "trois", "quatre"},
                                                           {"2", "ABCDEFGH", "a", "b", "c"}});
    WriteSound(QStringLiteral("EFG-R00ABC00H.wma"), 0.5);
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    ASSERT_NE(align, nullptr);
    align->EnsureTextWindow();
    CAlignDialog* window = align->m_pTextWindow;
    ASSERT_NE(window, nullptr);
    auto* listPlus = window->findChild<QAbstractButton*>(QStringLiteral("IDC_1774"));
    ASSERT_NE(listPlus, nullptr);

    window->SetExcelLine(3, 5);
    RunDataList();
    ASSERT_EQ(m_page->m_nDataListRows, 2);
    EXPECT_EQ(window->ExcelLine(), 1); // a new list starts at its first row
    listPlus->click();
    EXPECT_EQ(m_page->m_nDataListRow, 1);
    EXPECT_EQ(m_page->m_strDataListKey, QStringLiteral("trois"));
    EXPECT_EQ(window->ExcelLine(), 2);
    listPlus->click();
    EXPECT_EQ(m_page->m_strDataListKey, QStringLiteral("b"));
    EXPECT_EQ(window->ExcelLine(), 3);
    qv::MessageLog::Clear();
    listPlus->click();
    EXPECT_TRUE(qv::MessageLog::Messages().contains(QStringLiteral("Excel data list finished or aborted!")));
    EXPECT_EQ(window->ExcelLine(), 1);
}
