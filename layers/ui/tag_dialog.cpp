/*
 * Lets the user edit a layer's tag values in a list, exchange them with tag files and put one on
 * the pane's current segment. The list widget is the working copy: additions, removals and
 * clearing change just the widget, and SaveTagList writes it into the layer's TagSet when the
 * layer changes, a file is loaded or the dialog closes. The category takes a shorter way and is
 * stored as it is typed. A change of the combo leads to OnLayerChange, except while m_bFilling
 * marks a change made by the code itself.
 */
#include "layers/ui/tag_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "app/ui/quavelon_doc.h"
#include "layers/segment_edit.h"
#include "layers/ui/page_color_layer.h"
#include "layers/ui/layer_pane.h"
#include "platform/message_box.h"

const QString CTagDialog::kMsgClearNeedsCtrl = QStringLiteral("Control key down to clear the tag list!");
const QString CTagDialog::kFilter =
    QStringLiteral("Quavelon tag files (*.tag) |*.tag|All Files (*.*) |*.*||");

CTagDialog::CTagDialog(CWaveView* pane) : QDialog(pane, Qt::Tool), m_pane(pane)
{
    setObjectName(QStringLiteral("TagDialog"));
    setWindowTitle(QStringLiteral("Tag segment"));
    setModal(false);
    auto* grid = new QGridLayout(this);
    m_layerCombo = new QComboBox(this);
    m_layerCombo->setObjectName(QStringLiteral("IDC_1983"));
    grid->addWidget(new QLabel(QStringLiteral("Layer"), this), 0, 0);
    grid->addWidget(m_layerCombo, 0, 1, 1, 2);
    m_category = new QLineEdit(this);
    m_category->setObjectName(QStringLiteral("IDC_1744"));
    grid->addWidget(new QLabel(QStringLiteral("Category"), this), 1, 0);
    grid->addWidget(m_category, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Click in list to assign tag to selected segment"), this), 2, 0,
                    1, 3);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("IDC_1757"));
    grid->addWidget(m_list, 3, 0, 1, 3);
    m_value = new QLineEdit(this);
    m_value->setObjectName(QStringLiteral("IDC_1743"));
    grid->addWidget(m_value, 4, 0, 1, 3);
    // The id becomes the object name, so id 3 gives "IDC_3"; row and column are the button's cell
    // in the grid.
    const auto button = [this, grid](const char* caption, int id, int row, int column) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QStringLiteral("IDC_%1").arg(id));
        grid->addWidget(b, row, column);
        return b;
    };
    QPushButton* add = button("&Add tag", 3, 5, 0);
    QPushButton* remove = button("&Remove tag", 4, 5, 1);
    QPushButton* clear = button("X", 5, 5, 2);
    grid->addWidget(new QLabel(QStringLiteral("Tag file"), this), 6, 0);
    QPushButton* load = button("Load", 1785, 6, 1);
    QPushButton* save = button("Save", 1786, 6, 2);

    connect(add, &QPushButton::clicked, this, &CTagDialog::OnAddTag);
    connect(m_value, &QLineEdit::returnPressed, this, &CTagDialog::OnAddTag);
    connect(remove, &QPushButton::clicked, this, &CTagDialog::OnRemoveTag);
    connect(clear, &QPushButton::clicked, this,
            [this] { OnClearList(QApplication::keyboardModifiers() & Qt::ControlModifier); });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        OnEntryClicked(m_list->row(item), QApplication::keyboardModifiers() & Qt::ControlModifier);
    });
    // textEdited reports typing but not setText, so the category that OnLayerChange or LoadTagFile
    // puts in the field does not come through here.
    connect(m_category, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_nShownLayer < 0 || m_nShownLayer >= kLayerCount)
            return;
        // The Layer page, when it shows this pane, takes the category into its row and the layer.
        CPageColorLayer* page = CPageColorLayer::Live();
        if (!page || !page->SetRowCategory(m_pane, m_nShownLayer, text.left(32)))
            m_pane->m_tagNames[size_t(m_nShownLayer)] = text.left(32);
    });
    connect(m_layerCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bFilling)
            OnLayerChange();
    });
    connect(load, &QPushButton::clicked, this, [this] {
        const QString path = CQuavelonDoc::AskOpenName(QStringLiteral("tag"), kFilter);
        if (!path.isEmpty())
            LoadTagFile(path);
    });
    connect(save, &QPushButton::clicked, this, [this] {
        const QString path = CQuavelonDoc::AskSaveName(QStringLiteral("tag"), kFilter);
        if (!path.isEmpty())
            SaveTagFile(path);
    });
    // The combo needs its entries before a layer can be selected. m_bListShown is still false
    // here, so the first OnLayerChange does not write the empty list over the layer's stored
    // values.
    FillLayerCombo();
    SelectLayer(std::clamp(m_pane->m_nDialogLayer, 0, kLayerCount - 1));
}

// Qt makes the first item added to an empty combo the current one and signals it; m_bFilling keeps
// that signal from reaching OnLayerChange.
void CTagDialog::FillLayerCombo()
{
    m_bFilling = true;
    m_layerCombo->clear();
    for (int layer = 0; layer < kLayerCount; ++layer)
        m_layerCombo->addItem(m_pane->m_layerShortNames[size_t(layer)]);
    m_bFilling = false;
}

// An index outside the layers selects layer 0. The combo's signal is held back and OnLayerChange
// called directly, so the list is filled once, even when the index stays the same and Qt would
// send no signal.
void CTagDialog::SelectLayer(int layer)
{
    if (layer < 0 || layer >= kLayerCount)
        layer = 0;
    m_bFilling = true;
    m_layerCombo->setCurrentIndex(layer);
    m_bFilling = false;
    OnLayerChange();
}

void CTagDialog::OnLayerChange()
{
    // The edits of the list belong to the layer it showed: they are kept before another layer's
    // values take the list.
    if (m_bListShown)
        SaveTagList();
    // currentIndex() is -1 for an empty combo, which counts as layer 0.
    m_nShownLayer = std::max(0, m_layerCombo->currentIndex());
    m_list->clear();
    m_list->addItems(m_pane->Layer(m_nShownLayer).TagSet);
    m_category->setText(m_pane->m_tagNames[size_t(m_nShownLayer)]);
    m_bListShown = true;
}

QStringList CTagDialog::Entries() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

void CTagDialog::SaveTagList()
{
    m_pane->Layer(m_nShownLayer).TagSet = Entries();
}

// AddTag works on a copy of the entries and its result decides whether the widget takes the new
// last one. The field is cleared and focused in either case, ready for the next value.
void CTagDialog::OnAddTag()
{
    QStringList entries = Entries();
    if (CTagList::AddTag(entries, m_value->text()))
        m_list->addItem(entries.last());
    m_value->clear();
    m_value->setFocus();
}

// takeItem hands the item to the caller, hence the delete. With no current row it returns null,
// and the delete does nothing.
void CTagDialog::OnRemoveTag()
{
    delete m_list->takeItem(m_list->currentRow());
}

void CTagDialog::OnClearList(bool ctrl)
{
    if (!ctrl) {
        qv::QvMessageBox(kMsgClearNeedsCtrl);
        return;
    }
    m_list->clear();
}

// The tag goes to the pane's current layer and segment, which need not be the layer shown in the
// dialog. The layers are copied to the undo bank before the change, so that the copy holds the old
// tag.
void CTagDialog::OnEntryClicked(int row, bool ctrl)
{
    if (ctrl || row < 0 || row >= m_list->count())
        return;
    CQuavelonDoc* doc = m_pane->GetDocument();
    const int layer = m_pane->m_nCurrentLayer;
    const int segment = m_pane->m_nCurrentSegment;
    if (!doc || layer < 0 || layer >= kLayerCount || segment < 0 ||
        segment >= doc->m_audio.LayerTables[layer].GetSize())
        return;
    const QString value = m_list->item(row)->text();
    doc->m_audio.CopyLayersToUndoBank();
    doc->m_audio.LayerTables[layer][segment].tag = value == QLatin1String(" ") ? QString() : value;
    doc->SetModifiedFlag();
    m_pane->ResortLayers();
}

// A failed load leaves the list and the category as they were. On success the category is taken
// from the path and stored here by hand, because setText does not trigger the handler for typing,
// and the new list goes into the layer at once.
bool CTagDialog::LoadTagFile(const QString& path)
{
    QStringList list;
    QString error;
    if (!CTagList::Load(path, list, &error)) {
        qv::QvMessageBox(error.isEmpty() ? QStringLiteral("The file could not be read: ") + path : error);
        return false;
    }
    const QString category = CTagList::CategoryOfPath(path);
    m_category->setText(category);
    CPageColorLayer* page = CPageColorLayer::Live();
    if (!page || !page->SetRowCategory(m_pane, m_nShownLayer, category.left(259)))
        m_pane->m_tagNames[size_t(m_nShownLayer)] = category.left(259);
    m_list->clear();
    m_list->addItems(list);
    SaveTagList();
    return true;
}

// Writes the entries as they stand in the widget, including edits that the layer's TagSet does not
// have yet.
bool CTagDialog::SaveTagFile(const QString& path)
{
    QString error;
    if (!CTagList::Save(path, Entries(), &error)) {
        qv::QvMessageBox(error.isEmpty() ? QStringLiteral("The file could not be written: ") + path : error);
        return false;
    }
    return true;
}

void CTagDialog::closeEvent(QCloseEvent* event)
{
    SaveTagList();
    QDialog::closeEvent(event);
}
