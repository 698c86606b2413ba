// The spreadsheet buttons on a real document: the Load Save page's "Ex. out" writes the segment
// list, the Tables page's "Excel" the time-aligned sheet of the open document or, with "Batch"
// ticked, one sheet per data file of a folder. The written .xlsx is read back cell by cell.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <deque>
#include <gtest/gtest.h>

#include "annotation/ui/page_annotation.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "datafiles/ui/page_transfer.h"
#include "layers/ui/page_table.h"
#include "layers/ui/layer_pane.h"
#include "platform/message_box.h"
#include "app/ui/show_workbook.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/peer_tools.h"
#include "tests/common/signal_kit.h"
#include "tests/common/xlsx_reader.h"

namespace {

class LayerWorkbooks : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        AnswerFileDialogsFromQueue();
        SetWorkbookOpener([this](const QString& path) { m_opened << path; });
        m_table = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
        m_transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
        ASSERT_TRUE(m_table && m_transfer);
        m_table->EnsureCreated();
        m_transfer->EnsureCreated();
        m_sound = Path(QStringLiteral("talk.wav"));
        ASSERT_TRUE(testkit::WriteWave16(m_sound.toStdString(), testkit::Sine(200.0, 2.0, 10000), 10000, 1));
        QString p = m_sound;
        ASSERT_TRUE(Doc().OpenSoundByPath(p));
        m_split->m_nNbLayer = 2;
        Layers().m_layerNames[0] = QStringLiteral("Words");
        Layers().m_layerNames[1] = QStringLiteral("Tones");
        Layers().m_layerShortNames[0] = QStringLiteral("W");
        Layers().m_layerShortNames[1] = QStringLiteral("T");
        Layers().Layer(1).Color = 0x00FF00; // green
        CLayerBank& bank = Doc().m_audio.LayerTables;
        Add(bank[0], 1, "0.000", "0.500", "one");
        Add(bank[0], 2, "0.500", "1.000", "two");
        Add(bank[1], 1, "0.200", "0.400", "H");
        Add(bank[1], 2, "0.700", "0.900", "L");
        qv::MessageLog::Clear();
    }
    void TearDown() override
    {
        SetWorkbookOpener({});
        DocFrameTest::TearDown();
    }
    QString Path(const QString& name) const { return QDir(m_dir).filePath(name); }
    static void Add(CLayerTable& table, int rank, const char* start, const char* end, const char* text)
    {
        TABLEITEM item;
        item.rank = rank;
        item.start = QString::fromLatin1(start);
        item.end = QString::fromLatin1(end);
        item.duration = QString::number(
            end ? QString::fromLatin1(end).toDouble() - QString::fromLatin1(start).toDouble() : 0, 'f', 3);
        item.text = QString::fromLatin1(text);
        item.channel = QStringLiteral("M");
        table.Add(item);
    }
    void Click(QWidget* page, int id)
    {
        auto* button = page->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    // Checks the cells of a sheet row by row from a first row (columns from A).
    static void ExpectRows(const testkit::XlsxFile& file, int firstRow, const std::vector<QStringList>& rows)
    {
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < rows[size_t(r)].size(); ++c) {
                const QString ref = QChar(u'A' + c) + QString::number(firstRow + r);
                const QString got = file.Value(ref);
                const QString want = rows[size_t(r)][c];
                // Numbers come back in their shortest form: compare them as numbers.
                bool numeric = false;
                const double wanted = want.toDouble(&numeric);
                if (numeric && !want.endsWith(u' '))
                    EXPECT_DOUBLE_EQ(got.toDouble(), wanted) << ref.toStdString();
                else
                    EXPECT_EQ(got, want) << ref.toStdString();
            }
    }

    QStringList m_opened;
    CPageTable* m_table = nullptr;
    CPageTransfer* m_transfer = nullptr;
    QString m_sound;
};

} // namespace

TEST_F(LayerWorkbooks, LoadSavePageWritesTheSegmentList)
{
    QV_REQUIRE_TOOL("unzip");
    m_answers = {Path(QStringLiteral("list.xls"))};
    Click(m_transfer, 1644);
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_TRUE(m_requests[0].save);
    EXPECT_EQ(m_requests[0].initialName, Path(QStringLiteral("talk.xlsx")));
    const QString written = Path(QStringLiteral("list.xlsx"));
    ASSERT_EQ(m_opened, QStringList{written});

    testkit::XlsxFile file;
    ASSERT_TRUE(file.Load(written));
    ExpectRows(file, 1,
               {{"Rank", "Layer", "Text", "Start [s]", "End [s]", "Duration [s]", "Channel", "  Tag  "}});
    ExpectRows(file, 3,
               {{"1 ", "Words", "one ", "0", "0.5", "0.5", "M"},
                {"2 ", "Words", "two ", "0.5", "1", "0.5", "M"},
                {"", "", "", "", "", "", ""},
                {"1 ", "Tones", "H ", "0.2", "0.4", "0.2", "M"},
                {"2 ", "Tones", "L ", "0.7", "0.9", "0.2", "M"},
                {"", "", "", "", "", "", ""}});
    EXPECT_TRUE(file.Cell(QStringLiteral("A1"))->bold);
    EXPECT_EQ(file.Cell(QStringLiteral("D3"))->numberFormat, QStringLiteral("0.000"));
    EXPECT_EQ(file.Cell(QStringLiteral("B8"))->fillRgb, QStringLiteral("FFEFF50A"));
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
}

TEST_F(LayerWorkbooks, TablesPageWritesTheTimeAlignedSheet)
{
    QV_REQUIRE_TOOL("unzip");
    m_answers = {Path(QStringLiteral("aligned.xlsx"))};
    Click(m_table, 1278);
    const QString written = Path(QStringLiteral("aligned.xlsx"));
    ASSERT_EQ(m_opened, QStringList{written});
    testkit::XlsxFile file;
    ASSERT_TRUE(file.Load(written));
    ExpectRows(file, 1, {{"File", "W", "Time [s]", "Dur [ms]", "T", "Time [s]", "Dur [ms]"}});
    ExpectRows(file, 3,
               {{"talk", "one", "0", "0.5", "", "", ""},
                {"", "", "", "", "H", "0.2", "0.2"},
                {"", "", "", "", "", "0.4", ""},
                {"", "two", "0.5", "0.5", "", "", ""},
                {"", "", "", "", "L", "0.7", "0.2"}});
    // The layer's colour down its text column; the pause span of layer T in yellow.
    EXPECT_EQ(file.Cell(QStringLiteral("E5"))->fillRgb, QStringLiteral("FF00FF00"));
    EXPECT_EQ(file.Cell(QStringLiteral("F4"))->fillRgb, QStringLiteral("FFFFFF00"));
    EXPECT_EQ(file.Cell(QStringLiteral("F5"))->fillRgb, QStringLiteral("FFFFFF00"));
    EXPECT_EQ(file.Cell(QStringLiteral("F7"))->fillRgb, QString());
    EXPECT_EQ(file.Cell(QStringLiteral("C3"))->align, QStringLiteral("center"));
}

TEST_F(LayerWorkbooks, CancelOrNoSegmentsWriteNothing)
{
    // Cancel in the save dialog: no file, nothing opened.
    Click(m_table, 1278);
    Click(m_transfer, 1644);
    EXPECT_EQ(m_requests.size(), 2u);
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_TRUE(QDir(m_dir).entryList({QStringLiteral("*.xls*")}, QDir::Files | QDir::Hidden).isEmpty());

    // No segment in the shown layers: the time-aligned sheet is not offered at all.
    for (int L = 0; L < 2; ++L)
        Doc().m_audio.LayerTables[L].RemoveAll();
    m_requests.clear();
    Click(m_table, 1278);
    EXPECT_TRUE(m_requests.empty());
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(LayerWorkbooks, BatchWritesOneSheetPerDataFile)
{
    QV_REQUIRE_TOOL("unzip");
    const QString folder = Path(QStringLiteral("corpus"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Two data files whose first layers differ; a ".qv2.bak" beside them is not a data file.
    ASSERT_TRUE(m_transfer->WriteDataFile(QDir(folder).filePath(QStringLiteral("a.qv2"))));
    CLayerTable& words = Doc().m_audio.LayerTables[0];
    words[0].text = QStringLiteral("uno");
    ASSERT_TRUE(m_transfer->WriteDataFile(QDir(folder).filePath(QStringLiteral("b.qv2"))));
    QFile::copy(QDir(folder).filePath(QStringLiteral("b.qv2")),
                QDir(folder).filePath(QStringLiteral("c.qv2.bak")));

    m_table->findChild<QCheckBox*>(QStringLiteral("IDC_2273"))->setChecked(true);
    m_answers = {QDir(folder).filePath(QStringLiteral("a.qv2")), Path(QStringLiteral("batch.xlsx"))};
    Click(m_table, 1278);
    ASSERT_EQ(m_requests.size(), 2u);
    EXPECT_FALSE(m_requests[0].save);
    EXPECT_EQ(m_requests[0].defaultExtension, QStringLiteral("qv2"));
    EXPECT_EQ(m_requests[1].initialName, QDir(folder).filePath(QStringLiteral("corpus.xlsx")));
    ASSERT_EQ(m_opened, QStringList{Path(QStringLiteral("batch.xlsx"))});
    EXPECT_EQ(m_table->m_bFolderBatch, 0);

    // The per-file sheets end up under one another in the one sheet "Consolidate": each file's
    // sheet has its header, an empty row and five time rows (0, 0.2, 0.4, 0.5, 0.7 s), so the
    // second block starts two empty rows below the seventh row of the first.
    const QByteArray workbook =
        testkit::XlsxFile::Part(Path(QStringLiteral("batch.xlsx")), QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(workbook.contains("name=\"Consolidate\"")) << workbook.toStdString();
    EXPECT_EQ(workbook.count("<sheet "), 1) << workbook.toStdString();
    ASSERT_EQ(m_table->m_bFolderBatch, 0);
    const auto* annotation = m_frame->GetPageAs<CPageAnnotation>(PAGE_ANNOTATION);
    ASSERT_NE(annotation, nullptr);
    EXPECT_EQ(annotation->m_aSheetRowCounts, (std::vector<int>{6, 6}));

    testkit::XlsxFile file;
    ASSERT_TRUE(file.Load(Path(QStringLiteral("batch.xlsx")), 1));
    const struct {
        int top;
        const char* name;
        const char* first;
    } blocks[] = {{1, "a", "one"}, {10, "b", "uno"}};
    for (const auto& b : blocks) {
        SCOPED_TRACE(b.name);
        const auto at = [&](const char* column, int row) {
            return file.Value(QString::fromLatin1(column) + QString::number(b.top + row - 1));
        };
        EXPECT_EQ(at("A", 1), QStringLiteral("File"));
        EXPECT_EQ(at("B", 1), QStringLiteral("W"));
        EXPECT_EQ(at("A", 3), QString::fromLatin1(b.name));
        EXPECT_EQ(at("B", 3), QString::fromLatin1(b.first));
        EXPECT_EQ(at("E", 4), QStringLiteral("H"));
        EXPECT_EQ(at("B", 6), QStringLiteral("two"));
        // The last time row of the block: L at 0.7 s.
        EXPECT_EQ(at("E", 7), QStringLiteral("L"));
        EXPECT_DOUBLE_EQ(at("F", 7).toDouble(), 0.7);
        // Copied with the look of the source: the time column's format, the layer colour.
        EXPECT_EQ(file.Cell(QString::fromLatin1("F") + QString::number(b.top + 6))
                      .value_or(testkit::XlsxCell{})
                      .numberFormat,
                  QStringLiteral("0.000"));
        EXPECT_EQ(file.Cell(QString::fromLatin1("E") + QString::number(b.top))
                      .value_or(testkit::XlsxCell{})
                      .fillRgb,
                  QStringLiteral("FF00FF00"));
    }
    // The rows between the blocks stay empty; every consolidated column is centred.
    for (const char* ref : {"A8", "B8", "A9", "B9"})
        EXPECT_TRUE(file.Value(QString::fromLatin1(ref)).isEmpty()) << ref;
    EXPECT_EQ(file.Cell(QStringLiteral("B12")).value_or(testkit::XlsxCell{}).align, QStringLiteral("center"));
    testkit::XlsxFile second;
    EXPECT_FALSE(second.Load(Path(QStringLiteral("batch.xlsx")), 2));
}
