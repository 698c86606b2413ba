// Entering the Annotation page through its menu command: the document's Fo settings records take the
// sound's current settings as the Fo page's "All" says, the text window selects the text of the range
// the layer pane shows, and the layers are kept for undo.
#include <QAction>
#include <QCheckBox>
#include <QTextCursor>
#include <QTextEdit>

#include "analysis/ui/analysis_register.h"
#include "annotation/ui/annotation_register.h"
#include "annotation/ui/page_annotation.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/page_index.h"
#include "tests/display_ui/pane_fixture.h"

namespace {

TABLEITEM Word(const char* start, const char* end, const char* text)
{
    TABLEITEM s;
    s.text = QString::fromUtf8(text);
    s.start = QString::fromLatin1(start);
    s.end = QString::fromLatin1(end);
    s.channel = QStringLiteral("M");
    return s;
}

class AnnotationEntryTest : public PaneTest {
public:
    void SetUp() override
    {
        PaneTest::SetUp();
        if (HasFatalFailure())
            return;
        LoadSamples(testkit::Silence(3.0, 22050));
    }
    // Runs a page's command as its menu action does.
    void Trigger(int id)
    {
        auto* action = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(id));
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
        QApplication::processEvents();
    }
    // The layer pane shows samples [begin, end).
    void Show(uint32_t begin, uint32_t end)
    {
        Layers().m_nFirstSample = begin;
        Layers().m_nShownWidth = end - begin;
        Layers().m_nShownBegin = begin;
        Layers().m_nShownEnd = end;
    }
};

} // namespace

TEST_F(AnnotationEntryTest, FoSettingsRecordsFollowTheFoPagesAllBox)
{
    struct Case {
        const char* what;
        bool all;
        bool globalRefreshed;
    };
    for (const Case& c : {Case{"All checked: both records", true, true},
                          Case{"All unchecked: the current-range record only", false, false}}) {
        SCOPED_TRACE(c.what);
        Trigger(ID_FZERO);
        ASSERT_EQ(m_frame->GetActivePageIndex(), PAGE_FZERO);
        auto* all = m_frame->GetPage(PAGE_FZERO)->findChild<QCheckBox*>(QStringLiteral("IDC_2089"));
        ASSERT_NE(all, nullptr);
        if (all->isChecked() != c.all)
            all->click();
        ASSERT_EQ(all->isChecked(), c.all);
        Trigger(ID_HIGHLIGHT);
        ASSERT_EQ(m_frame->GetActivePageIndex(), PAGE_MARKER);

        // The sound's settings change after the records were last taken.
        CAudioBuffer& a = Doc().m_audio;
        const int32_t was = a.m_globalSettings.VoisSeuil;
        a.m_currentSettings.VoisSeuil = was;
        a.VoisSeuil = was + 17;
        Trigger(ID_ANNOTATION);
        ASSERT_EQ(m_frame->GetActivePageIndex(), PAGE_ANNOTATION);
        EXPECT_EQ(a.m_currentSettings.VoisSeuil, was + 17);
        EXPECT_EQ(a.m_globalSettings.VoisSeuil, c.globalRefreshed ? was + 17 : was);
        a.VoisSeuil = was;
        a.m_globalSettings.VoisSeuil = was;
    }
}

TEST_F(AnnotationEntryTest, TextOfTheShownRangeIsSelectedAndTheLayersKeptForUndo)
{
    CLayerBank& live = Doc().m_audio.LayerTables;
    live[0].Add(Word("0.000", "1.000", "un"));
    live[0].Add(Word("1.000", "2.000", "deux"));
    live[0].Add(Word("2.000", "3.000", "trois"));
    IAlignPageLink* align = Link<IAlignPageLink>();
    ASSERT_NE(align, nullptr);
    align->EnsureTextWindow();
    align->RegenerateAlignedText();
    QTextEdit* edit = align->TextWindowEdit();
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->toPlainText().contains(QStringLiteral("deux")));

    struct Case {
        const char* what;
        uint32_t begin, end;
        QString selected;
    };
    for (const Case& c : {Case{"inside the second word", 26460, 39690, QStringLiteral("deux")},
                          Case{"over the first two words", 11025, 33075, QStringLiteral("un$ deux")}}) {
        SCOPED_TRACE(c.what);
        Trigger(ID_HIGHLIGHT);
        Show(c.begin, c.end);
        QTextCursor start(edit->document());
        edit->setTextCursor(start);
        Doc().m_audio.SnapshotLayerTables[0].RemoveAll();
        Trigger(ID_ANNOTATION);
        ASSERT_EQ(m_frame->GetActivePageIndex(), PAGE_ANNOTATION);
        EXPECT_EQ(edit->textCursor().selectedText().trimmed(), c.selected);
        // The layers as they were on entry are what the layers' undo gives back.
        EXPECT_EQ(Doc().m_audio.SnapshotLayerTables[0], live[0]);
    }
}
