#pragma once
// The Grooming page: spectral grooming before Fo analysis.
#include "app/ui/setup_page.h"

class CPageGrooming : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageGrooming(QWidget* parent = nullptr);
    ~CPageGrooming() override;

    // On the analysis pane Tab, W and Z play between the marks (page_grooming_analysis_pane.cpp).
    bool OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers modifiers) override;
};
