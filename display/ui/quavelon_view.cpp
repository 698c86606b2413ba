#include "app/ui/link_registry.h"
#include "display/ui/analysis_pane.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "app/ui/link_registry.h"
#include "app/ui/active_panes.h"
#include "app/ui/links/play_link.h"
#include "app/ui/links/synthe_link.h"
#include "app/ui/links/transfer_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/setup_page.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/riff_signal_import.h"
#include "display/scale_steps.h"
#include "display/zoom_step.h"
#include "display/ui/pane_commands.h"
#include "display/ui/pane_paint_context.h"
#include "display/ui/render_background.h"
#include "display/ui/render_channel_curves.h"
#include "display/ui/render_fo_curve.h"
#include "display/ui/render_intensity_curve.h"
#include "display/ui/render_overlays.h"
#include "display/ui/render_scroll_bar.h"
#include "display/ui/render_spectrogram.h"
#include "display/ui/render_time_curve.h"
#include "display/ui/render_time_scale.h"
#include "display/ui/render_value_scales.h"
#include "display/ui/render_waveform.h"
#include "display/wave_minmax.h"
#include "app/ui/wave_view.h"
#include "platform/profile.h"

namespace {
// Clears the in-draw flag on every way out of a paint.
struct InDrawGuard {
    explicit InDrawGuard(int& flag) : m_flag(flag) { m_flag = 1; }
    ~InDrawGuard() { m_flag = 0; }
    int& m_flag;
};

std::function<void(uint32_t)>& CursorListener()
{
    static std::function<void(uint32_t)> listener;
    return listener;
}

class ProgramProfile final : public IProfileReader {
public:
    int GetInt(const char* section, const char* key, int defaultValue) override
    {
        return qv::Profile::GetInt(QString::fromLatin1(section), QString::fromLatin1(key), defaultValue);
    }
};

// The mean of the voiced (positive) Fo of columns 1 .. width - 1; 0 when none is voiced.
int MeanVoicedColumnFZero(const CScreenColumns& columns, int width)
{
    int64_t sum = 0;
    int count = 0;
    for (int i = 1; i < width && size_t(i) < columns.size(); ++i)
        if (const int fo = columns[size_t(i)].ColumnFZero; fo > 0) {
            sum += fo;
            ++count;
        }
    return count ? int(sum / count) : 0;
}
} // namespace

CAnalysisPane::CAnalysisPane(CQuavelonDoc* document, QWidget* parent) : CQuavelonView(document, parent)
{
    setObjectName(QStringLiteral("AnalysisPane"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(0);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    // The column cache: when the full block cannot be had, a smaller one still serves the pane.
    if (!m_columns.Allocate())
        m_columns.Allocate(16384);
    if (m_pDocument) {
        m_pAnalysis = std::make_unique<CAudioBufferColumnAnalysis>(m_pDocument->m_audio);
        m_pDirectWave = std::make_unique<CSummaryMinMax>(m_pDocument->m_audio);
    }
    // Repainted with the pane at every cursor move: drawn from a kept picture while unchanged.
    m_pScrollBar = new CCachedScrollBar(Qt::Horizontal, this);
    m_pScrollBar->setObjectName(QStringLiteral("IDC_HSCROLL"));
    m_pScrollBar->setRange(0, 0);
    connect(m_pScrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (value != m_geometry.ScrollOffset)
            SetScrollOffset(value);
    });
    // Line steps move by a 32nd of the visible width, page steps by half of it.
    connect(m_pScrollBar, &QAbstractSlider::actionTriggered, this, [this](int action) {
        PaneScrollCode code = PaneScrollCode::Other;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            code = PaneScrollCode::LineLeft;
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            code = PaneScrollCode::LineRight;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = PaneScrollCode::PageLeft;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = PaneScrollCode::PageRight;
            break;
        default:
            return;
        }
        Layout();
        m_pScrollBar->setSliderPosition(ScrollPosition(m_geometry, code, 0));
    });
    m_pResizeTimer = new QTimer(this);
    m_pResizeTimer->setSingleShot(true);
    connect(m_pResizeTimer, &QTimer::timeout, this, [this] {
        DrawSuspended = 0;
        update();
    });
    OnInitialUpdate();
}

CAnalysisPane::~CAnalysisPane()
{
    if (m_pLayerView)
        m_pLayerView->removeEventFilter(this);
}

void CAnalysisPane::SetLayerView(CWaveView* layerView)
{
    if (m_pLayerView)
        m_pLayerView->removeEventFilter(this);
    m_pLayerView = layerView;
    // The layer pane owns the range: whenever it repaints with another range this pane follows.
    if (m_pLayerView)
        m_pLayerView->installEventFilter(this);
}

void CAnalysisPane::OnInitialUpdate()
{
    ProgramProfile profile;
    CAnalysisPaneSettings& s = *this;
    ReadAnalysisPaneProfile(profile, m_defaults, s);
    m_bRightToLeft = RightToLeft;
    m_bFullRedraw = 1;
    m_geometry.ScrollOffset = 0;
    m_rcSelection = QRect();
    m_geometry.ShownBegin = m_geometry.ShownEnd = 0;
}

void CAnalysisPane::SetColumnAnalysis(std::unique_ptr<IColumnAnalysis> analysis)
{
    m_pAnalysis = std::move(analysis);
    m_bColumnsValid = false;
    ReleaseBackingImage();
}

void CAnalysisPane::SetWaveMinMaxSource(IWaveMinMaxSource* source)
{
    m_pWaveSource = source;
    ReleaseBackingImage();
}

IWaveMinMaxSource& CAnalysisPane::WaveSource()
{
    return m_pWaveSource ? *m_pWaveSource : *m_pDirectWave;
}

void CAnalysisPane::ReleaseBackingImage()
{
    m_curveImage = QImage();
    m_marginImage = QImage();
    m_bBackingValid = false;
    m_bColumnsValid = false;
}

// ---------------------------------------------------------------------------------------------
// Range, selection and conversions

int CAnalysisPane::ShownRange(uint32_t& begin, uint32_t& end) const
{
    if (!m_pDocument || !m_pLayerView)
        return 0;
    const uint32_t b = m_pLayerView->m_nShownBegin;
    const uint32_t e = std::max(b, m_pLayerView->m_nShownEnd);
    begin = m_bRecordingDisplay ? 0 : b;
    end = m_bRecordingDisplay ? e - b : e;
    return begin != end ? 1 : 0;
}

int CAnalysisPane::GetDisplayRange(uint32_t& begin, uint32_t& end)
{
    if (!m_pDocument || !m_pLayerView)
        return 0;
    m_pLayerView->UpdateSelectionSamples();
    return ShownRange(begin, end);
}

int CAnalysisPane::GetDisplayRange(int& begin, int& end)
{
    uint32_t b = 0, e = 0;
    const int known = m_pDocument && m_pLayerView;
    const int result = GetDisplayRange(b, e);
    if (known) {
        begin = static_cast<int>(b);
        end = static_cast<int>(e);
    }
    return result;
}

int CAnalysisPane::GetSelectionSamples(int& begin, int& end)
{
    if (!HasPaneSelection()) {
        if (!m_pLayerView)
            return 0;
        m_pLayerView->UpdateSelectionSamples();
        begin = static_cast<int>(m_pLayerView->m_nSelectionBegin);
        end = static_cast<int>(m_pLayerView->m_nSelectionEnd);
        return 1;
    }
    PixelsToSamples(m_rcSelection, begin, end);
    return 1;
}

void CAnalysisPane::PixelsToSamples(const QRect& rect, int& begin, int& end)
{
    uint32_t b = 0, e = 0;
    ShownRange(b, e);
    Layout();
    const DerivedSelection& d = m_derivedSelection;
    const QRect n = rect.normalized();
    if (m_bSelectionActive && d.valid && n.left() == d.rect.left() && n.right() == d.rect.right() &&
        d.selectionBegin == m_nSelectionBegin && d.selectionEnd == m_nSelectionEnd) {
        // The rectangle was made from the samples: they stand as they are, also when the range,
        // the zoom or the scroll has changed since and the rectangle waits for the next paint.
        begin = static_cast<int>(m_nSelectionBegin);
        end = static_cast<int>(m_nSelectionEnd);
        return;
    }
    uint32_t sb = 0, se = 0;
    ::PixelsToSamples(m_geometry, rect.left(), rect.right(), b, e, m_bSelectionActive != 0, sb, se);
    m_nSelectionBegin = sb;
    m_nSelectionEnd = se;
    begin = static_cast<int>(sb);
    end = static_cast<int>(se);
}

int CAnalysisPane::SampleToPixel(uint32_t sample)
{
    uint32_t b = 0, e = 0;
    ShownRange(b, e);
    return ::SampleToPixel(m_geometry, b, e, sample);
}

uint32_t CAnalysisPane::PixelToSample(int x)
{
    const uint32_t frames = m_pDocument ? m_pDocument->m_audio.m_nValidFrames : 0;
    return ::PixelToSample(m_geometry, x, frames);
}

void CAnalysisPane::ClearSelection()
{
    m_rcSelection = QRect();
    m_bSelectionActive = 0;
    NotifySelection();
    m_nSelectionBegin = m_nSelectionEnd = 0;
    update();
}

void CAnalysisPane::UpdateSelectionRect()
{
    uint32_t b = 0, e = 0;
    if (!ShownRange(b, e))
        return;
    Layout();
    QRect r;
    if (SelectionRectFromSamples(m_geometry, b, e, m_nSelectionBegin, m_nSelectionEnd, r)) {
        m_rcSelection = r;
        m_derivedSelection = {r, m_nSelectionBegin, m_nSelectionEnd, true};
    }
}

void CAnalysisPane::NotifySelection()
{
    int b = 0, e = 0;
    PixelsToSamples(m_rcSelection.normalized(), b, e);
    // The Play page shows the pane's selection in its selection times; its buffer times stay those of
    // the whole sound.
    if (IPlayPaneLink* play = Link<IPlayPaneLink>()) {
        play->ShowSelectionTimes(uint32_t(b), uint32_t(e));
        if (m_pDocument)
            play->ShowBufferTimes(0, m_pDocument->m_audio.m_nValidFrames);
    }
}

// ---------------------------------------------------------------------------------------------
// Repaints and commands

void CAnalysisPane::RefreshPane()
{
    m_bFullRedraw = 1;
    m_nChannelScalesErased = 0;
    repaint(QRect(0, kScrollBand, width(), std::max(0, height() - kScrollBand)));
}

void CAnalysisPane::RefreshCurveArea()
{
    m_bFullRedraw = 0;
    m_bCurveRedraw = 0;
    repaint(QRect(m_geometry.LeftMargin, kScrollBand, std::max(0, width() - m_geometry.LeftMargin),
                  std::max(0, height() - kScrollBand)));
}

void CAnalysisPane::OnRefresh()
{
    RefreshPane();
}

void CAnalysisPane::SetZoomFactor(int zoom)
{
    if (zoom == 0)
        return;
    ScreenZoom = zoom;
    Layout();
    m_pScrollBar->setRange(0, std::max(0, m_geometry.MaxScrollOffset));
    m_pScrollBar->setPageStep(std::max(1, ScrollPage(m_geometry.CurveWidth, zoom)));
    m_pScrollBar->setValue(m_geometry.ScrollOffset);
}

namespace {
// One zoom step through the lower pane's zoom bar, which keeps the centre of the stretch in place:
// half the shown width in, twice it out.
void ZoomShownWidthByStep(CWaveView* layers, int direction)
{
    if (!layers)
        return;
    const uint32_t shown = layers->m_nShownWidth;
    const uint32_t width = ZoomStepWidth(shown, direction, uint32_t(std::max(layers->ZoomMinWidth(), 1)),
                                         uint32_t(std::max(layers->ZoomMaxWidth(), 1)));
    if (width != shown)
        layers->DoVScroll(SB_THUMBPOSITION, int(std::min<uint32_t>(width, INT32_MAX)), CWaveView::IDC_ZOOMBAR);
}
} // namespace

void CAnalysisPane::OnZoomIn()
{
    ZoomShownWidthByStep(m_pLayerView, +1);
}

void CAnalysisPane::OnZoomOut()
{
    ZoomShownWidthByStep(m_pLayerView, -1);
}

void CAnalysisPane::ResetLayerViewScroll()
{
    if (!m_pLayerView)
        return;
    m_pLayerView->ClearSelection();
    // The rows scroll to the top as the layer bar's "top" code does.
    if (auto* bar =
            m_pLayerView->findChild<QScrollBar*>(QStringLiteral("IDC_%1").arg(CWaveView::IDC_LAYERBAR)))
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
}

void CAnalysisPane::SetScrollOffset(int offset)
{
    m_geometry.ScrollOffset = std::clamp(offset, 0, std::max(0, m_geometry.MaxScrollOffset));
    if (m_pScrollBar->value() != m_geometry.ScrollOffset)
        m_pScrollBar->setValue(m_geometry.ScrollOffset);
    UpdateSelectionRect();
    RefreshCurveArea();
}

int CAnalysisPane::ComputeColumns(uint32_t begin, uint32_t end, int width, bool voicingCheck)
{
    m_bColumnsValid = false;
    if (!m_pAnalysis)
        return 0;
    FramePassRequest r = FoPassRequest(*this);
    r.begin = begin;
    r.end = end;
    r.width = width;
    r.rightToLeft = RightToLeft;
    r.fzero = FZeroOn != 0;
    r.intensity = IntensityOn != 0;
    r.intensitySource = IntensitySource();
    // Set 2 is the other channel of a stereo sound.
    const bool set2 = m_pAnalysis->ChannelCount() == 2 && (FZero2On || Intensity2On);
    // The spectral brush reads the peak lists of every column of this pass, whether it is the method in
    // force or its Fo is compared with that method's ("B" under "Multi method").
    CAudioBuffer* audio = m_pDocument ? &m_pDocument->m_audio : nullptr;
    if (audio && (r.fzero || set2))
        ComputeBrushPeaks(*audio, begin, end, width, ComparesBrush(r));
    const int computed = ComputeScreenColumnsByMode(*m_pAnalysis, r, m_columns);
    if (set2) {
        const int first = m_pAnalysis->SelectAnalysisChannel(0);
        m_pAnalysis->SelectAnalysisChannel(1 - first);
        FramePassRequest r2 = r;
        r2.set = 1;
        r2.fzero = FZero2On != 0;
        r2.intensity = Intensity2On != 0;
        ComputeScreenColumnsByMode(*m_pAnalysis, r2, m_columns);
        m_pAnalysis->SelectAnalysisChannel(first);
    }
    // The Fo check around voicing boundaries: the shown range's per-range records are replaced by
    // one per boundary of set 1's Fo, and set 1 is analysed again with them.
    if (audio && r.fzero && computed > 0 && voicingCheck)
        RecheckVoicingTransitions(*m_pAnalysis, *audio, r, m_columns, m_voicingTransitions);
    if (audio && (r.fzero || set2))
        FreeBrushPeaks(*audio);
    return computed;
}

std::vector<int32_t> CAnalysisPane::FrameFZeroAsShown(uint32_t begin, uint32_t end, uint32_t step)
{
    uint32_t shownBegin = 0, shownEnd = 0;
    GetDisplayRange(shownBegin, shownEnd);
    if (!m_pAnalysis || !m_pAnalysis->HasSound() || end <= begin || shownEnd <= shownBegin || m_geometry.CurveWidth < 2)
        return {};
    CAudioBuffer* audio = m_pDocument ? &m_pDocument->m_audio : nullptr;
    // Inside the shown range: the pane's own columns, the Fo curve drawn.
    FramePassRequest shown = FoPassRequest(*this);
    shown.begin = shownBegin;
    shown.end = shownEnd;
    shown.width = m_geometry.CurveWidth;
    // Columns wider than a quarter of a frame step (a long sound shown whole: half a second a column
    // for ten minutes) would give runs of frames one Fo and one voicing decision: the pass then runs
    // over the range at four columns a step, as the pane draws it once zoomed in.
    const double shownSamplesPerColumn = double(shownEnd - shownBegin) / m_geometry.CurveWidth;
    const double finest = std::max(1.0, double(step) / 4.0);
    const bool shownFineEnough = shownSamplesPerColumn <= finest;
    if (shownFineEnough && begin >= shownBegin && end <= shownEnd)
        return ComputeFrameFZeroAsShown(*m_pAnalysis, shown, begin, end, step, audio);
    // Elsewhere the range itself, at as many columns per sample as the pane shows (or finer).
    FramePassRequest r = FoPassRequest(*this);
    r.begin = begin;
    r.end = end;
    r.width = int(std::clamp<int64_t>(std::llround(double(end - begin) / std::min(shownSamplesPerColumn, finest)), 2,
                                      int64_t(kScreenColumnCount) - 1));
    std::vector<int32_t> fo = ComputeFrameFZeroAsShown(*m_pAnalysis, r, begin, end, step, audio);
    // The frames of a range reaching past the shown range (a selection dragged to the edge of the
    // pane ends a sample after it) that lie in the shown range still take the curve drawn there: a
    // pass on another grid of columns can differ from it at a voicing onset.
    const uint32_t from = std::max(begin, shownBegin), to = std::min(end, shownEnd);
    if (shownFineEnough && !fo.empty() && from < to) {
        const std::vector<int32_t> inside = ComputeFrameFZeroAsShown(*m_pAnalysis, shown, from, to, step, audio);
        const size_t offset = from / step - begin / step;
        for (size_t k = 0; k < inside.size() && offset + k < fo.size(); ++k)
            fo[offset + k] = inside[k];
    }
    return fo;
}

std::function<std::vector<int32_t>(uint32_t, uint32_t, uint32_t)> CQuavelonView::FrameFZeroSource()
{
    return [pane = QPointer<CQuavelonView>(this)](uint32_t begin, uint32_t end, uint32_t step) {
        return pane ? pane->FrameFZeroAsShown(begin, end, step) : std::vector<int32_t>{};
    };
}

// ---------------------------------------------------------------------------------------------
// Painting

void CAnalysisPane::Layout()
{
    const int icon = style()->pixelMetric(QStyle::PM_LargeIconSize);
    LayoutPane(m_geometry, width(), height(), icon, icon, ScreenZoom, UseBitmap != 0);
    m_geometry.RightToLeft = RightToLeft;
}

PanePaintContext CAnalysisPane::MakeContext() const
{
    PanePaintContext c;
    c.geometry = &m_geometry;
    c.settings = this;
    c.begin = m_geometry.ShownBegin;
    c.end = m_geometry.ShownEnd;
    if (m_pAnalysis) {
        c.sampleRate = m_pAnalysis->SampleRate();
        c.fzeroMax = m_pAnalysis->FZeroMax();
    }
    if (m_pDocument) {
        c.highlights = &m_pDocument->m_audio.m_highlights;
        c.stereo = m_pDocument->m_audio.m_nChannels == 2;
    }
    c.channels = &m_extraChannels;
    c.channelScalesErased = m_nChannelScalesErased;
    // Set by the print captures: the pictures are drawn on white.
    c.printing = property("qvPrinting").toBool();
    c.invertPens = c.printing && property("qvInvertPens").toBool();
    return c;
}

void CAnalysisPane::ReadExtraChannels()
{
    m_extraChannels = ExtraChannelSet{};
    if (!m_pDocument)
        return;
    const RiffSignalChannels& imported = SignalChannelsOf(*m_pDocument);
    for (int n = 0; n < ExtraChannelSet::kChannels; ++n) {
        ExtraChannelData& d = m_extraChannels.channel[n];
        const std::vector<int32_t>& values = imported.values[n];
        d.length = std::min<uint32_t>(imported.length[n], uint32_t(values.size()));
        d.values = d.length ? values.data() : nullptr;
        d.rate = m_pDocument->m_nSignalRate;
        const RiffSignalCalibration& cal = imported.calibration[n];
        if (cal.valid) {
            d.lowCode = cal.lowCode;
            d.highCode = cal.highCode;
            d.low = cal.low;
            d.high = cal.high;
        }
        d.unit = imported.name[n].trimmed();
    }
}

uint32_t CAnalysisPane::TimeScaleOrigin() const
{
    // The labels count from the start of the file when only a section of it was loaded.
    const ITransferPaneLink* transfer = Link<ITransferPaneLink>();
    const int start = transfer ? transfer->SectionStartSeconds() : 0;
    if (start == 0 || !m_pDocument)
        return 0;
    const int64_t offset = int64_t(start) * m_pDocument->m_audio.m_nSampleRate;
    return uint32_t(std::clamp<int64_t>(offset, 0, UINT32_MAX));
}

uint64_t CAnalysisPane::SoundSignature(uint32_t begin, uint32_t end) const
{
    if (!m_pDocument)
        return 0;
    // The sample revision changes with every load, resize and edit of the samples, so an edit in
    // place is seen without reading the samples.
    const CAudioBuffer& a = m_pDocument->m_audio;
    return qHashMulti(0, quintptr(a.Samples()), a.m_samples.size(), a.m_nValidFrames, a.m_nSampleRate,
                      a.m_nChannels, a.m_nBytesPerSample, a.m_nAnalysisChannel, a.FZeroMax,
                      a.GetSampleRevision());
}

ColumnIntensitySource CAnalysisPane::IntensitySource() const
{
    ColumnIntensitySource source;
    const AnalysisViewSettings& v = m_analysisView;
    const bool live = v.BandPassOn && (v.Intensity1Shown || v.Intensity2Shown);
    source.bandPass = BandPassIntensity || live;
    source.bandDifference = BandDifferenceIntensity || (v.BandPassOn && v.BandDifference);
    const IntensityTables& t = m_intensityTables;
    source.groomingTable = t.GroomingOn;
    if (t.GroomingOn) {
        source.grooming = &t.grooming;
        source.groomingStepMs = t.GroomingStepMs;
    }
    source.bandCurve = t.BandCurveOn;
    if (t.BandCurveOn) {
        source.useLevelTable = t.LevelTableOn;
        source.curve = t.SelectedCurve();
        source.levels = &t.levels;
    }
    if (m_pDocument && (source.bandPass || source.bandDifference)) {
        const CAudioBuffer& a = m_pDocument->m_audio;
        // The band shown alone is the band-pass band; "Intensity 1" when both are shown.
        const IntensityBand& first = a.m_segmentation.intensity[live && !v.Intensity1Shown ? 1 : 0];
        const IntensityBand& second = a.m_segmentation.intensity[1];
        source.band[0] = first.minFreq;
        source.band[1] = first.maxFreq;
        source.second[0] = second.minFreq;
        source.second[1] = second.maxFreq;
    }
    return source;
}

uint64_t CAnalysisPane::CurveSwitches() const
{
    const ColumnIntensitySource s = IntensitySource();
    const int bandPoints = m_pDocument ? m_pDocument->m_audio.BandPassNbPoint : 0;
    const IntensityTables& t = m_intensityTables;
    const VoicingTransitionSettings& v = m_voicingTransitions;
    const uint64_t tables =
        qHashMulti(0, s.groomingTable, quintptr(t.grooming.data()), t.grooming.size(), t.GroomingStepMs,
                   s.bandCurve, s.useLevelTable, quintptr(s.curve ? s.curve->data() : nullptr),
                   s.curve ? s.curve->size() : 0, quintptr(t.levels.data()), t.levels.size());
    return qHashMulti(0, FZeroOn, IntensityOn, FZero2On, Intensity2On, RightToLeft, FoPostProcessing,
                      DynamicStrength, ShortestVoicedMs, CompareComb, CompareAutocorrelation, CompareAmdf, CompareBrush,
                      s.bandPass, s.bandDifference, s.band[0], s.band[1], s.second[0], s.second[1],
                      bandPoints, tables, VoicingCheckOn(), v.onsetMethod, v.offsetMethod, v.onsetMs,
                      v.offsetMs);
}

void CAnalysisPane::RenderFull(uint32_t begin, uint32_t end)
{
    ++m_nFullPaints;
    const PaneGeometry& g = m_geometry;
    m_geometry.ShownBegin = begin;
    m_geometry.ShownEnd = end;
    const int imageWidth = std::max(1, g.CurveWidth);
    const int imageHeight = std::max(1, g.ClientHeight);
    if (m_curveImage.size() != QSize(imageWidth, imageHeight))
        m_curveImage = QImage(imageWidth, imageHeight, QImage::Format_RGB32);
    if (m_marginImage.size() != QSize(std::max(1, g.LeftMargin), imageHeight))
        m_marginImage = QImage(std::max(1, g.LeftMargin), imageHeight, QImage::Format_RGB32);

    const bool sound = m_pAnalysis && m_pAnalysis->HasSound() && end > begin;
    ReadExtraChannels();
    const bool channels = m_extraChannels.AnyDrawn(*this);
    const bool anyCurve =
        FZeroOn || IntensityOn || WaveOn || FZero2On || Intensity2On || TimeOn || Time2On || channels;
    // The values of every column, then the automatic Fo scale from them.
    int method = 0;
    if (sound && (FZeroOn || IntensityOn || FZero2On || Intensity2On) && !m_bRecordingDisplay) {
        const ColumnsKey key{begin, end, g.CurveWidth, SoundSignature(begin, end), CurveSwitches()};
        if (m_bFullRedraw || !m_bColumnsValid || !(key == m_columnsKey)) {
            ComputeColumns(begin, end, g.CurveWidth, VoicingCheckOn());
            m_columnsKey = key;
            m_bColumnsValid = true;
        }
        method = m_pAnalysis->SettingsAt(begin).FZeroTracking;
        if (FZeroAutomatic) {
            MeanFZero = MeanScreenFZero(m_columns, g.CurveWidth);
            const int fmax = m_pAnalysis->FZeroMax();
            // Both sets' curves take the scale, so that the second channel's Fo (drawn over the
            // same margin scale, which is set 1's) reads true against it too.
            if (fmax != 0 && MeanFZero > 70)
                FZeroSize = FZero2Size = AutomaticFZeroSize(MeanFZero, fmax, FZeroSize);
        }
    }
    // Channels switched off or gone leave 0 in their column entries, not the last values drawn.
    if (sound && !m_bRecordingDisplay)
        ComputeChannelColumns(m_extraChannels, *this, m_pAnalysis->SampleRate(), begin, end, g.CurveWidth,
                              m_columns);
    const PanePaintContext c = MakeContext();

    QPainter p(&m_curveImage);
    FillCurveBackground(p, c, QRect(0, 0, imageWidth, imageHeight));
    DrawHighlightBackground(p, c);
    if (sound && SpectroMode != 0 && !m_bRecordingDisplay) {
        // The spectrogram writes the image's pixels directly, so the painter lets go meanwhile.
        p.end();
        DrawSpectrogram(begin, end);
        p.begin(&m_curveImage);
    }
    const ValueScaleSet scales = ComputeValueScales(c, method);
    for (int n = 0; n < ExtraChannelSet::kChannels; ++n) {
        ChannelScaleTop[n] = scales.channelBandTop[n];
        ChannelScaleBottom[n] = scales.channelBandBottom[n];
        m_bChannelScaleShown[n] = !scales.channel[n].empty();
    }
    const std::vector<ScaleTick> times =
        sound ? TimeScaleTicks(g, begin, end, c.sampleRate, TimeScaleOrigin()) : std::vector<ScaleTick>{};
    DrawValueScaleGrid(p, c, scales, 0, imageWidth);
    if (sound && anyCurve && !m_bRecordingDisplay) {
        p.setClipRect(QRect(0, kScrollBand, imageWidth, std::max(0, g.CurveBottom() - kScrollBand)));
        if (IntensityOn)
            DrawIntensityCurve(p, c, m_columns, 0, 0);
        if (WaveOn) {
            const CAudioBuffer& a = m_pDocument->m_audio;
            const int stereo = a.m_nChannels == 2 ? int(a.m_nAnalysisChannel) : -1;
            DrawWaveform(p, c, WaveSource(), a.m_nChannels == 2 ? a.m_nAnalysisChannel : 0, stereo, 0);
        }
        if (FZeroOn)
            DrawFZeroCurve(p, c, m_columns, 0, 0);
        if (m_pAnalysis->ChannelCount() == 2) {
            if (Intensity2On)
                DrawIntensityCurve(p, c, m_columns, 1, 0);
            // With the voicing check the frame drawer's pass for set 2 runs with its drawing off.
            if (FZero2On && !(VoicingCheckOn() && FoPostProcessing == 1))
                DrawFZeroCurve(p, c, m_columns, 1, 0);
        }
        if (channels)
            DrawChannelCurves(p, c, m_columns, 0);
        if (TimeOn || Time2On)
            DrawTimeCurve(p, c, MarkPositions(), TimeCurveSet(), 0);
        p.setClipping(false);
    }
    if (sound && !m_bRecordingDisplay)
        DrawSegmentationCurves(p, c);
    if (Grid && !HideScales)
        DrawPaneTimeScale(p, c, times, 0, imageWidth);
    else
        p.fillRect(QRect(0, g.CurveBottom(), imageWidth, g.BottomBand), MarginFaceColor());
    p.end();

    QPainter m(&m_marginImage);
    m.fillRect(m_marginImage.rect(), MarginFaceColor());
    DrawValueScaleLabels(m, c, scales);
    m.end();
}

void CAnalysisPane::DrawSpectrogram(uint32_t begin, uint32_t end)
{
    ++m_nSpectroPaints;
    m_nSpectroColumnsComputed = 0;
    m_spectroImage = QImage();
    if (Interpolate && DrawInterpolatedSpectrogram(begin, end)) {
        KeepSpectroImage(begin, end);
        return;
    }
    SpectrogramPaint paint;
    if (!MakeSpectrogramPaint(begin, end, paint))
        return;
    const SpectrogramResult r = DrawSpectrogramBand(m_curveImage, m_spectroCache, paint);
    m_nSpectroColumnsComputed = r.computed;
    if (r.painted)
        KeepSpectroImage(begin, end);
    DrawChannelPhaseCurve(begin, end);
    if (!r.formants.empty()) {
        const size_t n = std::min(r.formants.size(), m_columns.size());
        for (size_t c = 0; c < n; ++c)
            for (int k = 0; k < 4; ++k)
                m_columns[c].ColumnFormants[k] = r.formants[c].Frequency(k);
        LastFormants = r.formants.back();
    }
}

void CQuavelonView::SetCursorListener(std::function<void(uint32_t)> listener)
{
    CursorListener() = std::move(listener);
}

void CAnalysisPane::SetSegmentCursors(int64_t a, int64_t b)
{
    if (a == m_nSegmentCursorA && b == m_nSegmentCursorB)
        return;
    m_nSegmentCursorA = a;
    m_nSegmentCursorB = b;
    update();
}

void CQuavelonView::NotifyCursorSample(uint32_t sample)
{
    if (CursorListener())
        CursorListener()(sample);
}

void CAnalysisPane::DrawChannelScale(int channel, bool erase)
{
    if (channel < 0 || channel >= ExtraChannelSet::kChannels)
        return;
    const unsigned bit = 1u << channel;
    m_nChannelScalesErased = erase ? m_nChannelScalesErased | bit : m_nChannelScalesErased & ~bit;
    // The images are drawn again from the column cache: no full redraw, no analysis.
    m_bBackingValid = false;
    m_bFullRedraw = 0;
    update();
}

QString CAnalysisPane::GetColumnReadout(int column, int, double& value) const
{
    value = 0;
    if (column < 0 || size_t(column) >= m_columns.size())
        return QString();
    const SCREENCOLUMN& c = m_columns[size_t(column)];
    value = c.ColumnChannelValue;
    if (SubglottalSize[0] * m_geometry.CurveHeight / 100 == 0)
        return QString();
    return ColumnChannelReadout(c);
}

void CAnalysisPane::PaintOverlays(QPainter& painter, const PanePaintContext& c)
{
    PaintEegTracks(painter);
    PaintAnnotations(painter, c);
    DrawSelectionOverlay(painter, m_geometry, m_bSelectionActive ? m_rcSelection.normalized() : QRect());
    if (m_nPlayCursor >= 0) {
        // Inverted, as in the layer pane, so that the line shows on the light background too.
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        DrawCursorLine(painter, m_geometry, SampleToClientX(m_geometry, uint32_t(m_nPlayCursor)), Qt::white,
                       2);
        painter.restore();
    }
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    for (int64_t cursor : {m_nSegmentCursorA, m_nSegmentCursorB})
        if (cursor >= 0)
            DrawCursorLine(painter, m_geometry, SampleToClientX(m_geometry, uint32_t(cursor)), Qt::white, 1);
    painter.restore();
    DrawSegmentationMarkers(painter, c);
    if (ShowMarkOverlay)
        DrawFeatureCurve(painter, m_geometry, m_featureArrays[0]);
    // The steps of the Time curve that the mark under the pointer bounds, inverted over the curve.
    if ((TimeOn || Time2On) && TimeCurveStyle == 0 && DraggedMark >= 0 && m_pDocument) {
        painter.save();
        painter.setClipRect(QRect(m_geometry.LeftMargin, kScrollBand, m_geometry.CurveWidth,
                                  std::max(0, m_geometry.CurveBottom() - kScrollBand)));
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        DrawTimeCurve(painter, c, MarkPositions(), TimeCurveSet(),
                      m_geometry.LeftMargin - m_geometry.ScrollOffset, DraggedMark);
        painter.restore();
    }
    if (underMouse())
        DrawThinCursor(painter, c, QPoint(LastPointerX, LastPointerY));
}

std::vector<uint32_t> CAnalysisPane::MarkPositions() const
{
    std::vector<uint32_t> marks;
    if (!m_pDocument)
        return marks;
    const CAudioBuffer& a = m_pDocument->m_audio;
    marks.reserve(a.SegmentationMarks.size());
    for (const SEGMENTATION& mark : a.SegmentationMarks)
        marks.push_back(uint32_t(mark.position));
    return marks;
}

int CAnalysisPane::TimeCurveSet() const
{
    const CAudioBuffer* a = m_pDocument ? &m_pDocument->m_audio : nullptr;
    return a && a->m_nChannels == 2 && a->m_nAnalysisChannel == 1 ? 1 : 0;
}

void CAnalysisPane::ShowSpectrogramScaleWhenItAppears()
{
    // Drawn under the Fo curve, a spectrogram without a scale of its own reads as if the Fo scale
    // gave its frequencies. When one appears, the lower pane's frequency-scale switch goes on (its
    // button shows it, and the user may switch the scale off again).
    const bool appeared = SpectroMode != 0 && m_nLastSpectroMode == 0;
    m_nLastSpectroMode = SpectroMode;
    if (!appeared || ScaleSpectro || !m_pLayerView)
        return;
    m_pLayerView->m_bScaleSpectro = 1;
    ScaleSpectro = 1;
    m_bFullRedraw = 1;
    if (auto* button =
            m_pLayerView->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CWaveView::IDC_SCALE_SPECTRO)))
        button->setChecked(true);
}

void CAnalysisPane::paintEvent(QPaintEvent*)
{
    if (InDraw)
        return;
    if (DrawSuspended) {
        // While a series of size changes waits for its last, the pane shows its last picture and
        // the background colour around it: it paints opaquely, so nothing may be left from
        // whatever lay there before (a new empty window would show black).
        QPainter painter(this);
        painter.fillRect(rect(), ColorRefToQColor(BackgroundColor));
        if (m_bBackingValid) {
            painter.drawImage(0, 0, m_marginImage);
            painter.drawImage(QPoint(m_geometry.LeftMargin, 0), m_curveImage,
                              QRect(m_geometry.ScrollOffset, 0, m_curveImage.width(), m_curveImage.height()));
        }
        return;
    }
    InDrawGuard guard(InDraw);
    ShowSpectrogramScaleWhenItAppears();
    QPainter painter(this);
    // The active page paints its own marks over the finished picture, on every way out.
    struct PageOverlay {
        CQuavelonView& view;
        QPainter& painter;
        ~PageOverlay()
        {
            if (CSetupPage* page = CSetupPage::Active())
                page->PaintAnalysisOverlay(view, painter);
        }
    } overlay{*this, painter};
    Layout();
    const PaneGeometry& g = m_geometry;
    uint32_t begin = 0, end = 0;
    if (!m_pDocument || !m_pLayerView) {
        painter.fillRect(rect(), MarginFaceColor());
        return;
    }
    ShownRange(begin, end);
    BackingKey key{begin,
                   end,
                   width(),
                   height(),
                   g.CurveWidth,
                   g.LeftMargin,
                   SoundSignature(begin, end),
                   BackgroundSignature()};
    const bool fast = UseBitmap && m_bBackingValid && !m_bFullRedraw && key == m_backingKey;
    if (fast) {
        ++m_nFastPaints;
    } else {
        RenderFull(begin, end);
        m_backingKey = key;
        m_bBackingValid = UseBitmap != 0;
    }
    m_geometry.ShownBegin = begin;
    m_geometry.ShownEnd = end;
    // The frame drawer's columns give the Synthesis page's "Aver. F0" the mean Fo of the voice the
    // window in front shows, so that the Fo range transform works around that voice's own mean.
    if (FoPostProcessing == 1 && FZeroOn && m_bColumnsValid && !m_bRecordingDisplay &&
        m_pDocument == GetActiveQuavelonDocNoCheck())
        if (const int mean = MeanVoicedColumnFZero(m_columns, g.CurveWidth))
            if (ISynthePageLink* synthe = Link<ISynthePageLink>())
                synthe->ShowMeanFZero(mean);

    // The margin, the visible part of the curve image and the right strip; the scroll band is the
    // images' top rows under the scroll bar. The images are opaque: they are copied without blending.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_marginImage);
    const int visible = std::max(0, width() - kRightStrip - g.LeftMargin);
    const int copied = std::clamp(m_curveImage.width() - g.ScrollOffset, 0, visible);
    painter.drawImage(QPoint(g.LeftMargin, 0), m_curveImage, QRect(g.ScrollOffset, 0, copied, height()));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // What the images leave uncovered (a curve image narrower than the area, images shorter than the
    // pane): the pane paints opaquely, so nothing may be left from an earlier picture.
    if (copied < visible)
        painter.fillRect(QRect(g.LeftMargin + copied, 0, visible - copied, height()), MarginFaceColor());
    const int imagesHeight = std::min(m_marginImage.height(), m_curveImage.height());
    if (imagesHeight < height())
        painter.fillRect(QRect(0, imagesHeight, width(), height() - imagesHeight), MarginFaceColor());
    PaintLiveSpectrogram(painter);
    painter.fillRect(QRect(width() - kRightStrip, 0, kRightStrip, height()),
                     palette().color(QPalette::Window));
    UpdateSelectionRect();
    PaintOverlays(painter, MakeContext());

    SetZoomFactor(ScreenZoom);
    m_bFullRedraw = 0;
}

void CAnalysisPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int icon = style()->pixelMetric(QStyle::PM_LargeIconSize);
    m_pScrollBar->setGeometry(icon + 20, 0, std::max(0, width() - icon - 20), kScrollBand);
    SetZoomFactor(ScreenZoom);
    if (m_nResizeDelayMs > 0) {
        // A series of size changes paints once, a moment after the last.
        DrawSuspended = 1;
        m_pResizeTimer->start(m_nResizeDelayMs);
    }
}

bool CAnalysisPane::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
        const int k = key->key();
        CSetupPage* active = CSetupPage::Active();
        if (ctrl && !(active && active->AnalysisTakesCtrlKeys()) &&
            (k == Qt::Key_I || k == Qt::Key_O || k == Qt::Key_A || k == Qt::Key_S)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

bool CAnalysisPane::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is checked first: while the layer pane is being destroyed, comparing the
    // watched object with the guarded pointer would cast an object that is no longer a layer pane.
    if (event->type() == QEvent::Paint && watched == m_pLayerView.data()) {
        if (m_pLayerView->m_nShownBegin != m_geometry.ShownBegin ||
            m_pLayerView->m_nShownEnd != m_geometry.ShownEnd)
            update();
    }
    return QWidget::eventFilter(watched, event);
}
