/*
 * Turns the labelled items of each data file into fixed-size matrices of spectrum levels, collects
 * them in one run over several files, and then writes that run out as bytes or as sheet cells. The
 * pattern sizes are computed once from the sampling rate and must stay the same for building and
 * for output, since the file header and the row limit take them from the parameters and not from
 * the items. The three byte builders walk the item list in the same order, so record k describes
 * the same contour in each file. An empty byte array from a builder means refusal; a run without
 * items still gives a header.
 */
#include "annotation/contour_training.h"

#include <QSaveFile>
#include <algorithm>
#include <cmath>

#include "platform/excel_dispatch.h"

ContourPatternParams ComputeContourPatternParams(uint32_t rate)
{
    ContourPatternParams p;
    if (rate == 0)
        return p;
    p.binWidthHz = double(rate) / double(kShortWindow);
    // At 16000 Hz a bin is 7.8125 Hz wide and 1200 / 7.8125 = 153.6 gives 153 bins; the cap of 200
    // takes hold at 12288 Hz and below.
    p.verSize = std::min(200, int(std::trunc(1200.0 / p.binWidthHz)));
    const int64_t t = int64_t(rate) * 2500 / 2048000;
    // Halving and doubling t forces an odd count: at 16000 Hz t is 19, giving 1 + 2 * 9 = 19
    // steps; at 22050 Hz t is 26, giving 27, cut to 25.
    p.horSize = int(std::min<int64_t>(25, 1 + 2 * (t / 2)));
    p.columnStepMs = double(kPatternSpanMs) / double(p.horSize);
    return p;
}

// Exact, case-sensitive match. Two labels share code 6, so ContourClassText cannot give back
// "C2#": it comes out as " Cfap ".
int ContourClassCode(const QString& label)
{
    static const struct {
        const char16_t* label;
        int code;
    } kCodes[] = {{u"Cdec", 1}, {u"Cint", 2}, {u"Cris", 3}, {u"Ccom", 4},
                  {u"Cfal", 5}, {u"C2#", 6},  {u"Cfap", 6}, {u"Cneu", 7}};
    for (const auto& c : kCodes) {
        if (label == QStringView(c.label))
            return c.code;
    }
    return 0;
}

QString ContourClassText(int code)
{
    static const char* const kTexts[8] = {"",       " Cdec ", " Cint ", " Cris ",
                                          " Ccom ", " Cfal ", " Cfap ", " Cneu "};
    return code >= 1 && code <= 7 ? QString::fromLatin1(kTexts[code]) : QString();
}

void BuildContourPatterns(const ContourPatternSource& source, const ContourPatternParams& params,
                          ContourTrainingRun& run)
{
    if (source.items.empty() || params.horSize <= 0 || params.verSize <= 0 || source.rate == 0)
        return;
    SENTENCECONTOUR sentence;
    sentence.DataFile = source.path;
    sentence.SentenceText = source.sentenceText;
    const int slash = int(source.path.lastIndexOf(u'/'));
    const QString fileName = source.path.mid(slash + 1);
    QString names;
    // Whole samples between two time steps, rounded down: at 16000 Hz with 19 steps, 4000000 /
    // 19000 gives 210.
    const int64_t step = int64_t(source.rate) * kPatternSpanMs / (int64_t(params.horSize) * 1000);
    const size_t count = source.items.size();
    for (size_t i = 0; i < count; ++i) {
        const SEGMENTITEM& item = source.items[i];
        CONTOURITEM c;
        c.FileName = fileName;
        c.ContourName = item.Name;
        c.ClassCode = ContourClassCode(item.Name);
        c.StartSample = item.StartSampleIndex;
        c.EndSample = item.EndSampleIndex;
        // Keeps the item's own position, because i moves on when a "Ccom" absorbs its successor.
        const size_t index = i;
        if (item.Name == QStringLiteral("Ccom") && i + 1 < count) {
            c.EndSample = source.items[i + 1].EndSampleIndex;
            ++i; // the following item is part of this one
        }
        // Tested after the skip above, so a "Ccom" that absorbs the file's final item counts as
        // the last one itself.
        const bool lastItem = i + 1 == count;
        const uint32_t s0 = uint32_t(c.StartSample), s1 = uint32_t(c.EndSample);
        // The sum is formed in 64 bits so that two large sample positions cannot wrap before the
        // halving.
        const uint32_t mid = uint32_t((uint64_t(s0) + s1) / 2);
        // Both Fo fields get the one value at the midpoint of the span, which for a merged "Ccom"
        // runs to the end of the absorbed item; without a Fo source they are 0.
        c.FZero1 = c.FZero2 = source.foAt ? source.foAt(mid) : 0;
        c.BinWidthHz = params.binWidthHz;
        c.ColumnStepMs = params.columnStepMs;
        c.HorSize = params.horSize;
        c.VerSize = params.verSize;
        c.Pattern.assign(size_t(params.horSize) * size_t(params.verSize), 0);
        if (c.ClassCode != 0 || lastItem) {
            for (int k = 0; k < params.horSize; ++k) {
                const int64_t p = int64_t(s0) + int64_t(k) * step;
                // A contour shorter than the pattern span leaves its later time steps at 0; a step
                // falling exactly on the end sample is still read.
                if (p < int64_t(s0) || p > int64_t(s1) || !source.spectrumAt)
                    continue;
                const std::vector<int> levels = source.spectrumAt(uint32_t(p));
                for (int n = 0; n < params.verSize; ++n) {
                    // Bins below 70 Hz stay 0: with 7.8125 Hz bins, n = 8 (62.5 Hz) is skipped and
                    // n = 9 (70.3 Hz) is the first one kept. Bins the spectrum does not supply
                    // stay 0 as well.
                    if (double(n) * params.binWidthHz < 70.0 || size_t(n) >= levels.size())
                        continue;
                    c.Pattern[size_t(k) * size_t(params.verSize) + size_t(n)] =
                        std::max(0, levels[size_t(n)]);
                }
            }
            if (lastItem) {
                for (int n = 0; n < params.verSize; ++n)
                    c.Pattern[size_t(params.horSize - 1) * size_t(params.verSize) + size_t(n)] = 255;
            }
        }
        if (c.ClassCode != 0) {
            names += item.Name + u' ';
            // Codes sit at the item's position in the file, so unclassified and absorbed items
            // leave zero gaps. Items from position 20 on get no code here but still enter
            // run.items.
            if (index < size_t(kSentenceCodes))
                sentence.ClassCodes[index] = c.ClassCode;
            run.items.push_back(std::move(c));
        }
    }
    run.contourNames.push_back(names);
    run.sentences.push_back(sentence);
}

namespace {

// Low byte first. Bits above the sixteenth are dropped, so callers check the range beforehand.
void PutWord(QByteArray& bytes, uint32_t value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

bool CountFits(size_t n, QString* error)
{
    if (n <= 0xFFFF)
        return true;
    if (error)
        *error = QStringLiteral("%1 contour items: the training files hold at most 65535.").arg(n);
    return false;
}

uint32_t SampleMs(int sample, uint32_t rate)
{
    // The product needs 64 bits: in 32 bits it would wrap beyond 4294967 samples, about 97 s at
    // 44100 Hz. A negative sample turns into a huge time, which the Fo file's range check then
    // refuses.
    return rate == 0 ? 0 : uint32_t(uint64_t(uint32_t(sample)) * 1000 / rate);
}

} // namespace

QByteArray BuildPatternFileBytes(const std::vector<CONTOURITEM>& items, const ContourPatternParams& params,
                                 QString* error)
{
    if (!CountFits(items.size(), error))
        return {};
    QByteArray bytes;
    const size_t cells = size_t(params.horSize) * size_t(params.verSize);
    bytes.reserve(qsizetype(6 + items.size() * cells));
    PutWord(bytes, uint32_t(items.size()));
    PutWord(bytes, uint32_t(params.horSize));
    PutWord(bytes, uint32_t(params.verSize));
    for (const CONTOURITEM& item : items) {
        // Each record has exactly the cell count announced in the header: a shorter pattern is
        // padded with zeros, a longer one cut. One byte is stored per cell, the low eight bits of
        // the level.
        for (size_t k = 0; k < cells; ++k)
            bytes.append(char(k < item.Pattern.size() ? item.Pattern[k] & 0xFF : 0));
    }
    return bytes;
}

QByteArray BuildClassFileBytes(const std::vector<CONTOURITEM>& items, QString* error)
{
    if (!CountFits(items.size(), error))
        return {};
    QByteArray bytes;
    PutWord(bytes, uint32_t(items.size()));
    for (const CONTOURITEM& item : items)
        bytes.append(char(item.ClassCode & 0xFF));
    return bytes;
}

QByteArray BuildFZeroFileBytes(const std::vector<CONTOURITEM>& items, uint32_t rate, QString* error)
{
    if (!CountFits(items.size(), error))
        return {};
    QByteArray bytes;
    PutWord(bytes, uint32_t(items.size()));
    PutWord(bytes, 2);
    PutWord(bytes, 2);
    for (size_t k = 0; k < items.size(); ++k) {
        const CONTOURITEM& item = items[k];
        const uint32_t t0 = SampleMs(item.StartSample, rate), t1 = SampleMs(item.EndSample, rate);
        // The unsigned casts let one comparison catch negative Fo values too. A single item out of
        // range refuses the whole file, and the bytes gathered so far are discarded.
        if (t0 > 0xFFFF || t1 > 0xFFFF || uint32_t(item.FZero1) > 0xFFFF || uint32_t(item.FZero2) > 0xFFFF) {
            if (error)
                *error = QStringLiteral("Contour %1 of %2 lies beyond 65.535 s or its Fo is out of range: "
                                        "the FZero file holds 16-bit values.")
                             .arg(item.ContourName, item.FileName);
            return {};
        }
        PutWord(bytes, t0);
        PutWord(bytes, t1);
        PutWord(bytes, uint32_t(item.FZero1));
        PutWord(bytes, uint32_t(item.FZero2));
    }
    // Three zero words close the file, so n items take 6 + 8n + 6 bytes, for instance 36 for
    // three.
    for (int k = 0; k < 3; ++k)
        PutWord(bytes, 0);
    return bytes;
}

bool WriteTrainingFile(const QString& path, const QByteArray& bytes, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        // The error text is read before cancelWriting, which replaces it with its own message.
        error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

void WriteContourSummary(qv::CExcelWorksheet& sheet, const ContourTrainingRun& run)
{
    static const char* const kHeaders[4] = {"FileName", "Sentence text", "Nb contours", "Contours"};
    for (int c = 0; c < 4; ++c)
        sheet.PutValue(1, c + 1, QString::fromLatin1(kHeaders[c]));
    for (size_t j = 0; j < run.sentences.size(); ++j) {
        const SENTENCECONTOUR& s = run.sentences[j];
        const int row = int(j) + 2;
        sheet.PutValue(row, 1, s.DataFile.mid(s.DataFile.lastIndexOf(u'/') + 1));
        sheet.PutValue(row, 2, s.SentenceText);
        int n = 0;
        for (int code : s.ClassCodes) {
            // Skipping the gaps closes up the texts from column 4 on; the count is known only
            // after the loop, hence column 3 is written last.
            if (code == 0)
                continue;
            sheet.PutValue(row, 4 + n, ContourClassText(code));
            ++n;
        }
        sheet.PutValue(row, 3, QString::number(n) + u' ');
    }
    FormatTransferredTable(sheet, int(run.sentences.size()) + 8, 28);
}

bool WritePatternTable(qv::CExcelWorksheet& sheet, const std::vector<CONTOURITEM>& items,
                       const ContourPatternParams& params, uint32_t rate)
{
    static const char* const kHeaders[12] = {"FileName",   "Contour",   "Class",     "Time1 [s]",
                                             "Time2 [s]",  "Freq [Hz]", "Freq [Hz]", "Resol [Hz]",
                                             "Resol [ms]", "HorSize",   "VerSize",   "Time [ms]"};
    for (int c = 0; c < 12; ++c)
        sheet.PutValue(1, c + 1, QString::fromLatin1(kHeaders[c]));
    for (int n = 0; n < params.verSize; ++n)
        sheet.PutValue(1, 13 + n, QStringLiteral(" %1 Hz ").arg(uint32_t(std::trunc(n * params.binWidthHz))));
    // Counted in 64 bits, with 8 rows to spare: at 19 time steps 55187 items still fit, and 55188
    // need 1048580 rows and are refused.
    const uint64_t rows = uint64_t(items.size()) * uint64_t(std::max(0, params.horSize)) + 8;
    if (rows > 1048576)
        return false;
    // Prints thousandths with three padded decimals, so 2050 reads "2.050" and not "2.50". It also
    // serves the two resolutions, scaled by 1000 first: 7.8125 Hz reads "7.812".
    auto seconds = [](uint32_t ms) {
        return QStringLiteral("%1.%2").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
    };
    int row = 2;
    for (const CONTOURITEM& item : items) {
        sheet.PutValue(row, 1, item.FileName);
        sheet.PutValue(row, 2, item.ContourName);
        sheet.PutValue(row, 3, QString::number(item.ClassCode));
        sheet.PutValue(row, 4, seconds(SampleMs(item.StartSample, rate)));
        sheet.PutValue(row, 5, seconds(SampleMs(item.EndSample, rate)));
        sheet.PutValue(row, 6, QString::number(uint32_t(item.FZero1)) + u' ');
        sheet.PutValue(row, 7, QString::number(uint32_t(item.FZero2)) + u' ');
        sheet.PutValue(row, 8, seconds(uint32_t(std::trunc(item.BinWidthHz * 1000))));
        sheet.PutValue(row, 9, seconds(uint32_t(std::trunc(item.ColumnStepMs * 1000))));
        sheet.PutValue(row, 10, QString::number(item.HorSize) + u' ');
        sheet.PutValue(row, 11, QString::number(item.VerSize) + u' ');
        // The item's descriptive cells stand on its first row only; the rows below carry just the
        // time offset and the levels.
        for (int k = 0; k < item.HorSize; ++k) {
            sheet.PutValue(row + k, 12, QString::number(int(std::trunc(k * item.ColumnStepMs))));
            for (int n = 0; n < item.VerSize; ++n) {
                const size_t at = size_t(k) * size_t(item.VerSize) + size_t(n);
                if (at < item.Pattern.size())
                    sheet.PutValue(row + k, 13 + n, QString::number(item.Pattern[at]) + u' ');
            }
        }
        row += item.HorSize;
    }
    FormatTransferredTable(sheet, int(rows), params.verSize + 12);
    return true;
}

void FormatTransferredTable(qv::CExcelWorksheet& sheet, int rows, int columns)
{
    (void)rows;
    // At least one column, so that the ranges below stay valid for a column count of 0.
    const int last = std::max(1, columns);
    sheet.SetBold({1, 1, 1, last}, true);
    sheet.SetColumnHorizontalAlignment(1, last, qv::ExcelAlign::Left);
    sheet.AutoFitColumns(1, last);
}
