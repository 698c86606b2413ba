#pragma once
// The Fo page: the Fo method and its parameter pages.
#include "app/ui/setup_page.h"

class CPageFzero : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageFzero(QWidget* parent = nullptr);
    ~CPageFzero() override;

    // The analysis pane on this page (page_fzero_analysis_pane.cpp): a Ctrl drag draws the
    // rectangle of a new per-range Fo setting.
    bool AnalysisDrawsRectangle() const override { return true; }
    void OnAnalysisRectangle(CQuavelonView& view, const QRect& rect) override;
};
