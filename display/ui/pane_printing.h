#pragma once
// Printing the analysis display as pictures of the panes: the print options and captures kept with
// each analysis pane, the capture of a page's pictures (the display moves over the print range and
// both panes are captured for each picture), the page-by-page print of the whole scope with header,
// footer and page number, the direct print of the pane onto the printer, page set-up and abort.
#include <QObject>
#include <QSize>
#include <functional>
#include <utility>
#include <vector>

#include "display/print_layout.h"
#include "display/ui/screen_bitmap.h"

class CQuavelonView;
class QPrinter;

class CPanePrintState : public QObject {
    Q_OBJECT
public:
    explicit CPanePrintState(QObject* parent) : QObject(parent) {}
    PrintSettings s;
    CScreenBitmap upper[kPrintBitmaps];
    CScreenBitmap lower[kPrintBitmaps];
    // The highlights of scope 2 ([start, end) samples), copied from the document for one job.
    std::vector<std::pair<uint32_t, uint32_t>> highlights;
    CaptureCursor cursor;
    // Set by AbortPrinting; the print loop stops before its next page.
    bool abortRequested = false;
};

// The print state of a pane, created with the pane's defaults on first use.
CPanePrintState& PanePrintState(CQuavelonView& view);

// Captures the pictures of the next page of the running print (at most eight); returns how many were
// taken (RowsOnPage). The layer pane is left on the last picture's range.
int CapturePrintImages(CQuavelonView& view);

struct PrintJobResult {
    int pages = 0;
    bool aborted = false;
};
// Prints every page of the pane's print scope on the printer (the framework path), then gives the
// layer pane back its range. `abortCheck` is asked before each page (Escape, the Abort button); an
// aborted job says so in a message box. No pages for the highlight scope without highlights.
PrintJobResult PrintPanePages(CQuavelonView& view, QPrinter& printer, const std::function<bool()>& abortCheck = {});

// The direct path: the pane's shown range, the whole sound in stretches of the shown length, or the
// segments of the Print page's layer, each drawn onto the printer as a picture of both panes with
// two (landscape) or three (portrait) pictures a page. Returns the job's pages.
PrintJobResult PrintPaneDirect(CQuavelonView& view, QPrinter& printer, const std::function<bool()>& abortCheck = {});

// Applies the pane's orientation and margins to a printer (orientation 0 portrait, 1 landscape,
// others keep the printer's own).
void PreparePrinter(const PrintSettings& s, QPrinter& printer);

// The page set-up dialog, margins in thousandths of an inch; stored on OK.
void OnPageSetup(CQuavelonView& view);
// Print preview of the framework path in a preview window.
void OnPrintPreview(CQuavelonView& view);
// The preview dialog's size: nine tenths of the main window, at least 800 x 600, within the screen's
// available area (when known).
QSize PreviewDialogSize(const QSize& window, const QSize& available);
// The print dialog, then the framework path on the chosen printer.
void OnPrintPages(CQuavelonView& view);
// The print dialog, then the direct path on the chosen printer (commands "&Print..." and 57608).
void OnFilePrint(CQuavelonView& view);
// Asks the running print to stop before its next page.
void AbortPrinting(CQuavelonView& view);
