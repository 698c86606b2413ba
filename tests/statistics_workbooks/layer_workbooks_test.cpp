// The layer sheets beyond their basic layout (time order of equal keys, row counts past 32,767), and
// the workbooks we write as LibreOffice reads them: each converted to CSV matches cell by cell.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/time_format.h"
#include "common/csv_workbook.h"
#include "common/layer_sheet_fixtures.h"
#include "common/peer_tools.h"
#include "platform/excel_dispatch.h"
#include "platform/message_box.h"
#include "statistics/layer_sheets.h"
#include "statistics/sample_workbook.h"

using qv::CExcelDispatch;
using qv::CExcelWorksheet;

namespace {

using testfix::ReadCsv;
using testfix::Segment;
using testfix::Table;

LayerSheetInput Input(const std::vector<const CLayerTable*>& tables)
{
    return testfix::Input(tables, 0x00FFFF, -1);
}

// The CSV matches the expected rows cell by cell; every other cell is empty.
void ExpectCsv(const std::vector<QStringList>& csv, const std::vector<QStringList>& expected,
               const char* what)
{
    const size_t rows = std::max(csv.size(), expected.size());
    for (size_t r = 0; r < rows; ++r) {
        const QStringList got = r < csv.size() ? csv[r] : QStringList();
        const QStringList want = r < expected.size() ? expected[r] : QStringList();
        for (qsizetype c = 0; c < std::max(got.size(), want.size()); ++c)
            EXPECT_EQ(got.value(c), want.value(c)) << what << ": row " << r + 1 << " column " << c + 1;
    }
}

} // namespace

// Entries at the same time keep the order they were collected in: layer by layer, each in table
// order. Of a pause and a segment of one layer at the same time, the segment (later in the table)
// is the one the row shows.
TEST(TimeAlignedSheet, EqualTimesKeepAFixedOrder)
{
    const CLayerTable layer0 = Table({Segment("x", "0.000", "0.500"), Segment("y", "0.200", "0.400", 2),
                                      Segment("z", "0.500", "0.600", 3)});
    const CLayerTable layer1 = Table({Segment("w", "0.500", "0.700")});
    const LayerSheetInput in = Input({&layer0, &layer1});
    const auto entries = CollectTimeEntries(in);
    ASSERT_EQ(entries.size(), 6u);
    QStringList order;
    for (const auto& e : entries)
        order << QStringLiteral("%1%2@%3").arg(e.item.layer).arg(e.item.text).arg(e.key);
    EXPECT_EQ(order, (QStringList{"0x@0", "0y@0.2", "0@0.4", "0@0.5", "0z@0.5", "1w@0.5"}));

    const TimeAlignedTable table = BuildTimeAlignedTable(in, QStringLiteral("f"));
    EXPECT_EQ(table.lastRow, 3);
    EXPECT_EQ(table.cells[3][1], QStringLiteral("z"));
    EXPECT_EQ(table.cells[3][3], QStringLiteral("0.100"));
    EXPECT_EQ(table.cells[3][4], QStringLiteral("w"));
}

// Blocks of more than 32,767 rows are written whole: the sheet holds 1,048,576 rows.
TEST(LayerSheets, BlocksPastThirtyTwoThousandRowsAreWrittenWhole)
{
    qv::MessageLog::StartRecording();
    qv::MessageLog::Clear();
    CLayerTable layer;
    for (int i = 0; i < 40000; ++i) {
        TABLEITEM s;
        s.rank = i + 1;
        s.text = QStringLiteral("w");
        s.start = FormatMilliseconds(uint32_t(i) * 10);
        s.end = FormatMilliseconds(uint32_t(i) * 10 + 5);
        s.duration = QStringLiteral("0.005");
        layer.Add(s);
    }
    const LayerSheetInput in = Input({&layer});

    CExcelWorksheet list(QStringLiteral("Sheet1"));
    EXPECT_EQ(WriteSegmentListSheet(list, in), 40000 + 1 + 2);
    EXPECT_EQ(list.Value(40002, 1), QStringLiteral("40000 "));

    // Every segment but the last is followed by a pause: 79,999 time rows, the last at index 79,998.
    CExcelWorksheet times(QStringLiteral("Sheet1"));
    EXPECT_EQ(WriteTimeAlignedSheet(times, in, QStringLiteral("f")), 79998);
    EXPECT_EQ(times.Value(80001, 3), QStringLiteral("399.990"));
    EXPECT_EQ(times.Value(80000, 3), QStringLiteral("399.985"));
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
    qv::MessageLog::StopRecording();
}

// The workbooks we write, converted to CSV by LibreOffice, hold what each sheet is meant to show.
TEST(WorkbooksInLibreOffice, SheetsConvertToTheExpectedCells)
{
    QV_REQUIRE_TOOL("soffice");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto save = [&](const CExcelDispatch& excel, const char* name) {
        QString error;
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(excel.SaveAs(path, nullptr, &error)) << error.toStdString();
        return path;
    };

    // Segment list: three shown layers with 2, 0 and 1 segments.
    const CLayerTable list0 = Table({Segment("12", "0.000", "0.250"), Segment("b", "0.250", "0.750", 2)});
    const CLayerTable list1;
    TABLEITEM tagged = Segment("z", "1.000", "1.500");
    tagged.tag = QStringLiteral("N");
    const CLayerTable list2 = Table({tagged});
    CExcelDispatch segments;
    segments.AddWorkbook();
    WriteSegmentListSheet(*segments.Worksheet(1), Input({&list0, &list1, &list2}));

    // Time-aligned sheet: layer 0 a, b back to back; layer 1 x, a pause, y.
    const CLayerTable layer0 = Table({Segment("a", "0.000", "0.500"), Segment("b", "0.500", "1.000", 2)});
    const CLayerTable layer1 = Table({Segment("x", "0.200", "0.400"), Segment("y", "0.700", "0.900", 2)});
    CExcelDispatch times;
    times.AddWorkbook();
    WriteTimeAlignedSheet(*times.Worksheet(1), Input({&layer0, &layer1}), QStringLiteral("take"));

    // Sample workbook in semitones, with one scaled channel.
    SampleWorkbookOptions options;
    options.foSemitones = true;
    options.auxUnit = {QStringLiteral("V"), QString(), QString(), QString()};
    options.auxPhysicalSpan = {10, 1, 1, 1};
    options.auxDigitalSpan = {100, 1, 1, 1};
    const std::vector<std::vector<QString>> rows = {
        {"0", "0.010", "V", "220", "0.100", "-5", "65", "1024", "0", "0", "0"},
        {"1", "0.020", "C", "441", "0.100", "0", "60", "3", "0", "0", "0"}};
    CExcelDispatch samples;
    WriteSamplesWorkbook(samples, SampleTableColumns(), rows, options);

    const QStringList files{save(segments, "segments.xlsx"), save(times, "times.xlsx"),
                            save(samples, "samples.xlsx")};
    ASSERT_TRUE(testfix::ConvertToCsv(dir.path(), files));

    ExpectCsv(ReadCsv(dir.filePath(QStringLiteral("segments.csv"))),
              {{"Rank", "Layer", "Text", "Start [s]", "End [s]", "Duration [s]", "Channel", "  Tag  "},
               {},
               {"1 ", "Layer 0", "12 ", "0.000", "0.250", "0.250", "M"},
               {"2 ", "Layer 0", "b ", "0.250", "0.750", "0.500", "M"},
               {},
               {},
               {"1 ", "Layer 2", "z ", "1.000", "1.500", "0.500", "M", "N"}},
              "segment list");
    ExpectCsv(ReadCsv(dir.filePath(QStringLiteral("times.csv"))),
              {{"File", "L0", "Time [s]", "Dur [ms]", "L1", "Time [s]", "Dur [ms]"},
               {},
               {"take", "a", "0.000", "0.500"},
               {"", "", "", "", "x", "0.200", "0.200"},
               {"", "", "", "", "", "0.400"},
               {"", "b", "0.500", "0.500"},
               {"", "", "", "", "y", "0.700", "0.200"}},
              "time-aligned sheet");
    ExpectCsv(ReadCsv(dir.filePath(QStringLiteral("samples.csv"))),
              {{"Rank ", "Sample ", "Time [s]", "Type    ", "Dur [s]    ", "FZero [St]", "Intensity [dB]",
                "Channel 1 [V]", "Channel 2 []", "Channel 3 []", "Channel 4 []"},
               {},
               {"1", "220", "0.010", "V", "0.100", "-0.5", "65", "102.40", "0.00", "0.00", "0.00"},
               {"2", "441", "0.020", "C", "0.100", "0", "60", "0.30", "0.00", "0.00", "0.00"}},
              "sample workbook");
}
