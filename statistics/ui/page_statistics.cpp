#include "statistics/ui/page_statistics.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QSignalBlocker>
#include <QSpinBox>

CPageStatistics::CPageStatistics(QWidget* parent)
    : CSetupPage(PAGE_STATISTICS, QStringLiteral("Statistics"), QStringLiteral("statistics"),
                 QStringLiteral(""), parent)
{
    auto* form = new QFormLayout(this);
    m_editPeriod = new QSpinBox(this);
    m_editPeriod->setObjectName(QStringLiteral("samplingPeriod"));
    m_editPeriod->setRange(5, 1000);
    m_editPeriod->setSuffix(QStringLiteral(" ms"));
    m_editPeriod->setValue(m_nMsSampling);
    m_editPeriod->setToolTip(QStringLiteral("Time sampling of the measurements"));
    form->addRow(QStringLiteral("Sampling"), m_editPeriod);
    connect(m_editPeriod, &QSpinBox::valueChanged, this, [this](int ms) { m_nMsSampling = ms; });
    m_checkAutoLimit = new QCheckBox(QStringLiteral("AutoLimit"), this);
    m_checkAutoLimit->setObjectName(QStringLiteral("autoLimit"));
    m_checkAutoLimit->setToolTip(QStringLiteral("Narrow a range to where speech starts and ends"));
    m_checkAutoLimit->setChecked(m_bAutoLimit != 0);
    form->addRow(m_checkAutoLimit);
    connect(m_checkAutoLimit, &QCheckBox::toggled, this, [this](bool on) { m_bAutoLimit = on ? 1 : 0; });
}

CPageStatistics::~CPageStatistics() = default;

void CPageStatistics::SetAutoLimit(bool on)
{
    m_bAutoLimit = on ? 1 : 0;
    const QSignalBlocker block(m_checkAutoLimit);
    m_checkAutoLimit->setChecked(on);
}
