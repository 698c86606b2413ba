#pragma once
// Period marks: one sample position per glottal period, detected from the frame Fo (the most
// negative sample of each expected period) and, for the sound buffer's whole-sound detection, moved
// onto the cycles by cross-correlation (AlignPeriodMarks); edited one by one, and read by Fo method
// 5, the voice analysis and the period-synchronous resynthesis. The sound buffer's marks are CAudioBufferCore::m_periodMarks;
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

// Marks that land on the cycles: from each detected mark that does not fall within an aligned
// stretch, the marks follow the waveform one cycle at a time, each the previous one moved by the
// lag at which the cycle best matches the next. A stretch starts on the period the sound shows after
// its first mark (near the frame Fo's period where a lag there correlates nearly as well as the best
// one, else the shortest lag that does; a third or a half of the first lag found when the cycle
// matches nearly as well there); each later lag is searched within 0.8 to 1.25 of the stretch's last period, so a
// frame Fo an octave or a fifth off (foAt(sample), Hz, 0 unvoiced, read only for the first cycle
// where it agrees) can neither double a period nor break the stretch. A stretch neither starts nor
// goes on in a silent cycle (below a hundredth of the sound's peak). A
// stretch ends where the cycles stop resembling each other (correlation below kCycleContinuation). A
// stretch that restarts within two and a half periods of the last one's end starts on the point of
// its cycle that the last stretch's marks sit on (the position within half a period of its detected
// mark whose cycle best matches the last stretch's last cycle), so that the period joining the two
// is one cycle. A detected mark from which no cycle follows is kept only when the cycle before it
// matches it at kCycleContinuation; where no periodicity is found at any lag (and the frame has no
// Fo in the range), the detected mark is not kept. A mark whose sample is below a hundredth of the
// sound's peak (silence that a voiced frame reaches over) is never kept.
constexpr double kCycleVoicing = 0.45;
// A stretch goes on only while each cycle matches the one before it at least this well: below it (a
// voice turning creaky or breathy, a consonant), the marks of a chain that keeps going pile up cycles
// of uncertain length, where the stretch ends and the next one starts on a detected mark.
constexpr double kCycleContinuation = 0.8;
// stop, when given, is asked before each stretch; when it answers true the marks found so far are
// returned.
std::vector<int32_t> AlignPeriodMarks(const PcmChannelView& v, int rate, const std::vector<int32_t>& detected,
                                      int fmin, int fmax, const std::function<int(int64_t)>& foAt = {},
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
