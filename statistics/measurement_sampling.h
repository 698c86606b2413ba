#pragma once
// Measurement sampling: the samplers of the Statistics page's modes turn the analysis of the sound
// into STATVALUE rows over a scope (block, screen, highlights, what lies outside them, a layer, the
// whole sound). The values are those of the analysis pane's pixel columns: a sampler moves the
// shown range so that each point lies on screen, has the columns computed, and reads the column that
// shows the point. The panes are reached through ISamplingView, so the samplers run on the real
// panes and, in tests and headless tools, on a sound buffer alone (CBufferSamplingView).
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "display/screen_columns.h"
#include "statistics/measurement_samples.h"

class CAudioBuffer;

// What the samplers need of the panes.
class ISamplingView {
public:
    virtual ~ISamplingView() = default;
    // The layer pane's shown range: first sample and width in samples.
    virtual uint32_t FirstShown() const = 0;
    virtual uint32_t ShownWidth() const = 0;
    // Shows `width` samples from `first` and recomputes the columns of the range.
    virtual void ShowRange(uint32_t first, uint32_t width) = 0;
    // The analysis pane's shown range [begin, end] as it draws it.
    virtual void DisplayRange(uint32_t& begin, uint32_t& end) = 0;
    // Width of the curve area in columns, and the analysis pane's client width in pixels.
    virtual int CurveWidth() const = 0;
    virtual int ClientWidth() const { return CurveWidth(); }
    // Column c of the last computed range, null outside the cache.
    virtual const SCREENCOLUMN* Column(int c) const = 0;
    // Lets the interface breathe; true once the user asked to stop (Escape).
    virtual bool Cancelled() = 0;
    // The running count of rows ("%u samples").
    virtual void ShowSampleCount(uint32_t) {}
    // Clears the panes' selection (time sampling and in-scope sampling do).
    virtual void ClearSelection() {}
    // Waits the given time between screens of time sampling (the user sees each screen).
    virtual void Pause(int /*ms*/) {}
};

// Everything a sampler reads besides the panes.
struct SamplingInput {
    uint32_t rate = 22050;
    uint32_t frames = 0;          // length of the sound in sample frames
    int scope = SCOPE_BUFFER;
    int msSampling = 20;          // time-sampling step, 5..1000
    int nbSamples = 2;            // points per item of in-scope sampling
    bool foPositive = false;      // keep only voiced points
    bool semitones = false;       // Fo as tenths of a semitone re 100 Hz
    bool clockTime = false;       // times in the clock form
    uint32_t selectionBegin = 0;  // the analysis pane's selection (0, 0: none)
    uint32_t selectionEnd = 0;
    uint32_t frameLength = 512;   // the analysis frame length
    std::vector<uint32_t> marks;  // segmentation marks, table order
    std::vector<LAYERSEGMENT> highlights; // name, start, end in table order
    std::vector<LAYERSEGMENT> layerItems; // the scope layer's segments
    bool layerShown = true;       // the scope layer is shown in a row of the layer pane
    bool pathGiven = false;       // an output path was given (in-scope ranks count from 1)
    uint32_t screenBegin = 0;     // the analysis pane's shown range when sampling began (Screen scope)
    uint32_t screenEnd = 0;
};

struct SamplingOutcome {
    std::vector<STATVALUE> rows;
    bool cancelled = false; // Escape ended the loop; the rows made so far are kept
    QString refusal;        // the sampler refused to run (nothing sampled); the message to show
};

// The message of a layer scope whose layer is not shown in a row of the layer pane.
QString LayerNotShownMessage();

// Screen span of time sampling: one step per curve column, width x rate x ms / 1000 samples,
// computed in 64 bits and clamped to 32 bits (at least 1 when width, rate and ms are positive).
uint32_t SamplingScreenSamples(int curveWidth, uint32_t rate, int ms);
// "%u.%.03u s" of that span.
QString SamplingScreenText(uint32_t samples, uint32_t rate);

// The n points of in-scope sampling over [start, start + duration]: the first at start, the last at
// start + duration, evenly between; one point (the start) when n is 1; none when n < 1.
std::vector<uint32_t> InScopePoints(uint32_t start, uint32_t duration, int n);

// The rows a scope gives for a point: (rank, type) pairs, in table order; `stop` set when no later
// point can give a row. `rank` is the row rank for the scopes that do not give their own.
struct ScopeHit {
    int32_t rank;
    QString type;
};
std::vector<ScopeHit> ScopeRowsAt(const SamplingInput& in, uint32_t s, int32_t rank, bool& stop);

// The samplers of modes 0, 1, 2/4; the shown range is restored at the end, also on Escape.
SamplingOutcome SampleAtMarkers(ISamplingView& view, const SamplingInput& in);
SamplingOutcome SampleByTime(ISamplingView& view, const SamplingInput& in);
SamplingOutcome SampleHighlightEnds(ISamplingView& view, const SamplingInput& in);
SamplingOutcome SampleInScope(ISamplingView& view, const SamplingInput& in);

// Speech rate of a range: syllables per second over [begin, end] less the pauses ("_" segments).
// Segments count when they lie inside the range; `isVowel` decides what is a syllable. Returns
// false (and 0) when the range less its pauses has no duration.
struct RateSegment {
    uint32_t start;
    uint32_t end;
    QString text;
};
bool ComputeItemRate(const std::vector<RateSegment>& segments, uint32_t begin, uint32_t end, uint32_t rate,
                     bool (*isVowel)(const QString&), double& rateOut);
// "%u.%.01u syl/s" of a rate.
QString SpeechRateText(double rate);

// The analysis of a sound buffer as a sampling view without panes: the columns of the shown range
// are computed by the pane's column pass at a fixed width.
class CBufferSamplingView final : public ISamplingView {
public:
    CBufferSamplingView(CAudioBuffer& buffer, int curveWidth);
    ~CBufferSamplingView() override;
    uint32_t FirstShown() const override { return m_first; }
    uint32_t ShownWidth() const override { return m_width; }
    void ShowRange(uint32_t first, uint32_t width) override;
    void DisplayRange(uint32_t& begin, uint32_t& end) override;
    int CurveWidth() const override { return m_curveWidth; }
    const SCREENCOLUMN* Column(int c) const override;
    bool Cancelled() override { return m_cancelAfterPolls >= 0 && ++m_polls > m_cancelAfterPolls; }
    void ShowSampleCount(uint32_t n) override { m_shownCount = n; }
    uint32_t ShownCount() const { return m_shownCount; }
    // Tests: the user presses Escape after the sampler asked this many times (-1: never).
    int m_cancelAfterPolls = -1;
    int m_polls = 0;
    int m_nRangesShown = 0;

private:
    std::unique_ptr<IColumnAnalysis> m_analysis;
    CScreenColumns m_columns;
    uint32_t m_frames = 0;
    uint32_t m_first = 0, m_width = 0;
    int m_curveWidth;
    uint32_t m_shownCount = 0;
};
