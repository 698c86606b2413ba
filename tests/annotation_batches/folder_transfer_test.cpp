// Folder transfer: the data files of a folder, listed exactly by extension, measured into one sheet
// each and consolidated; a file that cannot be read is named and skipped.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/csv_workbook.h"
#include "common/peer_tools.h"
#include "common/signal_kit.h"
#include "datafiles/data_file_text.h"
#include "platform/excel_dispatch.h"
#include "statistics/folder_transfer.h"

using qv::CExcelDispatch;

namespace {

constexpr uint32_t kRate = 16000;

SEGMENTITEM Contour(const char* name, int start, int end, int f0, int f1)
{
    SEGMENTITEM it;
    it.Type = SEGMENT_CONTOUR0;
    it.Start = 1;
    it.Name = QString::fromLatin1(name);
    it.StartSampleIndex = start;
    it.EndSampleIndex = end;
    it.StartValue = f0;
    it.EndValue = f1;
    it.StartIntensity = 50;
    it.EndIntensity = 55;
    return it;
}

// A data file with its WAVE sound (one second) beside it.
void WriteDataFile(const QDir& dir, const QString& base, const std::vector<SEGMENTITEM>& contours)
{
    ASSERT_TRUE(testkit::WriteWave16(dir.filePath(base + QStringLiteral(".wav")).toStdString(),
                                     std::vector<int16_t>(kRate, 0), int(kRate)));
    DATAFILECONTENT content;
    content.audioFilename = base + QStringLiteral(".wav");
    content.contours = contours;
    QString error;
    ASSERT_TRUE(qv::datafile::WriteDataFile(dir.filePath(base + QStringLiteral(".qv2")), content, kRate,
                                            kRate, QDateTime::currentDateTime(), QString(), error))
        << error.toStdString();
}

FolderTransferSettings Settings()
{
    FolderTransferSettings s;
    for (int k = 0; k < kMeasurementLayers; ++k)
        s.layerShort[size_t(k)] = QStringLiteral("L%1").arg(k);
    return s;
}

} // namespace

// Names are matched by their whole extension, whatever the case; folders and near misses are left
// out; the list is sorted so that two runs give the same sheets.
TEST(FolderTransfer, ListsFilesExactlyByExtension)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir dir(tmp.path());
    for (const char* name : {"b.qv2", "A.QV2", "c.qv2.bak", "d.qv22", "notes.txt", ".qv2"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(dir.mkdir(QStringLiteral("e.qv2")));
    const QStringList found = ListFolderFilesByExtension(tmp.path(), QStringLiteral(".qv2"));
    QStringList names;
    for (const QString& p : found)
        names << QFileInfo(p).fileName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("A.QV2"), QStringLiteral("b.qv2")}));
    EXPECT_TRUE(QFileInfo(found.value(0)).isAbsolute());
    EXPECT_EQ(ChosenExtension(QStringLiteral("/x/y/Take.QV2")), QStringLiteral(".qv2"));
    EXPECT_EQ(TransferFileText(QStringLiteral("/x/A.QV2")), QStringLiteral("a"));
}

// Three data files, the second unreadable: two sheets consolidated (block 2 starts D1 + 4 rows
// below block 1), the message names the third file, and a file without contours gives a block of
// three rows.
TEST(FolderTransfer, ConsolidatesReadableFilesAndNamesTheOthers)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir dir(tmp.path());
    WriteDataFile(dir, QStringLiteral("a1"),
                  {Contour("Cris", 1600, 3200, 100, 150), Contour("Cdec", 4800, 8000, 150, 90)});
    {
        QFile broken(dir.filePath(QStringLiteral("a2.qv2")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("{\\rtf1 <QuavelonData><Contour> cut");
    }
    WriteDataFile(dir, QStringLiteral("a3"), {Contour("Cneu", 0, 1600, 120, 120)});
    WriteDataFile(dir, QStringLiteral("a4"), {});

    const QStringList paths = ListFolderFilesByExtension(tmp.path(), QStringLiteral(".qv2"));
    ASSERT_EQ(paths.size(), 4);
    CExcelDispatch excel;
    std::vector<QString> seen;
    const FolderTransferResult result = TransferFolderToWorkbook(
        excel, paths, Settings(), ReadContourDataFile, [&](int, int, const QString& p) {
            seen.push_back(QFileInfo(p).fileName());
            return true;
        });
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(result.transferred, 3);
    ASSERT_EQ(result.failed.size(), 1);
    EXPECT_TRUE(result.failed[0].startsWith(QStringLiteral("a2.qv2: "))) << result.failed[0].toStdString();
    EXPECT_TRUE(FolderTransferMessage(result).contains(QStringLiteral("a2.qv2")));
    EXPECT_EQ(result.rowCounts, (std::vector<int>{9, 6, 2}));

    ASSERT_EQ(excel.WorksheetCount(), 1);
    const qv::CExcelWorksheet& c = *excel.Worksheet(1);
    EXPECT_EQ(c.Name(), QStringLiteral("Consolidate"));
    // Block 1 from row 1 (data from row 4), block 2 from row 9 + 4 = 13, block 3 from row 13 + 6 + 3.
    EXPECT_EQ(c.Value(1, 1), QStringLiteral("File"));
    EXPECT_EQ(c.Value(4, 1), QStringLiteral("a1"));
    EXPECT_EQ(c.Value(4, 4), QStringLiteral("0.100"));
    EXPECT_EQ(c.Value(7, 2), QStringLiteral("  Cdec "));
    EXPECT_EQ(c.Value(13, 1), QStringLiteral("File"));
    EXPECT_EQ(c.Value(16, 1), QStringLiteral("a3"));
    EXPECT_EQ(c.Value(22, 1), QString()); // a4: no contour, nothing written
    EXPECT_EQ(c.UsedRows() >= 17, true);
    for (int r = 1; r <= c.UsedRows(); ++r)
        EXPECT_NE(c.Value(r, 1), QStringLiteral("a2")) << r;

    // The same folder again gives the same sheet.
    CExcelDispatch again;
    TransferFolderToWorkbook(again, paths, Settings(), ReadContourDataFile);
    ASSERT_EQ(again.Worksheet(1)->Cells().size(), c.Cells().size());
    for (const auto& [key, cell] : c.Cells())
        EXPECT_EQ(again.Worksheet(1)->Value(key.first, key.second), cell.text);

    // Escape before the second file: the first one is consolidated.
    CExcelDispatch stopped;
    const FolderTransferResult s =
        TransferFolderToWorkbook(stopped, paths, Settings(), ReadContourDataFile,
                                 [](int done, int, const QString&) { return done < 1; });
    EXPECT_TRUE(s.cancelled);
    EXPECT_EQ(s.transferred, 1);
    EXPECT_EQ(stopped.Worksheet(1)->Name(), QStringLiteral("Consolidate"));

    // A folder without data files: an empty consolidated sheet.
    CExcelDispatch none;
    EXPECT_EQ(TransferFolderToWorkbook(none, {}, Settings(), ReadContourDataFile).transferred, 0);
    EXPECT_EQ(none.WorksheetCount(), 1);
    EXPECT_EQ(none.Worksheet(1)->UsedRows(), 0);

    // LibreOffice reads the consolidated workbook.
    if (!testkit::HaveTool("soffice") && !testkit::RunningInCi())
        return;
    QString error;
    const QString book = dir.filePath(QStringLiteral("folder.xlsx"));
    ASSERT_TRUE(excel.SaveAs(book, nullptr, &error)) << error.toStdString();
    ASSERT_TRUE(testfix::ConvertToCsv(tmp.path(), {book}));
    const std::vector<QStringList> csv = testfix::ReadCsv(dir.filePath(QStringLiteral("folder.csv")));
    ASSERT_GE(csv.size(), 16u);
    EXPECT_EQ(csv[3].mid(0, 10),
              (QStringList{"a1", "  Cris ", "1 ", "0.100", "100 ", "50 ", "100 ", "100 ", "150 ", "50 "}));
    EXPECT_EQ(csv[15].mid(0, 4), (QStringList{"a3", "  Cneu ", "1 ", "0.000"}));
}

// A data file whose sound is not a WAVE file (here a Sun audio file named with a Windows path and
// another case) is read as opening it reads it: its rate comes from the sound itself.
TEST(FolderTransfer, ReadsTheRateOfASoundThatIsNotWave)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir dir(tmp.path());
    constexpr uint32_t rate = 11025;
    {
        QFile au(dir.filePath(QStringLiteral("Take.au")));
        ASSERT_TRUE(au.open(QIODevice::WriteOnly));
        const auto be32 = [&au](uint32_t v) {
            const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
            au.write(b, 4);
        };
        au.write(".snd", 4);
        be32(24);           // header size
        be32(rate * 2);     // data bytes: one second
        be32(3);            // 16-bit linear PCM
        be32(rate);
        be32(1);            // mono
        au.write(QByteArray(int(rate * 2), '\0'));
    }
    DATAFILECONTENT content;
    content.audioFilename = QStringLiteral("C:\\corpus\\take.AU");
    content.contours = {Contour("Cneu", 0, 5512, 120, 120)};
    QString error;
    ASSERT_TRUE(qv::datafile::WriteDataFile(dir.filePath(QStringLiteral("take.qv2")), content, rate, rate,
                                            QDateTime::currentDateTime(), QString(), error))
        << error.toStdString();
    ContourFileData data;
    ASSERT_TRUE(ReadContourDataFile(dir.filePath(QStringLiteral("take.qv2")), data, error)) << error.toStdString();
    EXPECT_EQ(data.rate, rate);
    ASSERT_EQ(data.contours.size(), 1u);
}
