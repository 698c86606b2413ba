// The sample and contour workbooks: cells, formats, the row limit and saving under a target name.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/excel_dispatch.h"
#include "platform/message_box.h"
#include "statistics/sample_workbook.h"

using qv::CExcelDispatch;
using qv::CExcelWorksheet;

namespace {

// Rows in the order of SampleTableColumns(): rank, time, type, sample, duration, Fo, intensity,
// channels 1 to 4.
using Row = std::vector<QString>;

Row Sampled(int rank, const char* time, const char* type, int sample, const char* duration, int fo,
            int intensity, std::array<int, 4> channels = {})
{
    Row row{QString::number(rank),     QString::fromLatin1(time),     QString::fromLatin1(type),
            QString::number(sample),   QString::fromLatin1(duration), QString::number(fo),
            QString::number(intensity)};
    for (const int c : channels)
        row.push_back(QString::number(c));
    return row;
}

void ExpectRow(const CExcelWorksheet& sheet, int row, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c)
        EXPECT_EQ(sheet.Value(row, c + 1), cells[c]) << "row " << row << " column " << c + 1;
}

SampleWorkbookOptions ChannelOptions()
{
    SampleWorkbookOptions options;
    options.auxUnit = {QStringLiteral("V"), QStringLiteral("mV"), QStringLiteral("A"), QStringLiteral("B")};
    options.auxPhysicalSpan = {10, 1, 1, 1};
    options.auxDigitalSpan = {100, 1, 0, 1}; // channel 3: no span, the sound lacks it
    return options;
}

struct RecordMessages {
    RecordMessages()
    {
        qv::MessageLog::StartRecording();
        qv::MessageLog::Clear();
    }
    ~RecordMessages() { qv::MessageLog::StopRecording(); }
};

} // namespace

TEST(SampleWorkbook, OneRowPerSampleWithScaledChannelsAndFormats)
{
    const std::vector<Row> rows = {Sampled(0, "0.010", "V", 220, "0.100", 120, 65, {1024, 7, 3, 0}),
                                   Sampled(1, "0.020", "V", 441, "0.100", 0, 60, {-50, 0, 0, 1}),
                                   Sampled(2, "0.030", "C", 661, "0.100", 98, 58)};
    CExcelWorksheet sheet(QStringLiteral("Sheet1"));
    EXPECT_EQ(FillSampleSheet(sheet, SampleTableColumns(), rows, ChannelOptions()), 3);
    ExpectRow(sheet, 1,
              {"Rank ", "Sample ", "Time [s]", "Type    ", "Dur [s]    ", "FZero [Hz]", "Intensity [dB]",
               "Channel 1 [V]", "Channel 2 [mV]", "Channel 3 [A]", "Channel 4 [B]"});
    EXPECT_TRUE(sheet.Value(2, 1).isEmpty());
    // Channel 3 has a digital span of 0 (the sound lacks it): its column stays, with empty cells.
    ExpectRow(sheet, 3, {"1", "220", "0.010", "V", "0.100", "120", "65", "102.40", "7.00", "", "0.00"});
    ExpectRow(sheet, 4, {"2", "441", "0.020", "V", "0.100", "0", "60", "-5.00", "0.00", "", "1.00"});
    ExpectRow(sheet, 5, {"3", "661", "0.030", "C", "0.100", "98", "58", "0.00", "0.00", "", "0.00"});
    EXPECT_TRUE(sheet.IsNumber(3, 8));

    // Every other data row is filled, A to K; channels are "0.00"; A1:R1 bold.
    for (int r = 3; r <= 6; ++r) {
        EXPECT_EQ(sheet.Style(r, 1).fill.has_value(), r == 3 || r == 5) << r;
        EXPECT_EQ(sheet.Style(r, 11).fill.has_value(), r == 3 || r == 5) << r;
        EXPECT_FALSE(sheet.Style(r, 12).fill.has_value()) << r;
    }
    EXPECT_EQ(sheet.Style(5, 8).numberFormat, std::optional<QString>(QStringLiteral("0.00")));
    EXPECT_FALSE(sheet.Style(5, 7).numberFormat.has_value());
    EXPECT_EQ(sheet.Style(1, 18).bold, std::optional<bool>(true));
    EXPECT_TRUE(sheet.ColumnWidth(1).has_value());
}

// Times and durations come as the document writes them, in seconds with their unit or in the clock
// forms; the workbooks hold them as numbers of seconds, so that a spreadsheet can compute with them.
TEST(SampleWorkbook, TimesAndDurationsAreNumbersOfSeconds)
{
    const struct {
        const char* text;
        double seconds;
    } cases[] = {{"1.250 s", 1.25},    {"0.100", 0.1},        {"0.200s", 0.2},     {"1:02.50", 62.5},
                 {"0:00", 0.0},        {"1:02:03.25", 3723.25}, {" 12.000 s ", 12.0}};
    std::vector<Row> rows;
    for (const auto& c : cases)
        rows.push_back(Sampled(int(rows.size()), c.text, "V", 0, c.text, 100, 60));
    rows.push_back(Sampled(int(rows.size()), "100", "V", 0, "100", 120, 60));
    CExcelWorksheet samples(QStringLiteral("Sheet1"));
    FillSampleSheet(samples, SampleTableColumns(), rows, {});
    CExcelWorksheet contours(QStringLiteral("Sheet1"));
    FillContourSheet(contours, SampleTableColumns(), rows, {});
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        const int row = 3 + int(i);
        for (int column : {3, 5}) {
            EXPECT_TRUE(samples.IsNumber(row, column)) << qPrintable(samples.Value(row, column));
            EXPECT_DOUBLE_EQ(samples.Number(row, column), cases[i].seconds);
        }
        // The contour rows take the start row of each pair: cases 0, 2, 4, 6.
        if (i % 2 == 0) {
            const int contourRow = 3 + int(i) / 2;
            for (int column : {2, 3, 11}) {
                EXPECT_TRUE(contours.IsNumber(contourRow, column)) << qPrintable(contours.Value(contourRow, column));
                EXPECT_DOUBLE_EQ(contours.Number(contourRow, column), cases[i].seconds);
            }
        }
    }
    EXPECT_EQ(samples.Style(3, 3).numberFormat, std::optional<QString>(QStringLiteral("0.000")));
    // A text that is no time stays as it is.
    EXPECT_EQ(SecondsCellText(QStringLiteral("n/a")), QStringLiteral("n/a"));
    EXPECT_EQ(SecondsCellText(QStringLiteral("1:2:3:4")), QStringLiteral("1:2:3:4"));
}

TEST(SampleWorkbook, SemitoneFoIsWrittenInSemitonesWithOneDecimal)
{
    const struct {
        int tenths;
        const char* text;
    } cases[] = {{-5, "-0.5"}, {0, "0.0"}, {123, "12.3"}, {-123, "-12.3"}, {7, "0.7"}, {-10, "-1.0"}};
    std::vector<Row> rows;
    for (const auto& c : cases) {
        EXPECT_EQ(SemitoneTenthsText(c.tenths), QString::fromLatin1(c.text)) << c.tenths;
        rows.push_back(Sampled(int(rows.size()), "0.000", "V", 0, "0.000", c.tenths, 0));
    }
    SampleWorkbookOptions options;
    options.foSemitones = true;
    CExcelWorksheet sheet(QStringLiteral("Sheet1"));
    FillSampleSheet(sheet, SampleTableColumns(), rows, options);
    EXPECT_EQ(sheet.Value(1, 6), QStringLiteral("FZero [St]"));
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(sheet.Value(3 + i, 6), QString::fromLatin1(cases[i].text)) << i;
}

// The table's columns are found by name: another order, or a missing column, still lands right.
TEST(SampleWorkbook, ColumnsAreFoundByName)
{
    const QStringList columns{QStringLiteral("FZero"), QStringLiteral("Rank"), QStringLiteral("Time"),
                              QStringLiteral("Channel2")};
    const std::vector<Row> rows = {{"150", "4", "1.250", "9"}};
    CExcelWorksheet sheet(QStringLiteral("Sheet1"));
    FillSampleSheet(sheet, columns, rows, ChannelOptions());
    ExpectRow(sheet, 3, {"5", "0", "1.250", "", "", "150", "0", "0.00", "9.00", "", "0.00"});
}

TEST(ContourWorkbook, PairsBecomeRowsWithGlissandoAndClass)
{
    // Six pairs (start, end) and a thirteenth row that has no partner. The second pair has an Fo of 0:
    // it gives no row and stays out of the low limit. Valid pair means 150, 179, 140, 200, 160: mean
    // 165; spread 79.99; low limit 165 - 79 = 86.
    const std::vector<Row> rows = {
        Sampled(0, "0.100", "A", 2205, "0.200s", 100, 60, {10, 5, 1, 0}),
        Sampled(1, "0.300", "A", 6615, "0.200s", 200, 66, {30, 2, 4, 0}),
        Sampled(2, "0.500", "B", 11025, "0.150s", 0, 60),
        Sampled(3, "0.650", "B", 14332, "0.150s", 150, 61),
        Sampled(4, "1.000", "C", 22050, "0.300s", 180, 70),
        Sampled(5, "1.300", "C", 28665, "0.300s", 178, 64),
        Sampled(6, "1.500", "D", 33075, "0.100s", 220, 70),
        Sampled(7, "1.600", "D", 35280, "0.100s", 60, 50),
        Sampled(8, "2.000", "E", 44100, "0.500s", 200, 60),
        Sampled(9, "2.500", "E", 55125, "0.500s", 200, 60),
        Sampled(10, "3.000", "F", 66150, "0.100s", 200, 60),
        Sampled(11, "3.100", "F", 68355, "0.100s", 120, 60),
        Sampled(12, "3.200", "G", 70560, "0.100s", 300, 60),
    };
    CExcelWorksheet sheet(QStringLiteral("Sheet1"));
    EXPECT_EQ(FillContourSheet(sheet, SampleTableColumns(), rows, ChannelOptions()), 5);
    ExpectRow(sheet, 1,
              {"Rank ", " Time  [s]", "Duratio [s]", "Moy F0 [Hz]", "Del F0 [Hz]", "Glis [ST/s]",
               "Ts [ST/s*s]", "  Type  ", " Contour  ", "    ", "Duratio [s]", "Del F0 [Hz]", "Del I  [dB]",
               "Del S1 [V]", "Del S1 [mV]", "Del S1 [A]", "Del S1 [B]"});
    // A rising glissando (C1), a level contour (Cn), a fall below the low limit (C0), and two that
    // end above it (C2; a flat contour of 0.5 s reaches its threshold of 0).
    ExpectRow(sheet, 3,
              {"1", "0.100", "0.200", "150", "100", "60", "4", "A", "C1", " ", "0.200", "100", "6", "2.00",
               "-3.00", "", "0.00"});
    ExpectRow(sheet, 4, {"5", "1.000", "0.300", "179", "-2", "0", "1", "C", "Cn", " ", "0.300", "-2", "-6"});
    ExpectRow(sheet, 5,
              {"7", "1.500", "0.100", "140", "-160", "224", "16", "D", "C0", " ", "0.100", "-160", "-20"});
    ExpectRow(sheet, 6, {"9", "2.000", "0.500", "200", "0", "0", "0", "E", "C2"});
    ExpectRow(sheet, 7, {"11", "3.000", "0.100", "160", "-80", "88", "16", "F", "C2"});
    EXPECT_TRUE(sheet.Value(8, 1).isEmpty());

    // Formats reach row P + 3 = 9; fills rows 3, 5, 7 (up to P + 2 = 8), A to Q.
    EXPECT_EQ(sheet.Style(9, 3).numberFormat, std::optional<QString>(QStringLiteral("0.000")));
    EXPECT_EQ(sheet.Style(9, 12).numberFormat, std::optional<QString>(QStringLiteral("000")));
    EXPECT_EQ(sheet.Style(9, 13).numberFormat, std::optional<QString>(QStringLiteral("00")));
    EXPECT_EQ(sheet.Style(9, 1).numberFormat, std::optional<QString>(QStringLiteral("0.00")));
    EXPECT_FALSE(sheet.Style(10, 1).numberFormat.has_value());
    for (int r = 3; r <= 9; ++r)
        EXPECT_EQ(sheet.Style(r, 17).fill.has_value(), r % 2 == 1 && r <= 8) << r;
}

TEST(ContourWorkbook, GlissandoRateAndThreshold)
{
    const struct {
        double t;
        int a, b;
        int rate, threshold, glissando;
    } cases[] = {
        {0.2, 100, 200, 60, 4, 1}, // an octave in 0.2 s
        {0.2, 200, 100, 60, 4, 1}, // falling: the interval is taken absolute
        {0.3, 180, 178, 0, 1, 0},  {1.0, 100, 106, 1, 0, 1},
        {0.0, 100, 200, 0, 0, 0}, // no duration: nothing to divide by
        {0.2, 0, 200, 0, 0, 0},   // no Fo
        {-0.1, 100, 200, 0, 0, 0},
    };
    for (const auto& c : cases) {
        int rate = -1, threshold = -1;
        EXPECT_EQ(ComputeSampleGlissando(c.t, c.a, c.b, 16, rate, threshold), c.glissando)
            << c.t << " " << c.a;
        EXPECT_EQ(rate, c.rate) << c.t << " " << c.a << " " << c.b;
        EXPECT_EQ(threshold, c.threshold) << c.t << " " << c.a << " " << c.b;
    }
}

TEST(SampleWorkbook, MoreRowsThanTheLimitAreCutOnceWithAMessage)
{
    RecordMessages record;
    std::vector<Row> rows(40000, Sampled(0, "0.000", "V", 0, "0.010", 100, 60));
    CExcelDispatch excel;
    const SampleWorkbookResult result = WriteSamplesWorkbook(excel, SampleTableColumns(), rows, {});
    EXPECT_EQ(result.status, SampleWorkbookStatus::Open);
    EXPECT_EQ(result.rows, 32767);
    EXPECT_EQ(qv::MessageLog::Messages(),
              QStringList{QStringLiteral("Number of items will be set to 32,767")});
    ASSERT_TRUE(excel.HasWorkbook());
    EXPECT_EQ(excel.Worksheet(1)->Value(32769, 1), QStringLiteral("1"));
    EXPECT_TRUE(excel.Worksheet(1)->Value(32770, 1).isEmpty());
    EXPECT_EQ(excel.StandardFont(), QStringLiteral("Arial Unicode MS"));

    // The contour workbook takes the same limit: 16,383 pairs.
    qv::MessageLog::Clear();
    CExcelDispatch contours;
    SampleWorkbookOptions options;
    options.contours = true;
    EXPECT_EQ(WriteSamplesWorkbook(contours, SampleTableColumns(), rows, options).rows, 16383);
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
}

// A target that exists is replaced only when the user says so; a save that fails is reported and
// leaves what was on disk.
TEST(SampleWorkbook, TargetIsReplacedOnlyWithConsentAndFailuresAreReported)
{
    RecordMessages record;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<Row> rows = {Sampled(0, "0.010", "V", 220, "0.100", 120, 65)};
    const QString target = dir.filePath(QStringLiteral("take.xlsx"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("kept");
    }
    const auto contents = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    SampleWorkbookOptions options;
    options.targetPath = target;
    // The user keeps the file.
    qv::MessageLog::QueueAnswer(qv::IDNO);
    CExcelDispatch excel;
    SampleWorkbookResult result = WriteSamplesWorkbook(excel, SampleTableColumns(), rows, options);
    EXPECT_EQ(result.status, SampleWorkbookStatus::NotReplaced);
    EXPECT_EQ(contents(target), QByteArray("kept"));
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(qv::MessageLog::Messages()[0].contains(QStringLiteral("already exists")));
    EXPECT_FALSE(excel.HasWorkbook());

    // The user agrees: the workbook replaces it and reads back.
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDYES);
    result = WriteSamplesWorkbook(excel, SampleTableColumns(), rows, options);
    EXPECT_EQ(result.status, SampleWorkbookStatus::Saved);
    EXPECT_EQ(result.writtenPath, target);
    CExcelDispatch reader;
    ASSERT_TRUE(reader.OpenWorkbook(target));
    EXPECT_EQ(reader.Worksheet(1)->Value(3, 6), QStringLiteral("120"));

    // A new name is written without a question; ".xls" is written as ".xlsx".
    qv::MessageLog::Clear();
    options.targetPath = dir.filePath(QStringLiteral("new.xls"));
    result = WriteSamplesWorkbook(excel, SampleTableColumns(), rows, options);
    EXPECT_EQ(result.status, SampleWorkbookStatus::Saved);
    EXPECT_EQ(result.writtenPath, dir.filePath(QStringLiteral("new.xlsx")));
    EXPECT_TRUE(QFile::exists(result.writtenPath));
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());

    // A folder that does not exist: the failure is shown, nothing is written.
    options.targetPath = dir.filePath(QStringLiteral("missing/take.xlsx"));
    result = WriteSamplesWorkbook(excel, SampleTableColumns(), rows, options);
    EXPECT_EQ(result.status, SampleWorkbookStatus::SaveFailed);
    EXPECT_FALSE(result.error.isEmpty());
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(qv::MessageLog::Messages()[0].contains(QStringLiteral("could not be saved")));
    EXPECT_FALSE(QFile::exists(options.targetPath));
}

// The four channels keep their columns H to K (N to Q in the contour workbook) whichever the sound
// has, so that every later column stays where readers look for it; a channel the sound lacks (not
// present, or a digital span of 0) has its header and empty cells.
TEST(SampleWorkbook, ChannelColumnsStayInPlaceAndAMissingChannelIsEmpty)
{
    const std::vector<Row> rows = {Sampled(0, "0.010", "V", 220, "0.200s", 100, 65, {1024, 7, 3, 5}),
                                   Sampled(1, "0.210", "V", 4630, "0.200s", 200, 60, {0, 9, 3, 8})};
    const QStringList sampleHeaders{"Channel 1 [V]", "Channel 2 [mV]", "Channel 3 [A]", "Channel 4 [B]"};
    const QStringList contourHeaders{"Del S1 [V]", "Del S1 [mV]", "Del S1 [A]", "Del S1 [B]"};
    const struct {
        std::array<bool, 4> present;
        std::array<double, 4> digitalSpan;
        QStringList sampleCells, contourCells;
    } cases[] = {
        {{false, false, false, false}, {100, 1, 1, 1}, {"", "", "", ""}, {"", "", "", ""}},
        {{false, true, false, true}, {100, 1, 1, 1}, {"", "7.00", "", "5.00"}, {"", "2.00", "", "3.00"}},
        {{true, true, true, true}, {100, 0, 1, 0}, {"102.40", "", "3.00", ""}, {"-102.40", "", "0.00", ""}},
    };
    for (const auto& c : cases) {
        SampleWorkbookOptions options = ChannelOptions();
        options.auxPresent = c.present;
        options.auxDigitalSpan = c.digitalSpan;
        CExcelWorksheet samples(QStringLiteral("Sheet1"));
        ASSERT_EQ(FillSampleSheet(samples, SampleTableColumns(), rows, options), 2);
        EXPECT_EQ(samples.Value(1, 7), QStringLiteral("Intensity [dB]"));
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(samples.Value(1, 8 + k), sampleHeaders[k]) << k;
            EXPECT_EQ(samples.Value(3, 8 + k), c.sampleCells[k]) << k;
        }
        // The fill runs A to K on every other data row, whichever channels hold values.
        EXPECT_TRUE(samples.Style(3, 11).fill.has_value());
        EXPECT_FALSE(samples.Style(3, 12).fill.has_value());
        CExcelWorksheet contours(QStringLiteral("Sheet1"));
        ASSERT_EQ(FillContourSheet(contours, SampleTableColumns(), rows, options), 1);
        EXPECT_EQ(contours.Value(1, 13), QStringLiteral("Del I  [dB]"));
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(contours.Value(1, 14 + k), contourHeaders[k]) << k;
            EXPECT_EQ(contours.Value(3, 14 + k), c.contourCells[k]) << k;
        }
        EXPECT_TRUE(contours.Style(3, 17).fill.has_value());
    }
}
