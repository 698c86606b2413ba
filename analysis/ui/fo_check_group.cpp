/*
 * Builds the panel of the Fo quality check and runs the check on a document and its view. The
 * controls write straight into m_settings, and OnCheck works on a normalised copy of them. A run
 * goes either through the sound by frames or, in view mode, screen by screen with the lower pane
 * scrolling along. The marks found end up in the sound buffer, from where the pane is refreshed,
 * while m_result keeps the counts behind the displayed rates.
 */
#include "analysis/ui/fo_check_group.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/active_panes.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"

CFoCheckGroup::CFoCheckGroup(QWidget* parent)
    : QGroupBox(QStringLiteral("Fo quality check (Mono or left channel only)"), parent)
{
    setObjectName(QStringLiteral("FoQualityCheck"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    const auto add = [&](const char* id, const QString& label, int low, int high, int* value) {
        auto* spin = new QSpinBox(this);
        spin->setObjectName(QString::fromLatin1(id));
        // The range comes before the value because a new QSpinBox accepts just 0 to 99 and would
        // cut a larger setting.
        spin->setRange(low, high);
        // The value is set before the signal is connected. The handler calls ShowProducts, which
        // writes to labels that do not exist yet while the spin boxes are being made.
        spin->setValue(*value);
        form->addRow(label, spin);
        connect(spin, &QSpinBox::valueChanged, this, [this, value](int v) {
            *value = v;
            ShowProducts();
        });
        return spin;
    };
    // RestoreDefaults finds these boxes by their object names, so an id changed here must be
    // changed there too.
    add("IDC_2030", QStringLiteral("Sampling"), 2, 1000, &m_settings.samplingMs);
    add("IDC_2036", QStringLiteral("Window"), 2, 300, &m_settings.windowSteps);
    add("IDC_2034", QStringLiteral("Overlap"), 0, 50, &m_settings.overlapSteps);
    add("IDC_2044", QStringLiteral("Min vowel"), 1, 80, &m_settings.minVowelSteps);
    add("IDC_2086", QStringLiteral("Screen duration"), 1, 8, &m_settings.screenSeconds);
    add("IDC_2038", QStringLiteral("Consistency"), 0, 32, &m_settings.consistencyThreshold);
    add("IDC_2040", QStringLiteral("Transition"), 0, 32, &m_settings.transitionThreshold);
    add("IDC_2051", QStringLiteral("Creak"), 0, 50, &m_settings.creakThreshold);
    const auto label = [&](const char* id) {
        auto* l = new QLabel(QStringLiteral("0"), this);
        l->setObjectName(QString::fromLatin1(id));
        return l;
    };
    // These three labels show the durations that ShowProducts derives from the step settings, and
    // it must not run before they exist.
    m_windowMs = label("IDC_2047");
    m_overlapMs = label("IDC_2048");
    m_vowelMs = label("IDC_2049");
    auto* products = new QHBoxLayout;
    products->addWidget(m_windowMs);
    products->addWidget(m_overlapMs);
    products->addWidget(m_vowelMs);
    layout->addLayout(products);

    // Like the spin boxes, each check box stores through a pointer into this object. The box is a
    // child of the group, so the pointer stays good as long as the box can emit. No product
    // depends on these flags, hence no ShowProducts.
    const auto check = [&](const char* id, bool* value) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QString::fromLatin1(id));
        box->setChecked(*value);
        connect(box, &QCheckBox::toggled, this, [value](bool on) { *value = on; });
        return box;
    };
    auto* tests = new QHBoxLayout;
    // The three tests, each marking its failing windows in its own colour.
    const struct {
        const char* id;
        const char* text;
        const char* tip;
        bool* value;
    } testBoxes[] = {{"IDC_2053", "Consistency", "Mark inconsistent windows in red", &m_settings.consistencyOn},
                     {"IDC_2055", "Transition", "Mark windows with too short voicing in blue", &m_settings.transitionOn},
                     {"IDC_2054", "Creak", "Mark creaky windows in green", &m_settings.creakOn}};
    // The table's pointers lead to the flags in m_settings, so toggling a box changes the next run
    // without further code.
    for (const auto& t : testBoxes) {
        QCheckBox* box = check(t.id, t.value);
        box->setText(QString::fromLatin1(t.text));
        box->setToolTip(QString::fromLatin1(t.tip));
        tests->addWidget(box);
    }
    layout->addLayout(tests);

    // "View" beside the scope rather than before the three tests: on one row the four boxes need
    // more than the setup bar's width. Made here so that Tab reaches it after the tests, as it is shown.
    auto* view = check("IDC_2046", &m_viewMode);
    view->setText(QStringLiteral("View"));
    auto* screen = new QRadioButton(QStringLiteral("Screen"), this);
    screen->setObjectName(QStringLiteral("IDC_2042"));
    auto* buffer = new QRadioButton(QStringLiteral("Buffer"), this);
    buffer->setObjectName(QStringLiteral("IDC_2043"));
    (m_settings.scope == 0 ? screen : buffer)->setChecked(true);
    // Listening to one button is enough: radio buttons with the same parent exclude each other, so
    // choosing "Buffer" switches "Screen" off and stores 1.
    connect(screen, &QRadioButton::toggled, this, [this](bool on) { m_settings.scope = on ? 0 : 1; });
    auto* scope = new QHBoxLayout;
    scope->addWidget(view);
    scope->addWidget(screen);
    scope->addWidget(buffer);
    layout->addLayout(scope);

    auto* run = new QPushButton(QStringLiteral("Check"), this);
    run->setObjectName(QStringLiteral("IDC_1776"));
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setObjectName(QStringLiteral("IDC_1777"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(run);
    buttons->addWidget(clear);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(QStringLiteral("Press Escape to stop"), this));

    m_consistencyRate = label("IDC_1638");
    m_transitionRate = label("IDC_1639");
    m_windows = label("IDC_1640");
    m_creakRate = label("IDC_1641");
    auto* rates = new QHBoxLayout;
    for (QLabel* l : {m_consistencyRate, m_transitionRate, m_creakRate, m_windows})
        rates->addWidget(l);
    layout->addLayout(rates);

    // The active document and view are looked up at the click, not when the panel is built. Either
    // may be null, and both handlers test for that.
    connect(run, &QPushButton::clicked, this,
            [this] { OnCheck(GetActiveQuavelonDoc(), GetActiveAnalysisView()); });
    connect(clear, &QPushButton::clicked, this,
            [this] { OnClearCheck(GetActiveQuavelonDoc(), GetActiveAnalysisView()); });
    // All labels exist from here on, so the starting texts "0" can be replaced by the real values.
    ShowProducts();
    ShowRates();
}

// Takes values that have no control in this group. Any non-zero kind becomes 1, and the strength
// is held within 1 to 200: (5, 500) is stored as 1 and 200.
void CFoCheckGroup::SetSmoothing(int kind, int strength)
{
    m_settings.smoothingKind = kind ? 1 : 0;
    m_settings.dynamicStrength = std::clamp(strength, 1, 200);
}

// Resets the eight numeric settings and the displayed rates. The test boxes, the scope, the view
// mode and the smoothing values keep their state, and marks already stored in a sound are not
// touched.
void CFoCheckGroup::RestoreDefaults()
{
    const FoCheckSettings defaults;
    FoCheckSettings& s = m_settings;
    s.samplingMs = defaults.samplingMs;
    s.windowSteps = defaults.windowSteps;
    s.overlapSteps = defaults.overlapSteps;
    s.minVowelSteps = defaults.minVowelSteps;
    s.screenSeconds = defaults.screenSeconds;
    s.consistencyThreshold = defaults.consistencyThreshold;
    s.transitionThreshold = defaults.transitionThreshold;
    s.creakThreshold = defaults.creakThreshold;
    // The pairs hold copies of the numbers, so the spin boxes' handlers can write to m_settings
    // during the loop without changing what is still to be set.
    const std::pair<const char*, int> spins[] = {
        {"IDC_2030", s.samplingMs},          {"IDC_2036", s.windowSteps},        {"IDC_2034", s.overlapSteps},
        {"IDC_2044", s.minVowelSteps},       {"IDC_2086", s.screenSeconds},      {"IDC_2038", s.consistencyThreshold},
        {"IDC_2040", s.transitionThreshold}, {"IDC_2051", s.creakThreshold}};
    for (const auto& [id, value] : spins)
        if (auto* spin = findChild<QSpinBox*>(QString::fromLatin1(id)))
            spin->setValue(value);
    m_result = FoCheckResult{};
    // Called explicitly because a spin box that already shows its default emits no signal, so its
    // handler would not refresh the products.
    ShowProducts();
    ShowRates();
}

void CFoCheckGroup::ShowProducts()
{
    m_windowMs->setText(QString::number(m_settings.WindowMs()));
    m_overlapMs->setText(QString::number(m_settings.OverlapMs()));
    m_vowelMs->setText(QString::number(m_settings.ShortestRunMs()));
}

void CFoCheckGroup::ShowRates()
{
    ShowRates(m_result);
}

void CFoCheckGroup::ShowRates(const FoCheckResult& r)
{
    const auto percent = [](int v) { return QStringLiteral("%1 %").arg(v); };
    m_consistencyRate->setText(percent(r.Rate(r.consistencyFailures)));
    m_transitionRate->setText(percent(r.Rate(r.transitionFailures)));
    m_creakRate->setText(percent(r.Rate(r.creakFailures)));
    m_windows->setText(QString::number(r.windows));
    // repaint() draws at once. During a screen by screen run this is called between screens, where
    // a queued update would wait for the event loop.
    for (QLabel* l : {m_consistencyRate, m_transitionRate, m_creakRate, m_windows})
        l->repaint();
}

void CFoCheckGroup::OnClearCheck(CQuavelonDoc* doc, CQuavelonView* view)
{
    // The rates are reset even without a document, so the panel does not go on showing old
    // figures.
    m_result = FoCheckResult{};
    ShowRates();
    if (!doc)
        return;
    doc->m_audio.m_foCheckMarks.clear();
    // clear() keeps the vector's storage; this asks for it to be given back.
    doc->m_audio.m_foCheckMarks.shrink_to_fit();
    if (view)
        view->RefreshPane();
}

// Checks the range one pane screen at a time and adds everything up in result. It returns true
// when at least one screen could be checked, and false at once when there is no layer view, no
// usable width or an empty range. The pane's position and width are put back at the end.
bool CFoCheckGroup::CheckScreenByScreen(CAudioBuffer& audio, CQuavelonView& view, int64_t first, int64_t end,
                                        const FoCheckSettings& settings, const FoPeakCounter& peaks,
                                        FoCheckResult& result, const std::function<bool()>& keepGoing)
{
    CWaveView* layers = view.GetLayerView();
    const int64_t width = FoCheckScreenWidth(settings, audio.m_nSampleRate);
    const int64_t valid = audio.ValidSampleFrames();
    end = std::min(end, valid);
    if (!layers || width <= 0 || first >= end)
        return false;
    // The lower pane shows `shown` samples from `from`. Scrolling to sample 0 would give the pane its
    // default width back, so the start of the sound is reached from sample 1, which the pane rounds
    // down to its sampling step.
    const auto show = [layers, valid](int64_t from, int64_t shown) {
        layers->m_nShownWidth = uint32_t(std::min(shown, valid)); // a short sound is one screen
        layers->ScrollToSample(int(std::max<int64_t>(from, 1)));
    };
    // Saved before the first scroll, since show() overwrites both values.
    const uint32_t keptFirst = layers->m_nFirstSample, keptWidth = layers->m_nShownWidth;
    FoCheckScreen screen{first, width};
    bool ran = false;
    while (screen.first < end && !result.cancelled) {
        // An empty function means the run cannot be stopped from here. On a stop the loop is left
        // by break and not by return, so the pane is still restored below.
        if (keepGoing && !keepGoing()) {
            result.cancelled = true;
            break;
        }
        show(screen.first, width);
        // The refresh must come before CheckShownFo, which reads the values held by the pane's
        // columns; without it the previous screen would be checked again.
        view.RefreshPane(); // the columns hold the Fo of this screen
        // Cleared for each screen, so that NextFoCheckScreen does not work from a position left by
        // the one before.
        result.nextWindow = 0;
        // The call stands on the left of || on purpose: with ran first, the short circuit would
        // skip every screen after the first success.
        ran = CheckShownFo(audio, view, settings, peaks, result, keepGoing, screen.first, end) || ran;
        ShowRates(result);
        // The next start depends on what this screen's check left in result, so this has to follow
        // the check.
        screen.first = NextFoCheckScreen(screen, result);
    }
    show(keptFirst, keptWidth);
    view.RefreshPane();
    return ran;
}

bool CFoCheckGroup::OnCheck(CQuavelonDoc* doc, CQuavelonView* view)
{
    if (!doc || !view)
        return false;
    // Normalising works on a copy, so adjusted values do not slip into the settings behind the
    // controls.
    FoCheckSettings settings = m_settings;
    const QString refused = NormaliseFoCheckSettings(settings);
    if (!refused.isEmpty()) {
        qv::QvMessageBox(refused, qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    CAudioBuffer& audio = doc->m_audio;
    // With a null view the old marks and rates go without a redraw; the pane is refreshed once the
    // new marks are in place.
    OnClearCheck(doc, nullptr);
    const int64_t valid = audio.ValidSampleFrames();
    if (valid == 0 || audio.m_nSampleRate == 0)
        return false;
    // The whole sound is the default and also applies when the view cannot give a displayed range.
    int64_t first = 0, end = valid;
    if (settings.scope == 0) {
        uint32_t begin = 0, last = 0;
        if (view->GetDisplayRange(begin, last)) {
            first = begin;
            end = std::min<int64_t>(last, valid);
        }
    }
    // One Fo per pixel column of a screen of the chosen duration.
    const int64_t columns = std::max(view->CurveWidth(), 1);
    // The product is formed in 64 bits to avoid overflow. With 2 seconds at 44100 Hz over 1000
    // columns it is 88200 / 1000 = 88 samples; the lower limit of 1 keeps the step from becoming
    // zero on a wide pane.
    const int64_t step =
        std::max<int64_t>(int64_t(settings.screenSeconds) * audio.m_nSampleRate / columns, 1);
    qv::LongOperation operation;
    if (!operation.Started())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FoCheckResult result;
    // Pump() answers true when the run should stop, hence the negation. The same function is
    // passed to both ways of checking.
    const auto keepGoing = [&] { return !operation.Pump(); };
    const FoPeakCounter peaks = BufferPeakCounter(audio);
    bool ran = false;
    if (m_viewMode)
        if (CWaveView* layers = view->GetLayerView())
            layers->ClearSelection();
    // For "Buffer" the start is capped at valid - 1, so at least one sample remains in the range.
    // The step computed above plays no part in this mode.
    if (m_viewMode) {
        // "Screen" walks the shown range, "Buffer" the sound from the lower pane's first sample.
        if (settings.scope == 1)
            if (CWaveView* layers = view->GetLayerView())
                first = std::min<int64_t>(layers->m_nFirstSample, valid - 1);
        ran = CheckScreenByScreen(audio, *view, first, end, settings, peaks, result, keepGoing);
    } else {
        ran = CheckFoByFrames(audio, first, end, step, settings, peaks, result, keepGoing);
    }
    // Must match the setOverrideCursor call above, because Qt stacks override cursors; a return
    // added between the two would leave the wait cursor on.
    QApplication::restoreOverrideCursor();
    // The view mode reads one Fo per pane column: when a sampling step is narrower than a column the
    // pane cannot give the values, and the user is told instead of seeing nothing happen.
    if (m_viewMode && !ran && !result.cancelled)
        qv::QvMessageBox(QStringLiteral("The analysis pane shows too long a range for the sampling step: "
                                        "zoom in, or uncheck the view mode to check by frames."),
                         qv::MB_OK | qv::MB_ICONWARNING);
    // The result is copied first, then its marks are moved into the sound buffer and the copy's
    // marks dropped, so the panel keeps just the counts. A run stopped halfway passes here too, so
    // what it found so far is kept.
    m_result = result;
    audio.m_foCheckMarks = std::move(result.marks);
    m_result.marks.clear();
    ShowRates();
    // Comes after the marks are stored, so that the pane is redrawn with them.
    view->RefreshPane();
    return ran;
}
