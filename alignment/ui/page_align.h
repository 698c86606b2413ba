#pragma once
// The Align page: aligning a written text with the recording.
#include "app/ui/setup_page.h"

class CPageAlign : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageAlign(QWidget* parent = nullptr);
    ~CPageAlign() override;
};
