/*
 * Turns the per-frame targets of a resynthesis into client-coordinate shapes and paints them. The
 * geometry step walks the frames from curves.begin to curves.end once, filling polylines for Fo,
 * intensity and rate and rectangles for pauses, without touching a painter. The drawing step calls
 * it, gives up when all the lists are empty, and otherwise strokes and fills the result, clipped
 * to the curve area.
 */
#include "display/ui/render_synthesis_curves.h"

#include <QPainter>

#include "annotation/segment_item.h"
#include "display/ui/render_overlays.h"

namespace {
// The band of the pauses: this many pixels above the bottom of the curve area.
constexpr int kPauseBand = 5;

// Adds point p to the run in lines, starting a new run when the previous point broke it.
void Extend(std::vector<QPolygon>& lines, bool& open, const QPoint& p)
{
    // Each curve has its own flag, held by the caller. Clearing it is enough to break the line,
    // since the next point then opens a fresh polygon.
    if (!open)
        lines.emplace_back();
    lines.back() << p;
    open = true;
}

// Drops the runs of a single point (nothing to join).
void DropSingles(std::vector<QPolygon>& lines)
{
    std::erase_if(lines, [](const QPolygon& p) { return p.size() < 2; });
}
} // namespace

SynthesisCurveLines SynthesisCurveGeometry(const PanePaintContext& c, const SYNTHESISCURVES& curves)
{
    SynthesisCurveLines out;
    if (curves.Empty() || !c.geometry || !c.settings)
        return out;
    const PaneGeometry& g = *c.geometry;
    const ValueAxes axes = c.Axes(0);
    const int intensityBaseline = c.settings->IntensityPosition * g.CurveHeight / 100;
    const uint32_t step = curves.frameStep;
    bool foOpen = false, intensityOpen = false, rateOpen = false, rateChanged = false;
    std::vector<QPolygon> rate;
    const size_t first = curves.begin / step;
    // The frame holding curves.end is included, hence the + 1, capped at the stored count. With a
    // step of 80 and a range of 200 to 400, k runs from 2 to 5.
    const size_t last = std::min<size_t>(curves.frames.size(), size_t(curves.end / step) + 1);
    for (size_t k = first; k < last; ++k) {
        const uint64_t centre = uint64_t(k) * step + step / 2;
        // A frame is plotted at its middle: frame 3 at a step of 80 gives sample 280. The sum is
        // 64-bit, so a centre too large for a sample position counts as off screen instead of
        // wrapping round.
        const int x = centre <= UINT32_MAX ? SampleToClientX(g, uint32_t(centre)) : -1;
        if (x < 0) {
            foOpen = intensityOpen = rateOpen = false;
            continue;
        }
        // A frame the grains stepped over joins its neighbours.
        if (!curves.Written(k))
            continue;
        const FRAMETARGETS& t = curves.frames[k];
        if (t.nTargetFZero > 0)
            Extend(out.fo, foOpen, QPoint(x, FZeroToY(axes, t.nTargetFZero)));
        else
            foOpen = false;
        Extend(out.intensity, intensityOpen, QPoint(x, intensityBaseline - IntensityHeight(axes, t.nTargetIntensity)));
        if (t.nLocalRate > 0) {
            // The stored rate is in tenths of a percent: 1000 is plotted at 100, the normal speed.
            Extend(rate, rateOpen, QPoint(x, FZeroToY(axes, t.nLocalRate / 10.0)));
            rateChanged = rateChanged || t.nLocalRate != 1000;
        } else {
            rateOpen = false;
        }
        if (t.nPauseDuration > 0) {
            const int next = SampleToClientX(g, uint32_t(std::min<uint64_t>(centre + step, UINT32_MAX)));
            // Where the next centre falls on the same column or off screen, the pause still gets
            // one column. QRect takes inclusive corners, so right - 1 lets neighbouring pauses
            // abut without overlapping.
            const int right = next > x ? next : x + 1;
            out.pauses.emplace_back(QPoint(x, g.CurveBottom() - kPauseBand), QPoint(right - 1, g.CurveBottom() - 1));
        }
    }
    DropSingles(out.fo);
    DropSingles(out.intensity);
    DropSingles(rate);
    if (rateChanged)
        out.rate = std::move(rate);
    return out;
}

void DrawSynthesisCurves(QPainter& painter, const PanePaintContext& c, const SYNTHESISCURVES& curves,
                         const std::array<COLORREF, kSynthesisSegmentTypes>& colours)
{
    const SynthesisCurveLines lines = SynthesisCurveGeometry(c, curves);
    // Missing geometry or settings also give empty lists, so this return protects the dereference
    // below.
    if (lines.fo.empty() && lines.intensity.empty() && lines.rate.empty() && lines.pauses.empty())
        return;
    const PaneGeometry& g = *c.geometry;
    painter.save();
    painter.setClipRect(QRect(g.LeftMargin, g.CurveTop(), g.CurveWidth, std::max(0, g.CurveBottom() - g.CurveTop())));
    painter.setRenderHint(QPainter::Antialiasing, false);
    const auto draw = [&](const std::vector<QPolygon>& polylines, int type, int width) {
        painter.setPen(QPen(c.CurvePen(colours[size_t(type)]), width));
        for (const QPolygon& p : polylines)
            painter.drawPolyline(p);
    };
    // Later shapes cover earlier ones, so Fo lies over rate and intensity.
    draw(lines.intensity, SEGMENT_INTENSITY, 1);
    draw(lines.rate, SEGMENT_TIME, 1);
    draw(lines.fo, SEGMENT_FZERO, 2);
    for (const QRect& r : lines.pauses)
        painter.fillRect(r, c.CurvePen(colours[SEGMENT_PAUSE]));
    painter.restore();
}
