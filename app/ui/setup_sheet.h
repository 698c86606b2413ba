#pragma once
// The setup sheet of the 24 tool pages and the dialog bar that docks it at the left of the main
// frame. The page order is fixed: every subsystem reaches a page by its index. The pages come from
// the page registry (CPageRegistry), where each subsystem registers its own.
#include <QDockWidget>
#include <vector>

#include "app/ui/page_index.h"
#include "app/ui/page_sheet.h"

class CSetupSheet : public CPageSheet {
    Q_OBJECT
public:
    explicit CSetupSheet(QWidget* parent = nullptr);
    ~CSetupSheet() override;

    // A page built by the sheet by its class name ("CPageTeach"), also the pages that are never
    // added to the page list; null when there is none.
    CSetupPage* FindPage(const QString& className) const;

private:
    std::vector<std::pair<QString, CSetupPage*>> m_built; // in construction order
};

// The dock at the left edge of the main frame that holds the setup sheet.
class CSetupDialogBar : public QDockWidget {
    Q_OBJECT
public:
    explicit CSetupDialogBar(QWidget* parent = nullptr);
    ~CSetupDialogBar() override;

    // Creates the sheet in the bar, builds every page once and shows page 0.
    void CreateSetupSheet();

    CSetupSheet* m_sheet = nullptr;

    QSize sizeHint() const override;

protected:
    // The keyboard handed on from a page control (Tab, or the control hidden with its page or
    // disabled) goes to the next control that can take it, never into a document window behind the
    // one in front: the document area would bring that window forward.
    bool focusNextPrevChild(bool next) override;
};
