// Imported signal channels drawn by the analysis pane as curves with their own scales.
#include <QFile>
#include <cstring>

#include "app/ui/riff_signal_import.h"
#include "tests/display_ui/pane_fixture.h"

namespace {
// A signal file: RIFF with an "sdsc" descriptor at byte 12 (zero code 0, full scale 1.0 at code
// 1000, shown range 0..2000) and a data chunk of samples, low byte first (the document's default
// byte order).
QByteArray SignalFile(uint16_t rate, const std::vector<int16_t>& samples)
{
    QByteArray b(12 + 136, '\0');
    std::memcpy(b.data(), "RIFF", 4);
    std::memcpy(b.data() + 8, "PSG ", 4);
    std::memcpy(b.data() + 12, "sdsc", 4);
    std::memcpy(b.data() + 12 + 96, "hPa", 3);
    auto put16 = [&](int at, uint16_t v) {
        b[at] = char(v & 0xff);
        b[at + 1] = char(v >> 8);
    };
    put16(12 + 112, uint16_t(samples.size() & 0xffff));
    put16(12 + 116, rate);
    put16(12 + 120, 2000);
    put16(12 + 124, 1000);
    b[12 + 128] = 1;
    b += QByteArray("data") + QByteArray(4, '\0');
    for (int16_t v : samples) {
        b += char(uint16_t(v) & 0xff);
        b += char(uint16_t(v) >> 8);
    }
    return b;
}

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
        file.write(SignalFile(2000, signal));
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
