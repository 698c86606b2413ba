// The Align page's controls: four folding groups (the text window, playback and transcription on
// the fly, segmentation marks, and the information fields), each control named "IDC_<id>".
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "alignment/ui/page_align.h"
#include "alignment/ui/text_window.h"
#include "app/ui/active_panes.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/show_controls.h"
#include "app/ui/wave_view.h"
#include "platform/profile.h"

namespace {
QString Id(int id)
{
    return QStringLiteral("IDC_%1").arg(id);
}

template <class W> W* Named(W* widget, int id, const QString& tip = QString())
{
    widget->setObjectName(Id(id));
    if (!tip.isEmpty())
        widget->setToolTip(tip);
    return widget;
}

// The groups and their profile keys in "Align".
struct GroupSpec {
    int toggle, frame;
    const char* caption;
    const char* key;
};
constexpr GroupSpec kGroups[] = {
    {2563, 2564, "Show/Hide Text and Concordancer windows", "View"},
    {2560, 1357, "Align on the fly", "OnTheFly"},
    {2551, 2552, "Segmentation markers", "Markers"},
    {2549, 2550, "Segment information", "Information"},
};
} // namespace

void CPageAlign::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    QGroupBox* frames[4] = {};
    for (int g = 0; g < 4; ++g) {
        frames[g] = Named(new QGroupBox(this), kGroups[g].frame);
        m_bGroupExpanded[g] =
            qv::Profile::GetInt(QStringLiteral("Align"), QString::fromLatin1(kGroups[g].key), 1) != 0;
    }

    // The text window.
    {
        auto* grid = new QGridLayout(frames[0]);
        m_showButton = Named(new QPushButton(QStringLiteral("Show"), frames[0]), IDC_SHOW_TEXT,
                             QStringLiteral("Show aligned text"));
        m_showButton->setCheckable(true);
        connect(m_showButton, &QPushButton::clicked, this, [this](bool on) { ShowTextWindow(on); });
        auto* hide = Named(new QPushButton(QStringLiteral("Hide"), frames[0]), IDC_HIDE_TEXT,
                           QStringLiteral("Hide the aligned text window for now"));
        connect(hide, &QPushButton::clicked, this, [this] { HideTextWindowOnly(); });
        auto* ensure = Named(new QPushButton(QStringLiteral("W"), frames[0]), IDC_ENSURE_TEXT,
                             QStringLiteral("Open the aligned text window"));
        connect(ensure, &QPushButton::clicked, this, [this] { EnsureTextWindow(); });
        grid->addWidget(m_showButton, 0, 0);
        grid->addWidget(hide, 0, 1);
        grid->addWidget(ensure, 0, 2);
        m_placementGroup = new QButtonGroup(this);
        const char* places[] = {"Left", "Up", "Down", "Under", "Free"};
        auto* row = new QHBoxLayout;
        for (int i = 0; i < 5; ++i) {
            auto* radio = Named(new QRadioButton(QString::fromLatin1(places[i]), frames[0]), IDC_PLACE_LEFT + i);
            m_placementGroup->addButton(radio, i);
            row->addWidget(radio);
        }
        connect(m_placementGroup, &QButtonGroup::idClicked, this, [this](int id) { SetTextWindowPlacement(id); });
        grid->addLayout(row, 1, 0, 1, 3);
        auto* always = Named(new QCheckBox(QStringLiteral("Show always"), frames[0]), IDC_SHOW_ALWAYS,
                             QStringLiteral("Text window diplayed always"));
        connect(always, &QCheckBox::clicked, this, [this](bool on) {
            m_bShowAlways = on ? 1 : 0;
            SetTextWindowPlacement(PLACE_LEFT);
        });
        grid->addWidget(always, 2, 0, 1, 2);
        // The analysis pane's AutoSave setting: the alignment is saved every three minutes under the
        // "_Temp" names beside the current file.
        m_autoSaveCheck = new QCheckBox(QStringLiteral("AutoSave"), frames[0]);
        m_autoSaveCheck->setObjectName(QStringLiteral("IDC_AUTOSAVE"));
        m_autoSaveCheck->setToolTip(QStringLiteral("Save the alignment every three minutes (_Temp files)"));
        connect(m_autoSaveCheck, &QCheckBox::clicked, this, [](bool on) {
            if (CQuavelonView* view = GetActiveAnalysisView())
                view->AutoSave = on ? 1 : 0;
            qv::Profile::WriteInt(QStringLiteral("Screen"), QStringLiteral("AutoSave"), on ? 1 : 0);
        });
        grid->addWidget(m_autoSaveCheck, 2, 2);
    }

    // Playback and transcription on the fly.
    {
        auto* grid = new QGridLayout(frames[1]);
        auto* play = Named(new QPushButton(QStringLiteral("Play"), frames[1]), IDC_PLAY,
                           QStringLiteral("Play back aligned section"));
        auto* stop = Named(new QPushButton(QStringLiteral("Stop"), frames[1]), IDC_STOP,
                           QStringLiteral("Stop playback"));
        auto* clear = Named(new QPushButton(QStringLiteral("Clear"), frames[1]), IDC_CLEAR,
                            QStringLiteral("Reset all boundaries"));
        connect(play, &QPushButton::clicked, this, [this] { OnPlay(); });
        connect(stop, &QPushButton::clicked, this, [this] { OnStop(); });
        connect(clear, &QPushButton::clicked, this, [this] { OnClear(); });
        grid->addWidget(play, 0, 0);
        grid->addWidget(stop, 0, 1);
        grid->addWidget(clear, 0, 2);
        m_modeGroup = new QButtonGroup(this);
        auto* transcribe = Named(new QRadioButton(QStringLiteral("Transcribe"), frames[1]), IDC_MODE_TRANSCRIBE);
        auto* align = Named(new QRadioButton(QStringLiteral("Align"), frames[1]), IDC_MODE_ALIGN);
        m_modeGroup->addButton(transcribe, 0);
        m_modeGroup->addButton(align, 1);
        transcribe->setChecked(true);
        connect(m_modeGroup, &QButtonGroup::idClicked, this, [this](int id) { m_nTextMode = id; });
        grid->addWidget(transcribe, 1, 0);
        grid->addWidget(align, 1, 1);
        m_onTheFlyCheck = Named(new QCheckBox(QStringLiteral("Transcribe on the fly"), frames[1]), IDC_ON_THE_FLY,
                                QStringLiteral("Set on the fly transcribe mode"));
        connect(m_onTheFlyCheck, &QCheckBox::clicked, this, [this](bool on) { OnTranscribeOnTheFly(on); });
        grid->addWidget(m_onTheFlyCheck, 2, 0, 1, 3);
        auto* erase = Named(new QPushButton(QStringLiteral("Erase last separator"), frames[1]),
                            IDC_ERASE_SEPARATOR, QStringLiteral("Remove last separator"));
        connect(erase, &QPushButton::clicked, this, [this] { OnEraseLastSeparator(); });
        grid->addWidget(erase, 3, 0, 1, 2);
        m_karaokeCheck = Named(new QCheckBox(QStringLiteral("KaraOK"), frames[1]), IDC_KARAOKE,
                               QStringLiteral("Select KaraOK mode"));
        connect(m_karaokeCheck, &QCheckBox::clicked, this, [this](bool on) { SetKaraoke(on); });
        grid->addWidget(m_karaokeCheck, 3, 2);
        auto* layerLabel = new QLabel(QStringLiteral("Layer"), frames[1]);
        m_layerCombo = Named(new QComboBox(frames[1]), IDC_LAYER, QStringLiteral("Select default alignment layer"));
        connect(m_layerCombo, &QComboBox::activated, this, [](int index) {
            if (CWaveView* pane = GetActiveLayerView())
                pane->m_nCurrentLayer = index;
        });
        grid->addWidget(layerLabel, 4, 0);
        grid->addWidget(m_layerCombo, 4, 1, 1, 2);
        m_speedLabel = Named(new QLabel(frames[1]), IDC_SPEED_LABEL);
        m_speedSlider = Named(new QSlider(Qt::Horizontal, frames[1]), IDC_SPEED, QStringLiteral("Adjust speech rate"));
        m_speedSlider->setRange(15, 200);
        m_speedSlider->setTickInterval(10);
        m_speedSlider->setTickPosition(QSlider::TicksBelow);
        connect(m_speedSlider, &QSlider::valueChanged, this, [this](int value) {
            m_nPlaybackSpeed = value;
            UpdateSpeedControls();
        });
        auto* normal = Named(new QPushButton(QStringLiteral("100"), frames[1]), IDC_SPEED_100,
                             QStringLiteral("Reset speech rate"));
        connect(normal, &QPushButton::clicked, this, [this] {
            // Normal speed: the slowed playback of blocks is switched off as well.
            if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
                doc->m_bSlowPlayback = 0;
            SetPlaybackSpeed(100);
        });
        grid->addWidget(m_speedLabel, 5, 0, 1, 3);
        grid->addWidget(m_speedSlider, 6, 0, 1, 2);
        grid->addWidget(normal, 6, 2);
        auto* timeLabel = new QLabel(QStringLiteral("First shown"), frames[1]);
        m_firstTimeEdit = Named(new QLineEdit(frames[1]), IDC_FIRST_TIME);
        m_firstTimeEdit->setReadOnly(true);
        grid->addWidget(timeLabel, 7, 0);
        grid->addWidget(m_firstTimeEdit, 7, 1, 1, 2);
        m_adjustLabel = Named(new QLabel(frames[1]), IDC_SCREEN_ADJUST_LABEL);
        m_adjustSlider = Named(new QSlider(Qt::Horizontal, frames[1]), IDC_SCREEN_ADJUST,
                               QStringLiteral("Select % of displayed selected segment"));
        m_adjustSlider->setRange(0, 500);
        m_adjustSlider->setTickInterval(50);
        m_adjustSlider->setTickPosition(QSlider::TicksBelow);
        connect(m_adjustSlider, &QSlider::valueChanged, this, [this](int value) {
            if (CWaveView* pane = GetActiveLayerView())
                pane->m_nAlignPercent = value;
            m_adjustLabel->setText(QStringLiteral("Screen adjust = %1 %").arg(value));
        });
        grid->addWidget(m_adjustLabel, 8, 0, 1, 3);
        grid->addWidget(m_adjustSlider, 9, 0, 1, 3);
    }

    // Segmentation marks.
    {
        auto* grid = new QGridLayout(frames[2]);
        auto* clearLabel = new QLabel(QStringLiteral("Clear markers"), frames[2]);
        auto* screen = Named(new QPushButton(QStringLiteral("Screen"), frames[2]), IDC_CLEAR_SCREEN_MARKS);
        auto* all = Named(new QPushButton(QStringLiteral("All"), frames[2]), IDC_CLEAR_ALL_MARKS);
        connect(screen, &QPushButton::clicked, this, [this] { ClearScreenMarkers(); });
        connect(all, &QPushButton::clicked, this, [this] {
            ClearAllMarkers(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
        });
        grid->addWidget(clearLabel, 0, 0);
        grid->addWidget(screen, 0, 1);
        grid->addWidget(all, 0, 2);
        auto* set = Named(new QPushButton(QStringLiteral("Set markers every"), frames[2]), IDC_SET_MARKERS,
                          QStringLiteral("Generate list of sample values"));
        connect(set, &QPushButton::clicked, this, [this] { OnSetRegularMarkers(); });
        m_stepEdit = Named(new QLineEdit(QString::number(m_nMarkerStepMs), frames[2]), IDC_MARKER_STEP,
                           QStringLiteral("Sampling rate of values"));
        m_stepEdit->setMaxLength(32);
        connect(m_stepEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
            bool ok = false;
            const int value = text.trimmed().toInt(&ok);
            // Unparsable text counts as 0, which the command refuses.
            m_nMarkerStepMs = ok ? value : 0;
        });
        grid->addWidget(set, 1, 0);
        grid->addWidget(m_stepEdit, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("ms"), frames[2]), 1, 2);
    }

    // Segment information.
    {
        auto* grid = new QGridLayout(frames[3]);
        const std::pair<int, const char*> fields[] = {
            {IDC_LAYER_NAME, "Layer"}, {IDC_RANK, "Rank"}, {IDC_SECTION, "Section"}};
        int column = 0;
        for (const auto& [id, caption] : fields) {
            grid->addWidget(new QLabel(QString::fromLatin1(caption), frames[3]), 0, column);
            auto* field = Named(new QLineEdit(frames[3]), id);
            field->setReadOnly(true);
            grid->addWidget(field, 1, column++);
        }
    }

    for (int g = 0; g < 4; ++g) {
        auto* toggle = Named(new QPushButton(QString::fromLatin1(kGroups[g].caption), this), kGroups[g].toggle);
        toggle->setCheckable(true);
        toggle->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 6px;"));
        layout->addWidget(toggle);
        layout->addWidget(frames[g]);
        QGroupBox* frame = frames[g];
        const QString key = QString::fromLatin1(kGroups[g].key);
        connect(toggle, &QPushButton::toggled, this, [this, g, frame, toggle, key](bool open) {
            m_bGroupExpanded[g] = open ? 1 : 0;
            ShowControlsInFrame(this, frame, toggle, open, FoldArrowIcon(toggle, open));
            qv::Profile::WriteInt(QStringLiteral("Align"), key, open ? 1 : 0);
        });
        toggle->setChecked(m_bGroupExpanded[g] != 0);
        ShowControlsInFrame(this, frame, toggle, m_bGroupExpanded[g] != 0,
                            FoldArrowIcon(toggle, m_bGroupExpanded[g] != 0));
    }
    layout->addStretch(1);
    UpdateSpeedControls();
    m_adjustLabel->setText(QStringLiteral("Screen adjust = %1 %").arg(m_adjustSlider->value()));
}

void CPageAlign::UpdateSpeedControls()
{
    if (!m_speedSlider)
        return;
    if (m_speedSlider->value() != m_nPlaybackSpeed) {
        const QSignalBlocker block(m_speedSlider);
        m_speedSlider->setValue(m_nPlaybackSpeed);
    }
    m_speedLabel->setText(QStringLiteral("Playback speed: %1.%").arg(m_nPlaybackSpeed));
}
