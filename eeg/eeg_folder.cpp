/*
 * Turns tab-separated EEG text into tables and back, averages trials, mixes channels into 16-bit
 * sound samples and lists a folder's matching entries. ParseEegTable splits the bytes into lines
 * and cells and has ReadEegCell convert each kept cell. AverageEegTrials and EegTrialValues read
 * the table through EegTable::Cell, whose 0 for a missing cell lets lines differ in length, and
 * return one value per sample, the form in which EegSoundSamples takes each channel. No state is
 * kept between calls.
 */
#include "eeg/eeg_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>

namespace eeg {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

double EegTable::Cell(int sample, int trial) const
{
    if (sample < 0 || trial < 0 || sample >= static_cast<int>(cells.size()))
        return 0.0;
    const std::vector<double>& line = cells[static_cast<std::size_t>(sample)];
    return trial < static_cast<int>(line.size()) ? line[static_cast<std::size_t>(trial)] : 0.0;
}

double ReadEegCell(QByteArrayView cell)
{
    const char* p = cell.data();
    const char* end = p + cell.size();
    while (p < end && IsBlank(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // The number starts after the sign because std::from_chars does not accept a leading plus; the
    // sign is applied to the result.
    const char* number = p;
    int digits = 0;
    while (p < end && IsDigit(*p))
        ++p, ++digits;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && IsDigit(*p))
            ++p, ++digits;
    }
    // Digits are counted on both sides of the point, so "5." and ".5" are numbers while "." or a
    // lone sign reads 0.
    if (digits == 0)
        return 0.0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        // The exponent is taken only if a digit follows it: for "3e+" p stays at the e and the
        // cell reads 3.
        const char* e = p + 1;
        if (e < end && (*e == '+' || *e == '-'))
            ++e;
        if (e < end && IsDigit(*e)) {
            while (e < end && IsDigit(*e))
                ++e;
            p = e;
        }
    }
    double value = 0.0;
    // Converts just the stretch scanned above, so text after the number is ignored, and the point
    // is the decimal sign whatever the locale.
    const auto result = std::from_chars(number, p, value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return negative ? -value : value;
}

EegTable ParseEegTable(const QByteArray& bytes)
{
    EegTable table;
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArrayView text(bytes.constData(), nul < 0 ? bytes.size() : nul);
    qsizetype lineStart = 0;
    while (lineStart <= text.size() && static_cast<int>(table.cells.size()) < kMaxSamples) {
        qsizetype lineEnd = text.indexOf('\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        std::vector<double> line;
        qsizetype cellStart = lineStart;
        while (cellStart <= lineEnd && static_cast<int>(line.size()) < kMaxTrials) {
            qsizetype cellEnd = text.indexOf('\t', cellStart);
            // A tab beyond the line's end belongs to a later line, so this cell stops at the
            // line's end.
            if (cellEnd < 0 || cellEnd > lineEnd)
                cellEnd = lineEnd;
            const QByteArrayView cell = text.sliced(cellStart, cellEnd - cellStart);
            // A skipped cell leaves no gap: 1, blank, 3 is stored as two cells, and the 3 becomes
            // trial 1. The CR of a CR LF ending counts as blank, so a line holding nothing else
            // adds no sample.
            if (std::any_of(cell.begin(), cell.end(), [](char c) { return !IsBlank(c); }))
                line.push_back(ReadEegCell(cell));
            cellStart = cellEnd + 1;
        }
        if (!line.empty()) {
            table.trials = static_cast<int>(line.size());
            table.cells.push_back(std::move(line));
        }
        // When no LF is left, lineEnd is the text's size, and this step moves past it and ends the
        // loop.
        lineStart = lineEnd + 1;
    }
    table.samples = static_cast<int>(table.cells.size());
    return table;
}

QByteArray EegTableText(const std::vector<std::vector<double>>& cells, int samples, int trials)
{
    QByteArray text;
    samples = std::min(samples, static_cast<int>(cells.size()));
    for (int n = 0; n < samples; ++n) {
        const std::vector<double>& line = cells[static_cast<std::size_t>(n)];
        for (int k = 0; k < trials; ++k) {
            if (k > 0)
                text += '\t';
            const double v = k < static_cast<int>(line.size()) ? line[static_cast<std::size_t>(k)] : 0.0;
            // Writes the shortest digits that read back as the same double, so saving does not
            // round the values.
            text += QByteArray::number(v, 'g', QLocale::FloatingPointShortest);
        }
        text += "\r\n";
    }
    return text;
}

std::vector<double> AverageEegTrials(const EegTable& table, int trial, int* divisor)
{
    std::vector<double> mean(static_cast<std::size_t>(table.samples), 0.0);
    // Trial 0 stands for all trials, so column 0 alone cannot be asked for here; EegTrialValues
    // does return it.
    const int count = trial != 0 ? 1 : table.trials;
    if (divisor)
        *divisor = count;
    if (count <= 0)
        return mean;
    for (int n = 0; n < table.samples; ++n) {
        double sum = 0.0;
        if (trial != 0) {
            sum = table.Cell(n, trial);
        } else {
            // The divisor stays the table's trial count even for a shorter line: cells 2 and 4 in
            // a table of 4 trials give 6 / 4 = 1.5. Cells beyond the trial count are left out.
            for (int k = 0; k < table.trials; ++k)
                sum += table.Cell(n, k);
        }
        mean[static_cast<std::size_t>(n)] = sum / count;
    }
    return mean;
}

std::vector<double> EegTrialValues(const EegTable& table, int trial)
{
    std::vector<double> values(static_cast<std::size_t>(table.samples), 0.0);
    for (int n = 0; n < table.samples; ++n)
        values[static_cast<std::size_t>(n)] = table.Cell(n, trial);
    return values;
}

namespace {

// Averages first and scales after: channels of 10 and 20 microvolts give 15 x 400 = 6000. A
// channel too short for sample n adds 0 but still counts in the divisor.
int16_t ChannelSample(const std::vector<std::vector<double>>& channels, int n)
{
    if (channels.empty())
        return 0;
    double sum = 0.0;
    for (const std::vector<double>& c : channels)
        sum += n < static_cast<int>(c.size()) ? c[static_cast<std::size_t>(n)] : 0.0;
    const double v = std::trunc(sum / static_cast<double>(channels.size()) * kSoundScale);
    // Only NaN differs from itself. It would pass through std::clamp unchanged, and converting it
    // to an integer is undefined.
    if (!(v == v))
        return 0;
    return static_cast<int16_t>(std::clamp(v, double(std::numeric_limits<int16_t>::min()),
                                           double(std::numeric_limits<int16_t>::max())));
}

} // namespace

std::vector<int16_t> EegSoundSamples(const std::vector<std::vector<double>>& left,
                                     const std::vector<std::vector<double>>* right, int samples)
{
    const int channels = right ? 2 : 1;
    // A negative count is held to 0 here, since its conversion to size_t would ask for an enormous
    // vector.
    std::vector<int16_t> sound(static_cast<std::size_t>(std::max(samples, 0)) * channels, 0);
    for (int n = 0; n < samples; ++n) {
        sound[static_cast<std::size_t>(n) * channels] = ChannelSample(left, n);
        if (right)
            sound[static_cast<std::size_t>(n) * 2 + 1] = ChannelSample(*right, n);
    }
    return sound;
}

EegFolderScan ScanEegFolder(const QString& folder, const QString& extension,
                            const std::function<bool()>& cancelled)
{
    EegFolderScan scan;
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                                    QDir::Name | QDir::IgnoreCase);
    const QString ending = QLatin1Char('.') + extension.toLower();
    for (const QFileInfo& entry : entries) {
        if (cancelled && cancelled()) {
            scan.cancelled = true;
            // The names gathered so far are returned with the flag set, so a caller must check
            // cancelled before taking the list as complete.
            return scan;
        }
        const QString name = entry.fileName();
        const QString lower = name.toLower();
        const bool match = extension.isEmpty() ? !lower.contains(QLatin1Char('.')) : lower.endsWith(ending);
        if (!match)
            continue;
        scan.names.append(name);
        // The limit counts matching names, not the entries looked at.
        if (scan.names.size() >= kMaxFiles)
            break;
    }
    return scan;
}

} // namespace eeg
