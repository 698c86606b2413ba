#include "analysis/ui/page_smoothing.h"

#include <QVBoxLayout>

#include "analysis/ui/fo_check_group.h"

CPageSmoothing::CPageSmoothing(QWidget* parent)
    : CSetupPage(PAGE_SMOOTHING, QStringLiteral("Bandpass intensity"), QStringLiteral("smoothing"),
                 QStringLiteral("PageSmoothing"), parent)
{
}

CPageSmoothing::~CPageSmoothing() = default;

void CPageSmoothing::OnInitDialog()
{
    auto* layout = new QVBoxLayout(this);
    m_pFoCheck = new CFoCheckGroup(this);
    layout->addWidget(m_pFoCheck);
    layout->addStretch(1);
}
