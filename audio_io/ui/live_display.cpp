/*
 * Grows a picture of the incoming sound over the pane, column by column, either on screens of its
 * own or over a copy of the pane's picture taken in the constructor. BeginScreen or BeginInPlace
 * fixes the column layout and resets the counters; Advance then completes columns up to the frames
 * available and requests a repaint, and paintEvent rebuilds the picture from that kept state.
 * Columns, Fo steps and the play cursor share ColumnX, so they stay aligned under mirroring and
 * scrolling. The layer borrows two display flags of the pane and gives them back in Finish.
 */
#include "audio_io/ui/live_display.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "app/audio_buffer.h"
#include "display/scale_steps.h"
#include "app/ui/pane_paint_context.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/render_time_scale.h"

// The layer is a Qt child of the pane and keeps a reference to the sound, so the sound has to
// outlive it. The constructor sets up no columns: a Begin call must come before the first Advance.
CLiveDisplay::CLiveDisplay(CQuavelonView* view, CAudioBuffer& audio, bool inPlace)
    : QWidget(view), m_view(view), m_audio(audio),
      m_analysis(std::make_unique<CAudioBufferColumnAnalysis>(audio)), m_bInPlace(inPlace)
{
    setObjectName(QStringLiteral("LiveDisplay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt does not erase the background for an opaque widget, so paintEvent has to fill the exposed
    // area itself before it draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (m_bInPlace) {
        // The picture of the sound as the pane shows it before the range changes under it.
        view->repaint();
        m_paneCurve = view->CurveImage();
        m_paneMargin = view->MarginImage();
        uint32_t begin = 0, end = 0;
        view->GetDisplayRange(begin, end);
        // The pane's range is put in ascending order here, so the unsigned subtraction in
        // BeginInPlace cannot wrap.
        m_nPlaceBegin = std::min(begin, end);
        m_nPlaceEnd = std::max(begin, end);
        m_nPlaceWidth = std::max(1, view->CurveWidth());
        view->m_bLiveInPlace = true;
    }
    // The pane runs no analysis of its own while the take grows under it.
    m_nSavedRecordingDisplay = view->m_bRecordingDisplay;
    // Set after the old value has been saved and, in place, after the pane's picture has been
    // copied; Finish restores the saved value.
    view->m_bRecordingDisplay = 1;
    setGeometry(view->rect());
    view->installEventFilter(this);
    show();
    raise();
}

// Leaves the pane's m_bRecordingDisplay and m_bLiveInPlace untouched, so a layer deleted without
// Finish while the pane lives would leave the pane in its recording display.
CLiveDisplay::~CLiveDisplay()
{
    // The pane may be going away with its children here: only the layer's own state is released.
    m_columns.End();
}

void CLiveDisplay::Finish()
{
    m_columns.End();
    // A second call must not write the saved flag again, since the pane may have changed its
    // display in the meantime.
    if (m_bFinished)
        return;
    m_bFinished = true;
    m_view->removeEventFilter(this);
    m_view->m_bRecordingDisplay = m_nSavedRecordingDisplay;
    m_view->m_bLiveInPlace = false;
    m_view->ClearLiveSpectrogram();
}

bool CLiveDisplay::eventFilter(QObject* watched, QEvent* event)
{
    // A resize changes the layer's size but not its column layout, which stays as the last Begin
    // call set it until the next one.
    if (watched == m_view && event->type() == QEvent::Resize)
        setGeometry(m_view->rect());
    // The base class's result is passed on rather than true, so the pane still receives its own
    // resize event.
    return QWidget::eventFilter(watched, event);
}

int CLiveDisplay::ColumnCount() const
{
    // In place the columns span the pane's curve width as captured at the start, including any
    // part scrolled out of view, so a later resize does not shift them against the copied picture.
    if (m_bInPlace)
        return m_nPlaceWidth;
    return std::max(1, m_view->width() - m_view->LeftMargin() - kRightStrip);
}

int CLiveDisplay::ColumnX(int k) const
{
    // With a margin of 50 and 700 columns, column 0 lies at x 50, or at 50 + 699 = 749 when
    // mirrored. In place with a scroll offset of 100, column 150 lies at 50 - 100 + 150 = 100, and
    // columns below 100 fall left of the curve area, where paintEvent clips them.
    const int left = m_view->LeftMargin() - (m_bInPlace ? m_view->ScrollOffset() : 0);
    return m_view->RightToLeft != 0 ? left + m_columns.Width() - 1 - k : left + k;
}

void CLiveDisplay::BeginScreen(uint32_t screenStart, uint32_t screenFrames, const Shown& shown)
{
    m_shown = shown;
    m_steps.clear();
    m_nJumpLimit = 0;
    m_bRecordInPlace = false;
    m_columns.Begin(screenStart, screenFrames, ColumnCount(), m_analysis.get());
    // This counter and the pane's live spectrogram are reset together; a count left from the
    // previous screen would make Advance pass over the first columns of the new one.
    m_nSpectroColumns = 0;
    m_view->ClearLiveSpectrogram();
    update();
}

void CLiveDisplay::BeginInPlace(uint32_t start, bool record, const Shown& shown)
{
    m_shown = shown;
    m_steps.clear();
    m_nJumpLimit = record ? 4 : 0;
    m_bRecordInPlace = record;
    const uint32_t span = std::max<uint32_t>(m_nPlaceEnd - m_nPlaceBegin, 1);
    const int width = ColumnCount();
    // A start beyond the shown range is held at `width`, one past the last column, which leaves no
    // column to draw.
    const int first = std::min(ColumnSpan{m_nPlaceBegin, span, width}.ColumnOf(start), width);
    // A take is analysed 1024 frames behind its position, and never before a spectrum frame of the
    // column has arrived.
    const uint32_t lag = record ? std::max<uint32_t>(kInPlaceRecordLag, m_audio.m_nSpectrumSize) : 0;
    // For a take, a spectrum frame of 2048 gives a lag of 2048 frames, while one of 512 keeps the
    // minimum of 1024. A replay passes 0.
    m_columns.Begin(m_nPlaceBegin, span, width, m_analysis.get(), first, lag);
    // Starting at `first` leaves the columns before the start position as the copied picture shows
    // them.
    m_nSpectroColumns = first;
    m_view->ClearLiveSpectrogram();
    update();
}

// Moves three counts forward: waveform columns, analysed columns and spectrogram columns. They can
// stand at different columns, so each is noted before the work and the repainted strip starts at
// the lowest.
void CLiveDisplay::Advance(uint32_t available)
{
    const int channel = m_audio.m_nChannels > 1 ? int(m_audio.m_nAnalysisChannel) : 0;
    const int before = m_columns.WaveColumns();
    const int analysedBefore = m_columns.AnalysedColumns();
    // The Fo steps of a replay need the analysis too, even when neither curve is shown, because
    // NewestFZero reads the analysed columns.
    const bool added = m_columns.Advance(
        m_audio, available, channel, m_shown.fzero || m_shown.intensity || m_shown.fzeroSteps, m_nJumpLimit);
    // The pane's live spectrogram: a column once its whole frame has arrived; none for the columns a
    // jump left out.
    // A take in place draws its spectrum columns with its analysis, one lag behind the position.
    const int spectroBefore = m_nSpectroColumns;
    const std::vector<LiveColumn>& columns = m_columns.Columns();
    const bool lagged = m_bInPlace && m_bRecordInPlace;
    const int spectroTo = lagged ? m_columns.AnalysedColumns() : m_columns.WaveColumns();
    // A replay in place skips this loop and leaves the pane's own spectrogram visible.
    while (m_nSpectroColumns < spectroTo && (!m_bInPlace || m_bRecordInPlace)) {
        const LiveColumn& column = columns[size_t(m_nSpectroColumns)];
        // A skipped column is counted without being drawn. When the pane reports that it could not
        // draw a column, the loop stops without counting it, so the next Advance tries the same
        // column again.
        if (!(lagged ? column.analysisSkipped : column.waveSkipped) &&
            !m_view->DrawLiveSpectrogramFrame(m_nSpectroColumns - 1, m_nSpectroColumns,
                                              m_columns.ColumnSample(m_nSpectroColumns), available))
            break;
        ++m_nSpectroColumns;
    }
    // A spectrogram column that had to wait can be finished by a call that adds no other column;
    // the layer still needs a repaint then.
    if (!added) {
        if (m_nSpectroColumns != spectroBefore)
            update();
        return;
    }
    // Only the new columns (and the cursor beside them) are painted again.
    const int from = std::min({before, analysedBefore, spectroBefore});
    const int to = std::max(m_columns.WaveColumns(), m_columns.AnalysedColumns());
    const int x0 = ColumnX(from), x1 = ColumnX(to);
    // The minimum and the absolute width serve both directions. Going from column 10 to 14 with a
    // margin of 50, x runs from 60 to 64 and the strip covers 58 to 67, which takes in the old and
    // the new cursor line.
    update(QRect(std::min(x0, x1) - 2, 0, std::abs(x1 - x0) + 6, height()));
}

void CLiveDisplay::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const CAnalysisPaneSettings& s = *m_view;
    const int left = m_view->LeftMargin();
    const int curveHeight = CurveHeight();
    const bool mirrored = s.RightToLeft != 0;

    if (m_bInPlace) {
        // The pane's picture, scrolled as the pane is now; the new columns are drawn over it.
        painter.fillRect(event->rect(), ColorRefToQColor(s.BackgroundColor));
        painter.drawImage(0, 0, m_paneMargin);
        // The source starts at the current scroll offset, the same one ColumnX subtracts, so the
        // picture and the new columns scroll together: at offset 120, picture column 120 and live
        // column 120 both lie at the left margin.
        painter.drawImage(QPoint(left, 0), m_paneCurve,
                          QRect(m_view->ScrollOffset(), 0, std::max(0, this->width() - left), height()));
        // The bands at the top and right are filled after the picture, which would otherwise run
        // through them.
        painter.fillRect(QRect(0, 0, this->width(), kScrollBand), MarginFaceColor());
        painter.fillRect(QRect(this->width() - kRightStrip, 0, kRightStrip, height()),
                         palette().color(QPalette::Window));
        painter.setClipRect(QRect(left, kScrollBand, std::max(0, this->width() - left - kRightStrip),
                                  std::max(0, curveHeight - kScrollBand)));
        // The take's columns are drawn over the picture, as they arrive.
        m_view->PaintLiveSpectrogram(painter);
        PaintColumns(painter, curveHeight);
        if (const int x = PlayCursorX(); x >= 0) {
            // White in difference mode inverts what lies beneath, so the cursor has to be drawn
            // after the columns.
            painter.setCompositionMode(QPainter::CompositionMode_Difference);
            painter.setPen(QPen(Qt::white, 2));
            painter.drawLine(x, kScrollBand, x, curveHeight);
        }
        return;
    }

    painter.fillRect(event->rect(), ColorRefToQColor(s.BackgroundColor));
    painter.fillRect(QRect(0, 0, left, height()) & event->rect(), MarginFaceColor());
    const ValueScaleSet scales = ValueScales();
    // Updates for new columns usually stay clear of the margin, so its labels are redrawn just
    // when the exposed area reaches it.
    if (event->rect().left() < left) {
        PaneGeometry g = m_view->Geometry();
        g.ClientHeight = height();
        g.LeftMargin = left;
        PanePaintContext context;
        context.geometry = &g;
        context.settings = &s;
        DrawValueScaleLabels(painter, context, scales);
    }
    painter.setClipRect(QRect(left, kScrollBand, std::max(0, this->width() - left),
                              std::max(0, curveHeight - kScrollBand)));
    // The grid lines across the live band are those of the labels beside it.
    m_view->PaintLiveSpectrogram(painter, &scales);
    PaintColumns(painter, curveHeight);

    // The time axis of the screen, which follows it as it pages or scrolls.
    painter.setClipping(false);
    const int width = m_columns.Width();
    PaneGeometry g = m_view->Geometry();
    g.ClientHeight = height();
    // The axis is laid out on the live columns at zoom 1 instead of on the pane's own curve, whose
    // width and zoom may differ.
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

// Walks from the first column to the newest whatever area is exposed, leaving the clipping to the
// painter. A curve appears only if both the pane's settings and m_shown ask for it.
void CLiveDisplay::PaintColumns(QPainter& painter, int curveHeight)
{
    const CAnalysisPaneSettings& s = *m_view;
    const std::vector<LiveColumn>& columns = m_columns.Columns();
    const int first = m_columns.FirstColumn();
    // A replay in place shows the pane's own curves under its cursor and Fo steps.
    const bool curves = !m_bInPlace || m_bRecordInPlace;

    if (s.IntensityOn && m_shown.intensity && curves) {
        // Positions are percentages of the curve height counted from the top: with 400 rows and a
        // position of 90 the baseline is row 360, and a height of 50 reaches up to row 310.
        const int baseline = curveHeight * s.IntensityPosition / 100;
        painter.setPen(QPen(ColorRefToQColor(s.IntensityColor), std::max(1, s.IntensityWidth)));
        for (int k = first; k < m_columns.AnalysedColumns(); ++k) {
            const LiveColumn& c = columns[size_t(k)];
            if (c.analysisSkipped)
                continue;
            const int j = LiveIntensityHeight(c.intensity, curveHeight, s.IntensitySize);
            if (s.IntensityFull) {
                painter.drawLine(ColumnX(k), baseline, ColumnX(k), baseline - j);
            } else if (k > first && !columns[size_t(k - 1)].analysisSkipped) {
                // The line joins two analysed neighbours, so columns left out by a jump stay a gap
                // instead of being bridged.
                const int last =
                    LiveIntensityHeight(columns[size_t(k - 1)].intensity, curveHeight, s.IntensitySize);
                painter.drawLine(ColumnX(k - 1), baseline - last, ColumnX(k), baseline - j);
            }
        }
    }

    if (s.WavePosition >= 0 && m_shown.wave && curves) {
        const int baseline = curveHeight * s.WavePosition / 100;
        const int amplitude = curveHeight * s.WaveSize / 100;
        const int bytes = int(m_audio.m_nBytesPerSample);
        painter.setPen(QPen(ColorRefToQColor(s.WaveColor), 1));
        for (int k = first; k < m_columns.WaveColumns(); ++k) {
            const LiveColumn& c = columns[size_t(k)];
            if (c.waveSkipped)
                continue;
            const int hi = LiveWaveHeight(c.waveMax, bytes, amplitude);
            const int lo = LiveWaveHeight(c.waveMin, bytes, amplitude);
            // When both extremes fall on the same row, as in silence, the column is marked with a
            // single point.
            if (hi == lo)
                painter.drawPoint(ColumnX(k), baseline - hi);
            else
                painter.drawLine(ColumnX(k), baseline - hi, ColumnX(k), baseline - lo);
        }
    }

    if (s.FZeroOn && m_shown.fzero && curves) {
        const int baseline = curveHeight * s.FZeroPosition / 100;
        const int penWidth = std::max(1, s.FZeroWidth + (s.SpectroMode == 1 ? 1 : 0));
        int last = 0;
        for (int k = first; k < m_columns.AnalysedColumns(); ++k) {
            const LiveColumn& c = columns[size_t(k)];
            const int h = LiveFZeroShown(columns, m_columns.AnalysedColumns(), k)
                              ? LiveFZeroHeight(c.fzero, baseline, s.FZeroSize, m_audio.FZeroMax)
                              : 0;
            if (h > 0) {
                // A value within 10 % of the previous one continues its line; a jump starts a dash.
                const int from = LiveFZeroContinues(h, last) ? last : h;
                painter.setPen(QPen(ColorRefToQColor(FZeroMethodColor(s, 0, c.method, s.FZeroColor)),
                                    penWidth, Qt::SolidLine, Qt::FlatCap));
                painter.drawLine(ColumnX(std::max(first, k - 1)), baseline - from, ColumnX(k), baseline - h);
            }
            // A column without a shown Fo stores 0 here, so a height from before the gap is not
            // carried across it.
            last = h;
        }
    }

    // In place the pane's play cursor shows the position instead.
    const int width = m_columns.Width();
    // There is no cursor before the first waveform column, nor once the screen is full, when its x
    // would lie past the last column.
    if (m_shown.cursor && !m_bInPlace && m_columns.WaveColumns() > first && m_columns.WaveColumns() < width) {
        const int x = ColumnX(m_columns.WaveColumns());
        painter.setPen(QPen(QColor(Qt::black), 1));
        painter.drawLine(x, kScrollBand, x, curveHeight);
    }

    if (s.FZeroOn && m_shown.fzeroSteps && !m_steps.empty()) {
        painter.save();
        // Drawing a line twice in XOR would erase it. That does not happen between repaints,
        // because paintEvent lays down the background or the copied picture first.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(
            QPen(ColorRefToQColor(s.FZeroColor), std::max(1, s.FZeroWidth), Qt::SolidLine, Qt::FlatCap));
        for (const LiveFZeroStepLine& step : m_steps)
            painter.drawLine(ColumnX(step.x0), step.y, ColumnX(step.x1), step.y);
        painter.restore();
    }
}

int CLiveDisplay::PlayCursorX() const
{
    // The end of the range is exclusive, and the -1 that stands for no cursor fails the first
    // comparison, as the range starts at 0 or later.
    if (!m_bInPlace || m_nPlayCursor < int64_t(m_nPlaceBegin) || m_nPlayCursor >= int64_t(m_nPlaceEnd))
        return -1;
    const int x = ColumnX(m_columns.Span().ColumnOf(uint64_t(m_nPlayCursor)));
    return x > m_view->LeftMargin() && x < width() - kRightStrip ? x : -1;
}

void CLiveDisplay::MovePlayCursor(int64_t sample)
{
    // The old x has to be read before the sample changes, so that both the line being left and the
    // new one are repainted. Moves within one column repaint nothing.
    const int before = PlayCursorX();
    m_nPlayCursor = sample;
    const int after = PlayCursorX();
    if (before == after)
        return;
    for (int x : {before, after})
        if (x >= 0)
            update(QRect(x - 2, 0, 5, height()));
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
    // The intensity ticks come first because the Fo ticks are given the zone those labels occupy.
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
    // Width, zoom and frame range match those paintEvent gives its axis; a change to one has to be
    // made in the other, or this list no longer tells what is drawn.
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
    // In a take in place the analysis runs behind the position, so this value belongs to a
    // slightly earlier moment than the newest frames.
    const int analysed = m_columns.AnalysedColumns();
    return analysed > 0 ? m_columns.Columns()[size_t(analysed - 1)].fzero : 0;
}

void CLiveDisplay::DrawLiveFZeroStep(uint32_t previous, uint32_t current, int fzero)
{
    const CAnalysisPaneSettings& s = *m_view;
    const int curveHeight = std::max(1, height() - m_view->Geometry().BottomBand);
    const uint32_t first = m_columns.ScreenStart();
    LiveFZeroStepLine line;
    // LiveFZeroStep turns the samples and the frequency into columns and a row of the current
    // screen; a step it refuses is dropped and not kept.
    if (!s.FZeroOn || !LiveFZeroStep(previous, current, fzero, first, first + m_columns.ScreenFrames(),
                                     m_columns.Width(), curveHeight, s.FZeroPosition, s.FZeroSize, line))
        return;
    m_steps.push_back(line);
    const int x0 = ColumnX(line.x0), x1 = ColumnX(line.x1);
    const int penWidth = std::max(1, s.FZeroWidth);
    // The strip is widened by the pen on each side: a step from x 100 to 110 at row 200 with a pen
    // of 2 repaints x 98 to 112 and rows 198 to 202.
    update(QRect(std::min(x0, x1) - penWidth, line.y - penWidth, std::abs(x1 - x0) + 2 * penWidth + 1,
                 2 * penWidth + 1));
}
