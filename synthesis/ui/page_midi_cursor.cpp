// The MIDI page's cursor readouts and grain window. The panes' pointer moves give the page the cursor
// sample; the page shows its time and the edges of a small window around it, whose half width is the
// window frame's width in dialog units times a percentage. Three scroll bars on the frame's edges move
// a locked cursor along the sound, widen or narrow the window, and set a value; moving the cursor or
// the width copies the window into the locked range that "Generate" and the sustained voice play.
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

#include "app/time_format.h"
#include "app/ui/active_panes.h"
#include "app/ui/layer_pointer.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/transfer_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "synthesis/ui/page_midi.h"

namespace {

QScrollBar* Bar(Qt::Orientation o, int id, const QString& tip)
{
    auto* bar = new QScrollBar(o);
    bar->setObjectName(QStringLiteral("IDC_%1").arg(id));
    bar->setToolTip(tip);
    return bar;
}

QLabel* Readout(int id, const QString& tip)
{
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("IDC_%1").arg(id));
    label->setToolTip(tip);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The start of the loaded section in whole seconds, added to the times shown.
uint32_t SectionSeconds()
{
    ITransferPaneLink* transfer = GetMainFrame() ? Link<ITransferPaneLink>() : nullptr;
    return transfer ? uint32_t(std::max(0, transfer->SectionStartSeconds())) : 0;
}

} // namespace

QWidget* CPageMidi::CreateGrainWindow()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("midiGrainWindow"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    m_grainFrame = new QFrame;
    m_grainFrame->setObjectName(QStringLiteral("IDC_1893"));
    m_grainFrame->setFrameShape(QFrame::Box);
    m_grainFrame->setToolTip(QStringLiteral("Window around the cursor"));
    auto* inner = new QGridLayout(m_grainFrame);
    inner->setContentsMargins(4, 2, 4, 2);
    m_windowStart = Readout(1897, QStringLiteral("Start of the window around the cursor"));
    m_windowCursor = Readout(1898, QStringLiteral("Display time position of the cursor"));
    m_windowEnd = Readout(1899, QStringLiteral("End of the window around the cursor"));
    inner->addWidget(m_windowStart, 0, 0);
    inner->addWidget(m_windowCursor, 0, 1);
    inner->addWidget(m_windowEnd, 0, 2);
    m_percentBar = Bar(Qt::Vertical, 1894, QStringLiteral("Width of the window around the cursor (%)"));
    m_valueBar = Bar(Qt::Vertical, 1895, QStringLiteral("Value"));
    m_cursorBar = Bar(Qt::Horizontal, 1896, QStringLiteral("Move the locked cursor"));
    m_percentBar->setRange(0, 400);
    m_percentBar->setSingleStep(1);
    m_percentBar->setPageStep(20);
    m_valueBar->setRange(10, m_nWindowMax);
    m_valueBar->setSingleStep(5);
    m_valueBar->setPageStep(20);
    m_cursorBar->setSingleStep(1);
    grid->addWidget(m_percentBar, 0, 0);
    grid->addWidget(m_grainFrame, 0, 1);
    grid->addWidget(m_valueBar, 0, 2);
    grid->addWidget(m_cursorBar, 1, 1);
    grid->setColumnStretch(1, 1);
    connect(m_cursorBar, &QScrollBar::valueChanged, this, [this](int v) { OnCursorScroll(v); });
    connect(m_percentBar, &QScrollBar::valueChanged, this, [this](int v) { OnWindowPercentScroll(v); });
    connect(m_valueBar, &QScrollBar::valueChanged, this, [this](int v) { OnWindowValueScroll(v); });
    return box;
}

uint32_t CPageMidi::WindowHalfWidth() const
{
    // The frame's width in dialog units: four units to the average character width.
    const int charWidth = std::max(1, fontMetrics().averageCharWidth());
    const int width = m_grainFrame ? m_grainFrame->width() : 0;
    const int64_t units = int64_t(std::max(0, width)) * 4 / charWidth;
    return uint32_t(std::clamp<int64_t>(units * std::max(1, m_nWindowPercent) / 100, 0, INT32_MAX));
}

void CPageMidi::ShowCursorPosition(uint32_t sample)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !m_windowCursor || doc->m_audio.m_nSampleRate == 0)
        return;
    if (m_bLock)
        sample = m_nLockedCursor;
    const uint32_t rate = doc->m_audio.m_nSampleRate;
    const uint32_t frames = doc->m_audio.m_nValidFrames;
    const uint32_t section = SectionSeconds();
    const auto text = [&](uint32_t s) {
        return CQuavelonDocFormats::ShowCursorTime(s, rate, section, false);
    };
    const uint32_t a = WindowHalfWidth();
    // The edges stay on the sound: at its start the window begins at the cursor, at its end it ends there.
    const uint32_t before = a < sample ? sample - a : sample;
    const uint32_t after = uint64_t(sample) + a < frames ? sample + a : sample;
    m_nSelectionStart = before;
    m_nSelectionEnd = after;
    if (m_time)
        m_time->setText(text(sample));
    m_windowCursor->setText(text(sample));
    m_windowStart->setText(text(before));
    m_windowEnd->setText(text(after));
}

void CPageMidi::LockWindow()
{
    m_nGrainStart = m_nSelectionStart;
    m_nGrainEnd = m_nSelectionEnd;
    if (m_generate)
        m_generate->setEnabled(m_nGrainEnd > m_nGrainStart);
}

void CPageMidi::OnCursorScroll(int position)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    const uint32_t at = uint32_t(std::clamp<int64_t>(position, 0, doc->m_audio.m_nValidFrames));
    m_nLockedCursor = m_nCursorSample = at;
    m_bCursorSet = 1;
    // The readout shows the scrolled cursor even while Lock is off.
    const int lock = m_bLock;
    m_bLock = 1;
    ShowCursorPosition(at);
    m_bLock = lock;
    LockWindow();
}

void CPageMidi::OnWindowPercentScroll(int position)
{
    m_nWindowPercent = std::max(1, position);
    ShowCursorPosition(m_nCursorSample);
    LockWindow();
}

void CPageMidi::OnWindowValueScroll(int position)
{
    m_nWindowValue = m_nWindowMax - std::clamp(position, 10, m_nWindowMax);
}

void CPageMidi::OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event)
{
    const uint32_t sample = view.PixelToSample(event.pos.x());
    ShowNoteAtPointer(sample);
    if (event.ctrl() || (event.shift() && event.pos.y() == m_nLastPointerY))
        return;
    m_nLastPointerY = event.pos.y();
    m_nCursorSample = sample;
    m_bCursorSet = 1;
    if (CQuavelonDoc* doc = view.GetDocument())
        m_nCursorChannel = int(doc->m_audio.m_nAnalysisChannel);
    ShowCursorPosition(sample);
    OnCursorMoved();
}

bool CPageMidi::OnLayerMouseMove(CWaveView& view, const PaneMouseEvent& event)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || event.ctrl() || (event.shift() && event.pos.y() == m_nLastPointerY))
        return false;
    m_nLastPointerY = event.pos.y();
    int64_t sample = 0;
    if (!LayerPointerSample(view, event, doc->m_audio.m_nChannels, sample, m_nCursorChannel))
        return false;
    m_nCursorSample = uint32_t(std::clamp<int64_t>(sample, 0, UINT32_MAX));
    m_bCursorSet = 1;
    ShowCursorPosition(m_nCursorSample);
    OnCursorMoved();
    return false;
}
