// The in-memory workbook, its .xlsx file read back, and the two layer sheets.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/time_format.h"
#include "common/layer_sheet_fixtures.h"
#include "common/peer_tools.h"
#include "common/xlsx_reader.h"
#include "statistics/layer_sheets.h"

using qv::CExcelDispatch;
using qv::CExcelWorksheet;
using qv::ExcelAlign;

namespace {

using testfix::Segment;
using testfix::Table;
using testfix::Input;

} // namespace

TEST(ExcelReferences, ColumnLettersCellNamesAndRanges)
{
    // Column letters count from 1 and have no zero digit: 26 is Z, 27 is AA, 702 (26 * 26 + 26) is
    // ZZ and 703 is AAA. XFD, 16384, is the last column of an .xlsx sheet; numbers outside
    // 1..16384 give an empty string.
    const struct {
        int column;
        const char* letters;
    } letters[] = {{1, "A"},     {26, "Z"},      {27, "AA"}, {52, "AZ"}, {702, "ZZ"},
                   {703, "AAA"}, {16384, "XFD"}, {0, ""},    {16385, ""}};
    for (const auto& c : letters)
        EXPECT_EQ(qv::ExcelColumnLetters(c.column), QString::fromLatin1(c.letters)) << c.column;

    // The writers' names: 0-based column index, 0..701.
    const struct {
        // Only the column is 0-based, the row counts from 1: {12, 51} is the 52nd column, AZ, in
        // row 12. Column 702 gives an empty name here although ExcelColumnLetters goes on to XFD.
        unsigned row;
        int column;
        const char* name;
    } names[] = {{5, 0, "A5"},    {1, 25, "Z1"}, {1, 26, "AA1"}, {12, 51, "AZ12"},
                 {3, 701, "ZZ3"}, {1, 702, ""},  {1, -1, ""}};
    for (const auto& n : names)
        EXPECT_EQ(GetExcelCellName(n.row, n.column), QString::fromLatin1(n.name)) << n.row << "," << n.column;

    // Dollar signs are ignored, lower case is accepted and the corners are put in order.
    // ExcelRange holds first row, first column, last row, last column, so B2 and A10 become {2, 1,
    // 10, 2}.
    const auto block = qv::ParseExcelRange(QStringLiteral("$B$2:a10"));
    ASSERT_TRUE(block);
    EXPECT_EQ(*block, (qv::ExcelRange{2, 1, 10, 2}));
    // The form with two texts takes one corner from each; R is column 18.
    const auto pair = qv::ParseExcelRange(QStringLiteral("A1"), QStringLiteral("R1"));
    ASSERT_TRUE(pair);
    EXPECT_EQ(*pair, (qv::ExcelRange{1, 1, 1, 18}));
    // Refused are an empty text, row 0, digits before letters, a third corner, XFE (column 16385),
    // a row past 1048576 and a sign.
    for (const char* bad : {"", "A0", "1A", "A1:B2:C3", "XFE1", "A1048577", "A-1"})
        EXPECT_FALSE(qv::ParseExcelRange(QString::fromLatin1(bad))) << bad;
}

TEST(ExcelWorksheet, NumericTextBecomesNumbersOnlyWhenWhollyNumeric)
{
    // The whole text must be a plain decimal number, with an exponent allowed. A blank at either
    // end keeps it text, which the segment list relies on, and so do a decimal comma, hexadecimal,
    // nan and inf, which many number parsers would accept.
    const struct {
        const char* text;
        bool number;
        double value;
    } cases[] = {{"12", true, 12},   {"-0.5", true, -0.5}, {"1.250", true, 1.25}, {".5", true, 0.5},
                 {"3e2", true, 300}, {"12 ", false, 0},    {" 12", false, 0},     {"1,5", false, 0},
                 {"nan", false, 0},  {"inf", false, 0},    {"0x10", false, 0},    {"1.2.3", false, 0},
                 {"abc", false, 0}};
    CExcelWorksheet sheet(QStringLiteral("Sheet1"));
    int row = 1;
    for (const auto& c : cases) {
        sheet.PutValue(row, 1, QString::fromLatin1(c.text));
        EXPECT_EQ(sheet.IsNumber(row, 1), c.number) << c.text;
        // The text is kept exactly as it was put, for numbers as well: "1.250" does not come back
        // as "1.25".
        EXPECT_EQ(sheet.Value(row, 1), QString::fromLatin1(c.text));
        if (c.number)
            EXPECT_DOUBLE_EQ(sheet.Number(row, 1), c.value) << c.text;
        ++row;
    }
    // A block put in one call: a short row leaves the rest of its cells empty.
    sheet.PutBlock(20, 2, 2, 3, {{QStringLiteral("a"), QStringLiteral("1")}, {}});
    EXPECT_EQ(sheet.Value(20, 2), QStringLiteral("a"));
    EXPECT_TRUE(sheet.IsNumber(20, 3));
    EXPECT_TRUE(sheet.Value(20, 4).isEmpty());
    EXPECT_TRUE(sheet.Value(21, 2).isEmpty());
}

TEST(ExcelDispatch, SavedWorkbookReadsBackWithValuesAndFormats)
{
    QV_REQUIRE_TOOL("unzip");
    QTemporaryDir dir;
    CExcelDispatch excel;
    ASSERT_TRUE(excel.Start());
    excel.SetStandardFont(QStringLiteral("Arial Unicode MS"), 12.0);
    excel.AddWorkbook();
    // AddWorkbook brings one sheet, so two more make three. Sheet numbers run from 1, and a number
    // outside 1..3 gives a null pointer.
    excel.AddWorksheets(2);
    ASSERT_EQ(excel.WorksheetCount(), 3);
    EXPECT_EQ(excel.Worksheet(0), nullptr);
    EXPECT_EQ(excel.Worksheet(4), nullptr);
    CExcelWorksheet& sheet = *excel.Worksheet(1);
    // A cell can be addressed by name or by row and column. The non-ASCII text checks the encoding
    // all the way through the file.
    sheet.PutValue(QStringLiteral("A1"), QStringLiteral("Größe ¶"));
    sheet.PutValue(2, 2, QStringLiteral("1.5"));
    sheet.PutValue(3, 2, QStringLiteral("12 "));
    sheet.SetInteriorColor({1, 1, 1, 1}, 718319); // red 239, green 245, blue 10
    sheet.SetBold({1, 1, 1, 3}, true);
    sheet.SetHorizontalAlignment({2, 2, 3, 2}, ExcelAlign::Right);
    // The format is set on the whole of column B, not on a cell, and is expected on B2 when the
    // file is read back, beside the alignment that was set on the cell range.
    sheet.SetColumnNumberFormat(2, 2, QStringLiteral("0.000"));
    sheet.SetInteriorColor({5, 4, 5, 4}, 65535); // a styled cell without a value
    sheet.AutoFitColumns(1, 1);
    excel.Worksheet(3)->PutValue(1, 1, QStringLiteral("third"));

    // ".xls" is written as ".xlsx"; an existing file there is replaced.
    const QString requested = dir.filePath(QStringLiteral("out.xls"));
    const QString expected = requested + u'x';
    {
        // This is no valid workbook, so loading it below succeeds only if the save really replaced
        // it.
        QFile old(expected);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QString written, error;
    ASSERT_TRUE(excel.SaveAs(requested, &written, &error)) << error.toStdString();
    EXPECT_EQ(written, expected);
    EXPECT_FALSE(QFile::exists(requested));
    // Hidden files are listed too, so a temporary file with a leading dot would be counted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left

    testkit::XlsxFile file;
    ASSERT_TRUE(file.Load(expected));
    const auto a1 = file.Cell(QStringLiteral("A1"));
    ASSERT_TRUE(a1);
    EXPECT_EQ(a1->value, QStringLiteral("Größe ¶"));
    EXPECT_FALSE(a1->number);
    // The colour number has red in its lowest byte: 718319 is 0x0AF5EF, that is blue 0A, green F5,
    // red EF. The file stores alpha first and then red, green, blue, hence FFEFF50A.
    EXPECT_EQ(a1->fillRgb, QStringLiteral("FFEFF50A"));
    EXPECT_TRUE(a1->bold);
    const auto b2 = file.Cell(QStringLiteral("B2"));
    ASSERT_TRUE(b2);
    EXPECT_TRUE(b2->number);
    EXPECT_DOUBLE_EQ(b2->value.toDouble(), 1.5);
    EXPECT_EQ(b2->numberFormat, QStringLiteral("0.000"));
    EXPECT_EQ(b2->align, QStringLiteral("right"));
    const auto b3 = file.Cell(QStringLiteral("B3"));
    ASSERT_TRUE(b3);
    // The trailing blank made this a text cell when it was put, and it must survive both the type
    // and the blank through the file.
    EXPECT_FALSE(b3->number);
    EXPECT_EQ(b3->value, QStringLiteral("12 "));
    const auto d5 = file.Cell(QStringLiteral("D5"));
    ASSERT_TRUE(d5);
    // 65535 is 0x00FFFF, red and green full and no blue, so yellow; a cell that has only a style
    // must still be written.
    EXPECT_EQ(d5->fillRgb, QStringLiteral("FFFFFF00"));
    EXPECT_GT(file.ColumnWidth(1), 7.0);

    testkit::XlsxFile third;
    // The second argument picks the sheet by its number, counted from 1.
    ASSERT_TRUE(third.Load(expected, 3));
    EXPECT_EQ(third.Value(QStringLiteral("A1")), QStringLiteral("third"));
}

TEST(ExcelDispatch, FailedSaveLeavesNothingAndReportsIt)
{
    QTemporaryDir dir;
    CExcelDispatch excel;
    QString error;
    EXPECT_FALSE(excel.SaveAs(dir.filePath(QStringLiteral("none.xlsx")), nullptr, &error)); // no workbook
    EXPECT_FALSE(error.isEmpty());
    excel.AddWorkbook();
    // The message is cleared before each further attempt, so each failure has to report itself and
    // can't pass on the text of the one before.
    error.clear();
    // The parent folder does not exist, and the save does not create it.
    EXPECT_FALSE(excel.SaveAs(dir.filePath(QStringLiteral("missing/x.xlsx")), nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(excel.SaveAs(dir.path(), nullptr, &error)); // a folder
    EXPECT_FALSE(error.isEmpty());
    // None of the three attempts may leave a file in the folder, finished or temporary.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(TimeAlignedSheet, BaseNameOfTheCurrentFile)
{
    // When the path holds a dot anywhere, the folder and the last extension are removed:
    // "my.take.wav" gives "my.take", and a dot in a folder name is enough to reduce
    // "/home/u.d/take" to "take". Without any dot the path comes back whole, folder included.
    const struct {
        const char* file;
        const char* base;
    } cases[] = {{"/home/u/take.wav", "take"},
                 {"/home/u/take.flac", "take"},
                 {"/home/u/my.take.wav", "my.take"},
                 {"/home/u.d/take", "take"},
                 {"take.qv2", "take"},
                 {"/home/u/take", "/home/u/take"},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TimeSheetBaseName(QString::fromLatin1(c.file)), QString::fromLatin1(c.base)) << c.file;
}

TEST(TimeAlignedSheet, RowsPausesAndYellowSpans)
{
    // Layer 0: a 0.000-0.500, b 0.500-1.000 (no pause between them, none after the last);
    // layer 1: x 0.200-0.400, y 0.700-0.900 (a pause at 0.400).
    const CLayerTable layer0 = Table({Segment("a", "0.000", "0.500"), Segment("b", "0.500", "1.000", 2)});
    const CLayerTable layer1 = Table({Segment("x", "0.200", "0.400"), Segment("y", "0.700", "0.900", 2)});
    const LayerSheetInput in = Input({&layer0, &layer1});

    // The four segments and the one pause are merged over both layers by time. The pause takes its
    // key from the end of x, 0.400, because y starts only at 0.700; b starts exactly where a ends,
    // so nothing goes between them.
    const auto entries = CollectTimeEntries(in);
    ASSERT_EQ(entries.size(), 5u);
    std::vector<double> keys;
    for (const auto& e : entries)
        keys.push_back(e.key);
    EXPECT_EQ(keys, (std::vector<double>{0.0, 0.2, 0.4, 0.5, 0.7}));
    // A pause carries no text and no duration, but it keeps its layer, which decides the columns
    // its time is written to.
    EXPECT_TRUE(entries[2].item.text.isEmpty());
    EXPECT_TRUE(entries[2].item.duration.isEmpty());
    EXPECT_EQ(entries[2].item.layer, 1);

    CExcelWorksheet sheet(QStringLiteral("Sheet1"));
    const int last = WriteTimeAlignedSheet(sheet, in, QStringLiteral("take"));
    // Five entries give 4 here, one less than their number, and they stand in sheet rows 3 to 7.
    // This is not the count that lastRow gives in the next test.
    EXPECT_EQ(last, 4);
    // Header row.
    const QStringList header{QStringLiteral("File"),     QStringLiteral("L0"), QStringLiteral("Time [s]"),
                             QStringLiteral("Dur [ms]"), QStringLiteral("L1"), QStringLiteral("Time [s]"),
                             QStringLiteral("Dur [ms]")};
    for (int c = 0; c < header.size(); ++c)
        EXPECT_EQ(sheet.Value(1, c + 1), header[c]) << c;
    // Sheet rows 3 to 7: columns A to G.
    const std::vector<QStringList> rows = {
        {"take", "a", "0.000", "0.500", "", "", ""}, {"", "", "", "", "x", "0.200", "0.200"},
        {"", "", "", "", "", "0.400", ""},           {"", "b", "0.500", "0.500", "", "", ""},
        {"", "", "", "", "y", "0.700", "0.200"},
    };
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(sheet.Value(r + 3, c + 1), rows[size_t(r)][c])
                << "row " << r + 3 << " column " << c + 1;
    // The end of the last segment, 1.000, gets no row of its own.
    EXPECT_TRUE(sheet.Value(8, 3).isEmpty());

    // Layer 1's time column (F) is yellow from row 4 to row 5 only; layer 0 has no pause.
    for (int r = 3; r <= 8; ++r) {
        const auto fill = sheet.Style(r, 6).fill;
        // The comparison works both ways: rows 4 and 5 must be yellow and the other rows must not
        // be. The span runs from the row of x to the row of its pause.
        EXPECT_EQ(fill.has_value() && *fill == 65535u, r == 4 || r == 5) << r;
        EXPECT_FALSE(sheet.Style(r, 3).fill.has_value()) << r;
    }
    // Layer colours fill the text columns from row 1 to row B + 3 = 5; times are "0.000".
    EXPECT_EQ(sheet.Style(5, 2).fill, std::optional<uint32_t>(0x0000FF));
    EXPECT_EQ(sheet.Style(5, 5).fill, std::optional<uint32_t>(0x000100));
    EXPECT_FALSE(sheet.Style(6, 2).fill.has_value());
    // Row 40 lies far below the data, so the format has to belong to the whole column.
    EXPECT_EQ(sheet.Style(40, 3).numberFormat, std::optional<QString>(QStringLiteral("0.000")));
    EXPECT_EQ(sheet.Style(2, 8).align, std::optional<ExcelAlign>(ExcelAlign::Center));
}

TEST(TimeAlignedSheet, TimesKeepTheirMillisecondAndEmptyLayersWriteNothing)
{
    // 1.005 has no exact binary form, and 1.005 * 1000 falls just short of 1005, so cutting it to
    // whole milliseconds would show 1.004.
    const CLayerTable layer = Table({Segment("p", "1.005", "2.017"), Segment("q", "2.300", "4.1")});
    const TimeAlignedTable table = BuildTimeAlignedTable(Input({&layer}), QStringLiteral("f"));
    // Three entries, p, the pause at 2.017 and q, fill table rows 1 to 3. Column indexes count
    // from 0, so index 2 is layer 0's time, the sheet's column C.
    ASSERT_EQ(table.lastRow, 3);
    EXPECT_EQ(table.cells[1][2], QStringLiteral("1.005"));
    EXPECT_EQ(table.cells[2][2], QStringLiteral("2.017"));
    EXPECT_EQ(table.cells[3][2], QStringLiteral("2.300"));

    const CLayerTable empty;
    CExcelWorksheet sheet(QStringLiteral("Sheet1"));
    EXPECT_EQ(WriteTimeAlignedSheet(sheet, Input({&empty, &empty}), QStringLiteral("f")), 0);
    EXPECT_EQ(WriteTimeAlignedSheet(sheet, Input({}), QStringLiteral("f")), 0);
    // Without a single segment not even the header row is written, whether the layers are empty or
    // there are none.
    EXPECT_EQ(sheet.UsedRows(), 0);
}

TEST(SegmentListSheet, LayersInOrderWithSeparatorRowsAndFormats)
{
    // Three shown layers with 2, 0 and 1 segments.
    const CLayerTable layer0 = Table({Segment("12", "0.000", "0.250"), Segment("b", "0.250", "0.750", 2)});
    const CLayerTable layer1;
    TABLEITEM tagged = Segment("z", "1.000", "1.500");
    tagged.tag = QStringLiteral("N");
    const CLayerTable layer2 = Table({tagged});
    CExcelWorksheet sheet(QStringLiteral("Sheet1"));
    const int last = WriteSegmentListSheet(sheet, Input({&layer0, &layer1, &layer2}));
    // Each layer ends with one empty row, an empty layer too: layer 0 takes rows 3 and 4 plus row
    // 5, layer 1 only row 6, layer 2 row 7 plus row 8. The result is the last of these rows.
    EXPECT_EQ(last, 8);

    EXPECT_EQ(sheet.Value(1, 8), QStringLiteral("  Tag  "));
    EXPECT_TRUE(sheet.Value(2, 1).isEmpty());
    // Numbering starts again at 1 in each layer. The row number and the segment text get a
    // trailing blank, so PutValue keeps them as text, while the times go in without one and become
    // numbers.
    const std::vector<QStringList> rows = {
        {"1 ", "Layer 0", "12 ", "0.000", "0.250", "0.250", "M", ""},
        {"2 ", "Layer 0", "b ", "0.250", "0.750", "0.500", "M", ""},
        {"", "", "", "", "", "", "", ""},
        {"", "", "", "", "", "", "", ""},
        {"1 ", "Layer 2", "z ", "1.000", "1.500", "0.500", "M", "N"},
        {"", "", "", "", "", "", "", ""},
    };
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(sheet.Value(r + 3, c + 1), rows[size_t(r)][c])
                << "row " << r + 3 << " column " << c + 1;
    EXPECT_FALSE(sheet.IsNumber(3, 3)); // "12 " stays text
    EXPECT_TRUE(sheet.IsNumber(3, 4));

    // The time format ends at the returned last row, 8, and leaves out the empty row 2, unlike the
    // time-aligned sheet, which formats whole columns.
    EXPECT_EQ(sheet.Style(8, 4).numberFormat, std::optional<QString>(QStringLiteral("0.000")));
    EXPECT_FALSE(sheet.Style(9, 4).numberFormat.has_value());
    EXPECT_FALSE(sheet.Style(2, 4).numberFormat.has_value());
    EXPECT_EQ(sheet.Style(8, 2).fill, std::optional<uint32_t>(718319));
    // 15662468 is 0xEEFD84, with red in the lowest byte: red 132, green 253, blue 238.
    EXPECT_EQ(sheet.Style(1, 6).fill, std::optional<uint32_t>(15662468));
    EXPECT_EQ(sheet.Style(1, 3).align, std::optional<ExcelAlign>(ExcelAlign::Center));
    EXPECT_EQ(sheet.Style(7, 3).align, std::optional<ExcelAlign>(ExcelAlign::Right));
    // The bold header runs on to column R, well past the eight columns that hold text.
    EXPECT_EQ(sheet.Style(1, 18).bold, std::optional<bool>(true));
    EXPECT_FALSE(sheet.Style(3, 1).bold.has_value());
    EXPECT_TRUE(sheet.ColumnWidth(2).has_value());
}
