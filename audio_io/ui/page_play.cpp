#include "audio_io/ui/page_play.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "app/ui/active_panes.h"
#include "app/main_frame_edits.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "audio_io/block_file.h"
#include "audio_io/ui/document_playback.h"
#include "display/ui/quavelon_view.h"
#include "layers/ui/wave_view.h"
#include "platform/message_box.h"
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
    auto addLabel = [&](const char* name, QBoxLayout* row) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        row->addWidget(label);
        return label;
    };
    // Volume and play channels.
    auto* volumeRow = new QHBoxLayout;
    m_sliderVolume = new QSlider(Qt::Horizontal, this);
    m_sliderVolume->setObjectName(QStringLiteral("IDC_143"));
    m_sliderVolume->setRange(0, 100);
    m_sliderVolume->setTickInterval(10);
    volumeRow->addWidget(m_sliderVolume, 1);
    addLabel("IDC_1096", volumeRow);
    m_checkLeft = new QCheckBox(QStringLiteral("L"), this);
    m_checkLeft->setObjectName(QStringLiteral("IDC_1922"));
    m_checkRight = new QCheckBox(QStringLiteral("R"), this);
    m_checkRight->setObjectName(QStringLiteral("IDC_1923"));
    volumeRow->addWidget(m_checkLeft);
    volumeRow->addWidget(m_checkRight);
    layout->addLayout(volumeRow);
    // Record and Insert.
    auto* recordRow = new QHBoxLayout;
    auto* record = new QPushButton(QStringLiteral("Record"), this);
    record->setObjectName(QStringLiteral("IDC_155"));
    auto* insert = new QPushButton(QStringLiteral("Insert"), this);
    insert->setObjectName(QStringLiteral("IDC_164"));
    recordRow->addWidget(record);
    recordRow->addWidget(insert);
    layout->addLayout(recordRow);
    // Times: selection start, duration, end; buffer start, size, end.
    auto* timesRow = new QHBoxLayout;
    for (const char* name : {"IDC_144", "IDC_146", "IDC_145", "IDC_151", "IDC_157", "IDC_160"})
        addLabel(name, timesRow);
    layout->addLayout(timesRow);
    // The block list and its buttons.
    m_listBlocks = new QTableWidget(CMainFrameEdits::kBlockCount, 5, this);
    m_listBlocks->setObjectName(QStringLiteral("IDC_1456"));
    m_listBlocks->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("ID"), QStringLiteral("Start"),
                                             QStringLiteral("End"), QStringLiteral("C")});
    m_listBlocks->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listBlocks->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listBlocks->setShowGrid(true);
    m_listBlocks->verticalHeader()->hide();
    layout->addWidget(m_listBlocks, 1);
    auto* blockRow = new QHBoxLayout;
    auto addButton = [&](const char* text, const char* name, void (CPagePlay::*slot)()) {
        auto* button = new QPushButton(QString::fromLatin1(text), this);
        button->setObjectName(QString::fromLatin1(name));
        blockRow->addWidget(button);
        connect(button, &QPushButton::clicked, this, slot);
    };
    addButton("Copy", "IDC_158", &CPagePlay::OnCopyBlock);
    addButton("Cut", "IDC_159", &CPagePlay::CutBlock);
    addButton("Paste", "IDC_156", &CPagePlay::PasteBlock);
    addButton("Insert", "IDC_161", &CPagePlay::InsertBlock);
    addButton("Delete", "IDC_162", &CPagePlay::DeleteBlock);
    addButton("Place", "IDC_171", &CPagePlay::PlaceBlock);
    auto* save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("IDC_167"));
    auto* load = new QPushButton(QStringLiteral("Load"), this);
    load->setObjectName(QStringLiteral("IDC_170"));
    blockRow->addWidget(save);
    blockRow->addWidget(load);
    layout->addLayout(blockRow);
    auto* differential = new QCheckBox(QStringLiteral("Differential"), this);
    differential->setObjectName(QStringLiteral("IDC_1667"));
    differential->setChecked(m_bDifferential != 0);
    layout->addWidget(differential);

    connect(differential, &QCheckBox::toggled, this, [this](bool on) { m_bDifferential = on ? 1 : 0; });
    connect(save, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QString(), m_strBlockFile,
                                                          QStringLiteral("Block files (*.blk);;All Files (*)"));
        if (!path.isEmpty())
            SaveBlockFile(path.endsWith(QStringLiteral(".blk"), Qt::CaseInsensitive) || path.contains(u'.')
                              ? path
                              : path + QStringLiteral(".blk"));
    });
    connect(load, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QString(), m_strBlockFile,
                                                          QStringLiteral("Block files (*.blk);;All Files (*)"));
        if (!path.isEmpty())
            LoadBlockFile(path);
    });
    connect(m_listBlocks, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { m_nCurrentBlock = row; });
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
    connect(m_sliderVolume, &QSlider::valueChanged, this, [this](int position) { SetVolume(100 - position); });
    connect(m_checkLeft, &QCheckBox::clicked, this, [this](bool on) { SetPlayChannels(on, m_bPlayRight); });
    connect(m_checkRight, &QCheckBox::clicked, this, [this](bool on) { SetPlayChannels(m_bPlayLeft, on); });
    connect(record, &QPushButton::clicked, this, [this] { RecordCommand(false); });
    connect(insert, &QPushButton::clicked, this, [this] { RecordCommand(true); });
    SetVolume(m_nVolume);
    SetPlayChannels(true, true);
    ResetBlockTable();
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
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CDocumentPlayback* playback = CDocumentPlayback::For(doc);
    if (!playback)
        return;
    // A selected block with a non-zero start plays the block, its cursor from that start.
    CMainFrameEdits* edits = CAudioBufferCore::MainFrameEdits();
    if (edits && CMainFrameEdits::IsBlockIndex(m_nCurrentBlock) &&
        edits->m_blocks[m_nCurrentBlock].StartIndex != 0) {
        playback->Engine().PlayBlock(m_nCurrentBlock, uint32_t(edits->m_blocks[m_nCurrentBlock].StartIndex));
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

void RefreshPanes(CQuavelonDoc* doc)
{
    if (CQuavelonView* view = doc->AnalysisView())
        view->RefreshPane();
    if (CWaveView* layers = doc->LayerView())
        layers->InvalidateWaveStrip();
}
} // namespace

QString CPagePlay::BlockTimeText(int frames, int rate) const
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
    doc->m_audio.BackupSamples();
    if (SetBlockRowFromSelection() < 0) {
        qv::QvMessageBox(QStringLiteral("No block defined in the analysis window!"));
        return;
    }
    doc->m_audio.RemoveFramesAndRebuild(begin, end);
    doc->SetModifiedFlag();
    if (CQuavelonView* view = doc->AnalysisView())
        view->ClearSelection();
    RefreshPanes(doc);
}

void CPagePlay::ReplaceSelectionWithBlock(int times)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CMainFrameEdits* edits = SelectedBlockEdits(m_nCurrentBlock, true);
    if (!edits)
        return;
    if (!doc)
        return;
    for (int i = 0; i < times; ++i)
        doc->m_audio.ReplaceSelectionWithBlock(m_nCurrentBlock);
    doc->SetModifiedFlag();
    if (CQuavelonView* view = doc->AnalysisView())
        view->ClearSelection();
    RefreshPanes(doc);
}

void CPagePlay::PasteBlock()
{
    if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
        doc->m_audio.BackupSamples();
    ReplaceSelectionWithBlock(1);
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
    auto shift = [n](auto& v) {
        std::move(v.begin() + n + 1, v.end(), v.begin() + n);
    };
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
    if (!edits)
        return;
    if (!doc)
        return;
    // The block overwrites the sound from the place position on; the position then moves past it.
    const uint32_t length = uint32_t(edits->BlockLength(m_nCurrentBlock));
    const uint32_t valid = doc->m_audio.m_nValidFrames;
    if (m_nPlacePosition >= valid)
        return;
    const uint32_t w = doc->m_audio.FrameWidth();
    const BLOCKNAME& b = edits->m_blocks[m_nCurrentBlock];
    if (BlockTypeOf(w) != b.BlockType || !doc->m_audio.Samples()) {
        qv::QvMessageBox(QStringLiteral("Block format not compatible with sound buffer!"));
        return;
    }
    doc->m_audio.BackupSamples();
    const uint32_t count = std::min(length, valid - m_nPlacePosition);
    const void* from = b.BlockType == 0   ? static_cast<const void*>(edits->m_blockBytes[m_nCurrentBlock].data())
                       : b.BlockType == 1 ? static_cast<const void*>(edits->m_blockWords[m_nCurrentBlock].data())
                                          : static_cast<const void*>(edits->m_blockDwords[m_nCurrentBlock].data());
    std::memcpy(doc->m_audio.Samples() + size_t(m_nPlacePosition) * w, from, size_t(count) * w);
    doc->m_audio.NoteSamplesChanged();
    doc->SetModifiedFlag();
    m_nPlacePosition += length;
    ++m_nPlaceCounter;
    RefreshPanes(doc);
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
    QString error;
    if (!SaveBlockTableFile(path, edits->m_blocks, m_bDifferential != 0, QDateTime::currentDateTime(), &error)) {
        qv::QvMessageBox(error.isEmpty() ? QStringLiteral("Cannot write %1.").arg(path) : error);
        return false;
    }
    CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
    if (!doc)
        return true;
    if (!::SaveBlockWaveFile(BlockWaveFileName(path), *edits, doc->m_audio.m_nSampleRate,
                             doc->m_audio.m_nChannels, doc->m_audio.m_nBytesPerSample, &error)) {
        qv::QvMessageBox(error);
        return false;
    }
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

bool CPagePlay::OnSetActive()
{
    if (!CSetupPage::OnSetActive())
        return false;
    CQuavelonDoc* doc = GetActiveQuavelonDocNoCheck();
    uint32_t begin = 0, end = 0;
    if (doc && ActiveSelection(doc, begin, end))
        ShowSelectionTimes(begin, end);
    else
        ShowSelectionTimes(0, 0);
    ShowBufferTimes(0, doc ? doc->m_audio.m_nValidFrames : 0);
    const bool stereo = doc && doc->m_audio.m_nChannels == 2;
    if (m_checkLeft)
        m_checkLeft->setEnabled(stereo);
    if (m_checkRight)
        m_checkRight->setEnabled(stereo);
    RefreshBlockList();
    return true;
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
}

int CPagePlay::RecordCommand(bool insert)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CDocumentPlayback* playback = CDocumentPlayback::For(doc);
    uint32_t begin = 0, end = 0;
    if (!playback || !ActiveSelection(doc, begin, end))
        return -1;
    if (insert) {
        doc->m_audio.InsertSilence(begin, end);
        RefreshPanes(doc);
    }
    const int result = playback->RecordIntoRange(1, begin, end);
    doc->SetModifiedFlag();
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
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(names[i])))
            label->setText(BlockTimeText(int(frames[i]), rate));
}

void CPagePlay::ShowSelectionTimes(uint32_t begin, uint32_t end)
{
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
