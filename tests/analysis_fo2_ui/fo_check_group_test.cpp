// The Smoothing page's Fo quality check on a document: refused settings leave the marks as they
// were, and the page holds the group.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSpinBox>

#include "analysis/fo_method.h"
#include "analysis/ui/fo_check_group.h"
#include "analysis/ui/page_smoothing.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

namespace {
constexpr int kRate = 22050;

class FoCheckGroupTest : public DocFrameTest {
public:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        qv::MessageLog::StartRecording();
        // Two seconds whose Fo alternates between 120 and 240 Hz every 100 ms.
        std::vector<int16_t> x;
        for (int part = 0; part < 20; ++part) {
            const std::vector<int16_t> piece = testkit::HarmonicComplex(part % 2 ? 240 : 120, 0.1, kRate, 1, 6);
            x.insert(x.end(), piece.begin(), piece.end());
        }
        QString path = m_dir + "/octaves.wav";
        ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), x, kRate));
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        CAudioBuffer& audio = Doc().m_audio;
        TRACKINGSELECTION r;
        audio.GetAnalysisParams(r);
        r.FZeroTracking = FOMETHOD_AMDF;
        r.LogNbPointProcess = 10;
        audio.SetAnalysisParams(r, 0);
        audio.GetAnalysisParams(audio.m_globalSettings);
    }
    void TearDown() override
    {
        qv::MessageLog::StopRecording();
        DocFrameTest::TearDown();
    }
    QString Text(CFoCheckGroup& g, const char* id) { return g.findChild<QLabel*>(QString::fromLatin1(id))->text(); }
    void Set(CFoCheckGroup& g, const char* id, int value)
    {
        g.findChild<QSpinBox*>(QString::fromLatin1(id))->setValue(value);
    }
};

TEST_F(FoCheckGroupTest, OverlapAsLongAsTheWindowIsRefusedWithAMessage)
{
    CFoCheckGroup group;
    Set(group, "IDC_2030", 10);
    ASSERT_TRUE(group.OnCheck(&Doc(), &View()));
    const size_t before = Doc().m_audio.m_foCheckMarks.size();
    Set(group, "IDC_2036", 5);
    Set(group, "IDC_2034", 5);
    qv::MessageLog::Clear();
    EXPECT_FALSE(group.OnCheck(&Doc(), &View()));
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_EQ(Doc().m_audio.m_foCheckMarks.size(), before); // the earlier marks stay
}

TEST_F(FoCheckGroupTest, TheSmoothingPageHoldsTheGroup)
{
    CPageSmoothing page;
    page.EnsureCreated();
    ASSERT_NE(page.FoCheckGroup(), nullptr);
    EXPECT_EQ(page.FoCheckGroup()->title(), QStringLiteral("Fo quality check (Mono or left channel only)"));
}
} // namespace
