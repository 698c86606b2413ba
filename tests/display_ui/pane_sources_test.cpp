// What the analysis pane draws from data other subsystems leave in the sound buffer or the pane:
// the comparison feature curve, the Fo check around voicing boundaries (per-range records made at
// each boundary of the shown Fo), the selection the Play page shows, the marks moved to the cursor,
// rectangles drawn on the spectrogram and the steps of the scroll bar.
#include <QLabel>
#include <QScrollBar>

#include "app/ui/page_index.h"
#include "audio_io/ui/page_play.h"
#include "display/ui/render_overlays.h"
#include "tests/display_ui/pane_fixture.h"

// Runs the pane's drawing and editing code on synthetic sounds and hand-made records, then
// compares pixels, labels and stored records with values worked out from the pane's geometry. The
// first test needs no pane: it passes a filled PaneGeometry straight to FeatureCurvePoints. The
// others share the PaneTest fixture, where LoadSamples fills the document's audio buffer, settings
// are changed through View(), and Paint draws and returns the image. Sound lengths are round
// numbers of seconds at 22050 Hz, so a column or record can be checked against a known time.
TEST(FeatureCurveUnit, PointsFollowTheColumnsOfTheirSamples)
{
    PaneGeometry g;
    g.ClientWidth = 1100;
    g.ClientHeight = 400;
    g.LeftMargin = 52;
    g.CurveWidth = 1000;
    g.ShownBegin = 0;
    g.ShownEnd = 10000;
    // The last item lies past ShownEnd and must still get a point: 12000 of 10000 samples over
    // 1000 columns gives 52 + 1200 = 1252, with no clipping.
    const std::vector<SPECTROARRAY> items = {{0, 50}, {5000, 100}, {10000, 20}, {12000, 0}};
    struct Case {
        const char* name;
        int rightToLeft, scroll;
        std::vector<double> x;
    };
    // Sample 5000 falls at 52 + 500 = 552 in both directions; right to left, sample 12000 lands at
    // 52 + 1000 - 1200 = -148. Scrolling by 100 takes 100 off each x.
    const Case cases[] = {{"left to right", 0, 0, {52, 552, 1052, 1252}},
                          {"right to left", 1, 0, {1052, 552, 52, -148}},
                          {"scrolled", 0, 100, {-48, 452, 952, 1152}}};
    for (const Case& c : cases) {
        g.RightToLeft = c.rightToLeft;
        g.ScrollOffset = c.scroll;
        const QPolygonF p = FeatureCurvePoints(g, items);
        ASSERT_EQ(p.size(), 4) << c.name;
        for (int k = 0; k < 4; ++k) {
            EXPECT_DOUBLE_EQ(p[k].x(), c.x[size_t(k)]) << c.name << " " << k;
            // Values count pixels up from the bottom of the client area, so the value 100 is row
            // 300.
            EXPECT_DOUBLE_EQ(p[k].y(), 400.0 - items[size_t(k)].Value) << c.name << " " << k;
        }
    }
    g.RightToLeft = 0;
    g.ScrollOffset = 0;
    EXPECT_TRUE(FeatureCurvePoints(g, {{100, 10}}).isEmpty()) << "one item draws nothing";
    // ShownBegin is 0 too, so the range has no length to scale the samples by.
    g.ShownEnd = 0;
    EXPECT_TRUE(FeatureCurvePoints(g, items).isEmpty()) << "empty range";
}

class PaneSourcesTest : public PaneTest {};

TEST_F(PaneSourcesTest, FeatureCurveIsDrawnOverThePictureWhileTheOverlayIsOn)
{
    LoadSamples(testkit::Vowel(130.0, {{700, 80}, {1200, 90}, {2600, 120}}, 1.0, 22050));
    CAudioBuffer& a = Doc().m_audio;
    const int h = View().height() / 2;
    // Two items of equal value, at the first frame and at the end of the sound, make a horizontal
    // line across the curve area, so any column can be probed.
    View().m_featureArrays[0] = {{0, h}, {int32_t(a.m_nValidFrames), h}};
    const int y = View().height() - h;
    const int x = View().LeftMargin() + View().CurveWidth() / 2;
    auto isRed = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; };
    QImage image = Paint();
    EXPECT_TRUE(isRed(image.pixel(x, y)));
    EXPECT_TRUE(isRed(image.pixel(x + 300, y)));
    // Three rows above the line must not be red, which shows that the red comes from a thin curve
    // and not from the picture beneath.
    EXPECT_FALSE(isRed(image.pixel(x, y - 3)));
    const int full = View().m_nFullPaints;
    View().ShowMarkOverlay = 0;
    image = Paint();
    EXPECT_FALSE(isRed(image.pixel(x, y)));
    EXPECT_EQ(View().m_nFullPaints, full) << "the overlay needs no new picture";
    // The second and third arrays are not drawn.
    View().ShowMarkOverlay = 1;
    // The first array has to be emptied, because its line would colour the very pixel that is
    // probed for the second.
    View().m_featureArrays[0].clear();
    View().m_featureArrays[1] = {{0, h}, {int32_t(a.m_nValidFrames), h}};
    EXPECT_FALSE(isRed(Paint().pixel(x, y)));
}

TEST_F(PaneSourcesTest, VoicingCheckReanalysesEveryBoundaryOfTheShownFo)
{
    // Two vowels with pauses inside the shown second and a half, a third one after it.
    std::vector<int16_t> s;
    auto append = [&](const std::vector<int16_t>& part) { s.insert(s.end(), part.begin(), part.end()); };
    // The first pass puts a vowel at 0.3 to 0.75 s, the second a shorter one at 1.05 to 1.4 s.
    for (int k = 0; k < 2; ++k) {
        append(testkit::Silence(0.3, 22050));
        append(testkit::Vowel(120.0 + 20 * k, {{700, 80}, {1200, 90}, {2600, 120}}, 0.45 - 0.1 * k, 22050));
    }
    append(testkit::Silence(0.3, 22050));
    append(testkit::Vowel(120.0, {{700, 80}, {1200, 90}, {2600, 120}}, 0.5, 22050));
    append(testkit::Silence(0.3, 22050));
    LoadSamples(s);
    // 33075 samples end the shown range in the pause between 1.4 and 1.7 s, so the onset of the
    // third vowel must add no record.
    const uint32_t shownEnd = uint32_t(1.5 * 22050);
    Layers().m_nShownWidth = shownEnd;
    Layers().m_nShownEnd = shownEnd;
    CAudioBuffer& a = Doc().m_audio;
    a.m_trackingSelections.clear();
    auto add = [&](int method, int start, int end) {
        TRACKINGSELECTION r;
        // The current parameters are filled in first; the method and range set afterwards then
        // override them.
        a.GetAnalysisParams(r);
        r.FZeroTracking = method;
        r.StartIndex = start;
        r.EndIndex = end;
        a.AddTrackingSelection(r);
    };
    add(6, 2000, 4000);                                   // inside the shown range: replaced
    // Method 5 is used by no other record here, so the loop below can recognise the kept one by
    // its method alone.
    add(5, int(1.9 * 22050), int(2.0 * 22050));           // after it: kept
    View().FoPostProcessing = 1;
    View().FZeroQualityCheck = 1;
    // Onsets get method 1 and offsets method 3, each over a 40 ms range.
    View().m_voicingTransitions = VoicingTransitionSettings{1, 3, 40, 40};
    View().RefreshPane();
    Paint();

    std::vector<TRACKINGSELECTION> inside;
    int kept = 0;
    for (const TRACKINGSELECTION& r : a.m_trackingSelections) {
        if (r.FZeroTracking == 5)
            ++kept;
        else
            inside.push_back(r);
    }
    EXPECT_EQ(kept, 1);
    ASSERT_EQ(inside.size(), 4u);
    // Onsets near 0.3 s and 1.05 s, offsets near 0.75 s and 1.4 s, in time order.
    const double expected[] = {0.3, 0.75, 1.05, 1.4};
    for (size_t k = 0; k < 4; ++k) {
        const TRACKINGSELECTION& r = inside[k];
        EXPECT_EQ(r.FZeroTracking, k % 2 == 0 ? 1 : 3) << k;
        const double centre = (r.StartIndex + r.EndIndex) / 2.0 / 22050;
        EXPECT_NEAR(centre, expected[k], 0.06) << k;
        // 40 ms at 22050 Hz is 882 samples, 441 on each side of the boundary.
        EXPECT_EQ(r.EndIndex - r.StartIndex, 2 * 441) << k;
    }
    // Set 1 was analysed again with the new records: the columns of a boundary carry its method.
    const CScreenColumns& c = View().ScreenColumns();
    const TRACKINGSELECTION& onset = inside[0];
    // Without this flag the loop would pass even if no column fell inside the onset's record.
    bool found = false;
    for (int i = 1; i < View().CurveWidth(); ++i)
        if (c[size_t(i)].ColumnSample >= onset.StartIndex && c[size_t(i)].ColumnSample < onset.EndIndex) {
            EXPECT_EQ(c[size_t(i)].ColumnMethod, 1) << i;
            found = true;
        }
    EXPECT_TRUE(found);

    // Off again: the records stay as they are.
    View().FZeroQualityCheck = 0;
    // Counted before the refresh, so that records added or removed by it would show.
    const size_t count = a.m_trackingSelections.size();
    View().RefreshPane();
    Paint();
    EXPECT_EQ(a.m_trackingSelections.size(), count);
}

TEST_F(PaneSourcesTest, SelectionShowsInThePlayPagesSelectionTimesAndTheBufferStaysTheSound)
{
    LoadSamples(testkit::Vowel(130.0, {{700, 80}, {1200, 90}, {2600, 120}}, 2.0, 22050));
    Paint();
    CPagePlay* play = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY);
    ASSERT_NE(play, nullptr);
    const int left = View().LeftMargin();
    const int quarter = View().CurveWidth() / 4;
    // A drag from a quarter to half of the curve selects about 0.5 to 1.0 s of the 2 s sound.
    Drag(left + quarter, left + 2 * quarter);
    const uint32_t b = View().m_nSelectionBegin, e = View().m_nSelectionEnd;
    ASSERT_GT(e, b);
    auto text = [](uint32_t frames) {
        // Widened to 64 bits because frames times 1000 overflows 32 bits from 4294968 frames on.
        // The division drops part milliseconds: 11030 frames give 500, shown as "0.500 s".
        const uint64_t ms = uint64_t(frames) * 1000 / 22050;
        return QStringLiteral("%1.%2 s").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
    };
    EXPECT_EQ(play->LabelText("IDC_144"), text(b));
    EXPECT_EQ(play->LabelText("IDC_146"), text(e - b));
    EXPECT_EQ(play->LabelText("IDC_145"), text(e));
    // The buffer line names the whole sound, not the selection.
    const uint32_t all = Doc().m_audio.m_nValidFrames;
    EXPECT_EQ(play->LabelText("IDC_151"), text(0));
    EXPECT_EQ(play->LabelText("IDC_157"), text(all));
    EXPECT_EQ(play->LabelText("IDC_160"), text(all));
    EXPECT_NEAR(b / 22050.0, 0.5, 0.05);
}

TEST_F(PaneSourcesTest, MarkMovesToTheCursorAndTheMarksStaySorted)
{
    LoadSamples(testkit::Vowel(130.0, {{700, 80}, {1200, 90}, {2600, 120}}, 1.0, 22050));
    std::vector<SEGMENTATION>& marks = Doc().m_audio.SegmentationMarks;
    auto positions = [&] {
        std::vector<int> p;
        for (const SEGMENTATION& m : marks)
            p.push_back(m.position);
        return p;
    };
    struct Case {
        const char* name;
        int index;
        uint32_t cursor;
        std::vector<int> expected;
    };
    // Mark 0 jumps from 1000 over the mark at 5000, so the list must be put in order again. The
    // indices -1 and 3 lie outside the three marks and change nothing.
    const Case cases[] = {{"past its neighbour", 0, 7000, {5000, 7000, 9000}},
                          {"in place", 1, 4000, {1000, 4000, 9000}},
                          {"none", -1, 7000, {1000, 5000, 9000}},
                          {"past the marks", 3, 7000, {1000, 5000, 9000}}};
    for (const Case& c : cases) {
        // Each case starts from the same three marks, since the previous one may have moved them.
        marks.assign(3, SEGMENTATION{});
        marks[0].position = 1000;
        marks[1].position = 5000;
        marks[2].position = 9000;
        View().m_nCursorSample = c.cursor;
        View().MoveMarkToCursor(c.index);
        EXPECT_EQ(positions(), c.expected) << c.name;
    }
}

TEST_F(PaneSourcesTest, SpectrogramRectangleBecomesARangeSettingAtItsSamplesAndFrequencies)
{
    LoadSamples(testkit::Vowel(130.0, {{700, 80}, {1200, 90}, {2600, 120}}, 2.0, 22050));
    View().SpectroMode = 1;
    Paint();
    CAudioBuffer& a = Doc().m_audio;
    a.m_trackingSelections.clear();
    const int left = View().LeftMargin();
    // The rectangle is given from its lower right corner to its upper left, so the start sample
    // must come from x2 and the end from x1.
    const int x1 = left + 600, x2 = left + 200, y1 = 300, y2 = 100;
    // The last argument 9 is refused: the call returns 0 and stores no record, while 2 is accepted
    // below.
    EXPECT_EQ(View().AddTrackingSelectionFromRect(x1, y1, x2, y2, 9), 0);
    EXPECT_TRUE(a.m_trackingSelections.empty());
    ASSERT_EQ(View().AddTrackingSelectionFromRect(x1, y1, x2, y2, 2), 1);
    const TRACKINGSELECTION& r = a.m_trackingSelections.back();
    EXPECT_EQ(uint32_t(r.StartIndex), View().PixelToSample(x2));
    EXPECT_EQ(uint32_t(r.EndIndex), View().PixelToSample(x1));
    EXPECT_NEAR(r.StartIndex / 22050.0, 200.0 / View().CurveWidth() * 2.0, 0.01);
    // Row 300 lies lower on the spectrogram than row 100: it is the band's lower edge.
    EXPECT_LT(r.BottomFrequency, r.TopFrequency);
    EXPECT_GT(r.BottomFrequency, 0);
    // The stored rectangle has its corners in order, whichever way it was given.
    EXPECT_EQ(View().HarmoRect, QRect(QPoint(x2, y2), QPoint(x1, y1)));
    int left2 = 0, right = 0, top = 0, bottom = 0;
    EXPECT_EQ(View().GetSpectroArea(left2, right, top, bottom), 1);
    EXPECT_EQ(right - left2, View().CurveWidth());
    // Size is a percentage of the curve height.
    EXPECT_EQ(bottom - top, View().Size * View().CurveHeight() / 100);
}

TEST_F(PaneSourcesTest, ScrollBarStepsAreFractionsOfTheVisibleWidth)
{
    LoadSamples(testkit::Vowel(130.0, {{700, 80}, {1200, 90}, {2600, 120}}, 1.0, 22050));
    // The enlarged picture gives the bar a range to move in; the steps below need at least v / 32
    // + v / 2.
    View().SetZoomFactor(4);
    Paint();
    auto* bar = View().findChild<QScrollBar*>(QStringLiteral("IDC_HSCROLL"));
    ASSERT_NE(bar, nullptr);
    const int v = View().width() - View().LeftMargin();
    struct Case {
        QAbstractSlider::SliderAction action;
        int expected;
    };
    // The cases build on each other, so their order matters. With v = 800 the offsets are 25, 425,
    // 400 and 0, and the last step back stays at 0 because the bar stops at its minimum.
    const Case cases[] = {{QAbstractSlider::SliderSingleStepAdd, v / 32},
                          {QAbstractSlider::SliderPageStepAdd, v / 32 + v / 2},
                          {QAbstractSlider::SliderSingleStepSub, v / 2},
                          {QAbstractSlider::SliderPageStepSub, 0},
                          {QAbstractSlider::SliderSingleStepSub, 0}};
    for (const Case& c : cases) {
        bar->triggerAction(c.action);
        EXPECT_EQ(View().ScrollOffset(), c.expected) << int(c.action);
        EXPECT_EQ(bar->value(), c.expected) << int(c.action);
    }
}
