/*
 * Builds the setup page for band-pass intensity, segmentation, pauses and F0 postprocessing, and
 * runs its commands on the active document and pane. Settings live in the document's audio buffer
 * and display switches in the pane's m_analysisView; a control's handler writes there, and
 * LoadControls then shows what was really stored. The main path is OnSegmentation: save the
 * controls, choose the layer, compute the marks, write them into the layer table, then reload,
 * repaint and count. OnInitDialog has to build the controls before any of this can show something,
 * and m_bLoading keeps reloading from being taken for user input.
 */
#include "analysis/ui/page_smoothing.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "alignment/text_mapping_link.h"
#include "analysis/audio_buffer_segmentation.h"
#include "analysis/ui/fo_check_group.h"
#include "analysis/ui/fo_smoothing_group.h"
#include "layers/table_item.h"
#include "app/ui/scroll_page.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "display/screen_columns.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/show_controls.h"
#include "app/ui/wave_view.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/profile.h"

namespace {

// The Align page, which holds the thresholds of the labelling by spectral spread.
IAlignPageLink* AlignPage()
{
    return Link<IAlignPageLink>();
}

// Marker interval of the screen-by-screen segmentation when there is no Align page, ms: a screen
// shows interval x 0.5 x pane width / 1000 seconds, 1 to 5. The Align page's "Set markers every"
// interval is used when the page exists.
constexpr int kScreenMarkerIntervalMs = 10;

int ScreenMarkerIntervalMs()
{
    // Asked for at each call, so a change of the interval on the Align page counts from the next
    // segmentation on.
    const IAlignPageLink* align = AlignPage();
    return align ? align->MarkerStepMs() : kScreenMarkerIntervalMs;
}

// Shortest pause, ms.
constexpr unsigned kMinimumPauseMs = 100;

QString PointsText(const CAudioBuffer& a, int logPoints)
{
    // The slider value is a power of two. With 8 at 22050 Hz this gives 256 points and 256000 /
    // 22050 = 11 ms, cut to whole milliseconds. Very short windows, and a buffer without a sample
    // rate, read as 1 ms.
    const int points = 1 << std::clamp(logPoints, 5, 14);
    const int ms = a.m_nSampleRate ? std::max<int>(1, int(int64_t(points) * 1000 / a.m_nSampleRate)) : 1;
    return QStringLiteral("%1 Points  Duration: %2 ms").arg(points).arg(ms);
}

} // namespace

CPageSmoothing::CPageSmoothing(QWidget* parent)
    : CSetupPage(PAGE_SMOOTHING, QStringLiteral("Bandpass intensity"), QStringLiteral("smoothing"),
                 QStringLiteral("PageSmoothing"), parent)
{
    // The fold states are needed before OnInitDialog, which opens or closes the two parts from
    // them. Any stored value but 0 counts as open.
    m_nFoOpen = qv::Profile::GetInt(QStringLiteral("Smoothing"), QStringLiteral("Smoothin"), 0) ? 1 : 0;
    m_nBandpassOpen = qv::Profile::GetInt(QStringLiteral("Smoothing"), QStringLiteral("Bandpass"), 0) ? 1 : 0;
    // The member's own initial value is the default when the profile has none. The limits are
    // those of the "Time resolution" box, so a stored value outside them cannot reach the pause
    // tools.
    m_nAlignStepInMs = std::clamp(
        qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("AlignStepInMs"), m_nAlignStepInMs), 1,
        1000);
}

CPageSmoothing::~CPageSmoothing() = default;

// Adds one row of label, slider and readout, and records in m_sliders how to read, store and word
// its value. LoadControls later fills all rows from these records. Each movement of the slider
// stores the value at once, while the costly work waits for the release: the `released` action if
// one is given, otherwise a full OnSegmentation.
void CPageSmoothing::AddSlider(QGridLayout* grid, const QString& label, int minimum, int maximum,
                               std::function<int(const CAudioBuffer&)> get,
                               std::function<void(CAudioBuffer&, int)> set,
                               std::function<QString(const CAudioBuffer&, int)> text, SliderRange range,
                               std::function<void()> released)
{
    const int row = grid->rowCount();
    auto* slider = new QSlider(Qt::Horizontal, this);
    // The range is set before the signal is connected: a range that excludes 0 moves the slider,
    // and that must not be stored as a user's value.
    slider->setRange(minimum, maximum);
    slider->setObjectName(label);
    auto* readout = new QLabel(this);
    readout->setMinimumWidth(90);
    // A long value ("256 Points  Duration: 11 ms") goes on two lines rather than past the bar's edge.
    readout->setWordWrap(true);
    grid->addWidget(new QLabel(label, this), row, 0);
    grid->addWidget(slider, row, 1);
    grid->addWidget(readout, row, 2);
    // The handler keeps the row's index and not a reference, because m_sliders still grows while
    // the page is built and push_back may move its elements.
    const size_t index = m_sliders.size();
    m_sliders.push_back({slider, readout, std::move(get), std::move(set), std::move(text), range});
    connect(slider, &QSlider::valueChanged, this, [this, index](int value) {
        // LoadControls moves the sliders too. Without this test its setValue calls would store
        // values again and call LoadControls from within itself.
        if (m_bLoading)
            return;
        CQuavelonDoc* doc = GetActiveQuavelonDoc();
        if (!doc)
            return;
        m_sliders[index].set(doc->m_audio, value);
        LoadControls(); // the limit rules may move the value and its partner
    });
    if (released)
        connect(slider, &QSlider::sliderReleased, this, std::move(released));
    else
        connect(slider, &QSlider::sliderReleased, this, &CPageSmoothing::OnSegmentation);
}

// Builds the enable box, the two intensity bands with their limits and locks, and the switches for
// the curves derived from them. Everything below "Enable" sits in m_pIntensityControls, so
// UpdateIntensityControls can open or close it in one call.
void CPageSmoothing::BuildIntensityGroup(QVBoxLayout* layout)
{
    auto* group = new QGroupBox(QStringLiteral("Bandpass intensity"), this);
    auto* box = new QVBoxLayout(group);
    m_pEnable = new QCheckBox(QStringLiteral("Enable"), this);
    box->addWidget(m_pEnable);
    m_pIntensityControls = new QWidget(this);
    auto* grid = new QGridLayout(m_pIntensityControls);
    grid->setContentsMargins(0, 0, 0, 0);
    using A = CAudioBuffer;
    for (int band = 0; band < 2; ++band) {
        const QString name = QStringLiteral("Intensity %1").arg(band + 1);
        m_pShowIntensity[band] = new QCheckBox(name, this);
        m_pIntensityLock[band] = new QCheckBox(QStringLiteral("Lock"), this);
        m_pIntensityWidth[band] = new QLabel(this);
        const int row = grid->rowCount();
        grid->addWidget(m_pShowIntensity[band], row, 0);
        grid->addWidget(m_pIntensityLock[band], row, 1);
        grid->addWidget(m_pIntensityWidth[band], row, 2);
        // During the drag LoadControls already asks the pane for an update, which moves the limit
        // lines. The full refresh comes at the release, and only for a band whose box is ticked.
        auto release = [this, band] {
            if (m_pShowIntensity[band]->isChecked())
                RefreshPane();
        };
        // The limits given here and for the maximum are only a start: LoadControls sets them again
        // from the sample rate of the active document.
        AddSlider(
            grid, QStringLiteral("Min Freq"), 100, 9700,
            [band](const A& a) { return a.m_segmentation.intensity[band].minFreq; },
            [this, band](A& a, int v) {
                // The rule gets the lock and the locked width along with the new value, so moving
                // one limit can carry the other with it. The handler's LoadControls then brings
                // both sliders to what was stored.
                MoveIntensityMinimum(a.m_segmentation.intensity[band], m_nLockedWidth[band],
                                     m_bIntensityLock[band], v, a.m_nSampleRate);
            },
            [](const A&, int v) { return QStringLiteral("Min %1 Hz").arg(v); }, SliderRange::BandMinimum,
            release);
        AddSlider(
            grid, QStringLiteral("Max freq"), 500, 10000,
            [band](const A& a) { return a.m_segmentation.intensity[band].maxFreq; },
            [this, band](A& a, int v) {
                MoveIntensityMaximum(a.m_segmentation.intensity[band], m_nLockedWidth[band],
                                     m_bIntensityLock[band], v);
            },
            [](const A&, int v) { return QStringLiteral("Max %1 Hz").arg(v); }, SliderRange::BandMaximum,
            release);
        connect(m_pShowIntensity[band], &QCheckBox::clicked, this,
                [this, band](bool on) { OnShowIntensity(band, on); });
        connect(m_pIntensityLock[band], &QCheckBox::clicked, this,
                [this, band](bool on) { OnLockIntensity(band, on); });
    }
    // Edits the same LogBandPassNbPoint as the "NbPoint" slider of the Segmentation group, but up
    // to 14 where that one ends at 12. With 14 stored, the other slider stands at its end while
    // its readout still gives 16384 points; m_bLoading keeps the 12 from being written back.
    AddSlider(
        grid, QStringLiteral("NbPoint"), 5, 14, [](const A& a) { return a.LogBandPassNbPoint; },
        [](A& a, int v) { SetBandPassPoints(a, v); }, PointsText, SliderRange::Fixed,
        [this] { RefreshPane(); });
    m_pMinus = new QCheckBox(QStringLiteral("minus"), this);
    m_pMinus->setObjectName(QStringLiteral("IDC_2345"));
    m_pDiffIBP = new QCheckBox(QStringLiteral("Diff I BP"), this);
    m_pDiffIBP->setObjectName(QStringLiteral("IDC_2209"));
    {
        const int row = grid->rowCount();
        grid->addWidget(m_pMinus, row, 0);
        grid->addWidget(m_pDiffIBP, row, 1);
    }
    // The switch belongs to the pane and not to the document, so without an active pane the click
    // stores nothing.
    connect(m_pMinus, &QCheckBox::clicked, this, [this](bool on) {
        if (CQuavelonView* pane = GetActiveAnalysisView()) {
            pane->m_analysisView.BandDifference = on ? 1 : 0;
            RefreshPane();
        }
    });
    connect(m_pDiffIBP, &QCheckBox::clicked, this, &CPageSmoothing::OnDiffIBP);
    // Filled by ShowCursorIntensity while the page is active.
    m_pCursorIntensity = new QLabel(this);
    m_pCursorIntensity->setObjectName(QStringLiteral("cursorIntensity"));
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(QStringLiteral("Intensity"), this), row, 0);
    grid->addWidget(m_pCursorIntensity, row, 1);
    box->addWidget(m_pIntensityControls);
    layout->addWidget(group);
    connect(m_pEnable, &QCheckBox::clicked, this, &CPageSmoothing::OnEnable);
}

// Builds the controls and connects them. LoadControls tests only m_pByPixel before it uses nearly
// all of the page's controls, so a control it touches has to be created here, whatever happens to
// the links to other pages.
void CPageSmoothing::OnInitDialog()
{
    // Two folding parts: "Bandpass intensity" (band intensity, segmentation, pauses) and
    // "F0 postprocessing" (the Fo quality check); each header button folds or unfolds its part.
    // The page scrolls when the setup bar is shorter than its controls, instead of squeezing them.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* page = new QVBoxLayout(content);
    // `open` must point to a member of the page: the fold handler writes through it for as long as
    // the button lives, long after this function has returned. For the same reason the inner
    // lambda captures by value.
    const auto foldingPart = [&](const char* toggleId, const char* partId, const QString& caption,
                                 int* open) {
        auto* toggle = new QToolButton(this);
        toggle->setObjectName(QString::fromLatin1(toggleId));
        toggle->setText(caption);
        toggle->setCheckable(true);
        toggle->setChecked(*open != 0);
        toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        auto* part = new QWidget(this);
        part->setObjectName(QString::fromLatin1(partId));
        page->addWidget(toggle);
        page->addWidget(part);
        const auto fold = [this, toggle, part, open](bool on) {
            *open = on ? 1 : 0;
            ShowControlsInFrame(this, part, toggle, on, FoldArrowIcon(toggle, on));
        };
        connect(toggle, &QToolButton::toggled, this, fold);
        // The button got its state before the signal was connected, so the part is folded or
        // unfolded by hand this once.
        fold(*open != 0);
        return part;
    };
    QWidget* bandpassPart =
        foldingPart("IDC_2590", "IDC_2591", QStringLiteral("Bandpass intensity"), &m_nBandpassOpen);
    auto* layout = new QVBoxLayout(bandpassPart);
    layout->setContentsMargins(0, 0, 0, 0);
    BuildIntensityGroup(layout);
    auto* segmentationBox = new QGroupBox(QStringLiteral("Segmentation"), this);
    auto* box = new QVBoxLayout(segmentationBox);
    auto* grid = new QGridLayout;
    using A = CAudioBuffer;
    // The limits of the segmentation's own band, apart from the two intensity bands above. This
    // row and the others of the group give no release action, so letting go of a slider runs
    // OnSegmentation.
    AddSlider(
        grid, QStringLiteral("Min Freq"), 100, 9700,
        [](const A& a) { return a.m_segmentation.BandPassMinFreq; },
        [](A& a, int v) { MoveSegmentationMinimum(a.m_segmentation, v); },
        [](const A&, int v) { return QStringLiteral("Min %1 Hz").arg(v); }, SliderRange::BandMinimum);
    AddSlider(
        grid, QStringLiteral("Max freq"), 500, 10000,
        [](const A& a) { return a.m_segmentation.BandPassMaxFreq; },
        [](A& a, int v) { MoveSegmentationMaximum(a.m_segmentation, v, a.m_nSampleRate); },
        [](const A&, int v) { return QStringLiteral("Max %1 Hz").arg(v); }, SliderRange::BandMaximum);
    AddSlider(
        grid, QStringLiteral("Peak threshold"), 3, 20,
        [](const A& a) { return a.m_segmentation.settings.PeakTreshold; },
        [](A& a, int v) { a.m_segmentation.settings.PeakTreshold = v; },
        [](const A&, int v) { return QStringLiteral("%1 dB").arg(v); });
    // RoundBandWidth may store another width than the slider's position. The LoadControls that
    // follows each change moves the slider to the stored width.
    AddSlider(
        grid, QStringLiteral("Bandwidth"), 200, 2000,
        [](const A& a) { return a.m_segmentation.settings.ChannelBandWidth; },
        [](A& a, int v) { a.m_segmentation.settings.ChannelBandWidth = RoundBandWidth(v); },
        [](const A&, int v) { return QStringLiteral("%1 Hz").arg(v); });
    AddSlider(
        grid, QStringLiteral("Overlap"), 0, 50,
        [](const A& a) { return a.m_segmentation.settings.PercentOverlap; },
        [](A& a, int v) { a.m_segmentation.settings.PercentOverlap = v; },
        [](const A&, int v) { return QStringLiteral("%1 %").arg(v); });
    AddSlider(
        grid, QStringLiteral("Enhance"), -18, 18,
        [](const A& a) { return a.m_segmentation.settings.Enhancement; },
        [](A& a, int v) { a.m_segmentation.settings.Enhancement = v; },
        [](const A&, int v) { return QStringLiteral("%1 dB/kHz").arg(v); });
    AddSlider(
        grid, QStringLiteral("Parabol"), 0, 100,
        [](const A& a) { return a.m_segmentation.settings.ParWidthMs; },
        [](A& a, int v) { a.m_segmentation.settings.ParWidthMs = v; },
        [](const A&, int v) { return QStringLiteral("%1 ms").arg(v); });
    // Without a text function the readout shows the plain number.
    AddSlider(
        grid, QStringLiteral("Gauss radius"), 0, 50,
        [](const A& a) { return a.m_segmentation.settings.ParabGaussRadius; },
        [](A& a, int v) { a.m_segmentation.settings.ParabGaussRadius = v; });
    AddSlider(
        grid, QStringLiteral("Channel"), 0, 16,
        [](const A& a) { return a.m_segmentation.settings.DisplayedChannel; },
        [](A& a, int v) { a.m_segmentation.settings.DisplayedChannel = v; });
    AddSlider(
        grid, QStringLiteral("NbPoint"), 5, 12, [](const A& a) { return a.LogBandPassNbPoint; },
        [](A& a, int v) { SetBandPassPoints(a, v); }, PointsText);
    box->addLayout(grid);

    auto* form = new QFormLayout;
    m_pDuration = new QSpinBox(this);
    // The range moves the box from 0 to 20. The connection is made further down, so this is not
    // stored.
    m_pDuration->setRange(20, 250);
    m_pCoherence = new QSpinBox(this);
    m_pCoherence->setRange(0, 200);
    m_pByPixel = new QCheckBox(QStringLiteral("By pixel"), this);
    // Left empty here: FillTransferLayers lists the layers, whose names and number depend on the
    // active frame.
    m_pTransferLayer = new QComboBox(this);
    m_pTransferLayer->setObjectName(QStringLiteral("IDC_2202"));
    m_pTransferLayer->setMinimumContentsLength(6);
    form->addRow(QStringLiteral("Duration"), m_pDuration);
    form->addRow(QStringLiteral("I Coherence"), m_pCoherence);
    m_pAllBuffer = new QCheckBox(QStringLiteral("All buffer"), this);
    form->addRow(m_pByPixel);
    form->addRow(m_pAllBuffer);
    form->addRow(QStringLiteral("Layer"), m_pTransferLayer);
    box->addLayout(form);

    auto* choices = new QHBoxLayout;
    m_pChannel = new QRadioButton(QStringLiteral("Channel"), this);
    m_pParabola = new QRadioButton(QStringLiteral("Parabola"), this);
    m_pLpc = new QCheckBox(QStringLiteral("LPC"), this);
    m_pLock = new QCheckBox(QStringLiteral("Lock"), this);
    // The two curves exclude each other, but neither need be chosen.
    m_pChannel->setAutoExclusive(false);
    m_pParabola->setAutoExclusive(false);
    for (QWidget* w : {static_cast<QWidget*>(m_pChannel), static_cast<QWidget*>(m_pParabola),
                       static_cast<QWidget*>(m_pLpc), static_cast<QWidget*>(m_pLock)})
        choices->addWidget(w);
    box->addLayout(choices);

    auto* buttons = new QGridLayout;
    // Captures by reference, which holds only because it is used up within this function.
    auto addButton = [&](const QString& text, const QString& name, int row, int column) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        buttons->addWidget(b, row, column);
        return b;
    };
    auto* segmentation = addButton(QStringLiteral("Segmentation"), QStringLiteral("segmentation"), 0, 0);
    segmentation->setCheckable(true);
    m_pSegmentation = segmentation;
    auto* defaults = addButton(QStringLiteral("Default"), QStringLiteral("default"), 0, 1);
    auto* transfer = addButton(QStringLiteral("Transfer to ->"), QStringLiteral("transfer"), 0, 2);
    buttons->addWidget(new QLabel(QStringLiteral("Remove"), this), 1, 0);
    auto* removeAll = addButton(QStringLiteral("All"), QStringLiteral("removeAll"), 1, 1);
    auto* removeScreen = addButton(QStringLiteral("Screen"), QStringLiteral("removeScreen"), 1, 2);
    auto* adjust = addButton(QStringLiteral("Adjust to ->"), QStringLiteral("adjust"), 2, 2);
    box->addLayout(buttons);
    m_pScreenCount = new QLabel(this);
    m_pLayerCount = new QLabel(this);
    auto* counts = new QHBoxLayout;
    counts->addWidget(m_pScreenCount);
    counts->addWidget(m_pLayerCount);
    box->addLayout(counts);
    layout->addWidget(segmentationBox);

    auto* pausesBox = new QGroupBox(QStringLiteral("Pauses"), this);
    auto* pauses = new QGridLayout(pausesBox);
    auto* calibrate = new QPushButton(QStringLiteral("Calibrate pauses"), this);
    calibrate->setObjectName(QStringLiteral("calibratePauses"));
    auto* findPauses = new QPushButton(QStringLiteral("Pauses"), this);
    findPauses->setObjectName(QStringLiteral("pauses"));
    auto* limits = new QPushButton(QStringLiteral("Speech limits"), this);
    limits->setObjectName(QStringLiteral("speechLimits"));
    m_pPauseLevel = new QLabel(this);
    pauses->addWidget(calibrate, 0, 0);
    pauses->addWidget(findPauses, 0, 1);
    pauses->addWidget(limits, 0, 2);
    pauses->addWidget(m_pPauseLevel, 1, 0, 1, 3);
    // Labelling by spectral spread instead of band level, with the Align page's two thresholds.
    m_pBySpread = new QCheckBox(QStringLiteral("Spectral spread"), this);
    m_pBySpread->setObjectName(QStringLiteral("pausesBySpread"));
    m_pBySpread->setToolTip(QStringLiteral("Pause: spread and intensity at most the thresholds"));
    pauses->addWidget(m_pBySpread, 2, 0);
    // Makes one threshold box, the setter of the Align page being passed as a member pointer. The
    // Align page is looked up at each change and a change without it goes nowhere. The handler
    // does not test m_bLoading: when LoadControls fills the box, the value just read goes back to
    // the Align page, unchanged within -100 to 200.
    const auto threshold = [&](const char* name, const QString& tip, void (IAlignPageLink::*set)(int), int column) {
        auto* spin = new QSpinBox(this);
        spin->setObjectName(QString::fromLatin1(name));
        spin->setRange(-100, 200);
        spin->setToolTip(tip);
        pauses->addWidget(spin, 2, column);
        connect(spin, &QSpinBox::valueChanged, this, [set](int v) {
            if (IAlignPageLink* align = AlignPage())
                (align->*set)(v);
        });
        return spin;
    };
    m_pPauseSigma = threshold("PauseSigma", QStringLiteral("Largest spread of a pause, dB"),
                              &IAlignPageLink::SetPauseSigma, 1);
    m_pPauseIntensity = threshold("PauseIntensity", QStringLiteral("Largest intensity of a pause, dB"),
                                  &IAlignPageLink::SetPauseIntensity, 2);
    layout->addWidget(pausesBox);

    // The step of the calibration and pause tools.
    auto* step = new QSpinBox(this);
    step->setObjectName(QStringLiteral("IDC_2268"));
    step->setRange(1, 1000);
    step->setSuffix(QStringLiteral(" ms"));
    step->setValue(m_nAlignStepInMs);
    step->setToolTip(QStringLiteral("Time resolution of the pause tools"));
    // Only the member is set. The pause tools read it when their button is pressed, so nothing has
    // to be computed again here.
    connect(step, &QSpinBox::valueChanged, this, [this](int v) { m_nAlignStepInMs = v; });
    pauses->addWidget(new QLabel(QStringLiteral("Time resolution"), this), 3, 0);
    pauses->addWidget(step, 3, 1, 1, 2); // two columns: its width in one widened the group past the bar

    // The text-to-speech mapping tools share the part: a speech window and a synthesis window, with
    // the step above as their time resolution.
    if (ITextMappingLink* mapping = Link<ITextMappingLink>()) {
        // The tools get a function and not a number, so they read the step as it stands when they
        // need it. Without the link the box is left out.
        auto* mappingBox = new QGroupBox(QStringLiteral("Text to speech mapping"), this);
        mappingBox->setObjectName(QStringLiteral("TextMappingBox"));
        auto* mappingLayout = new QVBoxLayout(mappingBox);
        mappingLayout->addWidget(
            mapping->CreateTextMappingControls(mappingBox, [this] { return m_nAlignStepInMs; }));
        layout->addWidget(mappingBox);
    }

    QWidget* foPart = foldingPart("IDC_2588", "IDC_2589", QStringLiteral("F0 postprocessing"), &m_nFoOpen);
    auto* foLayout = new QVBoxLayout(foPart);
    foLayout->setContentsMargins(0, 0, 0, 0);
    // Created first because the smoothing group takes it as an argument, though it stands below
    // that group on the page.
    m_pFoCheck = new CFoCheckGroup(this);
    m_pFoSmoothing = new CFoSmoothingGroup(m_pFoCheck, this);
    foLayout->addWidget(m_pFoSmoothing);
    foLayout->addWidget(m_pFoCheck);
    // Restoring the F0 defaults also puts the shared time resolution back to 20 ms, in the member
    // and in the box.
    connect(m_pFoSmoothing, &CFoSmoothingGroup::DefaultsRestored, this, [this, step] {
        m_nAlignStepInMs = 20;
        step->setValue(m_nAlignStepInMs);
    });
    page->addStretch(1);
    // Done after the content has its layout and controls, as QScrollArea requires for the content
    // to be shown at its proper size.
    scroll->setWidget(content);
    // The page's controls take the sheet's width: the bar widens rather than cutting them off.
    KeepScrollAreaWideEnough(scroll);

    connect(segmentation, &QPushButton::clicked, this, [this] {
        OnSegmentation();
        // A click toggles the button; it goes on showing the pane's switch.
        const CQuavelonView* pane = GetActiveAnalysisView();
        m_pSegmentation->setChecked(pane && pane->m_analysisView.SegmentationCurvesShown != 0);
    });
    // Buttons and check boxes are connected by `clicked`, which setChecked() does not emit, so
    // LoadControls can set them without starting a command. Spin boxes and sliders do signal when
    // their value is set by code, which is why their handlers test m_bLoading.
    connect(transfer, &QPushButton::clicked, this, &CPageSmoothing::OnTransfer);
    connect(adjust, &QPushButton::clicked, this, &CPageSmoothing::OnAdjust);
    connect(m_pAllBuffer, &QCheckBox::clicked, this, &CPageSmoothing::SetAllBuffer);
    connect(defaults, &QPushButton::clicked, this, &CPageSmoothing::OnDefault);
    connect(removeAll, &QPushButton::clicked, this, [this] { OnRemove(false); });
    connect(removeScreen, &QPushButton::clicked, this, [this] { OnRemove(true); });
    connect(m_pLock, &QCheckBox::clicked, this, &CPageSmoothing::OnLock);
    connect(m_pChannel, &QRadioButton::clicked, this, [this] { OnCurveChoice(false); });
    connect(m_pParabola, &QRadioButton::clicked, this, [this] { OnCurveChoice(true); });
    connect(m_pLpc, &QCheckBox::clicked, this, &CPageSmoothing::OnLpc);
    connect(calibrate, &QPushButton::clicked, this, &CPageSmoothing::OnCalibratePauses);
    connect(findPauses, &QPushButton::clicked, this, &CPageSmoothing::OnFindPauses);
    connect(limits, &QPushButton::clicked, this, &CPageSmoothing::OnSpeechLimits);
    auto storeSpin = [this] {
        if (!m_bLoading)
            UpdateData(true);
    };
    // Starting a running timer begins its interval anew, so a row of quick steps in a spin box
    // gives a single repaint, 700 ms after the last one. The value itself is stored at each step.
    m_pRepaintTimer = new QTimer(this);
    m_pRepaintTimer->setSingleShot(true);
    m_pRepaintTimer->setInterval(700);
    connect(m_pRepaintTimer, &QTimer::timeout, this, &CPageSmoothing::RefreshPane);
    const auto storeAndRepaintLater = [this, storeSpin] {
        storeSpin();
        if (!m_bLoading)
            m_pRepaintTimer->start();
    };
    connect(m_pDuration, &QSpinBox::valueChanged, this, storeAndRepaintLater);
    connect(m_pCoherence, &QSpinBox::valueChanged, this, storeAndRepaintLater);
    // `activated` comes from a choice by the user and not from setCurrentIndex, so refilling the
    // list does not change the layer.
    connect(m_pTransferLayer, &QComboBox::activated, this, &CPageSmoothing::OnTransferLayerChosen);
}

// Widths and locks are set ahead of the base class call, so any loading of the controls during it
// already shows them. The counts come after it, since the shown range may have changed while the
// page was away.
bool CPageSmoothing::OnSetActive()
{
    // The Intensity locks start open on every entry, their widths those of the bands.
    if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
        for (int band = 0; band < 2; ++band) {
            const IntensityBand& b = doc->m_audio.m_segmentation.intensity[band];
            m_nLockedWidth[band] = b.maxFreq - b.minFreq;
        }
    m_bIntensityLock[0] = m_bIntensityLock[1] = false;
    const bool ok = CSetupPage::OnSetActive();
    CountScreenSegments();
    if (ITextMappingLink* mapping = Link<ITextMappingLink>())
        mapping->RefreshTextMappingControls();
    // The listener is set for the view class as a whole and refers to this page, so OnKillActive
    // has to take it away again.
    CQuavelonView::SetColumnListener([this](const SCREENCOLUMN& column) { ShowCursorIntensity(column); });
    return ok;
}

bool CPageSmoothing::OnKillActive()
{
    CQuavelonView::SetColumnListener(nullptr);
    return CSetupPage::OnKillActive();
}

// Shows the intensity at the cursor for the channel under analysis: channel 0 reads the column's
// first value, channel 1 its second. For another channel number the label keeps its last text.
void CPageSmoothing::ShowCursorIntensity(const SCREENCOLUMN& column)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !m_pCursorIntensity)
        return;
    const int channel = doc->m_audio.m_nAnalysisChannel;
    if (channel == 0 || channel == 1)
        m_pCursorIntensity->setText(
            QStringLiteral("%1 dB").arg(channel == 0 ? column.ColumnIntensity : column.ColumnIntensity2));
}

// Brings the intensity group into line with its check boxes. It reads "Enable" and the two band
// boxes, not the pane's switches behind them, so a caller has to set those boxes first, as
// LoadControls does.
void CPageSmoothing::UpdateIntensityControls()
{
    if (!m_pEnable)
        return;
    m_pIntensityControls->setEnabled(m_pEnable->isChecked());
    for (int band = 0; band < 2; ++band) {
        m_pIntensityLock[band]->setChecked(m_bIntensityLock[band]);
        m_pIntensityWidth[band]->setText(QStringLiteral("%1 Hz").arg(m_nLockedWidth[band]));
    }
    // "minus" needs both bands: it is open only while band-pass intensity and both bands are on.
    m_pMinus->setEnabled(m_pEnable->isChecked() && m_pShowIntensity[0]->isChecked() &&
                         m_pShowIntensity[1]->isChecked());
    // Without an active pane these two boxes keep their last state.
    if (const CQuavelonView* pane = GetActiveAnalysisView()) {
        m_pMinus->setChecked(pane->m_analysisView.BandDifference != 0);
        m_pDiffIBP->setChecked(pane->m_analysisView.DiffIBP != 0);
    }
}

// Stores the switch, computes the curve when it is turned on, then refreshes the pane, in that
// order so that the refresh finds the new curve. The curve covers the range shown at the time of
// the click; turning the switch off computes nothing.
void CPageSmoothing::OnDiffIBP(bool on)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!doc || !pane)
        return;
    pane->m_analysisView.DiffIBP = on ? 1 : 0;
    uint32_t begin = 0, end = 0;
    // The differential curve of bands 1 to 16 over the shown range, in 10 ms steps.
    if (on && pane->ShownSampleRange(begin, end))
        ComputeDifferentialBandIntensity(doc->m_audio, begin, end, 1, 16, 10);
    RefreshPane();
}

void CPageSmoothing::OnEnable(bool on)
{
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!pane)
        return;
    AnalysisViewSettings& view = pane->m_analysisView;
    view.BandPassOn = on ? 1 : 0;
    // Turning the group off also turns off both band curves. Turning it on again does not bring
    // them back: the user ticks them anew.
    if (!on)
        view.Intensity1Shown = view.Intensity2Shown = 0;
    // Reloads the boxes from the switches just changed, so the band boxes lose their ticks and the
    // controls open or close.
    LoadControls();
    RefreshPane();
}

void CPageSmoothing::OnShowIntensity(int band, bool shown)
{
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!pane)
        return;
    (band == 0 ? pane->m_analysisView.Intensity1Shown : pane->m_analysisView.Intensity2Shown) = shown ? 1 : 0;
    // Opens or closes "minus", which depends on both bands being shown.
    UpdateIntensityControls();
    RefreshPane();
}

void CPageSmoothing::OnLockIntensity(int band, bool locked)
{
    m_bIntensityLock[band] = locked;
    if (CQuavelonDoc* doc = GetActiveQuavelonDoc()) {
        const IntensityBand& b = doc->m_audio.m_segmentation.intensity[band];
        // Measured anew at each click on the lock, so it holds the width the band has at that
        // moment: 500 to 2500 Hz gives 2000 Hz.
        m_nLockedWidth[band] = b.maxFreq - b.minFreq;
    }
    UpdateIntensityControls();
}

// Keeps the flag and the box together and works before the controls exist, LoadControls setting
// the box later. OnSegmentation goes by the flag.
void CPageSmoothing::SetAllBuffer(bool on)
{
    m_bAllBuffer = on;
    if (m_pAllBuffer)
        m_pAllBuffer->setChecked(on);
}

// Shows the document's settings and the pane's switches in the controls. Handlers call it after
// storing a value, so that a value altered by a limit or rounding rule appears as stored. Without
// a document, or before OnInitDialog, it does nothing; without an active pane the boxes for the
// pane's switches stay as they are.
void CPageSmoothing::LoadControls()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !m_pByPixel)
        return;
    const CAudioBuffer& a = doc->m_audio;
    const SegmentationSettings& s = a.m_segmentation.settings;
    // Set for the whole reload: setValue below emits valueChanged, and the handlers would
    // otherwise store half-loaded values.
    m_bLoading = true;
    const int cap = BandSliderCap(a.m_nSampleRate);
    for (size_t i = 0; i < m_sliders.size(); ++i) {
        SliderRow& row = m_sliders[i];
        // The range goes in before the value, because QSlider cuts a value to its current range.
        // With a cap of 5000 Hz the minimum runs from 100 to 4700 and the maximum from 500 to
        // 5000. A very low cap leaves a single position, 100 or 500, and never a reversed range.
        if (row.range == SliderRange::BandMinimum)
            row.slider->setRange(100, std::max(100, cap - 300));
        else if (row.range == SliderRange::BandMaximum)
            row.slider->setRange(500, std::max(500, cap));
        const int value = row.get(a);
        row.slider->setValue(value);
        // Worded from the stored value and not from the slider, which may have cut it to its
        // range.
        row.readout->setText(row.text ? row.text(a, value) : QString::number(value));
    }
    m_pDuration->setValue(s.MinSegmentDuration);
    m_pCoherence->setValue(s.CoherenceIntensity);
    m_pByPixel->setChecked(s.ByPixel != 0);
    FillTransferLayers(s.TransferLayer);
    m_pLock->setChecked(s.Lock != 0);
    if (CQuavelonView* pane = GetActiveAnalysisView()) {
        m_pChannel->setChecked(pane->m_analysisView.Channel != 0);
        m_pParabola->setChecked(pane->m_analysisView.Parabola != 0);
        m_pLpc->setChecked(pane->m_analysisView.Lpc != 0);
        m_pSegmentation->setChecked(pane->m_analysisView.SegmentationCurvesShown != 0);
    }
    m_pPauseLevel->setText(QStringLiteral("Pause level: %1 dB").arg(a.m_segmentation.pauses.pauseLevel));
    if (const IAlignPageLink* align = AlignPage()) {
        m_pPauseSigma->setValue(align->PauseSigma());
        m_pPauseIntensity->setValue(align->PauseIntensity());
    }
    if (CQuavelonView* pane = GetActiveAnalysisView()) {
        m_pEnable->setChecked(pane->m_analysisView.BandPassOn != 0);
        m_pShowIntensity[0]->setChecked(pane->m_analysisView.Intensity1Shown != 0);
        m_pShowIntensity[1]->setChecked(pane->m_analysisView.Intensity2Shown != 0);
        // The limit lines follow the sliders.
        pane->update();
    }
    m_pAllBuffer->setChecked(m_bAllBuffer);
    // Comes after the boxes above have been set, since it reads them.
    UpdateIntensityControls();
    m_pFoSmoothing->LoadControls();
    m_bLoading = false;
}

void CPageSmoothing::RefreshAfterChange()
{
    m_pFoSmoothing->RefreshAfterChange();
}

// With `save` the three settings without a handler of their own go from the controls to the
// document; without it the controls are reloaded. The sliders and the lock are stored by their own
// handlers as they change. When there is no document or no control yet, that counts as success.
bool CPageSmoothing::DoDataExchange(bool save)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !m_pByPixel || !m_pTransferLayer)
        return true;
    SegmentationSettings& s = doc->m_audio.m_segmentation.settings;
    if (save) {
        // The transfer layer is stored when it is chosen: the combo lists only the shown rows, and a
        // layer beyond them must survive a save.
        s.ByPixel = m_pByPixel->isChecked() ? 1 : 0;
        s.MinSegmentDuration = m_pDuration->value();
        s.CoherenceIntensity = m_pCoherence->value();
    } else {
        LoadControls();
    }
    return true;
}

void CPageSmoothing::RefreshPane()
{
    if (CQuavelonView* pane = GetActiveAnalysisView())
        pane->RefreshPane();
}

// Sets the layer of a given document, which need not be the active one: the setting is stored in
// any case, but the list is refilled only for the active document. A number outside the layers is
// ignored. Forgetting the declined layer lets the next automatic transfer ask its question again.
void CPageSmoothing::SelectTransferLayer(CQuavelonDoc& doc, int layer)
{
    if (layer < 0 || layer >= kLayerCount)
        return;
    doc.m_audio.m_segmentation.settings.TransferLayer = layer;
    ForgetDeclinedLayer();
    if (!m_pTransferLayer || GetActiveQuavelonDoc() != &doc)
        return;
    FillTransferLayers(layer);
    if (isVisible())
        CountScreenSegments();
}

void CPageSmoothing::FillTransferLayers(int layer)
{
    if (!m_pTransferLayer)
        return;
    // LoadControls calls this with the flag already set, other callers with it clear. Putting back
    // the former value, and not simply false, keeps the rest of a reload protected.
    const bool loading = std::exchange(m_bLoading, true);
    m_pTransferLayer->clear();
    const CSplitFrame* split = GetActiveSplitFrame();
    const CWaveView* layers = GetActiveLayerView();
    if (split && layers) {
        const int count = std::clamp(split->m_nNbLayer, 0, kLayerCount);
        for (int i = 0; i < count; ++i)
            m_pTransferLayer->addItem(layers->m_layerShortNames[size_t(i)], i);
    }
    // A layer beyond the shown rows is not found, which gives index -1 and an empty box. With four
    // rows shown and layer 9 stored, nothing is selected and the setting stays 9.
    m_pTransferLayer->setCurrentIndex(m_pTransferLayer->findData(layer));
    m_bLoading = loading;
}

void CPageSmoothing::OnTransferLayerChosen(int index)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (m_bLoading || !doc || !m_pTransferLayer || index < 0 || index >= m_pTransferLayer->count())
        return;
    bool ok = false;
    // The layer number is taken from the item's data and checked against the number of layers
    // before it is used as an index elsewhere.
    const int layer = m_pTransferLayer->itemData(index).toInt(&ok);
    if (!ok || layer < 0 || layer >= kLayerCount)
        return;
    doc->m_audio.m_segmentation.settings.TransferLayer = layer;
    ForgetDeclinedLayer();
    CountScreenSegments();
}

// Makes the layer view's current layer the target of the transfer, so on a segmentation it takes
// the place of a layer picked in the list. If no layer is current, the first empty one becomes
// current. If there is no empty layer either, the setting stays as it was.
void CPageSmoothing::ChooseTransferLayer(CQuavelonDoc& doc, CQuavelonView& pane)
{
    CWaveView* layers = pane.GetLayerView();
    if (!layers)
        return;
    CAudioBuffer& audio = doc.m_audio;
    if (layers->m_nCurrentLayer < 0) {
        const int empty = FirstEmptyLayer(audio.LayerTables);
        if (empty < 0)
            return;
        layers->m_nCurrentLayer = empty;
        // Shows enough rows for the new layer to be seen: with layers 0 to 2 filled, layer 3 is
        // taken and four rows are shown.
        if (CSplitFrame* frame = layers->GetSplitFrame())
            frame->SetNbTextLayer(unsigned(empty + 1));
    }
    audio.m_segmentation.settings.TransferLayer = layers->m_nCurrentLayer;
}

// Segments the whole sound one screen at a time, moving the view along, and writes the marks into
// the layer at the end. Returns false when there is nothing to work on or the user stopped it; a
// stopped run transfers nothing. The caller has to choose the transfer layer beforehand.
bool CPageSmoothing::SegmentScreenByScreen(CQuavelonDoc& doc, CQuavelonView& pane)
{
    CWaveView* layers = pane.GetLayerView();
    CAudioBuffer& audio = doc.m_audio;
    const uint32_t rate = audio.m_nSampleRate;
    const uint32_t total = audio.m_nValidFrames;
    if (!layers || rate == 0 || total == 0)
        return false;
    // With a 10 ms interval and a pane of 800 pixels a screen lasts 4 s, or 88200 samples at 22050
    // Hz. A screen is at least 1 s long and the rate is not 0 here, so the loop below moves
    // forward.
    const uint32_t width = ScreenByScreenSeconds(ScreenMarkerIntervalMs(), pane.width()) * rate;
    // The lower pane shows one screen from `from`. Scrolling to sample 0 would give the pane its
    // default width back, so the start of the sound is reached from sample 1, which the pane rounds
    // down to its step.
    const auto showScreen = [layers, width, total](uint32_t from) {
        layers->SetShownWidth(std::min(width, total));
        layers->ScrollToSample(int(std::max<uint32_t>(from, 1)));
    };
    showScreen(0);
    // Cleared for the passes. OnSegmentation sets it again afterwards, also when the run was
    // stopped.
    audio.m_segmentation.settings.Lock = 0;
    qv::LongOperation operation;
    bool finished = true;
    // A rest of a tenth of a second or less gets no pass. At 22050 Hz with screens of 88200
    // samples, a sound of 178000 ends after two passes, as 176400 + 2205 is past its end; one of
    // 180000 gets a third.
    for (uint32_t first = 0; first + rate / 10 < total; first += width) {
        if (operation.Pump()) {
            finished = false;
            break;
        }
        // The last view is moved back so that it still shows a full screen: for 180000 samples the
        // third pass shows from 91800. The computation goes on from `first`, so no part is done
        // twice.
        const uint32_t shown = total > width ? std::min(first, total - width) : 0;
        showScreen(shown);
        pane.RefreshPane();
        ComputeBandPassIntensity(audio, first, std::min(first + width, total), pane.ShownColumnCount(),
                                 pane.m_analysisView.Lpc);
    }
    if (finished)
        TransferIntoLayer(doc, layers, true, 0, 0, true);
    // The view returns to the start after a stopped run as well.
    showScreen(0);
    pane.RefreshPane();
    return finished;
}

// Segments the shown range, or the whole sound when "All buffer" and "By pixel" are both on, and
// transfers the result into the layer without being asked. Besides its button, it is run by the
// release of a segmentation slider, by the defaults and by the choice of curve or LPC.
void CPageSmoothing::OnSegmentation()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!doc || !pane)
        return;
    // Saved first, so that the computation uses what the spin boxes and "By pixel" show now.
    UpdateData(true);
    AnalysisViewSettings& view = pane->m_analysisView;
    // The curves and the recomputing are switched on only for the run and get their former values
    // back below. The marks are meant to stay visible, so their switch is not restored.
    const int curves = view.SegmentationCurvesShown, recompute = view.BandRecompute;
    view.SegmentationCurvesShown = view.BandRecompute = view.SegmentationMarksShown = 1;
    ChooseTransferLayer(*doc, *pane);
    uint32_t begin = 0, end = 0;
    if (m_bAllBuffer && doc->m_audio.m_segmentation.settings.ByPixel) {
        SegmentScreenByScreen(*doc, *pane);
        // Locked after a full run, even one that was stopped.
        doc->m_audio.m_segmentation.settings.Lock = 1;
    } else if (pane->ShownSampleRange(begin, end)) {
        RunSegmentationCommand(doc->m_audio, begin, end, pane->ShownColumnCount(), view.Lpc);
        TransferIntoLayer(*doc, pane->GetLayerView(), false, begin, end, true);
    }
    // Restored before LoadControls, so the Segmentation button shows the pane's own switch and not
    // the temporary one.
    view.SegmentationCurvesShown = curves;
    view.BandRecompute = recompute;
    LoadControls();
    pane->RefreshPane();
    CountScreenSegments();
}

// Writes the existing marks of the shown range into the layer, computing nothing anew. The layer
// is the stored one; unlike OnSegmentation this does not turn to the layer view's current layer.
void CPageSmoothing::OnTransfer()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!doc || !pane)
        return;
    UpdateData(true);
    uint32_t begin = 0, end = 0;
    if (!pane->ShownSampleRange(begin, end))
        return;
    // Asked for by hand: the question comes again even where an automatic transfer was declined.
    ForgetDeclinedLayer();
    TransferIntoLayer(*doc, pane->GetLayerView(), false, begin, end, false);
    CountScreenSegments();
}

// Gives another way to ask whether a layer's segments may be replaced. With an empty function the
// message box is used.
void CPageSmoothing::SetReplaceQuestion(ReplaceQuestion ask)
{
    m_askReplace = std::move(ask);
}

// Tells whether a segment is one this page wrote and nobody has changed since. Start, end and text
// have to match a record exactly, so a segment that was moved or relabelled counts as the user's
// own and is not replaced without a question.
bool CPageSmoothing::WrittenByPage(const CQuavelonDoc& doc, int layer, const TABLEITEM& item) const
{
    if (m_written.doc != &doc || m_written.layer != layer)
        return false;
    return std::any_of(m_written.segments.begin(), m_written.segments.end(), [&](const WrittenSegment& w) {
        return w.start == item.start && w.end == item.end && w.text == item.text;
    });
}

// Replaces the layer's segments with those of the marks, for the whole sound or for a range, and
// returns the TransferResult as an int. The user is asked only if a segment not written by this
// page would go. `automatic` marks a transfer that follows a segmentation: its refusal is
// remembered and silences later ones for the same document and layer.
int CPageSmoothing::TransferIntoLayer(CQuavelonDoc& doc, CWaveView* layers, bool wholeSound, uint32_t begin,
                                      uint32_t end, bool automatic)
{
    CAudioBuffer& audio = doc.m_audio;
    const uint32_t rate = audio.m_nSampleRate;
    const int layer = std::clamp(audio.m_segmentation.settings.TransferLayer, 0, kLayerCount - 1);
    if (wholeSound) {
        begin = 0;
        // Widens the range for the count below, so that every mark from sample 0 on is included.
        end = UINT32_MAX;
    }
    const auto marksIn = std::count_if(audio.SegmentationMarks.begin(), audio.SegmentationMarks.end(),
                                       [&](const SEGMENTATION& m) {
                                           return m.position >= 0 && uint32_t(m.position) >= begin &&
                                                  uint32_t(m.position) <= end;
                                       });
    // A segment lies between two marks. Leaving here, before anything is removed, keeps the layer
    // as it is when there is nothing to put in its place.
    if (rate == 0 || marksIn < 2)
        return int(TransferResult::NothingToDo);
    // Without this the same question would come back at each release of a slider. A transfer by
    // hand, or choosing a layer, clears the refusal.
    if (automatic && m_declined.doc == &doc && m_declined.layer == layer)
        return int(TransferResult::Declined);
    // The segments the transfer replaces: every one of the layer, or those starting or ending in the
    // range (the engine's own rule).
    CLayerTable& table = audio.LayerTables[layer];
    const auto replaced = [&](const TABLEITEM& item) {
        if (wholeSound)
            return true;
        // The table keeps its times as text, so they are converted to samples first. For a range
        // of 1000 to 5000, a segment from 4000 to 6000 is replaced; one from 500 to 6000 has
        // neither end inside and stays.
        const uint32_t s = TimeToSample(ReadTimeText(item.start), rate);
        const uint32_t e = TimeToSample(ReadTimeText(item.end), rate);
        return (s >= begin && s <= end) || (e >= begin && e <= end);
    };
    // The search ends at the first segment that is the user's own: one is enough to ask.
    bool usersOwn = false;
    for (int i = 0; i < table.GetSize() && !usersOwn; ++i)
        usersOwn = replaced(table[i]) && !WrittenByPage(doc, layer, table[i]);
    if (usersOwn) {
        const bool yes = m_askReplace ? m_askReplace(layer)
                                      : qv::QvMessageBox(kMsgReplaceLayerSegments.arg(layer + 1),
                                                         qv::MB_YESNO | qv::MB_ICONQUESTION) == qv::IDYES;
        if (!yes) {
            if (automatic)
                m_declined = {&doc, layer};
            return int(TransferResult::Declined);
        }
    }
    // Agreed (or only the page's own segments): they go first, so the writers find nothing to ask.
    for (int i = table.GetSize() - 1; i >= 0; --i)
        if (replaced(table[i]))
            table.RemoveAt(i);
    // The transfer also works without a layer view; the short name is then empty.
    const QString shortName = layers ? layers->m_layerShortNames[size_t(layer)] : QString();
    const QString channel = SegmentChannelText(audio.m_nChannels, audio.m_nAnalysisChannel);
    const TransferResult result =
        wholeSound ? TransferAllScreenSegments(audio.SegmentationMarks, table, layer, shortName, rate, channel)
                   : TransferScreenSegmentsInRange(audio.SegmentationMarks, table, layer, shortName, rate, channel,
                                                   begin, end);
    if (result != TransferResult::Transferred)
        return int(result);
    // Records are kept for one document and one layer at a time. After a transfer into another
    // layer, the segments written to the former one count as the user's own.
    if (m_written.doc != &doc || m_written.layer != layer) {
        m_written.doc = &doc;
        m_written.layer = layer;
        m_written.segments.clear();
    }
    // Drops the records of segments no longer in the table. Records outside the range stay, so
    // earlier screens of the same layer are still known as the page's work.
    std::erase_if(m_written.segments, [&](const WrittenSegment& w) {
        return std::none_of(table.begin(), table.end(), [&](const TABLEITEM& item) {
            return item.start == w.start && item.end == w.end && item.text == w.text;
        });
    });
    // The former segments of the range were removed above, so those found in it now are the ones
    // just written.
    for (const TABLEITEM& item : table)
        if (replaced(item))
            m_written.segments.push_back({item.start, item.end, item.text});
    doc.SetModifiedFlag();
    if (layers)
        layers->InvalidateLayerRow(layer);
    return int(result);
}

// Fits the layer's segments in the shown range to those on screen. This pairs them one to one, so
// it is refused when the two counts differ. The counts are taken anew first, as the range or the
// layer may have changed since the labels were written.
bool CPageSmoothing::OnAdjust()
{
    CountScreenSegments();
    if (m_nScreenCount != m_nLayerCount) {
        qv::QvMessageBox(kMsgSegmentCountsDiffer);
        return false;
    }
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    uint32_t begin = 0, end = 0;
    // Without a document or pane both counts are 0 and pass as equal, so this is tested here.
    if (!doc || !pane || !pane->ShownSampleRange(begin, end))
        return false;
    CAudioBuffer& audio = doc->m_audio;
    const int layer = std::clamp(audio.m_segmentation.settings.TransferLayer, 0, kLayerCount - 1);
    if (!AdjustLayerToScreenSegments(audio.SegmentationMarks, audio.LayerTables[layer], layer,
                                     audio.m_nSampleRate, begin, end))
        return false;
    doc->SetModifiedFlag();
    if (CWaveView* layers = pane->GetLayerView())
        layers->InvalidateLayerRow(layer);
    CountScreenSegments();
    return true;
}

void CPageSmoothing::OnDefault()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    ApplySegmentationDefaults(doc->m_audio);
    // Has to come before OnSegmentation, which starts by saving the controls: the old values in
    // the spin boxes would otherwise overwrite the defaults just applied.
    LoadControls();
    OnSegmentation();
}

// Removes the marks of the whole sound or of the shown range; segments already in the layers stay.
// "All" works without a pane, while "Screen" needs one to know the range.
void CPageSmoothing::OnRemove(bool screenOnly)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!doc)
        return;
    CAudioBuffer& a = doc->m_audio;
    uint32_t begin = 0, end = 0;
    if (!screenOnly)
        a.SegmentationMarks.clear();
    else if (pane && pane->ShownSampleRange(begin, end))
        DeleteMarksInRange(a.SegmentationMarks, begin, end);
    // Either way the settings end up locked and the curves hidden. Unticking "Lock" turns the
    // curves and the recomputing on again.
    a.m_segmentation.settings.Lock = 1;
    if (pane)
        pane->m_analysisView.SegmentationCurvesShown = 0;
    LoadControls();
    RefreshPane();
    CountScreenSegments();
}

// The pane's curves and recomputing follow the lock the other way round: locking turns both off,
// unlocking turns both on. The setting belongs to the document and is stored even without a pane.
void CPageSmoothing::OnLock(bool locked)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    doc->m_audio.m_segmentation.settings.Lock = locked ? 1 : 0;
    if (CQuavelonView* pane = GetActiveAnalysisView()) {
        pane->m_analysisView.SegmentationCurvesShown = locked ? 0 : 1;
        pane->m_analysisView.BandRecompute = locked ? 0 : 1;
    }
    RefreshPane();
}

void CPageSmoothing::OnCurveChoice(bool parabola)
{
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!pane)
        return;
    // With auto-exclusion off, a second click unticks a radio button. The chosen curve therefore
    // follows the button's state, and both may end up off; the other is cleared here because Qt
    // does not do it.
    AnalysisViewSettings& view = pane->m_analysisView;
    QRadioButton* chosen = parabola ? m_pParabola : m_pChannel;
    QRadioButton* other = parabola ? m_pChannel : m_pParabola;
    (parabola ? view.Parabola : view.Channel) = chosen->isChecked() ? 1 : 0;
    (parabola ? view.Channel : view.Parabola) = 0;
    other->setChecked(false);
    // Set before OnSegmentation, which puts back the values it finds: both switches are therefore
    // still on after the run.
    view.BandRecompute = 1;
    view.SegmentationCurvesShown = 1;
    LoadControls();
    OnSegmentation();
    view.SegmentationCurvesShown = 1;
    pane->RefreshPane();
}

void CPageSmoothing::OnLpc(bool on)
{
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!pane)
        return;
    pane->m_analysisView.Lpc = on ? 1 : 0;
    pane->m_analysisView.BandRecompute = 1;
    pane->m_analysisView.SegmentationCurvesShown = 1;
    // Shows the new switches before the segmentation, which takes the LPC choice from the pane and
    // not from the box.
    LoadControls();
    OnSegmentation();
}

// Counts the segments of the marks and of the transfer layer over the shown range, for the two
// labels and for the comparison in OnAdjust. Has to be called after anything that changes the
// marks, the layer or the range.
void CPageSmoothing::CountScreenSegments()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    uint32_t begin = 0, end = 0;
    // Cleared first, so that without a document, pane or range both labels read 0 and not the
    // counts of an earlier screen.
    m_nScreenCount = m_nLayerCount = 0;
    if (doc && pane && pane->ShownSampleRange(begin, end)) {
        const CAudioBuffer& a = doc->m_audio;
        const int layer = std::clamp(a.m_segmentation.settings.TransferLayer, 0, kLayerCount - 1);
        // The leading :: picks the free function; without it the name would mean this method.
        m_nScreenCount = ::CountScreenSegments(a.SegmentationMarks, begin, end);
        m_nLayerCount = CountLayerSegments(a.LayerTables[layer], a.m_nSampleRate, begin, end);
    }
    if (m_pScreenCount) {
        m_pScreenCount->setText(QStringLiteral("%1 Screen segments").arg(m_nScreenCount));
        m_pLayerCount->setText(QStringLiteral("%1 Layer segments").arg(m_nLayerCount));
    }
}

// Takes the level of a pause from the selection. The tests run from left to right, so the
// calibration is tried only on a selection that is not empty, and each failure ends in the same
// message. On success the reload shows the new level.
bool CPageSmoothing::OnCalibratePauses()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!doc || !pane)
        return false;
    int begin = 0, end = 0;
    if (!pane->GetSelectionSamples(begin, end) || end <= begin ||
        !CalibratePauseLevel(doc->m_audio, unsigned(m_nAlignStepInMs), begin, end)) {
        qv::QvMessageBox(QStringLiteral("Select a typical pause longer than the time resolution first."));
        return false;
    }
    LoadControls();
    return true;
}

// Labels the pauses in the shown range and returns their number. The box chooses between spectral
// spread, with the Align page's two thresholds, and band level, where the calibrated pause level
// is kept. Returns 0 when there is no range to search or when the spread is asked for without an
// Align page.
int CPageSmoothing::OnFindPauses()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    uint32_t begin = 0, end = 0;
    if (!doc || !pane || !pane->ShownSampleRange(begin, end))
        return 0;
    int count = 0;
    if (m_pBySpread && m_pBySpread->isChecked()) {
        const IAlignPageLink* align = AlignPage();
        if (!align)
            return 0;
        count = GenerateSpreadPauses(doc->m_audio, pane, unsigned(m_nAlignStepInMs), int(begin), int(end),
                                     kMinimumPauseMs, align->PauseSigma(), align->PauseIntensity());
    } else {
        count = GenerateBandPauses(doc->m_audio, unsigned(m_nAlignStepInMs), int(begin), int(end),
                                   kMinimumPauseMs);
    }
    pane->RefreshPane();
    return count;
}

// Sets the pane's selection to the limits of the speech found in the current selection or, if
// there is none, in the shown range. When nothing is found it returns false and leaves the
// selection as it was.
bool CPageSmoothing::OnSpeechLimits()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!doc || !pane)
        return false;
    int begin = 0, end = 0;
    uint32_t from = 0, to = 0;
    if (pane->HasPaneSelection() && pane->GetSelectionSamples(begin, end) && end > begin) {
        from = uint32_t(begin);
        to = uint32_t(end);
    } else if (!pane->ShownSampleRange(from, to)) {
        return false;
    }
    uint32_t outBegin = from, outEnd = to;
    // The button asks for the limits, so the search narrows the range whatever the Statistics
    // page's "AutoLimit" says (the batch segmentation likewise switches it on for its own call).
    SpeechLimitOptions options;
    options.autoLimit = true;
    // This search has its own resolution in the profile, with the option's initial value as
    // default; the page's "Time resolution" does not affect it.
    options.resolutionMs =
        qv::Profile::GetInt(QStringLiteral("Synthesis"), QStringLiteral("Resolution"), options.resolutionMs);
    // An empty range counts as not found, so the selection set below has a length.
    if (!FindSpeechLimits(doc->m_audio, pane, from, to, 6, options, outBegin, outEnd) || outEnd <= outBegin)
        return false;
    // The fields are written directly, so the rectangle has to be worked out from them afterwards
    // and the curves refreshed.
    pane->m_nSelectionBegin = outBegin;
    pane->m_nSelectionEnd = outEnd;
    pane->m_bSelectionActive = 1;
    pane->UpdateSelectionRect();
    pane->RefreshCurveArea();
    return true;
}

// Passes the command on to the mapping tools and does nothing where they are absent.
void CPageSmoothing::MapTextToSpeech()
{
    if (ITextMappingLink* mapping = Link<ITextMappingLink>())
        mapping->MapTextToSpeech();
}
