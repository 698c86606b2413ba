#pragma once
// The Statistics page: sampling of measurements and exports.
#include "app/ui/setup_page.h"

class CPageStatistics : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageStatistics(QWidget* parent = nullptr);
    ~CPageStatistics() override;
};
