#include "display/ui/quavelon_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "app/ui/quavelon_doc.h"
#include "display/ui/wave_envelope.h"
#include "layers/ui/wave_view.h"

CQuavelonView::CQuavelonView(CQuavelonDoc* document, QWidget* parent) : QWidget(parent), m_pDocument(document)
{
    setObjectName(QStringLiteral("AnalysisPane"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(0);
    setFocusPolicy(Qt::ClickFocus);
}

CQuavelonView::~CQuavelonView() = default;

int CQuavelonView::GetDisplayRange(int& begin, int& end)
{
    if (!m_pDocument || !m_pLayerView)
        return 0;
    m_pLayerView->UpdateSelectionSamples();
    const int b = static_cast<int>(m_pLayerView->m_nShownBegin);
    const int e = static_cast<int>(m_pLayerView->m_nShownEnd);
    if (m_bRecordingDisplay) {
        begin = 0;
        end = e - b;
    } else {
        begin = b;
        end = e;
    }
    return begin != end ? 1 : 0;
}

int CQuavelonView::GetSelectionSamples(int& begin, int& end)
{
    if (m_rcSelection.left() != m_rcSelection.right() && m_bSelectionActive) {
        PixelsToSamples(m_rcSelection, begin, end);
        return 1;
    }
    if (m_pLayerView) {
        m_pLayerView->UpdateSelectionSamples();
        begin = static_cast<int>(m_pLayerView->m_nSelectionBegin);
        end = static_cast<int>(m_pLayerView->m_nSelectionEnd);
    } else {
        begin = end = 0;
    }
    return 1;
}

void CQuavelonView::PixelsToSamples(const QRect& rect, int& begin, int& end)
{
    begin = end = 0;
    if (!m_bSelectionActive || !m_pLayerView)
        return;
    const int width = std::max(1, this->width() - m_nLeftMargin);
    const double first = m_pLayerView->m_nShownBegin;
    const double span = double(m_pLayerView->m_nShownEnd) - first;
    auto toSample = [&](int x) {
        double f = double(x - m_nLeftMargin) / width;
        f = std::clamp(f, 0.0, 1.0);
        if (m_bRightToLeft)
            f = 1.0 - f;
        return static_cast<int>(first + f * span);
    };
    begin = toSample(rect.left());
    end = toSample(rect.right());
    if (begin > end)
        std::swap(begin, end);
}

void CQuavelonView::ClearSelection()
{
    m_rcSelection = QRect();
    m_nSelectionBegin = m_nSelectionEnd = 0;
    m_bSelectionActive = 0;
    update();
}

void CQuavelonView::UpdateSelectionRect()
{
    if (!m_pLayerView || m_pLayerView->m_nShownEnd <= m_pLayerView->m_nShownBegin) {
        m_rcSelection = QRect();
        return;
    }
    const double first = m_pLayerView->m_nShownBegin;
    const double span = double(m_pLayerView->m_nShownEnd) - first;
    const int width = std::max(1, this->width() - m_nLeftMargin);
    const int left = m_nLeftMargin + static_cast<int>((m_nSelectionBegin - first) / span * width);
    const int right = m_nLeftMargin + static_cast<int>((m_nSelectionEnd - first) / span * width);
    m_rcSelection = QRect(QPoint(left, 10), QPoint(right, height() - 1));
}

void CQuavelonView::RefreshPane()
{
    m_bFullRedraw = 1;
    repaint(QRect(0, 10, width(), std::max(0, height() - 10)));
}

void CQuavelonView::RefreshCurveArea()
{
    m_bFullRedraw = 0;
    m_bCurveRedraw = 0;
    repaint(QRect(m_nLeftMargin, 0, std::max(0, width() - m_nLeftMargin), height()));
}

void CQuavelonView::OnRefresh()
{
    RefreshPane();
}

void CQuavelonView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateSelectionRect();
}

void CQuavelonView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor background(252, 252, 250);
    painter.fillRect(rect(), background);
    const QRect area(m_nLeftMargin, 10, std::max(0, width() - m_nLeftMargin - 10),
                     std::max(0, height() - 34));
    if (area.height() <= 10)
        return;
    painter.fillRect(QRect(0, 0, m_nLeftMargin, height()), QColor(240, 241, 244));
    painter.setPen(QColor(200, 203, 210));
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    // Light amplitude grid.
    painter.setPen(QPen(QColor(226, 229, 235), 1, Qt::DotLine));
    for (int i = 1; i < 4; ++i) {
        const int y = area.top() + area.height() * i / 4;
        painter.drawLine(area.left() + 1, y, area.right() - 1, y);
    }
    if (!m_pDocument || !m_pLayerView)
        return;
    const CAudioBuffer& audio = m_pDocument->m_audio;
    const uint32_t begin = m_pLayerView->m_nShownBegin;
    const uint32_t end = m_pLayerView->m_nShownEnd;
    if (end > begin && audio.m_nValidFrames > 0) {
        painter.setClipRect(area.adjusted(1, 1, -1, -1));
        DrawWaveEnvelope(painter, area.adjusted(1, 4, -1, -4), audio, begin, end, audio.m_nAnalysisChannel,
                         QColor(30, 70, 140));
        painter.setClipping(false);
        if (m_bSelectionActive && m_rcSelection.width() > 0)
            painter.fillRect(QRect(m_rcSelection.left(), area.top(), m_rcSelection.width(), area.height()),
                             QColor(60, 120, 220, 50));
        const double rate = audio.m_nSampleRate ? audio.m_nSampleRate : 1;
        DrawTimeScale(painter, QRect(area.left(), area.bottom() + 1, area.width(), 22), begin / rate,
                      end / rate, QColor(70, 74, 82));
    } else {
        painter.setPen(QColor(140, 144, 152));
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("No sound"));
    }
}
