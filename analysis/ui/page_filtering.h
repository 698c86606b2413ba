#pragma once
// The Filtering page: filter design and filtered copies of the sound.
#include "app/ui/setup_page.h"

class CPageFiltering : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageFiltering(QWidget* parent = nullptr);
    ~CPageFiltering() override;
};
