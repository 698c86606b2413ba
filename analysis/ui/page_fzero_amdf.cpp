/*
 * Two preview tabs are set up here, each handing its control numbers and method constant to
 * CFoMethodPage and overriding the steps where its method differs. The state they share is the
 * document's CAudioBuffer: controls write bounded values into it, and the previews and
 * recomputation read them back. On the AMDF tab the window length also fixes the preview zoom, so
 * a new length or a new panel width must go through ZoomFromLength(). On the cepstrum tab a
 * preview first refills the buffer's curve through ComputePreviewFo(), and DrawResult() then draws
 * that curve.
 */
#include "analysis/ui/page_fzero_amdf.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/tracking_selection.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"

namespace {
// Control numbers are unique only within one tab: 1516 is the value field here but the lower range
// control in kCepstrumIds. A lookup by ControlName() must therefore start from the page itself,
// not from a parent that holds both tabs.
const FoPageIds kAmdfIds{.panel = 1509,
                         .position = 1510,
                         .zoom = 1514,
                         .gain = 1515,
                         .time = 1512,
                         .dur = 1513,
                         .value = 1516,
                         .valueCaption = "Amdf value",
                         .fmin = 1363,
                         .fmax = 1364,
                         .fminLabel = 1365,
                         .fmaxLabel = 1366,
                         .defaultButton = 1362,
                         .resetButton = 1558,
                         .colorButton = 1529,
                         .setButton = 1562};
const FoPageIds kCepstrumIds{.panel = 1524,
                             .position = 1523,
                             .zoom = 1521,
                             .gain = 1522,
                             .time = 1525,
                             .dur = 1526,
                             .value = 1553,
                             .valueCaption = "Cepstrum value",
                             .fmin = 1516,
                             .fmax = 1518,
                             .fminLabel = 1517,
                             .fmaxLabel = 1519,
                             .defaultButton = 1520,
                             .resetButton = 1557,
                             .colorButton = 1552,
                             .setButton = 1564};
} // namespace

// Step heights count upward while image rows count downward, so each height is subtracted from the
// baseline: with baseline 99, a height of 20 lands on row 79.
void DrawPreviewCurve(QImage& image, const std::vector<PreviewCurveStep>& steps, int baseline)
{
    QPainter p(&image);
    p.setPen(QColor(128, 255, 255));
    for (const PreviewCurveStep& s : steps) {
        // A step of equal heights marks only its first column; x2 is not used.
        if (s.y1 == s.y2)
            p.drawPoint(s.x1, baseline - s.y1);
        else
            p.drawLine(s.x1, baseline - s.y1, s.x2, baseline - s.y2);
    }
}

// ---------------------------------------------------------------------------------------------
// AMDF

CPageAmdf::CPageAmdf(CPageFzero* host, QWidget* parent)
    : CFoMethodPage(FOMETHOD_AMDF, QStringLiteral("AMDF"), QStringLiteral("PageAmdf"), kAmdfIds, host, parent)
{
}

void CPageAmdf::BuildOwnControls(QVBoxLayout* layout)
{
    auto* group = new QGroupBox(QStringLiteral("AMDF"), this);
    auto* box = new QVBoxLayout(group);
    box->addWidget(new QLabel(QStringLiteral("Length"), this));
    m_pLength = AddSlider(box, 1367, 1368, kAmdfLengthBounds.lowest, kAmdfLengthBounds.highest, 200);
    box->addWidget(new QLabel(QStringLiteral("Clipping"), this));
    m_pClipping = AddSlider(box, 1369, 1370, kAmdfClippingBounds.lowest, kAmdfClippingBounds.highest, 10);
    layout->addWidget(group);
    // Both sliders share this handler, and the flag tells which one moved. Changes made while
    // m_bLoading is set are ignored, so filling the sliders from the buffer is not mistaken for a
    // user's edit.
    const auto store = [this](bool length, int value) {
        if (m_bLoading)
            return;
        CQuavelonDoc* doc = Doc();
        if (!doc || !View())
            return;
        CAudioBuffer& a = doc->m_audio;
        if (length) {
            a.AmdfLength = BoundFoPageValue(value, kAmdfLengthBounds);
            // Only the length alters the span shown in the panel, so clipping leaves the zoom
            // alone.
            ZoomFromLength(a);
        } else {
            a.AmdfClipping = BoundFoPageValue(value, kAmdfClippingBounds);
        }
        ShowLength(a);
        RefreshSettingsRecords();
        DrawPreview();
    };
    connect(m_pLength, &QSlider::valueChanged, this, [store](int v) { store(true, v); });
    connect(m_pClipping, &QSlider::valueChanged, this, [store](int v) { store(false, v); });
    // While a slider is dragged only the buffer, captions and preview follow; the full Fo
    // recomputation waits for the release.
    connect(m_pLength, &QSlider::sliderReleased, this, [this] { RecomputeFZero(); });
    connect(m_pClipping, &QSlider::sliderReleased, this, [this] { RecomputeFZero(); });
}

void CPageAmdf::ShowLength(CAudioBuffer& a)
{
    // The length is kept in samples and shown in whole milliseconds, rounded down: 256 samples at
    // 44100 Hz give 5 ms. The product is formed in 64 bits to avoid overflow, and a zero sample
    // rate shows 0 instead of dividing by it.
    const int ms = a.m_nSampleRate ? int(int64_t(a.AmdfLength) * 1000 / a.m_nSampleRate) : 0;
    findChild<QLabel*>(ControlName(1368))->setText(QStringLiteral("%1 ms").arg(ms));
    findChild<QLabel*>(ControlName(1370))->setText(QStringLiteral(" %1 %").arg(a.AmdfClipping));
}

void CPageAmdf::ZoomFromLength(const CAudioBuffer& a)
{
    // Without a panel, or with one not yet laid out, the width counts as 1 so the division below
    // stays valid.
    const int width = m_pPanel ? std::max(m_pPanel->width(), 1) : 1;
    // The zoom is in hundredths of a sample per pixel: 256 samples across 400 pixels give 25600 /
    // 400 = 64.
    SetZoom(int(int64_t(a.AmdfLength) * 100 / width));
}

// The zoom depends on the panel width, so it has to be derived again after a resize even though
// the length is unchanged.
void CPageAmdf::OnPanelResized()
{
    if (CQuavelonDoc* doc = Doc())
        ZoomFromLength(doc->m_audio);
}

void CPageAmdf::LoadOwnControls(CAudioBuffer& a)
{
    // The bounded values go back into the buffer before the sliders are set. A slider limits its
    // own value, so an out-of-range length would otherwise differ between the control and the
    // analysis.
    a.AmdfLength = BoundFoPageValue(a.AmdfLength, kAmdfLengthBounds);
    a.AmdfClipping = BoundFoPageValue(a.AmdfClipping, kAmdfClippingBounds);
    m_pLength->setValue(a.AmdfLength);
    m_pClipping->setValue(a.AmdfClipping);
    // The slider handler does nothing during loading, so the zoom and captions are brought up to
    // date directly.
    ZoomFromLength(a);
    ShowLength(a);
}

int CPageAmdf::ComputePreviewFo(CAudioBuffer& a, int position)
{
    return a.ComputeFoAmdf(position);
}

// The settings and colours are stored first, so that OnSetActive() and RecomputeFZero() both work
// from the defaults.
void CPageAmdf::OnDefault()
{
    CAudioBuffer& a = Doc()->m_audio;
    CQuavelonView* view = View();
    a.FZeroMin = 60;
    a.FZeroMax = 800;
    a.AmdfLength = 256;
    a.AmdfClipping = 30;
    view->FZeroAmdfColor = view->m_defaults.FZeroAmdfColor;
    view->FZero2AmdfColor = view->m_defaults.FZero2AmdfColor;
    OnSetActive();
    RecomputeFZero();
}

unsigned* CPageAmdf::CurveColor(CQuavelonView& view)
{
    return &view.FZeroAmdfColor;
}

// ---------------------------------------------------------------------------------------------
// Cepstrum

CCPageCepstrum::CCPageCepstrum(CPageFzero* host, QWidget* parent)
    : CFoMethodPage(FOMETHOD_CEPSTRUM, QStringLiteral("Cepstrum"), QStringLiteral("PageCepstrum"), kCepstrumIds,
                    host, parent)
{
}

int CCPageCepstrum::ComputePreviewFo(CAudioBuffer& a, int position)
{
    // The old curve is dropped first; if the computation yields none, DrawResult() finds an empty
    // list and does not draw the previous frame's curve.
    a.m_cepstrumCurve.clear();
    return a.ComputeFoCepstrum(position);
}

// The curve is indexed by lag in samples, and lags shorter than the period of FZeroMax are
// skipped: at 44100 Hz and 800 Hz drawing starts at 44100 / 800 = 55. FZeroMax is the divisor, so
// zero or less ends the method, as does an empty curve.
void CCPageCepstrum::DrawResult(QImage& image, CAudioBuffer& a)
{
    const std::vector<double>& curve = a.m_cepstrumCurve;
    const int n = int(curve.size());
    if (n == 0 || a.FZeroMax <= 0)
        return;
    // From the quefrency of the highest Fo searched to the end of the list.
    const int first = int(a.m_nSampleRate / uint32_t(a.FZeroMax));
    m_lastCurve = PreviewCurveSteps(curve, first, n - 1, n, image.width(), image.height(), CepstrumFullScale(curve));
    DrawPreviewCurve(image, m_lastCurve, image.height() - 1);
}

void CCPageCepstrum::OnDefault()
{
    CAudioBuffer& a = Doc()->m_audio;
    CQuavelonView* view = View();
    a.FZeroMin = 60;
    a.FZeroMax = 800;
    view->FZeroCepstrumColor = view->m_defaults.FZeroCepstrumColor;
    view->FZero2CepstrumColor = view->m_defaults.FZero2CepstrumColor;
    OnSetActive();
}

void CCPageCepstrum::RegisterTooltips()
{
    // Only "Set" has a tooltip here.
    if (QWidget* set = findChild<QWidget*>(ControlName(1564)))
        set->setToolTip(QStringLiteral("Test"));
}

// The pointer leads into the view itself, so writing through it changes the view's colour, and it
// is valid only as long as the view.
unsigned* CCPageCepstrum::CurveColor(CQuavelonView& view)
{
    return &view.FZeroCepstrumColor;
}
