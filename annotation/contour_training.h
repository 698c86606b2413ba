#pragma once
// Training data for a contour classifier: for each contour item of a data file whose label names one
// of seven classes, the short-time spectrum over 250 ms from the contour's start (HorSize time steps
// of VerSize bins up to about 1200 Hz), its class code and its Fo; a summary per file; and the three
// binary training files (patterns, class codes, times and Fo), little-endian.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "annotation/segment_item.h"

namespace qv {
class CExcelWorksheet;
}

// Sizes of the patterns for a sampling rate.
struct ContourPatternParams {
    double binWidthHz = 0;   // rate / 2048
    int verSize = 0;         // bins from 0 Hz, at most 200
    int horSize = 0;         // odd number of time steps, at most 25
    double columnStepMs = 0; // 250 / horSize
};
ContourPatternParams ComputeContourPatternParams(uint32_t rate);

// Class code of a label, 0 for a label outside the seven classes.
int ContourClassCode(const QString& label);
// The summary text of a class code (" Cdec ", ...), empty for 0 or an unknown code.
QString ContourClassText(int code);

constexpr int kShortWindow = 2048;
constexpr int kPatternSpanMs = 250;
constexpr int kSentenceCodes = 20;

struct CONTOURITEM {
    QString FileName;
    QString ContourName;
    int ClassCode = 0;
    int StartSample = 0;
    int EndSample = 0;
    int FZero1 = 0;
    int FZero2 = 0;
    double BinWidthHz = 0;
    double ColumnStepMs = 0;
    int HorSize = 0;
    int VerSize = 0;
    std::vector<int> Pattern; // HorSize x VerSize, time step major
};

struct SENTENCECONTOUR {
    QString DataFile;
    QString SentenceText;
    std::array<int, kSentenceCodes> ClassCodes{};
};

// What one data file gives: its contour items in stored order, the text of its third layer's first
// segment, and the sound's measures.
struct ContourPatternSource {
    QString path;
    std::vector<SEGMENTITEM> items;
    QString sentenceText;
    uint32_t rate = 0;
    // Levels (dB) of the short spectrum at a sample position, one per bin from 0 Hz.
    std::function<std::vector<int>(uint32_t position)> spectrumAt;
    // Fo (Hz) at a sample position.
    std::function<int(uint32_t position)> foAt;
};

struct ContourTrainingRun {
    std::vector<CONTOURITEM> items;
    std::vector<SENTENCECONTOUR> sentences;
    std::vector<QString> contourNames; // per file, the retained labels each followed by a blank
};

// Appends the patterns of one data file to run (nothing for a file without contour items). A "Ccom"
// item spans the following item too, which gives no item of its own; a "Ccom" item that is the last
// of its file keeps its own end. The time step of the file's last item reads 255 in every bin.
void BuildContourPatterns(const ContourPatternSource& source, const ContourPatternParams& params,
                          ContourTrainingRun& run);

// The three files. Counts, sizes and times are 16-bit fields: a run of more than 65,535 items, or a
// time beyond 65,535 ms, is refused with the reason (nothing written). Each file is written under a
// temporary name that replaces the target only when complete.
QByteArray BuildPatternFileBytes(const std::vector<CONTOURITEM>& items, const ContourPatternParams& params,
                                 QString* error = nullptr);
QByteArray BuildClassFileBytes(const std::vector<CONTOURITEM>& items, QString* error = nullptr);
QByteArray BuildFZeroFileBytes(const std::vector<CONTOURITEM>& items, uint32_t rate,
                               QString* error = nullptr);
bool WriteTrainingFile(const QString& path, const QByteArray& bytes, QString& error);

// The summary sheet: "FileName", "Sentence text", "Nb contours", "Contours", then one row per file.
void WriteContourSummary(qv::CExcelWorksheet& sheet, const ContourTrainingRun& run);
// The pattern table: header with one column per bin, then HorSize rows per item. False (nothing
// written past the header) when the table would pass the sheet's 1,048,576 rows.
bool WritePatternTable(qv::CExcelWorksheet& sheet, const std::vector<CONTOURITEM>& items,
                       const ContourPatternParams& params, uint32_t rate);
// The look of a transferred table of `rows` x `columns`: header row bold and centred, columns centred
// and fitted.
void FormatTransferredTable(qv::CExcelWorksheet& sheet, int rows, int columns);
