/*
 * Fills a workbook from a list of data files. TransferFolderToWorkbook calls the reader it is
 * given for each path, exports the contours to a sheet and notes that sheet's row count, which
 * ConsolidateExcelSheets needs at the end. ReadContourDataFile has the signature of such a reader:
 * it parses the data file, then looks for a sound beside it, because a file without a readable
 * rate is refused. Failures are gathered as text and end up in the closing message instead of
 * stopping the loop.
 */
#include "statistics/folder_transfer.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "annotation/contours.h"
#include "app/wave_file.h"
#include "datafiles/data_file_text.h"
#include "platform/excel_dispatch.h"
#include "platform/media_decoder.h"
#include "statistics/sheet_consolidation.h"

QStringList ListFolderFilesByExtension(const QString& folder, const QString& extension)
{
    QStringList paths;
    // Every name ends with the empty string, so without this test the whole folder would be
    // listed.
    if (extension.isEmpty())
        return paths;
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : entries) {
        // The System filter can also let through entries such as pipes or broken links on Unix;
        // only real files go on.
        if (!info.isFile())
            continue;
        // The name must be longer than the extension: a file called just ".qv2" has 4 characters,
        // not more than 4, and is left out.
        if (info.fileName().endsWith(extension, Qt::CaseInsensitive) &&
            info.fileName().size() > extension.size())
            paths << info.absoluteFilePath();
    }
    return paths;
}

QString ChosenExtension(const QString& chosenPath)
{
    const QString name = QFileInfo(chosenPath).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // "Talk.v1.QV2" gives ".qv2". The empty result for a name without a dot makes
    // ListFolderFilesByExtension return an empty list.
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

namespace {

// The rate of a WAVE file's format header; 0 when it cannot be read.
uint32_t WaveRate(const QString& path)
{
    HWAVEFILE file = nullptr;
    WAVEFORMATEX format;
    MMCKINFO riff{};
    if (WaveFileOpenRead(path, &file, &format, &riff) != 0) {
        // A failed open may still leave a handle, which has to be closed here. The format is not
        // read on this path, as it may never have been filled.
        if (file)
            WaveFileCloseRead(&file);
        return 0;
    }
    WaveFileCloseRead(&file);
    return format.nSamplesPerSec;
}

// The rate of a sound file as opening it reads it: a WAVE file's header, any other format through
// the media decoder; 0 when it cannot be read.
uint32_t SoundRate(const QString& path)
{
    // A header that gives a rate of 0 counts as unreadable too, so the decoder gets its turn.
    if (const uint32_t rate = WaveRate(path))
        return rate;
    qv::MediaDecoder decoder;
    return decoder.Open(path) ? decoder.Audio().rate : 0;
}

// The sound named by a data file, beside it as opening the data file looks for it: a Windows path
// gives its last part, and the name is matched whatever its case.
QString SoundBeside(const QFileInfo& dataFile, QString name)
{
    // Outside Windows a backslash is not a separator, so "C:\snd\a.wav" must be rewritten before
    // fileName() can give "a.wav".
    name.replace(u'\\', u'/');
    name = QFileInfo(name).fileName();
    const QDir dir = dataFile.dir();
    const QString exact = dir.filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    // The exact spelling has priority; the folder is scanned only when it is absent, and the first
    // name that differs by case alone is taken.
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    // The path returned here does not exist; it still gives the caller a name for its error text.
    return exact;
}

} // namespace

bool ReadContourDataFile(const QString& path, ContourFileData& data, QString& error)
{
    return ReadContourDataFileOrdered(path, data, error, true);
}

bool ReadContourDataFileOrdered(const QString& path, ContourFileData& data, QString& error, bool sortByStart)
{
    DATAFILECONTENT content;
    if (qv::datafile::ReadDataFile(path, content, error) != qv::datafile::DataFileRead::Read)
        return false;
    const QFileInfo info(path);
    QStringList candidates;
    if (!content.audioFilename.isEmpty())
        candidates << SoundBeside(info, content.audioFilename);
    // This candidate is added unconditionally, so the list has at least one element and front()
    // below is valid. "a.b.qv2" leads to "a.b.wav".
    candidates << SoundBeside(info, info.completeBaseName() + QStringLiteral(".wav"));
    uint32_t rate = 0;
    for (const QString& sound : candidates) {
        rate = SoundRate(sound);
        if (rate != 0)
            break;
    }
    if (rate == 0) {
        // The name reported is the first candidate: the sound named in the data file if there is
        // one, otherwise the one derived from its own name.
        error = QStringLiteral("its sound %1 cannot be read").arg(QFileInfo(candidates.front()).fileName());
        return false;
    }
    // The result is built in a local and moved out last, so the caller's data stays unchanged on
    // each failing return.
    ContourFileData read;
    read.rate = rate;
    read.contours = std::move(content.contours);
    if (sortByStart)
        SortContoursByStart(read.contours);
    qv::datafile::UnitsToLayers(content.units, read.layers);
    data = std::move(read);
    return true;
}

QString TransferFileText(const QString& path)
{
    QString name = QFileInfo(path).fileName().toLower();
    // "Talk.QV2" becomes "talk", while "Talk.txt" keeps its extension as "talk.txt".
    if (name.endsWith(QStringLiteral(".qv2")))
        name.chop(4);
    return name;
}

FolderTransferResult TransferFolderToWorkbook(qv::CExcelDispatch& excel, const QStringList& paths,
                                              const FolderTransferSettings& settings,
                                              const ContourFileReader& reader,
                                              const FolderTransferProgress& progress)
{
    FolderTransferResult result;
    result.total = int(paths.size());
    // Alerts stay off until the end of the function. The early exits of the loop are breaks, not
    // returns, so that the line turning them on again is reached.
    excel.SetDisplayAlerts(false);
    excel.AddWorkbook();
    // The new workbook's one sheet takes the first file; a sheet is added for each further file.
    bool firstSheetFree = true;
    for (int i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        // The count passed is the number of files already handled, failed ones included. An empty
        // callback means the transfer cannot be cancelled.
        if (progress && !progress(i, result.total, path)) {
            result.cancelled = true;
            break;
        }
        ContourFileData data;
        QString error;
        // An empty reader is treated like a failed read, so each file is then listed as "not
        // read".
        if (!reader || !reader(path, data, error)) {
            result.failed << QStringLiteral("%1: %2").arg(
                QFileInfo(path).fileName(), error.isEmpty() ? QStringLiteral("not read") : error);
            continue;
        }
        // The sheet is added only after a successful read, so a skipped file uses up neither a
        // sheet nor a number: if the second of three files fails, the first and third become "001"
        // and "002".
        if (!firstSheetFree)
            excel.AddWorksheets(1);
        firstSheetFree = false;
        ++result.transferred;
        qv::CExcelWorksheet* sheet = excel.Worksheet(result.transferred);
        if (!sheet)
            break;
        // Padded with zeros to three digits: 7 gives "007", and 1000 stays "1000".
        sheet->SetName(QStringLiteral("%1").arg(result.transferred, 3, 10, QLatin1Char('0')));
        ContourMeasurementInput input;
        // The input only points into data, which must therefore outlive the export call below.
        input.items = &data.contours;
        input.layers = &data.layers;
        input.layerShort = settings.layerShort;
        input.layerColor = settings.layerColor;
        input.rate = data.rate;
        input.fileText = TransferFileText(path);
        input.frenchStructure = settings.frenchStructure;
        input.roleEmphatic = settings.roleEmphatic;
        input.roleHesitation = settings.roleHesitation;
        const ContourSheetResult sheetResult = ExportContourMeasurements(*sheet, input);
        result.capped = result.capped || sheetResult.capped;
        // Pushed once per exported sheet, in sheet order, so that element 0 belongs to sheet
        // "001".
        result.rowCounts.push_back(sheetResult.rows + 2);
    }
    if (result.transferred == 0) {
        // Nothing read: the workbook holds only the consolidated sheet, empty.
        excel.Worksheet(1)->SetName(QStringLiteral("Consolidate"));
    } else {
        ConsolidateExcelSheets(excel, result.rowCounts);
    }
    excel.SetDisplayAlerts(true);
    return result;
}

QString FolderTransferMessage(const FolderTransferResult& result)
{
    QString text = QStringLiteral("Data of %1 files transferred in Excel").arg(result.transferred);
    if (result.cancelled)
        text += QStringLiteral("\nStopped (Escape) after %1 of %2 files.")
                    .arg(result.transferred)
                    .arg(result.total);
    if (!result.failed.isEmpty()) {
        text += QStringLiteral("\nNot transferred:");
        for (const QString& line : result.failed)
            text += u'\n' + line;
    }
    return text;
}
