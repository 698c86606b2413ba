// The Fo post-processing controls of the Bandpass intensity page: the sliders write the sound's
// settings and reach the display only through the records ("All"), the smoothing kind drives both
// the pane and the Fo check's frame mode, the rank edits swap, and "Default" restores everything.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include "analysis/ui/fo_check_group.h"
#include "analysis/ui/fo_smoothing_group.h"
#include "analysis/ui/page_smoothing.h"
#include "app/ui/page_index.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

namespace {

constexpr int kRate = 22050;

class FoSmoothingGroupTest : public DocFrameTest {
public:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        const std::vector<int16_t> x = testkit::HarmonicComplex(150, 1.0, kRate);
        QString path = m_dir + "/vowel.wav";
        ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), x, kRate));
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        View().SetResizeDelay(0);
        QApplication::processEvents();
        m_page = m_frame->GetPageAs<CPageSmoothing>(PAGE_SMOOTHING);
        ASSERT_NE(m_page, nullptr);
        m_page->EnsureCreated();
        m_group = m_page->FoSmoothingGroup();
        ASSERT_NE(m_group, nullptr);
        m_group->LoadControls();
    }
    template <class W>
    W* Control(int id)
    {
        return m_page->findChild<W*>(QStringLiteral("IDC_%1").arg(id));
    }
    void Slide(int id, int position)
    {
        QSlider* s = Control<QSlider>(id);
        ASSERT_NE(s, nullptr) << id;
        s->setValue(position);
    }
    QString Readout(int id) { return Control<QLabel>(id) ? Control<QLabel>(id)->text() : QString(); }
    CPageSmoothing* m_page = nullptr;
    CFoSmoothingGroup* m_group = nullptr;
};

// Each slider writes its own setting; the voicing sliders are upside down (top = maximum - value),
// and the two median sliders are one setting.
TEST_F(FoSmoothingGroupTest, SlidersWriteTheirSettingsAndTheMediansMoveTogether)
{
    CAudioBuffer& a = Doc().m_audio;
    const struct {
        int id;
        int position;
        std::function<int()> setting;
        int expected;
    } cases[] = {
        {1158, 150, [&] { return a.VoisSeuil; }, 50},
        {1160, 30, [&] { return a.IntensSeuil; }, 10},
        {1162, 0, [&] { return a.TauxHarm; }, 100},
        {1177, 7, [&] { return a.Interpol; }, 7},
        {1104, 5, [&] { return a.Group; }, 5},
        {1103, 20, [&] { return a.DynamicNbItem; }, 20},
        {1171, 4, [&] { return a.DynamicNbValue; }, 4},
        {1173, 9, [&] { return a.Turbulence; }, 9},
        {1181, 150, [&] { return View().DynamicStrength; }, 150},
        {1183, 70, [&] { return View().ShortestVoicedMs; }, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Slide(c.id, c.position);
        EXPECT_EQ(c.setting(), c.expected);
    }
    Slide(1175, 6);
    EXPECT_EQ(a.Median, 6);
    EXPECT_EQ(a.Median2, 6);
    EXPECT_EQ(Control<QSlider>(1179)->value(), 6);
    Slide(1179, 2);
    EXPECT_EQ(a.Median, 2);
    EXPECT_EQ(Control<QSlider>(1175)->value(), 2);
}

// A move is captured into the current-range record; only with "All" does it reach the global record
// that the display reads.
TEST_F(FoSmoothingGroupTest, OnlyAllCarriesAMoveIntoTheWholeSoundsRecord)
{
    CAudioBuffer& a = Doc().m_audio;
    m_group->SetAll(false);
    const int globalBefore = a.m_globalSettings.IntensSeuil;
    Slide(1160, 40 - 25);
    EXPECT_EQ(a.m_currentSettings.IntensSeuil, 25);
    EXPECT_EQ(a.m_globalSettings.IntensSeuil, globalBefore);
    Control<QCheckBox>(2088)->click(); // "All" on copies the current record over
    EXPECT_TRUE(m_group->AllOn());
    EXPECT_EQ(a.m_globalSettings.IntensSeuil, 25);
    Slide(1160, 40 - 12);
    EXPECT_EQ(a.m_globalSettings.IntensSeuil, 12);
}

// "Dynamic" makes the pane and the Fo check's frame mode join the Fo by the least-jump path, and
// opens only its own column of sliders; "Interpolation" does the reverse.
TEST_F(FoSmoothingGroupTest, SmoothingKindDrivesThePaneAndTheFoCheck)
{
    CFoCheckGroup* check = m_page->FoCheckGroup();
    for (const int kind : {0, 1, 0}) {
        SCOPED_TRACE(kind);
        Control<QRadioButton>(kind ? 1675 : 1674)->click();
        EXPECT_EQ(View().FoPostProcessing, kind);
        EXPECT_EQ(check->Settings().smoothingKind, kind);
        EXPECT_EQ(Control<QSlider>(1177)->isEnabled(), kind == 0);
        EXPECT_EQ(Control<QSlider>(1181)->isEnabled(), kind == 1);
        EXPECT_EQ(Control<QSlider>(1183)->isEnabled(), kind == 1);
        EXPECT_TRUE(Control<QSlider>(1160)->isEnabled()); // the voicing thresholds serve both
    }
    Slide(1181, 40);
    EXPECT_EQ(check->Settings().dynamicStrength, 40);
}

// One focus gives rank 1; a second within a second gives rank 2; the other rank edit takes the old
// value when it held the new one.
TEST_F(FoSmoothingGroupTest, RankEditsSwapTheirRanks)
{
    CAudioBuffer& a = Doc().m_audio;
    a.InterpolationRank = 2;
    a.GroupRank = 1;
    m_group->OnRankFocus(0); // first focus: rank 1, which the group edit held
    EXPECT_EQ(a.InterpolationRank, 1);
    EXPECT_EQ(a.GroupRank, 2);
    m_group->OnRankFocus(0); // second focus within the second: rank 2
    EXPECT_EQ(a.InterpolationRank, 2);
    EXPECT_EQ(a.GroupRank, 1);
    EXPECT_EQ(Control<QLineEdit>(1636)->text(), QStringLiteral("2 "));
    EXPECT_EQ(Control<QLineEdit>(1635)->text(), QStringLiteral("1 "));
}

// The transition settings live in the pane, where the check around voicing boundaries reads them.
TEST_F(FoSmoothingGroupTest, TransitionControlsSetThePanesTransitionChecks)
{
    Control<QCheckBox>(2056)->click();
    EXPECT_EQ(View().m_analysisView.FoTransition, 1);
    Control<QRadioButton>(2106)->click(); // onset: Autocorrelation
    EXPECT_EQ(View().m_voicingTransitions.onsetMethod, 3);
    EXPECT_EQ(Control<QComboBox>(2110)->currentIndex(), 3);
    Control<QComboBox>(2111)->activated(6); // offset: Cepstrum, which has no radio
    EXPECT_EQ(View().m_voicingTransitions.offsetMethod, 6);
    for (int id : {2107, 2108, 2109})
        EXPECT_FALSE(Control<QRadioButton>(id)->isChecked()) << id;
    Control<QSpinBox>(2091)->setValue(120);
    EXPECT_EQ(View().m_voicingTransitions.offsetMs, 120);
}

TEST_F(FoSmoothingGroupTest, DefaultRestoresSmoothingTransitionsCheckAndTimeResolution)
{
    CAudioBuffer& a = Doc().m_audio;
    Control<QRadioButton>(1674)->click();
    Slide(1177, 11);
    Slide(1160, 0);
    Slide(1183, 90);
    View().m_voicingTransitions.onsetMethod = 1;
    View().m_voicingTransitions.offsetMs = 300;
    m_page->findChild<QSpinBox*>(QStringLiteral("IDC_2036"))->setValue(40);
    m_page->findChild<QSpinBox*>(QStringLiteral("IDC_2268"))->setValue(55);

    Control<QPushButton>(1326)->click();
    EXPECT_EQ(View().FoPostProcessing, 1);
    EXPECT_EQ(a.Interpol, 4);
    EXPECT_EQ(a.IntensSeuil, 18);
    EXPECT_EQ(a.DynamicNbItem, 8);
    EXPECT_EQ(View().ShortestVoicedMs, 40);
    EXPECT_EQ(View().m_voicingTransitions, VoicingTransitionSettings{});
    EXPECT_EQ(m_page->FoCheckGroup()->Settings().windowSteps, 15);
    EXPECT_EQ(m_page->findChild<QSpinBox*>(QStringLiteral("IDC_2036"))->value(), 15);
    EXPECT_EQ(m_page->m_nAlignStepInMs, 20);
    EXPECT_EQ(Control<QSlider>(1177)->value(), 4);
    EXPECT_EQ(Control<QSlider>(1160)->value(), 40 - 18);
}

} // namespace
