#pragma once
// The language-lab page: lessons built from a teacher's model.
#include "app/ui/setup_page.h"

class CPageLanguageLab : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageLanguageLab(QWidget* parent = nullptr);
    ~CPageLanguageLab() override;

    // On the analysis pane a click without a drag plays nothing, and the page stays in front after
    // a drag begun on another page.
    bool AnalysisPlaysSelection(bool empty) const override { return !empty; }
    bool AnalysisKeepsFront() const override { return true; }
};
