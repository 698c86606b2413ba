#pragma once
// The Formant page; held by the sheet but never shown in it.
#include "app/ui/setup_page.h"

class CPageFormant : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageFormant(QWidget* parent = nullptr);
    ~CPageFormant() override;
};
