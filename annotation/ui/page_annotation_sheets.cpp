// The Annotation page's workbooks: the contour table ("Excel"), the check table (Ctrl with "Check"),
// the folder transfer of contour measurements and the training patterns of a folder ("B").
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <algorithm>

#include "annotation/contour_sheets.h"
#include "annotation/contour_training.h"
#include "annotation/ui/page_annotation.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/show_workbook.h"
#include "app/ui/wave_view.h"
#include "platform/excel_dispatch.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/ui/wait_cursor.h"
#include "statistics/folder_transfer.h"

namespace {

// Turns the contours of the active document, or of the data files in a chosen folder, into
// workbooks and training files. The exports fill a workbook held by a local dispatch object and
// pass it to ShowWorkbook with a proposed path. The two folder commands get their input from
// ChosenFolderFiles and report progress through ShowStatus. The check table also relabels the
// document, but only once its workbook has come back with a path. The training run loads file
// after file into the active document, so unsaved changes are settled before its loop starts.
const QString kDataFileFilter = QStringLiteral("Quavelon files (*.qv2) |*.qv2|All Files (*.*) |*.*||");
const QString kTableLimitCaption = QStringLiteral("Table limit reached!");

// A new workbook with the exports' standard font and its first sheet.
qv::CExcelWorksheet& StartWorkbook(qv::CExcelDispatch& excel)
{
    // The callers keep the dispatch object in their own scope, because ShowWorkbook needs the same
    // object after the sheet returned here has been filled.
    excel.SetStandardFont(QStringLiteral("Arial Unicode MS"), 12);
    excel.AddWorkbook();
    return *excel.Worksheet(1);
}

// The name a workbook of the document is proposed under: beside its sound, with a suffix.
QString BesideDocument(CQuavelonDoc* doc, const QString& suffix)
{
    // With the suffix "_check.xlsx", a sound rec/talk.v2.wav gives rec/talk.v2_check.xlsx, since
    // only the last extension is cut. Without a document or a sound the result is the bare name
    // contours_check.xlsx, with no folder.
    const QString sound = doc ? doc->m_strWaveFile : QString();
    if (sound.isEmpty())
        return QStringLiteral("contours") + suffix;
    const QFileInfo info(sound);
    return info.dir().filePath(info.completeBaseName() + suffix);
}

// The data files of the folder of a chosen data file; empty (after a message) when the choice names
// no data file.
QStringList ChosenFolderFiles(QString& folder)
{
    const QString chosen = CQuavelonDoc::AskOpenName(QStringLiteral("qv2"), kDataFileFilter);
    // A cancelled dialog ends here without a message and leaves the folder argument untouched.
    if (chosen.isEmpty())
        return {};
    if (ChosenExtension(chosen) != QStringLiteral(".qv2")) {
        qv::QvMessageBox(QStringLiteral("Please choose a data file (.qv2) of the folder."),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return {};
    }
    // The folder is filled in even when the listing below turns out empty, so callers test the
    // returned list and not the folder.
    folder = QFileInfo(chosen).absolutePath();
    const QStringList files = ListFolderFilesByExtension(folder, QStringLiteral(".qv2"));
    if (files.isEmpty())
        qv::QvMessageBox(QStringLiteral("No data file in %1").arg(folder), qv::MB_OK | qv::MB_ICONWARNING);
    return files;
}

} // namespace

void CPageAnnotation::ShowStatus(const QString& text)
{
    if (!m_readout)
        return;
    m_readout->setText(text);
    // An immediate repaint is needed because callers report from inside long loops, where an
    // ordinary update would wait for the event loop.
    m_readout->repaint();
}

void CPageAnnotation::RefreshListForExport()
{
    // The rule view keeps the contours in their stored order; the contour view sorts them by start.
    if (m_bShowRules)
        ShowRulesInList();
    else
        ShowContoursInList();
}

void CPageAnnotation::ExportContourTable()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    // The refresh comes before the contours are read, so that the table has the same order as the
    // list on the page.
    RefreshListForExport();
    const std::vector<SEGMENTITEM>& items = doc->m_audio.m_contours;
    if (items.empty())
        return;
    const CLayerTable* layer = nullptr;
    if (CWaveView* pane = GetActiveLayerView()) {
        // The choice counts from the first layer shown: choice 1 with first shown layer 3 means
        // LayerTables[4]. An index outside the tables leaves the pointer null, and the export runs
        // without a layer.
        const int index = m_nLayerChoice + pane->m_nFirstShownLayer;
        if (index >= 0 && index < CLayerPaneModel::LAYER_COUNT)
            layer = &doc->m_audio.LayerTables[index];
    }
    qv::CExcelDispatch excel;
    ContourSheetResult result;
    {
        CWaitCursor wait;
        // The leading :: picks the free function; the plain name would find this method, which
        // takes no arguments, and the call would not compile.
        result = ::ExportContourTable(StartWorkbook(excel), items, layer, Rate(), GlissandoConstant());
    }
    if (result.capped)
        qv::QvMessageBox(QStringLiteral("Number of items will be set to 32,767"), qv::MB_OK,
                         kTableLimitCaption);
    ShowWorkbook(excel, BesideDocument(doc, QStringLiteral("_contours.xlsx")));
}

bool CPageAnnotation::ExportCheckTable()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return false;
    CAudioBuffer& audio = doc->m_audio;
    // The new labels stay in run.items for now; the document's contours are replaced further down,
    // after the workbook has been shown.
    const CheckTableRun run =
        RelabelForCheckTable(audio.m_contours, m_contourTypes, m_roles, Rate(), GlissandoConstant());
    if (run.records.empty()) {
        // No sentence is closed by a terminal declarative: there is nothing to table or relabel.
        qv::QvMessageBox(QStringLiteral("No contour carries the terminal declarative label \"%1\": the check "
                                        "table has no sentence.")
                             .arg(m_roles[CONTOUR_CDEC]),
                         qv::MB_OK | qv::MB_ICONINFORMATION);
        return false;
    }
    qv::CExcelDispatch excel;
    ContourSheetResult result;
    {
        // The inner scope ends the wait cursor before a message box or the workbook dialog can
        // appear.
        CWaitCursor wait;
        result = WriteCheckTable(StartWorkbook(excel), run, m_roles);
    }
    if (result.capped)
        qv::QvMessageBox(QStringLiteral("Number of items will be set to 32,767"), qv::MB_OK,
                         kTableLimitCaption);
    // The relabelling is kept only with its table, and the labels before it stay the undo step.
    if (ShowWorkbook(excel, BesideDocument(doc, QStringLiteral("_check.xlsx"))).isEmpty())
        return false;
    // When relabelling changed nothing, the earlier undo step survives and the document is not
    // marked as modified.
    if (run.items != audio.m_contours) {
        audio.m_contourUndo = audio.m_contours;
        audio.m_contours = run.items;
        doc->SetModifiedFlag();
    }
    RefreshListForExport();
    // The new labels are drawn by the page's redraw timer.
    if (m_nTimerId)
        killTimer(m_nTimerId);
    // The old timer is killed first so that its id is not lost while it keeps firing. The new one
    // first fires 2000 ms from now, which restarts the delay on each export.
    m_nTimerId = startTimer(2000);
    return true;
}

void CPageAnnotation::TransferFilesToExcel()
{
    // Cleared before the dialog, so that a cancelled choice leaves no row counts from an earlier
    // transfer.
    m_aSheetRowCounts.clear();
    QString folder;
    const QStringList files = ChosenFolderFiles(folder);
    if (files.isEmpty())
        return;
    FolderTransferSettings settings;
    // Without a layer pane the transfer still runs, and the layers' names and colours keep the
    // defaults of the settings.
    if (CWaveView* pane = GetActiveLayerView()) {
        for (int k = 0; k < kMeasurementLayers; ++k) {
            settings.layerShort[size_t(k)] = pane->m_layerShortNames[size_t(k)];
            settings.layerColor[size_t(k)] = pane->Layer(k).Color;
        }
    }
    settings.roleEmphatic = m_contourTypes.ContourName[CONTOUR_CINS];
    settings.roleHesitation = m_contourTypes.ContourName[CONTOUR_EUH];
    settings.frenchStructure = m_nStructureLanguage == 3;
    // With the rule view the contours of each file keep their stored order, as the list shows them.
    const bool sortByStart = m_bShowRules == 0;
    // The reader captures the flag by value and not the page, so one order holds for the whole
    // folder from the first file on.
    const ContourFileReader reader = [sortByStart](const QString& path, ContourFileData& data,
                                                   QString& error) {
        return ReadContourDataFileOrdered(path, data, error, sortByStart);
    };
    qv::CExcelDispatch excel;
    excel.SetStandardFont(QStringLiteral("Arial Unicode MS"), 12);
    FolderTransferResult result;
    {
        CWaitCursor wait;
        qv::LongOperation op;
        if (!op.Started())
            return;
        result = TransferFolderToWorkbook(
            excel, files, settings, reader, [&](int done, int total, const QString&) {
                // The added 1 makes the count readable: done = 0 with 8 files shows as 1/8.
                ShowStatus(
                    QStringLiteral("Transferring %1/%2 data file(s) to Excel").arg(done + 1).arg(total));
                // Pump gives true when the user wants to stop, as in the training loop below, so
                // the result is negated to tell the transfer whether to go on.
                return !op.Pump();
            });
    }
    m_aSheetRowCounts = result.rowCounts;
    ShowStatus(QStringLiteral("Data of %1 files transferred in Excel").arg(result.transferred));
    if (result.capped)
        qv::QvMessageBox(QStringLiteral("Number of items will be set to 16000"), qv::MB_OK,
                         kTableLimitCaption);
    if (!result.failed.isEmpty() || result.cancelled)
        qv::QvMessageBox(FolderTransferMessage(result), qv::MB_OK | qv::MB_ICONWARNING);
    // A cancelled or partly failed run still shows its workbook if at least one file got in. A
    // folder corpus/north proposes corpus/north/north_contours.xlsx.
    if (result.transferred > 0)
        ShowWorkbook(excel, QDir(folder).filePath(QDir(folder).dirName() + QStringLiteral("_contours.xlsx")));
}

// Collects the patterns of the files in one ContourTrainingRun, then offers a summary workbook and
// three binary files built from it. A file that cannot be used is noted and skipped, and the run
// goes on with the next one.
void CPageAnnotation::GenerateContourTrainingData()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    ITransferPageLink* transfer = TransferPageLink();
    if (!doc || !transfer)
        return;
    QString folder;
    const QStringList files = ChosenFolderFiles(folder);
    if (files.isEmpty())
        return;
    // Each data file is read into the document in turn: the user's changes are saved or discarded
    // first, or nothing happens.
    if (!doc->AskSaveChanges())
        return;
    // The document open before the loop sets the reference rate. The pattern parameters are
    // computed from it once, which is why files with another rate are refused below.
    const uint32_t rate = doc->m_audio.m_nSampleRate;
    const ContourPatternParams params = ComputeContourPatternParams(rate);
    if (params.horSize <= 0)
        return;
    // The aligned-text window takes the text of each file read: it is made first and kept hidden, so
    // that the run does not open it over the panes.
    if (IAlignPageLink* align = Link<IAlignPageLink>(); align && !align->HasTextWindow()) {
        align->EnsureTextWindow();
        align->HideTextWindowOnly();
    }
    ContourTrainingRun run;
    QStringList failed;
    bool stopped = false;
    int processed = 0;
    {
        CWaitCursor wait;
        qv::LongOperation op;
        if (!op.Started())
            return;
        for (int i = 0; i < files.size(); ++i) {
            // The stop is tested before the file is counted, so a stop ahead of the third of 10
            // files reports 2 of 10.
            if (op.Pump()) {
                stopped = true;
                break;
            }
            ++processed;
            const QString& path = files[i];
            ShowStatus(QStringLiteral("N %1: %2").arg(i + 1).arg(QFileInfo(path).fileName()));
            // Fetched again for each file, so that a pass without an active document counts its
            // file as failed.
            CQuavelonDoc* active = GetActiveQuavelonDoc();
            // A data file read gives true (its count of layers may be 0: a file of contours only).
            if (!active || !transfer->OpenDataFileByPath(path)) {
                failed << QFileInfo(path).fileName();
                continue;
            }
            CAudioBuffer& audio = active->m_audio;
            if (audio.m_nSampleRate != rate) {
                failed << QStringLiteral("%1 (%2 Hz, not %3 Hz)")
                              .arg(QFileInfo(path).fileName())
                              .arg(audio.m_nSampleRate)
                              .arg(rate);
                continue;
            }
            // The patterns use a 2048-sample short window; the user's setting comes back afterwards.
            const uint32_t savedShort = audio.m_nSpectrumSize, savedLog2 = audio.m_nSpectrumSizeLog2;
            // The size and its logarithm must change together: 2 to the power 11 is 2048. The
            // continue branches stand above this line; an exit added between here and the restore
            // would leave the document with the changed size.
            audio.m_nSpectrumSize = kShortWindow;
            audio.m_nSpectrumSizeLog2 = 11;
            ContourPatternSource source;
            source.path = path;
            source.items = audio.m_contours;
            // The sentence is the text of the first item in the table at index 2, or empty when
            // that table has no items.
            source.sentenceText = audio.LayerTables[2].IsEmpty() ? QString() : audio.LayerTables[2][0].text;
            source.rate = rate;
            std::vector<int16_t> buffer(kShortWindow, 0);
            // The buffer is shared between calls and cleared each time, so values that a call does
            // not write read as 0 and not as the previous frame. Only the first half, 1024 values,
            // is returned. Both callbacks refer to locals of this pass and must not outlive it.
            source.spectrumAt = [&audio, &buffer](uint32_t position) {
                std::fill(buffer.begin(), buffer.end(), int16_t(0));
                audio.GetFrameSpectrum(position, buffer.data(), nullptr);
                return std::vector<int>(buffer.begin(), buffer.begin() + kShortWindow / 2);
            };
            source.foAt = [&audio](uint32_t position) {
                // The three extra outputs are required by the call and then dropped. A negative Fo
                // result becomes 0, so -1 reaches the patterns as 0.
                int intensity = 0, zc = 0, method = 0;
                return std::max(0, audio.ComputeFZeroAtPosition(int(position), intensity, zc,
                                                                audio.m_globalSettings, method));
            };
            BuildContourPatterns(source, params, run);
            audio.m_nSpectrumSize = savedShort;
            audio.m_nSpectrumSizeLog2 = savedLog2;
            audio.ReleaseAnalysisWindows();
        }
    }
    ShowStatus(QStringLiteral("To Excel..."));
    if (!failed.isEmpty() || stopped)
        qv::QvMessageBox(
            (stopped ? QStringLiteral("Stopped (Escape) after %1 of %2 data files.\n")
                           .arg(processed)
                           .arg(files.size())
                     : QString()) +
                (failed.isEmpty()
                     ? QString()
                     : QStringLiteral("These data files were not used:\n%1").arg(failed.join(u'\n'))),
            qv::MB_OK | qv::MB_ICONWARNING);
    // With no sentence collected there is nothing to write, so the readout is cleared and no
    // dialog opens.
    if (run.sentences.empty()) {
        ShowStatus(QString());
        return;
    }
    qv::CExcelDispatch summary;
    WriteContourSummary(StartWorkbook(summary), run);
    ShowWorkbook(summary, QDir(folder).filePath(QStringLiteral("contour_summary.xlsx")));

    // The index in this table also picks the builder in the loop below, so both must keep the same
    // order.
    const struct {
        const char* name;
        const char* filter;
    } outputs[3] = {{"XTrain.bin", "XTrain/XTest Files (*.bin) |*.bin;|All Files (*.*) |*.*||"},
                    {"YTrain.bin", "YTrain/YTest Files (*.bin) |*.bin;|All Files (*.*) |*.*||"},
                    {"FZero.bin", "XTrain/XTest FZero File (*.bin) |*.bin;|All Files (*.*) |*.*||"}};
    bool fzeroWritten = false;
    for (int k = 0; k < 3; ++k) {
        QString error;
        const QByteArray bytes = k == 0   ? BuildPatternFileBytes(run.items, params, &error)
                                 : k == 1 ? BuildClassFileBytes(run.items, &error)
                                          : BuildFZeroFileBytes(run.items, rate, &error);
        // The three files are independent: a build error or a cancelled dialog skips one and still
        // offers the next.
        if (!error.isEmpty()) {
            qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
            continue;
        }
        const QString path =
            CQuavelonDoc::AskSaveName(QStringLiteral("bin"), QString::fromLatin1(outputs[k].filter),
                                      QDir(folder).filePath(QString::fromLatin1(outputs[k].name)));
        if (path.isEmpty())
            continue;
        if (!WriteTrainingFile(path, bytes, error))
            qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
        else if (k == 2)
            fzeroWritten = true;
    }
    // The table stands in for the third file: it is made when FZero.bin was not built, cancelled
    // or not written, whatever happened to the other two.
    if (!fzeroWritten) {
        qv::CExcelDispatch table;
        if (WritePatternTable(StartWorkbook(table), run.items, params, rate))
            ShowWorkbook(table, QDir(folder).filePath(QStringLiteral("contour_patterns.xlsx")));
        else
            qv::QvMessageBox(QStringLiteral("The pattern table does not fit one sheet."),
                             qv::MB_OK | qv::MB_ICONWARNING);
    }
    ShowStatus(QString());
}
