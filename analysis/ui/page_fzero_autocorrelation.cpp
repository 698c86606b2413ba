/*
 * A set of controls for the autocorrelation variant, window, frame length and thresholds is kept
 * in step with the document's CAudioBuffer. User changes are stored there first and then trigger a
 * recomputation or a preview where the setting calls for one; loading runs the other way, bounding
 * the stored numbers before they reach the controls. The variant also decides which rows are
 * visible, through ApplyVisibility(). For a preview, ComputePreviewFo() must run before
 * DrawResult(), because the curve passes between them in the buffer's m_autoCurve.
 */
#include "analysis/ui/page_fzero_autocorrelation.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "analysis/tracking_selection.h"
#include "analysis/ui/page_fzero_amdf.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"

namespace {
const FoPageIds kIds{.panel = 1824,
                     .position = 1826,
                     .zoom = 1825,
                     .gain = 1827,
                     .time = 1828,
                     .dur = 1829,
                     .value = 1823,
                     .valueCaption = "Auto value",
                     .fmin = 1816,
                     .fmax = 1817,
                     .fminLabel = 1818,
                     .fmaxLabel = 1819,
                     .defaultButton = 1820,
                     .resetButton = 1822,
                     .colorButton = 1821,
                     .setButton = 0};

// The position in this list is the value stored in AutoWindowType, so reordering the names would
// change the meaning of stored settings.
const char* const kWindowNames[] = {"Rectangle", "Hamming", "Hann(ing)", "Triangle",
                                    "Blackman",  "Harris",  "Gauss",     "Korn"};
// Runs parallel to kTypeNames: the shared index is the button id and the value of AutoType, so 3
// is "Fast". The control numbers themselves are not consecutive and cannot be computed from the
// index.
constexpr int kTypeIds[] = {1839, 1840, 1841, 1844};
const char* const kTypeNames[] = {"Classic", "Praat", "Yin", "Fast"};
// Baseline of the autocorrelation curve above the panel's bottom, pixels.
constexpr int kCurveBaselineLift = 5;
} // namespace

CPageAutocorrelation::CPageAutocorrelation(CPageFzero* host, QWidget* parent)
    : CFoMethodPage(FOMETHOD_AUTOCORRELATION, QStringLiteral("Autocorrelation"),
                    QStringLiteral("PageAutocorrelation"), kIds, host, parent)
{
}

void CPageAutocorrelation::BuildOwnControls(QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    auto* typeGroup = new QGroupBox(QStringLiteral("Type"), this);
    auto* typeBox = new QVBoxLayout(typeGroup);
    m_pType = new QButtonGroup(this);
    for (int t = 0; t < 4; ++t) {
        auto* radio = new QRadioButton(QString::fromLatin1(kTypeNames[t]), this);
        radio->setObjectName(ControlName(kTypeIds[t]));
        // The explicit id lets OnType() store the clicked id directly and LoadOwnControls() find
        // the button from the stored type.
        m_pType->addButton(radio, t);
        typeBox->addWidget(radio);
    }
    row->addWidget(typeGroup);

    auto* windowGroup = new QGroupBox(QStringLiteral("Window"), this);
    auto* windowBox = new QVBoxLayout(windowGroup);
    m_pWindow = new QComboBox(this);
    m_pWindow->setObjectName(ControlName(1836));
    for (const char* name : kWindowNames)
        m_pWindow->addItem(QString::fromLatin1(name));
    windowBox->addWidget(m_pWindow);
    windowBox->addStretch(1);
    m_pWindowGroup = windowGroup;
    row->addWidget(windowGroup);
    layout->addLayout(row);

    auto* params = new QGroupBox(QStringLiteral("Parameters"), this);
    auto* grid = new QGridLayout(params);
    // Each caption and spin box sit in one holder widget, so ApplyVisibility() can hide the pair
    // with a single call. The holder is passed out through rowWidget when the caller needs it, and
    // a labelId of 0 leaves the caption without an object name.
    const auto spin = [&](int labelId, const QString& caption, int id, FoPageBounds bounds, QWidget** rowWidget) {
        auto* holder = new QWidget(this);
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(caption, this);
        if (labelId)
            label->setObjectName(ControlName(labelId));
        auto* box = new QSpinBox(this);
        box->setObjectName(ControlName(id));
        box->setRange(bounds.lowest, bounds.highest);
        h->addWidget(label);
        h->addStretch(1);
        h->addWidget(box);
        grid->addWidget(holder, grid->rowCount(), 0);
        if (rowWidget)
            *rowWidget = holder;
        return box;
    };
    m_pLength = spin(0, QStringLiteral("Length [ms]"), 1834, kAutoLengthBounds, nullptr);
    m_pVoicing = spin(2094, QStringLiteral("Voicing (*.01)"), 1830, kAutoVoicingBounds, &m_pVoicingRow);
    m_pSilence = spin(2095, QStringLiteral("Silence (*.01)"), 1842, kAutoSilenceBounds, &m_pSilenceRow);
    QWidget* spanRow = nullptr;
    m_pSpan = spin(0, QStringLiteral("Span [ms]"), 1837, kAutoSpanBounds, &spanRow);
    spanRow->hide(); // the span is carried but not offered
    layout->addWidget(params);

    // The signals are connected after the window list is filled. Adding the first item moves the
    // combo box from index -1 to 0, which would otherwise already call OnWindow() while the page
    // is being built.
    connect(m_pType, &QButtonGroup::idClicked, this, &CPageAutocorrelation::OnType);
    connect(m_pWindow, &QComboBox::currentIndexChanged, this, &CPageAutocorrelation::OnWindow);
    // Each typed value is brought into its range before it is stored.
    const auto edit = [this](QSpinBox* box, int CFoSettings::*field, FoPageBounds bounds, bool recompute) {
        connect(box, &QSpinBox::valueChanged, this, [this, field, bounds, recompute](int value) {
            if (m_bLoading)
                return;
            CQuavelonDoc* doc = Doc();
            if (!doc || !View())
                return;
            // The member pointer lets one handler serve all four boxes; the cast reaches the
            // CFoSettings part of the buffer, where these fields live.
            static_cast<CFoSettings&>(doc->m_audio).*field = BoundFoPageValue(value, bounds);
            if (recompute)
                ParameterChanged();
        });
    };
    edit(m_pLength, &CFoSettings::AutoLength, kAutoLengthBounds, true);
    edit(m_pSilence, &CFoSettings::AutoSilenceTreshold, kAutoSilenceBounds, true);
    edit(m_pSpan, &CFoSettings::AutoSpan, kAutoSpanBounds, true);
    // Voicing is only stored: with recompute false, an edit does not call ParameterChanged().
    edit(m_pVoicing, &CFoSettings::AutoVoicingTreshold, kAutoVoicingBounds, false);
}

// Classic and Praat (0 and 1) show the window and voicing rows, Yin (2) the window and silence
// rows, and Fast (3) the silence row alone. A type outside 0 to 3 leaves the rows as they are.
void CPageAutocorrelation::ApplyVisibility(int type)
{
    if (type < 0 || type > 3)
        return;
    m_pWindowGroup->setVisible(type != 3);
    m_pVoicingRow->setVisible(type <= 1);
    m_pSilenceRow->setVisible(type >= 2);
}

void CPageAutocorrelation::LoadOwnControls(CAudioBuffer& a)
{
    // An unknown stored type has no button, so the lookup gives null and the checked button stays
    // as it was.
    if (QAbstractButton* b = m_pType->button(a.AutoType))
        b->setChecked(true);
    // Values from a file or the profile enter the controls within their ranges.
    a.AutoLength = BoundFoPageValue(a.AutoLength, kAutoLengthBounds);
    a.AutoVoicingTreshold = BoundFoPageValue(a.AutoVoicingTreshold, kAutoVoicingBounds);
    a.AutoSilenceTreshold = BoundFoPageValue(a.AutoSilenceTreshold, kAutoSilenceBounds);
    a.AutoSpan = BoundFoPageValue(a.AutoSpan, kAutoSpanBounds);
    m_pLength->setValue(a.AutoLength);
    m_pVoicing->setValue(a.AutoVoicingTreshold);
    m_pSilence->setValue(a.AutoSilenceTreshold);
    m_pSpan->setValue(a.AutoSpan);
    // A window index outside the list is not applied to the combo box, which then keeps its
    // present choice.
    if (a.AutoWindowType >= 0 && a.AutoWindowType < m_pWindow->count())
        m_pWindow->setCurrentIndex(a.AutoWindowType);
    ApplyVisibility(a.AutoType);
    // Comes after the bounding above, so the call works on values already within their ranges.
    a.GetAnalysisParams(a.m_currentSettings);
}

void CPageAutocorrelation::OnType(int type)
{
    CQuavelonDoc* doc = Doc();
    if (m_bLoading || !doc || !View())
        return;
    CAudioBuffer& a = doc->m_audio;
    a.AutoType = type;
    // Fast hides the window list, so the window goes back to index 0, "Rectangle", rather than
    // keeping a choice the user can no longer see. This must precede OnSetActive() and
    // ParameterChanged(), which follow from the stored settings.
    if (type == 3)
        a.AutoWindowType = 0;
    OnSetActive();
    ParameterChanged();
}

// The combo box also signals when code changes its index, hence the m_bLoading test; an index of
// -1 means that nothing is selected and is not stored.
void CPageAutocorrelation::OnWindow(int index)
{
    CQuavelonDoc* doc = Doc();
    if (m_bLoading || !doc || !View() || index < 0)
        return;
    CAudioBuffer& a = doc->m_audio;
    a.AutoWindowType = index;
    a.m_currentSettings.AutoWindowType = index;
    // The choice reaches the whole sound's settings only when AllOn() holds and Ctrl is up;
    // otherwise just the live and current settings change.
    if (!CAudioBuffer::ControlKeyDown() && AllOn())
        a.m_globalSettings.AutoWindowType = index;
    RecomputeFZeroIfGlobal();
    DrawPreview();
}

int CPageAutocorrelation::ComputePreviewFo(CAudioBuffer& a, int position)
{
    // Emptying the curve first keeps DrawResult() from showing the previous frame if this
    // computation produces none.
    a.m_autoCurve.clear();
    return a.ComputeFoAutocorrelationDefault(position);
}

void CPageAutocorrelation::DrawResult(QImage& image, CAudioBuffer& a)
{
    const std::vector<double>& curve = a.m_autoCurve;
    const int n = int(curve.size());
    if (n == 0)
        return;
    // The shortest lag searched is the period of FZeroMax, for example 44100 / 800 = 55 samples.
    // Without a positive maximum it becomes n, one past the last entry. It only affects the scale:
    // the curve itself is still drawn from lag 0.
    const int firstLag = a.FZeroMax > 0 ? int(a.m_nSampleRate / uint32_t(a.FZeroMax)) : n;
    const double scale = AutocorrelationFullScale(curve, firstLag);
    m_lastCurve = PreviewCurveSteps(curve, 0, n - 1, n, image.width(), image.height(), scale);
    // In a panel 100 pixels high the baseline is row 94, so a step of negative height falls into
    // the rows below it.
    DrawPreviewCurve(image, m_lastCurve, image.height() - 1 - kCurveBaselineLift);
}

// Fast is paired with window 0, the same pairing OnType() enforces. The Fo range is left as the
// user set it, and everything is stored before OnSetActive() and the recomputation run.
void CPageAutocorrelation::OnDefault()
{
    CAudioBuffer& a = Doc()->m_audio;
    CQuavelonView* view = View();
    a.AutoVoicingTreshold = 40;
    a.AutoSilenceTreshold = 5;
    a.AutoLength = 40;
    a.AutoSpan = 50;
    a.AutoType = 3;
    a.AutoWindowType = 0;
    view->FZeroAutocorrelationColor = view->m_defaults.FZeroAutocorrelationColor;
    view->FZero2AutocorrelationColor = view->m_defaults.FZero2AutocorrelationColor;
    OnSetActive();
    RecomputeFZeroIfGlobal();
}

unsigned* CPageAutocorrelation::CurveColor(CQuavelonView& view)
{
    return &view.FZeroAutocorrelationColor;
}
