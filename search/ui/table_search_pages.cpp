/*
 * Implements two pages: one lists the words of the ranked layers with their lexicon fields, the
 * other builds a table of criteria and runs it over the layers. The lexicon page holds three
 * separate sources: workbook cells for the entry popup and for adding fields, a text lexicon
 * joined into the list, and the grammar text. Its loaders share one pattern of using what is held,
 * then the remembered path, then a dialog. The query page keeps its criteria in the table cells
 * themselves and reads them back at each run. Clicks in the word and result lists end in the same
 * step, selecting a segment in the layer pane.
 */
#include "search/ui/table_search_pages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/show_workbook.h"
#include "app/ui/wave_view.h"
#include "corpus/transcription_imports.h"
#include "platform/excel_dispatch.h"
#include "platform/message_box.h"
#include "platform/ui/wait_cursor.h"
#include "platform/profile.h"
#include "search/grammar_file.h"
#include "search/search_align_link.h"
#include "search/ui/lexicon_dialog.h"

// Pairs of caption and pattern parted by bars and closed by a double bar, the filter format of MFC
// file dialogs. The .xlsx pair stands first, in line with the default extension that the callers
// pass with it.
const QString CPageTableDico::kFilter =
    QStringLiteral("Excel Files (*.xlsx) |*.xlsx|Excel Files (*.xls) |*.xls|All Files (*.*) |*.*||");

namespace {

const QString kGrammarFilter = QStringLiteral("Grammar files (*.gra) |*.gra|All Files (*.*) |*.*||");

// Read at the moment of the click; the Load, Grammar and AP buttons pass the result as
// forceDialog, so that Ctrl brings up the file dialog even when a file is already known.
bool CtrlHeld()
{
    return QApplication::keyboardModifiers() & Qt::ControlModifier;
}

// Builds the common look of the lists on both pages: read-only cells, whole rows selected one at a
// time, no row header. Rows are numbered by the callers in column 0, which is why that column is
// narrower than the rest.
QTableWidget* MakeList(QWidget* parent, int id, const QStringList& headers)
{
    auto* list = new QTableWidget(0, int(headers.size()), parent);
    list->setObjectName(QStringLiteral("IDC_%1").arg(id));
    list->setHorizontalHeaderLabels(headers);
    list->verticalHeader()->setVisible(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setShowGrid(true);
    list->horizontalHeader()->setStretchLastSection(true);
    // Narrow columns, so that a list at the sheet's width shows most of them at once.
    list->horizontalHeader()->setDefaultSectionSize(72);
    list->setColumnWidth(0, 40);
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
    return list;
}

void SetRow(QTableWidget* list, int row, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        // Column 1 holds the longer text, the word in the lexicon list and the layer name in the
        // query lists, and keeps the default alignment; the short values around it are centred.
        if (c != 1)
            item->setTextAlignment(Qt::AlignCenter);
        list->setItem(row, c, item);
    }
}

QString CellText(const QTableWidget* list, int row, int column)
{
    const QTableWidgetItem* item = list->item(row, column);
    // A cell that was not filled has no item, so it reads as an empty string instead of being
    // followed as a null pointer.
    return item ? item->text() : QString();
}

// Brings a layer into the rows shown by the layer pane.
void ShowLayerInPane(CWaveView* pane, int layer)
{
    if (!pane)
        return;
    if (layer < pane->m_nFirstShownLayer || layer >= pane->m_nFirstShownLayer + CWaveView::LAYER_BUTTONS) {
        // The first shown layer is capped so that the rows do not run past the last layer. If
        // there were 12 layers and 8 rows, asking for layer 10 would make 4 the first shown layer,
        // and layers 4 to 11 would fill the pane.
        pane->m_nFirstShownLayer = std::min(layer, kLayerCount - CWaveView::LAYER_BUTTONS);
        // The rows have to be mapped again after the first shown layer changes; a layer already in
        // view leaves the pane as it is.
        pane->RemapLayerRows();
    }
}

} // namespace

CPageTableDico::CPageTableDico(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageTableDico"));
    // The lexicon workbook and the grammar file of the profile, which Annotate, the entry popup and
    // the scans read without asking unless another is chosen; the ones in use go back to the profile
    // when the program closes.
    m_strLexiconPath = qv::Profile::GetString(QStringLiteral("Screen"), QStringLiteral("Lexicon"));
    m_strGrammarPath = qv::Profile::GetString(QStringLiteral("Screen"), QStringLiteral("Grammar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* head = new QGridLayout;
    auto* load = new QPushButton(QStringLiteral("Load"), this);
    load->setObjectName(QStringLiteral("LexiconLoad"));
    load->setToolTip(QStringLiteral("Load the lexicon workbook (Ctrl: choose another)"));
    auto* text = new QPushButton(QStringLiteral("Lex"), this);
    text->setObjectName(QStringLiteral("LexiconText"));
    text->setToolTip(
        QStringLiteral("Load a text lexicon (.lex, tab-separated) and list the words with its fields"));
    auto* grammar = new QPushButton(QStringLiteral("Grammar"), this);
    grammar->setObjectName(QStringLiteral("GrammarLoad"));
    grammar->setToolTip(QStringLiteral("Load the grammar file (Ctrl: choose another)"));
    auto* addFields = new QPushButton(QStringLiteral("Add fields"), this);
    addFields->setObjectName(QStringLiteral("LexiconAddFields"));
    addFields->setToolTip(QStringLiteral("Add fields from the lexicon to the segments of the current layer"));
    auto* saveGrammar = new QPushButton(QStringLiteral("Save grammar"), this);
    saveGrammar->setObjectName(QStringLiteral("GrammarSave"));
    m_source = new QLabel(QStringLiteral("No lexicon"), this);
    m_source->setObjectName(QStringLiteral("LexiconSource"));
    // Two rows of three buttons, then the lexicon held, so that each caption shows at the sheet's width.
    head->addWidget(load, 0, 0);
    head->addWidget(text, 0, 1);
    head->addWidget(addFields, 0, 2);
    head->addWidget(grammar, 1, 0);
    head->addWidget(saveGrammar, 1, 1);
    auto* accents = new QPushButton(QStringLiteral("AP"), this);
    accents->setObjectName(QStringLiteral("AccentPhraseLoad"));
    accents->setToolTip(QStringLiteral("Load the accent-phrase workbook (Ctrl: choose another)"));
    connect(accents, &QPushButton::clicked, this, [this] { LoadAccentPhraseWorkbook(CtrlHeld()); });
    head->addWidget(accents, 1, 2);
    head->addWidget(m_source, 2, 0, 1, 3);
    layout->addLayout(head);
    m_listLexicon = MakeList(
        this, IDC_LEXICON_LIST,
        {"N", "Lex", "Layer", "Rank", "Section", "Field 1", "Field 2", "Field 3", "Field 4", "Field 5"});
    layout->addWidget(m_listLexicon, 1);
    // A question mark stands for a field without a value; Field() returns it until
    // ReadLexiconFields finds a word.
    m_fields.fill(QStringLiteral("?"));

    connect(load, &QPushButton::clicked, this, [this] { LoadLexiconWorkbook(CtrlHeld()); });
    connect(text, &QPushButton::clicked, this, [this] {
        const QString path = CQuavelonDoc::AskOpenName(
            QStringLiteral("lex"), QStringLiteral("Lexicon Files (*.lex) |*.lex|All Files (*.*) |*.*||"));
        // An empty path means that the dialog was cancelled, and the text lexicon in use stays.
        if (!path.isEmpty())
            LoadLexiconTextFile(path);
    });
    connect(grammar, &QPushButton::clicked, this, [this] { LoadGrammarFile(CtrlHeld()); });
    // Works on the layer that is current in the pane at the time of the click; without a layer
    // pane the button does nothing.
    connect(addFields, &QPushButton::clicked, this, [this] {
        if (CWaveView* pane = GetActiveLayerView())
            AddLexiconFieldsToSegments(pane->m_nCurrentLayer);
    });
    connect(saveGrammar, &QPushButton::clicked, this, [this] { SaveGrammarFile(); });
    // The clicked column does not matter: a click anywhere in a row acts on that row's word.
    connect(m_listLexicon, &QTableWidget::cellClicked, this, [this](int row, int) { OnClickList(row); });
}

CPageTableDico::~CPageTableDico()
{
    // The popup is also a child of this page. Deleting it here takes it off the child list, so the
    // base class destructor does not delete it a second time, and it goes while the members of
    // this page still exist.
    delete m_pLexiconDialog;
}

// Replaces the whole label, so a caller that wants the file name in front has to add it
// afterwards, as ReadLexiconWorkbook does.
void CPageTableDico::ShowCellSource()
{
    m_source->setText(m_cells.IsEmpty() ? QStringLiteral("No lexicon")
                                        : QStringLiteral("%1 entries").arg(m_cells.RowCount()));
}

// Takes rows from memory in place of a workbook. The rows may differ in length and the widest one
// sets the column count: rows of 3, 6 and 4 cells give 6 columns. The count is taken before the
// rows are moved away, since their content is unspecified after the move.
void CPageTableDico::SetLexiconRows(std::vector<QStringList> rows)
{
    int columns = 0;
    for (const QStringList& row : rows)
        columns = std::max(columns, int(row.size()));
    m_cells.SetCells(std::move(rows), columns);
    // Cells held: the entry popup shows again.
    if (!m_cells.IsEmpty())
        m_bLexiconMissing = false;
    ShowCellSource();
}

// Replaces the held cells with the first sheet of the workbook. If the workbook cannot be opened,
// the cells and the remembered path stay as they were; a workbook that opens without a first sheet
// leaves the cells empty and still counts as read.
bool CPageTableDico::ReadLexiconWorkbook(const QString& path)
{
    const CWaitCursor wait;
    qv::CExcelDispatch excel;
    QString error;
    if (!excel.OpenWorkbook(path, &error)) {
        qv::QvMessageBox(QStringLiteral("The lexicon could not be read: %1\n%2").arg(path, error));
        return false;
    }
    if (const qv::CExcelWorksheet* sheet = excel.Worksheet(1))
        m_cells.ReadWorksheet(*sheet);
    else
        m_cells.Clear();
    m_bLexiconMissing = false;
    // Remembered after the workbook has opened, so a path that failed does not become the default
    // for later loads.
    m_strLexiconPath = path;
    ShowCellSource();
    // ShowCellSource has just written the count, which is read back from the label to put the file
    // name in front, as in "words.xlsx: 120 entries".
    m_source->setText(QFileInfo(path).fileName() + QStringLiteral(": ") + m_source->text());
    return true;
}

// Reads the remembered workbook, or asks when forced or when that file is gone. The phrases held
// before are replaced at the very end, so each earlier return leaves them untouched.
bool CPageTableDico::LoadAccentPhraseWorkbook(bool forceDialog)
{
    QString path = m_strAccentPhrasePath;
    if (forceDialog || path.isEmpty() || !QFileInfo::exists(path)) {
        const QString chosen =
            CQuavelonDoc::AskOpenName(QStringLiteral("xlsx"), kFilter, m_strAccentPhrasePath);
        // A cancelled dialog keeps the remembered path: if that file still exists, it is read
        // again instead of the call failing.
        if (!chosen.isEmpty())
            path = chosen;
    }
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        qv::QvMessageBox(
            QStringLiteral("Default Accent Phrase file not found!\nPlease select a(nother) file"));
        m_bAccentPhraseMissing = true;
        // Clearing the path makes the next call open the dialog straight away.
        m_strAccentPhrasePath.clear();
        return false;
    }
    const CWaitCursor wait;
    qv::CExcelDispatch excel;
    QString error;
    // The sheet is asked for after the workbook has opened, thanks to the short circuit; a
    // workbook without a first sheet is treated as unreadable, so the dereference below has a
    // sheet to work on.
    if (!excel.OpenWorkbook(path, &error) || !excel.Worksheet(1)) {
        qv::QvMessageBox(QStringLiteral("The accent phrases could not be read: %1\n%2").arg(path, error));
        return false;
    }
    m_accentPhrases.ReadWorksheet(*excel.Worksheet(1), true);
    m_strAccentPhrasePath = path;
    m_bAccentPhraseMissing = false;
    m_source->setText(QStringLiteral("%1 accent phrases").arg(m_accentPhrases.RowCount()));
    return true;
}

// Makes sure that workbook cells are held, with as few questions as possible: cells already held
// are enough, then the remembered file, then the dialog. The result says whether cells are held at
// the end and not whether this call read a file, so a cancelled forced call still gives true while
// older cells remain.
bool CPageTableDico::LoadLexiconWorkbook(bool forceDialog)
{
    if (!forceDialog && !m_cells.IsEmpty())
        return true;
    QString path = m_strLexiconPath;
    if (forceDialog || path.isEmpty() || !QFileInfo::exists(path)) {
        // Once the user has cancelled, unforced calls stop asking, so that clicking word after
        // word does not bring the dialog up each time. A forced call passes this test and asks
        // again.
        if (!forceDialog && m_bDialogCancelled)
            return !m_cells.IsEmpty();
        path = CQuavelonDoc::AskOpenName(QStringLiteral("xlsx"), kFilter, m_strLexiconPath);
        m_bDialogCancelled = path.isEmpty();
        if (path.isEmpty()) {
            // Cancelling while cells are held is no loss, as the old lexicon stays in use; the
            // missing state is set when there is nothing to fall back on.
            m_bLexiconMissing = m_cells.IsEmpty();
            if (m_bLexiconMissing) {
                // No workbook: said once; the entry popup stays off until a workbook is chosen.
                qv::QvMessageBox(
                    QStringLiteral("Default lexicon file not found!\nPlease select a(nother) file"));
                m_strLexiconPath.clear();
            }
            return !m_cells.IsEmpty();
        }
    }
    // The read reports its own errors in a message box, so its result is not needed here; the held
    // cells decide the answer.
    ReadLexiconWorkbook(path);
    return !m_cells.IsEmpty();
}

bool CPageTableDico::LookupWordCategories(const QString& word)
{
    return m_cells.LookupWordCategories(word, m_categories);
}

// Fills m_fields from the first row found for the word; further rows of the same word are not
// looked at. The result is 1 or 0 for found or not, not a number of rows. When the sheet has fewer
// columns than FIELD_COUNT, the fields past its last column keep the question mark.
int CPageTableDico::ReadLexiconFields(const QString& word)
{
    m_fields.fill(QStringLiteral("?"));
    const std::vector<int> rows = m_cells.RowsOf(word);
    if (rows.empty())
        return 0;
    for (int i = 0; i < FIELD_COUNT && i < m_cells.ColumnCount(); ++i)
        m_fields[size_t(i)] = m_cells.Cell(rows.front(), i);
    return 1;
}

QString CPageTableDico::Field(int index) const
{
    // An index out of range gives an empty string, which differs from the question mark of a field
    // without a value.
    return index >= 0 && index < FIELD_COUNT ? m_fields[size_t(index)] : QString();
}

// Emptying the collected items makes even an unforced FillLexiconList build the list again, so the
// new text is joined in. The rows on the screen stay until that build.
void CPageTableDico::SetLexiconText(const QString& text)
{
    m_strLexiconText = text;
    m_bListBuilt = false;
    m_arrLexItems.clear();
}

bool CPageTableDico::LoadLexiconTextFile(const QString& path)
{
    QByteArray bytes;
    QString error;
    // The bytes are read in full before anything is replaced, so a file that cannot be read leaves
    // the former text lexicon in use.
    if (!CTranscriptionImports::ReadFileBytes(path, bytes, error)) {
        qv::QvMessageBox(error);
        return false;
    }
    SetLexiconText(CTranscriptionImports::DecodeTextBytes(bytes));
    // Without an open document and layer pane this returns at once; the text is kept all the same
    // and joined at the next build.
    FillLexiconList(true);
    return true;
}

// Collects the words of the ranked layers, joins the text lexicon to them, sorts, and rebuilds the
// visible list from the result. An unforced call returns early when a list with items is already
// built. Without a document or a layer pane the existing list and its items are left alone.
void CPageTableDico::FillLexiconList(bool force)
{
    if (!force && m_bListBuilt && !m_arrLexItems.empty())
        return;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    if (!doc || !pane)
        return;
    const CWaitCursor wait;
    std::array<bool, kLayerCount> ranked{};
    // A rank of zero leaves a layer out: the flags tell CollectLexItems which layers to take words
    // from.
    for (int i = 0; i < kLayerCount; ++i)
        ranked[size_t(i)] = pane->Layer(i).Rank != 0;
    // With the Align page's Chinese input every character is a word.
    const ISearchAlignLink* align = Link<ISearchAlignLink>();
    m_arrLexItems =
        CLexiconList::CollectLexItems(doc->m_audio.LayerTables, ranked, align && align->ChineseInput());
    // The fields are joined before sorting, and the rows are numbered after it, so row r of the
    // list shows element r of m_arrLexItems.
    CLexiconList::JoinTextLexicon(m_arrLexItems, m_strLexiconText);
    // The text lexicon stays for later builds (a rebuild after a layer change keeps its fields).
    CLexiconList::SortLexItems(m_arrLexItems);
    // Going through zero rows drops the old items, so no cell of a former list shows through when
    // the new one has fewer fields.
    m_listLexicon->setRowCount(0);
    m_listLexicon->setRowCount(int(m_arrLexItems.size()));
    // The words are drawn in the face of layer 0's font (normal weight, 12 pixels), so that the
    // layer's script shows as it does in the pane; the other columns keep the page's font.
    QFont wordFont(pane->Layer(0).FontFace);
    wordFont.setPixelSize(12);
    wordFont.setWeight(QFont::Normal);
    for (int r = 0; r < int(m_arrLexItems.size()); ++r) {
        const LEXITEM& item = m_arrLexItems[size_t(r)];
        // The order follows the column headers, and OnClickList reads the word, layer key and
        // segment back from columns 1, 2 and 4; moving a column here means changing that method
        // too.
        QStringList cells = {QString::number(r + 1), item.word, pane->m_layerKeys[size_t(item.layer)],
                             item.rank, item.segment};
        for (const QString& f : item.fields)
            cells << f;
        SetRow(m_listLexicon, r, cells);
        // Set after SetRow, which creates the item that carries the font.
        m_listLexicon->item(r, 1)->setFont(wordFont);
    }
    m_bListBuilt = true;
}

void CPageTableDico::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (CMainFrame* frame = GetMainFrame())
        frame->RecordMacroStep(QStringLiteral("PageDico"), QStringLiteral("Select"), QString());
    // Forced, so that layer changes made while the page was hidden appear in the list. The scroll
    // position and selection are lost with the old rows, hence the steps below.
    FillLexiconList(true);
    // The list comes back scrolled as it was at the last click, with that row selected.
    if (m_nFirstVisibleRow >= 0 && m_nFirstVisibleRow < m_listLexicon->rowCount())
        m_listLexicon->scrollToItem(m_listLexicon->item(m_nFirstVisibleRow, 0),
                                    QAbstractItemView::PositionAtTop);
    // The bound is checked because the rebuilt list may be shorter than the one clicked. selectRow
    // does not emit cellClicked, so restoring the selection opens no popup and leaves the layer
    // pane where it is.
    if (m_nSelectedRow >= 0 && m_nSelectedRow < m_listLexicon->rowCount())
        m_listLexicon->selectRow(m_nSelectedRow);
}

void CPageTableDico::OnClickList(int row)
{
    m_nSelectedRow = row;
    // rowAt(0) gives the row at the top edge of the viewport, or -1 when there is none, which is
    // stored as 0. showEvent scrolls back to this row.
    m_nFirstVisibleRow = std::max(0, m_listLexicon->rowAt(0));
    if (row < 0 || row >= m_listLexicon->rowCount())
        return;
    // Comes before the pane is looked up, so the entry can show even when no layer pane is active.
    ShowLexiconEntry(CellText(m_listLexicon, row, 1));
    CWaveView* pane = GetActiveLayerView();
    if (!pane)
        return;
    const int segment = CellText(m_listLexicon, row, 4).toInt();
    // The list stores the layer as its key text, so the index is found by comparing keys. A key
    // that the pane no longer has ends the click here, after the popup.
    const auto it =
        std::find(pane->m_layerKeys.begin(), pane->m_layerKeys.end(), CellText(m_listLexicon, row, 2));
    if (it == pane->m_layerKeys.end())
        return;
    const int layer = int(it - pane->m_layerKeys.begin());
    // The layer is brought into view first, so that the segment made current below lies in a row
    // that is shown.
    ShowLayerInPane(pane, layer);
    if (ISearchAlignLink* align = Link<ISearchAlignLink>())
        align->SelectSegmentText(layer, segment);
    pane->SetCurrentLayerItem(layer, segment);
}

// Writes the collected words to a new workbook. With an empty path the workbook goes to
// ShowWorkbook under a proposed name, and an empty answer from there counts as failure; with a
// path it is saved there without asking.
bool CPageTableDico::WriteLexiconListWorkbook(const QString& path)
{
    // The list is built first when its records are empty (the page may never have been shown).
    if (m_arrLexItems.empty())
        FillLexiconList(true);
    // Without a layer pane the names stay empty and the sheet is written all the same.
    std::array<QString, kLayerCount> shortNames;
    if (const CWaveView* pane = GetActiveLayerView())
        for (int i = 0; i < kLayerCount; ++i)
            shortNames[size_t(i)] = pane->m_layerShortNames[size_t(i)];
    qv::CExcelDispatch excel;
    {
        // The inner scope ends the wait cursor before ShowWorkbook or a message box can come up.
        const CWaitCursor wait;
        excel.Start();
        excel.SetStandardFont(QStringLiteral("Arial Unicode MS"), 12.0);
        excel.AddWorkbook();
        CLexiconList::WriteLexiconListSheet(*excel.Worksheet(1), m_arrLexItems, shortNames);
    }
    if (path.isEmpty()) {
        QString name = QStringLiteral("Lexicon");
        if (const CQuavelonDoc* doc = GetActiveQuavelonDoc(); doc && !doc->m_strWaveFile.isEmpty())
            name = QFileInfo(doc->m_strWaveFile).completeBaseName() + QStringLiteral("_Lexicon");
        return !ShowWorkbook(excel, name + QStringLiteral(".xlsx")).isEmpty();
    }
    QString error;
    if (!excel.SaveAs(path, nullptr, &error)) {
        qv::QvMessageBox(QStringLiteral("The workbook could not be written: %1\n%2").arg(path, error));
        return false;
    }
    return true;
}

void CPageTableDico::FollowFrameMove(bool ctrlHeld)
{
    if (m_pLexiconDialog)
        m_pLexiconDialog->FollowFrameMove(ctrlHeld);
}

void CPageTableDico::OnMove()
{
    if (m_pLexiconDialog)
        m_pLexiconDialog->OnMove();
}

// Shows the popup for a word, loading the workbook first if no cells are held. One popup is
// reused: it is created and shown when there is none, and otherwise just gets the new text, so it
// stays where the user put it.
QString CPageTableDico::ShowLexiconEntry(const QString& word)
{
    if (m_bLexiconMissing)
        return QString();
    if (!LoadLexiconWorkbook(false))
        return QString();
    std::array<QString, CLexiconCells::kFieldCount> fields;
    m_cells.ReadLexiconFields(word, fields);
    if (!m_pLexiconDialog) {
        m_pLexiconDialog = new CLexiconDialog(this);
        m_pLexiconDialog->show();
    }
    // The height comes from the page, where the popup's size buttons store it, so a size chosen
    // earlier carries over to the next word and to a new popup.
    m_pLexiconDialog->ShowEntry(CLexiconDialog::EntryText(word, fields), m_nEntryFontHeight);
    return QString();
}

// Adds fields to the texts of one layer's segments and returns how many texts changed. A result of
// -1 means that the work could not start, for lack of a document, a pane, a valid layer or lexicon
// cells, while 0 means that it ran and changed nothing.
int CPageTableDico::AddLexiconFieldsToSegments(int layer)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    // The workbook is tested last, so the user is not asked for a file when there is no layer to
    // work on.
    if (!doc || !pane || layer < 0 || layer >= kLayerCount || !LoadLexiconWorkbook(false))
        return -1;
    // The lambda uses this page's cells through the captured pointer; it lives no longer than this
    // call.
    const CLexiconList::FieldLookup lookup = [this](const QString& word, std::array<QString, 8>& fields) {
        return m_cells.ReadLexiconFields(word, fields);
    };
    // Has to come before the loop, which overwrites the segment texts in place.
    pane->SaveLayersForUndo();
    int changed = 0;
    for (TABLEITEM& item : doc->m_audio.LayerTables[layer]) {
        const QString text = CLexiconList::AddLexiconFields(item.text, lookup);
        // Comparing the texts keeps unchanged segments out of the count, and a count of zero
        // leaves the document unmodified and the layers unsorted.
        if (text != item.text) {
            item.text = text;
            ++changed;
        }
    }
    if (changed) {
        doc->SetModifiedFlag(TRUE);
        pane->ResortLayers();
    }
    return changed;
}

// Makes sure that a grammar is held. A loaded grammar is enough unless the dialog is forced;
// otherwise the remembered file is read, or the user is asked when it is missing. Forcing drops
// the loaded state first, so a forced call goes on to the dialog and the file.
bool CPageTableDico::LoadGrammarFile(bool forceDialog)
{
    if (forceDialog)
        m_bGrammarLoaded = false;
    if (m_bGrammarLoaded)
        return true;
    static const QString kMissing =
        QStringLiteral("Default grammar file not found!\nPlease select a(nother) file");
    QString path = m_strGrammarPath;
    if (forceDialog || path.isEmpty() || !QFileInfo::exists(path)) {
        // A dialog the user cancelled is not put up again at every scan; Ctrl asks again.
        if (!forceDialog && m_bGrammarDialogCancelled)
            return false;
        qv::QvMessageBox(kMissing);
        path = CQuavelonDoc::AskOpenName(QStringLiteral("gra"), kGrammarFilter, m_strGrammarPath);
        // Choosing a file resets this flag, so the user is asked again if that file later
        // disappears.
        m_bGrammarDialogCancelled = path.isEmpty();
        if (!path.isEmpty())
            m_strGrammarPath = path;
    }
    // Reached with an empty path after a cancelled dialog, and also guards against a chosen path
    // that does not exist. The path is cleared so that it is not taken for a usable default.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        qv::QvMessageBox(kMissing);
        m_strGrammarPath.clear();
        return false;
    }
    // Read into a local string, so that a failed read leaves the former grammar text in place.
    QString grammar;
    QString error;
    if (!CGrammarFile::Load(path, grammar, &error)) {
        qv::QvMessageBox(QStringLiteral("The grammar could not be read: %1\n%2").arg(path, error));
        return false;
    }
    m_strGrammar = grammar;
    m_bGrammarLoaded = true;
    return true;
}

// Takes a grammar from memory. Setting the loaded flag makes later unforced calls of
// LoadGrammarFile accept this text without reading a file or asking; a forced call that reads a
// file replaces it.
void CPageTableDico::SetGrammarText(const QString& grammar)
{
    m_strGrammar = grammar;
    m_bGrammarLoaded = true;
}

bool CPageTableDico::SaveGrammarFile()
{
    // Nothing to write: an empty file would replace a grammar the user chose.
    if (m_strGrammar.trimmed().isEmpty()) {
        qv::QvMessageBox(QStringLiteral("There is no grammar to save: load a grammar file, or build one "
                                        "from the layers (Ctrl with \"Grammar\" on the Statistics page)."),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    QString name;
    if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
        name = QFileInfo(doc->m_strWaveFile).completeBaseName();
    const QString path = CQuavelonDoc::AskSaveName(QStringLiteral("gra"), kGrammarFilter,
                                                   name.isEmpty() ? QString() : name + QStringLiteral(".gra"));
    if (path.isEmpty())
        return false;
    QString error;
    if (!CGrammarFile::Save(path, m_strGrammar, &error)) {
        qv::QvMessageBox(QStringLiteral("The grammar could not be written: %1\n%2").arg(path, error));
        return false;
    }
    return true;
}

// The query page.

CPageTableQuery::CPageTableQuery(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageTableQuery"));
    // The criteria controls stand in the "Search criteria" frame, one setting a line, so that every
    // caption and value stays readable at the setup sheet's width: the layer, the entry, each
    // duration limit with its value above its slider, the logical label; the buttons in two rows.
    // In a short sheet the page scrolls rather than squeezing its controls.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("QueryScroll"));
    // The content follows the width of the scroll area, and with the horizontal bar off a short
    // sheet scrolls up and down only.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* frame = new QGroupBox(QStringLiteral("Search criteria"), content);
    frame->setObjectName(QStringLiteral("IDC_1085"));
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    grid->setColumnStretch(1, 1);
    m_checkLayer = new QCheckBox(QStringLiteral("Layer"), frame);
    m_checkLayer->setObjectName(QStringLiteral("IDC_%1").arg(IDC_USE_LAYER));
    m_checkLayer->setToolTip(QStringLiteral("Search the chosen layer only (otherwise every layer)"));
    m_editLayer = new QLineEdit(frame);
    m_editLayer->setObjectName(QStringLiteral("IDC_%1").arg(IDC_LAYER_EDIT));
    m_editLayer->setReadOnly(true);
    m_spinLayer = new QSpinBox(frame);
    m_spinLayer->setObjectName(QStringLiteral("IDC_%1").arg(IDC_LAYER_SPIN));
    // The spin box counts layers from 1 while m_nLayer counts from 0; SetLayer and the spin
    // handler convert between the two.
    m_spinLayer->setRange(1, kLayerCount);
    // Matches the unchecked Layer box: the handler that enables these two runs on a change of the
    // box, not at the start.
    m_editLayer->setEnabled(false);
    m_spinLayer->setEnabled(false);
    grid->addWidget(m_checkLayer, 0, 0);
    grid->addWidget(m_editLayer, 0, 1);
    grid->addWidget(m_spinLayer, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Entry"), frame), 1, 0);
    m_richEntry = new QLineEdit(frame);
    m_richEntry->setObjectName(QStringLiteral("IDC_%1").arg(IDC_ENTRY));
    m_richEntry->setMaxLength(260);
    m_richEntry->setPlaceholderText(QStringLiteral("text to look for (empty: any)"));
    grid->addWidget(m_richEntry, 1, 1);
    m_checkExact = new QCheckBox(QStringLiteral("Xct"), frame);
    m_checkExact->setObjectName(QStringLiteral("IDC_%1").arg(IDC_EXACT));
    m_checkExact->setToolTip(QStringLiteral("Whole word"));
    grid->addWidget(m_checkExact, 1, 2);
    m_checkMin = new QCheckBox(frame);
    m_checkMin->setObjectName(QStringLiteral("IDC_%1").arg(IDC_USE_MIN));
    m_checkMin->setChecked(true);
    m_checkMin->setToolTip(QStringLiteral("Use the minimum duration (otherwise 0 ms)"));
    m_sliderMin = new QSlider(Qt::Horizontal, frame);
    m_sliderMin->setObjectName(QStringLiteral("IDC_%1").arg(IDC_MIN_SLIDER));
    m_labelMin = new QLabel(frame);
    m_labelMin->setObjectName(QStringLiteral("IDC_1918"));
    m_checkMax = new QCheckBox(frame);
    m_checkMax->setObjectName(QStringLiteral("IDC_%1").arg(IDC_USE_MAX));
    m_checkMax->setChecked(true);
    m_checkMax->setToolTip(QStringLiteral("Use the maximum duration (otherwise 99999 ms)"));
    m_sliderMax = new QSlider(Qt::Horizontal, frame);
    m_sliderMax->setObjectName(QStringLiteral("IDC_%1").arg(IDC_MAX_SLIDER));
    m_labelMax = new QLabel(frame);
    m_labelMax->setObjectName(QStringLiteral("IDC_1084"));
    for (QSlider* slider : {m_sliderMin, m_sliderMax}) {
        // The range has to be set before the values below, because a slider limits its value to
        // the range it has at that moment.
        slider->setRange(0, 5000);
        slider->setTickInterval(500);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setMinimumWidth(120);
    }
    // Set before the handlers are connected, so neither limit is checked against the other here;
    // the labels get their first text from the call near the end of the constructor.
    m_sliderMin->setValue(m_nMinDur);
    m_sliderMax->setValue(m_nMaxDur);
    grid->addWidget(m_checkMin, 2, 0);
    grid->addWidget(m_labelMin, 2, 1, 1, 2);
    grid->addWidget(m_sliderMin, 3, 0, 1, 3);
    grid->addWidget(m_checkMax, 4, 0);
    grid->addWidget(m_labelMax, 4, 1, 1, 2);
    grid->addWidget(m_sliderMax, 5, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Logical"), frame), 6, 0);
    m_comboLogical = new QComboBox(frame);
    m_comboLogical->setObjectName(QStringLiteral("IDC_%1").arg(IDC_LOGICAL));
    m_comboLogical->addItems({"OR", "AND", "NOR", "NOT"});
    grid->addWidget(m_comboLogical, 6, 1);
    auto* sel = new QCheckBox(QStringLiteral("Sel"), frame);
    sel->setObjectName(QStringLiteral("IDC_1910"));
    sel->setToolTip(QStringLiteral("Remove the selection highlight of the criteria row clicked last"));
    grid->addWidget(sel, 6, 2);

    auto* buttons = new QGridLayout;
    buttons->setHorizontalSpacing(4);
    buttons->setVerticalSpacing(2);
    const struct {
        int id;
        const char* caption;
        const char* tip;
    } kButtons[] = {{IDC_ADD, "Add", "Add a criterion from the settings above and run the query"},
                    {IDC_DELETE, "Delete", "Delete the marked criteria and run the query"},
                    {IDC_EDIT, "Edit", "Rewrite the marked criteria from the settings above"},
                    {IDC_RESULT, "Result", "Run the query"},
                    {IDC_CLEAR, "Clear", "Delete every criterion and result"},
                    {IDC_RESET, "Reset", ""}};
    int place = 0;
    for (const auto& button : kButtons) {
        auto* b = new QPushButton(QString::fromLatin1(button.caption), frame);
        b->setObjectName(QStringLiteral("IDC_%1").arg(button.id));
        if (*button.tip)
            b->setToolTip(QString::fromLatin1(button.tip));
        // Three buttons fill a row: Result, at place 3, goes to row 1, column 0.
        buttons->addWidget(b, place / 3, place % 3);
        ++place;
        switch (button.id) {
        case IDC_ADD:
            connect(b, &QPushButton::clicked, this, &CPageTableQuery::OnAdd);
            break;
        case IDC_DELETE:
            connect(b, &QPushButton::clicked, this, &CPageTableQuery::OnDelete);
            break;
        case IDC_EDIT:
            connect(b, &QPushButton::clicked, this, &CPageTableQuery::OnEdit);
            break;
        case IDC_RESULT:
            connect(b, &QPushButton::clicked, this, &CPageTableQuery::RunQuery);
            break;
        case IDC_CLEAR:
            connect(b, &QPushButton::clicked, this, &CPageTableQuery::OnClear);
            break;
        default:
            break;
        }
    }
    grid->addLayout(buttons, 7, 0, 1, 3);
    layout->addWidget(frame);
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_listCriteria =
        MakeList(content, IDC_CRITERIA, {"N", "Layer", "Entry", "Min dur", "Max dur", "Logical"});
    m_listCriteria->setMinimumHeight(110);
    layout->addWidget(m_listCriteria, 1);
    layout->addWidget(new QLabel(QStringLiteral("Results"), content));
    m_listResults = MakeList(content, IDC_RESULTS, {"N", "Layer", "Rank", "Reference"});
    m_listResults->setMinimumHeight(130);
    layout->addWidget(m_listResults, 2);
    // Setting the widget hands the content over to the scroll area, with its layout already
    // complete.
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // Checking and unchecking do the same, so the box works like a button. The row selection goes,
    // while the yellow marks that Delete and Edit work on stay.
    connect(sel, &QCheckBox::toggled, this, [this] {
        if (m_nCriteriaRow >= 0 && m_nCriteriaRow < m_listCriteria->rowCount())
            m_listCriteria->clearSelection();
    });

    connect(m_checkLayer, &QCheckBox::toggled, this, [this](bool on) {
        m_editLayer->setEnabled(on);
        m_spinLayer->setEnabled(on);
    });
    connect(m_checkMin, &QCheckBox::toggled, this, [this](bool on) {
        m_sliderMin->setEnabled(on);
        m_labelMin->setEnabled(on);
    });
    connect(m_checkMax, &QCheckBox::toggled, this, [this](bool on) {
        m_sliderMax->setEnabled(on);
        m_labelMax->setEnabled(on);
    });
    // Keeps the minimum at or below the maximum. With a maximum of 300, dragging to 450 stores 300
    // and sets the slider back; that emits the signal again with 300, which needs no correction,
    // so the recursion ends there.
    connect(m_sliderMin, &QSlider::valueChanged, this, [this](int v) {
        m_nMinDur = std::min(v, m_nMaxDur);
        if (m_nMinDur != v)
            m_sliderMin->setValue(m_nMinDur);
        UpdateDurationLabels();
    });
    // The mirror case: with a minimum of 200, dragging the maximum to 150 stores 200 and moves the
    // slider back up to it.
    connect(m_sliderMax, &QSlider::valueChanged, this, [this](int v) {
        m_nMaxDur = std::max(v, m_nMinDur);
        if (m_nMaxDur != v)
            m_sliderMax->setValue(m_nMaxDur);
        UpdateDurationLabels();
    });
    // A choice by the user also brings the layer into view in the pane, which SetLayer alone does
    // not do.
    connect(m_spinLayer, &QSpinBox::valueChanged, this, [this](int v) {
        const int layer = v - 1;
        SetLayer(layer, LayerTitles()[size_t(layer)]);
        ShowLayerInPane(GetActiveLayerView(), layer);
    });
    // Typing goes straight into the criterion clicked last, whether it is marked or not; with no
    // such row the text waits for Add or Edit. The query is not run here, so the results stay as
    // they are until the next run.
    connect(m_richEntry, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_nCriteriaRow < 0 || m_nCriteriaRow >= m_listCriteria->rowCount())
            return;
        QString entry = text;
        entry.remove(u'\r');
        entry.remove(u'\n');
        // The whole-word choice is kept in the text itself: "dog" with the box checked is written
        // to the cell as "*dog*".
        if (m_checkExact->isChecked())
            entry = u'*' + entry + u'*';
        m_listCriteria->item(m_nCriteriaRow, 2)->setText(entry);
    });
    connect(m_listCriteria, &QTableWidget::cellClicked, this, [this](int row, int) { OnClickCriteria(row); });
    connect(m_listResults, &QTableWidget::cellClicked, this, [this](int row, int) { OnClickResult(row); });
    UpdateDurationLabels();
    SetLayer(0, QString());
}

void CPageTableQuery::UpdateDurationLabels()
{
    m_labelMin->setText(QStringLiteral("Min dur: %1 ms").arg(m_nMinDur));
    m_labelMax->setText(QStringLiteral("Max dur: %1 ms").arg(m_nMaxDur));
}

// Gives the pane's layer names, or "Layer 1", "Layer 2" and so on without a pane. Criteria carry a
// layer as text and OnClickCriteria finds it by comparing with these titles, so the cells and this
// list have to use the same naming.
std::array<QString, kLayerCount> CPageTableQuery::LayerTitles() const
{
    std::array<QString, kLayerCount> titles;
    const CWaveView* pane = GetActiveLayerView();
    for (int i = 0; i < kLayerCount; ++i)
        titles[size_t(i)] = pane ? pane->m_layerNames[size_t(i)] : QStringLiteral("Layer %1").arg(i + 1);
    return titles;
}

void CPageTableQuery::SetLayer(int layer, const QString& title)
{
    // Clamped because the value is used as an index into the layer titles and names without a
    // further check.
    m_nLayer = std::clamp(layer, 0, kLayerCount - 1);
    m_editLayer->setText(title.isEmpty() ? QStringLiteral("Layer %1").arg(m_nLayer + 1) : title);
    // Without the block, a new number set here would run the spin box handler, which calls
    // SetLayer again and moves the layer pane.
    const QSignalBlocker block(m_spinLayer);
    m_spinLayer->setValue(m_nLayer + 1);
}

QString CPageTableQuery::LayerCaption() const
{
    return m_editLayer->text();
}

void CPageTableQuery::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (CWaveView* pane = GetActiveLayerView()) {
        // The chosen layer stays the same; its name is fetched again, as it may have changed while
        // the page was hidden.
        SetLayer(m_nLayer, pane->m_layerNames[size_t(m_nLayer)]);
    }
}

// The mark lies in the item data and is separate from the table's own selection, so several rows
// can be marked although the list selects one at a time. SetMark writes it to all cells of a row,
// and reading column 0 is enough.
bool CPageTableQuery::IsMarked(int row) const
{
    const QTableWidgetItem* item = m_listCriteria->item(row, 0);
    return item && item->data(Qt::UserRole).toBool();
}

void CPageTableQuery::SetMark(int row, bool marked)
{
    for (int c = 0; c < m_listCriteria->columnCount(); ++c)
        if (QTableWidgetItem* item = m_listCriteria->item(row, c)) {
            item->setData(Qt::UserRole, marked);
            item->setBackground(marked ? QColor(Qt::yellow) : QColor(Qt::white));
        }
}

// Appends a criterion made from the controls and runs the query with it. The new row ends up as
// the one marked row, so a following Edit or Delete applies to it.
void CPageTableQuery::OnAdd()
{
    // The count before the insertion is the index of the new row; the number shown is one higher.
    const int n = m_listCriteria->rowCount();
    const QUERYCRITERION c = CTableQuery::MakeCriterion(
        m_checkLayer->isChecked(), LayerTitles()[size_t(m_nLayer)], m_richEntry->text(),
        m_checkExact->isChecked(), m_checkMin->isChecked(), m_nMinDur, m_checkMax->isChecked(), m_nMaxDur,
        m_comboLogical->currentIndex());
    m_listCriteria->insertRow(n);
    SetRow(m_listCriteria, n, {QString::number(n + 1), c.layer, c.entry, c.minimum, c.maximum, c.logical});
    m_listCriteria->scrollToBottom();
    for (int r = 0; r < m_listCriteria->rowCount(); ++r)
        SetMark(r, r == n);
    RunQuery();
}

// Removes the marked rows, numbers the rest again from 1 and clears their marks. With nothing
// marked the rows stay and the query simply runs again.
void CPageTableQuery::OnDelete()
{
    // Goes from the bottom up, since removing a row shifts those below it. With rows 1 and 2
    // marked, taking out 2 first leaves row 1 at its index; the other way round, the old row 2
    // would move to 1 and be passed over.
    for (int r = m_listCriteria->rowCount() - 1; r >= 0; --r)
        if (IsMarked(r))
            m_listCriteria->removeRow(r);
    for (int r = 0; r < m_listCriteria->rowCount(); ++r) {
        m_listCriteria->item(r, 0)->setText(QString::number(r + 1));
        SetMark(r, false);
    }
    // The stored index may now point at another row or past the end, so typing in the entry field
    // must not reach a criterion until one is clicked.
    m_nCriteriaRow = -1;
    RunQuery();
}

// Rewrites the marked rows from one criterion, so several marked rows come out alike. Row numbers
// and marks stay, and the results are left alone until the query is run.
void CPageTableQuery::OnEdit()
{
    const QUERYCRITERION c = CTableQuery::MakeCriterion(
        m_checkLayer->isChecked(), LayerTitles()[size_t(m_nLayer)], m_richEntry->text(),
        m_checkExact->isChecked(), m_checkMin->isChecked(), m_nMinDur, m_checkMax->isChecked(), m_nMaxDur,
        m_comboLogical->currentIndex());
    for (int r = 0; r < m_listCriteria->rowCount(); ++r) {
        if (!IsMarked(r))
            continue;
        m_listCriteria->item(r, 1)->setText(m_checkLayer->isChecked() ? c.layer : QString());
        m_listCriteria->item(r, 2)->setText(c.entry);
        m_listCriteria->item(r, 3)->setText(c.minimum);
        m_listCriteria->item(r, 4)->setText(c.maximum);
        m_listCriteria->item(r, 5)->setText(c.logical);
    }
}

void CPageTableQuery::OnClear()
{
    m_listCriteria->setRowCount(0);
    m_listResults->setRowCount(0);
    // Cleared together with the visible rows, because OnClickResult uses the row as an index into
    // this array.
    m_arrResults.clear();
    m_nCriteriaRow = -1;
}

// Rebuilds the criteria from the visible cells, so text typed into a row counts without a separate
// copy to keep up to date. Without an open document the results come out empty.
void CPageTableQuery::RunQuery()
{
    std::vector<QUERYCRITERION> criteria;
    for (int r = 0; r < m_listCriteria->rowCount(); ++r)
        criteria.push_back({CellText(m_listCriteria, r, 1), CellText(m_listCriteria, r, 2),
                            CellText(m_listCriteria, r, 3), CellText(m_listCriteria, r, 4),
                            CellText(m_listCriteria, r, 5)});
    m_arrResults.clear();
    const CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (doc)
        m_arrResults = CTableQuery::RunQuery(doc->m_audio.LayerTables, LayerTitles(), criteria);
    const auto titles = LayerTitles();
    // Old items are dropped before the new rows are made, and row r then stands for element r of
    // m_arrResults, which OnClickResult relies on.
    m_listResults->setRowCount(0);
    m_listResults->setRowCount(int(m_arrResults.size()));
    for (int r = 0; r < int(m_arrResults.size()); ++r) {
        const QUERYENTRY& e = m_arrResults[size_t(r)];
        SetRow(m_listResults, r,
               {QString::number(r + 1), titles[size_t(e.layer)], QString::number(e.rank),
                QString::number(e.reference)});
    }
}

// Toggles the mark of the row and makes it the one that the entry field writes to. Unmarking a row
// keeps it as that target too.
void CPageTableQuery::OnClickCriteria(int row)
{
    if (row < 0 || row >= m_listCriteria->rowCount())
        return;
    SetMark(row, !IsMarked(row));
    // The selection colour would cover the yellow or white background that shows the mark.
    m_listCriteria->clearSelection();
    m_nCriteriaRow = row;
    const auto titles = LayerTitles();
    const auto it = std::find(titles.begin(), titles.end(), CellText(m_listCriteria, row, 1));
    // A layer text that matches none of the titles, for example an empty cell, brings the first
    // layer into view.
    ShowLayerInPane(GetActiveLayerView(), it == titles.end() ? 0 : int(it - titles.begin()));
}

// Takes the layer and segment from the result record and not from the cells, since the segment
// index has no column of its own.
void CPageTableQuery::OnClickResult(int row)
{
    // Checked against the array and not the table, because the array is what gets indexed below.
    if (row < 0 || row >= int(m_arrResults.size()))
        return;
    m_listResults->selectRow(row);
    const QUERYENTRY& e = m_arrResults[size_t(row)];
    CWaveView* pane = GetActiveLayerView();
    if (!pane)
        return;
    ShowLayerInPane(pane, e.layer);
    // The result names its segment by its index in the layer's table.
    if (ISearchAlignLink* align = Link<ISearchAlignLink>())
        align->SelectSegmentText(e.layer, e.segment);
    // Comes after the text selection, in the same order as a click in the lexicon list.
    pane->SetCurrentLayerItem(e.layer, e.segment);
}
