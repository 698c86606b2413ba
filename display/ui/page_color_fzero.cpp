/*
 * Builds the "Fo" tab, which edits how two pitch curves are drawn in the active analysis pane, and
 * four contour thresholds and syllable spacings that belong to other setup pages. Controls are
 * bound to accessors that look up their target field, so the page holds no copy of the settings.
 * Dragging a slider ends automatic mode, and releasing it stores the position for the Fo curve and
 * its Time curve, then redraws. The Default button copies the view's own defaults back and reloads
 * the controls. Code elsewhere can turn automatic mode on through a shared pointer to the open
 * page.
 */
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/annotation_link.h"
#include "app/ui/links/marker_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "display/ui/page_color_tabs.h"
#include "display/ui/analysis_pane.h"

namespace {
// The page that SetAutoMode, which has no page of its own, must update. A QPointer turns null when
// the page is destroyed, so a closed setup sheet leaves no dangling pointer.
QPointer<CPageColorFZero>& OpenPage()
{
    static QPointer<CPageColorFZero> page;
    return page;
}
// A field of a page of the setup sheet, reached through the page's link; null while there is no
// main frame or no such page.
template <class LinkT> CPageColorTab::IntField PageInt(int& (LinkT::*member)())
{
    // The link is looked up on each call instead of being captured, so the accessor may be made
    // before the target page exists.
    return [member]() -> int* {
        LinkT* page = GetMainFrame() ? Link<LinkT>() : nullptr;
        return page ? &(page->*member)() : nullptr;
    };
}
QString Percent(int v)
{
    return QStringLiteral("%1 %").arg(v);
}
} // namespace

// Registers the page for SetAutoMode; a page constructed later takes the place of this one.
CPageColorFZero::CPageColorFZero(QWidget* parent)
    : CPageColorTab(QStringLiteral("Fo"), QStringLiteral("PageColorFzero"), parent)
{
    OpenPage() = this;
}

// The size scale runs backwards: 0 stands for the full Fo ceiling and 1000 for 0 Hz. With a
// ceiling of 800, size 250 gives (1000 - 250) * 800 / 1000 = 600 Hz. Without an active document
// the ceiling counts as 0, and the label reads "0 Hz".
QString CPageColorFZero::SizeLabel(int size) const
{
    const CQuavelonDoc* doc = GetActiveQuavelonDoc();
    const int max = doc ? doc->m_audio.FZeroMax : 0;
    return QStringLiteral("%1 Hz").arg(unsigned((1000 - size) * max / 1000));
}

void CPageColorFZero::OnInitDialog()
{
    using S = CAnalysisPaneSettings;
    auto* outer = new QVBoxLayout(this);
    auto* sets = new QHBoxLayout;
    outer->addLayout(sets);
    QGridLayout* grids[2];
    const QString titles[2] = {QStringLiteral("Left"), QStringLiteral("Right")};
    for (int set = 0; set < 2; ++set) {
        auto* group = new QGroupBox(titles[set], this);
        grids[set] = new QGridLayout(group);
        sets->addWidget(group);
    }
    const auto sizeLabel = [this](int v) { return SizeLabel(v); };
    // Shared by all four sliders, so moving one of the second curve's sliders also ends automatic
    // mode.
    const auto moved = [this] { SliderMoved(); };

    // Each set stacks its controls, so that every caption reads in the narrow setup bar.
    QGridLayout* g = grids[0];
    AddCheck(g, 0, 0, 1101, QStringLiteral("On"), PaneInt(&S::FZeroOn));
    AddCheck(g, 0, 1, 1103, QStringLiteral("Dotted"), PaneInt(&S::DisplayDot));
    m_automatic = AddCheck(g, 1, 0, 1105, QStringLiteral("Automatic"), PaneInt(&S::FZeroAutomatic));
    // AddCheck has put the box in a single cell; it is taken out to be placed again across two
    // columns.
    g->removeWidget(m_automatic);
    g->addWidget(m_automatic, 1, 0, 1, 2); // the whole width, so that its caption reads
    AddSpin(g, 2, 0, 1136, QStringLiteral("Width"), 1, 8, PaneInt(&S::FZeroWidth));
    AddSlider(
        g, 3, 0, 1130, 1133, QStringLiteral("F0Max"), 0, 1000, 100, PaneInt(&S::FZeroSize), sizeLabel,
        [this](int v) { SliderReleased(&S::FZeroSize, &S::TimeSize, v); }, moved);
    AddSlider(
        g, 3, 1, 1131, 1132, QStringLiteral("Position"), 0, 100, 10, PaneInt(&S::FZeroPosition), Percent,
        [this](int v) { SliderReleased(&S::FZeroPosition, &S::TimePosition, v); }, moved);
    auto* colours = new QGridLayout;
    g->addLayout(colours, 4, 0, 1, 2);
    AddColor(colours, 0, 0, 1134, QStringLiteral("Color"), PaneColor(&S::FZeroColor));
    AddColor(colours, 1, 0, 1139, QStringLiteral("Spectro color"), PaneColor(&S::FZeroSpectroCombColor));
    AddColor(colours, 2, 0, 1140, QStringLiteral("Print color"), PaneColor(&S::FZeroPrintSpectroCombColor));

    g = grids[1];
    m_second = AddCheck(g, 0, 0, 1102, QStringLiteral("On"), PaneInt(&S::FZero2On));
    AddCheck(g, 0, 1, 1104, QStringLiteral("Dotted"), PaneInt(&S::DisplayDot2));
    AddSpin(g, 2, 0, 157, QStringLiteral("Width"), 1, 8, PaneInt(&S::FZero2Width));
    // This range starts at 10, not 0, so the label stays just under the ceiling: with 800 Hz the
    // top reading is 792 Hz.
    AddSlider(
        g, 3, 0, 149, 1080, QStringLiteral("F0Max"), 10, 1000, 100, PaneInt(&S::FZero2Size), sizeLabel,
        [this](int v) { SliderReleased(&S::FZero2Size, &S::Time2Size, v); }, moved);
    AddSlider(
        g, 3, 1, 150, 1081, QStringLiteral("Position"), 0, 100, 10, PaneInt(&S::FZero2Position), Percent,
        [this](int v) { SliderReleased(&S::FZero2Position, &S::Time2Position, v); }, moved);
    colours = new QGridLayout;
    g->addLayout(colours, 4, 0, 1, 2);
    AddColor(colours, 0, 0, 1135, QStringLiteral("Color"), PaneColor(&S::FZero2Color));
    AddColor(colours, 1, 0, 1141, QStringLiteral("Spectro color"), PaneColor(&S::FZero2SpectroCombColor));
    AddColor(colours, 2, 0, 1142, QStringLiteral("Print color"), PaneColor(&S::FZero2PrintSpectroCombColor));

    // The contour thresholds that the Highlight and Annotation pages own; the glissando threshold and
    // the hesitation duration are kept hidden.
    auto* thresholds = new QGroupBox(QStringLiteral("Contours"), this);
    auto* t = new QGridLayout(thresholds);
    outer->addWidget(thresholds);
    // A new glissando or semitone threshold changes what every contour is: they are classified again.
    const auto reclassify = [] {
        if (IAnnotationPageLink* annotation = GetMainFrame() ? Link<IAnnotationPageLink>() : nullptr)
            annotation->ReclassifyAllContours();
    };
    // The pointer is kept because this spin box is built like the others and hidden further down.
    QSpinBox* glissando = AddSpin(t, 0, 0, 2255, QStringLiteral("Glissando threshold"), 5, 50,
                                  PageInt(&IMarkerPageLink::GlissandoConstant), reclassify);
    AddSpin(t, 1, 0, 2263, QStringLiteral("Semitone constant"), 5, 50,
            PageInt(&IMarkerPageLink::SemitoneThreshold), reclassify);
    // The empty callback means that a new duration or spacing does not classify the contours
    // again.
    QSpinBox* euh = AddSpin(t, 2, 0, 2257, QStringLiteral("Euh duration [ms]"), 200, 500,
                            PageInt(&IAnnotationPageLink::EuhDuration), {});
    AddSpin(t, 3, 0, 2259, QStringLiteral("Min syl space"), 200, 300,
            PageInt(&IAnnotationPageLink::MinSyllableSpacing), {});
    AddSpin(t, 4, 0, 2261, QStringLiteral("Max syl space"), 1200, 1500,
            PageInt(&IAnnotationPageLink::MaxSyllableSpacing), {});
    glissando->hide();
    euh->hide();
    // The rows must match those given to the two hidden spin boxes above; itemAtPosition returns
    // null for an empty cell.
    for (const int row : {0, 2})
        t->itemAtPosition(row, 0)->widget()->hide(); // their captions

    auto* buttons = new QGridLayout;
    outer->addLayout(buttons);
    AddButton(buttons, 0, 0, 1806, QStringLiteral("Default"), [this] { OnDefault(); });
    outer->addStretch(1);
    SetTips({1134, 1136, 1130, 1131, 1133, 1132, 157, 1135, 149, 150, 1080, 1081, 1101, 1102});
}

// Overwrites the view's FZero2On whatever it held before, then brings the checkbox into line with
// it.
void CPageColorFZero::AfterLoad(CQuavelonView& view, bool stereo)
{
    // The second curve is the second channel's: on for a stereo sound, off and greyed for a mono one.
    view.FZero2On = stereo ? 1 : 0;
    m_second->setChecked(stereo);
    m_second->setEnabled(stereo);
}

// A position chosen by hand replaces automatic scaling, so the view's flag and the checkbox are
// cleared together. The box is cleared even when no analysis view is active.
void CPageColorFZero::SliderMoved()
{
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->FZeroAutomatic = 0;
    // Keeps the checkbox's own change handler from running for a change made by the code.
    const QSignalBlocker block(m_automatic);
    m_automatic->setChecked(false);
}

// One routine serves four sliders: the member pointers name the Fo field and its matching Time
// field. Despite its name, position also carries the size when an F0Max slider is released.
void CPageColorFZero::SliderReleased(int CAnalysisPaneSettings::*fzero, int CAnalysisPaneSettings::*time,
                                     int position)
{
    CQuavelonView* view = GetActiveAnalysisView();
    if (!view)
        return;
    // The Time curve keeps the Fo curve's geometry.
    CAnalysisPaneSettings& s = *view;
    // Both fields are stored before the cache is cleared and the spectrogram realigned, because
    // those steps lead to drawing with the new scale.
    s.*fzero = position;
    s.*time = position;
    if (view->LpcSpectrogram)
        view->ClearSpectroCache(); // the LPC display is drawn to the Fo scale
    // A spectrogram aligned with the Fo scale follows its new size.
    if (ISpectroPageLink* spectro = SpectroPageLink())
        spectro->ReapplyFoAlignment();
    RedrawPane();
}

// Restores the listed fields from the view's m_defaults. The two "Dotted" settings are not in the
// lists and keep their values, as do the contour thresholds, which the view does not own.
void CPageColorFZero::OnDefault()
{
    CQuavelonView* view = GetActiveAnalysisView();
    if (!view)
        return;
    using S = CAnalysisPaneSettings;
    S& s = *view;
    const S& d = view->m_defaults;
    for (int S::*m : {&S::FZeroOn, &S::FZero2On, &S::FZeroWidth, &S::FZero2Width, &S::FZeroSize,
                      &S::FZero2Size, &S::FZeroPosition, &S::FZero2Position, &S::TimeSize, &S::Time2Size,
                      &S::TimePosition, &S::Time2Position, &S::FZeroAutomatic})
        s.*m = d.*m;
    for (COLORREF S::*m :
         {&S::FZeroColor, &S::FZero2Color, &S::FZeroSpectroCombColor, &S::FZeroPrintSpectroCombColor,
          &S::FZero2SpectroCombColor, &S::FZero2PrintSpectroCombColor})
        s.*m = d.*m;
    // Reload comes after the copying, so that the controls pick up the restored values.
    Reload();
    RedrawPane();
}

// Turns automatic mode on for the given view, which may be null, and ticks the box on the open
// page if there is one. The m_automatic test covers a page that is constructed but whose controls
// OnInitDialog has not yet built.
void CPageColorFZero::SetAutoMode(CQuavelonView* view)
{
    if (view)
        view->FZeroAutomatic = 1;
    if (CPageColorFZero* page = OpenPage(); page && page->m_automatic) {
        // Without the blocker, ticking the box here would run its handler as if the user had
        // clicked it.
        const QSignalBlocker block(page->m_automatic);
        page->m_automatic->setChecked(true);
    }
}
