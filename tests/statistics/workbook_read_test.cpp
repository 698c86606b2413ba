// Reading .xlsx workbooks: what the writer saves reads back, the parts other programs write (inline
// strings, rich and phonetic runs, cells without references, prefixed names, absolute targets) read
// as their values, and damaged or oversized packages are refused without touching the workbook held.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <array>

#include "common/peer_tools.h"
#include "platform/excel_dispatch.h"

using qv::CExcelDispatch;
using qv::CExcelWorksheet;
using qv::ExcelReadLimits;

namespace {

// Computes the reflected CRC-32 that zip records for a part, one byte at a time through a lookup
// table. Start value and final xor are both all ones, so empty data gives 0.
uint32_t Crc32(const QByteArray& data)
{
    // The table is built once, on the first call, and later calls reuse it.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // Eight shifts, one per bit of the index. For n = 128 seven shifts bring c down to 1,
            // and the eighth finds the low bit set and leaves 0xEDB88320 as the entry.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    // The low byte of the running value, mixed with the next data byte, picks the entry; the mask
    // keeps the index inside the 256 entries.
    for (const char ch : data)
        crc = table[(crc ^ uint8_t(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// A zip package built part by part, stored or deflated; a part's recorded size can be made to lie.
class ZipBuilder {
public:
    // Returns the builder itself so that parts can be chained, also on a temporary. Parts are
    // written in the order they are added, and a negative claimedSize means the true size is
    // recorded.
    ZipBuilder& Add(const QString& name, const QByteArray& data, bool deflate = false,
                    qint64 claimedSize = -1)
    {
        QByteArray packed = data;
        if (deflate) {
            // qCompress gives a 4-byte length and a zlib stream; the zip entry holds the raw deflate.
            const QByteArray z = qCompress(data, 9);
            // Dropped are the 4-byte length and the 2-byte zlib header in front, 6 in all, and the
            // 4-byte checksum at the end. A result of 30 bytes thus keeps 20, starting at offset
            // 6.
            packed = z.mid(6, z.size() - 10);
        }
        // The unpacked data is kept beside the packed bytes because the CRC is formed from it
        // later. A claimed size replaces just the recorded unpacked size; CRC and packed length
        // stay true.
        m_entries.push_back({name.toUtf8(), data, packed, deflate,
                             claimedSize < 0 ? quint32(data.size()) : quint32(claimedSize)});
        return *this;
    }
    // Writes a local header and the data for each part while collecting the matching central
    // directory records, then appends the directory and the end record. The builder is not
    // changed, so more parts could be added afterwards.
    QByteArray Bytes() const
    {
        QByteArray out, central;
        for (const Entry& e : m_entries) {
            // Must be taken before the local header is appended, since the central record points
            // to the start of that header.
            const quint32 offset = quint32(out.size());
            const quint32 crc = Crc32(e.data);
            // The local header fields must keep this order and width. Method 8 is deflate and 0 is
            // stored. The date 0x21 has day 1 and month 1 set, the earliest valid zip date, where
            // zero would name no day.
            out += U32(0x04034b50) + U16(20) + U16(0) + U16(e.deflate ? 8 : 0) + U16(0) + U16(0x21) +
                   U32(crc) + U32(quint32(e.packed.size())) + U32(e.claimed) + U16(quint16(e.name.size())) +
                   U16(0) + e.name + e.packed;
            // Repeats CRC, sizes and method from the local header, so a lying size is the same in
            // both places and a reader cannot notice it by comparing the two.
            central += U32(0x02014b50) + U16(20) + U16(20) + U16(0) + U16(e.deflate ? 8 : 0) + U16(0) +
                       U16(0x21) + U32(crc) + U32(quint32(e.packed.size())) + U32(e.claimed) +
                       U16(quint16(e.name.size())) + U16(0) + U16(0) + U16(0) + U16(0) + U32(0) +
                       U32(offset) + e.name;
        }
        // The directory starts where the local entries end, so the offset has to be read before
        // the directory is appended.
        const quint32 centralOffset = quint32(out.size());
        out += central;
        // The part count appears twice, for this disk and for the whole archive, which are the
        // same here. The last zero is the length of the archive comment.
        out += U32(0x06054b50) + U16(0) + U16(0) + U16(quint16(m_entries.size())) +
               U16(quint16(m_entries.size())) + U32(quint32(central.size())) + U32(centralOffset) + U16(0);
        return out;
    }

private:
    struct Entry {
        QByteArray name, data, packed;
        bool deflate;
        quint32 claimed;
    };
    // Zip fields are little-endian on every host. The buffer has exactly the size of the value,
    // which qToLittleEndian fills completely.
    static QByteArray U16(quint16 v)
    {
        QByteArray b(2, 0);
        qToLittleEndian(v, b.data());
        return b;
    }
    static QByteArray U32(quint32 v)
    {
        QByteArray b(4, 0);
        qToLittleEndian(v, b.data());
        return b;
    }
    std::vector<Entry> m_entries;
};

// The r:id of the sheet has to match the Id in kRelations; that pair is what leads from the sheet
// name "List" to its part.
const QByteArray kWorkbook = R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="List" sheetId="1" r:id="rId1"/></sheets></workbook>)";
// The target is relative to the folder of the workbook part, so it means xl/worksheets/sheet1.xml.
const QByteArray kRelations = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"
 Target="worksheets/sheet1.xml"/></Relationships>)";

// The rows go in unchecked, so a test can pass broken markup on to the reader. The XML declaration
// has to be the very first bytes of the part, which is why the raw string starts on the same line.
QByteArray Sheet(const QByteArray& rows)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           rows + "</sheetData></worksheet>";
}

// A cell of type "s" refers to these items by position, counted from 0, so their order in the
// argument matters.
QByteArray Shared(const QByteArray& items)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
           items + "</sst>";
}

// A package of one sheet "List" with the given shared strings (none when empty) and rows.
QByteArray OneSheet(const QByteArray& rows, const QByteArray& shared = {})
{
    // The builder is named rather than chained to the end because the last part depends on a
    // condition.
    ZipBuilder zip;
    // The sheet is deflated and the other parts are stored, so one package takes the reader
    // through both methods.
    zip.Add(QStringLiteral("xl/workbook.xml"), kWorkbook)
        .Add(QStringLiteral("xl/_rels/workbook.xml.rels"), kRelations)
        .Add(QStringLiteral("xl/worksheets/sheet1.xml"), Sheet(rows), true);
    // Leaves the part out altogether, so a sheet without shared strings is also read without the
    // list.
    if (!shared.isEmpty())
        zip.Add(QStringLiteral("xl/sharedStrings.xml"), Shared(shared));
    return zip.Bytes();
}

// What one cell should read as. Rows and columns count from 1, so B2 is {2, 2}; an empty cell is
// expected as an empty text that is not a number.
struct CellCase {
    int row, column;
    QString text;
    bool number;
};

// Checks text and number flag of the given cells without stopping at a mismatch, so one run
// reports every wrong cell. Cells not listed are not checked.
void ExpectCells(const CExcelWorksheet& sheet, const std::vector<CellCase>& cells)
{
    for (const CellCase& c : cells) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column);
        EXPECT_EQ(sheet.Value(c.row, c.column), c.text);
        EXPECT_EQ(sheet.IsNumber(c.row, c.column), c.number);
    }
}

} // namespace

TEST(WorkbookRead, WhatTheWriterSavesReadsBackSheetBySheet)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CExcelDispatch written;
    written.AddWorkbook();
    written.AddWorksheets(1);
    // Just the first sheet gets a name, so the second has to come back under its default name
    // "Sheet2".
    written.Worksheet(1)->SetName(QStringLiteral("Words"));
    CExcelWorksheet& words = *written.Worksheet(1);
    words.PutValue(1, 2, QStringLiteral("ABCDEFGH"));
    // Characters that XML has to escape, together with accented letters, which must survive both
    // the escaping and the encoding.
    words.PutValue(1, 3, QStringLiteral("été <&> \"quoted\""));
    // PutText keeps digits as text, so the leading zeros survive; the "12" put with PutValue below
    // comes back as a number.
    words.PutText(1, 4, QStringLiteral("007"));
    words.PutValue(2, 2, QStringLiteral("12"));
    words.PutValue(2, 3, QStringLiteral("-0.25"));
    words.PutValue(2, 4, QStringLiteral("12 ")); // a number followed by a blank stays text
    // Column 26 is Z, the last one with a single letter, and rows 3 to 299 are left empty, so the
    // position must come from the cell reference and not from counting.
    words.PutValue(300, 26, QStringLiteral("far"));
    written.Worksheet(2)->PutValue(1, 1, QStringLiteral("second"));
    const QString path = dir.filePath(QStringLiteral("list.xlsx"));
    ASSERT_TRUE(written.SaveAs(path));

    // A second object reads the file, so nothing can be left over from the one that wrote it.
    CExcelDispatch read;
    QString error;
    ASSERT_TRUE(read.OpenWorkbook(path, &error)) << error.toStdString();
    ASSERT_EQ(read.WorksheetCount(), 2);
    EXPECT_EQ(read.Worksheet(1)->Name(), QStringLiteral("Words"));
    EXPECT_EQ(read.Worksheet(2)->Name(), QStringLiteral("Sheet2"));
    // The last entry was not written at all and must read as an empty text, not as an error or a
    // neighbour's value.
    ExpectCells(*read.Worksheet(1), {{1, 2, QStringLiteral("ABCDEFGH"), false},
                                     {1, 3, QStringLiteral("été <&> \"quoted\""), false},
                                     {1, 4, QStringLiteral("007"), false},
                                     {2, 2, QStringLiteral("12"), true},
                                     {2, 3, QStringLiteral("-0.25"), true},
                                     {2, 4, QStringLiteral("12 "), false},
                                     {300, 26, QStringLiteral("far"), false},
                                     {1, 1, QString(), false}});
    ExpectCells(*read.Worksheet(2), {{1, 1, QStringLiteral("second"), false}});
}

TEST(WorkbookRead, PartsOfOtherWritersReadAsTheirValues)
{
    struct Case {
        const char* what;
        QByteArray package;
        std::vector<CellCase> cells;
    };
    // Expected texts are in the reader's own form: booleans become TRUE and FALSE and count as
    // text, while numbers are normalised, 2.50 to 2.5 and 1E+20 to 1e+20. A cell without a
    // reference takes the column after the previous cell, so the one after C2 lands in column 4.
    // Shared index 1 is the second item, whose two runs join to "bold".
    const Case cases[] = {
        {"inline strings, booleans, errors and formula texts",
         OneSheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>inline</t></is></c><c r="B1" t="b"><v>1</v></c>
<c r="C1" t="b"><v>0</v></c><c r="D1" t="e"><v>#N/A</v></c><c r="E1" t="str"><f>A1</f><v>inline</v></c></row>)"),
         {{1, 1, QStringLiteral("inline"), false},
          {1, 2, QStringLiteral("TRUE"), false},
          {1, 3, QStringLiteral("FALSE"), false},
          {1, 4, QStringLiteral("#N/A"), false},
          {1, 5, QStringLiteral("inline"), false}}},
        {"rich runs are joined and phonetic runs left out",
         OneSheet(R"(<row r="2"><c r="B2" t="s"><v>1</v></c><c r="C2" t="s"><v>0</v></c></row>)",
                  R"(<si><t xml:space="preserve"> plain </t></si>
<si><r><rPr><b/></rPr><t>bo</t></r><r><t>ld</t></r><rPh sb="0" eb="1"><t>PHONETIC</t></rPh></si>)"),
         {{2, 2, QStringLiteral("bold"), false}, {2, 3, QStringLiteral(" plain "), false}}},
        {"cells and rows without references follow the previous ones",
         OneSheet(
             R"(<row><c><v>1</v></c><c><v>2.50</v></c></row><row><c r="C2"><v>3</v></c><c><v>1E+20</v></c></row>)"),
         {{1, 1, QStringLiteral("1"), true},
          {1, 2, QStringLiteral("2.5"), true},
          {2, 3, QStringLiteral("3"), true},
          {2, 4, QStringLiteral("1e+20"), true}}},
        {"prefixed element names",
         ZipBuilder()
             .Add(QStringLiteral("xl/workbook.xml"),
                  R"(<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><x:sheets>
<x:sheet name="List" sheetId="1" r:id="rId1"/></x:sheets></x:workbook>)")
             .Add(QStringLiteral("xl/_rels/workbook.xml.rels"), kRelations)
             .Add(
                 QStringLiteral("xl/worksheets/sheet1.xml"),
                 R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>
<x:row r="1"><x:c r="B1" t="inlineStr"><x:is><x:t>code</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>)")
             .Bytes(),
         {{1, 2, QStringLiteral("code"), false}}},
        {"an absolute relation target",
         ZipBuilder()
             .Add(QStringLiteral("xl/workbook.xml"), kWorkbook)
             .Add(QStringLiteral("xl/_rels/workbook.xml.rels"),
                  R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="worksheet" Target="/xl/sheets/first.xml"/></Relationships>)")
             .Add(QStringLiteral("xl/sheets/first.xml"), Sheet(R"(<row r="4"><c r="A4"><v>4</v></c></row>)"))
             .Bytes(),
         {{4, 1, QStringLiteral("4"), true}}},
        {"no relations: the usual part names",
         ZipBuilder()
             .Add(QStringLiteral("xl/workbook.xml"), kWorkbook)
             .Add(QStringLiteral("xl/worksheets/sheet1.xml"),
                  Sheet(R"(<row r="1"><c r="A1"><v>7</v></c></row>)"))
             .Bytes(),
         {{1, 1, QStringLiteral("7"), true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CExcelDispatch excel;
        QString error;
        // Stops the test on a failure, because the lines below dereference a sheet that would not
        // be there.
        ASSERT_TRUE(excel.OpenWorkbookData(c.package, &error)) << error.toStdString();
        ASSERT_EQ(excel.WorksheetCount(), 1);
        EXPECT_EQ(excel.Worksheet(1)->Name(), QStringLiteral("List"));
        ExpectCells(*excel.Worksheet(1), c.cells);
    }
}

TEST(WorkbookRead, DamagedOrOversizedPackagesAreRefusedAndTheHeldWorkbookStays)
{
    // 4096 bytes is ample for the workbook and relation parts, so the sheet is the part that
    // breaks this limit.
    ExcelReadLimits small;
    small.maxPartBytes = 4096;
    ExcelReadLimits fewCells;
    fewCells.maxCells = 2;
    // Eight MiB of blanks in a comment: a part that unpacks a thousand times its packed size.
    const QByteArray bomb = R"(<row><c><v>0</v></c></row><!--)" + QByteArray(8 << 20, ' ') + "-->";
    // Expanding b would give 10 times 10 characters, which is harmless in size; the expected
    // reason shows that the declaration itself is refused. The package has no relations, so the
    // sheet is found by its usual part name.
    const QByteArray withDtd = ZipBuilder()
                                   .Add(QStringLiteral("xl/workbook.xml"), kWorkbook)
                                   .Add(QStringLiteral("xl/worksheets/sheet1.xml"),
                                        R"(<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaaaaaaaa">
<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]><worksheet><sheetData><row r="1"><c r="A1" t="inlineStr">
<is><t>&b;</t></is></c></row></sheetData></worksheet>)")
                                   .Bytes();
    // The reason is a fragment that the error message must contain. An empty one matches whatever
    // message comes, for cases where the exact refusal is left open.
    struct Case {
        const char* what;
        QByteArray package;
        ExcelReadLimits limits;
        const char* reason;
    };
    // The position cases lie one past the sheet's edge: XFE is 24*676 + 6*26 + 5 = 16385 against
    // 16384 columns, and 1048577 is 2^20 + 1. Cutting the comment to 8192 bytes doubles the small
    // limit of 4096. With fewCells the limit of 2 meets three cells in one case and three shared
    // strings in the other, where one cell alone uses the list.
    const Case cases[] = {
        {"not a zip package", QByteArray("ID;PWXL;N;E\r\nC;Y1;X1;K1\r\nE\r\n"), {}, "only .xlsx"},
        {"a truncated package", OneSheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)").left(80), {}, ""},
        {"no workbook part",
         ZipBuilder().Add(QStringLiteral("word/document.xml"), "<w/>").Bytes(),
         {},
         "xl/workbook.xml"},
        {"a workbook without sheets",
         ZipBuilder().Add(QStringLiteral("xl/workbook.xml"), "<workbook><sheets/></workbook>").Bytes(),
         {},
         "no sheet"},
        {"a sheet part that is missing",
         ZipBuilder().Add(QStringLiteral("xl/workbook.xml"), kWorkbook).Bytes(),
         {},
         "missing"},
        {"a document type declaration with entities", withDtd, {}, "document type"},
        {"a shared string index past the list",
         OneSheet(R"(<row r="1"><c r="A1" t="s"><v>5</v></c></row>)", "<si><t>only</t></si>"),
         {},
         "shared string"},
        {"a cell past the last column",
         OneSheet(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)"),
         {},
         "outside"},
        {"a row past the last row", OneSheet(R"(<row r="1048577"><c><v>1</v></c></row>)"), {}, "outside"},
        {"mismatched tags", OneSheet(R"(<row r="1"><c r="A1"><v>1</c></row>)"), {}, "well-formed"},
        {"a part larger than the limit", OneSheet(bomb.left(8192)), small, "too large"},
        {"a part whose recorded size lies",
         ZipBuilder()
             .Add(QStringLiteral("xl/workbook.xml"), kWorkbook)
             .Add(QStringLiteral("xl/worksheets/sheet1.xml"), Sheet(bomb.left(8192)), true, 100)
             .Bytes(),
         small, ""},
        {"a part that unpacks a thousand times its packed size", OneSheet(bomb), {}, "too large"},
        {"more cells than the limit", OneSheet(R"(<row><c><v>1</v></c><c><v>2</v></c><c><v>3</v></c></row>)"),
         fewCells, "too many cells"},
        {"more shared strings than cells may be kept",
         OneSheet(R"(<row><c t="s"><v>0</v></c></row>)",
                  "<si><t>a</t></si><si><t>b</t></si><si><t>c</t></si>"),
         fewCells, "too many shared strings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CExcelDispatch excel;
        // Each case starts with a workbook holding one known value, so that a reader which clears
        // or half fills it before failing is caught below.
        excel.AddWorkbook();
        excel.Worksheet(1)->PutValue(1, 1, QStringLiteral("kept"));
        QString error;
        EXPECT_FALSE(excel.OpenWorkbookData(c.package, &error, c.limits));
        // Checked on its own because an empty reason would also be found in an empty message.
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        ASSERT_EQ(excel.WorksheetCount(), 1);
        EXPECT_EQ(excel.Worksheet(1)->Value(1, 1), QStringLiteral("kept"));
    }
}

TEST(WorkbookRead, FilesAreRefusedByNameAndSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CExcelDispatch excel;
    QString error;
    // Fails before there is anything to parse, and the message has to name the file that was asked
    // for.
    EXPECT_FALSE(excel.OpenWorkbook(dir.filePath(QStringLiteral("absent.xlsx")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("absent.xlsx"))) << error.toStdString();

    const QString big = dir.filePath(QStringLiteral("big.xlsx"));
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(OneSheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"));
    // Closing flushes the buffered bytes; without it the reader could meet a file that is still
    // incomplete.
    file.close();
    ExcelReadLimits tiny;
    // The headers alone of three parts take 3*30 + 3*46 + 22 = 250 bytes, so 100 is below any
    // package OneSheet makes.
    tiny.maxPackageBytes = 100;
    EXPECT_FALSE(excel.OpenWorkbook(big, &error, tiny));
    EXPECT_TRUE(error.contains(QStringLiteral("too large"))) << error.toStdString();
    // The same file opens under the default limits, which shows that the size limit caused the
    // refusal and not the content.
    EXPECT_TRUE(excel.OpenWorkbook(big, &error)) << error.toStdString();
}

// A workbook that LibreOffice writes from a comma-separated table reads as that table.
TEST(WorkbookRead, AWorkbookWrittenByLibreOfficeReads)
{
    QV_REQUIRE_TOOL("soffice");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile csv(dir.filePath(QStringLiteral("list.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("1,ABCDEFGH,*le-chat*  noir,key,le-chat\n2,ABCDEFGH,avant,clé,après\n");
    csv.close();
    QProcess process;
    process.setWorkingDirectory(dir.path());
    // The profile lies in the temporary folder, so the run does not depend on, or disturb, the
    // user's own LibreOffice settings. The filter numbers are the comma (44), the double quote
    // (34) and UTF-8 (76).
    process.start(QStandardPaths::findExecutable(QStringLiteral("soffice")),
                  {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                   QStringLiteral("--headless"),
                   QStringLiteral("--infilter=Text - txt - csv (StarCalc):44,34,76"),
                   QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"),
                   dir.path(), csv.fileName()});
    // Three minutes instead of Qt's default of 30 seconds, since creating a fresh profile can be
    // slow. It also returns false if the program did not start.
    ASSERT_TRUE(process.waitForFinished(180000));
    CExcelDispatch excel;
    QString error;
    ASSERT_TRUE(excel.OpenWorkbook(dir.filePath(QStringLiteral("list.xlsx")), &error)) << error.toStdString();
    // The two blanks inside the third field must not be collapsed, and row 3 lies past the table
    // and reads empty.
    ExpectCells(*excel.Worksheet(1), {{1, 1, QStringLiteral("1"), true},
                                      {1, 2, QStringLiteral("ABCDEFGH"), false},
                                      {1, 3, QStringLiteral("*le-chat*  noir"), false},
                                      {2, 4, QStringLiteral("clé"), false},
                                      {2, 5, QStringLiteral("après"), false},
                                      {3, 2, QString(), false}});
}
