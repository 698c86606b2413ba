#pragma once
// The Bookmark page: a text item of the analysis pane (a tag) is linked to a comment, a web page
// stored as an ".mht" or ".html" file in the comment folder, shown in a separate comment window.
// Hovering a tag while the page is active shows its text and its comment; the page loads a
// comment, links and unlinks it, places the comment window and arms the pane to place a bookmark
// symbol ("¶").
#include <QPointer>
#include <QString>
#include <functional>

#include "app/ui/link_registry.h"
#include "app/ui/links/bookmark_link.h"
#include "app/ui/setup_page.h"

class CHtmlDialog;
class QLabel;

class CPageBookmark : public CSetupPage, public IBookmarkPageLink {
    Q_OBJECT
public:
    enum : int {
        IDC_TAG = 1217, IDC_COMMENT_FILE = 1216,
        IDC_LINK = 1041, IDC_UNLINK = 1042, IDC_LOAD = 1043, IDC_SYMBOL = 1044,
        IDC_BACK = 1439, IDC_FORWARD = 1440, IDC_HOME = 1441, IDC_SEARCH = 1442,
        IDC_PLACE_IN = 1480, IDC_PLACE_UP = 1481, IDC_PLACE_DOWN = 1482, IDC_PLACE_OUT = 1483,
        IDC_SHOW_ALWAYS = 1484, IDC_WINDOW_PLACE = 1438,
    };

    explicit CPageBookmark(QWidget* parent = nullptr);
    ~CPageBookmark() override;

    // The Load dialog's answer (a path, empty: cancelled); tests answer without a dialog.
    using FileChooser = std::function<QString()>;
    static void SetFileChooser(FileChooser chooser);

    void ResizeControls(int h);
    void PlaceCommentWindow();
    void SetCommentInPage() { SetPlacement(0, true); }
    void SetCommentInView() { SetPlacement(1, true); }
    void SetCommentInWave() { SetPlacement(2, true); }
    void SetCommentLeftOfMain() { SetPlacement(3, true); }
    void PlaceCommentWindowAt(int placement) override { SetPlacement(placement, true); }
    void ShowCommentWindow(bool show) override;
    void MoveCommentWindow(const QRect& rect, bool show, int placement) override;
    void ShowTagText(const QString& text);
    void ShowTagComment(const QString& text, const QString& commentFile);
    void LoadComment(const QString& fileName);
    void ClearComment();
    void OnLoad();
    void OnLink();
    void OnUnlink();
    void OnSymbol();
    // The rectangle (global coordinates) the comment window takes for a placement.
    QRect PlacementRect(int placement) const override;

    // The text item under the pointer becomes the current tag (Ctrl keeps the current one).
    void OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event) override;
    // After Symbol, the next left press places a bookmark symbol.
    bool OnAnalysisMousePress(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    void OnFrameResized(int height) override;
    void OnFrameMoved(bool ctrlHeld) override;

    CHtmlDialog* Window() const { return CommentWindow; }
    uint32_t BookmarkSymbolColor() const override { return SymbolColor; }

    QString TagText;
    QString CommentFile;
    QString LoadedComment;
    QString CommentPath;
    QString CommentFolder;
    int CurrentTag = -1;
    CHtmlDialog* CommentWindow = nullptr;
    int CommentPlacement = 0;
    int SavedPlacement = 0;
    int ShowAlways = 1;
    uint32_t SymbolColor = 0x00FFFF;
    bool PlaceSymbol = false;

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void SetPlacement(int placement, bool show);
    void SetField(int id, const QString& text);
    void EnableLink(bool on);
    QString ResolvedFolder() const;

    CLinkOffer<IBookmarkPageLink> m_bookmarkOffer{this};
};
