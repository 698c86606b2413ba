#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "alignment/ui/page_align.h"
#include "alignment/ui/page_text.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/follow_link.h"
#include "app/ui/links/synthe_link.h"
#include <QComboBox>
#include "alignment/ui/text_window.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/splash.h"
#include "app/ui/split_frame.h"
#include "corpus/text_conversions.h"
#include "display/ui/analysis_pane.h"
#include "layers/layer_pane_model.h"
#include "layers/segment_rules.h"
#include "layers/ui/label_fitting.h"
#include "layers/ui/page_color_layer.h"
#include "layers/ui/page_table.h"
#include "layers/ui/label_dialog.h"
#include "layers/ui/tag_dialog.h"
#include "app/main_frame_edits.h"
#include "app/time_format.h"
#include "app/ui/page_index.h"
#include "app/ui/setup_page.h"
#include <QLineEdit>
#include <QScrollBar>
#include "layers/ui/row_layout.h"
#include "layers/ui/layer_pane.h"
#include "platform/message_box.h"
#include "statistics/ui/page_statistics.h"

namespace {
// A main frame with one document holding a square wave made by sox: 4 s at 10 kHz, 50 Hz, volume 0.1; the
// lower pane 1000 pixels of strip wide with two layer rows.
class LayerPane : public ::testing::Test {
protected:
    // A button over the layer pane's margin (the scale buttons, the view reset).
    void ClickPaneButton(int id)
    {
        auto* button = Pane().findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    void SetUp() override
    {
        CSplashWnd::EnableSplash(false);
        qv::MessageLog::Clear();
        const QString path = m_dir.filePath(QStringLiteral("square.wav"));
        const int rc = QProcess::execute(QStringLiteral("sox"),
                                         {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("10000"),
                                          QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-c"),
                                          QStringLiteral("1"), path, QStringLiteral("synth"),
                                          QStringLiteral("4"), QStringLiteral("square"), QStringLiteral("50"),
                                          QStringLiteral("vol"), QStringLiteral("0.1")});
        if (rc != 0) {
            if (!qEnvironmentVariableIsEmpty("CI"))
                FAIL() << "sox is needed to make the square wave";
            GTEST_SKIP() << "sox not installed";
        }
        m_frame = std::make_unique<CMainFrame>(QRect(0, 0, 1600, 1000));
        m_split = m_frame->OpenSplitFrame();
        ASSERT_NE(m_split, nullptr);
        QString p = path;
        ASSERT_TRUE(Doc().OpenSoundByPath(p));
        qv::MessageLog::Clear();
        m_split->SetNbTextLayer(2);
        Pane().SetSplitFrame(m_split);
        Pane().resize(1000 + Pane().m_geometry.iconWidth + 20 + 10, 2 * 24 + 120 + 31);
        Pane().ScrollToSample(0);
        ASSERT_EQ(Pane().m_nShownWidth, 40000u);
    }
    void TearDown() override
    {
        if (m_split && m_split->GetDocument())
            m_split->GetDocument()->SetModifiedFlag(FALSE);
        m_frame.reset();
        QApplication::processEvents();
        qv::MessageLog::Clear();
    }
    CQuavelonDoc& Doc() { return *m_split->GetDocument(); }
    CLayerPane& Pane() { return static_cast<CLayerPane&>(*m_split->GetLayerView()); }
    CLayerTable& Table(int layer) { return Doc().m_audio.LayerTables[layer]; }
    QImage Paint()
    {
        QImage image(Pane().size(), QImage::Format_RGB32);
        QPainter painter(&image);
        Pane().PaintPane(painter);
        return image;
    }
    void AddSegment(int layer, const char* start, const char* end, const QString& text,
                    const QString& tag = {})
    {
        TABLEITEM item = MakeSegment(layer, text, QString::fromLatin1(start), QString::fromLatin1(end),
                                     QStringLiteral("M"));
        item.tag = tag;
        Table(layer).Add(item);
    }

    // The Tables page with its controls made (null without one).
    CPageTable* TablesPage()
    {
        auto* page = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
        if (page)
            page->EnsureCreated();
        return page;
    }
    // The middle of a layer row at a time: the pane shows 0 .. 4 s, 4 ms a pixel, rows 24 pixels high.
    void RightPress(QPoint p)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), Pane().mapToGlobal(QPointF(p)),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(&Pane(), &press);
    }
    QPoint At(double seconds, int row)
    {
        return QPoint(Pane().m_geometry.L() + int(seconds * 250 + 0.5), row * 24 + 12);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CMainFrame> m_frame;
    CSplitFrame* m_split = nullptr;
};

bool IsGrey(QRgb c)
{
    return qRed(c) == 0x80 && qGreen(c) == 0x80 && qBlue(c) == 0x80;
}
} // namespace

TEST_F(LayerPane, BoxesSitWhereTheTimesSay)
{
    AddSegment(0, "1.000", "2.000", QStringLiteral("ʃə"));
    AddSegment(0, "0.500", "1.000", QStringLiteral("a &amp; b"));
    AddSegment(1, "2.000", "3.000", QStringLiteral("word"), QStringLiteral("V"));
    Pane().m_layerShortNames[1] = QStringLiteral("*T"); // a tag layer
    Pane().ResortLayers();
    EXPECT_EQ(Table(0)[0].start, QStringLiteral("0.500"));
    EXPECT_EQ(Table(0)[1].rank, 2);

    const QImage image = Paint();
    const std::vector<ROWLAYOUT>& rows = Pane().LastRowLayouts();
    ASSERT_EQ(rows.size(), 2u);
    const int L = Pane().m_geometry.L();
    struct Box {
        int row, segment, left, right;
        QString label;
        bool lastInRow;  // its right edge is not shared with the next box
        bool firstInRow; // its left edge is not shared with the box before
    };
    const Box expected[] = {
        {0, 0, L + 125, L + 250, CTextConversions::RepairImportedText("a &amp; b"), false, true},
        {0, 1, L + 250, L + 500, QStringLiteral("ʃə"), true, false},
        {1, 0, L + 500, L + 750, QStringLiteral("V"), true, true}};
    for (const Box& b : expected) {
        const ROWLAYOUT& row = rows[size_t(b.row)];
        auto it = std::find_if(row.boxes.begin(), row.boxes.end(),
                               [&](const SEGMENTBOX& s) { return s.segment == b.segment; });
        ASSERT_NE(it, row.boxes.end());
        EXPECT_EQ(it->box.left(), b.left);
        EXPECT_EQ(it->box.right(), b.right);
        EXPECT_EQ(it->label, b.label);
        // The raised edges are drawn on the box's sides (a boundary two boxes share is dark), and the
        // row's white fill lies between them.
        const int y = it->box.center().y();
        EXPECT_EQ(image.pixel(b.left, y), b.firstInRow ? qRgb(255, 255, 255) : qRgb(128, 128, 128));
        if (b.lastInRow) {
            EXPECT_EQ(image.pixel(b.right, y), qRgb(128, 128, 128));
        }
        EXPECT_EQ(image.pixel(b.left + 3, it->box.top() + 1), qRgb(255, 255, 255));
    }
}

TEST_F(LayerPane, OnlySegmentsStrictlyOverlappingTheRangeAreDrawn)
{
    AddSegment(0, "0.500", "1.000", QStringLiteral("before"));
    AddSegment(0, "1.000", "2.000", QStringLiteral("inside"));
    AddSegment(0, "3.000", "3.500", QStringLiteral("after"));
    Pane().ResortLayers();
    Pane().m_nShownWidth = 20000; // 1 s .. 3 s
    Pane().ScrollToSample(10000);
    ASSERT_EQ(Pane().m_nShownBegin, 10000u);
    Paint();
    const ROWLAYOUT& row = Pane().LastRowLayouts()[0];
    ASSERT_EQ(row.boxes.size(), 1u);
    EXPECT_EQ(row.boxes[0].label, QStringLiteral("inside"));
}

TEST_F(LayerPane, WaveformAndTimeScaleOverTheSquareWave)
{
    const QImage image = Paint();
    const QRect strip = Pane().m_geometry.Strip();
    // sox's band-limited square of volume 0.1 peaks at about 0.118 of full scale: 3863 x 50 / 12800 = 15
    // pixels from the centre at gain 50. Each column is a line from the centre to its extremes; both
    // polarities show, nothing reaches beyond the peak, and grid lines cross the strip.
    const int centre = strip.top() + strip.height() / 2;
    const QRgb wave = Pane().m_waveStyle.wave0.rgb();
    int up = 0, down = 0;
    for (int x = strip.left() + 1; x < strip.right(); ++x) {
        const bool high = image.pixel(x, centre - 8) == wave;
        const bool low = image.pixel(x, centre + 8) == wave;
        EXPECT_TRUE(high || low || IsGrey(image.pixel(x, centre - 8))) << x; // or a grid line
        up += image.pixel(x, centre - 14) == wave;
        down += image.pixel(x, centre + 14) == wave;
        EXPECT_NE(image.pixel(x, centre - 18), wave) << x;
        EXPECT_NE(image.pixel(x, centre + 18), wave) << x;
    }
    EXPECT_GT(up, 300);
    EXPECT_GT(down, 300);
    // 4 s over 1000 pixels: 20 ms per 5 pixels, a tick every 200 ms, grid lines 50 pixels apart.
    const std::vector<TIMETICK> ticks = TimeScaleTicks(0, 4000, 1000, false);
    ASSERT_EQ(ticks.size(), 20u);
    EXPECT_EQ(ticks[1].x - ticks[0].x, 50);
    for (size_t i = 1; i < ticks.size(); ++i) {
        const int x = strip.left() + ticks[i].x;
        EXPECT_TRUE(IsGrey(image.pixel(x, strip.top() + 2))) << x;
        EXPECT_FALSE(IsGrey(image.pixel(x + 25, strip.top() + 2))) << x;
    }
}

TEST_F(LayerPane, SelectionAndPlayCursorsAreOverlays)
{
    const QRect strip = Pane().m_geometry.Strip();
    const QImage plain = Paint();
    Pane().XorPlayCursors(-1, 20000);
    QImage withCursor = Paint();
    const int x = strip.left() + 500 + 1;
    const int y = strip.top() + 3;
    EXPECT_NE(withCursor.pixel(x, y), plain.pixel(x, y));
    EXPECT_EQ(withCursor.pixel(strip.left() + 1, y), plain.pixel(strip.left() + 1, y));
    Pane().ClearPlayCursors();
    EXPECT_EQ(Paint(), plain);

    Pane().m_bSelectionActive = 1;
    Pane().m_nSelectLeft = strip.left() + 100;
    Pane().m_nSelectRight = strip.left() + 200;
    Pane().UpdateSelectionSamples();
    EXPECT_EQ(Pane().m_nSelectionBegin, 4001u);
    EXPECT_EQ(Pane().m_nSelectionEnd, 8001u);
    const QImage selected = Paint();
    EXPECT_NE(selected.pixel(strip.left() + 150, y), plain.pixel(strip.left() + 150, y));
    EXPECT_EQ(selected.pixel(strip.left() + 250, y), plain.pixel(strip.left() + 250, y));
}

TEST_F(LayerPane, LongLabelIsCutToTheLimitTheMessageNames)
{
    AddSegment(0, "0.000", "1.000", QString(20000, QLatin1Char('x')));
    Pane().ResortLayers();
    Paint();
    Paint();
    QApplication::processEvents();
    EXPECT_EQ(qv::MessageLog::Messages(), QStringList{kMsgLabelTooLong});
    EXPECT_TRUE(kMsgLabelTooLong.contains(QString::number(kMaxLabelLength)));
    EXPECT_EQ(Pane().LastRowLayouts()[0].boxes[0].label.size(), kMaxLabelLength);
}

TEST_F(LayerPane, SnapshotSortAndClearUseTheShownLayers)
{
    AddSegment(0, "2.000", "3.000", QStringLiteral("b"));
    AddSegment(0, "0.100", "1.000", QStringLiteral("a"));
    AddSegment(5, "2.000", "3.000", QStringLiteral("y"));
    AddSegment(5, "0.100", "1.000", QStringLiteral("x"));
    Pane().ResortLayers(); // two rows shown: layers 0 and 1 are sorted, layer 5 is not
    EXPECT_EQ(Table(0)[0].text, QStringLiteral("a"));
    EXPECT_EQ(Table(5)[0].text, QStringLiteral("y"));

    Pane().SaveLayersForUndo();
    Table(0).RemoveAll();
    Table(1).Add(MakeSegment(1, "z", "0", "1", "M"));
    Pane().RestoreLayersFromUndo();
    EXPECT_EQ(Table(0).GetSize(), 2);
    EXPECT_TRUE(Table(1).IsEmpty());

    Pane().m_layerShortNames[0] = QStringLiteral("Ph");
    CPageTable page;
    page.ClearAllLayers();
    for (int layer : {0, 5})
        EXPECT_TRUE(Table(layer).IsEmpty());
    EXPECT_EQ(Pane().m_layerShortNames[0], QStringLiteral("L 1"));
}

TEST_F(LayerPane, TablesPageRulesEndSortedInThePane)
{
    AddSegment(0, "0.000", "2.000", QStringLiteral("old"));
    CPageTable page;
    EXPECT_EQ(
        page.InsertSegmentAtTime(0, QStringLiteral("new"), QStringLiteral("0.500"), QStringLiteral("M")), 0);
    ASSERT_EQ(Table(0).GetSize(), 2);
    EXPECT_EQ(Table(0)[1].rank, 2);
    page.AddSegmentAtPosition(0, 15000); // 1.5 s, labelled with the layer's ID
    ASSERT_EQ(Table(0).GetSize(), 3);
    EXPECT_EQ(Table(0)[1].text, QStringLiteral("Layer1"));
    EXPECT_EQ(Table(0)[2].start, QStringLiteral("1.500"));
    page.ShiftLayersAfterBlockEdit(5000, 10000, 0); // 0.5 s .. 1 s cut
    EXPECT_EQ(Table(0)[2].start, QStringLiteral("1.000"));
    EXPECT_EQ(Table(0)[1].start, QStringLiteral("0.500"));
    EXPECT_EQ(page.GetLayerText(0, 2), 1);
}

TEST_F(LayerPane, KeysAndWheelMoveTheRangeTheAnalysisPaneReads)
{
    CQuavelonView& analysis = *m_split->GetAnalysisView();
    auto key = [&](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&Pane(), &press);
    };
    auto shown = [&] {
        int b = -1, e = -1;
        analysis.GetDisplayRange(b, e);
        return std::make_pair(b, e);
    };
    key(Qt::Key_Up); // zoom in
    const auto zoomed = shown();
    EXPECT_LT(zoomed.second - zoomed.first, 40000);
    EXPECT_EQ(uint32_t(zoomed.second - zoomed.first), Pane().m_nShownWidth);
    key(Qt::Key_Right); // one line to the right: a 32nd of the width, on the sampling step
    const auto scrolled = shown();
    EXPECT_GT(scrolled.first, zoomed.first);
    EXPECT_EQ(scrolled.first % 200, 0);
    EXPECT_EQ(scrolled.second - scrolled.first, zoomed.second - zoomed.first);
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Pane(), &wheel); // Ctrl + wheel towards the user: zoom out
    EXPECT_GT(shown().second - shown().first, scrolled.second - scrolled.first);
    key(Qt::Key_Home);
    EXPECT_EQ(shown(), std::make_pair(0, 40000));
}

TEST(StripBracketedAnnotations, RemovesGroupsWithTheirBlank)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"[laugh] word", "word"},     {"[/laugh] word", "[/laugh] word"}, {"[<x] word", "[<x] word"},
        {"word [end]", "word [end]"}, {"a [b] c [d] e", "a c e"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CWaveView::StripBracketedAnnotations(QString::fromUtf8(c.in)), QString::fromUtf8(c.out))
            << c.in;
}

namespace {
void Press(QWidget& w, QEvent::Type type, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(p), w.mapToGlobal(QPointF(p)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, mods);
    QApplication::sendEvent(&w, &event);
}
} // namespace

TEST_F(LayerPane, StereoPressSelectsOneChannelAndItsCurveSet)
{
    QString path = m_dir.filePath(QStringLiteral("stereo.wav"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("sox"),
                                {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("10000"),
                                 QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-c"),
                                 QStringLiteral("2"), path, QStringLiteral("synth"), QStringLiteral("4"),
                                 QStringLiteral("square"), QStringLiteral("50"), QStringLiteral("vol"),
                                 QStringLiteral("0.1")}),
              0);
    ASSERT_TRUE(Doc().OpenSoundByPath(path));
    Doc().SetModifiedFlag(FALSE);
    Pane().ScrollToSample(0);
    CQuavelonView& analysis = *m_split->GetAnalysisView();
    const QRect strip = Pane().m_geometry.Strip();
    const int middle = strip.top() + strip.height() / 2;
    const QImage plain = Paint();
    struct Case {
        int y;
        Qt::KeyboardModifiers mods;
        int set1, set2;
        bool upperInverted, lowerInverted;
        uint32_t analysedChannel; // the channel the analyses and new segments take
    };
    // Both channels picked: the analysed channel stays the one picked before.
    const Case cases[] = {{middle + 10, Qt::NoModifier, 0, 1, false, true, 1},
                          {middle - 10, Qt::NoModifier, 1, 0, true, false, 0},
                          {middle + 10, Qt::NoModifier, 0, 1, false, true, 1},
                          {middle - 10, Qt::ShiftModifier, 1, 1, true, true, 1}};
    for (const Case& c : cases) {
        Press(Pane(), QEvent::MouseButtonPress, QPoint(strip.left() + 100, c.y), c.mods);
        Press(Pane(), QEvent::MouseMove, QPoint(strip.left() + 200, c.y), c.mods);
        Press(Pane(), QEvent::MouseButtonRelease, QPoint(strip.left() + 200, c.y), c.mods);
        EXPECT_EQ(analysis.WaveOn, c.set1) << c.y;
        EXPECT_EQ(analysis.FZeroOn, c.set1) << c.y;
        EXPECT_EQ(analysis.IntensityOn, c.set1) << c.y;
        EXPECT_EQ(analysis.Wave2On, c.set2) << c.y;
        EXPECT_EQ(analysis.FZero2On, c.set2) << c.y;
        EXPECT_EQ(analysis.Intensity2On, c.set2) << c.y;
        EXPECT_EQ(Doc().m_audio.m_nAnalysisChannel, c.analysedChannel) << c.y;
        EXPECT_EQ(Doc().m_audio.m_nSpectrumChannel, c.analysedChannel) << c.y;
        const QImage selected = Paint();
        const int x = strip.left() + 150;
        EXPECT_EQ(selected.pixel(x, strip.top() + 2) != plain.pixel(x, strip.top() + 2), c.upperInverted);
        EXPECT_EQ(selected.pixel(x, strip.bottom() - 2) != plain.pixel(x, strip.bottom() - 2),
                  c.lowerInverted);
        if (c.set1 + c.set2 == 1) { // one channel: the band between the channels stays as it was
            EXPECT_EQ(selected.pixel(x, middle), plain.pixel(x, middle)) << c.y;
        }
        Pane().ClearSelection();
    }
}

TEST_F(LayerPane, ColoursComeFromTheAnalysisPane)
{
    CQuavelonView& analysis = *m_split->GetAnalysisView();
    analysis.BackgroundColor = 0x0000FF; // red, as 0x00BBGGRR
    Pane().Layer(0).Color = 0x00FF00;    // green
    const QRect strip = Pane().m_geometry.Strip();
    const QRect row = Pane().m_geometry.LayerRow(0);
    struct Case {
        int blackAndWhite;
        QRgb row;
    };
    for (const Case& c : {Case{0, qRgb(0, 255, 0)}, Case{1, qRgb(255, 255, 255)}}) {
        analysis.LayerBlackAndWhite = c.blackAndWhite;
        const QImage image = Paint();
        EXPECT_EQ(image.pixel(strip.left() + 7, strip.top() + 2), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(row.left() + 300, row.center().y()), c.row) << c.blackAndWhite;
    }
}

TEST_F(LayerPane, SamplingStepComesFromTheStatisticsPage)
{
    auto* statistics = m_frame->GetPageAs<CPageStatistics>(PAGE_STATISTICS);
    ASSERT_NE(statistics, nullptr);
    EXPECT_EQ(statistics->m_nMsSampling, 20);
    struct Case {
        int ms;
        uint32_t first; // of a request for sample 1234 at 10 kHz
    };
    for (const Case& c : {Case{20, 1200}, Case{50, 1000}, Case{7, 1190}}) {
        statistics->m_nMsSampling = c.ms;
        Pane().m_nShownWidth = 10000;
        Pane().ScrollToSample(1234);
        EXPECT_EQ(Pane().m_nFirstSample, c.first) << c.ms;
    }
}

TEST_F(LayerPane, CtrlTogglesSyncOnlyOnThePagesThatShowIt)
{
    auto ctrl = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        QApplication::sendEvent(&Pane(), &press);
    };
    struct Case {
        int page;
        int sync;
    };
    ASSERT_EQ(Pane().m_bSyncSegments, 1);
    for (const Case& c :
         {Case{PAGE_PLAY, 1}, Case{PAGE_TEXT, 0}, Case{PAGE_TABLE, 0}, Case{PAGE_ANNOTATION, 1}}) {
        m_frame->SetActivePage(c.page);
        ctrl();
        EXPECT_EQ(Pane().m_bSyncSegments, c.sync) << c.page;
    }
}

TEST_F(LayerPane, ScaleButtonsPassTheirFlagsToTheAnalysisPane)
{
    CQuavelonView& analysis = *m_split->GetAnalysisView();
    analysis.FZeroOn = analysis.FZero2On = 0;
    analysis.SpectroMode = 0;
    ClickPaneButton(CWaveView::IDC_SCALE_SEMITONE);
    EXPECT_EQ(analysis.ScaleSemitone, 1);
    EXPECT_EQ(analysis.ScaleFZero, 0);
    EXPECT_EQ(analysis.FZeroOn, 1);
    EXPECT_EQ(analysis.FZero2On, 1);
    ClickPaneButton(CWaveView::IDC_SCALE_SPECTRO);
    EXPECT_EQ(analysis.ScaleSpectro, 1);
    EXPECT_EQ(analysis.SpectroMode, 1);
    analysis.IntensityOn = 0;
    ClickPaneButton(CWaveView::IDC_SCALE_INTENSITY); // switched off: the curves stay as they are
    EXPECT_EQ(analysis.ScaleIntensity, 0);
    EXPECT_EQ(analysis.IntensityOn, 0);
}

// The scale switches the pane starts with (from the profile of the last session) reach the analysis
// pane without a button press: a new pane, a Refresh or any redraw shows the scales they name.
TEST_F(LayerPane, ScaleSwitchesReachTheAnalysisPaneWithoutAPress)
{
    CQuavelonView& analysis = *m_split->GetAnalysisView();
    struct Case {
        int fzero, semitone, intensity, spectro;
    };
    for (const Case& c : {Case{1, 0, 1, 1}, Case{0, 1, 0, 1}, Case{1, 0, 0, 0}}) {
        Pane().m_bScaleFZero = c.fzero;
        Pane().m_bScaleSemitone = c.semitone;
        Pane().m_bScaleIntensity = c.intensity;
        Pane().m_bScaleSpectro = c.spectro;
        analysis.ScaleFZero = analysis.ScaleSemitone = analysis.ScaleIntensity = analysis.ScaleSpectro = 7;
        // The pane's "x" (back to the start, refreshed).
        ClickPaneButton(CWaveView::IDC_RESET_VIEW);
        EXPECT_EQ(analysis.ScaleFZero, c.fzero);
        EXPECT_EQ(analysis.ScaleSemitone, c.semitone);
        EXPECT_EQ(analysis.ScaleIntensity, c.intensity);
        EXPECT_EQ(analysis.ScaleSpectro, c.spectro);
    }
}

TEST_F(LayerPane, RecordingDisplayDrawsTheStripPieceByPiece)
{
    const QRect strip = Pane().m_geometry.Strip();
    const int centre = strip.top() + strip.height() / 2;
    const QImage plain = Paint();
    auto column = [&](const QImage& image, int x) {
        QList<QRgb> c;
        for (int y = strip.top(); y <= strip.bottom(); ++y)
            c << image.pixel(x, y);
        return c;
    };
    auto hasWave = [&](const QImage& image, int x) {
        const QRgb wave = Pane().m_waveStyle.wave0.rgb();
        for (int y = centre - 14; y <= centre + 14; ++y) {
            if (y != centre && image.pixel(x, y) == wave)
                return true;
        }
        return false;
    };
    Pane().DrawWaveAxis();
    const QImage axis = Paint();
    const int x = strip.left() + 123; // off the grid lines
    EXPECT_EQ(axis.pixel(x, centre), qRgb(0, 0, 0));
    EXPECT_FALSE(hasWave(axis, x));
    ASSERT_TRUE(hasWave(plain, x));

    Pane().DrawWaveRange(0, 20000, 0); // the first half of the strip
    const QImage half = Paint();
    EXPECT_EQ(column(half, x), column(plain, x));
    EXPECT_FALSE(hasWave(half, strip.left() + 823));

    // Scrolling: 2 s reached, the band counts from the offset and new columns enter left of the
    // right edge.
    Pane().DrawWaveAxis();
    Pane().DrawWaveRange(20000, 22000, 1);
    EXPECT_EQ(Pane().m_nTimeOffsetSeconds, 2);
    const QImage scrolled = Paint();
    const int P = strip.width();
    int drawn = 0;
    for (int i = P - 60; i < P - 10; ++i)
        drawn += hasWave(scrolled, strip.left() + i);
    EXPECT_GT(drawn, 25);
    EXPECT_FALSE(hasWave(scrolled, strip.left() + 300));

    // A range change draws the whole strip again.
    Pane().ScrollToSample(0);
    EXPECT_EQ(Paint(), plain);
}

TEST_F(LayerPane, DraggedMarkCarriesTheBoundariesNearIt)
{
    AddSegment(0, "1.000", "2.000", QStringLiteral("a"));
    AddSegment(0, "2.000", "3.000", QStringLiteral("b"));
    Pane().ResortLayers();
    Pane().m_nDialogLayer = 0;
    Doc().m_audio.SegmentationMarks = {SEGMENTATION{20040, 0, 1, 0}};
    CPageTable page;
    page.MarkBoundaryNear(Doc().m_audio.SegmentationMarks[0]); // 4 ms from 2 s; 10 ms tolerance
    EXPECT_EQ(page.m_nNearStartSegment, 1);
    EXPECT_EQ(page.m_nNearEndSegment, 0);
    Doc().m_audio.SegmentationMarks[0].position = 20300;
    page.SnapBoundaryToMarker(-1); // no mark: nothing
    page.SnapBoundaryToMarker(3);  // past the marks: nothing
    EXPECT_EQ(Table(0)[0].end, QStringLiteral("2.000"));
    page.SnapBoundaryToMarker(0);
    EXPECT_EQ(Table(0)[0].end, QStringLiteral("2.030"));
    EXPECT_EQ(Table(0)[1].start, QStringLiteral("2.030"));
    EXPECT_NE(Table(0)[1].duration, QStringLiteral("1.000"));

    page.MarkBoundaryNear(SEGMENTATION{40000}); // far from every boundary
    EXPECT_EQ(page.m_nNearStartSegment, -1);
    EXPECT_EQ(page.m_nNearEndSegment, -1);
    page.m_nNearStartSegment = 7; // recorded before the table shrank: names no segment
    page.SnapBoundaryToMarker(0);
    EXPECT_EQ(Table(0).GetSize(), 2);
}

// A layer font's width is the average character width the face is drawn at; 0 keeps the face's own.
TEST(LayerFontWidth, LabelsAreDrawnAtTheLayersCharacterWidth)
{
    QFont face(QStringLiteral("DejaVu Sans"));
    face.setPixelSize(14);
    const int natural = QFontMetrics(face).averageCharWidth();
    ASSERT_GT(natural, 0);
    for (const int width : {0, 4, 7, 12, 20}) {
        QFont font = face;
        ApplyFontWidth(font, width);
        const int got = QFontMetrics(font).averageCharWidth();
        EXPECT_NEAR(got, width == 0 ? natural : width, 1) << width;
    }

    // A row drawn with a narrow and with a wide layer font: the label's ink spreads with the width.
    CLayerPaneModel model;
    model.Layer(0).FontFace = QStringLiteral("DejaVu Sans");
    ROWLAYOUT layout;
    layout.row = 0;
    layout.layer = 0;
    layout.rect = QRect(0, 0, 800, 24);
    SEGMENTBOX box;
    box.segment = 0;
    box.box = QRect(0, 0, 799, 23);
    box.label = QStringLiteral("mmmmmm");
    layout.boxes.push_back(box);
    const auto inkWidth = [&](int fontWidth) {
        model.Layer(0).FontWidth = fontWidth;
        QImage image(800, 24, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawLayerRow(painter, model, layout, ROWSTYLE{});
        painter.end();
        int left = 800, right = -1;
        for (int y = 3; y < 21; ++y)
            for (int x = 3; x < 797; ++x)
                if (qGray(image.pixel(x, y)) < 100) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right - left;
    };
    const int narrow = inkWidth(4);
    const int wide = inkWidth(16);
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, narrow * 3) << "four times the character width";
    EXPECT_LT(wide, narrow * 5);
}

// "Tables" lists the segments of every layer, shown in the rows or not; a click on a line of a layer
// outside the rows brings it in and makes the segment current, and the list follows table edits.
TEST_F(LayerPane, AllTablesListShowsEveryLayerAndBringsAClickedOneIntoTheRows)
{
    AddSegment(0, "0.500", "1.000", QStringLiteral("a"));
    AddSegment(0, "1.000", "2.000", QStringLiteral("b"));
    AddSegment(1, "0.200", "0.900", QStringLiteral("c"));
    AddSegment(20, "1.500", "2.500", QStringLiteral("e"));
    AddSegment(20, "3.000", "3.500", QStringLiteral("f"));
    CPageTable* page = TablesPage();
    ASSERT_NE(page, nullptr);
    page->SetShowAllTables(false);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    Pane().ResortLayers();
    QTableWidget* all = page->AllTablesList();
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(all->isHidden());
    EXPECT_EQ(all->rowCount(), 0);
    const auto shownRow = [&](int layer) {
        const int row = Pane().FindLayerRow(layer);
        return row < Pane().ShownRows() ? row : -1;
    };
    ASSERT_EQ(shownRow(20), -1) << "two rows show layers 1 and 2";

    auto* button = page->findChild<QPushButton*>(QStringLiteral("IDC_2611"));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(page->m_bShowAllTables, 1);
    EXPECT_TRUE(button->isChecked());
    EXPECT_FALSE(all->isHidden());
    const auto lines = [&] {
        QStringList got;
        for (int r = 0; r < all->rowCount(); ++r)
            got << all->item(r, 0)->text() + QLatin1Char(' ') + all->item(r, 2)->text() + QLatin1Char(' ') +
                       all->item(r, 3)->text();
        return got;
    };
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("1 a 0.500"), QStringLiteral("1 b 1.000"),
                                    QStringLiteral("2 c 0.200"), QStringLiteral("21 e 1.500"),
                                    QStringLiteral("21 f 3.000")}));

    // An edit of a layer outside the rows shows at the next refresh, or, made while another page
    // is shown, when the Tables page is entered.
    Table(20)[0].text = QStringLiteral("E");
    Pane().ResortLayers();
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_PLAY));
    Table(1).RemoveAll();
    Pane().ResortLayers();
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("1 a 0.500"), QStringLiteral("1 b 1.000"),
                                    QStringLiteral("21 E 1.500"), QStringLiteral("21 f 3.000")}));

    // The second segment of layer 21: the layer comes into the rows, its list page is shown with the
    // line selected, and the segment is current.
    emit all->cellClicked(3, 2);
    QApplication::processEvents();
    const int row = shownRow(20);
    ASSERT_GE(row, 0);
    EXPECT_EQ(Pane().m_nCurrentLayer, 20);
    EXPECT_EQ(Pane().m_nCurrentRow, row);
    EXPECT_EQ(Pane().m_nCurrentSegment, 1);
    EXPECT_EQ(page->ActiveInnerPage(), row);
    QTableWidget* list = page->LayerList(row);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(list->item(1, 1)->text(), QStringLiteral("f"));
    EXPECT_EQ(all->currentRow(), 3) << "the current segment's line stays selected";
    // A line selected on a list page (as a press on a segment in the rows does) is selected here too.
    page->SelectLayerListItem(row, 0, false);
    EXPECT_EQ(all->currentRow(), 2);

    button->click();
    EXPECT_EQ(page->m_bShowAllTables, 0);
    EXPECT_TRUE(all->isHidden());
    EXPECT_EQ(all->rowCount(), 0);
}

// A boundary drag shows the Tables page on the dragged row's list, whose line follows each step; the
// release brings back the page of the press.
TEST_F(LayerPane, BoundaryDragShowsItsTimesOnTheTablesPage)
{
    AddSegment(0, "1.000", "2.000", QStringLiteral("a"));
    AddSegment(0, "2.000", "3.000", QStringLiteral("b"));
    Pane().ResortLayers();
    CPageTable* page = TablesPage();
    ASSERT_NE(page, nullptr);
    for (const int pressPage : {PAGE_PLAY, PAGE_TABLE}) {
        Pane().m_bPlayCursor = 0; // the Tables page switches it on while it is shown
        ASSERT_TRUE(m_frame->SetActivePage(pressPage));
        page->ShowLayerListPage(1);
        Press(Pane(), QEvent::MouseButtonPress, At(2.0, 0) - QPoint(3, 0));
        ASSERT_EQ(Pane().m_nDragEdge, 3) << pressPage;
        Press(Pane(), QEvent::MouseMove, At(2.1, 0)); // steps stay near the moving edge
        Press(Pane(), QEvent::MouseMove, At(2.2, 0));
        EXPECT_EQ(m_frame->GetActivePageIndex(), PAGE_TABLE) << pressPage;
        EXPECT_EQ(page->ActiveInnerPage(), 0) << pressPage;
        QTableWidget* list = page->LayerList(0);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->rowCount(), 2);
        // The end of "a" and the start of "b", which lay on it, move together.
        EXPECT_EQ(Table(0)[0].end, QStringLiteral("2.200")) << pressPage;
        EXPECT_EQ(list->item(0, 3)->text(), QStringLiteral("2.200")) << pressPage;
        EXPECT_EQ(list->item(0, 4)->text(), Table(0)[0].duration) << pressPage;
        EXPECT_EQ(list->item(1, 2)->text(), QStringLiteral("2.200")) << pressPage;
        Press(Pane(), QEvent::MouseMove, At(1.9, 0));
        EXPECT_EQ(list->item(0, 3)->text(), QStringLiteral("1.900")) << pressPage;
        Press(Pane(), QEvent::MouseButtonRelease, At(1.9, 0));
        EXPECT_EQ(m_frame->GetActivePageIndex(), pressPage);
        EXPECT_EQ(Pane().m_bPlayCursor, pressPage == PAGE_TABLE ? 1 : 0) << "the user's setting comes back";
        EXPECT_EQ(Table(0)[1].start, QStringLiteral("1.900"));
        // The next case drags the same boundary back from where it is.
        Table(0)[0].end = Table(0)[1].start = QStringLiteral("2.000");
        Table(0)[0].duration = Table(0)[1].duration = QStringLiteral("1.000");
        Pane().ResortLayers();
    }
}

// A right click on the strip selects the whole shown range and puts the aligned text's caret back at
// its start with nothing selected.
TEST_F(LayerPane, RightClickOnTheStripResetsTheAlignedTextCaret)
{
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    ASSERT_NE(align, nullptr);
    align->EnsureTextWindow();
    ASSERT_NE(align->m_pTextWindow, nullptr);
    align->m_pTextWindow->SetText(QStringLiteral("one $ two $ three"));
    QTextCursor cursor = align->m_pTextWindow->Edit()->textCursor();
    cursor.setPosition(4);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    align->m_pTextWindow->Edit()->setTextCursor(cursor);
    Pane().m_nShownWidth = 10000;
    Pane().ScrollToSample(10000);
    const QPoint p = Pane().m_geometry.Strip().center();
    RightPress(p);
    EXPECT_EQ(Pane().m_nSelectionBegin, Pane().m_nShownBegin);
    EXPECT_EQ(Pane().m_nSelectionEnd, Pane().m_nShownEnd);
    EXPECT_EQ(align->m_pTextWindow->Caret(), 0);
    EXPECT_FALSE(align->m_pTextWindow->Edit()->textCursor().hasSelection());
    EXPECT_EQ(align->m_pTextWindow->Text(), QStringLiteral("one $ two $ three"));
}

// The list pages select the line of the segment a press hits and nothing else: the line current
// before leaves its list, a press beside the segments leaves the row's list without a selection,
// and a right press on the Tables page clears the lists of the other rows.
TEST_F(LayerPane, PressesSelectOnlyTheHitSegmentsListLine)
{
    AddSegment(0, "1.000", "2.000", QStringLiteral("a"));
    AddSegment(0, "2.500", "3.000", QStringLiteral("c"));
    AddSegment(1, "2.000", "3.000", QStringLiteral("b"));
    CPageTable* page = TablesPage();
    ASSERT_NE(page, nullptr);
    Pane().ResortLayers();
    const auto selected = [&](int row) {
        const QList<QTableWidgetItem*> items = page->LayerList(row)->selectedItems();
        return items.isEmpty() ? -1 : items.front()->row();
    };
    const auto click = [&](QPoint p) {
        Press(Pane(), QEvent::MouseButtonPress, p);
        Press(Pane(), QEvent::MouseButtonRelease, p);
    };
    Pane().m_bPlayCursor = 0;
    struct Case {
        double seconds;
        int row;
        int list0, list1;
    };
    const Case cases[] = {
        {1.5, 0, 0, -1},  // "a"
        {2.7, 0, 1, -1},  // "c": "a" leaves the list
        {2.5, 1, -1, 0},  // "b": the line of "c" leaves row 0's list
        {3.5, 1, -1, -1}, // beside "b"
        {2.7, 0, 1, -1},
    };
    for (const Case& c : cases) {
        click(At(c.seconds, c.row));
        EXPECT_EQ(selected(0), c.list0) << c.seconds << " row " << c.row;
        EXPECT_EQ(selected(1), c.list1) << c.seconds << " row " << c.row;
    }

    // A right press on "b" with the Tables page shown.
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    page->SelectLayerListItem(0, 0, false);
    Pane().m_menuChooser = [](const std::vector<std::pair<int, QString>>&) {
        return int(CWaveView::ID_SEGMENT_CANCEL);
    };
    const QPoint p = At(2.5, 1);
    RightPress(p);
    EXPECT_EQ(Pane().m_nCurrentSegment, 0);
    EXPECT_EQ(selected(1), 0);
    EXPECT_EQ(selected(0), -1);
}

// Entering the Tables page makes the shown list page's layer the copy and paste target and the
// dialogs' layer, so that Copy works at once; the current layer stays.
TEST_F(LayerPane, EnteringTheTablesPageTakesTheShownListPagesLayer)
{
    AddSegment(1, "1.000", "2.000", QStringLiteral("b"));
    CPageTable* page = TablesPage();
    ASSERT_NE(page, nullptr);
    page->ShowLayerListPage(1);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_PLAY));
    Pane().m_nPasteTargetLayer = -1;
    Pane().m_nDialogLayer = 0;
    Pane().m_nCurrentLayer = 0;
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TABLE));
    EXPECT_EQ(Pane().m_nPasteTargetLayer, 1);
    EXPECT_EQ(Pane().m_nDialogLayer, 1);
    EXPECT_EQ(Pane().m_nCurrentLayer, 0);
    page->OnCopyLayer();
    EXPECT_EQ(Pane().m_nCopySourceLayer, 1);
    ASSERT_NE(page->PasteButton(), nullptr);
    EXPECT_TRUE(page->PasteButton()->isEnabled());
    EXPECT_EQ(page->PasteButton()->text(), Pane().m_layerShortNames[1]);
}

// A click on a line of the layer properties list brings a layer that is not on screen into the
// rows (as the first shown, at most 96 - rows); a layer on screen leaves the rows as they are.
TEST_F(LayerPane, LayerPropertiesClickBringsTheLayerOnScreen)
{
    CPageColorLayer page;
    page.SetPane(&Pane());
    page.EnsureCreated();
    page.UpdateData(false);
    ASSERT_EQ(Pane().ShownRows(), 2);
    const struct {
        int line;
        int first;
    } cases[] = {{5, 5}, {6, 5}, {95, 94}, {94, 94}, {0, 0}, {2, 2}};
    for (const auto& c : cases) {
        emit page.List()->cellClicked(c.line, 0);
        EXPECT_EQ(Pane().m_nFirstShownLayer, c.first) << c.line;
        const int row = Pane().FindLayerRow(c.line);
        EXPECT_TRUE(row >= 0 && row < Pane().ShownRows()) << c.line;
    }
}

// Indexes a handler keeps (the current layer, segment and row) go stale when another page changes
// the tables; the pane's handlers and the operations pages call then find nothing to do, the
// tables stay as they are and nothing is thrown into the event loop.
TEST_F(LayerPane, StaleIndexesFindNothingAndChangeNothing)
{
    AddSegment(0, "0.500", "1.000", QStringLiteral("ba"));
    AddSegment(1, "1.000", "2.000", QStringLiteral("da"));
    const CLayerBank before = Doc().m_audio.LayerTables;
    struct Stale {
        int layer, row, segment;
    };
    const Stale cases[] = {{200, 0, 0}, {96, 0, 0}, {-3, 0, 0}, {0, 0, 7}, {1, 1, -5}, {0, 5, 9}, {95, 0, 0}};
    // The keys the pane does not take play the shown range in real time: 20 ms of it keeps the test
    // quick (shown away from the start, which a remap of the rows would widen to the default).
    Pane().SetShownWidth(200);
    Pane().ScrollToSample(20000);
    ASSERT_EQ(Pane().m_nShownWidth, 200u);
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{Qt::Key_Delete, Qt::NoModifier},
                {Qt::Key_F2, Qt::NoModifier},
                {Qt::Key_C, Qt::ControlModifier},
                {Qt::Key_X, Qt::ControlModifier},
                {Qt::Key_V, Qt::ControlModifier},
                {Qt::Key_Left, Qt::AltModifier},
                {Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier},
                {Qt::Key_Escape, Qt::NoModifier}};
    for (const Stale& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layer << " " << c.row << " " << c.segment);
        Pane().m_nCurrentLayer = c.layer;
        Pane().m_nCurrentRow = c.row;
        Pane().m_nCurrentSegment = c.segment;
        Pane().m_nDialogLayer = c.layer;
        QRect rect;
        bool found = true;
        EXPECT_NO_THROW(found = Pane().GetSegmentRect(c.row, c.segment, rect));
        if (c.layer < 0 || c.layer >= 96 || c.segment < 0 ||
            c.segment >= Table(std::clamp(c.layer, 0, 95)).GetSize()) {
            EXPECT_FALSE(found);
        }
        for (const auto& k : keys) {
            QKeyEvent press(QEvent::KeyPress, k.key, k.mods);
            EXPECT_NO_THROW(QApplication::sendEvent(&Pane(), &press)) << k.key;
        }
        EXPECT_NO_THROW(Pane().SetCurrentLayerItem(c.layer, c.segment));
        EXPECT_TRUE(Doc().m_audio.LayerTables == before);
        EXPECT_EQ(Pane().m_nShownWidth, 200u);
    }
}

// The pane takes the keyboard when the pointer comes over it (a click would select and play), in
// the window the user works in only.
TEST_F(LayerPane, PointerComingOverThePaneGivesItTheKeyboard)
{
    m_frame->resize(1200, 900);
    m_frame->show();
    m_split->showMaximized();
    m_frame->activateWindow();
    QApplication::setActiveWindow(m_frame.get());
    for (int k = 0; k < 5; ++k)
        QApplication::processEvents();
    ASSERT_TRUE(m_frame->isActiveWindow());
    QWidget* analysis = m_split->GetAnalysisView();
    analysis->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(Pane().hasFocus());
    const QPointF inside(50, 20);
    QEnterEvent enter(inside, inside, Pane().mapToGlobal(inside));
    QApplication::sendEvent(&Pane(), &enter);
    EXPECT_TRUE(Pane().hasFocus());

    // With another window in front, the pane leaves the keyboard alone.
    analysis->setFocus();
    QApplication::setActiveWindow(nullptr);
    QApplication::processEvents();
    QEnterEvent again(inside, inside, Pane().mapToGlobal(inside));
    QApplication::sendEvent(&Pane(), &again);
    EXPECT_EQ(m_frame->focusWidget(), analysis);
}

// A range shown by SetDisplayRange names the frame: the sound's name cut before the first dot of
// its file name, the range's times and ".wav"; a later range replaces the earlier one, and the dots
// of the folders above stay.
TEST_F(LayerPane, ShownRangeNamesTheFrameAfterTheSound)
{
    Pane().m_bPlayCursor = 0;
    m_split->m_strSoundFileName = QStringLiteral("/data/v1.2/talk.one.wav");
    Pane().SetDisplayRange(10000, 20000);
    EXPECT_EQ(m_split->windowTitle(), QStringLiteral("/data/v1.2/talk 1.000 s 2.000 s.wav"));
    Pane().SetDisplayRange(25000, 32500);
    EXPECT_EQ(m_split->windowTitle(), QStringLiteral("/data/v1.2/talk 2.500 s 3.250 s.wav"));

    // A window without a sound name is named after its title, whose earlier range goes first.
    m_split->m_strSoundFileName.clear();
    m_split->setWindowTitle(QStringLiteral("Student"));
    Pane().SetDisplayRange(0, 10000);
    EXPECT_EQ(m_split->windowTitle(), QStringLiteral("Student 0.000 s 1.000 s.wav"));
    Pane().SetDisplayRange(0, 15000);
    EXPECT_EQ(m_split->windowTitle(), QStringLiteral("Student 0.000 s 1.500 s.wav"));
}

// A new sound starts without the old sound's highlights and segmentation marks; each is also a
// service of the pane that empties only its own kind.
TEST_F(LayerPane, NewSoundStartsWithoutTheOldSoundsHighlightsAndMarks)
{
    const auto fill = [this] {
        HIGHLIGHT h;
        h.Name = QStringLiteral("loud");
        h.StartIndex = 1000;
        h.EndIndex = 30000; // past the end of the shorter sound below
        Doc().m_audio.m_highlights.assign(2, h);
        Doc().m_audio.m_limitHighlights.assign(1, h);
        SEGMENTATION mark;
        mark.position = 35000;
        Doc().m_audio.SegmentationMarks.assign(3, mark);
    };
    fill();
    Pane().ClearHighlights();
    EXPECT_TRUE(Doc().m_audio.m_highlights.empty());
    EXPECT_TRUE(Doc().m_audio.m_limitHighlights.empty());
    EXPECT_EQ(Doc().m_audio.SegmentationMarks.size(), 3u);
    Pane().ClearSegmentationMarks();
    EXPECT_TRUE(Doc().m_audio.SegmentationMarks.empty());

    fill();
    const QString path = m_dir.filePath(QStringLiteral("short.wav"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("sox"),
                                {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("10000"),
                                 QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-c"),
                                 QStringLiteral("1"), path, QStringLiteral("synth"), QStringLiteral("2"),
                                 QStringLiteral("sine"), QStringLiteral("200")}),
              0);
    QString p = path;
    ASSERT_TRUE(Doc().OpenSoundByPath(p));
    EXPECT_TRUE(Doc().m_audio.m_highlights.empty());
    EXPECT_TRUE(Doc().m_audio.m_limitHighlights.empty());
    EXPECT_TRUE(Doc().m_audio.SegmentationMarks.empty());
}

// The block table's entries lose their samples and become empty entries in the sound's format; their
// numbers and names stay, and the Play page's list shows them empty. Blocks are kept across sounds
// (they carry sound from one file to another), so a new sound alone leaves them.
TEST_F(LayerPane, ClearedPlayBlocksKeepTheirNamesButNoSamples)
{
    CMainFrameEdits* edits = CAudioBufferCore::MainFrameEdits();
    ASSERT_NE(edits, nullptr);
    CSetupPage* play = m_frame->GetPage(PAGE_PLAY);
    ASSERT_NE(play, nullptr);
    play->EnsureCreated();
    const auto fill = [&] {
        BLOCKNAME& b = edits->m_blocks[3];
        b.Name = QStringLiteral("vowel");
        b.StartIndex = 100;
        b.EndIndex = 600;
        b.BlockType = 2;
        b.Freq = 44100;
        b.NbChannel = 2;
        edits->m_blockWords[3].assign(500, 7);
        edits->m_blockDwords[3].assign(500, 9);
        edits->m_blockBytes[3].assign(500, 1);
    };
    fill();
    QString p = m_dir.filePath(QStringLiteral("square.wav"));
    ASSERT_TRUE(Doc().OpenSoundByPath(p));
    EXPECT_EQ(edits->m_blocks[3].Name, QStringLiteral("vowel"));
    EXPECT_EQ(edits->BlockLength(3), 500u);

    auto* list = play->findChild<QTableWidget*>(QStringLiteral("IDC_1456"));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->rowCount(), 3);
    if (!list->item(3, 0))
        list->setItem(3, 0, new QTableWidgetItem);
    list->item(3, 0)->setText(QStringLiteral("vowel"));
    Pane().ClearPlayBlocks();
    const BLOCKNAME& b = edits->m_blocks[3];
    EXPECT_EQ(b.Name, QStringLiteral("vowel"));
    EXPECT_EQ(b.ID, 4);
    EXPECT_EQ(b.StartIndex, b.EndIndex);
    EXPECT_EQ(b.BlockType, 1); // the square wave's 16-bit mono frames
    EXPECT_EQ(b.Freq, 10000);
    EXPECT_EQ(b.NbChannel, 1);
    EXPECT_EQ(edits->BlockLength(3), 0u);
    EXPECT_TRUE(edits->m_blockWords[3].empty());
    EXPECT_TRUE(edits->m_blockDwords[3].empty());
    EXPECT_TRUE(edits->m_blockBytes[3].empty());
    EXPECT_EQ(list->item(3, 0)->text(), QStringLiteral("..."));
    edits->m_blocks[3].Name.clear();
}

// The tag dialog goes with its list written back into the layer it shows; the label editor goes too.
// Neither is left for the pane's destruction to find half gone.
TEST_F(LayerPane, DestroyedDialogsKeepWhatWasTypedAndLeaveNoWindow)
{
    ASSERT_NE(TablesPage(), nullptr);
    Pane().DestroyTagDialog(); // none open: nothing happens
    Pane().DestroyLabelDlg();
    Pane().m_nDialogLayer = 1;
    Pane().OnTag();
    CTagDialog* dialog = Pane().TagDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->SelectLayer(1);
    dialog->ValueEdit()->setText(QStringLiteral("Noun"));
    dialog->OnAddTag();
    Pane().DestroyTagDialog();
    EXPECT_EQ(Pane().TagDialog(), nullptr);
    EXPECT_EQ(Pane().Layer(1).TagSet, QStringList{QStringLiteral("Noun")});

    AddSegment(0, "0.500", "1.000", QStringLiteral("ba"));
    Pane().m_nCurrentLayer = 0;
    Pane().m_nCurrentRow = 0;
    Pane().m_nCurrentSegment = 0;
    Pane().ShowLabelEditor();
    ASSERT_NE(Pane().LabelEditor(), nullptr);
    Pane().DestroyLabelDlg();
    EXPECT_EQ(Pane().LabelEditor(), nullptr);

    // Open when the frame closes: the pane takes both down before its layers go.
    Pane().OnTag();
    Pane().ShowLabelEditor();
    ASSERT_NE(Pane().TagDialog(), nullptr);
    ASSERT_NE(Pane().LabelEditor(), nullptr);
}

// Each vertical bar's request moves what that bar governs, and only that; an unknown bar nothing.
TEST_F(LayerPane, VerticalScrollRequestsMoveWhatTheirBarGoverns)
{
    struct Case {
        int bar, code, pos;
        uint32_t width; // shown width after the request
        int gain, firstLayer;
    };
    const uint32_t whole = Pane().m_nShownWidth;
    const Case cases[] = {
        {CWaveView::IDC_GAINBAR, SB_LINEUP, 0, whole, 65, 0},
        {CWaveView::IDC_GAINBAR, SB_PAGEDOWN, 0, whole, 10, 0},
        {CWaveView::IDC_GAINBAR, SB_THUMBTRACK, 480, whole, 480, 0},
        {CWaveView::IDC_LAYERBAR, SB_PAGEDOWN, 0, whole, 480, 2},
        {CWaveView::IDC_LAYERBAR, SB_THUMBTRACK, 40, whole, 480, 40},
        {CWaveView::IDC_LAYERBAR, SB_THUMBTRACK, 95, whole, 480, 94}, // two rows: at most 96 - 2
        {CWaveView::IDC_LAYERBAR, SB_LINEUP, 0, whole, 480, 93},
        {CWaveView::IDC_ZOOMBAR, SB_THUMBTRACK, 20000, 20000, 480, 93},
        {CWaveView::IDC_ZOOMBAR, SB_TOP, 0, whole, 480, 93},
        {CWaveView::IDC_TIMEBAR, SB_LINEDOWN, 0, whole, 480, 93},
        {999, SB_PAGEUP, 0, whole, 480, 93},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bar << " " << c.code << " " << c.pos);
        Pane().DoVScroll(c.code, c.pos, c.bar);
        EXPECT_EQ(Pane().m_nShownWidth, c.width);
        EXPECT_EQ(Pane().m_nWaveGain, c.gain);
        EXPECT_EQ(Pane().m_nFirstShownLayer, c.firstLayer);
        EXPECT_EQ(Pane().LayerOfRow(0), c.firstLayer);
        auto* layerButton = Pane().findChild<QPushButton*>(QStringLiteral("IDC_219"));
        ASSERT_NE(layerButton, nullptr);
        EXPECT_EQ(layerButton->text(), Pane().m_layerShortNames[size_t(c.firstLayer)]);
        auto* zoomBar = Pane().findChild<QScrollBar*>(QStringLiteral("IDC_200"));
        ASSERT_NE(zoomBar, nullptr);
        EXPECT_EQ(zoomBar->sliderPosition(), int(Pane().m_nShownWidth));
        uint32_t begin = 0, end = 0;
        m_split->GetAnalysisView()->GetDisplayRange(begin, end);
        EXPECT_EQ(end - begin, Pane().m_nShownWidth);
    }
    // A line up narrows the shown width by about a line step; a page down widens it to the whole
    // sound again.
    Pane().DoVScroll(SB_LINEUP, 0, CWaveView::IDC_ZOOMBAR);
    EXPECT_LT(Pane().m_nShownWidth, whole);
    EXPECT_GT(Pane().m_nShownWidth, whole - 2 * (whole / 128) - 200);
    Pane().DoVScroll(SB_PAGEDOWN, 0, CWaveView::IDC_ZOOMBAR);
    EXPECT_EQ(Pane().m_nShownWidth, whole);
}

// The Align page's time field shows the time of the first shown sample, written only when that time
// changes.
TEST_F(LayerPane, FirstShownTimeIsWrittenOnlyWhenItChanges)
{
    CSetupPage* align = m_frame->GetPage(PAGE_ALIGN);
    ASSERT_NE(align, nullptr);
    QLineEdit* field = align->findChild<QLineEdit*>(QStringLiteral("IDC_1258"));
    if (!field) {
        field = new QLineEdit(align);
        field->setObjectName(QStringLiteral("IDC_1258"));
    }
    Pane().SetShownWidth(10000);
    Pane().ScrollToSample(10000);
    EXPECT_EQ(field->text(), QStringLiteral("1.000 s"));
    field->setText(QStringLiteral("mine"));
    // Requests that keep the first shown sample leave the field alone.
    Pane().ScrollToSample(10000);
    Pane().DoVScroll(SB_THUMBTRACK, 300, CWaveView::IDC_GAINBAR);
    Pane().RemapLayerRows();
    EXPECT_EQ(field->text(), QStringLiteral("mine"));
    Pane().ScrollToSample(20000);
    EXPECT_EQ(field->text(), QStringLiteral("2.000 s"));
    Pane().ScrollTimeByLine(-1);
    EXPECT_NE(field->text(), QStringLiteral("2.000 s"));
    EXPECT_EQ(field->text(),
              CQuavelonDocFormats::FormatClockTime(uint32_t(Pane().m_nFirstSample / 10), Doc().m_bClockTime));
}

// The handlers of the pages and dialogs that take a layer, list row, segment or mark index from a
// control, a list line or stored state: a stale index (one the tables no longer have) finds nothing
// and changes nothing, rather than reaching the layer table's range check in the event loop.
TEST_F(LayerPane, PageHandlersIgnoreStaleIndexes)
{
    CPageTable* page = TablesPage();
    ASSERT_NE(page, nullptr);
    AddSegment(0, "0.500", "1.000", QStringLiteral("ba"));
    AddSegment(1, "1.000", "2.000", QStringLiteral("da"));
    page->RefreshLayerLists(&Pane());
    Pane().m_bPlayCursor = 0;
    Pane().OnTag();
    CTagDialog* tags = Pane().TagDialog();
    ASSERT_NE(tags, nullptr);
    tags->ValueEdit()->setText(QStringLiteral("Noun"));
    tags->OnAddTag();
    Pane().m_nCurrentLayer = 0;
    Pane().m_nCurrentRow = 0;
    Pane().m_nCurrentSegment = 0;
    Pane().ShowLabelEditor();
    CLabelDlg* editor = Pane().LabelEditor();
    ASSERT_NE(editor, nullptr);
    const CLayerBank before = Doc().m_audio.LayerTables;

    // Each handler with one stale index in the place named; the other indexes are good ones.
    const auto stale = [this](int layer, int segment) {
        Pane().m_nCurrentLayer = layer;
        Pane().m_nDialogLayer = layer;
        Pane().m_nCurrentSegment = segment;
        Pane().m_nCurrentRow = 0;
    };
    const struct {
        const char* name;
        std::function<void(int)> run;
    } handlers[] = {
        {"InsertSegmentAtTime layer", [&](int v) { page->InsertSegmentAtTime(v, "x", "0.100", "M"); }},
        {"AddSegmentAtPosition layer", [&](int v) { page->AddSegmentAtPosition(v, 100); }},
        {"AddSegmentAtCursor layer", [&](int v) { page->AddSegmentAtCursor(v, 100); }},
        {"AddSegmentBetween layer", [&](int v) { page->AddSegmentBetween(v, 100, 900); }},
        {"CreateSegmentChecked layer", [&](int v) { page->CreateSegmentChecked(v, 100, 900); }},
        {"AddSegmentToCurrentLayer dialog layer",
         [&](int v) {
             stale(v, 0);
             page->AddSegmentToCurrentLayer("x", "3.000", "3.500", "M");
         }},
        {"MoveSegmentToLayer from", [&](int v) { page->MoveSegmentToLayer(v, 0, 1); }},
        {"MoveSegmentToLayer segment", [&](int v) { page->MoveSegmentToLayer(0, v, 1); }},
        {"MoveSegmentToLayer to", [&](int v) { page->MoveSegmentToLayer(0, 0, v); }},
        {"GetLayerText layer", [&](int v) { page->GetLayerText(v, 0); }},
        {"RebuildLayerSegmentation layer", [&](int v) { page->RebuildLayerSegmentation(v, 1); }},
        {"CopyLayer source", [&](int v) { page->CopyLayer(v, 1); }},
        {"CopyLayer target", [&](int v) { page->CopyLayer(0, v); }},
        {"CopySilenceSegments source", [&](int v) { page->CopySilenceSegments(v, 1); }},
        {"MarkBoundaryNear dialog layer",
         [&](int v) {
             stale(v, 0);
             SEGMENTATION mark;
             mark.position = 5000;
             page->MarkBoundaryNear(mark);
         }},
        {"SnapBoundaryToMarker mark", [&](int v) { page->SnapBoundaryToMarker(v); }},
        {"SnapBoundaryToMarker near segments",
         [&](int v) {
             SEGMENTATION mark;
             mark.position = 5100;
             Doc().m_audio.SegmentationMarks.assign(1, mark);
             Pane().m_nDialogLayer = 0;
             page->m_nNearStartSegment = v;
             page->m_nNearEndSegment = v;
             page->SnapBoundaryToMarker(0);
             Doc().m_audio.SegmentationMarks.clear();
         }},
        {"EndListTextEdit page", [&](int v) { page->EndListTextEdit(v, 0, QStringLiteral("new")); }},
        {"EndListTextEdit row", [&](int v) { page->EndListTextEdit(0, v, QStringLiteral("new")); }},
        {"BeginListTextEdit row", [&](int v) { page->BeginListTextEdit(0, v); }},
        {"OnListClicked page", [&](int v) { page->OnListClicked(v, 0); }},
        {"OnListClicked row", [&](int v) { page->OnListClicked(0, v); }},
        {"SelectLayerListItem", [&](int v) { page->SelectLayerListItem(v, v, true); }},
        {"ShowLayerListPage", [&](int v) { page->ShowLayerListPage(v); }},
        {"OnAllTablesClicked line", [&](int v) { page->OnAllTablesClicked(v); }},
        {"OnLayerBoundaryMoved", [&](int v) { page->OnLayerBoundaryMoved(Pane(), v, v); }},
        {"Tag dialog layer", [&](int v) { tags->SelectLayer(v); }},
        {"Tag dialog current segment",
         [&](int v) {
             stale(v, v);
             tags->OnEntryClicked(0, false);
         }},
        {"Label editor current segment",
         [&](int v) {
             stale(v, v);
             editor->ShowSegmentText(false);
             editor->SetText(QStringLiteral("zz"));
         }},
        {"Label editor good layer, stale segment",
         [&](int v) {
             stale(0, v);
             editor->ShowSegmentText(false);
             editor->SetText(QStringLiteral("zz"));
         }},
    };
    for (const int bad : {-1, 96, 200, -50}) {
        for (const auto& h : handlers) {
            SCOPED_TRACE(testing::Message() << h.name << " with " << bad);
            EXPECT_NO_THROW(h.run(bad));
            EXPECT_TRUE(Doc().m_audio.LayerTables == before);
        }
    }
}

// A press on a segment keeps the other pages in step, whichever page is in front: the Text page takes
// the layer, the Annotation page takes the segment's samples as its range and the Align page's text
// window selects the segment's text; with the Synthesis page in front its time segments (made for the
// segment current before) go and the other segments stay.
TEST_F(LayerPane, APressOnASegmentKeepsTheOtherPagesInStep)
{
    AddSegment(0, "0.500", "1.000", QStringLiteral("one"));
    AddSegment(0, "1.000", "2.000", QStringLiteral("two"));
    AddSegment(1, "1.000", "2.500", QStringLiteral("deux"));
    Pane().ResortLayers();
    Pane().m_bPlayCursor = 0;
    auto* text = m_frame->GetPageAs<CPageText>(PAGE_TEXT);
    auto* annotation = Link<IAnnotationRangeLink>();
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    ASSERT_TRUE(text && annotation && align);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_TEXT)); // the page lists the layers
    auto* layers = text->findChild<QComboBox*>(QStringLiteral("IDC_%1").arg(CPageText::IDC_LAYER));
    ASSERT_NE(layers, nullptr);
    ASSERT_GE(layers->count(), 2);
    align->EnsureTextWindow();
    align->ShowTextWindow(true);
    align->RegenerateAlignedText();
    ASSERT_TRUE(align->m_pTextWindow->isVisible());
    const auto click = [&](double seconds, int row) {
        const QPoint p = At(seconds, row);
        Press(Pane(), QEvent::MouseButtonPress, p);
        Press(Pane(), QEvent::MouseButtonRelease, p);
    };
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_PLAY));
    const struct {
        double seconds;
        int row;
        int layer;
        uint32_t begin, end;
        const char* selected;
    } cases[] = {
        {1.5, 0, 0, 10000, 20000, "two"},
        {1.5, 1, 1, 10000, 25000, nullptr}, // the second layer is not in the aligned text
        {0.7, 0, 0, 5000, 10000, "one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        click(c.seconds, c.row);
        EXPECT_EQ(layers->currentIndex(), c.layer);
        EXPECT_EQ(annotation->RangeBegin(), c.begin);
        EXPECT_EQ(annotation->RangeEnd(), c.end);
        if (c.selected)
            EXPECT_EQ(align->m_pTextWindow->Edit()->textCursor().selectedText().trimmed(),
                      QLatin1String(c.selected));
    }

    // The Synthesis page in front.
    auto* synthe = Link<ISynthePageLink>();
    ASSERT_NE(synthe, nullptr);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SYNTHE));
    std::vector<SEGMENTITEM>& segments = synthe->SynthesisSegments(Doc()).segments;
    SEGMENTITEM time, fo;
    time.Type = SEGMENT_TIME_ABS;
    time.StartSampleIndex = 5000;
    time.EndSampleIndex = 10000;
    fo.Type = SEGMENT_FZERO;
    fo.StartSampleIndex = 5000;
    fo.EndSampleIndex = 10000;
    segments = {time, fo, time};
    Doc().SetModifiedFlag(FALSE);
    click(1.5, 0);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments.front().Type, SEGMENT_FZERO);
    EXPECT_TRUE(Doc().IsModified());
    // Another page in front: a press leaves the synthesis segments alone.
    segments = {time, fo};
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_PLAY));
    click(0.7, 0);
    EXPECT_EQ(segments.size(), 2u);
}

// Each layer button keeps its place in the margin of its row (x 0 to L, the row's height) and shows
// its layer's short name whole, "Sentence" among them: the button's size for its caption is no wider
// than the button, with the pane at its first size and after it is made taller.
TEST_F(LayerPane, LayerButtonCaptionsFitTheirButtons)
{
    m_split->SetNbTextLayer(4);
    const QString names[] = {QStringLiteral("Sentence"), QStringLiteral("Syllable"), QStringLiteral("Phoneme"),
                             QStringLiteral("W")};
    for (int row = 0; row < 4; ++row) {
        Pane().m_layerShortNames[size_t(row)] = names[row];
        Pane().UpdateLayerRowButton(row);
    }
    for (int height : {Pane().height(), Pane().height() + 200}) {
        SCOPED_TRACE(height);
        Pane().resize(Pane().width(), height);
        Pane().PlaceLayerButtons();
        Paint();
        const int h = Pane().m_geometry.rowHeight;
        for (int row = 0; row < 4; ++row) {
            SCOPED_TRACE(row);
            auto* button = Pane().findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(219 + row));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), names[row]);
            const QRect g = button->geometry();
            EXPECT_GE(g.left(), 0);
            EXPECT_LE(g.right(), Pane().m_geometry.L());
            EXPECT_GE(g.top(), row * h);
            EXPECT_LE(g.bottom(), (row + 1) * h);
            EXPECT_LE(button->sizeHint().width(), g.width());
            // Still a readable caption.
            EXPECT_GE(QFontInfo(button->font()).pixelSize(), 6);
        }
    }
}
