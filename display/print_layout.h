#pragma once
// The arithmetic of printing the analysis display: the print options the Print page edits, where the
// pictures, header, footer and page number go on a page, how many pictures a page holds on the direct
// path, which windows of the sound the print captures take, and the start/end seconds correction of
// the Print page. Pure functions of numbers, tested without a printer.
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

// The capture sets hold eight pictures each; a page never shows more.
constexpr int kPrintBitmaps = 8;

struct PrintSettings {
    int PrintScope = 3;       // 0 whole sound, 1 the times typed on the Print page, 2 highlights, 3 the display range
    int PrintOrientation = 1; // 0 portrait, 1 landscape, other values keep the printer's own
    int PrintAlignH = 1;      // 0 left margin, 1 centred, 2 right margin
    int PrintAlignV = 1;      // 0 top of the row, 1 centred, 2 bottom
    QString PrintHeader, PrintFooter;
    int RowsPerPage = 2;
    int RowsOnPage = 0;
    int PageCount = 0;
    int ImageWidthPercent = 100, ImageHeightPercent = 100;
    int PrintDirect = 0;
    int PageNumber = 1;
    int PrintAborted = 0;
    int PrintUpper = 1, PrintWave = 1, PrintLower = 1;
    int Printing = 0;
    int PrintChannel = 0;
    // left, top, right, bottom in thousandths of an inch (the page set-up dialog's unit)
    int PrintMargins[4] = {250, 200, 250, 200};
    int PrintScreenOnly = 0, PrintWholeSound = 0, PrintLayerSegments = 0;
    uint32_t PrintBegin = 0, PrintEnd = 0;
    int PrintStartSeconds = 0, PrintEndSeconds = 0;
    int PrintLayer = 0; // index among the layers shown in the layer pane
};

// One picture on a page of the framework path: the upper pane's part and the layer pane's part.
struct PrintedRow {
    QRect upper;
    QRect lower;
};

// A page of the framework path laid out on a printer page of width x height pixels at dpiX x dpiY,
// with header text height textHeight and page-number width numberWidth.
struct PrintPageLayout {
    int marginX = 0, marginY = 0;
    QPoint header, footer, pageNumber;
    int rowHeight = 0;
    int pictureWidth = 0, pictureHeight = 0;
    std::vector<PrintedRow> rows;
};

// Pictures per page on the framework path: RowsPerPage limited to 1..kPrintBitmaps.
int PicturesPerPage(const PrintSettings& s);

// Lays out `rows` pictures (at most PicturesPerPage) of a page; `shownLayers` is the number of layer
// rows of the layer pane, which sets the height of each picture's lower part.
PrintPageLayout LayoutPrintPage(const PrintSettings& s, int width, int height, int dpiX, int dpiY, int textHeight,
                                int numberWidth, int rows, int shownLayers);

// Thousandths of an inch at a printer resolution, in printer pixels.
int MarginToPixels(int thousandths, int dpi);

// The direct path: a picture per row, three rows on a portrait page and two on a landscape one, the
// margins converted to printer pixels.
struct DirectPrintLayout {
    int left = 0, top = 0, right = 0, bottom = 0; // margins in printer pixels
    int usableWidth = 0, usableHeight = 0;       // the page scaled by the image percentages
    int pictureWidth = 0, pictureHeight = 0;
    int picturesPerPage = 0;
    int gap = 0; // between the frame and the pictures, and between pictures
    bool portrait = false;
    // The rectangle of the picture at place 0..picturesPerPage-1 of a page.
    QRect Picture(int place) const
    {
        return QRect(left, top + gap + place * (pictureHeight + gap), pictureWidth, pictureHeight);
    }
    // The frame drawn around the pictures of a page.
    QRect Frame() const { return QRect(QPoint(left, top), QPoint(usableWidth - right, usableHeight - bottom)); }
};
DirectPrintLayout LayoutDirectPrint(const PrintSettings& s, int width, int height, int dpiX, int dpiY);

// The windows of the sound the print captures, one per picture, in print order.
struct CaptureWindow {
    uint32_t first = 0;
    uint32_t width = 0;
};
// Where the capture stands between pages: the next window, the end of the print range and the next
// highlight; `done` once every window has been taken.
struct CaptureCursor {
    uint32_t first = 0;
    uint32_t width = 0;
    uint32_t end = 0;
    size_t highlight = 0;
    bool done = false;
};
// Starts a capture of the scope over [begin, end) with pictures `width` samples wide (the layer
// pane's width); scope 2 walks `highlights` ([start, end) sample pairs) instead.
CaptureCursor StartCapture(int scope, uint32_t begin, uint32_t end, uint32_t width,
                           const std::vector<std::pair<uint32_t, uint32_t>>& highlights);
// Takes the windows of the next page: at most min(n, kPrintBitmaps), fewer at the end of the range.
std::vector<CaptureWindow> NextCaptureWindows(CaptureCursor& cursor, int scope, uint32_t totalFrames,
                                              const std::vector<std::pair<uint32_t, uint32_t>>& highlights, int n);
// Pages a whole capture gives at `perPage` pictures a page.
int CountPrintPages(int scope, uint32_t begin, uint32_t end, uint32_t width, uint32_t totalFrames,
                    const std::vector<std::pair<uint32_t, uint32_t>>& highlights, int perPage);

// The Print page's start and end seconds after an edit: kept when start < end, else corrected
// (a start of 0 or less raises the end while it is below the duration + 1, else the start is lowered
// until it is below the end).
std::pair<int, int> CorrectPrintSeconds(int start, int end, int durationSeconds);

// The header the Print page puts in when it is empty: the window title's file part without "[" or "]".
QString DefaultPrintHeader(const QString& windowTitle);
