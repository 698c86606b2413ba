// While an EEG set is loaded the analysis pane draws its tracks in place of the curves.
#include "display/eeg_tracks.h"
#include "eeg/ui/eeg_document.h"
#include "tests/display_ui/pane_fixture.h"

TEST_F(PaneTest, ALoadedEegSetIsDrawnAsLabelledTracksInPlaceOfTheCurves)
{
    LoadSamples(testkit::Sine(150, 1.0, 22050));
    Doc().m_nFreqSamplingEEG = 22050;
    Doc().m_eegChannelNames = {QStringLiteral("Fz"), QStringLiteral("Cz")};
    CEegDocState& state = EegStateOf(Doc());
    // Two averaged channels: +25 uV throughout, and -25 uV.
    state.traces1 = {std::vector<double>(22050, 25.0), std::vector<double>(22050, -25.0)};
    state.sides[0].selection = {0, 1};
    state.sides[0].selected = 2;
    state.sides[0].trial = 0;
    struct Case {
        int loaded;
        bool tracks;
    };
    for (const Case& c : {Case{1, true}, Case{0, false}}) {
        Doc().m_bEegLoaded = c.loaded;
        View().RefreshPane();
        const QImage image = Paint();
        const PaneGeometry& g = View().Geometry();
        const EegTrackSpacing spacing = EegTrackLayout(g.CurveHeight, false, false);
        const int x = g.LeftMargin - g.ScrollOffset + g.CurveWidth / 2;
        const QColor channel1 = ColorRefToQColor(0x0000FF);
        // Each track sits 25 uV (one unit) above or below its row.
        EXPECT_EQ(QColor(image.pixel(x, EegTrackRow(spacing, 0) - spacing.unit)) == channel1, c.tracks);
        EXPECT_EQ(QColor(image.pixel(x, EegTrackRow(spacing, 1) + spacing.unit)) == channel1, c.tracks);
        const SCREENCOLUMN& column = View().ScreenColumns()[size_t(g.CurveWidth / 2)];
        if (c.tracks) {
            EXPECT_DOUBLE_EQ(column.ColumnChannelValue, 25.0);
            EXPECT_EQ(QString::fromUtf16(column.ColumnChannelText), QStringLiteral(" Fz "));
        } else {
            // The curves are back: the Fo of the tone is in the columns.
            EXPECT_NEAR(column.ColumnFZero, 150, 8);
        }
    }
    Doc().m_bEegLoaded = 0;
}
