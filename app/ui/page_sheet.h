#pragma once
// A tabbed sheet of tool pages: the setup sheet of the main frame and the inner sheets that some
// pages hold (display colours, Fo methods, layer tables). Pages are reached by their index; an
// index outside the page list gives null instead of a page, so a caller that forgot to test the
// count cannot crash the program.
#include <QTabWidget>
#include <QWidget>
#include <vector>

class CSetupPage;

class CPageSheet : public QWidget {
    Q_OBJECT
public:
    explicit CPageSheet(const QString& caption, QWidget* parent = nullptr);
    ~CPageSheet() override;

    // Appends a page to the page list (its tab shows the page's caption and icon).
    void AddPage(CSetupPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    // The page at an index, or null for an index outside the list.
    CSetupPage* GetPage(int index) const;
    int GetPageIndex(const CSetupPage* page) const;

    // Switches to a page; false (and nothing changes) for an index outside the list or when the
    // page refuses. The left page stores its controls, the entered page loads them.
    bool SetActivePage(int index);
    int GetActiveIndex() const;
    CSetupPage* GetActivePage() const;

    // Activates every page once in index order, so that every page builds its controls, then
    // activates the page at finalIndex.
    void ActivateEveryPage(int finalIndex);

    const QString& Caption() const { return m_strCaption; }
    QTabWidget* TabControl() const { return m_tabs; }

signals:
    void activePageChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnTabChanged(int index);

    QString m_strCaption;
    QTabWidget* m_tabs;
    std::vector<CSetupPage*> m_pages;
    int m_nActive = -1;
    bool m_bSwitching = false;
};

// Creates a sheet as a child of a page (shown, reached by Tab); false when either is null.
bool CreateSheetInPage(QWidget* page, CPageSheet* sheet);
// Places the sheet over the page's control of that object name ("IDC_<id>" or the number); does
// nothing when the page has no such control.
void FitSheetToPageFrame(QWidget* page, CPageSheet* sheet, int controlId);
// Places the sheet in a rectangle of the page: left, top + 6, the rectangle's width and height;
// the tab control keeps 6 pixels less in height. Every page is activated once, then the page that
// was active before again.
void PlaceSheetInRect(QWidget* page, CPageSheet* sheet, int left, int top, int right, int bottom);
