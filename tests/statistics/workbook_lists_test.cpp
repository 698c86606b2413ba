// The data list and the file list that drive batches from a workbook: what a row gives (sound name,
// words around the key), where each list ends, and which block of the sheet the file list keeps.
#include <gtest/gtest.h>

#include "platform/excel_dispatch.h"
#include "statistics/workbook_lists.h"

using qv::CExcelWorksheet;

TEST(WorkbookLists, DataListRowsGiveTheSoundAndTheWordsAroundTheKey)
{
    struct Case {
        const char* what;
        QString code, before, after;
        QString sound, left, right;
    };
    const Case cases[] = {
        {"the code's parts in their order", "ABCDEFGH", "", "", "EFG-R00ABC00H.wma", "", ""},
        {"stars and hyphens go, two blanks become one", "ABCDEFGH", "*le-chat*  noir", "le-chat",
         "EFG-R00ABC00H.wma", "noir", "lechat"},
        {"plus, slash and backslash go too", "ABCDEFGHI", "a +b/c\\d", "x/y+z w", "EFG-R00ABC00I.wma", "bcd",
         "xyz"},
        {"blanks at the ends of a cell are no words", "ABCDEFGH", "mot final  ", "  premier mot",
         "EFG-R00ABC00H.wma", "final", "premier"},
        {"a short code gives what it holds", "ABCDE", "un", "deux", "E-R00ABC00E.wma", "un", "deux"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DataListSoundName(c.code), c.sound);
        EXPECT_EQ(DataListLeftWord(c.before), c.left);
        EXPECT_EQ(DataListRightWord(c.after), c.right);
    }
    // Every pair of blanks once, in one pass: four blanks give two, three give two.
    EXPECT_EQ(CleanDataListText(QStringLiteral("a    b   c")), QStringLiteral("a  b  c"));
}

TEST(WorkbookLists, DataListEndsAtTheFirstEmptyCodeCell)
{
    struct Case {
        const char* what;
        std::vector<int> codeRows; // rows whose B cell holds a code
        int rows;
    };
    const Case cases[] = {
        {"three rows", {1, 2, 3}, 3},
        {"a gap ends the list", {1, 2, 4, 5}, 2},
        {"an empty first row: no rows", {2, 3}, 0},
        {"codes in every row read are cut at 29,999", {}, kWorkbookListRows - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CExcelWorksheet sheet(QStringLiteral("Sheet1"));
        if (c.codeRows.empty())
            for (int r = 1; r <= kWorkbookListRows + 5; ++r)
                sheet.PutValue(r, 2, QStringLiteral("ABCDEFGH"));
        for (const int r : c.codeRows) {
            sheet.PutValue(r, 1, QString::number(r));
            sheet.PutValue(r, 2, QStringLiteral("CODE%1XYZ").arg(r));
            sheet.PutValue(r, 7, QStringLiteral("beyond F"));
        }
        const std::vector<DataListRow> list = ReadDataList(sheet);
        EXPECT_LE(int(list.size()), kWorkbookListRows);
        EXPECT_EQ(CountDataListRows(list), c.rows);
        if (!c.codeRows.empty()) {
            const int r = c.codeRows.front();
            EXPECT_EQ(DataListCell(list, r, 2), QStringLiteral("CODE%1XYZ").arg(r));
            EXPECT_EQ(DataListCell(list, r, 7), QString()); // only A to F are read
            EXPECT_EQ(DataListCell(list, 0, 2), QString());
            EXPECT_EQ(DataListCell(list, kWorkbookListRows + 1, 2), QString());
        }
    }
}

TEST(WorkbookLists, FileListKeepsTheBlockFromA2AndGivesRowsByArrayIndex)
{
    // The concordance export's layout: headers in row 1, one hit per row from row 2.
    CExcelWorksheet sheet(QStringLiteral("Sheet1"));
    const QStringList headers = {"No", "NB WORDS", "TEXT FILE", "LEFT CONTEXT", "ITEM", "RIGHT CONTEXT"};
    for (int c = 0; c < headers.size(); ++c)
        sheet.PutValue(1, c + 1, headers[c]);
    for (int r = 2; r <= 5; ++r) {
        sheet.PutValue(r, 1, QString::number(r - 1));
        sheet.PutValue(r, 2, QStringLiteral("3"));
        sheet.PutValue(r, 3, QStringLiteral("talk%1.TextGrid").arg(r));
        sheet.PutValue(r, 4, QStringLiteral("left %1").arg(r));
        sheet.PutValue(r, 5, QStringLiteral("item %1").arg(r));
        sheet.PutValue(r, 6, QStringLiteral("right %1").arg(r));
    }
    sheet.PutValue(7, 2, QStringLiteral("after the gap"));

    const FileList list = ReadFileList(sheet);
    EXPECT_EQ(list.columns, 6);
    EXPECT_EQ(list.rows, 5); // the last row before B6, the first empty B cell from row 3
    struct Case {
        int row;
        bool present;
        QString file, item;
    };
    const Case cases[] = {
        {1, true, "talk2.TextGrid", "item 2"},
        {4, true, "talk5.TextGrid", "item 5"},
        {5, true, "", ""},
        {0, false, "", ""},
        {6, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        std::array<QString, kFileListCells> cells;
        ASSERT_EQ(FileListRow(list, c.row, cells), c.present);
        if (!c.present)
            continue;
        EXPECT_EQ(cells[2], c.file);
        EXPECT_EQ(cells[4], c.item);
        EXPECT_EQ(cells[6], QString()); // G lies beyond the list's six columns
    }

    // Row 3 decides the width: a narrower row 3 cuts every row; at most eight columns.
    sheet.PutValue(3, 4, QString());
    EXPECT_EQ(ReadFileList(sheet).columns, 3);
    for (int c = 1; c <= 10; ++c)
        sheet.PutValue(3, c, QStringLiteral("x"));
    EXPECT_EQ(ReadFileList(sheet).columns, kFileListColumns);
}

TEST(WorkbookLists, AHitIsFoundWhereItsContextsAre)
{
    const QString text =
        QStringLiteral("le chat dort$ le chien mange$ un chat noir court$ le chat noir dort$");
    struct Case {
        const char* what;
        QString left, item, right;
        qsizetype at;
    };
    const Case cases[] = {
        {"the item alone: its first occurrence", "", "chat", "", 3},
        {"the left word picks the occurrence", "*un*", "chat", "",
         text.indexOf(QStringLiteral("chat noir court"))},
        {"both words", "le", "chat", "noir dort", text.indexOf(QStringLiteral("chat noir dort"))},
        {"contexts found nowhere: the first occurrence", "zut", "chat", "", 3},
        {"separators and punctuation between the words", "mange", "un", "chat",
         text.indexOf(QStringLiteral("un chat"))},
        {"an item that is absent", "le", "loup", "", -1},
        {"an empty item", "le", "  ", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FindHitInText(text, c.left, c.item, c.right), c.at);
    }
}
