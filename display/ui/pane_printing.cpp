/*
 * Prints the display by moving the layer pane over the sound, repainting the panes and stretching
 * captures of them onto the printer. PrintPanePages takes its pictures a page at a time through
 * CapturePrintImages and a cursor kept in the pane's print state, while PrintPaneDirect lists its
 * pictures first and captures them one by one. Both save the shown range before moving it, give it
 * back before returning and ask AbortNow as they go. The view properties qvPrinting and
 * qvInvertPens make the analysis pane paint for paper, so they must be off before the range is
 * restored.
 */
#include "display/ui/pane_printing.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QPrinter>
#include <algorithm>

#include "app/audio_buffer.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "layers/table_item.h"
#include "platform/message_box.h"

CPanePrintState& PanePrintState(CQuavelonView& view)
{
    // The state is a direct QObject child of the view: it is found by type, without a name, and
    // deleted with the view.
    if (auto* state = view.findChild<CPanePrintState*>(QString(), Qt::FindDirectChildrenOnly))
        return *state;
    return *new CPanePrintState(&view);
}

namespace {

// The layer pane's shown range, kept while the print moves the display and given back after.
struct SavedRange {
    uint32_t first = 0, width = 0, begin = 0, end = 0;
};

SavedRange SaveRange(CWaveView& layers)
{
    return {layers.m_nFirstSample, layers.m_nShownWidth, layers.m_nShownBegin, layers.m_nShownEnd};
}

// The analysis pane reads its range from the layer pane's shown begin and end, so these are set
// before RefreshPane. A width of 0 becomes 1, which keeps the range from being empty.
void ShowRange(CQuavelonView& view, CWaveView& layers, uint32_t first, uint32_t width)
{
    layers.m_nFirstSample = first;
    layers.m_nShownWidth = std::max<uint32_t>(1, width);
    layers.m_nShownBegin = first;
    layers.m_nShownEnd = first + layers.m_nShownWidth;
    layers.InvalidateBackingImage();
    layers.update();
    view.RefreshPane();
}

// Writes the four values back as they were instead of deriving the end from first and width as
// ShowRange does.
void RestoreRange(CQuavelonView& view, CWaveView& layers, const SavedRange& r)
{
    layers.m_nFirstSample = r.first;
    layers.m_nShownWidth = r.width;
    layers.m_nShownBegin = r.begin;
    layers.m_nShownEnd = r.end;
    layers.InvalidateBackingImage();
    layers.update();
    view.RefreshPane();
}

// Chooses the print range of the scope; false when there is nothing to print.
bool PrintRange(CQuavelonView& view, CPanePrintState& st, uint32_t& begin, uint32_t& end, uint32_t& width)
{
    CQuavelonDoc* doc = view.GetDocument();
    CWaveView* layers = view.GetLayerView();
    if (!doc || !layers || doc->m_audio.m_nValidFrames == 0)
        return false;
    const uint32_t frames = doc->m_audio.m_nValidFrames;
    const uint32_t rate = std::max<uint32_t>(1, doc->m_audio.m_nSampleRate);
    // Scopes 0 to 2 keep the layer pane's present width for their pictures; the default scope
    // replaces it with the length of its own range.
    width = std::max<uint32_t>(1, layers->m_nShownWidth);
    st.highlights.clear();
    switch (st.s.PrintScope) {
    case 0:
        begin = 0;
        end = frames;
        break;
    case 1:
        // Widened to 64 bits before multiplying: 100000 s at 48000 Hz is 4.8 billion, more than 32
        // bits hold. Times past the end become the frame count, so a start and end both beyond the
        // sound give an empty range and no print.
        begin = uint32_t(std::clamp<int64_t>(int64_t(st.s.PrintStartSeconds) * rate, 0, frames));
        end = uint32_t(std::clamp<int64_t>(int64_t(st.s.PrintEndSeconds) * rate, 0, frames));
        break;
    case 2:
        for (const HIGHLIGHT& h : doc->m_audio.m_highlights)
            st.highlights.emplace_back(uint32_t(h.StartIndex), uint32_t(h.EndIndex));
        if (st.highlights.empty())
            return false;
        begin = 0;
        end = frames;
        break;
    default: {
        int b = 0, e = 0;
        if (!view.GetDisplayRange(b, e))
            return false;
        // Puts the ends in order and raises negative ones to 0; the width is then the whole range.
        begin = uint32_t(std::max(0, std::min(b, e)));
        end = uint32_t(std::max(0, std::max(b, e)));
        width = std::max<uint32_t>(1, end - begin);
        break;
    }
    }
    // Stored before the last test, so an empty range is recorded too; the early returns above
    // leave the previous values.
    st.s.PrintBegin = begin;
    st.s.PrintEnd = end;
    return st.s.PrintScope == 2 || end > begin;
}

// The size is in points, so the pixel height depends on the device: 8 points are about 67 pixels
// at 600 dpi. Text therefore has to be measured with metrics made for the printer.
QFont PrintFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(8);
    return font;
}

} // namespace

// Slot i of upper and slot i of lower hold the same stretch of sound. The caller must have set up
// st.cursor with StartCapture, and must restore the layer pane's range afterwards.
int CapturePrintImages(CQuavelonView& view)
{
    CPanePrintState& st = PanePrintState(view);
    CWaveView* layers = view.GetLayerView();
    CQuavelonDoc* doc = view.GetDocument();
    st.s.RowsOnPage = 0;
    if (!layers || !doc)
        return 0;
    // The pictures are drawn for the print: on white, with the screen's pen colours unless the
    // user asked for inverted ones ("Invert bitmap", the Printing option as the page left it).
    const int printing = st.s.Printing;
    // The user's option is overwritten during the capture and survives only in the local copy, so
    // every way out from here has to pass the lines that write it back.
    st.s.Printing = 1;
    // CAnalysisPane::MakeContext reads both properties while painting, so they are set before
    // ShowRange repaints the pane.
    view.setProperty("qvPrinting", true);
    view.setProperty("qvInvertPens", printing != 0);
    const std::vector<CaptureWindow> windows = NextCaptureWindows(
        st.cursor, st.s.PrintScope, doc->m_audio.m_nValidFrames, st.highlights, PicturesPerPage(st.s));
    int taken = 0;
    for (const CaptureWindow& w : windows) {
        // The bitmap arrays have kPrintBitmaps slots; further windows would write past them.
        if (taken >= kPrintBitmaps)
            break;
        ShowRange(view, *layers, w.first, w.width);
        st.upper[taken].CaptureScreenRect(view);
        QRect row;
        layers->GetLayerRowRect(0, row);
        // The lower picture starts at the top of the first layer row, leaving out what lies above
        // it; without a valid row the full height is taken.
        QRect area = layers->rect();
        if (row.isValid())
            area.setTop(row.top());
        // Ten pixels are cut off at the left and right: a pane 800 wide gives a picture 780 wide.
        st.lower[taken].CaptureScreenRect(*layers, area.adjusted(10, 0, -10, 0));
        ++taken;
    }
    // A page with fewer pictures than the one before would otherwise keep old captures in its
    // unused slots: with three taken, slots 3 and up are cleared.
    for (int i = taken; i < kPrintBitmaps; ++i) {
        st.upper[i].Clear();
        st.lower[i].Clear();
    }
    st.s.RowsOnPage = taken;
    st.s.Printing = printing;
    view.setProperty("qvPrinting", false);
    view.setProperty("qvInvertPens", false);
    return taken;
}

void PreparePrinter(const PrintSettings& s, QPrinter& printer)
{
    if (s.PrintOrientation == 0)
        printer.setPageOrientation(QPageLayout::Portrait);
    else if (s.PrintOrientation == 1)
        printer.setPageOrientation(QPageLayout::Landscape);
}

// The print loops block the event loop, so pending events are handled here; that is how a click
// leading to AbortPrinting gets through during a job. PrintAborted stays set until the next job
// resets it, and an empty abortCheck is not called.
static bool AbortNow(CPanePrintState& st, const std::function<bool()>& abortCheck)
{
    QApplication::processEvents();
    if (st.abortRequested || (abortCheck && abortCheck()))
        st.s.PrintAborted = 1;
    return st.s.PrintAborted != 0;
}

PrintJobResult PrintPanePages(CQuavelonView& view, QPrinter& printer, const std::function<bool()>& abortCheck)
{
    PrintJobResult result;
    CPanePrintState& st = PanePrintState(view);
    CWaveView* layers = view.GetLayerView();
    if (!layers || !view.GetDocument())
        return result;
    const SavedRange saved = SaveRange(*layers);
    // Leftovers of the previous job are reset first; an abort flag still set would stop this one
    // before its first page.
    st.s.PageNumber = 1;
    st.s.PrintAborted = 0;
    st.abortRequested = false;
    uint32_t begin = 0, end = 0, width = 0;
    if (!PrintRange(view, st, begin, end, width)) {
        RestoreRange(view, *layers, saved);
        return result;
    }
    // A selection would be painted into the captures. It is not brought back after the job, since
    // RestoreRange covers only the range.
    view.ClearSelection();
    // The cursor and the page count come from the same range, width and highlights. The loop below
    // ends on the cursor; PageCount does not steer it.
    st.cursor = StartCapture(st.s.PrintScope, begin, end, width, st.highlights);
    st.s.PageCount = CountPrintPages(st.s.PrintScope, begin, end, width, view.GetDocument()->m_audio.m_nValidFrames,
                                     st.highlights, PicturesPerPage(st.s));
    // Comes before the painter starts, so that the first page and the viewport measured from it
    // already have the orientation.
    PreparePrinter(st.s, printer);

    QPainter painter;
    if (!painter.begin(&printer)) {
        RestoreRange(view, *layers, saved);
        qv::QvMessageBox(QStringLiteral("The printer could not be started."), qv::MB_OK | qv::MB_ICONWARNING);
        return result;
    }
    painter.setFont(PrintFont());
    const QFontMetrics metrics(painter.font(), &printer);
    const int textHeight = metrics.height();
    int shownLayers = 0;
    // Counts the rows that have a layer assigned; LayerOfRow is negative for the others.
    for (int row = 0; row < CWaveView::LAYER_BUTTONS; ++row)
        if (layers->LayerOfRow(row) >= 0)
            ++shownLayers;
    while (!st.cursor.done) {
        // Asked between pages, so a page once begun is finished. The painter is still ended
        // normally after an abort, which keeps the pages already drawn in the job.
        if (AbortNow(st, abortCheck)) {
            result.aborted = true;
            break;
        }
        const int rows = CapturePrintImages(view);
        if (rows == 0)
            break;
        // The painter's start opens the first page, so a new one is requested only between pages:
        // three pages take two calls.
        if (result.pages > 0)
            printer.newPage();
        const QRect page = painter.viewport();
        const QString number = QString::number(st.s.PageNumber);
        const PrintPageLayout l =
            LayoutPrintPage(st.s, page.width(), page.height(), printer.logicalDpiX(), printer.logicalDpiY(),
                            textHeight, metrics.horizontalAdvance(number), rows, shownLayers);
        painter.setPen(Qt::black);
        // drawText places the baseline, not the top of the text, hence the added ascent: a top at
        // 100 with an ascent of 50 draws at 150.
        painter.drawText(l.header + QPoint(0, metrics.ascent()), st.s.PrintHeader);
        painter.drawText(l.footer + QPoint(0, metrics.ascent()), st.s.PrintFooter);
        painter.drawText(l.pageNumber + QPoint(0, metrics.ascent()), number);
        for (int i = 0; i < int(l.rows.size()); ++i) {
            const PrintedRow& r = l.rows[size_t(i)];
            if (st.s.PrintUpper && !r.upper.isEmpty())
                st.upper[i].StretchToDC(painter, r.upper.x(), r.upper.y(), r.upper.width(), r.upper.height());
            if (st.s.PrintLower && !r.lower.isEmpty())
                st.lower[i].StretchToDC(painter, r.lower.x(), r.lower.y(), r.lower.width(), r.lower.height());
        }
        ++st.s.PageNumber;
        ++result.pages;
    }
    painter.end();
    // Restored before the message below, so the pane has its own range back while the box is open.
    RestoreRange(view, *layers, saved);
    if (result.aborted)
        qv::QvMessageBox(QStringLiteral("Printing was aborted."), qv::MB_OK | qv::MB_ICONWARNING);
    return result;
}

// Layer segments take precedence over the whole sound, and the shown range is what remains. The
// captures are local bitmaps; the cursor and the bitmap slots of the print state are not used.
PrintJobResult PrintPaneDirect(CQuavelonView& view, QPrinter& printer, const std::function<bool()>& abortCheck)
{
    PrintJobResult result;
    CPanePrintState& st = PanePrintState(view);
    CWaveView* layers = view.GetLayerView();
    CQuavelonDoc* doc = view.GetDocument();
    if (!layers || !doc || doc->m_audio.m_nValidFrames == 0)
        return result;
    const SavedRange saved = SaveRange(*layers);
    st.s.PrintAborted = 0;
    st.abortRequested = false;
    int b = 0, e = 0;
    view.GetDisplayRange(b, e);
    const uint32_t frames = doc->m_audio.m_nValidFrames;
    const uint32_t rate = std::max<uint32_t>(1, doc->m_audio.m_nSampleRate);
    // At least 1, also when there is no shown range and b and e stay 0: the loop over the whole
    // sound advances by this length and would not end with 0.
    const uint32_t length = uint32_t(std::max(1, std::abs(e - b)));

    // The pictures of the job.
    std::vector<CaptureWindow> pictures;
    if (st.s.PrintLayerSegments) {
        // A row number outside the pane is brought to the nearest row. A row without a layer gives
        // no pictures, and the job ends without a page.
        const int layer = layers->LayerOfRow(std::clamp(st.s.PrintLayer, 0, CWaveView::LAYER_BUTTONS - 1));
        if (layer >= 0)
            for (const TABLEITEM& item : doc->m_audio.LayerTables[layer]) {
                const double s0 = ReadTimeText(item.start), s1 = ReadTimeText(item.end);
                // Limited while still a double, because converting a value outside the uint32_t
                // range is undefined. At 16000 Hz a segment from 1.5 s to 2 s gives 24000 and
                // 32000, so the picture {24000, 8000}.
                const uint32_t a = uint32_t(std::clamp(s0 * rate, 0.0, double(frames)));
                const uint32_t z = uint32_t(std::clamp(s1 * rate, 0.0, double(frames)));
                // Leaves out empty and reversed segments, and those wholly past the end, whose two
                // ends both became the frame count.
                if (z > a)
                    pictures.push_back({a, z - a});
            }
    } else if (st.s.PrintWholeSound) {
        // The 64-bit counter cannot wrap near the top of the 32-bit range, and the count stops at
        // 10000 pictures. The last picture keeps the full length and so the same time scale:
        // 100000 frames at 30000 start at 0, 30000, 60000 and 90000.
        for (uint64_t first = 0; first < frames && pictures.size() < 10000; first += length)
            pictures.push_back({uint32_t(first), length});
    } else {
        pictures.push_back({uint32_t(std::max(0, std::min(b, e))), length});
    }
    if (pictures.empty()) {
        RestoreRange(view, *layers, saved);
        return result;
    }

    PreparePrinter(st.s, printer);
    QPainter painter;
    if (!painter.begin(&printer)) {
        RestoreRange(view, *layers, saved);
        qv::QvMessageBox(QStringLiteral("The printer could not be started."), qv::MB_OK | qv::MB_ICONWARNING);
        return result;
    }
    painter.setFont(PrintFont());
    const QRect page = painter.viewport();
    const DirectPrintLayout l =
        LayoutDirectPrint(st.s, page.width(), page.height(), printer.logicalDpiX(), printer.logicalDpiY());
    const QFontMetrics metrics(painter.font(), &printer);
    int place = 0;
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Asked before each picture here, so an abort can leave a page partly filled.
        if (AbortNow(st, abortCheck)) {
            result.aborted = true;
            break;
        }
        // A page is opened only when a picture is waiting for it, so no blank one follows the
        // last. With three places, seven pictures open pages at indexes 0, 3 and 6.
        if (place == 0) {
            if (result.pages > 0)
                printer.newPage();
            ++result.pages;
            painter.setPen(Qt::black);
            // The baseline lies one descent above the frame, but never less than one ascent from
            // the page top, where the text would be cut off.
            painter.drawText(QPoint(l.left, std::max(metrics.ascent(), l.top - metrics.descent())), st.s.PrintHeader);
            painter.drawRect(l.Frame());
            painter.drawText(QPoint(l.left, l.usableHeight - l.bottom + metrics.ascent()), st.s.PrintFooter);
        }
        view.setProperty("qvPrinting", true);
        view.setProperty("qvInvertPens", st.s.Printing != 0);
        ShowRange(view, *layers, pictures[i].first, pictures[i].width);
        CScreenBitmap upper, lower;
        upper.CaptureScreenRect(view);
        lower.CaptureScreenRect(*layers);
        const QRect r = l.Picture(place);
        // The place is divided in proportion to the captured heights: 300 and 500 pixels in a
        // place 1000 high give 375 and 625. The lower picture takes the remainder, so rounding
        // leaves no gap, and the minimum of 1 avoids dividing by zero when both captures are
        // empty.
        const int total = std::max(1, upper.Height() + lower.Height());
        const int upperHeight = r.height() * upper.Height() / total;
        upper.StretchToDC(painter, r.x(), r.y(), r.width(), upperHeight);
        lower.StretchToDC(painter, r.x(), r.y() + upperHeight, r.width(), r.height() - upperHeight);
        if (++place >= l.picturesPerPage)
            place = 0;
    }
    painter.end();
    // Switched off before RestoreRange, whose refresh then paints the pane in its screen colours
    // again.
    view.setProperty("qvPrinting", false);
    view.setProperty("qvInvertPens", false);
    RestoreRange(view, *layers, saved);
    if (result.aborted)
        qv::QvMessageBox(QStringLiteral("Printing was aborted."), qv::MB_OK | qv::MB_ICONWARNING);
    return result;
}

void OnPageSetup(CQuavelonView& view)
{
    CPanePrintState& st = PanePrintState(view);
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(st.s, printer);
    // The settings hold thousandths of an inch and the dialog gets millimetres: 500 becomes 12.7
    // mm.
    const auto inch = [](int thousandths) { return thousandths * 25.4 / 1000.0; };
    printer.setPageMargins(QMarginsF(inch(st.s.PrintMargins[0]), inch(st.s.PrintMargins[1]),
                                     inch(st.s.PrintMargins[2]), inch(st.s.PrintMargins[3])),
                           QPageLayout::Millimeter);
    QPageSetupDialog dialog(&printer, &view);
    // Cancelling leaves the stored margins and orientation as they were.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QMarginsF m = printer.pageLayout().margins(QPageLayout::Millimeter);
    // The added 0.5 rounds to the nearest whole number, so 12.7 mm comes back as 500 and not 499
    // after a small floating-point error.
    const auto thousandths = [](double mm) { return int(mm * 1000.0 / 25.4 + 0.5); };
    st.s.PrintMargins[0] = thousandths(m.left());
    st.s.PrintMargins[1] = thousandths(m.top());
    st.s.PrintMargins[2] = thousandths(m.right());
    st.s.PrintMargins[3] = thousandths(m.bottom());
    st.s.PrintOrientation = printer.pageLayout().orientation() == QPageLayout::Portrait ? 0 : 1;
}

QSize PreviewDialogSize(const QSize& window, const QSize& available)
{
    // Most of the main window, at least a readable page, never more than the screen offers.
    const QSize wanted = (window * 9 / 10).expandedTo(QSize(800, 600));
    // A window of 1600 x 1000 asks for 1440 x 900, which a 1366 x 768 area cuts to its own size; a
    // 700 x 500 window is raised to 800 x 600. A default QSize is invalid and sets no limit.
    return available.isValid() ? wanted.boundedTo(available) : wanted;
}

void OnPrintPreview(CQuavelonView& view)
{
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(PanePrintState(view).s, printer);
    QPrintPreviewDialog preview(&printer, &view);
    // The signal comes each time the preview needs its pages, and each time the whole print runs
    // again, moving the display and restoring it.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &view,
                     [&view](QPrinter* p) { PrintPanePages(view, *p); });
    // The dialog opens large enough to read a page, each page fitted whole into it.
    const QScreen* screen = view.screen();
    preview.resize(PreviewDialogSize(view.window()->size(),
                                     screen ? screen->availableGeometry().size() : QSize()));
    if (auto* pages = preview.findChild<QPrintPreviewWidget*>())
        pages->setZoomMode(QPrintPreviewWidget::FitInView);
    preview.exec();
}

void OnPrintPages(CQuavelonView& view)
{
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(PanePrintState(view).s, printer);
    // Above 1 the pages go to the printer as set up, without the dialog.
    if (PanePrintState(view).s.PrintDirect <= 1) {
        QPrintDialog dialog(&printer, &view);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    // PrintPanePages applies the stored orientation again, so a setting of 0 or 1 prevails over
    // the one chosen in the dialog.
    PrintPanePages(view, printer);
}

void OnFilePrint(CQuavelonView& view)
{
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(PanePrintState(view).s, printer);
    QPrintDialog dialog(&printer, &view);
    // The direct path takes its pictures from the pane's print settings and reads neither choice
    // from the printer, so the dialog does not offer them.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintPaneDirect(view, printer);
}

// Only sets a flag, which AbortNow turns into PrintAborted. Both print functions clear it at their
// start, so a request made while nothing prints has no effect on the next job.
void AbortPrinting(CQuavelonView& view)
{
    PanePrintState(view).abortRequested = true;
}
