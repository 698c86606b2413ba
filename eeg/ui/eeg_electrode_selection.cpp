/*
 * Shows the electrodes as check boxes on a head outline and turns the checked ones into the EEG
 * files read for the two sides of the document. An electrode's button, label and record share one
 * index, and the record's colour tells which group it belongs to. Clicks, matching and the trial
 * field restart one timer; when it fires, OnValidate looks the labels up in the channel list,
 * fills the two file groups and has the document read them. Choices that must outlast a click,
 * such as channel, trial and colours, go into the document's EEG state, from which the analysis
 * pane and the head map are repainted. An electrode map must be loaded, saved or begun by naming
 * an electrode before validation goes through.
 */
#include "eeg/ui/eeg_electrode_selection.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QWidget>
#include <climits>

#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "app/ui/quavelon_view.h"
#include "eeg/eeg_folder.h"
#include "eeg/ui/eeg_channel_selection.h"
#include "eeg/ui/eeg_document.h"
#include "platform/message_box.h"
#include "platform/profile.h"

namespace {

// Electrode i has button id 1106 + i and label id 2369 + i. With 75 electrodes the ranges end at
// 1180 and 2443, just before ids 1181 and 2444 used by other buttons, so neither range can grow
// without renumbering.
constexpr int kFirstButtonId = 1106;
constexpr int kFirstLabelId = 2369;
// Map files larger than this are not maps.
constexpr qint64 kMaxMapBytes = 1 << 20;

// The check button's indicator: its centre lies this far from the button's corner.
constexpr int kIndicatorHalf = 7;
// Margin of the head outline around the electrode centres.
constexpr int kOutlineMargin = 8;

// The head area: paints the outline or the map through the dialog.
class HeadCanvas : public QWidget {
public:
    // The dialog is also the Qt parent, so it owns the canvas and the plain pointer kept here does
    // not outlive its target.
    explicit HeadCanvas(CSelectionEEGHead* dialog) : QWidget(dialog), m_dialog(dialog)
    {
        setObjectName(QStringLiteral("HeadArea"));
    }
    QSize sizeHint() const override
    {
        return {int(eeg::kHeadUnitsWide * eeg::kHeadPixelsPerUnitX),
                int(eeg::kHeadUnitsHigh * eeg::kHeadPixelsPerUnitY)};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_dialog->PaintHead(painter);
    }
    // The electrodes, their labels and the map follow the area's size.
    void resizeEvent(QResizeEvent*) override { m_dialog->LayOutHead(); }

private:
    CSelectionEEGHead* m_dialog;
};

// Descriptions and patterns alternate between single bars, and a double bar closes the list.
const QString kMapFilter = QStringLiteral("Map files (*.map) |*.map|All Files (*.*) |*.*||");

// For example 0x0080FF becomes rgb(255,128,0). The transparent background lets the head outline
// painted on the canvas show behind the label text.
QString ColourStyle(unsigned colour)
{
    // A colour value holds blue in its high byte and red in its low byte.
    return QStringLiteral("color: rgb(%1,%2,%3); background: transparent;")
        .arg(colour & 0xFF)
        .arg((colour >> 8) & 0xFF)
        .arg((colour >> 16) & 0xFF);
}

} // namespace

// The controls are built first, connected next and filled from the document last, because LoadMap
// needs every button, label and record in place. The document may be null; the dialog then opens
// with its default fields and no map.
CSelectionEEGHead::CSelectionEEGHead(CQuavelonDoc* doc, QWidget* parent) : QDialog(parent), m_pDoc(doc)
{
    setWindowTitle(QStringLiteral("Electrode selection"));
    setModal(false);
    auto* layout = new QHBoxLayout(this);

    // The head: 75 electrode buttons with their labels at the 10-20 positions.
    auto* head = new HeadCanvas(this);
    // Set before the electrodes exist, so LayOutHead also tests the last button and returns while
    // the array is still incomplete.
    m_head = head;
    // The head grows and shrinks with the dialog, down to half its usual size.
    head->setMinimumSize(head->sizeHint() / 2);
    head->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    for (int i = 0; i < eeg::kElectrodeCount; ++i) {
        const eeg::ElectrodeSite& site = eeg::kElectrodeSites[size_t(i)];
        auto* button = new QCheckBox(head);
        button->setObjectName(QStringLiteral("IDC_%1").arg(kFirstButtonId + i));
        button->setToolTip(QString::fromLatin1(site.name));
        auto* label = new QLabel(head);
        label->setObjectName(QStringLiteral("IDC_%1").arg(kFirstLabelId + i));
        m_buttons[size_t(i)] = button;
        m_labels[size_t(i)] = label;
        // The records are appended in the same order as the buttons and labels, and later code
        // indexes all three with one number. RepaintLabel reads the record, so it has to follow
        // the push.
        ELECTRODE e;
        e.index = i;
        e.buttonId = kFirstButtonId + i;
        e.labelId = kFirstLabelId + i;
        m_aElectrode.push_back(e);
        RepaintLabel(i);
        // The clicked signal comes from the user and not from setChecked, so loading a map,
        // matching the list or selecting all can check buttons without running the click handler
        // once per electrode.
        connect(button, &QCheckBox::clicked, this,
                [this, i] { OnElectrodeClick(kFirstButtonId + i, QApplication::keyboardModifiers()); });
    }
    // A hidden widget gets its resize event only when it is shown, so the electrodes are placed
    // explicitly here; otherwise the centres and the outline would stay empty until then.
    head->resize(head->sizeHint());
    LayOutHead();
    layout->addWidget(head, 1);

    // The fields and commands.
    auto* side = new QGridLayout;
    int row = 0;
    // A row of the side: one widget, or two side by side.
    const auto addRow = [&](QWidget* left, QWidget* right = nullptr) {
        side->addWidget(left, row, 0);
        if (right)
            side->addWidget(right, row, 1);
        ++row;
    };
    // A read-only field that the pointer over the analysis pane fills.
    const auto readout = [this](int id, const char* tip) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("IDC_%1").arg(id));
        field->setToolTip(QString::fromLatin1(tip));
        field->setReadOnly(true);
        return field;
    };
    QPushButton* loadMap = EegPushButton(this, 4, QStringLiteral("Load mapping"));
    QPushButton* saveMap = EegPushButton(this, 3, QStringLiteral("Save mapping"));
    addRow(loadMap, saveMap);
    m_buttonShowList = EegPushButton(this, 2367, QStringLiteral("Show List"));
    m_buttonMatch = EegPushButton(this, 2361, QStringLiteral("Match list"));
    addRow(m_buttonShowList, m_buttonMatch);
    QPushButton* clearNames = EegPushButton(this, 2362, QStringLiteral("Clear names"));
    m_editAssign = new QLineEdit(this);
    m_editAssign->setObjectName(QStringLiteral("IDC_2155"));
    m_editAssign->setToolTip(QStringLiteral("Assign names: Ctrl-click an electrode to give it this name"));
    addRow(clearNames, m_editAssign);
    QPushButton* loadData = EegPushButton(this, 6, QStringLiteral("Load data"));
    QPushButton* saveData = EegPushButton(this, 5, QStringLiteral("Save data"));
    addRow(loadData, saveData);
    m_editRate = new QLineEdit(this);
    m_editRate->setObjectName(QStringLiteral("IDC_2456"));
    addRow(new QLabel(QStringLiteral("Sampling freq"), this), m_editRate);
    m_editTrial = new QSpinBox(this);
    m_editTrial->setObjectName(QStringLiteral("IDC_2363"));
    // Zero stands for the average over all trials, so the range starts there and not at 1.
    m_editTrial->setRange(0, 100);
    addRow(new QLabel(QStringLiteral("Trial"), this), m_editTrial);
    m_editChannel = new QSpinBox(this);
    m_editChannel->setObjectName(QStringLiteral("IDC_2365"));
    m_editChannel->setRange(0, 75);
    addRow(new QLabel(QStringLiteral("Channel"), this), m_editChannel);
    m_radioGroup1 = new QRadioButton(QStringLiteral("Group 1"), this);
    m_radioGroup1->setObjectName(QStringLiteral("IDC_2465"));
    m_radioGroup2 = new QRadioButton(QStringLiteral("Group 2"), this);
    m_radioGroup2->setObjectName(QStringLiteral("IDC_2466"));
    m_radioGroup1->setChecked(true);
    addRow(m_radioGroup1, m_radioGroup2);
    QPushButton* validate = EegPushButton(this, 1, QStringLiteral("Validate"));
    QPushButton* cancel = EegPushButton(this, 2, QStringLiteral("Cancel"));
    addRow(validate, cancel);
    m_buttonSpectro = EegPushButton(this, 2445, QStringLiteral("Show spectro"));
    QPushButton* align = EegPushButton(this, 1181, QStringLiteral("Align time scales"));
    addRow(m_buttonSpectro, align);
    m_buttonTracks = EegPushButton(this, 2444, QStringLiteral("Hide EEG tracks"));
    addRow(m_buttonTracks);
    // The track colours of the current group, each with its swatch.
    const struct {
        int button, swatch;
        const char* caption;
        TrackColourKind kind;
    } colours[] = {{2461, 2462, "ICA color", kIcaColour},
                   {2450, 2451, "Trial color", kTrialColour},
                   {2452, 2453, "Channel color", kChannelColour}};
    for (const auto& c : colours) {
        QPushButton* button = EegPushButton(this, c.button, QString::fromLatin1(c.caption));
        auto* swatch = new QLabel(this);
        swatch->setObjectName(QStringLiteral("IDC_%1").arg(c.swatch));
        swatch->setFixedSize(24, 16);
        swatch->setAutoFillBackground(true);
        // Stored by colour kind, not by position in the table above, so the rows can be reordered
        // without PaintSwatches colouring the wrong swatch.
        m_swatches[size_t(c.kind)] = swatch;
        addRow(button, swatch);
        // The kind is copied into the handler because the table is local to the constructor and
        // gone by the time a button is pressed.
        connect(button, &QPushButton::clicked, this, [this, kind = c.kind] { OnTrackColour(kind); });
    }
    m_editSpectroFrequency = readout(2463, "Frequency under the pointer");
    m_editSpectroTime = readout(2464, "Time under the pointer");
    // Stays hidden until OnShowSpectro turns the power map on.
    m_editSpectroFrequency->hide();
    addRow(m_editSpectroFrequency, m_editSpectroTime);
    m_editValue = readout(2454, "Value of the EEG track under the pointer");
    m_editLabel = readout(2455, "EEG track under the pointer");
    addRow(m_editValue, m_editLabel);
    m_buttonSelectAll = EegPushButton(this, 2360, QStringLiteral("Select all"));
    QPushButton* secondSet = EegPushButton(this, 2449, QStringLiteral("2nd set"));
    addRow(m_buttonSelectAll, secondSet);
    QPushButton* showList2 = EegPushButton(this, 2368, QStringLiteral("Show List"));
    showList2->hide();
    // The spectral display of the analysis pane, and the independent components.
    const struct {
        int id;
        const char* caption;
    } spectral[] = {{2447, "Fourier"}, {2446, "Cross spetral"}, {2448, "ITC"}, {2457, "ICA"}};
    for (size_t k = 0; k < m_radioSpectral.size(); ++k) {
        m_radioSpectral[k] = new QRadioButton(QString::fromLatin1(spectral[k].caption), this);
        m_radioSpectral[k]->setObjectName(QStringLiteral("IDC_%1").arg(spectral[k].id));
        // Radio buttons with the same parent exclude each other by default, which would tie these
        // four to the Group 1 and Group 2 buttons. With that off, the click handlers have to set
        // all four states themselves.
        m_radioSpectral[k]->setAutoExclusive(false);
        // Fills two rows of two: k = 0 and 1 go to the current row, 2 and 3 to the next, which is
        // why the row counter then advances by two.
        side->addWidget(m_radioSpectral[k], row + int(k) / 2, int(k) % 2);
    }
    {
        const CQuavelonView* view = GetActiveAnalysisView();
        const int mode = !view ? 0 : view->EegCrossSpectral ? 1 : view->EegCoherence ? 2 : 0;
        m_radioSpectral[size_t(mode)]->setChecked(true);
    }
    row += 2;
    m_editIca = new QSpinBox(this);
    m_editIca->setObjectName(QStringLiteral("IDC_2458"));
    // A single channel gives one component; the field shows it.
    m_editIca->setRange(1, eeg::kElectrodeCount);
    addRow(new QLabel(QStringLiteral("ICA"), this), m_editIca);
    side->setRowStretch(row, 1);
    layout->addLayout(side);

    connect(loadMap, &QPushButton::clicked, this, &CSelectionEEGHead::OnLoadMapping);
    connect(saveMap, &QPushButton::clicked, this, &CSelectionEEGHead::OnSaveMapping);
    connect(m_buttonShowList, &QPushButton::clicked, this, &CSelectionEEGHead::OnShowList);
    connect(m_buttonMatch, &QPushButton::clicked, this, &CSelectionEEGHead::OnMatchList);
    connect(m_buttonSelectAll, &QPushButton::clicked, this, &CSelectionEEGHead::OnSelectAll);
    connect(secondSet, &QPushButton::clicked, this, &CSelectionEEGHead::OnSecondSet);
    connect(showList2, &QPushButton::clicked, this, &CSelectionEEGHead::OnShowList2);
    connect(clearNames, &QPushButton::clicked, this, &CSelectionEEGHead::OnClearNames);
    connect(loadData, &QPushButton::clicked, this, &CSelectionEEGHead::OnLoadData);
    connect(saveData, &QPushButton::clicked, this, [this] {
        if (m_pDoc)
            SaveEegTexts(*m_pDoc);
    });
    connect(m_buttonSpectro, &QPushButton::clicked, this, &CSelectionEEGHead::OnShowSpectro);
    connect(align, &QPushButton::clicked, this, [] { CQuavelonView::AlignTimeScales(); });
    connect(m_buttonTracks, &QPushButton::clicked, this, &CSelectionEEGHead::OnShowTracks);
    for (int k = 0; k < 3; ++k)
        connect(m_radioSpectral[size_t(k)], &QRadioButton::clicked, this, [this, k] { OnSpectralMode(k); });
    connect(m_radioSpectral[3], &QRadioButton::clicked, this, &CSelectionEEGHead::OnIca);
    // Each change goes straight to the document, where the next separation finds it. Code that
    // only displays a count already held there blocks this signal first.
    connect(m_editIca, &QSpinBox::valueChanged, this, [this](int value) {
        m_nIcaCount = value;
        if (m_pDoc)
            EegStateOf(*m_pDoc).icaCount = value;
    });
    connect(validate, &QPushButton::clicked, this, &CSelectionEEGHead::OnValidate);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_radioGroup1, &QRadioButton::clicked, this, [this] { OnGroup(1); });
    connect(m_radioGroup2, &QRadioButton::clicked, this, [this] { OnGroup(2); });
    // Only typing triggers this, not setText, so showing the stored rate below does not write it
    // back. Text that is not a whole number gives 0, as does a negative one: " 512 " stores 512,
    // "12.5" stores 0.
    connect(m_editRate, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_pDoc)
            m_pDoc->m_nFreqSamplingEEG = std::clamp(text.section(u'\n', 0, 0).left(31).trimmed().toInt(), 0,
                                                    CQuavelonDoc::kMaxSignalRate);
    });
    connect(m_editTrial, &QSpinBox::valueChanged, this, &CSelectionEEGHead::OnChangeTrial);
    connect(m_editChannel, &QSpinBox::valueChanged, this, &CSelectionEEGHead::OnChangeChannel);

    // Each start begins the three seconds again, so a run of quick clicks leads to one reading of
    // the files, three seconds after the last click.
    m_timer.setSingleShot(true);
    m_timer.setInterval(3000);
    connect(&m_timer, &QTimer::timeout, this, &CSelectionEEGHead::OnValidate);

    // The chooser is held in a replaceable function, so OnTrackColour does not depend on the
    // dialog itself. A cancelled colour dialog returns an invalid colour, passed on as no value.
    m_colorChooser = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, this);
        if (!c.isValid())
            return std::nullopt;
        return c;
    };
    PaintSwatches();
    if (m_pDoc) {
        m_nIcaCount = 0;
        {
            // Without the blocker, a count that the spin box limits to its range would be written
            // back over the document's own.
            const QSignalBlocker block(m_editIca);
            m_editIca->setValue(EegStateOf(*m_pDoc).icaCount);
        }
        m_editRate->setText(QString::number(m_pDoc->m_nFreqSamplingEEG));
        m_bTracksShown = EegStateOf(*m_pDoc).tracksShown ? 1 : 0;
        m_buttonTracks->setText(m_bTracksShown ? QStringLiteral("Hide EEG tracks")
                                               : QStringLiteral("Show EEG tracks"));
        const QString map = m_pDoc->m_strElectrode;
        // The map of the last session; one that is gone or unreadable is reported, not ignored.
        if (!map.isEmpty() && !LoadMap(map))
            qv::QvMessageBox(QStringLiteral("The electrode map %1 could not be read.").arg(map));
    }
}

void CSelectionEEGHead::LayOutHead()
{
    // Buttons and labels stand at their template positions, scaled to the area; the centres, the
    // outline around them and the cells of the map follow.
    if (!m_head || !m_buttons.back())
        return; // a resize before the electrodes exist
    const eeg::HeadLayout layout = eeg::HeadLayoutFor(m_head->width(), m_head->height());
    m_centres.clear();
    // Starts inside out so that the first centre replaces all four sides. Centres (20,30) and
    // (100,90) give 20, 30, 100, 90, and with the margin of 8 at scale 1 the outline becomes 12,
    // 22, 108, 98.
    m_outline = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int i = 0; i < eeg::kElectrodeCount; ++i) {
        const eeg::ElectrodeSite& site = eeg::kElectrodeSites[size_t(i)];
        QCheckBox* button = m_buttons[size_t(i)];
        button->adjustSize();
        const eeg::HeadPoint corner = layout.Pixel(site.buttonX, site.buttonY);
        button->move(corner.x, corner.y);
        const eeg::HeadPoint labelCorner = layout.Pixel(site.labelX, site.labelY);
        // The lower limits on width and height keep names readable when the head shrinks, since
        // the font does not scale with it.
        m_labels[size_t(i)]->setGeometry(labelCorner.x, labelCorner.y - 4, std::max(layout.Width(23), 24),
                                         std::max(layout.Height(8), fontMetrics().height()));
        const eeg::HeadPoint centre{corner.x + kIndicatorHalf, corner.y + kIndicatorHalf};
        m_centres.push_back(centre);
        m_outline = {std::min(m_outline.left, centre.x), std::min(m_outline.top, centre.y),
                     std::max(m_outline.right, centre.x), std::max(m_outline.bottom, centre.y)};
    }
    const int margin = std::max(2, int(kOutlineMargin * layout.scale));
    m_outline = {m_outline.left - margin, m_outline.top - margin, m_outline.right + margin,
                 m_outline.bottom + margin};
    // The cells belong to the old centres. PaintHead compares only the number of pixels, and 400
    // by 300 has as many as 300 by 400, so the cache has to be dropped here to be rebuilt for a
    // new shape.
    m_cells.clear();
    m_head->update();
}

void CSelectionEEGHead::RepaintLabel(int index)
{
    m_labels[size_t(index)]->setStyleSheet(ColourStyle(m_aElectrode[size_t(index)].colour));
}

void CSelectionEEGHead::RefreshFields()
{
    // Unblocked, setValue would call OnChangeTrial and OnChangeChannel, starting the timer or
    // redoing the sound and correlation for a value that is merely being displayed.
    const QSignalBlocker trial(m_editTrial);
    const QSignalBlocker channel(m_editChannel);
    m_editTrial->setValue(m_nTrial);
    m_editChannel->setValue(m_nChannel);
}

// Row texts in list order, which is what the label lookups are run against. Without a document, or
// once the list dialog is gone, the result is empty and no label can find a file.
QStringList CSelectionEEGHead::ListItems() const
{
    QStringList items;
    if (!m_pDoc)
        return items;
    const QPointer<CSelectionEEG>& list = EegStateOf(*m_pDoc).list1;
    if (list)
        for (int i = 0; i < list->List()->count(); ++i)
            items.append(list->List()->item(i)->text());
    return items;
}

// The colour passed in is the group. With three electrodes checked, two of them in group 1's
// colour, the result is 2 for group 1 and 1 for group 2; an unchecked electrode keeps its colour
// but is not counted.
int CSelectionEEGHead::CountGroup(unsigned colour) const
{
    // The buttons checked, as Validate reads them: a loaded map checks its electrodes without a click.
    int count = 0;
    for (size_t i = 0; i < m_aElectrode.size(); ++i)
        count += m_buttons[i]->isChecked() && m_aElectrode[i].colour == colour ? 1 : 0;
    return count;
}

// Switches the head between electrodes and power map, and the pane between spectrogram mode 3 and
// none, from the one flag so that the two stay in step. The analysis page is brought forward
// first.
void CSelectionEEGHead::OnShowSpectro()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->SetActivePage(PAGE_SPECTRO);
    m_bPowerMap = !m_bPowerMap;
    m_buttonSpectro->setText(m_bPowerMap ? QStringLiteral("Hide Spectro") : QStringLiteral("Show Spectro"));
    // The pane shows the palette spectrogram under the map's frequencies, or none.
    if (CQuavelonView* view = GetActiveAnalysisView()) {
        view->SpectroMode = m_bPowerMap ? 3 : 0;
        view->RefreshPane();
    }
    m_editSpectroFrequency->setVisible(m_bPowerMap != 0);
    if (m_bPowerMap)
        m_editSpectroTime->show();
    UpdateHeadMap();
}

// The document keeps channel, trial and ICA colours for group 1 and then for group 2. ICA in group
// 2 is 3 + 2 = 5, the slot of kIca2Colour. The order of the kinds themselves plays no part.
int CSelectionEEGHead::TrackColourIndex(TrackColourKind kind) const
{
    const int first = m_crGroup == kEegGroup2Colour ? kChannel2Colour : kChannel1Colour;
    return first + (kind == kChannelColour ? 0 : kind == kTrialColour ? 1 : 2);
}

// Has to run after a change of group as well as of colour, since the same three swatches serve
// both groups. Without a document the default colours are shown.
void CSelectionEEGHead::PaintSwatches()
{
    for (TrackColourKind kind : {kIcaColour, kTrialColour, kChannelColour}) {
        const uint32_t c = m_pDoc ? EegStateOf(*m_pDoc).trackColours[size_t(TrackColourIndex(kind))]
                                  : kEegTrackColours[size_t(TrackColourIndex(kind))];
        QPalette palette = m_swatches[size_t(kind)]->palette();
        palette.setColor(QPalette::Window,
                         QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
        m_swatches[size_t(kind)]->setPalette(palette);
    }
}

void CSelectionEEGHead::OnTrackColour(TrackColourKind kind)
{
    if (!m_pDoc || !m_colorChooser)
        return;
    uint32_t& colour = EegStateOf(*m_pDoc).trackColours[size_t(TrackColourIndex(kind))];
    const std::optional<QColor> chosen =
        m_colorChooser(QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)));
    if (!chosen)
        return;
    // Red goes in the low byte and blue in the third, the reverse of Qt's own packing: red 255,
    // green 128, blue 0 is stored as 0x0080FF. The reference writes directly into the document, so
    // the swatches and pane painted next already use it.
    colour = uint32_t(chosen->red()) | (uint32_t(chosen->green()) << 8) | (uint32_t(chosen->blue()) << 16);
    PaintSwatches();
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
}

void CSelectionEEGHead::OnShowTracks()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->SetActivePage(PAGE_SPECTRO);
    m_bTracksShown = m_bTracksShown ? 0 : 1;
    if (m_pDoc)
        EegStateOf(*m_pDoc).tracksShown = m_bTracksShown != 0;
    if (CQuavelonView* view = GetActiveAnalysisView()) {
        // Set from the power map flag again, so switching the tracks neither starts nor ends the
        // spectrogram.
        view->SpectroMode = m_bPowerMap ? 3 : 0;
        view->RefreshPane();
    }
    m_buttonTracks->setText(m_bTracksShown ? QStringLiteral("Hide EEG tracks")
                                           : QStringLiteral("Show EEG tracks"));
}

// Modes are 0 Fourier, 1 cross-spectral and 2 ITC. The view holds them as two flags, and at most
// one is set here: mode 1 writes 1 and 0, mode 2 writes 0 and 1, mode 0 clears both.
void CSelectionEEGHead::OnSpectralMode(int mode)
{
    CQuavelonView* view = GetActiveAnalysisView();
    const auto showMode = [this](int k) {
        for (size_t i = 0; i < m_radioSpectral.size(); ++i)
            m_radioSpectral[i]->setChecked(int(i) == k);
    };
    // The mode still in force, needed because the click has already changed the button. A refused
    // choice puts the marks back to it and leaves the view untouched.
    const int current = !view ? 0 : view->EegCrossSpectral ? 1 : view->EegCoherence ? 2 : 0;
    if (mode == 1 && (CountGroup(kEegGroup1Colour) == 0 || CountGroup(kEegGroup2Colour) == 0)) {
        qv::QvMessageBox(QStringLiteral("You need to define 2 groups of electrodes for this function!"));
        showMode(current);
        return;
    }
    if (mode == 2 && (CountGroup(kEegGroup1Colour) != 1 || CountGroup(kEegGroup2Colour) != 0)) {
        qv::QvMessageBox(QStringLiteral("You need to select one electrode and only one for this function!"));
        showMode(current);
        return;
    }
    // Also needed when the current mode is clicked again: without auto-exclusion that click
    // unchecks the button, and this checks it again.
    showMode(mode);
    if (!view)
        return;
    view->EegCrossSpectral = mode == 1 ? 1 : 0;
    view->EegCoherence = mode == 2 ? 1 : 0;
    view->RefreshPane();
}

void CSelectionEEGHead::OnIca()
{
    for (size_t i = 0; i < m_radioSpectral.size(); ++i)
        m_radioSpectral[i]->setChecked(i == 3);
    if (!m_pDoc || CountGroup(kEegGroup1Colour) == 0 || !SeparateEegComponents(*m_pDoc))
        return;
    // The separation resets the first side's channel to 0 and may lower the count, so both are
    // copied back into the dialog. With a count of 4 and three group 1 channels there are three
    // components, and the field then reads 3.
    m_nChannel = 0;
    m_nIcaCount = EegStateOf(*m_pDoc).icaCount;
    {
        const QSignalBlocker block(m_editIca);
        m_editIca->setValue(m_nIcaCount);
    }
    RefreshFields();
    m_head->update();
}

// Whole seconds and truncated milliseconds: sample 1300 at rate 512 leaves a remainder of 276, and
// 276000 / 512 is 539, so the field reads "2.539 s". A rate of 0 is taken as 1 to avoid dividing
// by zero, and the product is formed in 64 bits because a large remainder times 1000 would
// overflow 32.
void CSelectionEEGHead::ShowPointerReadouts(int frequency, uint32_t sample, uint32_t rate)
{
    m_editSpectroFrequency->setText(QString::asprintf("%u Hz", unsigned(std::max(frequency, 0))));
    rate = std::max<uint32_t>(rate, 1);
    m_editSpectroTime->setText(QString::asprintf("%u.%03u s", unsigned(sample / rate),
                                                 unsigned(uint64_t(sample % rate) * 1000 / rate)));
}

void CSelectionEEGHead::ShowValueReadouts(const QString& value, const QString& label)
{
    m_editValue->setText(value);
    m_editLabel->setText(label);
}

void CSelectionEEGHead::OnSelectAll()
{
    m_bAllSelected = m_bAllSelected ? 0 : 1;
    // On clearing, the display sound is rebuilt from the channels already read; mode 0 leaves the
    // selections alone. The groups themselves are emptied only when the timer reaches OnValidate.
    if (!m_bAllSelected && !m_anGroup1.empty() && m_pDoc)
        SetEegDisplayMode(*m_pDoc, 0);
    m_buttonSelectAll->setText(m_bAllSelected ? QStringLiteral("Clear") : QStringLiteral("Select all"));
    // Only the check marks change. Each electrode keeps its record's colour, so selecting all can
    // fill both groups.
    for (QCheckBox* button : m_buttons)
        button->setChecked(m_bAllSelected != 0);
    m_timer.start();
}

void CSelectionEEGHead::OnSecondSet()
{
    if (m_pDoc)
        ToggleSecondEegSet(*m_pDoc);
}

// Hidden buttons keep their check marks, so CountGroup, PaintHead and OnValidate still work while
// a map covers the head.
void CSelectionEEGHead::UpdateHeadMap()
{
    const bool map = m_bPowerMap || m_bSimilarityDone;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setVisible(!map);
        m_labels[i]->setVisible(!map);
    }
    m_head->update();
}

// Draws just the outline while the electrode buttons are showing, and otherwise fills the whole
// area with the colour map. The painter must already be open on the canvas, as the sizes and
// coordinates are the canvas's own.
void CSelectionEEGHead::PaintHead(QPainter& painter)
{
    const QRect outline(QPoint(m_outline.left, m_outline.top), QPoint(m_outline.right, m_outline.bottom));
    if (!m_bPowerMap && !m_bSimilarityDone) {
        painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 6));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(outline);
        return;
    }
    const int width = m_head->width(), height = m_head->height();
    // Finding the nearest electrode for each pixel is kept between paints and redone only after a
    // layout or a change in pixel count; new head-map values alone reuse it.
    if (m_cells.empty() || m_cells.size() != size_t(width) * size_t(height))
        m_cells = eeg::NearestSiteCells(m_centres, width, height);
    std::vector<bool> checked(m_buttons.size());
    for (size_t i = 0; i < m_buttons.size(); ++i)
        checked[i] = m_buttons[i]->isChecked();
    // Gives the reference something lasting to bind to when there is no document, and spares
    // copying the values at each paint.
    static const std::vector<int> kNoValues;
    const std::vector<int>& values = m_pDoc ? EegStateOf(*m_pDoc).headMapValues : kNoValues;
    const std::vector<uint32_t> picture = eeg::ComposeHeadMap(
        m_cells, width, height, m_centres, checked, values, CountGroup(kEegGroup1Colour), m_outline);
    if (picture.empty())
        return;
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The picture is stored row by row, so at width 400 the pixel x = 5, y = 2 is entry
            // 805. Its bytes are in the opposite order to QRgb: 0x0080FF is written as 0xFFFF8000.
            const uint32_t c = picture[size_t(y) * size_t(width) + size_t(x)];
            line[x] = qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        }
    }
    painter.drawImage(0, 0, image);
}

// Qt has already flipped the button when this runs. Ctrl names the electrode and Shift clears it
// with those after it, both returning without starting the timer; a plain click updates the groups
// and schedules a reading. In all three cases the clicked electrode first takes the current
// group's colour.
void CSelectionEEGHead::OnElectrodeClick(int id, Qt::KeyboardModifiers modifiers)
{
    const int i = id - kFirstButtonId;
    if (i < 0 || i >= eeg::kElectrodeCount)
        return;
    ELECTRODE& record = m_aElectrode[size_t(i)];
    QCheckBox* button = m_buttons[size_t(i)];
    record.selected = button->isChecked() ? 1 : 0;
    record.colour = m_crGroup;
    RepaintLabel(i);

    if (modifiers & Qt::ControlModifier) {
        // Naming: the field's text becomes the label, and the field moves on to the next number.
        m_strAssign = m_editAssign->text().section(u'\n', 0, 0).left(31);
        // Undoes the check mark the click may have set, since naming is not selecting.
        button->setChecked(false);
        record.selected = 0;
        // Labels must be unique because files are found by label. The search includes the clicked
        // electrode, so giving it the name it already has is refused too.
        for (const QLabel* label : m_labels)
            if (label->text() == m_strAssign) {
                qv::QvMessageBox(QStringLiteral("Error: electrode number is already assigned!"));
                return;
            }
        m_labels[size_t(i)]->setText(m_strAssign);
        // One named electrode is enough to count as a map, which OnValidate requires.
        m_bMapLoaded = 1;
        const auto number = static_cast<long long>(eeg::ReadEegCell(m_strAssign.toLatin1()));
        // If the name reads as 7 the field becomes "08", ready for the next Ctrl-click; a negative
        // number is raised to 0 first and gives "01".
        m_editAssign->setText(QString::asprintf("%02lld", std::max(0LL, number) + 1));
        return;
    }
    if (modifiers & Qt::ShiftModifier) {
        // Shift-click on index 70 blanks and unchecks 70 to 74 and leaves the earlier electrodes
        // alone.
        for (int j = i; j < eeg::kElectrodeCount; ++j) {
            m_labels[size_t(j)]->clear();
            m_buttons[size_t(j)]->setChecked(false);
            m_aElectrode[size_t(j)].selected = 0;
        }
        return;
    }

    m_nGroup1 = CountGroup(kEegGroup1Colour);
    m_nGroup2 = CountGroup(kEegGroup2Colour);
    if (m_nGroup1 >= 1) {
        // The selection state is "Select all"'s: its button now offers to clear the electrodes.
        m_bAllSelected = 1;
        m_buttonSelectAll->setText(QStringLiteral("Clear"));
    }
    // A single trial can be chosen only with at least two group 1 electrodes, the same rule as in
    // OnChangeTrial; below that the side goes back to all trials.
    if (m_pDoc && m_nGroup1 <= 1) {
        CEegDocState& state = EegStateOf(*m_pDoc);
        state.sides[0].trial = 0;
        m_nTrial = 0;
        RefreshFields();
        if (m_nGroup1 == 0) {
            state.sides[0].selected = 0;
            m_bTracksShown = m_bTracksShown ? 0 : 1;
            ClearSoundSamples(*m_pDoc);
            if (CQuavelonView* view = GetActiveAnalysisView())
                view->RefreshPane();
            if (state.trialDialog) {
                state.trialDialog->m_strChannelText.clear();
                state.trialDialog->hide();
            }
        }
    }
    m_timer.start();
}

// Rebuilds both file groups from the check marks and reads those that are not empty. Stopping the
// timer first keeps a press on Validate from being followed by a second, delayed reading. Without
// a map it reports the error and leaves the groups as they were.
void CSelectionEEGHead::OnValidate()
{
    m_timer.stop();
    if (!m_bMapLoaded) {
        qv::QvMessageBox(QStringLiteral("Error: no electrode map loaded nor defined!"));
        return;
    }
    // The files about to be read supply channels, so the pane must stop treating its blocks as
    // components.
    if (m_pDoc)
        EegStateOf(*m_pDoc).componentsShown = false;
    m_anGroup1.clear();
    m_anGroup2.clear();
    const QStringList items = ListItems();
    for (int i = 0; i < eeg::kElectrodeCount; ++i) {
        if (!m_buttons[size_t(i)]->isChecked())
            continue;
        // Looked up one electrode at a time so that its files can go to the group of its own
        // colour. The groups therefore follow electrode order, not list order.
        const std::vector<int> files = eeg::FilesOfElectrodes({m_labels[size_t(i)]->text()}, items);
        std::vector<int>& group = m_aElectrode[size_t(i)].colour == kEegGroup2Colour ? m_anGroup2 : m_anGroup1;
        group.insert(group.end(), files.begin(), files.end());
    }
    // From here the counts are of files, whereas OnElectrodeClick sets them to the number of
    // checked electrodes; the two can differ when a label matches no file.
    m_nGroup1 = static_cast<int>(m_anGroup1.size());
    m_nGroup2 = static_cast<int>(m_anGroup2.size());
    // Only the dialog on screen reads its groups; the hidden second instance keeps them.
    if (!m_pDoc || !isVisible())
        return;
    if (!m_anGroup1.empty())
        ReadEegTextTable(*m_pDoc, 3);
    if (!m_anGroup2.empty())
        ReadEegTextTable(*m_pDoc, 4);
}

// A toggle. The first press checks the electrodes whose labels occur in the channel list, the next
// one unchecks them again. Without the list there is nothing to match, and the toggle does not
// move.
void CSelectionEEGHead::OnMatchList()
{
    if (!m_pDoc || !EegStateOf(*m_pDoc).list1)
        return;
    const bool wasSet = m_bMatched != 0;
    m_bMatched = wasSet ? 0 : 1;
    if (wasSet) {
        for (int i = 0; i < eeg::kElectrodeCount; ++i) {
            m_aElectrode[size_t(i)].selected = 0;
            m_aElectrode[size_t(i)].colour = m_crGroup;
        }
        EegStateOf(*m_pDoc).readouts = {};
    }
    std::array<QString, eeg::kElectrodeCount> labels;
    for (int i = 0; i < eeg::kElectrodeCount; ++i)
        labels[size_t(i)] = m_labels[size_t(i)]->text();
    for (int i : eeg::MatchElectrodesToList(labels, ListItems()))
        m_buttons[size_t(i)]->setChecked(m_bMatched != 0);
    // Taken from all the buttons, not only the matches, so electrodes checked by hand beforehand
    // join the current group as well.
    if (m_bMatched)
        for (int i = 0; i < eeg::kElectrodeCount; ++i) {
            m_aElectrode[size_t(i)].selected = m_buttons[size_t(i)]->isChecked() ? 1 : 0;
            m_aElectrode[size_t(i)].colour = m_crGroup;
        }
    for (int i = 0; i < eeg::kElectrodeCount; ++i)
        RepaintLabel(i);
    m_buttonMatch->setText(m_bMatched ? QStringLiteral("Clear") : QStringLiteral("Match list"));
    // Matching, or clearing when nothing has been validated yet, can wait for the timer. Clearing
    // with groups in use goes on at once, so that the sides do not show the old files for another
    // three seconds.
    if (m_bMatched || (m_anGroup1.empty() && m_anGroup2.empty())) {
        m_timer.start();
        return;
    }
    // These calls must precede OnValidate, which empties the groups and refills them from whatever
    // is still checked.
    SetEegDisplayMode(*m_pDoc, 3);
    SetEegDisplayMode(*m_pDoc, 4);
    m_nChannel = 0;
    m_nIcaCount = 0;
    RefreshFields();
    if (isVisible())
        EegStateOf(*m_pDoc).sides[0].channel = 0;
    OnValidate();
}

// The group colours stay and no reading is scheduled, so the sides keep what they show until the
// next validation.
void CSelectionEEGHead::OnClearNames()
{
    for (int i = 0; i < eeg::kElectrodeCount; ++i) {
        m_labels[size_t(i)]->clear();
        m_buttons[size_t(i)]->setChecked(false);
        m_aElectrode[size_t(i)].selected = 0;
    }
}

// The list is hidden, not closed, because ListItems still reads its rows for matching and
// validation. The caption names what the next press will do.
void CSelectionEEGHead::OnShowList()
{
    if (!m_pDoc)
        return;
    const QPointer<CSelectionEEG>& list = EegStateOf(*m_pDoc).list1;
    if (!list)
        return;
    m_bListHidden = m_bListHidden ? 0 : 1;
    list->setVisible(!m_bListHidden);
    m_buttonShowList->setText(m_bListHidden ? QStringLiteral("Show List") : QStringLiteral("Hide list"));
}

// Sets the colour that later clicks give; electrodes already coloured keep their group. Choosing
// group 2 also turns on the second channel, and going back to group 1 does not turn it off.
void CSelectionEEGHead::OnGroup(int group)
{
    m_crGroup = group == 2 ? kEegGroup2Colour : kEegGroup1Colour;
    m_radioGroup1->setChecked(group != 2);
    m_radioGroup2->setChecked(group == 2);
    if (m_pDoc) {
        CEegDocState& state = EegStateOf(*m_pDoc);
        m_nChannel = state.sides[group == 2 ? 1 : 0].channel;
        if (group == 2)
            state.twoChannels = true;
    }
    PaintSwatches();
    RefreshFields();
}

// With fewer than two group 1 electrodes the typed value is discarded and the field returns to 0.
// Otherwise the timer is started, so stepping through several trials reads the files only for the
// last.
void CSelectionEEGHead::OnChangeTrial()
{
    m_nGroup1 = CountGroup(kEegGroup1Colour);
    if (m_nGroup1 > 1) {
        m_nTrial = m_editTrial->value();
        m_timer.start();
    } else {
        m_nTrial = 0;
        RefreshFields();
    }
}

void CSelectionEEGHead::OnChangeChannel()
{
    m_nChannel = m_editChannel->value();
    if (!m_pDoc)
        return;
    CEegDocState& state = EegStateOf(*m_pDoc);
    // Stored before the calls below, which take the channel from the document's state and not from
    // this field. The map is repainted after the correlation for the same reason: it draws the
    // values just computed.
    state.sides[m_crGroup == kEegGroup2Colour ? 1 : 0].channel = m_nChannel;
    // While components are shown the field picks the component heard and analysed; the map shows
    // each channel's correlation with the reference.
    if (state.componentsShown)
        EegChannelToSound(*m_pDoc);
    UpdateEegComponentCorrelation(*m_pDoc);
    m_head->update();
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
}

// Fails before touching any label, so a file that cannot be opened or is larger than 1048576 bytes
// leaves the present map in use.
bool CSelectionEEGHead::LoadMap(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxMapBytes)
        return false;
    const std::vector<eeg::ElectrodeMapEntry> entries = eeg::ParseElectrodeMap(file.readAll());
    // A map may have fewer entries than there are electrodes; the rest must end up blank and not
    // keep names from the previous map.
    for (QLabel* label : m_labels)
        label->clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entry i belongs to electrode i, so there must be no more entries than electrodes. A
        // positive state checks the button, a negative one unchecks it, and 0 leaves it as it was.
        if (entries[i].state != 0)
            m_buttons[i]->setChecked(entries[i].state > 0);
        m_labels[i]->setText(entries[i].label);
    }
    m_bMapLoaded = 1;
    m_strMapPath = path;
    if (m_pDoc)
        m_pDoc->m_strElectrode = path;
    // A loaded map puts all electrodes in group 1, whatever groups were set before.
    for (int i = 0; i < eeg::kElectrodeCount; ++i) {
        ELECTRODE& e = m_aElectrode[size_t(i)];
        e.name = m_labels[size_t(i)]->text();
        e.colour = kEegGroup1Colour;
        e.selected = 0;
        RepaintLabel(i);
    }
    return true;
}

void CSelectionEEGHead::OnLoadMapping()
{
    const QString path = CQuavelonDoc::AskOpenName(QStringLiteral("map"), kMapFilter);
    if (!path.isEmpty() && !LoadMap(path))
        qv::QvMessageBox(QStringLiteral("The electrode map %1 could not be read.").arg(path));
}

void CSelectionEEGHead::OnSaveMapping()
{
    std::array<bool, eeg::kElectrodeCount> checked{};
    std::array<QString, eeg::kElectrodeCount> labels;
    for (int i = 0; i < eeg::kElectrodeCount; ++i) {
        checked[size_t(i)] = m_buttons[size_t(i)]->isChecked();
        labels[size_t(i)] = m_labels[size_t(i)]->text();
    }
    const QByteArray text = eeg::BuildElectrodeMapText(checked, labels);
    DocFileDialogRequest request;
    request.save = true;
    request.defaultExtension = QStringLiteral("map");
    request.filter = kMapFilter;
    // Suggests the window title with its last three characters replaced: "rest.wav" gives
    // "rest.map". The minimum keeps a title shorter than three characters from being cut by more
    // than its length.
    if (CSplitFrame* split = GetActiveSplitFrame())
        request.initialName = split->windowTitle().chopped(std::min<qsizetype>(3, split->windowTitle().size())) +
                              QStringLiteral("map");
    const QString path = CQuavelonDoc::AskFileName(request);
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing map intact. The path is remembered, and the map counted as loaded,
    // only after that.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        qv::QvMessageBox(QStringLiteral("The electrode map %1 could not be written: %2").arg(path, file.errorString()));
        return;
    }
    m_strMapPath = path;
    m_bMapLoaded = 1;
    if (m_pDoc)
        m_pDoc->m_strElectrode = path;
}

void CSelectionEEGHead::OnLoadData()
{
    OnMatchList();
    // False reads the texts without building the dialogs of the set again, this one among them.
    if (m_pDoc)
        ImportEegFolder(*m_pDoc, false);
}
