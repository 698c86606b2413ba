/*
 * Drives the concordance dialog: it builds or loads a database of text records, searches it, lists
 * the occurrences with their notes and exports them as XML, text or workbook. The table is drawn
 * from m_rows, which the file list, a search or a query file replaces as a whole. ShowRows lays
 * the columns out by m_bResults, so SetResultButtons has to run before it. Pages reach the window
 * through the link service, and a clicked occurrence leaves it through an opener set from outside.
 * Flags for the origin of the rows and for a shown workbook decide what a resize and the Build
 * button do.
 */
#include "search/ui/concordance_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QSaveFile>
#include <QScreen>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/ui/link_registry.h"
#include "app/ui/links/screen_image_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/show_workbook.h"
#include "platform/excel_dispatch.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/ui/wait_cursor.h"
#include "search/concordance_link.h"
#include "search/search_align_link.h"

namespace {

// A function-local static is made at its first use, so the opener can be set at any moment of the
// start-up. It is empty until then, and callers test it before the call.
ConcordanceHitOpener& HitOpener()
{
    static ConcordanceHitOpener opener;
    return opener;
}

// When set, it stands in for the list dialog that Build uses to ask for an occurrence.
ConcordanceRowChooser& RowChooser()
{
    static ConcordanceRowChooser chooser;
    return chooser;
}

// The user picks an occurrence of the workbook's rows in a list.
int AskOccurrenceRow(QWidget* parent, const std::vector<QUERYFILEROW>& rows)
{
    // The chosen line is turned back into a row by its text, so of two equal lines the first is
    // taken; the rank at the front tells apart occurrences that read alike. The five texts go into
    // a single arg call, so that a "%1" inside one of them is not taken for a place marker. Cancel
    // gives -1.
    QStringList items;
    for (const QUERYFILEROW& r : rows)
        items << QStringLiteral("%1  %2  %3 [%4] %5")
                     .arg(r.rank, r.fileName, r.leftContext, r.item, r.rightContext);
    bool ok = false;
    const QString chosen =
        QInputDialog::getItem(parent, QStringLiteral("Concordancer"),
                              QStringLiteral("Open the files of the row:"), items, 0, false, &ok);
    return ok ? int(items.indexOf(chosen)) : -1;
}

// Both layouts use the same eight columns. In the file list column 3 holds the start of a file's
// text, and columns 4 to 6 have no content of their own.
const QStringList kResultHeaders = {"No",   "Nb Words",      "Filename", "Left context",
                                    "Item", "Right context", "Notes",    "Sound"};
const QStringList kListHeaders = {"No", "Nb Words", "Filename", "Text", "_", "_", "_", "Sound"};

QString FolderOf(const QString& path)
{
    // The separator at the end is part of the contract: callers append file names directly.
    return QFileInfo(path).absolutePath() + u'/';
}

// The format code of a hit's file name, 0 when the name tells none.
int HitFormatOfName(const QString& name)
{
    // The marks are looked for anywhere in the name and the first in table order wins, so the
    // order matters: "a.textgrid.txt" gives 6 and "a.trs.txt" gives 4, because both marks stand
    // before ".txt". A new double extension needs its inner mark ahead of ".txt" too.
    const QString lower = name.toLower();
    static const std::pair<const char*, int> kCodes[] = {
        {".qv2", 1},  {".xml", 3},  {".trs", 4},  {".tag", 1},   {".textgrid", 6},
        {".txt", 14}, {".rtf", 10}, {".awd", 11}, {".json", 13},
    };
    for (const auto& [mark, code] : kCodes)
        if (lower.contains(QLatin1String(mark)))
            return code;
    return 0;
}

// Notes and sound are not carried over, so the text and workbook exports do not receive them; the
// query file is the format that keeps them.
std::vector<CONCORDANCEROW> ConcordanceRows(const std::vector<QUERYFILEROW>& rows)
{
    std::vector<CONCORDANCEROW> out;
    out.reserve(rows.size());
    for (const QUERYFILEROW& r : rows)
        out.push_back({r.rank, r.nbWords, r.fileName, r.leftContext, r.item, r.rightContext});
    return out;
}

// The window's service to the pages, offered for the program's lifetime.
class CConcordanceService : public IConcordanceLink {
public:
    void ShowConcordanceWindow() override { CConcordanceWindow::ShowWindow(); }
    void BuildConcordanceDatabase(int formatChoice) override
    {
        CConcordanceWindow* w = CConcordanceWindow::Instance();
        CConcordanceWindow::ShowWindow();
        // A choice outside the box, such as -1, keeps the format now selected.
        if (formatChoice >= 0 && formatChoice < w->FormatBox()->count())
            w->FormatBox()->setCurrentIndex(formatChoice);
        w->BuildConcordanceDatabase();
    }
    bool LoadConcordanceDatabase() override
    {
        CConcordanceWindow::ShowWindow();
        return CConcordanceWindow::Instance()->LoadConcordanceDatabase();
    }
    void SearchCorpus(const QString& key, int formatChoice, bool textExport, bool excelExport) override
    {
        CConcordanceWindow::ShowWindow();
        CConcordanceWindow::Instance()->SearchWith(key, formatChoice, textExport, excelExport);
    }
    void ListConcordanceFiles() override
    {
        CConcordanceWindow::ShowWindow();
        CConcordanceWindow::Instance()->OnList();
    }
    // Creates the window when there is none yet, but does not show it.
    QString SearchText() const override { return CConcordanceWindow::Instance()->SearchBox()->text(); }
    void SetCorpusFolder(const QString& folder) override
    {
        CConcordanceWindow::Instance()->SetCorpusFolder(folder);
    }
    void ClearList() override { CConcordanceWindow::Instance()->ClearList(); }
};

} // namespace

void CConcordanceWindow::OfferLink()
{
    // The service is declared first because local statics are destroyed in reverse order: the
    // offer, which holds its address, goes before it. A second call changes nothing.
    static CConcordanceService service;
    static CLinkOffer<IConcordanceLink> offer{&service};
}

void SetConcordanceHitOpener(ConcordanceHitOpener opener)
{
    HitOpener() = std::move(opener);
}

void SetConcordanceRowChooser(ConcordanceRowChooser chooser)
{
    RowChooser() = std::move(chooser);
}

CConcordanceWindow* CConcordanceWindow::Instance()
{
    // The main frame is the parent and deletes the window with itself; the QPointer then turns
    // null, so a later call makes a new window instead of using a dead pointer.
    static QPointer<CConcordanceWindow> window;
    if (!window)
        window = new CConcordanceWindow(GetMainFrame());
    return window;
}

void CConcordanceWindow::ShowWindow()
{
    CConcordanceWindow* w = Instance();
    w->show();
    w->raise();
}

CConcordanceWindow::CConcordanceWindow(QWidget* parent) : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ConcordanceWindow"));
    setWindowTitle(QStringLiteral("Concordancer"));
    // Closing only hides the window, so the records, rows and notes are still there when it is
    // shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);

    // The database and the search.
    auto* top = new QHBoxLayout;
    m_comboFormat = new QComboBox(this);
    // Controls are named "IDC_" plus their number. SetResultButtons finds the notes label by this
    // form, so the two must stay alike.
    m_comboFormat->setObjectName(QStringLiteral("IDC_%1").arg(IDC_FORMAT));
    m_comboFormat->addItems(CConcordanceDatabase::FormatLabels());
    auto* build = new QPushButton(QStringLiteral("Build"), this);
    build->setObjectName(QStringLiteral("IDC_%1").arg(IDC_BUILD));
    build->setToolTip(QStringLiteral("Build concordancer database"));
    auto* loadDb = new QPushButton(QStringLiteral("Load"), this);
    loadDb->setObjectName(QStringLiteral("IDC_%1").arg(IDC_LOAD_DATABASE));
    loadDb->setToolTip(QStringLiteral("Load concordancer database"));
    m_editSearch = new QLineEdit(this);
    m_editSearch->setObjectName(QStringLiteral("IDC_%1").arg(IDC_SEARCH_TEXT));
    m_editSearch->setPlaceholderText(QStringLiteral("Search text"));
    auto* search = new QPushButton(QStringLiteral("Search"), this);
    search->setObjectName(QStringLiteral("IDC_%1").arg(IDC_SEARCH));
    top->addWidget(new QLabel(QStringLiteral("Database"), this));
    top->addWidget(m_comboFormat);
    top->addWidget(build);
    top->addWidget(loadDb);
    top->addSpacing(12);
    top->addWidget(m_editSearch, 1);
    top->addWidget(search);
    layout->addLayout(top);

    auto* bar = new QHBoxLayout;
    // A button added here also needs a case in the switch below to be connected, and belongs in
    // m_resultButtons when it makes sense for occurrences only.
    const std::pair<int, const char*> kButtons[] = {{IDC_LIST, "List"},   {IDC_LOAD, "Load query"},
                                                    {IDC_XML, "XML"},     {IDC_TXT, "TXT"},
                                                    {IDC_EXCEL, "Excel"}, {IDC_DUMP, "Dump"}};
    for (const auto& [id, caption] : kButtons) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QStringLiteral("IDC_%1").arg(id));
        bar->addWidget(b);
        switch (id) {
        case IDC_LIST:
            connect(b, &QPushButton::clicked, this, &CConcordanceWindow::OnList);
            break;
        case IDC_LOAD:
            // The lambda drops the bool that clicked sends and calls with the default empty path,
            // which makes the method ask the user for a file. The other buttons with an optional
            // path work the same way.
            connect(b, &QPushButton::clicked, this, [this] { LoadQueryFile(); });
            break;
        case IDC_XML:
            connect(b, &QPushButton::clicked, this, [this] { SaveQueryFile(); });
            // Hidden while the file list is shown; SetResultButtons switches the whole group.
            m_resultButtons.push_back(b);
            break;
        case IDC_TXT:
            connect(b, &QPushButton::clicked, this, [this] { OnTxt(); });
            m_resultButtons.push_back(b);
            break;
        case IDC_EXCEL:
            connect(b, &QPushButton::clicked, this, [this] { OnExcel(); });
            m_resultButtons.push_back(b);
            break;
        case IDC_DUMP:
            b->setToolTip(
                QStringLiteral("Open every occurrence and save its image with its sound (Esc stops)"));
            connect(b, &QPushButton::clicked, this, [this] { OnDump(); });
            m_resultButtons.push_back(b);
            break;
        default:
            break;
        }
    }
    m_counterFiles = new QLineEdit(this);
    m_counterWords = new QLineEdit(this);
    m_counterOccurrences = new QLineEdit(this);
    const std::pair<QLineEdit*, int> counters[] = {
        {m_counterFiles, IDC_FILES}, {m_counterWords, IDC_WORDS}, {m_counterOccurrences, IDC_OCCURRENCES}};
    for (const auto& [edit, id] : counters) {
        edit->setObjectName(QStringLiteral("IDC_%1").arg(id));
        edit->setReadOnly(true);
        bar->addWidget(edit);
    }
    m_largeFont = new QCheckBox(QStringLiteral("Large font"), this);
    m_largeFont->setObjectName(QStringLiteral("IDC_%1").arg(IDC_LARGE_FONT));
    connect(m_largeFont, &QCheckBox::toggled, this, &CConcordanceWindow::OnLargeFont);
    bar->addWidget(m_largeFont);
    layout->addLayout(bar);

    auto* status = new QHBoxLayout;
    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("IDC_%1").arg(IDC_PROGRESS));
    m_fileName = new QLabel(this);
    m_fileName->setObjectName(QStringLiteral("IDC_%1").arg(IDC_FILE_NAME));
    status->addWidget(m_progress);
    status->addWidget(m_fileName, 1);
    layout->addLayout(status);

    m_list = new QTableWidget(0, 8, this);
    m_list->setObjectName(QStringLiteral("IDC_%1").arg(IDC_QUERY_LIST));
    m_list->setHorizontalHeaderLabels(kListHeaders);
    m_list->verticalHeader()->setVisible(false);
    // Text typed into a cell would not reach m_rows and would be lost at the next redraw, so notes
    // go in through the box below.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // OnRClickList takes the first selected item as its row, which relies on one row being
    // selected at a time.
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_list, 1);

    auto* notesRow = new QHBoxLayout;
    auto* notesLabel = new QLabel(QStringLiteral("Notes (enter with right mouse button) ->"), this);
    notesLabel->setObjectName(QStringLiteral("IDC_%1").arg(IDC_NOTES_LABEL));
    m_notes = new QTextEdit(this);
    m_notes->setObjectName(QStringLiteral("IDC_%1").arg(IDC_NOTES));
    m_notes->setFontFamily(QStringLiteral("Arial Unicode MS"));
    m_notes->setFontPointSize(10);
    // Notes are stored as plain text, so pasted formatting is not taken in.
    m_notes->setAcceptRichText(false);
    m_notes->setMaximumHeight(60);
    notesRow->addWidget(notesLabel);
    notesRow->addWidget(m_notes, 1);
    layout->addLayout(notesRow);

    connect(build, &QPushButton::clicked, this, [this] { BuildConcordanceDatabase(); });
    connect(loadDb, &QPushButton::clicked, this, [this] { LoadConcordanceDatabase(); });
    connect(search, &QPushButton::clicked, this, &CConcordanceWindow::SearchCorpus);
    connect(m_editSearch, &QLineEdit::returnPressed, this, &CConcordanceWindow::SearchCorpus);
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) { OnClickList(row); });
    // The row under the pointer is selected without OnClickList, because that would load the row's
    // old note over the text just typed. Below the last row rowAt gives -1, and the note goes to
    // the row still selected.
    connect(m_list, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        const int row = m_list->rowAt(p.y());
        if (row >= 0)
            m_list->selectRow(row);
        OnRClickList();
    });
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &CConcordanceWindow::OnColumnClick);
    // A size change cuts the contexts anew one second later, when the width changed.
    m_resizeTimer = new QTimer(this);
    m_resizeTimer->setSingleShot(true);
    m_resizeTimer->setInterval(1000);
    connect(m_resizeTimer, &QTimer::timeout, this, &CConcordanceWindow::OnResizeTimer);
    // Needs the buttons, the notes box and label, the counter and the table, so it has to come
    // after all of them are made.
    SetResultButtons(false);
    resize(1000, 520);
}

void CConcordanceWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The two latest geometries are kept, for OnResizeTimer to compare their widths.
    m_rcPrevWindow = m_rcWindow;
    m_rcWindow = frameGeometry();
    // Starting a running timer sets it back to the full second, so dragging the border leads to
    // one timeout after the last change and not to a search per step.
    if (isVisible())
        m_resizeTimer->start();
}

void CConcordanceWindow::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // A move records the place without starting the timer; the width stays that of the last size.
    m_rcWindow.moveTopLeft(frameGeometry().topLeft());
    m_rcPrevWindow.moveTopLeft(frameGeometry().topLeft());
}

void CConcordanceWindow::OnResizeTimer()
{
    m_resizeTimer->stop();
    // A null rectangle means that no earlier size was recorded, so there is nothing to compare
    // with.
    if (m_rcPrevWindow.isNull() || m_rcPrevWindow.width() == m_rcWindow.width())
        return;
    // Made equal so that another timeout without a new size stops at the test above.
    m_rcPrevWindow = m_rcWindow;
    // Only the occurrences of a search are cut again; a query file's rows keep their texts, and a
    // search run again would lose the notes written since, so it runs only while no note is written.
    if (!m_bSearched || m_strLastKey.trimmed().isEmpty() || m_arrWaveFileText.empty())
        return;
    // The notes are trimmed because SearchCorpus gives each new row a single blank as its note,
    // which must not count as written.
    for (const QUERYFILEROW& r : m_rows)
        if (!r.notes.trimmed().isEmpty())
            return;
    // The export flags are cleared while the search runs again, or each resize would ask for a
    // text file and open a workbook. They are put back afterwards, as they belong to the caller's
    // last request.
    const bool text = std::exchange(m_bTextExport, false);
    const bool excel = std::exchange(m_bExcelExport, false);
    // SearchCorpus takes its key from the box, so the last key goes back there, replacing anything
    // typed but not yet searched.
    m_editSearch->setText(m_strLastKey.trimmed());
    SearchCorpus();
    m_bTextExport = text;
    m_bExcelExport = excel;
}

void CConcordanceWindow::OnLargeFont(bool large)
{
    // Starts from the dialog's own font, so clearing the box brings the normal size back without
    // storing it.
    QFont font = this->font();
    if (large)
        font.setPixelSize(16);
    m_list->setFont(font);
    // Row heights do not follow the font by themselves.
    m_list->resizeRowsToContents();
}

void CConcordanceWindow::SearchWith(const QString& key, int formatChoice, bool textExport, bool excelExport)
{
    if (formatChoice >= 0 && formatChoice < m_comboFormat->count())
        m_comboFormat->setCurrentIndex(formatChoice);
    m_editSearch->setText(key);
    // The flags are members, not arguments of the search: they stay in force for later searches
    // from the window too, until the next call sets them.
    m_bTextExport = textExport;
    m_bExcelExport = excelExport;
    SearchCorpus();
}

QString CConcordanceWindow::CounterText(int id) const
{
    switch (id) {
    case IDC_FILES:
        return m_counterFiles->text();
    case IDC_WORDS:
        return m_counterWords->text();
    case IDC_OCCURRENCES:
        return m_counterOccurrences->text();
    default:
        return QString();
    }
}

void CConcordanceWindow::SetResultButtons(bool results)
{
    // ShowRows chooses alignment and column widths by this flag, and OnExcel refuses to run
    // without it.
    m_bResults = results;
    for (QPushButton* b : m_resultButtons)
        b->setVisible(results);
    m_notes->setVisible(results);
    // The result is used without a test, so the label must exist under this name before the first
    // call.
    findChild<QLabel*>(QStringLiteral("IDC_%1").arg(IDC_NOTES_LABEL))->setVisible(results);
    m_counterOccurrences->setVisible(results);
    m_list->setHorizontalHeaderLabels(results ? kResultHeaders : kListHeaders);
}

QString CConcordanceWindow::SoundStem(const QString& name)
{
    QString stem = name;
    // Longer endings stand before the shorter ones they contain. "talk-pro.textgrid.txt" loses
    // "-pro.textgrid.txt" in one step and gives "talk"; with ".textgrid.txt" first, "talk-pro"
    // would be left. The loop does not stop at a match, so "talk_annot.textgrid" loses "_annot"
    // and then ".textgrid". The marks are lower case and remove is case-sensitive, so the name has
    // to be lower case.
    static const char* const kSuffixes[] = {".w+p_anon.textgrid.txt",
                                            ".w+p_anon.textgrid",
                                            ".w+p.textgrid",
                                            "-pro.textgrid.txt",
                                            ".textgrid.txt",
                                            ".trs.txt",
                                            "_annot",
                                            ".textgrid",
                                            ".json",
                                            ".trs",
                                            ".tag",
                                            ".awd",
                                            ".rtf",
                                            ".qv2",
                                            ".xml",
                                            ".txt"};
    for (const char* suffix : kSuffixes)
        stem.remove(QLatin1String(suffix));
    return stem;
}

int CConcordanceWindow::HasSoundFile(const QString& name) const
{
    // A name with a folder part counts as having no sound, so the search stays inside the corpus
    // folder.
    const QString plain = CQueryFile::SafeFileName(name);
    if (plain.isEmpty() || m_strCorpusFolder.isEmpty())
        return 0;
    const QDir dir(m_strCorpusFolder);
    const QString stem = SoundStem(plain);
    // The folder is listed instead of testing one path, so that case can be ignored on file
    // systems that tell it apart: for "talk.textgrid" both "talk.wav" and "Talk.WAV" count.
    const QStringList entries = dir.entryList(QDir::Files);
    for (const char* ext : {".wav", ".flac", ".wma", ".mp3"}) {
        const QString wanted = stem + QLatin1String(ext);
        // Record names are lower case; the sound may not be.
        for (const QString& entry : entries)
            if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
                return 1;
    }
    return 0;
}

void CConcordanceWindow::ClearList()
{
    // Only the rows go; the database records stay, so OnList or a search can fill the list again.
    m_rows.clear();
    m_nRowCount = 0;
    m_nSelectedRow = -1;
    ShowRows();
}

void CConcordanceWindow::ShowRows()
{
    // Going through zero rows makes the table delete its old items, so no colour or alignment of
    // an earlier layout is left.
    m_list->setRowCount(0);
    m_list->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const QUERYFILEROW& row = m_rows[size_t(r)];
        // The order is that of the header lists and of the fields in OnColumnClick; the three must
        // change together.
        const QString cells[] = {row.rank, row.nbWords,      row.fileName, row.leftContext,
                                 row.item, row.rightContext, row.notes,    row.sound};
        // Only the exact text "no" marks a row; an empty value, as a query file may have, gets the
        // normal colours.
        const bool noSound = row.sound == u"no";
        for (int c = 0; c < 8; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The file name stands right; the left context too in the result layout, so that it
            // ends at the item. The running text of the file list reads from its start.
            if (c == 2 || (c == 3 && m_bResults))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            else if (c == 0 || c == 4)
                item->setTextAlignment(Qt::AlignCenter);
            if (noSound) {
                item->setForeground(Qt::white);
                item->setBackground(Qt::black);
            } else {
                item->setBackground(r % 2 ? QColor(132, 253, 238) : QColor(255, 255, 231));
            }
            // The table owns the item from here on.
            m_list->setItem(r, c, item);
        }
    }
    // The floor of 600 serves a narrow window or one not laid out yet. It also keeps w / 3 at 200
    // or more, above the lower bound of 40 in the clamp below, which needs its bounds in order.
    const int w = std::max(600, m_list->viewport()->width());
    if (m_bResults) {
        // The item column takes the width of the key (the search box's, or the first row's item).
        const QString key = m_rows.empty() || !m_editSearch->text().trimmed().isEmpty()
                                ? m_editSearch->text().trimmed()
                                : m_rows.front().item;
        const int screenWidth = screen() ? screen()->geometry().width() : 1280;
        const int item = std::clamp(CCorpusSearch::ItemColumnWidth(
                                        int(key.size()), key.isEmpty() ? QChar() : key.front(), screenWidth),
                                    40, w / 3);
        // At w = 960 this gives 48, 48, 79, 320, the item's width, 320, 192 and 48 pixels. The
        // size hint of a header then acts as a lower limit, so that the captions stay readable.
        const int widths[] = {w / 20, w / 20, w / 12 - 1, 4 * w / 12, item, 4 * w / 12, 2 * w / 10, w / 20};
        for (int c = 0; c < 8; ++c)
            m_list->setColumnWidth(c, std::max(widths[c], m_list->horizontalHeader()->sectionSizeHint(c)));
    } else {
        // The text column gets ten twelfths of the width, 800 pixels at w = 960, since the file
        // list is read mainly there.
        const int widths[] = {w / 20, w / 20, w / 6 - 1, 10 * w / 12, w / 20, w / 20, w / 20, 2 * w / 12};
        for (int c = 0; c < 8; ++c)
            m_list->setColumnWidth(c, std::max(widths[c], m_list->horizontalHeader()->sectionSizeHint(c)));
    }
}

void CConcordanceWindow::BuildConcordanceDatabase(const QString& givenFolder)
{
    const int choice = m_comboFormat->currentIndex();
    // While the occurrences of the search in the box are shown as a workbook, with the same format,
    // Build opens the files of a row the user chooses among them instead.
    if (givenFolder.isEmpty() && m_bWorkbookShown && m_bSearched && !m_rows.empty() &&
        m_editSearch->text().trimmed() == m_strWorkbookKey && choice == m_nWorkbookChoice) {
        // A cancelled choice or a row out of range opens nothing.
        const int row = RowChooser() ? RowChooser()(m_rows) : AskOccurrenceRow(this, m_rows);
        if (row >= 0 && row < int(m_rows.size()))
            OnClickList(row);
        // Returns after a cancelled choice too, so that this path never starts a build.
        return;
    }
    const int code = CConcordanceDatabase::CodeOfChoice(choice);
    QString folder = givenFolder;
    QString extension = QStringLiteral("*");
    if (folder.isEmpty()) {
        // Indexed by the format code and not by the position in the combo box. The empty entry and
        // codes past the end of the table leave only the "All Files" filter.
        static const QString kFilters[] = {
            "Alignment file all types |*.*|",
            "Quavelon files (*.qv2)|*.qv2|",
            "Quavelon files (*.xml)|*.xml|",
            "",
            "Transcriber files (*.trs) |*.trs|Transcriber files (*.trs.txt)|*.trs.txt|",
            "Transcriber files (*.tag) |*.tag|",
            "Praat files (*.TextGrid) |*.TextGrid|Praat files (*.TextGrid.txt) |*.TextGrid.txt|",
            "CRF-ALG text files (*.txt) |*.txt|",
            "Necte files (*.xml) |*.xml|",
            "Text files (*.txt) |*.txt|",
            "Text files (*.rtf) |*.rtf|",
        };
        const QString filter = (code >= 0 && code < int(std::size(kFilters)) ? kFilters[code] : QString()) +
                               QStringLiteral("All Files (*.*) |*.*||");
        // The picked file only tells the folder and, unless any type is allowed, the extension;
        // the scan then covers the folder and not just this file.
        const QString picked = CQuavelonDoc::AskOpenName(QStringLiteral("txt"), filter);
        if (picked.isEmpty())
            return;
        folder = FolderOf(picked);
        if (code != kCorpusAny) {
            const QString name = QFileInfo(picked).fileName().toLower();
            // Takes the part after the last dot, so "talk.textgrid.txt" gives "txt".
            extension = name.mid(name.lastIndexOf(u'.') + 1);
        }
    }
    // A caller's folder may come without the separator, and names are appended directly further
    // on.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    setWindowTitle(QStringLiteral("Query file list in ") + QDir::toNativeSeparators(folder));
    const QStringList names = CConcordanceDatabase::ScanFolder(folder, extension);
    m_counterFiles->setText(QStringLiteral("%1 searched files").arg(names.size()));
    m_counterWords->setText(QStringLiteral("0 words"));
    const CWaitCursor wait;
    // Build reports each file through the first callback, with an index from 0 that is shown from
    // 1, and asks through the second whether to stop; a Yes there answers true.
    const CONCORDANCEBUILD build = CConcordanceDatabase::Build(
        folder, names, code,
        [this](int index, int count, const QString& name) {
            m_progress->setText(QStringLiteral(" %1/%2").arg(index + 1).arg(count));
            m_fileName->setText(name);
        },
        [] {
            return qv::QvMessageBox(QStringLiteral("Do you want to interrupt the database building process?"),
                                    qv::MB_YESNO | qv::MB_ICONQUESTION) == qv::IDYES;
        });
    m_fileName->clear();
    // Returns before the folder and records are replaced, so the earlier database can still be
    // searched after an interrupted build.
    if (build.cancelled) {
        m_progress->setText(QStringLiteral("Interrupted"));
        return;
    }
    m_progress->setText(QStringLiteral("Finished!"));
    // The end shows for a moment, then the status line is empty again (without holding the events).
    QTimer::singleShot(750, m_progress, [label = m_progress] {
        if (label->text() == u"Finished!")
            label->clear();
    });
    // Folder and records belong together and must both be set before OnList, which looks for the
    // sounds of the records in this folder.
    m_strCorpusFolder = folder;
    m_arrWaveFileText = build.records;
    if (!build.skipped.empty()) {
        QString message =
            QStringLiteral("%1 file(s) could not be read and were left out:").arg(build.skipped.size());
        // At most 20 files are named to keep the message on the screen; the count in its first
        // line is the full one.
        for (size_t i = 0; i < build.skipped.size() && i < 20; ++i)
            message += u'\n' + build.skipped[i].name + QStringLiteral(": ") + build.skipped[i].reason;
        qv::QvMessageBox(message);
    }
    OnList();
    // Saving is offered only when the user picked the folder; a call with a given folder goes on
    // without this dialog. Cancelling it keeps the new database in memory.
    if (givenFolder.isEmpty()) {
        const QString path = CQuavelonDoc::AskSaveName(
            QStringLiteral("wft"), QStringLiteral("WaveFileText Files (*.wft) |*.wft|All Files (*.*) |*.*||"),
            folder + QStringLiteral("WaveFileText.wft"));
        QString error;
        if (!path.isEmpty() && !CConcordanceDatabase::SaveWft(path, m_arrWaveFileText, &error))
            qv::QvMessageBox(QStringLiteral("The database could not be written: %1\n%2").arg(path, error));
    }
}

bool CConcordanceWindow::LoadConcordanceDatabase(const QString& givenPath)
{
    QString path = givenPath;
    if (path.isEmpty())
        path = CQuavelonDoc::AskOpenName(
            QStringLiteral("wft"),
            QStringLiteral("WaveFileText Files (*.wft) |*.wft;|All Files (*.*) |*.*||"));
    if (path.isEmpty())
        return false;
    // Read into a local first, so that a failed load leaves the current database and its folder
    // untouched.
    std::vector<WAVEFILETEXT> records;
    QString error;
    if (!CConcordanceDatabase::LoadWft(path, records, &error)) {
        qv::QvMessageBox(QStringLiteral("The database could not be read: %1\n%2").arg(path, error));
        return false;
    }
    m_arrWaveFileText = std::move(records);
    // The texts and sounds are looked for beside the database file, since the folder is taken from
    // its path and not from the records.
    m_strCorpusFolder = FolderOf(path);
    setWindowTitle(QStringLiteral("Query file list in ") + QDir::toNativeSeparators(m_strCorpusFolder));
    OnList();
    return true;
}

void CConcordanceWindow::OnList()
{
    m_rows.clear();
    for (size_t i = 0; i < m_arrWaveFileText.size(); ++i) {
        const WAVEFILETEXT& r = m_arrWaveFileText[i];
        QUERYFILEROW row;
        row.rank = QString::number(i + 1);
        row.nbWords = r.words;
        row.fileName = r.name;
        // The file list shows this field under the heading "Text"; 256 characters are enough for a
        // preview.
        row.leftContext = r.text.left(256);
        row.sound = HasSoundFile(r.name) ? QStringLiteral("yes") : QStringLiteral("no");
        m_rows.push_back(std::move(row));
    }
    // The list shows files and not occurrences, and a count of 0 gives OnDump nothing to open
    // although m_rows is filled.
    m_nRowCount = 0;
    m_nSelectedRow = -1;
    // Without this a resize would replace the file list by the last search.
    m_bSearched = false;
    SetResultButtons(false);
    ShowRows();
    qint64 words = 0;
    // A word count that is not a number adds 0.
    for (const WAVEFILETEXT& r : m_arrWaveFileText)
        words += r.words.toLongLong();
    m_counterFiles->setText(QStringLiteral("%1 searched files").arg(m_arrWaveFileText.size()));
    m_counterWords->setText(QStringLiteral("%1 words").arg(words));
    if (ISearchAlignLink* align = Link<ISearchAlignLink>())
        align->ShowConcordanceFileList();
}

void CConcordanceWindow::SearchCorpus()
{
    const QString key = m_editSearch->text();
    // Tested before anything is changed, so a blank key leaves the present rows in place.
    if (key.trimmed().isEmpty()) {
        qv::QvMessageBox(QStringLiteral("Please enter search text in box!"));
        return;
    }
    m_strLastKey = key;
    // With no records the user is asked to build a database first. If that is cancelled, the
    // search still runs, over nothing, and shows 0 occurrences.
    if (m_arrWaveFileText.empty())
        BuildConcordanceDatabase();
    const CWaitCursor wait;
    // Has to follow the build, because the build ends in OnList, which switches to the layout of
    // the file list.
    SetResultButtons(true);
    CORPUSSEARCHOPTIONS options;
    const int w = std::max(600, m_list->viewport()->width());
    // A context column is 4 * w / 12 pixels wide and is divided by an assumed character width. At
    // w = 960 that is 320 pixels: 320 / 8 = 40 characters on the left, 320 / 7 = 45 on the right,
    // and 320 / 15 = 21 on both sides for texts without blanks.
    options.leftChars = std::max(20, 4 * w / 12 / 8);
    options.rightChars = std::max(20, 4 * w / 12 / 7);
    // The texts written without blanks (each record knows it from its file) hold wider characters
    // and are searched without whole-word matching; the others keep it.
    options.noBlankLeftChars = std::max(10, 4 * w / 12 / 15);
    options.noBlankRightChars = std::max(10, 4 * w / 12 / 15);
    const CORPUSSEARCHRESULT result = CCorpusSearch::Search(m_arrWaveFileText, key, options);
    m_rows.clear();
    // The note starts as a single blank, so tests for a written note must trim it.
    for (const CONCORDANCEROW& r : result.rows)
        m_rows.push_back({r.number, r.words, r.name, r.left, r.item, r.right, QStringLiteral(" "),
                          HasSoundFile(r.name) ? QStringLiteral("yes") : QStringLiteral("no")});
    // Lets OnDump run over these rows.
    m_nRowCount = int(m_rows.size());
    m_nSelectedRow = -1;
    ShowRows();
    m_counterFiles->setText(QStringLiteral("%1 files searched").arg(result.files));
    m_counterWords->setText(QStringLiteral("%1 words").arg(result.words));
    m_counterOccurrences->setText(QStringLiteral("%1 occurrence(s)").arg(m_rows.size()));
    m_editSearch->setText(key.trimmed());
    m_bSearched = true;
    // A workbook shown earlier holds other rows now. This must come before the export below, which
    // may set the flag again for the new rows.
    m_bWorkbookShown = false;
    if (m_bTextExport)
        OnTxt();
    if (m_bExcelExport)
        OnExcel();
}

void CConcordanceWindow::OnClickList(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    // The row is selected and its note shown even when the name below turns out to be unusable and
    // nothing is opened.
    m_nSelectedRow = row;
    m_list->selectRow(row);
    const QUERYFILEROW& r = m_rows[size_t(row)];
    // Replaces the text of the box, so a note typed but not yet stored by a right click is
    // dropped.
    m_notes->setPlainText(r.notes);
    const QString name = CQueryFile::SafeFileName(r.fileName);
    if (name.isEmpty())
        return;
    if (QWidget* frame = GetMainFrame())
        frame->setWindowTitle(name);
    int format = HitFormatOfName(name);
    // After the message the format chosen for the database is tried instead of giving up.
    if (format == 0) {
        qv::QvMessageBox(QStringLiteral("Selected file format not supported!"));
        format = CConcordanceDatabase::CodeOfChoice(m_comboFormat->currentIndex());
    }
    // Read before the opener runs, since opening can take a while and the key may be up again by
    // then.
    const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
    // The query file's own folder serves when no corpus folder is set.
    const QString folder = m_strCorpusFolder.isEmpty() ? m_strFolder : m_strCorpusFolder;
    if (HitOpener())
        HitOpener()({folder, name, format, r.leftContext, r.item, r.rightContext});
    // Ctrl: the occurrence is annotated next, on the Fo annotation page.
    if (ctrl)
        if (CMainFrame* frame = GetMainFrame())
            frame->SetActivePage(PAGE_ANNOTATION);
    // Brings the focus back from the main frame, so the user can go on to the next row.
    activateWindow();
}

void CConcordanceWindow::OnRClickList()
{
    const QList<QTableWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = selected.first()->row();
    if (row < 0 || row >= int(m_rows.size()))
        return;
    m_nSelectedRow = row;
    // Cut to the limit of the query file at once, so the window shows the same note that is saved.
    // Row and cell are both written here, which spares a full redraw that would lose the
    // selection.
    m_rows[size_t(row)].notes = m_notes->toPlainText().left(CQueryFile::kMaxNote);
    if (QTableWidgetItem* item = m_list->item(row, 6))
        item->setText(m_rows[size_t(row)].notes);
}

void CConcordanceWindow::OnColumnClick(int column)
{
    if (column < 0 || column > 7)
        return;
    // Returns a reference into the row, so sorting copies no texts; the order of the fields must
    // match the columns.
    const auto field = [column](const QUERYFILEROW& r) -> const QString& {
        const QString* fields[] = {&r.rank, &r.nbWords,      &r.fileName, &r.leftContext,
                                   &r.item, &r.rightContext, &r.notes,    &r.sound};
        return *fields[column];
    };
    // The stable sort allows sorting by two columns: a click on "Filename" and then on "Item"
    // lists equal items by file name. The order is always ascending.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const QUERYFILEROW& a, const QUERYFILEROW& b) {
        // Rank and word count compare as numbers, so that 9 comes before 10; a text that is no
        // number counts as 0.
        if (column <= 1)
            return field(a).trimmed().toDouble() < field(b).trimmed().toDouble();
        return QString::compare(field(a), field(b), Qt::CaseSensitive) < 0;
    });
    m_nSortColumn = column;
    // The rows themselves were sorted, so table row r remains m_rows[r] and the exports follow the
    // order on the screen.
    ShowRows();
}

bool CConcordanceWindow::SaveQueryFile(const QString& givenPath)
{
    QString path = givenPath;
    if (path.isEmpty()) {
        // Proposes a name such as "house  [corpus].xml" in the corpus folder. The place matters:
        // the saved file names no folder, so LoadQueryFile will look for the texts beside it.
        const QString folderName = QDir(m_strCorpusFolder).dirName();
        const QString item = m_rows.empty() ? m_editSearch->text().trimmed() : m_rows.front().item;
        path = CQuavelonDoc::AskSaveName(
            QStringLiteral("xml"),
            QStringLiteral("Query Files (*.xml) |*.xml|Text Files (*.txt) |*.txt|All Files (*.*) |*.*||"),
            m_strCorpusFolder + item + QStringLiteral("  [") + folderName + QStringLiteral("].xml"));
    }
    if (path.isEmpty())
        return false;
    QString error;
    if (!CQueryFile::Save(path, m_rows, QDateTime::currentDateTime(), &error)) {
        qv::QvMessageBox(QStringLiteral("The query file could not be written: %1\n%2").arg(path, error));
        return false;
    }
    return true;
}

bool CConcordanceWindow::LoadQueryFile(const QString& givenPath)
{
    QString path = givenPath;
    if (path.isEmpty())
        path = CQuavelonDoc::AskOpenName(
            QStringLiteral("xml"),
            QStringLiteral("Query Files (*.xml) |*.xml|Query Files (*.qrf) |*.qrf|All Files (*.*) |*.*||"));
    if (path.isEmpty())
        return false;
    // Filled apart, so that a file that cannot be read leaves the rows on display as they are.
    QUERYFILE file;
    QString error;
    if (!CQueryFile::Load(path, file, &error)) {
        qv::QvMessageBox(QStringLiteral("The query file could not be read: %1\n%2").arg(path, error));
        return false;
    }
    // The hits open from the query file's folder, or from the folder it names inside that one.
    m_strCorpusFolder = CQueryFile::SafeCorpusFolder(QFileInfo(path).absolutePath(), file.folder);
    setWindowTitle(QStringLiteral("Query file list in ") + QDir::toNativeSeparators(m_strCorpusFolder));
    m_rows = std::move(file.rows);
    // These rows come from no search, so a resize must not cut them again and Build must not offer
    // them as a workbook's rows.
    m_bSearched = false;
    m_strFolder = QFileInfo(path).absolutePath() + u'/';
    m_nRowCount = int(m_rows.size());
    m_nSelectedRow = -1;
    // A query file has no totals of files and words, so the old ones are cleared.
    m_counterFiles->clear();
    m_counterWords->clear();
    m_counterOccurrences->setText(QStringLiteral("%1 occurrence(s)").arg(m_rows.size()));
    SetResultButtons(true);
    // The "Sound" column shows what the file says; the folder is not checked again here.
    ShowRows();
    return true;
}

bool CConcordanceWindow::OnTxt(const QString& givenPath)
{
    QString path = givenPath;
    if (path.isEmpty())
        path = CQuavelonDoc::AskSaveName(QStringLiteral("txt"),
                                         QStringLiteral("Text Files (*.txt) |*.txt|All Files (*.*) |*.*||"));
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    // The steps run in order and stop at the first failure. Only commit puts the new text in place
    // of an existing file, so a failure before it keeps the old one.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(CCorpusSearch::TextExport(ConcordanceRows(m_rows)).toUtf8()) < 0 || !file.commit()) {
        qv::QvMessageBox(QStringLiteral("The text could not be written: %1").arg(path));
        return false;
    }
    return true;
}

bool CConcordanceWindow::OnExcel(const QString& path)
{
    // The file list holds no occurrences to export.
    if (!m_bResults)
        return false;
    qv::CExcelDispatch excel;
    {
        // The inner block ends the wait cursor before a dialog or the workbook appears.
        const CWaitCursor wait;
        excel.Start();
        excel.SetStandardFont(QStringLiteral("Arial Unicode MS"), 12.0);
        excel.AddWorkbook();
        CCorpusSearch::WriteWorkbook(*excel.Worksheet(1), ConcordanceRows(m_rows));
    }
    if (path.isEmpty()) {
        const QString item = m_rows.empty() ? m_editSearch->text().trimmed() : m_rows.front().item;
        const bool shown = !ShowWorkbook(excel, m_strCorpusFolder + item + QStringLiteral(".xlsx")).isEmpty();
        // Only rows of a search count, because Build later compares the key and format stored here
        // with the controls before it offers a row to open.
        m_bWorkbookShown = shown && m_bSearched;
        m_strWorkbookKey = m_editSearch->text().trimmed();
        m_nWorkbookChoice = m_comboFormat->currentIndex();
        return shown;
    }
    QString error;
    // Saving to a given path shows nothing and leaves the workbook flag alone.
    if (!excel.SaveAs(path, nullptr, &error)) {
        qv::QvMessageBox(QStringLiteral("The workbook could not be written: %1\n%2").arg(path, error));
        return false;
    }
    return true;
}

int CConcordanceWindow::OnDump()
{
    m_strFolder = m_strCorpusFolder;
    // The opener loads and plays each occurrence with long operations of its own, so the dump holds
    // none: it refuses to start again while it runs, lets events through between the rows, and stops
    // at the next row after an Escape pressed at any time during the dump, also one that a playback
    // of a row took (the playback's own end clears the Escape state, not the count of presses).
    static bool s_running = false;
    // The events let through below can bring another click on "Dump", which ends here with 0.
    if (s_running)
        return 0;
    s_running = true;
    qv::ResetEscape();
    const unsigned pressesBefore = qv::EscapePresses();
    int opened = 0;
    // The limit is fixed at the start; it is 0 after OnList, so a file list is not dumped.
    const int count = std::min(m_nRowCount, int(m_rows.size()));
    for (int i = 0; i < count; ++i) {
        // Key presses are delivered here, so an Escape can be seen by the test that follows.
        QApplication::processEvents();
        if (qv::EscapeSeen() || qv::EscapePresses() != pressesBefore)
            break;
        // A row without a file name ends the dump.
        if (CQueryFile::SafeFileName(m_rows[size_t(i)].fileName).isEmpty())
            break;
        // Does the same as a click: it selects the row, shows its note and hands the occurrence to
        // the opener.
        OnClickList(i);
        // Counts the rows handed on, whether or not an image can be saved for them.
        ++opened;
        // The image is saved as the Annotation page's "Image" saves it: with the shown range's
        // sound and data file.
        if (CMainFrame* frame = GetMainFrame())
            frame->SetActivePage(PAGE_ANNOTATION);
        // The image is taken of the shown range, so the page was brought to the front first;
        // without the link the dump only opens the occurrences.
        if (IScreenImageLink* image = Link<IScreenImageLink>())
            image->SaveShownRangeImage(false);
    }
    s_running = false;
    // The Escape that stopped the dump is spent: the next command starts clear.
    qv::ResetEscape();
    return opened;
}
