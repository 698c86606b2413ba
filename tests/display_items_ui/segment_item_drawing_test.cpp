// Segment items as the analysis pane paints them: formant items on the spectrogram band wherever
// the band lies, and the red pause length of a low pause item the same wherever the shown range
// starts.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "display/pane_geometry.h"
#include "display/ui/render_annotations.h"

namespace {

constexpr uint32_t kRate = 22050;
constexpr int kLeftMargin = 30;
constexpr COLORREF kGreen = 0x00FF00;

PaneGeometry Geometry(int rtl)
{
    PaneGeometry g;
    g.ClientWidth = kLeftMargin + 1000 + kRightStrip;
    g.ClientHeight = 400;
    g.LeftMargin = kLeftMargin;
    g.CurveWidth = 1000;
    g.CurveHeight = 400;
    g.RightToLeft = rtl;
    return g;
}

QImage Draw(const PaneGeometry& g, const CAnalysisPaneSettings& s, uint32_t begin, uint32_t end,
            const std::vector<SEGMENTITEM>& items, std::vector<PlacedSegmentItem>* placed = nullptr)
{
    QImage image(g.ClientWidth, g.ClientHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    PanePaintContext c;
    c.geometry = &g;
    c.settings = &s;
    c.begin = begin;
    c.end = end;
    c.sampleRate = kRate;
    QPainter painter(&image);
    DrawSegmentItems(painter, c, items, true, placed);
    return image;
}

SEGMENTITEM Item(int type, uint32_t start, uint32_t end, int value)
{
    SEGMENTITEM item;
    item.Type = type;
    item.Color = kGreen;
    item.Deep = 60;
    item.StartSampleIndex = int32_t(start);
    item.EndSampleIndex = int32_t(end);
    item.StartValue = value;
    item.EndValue = value;
    return item;
}

// Rows of a column holding the colour.
std::vector<int> RowsOf(const QImage& image, int x, QRgb colour)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) == colour)
            rows.push_back(y);
    return rows;
}

} // namespace

// A formant item lies on the spectrogram band at its frequency, for bands placed anywhere in the
// curve area: the row it is drawn on reads back as its frequency through the band's own mapping.
TEST(SegmentItemDrawing, FormantItemsLieOnTheSpectrogramBand)
{
    const struct {
        int size, position, hz;
    } cases[] = {{80, 80, 2205}, {40, 70, 2205}, {30, 40, 5000}, {50, 100, 500}, {40, 70, 11025}};
    const PaneGeometry g = Geometry(0);
    for (const auto& c : cases) {
        CAnalysisPaneSettings s;
        s.Size = c.size;
        s.Position = c.position;
        const std::vector<SEGMENTITEM> items{Item(SEGMENT_FORMANT1 + 1, 2205, 19845, c.hz)};
        const QImage image = Draw(g, s, 0, kRate, items);
        const std::vector<int> rows = RowsOf(image, kLeftMargin + 500, qRgb(0, 255, 0));
        ASSERT_EQ(rows.size(), 1u) << c.size << "/" << c.position;
        const ValueAxes axes{&s, g.CurveHeight, 500, kRate, 0};
        // One band row spans Nyquist / band height hertz; the item's row is the band's lower edge of
        // its frequency, one row below the spectrogram row that shows it.
        const int step = 2 * (int(kRate / 2 / uint32_t(c.size * g.CurveHeight / 100)) + 1);
        const int row = std::min(rows[0], c.position * g.CurveHeight / 100 - 1);
        EXPECT_NEAR(YToSpectroFrequency(axes, row), c.hz, step) << c.size << "/" << c.position;
    }
}

// A pause item lower than the Fo baseline shows its length (200 ms) in red on the waveform baseline,
// from its start: the same number of pixels whatever sample the shown range starts at.
TEST(SegmentItemDrawing, PauseLengthDoesNotDependOnTheShownStart)
{
    const struct {
        uint32_t begin;
        int rtl;
    } cases[] = {{0, 0}, {44100, 0}, {500000, 0}, {0, 1}, {500000, 1}};
    for (const auto& c : cases) {
        const PaneGeometry g = Geometry(c.rtl);
        CAnalysisPaneSettings s;
        // One second shown; the item starts 0.1 s in: column 100 (900 mirrored).
        const std::vector<SEGMENTITEM> items{Item(SEGMENT_PAUSE, c.begin + 2205, c.begin + 4410, -200)};
        std::vector<PlacedSegmentItem> placed;
        const QImage image = Draw(g, s, c.begin, c.begin + kRate, items, &placed);
        ASSERT_EQ(placed.size(), 1u);
        const int x1 = kLeftMargin + (c.rtl ? 900 : 100);
        EXPECT_EQ(placed[0].place.x1, x1) << c.begin;

        const int wave = g.CurveHeight * s.WavePosition / 100;
        std::vector<int> red;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, wave) == qRgb(255, 0, 0))
                red.push_back(x);
        ASSERT_FALSE(red.empty()) << c.begin << " rtl " << c.rtl;
        const int from = c.rtl ? x1 - 200 : x1;
        EXPECT_EQ(red.front(), from) << c.begin << " rtl " << c.rtl;
        EXPECT_NEAR(red.back(), from + 200, 1) << c.begin << " rtl " << c.rtl;
        EXPECT_EQ(int(red.size()), red.back() - red.front() + 1) << c.begin; // one unbroken run
    }
}

// The rectangle a text item reports is where its text was drawn: every lit pixel lies inside it.
TEST(TextItemDrawing, ReportedRectangleHoldsTheDrawnText)
{
    const struct {
        int curveType, position, rtl;
    } cases[] = {{TEXTCURVE_SCREEN, 50, 0}, {TEXTCURVE_SCREEN, 10, 1}, {TEXTCURVE_FZERO, 20, 0}};
    for (const auto& c : cases) {
        const PaneGeometry g = Geometry(c.rtl);
        CAnalysisPaneSettings s;
        s.FZeroPosition = 60;
        std::vector<TEXTITEM> items(1);
        TEXTITEM& item = items[0];
        item.Text = QStringLiteral("Wg");
        item.SampleIndex = int32_t(kRate / 2);
        item.CurveType = c.curveType;
        item.Position = c.position;
        item.Color = 0xFFFFFF;
        item.Font.lfHeight = -20;
        QImage image(g.ClientWidth, g.ClientHeight, QImage::Format_RGB32);
        image.fill(Qt::black);
        PanePaintContext context;
        context.geometry = &g;
        context.settings = &s;
        context.begin = 0;
        context.end = kRate;
        {
            QPainter painter(&image);
            DrawTextItems(painter, context, items, TextItemStyle{});
        }
        const QRect rect = TextItemClientRect(g, s, 0, kRate, item);
        ASSERT_FALSE(rect.isEmpty()) << c.curveType << " " << c.rtl;
        int lit = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(0, 0, 0)) {
                    ++lit;
                    EXPECT_TRUE(rect.contains(x, y))
                        << x << "," << y << " curve " << c.curveType << " rtl " << c.rtl;
                }
        EXPECT_GT(lit, 0) << c.curveType << " " << c.rtl;
        EXPECT_TRUE(TextItemClientRect(g, s, 100, 100, item).isNull());
    }
}

// The mean Fo under a label: the voiced columns under the text's width, cut at both ends of the
// curve area.
TEST(TextItemDrawing, MeanFZeroUnderALabel)
{
    const PaneGeometry g = Geometry(0);
    std::vector<SCREENCOLUMN> columns(size_t(g.CurveWidth) + 50, SCREENCOLUMN{});
    for (size_t k = 0; k < columns.size(); ++k)
        columns[k].ColumnFZero = k % 4 == 3 ? 0 : int32_t(100 + k); // every fourth column unvoiced
    const struct {
        int column, width, mean;
    } cases[] = {
        {100, 8, 199},   // columns 96..103: 196, 197, 198, 200, 201, 202 (99 and 103 unvoiced)
        {2, 10, 103},    // cut at the left edge: columns 0..6
        {998, 10, 1095}, // cut at the curve width: columns 993..999
        {500, 0, 0},     // no width: no column
    };
    for (const auto& c : cases) {
        TEXTITEM item;
        item.SampleIndex = int32_t((int64_t(c.column) * kRate + 999) / g.CurveWidth);
        EXPECT_EQ(MeanFZeroUnderLabel(g, 0, kRate, item, c.width, columns.data(), columns.size()), c.mean)
            << c.column;
    }
    // All columns unvoiced, or no cache: 0.
    std::vector<SCREENCOLUMN> silent(size_t(g.CurveWidth), SCREENCOLUMN{});
    TEXTITEM item;
    item.SampleIndex = int32_t(kRate / 2);
    EXPECT_EQ(MeanFZeroUnderLabel(g, 0, kRate, item, 40, silent.data(), silent.size()), 0);
    EXPECT_EQ(MeanFZeroUnderLabel(g, 0, kRate, item, 40, nullptr, 0), 0);
}

TEST(TextItemDrawing, ColourOfAnItemAndOfABookmarkSymbol)
{
    struct Case {
        const char* text;
        bool selected, blackAndWhite;
        int spectroMode;
        QColor colour;
    };
    const QColor own(200, 10, 20), symbol(0x12, 0x34, 0x56);
    const Case cases[] = {
        {"a", false, false, 0, own},
        {"a", false, true, 0, Qt::black},
        {"\u00b6", false, false, 0, symbol},         // the bookmark symbol in the Bookmark page's colour
        {"\u00b6", false, true, 0, symbol},          // even in black and white
        {"\u00b6 x", false, false, 0, own},          // only a text that is exactly the symbol
        {"a", false, false, 1, QColor(255, 0, 255)}, // magenta over a mode-1 spectrogram
        {"\u00b6", false, false, 1, QColor(255, 0, 255)},
        {"a", true, false, 1, own},                  // a selected item keeps its colour there
        {"\u00b6", true, false, 1, symbol},
    };
    for (const Case& c : cases) {
        TEXTITEM item;
        item.Text = QString::fromUtf8(c.text);
        item.Selected = c.selected;
        item.Color = 0x14 << 16 | 0x0A << 8 | 0xC8; // RGB(200, 10, 20)
        TextItemStyle style;
        style.blackAndWhite = c.blackAndWhite;
        style.spectroMode = c.spectroMode;
        style.symbolColor = 0x56 << 16 | 0x34 << 8 | 0x12;
        EXPECT_EQ(TextItemColour(item, style), c.colour) << c.text << " " << c.selected << c.blackAndWhite << c.spectroMode;
    }
}
