// The Pauses group of the Bandpass intensity page: "Pauses" labels the shown range by band level,
// or with "Spectral spread" checked by the spread thresholds, which the page edits on the Align page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "alignment/ui/page_align.h"
#include "analysis/ui/fo_check_group.h"
#include "analysis/ui/page_smoothing.h"
#include "app/ui/page_index.h"
#include "app/ui/profile_writer.h"
#include "platform/profile.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

namespace {

constexpr int kRate = 22050;

class PauseControlsTest : public DocFrameTest {
public:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        qv::MessageLog::StartRecording();
        // Two tones with 0.8 s of silence between them.
        std::vector<int16_t> x(size_t(2.2 * kRate), 0);
        for (const auto [from, to] : {std::pair{0.1, 0.6}, std::pair{1.4, 2.0}}) {
            const std::vector<int16_t> tone = testkit::HarmonicComplex(150, to - from, kRate);
            std::copy(tone.begin(), tone.end(), x.begin() + ptrdiff_t(from * kRate));
        }
        QString path = m_dir + "/gap.wav";
        ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), x, kRate));
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        View().SetResizeDelay(0);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        qv::MessageLog::StopRecording();
        DocFrameTest::TearDown();
    }
};

TEST_F(PauseControlsTest, PausesFollowTheChosenLabelling)
{
    auto* page = m_frame->GetPageAs<CPageSmoothing>(PAGE_SMOOTHING);
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(align, nullptr);
    page->EnsureCreated();
    auto* bySpread = page->findChild<QCheckBox*>(QStringLiteral("pausesBySpread"));
    auto* sigma = page->findChild<QSpinBox*>(QStringLiteral("PauseSigma"));
    auto* intensity = page->findChild<QSpinBox*>(QStringLiteral("PauseIntensity"));
    ASSERT_TRUE(bySpread && sigma && intensity);

    const struct {
        bool spread;
        int sigma, intensity; // dB
        int pauses;
    } cases[] = {
        {false, -100, -100, 1}, // band level: the thresholds play no part
        {true, 12, 12, 1},      // the silence is quiet and flat
        {true, -100, 12, 0},    // no step has a negative spread
        {true, 12, -100, 0},    // nor a negative intensity
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spread << " " << c.sigma << " " << c.intensity);
        bySpread->setChecked(c.spread);
        sigma->setValue(c.sigma);
        intensity->setValue(c.intensity);
        EXPECT_EQ(align->m_nPauseSigma, c.sigma);
        EXPECT_EQ(align->m_nPauseIntensity, c.intensity);
        page->findChild<QPushButton*>(QStringLiteral("pauses"))->click();
        const std::vector<SEGMENTPAUSE>& pauses = Doc().m_audio.m_segmentation.pauses.pauses;
        ASSERT_EQ(int(pauses.size()), c.pauses);
        for (const SEGMENTPAUSE& p : pauses) {
            EXPECT_GE(p.start, int(0.6 * kRate) - kRate / 100);
            EXPECT_LE(p.end, int(1.4 * kRate) + kRate / 100);
        }
    }
}

// The page's settings go to the profile at exit and come back in a new page: the folding of its two
// parts, the pause tools' time resolution and the Align page's spread thresholds.
TEST_F(PauseControlsTest, SettingsComeBackFromTheProfile)
{
    auto* page = m_frame->GetPageAs<CPageSmoothing>(PAGE_SMOOTHING);
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    ASSERT_TRUE(page && align);
    page->EnsureCreated();
    page->findChild<QToolButton*>(QStringLiteral("IDC_2588"))->setChecked(true); // "F0 postprocessing"
    page->findChild<QSpinBox*>(QStringLiteral("IDC_2268"))->setValue(35);
    page->findChild<QSpinBox*>(QStringLiteral("PauseSigma"))->setValue(7);
    page->findChild<QSpinBox*>(QStringLiteral("PauseIntensity"))->setValue(21);
    EXPECT_TRUE(page->FoCheckGroup()->isVisibleTo(page));

    ProfileSources sources{&View(), &Layers(), &Doc(), m_split, m_frame.get()};
    ASSERT_TRUE(CProfileWriter::WriteAll(sources));
    const struct {
        const char* section;
        const char* key;
        int value;
    } keys[] = {{"Smoothing", "Smoothin", 1},
                {"Smoothing", "Bandpass", page->m_nBandpassOpen},
                {"Screen", "AlignStepInMs", 35},
                {"Screen", "PauseSigma", 7},
                {"Screen", "PauseIntensity", 21}};
    for (const auto& k : keys)
        EXPECT_EQ(qv::Profile::GetInt(QString::fromLatin1(k.section), QString::fromLatin1(k.key), -1),
                  k.value)
            << k.key;

    CPageSmoothing reread;
    CPageAlign rereadAlign;
    EXPECT_EQ(reread.m_nFoOpen, 1);
    EXPECT_EQ(reread.m_nAlignStepInMs, 35);
    EXPECT_EQ(rereadAlign.m_nPauseSigma, 7);
    EXPECT_EQ(rereadAlign.m_nPauseIntensity, 21);
    reread.EnsureCreated();
    EXPECT_TRUE(reread.FoCheckGroup()->isVisibleTo(&reread));
    EXPECT_EQ(reread.findChild<QSpinBox*>(QStringLiteral("IDC_2268"))->value(), 35);
}

} // namespace
