#pragma once
// The workbooks of sampled measurements. The sample workbook has one row per sampled row; the
// contour workbook takes the rows in pairs (start and end of a contour) and writes one row of
// differences, glissando rate and contour class per pair whose two Fo values are set.
//
// The writers take the sampled rows as a plain table: the names of its columns and its rows of
// cells (texts as the sampler keeps them). The columns are found by the names of
// SampleTableColumns(), in any order; a column the table lacks reads as empty (0 for numbers).
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace qv {
class CExcelDispatch;
class CExcelWorksheet;
} // namespace qv

// Names of the columns of a sampled row, in record order: rank (from 0), time text, type text,
// sample index, duration text, Fo (Hz, or tenths of a semitone), intensity (dB), and the raw codes of
// the four instrument channels.
const QStringList& SampleTableColumns();

// What the writers take besides the table.
struct SampleWorkbookOptions {
    // Empty: the workbook is left in the dispatch for the user to see. Otherwise it is saved under
    // this name (".xls" is written as ".xlsx") and dropped.
    QString targetPath;
    // The sampling mode is Contours: the contour workbook is written.
    bool contours = false;
    // Fo values are tenths of a semitone.
    bool foSemitones = false;
    // Unit and spans of each instrument channel: a raw value v is shown as
    // v x physical span / digital span.
    std::array<QString, 4> auxUnit;
    std::array<double, 4> auxPhysicalSpan{1, 1, 1, 1};
    std::array<double, 4> auxDigitalSpan{1, 1, 1, 1};
    // The channels the sound has. All four keep their columns (H to K of the sample workbook, N to Q
    // of the contour workbook); a channel the sound lacks (not present, or a digital span of 0) gets
    // empty cells.
    std::array<bool, 4> auxPresent{true, true, true, true};
    // The glissando constant K (the glissando threshold is K / (100 t^2) semitones per second).
    int glissandoConstant = 16;
    // The target is replaced without asking (the user has already agreed in a save dialog).
    bool replaceWithoutAsking = false;
};

enum class SampleWorkbookStatus {
    Open,        // no target: the workbook waits in the dispatch for the user
    Saved,       // written under writtenPath
    NotReplaced, // the target exists and the user chose to keep it: nothing was written
    SaveFailed,  // the file could not be written (the user was told); an existing file is intact
};

struct SampleWorkbookResult {
    SampleWorkbookStatus status = SampleWorkbookStatus::Open;
    int rows = 0;        // data rows written
    QString writtenPath; // the file written (".xlsx" for a ".xls" request)
    QString error;
};

// Most rows one workbook takes; with more, "Table limit reached!" says so and the first ones are used.
constexpr int kSampleWorkbookRowLimit = 32767;

// Writes the sample workbook (or, with options.contours, the contour workbook) into a new workbook
// of excel, then leaves it there or saves it as options.targetPath says. An existing target is
// replaced only when the user agrees; a failed save is reported in a message box.
SampleWorkbookResult WriteSamplesWorkbook(qv::CExcelDispatch& excel, const QStringList& columns,
                                          const std::vector<std::vector<QString>>& rows,
                                          const SampleWorkbookOptions& options);
// The same, always the contour workbook.
SampleWorkbookResult WriteContourWorkbook(qv::CExcelDispatch& excel, const QStringList& columns,
                                          const std::vector<std::vector<QString>>& rows,
                                          const SampleWorkbookOptions& options);

// The sheets themselves: headers in row 1, data from row 3, formats and fills. They return the
// number of data rows written; rows beyond kSampleWorkbookRowLimit are not used.
// A time or duration as the document writes it ("1.250 s", "0.100", or the clock forms "1:02.50" and
// "1:02:03.25") as a plain number of seconds ("62.500"), so that the workbook holds numbers a
// spreadsheet computes with; a text that is no time is given back as it stands.
QString SecondsCellText(const QString& text);

int FillSampleSheet(qv::CExcelWorksheet& sheet, const QStringList& columns,
                    const std::vector<std::vector<QString>>& rows, const SampleWorkbookOptions& options);
int FillContourSheet(qv::CExcelWorksheet& sheet, const QStringList& columns,
                     const std::vector<std::vector<QString>>& rows, const SampleWorkbookOptions& options);

// Glissando of a contour of t seconds from Fo a to Fo b (Hz): the interval in tenths of a semitone,
// absolute, over 10 t gives the rate in semitones per second; the threshold is K / (100 t^2); both
// truncated. Returns 1 when the rate reaches the threshold. A duration of 0 or less, or an Fo of 0,
// gives rate and threshold 0 and no glissando.
int ComputeSampleGlissando(double t, int a, int b, int glissandoConstant, int& glissando, int& threshold);

// A Fo in tenths of a semitone as semitones with one decimal, sign kept (-5 gives "-0.5").
QString SemitoneTenthsText(int tenths);
