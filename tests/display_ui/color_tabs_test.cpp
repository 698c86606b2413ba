// The colour sheet's curve and screen tabs: what each control writes into the panes, the sound and
// the split frame, and how entering a tab loads and greys its controls.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include "analysis/ui/page_spectro.h"
#include "annotation/contour_type_profile.h"
#include "annotation/ui/page_annotation.h"
#include "annotation/ui/page_marker.h"
#include "app/clock_format.h"
#include "synthesis/ui/page_synthe.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/profile_writer.h"
#include "display/ui/page_color.h"
#include "display/ui/page_color_tabs.h"
#include "platform/profile.h"
#include "pane_fixture.h"

namespace {
using S = CAnalysisPaneSettings;

// Fixture for the colour sheet's tabs on top of the pane fixture. A test loads a sound, enters a
// tab through the real setup sheet, works its controls by id, and then reads the result from the
// owner of the setting: the pane, the layer pane, the split frame, a page or the sample buffer.
// Constant sounds let a sample edit be checked with a single value.
class ColorTabs : public PaneTest {
public:
    // Opens a sound of `channels` channels whose every sample is `value`.
    void LoadConstant(int channels, int16_t value, int frames = 22050)
    {
        const std::string path = m_dir.toStdString() + "/tone.wav";
        // Channels are interleaved, so the buffer holds frames times channels values. The default
        // of 22050 frames at 22050 Hz gives one second of sound.
        ASSERT_TRUE(testkit::WriteWave16(path, std::vector<int16_t>(size_t(frames * channels), value), 22050,
                                         channels));
        QString name = QString::fromStdString(path);
        // Sample edits of an earlier step (the channel shift) are given up, so that no save dialog
        // stops the open.
        Doc().SetModifiedFlag(FALSE);
        ASSERT_TRUE(Doc().OpenSoundByPath(name));
        ShowAll();
    }
    // Opens the colour sheet on the tab of that class and loads it.
    template <class Page> Page* Enter(const char* className)
    {
        // The checks here are EXPECT, not ASSERT, because the fatal macros return without a value
        // and so compile only in void functions. The function goes on after a failure and can
        // return null.
        EXPECT_TRUE(CPageColor::ShowInnerPage(QString::fromLatin1(className)));
        Page* page = m_frame->findChild<Page*>();
        EXPECT_NE(page, nullptr);
        // The explicit Reload makes the controls show what a test wrote straight into the
        // settings, even when the tab was already the open one.
        if (page)
            page->Reload();
        return page;
    }
    // Controls carry their numeric id in the object name, so id 1130 is found as "IDC_1130". The
    // type must match as well. Callers use the pointer without a check, so the id has to exist on
    // the page passed in.
    template <class Control> static Control* Find(QWidget* page, int id)
    {
        auto* c = page->findChild<Control*>(QStringLiteral("IDC_%1").arg(id));
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    // A slider step ended at once (as a key press ends it): the release action runs.
    static void Release(QWidget* page, int id, int position) { Find<QSlider>(page, id)->setValue(position); }
    // The index counts 16-bit values, not frames. In a stereo sound the even indices are the left
    // channel and the odd ones the right, so 10 and 11 are the two channels of frame 5.
    int16_t Sample(size_t i) { return reinterpret_cast<const int16_t*>(Doc().m_audio.Samples())[i]; }
};
} // namespace

// Opening the sheet on Time, the sixth tab, shows that ShowInnerPage selects by class name and
// that the selection does not disturb the order.
TEST_F(ColorTabs, SheetHoldsTheSevenTabsInTheirOrder)
{
    LoadConstant(1, 0);
    ASSERT_TRUE(CPageColor::ShowInnerPage(QStringLiteral("CPageColorTime")));
    auto* colour = m_frame->findChild<CPageColor*>();
    ASSERT_NE(colour, nullptr);
    CColorSheet* sheet = colour->Sheet();
    const QStringList captions = {"Fo", "Intensity", "Wave", "Screen", "Layer", "Time", "RIFF"};
    // The count is fatal when it differs because the loop below indexes the captions with the
    // sheet's page numbers.
    ASSERT_EQ(sheet->GetPageCount(), captions.size());
    for (int i = 0; i < sheet->GetPageCount(); ++i)
        EXPECT_EQ(sheet->GetPage(i)->Caption(), captions[i]);
    EXPECT_EQ(sheet->GetActivePage()->Caption(), QStringLiteral("Time"));
}

// The mono pass runs first, so the stereo pass also proves that the second curve and the
// right-hand controls come back once a sound has two channels.
TEST_F(ColorTabs, SecondSetFollowsTheChannelCount)
{
    // Fo switches its second curve with the channel count; Intensity and Wave grey only the right
    // "On" box; Time greys its whole right column.
    struct Case {
        const char* page;
        int onBox;
        int otherRight; // a right-column control besides the box, 0 for none greyed
    };
    const Case cases[] = {
        {"CPageColorFZero", 1102, 0},
        {"CPageColorIntensity", 1169, 0},
        {"CPageColorWave", 1203, 0},
        {"CPageColorTime", 2052, 2055},
    };
    for (int channels : {1, 2}) {
        LoadConstant(channels, 0);
        const bool stereo = channels == 2;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.page) + (stereo ? " stereo" : " mono"));
            ASSERT_TRUE(CPageColor::ShowInnerPage(QString::fromLatin1(c.page)));
            auto* colour = m_frame->findChild<CPageColor*>();
            // The tabs have different classes and the table names them only as text, so the active
            // page is used through the common tab base instead of Enter.
            auto* page = static_cast<CPageColorTab*>(colour->Sheet()->GetActivePage());
            page->Reload();
            EXPECT_EQ(Find<QWidget>(page, c.onBox)->isEnabled(), stereo);
            if (c.otherRight) {
                EXPECT_EQ(Find<QWidget>(page, c.otherRight)->isEnabled(), stereo);
            } else if (c.onBox != 1102) {
                // On Intensity and Wave another right-column control has to stay usable for mono
                // too, which shows that only the box is greyed. The Fo tab, box 1102, has no such
                // control in the table.
                EXPECT_TRUE(Find<QWidget>(page, c.onBox == 1169 ? 1151 : 1190)->isEnabled());
            }
        }
        // Read after all four tabs were loaded, so none of the later tabs may undo the switch that
        // goes with the channel count.
        EXPECT_EQ(View().FZero2On, stereo ? 1 : 0);
    }
}

// The Fo and Time curves share their size and position. Each row names the member that belongs to
// the slider and its twin on the other curve, and the table goes through both tabs so that the
// coupling is checked in both directions, for the left and the right set.
TEST_F(ColorTabs, ReleasedSlidersMoveFoAndTimeCurvesTogether)
{
    LoadConstant(2, 0);
    struct Case {
        const char* page;
        int slider;
        int position;
        int S::*first;
        int S::*second;
    };
    const Case cases[] = {
        {"CPageColorFZero", 1130, 300, &S::FZeroSize, &S::TimeSize},
        {"CPageColorFZero", 1131, 40, &S::FZeroPosition, &S::TimePosition},
        {"CPageColorFZero", 149, 200, &S::FZero2Size, &S::Time2Size},
        {"CPageColorFZero", 150, 30, &S::FZero2Position, &S::Time2Position},
        {"CPageColorTime", 2053, 60, &S::TimeSize, &S::FZeroSize},
        {"CPageColorTime", 2054, 70, &S::TimePosition, &S::FZeroPosition},
        {"CPageColorTime", 2055, 45, &S::Time2Size, &S::FZero2Size},
        {"CPageColorTime", 2056, 55, &S::Time2Position, &S::FZero2Position},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        ASSERT_TRUE(CPageColor::ShowInnerPage(QString::fromLatin1(c.page)));
        auto* page = static_cast<CPageColorTab*>(m_frame->findChild<CPageColor*>()->Sheet()->GetActivePage());
        page->Reload();
        // Positions differ from row to row, so a value left by an earlier row cannot satisfy a
        // later one. FZeroSize, for example, is 300 after the first row and 60 after the row of
        // slider 2053.
        Release(page, c.slider, c.position);
        const S& s = View();
        EXPECT_EQ(s.*(c.first), c.position);
        EXPECT_EQ(s.*(c.second), c.position);
    }
    // Intensity sliders move only their own curve.
    auto* intensity = Enter<CPageColorIntensity>("CPageColorIntensity");
    // The loop left both sizes at 60, so a wrongly coupled Intensity slider would show up as 77 in
    // one of them.
    const int timeSize = View().TimeSize, foSize = View().FZeroSize;
    Release(intensity, 1143, 77);
    EXPECT_EQ(View().Intensity2Size, 77);
    EXPECT_EQ(View().TimeSize, timeSize);
    EXPECT_EQ(View().FZeroSize, foSize);
}

// The aligned spectrogram must follow three separate causes in turn: a new Fo size, a new Fo
// ceiling and a new sampling rate. Each step compares with the value left by the one before, so
// their order matters.
TEST_F(ColorTabs, SpectrogramAlignedWithTheFoScaleFollowsItsNewSizeAndCeiling)
{
    LoadConstant(2, 0);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SPECTRO));
    QApplication::processEvents();
    auto* spectro = m_frame->GetPageAs<CPageSpectro>(PAGE_SPECTRO);
    ASSERT_NE(spectro, nullptr);
    auto* align = spectro->findChild<QCheckBox*>(QStringLiteral("IDC_1113"));
    ASSERT_NE(align, nullptr);
    // Size and ceiling are set before the box is checked, so that the alignment starts from a high
    // top. By the formula of the Hz labels, (1000 - size) * ceiling / 1000, it is 990 * 2000 /
    // 1000 = 1980 Hz.
    View().FZeroSize = 10;
    Doc().m_audio.FZeroMax = 2000;
    align->setChecked(true);
    ASSERT_TRUE(View().AlignedWithFoScale);
    const int alignedMax = View().SpectroFMax;
    // Lowering the Fo scale's top on the colour page lowers the aligned spectrogram's top.
    auto* page = Enter<CPageColorFZero>("CPageColorFZero");
    // With size 500 the same formula gives 500 * 2000 / 1000 = 1000 Hz, about half the former top.
    Release(page, 1130, 500);
    EXPECT_LT(View().SpectroFMax, alignedMax);
    const int afterSize = View().SpectroFMax;
    // Primates raise the Fo ceiling far above a voice's: the spectrogram's top goes up with it.
    auto* screen = Enter<CPageColorScreen>("CPageColorScreen");
    // The ceiling becomes 6000, which at size 500 puts the top at 3000 Hz. The click toggles the
    // box, so this step relies on Primates being off when the tab is entered.
    Find<QCheckBox>(screen, 1250)->click();
    EXPECT_GT(View().SpectroFMax, afterSize);
    // A new sound at twice the rate keeps the spectrogram's top at the Fo scale's top in hertz, so
    // its share of the band is halved.
    const int at22050 = View().SpectroFMax;
    LoadSamples(std::vector<int16_t>(44100, 0), 44100, "wide.wav");
    ASSERT_TRUE(View().AlignedWithFoScale);
    // The tolerance of 1 leaves room for integer rounding in the halved value.
    EXPECT_NEAR(View().SpectroFMax, at22050 / 2, 1);
}

// A drag has two phases: while the slider is held its label shows the value in hertz, and the
// release stores the size. Choosing a size by hand also ends the automatic scale, since the two
// would compete for the same setting.
TEST_F(ColorTabs, DraggingAFoSizeSliderLabelsItInHertzAndLeavesAutomatic)
{
    LoadConstant(2, 0);
    auto* page = Enter<CPageColorFZero>("CPageColorFZero");
    View().FZeroAutomatic = 1;
    page->Reload();
    ASSERT_TRUE(Find<QCheckBox>(page, 1105)->isChecked());
    const int max = Doc().m_audio.FZeroMax;
    for (auto [slider, label] : {std::pair{1130, 1133}, std::pair{149, 1080}}) {
        QSlider* s = Find<QSlider>(page, slider);
        // Qt emits sliderMoved only while the slider is down, so it has to be pressed before the
        // position is set. With a ceiling of 800, position 400 would read 600 * 800 / 1000 = 480
        // Hz.
        s->setSliderDown(true);
        s->setSliderPosition(400);
        EXPECT_EQ(Find<QLineEdit>(page, label)->text(),
                  QStringLiteral("%1 Hz").arg((1000 - 400) * max / 1000));
        s->setSliderDown(false);
    }
    EXPECT_EQ(View().FZero2Size, 400);
    EXPECT_EQ(View().FZeroAutomatic, 0);
    EXPECT_FALSE(Find<QCheckBox>(page, 1105)->isChecked());

    // SetAutoMode is static and gets only the pane, yet the check box of the open tab must follow
    // at once. There is deliberately no Reload before the box is read.
    CPageColorFZero::SetAutoMode(&View());
    EXPECT_EQ(View().FZeroAutomatic, 1);
    EXPECT_TRUE(Find<QCheckBox>(page, 1105)->isChecked());
}

TEST_F(ColorTabs, ChecksSpinsAndColoursWriteThePaneSettings)
{
    LoadConstant(2, 0);
    struct Check {
        const char* page;
        int id;
        int S::*member;
    };
    const Check checks[] = {
        {"CPageColorFZero", 1104, &S::DisplayDot2},
        {"CPageColorFZero", 1103, &S::DisplayDot},
        {"CPageColorIntensity", 1171, &S::IntensityFull},
        {"CPageColorWave", 1202, &S::WaveOn},
        {"CPageColorTime", 2051, &S::TimeOn},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(CPageColor::ShowInnerPage(QString::fromLatin1(c.page)));
        auto* page = static_cast<CPageColorTab*>(m_frame->findChild<CPageColor*>()->Sheet()->GetActivePage());
        page->Reload();
        QCheckBox* box = Find<QCheckBox>(page, c.id);
        // The test starts from whatever the setting holds and expects the opposite, stored as
        // exactly 0 or 1, so it does not depend on the defaults.
        const int before = static_cast<S&>(View()).*(c.member);
        box->click();
        EXPECT_EQ(static_cast<S&>(View()).*(c.member), before ? 0 : 1);
    }

    auto* intensity = Enter<CPageColorIntensity>("CPageColorIntensity");
    Find<QSpinBox>(intensity, 1151)->setValue(7);
    EXPECT_EQ(View().Intensity2Width, 7);

    // The Time curve's colours are stored complemented; the comb colours as chosen.
    auto* time = Enter<CPageColorTime>("CPageColorTime");
    // The chooser is a replaceable function, which keeps a modal colour dialog from blocking the
    // test. An empty optional stands for Cancel.
    time->m_colorChooser = [](const QColor&) -> std::optional<QColor> { return QColor(255, 0, 0); };
    Find<QPushButton>(time, 2065)->click();
    // A COLORREF is laid out as 0x00BBGGRR, so red is 0x0000FF and its complement 0xFFFF00. The
    // comb colour below gets the same red without the complement.
    EXPECT_EQ(View().TimeColor, 0xFFFF00u);
    Find<QPushButton>(time, 2071)->click();
    EXPECT_EQ(View().TimeSpectroCombColor, 0x0000FFu);
    const COLORREF right = View().Time2Color;
    time->m_colorChooser = [](const QColor&) -> std::optional<QColor> { return std::nullopt; };
    Find<QPushButton>(time, 2068)->click();
    EXPECT_EQ(View().Time2Color, right); // Cancel changes nothing
}

// The Fo tab shows thresholds whose values live in two other pages. The table holds pointers to
// those fields, so each spin box is checked against the owner itself and in both directions: edit
// to field, then field to box on Reload.
TEST_F(ColorTabs, FoTabContourThresholdsBelongToTheHighlightAndAnnotationPages)
{
    LoadConstant(1, 0);
    auto* page = Enter<CPageColorFZero>("CPageColorFZero");
    auto* marker = m_frame->GetPageAs<CPageMarker>(PAGE_MARKER);
    auto* annotation = m_frame->GetPageAs<CPageAnnotation>(PAGE_ANNOTATION);
    ASSERT_TRUE(marker && annotation);
    struct Field {
        int id;
        int* field;
        int value;
    };
    const Field fields[] = {
        {2255, &marker->m_nGlissandoConstant, 20},       {2263, &marker->m_nSemitoneThreshold, 12},
        {2257, &annotation->m_nEuhDuration, 400},        {2259, &annotation->m_nMinSyllableSpacing, 280},
        {2261, &annotation->m_nMaxSyllableSpacing, 1300},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.id);
        Find<QSpinBox>(page, f.id)->setValue(f.value);
        EXPECT_EQ(*f.field, f.value);
        // Each edit changes its own field only, and entering the tab shows the page's values.
        *f.field = f.value + 1;
        page->Reload();
        EXPECT_EQ(Find<QSpinBox>(page, f.id)->value(), f.value + 1);
    }
    // Each field was left one above its edit. Reading them again after the loop shows that the
    // edits of later boxes did not write into earlier fields.
    EXPECT_EQ(marker->m_nGlissandoConstant, 21);
    EXPECT_EQ(annotation->m_nMinSyllableSpacing, 281);
    EXPECT_EQ(annotation->m_nMaxSyllableSpacing, 1301);
    // isVisibleTo asks whether the control would show if the page did, so the answer does not
    // depend on the page being on screen at this moment.
    EXPECT_FALSE(Find<QSpinBox>(page, 2255)->isVisibleTo(page)) << "the glissando threshold is kept hidden";
    EXPECT_TRUE(Find<QSpinBox>(page, 2263)->isVisibleTo(page));
}

TEST_F(ColorTabs, FoTabGlissandoThresholdReclassifiesTheContours)
{
    LoadConstant(1, 0);
    auto* page = Enter<CPageColorFZero>("CPageColorFZero");
    auto* annotation = m_frame->GetPageAs<CPageAnnotation>(PAGE_ANNOTATION);
    ASSERT_NE(annotation, nullptr);
    // A rise of one semitone in 0.1 s (10 st/s), then a terminal contour. The glissando threshold is
    // K / (100 t^2): 5 with K = 5 (the rise is heard), 50 with K = 50 (it is not).
    SEGMENTITEM rise;
    // 2205 samples at 22050 Hz are 0.1 s, and 100 to 106 is 12 * log2(1.06), about 1.01 semitones.
    rise.Type = SEGMENT_CONTOUR0;
    rise.StartSampleIndex = 2205;
    rise.EndSampleIndex = 2205 + 2205;
    rise.StartValue = 100;
    rise.EndValue = 106;
    SEGMENTITEM terminal = rise;
    terminal.StartSampleIndex = 8820;
    terminal.EndSampleIndex = 11025;
    // The terminal contour is a copy of the rise, with the same slope and length. Only its name
    // sets it apart, so a classifier that ignored the name would relabel it along with the first.
    terminal.Name = annotation->m_roles[CONTOUR_CDEC];
    Doc().m_audio.m_contours = {rise, terminal};
    struct Case {
        int constant;
        int role;
    };
    // K = 6 gives a threshold of 6, again below the 10 st/s of the rise, so the label must also
    // return after it was lost. Neighbouring cases use different constants because a spin box
    // signals only a change of value.
    for (const Case c : {Case{5, CONTOUR_CRIS}, Case{50, CONTOUR_CNEU}, Case{6, CONTOUR_CRIS}}) {
        Find<QSpinBox>(page, 2255)->setValue(c.constant);
        ASSERT_EQ(Doc().m_audio.m_contours.size(), 2u);
        EXPECT_EQ(Doc().m_audio.m_contours[0].Name, annotation->m_roles[size_t(c.role)]) << c.constant;
        EXPECT_EQ(Doc().m_audio.m_contours[1].Name, annotation->m_roles[CONTOUR_CDEC]) << c.constant;
    }
    // The semitone threshold reclassifies too (the labels stay what the glissando gives).
    Doc().m_audio.m_contours[0].Name.clear();
    // Picks whichever of 12 and 13 is not the current value, since setting the same number again
    // would emit nothing. K is still 6 from the loop, hence the rising label below.
    Find<QSpinBox>(page, 2263)->setValue(Find<QSpinBox>(page, 2263)->value() == 12 ? 13 : 12);
    EXPECT_EQ(Doc().m_audio.m_contours[0].Name, annotation->m_roles[CONTOUR_CRIS]);
}

// The duration field is filled by pointer moves over the pane, not by the tab itself. The field is
// cleared before each part, so any text in it must come from the move that follows.
TEST_F(ColorTabs, PointerMovesShowTheSelectionDurationOnTheRiffTab)
{
    LoadConstant(1, 0);
    auto* page = Enter<CPageColorSubglottal>("CPageColorSubglottal");
    QLineEdit* field = Find<QLineEdit>(page, 2346);
    field->clear();
    Drag(400, 800);
    Mouse(QEvent::MouseMove, Qt::NoButton, 900, 300, Qt::NoButton);
    int begin = 0, end = 0;
    // The expected length comes from the pane's own conversion of the selection rectangle, so the
    // test holds for any pane width.
    View().PixelsToSamples(View().m_rcSelection, begin, end);
    ASSERT_GT(end - begin, 0);
    EXPECT_EQ(field->text(), ShowBlockDuration(uint32_t(end - begin), Doc().m_audio.m_nSampleRate,
                                               Doc().m_bClockTime != 0, nullptr, 0));

    // On another page of the setup sheet the field is left alone.
    field->clear();
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_PLAY));
    Mouse(QEvent::MouseMove, Qt::NoButton, 950, 320, Qt::NoButton);
    EXPECT_TRUE(field->text().isEmpty());
}

// In this sound one slider step moves the samples by 50. Going from 10 to 4 must therefore give
// 1200; adding the second offset to the first would give 1700.
TEST_F(ColorTabs, WaveOffsetsReplaceTheOffsetAlreadyApplied)
{
    LoadConstant(1, 1000);
    auto* page = Enter<CPageColorWave>("CPageColorWave");
    Release(page, 1196, 10);
    EXPECT_EQ(Sample(5), 1500);
    Release(page, 1196, 4);
    EXPECT_EQ(Sample(5), 1200);
    EXPECT_EQ(Find<QLineEdit>(page, 1206)->text(), QStringLiteral("4"));
    // A mono sound has no second channel: the right slider moves nothing.
    Release(page, 1197, 20);
    // The setting is stored although there is no second channel to move.
    EXPECT_EQ(View().Wave2Offset, 20);
    EXPECT_EQ(Sample(5), 1200);
    // "Default" takes the applied offset out of the samples; a following offset starts from them.
    Release(page, 1196, 10);
    EXPECT_EQ(Sample(5), 1500);
    Find<QPushButton>(page, 1808)->click();
    EXPECT_EQ(Sample(5), 1000);
    // This shows that "Default" also forgets the applied offset. If 10 still counted as applied,
    // going to 5 would take 250 off and leave 750 instead of 1250.
    Release(page, 1196, 5);
    EXPECT_EQ(Sample(5), 1250);
}

TEST_F(ColorTabs, WaveOffsetsOfAStereoSoundMoveEachChannel)
{
    LoadConstant(2, 1000);
    auto* page = Enter<CPageColorWave>("CPageColorWave");
    Release(page, 1196, 2);
    Release(page, 1197, -4);
    EXPECT_EQ(Sample(10), 1100);
    EXPECT_EQ(Sample(11), 800);
    // Returning one slider to 0 takes out only that channel's offset: the left sample is back at
    // 1000 while the right one keeps its 200 below.
    Release(page, 1196, 0);
    EXPECT_EQ(Sample(10), 1000);
    EXPECT_EQ(Sample(11), 800);
}

TEST_F(ColorTabs, ExtraChannelGroupsFollowTheirOnFlags)
{
    LoadConstant(1, 0);
    // Only channel 1 is on, so an enabled state that ignored the index or used the wrong flag
    // would show in the loop below.
    View().SubglottalOn[0] = View().SubglottalOn[2] = View().SubglottalOn[3] = 0;
    View().SubglottalOn[1] = 1;
    auto* page = Enter<CPageColorSubglottal>("CPageColorSubglottal");
    const int onBoxes[4] = {2287, 2288, 2320, 2321};
    const int sizeSliders[4] = {2273, 2275, 2302, 2313};
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        // The "On" boxes stay enabled whatever their flag, since a greyed box could not switch its
        // channel on again.
        EXPECT_TRUE(Find<QWidget>(page, onBoxes[n])->isEnabled());
        EXPECT_EQ(Find<QWidget>(page, sizeSliders[n])->isEnabled(), n == 1);
    }
    // Checking "On" draws the channel; the group waits for the next entry.
    Find<QCheckBox>(page, 2320)->click();
    EXPECT_EQ(View().SubglottalOn[2], 1);
    EXPECT_FALSE(Find<QWidget>(page, 2302)->isEnabled());
    page->Reload();
    EXPECT_TRUE(Find<QWidget>(page, 2302)->isEnabled());

    Release(page, 2275, 200);
    EXPECT_EQ(View().SubglottalSize[1], 200);
    EXPECT_EQ(Find<QLineEdit>(page, 2279)->text(), QStringLiteral("200 %"));
    QSlider* delay = Find<QSlider>(page, 2290);
    // As with the Fo sliders, the label follows while the slider is held, and the setting is read
    // only after the release.
    delay->setSliderDown(true);
    delay->setSliderPosition(40);
    EXPECT_EQ(Find<QLineEdit>(page, 2291)->text(), QStringLiteral("40 ms"));
    delay->setSliderDown(false);
    EXPECT_EQ(View().SubglottalDelay[0], 40);

    // "Default" restores geometry and colour but keeps the reduction coefficients.
    View().SubglottalPosition[3] = 10;
    View().SubglottalColor[3] = 0x123456;
    // The coefficient is changed before "Default" is clicked, so that keeping it can be told apart
    // from resetting it.
    Find<QSpinBox>(page, 3156)->setValue(9);
    EXPECT_EQ(View().CoeffReduc[3], 9);
    Find<QAbstractButton>(page, 2272)->click();
    EXPECT_EQ(View().SubglottalPosition[3], 100);
    EXPECT_EQ(View().SubglottalColor[3], 0x004080u);
    EXPECT_EQ(View().CoeffReduc[3], 9);
    EXPECT_EQ(View().SubglottalDelay[0], 0);
}

// The shift is a rotation: the samples pushed out at one end come in at the other. 50 ms at 22050
// Hz are 1102.5 frames, cut to 1102.
TEST_F(ColorTabs, ScreenShiftsAStereoChannelBy50Milliseconds)
{
    // A ramp in the left channel, a constant in the right.
    const int frames = 22050;
    std::vector<int16_t> samples(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        // With 22050 frames the ramp never reaches 30000, so every left sample is unique and its
        // value tells which frame it came from.
        samples[size_t(2 * i)] = int16_t(i % 30000);
        samples[size_t(2 * i + 1)] = 7;
    }
    const std::string path = m_dir.toStdString() + "/ramp.wav";
    ASSERT_TRUE(testkit::WriteWave16(path, samples, 22050, 2));
    QString name = QString::fromStdString(path);
    ASSERT_TRUE(Doc().OpenSoundByPath(name));
    auto* page = Enter<CPageColorScreen>("CPageColorScreen");
    Find<QPushButton>(page, 1827)->click(); // "Left channel ->"
    // The last 1102 left samples wrap to the front, so frame 0 now holds the value of frame 22050
    // - 1102 = 20948, and the old frame 0 is found at frame 1102.
    EXPECT_EQ(Sample(0), int16_t((frames - 1102) % 30000));
    EXPECT_EQ(Sample(2 * 1102), 0);
    EXPECT_EQ(Sample(1), 7);
    Find<QPushButton>(page, 1825)->click(); // "<- Left channel"
    // Shifting back must restore the whole buffer, both channels included, which works only if the
    // first shift lost nothing.
    EXPECT_EQ(
        std::vector<int16_t>(reinterpret_cast<const int16_t*>(Doc().m_audio.Samples()),
                             reinterpret_cast<const int16_t*>(Doc().m_audio.Samples()) + samples.size()),
        samples);
    // A sound shorter than 50 ms, or a mono one, is left alone.
    LoadConstant(2, 3, 1000);
    // 1000 frames last about 45 ms, fewer than the 1102 that the shift needs.
    EXPECT_FALSE(page->ShiftChannel(0, true));
    LoadConstant(1, 3);
    EXPECT_FALSE(page->ShiftChannel(0, true));
}

TEST_F(ColorTabs, ScreenPrimatesAndDefault)
{
    LoadConstant(1, 0);
    auto* screen = Enter<CPageColorScreen>("CPageColorScreen");
    Find<QCheckBox>(screen, 1250)->setChecked(true);
    EXPECT_EQ(Doc().m_audio.FZeroMax, 6000);
    auto* fo = Enter<CPageColorFZero>("CPageColorFZero");
    // The ceiling was changed on the Screen tab, and the Fo tab's label must use it once that tab
    // is entered. At size 500, for example, it would read 3000 Hz.
    EXPECT_EQ(Find<QLineEdit>(fo, 1133)->text(),
              QStringLiteral("%1 Hz").arg((1000 - View().FZeroSize) * 6000 / 1000));
    screen = Enter<CPageColorScreen>("CPageColorScreen");
    Find<QCheckBox>(screen, 1250)->setChecked(false);
    EXPECT_EQ(Doc().m_audio.FZeroMax, 800);

    // Settings written straight into their owners.
    Find<QSpinBox>(screen, 1235)->setValue(40);
    EXPECT_EQ(Layers().m_nDeltaLock, 40);
    Find<QSpinBox>(screen, 1230)->setValue(3);
    EXPECT_EQ(m_split->m_nNbLayer, 3);
    const int clock = Doc().m_bClockTime;
    Find<QCheckBox>(screen, 1239)->click();
    EXPECT_EQ(Doc().m_bClockTime, clock ? 0 : 1);

    // "Default" restores the pane settings but keeps the number of visible layers.
    Layers().m_nDeltaLock = 400;
    View().BackgroundColor = 0x010203;
    Find<QAbstractButton>(screen, 1809)->click();
    EXPECT_EQ(m_split->m_nNbLayer, 3);
    // A freshly built model supplies the expected default, so the test need not repeat the number.
    EXPECT_EQ(Layers().m_nDeltaLock, CLayerPaneModel().m_nDeltaLock);
    EXPECT_EQ(View().BackgroundColor, View().m_defaults.BackgroundColor);
    // "Default" has to refresh the controls itself; no Reload comes between the click and this
    // check.
    EXPECT_EQ(Find<QSpinBox>(screen, 1235)->value(), Layers().m_nDeltaLock);
    EXPECT_EQ(Doc().m_bClockTime, Doc().m_nClockDefault);
}

// "Layer B & W" whitens the layer rows and gives their colours back when cleared; the layers keep
// their colours all along, so nothing of them is lost or saved white.
TEST_F(ColorTabs, LayerBlackAndWhiteWhitensTheRowsAndKeepsTheColours)
{
    LoadConstant(1, 0);
    for (int layer = 0; layer < 96; ++layer)
        Layers().Layer(layer).Color = 0x3010E0; // (224, 16, 48)
    // Counts the pixels of exactly the layers' colour in a grab of the layer pane. All 96 layers
    // get that colour first, so it does not matter which of them are visible.
    const auto coloured = [&] {
        const QImage image = Layers().grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += QColor(image.pixel(x, y)) == QColor(224, 16, 48);
        return n;
    };
    auto* screen = Enter<CPageColorScreen>("CPageColorScreen");
    auto* box = Find<QCheckBox>(screen, 1251);
    // Brings the box to the cleared state by a click, so that its handler runs and the layer pane
    // agrees with it before the first count.
    if (box->isChecked())
        box->click();
    ASSERT_EQ(Layers().m_bLayerBlackAndWhite, 0);
    // Shows that the rows really paint the colour; without this the count of 0 in the black and
    // white state would prove nothing.
    EXPECT_GT(coloured(), 1000);
    box->click();
    EXPECT_EQ(View().LayerBlackAndWhite, 1);
    EXPECT_EQ(Layers().m_bLayerBlackAndWhite, 1);
    EXPECT_EQ(coloured(), 0);
    EXPECT_EQ(Layers().Layer(0).Color, 0x3010E0u);
    box->click();
    EXPECT_GT(coloured(), 1000);
}

TEST_F(ColorTabs, ScreenDefaultResetsContourLabelsAndColoursOnlyWithDefaultColors)
{
    LoadConstant(1, 0);
    auto* screen = Enter<CPageColorScreen>("CPageColorScreen");
    auto* annotation = m_frame->GetPageAs<CPageAnnotation>(PAGE_ANNOTATION);
    auto* synthesis = m_frame->GetPageAs<CPageSynthe>(PAGE_SYNTHE);
    ASSERT_TRUE(annotation && synthesis);
    // The contour types' default colours (0x00BBGGRR), each of width 12, and the prosodic
    // structure's two colours.
    const std::array<COLORREF, kContourTypeCount> typeColours = {0x000080, 0x00FF00, 0xFF8000, 0xFFFF00,
                                                                 0x0000FF, 0xFF00FF, 0x0080FF, 0x008000,
                                                                 0xC080FF, 0xFF0000, 0xFED967, 0x8080FF};
    const COLORREF structureOutside = 0xC08000, structureInside = 0x40B400;
    // The pause segments' default colour, RGB(183,149,253).
    const COLORREF pauseColour = 0xFD95B7;
    CONTOURTYPESETTINGS ownLabels;
    ::SetContourLabels(ownLabels, false);
    // Guards the marker text: if the default label were also "Mine", the label check below could
    // not tell a reset from no reset.
    ASSERT_NE(ownLabels.ContourName[0], QStringLiteral("Mine"));
    // The order of the passes matters. The second one, with DefaultColors on, leaves the default
    // table in the pages, and the profile check after the loop expects to find it there.
    for (const bool defaultColors : {false, true}) {
        SCOPED_TRACE(defaultColors);
        View().DefaultColors = defaultColors;
        CONTOURTYPESETTINGS& c = annotation->m_contourTypes;
        for (size_t i = 0; i < size_t(kContourTypeCount); ++i) {
            c.SegmentContourColor[i] = 0x123456;
            c.SegmentContourWidth[i] = 9;
        }
        c.ProsodicStructureColor = 0x654321;
        c.ProsodicStructureBlockColor = 0x654322;
        c.ContourName[0] = QStringLiteral("Mine");
        synthesis->m_synthesisSegments.colors[5] = 0xABCDEF;
        Find<QPushButton>(screen, 1809)->click();
        for (size_t i = 0; i < size_t(kContourTypeCount); ++i) {
            EXPECT_EQ(c.SegmentContourColor[i], defaultColors ? typeColours[i] : 0x123456u) << i;
            EXPECT_EQ(c.SegmentContourWidth[i], defaultColors ? 12 : 9) << i;
        }
        EXPECT_EQ(c.ProsodicStructureColor, defaultColors ? structureOutside : 0x654321u);
        EXPECT_EQ(c.ProsodicStructureBlockColor, defaultColors ? structureInside : 0x654322u);
        EXPECT_EQ(synthesis->m_synthesisSegments.colors[5], defaultColors ? pauseColour : 0xABCDEFu);
        // The labels come back before the colours: the page's label set, not the user's own.
        EXPECT_EQ(c.ContourName[0], defaultColors ? ownLabels.ContourName[0] : QStringLiteral("Mine"));
    }
    // At exit the profile gets the default table that Default applied.
    ASSERT_TRUE(CProfileWriter::WriteAll());
    // The fallback of -1 becomes 0xFFFFFFFF as a colour and differs from 12 as a width, so a key
    // that was not written cannot pass as a default.
    const QString section = QStringLiteral("Contour");
    for (int t = 0; t < kContourTypeCount; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(COLORREF(qv::Profile::GetInt(section, ContourColorKey(t), -1)), typeColours[size_t(t)]);
        EXPECT_EQ(qv::Profile::GetInt(section, ContourWidthKey(t), -1), 12);
    }
    EXPECT_EQ(COLORREF(qv::Profile::GetInt(section, QStringLiteral("ProsodicStructureColor"), -1)), structureOutside);
    EXPECT_EQ(COLORREF(qv::Profile::GetInt(section, QStringLiteral("ProsodicStructureBlockColor"), -1)),
              structureInside);
}

TEST_F(ColorTabs, ScreenHiddenVoiceButtonsFollowTheGenderText)
{
    LoadConstant(1, 0);
    auto* screen = Enter<CPageColorScreen>("CPageColorScreen");
    auto* male = Find<QRadioButton>(screen, 2248);
    auto* female = Find<QRadioButton>(screen, 2249);
    EXPECT_FALSE(male->isVisibleTo(screen));
    // The rows with both buttons set or both clear need buttons that Qt does not treat as one
    // exclusive group, where checking one would clear the other.
    const struct {
        const char* gender;
        bool maleBefore, femaleBefore, male, female;
    } cases[] = {
        {"female", true, false, false, true},
        {"male", false, true, true, false},
        {"neutral", true, true, true, true}, // any other text leaves both as they are
        {"neutral", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gender);
        male->setChecked(c.maleBefore);
        female->setChecked(c.femaleBefore);
        // The text is set after the buttons, so nothing that setChecked may trigger can alter the
        // case before Reload reads it.
        Doc().m_audio.m_szGender = QString::fromLatin1(c.gender);
        screen->Reload();
        EXPECT_EQ(male->isChecked(), c.male);
        EXPECT_EQ(female->isChecked(), c.female);
    }
    female->click();
    EXPECT_EQ(Doc().m_audio.m_szGender, QStringLiteral("female"));
    EXPECT_FALSE(male->isChecked());
    // Each age button gives the age it names.
    for (const auto& [id, age] : {std::pair{2250, "Age=Young"}, std::pair{2252, "Age=Old"}}) {
        // Cleared before each click, so the age found afterwards was written by that very button.
        Doc().m_audio.m_szVoiceAge.clear();
        Find<QRadioButton>(screen, id)->click();
        EXPECT_EQ(Doc().m_audio.m_szVoiceAge, QString::fromLatin1(age));
    }
}

TEST_F(ColorTabs, ScreenNormalizeDecodesEveryFileOfTheTypeInTheFolder)
{
    LoadConstant(1, 0);
    auto* screen = Enter<CPageColorScreen>("CPageColorScreen");
    // The listing: the pattern's matches, whatever their letter case, and sub-folders that match it.
    const QString folder = m_dir + QStringLiteral("/batch");
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char* name;
        int frames; // 0: an empty file that is not a sound
    } files[] = {{"b.wav", 2000}, {"a.wav", 1000}, {"C.WAV", 3000}, {"notes.txt", 0}, {"a.wav.bak", 0}};
    for (const auto& f : files) {
        const std::string path = (folder + QLatin1Char('/') + QString::fromLatin1(f.name)).toStdString();
        if (f.frames)
            ASSERT_TRUE(testkit::WriteWave16(path, std::vector<int16_t>(size_t(f.frames), 100), 22050));
        else
            QFile(QString::fromStdString(path)).open(QIODevice::WriteOnly);
    }
    // The order ignores letter case as well: a plain byte comparison would put "C.WAV" first.
    // "a.wav.bak" only contains the extension and is left out.
    EXPECT_EQ(CPageColorScreen::ListBatchFiles(folder, QStringLiteral("wav")),
              (QStringList{"a.wav", "b.wav", "C.WAV"}));

    // All three are decoded in that order; the sound holds the last.
    AnswerFileDialogsFromQueue();
    // The answer is the middle file, yet the batch below starts with a.wav: the chosen file gives
    // the folder and the type, not the starting point.
    m_answers.push_back(folder + QStringLiteral("/b.wav"));
    auto* normalize = Find<QAbstractButton>(screen, 2128);
    normalize->click();
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].filter, CPageColorScreen::kNormalizeFilter);
    EXPECT_EQ(screen->BatchFiles(), (QStringList{"a.wav", "b.wav", "C.WAV"}));
    // The three files have different lengths, so the frame count tells which one was decoded last.
    // Here it is C.WAV with 3000.
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 3000u);

    // A cancelled dialog changes nothing; a file the decoder refuses stops the batch there.
    normalize->click();
    // The answer queue is empty now, which acts as Cancel. The request is still counted, but the
    // earlier batch list stays.
    EXPECT_EQ(m_requests.size(), 2u);
    EXPECT_EQ(screen->BatchFiles(), (QStringList{"a.wav", "b.wav", "C.WAV"}));
    // Ten bytes are less than the 12-byte RIFF header, so b.wav can no longer be read as a wave
    // file. The batch decodes a.wav, stops at b.wav and never reaches C.WAV, which leaves 1000
    // frames.
    ASSERT_TRUE(QFile::resize(folder + QStringLiteral("/b.wav"), 10));
    m_answers.push_back(folder + QStringLiteral("/a.wav"));
    normalize->click();
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 1000u) << "the file decoded before the refused one";
}

TEST_F(ColorTabs, ScreenHiddenPlayColoursGoToTheProfile)
{
    LoadConstant(1, 0);
    auto* screen = Enter<CPageColorScreen>("CPageColorScreen");
    std::vector<QColor> offered;
    // The replacement chooser records the colour it is offered as the start value, which is how
    // the test sees the default of a take that has no stored colour.
    screen->m_colorChooser = [&offered](const QColor& initial) -> std::optional<QColor> {
        offered.push_back(initial);
        return QColor(10, 20, 30);
    };
    // Removes stored play colours first, so that the defaults apply whatever the profile held
    // before.
    for (int take = 0; take < 8; ++take)
        qv::Profile::Remove(QStringLiteral("Screen"), QStringLiteral("PlayColor%1").arg(take));
    auto* eighth = Find<QPushButton>(screen, 1823);
    EXPECT_FALSE(eighth->isVisibleTo(screen));
    eighth->click();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], QColor(0x80, 0x40, 0xbc)) << "the default of take 8";
    // QColor(10, 20, 30) is 0x0a, 0x14, 0x1e. With red in the low byte of a COLORREF this reads
    // 0x1e140a, and the profile stores the same number.
    EXPECT_EQ(CPageColorScreen::PlayColor(7), 0x1e140au);
    EXPECT_EQ(qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("PlayColor7"), 0), 0x1e140a);
    EXPECT_EQ(CPageColorScreen::PlayColor(0), 0xffu) << "the others keep their defaults";
    screen->m_colorChooser = [](const QColor&) -> std::optional<QColor> { return std::nullopt; };
    // Take 0 has no stored colour at this point, so a cancelled choice must leave the key absent
    // and not write the default into the profile.
    Find<QPushButton>(screen, 1816)->click();
    EXPECT_FALSE(qv::Profile::Contains(QStringLiteral("Screen"), QStringLiteral("PlayColor0")));
}
