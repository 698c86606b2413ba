/*
 * Builds the comb preview and the comb controls that the comb and brush tabs share, and the comb
 * tab itself. The builders create each spin box or slider, wire its change handler to a settings
 * field and register it in m_comb, so that a later load can push the settings back into the same
 * controls. An edit travels from the control through BoundFoPageValue into the document's audio
 * buffer, and from there to the preview or a recomputation. The handlers ignore changes while
 * m_bLoading is set, which keeps a load from being taken for an edit. For the preview,
 * ComputePreviewFo fills the score curve that DrawResult then draws.
 */
#include "analysis/ui/page_fzero_comb.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/tracking_selection.h"
#include "analysis/ui/page_fzero_amdf.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"

namespace {
const FoPageIds kCombIds{.panel = 1541,
                         .position = 1540,
                         .zoom = 1538,
                         .gain = 1539,
                         .time = 1542,
                         .dur = 1543,
                         .value = 1550,
                         .valueCaption = "Comb value",
                         .fmin = 1119,
                         .fmax = 1120,
                         .fminLabel = 1117,
                         .fmaxLabel = 1118,
                         .defaultButton = 1328,
                         .resetButton = 1555,
                         .colorButton = 1330,
                         .setButton = 1556};

// One function words both ends of a band, so Load and the slider handler cannot show different
// texts: false with 60 gives "Fmin: 60.Hz".
QString BandLabel(bool upper, int value)
{
    return (upper ? QStringLiteral("Fmax: %1.Hz") : QStringLiteral("Fmin: %1.Hz")).arg(value);
}
} // namespace

// The 1.1 leaves headroom above the highest peak: a largest score of 2.0 gives a full scale of
// 2.2, so the peak reaches about 91 % of the height.
double CombFullScale(std::span<const double> curve, int fzeroMax)
{
    // A negative fzeroMax is raised to 0 before the cast, since as a size_t it would become a huge
    // count. The curve's own size caps the scan when the curve is shorter than the range.
    const size_t n = std::min(curve.size(), size_t(std::max(fzeroMax, 0)));
    double largest = 0.0;
    for (size_t j = 0; j < n; ++j)
        largest = std::max(largest, curve[j]);
    return 1.1 * largest;
}

// Steps and drawing are kept apart so that the caller receives the same steps that were painted;
// DrawResult keeps them in m_lastCurve.
std::vector<PreviewCurveStep> DrawCombCurve(QImage& image, const CAudioBuffer& a)
{
    // With FZeroMax at 1 or below, the range from 0 to n - 1 has no extent to spread over the
    // panel, so nothing is drawn and the result is empty.
    const int n = a.FZeroMax;
    if (n <= 1)
        return {};
    const std::vector<double>& curve = a.CombScoreCurve;
    std::vector<PreviewCurveStep> steps =
        PreviewCurveSteps(curve, 0, n - 1, n, image.width(), image.height(), CombFullScale(curve, n));
    DrawPreviewCurve(image, steps, image.height() - 1);
    return steps;
}

// Run this with m_bLoading set: each setValue that changes a control signals valueChanged, and the
// handlers would otherwise store and redraw once per control.
void CombPassControls::Load(CFoSettings& s)
{
    for (const Spin& spin : spins) {
        // A spin box silently clamps what it is given, so the field is bounded first. A stored
        // peak count of 40 becomes 32 in both the settings and the box.
        s.*spin.field = BoundFoPageValue(s.*spin.field, spin.bounds);
        spin.box->setValue(s.*spin.field);
    }
    // A value above its slider's range (a default of the primate mode, a file) is brought to the
    // slider's end, so that the field and the slider agree.
    for (const Slider& slider : sliders) {
        s.*slider.field = BoundFoPageValue(s.*slider.field, slider.bounds);
        slider.slider->setValue(s.*slider.field);
        // The label is written here because the slider's handler, which normally rewrites it,
        // returns early during a load.
        slider.label->setText(BandLabel(slider.upper, s.*slider.field));
    }
}

// ---------------------------------------------------------------------------------------------
// Shared by the comb and brush tabs

int CCombPreviewPage::ComputePreviewFo(CAudioBuffer& a, int position)
{
    // Clearing the curve first keeps scores of an earlier frame out of the drawing wherever the
    // new computation writes nothing. A negative result is reported as 0.
    std::fill(a.CombScoreCurve.begin(), a.CombScoreCurve.end(), 0.0);
    return std::max(a.ComputeFoComb(position), 0);
}

void CCombPreviewPage::DrawResult(QImage& image, CAudioBuffer& a)
{
    m_lastCurve = DrawCombCurve(image, a);
}

// The caption takes the given column and the box the next one, so neighbouring edits in a row must
// start two columns apart.
QSpinBox* CCombPreviewPage::AddSpinEdit(QGridLayout* grid, int row, int column, const QString& caption, int id,
                                        FoPageBounds bounds, std::function<void(CAudioBuffer&, int)> store,
                                        QLabel** labelOut)
{
    auto* label = new QLabel(caption, this);
    auto* box = new QSpinBox(this);
    box->setObjectName(ControlName(id));
    box->setRange(bounds.lowest, bounds.highest);
    box->setMinimumWidth(56);
    grid->addWidget(label, row, column);
    grid->addWidget(box, row, column + 1);
    if (labelOut)
        *labelOut = label;
    // The handler owns the store callback, which outlives this call. It runs with a bounded value,
    // and only when no load is under way and both a document and a view exist.
    connect(box, &QSpinBox::valueChanged, this, [this, bounds, store = std::move(store)](int value) {
        if (m_bLoading)
            return;
        CQuavelonDoc* doc = Doc();
        if (!doc || !View())
            return;
        store(doc->m_audio, BoundFoPageValue(value, bounds));
    });
    return box;
}

// The pointer to member lets one handler serve any integer setting. The value is stored before
// ParameterChanged runs, so that whatever it triggers sees the new setting.
QSpinBox* CCombPreviewPage::AddCombSpin(QGridLayout* grid, int row, int column, const QString& caption, int id,
                                        int CFoSettings::*field, FoPageBounds bounds)
{
    QSpinBox* box = AddSpinEdit(grid, row, column, caption, id, bounds, [this, field](CAudioBuffer& a, int v) {
        static_cast<CFoSettings&>(a).*field = v;
        ParameterChanged();
    });
    // Registering the box is what makes Load fill it; a spin made through AddSpinEdit alone has to
    // be loaded by its own tab.
    m_comb.spins.push_back({box, field, bounds});
    return box;
}

QSlider* CCombPreviewPage::AddCombSlider(QVBoxLayout* layout, int sliderId, int labelId, int CFoSettings::*field,
                                         FoPageBounds bounds, int tick, bool upper)
{
    QSlider* slider = AddSlider(layout, sliderId, labelId, bounds.lowest, bounds.highest, tick);
    // AddSlider creates the label under this control name, so the lookup has to follow that call.
    auto* label = findChild<QLabel*>(ControlName(labelId));
    m_comb.sliders.push_back({slider, label, field, bounds, upper});
    // Dragging updates the setting, its label and the preview at each move. Recomputing the Fo is
    // left to the release, where each tab decides through OnRangeSliderReleased whether to do it.
    connect(slider, &QSlider::valueChanged, this, [this, field, bounds, label, upper](int value) {
        if (m_bLoading)
            return;
        CQuavelonDoc* doc = Doc();
        if (!doc || !View())
            return;
        CFoSettings& s = doc->m_audio;
        s.*field = BoundFoPageValue(value, bounds);
        label->setText(BandLabel(upper, s.*field));
        RefreshSettingsRecords();
        DrawPreview();
    });
    connect(slider, &QSlider::sliderReleased, this, [this] {
        if (Doc() && View())
            OnRangeSliderReleased();
    });
    return slider;
}

// ---------------------------------------------------------------------------------------------
// Comb

CPageComb::CPageComb(CPageFzero* host, QWidget* parent)
    : CCombPreviewPage(FOMETHOD_COMB, QStringLiteral("Comb"), QStringLiteral("PageComb"), kCombIds, host, parent)
{
}

// The local helper builds one group per comb pass from control ids, settings fields and bounds.
// The two count edits take columns 0 to 3 of the grid, and the stretch on column 4 keeps them to
// the left.
void CPageComb::BuildOwnControls(QVBoxLayout* layout)
{
    const auto pass = [&](const QString& caption, int peakId, int peakSpin, int CFoSettings::*peaks, int teethId,
                          int CFoSettings::*teeth, int lowSlider, int lowLabel, int CFoSettings::*low,
                          FoPageBounds lowBounds, int lowTick, int highSlider, int highLabel,
                          int CFoSettings::*high, FoPageBounds highBounds, int highTick) {
        auto* group = new QGroupBox(caption, this);
        auto* box = new QVBoxLayout(group);
        auto* grid = new QGridLayout;
        AddCombSpin(grid, 0, 0, QStringLiteral("NbPeak"), peakId, peaks, kCombCountBounds);
        AddCombSpin(grid, 0, 2, QStringLiteral("NbTeeth"), teethId, teeth, kCombCountBounds);
        grid->setColumnStretch(4, 1);
        box->addLayout(grid);
        AddCombSlider(box, lowSlider, lowLabel, low, lowBounds, lowTick, false);
        AddCombSlider(box, highSlider, highLabel, high, highBounds, highTick, true);
        (void)peakSpin;
        return group;
    };
    layout->addWidget(pass(QStringLiteral("Comb"), 1164, 1165, &CFoSettings::MaxNbPeak, 1154,
                           &CFoSettings::MaxNbDent, 1121, 1123, &CFoSettings::MinHarmon, kCombHarmonBounds, 100,
                           1122, 1124, &CFoSettings::MaxHarmon, kCombHarmonMaxBounds, 500));
    layout->addWidget(pass(QStringLiteral("Differential comb"), 1168, 1169, &CFoSettings::DiffMaxNbPeak, 157,
                           &CFoSettings::DiffMaxNbDent, 1125, 1127, &CFoSettings::DiffMinHarmon, kDiffHarmonBounds,
                           500, 1126, 1128, &CFoSettings::DiffMaxHarmon, kDiffHarmonBounds, 500));
    // The second differential pass is carried by the settings but not offered.
    QGroupBox* second = pass(QStringLiteral("H 2"), 1170, 1171, &CFoSettings::Diff2MaxNbPeak, 1157,
                             &CFoSettings::Diff2MaxNbDent, 1129, 1131, &CFoSettings::Diff2MinHarmon,
                             kDiffHarmonBounds, 500, 1130, 1132, &CFoSettings::Diff2MaxHarmon, kDiffHarmonBounds, 500);
    // The hidden group's controls are registered in m_comb like the others, so Load still brings
    // the second differential pass's fields into their bounds.
    layout->addWidget(second);
    second->hide();

    m_pInterpolate = new QCheckBox(QStringLiteral("Interpolate"), this);
    m_pInterpolate->setObjectName(ControlName(1182));
    m_pInterpolate->setEnabled(false);
    m_pInterpolate->hide();
    layout->addWidget(m_pInterpolate);
    // The clicked signal comes from the user and not from setChecked, so loading the state does
    // not run this handler.
    connect(m_pInterpolate, &QCheckBox::clicked, this, [this](bool on) {
        CQuavelonView* view = View();
        if (m_bLoading || !Doc() || !view)
            return;
        view->Interpolate = on ? 1 : 0;
        view->RefreshPane();
    });
}

void CPageComb::LoadOwnControls(CAudioBuffer& a)
{
    if (CQuavelonView* view = View())
        m_pInterpolate->setChecked(view->Interpolate != 0);
    m_comb.Load(a);
}

// Writes the defaults into the settings first, then reloads the controls from them, and recomputes
// last. The order matters in primate mode: the upper harmonic limit of 6000 is cut to 4000 by the
// reload, and the recomputation then uses the value the slider shows.
void CPageComb::OnDefault()
{
    CAudioBuffer& a = Doc()->m_audio;
    const bool primate = Primate();
    a.FZeroMin = 60;
    a.FZeroMax = primate ? 4000 : 400;
    a.MaxNbPeak = 25;
    a.MaxNbDent = 6;
    a.MinHarmon = 50;
    // The primate default lies above the slider's range; the reload brings it to the slider's end.
    a.MaxHarmon = primate ? 6000 : 1000;
    a.DiffMaxNbPeak = 25;
    a.DiffMaxNbDent = 1;
    a.DiffMinHarmon = 50;
    a.DiffMaxHarmon = 4500;
    a.Diff2MaxNbDent = 0;
    a.Diff2MaxNbPeak = 25;
    a.Diff2MinHarmon = 1000;
    a.Diff2MaxHarmon = 4500;
    OnSetActive();
    RecomputeFZeroIfGlobal();
}

// Returns the address of the view's own colour, so a change made through it acts on that view
// directly; the pointer must not outlive the view.
unsigned* CPageComb::CurveColor(CQuavelonView& view)
{
    return &view.FZeroColor;
}
