#pragma once
// The language-lab page: lessons built from a teacher's model.
#include "app/ui/setup_page.h"

class CPageLanguageLab : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageLanguageLab(QWidget* parent = nullptr);
    ~CPageLanguageLab() override;
};
