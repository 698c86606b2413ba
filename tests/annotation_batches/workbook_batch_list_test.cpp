// The list of a workbook-driven batch and the confinement of the names it gives.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/excel_dispatch.h"
#include "statistics/workbook_batch_list.h"

// Builds a small sheet in memory and a temporary folder to pin down how batch rows are read, how
// each listed name becomes a path or an empty string, and how an output name is derived from a
// sound's path.
TEST(WorkbookBatchList, RowsUpToTheFirstEmptyName)
{
    qv::CExcelDispatch excel;
    excel.AddWorkbook();
    qv::CExcelWorksheet& sheet = *excel.Worksheet(1);
    sheet.PutValue(1, 1, QStringLiteral("Column1"));
    sheet.PutValue(1, 2, QStringLiteral("Column2"));
    sheet.PutValue(2, 1, QStringLiteral("a.wav"));
    sheet.PutValue(2, 2, QStringLiteral("le chat"));
    sheet.PutValue(3, 1, QStringLiteral("b.wav"));
    // Row 4 has no name, so reading ends there and this row is not returned: rows 2 and 3 with a
    // header, rows 1 to 3 without.
    sheet.PutValue(5, 1, QStringLiteral("after the gap"));
    const std::vector<BatchListRow> withHeader = ReadBatchList(sheet, true);
    ASSERT_EQ(withHeader.size(), 2u);
    // The row kept is the sheet's own 1-based number, not the position in the list.
    EXPECT_EQ(withHeader[0].row, 2);
    EXPECT_EQ(withHeader[0].transcript, QStringLiteral("le chat"));
    EXPECT_EQ(withHeader[1].transcript, QString());
    EXPECT_EQ(ReadBatchList(sheet, false).size(), 3u);
}

// Names from a workbook stay inside the corpus folder.
TEST(WorkbookBatchList, NamesCannotLeaveTheFolder)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir dir(tmp.path());
    ASSERT_TRUE(dir.mkdir(QStringLiteral("corpus")));
    const QString corpus = dir.filePath(QStringLiteral("corpus"));
    // The link leads back to the parent, so "up/x.wav" reaches an existing file outside without
    // any "..".
    ASSERT_TRUE(QFile::link(tmp.path(), QDir(corpus).filePath(QStringLiteral("up"))));
    QFile outside(dir.filePath(QStringLiteral("x.wav")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    // Neither "a.wav" nor "sub" exists here, so a name is accepted without its file being present.
    const struct {
        const char* name;
        bool inside;
    } cases[] = {{"a.wav", true},
                 {"sub/b.wav", true},
                 {"sub\\c.wav", true},
                 {"../x.wav", false},
                 {"sub/../../x.wav", false},
                 {"/etc/passwd", false},
                 {"", false},
                 {"\\\\host\\x", false},
                 {"up/x.wav", false},
                 {"up/none/x.wav", false}};
    for (const auto& c : cases) {
        const QString path = ResolveListedPath(corpus, QString::fromLatin1(c.name));
        EXPECT_EQ(!path.isEmpty(), c.inside) << c.name << " -> " << path.toStdString();
        if (!path.isEmpty()) {
            // The added slash keeps a sibling such as "corpus2" from matching.
            EXPECT_TRUE(path.startsWith(corpus + u'/')) << c.name;
        }
    }
    // Only the last suffix is replaced, so "take.1" survives.
    EXPECT_EQ(BatchOutputBeside(QStringLiteral("/c/take.1.wav"), QStringLiteral(".qv2")),
              QStringLiteral("/c/take.1.qv2"));
}
