/*
 * Writes contour items to Excel worksheets in three layouts: chains of joined contours with the
 * layer texts under them, a flat table with one row per item, and a check table of values against
 * sentence means. ExportContourMeasurements walks the chains and calls PutContourMeasurementRows
 * for each item, sharing one ContourMeasurementState that holds the room left and where each
 * layer's scan resumes. The check table takes two steps: RelabelForCheckTable builds records and
 * new labels, and WriteCheckTable prints them. Put counts rows and columns from 0, whereas Rect
 * and PutValue count from 1.
 */
#include "annotation/contour_sheets.h"

#include <algorithm>
#include <cmath>

#include "annotation/contour_measures.h"
#include "layers/table_item.h"
#include "platform/excel_dispatch.h"

namespace {

using qv::CExcelWorksheet;
using qv::ExcelAlign;
using qv::ExcelRange;

// Whole milliseconds of a sample position, as the sheets write times.
uint32_t SampleMs(uint32_t sample, uint32_t rate)
{
    // The product is formed in 64 bits because sample x 1000 passes 32 bits beyond 4294967
    // samples, about 195 s at 22050 Hz. The division truncates; a rate of 0 gives 0.
    return rate == 0 ? 0 : uint32_t(uint64_t(sample) * 1000 / rate);
}

// "%u.%.03u": seconds and three digits of milliseconds.
QString SecondsText(uint32_t ms)
{
    // The padding keeps the fraction right: 62005 ms becomes 62.005, not 62.5.
    return QStringLiteral("%1.%2").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString UnsignedBlank(int32_t v)
{
    return QString::number(uint32_t(v)) + u' ';
}

// For differences, which may be negative and keep their sign here; UnsignedBlank would print -1 as
// 4294967295.
QString SignedBlank(int64_t v)
{
    return QString::number(v) + u' ';
}

QString LevelText(int32_t level, bool spectro)
{
    return QString::number(level) + (spectro ? QStringLiteral(" S") : QStringLiteral(" "));
}

// Sheet cell of array row r and array column c (both from 0).
void Put(CExcelWorksheet& sheet, int r, int c, const QString& text)
{
    sheet.PutValue(r + 1, c + 1, text);
}

// Samples of a layer time text: trunc(seconds x rate).
int64_t TimeSamples(const QString& text, uint32_t rate)
{
    return int64_t(TimeToSample(ReadTimeText(text), rate));
}

// Takes sheet rows and columns, counted from 1. A last row or column before the first is raised to
// it, so the range covers at least one cell.
ExcelRange Rect(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    return ExcelRange{firstRow, firstColumn, std::max(firstRow, lastRow), std::max(firstColumn, lastColumn)};
}

} // namespace

// Writes one item as a start row and an end row, then the texts of the layer segments it touches.
// The duration, fmax and fmin come from the caller because they describe the chain so far, not
// this item alone. The same state must be passed through a whole export, with items and layer
// segments in time order, since each layer's scan only moves forward. False means the two rows do
// not fit and nothing was written.
bool PutContourMeasurementRows(CExcelWorksheet& sheet, ContourMeasurementState& state,
                               const ContourMeasurementInput& input, const SEGMENTITEM& item, int row,
                               int firstColumn, int chainNumber, int durationSamples, int fmax, int fmin)
{
    if (row < 0 || row + 1 >= state.arrayRows)
        return false;
    const int c = firstColumn;
    const uint32_t rate = input.rate;
    const QString name = QStringLiteral("  ") + item.Name + u' ';
    const QString chain = QString::number(uint32_t(chainNumber)) + u' ';
    const bool spectro = item.SpectroIntensity != 0;
    for (int r = row; r <= row + 1; ++r) {
        Put(sheet, r, c + 0, input.fileText);
        Put(sheet, r, c + 1, name);
        Put(sheet, r, c + 2, chain);
    }
    Put(sheet, row, c + 3, SecondsText(SampleMs(uint32_t(item.StartSampleIndex), rate)));
    Put(sheet, row + 1, c + 3, SecondsText(SampleMs(uint32_t(item.EndSampleIndex), rate)));
    Put(sheet, row, c + 4, UnsignedBlank(item.StartValue));
    Put(sheet, row + 1, c + 4, UnsignedBlank(item.EndValue));
    Put(sheet, row, c + 5, LevelText(item.StartIntensity, spectro));
    Put(sheet, row + 1, c + 5, LevelText(item.EndIntensity, spectro));
    Put(sheet, row, c + 6, UnsignedBlank(int32_t(SampleMs(uint32_t(durationSamples), rate))));
    Put(sheet, row, c + 7, UnsignedBlank(fmin));
    Put(sheet, row, c + 8, UnsignedBlank(fmax));
    Put(sheet, row, c + 9, SignedBlank(int64_t(fmax) - fmin));

    // Items with the emphatic or hesitation label do not move the layer scan on, so the contour
    // after them can still collect the same segments. An empty role text matches no item.
    const bool reserved = (!input.roleEmphatic.isEmpty() && item.Name == input.roleEmphatic) ||
                          (!input.roleHesitation.isEmpty() && item.Name == input.roleHesitation);
    // Without layers the contour columns alone make a complete result.
    if (!input.layers)
        return true;
    // Segments are widened by 50 ms on both sides before the comparison. At a rate of 20000, t is
    // 1000, so a segment starting at sample 15000 has S = 14000 and still touches a contour that
    // ends at 14000.
    const int64_t t = rate / 20;
    const int64_t c0 = uint32_t(item.StartSampleIndex);
    const int64_t d0 = uint32_t(item.EndSampleIndex);
    for (int k = 0; k < kMeasurementLayers; ++k) {
        const CLayerTable& table = (*input.layers)[k];
        QString collected, running;
        for (int s = std::max(0, state.scanStart[size_t(k)]); s < table.GetSize(); ++s) {
            const TABLEITEM& seg = table.GetAt(s);
            const int64_t S = TimeSamples(seg.start, rate) - t;
            const int64_t E = TimeSamples(seg.end, rate) + t;
            // The segment's start lies in the contour, or its end does, or it covers the contour
            // entirely.
            const bool overlaps = (c0 <= S && S <= d0) || (c0 <= E && E <= d0) || (S <= c0 && E >= d0);
            if (overlaps) {
                collected += seg.text + u' ';
                // The cell is rewritten with the longer text at each further segment, so it ends
                // up holding all those collected.
                Put(sheet, row, c + 10 + k, collected);
            }
            // With the French structure the second layer takes every segment scanned since the
            // previous stop, touching or not. This write comes after the one above and replaces it
            // in the same cell.
            if (input.frenchStructure && k == 1 && !reserved) {
                running += seg.text + u' ';
                Put(sheet, row, c + 10 + k, running);
            }
            // The first segment reaching the contour's end closes the scan, and the next contour
            // resumes behind it. When no segment reaches that far, scanStart stays and the next
            // contour scans the same segments again.
            if (E >= d0 && !reserved) {
                state.scanStart[size_t(k)] = s + 1;
                break;
            }
        }
    }
    return true;
}

// Lays out the items as numbered chains and formats the sheet afterwards, when the last row is
// known. A chain starts at an item with a non-zero Start and grows through later items that begin
// at the sample and Fo where the chain currently ends. Minimum, maximum and duration accumulate
// along the chain, so its last item carries the totals. An empty list leaves the sheet untouched.
ContourSheetResult ExportContourMeasurements(CExcelWorksheet& sheet, const ContourMeasurementInput& input)
{
    ContourSheetResult result;
    if (!input.items || input.items->empty())
        return result;
    const std::vector<SEGMENTITEM>& items = *input.items;
    // Bounding n here keeps 4 * n + 4 within int.
    int n = int(std::min<size_t>(items.size(), size_t(INT32_MAX / 8)));
    if (n >= kMeasurementItemWarn) {
        result.capped = true;
        // The limit only sizes arrayRows; the loop below still walks the full list and stops when
        // the rows run out.
        n = kMeasurementItemLimit;
    }
    ContourMeasurementState state;
    // Four rows per item, and the header rows on top: with 4 x n rows alone a document of one or two
    // items would find no room for its end rows.
    state.arrayRows = 4 * n + 4;

    static const char* const kHeaders[10] = {"File",      "Contour",   "Nb ",       "Time  [s]", "F0 [Hz]  ",
                                             "Int [dB] ", "Dur [ms] ", "Fmin [Hz]", "Fmax [Hz]", "Diff [Hz]"};
    for (int c = 0; c < 10; ++c)
        Put(sheet, 0, c, QString::fromLatin1(kHeaders[c]));
    for (int k = 0; k < kMeasurementLayers; ++k)
        Put(sheet, 0, 10 + k, input.layerShort[size_t(k)]);

    // Array row 3 is sheet row 4, which leaves two empty rows under the headers.
    int row = 3;
    int chain = 1;
    int fmin = 10000, fmax = 0;
    bool full = false;
    for (size_t i = 0; i < items.size() && !full; ++i) {
        const SEGMENTITEM& head = items[i];
        // Items with Start 0 never open a chain; they are written only when the inner loop links
        // them to one.
        if (head.Start == 0)
            continue;
        if (head.StartValue < 10000)
            fmin = head.StartValue;
        if (head.StartValue > 0)
            fmax = head.StartValue;
        fmin = std::min(fmin, head.EndValue);
        fmax = std::max(fmax, head.EndValue);
        if (!PutContourMeasurementRows(sheet, state, input, head, row, 0, chain,
                                       head.EndSampleIndex - head.StartSampleIndex, fmax, fmin)) {
            full = true;
            break;
        }
        // One step, not two: the next linked item writes its start row over this item's end row,
        // as both describe the same point. A head in rows 3 and 4 is followed by a link in rows 4
        // and 5.
        ++row;
        const int32_t chainStart = head.StartSampleIndex;
        int32_t lastEnd = head.EndSampleIndex;
        int32_t lastValue = head.EndValue;
        for (size_t j = i + 1; j < items.size(); ++j) {
            const SEGMENTITEM& next = items[j];
            // An item that does not join is passed over without ending the chain, so linked items
            // need not be neighbours in the list.
            if (next.StartSampleIndex != lastEnd || next.StartValue != lastValue)
                continue;
            // For 200 to 150 Hz followed by 150 to 180 Hz, the minimum stays 150 and the maximum
            // 200, so the difference column shows 50.
            fmin = std::min({fmin, next.StartValue, next.EndValue});
            fmax = std::max({fmax, next.StartValue, next.EndValue});
            // The duration runs from the chain's start, not from this item's. When no room is
            // left, only this loop ends; row still grows below, so the next head fails too and
            // ends the export.
            if (!PutContourMeasurementRows(sheet, state, input, next, row, 0, chain,
                                           next.EndSampleIndex - chainStart, fmax, fmin))
                break;
            ++row;
            if (row >= state.arrayRows)
                break;
            lastEnd = next.EndSampleIndex;
            lastValue = next.EndValue;
        }
        ++chain;
        // Row stands on the chain's last end row, so two steps leave one empty row: after a lone
        // item in rows 3 and 4 the next chain starts at 6.
        row += 2;
        fmin = 10000;
        fmax = 0;
    }

    // Formats: the last end row written is sheet row `last`.
    const int last = std::max(1, row - 1);
    sheet.SetBold(Rect(1, 4, 1, 4), true);
    sheet.SetHorizontalAlignment(Rect(1, 4, 1, 4), ExcelAlign::Left);
    sheet.SetBold(Rect(1, 1, last, 18), true);
    sheet.SetColumnHorizontalAlignment(1, 18, ExcelAlign::Center);
    // D1 keeps its own left alignment over the column's centring.
    sheet.SetHorizontalAlignment(Rect(1, 4, 1, 4), ExcelAlign::Left);
    sheet.AutoFitColumns(1, 18);
    // If no chain was written, row is still 3 and last is 2, so there are no data rows to format.
    if (last >= 3) {
        sheet.SetNumberFormat(Rect(3, 4, last, 4), QStringLiteral("0.000"));
        sheet.SetNumberFormat(Rect(3, 5, last, 7), QStringLiteral("0"));
    }
    for (int column : {2, 4, 6, 8, 10})
        sheet.SetInteriorColor(Rect(1, column, last, column), kContourSheetFill);
    for (int k = 0; k < kMeasurementLayers; ++k)
        sheet.SetInteriorColor(Rect(1, 11 + k, last, 11 + k), input.layerColor[size_t(k)]);
    result.rows = row - 2;
    return result;
}

// Semitones relative to 100 Hz, truncated toward zero: 200 Hz gives 12, 150 Hz gives 7, and 95 Hz
// (about -0.9) gives 0. A value without Fo leaves the cell empty, as it has no logarithm.
QString SemitoneCellText(int fo)
{
    if (fo <= 0)
        return QString();
    return QString::number(int(std::trunc(12.0 * std::log2(double(fo) / 100.0)))) + u' ';
}

// Writes one row per item in list order from sheet row 3, leaving row 2 empty. Beyond
// kContourTableLimit the table is cut and the result marked as capped. The text column is filled
// only when a layer table is given.
ContourSheetResult ExportContourTable(CExcelWorksheet& sheet, const std::vector<SEGMENTITEM>& items,
                                      const CLayerTable* layerTable, uint32_t rate, int glissandoConstant)
{
    ContourSheetResult result;
    if (items.empty())
        return result;
    static const char* const kHeaders[16] = {
        "Name  ",        "Width ",           "T 1 [s]  ",       "T 2 [s]  ", "F0 1 [Hz]",  "F0 2 [Hz]",
        "Duration [s]",  "Range [Hz]",       "F0 1 [ST]",       "F0 2 [ST]", "Int 1 [dB]", "Int 2 [dB]",
        "Diff Int [dB]", "Glissando [st/s]", "Glissando ratio", "Text"};
    for (int c = 0; c < 16; ++c)
        sheet.PutValue(1, c + 1, QString::fromLatin1(kHeaders[c]));
    int n = int(std::min<size_t>(items.size(), size_t(INT32_MAX)));
    if (n >= kContourTableLimit) {
        result.capped = true;
        n = kContourTableLimit;
    }
    for (int i = 0; i < n; ++i) {
        const SEGMENTITEM& it = items[size_t(i)];
        const int r = i + 3;
        sheet.SetInteriorColor(Rect(r, 1, r, 1), it.Color);
        sheet.SetInteriorColor(Rect(r, 2, r, 16), kContourSheetFill);
        for (int col : {3, 4, 7, 15, 16})
            sheet.SetNumberFormat(Rect(r, col, r, col), QStringLiteral("0.000"));
        sheet.SetNumberFormat(Rect(r, 5, r, 6), QStringLiteral("000"));
        sheet.SetHorizontalAlignment(Rect(r, 14, r, 14), ExcelAlign::Center);
        sheet.SetHorizontalAlignment(Rect(r, 16, r, 16), ExcelAlign::Center);

        const uint32_t s0 = uint32_t(it.StartSampleIndex), s1 = uint32_t(it.EndSampleIndex);
        const bool spectro = it.SpectroIntensity != 0;
        const int row = r - 1; // array row
        Put(sheet, row, 0, it.Name);
        Put(sheet, row, 1, QString::number(it.Width));
        Put(sheet, row, 2, SecondsText(SampleMs(s0, rate)));
        Put(sheet, row, 3, SecondsText(SampleMs(s1, rate)));
        Put(sheet, row, 4, UnsignedBlank(it.StartValue));
        Put(sheet, row, 5, UnsignedBlank(it.EndValue));
        Put(sheet, row, 6, SecondsText(SampleMs(s1 - s0, rate)));
        Put(sheet, row, 7, QString::number(int64_t(it.EndValue) - it.StartValue));
        Put(sheet, row, 8, SemitoneCellText(it.StartValue));
        Put(sheet, row, 9, SemitoneCellText(it.EndValue));
        Put(sheet, row, 10, LevelText(it.StartIntensity, spectro));
        Put(sheet, row, 11, LevelText(it.EndIntensity, spectro));
        Put(sheet, row, 12, SignedBlank(int64_t(it.EndIntensity) - it.StartIntensity));
        const GlissandoMeasure g = ComputeGlissando(it, rate, glissandoConstant);
        // The threshold truncates to 0 for long contours: with constant 16 and 0.5 s it is 16 / 25
        // = 0.64. The ratio cannot be divided then, so fixed texts are written instead.
        if (g.threshold > 0) {
            Put(sheet, row, 13,
                QStringLiteral("%1//%2").arg(uint32_t(g.glissando)).arg(uint32_t(g.threshold)));
            // The ratio is in thousandths, truncated: glissando 40 against threshold 32 gives
            // 1250. The 64-bit product cannot overflow.
            Put(sheet, row, 14, QString::number(uint32_t(int64_t(g.glissando) * 1000 / g.threshold)));
        } else {
            Put(sheet, row, 13, QStringLiteral("0//0"));
            Put(sheet, row, 14, QStringLiteral("10000"));
        }
        if (layerTable) {
            // The sum is 64-bit, as two positions can exceed 32 bits together.
            const uint32_t mid = uint32_t((uint64_t(s0) + s1) / 2);
            QString text;
            bool found = false;
            // The loop does not stop at a match and both bounds are inclusive, so when two
            // touching segments contain the midpoint, the later one supplies the text.
            for (const TABLEITEM& seg : layerTable->Items()) {
                if (TimeSamples(seg.start, rate) <= mid && mid <= TimeSamples(seg.end, rate)) {
                    text = seg.text;
                    found = true;
                }
            }
            if (found)
                Put(sheet, row, 15, text);
        }
    }
    sheet.SetBold(Rect(1, 1, 1, 18), true);
    sheet.AutoFitColumns(1, 18);
    result.itemsWritten = n;
    return result;
}

// Splits the items into sentences, each closed by a terminal declarative contour, and judges every
// item against the means of its own sentence. Means exist only once the sentence is closed, so
// records gather in a buffer and are flagged and relabelled together. Items after the last such
// contour produce no records and keep their labels. Sentences follow one another without gaps, so
// records[i] always belongs to items[i].
CheckTableRun RelabelForCheckTable(const std::vector<SEGMENTITEM>& items, const CONTOURTYPESETTINGS& types,
                                   const ContourRoles& roles, uint32_t rate, int glissandoConstant)
{
    CheckTableRun run;
    run.items = items;
    const QString& cdec = roles[CONTOUR_CDEC];
    std::vector<CONTRASTSEGMENT> sentence;
    size_t sentenceStart = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const SEGMENTITEM& it = items[i];
        CONTRASTSEGMENT rec;
        rec.Name = it.Name;
        rec.FZeroRange = std::abs(it.EndValue - it.StartValue);
        rec.FZeroMean = int((int64_t(it.StartValue) + it.EndValue) / 2);
        rec.Duration = int(SampleMs(uint32_t(it.EndSampleIndex) - uint32_t(it.StartSampleIndex), rate));
        rec.IntensityMean = int((int64_t(it.StartIntensity) + it.EndIntensity) / 2);
        const GlissandoMeasure g = ComputeGlissando(it, rate, glissandoConstant);
        rec.Glissando = g.glissando;
        rec.Threshold = g.threshold;
        // A level contour counts as a rise.
        rec.Rise = it.EndValue >= it.StartValue ? 1 : 0;
        sentence.push_back(rec);
        if (it.Name != cdec)
            continue;
        // The sentence ends here: flags against its means, then the labels.
        double range = 0, fo = 0, dur = 0, level = 0;
        for (const CONTRASTSEGMENT& s : sentence) {
            range += s.FZeroRange;
            fo += s.FZeroMean;
            dur += s.Duration;
            level += s.IntensityMean;
        }
        // Never 0, since the closing item was pushed before the test.
        const double count = double(sentence.size());
        range /= count;
        fo /= count;
        dur /= count;
        level /= count;
        for (size_t j = 0; j < sentence.size(); ++j) {
            CONTRASTSEGMENT& s = sentence[j];
            // Reaching the mean counts as high: ranges 40, 10 and 70 have the mean 40 and get 1, 0
            // and 1. A sentence of one item equals its own means and gets 1 in these four flags.
            s.FZeroRangeHigh = s.FZeroRange >= range ? 1 : 0;
            s.FZeroHigh = s.FZeroMean >= fo ? 1 : 0;
            s.DurationHigh = s.Duration >= dur ? 1 : 0;
            s.IntensityHigh = s.IntensityMean >= level ? 1 : 0;
            // Unlike the others, this flag compares the item with its own threshold, not with the
            // sentence.
            s.GlissandoHigh = s.Glissando >= s.Threshold ? 1 : 0;
            SEGMENTITEM& doc = run.items[sentenceStart + j];
            if (doc.Name != cdec) {
                // Below the threshold the item is neutral; otherwise its direction decides.
                // Whatever label it had before, complex included, is replaced.
                const QString label = s.GlissandoHigh == 0 ? roles[CONTOUR_CNEU]
                                      : s.Rise == 1        ? roles[CONTOUR_CRIS]
                                                           : roles[CONTOUR_CFAL];
                if (label != doc.Name)
                    ++run.relabelled;
                doc.Name = label;
            }
            // The closing contour keeps its label but is also refreshed, so its type data matches
            // the current settings.
            doc = ApplyLabelType(doc, types);
        }
        run.records.insert(run.records.end(), sentence.begin(), sentence.end());
        sentence.clear();
        sentenceStart = i + 1;
    }
    return run;
}

// Prints the records of a check run from sheet row 3, values on the left and flags on the right,
// with sheet column 7 left empty between them. The formatting runs in a second pass over the same
// rows.
ContourSheetResult WriteCheckTable(CExcelWorksheet& sheet, const CheckTableRun& run,
                                   const ContourRoles& roles)
{
    ContourSheetResult result;
    static const char* const kHeaders[12] = {"Name ", "FZero", "Time ", "Inten", "Gliss", "Thres",
                                             "    ",  "Rise",  "FZer",  "Time",  "Inte",  "Glis"};
    for (int c = 0; c < 12; ++c)
        sheet.PutValue(1, c + 1, QString::fromLatin1(kHeaders[c]));
    int n = int(std::min<size_t>(run.records.size(), size_t(INT32_MAX)));
    if (n >= kContourTableLimit) {
        result.capped = true;
        n = kContourTableLimit;
    }
    for (int i = 0; i < n; ++i) {
        const CONTRASTSEGMENT& rec = run.records[size_t(i)];
        // The record still holds the label from before the relabelling, so the name is taken from
        // the items, at the same index.
        const QString& name = size_t(i) < run.items.size() ? run.items[size_t(i)].Name : rec.Name;
        const int row = i + 2; // array row; sheet row i + 3
        Put(sheet, row, 0, name);
        const int values[5] = {rec.FZeroMean, rec.Duration, rec.IntensityMean, rec.Glissando, rec.Threshold};
        for (int c = 0; c < 5; ++c)
            Put(sheet, row, 1 + c, UnsignedBlank(values[c]));
        const int flags[5] = {rec.Rise, rec.FZeroHigh, rec.DurationHigh, rec.IntensityHigh,
                              rec.GlissandoHigh};
        for (int c = 0; c < 5; ++c)
            Put(sheet, row, 7 + c, QString::number(flags[c]));
    }
    sheet.SetBold(Rect(1, 1, 1, 12), true);
    sheet.AutoFitColumns(1, 12);
    for (int i = 0; i < n; ++i) {
        const int r = i + 3;
        const QString& name = size_t(i) < run.items.size() ? run.items[size_t(i)].Name : QString();
        // The fill marks the row that closes each sentence.
        if (name == roles[CONTOUR_CDEC])
            sheet.SetInteriorColor(Rect(r, 1, r, 12), kContourSheetFill);
        sheet.SetNumberFormat(Rect(r, 3, r, 4), QStringLiteral("000"));
        sheet.SetNumberFormat(Rect(r, 5, r, 6), QStringLiteral("00"));
        sheet.SetNumberFormat(Rect(r, 7, r, 7), QStringLiteral("0"));
        sheet.SetNumberFormat(Rect(r, 9, r, 12), QStringLiteral("0"));
        sheet.SetHorizontalAlignment(Rect(r, 7, r, 12), ExcelAlign::Center);
    }
    result.itemsWritten = n;
    return result;
}
