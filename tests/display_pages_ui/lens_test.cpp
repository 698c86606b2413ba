// The Lens page: its scales (sample heights, the window of samples shown, period-mark columns and
// grab distance, bins and bands of the cross-sections), its readouts, and the page driven over a tone.
#include <QCheckBox>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include "app/time_format.h"
#include "app/ui/pane_paint_context.h"
#include "app/ui/wave_view.h"
#include "display/lens_math.h"
#include "display/ui/analysis_pane.h"
#include "display/ui/page_lens.h"
#include "tests/display_pages_ui/pages_fixture.h"

namespace {

TEST(LensScale, SampleHeightsAndWindowOfSamples)
{
    struct Case {
        int value;
        bool eightBit;
        int amplitude, amplitudeMax;
        int offset;
    };
    const Case heights[] = {
        {20000, false, 100, 500, 100}, // a 16-bit 20000 is 100 pixels from the middle
        {-20000, false, 100, 500, -100},
        {228, true, 100, 500, 20},     // 8-bit 228 is 100 above the zero code: 20 pixels at 100/500
        {128, true, 100, 500, 0},
        {10000, false, 0, 500, 0},
        {200, true, 100, 0, 0},        // a zero gain range draws the middle line
    };
    for (const Case& c : heights)
        EXPECT_EQ(LensSampleOffset(c.value, c.eightBit, c.amplitude, c.amplitudeMax), c.offset) << c.value;

    // Span 160 on 400 pixels: 640 samples, 320 each side of the lens sample.
    EXPECT_EQ(LensSpanSamples(160, 400), 640);
    EXPECT_EQ(LensWindowStart(10000, 160, 400), 10000u - 320u);
    EXPECT_EQ(LensWindowStart(100, 160, 400), 0u); // near the start the window begins at sample 0
    EXPECT_EQ(LensColumnFirst(399, 160), 638);
    EXPECT_EQ(LensMarkColumn(10000, 9680, 160), 200);
    EXPECT_EQ(LensColumnSample(200, 9680, 160), 10000);
}

TEST(LensScale, PeriodMarkGrabbedWithinFourPixels)
{
    // Span 100: one sample per pixel. Marks at columns 50 and 200.
    const std::vector<int32_t> marks = {1050, 1200};
    struct Case {
        int x, mark;
    };
    const Case cases[] = {{54, 0}, {46, 0}, {55, -1}, {45, -1}, {200, 1}, {120, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(LensMarkUnder(marks, 1000, 100, c.x), c.mark) << c.x;
}

TEST(LensScale, CrossSectionBinsAndWaveletBands)
{
    EXPECT_EQ(LensSpectrumBin(0, 200, 100, 0, 512), 0);
    EXPECT_EQ(LensSpectrumBin(199, 200, 100, 0, 512), 254);
    EXPECT_EQ(LensSpectrumBin(0, 200, 50, 50, 512), 128); // the band starts at a quarter of the rate
    EXPECT_EQ(LensSpectrumBin(5, 0, 100, 0, 512), -1);
    EXPECT_EQ(LensWaveletBand(100, 200, 100, 0, 256, 100), 128);
    EXPECT_EQ(LensWaveletBand(100, 200, 100, 0, 256, 0), -1);
    // The band of the cursor frequency: refused, not divided by zero, when the top frequency is 0.
    EXPECT_EQ(LensWaveletBandOfFrequency(1000, 256, 11025), 23);
    EXPECT_EQ(LensWaveletBandOfFrequency(1000, 256, 0), -1);
    EXPECT_EQ(LensWaveletBandOfFrequency(20000, 256, 11025), -1);
}

TEST(LensReadouts, SemitonesInTenthsAndHertz)
{
    EXPECT_EQ(LensFoText(125, true), QStringLiteral("12.5 St"));
    EXPECT_EQ(LensFoText(220, false), QStringLiteral("220 Hz"));
    EXPECT_EQ(LensFoDifferenceText(150 - 125, true, 0), QStringLiteral("2.5 St"));
    EXPECT_EQ(LensFoDifferenceText(125 - 150, true, 0), QStringLiteral("-2.5 St"));
    EXPECT_EQ(LensFoDifferenceText(-5, true, 1), QStringLiteral("-0.5 St"));
    EXPECT_EQ(LensFoDifferenceText(-30, false, 0), QStringLiteral("-30 Hz"));
}

TEST(LensScale, DraggedMarkStaysBetweenItsNeighbours)
{
    const int32_t marks[] = {1000, 1100, 1200, 1300, 1400};
    struct Case {
        size_t index;
        int64_t sample;
        int64_t expected;
    };
    const Case cases[] = {
        {2, 1250, 1250},  // free movement between the neighbours
        {2, 1330, 1299},  // stops one sample before the next mark
        {2, 1000, 1101},  // and one after the previous one
        {0, -40, 0},      // the first mark stops at the start of the sound
        {4, 9000, 1999},  // the last one at the end of the sound
        {5, 1200, -1},    // no such mark
    };
    for (const Case& c : cases)
        EXPECT_EQ(LensDraggedMarkSample(marks, c.index, c.sample, 2000), c.expected) << c.index << " " << c.sample;
    // Two marks on neighbouring samples leave the one between them no room.
    const int32_t tight[] = {10, 11, 12};
    EXPECT_EQ(LensDraggedMarkSample(tight, 1, 20, 100), 11);
}

class LensTest : public PagesTest {
public:
    // Shows the waveform section two samples per pixel around `sample`, by the span and centre bars.
    QWidget* ShowWaveAround(CPageLens* lens, int sample)
    {
        lens->findChild<QScrollBar*>(QStringLiteral("IDC_1311"))->setValue(200);
        lens->findChild<QScrollBar*>(QStringLiteral("IDC_1206"))->setValue(sample);
        QApplication::processEvents();
        auto* display = lens->findChild<QWidget*>(QStringLiteral("IDC_1205"));
        EXPECT_NE(display, nullptr);
        if (display && !display->isVisible())
            lens->findChild<QToolButton*>(QStringLiteral("IDC_2621"))->click(); // unfold "Wave"
        QApplication::processEvents();
        EXPECT_TRUE(display && display->isVisible());
        EXPECT_EQ(lens->WaveSpan, 200);
        EXPECT_EQ(lens->LensSample, sample);
        return display;
    }
    static void Send(QWidget* w, QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held)
    {
        const QPointF at(x, w->height() / 2);
        QMouseEvent event(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
    std::vector<int32_t>& Marks() { return Doc().m_audio.m_periodMarks; }
};

TEST_F(LensTest, EnteringSetsTheBarsAndFollowsThePointer)
{
    LoadTone(2.0, 1.0);
    CPageLens* lens = EnterPage<CPageLens>(PAGE_LENS);
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(lens->LensSample, 0);
    QScrollBar* centre = lens->findChild<QScrollBar*>(QStringLiteral("IDC_1206"));
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->maximum(), int(Doc().m_audio.m_nValidFrames));
    EXPECT_EQ(lens->findChild<QScrollBar*>(QStringLiteral("IDC_1311"))->value(), lens->WaveSpan);
    // A mono sound hides the side button.
    EXPECT_TRUE(lens->findChild<QPushButton*>(QStringLiteral("IDC_3150"))->isHidden());

    // The pane's pointer moves the lens; with Ctrl it stays.
    View().m_nCursorSample = 11025;
    View().m_nCursorFrequency = 1000;
    lens->OnAnalysisPointer(View(), PaneMouseEvent{QPoint(300, 100), {}, Qt::NoButton, Qt::NoButton, Qt::NoModifier});
    EXPECT_EQ(lens->LensSample, 11025);
    EXPECT_EQ(lens->LastDrawnSample, 11025);
    EXPECT_EQ(centre->value(), 11025);
    EXPECT_EQ(lens->FieldText(CPageLens::IDC_TIME), CQuavelonDocFormats::ShowCursorTime(11025, 22050, 0, false));
    EXPECT_EQ(lens->FieldText(CPageLens::IDC_FFT_CURSOR), QStringLiteral("1000 Hz"));
    EXPECT_FALSE(lens->FieldText(CPageLens::IDC_FFT_LEVEL).isEmpty());
    View().m_nCursorSample = 500;
    lens->OnAnalysisPointer(View(), PaneMouseEvent{QPoint(10, 100), {}, Qt::NoButton, Qt::NoButton, Qt::ControlModifier});
    EXPECT_EQ(lens->LensSample, 11025);

    // The span bar changes the window and the times.
    lens->findChild<QScrollBar*>(QStringLiteral("IDC_1311"))->setValue(0);
    EXPECT_EQ(lens->WaveSpan, 1); // at least one sample per 100 pixels
}

TEST_F(LensTest, StereoSideButtonAlternatesChannels)
{
    LoadTone(1.0, 1.0, 2);
    CPageLens* lens = EnterPage<CPageLens>(PAGE_LENS);
    ASSERT_NE(lens, nullptr);
    auto* side = lens->findChild<QPushButton*>(QStringLiteral("IDC_3150"));
    ASSERT_FALSE(side->isHidden());
    EXPECT_EQ(side->text(), QStringLiteral("L"));
    side->click();
    EXPECT_EQ(side->text(), QStringLiteral("R"));
    EXPECT_EQ(Doc().m_audio.m_nAnalysisChannel, 1u);
    side->click();
    EXPECT_EQ(side->text(), QStringLiteral("L"));
}

TEST_F(LensTest, LayerPanePointerMovesTheLensOnTheChannelUnderIt)
{
    LoadTone(2.0, 1.0, 2);
    CPageLens* lens = EnterPage<CPageLens>(PAGE_LENS);
    ASSERT_NE(lens, nullptr);
    CWaveView& layers = Layers();
    const QRect strip = layers.m_geometry.Strip();
    ASSERT_GT(strip.width(), 0);
    const int x = strip.left() + strip.width() / 4;
    const int64_t begin = layers.m_nShownBegin, end = layers.m_nShownEnd;
    const int expected = int(begin + (end - begin) * (x - strip.left()) / strip.width());
    const int middle = strip.top() + strip.height() / 2;
    struct Case {
        int y;
        Qt::KeyboardModifiers modifiers;
        int sample, channel;
    };
    const Case cases[] = {
        {strip.top() + 2, Qt::NoModifier, expected, 0},     // upper half: the first channel
        {strip.bottom() - 2, Qt::NoModifier, expected, 1},   // lower half: the second
        {middle, Qt::NoModifier, expected, 1},               // the band between keeps it
        {strip.top() + 2, Qt::ControlModifier, expected, 1}, // Ctrl freezes the lens
    };
    for (const Case& c : cases) {
        lens->LensSample = -1;
        if (c.modifiers & Qt::ControlModifier)
            lens->LensSample = expected;
        const bool taken =
            lens->OnLayerMouseMove(layers, PaneMouseEvent{QPoint(x, c.y), {}, Qt::NoButton, Qt::NoButton, c.modifiers});
        EXPECT_FALSE(taken) << c.y; // the layer pane goes on with its own handling
        EXPECT_EQ(lens->LensSample, c.sample) << c.y;
        EXPECT_EQ(lens->LensChannel, c.channel) << c.y;
    }
    EXPECT_EQ(lens->FieldText(CPageLens::IDC_TIME), CQuavelonDocFormats::ShowCursorTime(uint32_t(expected), 22050, 0, false));
    EXPECT_EQ(lens->LastDrawnSample, expected);
}

TEST_F(LensTest, SelectionInTheAnalysisPaneShowsItsDuration)
{
    LoadTone(2.0, 1.0);
    CPageLens* lens = EnterPage<CPageLens>(PAGE_LENS);
    ASSERT_NE(lens, nullptr);
    const int left = View().LeftMargin() + 40, right = View().LeftMargin() + 240;
    View().m_rcSelection = QRect(QPoint(left, 20), QPoint(right, 100));
    View().m_bSelectionActive = 1;
    int begin = 0, end = 0;
    View().PixelsToSamples(View().m_rcSelection, begin, end);
    ASSERT_NE(begin, end);
    View().m_nCursorSample = 3000;
    lens->OnAnalysisPointer(View(), PaneMouseEvent{QPoint(left + 50, 60), {}, Qt::NoButton, Qt::NoButton, Qt::NoModifier});
    EXPECT_EQ(lens->FieldText(CPageLens::IDC_TIME),
              CQuavelonDocFormats::ShowCursorTime(uint32_t(std::abs(end - begin)), 22050, 0, false));
    EXPECT_TRUE(lens->FieldText(CPageLens::IDC_FZERO).endsWith(QStringLiteral(" Hz")));
    EXPECT_EQ(lens->LensSample, 3000);

    // Without a selection the time at the pointer; with Shift only a vertical move reads again.
    View().m_bSelectionActive = 0;
    View().m_rcSelection = QRect();
    lens->OnAnalysisPointer(View(), PaneMouseEvent{QPoint(left + 50, 60), {}, Qt::NoButton, Qt::NoButton, Qt::NoModifier});
    EXPECT_EQ(lens->FieldText(CPageLens::IDC_TIME), CQuavelonDocFormats::ShowCursorTime(3000, 22050, 0, false));
    View().m_nCursorSample = 6000;
    lens->OnAnalysisPointer(View(), PaneMouseEvent{QPoint(left + 90, 60), {}, Qt::NoButton, Qt::NoButton, Qt::ShiftModifier});
    EXPECT_EQ(lens->LensSample, 3000);
    lens->OnAnalysisPointer(View(), PaneMouseEvent{QPoint(left + 90, 70), {}, Qt::NoButton, Qt::NoButton, Qt::ShiftModifier});
    EXPECT_EQ(lens->LensSample, 6000);
}

TEST_F(LensTest, PeriodMarksAreDraggedInsertedAndDeletedWithTheMouse)
{
    LoadTone(2.0, 1.0);
    CPageLens* lens = EnterPage<CPageLens>(PAGE_LENS);
    ASSERT_NE(lens, nullptr);
    Marks() = {1000, 1100, 1200, 1300, 1400};
    Doc().m_audio.m_nPeriodMarks = 5;
    QWidget* display = ShowWaveAround(lens, 1200);
    ASSERT_NE(display, nullptr);
    ASSERT_GE(display->width(), 240);
    const uint32_t start = LensWindowStart(1200, 200, display->width());
    const auto column = [start](int sample) { return (sample - int(start)) / 2; };
    ASSERT_EQ(start % 2, 0u); // even samples fall on whole columns

    // Dragging 1200 past 1300, step by step as the pointer moves: the mark stops before 1300 and
    // every other mark stays where it was.
    Send(display, QEvent::MouseMove, column(1204), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(lens->DraggedPeriodMark, 2);
    Send(display, QEvent::MouseButtonPress, column(1204), Qt::LeftButton, Qt::LeftButton);
    for (int target : {1250, 1290, 1330, 1360, 1290})
        Send(display, QEvent::MouseMove, column(target), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Marks(), (std::vector<int32_t>{1000, 1100, 1290, 1300, 1400}));
    Send(display, QEvent::MouseMove, column(1330), Qt::NoButton, Qt::LeftButton);
    Send(display, QEvent::MouseMove, column(1500), Qt::NoButton, Qt::LeftButton);
    Send(display, QEvent::MouseButtonRelease, column(1500), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Marks(), (std::vector<int32_t>{1000, 1100, 1299, 1300, 1400}));
    EXPECT_EQ(lens->DraggedPeriodMark, -1);
    // Dragging back towards the start stops after the previous mark.
    Send(display, QEvent::MouseMove, column(1100), Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(lens->DraggedPeriodMark, 1);
    Send(display, QEvent::MouseButtonPress, column(1100), Qt::LeftButton, Qt::LeftButton);
    for (int target : {1050, 1002, 980})
        Send(display, QEvent::MouseMove, column(target), Qt::NoButton, Qt::LeftButton);
    Send(display, QEvent::MouseButtonRelease, column(980), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Marks(), (std::vector<int32_t>{1000, 1001, 1299, 1300, 1400}));

    // A left press away from every mark inserts one there, in order.
    Send(display, QEvent::MouseMove, column(1150), Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(lens->DraggedPeriodMark, -1);
    Send(display, QEvent::MouseButtonPress, column(1150), Qt::LeftButton, Qt::LeftButton);
    Send(display, QEvent::MouseButtonRelease, column(1150), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Marks(), (std::vector<int32_t>{1000, 1001, 1150, 1299, 1300, 1400}));
    EXPECT_EQ(Doc().m_audio.m_nPeriodMarks, 6u);
    // A right press on a mark deletes that mark only.
    Send(display, QEvent::MouseButtonPress, column(1402), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(Marks(), (std::vector<int32_t>{1000, 1001, 1150, 1299, 1300}));
    EXPECT_EQ(Doc().m_audio.m_nPeriodMarks, 5u);
    // A right press away from the marks deletes nothing.
    Send(display, QEvent::MouseButtonPress, column(1220), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(Marks().size(), 5u);
}

TEST_F(LensTest, CrossSectionsAreDrawnInThePanesExtraColours)
{
    LoadTone(2.0, 1.0);
    const COLORREF colours[3] = {0x2040C0, 0x80A010, 0x1090F0};
    auto* pane = dynamic_cast<CAnalysisPane*>(&View());
    ASSERT_NE(pane, nullptr);
    for (int i = 0; i < 3; ++i)
        pane->SpectroExtraColor[i] = colours[i];
    CPageLens* lens = EnterPage<CPageLens>(PAGE_LENS);
    ASSERT_NE(lens, nullptr);
    for (int fold = 2622; fold <= 2624; ++fold)
        if (!lens->findChild<QWidget*>(QStringLiteral("IDC_%1").arg(fold == 2622 ? 1090 : fold == 2623 ? 1091 : 1092))
                 ->isVisible())
            lens->findChild<QToolButton*>(QStringLiteral("IDC_%1").arg(fold))->click();
    View().m_nCursorSample = 11025;
    lens->OnAnalysisPointer(View(), PaneMouseEvent{QPoint(300, 100), {}, Qt::NoButton, Qt::NoButton, Qt::NoModifier});
    QApplication::processEvents();
    const int displays[3] = {CPageLens::IDC_FFT_DISPLAY, CPageLens::IDC_LPC_DISPLAY, CPageLens::IDC_WAVELET_DISPLAY};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(displays[i]);
        auto* display = lens->findChild<QWidget*>(QStringLiteral("IDC_%1").arg(displays[i]));
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(display->isVisible());
        const QImage image = display->grab().toImage();
        const QRgb wanted = ColorRefToQColor(colours[i]).rgb();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += (image.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF);
        EXPECT_GE(count, 10) << "nothing drawn in the pane's colour";
    }
}

// "Lock" keeps the period marks the user placed through a resynthesis (here the Synthesis page's
// Save); without it the resynthesis detects the marks again over the sound it reads, one a period.
TEST_F(LensTest, LockKeepsTheUsersPeriodMarksThroughAResynthesis)
{
    AnswerFileDialogsFromQueue();
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "not locked");
        LoadTone(1.0, 1.0, 1, locked ? "locked.wav" : "free.wav");
        CPageLens* lens = EnterPage<CPageLens>(PAGE_LENS);
        ASSERT_NE(lens, nullptr);
        QWidget* display = ShowWaveAround(lens, 1200);
        ASSERT_NE(display, nullptr);
        const uint32_t start = LensWindowStart(1200, 200, display->width());
        ASSERT_EQ(start % 2, 0u);
        // The user's marks, placed with the mouse where no period of the 220 Hz tone begins.
        const std::vector<int32_t> placed = {1010, 1040, 1300};
        for (int32_t sample : placed) {
            const int x = (sample - int(start)) / 2;
            Send(display, QEvent::MouseMove, x, Qt::NoButton, Qt::NoButton);
            Send(display, QEvent::MouseButtonPress, x, Qt::LeftButton, Qt::LeftButton);
            Send(display, QEvent::MouseButtonRelease, x, Qt::LeftButton, Qt::NoButton);
        }
        ASSERT_EQ(Marks(), placed);
        auto* lock = lens->findChild<QCheckBox*>(QStringLiteral("IDC_1254"));
        ASSERT_NE(lock, nullptr);
        if (lock->isChecked() != locked)
            lock->click();
        ASSERT_EQ(lens->LockMarks, locked ? 1 : 0);

        QWidget* synthe = EnterPage<QWidget>(PAGE_SYNTHE);
        ASSERT_NE(synthe, nullptr);
        const QString wave =
            m_dir + (locked ? QStringLiteral("/locked_out.wav") : QStringLiteral("/free_out.wav"));
        m_answers.push_back(wave);
        auto* save = synthe->findChild<QPushButton*>(QStringLiteral("IDC_1345"));
        ASSERT_NE(save, nullptr);
        save->click();
        ASSERT_TRUE(QFileInfo::exists(wave)) << qv::MessageLog::Messages().join(u'|').toStdString();
        if (locked) {
            EXPECT_EQ(Marks(), placed);
            continue;
        }
        // Detected again: one mark a period (22050 / 220 = 100.2 samples) over the whole second, the
        // user's marks in between gone.
        const std::vector<int32_t>& marks = Marks();
        EXPECT_GT(marks.size(), 200u);
        EXPECT_EQ(Doc().m_audio.m_nPeriodMarks, uint32_t(marks.size()));
        EXPECT_TRUE(std::is_sorted(marks.begin(), marks.end()));
        int close = 0;
        for (size_t i = 1; i < marks.size(); ++i)
            close += marks[i] - marks[i - 1] < 90;
        EXPECT_EQ(close, 0) << "marks closer than a period";
    }
}

} // namespace
