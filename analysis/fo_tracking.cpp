#include "analysis/fo_tracking.h"

#include <algorithm>
#include <cstdlib>

#include "analysis/fo_settings.h"

namespace {
int Bound(int v, int lo, int hi)
{
    return std::clamp(v, lo, hi);
}

// Weighted centre of a sorted window: (s[m-1] + 2 s[m] + s[m+1]) / 4 when the three are voiced,
// else the plain median.
int WeightedMedian(const uint32_t* s, int m)
{
    if (m <= 0)
        return static_cast<int>(s[0]);
    if (s[m - 1] != 0 && s[m] != 0 && s[m + 1] != 0)
        return static_cast<int>((s[m - 1] + 2u * s[m] + s[m + 1]) >> 2);
    return static_cast<int>(s[m]);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Running smoother

bool CFoSmoother::Allocate(int interpol, int group, int median)
{
    m_interpol = Bound(interpol, 0, kMaxSmootherHalfWidth);
    m_group = Bound(group, 0, kMaxSmootherHalfWidth);
    m_median = Bound(median, 0, kMaxSmootherHalfWidth);
    m_length = std::max({2 * m_interpol + 1, 2 * m_group + 1, 2 * m_median + 1}) + 1;
    m_position = 0;
    m_raw.assign(m_length, 0);
    m_linear.assign(m_length, 0);
    m_scratch.assign(2 * m_median + 1, 0);
    return true;
}

void CFoSmoother::Free()
{
    m_raw.clear();
    m_linear.clear();
    m_scratch.clear();
    m_length = 0;
    m_position = 0;
}

void CFoSmoother::Linearise()
{
    for (int i = 0; i < m_length; ++i)
        m_linear[i] = m_raw[(m_position + i) % m_length];
}

void CFoSmoother::InterpolateGaps()
{
    // Fills gaps of unvoiced frames between two voiced ones with a straight line, as long as the
    // scan has not met more than I unvoiced frames.
    int* x = m_linear.data();
    const int c = m_length / 2;
    int a = -1;
    int b = 0;
    int zeros = 0;
    for (int k = c - m_interpol; k <= c + m_interpol - 1; ++k) {
        if (x[k] == 0)
            ++zeros;
        if (x[k] != 0 && x[k + 1] == 0) {
            a = k;
            b = x[k];
        } else if (x[k] == 0 && x[k + 1] != 0) {
            const int j = k + 1;
            if (zeros <= m_interpol && a >= 0 && j - a > 1) {
                for (int t = 1; t <= j - a - 1; ++t)
                    x[a + t] = b + t * (x[j] - b) / (j - a);
            }
            a = -1;
        }
    }
}

void CFoSmoother::SuppressJitter()
{
    if (m_group <= 0)
        return;
    int* x = m_linear.data();
    const int c = m_length / 2;
    uint32_t sum = 0;
    for (int k = c - m_group; k <= c + m_group; ++k)
        sum += static_cast<uint32_t>(x[k]);
    uint32_t variation = 0;
    for (int k = c - m_group; k <= c + m_group - 1; ++k)
        variation += static_cast<uint32_t>(std::abs(x[k + 1] - x[k]));
    // The mean divides by 2G although 2G + 1 values are summed; kept so that existing curves do not move.
    const uint32_t mean = sum / static_cast<uint32_t>(2 * m_group);
    if (variation > mean)
        for (int k = c - m_group; k <= c + m_group - 1; ++k)
            x[k] = 0;
}

int CFoSmoother::MedianAtCentre()
{
    const int c = m_length / 2;
    if (m_median == 0)
        return m_linear[c];
    const int w = 2 * m_median + 1;
    for (int i = 0; i < w; ++i)
        m_scratch[i] = static_cast<uint32_t>(m_linear[c - m_median + i]);
    std::sort(m_scratch.begin(), m_scratch.begin() + w);
    return WeightedMedian(m_scratch.data(), m_median);
}

int CFoSmoother::Push(int fo)
{
    if (m_raw.empty())
        return 0;
    m_raw[m_position] = fo;
    m_position = (m_position + 1) % m_length;
    Linearise();
    InterpolateGaps();
    SuppressJitter();
    return MedianAtCentre();
}

int CFoSmoother::PushMedian(int fo)
{
    if (m_raw.empty())
        return 0;
    m_raw[m_position] = fo;
    m_position = (m_position + 1) % m_length;
    Linearise();
    return MedianAtCentre();
}

// ---------------------------------------------------------------------------------------------
// Candidate tracker

bool CFoTracker::Allocate(int history, int values, int turbulence, int median2)
{
    m_h = Bound(history, 2, kMaxTrackingHistory);
    m_v = Bound(values, 1, kMaxCombCandidates);
    m_turbulence = std::max(turbulence, 0);
    m_median2 = std::max(median2, 0);
    m_counter = 0;
    m_ring.assign(size_t(m_h) * m_v, 0);
    m_linear.assign(size_t(m_h) * m_v, 0);
    m_history.assign(m_h, 0);
    m_open.clear();
    m_open.reserve(kNodeLimit);
    m_expand.clear();
    return true;
}

void CFoTracker::Free()
{
    m_ring.clear();
    m_linear.clear();
    m_history.clear();
    m_open.clear();
    m_open.shrink_to_fit();
    m_expand.clear();
    m_h = m_v = 0;
}

void CFoTracker::Track(std::span<const int32_t> candidates)
{
    if (m_ring.empty())
        return;
    const int H = m_h;
    const int V = m_v;
    const int row = static_cast<int>(m_counter % uint32_t(H));
    for (int j = 0; j < V; ++j)
        m_ring[size_t(row) * V + j] = j < int(candidates.size()) ? candidates[j] : 0;
    ++m_counter;
    m_expand.clear();

    // Oldest frame first.
    for (int i = 0; i < H; ++i) {
        const int src = static_cast<int>((uint32_t(i) + m_counter) % uint32_t(H));
        std::copy_n(&m_ring[size_t(src) * V], V, &m_linear[size_t(i) * V]);
    }

    m_open.clear();
    for (int j = 0; j < V; ++j)
        m_open.push_back({m_linear[j], 0, 0, 0});

    // Open nodes are kept sorted by cost (compared unsigned) after the current one; equal costs
    // keep their order of creation, so the search is reproducible.
    auto byCost = [](const EXPANDITEM& a, const EXPANDITEM& b) {
        return uint32_t(a.cost) < uint32_t(b.cost);
    };
    size_t current = 0;
    int deepest = 0; // deepest level of any node created so far
    while (m_open[current].level + 1 < H) {
        const EXPANDITEM node = m_open[current];
        m_expand.push_back(node);
        const int parent = static_cast<int>(m_expand.size()) - 1;
        // Expanding above the deepest level costs extra, which drives the search towards the newest frame.
        int cost = node.cost + (deepest - node.level) * H * 10;
        const size_t firstChild = m_open.size();
        const int32_t* next = &m_linear[size_t(node.level + 1) * V];
        for (int j = 0; j < V; ++j) {
            cost += std::abs(next[j] - node.Fo);
            m_open.push_back({next[j], node.level + 1, parent, cost});
        }
        const size_t after = m_open.size() - (current + 1);
        if (after == 0 || current + 1 + after >= size_t(kNodeLimit))
            return; // node limit: the history keeps its previous contents
        std::stable_sort(m_open.begin() + firstChild, m_open.end(), byCost);
        std::inplace_merge(m_open.begin() + current + 1, m_open.begin() + firstChild, m_open.end(), byCost);
        deepest = std::max(deepest, node.level + 1);
        ++current;
    }

    // Walk back from the parent of the node that reached the newest level; that parent's level and
    // the newest are not written.
    int index = m_open[current].parent;
    if (index < 0 || index >= int(m_expand.size()))
        return;
    for (;;) {
        index = m_expand[index].parent;
        if (index < 0 || index >= int(m_expand.size()))
            break;
        const EXPANDITEM& item = m_expand[index];
        if (item.level >= 0 && item.level < H)
            m_history[item.level] = item.Fo;
        if (index == 0)
            break;
    }
}

int CFoTracker::TrackedFZero()
{
    if (m_history.empty())
        return 0;
    const int H = m_h;
    int32_t* h = m_history.data();
    const int t = std::min(m_turbulence, H);
    const int s = (H - t) / 2;
    uint32_t variation = 0;
    for (int k = s; k <= s + t - 2; ++k)
        variation += static_cast<uint32_t>(std::abs(h[k] - h[k + 1]));
    if (variation / static_cast<uint32_t>(std::max(t, 1)) > 50)
        std::fill(m_history.begin(), m_history.end(), 0);
    // The frame just after the variation window; with a window as long as the history the last
    // frame is taken, so the test never reads past the history.
    const int after = std::min(s + t, H - 1);
    if (h[s] == 0 && h[after] == 0)
        std::fill(m_history.begin(), m_history.end(), 0);

    const int m = std::max(0, std::min(m_median2, H / 2 - 1));
    const int c = H / 2;
    uint32_t* p = reinterpret_cast<uint32_t*>(h + c - m);
    std::sort(p, p + 2 * m + 1);
    return WeightedMedian(p, m);
}

// ---------------------------------------------------------------------------------------------
// Least-jump path over candidate curves

int SelectFZeroPath(int step, int count, double frameMs, unsigned minVoicedMs, int* grid, int* out,
                    int reward)
{
    if (step <= 0 || count <= 0 || !grid || !out)
        return 0;
    const int n = step * count;
    std::vector<int> P(n, 0);
    std::vector<int> pred(n, 0);
    // Each cell takes the earlier voiced cell of least cost (at most 0; the latest of equal ones) as
    // its predecessor, or keeps the previous cell's when none costs 0 or less. A cell's cost is at
    // least its P, so the earlier cells are searched from the latest back, and the search stops
    // where the lowest P of all cells before cannot beat the cost found: the same choice as a
    // search through every earlier cell, mostly after a few cells.
    std::vector<int> voiced, lowestBefore;
    voiced.reserve(size_t(n));
    lowestBefore.reserve(size_t(n));
    int lastPred = 0;
    for (int j = 0; j < n; ++j) {
        const int v = grid[j];
        if (v <= 0)
            continue;
        int best = 0;
        bool found = false;
        for (size_t t = voiced.size(); t-- > 0;) {
            if (found ? lowestBefore[t] >= best : lowestBefore[t] > 0)
                break;
            const int k = voiced[t];
            const int cost = std::abs((v - grid[k]) * 10 / (j - k + 1)) + P[k];
            if (found ? cost < best : cost <= best) {
                best = cost;
                lastPred = k;
                found = true;
            }
        }
        P[j] = best - reward;
        if (P[j] >= 0)
            return 1;
        pred[j] = lastPred;
        lowestBefore.push_back(voiced.empty() ? P[j] : std::min(lowestBefore.back(), P[j]));
        voiced.push_back(j);
    }
    int end = 0;
    for (int j = 0; j < n; ++j)
        if (P[j] <= P[end])
            end = j;
    std::vector<char> onPath(n, 0);
    int cell = end;
    onPath[cell] = 1;
    while (cell > 0 && pred[cell] < cell) {
        cell = pred[cell];
        onPath[cell] = 1;
    }
    for (int j = 0; j < n; ++j)
        if (!onPath[j])
            grid[j] = 0;

    for (int j = 1; j <= count - 2; ++j) {
        const int a = grid[j * step - 1];
        const int b = grid[j * step];
        const int e = grid[j * step + 1];
        out[j] = (a > 0 && b > 0 && e > 0) ? (a + 2 * b + e) / 4 : b;
    }

    int h = 0;
    for (int k = 0; k <= count - 2; ++k) {
        if (out[k] == 0)
            h = k;
        if (out[k] > 0 && out[k + 1] == 0) {
            if (static_cast<long long>((k - h) * frameMs) < static_cast<long long>(minVoicedMs) && h + 1 < k)
                for (int t = h + 1; t <= k; ++t)
                    out[t] = 0;
        }
    }
    return 1;
}
