// Imported signal channels drawn by the analysis pane as curves with their own scales.
#include <QFile>
#include <cstring>

#include "app/ui/riff_signal_import.h"
#include "tests/common/riff_signal_file.h"
#include "tests/display_ui/pane_fixture.h"

namespace {
bool NearColour(QRgb pixel, const QColor& colour)
{
    const QColor p(pixel);
    return std::abs(p.red() - colour.red()) < 60 && std::abs(p.green() - colour.green()) < 60 &&
           std::abs(p.blue() - colour.blue()) < 60;
}
} // namespace

class ExtraChannelPaneTest : public PaneTest {
public:
    // One second of sound and, beside it, one second of signal at 2000 Hz: 500 codes in the first
    // half, 1500 in the second.
    void LoadSoundAndSignal(int channel)
    {
        LoadSamples(testkit::Sine(150, 1.0, 22050), 22050);
        std::vector<int16_t> signal(2000, 500);
        std::fill(signal.begin() + 1000, signal.end(), int16_t(1500));
        const QString path = m_dir + "/flow.egg";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(testkit::RiffSignalFile(2000, signal, "hPa", false));
        file.close();
        qv::MessageLog::Clear();
        ASSERT_TRUE(ImportRiffSignalPath(Doc(), channel, path));
        ShowAll();
        // The intensity curve stays on: the channels' own scales go with its scale.
        View().FZeroOn = View().WaveOn = 0;
    }
    // Row of a code of channel n in the pane.
    int Row(int n, int code) const
    {
        const CQuavelonView& v = const_cast<ExtraChannelPaneTest*>(this)->View();
        return ExtraChannelBaseline(v, n, v.CurveHeight()) - ExtraChannelHeight(v, n, v.CurveHeight(), code);
    }
};

TEST_F(ExtraChannelPaneTest, AnImportedChannelIsDrawnAtItsCodesInItsColour)
{
    for (int n : {1, 2}) {
        LoadSoundAndSignal(n);
        EXPECT_EQ(View().SubglottalOn[n], 1) << n;
        View().RefreshPane();
        const QImage image = Paint();
        const int w = View().CurveWidth();
        const int x0 = View().LeftMargin() - View().ScrollOffset();
        const QColor colour = ColorRefToQColor(View().SubglottalColor[n]);
        for (const auto& [column, code] : {std::pair{w / 4, 500}, {w * 3 / 4, 1500}}) {
            EXPECT_EQ(View().ScreenColumns()[size_t(column)].ColumnChannels[n], code) << n;
            EXPECT_EQ(QColor(image.pixel(x0 + column, Row(n, code))), colour) << n << " " << code;
            EXPECT_NE(QColor(image.pixel(x0 + column, Row(n, code) - 20)), colour) << n << " " << code;
        }
        // Channel n's own scale: labels in its colour inside its band of the margin.
        const int top = View().ChannelScaleTop[n], bottom = View().ChannelScaleBottom[n];
        EXPECT_LT(top, bottom);
        int labelled = 0;
        for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y)
            for (int x = 0; x < View().LeftMargin(); ++x)
                labelled += NearColour(image.pixel(x, y), colour);
        EXPECT_GT(labelled, 20) << n;
    }
}

TEST_F(ExtraChannelPaneTest, ChannelsOffOrClearedByANewSoundAreNotDrawn)
{
    struct Case {
        const char* name;
        std::function<void(ExtraChannelPaneTest&)> apply;
    };
    const Case cases[] = {
        {"curve switch off", [](ExtraChannelPaneTest& t) { t.View().SubglottalOn[2] = 0; }},
        {"another sound",
         [](ExtraChannelPaneTest& t) { t.LoadSamples(testkit::Sine(150, 1.0, 22050), 22050, "b.wav"); }},
    };
    for (const Case& c : cases) {
        LoadSoundAndSignal(2);
        c.apply(*this);
        View().FZeroOn = View().WaveOn = 0;
        View().RefreshPane();
        const QImage image = Paint();
        const int column = View().CurveWidth() / 4;
        const int x = View().LeftMargin() - View().ScrollOffset() + column;
        EXPECT_NE(QColor(image.pixel(x, Row(2, 500))), ColorRefToQColor(View().SubglottalColor[2])) << c.name;
        EXPECT_EQ(View().ScreenColumns()[size_t(column)].ColumnChannels[2], 0) << c.name;
    }
}
