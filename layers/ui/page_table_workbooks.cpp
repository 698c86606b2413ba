// The Tables page's spreadsheet exports: the segment list of the shown layers, the time-aligned
// sheet of the open document and the folder batch of time-aligned sheets, one sheet per data file.
#include "app/ui/show_workbook.h"
#include "layers/ui/page_table.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/annotation_link.h"
#include "app/ui/links/lexicon_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "platform/excel_dispatch.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "statistics/layer_sheets.h"
#include "statistics/sheet_consolidation.h"

namespace {

// A wait cursor for the time of a writer.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Start; "Arial Unicode MS" 12; Workbooks.Add.
void StartWorkbook(qv::CExcelDispatch& excel)
{
    excel.Start();
    excel.SetStandardFont(QStringLiteral("Arial Unicode MS"), 12.0);
    excel.AddWorkbook();
}

// The shown layers of the active split frame: tables 0 .. m_nNbLayer - 1 of the document, with the
// layer pane's titles, short names and row colours.
LayerSheetInput ShownLayers()
{
    LayerSheetInput in;
    CSplitFrame* split = GetActiveSplitFrame();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    if (!split || !doc || !pane)
        return in;
    const int count = std::clamp(split->m_nNbLayer, 0, kLayerCount);
    for (int L = 0; L < count; ++L) {
        in.tables.push_back(&doc->m_audio.LayerTables[L]);
        in.titles << pane->m_layerNames[size_t(L)];
        in.shortNames << pane->m_layerShortNames[size_t(L)];
        in.colors.push_back(pane->Layer(L).Color);
    }
    return in;
}

// The name of the sound shown in the active split frame.
QString CurrentFileName()
{
    if (CSplitFrame* split = GetActiveSplitFrame(); split && !split->m_strSoundFileName.isEmpty())
        return split->m_strSoundFileName;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    return doc ? doc->m_strWaveFile : QString();
}

// The workbook's proposed name: beside the current file, with its base name.
QString SuggestedName(const QString& currentFile, const QString& fallback)
{
    if (currentFile.isEmpty())
        return QDir::home().filePath(fallback + QStringLiteral(".xlsx"));
    const QFileInfo info(currentFile);
    return info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral(".xlsx"));
}

} // namespace

void CPageTable::ExportLayersToExcel()
{
    const LayerSheetInput layers = ShownLayers();
    if (layers.LayerCount() == 0)
        return;
    qv::CExcelDispatch excel;
    {
        WaitCursor wait;
        StartWorkbook(excel);
        WriteSegmentListSheet(*excel.Worksheet(1), layers);
    }
    ShowWorkbook(excel, SuggestedName(CurrentFileName(), QStringLiteral("Layers")));
}

void CPageTable::OnExcelButton()
{
    m_bExcelBatch = m_bBatchAll;
    if (m_bExcelBatch)
        ExportFolderToExcel(QString());
    else
        ExportSpeakersToExcel();
}

int CPageTable::ExportFileToExcel(qv::CExcelWorksheet& sheet, const QString& currentFile)
{
    WaitCursor wait;
    return WriteTimeAlignedSheet(sheet, ShownLayers(),
                                 TimeSheetBaseName(currentFile.isEmpty() ? CurrentFileName() : currentFile));
}

void CPageTable::ExportSpeakersToExcel()
{
    // Entering the lexicon page leaves no target layer: the button then writes the lexicon list.
    if (ActiveInnerPage() == LEXICON_PAGE)
        if (ILexiconLink* lexicon = Link<ILexiconLink>()) {
            lexicon->ExportLexiconListToExcel();
            return;
        }
    const LayerSheetInput layers = ShownLayers();
    if (layers.LargestSegmentCount() == 0)
        return;
    qv::CExcelDispatch excel;
    {
        WaitCursor wait;
        StartWorkbook(excel);
        qv::CExcelWorksheet& sheet = *excel.Worksheet(1);
        const int last = ExportFileToExcel(sheet);
        const qv::ExcelRange block{1, 1, last + 3, 3 * layers.LayerCount() + 2};
        sheet.SetHorizontalAlignment(block, qv::ExcelAlign::Center);
        sheet.AutoFitColumns(block.firstColumn, block.lastColumn);
    }
    ShowWorkbook(excel, SuggestedName(CurrentFileName(), QStringLiteral("Layers")));
}

void CPageTable::ExportFolderToExcel(const QString& given)
{
    QString path = given;
    if (path.isEmpty()) {
        path = CQuavelonDoc::AskOpenName(
            QStringLiteral("qv2"), QStringLiteral("Quavelon files (*.qv2) |*.qv2|All Files (*.*) |*.*||"));
        if (path.isEmpty())
            return;
    }
    const QFileInfo chosen(path);
    if (chosen.suffix().compare(QStringLiteral("qv2"), Qt::CaseInsensitive) != 0) {
        ExportSpeakersToExcel();
        return;
    }
    // The data files of the folder, by name; the extension must end the name.
    QDir folder = chosen.absoluteDir();
    QStringList files;
    for (const QFileInfo& f : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        if (f.fileName().endsWith(QStringLiteral(".qv2"), Qt::CaseInsensitive))
            files << f.absoluteFilePath();
    if (files.size() < 2) {
        ExportSpeakersToExcel();
        return;
    }
    CMainFrame* frame = GetMainFrame();
    ITransferPageLink* transfer = frame ? TransferPageLink() : nullptr;
    if (!transfer)
        return;

    // The per-file row counts live with the Annotation page, which consolidates folder sheets.
    std::vector<int> localCounts;
    auto* annotation = Link<IAnnotationPageLink>();
    std::vector<int>& rowCounts = annotation ? annotation->SheetRowCounts() : localCounts;
    rowCounts.clear();

    qv::CExcelDispatch excel;
    int written = 0;
    {
        WaitCursor wait;
        StartWorkbook(excel);
        excel.SetDisplayAlerts(false);
        excel.AddWorksheets(int(files.size()) - 1);
        qv::LongOperation operation;
        for (int k = 0; k < files.size(); ++k) {
            m_bFolderBatch = 1;
            if (operation.Started() && operation.Pump())
                break;
            transfer->OpenDataFile(files[k], TRUE);
            const QString name = QFileInfo(files[k]).fileName();
            const int last = ExportFileToExcel(*excel.Worksheet(k + 1), name.left(name.size() - 4));
            rowCounts.push_back(last + 2);
            ++written;
        }
        m_bFolderBatch = 0;
        ConsolidateExcelSheets(excel, rowCounts);
        excel.SetDisplayAlerts(true);
    }
    if (written > 0)
        ShowWorkbook(excel, folder.filePath(folder.dirName() + QStringLiteral(".xlsx")));
}
