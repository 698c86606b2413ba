// The arithmetic of printing: page layout of the captured pictures, the direct path's pictures per
// page and margins, the windows the captures take, the Print page's seconds correction and header,
// and the names of the image export.
#include <gtest/gtest.h>

#include "display/image_export_names.h"
#include "display/print_layout.h"

namespace {

TEST(PrintPageLayout, QuarterInchMarginsAndRowsBetweenHeaderAndFooter)
{
    PrintSettings s;
    s.RowsPerPage = 2;
    s.PrintAlignH = 0;
    s.PrintAlignV = 0;
    const PrintPageLayout l = LayoutPrintPage(s, 4800, 6600, 600, 600, 100, 40, 2, 4);
    EXPECT_EQ(l.marginX, 150);
    EXPECT_EQ(l.marginY, 150);
    EXPECT_EQ(l.header, QPoint(150, 50));
    EXPECT_EQ(l.footer, QPoint(150, 6600 - 50 - 150));
    EXPECT_EQ(l.pageNumber, QPoint(4800 - 40 - 150, 50));
    EXPECT_EQ(l.rowHeight, (6600 - 2 * 250) / 2);
    ASSERT_EQ(l.rows.size(), 2u);
    EXPECT_EQ(l.rows[0].upper.top(), 250);
    EXPECT_EQ(l.rows[1].upper.top(), 250 + l.rowHeight);
    EXPECT_EQ(l.rows[0].upper.width(), 4800 - 300);
    // The upper and lower parts together fill the picture; the lower part is 4/20 of it.
    EXPECT_EQ(l.rows[0].upper.height() + l.rows[0].lower.height(), l.pictureHeight);
    EXPECT_EQ(l.rows[0].lower.height(), l.pictureHeight * 4 / 20);
    EXPECT_EQ(l.rows[0].lower.top(), l.rows[0].upper.bottom() + 1);
}

TEST(PrintPageLayout, AlignmentPlacesThePictureInItsRow)
{
    struct Case {
        int alignH, alignV;
        int x, down;
    };
    // 50% wide and high pictures on a 1000 x 1000 page at 400 dpi: margins 100, usable width 800,
    // picture 400 wide; one row of 800 - 0 text height, picture 400 high.
    const Case cases[] = {
        {0, 0, 100, 0}, {1, 1, 300, 200}, {2, 2, 500, 400}, {1, 0, 300, 0}, {0, 2, 100, 400},
    };
    for (const Case& c : cases) {
        PrintSettings s;
        s.RowsPerPage = 1;
        s.ImageWidthPercent = 50;
        s.ImageHeightPercent = 50;
        s.PrintAlignH = c.alignH;
        s.PrintAlignV = c.alignV;
        s.PrintLower = 0;
        const PrintPageLayout l = LayoutPrintPage(s, 1000, 1000, 400, 400, 0, 10, 1, 4);
        ASSERT_EQ(l.rows.size(), 1u);
        EXPECT_EQ(l.rows[0].upper, QRect(c.x, 100 + c.down, 400, 400)) << c.alignH << "," << c.alignV;
    }
}

TEST(PrintPageLayout, LayerPartDoublesAboveFourPicturesAndPagesHoldAtMostEight)
{
    PrintSettings four, five;
    four.RowsPerPage = 4;
    five.RowsPerPage = 5;
    const PrintPageLayout a = LayoutPrintPage(four, 2000, 4000, 400, 400, 0, 10, 4, 5);
    const PrintPageLayout b = LayoutPrintPage(five, 2000, 4000, 400, 400, 0, 10, 5, 5);
    EXPECT_EQ(a.rows[0].lower.height(), a.pictureHeight * 5 / 20);
    EXPECT_EQ(b.rows[0].lower.height(), b.pictureHeight * 5 / 20 * 2);

    // The all-buffer scope asks for 1000 pictures a page; a page lays out eight readable rows.
    PrintSettings many;
    many.RowsPerPage = 1000;
    EXPECT_EQ(PicturesPerPage(many), kPrintBitmaps);
    const PrintPageLayout m = LayoutPrintPage(many, 2000, 4000, 400, 400, 0, 10, 1000, 5);
    EXPECT_EQ(m.rows.size(), size_t(kPrintBitmaps));
    EXPECT_EQ(m.rowHeight, (4000 - 200) / kPrintBitmaps);
}

TEST(DirectPrintLayout, ThreePicturesPortraitTwoLandscapeWithMarginsInPrinterPixels)
{
    struct Case {
        int width, height, dpi;
        int pictures;
        int leftPixels;
    };
    const Case cases[] = {
        {4960, 7016, 600, 3, 150}, // A4 portrait at 600 dpi
        {7016, 4960, 600, 2, 150}, // landscape
        {2480, 3508, 300, 3, 75},  // portrait at 300 dpi: the margin scales with the resolution
        {3508, 2480, 300, 2, 75},
    };
    for (const Case& c : cases) {
        PrintSettings s; // margins 250, 200, 250, 200 thousandths of an inch
        const DirectPrintLayout l = LayoutDirectPrint(s, c.width, c.height, c.dpi, c.dpi);
        EXPECT_EQ(l.picturesPerPage, c.pictures) << c.width << "x" << c.height;
        EXPECT_EQ(l.left, c.leftPixels);
        EXPECT_EQ(l.top, 200 * c.dpi / 1000);
        EXPECT_EQ(l.pictureWidth, c.width - 2 * c.leftPixels);
        EXPECT_GT(l.pictureHeight, 0);
        // Every picture of a page lies inside the frame, one below the other.
        for (int i = 0; i < l.picturesPerPage; ++i) {
            EXPECT_TRUE(l.Frame().contains(l.Picture(i))) << i;
            if (i > 0)
                EXPECT_GT(l.Picture(i).top(), l.Picture(i - 1).bottom());
        }
    }
    EXPECT_EQ(MarginToPixels(1000, 600), 600);
    EXPECT_EQ(MarginToPixels(-5, 600), 0);
}

std::vector<CaptureWindow> AllWindows(int scope, uint32_t begin, uint32_t end, uint32_t width, uint32_t total,
                                      const std::vector<std::pair<uint32_t, uint32_t>>& highlights, int n,
                                      std::vector<size_t>* pageSizes = nullptr)
{
    CaptureCursor c = StartCapture(scope, begin, end, width, highlights);
    std::vector<CaptureWindow> all;
    for (int guard = 0; !c.done && guard < 1000; ++guard) {
        const auto page = NextCaptureWindows(c, scope, total, highlights, n);
        if (pageSizes)
            pageSizes->push_back(page.size());
        if (page.empty())
            break;
        all.insert(all.end(), page.begin(), page.end());
    }
    return all;
}

TEST(PrintCapture, StretchesCoverTheRangeAndAPageNeverTakesMoreThanEight)
{
    std::vector<size_t> pages;
    // 10.5 stretches of 1000 samples, 1000 pictures asked for a page: batches of eight.
    const auto w = AllWindows(0, 0, 10500, 1000, 10500, {}, 1000, &pages);
    ASSERT_EQ(w.size(), 11u);
    EXPECT_EQ(pages, (std::vector<size_t>{8, 3}));
    for (size_t i = 0; i + 1 < 10; ++i)
        EXPECT_EQ(w[i].first, i * 1000);
    // The last stretch ends on the end of the range.
    EXPECT_EQ(w.back().first + w.back().width, 10500u);
    EXPECT_EQ(CountPrintPages(0, 0, 10500, 1000, 10500, {}, 1000), 2);
    EXPECT_EQ(CountPrintPages(0, 0, 10500, 1000, 10500, {}, 2), 6);

    // A range of exactly whole stretches gives no repeated last picture.
    EXPECT_EQ(AllWindows(0, 0, 4000, 1000, 4000, {}, 8).size(), 4u);
    // A range narrower than the shown width is one picture.
    EXPECT_EQ(AllWindows(1, 100, 500, 1000, 4000, {}, 8).size(), 1u);
}

TEST(PrintCapture, ScreenIsOnePictureAndHighlightsOneEach)
{
    const auto screen = AllWindows(3, 200, 900, 700, 5000, {}, 1);
    ASSERT_EQ(screen.size(), 1u);
    EXPECT_EQ(screen[0].first, 200u);
    EXPECT_EQ(screen[0].width, 700u);

    const std::vector<std::pair<uint32_t, uint32_t>> h = {{100, 300}, {900, 400}, {50, 60}};
    const auto w = AllWindows(2, 0, 5000, 1000, 5000, h, 2);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].first, 100u);
    EXPECT_EQ(w[0].width, 200u);
    EXPECT_EQ(w[1].first, 400u); // a reversed highlight is taken from its lower end
    EXPECT_EQ(w[1].width, 500u);
    EXPECT_EQ(CountPrintPages(2, 0, 5000, 1000, 5000, h, 2), 2);
    EXPECT_EQ(CountPrintPages(2, 0, 5000, 1000, 5000, {}, 2), 0);
}

TEST(PrintPageFields, StartAndEndSecondsAreCorrectedUntilStartIsBelowEnd)
{
    struct Case {
        int start, end, duration;
        std::pair<int, int> result;
    };
    const Case cases[] = {
        {3, 7, 10, {3, 7}},
        {5, 3, 10, {2, 3}},
        {4, 4, 10, {3, 4}},
        {0, 0, 10, {0, 1}},
        {-2, -2, 10, {-2, -1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CorrectPrintSeconds(c.start, c.end, c.duration), c.result) << c.start << " " << c.end;
}

TEST(PrintPageFields, DefaultHeaderIsTheFilePartWithoutBrackets)
{
    EXPECT_EQ(DefaultPrintHeader(QStringLiteral("C:\\speech\\[take] 1.wav")), QStringLiteral("take 1.wav"));
    EXPECT_EQ(DefaultPrintHeader(QStringLiteral("/home/u/a]b[c.wav")), QStringLiteral("abc.wav"));
    EXPECT_EQ(DefaultPrintHeader(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST(ImageExportNames, RangeNamesAndImageExtensions)
{
    // 1.250 s to 2.500 s at 22050 Hz.
    const ImageExportNames n = MakeImageExportNames(QStringLiteral("take.wav"), 27563, 55125, 22050, 1);
    EXPECT_EQ(n.data, QStringLiteral("take 1.250 s 2.500 s.qv2"));
    EXPECT_EQ(n.sound, QStringLiteral("take 1.250 s 2.500 s.wav"));
    EXPECT_EQ(n.image, QStringLiteral("take 1.250 s 2.500 s.png"));
    const ImageExportNames jpeg = MakeImageExportNames(QStringLiteral("/data/take.wav"), 1250, 2500, 1000, 3);
    EXPECT_EQ(jpeg.image, QStringLiteral("/data/take 1.250 s 2.500 s.jpg"));

    struct Case {
        const char* name;
        int format;
        const char* image;
    };
    const Case cases[] = {
        {"shot", 1, "shot.png"}, {"shot.wav", 0, "shot.bmp"}, {"shot.WAV", 2, "shot.WAV.gif"},
        {"take 1.000 s.wav", 3, "take 1.000 s.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenImageFileName(QString::fromUtf8(c.name), c.format), QString::fromUtf8(c.image)) << c.name;
    EXPECT_EQ(ImageEncoderForName(QStringLiteral("x.PNG")), QByteArray("PNG"));
    EXPECT_TRUE(ImageEncoderForName(QStringLiteral("x.tif")).isEmpty());
}

} // namespace
