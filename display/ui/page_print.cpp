/*
 * Stores the choices made on the print page in the PrintSettings of the active analysis pane, and
 * hands printing and image saving to free functions that take that pane. OnInitDialog builds the
 * controls and connects them so that an edit is stored at once. DoDataExchange works the other
 * way: it fills the controls from the settings with m_bLoading raised, so that filling is not
 * taken for editing. The pane is looked up again for each command, so the page keeps no pointer to
 * it. The print commands try a static replacement action first and call the dialog functions when
 * that slot is empty.
 */
#include "display/ui/page_print.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/audio_buffer.h"
#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/scroll_page.h"
#include "app/ui/show_controls.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "display/ui/pane_printing.h"
#include "display/ui/screen_image_export.h"
#include "platform/message_box.h"
#include "platform/profile.h"

namespace {
// A function-local static is built on first use, so an action can be set before a page exists, and
// every page shares it. An empty std::function tests false, which is how callers detect that no
// replacement is set.
CPagePrint::PrintAction& PrintActionSlot()
{
    static CPagePrint::PrintAction action;
    return action;
}
CPagePrint::PrintAction& PreviewActionSlot()
{
    static CPagePrint::PrintAction action;
    return action;
}
CPagePrint::PrintAction& FilePrintActionSlot()
{
    static CPagePrint::PrintAction action;
    return action;
}
// The name carries the number, not the enumerator: IDC_PRINT gives "IDC_1294". Button and Spin
// search by this name, so two controls of the same widget type must not share a number on this
// page.
QString IdName(int id)
{
    return QStringLiteral("IDC_%1").arg(id);
}
} // namespace

CPagePrint::CPagePrint(QWidget* parent)
    : CSetupPage(PAGE_PRINT, QStringLiteral("Print"), QStringLiteral("print"), QStringLiteral("PagePrint"),
                 parent)
{
}

CPagePrint::~CPagePrint() = default;

void CPagePrint::SetPrintAction(PrintAction action)
{
    PrintActionSlot() = std::move(action);
}

void CPagePrint::SetPreviewAction(PrintAction action)
{
    PreviewActionSlot() = std::move(action);
}

void CPagePrint::SetFilePrintAction(PrintAction action)
{
    FilePrintActionSlot() = std::move(action);
}

// Static, so it works without the page having been created; without an active analysis pane the
// command does nothing.
void CPagePrint::OnFilePrintCommand()
{
    CQuavelonView* view = GetActiveAnalysisView();
    if (!view)
        return;
    if (FilePrintActionSlot())
        FilePrintActionSlot()(*view);
    else
        OnFilePrint(*view);
}

void CPagePrint::OnPrintPreviewCommand()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    // The page is activated before its Print button is looked up, because the button can be found
    // only once the page's controls exist. This also happens when there is no analysis pane, in
    // which case the page is shown and no preview runs.
    frame->SetActivePage(PAGE_PRINT);
    CQuavelonView* view = GetActiveAnalysisView();
    if (!view)
        return;
    auto* page = frame->GetPageAs<CPagePrint>(PAGE_PRINT);
    // The page may be absent or not yet created; print is then null and the preview still runs,
    // just without a button to disable.
    QAbstractButton* print = page && page->IsCreated() ? page->Button(IDC_PRINT) : nullptr;
    if (print)
        print->setEnabled(false);
    if (PreviewActionSlot())
        PreviewActionSlot()(*view);
    else
        OnPrintPreview(*view);
    // The end of the print enables the button again.
    if (print)
        print->setEnabled(true);
}

// Folds or unfolds the option groups and turns the toggle's arrow to match. The toggle and the
// frame are found by their object names, so both must have been built; OnInitDialog therefore
// calls this last.
void CPagePrint::ShowOptions(bool show)
{
    m_bShowOptions = show ? 1 : 0;
    QWidget* toggle = findChild<QWidget*>(IdName(IDC_SHOW_OPTIONS));
    ShowControlsInFrame(this, IDC_OPTIONS_FRAME, IDC_SHOW_OPTIONS, show, FoldArrowIcon(toggle, show));
}

// Gives null before OnInitDialog has built the controls, and also for an id that belongs to
// another kind of widget, such as a spin box. Callers that use the result unchecked rely on the
// page being created and on the id being a button's.
QAbstractButton* CPagePrint::Button(int id) const
{
    return findChild<QAbstractButton*>(IdName(id));
}

QSpinBox* CPagePrint::Spin(int id) const
{
    return findChild<QSpinBox*>(IdName(id));
}

// Builds all controls first and connects the settings handlers afterwards, so that setting the
// initial ranges stores nothing. The radio groups listen to idClicked, which only a user's click
// emits, and need no loading guard; valueChanged, toggled and textChanged also fire on changes
// made from code, so their handlers check m_bLoading.
void CPagePrint::OnInitDialog()
{
    // The options are taller than a short sheet: they scroll rather than squeeze.
    QWidget* content = ScrollingPageContent(this);
    auto* top = new QVBoxLayout(content);
    const auto radio = [this](QButtonGroup* group, int id, const char* caption) {
        auto* b = new QRadioButton(QString::fromUtf8(caption));
        b->setObjectName(IdName(id));
        // The group id equals the control id, so a handler can get the option's value by
        // subtracting the id of the group's first button.
        group->addButton(b, id);
        return b;
    };
    const auto spin = [this](int id, int lo, int hi, const QString& tip = QString()) {
        auto* s = new QSpinBox;
        s->setObjectName(IdName(id));
        s->setRange(lo, hi);
        s->setToolTip(tip);
        return s;
    };
    const auto check = [](int id, const char* caption) {
        auto* c = new QCheckBox(QString::fromUtf8(caption));
        c->setObjectName(IdName(id));
        return c;
    };

    // What is printed.
    auto* scopeBox = new QGroupBox(QStringLiteral("Print"));
    auto* scopeGrid = new QGridLayout(scopeBox);
    auto* scope = new QButtonGroup(this);
    scopeGrid->addWidget(radio(scope, IDC_ALL, "All buffer"), 0, 0);
    scopeGrid->addWidget(radio(scope, IDC_LAYER, "Layer selection"), 0, 1);
    scopeGrid->addWidget(radio(scope, IDC_HIGHLIGHTED, "Highlighted"), 1, 0);
    scopeGrid->addWidget(radio(scope, IDC_SCREEN, "Screen"), 1, 1);
    m_layers = new QComboBox;
    m_layers->setObjectName(IdName(IDC_LAYER_COMBO));
    m_layers->setToolTip(QStringLiteral("Select layer"));
    scopeGrid->addWidget(new QLabel(QStringLiteral("Layer")), 2, 0);
    scopeGrid->addWidget(m_layers, 2, 1);
    scopeGrid->addWidget(new QLabel(QStringLiteral("Start [s]")), 3, 0);
    // Start and End get only provisional ranges here; DoDataExchange widens them to the length of
    // the sound.
    scopeGrid->addWidget(spin(IDC_START, 0, 0), 3, 1);
    scopeGrid->addWidget(new QLabel(QStringLiteral("End [s]")), 4, 0);
    scopeGrid->addWidget(spin(IDC_END, 0, 1), 4, 1);
    scopeGrid->addWidget(new QLabel(QStringLiteral("Image duration [ms]")), 5, 0);
    scopeGrid->addWidget(spin(IDC_DURATION, 1, 1000), 5, 1);
    top->addWidget(scopeBox);
    Button(IDC_ALL)->setToolTip(QStringLiteral("Print all"));
    Button(IDC_SCREEN)->setToolTip(QStringLiteral("Print screen"));
    Button(IDC_LAYER)->setToolTip(QStringLiteral("Print segments on layer"));
    // The four scope ids are consecutive, so the subtraction gives 0 for the whole buffer, 1 for
    // the layer selection, 2 for the highlights and 3 for the screen, the cases OnScope expects.
    connect(scope, &QButtonGroup::idClicked, this, [this](int id) { OnScope(id - IDC_ALL); });

    // The options below fold behind their toggle; the page remembers whether they are shown.
    auto* optionsToggle = new QToolButton;
    optionsToggle->setObjectName(IdName(IDC_SHOW_OPTIONS));
    optionsToggle->setText(QStringLiteral("Options"));
    optionsToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    optionsToggle->setAutoRaise(true);
    optionsToggle->setToolTip(QStringLiteral("Show or hide the page, channel and header options"));
    top->addWidget(optionsToggle);
    auto* options = new QWidget;
    options->setObjectName(IdName(IDC_OPTIONS_FRAME));
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    top->addWidget(options);
    connect(optionsToggle, &QToolButton::clicked, this, [this] { ShowOptions(!m_bShowOptions); });

    // Pictures on the page.
    auto* pageBox = new QGroupBox(QStringLiteral("Page"));
    auto* pageGrid = new QGridLayout(pageBox);
    auto* orientation = new QButtonGroup(this);
    pageGrid->addWidget(radio(orientation, IDC_PORTRAIT, "Portrait"), 0, 0);
    pageGrid->addWidget(radio(orientation, IDC_LANDSCAPE, "Landscape"), 0, 1);
    auto* alignH = new QButtonGroup(this);
    pageGrid->addWidget(radio(alignH, IDC_ALIGN_LEFT, "Left"), 1, 0);
    pageGrid->addWidget(radio(alignH, IDC_ALIGN_CENTER, "Center"), 1, 1);
    pageGrid->addWidget(radio(alignH, IDC_ALIGN_RIGHT, "Right"), 1, 2);
    auto* alignV = new QButtonGroup(this);
    pageGrid->addWidget(radio(alignV, IDC_ALIGN_UP, "Up"), 2, 0);
    pageGrid->addWidget(radio(alignV, IDC_ALIGN_MID, "Mid"), 2, 1);
    pageGrid->addWidget(radio(alignV, IDC_ALIGN_DOWN, "Down"), 2, 2);
    pageGrid->addWidget(new QLabel(QStringLiteral("Image/Page")), 3, 0);
    pageGrid->addWidget(spin(IDC_ROWS, 1, 1000), 3, 1, 1, 2);
    pageGrid->addWidget(new QLabel(QStringLiteral("Width %")), 4, 0);
    pageGrid->addWidget(spin(IDC_WIDTH_PERCENT, 1, 100, QStringLiteral("% image horizontal dimension")), 4, 1, 1, 2);
    pageGrid->addWidget(new QLabel(QStringLiteral("Height %")), 5, 0);
    pageGrid->addWidget(spin(IDC_HEIGHT_PERCENT, 1, 100, QStringLiteral("% image vertical dimension")), 5, 1, 1, 2);
    optionsLayout->addWidget(pageBox);

    // Channel and what the pictures show.
    auto* showBox = new QGroupBox(QStringLiteral("Show"));
    auto* showGrid = new QGridLayout(showBox);
    auto* channel = new QButtonGroup(this);
    showGrid->addWidget(radio(channel, IDC_LEFT_CHANNEL, "Left"), 0, 0);
    showGrid->addWidget(radio(channel, IDC_RIGHT_CHANNEL, "Right"), 0, 1);
    showGrid->addWidget(check(IDC_SHOW_SCREEN, "Screen"), 1, 0);
    showGrid->addWidget(check(IDC_SHOW_WAVE, "Wave"), 1, 1);
    showGrid->addWidget(check(IDC_SHOW_TEXT, "Text"), 2, 0);
    showGrid->addWidget(check(IDC_INVERT, "Invert bitmap"), 2, 1);
    optionsLayout->addWidget(showBox);

    auto* textBox = new QGroupBox(QStringLiteral("Header and footer"));
    auto* textGrid = new QVBoxLayout(textBox);
    m_header = new QLineEdit;
    m_header->setObjectName(IdName(IDC_HEADER));
    m_header->setToolTip(QStringLiteral("Page header text"));
    m_footer = new QLineEdit;
    m_footer->setObjectName(IdName(IDC_FOOTER));
    m_footer->setToolTip(QStringLiteral("Page footer text"));
    textGrid->addWidget(m_header);
    textGrid->addWidget(m_footer);
    optionsLayout->addWidget(textBox);

    auto* buttons = new QHBoxLayout;
    const auto push = [this, buttons](int id, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption));
        b->setObjectName(IdName(id));
        b->setToolTip(QString::fromUtf8(caption));
        // Four buttons share the narrow sheet's width instead of widening it past its scroll area.
        b->setMinimumWidth(50);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* preview = push(IDC_PREVIEW, "Preview");
    QPushButton* print = push(IDC_PRINT, "Print");
    QPushButton* setup = push(IDC_SETUP, "Setup");
    QPushButton* abort = push(IDC_ABORT, "Abort");
    top->addLayout(buttons);
    top->addStretch(1);

    // Each control writes its option at once.
    const auto state = []() -> PrintSettings* {
        // Evaluated at each signal, not once at connection, so an edit goes to the pane that is
        // active at that moment. Null means no pane, and the edit is then dropped.
        CQuavelonView* view = GetActiveAnalysisView();
        return view ? &PanePrintState(*view).s : nullptr;
    };
    connect(channel, &QButtonGroup::idClicked, this, [state](int id) {
        if (PrintSettings* s = state())
            s->PrintChannel = id - IDC_LEFT_CHANNEL;
    });
    connect(orientation, &QButtonGroup::idClicked, this, [state](int id) {
        if (PrintSettings* s = state())
            s->PrintOrientation = id - IDC_PORTRAIT;
    });
    connect(alignH, &QButtonGroup::idClicked, this, [state](int id) {
        // The ids do not follow the order on the page: right is 1404 and center 1405, so a
        // subtraction would swap them. The mapping is spelled out to store 0 left, 1 center, 2
        // right; the vertical ids are consecutive and can be subtracted.
        if (PrintSettings* s = state())
            s->PrintAlignH = id == IDC_ALIGN_LEFT ? 0 : id == IDC_ALIGN_CENTER ? 1 : 2;
    });
    connect(alignV, &QButtonGroup::idClicked, this, [state](int id) {
        if (PrintSettings* s = state())
            s->PrintAlignV = id - IDC_ALIGN_UP;
    });
    // The pointer to member lets one handler serve several int options. The m_bLoading test keeps
    // values that DoDataExchange writes into the boxes from being stored again as edits.
    const auto bindSpin = [this, state](int id, int PrintSettings::*member) {
        connect(Spin(id), &QSpinBox::valueChanged, this, [this, state, member](int v) {
            if (PrintSettings* s = state(); s && !m_bLoading)
                s->*member = v;
        });
    };
    bindSpin(IDC_ROWS, &PrintSettings::RowsPerPage);
    bindSpin(IDC_WIDTH_PERCENT, &PrintSettings::ImageWidthPercent);
    bindSpin(IDC_HEIGHT_PERCENT, &PrintSettings::ImageHeightPercent);
    const auto bindCheck = [this, state](int id, int PrintSettings::*member) {
        connect(Button(id), &QAbstractButton::toggled, this, [this, state, member](bool on) {
            if (PrintSettings* s = state(); s && !m_bLoading)
                s->*member = on ? 1 : 0;
        });
    };
    bindCheck(IDC_SHOW_SCREEN, &PrintSettings::PrintUpper);
    bindCheck(IDC_SHOW_WAVE, &PrintSettings::PrintWave);
    bindCheck(IDC_SHOW_TEXT, &PrintSettings::PrintLower);
    // The invert box is kept in the Printing field, and DoDataExchange reads it back from there.
    bindCheck(IDC_INVERT, &PrintSettings::Printing);
    connect(m_header, &QLineEdit::textChanged, this, [this, state](const QString& t) {
        if (PrintSettings* s = state(); s && !m_bLoading)
            s->PrintHeader = t;
    });
    connect(m_footer, &QLineEdit::textChanged, this, [this, state](const QString& t) {
        if (PrintSettings* s = state(); s && !m_bLoading)
            s->PrintFooter = t;
    });
    // Both boxes share one handler because start and end are corrected as a pair.
    connect(Spin(IDC_START), &QSpinBox::valueChanged, this, [this] { OnStartEndChanged(); });
    connect(Spin(IDC_END), &QSpinBox::valueChanged, this, [this] { OnStartEndChanged(); });
    connect(Spin(IDC_DURATION), &QSpinBox::valueChanged, this, [this](int ms) {
        CWaveView* layers = GetActiveLayerView();
        CQuavelonDoc* doc = GetActiveQuavelonDoc();
        if (m_bLoading || !layers || !doc)
            return;
        // Converts milliseconds to samples, so 500 ms at 44100 Hz gives 22050. The product is
        // taken in 64 bits because 100000 ms at that rate would already exceed 32 bits.
        layers->SetShownWidth(uint32_t(int64_t(ms) * doc->m_audio.m_nSampleRate / 1000));
    });
    connect(m_layers, &QComboBox::currentIndexChanged, this, [this, state](int index) {
        // Clearing the list reports index -1, which is not a choice; the loading test also keeps a
        // refill of the list from replacing the remembered layer.
        if (m_bLoading || index < 0)
            return;
        m_nSelectedLayer = index;
        if (PrintSettings* s = state())
            s->PrintLayer = index;
    });

    connect(print, &QPushButton::clicked, this, [print] {
        CQuavelonView* view = GetActiveAnalysisView();
        if (!view)
            return;
        // The button stays disabled until the call returns, so a click handled while printing runs
        // cannot start a second print.
        print->setEnabled(false);
        if (PrintActionSlot())
            PrintActionSlot()(*view);
        else
            OnPrintPages(*view);
        print->setEnabled(true);
    });
    connect(preview, &QPushButton::clicked, this, [] {
        CQuavelonView* view = GetActiveAnalysisView();
        if (!view)
            return;
        if (PreviewActionSlot())
            PreviewActionSlot()(*view);
        else
            OnPrintPreview(*view);
    });
    connect(setup, &QPushButton::clicked, this, [] {
        if (CQuavelonView* view = GetActiveAnalysisView())
            OnPageSetup(*view);
    });
    connect(abort, &QPushButton::clicked, this, [] {
        if (CQuavelonView* view = GetActiveAnalysisView())
            AbortPrinting(*view);
    });

    // Without a stored value the default of 1 leaves the options unfolded.
    m_bShowOptions = qv::Profile::GetInt(QStringLiteral("Print"), QStringLiteral("Screen"), 1) != 0;
    ShowOptions(m_bShowOptions);
}

// Switches the controls that only the layer scope uses; scope 2 does not call this and leaves the
// layer list as it was.
void CPagePrint::EnableRangeControls(bool on)
{
    Spin(IDC_START)->setEnabled(on);
    Spin(IDC_END)->setEnabled(on);
    m_layers->setEnabled(on);
}

// Turns a scope into the sample range, row count and flags in the pane's settings. It runs on a
// click and also from DoDataExchange with 3, so it has to update the radio button and the row box
// itself.
void CPagePrint::OnScope(int scope)
{
    CQuavelonView* view = GetActiveAnalysisView();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!view || !doc)
        return;
    PrintSettings& s = PanePrintState(*view).s;
    s.PrintScope = scope;
    // All three flags are cleared first, so at most one is set afterwards. Scope 2 sets none and
    // is told apart by PrintScope alone.
    s.PrintScreenOnly = s.PrintWholeSound = s.PrintLayerSegments = 0;
    const uint32_t rate = doc->m_audio.m_nSampleRate;
    switch (scope) {
    case 0:
        s.PrintBegin = 0;
        s.PrintEnd = doc->m_audio.m_nValidFrames;
        // 1000 is also the upper limit of the row box, so the box can show the value without
        // cutting it.
        s.RowsPerPage = 1000;
        s.PrintWholeSound = 1;
        EnableRangeControls(false);
        break;
    case 1:
        s.PrintStartSeconds = Spin(IDC_START)->value();
        s.PrintEndSeconds = Spin(IDC_END)->value();
        // Seconds become sample positions: 2 s at 44100 Hz is 88200. The multiplication is done in
        // 64 bits before narrowing.
        s.PrintBegin = uint32_t(int64_t(s.PrintStartSeconds) * rate);
        s.PrintEnd = uint32_t(int64_t(s.PrintEndSeconds) * rate);
        s.RowsPerPage = 1000;
        s.PrintLayerSegments = 1;
        EnableRangeControls(true);
        break;
    case 2:
        // Scope 2 keeps the sample range and row count of the earlier scope; only the time boxes
        // are disabled.
        Spin(IDC_START)->setEnabled(false);
        Spin(IDC_END)->setEnabled(false);
        break;
    default: {
        int b = 0, e = 0;
        view->GetDisplayRange(b, e);
        // A negative bound is raised to 0 before the cast, since -1 would otherwise wrap to
        // 4294967295.
        s.PrintBegin = uint32_t(std::max(0, b));
        s.PrintEnd = uint32_t(std::max(0, e));
        s.RowsPerPage = 1;
        s.PrintScreenOnly = 1;
        EnableRangeControls(false);
        break;
    }
    }
    // Needed when the scope is set from code. Checking a button does not emit idClicked, so
    // OnScope is not entered again.
    if (QAbstractButton* b = Button(IDC_ALL + scope))
        b->setChecked(true);
    // The former flag is restored instead of being cleared, so a caller that is itself loading
    // stays guarded.
    const bool loading = m_bLoading;
    m_bLoading = true;
    Spin(IDC_ROWS)->setValue(s.RowsPerPage);
    m_bLoading = loading;
}

// Passes the two boxes through CorrectPrintSeconds, stores the resulting pair and shows it again.
void CPagePrint::OnStartEndChanged()
{
    CQuavelonView* view = GetActiveAnalysisView();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (m_bLoading || !view || !doc)
        return;
    // Whole seconds, rounded down: 110250 frames at 44100 Hz give 2. The lower bound of 1 avoids a
    // division by zero when no rate is set.
    const int duration = int(doc->m_audio.m_nValidFrames / std::max<uint32_t>(1, doc->m_audio.m_nSampleRate));
    const auto [start, end] = CorrectPrintSeconds(Spin(IDC_START)->value(), Spin(IDC_END)->value(), duration);
    PrintSettings& s = PanePrintState(*view).s;
    s.PrintStartSeconds = start;
    s.PrintEndSeconds = end;
    // Without the flag each setValue that changes a box would call this handler again with only
    // one of the two values updated. It was false on entry, as the test above returns otherwise,
    // so it can simply be cleared afterwards.
    m_bLoading = true;
    Spin(IDC_START)->setValue(start);
    Spin(IDC_END)->setValue(end);
    m_bLoading = false;
}

// Only displays the duration: the loading flag stops the box's handler from passing the value back
// to SetShownWidth, where rounding to milliseconds could change the shown width.
void CPagePrint::ShowDuration(uint32_t samples)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !IsCreated())
        return;
    const bool loading = m_bLoading;
    m_bLoading = true;
    // For example 22050 samples at 44100 Hz show as 500. In 32 bits the product would overflow
    // above 4294967 samples, about 97 s at that rate.
    Spin(IDC_DURATION)->setValue(int(uint64_t(samples) * 1000 / std::max<uint32_t>(1, doc->m_audio.m_nSampleRate)));
    m_bLoading = loading;
}

// Loads the controls from the active pane's settings; it does nothing unless an analysis pane, a
// document and a layer pane all exist. The closing OnScope(3) replaces the scope, range and row
// count loaded before it.
bool CPagePrint::DoDataExchange(bool save)
{
    CQuavelonView* view = GetActiveAnalysisView();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* layers = GetActiveLayerView();
    if (save || !view || !doc || !layers)
        return true; // every control stores its option when it changes
    PrintSettings& s = PanePrintState(*view).s;
    m_bLoading = true;
    const bool stereo = doc->m_audio.m_nChannels > 1;
    // A mono sound offers no choice, so both channel buttons are disabled while one still shows as
    // checked.
    Button(IDC_LEFT_CHANNEL)->setEnabled(stereo);
    Button(IDC_RIGHT_CHANNEL)->setEnabled(stereo);
    if (QAbstractButton* b = Button(s.PrintChannel ? IDC_RIGHT_CHANNEL : IDC_LEFT_CHANNEL))
        b->setChecked(true);
    if (QAbstractButton* b = Button(s.PrintOrientation == 0 ? IDC_PORTRAIT : IDC_LANDSCAPE))
        b->setChecked(true);
    Button(s.PrintAlignH == 0 ? IDC_ALIGN_LEFT : s.PrintAlignH == 1 ? IDC_ALIGN_CENTER : IDC_ALIGN_RIGHT)->setChecked(true);
    // The clamp keeps the id within the three existing buttons; for any other value Button would
    // return null and the call would fail.
    Button(IDC_ALIGN_UP + std::clamp(s.PrintAlignV, 0, 2))->setChecked(true);
    const uint32_t rate = std::max<uint32_t>(1, doc->m_audio.m_nSampleRate);
    const int duration = int(doc->m_audio.m_nValidFrames / rate);
    // Ranges must be set before values, because setValue cuts to the current range and Start is
    // built with 0 to 0. End may go one second further since duration is rounded down: a 2.5 s
    // sound gives 2, and End reaches 3 to cover the rest.
    Spin(IDC_START)->setRange(0, duration);
    Spin(IDC_END)->setRange(0, duration + 1);
    Spin(IDC_START)->setValue(s.PrintStartSeconds);
    Spin(IDC_END)->setValue(s.PrintEndSeconds);
    Spin(IDC_ROWS)->setValue(s.RowsPerPage);
    Spin(IDC_WIDTH_PERCENT)->setValue(s.ImageWidthPercent);
    Spin(IDC_HEIGHT_PERCENT)->setValue(s.ImageHeightPercent);
    Button(IDC_SHOW_SCREEN)->setChecked(s.PrintUpper);
    Button(IDC_SHOW_WAVE)->setChecked(s.PrintWave);
    Button(IDC_SHOW_TEXT)->setChecked(s.PrintLower);
    Button(IDC_INVERT)->setChecked(s.Printing);
    // The limit is twice the sound's length in milliseconds, so 10 s allow 20000. The upper clamp
    // keeps a very long sound within int.
    Spin(IDC_DURATION)->setRange(1, int(std::clamp<int64_t>(int64_t(1000) * std::max(1, duration) * 2, 1000, 1 << 30)));
    Spin(IDC_DURATION)->setValue(int(uint64_t(layers->m_nShownWidth) * 1000 / rate));

    m_layers->clear();
    // Rows without a layer return a negative number and are skipped, so list positions count only
    // the rows that have one.
    for (int row = 0; row < CWaveView::LAYER_BUTTONS; ++row) {
        const int layer = layers->LayerOfRow(row);
        if (layer >= 0)
            m_layers->addItem(layers->m_layerShortNames[size_t(layer)]);
    }
    // A shorter list moves the selection to its last entry, and an empty one gives -1, no
    // selection. m_nSelectedLayer itself keeps its value because the handler is silent while
    // loading.
    m_layers->setCurrentIndex(std::min(m_nSelectedLayer, m_layers->count() - 1));

    // The default goes into the pane's settings, so its date and time stay those of the first
    // load, not of the printing. A footer the user has emptied is filled again at the next load.
    // The C locale gives English day and month names whatever the system language.
    if (s.PrintFooter.isEmpty())
        s.PrintFooter = QStringLiteral("Quavelux - V. 1.0  -  ") +
                        QLocale::c().toString(QDateTime::currentDateTime(),
                                              QStringLiteral("dddd, MMMM dd, yyyy 'time' hh'h' mm'm' ss's'"));
    // The title comes from the split frame, so without one the header stays empty.
    if (s.PrintHeader.isEmpty() && layers->GetSplitFrame())
        s.PrintHeader = DefaultPrintHeader(layers->GetSplitFrame()->windowTitle());
    m_footer->setText(s.PrintFooter);
    m_header->setText(s.PrintHeader);
    // A text longer than its field shows from its beginning (the name, the day), not its end.
    m_footer->setCursorPosition(0);
    m_header->setCursorPosition(0);
    m_bLoading = false;
    ShowOptions(m_bShowOptions);
    // Entering the page always starts from the shown screen.
    OnScope(3);
    return true;
}

bool CPagePrint::SaveScreenImage(const QString& name, int format)
{
    CQuavelonView* view = GetActiveAnalysisView();
    // The leading :: selects the free function; the bare name would find this member instead.
    // Without an active pane the result is false and nothing is written.
    return view && ::SaveScreenImage(*view, name, format);
}

bool CPagePrint::SaveImageWithSound(const QString& base, int format, bool withSound)
{
    CQuavelonView* view = GetActiveAnalysisView();
    return view && ::SaveImageWithSound(*view, base, format, withSound);
}

bool CPagePrint::SaveSpectroAreaImage(const QString& name, int format)
{
    CQuavelonView* view = GetActiveAnalysisView();
    return view && ::SaveSpectroAreaImage(*view, name, format);
}

bool CPagePrint::SaveShownRangeImage(bool askName)
{
    CQuavelonView* view = GetActiveAnalysisView();
    // The data file and the sound go with the image only from the Annotation page.
    const bool withSound = GetMainFrame() && GetMainFrame()->GetActivePageIndex() == PAGE_ANNOTATION;
    // The format is the shared one set through SetImageFormat, whereas the methods above take
    // theirs as an argument.
    return view && ::SaveShownRangeImage(*view, ScreenImageFormat(), askName, withSound);
}

bool CPagePrint::SaveSpectroAreaImageAs(bool region)
{
    CQuavelonView* view = GetActiveAnalysisView();
    if (!view)
        return false;
    // With region set, the picture already held by the view is saved; otherwise the spectrogram
    // area is captured now.
    return SaveImageAs(region ? view->m_regionCapture : CaptureSpectroAreaImage(*view), ScreenImageFormat());
}

void CPagePrint::SetImageFormat(int format)
{
    // ScreenImageFormat returns a reference, so this assignment changes the value that the later
    // saves read. Numbers outside 0 to 3 are moved to the nearest end: 7 becomes 3.
    ScreenImageFormat() = std::clamp(format, 0, 3);
}

int CPagePrint::ImageFormat() const
{
    return ScreenImageFormat();
}
