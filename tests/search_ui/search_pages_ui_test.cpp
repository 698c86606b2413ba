#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <memory>

#include "app/ui/link_registry.h"
#include "app/ui/links/lexicon_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/show_workbook.h"
#include "app/ui/splash.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "layers/ui/page_table.h"
#include "platform/excel_dispatch.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "search/concordance_link.h"
#include "search/search_align_link.h"
#include "search/ui/concordance_window.h"
#include "search/ui/lexicon_dialog.h"
#include "search/ui/table_search_pages.h"

namespace {

TABLEITEM Seg(const char* text, const char* start, const char* end, int creation)
{
    TABLEITEM t;
    t.text = QString::fromUtf8(text);
    t.start = QString::fromLatin1(start);
    t.end = QString::fromLatin1(end);
    t.creation = creation;
    t.channel = QStringLiteral("M");
    return t;
}

// A left click on a cell of a list.
void ClickCell(QTableWidget* list, int row, int column = 0)
{
    ASSERT_NE(list->item(row, column), nullptr) << row;
    const QRect cell = list->visualItemRect(list->item(row, column));
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, QPointF(cell.center()), list->viewport()->mapToGlobal(QPointF(cell.center())),
                          Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &click);
    }
}

// A button of a page or dialog by its id.
void Press(QWidget* parent, int id)
{
    auto* button = parent->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

class SearchPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSplashWnd::EnableSplash(false);
        qv::MessageLog::Clear();
        qv::MessageLog::StartRecording();
        m_frame = std::make_unique<CMainFrame>(QRect(0, 0, 1400, 900));
        m_split = m_frame->OpenSplitFrame();
        ASSERT_NE(m_split, nullptr);
        QString demo = QStringLiteral(QUAVELON_SOURCE_DIR "/resources/demo.wav");
        ASSERT_TRUE(Doc().OpenSoundByPath(demo));
        Doc().m_audio.EmptyAllLayerBanks();
        CLayerTable& words = Doc().m_audio.LayerTables[0];
        words.Add(Seg("le chat", "0.100", "0.400", 5));
        words.Add(Seg("dort", "0.400", "0.600", 6));
        words.Add(Seg("l'homme", "0.600", "0.700", 7));
        Doc().m_audio.LayerTables[0].SortAndRenumber(0);
        Doc().m_audio.LayerTables[1].Add(Seg("chat noir", "0.000", "1.000", 9));
        Doc().m_audio.LayerTables[1].SortAndRenumber(1);
        for (int i = 1; i < kLayerCount; ++i)
            Pane().Layer(i).Rank = 0;
        Pane().Layer(0).Rank = 1;
        qv::MessageLog::Clear();
    }
    void TearDown() override
    {
        CQuavelonDoc::SetFileDialogChooser({});
        SetConcordanceHitOpener({});
        if (m_split && m_split->GetDocument())
            m_split->GetDocument()->SetModifiedFlag(FALSE);
        m_frame.reset();
        QApplication::processEvents();
        qv::MessageLog::StopRecording();
        qv::MessageLog::Clear();
    }
    CQuavelonDoc& Doc() { return *m_split->GetDocument(); }
    CWaveView& Pane() { return *m_split->GetLayerView(); }
    CPageTable* Tables()
    {
        auto* page = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
        page->EnsureCreated();
        return page;
    }
    QTabWidget* Sheet() { return Tables()->findChild<QTabWidget*>(QStringLiteral("TableSheet")); }

    QTemporaryDir m_dir;
    std::unique_ptr<CMainFrame> m_frame;
    CSplitFrame* m_split = nullptr;
};

} // namespace

TEST_F(SearchPages, LexiconPageListsRankedWordsAndShowsTheEntryOfAClickedWord)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    auto* lex = qobject_cast<CPageTableDico*>(Tables()->InnerPage(CPageTable::LEXICON_PAGE));
    ASSERT_NE(lex, nullptr);
    lex->SetLexiconText(QStringLiteral("chat\tNOM\tSa\nhomme\tNOM\tOm\n"));
    Sheet()->setCurrentIndex(CPageTable::LEXICON_PAGE);
    lex->FillLexiconList(true); // what entering the page does when the frame is shown
    QTableWidget* list = lex->List();
    ASSERT_EQ(list->rowCount(), 5) << "only the ranked layer 0: le, chat, dort, l', homme";
    QStringList words;
    for (int r = 0; r < list->rowCount(); ++r)
        words << list->item(r, 1)->text();
    EXPECT_EQ(words, (QStringList{"chat", "dort", "homme", "l'", "le"}));
    EXPECT_EQ(list->item(0, 5)->text(), "NOM");
    EXPECT_EQ(list->item(2, 6)->text(), "Om");
    EXPECT_EQ(list->item(2, 4)->text(), "2") << "the segment index of l'homme";

    // Without a workbook and with the file dialog cancelled, the first click says so once, shows no
    // entry and still selects the word's segment; the next click asks nothing again.
    CQuavelonDoc::SetFileDialogChooser([](const DocFileDialogRequest&) { return QString(); });
    qv::MessageLog::Clear();
    ClickCell(list, 2);
    ClickCell(list, 0);
    EXPECT_EQ(qv::MessageLog::Messages(),
              QStringList{"Default lexicon file not found!\nPlease select a(nother) file"});
    EXPECT_EQ(lex->EntryDialog(), nullptr);
    EXPECT_EQ(Pane().m_nCurrentSegment, 0) << "le chat";

    // The workbook gives the popup's fields; a click selects the word's segment.
    std::vector<QStringList> rows = {
        {"chat", "Sa", "NOM", "x"}, {"homme", "Om", "NOM", "y"}, {"zzz", "z", "ADV", "last"}};
    lex->SetLexiconRows(rows);
    ClickCell(list, 2);
    ASSERT_NE(lex->EntryDialog(), nullptr);
    EXPECT_TRUE(lex->EntryDialog()->Text().startsWith(
        QStringLiteral("Item:  \thomme\nField1:\tOm\nField2:\tNOM\nField3:\ty\nField4:\t?")))
        << lex->EntryDialog()->Text().toStdString();
    EXPECT_EQ(Pane().m_nCurrentLayer, 0);
    EXPECT_EQ(Pane().m_nCurrentSegment, 2);
    // Two steps larger: the next entry keeps the size; the last row of the sheet is found.
    Press(lex->EntryDialog(), CLexiconDialog::IDC_LARGER);
    Press(lex->EntryDialog(), CLexiconDialog::IDC_LARGER);
    EXPECT_EQ(lex->m_nEntryFontHeight, 260);
    lex->ShowLexiconEntry(QStringLiteral("zzz"));
    EXPECT_EQ(lex->EntryDialog()->FontHeightTwips(), 260);
    EXPECT_TRUE(lex->EntryDialog()->Text().contains(QStringLiteral("Field3:\tlast")));
    // The look-ups the layer pane uses keep working.
    EXPECT_TRUE(lex->LookupWordCategories(QStringLiteral("chat")));
    EXPECT_EQ(lex->Categories(), QStringList{"NOM"}) << "the category is the third column";
    EXPECT_EQ(lex->ReadLexiconFields(QStringLiteral("homme")), 1);
    EXPECT_EQ(lex->Field(1), "Om");

    // Add fields: the words of layer 0 found in the lexicon take their fields, the text keeps its
    // delimiters.
    EXPECT_EQ(lex->AddLexiconFieldsToSegments(0), 1);
    EXPECT_EQ(Doc().m_audio.LayerTables[0][0].text, QStringLiteral("le chat{Sa|NOM|x}"));
    EXPECT_EQ(Doc().m_audio.LayerTables[0][2].text, QStringLiteral("l'homme")) << "not a headword";
    EXPECT_EQ(lex->AddLexiconFieldsToSegments(-1), -1);
    // The Tables page's button does the same on the layer pane's current layer.
    Doc().m_audio.LayerTables[1][0].text = QStringLiteral("chat noir");
    Pane().m_nCurrentLayer = 1;
    auto* tablesButton = Tables()->findChild<QPushButton*>(QStringLiteral("TableAddLexiconFields"));
    ASSERT_NE(tablesButton, nullptr);
    tablesButton->click();
    EXPECT_EQ(Doc().m_audio.LayerTables[1][0].text, QStringLiteral("chat{Sa|NOM|x} noir"));
}

TEST_F(SearchPages, QueryPageRunsTheCriteriaAndSelectsAResultsSegment)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    auto* query = qobject_cast<CPageTableQuery*>(Tables()->InnerPage(CPageTable::QUERY_PAGE));
    ASSERT_NE(query, nullptr);
    Sheet()->setCurrentIndex(CPageTable::QUERY_PAGE);
    query->m_richEntry->setText(QStringLiteral("chat"));
    Press(query, CPageTableQuery::IDC_ADD);
    ASSERT_EQ(query->CriteriaList()->rowCount(), 1);
    EXPECT_EQ(query->CriteriaList()->item(0, 1)->text(), " ");
    EXPECT_EQ(query->CriteriaList()->item(0, 3)->text(), "100 ms");
    EXPECT_TRUE(query->IsMarked(0));
    ASSERT_EQ(query->Results().size(), 2u) << "layer 0's 'le chat' (300 ms) and layer 1's 'chat noir' (1 s)";
    // AND with a maximum of 500 ms keeps the short one.
    query->m_richEntry->clear();
    query->m_comboLogical->setCurrentIndex(QUERY_AND);
    query->m_sliderMax->setValue(500);
    Press(query, CPageTableQuery::IDC_ADD);
    ASSERT_EQ(query->Results().size(), 1u);
    EXPECT_EQ(query->Results()[0].layer, 0);
    EXPECT_EQ(query->ResultList()->item(0, 3)->text(), "5") << "the creation number";
    // The slider cannot take the minimum above the maximum.
    query->m_sliderMin->setValue(800);
    EXPECT_EQ(query->m_sliderMin->value(), 500);

    ClickCell(query->ResultList(), 0);
    EXPECT_EQ(Pane().m_nCurrentLayer, 0);
    EXPECT_EQ(Pane().m_nCurrentSegment, 0) << "the segment's index, not its creation number";

    // Delete removes the marked row and runs again.
    Press(query, CPageTableQuery::IDC_DELETE);
    EXPECT_EQ(query->CriteriaList()->rowCount(), 1);
    EXPECT_EQ(query->Results().size(), 2u);
    Press(query, CPageTableQuery::IDC_CLEAR);
    EXPECT_EQ(query->CriteriaList()->rowCount(), 0);
    EXPECT_EQ(query->ResultList()->rowCount(), 0);
}

TEST_F(SearchPages, ConcordancerBuildsSearchesOpensHitsAndSavesQueryFiles)
{
    const QString folder = m_dir.path() + u'/';
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(folder + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("one.txt", "le chat dort sur la table");
    write("two.txt", "un chat & un chien");
    write("bad.textgrid", "garbage");
    QFile::copy(QStringLiteral(QUAVELON_SOURCE_DIR "/resources/demo.wav"), folder + "one.wav");

    Pane().m_bPlayCursor = 0;
    CConcordanceWindow window;
    window.BuildConcordanceDatabase(folder);
    ASSERT_EQ(window.Records().size(), 2u);
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(qv::MessageLog::Messages()[0].contains(QStringLiteral("bad.textgrid")));
    EXPECT_EQ(window.List()->rowCount(), 2) << "the file list";
    EXPECT_EQ(window.List()->item(0, 7)->text(), "yes");
    EXPECT_EQ(window.List()->item(1, 7)->text(), "no");
    // Listing the files shows the Align page, with the layer pane playing the segments chosen in it.
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_ALIGN);
    EXPECT_EQ(Pane().m_bPlayCursor, 1);

    qv::MessageLog::Clear();
    window.SearchCorpus();
    EXPECT_EQ(qv::MessageLog::Messages(), QStringList{"Please enter search text in box!"});
    window.SearchBox()->setText(QStringLiteral("chat"));
    window.SearchCorpus();
    ASSERT_EQ(window.Rows().size(), 2u);
    EXPECT_EQ(window.CounterText(CConcordanceWindow::IDC_OCCURRENCES), "2 occurrence(s)");
    EXPECT_EQ(window.CounterText(CConcordanceWindow::IDC_FILES), "2 files searched");
    EXPECT_EQ(window.Rows()[0].leftContext, "le");
    EXPECT_EQ(window.Rows()[1].rightContext, "& un chien");

    std::vector<CONCORDANCEHITREQUEST> opened;
    SetConcordanceHitOpener([&](const CONCORDANCEHITREQUEST& r) {
        opened.push_back(r);
        return 1;
    });
    ClickCell(window.List(), 0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].folder, folder);
    EXPECT_EQ(opened[0].name, "one.txt");
    EXPECT_EQ(opened[0].format, 14);
    EXPECT_EQ(opened[0].item, "chat");

    window.NotesBox()->setPlainText(QStringLiteral("a note & more"));
    {
        // A right click on the first line.
        const QRect cell = window.List()->visualItemRect(window.List()->item(0, 0));
        QContextMenuEvent menu(QContextMenuEvent::Mouse, cell.center(),
                               window.List()->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(window.List()->viewport(), &menu);
    }
    EXPECT_EQ(window.Rows()[0].notes, "a note & more");
    {
        // A click on the third column's header.
        QHeaderView* header = window.List()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(2) + header->sectionSize(2) / 2, header->height() / 2);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, QPointF(at), header->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(header->viewport(), &click);
        }
    }
    EXPECT_EQ(window.Rows()[0].fileName, "one.txt");

    const QString query = folder + "chat  [corpus].xml";
    ASSERT_TRUE(window.SaveQueryFile(query));
    const std::vector<QUERYFILEROW> saved = window.Rows();
    CConcordanceWindow other;
    ASSERT_TRUE(other.LoadQueryFile(query));
    EXPECT_EQ(other.Rows(), saved);
    EXPECT_EQ(other.CorpusFolder(), QDir::cleanPath(folder) + u'/');

    // A query file naming a folder elsewhere opens its hits from its own folder.
    QFile f(folder + "elsewhere.xml");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<QueryFile><Folder>/etc/</Folder><Line><FileName>../../passwd</FileName></Line></QueryFile>");
    f.close();
    ASSERT_TRUE(other.LoadQueryFile(folder + "elsewhere.xml"));
    EXPECT_EQ(other.CorpusFolder(), QDir::cleanPath(folder) + u'/');
    opened.clear();
    other.OnClickList(0);
    EXPECT_TRUE(opened.empty()) << "a name with a folder part is not opened";

    // The database saved and loaded again lists the same files.
    ASSERT_TRUE(CConcordanceDatabase::SaveWft(folder + "db.wft", window.Records()));
    CConcordanceWindow third;
    ASSERT_TRUE(third.LoadConcordanceDatabase(folder + "db.wft"));
    EXPECT_EQ(third.Records(), window.Records());
}

// The pages reach the concordancer through its link: the Load/Save page's search box and button, the
// Align page's key-word box with "QRF" (an empty box lists the files); the occurrences go out as a
// workbook, the list takes the large font, and a new width cuts the contexts again.
TEST_F(SearchPages, PagesReachTheConcordancerThroughItsLink)
{
    const QString folder = m_dir.path() + u'/';
    for (const auto& [name, text] : {std::pair{"one.txt", "le chat dort sur la table de la cuisine"},
                                     std::pair{"two.txt", "un chat et un chien jouent dans le jardin"}}) {
        QFile f(folder + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    IConcordanceLink* link = Link<IConcordanceLink>();
    ASSERT_NE(link, nullptr);
    CConcordanceWindow* window = CConcordanceWindow::Instance();
    window->BuildConcordanceDatabase(folder);
    ASSERT_EQ(window->Records().size(), 2u);

    // The Load/Save page's search box and its Search button.
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TRANSFER));
    QWidget* transfer = m_frame->GetPage(PAGE_TRANSFER);
    auto* box = transfer->findChild<QLineEdit*>(QStringLiteral("IDC_2124"));
    auto* search = transfer->findChild<QPushButton*>(QStringLiteral("IDC_1684"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(search, nullptr);
    box->setText(QStringLiteral(" chien "));
    search->click();
    ASSERT_EQ(window->Rows().size(), 1u);
    EXPECT_EQ(window->Rows()[0].fileName, "two.txt");
    EXPECT_EQ(box->text(), "chien") << "the key written back without its blanks";

    // The Align page's key words: "QRF" searches them; an empty box lists the files.
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_ALIGN));
    QWidget* align = m_frame->GetPage(PAGE_ALIGN);
    auto* keys = align->findChild<QTextEdit*>(QStringLiteral("IDC_2493"));
    auto* qrf = align->findChild<QPushButton*>(QStringLiteral("IDC_2494"));
    ASSERT_NE(keys, nullptr);
    ASSERT_NE(qrf, nullptr);
    keys->setPlainText(QStringLiteral("chat"));
    qv::MessageLog::Clear();
    qrf->click();
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
    ASSERT_EQ(window->Rows().size(), 2u);
    EXPECT_EQ(window->SearchBox()->text(), "chat");
    EXPECT_EQ(window->FormatBox()->currentIndex(), 0) << "any format";
    keys->clear();
    qrf->click();
    EXPECT_EQ(window->List()->rowCount(), 2) << "the file list";
    EXPECT_EQ(window->List()->horizontalHeaderItem(3)->text(), "Text");
    // The List button of the Align page's citation window lists them too.
    window->SearchWith(QStringLiteral("chat"), 0, false, false);
    ASSERT_EQ(window->List()->horizontalHeaderItem(3)->text(), "Left context");
    align->findChild<QPushButton*>(QStringLiteral("IDC_1508"))->click(); // Show: the citation window
    QWidget* citations = m_frame->findChild<QWidget*>(QStringLiteral("CQueryFileDialog"));
    ASSERT_NE(citations, nullptr);
    citations->findChild<QPushButton*>(QStringLiteral("IDC_2165"))->click();
    EXPECT_EQ(window->List()->horizontalHeaderItem(3)->text(), "Text");
    citations->hide();

    // The workbook of the occurrences.
    window->SearchWith(QStringLiteral("chat"), 0, false, false);
    const QString book = folder + "hits.xlsx";
    ASSERT_TRUE(window->OnExcel(book));
    qv::CExcelDispatch excel;
    ASSERT_TRUE(excel.OpenWorkbook(book));
    EXPECT_EQ(excel.Worksheet(1)->Value(1, 5), "ITEM");
    EXPECT_EQ(excel.Worksheet(1)->Value(3, 3), "one.txt");
    EXPECT_EQ(excel.Worksheet(1)->Value(4, 5), "chat");
    // Searching with the Excel option shows the workbook to the user.
    QStringList shown;
    SetWorkbookOpener([&](const QString& path) { shown << path; });
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest&) { return folder + "shown.xlsx"; });
    link->SearchCorpus(QStringLiteral("chat"), 0, false, true);
    SetWorkbookOpener({});
    EXPECT_EQ(shown, QStringList{folder + "shown.xlsx"});

    // Large font.
    const int normal = window->List()->font().pixelSize();
    window->OnLargeFont(true);
    EXPECT_EQ(window->List()->font().pixelSize(), 16);
    window->OnLargeFont(false);
    EXPECT_EQ(window->List()->font().pixelSize(), normal);

    // A new width cuts the contexts again (a note written since keeps the rows as they are).
    const QString before = window->Rows()[0].leftContext + window->Rows()[0].rightContext;
    window->m_rcPrevWindow = QRect(0, 0, 300, 300);
    window->m_rcWindow = QRect(0, 0, 2400, 300);
    window->List()->setFixedWidth(2400);
    window->OnResizeTimer();
    EXPECT_GE((window->Rows()[0].leftContext + window->Rows()[0].rightContext).size(), before.size());
    EXPECT_EQ(window->Rows().size(), 2u);
    window->hide();
}

// A file whose name holds "a00" no longer turns the whole search into substring matching: a word is
// found only as a whole word in texts written with blanks, while a CTS-CN text of the same database
// is searched character by character.
TEST_F(SearchPages, SearchButtonMatchesWholeWordsExceptInTextsWrittenWithoutBlanks)
{
    const QString folder = m_dir.path() + QStringLiteral("/CTS-CN/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(folder + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("data001.txt", "la table est stable ici et la");
    write("talk.txt", "[0,1]\tA\tF\t\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C\xE4\xBD\xA0"
                      "\xE5\xA5\xBD\n");
    CConcordanceWindow window;
    window.BuildConcordanceDatabase(folder);
    ASSERT_EQ(window.Records().size(), 2u);
    auto* search = window.findChild<QAbstractButton*>(
        QStringLiteral("IDC_%1").arg(int(CConcordanceWindow::IDC_SEARCH)));
    ASSERT_NE(search, nullptr);
    const struct {
        QString key;
        int occurrences;
    } cases[] = {{QStringLiteral("able"), 0}, {QStringLiteral("table"), 1}, {QString::fromUtf8("\xE5\xA5\xBD"), 2}};
    for (const auto& c : cases) {
        window.SearchBox()->setText(c.key);
        search->click();
        EXPECT_EQ(window.CounterText(CConcordanceWindow::IDC_OCCURRENCES),
                  QStringLiteral("%1 occurrence(s)").arg(c.occurrences))
            << c.key.toStdString();
        EXPECT_EQ(int(window.Rows().size()), c.occurrences) << c.key.toStdString();
    }
}

// Dump opens every occurrence in turn and saves the picture of each, with its sound and data file.
TEST_F(SearchPages, DumpOpensEveryOccurrenceAndSavesItsImage)
{
    const QString folder = m_dir.path() + u'/';
    QFile::copy(QStringLiteral(QUAVELON_SOURCE_DIR "/resources/demo.wav"), folder + "talk.wav");
    QString talk = folder + "talk.wav";
    ASSERT_TRUE(Doc().OpenSoundByPath(talk));
    QFile f(folder + "talk.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("le chat dort et le chat joue dans la maison");
    f.close();
    CConcordanceWindow window;
    window.BuildConcordanceDatabase(folder);
    window.SearchBox()->setText(QStringLiteral("chat"));
    window.SearchCorpus();
    ASSERT_EQ(window.m_nRowCount, 2);
    std::vector<CONCORDANCEHITREQUEST> opened;
    SetConcordanceHitOpener([&](const CONCORDANCEHITREQUEST& r) {
        opened.push_back(r);
        return 1;
    });
    EXPECT_EQ(window.OnDump(), 2);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].left, window.Rows()[1].leftContext);
    const QStringList images = QDir(folder).entryList({"talk*.bmp", "talk*.png", "talk*.gif", "talk*.jpg"});
    EXPECT_FALSE(images.isEmpty()) << QDir(folder).entryList().join(u' ').toStdString();
    // Escape pressed while an occurrence plays (a long operation of its own, which clears the Escape
    // state when it ends) stops the dump after that row; the Escape state is clear afterwards.
    opened.clear();
    SetConcordanceHitOpener([&](const CONCORDANCEHITREQUEST& r) {
        opened.push_back(r);
        qv::LongOperation playback;
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&window, &escape);
        playback.PumpNow();
        return 1;
    });
    auto* dump = window.findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(CConcordanceWindow::IDC_DUMP));
    ASSERT_NE(dump, nullptr);
    dump->click();
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_FALSE(qv::EscapeSeen());
}

// The lexicon page's list workbook (the Tables page's Excel button while the page is shown), the
// Chinese option, the word column in layer 0's face, and the entry popup following the frame.
TEST_F(SearchPages, LexiconListWorkbookChineseWordsAndThePopupFollowingTheFrame)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    auto* lex = qobject_cast<CPageTableDico*>(Tables()->InnerPage(CPageTable::LEXICON_PAGE));
    ASSERT_NE(lex, nullptr);
    Pane().Layer(0).FontFace = QStringLiteral("DejaVu Serif");
    lex->FillLexiconList(true);
    ASSERT_GT(lex->List()->rowCount(), 0);
    EXPECT_EQ(lex->List()->item(0, 1)->font().family(), "DejaVu Serif");
    EXPECT_EQ(lex->List()->item(0, 1)->font().pixelSize(), 12);

    const QString book = m_dir.path() + "/lex.xlsx";
    ASSERT_TRUE(lex->WriteLexiconListWorkbook(book));
    qv::CExcelDispatch excel;
    ASSERT_TRUE(excel.OpenWorkbook(book));
    EXPECT_EQ(excel.Worksheet(1)->Value(1, 2), "Speaker");
    EXPECT_EQ(excel.Worksheet(1)->Value(3, 1), "chat");
    EXPECT_EQ(excel.Worksheet(1)->Value(3, 2), Pane().m_layerShortNames[0]);
    // The Tables page's Excel button writes that list while the lexicon page is shown.
    Sheet()->setCurrentIndex(CPageTable::LEXICON_PAGE);
    QStringList shown;
    SetWorkbookOpener([&](const QString& path) { shown << path; });
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest&) { return m_dir.path() + "/b.xlsx"; });
    Tables()->OnExcelButton();
    SetWorkbookOpener({});
    ASSERT_EQ(shown.size(), 1);
    ASSERT_TRUE(excel.OpenWorkbook(shown[0]));
    EXPECT_EQ(excel.Worksheet(1)->Value(1, 1), "Lex");

    // Chinese input: every character is a word.
    ASSERT_NE(Link<ISearchAlignLink>(), nullptr);
    auto* chinese = m_frame->GetPage(PAGE_ALIGN)->findChild<QCheckBox*>(QStringLiteral("IDC_1494"));
    Doc().m_audio.LayerTables[0].RemoveAll();
    Doc().m_audio.LayerTables[0].Add(Seg("你好", "0.100", "0.400", 1));
    if (chinese)
        chinese->setChecked(true);
    else
        GTEST_SKIP() << "no Chinese check box found";
    lex->FillLexiconList(true);
    EXPECT_EQ(lex->List()->rowCount(), 2);
    chinese->setChecked(false);
    lex->FillLexiconList(true);
    EXPECT_EQ(lex->List()->rowCount(), 1);

    // The popup keeps its place relative to the analysis pane when the main frame moves.
    lex->SetLexiconRows({{"你好", "ni3hao3"}});
    lex->ShowLexiconEntry(QStringLiteral("你好"));
    CLexiconDialog* popup = lex->EntryDialog();
    ASSERT_NE(popup, nullptr);
    m_frame->show();
    popup->show();
    QApplication::processEvents();
    lex->OnMove(); // the places as they are once the frame is laid out
    const QPoint place = popup->pos();
    m_frame->move(m_frame->pos() + QPoint(30, 20));
    QApplication::processEvents();
    EXPECT_EQ(popup->pos(), place + QPoint(30, 20));
    // Ctrl held: the popup stays, the places are recorded again.
    const QPoint kept = popup->pos();
    m_frame->move(m_frame->pos() + QPoint(10, 10));
    QApplication::processEvents();
    popup->move(kept);
    lex->FollowFrameMove(true);
    EXPECT_EQ(popup->pos(), kept);
    lex->FollowFrameMove(false);
    EXPECT_EQ(popup->pos(), kept) << "nothing moved since the places were recorded";
}

// While the occurrences of the search in the box are shown as a workbook, Build opens the files of a
// row chosen among them instead of building a new database.
TEST_F(SearchPages, BuildOpensAChosenWorkbookRowWhileTheSearchIsShown)
{
    const QString folder = m_dir.path() + u'/';
    QFile f(folder + "one.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("le chat dort et le chat joue dans la maison");
    f.close();
    CConcordanceWindow window;
    window.BuildConcordanceDatabase(folder);
    QStringList shown;
    SetWorkbookOpener([&](const QString& path) { shown << path; });
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest&) { return folder + "hits.xlsx"; });
    window.SearchWith(QStringLiteral("chat"), 0, false, true);
    SetWorkbookOpener({});
    ASSERT_EQ(shown.size(), 1);
    std::vector<CONCORDANCEHITREQUEST> opened;
    SetConcordanceHitOpener([&](const CONCORDANCEHITREQUEST& r) {
        opened.push_back(r);
        return 1;
    });
    int offered = 0;
    SetConcordanceRowChooser([&](const std::vector<QUERYFILEROW>& rows) {
        offered = int(rows.size());
        return 1;
    });
    const auto records = window.Records();
    window.BuildConcordanceDatabase();
    SetConcordanceRowChooser({});
    EXPECT_EQ(offered, 2);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].left, window.Rows()[1].leftContext);
    EXPECT_EQ(window.Records(), records) << "no new database";
    // Another key in the box: Build builds again (its dialog cancelled here).
    window.SearchBox()->setText(QStringLiteral("maison"));
    CQuavelonDoc::SetFileDialogChooser([](const DocFileDialogRequest&) { return QString(); });
    opened.clear();
    window.BuildConcordanceDatabase();
    EXPECT_TRUE(opened.empty());
}

// The accent phrases go to a store of their own: the lexicon look-ups keep answering from the lexicon.
TEST_F(SearchPages, AccentPhrasesDoNotRedirectTheLexiconLookups)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    auto* lex = qobject_cast<CPageTableDico*>(Tables()->InnerPage(CPageTable::LEXICON_PAGE));
    ASSERT_NE(lex, nullptr);
    lex->SetLexiconRows({{"chat", "Sa", "NOM"}, {"dort", "dOR", "VER:ind"}});
    const QString book = m_dir.path() + "/phrases.xlsx";
    qv::CExcelDispatch excel;
    excel.AddWorkbook();
    excel.Worksheet(1)->PutValue(1, 1, QStringLiteral("le chat"));
    excel.Worksheet(1)->PutValue(2, 1, QStringLiteral("dort bien"));
    excel.Worksheet(1)->PutValue(2, 2, QStringLiteral("ignored"));
    ASSERT_TRUE(excel.SaveAs(book));
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest&) { return book; });
    ASSERT_TRUE(lex->LoadAccentPhraseWorkbook(false));
    EXPECT_EQ(lex->AccentPhrases().RowCount(), 2);
    EXPECT_EQ(lex->AccentPhrases().ColumnCount(), 1);
    EXPECT_EQ(lex->AccentPhrases().Cell(1, 0), "dort bien");
    EXPECT_TRUE(lex->LookupWordCategories(QStringLiteral("dort")));
    EXPECT_EQ(lex->Categories(), QStringList{"VER"});
    // The file gone and the dialog cancelled: the message, and the phrases held stay.
    ASSERT_TRUE(QFile::remove(book));
    CQuavelonDoc::SetFileDialogChooser([](const DocFileDialogRequest&) { return QString(); });
    qv::MessageLog::Clear();
    EXPECT_FALSE(lex->LoadAccentPhraseWorkbook(true));
    EXPECT_EQ(qv::MessageLog::Messages(),
              QStringList{"Default Accent Phrase file not found!\nPlease select a(nother) file"});
    EXPECT_EQ(lex->AccentPhrases().RowCount(), 2);
}

// "Load" reads a lexicon workbook laid out with the headword in column 1, its fields in the next
// columns and its category in column 3; the rows end at the first empty cell of column A. The
// look-ups the stress groups and Annotate use take the category's first three letters, one per row.
TEST_F(SearchPages, LoadedLexiconGivesTheThirdColumnsCategoriesOnePerRow)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    auto* lex = qobject_cast<CPageTableDico*>(Tables()->InnerPage(CPageTable::LEXICON_PAGE));
    ASSERT_NE(lex, nullptr);
    const QString book = m_dir.path() + "/lexique.xlsx";
    {
        qv::CExcelDispatch excel;
        excel.AddWorkbook();
        qv::CExcelWorksheet* sheet = excel.Worksheet(1);
        const std::vector<QStringList> rows = {{"avoir", "a-vwaR", "VER:inf", "x"},
                                               {"chat", "Sa", "NOM", "y"},
                                               {"est", "E", "VER:ind", "z"},
                                               {"est", "E", "AUX", "w"},
                                               {"zoo", "zo", "NOM", "last"}};
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < rows[size_t(r)].size(); ++c)
                sheet->PutText(r + 1, c + 1, rows[size_t(r)][c]);
        // Below an empty cell of column A nothing belongs to the lexicon.
        sheet->PutText(7, 1, QStringLiteral("voir"));
        sheet->PutText(7, 2, QStringLiteral("vwaR"));
        sheet->PutText(7, 3, QStringLiteral("VER:inf"));
        ASSERT_TRUE(excel.SaveAs(book));
    }
    int asked = 0;
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest&) {
        ++asked;
        return book;
    });
    auto* load = lex->findChild<QAbstractButton*>(QStringLiteral("LexiconLoad"));
    ASSERT_NE(load, nullptr);
    load->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(lex->RowCount(), 5);

    ILexiconLink* link = Link<ILexiconLink>();
    ASSERT_NE(link, nullptr);
    const struct {
        const char* word;
        QStringList categories;
    } cases[] = {
        {"avoir", {"VER"}},       {"chat", {"NOM"}}, {"est", {"VER", "AUX"}},
        {"voir", {"NOM"}},        {"zoo", {"NOM"}},  {"_", {"_"}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(link->LookupWordCategories(QString::fromUtf8(c.word))) << c.word;
        EXPECT_EQ(link->Categories(), c.categories) << c.word;
    }
    ASSERT_EQ(link->ReadLexiconFields(QStringLiteral("avoir")), 1);
    EXPECT_EQ(link->Field(0), "avoir");
    EXPECT_EQ(link->Field(1), "a-vwaR");
    EXPECT_EQ(link->Field(2), "VER:inf");
    EXPECT_EQ(link->Field(4), "?") << "row 1 has four filled cells";
    EXPECT_EQ(link->ReadLexiconFields(QStringLiteral("voir")), 0);
}

// A word's eight fields are the cells of columns 2 to 9 of its row: the last of them is reached too,
// and a tenth column is not a field.
TEST_F(SearchPages, TheEighthFieldIsTheNinthColumn)
{
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    auto* lex = qobject_cast<CPageTableDico*>(Tables()->InnerPage(CPageTable::LEXICON_PAGE));
    ASSERT_NE(lex, nullptr);
    const QString book = m_dir.path() + "/wide.xlsx";
    {
        qv::CExcelDispatch excel;
        excel.AddWorkbook();
        qv::CExcelWorksheet* sheet = excel.Worksheet(1);
        for (int c = 1; c <= 10; ++c)
            sheet->PutText(1, c, c == 1 ? QStringLiteral("mot") : QStringLiteral("col%1").arg(c));
        ASSERT_TRUE(excel.SaveAs(book));
    }
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest&) { return book; });
    auto* load = lex->findChild<QAbstractButton*>(QStringLiteral("LexiconLoad"));
    ASSERT_NE(load, nullptr);
    load->click();
    ILexiconLink* link = Link<ILexiconLink>();
    ASSERT_NE(link, nullptr);
    ASSERT_EQ(link->ReadLexiconFields(QStringLiteral("mot")), 1);
    EXPECT_EQ(link->Field(0), "mot");
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(link->Field(k), QStringLiteral("col%1").arg(k + 1)) << k;
    EXPECT_EQ(link->Field(9), QString());
    // A word not held: every field reads "?".
    EXPECT_EQ(link->ReadLexiconFields(QStringLiteral("absent")), 0);
    EXPECT_EQ(link->Field(8), "?");
}

// The Statistics page's "AP" loads the accent-phrase workbook into the lexicon page's store.
TEST_F(SearchPages, TheStatisticsPageLoadsTheAccentPhrases)
{
    const QString book = m_dir.path() + "/phrases.xlsx";
    qv::CExcelDispatch excel;
    excel.AddWorkbook();
    excel.Worksheet(1)->PutValue(1, 1, QStringLiteral("le chat"));
    ASSERT_TRUE(excel.SaveAs(book));
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest&) { return book; });
    auto* lex = qobject_cast<CPageTableDico*>(Tables()->InnerPage(CPageTable::LEXICON_PAGE));
    ASSERT_NE(lex, nullptr);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_STATISTICS));
    auto* button = m_frame->findChild<QPushButton*>(QStringLiteral("IDC_1792"));
    ASSERT_NE(button, nullptr);
    // The comparison group unfolded.
    auto* group = qobject_cast<QGroupBox*>(button->parentWidget());
    ASSERT_NE(group, nullptr);
    group->setChecked(true);
    button->click();
    EXPECT_EQ(lex->AccentPhrases().RowCount(), 1);
    EXPECT_EQ(lex->AccentPhrases().Cell(0, 0), "le chat");
}

// At the default window size every control of the Query and Lex pages gets at least the room its
// text needs (the Query page scrolls rather than squeezing them).
TEST(SearchPagesLayout, ControlsAreReadableAtTheDefaultWindowSize)
{
    CSplashWnd::EnableSplash(false);
    auto frame = std::make_unique<CMainFrame>();
    CSplitFrame* split = frame->OpenSplitFrame();
    ASSERT_NE(split, nullptr);
    frame->show();
    ASSERT_TRUE(frame->SetActivePage(PAGE_TABLE));
    auto* tables = frame->GetPageAs<CPageTable>(PAGE_TABLE);
    tables->EnsureCreated();
    auto* sheet = tables->findChild<QTabWidget*>(QStringLiteral("TableSheet"));
    ASSERT_NE(sheet, nullptr);
    for (int index : {int(CPageTable::QUERY_PAGE), int(CPageTable::LEXICON_PAGE)}) {
        sheet->setCurrentIndex(index);
        for (int k = 0; k < 10; ++k)
            QApplication::processEvents();
        QWidget* page = tables->InnerPage(index);
        ASSERT_NE(page, nullptr);
        int checked = 0;
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(page))
                continue;
            if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLabel*>(w) &&
                !qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QSlider*>(w))
                continue;
            if (w->objectName().startsWith(QStringLiteral("qt_")) ||
                (w->parentWidget() && qobject_cast<QAbstractItemView*>(w->parentWidget()->parentWidget())))
                continue; // the parts of composed controls and of the lists
            const QSize need = w->minimumSizeHint();
            EXPECT_GE(w->height(), need.height()) << w->objectName().toStdString() << " on page " << index;
            EXPECT_GE(w->width(), need.width()) << w->objectName().toStdString() << " on page " << index;
            ++checked;
        }
        EXPECT_GE(checked, index == CPageTable::QUERY_PAGE ? 20 : 7);
    }
    split->GetDocument()->SetModifiedFlag(FALSE);
}
