#pragma once
// The Fo page: the Fo method and its parameter pages.
#include "app/ui/setup_page.h"

class CPageFzero : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageFzero(QWidget* parent = nullptr);
    ~CPageFzero() override;
};
