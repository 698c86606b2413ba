// Imported signal channels drawn by the analysis pane as curves with their own scales.
#include <QCheckBox>
#include <QFile>
#include <cstring>

#include "app/ui/riff_signal_import.h"
#include "display/ui/page_color.h"
#include "display/ui/page_color_tabs.h"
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
    // Channel n loaded and painted in full, its own scale shown.
    void PaintWithScale(int n)
    {
        LoadSoundAndSignal(n);
        View().RefreshPane();
        Paint();
        ASSERT_TRUE(View().ChannelScaleShown(n));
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

namespace {
// Pixels of the channel's colour in its label band of the margin, and grey pixels along the row of
// its first scale line over the curve area.
struct ScaleMarks {
    int labels = 0, line = 0;
};
ScaleMarks MarksOf(CQuavelonView& view, const QImage& image, int n, int lineRow)
{
    ScaleMarks m;
    const QColor colour = ColorRefToQColor(view.SubglottalColor[n]);
    for (int y = std::max(0, view.ChannelScaleTop[n]);
         y < std::min(image.height(), view.ChannelScaleBottom[n]); ++y)
        for (int x = 0; x < view.LeftMargin(); ++x)
            m.labels += NearColour(image.pixel(x, y), colour);
    for (int x = view.LeftMargin(); x < image.width() - kRightStrip; ++x)
        m.line += QColor(image.pixel(x, lineRow)) == ScaleLineColor();
    return m;
}
} // namespace

// A channel's own scale is taken off the picture and put back: the pane draws its images again
// from the columns it holds, without analysing the sound.
TEST_F(ExtraChannelPaneTest, AChannelScaleIsErasedAndDrawnWithoutAnalysis)
{
    const int n = 2;
    ASSERT_NO_FATAL_FAILURE(PaintWithScale(n));
    // The row of the scale's first line: its label band's bottom less the band's 10-pixel margin.
    const int lineRow = View().ChannelScaleBottom[n] - 10;
    const ScaleMarks drawn = MarksOf(View(), Paint(), n, lineRow);
    ASSERT_GT(drawn.labels, 20);
    ASSERT_GT(drawn.line, 20);
    const int calls = m_calls;

    struct Step {
        const char* what;
        int scaleSwitch;
        bool erase;
        bool shown;
    };
    const Step steps[] = {
        {"erased", 1, true, false},
        {"drawn again", 1, false, true},
        {"erased twice", 1, true, false},
        {"erased twice", 1, true, false},
        {"not drawn while its scale switch is off", 0, false, false},
        {"drawn once the switch is on", 1, false, true},
    };
    for (const Step& s : steps) {
        View().SubglottalScaleOn[n] = s.scaleSwitch;
        View().DrawChannelScale(n, s.erase);
        const ScaleMarks now = MarksOf(View(), Paint(), n, lineRow);
        EXPECT_EQ(View().ChannelScaleShown(n), s.shown) << s.what;
        if (s.scaleSwitch)
            EXPECT_EQ(View().ChannelScaleBottom[n] - 10, lineRow) << s.what << ": the band's rows are kept";
        if (s.shown) {
            EXPECT_EQ(now.labels, drawn.labels) << s.what;
            EXPECT_EQ(now.line, drawn.line) << s.what;
        } else {
            EXPECT_EQ(now.labels, 0) << s.what;
            EXPECT_LT(now.line, drawn.line / 4) << s.what;
        }
        EXPECT_EQ(m_calls, calls) << s.what;
    }
    // Erased, the scale comes back with the next refresh while it is due.
    View().DrawChannelScale(n, true);
    Paint();
    EXPECT_FALSE(View().ChannelScaleShown(n));
    View().RefreshPane();
    Paint();
    EXPECT_TRUE(View().ChannelScaleShown(n));
}

// The pointer readout of the first channel: its text and physical value at a column of the last
// paint; no text while the channel has no height on the pane, the value all the same.
TEST_F(ExtraChannelPaneTest, TheColumnReadoutShowsTheFirstChannelAtTheColumn)
{
    LoadSoundAndSignal(0);
    View().RefreshPane();
    Paint();
    const int w = View().CurveWidth();
    const QString unit = View().ExtraChannels().channel[0].unit;
    ASSERT_FALSE(unit.isEmpty());
    for (const int column : {w / 4, w * 3 / 4}) {
        double value = -1;
        const QString text = View().GetColumnReadout(column, 0, value);
        EXPECT_DOUBLE_EQ(value, View().ScreenColumns()[size_t(column)].ColumnChannelValue);
        EXPECT_EQ(text, QString::asprintf("%1.2f ", value) + unit) << column;
    }
    double first = 0, second = 0;
    View().GetColumnReadout(w / 4, 0, first);
    View().GetColumnReadout(w * 3 / 4, 0, second);
    EXPECT_LT(first, second) << "500 codes in the first half, 1500 in the second";

    View().SubglottalSize[0] = 0;
    double value = 0;
    EXPECT_TRUE(View().GetColumnReadout(w / 4, 0, value).isEmpty());
    EXPECT_DOUBLE_EQ(value, first);
    EXPECT_TRUE(View().GetColumnReadout(-1, 0, value).isEmpty());
    EXPECT_EQ(value, 0);
}

// The RIFF tab's "Sc" box takes its channel's scale off the picture and puts it back the same way.
TEST_F(ExtraChannelPaneTest, TheScaleBoxOfTheRiffTabErasesAndDrawsTheScale)
{
    const int n = 2;
    ASSERT_NO_FATAL_FAILURE(PaintWithScale(n));
    ASSERT_TRUE(CPageColor::ShowInnerPage(QStringLiteral("CPageColorSubglottal")));
    auto* page = m_frame->findChild<CPageColorSubglottal*>();
    ASSERT_NE(page, nullptr);
    page->Reload();
    auto* box = page->findChild<QCheckBox*>(QStringLiteral("IDC_2339"));
    ASSERT_TRUE(box && box->isEnabled() && box->isChecked());
    // Loading the page writes its controls' settings back into the pane: one refresh takes them.
    View().RefreshPane();
    Paint();
    ASSERT_TRUE(View().ChannelScaleShown(n));
    const int calls = m_calls;
    for (const bool on : {false, true}) {
        box->setChecked(on);
        Paint();
        EXPECT_EQ(View().SubglottalScaleOn[n], on ? 1 : 0);
        EXPECT_EQ(View().ChannelScaleShown(n), on);
    }
    EXPECT_EQ(m_calls, calls);
}
