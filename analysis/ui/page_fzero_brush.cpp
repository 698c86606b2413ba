/*
 * Brush analysis gets its tab here, built on the comb preview page. Its settings live in two
 * places: noise, tone and frame counts are members of the page, while the Retain, comb and
 * enhancement values belong to the document's CAudioBuffer. Loading the tab bounds both sets,
 * fills the controls and turns the buffer's brush mode on; DoDataExchange(true) turns it off again
 * when the tab is left. Because the preview reuses the comb computation, ComputePreviewFo() sets
 * brush mode itself before calling the base class.
 */
#include "analysis/ui/page_fzero_brush.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <utility>

#include "analysis/tracking_selection.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"

namespace {
const FoPageIds kBrushIds{.panel = 1549,
                          .position = 1546,
                          .zoom = 1544,
                          .gain = 1545,
                          .time = 1547,
                          .dur = 1548,
                          .value = 1551,
                          .valueCaption = "Brush value",
                          .fmin = 1372,
                          .fmax = 1374,
                          .fminLabel = 1373,
                          .fmaxLabel = 1375,
                          .defaultButton = 1371,
                          .resetButton = 1556,
                          .colorButton = 1528,
                          .setButton = 0};
} // namespace

CPageMulti::CPageMulti(CPageFzero* host, QWidget* parent)
    : CCombPreviewPage(FOMETHOD_BRUSH, QStringLiteral("Brush"), QStringLiteral("PageMulti"), kBrushIds, host, parent)
{
}

void CPageMulti::BuildOwnControls(QVBoxLayout* layout)
{
    auto* group = new QGroupBox(QStringLiteral("BRUSH"), this);
    auto* grid = new QGridLayout(group);
    // The switches.
    m_pNoiseOn = new QCheckBox(QStringLiteral("Noise"), this);
    m_pNoiseOn->setObjectName(QStringLiteral("BrushNoiseOn"));
    m_pToneOn = new QCheckBox(QStringLiteral("Tone"), this);
    m_pToneOn->setObjectName(ControlName(2002));
    grid->addWidget(m_pNoiseOn, 0, 0);
    grid->addWidget(m_pToneOn, 0, 2);
    // Builds a setter for an edit whose value belongs to the page, so the buffer argument goes
    // unused. The returned function holds its own copies of this and member, and so stays valid
    // after BuildOwnControls() has returned.
    const auto local = [this](int CPageMulti::*member) {
        return [this, member](CAudioBuffer&, int v) {
            this->*member = v;
            ParameterChanged();
        };
    };
    // The caption is handed back as well, because EnableSwitchedControls() greys it together with
    // its edit.
    m_pNoise = AddSpinEdit(grid, 1, 0, QStringLiteral("Noise [0.1%]"), 2006, kBrushNoiseBounds,
                           local(&CPageMulti::m_nBrushNoise), &m_pNoiseLabel);
    m_pNoiseLabel->setObjectName(ControlName(2004));
    m_pTone = AddSpinEdit(grid, 1, 2, QStringLiteral("Tone [0.1%]"), 2007, kBrushToneBounds,
                          local(&CPageMulti::m_nBrushTone), &m_pToneLabel);
    m_pToneLabel->setObjectName(ControlName(2005));
    m_pFramesLeft = AddSpinEdit(grid, 2, 0, QStringLiteral("Frames left"), 2026, kBrushFramesBounds,
                                local(&CPageMulti::m_nBrushFramesLeft));
    m_pFramesRight = AddSpinEdit(grid, 2, 2, QStringLiteral("Frames right"), 2010, kBrushFramesBounds,
                                 local(&CPageMulti::m_nBrushFramesRight));
    m_pInterval = AddSpinEdit(grid, 3, 0, QStringLiteral("Interval [ms]"), 2012, kRetainIntervalBounds,
                              [this](CAudioBuffer& a, int v) {
                                  // The interval also sets the deviation, and its edit shows it.
                                  a.RetainInterval = v;
                                  // The deviation has its own range, so the interval is bounded
                                  // again before it is reused: an interval of 50 gives a deviation
                                  // of 50 if the deviation's bounds allow it.
                                  a.RetainDeviation = BoundFoPageValue(v, kRetainDeviationBounds);
                                  {
                                      // Marks the setValue() below as a change made by code, so it
                                      // does not count as a second edit. The former flag is put
                                      // back instead of plain false, which keeps an outer load in
                                      // force. m_pDeviation is assigned further down, but it is
                                      // read only when the interval changes.
                                      const bool was = std::exchange(m_bLoading, true);
                                      m_pDeviation->setValue(a.RetainDeviation);
                                      m_bLoading = was;
                                  }
                                  // Called once, after interval and deviation are both stored, so
                                  // the recalculation never sees a new interval with an old
                                  // deviation.
                                  ParameterChanged();
                              });
    m_pInterval->setSingleStep(10);
    m_pWidth = AddSpinEdit(grid, 3, 2, QStringLiteral("Width [Hz]"), 2017, kRetainToothWidthBounds,
                           [this](CAudioBuffer& a, int v) {
                               a.RetainToothWidth = v;
                               ParameterChanged();
                           });
    // The deviation can still be edited on its own, but the next interval change overwrites it.
    m_pDeviation = AddSpinEdit(grid, 4, 0, QStringLiteral("Dev [%]"), 2019, kRetainDeviationBounds,
                               [this](CAudioBuffer& a, int v) {
                                   a.RetainDeviation = v;
                                   ParameterChanged();
                               });
    m_pStep = AddSpinEdit(grid, 4, 2, QStringLiteral("Step [0.1%]"), 2021, kRetainStepBounds,
                          [this](CAudioBuffer& a, int v) {
                              a.RetainStep = v;
                              ParameterChanged();
                          });
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto* note = new QLabel(QStringLiteral("Comb parameters in Comb selection box"), this);
    grid->addWidget(note, 5, 0, 1, 4);
    layout->addWidget(group);

    // The comb values the brush also reads; carried here but edited on the comb tab.
    auto* hidden = new QGroupBox(QStringLiteral("Comb"), this);
    auto* hiddenBox = new QVBoxLayout(hidden);
    auto* hiddenGrid = new QGridLayout;
    AddCombSpin(hiddenGrid, 0, 0, QStringLiteral("NbPeak"), 1403, &CFoSettings::MaxNbPeak, kCombCountBounds);
    AddCombSpin(hiddenGrid, 0, 2, QStringLiteral("NbTeeth"), 1405, &CFoSettings::MaxNbDent, kCombCountBounds);
    AddCombSpin(hiddenGrid, 1, 0, QStringLiteral("NbPeak"), 1411, &CFoSettings::DiffMaxNbPeak, kCombCountBounds);
    AddCombSpin(hiddenGrid, 1, 2, QStringLiteral("NbTeeth"), 1413, &CFoSettings::DiffMaxNbDent, kCombCountBounds);
    hiddenBox->addLayout(hiddenGrid);
    // The final argument is false for each lower harmonic limit and true for each upper one.
    AddCombSlider(hiddenBox, 1407, 1408, &CFoSettings::MinHarmon, kCombHarmonBounds, 100, false);
    AddCombSlider(hiddenBox, 1409, 1410, &CFoSettings::MaxHarmon, kCombHarmonMaxBounds, 500, true);
    AddCombSlider(hiddenBox, 1415, 1416, &CFoSettings::DiffMinHarmon, kDiffHarmonBounds, 500, false);
    AddCombSlider(hiddenBox, 1417, 1418, &CFoSettings::DiffMaxHarmon, kDiffHarmonBounds, 500, true);
    layout->addWidget(hidden);
    hidden->hide();
    // The box is hidden but still created, connected and loaded, since LoadOwnControls() sets it
    // without a null test.
    m_pEnhance = new QCheckBox(QStringLiteral("Enhance"), this);
    m_pEnhance->setObjectName(ControlName(2003));
    layout->addWidget(m_pEnhance);
    m_pEnhance->hide();

    // The clicked signal comes from the user and not from setChecked(), so loading the page does
    // not run this. A click only stores the switch and greys or frees the edit; no recomputation
    // is asked for.
    connect(m_pNoiseOn, &QCheckBox::clicked, this, [this](bool on) {
        if (m_bLoading || !Doc() || !View())
            return;
        m_nBrushNoiseOn = on ? 1 : 0;
        EnableSwitchedControls();
    });
    connect(m_pToneOn, &QCheckBox::clicked, this, [this](bool on) {
        if (m_bLoading || !Doc() || !View())
            return;
        m_nBrushToneOn = on ? 1 : 0;
        EnableSwitchedControls();
    });
    connect(m_pEnhance, &QCheckBox::clicked, this, [this](bool on) {
        CQuavelonDoc* doc = Doc();
        if (m_bLoading || !doc || !View())
            return;
        int& enhance = doc->m_audio.m_brush.settings.EnhanceSpectrum;
        // The previous value is kept for comparison, so Fo is recomputed only when the setting
        // really changes.
        const int was = std::exchange(enhance, on ? 1 : 0);
        if (was != enhance)
            RecomputeFZero();
    });
}

// Disabling an edit does not clear it: the number stays in the page and is there again when the
// switch is turned back on.
void CPageMulti::EnableSwitchedControls()
{
    m_pNoise->setEnabled(m_nBrushNoiseOn != 0);
    m_pNoiseLabel->setEnabled(m_nBrushNoiseOn != 0);
    m_pTone->setEnabled(m_nBrushToneOn != 0);
    m_pToneLabel->setEnabled(m_nBrushToneOn != 0);
}

// With save false the base class does the loading; with save true the work is done here alone,
// without the base class. When there is no document or view nothing is changed and the exchange
// still counts as successful.
bool CPageMulti::DoDataExchange(bool save)
{
    CQuavelonDoc* doc = Doc();
    if (!doc || !View())
        return true;
    if (!save)
        return CFoMethodPage::DoDataExchange(false);
    // Leaving the tab: the analysis pane leaves brush mode; the step is recorded as on entry.
    m_nCursor = 0;
    m_nChannel = 0;
    if (CMainFrame* frame = GetMainFrame())
        frame->RecordMacroStep(PageKey(), QStringLiteral("Select"), QString());
    // Brush mode is cleared before the method is given back, so the refresh that may follow
    // already sees it off. The pane is refreshed only if GiveMethodBack() reports true.
    doc->m_audio.m_bBrushMode = 0;
    // The brush lent by the Grooming page's "Brush" is left: the user's method comes back.
    if (doc->m_audio.GiveMethodBack())
        View()->RefreshPane();
    return true;
}

// All values are bounded before any edit is filled, so the stored numbers and the spin boxes
// agree.
void CPageMulti::LoadOwnControls(CAudioBuffer& a)
{
    m_pEnhance->setChecked(a.m_brush.settings.EnhanceSpectrum != 0);
    m_pNoiseOn->setChecked(m_nBrushNoiseOn != 0);
    m_pToneOn->setChecked(m_nBrushToneOn != 0);
    m_comb.Load(a);
    // These four belong to the page and not to the sound, so they carry over when another document
    // is loaded, unlike the Retain values taken from the buffer.
    m_nBrushNoise = BoundFoPageValue(m_nBrushNoise, kBrushNoiseBounds);
    m_nBrushTone = BoundFoPageValue(m_nBrushTone, kBrushToneBounds);
    m_nBrushFramesLeft = BoundFoPageValue(m_nBrushFramesLeft, kBrushFramesBounds);
    m_nBrushFramesRight = BoundFoPageValue(m_nBrushFramesRight, kBrushFramesBounds);
    a.RetainInterval = BoundFoPageValue(a.RetainInterval, kRetainIntervalBounds);
    a.RetainToothWidth = BoundFoPageValue(a.RetainToothWidth, kRetainToothWidthBounds);
    a.RetainDeviation = BoundFoPageValue(a.RetainDeviation, kRetainDeviationBounds);
    a.RetainStep = BoundFoPageValue(a.RetainStep, kRetainStepBounds);
    m_pNoise->setValue(m_nBrushNoise);
    m_pTone->setValue(m_nBrushTone);
    m_pFramesLeft->setValue(m_nBrushFramesLeft);
    m_pFramesRight->setValue(m_nBrushFramesRight);
    // The interval's setter also overwrites RetainDeviation, so it must not run for this change
    // made by code. Otherwise a stored deviation of 30 beside an interval of 50 would become 50
    // before its own edit is filled.
    m_pInterval->setValue(a.RetainInterval);
    m_pWidth->setValue(a.RetainToothWidth);
    m_pDeviation->setValue(a.RetainDeviation);
    m_pStep->setValue(a.RetainStep);
    // Needs the switch members, not the check boxes, and finishes the controls before brush mode
    // is turned on.
    EnableSwitchedControls();
    a.m_bBrushMode = 1;
}

int CPageMulti::ComputePreviewFo(CAudioBuffer& a, int position)
{
    // Set before the base class runs, so the comb computation finds the buffer in brush mode even
    // if something has cleared it since the tab was loaded.
    a.m_bBrushMode = 1;
    return CCombPreviewPage::ComputePreviewFo(a, position);
}

// Resets the buffer's settings and the two curve colours. The page's own noise, tone and frame
// values and their switches keep what the user entered.
void CPageMulti::OnDefault()
{
    CAudioBuffer& a = Doc()->m_audio;
    CQuavelonView* view = View();
    a.FZeroMin = 60;
    a.FZeroMax = 800;
    a.MaxNbPeak = 25;
    a.MaxNbDent = 6;
    a.MinHarmon = 50;
    a.MaxHarmon = 1000;
    a.DiffMaxNbPeak = 25;
    a.DiffMaxNbDent = 1;
    a.DiffMinHarmon = 50;
    a.DiffMaxHarmon = 4500;
    // The Diff2 values have no controls on this tab, not even among the hidden ones, so here they
    // change only through this reset.
    a.Diff2MaxNbDent = 0;
    a.Diff2MaxNbPeak = 25;
    a.Diff2MinHarmon = 1000;
    a.Diff2MaxHarmon = 4500;
    a.RetainInterval = 50;
    a.RetainToothWidth = 16;
    // Follows the rule of the interval edit, where the deviation takes the interval's value; both
    // become 50.
    a.RetainDeviation = a.RetainInterval;
    a.RetainStep = 10;
    // A reference, so the assignments below change the buffer's own brush settings and not a copy.
    BrushSettings& brush = a.m_brush.settings;
    brush.EnhanceSpectrum = 1;
    brush.ToneDelta = 6;
    brush.ToneMinDuration = 100;
    brush.BrushNbFrames = 2;
    brush.RemoveTone = 0;
    a.m_bBrushMode = 1;
    view->FZeroBrushColor = view->m_defaults.FZeroBrushColor;
    view->FZero2BrushColor = view->m_defaults.FZero2BrushColor;
    // Runs after all defaults are stored, so that activation and the recomputation after it use
    // the new values.
    OnSetActive();
    RecomputeFZero();
}

// Gives access to the view's own field, so a colour written through the pointer takes effect in
// the view. The second brush colour, which OnDefault() also resets, is not reached this way.
unsigned* CPageMulti::CurveColor(CQuavelonView& view)
{
    return &view.FZeroBrushColor;
}
