// The intensity curve's sources: the Fo frame's intensity, the level of one frequency band, and the
// difference between two bands, chosen on the Smoothing page's band-pass controls; and the
// differential band-intensity curve of the same page.
#include <QCheckBox>
#include <QGroupBox>

#include "analysis/band_intensity.h"
#include "analysis/ui/page_smoothing.h"
#include "app/ui/page_index.h"
#include "tests/display_ui/pane_fixture.h"

namespace {

class IntensitySourceTest : public PaneTest {
public:
    void SetUp() override
    {
        PaneTest::SetUp();
        if (HasFatalFailure())
            return;
        // Vowels whose first formant is strong and whose high band is weak, with pauses between.
        std::vector<int16_t> s;
        for (int k = 0; k < 3; ++k) {
            auto v = testkit::Vowel(120.0, {{600, 80}, {1100, 90}, {2600, 120}}, 0.6, 22050);
            auto gap = testkit::Silence(0.25, 22050);
            s.insert(s.end(), v.begin(), v.end());
            s.insert(s.end(), gap.begin(), gap.end());
        }
        LoadSamples(s);
        View().IntensityOn = 1;
        ASSERT_TRUE(m_frame->SetActivePage(PAGE_SMOOTHING));
        m_page = m_frame->GetPageAs<CPageSmoothing>(PAGE_SMOOTHING);
        ASSERT_NE(m_page, nullptr);
    }
    // Clicks the band-pass group's check box with the caption (checking or clearing it).
    void Click(const QString& caption, bool checked)
    {
        for (QCheckBox* box : m_page->findChildren<QCheckBox*>())
            if (box->text() == caption) {
                ASSERT_TRUE(box->isEnabled()) << caption.toStdString();
                if (box->isChecked() != checked)
                    box->click();
                QApplication::processEvents();
                return;
            }
        FAIL() << "no check box " << caption.toStdString();
    }
    std::vector<int> Intensities()
    {
        std::vector<int> v;
        for (int i = 1; i < View().CurveWidth(); ++i)
            v.push_back(View().ScreenColumns()[size_t(i)].ColumnIntensity);
        return v;
    }
    // The level of a band at a sample, measured independently of the pane.
    int Level(int sample, const IntensityBand& band)
    {
        const CAudioBuffer& a = Doc().m_audio;
        CBandMeter meter;
        EXPECT_TRUE(meter.Prepare(a.BandPassNbPoint, a.ProcessWindowType));
        return meter.MeasureBand(a.ChannelView(0), a.m_nSampleRate, sample, band.minFreq, band.maxFreq);
    }

    CPageSmoothing* m_page = nullptr;
};

TEST_F(IntensitySourceTest, BandChecksChooseWhatTheIntensityCurveDraws)
{
    const QImage frameImage = Paint();
    const std::vector<int> frameIntensity = Intensities();
    const IntensityBand* bands = Doc().m_audio.m_segmentation.intensity;

    struct Case {
        const char* name;
        std::vector<std::pair<QString, bool>> clicks;
        // The expected column value from the two band levels.
        int (*expected)(int first, int second);
    };
    const Case cases[] = {
        {"Intensity 1", {{"Enable", true}, {"Intensity 1", true}}, [](int a, int) { return std::max(0, a); }},
        {"Intensity 2 alone",
         {{"Intensity 1", false}, {"Intensity 2", true}},
         [](int, int b) { return std::max(0, b); }},
        {"minus", {{"Intensity 1", true}, {"minus", true}}, [](int a, int b) { return a - b; }},
    };
    QImage previous = frameImage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [caption, on] : c.clicks)
            Click(caption, on);
        const QImage image = Paint();
        EXPECT_NE(image, previous) << "the drawn curve did not change";
        previous = image;
        const std::vector<int> values = Intensities();
        EXPECT_NE(values, frameIntensity);
        int checked = 0, negative = 0;
        for (size_t i = 20; i < values.size(); i += values.size() / 40) {
            const int sample = View().ScreenColumns()[i + 1].ColumnSample;
            const int first = Level(sample, bands[0]), second = Level(sample, bands[1]);
            // "Intensity 2" alone measures the second band as the band-pass band.
            const int expected = c.expected(first, second);
            EXPECT_EQ(values[i], expected) << "column " << i + 1;
            negative += values[i] < 0;
            ++checked;
        }
        EXPECT_GT(checked, 30);
        if (std::string(c.name) != "minus") {
            EXPECT_EQ(negative, 0);
        }
    }
    // Clearing "Enable" brings the Fo frame's intensity back.
    Click("minus", false);
    Click("Enable", false);
    Paint();
    EXPECT_EQ(Intensities(), frameIntensity);
}

TEST_F(IntensitySourceTest, DifferentialCheckDrawsItsCurveOverTheShownRange)
{
    // The band-pass controls open with "Enable"; it draws the band limits, so it comes first.
    Click("Enable", true);
    const QImage before = Paint();
    Click("Diff I BP", true);
    const CSegmentationData& d = Doc().m_audio.m_segmentation;
    ASSERT_GT(d.differentialStep, 0);
    EXPECT_EQ(d.differentialBegin, View().Geometry().ShownBegin);
    const QImage with = Paint();
    EXPECT_NE(with, before);
    Click("Diff I BP", false);
    EXPECT_EQ(Paint(), before);
}

} // namespace
