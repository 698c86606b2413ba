// The Annotation page: its controls, the contour types and labels, the modes, the list of the
// document's contours and the buttons that act on them.
#include "annotation/ui/page_annotation.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "annotation/contour_measures.h"
#include "annotation/contour_pause.h"
#include "annotation/contour_type_profile.h"
#include "app/block_edit_shift.h"
#include "app/ui/active_panes.h"
#include "app/ui/click_modifiers.h"
#include "app/ui/layer_text_range.h"
#include "app/ui/links/align_playback_link.h"
#include "app/ui/links/fzero_link.h"
#include "app/ui/links/marker_link.h"
#include "app/ui/links/screen_image_link.h"
#include "app/ui/links/synthe_link.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "synthesis/resynthesis_service.h"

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

QColor ToQColor(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

COLORREF FromQColor(const QColor& c)
{
    return COLORREF(c.red()) | (COLORREF(c.green()) << 8) | (COLORREF(c.blue()) << 16);
}

// A list row's background: each component lightened two thirds of the way to white.
COLORREF Lightened(COLORREF c)
{
    COLORREF out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int v = int((c >> shift) & 0xFF);
        out |= COLORREF(std::min(255, v + 2 * (255 - v) / 3)) << shift;
    }
    return out;
}

QString ListTime(uint32_t sample, uint32_t rate)
{
    const uint64_t ms = rate ? uint64_t(sample) * 1000 / rate : 0;
    return QString::asprintf("%u.%.03u s", unsigned(ms / 1000), unsigned(ms % 1000));
}

CPageAnnotation::SynthePlayerFn& SynthePlayer()
{
    static CPageAnnotation::SynthePlayerFn player;
    return player;
}

CPageAnnotation::ColorChooserFn& ColorChooser()
{
    static CPageAnnotation::ColorChooserFn chooser;
    return chooser;
}

} // namespace

void PlayContoursResynthesized(CQuavelonDoc& doc, const std::vector<SEGMENTITEM>& targets)
{
    // The Synthesis page's Synthe, with that page's speed, method and Fo range, plays the contours
    // as targets together with its own parameter segments.
    if (ISynthePageLink* synthe = Link<ISynthePageLink>()) {
        synthe->PlaySynthesized(doc, targets);
        return;
    }
    if (doc.m_audio.m_nChannels >= 2) {
        qv::QvMessageBox(QStringLiteral("Cannot synthesize stereo signal!\n Please convert to mono...(Use the "
                                        "Transfer box reload command)"));
        return;
    }
    // The analysis pane's selection, or the range it shows, with the contours as Fo targets.
    ResynthesisRequest r;
    r.document = &doc;
    r.segments = &targets;
    // At the document's speed, by the Align page's time-scaling method, as every resynthesis plays.
    r.speedPercent = doc.m_audio.m_nSpeed;
    if (const IAlignPlaybackLink* align = Link<IAlignPlaybackLink>())
        r.method = RequestMethodOfAlignMethod(align->ResynthesisMethod());
    if (CQuavelonView* view = GetActiveAnalysisView(); view && view->GetDocument() == &doc) {
        int b = 0, e = 0;
        view->GetSelectionSamples(b, e);
        if (e > b) {
            r.begin = uint32_t(b);
            r.end = uint32_t(e);
        } else {
            view->GetDisplayRange(r.begin, r.end);
        }
    } else {
        r.end = doc.m_audio.m_nValidFrames;
    }
    ResynthesisService().Play(r);
}

CPageAnnotation::CPageAnnotation(QWidget* parent)
    : CSetupPage(PAGE_ANNOTATION, QStringLiteral("Fo Annotation"), QStringLiteral("annotation"),
                 QStringLiteral("PageAnnotation"), parent)
{
    ::SetContourLabels(m_contourTypes, false);
    ::SetDefaultContourColors(m_contourTypes);
    // The colours, widths and names the user kept: read once, as the program starts, so that a
    // colour chosen since is not taken back when another window or sound is opened.
    ReadContourTypeProfile(m_contourTypes);
    m_nEuhDuration = std::clamp(
        qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("EuhDuration"), 250), 200, 500);
    m_nStructureLanguage =
        std::clamp(qv::Profile::GetInt(QStringLiteral("Langue"), QStringLiteral("PSLangue"), 0), 0, 5);
    m_bProsodicPanel = qv::Profile::GetInt(QStringLiteral("Annotation"), QStringLiteral("All"), 0) ? 1 : 0;
    // The ToBI labels in use when the program last closed.
    m_bToBI = qv::Profile::GetInt(QStringLiteral("Contour"), QStringLiteral("TobiOn"), 0) ? 1 : 0;
    // The undo of a sound edit puts the contours back as they were before the edit. A contour begun
    // with B since the edit is not among them: it is closed with the undo, so that the pointer and N
    // do not go on moving or retyping the last contour the undo brought back.
    CBlockEditFollowers::Add(this, [this](CAudioBuffer& audio, const CBlockEditShift&) -> CBlockEditFollowers::Undo {
        const auto openOn = [this](const CAudioBuffer* a) {
            const CQuavelonDoc* doc = m_pOpenContourView ? m_pOpenContourView->GetDocument() : nullptr;
            return doc && &doc->m_audio == a && m_pOpenContourView->Creating;
        };
        if (openOn(&audio))
            return {};
        QPointer<CPageAnnotation> page(this);
        const CAudioBuffer* a = &audio;
        return [page, a, openOn] {
            if (page && openOn(a))
                page->CloseOpenContour(*page->m_pOpenContourView);
        };
    });
}

CPageAnnotation::~CPageAnnotation()
{
    CBlockEditFollowers::Remove(this);
}

CPageAnnotation::SynthePlayerFn CPageAnnotation::SetSynthePlayer(SynthePlayerFn player)
{
    return std::exchange(SynthePlayer(), std::move(player));
}

// ---------------------------------------------------------------------------------------------
// Controls

void CPageAnnotation::OnInitDialog()
{
    m_nEditMode = m_nSavedEditMode = 2;
    m_bAutoAssign = 1;
    m_roles = OwnRoles();
    BuildControls();
    ShowContoursInList();
}

void CPageAnnotation::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);

    // The twelve types: a push-like button with the current label beside a colour swatch.
    auto* typesBox = new QGroupBox(QStringLiteral("Contours"), this);
    auto* grid = new QGridLayout(typesBox);
    grid->setSpacing(2);
    auto* typeGroup = new QButtonGroup(this);
    typeGroup->setExclusive(false);
    for (int i = 0; i < kContourTypeCount; ++i) {
        const CONTOURTYPEINFO& info = kContourTypeInfo[size_t(i)];
        auto* button = Named(new QPushButton(typesBox), info.button,
                             QStringLiteral("Select contour (Control key for color selection)"));
        button->setCheckable(true);
        auto* swatch = Named(new QLabel(typesBox), info.swatch);
        swatch->setFixedSize(18, 18);
        swatch->setAutoFillBackground(true);
        m_typeButtons[size_t(i)] = button;
        m_swatches[size_t(i)] = swatch;
        grid->addWidget(button, i / 3, (i % 3) * 2);
        grid->addWidget(swatch, i / 3, (i % 3) * 2 + 1);
        new CClickModifiers(button);
        connect(button, &QPushButton::clicked, this, [this, i, button] {
            OnContourTypeButton(i, (CClickModifiers::Of(button) & Qt::ControlModifier) != 0);
        });
    }
    layout->addWidget(typesBox);

    auto* modes = new QHBoxLayout;
    m_create = Named(new QPushButton(QStringLiteral("Create"), this), IDC_CREATE,
                     QStringLiteral("Create selected contour"));
    m_edit =
        Named(new QPushButton(QStringLiteral("Edit"), this), IDC_EDIT, QStringLiteral("Edit contour mode"));
    m_create->setCheckable(true);
    m_edit->setCheckable(true);
    auto* del = Named(new QPushButton(QStringLiteral("Delete"), this), IDC_DELETE,
                      QStringLiteral("Delete all contours on screen"));
    auto* delAll = Named(new QPushButton(QStringLiteral("Del all"), this), IDC_DELETE_ALL);
    delAll->hide();
    auto* undo =
        Named(new QPushButton(QStringLiteral("Undo"), this), IDC_UNDO, QStringLiteral("Undo last change"));
    m_auto = Named(new QPushButton(QStringLiteral("Auto"), this), IDC_AUTO,
                   QStringLiteral("Select automatic contour assignment"));
    m_auto->setCheckable(true);
    m_auto->setChecked(m_bAutoAssign != 0);
    auto* excel = Named(new QPushButton(QStringLiteral("Excel"), this), IDC_EXCEL,
                        QStringLiteral("Transfer data in Excel"));
    m_batchMode = Named(new QCheckBox(QStringLiteral("Batch"), this), IDC_BATCH_MODE,
                        QStringLiteral("Select batch mode for Excel"));
    connect(m_batchMode, &QCheckBox::toggled, this, [this](bool on) { m_bBatch = on ? 1 : 0; });
    auto* batch = Named(new QPushButton(QStringLiteral("B"), this), IDC_BATCH,
                        QStringLiteral("Build batch contour generation"));
    batch->setMaximumWidth(32);
    for (QWidget* w :
         {static_cast<QWidget*>(m_create), static_cast<QWidget*>(m_edit), static_cast<QWidget*>(del),
          static_cast<QWidget*>(undo), static_cast<QWidget*>(m_auto)})
        modes->addWidget(w);
    // The exports on a row of their own, so that the mode buttons keep their captions.
    auto* exports = new QHBoxLayout;
    exports->addWidget(excel);
    exports->addWidget(m_batchMode);
    exports->addWidget(batch);
    exports->addStretch(1);
    connect(excel, &QPushButton::clicked, this, [this] { ExportContourTable(); });
    connect(batch, &QPushButton::clicked, this, [this] { GenerateContourTrainingData(); });
    layout->addLayout(modes);
    layout->addLayout(exports);
    connect(m_create, &QPushButton::clicked, this, [this] { OnCreate(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { OnEdit(); });
    // Shift is read from the click itself: a Shift click removes every contour.
    new CClickModifiers(del);
    connect(del, &QPushButton::clicked, this,
            [this, del] { OnDeleteOnScreen(CClickModifiers::Of(del) & Qt::ShiftModifier); });
    connect(delAll, &QPushButton::clicked, this, [this] { OnDeleteAll(); });
    connect(undo, &QPushButton::clicked, this, [this] { OnUndo(); });
    connect(m_auto, &QPushButton::clicked, this, [this] { OnAuto(); });

    auto* fields = new QGridLayout;
    m_name = Named(new QLineEdit(QStringLiteral("0"), this), IDC_NAME,
                   QStringLiteral("Selected contour assigned name"));
    m_name->setMaxLength(32);
    m_legend = Named(new QLineEdit(this), IDC_LEGEND, QStringLiteral("Selected contour reference"));
    m_legend->setReadOnly(true);
    m_readout = Named(new QLineEdit(this), IDC_READOUT);
    m_readout->setReadOnly(true);
    m_level = Named(new QLineEdit(this), IDC_LEVEL, QStringLiteral("Preview"));
    m_level->setReadOnly(true);
    m_thickness = Named(new QSpinBox(this), IDC_THICKNESS, QStringLiteral("Select contour thickness"));
    m_thickness->setRange(1, 25);
    m_glissando = Named(new QSpinBox(this), IDC_GLISSANDO, QStringLiteral("Select glissando threshold"));
    m_glissando->setRange(5, 50);
    m_euh = Named(new QSpinBox(this), IDC_EUH, QStringLiteral("Select euh duration"));
    m_euh->setRange(200, 500);
    fields->addWidget(new QLabel(QStringLiteral("Name"), this), 0, 0);
    fields->addWidget(m_name, 0, 1, 1, 3);
    // The contour's reference ("Terminal Declarative") and the read-out (name, duration and
    // glissando over its threshold) each take the whole width, so that they are read in full in the
    // setup bar; the level beside the euh field below.
    fields->addWidget(m_legend, 1, 0, 1, 4);
    fields->addWidget(m_readout, 2, 0, 1, 4);
    fields->addWidget(new QLabel(QStringLiteral("Width"), this), 3, 0);
    fields->addWidget(m_thickness, 3, 1);
    fields->addWidget(new QLabel(QStringLiteral("Glissando"), this), 3, 2);
    fields->addWidget(m_glissando, 3, 3);
    fields->addWidget(new QLabel(QStringLiteral("Euh [ms]"), this), 4, 0);
    fields->addWidget(m_euh, 4, 1);
    fields->addWidget(m_level, 4, 2, 1, 2);
    layout->addLayout(fields);
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& t) { OnChangeContourName(t); });
    connect(m_thickness, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_bLoading || !IsContourType(m_nCurrentType))
            return;
        m_contourTypes.SegmentContourWidth[size_t(m_nCurrentType - SEGMENT_CONTOUR0)] = v;
        m_nCurrentWidth = v;
    });
    connect(m_glissando, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_bLoading)
            return;
        if (IMarkerPageLink* marker = Link<IMarkerPageLink>())
            marker->GlissandoConstant() = v;
        ReclassifyAllContours();
        ShowContoursInList();
    });
    connect(m_euh, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_bLoading)
            m_nEuhDuration = v;
    });

    auto* boxes = new QHBoxLayout;
    m_spec = Named(new QCheckBox(QStringLiteral("Spec"), this), IDC_SPEC,
                   QStringLiteral("Use spectro intensity value"));
    m_tobi =
        Named(new QCheckBox(QStringLiteral("ToBI"), this), IDC_TOBI, QStringLiteral("Use ToBI notation"));
    m_sync = Named(new QCheckBox(QStringLiteral("Sync segment"), this), IDC_SYNC,
                   QStringLiteral("Synchronize layer segment boudaries"));
    auto* synthe = Named(new QPushButton(QStringLiteral("Synthe"), this), IDC_SYNTHE,
                         QStringLiteral("Playback with contour defined morphing"));
    boxes->addWidget(m_spec);
    boxes->addWidget(m_tobi);
    boxes->addWidget(m_sync);
    boxes->addStretch(1);
    // The three buttons on a row of their own: beside the boxes they need more than the setup bar.
    auto* pictures = new QHBoxLayout;
    pictures->addWidget(synthe);
    m_spectroButton = Named(new QPushButton(QStringLiteral("Spectro"), this), 2247,
                            QStringLiteral("Display underlying narrow band spectrogram (Control key down for 2nd "
                                           "harmonic scale)"));
    m_spectroButton->setCheckable(true);
    pictures->addWidget(m_spectroButton);
    connect(m_spectroButton, &QPushButton::clicked, this,
            [this] { OnSpectro(QApplication::keyboardModifiers() & Qt::ControlModifier); });
    layout->addLayout(boxes);
    layout->addLayout(pictures);
    connect(m_spec, &QCheckBox::toggled, this, [this](bool on) { m_bSpectroIntensity = on; });
    connect(m_tobi, &QCheckBox::clicked, this, [this](bool on) { OnToBI(on); });
    connect(m_sync, &QCheckBox::toggled, this, [this](bool on) {
        if (CWaveView* layers = GetActiveLayerView(); layers && !m_bLoading)
            layers->m_bSyncSegments = on;
    });
    connect(synthe, &QPushButton::clicked, this, [this] { OnSynthe(); });
    // "Image": the pane's picture, with the sound and data file of the shown range (Ctrl: asks the name).
    auto* image = Named(new QPushButton(QStringLiteral("Image"), this), 2248,
                        QStringLiteral("Save screen image and corresponding wav and qv2 data"));
    pictures->addWidget(image);
    connect(image, &QPushButton::clicked, this, [] {
        if (IScreenImageLink* link = Link<IScreenImageLink>())
            link->SaveShownRangeImage(QApplication::keyboardModifiers() & Qt::ControlModifier);
    });

    auto* annotate = new QHBoxLayout;
    m_layerBox = Named(new QComboBox(this), IDC_LAYER, QStringLiteral("Select layer for contour annotation"));
    auto* annotateButton = Named(new QPushButton(QStringLiteral("Annotate"), this), IDC_ANNOTATE,
                                 QStringLiteral("Annotate contour in layer"));
    m_language =
        Named(new QComboBox(this), IDC_LANGUAGE, QStringLiteral("Select prosodic structure language"));
    m_language->addItems({QStringLiteral("User"), QStringLiteral("Dutch"), QStringLiteral("English"),
                          QStringLiteral("French"), QStringLiteral("Italian"), QStringLiteral("Korean")});
    annotate->addWidget(m_layerBox);
    annotate->addWidget(annotateButton);
    annotate->addWidget(m_language);
    layout->addLayout(annotate);
    BuildStructureControls(layout);
    connect(m_layerBox, &QComboBox::activated, this, [this](int i) { m_nLayerChoice = i; });
    connect(annotateButton, &QPushButton::clicked, this, [this] { OnAnnotate(); });
    connect(m_language, &QComboBox::activated, this, [this](int i) { OnSelectRuleLanguage(i); });

    m_list = Named(new QTableWidget(this), IDC_LIST);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->verticalHeader()->hide();
    m_list->setMinimumHeight(160);
    layout->addWidget(m_list, 1);
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortContourList(column); });
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (m_bShowRules) {
            OnClickRuleRow(row);
            return;
        }
        CQuavelonDoc* doc = GetActiveQuavelonDoc();
        CWaveView* layers = GetActiveLayerView();
        if (!doc || !layers || !m_list->item(row, 1) || !m_list->item(row, 2))
            return;
        // The layer pane shows the row's time span.
        const double s0 = m_list->item(row, 1)->text().section(u' ', 0, 0).toDouble();
        const double s1 = m_list->item(row, 2)->text().section(u' ', 0, 0).toDouble();
        layers->GoToListEntryModel(s0, s1);
        layers->update();
        if (CQuavelonView* view = GetActiveAnalysisView())
            view->update();
    });

    for (int i = 0; i < kContourTypeCount; ++i)
        RepaintSwatch(i);
    // The type buttons show the names read from the profile; the label set (own or ToBI) replaces
    // them when the page is entered, so a session that never enters the page keeps them.
    for (int i = 0; i < kContourTypeCount; ++i)
        if (m_typeButtons[size_t(i)])
            m_typeButtons[size_t(i)]->setText(m_contourTypes.ContourName[size_t(i)]);
    OnAuto();
}

void CPageAnnotation::RepaintSwatch(int index)
{
    if (index < 0 || index >= kContourTypeCount || !m_swatches[size_t(index)])
        return;
    QPalette p = m_swatches[size_t(index)]->palette();
    p.setColor(QPalette::Window, ToQColor(m_contourTypes.SegmentContourColor[size_t(index)]));
    m_swatches[size_t(index)]->setPalette(p);
    m_swatches[size_t(index)]->update();
}

bool CPageAnnotation::DoDataExchange(bool save)
{
    CQuavelonView* view = GetActiveAnalysisView();
    CWaveView* layers = GetActiveLayerView();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!view || !layers || !doc)
        return true;
    if (save) {
        KeepOpenContour();
        m_nSavedEditMode = m_nEditMode;
        m_bContourEditing = 0;
        ShowCreationStep(nullptr);
        return true;
    }
    m_bLoading = true;
    m_sync->setChecked(layers->m_bSyncSegments != 0);
    m_nContourThickness = std::clamp(m_nContourThickness, 1, 25);
    // The layer box lists the short names of the rows shown, from the first shown layer on.
    m_layerBox->clear();
    for (int row = 0; row < std::max(1, layers->ShownRows()); ++row) {
        const int layer = layers->m_nFirstShownLayer + row;
        if (layer < CLayerPaneModel::LAYER_COUNT)
            m_layerBox->addItem(layers->m_layerShortNames[size_t(layer)]);
    }
    m_layerBox->setCurrentIndex(std::clamp(m_nLayerChoice, 0, std::max(0, m_layerBox->count() - 1)));
    m_nEditMode = m_nSavedEditMode;
    m_auto->setChecked(m_bAutoAssign != 0);
    m_spec->setChecked(m_bSpectroIntensity != 0);
    m_batchMode->setChecked(m_bBatch != 0);
    m_structureOutside->setChecked(m_bStructureOutside != 0);
    m_structureInside->setChecked(m_bStructureInside != 0);
    m_nStructureWidth = std::clamp(m_nStructureWidth, 1, 18);
    {
        const QSignalBlocker block(m_structureThickness);
        m_structureThickness->setValue(m_nStructureWidth);
    }
    RepaintStructureSwatches();
    m_tobi->setChecked(m_bToBI != 0);
    m_spectroButton->setChecked(m_bNarrowBandShown != 0);
    m_create->setChecked(m_nEditMode == 1);
    m_edit->setChecked(m_nEditMode == 2);
    m_glissando->setValue(std::clamp(GlissandoConstant(), 5, 50));
    m_nEuhDuration = std::clamp(m_nEuhDuration, 200, 500);
    m_euh->setValue(m_nEuhDuration);
    m_language->setItemText(0, m_strRuleSetName);
    m_language->setCurrentIndex(std::clamp(m_nStructureLanguage, 0, 5));
    m_bLoading = false;
    // The swatches show the types' colours as they are now (a data file or the colour page may have
    // changed them while the page was away).
    for (int i = 0; i < kContourTypeCount; ++i)
        RepaintSwatch(i);
    SetContourLabels();
    // The current type again (as the page's paint does), so new contours get its colour and label.
    SelectContourType(m_nCurrentType, false);
    // The document's Fo settings records are refreshed from the sound's parameters as the Fo pages
    // refresh them (the whole sound's record only with the Fo page's "All" and without Ctrl); without
    // an Fo page the current-range record alone.
    if (IFzeroPageLink* fzero = Link<IFzeroPageLink>())
        fzero->RefreshSettingsRecords(*doc);
    else
        doc->m_audio.GetAnalysisParams(doc->m_audio.m_currentSettings);
    // The text window selects the text of the range the layer pane shows, and the layers are kept
    // for undo.
    SelectTextOfRange(*layers, int(std::min<uint32_t>(layers->m_nShownBegin, INT32_MAX)),
                      int(std::min<uint32_t>(layers->m_nShownEnd, INT32_MAX)));
    layers->SaveLayersForUndo();
    ChainContourLevels();
    ShowContoursInList();
    m_bContourEditing = 1;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Types and labels

void CPageAnnotation::SetContourLabels()
{
    ::SetContourLabels(m_contourTypes, m_bToBI != 0);
    for (int i = 0; i < kContourTypeCount; ++i)
        if (m_typeButtons[size_t(i)])
            m_typeButtons[size_t(i)]->setText(m_contourTypes.ContourName[size_t(i)]);
    m_roles = RolesFromLabels(m_contourTypes);
    OnAuto();
}

void CPageAnnotation::SetDefaultContourColors()
{
    ::SetDefaultContourColors(m_contourTypes);
    for (int i = 0; i < kContourTypeCount; ++i)
        RepaintSwatch(i);
}

int CPageAnnotation::GlissandoConstant() const
{
    // The Highlight page's constant K; one it has not set yet (0) reads as the usual 16.
    IMarkerPageLink* marker = Link<IMarkerPageLink>();
    return marker && marker->GlissandoConstant() > 0 ? marker->GlissandoConstant() : 16;
}

uint32_t CPageAnnotation::Rate() const
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    return doc && doc->m_audio.m_nSampleRate ? doc->m_audio.m_nSampleRate : 22050;
}

ContourClassifier CPageAnnotation::Classifier(CQuavelonDoc* doc) const
{
    ContourClassifier c;
    c.types = &m_contourTypes;
    c.roles = m_roles;
    c.autoAssign = m_bAutoAssign != 0;
    c.euhDurationMs = m_nEuhDuration;
    c.structureLanguage = m_nStructureLanguage;
    c.glissandoConstant = GlissandoConstant();
    if (doc) {
        c.rate = doc->m_audio.m_nSampleRate ? doc->m_audio.m_nSampleRate : 22050;
        c.nominalRate = doc->m_nNominalRate > 0 ? uint32_t(doc->m_nNominalRate) : 22050;
        CAudioBuffer* audio = &doc->m_audio;
        // The pause is quiet by the block threshold of the document's layer pane (the label
        // editor's slider).
        const CSplitFrame* frame = doc->OwnFrame();
        const CWaveView* layers = frame && frame->GetLayerView() ? frame->GetLayerView() : GetActiveLayerView();
        const unsigned threshold = layers ? layers->m_nBlockThreshold : kQuietThreshold;
        c.quietAfter = [audio, threshold](uint32_t position, uint32_t search, uint32_t window) -> uint32_t {
            return QuietWindowAfter(*audio, position, search, window, threshold);
        };
    }
    return c;
}

SEGMENTITEM CPageAnnotation::ClassifyContour(const SEGMENTITEM& item)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return item;
    return Classifier(doc).Classify(doc->m_audio.m_contours, item);
}

int CPageAnnotation::ReclassifyAllContours()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (doc) {
        // The document is modified only when a contour's type changed.
        const std::vector<SEGMENTITEM> before = doc->m_audio.m_contours;
        Classifier(doc).ReclassifyAll(doc->m_audio.m_contours);
        if (doc->m_audio.m_contours != before)
            doc->SetModifiedFlag();
    }
    // One repaint of the pane two seconds after the last reclassification.
    if (m_nTimerId)
        killTimer(m_nTimerId);
    m_nTimerId = startTimer(2000);
    return m_nTimerId;
}

void CPageAnnotation::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_nTimerId) {
        CSetupPage::timerEvent(event);
        return;
    }
    killTimer(m_nTimerId);
    m_nTimerId = 0;
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
}

void CPageAnnotation::EnableAutoAssignment()
{
    CSplitFrame* split = GetActiveSplitFrame();
    if (split && split->m_nPrimate)
        return;
    if (m_auto)
        m_auto->setChecked(true);
    OnAuto();
}

void CPageAnnotation::OnAuto()
{
    CSplitFrame* split = GetActiveSplitFrame();
    if (split && split->m_nPrimate)
        return;
    if (m_auto)
        m_bAutoAssign = m_auto->isChecked() ? 1 : 0;
    for (QPushButton* b : m_typeButtons)
        if (b)
            b->setChecked(false);
}

std::optional<COLORREF> CPageAnnotation::ChooseColor(COLORREF initial)
{
    if (ColorChooser())
        return ColorChooser()(initial);
    const QColor chosen = QColorDialog::getColor(ToQColor(initial), this);
    if (!chosen.isValid())
        return std::nullopt;
    return FromQColor(chosen);
}

CPageAnnotation::ColorChooserFn CPageAnnotation::SetColorChooser(ColorChooserFn chooser)
{
    return std::exchange(ColorChooser(), std::move(chooser));
}

void CPageAnnotation::SelectContourType(int type, bool colourDialog)
{
    if (!IsContourType(type))
        return;
    const size_t i = size_t(type - SEGMENT_CONTOUR0);
    m_nCurrentType = type;
    if (colourDialog)
        if (const std::optional<COLORREF> chosen = ChooseColor(m_contourTypes.SegmentContourColor[i]))
            m_contourTypes.SegmentContourColor[i] = *chosen;
    RepaintSwatch(int(i));
    m_crCurrentColor = m_contourTypes.SegmentContourColor[i];
    m_nCurrentWidth = m_contourTypes.SegmentContourWidth[i];
    m_strCurrentLabel = m_contourTypes.ContourName[i];
    m_strCurrentLegend = QString::fromUtf16(kContourTypeInfo[i].legend);
    if (m_thickness) {
        m_bLoading = true;
        m_thickness->setValue(std::clamp(m_nCurrentWidth, 1, 25));
        m_bLoading = false;
    }
    if (m_name)
        m_name->setText(m_strCurrentLabel);
    if (m_legend)
        m_legend->setText(m_strCurrentLegend);
    m_bContourEditing = 1;
}

void CPageAnnotation::OnContourTypeButton(int index, bool ctrl)
{
    if (index < 0 || index >= kContourTypeCount)
        return;
    for (int k = 0; k < kContourTypeCount; ++k)
        if (m_typeButtons[size_t(k)])
            m_typeButtons[size_t(k)]->setChecked(k == index);
    SelectContourType(SEGMENT_CONTOUR0 + index, ctrl);
    m_bAutoAssign = 0;
    if (m_auto)
        m_auto->setChecked(false);
}

void CPageAnnotation::OnChangeContourName(const QString& text)
{
    const QString label = text.left(4);
    if (label.isEmpty() || !IsContourType(m_nCurrentType))
        return;
    const size_t i = size_t(m_nCurrentType - SEGMENT_CONTOUR0);
    m_contourTypes.ContourName[i] = label;
    m_strCurrentLabel = label;
    if (m_typeButtons[i])
        m_typeButtons[i]->setText(label);
}

// ---------------------------------------------------------------------------------------------
// Modes and buttons

void CPageAnnotation::ResetEditMode()
{
    m_nEditMode = 2;
    if (m_create)
        m_create->setChecked(false);
    if (m_edit)
        m_edit->setChecked(false);
    ShowCreationStep(GetActiveAnalysisView());
}

void CPageAnnotation::OnCreate()
{
    ResetEditMode();
    m_nEditMode = 1;
    if (m_create)
        m_create->setChecked(true);
    m_bContourEditing = 1;
    ShowCreationStep(GetActiveAnalysisView());
}

void CPageAnnotation::OnEdit()
{
    ResetEditMode();
    m_nEditMode = 2;
    if (m_edit)
        m_edit->setChecked(true);
    m_bContourEditing = 1;
    ShowCreationStep(GetActiveAnalysisView());
}

void CPageAnnotation::ContoursChanged(CQuavelonDoc* doc, CQuavelonView* view, bool modified)
{
    if (doc && modified)
        doc->SetModifiedFlag();
    ShowContoursInList();
    if (view)
        view->update();
}

void CPageAnnotation::OnDeleteOnScreen(bool shift)
{
    ResetEditMode();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    if (!doc)
        return;
    CAudioBuffer& audio = doc->m_audio;
    uint32_t b = 0, e = 0;
    if (!shift)
        audio.GetViewSelection(b, e);
    // Every removal takes the undo copy and marks the document; the list is refilled from the
    // array, so it shows every contour that is left.
    RemoveContours(audio.m_contours, b, e, shift, &audio.m_contourUndo) > 0
        ? ContoursChanged(doc, view)
        : ContoursChanged(doc, view, false);
    if (!shift) {
        m_nEditMode = 3;
        m_bContourEditing = 1;
    }
}

void CPageAnnotation::OnDeleteAll()
{
    OnDeleteOnScreen(true);
}

void CPageAnnotation::OnToBI(bool on)
{
    m_bToBI = on ? 1 : 0;
    SetContourLabels();
    ShowContoursInList();
    m_bShowRules = 0;
    // ToBI labels stand without the prosodic structure; the own labels show it outside and inside
    // the block again.
    m_bStructureOutside = m_bStructureInside = m_bToBI ? 0 : 1;
    if (m_structureOutside)
        m_structureOutside->setChecked(m_bStructureOutside != 0);
    if (m_structureInside)
        m_structureInside->setChecked(m_bStructureInside != 0);
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->update();
}

void CPageAnnotation::OnSynthe()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    // The contours are played as absolute Fo targets. The player gets a retyped copy of its own: the
    // playback pumps events, and a contour the user deletes, moves or retypes meanwhile stays so;
    // the live array and the user's undo copy never hold the retyped items.
    std::vector<SEGMENTITEM> targets = doc->m_audio.m_contours;
    for (SEGMENTITEM& s : targets)
        if (IsContourType(s.Type))
            s.Type = SEGMENT_FZERO;
    if (SynthePlayer())
        SynthePlayer()(*doc, targets);
}

void CPageAnnotation::OnAnnotate()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* layers = GetActiveLayerView();
    if (!doc || !layers)
        return;
    const int layer = m_nLayerChoice + layers->m_nFirstShownLayer;
    if (layer < 0 || layer >= CLayerPaneModel::LAYER_COUNT)
        return;
    AnnotateContourLayer(doc->m_audio.LayerTables[layer], layers->m_layerNames[size_t(layer)], layer,
                         doc->m_audio.m_contours, m_contourTypes, Rate());
    doc->SetModifiedFlag();
    layers->RefreshLayerLists();
}

// ---------------------------------------------------------------------------------------------
// The list

void CPageAnnotation::SetContourListRow(int row, const SEGMENTITEM& item, bool update, bool highlight)
{
    if (!m_list || item.Type <= 9)
        return;
    const uint32_t rate = Rate();
    const bool spectro = item.SpectroIntensity != 0;
    const COLORREF light = Lightened(item.Color);
    const COLORREF back = highlight ? (~light & 0xFFFFFFu) : light;
    const COLORREF text = highlight ? 0xFFFFFFu : 0u;
    const QString cells[COLUMN_COUNT] = {
        item.Name,
        ListTime(uint32_t(item.StartSampleIndex), rate),
        ListTime(uint32_t(item.EndSampleIndex), rate),
        QStringLiteral("%1 Hz").arg(uint32_t(item.StartValue)),
        QStringLiteral("%1 Hz").arg(uint32_t(item.EndValue)),
        ContourLevelText(item.StartIntensity, spectro),
        ContourLevelText(item.EndIntensity, spectro),
        ContourReadout(item, rate, GlissandoConstant()),
        QString(),
        QString::number(back),
        QString::number(text),
    };
    if (!update) {
        row = std::clamp(row, 0, m_list->rowCount());
        m_list->insertRow(row);
    }
    if (row < 0 || row >= m_list->rowCount())
        return;
    for (int c = 0; c < COLUMN_COUNT; ++c) {
        auto* cell = new QTableWidgetItem(cells[c].left(15));
        cell->setTextAlignment(Qt::AlignCenter);
        cell->setBackground(ToQColor(back));
        cell->setForeground(ToQColor(text));
        m_list->setItem(row, c, cell);
    }
    m_list->scrollToItem(m_list->item(row, 0));
    m_nLastListRow = row;
}

void CPageAnnotation::ShowContourRows(int a, int b)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    const auto& items = doc->m_audio.m_contours;
    for (int k : {a, b}) {
        if (!ValidContourIndex(items, k))
            continue;
        // A sorted list shows the contour on another row, which keeps its contour's index.
        const int row = RowOfContour(k);
        const QVariant key = m_list && m_list->item(row, 0) ? m_list->item(row, 0)->data(Qt::UserRole) : QVariant();
        SetContourListRow(row, items[size_t(k)], true, true);
        if (key.isValid() && m_list->item(row, 0))
            m_list->item(row, 0)->setData(Qt::UserRole, key);
    }
}

int CPageAnnotation::FindFirstVisibleContour() const
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    if (!doc || !view)
        return 0;
    uint32_t first = 0, last = 0;
    view->GetDisplayRange(first, last);
    const auto& items = doc->m_audio.m_contours;
    for (size_t i = 0; i < items.size(); ++i)
        if (IsContourType(items[i].Type) && uint32_t(items[i].StartSampleIndex) > first &&
            uint32_t(items[i].EndSampleIndex) < last)
            return int(i);
    return 0;
}

void CPageAnnotation::ShowContoursInList()
{
    if (!m_list)
        return;
    m_list->clear();
    m_list->setRowCount(0);
    m_list->setColumnCount(COLUMN_COUNT);
    m_list->setHorizontalHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Start"), QStringLiteral("End"), QStringLiteral("V1"),
         QStringLiteral("V2"), QStringLiteral("I1"), QStringLiteral("I2"), QStringLiteral("Glissando"),
         QStringLiteral("Reserved"), QStringLiteral("Color"), QStringLiteral("Reserved")});
    m_bShowRules = 0;
    if (m_showRules)
        m_showRules->setChecked(false);
    ShowRuleControls(0);
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    auto& items = doc->m_audio.m_contours;
    SortContoursByStart(items);
    for (const SEGMENTITEM& s : items)
        SetContourListRow(m_list->rowCount(), s, false, false);
    const int first = FindFirstVisibleContour();
    if (first < m_list->rowCount() && m_list->item(first, 0))
        m_list->scrollToItem(m_list->item(first, 0));
}

void CPageAnnotation::ClearContours(CQuavelonDoc& doc)
{
    std::vector<SEGMENTITEM>& contours = doc.m_audio.m_contours;
    if (!contours.empty()) {
        doc.m_audio.m_contourUndo = contours;
        contours.clear();
        doc.SetModifiedFlag();
        if (CQuavelonView* view = doc.AnalysisView())
            view->update();
    }
    // The list shows the document in front; another document's list is refilled when it comes to front.
    if (m_list && GetActiveQuavelonDoc() == &doc)
        m_list->setRowCount(0);
    ShowContoursInList();
}

void CPageAnnotation::ShowSegmentSync(bool on)
{
    if (m_sync) {
        m_bLoading = true;
        m_sync->setChecked(on);
        m_bLoading = false;
    }
}
