/*
 * Fills an Excel workbook from a plain table of text cells and saves it if a target is given. Both
 * workbook kinds go through WriteWorkbook, which starts Excel, adds a workbook, calls the fill
 * function it was handed, and then saves. One fill writes a line for each table row, the other a
 * line for each pair of rows with the change between them. In both, headers stand in row 1 and
 * data begins in row 3. Table cells are looked up by column name, so the order of the incoming
 * columns doesn't matter.
 */
#include "statistics/sample_workbook.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/time_format.h"
#include "platform/excel_dispatch.h"
#include "platform/message_box.h"

using qv::ExcelRange;

namespace {

// Fill of every other data row (red 132, green 253, blue 238).
constexpr uint32_t kAlternateRowFill = 15662468;
constexpr int kFormattedColumns = 18; // A to R
// The width passed to PutBlock, which exceeds the 7 + 4 = 11 cells that a sample row carries.
constexpr int kSampleBlockColumns = 17;
constexpr int kContourBlockColumns = 20;

// The order must match SampleTableColumns, because the index table is filled by position in that
// list. Channels 2 to 4 have no name here and are reached as Channel1 + k.
enum Column { Rank, Time, Type, Sample, Duration, FZero, Intensity, Channel1 };

// The cells of the plain table by column name.
class SampleTable {
public:
    // Only a reference to the rows is kept, so they must outlive the table.
    SampleTable(const QStringList& columns, const std::vector<std::vector<QString>>& rows) : m_rows(rows)
    {
        const QStringList& names = SampleTableColumns();
        // A column that the table lacks gets index -1, and its cells then read as empty.
        for (int k = 0; k < names.size(); ++k)
            m_index[size_t(k)] = int(columns.indexOf(names[k]));
    }
    int Count() const { return int(m_rows.size()); }
    QString Text(int row, int column) const
    {
        const int c = m_index[size_t(column)];
        const auto& cells = m_rows[size_t(row)];
        return c >= 0 && size_t(c) < cells.size() ? cells[size_t(c)] : QString();
    }
    // An integer cell; text that is not a number reads as 0.
    int Int(int row, int column) const
    {
        const QString text = Text(row, column).trimmed();
        bool ok = false;
        const int value = text.toInt(&ok);
        if (ok)
            return value;
        // Decimal text is accepted too and loses its fraction: a value of 12.7 gives 12. The clamp
        // keeps the conversion to int within range.
        const double number = ReadDecimalNumber(text);
        return std::isfinite(number) ? int(std::clamp(number, -2.0e9, 2.0e9)) : 0;
    }

private:
    const std::vector<std::vector<QString>>& m_rows;
    // One slot for each name in SampleTableColumns; a name added there needs another slot here, or
    // the constructor writes past the end.
    std::array<int, 11> m_index{};
};

// Whether the sound has the signal channel: a channel it lacks has a digital span of 0.
bool HasChannel(const SampleWorkbookOptions& options, int channel)
{
    return options.auxPresent[size_t(channel)] && options.auxDigitalSpan[size_t(channel)] != 0;
}

// A raw channel code in the channel's unit, "%1.2f"; an empty cell for a channel the sound lacks.
QString ChannelText(double raw, const SampleWorkbookOptions& options, int channel)
{
    if (!HasChannel(options, channel))
        return QString();
    // The scale is a plain ratio without offset: raw 2048 with a physical span of 100 over a
    // digital span of 4096 gives "50.00". HasChannel has already ruled out a zero divisor.
    double value = raw * options.auxPhysicalSpan[size_t(channel)] / options.auxDigitalSpan[size_t(channel)];
    if (!std::isfinite(value))
        value = 0;
    return QString::number(value, 'f', 2);
}

// The four signal channels always have their columns (H to K of the sample workbook, N to Q of the
// contour workbook), so that every column stays where the workbook's readers look for it.
constexpr int kChannelColumns = 4;

// Rows beyond the limit are dropped after telling the user once.
int LimitedRowCount(int rows)
{
    if (rows <= kSampleWorkbookRowLimit)
        return rows;
    qv::QvMessageBox(QStringLiteral("Number of items will be set to 32,767"), qv::MB_OK,
                     QStringLiteral("Table limit reached!"));
    return kSampleWorkbookRowLimit;
}

void FillAlternateRows(qv::CExcelWorksheet& sheet, int lastRow, int lastColumn)
{
    // Row 3 is the first data row, so the first, third and fifth data rows get the fill.
    for (int r = 3; r <= lastRow; r += 2)
        sheet.SetInteriorColor({r, 1, r, lastColumn}, kAlternateRowFill);
}

void FinishSheet(qv::CExcelWorksheet& sheet)
{
    // Called once the cells are filled, since the column fit depends on what they contain.
    sheet.SetBold({1, 1, 1, kFormattedColumns}, true);
    sheet.AutoFitColumns(1, kFormattedColumns);
}

// Saves the workbook under the target, asking before an existing file is replaced, and drops it.
void SaveToTarget(qv::CExcelDispatch& excel, const QString& target, bool replaceWithoutAsking,
                  SampleWorkbookResult& result)
{
    const QString path = qv::CExcelDispatch::XlsxPathFor(target);
    // Set before the question, so that a result of NotReplaced also names the file concerned.
    result.writtenPath = path;
    // The conditions are tested in this order so that the question appears only when a file is
    // really there and replacing wasn't agreed beforehand.
    if (!replaceWithoutAsking && QFileInfo::exists(path) &&
        qv::QvMessageBox(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(path),
                         qv::MB_YESNO | qv::MB_ICONQUESTION) != qv::IDYES) {
        result.status = SampleWorkbookStatus::NotReplaced;
        excel.Quit();
        return;
    }
    QString error;
    if (excel.SaveAs(target, &result.writtenPath, &error)) {
        result.status = SampleWorkbookStatus::Saved;
    } else {
        result.status = SampleWorkbookStatus::SaveFailed;
        result.error = error;
        qv::QvMessageBox(QStringLiteral("The workbook %1 could not be saved.\n%2").arg(path, error),
                         qv::MB_OK | qv::MB_ICONWARNING);
    }
    // Excel is closed after a failed save as well, so the workbook isn't left open for another
    // attempt.
    excel.Quit();
}

using FillFunction = int (*)(qv::CExcelWorksheet&, const QStringList&,
                             const std::vector<std::vector<QString>>&, const SampleWorkbookOptions&);

SampleWorkbookResult WriteWorkbook(qv::CExcelDispatch& excel, const QStringList& columns,
                                   const std::vector<std::vector<QString>>& rows,
                                   const SampleWorkbookOptions& options, FillFunction fill)
{
    SampleWorkbookResult result;
    excel.Start();
    excel.SetStandardFont(QStringLiteral("Arial Unicode MS"), 12.0);
    excel.AddWorkbook();
    result.rows = fill(*excel.Worksheet(1), columns, rows, options);
    // Without a target nothing is saved and Quit isn't called, which leaves the workbook open in
    // Excel.
    if (!options.targetPath.isEmpty())
        SaveToTarget(excel, options.targetPath, options.replaceWithoutAsking, result);
    return result;
}

} // namespace

QString SecondsCellText(const QString& text)
{
    QString t = text.trimmed();
    if (t.endsWith(u's')) {
        t.chop(1);
        t = t.trimmed();
    }
    // After the unit is removed, "1.250 s" is a plain number and is returned as "1.250", with its
    // digits unchanged.
    if (qv::IsExcelNumberText(t))
        return t;
    // Clock forms: minutes and seconds, or hours, minutes and seconds; only the seconds have decimals.
    static const QRegularExpression clock(QStringLiteral("^(?:(\\d+):)?(\\d+):(\\d+(?:\\.\\d+)?)$"));
    const QRegularExpressionMatch m = clock.match(t);
    // Text that is neither a number nor a clock time comes back exactly as given, including spaces
    // and unit.
    if (!m.hasMatch())
        return text;
    const double hours = m.captured(1).isEmpty() ? 0.0 : m.captured(1).toDouble();
    // "2:05.5" has no hours and gives 125.500; "1:02:03" gives (60 + 2) x 60 + 3 = 3723.000.
    const double seconds = (hours * 60.0 + m.captured(2).toDouble()) * 60.0 + m.captured(3).toDouble();
    if (!std::isfinite(seconds))
        return text;
    return QString::number(seconds, 'f', 3);
}

const QStringList& SampleTableColumns()
{
    static const QStringList names{
        QStringLiteral("Rank"),      QStringLiteral("Time"),     QStringLiteral("Type"),
        QStringLiteral("Sample"),    QStringLiteral("Duration"), QStringLiteral("FZero"),
        QStringLiteral("Intensity"), QStringLiteral("Channel1"), QStringLiteral("Channel2"),
        QStringLiteral("Channel3"),  QStringLiteral("Channel4")};
    return names;
}

QString SemitoneTenthsText(int tenths)
{
    // The sign is handled apart from the digits because -5 / 10 is 0 in integers and would lose
    // it: -5 must read "-0.5". The wider type lets the lowest int be negated.
    const long long magnitude = std::llabs(static_cast<long long>(tenths));
    return QStringLiteral("%1%2.%3")
        .arg(tenths < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 10)
        .arg(magnitude % 10);
}

// Compares the speed of the pitch change from a to b (in Hz) over t seconds with a limit that
// falls with the square of t. Returns 1 when the speed reaches the limit, and hands both numbers
// back. With t = 0.25, a = 100, b = 120 and a constant of 32, the interval is 31 tenths of a
// semitone, the speed 12 and the limit 5, so the result is 1.
int ComputeSampleGlissando(double t, int a, int b, int glissandoConstant, int& glissando, int& threshold)
{
    glissando = 0;
    threshold = 0;
    // Written as !(t > 0) so that NaN is turned away too. Frequencies of 0 or less have no
    // logarithm, and both outputs stay 0.
    if (!(t > 0) || !std::isfinite(t) || a <= 0 || b <= 0)
        return 0;
    // The interval in whole tenths of a semitone, without sign, so a fall is judged like a rise of
    // the same size.
    const double interval =
        std::fabs(std::trunc(10.0 * (12.0 * std::log2(b / 100.0) - 12.0 * std::log2(a / 100.0))));
    const double rate = std::trunc(interval / (10.0 * t));
    const double limit = std::trunc(glissandoConstant / (100.0 * t * t));
    glissando = int(std::clamp(rate, 0.0, 2.0e9));
    threshold = int(std::clamp(limit, -2.0e9, 2.0e9));
    return glissando >= threshold ? 1 : 0;
}

int FillSampleSheet(qv::CExcelWorksheet& sheet, const QStringList& columns,
                    const std::vector<std::vector<QString>>& rows, const SampleWorkbookOptions& options)
{
    const SampleTable table(columns, rows);
    const QStringList headers{
        QStringLiteral("Rank "),
        QStringLiteral("Sample "),
        QStringLiteral("Time [s]"),
        QStringLiteral("Type    "),
        QStringLiteral("Dur [s]    "),
        options.foSemitones ? QStringLiteral("FZero [St]") : QStringLiteral("FZero [Hz]"),
        QStringLiteral("Intensity [dB]"),
    };
    for (int c = 0; c < headers.size(); ++c)
        sheet.PutValue(1, c + 1, headers[c]);
    for (int k = 0; k < kChannelColumns; ++k)
        sheet.PutValue(1, 8 + k, QStringLiteral("Channel %1 [%2]").arg(k + 1).arg(options.auxUnit[size_t(k)]));

    // From here on n governs the block, the formats and the fills, so rows over the limit appear
    // in none of them.
    const int n = LimitedRowCount(table.Count());
    std::vector<std::vector<QString>> block(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int fo = table.Int(i, FZero);
        auto& cells = block[size_t(i)];
        // Ranks are written counting from 1. The sum is formed in 64 bits, so the highest int
        // doesn't overflow. Cells must follow the order of the headers, which differs from that of
        // the table.
        cells = {QString::number(qint64(table.Int(i, Rank)) + 1),
                 QString::number(table.Int(i, Sample)),
                 SecondsCellText(table.Text(i, Time)),
                 table.Text(i, Type),
                 SecondsCellText(table.Text(i, Duration)),
                 options.foSemitones ? SemitoneTenthsText(fo) : QString::number(fo),
                 QString::number(table.Int(i, Intensity))};
        for (int k = 0; k < kChannelColumns; ++k)
            cells.push_back(ChannelText(table.Int(i, Channel1 + k), options, k));
    }
    if (n > 0)
        sheet.SetNumberFormat({3, 8, n + 3, 7 + kChannelColumns}, QStringLiteral("0.00"));
    // Times and durations are numbers of seconds, shown to the millisecond as the document writes them.
    if (n > 0) {
        // The n > 0 test matters here: with no rows the range would run from row 3 up to row 2.
        sheet.SetNumberFormat({3, 3, n + 2, 3}, QStringLiteral("0.000"));
        sheet.SetNumberFormat({3, 5, n + 2, 5}, QStringLiteral("0.000"));
    }
    FillAlternateRows(sheet, n + 2, 7 + kChannelColumns);
    sheet.PutBlock(3, 1, n, kSampleBlockColumns, block);
    FinishSheet(sheet);
    return n;
}

int FillContourSheet(qv::CExcelWorksheet& sheet, const QStringList& columns,
                     const std::vector<std::vector<QString>>& rows, const SampleWorkbookOptions& options)
{
    const SampleTable table(columns, rows);
    QStringList headers{
        QStringLiteral("Rank "),       QStringLiteral(" Time  [s]"),  QStringLiteral("Duratio [s]"),
        QStringLiteral("Moy F0 [Hz]"), QStringLiteral("Del F0 [Hz]"), QStringLiteral("Glis [ST/s]"),
        QStringLiteral("Ts [ST/s*s]"), QStringLiteral("  Type  "),    QStringLiteral(" Contour  "),
        QStringLiteral("    "),        QStringLiteral("Duratio [s]"), QStringLiteral("Del F0 [Hz]"),
        QStringLiteral("Del I  [dB]")};
    for (int k = 0; k < kChannelColumns; ++k)
        headers << QStringLiteral("Del S1 [%1]").arg(options.auxUnit[size_t(k)]);
    for (int c = 0; c < headers.size(); ++c)
        sheet.PutValue(1, c + 1, headers[c]);

    const int n = LimitedRowCount(table.Count());
    // Rows 0 and 1 form the first pair, rows 2 and 3 the next; an odd row at the end is ignored.
    // The table must therefore list the start and end point of each item one after the other.
    const int pairs = n / 2;
    // A frequency of 0 marks a point without pitch, and a pair needs both. Since it reads row i +
    // 1, call it only with the first row of a complete pair.
    const auto valid = [&](int i) { return table.Int(i, FZero) != 0 && table.Int(i + 1, FZero) != 0; };

    // The low limit: mean of the pair means less their standard deviation, both truncated.
    int validPairs = 0;
    double meanSum = 0;
    for (int p = 0; p < pairs; ++p)
        if (valid(2 * p)) {
            meanSum += (qint64(table.Int(2 * p, FZero)) + table.Int(2 * p + 1, FZero)) / 2;
            ++validPairs;
        }
    const double h = validPairs > 0 ? std::trunc(meanSum / validPairs) : 0;
    double squares = 0;
    for (int p = 0; p < pairs; ++p)
        if (valid(2 * p)) {
            // Deviations are taken for both ends of a pair, not for its mean. Pairs 100/120 and
            // 140/160 give h = 130 and squares of 900 + 100 + 100 + 900 = 2000.
            const double a = table.Int(2 * p, FZero) - h, b = table.Int(2 * p + 1, FZero) - h;
            squares += a * a + b * b;
        }
    // With fewer than two pairs there is no spread: the limit is the mean itself.
    const double s = validPairs > 1 ? std::sqrt(squares / (validPairs - 1)) : 0;
    // For that example the spread is the root of 2000, truncated to 44, so the limit is 130 - 44 =
    // 86.
    const double lowLimit = h - std::trunc(s);

    std::vector<std::vector<QString>> block;
    for (int p = 0; p < pairs; ++p) {
        const int i = 2 * p;
        // Skipped pairs leave no empty line, because the block grows only by the pairs that are
        // kept.
        if (!valid(i))
            continue;
        const int a = table.Int(i, FZero), b = table.Int(i + 1, FZero);
        const QString duration = SecondsCellText(table.Text(i, Duration));
        int glissando = 0, threshold = 0;
        // The frequencies go in as Hz, so the table must not hold semitone values. The duration
        // comes from the first row of the pair.
        const bool isGlissando = ComputeSampleGlissando(ReadDecimalNumber(duration), a, b,
                                                        options.glissandoConstant, glissando, threshold);
        QString contour = QStringLiteral("Cn");
        // The low limit is tested first, so a pair ending below it is C0 whichever way it moves.
        // With a limit of 86, 100 to 80 is C0, 100 to 120 is C1 and 120 to 100 is C2. Pairs too
        // slow to count as a glissando stay Cn.
        if (isGlissando)
            contour = b < lowLimit ? QStringLiteral("C0")
                      : a < b      ? QStringLiteral("C1")
                                   : QStringLiteral("C2");
        std::vector<QString> cells{
            QString::number(qint64(table.Int(i, Rank)) + 1),
            SecondsCellText(table.Text(i, Time)),
            duration,
            QString::number((qint64(a) + b) / 2),
            QString::number(qint64(b) - a),
            QString::number(glissando),
            QString::number(threshold),
            table.Text(i, Type),
            contour,
            QStringLiteral(" "),
            duration,
            QString::number(qint64(b) - a),
            QString::number(qint64(table.Int(i + 1, Intensity)) - table.Int(i, Intensity))};
        // Raw codes can be subtracted before scaling because ChannelText applies a pure ratio.
        // Working in double avoids int overflow.
        for (int k = 0; k < kChannelColumns; ++k)
            cells.push_back(
                ChannelText(double(table.Int(i + 1, Channel1 + k)) - table.Int(i, Channel1 + k), options, k));
        block.push_back(std::move(cells));
    }

    const int last = pairs + 3;
    // The general format goes first; the calls after it override single columns and would be
    // undone if the order were reversed.
    sheet.SetNumberFormat({3, 1, last, 17}, QStringLiteral("0.00"));
    sheet.SetNumberFormat({3, 3, last, 3}, QStringLiteral("0.000"));
    sheet.SetNumberFormat({3, 11, last, 11}, QStringLiteral("0.000"));
    sheet.SetNumberFormat({3, 12, last, 12}, QStringLiteral("000"));
    sheet.SetNumberFormat({3, 13, last, 13}, QStringLiteral("00"));
    FillAlternateRows(sheet, pairs + 2, 13 + kChannelColumns);
    sheet.PutBlock(3, 1, int(block.size()), kContourBlockColumns, block);
    FinishSheet(sheet);
    // The number of pairs written, which is lower than the number of pairs read when some lacked
    // pitch.
    return int(block.size());
}

SampleWorkbookResult WriteSamplesWorkbook(qv::CExcelDispatch& excel, const QStringList& columns,
                                          const std::vector<std::vector<QString>>& rows,
                                          const SampleWorkbookOptions& options)
{
    // The contours option decides the layout, so callers with a choice to honour can use this
    // entry for both kinds.
    if (options.contours)
        return WriteContourWorkbook(excel, columns, rows, options);
    return WriteWorkbook(excel, columns, rows, options, &FillSampleSheet);
}

SampleWorkbookResult WriteContourWorkbook(qv::CExcelDispatch& excel, const QStringList& columns,
                                          const std::vector<std::vector<QString>>& rows,
                                          const SampleWorkbookOptions& options)
{
    return WriteWorkbook(excel, columns, rows, options, &FillContourSheet);
}
