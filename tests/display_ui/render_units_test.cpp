// Drawing units painted into an image: the Fo curve lands on the rows its scale labels.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "display/pane_utilities.h"
#include "display/scale_steps.h"
#include "display/ui/render_fo_curve.h"
#include "display/ui/render_intensity_curve.h"
#include "app/ui/render_time_scale.h"
#include "app/ui/render_value_scales.h"
#include "display/ui/render_waveform.h"
#include "display/wave_minmax.h"

namespace {
// A 200 x 400 pixel curve area above a 30-pixel band.
PaneGeometry UnitGeometry()
{
    PaneGeometry g;
    g.CurveWidth = 200;
    g.CurveHeight = 400;
    g.ClientHeight = 430;
    return g;
}
PanePaintContext UnitContext(const PaneGeometry& g, const CAnalysisPaneSettings& s)
{
    PanePaintContext context;
    context.geometry = &g;
    context.settings = &s;
    return context;
}
} // namespace

TEST(FoCurveUnit, CurveRowsMatchTheScaleBesideIt)
{
    struct Case {
        int semitone;
        int fzeroSize;
        int fo;
    };
    const Case cases[] = {{0, 0, 200}, {0, 500, 120}, {0, 100, 350}, {1, 0, 140}, {1, 300, 90}};
    for (const Case& c : cases) {
        CAnalysisPaneSettings s;
        s.ScaleSemitone = c.semitone;
        s.FZeroSize = c.fzeroSize;
        s.FZeroWidth = 1;
        const PaneGeometry g = UnitGeometry();
        PanePaintContext context = UnitContext(g, s);
        context.fzeroMax = 500;
        CScreenColumns columns;
        ASSERT_TRUE(columns.Allocate(256));
        for (int i = 1; i < 200; ++i)
            columns[size_t(i)].ColumnFZero = c.fo;
        QImage image(200, 430, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        DrawFZeroCurve(p, context, columns, 0, 0);
        p.end();
        const int row = FZeroToY(context.Axes(0), c.fo);
        EXPECT_EQ(QColor(image.pixel(100, row)), QColor(Qt::black)) << c.semitone << " " << c.fzeroSize;
        EXPECT_EQ(QColor(image.pixel(100, row - 3)), QColor(Qt::white)) << c.semitone << " " << c.fzeroSize;
        EXPECT_EQ(QColor(image.pixel(100, row + 3)), QColor(Qt::white)) << c.semitone << " " << c.fzeroSize;
        // The Hz scale puts the same value on the same row.
        if (!c.semitone) {
            const ValueAxes axes = context.Axes(0);
            for (const ScaleTick& t : FZeroScaleTicks(axes))
                EXPECT_EQ(t.pos, FZeroToY(axes, double(t.value)));
        }
    }
}

TEST(FoCurveUnit, HighlightsBringTheirOwnPenToTheirColumns)
{
    struct Case {
        bool stereo;
        int side, set, fzeroOn;
        bool ownPen;
    };
    const Case cases[] = {
        {false, 0, 0, 1, true},  {false, 1, 0, 1, true}, // mono: any side
        {true, 1, 0, 1, false},  {true, 1, 1, 1, true},  // stereo: the set's side only
        {false, 0, 0, 0, false},                         // no Fo pen of its own
    };
    for (const Case& c : cases) {
        CAnalysisPaneSettings s;
        s.FZeroWidth = 1;
        s.FZero2Color = 0;
        const PaneGeometry g = UnitGeometry();
        std::vector<HIGHLIGHT> highlights(1);
        highlights[0].StartIndex = 5000;
        highlights[0].EndIndex = 10000;
        highlights[0].StereoSide = c.side;
        highlights[0].FZeroOn = c.fzeroOn;
        highlights[0].FZeroColor = 0x0000FF;
        highlights[0].FZeroWidth = 3;
        PanePaintContext context = UnitContext(g, s);
        context.highlights = &highlights;
        context.stereo = c.stereo;
        CScreenColumns columns;
        ASSERT_TRUE(columns.Allocate(256));
        for (int i = 1; i < 200; ++i) {
            columns[size_t(i)].ColumnSample = i * 100;
            (c.set ? columns[size_t(i)].ColumnFZero2 : columns[size_t(i)].ColumnFZero) = 200;
        }
        QImage image(200, 430, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        DrawFZeroCurve(p, context, columns, c.set, 0);
        p.end();
        const int row = FZeroToY(context.Axes(c.set), 200);
        const QColor inside = image.pixel(75, row), outside = image.pixel(150, row);
        EXPECT_EQ(inside, c.ownPen ? QColor(Qt::red) : QColor(Qt::black)) << c.stereo << c.side << c.set;
        EXPECT_EQ(outside, QColor(Qt::black));
        // The highlight's pen is its own width: three rows thick.
        EXPECT_EQ(QColor(image.pixel(75, row + 1)), c.ownPen ? QColor(Qt::red) : QColor(Qt::white));
    }
}

namespace {
// A waveform whose every column spans [low, high] on both channels.
class FlatMinMax final : public IWaveMinMaxSource {
public:
    FlatMinMax(int low, int high) : m_low(low), m_high(high) {}
    uint32_t Frames() const override { return 20000; }
    uint32_t Channels() const override { return 2; }
    bool MinMax(uint32_t, uint32_t first, uint32_t last, int& minimum, int& maximum) const override
    {
        minimum = m_low;
        maximum = m_high;
        return first < last;
    }

private:
    int m_low, m_high;
};
} // namespace

// A highlight with its own waveform pen draws the columns of its samples in its colour: on its own
// side of a stereo sound, on any side of a mono one; a column that is one pixel keeps the waveform's
// colour.
TEST(WaveformUnit, HighlightsBringTheirOwnPenToTheirColumns)
{
    struct Case {
        int stereoChannel; // -1 mono
        int side, waveOn;
        int low, high;
        bool ownPen;
    };
    const Case cases[] = {
        {-1, 1, 1, -6400, 6400, true},  // mono: any side
        {0, 1, 1, -6400, 6400, false},  // stereo: channel 0 shown, highlight on side 1
        {1, 1, 1, -6400, 6400, true},   // its own side
        {-1, 0, 0, -6400, 6400, false}, // no waveform pen of its own
        {-1, 0, 1, 0, 0, false},        // a flat column is a pixel in the waveform's colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.stereoChannel << " side " << c.side << " on "
                                        << c.waveOn << " flat " << (c.low == c.high));
        CAnalysisPaneSettings s;
        s.WavePosition = s.Wave2Position = 50;
        s.WaveSize = 50;
        s.WaveColor = s.Wave1Color = s.Wave2Color = 0; // black
        const PaneGeometry g = UnitGeometry();
        std::vector<HIGHLIGHT> highlights(1);
        highlights[0].StartIndex = 5000;
        highlights[0].EndIndex = 10000;
        highlights[0].StereoSide = c.side;
        highlights[0].WaveOn = c.waveOn;
        highlights[0].WaveColor = 0x0000FF; // red
        PanePaintContext context = UnitContext(g, s);
        context.highlights = &highlights;
        context.stereo = c.stereoChannel >= 0;
        context.begin = 0;
        context.end = 20000; // 100 samples per column: the highlight covers columns 50..100
        QImage image(200, 430, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        const FlatMinMax source(c.low, c.high);
        DrawWaveform(p, context, source, c.stereoChannel < 0 ? 0 : uint32_t(c.stereoChannel), c.stereoChannel,
                     0);
        p.end();
        const int y0 = 200; // 50 % of the curve height
        EXPECT_EQ(QColor(image.pixel(75, y0)), c.ownPen ? QColor(Qt::red) : QColor(Qt::black));
        EXPECT_EQ(QColor(image.pixel(150, y0)), QColor(Qt::black));
        EXPECT_EQ(QColor(image.pixel(25, y0)), QColor(Qt::black));
    }
}

// The colour each curve pen draws with: a column's Fo method chooses its row of the colour table, black
// and white turns every row black; a print keeps the screen's colours on its white background and
// draws their inverse only with "Invert bitmap".
TEST(CurvePens, MethodBlackAndWhiteAndPrintingDecideTheDrawnColour)
{
    struct Case {
        int set, method;
        bool blackAndWhite, printing;
        COLORREF CAnalysisPaneSettings::*expected; // nullptr: black
        bool invert = false;
    };
    using S = CAnalysisPaneSettings;
    const Case cases[] = {
        {0, 5, false, false, &S::FZeroPeriodColor},
        {1, 1, false, false, &S::FZero2AmdfColor},
        {0, 5, true, false, nullptr}, // a row SetBlackAndWhite leaves coloured
        {1, 7, true, false, nullptr},
        {1, 6, true, false, nullptr},
        {0, 0, true, false, nullptr},
        {0, 5, false, true, &S::FZeroPeriodColor},
        {1, 3, false, true, &S::FZero2AutocorrelationColor},
        {0, 0, false, true, &S::FZeroColor}, // black on the white print, as on the screen
        {0, 5, false, true, &S::FZeroPeriodColor, true}, // inverted below
        {1, 3, false, true, &S::FZero2AutocorrelationColor, true},
        {0, 5, false, false, &S::FZeroPeriodColor, true}, // the screen is never inverted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.set << " method " << c.method << " bw "
                                        << c.blackAndWhite << " print " << c.printing << " invert "
                                        << c.invert);
        CAnalysisPaneSettings s, defaults;
        s.FZeroWidth = s.FZero2Width = 1;
        s.IntensityPosition = 50;
        SetBlackAndWhite(s, defaults, c.blackAndWhite);
        const PaneGeometry g = UnitGeometry();
        PanePaintContext context = UnitContext(g, s);
        context.printing = c.printing;
        context.invertPens = c.invert;
        const bool inverse = c.printing && c.invert;
        CScreenColumns columns;
        ASSERT_TRUE(columns.Allocate(256));
        for (int i = 1; i < 200; ++i) {
            SCREENCOLUMN& col = columns[size_t(i)];
            col.ColumnMethod = c.method;
            // The Fo curve on the left half, the intensity curve on the right half.
            (c.set ? col.ColumnFZero2 : col.ColumnFZero) = i < 100 ? 200 : 0;
            (c.set ? col.ColumnIntensity2 : col.ColumnIntensity) = i < 100 ? 0 : 40;
        }
        QImage image(200, 430, QImage::Format_RGB32);
        image.fill(QColor(128, 128, 128));
        QPainter p(&image);
        // The intensity's zero line runs under the Fo half; the Fo curve is drawn over it.
        DrawIntensityCurve(p, context, columns, c.set, 0);
        DrawFZeroCurve(p, context, columns, c.set, 0);
        p.end();
        const COLORREF fo = c.expected ? s.*c.expected : 0;
        EXPECT_EQ(QColor(image.pixel(50, FZeroToY(context.Axes(c.set), 200))),
                  ColorRefToQColor(inverse ? ~fo & 0xFFFFFF : fo));
        const ValueAxes axes = context.Axes(c.set);
        const int baseline = (c.set ? s.Intensity2Position : s.IntensityPosition) * g.CurveHeight / 100;
        const COLORREF level = c.set ? s.Intensity2Color : s.IntensityColor;
        EXPECT_EQ(QColor(image.pixel(150, baseline - IntensityHeight(axes, 40))),
                  ColorRefToQColor(inverse ? ~level & 0xFFFFFF : level));
    }
}

// A channel's own scale goes with the intensity scale, and the Fo scale leaves its label band free.
TEST(ValueScalesUnit, ChannelScalesTakeTheirBandFromTheFoScale)
{
    std::vector<int32_t> values(100, 0);
    ExtraChannelSet channels;
    ExtraChannelData& d = channels.channel[1];
    d.values = values.data();
    d.length = 100;
    d.rate = 1000;
    d.highCode = 2000;
    d.high = 20;
    struct Case {
        int on, scaleOn, intensityOn, scaleIntensity;
        bool drawn;
    };
    const Case cases[] = {
        {1, 1, 1, 1, true},  {0, 1, 1, 1, false}, {1, 0, 1, 1, false},
        {1, 1, 0, 1, false}, {1, 1, 1, 0, false},
    };
    for (const Case& c : cases) {
        CAnalysisPaneSettings s;
        s.SubglottalOn[1] = c.on;
        s.SubglottalScaleOn[1] = c.scaleOn;
        s.IntensityOn = c.intensityOn;
        s.Intensity2On = 0;
        s.ScaleIntensity = c.scaleIntensity;
        s.FZeroSize = 0;
        const PaneGeometry g = UnitGeometry();
        PanePaintContext context = UnitContext(g, s);
        context.channels = &channels;
        const ValueScaleSet v = ComputeValueScales(context, 0);
        EXPECT_EQ(!v.channel[1].empty(), c.drawn) << c.on << c.scaleOn << c.intensityOn << c.scaleIntensity;
        ASSERT_FALSE(v.fzero.empty());
        int top = 0, bottom = 0;
        ChannelScaleTicks(d, s, 1, g.CurveHeight, top, bottom);
        int inside = 0;
        for (const ScaleTick& t : v.fzero)
            inside += t.pos > top && t.pos < bottom;
        EXPECT_EQ(inside == 0, c.drawn) << c.on << c.scaleOn << c.intensityOn << c.scaleIntensity;
    }
}

// A tick label that would print over the margin's "Hz" caption is left out (its grid line stays);
// labels clear of the caption are drawn.
TEST(ValueScalesUnit, TickLabelsLeaveTheUnitCaptionReadable)
{
    PaneGeometry g = UnitGeometry();
    g.LeftMargin = 40;
    CAnalysisPaneSettings s;
    s.Grid = 1;
    s.HideScales = 0;
    const PanePaintContext context = UnitContext(g, s);
    const auto margin = [&](const std::vector<ScaleTick>& ticks) {
        QImage image(g.LeftMargin, g.ClientHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        ValueScaleSet v;
        v.fzero = ticks;
        DrawValueScaleLabels(p, context, v);
        p.end();
        return image;
    };
    const ScaleTick low{300, 100, QStringLiteral("100")};
    const QImage alone = margin({low});
    struct Case {
        int pos;
        bool drawn;
    };
    // The caption's box runs from the scroll band down 24 rows; its text sits on the middle 12.
    const Case cases[] = {{kScrollBand + 12, false}, {kScrollBand + 4, false}, {kScrollBand + 20, false},
                          {kScrollBand + 24, true},  {kScrollBand + 60, true}};
    for (const Case& c : cases) {
        const QImage both = margin({{c.pos, 240, QStringLiteral("240")}, low});
        bool changed = false;
        for (int y = 0; y < 200 && !changed; ++y)
            for (int x = 0; x < g.LeftMargin && !changed; ++x)
                changed = both.pixel(x, y) != alone.pixel(x, y);
        EXPECT_EQ(changed, c.drawn) << c.pos;
    }
}

// With both an Fo scale and the spectrogram's scale, the frequency labels never print over the Fo
// labels: on an Fo label's rows the columns of its text stay as the Fo scale alone draws them.
TEST(ValueScalesUnit, SpectrogramLabelsKeepClearOfTheFoLabels)
{
    PaneGeometry g = UnitGeometry();
    g.LeftMargin = 52;
    CAnalysisPaneSettings s;
    s.Grid = 1;
    s.HideScales = 0;
    const PanePaintContext context = UnitContext(g, s);
    const auto margin = [&](const std::vector<ScaleTick>& fzero, const std::vector<ScaleTick>& spectro) {
        QImage image(g.LeftMargin, g.ClientHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        ValueScaleSet v;
        v.fzero = fzero;
        v.spectro = spectro;
        v.fzeroColour = 0x0000FF;
        DrawValueScaleLabels(p, context, v);
        p.end();
        return image;
    };
    const std::vector<ScaleTick> fo = {{200, 250, QStringLiteral("250")}, {300, 200, QStringLiteral("200")}};
    const QImage foOnly = margin(fo, {});
    const QImage both = margin(fo, {{202, 5000, QStringLiteral("5000")},
                                    {297, 10000, QStringLiteral("10000")},
                                    {400, 1000, QStringLiteral("1000")}});
    const QRgb face = foOnly.pixel(g.LeftMargin - 1, 150);
    for (int row : {200, 300}) {
        int firstInk = g.LeftMargin;
        for (int y = row - 12; y < row + 12; ++y)
            for (int x = 0; x < g.LeftMargin; ++x)
                if (foOnly.pixel(x, y) != face)
                    firstInk = std::min(firstInk, x);
        ASSERT_LT(firstInk, g.LeftMargin) << row;
        for (int y = row - 12; y < row + 12; ++y)
            for (int x = firstInk; x < g.LeftMargin; ++x)
                ASSERT_EQ(both.pixel(x, y), foOnly.pixel(x, y)) << row << " " << x << "," << y;
    }
    // A frequency label on a row of its own is written.
    bool drawn = false;
    for (int y = 388; y < 412 && !drawn; ++y)
        for (int x = 0; x < g.LeftMargin && !drawn; ++x)
            drawn = both.pixel(x, y) != foOnly.pixel(x, y);
    EXPECT_TRUE(drawn);
}

TEST(ValueScalesUnit, SpectrogramLabelsBesideFoLeaveOutOnlyTheOnesThatMeet)
{
    const auto width = [](const QString& text) { return int(text.size()) * 6; };
    const std::vector<ScaleTick> fo = {{200, 250, QStringLiteral("250")}};
    const std::vector<ScaleTick> spectro = {
        {205, 5000, QStringLiteral("5000")},                   // 24 + 24 px fit in 52
        {195, 10000, QStringLiteral("10000")},                 // 30 + 24 px do not
        {230, 20000, QStringLiteral("20000")},                 // a row of its own
        {kScrollBand + 12, 22000, QStringLiteral("22000")},    // beside "Hz"
        {kScrollBand + 14, 123456, QStringLiteral("123456")}}; // onto "Hz"
    const std::vector<ScaleTick> kept = SpectroLabelsBesideFo(spectro, fo, 52, width);
    std::vector<int64_t> values;
    for (const ScaleTick& t : kept)
        values.push_back(t.value);
    EXPECT_EQ(values, (std::vector<int64_t>{5000, 20000, 22000}));
}

// Each time label shows whole: one centred on a tick at either end of the curve area slides inward
// instead of losing the half that would fall outside the image (or into the scale margin left of the
// curve origin).
TEST(TimeScaleUnit, LabelsAtTheEndsOfTheCurveAreaShowWhole)
{
    CAnalysisPaneSettings s;
    PaneGeometry g;
    g.CurveWidth = 300;
    g.CurveHeight = 100;
    g.BottomBand = 30;
    g.ClientHeight = 130;
    const PanePaintContext context = UnitContext(g, s);
    // Dark pixels of the labels (the rows below the tick marks) when one tick is drawn.
    const auto ink = [&](int pos, int x0, int imageWidth, const QString& label) {
        QImage image(imageWidth, g.ClientHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        DrawPaneTimeScale(p, context, {ScaleTick{pos, 0, label}}, x0, imageWidth);
        p.end();
        int n = 0;
        for (int y = g.CurveBottom() + 5; y < image.height(); ++y)
            for (int x = x0; x < imageWidth; ++x)
                n += qGray(image.pixel(x, y)) < 100;
        return n;
    };
    struct Case {
        int pos, x0, imageWidth;
        QString label;
    };
    const Case cases[] = {{0, 0, 300, "0"},       {300, 0, 300, "12"},    {299, 0, 300, "1.25"},
                          {0, 40, 340, "10.5"},   {300, 40, 340, "10.5"}, {2, 0, 300, "100"}};
    for (const Case& c : cases) {
        const int whole = ink(150, c.x0, c.imageWidth, c.label);
        ASSERT_GT(whole, 0) << c.label.toStdString();
        EXPECT_EQ(ink(c.pos, c.x0, c.imageWidth, c.label), whole)
            << c.label.toStdString() << " at " << c.pos << " from " << c.x0;
    }
}
