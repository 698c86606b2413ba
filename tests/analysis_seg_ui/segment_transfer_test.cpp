// Transfers of screen segments into a layer from the Bandpass intensity page: segments the page wrote
// itself are replaced silently, a layer holding the user's own segments only after a "yes", and a
// "no" to the automatic transfer of a segmentation run is not asked again for that layer.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>

#include "analysis/audio_buffer_segmentation.h"
#include "analysis/ui/page_smoothing.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

namespace {

constexpr int kRate = 16000;

class SegmentTransferTest : public DocFrameTest {
public:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        qv::MessageLog::StartRecording();
        // Loud and soft stretches of 0.4 s over a little noise: a mark at each change of level.
        const std::vector<int16_t> tone = testkit::HarmonicComplex(150, 2.0, kRate);
        const std::vector<int16_t> noise = testkit::Noise(2.0, kRate, 20.0);
        std::vector<int16_t> x(tone.size());
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = int16_t(tone[i] * ((int(i / (0.4 * kRate)) % 2) ? 0.03 : 1.0) + noise[i]);
        QString path = m_dir + "/steps.wav";
        ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), x, kRate));
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        ShowFrame(QSize(1400, 900));
        ASSERT_TRUE(View().ShownSampleRange(m_begin, m_end));
        m_page.EnsureCreated();
        m_page.SetReplaceQuestion([this](int layer) {
            m_asked.push_back(layer);
            return m_answer;
        });
        m_page.SelectTransferLayer(Doc(), 3);
        Layers().m_nCurrentLayer = 3;
    }
    void TearDown() override
    {
        qv::MessageLog::StopRecording();
        DocFrameTest::TearDown();
    }
    void SetMarks(std::initializer_list<double> fractions)
    {
        std::vector<SEGMENTATION>& marks = Doc().m_audio.SegmentationMarks;
        marks.clear();
        for (double f : fractions)
            marks.push_back({int32_t(m_begin + f * (m_end - m_begin)), 0, 0, -1, -1, 0});
    }
    // A segment typed by the user, at fractions of the shown range.
    void AddUserSegment(double from, double to, const QString& text)
    {
        TABLEITEM item;
        item.text = text;
        item.start = QString::number((m_begin + from * (m_end - m_begin)) / double(kRate), 'f', 3);
        item.end = QString::number((m_begin + to * (m_end - m_begin)) / double(kRate), 'f', 3);
        Table().Add(item);
    }
    CLayerTable& Table() { return Doc().m_audio.LayerTables[3]; }
    bool Holds(const QString& text)
    {
        return std::any_of(Table().begin(), Table().end(), [&](const TABLEITEM& i) { return i.text == text; });
    }
    // The page's "Segmentation" and "Transfer to ->" buttons.
    void Click(const char* name)
    {
        auto* button = m_page.findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    void Transfer() { Click("transfer"); }
    void Segmentation() { Click("segmentation"); }

    CPageSmoothing m_page;
    std::vector<int> m_asked;
    bool m_answer = false;
    uint32_t m_begin = 0, m_end = 0;
};

// Into an empty layer, and again over the page's own segments: nothing is asked.
TEST_F(SegmentTransferTest, OwnSegmentsAreReplacedWithoutAsking)
{
    SetMarks({0.1, 0.3, 0.5});
    Transfer();
    EXPECT_EQ(Table().GetSize(), 2);
    SetMarks({0.1, 0.2, 0.3, 0.6});
    Transfer();
    EXPECT_EQ(Table().GetSize(), 3);
    EXPECT_TRUE(m_asked.empty());
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
}

// The user's segments in the range: "no" keeps the layer as it was, "yes" replaces them. A segment of
// the user's outside the shown range is neither asked about nor touched.
TEST_F(SegmentTransferTest, UsersSegmentsOnlyAfterYes)
{
    AddUserSegment(0.2, 0.4, QStringLiteral("mine"));
    AddUserSegment(1.5, 1.8, QStringLiteral("later")); // after the shown range
    SetMarks({0.1, 0.3, 0.5});
    const CLayerTable before = Table();
    m_answer = false;
    Transfer();
    EXPECT_EQ(m_asked, std::vector<int>{3});
    EXPECT_EQ(Table(), before);

    m_answer = true;
    Transfer();
    EXPECT_EQ(m_asked.size(), 2u);
    EXPECT_FALSE(Holds(QStringLiteral("mine")));
    EXPECT_TRUE(Holds(QStringLiteral("later")));
    EXPECT_EQ(Table().GetSize(), 3);
}

// The automatic transfer after "Segmentation" asks before replacing the user's segments; after a "no"
// further runs leave that layer alone without asking again, until the user transfers by hand.
TEST_F(SegmentTransferTest, AutomaticTransferAsksOnceForTheUsersLayer)
{
    AddUserSegment(0.0, 1.0, QStringLiteral("mine"));
    const CLayerTable before = Table();
    m_answer = false;
    Segmentation();
    ASSERT_GE(Doc().m_audio.SegmentationMarks.size(), 2u) << "the level steps give marks";
    EXPECT_EQ(m_asked, std::vector<int>{3});
    EXPECT_EQ(Table(), before);
    Segmentation();
    EXPECT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(Table(), before);

    m_answer = true;
    Transfer();
    EXPECT_EQ(m_asked.size(), 2u);
    EXPECT_FALSE(Holds(QStringLiteral("mine")));
    // Later runs replace the page's own segments silently.
    Segmentation();
    EXPECT_EQ(m_asked.size(), 2u);
    EXPECT_GE(Table().GetSize(), 1);
}

// Into an empty layer the automatic transfer writes one segment per pair of consecutive marks.
TEST_F(SegmentTransferTest, AutomaticTransferFillsAnEmptyLayer)
{
    Segmentation();
    const auto& marks = Doc().m_audio.SegmentationMarks;
    ASSERT_GE(marks.size(), 2u);
    size_t inRange = 0;
    for (const SEGMENTATION& m : marks)
        inRange += uint32_t(m.position) >= m_begin && uint32_t(m.position) <= m_end;
    EXPECT_EQ(size_t(Table().GetSize()), inRange - 1);
    EXPECT_TRUE(m_asked.empty());
}

} // namespace
