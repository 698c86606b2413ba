/*
 * Builds the controls for voicing thresholds, Fo smoothing and transition checks, and ties them to
 * the active document's sound buffer and the active analysis pane. Each slider is a row in
 * m_sliders with a getter and a setter, so one handler serves them all. An edit is written
 * straight to the buffer or pane, and buffer settings are then captured; a recompute and redraw
 * follow where the handler asks for them. LoadControls goes the other way, from stored values to
 * controls. While m_bLoading is set, value changes made by the code are not taken for edits. The
 * handlers look up the active document and pane anew on each call, so nothing is cached when the
 * user switches windows.
 */
#include "analysis/ui/fo_smoothing_group.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/tracking_selection.h"
#include "analysis/ui/fo_check_group.h"
#include "app/ui/active_panes.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"

namespace {

// The number becomes the object name, so 1158 gives "IDC_1158" and a control can be found by it.
QString Id(int id)
{
    return QStringLiteral("IDC_%1").arg(id);
}

// The transition radios: "Off", "Amdf" and "Autocorrelation" with the method index each stands for.
constexpr int kTransitionRadioMethods[3] = {0, FOMETHOD_AMDF, FOMETHOD_AUTOCORRELATION};

// How long a second focus on a rank edit counts as the second of a pair.
constexpr int kRankPairMs = 1000;

// The grid row of the first Dynamic slider: under the "Dynamic" button, which is under the
// Interpolation sliders (rows 1 to 3) and their ranks (row 4).
constexpr int kDynamicFirstRow = 6;

} // namespace

// Only builds and connects the controls; the values of the active document appear once
// LoadControls runs. The check group is used without a null test by the slider, smoothing and
// default handlers, so it has to be valid for as long as those can run.
CFoSmoothingGroup::CFoSmoothingGroup(CFoCheckGroup* check, QWidget* parent) : QWidget(parent), m_pCheck(check)
{
    setObjectName(QStringLiteral("FoPostProcessing"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* top = new QHBoxLayout;
    m_pAll = new QCheckBox(QStringLiteral("All"), this);
    m_pAll->setObjectName(Id(2088));
    m_pAll->setToolTip(QStringLiteral("Apply the settings to the whole sound and recompute the Fo"));
    m_pAll->setChecked(m_bAll);
    auto* defaults = new QPushButton(QStringLiteral("Default"), this);
    defaults->setObjectName(Id(1326));
    defaults->setToolTip(QStringLiteral("Restore default values"));
    top->addWidget(m_pAll);
    top->addStretch(1);
    top->addWidget(defaults);
    layout->addLayout(top);

    using T = Target;
    // Voicing thresholds: vertical sliders whose top is the strictest value.
    auto* voicing = new QGroupBox(QStringLiteral("Voicing"), this);
    auto* voicingGrid = new QGridLayout(voicing);
    // For these three sliders the row argument is the grid column, and they are inverted: position
    // = maximum - value. An intensity threshold of 18 on the 0 to 40 slider therefore sits at
    // position 22, and the top end stands for 0.
    AddSlider(voicingGrid, 0, 1158, QStringLiteral("Zero crossings"), QStringLiteral("Adjust zero crossing voicing value"),
              Column::Voicing, true, 0, 200, QStringLiteral("%1 "),
              [](const T& t) { return t.audio.VoisSeuil; }, [](const T& t, int v) { t.audio.VoisSeuil = v; });
    AddSlider(voicingGrid, 1, 1160, QStringLiteral("Intensity"), QStringLiteral("Adjust intensity voicing value"),
              Column::Voicing, true, 0, 40, QStringLiteral("%1 dB"),
              [](const T& t) { return t.audio.IntensSeuil; }, [](const T& t, int v) { t.audio.IntensSeuil = v; });
    AddSlider(voicingGrid, 2, 1162, QStringLiteral("Harmonics"),
              QStringLiteral("Adjust harmonic percentage voicing value"), Column::Voicing, true, 0, 100,
              QStringLiteral("%1 %"), [](const T& t) { return t.audio.TauxHarm; },
              [](const T& t, int v) { t.audio.TauxHarm = v; });
    layout->addWidget(voicing);

    // The two ways of joining the Fo values, each with its column of sliders.
    auto* smoothing = new QGroupBox(QStringLiteral("Smoothing"), this);
    auto* grid = new QGridLayout(smoothing);
    // The index in m_pKind is the value stored in the pane's FoPostProcessing, 0 for Interpolation
    // and 1 for Dynamic, and also the index into m_kindLabels. Reordering the two buttons would
    // swap the stored meaning.
    m_pKind[0] = new QRadioButton(QStringLiteral("Interpolation"), this);
    m_pKind[0]->setObjectName(Id(1674));
    m_pKind[0]->setToolTip(QStringLiteral("Select linear smoothing"));
    m_pKind[1] = new QRadioButton(QStringLiteral("Dynamic"), this);
    m_pKind[1]->setObjectName(Id(1675));
    m_pKind[1]->setToolTip(QStringLiteral("Select dynamic smoothing"));
    // Each way with its sliders under it (the Interpolation column, its ranks, then the Dynamic
    // column): side by side, the setup bar left each slider a few pixels.
    grid->addWidget(m_pKind[0], 0, 0, 1, 3);
    grid->addWidget(m_pKind[1], kDynamicFirstRow - 1, 0, 1, 3);
    // One setter serves the Median slider of both columns. It writes both fields, so the two
    // getters, one reading Median and the other Median2, agree after any move.
    const auto median = [](const T& t, int v) { t.audio.Median = t.audio.Median2 = v; };
    AddSlider(grid, 1, 1177, QStringLiteral("Interpolation"), QStringLiteral("Adjust interpolation value"),
              Column::Interpolation, false, 0, 16, QStringLiteral("%1"),
              [](const T& t) { return t.audio.Interpol; }, [](const T& t, int v) { t.audio.Interpol = v; });
    AddSlider(grid, 2, 1104, QStringLiteral("Group"), QStringLiteral("Adjust group value"), Column::Interpolation,
              false, 0, 16, QStringLiteral("%1"), [](const T& t) { return t.audio.Group; },
              [](const T& t, int v) { t.audio.Group = v; });
    AddSlider(grid, 3, 1175, QStringLiteral("Median"), QStringLiteral("Ajust median filter"), Column::Interpolation,
              false, 0, 16, QStringLiteral("%1"), [](const T& t) { return t.audio.Median; }, median);
    AddSlider(grid, 1, 1181, QStringLiteral("Strength"), QStringLiteral("Ajust dynamic smoothing"), Column::Dynamic,
              false, 1, 200, QStringLiteral("%1"), [](const T& t) { return t.pane.DynamicStrength; },
              [](const T& t, int v) { t.pane.DynamicStrength = v; });
    AddSlider(grid, 2, 1103, QStringLiteral("Buffer size"), QStringLiteral("Adjust dynamic buffer size"),
              Column::Dynamic, false, 5, 50, QStringLiteral("%1"), [](const T& t) { return t.audio.DynamicNbItem; },
              [](const T& t, int v) { t.audio.DynamicNbItem = v; });
    AddSlider(grid, 3, 1171, QStringLiteral("Values"), QStringLiteral("Adjust dynamic buffer value"), Column::Dynamic,
              false, 1, 4, QStringLiteral("%1"), [](const T& t) { return t.audio.DynamicNbValue; },
              [](const T& t, int v) { t.audio.DynamicNbValue = v; });
    AddSlider(grid, 4, 1173, QStringLiteral("Turbulence"), QStringLiteral("Adjust dynamic buffer turbulence"),
              Column::Dynamic, false, 0, 16, QStringLiteral("%1"), [](const T& t) { return t.audio.Turbulence; },
              [](const T& t, int v) { t.audio.Turbulence = v; });
    AddSlider(grid, 5, 1179, QStringLiteral("Median"), QStringLiteral("Adjust dynamic buffer median filter"),
              Column::Dynamic, false, 0, 16, QStringLiteral("%1"), [](const T& t) { return t.audio.Median2; },
              median);
    AddSlider(grid, 6, 1183, QStringLiteral("Min voiced"), QStringLiteral("Adjust minimum voicing duration"),
              Column::Dynamic, false, 0, 100, QStringLiteral("%1 ms"),
              [](const T& t) { return t.pane.ShortestVoicedMs; }, [](const T& t, int v) { t.pane.ShortestVoicedMs = v; });

    // The order in which the running smoother applies its three stages.
    auto* ranks = new QHBoxLayout;
    ranks->addWidget(new QLabel(QStringLiteral("Rank"), this));
    // The order is Interpolation, Group, Median. ShowRanks fills the edits in this order, and
    // eventFilter passes the index of the first two on to OnRankFocus.
    const int rankIds[3] = {1636, 1635, 1637};
    for (int i = 0; i < 3; ++i) {
        m_pRank[i] = new QLineEdit(this);
        m_pRank[i]->setObjectName(Id(rankIds[i]));
        // The text cannot be typed; a rank changes when its edit gets the focus.
        m_pRank[i]->setReadOnly(true);
        m_pRank[i]->setMaximumWidth(40);
        ranks->addWidget(m_pRank[i]);
    }
    m_pRank[0]->setToolTip(QStringLiteral("Interpolation rank: click once for 1, twice within a second for 2"));
    m_pRank[1]->setToolTip(QStringLiteral("Group rank: click once for 1, twice within a second for 2"));
    m_pRank[2]->setToolTip(QStringLiteral("Median rank"));
    // Only Interpolation and Group are watched. Focusing the Median rank changes nothing, and
    // RestoreDefaults is the one place here that writes it.
    m_pRank[0]->installEventFilter(this);
    m_pRank[1]->installEventFilter(this);
    ranks->addStretch(1);
    grid->addLayout(ranks, 4, 0, 1, 3);
    m_pRankTimer = new QTimer(this);
    // Nothing is connected to the timeout. OnRankFocus just asks whether the timer is still
    // running, so it serves as a one-second memory of the previous focus.
    m_pRankTimer->setSingleShot(true);
    m_pRankTimer->setInterval(kRankPairMs);
    layout->addWidget(smoothing);

    // The Fo check around voicing transitions: a method and a window for each direction.
    auto* transitions = new QGroupBox(QStringLiteral("Transitions"), this);
    auto* tgrid = new QGridLayout(transitions);
    m_pTransition = new QCheckBox(QStringLiteral("Check transitions"), this);
    m_pTransition->setObjectName(Id(2056));
    tgrid->addWidget(m_pTransition, 0, 0, 1, 5);
    const int comboIds[2] = {2110, 2111};
    const int radioIds[2][3] = {{2104, 2105, 2106}, {2107, 2108, 2109}};
    const int spinIds[2] = {2089, 2091};
    const QString captions[2] = {QStringLiteral("Unvoiced to voiced"), QStringLiteral("Voiced to unvoiced")};
    // With row = 1 + d * 3, the first direction takes grid rows 1 to 3 and the second rows 4 to 6,
    // below the check box in row 0.
    for (int d = 0; d < 2; ++d) {
        // Each direction on three rows (caption, method and window, the method buttons), which fit
        // the setup bar's width.
        const int row = 1 + d * 3;
        tgrid->addWidget(new QLabel(captions[d], this), row, 0, 1, 5);
        m_pTransitionMethod[d] = new QComboBox(this);
        m_pTransitionMethod[d]->setObjectName(Id(comboIds[d]));
        m_pTransitionMethod[d]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_pTransitionMethod[d]->setMinimumContentsLength(12);
        // Items are added in method order from 0, so a combo index is the method number itself.
        // The handlers and LoadTransitions rely on this and do no mapping.
        for (int m = 0; m <= FOMETHOD_PRESET; ++m)
            m_pTransitionMethod[d]->addItem(FoMethodName(m));
        tgrid->addWidget(m_pTransitionMethod[d], row + 1, 1, 1, 2);
        m_pTransitionMs[d] = new QSpinBox(this);
        m_pTransitionMs[d]->setObjectName(Id(spinIds[d]));
        m_pTransitionMs[d]->setRange(0, 500);
        m_pTransitionMs[d]->setSuffix(QStringLiteral(" ms"));
        tgrid->addWidget(m_pTransitionMs[d], row + 1, 3);
        m_pTransitionRadios[d] = new QButtonGroup(this);
        m_pTransitionRadios[d]->setExclusive(false); // a method without a button checks none
        const QString radioText[3] = {QStringLiteral("Off"), QStringLiteral("Amdf"), QStringLiteral("Autocorrelation")};
        auto* radios = new QHBoxLayout;
        for (int r = 0; r < 3; ++r) {
            auto* b = new QRadioButton(radioText[r], this);
            b->setObjectName(Id(radioIds[d][r]));
            // An exclusive radio button refuses to be unchecked by code. LoadTransitions needs to
            // clear all three when the method is one that has no button.
            b->setAutoExclusive(false);
            m_pTransitionRadios[d]->addButton(b, r);
            radios->addWidget(b);
        }
        tgrid->addLayout(radios, row + 2, 1, 1, 4);
    }
    layout->addWidget(transitions);

    // The clicked signal comes from the user and not from setChecked, so the boxes and radios can
    // be set by code without running these slots.
    connect(m_pAll, &QCheckBox::clicked, this, &CFoSmoothingGroup::SetAll);
    connect(defaults, &QPushButton::clicked, this, &CFoSmoothingGroup::RestoreDefaults);
    for (int k = 0; k < 2; ++k)
        connect(m_pKind[k], &QRadioButton::clicked, this, [this, k] { SetSmoothingKind(k); });
    connect(m_pTransition, &QCheckBox::clicked, this, [this](bool on) {
        if (CQuavelonView* pane = GetActiveAnalysisView())
            pane->m_analysisView.FoTransition = on ? 1 : 0;
    });
    // Each accessor returns a reference to the field of its direction, so one handler body both
    // selects and writes it. They capture d by value and are themselves copied into the slots,
    // because the slots run long after the loop has ended.
    for (int d = 0; d < 2; ++d) {
        const auto method = [d](VoicingTransitionSettings& s) -> int& { return d ? s.offsetMethod : s.onsetMethod; };
        const auto window = [d](VoicingTransitionSettings& s) -> int& { return d ? s.offsetMs : s.onsetMs; };
        // The activated signal is sent for a user's choice only, so setCurrentIndex in
        // LoadTransitions does not come back here and no m_bLoading test is needed.
        connect(m_pTransitionMethod[d], &QComboBox::activated, this, [this, method](int index) {
            if (CQuavelonView* pane = GetActiveAnalysisView(); pane && index >= 0) {
                method(pane->m_voicingTransitions) = index;
                LoadTransitions(*pane);
            }
        });
        // Since the group is not exclusive, clicking the radio that is already checked unchecks
        // it. LoadTransitions then sets it again from the stored method and brings the combo box
        // into line.
        connect(m_pTransitionRadios[d], &QButtonGroup::idClicked, this, [this, method](int r) {
            if (CQuavelonView* pane = GetActiveAnalysisView(); pane && r >= 0 && r < 3) {
                method(pane->m_voicingTransitions) = kTransitionRadioMethods[r];
                LoadTransitions(*pane);
            }
        });
        // Unlike the signals above, valueChanged is also sent when the code calls setValue.
        // Without the m_bLoading test, loading one pane's window would be handled as an edit.
        connect(m_pTransitionMs[d], &QSpinBox::valueChanged, this, [this, window](int ms) {
            if (m_bLoading)
                return;
            if (CQuavelonView* pane = GetActiveAnalysisView())
                window(pane->m_voicingTransitions) = std::clamp(ms, 0, 500);
        });
    }
    // Neither radio is checked yet, so this leaves the Interpolation sliders enabled and the
    // Dynamic ones disabled until a kind is loaded or clicked.
    EnableKindControls();
}

// Makes the caption, slider and readout of one setting and appends its row to m_sliders. The range
// is set before the signals are connected, so building the controls never reaches OnSliderMoved.
// The getter and setter work in real values; only the slider position is mirrored for inverted
// rows.
void CFoSmoothingGroup::AddSlider(QGridLayout* grid, int row, int id, const QString& label, const QString& tip,
                                  Column column, bool inverted, int minimum, int maximum, const QString& format,
                                  std::function<int(const Target&)> get,
                                  std::function<void(const Target&, int)> set)
{
    auto* caption = new QLabel(label, this);
    auto* slider = new QSlider(inverted ? Qt::Vertical : Qt::Horizontal, this);
    slider->setObjectName(Id(id));
    slider->setRange(minimum, maximum);
    slider->setToolTip(tip);
    if (inverted) {
        slider->setTickPosition(QSlider::TicksRight);
        // Kept tall enough to be dragged when the page scrolls and its controls take their least heights.
        slider->setMinimumHeight(60);
    }
    // The interval shows only on the inverted sliders, since the others keep Qt's default of no
    // tick marks.
    slider->setTickInterval(id == 1158 ? 20 : id == 1160 ? 6 : 10);
    auto* readout = new QLabel(this);
    // As wide as the widest value the slider shows: the slider takes the rest of the setup bar.
    const QFontMetrics metrics = readout->fontMetrics();
    readout->setMinimumWidth(std::max(metrics.horizontalAdvance(QString(format).arg(minimum)),
                                      metrics.horizontalAdvance(QString(format).arg(maximum))) +
                             4);
    if (column == Column::Voicing) {
        // One column per threshold (row gives the column): caption, slider, readout.
        grid->addWidget(caption, 0, row, Qt::AlignHCenter);
        grid->addWidget(slider, 1, row, Qt::AlignHCenter);
        grid->addWidget(readout, 2, row, Qt::AlignHCenter);
    } else {
        // The Dynamic sliders' rows 1.. follow the Interpolation column.
        const int r = column == Column::Interpolation ? row : kDynamicFirstRow - 1 + row;
        // Interpolation rows 1 to 3 keep their number. Dynamic row 1 lands in grid row 6 - 1 + 1 =
        // 6 and row 6 in grid row 11, which leaves row 4 to the ranks and row 5 to the "Dynamic"
        // button.
        grid->addWidget(caption, r, 0);
        grid->addWidget(slider, r, 1);
        grid->addWidget(readout, r, 2);
        // The slider row does not hold its caption, so captions are kept here by kind for
        // EnableKindControls to grey them with their sliders.
        m_kindLabels[column == Column::Interpolation ? 0 : 1].push_back(caption);
    }
    // The slot captures the index and not a pointer to the row, because m_sliders is still growing
    // and its rows may move.
    const size_t index = m_sliders.size();
    m_sliders.push_back({slider, readout, column, inverted, std::move(get), std::move(set), format});
    connect(slider, &QSlider::valueChanged, this, [this, index](int position) { OnSliderMoved(index, position); });
    // During a drag each step only stores the value and updates the readouts; the costly refresh
    // waits for the release.
    connect(slider, &QSlider::sliderReleased, this, &CFoSmoothingGroup::RefreshAfterChange);
}

// Turns the position into a value, writes it through the row's setter, captures the settings and
// then shows all rows again. The setter has to come before the capture, or the captured settings
// would miss the change. Does nothing without an active document and pane.
void CFoSmoothingGroup::OnSliderMoved(size_t index, int position)
{
    if (m_bLoading)
        return;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!doc || !pane)
        return;
    SliderRow& row = m_sliders[index];
    // The slider's range bounds the value, so nothing out of range reaches the analysis.
    const int value = std::clamp(row.inverted ? row.slider->maximum() - position : position,
                                 row.slider->minimum(), row.slider->maximum());
    const Target t{doc->m_audio, *pane};
    row.set(t, value);
    // Sent for every slider, as the rows are not told apart here; the check group needs the kind
    // and strength for its frame mode.
    m_pCheck->SetSmoothing(pane->FoPostProcessing, pane->DynamicStrength);
    CaptureSettings(doc->m_audio);
    // Both median sliders show the one median.
    m_bLoading = true;
    // setValue can send valueChanged for another slider, such as the second Median. m_bLoading is
    // set around the loop so that those calls return at once instead of nesting.
    for (SliderRow& r : m_sliders) {
        const int v = r.get(t);
        r.slider->setValue(r.inverted ? r.slider->maximum() - v : v);
        r.readout->setText(QString(r.format).arg(v));
    }
    m_bLoading = false;
    // A slider moved by the keyboard has no release: its change is applied at once.
    if (!row.slider->isSliderDown())
        RefreshAfterChange();
}

// Call it after the buffer's fields have been changed. With "All" on, the same settings also
// become the global ones; with it off, the global settings keep what they had. It works on the
// buffer alone, so values held by the pane, such as DynamicStrength, are not passed to it.
void CFoSmoothingGroup::CaptureSettings(CAudioBuffer& audio) const
{
    audio.GetAnalysisParams(audio.m_currentSettings);
    if (m_bAll)
        audio.m_globalSettings = audio.m_currentSettings;
}

// Shows the stored values of the active document and pane without changing them. Without both, the
// controls keep what they last showed.
void CFoSmoothingGroup::LoadControls()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!doc || !pane)
        return;
    m_bLoading = true;
    const Target t{doc->m_audio, *pane};
    for (SliderRow& r : m_sliders) {
        // Only the slider is held to its range; the readout shows the stored value. An Interpol of
        // 20 would put the slider at its end, 16, and still read 20, and the buffer keeps 20
        // because m_bLoading blocks the write.
        const int v = std::clamp(r.get(t), r.slider->minimum(), r.slider->maximum());
        r.slider->setValue(r.inverted ? r.slider->maximum() - v : v);
        r.readout->setText(QString(r.format).arg(r.get(t)));
    }
    m_pAll->setChecked(m_bAll);
    const int kind = pane->FoPostProcessing ? 1 : 0;
    m_pKind[kind]->setChecked(true);
    m_pKind[1 - kind]->setChecked(false);
    m_pCheck->SetSmoothing(kind, pane->DynamicStrength);
    m_pTransition->setChecked(pane->m_analysisView.FoTransition != 0);
    ShowRanks(doc->m_audio);
    LoadTransitions(*pane);
    EnableKindControls();
    m_bLoading = false;
}

// Called both from LoadControls, with m_bLoading already set, and straight from the transition
// handlers. It therefore puts back the flag it found: clearing it would end the guard of
// LoadControls too early.
void CFoSmoothingGroup::LoadTransitions(const CQuavelonView& pane)
{
    const bool loading = std::exchange(m_bLoading, true);
    const VoicingTransitionSettings& s = pane.m_voicingTransitions;
    const int methods[2] = {s.onsetMethod, s.offsetMethod};
    const int windows[2] = {s.onsetMs, s.offsetMs};
    for (int d = 0; d < 2; ++d) {
        m_pTransitionMethod[d]->setCurrentIndex(std::clamp(methods[d], 0, int(FOMETHOD_PRESET)));
        for (int r = 0; r < 3; ++r)
            m_pTransitionRadios[d]->button(r)->setChecked(methods[d] == kTransitionRadioMethods[r]);
        m_pTransitionMs[d]->setValue(windows[d]);
    }
    m_bLoading = loading;
}

void CFoSmoothingGroup::ShowRanks(const CAudioBuffer& audio)
{
    const int ranks[3] = {audio.InterpolationRank, audio.GroupRank, audio.MedianRank};
    for (int i = 0; i < 3; ++i)
        m_pRank[i]->setText(QStringLiteral("%1 ").arg(ranks[i]));
}

// Reads the kind from the "Dynamic" radio and not from the pane, so callers set the radios first.
// The voicing sliders are skipped because they stay usable with either kind.
void CFoSmoothingGroup::EnableKindControls()
{
    const bool dynamic = m_pKind[1]->isChecked();
    for (SliderRow& r : m_sliders) {
        if (r.column == Column::Voicing)
            continue;
        const bool on = (r.column == Column::Dynamic) == dynamic;
        r.slider->setEnabled(on);
        r.readout->setEnabled(on);
    }
    for (int k = 0; k < 2; ++k)
        for (QWidget* w : m_kindLabels[k])
            w->setEnabled((k == 1) == dynamic);
}

// Any non-zero kind counts as 1. The radios and sliders switch even when no pane is active;
// storing the kind and telling the check group need one. The pane is redrawn here only with "All"
// on.
void CFoSmoothingGroup::SetSmoothingKind(int kind)
{
    kind = kind ? 1 : 0;
    m_pKind[kind]->setChecked(true);
    m_pKind[1 - kind]->setChecked(false);
    EnableKindControls();
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!pane)
        return;
    pane->FoPostProcessing = kind;
    m_pCheck->SetSmoothing(kind, pane->DynamicStrength);
    if (m_bAll)
        pane->RefreshPane();
}

// Turning it on copies the document's current settings to the global ones and redraws the pane.
// Turning it off only changes the flag, so the global settings stay as they are.
void CFoSmoothingGroup::SetAll(bool on)
{
    m_bAll = on;
    m_pAll->setChecked(on);
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!on || !doc)
        return;
    doc->m_audio.m_globalSettings = doc->m_audio.m_currentSettings;
    if (CQuavelonView* pane = GetActiveAnalysisView())
        pane->RefreshPane();
}

// Gives the focused rank 1, or 2 if another focus came less than a second before. From
// Interpolation 2 and Group 1, focusing Interpolation makes them 1 and 2; focusing Group within
// the second then asks for 2, which it already has. So the edit visited first gets 1 and the next
// one 2. The Median rank is not touched.
void CFoSmoothingGroup::OnRankFocus(int which)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || which < 0 || which > 1)
        return;
    CAudioBuffer& a = doc->m_audio;
    int* ranks[2] = {&a.InterpolationRank, &a.GroupRank};
    // Has to be read before the new rank is written, since the other field receives it when both
    // would hold the same rank. That keeps the two ranks different if they were so before.
    const int previous = *ranks[which];
    int rank = 1;
    // Both edits share the one timer. Stopping it here ends the pair, so a third focus starts
    // again with rank 1.
    if (m_pRankTimer->isActive()) {
        m_pRankTimer->stop();
        rank = 2;
    } else {
        m_pRankTimer->start();
    }
    *ranks[which] = rank;
    if (*ranks[1 - which] == rank)
        *ranks[1 - which] = previous; // the two ranks swap
    CaptureSettings(a);
    ShowRanks(a);
}

// Only listens for the focus: the event still goes on to the base class, so the edit handles it as
// usual.
bool CFoSmoothingGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        for (int i = 0; i < 2; ++i)
            if (watched == m_pRank[i])
                OnRankFocus(i);
    return QWidget::eventFilter(watched, event);
}

// The check group is reset first and DefaultsRestored is sent on both paths, so both happen even
// with no document open. With a document and pane, the fields are all written before the capture,
// and LoadControls then shows them and hands the new kind and strength to the check group. The
// refresh comes last, after the signal's direct listeners have run. The "All" flag and the pane's
// FoTransition are left alone.
void CFoSmoothingGroup::RestoreDefaults()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    m_pCheck->RestoreDefaults();
    if (!doc || !pane) {
        emit DefaultsRestored();
        return;
    }
    CAudioBuffer& a = doc->m_audio;
    a.Group = 3;
    a.Interpol = 4;
    a.DynamicNbItem = 8;
    a.DynamicNbValue = 2;
    a.Turbulence = 4;
    a.Median = a.Median2 = 3;
    a.VoisSeuil = 100;
    a.IntensSeuil = 18;
    a.TauxHarm = 33;
    a.InterpolationRank = 1;
    a.GroupRank = 2;
    a.MedianRank = 3;
    pane->FoPostProcessing = 1;
    pane->DynamicStrength = 100;
    pane->ShortestVoicedMs = 40;
    pane->m_voicingTransitions = VoicingTransitionSettings{};
    CaptureSettings(a);
    LoadControls();
    emit DefaultsRestored();
    RefreshAfterChange();
}

// Recomputes the Fo only with "All" on, the Fo display on and a range that is not empty, and then
// only for the samples the pane shows. The pane is redrawn in any case once there is a document
// and a pane.
void CFoSmoothingGroup::RefreshAfterChange()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* pane = GetActiveAnalysisView();
    if (!doc || !pane)
        return;
    uint32_t begin = 0, end = 0;
    // The order of the tests matters: ShownSampleRange fills begin and end, which are both 0 until
    // then, so they can be compared only after it has succeeded.
    if (m_bAll && pane->FZeroOn && pane->ShownSampleRange(begin, end) && begin < end)
        doc->m_audio.ComputeFZeroSelection(FZERORANGE{0, int32_t(begin), int32_t(end)});
    pane->RefreshPane();
}
