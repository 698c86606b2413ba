#pragma once
// The comment window of the Bookmark page: a modeless window holding a read-only browser of the
// comment pages. The browser runs no scripts and fetches nothing from the network: it shows a page
// read from a local file of the comment folder, with the images the file carries or that lie in the
// same folder, and follows a link only when it names such a file. "app:" links never navigate; they
// go to HandleAppUrl.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <map>

class CPageBookmark;

class CHtmlCtrl : public QTextBrowser {
    Q_OBJECT
public:
    explicit CHtmlCtrl(QWidget* parent = nullptr);
    ~CHtmlCtrl() override;

    // The folder comment names are opened in (absolute, with or without a trailing separator).
    void SetFolder(const QString& folder);
    const QString& Folder() const { return m_folder; }
    // Shows the comment file `name` of the folder: false, showing nothing new, when the name is not a
    // bare file name of the folder or the file cannot be read.
    bool Navigate(const QString& name);
    // The name shown, empty for the home page.
    const QString& Current() const { return m_current; }
    // Browser navigation: the home page is empty; search goes on to the next comment file of the
    // folder (by name, after the one shown; from the last back to the first).
    void GoBack();
    void GoForward();
    void GoHome();
    void GoSearch();
    // The comment files of the folder that a navigation may open, by name.
    QStringList CommentFiles() const;
    // Silent: the browser shows no message boxes of its own (it never does; kept for the callers).
    void put_Silent(bool silent) { m_bSilent = silent; }

    // Before each navigation from a link: "app:" links (any case) go to HandleAppUrl and are cancelled;
    // other links navigate only to a file of the folder. True when the navigation may go on.
    bool OnNavigateStart(const QString& url);
    // Extension point for "app:" links; does nothing here.
    virtual void HandleAppUrl(const QString& text) {}

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    bool Show(const QString& name);
    QString m_folder;
    QString m_current;
    std::map<QString, QByteArray> m_resources;
    QStringList m_history;
    int m_nHistory = -1;
    bool m_bSilent = false;
};

class CHtmlDialog : public QDialog {
    Q_OBJECT
public:
    explicit CHtmlDialog(CPageBookmark* owner, QWidget* parent = nullptr);
    // "&Help Topics": how bookmarks, comments and the window's navigation work.
    static QString HelpText();
    void OnHelpTopics();
    CPageBookmark* OwnerPage = nullptr;
    CHtmlCtrl* HtmlControl = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
