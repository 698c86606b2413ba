/*
 * Drives the Layer setup page as a user would, through its fields, buttons and list, and checks
 * that each edit reaches the lower pane's layer properties, the page's own list and the saved
 * profile. The fixture builds a main frame with a split frame and ties a separate page to its
 * pane; the profile keys are cleared around each test so that one starts from the defaults.
 * Refusals are read from the message log. Later tests cover the link to the tag dialog, the colour
 * sheet that hosts the page, and the hold, under which edits change only the list.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

#include "app/ui/main_frame.h"
#include "display/ui/page_color.h"
#include "app/ui/profile_writer.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/splash.h"
#include "app/ui/split_frame.h"
#include "alignment/ui/text_window.h"
#include "layers/ui/page_color_layer.h"
#include "layers/ui/tag_dialog.h"
#include "layers/ui/layer_pane.h"
#include "platform/message_box.h"
#include "platform/profile.h"

namespace {
// A main frame with an empty document; the Layer page edits its lower pane.
class LayerPage : public ::testing::Test {
protected:
    // The layer keys the page's edits reach; every test starts and ends without them.
    static void ClearLayerKeys()
    {
        // Profile keys count layers from 1 while rows and layer indexes count from 0: row 2 is
        // stored under "Color3".
        for (int i = 1; i <= 96; ++i)
            for (const char* key : {"Color", "ColorText", "Font", "Rank", "View", "Tag", "TagName"})
                qv::Profile::Remove(QStringLiteral("Layer"), QString::fromLatin1(key) + QString::number(i));
    }
    // An ASSERT that fails here skips the test body, but GoogleTest still runs TearDown, so that
    // must cope with a half-built fixture.
    void SetUp() override
    {
        CSplashWnd::EnableSplash(false);
        // Cleared before the frame is built, so the pane does not start from values that an
        // earlier run left in the profile.
        ClearLayerKeys();
        m_frame = std::make_unique<CMainFrame>(QRect(0, 0, 1600, 1000));
        m_split = m_frame->OpenSplitFrame();
        ASSERT_NE(m_split, nullptr);
        ASSERT_NE(m_split->GetLayerView(), nullptr);
        m_split->SetNbTextLayer(2);
        Pane().SetSplitFrame(m_split);
        m_page = std::make_unique<CPageColorLayer>();
        m_page->SetPane(&Pane());
        m_page->EnsureCreated();
        m_page->UpdateData(false);
        // Drops the messages of the setup itself, so a test counts only those it causes.
        qv::MessageLog::Clear();
    }
    // The page goes first because it points to a pane that belongs to the frame. The document's
    // modified mark is cleared while the document still exists, and m_split is tested since SetUp
    // may have stopped before setting it.
    void TearDown() override
    {
        m_page.reset();
        if (m_split && m_split->GetDocument())
            m_split->GetDocument()->SetModifiedFlag(FALSE);
        m_frame.reset();
        // Lets events still queued from the closing run before the log and the keys are cleared
        // for the next test.
        QApplication::processEvents();
        qv::MessageLog::Clear();
        ClearLayerKeys();
    }
    CWaveView& Pane() { return *m_split->GetLayerView(); }
    QString Cell(int row, int column) { return m_page->List()->item(row, column)->text(); }
    // Text typed into one of the page's fields over what it held.
    static void Type(QLineEdit* edit, const QString& text)
    {
        // The text is inserted over the selection because setText() does not emit textEdited, and
        // the page would then not see an edit.
        edit->selectAll();
        edit->insert(text);
    }
    // A push button of the page by its caption ("Color", "B", "I", "Default").
    QPushButton* Button(const QString& caption)
    {
        for (QPushButton* button : m_page->findChildren<QPushButton*>())
            if (button->text() == caption)
                return button;
        // The ASSERT macros need a function that returns void, so a missing button is reported
        // with ADD_FAILURE.
        ADD_FAILURE() << caption.toStdString();
        return nullptr;
    }
    // The list keeps the row's background as a decimal number in a text cell, with red in the
    // lowest byte.
    uint32_t Back(int row) { return Cell(row, CPageColorLayer::COL_BACKCOLOR).toUInt(); }

    std::unique_ptr<CMainFrame> m_frame;
    CSplitFrame* m_split = nullptr;
    std::unique_ptr<CPageColorLayer> m_page;
};
} // namespace

// Red is the lowest byte, then green, then blue, so RGB(10,20,30) is 10 + 20 * 256 + 30 * 65536.
// Numbers above 255 are clamped, and a missing or unreadable one reads 0. Only the empty text
// means white; other text without numbers gives black.
TEST(LayerPageRules, ParseRgbReadsClampsAndDefaults)
{
    const struct {
        const char* text;
        uint32_t colour;
    } cases[] = {
        {"RGB(10,20,30)", 10u | 20u << 8 | 30u << 16},
        {"RGB(255,255,255)", 0xFFFFFFu},
        {"", 0xFFFFFFu},
        {"RGB(300,0,999)", 255u | 255u << 16}, // a channel never spills into the next
        {"RGB(7)", 7u},                        // missing numbers read 0
        {"RGB(1,2)", 1u | 2u << 8},
        {"nonsense", 0u},
        {"RGB( 4 , x5 ,6)", 4u | 6u << 16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPageColorLayer::ParseRgb(QString::fromLatin1(c.text)), c.colour) << c.text;
    // Formatting and parsing must be exact inverses, since the colour is shown in the list as this
    // text.
    for (uint32_t colour : {0u, 0x123456u, 0xFFFFFFu, 0x0000FFu})
        EXPECT_EQ(CPageColorLayer::ParseRgb(CPageColorLayer::FormatRgb(colour)), colour);
    EXPECT_EQ(CPageColorLayer::FormatRgb(0x0000FF), QStringLiteral("RGB(255,0,0)"));
}

// Tag decides first: a tag layer is blue with white text whatever View and Rank say. Otherwise
// both flags give green, View alone yellow, Rank alone cyan and neither red, with black text. In
// these values the lowest byte is red, so 0x0000FF is red and 0xFF0000 is blue.
TEST(LayerPageRules, RowColoursFollowTheFlags)
{
    const struct {
        int view, rank, tag;
        uint32_t back, text;
    } cases[] = {
        {1, 1, 1, 0xFF0000, 0xFFFFFF}, {0, 0, 1, 0xFF0000, 0xFFFFFF}, {1, 1, 0, 0x00FF00, 0},
        {1, 0, 0, 0x00FFFF, 0},        {0, 1, 0, 0xFFFF00, 0},        {0, 0, 0, 0x0000FF, 0},
    };
    for (const auto& c : cases) {
        // Both start at 1, which is none of the expected colours, so an output left unset shows
        // up.
        uint32_t back = 1, text = 1;
        CPageColorLayer::RowColours(c.view, c.rank, c.tag, back, text);
        EXPECT_EQ(back, c.back) << c.view << c.rank << c.tag;
        EXPECT_EQ(text, c.text) << c.view << c.rank << c.tag;
    }
}

// Follows one layer, index 2, from the controls to the pane, to the list and to the profile, then
// back into a new model.
TEST_F(LayerPage, EditsReachThePaneTheListAndTheProfile)
{
    ASSERT_EQ(m_page->List()->rowCount(), 96);
    EXPECT_EQ(Cell(0, CPageColorLayer::COL_LAYER), QStringLiteral("1"));
    EXPECT_EQ(Cell(95, CPageColorLayer::COL_LAYER), QStringLiteral("96"));
    m_page->SelectLayerRow(2);
    ASSERT_EQ(m_page->SelectedRow(), 2);

    Type(m_page->TitleEdit(), QStringLiteral("Vowels"));
    Type(m_page->CategoryEdit(), QStringLiteral("quality"));
    EXPECT_EQ(Pane().m_layerNames[2], QStringLiteral("Vowels"));
    EXPECT_EQ(Pane().m_tagNames[2], QStringLiteral("quality"));
    EXPECT_EQ(Cell(2, CPageColorLayer::COL_TITLE), QStringLiteral("Vowels"));

    QColor offered;
    // Takes the place of the colour dialog, which would otherwise wait for a user. It records the
    // colour the page offers first, white for a layer without a colour of its own, and returns the
    // chosen one.
    m_page->m_colorChooser = [&](const QColor& initial) -> std::optional<QColor> {
        offered = initial;
        return QColor(10, 20, 30);
    };
    Button(QStringLiteral("Color"))->click();
    EXPECT_EQ(offered, QColor(255, 255, 255));
    EXPECT_EQ(Pane().Layer(2).Color, 10u | 20u << 8 | 30u << 16);
    EXPECT_EQ(Cell(2, CPageColorLayer::COL_COLOR), QStringLiteral("RGB(10,20,30)"));
    // An empty optional stands for a cancelled dialog.
    m_page->m_colorChooser = [](const QColor&) -> std::optional<QColor> { return std::nullopt; };
    Button(QStringLiteral("Color"))->click();
    EXPECT_EQ(Pane().Layer(2).Color, 10u | 20u << 8 | 30u << 16) << "a cancelled dialog changes nothing";

    m_page->ViewCheck()->click();
    EXPECT_EQ(Pane().Layer(2).View, 0);
    m_page->RankCheck()->click();
    EXPECT_EQ(Pane().Layer(2).Rank, 0);
    EXPECT_EQ(Back(2), 0x0000FFu) << "no View and no Rank: a red row";
    // A cleared flag shows as a single blank, a set one as "X", so the cell is not empty in either
    // case.
    EXPECT_EQ(Cell(2, CPageColorLayer::COL_RANK), QStringLiteral(" "));

    // The held page changes only the list's texts.
    m_page->m_bHold = true;
    // Called directly with the column and the text, so this shows the effect of the hold alone,
    // without the field.
    m_page->OnTextChanged(CPageColorLayer::COL_TITLE, QStringLiteral("Held"));
    EXPECT_EQ(Pane().m_layerNames[2], QStringLiteral("Vowels"));
    EXPECT_EQ(Cell(2, CPageColorLayer::COL_TITLE), QStringLiteral("Held"));
    // The hold is released before the profile is written, with the pane still holding "Vowels".
    m_page->m_bHold = false;

    // The profile gets the edited properties, and the pane reads them back at start.
    ProfileSources sources{m_split->GetAnalysisView(), &Pane(), m_split->GetDocument(), m_split,
                           m_frame.get()};
    ASSERT_TRUE(CProfileWriter::WriteAll(sources));
    const QString section = QStringLiteral("Layer");
    // Layer index 2 is written under number 3. The default of -1 passed to GetInt is none of the
    // expected values, so a key that was never written fails the check.
    EXPECT_EQ(qv::Profile::GetInt(section, QStringLiteral("Color3"), -1), int(10u | 20u << 8 | 30u << 16));
    EXPECT_EQ(qv::Profile::GetInt(section, QStringLiteral("View3"), -1), 0);
    EXPECT_EQ(qv::Profile::GetInt(section, QStringLiteral("Rank3"), -1), 0);
    // Layer index 3 was never edited and is still written with its default, so the writer does not
    // limit itself to changed layers.
    EXPECT_EQ(qv::Profile::GetInt(section, QStringLiteral("View4"), -1), 1);
    EXPECT_EQ(qv::Profile::GetString(section, QStringLiteral("TagName3")), QStringLiteral("quality"));
    // A new model knows nothing of the edits above, so what it returns can only come from the
    // profile.
    CLayerPaneModel reread;
    reread.ReadProfile();
    EXPECT_EQ(reread.Layer(2).Color, 10u | 20u << 8 | 30u << 16);
    EXPECT_EQ(reread.Layer(2).View, 0);
    EXPECT_EQ(reread.Layer(2).Rank, 0);
    EXPECT_EQ(reread.Layer(3).Color, 0xFFFFFFu);
}

// A star at the front of the short name is what marks a tag layer, so the check box, the name and
// the flag have to change together. Tagging also clears Rank, and untagging sets it to 1 again.
TEST_F(LayerPage, TagCheckMarksTheShortNameAndClearsRank)
{
    const QString plain = Pane().m_layerShortNames[2];
    // The name must start without a star, or the check box would take the mark away instead of
    // adding it.
    ASSERT_FALSE(plain.contains(u'*'));
    m_page->SelectLayerRow(2);
    m_page->TagCheck()->click();
    EXPECT_EQ(Pane().m_layerShortNames[2], u'*' + plain);
    EXPECT_TRUE(Pane().IsTagLayer(2));
    EXPECT_EQ(Pane().Layer(2).Tag, 1);
    EXPECT_EQ(Pane().Layer(2).Rank, 0);
    EXPECT_FALSE(m_page->RankCheck()->isChecked());
    EXPECT_EQ(m_page->ShortEdit()->text(), u'*' + plain);
    // Blue is the row colour of a tag layer; after the second click the row is green, for View and
    // Rank both set.
    EXPECT_EQ(Back(2), 0xFF0000u);
    EXPECT_EQ(Cell(2, CPageColorLayer::COL_TAG), QStringLiteral("X"));

    m_page->TagCheck()->click();
    EXPECT_EQ(Pane().m_layerShortNames[2], plain);
    EXPECT_EQ(Pane().Layer(2).Tag, 0);
    EXPECT_EQ(Pane().Layer(2).Rank, 1);
    EXPECT_EQ(Back(2), 0x00FF00u);
}

// The fixture selects no row, so the flags have no layer to act on. The page also keeps numbers in
// range: the count of displayed layers is held between 1 and 8, and a font height below 1 is not
// taken.
TEST_F(LayerPage, FlagsNeedASelectedRowAndBadValuesAreRefused)
{
    for (QCheckBox* box : {m_page->RankCheck(), m_page->ViewCheck(), m_page->TagCheck()}) {
        qv::MessageLog::Clear();
        const bool before = box->isChecked();
        // click() toggles the box by itself before the page can object, so the page has to set it
        // back as well as give the message.
        box->click();
        EXPECT_EQ(box->isChecked(), before) << box->text().toStdString();
        ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
        EXPECT_EQ(qv::MessageLog::Messages().front(), CPageColorLayer::kMsgSelectLayer);
    }
    // Row 0 is checked because an edit without a selection could easily fall through to the first
    // layer.
    EXPECT_EQ(Pane().Layer(0).View, 1);
    EXPECT_EQ(Pane().Layer(0).Tag, 0);
    const QString title = Pane().m_layerNames[0];
    Type(m_page->TitleEdit(), QStringLiteral("nobody"));
    EXPECT_EQ(Pane().m_layerNames[0], title) << "no row selected: the edit is ignored";

    EXPECT_EQ(m_page->ShortEdit()->maxLength(), 7);
    EXPECT_EQ(m_page->IdEdit()->maxLength(), 31);
    // The limit applies both to the control and to the split frame: 12 becomes 8, and 0 below
    // becomes 1.
    m_page->DisplayedLayers()->setValue(12);
    EXPECT_EQ(m_page->DisplayedLayers()->value(), 8);
    EXPECT_EQ(m_split->m_nNbLayer, 8);
    m_page->DisplayedLayers()->setValue(0);
    EXPECT_EQ(m_split->m_nNbLayer, 1);

    m_page->SelectLayerRow(1);
    const int height = Pane().Layer(1).FontHeight;
    m_page->OnFontSize(-4);
    EXPECT_EQ(Pane().Layer(1).FontHeight, height) << "a height below 1 is refused";
}

TEST_F(LayerPage, FontControlsChangeOnlyTheirOwnAttribute)
{
    m_page->SelectLayerRow(4);
    m_page->OnFontFace(QStringLiteral("Serif Face"));
    Button(QStringLiteral("B"))->click();
    Button(QStringLiteral("I"))->click();
    const int size36 = m_page->SizeCombo()->findData(36);
    ASSERT_GE(size36, 0);
    m_page->SizeCombo()->setCurrentIndex(size36);
    // setCurrentIndex does not emit activated, which Qt sends only for a choice by the user, so
    // the signal is emitted by hand with the index of the entry whose data is 36.
    emit m_page->SizeCombo()->activated(size36);
    const LAYERPROPERTIES& layer = Pane().Layer(4);
    // Weight 700 is bold and 400 normal. Underline was not clicked and must still be 0, although
    // the buttons beside it were.
    EXPECT_EQ(layer.FontWeight, 700);
    EXPECT_EQ(layer.FontItalic, 1);
    EXPECT_EQ(layer.FontUnderline, 0);
    EXPECT_EQ(layer.FontFace, QStringLiteral("Serif Face"));
    EXPECT_EQ(layer.FontHeight, 36);
    EXPECT_EQ(Cell(4, CPageColorLayer::COL_FONT), QStringLiteral("Serif Face"));
    // The neighbouring layer shows that the edits went to the selected row only.
    EXPECT_EQ(Pane().Layer(3).FontWeight, 400);

    // Default gives the layer its weight of 400 and height of 22 again and also drops the
    // selection, so a further edit needs a row to be chosen first.
    Button(QStringLiteral("Default"))->click();
    EXPECT_EQ(Pane().Layer(4).FontWeight, 400);
    EXPECT_EQ(Pane().Layer(4).FontHeight, 22);
    EXPECT_EQ(m_page->SelectedRow(), -1);
}

// The dialog and the page each have a field for the category of a layer. An edit in one must show
// in the other and reach the pane's m_tagNames, without either of them losing its own state.
TEST_F(LayerPage, TagDialogAndPageKeepTheCategoryInStep)
{
    Pane().OnTag();
    CTagDialog* dialog = Pane().TagDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->SelectLayer(5);
    dialog->ValueEdit()->setText(QStringLiteral("Noun"));
    // Adds an entry that is not saved to a file. Reloading the dialog after a category edit would
    // lose it, which the check of Entries() below would notice.
    dialog->OnAddTag();

    // Typed in the dialog: the page's row and the layer take it, the dialog's unsaved list stays.
    emit dialog->CategoryEdit()->textEdited(QStringLiteral("vowel"));
    EXPECT_EQ(Pane().m_tagNames[5], QStringLiteral("vowel"));
    EXPECT_EQ(Cell(5, CPageColorLayer::COL_CATEGORY), QStringLiteral("vowel"));
    EXPECT_EQ(m_page->SelectedRow(), 5);
    EXPECT_EQ(dialog->Entries(), QStringList{QStringLiteral("Noun")});

    // Typed on the page: the dialog's field shows it.
    Type(m_page->CategoryEdit(), QStringLiteral("place"));
    EXPECT_EQ(dialog->CategoryEdit()->text(), QStringLiteral("place"));
    EXPECT_EQ(Pane().m_tagNames[5], QStringLiteral("place"));

    // A held page changes only its list.
    m_page->m_bHold = true;
    // The hold works for edits that come from the dialog too: the list cell changes to "held"
    // while the pane keeps "place".
    emit dialog->CategoryEdit()->textEdited(QStringLiteral("held"));
    EXPECT_EQ(Cell(5, CPageColorLayer::COL_CATEGORY), QStringLiteral("held"));
    EXPECT_EQ(Pane().m_tagNames[5], QStringLiteral("place"));

    // A row click moves the dialog's layer choice.
    emit m_page->List()->cellClicked(7, 1);
    EXPECT_EQ(m_page->SelectedRow(), 7);
    EXPECT_EQ(dialog->ShownLayer(), 7);
    EXPECT_EQ(dialog->CategoryEdit()->text(), Pane().m_tagNames[7]);
    dialog->close();
}

// The Layer page lives on the fifth tab of the colour sheet of setup page 18, and a press in the
// label margin of the lower pane shows it there.
TEST_F(LayerPage, ColourSheetHostsTheLayerPage)
{
    ASSERT_TRUE(CPageColor::ShowInnerPage(QStringLiteral("CPageColorLayer")));
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_COLOR);
    // This page was made by the frame for its colour sheet; it is not the m_page of the fixture,
    // which belongs to no sheet.
    auto* colour = m_frame->findChild<CPageColor*>();
    ASSERT_NE(colour, nullptr);
    CSetupPage* inner = colour->Sheet()->GetActivePage();
    ASSERT_NE(qobject_cast<CPageColorLayer*>(inner), nullptr);
    EXPECT_EQ(colour->Sheet()->GetPageCount(), 7);
    // isVisibleTo asks whether the page would show if the colour page did, so the test does not
    // need the window on the screen.
    EXPECT_TRUE(inner->isVisibleTo(colour));

    // Another page is made active first, so the press in the margin is seen to switch back.
    m_frame->SetActivePage(PAGE_PLAY);
    // A fixed size gives the pane a known layout, with the point (3, 3) in its label margin.
    Pane().resize(800, 400);
    const QPointF corner(3, 3);
    QMouseEvent press(QEvent::MouseButtonPress, corner, Pane().mapToGlobal(corner), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Pane(), &press);
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_COLOR);
}

// Changing the number of rows lays the pane out again, which must not disturb the selected strip
// from 100 to 300.
TEST_F(LayerPage, DisplayedLayersKeepTheStripSelectionAndAlignTakesOver)
{
    Pane().m_nSelectLeft = 100;
    Pane().m_nSelectRight = 300;
    // Goes up from the fixture's 2 to 5, down to the lower limit 1 and up to the upper limit 8, so
    // both growing and shrinking are covered.
    for (int rows : {5, 1, 8}) {
        m_page->DisplayedLayers()->setValue(rows);
        EXPECT_EQ(m_split->m_nNbLayer, rows);
        EXPECT_EQ(Pane().m_nSelectLeft, 100) << rows;
        EXPECT_EQ(Pane().m_nSelectRight, 300) << rows;
    }
    // "-> Align" makes the Align page the active setup page.
    auto* align = m_page->findChild<QPushButton*>(QStringLiteral("IDC_1811"));
    ASSERT_NE(align, nullptr);
    align->click();
    EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_ALIGN);
}

// A hit of the text window's concordance search holds the page: typing in the selected line's title
// then changes the list only, until a click selects a line again.
TEST_F(LayerPage, ConcordanceHitHoldsTheLinesUntilALineIsClicked)
{
    // The list has to be shown for its rows to have a place that the mouse events below can hit.
    m_page->show();
    QTableWidget* list = m_page->List();
    // Sends a real press and release instead of emitting a signal, so the whole path of a click is
    // tested. The row is scrolled into view first because visualItemRect gives viewport
    // coordinates, and the events go to the viewport, where an item view receives the mouse.
    const auto clickLine = [&](int row) {
        list->scrollToItem(list->item(row, CPageColorLayer::COL_TITLE));
        const QPointF at(list->visualItemRect(list->item(row, CPageColorLayer::COL_TITLE)).center());
        QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &release);
        QApplication::processEvents();
    };
    // Sends one key press per character, as a keyboard would. The key code is that of the capital,
    // as Qt numbers its letter keys, while the text passed with it keeps the case. With the old
    // title selected, the first character replaces it.
    const auto type = [&](const QString& text) {
        QLineEdit* title = m_page->TitleEdit();
        title->selectAll();
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QApplication::sendEvent(title, &press);
        }
    };
    clickLine(1);
    ASSERT_EQ(m_page->SelectedRow(), 1);
    type(QStringLiteral("Words"));
    ASSERT_EQ(Pane().m_layerNames[1], QStringLiteral("Words"));

    // The search finds "chien" in the window's text: from then on the line alone takes the typing.
    CAlignDialog window;
    window.SetText(QStringLiteral("le chat dort$ le chien mange$ "));
    auto* key = window.findChild<QLineEdit*>(QStringLiteral("IDC_1762"));
    ASSERT_NE(key, nullptr);
    key->setText(QStringLiteral("chien"));
    // Setting the key text does not search yet; the Return key in the field starts it.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(key, &enter);
    // Without a hit there would be no hold, and the checks below would say nothing.
    ASSERT_TRUE(window.m_bHitFound);
    type(QStringLiteral("Held"));
    EXPECT_EQ(Cell(1, CPageColorLayer::COL_TITLE), QStringLiteral("Held"));
    EXPECT_EQ(Pane().m_layerNames[1], QStringLiteral("Words"));

    // A click on a line ends the hold.
    clickLine(1);
    type(QStringLiteral("Nouns"));
    EXPECT_EQ(Pane().m_layerNames[1], QStringLiteral("Nouns"));
}
