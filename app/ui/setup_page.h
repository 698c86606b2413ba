#pragma once
// The common base of every tool page of the setup sheet. A page keeps no copy of the settings it
// shows: when it is entered it loads its controls from the active panes and document, when it is
// left it stores them back (DoDataExchange in the two directions), and on entry it records the
// "Select" step of its page key in the macro.
#include <QIcon>
#include <QString>
#include <QWidget>

#include "app/ui/page_index.h"
#include "app/ui/pane_hooks.h"

class CSetupPage : public QWidget,
                   public CAnalysisPaneHooks,
                   public CLayerPaneHooks,
                   public CPaneNotifications {
    Q_OBJECT
public:
    // index: the page's place in the setup sheet (-1 for pages that are never added to it);
    // caption: the tab text; iconName: the tab icon under ":/icons/" (empty for none);
    // pageKey: the macro key recorded on entry (empty when the page records nothing).
    CSetupPage(int index, const QString& caption, const QString& iconName, const QString& pageKey,
               QWidget* parent = nullptr);
    ~CSetupPage() override;

    int PageIndex() const { return m_nPageIndex; }
    const QString& Caption() const { return m_strCaption; }
    const QString& IconName() const { return m_strIconName; }
    const QString& PageKey() const { return m_strPageKey; }
    QIcon TabIcon() const;

    // Creates the page's controls once (the dialog initialisation); the sheet calls it when it
    // first activates the page. True once done.
    void EnsureCreated();
    bool IsCreated() const { return m_bCreated; }

    // Page-entered hook: records "Select" with the page key and loads the controls. Returns false
    // to refuse the activation.
    virtual bool OnSetActive();
    // Page-left hook: stores the controls and writes the page index into the main frame's
    // m_nLastPageLeft. Returns false when the controls hold values that cannot be stored.
    virtual bool OnKillActive();

    // Runs the data exchange: save = true stores the controls into the panes and document,
    // false loads the controls from them.
    bool UpdateData(bool save = true);

    // The main frame was resized: a tall page lays out its lists for the frame's client height
    // (the frame calls the pages that take part; see CMainFrame::LayoutPagesForHeight).
    virtual void OnFrameResized(int height) { m_nLayoutHeight = height; }
    // The main frame moved: the page's floating windows follow it, or only re-anchor to the new
    // position when Ctrl is held.
    virtual void OnFrameMoved(bool ctrlHeld) {}
    // Replays one macro step whose page key was registered for this page (CMacroStepRegistry);
    // the default replays nothing.
    virtual void OnMacroStep(const QString& pageKey, const QString& command, const QString& argument) {}

    // The page the panes offer their events to: the main frame's active page, null when there is none.
    static CSetupPage* Active();

    // The height of the last layout (-1 before the first).
    int LayoutHeight() const { return m_nLayoutHeight; }

protected:
    // Builds the page's controls; called once.
    virtual void OnInitDialog() {}
    // The page's own data exchange; the default has nothing to exchange.
    virtual bool DoDataExchange(bool save) { return true; }

private:
    int m_nPageIndex;
    QString m_strCaption;
    QString m_strIconName;
    QString m_strPageKey;
    bool m_bCreated = false;

protected:
    int m_nLayoutHeight = -1;
};
