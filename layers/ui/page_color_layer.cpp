/*
 * Builds and runs a page that edits the properties of a pane's layers. The table's cells hold the
 * working text of names, colour and category: an edit changes a cell, and UpdateLayerFromRow then
 * copies the row into the pane. Flags and font go straight into the layer, and the same method
 * brings the table back in step. SelectLayerRow picks the row the edit handlers work on;
 * m_nSelectedRow is -1 while none is chosen. m_bFilling marks changes made by code, and m_bHold
 * lets the text and colour handlers stop at the cell. OnInitDialog creates the widgets, and
 * FillLayerList must follow before the table has rows.
 */
#include "layers/ui/page_color_layer.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QTableWidget>
#include <algorithm>
#include <vector>

#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/split_frame.h"
#include "layers/ui/label_dialog.h"
#include "app/ui/shown_rows.h"
#include "layers/ui/tag_dialog.h"
#include "layers/ui/layer_pane.h"
#include "platform/message_box.h"

namespace {
constexpr int kRows = CLayerPaneModel::LAYER_COUNT;
// Texts are cut to one less than this, so at most 259 characters reach a cell or the pane.
constexpr int kNameLimit = 260;
constexpr int kMinListHeight = 80;
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72, 96, 112, 128, 144};

// Red sits in the lowest byte, so 0x00FFFF means red 255, green 255, blue 0, which is yellow.
QColor ToQColor(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
uint32_t FromQColor(const QColor& c)
{
    // Each QColor channel lies in 0..255, so the shifted parts cannot overlap; the alpha value is
    // dropped.
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}
void Paint(QWidget* swatch, uint32_t colour)
{
    if (swatch)
        swatch->setStyleSheet(QStringLiteral("background-color: %1;").arg(ToQColor(colour).name()));
}
} // namespace

namespace {
// The pointers are not owned. The constructor appends and the destructor erases, so the last entry
// is the newest page still alive.
std::vector<CPageColorLayer*>& LivePages()
{
    static std::vector<CPageColorLayer*> pages;
    return pages;
}
} // namespace

CPageColorLayer* CPageColorLayer::Live()
{
    return LivePages().empty() ? nullptr : LivePages().back();
}

const QString CPageColorLayer::kMsgSelectLayer = QStringLiteral("Please select a layer first!");

CPageColorLayer::CPageColorLayer(QWidget* parent)
    : CSetupPage(PAGE_NOT_IN_SHEET, QStringLiteral("Layer"), QStringLiteral(""),
                 QStringLiteral("PageColorLayer"), parent)
{
    // QColorDialog reports a cancel as an invalid colour; it becomes an empty optional here, so
    // that the handlers leave the layer as it was.
    m_colorChooser = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, this);
        if (!c.isValid())
            return std::nullopt;
        return c;
    };
    LivePages().push_back(this);
}

CPageColorLayer::~CPageColorLayer()
{
    // With the entry gone, Live() falls back to the page made before this one, and a destroyed
    // page can never be returned.
    std::erase(LivePages(), this);
}

bool CPageColorLayer::SetRowCategory(CWaveView* pane, int row, const QString& category)
{
    if (!pane || pane != Pane() || !m_list || row < 0 || row >= m_list->rowCount())
        return false;
    // The cell has to be written first, because UpdateLayerFromRow reads the category back from
    // it.
    SetCell(row, COL_CATEGORY, category);
    if (!m_bHold)
        UpdateLayerFromRow(row, 0);
    // Selecting clears m_bHold. A category that was held back stays in its cell until the next
    // UpdateLayerFromRow of this row.
    SelectLayerRow(row);
    return true;
}

CWaveView* CPageColorLayer::Pane() const
{
    // Looked up anew on each call: with no pane set, the page follows whichever layer pane is
    // active at that moment.
    return m_pPane ? m_pPane : GetActiveLayerView();
}

// Finds the bracket and commas first, then reads the number after each. "RGB(12,300,7)" gives 12,
// 255 and 7, that is 0x07FF0C.
uint32_t CPageColorLayer::ParseRgb(const QString& text)
{
    if (text.isEmpty())
        return 0xFFFFFF;
    // A delimiter that is not found is -1. Without the opening bracket red reads 0, while the
    // numbers after the commas still count: "10,20,30" gives green 20 and blue 30.
    const int open = text.indexOf(u'(');
    const int comma1 = text.indexOf(u',', open + 1);
    const int comma2 = comma1 < 0 ? -1 : text.indexOf(u',', comma1 + 1);
    // The search starts behind the last delimiter found, so an earlier closing bracket is ignored.
    // With no closing bracket the number runs to the end of the text, where reading stops at the
    // first character that is not a digit.
    const int close = text.indexOf(u')', std::max({open, comma1, comma2}) + 1);
    const auto number = [&](int from, int to) -> uint32_t {
        if (from < 0)
            return 0;
        const QString part = (to < 0 ? text.mid(from + 1) : text.mid(from + 1, to - from - 1)).trimmed();
        // Leading digits only, as a scanning read would take them; clamped so that one channel
        // never spills into the next.
        qint64 value = 0;
        for (QChar ch : part) {
            if (!ch.isDigit())
                break;
            // Clamping at every digit also keeps a very long number from overflowing: after 255 a
            // further 9 makes 2559, which drops to 255 again.
            value = std::min<qint64>(value * 10 + ch.digitValue(), 255);
        }
        return uint32_t(value);
    };
    const uint32_t r = open < 0 ? 0 : number(open, comma1);
    const uint32_t g = comma1 < 0 ? 0 : number(comma1, comma2);
    const uint32_t b = comma2 < 0 ? 0 : number(comma2, close);
    return r | g << 8 | b << 16;
}

// The reverse of ParseRgb for the low 24 bits; a value in the top byte is lost.
QString CPageColorLayer::FormatRgb(uint32_t c)
{
    return QStringLiteral("RGB(%1,%2,%3)").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF);
}

// Tag outranks the other flags and is the one case with white text, on blue. Otherwise view with
// rank gives green, view alone yellow, rank alone cyan and neither red. The constants have blue in
// the high byte, so 0xFF0000 is blue.
void CPageColorLayer::RowColours(int view, int rank, int tag, uint32_t& back, uint32_t& text)
{
    text = 0;
    if (tag) {
        back = 0xFF0000;
        text = 0xFFFFFF;
    } else if (view && rank)
        back = 0x00FF00;
    else if (view)
        back = 0x00FFFF;
    else if (rank)
        back = 0xFFFF00;
    else
        back = 0x0000FF;
}

void CPageColorLayer::OnInitDialog()
{
    auto* grid = new QGridLayout(this);
    // The table starts without rows; FillLayerList adds them once there is a pane to read from.
    m_list = new QTableWidget(0, COLUMN_COUNT, this);
    m_list->setObjectName(QStringLiteral("1290"));
    m_list->setHorizontalHeaderLabels(
        {QStringLiteral("Layer"), QStringLiteral("Title"), QStringLiteral("ID"), QStringLiteral("Short"),
         QStringLiteral("Color"), QStringLiteral("Font"), QStringLiteral("Rank"), QStringLiteral("Tag"),
         QStringLiteral("Category"), QStringLiteral("BackColor"), QStringLiteral("TextColor")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells change through code only. The user types in the edit boxes below, so each change
    // passes through OnTextChanged.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->verticalHeader()->hide();
    // Four columns, the controls of a row wrapped onto the next, so that the tab fits the setup bar.
    grid->addWidget(m_list, 0, 0, 1, 4);

    const auto edit = [&](const char* label, int row, int col, int maxLength) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, col);
        auto* e = new QLineEdit(this);
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        grid->addWidget(e, row, col + 1);
        return e;
    };
    m_title = edit("Name", 1, 0, kNameLimit - 1);
    // QLineEdit cuts a longer key in the box alone. The cell keeps the whole text until the user
    // types in the box.
    m_id = edit("ID", 1, 2, 31);
    m_short = edit("Short", 2, 0, 7);
    m_category = edit("Category", 2, 2, kNameLimit - 1);
    m_title->setToolTip(QStringLiteral("The layer's title"));
    m_id->setToolTip(QStringLiteral("The layer's key: the text of split segments"));
    m_short->setToolTip(QStringLiteral("The caption of the layer's row button; a \"*\" shows the tags"));
    m_category->setToolTip(QStringLiteral("The layer's tag category"));
    m_list->setToolTip(QStringLiteral("Click a layer to edit it; double click to show or hide it"));

    m_colorButton = new QPushButton(QStringLiteral("Color"), this);
    m_colorButton->setToolTip(QStringLiteral("The layer's row colour"));
    m_swatch = new QWidget(this);
    m_swatch->setFixedSize(20, 20);
    m_textColorButton = new QPushButton(QStringLiteral("C"), this);
    m_textSwatch = new QWidget(this);
    m_textSwatch->setFixedSize(20, 20);
    auto* colours = new QHBoxLayout;
    colours->addWidget(m_colorButton);
    colours->addWidget(m_swatch);
    colours->addWidget(m_textColorButton);
    colours->addWidget(m_textSwatch);
    colours->addStretch(1);
    grid->addLayout(colours, 3, 0, 1, 4);

    QFont small(QStringLiteral("Arial"));
    small.setPointSize(8);
    m_face = new QComboBox(this);
    m_face->setFont(small);
    m_face->setToolTip(QStringLiteral("The layer's font"));
    // Not as wide as the longest font name: the list of names shows them whole.
    m_face->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_face->setMinimumContentsLength(8);
    QStringList families = QFontDatabase::families();
    families.removeDuplicates();
    m_face->addItems(families);
    m_size = new QComboBox(this);
    m_size->setFont(small);
    // The height is stored as item data too, so the handler reads a number and need not parse the
    // caption.
    for (int s : kSizes)
        m_size->addItem(QString::number(s), s);
    grid->addWidget(m_face, 4, 0, 1, 3);
    grid->addWidget(m_size, 4, 3);
    auto* styles = new QHBoxLayout;
    const auto push = [&](const char* caption, int) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setCheckable(true);
        styles->addWidget(b);
        return b;
    };
    m_bold = push("B", 0);
    m_italic = push("I", 1);
    m_underline = push("U", 2);

    // The box captioned "Text" belongs to the layer's Rank flag, as OnRankCheck shows.
    m_rank = new QCheckBox(QStringLiteral("Text"), this);
    m_view = new QCheckBox(QStringLiteral("View"), this);
    m_tag = new QCheckBox(QStringLiteral("Tag"), this);
    m_freeze = new QCheckBox(QStringLiteral("Freeze"), this);
    // These ticks are placeholders until SelectLayerRow loads the flags of a layer.
    m_rank->setChecked(true);
    m_view->setChecked(true);
    m_tag->setChecked(false);
    m_freeze->setChecked(true);
    styles->addStretch(1);
    grid->addLayout(styles, 5, 0, 1, 4);
    auto* boxes = new QHBoxLayout;
    for (QCheckBox* box : {m_rank, m_view, m_tag, m_freeze})
        boxes->addWidget(box);
    boxes->addStretch(1);
    grid->addLayout(boxes, 6, 0, 1, 4);

    grid->addWidget(new QLabel(QStringLiteral("Displayed layers"), this), 7, 0);
    m_nbLayer = new QSpinBox(this);
    // The range lifts the box's starting value of 0 to 1. No handler runs for that, because
    // valueChanged is connected further down.
    m_nbLayer->setRange(1, 8);
    grid->addWidget(m_nbLayer, 7, 1);
    m_default = new QPushButton(QStringLiteral("Default"), this);
    grid->addWidget(m_default, 7, 2);
    m_align = new QPushButton(QStringLiteral("-> Align"), this);
    m_align->setObjectName(QStringLiteral("IDC_1811"));
    m_align->setToolTip(QStringLiteral("Rebuild the aligned text from the layers"));
    grid->addWidget(m_align, 7, 3);

    // cellClicked comes from the mouse and not from selectRow, so SelectLayerRow does not call
    // itself through this connection.
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) {
        SelectLayerRow(row);
        CWaveView* pane = Pane();
        if (!pane || row < 0)
            return;
        // The row map holds eight layers; only the first ShownRows() of them are on screen.
        if (const int shown = pane->FindLayerRow(row); shown < 0 || shown >= pane->ShownRows()) {
            // The first layer is held back so that the last rows stay filled. With 96 layers and 4
            // shown rows, a click on row 95 gives min(95, 92) = 92, and layers 92 to 95 are wanted
            // on screen. The max with 1 keeps the result within the layers when no row is shown.
            pane->m_nFirstShownLayer = std::min(row, kRows - std::max(1, pane->ShownRows()));
            pane->RemapLayerRows();
            pane->update();
        }
        if (CTagDialog* tags = pane->TagDialog()) {
            tags->SelectLayer(row);
            tags->CategoryEdit()->setText(pane->m_tagNames[size_t(row)]);
        }
    });
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this] { OnListDoubleClick(); });
    // textEdited reports typing only, so the setText calls in SelectLayerRow do not write the row
    // back. The activated and clicked signals below likewise ignore changes made by code.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& t) { OnTextChanged(COL_TITLE, t); });
    connect(m_id, &QLineEdit::textEdited, this, [this](const QString& t) { OnTextChanged(COL_ID, t); });
    connect(m_short, &QLineEdit::textEdited, this, [this](const QString& t) { OnTextChanged(COL_SHORT, t); });
    connect(m_category, &QLineEdit::textEdited, this,
            [this](const QString& t) { OnTextChanged(COL_CATEGORY, t); });
    connect(m_colorButton, &QPushButton::clicked, this, [this] { OnColor(); });
    connect(m_textColorButton, &QPushButton::clicked, this, [this] { OnTextColor(); });
    connect(m_bold, &QPushButton::clicked, this, [this](bool on) { OnBold(on); });
    connect(m_italic, &QPushButton::clicked, this, [this](bool on) { OnItalic(on); });
    connect(m_underline, &QPushButton::clicked, this, [this](bool on) { OnUnderline(on); });
    connect(m_size, &QComboBox::activated, this,
            [this](int index) { OnFontSize(m_size->itemData(index).toInt()); });
    connect(m_face, &QComboBox::activated, this, [this](int index) { OnFontFace(m_face->itemText(index)); });
    connect(m_rank, &QCheckBox::clicked, this, [this](bool on) { OnRankCheck(on); });
    connect(m_view, &QCheckBox::clicked, this, [this](bool on) { OnViewCheck(on); });
    connect(m_tag, &QCheckBox::clicked, this, [this](bool on) { OnTagCheck(on); });
    connect(m_freeze, &QCheckBox::clicked, this, [this](bool on) { m_bFreeze = on; });
    // Unlike the other signals used here, valueChanged also fires for setValue from code, so
    // m_bFilling has to be tested.
    connect(m_nbLayer, &QSpinBox::valueChanged, this, [this](int n) {
        if (!m_bFilling)
            OnDisplayedLayers(n);
    });
    connect(m_default, &QPushButton::clicked, this, [this] { OnDefault(); });
    connect(m_align, &QPushButton::clicked, this, [this] { OnAlign(); });
}

bool CPageColorLayer::DoDataExchange(bool save)
{
    CWaveView* pane = Pane();
    if (!pane || !m_list)
        return true;
    // Nothing is collected on saving, since the handlers write as the user edits.
    if (save)
        return true;
    FillLayerList();
    if (CLabelDlg* editor = pane->LabelEditor())
        editor->FillLayerCombo();
    if (CSplitFrame* split = pane->GetSplitFrame()) {
        // The flag keeps setValue from reaching OnDisplayedLayers. A count of 12 is therefore
        // shown as 8 without the split frame's own value being changed.
        m_bFilling = true;
        m_nbLayer->setValue(std::clamp(split->m_nNbLayer, 1, 8));
        m_bFilling = false;
    }
    return true;
}

void CPageColorLayer::resizeEvent(QResizeEvent* event)
{
    CSetupPage::resizeEvent(event);
    ResizeControls(event->size().height());
}

// A missing table or item reads as an empty text. For the colour column ParseRgb would turn that
// into white.
QString CPageColorLayer::Cell(int row, int column) const
{
    const QTableWidgetItem* item = m_list ? m_list->item(row, column) : nullptr;
    return item ? item->text() : QString();
}

// Unlike Cell, this does not test m_list, so callers must have done so. The table takes ownership
// of a new item; an existing one keeps its alignment and colours.
void CPageColorLayer::SetCell(int row, int column, const QString& text)
{
    QTableWidgetItem* item = m_list->item(row, column);
    if (!item) {
        item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        m_list->setItem(row, column, item);
    } else
        item->setText(text);
}

// Columns 5 to 7, 9 and 10 from the layer, and the row's colours.
void CPageColorLayer::WriteRowTexts(int row)
{
    // The pane and the table are used untested: both callers return early when either is absent.
    CWaveView* pane = Pane();
    const LAYERPROPERTIES& layer = pane->Layer(row);
    SetCell(row, COL_FONT, layer.FontFace);
    SetCell(row, COL_RANK, layer.Rank ? QStringLiteral("X") : QStringLiteral(" "));
    SetCell(row, COL_TAG, layer.Tag ? QStringLiteral("X") : QStringLiteral(" "));
    uint32_t back = 0, text = 0;
    RowColours(layer.View, layer.Rank, layer.Tag, back, text);
    // These two columns hold plain decimal numbers, unlike the "RGB(...)" text of the colour
    // column: a blue background reads 16711680.
    SetCell(row, COL_BACKCOLOR, QString::number(back));
    SetCell(row, COL_TEXTCOLOR, QString::number(text));
    // Only cells that already have an item can be coloured, so the texts must be set before this
    // loop.
    for (int c = 0; c < COLUMN_COUNT; ++c) {
        if (QTableWidgetItem* item = m_list->item(row, c)) {
            item->setBackground(ToQColor(back));
            item->setForeground(ToQColor(text));
        }
    }
}

// Rebuilds the rows from the pane, so texts held back in the cells are replaced. m_nSelectedRow
// and the edit boxes are left as they were; a caller that wants them to match has to select a row
// afterwards.
void CPageColorLayer::FillLayerList()
{
    CWaveView* pane = Pane();
    if (!pane || !m_list)
        return;
    m_bFilling = true;
    // Going through zero rows deletes the old items, so SetCell makes each cell afresh.
    m_list->setRowCount(0);
    m_list->setRowCount(kRows);
    for (int i = 0; i < kRows; ++i) {
        SetCell(i, COL_LAYER, QString::number(i + 1));
        SetCell(i, COL_TITLE, pane->m_layerNames[size_t(i)]);
        SetCell(i, COL_ID, pane->m_layerKeys[size_t(i)]);
        SetCell(i, COL_SHORT, pane->m_layerShortNames[size_t(i)]);
        SetCell(i, COL_COLOR, FormatRgb(pane->Layer(i).Color));
        SetCell(i, COL_CATEGORY, pane->m_tagNames[size_t(i)]);
        // Comes last in the loop because it colours just the items that exist by then.
        WriteRowTexts(i);
    }
    m_bFilling = false;
}

// Reads the layer and not the cells, so the layer must have its new colour before this is called.
void CPageColorLayer::ShowSwatches()
{
    CWaveView* pane = Pane();
    if (!pane || m_nSelectedRow < 0)
        return;
    Paint(m_swatch, pane->Layer(m_nSelectedRow).Color);
    Paint(m_textSwatch, pane->Layer(m_nSelectedRow).ColorText);
}

// Makes the row the target of the edit handlers and loads the controls: texts and row colour come
// from the cells, flags, text colour and font from the layer. It also ends a hold, so a later
// update of the row writes its held texts into the pane.
void CPageColorLayer::SelectLayerRow(int row)
{
    CWaveView* pane = Pane();
    if (row < 0 || row >= kRows || !m_list || !pane)
        return;
    m_nSelectedRow = row;
    m_bHold = false;
    m_bFilling = true;
    m_list->selectRow(row);
    m_title->setText(Cell(row, COL_TITLE));
    m_id->setText(Cell(row, COL_ID));
    m_short->setText(Cell(row, COL_SHORT));
    m_category->setText(Cell(row, COL_CATEGORY));
    const LAYERPROPERTIES& layer = pane->Layer(row);
    // Taken from the cell, so that a colour chosen during a hold, which the layer does not have
    // yet, is shown.
    Paint(m_swatch, ParseRgb(Cell(row, COL_COLOR)));
    Paint(m_textSwatch, layer.ColorText);
    m_view->setChecked(layer.View);
    m_rank->setChecked(layer.Rank);
    m_tag->setChecked(layer.Tag);
    // Only a weight of exactly 700 shows as bold; a layer with 600 leaves the button up.
    m_bold->setChecked(layer.FontWeight == 700);
    m_italic->setChecked(layer.FontItalic);
    m_underline->setChecked(layer.FontUnderline);
    // The fallback to Arial affects the box only, and the layer keeps its font name. If Arial is
    // missing as well, the index stays -1 and the box is blank.
    int face = m_face->findText(layer.FontFace);
    if (face < 0)
        face = m_face->findText(QStringLiteral("Arial"));
    m_face->setCurrentIndex(face);
    // A height that is not among kSizes gives -1 and an empty box; the layer's height is not
    // touched.
    m_size->setCurrentIndex(m_size->findText(QString::number(layer.FontHeight)));
    m_bFilling = false;
}

void CPageColorLayer::RefreshPaneRows(bool remap)
{
    CWaveView* pane = Pane();
    if (!pane)
        return;
    // The handlers that change View ask for this, since that flag bears on which layers get a row.
    // It runs before update(), so that the repaint finds the new map.
    if (remap)
        pane->RemapLayerRows();
    pane->update();
}

// Copies the row's four texts into the pane, then brings the table, the boxes, the layer's row
// button and the tag dialog in step. A nonzero keepColour leaves the layer's colour alone, for
// callers that changed only flags or font, or have just taken the colour from the layer. m_bHold
// is not tested here: callers that respect a hold must do so themselves.
void CPageColorLayer::UpdateLayerFromRow(int row, int keepColour)
{
    CWaveView* pane = Pane();
    if (!pane || !m_list || row < 0 || row >= kRows || row >= m_list->rowCount())
        return;
    const size_t L = size_t(row);
    pane->m_layerNames[L] = Cell(row, COL_TITLE).left(kNameLimit - 1);
    pane->m_layerKeys[L] = Cell(row, COL_ID).left(kNameLimit - 1);
    pane->m_layerShortNames[L] = Cell(row, COL_SHORT).left(kNameLimit - 1);
    pane->m_tagNames[L] = Cell(row, COL_CATEGORY).left(kNameLimit - 1);
    if (!keepColour) {
        pane->Layer(row).Color = ParseRgb(Cell(row, COL_COLOR));
        if (row == m_nSelectedRow)
            ShowSwatches();
    }
    WriteRowTexts(row);
    // While m_bFilling is set the boxes are left alone, because the code that set it is still
    // loading them.
    if (row == m_nSelectedRow && !m_bFilling) {
        m_bFilling = true;
        m_view->setChecked(pane->Layer(row).View);
        m_rank->setChecked(pane->Layer(row).Rank);
        m_bFilling = false;
    }
    // A negative result means that the layer has no row in the pane, so there is no button to
    // refresh.
    const int shown = pane->FindLayerRow(row);
    if (shown >= 0) {
        pane->UpdateLayerRowButton(shown);
        pane->InvalidateLayerRow(shown);
    }
    if (CTagDialog* tags = pane->TagDialog()) {
        // Choosing the layer again would refill the dialog's list and drop entries not yet saved.
        if (tags->ShownLayer() != row)
            tags->SelectLayer(row);
        // Setting even an equal text would move the caret to the end, which would disturb someone
        // typing in the dialog's box.
        if (tags->CategoryEdit()->text() != pane->m_tagNames[L])
            tags->CategoryEdit()->setText(pane->m_tagNames[L]);
    }
    m_list->viewport()->update();
}

// Fills the layer's row from what the pane holds for it (and the rank box with `withRank`), then
// applies the row back; false when the row is not the shown pane's.
bool CPageColorLayer::TakeRowFromPane(CWaveView* pane, int layer, bool withRank)
{
    if (!pane || pane != Pane() || !m_list || layer < 0 || layer >= kRows || layer >= m_list->rowCount())
        return false;
    const size_t L = size_t(layer);
    m_bFilling = true;
    SetCell(layer, COL_TITLE, pane->m_layerNames[L]);
    SetCell(layer, COL_ID, pane->m_layerKeys[L]);
    SetCell(layer, COL_SHORT, pane->m_layerShortNames[L]);
    SetCell(layer, COL_COLOR, FormatRgb(pane->Layer(layer).Color));
    SetCell(layer, COL_CATEGORY, pane->m_tagNames[L]);
    // The box is set whichever row is selected. The caller that asks for this selects the same
    // layer right afterwards.
    if (withRank)
        m_rank->setChecked(pane->Layer(layer).Rank);
    // Must be cleared before the next call, which skips the View and Rank boxes while the flag is
    // set.
    m_bFilling = false;
    UpdateLayerFromRow(layer, 1);
    return true;
}

// In contrast to TakeLayerButtonChange, the selection stays where it is, so a transfer can rewrite
// several layers without moving the user's row.
void CPageColorLayer::TakeTransferredLayer(CWaveView* pane, int layer)
{
    TakeRowFromPane(pane, layer, false);
}

bool CPageColorLayer::TakeLayerButtonChange(CWaveView* pane, int layer)
{
    if (!TakeRowFromPane(pane, layer, true))
        return false;
    SelectLayerRow(layer);
    return true;
}

// Tells the user when there is no selected row or no pane. The check box handlers then undo the
// click themselves.
bool CPageColorLayer::NeedsRow()
{
    if (m_nSelectedRow >= 0 && Pane())
        return true;
    qv::QvMessageBox(kMsgSelectLayer, qv::MB_OK);
    return false;
}

// Uses the selected row and not a row from the signal: the first click of the pair has already run
// SelectLayerRow through cellClicked.
void CPageColorLayer::OnListDoubleClick()
{
    CWaveView* pane = Pane();
    if (!pane || m_nSelectedRow < 0)
        return;
    const int view = pane->Layer(m_nSelectedRow).View ? 0 : 1;
    pane->Layer(m_nSelectedRow).View = view;
    m_view->setChecked(view);
    UpdateLayerFromRow(m_nSelectedRow, 0);
    RefreshPaneRows(true);
}

void CPageColorLayer::OnTextChanged(int column, const QString& text)
{
    if (m_bFilling || m_nSelectedRow < 0 || !m_list)
        return;
    SetCell(m_nSelectedRow, column, text.left(kNameLimit - 1));
    // During a hold the text stops at the cell and the pane keeps its old one.
    if (!m_bHold)
        UpdateLayerFromRow(m_nSelectedRow, 0);
    // UpdateLayerFromRow is skipped during a hold, so the tag dialog gets the typed category here
    // in either case.
    if (column == COL_CATEGORY) {
        if (CWaveView* pane = Pane())
            if (CTagDialog* tags = pane->TagDialog())
                tags->CategoryEdit()->setText(text);
    }
}

void CPageColorLayer::OnColor()
{
    if (m_nSelectedRow < 0 || !m_colorChooser)
        return;
    // Starts from the cell, so a colour held back earlier is offered again.
    const std::optional<QColor> c = m_colorChooser(ToQColor(ParseRgb(Cell(m_nSelectedRow, COL_COLOR))));
    if (!c || !c->isValid())
        return;
    SetCell(m_nSelectedRow, COL_COLOR, FormatRgb(FromQColor(*c)));
    if (!m_bHold)
        UpdateLayerFromRow(m_nSelectedRow, 0);
}

void CPageColorLayer::OnTextColor()
{
    CWaveView* pane = Pane();
    if (m_nSelectedRow < 0 || !pane || !m_colorChooser)
        return;
    const std::optional<QColor> c = m_colorChooser(ToQColor(pane->m_nLayerTextColor));
    if (!c || !c->isValid())
        return;
    // The layer's text colour has no cell of its own (COL_TEXTCOLOR holds the display colour of
    // the table row), so it is stored at once, even during a hold.
    pane->Layer(m_nSelectedRow).ColorText = FromQColor(*c);
    Paint(m_textSwatch, pane->Layer(m_nSelectedRow).ColorText);
    if (!m_bHold)
        UpdateLayerFromRow(m_nSelectedRow, 0);
}

// The font and flag handlers do not test m_bHold. Their UpdateLayerFromRow call copies the whole
// row, so names held in its cells reach the pane as well.
void CPageColorLayer::OnBold(bool on)
{
    if (m_nSelectedRow < 0 || !Pane())
        return;
    Pane()->Layer(m_nSelectedRow).FontWeight = on ? 700 : 400;
    UpdateLayerFromRow(m_nSelectedRow, 1);
}

void CPageColorLayer::OnItalic(bool on)
{
    if (m_nSelectedRow < 0 || !Pane())
        return;
    Pane()->Layer(m_nSelectedRow).FontItalic = on ? 1 : 0;
    UpdateLayerFromRow(m_nSelectedRow, 1);
}

void CPageColorLayer::OnUnderline(bool on)
{
    if (m_nSelectedRow < 0 || !Pane())
        return;
    Pane()->Layer(m_nSelectedRow).FontUnderline = on ? 1 : 0;
    UpdateLayerFromRow(m_nSelectedRow, 1);
}

void CPageColorLayer::OnFontSize(int height)
{
    // An entry without data converts to 0, so the test on height also drops a size that was not
    // really chosen.
    if (m_nSelectedRow < 0 || !Pane() || height <= 0)
        return;
    Pane()->Layer(m_nSelectedRow).FontHeight = height;
    UpdateLayerFromRow(m_nSelectedRow, 1);
}

void CPageColorLayer::OnFontFace(const QString& face)
{
    if (m_nSelectedRow < 0 || !Pane() || face.isEmpty())
        return;
    Pane()->Layer(m_nSelectedRow).FontFace = face.left(31);
    UpdateLayerFromRow(m_nSelectedRow, 1);
}

void CPageColorLayer::OnRankCheck(bool on)
{
    if (!NeedsRow()) {
        // The box has already switched when clicked arrives, so it is switched back. setChecked
        // does not emit clicked, so the handler is not entered again.
        m_rank->setChecked(!on);
        return;
    }
    Pane()->Layer(m_nSelectedRow).Rank = on ? 1 : 0;
    UpdateLayerFromRow(m_nSelectedRow, 1);
}

void CPageColorLayer::OnViewCheck(bool on)
{
    if (!NeedsRow()) {
        m_view->setChecked(!on);
        return;
    }
    Pane()->Layer(m_nSelectedRow).View = on ? 1 : 0;
    UpdateLayerFromRow(m_nSelectedRow, 1);
    // Follows the write to the flag, so that the lists are refilled from the new state.
    RefreshEditorAndLists();
    RefreshPaneRows(true);
}

void CPageColorLayer::RefreshEditorAndLists()
{
    CWaveView* pane = Pane();
    if (!pane)
        return;
    if (CLabelDlg* editor = pane->LabelEditor())
        editor->FillLayerCombo();
    pane->RefreshLayerLists();
}

void CPageColorLayer::OnAlign()
{
    // No link means that nothing offers the Align page, and the request is dropped. Otherwise the
    // page is created before its text window is used, and it becomes the active page last.
    IAlignPageLink* align = Link<IAlignPageLink>();
    if (!align)
        return;
    align->EnsurePageCreated();
    align->EnsureTextWindow();
    align->ShowTextWindow(true);
    // A loaded text keeps what follows its aligned part.
    align->ShowTextWindowAndRegenerate();
    if (CMainFrame* frame = GetMainFrame())
        frame->SetActivePage(PAGE_ALIGN);
}

void CPageColorLayer::ResizeControls(int height)
{
    // With height 700 and the list at y 10 the limit is 490; with height 250 it would be 40, so 80
    // is used instead. Only the maximum is set, and the layout may still give the list less.
    if (m_list)
        m_list->setMaximumHeight(std::max(kMinListHeight, height - 200 - m_list->y()));
}

// Tag and Rank are kept opposite here, and a leading star in the short name mirrors Tag. "ab"
// becomes "*ab" when ticked and "ab" again when cleared.
void CPageColorLayer::OnTagCheck(bool on)
{
    if (!NeedsRow()) {
        m_tag->setChecked(!on);
        return;
    }
    CWaveView* pane = Pane();
    LAYERPROPERTIES& layer = pane->Layer(m_nSelectedRow);
    QString shortName = Cell(m_nSelectedRow, COL_SHORT);
    // All stars go first, so ticking a layer whose name already has one does not add a second.
    shortName.remove(u'*');
    if (on) {
        shortName.prepend(u'*');
        layer.Tag = 1;
        layer.Rank = 0;
    } else {
        layer.Tag = 0;
        layer.Rank = 1;
    }
    m_rank->setChecked(layer.Rank);
    // The cell must have the new short name before the next call, which copies it from there into
    // the pane.
    SetCell(m_nSelectedRow, COL_SHORT, shortName);
    UpdateLayerFromRow(m_nSelectedRow, 1);
    m_bFilling = true;
    m_short->setText(shortName);
    m_bFilling = false;
    pane->update();
}

void CPageColorLayer::OnDisplayedLayers(int count)
{
    CWaveView* pane = Pane();
    if (!pane || !pane->GetSplitFrame() || count < 1)
        return;
    SetShownRowCount(*pane, count);
    pane->update();
}

// Resets colours, font and flags of each layer from a default-constructed LAYERPROPERTIES. Titles,
// keys, short names and categories are not reset; they are written back from the cells.
void CPageColorLayer::OnDefault()
{
    CWaveView* pane = Pane();
    if (!pane)
        return;
    const LAYERPROPERTIES defaults;
    for (int i = 0; i < kRows; ++i) {
        LAYERPROPERTIES& layer = pane->Layer(i);
        layer.Color = defaults.Color;
        layer.ColorText = defaults.ColorText;
        layer.FontFace = defaults.FontFace;
        layer.FontHeight = defaults.FontHeight;
        layer.FontWeight = defaults.FontWeight;
        layer.FontItalic = defaults.FontItalic;
        layer.FontUnderline = defaults.FontUnderline;
        layer.Rank = defaults.Rank;
        layer.View = defaults.View;
        layer.Tag = defaults.Tag;
        if (m_list && i < m_list->rowCount()) {
            // With keepColour set, UpdateLayerFromRow does not touch the colour cell. Left stale,
            // the cell would put the old colour back into the layer at the next text edit.
            SetCell(i, COL_COLOR, FormatRgb(layer.Color));
            UpdateLayerFromRow(i, 1);
        }
    }
    // With no row selected, text, colour and font edits are ignored and the flag boxes ask for a
    // layer. This comes after the loop, so that the View and Rank boxes still took the defaults of
    // the row that was selected.
    m_nSelectedRow = -1;
    RefreshPaneRows(true);
}
