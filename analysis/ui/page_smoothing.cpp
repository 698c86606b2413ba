#include "analysis/ui/page_smoothing.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/audio_buffer_segmentation.h"
#include "analysis/ui/fo_check_group.h"
#include "app/ui/active_panes.h"
#include "app/ui/quavelon_doc.h"
#include "display/ui/quavelon_view.h"
#include "layers/ui/wave_view.h"
#include "platform/message_box.h"
#include "platform/profile.h"

namespace {

// Step of the calibration and pause tools ("Screen"/"AlignStepInMs", ms).
unsigned PauseStepMs()
{
    return static_cast<unsigned>(std::clamp(
        qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("AlignStepInMs"), 20), 1, 1000));
}

// Shortest pause, ms.
constexpr unsigned kMinimumPauseMs = 100;

QString PointsText(const CAudioBuffer& a, int logPoints)
{
    const int points = 1 << std::clamp(logPoints, 5, 14);
    const int ms = a.m_nSampleRate ? std::max<int>(1, int(int64_t(points) * 1000 / a.m_nSampleRate)) : 1;
    return QStringLiteral("%1 Points  Duration: %2 ms").arg(points).arg(ms);
}

} // namespace

CPageSmoothing::CPageSmoothing(QWidget* parent)
    : CSetupPage(PAGE_SMOOTHING, QStringLiteral("Bandpass intensity"), QStringLiteral("smoothing"),
                 QStringLiteral("PageSmoothing"), parent)
{
}

CPageSmoothing::~CPageSmoothing() = default;

void CPageSmoothing::AddSlider(QGridLayout* grid, const QString& label, int minimum, int maximum,
                               std::function<int(const CAudioBuffer&)> get,
                               std::function<void(CAudioBuffer&, int)> set,
                               std::function<QString(const CAudioBuffer&, int)> text)
{
    const int row = grid->rowCount();
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(minimum, maximum);
    slider->setObjectName(label);
    auto* readout = new QLabel(this);
    readout->setMinimumWidth(90);
    grid->addWidget(new QLabel(label, this), row, 0);
    grid->addWidget(slider, row, 1);
    grid->addWidget(readout, row, 2);
    const size_t index = m_sliders.size();
    m_sliders.push_back({slider, readout, std::move(get), std::move(set), std::move(text)});
    connect(slider, &QSlider::valueChanged, this, [this, index](int value) {
        if (m_bLoading)
            return;
        CQuavelonDoc* doc = GetActiveQuavelonDoc();
        if (!doc)
            return;
        m_sliders[index].set(doc->m_audio, value);
        LoadControls(); // the limit rules may move the value and its partner
    });
    connect(slider, &QSlider::sliderReleased, this, &CPageSmoothing::OnSegmentation);
}

void CPageSmoothing::OnInitDialog()
{
    auto* layout = new QVBoxLayout(this);
    auto* segmentationBox = new QGroupBox(QStringLiteral("Segmentation"), this);
    auto* box = new QVBoxLayout(segmentationBox);
    auto* grid = new QGridLayout;
    using A = CAudioBuffer;
    AddSlider(
        grid, QStringLiteral("Min Freq"), 100, 9700,
        [](const A& a) { return a.m_segmentation.BandPassMinFreq; },
        [](A& a, int v) { MoveSegmentationMinimum(a.m_segmentation, v); },
        [](const A&, int v) { return QStringLiteral("Min %1 Hz").arg(v); });
    AddSlider(
        grid, QStringLiteral("Max freq"), 500, 10000,
        [](const A& a) { return a.m_segmentation.BandPassMaxFreq; },
        [](A& a, int v) { MoveSegmentationMaximum(a.m_segmentation, v, a.m_nSampleRate); },
        [](const A&, int v) { return QStringLiteral("Max %1 Hz").arg(v); });
    AddSlider(
        grid, QStringLiteral("Peak threshold"), 3, 20,
        [](const A& a) { return a.m_segmentation.settings.PeakTreshold; },
        [](A& a, int v) { a.m_segmentation.settings.PeakTreshold = v; },
        [](const A&, int v) { return QStringLiteral("%1 dB").arg(v); });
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
    m_pDuration->setRange(20, 250);
    m_pCoherence = new QSpinBox(this);
    m_pCoherence->setRange(0, 200);
    m_pByPixel = new QCheckBox(QStringLiteral("By pixel"), this);
    m_pTransferLayer = new QSpinBox(this);
    m_pTransferLayer->setRange(1, kLayerCount);
    form->addRow(QStringLiteral("Duration"), m_pDuration);
    form->addRow(QStringLiteral("I Coherence"), m_pCoherence);
    form->addRow(m_pByPixel);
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
    auto addButton = [&](const QString& text, const QString& name, int row, int column) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        buttons->addWidget(b, row, column);
        return b;
    };
    auto* segmentation = addButton(QStringLiteral("Segmentation"), QStringLiteral("segmentation"), 0, 0);
    auto* defaults = addButton(QStringLiteral("Default"), QStringLiteral("default"), 0, 1);
    auto* transfer = addButton(QStringLiteral("Transfer to ->"), QStringLiteral("transfer"), 0, 2);
    buttons->addWidget(new QLabel(QStringLiteral("Remove"), this), 1, 0);
    auto* removeAll = addButton(QStringLiteral("All"), QStringLiteral("removeAll"), 1, 1);
    auto* removeScreen = addButton(QStringLiteral("Screen"), QStringLiteral("removeScreen"), 1, 2);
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
    layout->addWidget(pausesBox);

    m_pFoCheck = new CFoCheckGroup(this);
    layout->addWidget(m_pFoCheck);
    layout->addStretch(1);

    connect(segmentation, &QPushButton::clicked, this, &CPageSmoothing::OnSegmentation);
    connect(transfer, &QPushButton::clicked, this, &CPageSmoothing::OnTransfer);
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
    connect(m_pDuration, &QSpinBox::valueChanged, this, storeSpin);
    connect(m_pCoherence, &QSpinBox::valueChanged, this, storeSpin);
    connect(m_pTransferLayer, &QSpinBox::valueChanged, this, [this, storeSpin] {
        storeSpin();
        if (!m_bLoading)
            CountScreenSegments();
    });
}

bool CPageSmoothing::OnSetActive()
{
    const bool ok = CSetupPage::OnSetActive();
    CountScreenSegments();
    return ok;
}

void CPageSmoothing::LoadControls()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !m_pByPixel)
        return;
    const CAudioBuffer& a = doc->m_audio;
    const SegmentationSettings& s = a.m_segmentation.settings;
    m_bLoading = true;
    const int cap = BandSliderCap(a.m_nSampleRate);
    for (size_t i = 0; i < m_sliders.size(); ++i) {
        SliderRow& row = m_sliders[i];
        if (i == 0)
            row.slider->setRange(100, std::max(100, cap - 300));
        else if (i == 1)
            row.slider->setRange(500, std::max(500, cap));
        const int value = row.get(a);
        row.slider->setValue(value);
        row.readout->setText(row.text ? row.text(a, value) : QString::number(value));
    }
    m_pDuration->setValue(s.MinSegmentDuration);
    m_pCoherence->setValue(s.CoherenceIntensity);
    m_pByPixel->setChecked(s.ByPixel != 0);
    m_pTransferLayer->setValue(std::clamp(s.TransferLayer, 0, kLayerCount - 1) + 1);
    m_pLock->setChecked(s.Lock != 0);
    if (CQuavelonView* pane = GetActiveAnalysisView()) {
        m_pChannel->setChecked(pane->m_analysisView.Channel != 0);
        m_pParabola->setChecked(pane->m_analysisView.Parabola != 0);
        m_pLpc->setChecked(pane->m_analysisView.Lpc != 0);
    }
    m_pPauseLevel->setText(QStringLiteral("Pause level: %1 dB").arg(a.m_segmentation.pauses.pauseLevel));
    m_bLoading = false;
}

bool CPageSmoothing::DoDataExchange(bool save)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !m_pByPixel || !m_pTransferLayer)
        return true;
    SegmentationSettings& s = doc->m_audio.m_segmentation.settings;
    if (save) {
        s.ByPixel = m_pByPixel->isChecked() ? 1 : 0;
        s.TransferLayer = m_pTransferLayer->value() - 1;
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

void CPageSmoothing::OnSegmentation()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!doc || !pane)
        return;
    UpdateData(true);
    uint32_t begin = 0, end = 0;
    if (!pane->ShownSampleRange(begin, end))
        return;
    AnalysisViewSettings& view = pane->m_analysisView;
    const int curves = view.SegmentationCurvesShown, recompute = view.BandRecompute;
    view.SegmentationCurvesShown = view.BandRecompute = view.SegmentationMarksShown = 1;
    RunSegmentationCommand(doc->m_audio, begin, end, pane->ShownColumnCount(), view.Lpc);
    view.SegmentationCurvesShown = curves;
    view.BandRecompute = recompute;
    pane->RefreshPane();
    CountScreenSegments();
}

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
    CAudioBuffer& audio = doc->m_audio;
    const int layer = std::clamp(audio.m_segmentation.settings.TransferLayer, 0, kLayerCount - 1);
    CWaveView* layers = pane->GetLayerView();
    const QString shortName = layers ? layers->m_layerShortNames[size_t(layer)] : QString();
    const QString channel = SegmentChannelText(audio.m_nChannels, audio.m_nAnalysisChannel);
    if (TransferScreenSegmentsInRange(audio.SegmentationMarks, audio.LayerTables[layer], layer, shortName,
                                      audio.m_nSampleRate, channel, begin,
                                      end) == TransferResult::Transferred) {
        doc->SetModifiedFlag();
        if (layers)
            layers->InvalidateLayerRow(layer);
    }
    CountScreenSegments();
}

void CPageSmoothing::OnDefault()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    ApplySegmentationDefaults(doc->m_audio);
    LoadControls();
    OnSegmentation();
}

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
    a.m_segmentation.settings.Lock = 1;
    if (pane)
        pane->m_analysisView.SegmentationCurvesShown = 0;
    LoadControls();
    RefreshPane();
    CountScreenSegments();
}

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
    AnalysisViewSettings& view = pane->m_analysisView;
    QRadioButton* chosen = parabola ? m_pParabola : m_pChannel;
    QRadioButton* other = parabola ? m_pChannel : m_pParabola;
    (parabola ? view.Parabola : view.Channel) = chosen->isChecked() ? 1 : 0;
    (parabola ? view.Channel : view.Parabola) = 0;
    other->setChecked(false);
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
    LoadControls();
    OnSegmentation();
}

void CPageSmoothing::CountScreenSegments()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    uint32_t begin = 0, end = 0;
    m_nScreenCount = m_nLayerCount = 0;
    if (doc && pane && pane->ShownSampleRange(begin, end)) {
        const CAudioBuffer& a = doc->m_audio;
        const int layer = std::clamp(a.m_segmentation.settings.TransferLayer, 0, kLayerCount - 1);
        m_nScreenCount = ::CountScreenSegments(a.SegmentationMarks, begin, end);
        m_nLayerCount = CountLayerSegments(a.LayerTables[layer], a.m_nSampleRate, begin, end);
    }
    if (m_pScreenCount) {
        m_pScreenCount->setText(QStringLiteral("%1 Screen segments").arg(m_nScreenCount));
        m_pLayerCount->setText(QStringLiteral("%1 Layer segments").arg(m_nLayerCount));
    }
}

bool CPageSmoothing::OnCalibratePauses()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!doc || !pane)
        return false;
    int begin = 0, end = 0;
    if (!pane->GetSelectionSamples(begin, end) || end <= begin ||
        !CalibratePauseLevel(doc->m_audio, PauseStepMs(), begin, end)) {
        qv::QvMessageBox(QStringLiteral("Select a typical pause longer than the time resolution first."));
        return false;
    }
    LoadControls();
    return true;
}

int CPageSmoothing::OnFindPauses()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    uint32_t begin = 0, end = 0;
    if (!doc || !pane || !pane->ShownSampleRange(begin, end))
        return 0;
    const int count = GenerateBandPauses(doc->m_audio, PauseStepMs(), int(begin), int(end), kMinimumPauseMs);
    pane->RefreshPane();
    return count;
}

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
    SpeechLimitOptions options;
    options.resolutionMs =
        qv::Profile::GetInt(QStringLiteral("Synthesis"), QStringLiteral("Resolution"), options.resolutionMs);
    if (!FindSpeechLimits(doc->m_audio, pane, from, to, 6, options, outBegin, outEnd) || outEnd <= outBegin)
        return false;
    pane->m_nSelectionBegin = outBegin;
    pane->m_nSelectionEnd = outEnd;
    pane->m_bSelectionActive = 1;
    pane->UpdateSelectionRect();
    pane->RefreshCurveArea();
    return true;
}
