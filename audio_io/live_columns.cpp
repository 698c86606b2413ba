/*
 * Fills the pixel columns of a live screen as frames arrive, and turns their values into heights,
 * scale labels and line ends. Begin fixes the screen; each Advance then moves two counters
 * forward, one for the waveform and one for the analysis, which waits for the lag. A column behind
 * its counter is not computed again. The analysis pass is opened by the first column that needs it
 * and closed by End, so the analysis object has to outlive that call.
 */
#include "audio_io/live_columns.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
constexpr uint32_t kMaxReadPerColumn = 256;
constexpr uint32_t kMinLag = 256;
// The frames a column drawn after a jump of the position is read from.
constexpr uint32_t kJumpFrames = 64;

// A sample of the channel as a signed value (8-bit: byte - 128).
int SampleAt(const uint8_t* frame, uint32_t bytesPerSample, int channel)
{
    if (bytesPerSample == 1)
        return int(frame[channel]) - 128;
    // Copied bytewise, because a byte pointer into the samples need not be aligned for a 16-bit
    // read.
    int16_t v;
    std::memcpy(&v, frame + 2 * channel, 2);
    return v;
}
} // namespace

void CLiveColumns::Begin(uint32_t screenStart, uint32_t screenFrames, int width, IColumnAnalysis* analysis,
                         int firstColumn, uint32_t minLag)
{
    // Closes the pass of the previous screen while m_analysis still points to the object that
    // opened it.
    End();
    m_screenStart = screenStart;
    // At least 1, as LagColumns divides by it.
    m_screenFrames = std::max<uint32_t>(screenFrames, 1);
    m_width = std::max(width, 0);
    m_firstColumn = std::clamp(firstColumn, 0, m_width);
    m_waveColumns = m_analysedColumns = m_firstColumn;
    m_columns.assign(size_t(m_width), LiveColumn{});
    m_analysis = analysis;
    m_passFailed = false;
    // The largest of the three wins: with minLag 1024, an FFT size of 512 gives a lag of 1024, and
    // one of 2048 gives 2048.
    m_lag = std::max(kMinLag, minLag);
    if (m_analysis)
        m_lag = std::max(m_lag, uint32_t(std::max(m_analysis->FftSize(), 0)));
}

int CLiveColumns::LagColumns() const
{
    // Rounded down: a lag of 1024 on 800 columns over 80000 frames gives 10.
    return int(std::min<uint64_t>(uint64_t(m_lag) * uint64_t(m_width) / m_screenFrames, INT32_MAX));
}

bool CLiveColumns::OpenPass()
{
    // A take starts with no sound: the pass opens once the first frames are there.
    if (!m_passOpen && !m_passFailed && m_analysis && m_analysis->HasSound()) {
        m_passOpen = m_analysis->BeginPass();
        // A refused pass is remembered until the next Begin, so it isn't tried again for every
        // column. A missing sound doesn't count as a refusal.
        m_passFailed = !m_passOpen;
    }
    return m_passOpen;
}

void CLiveColumns::End()
{
    // EndPass is called only for a pass that was opened, so repeated calls are harmless. The
    // computed columns stay readable afterwards.
    if (m_passOpen && m_analysis)
        m_analysis->EndPass();
    m_passOpen = false;
    m_analysis = nullptr;
}

uint32_t CLiveColumns::ColumnSample(int k) const
{
    return Span().FirstFrame(k);
}

void CLiveColumns::ReadWave(const CAudioBuffer& audio, int channel, int k, uint32_t first, uint32_t count)
{
    LiveColumn& column = m_columns[size_t(k)];
    int lo = 0, hi = 0; // both extremes start at the zero line
    for (uint32_t i = 0; i < count; ++i) {
        const int v = SampleAt(audio.Samples() + uint64_t(first + i) * audio.FrameWidth(),
                               audio.m_nBytesPerSample, channel);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    column.waveMin = lo;
    column.waveMax = hi;
    column.waveSkipped = false;
}

// Has to be called in column order, since each Fo passes through the smoothing. Without an open
// pass the column keeps its zeros, and Advance still counts it as analysed.
void CLiveColumns::Analyse(int k)
{
    LiveColumn& column = m_columns[size_t(k)];
    column.analysisSkipped = false;
    if (!OpenPass())
        return;
    const uint32_t sample = ColumnSample(k);
    int intensity = 0, zeroCrossings = 0, method = 0;
    const TRACKINGSELECTION record = m_analysis->SettingsAt(sample);
    const int fo = m_analysis->ComputeFZeroAtPosition(int(std::min<uint32_t>(sample, INT32_MAX)), intensity,
                                                      zeroCrossings, record, method);
    // An unvoiced column is pushed as 0 too, so the smoothing receives one value per analysed
    // column.
    column.fzero = std::max(0, m_analysis->PushSmoothingValue(std::max(fo, 0)));
    column.method = method;
    column.intensity = std::max(0, intensity);
}

bool CLiveColumns::Advance(const CAudioBuffer& audio, uint32_t available, int channel, bool analyse,
                           int jumpLimit)
{
    const uint32_t bytes = audio.m_nBytesPerSample;
    const uint32_t frameWidth = audio.FrameWidth();
    // The counters stay where they are, so a later call with usable audio catches up.
    if (m_width <= 0 || !audio.Samples() || frameWidth == 0 || (bytes != 1 && bytes != 2))
        return false;
    // Never past the sound's frames, nor past what the memory holds.
    available =
        uint32_t(std::min<uint64_t>({available, audio.m_nValidFrames, audio.m_dwDataSize / frameWidth}));
    const int ch = audio.m_nChannels > 1 ? std::clamp(channel, 0, int(audio.m_nChannels) - 1) : 0;

    // Waveform: a column is drawn once all of its frames arrived.
    int waveTo = m_waveColumns;
    // The next column's first frame is this one's end. With columns starting at 0, 100 and 200,
    // 250 available frames complete columns 0 and 1.
    while (waveTo < m_width && ColumnSample(waveTo + 1) <= available)
        ++waveTo;
    // Fo and intensity: a column is analysed once its analysis frame arrived.
    int analysedTo = m_analysedColumns;
    // Summed in 64 bits so that a late position can't wrap. With a lag of 256 and columns every
    // 100 frames, 450 frames allow columns 0 and 1; column 2 needs 456.
    while (analysedTo < m_width && uint64_t(ColumnSample(analysedTo)) + m_lag <= uint64_t(available))
        ++analysedTo;
    // Must be taken before the code below moves the counters.
    const bool added = waveTo > m_waveColumns || analysedTo > m_analysedColumns;

    if (jumpLimit > 0 && waveTo - m_waveColumns > jumpLimit) {
        // Only the newest column, from the frames just before its end.
        for (int k = m_waveColumns; k < waveTo - 1; ++k) {
            LiveColumn& column = m_columns[size_t(k)];
            column.waveMin = column.waveMax = 0;
            column.waveSkipped = true;
        }
        const uint32_t end = ColumnSample(waveTo);
        // A column of frames 1000 to 1500 is read from 1436; one shorter than 64 frames is read
        // from its start. The inner minimum keeps the subtraction from going below zero.
        const uint32_t first = std::max(ColumnSample(waveTo - 1), end - std::min(end, kJumpFrames));
        ReadWave(audio, ch, waveTo - 1, first, std::min(end - first, kMaxReadPerColumn));
        // Leaves the loop below nothing to do after a jump.
        m_waveColumns = waveTo;
    }
    for (; m_waveColumns < waveTo; ++m_waveColumns) {
        const uint32_t first = ColumnSample(m_waveColumns);
        ReadWave(audio, ch, m_waveColumns, first,
                 std::min(ColumnSample(m_waveColumns + 1) - first, kMaxReadPerColumn));
    }

    if (jumpLimit > 0 && analysedTo - m_analysedColumns > jumpLimit) {
        for (int k = m_analysedColumns; k < analysedTo - 1; ++k) {
            LiveColumn& column = m_columns[size_t(k)];
            column.fzero = column.method = column.intensity = 0;
            column.analysisSkipped = true;
        }
        // The newest column is left to the loop below, which analyses it like an ordinary one.
        m_analysedColumns = analysedTo - 1;
    }
    // The counter moves even when analyse is false; those columns keep their zeros for the rest of
    // the screen.
    for (; m_analysedColumns < analysedTo; ++m_analysedColumns)
        if (analyse)
            Analyse(m_analysedColumns);
    return added;
}

int LiveWaveHeight(int value, int bytesPerSample, int amplitude)
{
    // 12800 is 50 x 256, so both sample sizes give the same height for the same loudness: 6400 in
    // 16 bits, or 25 in 8 bits, at amplitude 100 gives 50 pixels.
    const int divisor = bytesPerSample == 1 ? 50 : 12800;
    return int(int64_t(value) * amplitude / divisor);
}

int LiveFZeroHeight(int fzero, int baseline, int fzeroSize, int fzeroMax)
{
    // With fzeroSize 200 and fzeroMax 500 the top is 400 Hz, so 100 Hz over a baseline of 300
    // gives 75 pixels.
    const int64_t top = int64_t(1000 - fzeroSize) * fzeroMax / 1000;
    if (top <= 0)
        return 0;
    return int(int64_t(fzero) * baseline / top);
}

int LiveIntensityHeight(int intensity, int curveHeight, int intensitySize)
{
    // With curveHeight 400 and intensitySize 40 the full height is 160, so 40 dB gives 80 pixels.
    const int64_t full = int64_t(curveHeight) * intensitySize / 100;
    return int(int64_t(intensity) * full / 80);
}

bool LiveFZeroContinues(int height, int lastHeight)
{
    // The zero test comes first because height is the divisor. Against a height of 100, a last
    // height of 109 continues the line and 110 doesn't.
    return height != 0 && int64_t(std::abs(height - lastHeight)) * 100 / std::abs(height) < 10;
}

bool LiveFZeroShown(const std::vector<LiveColumn>& columns, int analysed, int k)
{
    analysed = std::min(analysed, int(columns.size()));
    if (k < 0 || k >= analysed || columns[size_t(k)].fzero <= 0)
        return false;
    const int fzero = columns[size_t(k)].fzero;
    // After a jump of the position the column stands alone: there is no neighbour to compare.
    if (k > 0 && columns[size_t(k - 1)].analysisSkipped)
        return true;
    // Compared in Hz, with the neighbour as the base of the 10 %; an unvoiced neighbour is 0 and
    // so fails the test.
    return (k > 0 && LiveFZeroContinues(columns[size_t(k - 1)].fzero, fzero)) ||
           (k + 1 < analysed && LiveFZeroContinues(columns[size_t(k + 1)].fzero, fzero));
}

std::vector<ScaleTick> LiveFZeroScaleTicks(int baseline, int fzeroSize, int fzeroMax, int topRow, int zoneTop,
                                           int zoneBottom)
{
    std::vector<ScaleTick> ticks;
    const int64_t top = int64_t(1000 - fzeroSize) * fzeroMax / 1000;
    if (top <= 0 || baseline <= 0)
        return ticks;
    // At least 1, or the loop below would not advance.
    const int step = std::max(1, FZeroScaleStepHz(int(std::min<int64_t>(top, INT32_MAX))));
    for (int64_t v = 0; v <= top - step / 2; v += step) {
        const int y = baseline - LiveFZeroHeight(int(v), baseline, fzeroSize, fzeroMax);
        // Rows count downwards, so the higher values still to come would lie above topRow as well.
        if (y < topRow)
            break;
        // Skips rather than stops, as labels above the zone may still fit. The default zone of -1,
        // -1 excludes no row.
        if (y > zoneTop && y < zoneBottom)
            continue;
        ticks.push_back({y, v, QString::number(v)});
    }
    return ticks;
}

std::vector<ScaleTick> LiveIntensityScaleTicks(int curveHeight, int intensityPosition, int intensitySize)
{
    std::vector<ScaleTick> ticks;
    // With curveHeight 400, position 90 and size 40 the baseline is row 360, and the "dB" label
    // stands at 260.
    const int baseline = curveHeight * intensityPosition / 100;
    for (int v = 0; v <= 50; v += 10)
        ticks.push_back({baseline - LiveIntensityHeight(v, curveHeight, intensitySize), v,
                         v == 50 ? QStringLiteral("dB") : QString::number(v)});
    return ticks;
}

void LiveIntensityLabelZone(const std::vector<ScaleTick>& intensity, int& zoneTop, int& zoneBottom)
{
    zoneTop = zoneBottom = -1;
    if (intensity.empty())
        return;
    const auto [lo, hi] =
        std::minmax_element(intensity.begin(), intensity.end(),
                            [](const ScaleTick& a, const ScaleTick& b) { return a.pos < b.pos; });
    // Labels from row 260 to 360 give a zone of 250 to 370.
    zoneTop = std::max(0, lo->pos - 10);
    zoneBottom = hi->pos + 10;
}

bool LiveFZeroStep(uint32_t previous, uint32_t current, int fzero, uint32_t first, uint32_t last, int width,
                   int curveHeight, int fzeroPosition, int fzeroSize, LiveFZeroStepLine& line)
{
    // Also keeps the division in the column function from a zero length. The caller's line is left
    // unchanged.
    if (last <= first || width <= 0 || current < first || previous > last)
        return false;
    const auto column = [&](uint32_t s) {
        // Ends outside the screen are pulled to its edge: over frames 1000 to 2000 on 500 columns,
        // 900 gives 0, 1500 gives 250 and 2500 gives 500, one past the last column.
        const uint64_t offset = std::clamp(s, first, last) - first;
        return int(uint64_t(width) * offset / (last - first));
    };
    const int64_t full = int64_t(1000 - fzeroSize) * curveHeight / 1000;
    line.x0 = column(previous);
    line.x1 = column(current);
    // With curveHeight 400, fzeroPosition 90 and fzeroSize 200, the baseline is 360 and the full
    // height 320, so 100 Hz lies at row 200.
    line.y = int(int64_t(curveHeight) * fzeroPosition / 100 - int64_t(fzero) * full / 200);
    return true;
}
