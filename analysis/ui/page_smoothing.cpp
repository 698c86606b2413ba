#include "analysis/ui/page_smoothing.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/audio_buffer_segmentation.h"
#include "app/ui/active_panes.h"
#include "app/ui/quavelon_doc.h"
#include "display/ui/quavelon_view.h"
#include "layers/ui/wave_view.h"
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
    auto* form = new QFormLayout;
    m_pByPixel = new QCheckBox(QStringLiteral("By pixel"), this);
    m_pTransferLayer = new QSpinBox(this);
    m_pTransferLayer->setRange(1, kLayerCount);
    form->addRow(m_pByPixel);
    form->addRow(QStringLiteral("Layer"), m_pTransferLayer);
    layout->addLayout(form);
    auto* segmentation = new QPushButton(QStringLiteral("Segmentation"), this);
    auto* transfer = new QPushButton(QStringLiteral("Transfer to ->"), this);
    segmentation->setObjectName(QStringLiteral("segmentation"));
    transfer->setObjectName(QStringLiteral("transfer"));
    layout->addWidget(segmentation);
    layout->addWidget(transfer);
    m_pFoCheck = new CFoCheckGroup(this);
    layout->addWidget(m_pFoCheck);
    layout->addStretch(1);
    connect(segmentation, &QPushButton::clicked, this, &CPageSmoothing::OnSegmentation);
    connect(transfer, &QPushButton::clicked, this, &CPageSmoothing::OnTransfer);
}

bool CPageSmoothing::DoDataExchange(bool save)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !m_pByPixel || !m_pTransferLayer)
        return true;
    SegmentationSettings& s = doc->m_audio.m_segmentation.settings;
    if (save) {
        s.ByPixel = m_pByPixel->isChecked() ? 1 : 0;
        s.TransferLayer = m_pTransferLayer->value() - 1;
    } else {
        m_pByPixel->setChecked(s.ByPixel != 0);
        m_pTransferLayer->setValue(std::clamp(s.TransferLayer, 0, kLayerCount - 1) + 1);
    }
    return true;
}

void CPageSmoothing::OnSegmentation()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!doc || !pane)
        return;
    UpdateData(true);
    uint32_t begin = 0, end = 0;
    if (!pane->ShownSampleRange(begin, end))
        return;
    RunSegmentationCommand(doc->m_audio, begin, end, pane->ShownColumnCount(), 0);
    pane->RefreshPane();
}

void CPageSmoothing::OnTransfer()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!doc || !pane)
        return;
    UpdateData(true);
    uint32_t begin = 0, end = 0;
    if (!pane->ShownSampleRange(begin, end))
        return;
    CAudioBuffer& audio = doc->m_audio;
    const int layer = std::clamp(audio.m_segmentation.settings.TransferLayer, 0, kLayerCount - 1);
    CWaveView* layers = pane->GetLayerView();
    const QString shortName = layers ? layers->m_layerShortNames[size_t(layer)] : QString();
    const QString channel = SegmentChannelText(audio.m_nChannels, audio.m_nAnalysisChannel);
    if (TransferScreenSegmentsInRange(audio.SegmentationMarks, audio.LayerTables[layer], layer, shortName,
                                      audio.m_nSampleRate, channel, begin,
                                      end) == TransferResult::Transferred) {
        doc->SetModifiedFlag();
        if (layers)
            layers->InvalidateLayerRow(layer);
    }
}
