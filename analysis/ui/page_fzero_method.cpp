/*
 * Builds and runs the shared part of a tab that edits one Fo method against whichever document is
 * in front. OnInitDialog creates the controls that the page's ids ask for, DoDataExchange fills
 * them on entry, and from then on slider and scroll bar signals change the buffer or the preview
 * state and redraw. DrawPreview is the meeting point: it paints wave, overlay and result into an
 * image through virtual hooks and hands it to the panel. m_bLoading marks values set by code, so
 * that signal handlers do not take them for user edits. Button handlers rely on a document and
 * view check made before they are called.
 */
#include "analysis/ui/page_fzero_method.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/ui/page_fzero.h"
#include "app/time_format.h"
#include "app/ui/active_panes.h"
#include "app/ui/pane_paint_context.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"

namespace {
// The QTimer is a member and also a child of parent, so this object has to be destroyed before
// parent is; otherwise the parent would delete a member as if it were a heap child. A page meets
// this by holding the timer in a unique_ptr, which goes before its QObject base does.
class QtPageTimer final : public IFoPageTimer {
public:
    explicit QtPageTimer(QObject* parent) : m_timer(parent)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The function may still be unset, and calling an empty std::function throws.
            if (timeout)
                timeout();
        });
    }
    void Start(int ms) override { m_timer.start(ms); }
    void Stop() override { m_timer.stop(); }
    bool IsActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

constexpr QRgb kWavePen = qRgb(255, 255, 0);
constexpr QRgb kCurvePen = qRgb(128, 255, 255);
} // namespace

std::unique_ptr<IFoPageTimer> MakeQtPageTimer(QObject* parent)
{
    return std::make_unique<QtPageTimer>(parent);
}

// ---------------------------------------------------------------------------------------------
// Preview panel

CFoPreviewPanel::CFoPreviewPanel(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(200, 110);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Without tracking, move events arrive only while a button is held; a page that reacts to the
    // bare pointer, as the period page does when it looks for a mark to grab, needs them all the
    // time.
    setMouseTracking(true);
}

void CFoPreviewPanel::SetImage(const QImage& image)
{
    m_image = image;
    update();
}

// The image is drawn unscaled from the top left corner. After the panel grows and until the page
// supplies a new image, the black fill covers the part the old one does not reach.
void CFoPreviewPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!m_image.isNull())
        p.drawImage(0, 0, m_image);
}

void CFoPreviewPanel::resizeEvent(QResizeEvent*)
{
    if (resized)
        resized();
}

// The three mouse handlers pass the event on without calling the base class, so it stays accepted
// and does not travel on to the parent widget. The receiver may use the pointer only during the
// call.
void CFoPreviewPanel::mousePressEvent(QMouseEvent* event)
{
    if (mousePress)
        mousePress(event);
}

void CFoPreviewPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (mouseMove)
        mouseMove(event);
}

void CFoPreviewPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (mouseRelease)
        mouseRelease(event);
}

// ---------------------------------------------------------------------------------------------
// Common frame

CFoMethodPage::CFoMethodPage(int method, const QString& caption, const QString& pageKey, const FoPageIds& ids,
                             CPageFzero* host, QWidget* parent)
    : CSetupPage(PAGE_NOT_IN_SHEET, caption, QString(), pageKey, parent), m_nMethod(method), m_ids(ids),
      m_pHost(host)
{
    setObjectName(QStringLiteral("FoMethodPage%1").arg(method));
    // A cancelled dialog returns an invalid colour, which becomes nullopt here; OnColor then
    // leaves the curve colour unchanged.
    m_colorChooser = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, this);
        if (!c.isValid())
            return std::nullopt;
        return c;
    };
    // Set at construction, before any control exists, because ParameterChanged and EditTimer
    // dereference the timer without a check.
    SetEditTimer(MakeQtPageTimer(this));
}

CFoMethodPage::~CFoMethodPage() = default;

// Replacing the timer destroys the old one, and a run still pending in it is lost. The new timer
// must not be null, since its timeout is assigned at once.
void CFoMethodPage::SetEditTimer(std::unique_ptr<IFoPageTimer> timer)
{
    m_editTimer = std::move(timer);
    m_editTimer->timeout = [this] {
        // Stopped before the hook runs, so a Start made inside OnEditTimeout stays in force, and a
        // timer that does not end by itself is no longer active.
        m_editTimer->Stop();
        OnEditTimeout();
    };
}

// Looked up on each call and not kept, so the page follows the document in front. The result can
// be null, and so can View's; callers check both before use.
CQuavelonDoc* CFoMethodPage::Doc() const
{
    return GetActiveQuavelonDoc();
}

CQuavelonView* CFoMethodPage::View() const
{
    return GetActiveAnalysisView();
}

int CFoMethodPage::SampleCount() const
{
    const CQuavelonDoc* doc = Doc();
    // The limit is applied while the count is still unsigned: 3,000,000,000 frames give
    // 2,147,483,647, where a plain cast would turn negative.
    return doc ? int(std::min<uint32_t>(doc->m_audio.ValidSampleFrames(), INT32_MAX)) : 0;
}

bool CFoMethodPage::AllOn() const
{
    return m_pHost && m_pHost->m_nAll != 0;
}

bool CFoMethodPage::Primate() const
{
    const CSplitFrame* split = GetActiveSplitFrame();
    return split && split->m_nPrimate != 0;
}

QRect CFoMethodPage::PanelRect() const
{
    return m_pPanel ? m_pPanel->rect() : QRect();
}

// Only the slider is returned. The label can be found again by its object name, which is how
// OnInitDialog gets the two range labels.
QSlider* CFoMethodPage::AddSlider(QVBoxLayout* layout, int sliderId, int labelId, int lowest, int highest,
                                  int tick)
{
    auto* row = new QHBoxLayout;
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(ControlName(sliderId));
    slider->setRange(lowest, highest);
    slider->setTickInterval(tick);
    slider->setTickPosition(QSlider::TicksBelow);
    auto* label = new QLabel(this);
    label->setObjectName(ControlName(labelId));
    // Wide enough for the longest reading ("Fmax: 6000.Hz" in primate mode) in the label's font.
    label->setMinimumWidth(std::max(95, label->fontMetrics().horizontalAdvance(QStringLiteral("Fmax: 6000.Hz")) + 6));
    row->addWidget(slider, 1);
    row->addWidget(label);
    layout->addLayout(row);
    return slider;
}

// Builds the page from top to bottom: preview, Fo range, the page's own controls, buttons. An id
// of 0 leaves its control out and its pointer null, so the other methods test the pointers before
// use. Values and the position bar's range come later, in DoDataExchange.
void CFoMethodPage::OnInitDialog()
{
    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setContentsMargins(4, 4, 4, 4);
    if (m_ids.panel) {
        auto* group = new QGroupBox(QStringLiteral("Preview"), this);
        auto* grid = new QGridLayout(group);
        grid->setSpacing(2);
        m_pZoomBar = new QScrollBar(Qt::Vertical, this);
        m_pZoomBar->setObjectName(ControlName(m_ids.zoom));
        m_pZoomBar->setRange(0, 400);
        m_pZoomBar->setSingleStep(5);
        m_pZoomBar->setPageStep(20);
        m_pZoomBar->setToolTip(QStringLiteral("Zoom"));
        m_pPanel = new CFoPreviewPanel(this);
        m_pPanel->setObjectName(ControlName(m_ids.panel));
        m_pGainBar = new QScrollBar(Qt::Vertical, this);
        m_pGainBar->setObjectName(ControlName(m_ids.gain));
        // The bar runs against the gain, because a vertical bar has its lowest value at the top:
        // with a maximum of 500, bar value 10 at the top means gain 490, and 500 at the bottom
        // means gain 0.
        m_pGainBar->setRange(10, m_nGainMax);
        m_pGainBar->setSingleStep(5);
        m_pGainBar->setPageStep(20);
        m_pGainBar->setToolTip(QStringLiteral("Gain"));
        m_pPosition = new QScrollBar(Qt::Horizontal, this);
        m_pPosition->setObjectName(ControlName(m_ids.position));
        m_pPosition->setSingleStep(16);
        grid->addWidget(m_pZoomBar, 0, 0);
        grid->addWidget(m_pPanel, 0, 1);
        grid->addWidget(m_pGainBar, 0, 2);
        grid->addWidget(m_pPosition, 1, 1);
        auto* readouts = new QHBoxLayout;
        const auto readout = [&](int id, const QString& caption) {
            auto* edit = new QLineEdit(this);
            edit->setObjectName(ControlName(id));
            edit->setReadOnly(true);
            edit->setMaximumWidth(90);
            readouts->addWidget(new QLabel(caption, this));
            readouts->addWidget(edit);
            return edit;
        };
        if (m_ids.time)
            m_pTime = readout(m_ids.time, QStringLiteral("Time"));
        if (m_ids.dur)
            m_pDur = readout(m_ids.dur, QStringLiteral("Dur"));
        readouts->addStretch(1);
        grid->addLayout(readouts, 2, 1);
        m_pLayout->addWidget(group, 1);
        if (m_ids.value) {
            auto* valueGroup = new QGroupBox(QString::fromLatin1(m_ids.valueCaption), this);
            auto* box = new QHBoxLayout(valueGroup);
            m_pValue = new QLineEdit(this);
            m_pValue->setObjectName(ControlName(m_ids.value));
            m_pValue->setReadOnly(true);
            m_pValue->setMaximumWidth(90);
            box->addWidget(m_pValue);
            box->addStretch(1);
            m_pLayout->addWidget(valueGroup);
        }
        m_pPanel->resized = [this] {
            if (isVisible() && !m_bLoading) {
                // This hook goes first because an override may change m_nZoom, which the next two
                // steps read.
                OnPanelResized();
                ShowWindowDuration(m_nZoom);
                DrawPreview();
            }
        };
        connect(m_pPosition, &QScrollBar::valueChanged, this, [this](int v) {
            // DrawPreview moves this bar to the cursor itself; without the guard that move would
            // come back here and draw again.
            if (m_bLoading)
                return;
            SetCursorPosition(v);
            DrawPreview();
            if (RefreshesSettingsRecords())
                RefreshSettingsRecords();
        });
        connect(m_pZoomBar, &QScrollBar::valueChanged, this, [this](int v) {
            if (m_bLoading)
                return;
            // The bar reaches 0, but a zoom of 0 would make the window zero samples long, so the
            // lowest zoom used is 1.
            m_nZoom = std::max(v, 1);
            ShowWindowDuration(m_nZoom);
            DrawPreview();
            AfterZoomOrGain();
            if (RefreshesSettingsRecords())
                RefreshSettingsRecords();
        });
        connect(m_pGainBar, &QScrollBar::valueChanged, this, [this](int v) {
            if (m_bLoading)
                return;
            m_nGain = m_nGainMax - v;
            DrawPreview();
            AfterZoomOrGain();
            if (RefreshesSettingsRecords())
                RefreshSettingsRecords();
        });
    }
    if (m_ids.fmin) {
        auto* group = new QGroupBox(QStringLiteral("Fo Range"), this);
        auto* box = new QVBoxLayout(group);
        m_pFmin = AddSlider(box, m_ids.fmin, m_ids.fminLabel, kFZeroMinBounds.lowest, kFZeroMinBounds.highest, 100);
        m_pFmax = AddSlider(box, m_ids.fmax, m_ids.fmaxLabel, kFZeroMaxBounds.lowest, kFZeroMaxBounds.highest, 100);
        m_pFminLabel = findChild<QLabel*>(ControlName(m_ids.fminLabel));
        m_pFmaxLabel = findChild<QLabel*>(ControlName(m_ids.fmaxLabel));
        m_pLayout->addWidget(group);
        // A change the user finishes in one step (a key, the wheel, a click beside the thumb) does
        // what releasing a dragged thumb does: there is no release to wait for.
        const auto changed = [this](QSlider* slider, bool lower, int v) {
            OnRangeSlider(lower, v);
            // During a drag the slider is down and only the value is stored; sliderReleased does
            // the rest. When OnRangeSlider puts a slider back, the nested signal finds m_bLoading
            // set and does not count as a second finished step.
            if (!m_bLoading && !slider->isSliderDown() && Doc() && View())
                OnRangeSliderReleased();
        };
        connect(m_pFmin, &QSlider::valueChanged, this, [this, changed](int v) { changed(m_pFmin, true, v); });
        connect(m_pFmax, &QSlider::valueChanged, this, [this, changed](int v) { changed(m_pFmax, false, v); });
        connect(m_pFmin, &QSlider::sliderReleased, this, [this] { OnRangeSliderReleased(); });
        connect(m_pFmax, &QSlider::sliderReleased, this, [this] { OnRangeSliderReleased(); });
    }
    BuildOwnControls(m_pLayout);
    auto* buttons = new QHBoxLayout;
    // The handlers are virtual, and a call through a pointer to member still reaches the override
    // of the derived page. The check inside the click is what lets OnReset, OnColor and OnSet use
    // Doc and View without testing them.
    const auto button = [&](int id, const QString& caption, void (CFoMethodPage::*handler)()) {
        if (!id)
            return;
        auto* b = new QPushButton(caption, this);
        b->setObjectName(ControlName(id));
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, handler] {
            if (Doc() && View())
                (this->*handler)();
        });
    };
    button(m_ids.defaultButton, QStringLiteral("Default"), &CFoMethodPage::OnDefault);
    button(m_ids.resetButton, QStringLiteral("Reset"), &CFoMethodPage::OnReset);
    button(m_ids.colorButton, QStringLiteral("Color"), &CFoMethodPage::OnColor);
    button(m_ids.setButton, QStringLiteral("Set"), &CFoMethodPage::OnSet);
    if (m_ids.setButton && SetButtonHidden())
        findChild<QWidget*>(ControlName(m_ids.setButton))->hide();
    buttons->addStretch(1);
    m_pLayout->addLayout(buttons);
    // Without a preview group nothing in the layout takes up spare height, so a stretch at the end
    // keeps the controls at the top.
    if (!m_ids.panel)
        m_pLayout->addStretch(1);
    // Runs last because it searches the children that exist by now, the page's own controls and
    // the buttons included.
    RegisterTooltips();
}

void CFoMethodPage::RegisterTooltips()
{
    // The page's main controls carry the tooltip text of their tool registration.
    const QString text = QStringLiteral("Test");
    for (QWidget* w : findChildren<QWidget*>()) {
        // Tips set earlier are kept. The name test passes over unnamed widgets and the inner parts
        // of compound controls, which the recursive search also returns.
        if (!w->toolTip().isEmpty() || !w->objectName().startsWith(QStringLiteral("IDC_")))
            continue;
        if (qobject_cast<QSlider*>(w) || qobject_cast<QPushButton*>(w) || qobject_cast<QAbstractSpinBox*>(w))
            w->setToolTip(text);
    }
}

void CFoMethodPage::SetZoom(int zoom)
{
    m_nZoom = BoundFoPageValue(zoom, kZoomBounds);
    if (m_pZoomBar) {
        // The old flag is put back instead of false, so that a call made during a load does not
        // end that load early. The bar's handler stays quiet, and so the preview is not redrawn
        // here; the caller does that if needed.
        const bool was = std::exchange(m_bLoading, true);
        m_pZoomBar->setValue(m_nZoom);
        m_bLoading = was;
    }
    ShowWindowDuration(m_nZoom);
}

// Writes corrected values back into the buffer as well as into the sliders. It has to run with
// m_bLoading set, as in DoDataExchange: setRange and setValue can emit valueChanged, which would
// otherwise be stored as an edit.
void CFoMethodPage::LoadRangeSliders(CAudioBuffer& a)
{
    if (!m_pFmin)
        return;
    // Worked out on each load, since the primate setting may have changed since the page was last
    // entered.
    const int highest = Primate() ? kFZeroMaxPrimate : kFZeroMaxBounds.highest;
    m_pFmax->setRange(kFZeroMaxBounds.lowest, highest);
    // A range from a file, a default or the other mode enters the sliders within their bounds, the
    // lowest Fo below the highest.
    a.FZeroMax = std::clamp(a.FZeroMax, kFZeroMaxBounds.lowest, highest);
    // The maximum is already within its bounds at this point, so the minimum is stored against a
    // valid upper value.
    StoreFZeroMin(a, a.FZeroMin);
    m_pFmin->setValue(a.FZeroMin);
    m_pFmax->setValue(a.FZeroMax);
    m_pFminLabel->setText(QStringLiteral("Fmin: %1.Hz").arg(a.FZeroMin));
    m_pFmaxLabel->setText(QStringLiteral("Fmax: %1.Hz").arg(a.FZeroMax));
}

// Saving has nothing to do because edits go into the buffer as they are made. Loading also writes:
// it makes this method the current one, turns brush mode off and returns the cursor and channel to
// 0. True is returned without a document too, so the page can still be entered and left.
bool CFoMethodPage::DoDataExchange(bool save)
{
    CQuavelonDoc* doc = Doc();
    if (!doc || !View())
        return true;
    if (save)
        return true;
    CAudioBuffer& a = doc->m_audio;
    m_nCursor = 0;
    m_nChannel = 0;
    const bool was = std::exchange(m_bLoading, true);
    // The method computed now by the document in front: the applied settings' and the current range's.
    a.FZeroTracking = m_nMethod;
    a.m_currentSettings.FZeroTracking = m_nMethod;
    a.m_bBrushMode = 0;
    if (m_pPosition) {
        m_pPosition->setRange(0, std::max(SampleCount(), 0));
        // A page step is 1/32 of the sound, 10,000 samples for 320,000, and at least 1 for a very
        // short or empty one.
        m_pPosition->setPageStep(std::max(SampleCount() / 32, 1));
        m_pPosition->setValue(0);
        m_pZoomBar->setValue(m_nZoom);
        m_pGainBar->setRange(10, m_nGainMax);
        // The inverse of the gain handler: gain 100 with a maximum of 500 puts the bar at 400.
        m_pGainBar->setValue(m_nGainMax - m_nGain);
        ShowWindowDuration(m_nZoom);
    }
    LoadRangeSliders(a);
    LoadOwnControls(a);
    m_bLoading = was;
    // The panel shows the sound at the cursor from the start, before the pointer moves.
    if (m_pPanel && isVisible())
        DrawPreview();
    return true;
}

bool CFoMethodPage::OnKillActive()
{
    return UpdateData(true);
}

void CFoMethodPage::OnRangeSlider(bool lower, int value)
{
    if (m_bLoading)
        return;
    CQuavelonDoc* doc = Doc();
    if (!doc || !View())
        return;
    CAudioBuffer& a = doc->m_audio;
    const int stored = lower ? StoreFZeroMin(a, value) : StoreFZeroMax(a, value, Primate());
    // The store functions return the value they kept. If it differs from the slider's, the slider
    // is moved to it under m_bLoading, so the correction is not handled as another edit.
    if (stored != value) {
        const bool was = std::exchange(m_bLoading, true);
        (lower ? m_pFmin : m_pFmax)->setValue(stored);
        m_bLoading = was;
    }
    m_pFminLabel->setText(QStringLiteral("Fmin: %1.Hz").arg(a.FZeroMin));
    m_pFmaxLabel->setText(QStringLiteral("Fmax: %1.Hz").arg(a.FZeroMax));
    if (RefreshesSettingsRecords())
        RefreshSettingsRecords();
    if (SliderMoveRedraws())
        DrawPreview();
}

void CFoMethodPage::RefreshSettingsRecords()
{
    CQuavelonDoc* doc = Doc();
    if (!doc || !View())
        return;
    CAudioBuffer& a = doc->m_audio;
    a.GetAnalysisParams(a.m_currentSettings);
    if (!CAudioBuffer::ControlKeyDown() && AllOn())
        a.GetAnalysisParams(a.m_globalSettings);
}

void CFoMethodPage::ParameterChanged()
{
    if (CAudioBuffer::ControlKeyDown() || !AllOn())
        return;
    DrawPreview();
    // Starting a running timer begins the wait again: edits at 0, 200 and 400 ms lead to a single
    // recomputation at about 900 ms.
    m_editTimer->Start(500);
}

void CFoMethodPage::RecomputeFZeroIfGlobal()
{
    // "All" is tested again here because it may have been switched off while the edit timer was
    // running.
    if (!Doc() || !View() || !AllOn())
        return;
    RecomputeFZero();
}

void CFoMethodPage::RecomputeFZero()
{
    CQuavelonDoc* doc = Doc();
    CQuavelonView* view = View();
    if (!doc || !view)
        return;
    // Only the computation depends on this flag and on a range that is not empty; the counter and
    // the repaint below follow in either case.
    if (view->Interpolate) {
        // The selection, or the shown range without one.
        int begin = 0, end = 0;
        if (!view->GetSelectionSamples(begin, end) || begin >= end)
            view->GetDisplayRange(begin, end);
        if (begin < end)
            doc->m_audio.ComputeFZeroSelection(FZERORANGE{0, begin, end});
    }
    ++m_nRecomputations;
    view->RefreshPane();
}

void CFoMethodPage::SetCursorPosition(int position)
{
    const int count = SampleCount();
    // Moves the cursor without drawing; callers follow with DrawPreview. In a sound of 1000
    // samples position 1000 becomes 999 and -5 becomes 0. The inner max keeps the upper limit from
    // falling below the lower one when there are no samples, which std::clamp does not allow.
    m_nCursor = std::clamp(position, 0, std::max(count - 1, 0));
    const CQuavelonDoc* doc = Doc();
    if (m_pTime && doc)
        m_pTime->setText(CQuavelonDocFormats::ShowCursorTime(uint32_t(m_nCursor), doc->m_audio.m_nSampleRate, 0,
                                                             false));
}

void CFoMethodPage::ShowWindowDuration(int zoom)
{
    const CQuavelonDoc* doc = Doc();
    if (!m_pDur || !doc || !m_pPanel)
        return;
    // Zoom 50 on a panel 260 pixels wide spans 130 samples, about 8 ms at 16000 Hz. The count is
    // 64-bit and is limited to what the formatter's 32-bit argument can hold.
    const int64_t samples = PreviewWindowSamples(zoom, m_pPanel->width());
    m_pDur->setText(CQuavelonDocFormats::ShowCursorTime(uint32_t(std::clamp<int64_t>(samples, 0, UINT32_MAX)),
                                                        doc->m_audio.m_nSampleRate, 0, false));
}

void CFoMethodPage::DrawPreview()
{
    CQuavelonDoc* doc = Doc();
    if (!doc || !View() || !m_pPanel)
        return;
    CAudioBuffer& a = doc->m_audio;
    // The cursor may have been moved from outside the page, so the bar is brought to it with its
    // handler silenced. The bar's range ends one past the last sample; if dragged there, it is set
    // back to the clamped cursor here.
    if (m_pPosition) {
        const bool was = std::exchange(m_bLoading, true);
        m_pPosition->setRange(0, std::max(SampleCount(), 0));
        m_pPosition->setValue(m_nCursor);
        m_bLoading = was;
    }
    // At least one pixel each way, since an image of zero size is null and cannot be painted on.
    const int w = std::max(m_pPanel->width(), 1), h = std::max(m_pPanel->height(), 1);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    m_lastWave.clear();
    m_lastCurve.clear();
    if (a.Samples() && a.ValidSampleFrames() > 0) {
        m_lastWave = PreviewWaveSteps(a.ChannelView(uint32_t(m_nChannel)), WindowStart(), m_nZoom, w, m_nGain,
                                      m_nGainMax);
        QPainter p(&image);
        p.setPen(QColor(kWavePen));
        const int m = (h - 1) / 2;
        // Image rows grow downward, so -1 puts positive steps above the middle. With a height of
        // 140 the middle row is 69, and a step of 20 lands on row 49, or on row 89 when the wave
        // is drawn downward.
        const int sign = WaveDownward() ? 1 : -1;
        for (const PreviewWaveStep& s : m_lastWave) {
            // A flat step is a single point; the line call would also colour the next column.
            if (s.y1 == s.y2)
                p.drawPoint(s.x, m + sign * s.y1);
            else
                p.drawLine(s.x, m + sign * s.y1, s.x + 1, m + sign * s.y2);
        }
        // An image accepts one active painter at a time, and the hooks below may open their own on
        // it, as the period marks do.
        p.end();
        DrawOverWave(image, a);
        // Comes before DrawResult because this call may leave the curve that DrawResult paints.
        m_nPreviewFo = ComputePreviewFo(a, m_nCursor);
        if (m_pValue)
            m_pValue->setText(QStringLiteral("%1 Hz").arg(m_nPreviewFo));
        DrawResult(image, a);
    }
    m_pPanel->SetImage(image);
    AfterPreview();
}

void CFoMethodPage::OnReset()
{
    CQuavelonDoc* doc = Doc();
    doc->m_audio.DeleteTrackingSelectionsOfMethod(m_nMethod);
    if (ResetRepaints())
        View()->RefreshPane();
}

// CurveColor points into the view, so writing through it changes the view's colour directly; a
// page that returns null has no colour to change, and the button does nothing. Red 255, green 128,
// blue 0 is stored as 255 + 128 * 256 = 33023.
void CFoMethodPage::OnColor()
{
    CQuavelonView* view = View();
    unsigned* colour = CurveColor(*view);
    if (!colour || !m_colorChooser)
        return;
    const std::optional<QColor> chosen = m_colorChooser(ColorRefToQColor(*colour));
    if (!chosen)
        return;
    // COLORREF keeps red in the low byte.
    *colour = unsigned(chosen->red()) | unsigned(chosen->green()) << 8 | unsigned(chosen->blue()) << 16;
    view->RefreshPane();
}

void CFoMethodPage::OnSet()
{
    Doc()->m_audio.m_nGlobalMethod = m_nMethod;
}

// ---------------------------------------------------------------------------------------------

CFoMethodPlainPage::CFoMethodPlainPage(int method, const QString& caption, const QString& pageKey,
                                       CPageFzero* host, QWidget* parent)
    : CFoMethodPage(method, caption, pageKey, FoPageIds{}, host, parent)
{
}

// With all ids 0, this note is the page's only visible content. Entering the page still selects
// its method through DoDataExchange, and LoadRangeSliders returns at once for lack of sliders.
void CFoMethodPlainPage::BuildOwnControls(QVBoxLayout* layout)
{
    auto* note = new QLabel(QStringLiteral("The Fo is computed with the settings in force; this method "
                                           "has no parameters of its own on this tab."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
}
