#pragma once
// EEG recordings kept as text: one file per electrode, each a table of samples (lines) by trials
// (tab-separated cells) in microvolts, all taken from one folder. The folder scan, the table reader,
// the trial average and the 16-bit display sound made from the averaged channels.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace eeg {

// Limits of one table: samples (lines) and trials (cells of a line).
constexpr int kMaxSamples = 32000;
constexpr int kMaxTrials = 256;
// Files of one folder; entries beyond are ignored.
constexpr int kMaxFiles = 256;
// A file larger than this is not one of these tables and is not read.
constexpr qint64 kMaxFileBytes = qint64(256) << 20;
// Display sound: a microvolt value times this factor becomes the 16-bit sample.
constexpr double kSoundScale = 400.0;

// One parsed table. cells[n] holds the cells of sample n (a line may have fewer or more cells than
// the trial count; a missing cell reads 0).
struct EegTable {
    int samples = 0;
    int trials = 0; // cells of the last line
    std::vector<std::vector<double>> cells;

    double Cell(int sample, int trial) const;
};

// A cell's number, read like the C run time's wtof: leading blanks, optional sign, digits, optional
// point and fraction, optional exponent; text that is not a number, and a number out of range, read 0.
double ReadEegCell(QByteArrayView cell);

// The table of a file's bytes, taken as 8-bit text up to the first NUL. Lines end at LF, cells at
// TAB; empty lines and empty (or blank) cells are skipped. At most kMaxSamples lines and kMaxTrials
// cells per line are kept.
EegTable ParseEegTable(const QByteArray& bytes);

// The text of a table: each sample's first `trials` cells separated by TAB, each line ended by CR LF.
QByteArray EegTableText(const std::vector<std::vector<double>>& cells, int samples, int trials);

// Mean of each sample over the trials: all trials (divisor = trial count), or the single column
// `trial` when it is not 0 (divisor 1). `divisor` receives the divisor used.
std::vector<double> AverageEegTrials(const EegTable& table, int trial, int* divisor = nullptr);

// The values of one trial column, one per sample.
std::vector<double> EegTrialValues(const EegTable& table, int trial);

// The display sound of the averaged channels: for each sample the mean over the channels given,
// times kSoundScale, truncated toward zero and held to the 16-bit range. With no channel every
// sample is 0. `samples` frames; two channels interleaved when `right` is given.
std::vector<int16_t> EegSoundSamples(const std::vector<std::vector<double>>& left,
                                     const std::vector<std::vector<double>>* right, int samples);

// The result of scanning a folder.
struct EegFolderScan {
    QStringList names; // names without folder, at most kMaxFiles
    bool cancelled = false;
};

// Lists the entries of `folder` whose name ends with "." + extension, without regard to case
// (subfolders so named are listed too), in name order. With an empty extension, the entries without
// a dot. `cancelled` is polled between entries.
EegFolderScan ScanEegFolder(const QString& folder, const QString& extension,
                            const std::function<bool()>& cancelled = {});

} // namespace eeg
