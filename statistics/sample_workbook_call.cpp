/*
 * Turns the sampled records into a table of texts and passes it to WriteSamplesWorkbook together
 * with the options gathered from the arguments. The cells must be complete before that call, and
 * the column names go with them because the writer finds its columns by name. The dispatch that
 * holds the workbook lasts for this one call, so the saved file is what remains.
 */
#include "statistics/sample_workbook_call.h"

#include "platform/excel_dispatch.h"
#include "statistics/sample_workbook.h"

QString WriteSampleWorkbook(const std::vector<STATVALUE>& rows, const SampleChannelUnits& units, bool semitones,
                            bool contours, const QString& path, bool replaceWithoutAsking,
                            int glissandoConstant)
{
    // The writer takes an empty target as a request to leave the workbook open in the dispatch,
    // and this dispatch ends with the function.
    if (path.isEmpty())
        return QString();
    // The writer takes the rows as a table of cells under the names of SampleTableColumns(), in
    // their order: rank, time, type, sample, duration, Fo, intensity and the four raw channel codes.
    std::vector<std::vector<QString>> cells;
    cells.reserve(rows.size());
    for (const STATVALUE& v : rows) {
        std::vector<QString> row{QString::number(v.rank),     v.time,
                                 v.type,                      QString::number(v.sample),
                                 v.durationText,              QString::number(v.fzero),
                                 QString::number(v.intensity)};
        for (int c = 0; c < 4; ++c)
            row.push_back(QString::number(v.channel[c]));
        cells.push_back(std::move(row));
    }
    SampleWorkbookOptions options;
    options.targetPath = path;
    options.contours = contours;
    options.foSemitones = semitones;
    options.replaceWithoutAsking = replaceWithoutAsking;
    options.glissandoConstant = glissandoConstant;
    for (int c = 0; c < 4; ++c) {
        options.auxPresent[size_t(c)] = units.present[c];
        options.auxUnit[size_t(c)] = units.unit[c];
        options.auxPhysicalSpan[size_t(c)] = units.physicalSpan[c];
        options.auxDigitalSpan[size_t(c)] = units.digitalSpan[c];
    }
    qv::CExcelDispatch excel;
    const SampleWorkbookResult result = WriteSamplesWorkbook(excel, SampleTableColumns(), cells, options);
    // NotReplaced and SaveFailed both come back as an empty string, just like an empty path.
    return result.status == SampleWorkbookStatus::Saved ? result.writtenPath : QString();
}
