// The "RIFF" tab of the colour sheet: how the analysis pane draws the extra signal channels 1..4.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cstdlib>

#include "app/clock_format.h"
#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/scroll_page.h"
#include "display/ui/analysis_pane.h"
#include "display/ui/page_color_tabs.h"

namespace {
using S = CAnalysisPaneSettings;

// Channel n's element of one of the four-channel arrays of the active pane.
CPageColorTab::IntField Channel(int (S::*member)[4], int n)
{
    // The pane is looked up at each call and not captured, so one accessor keeps working when
    // another analysis pane becomes active. It yields null without a pane; n is not checked and
    // must be 0..3.
    return [member, n]() -> int* {
        CQuavelonView* view = GetActiveAnalysisView();
        return view ? &(static_cast<S&>(*view).*member)[n] : nullptr;
    };
}

// The fields are filled by position from kIds, so a member moved here without its column there
// would give controls each other's ids.
struct ChannelIds {
    int group, on, scale, size, sizeLabel, pos, posLabel, delay, delayLabel, width, reduc, colour;
};
constexpr ChannelIds kIds[4] = {
    {2299, 2287, 2341, 2273, 2277, 2274, 2278, 2290, 2291, 2283, 3150, 2281},
    {2308, 2288, 2340, 2275, 2279, 2276, 2280, 2309, 2327, 2284, 3152, 2282},
    {2322, 2320, 2339, 2302, 2306, 2304, 2307, 2328, 2330, 3146, 3154, 2301},
    {2319, 2321, 2338, 2313, 2317, 2315, 2318, 2331, 2333, 3148, 3156, 2312},
};
constexpr int kSwatchIds[4] = {2323, 2324, 2325, 2326};

// name() writes the colour as "#rrggbb", the form the style sheet takes: COLORREF 0x0000FF becomes
// QColor(255, 0, 0) and then "#ff0000". A swatch not built yet is skipped.
void PaintSwatch(QWidget* swatch, COLORREF colour)
{
    if (swatch)
        swatch->setStyleSheet(
            QStringLiteral("background-color: %1;").arg(CPageColorTab::ToQColor(colour).name()));
}
} // namespace

CPageColorSubglottal::CPageColorSubglottal(QWidget* parent)
    : CPageColorTab(QStringLiteral("RIFF"), QStringLiteral("PageColorSubglottal"), parent)
{
}

// Each helper that binds a value makes the widget, connects it to its field and stores a loader,
// so Reload can fill the page later without knowing the controls. Loaders and m_groupControls are
// appended to, so this must run once per page.
void CPageColorSubglottal::OnInitDialog()
{
    m_bSyncScales = 0;
    // Four channel groups are taller than a short sheet: they scroll rather than squeeze the sliders.
    QWidget* content = ScrollingPageContent(this);
    auto* outer = new QVBoxLayout(content);
    // The four channels one above the other, each across the bar's width, so that every caption
    // and value reads in the narrow setup bar.
    auto* channels = new QVBoxLayout;
    outer->addLayout(channels);
    const auto percent = [](int v) { return QStringLiteral("%1 %").arg(v); };
    const auto ms = [](int v) { return QStringLiteral("%1 ms").arg(v); };
    const auto redraw = [](int) { RedrawPane(); };
    for (int n = 0; n < 4; ++n) {
        const ChannelIds& id = kIds[n];
        auto* group = new QGroupBox(QStringLiteral("Ch %1").arg(n + 1), this);
        group->setObjectName(QStringLiteral("IDC_%1").arg(id.group));
        auto* g = new QGridLayout(group);
        g->setVerticalSpacing(2);
        channels->addWidget(group);
        std::vector<QWidget*>& controls = m_groupControls[n];
        // Left out of the controls list, since AfterLoad disables that list for a channel that is
        // off and this box is the way to switch it on again.
        AddCheck(g, 0, 0, id.on, QStringLiteral("On"), Channel(&S::SubglottalOn, n));
        // The scale comes and goes over the pane's picture, without analysing the sound again.
        controls.push_back(
            AddCheck(g, 0, 1, id.scale, QStringLiteral("Sc"), Channel(&S::SubglottalScaleOn, n), [n] {
                // The box's handler stores the new state before this runs, so the second argument
                // is true exactly when the scale was just switched off.
                if (CQuavelonView* view = GetActiveAnalysisView())
                    view->DrawChannelScale(n, !view->SubglottalScaleOn[n]);
            }));
        const ColorField colour = [n]() -> COLORREF* {
            CQuavelonView* view = GetActiveAnalysisView();
            return view ? &view->SubglottalColor[n] : nullptr;
        };
        // m_swatch[n] is read through the page at the click, because the swatch is created only
        // further down. The chosen colour is already in the pane by then, so colour() gives the
        // new one.
        QPushButton* colourButton =
            AddColor(g, 0, 2, id.colour, QStringLiteral("Color"), colour, [this, n, colour] {
                if (const COLORREF* c = colour())
                    PaintSwatch(m_swatch[n], *c);
                RedrawPane();
            });
        // Narrower than a default button, so the group keeps within the setup bar's width.
        colourButton->setMinimumWidth(48);
        controls.push_back(colourButton);
        m_swatch[n] = new QWidget(group);
        m_swatch[n]->setObjectName(QStringLiteral("IDC_%1").arg(kSwatchIds[n]));
        m_swatch[n]->setFixedSize(24, 16);
        g->addWidget(m_swatch[n], 0, 3);
        controls.push_back(m_swatch[n]);
        // The swatch is not a bound control, so it needs a loader of its own for Reload to refresh
        // it.
        AddLoader([this, n, colour] {
            if (const COLORREF* c = colour())
                PaintSwatch(m_swatch[n], *c);
        });
        // No moved action is passed: a drag updates the field and the value label, and the pane is
        // redrawn once at the release.
        QSlider* sliders[3] = {
            AddSlider(g, 1, 0, id.size, id.sizeLabel, QStringLiteral("Size"), 0, 200, 10,
                      Channel(&S::SubglottalSize, n), percent, redraw),
            AddSlider(g, 1, 1, id.pos, id.posLabel, QStringLiteral("Pos"), 0, 100, 10,
                      Channel(&S::SubglottalPosition, n), percent, redraw),
            AddSlider(g, 1, 2, id.delay, id.delayLabel, QStringLiteral("Delay"), 0, 100, 10,
                      Channel(&S::SubglottalDelay, n), ms, redraw)};
        for (QSlider* slider : sliders) {
            slider->setMinimumHeight(64);
            controls.push_back(slider);
        }
        auto* spins = new QGridLayout;
        g->addLayout(spins, 1, 3, Qt::AlignTop);
        controls.push_back(
            AddSpin(spins, 0, 0, id.width, QStringLiteral("Width"), 1, 8, Channel(&S::SubglottalWidth, n)));
        controls.push_back(
            AddSpin(spins, 1, 0, id.reduc, QStringLiteral("Reduc"), 1, 20, Channel(&S::CoeffReduc, n)));
    }
    auto* bottom = new QGridLayout;
    outer->addLayout(bottom);
    AddButton(bottom, 0, 0, 2272, QStringLiteral("Default"), [this] { OnDefault(); });
    // This field is the page's own member, so it is never null, and the empty action keeps a
    // toggle from redrawing the pane.
    AddCheck(bottom, 0, 1, 2289, QStringLiteral("Sync scales"), [this] { return &m_bSyncScales; }, {})
        ->hide();
    bottom->addWidget(new QLabel(QStringLiteral("Block duration"), this), 0, 2);
    m_duration = new QLineEdit(this);
    // The same number goes to ShowBlockDuration, so the two must change together.
    m_duration->setObjectName(QStringLiteral("IDC_2346"));
    m_duration->setReadOnly(true);
    bottom->addWidget(m_duration, 0, 3);
    outer->addStretch(1);
}

void CPageColorSubglottal::AfterLoad(CQuavelonView& view, bool)
{
    // A channel's group is live only while the channel is drawn; its "On" box always is.
    for (int n = 0; n < 4; ++n)
        for (QWidget* w : m_groupControls[n])
            w->setEnabled(view.SubglottalOn[n] != 0);
}

// Resets width, size, position, delay and colour; the on and scale switches and CoeffReduc keep
// their values.
void CPageColorSubglottal::OnDefault()
{
    CQuavelonView* view = GetActiveAnalysisView();
    if (!view)
        return;
    const S& d = view->m_defaults;
    for (int n = 0; n < 4; ++n) {
        view->SubglottalWidth[n] = d.SubglottalWidth[n];
        view->SubglottalSize[n] = d.SubglottalSize[n];
        view->SubglottalPosition[n] = d.SubglottalPosition[n];
        view->SubglottalDelay[n] = d.SubglottalDelay[n];
        view->SubglottalColor[n] = d.SubglottalColor[n];
    }
    // The fields are written first and then copied into the controls with their signals blocked,
    // so the whole reset costs one redraw.
    Reload();
    RedrawPane();
}

void CPageColorSubglottal::ShowSelectionDuration()
{
    CQuavelonView* view = GetActiveAnalysisView();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!view || !doc)
        return;
    int begin = 0, end = 0;
    view->PixelsToSamples(view->m_rcSelection, begin, end);
    // abs makes the order of the two ends irrelevant: 3000 to 1000 counts as 2000 samples, just
    // like 1000 to 3000.
    ShowBlockDuration(uint32_t(std::abs(end - begin)), doc->m_audio.m_nSampleRate, doc->m_bClockTime != 0,
                      this, 2346);
}

void CPageColorSubglottal::ShowSelectionDurationOnTab()
{
    CMainFrame* frame = GetMainFrame();
    // Without a frame, or before the tab is built, page is null and the call does nothing.
    if (auto* page = frame ? frame->findChild<CPageColorSubglottal*>() : nullptr)
        page->ShowSelectionDuration();
}
