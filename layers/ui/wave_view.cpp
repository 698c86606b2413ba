#include "layers/ui/wave_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "display/ui/quavelon_view.h"
#include "display/ui/wave_envelope.h"
#include "platform/profile.h"

CWaveView::CWaveView(CQuavelonDoc* document, QWidget* parent) : QWidget(parent), m_pDocument(document)
{
    setObjectName(QStringLiteral("LayerPane"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(0);
    m_nDefaultDuration = qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("DefaultDuration"), 5);
    if (m_nDefaultDuration <= 0)
        m_nDefaultDuration = 5;
    m_bRefresh = qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("Refresh"), 0);
    m_bPlayCursor = qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("PlayCursor"), 0);
    m_nLeftMargin = style()->pixelMetric(QStyle::PM_LargeIconSize);
    InitLayerNames();
    for (int i = 0; i < LAYER_BUTTONS; ++i) {
        auto* button = new QPushButton(m_layerShortNames[size_t(i)], this);
        button->setObjectName(QStringLiteral("IDC_%1").arg(219 + i));
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(m_layerNames[size_t(i)]);
        m_layerButtons[size_t(i)] = button;
    }
    UpdateHorizontalScroll();
}

CWaveView::~CWaveView() = default;

uint32_t CWaveView::ValidFrames() const
{
    return m_pDocument ? m_pDocument->m_audio.m_nValidFrames : 0;
}

uint32_t CWaveView::SampleRate() const
{
    return m_pDocument && m_pDocument->m_audio.m_nSampleRate ? m_pDocument->m_audio.m_nSampleRate : 22050;
}

int CWaveView::VisibleRows() const
{
    return m_pSplitFrame ? std::min(m_pSplitFrame->m_nNbLayer, 8) : 1;
}

int CWaveView::RowHeight() const
{
    return m_pSplitFrame ? m_pSplitFrame->m_nSizeTextLayer : 24;
}

int CWaveView::StripHeight() const
{
    return m_pSplitFrame ? m_pSplitFrame->m_nSizeWave : 120;
}

void CWaveView::InitLayerNames()
{
    for (int i = 0; i < LAYER_COUNT; ++i) {
        m_layerNames[size_t(i)] = QStringLiteral("Layer %1").arg(i + 1);
        m_layerKeys[size_t(i)] = QStringLiteral("Layer%1").arg(i + 1);
        m_layerShortNames[size_t(i)] = QStringLiteral("L%1").arg(i + 1, 2);
        m_tagNames[size_t(i)].clear();
        m_rowMap[size_t(i)] = 0;
    }
}

void CWaveView::UpdateHorizontalScroll()
{
    const uint32_t valid = ValidFrames();
    uint32_t width = static_cast<uint32_t>(m_nDefaultDuration) * SampleRate();
    if (valid > 0 && width > valid)
        width = valid;
    m_nFirstSample = 0;
    m_nShownWidth = width;
    m_nShownBegin = 0;
    m_nShownEnd = width;
    update();
}

void CWaveView::SetDisplayRange(int begin, int end)
{
    if (std::abs(begin - int(m_nShownBegin)) <= 64 && std::abs(end - int(m_nShownEnd)) <= 64)
        return;
    if (end < begin)
        std::swap(begin, end);
    begin = std::max(begin, 0);
    end = std::max(end, 0);
    m_nFirstSample = static_cast<uint32_t>(begin);
    m_nShownWidth = static_cast<uint32_t>(end - begin);
    m_nShownBegin = m_nFirstSample;
    m_nShownEnd = m_nFirstSample + m_nShownWidth;
    update();
    if (m_pSplitFrame && m_pSplitFrame->GetAnalysisView())
        m_pSplitFrame->GetAnalysisView()->RefreshPane();
    // With the play-cursor setting the range is also played; playback joins with the audio devices.
}

void CWaveView::UpdateSelectionSamples()
{
    const uint32_t valid = ValidFrames();
    QRect strip;
    GetWaveStripRect(strip);
    if (!m_bSelectionActive || m_nSelectLeft == m_nSelectRight) {
        m_nSelectionBegin = m_nShownBegin;
        m_nSelectionEnd = std::min(m_nShownEnd, valid);
        return;
    }
    uint32_t a = PixelToSample(std::min(m_nSelectLeft, m_nSelectRight), strip) + 1;
    uint32_t b = PixelToSample(std::max(m_nSelectLeft, m_nSelectRight), strip) + 1;
    if (a > b)
        std::swap(a, b);
    if (a > valid || b > valid) {
        m_nShownBegin = m_nShownEnd = 0;
        a = std::min(a, valid);
        b = std::min(b, valid);
    }
    m_nSelectionBegin = a;
    m_nSelectionEnd = b;
}

uint32_t CWaveView::PixelToSample(int x, const QRect& strip) const
{
    const int w = std::max(1, strip.width());
    double f = std::clamp(double(x - strip.left()) / w, 0.0, 1.0);
    if (m_bRightToLeft)
        f = 1.0 - f;
    return m_nShownBegin + static_cast<uint32_t>(f * m_nShownWidth);
}

void CWaveView::ClearSelection()
{
    const bool had = m_bSelectionActive != 0;
    m_bSelectionActive = 0;
    m_nSelectLeft = m_nSelectRight = 0;
    if (had)
        update();
}

int CWaveView::ScrollToSample(int sample)
{
    const uint32_t valid = ValidFrames();
    int pulled = 0;
    uint32_t first = static_cast<uint32_t>(std::max(sample, 0));
    if (valid > 0 && first + m_nShownWidth > valid) {
        first = valid > m_nShownWidth ? valid - m_nShownWidth : 0;
        pulled = 1;
    }
    m_nFirstSample = first;
    m_nShownBegin = first;
    m_nShownEnd = first + m_nShownWidth;
    update();
    if (m_pSplitFrame && m_pSplitFrame->GetAnalysisView())
        m_pSplitFrame->GetAnalysisView()->RefreshPane();
    return pulled;
}

void CWaveView::ScrollToCurrentPosition()
{
    ScrollToSample(static_cast<int>(m_nFirstSample));
}

void CWaveView::ScrollTimeByLine(int direction)
{
    if (direction == 0)
        return;
    const int line = std::max<int>(1, static_cast<int>(m_nShownWidth / 10));
    ScrollToSample(static_cast<int>(m_nFirstSample) + (direction > 0 ? line : -line));
}

void CWaveView::ZoomByLine(int direction)
{
    if (direction == 0)
        return;
    uint32_t width = m_nShownWidth;
    width = direction > 0 ? std::max<uint32_t>(64, width * 4 / 5) : width * 5 / 4 + 1;
    const uint32_t valid = ValidFrames();
    if (valid > 0)
        width = std::min(width, valid);
    m_nShownWidth = width;
    ScrollToSample(static_cast<int>(m_nFirstSample));
}

void CWaveView::GetWaveStripRect(QRect& rect)
{
    m_nLeftMargin = style()->pixelMetric(QStyle::PM_LargeIconSize);
    const int left = m_nLeftMargin + 20;
    const int right = width() - 10;
    const int top = RowHeight() * VisibleRows() + 10;
    const int bottom = top + StripHeight() - 10;
    rect = QRect(QPoint(left, top), QPoint(right, bottom));
}

void CWaveView::GetLayerRowRect(int row, QRect& rect)
{
    const int h = RowHeight();
    rect = QRect(QPoint(m_nLeftMargin, h * row), QPoint(width() - 10, h * (row + 1)));
}

void CWaveView::PlaceLayerButtons()
{
    const int rows = VisibleRows();
    const int h = RowHeight();
    for (int i = 0; i < LAYER_BUTTONS; ++i) {
        QPushButton* button = m_layerButtons[size_t(i)];
        button->setGeometry(2, h * i + 1, std::max(16, m_nLeftMargin + 14), std::max(8, h - 2));
        button->setVisible(i < rows);
    }
}

void CWaveView::PlaceSubglottalButtons()
{
    // The subglottal-curve buttons appear with imported signal channels.
}

BOOL CWaveView::InvalidateWaveStrip()
{
    QRect strip;
    GetWaveStripRect(strip);
    repaint(strip);
    return TRUE;
}

void CWaveView::InvalidateWaveAndTimeScale()
{
    QRect strip;
    GetWaveStripRect(strip);
    repaint(strip.united(QRect(strip.left(), strip.bottom(), strip.width(), 22)));
}

void CWaveView::InvalidateLayerRow(int row)
{
    if (row < 0)
        return;
    QRect r;
    GetLayerRowRect(row, r);
    update(r);
}

void CWaveView::UpdateLayerRowButton(int row)
{
    if (row < 0 || row >= LAYER_COUNT)
        return;
    update(QRect(0, RowHeight() * row, m_nLeftMargin + 16, RowHeight()));
    if (row < LAYER_BUTTONS)
        m_layerButtons[size_t(row)]->setText(m_layerShortNames[size_t(row)]);
}

void CWaveView::RefreshLayerLists()
{
    for (int i = 0; i < VisibleRows(); ++i)
        InvalidateLayerRow(i);
}

void CWaveView::ResetLayerListPages()
{
    RefreshLayerLists();
}

void CWaveView::ShowTablesPage()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->SetActivePage(PAGE_TABLE);
}

void CWaveView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceLayerButtons();
}

void CWaveView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(246, 247, 249));
    const int rows = VisibleRows();
    const int h = RowHeight();
    // Layer rows.
    for (int i = 0; i < rows; ++i) {
        QRect r;
        GetLayerRowRect(i, r);
        r.setLeft(m_nLeftMargin + 20);
        painter.fillRect(r, i % 2 ? QColor(255, 255, 255) : QColor(250, 251, 253));
        painter.setPen(QColor(214, 218, 226));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        if (i == m_nCurrentLayer)
            painter.fillRect(QRect(r.left(), r.top(), 3, r.height()), QColor(60, 120, 220));
    }
    Q_UNUSED(h);
    QRect strip;
    GetWaveStripRect(strip);
    if (StripHeight() <= 0 || strip.height() <= 0)
        return;
    painter.fillRect(strip, Qt::white);
    painter.setPen(QColor(200, 203, 210));
    painter.drawRect(strip.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(QColor(226, 229, 235), 1, Qt::DotLine));
    painter.drawLine(strip.left() + 1, strip.center().y(), strip.right() - 1, strip.center().y());
    if (!m_pDocument)
        return;
    const CAudioBuffer& audio = m_pDocument->m_audio;
    if (audio.m_nValidFrames == 0 || m_nShownEnd <= m_nShownBegin)
        return;
    painter.setClipRect(strip.adjusted(1, 1, -1, -1));
    DrawWaveEnvelope(painter, strip.adjusted(1, 2, -1, -2), audio, m_nShownBegin, m_nShownEnd,
                     audio.m_nAnalysisChannel, QColor(40, 110, 70));
    if (m_bSelectionActive && m_nSelectLeft != m_nSelectRight) {
        const int l = std::min(m_nSelectLeft, m_nSelectRight);
        painter.fillRect(QRect(l, strip.top(), std::abs(m_nSelectRight - m_nSelectLeft), strip.height()),
                         QColor(60, 120, 220, 60));
    }
    painter.setClipping(false);
    const double rate = SampleRate();
    DrawTimeScale(painter, QRect(strip.left(), strip.bottom() + 1, strip.width(), 20), m_nShownBegin / rate,
                  m_nShownEnd / rate, QColor(70, 74, 82));
}

void CWaveView::mousePressEvent(QMouseEvent* event)
{
    QRect strip;
    GetWaveStripRect(strip);
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton && strip.contains(p)) {
        m_bDragging = true;
        m_bSelectionActive = 1;
        m_nSelectLeft = m_nSelectRight = p.x();
        update();
        return;
    }
    const int row = p.y() / std::max(1, RowHeight());
    if (row < VisibleRows()) {
        m_nCurrentLayer = row;
        update();
    }
}

void CWaveView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bDragging)
        return;
    QRect strip;
    GetWaveStripRect(strip);
    m_nSelectRight = std::clamp(event->position().toPoint().x(), strip.left(), strip.right());
    update();
}

void CWaveView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bDragging)
        return;
    m_bDragging = false;
    mouseMoveEvent(event);
    UpdateSelectionSamples();
}
