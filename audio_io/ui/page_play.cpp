#include "audio_io/ui/page_play.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/main_frame.h"
#include "platform/profile.h"

CPagePlay::CPagePlay(QWidget* parent)
    : CSetupPage(PAGE_PLAY, QStringLiteral("Play"), QStringLiteral("play"), QStringLiteral("PagePlay"),
                 parent)
{
    // The block index stays within the block table.
    m_nBlock =
        std::clamp(qv::Profile::GetInt(QStringLiteral("Play"), QStringLiteral("Block"), m_nBlock), 0, 998);
    m_nNavigation = std::clamp(
        qv::Profile::GetInt(QStringLiteral("Play"), QStringLiteral("Navigation"), m_nNavigation), 0, 99);
}

CPagePlay::~CPagePlay() = default;

void CPagePlay::OnInitDialog()
{
    auto* layout = new QVBoxLayout(this);
    auto* play = new QPushButton(QStringLiteral("Play"), this);
    play->setObjectName(QStringLiteral("IDC_PLAY"));
    layout->addWidget(play);
    m_sliderSlow = new QSlider(Qt::Horizontal, this);
    m_sliderSlow->setObjectName(QStringLiteral("IDC_1940"));
    m_sliderSlow->setRange(10, 100);
    m_sliderSlow->setValue(100);
    m_editSlow = new QLineEdit(QStringLiteral("100"), this);
    m_editSlow->setObjectName(QStringLiteral("IDC_1941"));
    m_editSlow->setMaximumWidth(48);
    layout->addWidget(new QLabel(QStringLiteral("Slow playback (%)"), this));
    auto* slowRow = new QHBoxLayout;
    slowRow->addWidget(m_sliderSlow, 1);
    slowRow->addWidget(m_editSlow);
    layout->addLayout(slowRow);
    layout->addWidget(new QLabel(QStringLiteral("Sound blocks"), this));
    m_listBlocks = new QListWidget(this);
    m_listBlocks->setObjectName(QStringLiteral("IDC_1456"));
    layout->addWidget(m_listBlocks, 1);
    connect(play, &QPushButton::clicked, this, &CPagePlay::PlayCommand);
    connect(m_sliderSlow, &QSlider::valueChanged, this,
            [this](int value) { m_editSlow->setText(QString::number(value)); });
    ApplySlowControls();
}

void CPagePlay::ApplySlowControls()
{
    if (m_sliderSlow)
        m_sliderSlow->setEnabled(m_bSlowControlsEnabled);
    if (m_editSlow)
        m_editSlow->setEnabled(m_bSlowControlsEnabled);
}

void CPagePlay::EnableSlowControls()
{
    m_bSlowControlsEnabled = true;
    ApplySlowControls();
}

void CPagePlay::DisableSlowControls()
{
    m_bSlowControlsEnabled = false;
    ApplySlowControls();
}

void CPagePlay::LayoutControls(int height)
{
    if (!m_listBlocks)
        return;
    const QRect r = m_listBlocks->geometry();
    m_listBlocks->setMinimumHeight(std::max(0, height - r.top() - 120));
}

void CPagePlay::PlayCommand()
{
    // Playback through the audio devices belongs to the playback subsystem; the step is recorded
    // so that a macro keeps the user's action.
    if (CMainFrame* frame = GetMainFrame())
        frame->RecordMacroStep(QStringLiteral("PageRecord"), QStringLiteral("BlockPlay"), QString());
}

void CPagePlay::OnMacroStep(const QString& pageKey, const QString& command, const QString& argument)
{
    if (command == u"Select")
        if (CMainFrame* frame = GetMainFrame())
            frame->SetActivePage(PAGE_PLAY);
    if (command == u"BlockPlay")
        PlayCommand();
}
