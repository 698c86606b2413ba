/*
 * Runs the page that links text items of the analysis pane to comment files and shows those files
 * in a floating window. Moving the pointer makes the hovered item CurrentTag and passes its file
 * name through ShowTagComment and LoadComment to the browser. OnLoad takes a chosen file instead,
 * and OnLink writes its bare name into the current item, so a tag must be current at that moment.
 * CommentFile is the file on offer for linking and LoadedComment the one the window shows; the two
 * can differ. The window is made in OnInitDialog, so methods that can run earlier test it for
 * null.
 */
#include "display/ui/page_bookmark.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "alignment/text_item.h"
#include "app/audio_buffer.h"
#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "display/annotation_overlays.h"
#include "display/ui/comment_window.h"
#include "display/ui/render_annotations.h"

namespace {
// The name is the key by which findChild finds a control again: 1479 gives "IDC_1479". SetField
// and EnableLink do nothing while no control has the name.
QString IdName(int id)
{
    return QStringLiteral("IDC_%1").arg(id);
}
// One chooser is shared by all pages. While it is empty, OnLoad falls back to the file dialog.
CPageBookmark::FileChooser& Chooser()
{
    static CPageBookmark::FileChooser chooser;
    return chooser;
}
} // namespace

CPageBookmark::CPageBookmark(QWidget* parent)
    : CSetupPage(PAGE_BOOKMARK, QStringLiteral("Tag"), QStringLiteral("comment"),
                 QStringLiteral("PageBookmark"), parent)
{
}

CPageBookmark::~CPageBookmark()
{
    // The window is also a Qt child of the page. Deleting it here takes it off the child list, so
    // the base destructor does not delete it again, and it goes while the members of its owner
    // still exist.
    delete CommentWindow;
}

void CPageBookmark::SetFileChooser(FileChooser chooser)
{
    Chooser() = std::move(chooser);
}

void CPageBookmark::SetField(int id, const QString& text)
{
    if (auto* e = findChild<QLineEdit*>(IdName(id)))
        e->setText(text);
}

void CPageBookmark::EnableLink(bool on)
{
    if (auto* b = findChild<QPushButton*>(IdName(IDC_LINK)))
        b->setEnabled(on);
}

// Starts with no tag, which CurrentTag marks as -1. The check box and radio buttons are left
// unset; DoDataExchange fills them in.
void CPageBookmark::OnInitDialog()
{
    TagText.clear();
    CommentFile.clear();
    LoadedComment.clear();
    CurrentTag = -1;
    CommentPlacement = 0;
    ShowAlways = 1;
    SymbolColor = 0x00FFFF;

    auto* top = new QVBoxLayout(this);
    auto* tagBox = new QGroupBox(QStringLiteral("Bookmark"));
    auto* grid = new QGridLayout(tagBox);
    const auto field = [](int id, const char* tip) {
        auto* e = new QLineEdit;
        e->setObjectName(IdName(id));
        e->setReadOnly(true);
        e->setToolTip(QString::fromUtf8(tip));
        return e;
    };
    QLineEdit* tag = field(IDC_TAG, "Bookmark text");
    tag->setAlignment(Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("Tag")), 0, 0);
    grid->addWidget(tag, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Web file")), 1, 0);
    grid->addWidget(field(IDC_COMMENT_FILE, ""), 1, 1);
    auto* buttons = new QHBoxLayout;
    const auto push = [this](QHBoxLayout* row, int id, const QString& caption, const char* tip) {
        auto* b = new QPushButton(caption);
        b->setObjectName(IdName(id));
        b->setToolTip(QString::fromUtf8(tip));
        row->addWidget(b);
        return b;
    };
    QPushButton* link = push(buttons, IDC_LINK, QStringLiteral("+"), "Create a link between a bookmark and a comment");
    QPushButton* unlink = push(buttons, IDC_UNLINK, QStringLiteral("Clear"), "Remove the link between a bookmark and a comment");
    QPushButton* load = push(buttons, IDC_LOAD, QStringLiteral("Load"), "Load a HTML comment");
    grid->addLayout(buttons, 2, 0, 1, 2);
    auto* navigation = new QHBoxLayout;
    QPushButton* home = push(navigation, IDC_HOME, QStringLiteral("\u2302"), "Up level HTML comment");
    QPushButton* back = push(navigation, IDC_BACK, QStringLiteral("\u25C0"), "Previous HTML comment");
    QPushButton* forward = push(navigation, IDC_FORWARD, QStringLiteral("\u25B6"), "Down level HTML comment");
    QPushButton* search = push(navigation, IDC_SEARCH, QStringLiteral("\u25B6\u25B6"), "Next HTML comment");
    grid->addLayout(navigation, 3, 0, 1, 2);
    top->addWidget(tagBox);

    auto* windowBox = new QGroupBox(QStringLiteral("Window"));
    auto* windowGrid = new QGridLayout(windowBox);
    auto* placement = new QButtonGroup(this);
    const char* captions[4] = {"In", "Up", "Down", "Out"};
    const char* tips[4] = {"HTML comment window below", "HTML comment window in view window",
                           "HTML comment window in wave window", "HTML comment window left of main"};
    // The index is at once the offset from IDC_PLACE_IN, the button group id and the value of
    // CommentPlacement. The four control ids must therefore be consecutive, and the captions must
    // keep the order of the cases in PlacementRect: "Down" is 2 and goes to the layer view.
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(QString::fromLatin1(captions[i]));
        r->setObjectName(IdName(IDC_PLACE_IN + i));
        r->setToolTip(QString::fromLatin1(tips[i]));
        placement->addButton(r, i);
        windowGrid->addWidget(r, 0, i);
    }
    auto* always = new QCheckBox(QStringLiteral("Show always"));
    always->setObjectName(IdName(IDC_SHOW_ALWAYS));
    always->setToolTip(QStringLiteral("HTML comment window always displayed"));
    windowGrid->addWidget(always, 1, 0, 1, 4);
    top->addWidget(windowBox);

    auto* symbolBox = new QGroupBox(QStringLiteral("Symbol"));
    auto* symbolRow = new QHBoxLayout(symbolBox);
    QPushButton* symbol = push(symbolRow, IDC_SYMBOL, QStringLiteral("+ \u00B6"), "Place bookmark symbol on screen");
    symbolRow->addStretch(1);
    top->addWidget(symbolBox);

    auto* help = new QLabel(QStringLiteral(
        "To place a bookmark:\n1. Any text on the analysis window can be a tag;\n2. Hover the mouse cursor on a "
        "selected tag;\n3. Keep the Control key down to lock the tag;\n4. Load an MHT/HTM page;\n5. Click on the "
        "link button (double purple arrow);\n6. To remove the link, click on the delete button (blue X);\n7. mht "
        "files must be inb the same directory as qv2 files"));
    help->setWordWrap(true);
    top->addWidget(help);
    auto* place = new QWidget;
    place->setObjectName(IdName(IDC_WINDOW_PLACE));
    place->setMinimumHeight(120);
    top->addWidget(place, 1);

    connect(link, &QPushButton::clicked, this, [this] { OnLink(); });
    connect(unlink, &QPushButton::clicked, this, [this] { OnUnlink(); });
    connect(load, &QPushButton::clicked, this, [this] { OnLoad(); });
    connect(symbol, &QPushButton::clicked, this, [this] { OnSymbol(); });
    // idClicked comes from a user's click, not from setChecked, so DoDataExchange can set a radio
    // button without placing the window a second time.
    connect(placement, &QButtonGroup::idClicked, this, [this](int id) { SetPlacement(id, false); });
    connect(always, &QCheckBox::toggled, this, [this](bool on) {
        ShowAlways = on ? 1 : 0;
        if (CommentWindow)
            CommentWindow->setVisible(on);
    });
    const auto browse = [this](auto action) {
        return [this, action] {
            if (!CommentWindow)
                return;
            // The buttons can be used before a load or a hover has set a folder, and without one
            // the search would list no files.
            if (CommentWindow->HtmlControl->Folder().isEmpty())
                CommentWindow->HtmlControl->SetFolder(ResolvedFolder());
            action(*CommentWindow->HtmlControl);
            // What the window shows now is the comment a hover compares with.
            LoadedComment = CommentWindow->HtmlControl->Current();
        };
    };
    connect(back, &QPushButton::clicked, this, browse([](CHtmlCtrl& c) { c.GoBack(); }));
    connect(forward, &QPushButton::clicked, this, browse([](CHtmlCtrl& c) { c.GoForward(); }));
    connect(home, &QPushButton::clicked, this, browse([](CHtmlCtrl& c) { c.GoHome(); }));
    connect(search, &QPushButton::clicked, this, browse([](CHtmlCtrl& c) { c.GoSearch(); }));

    CommentWindow = new CHtmlDialog(this, this);
    CommentWindow->hide();
}

QString CPageBookmark::ResolvedFolder() const
{
    // The folder of the last chosen file wins, then that of the data file, then that of the sound.
    // With "/rec/a.qv2" as data file and no load yet, the result is "/rec"; with neither file it
    // is empty and the browser opens nothing.
    if (!CommentFolder.isEmpty())
        return CommentFolder;
    // Before any Load the comments are looked for beside the data file (or the sound).
    if (CQuavelonDoc* doc = GetActiveQuavelonDoc()) {
        const QString file = !doc->m_strDataFile.isEmpty() ? doc->m_strDataFile : doc->m_strWaveFile;
        if (!file.isEmpty())
            return QFileInfo(file).absolutePath();
    }
    return QString();
}

// The rectangles are in screen coordinates because the comment window is a top-level window. A
// missing view gives a null QRect; the callers test isValid and then leave the window where it is.
QRect CPageBookmark::PlacementRect(int placement) const
{
    const auto global = [](const QWidget* w) { return w ? QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) : QRect(); };
    switch (placement) {
    case 1:
        return global(GetActiveAnalysisView());
    case 2:
        return global(GetActiveLayerView());
    case 3: {
        const QWidget* main = window();
        const QRect r = main->frameGeometry();
        // Left of the main window; where that is off the screen (a main window at the screen's left
        // edge), at the screen's left edge over the main window, so that the window can be seen.
        int left = r.left() - 400;
        // A main window at x = 1000 puts the comment window at 600. At x = 150 it would be -250,
        // which on a screen starting at 0 becomes 0.
        if (const QScreen* screen = main->screen())
            left = std::max(left, screen->availableGeometry().left());
        return QRect(left, r.top(), 400, r.height());
    }
    default:
        return global(findChild<QWidget*>(IdName(IDC_WINDOW_PLACE)));
    }
}

void CPageBookmark::ShowCommentWindow(bool show)
{
    ShowAlways = show ? 1 : 0;
    if (CommentWindow)
        CommentWindow->setVisible(show);
}

// A negative placement keeps the current one, and 7 would be cut to 3. The placement is just
// remembered here: the window goes to rect, or stays put if rect is invalid.
void CPageBookmark::MoveCommentWindow(const QRect& rect, bool show, int placement)
{
    if (placement >= 0)
        CommentPlacement = std::clamp(placement, 0, 3);
    ShowAlways = show ? 1 : 0;
    // The window is made with the page: showing it from outside makes the page first.
    if (show)
        EnsureCreated();
    if (!CommentWindow)
        return;
    // Hidden first, so that the window system's report of the old place cannot undo the move.
    if (!show)
        CommentWindow->hide();
    if (rect.isValid())
        CommentWindow->setGeometry(rect);
    if (show)
        CommentWindow->show();
}

// Shows the window even when ShowAlways is 0, as after a click on a placement button. A call from
// outside sets the flag too, so DoDataExchange will show the window again later.
void CPageBookmark::SetPlacement(int placement, bool fromOutside)
{
    if (fromOutside)
        ShowAlways = 1;
    CommentPlacement = std::clamp(placement, 0, 3);
    if (!CommentWindow)
        return; // no window before the page is first created
    const QRect r = PlacementRect(CommentPlacement);
    if (r.isValid())
        CommentWindow->setGeometry(r);
    CommentWindow->show();
}

// Moves without showing, so a hidden window stays hidden when the frame moves or changes size.
void CPageBookmark::PlaceCommentWindow()
{
    if (!CommentWindow)
        return;
    const QRect r = PlacementRect(CommentPlacement);
    if (r.isValid())
        CommentWindow->setGeometry(r);
}

void CPageBookmark::ResizeControls(int h)
{
    if (!IsCreated())
        return;
    // The place of the comment window takes the rest of the page through the layout's stretch; a
    // minimum taken from the frame's height made the page taller than the bar, so that the window
    // placed "In" the page reached below the bar's bottom edge.
    Q_UNUSED(h);
    if (QWidget* place = findChild<QWidget*>(IdName(IDC_WINDOW_PLACE)))
        place->setMinimumHeight(40);
}

void CPageBookmark::OnFrameResized(int height)
{
    CSetupPage::OnFrameResized(height);
    ResizeControls(height);
    PlaceCommentWindow();
}

void CPageBookmark::OnFrameMoved(bool)
{
    PlaceCommentWindow();
}

void CPageBookmark::ShowTagText(const QString& text)
{
    SetField(IDC_TAG, text);
}

void CPageBookmark::ShowTagComment(const QString& text, const QString& commentFile)
{
    // Another tag linked to the same file keeps the page as it is; its text is already in the
    // field through ShowTagText.
    if (!commentFile.isEmpty() && commentFile == CommentFile)
        return;
    TagText = text;
    CommentFile = commentFile;
    SetField(IDC_TAG, text);
    SetField(IDC_COMMENT_FILE, commentFile);
    if (text.isEmpty() || commentFile.isEmpty()) {
        EnableLink(true);
        ClearComment();
    } else {
        EnableLink(false);
        LoadComment(commentFile);
    }
}

void CPageBookmark::LoadComment(const QString& name)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (name.isEmpty() || CurrentTag == -1 || !doc) {
        ClearComment();
        return;
    }
    const std::vector<TEXTITEM>& items = doc->m_audio.m_textItems;
    // The list may have become shorter since the tag was hovered, so the index is checked again.
    // The link button is on for a tag without a link.
    if (size_t(CurrentTag) < items.size())
        EnableLink(items[size_t(CurrentTag)].URL.isEmpty());
    // Loading the shown file again would add its name to the browser's history once more.
    if (name == LoadedComment || !CommentWindow)
        return;
    CHtmlCtrl* browser = CommentWindow->HtmlControl;
    browser->put_Silent(true);
    // Set anew before a navigation, since the active document, and the folder with it, may have
    // changed.
    browser->SetFolder(ResolvedFolder());
    // A name from a data file that is not a bare file name of the folder opens nothing.
    if (browser->Navigate(name))
        LoadedComment = name;
}

void CPageBookmark::ClearComment()
{
    // With nothing loaded, CommentFile is left as it is too.
    if (LoadedComment.isEmpty())
        return;
    if (CommentWindow)
        CommentWindow->HtmlControl->GoHome();
    CommentFile.clear();
    LoadedComment.clear();
}

void CPageBookmark::OnLoad()
{
    QString path;
    if (Chooser())
        path = Chooser()();
    else
        path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                            QStringLiteral("Web page (*.mht);;Web page (*.html);;All Files (*)"));
    if (path.isEmpty())
        return;
    CommentPath.clear();
    if (!path.contains(QLatin1String(".mht")) && !path.contains(QLatin1String(".html")))
        return;
    // "/web/a.mht" becomes the file "a.mht" and the folder "/web/". Both must be set before
    // LoadComment, which gets the folder through ResolvedFolder.
    const QFileInfo info(path);
    CommentPath = path;
    CommentFile = info.fileName();
    CommentFolder = info.absolutePath() + QLatin1Char('/');
    SetField(IDC_COMMENT_FILE, CommentFile);
    LoadComment(CommentFile);
    if (CommentWindow)
        CommentWindow->HtmlControl->setWindowTitle(path);
    // Comes after LoadComment, which turns the button off for a tag that already has a link;
    // turning it on again lets the new file replace that link.
    EnableLink(true);
}

void CPageBookmark::OnLink()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    std::vector<TEXTITEM>& items = doc->m_audio.m_textItems;
    if (CurrentTag != -1 && size_t(CurrentTag) < items.size() && !CommentFile.isEmpty()) {
        // The item keeps the bare name without its folder; a later hover looks it up in the folder
        // ResolvedFolder gives then.
        items[size_t(CurrentTag)].URL = CommentFile;
        SetField(IDC_COMMENT_FILE, CommentFile);
        EnableLink(false);
        if (auto* e = findChild<QLineEdit*>(IdName(IDC_COMMENT_FILE)))
            e->setToolTip(CommentFile);
    }
    doc->SetModifiedFlag();
}

void CPageBookmark::OnUnlink()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CommentFile.clear();
    if (CurrentTag == -1 || !doc)
        return;
    std::vector<TEXTITEM>& items = doc->m_audio.m_textItems;
    if (size_t(CurrentTag) < items.size())
        items[size_t(CurrentTag)].URL.clear();
    SetField(IDC_COMMENT_FILE, CommentFile);
    EnableLink(true);
    // An empty name leads to ClearComment, which puts the browser back to its empty page if a
    // comment was loaded.
    LoadComment(QString());
    doc->SetModifiedFlag();
}

void CPageBookmark::OnSymbol()
{
    // Arms one placement, which the next left press on a pane with a document uses up in
    // OnAnalysisMousePress.
    PlaceSymbol = true;
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->setCursor(Qt::CrossCursor);
}

bool CPageBookmark::OnAnalysisMousePress(CQuavelonView& view, const PaneMouseEvent& event)
{
    CQuavelonDoc* doc = view.GetDocument();
    // False tells the caller that the press was not used. The symbol stays armed then, so a right
    // click does not cancel it. The height test also keeps the division below from dividing by
    // zero.
    if (!PlaceSymbol || event.button != Qt::LeftButton || !doc || view.CurveHeight() <= 0)
        return false;
    PlaceSymbol = false;
    view.unsetCursor();
    TEXTITEM item;
    item.Text = QStringLiteral("\u00B6");
    // The pane counts samples unsigned, the item signed: 3000000000 is stored as 2147483647
    // instead of turning negative.
    item.SampleIndex = int32_t(std::min<uint32_t>(view.PixelToSample(event.pos.x()), INT32_MAX));
    item.CurveType = TEXTCURVE_SCREEN;
    // The height is kept as a percentage from the top: y = 150 in a curve area of 600 gives 25,
    // and a press below the area gives 100.
    item.Position = std::clamp(event.pos.y() * 100 / view.CurveHeight(), 0, 100);
    item.Color = SymbolColor;
    item.ScreenWidth = view.width();
    item.ScreenHeight = view.height();
    item.StereoSide = int32_t(doc->m_audio.m_nAnalysisChannel);
    doc->m_audio.m_textItems.push_back(item);
    doc->SetModifiedFlag();
    view.RefreshPane();
    return true;
}

void CPageBookmark::OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event)
{
    CQuavelonDoc* doc = view.GetDocument();
    // Without this lock, moving the pointer from the tag to the page's buttons could cross empty
    // pane, where the code below sets CurrentTag to -1 and clears CommentFile, leaving OnLink
    // nothing to link.
    if (!doc || (event.modifiers & Qt::ControlModifier))
        return; // Ctrl keeps the current tag
    uint32_t first = 0, last = 0;
    view.GetDisplayRange(first, last);
    const std::vector<TEXTITEM>& items = doc->m_audio.m_textItems;
    // The first shown text item whose rectangle holds the pointer is the hovered tag.
    int hit = -1;
    for (size_t i = 0; i < items.size() && hit < 0; ++i) {
        const TEXTITEM& item = items[i];
        // The range is half open, so an item at last is not shown. A negative SampleIndex wraps to
        // a large number: -1 becomes 4294967295, which is never below last, and the item is
        // skipped.
        if (item.Erased || uint32_t(item.SampleIndex) < first || uint32_t(item.SampleIndex) >= last)
            continue;
        if (GetTextItemRect(view, item).contains(event.pos))
            hit = int(i);
    }
    if (hit < 0) {
        ShowTagComment(QString(), QString());
        CurrentTag = -1;
        return;
    }
    const TEXTITEM& item = items[size_t(hit)];
    ShowTagText(item.Text);
    if (hit != CurrentTag) {
        // Must precede ShowTagComment, because LoadComment clears the browser while CurrentTag is
        // -1 and finds the item by this index.
        CurrentTag = hit;
        ShowTagComment(item.Text, item.URL);
    }
}

bool CPageBookmark::OnSetActive()
{
    return CSetupPage::OnSetActive();
}

bool CPageBookmark::OnKillActive()
{
    // Remembered for the next DoDataExchange, which restores it. The window is hidden whatever
    // ShowAlways says, and the flag is left alone so that the window can come back with the page.
    SavedPlacement = CommentPlacement;
    if (CommentWindow)
        CommentWindow->hide();
    return CSetupPage::OnKillActive();
}

bool CPageBookmark::DoDataExchange(bool save)
{
    // Saving has nothing to do, since the controls' handlers store their changes at once.
    if (save || !GetActiveQuavelonDoc() || !GetActiveAnalysisView())
        return true;
    if (auto* always = findChild<QCheckBox*>(IdName(IDC_SHOW_ALWAYS))) {
        // Without the blocker setChecked could fire toggled, whose handler shows or hides the
        // window before its placement is restored.
        const QSignalBlocker block(always);
        always->setChecked(ShowAlways != 0);
    }
    CommentPlacement = SavedPlacement;
    if (auto* r = findChild<QRadioButton*>(IdName(IDC_PLACE_IN + CommentPlacement)))
        r->setChecked(true);
    if (ShowAlways)
        SetPlacement(CommentPlacement, false);
    else if (CommentWindow)
        CommentWindow->hide();
    SetField(IDC_TAG, TagText);
    SetField(IDC_COMMENT_FILE, CommentFile);
    return true;
}
