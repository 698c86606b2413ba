// The Highlight page on a real document: the list as the editing form of the document's highlights,
// the definition table, creating and marking highlights, the table file and the data file.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMouseEvent>
#include <QLabel>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

#include "annotation/contour_types.h"
#include "annotation/highlight_list.h"
#include "annotation/ui/highlight_table_window.h"
#include "alignment/ui/page_align.h"
#include "annotation/ui/page_marker.h"
#include "app/ui/app_commands.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "datafiles/ui/page_transfer.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

namespace {
// A left click as the user gives it: press and release at a point of a widget.
void Click(QWidget* widget, const QPoint& at)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &e);
    }
}

HIGHLIGHT Highlight(const QString& name, int32_t start, int32_t end)
{
    HIGHLIGHT h;
    h.Name = name;
    h.StartIndex = start;
    h.EndIndex = end;
    h.FZeroWidth = 4;
    h.FZeroOn = 1;
    h.FZeroColor = 0x00FF00;
    h.BackgroundOn = 1;
    h.BackgroundColor = 0xFFE0C0;
    return h;
}

class HighlightPage : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        m_wave = QDir(m_dir).filePath(QStringLiteral("source.wav"));
        ASSERT_TRUE(testkit::WriteWave16(m_wave.toStdString(), testkit::Sine(180.0, 2.0, 10000), 10000, 1));
        ASSERT_TRUE(Doc().OpenSoundFile(m_wave, FALSE));
        m_page = m_frame->GetPageAs<CPageMarker>(PAGE_MARKER);
        ASSERT_NE(m_page, nullptr);
        qv::MessageLog::StartRecording();
    }
    void TearDown() override
    {
        CPageMarker::SetMarkKeysProbe({});
        qv::MessageLog::StopRecording();
        DocFrameTest::TearDown();
    }
    void Enter() { ASSERT_TRUE(m_frame->SetActivePage(PAGE_MARKER)); }
    void Leave() { ASSERT_TRUE(m_frame->SetActivePage(PAGE_PLAY)); }
    // A selection of the analysis pane in samples.
    void Select(uint32_t begin, uint32_t end)
    {
        View().m_bSelectionActive = 1;
        View().m_rcSelection = QRect(QPoint(100, 10), QPoint(200, 50));
        View().m_nSelectionBegin = begin;
        View().m_nSelectionEnd = end;
    }
    int DefinitionsNamed(const QString& name) const
    {
        return int(std::count_if(m_page->m_Definitions.begin(), m_page->m_Definitions.end(),
                                 [&](const HIGHLIGHT& d) { return d.Name == name; }));
    }
    QString m_wave;
    CPageMarker* m_page = nullptr;
};
} // namespace

TEST_F(HighlightPage, LeavingThePageStoresTheListSortedAndKeepsWhatItDoesNotShow)
{
    HIGHLIGHT take = Highlight(QStringLiteral("STUDENT"), 15000, 18000);
    take.RecordIndex = 3;
    take.NbImitation = 2;
    take.Glissando = 11;
    take.GlissandoThreshold = 25;
    take.URL = QStringLiteral("lesson/1.htm");
    take.Text = QStringLiteral("bonjour");
    Doc().m_audio.m_highlights = {take, Highlight(QStringLiteral("word"), 1000, 2000),
                                  Highlight(QString(), 3000, 4000)};
    Enter();
    EXPECT_EQ(m_page->RowCount(), 2); // the nameless highlight gets no row
    m_page->SortHighlightList(HL_NAME);
    EXPECT_EQ(m_page->RowColumns(0)[HL_NAME], QStringLiteral("STUDENT"));
    Leave();

    const std::vector<HIGHLIGHT>& h = Doc().m_audio.m_highlights;
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].Name, QStringLiteral("word"));
    EXPECT_EQ(h[1].Name, QStringLiteral("STUDENT"));
    EXPECT_EQ(h[1].StartIndex, 15000);
    EXPECT_EQ(h[1].RecordIndex, 3);
    EXPECT_EQ(h[1].NbImitation, 2);
    EXPECT_EQ(h[1].Glissando, 11);
    EXPECT_EQ(h[1].GlissandoThreshold, 25);
    EXPECT_EQ(h[1].URL, take.URL);
    EXPECT_EQ(h[1].Text, take.Text);
    ASSERT_EQ(Doc().m_audio.m_limitHighlights.size(), 1u);
    EXPECT_EQ(Doc().m_audio.m_limitHighlights[0].RecordIndex, 3);
}

TEST_F(HighlightPage, TheLimitDefinitionIsAddedOnceAndTheLabelListShowsTheNames)
{
    for (int k = 0; k < 3; ++k) {
        Enter();
        Leave();
    }
    EXPECT_EQ(DefinitionsNamed(QStringLiteral("LIMIT")), 1);
    const HIGHLIGHT& limit = m_page->m_Definitions[size_t(FindDefinition(m_page->m_Definitions, "LIMIT"))];
    EXPECT_EQ(limit.BackgroundOn, 1);
    EXPECT_EQ(limit.FZeroOn + limit.IntensityOn + limit.WaveOn + limit.SpectroOn, 0);
    // The working definition is what it was.
    EXPECT_EQ(m_page->m_WorkingDefinition.FZeroOn, 1);

    Enter();
    ASSERT_NE(m_page->LabelList(), nullptr);
    QListWidget* labels = m_page->LabelList()->m_pList;
    ASSERT_EQ(labels->count(), m_page->Names()->count());
    EXPECT_EQ(labels->item(0)->text(), CPageMarker::kBlankName);
    EXPECT_EQ(labels->item(1)->text(), QStringLiteral("LIMIT"));

    // Adding a definition under a name that has one appends a second; the first is still shown.
    m_page->Names()->setEditText(QStringLiteral("LIMIT"));
    m_page->AddDefinition();
    EXPECT_EQ(DefinitionsNamed(QStringLiteral("LIMIT")), 2);
    EXPECT_EQ(m_page->Names()->currentIndex(), 0);
}

TEST_F(HighlightPage, CreatingFromTheSelectionAddsOrRetimes)
{
    Enter();
    m_page->Names()->setEditText(QStringLiteral("vowel"));
    m_page->AddDefinition();
    m_page->Names()->setCurrentIndex(m_page->Names()->findText(QStringLiteral("vowel")));
    m_page->SelectHighlightName();
    Select(5000, 7500);
    m_page->CreateHighlightFromSelection();
    ASSERT_EQ(Doc().m_audio.m_highlights.size(), 1u);
    const HIGHLIGHT made = Doc().m_audio.m_highlights[0];
    EXPECT_EQ(made.Name, QStringLiteral("vowel"));
    EXPECT_EQ(made.StartTime, QStringLiteral("0.500"));
    EXPECT_EQ(made.EndTime, QStringLiteral("0.750"));
    EXPECT_EQ(made.StartIndex, 5000);
    EXPECT_EQ(made.EndIndex, 7500);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_FALSE(View().HasPaneSelection());

    // A selection inside it re-times it: name and look stay.
    m_page->Names()->setCurrentIndex(0);
    m_page->SelectHighlightName();
    Select(5500, 6000);
    m_page->CreateHighlightFromSelection();
    Leave();
    ASSERT_EQ(Doc().m_audio.m_highlights.size(), 1u);
    EXPECT_EQ(Doc().m_audio.m_highlights[0].Name, QStringLiteral("vowel"));
    EXPECT_EQ(Doc().m_audio.m_highlights[0].StartIndex, 5500);
    EXPECT_EQ(Doc().m_audio.m_highlights[0].FZeroColor, made.FZeroColor);

    // All five features off: nothing is made, even with a selection.
    Enter();
    m_page->m_WorkingDefinition.FZeroOn = m_page->m_WorkingDefinition.IntensityOn = 0;
    m_page->m_WorkingDefinition.WaveOn = m_page->m_WorkingDefinition.SpectroOn = 0;
    m_page->m_WorkingDefinition.BackgroundOn = 0;
    Select(15000, 16000);
    m_page->CreateHighlightFromSelection();
    EXPECT_EQ(m_page->RowCount(), 1);
}

TEST_F(HighlightPage, DeletingRemovesOnlyTheHighlightsInsideTheSelection)
{
    Doc().m_audio.m_highlights = {Highlight(QStringLiteral("a"), 9000, 15000), Highlight(QStringLiteral("b"), 10000, 20000),
                                  Highlight(QStringLiteral("c"), 12000, 13000)};
    Enter();
    Select(10000, 20000);
    m_page->DeleteHighlightsInSelection();
    ASSERT_EQ(Doc().m_audio.m_highlights.size(), 1u);
    EXPECT_EQ(Doc().m_audio.m_highlights[0].Name, QStringLiteral("a"));
    EXPECT_EQ(m_page->RowCount(), 1);
}

TEST_F(HighlightPage, AMarkHeldDuringPlaybackEndsWhenTheKeysAreReleasedOrThePlaybackStops)
{
    Enter();
    m_page->Names()->setEditText(QStringLiteral("tap"));
    m_page->AddName();
    m_page->Names()->setCurrentIndex(m_page->Names()->findText(QStringLiteral("tap")));
    m_page->SelectHighlightName();
    bool keys = false;
    CPageMarker::SetMarkKeysProbe([&] { return keys; });
    m_page->MarkHighlightDuringPlayback(1000);
    keys = true;
    m_page->MarkHighlightDuringPlayback(2000);
    m_page->MarkHighlightDuringPlayback(2500);
    keys = false;
    m_page->MarkHighlightDuringPlayback(3000);
    ASSERT_EQ(Doc().m_audio.m_highlights.size(), 1u);
    EXPECT_EQ(Doc().m_audio.m_highlights[0].StartTime, QStringLiteral("0.200 s"));
    EXPECT_EQ(Doc().m_audio.m_highlights[0].EndTime, QStringLiteral("0.300 s"));
    EXPECT_EQ(Doc().m_audio.m_highlights[0].Name, QStringLiteral("tap"));
    EXPECT_EQ(m_page->m_nMarkStart, -1);

    // Held through the end of a playback: the mark ends at the last position heard, and the next
    // playback starts without a pending mark.
    keys = true;
    m_page->MarkHighlightDuringPlayback(12000);
    m_page->MarkHighlightDuringPlayback(14000);
    m_page->EndHighlightMark();
    EXPECT_EQ(m_page->m_nMarkStart, -1);
    ASSERT_EQ(Doc().m_audio.m_highlights.size(), 2u);
    EXPECT_EQ(Doc().m_audio.m_highlights[1].StartIndex, 12000);
    EXPECT_EQ(Doc().m_audio.m_highlights[1].EndIndex, 14000);
    keys = false;
    m_page->MarkHighlightDuringPlayback(100);
    EXPECT_EQ(Doc().m_audio.m_highlights.size(), 2u);
}

TEST_F(HighlightPage, HighlightsSavedInTheDataFileReadBackEqualAndRefillTheList)
{
    HIGHLIGHT a = Highlight(QStringLiteral("a <b> & \"c\""), 1000, 2000);
    a.URL = QStringLiteral("x.htm?a=1&b=2");
    a.Text = QString::fromUtf8("\xce\xb1 word");
    a.RecordIndex = 5;
    a.StereoSide = 0;
    a.DottedOn = 1;
    HIGHLIGHT limit = Highlight(QStringLiteral("LIMIT"), 12000, 12500);
    limit.SpectroOn = 1;
    limit.SpectroColor = 0x123456;
    Doc().m_audio.m_highlights = {a, limit};
    Enter();
    Leave();
    const std::vector<HIGHLIGHT> before = Doc().m_audio.m_highlights;
    auto* transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    ASSERT_NE(transfer, nullptr);
    const QString path = QDir(m_dir).filePath(QStringLiteral("talk.qv2"));
    ASSERT_TRUE(transfer->WriteDataFile(path));
    Doc().m_audio.m_highlights.clear();
    Enter();
    EXPECT_EQ(m_page->RowCount(), 0);
    transfer->OpenDataFile(path, 0);
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'\n').toStdString();
    const std::vector<HIGHLIGHT>& after = Doc().m_audio.m_highlights;
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        HIGHLIGHT expected = before[i];
        // The file writes the times from the indexes, without the unit.
        expected.StartTime = FormatHighlightTimeNoUnit(uint32_t(expected.StartIndex), 10000);
        expected.EndTime = FormatHighlightTimeNoUnit(uint32_t(expected.EndIndex), 10000);
        EXPECT_EQ(after[i], expected) << i;
    }
    // The page's list follows the file.
    m_page = m_frame->GetPageAs<CPageMarker>(PAGE_MARKER);
    ASSERT_EQ(m_page->RowCount(), 2);
    EXPECT_EQ(m_page->RowColumns(0)[HL_NAME], a.Name);
    EXPECT_EQ(m_page->RowColumns(1)[HL_SPECTRO], QStringLiteral("RGB(86,52,18)"));
}

TEST_F(HighlightPage, TheTableFileReplacesTheNamesAndAFailedSaveIsReported)
{
    Enter();
    m_page->Names()->setEditText(QStringLiteral("Word"));
    m_page->AddDefinition();
    const QString path = QDir(m_dir).filePath(QStringLiteral("names.ght"));
    m_chosen = path;
    AnswerFileDialogsWithChosen();
    m_page->SaveHighlightFile();
    ASSERT_TRUE(QFileInfo::exists(path));
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_TRUE(m_requests[0].save);
    EXPECT_EQ(m_requests[0].defaultExtension, QStringLiteral("ght"));

    m_page->Names()->addItem(QStringLiteral("extra"));
    m_page->LoadHighlightFile();
    QStringList names;
    for (int i = 0; i < m_page->Names()->count(); ++i)
        names << m_page->Names()->itemText(i);
    EXPECT_EQ(names, QStringList({"LIMIT", "Word"}));
    EXPECT_EQ(m_page->m_Definitions.size(), 2u);

    qv::MessageLog::Clear();
    m_chosen = QDir(m_dir).filePath(QStringLiteral("no/such/folder/names.ght"));
    m_page->SaveHighlightFile();
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(qv::MessageLog::Messages()[0].startsWith(QStringLiteral("The highlight table ")));
    m_page->LoadHighlightFile();
    EXPECT_EQ(qv::MessageLog::Messages().size(), 2);
    EXPECT_EQ(m_page->m_Definitions.size(), 2u); // the table is kept
}

TEST_F(HighlightPage, ThePageAndThePaneWithHighlightsDraw)
{
    ShowFrame(QSize(1400, 900));
    HIGHLIGHT word = Highlight(QStringLiteral("word"), 3000, 7000);
    word.FZeroColor = 0x0000FF;
    word.WaveOn = 1;
    word.WaveColor = 0xFF0000;
    HIGHLIGHT limit = Highlight(QStringLiteral("LIMIT"), 11000, 12000);
    limit.FZeroOn = 0;
    limit.BackgroundColor = 0x80FF80;
    Doc().m_audio.m_highlights = {word, limit};
    Enter();
    for (int k = 0; k < 5; ++k)
        QApplication::processEvents();
    EXPECT_EQ(m_page->RowCount(), 2);
    const QImage page = m_page->grab().toImage();
    EXPECT_FALSE(page.isNull());
    page.save(QStringLiteral("/tmp/highlight_page.png"));
    View().RefreshPane();
    QApplication::processEvents();
    const QImage pane = m_split->grab().toImage();
    pane.save(QStringLiteral("/tmp/highlight_pane.png"));
    // The background of the limit highlight is painted in the pane.
    bool found = false;
    for (int y = 0; y < pane.height() && !found; y += 2)
        for (int x = 0; x < pane.width() && !found; x += 2)
            found = pane.pixelColor(x, y) == QColor(0x80, 0xFF, 0x80);
    EXPECT_TRUE(found);
}

TEST_F(HighlightPage, CtrlOverAHighlightPicksItsNameAndOverAGapTheBlankName)
{
    HIGHLIGHT found = Highlight(QStringLiteral("Vowel"), 2000, 3000); // made by an analysis: no time texts
    Doc().m_audio.m_highlights = {Highlight(QStringLiteral("word"), 500, 1500)};
    Enter();
    Leave(); // the listed highlight now has its time texts
    Doc().m_audio.m_highlights.push_back(found);
    Enter();
    ASSERT_TRUE(Doc().m_audio.m_highlights[1].StartTime.isEmpty());
    const struct {
        int position;
        bool ctrl;
        const char* name;
    } cases[] = {
        {1000, true, "word"}, {2500, true, "Vowel"}, {1800, true, "    "}, {1000, false, "    "},
    };
    for (const auto& k : cases) {
        m_page->SelectHighlightAtMouse(k.position, k.ctrl);
        EXPECT_EQ(m_page->Names()->currentText(), QString::fromLatin1(k.name)) << k.position;
    }
}

TEST_F(HighlightPage, CreatingOrDeletingHighlightsMarksTheAlignedTextChanged)
{
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    ASSERT_NE(align, nullptr);
    Enter();
    m_page->m_WorkingDefinition.FZeroOn = 1;
    struct Step {
        const char* what;
        std::function<void()> run;
        int changed;
    };
    const Step steps[] = {
        // A selection inside an existing highlight only re-times it: no highlight is made.
        {"create", [&] { Select(2000, 4000); m_page->CreateHighlightFromSelection(); }, 1},
        {"retime", [&] { Select(2500, 3000); m_page->CreateHighlightFromSelection(); }, 0},
        {"delete", [&] { Select(0, 20000); m_page->DeleteHighlightsInSelection(); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        align->m_bTextChanged = 0;
        step.run();
        EXPECT_EQ(align->m_bTextChanged, step.changed);
    }
    EXPECT_TRUE(Doc().m_audio.m_highlights.empty());
}

TEST_F(HighlightPage, AMacroSelectStepBringsTheHighlightAndAnnotationPagesBack)
{
    // Entering the page while a macro is recorded writes its step; replaying the text shows it.
    m_frame->SetActivePage(PAGE_PLAY);
    TriggerAction(ID_MACRO_START);
    Enter();
    m_frame->SetActivePage(PAGE_ANNOTATION);
    TriggerAction(ID_MACRO_STOP);
    EXPECT_TRUE(m_frame->m_macroText.contains(QStringLiteral("PageMarker"))) << m_frame->m_macroText.toStdString();
    const struct {
        const char* key;
        const char* command;
        int activeAfter;
    } steps[] = {
        {"PageMarker", "Select", PAGE_MARKER},
        {"PageAnnotation", "Select", PAGE_ANNOTATION},
        // Other steps under the key still reach the recording commands: the page stays.
        {"PageMarker", "Stop", PAGE_ANNOTATION},
        {"PageMarker", "Select", PAGE_MARKER},
    };
    m_frame->SetActivePage(PAGE_PLAY);
    for (const auto& step : steps) {
        m_frame->DispatchMacroStep(QString::fromLatin1(step.key), QString::fromLatin1(step.command), QString());
        EXPECT_EQ(m_frame->GetActivePageIndex(), step.activeAfter) << step.key << " " << step.command;
    }
}

TEST_F(HighlightPage, ClickingALabelNamesAndMakesAHighlightAndTheListFollowsTheFrame)
{
    ShowFrame(QSize(1400, 900));
    Enter();
    CHighlightTable* window = m_page->LabelList();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    QListWidget* labels = window->findChild<QListWidget*>(QStringLiteral("IDC_%1").arg(CHighlightTable::IDC_LABELS));
    ASSERT_NE(labels, nullptr);
    const int limit = labels->row(labels->findItems(QStringLiteral("LIMIT"), Qt::MatchExactly).value(0));
    ASSERT_GT(limit, 0);

    // A click on a name with a selection in the analysis pane: the name is current and the
    // selection becomes a highlight of it.
    Select(5000, 7500);
    const QRect at = labels->visualItemRect(labels->item(limit));
    Click(labels->viewport(), at.center());
    EXPECT_EQ(m_page->Names()->currentText(), QStringLiteral("LIMIT"));
    ASSERT_EQ(m_page->RowCount(), 1);
    EXPECT_EQ(m_page->RowColumns(0)[HL_NAME], QStringLiteral("LIMIT"));

    // The main window moves by 100 pixels to the right: the label list goes with it.
    const QPoint before = window->pos();
    m_frame->move(m_frame->pos() + QPoint(100, 0));
    QApplication::processEvents();
    EXPECT_EQ(window->pos(), before + QPoint(100, 0));

    // The list is the page's own palette: it goes with the page, and comes back with it.
    Leave();
    EXPECT_FALSE(window->isVisible()) << "the label list stays over the Fo scale of another page";
    Enter();
    EXPECT_TRUE(m_page->LabelList()->isVisible());
}

TEST_F(HighlightPage, SavingTheSelectedRowsSoundNamesItsFileByItsRow)
{
    Doc().m_audio.m_highlights = {Highlight(QStringLiteral("a"), 1000, 3000), Highlight(QStringLiteral("b"), 5000, 9000)};
    ShowFrame(QSize(1400, 900));
    Enter();
    QApplication::processEvents();
    ASSERT_EQ(m_page->RowCount(), 2);
    auto* list = m_page->findChild<QTreeWidget*>(QStringLiteral("IDC_%1").arg(CPageMarker::IDC_LIST));
    ASSERT_NE(list, nullptr);
    // The second row clicked in the list, then "Save highlight segments sounds", one file per row.
    QTreeWidgetItem* second = list->topLevelItem(1);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->text(HL_NAME), QStringLiteral("b"));
    list->setCurrentItem(second);
    ASSERT_EQ(list->selectedItems(), QList<QTreeWidgetItem*>{second});
    m_chosen = QDir(m_dir).filePath(QStringLiteral("out.wav"));
    AnswerFileDialogsWithChosen();
    auto* save = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CPageMarker::IDC_SAVE_SOUNDS));
    ASSERT_NE(save, nullptr);
    save->click();
    EXPECT_TRUE(QFileInfo::exists(QDir(m_dir).filePath(QStringLiteral("out_b_2.wav"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(m_dir).filePath(QStringLiteral("out_b_1.wav"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(m_dir).filePath(QStringLiteral("out_a_1.wav"))));
}

TEST_F(HighlightPage, ANewGlissandoConstantClassifiesTheContoursAgain)
{
    // A rise of 3.2 semitones in 0.1 s: 32 semitones per second, against a threshold of K / 1.
    SEGMENTITEM rise;
    rise.Type = SEGMENT_CONTOUR0 + CONTOUR_CNEU;
    rise.Name = QStringLiteral("Cneu");
    rise.Color = kContourTypeInfo[CONTOUR_CNEU].colour; // as the page draws a neutral contour
    rise.Width = kDefaultContourWidth;
    rise.Start = 1;
    rise.StartSampleIndex = 5000;
    rise.EndSampleIndex = 6000;
    rise.StartValue = 150;
    rise.EndValue = 180;
    Doc().m_audio.m_contours = {rise};
    Enter();
    auto* k = m_page->findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(CPageMarker::IDC_K));
    ASSERT_NE(k, nullptr);
    // Over the threshold of 50 the rise is not heard as a glissando: it stays neutral, and the
    // document is not marked for it.
    Doc().SetModifiedFlag(FALSE);
    k->setText(QStringLiteral("50"));
    ASSERT_EQ(Doc().m_audio.m_contours.size(), 1u);
    EXPECT_EQ(Doc().m_audio.m_contours[0].Name, QStringLiteral("Cneu"));
    EXPECT_FALSE(Doc().IsModified());
    // Under the threshold of 10 it is.
    k->setText(QStringLiteral("10"));
    EXPECT_EQ(m_page->m_nGlissandoConstant, 10);
    EXPECT_NE(Doc().m_audio.m_contours[0].Name, QStringLiteral("Cneu"));
    EXPECT_TRUE(Doc().IsModified());
}

namespace {
// Counts the paint events of a widget and of everything inside it.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* root) : m_root(root) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto* w = qobject_cast<QWidget*>(watched); w && (w == m_root || m_root->isAncestorOf(w)))
                ++paints;
        return false;
    }

private:
    QWidget* m_root;
};
} // namespace

// Shown with a document open, the page paints what changed and then rests: painting the colour
// swatches does not ask for the next paint. A changed working colour still reaches its swatch.
TEST_F(HighlightPage, AShownPageSettlesAfterPainting)
{
    m_frame->resize(1400, 900);
    m_frame->show();
    Enter();
    const auto settle = [] {
        for (int k = 0; k < 6; ++k)
            QApplication::processEvents();
    };
    settle();
    PaintCounter counter(m_page);
    settle();
    EXPECT_EQ(counter.paints, 0) << "the page goes on painting with nothing changed";

    // A colour the working definition takes from a definition reaches its swatch once, and the page
    // rests again.
    m_page->m_WorkingDefinition.FZeroColor = 0x102030;
    m_page->update();
    settle();
    auto* swatch = m_page->findChild<QLabel*>(QStringLiteral("IDC_1322"));
    ASSERT_NE(swatch, nullptr);
    EXPECT_TRUE(swatch->styleSheet().contains(QStringLiteral("#302010"))) << swatch->styleSheet().toStdString();
    counter.paints = 0;
    settle();
    EXPECT_EQ(counter.paints, 0);
}
