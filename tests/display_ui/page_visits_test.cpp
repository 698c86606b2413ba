// Looking at a page changes no document: entering a tool page through its tab and leaving it again
// leaves every open document unmodified, so that File > Open and Quit ask about nothing.
#include <QTabWidget>

#include "app/ui/page_index.h"
#include "app/ui/setup_page.h"
#include "app/ui/setup_sheet.h"
#include "tests/common/two_window_fixture.h"

namespace {

class PageVisits : public TwoWindowTest {
protected:
    void SwitchTo(int index)
    {
        m_frame->GetSheet()->TabControl()->setCurrentIndex(index);
        Settle();
    }
    // The documents of every window now open (a page may open one of its own) that are modified.
    QStringList ModifiedDocuments() const
    {
        QStringList names;
        for (CSplitFrame* split : m_frame->SplitFrames())
            if (CQuavelonDoc* doc = split->GetDocument(); doc && doc->IsModified())
                names << (doc->m_strWaveFile.isEmpty() ? QStringLiteral("(untitled)") : doc->m_strWaveFile);
        return names;
    }
};

TEST_F(PageVisits, EnteringAndLeavingAPageLeavesTheDocumentsUnmodified)
{
    CSetupSheet* sheet = m_frame->GetSheet();
    ASSERT_EQ(sheet->GetPageCount(), SETUP_PAGE_COUNT);
    // The pages a user looks at on the way, each entered from the Play page and left to it again,
    // in both windows.
    const int pages[] = {PAGE_SPECTRO, PAGE_MARKER,   PAGE_GROOMING, PAGE_FZERO,    PAGE_SMOOTHING,
                         PAGE_COLOR,   PAGE_LENS,     PAGE_PRINT,    PAGE_ANNOTATION, PAGE_TABLE,
                         PAGE_TEXT,    PAGE_BOOKMARK, PAGE_SYNTHE,   PAGE_MIDI,     PAGE_STATISTICS,
                         PAGE_FILTERING, PAGE_ANALYSIS, PAGE_LANGUAGE_LAB};
    for (CSplitFrame* window : {m_first, m_second}) {
        Activate(window);
        SwitchTo(PAGE_PLAY);
        for (int page : pages) {
            SCOPED_TRACE(sheet->GetPage(page)->Caption().toStdString());
            for (CSplitFrame* split : m_frame->SplitFrames())
                if (split->GetDocument())
                    split->GetDocument()->SetModifiedFlag(FALSE);
            if (m_frame->MDIGetActive() != window)
                Activate(window);
            SwitchTo(page);
            EXPECT_EQ(sheet->GetActiveIndex(), page);
            EXPECT_EQ(ModifiedDocuments(), QStringList()) << "on entering";
            SwitchTo(PAGE_PLAY);
            EXPECT_EQ(ModifiedDocuments(), QStringList()) << "on leaving";
        }
    }
}

} // namespace
