// The Intensity, Time and Wave tabs of the colour sheet.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/ui/active_panes.h"
#include "app/ui/quavelon_doc.h"
#include "display/ui/page_color_tabs.h"
#include "display/ui/analysis_pane.h"
#include "app/ui/wave_view.h"

namespace {
using S = CAnalysisPaneSettings;

QString Percent(int v)
{
    return QStringLiteral("%1 %").arg(v);
}

// The two column groups of a page ("Left", "Right" unless named) and a row for the buttons.
struct TwoColumns {
    // Index 0 is the left column and index 1 the right one, in both arrays.
    QGroupBox* groups[2];
    QGridLayout* grids[2];
    QGridLayout* buttons;
};
TwoColumns MakeColumns(QWidget* page, const QString& left, const QString& right)
{
    // The groups sit side by side with the button grid below them, and the stretch at the end
    // takes the spare height, so the controls stay at the top of a tall page. The layouts and
    // groups belong to the page through Qt's parent chain; the returned struct only points at them
    // and may be dropped once the page is filled.
    TwoColumns c{};
    auto* outer = new QVBoxLayout(page);
    auto* sets = new QHBoxLayout;
    outer->addLayout(sets);
    const QString titles[2] = {left, right};
    for (int set = 0; set < 2; ++set) {
        c.groups[set] = new QGroupBox(titles[set], page);
        c.grids[set] = new QGridLayout(c.groups[set]);
        sets->addWidget(c.groups[set]);
    }
    c.buttons = new QGridLayout;
    outer->addLayout(c.buttons);
    outer->addStretch(1);
    return c;
}

// Copies the default companions of the members into the active pane's settings.
void CopyDefaults(CQuavelonView& view, std::initializer_list<int S::*> ints,
                  std::initializer_list<COLORREF S::*> colours)
{
    // The view is itself a settings object, so one pointer to member addresses the same field in
    // the live settings and in m_defaults. A field missing from the caller's lists keeps its
    // present value, so a new setting must be added there to be reset.
    S& s = view;
    for (int S::*m : ints)
        s.*m = view.m_defaults.*m;
    for (COLORREF S::*m : colours)
        s.*m = view.m_defaults.*m;
}

// A released slider stores its position; the pane is drawn again.
std::function<void(int)> RedrawOnRelease()
{
    // The position argument is ignored because the slider is already bound to its setting through
    // PaneInt; only the drawing is left to do.
    return [](int) { CPageColorTab::RedrawPane(); };
}
} // namespace

// ---------------------------------------------------------------------------------- Intensity

CPageColorIntensity::CPageColorIntensity(QWidget* parent)
    : CPageColorTab(QStringLiteral("Intensity"), QStringLiteral("PageColorIntensity"), parent)
{
}

// Builds two matching columns, the left bound to the Intensity fields and the right to the
// Intensity2 fields. Each control gets its setting through PaneInt or PaneColor, so no value is
// copied here; AfterLoad and OnDefault rely on the controls and bindings made in this method.
void CPageColorIntensity::OnInitDialog()
{
    const TwoColumns c = MakeColumns(this, QStringLiteral("Left"), QStringLiteral("Right"));
    QGridLayout* g = c.grids[0];
    AddCheck(g, 0, 0, 1170, QStringLiteral("On"), PaneInt(&S::IntensityOn));
    QCheckBox* filled = AddCheck(g, 0, 1, 1171, QStringLiteral("Filled curve"), PaneInt(&S::IntensityFull));
    // AddCheck has already put the box in row 0, so it is taken out of the grid before it is
    // placed again in row 4, spanning both columns.
    g->removeWidget(filled);
    g->addWidget(filled, 4, 0, 1, 2); // below the sliders, across the column, so that its caption reads
    AddSpin(g, 1, 0, 1148, QStringLiteral("Width"), 1, 8, PaneInt(&S::IntensityWidth));
    AddSlider(g, 2, 0, 1139, 1140, QStringLiteral("Size"), 0, 100, 10, PaneInt(&S::IntensitySize), Percent,
              RedrawOnRelease());
    AddSlider(g, 2, 1, 1141, 1142, QStringLiteral("Position"), 0, 100, 10, PaneInt(&S::IntensityPosition),
              Percent, RedrawOnRelease());
    AddColor(g, 3, 0, 1147, QStringLiteral("Color"), PaneColor(&S::IntensityColor));

    g = c.grids[1];
    m_second = AddCheck(g, 0, 0, 1169, QStringLiteral("On"), PaneInt(&S::Intensity2On));
    // The box is created and bound but hidden at once; its setting has no visible control here,
    // though OnDefault still resets it.
    AddCheck(g, 0, 1, 1172, QStringLiteral("Full"), PaneInt(&S::Intensity2Full))->hide();
    AddSpin(g, 1, 0, 1151, QStringLiteral("Width"), 1, 8, PaneInt(&S::Intensity2Width));
    AddSlider(g, 2, 0, 1143, 1144, QStringLiteral("Size"), 0, 100, 10, PaneInt(&S::Intensity2Size), Percent,
              RedrawOnRelease());
    AddSlider(g, 2, 1, 1145, 1146, QStringLiteral("Position"), 0, 100, 10, PaneInt(&S::Intensity2Position),
              Percent, RedrawOnRelease());
    AddColor(g, 3, 0, 1150, QStringLiteral("Color"), PaneColor(&S::Intensity2Color));

    AddButton(c.buttons, 0, 0, 1807, QStringLiteral("Default"), [this] { OnDefault(); });
    SetTips({1170, 1169, 1148, 1151, 1139, 1140, 1141, 1142, 1143, 1144, 1145, 1146, 1147, 1150});
}

void CPageColorIntensity::AfterLoad(CQuavelonView&, bool stereo)
{
    // Of the right column, only the On box follows the channel count here; the width, sliders and
    // colour are not switched by this method.
    m_second->setEnabled(stereo);
}

void CPageColorIntensity::OnDefault()
{
    CQuavelonView* view = GetActiveAnalysisView();
    if (!view)
        return;
    // The settings are written before Reload, so that the controls pick up the new values, and the
    // pane is redrawn last. Both channels are reset, even when the sound is mono.
    CopyDefaults(*view,
                 {&S::IntensityOn, &S::Intensity2On, &S::IntensityWidth, &S::Intensity2Width,
                  &S::IntensitySize, &S::Intensity2Size, &S::IntensityPosition, &S::Intensity2Position,
                  &S::IntensityFull, &S::Intensity2Full},
                 {&S::IntensityColor, &S::Intensity2Color});
    Reload();
    RedrawPane();
}

// ---------------------------------------------------------------------------------- Time

CPageColorTime::CPageColorTime(QWidget* parent)
    : CPageColorTab(QStringLiteral("Time"), QStringLiteral("PageColorTime"), parent)
{
}

// Builds the two curve columns, the display style, the pause duration and the Default button. Two
// local helpers carry the special rules: one builds a release handler that copies a Time slider's
// position to the matching Fo field, the other makes a colour button that stores the complement of
// the chosen colour. The right-hand controls are collected in m_right for AfterLoad.
void CPageColorTime::OnInitDialog()
{
    const TwoColumns c = MakeColumns(this, QStringLiteral("Left"), QStringLiteral("Right"));
    // A released slider moves the Fo curve with the Time curve: both share one scale.
    const auto shared = [](int S::*fzero) {
        // The member pointer is captured by value, as the handler outlives this call. Releasing
        // the left Size slider at 40 leaves TimeSize at 40 through its binding and sets FZeroSize
        // to 40 here. The view is looked up at release time, so the change goes to the pane active
        // then.
        return [fzero](int position) {
            if (CQuavelonView* view = GetActiveAnalysisView())
                static_cast<S&>(*view).*fzero = position;
            RedrawPane();
        };
    };
    // The Time curve is drawn with an inverting pen: its colours are stored complemented.
    const auto complemented = [this](QGridLayout* g, int row, int column, int id, COLORREF S::*member) {
        const ColorField field = PaneColor(member);
        return AddColor(
            g, row, column, id, QStringLiteral("Color"),
            [field] {
                const COLORREF* c = field();
                return c ? *c : COLORREF(0);
            },
            [field](COLORREF chosen) {
                // The mask clears the top byte that the complement sets, keeping a plain 24-bit
                // colour: a chosen 0x0000FF becomes 0xFFFFFF00 after the complement and is stored
                // as 0xFFFF00.
                if (COLORREF* c = field())
                    *c = ~chosen & 0xFFFFFF;
            });
    };

    QGridLayout* g = c.grids[0];
    AddCheck(g, 0, 0, 2051, QStringLiteral("On"), PaneInt(&S::TimeOn));
    AddSpin(g, 1, 0, 2066, QStringLiteral("Width"), 1, 8, PaneInt(&S::TimeWidth));
    AddSlider(g, 2, 0, 2053, 2059, QStringLiteral("Size"), 0, 100, 10, PaneInt(&S::TimeSize), Percent,
              shared(&S::FZeroSize));
    AddSlider(g, 2, 1, 2054, 2060, QStringLiteral("Position"), 0, 100, 10, PaneInt(&S::TimePosition), Percent,
              shared(&S::FZeroPosition));
    // The colour buttons stack under the sliders, so that their captions read in the setup bar.
    auto* colours = new QGridLayout;
    g->addLayout(colours, 3, 0, 1, 2);
    complemented(colours, 0, 0, 2065, &S::TimeColor);
    AddColor(colours, 1, 0, 2071, QStringLiteral("Spectro color"), PaneColor(&S::TimeSpectroCombColor));
    AddColor(colours, 2, 0, 2072, QStringLiteral("Print color"), PaneColor(&S::TimePrintSpectroCombColor));

    g = c.grids[1];
    // The group box goes into the list as well, so its title is greyed together with its controls.
    m_right.push_back(c.groups[1]);
    m_right.push_back(AddCheck(g, 0, 0, 2052, QStringLiteral("On"), PaneInt(&S::Time2On)));
    m_right.push_back(AddSpin(g, 1, 0, 2069, QStringLiteral("Width"), 1, 8, PaneInt(&S::Time2Width)));
    m_right.push_back(AddSlider(g, 2, 0, 2055, 2061, QStringLiteral("Size"), 0, 100, 10,
                                PaneInt(&S::Time2Size), Percent, shared(&S::FZero2Size)));
    m_right.push_back(AddSlider(g, 2, 1, 2056, 2062, QStringLiteral("Position"), 0, 100, 10,
                                PaneInt(&S::Time2Position), Percent, shared(&S::FZero2Position)));
    colours = new QGridLayout;
    g->addLayout(colours, 3, 0, 1, 2);
    m_right.push_back(complemented(colours, 0, 0, 2068, &S::Time2Color));
    m_right.push_back(
        AddColor(colours, 1, 0, 2073, QStringLiteral("Spectro color"), PaneColor(&S::Time2SpectroCombColor)));
    m_right.push_back(
        AddColor(colours, 2, 0, 2074, QStringLiteral("Print color"), PaneColor(&S::Time2PrintSpectroCombColor)));

    auto* display = new QGroupBox(QStringLiteral("Display"), this);
    auto* displayGrid = new QGridLayout(display);
    auto* staircase = new QRadioButton(QStringLiteral("Staircase"), display);
    auto* bezier = new QRadioButton(QStringLiteral("Bezier"), display);
    // The object names carry the control numbers, since these two buttons are made directly and
    // not by one of the Add helpers.
    staircase->setObjectName(QStringLiteral("IDC_2115"));
    bezier->setObjectName(QStringLiteral("IDC_2116"));
    displayGrid->addWidget(staircase, 0, 0);
    displayGrid->addWidget(bezier, 0, 1);
    c.buttons->addWidget(display, 0, 0, 1, 3);
    // Staircase stands for style 0 and Bezier for style 1. The style is copied into the inner
    // lambda by an init capture, because a structured binding cannot be captured by plain name
    // before C++20.
    for (auto [button, style] : {std::pair{staircase, 0}, std::pair{bezier, 1}})
        connect(button, &QRadioButton::toggled, this, [this, style = style](bool on) {
            CQuavelonView* view = GetActiveAnalysisView();
            // A change of choice fires toggled twice, once for the button going off and once for
            // the one going on; only the latter may store its style. The Loading test keeps a
            // button set from the settings from writing back to them and redrawing the pane.
            if (!on || Loading() || !view)
                return;
            view->TimeCurveStyle = style;
            RedrawPane();
        });
    AddLoader([staircase, bezier] {
        // Any style other than 0 selects Bezier. Checking one button unchecks the other, as radio
        // buttons with the same parent exclude each other. Without an active view both stay as
        // they are.
        if (CQuavelonView* view = GetActiveAnalysisView())
            (view->TimeCurveStyle ? bezier : staircase)->setChecked(true);
    });
    AddSpin(c.buttons, 1, 0, 2117, QStringLiteral("Pause duration"), 100, 1000,
            [this]() -> int* {
                // The address is fetched from the active view on each call and not kept, so the
                // spin box follows a change of pane; null means there is no value to edit.
                CQuavelonView* view = GetActiveAnalysisView();
                return view ? &view->TimePauseDuration : nullptr;
            },
            [this] { RedrawPane(); });
    AddButton(c.buttons, 2, 0, 2075, QStringLiteral("Default"), [this] { OnDefault(); });
    SetTips({2051, 2052, 2066, 2069, 2053, 2054, 2055, 2056, 2059, 2060, 2061, 2062, 2065, 2068});
}

void CPageColorTime::AfterLoad(CQuavelonView&, bool stereo)
{
    // The whole right column is switched, since a mono sound has no second channel for it to
    // describe.
    for (QWidget* w : m_right)
        w->setEnabled(stereo);
}

void CPageColorTime::OnDefault()
{
    CQuavelonView* view = GetActiveAnalysisView();
    if (!view)
        return;
    // The Fo sizes and positions are reset too, because the sliders of this page move both curves
    // and the shared scale would otherwise split. The display style and the pause duration are not
    // in the lists and keep their values.
    CopyDefaults(*view,
                 {&S::TimeOn, &S::Time2On, &S::TimeWidth, &S::TimeSize, &S::TimePosition, &S::Time2Width,
                  &S::Time2Size, &S::Time2Position, &S::FZeroSize, &S::FZero2Size, &S::FZeroPosition,
                  &S::FZero2Position},
                 {&S::TimeColor, &S::Time2Color, &S::TimeSpectroCombColor, &S::TimePrintSpectroCombColor,
                  &S::Time2SpectroCombColor, &S::Time2PrintSpectroCombColor});
    Reload();
    RedrawPane();
}

// ---------------------------------------------------------------------------------- Wave

CPageColorWave::CPageColorWave(QWidget* parent)
    : CPageColorTab(QStringLiteral("Wave"), QStringLiteral("PageColorWave"), parent)
{
}

// Builds the controls for the waveform's size, position, offset and colour. Size and position only
// affect drawing, but a released Offset slider goes through ApplyOffsets, which changes the
// samples themselves. The colour button on the left picks its target by channel count, while the
// hidden buttons at the end each address a single colour.
void CPageColorWave::OnInitDialog()
{
    const TwoColumns c = MakeColumns(this, QStringLiteral("Position"), QStringLiteral("Right"));
    const auto signedLabel = [](int v) { return QString::number(v); };

    QGridLayout* g = c.grids[0];
    AddCheck(g, 0, 0, 1202, QStringLiteral("On"), PaneInt(&S::WaveOn));
    AddSlider(g, 1, 0, 1188, 1198, QStringLiteral("Size"), 0, 100, 10, PaneInt(&S::WaveSize), Percent,
              RedrawOnRelease());
    AddSlider(g, 1, 1, 1189, 1199, QStringLiteral("Pos"), 0, 100, 10, PaneInt(&S::WavePosition), Percent,
              RedrawOnRelease());
    // The range runs to both sides of zero, so the label shows the plain signed number and not a
    // percentage.
    AddSlider(g, 2, 0, 1196, 1206, QStringLiteral("Offset"), -200, 200, 20, PaneInt(&S::WaveOffset),
              signedLabel, [this](int) { ApplyOffsets(true); });
    // Mono: the view's colour and the strip's; stereo: the left channel's.
    AddColor(
        g, 3, 0, 1665, QStringLiteral("Color"),
        [] {
            const CQuavelonView* view = GetActiveAnalysisView();
            const CQuavelonDoc* doc = GetActiveQuavelonDoc();
            if (!view || !doc)
                return COLORREF(0);
            // In mono the view's colour is shown for both the view and the strip, since the setter
            // below gives them the same value.
            return doc->m_audio.m_nChannels == 2 ? view->Wave1Color : view->WaveColor;
        },
        [](COLORREF chosen) {
            CQuavelonView* view = GetActiveAnalysisView();
            const CQuavelonDoc* doc = GetActiveQuavelonDoc();
            if (!view || !doc)
                return;
            if (doc->m_audio.m_nChannels == 2)
                view->Wave1Color = chosen;
            else
                view->WaveColor = view->Wave0Color = chosen;
        },
        RedrawPaneAndStrip);

    g = c.grids[1];
    m_second = AddCheck(g, 0, 0, 1203, QStringLiteral("On"), PaneInt(&S::Wave2On));
    AddSlider(g, 1, 0, 1190, 1200, QStringLiteral("Size"), 0, 100, 10, PaneInt(&S::Wave2Size), Percent,
              RedrawOnRelease());
    AddSlider(g, 1, 1, 1191, 1201, QStringLiteral("Pos"), 0, 100, 10, PaneInt(&S::Wave2Position), Percent,
              RedrawOnRelease());
    AddSlider(g, 2, 0, 1197, 1205, QStringLiteral("Offset"), -200, 200, 20, PaneInt(&S::Wave2Offset),
              signedLabel, [this](int) { ApplyOffsets(false); });
    AddColor(g, 3, 0, 1666, QStringLiteral("Color"), PaneColor(&S::Wave2Color), RedrawPaneAndStrip);

    AddButton(c.buttons, 0, 0, 1808, QStringLiteral("Default"), [this] { OnDefault(); });

    // Each colour on its own, kept hidden: the view's, the strip's mono trace, the two channels.
    auto* hidden = new QWidget(this);
    hidden->setObjectName(QStringLiteral("HiddenControls"));
    hidden->hide();
    auto* h = new QGridLayout(hidden);
    AddColor(h, 0, 0, 1195, QStringLiteral("View"), PaneColor(&S::WaveColor), RedrawPane);
    // This colour belongs to the strip alone, so the analysis pane is not redrawn. The backing
    // image is invalidated as well as the strip, so that the trace is not repainted from an image
    // in the old colour.
    AddColor(h, 0, 1, 1194, QStringLiteral("Mono"), PaneColor(&S::Wave0Color), [] {
        if (CWaveView* layers = GetActiveLayerView()) {
            layers->InvalidateBackingImage();
            layers->InvalidateWaveStrip();
        }
    });
    AddColor(h, 0, 2, 1192, QStringLiteral("Left"), PaneColor(&S::Wave1Color), RedrawPaneAndStrip);
    AddColor(h, 0, 3, 1193, QStringLiteral("Right"), PaneColor(&S::Wave2Color), RedrawPaneAndStrip);
    SetTips({1202, 1203, 1188, 1189, 1190, 1191, 1196, 1197, 1198, 1199, 1200, 1201, 1205, 1206, 1665, 1666});
}

void CPageColorWave::AfterLoad(CQuavelonView&, bool stereo)
{
    m_second->setEnabled(stereo);
}

// Brings the samples in line with the Offset sliders. WaveOffset and Wave2Offset hold what the
// sliders ask for, the two Applied fields what the samples already contain; after a run they agree
// for each channel handled. The flag tells which slider was released and matters only for mono, as
// a stereo run always passes both channels.
void CPageColorWave::ApplyOffsets(bool left)
{
    CQuavelonView* view = GetActiveAnalysisView();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!view || !doc)
        return;
    CAudioBuffer& audio = doc->m_audio;
    const bool stereo = audio.m_nChannels == 2;
    if (!stereo && !left) {
        RedrawPaneAndStrip(); // a mono sound has no second channel to move
        return;
    }
    // The offsets already in the samples come out first, so that the samples carry the slider's
    // value and not the sum of every move; the keeper rebuilds them from the unshifted samples, so
    // that a sample clipped at a limit by one offset comes back by the next.
    if (stereo) {
        // With 50 already applied and the slider now at 80, the samples end up shifted by 80 and
        // not by 130.
        m_offsets.Apply(audio, view->WaveAppliedOffset, view->Wave2AppliedOffset, view->WaveOffset,
                        view->Wave2Offset);
        // The applied values may only be updated after Apply, which needs the old ones to know
        // what the samples contain.
        view->WaveAppliedOffset = view->WaveOffset;
        view->Wave2AppliedOffset = view->Wave2Offset;
    } else {
        // Mono passes 0 for the second channel, both as the old and as the new offset, and leaves
        // Wave2AppliedOffset alone.
        m_offsets.Apply(audio, view->WaveAppliedOffset, 0, view->WaveOffset, 0);
        view->WaveAppliedOffset = view->WaveOffset;
    }
    // The offset is part of the sound data and not just of the display, so the document counts as
    // changed.
    doc->SetModifiedFlag(TRUE);
    RedrawPaneAndStrip();
}

// Resets the display settings from the defaults, but takes the offsets out of the samples instead
// of copying a default for them. Restore must run while the Applied fields still hold their
// values; only then are these and the slider values cleared, and Reload comes after that so the
// sliders show zero.
void CPageColorWave::OnDefault()
{
    CQuavelonView* view = GetActiveAnalysisView();
    if (!view)
        return;
    CopyDefaults(*view,
                 {&S::WaveOn, &S::Wave2On, &S::WaveSize, &S::Wave2Size, &S::WavePosition, &S::Wave2Position},
                 {&S::WaveColor, &S::Wave0Color, &S::Wave1Color, &S::Wave2Color});
    // The offsets the sliders put into the samples come out again: the sound is given back as it
    // was, and the sliders at zero describe it.
    if (CQuavelonDoc* doc = GetActiveQuavelonDoc();
        doc && (view->WaveAppliedOffset || view->Wave2AppliedOffset)) {
        // This runs only if some offset has been applied, so pressing Default on an unshifted
        // sound does not mark the document as modified.
        CAudioBuffer& audio = doc->m_audio;
        if (audio.m_nChannels == 2)
            m_offsets.Restore(audio, view->WaveAppliedOffset, view->Wave2AppliedOffset);
        else
            m_offsets.Restore(audio, view->WaveAppliedOffset, 0);
        doc->SetModifiedFlag(TRUE);
    }
    // The fields are cleared even when nothing had to be restored, so a slider value that never
    // reached the samples is dropped as well.
    view->WaveOffset = view->Wave2Offset = 0;
    view->WaveAppliedOffset = view->Wave2AppliedOffset = 0;
    Reload();
    RedrawPaneAndStrip();
}
