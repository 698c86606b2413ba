// Printing the panes: pages printed to PDF offscreen and read back, the captures of a page, the
// direct path's pictures per page, an aborted job, and the Print page's controls.
#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QProcess>
#include <QAbstractButton>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QLineEdit>

#include "app/ui/profile_writer.h"
#include "app/ui/shell_registry.h"
#include "display/ui/page_print.h"
#include "display/ui/pane_printing.h"
#include "platform/profile.h"
#include "tests/display_pages_ui/pages_fixture.h"

namespace {

class PrintingTest : public PagesTest {
public:
    QString PdfPath(const char* name) { return m_dir + QLatin1Char('/') + QString::fromLatin1(name); }
    static void ToPdf(QPrinter& printer, const QString& path)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setResolution(150);
    }
    // The share of dark pixels of each page rendered by pdftoppm.
    std::vector<double> PageInk(const QString& pdf)
    {
        std::vector<double> ink;
        QProcess render;
        const QString prefix = pdf + QStringLiteral("-page");
        render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"), pdf, prefix});
        if (!render.waitForFinished(60000) || render.exitCode() != 0)
            return ink;
        QDir dir(QFileInfo(pdf).absolutePath());
        QStringList pages = dir.entryList({QFileInfo(prefix).fileName() + QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        for (const QString& name : pages) {
            const QImage page(dir.filePath(name));
            int dark = 0;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x)
                    if (qGray(page.pixel(x, y)) < 200)
                        ++dark;
            ink.push_back(double(dark) / std::max(1, page.width() * page.height()));
        }
        return ink;
    }
};

TEST_F(PrintingTest, WholeSoundPrintsInPagesOfCapturedPicturesAndGivesBackTheRange)
{
    LoadTone(3.0, 0.5);
    PrintSettings& s = PanePrintState(View()).s;
    s.PrintScope = 0;
    s.RowsPerPage = 2;
    s.PrintHeader = QStringLiteral("Header");
    const uint32_t firstBefore = Layers().m_nFirstSample, widthBefore = Layers().m_nShownWidth;

    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = PdfPath("whole.pdf");
    ToPdf(printer, pdf);
    const PrintJobResult r = PrintPanePages(View(), printer);
    EXPECT_FALSE(r.aborted);
    EXPECT_EQ(r.pages, 3); // six stretches of 0.5 s, two a page
    EXPECT_EQ(s.PageCount, 3);
    EXPECT_EQ(s.PageNumber, 4);
    EXPECT_EQ(PdfPageCount(pdf), 3);
    EXPECT_EQ(Layers().m_nFirstSample, firstBefore);
    EXPECT_EQ(Layers().m_nShownWidth, widthBefore);

    QV_REQUIRE_TOOL("pdftoppm");
    const std::vector<double> ink = PageInk(pdf);
    ASSERT_EQ(ink.size(), 3u);
    for (double share : ink)
        EXPECT_GT(share, 0.002); // scales, curves and the layer pictures leave ink on every page
}

TEST_F(PrintingTest, CaptureTakesAtMostEightPicturesAndCountsWhatItTook)
{
    LoadTone(5.0, 0.5);
    CPanePrintState& st = PanePrintState(View());
    st.s.PrintScope = 0;
    st.s.RowsPerPage = 1000;
    st.cursor = StartCapture(0, 0, Doc().m_audio.m_nValidFrames, Layers().m_nShownWidth, {});
    EXPECT_EQ(CapturePrintImages(View()), 8);
    EXPECT_EQ(st.s.RowsOnPage, 8);
    for (int i = 0; i < kPrintBitmaps; ++i) {
        EXPECT_FALSE(st.upper[i].IsEmpty()) << i;
        EXPECT_FALSE(st.lower[i].IsEmpty()) << i;
    }
    EXPECT_EQ(st.upper[0].Width(), View().width());
    // The rest of the sound: two stretches; the pictures of the previous page are not printed again.
    EXPECT_EQ(CapturePrintImages(View()), 2);
    EXPECT_EQ(st.s.RowsOnPage, 2);
    EXPECT_TRUE(st.upper[2].IsEmpty());
    EXPECT_TRUE(st.cursor.done);
    EXPECT_EQ(st.s.Printing, 0);
}

TEST_F(PrintingTest, HighlightScopeWithoutHighlightsPrintsNothingAndScreenScopeOnePage)
{
    LoadTone(2.0, 0.4);
    PrintSettings& s = PanePrintState(View()).s;
    s.PrintScope = 2;
    QPrinter printer(QPrinter::HighResolution);
    ToPdf(printer, PdfPath("none.pdf"));
    EXPECT_EQ(PrintPanePages(View(), printer).pages, 0);
    EXPECT_EQ(Layers().m_nShownWidth, uint32_t(0.4 * 22050));

    s.PrintScope = 3;
    s.RowsPerPage = 1;
    QPrinter screen(QPrinter::HighResolution);
    ToPdf(screen, PdfPath("screen.pdf"));
    EXPECT_EQ(PrintPanePages(View(), screen).pages, 1);
    EXPECT_EQ(PdfPageCount(PdfPath("screen.pdf")), 1);
}

TEST_F(PrintingTest, AbortedJobStopsAtTheNextPageAndSaysSo)
{
    LoadTone(3.0, 0.5);
    PrintSettings& s = PanePrintState(View()).s;
    s.PrintScope = 0;
    s.RowsPerPage = 2;
    int asked = 0;
    QPrinter printer(QPrinter::HighResolution);
    ToPdf(printer, PdfPath("aborted.pdf"));
    const PrintJobResult r = PrintPanePages(View(), printer, [&asked] { return ++asked > 1; });
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(r.pages, 1);
    EXPECT_EQ(s.PrintAborted, 1);
    EXPECT_TRUE(qv::MessageLog::Messages().contains(QStringLiteral("Printing was aborted.")));
}

TEST_F(PrintingTest, DirectPathPutsThreePicturesOnPortraitPagesAndTwoOnLandscape)
{
    LoadTone(3.0, 0.5);
    struct Case {
        int orientation;
        int screenOnly, wholeSound;
        int pages;
    };
    const Case cases[] = {
        {0, 0, 1, 2}, // six pictures, three a page
        {1, 0, 1, 3}, // two a page
        {1, 1, 0, 1},
    };
    int k = 0;
    for (const Case& c : cases) {
        PrintSettings& s = PanePrintState(View()).s;
        s.PrintOrientation = c.orientation;
        s.PrintScreenOnly = c.screenOnly;
        s.PrintWholeSound = c.wholeSound;
        s.PrintLayerSegments = 0;
        QPrinter printer(QPrinter::HighResolution);
        const QString pdf = PdfPath("direct") + QString::number(k++) + QStringLiteral(".pdf");
        ToPdf(printer, pdf);
        EXPECT_EQ(PrintPaneDirect(View(), printer).pages, c.pages) << k;
        EXPECT_EQ(PdfPageCount(pdf), c.pages) << k;
        EXPECT_EQ(Layers().m_nShownWidth, uint32_t(0.5 * 22050));
    }
}

TEST_F(PrintingTest, PrintPageEntersOnTheScreenScopeAndKeepsTypedTexts)
{
    LoadTone(10.0, 1.0);
    PrintSettings& s = PanePrintState(View()).s;
    s.PrintScope = 0;
    CPagePrint* page = EnterPage<CPagePrint>(PAGE_PRINT);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(s.PrintScope, 3);
    EXPECT_EQ(s.PrintScreenOnly, 1);
    EXPECT_EQ(s.RowsPerPage, 1);
    auto* left = page->findChild<QRadioButton*>(QStringLiteral("IDC_1397"));
    ASSERT_NE(left, nullptr);
    EXPECT_FALSE(left->isEnabled()); // mono
    EXPECT_TRUE(page->findChild<QRadioButton*>(QStringLiteral("IDC_1094"))->isChecked());
    EXPECT_TRUE(s.PrintFooter.startsWith(QStringLiteral("Quavelux - V. 1.0  -  ")));
    EXPECT_FALSE(s.PrintHeader.contains(QLatin1Char('[')));

    // Start 5, end 3: the start comes down below the end.
    page->findChild<QRadioButton*>(QStringLiteral("IDC_1092"))->click();
    auto* start = page->findChild<QSpinBox*>(QStringLiteral("IDC_1451"));
    auto* end = page->findChild<QSpinBox*>(QStringLiteral("IDC_1172"));
    end->setValue(3);
    start->setValue(5);
    EXPECT_EQ(start->value(), 2);
    EXPECT_EQ(end->value(), 3);
    EXPECT_EQ(s.PrintStartSeconds, 2);

    // A footer typed by the user survives leaving and entering the page.
    page->findChild<QLineEdit*>(QStringLiteral("IDC_1177"))->setText(QStringLiteral("my footer"));
    EnterPage<CSetupPage>(PAGE_LENS);
    EnterPage<CPagePrint>(PAGE_PRINT);
    EXPECT_EQ(s.PrintFooter, QStringLiteral("my footer"));
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("IDC_1177"))->text(), QStringLiteral("my footer"));

    // The Print button runs the print action on the active pane.
    int printed = 0;
    CPagePrint::SetPrintAction([&printed](CQuavelonView&) { ++printed; });
    page->findChild<QPushButton*>(QStringLiteral("IDC_1294"))->click();
    CPagePrint::SetPrintAction({});
    EXPECT_EQ(printed, 1);
}

TEST_F(PrintingTest, StereoSoundEnablesTheChannelChoice)
{
    LoadTone(2.0, 1.0, 2);
    CPagePrint* page = EnterPage<CPagePrint>(PAGE_PRINT);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->findChild<QRadioButton*>(QStringLiteral("IDC_1397"))->isEnabled());
    EXPECT_TRUE(page->findChild<QRadioButton*>(QStringLiteral("IDC_1398"))->isEnabled());
}

} // namespace

namespace {

TEST_F(PrintingTest, PreviewCommandShowsThePrintPageWithPrintDisabledMeanwhile)
{
    LoadTone(2.0, 1.0);
    EnterPage<CSetupPage>(PAGE_LENS);
    const CommandInfo* preview = CCommandRegistry::Find(57609);
    const CommandInfo* print = CCommandRegistry::Find(57607);
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(preview->menu, CommandMenu::View);
    EXPECT_EQ(print->menu, CommandMenu::File);

    bool enabledDuring = true;
    int active = -1;
    CPagePrint::SetPreviewAction([&](CQuavelonView&) {
        active = m_frame->GetActivePageIndex();
        auto* page = m_frame->GetPageAs<CPagePrint>(PAGE_PRINT);
        enabledDuring = page->findChild<QPushButton*>(QStringLiteral("IDC_1294"))->isEnabled();
    });
    preview->action(&Doc());
    CPagePrint::SetPreviewAction({});
    EXPECT_EQ(active, PAGE_PRINT);
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(m_frame->GetPageAs<CPagePrint>(PAGE_PRINT)->findChild<QPushButton*>(QStringLiteral("IDC_1294"))->isEnabled());

    // "&Print..." prints the panes directly: to a PDF here, one page of the shown screen.
    const QString pdf = PdfPath("direct.pdf");
    CPagePrint::SetFilePrintAction([this, &pdf](CQuavelonView& view) {
        QPrinter printer(QPrinter::HighResolution);
        ToPdf(printer, pdf);
        PrintPaneDirect(view, printer);
    });
    print->action(&Doc());
    CPagePrint::SetFilePrintAction({});
    EXPECT_EQ(PdfPageCount(pdf), 1);
}

TEST_F(PrintingTest, OptionsFoldBehindTheirToggleAndTheStateIsWrittenAtExit)
{
    LoadTone(2.0, 1.0);
    qv::Profile::WriteInt(QStringLiteral("Print"), QStringLiteral("Screen"), 1);
    CPagePrint* page = EnterPage<CPagePrint>(PAGE_PRINT);
    ASSERT_NE(page, nullptr);
    auto* toggle = page->findChild<QAbstractButton*>(QStringLiteral("IDC_2618"));
    auto* frame = page->findChild<QWidget*>(QStringLiteral("IDC_2617"));
    auto* rows = page->findChild<QSpinBox*>(QStringLiteral("IDC_1178"));
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(page->m_bShowOptions, 1);
    EXPECT_TRUE(rows->isVisible());
    toggle->click();
    EXPECT_EQ(page->m_bShowOptions, 0);
    EXPECT_FALSE(rows->isVisible());
    // Entering again keeps the folded state, and closing writes it.
    EnterPage<CSetupPage>(PAGE_LENS);
    EnterPage<CPagePrint>(PAGE_PRINT);
    EXPECT_FALSE(rows->isVisible());
    ASSERT_TRUE(CProfileWriter::WriteAll());
    EXPECT_EQ(qv::Profile::GetInt(QStringLiteral("Print"), QStringLiteral("Screen"), -1), 0);
    toggle->click();
    EXPECT_TRUE(rows->isVisible());
    qv::Profile::WriteInt(QStringLiteral("Print"), QStringLiteral("Screen"), 1);
}

// The header and footer fields are narrower than their texts: each shows its beginning (the
// program's name, the weekday), not its end.
TEST_F(PrintingTest, HeaderAndFooterFieldsShowTheBeginningOfTheirTexts)
{
    LoadTone(2.0, 1.0);
    CPagePrint* page = EnterPage<CPagePrint>(PAGE_PRINT);
    ASSERT_NE(page, nullptr);
    for (const char* name : {"IDC_1176", "IDC_1177"}) {
        SCOPED_TRACE(name);
        auto* field = page->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(field, nullptr);
        EXPECT_FALSE(field->text().isEmpty());
        // The caret at the start: the field scrolls to show the text's first characters.
        EXPECT_EQ(field->cursorPosition(), 0);
    }
}

// The Print page's Preview opens a dialog in which a page can be read, each page fitted whole, and the
// pictures it prints show the upper pane as the screen does, on white: the Fo curve in its own colour
// (black) and the intensity in its own (green), nothing in their inverse colours. "Invert bitmap"
// inverts them.
TEST_F(PrintingTest, PreviewPrintsTheScreensColoursOnWhiteInAReadableDialog)
{
    LoadTone(2.0, 1.0);
    CPagePrint* page = EnterPage<CPagePrint>(PAGE_PRINT);
    ASSERT_NE(page, nullptr);
    auto* preview = page->findChild<QPushButton*>(QStringLiteral("IDC_1293"));
    auto* invert = page->findChild<QAbstractButton*>(QStringLiteral("IDC_1106"));
    ASSERT_TRUE(preview && invert);
    ASSERT_FALSE(invert->isChecked());
    ASSERT_EQ(View().FZeroColor, COLORREF(0));
    ASSERT_EQ(View().IntensityColor, COLORREF(0x00FF00));

    struct Counts {
        int white = 0, black = 0, green = 0, inverseGreen = 0, total = 0;
    };
    // The curve area of the first picture of the last page printed.
    const auto countPrinted = [this] {
        const QImage picture = PanePrintState(View()).upper[0].Image().convertToFormat(QImage::Format_RGB32);
        Counts n;
        for (int y = 30; y < picture.height() * 2 / 3; ++y)
            for (int x = View().LeftMargin() + 4; x < picture.width() - 4; ++x) {
                const QColor c(picture.pixel(x, y));
                ++n.total;
                n.white += c == QColor(Qt::white);
                n.black += c.red() < 60 && c.green() < 60 && c.blue() < 60;
                n.green += c.green() > 200 && c.red() < 60 && c.blue() < 60;
                n.inverseGreen += c.red() > 200 && c.green() < 60 && c.blue() > 200;
            }
        return n;
    };
    QSize dialogSize;
    double zoom = 0;
    const auto openPreview = [&] {
        // The dialog is looked for until it shows (its set-up runs events before it is modal), and
        // closed; after a few seconds without one the watch stops, so a failure cannot hang.
        QTimer watch;
        int tries = 0;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                if (++tries > 200)
                    watch.stop();
                return;
            }
            watch.stop();
            dialogSize = dialog->size();
            if (auto* pages = dialog->findChild<QPrintPreviewWidget*>())
                zoom = pages->zoomFactor();
            dialog->reject();
        });
        watch.start(20);
        preview->click();
        watch.stop();
    };

    openPreview();
    EXPECT_GE(dialogSize.width(), 600);
    EXPECT_GE(dialogSize.height(), 450);
    EXPECT_GE(zoom, 0.25) << "a landscape page fitted whole into the dialog";
    const Counts plain = countPrinted();
    ASSERT_GT(plain.total, 0);
    EXPECT_GT(plain.white, plain.total / 2) << "printed on white";
    EXPECT_GT(plain.black, 50) << "the Fo curve, in the screen's black";
    EXPECT_EQ(plain.inverseGreen, 0) << "no pen inverted";

    // "Invert bitmap" inverts the pens: the black Fo curve prints white.
    invert->click();
    openPreview();
    const Counts inverted = countPrinted();
    EXPECT_LT(inverted.black, plain.black / 4);
    EXPECT_EQ(inverted.green, 0);
    invert->click();
    // The screen keeps its own colours after the print.
    EXPECT_EQ(View().property("qvPrinting").toBool(), false);
}

} // namespace
