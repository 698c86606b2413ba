/*
 * Builds the Statistics page, keeps its settings in members that the controls write, and refreshes
 * its readouts from the document in front. The constructor bounds the profile values before it
 * builds the controls, which start from those members. Many controls carry an object name made
 * from a numeric id, by which later code finds them. A user's click changes a member through a
 * signal, whereas code that moves a radio must set the member itself. OnModeChosen keeps mode,
 * scope and enabled controls consistent, and DoDataExchange applies it again when the page is
 * loaded.
 */
#include "statistics/ui/page_statistics.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/ui/scroll_page.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/annotation_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/show_controls.h"
#include "app/ui/wave_view.h"
#include "corpus/text_conversions.h"
#include "platform/profile.h"
#include "statistics/measurement_sampling.h"
#include "statistics/ui/page_statistics_stress.h"

namespace {

// Gives a widget the name by which Control() and ClearResultFields() look it up, so id 1343
// becomes "IDC_1343". The widget comes back with its own type, which lets creation and naming
// share one expression.
template <class W> W* Named(W* widget, int id)
{
    widget->setObjectName(QStringLiteral("IDC_%1").arg(id));
    return widget;
}

} // namespace

CPageStatistics::CPageStatistics(QWidget* parent)
    : CSetupPage(PAGE_STATISTICS, QStringLiteral("Statistics"), QStringLiteral("statistics"),
                 QStringLiteral(""), parent)
{
    // The profile values, bounded to what their controls take.
    const QString s = QStringLiteral("Statistics");
    // Any nonzero profile value counts as shown and is stored as 1.
    m_bShowScope = qv::Profile::GetInt(s, QStringLiteral("Scope"), 0) ? 1 : 0;
    m_bShowSelect = qv::Profile::GetInt(s, QStringLiteral("Select"), 0) ? 1 : 0;
    m_bShowMode = qv::Profile::GetInt(s, QStringLiteral("Mode"), 0) ? 1 : 0;
    m_bShowSaveSample = qv::Profile::GetInt(s, QStringLiteral("SaveSample"), 0) ? 1 : 0;
    m_bShowStress = qv::Profile::GetInt(s, QStringLiteral("Stress"), 0) ? 1 : 0;
    m_nMsSampling = std::clamp(qv::Profile::GetInt(s, QStringLiteral("MsSampling"), 20), 5, 1000);
    // Layer numbers are kept within 0..95 because they serve as indexes into the layer tables, as
    // in UpdateSpeechRate().
    m_nApiLayer = std::clamp(qv::Profile::GetInt(s, QStringLiteral("APILayer"), 0), 0, 95);
    m_nWordLayer = std::clamp(qv::Profile::GetInt(s, QStringLiteral("WordLayer"), 1), 0, 95);
    m_nCategoryLayer = std::clamp(qv::Profile::GetInt(s, QStringLiteral("CategoryLayer"), 2), 0, 95);
    m_nTextLayer = std::clamp(qv::Profile::GetInt(s, QStringLiteral("TextLayer"), 0), 0, 95);
    // The window sizes and band-pass limits of the automatic segmentation, within their trackbars'
    // ranges, the upper limit first so that the lower one keeps its 1000 Hz below it.
    m_nSourceLogNbPoint = std::clamp(qv::Profile::GetInt(s, QStringLiteral("SourceLogBandPassNbPoint"), 8), 5, 14);
    m_nTargetLogNbPoint = std::clamp(qv::Profile::GetInt(s, QStringLiteral("TargetLogBandPassNbPoint"), 8), 5, 14);
    // The profile holds the base-2 logarithm, so a window is a power of two: 8 gives 256 points,
    // and the limits 5 and 14 give 32 and 16384.
    m_nSourceNbPoint = 1 << m_nSourceLogNbPoint;
    m_nTargetNbPoint = 1 << m_nTargetLogNbPoint;
    // The upper limit may not pass half of either sample rate, nor 8000 Hz. With both rates at
    // 22050 the halves are 11025, so 8000 decides.
    const int top = int(std::min({m_nSourceRate / 2, m_nTargetRate / 2, 8000u}));
    // The floor of 1300 keeps the next clamp valid: even at 1300 the lower limit still has the
    // range 300..300, while a smaller value would put its maximum below its minimum.
    m_nBandPassMaxFreq = std::clamp(qv::Profile::GetInt(s, QStringLiteral("BandPassMaxFreq"), 8000), 1300, top);
    m_nBandPassMinFreq =
        std::clamp(qv::Profile::GetInt(s, QStringLiteral("BandPassMinFreq"), 500), 300, m_nBandPassMaxFreq - 1000);
    // Comes last because the controls take their first values, and the groups their folded state,
    // from the members set above.
    BuildControls();
}

CPageStatistics::~CPageStatistics() = default;

// Searches the page's descendants by object name and returns null when no widget has that id, so
// callers test the result.
QWidget* CPageStatistics::Control(int id) const
{
    return findChild<QWidget*>(QStringLiteral("IDC_%1").arg(id));
}

// Creates the controls from top to bottom, then checks the radios, folds the groups and applies
// the sampling mode. These last steps need the controls of the groups above them, so a new group
// belongs before them.
void CPageStatistics::BuildControls()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    KeepScrollAreaWideEnough(scroll);

    // A foldable group: a checkable box is its own toggle.
    auto group = [&](int id, const QString& title, int* shown) {
        auto* box = Named(new QGroupBox(title, body), id);
        box->setCheckable(true);
        column->addWidget(box);
        // The slot outlives this function, so it copies the box and the pointer to the flag. The
        // pointer stays valid because it points to a member of the page.
        connect(box, &QGroupBox::toggled, this, [this, box, shown](bool on) {
            *shown = on ? 1 : 0;
            ShowControlsInFrame(this, box, box, on, QIcon());
        });
        return box;
    };

    // Scope.
    QGroupBox* scope = group(IDC_GROUP_SCOPE, QStringLiteral("Scope"), &m_bShowScope);
    scope->setToolTip(QStringLiteral("Define scope of data"));
    auto* scopeGrid = new QGridLayout(scope);
    const char* scopeNames[6] = {"Block", "Screen", "Highlights", "All except highlights", "Layer", "All buffer"};
    const char* scopeTips[6] = {"Select block as scope",       "Select screen as scope",
                                "Select highlishted as scope", "Select not highlishted as scope",
                                "Select layer as scope",       "Select all buffer as scope"};
    auto* scopeGroup = new QButtonGroup(this);
    for (int i = 0; i < 6; ++i) {
        // Ids run on from IDC_SCOPE_BLOCK in the order of the names, and the button's number in
        // the group is the value stored in m_nScope. Reordering the names would change what a
        // scope number selects. Two radios share a row: number 3 goes to row 1, column 1.
        m_scopeRadios[i] = Named(new QRadioButton(QString::fromLatin1(scopeNames[i]), scope), IDC_SCOPE_BLOCK + i);
        m_scopeRadios[i]->setToolTip(QString::fromLatin1(scopeTips[i]));
        scopeGroup->addButton(m_scopeRadios[i], i);
        scopeGrid->addWidget(m_scopeRadios[i], i / 2, i % 2);
    }
    m_comboScopeLayer = Named(new QComboBox(scope), IDC_SCOPE_LAYER);
    m_comboScopeLayer->setToolTip(QStringLiteral("Select layer"));
    m_comboScopeLayer->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_comboScopeLayer->setMinimumContentsLength(6);
    scopeGrid->addWidget(m_comboScopeLayer, 3, 0, 1, 2);
    // idClicked is sent for a user's click and not for setChecked(), so code that checks a scope
    // radio has to store m_nScope too.
    connect(scopeGroup, &QButtonGroup::idClicked, this, [this](int id) { m_nScope = id; });
    // activated is sent only for a user's choice, so refilling the list leaves the stored layer as
    // it was.
    connect(m_comboScopeLayer, &QComboBox::activated, this, [this] {
        const int layer = LayerOfComboEntry(m_comboScopeLayer);
        if (layer >= 0)
            m_nScopeLayer = layer;
    });

    // Selection of data.
    QGroupBox* select = group(IDC_GROUP_SELECT, QStringLiteral("Selection"), &m_bShowSelect);
    select->setToolTip(QStringLiteral("Select data"));
    auto* selectGrid = new QGridLayout(select);
    struct Check {
        int id;
        const char* caption;
        const char* tip;
        int* member;
    } checks[] = {{IDC_FO_POSITIVE, "Fo >  0", "Select only non zero F0 values", &m_bFoPositive},
                  {IDC_INTENSITY, "Intensity", "Select intensity", &m_bIntensity},
                  {IDC_JITTER, "Jitter", "Select jitter", &m_bJitter},
                  {IDC_SHIMMER, "Shimmer", "Select shimmer", &m_bShimmer},
                  {IDC_PAUSE, "Pause", "Select pauses", &m_bPause},
                  {IDC_FORMANTS, "Formants", "Select formats", &m_bFormants}};
    int n = 0;
    for (const Check& c : checks) {
        auto* box = Named(new QCheckBox(QString::fromLatin1(c.caption), select), c.id);
        box->setToolTip(QString::fromLatin1(c.tip));
        box->setChecked(*c.member != 0);
        // Copies the pointer to the setting, since the table of checks is local and gone by the
        // time the box is toggled.
        int* member = c.member;
        connect(box, &QCheckBox::toggled, this, [member](bool on) { *member = on ? 1 : 0; });
        selectGrid->addWidget(box, n / 2, n % 2);
        ++n;
    }

    // Sampling mode.
    QGroupBox* mode = group(IDC_GROUP_MODE, QStringLiteral("Sampling mode"), &m_bShowMode);
    mode->setToolTip(QStringLiteral("Define sampling mode"));
    auto* modeGrid = new QGridLayout(mode);
    const char* modeNames[5] = {"Marker sampling", "Time sampling", "Samples in scope", "Period synchronized",
                                "Contours"};
    const char* modeTips[5] = {"Take samples at markers", "Select time sampling", "Select samples in scope",
                               "Select samples at pitch markers", "Select samples on pitch contours"};
    auto* modeGroup = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        // As with the scopes, the position in the names gives both the id, 1364 to 1368, and the
        // mode number passed to OnModeChosen().
        m_modeRadios[i] = Named(new QRadioButton(QString::fromLatin1(modeNames[i]), mode), IDC_MODE_MARKERS + i);
        m_modeRadios[i]->setToolTip(QString::fromLatin1(modeTips[i]));
        modeGroup->addButton(m_modeRadios[i], i);
        modeGrid->addWidget(m_modeRadios[i], i, 0);
    }
    connect(modeGroup, &QButtonGroup::idClicked, this, &CPageStatistics::OnModeChosen);
    m_editPeriod = new QSpinBox(mode);
    m_editPeriod->setObjectName(QStringLiteral("samplingPeriod"));
    // The range is set before the value: a spin box starts with 0..99 and would cut a stored
    // period of 500 ms to 99.
    m_editPeriod->setRange(5, 1000);
    m_editPeriod->setSuffix(QStringLiteral(" ms"));
    m_editPeriod->setValue(m_nMsSampling);
    m_editPeriod->setToolTip(QStringLiteral("Sampling period"));
    m_editPeriod->setMaximumWidth(90);
    modeGrid->addWidget(m_editPeriod, 1, 1);
    // Connected after setValue() because the slot updates m_labelScreen, which is created only in
    // the next group. A signal during the first setting of the value could reach a null label.
    connect(m_editPeriod, &QSpinBox::valueChanged, this, [this](int ms) {
        m_nMsSampling = ms;
        ShowSamplingScreenDuration();
    });
    m_editNbSamples = Named(new QSpinBox(mode), IDC_NB_SAMPLES);
    m_editNbSamples->setRange(2, 16);
    m_editNbSamples->setValue(m_nNbSamples);
    m_editNbSamples->setToolTip(QStringLiteral("Number of samples"));
    m_editNbSamples->setMaximumWidth(90);
    modeGrid->addWidget(m_editNbSamples, 2, 1);
    connect(m_editNbSamples, &QSpinBox::valueChanged, this, [this](int v) { m_nNbSamples = v; });

    // Transfer samples.
    QGroupBox* save = group(IDC_GROUP_SAVE, QStringLiteral("Transfer samples  (*.wav files)"), &m_bShowSaveSample);
    save->setToolTip(QStringLiteral("Save data"));
    auto* saveGrid = new QGridLayout(save);
    saveGrid->addWidget(new QLabel(QStringLiteral("Sampling screen duration:"), save), 0, 0, 1, 3);
    m_labelScreen = Named(new QLabel(save), IDC_SCREEN_DURATION);
    saveGrid->addWidget(m_labelScreen, 0, 3, 1, 2);
    m_editCount = Named(new QLineEdit(QStringLiteral("0"), save), IDC_SAMPLE_COUNT);
    m_editCount->setReadOnly(true);
    saveGrid->addWidget(m_editCount, 1, 0, 1, 5);
    saveGrid->addWidget(new QLabel(QStringLiteral("Escape key to abort"), save), 2, 0, 1, 5);
    saveGrid->addWidget(new QLabel(QStringLiteral("Contours"), save), 3, 1);
    saveGrid->addWidget(new QLabel(QStringLiteral("Excel"), save), 3, 2);
    saveGrid->addWidget(new QLabel(QStringLiteral("Text"), save), 3, 3);
    saveGrid->addWidget(new QLabel(QStringLiteral(".Pitch"), save), 3, 4);
    saveGrid->addWidget(new QLabel(QStringLiteral("File"), save), 4, 0);
    saveGrid->addWidget(new QLabel(QStringLiteral("Batch"), save), 5, 0);
    // Makes a button of the transfer grid and connects it to a member function of the page. Row 4
    // handles the current file and row 5 a batch.
    auto button = [&](int id, const QString& caption, int row, int col, void (CPageStatistics::*handler)()) {
        auto* b = Named(new QPushButton(caption, save), id);
        // The buttons share the group's width rather than widen the page.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        b->setMinimumWidth(40);
        saveGrid->addWidget(b, row, col);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    button(IDC_FILE_EXCEL, QStringLiteral("Excel"), 4, 2, &CPageStatistics::OnSamplesExcel);
    button(IDC_FILE_TEXT, QStringLiteral("Text"), 4, 3, &CPageStatistics::OnSamplesText);
    button(IDC_FILE_PRAAT, QStringLiteral("Praat"), 4, 4, &CPageStatistics::OnSamplesPraat);
    // "Contour": the contour measurements of a folder of data files, by the Annotation page.
    auto* contour = Named(new QPushButton(QStringLiteral("Contour"), save), IDC_BATCH_CONTOUR);
    contour->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    contour->setMinimumWidth(40);
    saveGrid->addWidget(contour, 5, 1);
    connect(contour, &QPushButton::clicked, this, [] {
        if (auto* annotation = Link<IAnnotationPageLink>())
            annotation->TransferFilesToExcel();
    });
    button(IDC_BATCH_EXCEL, QStringLiteral("Excel"), 5, 2, &CPageStatistics::OnBatchExcel);
    button(IDC_BATCH_TEXT, QStringLiteral("Text"), 5, 3, &CPageStatistics::OnBatchText);
    button(IDC_BATCH_PRAAT, QStringLiteral("Praat"), 5, 4, &CPageStatistics::OnBatchPraat);
    // Must exist before AddStressScanControls() below, which is given this field.
    m_editBlock = Named(new QLineEdit(QStringLiteral("0"), save), IDC_BLOCK_DURATION);
    m_editBlock->setReadOnly(true);
    saveGrid->addWidget(m_editBlock, 6, 0, 1, 5);

    // Stressed syllables: the layer roles other parts read, and the speech rate.
    QGroupBox* stress = group(IDC_GROUP_STRESS, QStringLiteral("Stressed syllables (French)"), &m_bShowStress);
    stress->setToolTip(QStringLiteral("Locate stressed syllables (French)"));
    auto* stressForm = new QFormLayout(stress);
    // Adds a combo whose choice is written to the layer member given by pointer. An entry without
    // a layer number leaves the member unchanged. The combos stay empty here and are filled by
    // DoDataExchange().
    auto roleCombo = [&](int id, const QString& caption, const QString& tip, int* member) {
        auto* combo = Named(new QComboBox(stress), id);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(6);
        combo->setToolTip(tip);
        stressForm->addRow(caption, combo);
        connect(combo, &QComboBox::activated, this, [combo, member] {
            const int layer = LayerOfComboEntry(combo);
            if (layer >= 0)
                *member = layer;
        });
        return combo;
    };
    m_comboApi = roleCombo(IDC_API_LAYER, QStringLiteral("IPA"), QStringLiteral("Select layer of IPA transcription"),
                           &m_nApiLayer);
    m_comboWord = roleCombo(IDC_WORD_LAYER, QStringLiteral("Word"),
                            QStringLiteral("Select layer of word annotation"), &m_nWordLayer);
    m_comboCategory = roleCombo(IDC_CATEGORY_LAYER, QStringLiteral("Category"),
                                QStringLiteral("Select layer of grammatical category annotation"), &m_nCategoryLayer);
    m_editRate = Named(new QLineEdit(stress), IDC_SPEECH_RATE);
    m_editRate->setReadOnly(true);
    stressForm->addRow(QStringLiteral("Speech rate"), m_editRate);
    stressForm->addRow(new QLabel(QStringLiteral("Stress categories: ADJ ADV AUX NOM VER"), stress));
    AddStressScanControls(this, stress, stressForm, m_editBlock);

    BuildMoreGroups(body, column);

    m_checkAutoLimit = new QCheckBox(QStringLiteral("AutoLimit"), body);
    m_checkAutoLimit->setObjectName(QStringLiteral("autoLimit"));
    m_checkAutoLimit->setToolTip(QStringLiteral("Narrow a range to where speech starts and ends"));
    m_checkAutoLimit->setChecked(m_bAutoLimit != 0);
    column->addWidget(m_checkAutoLimit);
    connect(m_checkAutoLimit, &QCheckBox::toggled, this, [this](bool on) { m_bAutoLimit = on ? 1 : 0; });
    // Takes up the spare height, so folded groups stay together at the top.
    column->addStretch(1);

    // Checking the radios from code sends no idClicked, so the rules of the mode are applied
    // separately by the OnModeChosen() call at the end.
    m_scopeRadios[m_nScope]->setChecked(true);
    m_modeRadios[m_nSamplingMode]->setChecked(true);
    // Each group as the profile left it (folded on a fresh profile).
    for (auto [box, shown] : {std::pair{scope, m_bShowScope}, {select, m_bShowSelect}, {mode, m_bShowMode},
                              {save, m_bShowSaveSample}, {stress, m_bShowStress}}) {
        // A checkable group box starts out checked, so setChecked(true) would send no signal while
        // setChecked(false) would. With signals blocked and the frame updated by hand, both cases
        // run ShowControlsInFrame() exactly once.
        const QSignalBlocker block(box);
        box->setChecked(shown != 0);
        ShowControlsInFrame(this, box, box, shown != 0, QIcon());
    }
    OnModeChosen(m_nSamplingMode);
}

// Shows progress or a message in the block-duration field, with "0" standing for an empty text.
// The next ShowBlockDuration() or ClearResultFields() replaces it.
void CPageStatistics::ShowStatusText(const QString& text)
{
    if (!m_editBlock)
        return;
    m_editBlock->setText(text.isEmpty() ? QStringLiteral("0") : text);
    // Paints at once, so the text appears even while a long operation keeps the event loop from
    // running.
    m_editBlock->repaint();
}

void CPageStatistics::SetAutoLimit(bool on)
{
    m_bAutoLimit = on ? 1 : 0;
    // The member is already set, so the box is only made to match it and sends no toggled signal.
    const QSignalBlocker block(m_checkAutoLimit);
    m_checkAutoLimit->setChecked(on);
}

// Reads the layer from the entry's data rather than its position. A null combo, no current entry
// or data that is not a number gives -1, which callers take as "keep the old layer".
int CPageStatistics::LayerOfComboEntry(const QComboBox* combo)
{
    if (!combo || combo->currentIndex() < 0)
        return -1;
    bool ok = false;
    const int layer = combo->currentData().toInt(&ok);
    return ok ? layer : -1;
}

// Rebuilds a combo from the layers now viewed and selects the given one. Without a layer view the
// combo is left empty.
void CPageStatistics::FillLayerCombo(QComboBox* combo, int layer)
{
    const QSignalBlocker block(combo);
    combo->clear();
    CWaveView* layers = GetActiveLayerView();
    if (!layers)
        return;
    // Each entry carries the number of the layer it shows: the list skips layers that are not
    // viewed, so an entry's position is not its layer.
    for (int i = 0; i < CLayerPaneModel::LAYER_COUNT; ++i)
        if (layers->Layer(i).View)
            combo->addItem(layers->m_layerShortNames[size_t(i)], i);
    // If layers 0, 2 and 5 are viewed, layer 5 is found at position 2. For a layer that is not
    // viewed findData() gives -1, so the combo shows no selection while the caller's member keeps
    // its number.
    combo->setCurrentIndex(combo->findData(layer));
}

// Stores the mode and brings the scope and the enabled controls into line with it. It runs on a
// click, at the end of BuildControls() and on each load, so repeating it with the same mode must
// change nothing further. A number outside the modes is ignored.
void CPageStatistics::OnModeChosen(int mode)
{
    if (mode < MODE_MARKERS || mode > MODE_CONTOURS)
        return;
    m_nSamplingMode = mode;
    auto enable = [this](std::initializer_list<int> ids, bool on) {
        for (int id : ids)
            if (QWidget* w = Control(id))
                w->setEnabled(on);
    };
    const bool period = mode == MODE_TIME;
    m_editPeriod->setEnabled(period);
    m_editNbSamples->setEnabled(mode == MODE_IN_SCOPE);
    auto setScope = [this](int scope) {
        // Member and radio are set together, because setChecked() does not trigger the slot that
        // stores m_nScope.
        m_nScope = scope;
        m_scopeRadios[scope]->setChecked(true);
    };
    if (mode == MODE_IN_SCOPE) {
        // Sampling in scope works on a block, highlights or a layer. The other three scopes fall
        // back to highlights, since their radios are disabled next and must not stay selected.
        if (m_nScope == SCOPE_SCREEN || m_nScope == SCOPE_NOT_HIGHLIGHTED || m_nScope == SCOPE_BUFFER)
            setScope(SCOPE_HIGHLIGHTS);
        enable({1344, 1346, 1348}, false);
        enable({1343, 1345, 1347, IDC_SCOPE_LAYER}, true);
    } else if (mode == MODE_CONTOURS) {
        setScope(SCOPE_HIGHLIGHTS);
        // Contours fix the scope to highlights and the count to 2. Neither is restored on leaving
        // the mode: the user's earlier scope and count are gone.
        m_nNbSamples = 2;
        m_editNbSamples->setValue(2);
        enable({1343, 1344, 1346, 1347, 1348, IDC_SCOPE_LAYER}, false);
        enable({1345}, true);
    } else {
        // Frees whatever the two modes above disabled; the chosen scope stays.
        enable({1343, 1344, 1345, 1346, 1347, 1348, IDC_SCOPE_LAYER}, true);
    }
}

// Does nothing, yet reports success, unless an analysis view, a layer view and a document are all
// present. Saving stops after the undo snapshot, as the members already follow the controls
// through their signals.
bool CPageStatistics::DoDataExchange(bool save)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* layers = GetActiveLayerView();
    if (!GetActiveAnalysisView() || !layers || !doc)
        return true;
    layers->SaveLayersForUndo();
    if (save)
        return true;
    m_scopeRadios[m_nScope]->setChecked(true);
    m_modeRadios[m_nSamplingMode]->setChecked(true);
    // Applied again because the scope may have been changed since, and the mode may not allow it.
    OnModeChosen(m_nSamplingMode);
    FillLayerCombo(m_comboScopeLayer, m_nScopeLayer);
    FillLayerCombo(m_comboApi, m_nApiLayer);
    FillLayerCombo(m_comboWord, m_nWordLayer);
    FillLayerCombo(m_comboCategory, m_nCategoryLayer);
    FillLayerCombo(m_comboText, m_nTextLayer);
    FillLayerCombo(m_comboBatch, m_nBatchLayer);
    FillCompareCombos();
    FillLanguageCombo();
    ShowSamplingScreenDuration();
    // Counts made on another document do not describe this one.
    if (m_pReadoutDoc != doc)
        ClearResultFields();
    // A QPointer turns null when its document is deleted, so a new document at the same address is
    // not taken for the old one. On the first load it is null as well, which clears the fields.
    m_pReadoutDoc = doc;
    // Follows the clearing, which also sets the block duration to "0"; in the other order the
    // fresh value would be lost.
    ShowSelectionReadouts();
    return true;
}

// Returns 0 and leaves the label alone without a view or document. The duration grows with the
// curve's width and the period: 800 columns at 20 ms make about 16 s.
uint32_t CPageStatistics::ShowSamplingScreenDuration()
{
    CQuavelonView* view = GetActiveAnalysisView();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!view || !doc)
        return 0;
    const uint32_t rate = doc->m_audio.m_nSampleRate;
    const uint32_t samples = SamplingScreenSamples(view->CurveWidth(), rate, m_nMsSampling);
    m_labelScreen->setText(SamplingScreenText(samples, rate));
    return samples;
}

// The prominence fields are looked up by id, and one that is not found is skipped.
// ScoreSampledPatterns() writes to these same five ids.
void CPageStatistics::ClearResultFields()
{
    // The prominence counts NbRed, NbTurq, NbGreen, NbBlue, NbSyll, then the sample count and the
    // block duration.
    for (int id : {1229, 1248, 1230, 1234, 1245})
        if (auto* edit = findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(id)))
            edit->setText(QStringLiteral("0"));
    m_editCount->setText(QStringLiteral("0"));
    m_editBlock->setText(QStringLiteral("0"));
}

void CPageStatistics::SetCountText(uint32_t n)
{
    m_editCount->setText(QString::asprintf("%u samples", n));
    // Painted at once, so the count can be seen to rise while sampling holds up the event loop.
    m_editCount->repaint();
}

// Takes the range from the selection or, failing that, from the screen, turns the IPA layer's
// items into sample ranges and has the rate computed from both. Without a view or document the old
// text stays.
void CPageStatistics::UpdateSpeechRate()
{
    CQuavelonView* view = GetActiveAnalysisView();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!view || !doc)
        return;
    int begin = 0, end = 0;
    view->PixelsToSamples(view->m_rcSelection, begin, end);
    // A selection may run from right to left or start before the sound, so its ends are ordered
    // and negative values raised to 0: 4410 and -20 become 0 and 4410.
    uint32_t b = uint32_t(std::max(0, std::min(begin, end))), e = uint32_t(std::max(0, std::max(begin, end)));
    // Both ends at 0 means there is no selection, and the displayed range replaces b and e.
    if (begin == 0 && end == 0)
        view->GetDisplayRange(b, e);
    const uint32_t rate = doc->m_audio.m_nSampleRate;
    std::vector<RateSegment> segments;
    // The member is public and can be set elsewhere, so the index is bounded again here.
    const CLayerTable& table = doc->m_audio.LayerTables[std::clamp(m_nApiLayer, 0, 95)];
    // Items hold their times as decimal text in seconds. They are converted to samples to match b
    // and e: "1.5" at a rate of 22050 becomes 33075.
    for (const TABLEITEM& item : table)
        segments.push_back({CQuavelonDocFormats::SecondsToSamples(ReadDecimalNumber(item.start), rate),
                            CQuavelonDocFormats::SecondsToSamples(ReadDecimalNumber(item.end), rate), item.text});
    double syllables = 0;
    // A range that holds only pauses has no rate to show.
    if (ComputeItemRate(segments, b, e, rate, &CTextConversions::IsIpaVowel, syllables))
        m_editRate->setText(SpeechRateText(syllables));
    else
        m_editRate->setText(QStringLiteral("-"));
}
