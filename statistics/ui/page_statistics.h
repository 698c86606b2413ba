#pragma once
// The Statistics page: sampling of measurements and exports.
#include "app/ui/setup_page.h"

class CPageStatistics : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageStatistics(QWidget* parent = nullptr);
    ~CPageStatistics() override;

    // Sampling period of the measurements in milliseconds (5..1000); the layer pane's time
    // positions are whole multiples of it.
    int m_nMsSampling = 20;
};
