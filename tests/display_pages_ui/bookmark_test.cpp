// The Bookmark page and its comment window: which names may be opened, reading web archives, the
// tag/comment flow (load, link, unlink, hover), placements and showing the window.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "alignment/text_item.h"
#include "display/comment_file.h"
#include "display/ui/comment_window.h"
#include "display/ui/page_bookmark.h"
#include "display/ui/render_annotations.h"
#include "tests/display_pages_ui/pages_fixture.h"

namespace {

// Checks the comment feature from the inside out: first the name filter and the file reader on
// their own, then the HTML control that shows a comment, then the whole page with its buttons and
// pointer handling. The page tests share a folder of small comment files written before each test,
// and the tags are text items pushed straight into the document. They load a tone, add their tags,
// enter the page and then act on it. A tag's link is resolved in the comment folder, so tests that
// follow links load a comment first or set the folder directly.
TEST(CommentNames, OnlyBareFileNamesAreOpened)
{
    struct Case {
        const char* name;
        bool safe;
    };
    // "..x.html" passes while ".." and "../x.html" fail, so two leading dots alone do not condemn
    // a name. Separators of both kinds, a scheme in either case, a control character and the empty
    // name are refused.
    const Case cases[] = {
        {"take.mht", true},          {"notes 1.html", true},       {"..x.html", true},
        {"", false},                 {".", false},                 {"..", false},
        {"../x.html", false},        {"sub/x.html", false},        {"C:\\notes\\x.mht", false},
        {"app:play", false},         {"APP:stop", false},          {"http://example.com/x.html", false},
        {"file:///etc/passwd", false}, {"x\n.html", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSafeCommentName(QString::fromUtf8(c.name)), c.safe) << c.name;
}

// The boundary is declared on a folded header line, and each separator is two dashes plus the
// boundary, which gives "------=_Part". In the quoted-printable page =C3=A9 is the two UTF-8 bytes
// of one accented letter, =3D is an equals sign, and the "=" at the line end joins "wo" and "rd".
// The text must hold no zero byte, since it is passed on as a C string.
const char kArchive[] =
    "MIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n\tboundary=\"----=_Part\"\r\n\r\n"
    "preamble\r\n------=_Part\r\nContent-Type: text/html; charset=\"utf-8\"\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\nContent-Location: file:///C:/notes/take.htm\r\n\r\n"
    "<p>Rising contour =C3=A9 on the <b>focus</b> wo=\r\nrd.</p><img src=3D\"dot.png\">\r\n"
    "------=_Part\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n"
    "Content-Location: file:///C:/notes/dot.png\r\nContent-ID: <dot@1>\r\n\r\n"
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==\r\n"
    "------=_Part--\r\n";

TEST(CommentFiles, WebArchiveGivesItsPageAndResources)
{
    const CommentContent c = ReadCommentFile(QByteArray(kArchive), true);
    ASSERT_TRUE(c.ok);
    EXPECT_TRUE(c.html.contains(QStringLiteral("Rising contour \u00e9 on the <b>focus</b> word.")));
    // The picture is filed under the last part of its Content-Location, which is how the page's
    // img tag names it. The assertion must come before at(), which throws on a missing key.
    ASSERT_EQ(c.resources.count(QStringLiteral("dot.png")), 1u);
    EXPECT_TRUE(QImage::fromData(c.resources.at(QStringLiteral("dot.png"))).width() == 1);
    // The same part is also filed under its Content-ID, without the angle brackets and with "cid:"
    // in front, the other form in which a page can refer to it.
    EXPECT_EQ(c.resources.count(QStringLiteral("cid:dot@1")), 1u);

    // Byte E9 opens a three-byte UTF-8 sequence, but "<" follows it, so the text cannot be UTF-8.
    const CommentContent html = ReadCommentFile(QByteArray("<p>caf\xe9</p>"), false);
    ASSERT_TRUE(html.ok);
    EXPECT_EQ(html.html, QStringLiteral("<p>caf\u00e9</p>")); // not UTF-8: read as Latin-1
    // One byte over the limit is enough for the file to be refused.
    EXPECT_FALSE(ReadCommentFile(QByteArray(kMaxCommentBytes + 1, 'x'), false).ok);
}

// Records what the control hands to its "app:" extension point, so a test can see both that the
// hook ran and which text it got.
class AppLinkCtrl : public CHtmlCtrl {
public:
    // The text arrives without its scheme: "APP:stress 2" is recorded as "stress 2".
    void HandleAppUrl(const QString& text) override { handled << text; }
    QStringList handled;
};

class BookmarkTest : public PagesTest {
public:
    void SetUp() override
    {
        PagesTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the files would be written on a half-built fixture.
        if (HasFatalFailure())
            return;
        Write("take.html", "<html><body><p>First comment</p><a href=\"other.html\">next</a></body></html>");
        Write("other.html", "<p>Second comment</p>");
        Write("notes.mht", kArchive);
    }
    void TearDown() override
    {
        // The chooser is static and the tests' lambdas capture the fixture. Left in place, it
        // would point to a destroyed object in the next test.
        CPageBookmark::SetFileChooser({});
        PagesTest::TearDown();
    }
    // The file is closed, and its data flushed, when f goes out of scope, so it can be read as
    // soon as this returns.
    void Write(const char* name, const char* text)
    {
        QFile f(m_dir + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A tag's index is its place in the order of these calls, counted from the items already
    // there. All tags get the same sample, so their rectangles overlap on the pane; the hover test
    // depends on that.
    void AddTag(const char* text, const char* url)
    {
        TEXTITEM item;
        item.Text = QString::fromUtf8(text);
        item.URL = QString::fromUtf8(url);
        item.SampleIndex = 1000;
        Doc().m_audio.m_textItems.push_back(item);
    }
    // Controls are found by object name, "IDC_" plus the number, so the id must belong to a line
    // edit of this page.
    QString Field(CPageBookmark* page, int id)
    {
        return page->findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(id))->text();
    }
    bool LinkEnabled(CPageBookmark* page)
    {
        return page->findChild<QPushButton*>(QStringLiteral("IDC_1041"))->isEnabled();
    }
    // A button of the page: Link (1041), Unlink (1042), Load (1043).
    void Click(CPageBookmark* page, int id)
    {
        auto* button = page->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(button, nullptr) << id;
        // click() runs the connected slots before it returns, so results can be checked on the
        // next line. On a disabled button it does nothing.
        button->click();
    }
};

TEST_F(BookmarkTest, CommentWindowRefusesAppParentFolderAndWebNames)
{
    AppLinkCtrl ctrl;
    ctrl.SetFolder(m_dir);
    EXPECT_TRUE(ctrl.Navigate(QStringLiteral("take.html")));
    EXPECT_TRUE(ctrl.toPlainText().contains(QStringLiteral("First comment")));
    // Two of these names end in take.html, which does exist in the folder: a control that cut a
    // path down to its last part would open it instead of refusing.
    for (const char* name : {"app:play", "../x.html", "http://example.com/take.html", "sub/take.html"}) {
        EXPECT_FALSE(ctrl.Navigate(QString::fromLatin1(name))) << name;
        EXPECT_EQ(ctrl.Current(), QStringLiteral("take.html")) << name;
    }
    // Links: "app:" goes to the extension point and never navigates; others only to folder files.
    EXPECT_FALSE(ctrl.OnNavigateStart(QStringLiteral("APP:stress 2")));
    EXPECT_EQ(ctrl.handled, QStringList{QStringLiteral("stress 2")});
    EXPECT_FALSE(ctrl.OnNavigateStart(QStringLiteral("http://example.com/x.html")));
    EXPECT_FALSE(ctrl.OnNavigateStart(QStringLiteral("../x.html")));
    EXPECT_TRUE(ctrl.OnNavigateStart(QStringLiteral("other.html")));

    // Back and forward over the pages shown; home shows nothing.
    EXPECT_TRUE(ctrl.Navigate(QStringLiteral("other.html")));
    // Going back lands on take.html, so the refused names before it left no entry in the history.
    ctrl.GoBack();
    EXPECT_EQ(ctrl.Current(), QStringLiteral("take.html"));
    ctrl.GoForward();
    EXPECT_EQ(ctrl.Current(), QStringLiteral("other.html"));
    ctrl.GoHome();
    EXPECT_TRUE(ctrl.Current().isEmpty());
    EXPECT_TRUE(ctrl.toPlainText().isEmpty());
    // A web archive shows its page.
    EXPECT_TRUE(ctrl.Navigate(QStringLiteral("notes.mht")));
    // The two words are joined across a closing tag and a soft line break, so this holds only if
    // the archive was decoded and shown as HTML.
    EXPECT_TRUE(ctrl.toPlainText().contains(QStringLiteral("focus word")));
}

TEST_F(BookmarkTest, LoadLinkHoverAndUnlink)
{
    LoadTone(1.0, 1.0);
    AddTag("vowel", "");
    AddTag("stop", "");
    CPageBookmark* page = EnterPage<CPageBookmark>(PAGE_BOOKMARK);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->Window(), nullptr);
    EXPECT_TRUE(page->Window()->isVisible()); // "Show always" is on

    // Load only takes ".mht" or ".html" paths.
    CPageBookmark::SetFileChooser([this] { return m_dir + QStringLiteral("/take.htm"); });
    Click(page, CPageBookmark::IDC_LOAD);
    EXPECT_TRUE(page->CommentPath.isEmpty());
    EXPECT_TRUE(page->CommentFile.isEmpty());
    CPageBookmark::SetFileChooser([this] { return m_dir + QStringLiteral("/take.html"); });

    // Hover the first tag (no link), load a comment and link it.
    page->CurrentTag = 0;
    // Called directly in place of a pointer move. CurrentTag has to be set first, because Link and
    // Unlink change the text item at that index.
    page->ShowTagComment(QStringLiteral("vowel"), QString());
    EXPECT_TRUE(LinkEnabled(page));
    Click(page, CPageBookmark::IDC_LOAD);
    EXPECT_EQ(page->CommentFile, QStringLiteral("take.html"));
    EXPECT_EQ(page->LoadedComment, QStringLiteral("take.html"));
    EXPECT_TRUE(page->Window()->HtmlControl->toPlainText().contains(QStringLiteral("First comment")));
    // Cleared here so that the modified flag checked below can only come from linking.
    Doc().SetModifiedFlag(FALSE);
    Click(page, CPageBookmark::IDC_LINK);
    // The link stored is the bare file name, not the path the chooser returned.
    EXPECT_EQ(Doc().m_audio.m_textItems[0].URL, QStringLiteral("take.html"));
    EXPECT_FALSE(LinkEnabled(page));
    EXPECT_TRUE(Doc().IsModified());

    // Hovering a tag without a link clears the window and enables the link button.
    page->CurrentTag = 1;
    page->ShowTagComment(QStringLiteral("stop"), QString());
    EXPECT_TRUE(LinkEnabled(page));
    EXPECT_TRUE(page->LoadedComment.isEmpty());
    EXPECT_TRUE(page->Window()->HtmlControl->Current().isEmpty());

    // Back on the linked tag: its comment comes again.
    page->CurrentTag = 0;
    page->ShowTagComment(QStringLiteral("vowel"), QStringLiteral("take.html"));
    EXPECT_EQ(page->Window()->HtmlControl->Current(), QStringLiteral("take.html"));
    EXPECT_EQ(Field(page, CPageBookmark::IDC_COMMENT_FILE), QStringLiteral("take.html"));
    // A second tag linked to the same file reloads nothing.
    page->Window()->HtmlControl->GoHome();
    // The window was emptied by hand just before, so a reload would show up as a current page. The
    // tag field also keeps "vowel", since the call changes nothing when the file is already the
    // loaded one.
    page->ShowTagComment(QStringLiteral("other tag"), QStringLiteral("take.html"));
    EXPECT_TRUE(page->Window()->HtmlControl->Current().isEmpty());
    EXPECT_EQ(Field(page, CPageBookmark::IDC_TAG), QStringLiteral("vowel"));

    // Unlink: the tag loses its link and the window is cleared.
    Click(page, CPageBookmark::IDC_UNLINK);
    EXPECT_TRUE(Doc().m_audio.m_textItems[0].URL.isEmpty());
    EXPECT_TRUE(LinkEnabled(page));
    EXPECT_TRUE(page->LoadedComment.isEmpty());
}

TEST_F(BookmarkTest, LinkStoredInADataFileCannotChooseWhatIsOpened)
{
    LoadTone(1.0, 1.0);
    // The file lies in the comment folder itself, so a link shortened to its last part would find
    // it and show "outside".
    Write("secret.html", "<p>outside</p>");
    AddTag("vowel", "../secret.html");
    AddTag("web", "http://example.com/page.html");
    AddTag("app", "app:delete");
    CPageBookmark* page = EnterPage<CPageBookmark>(PAGE_BOOKMARK);
    ASSERT_NE(page, nullptr);
    CPageBookmark::SetFileChooser([this] { return m_dir + QStringLiteral("/take.html"); });
    // Loading also leaves take.html as the loaded comment, so the first refused link has something
    // to clear.
    Click(page, CPageBookmark::IDC_LOAD); // the comment folder is the test folder
    for (int tag = 0; tag < 3; ++tag) {
        page->CurrentTag = tag;
        const TEXTITEM& item = Doc().m_audio.m_textItems[size_t(tag)];
        page->ShowTagComment(item.Text, item.URL);
        EXPECT_TRUE(page->LoadedComment.isEmpty()) << tag;
        EXPECT_FALSE(page->Window()->HtmlControl->toPlainText().contains(QStringLiteral("outside"))) << tag;
    }
}

TEST_F(BookmarkTest, LeavingHidesTheWindowAndOutPlacementIsAStripLeftOfTheMainWindow)
{
    LoadTone(1.0, 1.0);
    CPageBookmark* page = EnterPage<CPageBookmark>(PAGE_BOOKMARK);
    ASSERT_NE(page, nullptr);
    page->SetCommentLeftOfMain();
    // window() is Qt's top-level widget holding the page; Window() with a capital is the comment
    // window.
    QWidget* mainWindow = page->window();
    const QRect screen = mainWindow->screen()->availableGeometry();
    // Room on the left: the strip stands beside the main window. None: it stays on the screen.
    mainWindow->move(screen.left() + 500, mainWindow->y());
    // The move has to be processed before the frame geometry is read, or the old position could be
    // compared.
    QApplication::processEvents();
    const QRect main = mainWindow->frameGeometry();
    const QRect out = page->PlacementRect(3);
    EXPECT_EQ(out.width(), 400);
    // QRect::right() is the last column inside the rectangle, so the strip touches the main window
    // without a gap. With the screen starting at 0 and the window at 500, it covers columns 100 to
    // 499.
    EXPECT_EQ(out.right() + 1, main.left());
    EXPECT_EQ(out.height(), main.height());
    mainWindow->move(screen.left(), mainWindow->y());
    QApplication::processEvents();
    // With no room on the left the strip starts at the screen edge instead of 400 pixels beyond
    // it.
    EXPECT_EQ(page->PlacementRect(3).left(), screen.left());
    EXPECT_TRUE(page->Window()->isVisible());

    EnterPage<CSetupPage>(PAGE_LENS);
    EXPECT_FALSE(page->Window()->isVisible());
    // The placement is kept on leaving and is in force again after the page is entered once more,
    // as checked below.
    EXPECT_EQ(page->SavedPlacement, 3);

    // Entering shows the window only when "Show always" is checked.
    EnterPage<CPageBookmark>(PAGE_BOOKMARK);
    EXPECT_TRUE(page->Window()->isVisible());
    EXPECT_EQ(page->CommentPlacement, 3);
    // Clearing the box hides the window at once, and entering the page again leaves it hidden.
    page->findChild<QCheckBox*>(QStringLiteral("IDC_1484"))->setChecked(false);
    EXPECT_FALSE(page->Window()->isVisible());
    EnterPage<CSetupPage>(PAGE_LENS);
    EnterPage<CPageBookmark>(PAGE_BOOKMARK);
    EXPECT_FALSE(page->Window()->isVisible());
}

TEST_F(BookmarkTest, SymbolButtonPlacesAPilcrowAtTheNextPress)
{
    LoadTone(1.0, 1.0);
    CPageBookmark* page = EnterPage<CPageBookmark>(PAGE_BOOKMARK);
    ASSERT_NE(page, nullptr);
    const size_t before = Doc().m_audio.m_textItems.size();
    PaneMouseEvent press{QPoint(400, 60), {}, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier};
    // False means the page did not take the press; true means it used it to place the symbol.
    EXPECT_FALSE(page->OnAnalysisMousePress(View(), press)); // not armed
    page->findChild<QPushButton*>(QStringLiteral("IDC_1044"))->click();
    EXPECT_TRUE(page->OnAnalysisMousePress(View(), press));
    ASSERT_EQ(Doc().m_audio.m_textItems.size(), before + 1);
    EXPECT_EQ(Doc().m_audio.m_textItems.back().Text, QStringLiteral("\u00b6"));
    // A COLORREF holds red in its lowest byte, so this value is yellow.
    EXPECT_EQ(Doc().m_audio.m_textItems.back().Color, COLORREF(0x00FFFF));
    EXPECT_FALSE(page->OnAnalysisMousePress(View(), press)); // one symbol per press of the button
}

TEST_F(BookmarkTest, SearchGoesOnThroughTheFolderCommentsAndHelpTopicsExplains)
{
    // Only ".mht" and ".html" in lower case are comment files, as Load takes them.
    Write("UPPER.HTML", "<p>upper</p>");
    Write("page.htm", "<p>htm</p>");
    CHtmlCtrl ctrl;
    ctrl.SetFolder(m_dir);
    EXPECT_EQ(ctrl.CommentFiles(),
              QStringList({QStringLiteral("notes.mht"), QStringLiteral("other.html"), QStringLiteral("take.html")}));
    // Four searches over three files: the first starts at the first name, and the fourth wraps
    // round to it.
    const char* expected[] = {"notes.mht", "other.html", "take.html", "notes.mht"};
    for (const char* name : expected) {
        ctrl.GoSearch();
        EXPECT_EQ(ctrl.Current(), QString::fromLatin1(name));
    }
    ctrl.GoBack(); // search is a navigation like any other
    // The fourth search was at notes.mht, so one step back is the third, take.html.
    EXPECT_EQ(ctrl.Current(), QStringLiteral("take.html"));
    CHtmlCtrl nowhere;
    nowhere.GoSearch(); // no folder: nothing to go to
    EXPECT_TRUE(nowhere.Current().isEmpty());

    CHtmlDialog dialog(nullptr);
    auto* topics = dialog.findChild<QAction*>(QStringLiteral("ID_32823"));
    ASSERT_NE(topics, nullptr);
    topics->trigger();
    EXPECT_TRUE(qv::MessageLog::Messages().contains(CHtmlDialog::HelpText()));
}

TEST_F(BookmarkTest, HoverTakesTheFirstTagUnderThePointerAndLoadsItsComment)
{
    LoadTone(1.0, 1.0);
    AddTag("first", "take.html");
    AddTag("second", "");
    CPageBookmark* page = EnterPage<CPageBookmark>(PAGE_BOOKMARK);
    ASSERT_NE(page, nullptr);
    View().RefreshPane(); // the draw measures the items
    QApplication::processEvents();
    const QRect first = GetTextItemRect(View(), Doc().m_audio.m_textItems[0]);
    ASSERT_FALSE(first.isEmpty());
    // Makes sure the point really lies on both items; otherwise the choice of the first would
    // prove nothing.
    ASSERT_TRUE(GetTextItemRect(View(), Doc().m_audio.m_textItems[1]).contains(first.center()));
    const auto move = [&](QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
        page->OnAnalysisPointer(View(), PaneMouseEvent{p, {}, Qt::NoButton, Qt::NoButton, m});
    };
    // Both items sit at the same sample: the first in the array is the tag.
    move(first.center());
    EXPECT_EQ(page->CurrentTag, 0);
    EXPECT_EQ(Field(page, CPageBookmark::IDC_TAG), QStringLiteral("first"));
    EXPECT_EQ(page->Window()->HtmlControl->Current(), QStringLiteral("take.html"));
    // Ctrl keeps the tag while the pointer moves on.
    move(QPoint(2, 2), Qt::ControlModifier);
    EXPECT_EQ(page->CurrentTag, 0);
    // Off every item: no tag, the window cleared.
    move(QPoint(2, 2));
    // -1 stands for no tag, since 0 is a valid index.
    EXPECT_EQ(page->CurrentTag, -1);
    EXPECT_TRUE(page->Window()->HtmlControl->Current().isEmpty());
}

} // namespace
