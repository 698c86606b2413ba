#include "audio_io/ui/page_play.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "audio_io/ui/document_playback.h"
#include "display/ui/quavelon_view.h"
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
    auto* stop = new QPushButton(QStringLiteral("Stop"), this);
    stop->setObjectName(QStringLiteral("IDC_STOP"));
    layout->addWidget(stop);
    m_labelCursor = new QLabel(this);
    m_labelCursor->setObjectName(QStringLiteral("IDC_1224"));
    layout->addWidget(m_labelCursor);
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
    connect(stop, &QPushButton::clicked, this, [] { CDocumentPlayback::Stop(GetActiveQuavelonDoc()); });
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

void CPagePlay::PlayDocumentRange(CQuavelonDoc* doc, uint32_t start, uint32_t end)
{
    if (CDocumentPlayback* playback = CDocumentPlayback::For(doc))
        playback->PlayRange(start, end);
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
    if (CMainFrame* frame = GetMainFrame())
        frame->RecordMacroStep(QStringLiteral("PagePlay"), QStringLiteral("BlockPlay"), QString());
    // The block list holds no blocks of its own yet, so the button plays the view selection.
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CDocumentPlayback* playback = CDocumentPlayback::For(doc);
    if (!playback || doc->m_audio.m_nValidFrames == 0)
        return;
    // The analysis pane's selection, else the lower pane's.
    CQuavelonView* view = doc->AnalysisView();
    int begin = 0, end = 0;
    if (!view || !view->GetSelectionSamples(begin, end))
        return;
    begin = std::max(begin, 0);
    end = std::max(end, 0);
    playback->PlayRange(uint32_t(std::min(begin, end)), uint32_t(std::max(begin, end)));
}

void CPagePlay::ShowCursorTime(const QString& time)
{
    if (m_labelCursor)
        m_labelCursor->setText(time);
}

QString CPagePlay::CursorTimeText() const
{
    return m_labelCursor ? m_labelCursor->text() : QString();
}

void CPagePlay::OnMacroStep(const QString& pageKey, const QString& command, const QString& argument)
{
    if (command == u"Select")
        if (CMainFrame* frame = GetMainFrame())
            frame->SetActivePage(PAGE_PLAY);
    if (command == u"BlockPlay")
        PlayCommand();
}
