/*
 * Turns annotation objects into pixel positions over a shown sample range, and turns a client
 * point back into the object under it. Samples become columns through ItemColumn, values become
 * rows through SegmentValueRow, and PlaceSegmentItem joins the two for a segment's end points.
 * HitTestSegmentItem works on such placed points and takes the result of HitTestSegmentationMark
 * as its mark index, so the marks are tested first. The functions keep no state between calls. An
 * empty or reversed range is answered before any division by its length.
 */
#include "display/annotation_overlays.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "display/spectrogram_rows.h"

bool HighlightBandColumns(const HIGHLIGHT& h, uint32_t first, uint32_t last, int curveWidth, int& x1, int& x2)
{
    if (!h.BackgroundOn || last <= first)
        return false;
    // The indices are compared as unsigned 32-bit positions, the type of the range limits.
    const uint32_t start = uint32_t(h.StartIndex), end = uint32_t(h.EndIndex);
    // A band that ends before the range or starts after it is not shown; one that covers the whole
    // range fills it.
    if (end < first || start > last)
        return false;
    const double span = double(last) - first;
    // For the range 1000..5000 on 800 columns, a highlight from 2000 to 3000 gives x1 = 200 and x2
    // = 400. Ends outside the range are pinned to 0 or curveWidth.
    x1 = start < first ? 0 : int(double(curveWidth) * (double(start) - first) / span);
    x2 = end > last ? curveWidth : int(double(curveWidth) * (double(end) - first) / span);
    // Fails when the highlight's end lies before its start; equal columns still count as a band.
    return x2 >= x1;
}

int ItemColumn(const PaneGeometry& g, uint32_t first, uint32_t last, int64_t sample)
{
    if (last <= first)
        return 0;
    // The product is taken in 64 bits because sample distance times width can exceed 32 bits. A
    // sample before `first` gives a negative column, which lets a line enter from outside the
    // shown part.
    const int x = int((sample - int64_t(first)) * g.CurveWidth / (int64_t(last) - int64_t(first)));
    return g.RightToLeft ? g.CurveWidth - x : x;
}

int SegmentValueRow(const ValueAxes& axes, const CAnalysisPaneSettings& s, int type, int value)
{
    const int ch = axes.CurveHeight;
    const int yF = axes.FZeroBaseline();
    // Absolute time and pauses: the value in the Fo scale's units.
    auto foUnits = [&] {
        const double top = axes.FZeroTop();
        // Scales against the row of the Fo baseline: a value equal to `top` lands on row 0 and
        // half of it on yF / 2. A scale without a positive top puts everything on the baseline.
        return top > 0 ? yF - int(std::trunc(value * double(yF) / top)) : yF;
    };
    // Zero and negative values rest on the baseline and never reach FZeroToY.
    if (type == SEGMENT_FZERO || (type >= SEGMENT_CONTOUR0 && type <= SEGMENT_LAST_CONTOUR))
        return value <= 0 ? yF : FZeroToY(axes, double(value));
    switch (type) {
    case SEGMENT_FZERO_REL:
        return s.ScaleSemitone ? 0 : foUnits();
    case SEGMENT_INTENSITY:
        // With a height of 400, position 100 and size 30, the zero row is 400 * 85 / 100 = 340 and
        // the full size is 120 rows, so 40 dB lands on 340 - 60 = 280.
        return ch * (s.IntensityPosition - s.IntensitySize / 2) / 100 -
               value * (ch * s.IntensitySize / 100) / 80;
    case SEGMENT_TIME:
        return ch * s.WavePosition / 100 - value * (ch * s.WaveSize / 100) / 80;
    case SEGMENT_TIME_ABS:
    case SEGMENT_PAUSE:
        return foUnits();
    case SEGMENT_FORMANT1:
    case SEGMENT_FORMANT1 + 1:
    case SEGMENT_FORMANT1 + 2:
    case SEGMENT_FORMANT1 + 3: {
        // BandFrequencyRow wants a pane geometry, so one is built with the curve height as client
        // height and the other fields at their defaults.
        PaneGeometry g;
        g.CurveHeight = ch;
        g.ClientHeight = ch;
        return BandFrequencyRow(g, s, axes.SampleRate, value);
    }
    default:
        return 0;
    }
}

SegmentItemPlace PlaceSegmentItem(const PaneGeometry& g, const ValueAxes& axes, uint32_t first, uint32_t last,
                                  const SEGMENTITEM& item)
{
    SegmentItemPlace p;
    if (last <= first)
        return p;
    p.x1 = ItemColumn(g, first, last, uint32_t(item.StartSampleIndex));
    p.x2 = ItemColumn(g, first, last, uint32_t(item.EndSampleIndex));
    p.y1 = SegmentValueRow(axes, *axes.settings, item.Type, item.StartValue);
    p.y2 = SegmentValueRow(axes, *axes.settings, item.Type, item.EndValue);
    return p;
}

bool SegmentItemShown(const std::vector<SEGMENTITEM>& items, size_t i, uint32_t first, uint32_t last,
                      bool hideAnnotation, bool synthesisActive)
{
    if (i >= items.size())
        return false;
    const SEGMENTITEM& s = items[i];
    // Both comparisons are strict, so an item that only touches the range at one of its ends is
    // left out.
    if (!(uint32_t(s.StartSampleIndex) < last && uint32_t(s.EndSampleIndex) > first))
        return false;
    if (hideAnnotation && s.Type >= SEGMENT_CONTOUR0 && s.Type <= SEGMENT_LAST_CONTOUR)
        return false;
    // Values 120-130, 130-140, 140-150 hide the middle item. The first and last items of the list
    // lack a neighbour and are never dropped here; the index checks also keep both accesses in
    // bounds.
    if (s.Type != SEGMENT_TIME_ABS && i > 0 && i + 1 < items.size() && !synthesisActive &&
        items[i - 1].EndValue == s.StartValue && s.EndValue == items[i + 1].StartValue)
        return false;
    return true;
}

COLORREF SegmentItemPenColour(const SEGMENTITEM& item)
{
    // Depths outside 0..60 are clamped first. A depth of 30 gives w = 127, which turns a channel
    // of 0x80 into 63.
    const int w = std::clamp(item.Deep, 0, 60) * 255 / 60;
    const auto scale = [w](COLORREF c, int shift) {
        return COLORREF(((c >> shift) & 0xFF) * w / 255) << shift;
    };
    return scale(item.Color, 0) | scale(item.Color, 8) | scale(item.Color, 16);
}

TextItemAnchor PlaceTextItem(const PaneGeometry& g, const CAnalysisPaneSettings& s, uint32_t first,
                             uint32_t last, const TEXTITEM& item)
{
    TextItemAnchor a;
    if (last <= first)
        return a;
    a.x = ItemColumn(g, first, last, uint32_t(item.SampleIndex));
    // In a mirrored display the text moves left by three quarters of its own width.
    if (g.RightToLeft)
        a.x -= (item.Rect.right - item.Rect.left) * 3 / 4;
    // With a height of 400, FZeroPosition 100 and FZeroSize 10, an Fo item at Position 100 gets
    // 400 - 99 = 301. Other curve types keep y at 0.
    if (item.CurveType == TEXTCURVE_SCREEN)
        a.y = g.CurveHeight * item.Position / 100;
    else if (item.CurveType == TEXTCURVE_FZERO)
        a.y = s.FZeroPosition * g.CurveHeight / 100 - (1000 - s.FZeroSize) * item.Position / 1000;
    return a;
}

bool TextItemShown(const TEXTITEM& item, uint32_t first, uint32_t last, int shownChannel, int channels)
{
    if (item.Erased)
        return false;
    if (channels >= 2 && item.StereoSide != shownChannel)
        return false;
    const uint32_t sample = uint32_t(item.SampleIndex);
    // The end is exclusive, so an item on the border of two adjoining ranges shows in just one of
    // them.
    return first <= sample && sample < last;
}

double TextItemFontScale(int clientHeight, int referenceHeight)
{
    if (referenceHeight <= 0 || clientHeight <= 0)
        return 1.0;
    // Equal heights give 1.5; half the reference height gives 0.75, which the second step raises
    // to 1.125.
    double f = double(clientHeight) / referenceHeight * 1.5;
    if (f < 1.0)
        f *= 1.5;
    return f;
}

int BandFrequencyRow(const PaneGeometry& g, const CAnalysisPaneSettings& s, uint32_t sampleRate, int hz)
{
    const SpectroBand band = ComputeSpectroBand(s.Size, s.Position, g.CurveHeight, g.CurveBottom(), false);
    const int64_t nyquist = sampleRate / 2;
    // The span is in percent times Hz, which is why the row formula multiplies by 100. At 16000
    // samples per second and 0..100 percent it is 800000, so 2000 Hz on a band 320 rows high lies
    // 80 rows above the bottom. Frequencies outside the range are not clamped and fall outside the
    // band.
    const int64_t span = int64_t(s.SpectroFMax - s.SpectroFMin) * nyquist;
    if (band.height <= 0 || span <= 0)
        return band.bottom;
    const int64_t fmin = int64_t(s.SpectroFMin) * nyquist / 100;
    return band.bottom - int((int64_t(hz) - fmin) * band.height * 100 / span);
}

const HIGHLIGHT* HighlightAt(const std::vector<HIGHLIGHT>* highlights, uint32_t sample, int set, bool stereo)
{
    if (!highlights)
        return nullptr;
    // Walks backwards so that the later of two overlapping highlights wins; both ends of a span
    // are inclusive. The pointer refers into the caller's vector and is valid only while that
    // vector is unchanged.
    for (auto h = highlights->rbegin(); h != highlights->rend(); ++h)
        if (uint32_t(h->StartIndex) <= sample && sample <= uint32_t(h->EndIndex) &&
            (!stereo || h->StereoSide == set))
            return &*h;
    return nullptr;
}

bool HighlightDotsSet(const HIGHLIGHT& highlight, int set)
{
    return highlight.DottedOn && (highlight.StereoSide == 0 || set == 1);
}

SegmentHit HitTestSegmentItem(int x, int y, const std::vector<SEGMENTITEM>& items,
                              const std::vector<PlacedSegmentItem>& placed, int markIndex)
{
    SegmentHit hit;
    if (markIndex >= 0)
        return {SEGMENT_HIT_MARK, markIndex, markIndex};
    // Only p.index is used, not p.list, so `placed` has to describe `items` and no other list.
    for (const PlacedSegmentItem& p : placed) {
        if (p.index >= items.size())
            continue;
        const SEGMENTITEM& item = items[p.index];
        const int i = int(p.index);
        const auto [x1, y1, x2, y2] = p.place;
        if (x < std::min(x1, x2) - 10 || x > std::max(x1, x2) + 10 || y < std::min(y1, y2) - 10 ||
            y > std::max(y1, y2) + 10)
            continue;
        if (item.Type == SEGMENT_TIME_ABS)
            return {SEGMENT_HIT_DURATION, i, i};
        const double d1 = std::hypot(double(x - x1), double(y - y1));
        const double d2 = std::hypot(double(x - x2), double(y - y2));
        if (d1 <= 9) {
            if (item.Start)
                return {SEGMENT_HIT_GROUP_START, -1, i};
            // Clicking where item 0 ends and item 1 starts first stores the end of item 0, then
            // returns the junction {0, 1} here. Without a stored end, the start of a linked item
            // is no hit.
            if (hit.first >= 0)
                return {SEGMENT_HIT_JUNCTION, hit.first, i};
            continue;
        }
        if (int(d2) <= 9) {
            // The first end found is kept but not returned yet, because a later item may still
            // replace it with a junction, a body or a duration.
            if (hit.first < 0 && hit.second < 0)
                hit = {SEGMENT_HIT_END, i, -1};
            continue;
        }
        if (x1 == x2) {
            if (std::abs(x - x1) < 10 && y > std::min(y1, y2) && y < std::max(y1, y2)) {
                const bool last = p.index + 1 >= items.size() || items[p.index + 1].Start;
                return last ? SegmentHit{SEGMENT_HIT_END, i, -1} : SegmentHit{SEGMENT_HIT_JUNCTION, i, i + 1};
            }
            continue;
        }
        double off = 0;
        // The distance is measured along y for flat lines and along x for steep ones, so the
        // divisor is the larger extent and never zero. For a line from (0, 0) to (100, 50), the
        // point (40, 26) is 26 - 20 = 6 off and hits.
        if (std::abs(y1 - y2) < std::abs(x1 - x2))
            off = y - (y1 + double(y2 - y1) * (x - x1) / double(x2 - x1));
        else
            off = x - (x1 + double(x2 - x1) * (y - y1) / double(y2 - y1));
        if (std::abs(off) < 10 && item.Type != SEGMENT_PAUSE)
            return {SEGMENT_HIT_BODY, i, i};
    }
    return hit;
}

int HitTestSegmentationMark(const PaneGeometry& g, int x, const std::vector<int32_t>& markSamples)
{
    if (g.ShownEnd <= g.ShownBegin)
        return -1;
    const int64_t span = int64_t(g.ShownEnd) - g.ShownBegin;
    // The first mark in list order within reach is returned, even if a later one is nearer.
    for (size_t i = 0; i < markSamples.size(); ++i) {
        int64_t c = (int64_t(markSamples[i]) - g.ShownBegin) * g.CurveWidth / span;
        // The column the mark is drawn at: mirrored in a right-to-left display.
        if (g.RightToLeft)
            c = g.CurveWidth - c;
        if (std::abs(g.ScrollOffset + x - c - g.LeftMargin) < 10)
            return int(i);
    }
    return -1;
}
