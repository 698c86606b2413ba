#include "analysis/ui/page_fzero_period.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analysis/tracking_selection.h"
#include "app/time_format.h"
#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "platform/long_operation.h"

namespace {
const FoPageIds kIds{.panel = 1394,
                     .position = 1395,
                     .zoom = 1573,
                     .gain = 1396,
                     .time = 1576,
                     .dur = 0,
                     .value = 1572,
                     .valueCaption = "1/period value",
                     .fmin = 1568,
                     .fmax = 1570,
                     .fminLabel = 1569,
                     .fmaxLabel = 1571,
                     .defaultButton = 1392,
                     .resetButton = 1560,
                     .colorButton = 1559,
                     .setButton = 0};
// A mark within this many pixels of the pointer is grabbed.
constexpr int kGrabPixels = 5;
// Half height of a drawn mark, pixels.
constexpr int kMarkHalfHeight = 100;
// The voice analysis waits this long after the last preview redraw.
constexpr int kVoiceDelayMs = 2000;

// Shows the cursor as busy while a long step runs.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

CPagePeriod::CPagePeriod(CPageFzero* host, QWidget* parent)
    : CFoMethodPage(FOMETHOD_PERIOD, QStringLiteral("Period"), QStringLiteral("PagePeriod"), kIds, host, parent)
{
    m_nZoom = 160;
    SetVoiceTimer(MakeQtPageTimer(this));
}

void CPagePeriod::SetVoiceTimer(std::unique_ptr<IFoPageTimer> timer)
{
    m_voiceTimer = std::move(timer);
    m_voiceTimer->timeout = [this] {
        m_voiceTimer->Stop();
        AnalyzeVoice();
    };
}

void CPagePeriod::BuildOwnControls(QVBoxLayout* layout)
{
    // The window edges beside the cursor time, under the panel.
    auto* edges = new QHBoxLayout;
    const auto edit = [this](int id, int width = 90) {
        auto* e = new QLineEdit(this);
        e->setObjectName(ControlName(id));
        e->setReadOnly(true);
        e->setMaximumWidth(width);
        return e;
    };
    m_pLeftEdge = edit(1575);
    m_pRightEdge = edit(1577);
    edges->addWidget(new QLabel(QStringLiteral("Window"), this));
    edges->addWidget(m_pLeftEdge);
    edges->addWidget(new QLabel(QStringLiteral("to"), this));
    edges->addWidget(m_pRightEdge);
    edges->addStretch(1);
    layout->addLayout(edges);
    layout->addWidget(new QLabel(QStringLiteral("CTRL+ALT key down to lock cursor time"), this));

    auto* marks = new QHBoxLayout;
    const auto button = [&](int id, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(ControlName(id));
        marks->addWidget(b);
        return b;
    };
    QPushButton* redo = button(1561, QStringLiteral("Redo"));
    QPushButton* invert = button(1562, QStringLiteral("Invert phase"));
    QPushButton* refresh = button(1563, QStringLiteral("Refresh screen"));
    marks->addStretch(1);
    layout->addLayout(marks);

    auto* voice = new QGroupBox(QStringLiteral("Voice analysis"), this);
    auto* grid = new QGridLayout(voice);
    m_pScope = new QButtonGroup(this);
    const int scopeIds[] = {2097, 2098, 2103};
    const char* scopeNames[] = {"Block", "Screen", "Buffer"};
    auto* scopes = new QHBoxLayout;
    for (int s = 0; s < 3; ++s) {
        auto* radio = new QRadioButton(QString::fromLatin1(scopeNames[s]), this);
        radio->setObjectName(ControlName(scopeIds[s]));
        m_pScope->addButton(radio, s);
        scopes->addWidget(radio);
    }
    auto* update = new QPushButton(QStringLiteral("Update"), this);
    update->setObjectName(ControlName(1564));
    scopes->addWidget(update);
    scopes->addStretch(1);
    grid->addLayout(scopes, 0, 0, 1, 3);
    const auto result = [&](int id, const QString& caption, int row, int column, const QString& tip) {
        auto* label = new QLabel(caption, this);
        label->setToolTip(tip);
        grid->addWidget(label, row, column);
        QLineEdit* e = edit(id, 140);
        // Wide enough for the longest value ("-100.00 dB", "100.00 %"): a narrower field would show
        // only the end of the text, "0.65 dB" for 10.65 dB.
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("-100.00 dB")) + 12);
        e->setToolTip(tip);
        grid->addWidget(e, row, column + 1);
        return e;
    };
    // One result a row: two results side by side made the tab wider than the setup bar, which cut
    // the second column's values off.
    m_pJitter = result(1579, QStringLiteral("Jitter (local)"), 1, 0,
                       QStringLiteral("Mean absolute difference of consecutive periods over the mean period"));
    m_pShimmer = result(1580, QStringLiteral("Shimmer (local)"), 2, 0,
                        QStringLiteral("Mean absolute difference of consecutive peak-to-peak amplitudes over "
                                       "the mean amplitude"));
    m_pHnr = result(1578, QStringLiteral("HNR"), 3, 0,
                    QStringLiteral("Harmonics-to-noise ratio: the mean over 10 ms frames of the correlation of the sound "
                                   "with itself one period later, in dB"));
    m_pBreaks = result(1574, QStringLiteral("Voice breaks"), 4, 0,
                       QStringLiteral("Periods longer than 1.25 times the period the frame's Fo expects"));
    grid->setColumnStretch(2, 1);
    layout->addWidget(voice);

    connect(redo, &QPushButton::clicked, this, [this] {
        if (!Doc() || !View())
            return;
        DetectMarks();
        DrawPreview();
    });
    connect(invert, &QPushButton::clicked, this, [this] {
        CWaveView* layers = GetActiveLayerView();
        if (!Doc() || !View() || !layers)
            return;
        {
            WaitCursor wait;
            layers->InvertWavePolarity();
        }
        // The inverted sound stays when Escape stops the detection; its marks are then those it
        // had, and the voice analysis is not run over them.
        const bool detected = DetectMarks();
        // Events handled during the detection may have closed the window.
        if (!Doc() || !View())
            return;
        DrawPreview();
        View()->RefreshPane();
        if (detected)
            AnalyzeVoice();
    });
    connect(refresh, &QPushButton::clicked, this, [this] {
        if (CQuavelonView* view = View())
            view->RefreshPane();
    });
    connect(m_pScope, &QButtonGroup::idClicked, this, [this](int scope) {
        if (m_bLoading)
            return;
        m_nScope = scope;
        AnalyzeVoice();
    });
    connect(update, &QPushButton::clicked, this, [this] { AnalyzeVoice(); });

    m_pPanel->mouseMove = [this](QMouseEvent* e) { OnPanelMouseMove(e->position().toPoint(), e->buttons(), e->modifiers()); };
    m_pPanel->mousePress = [this](QMouseEvent* e) {
        if (e->button() == Qt::LeftButton)
            OnPanelLeftDown(e->position().toPoint());
        else if (e->button() == Qt::RightButton)
            OnPanelRightDown();
    };
    m_pPanel->mouseRelease = [this](QMouseEvent* e) {
        if (e->button() == Qt::LeftButton)
            OnPanelLeftUp();
    };
}

void CPagePeriod::LoadOwnControls(CAudioBuffer& a)
{
    if (QAbstractButton* b = m_pScope->button(m_nScope))
        b->setChecked(true);
    if (CQuavelonDoc* doc = Doc(); doc && !MarksDetected(*doc) && a.ValidSampleFrames() > 0)
        DetectMarks();
    ShowReport(m_lastReport);
}

void CPagePeriod::DetectMarksOfNewSound()
{
    // Once the page has detected marks, every sound opened gets its own at once, whichever page is
    // shown; a sound that brought marks keeps them.
    CQuavelonDoc* doc = Doc();
    if (m_detected.isEmpty() || !doc || MarksDetected(*doc) || doc->m_audio.ValidSampleFrames() == 0)
        return;
    DetectMarks();
    if (IsCreated())
        DrawPreview();
}

bool CPagePeriod::DetectMarks()
{
    CQuavelonDoc* doc = Doc();
    if (!doc)
        return false;
    // A long sound's detection lets the window answer between its stretches, and Escape stops it:
    // the marks then stay as they were (a detection half done would leave the rest of the sound
    // without marks), and the page detects them again when asked.
    // Asked from an event that another long operation handles while it processes events (a click
    // while a window plays), the detection runs to its end without processing events itself.
    qv::LongOperation operation;
    const bool pumps = operation.Started();
    QStatusBar* status = GetMainFrame() ? GetMainFrame()->m_wndStatusBar : nullptr;
    if (status && pumps)
        status->showMessage(QStringLiteral("Detecting the period marks... Press Escape to stop."));
    WaitCursor wait;
    CAudioBuffer& a = doc->m_audio;
    // The events handled between the stretches may close the document or change its samples (an
    // edit, an undo, a sound opened into it): the detection then reads them no further and leaves
    // the marks as the change left them.
    const QPointer<CQuavelonDoc> alive(doc);
    const uint64_t revision = a.GetSampleRevision();
    const uint8_t* samples = a.Samples();
    const uint32_t frames = a.ValidSampleFrames();
    bool changed = false;
    const auto stop = [&] {
        if (operation.Pump())
            return true;
        changed = !alive || alive->m_audio.GetSampleRevision() != revision || alive->m_audio.Samples() != samples ||
                  alive->m_audio.ValidSampleFrames() != frames;
        return changed;
    };
    const bool done = pumps ? a.DetectAllPeriodMarks(0, int(frames), stop) : a.DetectAllPeriodMarks(0, int(frames));
    if (status && pumps)
        status->clearMessage();
    if (!done) {
        if (status && !changed)
            status->showMessage(QStringLiteral("The period marks were not detected: stopped by Escape."));
        return false;
    }
    m_detected.insert(doc, QPointer<CQuavelonDoc>(doc));
    m_nGrabbed = -1;
    return true;
}

bool CPagePeriod::MarksDetected(const CQuavelonDoc& doc) const
{
    const std::vector<int32_t>& marks = doc.m_audio.m_periodMarks;
    // Marks the document brought with it (a data file's, two or more) are the user's: they are never
    // detected over. Opening a sound empties the document's marks, so the new sound has none
    // detected yet; a new buffer holds a single mark at 0, which measures nothing.
    if (marks.size() >= 2)
        return true;
    const auto it = m_detected.constFind(&doc);
    return it != m_detected.constEnd() && it.value() == &doc && !marks.empty();
}

void CPagePeriod::SetCursorPosition(int position)
{
    CFoMethodPage::SetCursorPosition(position);
    const CQuavelonDoc* doc = Doc();
    if (!doc || !m_pLeftEdge || !m_pPanel)
        return;
    const uint32_t rate = doc->m_audio.m_nSampleRate;
    const int64_t w = PreviewWindowSamples(m_nZoom, m_pPanel->width());
    const int64_t left = w < m_nCursor ? m_nCursor - w : m_nCursor;
    const int64_t right = m_nCursor + w < SampleCount() ? m_nCursor + w : m_nCursor;
    m_pLeftEdge->setText(CQuavelonDocFormats::ShowCursorTime(uint32_t(left), rate, 0, false));
    m_pRightEdge->setText(CQuavelonDocFormats::ShowCursorTime(uint32_t(right), rate, 0, false));
}

int64_t CPagePeriod::WindowStart() const
{
    return PeriodWindowStart(m_nCursor, m_nZoom, m_pPanel ? m_pPanel->width() : 0);
}

void CPagePeriod::DrawOverWave(QImage& image, CAudioBuffer& a)
{
    const std::vector<int> columns = PeriodMarkColumns(a.m_periodMarks, WindowStart(), m_nZoom, image.width());
    QPainter p(&image);
    p.setPen(QColor(0, 255, 255));
    const int m = (image.height() - 1) / 2;
    for (const int x : columns)
        p.drawLine(x, m - kMarkHalfHeight, x, m + kMarkHalfHeight);
}

int CPagePeriod::ComputePreviewFo(CAudioBuffer& a, int position)
{
    return a.ComputeFoPeriod(position);
}

void CPagePeriod::AfterPreview()
{
    // "Block" with a block in the pane measures it at once, on every redraw: the block is what the
    // user is looking at. Otherwise ("Screen", "Buffer", or no block) the voice analysis waits until
    // the cursor has rested for two seconds, so that measuring the whole sound or screen on every
    // pointer move does not hold the pane up.
    if (CQuavelonView* view = View(); m_nScope == 0 && view && view->HasPaneSelection()) {
        m_voiceTimer->Stop();
        AnalyzeVoice();
        return;
    }
    m_voiceTimer->Start(kVoiceDelayMs);
}

void CPagePeriod::AnalyzeVoice()
{
    CQuavelonDoc* doc = Doc();
    CQuavelonView* view = View();
    if (!doc || !view)
        return;
    CAudioBuffer& a = doc->m_audio;
    int64_t start = 0, end = 0;
    switch (m_nScope) {
    case 0:
        if (!view->HasPaneSelection())
            return;
        start = view->m_nSelectionBegin;
        end = view->m_nSelectionEnd;
        break;
    case 1: {
        int b = 0, e = 0;
        view->GetDisplayRange(b, e);
        start = b;
        end = e;
        break;
    }
    default:
        end = a.ValidSampleFrames();
        break;
    }
    if (start >= end)
        return;
    // The marks as they stand, the user's edits included; they are detected first only when the
    // page has none yet.
    if (!MarksDetected(*doc) && !DetectMarks())
        return;
    WaitCursor wait;
    m_lastReport = MeasureVoiceWithMarks(a, start, end);
    ShowReport(m_lastReport);
}

void CPagePeriod::ShowReport(const VoiceReport& r)
{
    if (!m_pJitter)
        return;
    m_pJitter->setText(QStringLiteral("%1 %").arg(r.jitterLocal * 100.0, 0, 'f', 2));
    m_pShimmer->setText(QStringLiteral("%1 %").arg(r.shimmerLocal * 100.0, 0, 'f', 2));
    m_pHnr->setText(r.hnrValid ? QStringLiteral("%1 dB").arg(r.hnrDb, 0, 'f', 2) : QStringLiteral("--"));
    m_pBreaks->setText(QString::number(r.voiceBreaks));
    for (QLineEdit* e : {m_pJitter, m_pShimmer, m_pHnr, m_pBreaks})
        e->setCursorPosition(0); // a field too narrow still shows the value's leading digits
}

void CPagePeriod::RedrawCurves()
{
    if (CQuavelonView* view = View()) {
        view->m_bCurveRedraw = 1;
        view->RefreshCurveArea();
    }
}

void CPagePeriod::OnPanelMouseMove(const QPoint& p, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    CQuavelonDoc* doc = Doc();
    if (!doc || !View() || !m_pPanel)
        return;
    std::vector<int32_t>& marks = doc->m_audio.m_periodMarks;
    const int64_t left = WindowStart();
    const bool inside = m_pPanel->rect().contains(p);
    // While the left button drags a grabbed mark, it stays grabbed.
    const bool dragging = m_nGrabbed >= 0 && buttons == Qt::LeftButton &&
                          !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier));
    if (!dragging) {
        m_nGrabbed = -1;
        if (inside && m_nZoom > 0)
            for (size_t i = 0; i < marks.size(); ++i) {
                const int64_t x = (int64_t(marks[i]) - left) * 100 / m_nZoom;
                if (std::abs(p.x() - x) < kGrabPixels) {
                    m_nGrabbed = int(i);
                    break;
                }
            }
        m_pPanel->setCursor(m_nGrabbed >= 0 ? Qt::SizeHorCursor : Qt::ArrowCursor);
        return;
    }
    if (size_t(m_nGrabbed) >= marks.size())
        return;
    // The mark follows the pointer but never passes its neighbours, so the marks stay sorted.
    int64_t position = int64_t(std::clamp(p.x(), 0, m_pPanel->width() - 1)) * m_nZoom / 100 + left;
    const size_t i = size_t(m_nGrabbed);
    const int64_t lowest = i > 0 ? int64_t(marks[i - 1]) + 1 : 0;
    const int64_t highest = i + 1 < marks.size() ? int64_t(marks[i + 1]) - 1 : int64_t(SampleCount()) - 1;
    if (lowest > highest)
        return;
    position = std::clamp(position, lowest, highest);
    marks[i] = int32_t(position);
    DrawPreview();
}

void CPagePeriod::OnPanelLeftDown(const QPoint& p)
{
    CQuavelonDoc* doc = Doc();
    if (!doc || !View() || !m_pPanel)
        return;
    m_pPanel->setCursor(Qt::SizeHorCursor);
    if (!m_pPanel->rect().contains(p) || m_nGrabbed >= 0)
        return;
    const int64_t position = WindowStart() + int64_t(m_nZoom) * p.x() / 100;
    if (position < 0 || position >= SampleCount())
        return;
    doc->m_audio.InsertPeriodMark(int(position));
    DrawPreview();
}

void CPagePeriod::OnPanelLeftUp()
{
    if (!Doc() || !View())
        return;
    m_nGrabbed = -1;
    RedrawCurves();
}

void CPagePeriod::OnPanelRightDown()
{
    CQuavelonDoc* doc = Doc();
    if (!doc || !View() || m_nGrabbed < 0)
        return;
    doc->m_audio.DeletePeriodMark(m_nGrabbed);
    m_nGrabbed = -1;
    DrawPreview();
    RedrawCurves();
}

void CPagePeriod::OnDefault()
{
    CAudioBuffer& a = Doc()->m_audio;
    a.FZeroMin = 60;
    a.FZeroMax = 800;
    OnSetActive();
}

unsigned* CPagePeriod::CurveColor(CQuavelonView& view)
{
    return &view.FZeroPeriodColor;
}
