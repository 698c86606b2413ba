/*
 * Builds the window in which segment labels are typed and carries each change into the layer
 * tables at once. Input from the text field, the on-screen keyboard and the character table meets
 * in OnTextEdited, which writes into the pane's current segment. The pane owns the current layer,
 * segment, row and selection; the window reads them anew at each use. Write hands the window's
 * settings to the pane, creates a segment from the selection when none is current, then shifts,
 * splits or rebuilds, and resorts. While controls are being filled, m_bFilling keeps their signals
 * from being taken for the user's changes.
 */
#include "layers/ui/label_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "app/ui/link_registry.h"
#include "app/ui/links/label_editor_link.h"
#include "app/ui/wave_view.h"
#include "analysis/audio_buffer_segmentation.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/links/color_link.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "audio_io/time_stretch.h"
#include "app/ui/quavelon_view.h"
#include "layers/keyboard_table.h"
#include "layers/label_editor_model.h"
#include "layers/ui/label_fitting.h"
#include "layers/ui/page_table.h"
#include "layers/ui/layer_pane.h"
#include "platform/message_box.h"

using namespace labeledit;

const QString CLabelDlg::kMsgNoBlock =
    QStringLiteral("Error: no block defined in the analysis (top) window!");
const QString CLabelDlg::kMsgNoItem = QStringLiteral("No item selected!");
const QString CLabelDlg::kKeyboardFilter =
    QStringLiteral("Layer Symbol Files (*.syl) |*.syl|All Files (*.*) |*.*||");

namespace {

constexpr int kExpandPixels = 192;
// The editor opens this much shorter than its full layout: the keyboard, the character table and
// the block list are reached by enlarging it.
constexpr int kFoldedPixels = 327;

// A grid of cells drawn with black lines on white; a press and the pointer's moves report cells.
class CCellGrid : public QWidget {
public:
    // columnsOfRow is asked again at each paint and hit test, so rows can differ in length. The
    // grid keeps its own copy of the function, and whatever that function captures must live as
    // long as the grid.
    CCellGrid(QWidget* parent, int rows, std::function<int(int)> columnsOfRow) :
        QWidget(parent), m_rows(rows), m_columnsOfRow(std::move(columnsOfRow))
    {
        // Without tracking, moves would arrive only while a button is held, and hovered could not
        // follow a free pointer.
        setMouseTracking(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    std::function<void(QPainter&, const QRect&, int row, int column)> drawCell;
    std::function<void(int row, int column, Qt::KeyboardModifiers)> pressed;
    std::function<void(int row, int column)> hovered;

    // With a width of 289 and 16 columns a cell is 18 pixels wide: column 2 covers x 36 to 54
    // inclusive and column 3 starts at 54, so neighbours share one pixel column. The count is
    // raised to at least 1, so an empty row cannot divide by zero.
    QRect CellRect(int row, int column) const
    {
        const int columns = std::max(m_columnsOfRow(row), 1);
        const double w = double(width() - 1) / columns;
        const double h = double(height() - 1) / m_rows;
        return QRect(QPoint(int(column * w), int(row * h)), QPoint(int((column + 1) * w), int((row + 1) * h)));
    }
    // The inverse of CellRect. With a height of 161 and 8 rows, y = 45 gives 45 * 8 / 160 = 2; y =
    // 160 would give 8 and is clamped to row 7. A point outside the widget still gets the nearest
    // cell in row and column, so callers must go by the returned value.
    bool CellAt(const QPoint& p, int& row, int& column) const
    {
        if (height() <= 1 || width() <= 1)
            return false;
        row = std::clamp(p.y() * m_rows / (height() - 1), 0, m_rows - 1);
        const int columns = std::max(m_columnsOfRow(row), 1);
        column = std::clamp(p.x() * columns / (width() - 1), 0, columns - 1);
        return rect().contains(p);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(Qt::black);
        for (int row = 0; row < m_rows; ++row)
            for (int column = 0; column < m_columnsOfRow(row); ++column) {
                const QRect cell = CellRect(row, column);
                painter.drawRect(cell);
                if (drawCell)
                    drawCell(painter, cell, row, column);
            }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        int row = 0, column = 0;
        if (pressed && event->button() == Qt::LeftButton && CellAt(event->position().toPoint(), row, column))
            pressed(row, column, event->modifiers());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        int row = -1, column = -1;
        // Outside the grid both numbers go back to -1, because CellAt may have filled in the
        // nearest cell before it returned false.
        if (!CellAt(event->position().toPoint(), row, column))
            row = column = -1;
        if (hovered)
            hovered(row, column);
    }
    void leaveEvent(QEvent*) override
    {
        // No further move arrives once the pointer has left, so without this report the last cell
        // would go on counting as hovered.
        if (hovered)
            hovered(-1, -1);
    }

private:
    int m_rows;
    std::function<int(int)> m_columnsOfRow;
};

QPushButton* MakeButton(QWidget* parent, const QString& caption, int id)
{
    auto* button = new QPushButton(caption, parent);
    // The object name carries the control's number, by which QObject::findChild can reach it.
    button->setObjectName(QStringLiteral("IDC_%1").arg(id));
    // Enter in the text field runs Write once, through the field, never through a default button.
    button->setAutoDefault(false);
    return button;
}

QCheckBox* MakeCheck(QWidget* parent, const QString& caption, int id, bool checked)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QStringLiteral("IDC_%1").arg(id));
    box->setChecked(checked);
    return box;
}

} // namespace

// The text field -------------------------------------------------------------------------------------

CLabelEdit::CLabelEdit(CLabelDlg* editor, QWidget* parent) : QLineEdit(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("IDC_1693"));
}

void CLabelEdit::keyPressEvent(QKeyEvent* event)
{
    // Ctrl pressed on its own goes straight to the line edit, so it never enters the key lookup
    // and cannot change the highlighted key.
    if (event->key() == Qt::Key_Control) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The key's place on the keyboard: by its PC scan code on X11 (key codes there are the scan
    // codes plus 8), else by the key on a US layout.
    int key = -1;
    if (QGuiApplication::platformName() == QLatin1String("xcb") && event->nativeScanCode() > 8)
        key = KeyOfScanCode(int(event->nativeScanCode()) - 8);
    // Still negative when the platform is not xcb or the scan code lookup found no key; then the
    // Qt key decides.
    if (key < 0)
        key = KeyOfQtKey(event->key());
    // Combinations with Ctrl or Alt skip the mapping, so that shortcuts such as copy and paste
    // reach the line edit. TypeKey returns true only when it has inserted the mapped character
    // itself; passing the event on as well would enter the key twice.
    if (key >= 0 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && m_editor->TypeKey(key))
        return;
    QLineEdit::keyPressEvent(event);
}

void CLabelEdit::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat sends releases while the key is still down; skipping them keeps the highlight
    // steady until the real release.
    if (!event->isAutoRepeat())
        m_editor->ReleaseKey();
    QLineEdit::keyReleaseEvent(event);
}

// The editor --------------------------------------------------------------------------------------------

int CLabelDlg::KeyboardLayer() const
{
    // The combo's entry decides; when none is chosen the pane's m_nDialogLayer stands in. The
    // clamp turns a layer of -1 into 0, so callers can index the pane's layers without a test of
    // their own.
    const int index = m_layerCombo->currentIndex();
    const int layer = index >= 0 ? m_layerCombo->itemData(index).toInt() : m_pane->m_nDialogLayer;
    return std::clamp(layer, 0, kLayerCount - 1);
}

QString& CLabelDlg::KeyMap() const
{
    // A reference to the layer's own string, not a copy: what callers write through it changes the
    // layer's properties at once, although the method is const. It belongs to the layer chosen at
    // the moment of the call, so it has to be fetched again after the combo changes.
    QString& map = m_pane->Layer(KeyboardLayer()).Symbols;
    (void)CKeyboardMap{&map}; // keeps the map at its 96 slots
    return map;
}

bool CLabelDlg::SaveKeyboardTable(const QString& path)
{
    QString error;
    if (!CKeyboardTable::Save(path, KeyMap(), &error)) {
        qv::QvMessageBox(error);
        return false;
    }
    return true;
}

bool CLabelDlg::LoadKeyboardTable(const QString& path)
{
    // The file is read into a local map first, so a failed load leaves the layer's keys as they
    // were.
    QString map;
    QString error;
    if (!CKeyboardTable::Load(path, map, &error)) {
        qv::QvMessageBox(error);
        return false;
    }
    KeyMap() = map;
    CKeyboardMap(&KeyMap()).ClearMarks();
    m_keyboard->update();
    return true;
}

// Creates all controls first and fills them last, because the fill methods use pointers that the
// Build methods set: TakeLayerFont needs the font list, both grids and the hidden size and bold
// controls. pane is used without a null test and must stay alive, since the handlers go back to it
// on each action.
CLabelDlg::CLabelDlg(CWaveView* pane) : QDialog(pane, Qt::Tool), m_pane(pane)
{
    setObjectName(QStringLiteral("LabelEditor"));
    setWindowTitle(QStringLiteral("Create / Edit text (this window can be expanded / reduced)"));
    setModal(false);
    setSizeGripEnabled(true);
    // The base remembered by the pane is brought into the scroll bar's range here, before
    // BuildTablePart derives the bar's position from it.
    m_nTableBase = std::clamp(pane->m_nLastTableBase, 0, TableBaseOfPosition(kTableScrollMax));

    auto* layout = new QVBoxLayout(this);
    // Lets the window become smaller than the layout's minimum size; opening it folded depends on
    // this.
    layout->setSizeConstraint(QLayout::SetNoConstraint);

    // Layer, font and the text.
    auto* top = new QHBoxLayout;
    m_layerCombo = new QComboBox(this);
    m_layerCombo->setObjectName(QStringLiteral("IDC_1889"));
    // A typed layer ID never becomes an entry of its own.
    m_layerCombo->setEditable(true);
    m_layerCombo->setInsertPolicy(QComboBox::NoInsert);
    top->addWidget(m_layerCombo);
    m_fontCombo = new QComboBox(this);
    m_fontCombo->setObjectName(QStringLiteral("IDC_1694"));
    m_fontCombo->addItems(QFontDatabase::families());
    m_fontCombo->setMinimumContentsLength(12);
    m_fontCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    top->addWidget(m_fontCombo, 1);
    auto* editFont = MakeButton(this, QStringLiteral("Edit layer font"), 20);
    top->addWidget(editFont);
    layout->addLayout(top);

    auto* textRow = new QHBoxLayout;
    m_edit = new CLabelEdit(this, this);
    m_edit->setFont(QFont(QStringLiteral("Arial Unicode MS"), 9));
    textRow->addWidget(m_edit, 1);
    auto* enter = MakeButton(this, QStringLiteral("Enter"), 10);
    textRow->addWidget(enter);
    auto* copy = MakeButton(this, QStringLiteral("Copy"), 22);
    copy->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    textRow->addWidget(copy);
    layout->addLayout(textRow);

    // Playback.
    auto* playRow = new QHBoxLayout;
    auto* play = MakeButton(this, QStringLiteral("Play"), 4);
    play->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    playRow->addWidget(play);
    m_stopLabel = new QLabel(QStringLiteral("Stop"), this);
    m_stopLabel->setObjectName(QStringLiteral("IDC_2471"));
    playRow->addWidget(m_stopLabel);
    m_stopButton = new QPushButton(this);
    m_stopButton->setObjectName(QStringLiteral("IDC_14"));
    m_stopButton->setAutoDefault(false);
    m_stopButton->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    playRow->addWidget(m_stopButton);
    m_speedLabel = new QLabel(this);
    playRow->addWidget(m_speedLabel);
    m_speed = new QSlider(Qt::Horizontal, this);
    m_speed->setObjectName(QStringLiteral("IDC_1887"));
    m_speed->setRange(kMinPlaySpeed, 200);
    m_speed->setTickInterval(10);
    m_speed->setTickPosition(QSlider::TicksBelow);
    CQuavelonDoc* doc = pane->GetDocument();
    // Set before the slider's signal is connected, so opening the window does not write a clamped
    // speed back into the document. Without a document the slider starts at 100.
    m_speed->setValue(std::clamp(doc ? doc->m_audio.m_nSpeed : 100, kMinPlaySpeed, 200));
    playRow->addWidget(m_speed, 1);
    layout->addLayout(playRow);

    // One parent for the keyboard and the table part, so that the height rule in resizeEvent can
    // show or hide both together.
    auto* lower = new QWidget(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(BuildKeyboardPart(), 2);
    lowerLayout->addWidget(BuildTablePart(), 3);
    layout->addWidget(lower, 1);
    // Takes the room of the lower part while it is hidden, so the rows above keep their heights.
    layout->addStretch(0);
    m_lower = lower;
    BuildHiddenControls();

    // textEdited follows the user's typing but not setText. ShowSegmentText can therefore load a
    // label without writing it back, while code that sets a new text calls OnTextEdited itself.
    connect(m_edit, &QLineEdit::textEdited, this, &CLabelDlg::OnTextEdited);
    connect(m_edit, &QLineEdit::returnPressed, this, &CLabelDlg::Write);
    connect(enter, &QPushButton::clicked, this, &CLabelDlg::Write);
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(m_edit->text()); });
    connect(play, &QPushButton::clicked, this, &CLabelDlg::Play);
    connect(m_stopButton, &QPushButton::clicked, this, &CLabelDlg::StopOrContinue);
    connect(m_speed, &QSlider::valueChanged, this, [this](int value) {
        if (CQuavelonDoc* d = m_pane->GetDocument())
            d->m_audio.m_nSpeed = value;
        UpdateSpeedLabel();
    });
    connect(m_layerCombo, &QComboBox::activated, this, &CLabelDlg::OnLayerChosen);
    // Unlike activated, editTextChanged also follows a change of index made by the program. That
    // is why the methods that fill the combo set m_bFilling around their changes.
    connect(m_layerCombo, &QComboBox::editTextChanged, this, &CLabelDlg::OnLayerTextEdited);
    // activated comes from a choice by the user, so TakeLayerFont can set this combo without
    // writing a font back into the layer.
    connect(m_fontCombo, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        m_pane->Layer(KeyboardLayer()).FontFace = m_fontCombo->itemText(index);
        m_table->update();
        m_keyboard->update();
        m_pane->RedrawLayerRows();
    });
    connect(editFont, &QPushButton::clicked, this,
            [] {
                if (IColorPageLink* colors = Link<IColorPageLink>())
                    colors->ShowColorTab(QStringLiteral("CPageColorLayer"));
            });

    FillLayerCombo();
    TakeLayerFont();
    UpdateSpeedLabel();
    ShowAddress(-1);
    // Opened from the Tables page: the Align page is entered once and the Tables page again, so
    // both have loaded their controls for the editor's layers.
    if (CMainFrame* frame = GetMainFrame(); frame && frame->GetActivePageIndex() == PAGE_TABLE) {
        frame->SetActivePage(PAGE_ALIGN);
        frame->SetActivePage(PAGE_TABLE);
    }
    // From here on a change of the height or width box counts as the user's; the first fill above
    // could not write into the layer.
    m_bInitialised = true;
    const int full = sizeHint().height();
    // The editor opens folded: the keyboard and the character table lie below its lower edge until
    // the user makes the window taller. They are hidden while they do not fit, rather than pressed
    // into a few pixels and drawn over each other.
    m_nUnfoldHeight = full - lower->sizeHint().height() + lower->minimumSizeHint().height();
    // A full hint of 700 opens at 700 - 327 = 373, unless four times the height of the top row is
    // more. That floor keeps the upper rows usable when the full layout is small.
    resize(560, std::max(full - kFoldedPixels, layout->itemAt(0)->sizeHint().height() * 4));
    // Qt can hold back the resize event of a window that is not yet shown, so the first state is
    // set here and not left to resizeEvent.
    lower->setVisible(height() >= m_nUnfoldHeight);
}

void CLabelDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A resize that arrives while the constructor is still working finds no lower part or no
    // unfold height yet and must change nothing.
    if (m_lower && m_nUnfoldHeight > 0)
        m_lower->setVisible(height() >= m_nUnfoldHeight);
}

QWidget* CLabelDlg::BuildKeyboardPart()
{
    auto* part = new QWidget(this);
    auto* layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    m_lock = MakeCheck(part, QStringLiteral("Lock"), 1707, m_pane->m_bLockTable != 0);
    m_mapKeyboard = MakeCheck(part, QStringLiteral("Ctrl -> Map Kb"), 1708, m_pane->m_bMapKeyboard != 0);
    m_shift = MakeCheck(part, QStringLiteral("Shift"), 1713, m_pane->m_bShiftKeys != 0);
    auto* eraseOne = MakeButton(part, QStringLiteral("Erase  '?' "), 3);
    auto* eraseAll = MakeButton(part, QStringLiteral("Erase all"), 7);
    auto* saveKeys = MakeButton(part, QStringLiteral("Save"), 5);
    saveKeys->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    auto* loadKeys = MakeButton(part, QStringLiteral("Load"), 6);
    loadKeys->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    for (QWidget* w : std::initializer_list<QWidget*>{m_lock, m_mapKeyboard, m_shift, eraseOne, eraseAll,
                                                      saveKeys, loadKeys})
        row->addWidget(w);
    row->addStretch(1);
    layout->addLayout(row);

    // The row is clamped so that the lookup in kKeysInRow never goes past index 3, whatever row is
    // asked for.
    auto* keys = new CCellGrid(part, kKeyRows, [](int r) { return kKeysInRow[size_t(std::clamp(r, 0, 3))]; });
    keys->setObjectName(QStringLiteral("Keyboard"));
    keys->setMinimumHeight(4 * 22);
    keys->drawCell = [this](QPainter& painter, const QRect& cell, int r, int c) {
        const int key = KeyAt(r, c);
        // The map has two halves: key 5 is slot 5 as it stands and slot 5 + kKeyCount while Shift
        // is ticked.
        const int slot = key + (ShiftChecked() ? kKeyCount : 0);
        const QChar ch = KeyMap().at(slot);
        QColor colour(0, 0, 128);
        // Green for the key held down wins over red. Red marks the slot being defined, and only
        // while it still holds '?'.
        if (key == m_nHighlightedKey)
            colour = QColor(0, 255, 0);
        else if (slot == DefiningSlot() && ch == QLatin1Char('?'))
            colour = QColor(255, 0, 0);
        QFont font(m_pane->Layer(KeyboardLayer()).FontFace);
        font.setPixelSize(std::max(cell.height() * 2 / 3, 6));
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(cell, Qt::AlignCenter, QString(ch));
        // The grid sets its pen once per paint, so the next cell's frame would take the key's
        // colour if the pen were not put back to black.
        painter.setPen(Qt::black);
    };
    keys->pressed = [this](int r, int c, Qt::KeyboardModifiers modifiers) {
        ClickKey(KeyAt(r, c), modifiers & Qt::ControlModifier);
    };
    m_keyboard = keys;
    layout->addWidget(keys, 1);

    // The click has taken the focus from the text field; giving it back lets typing go on at once.
    // The two boxes below do the same.
    connect(m_shift, &QCheckBox::toggled, this, [this] {
        m_keyboard->update();
        m_edit->setFocus();
    });
    connect(m_lock, &QCheckBox::toggled, this, [this] { m_edit->setFocus(); });
    connect(m_mapKeyboard, &QCheckBox::toggled, this, [this] { m_edit->setFocus(); });
    connect(eraseOne, &QPushButton::clicked, this, [this] {
        // The map object is made anew for each action, so the state of the Lock box has to be
        // copied into it before the edit. The edit itself works on the layer's string.
        CKeyboardMap map(&KeyMap());
        map.m_bLock = m_lock->isChecked();
        map.EraseDefined();
        m_keyboard->update();
    });
    connect(eraseAll, &QPushButton::clicked, this, [this] {
        CKeyboardMap map(&KeyMap());
        map.m_bLock = m_lock->isChecked();
        map.EraseAll();
        m_keyboard->update();
    });
    connect(saveKeys, &QPushButton::clicked, this, [this] {
        const QString path = CQuavelonDoc::AskSaveName(QStringLiteral("syl"), kKeyboardFilter);
        if (!path.isEmpty())
            SaveKeyboardTable(path);
    });
    connect(loadKeys, &QPushButton::clicked, this, [this] {
        const QString path = CQuavelonDoc::AskOpenName(QStringLiteral("syl"), kKeyboardFilter);
        if (!path.isEmpty())
            LoadKeyboardTable(path);
    });
    return part;
}

QWidget* CLabelDlg::BuildTablePart()
{
    auto* part = new QWidget(this);
    auto* layout = new QGridLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* table = new CCellGrid(part, kTableRows, [](int) { return kTableColumns; });
    table->setObjectName(QStringLiteral("IDC_1695"));
    table->setMinimumSize(16 * 18, 8 * 20);
    // These handlers read m_table and m_nTableBase when they run, not when they are made, so
    // m_table may be assigned after them and a scrolled table needs no new handlers.
    table->drawCell = [this](QPainter& painter, const QRect& cell, int r, int c) {
        const int code = TableCellCode(m_nTableBase, r, c);
        if (code < 0)
            return;
        // The layer's face, as wide as a third of a cell.
        QFont font(m_pane->Layer(KeyboardLayer()).FontFace);
        font.setPixelSize(std::max(cell.height() * 2 / 3, 6));
        ApplyFontWidth(font, m_table->width() / (3 * kTableColumns));
        painter.setFont(font);
        painter.drawText(cell, Qt::AlignCenter, QString(QChar(char16_t(code))));
    };
    table->pressed = [this](int r, int c, Qt::KeyboardModifiers) { ClickTableCell(r, c); };
    // A row of -1 means that the pointer is over no cell; ShowAddress then falls back to the
    // table's base.
    table->hovered = [this](int r, int c) { ShowAddress(r < 0 ? -1 : TableCellCode(m_nTableBase, r, c)); };
    m_table = table;
    layout->addWidget(table, 0, 0, 2, 1);

    m_tableScroll = new QScrollBar(Qt::Vertical, part);
    m_tableScroll->setObjectName(QStringLiteral("IDC_1742"));
    m_tableScroll->setRange(0, kTableScrollMax);
    m_tableScroll->setSingleStep(1);
    m_tableScroll->setPageStep(kTablePageStep);
    // Set before the signal is connected, so building the table does not run the scroll handler.
    m_tableScroll->setValue(TablePositionOfBase(m_nTableBase));
    layout->addWidget(m_tableScroll, 0, 1, 2, 1);
    connect(m_tableScroll, &QScrollBar::valueChanged, this, [this](int position) {
        m_nTableBase = TableBaseOfPosition(position);
        m_pane->m_nLastTableBase = m_nTableBase;
        ShowAddress(-1);
        m_table->update();
    });

    m_blocks = new QListWidget(part);
    m_blocks->setObjectName(QStringLiteral("IDC_1030"));
    // The list must keep the order of UnicodeBlocks(): ChooseBlock takes the clicked row as an
    // index into it.
    for (const UnicodeBlock& block : UnicodeBlocks()) {
        auto* item = new QListWidgetItem(QString::fromLatin1(block.name), m_blocks);
        item->setData(Qt::UserRole, int(block.start));
    }
    layout->addWidget(m_blocks, 0, 2);
    connect(m_blocks, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        ChooseBlock(m_blocks->row(item));
    });

    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(new QLabel(QStringLiteral("Address"), part));
    m_address = new QLineEdit(part);
    m_address->setObjectName(QStringLiteral("IDC_1703"));
    m_address->setReadOnly(true);
    addressRow->addWidget(m_address);
    layout->addLayout(addressRow, 1, 2);
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(2, 2);
    return part;
}

void CLabelDlg::BuildHiddenControls()
{
    // Controls the window holds without showing them; their handlers and values still count.
    auto* hidden = new QWidget(this);
    hidden->setObjectName(QStringLiteral("HiddenControls"));
    hidden->hide();
    auto* ok = MakeButton(hidden, QStringLiteral("OK"), 1);
    auto* cancel = MakeButton(hidden, QStringLiteral("Cancel"), 2);
    auto* replay = MakeButton(hidden, QStringLiteral("Stop"), 21);
    // OK does the same as Enter and leaves the window open.
    connect(ok, &QPushButton::clicked, this, &CLabelDlg::Write);
    connect(cancel, &QPushButton::clicked, this, &CLabelDlg::reject);
    connect(replay, &QPushButton::clicked, this, &CLabelDlg::RunSlowPlayback);
    // The button's number doubles as the kind of move: the handler captures it by value and hands
    // it to MoveSelectionToQuietSpot.
    for (const int id : {int(MoveBeginBack), int(MoveBeginForward), int(MoveEndBack), int(MoveEndForward),
                         int(MoveNext)}) {
        auto* move = MakeButton(hidden, id == MoveNext ? QStringLiteral("Next") : QStringLiteral("Play"), id);
        connect(move, &QPushButton::clicked, this, [this, id] { MoveSelectionToQuietSpot(id); });
    }
    m_thresholdLabel = new QLabel(hidden);
    m_threshold = new QSlider(Qt::Horizontal, hidden);
    m_threshold->setObjectName(QStringLiteral("IDC_1893"));
    m_threshold->setRange(50, 1000);
    m_threshold->setTickInterval(100);
    // Shown within 50 to 1000 and set before the signal is connected. A pane value outside that
    // range therefore stays as it is until the slider moves or Write hands the slider's value
    // over.
    m_threshold->setValue(std::clamp(int(m_pane->m_nBlockThreshold), 50, 1000));
    const auto thresholdText = [this] {
        m_thresholdLabel->setText(QStringLiteral("Block treshold: %1.%").arg(m_threshold->value()));
    };
    thresholdText();
    connect(m_threshold, &QSlider::valueChanged, this, [this, thresholdText](int value) {
        m_pane->m_nBlockThreshold = unsigned(value);
        thresholdText();
    });

    m_height = new QSpinBox(hidden);
    m_height->setObjectName(QStringLiteral("IDC_1698"));
    m_height->setRange(10, 32);
    m_width = new QSpinBox(hidden);
    m_width->setObjectName(QStringLiteral("IDC_1700"));
    m_width->setRange(6, 32);
    m_bold = MakeCheck(hidden, QStringLiteral("Bold"), 1702, false);
    m_rightToLeft = MakeCheck(hidden, QStringLiteral("R to L"), 1705, m_pane->m_bRightToLeft != 0);
    m_expand = MakeCheck(hidden, QStringLiteral("Expand"), 1716, false);
    m_allowOverlap = MakeCheck(hidden, QStringLiteral("Allow overlap"), 1717, m_pane->m_bAllowOverlap != 0);
    m_autoShift = MakeCheck(hidden, QStringLiteral("Auto shift"), 1719, m_pane->m_bAutoShift != 0);
    auto* ctrl = MakeCheck(hidden, QStringLiteral("Ctrl"), 1714, false);
    auto* alt = MakeCheck(hidden, QStringLiteral("Alt"), 1715, false);
    for (QCheckBox* box : {ctrl, alt})
        connect(box, &QCheckBox::clicked, this, [this] { m_edit->setFocus(); });
    // Ignored during construction and while TakeLayerFont loads a layer. Otherwise a height of 40,
    // shown as 32, would be stored as 32 merely because the layer was looked at. The width box
    // follows the same rule.
    connect(m_height, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_bInitialised && !m_bFilling)
            m_pane->Layer(KeyboardLayer()).FontHeight = value;
    });
    connect(m_width, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_bInitialised && !m_bFilling)
            m_pane->Layer(KeyboardLayer()).FontWidth = value;
    });
    connect(m_bold, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_bFilling)
            m_pane->Layer(KeyboardLayer()).FontWeight = on ? 700 : 400;
    });
    // Ticking adds 192 pixels and clearing takes them away again, but not below a height of 80: a
    // window 240 high goes to 80, not to 48. The resize then runs the fold rule in resizeEvent.
    connect(m_expand, &QCheckBox::toggled, this,
            [this](bool on) { resize(width(), std::max(height() + (on ? kExpandPixels : -kExpandPixels), 80)); });
    connect(m_allowOverlap, &QCheckBox::toggled, this, [this](bool on) { m_pane->m_bAllowOverlap = on; });
    connect(m_autoShift, &QCheckBox::toggled, this, [this](bool on) { m_pane->m_bAutoShift = on; });
}

void CLabelDlg::TakeLayerFont()
{
    TakeLayerFont(KeyboardLayer());
}

// Loads one layer's font into the controls without changing the layer: m_bFilling silences the
// size and bold handlers for the duration, and both grids are redrawn because they draw with the
// layer's face. The layer can differ from the combo's entry, as when OnLayerTextEdited passes the
// layer being written.
void CLabelDlg::TakeLayerFont(int layerIndex)
{
    const LAYERPROPERTIES& layer = m_pane->Layer(std::clamp(layerIndex, 0, kLayerCount - 1));
    m_bFilling = true;
    m_height->setValue(std::clamp(layer.FontHeight, 10, 32));
    m_width->setValue(layer.FontWidth == 0 ? 6 : std::clamp(layer.FontWidth, 6, 32));
    // The box can show only 400 and 700; with another weight it keeps its last state and the layer
    // keeps its weight.
    if (layer.FontWeight == 700 || layer.FontWeight == 400)
        m_bold->setChecked(layer.FontWeight == 700);
    int face = m_fontCombo->findText(layer.FontFace);
    // A face that is not installed is added to the list, so the combo can still show the name the
    // layer holds.
    if (face < 0) {
        m_fontCombo->addItem(layer.FontFace);
        face = m_fontCombo->count() - 1;
    }
    m_fontCombo->setCurrentIndex(face);
    m_bFilling = false;
    m_table->update();
    m_keyboard->update();
}

void CLabelDlg::UpdateSpeedLabel()
{
    m_speedLabel->setText(QStringLiteral("Playback speed: %1.%").arg(m_speed->value()));
}

// Rebuilds the list from the rows the pane shows and finds the chosen layer again by its number,
// since its position may have changed. If that layer is no longer shown, findData gives -1, no
// entry is chosen, and KeyboardLayer falls back to the pane's layer.
void CLabelDlg::FillLayerCombo()
{
    m_bFilling = true;
    const QVariant chosen = m_layerCombo->currentData();
    m_layerCombo->clear();
    for (int row = 0; row < m_pane->ShownRows() && row < CLayerPaneModel::ROW_COUNT; ++row) {
        const int layer = m_pane->LayerOfRow(row);
        // The list ends at the first row without a layer instead of skipping it, which keeps an
        // entry's index equal to its pane row. SelectRow relies on that.
        if (layer < 0)
            break;
        m_layerCombo->addItem(m_pane->m_layerKeys[size_t(layer)], layer);
    }
    if (chosen.isValid())
        m_layerCombo->setCurrentIndex(m_layerCombo->findData(chosen));
    m_bFilling = false;
}

void CLabelDlg::SelectRow(int row)
{
    FillLayerCombo();
    if (row >= 0 && row < m_layerCombo->count()) {
        // Set only now, because FillLayerCombo clears m_bFilling when it ends. The rollback puts
        // the flag back at the end of the block.
        const QScopedValueRollback filling(m_bFilling, true);
        m_layerCombo->setCurrentIndex(row);
    }
    TakeLayerFont();
}

void CLabelDlg::OnLayerTextEdited(const QString&)
{
    // Typing in the combo while an entry is chosen makes that entry's layer the current one and
    // shows its list page; the layer being written (DialogLayer) and the current row stay.
    const int index = m_layerCombo->currentIndex();
    if (m_bFilling || index < 0)
        return;
    const int layer = m_layerCombo->itemData(index).toInt();
    if (layer < 0 || layer >= kLayerCount)
        return;
    // Held across the page change and put back after it, so whatever the page sets, the layer
    // being written and the row come out unchanged.
    const int dialogLayer = m_pane->m_nDialogLayer;
    const int row = m_pane->m_nCurrentRow;
    if (CPageTable* page = CPageTable::Instance())
        page->ShowLayerListPage(m_pane->FindLayerRow(layer));
    m_pane->m_nCurrentLayer = layer;
    m_pane->m_nDialogLayer = dialogLayer;
    m_pane->m_nCurrentRow = row;
    TakeLayerFont(dialogLayer);
}

// A choice from the list goes further than typing in the combo: the current layer, the layer being
// written and the current row all move to the chosen layer. The row is found before the page is
// asked to show it.
void CLabelDlg::OnLayerChosen(int index)
{
    if (m_bFilling || index < 0)
        return;
    const int layer = m_layerCombo->itemData(index).toInt();
    m_pane->m_nCurrentLayer = layer;
    m_pane->m_nDialogLayer = layer;
    m_pane->m_nCurrentRow = m_pane->FindLayerRow(layer);
    if (CPageTable* page = CPageTable::Instance())
        page->ShowLayerListPage(m_pane->m_nCurrentRow);
    TakeLayerFont();
}

// Loads the current segment's label into the field. With startEmpty, without a document, or when
// the layer or segment index is out of range, the field is emptied instead; the stored label is
// not touched in either case.
void CLabelDlg::ShowSegmentText(bool startEmpty)
{
    QString text;
    CQuavelonDoc* doc = m_pane->GetDocument();
    const int layer = m_pane->m_nCurrentLayer;
    const int segment = m_pane->m_nCurrentSegment;
    if (!startEmpty && doc && layer >= 0 && layer < kLayerCount && segment >= 0 &&
        segment < doc->m_audio.LayerTables[layer].GetSize())
        text = doc->m_audio.LayerTables[layer][segment].text;
    m_edit->setText(text);
    m_edit->setCursorPosition(int(text.size()));
    // The field now stands for another label, so its first change must fill the undo bank again.
    m_bUndoTaken = false;
}

void CLabelDlg::FocusEdit()
{
    activateWindow();
    m_edit->setFocus();
}

QString CLabelDlg::Text() const
{
    return m_edit->text();
}

// Sets the label as if the user had typed it: setText alone would change only the field and leave
// the segment with its old text.
void CLabelDlg::SetText(const QString& text)
{
    m_edit->setText(text);
    OnTextEdited(text);
}

// Stores the whole text in the pane's current segment at each change. When there is no valid
// segment the text merely stays in the field, from where Write takes it once it has created one.
void CLabelDlg::OnTextEdited(const QString& text)
{
    CQuavelonDoc* doc = m_pane->GetDocument();
    const int layer = m_pane->m_nCurrentLayer;
    const int segment = m_pane->m_nCurrentSegment;
    if (!doc || layer < 0 || layer >= kLayerCount || segment < 0 ||
        segment >= doc->m_audio.LayerTables[layer].GetSize())
        return;
    // The first change of a segment's text fills the undo bank, so Undo gives the old text back.
    if (!m_bUndoTaken && !m_pane->m_bSplitMode) {
        // Copied before the label is replaced, or the bank would already hold the new text. Typing
        // "abc" copies once, before the "a", and not again until ShowSegmentText or Write clears
        // the flag.
        doc->m_audio.CopyLayersToUndoBank();
        m_bUndoTaken = true;
    }
    doc->m_audio.LayerTables[layer][segment].text = text;
    doc->SetModifiedFlag();
    m_pane->RefreshLayerLists();
}

// The character table and the keyboard ------------------------------------------------------------------

void CLabelDlg::SetTableBase(int base)
{
    // Converted to a scroll position and back, so the base is one that the scroll bar can stand
    // for, and the bar and the grid agree.
    m_nTableBase = TableBaseOfPosition(TablePositionOfBase(base));
    m_pane->m_nLastTableBase = m_nTableBase;
    {
        // Unblocked, the bar's own handler would run these same steps a second time.
        const QSignalBlocker block(m_tableScroll);
        m_tableScroll->setValue(TablePositionOfBase(m_nTableBase));
    }
    ShowAddress(-1);
    m_table->update();
}

void CLabelDlg::ChooseBlock(int index)
{
    if (index < 0 || index >= kBlockCount)
        return;
    const UnicodeBlock& block = UnicodeBlocks()[size_t(index)];
    // The block also sets the writing direction, which InsertClicked and TypeKey read from this
    // box.
    m_rightToLeft->setChecked(IsRightToLeftBlock(QString::fromLatin1(block.name)));
    // setCurrentRow does not raise itemClicked, so a block chosen from code cannot lead back into
    // this method.
    if (m_blocks->currentRow() != index)
        m_blocks->setCurrentRow(index);
    SetTableBase(block.start);
}

// Shows a code in hexadecimal without leading zeros, 233 as E9. A negative code stands for no cell
// and shows the table's base.
void CLabelDlg::ShowAddress(int code)
{
    m_address->setText(QString::number(code >= 0 ? code : m_nTableBase, 16).toUpper());
}

QString CLabelDlg::AddressText() const
{
    return m_address->text();
}

bool CLabelDlg::ShiftChecked() const
{
    return m_shift->isChecked();
}

int CLabelDlg::DefiningSlot() const
{
    return CKeyboardMap(&KeyMap()).Defining();
}

QChar CLabelDlg::KeyCharacter(int key) const
{
    if (key < 0 || key >= kKeyCount)
        return QChar();
    return KeyMap().at(key + (ShiftChecked() ? kKeyCount : 0));
}

void CLabelDlg::RefreshFromEdit()
{
    // The text of the field's first line, at most 1024 characters.
    const QString text = m_edit->text().section(QLatin1Char('\n'), 0, 0).left(1024);
    if (text != m_edit->text())
        m_edit->setText(text);
}

void CLabelDlg::InsertClicked(QChar c)
{
    RefreshFromEdit();
    const bool rightToLeft = m_rightToLeft->isChecked();
    // The qualified name is needed: inside the class, the bare name would find this method and not
    // the text function in labeledit.
    const QString text = labeledit::InsertClicked(m_edit->text(), c, rightToLeft);
    m_edit->setText(text);
    // setText moves the cursor to the end, so for right-to-left writing it has to be brought back
    // to position 0.
    m_edit->setCursorPosition(rightToLeft ? 0 : int(text.size()));
    OnTextEdited(text);
    m_edit->setFocus();
}

void CLabelDlg::ClickTableCell(int row, int column)
{
    const int code = TableCellCode(m_nTableBase, row, column);
    if (code < 0)
        return;
    CKeyboardMap map(&KeyMap());
    map.m_bLock = m_lock->isChecked();
    // When the map takes the character for a key being defined, the click ends here and the label
    // stays as it is. Otherwise the character goes into the label.
    if (map.AssignDefined(QChar(char16_t(code)))) {
        m_keyboard->update();
        return;
    }
    InsertClicked(QChar(char16_t(code)));
}

// A click with Ctrl only opens the slot for defining; its character comes from a later click in
// the character table. A plain click puts the slot's character into the label.
void CLabelDlg::ClickKey(int key, bool ctrl)
{
    if (key < 0 || key >= kKeyCount)
        return;
    const int slot = key + (ShiftChecked() ? kKeyCount : 0);
    if (ctrl) {
        CKeyboardMap map(&KeyMap());
        map.m_bLock = m_lock->isChecked();
        map.BeginDefine(slot);
        m_keyboard->update();
        return;
    }
    const QChar c = KeyMap().at(slot);
    // A slot with a blank or '?' adds nothing to the label; '?' is also what a slot waiting for
    // its character is drawn with.
    if (c != QLatin1Char(' ') && c != QLatin1Char('?'))
        InsertClicked(c);
}

// Takes a key from the text field. With mapping on it inserts the layer's character and returns
// true, and the caller must not pass the key on. With mapping off it only remembers the key as
// held and returns false, so the line edit types it in the usual way.
bool CLabelDlg::TypeKey(int key)
{
    if (key < 0 || key >= kKeyCount)
        return false;
    const bool mapping = m_mapKeyboard->isChecked();
    m_nHighlightedKey = key;
    if (!mapping)
        return false;
    m_keyboard->update();
    RefreshFromEdit();
    const QChar c = CKeyboardMap(&KeyMap()).TypedCharacter(key);
    QString text = m_edit->text();
    const int at = m_edit->hasSelectedText() ? m_edit->selectionStart() : m_edit->cursorPosition();
    text.insert(at, c);
    m_edit->setText(text);
    // With "R to L" ticked the cursor stays in front of the new character, so the next one goes in
    // before it: typing a, then b, stores "ba" instead of "ab".
    m_edit->setCursorPosition(m_rightToLeft->isChecked() ? at : at + 1);
    OnTextEdited(text);
    return true;
}

void CLabelDlg::ReleaseKey()
{
    if (m_nHighlightedKey < 0)
        return;
    m_nHighlightedKey = -1;
    // Matches TypeKey, which asks for a redraw only while mapping is on.
    if (m_mapKeyboard->isChecked())
        m_keyboard->update();
}

// Selection moves and playback ----------------------------------------------------------------------------

void CLabelDlg::MoveSelectionToQuietSpot(int button)
{
    CQuavelonDoc* doc = m_pane->GetDocument();
    CQuavelonView* analysis = doc ? doc->AnalysisView() : nullptr;
    if (!doc || !analysis || doc->m_audio.m_nSampleRate == 0)
        return;
    int b = 0, e = 0;
    if (!analysis->GetSelectionSamples(b, e))
        return;
    const uint32_t rate = doc->m_audio.m_nSampleRate;
    const CAudioBuffer& audio = doc->m_audio;
    const double threshold = m_pane->m_nBlockThreshold;
    // The two ends can come in either order, so they are sorted, and they are raised to 0 before
    // the conversion to unsigned, where -1 would become 4294967295. The rate / 20 handed on is 50
    // ms in samples: 2205 at 44100 Hz.
    const auto [begin, end] = MoveToQuietSpot(
        button, uint32_t(std::max(std::min(b, e), 0)), uint32_t(std::max(std::max(b, e), 0)), rate,
        [&](uint32_t position, int step) { return SnapBoundaryOrKeep(audio, position, step, rate / 20, threshold); });
    // The range becomes the lower pane's selection, which the analysis pane shows, centred and played.
    analysis->ClearSelection();
    m_pane->m_bSelectionActive = 1;
    m_pane->MoveSelection(int(begin), int(end), m_pane->m_nSelectionChannel);
    // Centring the range also plays it.
    m_pane->CenterOnRange(int(begin), int(end));
    m_pane->UpdateSelectionRect();
    analysis->RefreshPane();
    m_edit->setFocus();
}

// Changes the icon and the caption only. What the next click on the button does is decided by
// m_bResumePending.
void CLabelDlg::SetPlayingLook(bool continueForm)
{
    m_stopButton->setIcon(style()->standardIcon(continueForm ? QStyle::SP_MediaSeekForward : QStyle::SP_MediaStop));
    m_stopLabel->setText(continueForm ? QStringLiteral("Continue") : QStringLiteral("Stop"));
}

void CLabelDlg::RunSlowPlayback()
{
    IPlayPageLink* page = PlayPageLink();
    CQuavelonDoc* doc = m_pane->GetDocument();
    if (!page || !doc) {
        qv::QvMessageBox(QStringLiteral("Slow error 9"));
        return;
    }
    // The Play page's slow playback of the current segment, with slow playback forced on.
    const int slow = doc->m_bSlowPlayback;
    doc->m_bSlowPlayback = 1;
    page->PlaySlowCommand();
    // The pane is asked for its document again after the command. Only if it is still the same one
    // may doc be written to; otherwise the pointer could be stale.
    if (CQuavelonDoc* after = m_pane->GetDocument(); after == doc)
        doc->m_bSlowPlayback = slow;
    m_edit->setFocus();
}

// Starts afresh: the resume position is forgotten before playback begins, and a waiting Continue
// is dropped, so the next click on the other button stops the sound.
void CLabelDlg::Play()
{
    if (IPlayPageLink* play = PlayPageLink())
        play->ForgetResumePosition(m_pane->GetDocument());
    SetPlayingLook(false);
    m_bResumePending = false;
    RunSlowPlayback();
}

// One button with two meanings. The first click stops the sound and sets m_bResumePending; the
// next finds the flag set and starts playback again. Unlike Play it does not forget the resume
// position first, so the Play page can go on from there.
void CLabelDlg::StopOrContinue()
{
    CQuavelonDoc* doc = m_pane->GetDocument();
    if (m_bResumePending) {
        SetPlayingLook(false);
        m_bResumePending = false;
        RunSlowPlayback();
        return;
    }
    SetPlayingLook(true);
    m_bResumePending = true;
    if (IPlayPageLink* play = PlayPageLink())
        play->StopDocument(doc);
}

// Write and closing --------------------------------------------------------------------------------------

void CLabelDlg::HandSettingsToPane()
{
    // Lock, the keyboard mapping and Shift do not reach the pane when their boxes are clicked, so
    // this copy is what passes them on. Write makes it before it creates or rebuilds anything, so
    // that those steps see the current settings.
    m_pane->m_bLockTable = m_lock->isChecked();
    m_pane->m_bAllowOverlap = m_allowOverlap->isChecked();
    m_pane->m_bAutoShift = m_autoShift->isChecked();
    m_pane->m_bMapKeyboard = m_mapKeyboard->isChecked();
    m_pane->m_bShiftKeys = m_shift->isChecked();
    m_pane->m_nBlockThreshold = unsigned(m_threshold->value());
}

// Runs in a fixed order: settings, layer, segment, text, follow-up, resort. Each step depends on
// the one before, since the segment is created in the layer just chosen and the text needs a
// segment to go into. Returning early skips the rest, including the resort.
void CLabelDlg::Write()
{
    CQuavelonDoc* doc = m_pane->GetDocument();
    if (!doc)
        return;
    // Reads the pane's indexes afresh at each call, because choosing another layer or creating a
    // segment below changes them.
    const auto hasSegment = [&] {
        const int layer = m_pane->m_nCurrentLayer;
        const int segment = m_pane->m_nCurrentSegment;
        return layer >= 0 && layer < kLayerCount && segment >= 0 &&
               segment < doc->m_audio.LayerTables[layer].GetSize();
    };
    // A selection whose two ends meet has no length and does not count as a block.
    const bool block = m_pane->m_bSelectionActive && m_pane->m_nSelectLeft != m_pane->m_nSelectRight;
    if (!hasSegment() && !block) {
        qv::QvMessageBox(kMsgNoBlock);
        return;
    }
    HandSettingsToPane();
    const int index = m_layerCombo->currentIndex();
    if (index >= 0) {
        const int layer = m_layerCombo->itemData(index).toInt();
        // A segment index means something only within its own layer's table. Dropping it on a
        // change of layer makes the code below create a new segment, where the old index would
        // overwrite the label of an unrelated one.
        if (layer != m_pane->m_nCurrentLayer)
            m_pane->m_nCurrentSegment = -1;
        m_pane->m_nCurrentLayer = layer;
        m_pane->m_nDialogLayer = layer;
        m_pane->m_nCurrentRow = m_pane->FindLayerRow(layer);
        if (m_pane->m_nCurrentRow < 0)
            return;
    }
    CKeyboardMap(&KeyMap()).ClearMarks();
    // Taken before the segment is created, so the label stored is the one typed, whatever creation
    // does to the field.
    const QString text = m_edit->text();
    if (!hasSegment()) {
        m_pane->OnCreateFromSelection();
        // Creation can end without a segment, so the indexes are tested again before the table is
        // accessed with them.
        if (!hasSegment()) {
            qv::QvMessageBox(kMsgNoItem);
            return;
        }
    }
    // An empty field does not overwrite the label here. Emptying the field for an existing segment
    // has already cleared its label through OnTextEdited.
    if (!text.isEmpty())
        doc->m_audio.LayerTables[m_pane->m_nCurrentLayer][m_pane->m_nCurrentSegment].text = text;
    // At most one of the three follow-ups runs: auto shift comes before split mode, and the
    // rebuild through the Tables page is left for when neither is on.
    if (m_autoShift->isChecked()) {
        // Auto shift: the panes move on by the length of the selection, ready for the next segment.
        int b = 0, e = 0;
        CQuavelonView* analysis = doc->AnalysisView();
        if (analysis && analysis->GetSelectionSamples(b, e) && b != e) {
            // The distance is taken without sign, so a selection drawn backwards also moves
            // forward: with the shown range beginning at 10000 and a selection from 6500 to 4000,
            // the pane scrolls to 12500.
            m_pane->ScrollToSample(int(m_pane->m_nShownBegin) + std::abs(e - b));
            analysis->RefreshPane();
        }
    } else if (m_pane->m_bSplitMode) {
        m_pane->SplitSegmentAtMark();
    } else if (CPageTable* page = CPageTable::Instance()) {
        page->RebuildLayerSegmentation(m_pane->m_nDialogLayer, 1);
    }
    doc->SetModifiedFlag();
    m_pane->m_nLastSegmentLayer = m_pane->m_nCurrentLayer;
    // Last of the table work, because a created or split segment can stand out of start order and
    // without its final rank until the layers are sorted.
    m_pane->ResortLayers();
    m_bUndoTaken = false;
    m_edit->setFocus();
}

void CLabelDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the editor from the keyboard, as Cancel does: every change of the text is
    // already in the segment, so nothing typed is lost. Enter reaches the text field's Write.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CLabelDlg::reject()
{
    // Kept so that the next editor of this pane opens its character table at the same place; the
    // constructor reads it.
    if (m_pane)
        m_pane->m_nLastTableBase = m_nTableBase;
    // Hides the window first. The close event that close() then raises finds it hidden and does
    // not call reject() again.
    QDialog::reject();
    close();
}

namespace {
// The layer panes' label editors as the analysis pane and the playback reach them
// (ILabelEditorLink), offered for the program's lifetime: each call acts on the editor of the pane
// given, when it has one.
class CLabelEditorLink final : public ILabelEditorLink {
public:
    void GiveKeysToLabelEditor(CWaveView& layerView) override
    {
        if (CLabelDlg* editor = layerView.LabelEditor(); editor && editor->isVisible()) {
            editor->activateWindow();
            editor->setFocus();
        }
    }
    bool CursorOverLabelEditor(const CWaveView* pane) const override
    {
        CLabelDlg* editor = pane ? pane->LabelEditor() : nullptr;
        // frameGeometry() is in screen coordinates, as QCursor::pos() is, and includes the title
        // bar, so a pointer on the window's frame counts as over the editor.
        return editor && editor->isVisible() && editor->frameGeometry().contains(QCursor::pos());
    }
    void SetLabelEditorPlaying(CWaveView* pane, bool continueForm) override
    {
        if (CLabelDlg* editor = pane ? pane->LabelEditor() : nullptr)
            editor->SetPlayingLook(continueForm);
    }
};

// Must stand before the offer that points to it: objects of one source file are constructed in
// order and destroyed in reverse, so the offer never outlives the link.
CLabelEditorLink s_labelEditorLink;
CLinkOffer<ILabelEditorLink> s_labelEditorLinkOffer{&s_labelEditorLink};
} // namespace
