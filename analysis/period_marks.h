#pragma once
// Period marks: one sample position per glottal period, detected from the frame Fo (the most
// negative sample of each expected period, FindPeriodMarks) and, for the sound buffer's detection,
// placed cycle by cycle by cross-correlation along a period track chosen as a whole path
// (TrackVoicePeriods, PlacePeriodMarks); edited one by one, and read by Fo method 5, the voice
// analysis and the period-synchronous resynthesis. The sound buffer's marks are CAudioBufferCore::m_periodMarks;
// these are the algorithms on plain views, which the buffer's member functions call.
#include <cstdint>
#include <functional>
#include <vector>

#include "analysis/fo_lag_search.h"
#include "analysis/fo_settings.h"
#include "analysis/frame_engine.h"

// Most marks one detection keeps.
constexpr int kMaxPeriodMarks = 100000;

// Marks of [first, end) of the view's channel. foAt(sample) gives the Fo (Hz, 0 unvoiced) of the
// analysis frame that covers a sample. Each period P = rate / Fo (P + P/4 for the first period after
// an unvoiced stretch) is searched for its most negative sample, which becomes the mark; a period
// without a negative sample is marked one period after the previous mark (never before the searched
// stretch, nor past the range). The next search starts half a period after the mark. Marks ascend.
std::vector<int32_t> FindPeriodMarks(const PcmChannelView& v, int64_t first, int64_t end, int rate,
                                     const std::function<int(int64_t)>& foAt);

// Normalised correlation of the samples [a, a + length) with [b, b + length) of the view; 0 when
// either stretch is silent or leaves the view.
double SegmentCorrelation(const PcmChannelView& v, int64_t a, int64_t b, int64_t length);

// The lag in [lo, hi] samples at which the `length` samples centred on `at` best match the same
// stretch one lag later, refined to a fraction of a sample by a parabola through the best lag and
// its neighbours; *r receives the correlation there. 0 when no lag could be measured.
double BestCycleLag(const PcmChannelView& v, int64_t at, int64_t length, int lo, int hi, double* r = nullptr);

// The correlation at which two cycles are taken for the same voice (the voice report's pulses follow
// a cycle only where it matches the next one at least this well).
constexpr double kCycleVoicing = 0.45;

// The voice's period along the sound, chosen as a whole path: frames every 10 ms, each a window of
// three periods of the lowest Fo (Hann-weighted, less its mean); each frame's candidates are the
// peaks of its normalised autocorrelation (divided by the window's own) at lags of the Fo range, and
// an unvoiced candidate that a quiet frame favours; the path through the frames maximises the
// candidates' strengths less the cost of each octave jumped between frames and of each voicing
// change, so that one frame's octave error or dropped cycle cannot lead the marks.
struct PeriodTrack {
    double firstFrame = 0.0;    // the sample at the middle of the first frame
    double step = 0.0;          // samples from one frame to the next
    std::vector<double> period; // samples, per frame; 0 unvoiced
    // The period at a sample: interpolated between the two voiced frames around it; the nearest
    // frame's when one of them is unvoiced; 0 where the nearest frame is unvoiced or outside the
    // frames.
    double PeriodAt(double sample) const;
};
PeriodTrack TrackVoicePeriods(const PcmChannelView& v, int rate, int fmin, int fmax,
                              const std::function<bool()>& stop = {});

// The marks of the voiced stretches of the track, one per cycle. In each stretch the first mark is
// the largest absolute sample (refined by a parabola) within half a period of its middle; from there
// the marks go on to either side cycle by cycle, each the last one moved by the lag (0.8 to 1.25 of
// the track's period there) at which a window of one period around it best matches the sound (the
// normalised cross-correlation, refined by a parabola), so that every mark sits on the same point of
// its cycle. Where the track's period lies more than kChainOctave from the chain's last period (a
// few frames of the path on a double or a half period) and the cycle matches at kMarkEdgeCorrelation
// at the chain's own period, that one is followed. A cycle whose match is below kMarkCorrelation or
// whose sound is silent (below a hundredth of the sound's peak) is passed without a mark. Samples,
// peaks and matches are taken about the sound's mean, so that a recording on a constant offset has
// its silences silent (a constant stretch would otherwise match itself at every lag). Past a
// stretch's ends the marks go on while the cycles still match at kMarkEdgeCorrelation and are not
// quiet (a fortieth of the peak): the frames reach the ends of a stretch only to within half a
// window, and a voice that starts at full amplitude has its first cycles there; cycles that match on
// into the next stretch carry its marks on (one point of the cycle throughout). A mark nearer than
// 0.8 of a period to the marks of the stretch before is not set. stop, when given, is asked before each stretch; when it answers true
// the marks found so far are returned.
constexpr double kMarkCorrelation = 0.3;
constexpr double kMarkEdgeCorrelation = 0.7;
std::vector<int32_t> PlacePeriodMarks(const PcmChannelView& v, int rate, const PeriodTrack& track,
                                      const std::function<bool()>& stop = {});

// Inserts a mark keeping the marks ascending.
void InsertPeriodMarkInto(std::vector<int32_t>& marks, int32_t position);
// Removes the mark at index; false when there is none.
bool DeletePeriodMarkAt(std::vector<int32_t>& marks, int index);

// Fo of method 5 at a position: rate over the distance of the first pair of marks enclosing it
// (mark[i] < position <= mark[i+1]), kept only inside [FZeroMin, FZeroMax] when the frame passes the
// voicing tests; 0 otherwise.
int PeriodMarkFo(const std::vector<int32_t>& marks, int64_t position, int rate, const CFoSettings& s,
                 int intensity, int zeroCrossings);

// The step from a mark at the position to the next one, for the resynthesis: 12 ms when the
// AmdfLength samples from the position are unvoiced (too many zero crossings or too quiet),
// otherwise the AMDF's best lag searched in steps of 5 samples (0 when no lag qualified).
int NextPeriodStep(const PcmChannelView& v, int rate, int64_t position, const CFoSettings& s);
