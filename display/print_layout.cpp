/*
 * Places pictures, header and footer on a printed page and cuts a sound into the windows those
 * pictures show. StartCapture prepares a cursor, and repeated NextCaptureWindows calls advance it
 * until done is set, so they need the same scope and highlights throughout. CountPrintPages runs
 * that same loop on a cursor of its own, which keeps its count in step with the capture.
 * LayoutDirectPrint is a separate layout with its own margins and number of pictures.
 */
#include "display/print_layout.h"

#include <algorithm>

int PicturesPerPage(const PrintSettings& s)
{
    // The lower bound of 1 protects the division by the number of pictures in LayoutPrintPage.
    return std::clamp(s.RowsPerPage, 1, kPrintBitmaps);
}

PrintPageLayout LayoutPrintPage(const PrintSettings& s, int width, int height, int dpiX, int dpiY, int textHeight,
                                int numberWidth, int rows, int shownLayers)
{
    PrintPageLayout l;
    // A quarter inch around the page; the header sits above the first row, the footer below the last.
    l.marginX = std::max(0, dpiX) / 4;
    l.marginY = std::max(0, dpiY) / 4;
    const int c = std::max(0, textHeight);
    l.header = QPoint(l.marginX, l.marginY - c);
    l.footer = QPoint(l.marginX, height - c / 2 - l.marginY);
    l.pageNumber = QPoint(width - numberWidth - l.marginX, l.marginY - c);

    const int perPage = PicturesPerPage(s);
    const int usableWidth = std::max(0, width - 2 * l.marginX);
    // A margin and a text height come off at both ends to leave room for header and footer. At
    // height 6600, marginY 150, text height 100 and three pictures, a row gets 6100 / 3 = 2033.
    l.rowHeight = std::max(0, (height - 2 * (l.marginY + c)) / perPage);
    l.pictureHeight = l.rowHeight * std::clamp(s.ImageHeightPercent, 0, 100) / 100;
    l.pictureWidth = usableWidth * std::clamp(s.ImageWidthPercent, 0, 100) / 100;

    // Any alignment but 1 and 2 means left. On a width of 5000 with marginX 150, a picture 2350
    // wide starts at 150, 1325 when centred or 2500 at the right.
    int x = l.marginX;
    if (s.PrintAlignH == 1)
        x = width / 2 - l.pictureWidth / 2;
    else if (s.PrintAlignH == 2)
        x = width - l.pictureWidth - l.marginX;
    int down = 0;
    if (s.PrintAlignV == 1)
        down = (l.rowHeight - l.pictureHeight) / 2;
    else if (s.PrintAlignV == 2)
        down = l.rowHeight - l.pictureHeight;

    // The layer pane's part grows with the number of its rows, twice as fast with many pictures a page.
    int lowerHeight = l.pictureHeight * std::max(0, shownLayers) / 20;
    // For a picture 1000 high, four layers take 200, or 400 once RowsPerPage exceeds 4.
    if (s.RowsPerPage > 4)
        lowerHeight *= 2;
    // Without this cap many layers would make upperHeight negative.
    lowerHeight = std::min(lowerHeight, l.pictureHeight);
    if (!s.PrintUpper)
        lowerHeight = s.PrintLower ? l.pictureHeight : 0;
    else if (!s.PrintLower)
        lowerHeight = 0;
    const int upperHeight = l.pictureHeight - lowerHeight;

    int y = l.marginY + c;
    // A page with fewer rows keeps the full page's row height, so its pictures stay the same size
    // and the space below remains empty.
    for (int i = 0; i < std::clamp(rows, 0, perPage); ++i) {
        PrintedRow row;
        if (s.PrintUpper)
            row.upper = QRect(x, y + down, l.pictureWidth, upperHeight);
        if (s.PrintLower)
            row.lower = QRect(x, y + down + upperHeight, l.pictureWidth, lowerHeight);
        l.rows.push_back(row);
        y += l.rowHeight;
    }
    return l;
}

int MarginToPixels(int thousandths, int dpi)
{
    // The margin is in thousandths of an inch: 500 at 600 dpi gives 300 pixels.
    return int(int64_t(std::max(0, thousandths)) * std::max(0, dpi) / 1000);
}

DirectPrintLayout LayoutDirectPrint(const PrintSettings& s, int width, int height, int dpiX, int dpiY)
{
    DirectPrintLayout l;
    l.left = MarginToPixels(s.PrintMargins[0], dpiX);
    l.top = MarginToPixels(s.PrintMargins[1], dpiY);
    l.right = MarginToPixels(s.PrintMargins[2], dpiX);
    l.bottom = MarginToPixels(s.PrintMargins[3], dpiY);
    l.usableWidth = width * std::clamp(s.ImageWidthPercent, 0, 100) / 100;
    l.usableHeight = height * std::clamp(s.ImageHeightPercent, 0, 100) / 100;
    l.pictureWidth = std::max(0, l.usableWidth - l.left - l.right);
    // Orientation is judged after the percentages are applied, so they can change it and with it
    // the number of pictures.
    l.portrait = l.usableWidth < l.usableHeight;
    // The gaps between pictures are 100 printer pixels in the original layout at 600 dpi; they scale
    // with the resolution here so that a coarse printer keeps the same proportions.
    l.gap = std::max(1, dpiY / 6);
    l.picturesPerPage = l.portrait ? 3 : 2;
    // There is one gap more than pictures, above, between and below them. A usable height of 6000
    // with margins of 300, gaps of 100 and three pictures leaves 5000 / 3 = 1666 each.
    l.pictureHeight =
        std::max(0, (l.usableHeight - l.bottom - l.top - l.gap * (l.picturesPerPage + 1)) / l.picturesPerPage);
    return l;
}

CaptureCursor StartCapture(int scope, uint32_t begin, uint32_t end, uint32_t width,
                           const std::vector<std::pair<uint32_t, uint32_t>>& highlights)
{
    CaptureCursor c;
    c.first = begin;
    c.end = std::max(begin, end);
    // A width of at least 1 makes the stepping in NextCaptureWindows move forward.
    c.width = std::max<uint32_t>(1, width);
    c.highlight = 0;
    c.done = scope == 2 ? highlights.empty() : false;
    return c;
}

std::vector<CaptureWindow> NextCaptureWindows(CaptureCursor& c, int scope, uint32_t totalFrames,
                                              const std::vector<std::pair<uint32_t, uint32_t>>& highlights, int n)
{
    std::vector<CaptureWindow> windows;
    const int limit = std::clamp(n, 0, kPrintBitmaps);
    while (!c.done && int(windows.size()) < limit) {
        if (scope == 2) {
            if (c.highlight >= highlights.size()) {
                c.done = true;
                break;
            }
            // A highlight's ends may come in either order, and each highlight sets its own width.
            const auto [start, stop] = highlights[c.highlight];
            c.first = std::min(start, stop);
            c.width = std::max(start, stop) - c.first;
            c.end = std::max(start, stop);
        }
        windows.push_back({c.first, c.width});
        if (scope == 2) {
            if (++c.highlight >= highlights.size())
                c.done = true;
        } else if (scope == 3) {
            c.done = true;
        } else {
            // The next stretch of the same length; the last one ends on the end of the range.
            const uint64_t next = uint64_t(c.first) + c.width;
            const uint32_t end = std::min(c.end, totalFrames);
            if (next >= end) {
                c.done = true;
            } else {
                uint64_t first = next;
                // The last window is pulled back to keep its full length, overlapping the one
                // before: range 0 to 250 at width 100 gives starts 0, 100 and 150.
                if (first + c.width > end)
                    first = end > c.width ? end - c.width : 0;
                if (first <= c.first)
                    c.done = true;
                else
                    c.first = uint32_t(first);
            }
        }
    }
    return windows;
}

int CountPrintPages(int scope, uint32_t begin, uint32_t end, uint32_t width, uint32_t totalFrames,
                    const std::vector<std::pair<uint32_t, uint32_t>>& highlights, int perPage)
{
    CaptureCursor c = StartCapture(scope, begin, end, width, highlights);
    int pages = 0;
    // At least one window per page is needed, since a request for 0 returns none and leaves the
    // cursor where it was.
    const int n = std::clamp(perPage, 1, kPrintBitmaps);
    while (!c.done) {
        if (NextCaptureWindows(c, scope, totalFrames, highlights, n).empty())
            break;
        ++pages;
    }
    return pages;
}

std::pair<int, int> CorrectPrintSeconds(int start, int end, int durationSeconds)
{
    // A start above 0 moves down first, and end moves up only once start is at 0 or below: 5 and 3
    // become 2 and 3, while 0 and 0 become 0 and 1.
    while (start >= end) {
        if (start <= 0) {
            if (end >= durationSeconds + 1 && end >= 1)
                break;
            ++end;
        } else {
            --start;
        }
    }
    return {start, end};
}

QString DefaultPrintHeader(const QString& windowTitle)
{
    // Without a slash of either kind both searches give -1, so the text starts at 0 and the whole
    // title is kept, less its brackets.
    const qsizetype slash = std::max(windowTitle.lastIndexOf(QLatin1Char('\\')), windowTitle.lastIndexOf(QLatin1Char('/')));
    QString header = windowTitle.mid(slash + 1);
    header.remove(QLatin1Char('['));
    header.remove(QLatin1Char(']'));
    return header;
}
