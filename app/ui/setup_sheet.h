#pragma once
// The setup sheet of the 24 tool pages and the dialog bar that docks it at the left of the main
// frame. The page order is fixed: every subsystem reaches a page by its index.
#include <QDockWidget>

#include "app/ui/page_sheet.h"

class CPageRecord;
class CPagePlay;
class CPageSpectro;
class CPageFile;
class CPageTransfer;
class CPageSynthe;
class CPageTable;
class CPageAnnotation;
class CPageAlign;
class CPageText;
class CPageBookmark;
class CPageMarker;
class CPageLens;
class CPageMidi;
class CPagePrint;
class CPageGrooming;
class CPageFzero;
class CPageSmoothing;
class CPageColor;
class CPageStatistics;
class CPageLanguageLab;
class CPageAvi;
class CPageAnalysis;
class CPageFiltering;
class CPageTeach;
class CPageLines;
class CPageFormant;

// Setup-sheet page indexes.
enum SetupPageIndex : int {
    PAGE_RECORD = 0,
    PAGE_PLAY = 1,
    PAGE_SPECTRO = 2,
    PAGE_FILE = 3,
    PAGE_TRANSFER = 4,
    PAGE_SYNTHE = 5,
    PAGE_TABLE = 6,
    PAGE_ANNOTATION = 7,
    PAGE_ALIGN = 8,
    PAGE_TEXT = 9,
    PAGE_BOOKMARK = 10,
    PAGE_MARKER = 11,
    PAGE_LENS = 12,
    PAGE_MIDI = 13,
    PAGE_PRINT = 14,
    PAGE_GROOMING = 15,
    PAGE_FZERO = 16,
    PAGE_SMOOTHING = 17,
    PAGE_COLOR = 18,
    PAGE_STATISTICS = 19,
    PAGE_LANGUAGE_LAB = 20,
    PAGE_AVI = 21,
    PAGE_ANALYSIS = 22,
    PAGE_FILTERING = 23,
    SETUP_PAGE_COUNT = 24,
};

class CSetupSheet : public CPageSheet {
    Q_OBJECT
public:
    explicit CSetupSheet(QWidget* parent = nullptr);
    ~CSetupSheet() override;

    // The pages as members, for callers that know which page they want.
    CPageFzero* m_pageFzero;
    CPageSmoothing* m_pageSmoothing;
    CPageText* m_pageText;
    CPageSynthe* m_pageSynthe;
    CPageSpectro* m_pageSpectro;
    CPageColor* m_pageColor;
    CPageTable* m_pageTable;
    CPageMidi* m_pageMidi;
    CPageRecord* m_pageRecord;
    CPagePlay* m_pagePlay;
    CPageLines* m_pageLines;
    CPageBookmark* m_pageBookmark;
    CPageFile* m_pageFile;
    CPageAlign* m_pageAlign;
    CPageMarker* m_pageMarker;
    CPageStatistics* m_pageStatistics;
    CPageFormant* m_pageFormant;
    CPageGrooming* m_pageGrooming;
    CPageLens* m_pageLens;
    CPagePrint* m_pagePrint;
    CPageAvi* m_pageAvi;
    CPageLanguageLab* m_pageLanguageLab;
    CPageTransfer* m_pageTransfer;
    CPageAnalysis* m_pageAnalysis;
    CPageTeach* m_pageTeach;
    CPageFiltering* m_pageFiltering;
    CPageAnnotation* m_pageAnnotation;
};

// The dock at the left edge of the main frame that holds the setup sheet.
class CSetupDialogBar : public QDockWidget {
    Q_OBJECT
public:
    explicit CSetupDialogBar(QWidget* parent = nullptr);
    ~CSetupDialogBar() override;

    // Creates the sheet in the bar, builds every page once and shows page 0.
    void CreateSetupSheet();

    CSetupSheet* m_sheet = nullptr;

    QSize sizeHint() const override;
};
