#pragma once
// Period marks: one sample position per glottal period, detected from the frame Fo (the most
// negative sample of each expected period), edited one by one, and read by Fo method 5 and the
// period-synchronous resynthesis. The sound buffer's marks are CAudioBufferCore::m_periodMarks;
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
