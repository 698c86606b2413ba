/*
 * Paints highlights, segment items and text items from their lists, and answers where a text item
 * lies and what mean Fo runs beneath it. Each draw skips what the range tests reject and takes
 * columns from the placement helpers; the window painters then shift those columns with
 * ColumnToClientX, while highlights stay in curve image columns. DrawTextItems stores the measured
 * size in each shown item's Rect and TextItemClientRect reads it back, so a rectangle is as
 * current as the item's last draw. The two Get functions take range and geometry from the view and
 * pass them on.
 */
#include "display/ui/render_annotations.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "app/ui/quavelon_view.h"
#include "display/screen_columns.h"

namespace {
// The curve area on the window: right of the margin, below the scroll band, above the time band.
QRect ClientCurveArea(const PaneGeometry& g)
{
    // A QRect built from two points includes both corners, hence the - 1 on the right and bottom.
    return QRect(QPoint(g.LeftMargin, kScrollBand),
                 QPoint(g.ClientWidth - kRightStrip - 1, g.CurveBottom() - 1));
}
} // namespace

void DrawHighlightBands(QPainter& painter, const PanePaintContext& c,
                        const std::vector<HIGHLIGHT>& highlights)
{
    const PaneGeometry& g = *c.geometry;
    for (const HIGHLIGHT& h : highlights) {
        int x1 = 0, x2 = 0;
        if (!HighlightBandColumns(h, c.begin, c.end, g.CurveWidth, x1, x2))
            continue;
        // Mirroring swaps the edges as well as moving them: in a curve 800 wide, columns 100 to
        // 200 become 600 to 700.
        if (g.RightToLeft) {
            const int mirrored = g.CurveWidth - x2;
            x2 = g.CurveWidth - x1;
            x1 = mirrored;
        }
        // x2 is exclusive, so the last filled column is x2 - 1; the max keeps a band with x1 == x2
        // one column wide.
        painter.fillRect(QRect(QPoint(x1, kScrollBand), QPoint(std::max(x1, x2 - 1), g.CurveBottom() - 1)),
                         ColorRefToQColor(h.BackgroundColor));
    }
}

void DrawSegmentItems(QPainter& painter, const PanePaintContext& c, const std::vector<SEGMENTITEM>& items,
                      bool synthesisActive, std::vector<PlacedSegmentItem>* placed)
{
    const PaneGeometry& g = *c.geometry;
    if (c.end <= c.begin)
        return;
    const ValueAxes axes = c.Axes(0);
    painter.save();
    painter.setClipRect(ClientCurveArea(g));
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (size_t i = 0; i < items.size(); ++i) {
        if (!SegmentItemShown(items, i, c.begin, c.end, c.settings->HideAnnotation != 0, synthesisActive))
            continue;
        const SEGMENTITEM& item = items[i];
        SegmentItemPlace p = PlaceSegmentItem(g, axes, c.begin, c.end, item);
        p.x1 = ColumnToClientX(g, p.x1);
        p.x2 = ColumnToClientX(g, p.x2);
        // Recorded before the zero-length test below, so an item that paints nothing still has an
        // entry. The stored i is the item's index in `items`.
        if (placed)
            placed->push_back({i, p});
        if (p.x1 == p.x2 && p.y1 == p.y2)
            continue;
        const int width = std::max(1, item.Width);
        // Difference with a white pen inverts what lies beneath, for example a channel value of
        // 200 becomes 55. The mode is set for each item because it would otherwise carry over from
        // the one before.
        painter.setCompositionMode(item.Selected ? QPainter::CompositionMode_Difference
                                                 : QPainter::CompositionMode_SourceOver);
        const QColor colour =
            item.Selected ? QColor(Qt::white) : ColorRefToQColor(SegmentItemPenColour(item));
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(p.x1, p.y1, p.x2, p.y2);
        // A pause lower than the Fo baseline also shows its length on the waveform baseline.
        if (item.Type == SEGMENT_PAUSE && p.y2 > axes.FZeroBaseline() && c.sampleRate > 0) {
            // The pause length is the negated EndValue in milliseconds: -250 at 16000 Hz gives
            // 4000 samples. The 64-bit product keeps long pauses at high rates from overflowing.
            const int64_t pause = int64_t(-item.EndValue) * c.sampleRate / 1000;
            // Measured on a range that starts at 0, so the column found is a length and not a
            // position.
            const int length = ItemColumn(g, 0, c.end - c.begin, pause);
            const int y = g.CurveHeight * c.settings->WavePosition / 100;
            painter.setPen(QPen(QColor(255, 0, 0), width, Qt::SolidLine, Qt::FlatCap));
            // Right to left, subtracting CurveWidth turns a column inside the curve into a
            // negative offset, so the line runs leftwards from x1.
            painter.drawLine(p.x1, y, p.x1 + (g.RightToLeft ? length - g.CurveWidth : length), y);
        }
    }
    painter.restore();
}

QColor TextItemColour(const TEXTITEM& item, const TextItemStyle& style)
{
    // The order of the tests sets the priority: grey wins over everything, even selection, and a
    // bookmark symbol keeps its own colour in black and white because it is tested before that
    // setting.
    if (style.greyFrom >= 0 && item.SampleIndex >= style.greyFrom)
        return QColor(0xC8, 0xC8, 0xC8);
    if (!item.Selected && style.spectroMode == 1)
        return QColor(255, 0, 255);
    if (item.Text == QStringLiteral("\u00B6"))
        return ColorRefToQColor(style.symbolColor);
    return style.blackAndWhite ? QColor(Qt::black) : ColorRefToQColor(item.Color);
}

void DrawTextItems(QPainter& painter, const PanePaintContext& c, std::vector<TEXTITEM>& items,
                   const TextItemStyle& style)
{
    const PaneGeometry& g = *c.geometry;
    if (c.end <= c.begin)
        return;
    painter.save();
    painter.setClipRect(ClientCurveArea(g));
    for (TEXTITEM& item : items) {
        if (!TextItemShown(item, c.begin, c.end, style.shownChannel, style.channels))
            continue;
        QFont font(item.Font.lfFaceName);
        const double scale = TextItemFontScale(g.ClientHeight, item.ScreenHeight);
        // A height of 0 falls back to 13 before scaling, and the sign of lfHeight is dropped. The
        // result is held at 1 or more, since QFont rejects a pixel size of 0.
        font.setPixelSize(std::max(1, int(std::abs(item.Font.lfHeight ? item.Font.lfHeight : -13) * scale)));
        // Integer division drops the last digit, so 455 becomes 450, and the clamp holds the
        // result within 100 to 900.
        font.setWeight(QFont::Weight(std::clamp(item.Font.lfWeight / 10 * 10, 100, 900)));
        font.setItalic(item.Font.lfItalic != 0);
        font.setUnderline(item.Font.lfUnderline != 0);
        font.setStrikeOut(item.Font.lfStrikeOut != 0);
        painter.setFont(font);
        const QRect measured = QFontMetrics(font).boundingRect(QRect(0, 0, 4000, 4000), 0, item.Text);
        // Stored from the origin, without the anchor, which TextItemClientRect adds. It is set
        // before PlaceTextItem so that the item passed there carries its current size.
        item.Rect = TEXTITEMRECT{0, 0, measured.width(), measured.height()};
        const TextItemAnchor a = PlaceTextItem(g, *c.settings, c.begin, c.end, item);
        const QRect box(ColumnToClientX(g, a.x), a.y, measured.width(), measured.height());
        if (item.Selected)
            painter.fillRect(box, Qt::white);
        painter.setPen(TextItemColour(item, style));
        painter.drawText(box, Qt::AlignCenter, item.Text);
    }
    painter.restore();
}

QRect TextItemClientRect(const PaneGeometry& g, const CAnalysisPaneSettings& settings, uint32_t first,
                         uint32_t last, const TEXTITEM& item)
{
    if (last <= first)
        return {};
    const TextItemAnchor a = PlaceTextItem(g, settings, first, last, item);
    const int x = ColumnToClientX(g, a.x);
    // Rect's right and bottom are exclusive, QRect's corners inclusive: a width of 40 at x = 100
    // spans 100 to 139.
    return QRect(QPoint(item.Rect.left + x, item.Rect.top + a.y),
                 QPoint(item.Rect.right + x - 1, item.Rect.bottom + a.y - 1));
}

int MeanFZeroUnderLabel(const PaneGeometry& g, uint32_t first, uint32_t last, const TEXTITEM& item,
                        int textWidth, const SCREENCOLUMN* columns, size_t count)
{
    if (last <= first || !columns)
        return 0;
    const int c = ItemColumn(g, first, last, uint32_t(item.SampleIndex));
    const int d = std::max(0, textWidth) / 2;
    const int64_t from = std::max(0, c - d);
    // The end is bounded by the curve width and by the cached count, so the loop cannot read past
    // `columns`. With c = 100 and a width of 41, d is 20 and columns 80 to 119 are read; a width
    // below 2 reads none.
    const int64_t to = std::min<int64_t>({int64_t(c) + d, int64_t(g.CurveWidth), int64_t(count)});
    int64_t sum = 0, voiced = 0;
    for (int64_t k = from; k < to; ++k)
        if (columns[k].ColumnFZero > 0) {
            sum += columns[k].ColumnFZero;
            ++voiced;
        }
    return voiced > 0 ? int(sum / voiced) : 0;
}

QRect GetTextItemRect(CQuavelonView& view, const TEXTITEM& item)
{
    uint32_t first = 0, last = 0;
    if (!view.GetDisplayRange(first, last))
        return {};
    return TextItemClientRect(view.Geometry(), view, first, last, item);
}

int GetMeanFZeroUnderLabel(CQuavelonView& view, const TEXTITEM& item)
{
    uint32_t first = 0, last = 0;
    if (!view.GetDisplayRange(first, last))
        return 0;
    const int width = QFontMetrics(view.font()).boundingRect(QRect(0, 0, 4000, 4000), 0, item.Text).width();
    const CScreenColumns& columns = view.ScreenColumns();
    // The smaller of the cached and the shown column counts is passed, a negative shown count
    // being taken as 0.
    return MeanFZeroUnderLabel(view.Geometry(), first, last, item, width, columns.data(),
                               std::min<size_t>(columns.size(), size_t(std::max(0, view.ShownColumnCount()))));
}
