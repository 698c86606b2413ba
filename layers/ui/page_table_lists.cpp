// The Tables page's inner sheet of layer list pages and its buttons.
#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/time_format.h"
#include "app/ui/layer_title_undo.h"
#include "app/ui/active_panes.h"
#include "app/ui/inner_page_registry.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/lexicon_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"
#include "layers/boundary_marks.h"
#include "layers/segment_edit.h"
#include "layers/ui/layer_pane.h"
#include "layers/ui/page_table.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/ui/wait_cursor.h"

// Builds the sheet of eight layer lists, the optional list of all layers and their buttons, and
// carries changes made there into the document's layer tables. The tables hold the data: FillList
// and FillAllTablesList draw them again from nothing, and edits write to the table before the
// lists are rebuilt. A list page stands for a row of the pane, not for a layer, so handlers turn
// the page into a layer with LayerOfRow first. Sorting moves list lines but no table entries;
// click, text edit and delete therefore restore rank order before a line serves as segment index.
// Entering a page sets the pane's paste, dialog and current layers, which copy, paste and the
// marks switch read later.
const QString CPageTable::kMsgClearLayer = QStringLiteral(
    "Do you really want to erase all items in layer %1?\nControl key down to erase blue segmentation");

namespace {
// Object names of the lists, indexed by page: page 0 is IDC_1277 and page 2 is IDC_1279. The
// numbers do not follow the page order, so a name must be looked up here rather than computed.
const char* const kListIds[CPageTable::LIST_PAGES] = {"IDC_1277", "IDC_1283", "IDC_1279", "IDC_1284",
                                                      "IDC_1281", "IDC_1282", "IDC_1288", "IDC_1289"};

// The column order is a contract with the rest of the code: 0 rank, 1 text, 2 to 4 the times, 5
// channel, 6 tag. SegmentCells fills the cells in this order, and the methods below address
// columns by these numbers. The caller's id heads the text column; the list of all layers puts
// "Layer" in front, which shifts each column by one.
QStringList Headers(const QString& id)
{
    return {QStringLiteral("N"),         id,
            QStringLiteral("Start [s]"), QStringLiteral("End [s]"),
            QStringLiteral("Dur [s]"),   QStringLiteral("C"),
            QStringLiteral("Tag")};
}

// The seven cells of a segment's line, as every list shows them.
std::array<QString, 7> SegmentCells(const TABLEITEM& item)
{
    // The text is cut to 9999 characters before it is repaired, so a cell can differ from the
    // table's text. The times go in exactly as the table holds them, and CreateTextSegmentOnLayer
    // depends on that when it looks a segment up by its time texts.
    return {QString::number(unsigned(item.rank)),
            CPageTable::RepairImportedText(item.text.left(9999)),
            item.start,
            item.end,
            item.duration,
            item.channel,
            item.tag};
}

// Puts cells into line `row` of a list from column `first` on; the text column (`textColumn`) is
// left-aligned, the others centred.
template <size_t N>
void SetLineCells(QTableWidget* list, int row, int first, const std::array<QString, N>& cells, int textColumn)
{
    // The line must already exist, so callers use setRowCount or insertRow first. The table owns
    // the new items and drops those they replace. textColumn counts columns of the list, not of
    // cells: with first 1 and textColumn 2, cells[1] is the one aligned left. A textColumn outside
    // the written range, such as -1, centres them all.
    for (int c = 0; c < int(N); ++c) {
        auto* cell = new QTableWidgetItem(cells[size_t(c)]);
        cell->setTextAlignment(first + c == textColumn ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                                       : int(Qt::AlignCenter));
        list->setItem(row, first + c, cell);
    }
}

// Layer colours keep red in the lowest byte, the reverse of QRgb, so the number cannot be given to
// QColor directly. 0xFF8000, for example, gives red 0, green 0x80 and blue 0xFF.
QColor LayerColour(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
} // namespace

namespace {
// Asks the frame which page is active instead of testing the widget's visibility.
// RefreshLayerLists uses the answer to skip the long list while another page is in front;
// OnSetActive uses it to fill that list when the refresh has skipped it.
bool TablesPageShown()
{
    CMainFrame* frame = GetMainFrame();
    return frame && frame->GetActivePageIndex() == PAGE_TABLE;
}
} // namespace

QIcon CPageTable::LayerTabIcon(int page)
{
    // A small table sheet: a coloured title bar over grid lines, the page's row number on the bar.
    // Pages 1..4 and 5..8 take two colour families.
    static const QRgb kColours[LIST_PAGES] = {0x2E6FD8, 0x2A9D8F, 0x7B52C9, 0xD9822B,
                                              0x1F4E9A, 0x1D6F65, 0x55388F, 0x9C5A1A};
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so it is cleared before anything else; a page out of
    // range then gets a fully transparent icon.
    pixmap.fill(Qt::transparent);
    if (page < 0 || page >= LIST_PAGES)
        return QIcon(pixmap);
    QPainter painter(&pixmap);
    painter.setPen(QColor(90, 90, 90));
    painter.setBrush(Qt::white);
    // A one pixel pen draws an outline one pixel larger than the given size, so 15 by 15 covers
    // all 16 by 16 pixels. The bar below then fills the 14 pixels between the side lines.
    painter.drawRect(0, 0, 15, 15);
    painter.fillRect(1, 1, 14, 7, QColor(kColours[page]));
    // Draws grid lines at y 10, 12 and 14, clear of the bar, which ends at y 7.
    for (int y = 10; y < 15; y += 2)
        painter.drawLine(2, y, 13, y);
    QFont font = painter.font();
    // A size in pixels keeps the digit inside the bar, which is 7 pixels high, whatever the
    // screen's resolution; a point size would grow with it.
    font.setPixelSize(7);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(1, 1, 14, 7), Qt::AlignCenter, QString::number(page + 1));
    return QIcon(pixmap);
}

// Looks the page up through the main frame at each call, so no pointer to it is stored. The result
// is null while there is no main frame.
CPageTable* CPageTable::Instance()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetPageAs<CPageTable>(PAGE_TABLE) : nullptr;
}

// Creates the page's widgets as children of the page or of its splitter, so Qt deletes them with
// it. The order counts: stored settings are loaded before the widgets that show them, signals that
// Qt would raise during the setup are connected after it, and SetShowAllTables runs once its
// button and list exist.
void CPageTable::OnInitDialog()
{
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QGridLayout;
    // Makes a button, puts it into the grid and returns it. Most buttons are connected at the end
    // of the method, when the lists their handlers work on have been created.
    const auto button = [this, buttons](const QString& caption, int id, const QString& tip, int row,
                                        int column) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QStringLiteral("IDC_%1").arg(id));
        b->setToolTip(tip);
        buttons->addWidget(b, row, column);
        return b;
    };
    QPushButton* previous =
        button(QStringLiteral("<"), 1268, QStringLiteral("Select previous segment in list"), 0, 0);
    QPushButton* play = button(QStringLiteral("Play"), 1269, QStringLiteral("Play selected segment"), 0, 1);
    QPushButton* next =
        button(QStringLiteral(">"), 1270, QStringLiteral("Select next segment in list"), 0, 2);
    QPushButton* stop = button(QStringLiteral("Stop"), 1272, QStringLiteral("Stop playbak"), 0, 3);
    QPushButton* remove =
        button(QStringLiteral("Del"), 1274, QStringLiteral("Delete selected segment in list"), 1, 0);
    QPushButton* clear =
        button(QStringLiteral("Clear"), 1487, QStringLiteral("Delete all segments on selected layer"), 1, 1);
    QPushButton* copy = button(QStringLiteral("Copy"), 1275, QStringLiteral("Copy selected layer"), 1, 2);
    m_pasteButton = button(QStringLiteral("L0"), 1276, QStringLiteral("Paste on selected layer"), 1, 3);
    // Stays disabled until OnCopyLayer has stored a source layer and put that layer's short name
    // on the button.
    m_pasteButton->setEnabled(false);
    QPushButton* excel =
        button(QStringLiteral("Excel"), 1278, QStringLiteral("Transfer all data to Excel"), 0, 4);
    // The check boxes take their own widths in a row of their own (in the button grid's equal
    // columns their captions were cut off), and the field count and "Lex" a row below them, so
    // that the four captions fit the sheet's width whole.
    auto* checks = new QHBoxLayout;
    checks->setSpacing(4);
    buttons->addLayout(checks, 2, 0, 1, 5);
    auto* fieldsRow = new QHBoxLayout;
    fieldsRow->setSpacing(4);
    buttons->addLayout(fieldsRow, 3, 0, 1, 5);
    // The connection keeps the pointer to the flag and writes 1 or 0 through it at each toggle, so
    // the flag has to be a member that lives as long as the page, not a local variable.
    const auto check = [this, checks](const QString& caption, int id, const QString& tip, int* flag) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QStringLiteral("IDC_%1").arg(id));
        c->setToolTip(tip);
        connect(c, &QCheckBox::toggled, this, [flag](bool on) { *flag = on ? 1 : 0; });
        checks->addWidget(c);
        return c;
    };
    check(QStringLiteral("Screen"), 2271, QStringLiteral("Save only data on screen"), &m_bScreenOnly);
    check(QStringLiteral("SIL"), 2272, QStringLiteral("Save only silent segments"), &m_bSilenceOnly);
    check(QStringLiteral("Batch"), 2273, QStringLiteral("Save all data in directory"), &m_bBatchAll);
    // "Manual" is the analysis pane's marks switch; it is loaded from the pane on entry.
    m_manualBox = new QCheckBox(QStringLiteral("Manual"), this);
    m_manualBox->setObjectName(QStringLiteral("IDC_1692"));
    m_manualBox->setToolTip(QStringLiteral("Set manual segmentation mode"));
    // Connected to clicked, not toggled: OnSetActive and OnManual set the box from code, and
    // toggled would then run OnManual again, which rebuilds the marks.
    connect(m_manualBox, &QCheckBox::clicked, this, &CPageTable::OnManual);
    checks->addWidget(m_manualBox);
    checks->addStretch(1);
    // The number of fields of the table exports, 0..32, kept in the profile.
    m_nFieldCount = std::clamp(
        qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("TranslationField"), 11), 0, 32);
    auto* fields = new QSpinBox(this);
    fields->setObjectName(QStringLiteral("IDC_2025"));
    fields->setToolTip(QStringLiteral("Select the number of fields in table"));
    fields->setRange(0, 32);
    fields->setValue(m_nFieldCount);
    // Connected after setValue, so loading the stored number does not come back as a change by the
    // user.
    connect(fields, &QSpinBox::valueChanged, this, [this](int value) {
        if (Document())
            m_nFieldCount = value;
    });
    fieldsRow->addWidget(fields);
    // The lexicon's entries added to the words of the current layer (the lexicon page does the work).
    auto* lexicon = new QPushButton(QStringLiteral("Lex"), this);
    lexicon->setObjectName(QStringLiteral("TableAddLexiconFields"));
    lexicon->setToolTip(QStringLiteral("Add fileds from Lexique 3"));
    connect(lexicon, &QPushButton::clicked, this, [] {
        // The pane and its current layer are read at the click, since both can have changed since
        // the page was built. Without a pane, a lexicon link or a current layer the click does
        // nothing.
        CWaveView* pane = Pane();
        if (ILexiconLink* lexicon = Link<ILexiconLink>(); lexicon && pane && pane->m_nCurrentLayer >= 0)
            lexicon->AddLexiconFieldsToSegments(pane->m_nCurrentLayer);
    });
    fieldsRow->addWidget(lexicon);
    fieldsRow->addStretch(1);
    // "Tables" switches the list of all layers' segments, kept in the profile.
    m_bShowAllTables = qv::Profile::GetInt(QStringLiteral("Table"), QStringLiteral("All"), 0) ? 1 : 0;
    m_allTablesButton =
        button(QStringLiteral("Tables"), 2611, QStringLiteral("Show the segments of all layers"), 1, 4);
    m_allTablesButton->setCheckable(true);
    // The click has already toggled the checkable button; SetShowAllTables sets the checked state
    // again from the flag, so the flag decides and the two cannot drift apart.
    connect(m_allTablesButton, &QPushButton::clicked, this, [this] { SetShowAllTables(!m_bShowAllTables); });
    layout->addLayout(buttons);

    // The list pages above, the list of all layers below; the lists take the page's height.
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("TableSplitter"));
    // Neither part can be dragged down to nothing; the lower list is hidden through the "Tables"
    // button instead.
    splitter->setChildrenCollapsible(false);
    m_sheet = new QTabWidget(splitter);
    m_sheet->setObjectName(QStringLiteral("TableSheet"));
    // Each connection in the loop captures its own copy of k, which ties the signal to its page.
    // The page index stays the same when the pane's rows are mapped to other layers, so the
    // handlers look the layer up when they run.
    for (int k = 0; k < LIST_PAGES; ++k) {
        auto* list = new QTableWidget(0, 7, m_sheet);
        list->setObjectName(QString::fromLatin1(kListIds[k]));
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        // Qt must not open an editor by itself: editing starts through BeginListTextEdit alone,
        // which first restores rank order and stores the old text.
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setShowGrid(true);
        list->verticalHeader()->setVisible(false);
        list->setHorizontalHeaderLabels(Headers(QStringLiteral("Layer%1").arg(k + 1)));
        connect(list->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this, k](int column) { SortLayerList(k, column); });
        connect(list, &QTableWidget::cellClicked, this, [this, k](int row, int) { OnListClicked(k, row); });
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        // A right click edits the line's text instead of opening a menu. Below the last line rowAt
        // gives -1, which BeginListTextEdit turns away.
        connect(list, &QTableWidget::customContextMenuRequested, this,
                [this, k, list](const QPoint& p) { BeginListTextEdit(k, list->rowAt(p.y())); });
        // Qt raises itemChanged also when code fills or sorts the list. m_nEditPage tells the
        // user's edit apart: it holds the page from the start of an edit until its commit or close
        // and is -1 otherwise.
        connect(list, &QTableWidget::itemChanged, this, [this, k](QTableWidgetItem* item) {
            // The table is written after the editor has finished committing, since writing it
            // rebuilds the list under the editor.
            if (m_nEditPage != k || item->column() != 1)
                return;
            // Cleared before the call is queued, so later changes to the list do not count as a
            // second commit. Row and text are copied into the call, because the item may be gone
            // when it runs.
            m_nEditPage = -1;
            QMetaObject::invokeMethod(
                this, [this, k, row = item->row(), text = item->text()] { EndListTextEdit(k, row, text); },
                Qt::QueuedConnection);
        });
        // An edit that is cancelled closes the editor without raising itemChanged, so the mark has
        // to be cleared here too. On a commit the delegate stores the text before it closes the
        // editor, so this does not come too early.
        connect(list->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
                [this] { m_nEditPage = -1; });
        m_lists[size_t(k)] = list;
        m_sheet->addTab(list, LayerTabIcon(k), QStringLiteral("Layer %1").arg(k + 1));
    }
    // Registered inner pages follow the eight lists, so their tab indexes start at LIST_PAGES. The
    // range checks in LayerList and OnInnerPageEntered rely on this to keep them out of the layer
    // code.
    for (const InnerPageInfo* inner : CInnerPageRegistry::For(QStringLiteral("CPageTable")))
        m_sheet->addTab(inner->factory(m_sheet), inner->caption);
    // Connected after the tabs are in place, since adding the first tab already changes the
    // current page and would count as entering it. m_bFilling holds the handler back while
    // OnSetActive rewrites the captions.
    connect(m_sheet, &QTabWidget::currentChanged, this, [this](int page) {
        if (!m_bFilling)
            OnInnerPageEntered(page);
    });
    splitter->addWidget(m_sheet);
    m_allTables = new QTableWidget(0, 8, splitter);
    m_allTables->setObjectName(QStringLiteral("AllTablesList"));
    m_allTables->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_allTables->setSelectionMode(QAbstractItemView::SingleSelection);
    m_allTables->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_allTables->verticalHeader()->setVisible(false);
    m_allTables->setHorizontalHeaderLabels(QStringList{QStringLiteral("Layer")} +
                                           Headers(QStringLiteral("Text")));
    // The click rebuilds the lists (the layer may come into the rows), so it is handled once the
    // list has finished with its own click.
    connect(m_allTables, &QTableWidget::cellClicked, this, [this](int line, int) {
        QMetaObject::invokeMethod(
            this, [this, line] { OnAllTablesClicked(line); }, Qt::QueuedConnection);
    });
    splitter->addWidget(m_allTables);
    layout->addWidget(splitter, 1);
    // Brings the button, the list's visibility and its lines into line with the flag read from the
    // profile.
    SetShowAllTables(m_bShowAllTables != 0);

    connect(previous, &QPushButton::clicked, this, &CPageTable::OnPreviousSegment);
    connect(next, &QPushButton::clicked, this, &CPageTable::OnNextSegment);
    connect(play, &QPushButton::clicked, this, &CPageTable::OnPlaySelection);
    connect(stop, &QPushButton::clicked, this, [] {
        if (IPlayPageLink* play = PlayPageLink())
            play->StopDocument(GetActiveQuavelonDoc());
    });
    connect(remove, &QPushButton::clicked, this, &CPageTable::OnDeleteListSegment);
    // Ctrl is read at the moment of the click and switches the command from the layer's segments
    // to the free marks.
    connect(clear, &QPushButton::clicked, this,
            [this] { OnClearLayer(QApplication::keyboardModifiers() & Qt::ControlModifier); });
    connect(copy, &QPushButton::clicked, this, &CPageTable::OnCopyLayer);
    connect(m_pasteButton, &QPushButton::clicked, this, &CPageTable::PasteLayer);
    connect(excel, &QPushButton::clicked, this, &CPageTable::OnExcelButton);
}

// Brings the page up to date with the pane: captions, lists, marks switch and play cursor. The
// autosave timer is started even without a pane, before the early return. Entering the shown list
// page would change the pane's current layer, so that is stored first and put back afterwards,
// while the paste and dialog layers stay with the page shown.
bool CPageTable::OnSetActive()
{
    const bool ok = CSetupPage::OnSetActive();
    // The timer is made and connected once; a second connection would save twice at each expiry.
    // The start below runs at every entry and begins the interval anew.
    if (!m_pPageAutoSaveTimer) {
        m_pPageAutoSaveTimer = new QTimer(this);
        m_pPageAutoSaveTimer->setObjectName(QStringLiteral("TablesAutoSaveTimer"));
        connect(m_pPageAutoSaveTimer, &QTimer::timeout, this, &CPageTable::OnAutoSaveTimer);
    }
    m_pPageAutoSaveTimer->start(m_nAutoSaveInterval);
    CWaveView* pane = Pane();
    if (!pane || !m_sheet)
        return ok;
    const int currentLayer = pane->m_nCurrentLayer;
    if (CQuavelonView* analysis = GetActiveAnalysisView(); analysis && m_manualBox)
        m_manualBox->setChecked(analysis->m_analysisView.SegmentationMarksShown != 0);
    // The pane's own setting is kept for OnKillActive to put back. Entry and leave must come in
    // pairs: a second entry without a leave would store the 1 set here.
    m_bSavedPlayCursor = pane->m_bPlayCursor;
    pane->m_bPlayCursor = 1;
    m_bFilling = true;
    for (int k = 0; k < LIST_PAGES; ++k) {
        // A row without a layer keeps a plain caption by its position, "Layer 4" for k = 3.
        const int layer = pane->LayerOfRow(k);
        m_sheet->setTabText(k, layer >= 0 ? pane->m_layerNames[size_t(layer)]
                                          : QStringLiteral("Layer %1").arg(k + 1));
    }
    m_bFilling = false;
    RefreshLayerLists(pane);
    // The shown list page's layer becomes the one the buttons, the label editor and the tag dialog
    // act on, as when that page is chosen (without a macro step of its own).
    OnInnerPageEntered(ActiveInnerPage(), false);
    // OnInnerPageEntered has just made the shown page's layer current; the pane gets its own
    // choice back.
    pane->m_nCurrentLayer = currentLayer;
    // RefreshLayerLists fills this list itself when the frame already names this page as active.
    // The opposite test here keeps it from being built twice.
    if (m_bShowAllTables && !TablesPageShown())
        FillAllTablesList(pane);
    return ok;
}

// Undoes what entry did to the pane's play cursor and stores the tab in front in
// m_nActiveInnerPage.
bool CPageTable::OnKillActive()
{
    // The page's autosave timer keeps running once the page has been entered: the alignment is
    // saved at every expiry, whichever page is in front.
    if (CWaveView* pane = Pane())
        pane->m_bPlayCursor = m_bSavedPlayCursor;
    if (m_sheet)
        m_nActiveInnerPage = m_sheet->currentIndex();
    return CSetupPage::OnKillActive();
}

// Gives null for a page outside the lists, be it -1 from a failed row search or the index of a
// registered inner page. Callers pass unchecked indexes and rely on the null.
QTableWidget* CPageTable::LayerList(int page) const
{
    if (page < 0 || page >= LIST_PAGES)
        return nullptr;
    return m_lists[size_t(page)];
}

QWidget* CPageTable::InnerPage(int index) const
{
    return m_sheet && index >= 0 && index < m_sheet->count() ? m_sheet->widget(index) : nullptr;
}

// The result is -1 before the sheet exists and can be LIST_PAGES or more while a registered inner
// page is in front, so it is not a list index until checked.
int CPageTable::ActiveInnerPage() const
{
    return m_sheet ? m_sheet->currentIndex() : -1;
}

// Empties the lines of the lists and leaves tabs, headings and the document's tables as they are.
void CPageTable::ResetLayerListPages()
{
    for (QTableWidget* list : m_lists)
        if (list)
            list->setRowCount(0);
    if (m_allTables)
        m_allTables->setRowCount(0);
}

// Switched off, the list is emptied as well as hidden, so it holds no lines that could grow old;
// switched on, it is built anew from the tables.
void CPageTable::SetShowAllTables(bool on)
{
    m_bShowAllTables = on ? 1 : 0;
    if (m_allTablesButton)
        m_allTablesButton->setChecked(on);
    if (!m_allTables)
        return;
    m_allTables->setVisible(on);
    if (on)
        FillAllTablesList(Pane());
    else
        m_allTables->setRowCount(0);
}

// Lists the segments of all layers, including those outside the pane's rows, layer by layer in
// table order. SelectAllTablesLine computes line numbers from this order, so the two must change
// together. Without a document the list is left empty.
void CPageTable::FillAllTablesList(CWaveView* pane)
{
    if (!m_allTables)
        return;
    m_allTables->setRowCount(0);
    CQuavelonDoc* doc = pane ? pane->GetDocument() : nullptr;
    if (!doc)
        return;
    m_allTables->setUpdatesEnabled(false);
    // Repainting stays off while the cells are made; the destructor turns it on again however the
    // function is left.
    const struct Restore {
        QTableWidget* list;
        ~Restore() { list->setUpdatesEnabled(true); }
    } restore{m_allTables};
    const CLayerBank& bank = doc->m_audio.LayerTables;
    // The lines are counted first so that the list gets its full size in one step instead of
    // growing line by line.
    int lines = 0;
    for (int layer = 0; layer < kLayerCount; ++layer)
        lines += bank[layer].GetSize();
    m_allTables->setRowCount(lines);
    int line = 0, current = -1;
    for (int layer = 0; layer < kLayerCount; ++layer) {
        const CLayerTable& table = bank[layer];
        const QColor colour = LayerColour(pane->Layer(layer).Color);
        for (int j = 0; j < table.GetSize(); ++j, ++line) {
            // The layer column carries the layer and segment index the click goes to.
            auto* head = new QTableWidgetItem(QString::number(layer + 1));
            head->setTextAlignment(int(Qt::AlignCenter));
            head->setData(Qt::UserRole, layer);
            head->setData(Qt::UserRole + 1, j);
            head->setBackground(colour);
            head->setToolTip(pane->m_layerNames[size_t(layer)]);
            m_allTables->setItem(line, 0, head);
            SetLineCells(m_allTables, line, 1, SegmentCells(table[j]), 2);
            // The line is only noted here and selected after the loop, when all the lines are
            // filled.
            if (layer == pane->m_nCurrentLayer && j == pane->m_nCurrentSegment)
                current = line;
        }
    }
    if (current >= 0) {
        m_allTables->selectRow(current);
        m_allTables->scrollToItem(m_allTables->item(current, 0));
    }
}

// Runs queued after the click, so the list or the tables may have changed in between: a missing
// line, a missing document or a segment index beyond its table ends the call.
void CPageTable::OnAllTablesClicked(int line)
{
    CWaveView* pane = Pane();
    QTableWidgetItem* head = m_allTables ? m_allTables->item(line, 0) : nullptr;
    CQuavelonDoc* doc = pane ? pane->GetDocument() : nullptr;
    if (!head || !doc)
        return;
    // Layer and segment are copied out of the item now, because RefreshLayerLists below can
    // rebuild this list and delete the item.
    const int layer = head->data(Qt::UserRole).toInt();
    const int segment = head->data(Qt::UserRole + 1).toInt();
    if (layer < 0 || layer >= kLayerCount || segment < 0 ||
        segment >= doc->m_audio.LayerTables[layer].GetSize())
        return;
    // The layer comes into the rows when it is not shown; its list page is then the one shown,
    // with the segment's line selected.
    pane->SetCurrentLayerItem(layer, segment);
    RefreshLayerLists(pane);
    const int row = pane->FindLayerRow(layer);
    if (row >= 0) {
        ShowLayerListPage(row);
        SelectLayerListItem(row, segment, false);
    }
    // Set last on purpose: showing another list page raises currentChanged, and OnInnerPageEntered
    // then changes the pane's current layer. The row is -1 if the layer still has no row.
    pane->m_nCurrentLayer = layer;
    pane->m_nCurrentRow = row;
    pane->m_nCurrentSegment = segment;
    pane->update();
}

// Draws one page again from the table of the layer now in that row. Lines come out in table order,
// which ends any sorting by the user and makes line and segment index agree.
void CPageTable::FillList(int page, CWaveView* pane)
{
    QTableWidget* list = LayerList(page);
    CQuavelonDoc* doc = pane ? pane->GetDocument() : nullptr;
    if (!list)
        return;
    // Emptied before the checks, so a page whose row has no layer shows no lines of an earlier
    // one. Its heading falls back to the position, "Layer3" for page 2.
    list->setRowCount(0);
    const int layer = pane ? pane->LayerOfRow(page) : -1;
    if (!doc || layer < 0) {
        list->setHorizontalHeaderLabels(Headers(QStringLiteral("Layer%1").arg(page + 1)));
        return;
    }
    list->setHorizontalHeaderLabels(Headers(pane->m_layerKeys[size_t(layer)]));
    const CLayerTable& table = doc->m_audio.LayerTables[layer];
    list->setRowCount(table.GetSize());
    for (int j = 0; j < table.GetSize(); ++j)
        SetLineCells(list, j, 0, SegmentCells(table[j]), 1);
    const QColor c = LayerColour(pane->Layer(layer).Color);
    list->setStyleSheet(QStringLiteral("QTableWidget { background-color: rgb(%1,%2,%3); }")
                            .arg(c.red())
                            .arg(c.green())
                            .arg(c.blue()));
}

// Draws the lists again after the tables or the mapping of rows to layers have changed. The rows
// are mapped first, because FillList asks the pane which layer each page stands for. The items in
// the lists are replaced, so no item pointer may be kept across this call.
void CPageTable::RefreshLayerLists(CWaveView* pane)
{
    if (!m_sheet || !pane)
        return;
    pane->RemapVisibleRows();
    // Every list shows its table, whichever row is current.
    for (int k = 0; k < LIST_PAGES; ++k)
        FillList(k, pane);
    // The list of all layers can be long: it is rebuilt while the page is shown, and on entry.
    if (m_bShowAllTables && TablesPageShown())
        FillAllTablesList(pane);
    // The refill has dropped the selection, so the current segment's line is selected again. A
    // current row of -1 gives no list, and a segment index beyond the new line count is passed
    // over.
    const int row = pane->m_nCurrentRow;
    if (QTableWidget* list = LayerList(row)) {
        const int segment = pane->m_nCurrentSegment;
        if (segment >= 0 && segment < list->rowCount()) {
            list->selectRow(segment);
            list->scrollToItem(list->item(segment, 0));
        }
    }
}

// When the page really changes, currentChanged runs OnInnerPageEntered, which makes that page's
// layer current; callers that need other current values set them afterwards. If the page is
// already in front, nothing is raised.
void CPageTable::ShowLayerListPage(int page)
{
    if (!m_sheet || page < 0 || page >= LIST_PAGES)
        return;
    m_sheet->setCurrentIndex(page);
}

// Makes the page's layer the one that the buttons and dialogs act on. Registered inner pages and
// rows without a layer return early and leave the former layers in force. recordMacro is false
// when the page is entered by the program, so that no step is recorded which the user did not
// make.
void CPageTable::OnInnerPageEntered(int page, bool recordMacro)
{
    CWaveView* pane = Pane();
    if (!pane || page < 0 || page >= LIST_PAGES)
        return;
    const int layer = pane->LayerOfRow(page);
    if (layer < 0)
        return;
    const CWaitCursor wait;
    // Each list page has its own macro key, "PageTable1" to "PageTable8".
    if (CMainFrame* frame = GetMainFrame(); frame && recordMacro)
        frame->RecordMacroStep(QStringLiteral("PageTable%1").arg(page + 1), QStringLiteral("Select"));
    // The three are read apart: copy and paste use the paste target, OnManual rebuilds the marks
    // from the dialog layer, and the lexicon button uses the current layer.
    pane->m_nPasteTargetLayer = layer;
    pane->m_nDialogLayer = layer;
    pane->m_nCurrentLayer = layer;
    RebuildLayerSegmentation(layer, 1);
}

// Selects a line without telling the pane, so the pane can call it without the selection coming
// back. A row out of range, usually -1, is the way to clear a selection. With activate the page is
// brought to the front first.
void CPageTable::SelectLayerListItem(int page, int row, bool activate)
{
    QTableWidget* list = LayerList(page);
    if (!list)
        return;
    if (activate)
        ShowLayerListPage(page);
    if (row < 0 || row >= list->rowCount()) {
        list->clearSelection();
        return;
    }
    list->selectRow(row);
    list->scrollToItem(list->item(row, 0));
    // The line number is handed on as a segment index, which holds while the list is in table
    // order.
    SelectAllTablesLine(page, row);
}

// Follows a selection in a layer list with the same segment's line in the list of all layers, if
// that list is switched on.
void CPageTable::SelectAllTablesLine(int page, int segment)
{
    CWaveView* pane = Pane();
    CQuavelonDoc* doc = pane ? pane->GetDocument() : nullptr;
    if (!m_allTables || !m_bShowAllTables || !doc)
        return;
    const int layer = pane->LayerOfRow(page);
    if (layer < 0 || layer >= kLayerCount)
        return;
    // The lines run through the layers in order, each layer's segments in table order.
    int line = segment;
    for (int l = 0; l < layer; ++l)
        line += doc->m_audio.LayerTables[l].GetSize();
    // The long list is not rebuilt while another page is in front, so it can lag behind the
    // tables. The layer and segment stored in the line are compared before it is selected; on a
    // mismatch the selection stays where it was.
    QTableWidgetItem* head = m_allTables->item(line, 0);
    if (!head || head->data(Qt::UserRole).toInt() != layer || head->data(Qt::UserRole + 1).toInt() != segment)
        return;
    m_allTables->selectRow(line);
    m_allTables->scrollToItem(head);
}

// Replaces the three time cells alone, so a boundary being dragged does not cost a rebuild of the
// list. Text, channel, tag and selection are untouched.
void CPageTable::ShowLayerListTimes(int page, int line, const TABLEITEM& item)
{
    QTableWidget* list = LayerList(page);
    if (!list || line < 0 || line >= list->rowCount())
        return;
    const std::array<QString, 3> times = {item.start, item.end, item.duration};
    SetLineCells(list, line, 2, times, -1);
}

// Sorts what the list shows and leaves the table alone. The selection stays on its line number and
// does not travel with the cells, so callers that need the same segment afterwards remember its
// rank first.
void CPageTable::SortLayerList(int page, int column)
{
    QTableWidget* list = LayerList(page);
    if (!list || !LayerListColumnSorts(column))
        return;
    const int rows = list->rowCount();
    std::vector<std::vector<QTableWidgetItem*>> lines(static_cast<size_t>(rows));
    // takeItem hands the items over to this function, so no return may come between here and the
    // loop that puts them back.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < list->columnCount(); ++c)
            lines[size_t(r)].push_back(list->takeItem(r, c));
    const auto text = [column](const std::vector<QTableWidgetItem*>& line) {
        return line[size_t(column)] ? line[size_t(column)]->text() : QString();
    };
    // A stable sort keeps lines with equal cells in the order they had, so a sort by one column
    // refines an earlier sort by another.
    std::stable_sort(lines.begin(), lines.end(), [&](const auto& a, const auto& b) {
        return CompareLayerListCells(column, text(a), text(b)) < 0;
    });
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < list->columnCount(); ++c)
            list->setItem(r, c, lines[size_t(r)][size_t(c)]);
}

namespace {
// Puts the lines of a list page back in rank order, so that a line's index is its segment's index,
// and returns where line `row` went (-1 when it has no rank).
int LineInRankOrder(CPageTable& page, QTableWidget* list, int index, int row)
{
    const QString rank = list->item(row, 0) ? list->item(row, 0)->text() : QString();
    page.SortLayerList(index, 0);
    int line = -1;
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->item(r, 0) && list->item(r, 0)->text() == rank)
            line = r;
    return line;
}
} // namespace

// Makes the clicked line's segment the pane's current one. A list sorted by another column goes
// back to rank order, so the clicked line can move; it is selected again at its new place.
void CPageTable::OnListClicked(int page, int row)
{
    QTableWidget* list = LayerList(page);
    CWaveView* pane = Pane();
    if (!list || !pane)
        return;
    const int line = LineInRankOrder(*this, list, page, row);
    if (line < 0)
        return;
    list->selectRow(line);
    const int layer = pane->LayerOfRow(page);
    if (layer < 0)
        return;
    pane->SetCurrentLayerItem(layer, line);
    pane->m_nCurrentSegment = line;
    // A layer beyond the rows the pane draws is scrolled into them, which moves every layer to another
    // row: the lists follow, and the page now showing the layer is shown with the line selected. They
    // are rebuilt once the clicked list has finished with its click.
    if (const int row = pane->FindLayerRow(layer); row != page && row >= 0)
        QMetaObject::invokeMethod(
            this,
            [this, layer, line] {
                // Pane and row are looked up again, since either may have changed before the
                // queued call runs.
                CWaveView* pane = Pane();
                const int row = pane ? pane->FindLayerRow(layer) : -1;
                if (row < 0)
                    return;
                RefreshLayerLists(pane);
                ShowLayerListPage(row);
                SelectLayerListItem(row, line, false);
                // Written after the page change, which may have run OnInnerPageEntered and changed
                // the current layer.
                pane->m_nCurrentLayer = layer;
                pane->m_nCurrentRow = row;
                pane->m_nCurrentSegment = line;
            },
            Qt::QueuedConnection);
}

// Opens the editor on the text cell of a line. Rank order comes first, because EndListTextEdit
// uses the row as an index into the layer's table.
void CPageTable::BeginListTextEdit(int page, int row)
{
    QTableWidget* list = LayerList(page);
    if (!list || row < 0 || row >= list->rowCount())
        return;
    row = LineInRankOrder(*this, list, page, row);
    QTableWidgetItem* cell = row >= 0 ? list->item(row, 1) : nullptr;
    if (!cell)
        return;
    list->selectRow(row);
    m_szSavedLabel = cell->text();
    // Set after the sort, whose setItem calls raise itemChanged for the text column too; set
    // earlier, the first moved cell would be taken for the user's commit.
    m_nEditPage = page;
    list->editItem(cell);
}

// Takes the edited text into the table, once the editor has closed. The layer is looked up from
// the page again and the row checked against the table, as both may have changed since the edit
// began.
void CPageTable::EndListTextEdit(int page, int row, const QString& text)
{
    QTableWidget* list = LayerList(page);
    CWaveView* pane = Pane();
    CQuavelonDoc* doc = Document();
    if (!list || !pane || !doc)
        return;
    // An empty text is refused and the cell gets back the text stored by BeginListTextEdit.
    // Signals are blocked so that this is not reported as another change.
    if (text.isEmpty()) {
        if (QTableWidgetItem* cell = list->item(row, 1)) {
            const QSignalBlocker block(list);
            cell->setText(m_szSavedLabel);
        }
        return;
    }
    const int layer = pane->LayerOfRow(page);
    if (layer < 0 || layer >= kLayerCount || row < 0 || row >= doc->m_audio.LayerTables[layer].GetSize() ||
        doc->m_audio.LayerTables[layer][row].text == text)
        return;
    // The undo copy has to come before the assignment, or undo would bring back the new text.
    // Unchanged text has returned above, so it costs neither an undo step nor the modified flag.
    doc->m_audio.CopyLayersToUndoBank();
    doc->m_audio.LayerTables[layer][row].text = text;
    doc->SetModifiedFlag();
    pane->ResortLayers();
}

void CPageTable::OnPreviousSegment()
{
    const int page = ActiveInnerPage();
    QTableWidget* list = LayerList(page);
    CWaveView* pane = Pane();
    // clearSelection leaves the current line set, so the selection is tested besides the row. A
    // current row of 0 or -1 has no line before it; the command stops there and does not wrap.
    if (!list || !pane || list->currentRow() <= 0 || list->selectedItems().isEmpty())
        return;
    const int row = list->currentRow() - 1;
    list->selectRow(row);
    list->scrollToItem(list->item(row, 0));
    pane->SetCurrentLayerItem(pane->LayerOfRow(page), row);
}

void CPageTable::OnNextSegment()
{
    const int page = ActiveInnerPage();
    QTableWidget* list = LayerList(page);
    CWaveView* pane = Pane();
    // Stops at the last line: with 5 lines and current row 4, 4 + 1 reaches the line count and
    // nothing happens.
    if (!list || !pane || list->selectedItems().isEmpty() || list->currentRow() + 1 >= list->rowCount())
        return;
    const int row = list->currentRow() + 1;
    list->selectRow(row);
    list->scrollToItem(list->item(row, 0));
    pane->SetCurrentLayerItem(pane->LayerOfRow(page), row);
}

void CPageTable::OnPlaySelection()
{
    CWaveView* pane = Pane();
    CQuavelonDoc* doc = Document();
    if (!pane || !doc)
        return;
    // Called just before the begin and end are read, so that what is played follows the pane's
    // selection of this moment and not the list's line.
    pane->UpdateSelectionSamples();
    if (IPlayPageLink* play = PlayPageLink())
        play->PlayDocumentRange(doc, pane->m_nSelectionBegin, pane->m_nSelectionEnd);
}

// Deletes the selected line's segment from the table of the page's layer, not from the list
// itself. As in LineInRankOrder, the rank is remembered across the sort to find the table index.
void CPageTable::OnDeleteListSegment()
{
    const int page = ActiveInnerPage();
    QTableWidget* list = LayerList(page);
    CWaveView* pane = Pane();
    CQuavelonDoc* doc = Document();
    if (!list || !pane || !doc || list->selectedItems().isEmpty())
        return;
    // A current line without a rank cell (none current, or a line being built) names no segment.
    const QTableWidgetItem* current = list->item(list->currentRow(), 0);
    if (!current)
        return;
    const QString rank = current->text();
    SortLayerList(page, 0);
    int row = -1;
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->item(r, 0) && list->item(r, 0)->text() == rank)
            row = r;
    const int layer = pane->LayerOfRow(page);
    if (row < 0 || layer < 0)
        return;
    CAudioBuffer& audio = doc->m_audio;
    // The call is given the undo bank along with the tables. If it reports no deletion, the
    // document is not marked as modified and the undo flag keeps its value.
    if (!CSegmentEdit::DeleteSegment(audio.LayerTables, audio.UndoLayerTables, layer, row))
        return;
    // Set by hand, since this path does not go through CopyLayersToUndoBank.
    audio.m_bUndoBankFilled = true;
    // The index named a segment of the old table; after the deletion the same number could mean
    // the next one, so the layer is left without a current segment.
    if (pane->m_nCurrentLayer == layer)
        pane->m_nCurrentSegment = -1;
    doc->SetModifiedFlag();
    RebuildLayerSegmentation(layer, 1);
    pane->ResortLayers();
}

// Asks first, so that a "No" leaves tables, marks and undo as they were. With ctrl the layer's
// segments stay and the free marks go, without an undo copy or the modified flag.
void CPageTable::OnClearLayer(bool ctrl)
{
    CWaveView* pane = Pane();
    CQuavelonDoc* doc = Document();
    if (!pane || !doc)
        return;
    // Without a sheet the active page is -1 and the first row is taken instead.
    const int layer = pane->LayerOfRow(std::max(0, ActiveInnerPage()));
    if (layer < 0)
        return;
    const QString title = pane->m_layerNames[size_t(layer)];
    // The fixed part of the question has 92 characters, so a limit of 127 plus the title's length
    // leaves the whole text in place, however long the title is.
    if (qv::QvMessageBox(kMsgClearLayer.arg(title).left(127 + title.size()),
                         qv::MB_YESNO | qv::MB_ICONQUESTION) != qv::IDYES)
        return;
    if (!ctrl) {
        doc->m_audio.CopyLayersToUndoBank();
        doc->m_audio.LayerTables[layer].RemoveAll();
        doc->SetModifiedFlag();
    }
    pane->ResortLayers();
    // Ctrl clears the free marks ("blue segmentation") instead of the layer; otherwise the
    // layer-bound marks are dropped and rebuilt below.
    RemoveMarks(doc->m_audio.SegmentationMarks, !ctrl);
    RebuildLayerSegmentation(pane->m_nFirstShownLayer, 1);
    if (CQuavelonView* analysis = GetActiveAnalysisView())
        analysis->RefreshPane();
}

// Switches the analysis pane's marks on or off. The box is brought into line first, even when
// there is no document, so callers other than the click can use this as well.
void CPageTable::OnManual(bool on)
{
    CQuavelonView* analysis = GetActiveAnalysisView();
    CQuavelonDoc* doc = Document();
    CWaveView* pane = Pane();
    if (m_manualBox && m_manualBox->isChecked() != on)
        m_manualBox->setChecked(on);
    if (!analysis || !doc || !pane)
        return;
    analysis->m_analysisView.SegmentationMarksShown = on ? 1 : 0;
    // The layer-bound marks are made again from the layer the dialogs act on, so that what appears
    // is the layer as it is now.
    RemoveMarks(doc->m_audio.SegmentationMarks, true);
    RebuildLayerSegmentation(pane->m_nDialogLayer, 0);
    analysis->RefreshPane();
}

// Nothing is copied yet: the layer's index alone is remembered, and PasteLayer reads the table
// when it runs. Edits made to the source between copy and paste are therefore pasted too.
void CPageTable::OnCopyLayer()
{
    CWaveView* pane = Pane();
    if (!pane || pane->m_nPasteTargetLayer < 0 || pane->m_nPasteTargetLayer >= kLayerCount)
        return;
    pane->m_nCopySourceLayer = pane->m_nPasteTargetLayer;
    if (m_pasteButton) {
        m_pasteButton->setText(pane->m_layerShortNames[size_t(pane->m_nCopySourceLayer)]);
        m_pasteButton->setEnabled(true);
    }
}

// Pastes the remembered source layer into the layer of the list page entered last. Pasting a layer
// onto itself is refused, as are indexes outside the bank, which include the state before the
// first copy if that is negative.
void CPageTable::PasteLayer()
{
    CWaveView* pane = Pane();
    CQuavelonDoc* doc = Document();
    if (!pane || !doc)
        return;
    const int source = pane->m_nCopySourceLayer;
    const int target = pane->m_nPasteTargetLayer;
    if (source < 0 || source >= kLayerCount || target < 0 || target >= kLayerCount || source == target)
        return;
    // The silence option comes before the screen option: with both boxes ticked the visible range
    // is not looked at. CopySilenceSegments keeps its own undo, so the copy below is not made for
    // it.
    if (m_bSilenceOnly) {
        CopySilenceSegments(source, target);
        return;
    }
    const CWaitCursor wait;
    CAudioBuffer& audio = doc->m_audio;
    audio.CopyLayersToUndoBank();
    uint32_t begin = 0, end = 0;
    // Without the screen option both ends stay 0, and the flag passed along tells that they are
    // not a range.
    if (m_bScreenOnly)
        audio.GetViewSelection(begin, end);
    PasteLayerSegments(audio.LayerTables[source], audio.LayerTables[target], target, m_bScreenOnly != 0,
                       begin, end, audio.m_nSampleRate);
    doc->SetModifiedFlag();
    pane->ResortLayers();
    pane->update();
    // Makes room for a target below the layers shown: target index 4 in a frame set to 3 layers
    // asks for 5. The request is capped at 8.
    if (CSplitFrame* frame = pane->GetSplitFrame(); frame && frame->m_nNbLayer < target + 1)
        frame->SetNbTextLayer(unsigned(std::min(target + 1, 8)));
}

// Copies a layer with its names for callers that give both indexes. It works through the pane's
// paste fields, so source and target remain set for the next paste.
void CPageTable::CopyLayer(int source, int target)
{
    CWaveView* pane = Pane();
    if (!pane || source < 0 || source >= kLayerCount || target < 0 || target >= kLayerCount)
        return;
    pane->m_nCopySourceLayer = source;
    pane->m_nPasteTargetLayer = target;
    // Taken before the paste and the renaming, since the undo needs the titles as they were.
    const LAYERTITLES titlesBefore = ShownLayerTitles(*pane);
    PasteLayer();
    pane->m_layerNames[size_t(target)] = pane->m_layerNames[size_t(source)].left(259);
    pane->m_layerKeys[size_t(target)] = pane->m_layerKeys[size_t(source)].left(259);
    pane->m_layerShortNames[size_t(target)] = pane->m_layerShortNames[size_t(source)].left(259);
    // Undo of the copy gives the target layer its old name back.
    KeepLayerTitlesForUndo(*pane, titlesBefore);
}

// Pastes the source layer's silent segments into the target. The bank is copied beforehand,
// because the target table is changed in place, but the copy becomes the undo state only if
// something was pasted; otherwise the earlier undo stays available.
void CPageTable::CopySilenceSegments(int source, int target)
{
    CWaveView* pane = Pane();
    CQuavelonDoc* doc = Document();
    if (!pane || !doc || source < 0 || source >= kLayerCount || target < 0 || target >= kLayerCount)
        return;
    CAudioBuffer& audio = doc->m_audio;
    const CLayerBank before = audio.LayerTables;
    if (!PasteSilenceSegments(audio.LayerTables[source], audio.LayerTables[target], target))
        return;
    audio.UndoLayerTables = before;
    audio.m_bUndoBankFilled = true;
    doc->SetModifiedFlag();
    pane->ResortLayers();
    pane->InvalidateLayerRow(pane->FindLayerRow(target));
}

// Puts a segment into a list and returns its line, or -1 with a message when it is too short. A
// line of a fitting channel that already encloses the segment takes over its times, channel and
// tag and keeps its own rank and text. Otherwise a line is inserted in front of the first one that
// starts later. Up to the insertion the list is untouched, so a refusal leaves it as it was.
int CPageTable::CreateTextSegment(QTableWidget* list, int number, QString& text, const QString& start,
                                  const QString& end, const QString& channel, const QString& tag)
{
    if (!list)
        return -1;
    // Times are compared in whole milliseconds, as the time texts hold them.
    const auto ms = [](const QString& time) { return qint64(std::llround(ReadTimeText(time) * 1000.0)); };
    const auto cell = [list](int row, int column) {
        const QTableWidgetItem* item = list->item(row, column);
        return item ? item->text() : QString();
    };
    const auto duration = [](qint64 d) { return FormatMilliseconds(uint32_t(std::clamp<qint64>(d, 0, UINT32_MAX))); };
    qint64 newStart = ms(start), newEnd = ms(end);
    // A length of 1 ms is refused and 2 ms is accepted. An end before the start gives a negative
    // length and is refused here as well.
    if (newEnd - newStart <= 1) {
        qv::QvMessageBox(QStringLiteral("This segment is too short (< 1 ms) and cannot be created!"));
        return -1;
    }
    // A line that holds the new segment takes its times; otherwise the first line that starts later
    // is where it goes.
    const int rows = list->rowCount();
    // Starting at the line count means "append" unless a later line is found; the loop also uses
    // this value to tell that no place has been chosen yet.
    int position = rows;
    for (int row = 0; row < rows; ++row) {
        const qint64 s = ms(cell(row, 2)), e = ms(cell(row, 3));
        // Channel "M" fits a line of any channel. A line from 900 to 2100 ms encloses a new
        // segment from 1000 to 2000 ms and is narrowed to those times.
        if (s <= newStart && e >= newEnd && (cell(row, 5) == channel || channel == u"M")) {
            const std::array<QString, 5> cells = {start, end, duration(newEnd - newStart), channel, tag};
            SetLineCells(list, row, 2, cells, 1);
            return row;
        }
        if (position == rows && s > newStart)
            position = row;
    }
    // Changes the caller's string: CreateTextSegmentOnLayer stores the same text in the table and
    // so gets it without line breaks too.
    text.remove(u'\n');
    CWaveView* pane = Pane();
    // Unless the pane allows overlaps, the segment is cut to the gap between its neighbours. For
    // 1000 to 2000 ms, with the line before ending at 1200 and the next starting at 1800, 1200 to
    // 1800 ms remain. Without a pane overlaps are not allowed.
    if (!pane || !pane->m_bAllowOverlap) {
        if (position > 0 && ms(cell(position - 1, 3)) > newStart)
            newStart = ms(cell(position - 1, 3));
        if (position < rows && ms(cell(position, 2)) < newEnd)
            newEnd = ms(cell(position, 2));
    }
    const qint64 d = std::abs(newEnd - newStart);
    // Checked a second time, because the cut can leave less than the length accepted above.
    if (d <= 1) {
        qv::QvMessageBox(
            QStringLiteral("The truncated ovelapping segment is too short (< 1 ms) and cannot be created!"));
        return -1;
    }
    list->insertRow(position);
    // Without a tag the rank cell holds a single space instead of the number. The times are
    // written from the values after the cut, not from the texts passed in.
    const std::array<QString, 7> cells = {tag.isEmpty() ? QStringLiteral(" ") : QString::number(number),
                                          text,
                                          FormatMilliseconds(uint32_t(std::max<qint64>(newStart, 0))),
                                          FormatMilliseconds(uint32_t(std::max<qint64>(newEnd, 0))),
                                          duration(d),
                                          channel,
                                          tag};
    SetLineCells(list, position, 0, cells, 1);
    if (QTableWidgetItem* first = list->item(position, 0))
        first->setData(Qt::UserRole, rows);
    list->scrollToItem(list->item(position, 0));
    return position;
}

// Creates the segment in the layer's list and then carries the result into its table. kNoLayerList
// means that the layer has no list to work on, for instance because it is in none of the rows; -1
// means that CreateTextSegment refused the segment, and the table is then unchanged.
int CPageTable::CreateTextSegmentOnLayer(int layer, int number, QString& text, const QString& start,
                                         const QString& end, const QString& channel, const QString& tag)
{
    EnsureCreated(); // the lists exist once the page has been built
    CWaveView* pane = Pane();
    CQuavelonDoc* doc = Document();
    QTableWidget* list = pane && doc && layer >= 0 && layer < kLayerCount ? LayerList(pane->FindLayerRow(layer))
                                                                         : nullptr;
    if (!list)
        return kNoLayerList;
    const auto cell = [list](int row, int column) {
        const QTableWidgetItem* item = list->item(row, column);
        return item ? item->text() : QString();
    };
    // The line that a segment already holding the new one shows, as it was: the list may be sorted
    // by another column than the table, so the segment is found by its times and channel.
    const int rowsBefore = list->rowCount();
    // Start, end and channel of each line are copied before the call, since an enclosing line
    // loses its old values there.
    std::vector<std::array<QString, 3>> before(static_cast<size_t>(rowsBefore));
    for (int row = 0; row < rowsBefore; ++row)
        before[size_t(row)] = {cell(row, 2), cell(row, 3), cell(row, 5)};
    const int line = CreateTextSegment(list, number, text, start, end, channel, tag);
    if (line < 0)
        return line;
    // The list line is a view of the table: the table takes it, so that the lists rebuilt from the
    // tables keep it.
    CLayerTable& table = doc->m_audio.LayerTables[layer];
    // Reads the values back from the finished line instead of using the arguments, so the table
    // gets the cut times and the same time texts that the list shows.
    const auto fill = [&](TABLEITEM& item) {
        item.start = cell(line, 2);
        item.end = cell(line, 3);
        item.duration = cell(line, 4);
        item.channel = cell(line, 5);
        item.tag = cell(line, 6);
    };
    // An unchanged line count means that an existing line was narrowed. Its segment is found by
    // the old times and channel, and the first match is taken.
    if (list->rowCount() == rowsBefore) {
        const std::array<QString, 3>& old = before[size_t(line)];
        for (int j = 0; j < table.GetSize(); ++j) {
            TABLEITEM& item = table[j];
            if (item.start == old[0] && item.end == old[1] && item.channel == old[2]) {
                fill(item);
                break;
            }
        }
    } else {
        // A new segment goes to the end of the table, wherever its line stands in the list. Its
        // creation number is the table's size plus one, so 4 in a table of 3.
        TABLEITEM item;
        item.rank = number;
        item.layer = layer;
        item.creation = table.GetSize() + 1;
        item.text = text;
        fill(item);
        table.Add(item);
    }
    doc->SetModifiedFlag();
    return line;
}
