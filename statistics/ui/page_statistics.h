#pragma once
// The Statistics page: sampling of measurements and exports.
#include "app/ui/link_registry.h"
#include "app/ui/links/statistics_link.h"
#include "app/ui/setup_page.h"

class CPageStatistics : public CSetupPage, public IStatisticsPageLink {
    Q_OBJECT
public:
    explicit CPageStatistics(QWidget* parent = nullptr);
    ~CPageStatistics() override;

    // Sampling period of the measurements in milliseconds (5..1000); the layer pane's time
    // positions are whole multiples of it.
    int m_nMsSampling = 20;
    int SamplingPeriodMs() const override { return m_nMsSampling; }

private:
    CLinkOffer<IStatisticsPageLink> m_statisticsLinkOffer{this};
};
