#pragma once
// The per-pixel-column cache of the values the analysis pane shows (SCREENCOLUMN), and the pass
// that fills it for a sample range at a fixed width without painting. The pass calls the analysis
// engine through IColumnAnalysis (the Fo method index and parameter record of each column), so
// the pane, statistics and exports share one computation and tests can count the calls.
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/band_intensity.h"
#include "analysis/tracking_selection.h"
#include "app/zeroed_block.h"

class CAudioBufferFo;

struct SCREENCOLUMN {
    int32_t ColumnSample;
    int32_t ColumnMethod;
    int32_t ColumnFftSize;
    int32_t ColumnIntensity;
    int32_t ColumnIntensity2;
    int32_t ColumnChannels[4];
    int32_t ColumnFZero;
    int32_t ColumnFZero2;
    int32_t ColumnRawFZero;
    int32_t ColumnZeroCrossings;
    int32_t ColumnFormants[4];
    double ColumnChannelValue;
    char16_t ColumnChannelText[128];
};

// Columns addressable by index (the widest zoomed curve area).
constexpr size_t kScreenColumnCount = 655360;

// The cache block: zero-filled on allocation; pages the pane never touches cost no memory.
class CScreenColumns {
public:
    // Allocates the block; false (and an empty cache) when the memory cannot be had.
    bool Allocate(size_t count = kScreenColumnCount) { return m_block.AssignZeroed(count); }
    size_t size() const { return m_block.size(); }
    SCREENCOLUMN* data() { return m_block.data(); }
    const SCREENCOLUMN* data() const { return m_block.data(); }
    SCREENCOLUMN& operator[](size_t i) { return m_block[i]; }
    const SCREENCOLUMN& operator[](size_t i) const { return m_block[i]; }

private:
    CZeroedBlock<SCREENCOLUMN> m_block;
};

// What the column pass asks of the analysis engine.
class IColumnAnalysis {
public:
    virtual ~IColumnAnalysis() = default;
    virtual bool HasSound() const = 0;
    virtual uint32_t SampleFrames() const = 0;
    virtual uint32_t SampleRate() const = 0;
    virtual int FftSize() const = 0;
    // The analysis ceiling (FZeroMax) in Hz.
    virtual int FZeroMax() const = 0;
    // Prepares a pass (analysis windows, smoothing ring); false: nothing can be computed.
    virtual bool BeginPass() = 0;
    virtual void EndPass() = 0;
    // The parameter record that covers a sample (a range's record, else the sound's settings).
    virtual TRACKINGSELECTION SettingsAt(uint32_t sample) = 0;
    // Fo in Hz (0 unvoiced) by the record's method, with the frame's intensity (dB), zero-crossing
    // rate and the method that produced it.
    virtual int ComputeFZeroAtPosition(int position, int& intensity, int& zeroCrossings,
                                       const TRACKINGSELECTION& record, int& methodUsed) = 0;
    // The smoothing ring: returns the value `SmoothingDelay` pushes back, smoothed.
    virtual int PushSmoothingValue(int fo) = 0;
    virtual int SmoothingDelay() const = 0;
    // The running median of the pushed values, delayed like the smoothing ring.
    virtual int PushMedianValue(int fo) { return fo; }
    virtual int MedianDelay() const { return 0; }
    // Channels of the sound, and the channel the analysis reads (returns the previous one).
    virtual int ChannelCount() const { return 1; }
    virtual int SelectAnalysisChannel(int /*channel*/) { return 0; }
    // trunc(level, dB) of the frequency band [low, high] Hz at a sample, measured with the sound
    // buffer's band FFT size and window; 0 when it cannot be measured.
    virtual int BandLevelAt(int /*position*/, int /*low*/, int /*high*/) { return 0; }
    // Puts the per-range records in the order SettingsAt reads them (by rank), so the record a
    // column gets where ranges overlap does not depend on the order they were added in.
    virtual void SortRangeSettings() {}
    // What measuring a column with the record leaves in force for the next column's SettingsAt,
    // done without measuring (the pass takes the records of all columns in order first when it
    // measures them in blocks on several threads).
    virtual void ApplyMeasuredRecord(const TRACKINGSELECTION& /*record*/) {}
    // Prepares up to `count` analyses of their own for blocks of columns measured on other threads,
    // each measuring a column exactly as this one does whatever it measured before; returns how many
    // there are (0, the default: the pass measures every column in order here). BlockAnalysis(k),
    // k below that count, is used by one thread at a time, between its own BeginPass and EndPass.
    virtual int PrepareBlockAnalyses(int /*count*/) { return 0; }
    virtual IColumnAnalysis& BlockAnalysis(int /*slot*/) { return *this; }
};

// The analysis engine of a sound buffer.
class CAudioBufferColumnAnalysis final : public IColumnAnalysis {
public:
    explicit CAudioBufferColumnAnalysis(CAudioBufferFo& buffer);
    ~CAudioBufferColumnAnalysis() override;
    bool HasSound() const override;
    uint32_t SampleFrames() const override;
    uint32_t SampleRate() const override;
    int FftSize() const override;
    int FZeroMax() const override;
    bool BeginPass() override;
    void EndPass() override;
    TRACKINGSELECTION SettingsAt(uint32_t sample) override;
    int ComputeFZeroAtPosition(int position, int& intensity, int& zeroCrossings,
                               const TRACKINGSELECTION& record, int& methodUsed) override;
    int PushSmoothingValue(int fo) override;
    int SmoothingDelay() const override;
    int PushMedianValue(int fo) override;
    int MedianDelay() const override;
    int ChannelCount() const override;
    int SelectAnalysisChannel(int channel) override;
    int BandLevelAt(int position, int low, int high) override;
    void SortRangeSettings() override;
    void ApplyMeasuredRecord(const TRACKINGSELECTION& record) override;
    // Worker copies of the buffer's analysis (CAudioBufferFo::CopyAnalysisStateFrom), made once and
    // brought up to date with the buffer at every pass that asks for them.
    int PrepareBlockAnalyses(int count) override;
    IColumnAnalysis& BlockAnalysis(int slot) override;

private:
    CAudioBufferFo& m_buffer;
    std::vector<std::unique_ptr<CAudioBufferFo>> m_workerBuffers;
    std::vector<std::unique_ptr<CAudioBufferColumnAnalysis>> m_workers;
    CBandMeter m_meter;
    int m_meterSize = 0, m_meterWindow = -1;
};

// The intensity tables that can stand in for the intensity curve's values: the table the Grooming
// page computes (one dB value per step of GroomingStepMs from the first shown sample), and the
// band curves of the band-pass analysis (one value per column of the shown range) with the level
// table that the alternative switch reads instead. The pane holds them; their producers fill them.
struct IntensityTables {
    int GroomingOn = 0;             // the Grooming-table source replaces the column intensity
    std::vector<int> grooming;      // dB per step
    int GroomingStepMs = 10;
    int BandCurveOn = 0;            // the band-curve source replaces the column intensity
    int LevelTableOn = 0;           // ... read from the level table (divided by 5) instead
    std::vector<std::vector<double>> bandCurves;
    int SelectedBandCurve = -1;     // index into bandCurves, -1: none selected
    std::vector<int> levels;

    // The selected band curve, null when none is selected.
    const std::vector<double>* SelectedCurve() const
    {
        return SelectedBandCurve >= 0 && size_t(SelectedBandCurve) < bandCurves.size()
                   ? &bandCurves[size_t(SelectedBandCurve)]
                   : nullptr;
    }
};

// Where the intensity of a column comes from. It starts as the intensity of the Fo frame; each
// source switched on replaces it, in this order, so the last one switched on wins: the band-pass
// level, the Grooming table, the band curve (or level table), the band difference. A band level
// counts from 0 dB like the frame's intensity; a band difference keeps its sign.
struct ColumnIntensitySource {
    int bandPass = 0;       // the level of `band`
    int bandDifference = 0; // the level of `band` minus the level of `second`
    int band[2] = {0, 0};   // Hz
    int second[2] = {0, 0};
    // Entry trunc((sample - shown begin) / (groomingStepMs x rate / 1000)) of `grooming`; 0 before
    // the shown begin, past the table, or without a table or step.
    int groomingTable = 0;
    const std::vector<int>* grooming = nullptr;
    int groomingStepMs = 0;
    // Entry trunc((sample - shown begin) / ((end - begin) / width)) of `curve`, or with
    // useLevelTable of `levels` divided by 5; 0 before the shown begin, past the curve, or when no
    // curve is selected.
    int bandCurve = 0;
    const std::vector<double>* curve = nullptr;
    int useLevelTable = 0;
    const std::vector<int>* levels = nullptr;
    bool operator==(const ColumnIntensitySource&) const = default;
};
// Where a column stands in the shown range, for the table sources.
struct ColumnPlace {
    uint32_t begin = 0; // shown range
    uint32_t end = 0;
    int width = 0; // CurveWidth
};
// The intensity of the column at a sample from the Fo frame's intensity and the sources.
int ColumnIntensityAt(IColumnAnalysis& analysis, const ColumnIntensitySource& source, int sample,
                      int frameIntensity, const ColumnPlace& place = {});
// The table sources alone: the Grooming table's and the band curve's (or level table's) entry
// for a sample of the shown range.
int GroomingTableEntry(const std::vector<int>& table, int stepMs, uint32_t rate, int64_t sample,
                       uint32_t begin);
int BandCurveEntry(const ColumnIntensitySource& source, int64_t sample, const ColumnPlace& place);

struct ColumnPassRequest {
    uint32_t begin = 0; // the shown range
    uint32_t end = 0;
    int width = 0; // CurveWidth
    int rightToLeft = 0;
    int set = 0;           // 0: ColumnFZero / ColumnIntensity, 1: ColumnFZero2 / ColumnIntensity2
    bool fzero = true;     // compute Fo
    bool intensity = true; // keep the intensity
    ColumnIntensitySource intensitySource{};
    // Threads measuring columns, the calling one included: 0 every thread of the pool, 1 every
    // column in order on the calling thread. The columns are the same for any count.
    int threads = 0;
};

// Fills columns 1..width-1 of the cache for the range: ColumnSample, ColumnMethod, ColumnFftSize,
// ColumnRawFZero, ColumnZeroCrossings, the smoothed Fo (ColumnFZero or ColumnFZero2, stored at the
// column its frame belongs to, so the smoothing ring's delay does not shift the curve) and the
// intensity. Returns the number of columns computed; 0 (cache untouched) without a sound, for an
// empty range or when the pass cannot be prepared.
int ComputeScreenColumns(IColumnAnalysis& analysis, const ColumnPassRequest& request,
                         CScreenColumns& columns);
// The frame drawer's pass ("Dynamic"): per column the Fo of the record's method and of each
// comparison method as candidates, then one least-jump path through all candidates of the range
// (1-2-1 smoothing, voiced runs shorter than shortestVoicedMs removed), the running median, and the
// removal of jumps of more than 10 percent between voiced neighbours. The per-range records are
// sorted first. Fills the same members as ComputeScreenColumns; the pass stops at the first column
// whose sample reaches the range's end or the sound's end. Returns the columns computed (0, cache untouched,
// as ComputeScreenColumns).
struct FramePassRequest : ColumnPassRequest {
    std::vector<int> compareMethods; // further methods, each skipped when it is the record's own
    unsigned shortestVoicedMs = 50;
    int dynamicStrength = 100; // strength of the least-jump path (1..200)
    // How the column Fo is joined: 0 the smoothing ring per column ("Interpolation", the column
    // pass), 1 the least-jump path over the range ("Dynamic", the frame pass).
    int postProcessing = 1;
};
int ComputeScreenColumnsFromFrames(IColumnAnalysis& analysis, const FramePassRequest& request,
                                   CScreenColumns& columns);
// The jump removal of the frame drawer over values[1..count-1], walking forward: a voiced value
// that differs from the voiced value before it (as already processed) by more than 10 percent of
// either becomes 0. An unvoiced neighbour (0) is no jump.
void RemoveFZeroJumps(int* values, int count);
// Octave correction of short fragments: inside each voiced run the values are cut into pieces where
// neighbouring values differ by more than a third; a piece shorter than `longest` values and than
// a neighbouring piece is halved or doubled when that brings its edge within 15 percent of the
// neighbour's edge (an analysis that locked onto the second harmonic or the half period for a few
// frames). Other pieces are left as they are.
void CorrectOctaveFragments(int* values, int count, int longest);
// Clears voiced runs shorter than `shortest` values that the jump removal left (a stray first
// column of a run whose next column it removed); runs that touch either end are kept, since the
// shown range may cut them.
void RemoveShortVoicedRuns(int* values, int count, int shortest);
// Clears the stray values at the edges of voiced runs longer than `zone`: walking out of the run
// from the value `zone` places inside each edge, the first value that jumps more than 10 % against
// its inner neighbour, or lies more than 8 % off that inside value, is cleared with every value
// beyond it. Edges at either end of the array are left, since the shown range may cut a run there.
void TrimVoicedRunEdges(int* values, int count, int zone);
// Whichever pass the request's post-processing mode chooses.
int ComputeScreenColumnsByMode(IColumnAnalysis& analysis, const FramePassRequest& request,
                               CScreenColumns& columns);

struct CAnalysisPaneSettings;
// The Fo settings of a pane's pass (post-processing, path strength, shortest voiced run, comparison
// methods) from its settings; range, width and the rest are left at their defaults.
FramePassRequest FoPassRequest(const CAnalysisPaneSettings& pane);
// Whether the pass computes the spectral brush's Fo as a compared method, so that the brush's column
// peak lists are needed even when no setting uses the brush.
bool ComparesBrush(const FramePassRequest& request);
// The Fo that a pane's pass shows at the analysis frames of samples [begin, end) (frames begin / step
// .. (end - 1) / step): the pass over the request's range at its width (its method records,
// post-processing and voicing decision, with the request's Fo settings; set, direction and intensity
// are set here) is made as the pane makes it, and each frame takes the Fo of the column nearest its
// centre (k x step + step / 2), 0 where that column is unvoiced. With `brush` the spectral brush's
// peak lists are made for these columns first. Empty when the pass cannot be made.
std::vector<int32_t> ComputeFrameFZeroAsShown(IColumnAnalysis& analysis, const FramePassRequest& request,
                                              uint32_t begin, uint32_t end, uint32_t step,
                                              CAudioBufferFo* brush = nullptr);

// Mean of the Fo values above 70 Hz of columns 1..width-1 of a set (0 without any).
int MeanScreenFZero(const CScreenColumns& columns, int width, int set = 0);
