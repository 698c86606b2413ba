// The Text page in the running program: text selected in its window and placed with a click in the
// analysis pane, items selected with Ctrl+click and deleted, a layer's segments brought onto the
// screen and back, the layer lists, the band-pass sliders; and the Align page's text-file, lexicon,
// band-minima and folder commands.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTableWidget>
#include <QTextCursor>
#include <QTimer>
#include <cmath>

#include "alignment/aligned_text.h"
#include "alignment/ui/page_align.h"
#include "alignment/ui/page_text.h"
#include "alignment/ui/text_window.h"
#include "annotation/highlight.h"
#include "annotation/ui/page_annotation.h"
#include "app/media_loading.h"
#include "app/time_format.h"
#include "app/ui/page_index.h"
#include "audio_io/transport_commands.h"
#include "datafiles/data_file_text.h"
#include "display/ui/render_annotations.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/speech_voices.h"
#include "platform/wave_device.h"
#include "tests/common/english_voice.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

namespace {
constexpr uint32_t kRate = 22050;

void Add(CLayerTable& table, const char* start, const char* end, const QString& text)
{
    TABLEITEM item;
    item.start = QString::fromLatin1(start);
    item.end = QString::fromLatin1(end);
    item.text = text;
    item.channel = QStringLiteral("M");
    table.Add(item);
}

// Bursts: 0.3 s of 50 harmonics of 150 Hz (energy in every band) then 0.2 s of silence, four times.
std::vector<int16_t> Bursts()
{
    std::vector<int16_t> samples;
    for (int burst = 0; burst < 4; ++burst) {
        const std::vector<int16_t> tone = testkit::HarmonicComplex(150.0, 0.3, int(kRate), 1, 50);
        samples.insert(samples.end(), tone.begin(), tone.end());
        samples.insert(samples.end(), size_t(kRate / 5), 0);
    }
    return samples;
}

class TextPage : public DocFrameTest {
protected:
    void SetUp() override
    {
        m_played = QString::fromStdString(testkit::TempDir()) + QStringLiteral("/played.wav");
        qv::SelectOutputDevice(QStringLiteral("file:") + m_played);
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1400, 900));
        const QString sound = QDir(m_dir).filePath(QStringLiteral("bursts.wav"));
        ASSERT_TRUE(testkit::WriteWave16(sound.toStdString(), Bursts(), int(kRate), 1));
        QString path = sound;
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        Layers().SetDisplayRange(0, int(Doc().m_audio.m_nValidFrames));
        m_page = m_frame->GetPageAs<CPageText>(PAGE_TEXT);
        ASSERT_NE(m_page, nullptr);
        m_frame->SetActivePage(PAGE_TEXT);
        QApplication::processEvents();
        ASSERT_NE(m_page->TextWindow(), nullptr);
        qv::MessageLog::Clear();
        qv::MessageLog::StartRecording();
    }
    void TearDown() override
    {
        qv::MessageLog::StopRecording();
        DocFrameTest::TearDown();
        qv::SelectOutputDevice(QString());
    }
    // Selects [from, to) of the text window and releases the button there, as a drag does.
    void SelectInWindow(const QString& text, int from, int to)
    {
        CTextEdit* edit = m_page->TextWindow();
        edit->setPlainText(text);
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &release);
    }
    void Click(const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget& pane = View();
        const QPointF global = pane.mapToGlobal(QPointF(at));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, button, button, modifiers);
        QApplication::sendEvent(&pane, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, button, Qt::NoButton, modifiers);
        QApplication::sendEvent(&pane, &release);
        // A click may start a playback, which runs inside its own loop to the sound's end unless Stop
        // comes: the toolbar's Stop comes from a timer, as a click during the playback would.
        QTimer stop;
        stop.setSingleShot(true);
        QObject::connect(&stop, &QTimer::timeout, m_frame.get(), [this] {
            if (auto* action = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_TOOLBAR_STOP)))
                action->trigger();
        });
        stop.start(20);
        QApplication::processEvents();
    }
    QPoint CurvePoint(double fraction, int yPercent = 40)
    {
        const PaneGeometry& g = View().Geometry();
        return QPoint(g.LeftMargin + int(fraction * g.CurveWidth), g.CurveTop() + g.CurveHeight * yPercent / 100);
    }
    std::vector<TEXTITEM>& Items() { return Doc().m_audio.m_textItems; }
    // Chooses a layer in the page's layer list, as the user does.
    void ChooseLayer(int layer)
    {
        auto* list = m_page->findChild<QComboBox*>(QStringLiteral("IDC_%1").arg(CPageText::IDC_LAYER));
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->count(), layer);
        list->setCurrentIndex(layer);
        emit list->activated(layer);
    }
    void PressDown()
    {
        auto* down = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CPageText::IDC_DOWN));
        ASSERT_NE(down, nullptr);
        // The button sits in the "Create text on screen" group, which is unfolded first.
        if (!down->isVisible()) {
            auto* toggle = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_2566"));
            ASSERT_NE(toggle, nullptr);
            toggle->click();
        }
        ASSERT_TRUE(down->isVisible());
        down->click();
        QApplication::processEvents();
    }
    TEXTITEM TextItem(const char* text, int sample, int layer)
    {
        TEXTITEM item;
        item.Text = QString::fromUtf8(text);
        item.SampleIndex = sample;
        item.Layer = layer;
        return item;
    }
    // A left press on the character map's cell at row and column.
    void ClickCharacterCell(int row, int column)
    {
        auto* map = m_page->findChild<QWidget*>(QStringLiteral("IDC_%1").arg(CPageText::IDC_CHARACTER_MAP));
        ASSERT_NE(map, nullptr);
        const QPoint at(map->width() * column / 16 + 2, map->height() * row / 8 + 2);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), map->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(map, &press);
    }
    void ChooseMode(int id)
    {
        auto* radio = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(radio, nullptr);
        radio->click();
    }

public:
    CPageText* m_page = nullptr;
    QString m_played; // the file the output device writes
};
} // namespace

TEST_F(TextPage, SelectedTextIsPlacedWhereThePaneIsClickedInEachSplitMode)
{
    struct Case {
        int mode;
        const char* text;
        std::vector<const char*> items;
    };
    const Case cases[] = {
        {CPageText::IDC_WORD_MODE, "bonjour le monde", {"bonjour", "le", "monde"}},
        {CPageText::IDC_WORD_MODE, "two  blanks", {"two", "", "blanks"}},
        {CPageText::IDC_CHARACTER_MODE, "abc", {"a", "b", "c"}},
        {CPageText::IDC_GROUP_MODE, "bonjour le monde", {"bonjour le monde"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Items().clear();
        ChooseMode(c.mode);
        const QString text = QString::fromUtf8(c.text);
        SelectInWindow(QStringLiteral("prefix ") + text + QStringLiteral(" suffix"), 7, 7 + int(text.size()));
        ASSERT_EQ(m_page->m_bTextPending, 1);
        const QPoint at = CurvePoint(0.25);
        Click(at);
        EXPECT_EQ(m_page->m_bTextPending, 0);
        ASSERT_EQ(Items().size(), c.items.size());
        const uint32_t clicked = View().PixelToSample(at.x());
        EXPECT_EQ(uint32_t(Items()[0].SampleIndex), clicked);
        for (size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(Items()[i].Text, QString::fromUtf8(c.items[i]));
            if (i > 0)
                EXPECT_GT(Items()[i].SampleIndex, Items()[i - 1].SampleIndex);
            EXPECT_EQ(Items()[i].Color, m_page->m_crCurrent);
        }
        // The same text placed again at the same sample and height adds nothing (the height is held:
        // the offscreen pane may settle its size between the two clicks).
        SelectInWindow(QStringLiteral("prefix ") + text + QStringLiteral(" suffix"), 7, 7 + int(text.size()));
        auto* lock = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CPageText::IDC_LOCK_POSITION));
        ASSERT_NE(lock, nullptr);
        lock->click();
        Click(at);
        lock->click();
        EXPECT_EQ(Items().size(), c.items.size());
    }
    EXPECT_TRUE(Doc().IsModified());
}

TEST_F(TextPage, CtrlClickSelectsAnItemThatDeleteAndTheRightButtonRemove)
{
    ChooseMode(CPageText::IDC_GROUP_MODE);
    for (double at : {0.2, 0.5, 0.8}) {
        SelectInWindow(QStringLiteral("word"), 0, 4);
        Click(CurvePoint(at));
    }
    ASSERT_EQ(Items().size(), 3u);
    View().repaint(); // drawing measures the items
    ASSERT_GT(Items()[1].Rect.right, 0);
    // Ctrl+click in the middle of the second item's box selects it and shows its text.
    uint32_t first = 0, last = 0;
    View().GetDisplayRange(first, last);
    const QPoint inside = TextItemClientRect(View().Geometry(), View(), first, last, Items()[1]).center();
    Click(inside, Qt::ControlModifier);
    EXPECT_EQ(Items()[1].Selected, 1);
    EXPECT_EQ(m_page->TextWindow()->toPlainText(), QStringLiteral("word"));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&View(), &del);
    ASSERT_EQ(Items().size(), 2u);
    EXPECT_EQ(Items()[0].SampleIndex < Items()[1].SampleIndex, true);
    // Ctrl+click on empty space deselects every item.
    Items()[0].Selected = 1;
    Click(CurvePoint(0.05, 90), Qt::ControlModifier);
    EXPECT_EQ(Items()[0].Selected, 0);
    Items()[1].Selected = 1;
    Click(CurvePoint(0.05, 90), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(Items().size(), 1u);
}

TEST_F(TextPage, CtrlDragFromAnItemMovesEverySelectedItem)
{
    ChooseMode(CPageText::IDC_GROUP_MODE);
    for (double at : {0.2, 0.5}) {
        SelectInWindow(QStringLiteral("word"), 0, 4);
        Click(CurvePoint(at));
    }
    ASSERT_EQ(Items().size(), 2u);
    View().repaint();
    uint32_t first = 0, last = 0;
    View().GetDisplayRange(first, last);
    const QPoint second = TextItemClientRect(View().Geometry(), View(), first, last, Items()[1]).center();
    Items()[0].Selected = 1;
    const std::vector<TEXTITEM> before = Items();
    Doc().SetModifiedFlag(FALSE);
    // A Ctrl press on the second item, a drag of 100 pixels right and 30 down, then the release.
    QWidget& pane = View();
    const QPoint to = second + QPoint(100, 30);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(second), pane.mapToGlobal(QPointF(second)),
                      Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(&pane, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), pane.mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(&pane, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), pane.mapToGlobal(QPointF(to)),
                        Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    QApplication::sendEvent(&pane, &release);
    QApplication::processEvents();
    const PaneGeometry& g = View().Geometry();
    const int64_t step = int64_t(100) * int64_t(last - first) / g.CurveWidth;
    const int dy = 30 * 100 / (g.CurveBottom() - g.CurveTop());
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(Items()[i].SampleIndex, before[i].SampleIndex + step) << i;
        EXPECT_EQ(Items()[i].Position, before[i].Position + dy) << i;
        EXPECT_EQ(Items()[i].Selected, 1) << i;
    }
    EXPECT_TRUE(Doc().IsModified());
    // A Ctrl+click without moving on a selected item deselects it and moves nothing.
    const QPoint moved = TextItemClientRect(View().Geometry(), View(), first, last, Items()[1]).center();
    const int32_t kept = Items()[1].SampleIndex;
    Click(moved, Qt::ControlModifier);
    EXPECT_EQ(Items()[1].Selected, 0);
    EXPECT_EQ(Items()[1].SampleIndex, kept);
}

TEST_F(TextPage, TheArrowsStepTheLayerPaneThroughTheLimitSections)
{
    // Three LIMIT highlights end three sections: 0 to 0.5 s, 0.55 to 1.2 s and 1.25 to 1.9 s.
    for (const auto& [start, end] : {std::pair{0.5, 0.55}, std::pair{1.2, 1.25}, std::pair{1.9, 1.95}}) {
        HIGHLIGHT limit;
        limit.Name = QStringLiteral("LIMIT");
        limit.StartIndex = int32_t(start * kRate);
        limit.EndIndex = int32_t(end * kRate);
        Doc().m_audio.m_highlights.push_back(limit);
    }
    m_frame->SetActivePage(PAGE_PLAY);
    m_frame->SetActivePage(PAGE_TEXT);
    auto* slider = m_page->findChild<QSlider*>(QStringLiteral("IDC_2031"));
    auto* label = m_page->findChild<QLabel*>(QStringLiteral("IDC_2030"));
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(slider->maximum(), 2);
    const auto press = [this](int id) {
        m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(id))->click();
        QApplication::processEvents();
    };
    const auto shownStart = [this] {
        uint32_t first = 0, last = 0;
        View().GetDisplayRange(first, last);
        return first;
    };
    struct Step {
        int button;
        int section;
        uint32_t start;
    };
    const Step steps[] = {{2035, 1, uint32_t(0.55 * kRate)},
                          {2035, 2, uint32_t(1.25 * kRate)},
                          {2035, 2, uint32_t(1.25 * kRate)},
                          {2032, 1, uint32_t(0.55 * kRate)},
                          {2032, 0, 0u},
                          {2032, 0, 0u}};
    for (const Step& step : steps) {
        press(step.button);
        EXPECT_EQ(slider->value(), step.section) << step.button;
        EXPECT_EQ(label->text(), QStringLiteral("Section %1 ").arg(step.section + 1));
        EXPECT_NEAR(double(shownStart()), double(step.start), kRate * 0.02) << step.section;
    }
}

TEST_F(TextPage, LayerSegmentsComeOnScreenAndItemsGoBackToTheLayer)
{
    CLayerTable& words = Doc().m_audio.LayerTables[0];
    Add(words, "0.000", "0.400", QStringLiteral("starts at the first sample"));
    Add(words, "0.500", "0.900", QStringLiteral("deux mots"));
    Add(words, "1.000", "1.400", QStringLiteral("trois"));
    words.SortAndRenumber(0);
    ChooseLayer(0);
    ChooseMode(CPageText::IDC_WORD_MODE);
    m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CPageText::IDC_UP))->click();
    // The first segment starts at the first shown sample: the test is strict, it is not placed.
    ASSERT_EQ(Items().size(), 3u);
    EXPECT_EQ(Items()[0].Text, QStringLiteral("deux"));
    EXPECT_EQ(Items()[0].SampleIndex, int(0.7 * kRate));
    EXPECT_EQ(Items()[1].Text, QStringLiteral("mots"));
    EXPECT_EQ(Items()[2].SampleIndex, int(1.2 * kRate));

    words.RemoveAll();
    Items().resize(1);
    Items()[0].SampleIndex = int(kRate);
    Items()[0].Text = QStringLiteral("abcd");
    PressDown();
    ASSERT_EQ(words.GetSize(), 1);
    EXPECT_EQ(words[0].start, QStringLiteral("0.940"));
    EXPECT_EQ(words[0].end, QStringLiteral("1.060"));
    EXPECT_EQ(words[0].text, QStringLiteral("abcd"));
    // An item with no text stops the transfer with the limit it enforces.
    Items()[0].Text.clear();
    PressDown();
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(qv::MessageLog::Messages()[0].contains(QStringLiteral("20 ms")));
    EXPECT_EQ(words.GetSize(), 1);
}

// "Text from screen to layer" makes each item's segment under the rules of the layer's list lines on
// the Tables page: shortened against the segments around it, a segment that holds it takes its times,
// a segment squeezed to nothing is refused with the Tables page's message and the transfer goes on;
// the layer's list shows the result, and Undo puts the layer back.
TEST_F(TextPage, ItemsBecomeSegmentsUnderTheRulesOfTheLayersListLines)
{
    struct Segment {
        const char* start;
        const char* end;
        const char* text;
    };
    struct Case {
        const char* what;
        std::vector<Segment> before;
        std::vector<TEXTITEM> items;
        std::vector<Segment> after;
        const char* message; // null: none
    };
    const int second = int(kRate);
    const Case cases[] = {
        {"a free place: n x 30 ms around the item; other layers' items stay off",
         {},
         {TextItem("abcd", second, 0), TextItem("other", second / 2, 1)},
         {{"0.940", "1.060", "abcd"}},
         nullptr},
        {"the start moved to the end of the segment before",
         {{"0.000", "1.000", "before"}},
         {TextItem("abcd", second, 0)},
         {{"0.000", "1.000", "before"}, {"1.000", "1.060", "abcd"}},
         nullptr},
        {"the end moved to the start of the segment after",
         {{"1.000", "1.500", "after"}},
         {TextItem("abcd", second, 0)},
         {{"0.940", "1.000", "abcd"}, {"1.000", "1.500", "after"}},
         nullptr},
        {"a segment holding it takes its times and keeps its text",
         {{"0.500", "1.500", "holds"}},
         {TextItem("abcd", second, 0)},
         {{"0.940", "1.060", "holds"}},
         nullptr},
        {"squeezed to nothing: refused, and the next item still goes on",
         {{"0.000", "1.000", "left"}, {"1.000", "1.500", "right"}},
         {TextItem("abcd", second, 0), TextItem("xy", int(1.8 * kRate), 0)},
         {{"0.000", "1.000", "left"}, {"1.000", "1.500", "right"}, {"1.770", "1.829", "xy"}},
         "The truncated ovelapping segment is too short (< 1 ms) and cannot be created!"},
    };
    auto* tables = m_frame->GetPageAs<CSetupPage>(PAGE_TABLE);
    ASSERT_NE(tables, nullptr);
    CLayerTable& words = Doc().m_audio.LayerTables[0];
    for (const Case& c : cases) {
        words.RemoveAll();
        for (const Segment& s : c.before)
            Add(words, s.start, s.end, QString::fromUtf8(s.text));
        words.SortAndRenumber(0);
        Items() = c.items;
        Layers().ResortLayers();
        ChooseLayer(0);
        qv::MessageLog::Clear();
        PressDown();
        ASSERT_EQ(words.GetSize(), int(c.after.size())) << c.what;
        for (size_t k = 0; k < c.after.size(); ++k) {
            EXPECT_EQ(words[int(k)].start, QString::fromLatin1(c.after[k].start)) << c.what << " " << k;
            EXPECT_EQ(words[int(k)].end, QString::fromLatin1(c.after[k].end)) << c.what << " " << k;
            EXPECT_EQ(words[int(k)].text, QString::fromUtf8(c.after[k].text)) << c.what << " " << k;
            EXPECT_EQ(words[int(k)].rank, int(k) + 1) << c.what;
        }
        EXPECT_EQ(qv::MessageLog::Messages(),
                  c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{})
            << c.what;
        // The layer's list on the Tables page shows the layer as it is now.
        auto* list = tables->findChild<QTableWidget*>(QStringLiteral("IDC_1277"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->rowCount(), int(c.after.size())) << c.what;
        for (size_t k = 0; k < c.after.size(); ++k)
            EXPECT_EQ(list->item(int(k), 2)->text(), QString::fromLatin1(c.after[k].start)) << c.what;
        EXPECT_TRUE(Doc().m_audio.LayerTables[1].GetSize() == 0) << c.what;
    }
    // Undo segment edit (Edit menu) gives the layer back as it was before the last transfer.
    auto* undo = m_frame->findChild<QAction*>(QStringLiteral("ID_3135"));
    ASSERT_NE(undo, nullptr);
    undo->trigger();
    ASSERT_EQ(words.GetSize(), 2);
    EXPECT_EQ(words[1].end, QStringLiteral("1.500"));
}

// A layer that is not in the layer pane's rows has no list line to take a segment: the transfer says so
// and leaves the layer as it is.
TEST_F(TextPage, ItemsOfALayerOutsideTheRowsAreNotTransferred)
{
    Layers().m_layers[0].View = 0;
    Layers().ResortLayers();
    ASSERT_EQ(Layers().FindLayerRow(0), -1);
    Items() = {TextItem("abcd", int(kRate), 0)};
    ChooseLayer(0);
    PressDown();
    EXPECT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 0);
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(qv::MessageLog::Messages()[0].startsWith(QStringLiteral("Layer 1 is not shown")));
}

TEST_F(TextPage, TheTextLayerListNamesTheLayerChosenNotItsPosition)
{
    Layers().m_layers[0].View = 0;
    Layers().m_layers[1].View = 1;
    m_frame->SetActivePage(PAGE_ALIGN);
    m_frame->SetActivePage(PAGE_TEXT);
    QApplication::processEvents();
    auto* list = m_page->findChild<QComboBox*>(QStringLiteral("IDC_%1").arg(CPageText::IDC_TEXT_LAYER));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->count(), 1);
    EXPECT_EQ(list->itemText(0), Layers().m_layerShortNames[1]);
    list->setCurrentIndex(0);
    emit list->activated(0);
    EXPECT_EQ(m_page->m_nTextLayer, 1);
}

TEST(TextPageSettings, BandPassSlidersAndWindowDurations)
{
    EXPECT_EQ(CPageText::ClampBandPassMin(7600, 8000), 7000);
    EXPECT_EQ(CPageText::ClampBandPassMin(1234, 8000), 1200);
    EXPECT_EQ(CPageText::ClampBandPassMax(1500, 1000), 2000);
    EXPECT_EQ(CPageText::ClampBandPassMax(1450, 300), 1400);
    EXPECT_EQ(CPageText::WindowMilliseconds(5, 22050), 1);
    EXPECT_EQ(CPageText::WindowMilliseconds(14, 22050), 743);
}

TEST_F(TextPage, AlignPageMarksBandMinimaInTheDipsOfTheBursts)
{
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    ASSERT_NE(align, nullptr);
    Doc().m_audio.SegmentationMarks.clear();
    // "Segment" (2116) of the Lexique3 group.
    auto* segment = align->findChild<QAbstractButton*>(QStringLiteral("IDC_2116"));
    ASSERT_NE(segment, nullptr);
    segment->click();
    const auto& marks = Doc().m_audio.SegmentationMarks;
    ASSERT_FALSE(marks.empty());
    for (const SEGMENTATION& mark : marks) {
        EXPECT_EQ(mark.layer, -1);
        const double t = double(mark.position) / kRate;
        EXPECT_GT(std::fmod(t, 0.5), 0.29) << t;
    }
}

TEST_F(TextPage, AlignPageAnnotatesFromALexiconFileTwiceAsOnce)
{
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    const QString lexicon = QDir(m_dir).filePath(QStringLiteral("words.lex"));
    {
        QFile file(lexicon);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QString text = QStringLiteral("chat\tNOM\tSa\r\ndort\tVER\tdOR\r\n");
        QByteArray bytes("\xFF\xFE", 2);
        for (QChar c : text)
            bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        file.write(bytes);
    }
    align->m_chooseFile = [lexicon](bool, const QString&) { return lexicon; };
    Add(Doc().m_audio.LayerTables[0], "0.100", "0.600", QStringLiteral("chat dort"));
    // "Field b" (1498) ticked, then "Annotate" (2037) twice.
    auto* fieldB = align->findChild<QCheckBox*>(QStringLiteral("IDC_1498"));
    auto* annotate = align->findChild<QAbstractButton*>(QStringLiteral("IDC_2037"));
    ASSERT_TRUE(fieldB && annotate);
    if (!fieldB->isChecked())
        fieldB->click();
    ASSERT_EQ(align->m_bLexiqueColumn[1], 1);
    annotate->click();
    ASSERT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join("\n").toStdString();
    const CLayerBank once = Doc().m_audio.LayerTables;
    EXPECT_EQ(once[1][0].text, QStringLiteral("NOM VER "));
    EXPECT_EQ(Layers().m_tagNames[1], QStringLiteral("*"));
    EXPECT_EQ(Layers().m_layerShortNames[1], Layers().m_layerShortNames[0] + u'b');
    annotate->click();
    EXPECT_EQ(Doc().m_audio.LayerTables, once);
}

TEST_F(TextPage, AlignPageSavesTextFilesOnlyInTheirFormats)
{
    auto* align = m_frame->GetPageAs<CPageAlign>(PAGE_ALIGN);
    m_frame->SetActivePage(PAGE_ALIGN);
    QApplication::processEvents();
    ASSERT_NE(align->m_pTextWindow, nullptr);
    align->m_pTextWindow->SetText(QStringLiteral("*SPK: bonjour$ *INT: oui$ "));
    const QString doc = QDir(m_dir).filePath(QStringLiteral("report.doc"));
    {
        QFile file(doc);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    EXPECT_FALSE(align->SaveTextQuiet(doc));
    QFile kept(doc);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("precious"));
    EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
    // A saved RTF text loads back without separators and names two layers from its headers.
    const QString rtf = QDir(m_dir).filePath(QStringLiteral("text.rtf"));
    ASSERT_TRUE(align->SaveTextQuiet(rtf));
    QString path = rtf;
    ASSERT_TRUE(align->LoadTextFileMaybeEnciphered(path));
    EXPECT_FALSE(align->m_pTextWindow->Text().contains(u'$'));
    EXPECT_EQ(Layers().m_layerShortNames[0], QStringLiteral("SPK"));
    EXPECT_EQ(Layers().m_layerShortNames[1], QStringLiteral("INT"));
}

TEST_F(TextPage, PausesFillTheGapsOfTheShownLayersWithAnUndo)
{
    CLayerTable& words = Doc().m_audio.LayerTables[0];
    Add(words, "0.300", "0.500", QStringLiteral("un"));
    Add(words, "0.800", "1.000", QStringLiteral("deux"));
    words.SortAndRenumber(0);
    m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CPageText::IDC_PAUSES))->click();
    QStringList texts, spans;
    for (const TABLEITEM& item : words) {
        texts << item.text;
        spans << item.start + u'-' + item.end;
    }
    EXPECT_EQ(texts, QStringList({"_", "un", "_", "deux", "_"}));
    EXPECT_EQ(spans, QStringList({"0.000-0.300", "0.300-0.500", "0.500-0.800", "0.800-1.000", "1.000-1.300"}));
    Layers().RestoreLayersFromUndo();
    EXPECT_EQ(Doc().m_audio.LayerTables[0].GetSize(), 2);
}

TEST_F(TextPage, TheCharacterMapAddsTheClickedCharactersToTheText)
{
    auto* map = m_page->findChild<QWidget*>(QStringLiteral("IDC_%1").arg(CPageText::IDC_CHARACTER_MAP));
    ASSERT_NE(map, nullptr);
    auto* toggle = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_2566"));
    ASSERT_NE(toggle, nullptr);
    if (!toggle->isChecked())
        toggle->click();
    QApplication::processEvents();
    EXPECT_FALSE(map->isVisible());
    EXPECT_TRUE(m_page->TextWindow()->isVisible());
    ChooseMode(CPageText::IDC_INPUT_C0);
    QApplication::processEvents();
    ASSERT_TRUE(map->isVisible());
    EXPECT_FALSE(m_page->TextWindow()->isVisible());
    EXPECT_EQ(m_page->m_nInputMode, 1);
    m_page->TextWindow()->clear();
    m_page->m_strCurrentText.clear();
    ClickCharacterCell(4, 0); // 4 x 16 + 0 + 1 = 65
    ClickCharacterCell(4, 1);
    EXPECT_EQ(m_page->m_strCurrentText, QStringLiteral("AB"));
    ChooseMode(CPageText::IDC_INPUT_C1);
    ClickCharacterCell(6, 8); // 128 + 6 x 16 + 8 + 1 = 233
    EXPECT_EQ(m_page->m_strCurrentText, QStringLiteral("AB") + QChar(char16_t(233)));
    // Back to the text window: it holds what the map typed.
    ChooseMode(CPageText::IDC_INPUT_TEXT);
    QApplication::processEvents();
    EXPECT_TRUE(m_page->TextWindow()->isVisible());
    EXPECT_FALSE(map->isVisible());
    EXPECT_EQ(m_page->TextWindow()->toPlainText(), m_page->m_strCurrentText);
}

TEST_F(TextPage, FoItemsAreSplitIntoCharactersAndSetOnTheCurveByUpAndDn)
{
    ChooseMode(1063); // "Attach text to: Fo"
    EXPECT_EQ(m_page->m_nCurveType, int(TEXTCURVE_FZERO));
    ChooseMode(CPageText::IDC_GROUP_MODE);
    SelectInWindow(QStringLiteral("ab"), 0, 2);
    Click(CurvePoint(0.3));
    ASSERT_EQ(Items().size(), 1u);
    EXPECT_EQ(Items()[0].CurveType, int(TEXTCURVE_FZERO));
    Items()[0].Selected = 1;
    Items()[0].Rect = {0, 0, 40, 20};
    const int sample = Items()[0].SampleIndex;
    Doc().SetModifiedFlag(false);
    auto* up = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CPageText::IDC_FZERO_UP));
    ASSERT_NE(up, nullptr);
    up->click();
    ASSERT_EQ(Items().size(), 2u);
    EXPECT_EQ(Items()[0].Text, QStringLiteral("a"));
    EXPECT_EQ(Items()[1].Text, QStringLiteral("b"));
    EXPECT_EQ(Items()[0].SampleIndex, sample);
    EXPECT_GT(Items()[1].SampleIndex, sample);
    for (const TEXTITEM& item : Items()) {
        EXPECT_EQ(item.Selected, 0);
        EXPECT_EQ(item.CurveType, int(TEXTCURVE_FZERO));
    }
    // "Up" lifts each character above the curve by its height; "Dn" puts it just below the curve.
    std::vector<int> upPositions;
    for (TEXTITEM& item : Items()) {
        EXPECT_GT(item.Position, 0);
        upPositions.push_back(item.Position);
        item.Selected = 1;
    }
    auto* dn = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CPageText::IDC_FZERO_DOWN));
    ASSERT_NE(dn, nullptr);
    dn->click();
    ASSERT_EQ(Items().size(), 2u); // one-character items are not split again
    for (size_t i = 0; i < Items().size(); ++i) {
        EXPECT_LT(Items()[i].Position, upPositions[i]);
        EXPECT_EQ(Items()[i].Selected, 0);
    }
    EXPECT_TRUE(Doc().IsModified());
    // "Dn" on the unselected items changes nothing but marks the document.
    auto* down = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CPageText::IDC_FZERO_DOWN));
    ASSERT_NE(down, nullptr);
    const std::vector<TEXTITEM> before = Items();
    down->click();
    EXPECT_EQ(Items(), before);
}

TEST_F(TextPage, CharactersFromTheMapArePlacedByAClickInThePane)
{
    ChooseMode(CPageText::IDC_GROUP_MODE);
    ChooseMode(CPageText::IDC_INPUT_C0);
    m_page->m_strCurrentText.clear();
    // 'x' and 'y' (120, 121) from the map of block 0: row 7, columns 7 and 8.
    ClickCharacterCell(7, 7);
    ClickCharacterCell(7, 8);
    ASSERT_EQ(m_page->m_strCurrentText, QStringLiteral("xy"));
    ASSERT_EQ(m_page->m_bTextPending, 1);
    Click(CurvePoint(0.5));
    ASSERT_EQ(Items().size(), 1u);
    EXPECT_EQ(Items()[0].Text, QStringLiteral("xy"));
    ChooseMode(CPageText::IDC_INPUT_TEXT);
}

TEST_F(TextPage, EntryGivesTheBufferTheBandPassAndShowsTheVoiceAndAlignmentSteps)
{
    m_page->m_nBandPassMinFreq = 700;
    m_page->m_nBandPassMaxFreq = 6000;
    qv::Profile::WriteInt(QStringLiteral("Synthesis"), QStringLiteral("Resolution"), 15);
    qv::Profile::WriteInt(QStringLiteral("Synthesis"), QStringLiteral("PauseGap"), 5000); // beyond the range
    m_frame->SetActivePage(PAGE_SMOOTHING);
    m_frame->SetActivePage(PAGE_TEXT);
    QApplication::processEvents();
    EXPECT_EQ(Doc().m_audio.m_profile.BandPassMinFreq, 700);
    EXPECT_EQ(Doc().m_audio.m_profile.BandPassMaxFreq, 6000);
    auto* resolution = m_page->findChild<QSpinBox*>(QStringLiteral("IDC_%1").arg(CPageText::IDC_RESOLUTION));
    auto* pause = m_page->findChild<QSpinBox*>(QStringLiteral("IDC_%1").arg(CPageText::IDC_PAUSE_GAP));
    ASSERT_TRUE(resolution && pause);
    EXPECT_EQ(resolution->value(), 15);
    EXPECT_EQ(pause->value(), 1000);
    pause->setValue(250);
    EXPECT_EQ(m_page->m_nPauseGap, 250);
    EXPECT_EQ(qv::Profile::GetInt(QStringLiteral("Synthesis"), QStringLiteral("PauseGap"), 0), 250);
    auto* voices = m_page->findChild<QComboBox*>(QStringLiteral("IDC_%1").arg(CPageText::IDC_VOICE));
    ASSERT_NE(voices, nullptr);
    const int installed = int(qv::ListSpeechVoices().size());
    EXPECT_EQ(voices->count(), installed);
    if (installed > 3) {
        EXPECT_EQ(voices->currentIndex(), Doc().m_audio.m_nLanguageIndex);
        voices->setCurrentIndex(3);
        emit voices->activated(3);
        EXPECT_EQ(Doc().m_audio.m_nLanguageIndex, 3);
    }
}

TEST_F(TextPage, APressOnALayerRowChoosesItsLayerInTheList)
{
    m_split->SetNbTextLayer(3);
    m_frame->SetActivePage(PAGE_SMOOTHING);
    m_frame->SetActivePage(PAGE_TEXT);
    QApplication::processEvents();
    ChooseLayer(0);
    // "Excel" (2483), in the "Automatic segmentation" group, turns the automatic limit on for its
    // batch; the batch's list is not chosen (the dialog cancelled), the limit stays on.
    auto* excel = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_2483"));
    ASSERT_NE(excel, nullptr);
    if (!excel->isVisible()) {
        auto* toggle = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_2565"));
        ASSERT_NE(toggle, nullptr);
        toggle->click();
    }
    ASSERT_TRUE(excel->isVisible());
    AnswerFileDialogsFromQueue();
    excel->click();
    EXPECT_EQ(m_requests.size(), 1u) << "the batch asks for its list";
    ASSERT_EQ(m_page->m_bAutoLimit, 1);
    // A press in the third row, with the Text page in front and with another page in front.
    const auto pressRow = [this](int row) {
        const CWaveView& pane = Layers();
        const QPoint p(pane.m_geometry.L() + 5, row * pane.m_geometry.rowHeight + pane.m_geometry.rowHeight / 2);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(p), Layers().mapToGlobal(QPointF(p)), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&Layers(), &event);
        }
    };
    pressRow(2);
    EXPECT_EQ(m_page->m_nLayer, 2);
    auto* list = m_page->findChild<QComboBox*>(QStringLiteral("IDC_%1").arg(CPageText::IDC_LAYER));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentIndex(), 2);
    m_frame->SetActivePage(PAGE_PLAY);
    pressRow(1);
    EXPECT_EQ(m_page->m_nLayer, 1);
    EXPECT_EQ(list->currentIndex(), 1);
    m_frame->SetActivePage(PAGE_TEXT);
    // A layer the list does not hold changes nothing: the list holds the first three layers, and a
    // click below the thumb of the layer bar (1907) scrolls the rows down to layers the list lacks.
    auto* bar = Layers().findChild<QScrollBar*>(QStringLiteral("IDC_1907"));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->sliderPosition();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    const QRect below =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddPage, bar);
    ASSERT_FALSE(below.isEmpty());
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const QPointF at(below.center());
        QMouseEvent event(type, at, bar->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    }
    ASSERT_GE(Layers().LayerOfRow(0), list->count());
    EXPECT_EQ(bar->value(), Layers().LayerOfRow(0));
    pressRow(0);
    EXPECT_EQ(Layers().m_nCurrentLayer, Layers().LayerOfRow(0)) << "the press reached the row";
    EXPECT_EQ(m_page->m_nLayer, 1);
    EXPECT_EQ(list->currentIndex(), 1);
    // "Bottom" of the bar's menu shows the last layers; the press on their rows changes nothing either.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(Layers().LayerOfRow(2), kLayerCount - 1);
    pressRow(2);
    EXPECT_EQ(Layers().m_nCurrentLayer, kLayerCount - 1);
    EXPECT_EQ(m_page->m_nLayer, 1);
    EXPECT_EQ(list->currentIndex(), 1);
    // "Top" brings the first layers back, and a press chooses again.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    ASSERT_EQ(Layers().LayerOfRow(0), 0);
    pressRow(0);
    EXPECT_EQ(m_page->m_nLayer, 0);

    // A segment boundary dragged by hand in the layer pane ends the automatic narrowing to the speech,
    // though the drag brings the Tables page forward.
    Add(Doc().m_audio.LayerTables[0], "0.500", "1.000", QStringLiteral("a"));
    Add(Doc().m_audio.LayerTables[0], "1.000", "1.500", QStringLiteral("b"));
    Layers().ResortLayers();
    QRect box;
    ASSERT_TRUE(Layers().GetSegmentRect(0, 0, box));
    ASSERT_EQ(m_frame->GetActivePageIndex(), PAGE_TEXT);
    ASSERT_EQ(m_page->m_bAutoLimit, 1);
    const int y = Layers().m_geometry.rowHeight / 2;
    const auto send = [this](QEvent::Type type, QPoint p) {
        QMouseEvent event(type, QPointF(p), Layers().mapToGlobal(QPointF(p)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Layers(), &event);
    };
    send(QEvent::MouseButtonPress, QPoint(box.right() - 3, y));
    ASSERT_EQ(Layers().m_nDragEdge, 3);
    send(QEvent::MouseMove, QPoint(box.right() + 10, y));
    send(QEvent::MouseMove, QPoint(box.right() + 20, y));
    send(QEvent::MouseButtonRelease, QPoint(box.right() + 20, y));
    EXPECT_NE(Doc().m_audio.LayerTables[0][0].end, QStringLiteral("1.000")) << "the boundary moved";
    EXPECT_EQ(m_page->m_bAutoLimit, 0);
}

TEST_F(TextPage, BlockPlaybackPlaysThePaneSelectionAndSlowFollowsTheDocument)
{
    // "Play" (1659); what it plays is written to the file device's file.
    auto* play = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_1659"));
    ASSERT_NE(play, nullptr);
    const auto playedFrames = [this] {
        QFile f(m_played);
        return f.exists() ? (f.size() - 44) / 2 : qint64(0);
    };
    QFile::remove(m_played);
    play->click();
    EXPECT_EQ(playedFrames(), 0) << "no selection: nothing plays";
    auto* slow = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_1663"));
    auto* speed = m_page->findChild<QSlider*>(QStringLiteral("IDC_1661"));
    ASSERT_TRUE(slow && speed);
    slow->setChecked(false);
    EXPECT_EQ(Doc().m_bSlowPlayback, 0);
    EXPECT_FALSE(speed->isEnabled());
    slow->setChecked(true);
    EXPECT_EQ(Doc().m_bSlowPlayback, 1);
    EXPECT_TRUE(speed->isEnabled());
    speed->setValue(50);
    EXPECT_EQ(m_page->m_nSlowSpeed, 50);
    View().m_nSelectionBegin = 0;
    View().m_nSelectionEnd = kRate / 5;
    View().m_bSelectionActive = 1;
    View().UpdateSelectionRect();
    play->click();
    const qint64 slowed = playedFrames();
    slow->setChecked(false);
    play->click();
    const qint64 plain = playedFrames() - slowed;
    // The block is a fifth of a second; at 50 % it lasts about twice as long.
    EXPECT_NEAR(double(plain), kRate / 5.0, kRate / 50.0);
    EXPECT_GT(slowed, plain * 3 / 2);
}

// "Seg" on a 44.1 kHz recording: the resampling question is asked with the narrow-band spectrogram
// switched off, which comes back on after the run. No segments the sound at its own rate; Yes reads
// the sound file again in the media page's output format and segments that, the text layer kept.
TEST_F(TextPage, SegAsksToResampleWithTheNarrowBandSpectrogramOff)
{
    const QString voice = testkit::EnglishVoice();
    ASSERT_FALSE(voice.isEmpty()) << "no English eSpeak NG voice";
    qv::SpeechOutput spoken;
    ASSERT_TRUE(qv::SpeakToMemory(voice, QStringLiteral("Good morning everybody"), -2, spoken));
    ASSERT_EQ(spoken.rate, 22050u);
    std::vector<int16_t> speech = testkit::Silence(0.3, 44100);
    for (int16_t v : spoken.samples)
        speech.insert(speech.end(), 2, v);
    const std::vector<int16_t> tail = testkit::Silence(0.3, 44100);
    speech.insert(speech.end(), tail.begin(), tail.end());
    const QString sound = QDir(m_dir).filePath(QStringLiteral("speech44.wav"));
    ASSERT_TRUE(testkit::WriteWave16(sound.toStdString(), speech, 44100, 1));
    CMediaLoader& loader = CMediaLoader::Instance();
    const qv::PcmFormat savedOutput = loader.m_output;
    loader.m_output = {16000, 1, 16};
    loader.m_bLockFormat = false;
    const std::vector<qv::SpeechVoice> voices = qv::ListSpeechVoices();
    int voiceIndex = -1;
    for (size_t k = 0; k < voices.size(); ++k)
        if (voices[k].identifier == voice)
            voiceIndex = int(k);
    ASSERT_GE(voiceIndex, 0);

    auto* seg = m_page->findChild<QAbstractButton*>(QStringLiteral("IDC_2482"));
    ASSERT_NE(seg, nullptr);
    for (const int answer : {qv::IDNO, qv::IDYES}) {
        QString path = sound;
        Doc().SetModifiedFlag(false); // the run before changed the layers: nothing to save
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        ASSERT_EQ(Doc().m_audio.m_nSampleRate, 44100u);
        Doc().m_audio.m_nLanguageIndex = voiceIndex;
        CLayerBank& layers = Doc().m_audio.LayerTables;
        for (int L = 0; L < 6; ++L)
            layers[L].RemoveAll();
        const double seconds = double(speech.size()) / 44100.0;
        Add(layers[5], "0.000", qPrintable(QString::number(seconds, 'f', 3)), QStringLiteral("Good morning everybody"));
        // The Annotation page's Spectro shows the narrow-band spectrogram.
        m_frame->SetActivePage(PAGE_ANNOTATION);
        QApplication::processEvents();
        auto* annotation = m_frame->GetPageAs<CPageAnnotation>(PAGE_ANNOTATION);
        ASSERT_NE(annotation, nullptr);
        auto* spectro = annotation->findChild<QAbstractButton*>(QStringLiteral("IDC_2247"));
        ASSERT_NE(spectro, nullptr);
        if (!annotation->NarrowBandSpectroShown())
            spectro->click();
        ASSERT_TRUE(annotation->NarrowBandSpectroShown());
        m_frame->SetActivePage(PAGE_TEXT);
        QApplication::processEvents();
        auto* textLayers = m_page->findChild<QComboBox*>(QStringLiteral("IDC_%1").arg(CPageText::IDC_TEXT_LAYER));
        ASSERT_NE(textLayers, nullptr);
        const int entry = textLayers->findData(5);
        ASSERT_GE(entry, 0);
        textLayers->setCurrentIndex(entry);
        emit textLayers->activated(entry);
        ASSERT_EQ(m_page->m_nTextLayer, 5);

        // The boxes of the run: the question answered as the case says, the spectrogram's state noted.
        QStringList asked;
        std::vector<bool> spectroShown;
        qv::MessageLog::StopRecording();
        const qv::MessagePresenter before = qv::SetMessagePresenter(
            [&](const QString& text, unsigned flags, const QString&) {
                asked << text;
                spectroShown.push_back(annotation->NarrowBandSpectroShown());
                if (text.contains(QStringLiteral("Resample?")))
                    return answer;
                if (text.contains(QStringLiteral("Replace them?")))
                    return int(qv::IDYES);
                return (flags & qv::MB_YESNO) ? int(qv::IDNO) : int(qv::IDOK);
            });
        seg->click();
        QApplication::processEvents();
        qv::SetMessagePresenter(before);
        qv::MessageLog::StartRecording();

        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked[0], QStringLiteral("The 44100 Hz sampling frequency is too low/high.\nSegmentation may "
                                           "not be optimal.\nResample?"));
        EXPECT_FALSE(spectroShown[0]);
        EXPECT_TRUE(annotation->NarrowBandSpectroShown());
        EXPECT_EQ(Doc().m_audio.m_nSampleRate, answer == qv::IDYES ? 16000u : 44100u);
        // The text layer is kept, also when the sound was read again at another rate.
        ASSERT_EQ(layers[5].GetSize(), 1);
        EXPECT_EQ(layers[5][0].text, QStringLiteral("Good morning everybody"));
        ASSERT_GE(layers[1].GetSize(), 3) << asked.join(QStringLiteral(" | ")).toStdString();
        int words = 0;
        double first = 1e9, last = 0;
        for (const TABLEITEM& w : layers[1])
            if (w.text != u"_") {
                ++words;
                first = std::min(first, ReadTimeText(w.start));
                last = std::max(last, ReadTimeText(w.end));
            }
        EXPECT_EQ(words, 3);
        if (answer == qv::IDNO) {
            // The Statistics page's AutoLimit is off: the segment is aligned as it stands, silences
            // included.
            EXPECT_EQ(first, 0.0);
            // For the next run it is on: the speech-limit search narrows the segment to its speech.
            m_frame->SetActivePage(PAGE_STATISTICS);
            QApplication::processEvents();
            auto* autoLimit = m_frame->findChild<QCheckBox*>(QStringLiteral("autoLimit"));
            ASSERT_NE(autoLimit, nullptr);
            autoLimit->setChecked(true);
        } else {
            EXPECT_GE(first, 0.25);
            EXPECT_LE(last, seconds - 0.25);
        }
    }
    if (auto* autoLimit = m_frame->findChild<QCheckBox*>(QStringLiteral("autoLimit")))
        autoLimit->setChecked(false);
    loader.m_output = savedOutput;
}
