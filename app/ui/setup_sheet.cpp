#include "app/ui/setup_sheet.h"

#include <QScreen>
#include <QVBoxLayout>

#include "alignment/ui/page_align.h"
#include "alignment/ui/page_text.h"
#include "analysis/ui/page_filtering.h"
#include "analysis/ui/page_formant.h"
#include "analysis/ui/page_fzero.h"
#include "analysis/ui/page_grooming.h"
#include "analysis/ui/page_smoothing.h"
#include "analysis/ui/page_spectro.h"
#include "annotation/ui/page_annotation.h"
#include "annotation/ui/page_marker.h"
#include "audio_io/ui/page_avi.h"
#include "audio_io/ui/page_file.h"
#include "audio_io/ui/page_play.h"
#include "audio_io/ui/page_record.h"
#include "datafiles/ui/page_transfer.h"
#include "display/ui/page_bookmark.h"
#include "display/ui/page_color.h"
#include "display/ui/page_lens.h"
#include "display/ui/page_lines.h"
#include "display/ui/page_print.h"
#include "layers/ui/page_table.h"
#include "lessons/ui/page_analysis.h"
#include "lessons/ui/page_language_lab.h"
#include "lessons/ui/page_teach.h"
#include "statistics/ui/page_statistics.h"
#include "synthesis/ui/page_midi.h"
#include "synthesis/ui/page_synthe.h"

CSetupSheet::CSetupSheet(QWidget* parent) : CPageSheet(QStringLiteral("Setup"), parent)
{
    // The pages are built in this order; the sheet's page list below has its own fixed order.
    m_pageFzero = new CPageFzero(this);
    m_pageSmoothing = new CPageSmoothing(this);
    m_pageText = new CPageText(this);
    m_pageSynthe = new CPageSynthe(this);
    m_pageSpectro = new CPageSpectro(this);
    m_pageColor = new CPageColor(this);
    m_pageTable = new CPageTable(this);
    m_pageMidi = new CPageMidi(this);
    m_pageRecord = new CPageRecord(this);
    m_pagePlay = new CPagePlay(this);
    m_pageLines = new CPageLines(this);
    m_pageBookmark = new CPageBookmark(this);
    m_pageFile = new CPageFile(this);
    m_pageAlign = new CPageAlign(this);
    m_pageMarker = new CPageMarker(this);
    m_pageStatistics = new CPageStatistics(this);
    m_pageFormant = new CPageFormant(this);
    m_pageGrooming = new CPageGrooming(this);
    m_pageLens = new CPageLens(this);
    m_pagePrint = new CPagePrint(this);
    m_pageAvi = new CPageAvi(this);
    m_pageLanguageLab = new CPageLanguageLab(this);
    m_pageTransfer = new CPageTransfer(this);
    m_pageAnalysis = new CPageAnalysis(this);
    m_pageTeach = new CPageTeach(this);
    m_pageFiltering = new CPageFiltering(this);
    m_pageAnnotation = new CPageAnnotation(this);
    // Teaching, Lines and Formant stay out of the page list and never show.
    for (QWidget* hidden : {static_cast<QWidget*>(m_pageTeach), static_cast<QWidget*>(m_pageLines),
                            static_cast<QWidget*>(m_pageFormant)})
        hidden->hide();

    // Plain names for the tab tips and the page list (some tab texts are short or empty).
    const std::pair<QWidget*, const char*> names[] = {
        {m_pageRecord, "Record"},
        {m_pagePlay, "Play"},
        {m_pageSpectro, "Spectro"},
        {m_pageFile, "File"},
        {m_pageTransfer, "Load Save"},
        {m_pageSynthe, "Synthesis"},
        {m_pageTable, "Tables"},
        {m_pageAnnotation, "Annotation"},
        {m_pageAlign, "Align"},
        {m_pageText, "Text"},
        {m_pageBookmark, "Comment"},
        {m_pageMarker, "Highlight"},
        {m_pageLens, "Lens"},
        {m_pageMidi, "MIDI"},
        {m_pagePrint, "Print"},
        {m_pageGrooming, "Grooming"},
        {m_pageFzero, "Fo tracking"},
        {m_pageSmoothing, "Smoothing"},
        {m_pageColor, "Display colours"},
        {m_pageStatistics, "Statistics"},
        {m_pageLanguageLab, "Language lab"},
        {m_pageAvi, "Media"},
        {m_pageAnalysis, "Tools"},
        {m_pageFiltering, "Filtering"},
    };
    for (const auto& [page, name] : names)
        page->setProperty("pageName", QString::fromLatin1(name));

    AddPage(m_pageRecord);
    AddPage(m_pagePlay);
    AddPage(m_pageSpectro);
    AddPage(m_pageFile);
    AddPage(m_pageTransfer);
    AddPage(m_pageSynthe);
    AddPage(m_pageTable);
    AddPage(m_pageAnnotation);
    AddPage(m_pageAlign);
    AddPage(m_pageText);
    AddPage(m_pageBookmark);
    AddPage(m_pageMarker);
    AddPage(m_pageLens);
    AddPage(m_pageMidi);
    AddPage(m_pagePrint);
    AddPage(m_pageGrooming);
    AddPage(m_pageFzero);
    AddPage(m_pageSmoothing);
    AddPage(m_pageColor);
    AddPage(m_pageStatistics);
    AddPage(m_pageLanguageLab);
    AddPage(m_pageAvi);
    AddPage(m_pageAnalysis);
    AddPage(m_pageFiltering);
}

CSetupSheet::~CSetupSheet() = default;

CSetupDialogBar::CSetupDialogBar(QWidget* parent) : QDockWidget(QStringLiteral("Setup"), parent)
{
    setObjectName(QStringLiteral("SetupDialogBar"));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
}

CSetupDialogBar::~CSetupDialogBar() = default;

void CSetupDialogBar::CreateSetupSheet()
{
    if (m_sheet)
        return;
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("IDC_103"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 0, 2, 0);
    m_sheet = new CSetupSheet(body);
    layout->addWidget(m_sheet);
    setWidget(body);
    // Every page builds its controls once, then the first page shows.
    m_sheet->ActivateEveryPage(0);
}

QSize CSetupDialogBar::sizeHint() const
{
    // About the width of the original 175-unit dialog bar.
    return QSize(340, 700);
}
