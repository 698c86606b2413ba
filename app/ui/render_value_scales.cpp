#include "app/ui/render_value_scales.h"

#include <cstdlib>
#include <functional>

#include <QFontMetrics>

#include <QPainter>

#include "app/ui/render_grid.h"

std::vector<ScaleTick> ChannelOwnScale(const PanePaintContext& c, int n, int& top, int& bottom)
{
    const CAnalysisPaneSettings& s = *c.settings;
    if (!c.channels || !s.IntensityOn || !s.ScaleIntensity || !c.channels->Drawn(s, n) ||
        !s.SubglottalScaleOn[n])
        return {};
    std::vector<ScaleTick> ticks =
        ChannelScaleTicks(c.channels->channel[n], s, n, c.geometry->CurveHeight, top, bottom);
    // An erased scale keeps the rows of its band.
    if (c.channelScalesErased >> n & 1)
        ticks.clear();
    return ticks;
}

ValueScaleSet ComputeValueScales(const PanePaintContext& c, int foMethod)
{
    const CAnalysisPaneSettings& s = *c.settings;
    ValueScaleSet v;
    const ValueAxes axes = c.Axes(0);
    const bool fo = s.FZeroOn || s.FZero2On;
    const bool intensity = s.IntensityOn || s.Intensity2On;
    int zoneTop = -1, zoneBottom = -1;
    if (intensity && s.ScaleIntensity) {
        v.intensity = IntensityScaleTicks(axes);
        IntensityLabelZone(axes, zoneTop, zoneBottom);
    }
    if (fo && s.ScaleFZero) {
        CAnalysisPaneSettings linear = s;
        linear.ScaleSemitone = 0;
        const ValueAxes hz{&linear, axes.CurveHeight, axes.FZeroMax, axes.SampleRate, 0};
        v.fzero = FZeroScaleTicks(hz, zoneTop, zoneBottom);
    }
    if (fo && s.ScaleSemitone)
        v.semitone = SemitoneScaleTicks(axes);
    // The frequency scale belongs to the spectrogram: with the spectrogram off (its page's Off, or
    // the Harmonic selection tab left) the switch stays set but nothing of it is drawn.
    if (s.ScaleSpectro && s.SpectroMode != 0)
        v.spectro = SpectroScaleTicks(axes, c.geometry->ClientHeight, c.geometry->BottomBand);
    v.fzeroColour =
        (foMethod >= 1 && foMethod <= 5) ? FZeroMethodColor(s, 0, foMethod, s.FZeroColor) : s.FZeroColor;
    v.intensityColour = s.IntensityColor;
    if (c.channels && s.IntensityOn && s.ScaleIntensity && c.channels->AnyDrawn(s)) {
        for (int n = 0; n < ExtraChannelSet::kChannels; ++n)
            v.channel[n] = ChannelOwnScale(c, n, v.channelBandTop[n], v.channelBandBottom[n]);
        // The Fo scale leaves the channels' label bands to them.
        std::erase_if(v.fzero, [&](const ScaleTick& t) {
            for (int n = 0; n < ExtraChannelSet::kChannels; ++n)
                if (!v.channel[n].empty() && t.pos > v.channelBandTop[n] && t.pos < v.channelBandBottom[n])
                    return true;
            return false;
        });
    }
    return v;
}

std::vector<ScaleTick> SpectroLabelsBesideFo(const std::vector<ScaleTick>& spectro,
                                             const std::vector<ScaleTick>& fzero, int marginWidth,
                                             const std::function<int(const QString&)>& textWidth)
{
    // Labels are 10-pixel text centred on their rows: two on rows nearer than a line share pixels
    // when their texts meet, the frequency written from the left edge, the Fo value to the right one.
    constexpr int kLine = 12;
    std::vector<ScaleTick> kept;
    for (const ScaleTick& t : spectro) {
        const int right = textWidth(t.label);
        bool clear = true;
        for (const ScaleTick& f : fzero)
            if (std::abs(f.pos - t.pos) < kLine &&
                right > marginWidth - textWidth(f.label + QLatin1Char(' ')))
                clear = false;
        // The Fo scale's unit sits at the top of the margin.
        if (std::abs(t.pos - (kScrollBand + 12)) < kLine &&
            right > marginWidth - textWidth(QStringLiteral("Hz ")))
            clear = false;
        if (clear)
            kept.push_back(t);
    }
    return kept;
}

bool LabelClearsUnitRow(int tickRow, int unitRow)
{
    // Both texts are drawn centred in 24-pixel boxes at the margin's 10-pixel font, whose lines
    // are about 12 pixels high: their centres must be one line apart.
    constexpr int kLine = 12;
    return std::abs(tickRow - (unitRow + 12)) >= kLine;
}

namespace {
void Labels(QPainter& p, const std::vector<ScaleTick>& ticks, const QColor& colour, int left, int width,
            const QString& unit, int unitRow)
{
    if (ticks.empty())
        return;
    p.setPen(colour);
    for (const ScaleTick& t : ticks) {
        // A label that would print over the unit's caption is left out; its grid line stays.
        if (!unit.isEmpty() && !LabelClearsUnitRow(t.pos, unitRow))
            continue;
        p.drawText(QRect(left, t.pos - 12, width, 24), Qt::AlignRight | Qt::AlignVCenter,
                   t.label + QLatin1Char(' '));
    }
    if (!unit.isEmpty())
        p.drawText(QRect(left, unitRow, width, 24), Qt::AlignRight | Qt::AlignVCenter,
                   unit + QLatin1Char(' '));
}

// Colours too light to read on the margin face are darkened.
QColor Readable(COLORREF c)
{
    QColor q = ColorRefToQColor(c);
    return q.lightness() > 160 ? q.darker(170) : q;
}
} // namespace

void DrawValueScaleLabels(QPainter& p, const PanePaintContext& c, const ValueScaleSet& v)
{
    const PaneGeometry& g = *c.geometry;
    if (!c.settings->Grid)
        return;
    p.fillRect(QRect(0, 0, g.LeftMargin, g.ClientHeight), MarginFaceColor());
    if (c.settings->HideScales)
        return;
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    // With both Fo scales the semitones go in the left half, the hertz in the right.
    const bool both = !v.fzero.empty() && !v.semitone.empty();
    Labels(p, v.fzero, Readable(v.fzeroColour), 0, g.LeftMargin, QStringLiteral("Hz"), kScrollBand);
    Labels(p, v.semitone, Qt::black, 0, both ? g.LeftMargin / 2 : g.LeftMargin, QStringLiteral("St"),
           kScrollBand + (both ? 0 : 0));
    Labels(p, v.intensity, Readable(v.intensityColour), 0, g.LeftMargin, QString(), 0);
    if (v.fzero.empty() && v.semitone.empty()) {
        Labels(p, v.spectro, Qt::black, 0, g.LeftMargin, QStringLiteral("Hz"), kScrollBand);
    } else {
        // Beside an Fo scale the spectrogram's labels go to the left of the margin, the Fo labels
        // keep the right; a frequency label that would still run into an Fo label on its row is
        // left out (its grid line stays).
        const QFontMetrics metrics(p.font());
        const std::vector<ScaleTick> spectro = SpectroLabelsBesideFo(
            v.spectro, v.fzero.empty() ? v.semitone : v.fzero, g.LeftMargin,
            [&metrics](const QString& text) { return metrics.horizontalAdvance(text + QLatin1Char(' ')); });
        p.setPen(Qt::black);
        for (const ScaleTick& t : spectro)
            p.drawText(QRect(0, t.pos - 12, g.LeftMargin, 24), Qt::AlignLeft | Qt::AlignVCenter, t.label);
    }
    // Each channel's labels on their own band, in the channel's colour.
    for (int n = 0; n < ExtraChannelSet::kChannels; ++n) {
        if (v.channel[n].empty())
            continue;
        const int top = std::max(0, v.channelBandTop[n]);
        const int bottom = std::min(g.CurveBottom(), v.channelBandBottom[n]);
        if (bottom > top)
            p.fillRect(QRect(0, top, g.LeftMargin, bottom - top), MarginFaceColor());
        Labels(p, v.channel[n], Readable(c.settings->SubglottalColor[n]), 0, g.LeftMargin, QString(), 0);
    }
}

void DrawValueScaleGrid(QPainter& p, const PanePaintContext& c, const ValueScaleSet& v, int x0, int x1)
{
    if (!c.settings->Grid || c.settings->HideScales)
        return;
    DrawHorizontalGrid(p, v.fzero, x0, x1);
    DrawHorizontalGrid(p, v.semitone, x0, x1);
    DrawHorizontalGrid(p, v.intensity, x0, x1);
    DrawHorizontalGrid(p, v.spectro, x0, x1);
    for (const std::vector<ScaleTick>& ticks : v.channel)
        DrawHorizontalGrid(p, ticks, x0, x1);
}
