#include "eeg/head_map.h"

#include <algorithm>
#include <cmath>

#include "analysis/transforms.h"
#include "display/spectrogram_colors.h"

namespace eeg {
namespace {

bool FrameFits(size_t blockSize, int rows, int start, size_t n)
{
    return start >= 0 && rows >= 0 && size_t(rows) <= blockSize && size_t(rows) >= n &&
           size_t(start) <= size_t(rows) - n;
}

} // namespace

std::vector<double> EegLogSpectrum(const std::vector<double>& block, int start,
                                   const std::vector<double>& window, double scale)
{
    const size_t n = window.size();
    if (n < 4 || (n & (n - 1)) != 0 || !FrameFits(block.size(), int(block.size()), start, n))
        return {};
    std::vector<double> frame(n);
    for (size_t j = 0; j < n; ++j)
        frame[j] = window[j] * scale * block[size_t(start) + j];
    RealFftInPlace(int(n), frame.data());
    const double norm = double(n) * double(n);
    std::vector<double> levels(n / 2);
    for (size_t k = 0; k < n / 2; ++k) {
        const double re = frame[k];
        const double im = k == 0 ? 0.0 : frame[n - k];
        levels[k] = std::log10(std::max(std::sqrt(re * re + im * im) / norm, kLevelFloor));
    }
    return levels;
}

int EegChannelLevelAt(const std::vector<double>& channel, int rows, int start, int frequency, int rate,
                      const std::vector<double>& window)
{
    const int half = rate / 2;
    const size_t n = window.size();
    if (half <= 0 || frequency > half || frequency < 0 || !FrameFits(channel.size(), rows, start, n))
        return 0;
    const std::vector<double> levels = EegLogSpectrum(channel, start, window, 400.0);
    const long long bin = (long long)frequency * (long long)n / (2LL * half);
    if (levels.empty() || bin < 0 || size_t(bin) >= levels.size())
        return 0;
    return int(200.0 * levels[size_t(bin)]);
}

bool EegSpectralSimilarity(const std::vector<double>& reference,
                           const std::vector<std::vector<double>>& channels, int rows, int start,
                           const std::vector<double>& window, std::vector<int>& values)
{
    if (!FrameFits(reference.size(), rows, start, window.size()))
        return false;
    const std::vector<double> r = EegLogSpectrum(reference, start, window, 1.0);
    if (r.empty())
        return false;
    values.resize(std::max(values.size(), channels.size()));
    for (size_t i = 0; i < channels.size(); ++i) {
        const std::vector<double> q = EegLogSpectrum(channels[i], start, window, 1.0);
        double sum = 0;
        for (size_t k = 0; k < q.size(); ++k)
            sum += r[k] * q[k];
        values[i] = int(sum / 50.0);
    }
    return true;
}

void SpreadSimilarityValues(std::vector<int>& values, size_t count)
{
    count = std::min(count, values.size());
    if (count == 0)
        return;
    const auto [low, high] = std::minmax_element(values.begin(), values.begin() + std::ptrdiff_t(count));
    const long long lowest = *low, range = (long long)*high - lowest;
    for (size_t i = 0; i < count; ++i)
        values[i] = range == 0 ? kSimilarityTop : int((values[i] - lowest) * kSimilarityTop / range);
}

void FitCorrelationToColours(std::vector<int>& values)
{
    for (int& v : values)
        if (v > 0)
            v = int((long long)v * kSimilarityTop / 255);
}

void EegComponentCorrelation(const std::vector<double>& reference,
                             const std::vector<std::vector<double>>& channels, int rows,
                             std::vector<int>& values)
{
    values.assign(channels.size(), 0);
    double largest = 0;
    std::vector<double> sums(channels.size(), 0.0);
    for (size_t i = 0; i < channels.size(); ++i) {
        const size_t count = std::min({size_t(std::max(rows, 0)), reference.size(), channels[i].size()});
        double sum = 0;
        for (size_t s = 0; s < count; ++s)
            sum += reference[s] * channels[i][s];
        sums[i] = std::trunc(sum);
        largest = std::max(largest, sums[i]);
    }
    for (size_t i = 0; i < channels.size(); ++i) {
        const double v = largest > 0 ? std::trunc(sums[i] * 255.0 / largest) : sums[i];
        values[i] = int(std::clamp(v, -2147483648.0, 2147483647.0));
    }
}

HeadPoint HeadLayout::Pixel(double unitX, double unitY) const
{
    return {left + int(unitX * kHeadPixelsPerUnitX * scale), top + int(unitY * kHeadPixelsPerUnitY * scale)};
}

int HeadLayout::Width(double units) const
{
    return std::max(1, int(units * kHeadPixelsPerUnitX * scale));
}

int HeadLayout::Height(double units) const
{
    return std::max(1, int(units * kHeadPixelsPerUnitY * scale));
}

HeadLayout HeadLayoutFor(int width, int height)
{
    const double wide = kHeadUnitsWide * kHeadPixelsPerUnitX, high = kHeadUnitsHigh * kHeadPixelsPerUnitY;
    HeadLayout layout;
    layout.scale = std::max(0.0, std::min(width / wide, height / high));
    layout.left = std::max(0, int((width - wide * layout.scale) / 2));
    layout.top = std::max(0, int((height - high * layout.scale) / 2));
    return layout;
}

bool HeadEllipse::Contains(int x, int y) const
{
    const double a = (right - left) / 2.0, b = (bottom - top) / 2.0;
    if (a <= 0 || b <= 0)
        return false;
    const double dx = (x - (left + right) / 2.0) / a, dy = (y - (top + bottom) / 2.0) / b;
    return dx * dx + dy * dy <= 1.0;
}

std::vector<int> NearestSiteCells(const std::vector<HeadPoint>& sites, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    std::vector<int> cells(size_t(width) * size_t(height), -1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            long long best = -1;
            int owner = -1;
            for (size_t i = 0; i < sites.size(); ++i) {
                const long long dx = x - sites[i].x, dy = y - sites[i].y;
                const long long d = dx * dx + dy * dy;
                if (best < 0 || d < best) {
                    best = d;
                    owner = int(i);
                }
            }
            cells[size_t(y) * size_t(width) + size_t(x)] = owner;
        }
    return cells;
}

std::vector<uint32_t> ComposeHeadMap(const std::vector<int>& cells, int width, int height,
                                     const std::vector<HeadPoint>& sites, const std::vector<bool>& checked,
                                     const std::vector<int>& values, int count, const HeadEllipse& outline)
{
    if (width <= 0 || height <= 0 || cells.size() != size_t(width) * size_t(height))
        return {};
    // The colour of each site's cell, or nothing for a cell left white.
    std::vector<int> rank(sites.size(), -1);
    int k = 0;
    for (size_t i = 0; i < sites.size() && i < checked.size() && k < count; ++i)
        if (checked[i])
            rank[i] = k++;
    std::vector<uint32_t> picture(cells.size(), 0xFFFFFF);
    const auto at = [&](int x, int y) { return size_t(y) * size_t(width) + size_t(x); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int owner = cells[at(x, y)];
            const bool inside = outline.Contains(x, y);
            const bool line =
                (x + 1 < width && (cells[at(x + 1, y)] != owner || outline.Contains(x + 1, y) != inside)) ||
                (y + 1 < height && (cells[at(x, y + 1)] != owner || outline.Contains(x, y + 1) != inside));
            if (line) {
                picture[at(x, y)] = kHeadMapLine;
                continue;
            }
            if (owner < 0 || size_t(owner) >= sites.size() || rank[size_t(owner)] < 0)
                continue;
            const HeadPoint centre = sites[size_t(owner)];
            if (outline.Contains(centre.x, centre.y) != inside)
                continue;
            const size_t r = size_t(rank[size_t(owner)]);
            picture[at(x, y)] = GetSpectroPaletteColor(std::clamp(r < values.size() ? values[r] : 0, 0, 255));
        }
    return picture;
}

} // namespace eeg
