// The Load Save page's workbook-driven batches: the data list, whose rows open recordings with their
// context transcriptions one after another, and the file list, whose chosen row opens an annotation
// file with its sound.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/links/table_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/shell_registry.h"
#include "corpus/annotated_file_opener.h"
#include "corpus/corpus_paths.h"
#include "datafiles/ui/datafiles_register.h"
#include "datafiles/ui/page_transfer.h"
#include "platform/excel_dispatch.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "statistics/workbook_lists.h"

namespace {

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

CPageTransfer::FileListRowChooser& RowChooser()
{
    static CPageTransfer::FileListRowChooser chooser;
    return chooser;
}

// Opens the first sheet of the workbook at path; false after a message when it cannot be read.
bool OpenListWorkbook(qv::CExcelDispatch& excel, const QString& path)
{
    QString error;
    if (excel.OpenWorkbook(path, &error))
        return true;
    qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
    return false;
}

// The folder of a chosen list, with its trailing separator; empty when the path names no folder.
QString ListFolderOf(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

// The document shown, a new one opened when there is none.
CQuavelonDoc* ShownDocument()
{
    if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
        return doc;
    CMainFrame* frame = GetMainFrame();
    if (!frame || !frame->OpenSplitFrame())
        return nullptr;
    return GetActiveQuavelonDoc();
}

// The row dialog of the file list: one line per hit under the sheet's headers; the array row of
// the line chosen, 0 for none.
int AskFileListRow(const FileList& list)
{
    QDialog dialog(GetMainFrame());
    dialog.setWindowTitle(QStringLiteral("File list"));
    auto* table = new QTableWidget(list.rows, list.columns, &dialog);
    table->setObjectName(QStringLiteral("FileListRows"));
    table->setHorizontalHeaderLabels(list.headers);
    for (int r = 0; r < list.rows; ++r)
        for (int c = 0; c < list.columns; ++c)
            table->setItem(r, c, new QTableWidgetItem(list.cells[size_t(r)][size_t(c)]));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setStretchLastSection(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(table, &QTableWidget::cellDoubleClicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(table);
    layout->addWidget(buttons);
    dialog.resize(720, 420);
    if (dialog.exec() != QDialog::Accepted || table->currentRow() < 0)
        return 0;
    return table->currentRow() + 1;
}

FileListHitOpener& HitOpener()
{
    static FileListHitOpener opener;
    return opener;
}

// Shows the text window with the hit selected, when the item is in its text.
void ShowHitInTextWindow(const QString& left, const QString& item, const QString& right)
{
    if (auto* align = GetMainFrame() ? Link<IAlignPageLink>() : nullptr)
        align->ShowHitInTextWindow(left, item, right);
}

} // namespace

void SetFileListHitOpener(FileListHitOpener opener)
{
    HitOpener() = std::move(opener);
}

void CPageTransfer::SetFileListRowChooser(FileListRowChooser chooser)
{
    RowChooser() = std::move(chooser);
}

void CPageTransfer::OnExcelDataList()
{
    DocFileDialogRequest request;
    request.defaultExtension = QStringLiteral("xls");
    request.filter =
        QStringLiteral("Excel Files (*.xls) |*.xls|Excel Files (*.xlsx) |*.xlsx|All Files (*.*) |*.*||");
    const QString path = CQuavelonDoc::AskFileName(request);
    const QString folder = ListFolderOf(path);
    if (path.isEmpty() || folder.isEmpty())
        return;
    m_strListFolder = folder;
    qv::CExcelDispatch excel;
    {
        WaitCursor wait;
        if (!OpenListWorkbook(excel, path))
            return;
        m_saDataList = ReadDataList(*excel.Worksheet(1));
        m_nDataListRows = CountDataListRows(m_saDataList);
        excel.Quit();
    }
    // A new list starts from its first row; an Escape pressed before counts for no row.
    m_nDataListRow = 0;
    qv::ResetEscape();
    m_strDataListSound.clear();
    // The aligned-text window's List+ works through the list from now on, from its first row.
    m_bNoFileDialog = m_nDataListRows > 0 ? 1 : 0;
    if (auto* align = GetMainFrame() ? Link<IAlignPageLink>() : nullptr)
        align->ShowExcelListLine(1, m_nDataListRows);
}

int CPageTransfer::ProcessExcelDataList()
{
    if (qv::EscapeSeen()) {
        qv::ResetEscape();
        return 0;
    }
    ++m_nDataListRow;
    // The window's line box names the row List+ opens next.
    if (auto* align = GetMainFrame() ? Link<IAlignPageLink>() : nullptr)
        align->ShowExcelListLine(m_nDataListRow + 1, m_nDataListRows);
    const QString code = DataListCell(m_saDataList, m_nDataListRow, 2);
    if (code.isEmpty()) {
        qv::QvMessageBox(QStringLiteral("Excel data list finished or aborted!"), qv::MB_OK);
        return 0;
    }
    const QString name = DataListSoundName(code);
    m_strDataListLeft = DataListLeftWord(DataListCell(m_saDataList, m_nDataListRow, 3));
    m_strDataListKey = DataListCell(m_saDataList, m_nDataListRow, 4);
    m_strDataListRight = DataListRightWord(DataListCell(m_saDataList, m_nDataListRow, 5));
    m_bNoFileDialog = 1;
    if (name != m_strDataListSound) {
        CQuavelonDoc* doc = ShownDocument();
        // The code names a sound inside the list's folder only.
        const QString inside = corpus::PathInsideFolder(m_strListFolder, name);
        QString sound = inside.isEmpty() ? QString() : CQuavelonDoc::ResolvePathCase(inside);
        if (!doc || sound.isEmpty() || !QFileInfo::exists(sound) || !doc->OpenSoundByPath(sound)) {
            qv::QvMessageBox(QStringLiteral("Sound file not found!"), qv::MB_OK | qv::MB_ICONWARNING);
            return 0;
        }
        m_strDataListSound = name;
        // The context transcription of the recording: its text and alignment files of the same stem.
        const QString stem = sound.left(sound.size() - 3);
        ImportContextText(CQuavelonDoc::ResolvePathCase(stem + QStringLiteral("txt")),
                          CQuavelonDoc::ResolvePathCase(stem + QStringLiteral("alg")));
        CMainFrame* frame = GetMainFrame();
        auto* align = frame ? Link<IAlignPageLink>() : nullptr;
        if (!align || !align->HasTextWindow())
            return 0;
        align->RegenerateAlignedText();
    }
    ShowHitInTextWindow(m_strDataListLeft, m_strDataListKey, m_strDataListRight);
    return 1;
}

int CPageTransfer::ProcessDataListLine(int line, int& rows)
{
    rows = m_nDataListRows;
    if (!m_bNoFileDialog || m_nDataListRows <= 0)
        return -1;
    m_nDataListRow = std::max(0, line - 1);
    return ProcessExcelDataList();
}

void CPageTransfer::OnExcelFileList()
{
    qv::QvMessageBox(
        QStringLiteral("Please make sure that the selected text and multimedia files are in the same "
                       "directory!"),
        qv::MB_OK);
    DocFileDialogRequest request;
    request.defaultExtension = QStringLiteral("xls");
    request.filter =
        QStringLiteral("Excel Files (*.xlsx) |*.xlsx|Excel Files (*.xls) |*.xls|All Files (*.*) |*.*||");
    const QString path = CQuavelonDoc::AskFileName(request);
    const QString folder = ListFolderOf(path);
    if (path.isEmpty() || folder.isEmpty())
        return;
    m_strListFolder = m_strListFolderCopy = folder;
    qv::CExcelDispatch excel;
    {
        WaitCursor wait;
        if (!OpenListWorkbook(excel, path))
            return;
        m_saFileList = ReadFileList(*excel.Worksheet(1));
    }
    ChooseExcelFileListRow();
}

int CPageTransfer::ChooseExcelFileListRow()
{
    if (m_saFileList.rows < 1)
        return 0;
    const int row = RowChooser() ? RowChooser()(m_saFileList) : AskFileListRow(m_saFileList);
    return row > 0 ? ReadExcelFileList(row) : 0;
}

int CPageTransfer::OpenFileListRow()
{
    if (m_saFileList.rows < 1) {
        // No list yet: the workbook is asked for, then a row of it.
        OnExcelFileList();
        return m_saFileList.rows < 1 ? 0 : 1;
    }
    return ChooseExcelFileListRow();
}

int CPageTransfer::ReadExcelFileList(int row)
{
    if (!FileListRow(m_saFileList, row, m_strListCell))
        return 0;
    // The annotation file of column C, the hit of columns D, E and F: opened and shown by the
    // annotated-file opener, the format told by the file's name.
    if (!HitOpener() || m_strListCell[2].trimmed().isEmpty())
        return 0;
    return HitOpener()({m_strListFolder, m_strListCell[2], corpus::FormatOfHitName(m_strListCell[2]),
                        m_strListCell[3], m_strListCell[4], m_strListCell[5]});
}

void CPageTransfer::RegisterWorkbookBatchCommands()
{
    const auto onPage = [](auto handler) {
        return [handler](CQuavelonDoc*) {
            if (CMainFrame* frame = GetMainFrame())
                if (auto* page = frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER))
                    (page->*handler)();
        };
    };
    CCommandRegistry::Register({.id = ID_EXCEL_DATA_LIST,
                                .caption = QStringLiteral("Excel data list..."),
                                .tooltip = QStringLiteral("Load a workbook of recording codes"),
                                .action = onPage(&CPageTransfer::OnExcelDataList),
                                .menu = CommandMenu::Tools,
                                .menuPlace = 16});
    CCommandRegistry::Register({.id = ID_EXCEL_DATA_LIST_NEXT,
                                .caption = QStringLiteral("Next row of the data list"),
                                .tooltip = QStringLiteral("Open the recording of the data list's next row"),
                                .action = onPage(&CPageTransfer::ProcessExcelDataList),
                                .menu = CommandMenu::Tools,
                                .menuPlace = 17});
    CCommandRegistry::Register({.id = ID_EXCEL_FILE_LIST,
                                .caption = QStringLiteral("Excel file list..."),
                                .tooltip = QStringLiteral("Open a workbook of concordance hits"),
                                .action = onPage(&CPageTransfer::OnExcelFileList),
                                .menu = CommandMenu::Tools,
                                .menuPlace = 18});
    CCommandRegistry::Register({.id = ID_EXCEL_FILE_LIST_ROW,
                                .caption = QStringLiteral("Open a row of the file list..."),
                                .tooltip = QStringLiteral("Choose a hit of the file list and open its files"),
                                .action = onPage(&CPageTransfer::ChooseExcelFileListRow),
                                .menu = CommandMenu::Tools,
                                .menuPlace = 19});
}
