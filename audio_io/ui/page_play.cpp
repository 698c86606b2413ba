#include "audio_io/ui/page_play.h"
#include "app/block_edit_shift.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <cstdlib>
#include <cstring>

#include "app/main_frame_edits.h"
#include "app/time_format.h"
#include "app/ui/layer_title_undo.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/links/lexicon_link.h"
#include "app/ui/links/table_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/sound_replaced_watch.h"
#include "app/ui/split_frame.h"
#include "audio_io/annotation_layers.h"
#include "audio_io/block_file.h"
#include "audio_io/time_stretch.h"
#include "audio_io/ui/document_playback.h"
#include "audio_io/ui/page_avi.h"
#include "audio_io/ui/page_record.h"
#include "audio_io/ui/pane_range.h"
#include "audio_io/ui/video_view.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/show_controls.h"
#include "layers/segment_rules.h"
#include "app/ui/wave_view.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/wave_device.h"
#include "synthesis/audio_buffer_synthesis.h"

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
    layout->setSpacing(4);
    auto button = [this](const char* text, const char* name, const char* tip, QWidget* parent) {
        auto* b = new QPushButton(QString::fromLatin1(text), parent);
        b->setObjectName(QString::fromLatin1(name));
        if (tip)
            b->setToolTip(QString::fromLatin1(tip));
        return b;
    };
    auto label = [](const char* name, QWidget* parent) {
        auto* l = new QLabel(parent);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };

    // Output: device, volume and channels.
    auto* output = new QGroupBox(QStringLiteral("Output"), this);
    auto* outputGrid = new QGridLayout(output);
    m_comboDevice = new QComboBox(output);
    m_comboDevice->setObjectName(QStringLiteral("IDC_1673"));
    m_comboDevice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_comboDevice->setMinimumContentsLength(16);
    outputGrid->addWidget(new QLabel(QStringLiteral("Device"), output), 0, 0);
    outputGrid->addWidget(m_comboDevice, 0, 1, 1, 4);
    m_sliderVolume = new QSlider(Qt::Horizontal, output);
    m_sliderVolume->setObjectName(QStringLiteral("IDC_143"));
    m_sliderVolume->setRange(0, 100);
    m_sliderVolume->setTickInterval(10);
    m_sliderVolume->setInvertedAppearance(true);
    m_sliderVolume->setToolTip(QStringLiteral("Volume"));
    outputGrid->addWidget(new QLabel(QStringLiteral("Volume"), output), 1, 0);
    outputGrid->addWidget(m_sliderVolume, 1, 1);
    QLabel* volumeLabel = label("IDC_1096", output);
    volumeLabel->setMinimumWidth(24);
    outputGrid->addWidget(volumeLabel, 1, 2);
    m_checkLeft = new QCheckBox(QStringLiteral("L"), output);
    m_checkLeft->setObjectName(QStringLiteral("IDC_1922"));
    m_checkRight = new QCheckBox(QStringLiteral("R"), output);
    m_checkRight->setObjectName(QStringLiteral("IDC_1923"));
    outputGrid->addWidget(m_checkLeft, 1, 3);
    outputGrid->addWidget(m_checkRight, 1, 4);
    outputGrid->setColumnStretch(1, 1);
    layout->addWidget(output);

    // Play, Stop, Record, Insert, Synthe.
    auto* transport = new QHBoxLayout;
    QPushButton* play = button("Play", "IDC_142", "Play the selected block or the selection", this);
    QPushButton* stop = button("Stop", "IDC_163", "Stop", this);
    QPushButton* record = button("Record", "IDC_155", "Record over the selection", this);
    QPushButton* insert = button("Insert", "IDC_164", "Insert a recording at the selection", this);
    QPushButton* synthe = button("Synthe", "IDC_153", "Play the selection resynthesized", this);
    for (QPushButton* b : {play, stop, record, insert, synthe})
        transport->addWidget(b);
    layout->addLayout(transport);

    // Speed.
    auto* speed = new QGroupBox(QStringLiteral("Speed"), this);
    auto* speedGrid = new QGridLayout(speed);
    m_checkSlow = new QCheckBox(QStringLiteral("Normal"), speed);
    m_checkSlow->setObjectName(QStringLiteral("IDC_1664"));
    m_sliderSlow = new QSlider(Qt::Horizontal, speed);
    m_sliderSlow->setObjectName(QStringLiteral("IDC_1940"));
    m_sliderSlow->setRange(kMinPlaySpeed, kMaxPlaySpeed);
    m_sliderSlow->setTickInterval(10);
    m_sliderSlow->setValue(100);
    m_editSlow = new QLineEdit(speed);
    m_editSlow->setObjectName(QStringLiteral("IDC_1941"));
    m_editSlow->setMinimumWidth(m_editSlow->fontMetrics().horizontalAdvance(QStringLiteral("Speed 400.%")) +
                                16);
    QPushButton* hundred = button("100", "IDC_2258", "Normal speed", speed);
    QPushButton* playSlow = button("Play", "IDC_1942", "Play at the chosen speed", speed);
    QPushButton* stopSlow = button("Stop", "IDC_1943", "Stop", speed);
    // The speed text sits beside its caption and the slider has a row of its own: on one row with
    // the slider, and beside the three buttons, the text was pushed past the page's right edge.
    speedGrid->addWidget(m_checkSlow, 0, 0);
    speedGrid->addWidget(m_editSlow, 0, 1, 1, 2);
    speedGrid->addWidget(m_sliderSlow, 1, 0, 1, 5);
    speedGrid->addWidget(hundred, 2, 0);
    speedGrid->addWidget(playSlow, 2, 1);
    speedGrid->addWidget(stopSlow, 2, 2);
    speedGrid->setColumnStretch(3, 1);
    layout->addWidget(speed);

    // Replay, video steps, options, zoom and the sample edits.
    auto* tools = new QGridLayout;
    QPushButton* realTime = button("RT", "IDC_2029", "Real-time replay on the Record page", this);
    m_stepBack = button("<", "IDC_165", "One video frame back", this);
    m_stepForward = button(">>", "IDC_166", "Ten video frames forward", this);
    auto* soundOnly = new QCheckBox(QStringLiteral("Sound only"), this);
    soundOnly->setObjectName(QStringLiteral("IDC_1665"));
    auto* alignMM = new QCheckBox(QStringLiteral("Align MM"), this);
    alignMM->setObjectName(QStringLiteral("IDC_1666"));
    alignMM->setChecked(m_bAlignMM != 0);
    m_spinZoom = new QSpinBox(this);
    m_spinZoom->setObjectName(QStringLiteral("IDC_1221"));
    m_spinZoom->setRange(1, 10);
    m_spinZoom->setPrefix(QStringLiteral("Zoom "));
    QPushButton* maskSine = button("Mask", "IDC_169", "Replace the selection by a 1000 Hz sine", this);
    QPushButton* maskBlock = button("Mask", "IDC_173", "Blur the selection with the chosen block", this);
    QPushButton* undo = button("Undo", "IDC_168", "Undo the last sample edit", this);
    QPushButton* align = button("Align", "IDC_172", "Generate API from layer", this);
    tools->addWidget(realTime, 0, 0);
    tools->addWidget(m_stepBack, 0, 1);
    tools->addWidget(m_stepForward, 0, 2);
    tools->addWidget(m_spinZoom, 0, 3, 1, 2);
    tools->addWidget(maskSine, 1, 0);
    tools->addWidget(maskBlock, 1, 1);
    tools->addWidget(undo, 1, 2);
    tools->addWidget(align, 1, 3, 1, 2);
    tools->addWidget(soundOnly, 2, 0, 1, 2);
    tools->addWidget(alignMM, 2, 2, 1, 3);
    layout->addLayout(tools);

    // Navigation info: format, cursor, selection, screen and buffer times.
    QPushButton* navigationHeader = button("Navigation info", "IDC_2603", "Show or hide the times", this);
    navigationHeader->setCheckable(true);
    layout->addWidget(navigationHeader);
    m_groupNavigation = new QGroupBox(this);
    m_groupNavigation->setObjectName(QStringLiteral("IDC_2605"));
    auto* nav = new QGridLayout(m_groupNavigation);
    nav->setVerticalSpacing(2);
    auto* format = new QHBoxLayout;
    format->setSpacing(12);
    for (const char* name : {"IDC_139", "IDC_1095", "IDC_140", "IDC_152", "IDC_154"})
        format->addWidget(label(name, m_groupNavigation));
    format->addStretch(1);
    nav->addLayout(format, 0, 0, 1, 4);
    nav->addWidget(new QLabel(QStringLiteral("Cursor"), m_groupNavigation), 1, 0);
    m_labelCursor = label("IDC_1224", m_groupNavigation);
    nav->addWidget(m_labelCursor, 1, 1);
    const char* headers[] = {"Start", "Duration", "End"};
    for (int c = 0; c < 3; ++c)
        nav->addWidget(new QLabel(QString::fromLatin1(headers[c]), m_groupNavigation), 2, c + 1);
    const struct {
        const char* title;
        const char* names[3];
    } rows[] = {{"Selection", {"IDC_144", "IDC_146", "IDC_145"}},
                {"Screen", {"IDC_147", "IDC_148", "IDC_149"}},
                {"Buffer", {"IDC_151", "IDC_157", "IDC_160"}}};
    int navRow = 3;
    for (const auto& r : rows) {
        nav->addWidget(new QLabel(QString::fromLatin1(r.title), m_groupNavigation), navRow, 0);
        for (int c = 0; c < 3; ++c)
            nav->addWidget(label(r.names[c], m_groupNavigation), navRow, c + 1);
        ++navRow;
    }
    layout->addWidget(m_groupNavigation);

    // Block functions: the block list and its buttons.
    QPushButton* blockHeader = button("Block functions", "IDC_2602", "Show or hide the block table", this);
    blockHeader->setCheckable(true);
    layout->addWidget(blockHeader);
    m_groupBlocks = new QGroupBox(this);
    m_groupBlocks->setObjectName(QStringLiteral("IDC_2604"));
    auto* blocks = new QVBoxLayout(m_groupBlocks);
    m_listBlocks = new QTableWidget(CMainFrameEdits::kBlockCount, 5, m_groupBlocks);
    m_listBlocks->setObjectName(QStringLiteral("IDC_1456"));
    m_listBlocks->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("ID"),
                                             QStringLiteral("Start"), QStringLiteral("End"),
                                             QStringLiteral("C")});
    m_listBlocks->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listBlocks->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listBlocks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listBlocks->setContextMenuPolicy(Qt::CustomContextMenu);
    m_listBlocks->setShowGrid(true);
    m_listBlocks->verticalHeader()->hide();
    m_listBlocks->verticalHeader()->setDefaultSectionSize(m_listBlocks->fontMetrics().height() + 6);
    m_listBlocks->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_listBlocks->horizontalHeader()->setSectionsClickable(true);
    m_listBlocks->setMinimumHeight(120);
    blocks->addWidget(m_listBlocks, 1);
    auto* blockRow = new QGridLayout;
    int blockColumn = 0;
    auto addButton = [&](const char* text, const char* name, void (CPagePlay::*slot)()) {
        QPushButton* b = button(text, name, nullptr, m_groupBlocks);
        blockRow->addWidget(b, blockColumn / 4, blockColumn % 4);
        ++blockColumn;
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    addButton("Copy", "IDC_158", &CPagePlay::OnCopyBlock);
    addButton("Cut", "IDC_159", &CPagePlay::CutBlock);
    addButton("Paste", "IDC_156", &CPagePlay::PasteBlock);
    addButton("Insert", "IDC_161", &CPagePlay::InsertBlock);
    addButton("Delete", "IDC_162", &CPagePlay::DeleteBlock);
    addButton("Place", "IDC_171", &CPagePlay::PlaceBlock);
    QPushButton* save = button("Save", "IDC_167", nullptr, m_groupBlocks);
    QPushButton* load = button("Load", "IDC_170", nullptr, m_groupBlocks);
    blockRow->addWidget(save, 1, 2);
    blockRow->addWidget(load, 1, 3);
    blocks->addLayout(blockRow);
    auto* differential = new QCheckBox(QStringLiteral("Differential"), m_groupBlocks);
    differential->setObjectName(QStringLiteral("IDC_1667"));
    differential->setChecked(m_bDifferential != 0);
    blocks->addWidget(differential);
    layout->addWidget(m_groupBlocks, 1);
    layout->addStretch(0);

    connect(differential, &QCheckBox::toggled, this, [this](bool on) { m_bDifferential = on ? 1 : 0; });
    connect(soundOnly, &QCheckBox::toggled, this, [](bool on) {
        // Playback shows no video window while the box is checked.
        if (CMainFrame* frame = GetMainFrame())
            if (auto* video = frame->GetPageAs<CPageAvi>(PAGE_AVI))
                video->SetSoundOnlyChosen(on);
    });
    connect(alignMM, &QCheckBox::toggled, this, [this](bool on) {
        m_bAlignMM = on ? 1 : 0;
        // The video window is fitted over the upper pane when playback places it.
        if (CMainFrame* frame = GetMainFrame())
            if (auto* video = frame->GetPageAs<CPageAvi>(PAGE_AVI))
                video->SetAlignVideo(on);
    });
    connect(save, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, QString(), m_strBlockFile, QStringLiteral("Block files (*.blk);;All Files (*)"));
        if (!path.isEmpty())
            SaveBlockFile(path.endsWith(QStringLiteral(".blk"), Qt::CaseInsensitive) || path.contains(u'.')
                              ? path
                              : path + QStringLiteral(".blk"));
    });
    connect(load, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QString(), m_strBlockFile, QStringLiteral("Block files (*.blk);;All Files (*)"));
        if (!path.isEmpty())
            LoadBlockFile(path);
    });
    connect(m_listBlocks, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { m_nCurrentBlock = row; });
    connect(m_listBlocks, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const int row = m_listBlocks->rowAt(at.y());
        if (row >= 0)
            SelectBlockRow(row);
        EditSelectedBlockName();
    });
    connect(m_listBlocks->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &CPagePlay::SortBlocksByColumn);
    connect(m_listBlocks, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // An edited name goes to the entry; an empty one restores the entry's name.
        CMainFrameEdits* edits = CAudioBufferCore::MainFrameEdits();
        if (!edits || item->column() != 0 || !CMainFrameEdits::IsBlockIndex(item->row()))
            return;
        BLOCKNAME& b = edits->m_blocks[item->row()];
        if (item->text().isEmpty()) {
            const QSignalBlocker block(m_listBlocks);
            item->setText(b.Name.isEmpty() ? QStringLiteral("...") : b.Name);
        } else if (item->text() != u"...") {
            b.Name = item->text();
        }
    });
    connect(m_sliderVolume, &QSlider::valueChanged, this, [this](int position) {
        SetVolume(100 - position);
        ApplyVolume();
    });
    connect(m_checkLeft, &QCheckBox::clicked, this, [this](bool on) { SetPlayChannels(on, m_bPlayRight); });
    connect(m_checkRight, &QCheckBox::clicked, this, [this](bool on) { SetPlayChannels(m_bPlayLeft, on); });
    connect(m_comboDevice, &QComboBox::activated, this, &CPagePlay::ChooseOutputDevice);
    connect(record, &QPushButton::clicked, this, [this] { RecordCommand(false); });
    connect(insert, &QPushButton::clicked, this, [this] { RecordCommand(true); });
    connect(play, &QPushButton::clicked, this, &CPagePlay::PlayCommand);
    connect(playSlow, &QPushButton::clicked, this, &CPagePlay::PlaySlowCommand);
    for (QPushButton* b : {stop, stopSlow})
        connect(b, &QPushButton::clicked, this, [] { CDocumentPlayback::Stop(GetActiveQuavelonDoc()); });
    connect(synthe, &QPushButton::clicked, this, &CPagePlay::PlaySynthesizedCommand);
    connect(m_checkSlow, &QCheckBox::clicked, this, [this](bool on) { SetSlow(on); });
    connect(m_sliderSlow, &QSlider::valueChanged, this, [this](int value) { SetSpeed(value); });
    connect(m_editSlow, &QLineEdit::editingFinished, this, [this] {
        // The text may still hold "Speed ": the number in it counts.
        QString digits;
        for (QChar c : m_editSlow->text())
            if (c.isDigit())
                digits += c;
            else if (!digits.isEmpty())
                break;
        SetSpeed(digits.isEmpty() ? Speed() : digits.toInt());
    });
    connect(hundred, &QPushButton::clicked, this, &CPagePlay::ResetSpeed);
    connect(realTime, &QPushButton::clicked, this, &CPagePlay::RealTimeReplay);
    m_stepBack->setEnabled(false);
    m_stepForward->setEnabled(false);
    connect(m_stepBack, &QPushButton::clicked, this, [this] { StepVideo(-1); });
    connect(m_stepForward, &QPushButton::clicked, this, [this] { StepVideo(10); });
    m_zoomTimer = new QTimer(this);
    m_zoomTimer->setSingleShot(true);
    m_zoomTimer->setInterval(500);
    connect(m_zoomTimer, &QTimer::timeout, this, [] {
        if (CQuavelonView* view = GetActiveAnalysisView())
            view->RefreshPane();
    });
    connect(m_spinZoom, &QSpinBox::valueChanged, this, &CPagePlay::SetZoom);
    connect(maskSine, &QPushButton::clicked, this, &CPagePlay::MaskWithSine);
    connect(maskBlock, &QPushButton::clicked, this, &CPagePlay::MaskWithBlock);
    connect(undo, &QPushButton::clicked, this, &CPagePlay::UndoEdit);
    connect(align, &QPushButton::clicked, this, &CPagePlay::GenerateAnnotationLayers);
    connect(navigationHeader, &QPushButton::toggled, this, [this, navigationHeader](bool fold) {
        FoldGroup(m_groupNavigation, navigationHeader, m_nNavigation, fold);
    });
    connect(blockHeader, &QPushButton::toggled, this,
            [this, blockHeader](bool fold) { FoldGroup(m_groupBlocks, blockHeader, m_nBlock, fold); });
    navigationHeader->setChecked(m_nNavigation != 0);
    blockHeader->setChecked(m_nBlock != 0);
    m_followTimer = new QTimer(this);
    m_followTimer->setInterval(250);
    connect(m_followTimer, &QTimer::timeout, this, &CPagePlay::FollowPanes);

    SetVolume(m_nVolume);
    SetPlayChannels(true, true);
    ResetBlockTable();
    RefreshSpeedControls();
    ApplySlowControls();
}

void CPagePlay::FoldGroup(QGroupBox* group, QPushButton* header, int& folded, bool fold)
{
    folded = fold ? 1 : 0;
    // The untitled group is hidden whole under its header, which carries the caption.
    ShowControlsInFrame(this, group, header, !fold, QIcon());
}

void CPagePlay::ApplySlowControls()
{
    // The speed controls work while nothing plays, with the slow switch on, for a mono sound.
    CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
    const bool mono = !doc || doc->m_audio.m_nChannels != 2;
    const bool slow = doc ? doc->m_bSlowPlayback != 0 : (m_checkSlow && m_checkSlow->isChecked());
    const bool enable = m_bSlowControlsEnabled && mono && slow;
    if (m_sliderSlow)
        m_sliderSlow->setEnabled(enable);
    if (m_editSlow)
        m_editSlow->setEnabled(enable);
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

bool CPagePlay::PlayDocumentRangeAtSpeed(CQuavelonDoc* doc, uint32_t start, uint32_t end, int speedPercent)
{
    // The document (and its playback with it) may close while the stretch plays.
    QPointer<CDocumentPlayback> playback = CDocumentPlayback::For(doc);
    if (!playback)
        return false;
    playback->PlayRangeAtSpeed(start, end, speedPercent);
    return playback && playback->Engine().m_bPlayedToEnd;
}

void CPagePlay::StopDocument(CQuavelonDoc* doc)
{
    CDocumentPlayback::Stop(doc);
}

void CPagePlay::ForgetResumePosition(CQuavelonDoc* doc)
{
    if (CDocumentPlayback* playback = CDocumentPlayback::For(doc)) {
        playback->Engine().m_bResume = false;
        playback->Engine().m_nResumePosition = 0;
    }
}

int CPagePlay::RecordIntoDocumentRange(CQuavelonDoc* doc, int record, uint32_t start, uint32_t end)
{
    CDocumentPlayback* playback = doc ? CDocumentPlayback::For(doc) : nullptr;
    return playback ? playback->RecordIntoRange(record, start, end) : 0;
}

void CPagePlay::CloseDocumentDevices(CQuavelonDoc* doc)
{
    CDocumentPlayback* playback = CDocumentPlayback::For(doc);
    if (!playback)
        return;
    // A running loop closes its devices itself when it ends; closing them under it is not safe.
    if (CDocumentPlayback::Playing() == playback)
        playback->Engine().StopPlayRecord();
    else
        playback->Engine().CloseWaveDevices();
}

bool CPagePlay::PlaybackRunning() const
{
    return CDocumentPlayback::Playing() != nullptr;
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
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CDocumentPlayback* playback = CDocumentPlayback::For(doc);
    if (!playback)
        return;
    // A selected block with a non-zero start plays the block, its cursor from that start.
    CMainFrameEdits* edits = CAudioBufferCore::MainFrameEdits();
    if (edits && CMainFrameEdits::IsBlockIndex(m_nCurrentBlock) &&
        edits->m_blocks[m_nCurrentBlock].StartIndex != 0) {
        playback->PlayBlock(m_nCurrentBlock, uint32_t(edits->m_blocks[m_nCurrentBlock].StartIndex));
        return;
    }
    if (doc->m_audio.m_nValidFrames == 0)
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

void CPagePlay::ShowCursorTimeAt(uint32_t position)
{
    CWaveView* layers = GetActiveLayerView();
    ShowCursorTimeNavigation(position, layers ? layers->m_nFirstSample : 0);
}

void CPagePlay::OnPaneSoundLoaded()
{
    // The last cursor time belonged to the old sound (a playback stopped by the open, a pointer
    // far into a longer sound).
    ShowCursorTimeAt(0);
}

void CPagePlay::ShowCursorTimeNavigation(uint32_t position, uint32_t navigationOffset)
{
    CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
    if (!doc || !m_labelCursor)
        return;
    const uint64_t sample = std::min<uint64_t>(uint64_t(position) + navigationOffset, UINT32_MAX);
    ShowCursorTime(CQuavelonDoc::FormatClockTime(
        CQuavelonDoc::SampleToMilliseconds(uint32_t(sample), doc->m_audio.m_nSampleRate),
        doc->m_bClockTime != 0));
}

void CPagePlay::ShowCursorTime(const QString& time)
{
    if (m_labelCursor)
        m_labelCursor->setText(time);
}

uint32_t CPagePlay::NavigationOffset() const
{
    CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
    const ITransferPageLink* transfer = TransferPageLink();
    if (!doc || !transfer || transfer->SectionDuration() == 0 || transfer->SectionStart() <= 0)
        return 0;
    return uint32_t(
        std::min<uint64_t>(uint64_t(transfer->SectionStart()) * doc->m_audio.m_nSampleRate, UINT32_MAX));
}

void CPagePlay::WatchPanes(bool watch)
{
    for (QPointer<QWidget>* pane : {&m_watchedAnalysis, &m_watchedLayers})
        if (*pane)
            (*pane)->removeEventFilter(this);
    m_watchedAnalysis = nullptr;
    m_watchedLayers = nullptr;
    CQuavelonDoc* doc = watch ? GetActiveQuavelonDocNoCheck() : nullptr;
    if (!doc)
        return;
    m_watchedAnalysis = doc->AnalysisView();
    m_watchedLayers = doc->LayerView();
    for (QWidget* pane : {m_watchedAnalysis.data(), m_watchedLayers.data()})
        if (pane) {
            pane->setMouseTracking(true);
            pane->installEventFilter(this);
        }
}

bool CPagePlay::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseMove || !watched ||
        (watched != m_watchedAnalysis && watched != m_watchedLayers))
        return CSetupPage::eventFilter(watched, event);
    const int x = static_cast<QMouseEvent*>(event)->position().toPoint().x();
    int64_t sample = -1;
    if (watched == m_watchedAnalysis) {
        auto* view = static_cast<CQuavelonView*>(m_watchedAnalysis.data());
        if (x >= view->LeftMargin())
            sample = view->PixelToSample(x);
    } else {
        // The lower pane's strip maps its shown range over its width.
        auto* layers = static_cast<CWaveView*>(m_watchedLayers.data());
        QRect strip;
        layers->GetWaveStripRect(strip);
        if (strip.width() > 0 && x >= strip.left() && x <= strip.right()) {
            const int64_t offset = layers->m_bRightToLeft ? strip.right() - x : x - strip.left();
            const int64_t span = int64_t(layers->m_nShownEnd) - int64_t(layers->m_nShownBegin);
            sample = int64_t(layers->m_nShownBegin) + span * std::max<int64_t>(offset, 0) / strip.width();
        }
    }
    if (sample >= 0)
        ShowCursorTimeNavigation(uint32_t(std::min<int64_t>(sample, UINT32_MAX)), NavigationOffset());
    return CSetupPage::eventFilter(watched, event);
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

// Block table -------------------------------------------------------------------------------------

namespace {
int BlockTypeOf(uint32_t frameWidth)
{
    return frameWidth == 1 ? 0 : frameWidth == 2 ? 1 : frameWidth == 4 ? 2 : -1;
}

void ResetEntry(BLOCKNAME& b, int row, const CAudioBuffer* audio)
{
    b = BLOCKNAME();
    b.ID = row + 1;
    if (audio) {
        b.BlockType = std::max(0, BlockTypeOf(audio->FrameWidth()));
        b.Freq = int32_t(audio->m_nSampleRate);
        b.NbByte = int32_t(audio->m_nBytesPerSample);
        b.NbChannel = int32_t(audio->m_nChannels);
    }
}

// The view selection of the active document: the upper pane's, else the lower pane's.
// The block table when block is one of its entries (and, with needSamples, holds samples); otherwise
// the user is told that no block is selected and the result is null.
CMainFrameEdits* SelectedBlockEdits(int block, bool needSamples)
{
    CMainFrameEdits* edits = CAudioBufferCore::MainFrameEdits();
    if (!CMainFrameEdits::IsBlockIndex(block) || !edits || (needSamples && edits->BlockLength(block) == 0)) {
        qv::QvMessageBox(QStringLiteral("No block selected in the block list!"));
        return nullptr;
    }
    return edits;
}

// The sound buffer takes a block of its own format, and one of another format only while it holds no
// sound (it then takes the block's format).
bool BlockFormatFitsSound(const BLOCKNAME& block, const CAudioBuffer& audio)
{
    const bool holdable = block.Freq > 0 && (block.NbByte == 1 || block.NbByte == 2) &&
                          (block.NbChannel == 1 || block.NbChannel == 2) &&
                          block.BlockType == BlockTypeOf(uint32_t(block.NbByte * block.NbChannel));
    if (!holdable)
        return false;
    const bool sameFormat = uint32_t(block.Freq) == audio.m_nSampleRate &&
                            uint32_t(block.NbByte) == audio.m_nBytesPerSample &&
                            uint32_t(block.NbChannel) == audio.m_nChannels;
    return sameFormat || (audio.m_dwSavedValidBytes == 0 && audio.m_nValidFrames == 0);
}

bool ActiveSelection(CQuavelonDoc* doc, uint32_t& begin, uint32_t& end)
{
    CQuavelonView* view = doc ? doc->AnalysisView() : nullptr;
    int b = 0, e = 0;
    if (!view)
        return false;
    // Reading the selection must not change it: the lower pane's stored samples are taken as they
    // are, without recomputing them from its selection rectangle.
    if (view->HasPaneSelection()) {
        if (!view->GetSelectionSamples(b, e))
            return false;
    } else if (CWaveView* layers = view->GetLayerView()) {
        b = int(layers->m_nSelectionBegin);
        e = int(layers->m_nSelectionEnd);
    } else {
        return false;
    }
    b = std::max(b, 0);
    e = std::max(e, 0);
    begin = uint32_t(std::min(b, e));
    end = std::min(uint32_t(std::max(b, e)), doc->m_audio.m_nValidFrames);
    return begin < end;
}

// The lower pane's range and selection, kept over a sample edit that rebuilds the sound.
struct LowerPaneState {
    bool saved = false;
    uint32_t first = 0, width = 0;
    uint32_t selectionBegin = 0, selectionEnd = 0;
    int selectionActive = 0;
};

LowerPaneState SaveLowerPane(CWaveView* layers)
{
    if (!layers)
        return {};
    return {true,
            layers->m_nFirstSample,
            layers->m_nShownWidth,
            layers->m_nSelectionBegin,
            layers->m_nSelectionEnd,
            layers->m_bSelectionActive};
}

void RestoreLowerPane(CWaveView* layers, const LowerPaneState& state)
{
    if (!layers || !state.saved)
        return;
    ShowExactLowerRange(layers, state.first, state.width);
    layers->m_bSelectionActive = state.selectionActive;
    layers->MoveSelection(int(std::min<uint32_t>(state.selectionBegin, INT32_MAX)),
                          int(std::min<uint32_t>(state.selectionEnd, INT32_MAX)),
                          layers->m_nSelectionChannel);
}

// Makes [begin, end) the analysis pane's selection, the lower pane first showing it when it lies
// outside the shown range. False when the pane cannot show it.
bool SelectInAnalysisPane(CQuavelonDoc* doc, uint32_t begin, uint32_t end)
{
    CQuavelonView* view = doc->AnalysisView();
    CWaveView* layers = doc->LayerView();
    if (!view || !layers || begin >= end)
        return false;
    uint32_t shownBegin = 0, shownEnd = 0;
    if (!view->GetDisplayRange(shownBegin, shownEnd) || begin < shownBegin || end > shownEnd)
        ShowExactLowerRange(layers, begin, std::max(layers->m_nShownWidth, end - begin));
    view->m_nSelectionBegin = begin;
    view->m_nSelectionEnd = end;
    view->m_bSelectionActive = 1;
    view->UpdateSelectionRect();
    view->update();
    return view->HasPaneSelection();
}

void RefreshPanes(CQuavelonDoc* doc)
{
    if (CQuavelonView* view = doc->AnalysisView())
        view->RefreshPane();
    if (CWaveView* layers = doc->LayerView())
        layers->InvalidateWaveStrip();
}
} // namespace

QString CPagePlay::BlockTimeText(int64_t frames, int rate) const
{
    if (rate <= 0 || frames <= 0)
        return QStringLiteral("0.000 s");
    const uint64_t ms = uint64_t(frames) * 1000 / uint64_t(rate);
    return QStringLiteral("%1.%2 s").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

void CPagePlay::ResetBlockTable()
{
    CMainFrameEdits* edits = CAudioBufferCore::MainFrameEdits();
    if (!edits)
        return;
    CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
    for (int row = 0; row < CMainFrameEdits::kBlockCount; ++row)
        ResetEntry(edits->m_blocks[row], row, doc ? &doc->m_audio : nullptr);
    RefreshBlockList();
}

void CPagePlay::RefreshBlockList()
{
    CMainFrameEdits* edits = CAudioBufferCore::MainFrameEdits();
    if (!m_listBlocks || !edits)
        return;
    const QSignalBlocker block(m_listBlocks);
    for (int row = 0; row < CMainFrameEdits::kBlockCount; ++row) {
        const BLOCKNAME& b = edits->m_blocks[row];
        const bool filled = b.StartIndex != b.EndIndex;
        QString channel = QStringLiteral(" ");
        if (filled)
            channel = b.NbChannel == 2 ? QStringLiteral("L") : QStringLiteral("M");
        const QStringList texts = {
            filled && !b.Name.isEmpty() ? b.Name : QStringLiteral("..."), QString::number(b.ID),
            filled ? BlockTimeText(b.StartIndex, b.Freq) : QStringLiteral("0.000"),
            filled ? BlockTimeText(b.EndIndex, b.Freq) : QStringLiteral("0.000"), channel};
        for (int column = 0; column < 5; ++column) {
            QTableWidgetItem* item = m_listBlocks->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                if (column != 0)
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                m_listBlocks->setItem(row, column, item);
            }
            item->setText(texts[column]);
        }
    }
}

void CPagePlay::SelectBlockRow(int row)
{
    m_nCurrentBlock = CMainFrameEdits::IsBlockIndex(row) ? row : -1;
    if (m_listBlocks && m_nCurrentBlock >= 0)
        m_listBlocks->setCurrentCell(row, 0);
    else if (m_listBlocks)
        m_listBlocks->clearSelection();
}

int CPagePlay::SetBlockRowFromSelection()
{
    CMainFrameEdits* edits = CAudioBufferCore::MainFrameEdits();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    uint32_t begin = 0, end = 0;
    if (!edits || !doc || !ActiveSelection(doc, begin, end))
        return -1;
    const int type = BlockTypeOf(doc->m_audio.FrameWidth());
    if (type < 0 || !doc->m_audio.Samples())
        return -1;
    int row = m_nCurrentBlock;
    if (!CMainFrameEdits::IsBlockIndex(row)) {
        row = 0;
        for (int r = 0; r < CMainFrameEdits::kBlockCount; ++r)
            if (edits->m_blocks[r].StartIndex == edits->m_blocks[r].EndIndex) {
                row = r;
                break;
            }
    }
    BLOCKNAME& b = edits->m_blocks[row];
    b.ID = row + 1;
    b.Name = QStringLiteral("Block%1").arg(b.ID);
    b.StartIndex = m_bDifferential ? 0 : int32_t(begin);
    b.EndIndex = m_bDifferential ? int32_t(end - begin) : int32_t(end);
    b.BlockType = type;
    b.Freq = int32_t(doc->m_audio.m_nSampleRate);
    b.NbByte = int32_t(doc->m_audio.m_nBytesPerSample);
    b.NbChannel = int32_t(doc->m_audio.m_nChannels);
    // The samples of the selection, one element per frame.
    const uint32_t w = doc->m_audio.FrameWidth();
    const uint8_t* from = doc->m_audio.Samples() + size_t(begin) * w;
    const size_t frames = end - begin;
    auto take = [&](auto& a) {
        a.resize(frames);
        std::memcpy(a.data(), from, frames * w);
    };
    if (type == 0)
        take(edits->m_blockBytes[row]);
    else if (type == 1)
        take(edits->m_blockWords[row]);
    else
        take(edits->m_blockDwords[row]);
    RefreshBlockList();
    return row;
}

void CPagePlay::OnCopyBlock()
{
    if (SetBlockRowFromSelection() < 0)
        qv::QvMessageBox(QStringLiteral("No block selected in the block list!"));
}

void CPagePlay::CutBlock()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    uint32_t begin = 0, end = 0;
    if (!doc || !ActiveSelection(doc, begin, end)) {
        qv::QvMessageBox(QStringLiteral("No block defined in the analysis window!"));
        return;
    }
    BackupForUndo(doc);
    if (SetBlockRowFromSelection() < 0) {
        qv::QvMessageBox(QStringLiteral("No block defined in the analysis window!"));
        return;
    }
    // The sound's length is in the header between operations; the edit works on that length.
    CAudioBuffer& audio = doc->m_audio;
    const uint64_t validBytes = uint64_t(audio.m_nValidFrames) * audio.FrameWidth();
    if (audio.m_whdr.dwBytesRecorded < validBytes)
        audio.m_whdr.dwBytesRecorded = uint32_t(std::min<uint64_t>(validBytes, audio.m_dwDataSize));
    audio.DeleteSelection();
    doc->SetModifiedFlag();
    if (CQuavelonView* view = doc->AnalysisView())
        view->ClearSelection();
    // The segments after the cut have moved back with the sound (the buffer's removal moves them).
    if (CWaveView* layers = doc->LayerView()) {
        layers->ScrollToSample(int(m_nUndoFirst));
        layers->ResortLayers();
    }
    RefreshPanes(doc);
}

void CPagePlay::ReplaceSelectionWithBlock(int times)
{
    ReplaceSelectionByBlock(times);
}

bool CPagePlay::ReplaceSelectionByBlock(int times)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CMainFrameEdits* edits = SelectedBlockEdits(m_nCurrentBlock, true);
    if (!edits)
        return false;
    if (!doc)
        return false;
    // What the sound buffer refuses (no block marked in the analysis window, a block of another
    // format than the sound it holds) is refused here, before the undo copy is taken: a refused paste
    // changes nothing, neither the undo of the edit before nor the segments after the place.
    const CQuavelonView* view = doc->AnalysisView();
    if (!view || !view->m_bSelectionActive) {
        qv::QvMessageBox(
            QStringLiteral("No block defined in the analysis window to be replaced by the selected block!"));
        return false;
    }
    if (!BlockFormatFitsSound(edits->m_blocks[m_nCurrentBlock], doc->m_audio)) {
        qv::QvMessageBox(QStringLiteral("Block format not compatible with sound buffer!"));
        return false;
    }
    // One undo copy for the whole command (the MIDI page repeats the block), taken before it: the
    // Play page's Undo then brings back the sound as it was before this command, not the one before.
    BackupForUndo(doc);
    // The rebuilt sound is shown over the range and with the selection the lower pane had.
    const LowerPaneState lower = SaveLowerPane(doc->LayerView());
    // Each replacement moves what lies after the selection by the difference of the block's and the
    // selection's lengths (the buffer's replacement moves it).
    for (int i = 0; i < times; ++i)
        doc->m_audio.ReplaceSelectionWithBlock(m_nCurrentBlock);
    doc->SetModifiedFlag();
    if (CQuavelonView* analysis = doc->AnalysisView())
        analysis->ClearSelection();
    RestoreLowerPane(doc->LayerView(), lower);
    if (CWaveView* layers = doc->LayerView())
        layers->ResortLayers();
    RefreshPanes(doc);
    return true;
}

void CPagePlay::PasteBlock()
{
    ReplaceSelectionByBlock(1);
}

void CPagePlay::InsertBlock()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CMainFrameEdits* edits = SelectedBlockEdits(m_nCurrentBlock, true);
    if (!edits)
        return;
    if (!doc)
        return;
    doc->m_audio.OverwriteSelectionWithBlock(m_nCurrentBlock);
    doc->SetModifiedFlag();
    RefreshPanes(doc);
}

void CPagePlay::DeleteBlock()
{
    CMainFrameEdits* edits = SelectedBlockEdits(m_nCurrentBlock, false);
    if (!edits)
        return;
    // The entries after the deleted one move up one place, and their samples with them.
    const int n = m_nCurrentBlock;
    auto shift = [n](auto& v) { std::move(v.begin() + n + 1, v.end(), v.begin() + n); };
    shift(edits->m_blocks);
    shift(edits->m_blockBytes);
    shift(edits->m_blockWords);
    shift(edits->m_blockDwords);
    const int last = CMainFrameEdits::kBlockCount - 1;
    CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
    ResetEntry(edits->m_blocks[last], last, doc ? &doc->m_audio : nullptr);
    edits->m_blockBytes[last].clear();
    edits->m_blockWords[last].clear();
    edits->m_blockDwords[last].clear();
    for (int row = 0; row <= last; ++row)
        edits->m_blocks[row].ID = row + 1;
    RefreshBlockList();
}

void CPagePlay::PlaceBlock()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CMainFrameEdits* edits = SelectedBlockEdits(m_nCurrentBlock, true);
    if (!edits || !doc)
        return;
    // The block replaces the stretch of its length at the place position (the sound grows when the
    // stretch runs past its end); the position then moves past it.
    const uint32_t length = uint32_t(edits->BlockLength(m_nCurrentBlock));
    const uint32_t valid = doc->m_audio.m_nValidFrames;
    if (m_nPlacePosition >= valid)
        return;
    const uint32_t begin = m_nPlacePosition;
    const uint32_t end = uint32_t(std::min<uint64_t>(uint64_t(begin) + length, UINT32_MAX));
    if (!SelectInAnalysisPane(doc, begin, end))
        return;
    const uint32_t before = doc->m_audio.m_nValidFrames;
    if (!ReplaceSelectionByBlock(1))
        return; // the block was refused (its format does not fit the sound)
    if (doc->m_audio.m_nValidFrames + (std::min(end, before) - begin) != before + length)
        return;
    SelectInAnalysisPane(doc, begin, end);
    // A named block leaves a segment with its name on the first layer.
    const BLOCKNAME& b = edits->m_blocks[m_nCurrentBlock];
    if (!b.Name.isEmpty() && doc->m_audio.m_nSampleRate > 0) {
        const double rate = doc->m_audio.m_nSampleRate;
        TABLEITEM item = MakeSegment(0, b.Name, SecondsToTimeText(double(begin) / rate),
                                     SecondsToTimeText(double(end) / rate), QStringLiteral("M"));
        item.rank = m_nPlaceCounter;
        item.tag = QStringLiteral("M");
        doc->m_audio.LayerTables[0].Add(item);
        if (CWaveView* layers = doc->LayerView())
            layers->ResortLayers();
    }
    doc->SetModifiedFlag();
    m_nPlacePosition += length;
    ++m_nPlaceCounter;
}

bool CPagePlay::SaveBlockFile(const QString& path)
{
    CMainFrameEdits* edits = CAudioBufferCore::MainFrameEdits();
    if (!edits)
        return false;
    // The names are those of the list rows, without blanks.
    for (int row = 0; row < CMainFrameEdits::kBlockCount; ++row) {
        BLOCKNAME& b = edits->m_blocks[row];
        QString name = b.Name;
        if (m_listBlocks && m_listBlocks->item(row, 0) && m_listBlocks->item(row, 0)->text() != u"...")
            name = m_listBlocks->item(row, 0)->text();
        b.Name = name.remove(QLatin1Char(' '));
    }
    m_strBlockFile = path;
    // The wave file first, then the table: a refused or failed save leaves both files as they were.
    CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
    QString error;
    if (!SaveBlockFiles(path, *edits, m_bDifferential != 0, QDateTime::currentDateTime(),
                        doc ? doc->m_audio.m_nSampleRate : 0, doc ? doc->m_audio.m_nChannels : 0,
                        doc ? doc->m_audio.m_nBytesPerSample : 0, &error)) {
        qv::QvMessageBox(error.isEmpty() ? QStringLiteral("Cannot write %1.").arg(path) : error);
        return false;
    }
    if (!doc)
        return true;
    doc->SetModifiedFlag(FALSE);
    return true;
}

bool CPagePlay::LoadBlockFile(const QString& path)
{
    CMainFrameEdits* edits = CAudioBufferCore::MainFrameEdits();
    if (!edits)
        return false;
    CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
    const int currentType = doc ? std::max(0, BlockTypeOf(doc->m_audio.FrameWidth())) : 1;
    std::vector<BLOCKNAME> read;
    QString error;
    if (!LoadBlockTableFile(path, m_bDifferential != 0, currentType, read, &error)) {
        qv::QvMessageBox(error);
        return false;
    }
    m_strBlockFile = path;
    // The new table, and its samples when the block wave file matches it; a missing or unsuitable
    // wave file leaves the samples as they were.
    CMainFrameEdits loaded;
    for (int row = 0; row < CMainFrameEdits::kBlockCount; ++row)
        ResetEntry(loaded.m_blocks[row], row, doc ? &doc->m_audio : nullptr);
    for (size_t i = 0; i < read.size() && i < size_t(CMainFrameEdits::kBlockCount); ++i)
        loaded.m_blocks[i] = read[i];
    edits->m_blocks = loaded.m_blocks;
    if (doc) {
        const QString wave = BlockWaveFileName(path);
        if (::LoadBlockWaveFile(wave, loaded, doc->m_audio.m_nSampleRate, doc->m_audio.m_nChannels,
                                doc->m_audio.m_nBytesPerSample, &error)) {
            edits->m_blockBytes = std::move(loaded.m_blockBytes);
            edits->m_blockWords = std::move(loaded.m_blockWords);
            edits->m_blockDwords = std::move(loaded.m_blockDwords);
        } else {
            qv::QvMessageBox(error);
        }
    }
    RefreshBlockList();
    m_nPlacePosition = 0;
    m_nPlaceCounter = 1;
    return true;
}

bool CPagePlay::DoDataExchange(bool save)
{
    // Another document came in front: its format, selection and ranges are shown.
    if (!save)
        ShowDocumentTimes();
    return true;
}

void CPagePlay::ShowDocumentTimes()
{
    CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
    uint32_t begin = 0, end = 0;
    if (doc && ActiveSelection(doc, begin, end))
        ShowSelectionTimes(begin, end);
    else
        ShowSelectionTimes(0, 0);
    ShowBufferTimes(0, doc ? doc->m_audio.m_nValidFrames : 0);
    CWaveView* layers = GetActiveLayerView();
    ShowScreenTimes(layers ? layers->m_nFirstSample : 0,
                    layers ? layers->m_nFirstSample + layers->m_nShownWidth : 0);
    ShowFormat();
}

bool CPagePlay::OnSetActive()
{
    if (!CSetupPage::OnSetActive())
        return false;
    // The base's data exchange has shown the document's times.
    CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
    const bool stereo = doc && doc->m_audio.m_nChannels == 2;
    if (m_checkLeft)
        m_checkLeft->setEnabled(stereo);
    if (m_checkRight)
        m_checkRight->setEnabled(stereo);
    // A stereo sound plays at normal speed only.
    if (stereo)
        SetSpeed(100);
    if (CQuavelonView* view = GetActiveAnalysisView(); view && m_spinZoom) {
        const QSignalBlocker block(m_spinZoom);
        m_spinZoom->setValue(std::clamp(view->ScreenZoom, 1, 10));
    }
    if (m_comboDevice && m_comboDevice->count() == 0)
        FillOutputDevices();
    if (auto* soundOnly = findChild<QCheckBox*>(QStringLiteral("IDC_1665")))
        if (CMainFrame* frame = GetMainFrame())
            if (auto* video = frame->GetPageAs<CPageAvi>(PAGE_AVI)) {
                const QSignalBlocker block(soundOnly);
                soundOnly->setChecked(video->SoundOnlyChosen());
            }
    // The frame steps need a video with its picture.
    bool picture = false;
    if (CMainFrame* frame = GetMainFrame())
        if (auto* video = frame->GetPageAs<CPageAvi>(PAGE_AVI))
            picture = video->VideoView() && video->VideoView()->HasMedia() && !video->SoundOnlyChosen() &&
                      video->SoundOnly() == 0;
    if (m_stepBack)
        m_stepBack->setEnabled(picture);
    if (m_stepForward)
        m_stepForward->setEnabled(picture);
    RefreshSpeedControls();
    EnableSlowControls();
    ApplyVolume();
    RefreshBlockList();
    if (m_followTimer)
        m_followTimer->start();
    WatchPanes(true);
    return true;
}

bool CPagePlay::OnKillActive()
{
    if (m_followTimer)
        m_followTimer->stop();
    WatchPanes(false);
    // A slow playback the label editor interrupted starts afresh once the page has been left.
    if (CDocumentPlayback* playback = CDocumentPlayback::For(GetActiveQuavelonDocNoCheck());
        playback && !CPlaybackEngine::IsBusy())
        playback->Engine().m_bResume = false;
    return CSetupPage::OnKillActive();
}

// Controls ------------------------------------------------------------------------------------------

void CPagePlay::SetVolume(int percent)
{
    m_nVolume = std::clamp(percent, 0, 100);
    if (m_sliderVolume) {
        const QSignalBlocker block(m_sliderVolume);
        m_sliderVolume->setValue(100 - m_nVolume);
    }
    if (auto* label = findChild<QLabel*>(QStringLiteral("IDC_1096")))
        label->setText(QString::number(m_nVolume));
}

void CPagePlay::SetPlayChannels(bool left, bool right)
{
    // Unchecking both re-checks the other one.
    if (!left && !right) {
        if (m_bPlayLeft && !m_bPlayRight)
            right = true;
        else
            left = true;
    }
    m_bPlayLeft = left;
    m_bPlayRight = right;
    if (m_checkLeft)
        m_checkLeft->setChecked(left);
    if (m_checkRight)
        m_checkRight->setChecked(right);
    ApplyVolume();
}

int CPagePlay::RecordCommand(bool insert)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CDocumentPlayback* playback = CDocumentPlayback::For(doc);
    uint32_t begin = 0, end = 0;
    if (!playback || !ActiveSelection(doc, begin, end))
        return -1;
    CQuavelonView* view = doc->AnalysisView();
    CWaveView* layers = doc->LayerView();
    const int first = layers ? int(layers->m_nFirstSample) : 0;
    if (insert) {
        // Room for the take: silence of the selection's length at its start, inserted while the
        // selection still marks a block (the buffer inserts only then), so that the take goes into
        // the room and the sound after the selection, with everything stamped on it, moves on. The
        // Undo takes the insertion and the take back. Without a block marked in the analysis pane
        // nothing is inserted, and nothing is recorded over the sound the user meant to keep.
        if (!view || !view->m_bSelectionActive) {
            qv::QvMessageBox(QStringLiteral("No block defined in the analysis window!"));
            return -1;
        }
        BackupForUndo(doc);
        const uint32_t frames = doc->m_audio.m_nValidFrames;
        doc->m_audio.InsertSilence(begin, end);
        if (doc->m_audio.m_nValidFrames != frames + (end - begin))
            return -1; // nothing was inserted: no take over the selection the user meant to keep
        if (layers)
            layers->ScrollToSample(first);
        RefreshPanes(doc);
    }
    // The upper pane's selection is not shown over the sound being recorded; it comes back after.
    const int selectionShown = view ? view->m_bSelectionActive : 0;
    if (view) {
        view->m_bSelectionActive = 0;
        view->update();
    }
    CSoundReplacedWatch watch(doc);
    const int result = playback->RecordIntoRange(1, begin, end);
    // A sound opened into the window during the recording stays as it was opened.
    if (!watch.Kept())
        return result;
    if (view) {
        view->m_bSelectionActive = selectionShown;
        if (insert)
            view->update();
        else
            view->RefreshPane();
    }
    doc->SetModifiedFlag();
    if (layers)
        layers->ScrollToSample(first);
    RefreshPanes(doc);
    return result;
}

// Start, duration and end of a range in the three labels named (start, duration, end).
void CPagePlay::ShowRangeTimes(const char* const (&names)[3], uint32_t a, uint32_t b)
{
    CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
    const int rate = doc ? int(doc->m_audio.m_nSampleRate) : 0;
    const uint32_t lo = std::min(a, b), hi = std::max(a, b);
    const uint32_t frames[] = {lo, hi - lo, hi};
    for (int i = 0; i < 3; ++i)
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(names[i]))) {
            // The label keeps the size its text needs, fixed: a label whose size may follow its text
            // has its page laid out again at every new text, and the setup sheet then paints the whole
            // page again, at every step of a drag of the panes' time bar. The digits of a font share
            // one width, so the size changes only with the number of digits.
            // Sample numbers are unsigned: a sound past 2^31 frames (six hours at 96 kHz) shows its time.
            label->setText(BlockTimeText(int64_t(frames[i]), rate));
            const QSize size = label->sizeHint();
            if (label->minimumSize() != size || label->maximumSize() != size)
                label->setFixedSize(size);
        }
}

void CPagePlay::ShowSelectionTimes(uint32_t begin, uint32_t end)
{
    m_nShownSelection[0] = begin;
    m_nShownSelection[1] = end;
    ShowRangeTimes({"IDC_144", "IDC_146", "IDC_145"}, begin, end);
}

void CPagePlay::ShowBufferTimes(uint32_t first, uint32_t last)
{
    ShowRangeTimes({"IDC_151", "IDC_157", "IDC_160"}, first, last);
}

QString CPagePlay::LabelText(const char* objectName) const
{
    auto* label = findChild<QLabel*>(QString::fromLatin1(objectName));
    return label ? label->text() : QString();
}

// Speed ---------------------------------------------------------------------------------------------

int CPagePlay::Speed() const
{
    CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
    if (doc)
        return std::clamp(doc->m_audio.m_nSpeed, kMinPlaySpeed, kMaxPlaySpeed);
    return m_sliderSlow ? m_sliderSlow->value() : 100;
}

void CPagePlay::SetSpeed(int percent)
{
    const int speed = std::clamp(percent, kMinPlaySpeed, kMaxPlaySpeed);
    if (CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck())
        doc->m_audio.m_nSpeed = speed;
    if (m_sliderSlow) {
        const QSignalBlocker block(m_sliderSlow);
        m_sliderSlow->setValue(speed);
    }
    RefreshSpeedControls();
}

void CPagePlay::SetSlow(bool on)
{
    if (CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck())
        doc->m_bSlowPlayback = on ? 1 : 0;
    RefreshSpeedControls();
    ApplySlowControls();
}

void CPagePlay::ResetSpeed()
{
    SetSpeed(100);
    SetSlow(false);
}

void CPagePlay::RefreshSpeedControls()
{
    const int speed = Speed();
    if (m_editSlow && !m_editSlow->hasFocus())
        m_editSlow->setText(QStringLiteral("Speed %1.%").arg(speed));
    if (m_checkSlow) {
        m_checkSlow->setText(speed < 100    ? QStringLiteral("Slow")
                             : speed == 100 ? QStringLiteral("Normal")
                                            : QStringLiteral("Fast"));
        CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
        const QSignalBlocker block(m_checkSlow);
        m_checkSlow->setChecked(doc ? doc->m_bSlowPlayback != 0 : m_checkSlow->isChecked());
    }
    if (m_sliderSlow && m_sliderSlow->value() != speed) {
        const QSignalBlocker block(m_sliderSlow);
        m_sliderSlow->setValue(speed);
    }
}

void CPagePlay::PlaySlowCommand()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame) {
        qv::QvMessageBox(QStringLiteral("Slow error 8"));
        return;
    }
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CDocumentPlayback* playback = CDocumentPlayback::For(doc);
    if (!playback || doc->m_audio.m_nValidFrames == 0)
        return;
    // The lower pane's current segment, else the upper pane's selection.
    uint32_t begin = 0, end = 0;
    bool found = false;
    if (CWaveView* layers = doc->LayerView()) {
        const int layer = layers->m_nCurrentLayer;
        const int segment = layers->m_nCurrentSegment;
        if (layer >= 0 && layer < kLayerCount && segment >= 0 &&
            segment < doc->m_audio.LayerTables[layer].GetSize()) {
            const TABLEITEM& item = doc->m_audio.LayerTables[layer][segment];
            const double rate = doc->m_audio.m_nSampleRate;
            begin = uint32_t(std::max(0.0, ReadDecimalNumber(item.start) * rate));
            end = uint32_t(std::max(0.0, ReadDecimalNumber(item.end) * rate));
            found = begin < end;
        }
    }
    if (!found) {
        CQuavelonView* view = doc->AnalysisView();
        int b = 0, e = 0;
        if (!view || !view->GetSelectionSamples(b, e))
            return;
        begin = uint32_t(std::max(std::min(b, e), 0));
        end = uint32_t(std::max(std::max(b, e), 0));
    }
    end = std::min(end, doc->m_audio.m_nValidFrames);
    if (begin >= end)
        return;
    const int speed = doc->m_bSlowPlayback ? Speed() : 100;
    // A playback the label editor interrupted continues where it stopped when it lies in the range:
    // at another speed always, at the normal speed while the pointer rests over the label editor.
    const CPlaybackEngine& engine = playback->Engine();
    const bool resume = engine.m_bResume && engine.m_nResumePosition > begin &&
                        engine.m_nResumePosition < end &&
                        (std::abs(speed - 100) > 9 || playback->IsCursorOverLabelDlg());
    if (resume)
        begin = engine.m_nResumePosition;
    DisableSlowControls();
    playback->PlayRangeAtSpeed(begin, end, speed);
    EnableSlowControls();
}

void CPagePlay::PlaySynthesizedCommand()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CDocumentPlayback* playback = CDocumentPlayback::For(doc);
    uint32_t begin = 0, end = 0;
    if (!playback || !ActiveSelection(doc, begin, end))
        return;
    DisableSlowControls();
    // The selection resynthesised as the Synthesis page's Synthe does it: with that page's parameter
    // segments of the document and its Fo range, at this page's speed, by the Align page's method.
    playback->PlayWithParameterSegments(begin, end, Speed());
    EnableSlowControls();
}

// Output device and volume ---------------------------------------------------------------------------

void CPagePlay::FillOutputDevices()
{
    if (!m_comboDevice)
        return;
    const QSignalBlocker block(m_comboDevice);
    m_comboDevice->clear();
    const std::vector<qv::WaveDeviceInfo> devices = qv::ListOutputDevices();
    if (devices.empty()) {
        m_comboDevice->addItem(QStringLiteral("No sound device found!"));
    } else {
        for (const qv::WaveDeviceInfo& d : devices)
            m_comboDevice->addItem(d.name);
    }
    CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
    const int chosen = doc ? int(doc->m_audio.m_nOutputDevice) : 0;
    m_comboDevice->setCurrentIndex(chosen < m_comboDevice->count() ? chosen : 0);
}

void CPagePlay::ChooseOutputDevice(int index)
{
    CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
    if (!doc || index < 0)
        return;
    doc->m_audio.m_nOutputDevice = uint32_t(index);
    doc->m_audio.m_nDevice = uint32_t(index);
}

void CPagePlay::ApplyVolume()
{
    // Each chosen channel at the volume, the other one silent.
    const uint32_t level = uint32_t(m_nVolume) * 0xFFFFu / 100u;
    uint32_t volume = 0;
    if (m_bPlayLeft)
        volume |= level;
    if (m_bPlayRight)
        volume |= level << 16;
    qv::SetOutputVolume(volume);
}

void CPagePlay::CheckBothChannels()
{
    SetPlayChannels(true, true);
}

// Zoom, sample edits, replay ----------------------------------------------------------------------------

void CPagePlay::SetZoom(int zoom)
{
    CQuavelonView* view = GetActiveAnalysisView();
    if (!view)
        return;
    view->SetZoomFactor(std::clamp(zoom, 1, 10));
    if (m_zoomTimer)
        m_zoomTimer->start();
}

void CPagePlay::BackupForUndo(CQuavelonDoc* doc)
{
    doc->m_audio.BackupSamples();
    doc->m_audio.CopyLayersToUndoBank();
    doc->m_audio.m_bUndoBankFilled = true;
    SaveUndoRange();
}

void CPagePlay::SaveUndoRange()
{
    CWaveView* layers = GetActiveLayerView();
    m_bUndoRange = layers != nullptr;
    if (layers) {
        m_nUndoFirst = layers->m_nFirstSample;
        m_nUndoWidth = layers->m_nShownWidth;
    }
}

void CPagePlay::MaskWithSine()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    uint32_t begin = 0, end = 0;
    if (!doc || !ActiveSelection(doc, begin, end))
        return;
    BackupForUndo(doc);
    doc->m_audio.FillSelectionWithSine(1000);
    doc->SetModifiedFlag();
    RefreshPanes(doc);
}

namespace {
// What the masking edit asks of the pages: the Play page's chosen block and the analysis pane's
// selection; the marks, the Fo segments and the resynthesis come from the synthesis subsystem when
// it offers them. Without it the masked range is played as it is, and the segmentation marks, which
// only a resynthesis would read, are left as the user had them. The edit asks for the free marks
// first, once every refusal is past and before it changes anything: that is when the undo copy is
// taken, so that a refused mask keeps the undo of the edit before it.
class CPlayPageMasking final : public IMaskingServices {
public:
    CPlayPageMasking(CPagePlay& page, CQuavelonDoc& doc, IMaskingServices* synthesis, std::function<void()> onFirstChange)
        : m_page(page), m_doc(doc), m_synthesis(synthesis), m_onFirstChange(std::move(onFirstChange))
    {
    }
    bool Changed() const { return m_bChanged; }
    int SelectedBlock() override { return m_page.GetSelectedBlockRow(); }
    void SetFreeSegmentationMarks(uint32_t begin, uint32_t end, uint32_t step) override
    {
        if (!m_bChanged) {
            m_bChanged = true;
            if (m_onFirstChange)
                m_onFirstChange();
        }
        if (m_synthesis)
            m_synthesis->SetFreeSegmentationMarks(begin, end, step);
    }
    void AutoGenerateFZeroSegments() override
    {
        if (m_synthesis)
            m_synthesis->AutoGenerateFZeroSegments();
    }
    void PlayResynthesized(uint32_t begin, uint32_t end) override
    {
        if (m_synthesis) {
            m_synthesis->PlayResynthesized(begin, end);
            return;
        }
        // The masked samples are heard as they are; no resynthesised copy replaces them.
        m_doc.m_audio.m_workBuffer.clear();
        if (CDocumentPlayback* playback = CDocumentPlayback::For(&m_doc))
            playback->PlayRange(begin, end);
    }
    void DeleteAllSegments() override
    {
        if (m_synthesis)
            m_synthesis->DeleteAllSegments();
    }
    void ClearAnalysisSelection() override
    {
        if (CQuavelonView* view = m_doc.AnalysisView())
            view->ClearSelection();
    }

private:
    CPagePlay& m_page;
    CQuavelonDoc& m_doc;
    IMaskingServices* m_synthesis;
    std::function<void()> m_onFirstChange;
    bool m_bChanged = false;
};
} // namespace

void CPagePlay::MaskWithBlock()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    // Services installed by someone else are kept behind the page's own, which adds the undo copy.
    IMaskingServices* installed = CAudioBufferSynthesis::MaskingServices();
    CPlayPageMasking masking(*this, *doc, installed ? installed : Link<IMaskingServices>(), [this, doc] {
        doc->m_audio.BackupSamples();
        SaveUndoRange();
    });
    CAudioBufferSynthesis::SetMaskingServices(&masking);
    doc->m_audio.MaskSelectionWithBlock();
    CAudioBufferSynthesis::SetMaskingServices(installed);
    // A refused mask (no block, a block too short, a stereo sound) leaves the document as it was.
    if (!masking.Changed())
        return;
    doc->SetModifiedFlag();
    RefreshPanes(doc);
}

void CPagePlay::UndoEdit()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    doc->m_audio.RestoreSamplesBackup();
    if (doc->m_audio.m_bUndoBankFilled)
        doc->m_audio.RestoreLayersFromUndoBank();
    doc->SetModifiedFlag();
    if (CWaveView* layers = doc->LayerView()) {
        if (m_bUndoRange && m_nUndoWidth > 0)
            ShowExactLowerRange(layers, m_nUndoFirst, m_nUndoWidth);
        layers->ResortLayers();
    }
    RefreshPanes(doc);
}

bool CPagePlay::GenerateAnnotationLayers()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = doc ? doc->LayerView() : nullptr;
    CMainFrame* frame = GetMainFrame();
    if (!doc || !pane || !frame)
        return false;
    // The words are looked up in the lexicon workbook of the Tables page's lexicon page, the one
    // lexicon of the program and its one setting (Ctrl: choose another workbook). The page offers
    // its look-up once the Tables page is built.
    if (CSetupPage* tables = frame->GetPage(PAGE_TABLE))
        tables->EnsureCreated();
    ILexiconLink* lexicon = Link<ILexiconLink>();
    if (!lexicon)
        return false;
    const ITransferPageLink* transfer = TransferPageLink();
    const bool ctrl = transfer ? transfer->TransferCtrlHeld()
                               : bool(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
    // Without a workbook (none chosen, or one that cannot be read) the layers stay as they are.
    if (!lexicon->LoadLexiconWorkbook(ctrl))
        return false;
    // The word's eight fields are the cells after its headword (field k in column k + 1): the second
    // field is the category, the third the phonetic form.
    const auto readFields = [lexicon](const QString& word, QStringList& fields) {
        const bool found = lexicon->ReadLexiconFields(word) != 0;
        fields.clear();
        for (int k = 1; k <= CPronouncingLexicon::kFieldCount; ++k)
            fields << (found ? lexicon->Field(k) : QStringLiteral("?"));
        return found;
    };

    CAudioBuffer& audio = doc->m_audio;
    const LAYERTITLES titlesBefore = ShownLayerTitles(*pane);
    audio.CopyLayersToUndoBank();
    audio.m_bUndoBankFilled = true;
    audio.SegmentationMarks.clear();
    ::GenerateAnnotationLayers(audio.LayerTables, readFields);
    doc->SetModifiedFlag();

    auto* align = Link<IAlignPageLink>();
    auto* tables = Link<ITablePageLink>();
    if (align && align->HasTextWindow() && tables) {
        // The aligned text follows the new layers and their boundary marks.
        for (const int layer : {3, 4})
            tables->RebuildLayerSegmentation(layer, 0);
        align->ClearAndRegenerateText();
    }
    pane->InitLayerNames();
    for (int i = 0; i < 6; ++i) {
        const QString id = QString::fromLatin1(kAnnotationLayerNames[i].id);
        pane->m_layerKeys[size_t(i)] = id;
        pane->m_layerShortNames[size_t(i)] = id;
        pane->m_layerNames[size_t(i)] = QString::fromLatin1(kAnnotationLayerNames[i].title);
    }
    if (CSplitFrame* split = GetActiveSplitFrame())
        split->SetNbTextLayer(6);
    KeepLayerTitlesForUndo(*pane, titlesBefore);
    for (int row = 0; row < 8; ++row)
        pane->UpdateLayerRowButton(row);
    pane->ResortLayers();
    RefreshPanes(doc);
    return true;
}

void CPagePlay::StepVideo(int frames)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CMainFrame* frame = GetMainFrame();
    auto* video = frame ? frame->GetPageAs<CPageAvi>(PAGE_AVI) : nullptr;
    if (!doc || !video || !video->VideoView() || !video->VideoView()->HasMedia() ||
        doc->m_audio.m_nValidFrames == 0)
        return;
    uint32_t position = m_nStepCursor;
    if (position == 0) {
        uint32_t begin = 0, end = 0;
        if (ActiveSelection(doc, begin, end))
            position = begin;
        else if (CWaveView* layers = doc->LayerView())
            position = layers->m_nFirstSample;
    }
    // One frame is 200,000 units of 100 ns: a fiftieth of a second.
    const int64_t step = int64_t(frames) * doc->m_audio.m_nSampleRate / 50;
    const int64_t last = int64_t(doc->m_audio.m_nValidFrames) - 1;
    const uint32_t next = uint32_t(std::clamp<int64_t>(int64_t(position) + step, 0, last));
    video->SeekVideoToPosition(next, next, 1.0);
    if (CWaveView* layers = doc->LayerView())
        layers->XorPlayCursors(-1, int(std::min<uint32_t>(next, INT32_MAX)));
    if (CQuavelonView* view = doc->AnalysisView()) {
        view->m_nPlayCursor = int(std::min<uint32_t>(next, INT32_MAX));
        view->update();
    }
    m_nStepCursor = next;
    ShowCursorTimeNavigation(next, NavigationOffset());
}

void CPagePlay::ClearStepCursor()
{
    if (m_nStepCursor == 0)
        return;
    m_nStepCursor = 0;
    CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
    if (!doc)
        return;
    if (CWaveView* layers = doc->LayerView())
        layers->ClearPlayCursors();
    if (CQuavelonView* view = doc->AnalysisView()) {
        view->m_nPlayCursor = -1;
        view->update();
    }
}

void CPagePlay::RealTimeReplay()
{
    CMainFrame* frame = GetMainFrame();
    CWaveView* layers = GetActiveLayerView();
    if (!frame || !layers)
        return;
    const uint32_t first = layers->m_nFirstSample;
    frame->SetActivePage(PAGE_RECORD);
    if (auto* record = frame->GetPageAs<CPageRecord>(PAGE_RECORD))
        record->ReplayFrom(first);
}

// Labels --------------------------------------------------------------------------------------------------

void CPagePlay::ShowFormat()
{
    CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
    auto set = [this](const char* name, const QString& text) {
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(name)))
            label->setText(text);
    };
    if (!doc) {
        for (const char* name : {"IDC_139", "IDC_1095", "IDC_140", "IDC_152", "IDC_154"})
            set(name, QString());
        return;
    }
    const CAudioBuffer& audio = doc->m_audio;
    set("IDC_139", audio.m_nChannels == 2 ? QStringLiteral("Stereo") : QStringLiteral("Mono"));
    set("IDC_1095", QStringLiteral("%1 bits").arg(audio.m_nBytesPerSample * 8));
    set("IDC_140", QStringLiteral("%1 Hz").arg(audio.m_nSampleRate));
    const uint32_t rate = std::max<uint32_t>(audio.m_nSampleRate, 1);
    set("IDC_152", QStringLiteral("%1 s").arg(audio.m_nFrames / rate));
    set("IDC_154", CQuavelonDoc::FormatLongDuration(
                       CQuavelonDoc::SampleToMilliseconds(audio.m_nValidFrames, audio.m_nSampleRate),
                       doc->m_bClockTime != 0));
}

void CPagePlay::ShowScreenTimes(uint32_t first, uint32_t end)
{
    m_nShownScreen[0] = first;
    m_nShownScreen[1] = end;
    ShowRangeTimes({"IDC_147", "IDC_148", "IDC_149"}, first, end);
}

void CPagePlay::OnPaneRangeChanged(uint32_t, uint32_t)
{
    // The times shown are those of the front window's lower pane, whichever pane scrolled.
    CWaveView* layers = GetActiveLayerView();
    if (!layers)
        return;
    const uint32_t first = layers->m_nFirstSample, last = layers->m_nFirstSample + layers->m_nShownWidth;
    if (first != m_nShownScreen[0] || last != m_nShownScreen[1])
        ShowScreenTimes(first, last);
}

void CPagePlay::FollowPanes()
{
    CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
    if (!doc || !isVisible())
        return;
    uint32_t begin = 0, end = 0;
    if (!ActiveSelection(doc, begin, end))
        begin = end = 0;
    if (begin != m_nShownSelection[0] || end != m_nShownSelection[1])
        ShowSelectionTimes(begin, end);
    // The sound's format, duration and buffer follow edits of the sound (a deleted selection, an
    // inserted silence, a recording); a label given its own text again stays as it is.
    ShowFormat();
    ShowBufferTimes(0, doc->m_audio.m_nValidFrames);
    if (CWaveView* layers = doc->LayerView()) {
        const uint32_t first = layers->m_nFirstSample, last = layers->m_nFirstSample + layers->m_nShownWidth;
        if (first != m_nShownScreen[0] || last != m_nShownScreen[1])
            ShowScreenTimes(first, last);
    }
}

// Block list ------------------------------------------------------------------------------------------------

bool CPagePlay::GetSelectedBlockRange(uint32_t& start, uint32_t& end) const
{
    CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
    if (!m_listBlocks || !CMainFrameEdits::IsBlockIndex(m_nCurrentBlock) || !doc)
        return false;
    const double rate = doc->m_audio.m_nSampleRate;
    auto seconds = [&](int column) {
        const QTableWidgetItem* item = m_listBlocks->item(m_nCurrentBlock, column);
        return item ? ReadDecimalNumber(item->text()) : 0.0;
    };
    start = uint32_t(std::max(0.0, seconds(2) * rate));
    end = uint32_t(std::max(0.0, seconds(3) * rate));
    return true;
}

void CPagePlay::SortBlocksByColumn(int column)
{
    CMainFrameEdits* edits = CAudioBufferCore::MainFrameEdits();
    if (!edits || !m_listBlocks || column < 0 || column > 4)
        return;
    // The order of the rows by the column's text or number, largest first; the entries and their
    // samples move with their rows, and the IDs stay with the entries.
    std::vector<int> order(CMainFrameEdits::kBlockCount);
    for (int i = 0; i < CMainFrameEdits::kBlockCount; ++i)
        order[size_t(i)] = i;
    auto text = [&](int row) {
        const QTableWidgetItem* item = m_listBlocks->item(row, column);
        return item ? item->text() : QString();
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (column == 0)
            return text(a).compare(text(b), Qt::CaseInsensitive) > 0;
        return ReadDecimalNumber(text(a)) > ReadDecimalNumber(text(b));
    });
    auto permute = [&order](auto& v) {
        auto copy = v;
        for (size_t i = 0; i < order.size(); ++i)
            v[i] = std::move(copy[size_t(order[i])]);
    };
    permute(edits->m_blocks);
    permute(edits->m_blockBytes);
    permute(edits->m_blockWords);
    permute(edits->m_blockDwords);
    const int selected = m_nCurrentBlock;
    RefreshBlockList();
    if (CMainFrameEdits::IsBlockIndex(selected))
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == selected)
                SelectBlockRow(int(i));
}

void CPagePlay::EditSelectedBlockName()
{
    if (!m_listBlocks || !CMainFrameEdits::IsBlockIndex(m_nCurrentBlock))
        return;
    if (QTableWidgetItem* item = m_listBlocks->item(m_nCurrentBlock, 0))
        m_listBlocks->editItem(item);
}

void CPagePlay::CutBlockCommand()
{
    CutBlock();
}

void CPagePlay::PasteBlockCommand()
{
    PasteBlock();
}
