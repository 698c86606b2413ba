#pragma once
// The Statistics page: sampling of measurements and exports. So far it holds the settings other
// parts read: the sampling period (edit 1227) and the "AutoLimit" flag of the speech-limit search.
#include "app/ui/link_registry.h"
#include "app/ui/links/statistics_link.h"
#include "app/ui/setup_page.h"

class QCheckBox;
class QSpinBox;

class CPageStatistics : public CSetupPage, public IStatisticsPageLink {
    Q_OBJECT
public:
    explicit CPageStatistics(QWidget* parent = nullptr);
    ~CPageStatistics() override;

    // Sampling period of the measurements in milliseconds (5..1000); the layer pane's time
    // positions are whole multiples of it.
    int m_nMsSampling = 20;
    int SamplingPeriodMs() const override { return m_nMsSampling; }
    // "AutoLimit": a range handed to the speech-limit search is narrowed to its speech (off: kept).
    int m_bAutoLimit = 0;
    bool AutoLimit() const override { return m_bAutoLimit != 0; }
    void SetAutoLimit(bool on) override;

private:
    QSpinBox* m_editPeriod = nullptr;
    QCheckBox* m_checkAutoLimit = nullptr;
    CLinkOffer<IStatisticsPageLink> m_statisticsLinkOffer{this};
};
