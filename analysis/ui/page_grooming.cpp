/*
 * Builds the Grooming page and keeps its controls, the active document's audio buffer and the
 * analysis pane in step. The settings live in the audio buffer: sliders and spin boxes are
 * registered as rows with functions that read and write it. A slider move goes through
 * OnSliderMoved, which stores the value, captures the settings, measures the comb frame again and,
 * once the slider is not held, recomputes the Fo. LoadControls carries values the other way, with
 * m_bLoading set so that the handlers don't write them back. It must run before ApplyFftOrder
 * whenever the buffer was changed elsewhere, because ApplyFftOrder takes the frame size from the
 * slider.
 */
#include "analysis/ui/page_grooming.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/audio_buffer_segmentation.h"
#include "analysis/transforms.h"
#include "analysis/ui/page_fzero.h"
#include "analysis/ui/page_grooming_draw.h"
#include "app/time_format.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "app/ui/show_controls.h"
#include "platform/profile.h"
#include "synthesis/speech_text_link.h"

namespace {

// Builds a control's object name from its number, so 1113 gives "IDC_1113".
QString Id(int id)
{
    return QStringLiteral("IDC_%1").arg(id);
}

// The comb colour of the spectrum bars (magenta); outside [GenMinHarm, GenMaxHarm] the value shifted
// right by one bit.
constexpr QRgb kCombColour = 0xFF00FF;

// Captions of the switches of the band-pass part, with their control ids.
constexpr struct {
    // The array order is shared with the enum below and with the states array in LoadControls; a
    // new switch has to take the same place in all three.
    int id;
    const char* caption;
} kSwitches[7] = {{1105, "Enable"}, {1108, "Smooth"},   {1109, "Segment"},  {1110, "Channel"},
                  {1111, "Parabola"}, {1112, "Gauss"}, {2209, "Diff I BP"}};
enum { kEnable, kSmooth, kSegment, kChannel, kParabola, kGauss, kDiffIBP };

// Upper limit of the band sliders in Hz. The floor of 500 keeps it from falling below the maximum
// slider's lower end, which std::clamp in MoveBandMaximum needs: its low bound must not exceed its
// high bound.
int BandCap(const CAudioBuffer& a)
{
    return std::max(500, BandSliderCap(a.m_nSampleRate));
}

// Asks the platform for the keys held at this moment instead of relying on the state of the last
// event Qt delivered.
bool CtrlHeld()
{
    return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
}

} // namespace

// No control is created here; the member pointers are filled by OnInitDialog, which is why several
// methods test them before use.
CPageGrooming::CPageGrooming(QWidget* parent)
    : CSetupPage(PAGE_GROOMING, QStringLiteral("Grooming"), QStringLiteral("grooming"),
                 QStringLiteral("PageGrooming"), parent)
{
}

CPageGrooming::~CPageGrooming() = default;

// Creates a slider with caption and readout, places them in the grid and registers them as a row
// of m_sliders. An inverted row works with position = base - value: with base 100 and range 0 to
// 100, the value 30 sits at position 70. The get, set and text functions handle values, not
// positions. The optional moved callback runs after the new value has been stored.
QSlider* CPageGrooming::AddSlider(QGridLayout* grid, int row, int column, int id, const QString& label,
                                  Qt::Orientation o, int minimum, int maximum, int tick, bool inverted, int base,
                                  std::function<int(const CAudioBuffer&)> get,
                                  std::function<void(CAudioBuffer&, int)> set,
                                  std::function<QString(const CAudioBuffer&, int)> text, std::function<void()> moved)
{
    auto* slider = new QSlider(o, this);
    slider->setObjectName(Id(id));
    // An inverted slider's positions run from base - maximum (top) to base - minimum.
    if (inverted)
        slider->setRange(base - maximum, base - minimum);
    else
        slider->setRange(minimum, maximum);
    // A tick of 0 leaves the slider without marks.
    if (tick > 0) {
        slider->setTickInterval(tick);
        slider->setTickPosition(o == Qt::Vertical ? QSlider::TicksRight : QSlider::TicksBelow);
    }
    auto* readout = new QLabel(this);
    readout->setMinimumWidth(o == Qt::Vertical ? 44 : 110);
    auto* caption = new QLabel(label, this);
    if (o == Qt::Vertical) {
        if (inverted)
            slider->setInvertedAppearance(true); // the largest value at the top
        slider->setMinimumHeight(110);
        // A vertical slider fills three rows of one column, so the caller must leave the two rows
        // below free; a horizontal one fills one row across three columns.
        grid->addWidget(caption, row, column, Qt::AlignHCenter);
        grid->addWidget(slider, row + 1, column, Qt::AlignHCenter);
        grid->addWidget(readout, row + 2, column, Qt::AlignHCenter);
    } else {
        grid->addWidget(caption, row, column);
        grid->addWidget(slider, row, column + 1);
        grid->addWidget(readout, row, column + 2);
    }
    // The handler keeps the row's index, not its address, because later push_back calls may move
    // the vector's storage. Rows must therefore never be removed or reordered once they are
    // connected.
    const size_t index = m_sliders.size();
    m_sliders.push_back({slider, readout, inverted, base, std::move(get), std::move(set), std::move(text), {}});
    // The order matters: OnSliderMoved writes the buffer first, so moved sees the new value. While
    // the controls are being loaded neither has any effect.
    connect(slider, &QSlider::valueChanged, this, [this, index, moved](int position) {
        OnSliderMoved(index, position);
        if (moved && !m_bLoading)
            moved();
    });
    // During a drag only the stored value and the comb frame follow the slider; the Fo computation
    // waits for the release.
    connect(slider, &QSlider::sliderReleased, this, &CPageGrooming::Recompute);
    return slider;
}

// The spin box counterpart of AddSlider. A change is only stored in the buffer; a control that
// needs a recomputation, such as the passes spin, connects a second handler of its own.
QSpinBox* CPageGrooming::AddSpin(QGridLayout* grid, int row, int id, const QString& label, int minimum,
                                 int maximum, int step, std::function<int(const CAudioBuffer&)> get,
                                 std::function<void(CAudioBuffer&, int)> set)
{
    auto* spin = new QSpinBox(this);
    spin->setObjectName(Id(id));
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    grid->addWidget(new QLabel(label, this), row, 0);
    grid->addWidget(spin, row, 1);
    // As with the sliders, the index stays valid when the vector grows, while a pointer to the row
    // would not.
    const size_t index = m_spins.size();
    m_spins.push_back({spin, std::move(get), std::move(set)});
    connect(spin, &QSpinBox::valueChanged, this, [this, index](int value) {
        if (m_bLoading)
            return;
        CQuavelonDoc* doc = GetActiveQuavelonDoc();
        if (!doc)
            return;
        const SpinRow& row = m_spins[index];
        // A typed value is brought into the control's range before it is stored, so no zero width
        // or step reaches the analysis.
        row.set(doc->m_audio, std::clamp(value, row.spin->minimum(), row.spin->maximum()));
    });
    return spin;
}

// Creates all the controls once and sets the page's starting state. Values from the document come
// later, through DoDataExchange.
void CPageGrooming::OnInitDialog()
{
    m_nZoom = 100;
    m_nOffset = 0;
    m_bAll = true;
    m_nLockedWidth = 500;
    m_bLockFreq = false;
    // Any nonzero stored value counts as open, so m_nSelectionOpen is 0 or 1.
    m_nSelectionOpen = qv::Profile::GetInt(QStringLiteral("Grooming"), QStringLiteral("Selection"), 0) ? 1 : 0;

    auto* page = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_pFourier = new QRadioButton(QStringLiteral("Fourier"), this);
    m_pFourier->setObjectName(Id(1794));
    m_pFourier->setToolTip(QStringLiteral("Select Fourier analysis to retain harmonics"));
    auto* brush = new QPushButton(QStringLiteral("Brush"), this);
    brush->setObjectName(Id(1328));
    m_pAll = new QCheckBox(QStringLiteral("All"), this);
    m_pAll->setObjectName(Id(2087));
    m_pAll->setToolTip(QStringLiteral("Apply the settings to the whole sound and recompute the Fo"));
    auto* defaults = new QPushButton(QStringLiteral("Default"), this);
    defaults->setObjectName(Id(1327));
    defaults->setToolTip(QStringLiteral("Restore default values"));
    top->addWidget(m_pFourier);
    top->addWidget(brush);
    top->addWidget(m_pAll);
    top->addStretch(1);
    top->addWidget(defaults);
    page->addLayout(top);

    m_pToggle = new QToolButton(this);
    m_pToggle->setObjectName(Id(2600));
    m_pToggle->setText(QStringLiteral("Fourier harmonics selection parameters \n(Comb and brush)"));
    m_pToggle->setCheckable(true);
    m_pToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    page->addWidget(m_pToggle);
    m_pGroup = new QWidget(this);
    m_pGroup->setObjectName(Id(2601));
    page->addWidget(m_pGroup);
    auto* groupLayout = new QVBoxLayout(m_pGroup);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    BuildSelectionGroup(groupLayout);

    // These controls must exist although they are hidden: LoadControls, ShowCreak and
    // DoDataExchange write to many of them without testing the pointers.
    auto* hidden = new QWidget(this);
    hidden->setObjectName(QStringLiteral("groomingHiddenPart"));
    auto* hiddenLayout = new QVBoxLayout(hidden);
    BuildHiddenPart(hiddenLayout);
    page->addWidget(hidden);
    hidden->hide(); // the page never shows these controls
    page->addStretch(1);

    // The clicked signal comes from the user's action and not from setChecked, so LoadControls can
    // set these buttons without starting their handlers.
    connect(m_pFourier, &QRadioButton::clicked, this, [this] { OnRetainMethod(0); });
    connect(brush, &QPushButton::clicked, this, &CPageGrooming::OnBrush);
    connect(m_pAll, &QCheckBox::clicked, this, &CPageGrooming::SetAll);
    connect(defaults, &QPushButton::clicked, this, &CPageGrooming::OnDefault);
    connect(m_pToggle, &QToolButton::toggled, this, &CPageGrooming::SetGroupOpen);
    // setChecked emits toggled only when the state changes. A group that starts closed would get
    // no signal from it, so SetGroupOpen is also called directly to bring the frame and the arrow
    // into line.
    m_pToggle->setChecked(m_nSelectionOpen != 0);
    SetGroupOpen(m_nSelectionOpen != 0);
}

// Fills the part that folds under the toggle: frame size, window, harmonic selection sliders and
// the comb panel. AddSlider appends to m_sliders, so each use of m_sliders.back() here has to
// follow its own AddSlider call directly.
void CPageGrooming::BuildSelectionGroup(QVBoxLayout* layout)
{
    using A = CAudioBuffer;
    // Frame size and its resolutions.
    auto* sizeGrid = new QGridLayout;
    // The slider holds the base-2 logarithm of the frame size, so an order of 9 reads 1 << 9 = 512
    // samples. The setter goes through SetProcessFrameOrder, the same call ApplyFftOrder makes.
    m_pOrder = AddSlider(
        sizeGrid, 0, 0, 1113, QStringLiteral("Frame size"), Qt::Horizontal, kGroomingMinOrder, kGroomingMaxOrder, 1,
        false, 0, [](const A& a) { return int(a.m_nFrameSizeLog2); },
        [](A& a, int v) { SetProcessFrameOrder(a, v); },
        [](const A&, int v) { return QStringLiteral("%1 Samples").arg(1 << v); });
    m_pOrder->setToolTip(QStringLiteral("Select comb spectrum bandidth"));
    m_pSamples = m_sliders.back().readout;
    m_pSamples->setObjectName(Id(1114));
    m_pFreqResolution = new QLabel(this);
    m_pFreqResolution->setObjectName(Id(1153));
    m_pTimeResolution = new QLabel(this);
    m_pTimeResolution->setObjectName(Id(1907));
    sizeGrid->addWidget(m_pFreqResolution, 1, 0, 1, 3);
    sizeGrid->addWidget(m_pTimeResolution, 2, 0, 1, 3);
    layout->addLayout(sizeGrid);
    // EnablePickerControls enables these only while RetainMethod is 0.
    m_fourierControls = {m_pOrder, m_pFreqResolution, m_pSamples};

    auto* windowBox = new QGroupBox(QStringLiteral("Window"), this);
    auto* windowLayout = new QHBoxLayout(windowBox);
    m_pWindow = new QComboBox(this);
    m_pWindow->setObjectName(Id(2096));
    // The position of a name in this list is the value stored in ProcessWindowType; OnWindowType
    // accepts 0 to 7.
    for (const char* name : kAnalysisWindowNames)
        m_pWindow->addItem(QString::fromLatin1(name));
    // The painter looks up the active document at every paint, so the panel follows a change of
    // document without keeping a pointer to it.
    m_pPreview = new CGroomingPanel(Id(1491), [this](QPainter& p, const QSize& s) {
        const CQuavelonDoc* doc = GetActiveQuavelonDoc();
        if (!doc) {
            p.fillRect(QRect(QPoint(0, 0), s), Qt::black);
            return;
        }
        PaintWindowPreview(p, s, doc->m_audio.ProcessWindowType, int(doc->m_audio.m_nFrameSize),
                           doc->m_audio.m_nSampleRate);
    }, this);
    m_pPreview->setMinimumSize(140, 60);
    windowLayout->addWidget(m_pWindow, 0, Qt::AlignTop);
    windowLayout->addWidget(m_pPreview, 1);
    auto* test = new QPushButton(QStringLiteral("Test"), this);
    test->setObjectName(Id(1796));
    test->hide();
    connect(test, &QPushButton::clicked, this, &CPageGrooming::OnTest);
    layout->addWidget(windowBox);

    auto* selection = new QGroupBox(QStringLiteral("Harmonic selection"), this);
    auto* grid = new QGridLayout(selection);
    // One row of the table of vertical sliders. The field is a pointer to a member of CFoSettings
    // that is applied to the audio buffer, so CFoSettings has to stay a base of CAudioBuffer.
    struct Vertical {
        int id, readoutId;
        const char* label;
        const char* tip;
        int minimum, maximum, tick, base;
        int CFoSettings::*field;
        const char* unit;
    };
    // All rows are inverted. Where the base equals the maximum the positions run from 0 up: for
    // "S/N" the value 18 is position 0, at the top. "Zero" has base 0 and a symmetric range, so
    // the value 20 is position -20.
    const Vertical verticals[] = {
        {1303, 1304, "Zero", "Adjust comb spectrum zero level", -50, 50, 10, 0, &CFoSettings::ProcessZeroTreshold,
         "%1 dB"},
        {1100, 1103, "Contrast", "Adjust comb spectrum contrast", 0, 100, 10, 100, &CFoSettings::ProcessMultFactor,
         nullptr},
        {1101, 1102, "High", "Adjust comb spectrum high frequency enhancement", 0, 12, 0, 12,
         &CFoSettings::ProcessEnhancement, "%1 dB"},
        {1099, 1104, "Delta", "Adjust comb peak quality in dB", 0, 140, 6, 140, &CFoSettings::ProcessDeltaMax,
         "%1 dB"},
        {147, 1079, "S/N", "Adjust comb S/N ratio in dB", 0, 18, 0, 18, &CFoSettings::SNRatio, "%1 dB"},
    };
    for (int i = 0; i < 5; ++i) {
        const Vertical& v = verticals[i];
        // The field and the unit are copied out of the table because the functions that capture
        // them outlive this local array.
        const auto field = v.field;
        // A null unit marks the contrast row, whose value 35 is shown as 3.5.
        const QString unit = v.unit ? QString::fromLatin1(v.unit) : QString();
        QSlider* s = AddSlider(
            grid, 0, i, v.id, QString::fromLatin1(v.label), Qt::Vertical, v.minimum, v.maximum, v.tick, true, v.base,
            [field](const A& a) { return a.*field; }, [field](A& a, int value) { a.*field = value; },
            [unit](const A&, int value) {
                // The contrast is shown in tenths.
                return unit.isEmpty() ? QStringLiteral("%1.%2 ").arg(value / 10).arg(value % 10) : unit.arg(value);
            });
        s->setToolTip(QString::fromLatin1(v.tip));
        m_sliders.back().readout->setObjectName(Id(v.readoutId));
    }
    auto* harmGrid = new QGridLayout;
    QSlider* fmin = AddSlider(
        harmGrid, 0, 0, 150, QStringLiteral("Min"), Qt::Horizontal, 0, 500, 50, false, 0,
        [](const A& a) { return a.GenMinHarm; }, [](A& a, int v) { a.GenMinHarm = v; },
        [](const A&, int v) { return QStringLiteral("Fmin: %1.Hz").arg(v); });
    fmin->setToolTip(QStringLiteral("Adjust comb  minimum frequency"));
    m_sliders.back().readout->setObjectName(Id(1080));
    QSlider* fmax = AddSlider(
        harmGrid, 1, 0, 151, QStringLiteral("Max"), Qt::Horizontal, 0, 4000, 500, false, 0,
        [](const A& a) { return a.GenMaxHarm; }, [](A& a, int v) { a.GenMaxHarm = v; },
        [](const A&, int v) { return QStringLiteral("Fmax: %1.Hz").arg(v); });
    fmax->setToolTip(QStringLiteral("Adjust comb  maximum frequency"));
    m_sliders.back().readout->setObjectName(Id(1081));
    // The 4000 Hz given above holds only until LoadControls applies this range, which ends at half
    // the sampling rate: 11025 Hz for 22050 Hz. The floor of 1 keeps the range from being empty at
    // a rate of 0.
    m_sliders.back().range = [](const A& a, int& lo, int& hi) {
        lo = 0;
        hi = std::max<int>(1, int(a.m_nSampleRate / 2));
    };
    // The vertical sliders occupy rows 0 to 2 of this grid, so the frequency limits start at row 3
    // and span the five columns.
    grid->addLayout(harmGrid, 3, 0, 1, 5);
    layout->addWidget(selection);

    // The comb spectrum of one frame: zoom on the left, time below.
    auto* retained = new QGroupBox(QStringLiteral("Comb / Brush retained harmonics"), this);
    auto* rgrid = new QGridLayout(retained);
    m_pComb = new CGroomingPanel(Id(1490), [this](QPainter& p, const QSize& s) { PaintComb(p, s); }, this);
    m_pComb->setMinimumSize(256, 140);
    m_pZoom = new QScrollBar(Qt::Vertical, this);
    m_pZoom->setObjectName(Id(1495));
    // The zoom is a percentage of half the sampling rate; ShowMarker turns it into the frequency
    // at the top of the panel.
    m_pZoom->setRange(10, 100);
    m_pZoom->setSingleStep(5);
    m_pZoom->setPageStep(20);
    m_pZoom->setFixedWidth(10);
    m_pZoom->setToolTip(QStringLiteral("Adjust window frequency range"));
    m_pTime = new QScrollBar(Qt::Horizontal, this);
    m_pTime->setObjectName(Id(1493));
    m_pTime->setSingleStep(16);
    m_pTime->setFixedHeight(10);
    m_pTime->setToolTip(QStringLiteral("Adjust comb spectrum time position"));
    rgrid->addWidget(m_pZoom, 0, 0);
    rgrid->addWidget(m_pComb, 0, 1);
    rgrid->addWidget(m_pTime, 1, 1);
    rgrid->setSpacing(0);
    auto* fields = new QGridLayout;
    // Makes a read-only field under its label; the page writes these fields itself and takes no
    // input from them.
    const auto field = [&](int id, const QString& label, const QString& tip, int column) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(Id(id));
        edit->setReadOnly(true);
        edit->setToolTip(tip);
        edit->setMaximumWidth(90);
        fields->addWidget(new QLabel(label, this), 0, column);
        fields->addWidget(edit, 1, column);
        return edit;
    };
    m_pTimeField = field(1494, QStringLiteral("Time"), QStringLiteral("Time at cursor"), 0);
    m_pFrequencyField = field(1497, QStringLiteral("Frequency"), QString(), 1);
    m_pTopField = field(1496, QStringLiteral("F max"), QStringLiteral("Cross spectrum maximum displayed frequency"), 2);
    fields->setColumnStretch(3, 1);
    rgrid->addLayout(fields, 2, 0, 1, 2);
    rgrid->setVerticalSpacing(4);
    layout->addWidget(retained);

    // The activated signal is sent for a choice by the user only, so setCurrentIndex in
    // LoadControls does not run OnWindowType.
    connect(m_pWindow, &QComboBox::activated, this, &CPageGrooming::OnWindowType);
    connect(m_pZoom, &QScrollBar::valueChanged, this, [this](int zoom) {
        if (m_bLoading)
            return;
        m_nZoom = std::clamp(zoom, 10, 100);
        CaptureSettings();
        ApplyFftOrder();
    });
    // SetFramePosition goes first because it limits the sample to the sound; the time field and
    // the measurement below then both use the limited m_nFramePosition.
    connect(m_pTime, &QScrollBar::valueChanged, this, [this](int position) {
        if (m_bLoading)
            return;
        SetFramePosition(uint32_t(std::max(position, 0)));
        ShowCursorTime(m_nFramePosition);
        CaptureSettings();
        ApplyFftOrder();
    });
}

// Creates the controls of the hidden widget and wires them like the visible ones. Their rows join
// m_sliders and m_spins, so they are loaded and refreshed along with the rest.
void CPageGrooming::BuildHiddenPart(QVBoxLayout* layout)
{
    using A = CAudioBuffer;
    // The all-pole picker.
    auto* prony = new QGridLayout;
    m_pProny = new QRadioButton(QStringLiteral("Prony"), this);
    m_pProny->setObjectName(Id(1795));
    m_pProny->setToolTip(QStringLiteral("Select Prony analysis to retain harmonics"));
    prony->addWidget(m_pProny, 0, 0);
    QSlider* length = AddSlider(
        prony, 1, 0, 1791, QStringLiteral("Window"), Qt::Horizontal, 64, 4096, 64, false, 0,
        [](const A& a) { return a.LpcFrameLength; }, [](A& a, int v) { a.LpcFrameLength = v; },
        [](const A& a, int v) {
            // The product is formed in 64 bits before the division: 1024 samples at 16000 Hz give
            // 64 ms. A rate of 0 shows 0 instead of dividing by it.
            return QStringLiteral("%1 Samples Duration: %2 ms")
                .arg(v)
                .arg(a.m_nSampleRate ? int64_t(v) * 1000 / a.m_nSampleRate : 0);
        });
    length->setToolTip(QStringLiteral("Adjust signal window size"));
    QSlider* order = AddSlider(
        prony, 2, 0, 1792, QStringLiteral("Poles"), Qt::Horizontal, 2, 400, 40, false, 0,
        [](const A& a) { return a.LpcOrder; },
        [](A& a, int v) {
            // The order and its half are written together so that they always agree here; an odd
            // order rounds down, as 41 gives 20.
            a.LpcOrder = v;
            a.LpcHalfOrder = v / 2;
        },
        [](const A&, int v) { return QStringLiteral("Nb harmonics: %1").arg(v / 2); });
    order->setToolTip(QStringLiteral("Adjust number of poles in Prony analysis"));
    QSlider* step = AddSlider(
        prony, 3, 0, 1793, QStringLiteral("Resolution"), Qt::Horizontal, 1, 40, 5, false, 0,
        [](const A& a) { return a.PronyStepHz; }, [](A& a, int v) { a.PronyStepHz = v; },
        [](const A&, int v) { return QStringLiteral("Resolution: %1 Hz").arg(v); });
    step->setToolTip(QStringLiteral("Adjust Prony analysis resolution"));
    m_pronyControls = {length, order, step};
    // Takes the readouts of the three sliders just added, so this loop must run before any further
    // AddSlider call.
    for (size_t i = m_sliders.size() - 3; i < m_sliders.size(); ++i)
        m_pronyControls.push_back(m_sliders[i].readout);
    layout->addLayout(prony);
    connect(m_pProny, &QRadioButton::clicked, this, [this] { OnRetainMethod(1); });

    // Spectrum shaping, tones, brush and retained-harmonics settings.
    auto* edits = new QGridLayout;
    m_pEnhance = new QCheckBox(QStringLiteral("Enhance spec"), this);
    m_pEnhance->setObjectName(Id(1107));
    m_pRemoveTone = new QCheckBox(QStringLiteral("Remove tone"), this);
    m_pRemoveTone->setObjectName(Id(1106));
    edits->addWidget(m_pEnhance, 0, 0);
    edits->addWidget(m_pRemoveTone, 0, 1);
    QSpinBox* toneDelta = AddSpin(edits, 1, 171, QStringLiteral("Tone delta"), 0, 16, 1,
                                  [](const A& a) { return a.m_brush.settings.ToneDelta; },
                                  [](A& a, int v) { a.m_brush.settings.ToneDelta = v; });
    QSpinBox* toneMin = AddSpin(edits, 2, 169, QStringLiteral("Tone duration"), 40, 900, 10,
                                [](const A& a) { return a.m_brush.settings.ToneMinDuration; },
                                [](A& a, int v) { a.m_brush.settings.ToneMinDuration = v; });
    m_toneControls = {toneDelta, toneMin};
    AddSpin(edits, 3, 170, QStringLiteral("Frames"), 1, 7, 1, [](const A& a) { return a.m_brush.settings.BrushNbFrames; },
            [](A& a, int v) { a.m_brush.settings.BrushNbFrames = v; });
    // Changing the interval overwrites the deviation, while a change of the deviation leaves the
    // interval alone.
    m_pInterval = AddSpin(edits, 4, 1984, QStringLiteral("Interval"), 20, 300, 10,
                          [](const A& a) { return a.RetainInterval; },
                          [this](A& a, int v) {
                              // The interval is also the deviation, shown in its edit.
                              a.RetainInterval = v;
                              a.RetainDeviation = std::clamp(v, 1, 300);
                              // The deviation is already in the buffer, so m_bLoading stops the
                              // other spin box from storing it a second time. The earlier flag is
                              // put back instead of false, which keeps the guard of an outer load
                              // in force.
                              const bool loading = std::exchange(m_bLoading, true);
                              m_pDeviation->setValue(a.RetainDeviation);
                              m_bLoading = loading;
                          });
    AddSpin(edits, 5, 1986, QStringLiteral("Tooth width"), 1, 32, 1, [](const A& a) { return a.RetainToothWidth; },
            [](A& a, int v) { a.RetainToothWidth = v; });
    m_pDeviation = AddSpin(edits, 6, 1988, QStringLiteral("Deviation"), 1, 300, 1,
                           [](const A& a) { return a.RetainDeviation; }, [](A& a, int v) { a.RetainDeviation = v; });
    AddSpin(edits, 7, 1990, QStringLiteral("Step"), 1, 20, 1, [](const A& a) { return a.RetainStep; },
            [](A& a, int v) { a.RetainStep = v; });
    QSpinBox* passes = AddSpin(edits, 8, 1905, QStringLiteral("Passes"), 1, 6, 1,
                               [](const A& a) { return a.m_profile.NbPass; }, [](A& a, int v) { a.m_profile.NbPass = v; });
    // This handler is connected after the one in AddSpin and Qt runs slots in the order of
    // connection, so NbPass is already stored when the resolution is shown and the Fo recomputed.
    connect(passes, &QSpinBox::valueChanged, this, [this] {
        if (m_bLoading)
            return;
        ShowResolution();
        Recompute();
    });
    layout->addLayout(edits);
    connect(m_pEnhance, &QCheckBox::clicked, this, &CPageGrooming::OnEnhanceSpectrum);
    connect(m_pRemoveTone, &QCheckBox::clicked, this, &CPageGrooming::OnRemoveTone);

    // Band-pass intensity and segmentation.
    auto* band = new QGroupBox(QStringLiteral("BandPass intensity"), this);
    auto* bgrid = new QGridLayout(band);
    // Four switches to a row: switch 5 goes to row 1, column 1.
    for (int i = 0; i < 7; ++i) {
        m_pSwitch[i] = new QCheckBox(QString::fromLatin1(kSwitches[i].caption), this);
        m_pSwitch[i]->setObjectName(Id(kSwitches[i].id));
        bgrid->addWidget(m_pSwitch[i], 0 + i / 4, i % 4);
    }
    m_pLockFreq = new QCheckBox(QStringLiteral("Lock freq"), this);
    m_pLockFreq->setObjectName(Id(2208));
    bgrid->addWidget(m_pLockFreq, 2, 0);
    auto* sliders = new QGridLayout;
    const auto bandMoved = [this] {
        CaptureSettings();
        ApplyFftOrder();
    };
    // The setter ignores the buffer it is handed and goes through MoveBandMinimum, which writes
    // both band limits of the active document. OnSliderMoved then refreshes every slider, so the
    // other limit follows on screen.
    QSlider* bandMin = AddSlider(
        sliders, 0, 0, 3162, QStringLiteral("Min"), Qt::Horizontal, 100, 9700, 500, false, 0,
        [](const A& a) { return a.m_segmentation.BandPassMinFreq; }, [this](A&, int v) { MoveBandMinimum(v); },
        [](const A&, int v) { return QStringLiteral("Freq min %1 Hz").arg(v); }, bandMoved);
    // The lower limit can rise to 300 Hz below the cap: a cap of 10000 gives 100 to 9700, and the
    // smallest cap of 500 gives 100 to 200.
    m_sliders.back().range = [](const A& a, int& lo, int& hi) {
        lo = 100;
        hi = std::max(100, BandCap(a) - 300);
    };
    QSlider* bandMax = AddSlider(
        sliders, 1, 0, 2161, QStringLiteral("Max"), Qt::Horizontal, 500, 10000, 500, false, 0,
        [](const A& a) { return a.m_segmentation.BandPassMaxFreq; }, [this](A&, int v) { MoveBandMaximum(v); },
        [](const A&, int v) { return QStringLiteral("Freq max %1 Hz").arg(v); }, bandMoved);
    m_sliders.back().range = [](const A& a, int& lo, int& hi) {
        lo = 500;
        hi = BandCap(a);
    };
    // The stored width may differ from the slider's position, because it is rounded and kept at
    // 200 or more; the refresh in OnSliderMoved then moves the slider to the stored value.
    QSlider* width = AddSlider(
        sliders, 2, 0, 2166, QStringLiteral("Width"), Qt::Horizontal, 200, 2000, 100, false, 0,
        [](const A& a) { return a.m_segmentation.settings.ChannelBandWidth; },
        [](A& a, int v) { a.m_segmentation.settings.ChannelBandWidth = std::max(200, RoundBandWidth(v)); },
        [](const A&, int v) { return QStringLiteral("BandWidth %1 Hz").arg(v); });
    QSlider* overlap = AddSlider(
        sliders, 3, 0, 2172, QStringLiteral("Overlap"), Qt::Horizontal, 0, 50, 5, false, 0,
        [](const A& a) { return a.m_segmentation.settings.PercentOverlap; },
        [](A& a, int v) { a.m_segmentation.settings.PercentOverlap = v; },
        [](const A&, int v) { return QStringLiteral("Overlap %1%").arg(v); });
    QSlider* channel = AddSlider(
        sliders, 4, 0, 2168, QStringLiteral("Channel"), Qt::Horizontal, 0, 16, 0, false, 0,
        [](const A& a) { return a.m_segmentation.settings.DisplayedChannel; },
        [](A& a, int v) { a.m_segmentation.settings.DisplayedChannel = v; },
        [](const A&, int v) { return QStringLiteral("Channel %1").arg(v); });
    QSlider* threshold = AddSlider(
        sliders, 5, 0, 2164, QStringLiteral("Treshold"), Qt::Horizontal, 3, 20, 0, false, 0,
        [](const A& a) { return a.m_segmentation.settings.PeakTreshold; },
        [](A& a, int v) { a.m_segmentation.settings.PeakTreshold = v; },
        [](const A&, int v) { return QStringLiteral("Treshold %1 dB").arg(v); });
    QSlider* points = AddSlider(
        sliders, 6, 0, 1115, QStringLiteral("Points"), Qt::Horizontal, 5, 14, 0, false, 0,
        [](const A& a) { return a.LogBandPassNbPoint; }, [](A& a, int v) { SetBandPassPoints(a, v); },
        [](const A& a, int v) {
            // The slider holds a power of two: 10 means 1024 points, or 64 ms at 16000 Hz.
            // Durations under one millisecond are shown as 1, as for 32 points at 44100 Hz.
            const int n = 1 << v;
            return QStringLiteral("%1 Points Window %2 ms")
                .arg(n)
                .arg(std::max<int64_t>(1, a.m_nSampleRate ? int64_t(n) * 1000 / a.m_nSampleRate : 1));
        });
    m_pChannelBand = new QLabel(this);
    m_pChannelBand->setObjectName(Id(2173));
    sliders->addWidget(m_pChannelBand, 7, 0, 1, 3);
    m_pLevelField = new QLineEdit(this);
    m_pLevelField->setObjectName(Id(2162));
    m_pLevelField->setReadOnly(true);
    sliders->addWidget(m_pLevelField, 8, 0);
    bgrid->addLayout(sliders, 3, 0, 1, 4);
    layout->addWidget(band);
    // EnableBandControls switches these together. The Enable switch itself is left out, since
    // otherwise it could not be used to turn the controls on again.
    m_bandControls = {bandMin, bandMax, width, overlap, channel, threshold, points, m_pLockFreq,
                      m_pChannelBand, m_pLevelField, m_pSwitch[kSmooth]};

    // The creak readouts.
    auto* creak = new QHBoxLayout;
    // The labels follow the order in which ShowCreak writes them.
    const int creakIds[6] = {2002, 2003, 2004, 2005, 2006, 2007};
    for (int i = 0; i < 6; ++i) {
        m_pCreak[i] = new QLabel(this);
        m_pCreak[i]->setObjectName(Id(creakIds[i]));
        creak->addWidget(m_pCreak[i]);
    }
    layout->addLayout(creak);

    // "Speak": the document's spoken text aloud again, its phones, words, groups and bookmarks going
    // to layers 0, 2, 3 and 4 (the sound stays).
    auto* speak = new QPushButton(QStringLiteral("Speak"), this);
    speak->setObjectName(Id(2210));
    layout->addWidget(speak);
    connect(speak, &QPushButton::clicked, this, [] {
        CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
        ISpeechTextLink* speech = Link<ISpeechTextLink>();
        if (!doc || !speech)
            return;
        speech->SpeakDocumentText(*doc, 0, 2, 3, 4);
    });

    connect(m_pLockFreq, &QCheckBox::clicked, this, &CPageGrooming::SetLockFreq);
    connect(m_pSwitch[kEnable], &QCheckBox::clicked, this, &CPageGrooming::OnEnable);
    connect(m_pSwitch[kSegment], &QCheckBox::clicked, this, &CPageGrooming::OnSegment);
    // Channel and Parabola share one handler because choosing one clears the other.
    connect(m_pSwitch[kChannel], &QCheckBox::clicked, this, [this](bool on) { OnCurveChoice(false, on); });
    connect(m_pSwitch[kParabola], &QCheckBox::clicked, this, [this](bool on) { OnCurveChoice(true, on); });
    connect(m_pSwitch[kGauss], &QCheckBox::clicked, this, &CPageGrooming::OnGauss);
    connect(m_pSwitch[kDiffIBP], &QCheckBox::clicked, this, &CPageGrooming::OnDiffIBP);
    // Only the pane's flag is stored; this switch starts no computation.
    connect(m_pSwitch[kSmooth], &QCheckBox::clicked, this, [](bool on) {
        if (CQuavelonView* pane = GetActiveAnalysisView())
            pane->m_analysisView.Smooth = on ? 1 : 0;
    });
}

// Stores the value of a moved slider and brings the rest of the page up to date. The index names
// the row in m_sliders; the position is converted to a value first for an inverted row. Calls made
// while m_bLoading is set return at once.
void CPageGrooming::OnSliderMoved(size_t index, int position)
{
    if (m_bLoading)
        return;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    SliderRow& row = m_sliders[index];
    // The slider's range bounds the value: nothing out of range reaches the analysis.
    position = std::clamp(position, row.slider->minimum(), row.slider->maximum());
    const int value = row.inverted ? row.base - position : position;
    row.set(doc->m_audio, value);
    // All rows are read back, not just the moved one, because a setter may change a second setting
    // or round its own value. With m_bLoading set, the setValue calls below do not come back into
    // this method.
    const bool loading = std::exchange(m_bLoading, true);
    for (SliderRow& r : m_sliders) {
        const int v = r.get(doc->m_audio);
        r.slider->setValue(r.inverted ? r.base - v : v);
        r.readout->setText(r.text ? r.text(doc->m_audio, v) : QString::number(v));
    }
    m_bLoading = loading;
    // The text depends on the band limits, the width, the overlap and the displayed channel, so it
    // is rebuilt whichever slider moved.
    if (m_pChannelBand) {
        const auto& s = doc->m_audio.m_segmentation;
        m_pChannelBand->setText(ChannelBandText(s.BandPassMinFreq, s.BandPassMaxFreq, s.settings.ChannelBandWidth,
                                                s.settings.PercentOverlap, s.settings.DisplayedChannel));
    }
    if (row.slider == m_pOrder)
        ShowResolution();
    // The settings are captured after the write, so that m_currentSettings holds the new value
    // before anything is measured or recomputed from it.
    CaptureSettings();
    ApplyFftOrder();
    if (row.slider == m_pOrder)
        m_pPreview->update();
    // A slider moved by the keyboard has no release: its change is applied at once.
    if (!row.slider->isSliderDown())
        Recompute();
}

// Brings m_currentSettings up to date with the buffer and, with "All" on, copies them to the
// global settings too. With "All" off the global settings stay as they were.
void CPageGrooming::CaptureSettings()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    CAudioBuffer& a = doc->m_audio;
    a.GetAnalysisParams(a.m_currentSettings);
    if (m_bAll)
        a.m_globalSettings = a.m_currentSettings;
}

// Computes the Fo again over the selection, or over the shown range without one, and refreshes the
// pane. It does nothing unless "All" is on; with the Fo display off only the refresh remains.
void CPageGrooming::Recompute()
{
    if (!m_bAll)
        return;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!doc || !pane)
        return;
    if (pane->FZeroOn) {
        // The selection's samples as the lower pane holds them now, then Fo over the selection (the
        // shown range without one).
        if (CWaveView* layers = GetActiveLayerView())
            layers->UpdateSelectionSamples();
        // An empty or reversed selection counts as none, and the samples shown in the pane are
        // used instead.
        int begin = 0, end = 0;
        if (!pane->GetSelectionSamples(begin, end) || begin >= end) {
            uint32_t first = 0, last = 0;
            if (pane->ShownSampleRange(first, last))
                begin = int(first), end = int(last);
        }
        // If there is still no range, the Fo computation is skipped and the pane is refreshed all
        // the same.
        if (begin < end)
            doc->m_audio.ComputeFZeroSelection(FZERORANGE{0, begin, end});
    }
    pane->RefreshPane();
}

// Measures the comb frame at m_nFramePosition again and updates the creak labels, the fields and
// the panel. Nothing is done while the group is folded; SetGroupOpen calls it when the group
// opens.
void CPageGrooming::ApplyFftOrder()
{
    if (!m_nSelectionOpen || !m_pOrder)
        return;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!doc || !pane)
        return;
    CAudioBuffer& a = doc->m_audio;
    // The slider's position overwrites the buffer's frame size. A caller that changed the buffer
    // by another route must load the controls first, or the old position would undo its change.
    SetProcessFrameOrder(a, m_pOrder->value());
    // The result is kept in m_frame because ShowMarker and PaintComb read it; both must come after
    // this line.
    m_frame = MeasureCombWorkbench(a, m_nFramePosition, a.FZeroTracking);
    const CreakTestResult creak = RunCreakTest(a, pane, m_nFramePosition);
    // A frame that cannot be measured leaves the readouts as they were.
    if (creak.measured)
        m_creak = creak;
    ShowCreak();
    ShowMarker();
    ShowCursorTime(m_nFramePosition);
    m_pComb->update();
}

// Draws the frame that ApplyFftOrder measured last, so a repaint costs no new analysis. The zoom
// and the harmonic limits are read afresh at each paint.
void CPageGrooming::PaintComb(QPainter& painter, const QSize& size)
{
    CombPanelGeometry g;
    g.width = size.width();
    g.height = size.height();
    g.rate = m_frame.rate;
    g.zoom = m_nZoom;
    g.frameSize = m_frame.frameSize;
    const CQuavelonDoc* doc = GetActiveQuavelonDoc();
    const int genMin = doc ? doc->m_audio.GenMinHarm : 0, genMax = doc ? doc->m_audio.GenMaxHarm : 0;
    PaintCombSpectrum(painter, g, m_frame, genMin, genMax, kCombColour);
    // The marker is moved by the offset, a percentage of half the sampling rate: 10 at 16000 Hz is
    // 800 Hz. A marker below the offset is drawn at 0. Without a measured frame there is no
    // marker.
    if (m_frame.measured)
        PaintCombMarker(painter, g, std::max(0, m_nMarkerFrequency - int(int64_t(m_nOffset) * g.rate / 200)));
}

// Writes the marker's frequency and the top of the displayed range. At 16000 Hz a zoom of 100
// gives 8000 Hz and a zoom of 10 gives 800 Hz. It relies on m_frame.rate, so the fields read 0 Hz
// for a frame with rate 0.
void CPageGrooming::ShowMarker()
{
    const uint32_t rate = m_frame.rate;
    const int hz = std::max(0, m_nMarkerFrequency - int(int64_t(m_nOffset) * rate / 200));
    m_pFrequencyField->setText(QStringLiteral("%1 Hz").arg(hz));
    m_pTopField->setText(QStringLiteral("%1 Hz").arg(int64_t(rate) * m_nZoom / 200));
}

void CPageGrooming::ShowCreak()
{
    const CreakTestResult& c = m_creak;
    m_pCreak[0]->setText(QStringLiteral("%1 left peaks").arg(c.leftPeaks));
    m_pCreak[1]->setText(QStringLiteral("Creak = %1").arg(c.creak));
    m_pCreak[2]->setText(QStringLiteral("%1 right peaks").arg(c.rightPeaks));
    m_pCreak[3]->setText(QStringLiteral("NbZ = %1").arg(c.zeroCrossings));
    m_pCreak[4]->setText(QStringLiteral("SD = %1").arg(c.deviation));
    m_pCreak[5]->setText(QStringLiteral("Moy = %1").arg(c.mean));
}

// Shows the frequency and time resolution for the buffer's frame size and number of passes.
void CPageGrooming::ShowResolution()
{
    const CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    const CAudioBuffer& a = doc->m_audio;
    // The limits are those of the passes spin box, so a count outside them in the buffer is shown
    // as the nearest one the control allows.
    const int passes = std::clamp(a.m_profile.NbPass, 1, 6);
    m_pFreqResolution->setText(FrequencyResolutionText(a.m_nSampleRate, int(a.m_nFrameSize), passes));
    m_pTimeResolution->setText(TimeResolutionText(a.m_nSampleRate, int(a.m_nFrameSize), passes));
}

// Shows a sample position as clock time; without a document, a time field or a sampling rate the
// field stays as it is.
void CPageGrooming::ShowCursorTime(uint32_t sample)
{
    const CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !m_pTimeField || doc->m_audio.m_nSampleRate == 0)
        return;
    // The product needs 64 bits: in 32 bits it would overflow past 4,294,967 samples, which is
    // about 97 seconds at 44100 Hz.
    const uint32_t ms = uint32_t(uint64_t(sample) * 1000 / doc->m_audio.m_nSampleRate);
    m_pTimeField->setText(CQuavelonDocFormats::FormatClockTime(ms, false));
}

// Does nothing until the level field has been built.
void CPageGrooming::ShowLevelDb(int level)
{
    if (m_pLevelField)
        m_pLevelField->setText(QStringLiteral("%1 dB").arg(level));
}

// Limits the position to the last sample frame, or to 0 when there is no sound, and moves the time
// bar to it. It measures nothing; the time bar's handler calls ApplyFftOrder afterwards.
void CPageGrooming::SetFramePosition(uint32_t sample)
{
    const CQuavelonDoc* doc = GetActiveQuavelonDoc();
    const uint32_t frames = doc ? doc->m_audio.ValidSampleFrames() : 0;
    m_nFramePosition = frames ? std::min(sample, frames - 1) : 0;
    if (m_pTime) {
        // Without the guard, setValue would run the time bar's handler, which calls this method
        // again.
        const bool loading = std::exchange(m_bLoading, true);
        m_pTime->setValue(int(std::min<uint32_t>(m_nFramePosition, INT32_MAX)));
        m_bLoading = loading;
    }
}

// Copies the buffer, the pane's switches and the page's own state into the controls. Everything
// happens with m_bLoading set, so no handler stores a value back or starts a computation.
void CPageGrooming::LoadControls()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !m_pOrder)
        return;
    const CAudioBuffer& a = doc->m_audio;
    const bool loading = std::exchange(m_bLoading, true);
    for (SliderRow& r : m_sliders) {
        // The range is set before the value, because setValue would otherwise cut the value to the
        // range of the previous sound.
        if (r.range) {
            int lo = 0, hi = 0;
            r.range(a, lo, hi);
            r.slider->setRange(lo, hi);
        }
        // The readout is made from the stored value, not from the slider, so it shows the true
        // setting even when the slider stops at its end.
        const int v = r.get(a);
        r.slider->setValue(r.inverted ? r.base - v : v);
        r.readout->setText(r.text ? r.text(a, v) : QString::number(v));
    }
    for (SpinRow& s : m_spins)
        s.spin->setValue(s.get(a));
    // The two buttons end up under different parent widgets, where Qt does not make them exclude
    // each other, so both have to be set.
    m_pFourier->setChecked(a.RetainMethod == 0);
    m_pProny->setChecked(a.RetainMethod == 1);
    m_pAll->setChecked(m_bAll);
    // A type outside 0 to 7 is shown as the nearest entry; the buffer itself is not changed here.
    m_pWindow->setCurrentIndex(std::clamp(a.ProcessWindowType, 0, 7));
    m_pEnhance->setChecked(a.m_brush.settings.EnhanceSpectrum != 0);
    m_pRemoveTone->setChecked(a.m_brush.settings.RemoveTone != 0);
    for (QWidget* w : m_toneControls)
        w->setEnabled(a.m_brush.settings.RemoveTone != 0);
    m_pLockFreq->setChecked(m_bLockFreq);
    m_pLockFreq->setText(QStringLiteral("%1 Hz").arg(m_nLockedWidth));
    const auto& s = a.m_segmentation;
    m_pChannelBand->setText(ChannelBandText(s.BandPassMinFreq, s.BandPassMaxFreq, s.settings.ChannelBandWidth,
                                            s.settings.PercentOverlap, s.settings.DisplayedChannel));
    // The switches belong to the pane, not to the document; with no analysis pane they keep the
    // state they had.
    if (const CQuavelonView* pane = GetActiveAnalysisView()) {
        const AnalysisViewSettings& v = pane->m_analysisView;
        const int states[7] = {v.Enable, v.Smooth, v.Segment, v.Channel, v.Parabola, v.Gauss, v.DiffIBP};
        for (int i = 0; i < 7; ++i)
            m_pSwitch[i]->setChecked(states[i] != 0);
        EnableBandControls(v.Enable != 0);
    }
    const uint32_t frames = a.ValidSampleFrames();
    // The scroll bar takes an int, so a longer sound is limited to INT32_MAX. The end of the range
    // equals the frame count, one past the last frame, and SetFramePosition brings that position
    // back.
    m_pTime->setRange(0, int(std::min<uint32_t>(frames, INT32_MAX)));
    // A page step is 1/32 of the sound, 2000 frames for 64000, and at least 1 for very short
    // sounds.
    m_pTime->setPageStep(std::max(1, int(std::min<uint32_t>(frames / 32, INT32_MAX))));
    m_pTime->setValue(int(std::min<uint32_t>(m_nFramePosition, INT32_MAX)));
    m_pZoom->setValue(m_nZoom);
    EnablePickerControls();
    ShowResolution();
    // Puts back the earlier flag, so a load started inside another guarded section does not end
    // that guard.
    m_bLoading = loading;
}

// Called with save false it loads the page from the document and the pane. With save true there is
// nothing to collect, since the controls write their settings as they change.
bool CPageGrooming::DoDataExchange(bool save)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    if (save) {
        // Leaving the page: the pane stops drawing the comb's peaks of every column.
        if (pane)
            pane->ShowHarmonicPeaks = 0;
        return true;
    }
    if (!doc || !pane)
        return true;
    CAudioBuffer& a = doc->m_audio;
    // The band width and the locked width start from the band limits, which the last run's record
    // takes too.
    CopyBandLimits();
    // Needed before LoadControls, which shows this width beside the lock switch.
    m_nLockedWidth = a.m_segmentation.BandPassMaxFreq - a.m_segmentation.BandPassMinFreq;
    // The page opens on the lowest tenth of the frequency range, in place of the full range set in
    // OnInitDialog.
    m_nZoom = 10;
    // The order slider must hold this document's frame size before ApplyFftOrder runs, or the
    // previous document's size would be written into this one.
    LoadControls();
    SetGroupOpen(m_nSelectionOpen != 0);
    ApplyFftOrder();
    m_pPreview->update();
    for (int i = 0; i < 3; ++i)
        m_pCreak[i]->setEnabled(false); // they keep showing their text
    return true;
}

bool CPageGrooming::OnKillActive()
{
    return CSetupPage::OnKillActive();
}

// Folds or unfolds the harmonic selection part and keeps the toggle in line with it, whether the
// call comes from a click or from code.
void CPageGrooming::SetGroupOpen(bool open)
{
    m_nSelectionOpen = open ? 1 : 0;
    if (!m_pToggle)
        return;
    if (m_pToggle->isChecked() != open) {
        // Blocks the toggled signal, which is connected to this very method and would call it
        // again.
        const QSignalBlocker block(m_pToggle);
        m_pToggle->setChecked(open);
    }
    ShowControlsInFrame(this, m_pGroup, m_pToggle, open, FoldArrowIcon(m_pToggle, open));
    // ApplyFftOrder did nothing while the group was folded, so the frame is measured now to show
    // the present settings.
    if (open)
        ApplyFftOrder();
}

// Writes the defaults into the buffer, captures them and reloads the controls, in that order; the
// measurement and the recomputation then work from the reloaded controls and settings.
void CPageGrooming::OnDefault()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    ApplyGroomingDefaults(doc->m_audio);
    CaptureSettings();
    LoadControls();
    ApplyFftOrder();
    m_pPreview->update();
    Recompute();
}

// Enables the controls of the method in force and disables those of the other. Without a document
// the Fourier controls are the ones enabled.
void CPageGrooming::EnablePickerControls()
{
    const CQuavelonDoc* doc = GetActiveQuavelonDoc();
    const int method = doc ? doc->m_audio.RetainMethod : 0;
    for (QWidget* w : m_fourierControls)
        w->setEnabled(method == 0);
    for (QWidget* w : m_pronyControls)
        w->setEnabled(method == 1);
}

// Stores 0 for Fourier and 1 for any other argument. LoadControls then corrects both radio buttons
// and the enabled controls.
void CPageGrooming::OnRetainMethod(int method)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    doc->m_audio.RetainMethod = method ? 1 : 0;
    CaptureSettings();
    LoadControls();
    Recompute();
}

void CPageGrooming::OnBrush()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    // The brush becomes the global method while the user works with it on the Fo page's brush tab;
    // the user's own method comes back when the brush tab (or the Fo page) is left.
    CAudioBuffer& a = doc->m_audio;
    a.LendMethodToBrush();
    CMainFrame* frame = GetMainFrame();
    if (frame) {
        // The tab is chosen before the page is made active, so that the Fo page comes up with the
        // brush tab selected.
        if (CPageFzero* fo = frame->GetPageAs<CPageFzero>(PAGE_FZERO)) {
            fo->EnsureCreated();
            fo->m_nSavedTab = FOMETHOD_BRUSH;
        }
        frame->SetActivePage(PAGE_FZERO);
    }
    // The brush's defaults and tab are in force: the pane draws the brush Fo now, not the columns
    // it kept from the method before (a plain repaint would reuse them). The frames of the redraw
    // each end out of brush mode; the brush tab keeps the mode it set.
    if (CQuavelonView* view = GetActiveAnalysisView()) {
        const int brushMode = a.m_bBrushMode;
        view->RefreshPane();
        a.m_bBrushMode = brushMode;
    }
}

// Turning "All" on copies the current settings over the global ones and refreshes the pane.
// Turning it off changes nothing but the flag and the check box, so the global settings keep their
// last values.
void CPageGrooming::SetAll(bool on)
{
    m_bAll = on;
    if (m_pAll)
        m_pAll->setChecked(on);
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!on || !doc)
        return;
    doc->m_audio.m_globalSettings = doc->m_audio.m_currentSettings;
    if (CQuavelonView* pane = GetActiveAnalysisView())
        pane->RefreshPane();
}

// Has the pane draw the harmonic peaks; the flag stays set until DoDataExchange clears it when the
// page is left.
void CPageGrooming::OnTest()
{
    if (CQuavelonView* pane = GetActiveAnalysisView())
        pane->ShowHarmonicPeaks = 1;
    Recompute();
}

// Stores the chosen window in the buffer and in the current settings, and in the global ones when
// either "All" applies. Ctrl matters only for the Fo page's "All"; with this page's own "All" on,
// the choice is always global.
void CPageGrooming::OnWindowType(int index)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    // An index outside the eight window types is ignored, among them the -1 that Qt uses for no
    // selection.
    if (!doc || index < 0 || index > 7)
        return;
    CAudioBuffer& a = doc->m_audio;
    a.ProcessWindowType = index;
    a.m_currentSettings.ProcessWindowType = index;
    // The Fo page's "All" also carries the window to the whole sound, unless Ctrl keeps it local.
    const CPageFzero* fo = GetMainFrame() ? GetMainFrame()->GetPageAs<CPageFzero>(PAGE_FZERO) : nullptr;
    if (m_bAll || (fo && fo->m_nAll && !CtrlHeld()))
        a.m_globalSettings.ProcessWindowType = index;
    m_pPreview->update();
    LoadControls();
    ApplyFftOrder();
    Recompute();
}

// Stores the switch and enables the tone controls with it. The Fo is recomputed only if the stored
// value really changed, which saves a needless run.
void CPageGrooming::OnRemoveTone(bool on)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    const int value = on ? 1 : 0;
    const bool changed = doc->m_audio.m_brush.settings.RemoveTone != value;
    doc->m_audio.m_brush.settings.RemoveTone = value;
    for (QWidget* w : m_toneControls)
        w->setEnabled(on);
    if (changed)
        Recompute();
}

// Compares with the stored value first, so setting the same state again costs no recomputation.
void CPageGrooming::OnEnhanceSpectrum(bool on)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    const int value = on ? 1 : 0;
    const bool changed = doc->m_audio.m_brush.settings.EnhanceSpectrum != value;
    doc->m_audio.m_brush.settings.EnhanceSpectrum = value;
    if (changed)
        Recompute();
}

// Copies the band limits into params as a pair. Methods that change the limits directly call it
// afterwards when the record has to follow.
void CPageGrooming::CopyBandLimits()
{
    if (CQuavelonDoc* doc = GetActiveQuavelonDoc()) {
        CSegmentationData& s = doc->m_audio.m_segmentation;
        s.params.BandMinFreq = s.BandPassMinFreq;
        s.params.BandMaxFreq = s.BandPassMaxFreq;
    }
}

// Stores the lock and takes the present distance between the limits as the locked width, for on
// and off alike: limits of 1000 and 1500 Hz give 500 Hz. Without a document the width stays as it
// was.
void CPageGrooming::SetLockFreq(bool on)
{
    m_bLockFreq = on;
    if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
        m_nLockedWidth = doc->m_audio.m_segmentation.BandPassMaxFreq - doc->m_audio.m_segmentation.BandPassMinFreq;
    if (m_pLockFreq) {
        m_pLockFreq->setChecked(on);
        m_pLockFreq->setText(QStringLiteral("%1 Hz").arg(m_nLockedWidth));
    }
}

// Moves the upper limit of the intensity band. The rule for the lower limit and the lock is left
// to MoveIntensityMaximum, which works on a local copy of the band.
void CPageGrooming::MoveBandMaximum(int position)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    CSegmentationData& s = doc->m_audio.m_segmentation;
    IntensityBand band{s.BandPassMinFreq, s.BandPassMaxFreq};
    // Within the slider's range whatever the caller passes.
    position = std::clamp(position, 500, BandCap(doc->m_audio));
    MoveIntensityMaximum(band, m_nLockedWidth, m_bLockFreq, position);
    // Both limits are written back, since a locked band may move as a whole; the label is then
    // refreshed from m_nLockedWidth.
    s.BandPassMinFreq = band.minFreq;
    s.BandPassMaxFreq = band.maxFreq;
    if (m_pLockFreq)
        m_pLockFreq->setText(QStringLiteral("%1 Hz").arg(m_nLockedWidth));
}

// The counterpart for the lower limit, which also hands over the sampling rate.
void CPageGrooming::MoveBandMinimum(int position)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    CSegmentationData& s = doc->m_audio.m_segmentation;
    IntensityBand band{s.BandPassMinFreq, s.BandPassMaxFreq};
    // The inner maximum keeps the upper bound from falling below 100, the lower bound of the
    // clamp. A cap of 10000 allows 100 to 9700.
    position = std::clamp(position, 100, std::max(100, BandCap(doc->m_audio) - 300));
    MoveIntensityMinimum(band, m_nLockedWidth, m_bLockFreq, position, doc->m_audio.m_nSampleRate);
    s.BandPassMinFreq = band.minFreq;
    s.BandPassMaxFreq = band.maxFreq;
    if (m_pLockFreq)
        m_pLockFreq->setText(QStringLiteral("%1 Hz").arg(m_nLockedWidth));
}

void CPageGrooming::EnableBandControls(bool on)
{
    for (QWidget* w : m_bandControls)
        w->setEnabled(on);
}

// Switches the band-pass intensity and resets the band to 500 Hz above its minimum, on switching
// off as well as on. A minimum of 1000 Hz gives a maximum of 1500 Hz, unless the cap is lower.
void CPageGrooming::OnEnable(bool on)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!doc || !pane)
        return;
    pane->m_analysisView.Enable = on ? 1 : 0;
    EnableBandControls(on);
    CSegmentationData& s = doc->m_audio.m_segmentation;
    s.BandPassMaxFreq = std::min(s.BandPassMinFreq + 500, BandCap(doc->m_audio));
    m_nLockedWidth = 500;
    // Must follow the change of the maximum, so that the record receives the new limits and not
    // the old ones.
    CopyBandLimits();
    LoadControls();
    Recompute();
}

// Sets Segment and Enable to the same state. When switched on, the band-pass intensity is computed
// over the shown samples before the pane is refreshed; with no shown range that step is skipped.
void CPageGrooming::OnSegment(bool on)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!doc || !pane)
        return;
    AnalysisViewSettings& v = pane->m_analysisView;
    v.Segment = v.Enable = on ? 1 : 0;
    EnableBandControls(on);
    uint32_t begin = 0, end = 0;
    if (on && pane->ShownSampleRange(begin, end) && begin < end)
        ComputeBandPassIntensity(doc->m_audio, begin, end, pane->ShownColumnCount(), v.Lpc);
    LoadControls();
    Recompute();
}

// Sets the chosen curve and always clears the other, so at most one of the two is on and switching
// one off leaves both off.
void CPageGrooming::OnCurveChoice(bool parabola, bool on)
{
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!pane)
        return;
    AnalysisViewSettings& v = pane->m_analysisView;
    (parabola ? v.Parabola : v.Channel) = on ? 1 : 0;
    (parabola ? v.Channel : v.Parabola) = 0;
    LoadControls();
    Recompute();
    // Runs the segmentation again with its switch as it stands. OnSegment also writes that state
    // into Enable, so Enable follows the Segment switch after a change of the parabola.
    if (parabola)
        OnSegment(m_pSwitch[kSegment]->isChecked());
}

// Stores the flag and then repeats the segmentation as OnCurveChoice does for the parabola, with
// the same effect on Enable.
void CPageGrooming::OnGauss(bool on)
{
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!pane)
        return;
    pane->m_analysisView.Gauss = on ? 1 : 0;
    LoadControls();
    Recompute();
    OnSegment(m_pSwitch[kSegment]->isChecked());
}

// Computes the differential band intensity over the shown samples when switched on, ahead of the
// refresh in Recompute. Switching off clears the flag and computes nothing here.
void CPageGrooming::OnDiffIBP(bool on)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!doc || !pane)
        return;
    pane->m_analysisView.DiffIBP = on ? 1 : 0;
    uint32_t begin = 0, end = 0;
    // Bands 1 to 16 in steps of 60 ms.
    if (on && pane->ShownSampleRange(begin, end) && begin < end)
        ComputeDifferentialBandIntensity(doc->m_audio, begin, end, 1, 16, 60);
    Recompute();
}

void CPageGrooming::keyPressEvent(QKeyEvent* event)
{
    // Ctrl takes the current band width as the locked one and copies the limits into the run record.
    if (event->key() == Qt::Key_Control) {
        // The lock flag is passed unchanged, so pressing Ctrl never locks or unlocks the band;
        // only the width is taken again.
        SetLockFreq(m_bLockFreq);
        CopyBandLimits();
        // The Ctrl key press ends here and is not handed to the base class; every other key is.
        return;
    }
    CSetupPage::keyPressEvent(event);
}
