#pragma once
// The Teaching page; held by the sheet but never shown in it.
#include "app/ui/setup_page.h"

class CPageTeach : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageTeach(QWidget* parent = nullptr);
    ~CPageTeach() override;
};
