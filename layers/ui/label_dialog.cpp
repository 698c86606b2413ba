#include "layers/ui/label_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/quavelon_doc.h"
#include "audio_io/ui/document_playback.h"
#include "layers/keyboard_table.h"
#include "layers/ui/page_table.h"
#include "layers/ui/wave_view.h"
#include "platform/message_box.h"

const QString CLabelDlg::kMsgNoBlock =
    QStringLiteral("Error: no block defined in the analysis (top) window!");
const QString CLabelDlg::kMsgNoItem = QStringLiteral("No item selected!");
const QString CLabelDlg::kKeyboardFilter =
    QStringLiteral("Layer Symbol Files (*.syl) |*.syl|All Files (*.*) |*.*||");

int CLabelDlg::KeyboardLayer() const
{
    const int index = m_layerCombo->currentIndex();
    const int layer = index >= 0 ? m_layerCombo->itemData(index).toInt() : m_pane->m_nDialogLayer;
    return std::clamp(layer, 0, kLayerCount - 1);
}

bool CLabelDlg::SaveKeyboardTable(const QString& path)
{
    QString error;
    if (!CKeyboardTable::Save(path, m_pane->Layer(KeyboardLayer()).Symbols, &error)) {
        qv::QvMessageBox(error);
        return false;
    }
    return true;
}

bool CLabelDlg::LoadKeyboardTable(const QString& path)
{
    QString map;
    QString error;
    if (!CKeyboardTable::Load(path, map, &error)) {
        qv::QvMessageBox(error);
        return false;
    }
    m_pane->Layer(KeyboardLayer()).Symbols = map;
    return true;
}

CLabelDlg::CLabelDlg(CWaveView* pane) : QDialog(pane, Qt::Tool), m_pane(pane)
{
    setObjectName(QStringLiteral("LabelEditor"));
    setWindowTitle(QStringLiteral("Create / Edit text (this window can be expanded / reduced)"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_layerCombo = new QComboBox(this);
    m_layerCombo->setObjectName(QStringLiteral("IDC_1889"));
    top->addWidget(m_layerCombo);
    m_rightToLeft = new QCheckBox(QStringLiteral("R to L"), this);
    m_rightToLeft->setObjectName(QStringLiteral("IDC_1705"));
    top->addWidget(m_rightToLeft);
    layout->addLayout(top);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("IDC_1693"));
    m_edit->setFont(QFont(QStringLiteral("Arial Unicode MS"), 9));
    layout->addWidget(m_edit);
    auto* buttons = new QHBoxLayout;
    auto* enter = new QPushButton(QStringLiteral("Enter"), this);
    enter->setObjectName(QStringLiteral("IDC_10"));
    auto* copy = new QPushButton(QStringLiteral("Copy"), this);
    copy->setObjectName(QStringLiteral("IDC_22"));
    auto* play = new QPushButton(QStringLiteral("Play"), this);
    play->setObjectName(QStringLiteral("IDC_4"));
    buttons->addWidget(enter);
    buttons->addWidget(copy);
    buttons->addWidget(play);
    auto* saveKeys = new QPushButton(QStringLiteral("Save"), this);
    saveKeys->setObjectName(QStringLiteral("IDC_5"));
    auto* loadKeys = new QPushButton(QStringLiteral("Load"), this);
    loadKeys->setObjectName(QStringLiteral("IDC_6"));
    buttons->addWidget(saveKeys);
    buttons->addWidget(loadKeys);
    layout->addLayout(buttons);
    connect(saveKeys, &QPushButton::clicked, this, [this] {
        DocFileDialogRequest request;
        request.save = true;
        request.defaultExtension = QStringLiteral("syl");
        request.filter = kKeyboardFilter;
        const QString path = CQuavelonDoc::AskFileName(request);
        if (!path.isEmpty())
            SaveKeyboardTable(path);
    });
    connect(loadKeys, &QPushButton::clicked, this, [this] {
        DocFileDialogRequest request;
        request.defaultExtension = QStringLiteral("syl");
        request.filter = kKeyboardFilter;
        const QString path = CQuavelonDoc::AskFileName(request);
        if (!path.isEmpty())
            LoadKeyboardTable(path);
    });

    connect(m_edit, &QLineEdit::textEdited, this, &CLabelDlg::OnTextEdited);
    connect(m_edit, &QLineEdit::returnPressed, this, &CLabelDlg::Write);
    connect(enter, &QPushButton::clicked, this, &CLabelDlg::Write);
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(m_edit->text()); });
    connect(play, &QPushButton::clicked, this, [this] {
        CQuavelonDoc* doc = m_pane->GetDocument();
        const int layer = m_pane->m_nCurrentLayer;
        const int segment = m_pane->m_nCurrentSegment;
        if (!doc || layer < 0 || layer >= kLayerCount || segment < 0 ||
            segment >= doc->m_audio.LayerTables[layer].GetSize())
            return;
        const TABLEITEM& item = doc->m_audio.LayerTables[layer][segment];
        const uint32_t rate = doc->m_audio.m_nSampleRate;
        if (CDocumentPlayback* playback = CDocumentPlayback::For(doc))
            playback->PlayRange(TimeToSample(ReadTimeText(item.start), rate),
                                TimeToSample(ReadTimeText(item.end), rate));
        m_edit->setFocus();
    });
    connect(m_layerCombo, &QComboBox::activated, this, &CLabelDlg::OnLayerChosen);
    connect(m_rightToLeft, &QCheckBox::toggled, this,
            [this](bool on) { m_edit->setLayoutDirection(on ? Qt::RightToLeft : Qt::LeftToRight); });
    m_rightToLeft->setChecked(m_pane->m_bRightToLeft != 0);
    FillLayerCombo();
    resize(420, sizeHint().height());
}

void CLabelDlg::FillLayerCombo()
{
    m_bFilling = true;
    const QVariant chosen = m_layerCombo->currentData();
    m_layerCombo->clear();
    for (int row = 0; row < m_pane->ShownRows() && row < CLayerPaneModel::ROW_COUNT; ++row) {
        const int layer = m_pane->LayerOfRow(row);
        if (layer < 0)
            break;
        m_layerCombo->addItem(m_pane->m_layerKeys[size_t(layer)], layer);
    }
    if (chosen.isValid())
        m_layerCombo->setCurrentIndex(m_layerCombo->findData(chosen));
    m_bFilling = false;
}

void CLabelDlg::SelectRow(int row)
{
    FillLayerCombo();
    if (row >= 0 && row < m_layerCombo->count())
        m_layerCombo->setCurrentIndex(row);
}

void CLabelDlg::OnLayerChosen(int index)
{
    if (m_bFilling || index < 0)
        return;
    const int layer = m_layerCombo->itemData(index).toInt();
    m_pane->m_nCurrentLayer = layer;
    m_pane->m_nDialogLayer = layer;
    m_pane->m_nCurrentRow = m_pane->FindLayerRow(layer);
    if (CPageTable* page = CPageTable::Instance())
        page->ShowLayerListPage(m_pane->m_nCurrentRow);
}

void CLabelDlg::ShowSegmentText(bool startEmpty)
{
    QString text;
    CQuavelonDoc* doc = m_pane->GetDocument();
    const int layer = m_pane->m_nCurrentLayer;
    const int segment = m_pane->m_nCurrentSegment;
    if (!startEmpty && doc && layer >= 0 && layer < kLayerCount && segment >= 0 &&
        segment < doc->m_audio.LayerTables[layer].GetSize())
        text = doc->m_audio.LayerTables[layer][segment].text;
    m_edit->setText(text);
    m_edit->setCursorPosition(int(text.size()));
    m_bUndoTaken = false;
}

void CLabelDlg::FocusEdit()
{
    activateWindow();
    m_edit->setFocus();
}

QString CLabelDlg::Text() const
{
    return m_edit->text();
}

void CLabelDlg::SetText(const QString& text)
{
    m_edit->setText(text);
    OnTextEdited(text);
}

void CLabelDlg::OnTextEdited(const QString& text)
{
    CQuavelonDoc* doc = m_pane->GetDocument();
    const int layer = m_pane->m_nCurrentLayer;
    const int segment = m_pane->m_nCurrentSegment;
    if (!doc || layer < 0 || layer >= kLayerCount || segment < 0 ||
        segment >= doc->m_audio.LayerTables[layer].GetSize())
        return;
    // The first change of a segment's text fills the undo bank, so Undo gives the old text back.
    if (!m_bUndoTaken && !m_pane->m_bSplitMode) {
        doc->m_audio.CopyLayersToUndoBank();
        m_bUndoTaken = true;
    }
    doc->m_audio.LayerTables[layer][segment].text = text;
    doc->SetModifiedFlag();
    m_pane->RefreshLayerLists();
}

void CLabelDlg::Write()
{
    CQuavelonDoc* doc = m_pane->GetDocument();
    if (!doc)
        return;
    const auto hasSegment = [&] {
        const int layer = m_pane->m_nCurrentLayer;
        const int segment = m_pane->m_nCurrentSegment;
        return layer >= 0 && layer < kLayerCount && segment >= 0 &&
               segment < doc->m_audio.LayerTables[layer].GetSize();
    };
    const bool block = m_pane->m_bSelectionActive && m_pane->m_nSelectLeft != m_pane->m_nSelectRight;
    if (!hasSegment() && !block) {
        qv::QvMessageBox(kMsgNoBlock);
        return;
    }
    const int index = m_layerCombo->currentIndex();
    if (index >= 0) {
        const int layer = m_layerCombo->itemData(index).toInt();
        if (layer != m_pane->m_nCurrentLayer)
            m_pane->m_nCurrentSegment = -1;
        m_pane->m_nCurrentLayer = layer;
        m_pane->m_nDialogLayer = layer;
        m_pane->m_nCurrentRow = m_pane->FindLayerRow(layer);
        if (m_pane->m_nCurrentRow < 0)
            return;
    }
    const QString text = m_edit->text();
    if (!hasSegment()) {
        m_pane->OnCreateFromSelection();
        if (!hasSegment()) {
            qv::QvMessageBox(kMsgNoItem);
            return;
        }
    }
    if (!text.isEmpty())
        doc->m_audio.LayerTables[m_pane->m_nCurrentLayer][m_pane->m_nCurrentSegment].text = text;
    if (m_pane->m_bSplitMode)
        m_pane->SplitSegmentAtMark();
    else if (CPageTable* page = CPageTable::Instance())
        page->RebuildLayerSegmentation(m_pane->m_nDialogLayer, 1);
    doc->SetModifiedFlag();
    m_pane->m_nLastSegmentLayer = m_pane->m_nCurrentLayer;
    m_pane->ResortLayers();
    m_bUndoTaken = false;
    m_edit->setFocus();
}
