/*
 * Builds and runs the setup page for highlights: their names, their look, the sections made of
 * them and the measures of the selection. The rows of m_list are the working copy:
 * FillHighlightList makes them from the active document, and StoreHighlightList turns them back
 * into the document's highlights. OnInitDialog must have made the controls before the other
 * methods can use them, so many of them test m_list first. DoDataExchange fills the page on entry
 * and checks and stores it on leaving. In section mode the rows are grouped into m_Sections, and
 * stepping or the slider then moves the display range instead of the selected row.
 */
#include "annotation/ui/page_marker.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "annotation/highlight_measures.h"
#include "annotation/highlight_sounds.h"
#include "annotation/highlight_table_file.h"
#include "annotation/ui/highlight_table_window.h"
#include "app/audio_buffer.h"
#include "app/time_format.h"
#include "app/ui/active_panes.h"
#include "app/ui/links/annotation_link.h"
#include "app/ui/links/playback_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/show_controls.h"
#include "app/ui/wave_view.h"
#include "platform/message_box.h"
#include "platform/profile.h"

// Put in the name box when the controls are built, so that the box has an entry before any
// highlight is loaded or any name added.
const QString CPageMarker::kBlankName = QStringLiteral("    ");

namespace {
// Largest number of rows the list takes; a new row beyond it is refused.
constexpr int kMaxHighlightRows = 100000;
// Where each row keeps the fields the list does not show.
constexpr int kExtraRole = Qt::UserRole + 1;

// The controls are found again by object name through findChild, so creation and lookup must both
// go through this function. Id 7, for example, gives "IDC_7".
QString IdName(int id)
{
    return QStringLiteral("IDC_%1").arg(id);
}

// A COLORREF keeps red in the lowest byte, then green, then blue, the reverse of the usual RRGGBB
// notation. 0x000080FF therefore becomes red 255, green 128, blue 0.
QColor ToQColor(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
// The inverse of ToQColor: Rgb(255, 128, 0) gives 255 | 128 << 8, which is 0x000080FF. Each part
// must lie in 0 to 255, since a larger one would spill into the next colour's byte.
COLORREF Rgb(int r, int g, int b)
{
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}

// One chooser is shared by the whole program and is made at the first call, so it does not depend
// on the order in which static objects are built. While it is empty, OnFeatureClicked opens the Qt
// colour dialog.
CPageMarker::ColorChooser& Chooser()
{
    static CPageMarker::ColorChooser chooser;
    return chooser;
}

// Space is not a modifier: its state comes from the key events the application sees.
class CSpaceKeyWatch : public QObject {
public:
    bool down = false;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(event);
            // A held key sends repeated events marked as auto-repeat, and on some platforms these
            // include releases. Counting them would make the state flicker while the key stays
            // down.
            if (k->key() == Qt::Key_Space && !k->isAutoRepeat())
                down = event->type() == QEvent::KeyPress;
        } else if (event->type() == QEvent::ApplicationDeactivate) {
            // The release of a key let go while another application is in front does not arrive
            // here, so the state would otherwise stay down after coming back.
            down = false;
        }
        // The base class returns false, so the event goes on to its receiver and the watch only
        // listens.
        return QObject::eventFilter(watched, event);
    }
};
// The initialiser runs once, at the first call. The filter is installed then or not at all, so the
// application object must exist before anyone calls this.
CSpaceKeyWatch* SpaceWatch()
{
    static CSpaceKeyWatch* watch = [] {
        auto* w = new CSpaceKeyWatch;
        if (qApp) {
            // The application owns the watch from here on and deletes it at its own end.
            w->setParent(qApp);
            qApp->installEventFilter(w);
        }
        return w;
    }();
    return watch;
}
// Holds a replacement for reading the real keyboard. It is empty until SetMarkKeysProbe fills it,
// and MarkKeysDown tests for that before calling it.
std::function<bool()>& MarkKeysProbe()
{
    static std::function<bool()> probe;
    return probe;
}
} // namespace

// True while Ctrl and Space are held together. A probe, when set, decides alone and neither key is
// looked at.
bool CPageMarker::MarkKeysDown()
{
    if (MarkKeysProbe())
        return MarkKeysProbe()();
    // queryKeyboardModifiers asks for the present state of the keys, where keyboardModifiers would
    // give the state as of the last event handled. Space has no such query, so it comes from the
    // watch.
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) && SpaceWatch()->down;
}

namespace {

// The colour swatches of the five features, in the order of their boxes.
struct Feature {
    // The two member pointers let one loop reach the flag and the colour of any feature in any
    // HIGHLIGHT, as in m_WorkingDefinition.*f.on. Page controls and highlight fields are tied
    // together here and nowhere else.
    int box, swatch;
    int32_t HIGHLIGHT::*on;
    COLORREF HIGHLIGHT::*color;
};
// OnInitDialog pairs these entries by index with its captions and tips arrays, so a change of
// order or a new feature must be made in all three, and in the loop bound of 5 there.
constexpr Feature kFeatures[5] = {
    {CPageMarker::IDC_FZERO, CPageMarker::IDC_SWATCH_FZERO, &HIGHLIGHT::FZeroOn, &HIGHLIGHT::FZeroColor},
    {CPageMarker::IDC_INTENSITY, CPageMarker::IDC_SWATCH_INTENSITY, &HIGHLIGHT::IntensityOn,
     &HIGHLIGHT::IntensityColor},
    {CPageMarker::IDC_WAVE, CPageMarker::IDC_SWATCH_WAVE, &HIGHLIGHT::WaveOn, &HIGHLIGHT::WaveColor},
    {CPageMarker::IDC_SPECTRO, CPageMarker::IDC_SWATCH_SPECTRO, &HIGHLIGHT::SpectroOn, &HIGHLIGHT::SpectroColor},
    {CPageMarker::IDC_BACKGROUND, CPageMarker::IDC_SWATCH_BACKGROUND, &HIGHLIGHT::BackgroundOn,
     &HIGHLIGHT::BackgroundColor},
};
} // namespace

// Lets a HIGHLIGHTEXTRA travel in a QVariant, which NewRow and RowExtra rely on. The macro has to
// stand outside any namespace and ahead of the first fromValue or value call for the type.
Q_DECLARE_METATYPE(HIGHLIGHTEXTRA)

CPageMarker::CPageMarker(QWidget* parent)
    : CSetupPage(PAGE_MARKER, QStringLiteral("Highlight"), QStringLiteral("highlight"),
                 QStringLiteral("PageMarker"), parent)
{
    // Other pages read the three constants before this page is first shown.
    m_nGlissandoConstant = qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("GlissandoTreshold"), 16);
    // The key is looked up with exactly this spelling. Changing it would leave a stored setting
    // unread and bring back the default of 16.
    m_nSemitoneThreshold = qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("SemitoneTreshold"), 16);
    m_nIntensityCoefficient = qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("IntensityTreshold"), 1);
    // Starts the key watch with the page, so that a Space pressed before the first MarkKeysDown
    // call is already counted.
    SpaceWatch();
}

CPageMarker::~CPageMarker()
{
    // The pointer may still be null, which DoDataExchange also allows for, and deleting null does
    // nothing.
    delete m_pLabelList;
}

void CPageMarker::SetColorChooser(ColorChooser chooser)
{
    Chooser() = std::move(chooser);
}

void CPageMarker::SetMarkKeysProbe(std::function<bool()> probe)
{
    MarkKeysProbe() = std::move(probe);
}

// Gives null when no line edit of that id exists, as before OnInitDialog has run. Callers that use
// the result unchecked must run after it.
QLineEdit* CPageMarker::Edit(int id) const
{
    return findChild<QLineEdit*>(IdName(id));
}

QCheckBox* CPageMarker::Check(int id) const
{
    return findChild<QCheckBox*>(IdName(id));
}

// ---------------------------------------------------------------------------------------------
// Initialisation

void CPageMarker::OnInitDialog()
{
    // The controls are made first, then the state is set, and the signals are connected last, so
    // that setting the first values does not run the handlers. The widgets are created without a
    // parent and get one when their layout joins the page.
    auto* top = new QVBoxLayout(this);
    const auto button = [this](const QString& caption, int id, const char* tip) {
        auto* b = new QPushButton(caption);
        b->setObjectName(IdName(id));
        b->setToolTip(QString::fromUtf8(tip));
        return b;
    };
    const auto check = [this](const QString& caption, int id, const char* tip) {
        auto* c = new QCheckBox(caption);
        c->setObjectName(IdName(id));
        c->setToolTip(QString::fromUtf8(tip));
        return c;
    };
    const auto edit = [this](int id, bool readOnly, const char* tip = "") {
        auto* e = new QLineEdit;
        e->setObjectName(IdName(id));
        e->setReadOnly(readOnly);
        e->setAlignment(Qt::AlignCenter);
        e->setMaximumWidth(70);
        if (*tip)
            e->setToolTip(QString::fromUtf8(tip));
        return e;
    };
    // The spin box does not store anything itself. It writes its number into the edit beside it,
    // and the textChanged handler of that edit takes the value over.
    const auto spin = [this](int id, QLineEdit* buddy, int low, int high) {
        auto* s = new QSpinBox;
        s->setObjectName(IdName(id));
        s->setRange(low, high);
        s->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        // Only the arrows show: the edit beside it holds the value.
        s->setFixedWidth(26);
        s->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; selection-color: transparent; }"));
        connect(s, &QSpinBox::valueChanged, buddy, [buddy](int v) { buddy->setText(QString::number(v)); });
        return s;
    };

    // Highlights: create, edit, delete, step, play, export.
    auto* segments = new QGroupBox(QStringLiteral("Highlight"));
    auto* sg = new QGridLayout(segments);
    sg->addWidget(button(QStringLiteral("Create"), IDC_CREATE, "Create highlight segment"), 0, 0);
    sg->addWidget(button(QStringLiteral("Edit"), IDC_EDIT, "Edit selected highlight segment"), 0, 1);
    sg->addWidget(button(QStringLiteral("Delete"), IDC_DELETE, "Delete selected highlight segment"), 0, 2);
    auto* nav = new QHBoxLayout;
    QStyle* st = style();
    const auto iconButton = [&](QStyle::StandardPixmap icon, int id, const char* tip) {
        auto* b = button(QString(), id, tip);
        b->setIcon(st->standardIcon(icon));
        nav->addWidget(b);
        return b;
    };
    iconButton(QStyle::SP_DialogSaveButton, IDC_SAVE_SOUNDS, "Save highlight segments sounds");
    iconButton(QStyle::SP_MediaSeekBackward, IDC_PREVIOUS, "Select previous highlight segment");
    iconButton(QStyle::SP_MediaStop, IDC_STOP, "Stop playback");
    iconButton(QStyle::SP_MediaPlay, IDC_PLAY, "Play highlight segment");
    iconButton(QStyle::SP_MediaSeekForward, IDC_NEXT, "Next highlight segment");
    nav->addWidget(check(QStringLiteral("All"), IDC_ALL,
                         "Save highlight segments sounds in one file / in multiple files"));
    sg->addLayout(nav, 1, 0, 1, 3);
    top->addWidget(segments);

    // Names and definitions.
    auto* names = new QGroupBox(QStringLiteral("Labels"));
    auto* ng = new QGridLayout(names);
    // The box is editable so that a new name can be typed, and NoInsert keeps Enter from adding
    // it. Names enter the list through the code alone, which checks for duplicates first.
    m_cbNames = new QComboBox;
    m_cbNames->setObjectName(IdName(IDC_NAMES));
    m_cbNames->setEditable(true);
    m_cbNames->setInsertPolicy(QComboBox::NoInsert);
    m_cbNames->setToolTip(QStringLiteral("Select label from list"));
    ng->addWidget(m_cbNames, 0, 0, 1, 3);
    ng->addWidget(button(QStringLiteral("Add"), IDC_ADD_NAME, "Add new label to list"), 1, 0);
    ng->addWidget(button(QStringLiteral("Delete"), IDC_DELETE_NAME, "Delete selected label from list"), 1, 1);
    ng->addWidget(button(QStringLiteral("Filter"), IDC_FILTER, "Filter highlight segments"), 1, 2);
    ng->addWidget(button(QStringLiteral("Add"), IDC_ADD_DEFINITION, "Add marker in list"), 2, 0);
    ng->addWidget(button(QStringLiteral("Del"), IDC_DELETE_DEFINITION, "Delete selected marker in list"), 2, 1);
    ng->addWidget(check(QStringLiteral("Transfer"), IDC_TRANSFER, "Select transfer"), 2, 2);
    ng->addWidget(button(QStringLiteral("Save"), IDC_SAVE_TABLE, "Save markers definition"), 3, 0);
    ng->addWidget(button(QStringLiteral("Load"), IDC_LOAD_TABLE, "Load markers definition"), 3, 1);
    ng->addWidget(check(QStringLiteral("Update"), IDC_UPDATE, "Update markers color"), 3, 2);
    top->addWidget(names);

    // The look of new highlights.
    auto* look = new QGroupBox(QStringLiteral("Features"));
    auto* lg = new QGridLayout(look);
    const char* captions[5] = {"Fo", "Intensity", "Wave", "Spectro", "Bckgnd"};
    const char* tips[5] = {"Highlight segment fundamental frequency", "Highlight segment intensity",
                           "Highlight segment waveform", "Highlight segment spectrogram",
                           "Highlight segment background"};
    for (int f = 0; f < 5; ++f) {
        QCheckBox* box = check(QString::fromLatin1(captions[f]), kFeatures[f].box, tips[f]);
        lg->addWidget(box, f, 0);
        auto* swatch = new QLabel;
        swatch->setObjectName(IdName(kFeatures[f].swatch));
        swatch->setFixedSize(24, 14);
        swatch->setFrameShape(QFrame::Box);
        lg->addWidget(swatch, f, 1);
        // The id is copied for the lambda because kFeatures is walked by index and the loop
        // variable is gone by the time the box is clicked.
        const int id = kFeatures[f].box;
        connect(box, &QCheckBox::clicked, this, [this, id] { OnFeatureClicked(id); });
    }
    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(new QLabel(QStringLiteral("Width")));
    QLineEdit* width = edit(IDC_WIDTH, false, "Select fundamental frequency highlight width");
    widthRow->addWidget(width);
    widthRow->addWidget(spin(IDC_WIDTH_SPIN, width, 1, 16));
    lg->addLayout(widthRow, 0, 2);
    lg->addWidget(check(QStringLiteral("Dotted"), IDC_DOTTED, "Use dotted markers"), 1, 2);
    lg->addWidget(check(QStringLiteral("LIMIT"), IDC_LIMIT, ""), 2, 2);
    lg->addWidget(check(QString(), IDC_UNUSED_BOX, ""), 3, 2);
    top->addWidget(look);

    // Sections and the screen adjustment.
    auto* sections = new QGridLayout;
    m_sectionSlider = new QSlider(Qt::Horizontal);
    m_sectionSlider->setObjectName(IdName(IDC_SECTION_SLIDER));
    m_sectionSlider->setTickPosition(QSlider::TicksBelow);
    auto* sectionText = new QLabel(QStringLiteral("Section 1 "));
    sectionText->setObjectName(IdName(IDC_SECTION_TEXT));
    m_adjustSlider = new QSlider(Qt::Horizontal);
    m_adjustSlider->setObjectName(IdName(IDC_ADJUST_SLIDER));
    m_adjustSlider->setRange(0, 500);
    m_adjustSlider->setTickInterval(50);
    m_adjustSlider->setTickPosition(QSlider::TicksBelow);
    auto* adjustText = new QLabel(QStringLiteral("Adjust = 0 %"));
    adjustText->setObjectName(IdName(IDC_ADJUST_TEXT));
    sections->addWidget(m_sectionSlider, 0, 0);
    sections->addWidget(sectionText, 0, 1);
    sections->addWidget(m_adjustSlider, 1, 0);
    sections->addWidget(adjustText, 1, 1);
    top->addLayout(sections);

    // The measures of the selection.
    auto* measures = new QGroupBox(QStringLiteral("Selection"));
    auto* mg = new QGridLayout(measures);
    const std::pair<int, const char*> readouts[5] = {{IDC_DELTA_TIME, "Delta T"},
                                                     {IDC_DELTA_FZERO, "Delta F0"},
                                                     {IDC_GLISSANDO, "Gliss [St/s]"},
                                                     {IDC_THRESHOLD, "Treshold"},
                                                     {IDC_DELTA_INTENSITY, "Delta I"}};
    // Two readouts stand side by side, each with its caption above its edit. For k = 3 the caption
    // goes to row 2, column 1 and the edit to row 3. The last, k = 4, takes rows 4 and 5, which is
    // why the coefficient row below starts at 6.
    for (int k = 0; k < 5; ++k) {
        mg->addWidget(new QLabel(QString::fromLatin1(readouts[k].second)), k / 2 * 2, k % 2);
        mg->addWidget(edit(readouts[k].first, true), k / 2 * 2 + 1, k % 2);
    }
    auto* kRow = new QHBoxLayout;
    kRow->addWidget(new QLabel(QStringLiteral("100coeff")));
    QLineEdit* k = edit(IDC_K, false);
    kRow->addWidget(k);
    kRow->addWidget(spin(IDC_K_SPIN, k, 10, 50));
    kRow->addWidget(new QLabel(QStringLiteral("I coeff")));
    QLineEdit* c = edit(IDC_COEFFICIENT, false);
    kRow->addWidget(c);
    kRow->addWidget(spin(IDC_COEFFICIENT_SPIN, c, 0, 5));
    mg->addLayout(kRow, 6, 0, 1, 2);
    top->addWidget(measures);

    // The list, folded behind its toggle.
    auto* toggle = button(QStringLiteral("List"), IDC_PRINT_TOGGLE, "");
    toggle->setCheckable(false);
    top->addWidget(toggle);
    auto* frame = new QGroupBox;
    frame->setObjectName(IdName(IDC_PRINT_FRAME));
    auto* fl = new QVBoxLayout(frame);
    m_list = new QTreeWidget;
    m_list->setObjectName(IdName(IDC_LIST));
    m_list->setToolTip(QStringLiteral("Table of highlight segments"));
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(kHighlightColumnCount);
    m_list->setHeaderLabels(HighlightColumnHeadings());
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With no edit triggers a double click or key press does not open an editor. The context menu
    // handler below calls editItem itself.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformRowHeights(true);
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSortIndicatorShown(false);
    for (int col = 0; col < kHighlightColumnCount; ++col)
        m_list->headerItem()->setTextAlignment(col, Qt::AlignCenter);
    fl->addWidget(m_list);
    top->addWidget(frame, 1);

    // Working definition.
    m_strName.clear();
    // This is the look that the next definition copies. The feature boxes, the width edit and the
    // colour choice change it, while m_ShownDefinition holds whichever definition the controls
    // were last filled from.
    m_WorkingDefinition = HIGHLIGHT();
    m_WorkingDefinition.Name = m_strName;
    m_WorkingDefinition.FZeroWidth = 6;
    m_WorkingDefinition.FZeroColor = Rgb(255, 0, 0);
    m_WorkingDefinition.IntensityColor = Rgb(255, 128, 0);
    m_WorkingDefinition.WaveColor = Rgb(128, 0, 192);
    m_WorkingDefinition.SpectroColor = Rgb(255, 255, 128);
    m_WorkingDefinition.BackgroundColor = Rgb(0, 0, 192);
    m_WorkingDefinition.FZeroOn = m_WorkingDefinition.IntensityOn = m_WorkingDefinition.WaveOn = 1;
    m_ShownDefinition = m_WorkingDefinition;
    // -1 stands for no row. The value is an index into the list, so it loses its meaning when rows
    // are reordered, and SortHighlightList sets it back to -1.
    m_nEditItem = -1;
    m_nCurrentSection = 0;
    m_bUnusedBox = m_bOneSoundFile = 0;
    m_bPrintFolded = 0;
    m_cbNames->addItem(kBlankName);
    m_cbNames->setCurrentIndex(0);
    m_nNameIndex = 0;
    m_nMarkStart = m_nMarkEnd = -1;
    m_bUpdateDefinitions = 1;
    m_nSectionStart = m_nSectionEnd = 0;
    m_bSectionMode = 0;
    Check(IDC_UPDATE)->setChecked(true);
    // These three texts are set before the edits are connected below, so they do not come back as
    // changes and no contour is classified again at start.
    width->setText(QString::number(m_WorkingDefinition.FZeroWidth));
    k->setText(QString::number(m_nGlissandoConstant));
    c->setText(QString::number(m_nIntensityCoefficient));

    // Actions.
    const auto onClick = [this](int id, auto slot) {
        // findChild sees only widgets that already belong to the page, so the connections must
        // follow the addLayout and addWidget calls. A button that is not found would give connect
        // a null sender.
        connect(findChild<QPushButton*>(IdName(id)), &QPushButton::clicked, this, slot);
    };
    onClick(IDC_CREATE, [this] { CreateHighlightFromSelection(); });
    onClick(IDC_EDIT, [this] { EditSelectedHighlight(); });
    onClick(IDC_DELETE, [this] { DeleteHighlightsInSelection(); });
    onClick(IDC_PREVIOUS, [this] { OnPrevious(); });
    onClick(IDC_NEXT, [this] { OnNext(); });
    onClick(IDC_PLAY, [this] { PlaySelectedHighlight(); });
    onClick(IDC_STOP, [] {
        if (auto* play = Link<IPlaybackLink>())
            play->Stop(GetActiveQuavelonDoc());
    });
    onClick(IDC_SAVE_SOUNDS, [this] { SaveHighlightSounds(); });
    onClick(IDC_ADD_NAME, [this] { AddName(); });
    onClick(IDC_DELETE_NAME, [this] { DeleteName(); });
    onClick(IDC_ADD_DEFINITION, [this] { AddDefinition(); });
    onClick(IDC_DELETE_DEFINITION, [this] { DeleteDefinition(); });
    onClick(IDC_SAVE_TABLE, [this] { SaveHighlightFile(); });
    onClick(IDC_LOAD_TABLE, [this] { LoadHighlightFile(); });
    onClick(IDC_PRINT_TOGGLE, [this] {
        m_bPrintFolded = !m_bPrintFolded;
        ShowControlsInFrame(this, IDC_PRINT_FRAME, IDC_PRINT_TOGGLE, !m_bPrintFolded, QIcon());
    });
    connect(Check(IDC_ALL), &QCheckBox::toggled, this, [this](bool on) { m_bOneSoundFile = on; });
    // clicked comes from the user alone, whereas toggled also follows setChecked. Filling the box
    // from a stored definition therefore leaves the working definition's flag as it was.
    connect(Check(IDC_DOTTED), &QCheckBox::clicked, this, [this](bool on) { m_WorkingDefinition.DottedOn = on; });
    connect(Check(IDC_UNUSED_BOX), &QCheckBox::toggled, this, [this](bool on) { m_bUnusedBox = on; });
    connect(Check(IDC_UPDATE), &QCheckBox::clicked, this, [this](bool on) {
        m_bUpdateDefinitions = on;
        if (on)
            UpdateDefinitionTable();
    });
    connect(Check(IDC_LIMIT), &QCheckBox::clicked, this, [this](bool on) {
        m_bSectionMode = on;
        ApplySectionMode();
    });
    // activated is sent for a choice by the user and not for setCurrentIndex. Code that changes
    // the index itself calls SelectHighlightName afterwards where the controls have to follow.
    connect(m_cbNames, &QComboBox::activated, this, [this] { SelectHighlightName(); });
    connect(width, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (GetActiveAnalysisView())
            m_WorkingDefinition.FZeroWidth = t.left(32).toInt();
    });
    // textChanged also reports a text set by code, such as one from the spin box, which textEdited
    // does not. Text that is no number reads as 0 here, and the range is checked when the page is
    // left.
    connect(width, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (GetActiveAnalysisView())
            m_WorkingDefinition.FZeroWidth = t.left(32).toInt();
    });
    connect(k, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!GetActiveAnalysisView())
            return;
        // The old value is kept because several texts can mean the same number: going from "16" to
        // "016" refreshes the readouts but does not classify the contours again.
        const int before = m_nGlissandoConstant;
        m_nGlissandoConstant = t.left(32).toInt();
        ShowSelectionDeltas();
        // The contours' types depend on the glissando threshold: a new K classifies them again.
        if (m_nGlissandoConstant != before)
            if (IAnnotationPageLink* annotation = Link<IAnnotationPageLink>())
                annotation->ReclassifyAllContours();
    });
    connect(c, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!GetActiveAnalysisView())
            return;
        m_nIntensityCoefficient = t.left(32).toInt();
        ShowSelectionDeltas();
    });
    connect(m_adjustSlider, &QSlider::valueChanged, this, [this](int v) {
        CWaveView* layers = GetActiveLayerView();
        // In section mode the adjustment is held at 0 by ApplySectionMode, so a change of this
        // slider must not overwrite it.
        if (m_bSectionMode || !layers || !GetActiveAnalysisView())
            return;
        layers->m_nAlignPercent = v;
        findChild<QLabel*>(IdName(IDC_ADJUST_TEXT))->setText(QStringLiteral("Adjust = %1 %").arg(v));
    });
    // A drag changes only the section's text. The display moves once at the end, through
    // sliderReleased, and not for each position passed on the way.
    connect(m_sectionSlider, &QSlider::sliderMoved, this, [this](int v) { SetSectionText(v); });
    // Keys and clicks on the groove change the value without holding the handle, so they have no
    // release to wait for and act at once. During a drag isSliderDown is true and this does
    // nothing.
    connect(m_sectionSlider, &QSlider::valueChanged, this, [this](int v) {
        if (!m_sectionSlider->isSliderDown())
            OnSectionSliderReleased(v);
    });
    connect(m_sectionSlider, &QSlider::sliderReleased, this,
            [this] { OnSectionSliderReleased(m_sectionSlider->value()); });

    // The list: a click shows the row's span, a right click edits its name, a heading sorts.
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        m_nEditItem = m_list->indexOfTopLevelItem(item);
        if (m_nEditItem < 0)
            return;
        const HighlightColumns row = RowColumns(m_nEditItem);
        // With Transfer on, the click also loads the definition of the row's name into the
        // controls. When no definition has that name the index is negative and ShowDefinition
        // falls back to the working definition.
        if (Check(IDC_TRANSFER)->isChecked())
            ShowDefinition(FindDefinition(m_Definitions, row[HL_NAME]));
        // The list shows channels counted from 1 while the view takes them from 0, so "2" becomes
        // 1. Any other text gives channel 0.
        if (CWaveView* layers = GetActiveLayerView())
            layers->GoToListEntry(ReadHighlightSeconds(row[HL_START]), ReadHighlightSeconds(row[HL_END]),
                                  row[HL_CHANNEL] == u"2" ? 1 : 0);
    });
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QTreeWidgetItem* item = m_list->itemAt(pos);
        if (!item)
            return;
        m_list->setCurrentItem(item);
        m_nEditItem = m_list->indexOfTopLevelItem(item);
        // Kept so that the itemChanged handler can put the name back if the edit leaves it empty.
        // FillHighlightList passes over highlights without a name, so an empty one would vanish
        // from the list at the next fill.
        m_strLabelBeforeEdit = item->text(HL_NAME);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        m_list->editItem(item, HL_NAME);
    });
    connect(m_list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // Rows are not editable by default, so the flag marks a row whose name is being edited.
        // Rows being filled and changes in other columns must not write the list back to the
        // document.
        if (m_bFilling || column != HL_NAME || !(item->flags() & Qt::ItemIsEditable))
            return;
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        if (item->text(HL_NAME).isEmpty()) {
            // Putting the old name back is itself a change of the item. The blocker keeps it from
            // entering this handler again.
            const QSignalBlocker block(m_list);
            item->setText(HL_NAME, m_strLabelBeforeEdit);
        }
        // The document follows the new name at once, so that a data file saved now holds it.
        StoreHighlightList();
        if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
            doc->SetModifiedFlag();
    });
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortHighlightList(column); });
}

// ---------------------------------------------------------------------------------------------
// Entering and leaving

bool CPageMarker::DoDataExchange(bool save)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    // The label list is the page's palette: it goes when the page is left, and entering the page
    // shows it again over the analysis pane.
    const auto hideLabelList = [this] {
        if (m_pLabelList)
            m_pLabelList->hide();
    };
    if (!doc || !view || !m_list) {
        if (save)
            hideLabelList();
        return true;
    }
    // Writes the value only when the text is a whole number within the limits, both limits
    // included. For the width, "16" is taken while "17", "0" and an empty text are refused and
    // leave the member alone.
    const auto ranged = [this](int id, int low, int high, int& value) {
        bool ok = false;
        const int v = Edit(id)->text().trimmed().toInt(&ok);
        if (!ok || v < low || v > high) {
            qv::QvMessageBox(QStringLiteral("Please enter an integer between %1 and %2.").arg(low).arg(high));
            Edit(id)->setFocus();
            return false;
        }
        value = v;
        return true;
    };
    if (save) {
        // The checks run from left to right and stop at the first refusal, so one message appears
        // at a time. Nothing is stored in the document until all three have passed.
        if (!ranged(IDC_WIDTH, 1, 16, m_WorkingDefinition.FZeroWidth) ||
            !ranged(IDC_K, 5, 50, m_nGlissandoConstant) || !ranged(IDC_COEFFICIENT, 0, 5, m_nIntensityCoefficient))
            return false;
        StoreHighlightList();
        m_nNameIndex = m_cbNames->currentIndex();
        hideLabelList();
        return true;
    }
    Edit(IDC_WIDTH)->setText(QString::number(m_WorkingDefinition.FZeroWidth));
    Edit(IDC_K)->setText(QString::number(m_nGlissandoConstant));
    Edit(IDC_COEFFICIENT)->setText(QString::number(m_nIntensityCoefficient));
    for (const Feature& f : kFeatures)
        Check(f.box)->setChecked(m_WorkingDefinition.*f.on);
    Check(IDC_DOTTED)->setChecked(m_WorkingDefinition.DottedOn);
    Check(IDC_LIMIT)->setChecked(m_bSectionMode);
    ApplySectionMode();
    if (CWaveView* layers = GetActiveLayerView()) {
        // The slider only has to show what the view already holds, so its handler is kept quiet
        // and the text beside it is set here.
        const QSignalBlocker block(m_adjustSlider);
        m_adjustSlider->setValue(layers->m_nAlignPercent);
        findChild<QLabel*>(IdName(IDC_ADJUST_TEXT))
            ->setText(QStringLiteral("Adjust = %1 %").arg(layers->m_nAlignPercent));
    }
    // Columns 0 to 4 a third of the list wide, the colour and style columns a half.
    const int listWidth = std::max(300, m_list->viewport()->width());
    // The width is taken as at least 300, so a viewport of 240 pixels gives columns of 99 and 150
    // and the list scrolls sideways instead of squeezing its text.
    for (int col = 0; col < kHighlightColumnCount; ++col)
        m_list->setColumnWidth(col, col <= HL_WIDTH ? listWidth / 3 - 1 : listWidth / 2);
    FillHighlightList();
    // Comes after the fill, which may already have added the name "LIMIT" to the box from the
    // document's highlights.
    EnsureLimitDefinition();
    if (!m_bSectionMode) {
        ShowLabelList();
        // The index is limited because names may have gone since it was saved, and it is -1 when
        // the box had no current entry. The upper limit is at least 0, since the delete methods
        // keep one name in the box.
        m_cbNames->setCurrentIndex(std::clamp(m_nNameIndex, 0, m_cbNames->count() - 1));
        SelectHighlightName();
    } else {
        // ApplySectionMode above built the sections from the rows as they were before the fill, so
        // they are built again from the new ones. The fill has also put back the section
        // remembered in m_nHighlightSection.
        FillSectionCombo();
        if (m_nCurrentSection >= 0 && size_t(m_nCurrentSection) < m_Sections.size())
            ShowSection(m_nCurrentSection);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Rows

QTreeWidgetItem* CPageMarker::NewRow(const HighlightColumns& columns, const HIGHLIGHTEXTRA& extra)
{
    auto* item = new QTreeWidgetItem;
    for (int col = 0; col < kHighlightColumnCount; ++col) {
        item->setText(col, columns[size_t(col)]);
        item->setTextAlignment(col, Qt::AlignCenter);
    }
    item->setData(HL_NAME, kExtraRole, QVariant::fromValue(extra));
    return item;
}

// A row that does not exist gives default fields, so a caller need not test the index first.
HIGHLIGHTEXTRA CPageMarker::RowExtra(int row) const
{
    QTreeWidgetItem* item = m_list ? m_list->topLevelItem(row) : nullptr;
    return item ? item->data(HL_NAME, kExtraRole).value<HIGHLIGHTEXTRA>() : HIGHLIGHTEXTRA();
}

int CPageMarker::RowCount() const
{
    return m_list ? m_list->topLevelItemCount() : 0;
}

HighlightColumns CPageMarker::RowColumns(int row) const
{
    HighlightColumns c;
    if (QTreeWidgetItem* item = m_list ? m_list->topLevelItem(row) : nullptr)
        for (int col = 0; col < kHighlightColumnCount; ++col)
            c[size_t(col)] = item->text(col);
    return c;
}

// The row index of the selection, or -1 when nothing is selected or the list has not been made.
// The list allows one selected row, so taking the first is enough.
int CPageMarker::SelectedRow() const
{
    if (!m_list)
        return -1;
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.front());
}

void CPageMarker::SelectRow(int row)
{
    if (QTreeWidgetItem* item = m_list->topLevelItem(row)) {
        m_list->clearSelection();
        m_list->setCurrentItem(item);
        item->setSelected(true);
        m_list->scrollToItem(item);
    }
}

// ---------------------------------------------------------------------------------------------
// The document and the list

void CPageMarker::FillHighlightList()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !m_list)
        return;
    const CAudioBuffer& audio = doc->m_audio;
    // While this is set the itemChanged handler returns at once, so a half-filled list cannot
    // overwrite the document's highlights.
    m_bFilling = true;
    m_list->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(qsizetype(audio.m_highlights.size()));
    for (const HIGHLIGHT& h : audio.m_highlights) {
        if (h.Name.isEmpty())
            continue;
        // MatchFixedString ignores case, so "Vowel" and "vowel" count as one name and only the
        // first gets into the box.
        if (m_cbNames->findText(h.Name, Qt::MatchFixedString) < 0)
            m_cbNames->addItem(h.Name);
        rows.push_back(NewRow(HighlightToColumns(h, audio.m_nSampleRate, audio.m_nChannels), HighlightExtra(h)));
    }
    m_list->addTopLevelItems(rows);
    m_bFilling = false;
    if (!rows.isEmpty())
        m_list->scrollToItem(rows.back());
    // Takes back the section that StoreHighlightList or the step buttons last remembered.
    // PrepareSectionsFromOutside has to save its own value around this call.
    m_nCurrentSection = m_nHighlightSection;
}

// Rebuilds the document's highlights from the rows alone. A highlight that the fill passed over
// for its empty name has no row and so is not written back.
void CPageMarker::StoreHighlightList()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !m_list)
        return;
    CAudioBuffer& audio = doc->m_audio;
    std::vector<HIGHLIGHT> stored;
    stored.reserve(size_t(RowCount()));
    for (int r = 0; r < RowCount(); ++r)
        stored.push_back(ColumnsToHighlight(RowColumns(r), RowExtra(r), audio.m_nSampleRate, audio.m_nChannels));
    // The rows may stand in any order the user sorted them into, but the document gets them by
    // start time.
    SortHighlightsByStart(stored);
    audio.m_highlights = std::move(stored);
    // Must follow the move, so that it works on the new highlights and not on those just replaced.
    audio.CollectLimitHighlights();
    m_nHighlightSection = m_nCurrentSection;
}

// Does nothing before the controls exist. A page made later fills its list from the document when
// it is entered.
void CPageMarker::HighlightsLoaded()
{
    if (!m_list)
        return;
    UpdateDefinitionTable();
    FillHighlightList();
    RefreshLabelListIfShown();
}

// Replaces the whole definition table with one rebuilt from the names in the box and the
// document's highlights. With the Update box off, or a document without highlights, the present
// table stays as it is.
void CPageMarker::UpdateDefinitionTable()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!m_bUpdateDefinitions || !doc || doc->m_audio.m_highlights.empty() || !m_cbNames)
        return;
    QStringList names;
    for (int i = 0; i < m_cbNames->count(); ++i)
        names << m_cbNames->itemText(i);
    m_Definitions = RebuildDefinitionTable(names, doc->m_audio.m_highlights);
    m_cbNames->setCurrentIndex(0);
}

void CPageMarker::FillSectionCombo()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !m_list)
        return;
    // The remembered section may belong to a longer list, so it is limited before the slider and
    // its text use it.
    m_nCurrentSection = std::min(m_nCurrentSection, RowCount());
    std::vector<HighlightRowSpan> spans;
    for (int r = 0; r < RowCount(); ++r) {
        const HighlightColumns c = RowColumns(r);
        spans.push_back({c[HL_NAME], c[HL_START], c[HL_END]});
    }
    m_Sections = BuildSections(spans, doc->m_audio.m_nSampleRate);
    // setRange and setValue can both send valueChanged, which would move the display. Refreshing
    // the slider must not do that, so it is blocked for the rest of the method.
    const QSignalBlocker block(m_sectionSlider);
    // The slider counts from 0: three sections give the range 0 to 2. With none, the inner value
    // is -1 and max turns it into the single position 0.
    m_sectionSlider->setRange(0, std::max(0, int(m_Sections.size()) - 1));
    m_sectionSlider->setTickInterval(1);
    SetSectionText(m_nCurrentSection);
    m_sectionSlider->setValue(m_nCurrentSection);
}

// ---------------------------------------------------------------------------------------------
// Names and definitions

void CPageMarker::SelectHighlightName()
{
    m_nNameIndex = m_cbNames->currentIndex();
    m_strName = m_cbNames->currentText();
    const int i = FindDefinition(m_Definitions, m_strName);
    if (i >= 0)
        ShowDefinition(i);
}

// A negative index shows the working definition, and one beyond the end does nothing. With an
// analysis view active, setting the width text also runs the edit's handler, so the working
// definition takes over this width. The boxes are set by code and send no clicked, so the working
// flags stay unchanged.
void CPageMarker::ShowDefinition(int i)
{
    if (i >= int(m_Definitions.size()))
        return;
    m_ShownDefinition = i < 0 ? m_WorkingDefinition : m_Definitions[size_t(i)];
    Edit(IDC_WIDTH)->setText(QString::number(uint32_t(m_ShownDefinition.FZeroWidth)));
    for (const Feature& f : kFeatures) {
        const bool on = m_ShownDefinition.*f.on;
        Check(f.box)->setChecked(on);
        if (on)
            ShowSwatchColor(f.swatch, m_ShownDefinition.*f.color);
    }
    Check(IDC_DOTTED)->setChecked(m_ShownDefinition.DottedOn);
}

void CPageMarker::AddName()
{
    const QString text = m_cbNames->currentText();
    if (m_cbNames->findText(text, Qt::MatchFixedString) < 0)
        m_cbNames->addItem(text);
}

void CPageMarker::DeleteName()
{
    // One entry is kept, so the box is never emptied and index 0 stays valid.
    if (m_cbNames->count() > 1) {
        m_cbNames->removeItem(m_cbNames->currentIndex());
        m_cbNames->setCurrentIndex(0);
    }
}

// Stores a copy of the working look under the name in the box, adding the name if it is new. Later
// changes to the working definition do not reach the copy.
void CPageMarker::AddDefinition()
{
    const QString text = m_cbNames->currentText();
    if (text.isEmpty())
        return;
    if (m_cbNames->findText(text, Qt::MatchFixedString) < 0) {
        m_cbNames->addItem(text);
        m_cbNames->setCurrentIndex(m_cbNames->count() - 1);
    }
    m_WorkingDefinition.Name = text;
    m_Definitions.push_back(m_WorkingDefinition);
    ShowLabelList();
    SelectHighlightName();
}

void CPageMarker::DeleteDefinition()
{
    // Read before the entry is removed, because the box shows another name afterwards and the
    // wrong definition would be looked up.
    const QString text = m_cbNames->currentText();
    if (m_cbNames->count() > 1) {
        m_cbNames->removeItem(m_cbNames->currentIndex());
        m_cbNames->setCurrentIndex(0);
    }
    if (m_Definitions.size() > 1) {
        const int i = FindDefinition(m_Definitions, text);
        if (i >= 0)
            m_Definitions.erase(m_Definitions.begin() + i);
    }
    ShowLabelList();
    SelectHighlightName();
}

// AddDefinition copies m_WorkingDefinition, so the flags are put there for the moment and the
// user's look is kept aside and restored at the end. The colours are not touched, so a new "LIMIT"
// gets the working background colour.
void CPageMarker::EnsureLimitDefinition()
{
    // The "LIMIT" definition, drawn only as a background, is kept once: entering the page again does
    // not add another.
    const HIGHLIGHT keep = m_WorkingDefinition;
    m_WorkingDefinition.FZeroOn = m_WorkingDefinition.IntensityOn = 0;
    m_WorkingDefinition.WaveOn = m_WorkingDefinition.SpectroOn = 0;
    m_WorkingDefinition.BackgroundOn = 1;
    if (FindDefinition(m_Definitions, QStringLiteral("LIMIT")) < 0) {
        // AddDefinition takes its name from the box's text, so the name goes there first.
        m_cbNames->setEditText(QStringLiteral("LIMIT"));
        AddDefinition();
    } else {
        if (m_cbNames->findText(QStringLiteral("LIMIT"), Qt::MatchFixedString) < 0)
            m_cbNames->addItem(QStringLiteral("LIMIT"));
        ShowLabelList();
        SelectHighlightName();
    }
    m_WorkingDefinition = keep;
}

void CPageMarker::OnFeatureClicked(int id)
{
    for (const Feature& f : kFeatures) {
        if (f.box != id)
            continue;
        QCheckBox* box = Check(id);
        // With Shift held the click picks a colour instead of switching the feature. The box has
        // already toggled itself when clicked arrives, so its old state is put back from the
        // working flag.
        if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
            box->setChecked(m_WorkingDefinition.*f.on);
            std::optional<COLORREF> chosen;
            if (Chooser()) {
                chosen = Chooser()(m_WorkingDefinition.*f.color);
            } else {
                const QColor c = QColorDialog::getColor(ToQColor(m_WorkingDefinition.*f.color), this);
                // A cancelled dialog gives an invalid colour. chosen then stays empty and the
                // working colour is kept.
                if (c.isValid())
                    chosen = Rgb(c.red(), c.green(), c.blue());
            }
            if (chosen)
                m_WorkingDefinition.*f.color = *chosen;
        } else {
            m_WorkingDefinition.*f.on = box->isChecked() ? 1 : 0;
        }
        PaintSwatches();
    }
}

void CPageMarker::ShowSwatchColor(int id, COLORREF colour)
{
    auto* swatch = findChild<QLabel*>(IdName(id));
    if (!swatch)
        return;
    // A new style sheet lays the page out and paints it again, so it is set only when the colour
    // shown changes; otherwise the page's paint would schedule the next one without end.
    const QString style = QStringLiteral("background-color: %1;").arg(ToQColor(colour).name());
    if (swatch->styleSheet() != style)
        swatch->setStyleSheet(style);
}

void CPageMarker::PaintSwatches()
{
    for (const Feature& f : kFeatures)
        ShowSwatchColor(f.swatch, m_WorkingDefinition.*f.color);
}

void CPageMarker::paintEvent(QPaintEvent* event)
{
    // The swatches show the working colours (those the next highlight takes); a swatch whose colour
    // is already shown is left alone.
    if (GetActiveAnalysisView() && m_list)
        PaintSwatches();
    CSetupPage::paintEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Sections and stepping

void CPageMarker::ApplySectionMode()
{
    if (!m_list)
        return;
    if (m_bSectionMode) {
        FillSectionCombo();
        if (CWaveView* layers = GetActiveLayerView())
            layers->m_nAlignPercent = 0;
    }
    m_sectionSlider->setEnabled(m_bSectionMode);
    findChild<QLabel*>(IdName(IDC_SECTION_TEXT))->setEnabled(m_bSectionMode);
    m_adjustSlider->setEnabled(!m_bSectionMode);
    findChild<QLabel*>(IdName(IDC_ADJUST_TEXT))->setEnabled(!m_bSectionMode);
}

void CPageMarker::SetSectionText(int section)
{
    findChild<QLabel*>(IdName(IDC_SECTION_TEXT))->setText(QStringLiteral("Section %1 ").arg(section + 1));
}

// Sets the range that PlaySelectedHighlight plays in section mode as well as the display. An index
// outside m_Sections changes neither, so an empty table needs no test by the callers.
void CPageMarker::ShowSection(int section)
{
    if (section < 0 || size_t(section) >= m_Sections.size())
        return;
    m_nSectionStart = m_Sections[size_t(section)].First;
    m_nSectionEnd = m_Sections[size_t(section)].Last;
    if (CWaveView* layers = GetActiveLayerView())
        layers->SetDisplayRange(m_nSectionStart, m_nSectionEnd);
}

void CPageMarker::PrepareSectionsFromOutside()
{
    // Another page asks: the list is made and, while this page is not in front, filled from the
    // document's highlights (what it held when the page was left was stored back then).
    EnsureCreated();
    if (CSetupPage::Active() != this) {
        // FillHighlightList puts m_nCurrentSection back to the last remembered section. Without
        // this copy a step from another page would start there each time and not from where the
        // previous step ended.
        const int current = m_nCurrentSection;
        FillHighlightList();
        m_nCurrentSection = current;
    }
    FillSectionCombo();
}

// Returns the number of sections. Callers from other pages need it before GoToSection, which
// checks its index against the table as last built and does not rebuild it.
int CPageMarker::RebuildSections()
{
    PrepareSectionsFromOutside();
    return int(m_Sections.size());
}

void CPageMarker::GoToSection(int section)
{
    if (!m_sectionSlider || !GetActiveQuavelonDoc() || !GetActiveLayerView() || !GetActiveAnalysisView())
        return;
    // The section already shown is skipped, so a repeated call does not set the display range
    // again and undo a zoom made since.
    if (section < 0 || size_t(section) >= m_Sections.size() || section == m_nCurrentSection)
        return;
    m_nCurrentSection = section;
    SetSectionText(m_nCurrentSection);
    // Without the blocker the slider's valueChanged would show the section once more through
    // OnSectionSliderReleased.
    const QSignalBlocker block(m_sectionSlider);
    m_sectionSlider->setValue(m_nCurrentSection);
    ShowSection(m_nCurrentSection);
}

void CPageMarker::StepSection(int delta)
{
    // Stepping from another page turns LIMIT mode on, as the page's own buttons do with its box.
    PrepareSectionsFromOutside();
    if (!m_sectionSlider)
        return;
    if (!m_bSectionMode) {
        m_bSectionMode = 1;
        // setChecked does not send clicked, so the handler of the box does not run. That is why
        // the mode flag is set and ApplySectionMode called here.
        if (QCheckBox* limit = Check(IDC_LIMIT))
            limit->setChecked(true);
        ApplySectionMode();
    }
    if (m_Sections.empty() && delta > 0)
        return;
    // Steps past either end stay at the end: with four sections, at section 3, a step of +1 gives
    // 4 and is held to 3. The inner max keeps the upper limit from falling to -1, below the lower
    // one, when there are no sections.
    m_nCurrentSection = std::clamp(m_nCurrentSection + delta, 0, std::max(0, int(m_Sections.size()) - 1));
    SetSectionText(m_nCurrentSection);
    const QSignalBlocker block(m_sectionSlider);
    m_sectionSlider->setValue(m_nCurrentSection);
    ShowSection(m_nCurrentSection);
}

// Also serves changes made without a drag, by keys or by a click beside the handle. Outside
// section mode it does nothing.
void CPageMarker::OnSectionSliderReleased(int position)
{
    if (!m_bSectionMode || !GetActiveQuavelonDoc() || !GetActiveLayerView() || !GetActiveAnalysisView())
        return;
    if (position >= 0)
        m_nCurrentSection = position;
    SetSectionText(m_nCurrentSection);
    ShowSection(m_nCurrentSection);
}

// Steps back one section in section mode, otherwise one row. It stops at the first, and in list
// mode nothing happens unless a row below the first is selected.
void CPageMarker::OnPrevious()
{
    if (m_bSectionMode) {
        // The sections are built anew at each press, because rows may have been added, deleted or
        // renamed since the last one.
        FillSectionCombo();
        if (m_Sections.empty() || m_nCurrentSection == -1)
            return;
        m_nCurrentSection = std::max(0, m_nCurrentSection - 1);
        SetSectionText(m_nCurrentSection);
        const QSignalBlocker block(m_sectionSlider);
        m_sectionSlider->setValue(m_nCurrentSection);
        ShowSection(m_nCurrentSection);
    } else {
        const int row = SelectedRow();
        if (row > 0) {
            SelectRow(row - 1);
            const HighlightColumns c = RowColumns(row - 1);
            if (CWaveView* layers = GetActiveLayerView())
                layers->GoToListEntry(ReadHighlightSeconds(c[HL_START]), ReadHighlightSeconds(c[HL_END]),
                                      c[HL_CHANNEL] == u"2" ? 1 : 0);
        }
    }
    // Remembers the section for the next FillHighlightList, which would otherwise fall back to an
    // older one.
    m_nHighlightSection = m_nCurrentSection;
}

void CPageMarker::OnNext()
{
    if (m_bSectionMode) {
        FillSectionCombo();
        // Stops at the last section: of three, index 2 is the last, so a press there returns. This
        // also covers a current index that has become too large because rows were deleted.
        if (m_Sections.empty() || m_nCurrentSection >= int(m_Sections.size()) - 1)
            return;
        ++m_nCurrentSection;
        SetSectionText(m_nCurrentSection);
        const QSignalBlocker block(m_sectionSlider);
        m_sectionSlider->setValue(m_nCurrentSection);
        ShowSection(m_nCurrentSection);
    } else {
        const int row = SelectedRow();
        if (row >= 0 && row + 1 < RowCount()) {
            SelectRow(row + 1);
            const HighlightColumns c = RowColumns(row + 1);
            if (CWaveView* layers = GetActiveLayerView())
                layers->GoToListEntry(ReadHighlightSeconds(c[HL_START]), ReadHighlightSeconds(c[HL_END]),
                                      c[HL_CHANNEL] == u"2" ? 1 : 0);
        }
    }
    m_nHighlightSection = m_nCurrentSection;
}

void CPageMarker::PlaySelectedHighlight()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    auto* play = Link<IPlaybackLink>();
    if (!doc || !play)
        return;
    // Plays the range that ShowSection last set, whatever row is selected in the list.
    if (m_bSectionMode) {
        play->PlayRange(doc, uint32_t(std::max(0, m_nSectionStart)), uint32_t(std::max(0, m_nSectionEnd)));
        return;
    }
    const int row = SelectedRow();
    if (row < 0)
        return;
    const HighlightColumns c = RowColumns(row);
    const uint32_t rate = doc->m_audio.m_nSampleRate;
    // The list holds times in seconds, so they are turned into sample positions with the
    // document's rate. A negative position is raised to 0 before the cast, since -1 as a uint32_t
    // would be 4294967295.
    play->PlayRange(doc, uint32_t(std::max(0, HighlightSecondsToIndex(ReadHighlightSeconds(c[HL_START]), rate))),
                    uint32_t(std::max(0, HighlightSecondsToIndex(ReadHighlightSeconds(c[HL_END]), rate))));
}

// Sorts by name, start or end; other headings do nothing. Only the rows move, and the document's
// highlights keep their own order.
void CPageMarker::SortHighlightList(int column)
{
    if (column != HL_NAME && column != HL_START && column != HL_END)
        return;
    std::vector<HighlightColumns> rows;
    for (int r = 0; r < RowCount(); ++r)
        rows.push_back(RowColumns(r));
    const std::vector<int> order = SortedRowOrder(rows, column);
    QList<QTreeWidgetItem*> items;
    // takeTopLevelItem hands the item over without deleting it, so the rows belong to this method
    // until they are added back. Moving the items themselves keeps the hidden data that a row
    // rebuilt from its columns would lose.
    while (m_list->topLevelItemCount())
        items.push_back(m_list->takeTopLevelItem(0));
    QList<QTreeWidgetItem*> sorted;
    // order lists old row numbers in their new sequence: {2, 0, 1} puts the old third row first.
    // It must name each row exactly once, since a row left out would be neither shown nor deleted.
    for (int i : order)
        sorted.push_back(items[i]);
    m_list->addTopLevelItems(sorted);
    m_nEditItem = -1;
}

// ---------------------------------------------------------------------------------------------
// The frame's move and size

void CPageMarker::OnFrameMoved(bool ctrlHeld)
{
    if (ctrlHeld)
        SaveLabelListPosition();
    else
        MoveLabelListWithFrame(false);
}

// Limits the list's box to the height left below its top edge, less 120 for what follows it, but
// to no less than 60. With height 700 and top 400 that is 180; with height 500 the sum is -20 and
// 60 is used.
void CPageMarker::OnFrameResized(int height)
{
    CSetupPage::OnFrameResized(height);
    if (!m_list)
        return;
    auto* frame = findChild<QWidget*>(IdName(IDC_PRINT_FRAME));
    if (!frame)
        return;
    // Measured from the page and not from the direct parent, because height is the page's own
    // measure and the two are subtracted.
    const int top = frame->mapTo(this, QPoint(0, 0)).y();
    frame->setMaximumHeight(std::max(60, height - top - 120));
}
