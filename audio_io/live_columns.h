#pragma once
// The columns of the live display of a recording or a replay. A screen of the upper pane shows
// frames [screenStart, screenStart + screenFrames) over `width` pixel columns; as frames arrive,
// each column gets the extremes of the waveform over its frames (at most 256 of them read), and,
// once the analysis frame behind the column's first frame has arrived, the Fo (through the
// smoothing ring), the frame intensity and the method that produced the Fo. Columns are computed
// once, in order; a new screen starts empty.
//
// The height functions turn the values into pixels the way the pane's live curves draw them.
#include <cstdint>
#include <vector>

#include "app/audio_buffer.h"
#include "audio_io/column_span.h"
#include "display/scale_steps.h"
#include "display/screen_columns.h"

// The frames a take drawn in place over a range is analysed behind its position.
inline constexpr uint32_t kInPlaceRecordLag = 1024;

struct LiveColumn {
    int waveMin = 0, waveMax = 0; // extremes of the column's frames of the shown channel (8-bit: byte - 128)
    int fzero = 0;                // Hz after smoothing, 0 unvoiced
    int method = 0;               // the method that produced the Fo
    int intensity = 0;            // dB
    // Left out by a jump of the position (CLiveColumns::Advance with a column limit): nothing of the
    // column's waveform, or of its Fo and intensity, is drawn.
    bool waveSkipped = false, analysisSkipped = false;
};

class CLiveColumns {
public:
    // Starts a screen; forgets every column. The analysis (not owned, may be null: no Fo and no
    // intensity) is prepared for a pass when the first column is analysed (once it has a sound)
    // and released by End or the next Begin. Columns before `firstColumn` are never computed: a
    // range drawn in place over a screen starts at the column of its first frame. A column is
    // analysed `minLag` frames after its first frame at the earliest, and never before its whole
    // analysis frame has arrived (Lag).
    void Begin(uint32_t screenStart, uint32_t screenFrames, int width, IColumnAnalysis* analysis,
               int firstColumn = 0, uint32_t minLag = 0);
    void End();
    ~CLiveColumns() { End(); }

    // Frames [screenStart, available) of `audio` exist: computes the columns they complete.
    // `channel` is the channel of a stereo sound shown (0 or 1). Returns true when a column was added.
    // With a `jumpLimit` above 0, a call that completes more than that many columns at once (the
    // position jumped) computes only the newest of them, its waveform from its last 64 frames, and
    // marks the ones between skipped; the waveform and the analysis count their jumps apart.
    bool Advance(const CAudioBuffer& audio, uint32_t available, int channel, bool analyse, int jumpLimit = 0);

    // The first frame of column k (k may equal the width: the screen's end). A frame lies in the
    // column the pane draws it in (ColumnSpan), the column a zoomed pane's page turns follow.
    uint32_t ColumnSample(int k) const;
    ColumnSpan Span() const { return {m_screenStart, m_screenFrames, m_width}; }
    int Width() const { return m_width; }
    // The first column of the screen that is computed (Begin).
    int FirstColumn() const { return m_firstColumn; }
    uint32_t ScreenStart() const { return m_screenStart; }
    uint32_t ScreenFrames() const { return m_screenFrames; }
    // Columns whose waveform, and whose Fo and intensity, are known; the rest wait for frames.
    int WaveColumns() const { return m_waveColumns; }
    int AnalysedColumns() const { return m_analysedColumns; }
    const std::vector<LiveColumn>& Columns() const { return m_columns; }
    // Frames an analysed column waits for past its first frame (the analysis frame).
    uint32_t Lag() const { return m_lag; }
    // The lag in columns: Lag() x width / screen frames.
    int LagColumns() const;

private:
    uint32_t m_screenStart = 0, m_screenFrames = 0;
    int m_width = 0;
    int m_firstColumn = 0;
    int m_waveColumns = 0, m_analysedColumns = 0;
    uint32_t m_lag = 0;
    IColumnAnalysis* m_analysis = nullptr;
    bool m_passOpen = false, m_passFailed = false;
    bool OpenPass();
    // The waveform extremes of column k over `count` frames from `first`.
    void ReadWave(const CAudioBuffer& audio, int channel, int k, uint32_t first, uint32_t count);
    void Analyse(int k);
    std::vector<LiveColumn> m_columns;
};

// Pixel heights above each curve's baseline, in the units of the live curves:
// a waveform value of `bytesPerSample` (1: value of byte - 128, divisor 50; 2: divisor 12800) at
// `amplitude` pixels;
int LiveWaveHeight(int value, int bytesPerSample, int amplitude);
// the Fo at a baseline `baseline` pixels below the top, the top value being FZeroMax x
// (1000 - fzeroSize) / 1000 (per mille);
int LiveFZeroHeight(int fzero, int baseline, int fzeroSize, int fzeroMax);
// the intensity in dB, 80 dB at curveHeight x intensitySize / 100.
int LiveIntensityHeight(int intensity, int curveHeight, int intensitySize);
// A new Fo height continues the line from the last one when it lies within 10 % of it.
bool LiveFZeroContinues(int height, int lastHeight);
// Whether the Fo of column k of the first `analysed` columns is drawn: it is voiced and continues
// (LiveFZeroContinues) a voiced neighbour. A lone value, which the tracker gives at voicing edges and
// in noise, is left out; the newest column waits for the next one unless it continues the one before.
// A voiced column right after columns a jump left out is drawn: it has no neighbour to compare with.
bool LiveFZeroShown(const std::vector<LiveColumn>& columns, int analysed, int k);

// The labels of the live display's value scales, each at the row where the live curve draws its value
// (LiveFZeroHeight, LiveIntensityHeight), which need not be the row of the pane's own scale.
// Hz: every FZeroScaleStepHz(top) from 0 up to half a step below the top value, none above `topRow`
// and none strictly inside (zoneTop, zoneBottom), where the dB labels are.
std::vector<ScaleTick> LiveFZeroScaleTicks(int baseline, int fzeroSize, int fzeroMax, int topRow,
                                           int zoneTop = -1, int zoneBottom = -1);
// dB: 0 to 50 by 10 above the intensity baseline, "dB" in place of 50.
std::vector<ScaleTick> LiveIntensityScaleTicks(int curveHeight, int intensityPosition, int intensitySize);
// The rows the dB labels take, widened by 10 pixels each way (for LiveFZeroScaleTicks); -1, -1 when
// there are none.
void LiveIntensityLabelZone(const std::vector<ScaleTick>& intensity, int& zoneTop, int& zoneBottom);

// The Fo step of an in-place replay: a horizontal line at the height of `fzero` Hz (200 Hz at the
// full Fo height, (1000 - fzeroSize) per mille of curveHeight, above the Fo baseline at fzeroPosition
// per cent) from the column of `previous` to that of `current` over a screen of frames [first, last)
// drawn on `width` columns. False when nothing is drawn: an empty screen, `current` before the
// screen or `previous` after it.
struct LiveFZeroStepLine {
    int x0 = 0, x1 = 0, y = 0;
};
bool LiveFZeroStep(uint32_t previous, uint32_t current, int fzero, uint32_t first, uint32_t last, int width,
                   int curveHeight, int fzeroPosition, int fzeroSize, LiveFZeroStepLine& line);
