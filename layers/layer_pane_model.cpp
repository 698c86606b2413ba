/*
 * Keeps the view state of a sound shown above rows of layers: the shown range, zoom, gain, row map
 * and selection. Scroll and zoom requests end in m_nFirstSample and m_nShownWidth, from which
 * UpdateShownEnds derives the shown begin and end, so it must follow a change of either. The
 * selection is held both as pixel edges and as samples; UpdateSelectionSamplesModel goes from
 * edges to samples and UpdateSelectionRectModel goes back. BeginStripSelection sets the drag mode
 * and grab offset that MoveStripSelection and StripAutoScroll rely on. SetSound comes first, since
 * scrolling and zooming do nothing useful without frames.
 */
#include "layers/layer_pane_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/profile_ranges.h"
#include "platform/profile.h"

namespace {
const QString kScreen = QStringLiteral("Screen");
const QString kLayer = QStringLiteral("Layer");
} // namespace

int TimeScaleTickStepMs(int64_t q, bool minuteDisplay)
{
    struct Row {
        int64_t upTo;
        int minute;
        int plain;
    };
    // Rows are in rising order of upTo and the first that fits wins. q is the time in 5 pixels: 10
    // s over 1000 pixels gives 50, hence a step of 500 ms, or 1000 ms in the minute display.
    static const Row table[] = {{1, 20, 10},          {2, 50, 20},          {5, 100, 50},
                                {10, 200, 100},       {20, 500, 200},       {50, 1000, 500},
                                {100, 2000, 1000},    {200, 2000, 2000},    {500, 5000, 5000},
                                {1000, 10000, 10000}, {2000, 20000, 20000}, {5000, 50000, 50000}};
    for (const Row& row : table) {
        if (q <= row.upTo)
            return minuteDisplay ? row.minute : row.plain;
    }
    // Beyond the table (more than 5000 ms per 5 pixels, hours across the strip): a step that keeps
    // the labels apart instead of crowding one every half second.
    int64_t step = 100000;
    // Doubles until the step is at least 4 * q, which is 20 pixels: q = 50000 ends at 200000. The
    // cap of one hour below bounds the result.
    while (step * 5 / 2 < q * 10)
        step *= 2;
    return static_cast<int>(std::min<int64_t>(step, 3600000));
}

std::vector<TIMETICK> TimeScaleTicks(int64_t startMs, int64_t durationMs, int pixels, bool minuteDisplay)
{
    std::vector<TIMETICK> ticks;
    if (durationMs <= 0 || pixels <= 0)
        return ticks;
    const int64_t q = 5 * durationMs / pixels;
    const int64_t step = TimeScaleTickStepMs(q, minuteDisplay);
    // Rounds up to the first multiple of the step inside the range: 1200 with step 500 gives 1500.
    int64_t t = (startMs + step - 1) / step * step;
    // Division truncates toward zero, which already rounds a negative start up. With -1500 and
    // step 1000 this gives -1000, where the formula above would give 0 and lose a tick.
    if (startMs < 0)
        t = startMs / step * step;
    for (; t < startMs + durationMs; t += step)
        ticks.push_back({t, static_cast<int>((t - startMs) * pixels / durationMs)});
    return ticks;
}

std::vector<TIMEBANDTICK> TimeBandTicks(int64_t startMs, int64_t durationMs, int pixels, bool minuteDisplay,
                                        bool offsetMode)
{
    std::vector<TIMEBANDTICK> out;
    if (durationMs <= 0 || pixels <= 0)
        return out;
    const int64_t step = TimeScaleTickStepMs(5 * durationMs / pixels, minuteDisplay);
    const int64_t seconds = durationMs / 1000;
    // The pixel where the last three seconds begin: 600 pixels for 10 s give 420. Below one full
    // second the division is avoided and the grid starts at 0.
    const int gridFrom = seconds > 0 ? static_cast<int>(pixels - int64_t(pixels) * 3 / seconds) : 0;
    for (const TIMETICK& tick : TimeScaleTicks(startMs, durationMs, pixels, minuteDisplay)) {
        TIMEBANDTICK t;
        t.ms = tick.ms;
        t.x = tick.x;
        t.labelMs = tick.ms;
        if (offsetMode) {
            t.labelled = tick.ms >= durationMs - 1000;
            // Labels count back from the end, shifted by one step: with 10000 ms and step 500 the
            // tick at 9500 reads 0 and the one at 9000 reads -500.
            t.labelMs = tick.ms + step - durationMs;
            t.grid = tick.x >= gridFrom;
        }
        out.push_back(t);
    }
    return out;
}

bool CLayerPaneModel::ToggleScale(int button)
{
    switch (button) {
    case SCALE_FZERO:
        m_bScaleFZero = !m_bScaleFZero;
        // The two pitch scales exclude each other, so switching one clears the other even when the
        // click turns the first one off.
        m_bScaleSemitone = 0;
        return m_bScaleFZero;
    case SCALE_SEMITONE:
        m_bScaleSemitone = !m_bScaleSemitone;
        m_bScaleFZero = 0;
        return m_bScaleSemitone;
    case SCALE_INTENSITY:
        m_bScaleIntensity = !m_bScaleIntensity;
        return m_bScaleIntensity;
    case SCALE_SPECTRO:
        m_bScaleSpectro = !m_bScaleSpectro;
        return m_bScaleSpectro;
    default:
        return false;
    }
}

bool CLayerPaneModel::ToggleSyncForPage(int activePage)
{
    // The Annotation page (7) and the Text page (9) carry the "Sync segment" and "Sync seg" boxes.
    if (activePage != 7 && activePage != 9)
        return false;
    m_bSyncSegments = !m_bSyncSegments;
    return true;
}

CLayerPaneModel::CLayerPaneModel()
{
    InitLayerNames();
    m_nShownEnd = 0;
}

void CLayerPaneModel::SetSound(uint32_t frames, uint32_t rate, uint32_t channels)
{
    m_nSoundFrames = frames;
    m_nRate = rate;
    // At least one channel, even for an empty sound.
    m_nChannels = std::max<uint32_t>(channels, 1);
}

bool CLayerPaneModel::PickChannelAt(int y, bool shift)
{
    if (m_nChannels != 2)
        return false;
    const QRect strip = m_geometry.Strip();
    // With the strip at 0..99 the middle is 50: y up to 47 picks channel 0, 53 and more picks
    // channel 1, and the gap between them picks nothing.
    const int middle = strip.top() + strip.height() / 2;
    // With Shift the height of the click plays no part, and m_nSelectedChannel keeps the last
    // single channel.
    if (shift) {
        m_bBothChannels = 1;
        m_nSelectionChannel = -1;
        return true;
    }
    int channel;
    if (y >= strip.top() && y <= middle - 3)
        channel = 0;
    else if (y >= middle + 3 && y <= strip.bottom())
        channel = 1;
    else
        return false;
    m_bBothChannels = 0;
    m_nSelectedChannel = channel;
    m_nSelectionChannel = channel;
    return true;
}

void CLayerPaneModel::ChannelExtent(int channel, int& top, int& bottom) const
{
    const QRect strip = m_geometry.Strip();
    top = strip.top();
    bottom = strip.bottom();
    if (m_nChannels != 2)
        return;
    // The same middle and 3-pixel gap as in PickChannelAt; change both together or clicks and
    // drawn halves drift apart. Any other channel number gets the full strip.
    const int middle = strip.top() + strip.height() / 2;
    if (channel == 0)
        bottom = middle - 3;
    else if (channel == 1)
        top = middle + 3;
}

uint32_t CLayerPaneModel::SamplingStep() const
{
    const int ms = std::clamp(m_nMsSampling, 5, 1000);
    // 20 ms at 22050 Hz give 441 samples. The product is taken in 64 bits, and the floor of 1 lets
    // callers divide by the result.
    return std::max<uint32_t>(1, static_cast<uint32_t>(uint64_t(Rate()) * ms / 1000));
}

uint32_t CLayerPaneModel::DefaultWidth() const
{
    const uint64_t width = uint64_t(std::max(m_nDefaultDuration, 1)) * Rate();
    // A sound shorter than the default duration is shown whole. With no sound loaded the plain
    // width is returned.
    return static_cast<uint32_t>(m_nSoundFrames ? std::min<uint64_t>(width, m_nSoundFrames) : width);
}

LAYERPROPERTIES& CLayerPaneModel::Layer(int index)
{
    if (index < 0 || index >= LAYER_COUNT) {
        // A bad index yields a scratch entry, reset on each such call, so writes to it reach no
        // real layer.
        m_outside = LAYERPROPERTIES();
        return m_outside;
    }
    return m_layers[size_t(index)];
}

const LAYERPROPERTIES& CLayerPaneModel::Layer(int index) const
{
    if (index < 0 || index >= LAYER_COUNT)
        return m_outside;
    return m_layers[size_t(index)];
}

bool CLayerPaneModel::IsTagLayer(int index) const
{
    // The mark of a tag layer is a "*" in its short name, so renaming a layer can change its kind.
    return index >= 0 && index < LAYER_COUNT && m_layerShortNames[size_t(index)].contains(QLatin1Char('*'));
}

void CLayerPaneModel::InitLayerNames()
{
    for (int i = 0; i < LAYER_COUNT; ++i) {
        m_layerNames[size_t(i)] = QStringLiteral("Layer %1").arg(i + 1);
        m_layerKeys[size_t(i)] = QStringLiteral("Layer%1").arg(i + 1);
        // The number is padded to two places, so the first name is "L 1" and the names have equal
        // length.
        m_layerShortNames[size_t(i)] = QStringLiteral("L%1").arg(i + 1, 2);
        m_tagNames[size_t(i)].clear();
        m_layers[size_t(i)].FontHeight = 22;
    }
    m_rowMap.fill(0);
}

void CLayerPaneModel::ReadProfile()
{
    // Both values size the shown width: they come into the ranges of their controls.
    m_nDefaultDuration = BoundDefaultDuration(qv::Profile::GetInt(kScreen, QStringLiteral("DefaultDuration"), 30));
    m_nFirstSample = 0;
    // Uses a fixed rate because this does not depend on a loaded sound; ResetRangeModel later
    // takes the width from the real one.
    m_nShownWidth = static_cast<uint32_t>(m_nDefaultDuration) * 22050;
    m_nShownBegin = m_nShownEnd = 0;
    m_nSelectionBegin = m_nSelectionEnd = 0;
    m_bSelectionActive = 0;
    m_bRefresh = m_bSaveRefresh = 1;
    m_nWaveGain = 50;
    m_nFirstShownLayer = 0;
    m_nCurrentLayer = -1;
    // Runs before the loop, which then replaces the font height of 22 set there by 20.
    InitLayerNames();
    for (int i = 0; i < LAYER_COUNT; ++i) {
        LAYERPROPERTIES& layer = m_layers[size_t(i)];
        // Profile keys count from 1: layer index 0 reads "Color1", "Rank1" and so on.
        const QString n = QString::number(i + 1);
        layer.Color =
            static_cast<uint32_t>(qv::Profile::GetInt(kLayer, QStringLiteral("Color") + n, 0xFFFFFF));
        layer.ColorText =
            static_cast<uint32_t>(qv::Profile::GetInt(kLayer, QStringLiteral("ColorText") + n, 0));
        layer.Rank = qv::Profile::GetInt(kLayer, QStringLiteral("Rank") + n, 1);
        layer.View = qv::Profile::GetInt(kLayer, QStringLiteral("View") + n, 1);
        layer.FontFace =
            qv::Profile::GetString(kLayer, QStringLiteral("Font") + n, QStringLiteral("Arial Unicode MS"))
                .left(32);
        layer.FontHeight = 20;
        layer.Link = 1;
        layer.Tag = 0;
        layer.TagSet.clear();
        layer.Symbols = QString(96, u' ');
    }
    m_nCurrentRow = m_nCurrentSegment = -1;
    m_nPreviousRow = m_nPreviousSegment = -1;
    m_nCopySourceLayer = m_nPasteTargetLayer = -1;
    m_nTimeBandHeight = 20;
    m_bPlayCursor = qv::Profile::GetInt(kScreen, QStringLiteral("PlayCursor"), 1);
    m_bLock = qv::Profile::GetInt(kScreen, QStringLiteral("Lock"), 1);
    m_bLockText = qv::Profile::GetInt(kScreen, QStringLiteral("LockText"), 0);
    m_nAlignPercent = kAlignPercentRange.Bound(qv::Profile::GetInt(kScreen, QStringLiteral("AlignPercent"), 15));
    m_szMergeText.clear();
    m_bScaleFZero = qv::Profile::GetInt(kScreen, QStringLiteral("ScaleFZero"), 1);
    m_bScaleSemitone = qv::Profile::GetInt(kScreen, QStringLiteral("ScaleSemitone"), 0);
    m_bScaleIntensity = qv::Profile::GetInt(kScreen, QStringLiteral("ScaleIntensity"), 1);
    m_bScaleSpectro = qv::Profile::GetInt(kScreen, QStringLiteral("ScaleSpectro"), 0);
    m_szLexicon = qv::Profile::GetString(kScreen, QStringLiteral("Lexicon"));
    m_szGrammar = qv::Profile::GetString(kScreen, QStringLiteral("Grammar"));
    m_szSymbolTable = qv::Profile::GetString(kScreen, QStringLiteral("SymbolTable"));
    m_bSyncSegments = 1;
    m_nDeltaLock = qv::Profile::GetInt(kScreen, QStringLiteral("DeltaLock"), 5);
    // The quiet level of the boundary snapping; a negative value read back is no level.
    const int threshold = qv::Profile::GetInt(kScreen, QStringLiteral("BlockThreshold"), 200);
    m_nBlockThreshold = threshold < 0 ? 200u : unsigned(threshold);
    m_bAllowOverlap = 0;
}

void CLayerPaneModel::RoundFirstToStep()
{
    const uint32_t u = SamplingStep();
    // Multiples of the step keep the first sample on one grid; it moves back by less than one
    // step.
    m_nFirstSample = m_nFirstSample / u * u;
}

void CLayerPaneModel::UpdateShownEnds()
{
    m_nShownBegin = m_nFirstSample;
    m_nShownEnd = m_nFirstSample + m_nShownWidth;
}

int CLayerPaneModel::ScrollToSampleModel(int first, bool ctrl)
{
    m_nFirstSample = static_cast<uint32_t>(std::max(first, 0));
    const uint32_t n = m_nSoundFrames;
    if (n == 0)
        return 0;
    bool pulled = false;
    // Going to the start also resets the zoom: the default width, or the whole sound with Ctrl.
    // Callers that compute a target of 0 get this too.
    if (first <= 0) {
        m_nShownWidth = ctrl ? n : DefaultWidth();
        RoundFirstToStep();
    } else {
        m_nFirstSample = ScrolledFirstSample(m_nFirstSample, m_nShownWidth, n, SamplingStep(), &pulled);
    }
    UpdateShownEnds();
    return pulled ? 1 : 0;
}

uint32_t CLayerPaneModel::ScrolledFirstSample(uint32_t first, uint32_t width, uint32_t frames, uint32_t step,
                                              bool* pulled)
{
    // The inner min keeps the unsigned difference from wrapping when first lies past the end. With
    // 100000 frames, width 20000 and first 90000 just 10000 remain, so first is pulled back to
    // 80000.
    if (width >= frames - std::min(frames, first)) {
        first = frames > width ? frames - width : 0;
        if (pulled)
            *pulled = true;
    }
    step = std::max<uint32_t>(step, 1);
    // Rounded after the pull: 80000 with step 441 becomes 79821.
    return first / step * step;
}

void CLayerPaneModel::ResetRangeModel()
{
    if (m_nSoundFrames == 0)
        return;
    m_nShownWidth = DefaultWidth();
    m_nFirstSample = 0;
    UpdateShownEnds();
}

bool CLayerPaneModel::HScrollModel(int code, int trackPos)
{
    const uint32_t n = m_nSoundFrames;
    if (n == 0)
        return false;
    const int64_t maxPos = std::max<int64_t>(int64_t(n) - m_nShownWidth, 0);
    // Signed 64 bits let a step left of 0 go negative, to be clamped below, where the unsigned
    // member would wrap.
    int64_t pos = m_nFirstSample;
    switch (code) {
    case SB_LINELEFT:
        pos -= m_nShownWidth / 32;
        break;
    case SB_LINERIGHT:
        pos += m_nShownWidth / 32;
        break;
    case SB_PAGELEFT:
        pos -= m_nShownWidth / 2;
        break;
    case SB_PAGERIGHT:
        pos += m_nShownWidth / 2;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        pos = trackPos;
        break;
    default:
        break;
    }
    pos = std::clamp<int64_t>(pos, 0, maxPos);
    const uint32_t u = SamplingStep();
    // Rounding comes before the comparison, so a move that stays within one sampling step counts
    // as no move.
    pos = pos / u * u;
    if (pos == m_nFirstSample)
        return false;
    // At position 0 this call also puts the width back to the default, which is why the ends are
    // derived again afterwards.
    ScrollToSampleModel(static_cast<int>(pos));
    m_nFirstSample = static_cast<uint32_t>(pos);
    UpdateShownEnds();
    return true;
}

int CLayerPaneModel::ZoomMinWidth() const
{
    return std::max(m_geometry.P(), 1);
}

int CLayerPaneModel::ZoomMaxWidth() const
{
    return static_cast<int>(
        std::min<uint64_t>(m_nSoundFrames, uint64_t(std::max(m_nDefaultDuration, 1)) * Rate()));
}

int CLayerPaneModel::ZoomLineStep() const
{
    // About 128 line steps span the bar. The floor of 1 also covers a sound so short that the
    // maximum lies below the minimum.
    return std::max((ZoomMaxWidth() - ZoomMinWidth()) / 128, 1);
}

bool CLayerPaneModel::ZoomModel(int code, int trackPos)
{
    const int64_t n = m_nSoundFrames;
    if (n == 0)
        return false;
    const int64_t minWidth = ZoomMinWidth();
    const int64_t maxWidth = ZoomMaxWidth();
    const int64_t line = ZoomLineStep();
    const int64_t page = std::max<int64_t>((maxWidth - minWidth) / 8, 1);
    const int64_t oldWidth = m_nShownWidth;
    int64_t width = oldWidth;
    switch (code) {
    case SB_LINEDOWN:
        // A width already past the bar's maximum, such as the whole sound after a Ctrl scroll,
        // stays where it is instead of jumping back. The upward cases treat a width below the
        // minimum alike.
        width = std::min(width + line, std::max(maxWidth, width));
        break;
    case SB_PAGEDOWN:
        width = std::min(width + page, std::max(maxWidth, width));
        break;
    case SB_LINEUP:
        width = std::max(width - line, std::min(minWidth, width));
        break;
    case SB_PAGEUP:
        width = std::max(width - page, std::min(minWidth, width));
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        width = trackPos;
        break;
    case SB_TOP:
        width = maxWidth;
        break;
    default:
        break;
    }
    // The lower bound drops to n for a very short sound, since clamp needs its bounds in order.
    width = std::clamp<int64_t>(width, std::min(minWidth, n), n);
    const int64_t u = SamplingStep();
    // A width below one step is left unrounded, because rounding would make it 0.
    if (width >= u) {
        const int64_t rounded = width / u * u;
        // A line or page down shorter than the sampling step would be taken back by the rounding
        // and the bar would never widen: it widens to the next multiple of the step instead, within
        // the bar's maximum and the sound.
        const int64_t next = (oldWidth / u + 1) * u;
        // With step 441, width 4410 and a line of 100, 4510 would round back to 4410, so 4851 is
        // taken.
        if ((code == SB_LINEDOWN || code == SB_PAGEDOWN) && width > oldWidth && rounded <= oldWidth &&
            next <= std::min<int64_t>(std::max(maxWidth, oldWidth), n))
            width = next;
        else
            width = rounded;
    }
    const int64_t t = m_nFirstSample;
    int64_t first;
    // Near the start the view sticks to 0, at the end it sticks to the end, and in between its
    // centre stays: first 50000 with width 20000 narrowed to 10000 moves to 55000, centre 60000
    // both times.
    if (t <= 1000)
        first = 0;
    else if (t < n - oldWidth)
        first = t - (width - oldWidth) / 2;
    else
        first = n - width;
    first = std::clamp<int64_t>(first, 0, std::max<int64_t>(n - width, 0));
    m_nShownWidth = static_cast<uint32_t>(width);
    m_nFirstSample = static_cast<uint32_t>(first);
    // The new first sample may lie off the grid, so it is rounded before the ends are derived.
    RoundFirstToStep();
    UpdateShownEnds();
    return width != oldWidth;
}

bool CLayerPaneModel::GainModel(int code, int trackPos)
{
    const int old = m_nWaveGain;
    int gain = old;
    switch (code) {
    case SB_LINEUP:
        gain += 15;
        break;
    case SB_PAGEUP:
        gain += 245;
        break;
    case SB_LINEDOWN:
        gain -= 15;
        break;
    case SB_PAGEDOWN:
        gain -= 245;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        gain = trackPos;
        break;
    default:
        break;
    }
    // The limits hold for thumb positions as well: from 50 a page up gives 295, and the next one
    // stops at 500 instead of 540.
    m_nWaveGain = std::clamp(gain, 10, 500);
    return m_nWaveGain != old;
}

bool CLayerPaneModel::LayerBarModel(int code, int trackPos)
{
    // Limits the page size and the last position, so that the final page is filled with layers.
    const int rows = std::clamp(m_geometry.rows, 1, ROW_COUNT);
    int first = m_nFirstShownLayer;
    switch (code) {
    case SB_LINEUP:
        first -= 1;
        break;
    case SB_LINEDOWN:
        first += 1;
        break;
    case SB_PAGEUP:
        first -= rows;
        break;
    case SB_PAGEDOWN:
        first += rows;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        first = trackPos;
        break;
    // The bar's "Top" and "Bottom" (its context menu) show the first and the last layers.
    case SB_TOP:
        first = 0;
        break;
    case SB_BOTTOM:
        first = LAYER_COUNT - rows;
        break;
    default:
        break;
    }
    first = std::clamp(first, 0, LAYER_COUNT - rows);
    const bool changed = first != m_nFirstShownLayer;
    m_nFirstShownLayer = first;
    // Runs even when the position did not change, so the row map is rewritten on each call unless
    // the first layer is hidden.
    RemapLayerRowsModel();
    return changed;
}

bool CLayerPaneModel::SetDisplayRangeModel(int begin, int end, int shownBegin, int shownEnd)
{
    // Both ends must be within 64 samples of the shown ones to skip the move; one distant end is
    // enough to go on.
    if (std::abs(begin - shownBegin) < 64 && std::abs(end - shownEnd) < 64)
        return false;
    const int64_t n = m_nSoundFrames;
    if (n == 0)
        return false;
    if (end > n - 1)
        end = static_cast<int>(n - 1);
    if (end < begin)
        std::swap(begin, end);
    begin = std::max(begin, 0);
    // Adds the margin in percent: at 15, a range of 10000 samples gets 11500. An empty range still
    // gets a width of 1.
    int64_t width = int64_t(m_nAlignPercent + 100) * (end - begin) / 100;
    width = std::clamp<int64_t>(width, 1, n);
    m_nShownWidth = static_cast<uint32_t>(width);
    // A view below the default width is widened by one zoom line. This may also move the first
    // sample, which the centring below sets anew.
    if (width < int64_t(std::max(m_nDefaultDuration, 1)) * Rate())
        ZoomModel(SB_LINEDOWN, 0);
    // Puts the range in the middle: 20000..30000 with width 11500 starts at 19250. A negative
    // start becomes 0, which ScrollToSampleModel takes as a return to the default width.
    ScrollToSampleModel(static_cast<int>(std::max<int64_t>(int64_t(begin) + end - m_nShownWidth, 0) / 2));
    return true;
}

void CLayerPaneModel::CenterOnRangeModel(int a, int b)
{
    ScrollToSampleModel(static_cast<int>(std::max<int64_t>(int64_t(a) + b - m_nShownWidth, 0) / 2));
}

void CLayerPaneModel::GoToListEntryModel(double s0, double s1)
{
    const int64_t n = m_nSoundFrames;
    if (n == 0)
        return;
    const int64_t e = static_cast<int64_t>(s0 * Rate());
    const int64_t d = static_cast<int64_t>(s1 * Rate());
    // The margin on each side. At 22050 Hz an entry from 2 s to 4 s gives e = 44100, d = 88200
    // and, at 15 percent, f = 6615, so the view is 37485..94815.
    const int64_t f = (d - e) * m_nAlignPercent / 100;
    const int64_t g = f >= e ? 0 : e - f;
    const int64_t h = d + f > n ? n : d + f;
    // An entry past the end of the sound, or one without length, leaves the view alone.
    if (h <= g)
        return;
    m_nShownWidth = static_cast<uint32_t>(h - g);
    const int64_t half = (g + h) / 2;
    const int64_t first = half > (h - g) / 2 ? half - (h - g) / 2 : 0;
    ScrollToSampleModel(static_cast<int>(first));
}

void CLayerPaneModel::RemapLayerRowsModel()
{
    // A hidden first layer keeps the previous row map. Otherwise rows take consecutive layers,
    // hidden ones included, and LayerOfRow turns numbers past the last layer into -1.
    if (m_nFirstShownLayer < 0 || m_nFirstShownLayer >= LAYER_COUNT ||
        !m_layers[size_t(m_nFirstShownLayer)].View)
        return;
    for (int r = 0; r < ROW_COUNT; ++r)
        m_rowMap[size_t(r)] = m_nFirstShownLayer + r;
}

void CLayerPaneModel::RemapVisibleRows()
{
    int row = 0;
    // Hidden layers are skipped: starting at 2 with layer 3 hidden, the rows show 2, 4, 5 and so
    // on.
    for (int i = std::max(m_nFirstShownLayer, 0); row < ROW_COUNT && i < LAYER_COUNT; ++i) {
        if (m_layers[size_t(i)].View)
            m_rowMap[size_t(row++)] = i;
    }
}

int CLayerPaneModel::FindLayerRow(int layer) const
{
    for (int r = 0; r < ROW_COUNT; ++r) {
        // When a layer stands in several rows, the topmost is returned.
        if (m_rowMap[size_t(r)] == layer)
            return r;
    }
    return -1;
}

int CLayerPaneModel::LayerOfRow(int row) const
{
    if (row < 0 || row >= ROW_COUNT)
        return -1;
    const int layer = m_rowMap[size_t(row)];
    return layer >= 0 && layer < LAYER_COUNT ? layer : -1;
}

void CLayerPaneModel::UpdateSelectionSamplesModel()
{
    const int P = std::max(m_geometry.P(), 1);
    const int L = m_geometry.L();
    const int R = m_geometry.R();
    const int left = std::min(m_nSelectLeft, m_nSelectRight);
    const int right = std::max(m_nSelectLeft, m_nSelectRight);
    // On a mirrored axis time runs leftward, so the right edge is the earlier one and distances
    // are taken from R.
    int p0 = m_bRightToLeft ? R - right : left - L;
    int p1 = m_bRightToLeft ? R - left : right - L;
    p0 = std::clamp(p0, 0, P);
    p1 = std::clamp(p1, 0, P);
    const uint32_t n = m_nSoundFrames;
    // Without a selection the shown range stands in for it, cut at the end of the sound.
    if (!m_bSelectionActive || left == right) {
        m_nSelectionBegin = m_nShownBegin;
        m_nSelectionEnd = std::min(m_nShownEnd, n);
        return;
    }
    // Edges that were placed from the selection's samples (a segment picked, a range set from the
    // pages) keep those samples: reading the selection does not round it to the screen's pixels.
    if (m_nShownWidth > 0 && m_nSelectionBegin >= m_nShownBegin && m_nSelectionEnd >= m_nShownBegin &&
        m_nSelectionBegin <= n && m_nSelectionEnd <= n) {
        // Has to round as UpdateSelectionRectModel does, or edges placed there would not be
        // recognised. With 44100 samples over 1000 pixels, sample 12345 sits at 279; read back
        // from the pixel it would become 12304.
        const auto offset = [&](uint32_t sample) {
            return int64_t(sample - m_nShownBegin) * P / m_nShownWidth;
        };
        int64_t x0 = offset(m_nSelectionBegin), x1 = offset(m_nSelectionEnd);
        if (x0 <= P && x1 <= P) {
            if (m_bRightToLeft) {
                x0 = P - x0;
                x1 = P - x1;
            }
            if (L + std::min(x0, x1) == left && L + std::max(x0, x1) == right) {
                // Read in time order, as the edges are.
                if (m_nSelectionBegin > m_nSelectionEnd)
                    std::swap(m_nSelectionBegin, m_nSelectionEnd);
                return;
            }
        }
    }
    // The product is formed in 64 bits before dividing, since pixels times samples can exceed 32
    // bits.
    int64_t a = int64_t(p0) * m_nShownWidth / P + m_nShownBegin;
    int64_t b = int64_t(p1) * m_nShownWidth / P + m_nShownBegin;
    if (a > n || b > n)
        m_nShownBegin = m_nShownEnd = 0;
    m_nSelectionBegin = static_cast<uint32_t>(std::min<int64_t>(a + 1, n));
    m_nSelectionEnd = static_cast<uint32_t>(std::min<int64_t>(b + 1, n));
}

void CLayerPaneModel::UpdateSelectionRectModel()
{
    if (m_nShownWidth == 0 || m_nSelectLeft == m_nSelectRight)
        return;
    const int P = m_geometry.P();
    auto offset = [&](uint32_t sample) {
        // Samples before the view sit at its start; the unsigned difference below would wrap for
        // them.
        if (sample < m_nShownBegin)
            return 0;
        // Samples far past the view are capped so that they fit an int, but they may still lie
        // beyond the strip.
        return static_cast<int>(
            std::min<int64_t>(int64_t(sample - m_nShownBegin) * P / m_nShownWidth, 1 << 30));
    };
    // The right edge follows the selection's end sample, so a zoom keeps the selection on the same
    // sound instead of keeping its pixel width.
    int x0 = offset(m_nSelectionBegin);
    int x1 = offset(m_nSelectionEnd);
    if (m_bRightToLeft) {
        // Mirroring reverses the order of the two, which the min and max below restore.
        x0 = P - x0;
        x1 = P - x1;
    }
    m_nSelectLeft = m_geometry.L() + std::min(x0, x1);
    m_nSelectRight = m_geometry.L() + std::max(x0, x1);
}

bool CLayerPaneModel::SegmentToPixels(double start, double end, int64_t first, int64_t last, int& x0,
                                      int& x1) const
{
    // An empty view has no scale. This is the one case that returns false; a segment out of view
    // returns true with x0 equal to x1.
    if (first == last)
        return false;
    const int64_t P = m_geometry.P();
    const int64_t u = static_cast<int64_t>(start * Rate());
    const int64_t o = static_cast<int64_t>(end * Rate());
    const int64_t span = last - first;
    int64_t a = (u - first) * P / span;
    int64_t b = (o - first) * P / span;
    // A partly visible segment is cut at the view's edges: for 10000..20000 over 1000 pixels,
    // 8000..15000 gives 0 and 500.
    if (u < first)
        a = 0;
    if (o > last)
        b = P;
    // These two tests come last because they override the cuts above and collapse a segment
    // outside the view onto the nearer edge.
    if (o < first)
        a = b = 0;
    if (u > last)
        a = b = P;
    x0 = static_cast<int>(a);
    x1 = static_cast<int>(b);
    if (m_bRightToLeft) {
        // The ends change places when mirrored, so x0 stays the left one: 0 and 500 of 1000 become
        // 500 and 1000.
        const int r0 = static_cast<int>(P - b);
        const int r1 = static_cast<int>(P - a);
        x0 = r0;
        x1 = r1;
    }
    return true;
}

int CLayerPaneModel::SampleToOffset(int64_t sample) const
{
    if (m_nShownWidth == 0)
        return 0;
    // Measured from the first sample, so earlier samples give negative offsets. The axis direction
    // is not applied here, and the clamp keeps later sums within an int.
    const int64_t x = (sample - int64_t(m_nFirstSample)) * m_geometry.P() / int64_t(m_nShownWidth);
    return static_cast<int>(std::clamp<int64_t>(x, -(1 << 28), 1 << 28));
}

int CLayerPaneModel::BeginStripSelection(int x)
{
    const int L = m_geometry.L(), R = m_geometry.R();
    const int left = std::min(m_nSelectLeft, m_nSelectRight);
    const int right = std::max(m_nSelectLeft, m_nSelectRight);
    // Stores the edges in order, which the dragging modes depend on; a new selection drawn
    // leftward leaves them reversed.
    m_nSelectLeft = left;
    m_nSelectRight = right;
    m_nStripGrabOffset = 0;
    const bool shown = m_bSelectionActive && left != right;
    // The right edge is tested first, so it wins in a narrow selection: with edges 100 and 108, a
    // press at 104 is within 10 pixels of both and grabs the right one.
    if (shown && std::abs(x - right) <= 10) {
        m_nStripMode = STRIP_RIGHT;
        // Keeps the edge from jumping to the pointer: grabbed at 195, an edge at 200 stands at 210
        // when the pointer reaches 205.
        m_nStripGrabOffset = right - x;
    } else if (shown && std::abs(x - left) <= 10) {
        m_nStripMode = STRIP_LEFT;
        m_nStripGrabOffset = left - x;
    } else if (shown && x > left && x < right) {
        m_nStripMode = STRIP_MOVE;
        m_nStripGrabOffset = (left + right) / 2 - x;
    } else {
        m_nStripMode = STRIP_NEW;
        m_bSelectionActive = 1;
        // Both edges start at the press, which leaves an empty selection until the pointer moves.
        m_nSelectLeft = m_nSelectRight = std::clamp(x, L, R);
    }
    return m_nStripMode;
}

int CLayerPaneModel::StripAutoScroll(int x, bool shift) const
{
    const int L = m_geometry.L(), R = m_geometry.R();
    // Toward the time the strip's end under the pointer shows: its left end is the earlier time,
    // or the later one on a mirrored axis.
    const auto toward = [this](bool leftEnd) {
        const int direction = (leftEnd != (m_bRightToLeft != 0)) ? -1 : 1;
        const bool earlier = m_nFirstSample > 0;
        const bool later = int64_t(m_nFirstSample) + m_nShownWidth < int64_t(m_nSoundFrames);
        // Gives 0 when the sound has nothing more to show on that side, so scrolling stops at its
        // ends.
        return (direction < 0 ? earlier : later) ? direction : 0;
    };
    switch (m_nStripMode) {
    case STRIP_NEW:
        if (x <= L + 10)
            return toward(true);
        if (x >= R - 10)
            return toward(false);
        return 0;
    case STRIP_LEFT:
        // A dragged edge scrolls toward its own side, and Shift holds the view still; drawing a
        // new selection ignores Shift.
        return !shift && x <= L + 10 ? toward(true) : 0;
    case STRIP_RIGHT:
        return !shift && x >= R - 10 ? toward(false) : 0;
    case STRIP_MOVE: {
        if (shift)
            return 0;
        // Compares the centre with half the width, so scrolling begins when the selection itself
        // touches the border: a width of 200 starts it at L + 100.
        const int half = (m_nSelectRight - m_nSelectLeft) / 2;
        const int centre = x + m_nStripGrabOffset;
        if (centre <= L + half)
            return toward(true);
        if (centre >= R - half)
            return toward(false);
        return 0;
    }
    default:
        return 0;
    }
}

void CLayerPaneModel::MoveStripSelection(int x)
{
    const int L = m_geometry.L(), R = m_geometry.R();
    x += m_nStripGrabOffset;
    switch (m_nStripMode) {
    case STRIP_NEW:
        // The moving edge may pass the fixed one, so readers of the edges take the smaller and the
        // larger of the two.
        m_nSelectRight = std::clamp(x, L, R);
        break;
    case STRIP_LEFT:
        m_nSelectLeft = std::clamp(x, L, R);
        break;
    case STRIP_RIGHT:
        m_nSelectRight = std::clamp(x, L, R);
        break;
    case STRIP_MOVE: {
        // The centre follows x; the selection keeps its width and stays inside the strip.
        const int width = std::min(m_nSelectRight - m_nSelectLeft, R - L);
        // With the strip at 0..1000 and width 200, a centre at 950 asks for 850 and gets 800. The
        // width was cut to the strip above, so the two limits cannot conflict.
        m_nSelectLeft = std::max(L, std::min(x - width / 2, R - width));
        m_nSelectRight = m_nSelectLeft + width;
        break;
    }
    default:
        break;
    }
}
