#include "audio_io/ui/live_display.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "app/audio_buffer.h"
#include "display/scale_steps.h"
#include "display/ui/pane_paint_context.h"
#include "display/ui/quavelon_view.h"
#include "display/ui/render_time_scale.h"

CLiveDisplay::CLiveDisplay(CQuavelonView* view, CAudioBuffer& audio)
    : QWidget(view), m_view(view), m_audio(audio),
      m_analysis(std::make_unique<CAudioBufferColumnAnalysis>(audio))
{
    setObjectName(QStringLiteral("LiveDisplay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The pane runs no analysis of its own while the take grows under it.
    m_nSavedRecordingDisplay = view->m_bRecordingDisplay;
    view->m_bRecordingDisplay = 1;
    setGeometry(view->rect());
    view->installEventFilter(this);
    show();
    raise();
}

CLiveDisplay::~CLiveDisplay()
{
    // The pane may be going away with its children here: only the layer's own state is released.
    m_columns.End();
}

void CLiveDisplay::Finish()
{
    m_columns.End();
    if (m_bFinished)
        return;
    m_bFinished = true;
    m_view->removeEventFilter(this);
    m_view->m_bRecordingDisplay = m_nSavedRecordingDisplay;
    m_view->ClearLiveSpectrogram();
}

bool CLiveDisplay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        setGeometry(m_view->rect());
    return QWidget::eventFilter(watched, event);
}

int CLiveDisplay::ColumnCount() const
{
    return std::max(1, m_view->width() - m_view->LeftMargin() - kRightStrip);
}

void CLiveDisplay::BeginScreen(uint32_t screenStart, uint32_t screenFrames, const Shown& shown)
{
    m_shown = shown;
    m_steps.clear();
    m_columns.Begin(screenStart, screenFrames, ColumnCount(), m_analysis.get());
    m_nSpectroColumns = 0;
    m_view->ClearLiveSpectrogram();
    update();
}

void CLiveDisplay::Advance(uint32_t available)
{
    const int channel = m_audio.m_nChannels > 1 ? int(m_audio.m_nAnalysisChannel) : 0;
    const int before = m_columns.WaveColumns();
    const int analysedBefore = m_columns.AnalysedColumns();
    const bool added = m_columns.Advance(m_audio, available, channel,
                                         m_shown.fzero || m_shown.intensity || m_shown.fzeroSteps);
    // The pane's live spectrogram: a column once its whole frame has arrived.
    const int spectroBefore = m_nSpectroColumns;
    while (m_nSpectroColumns < m_columns.WaveColumns() &&
           m_view->DrawLiveSpectrogramFrame(m_nSpectroColumns - 1, m_nSpectroColumns,
                                            m_columns.ColumnSample(m_nSpectroColumns), available))
        ++m_nSpectroColumns;
    if (!added) {
        if (m_nSpectroColumns != spectroBefore)
            update();
        return;
    }
    // Only the new columns (and the cursor beside them) are painted again.
    const int from = std::min({before, analysedBefore, spectroBefore});
    const int to = std::max(m_columns.WaveColumns(), m_columns.AnalysedColumns());
    const int left = m_view->LeftMargin();
    QRect dirty(left + from - 2, 0, to - from + 6, height());
    if (m_view->m_bRightToLeft)
        dirty = QRect(left + ColumnCount() - to - 4, 0, to - from + 6, height());
    update(dirty);
}

void CLiveDisplay::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const CAnalysisPaneSettings& s = *m_view;
    const int left = m_view->LeftMargin();
    const int curveHeight = CurveHeight();
    const int width = m_columns.Width();
    const bool mirrored = s.RightToLeft != 0;
    auto columnX = [&](int k) { return mirrored ? left + width - 1 - k : left + k; };

    painter.fillRect(event->rect(), ColorRefToQColor(s.BackgroundColor));
    painter.fillRect(QRect(0, 0, left, height()) & event->rect(), MarginFaceColor());
    if (event->rect().left() < left) {
        PaneGeometry g = m_view->Geometry();
        g.ClientHeight = height();
        g.LeftMargin = left;
        PanePaintContext context;
        context.geometry = &g;
        context.settings = &s;
        DrawValueScaleLabels(painter, context, ValueScales());
    }
    painter.setClipRect(QRect(left, kScrollBand, std::max(0, this->width() - left),
                              std::max(0, curveHeight - kScrollBand)));
    m_view->PaintLiveSpectrogram(painter);
    const std::vector<LiveColumn>& columns = m_columns.Columns();

    if (s.IntensityOn && m_shown.intensity) {
        const int baseline = curveHeight * s.IntensityPosition / 100;
        painter.setPen(QPen(ColorRefToQColor(s.IntensityColor), std::max(1, s.IntensityWidth)));
        int last = 0;
        for (int k = 0; k < m_columns.AnalysedColumns(); ++k) {
            const int j = LiveIntensityHeight(columns[size_t(k)].intensity, curveHeight, s.IntensitySize);
            if (s.IntensityFull)
                painter.drawLine(columnX(k), baseline, columnX(k), baseline - j);
            else if (k > 0)
                painter.drawLine(columnX(k - 1), baseline - last, columnX(k), baseline - j);
            last = j;
        }
    }

    if (s.WavePosition >= 0 && m_shown.wave) {
        const int baseline = curveHeight * s.WavePosition / 100;
        const int amplitude = curveHeight * s.WaveSize / 100;
        const int bytes = int(m_audio.m_nBytesPerSample);
        painter.setPen(QPen(ColorRefToQColor(s.WaveColor), 1));
        for (int k = 0; k < m_columns.WaveColumns(); ++k) {
            const int hi = LiveWaveHeight(columns[size_t(k)].waveMax, bytes, amplitude);
            const int lo = LiveWaveHeight(columns[size_t(k)].waveMin, bytes, amplitude);
            if (hi == lo)
                painter.drawPoint(columnX(k), baseline - hi);
            else
                painter.drawLine(columnX(k), baseline - hi, columnX(k), baseline - lo);
        }
    }

    if (s.FZeroOn && m_shown.fzero) {
        const int baseline = curveHeight * s.FZeroPosition / 100;
        const int penWidth = std::max(1, s.FZeroWidth + (s.SpectroMode == 1 ? 1 : 0));
        int last = 0;
        for (int k = 0; k < m_columns.AnalysedColumns(); ++k) {
            const LiveColumn& c = columns[size_t(k)];
            const int h = LiveFZeroShown(columns, m_columns.AnalysedColumns(), k)
                              ? LiveFZeroHeight(c.fzero, baseline, s.FZeroSize, m_audio.FZeroMax)
                              : 0;
            if (h > 0) {
                // A value within 10 % of the previous one continues its line; a jump starts a dash.
                const int from = LiveFZeroContinues(h, last) ? last : h;
                painter.setPen(QPen(ColorRefToQColor(FZeroMethodColor(s, 0, c.method, s.FZeroColor)),
                                    penWidth, Qt::SolidLine, Qt::FlatCap));
                painter.drawLine(columnX(std::max(0, k - 1)), baseline - from, columnX(k), baseline - h);
            }
            last = h;
        }
    }

    if (m_shown.cursor && m_columns.WaveColumns() > 0 && m_columns.WaveColumns() < width) {
        const int x = columnX(m_columns.WaveColumns());
        painter.setPen(QPen(QColor(Qt::black), 1));
        painter.drawLine(x, kScrollBand, x, curveHeight);
    }

    if (s.FZeroOn && m_shown.fzeroSteps && !m_steps.empty()) {
        painter.save();
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(
            QPen(ColorRefToQColor(s.FZeroColor), std::max(1, s.FZeroWidth), Qt::SolidLine, Qt::FlatCap));
        for (const LiveFZeroStepLine& step : m_steps)
            painter.drawLine(columnX(step.x0), step.y, columnX(step.x1), step.y);
        painter.restore();
    }

    // The time axis of the screen, which follows it as it pages or scrolls.
    painter.setClipping(false);
    PaneGeometry g = m_view->Geometry();
    g.ClientHeight = height();
    g.CurveWidth = std::max(width, 1);
    g.ScreenZoom = 1;
    g.RightToLeft = mirrored ? 1 : 0;
    PanePaintContext context;
    context.geometry = &g;
    context.settings = &s;
    context.sampleRate = m_audio.m_nSampleRate;
    const uint32_t first = m_columns.ScreenStart();
    const std::vector<ScaleTick> ticks =
        TimeScaleTicks(g, first, first + m_columns.ScreenFrames(), m_audio.m_nSampleRate);
    if (s.Grid && !s.HideScales)
        DrawPaneTimeScale(painter, context, ticks, left, this->width());
    else
        painter.fillRect(QRect(0, g.CurveBottom(), this->width(), g.BottomBand), MarginFaceColor());
}

int CLiveDisplay::CurveHeight() const
{
    return std::max(1, height() - m_view->Geometry().BottomBand);
}

ValueScaleSet CLiveDisplay::ValueScales() const
{
    const CAnalysisPaneSettings& s = *m_view;
    const int curveHeight = CurveHeight();
    ValueScaleSet v;
    v.fzeroColour = s.FZeroColor;
    v.intensityColour = s.IntensityColor;
    if (s.IntensityOn && m_shown.intensity && s.ScaleIntensity)
        v.intensity = LiveIntensityScaleTicks(curveHeight, s.IntensityPosition, s.IntensitySize);
    if (s.FZeroOn && m_shown.fzero && s.ScaleFZero) {
        int zoneTop = -1, zoneBottom = -1;
        LiveIntensityLabelZone(v.intensity, zoneTop, zoneBottom);
        v.fzero = LiveFZeroScaleTicks(curveHeight * s.FZeroPosition / 100, s.FZeroSize, m_audio.FZeroMax,
                                      kScrollBand, zoneTop, zoneBottom);
    }
    // The live spectrogram is drawn in the pane's own band, so its scale is the pane's.
    if (s.SpectroMode != 0 && s.ScaleSpectro) {
        const ValueAxes axes{&s, curveHeight, m_audio.FZeroMax, m_audio.m_nSampleRate, 0};
        v.spectro = SpectroScaleTicks(axes, height(), m_view->Geometry().BottomBand);
    }
    return v;
}

QList<int> CLiveDisplay::TimeAxisLabels() const
{
    QList<int> labels;
    PaneGeometry g = m_view->Geometry();
    g.CurveWidth = std::max(m_columns.Width(), 1);
    g.ScreenZoom = 1;
    const uint32_t first = m_columns.ScreenStart();
    for (const ScaleTick& t :
         TimeScaleTicks(g, first, first + m_columns.ScreenFrames(), m_audio.m_nSampleRate))
        labels.push_back(int(t.value));
    return labels;
}

int CLiveDisplay::NewestFZero() const
{
    const int analysed = m_columns.AnalysedColumns();
    return analysed > 0 ? m_columns.Columns()[size_t(analysed - 1)].fzero : 0;
}

void CLiveDisplay::DrawLiveFZeroStep(uint32_t previous, uint32_t current, int fzero)
{
    const CAnalysisPaneSettings& s = *m_view;
    const int curveHeight = std::max(1, height() - m_view->Geometry().BottomBand);
    const uint32_t first = m_columns.ScreenStart();
    LiveFZeroStepLine line;
    if (!s.FZeroOn || !LiveFZeroStep(previous, current, fzero, first, first + m_columns.ScreenFrames(),
                                     m_columns.Width(), curveHeight, s.FZeroPosition, s.FZeroSize, line))
        return;
    m_steps.push_back(line);
    const int left = m_view->LeftMargin();
    const int a = std::min(line.x0, line.x1), b = std::max(line.x0, line.x1);
    const int penWidth = std::max(1, s.FZeroWidth);
    QRect dirty(left + a - penWidth, line.y - penWidth, b - a + 2 * penWidth + 1, 2 * penWidth + 1);
    if (m_view->m_bRightToLeft)
        dirty.moveLeft(left + m_columns.Width() - 1 - b - penWidth);
    update(dirty);
}
