// The Statistics page's groups below the sampling ones: the comparison of two segmentations, the
// prominence settings with the plot span, the automatic segmentation's window sizes and band-pass
// limits, and the batch settings; and the block duration readout that follows the selection.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "app/time_format.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/annotation_link.h"
#include "app/ui/links/lexicon_link.h"
#include "app/ui/links/prominence_link.h"
#include "app/ui/links/stress_group_link.h"
#include "app/ui/links/text_link.h"
#include "app/ui/links/text_segmentation_link.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/show_controls.h"
#include "app/ui/wave_view.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/speech_voices.h"
#include "statistics/segmentation_comparison.h"
#include "statistics/ui/contour_batches.h"
#include "statistics/ui/page_statistics.h"
#include "statistics/ui/segmentation_batch.h"

namespace {

// Gives a widget the object name that the findChild calls on this page search for: id 2354 becomes
// "IDC_2354". A readout whose name does not match the id it is looked up by keeps its old text
// without notice. The widget comes back with its own type, so the call can wrap a new expression.
template <class W> W* Named(W* widget, int id, const QString& tip = QString())
{
    widget->setObjectName(QStringLiteral("IDC_%1").arg(id));
    // An empty tip leaves the widget's tooltip as it is, so callers without one can omit it.
    if (!tip.isEmpty())
        widget->setToolTip(tip);
    return widget;
}

// Qt keeps override cursors on a stack, so each set needs one restore. Tying the pair to a scope
// keeps them balanced on an early return as well.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

int CPageStatistics::BatchSegmentFromWorkbook(bool textPage, bool ctrl, bool shift)
{
    // The callback below may run when the page's widgets are gone. The guarded pointer turns null
    // with the line edit, and the status text is then dropped. The lambda takes a copy of it, not
    // the page.
    QPointer<QLineEdit> status = m_editBlock;
    return RunWorkbookSegmentationBatch({.textPage = textPage,
                                         .ctrl = ctrl,
                                         .shift = shift,
                                         .ipaLayer = m_nApiLayer,
                                         .wordLayer = m_nWordLayer,
                                         .categoryLayer = m_nCategoryLayer,
                                         .scanStatus = [status](const QString& text) {
                                             if (status)
                                                 status->setText(text);
                                         }});
}

// Turns the pane's selection from pixels to samples and then to milliseconds. Without a selection
// both ends stay 0 and the readout shows a zero duration instead of the previous one.
void CPageStatistics::ShowBlockDuration()
{
    CQuavelonView* view = GetActiveAnalysisView();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!view || !doc || !m_editBlock)
        return;
    int begin = 0, end = 0;
    if (view->HasPaneSelection())
        view->PixelsToSamples(view->m_rcSelection, begin, end);
    const uint32_t rate = doc->m_audio.m_nSampleRate;
    // The ends may come in either order, so the distance is taken. The subtraction is done in 64
    // bits because the difference of two ints can exceed the int range.
    const uint64_t frames = uint64_t(std::abs(int64_t(end) - int64_t(begin)));
    // 11025 frames at 22050 Hz give 11025 * 1000 / 22050 = 500 ms. The product is 64 bits wide,
    // and a rate of 0 gives 0 instead of a division by zero.
    const uint64_t ms = rate ? frames * 1000 / rate : 0;
    m_editBlock->setText(QStringLiteral("Block duration = ") +
                         FormatMilliseconds(uint32_t(std::min<uint64_t>(ms, UINT32_MAX))) + QStringLiteral(" s"));
}

// The two texts that depend on the selection are refreshed together, so the selection and pointer
// handlers below share this call.
void CPageStatistics::ShowSelectionReadouts()
{
    ShowBlockDuration();
    UpdateSpeechRate();
}

// The notified range is not used: the readouts take the selection from the active view. They are
// written at once here, while the pointer handlers put them off.
void CPageStatistics::OnPaneSelectionChanged(uint32_t, uint32_t)
{
    ShowSelectionReadouts();
}

// The pane hands the pointer over before it moves the selection, and the release before it ends
// the drag: the readouts are written once the pane is done with the event.
void CPageStatistics::OnAnalysisPointer(CQuavelonView&, const PaneMouseEvent&)
{
    // A timer of 0 ms runs on a later pass of the event loop, after the current handler has
    // returned. With the page as its context object, the call is dropped if the page is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { ShowSelectionReadouts(); });
}

bool CPageStatistics::OnAnalysisMouseRelease(CQuavelonView&, const PaneMouseEvent&)
{
    QTimer::singleShot(0, this, [this] { ShowSelectionReadouts(); });
    return false;
}

bool CPageStatistics::OnAnalysisRightButtonUp(CQuavelonView&, bool)
{
    // Put off like the other pointer handlers, so the selection is read after the view has
    // finished with the click.
    QTimer::singleShot(0, this, [this] { ShowSelectionReadouts(); });
    return false;
}

// Caps the moved lower limit at 1000 Hz below the upper one, then rounds down to whole hundreds.
// Position 3950 with an upper limit of 4000 gives 3000; position 450 gives 400. Rounding down can
// widen the gap but not narrow it, and the result is at least 0.
int CPageStatistics::BandPassMinAfterMove(int position, int maxFreq)
{
    const int value = std::min(position, maxFreq - 1000);
    return std::max(0, value / 100 * 100);
}

// Mirror of BandPassMinAfterMove: position 1234 with a lower limit of 300 is raised to 1300, and
// 2750 becomes 2700. The rounding goes down, towards the lower limit, so the full gap depends on
// that limit being a multiple of 100, as BandPassMinAfterMove returns it.
int CPageStatistics::BandPassMaxAfterMove(int position, int minFreq)
{
    const int value = std::max(position, minFreq + 1000);
    return value / 100 * 100;
}

void CPageStatistics::FillCompareCombos()
{
    CWaveView* layers = GetActiveLayerView();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!layers || !doc || !m_comboCompareA)
        return;
    // The layers that hold segments from layer 0 on, up to the first empty one.
    int leading = 0;
    // The bound is tested before the table is read, so the index stays inside LayerTables when no
    // layer is empty.
    while (leading < CLayerPaneModel::LAYER_COUNT && !doc->m_audio.LayerTables[leading].IsEmpty())
        ++leading;
    // Both combos get the same entries but select their own stored layer.
    for (auto [combo, layer] : {std::pair{m_comboCompareA, m_nCompareLayerA}, {m_comboCompareB, m_nCompareLayerB}}) {
        const QSignalBlocker block(combo);
        combo->clear();
        // A layer without a view is left out, so an entry's position can differ from its layer
        // number. The number is therefore stored as the entry's data.
        for (int i = 0; i < leading; ++i)
            if (layers->Layer(i).View)
                combo->addItem(layers->m_layerShortNames[size_t(i)], i);
        // findData returns -1 when the stored layer is not offered, which leaves the combo without
        // a selection. The stored number is kept, so the layer is selected again on a later fill
        // that offers it.
        combo->setCurrentIndex(combo->findData(layer));
    }
}

// Blanks the readouts, compares the two stored layers and writes the result. The fields are found
// by the ids that ComparisonEditTexts pairs with its texts, so BuildMoreGroups has to create
// readouts under those same ids.
void CPageStatistics::CompareSegmentations()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    if (!doc || !view)
        return;
    WaitCursor wait;
    // An empty comparison serves just to get the list of ids; its texts are not used. Old figures
    // are thus gone before the new comparison starts.
    const SegmentationComparison blank;
    for (const auto& [id, text] : ComparisonEditTexts(blank))
        if (auto* edit = findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(id)))
            edit->setText(QStringLiteral(" "));
    // The layer numbers index LayerTables directly, so a stored value outside the range is pulled
    // to the nearest layer.
    const int a = std::clamp(m_nCompareLayerA, 0, CLayerPaneModel::LAYER_COUNT - 1);
    const int b = std::clamp(m_nCompareLayerB, 0, CLayerPaneModel::LAYER_COUNT - 1);
    uint32_t d0 = 0, d1 = 0;
    // The displayed range goes along with the "All" flag, so the comparison has both the choice
    // and the span at hand.
    view->GetDisplayRange(d0, d1);
    const SegmentationComparison result =
        CompareLayerSegmentations(doc->m_audio.LayerTables[a], doc->m_audio.LayerTables[b],
                                  int(doc->m_audio.m_nSampleRate), m_bCompareAll != 0, d0, d1);
    for (const auto& [id, text] : ComparisonEditTexts(result))
        if (auto* edit = findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(id)))
            edit->setText(text);
}

// Derives the window sizes in points from the slider positions and then writes the labels. It
// changes state besides showing it: m_nSourceNbPoint and m_nTargetNbPoint are set here, so a
// change of either exponent has to be followed by this call.
void CPageStatistics::ShowTrackbarReadouts()
{
    auto setText = [this](int id, const QString& text) {
        if (auto* label = findChild<QLabel*>(QStringLiteral("IDC_%1").arg(id)))
            label->setText(text);
    };
    // The slider holds an exponent of two: position 10 means 1024 points. The clamp keeps a stored
    // value between 32 and 16384 points.
    m_nSourceNbPoint = 1 << std::clamp(m_nSourceLogNbPoint, 5, 14);
    m_nTargetNbPoint = 1 << std::clamp(m_nTargetLogNbPoint, 5, 14);
    // 1024 points at 16000 Hz show as 64 ms. 32 points at 44100 Hz would come out as 0 in whole
    // milliseconds and show as 1, as does a rate of 0.
    const auto ms = [](int points, unsigned rate) { return std::max(1u, rate ? unsigned(points) * 1000u / rate : 1u); };
    setText(2354, QStringLiteral("Source: %1 ms").arg(ms(m_nSourceNbPoint, m_nSourceRate)));
    setText(2358, QStringLiteral("Target: %1 ms").arg(ms(m_nTargetNbPoint, m_nTargetRate)));
    setText(2355, QStringLiteral("Freq min %1 Hz").arg(m_nBandPassMinFreq));
    setText(2356, QStringLiteral("Freq max %1 Hz").arg(m_nBandPassMaxFreq));
    setText(IDC_PLOT_SPAN_LABEL, QStringLiteral("%1 s").arg(m_nPlotSpan));
}

// Creates the four lower groups in page order and wires each control to the member it edits.
// Starting values are set before the signals are connected, so building the page does not write
// back to members or profile. The stored open or closed state of the groups is applied last, when
// their children exist.
void CPageStatistics::BuildMoreGroups(QWidget* body, QVBoxLayout* column)
{
    // Makes a checkable box whose check mark shows or hides its contents. The outer lambda may
    // capture by reference because it is used during this call; the slot outlives the call and so
    // copies the box and the pointer to the flag.
    auto group = [&](int id, const QString& title, int* shown) {
        auto* box = Named(new QGroupBox(title, body), id);
        // Making a group box checkable also checks it. That happens before the connection below,
        // so it does not overwrite the stored flag with 1.
        box->setCheckable(true);
        column->addWidget(box);
        connect(box, &QGroupBox::toggled, this, [this, box, shown](bool on) {
            *shown = on ? 1 : 0;
            ShowControlsInFrame(this, box, box, on, QIcon());
        });
        return box;
    };
    auto readout = [](QWidget* parent, int id) {
        auto* edit = Named(new QLineEdit(QStringLiteral("0"), parent), id);
        edit->setReadOnly(true);
        edit->setMaximumWidth(70);
        return edit;
    };
    auto push = [](QWidget* parent, int id, const QString& caption, const QString& tip = QString()) {
        auto* b = Named(new QPushButton(caption, parent), id, tip);
        // The Ignored policy disregards the caption's width, so the layout may squeeze a button
        // down to the 40 pixels set below. This keeps rows of buttons from widening the page.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        b->setMinimumWidth(40);
        return b;
    };
    // The slot keeps the address of a page member, and the page is its context object, so the
    // pointer is not used after the page is gone. Call it with members, not with locals.
    auto flag = [this](QWidget* parent, int id, const QString& caption, int* member) {
        auto* box = Named(new QCheckBox(caption, parent), id);
        box->setChecked(*member != 0);
        connect(box, &QCheckBox::toggled, this, [member](bool on) { *member = on ? 1 : 0; });
        return box;
    };
    auto layerCombo = [this](QWidget* parent, int id, int* member) {
        auto* combo = Named(new QComboBox(parent), id);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(5);
        // Qt sends activated for a choice by the user and not for setCurrentIndex, so refilling a
        // combo leaves the stored layer alone.
        connect(combo, &QComboBox::activated, this, [combo, member] {
            const int layer = LayerOfComboEntry(combo);
            // A negative layer means the entry names none, and the last valid choice is kept.
            if (layer >= 0)
                *member = layer;
        });
        return combo;
    };

    // Segmentation comparison: layer B against layer A.
    QGroupBox* compare = group(IDC_GROUP_COMPARE, QStringLiteral("Segmentation comparison"), &m_bShowCompare);
    compare->setToolTip(QStringLiteral("Compare the segmentation of two layers"));
    // Rows of their own for the combos, the buttons and the readouts, so that the group fits the
    // page's width.
    auto* cv = new QVBoxLayout(compare);
    auto* comboRow = new QHBoxLayout;
    auto* buttonRow = new QHBoxLayout;
    auto* cg = new QGridLayout;
    auto* belowRow = new QHBoxLayout;
    for (QLayout* l : {static_cast<QLayout*>(comboRow), static_cast<QLayout*>(buttonRow),
                       static_cast<QLayout*>(cg), static_cast<QLayout*>(belowRow)})
        cv->addLayout(l);
    m_comboCompareA = layerCombo(compare, IDC_COMPARE_A, &m_nCompareLayerA);
    m_comboCompareB = layerCombo(compare, IDC_COMPARE_B, &m_nCompareLayerB);
    m_comboCompareA->setToolTip(QStringLiteral("Reference layer"));
    m_comboCompareB->setToolTip(QStringLiteral("Layer compared with the reference"));
    auto* comp = push(compare, IDC_COMPARE, QStringLiteral("Comp"), QStringLiteral("Compare the two segmentations"));
    connect(comp, &QPushButton::clicked, this, &CPageStatistics::CompareSegmentations);
    // The accent-phrase workbook is held by the Tables page's lexicon page.
    auto* accentPhrases = push(compare, IDC_ACCENT_PHRASES, QStringLiteral("AP"),
                               QStringLiteral("Load the accent-phrase workbook"));
    connect(accentPhrases, &QPushButton::clicked, this, [] {
        // The link is looked up at the click, so the button does nothing while no lexicon page is
        // registered.
        if (auto* lexicon = Link<ILexiconLink>())
            lexicon->LoadAccentPhraseWorkbook(false);
    });
    comboRow->addWidget(flag(compare, IDC_COMPARE_ALL, QStringLiteral("All"), &m_bCompareAll));
    comboRow->addWidget(m_comboCompareA, 1);
    comboRow->addWidget(m_comboCompareB, 1);
    buttonRow->addWidget(comp);
    buttonRow->addWidget(accentPhrases);
    // The ids are the names CompareSegmentations searches for. Their order here sets just the
    // place in the grid, so entries can be moved freely as long as id and caption stay together.
    const std::pair<int, const char*> results[] = {
        {1259, "NbSegment"}, {1251, "NbInsertion"}, {1252, "NbDeletion"}, {1253, "Average diff [ms]"},
        {1254, "Standard Dev"}, {1258, "Identical"}, {1255, "< 10 ms"}, {1256, "< 20 ms"},
        {1257, "< 50 ms"}, {1262, "< 100 ms"}, {1260, "< 200 ms"}, {1261, "< 500 ms"},
        {1263, "> 500 ms"}};
    int k = 0;
    for (const auto& [id, caption] : results) {
        // Two caption and field pairs to a row: entry 5 lands in row 2, with its caption in column
        // 2 and its field in column 3. The 13 entries fill rows 0 to 6.
        const int row = k / 2, col = (k % 2) * 2;
        cg->addWidget(new QLabel(QString::fromLatin1(caption), compare), row, col);
        cg->addWidget(readout(compare, id), row, col + 1);
        ++k;
    }
    belowRow->addWidget(
        flag(compare, IDC_COMPARE_HIGHLIGHT, QStringLiteral("Highlight"), &m_bCompareHighlight));
    auto* arrow = push(compare, IDC_RATE_ARROW, QStringLiteral("->"), QStringLiteral("Speech rate"));
    connect(arrow, &QPushButton::clicked, this, &CPageStatistics::UpdateSpeechRate);
    belowRow->addWidget(arrow);

    // Prominences: the detection runs through the annotation's prominence link; its weights are
    // the five spin boxes and its class counts go into the readouts below them.
    QGroupBox* prom = group(IDC_GROUP_PROMINENCE, QStringLiteral("Prominences"), &m_bShowProminence);
    auto* pg = new QGridLayout(prom);
    auto showCounts = [this](const std::array<QString, 5>& texts) {
        // This order follows the counts array that DetectProminences fills, and it differs from
        // the order in which the readouts are laid out below. A change here would put counts under
        // the wrong captions.
        const int ids[5] = {1245, 1229, 1234, 1248, 1230}; // NbSyll, NbRed, NbBlue, NbTurq, NbGreen
        for (int i = 0; i < 5; ++i)
            if (auto* edit = findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(ids[i])))
                edit->setText(texts[size_t(i)]);
    };
    // Shared by the Prom button and the Syll box. It copies the showCounts lambda, since the slots
    // run long after this function has returned.
    auto detect = [this, showCounts] {
        IProminenceLink* link = Link<IProminenceLink>();
        if (!link || !GetActiveQuavelonDoc())
            return;
        // The weights are read at the moment of detection, so a changed spin box takes effect on
        // the next run. The Derivee value is not part of them; WriteRows hands it to the pattern
        // scoring.
        PROMINENCEWEIGHTS weights;
        weights.Duration = m_nDurationThreshold;
        weights.DiffDur = m_nDiffDurThreshold;
        weights.Intensity = m_nIntensityThreshold;
        weights.FZero = m_nFZeroThreshold;
        weights.DiffFZero = m_nDiffFZeroThreshold;
        std::array<int, 5> counts{};
        // When the detection reports failure, the readouts keep the counts of the previous run.
        if (!link->DetectProminences(weights, m_bSyllables != 0, counts))
            return;
        std::array<QString, 5> texts;
        // A negative count is shown as 0; without the max it would turn into a huge unsigned
        // number.
        for (size_t i = 0; i < 5; ++i)
            texts[i] = QString::asprintf("%u", unsigned(std::max(0, counts[i])));
        showCounts(texts);
    };
    auto* promButton = push(prom, IDC_PROM, QStringLiteral("Prom"), QStringLiteral("Detect prominences"));
    connect(promButton, &QPushButton::clicked, this, detect);
    auto* erase = push(prom, IDC_PROM_ERASE, QStringLiteral("Erase"), QStringLiteral("Erase the prominences"));
    connect(erase, &QPushButton::clicked, this, [this] {
        // The link may be absent; the result fields are cleared and the pane redrawn all the same.
        if (IProminenceLink* link = Link<IProminenceLink>())
            link->ClearProminenceHighlights();
        ClearResultFields();
        if (CQuavelonView* view = GetActiveAnalysisView())
            view->RefreshPane();
    });
    // The box stores its state first (its toggled signal), then runs the detection.
    auto* syll = flag(prom, IDC_PROM_SYLL, QStringLiteral("Syll"), &m_bSyllables);
    connect(syll, &QCheckBox::clicked, this, detect);
    auto* math = push(prom, IDC_MATH, QStringLiteral("Math"), QStringLiteral("Samples for a mathematics program"));
    connect(math, &QPushButton::clicked, this, &CPageStatistics::OnSamplesMath);
    pg->addWidget(promButton, 0, 0);
    pg->addWidget(erase, 0, 1);
    pg->addWidget(syll, 0, 2);
    pg->addWidget(math, 0, 3);
    // Pairs each spin box with the member it edits, so a new threshold needs one more entry here
    // and, past six entries, a shift of the rows below.
    const struct {
        int id;
        const char* caption;
        int* member;
    } thresholds[] = {{1235, "Duration", &m_nDurationThreshold}, {1249, "DiffDur", &m_nDiffDurThreshold},
                      {1239, "FZero", &m_nFZeroThreshold},       {1246, "DiffFZero", &m_nDiffFZeroThreshold},
                      {1237, "Intensity", &m_nIntensityThreshold}, {1243, "Derivee", &m_nDeriveeThreshold}};
    k = 0;
    for (const auto& t : thresholds) {
        auto* spin = Named(new QSpinBox(prom), t.id);
        // The box limits the stored value to 0 to 1000 on display. The member itself is not
        // touched until the user changes the box, as the slot is connected after setValue.
        spin->setRange(0, 1000);
        spin->setValue(*t.member);
        // The slot needs its own copy of the pointer: t refers to an element of a local array that
        // is gone once this function returns.
        int* member = t.member;
        connect(spin, &QSpinBox::valueChanged, this, [member](int v) { *member = v; });
        // Row 0 holds the buttons, so the six spin boxes take rows 1 to 3; entry 3 sits in row 2,
        // columns 2 and 3. The five counts follow in rows 4 to 6 and the plot slider in row 7.
        pg->addWidget(new QLabel(QString::fromLatin1(t.caption), prom), 1 + k / 2, (k % 2) * 2);
        pg->addWidget(spin, 1 + k / 2, (k % 2) * 2 + 1);
        ++k;
    }
    const std::pair<int, const char*> counts[] = {
        {1230, "NbGreen"}, {1248, "NbTurq"}, {1234, "NbBlue"}, {1229, "NbRed"}, {1245, "NbSyll"}};
    k = 0;
    for (const auto& [id, caption] : counts) {
        pg->addWidget(new QLabel(QString::fromLatin1(caption), prom), 4 + k / 2, (k % 2) * 2);
        pg->addWidget(readout(prom, id), 4 + k / 2, (k % 2) * 2 + 1);
        ++k;
    }
    auto* plot = Named(new QSlider(Qt::Horizontal, prom), IDC_PLOT_SPAN, QStringLiteral("Plot span"));
    plot->setRange(1, 10);
    plot->setTickInterval(1);
    plot->setTickPosition(QSlider::TicksBelow);
    plot->setValue(m_nPlotSpan);
    auto* plotLabel = Named(new QLabel(prom), IDC_PLOT_SPAN_LABEL);
    // The member is stored before the redraw, so the curves and the label are refreshed with the
    // new span already in place.
    connect(plot, &QSlider::valueChanged, this, [this](int v) {
        m_nPlotSpan = v;
        ShowTrackbarReadouts();
        if (CQuavelonView* view = GetActiveAnalysisView())
            view->RefreshCurveArea();
    });
    pg->addWidget(plot, 7, 0, 1, 3);
    pg->addWidget(plotLabel, 7, 3);

    // Automatic segmentation of a text layer: its window sizes and band-pass limits are kept here.
    QGroupBox* seg = group(IDC_GROUP_SEGMENTATION, QStringLiteral("Segmentation"), &m_bShowSegmentation);
    auto* sg = new QGridLayout(seg);
    auto slider = [&](int id, int low, int high, int tick, int value) {
        auto* s = Named(new QSlider(Qt::Horizontal, seg), id);
        s->setRange(low, high);
        s->setTickInterval(tick);
        s->setTickPosition(QSlider::TicksBelow);
        s->setValue(value);
        return s;
    };
    auto* source = slider(IDC_SOURCE_SIZE, 5, 14, 1, m_nSourceLogNbPoint);
    auto* target = slider(IDC_TARGET_SIZE, 5, 14, 1, m_nTargetLogNbPoint);
    // Half the sampling rate is the highest frequency a sampled signal can hold, so the lower of
    // the two rates limits the sliders, with 8000 Hz as the ceiling. Rates of 11025 and 16000 give
    // 5512. The limit is worked out when the page is built.
    const int top = int(std::min({m_nSourceRate / 2, m_nTargetRate / 2, 8000u}));
    auto* maxFreq = slider(IDC_MAX_FREQ, 500, top, 500, m_nBandPassMaxFreq);
    // The lower limit's slider ends 1000 Hz below the top, which leaves room for the gap to the
    // upper limit.
    auto* minFreq = slider(IDC_MIN_FREQ, 300, top - 1000, 500, m_nBandPassMinFreq);
    // The label ids are the ones ShowTrackbarReadouts writes to. The loop leaves k at 4, and the
    // rows further down are counted from there.
    const std::pair<QSlider*, int> labelled[] = {{source, 2354}, {target, 2358}, {minFreq, 2355}, {maxFreq, 2356}};
    k = 0;
    for (const auto& [s, label] : labelled) {
        sg->addWidget(s, k, 0, 1, 2);
        sg->addWidget(Named(new QLabel(seg), label), k, 2);
        ++k;
    }
    connect(source, &QSlider::valueChanged, this, [this](int v) {
        m_nSourceLogNbPoint = v;
        ShowTrackbarReadouts();
    });
    connect(target, &QSlider::valueChanged, this, [this](int v) {
        m_nTargetLogNbPoint = v;
        ShowTrackbarReadouts();
    });
    // Whichever limit moves keeps the 1000 Hz gap to the other.
    connect(minFreq, &QSlider::valueChanged, this, [this, minFreq](int v) {
        m_nBandPassMinFreq = BandPassMinAfterMove(v, m_nBandPassMaxFreq);
        // Writing the corrected value back to the slider would send valueChanged again and
        // re-enter this slot. Dragging to 450 stores 400 and moves the handle there, with the
        // signal held back.
        const QSignalBlocker block(minFreq);
        minFreq->setValue(m_nBandPassMinFreq);
        // The limit is also kept in the active document's profile. Without a document the page's
        // own member still holds it.
        if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
            doc->m_audio.m_profile.BandPassMinFreq = m_nBandPassMinFreq;
        ShowTrackbarReadouts();
    });
    connect(maxFreq, &QSlider::valueChanged, this, [this, maxFreq](int v) {
        m_nBandPassMaxFreq = BandPassMaxAfterMove(v, m_nBandPassMinFreq);
        // Same guard as for the lower limit: the handle is put on the rounded value without
        // calling this slot again.
        const QSignalBlocker block(maxFreq);
        maxFreq->setValue(m_nBandPassMaxFreq);
        if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
            doc->m_audio.m_profile.BandPassMaxFreq = m_nBandPassMaxFreq;
        ShowTrackbarReadouts();
    });
    m_comboText = layerCombo(seg, IDC_TEXT_LAYER, &m_nTextLayer);
    m_comboText->setToolTip(QStringLiteral("Layer of the text to segment"));
    auto* segButton = push(seg, IDC_SEGMENT, QStringLiteral("Seg"), QStringLiteral("Segment the text layer"));
    auto* segExcel = push(seg, IDC_SEGMENT_EXCEL, QStringLiteral("Excel"),
                          QStringLiteral("Segment the files of a folder into a workbook"));
    connect(segButton, &QPushButton::clicked, this, &CPageStatistics::SegmentTextLayer);
    // Called through a lambda because clicked carries a checked flag, which would otherwise arrive
    // as the first argument.
    connect(segExcel, &QPushButton::clicked, this, [this] { BatchSegmentFromWorkbook(); });
    sg->addWidget(new QLabel(QStringLiteral("Text"), seg), k, 0);
    sg->addWidget(m_comboText, k, 1);
    sg->addWidget(segButton, k + 1, 0);
    sg->addWidget(segExcel, k + 1, 1);
    // The voice the segmentation batch speaks the text with: the document's voice index.
    m_comboLanguage = Named(new QComboBox(seg), IDC_SEGMENT_LANGUAGE);
    m_comboLanguage->setToolTip(QStringLiteral("Voice of the speech synthesis"));
    // Long voice names are elided rather than widen the page.
    m_comboLanguage->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_comboLanguage->setMinimumContentsLength(8);
    // The entry's position is stored as the voice index, so this relies on FillLanguageCombo
    // adding the voices unsorted and without gaps. The document is looked up at the time of the
    // choice and not captured.
    connect(m_comboLanguage, &QComboBox::activated, this, [](int index) {
        if (CQuavelonDoc* doc = GetActiveQuavelonDoc(); doc && index >= 0)
            doc->m_audio.m_nLanguageIndex = index;
    });
    sg->addWidget(m_comboLanguage, k + 2, 0, 1, 2);
    // The alignment's resolution and pause, shared with the Text page through the profile.
    const auto segmentSpin = [seg](int id, const QString& key, int low, int high, int fallback) {
        auto* spin = Named(new QSpinBox(seg), id);
        spin->setRange(low, high);
        spin->setValue(
            std::clamp(qv::Profile::GetInt(QStringLiteral("Synthesis"), key, fallback), low, high));
        spin->setSuffix(QStringLiteral(" ms"));
        connect(spin, &QSpinBox::valueChanged, seg,
                [key](int v) {
                    // The profile has to be written before the Text page is told to read its
                    // timing, or it would pick up the old value.
                    qv::Profile::WriteInt(QStringLiteral("Synthesis"), key, v);
                    // The Text page keeps the pair too and writes it at exit.
                    if (auto* text = Link<ITextPageLink>())
                        text->ReadSegmentationTiming();
                });
        return spin;
    };
    m_spinResolution = segmentSpin(IDC_SEGMENT_RESOLUTION, QStringLiteral("Resolution"), 2, 200, 10);
    m_spinPause = segmentSpin(IDC_SEGMENT_PAUSE, QStringLiteral("PauseGap"), 50, 1000, 100);
    m_spinResolution->setToolTip(QStringLiteral("Resolution of the automatic segmentation"));
    m_spinPause->setToolTip(QStringLiteral("Pause of the automatic segmentation"));
    sg->addWidget(new QLabel(QStringLiteral("Resolution"), seg), k + 3, 0);
    sg->addWidget(m_spinResolution, k + 3, 1);
    sg->addWidget(new QLabel(QStringLiteral("Pause"), seg), k + 4, 0);
    sg->addWidget(m_spinPause, k + 4, 1);

    // Batch: the span and the layer of the folder batches.
    QGroupBox* batch =
        group(IDC_GROUP_BATCH, QStringLiteral("Batch (*.wav or *.qv2 files to *.xls)"), &m_bShowBatch);
    auto* bg = new QGridLayout(batch);
    auto* span = Named(new QSpinBox(batch), IDC_BATCH_SPAN, QStringLiteral("Span [s]"));
    span->setRange(0, 10);
    span->setValue(m_nSpan);
    connect(span, &QSpinBox::valueChanged, this, [this](int v) { m_nSpan = v; });
    m_comboBatch = layerCombo(batch, IDC_BATCH_LAYER, &m_nBatchLayer);
    bg->addWidget(new QLabel(QStringLiteral("Span [s]"), batch), 0, 0);
    bg->addWidget(span, 0, 1);
    bg->addWidget(new QLabel(QStringLiteral("Layer"), batch), 1, 0);
    bg->addWidget(m_comboBatch, 1, 1);
    auto* contours =
        push(batch, IDC_BATCH_CONTOURS, QStringLiteral("Contour"),
             QStringLiteral("Contour measurements of every data file of a folder into one workbook"));
    auto* patterns = push(batch, IDC_BATCH_PATTERNS, QStringLiteral("Patterns"),
                          QStringLiteral("Contour patterns and training files of a folder of data files"));
    connect(contours, &QPushButton::clicked, this, [] {
        if (auto* annotation = Link<IAnnotationPageLink>())
            annotation->TransferFilesToExcel();
    });
    connect(patterns, &QPushButton::clicked, this, [] {
        if (auto* annotation = Link<IAnnotationPageLink>())
            annotation->GenerateContourTrainingData();
    });
    bg->addWidget(contours, 2, 0);
    bg->addWidget(patterns, 2, 1);

    // Applies the stored state of the four groups. Blocking toggled and calling
    // ShowControlsInFrame directly covers both cases: a box that is already checked would send no
    // signal for a stored 1, so its contents could not depend on the slot.
    for (auto [box, shown] : {std::pair{compare, m_bShowCompare}, {prom, m_bShowProminence}, {seg, m_bShowSegmentation},
                              {batch, m_bShowBatch}}) {
        const QSignalBlocker block(box);
        box->setChecked(shown != 0);
        ShowControlsInFrame(this, box, box, shown != 0, QIcon());
    }
    // The labels were created empty; this first call fills them and derives the point counts from
    // the stored exponents.
    ShowTrackbarReadouts();
}

// Rebuilds the list in the order ListSpeechVoices returns, as the document stores a position in
// that list. A voice without a language shows its name alone.
void CPageStatistics::FillLanguageCombo()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!m_comboLanguage || !doc)
        return;
    const QSignalBlocker block(m_comboLanguage);
    m_comboLanguage->clear();
    for (const qv::SpeechVoice& voice : qv::ListSpeechVoices())
        m_comboLanguage->addItem(voice.language.isEmpty() ? voice.name
                                                          : voice.name + QStringLiteral(" (") +
                                                                voice.language + QStringLiteral(")"));
    const int index = doc->m_audio.m_nLanguageIndex;
    // An index beyond the voices on this machine selects nothing. The document's number is not
    // changed, so it still applies where the list is longer.
    m_comboLanguage->setCurrentIndex(index >= 0 && index < m_comboLanguage->count() ? index : -1);
}

// Segments the chosen text layer and, if that succeeds and the stress settings ask for it, goes on
// to scan the stress groups. A failed segmentation ends here, so the scan does not run on its
// leftovers.
void CPageStatistics::SegmentTextLayer()
{
    ITextSegmentationLink* segmentation = Link<ITextSegmentationLink>();
    if (!segmentation || !segmentation->SegmentTextLayer(m_nTextLayer, m_nBandPassMinFreq, m_nBandPassMaxFreq,
                                                         1 << std::clamp(m_nTargetLogNbPoint, 6, 14),
                                                         m_spinResolution->value(), m_spinPause->value()))
        return;
    IStressGroupLink* stress = Link<IStressGroupLink>();
    if (!stress || !stress->StressScanSettings().AutoProsodicStructure)
        return;
    // The scan reports through a guarded pointer, as in BatchSegmentFromWorkbook, so a status line
    // destroyed meanwhile is skipped.
    QPointer<QLineEdit> status = m_editBlock;
    stress->ScanStressGroups(m_nApiLayer, m_nWordLayer, m_nCategoryLayer, [status](const QString& text) {
        if (status)
            status->setText(text);
    });
}
