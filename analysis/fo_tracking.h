#pragma once
// Post-processing of raw per-frame Fo values: a running smoother (gap interpolation, jitter
// suppression, weighted median over a short ring), a candidate tracker (cheapest path through the
// best candidates of the last frames, then a variation test and a median of the tracked history),
// and a least-jump path selection over whole candidate curves.
#include <cstdint>
#include <span>
#include <vector>

// One expanded node of the tracker's path search.
struct EXPANDITEM {
    int32_t Fo = 0;
    int32_t level = 0;  // history row
    int32_t parent = 0; // index of the parent's EXPANDITEM
    int32_t cost = 0;   // cumulative jump cost
};

// Running smoother fed one Fo per frame. The value returned by a push belongs to the frame pushed
// Delay() calls earlier.
class CFoSmoother {
public:
    // interpol I, group G, median M; negative values count as 0 and values above 64 as 64.
    bool Allocate(int interpol, int group, int median);
    void Free();
    bool IsAllocated() const { return !m_raw.empty(); }

    // Gap interpolation, jitter suppression and median.
    int Push(int fo);
    // Median only.
    int PushMedian(int fo);

    int RingLength() const { return m_length; }
    int Delay() const { return m_length - 1 - m_length / 2; }

private:
    void Linearise();
    void InterpolateGaps();
    void SuppressJitter();
    int MedianAtCentre();

    int m_interpol = 0, m_group = 0, m_median = 0;
    int m_length = 0;
    int m_position = 0;
    std::vector<int> m_raw, m_linear;
    std::vector<uint32_t> m_scratch;
};

// Candidate tracker: keeps the best candidates of the last H frames and searches the cheapest path
// through them. Results refer to the frame H/2 frames before the newest.
class CFoTracker {
public:
    static constexpr int kNodeLimit = 30000;

    // H = history (DynamicNbItem), V = candidates per frame (DynamicNbValue), T = Turbulence,
    // m = Median2. H is brought into 2..256 and V into 1..32.
    bool Allocate(int history, int values, int turbulence, int median2);
    void Free();
    bool IsAllocated() const { return !m_ring.empty(); }

    // Pushes the V candidates of the newest frame (missing ones count as 0) and searches the path;
    // the history is written when the search reaches the newest level.
    void Track(std::span<const int32_t> candidates);
    // Variation test and median of the history: the tracked Fo of the frame H/2 rows back.
    int TrackedFZero();

    int History() const { return m_h; }
    int Delay() const { return m_h / 2; }
    std::vector<int32_t>& HistoryValues() { return m_history; }
    const std::vector<EXPANDITEM>& ExpandItems() const { return m_expand; }

private:
    int m_h = 0, m_v = 0, m_turbulence = 0, m_median2 = 0;
    uint32_t m_counter = 0;
    std::vector<int32_t> m_ring, m_linear, m_history;
    std::vector<EXPANDITEM> m_open;
    std::vector<EXPANDITEM> m_expand;
};

// Least-jump selection over a grid of step x count cells (step candidates per column), 1-2-1
// smoothing into out, then removal of voiced runs shorter than minVoicedMs. Cells off the path
// become 0. Returns 1 (callers ignore it).
int SelectFZeroPath(int step, int count, double frameMs, unsigned minVoicedMs, int* grid, int* out,
                    int reward);
