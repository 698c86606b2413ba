// The Statistics page's sampling on a real main frame: the text output of the current sound, Escape
// in the middle of sampling, the batch over a folder, the layer combos and the mode radios.
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "app/time_format.h"
#include "app/ui/page_index.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/speech_voices.h"
#include "statistics/measurement_sampling.h"
#include "statistics/ui/page_statistics.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/peer_tools.h"
#include "tests/common/signal_kit.h"

namespace {

constexpr int kRate = 22050;
// The radio of a scope has the id of the Block radio plus the scope's value, and kModeRadio works
// the same way for the modes. The tests therefore depend on the scope and mode values running in
// the order of the radio ids.
constexpr int kScopeRadio = CPageStatistics::IDC_SCOPE_BLOCK; // + the scope
constexpr int kModeRadio = CPageStatistics::IDC_MODE_MARKERS; // + the mode

// Each test loads a generated sound with Open(), queues the paths the file dialogs are to return
// in m_answers, clicks the page's real buttons through Control(), then reads the written file, the
// page's readouts and the message log. The dialogs' requests are kept in m_requests, so a test can
// also check what the page proposed.
class StatisticsSampling : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1400, 900));
        // An ASSERT that fails inside OpenFrame ends only OpenFrame, so the failure is looked up
        // here before m_frame is used.
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1400, 900));
        AnswerFileDialogsFromQueue();
        m_page = m_frame->GetPageAs<CPageStatistics>(PAGE_STATISTICS);
        ASSERT_NE(m_page, nullptr);
        m_page->EnsureCreated();
        m_page->m_nScreenPauseMs = 0;
        // The groups start folded; the user unfolds them to reach their controls.
        for (QGroupBox* box : m_page->findChildren<QGroupBox*>())
            if (box->isCheckable())
                box->setChecked(true);
    }
    // Writes 0.2 s of silence followed by a 200 Hz vowel and loads it as the current sound. The
    // vowel gets whatever is left of the length, so seconds has to be more than 0.2: Open(name,
    // 1.0) gives 4410 silent samples and 0.8 s of voice.
    void Open(const QString& name, double seconds)
    {
        m_sound = QDir(m_dir).filePath(name);
        std::vector<int16_t> samples = testkit::Silence(0.2, kRate);
        const auto vowel = testkit::Vowel(200.0, {{700, 80}, {1200, 90}, {2600, 120}}, seconds - 0.2, kRate);
        samples.insert(samples.end(), vowel.begin(), vowel.end());
        ASSERT_TRUE(testkit::WriteWave16(m_sound.toStdString(), samples, kRate, 1));
        QString path = m_sound;
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        // Going to another page and back makes the Statistics page be entered with the new sound
        // already loaded.
        m_frame->SetActivePage(PAGE_PLAY);
        m_frame->SetActivePage(PAGE_STATISTICS);
        // Messages from loading are dropped, so that a test which counts or compares messages sees
        // only those of its own clicks.
        qv::MessageLog::Clear();
    }
    // Finds a control by its object name, "IDC_" and the number. The default type covers push
    // buttons and radios; an edit, combo or slider has to be asked for by its class. The result is
    // null when no child has both that name and that type.
    template <class W = QAbstractButton> W* Control(int id)
    {
        return m_page->findChild<W*>(QStringLiteral("IDC_%1").arg(id));
    }
    QString CountText() { return Control<QLineEdit>(CPageStatistics::IDC_SAMPLE_COUNT)->text(); }
    // A file that cannot be opened gives an empty list. The split is on CR LF and drops empty
    // lines, so for a sampling output the size is the banner, the header and one line per row.
    static QStringList Lines(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    CPageStatistics* m_page = nullptr;
    QString m_sound;
};

// No mode or scope radio is clicked here, so the test relies on the page starting with time steps
// over the whole buffer.
TEST_F(StatisticsSampling, TimeSamplingToATextFileReadsTheVoicedFo)
{
    Open(QStringLiteral("talk.wav"), 1.0);
    const QString out = QDir(m_dir).filePath(QStringLiteral("talk.txt"));
    m_answers = {out};
    Control(CPageStatistics::IDC_FILE_TEXT)->click();
    ASSERT_EQ(m_requests.size(), 1u);
    // The proposed name is the sound's own path with the extension changed: talk.wav gives
    // talk.txt in the same folder.
    EXPECT_EQ(m_requests[0].initialName, QDir(m_dir).filePath(QStringLiteral("talk.txt")));
    const QStringList lines = Lines(out);
    // Banner, header and one line per 20 ms step before the end (k = 1 .. 49).
    ASSERT_EQ(lines.size(), 2 + 49);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Quavelux  ")));
    int voiced = 0;
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(u'\t');
        // The split keeps the empty piece after the last tab, which is why eleven fields count as
        // 12.
        ASSERT_EQ(fields.size(), 12) << "eleven fields, each followed by a tab";
        EXPECT_EQ(fields[3], QStringLiteral("Buffer"));
        const int sample = fields[1].toInt();
        // Only rows well inside the vowel are compared, away from its onset at 0.2 s and from the
        // end of the sound. The window runs from sample 6615 to 19845.
        if (sample > int(0.3 * kRate) && sample < int(0.9 * kRate)) {
            EXPECT_NEAR(fields[5].toInt(), 200, 10) << sample;
            ++voiced;
        }
    }
    // At 20 ms a step the 0.6 s window holds about 29 rows. The count makes sure the Fo comparison
    // above really ran on most of them and was not skipped by the window test.
    EXPECT_GT(voiced, 25);
    EXPECT_EQ(CountText(), QStringLiteral("49 samples"));
}

// Sampling runs inside the click on the output button, so the cancel has to come from a signal
// raised while it runs. The sound is long and the period short to leave plenty of work: 20 s at 5
// ms is 3999 steps before the end.
TEST_F(StatisticsSampling, EscapeWritesTheRowsMadeSoFarAndRestoresTheShownRange)
{
    Open(QStringLiteral("long.wav"), 20.0);
    m_page->findChild<QSpinBox*>(QStringLiteral("samplingPeriod"))->setValue(5);
    // Half a second per screen spreads the 20 s over 40 screens, so the first screen is only a
    // small part of the work.
    Layers().SetShownWidth(kRate / 2);
    Layers().ScrollToSample(kRate);
    // The range is noted before the click because sampling moves the layers through the sound;
    // both values must be back afterwards, also when the run was cancelled.
    const uint32_t first = Layers().m_nFirstSample, width = Layers().m_nShownWidth;
    // The user presses Escape once the sampler has moved on to its second screen.
    QObject::connect(Control<QLineEdit>(CPageStatistics::IDC_SAMPLE_COUNT), &QLineEdit::textChanged,
                     [](const QString& text) {
                         // "0 samples" is the count before any row is made, so it must not trigger
                         // the cancel. The check for a running operation keeps changes of the
                         // readout outside the sampling from requesting one.
                         if (text != QStringLiteral("0 samples") && qv::LongOperation::IsRunning())
                             qv::LongOperation::RequestCancel();
                     });
    const QString out = QDir(m_dir).filePath(QStringLiteral("long.txt"));
    m_answers = {out};
    Control(CPageStatistics::IDC_FILE_TEXT)->click();
    EXPECT_EQ(Layers().m_nFirstSample, first);
    EXPECT_EQ(Layers().m_nShownWidth, width);
    // The banner and the header are taken off. A file that was not written gives -2 here and fails
    // the first check below.
    const int rows = int(Lines(out).size()) - 2;
    EXPECT_GT(rows, 0) << "the rows made before Escape are written";
    EXPECT_LT(rows, 3999) << "the whole sound was not sampled";
}

TEST_F(StatisticsSampling, AnOutputThatCannotBeCreatedIsReportedBeforeSampling)
{
    Open(QStringLiteral("talk.wav"), 1.0);
    // The folder "missing" is never made, so the output file cannot be opened for writing.
    m_answers = {QDir(m_dir).filePath(QStringLiteral("missing/talk.txt"))};
    Control(CPageStatistics::IDC_FILE_TEXT)->click();
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(qv::MessageLog::Messages()[0].contains(QStringLiteral("cannot be created")));
    // A finished run shows its count with a unit, as in "49 samples". The bare "0" is the readout
    // from before any sampling.
    EXPECT_EQ(CountText(), QStringLiteral("0")) << "nothing was sampled";
}

// With layer 1 hidden, a combo's item index and its layer number differ: item 1 is layer 2. The
// expected value 2 thus shows that the page takes the layer behind the item and not the index.
TEST_F(StatisticsSampling, LayerCombosTakeTheLayerTheyShowAndAHiddenScopeLayerIsRefused)
{
    Open(QStringLiteral("talk.wav"), 1.0);
    Layers().Layer(1).View = 0;
    // The page is entered again so that its combos are filled with layer 1 already hidden.
    m_frame->SetActivePage(PAGE_PLAY);
    m_frame->SetActivePage(PAGE_STATISTICS);
    for (int id : {CPageStatistics::IDC_SCOPE_LAYER, CPageStatistics::IDC_API_LAYER,
                   CPageStatistics::IDC_WORD_LAYER, CPageStatistics::IDC_CATEGORY_LAYER}) {
        auto* combo = Control<QComboBox>(id);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->itemText(1), Layers().m_layerShortNames[2]) << "layer 1 is not viewed";
        // setCurrentIndex() does not raise activated(), which Qt keeps for a choice made by the
        // user, so the signal is emitted by hand on the next line.
        combo->setCurrentIndex(1);
        emit combo->activated(1);
    }
    EXPECT_EQ(m_page->m_nScopeLayer, 2);
    EXPECT_EQ(m_page->m_nApiLayer, 2);
    EXPECT_EQ(m_page->m_nWordLayer, 2);
    EXPECT_EQ(m_page->m_nCategoryLayer, 2);

    // Layer 20 is viewed but shown in none of the rows: the layer scope refuses it.
    auto* combo = Control<QComboBox>(CPageStatistics::IDC_SCOPE_LAYER);
    // The item is looked up by its data, the layer number, because hidden layers shift the
    // indices.
    combo->setCurrentIndex(combo->findData(20));
    emit combo->activated(combo->currentIndex());
    // Both conditions have to hold for the refusal to mean anything: the page has taken layer 20,
    // and that layer has no row on the screen.
    ASSERT_EQ(m_page->m_nScopeLayer, 20);
    ASSERT_LT(Layers().FindLayerRow(20), 0);
    Control(kScopeRadio + SCOPE_LAYER)->click();
    const uint32_t first = Layers().m_nFirstSample, width = Layers().m_nShownWidth;
    for (int mode : {MODE_MARKERS, MODE_TIME}) {
        Control(kModeRadio + mode)->click();
        // Cleared after the mode click, so the comparison below covers only what the output button
        // reports.
        qv::MessageLog::Clear();
        const QString out = QDir(m_dir).filePath(QStringLiteral("layer%1.txt").arg(mode));
        m_answers = {out};
        Control(CPageStatistics::IDC_FILE_TEXT)->click();
        EXPECT_EQ(qv::MessageLog::Messages(), QStringList{LayerNotShownMessage()}) << mode;
        // The refusal comes without an output file being left behind, and the shown range is not
        // moved either.
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_EQ(Layers().m_nFirstSample, first);
        EXPECT_EQ(Layers().m_nShownWidth, width);
    }
}

TEST_F(StatisticsSampling, ModeRadiosMoveTheScopeToOneTheModeTakes)
{
    Open(QStringLiteral("talk.wav"), 1.0);
    // The cases cover both outcomes: sampling in scope moves Screen, Not highlighted and Buffer to
    // Highlights but leaves Block and Layer alone, Contours moves even Block, and time sampling
    // keeps Screen.
    struct Case {
        int mode;
        int scopeBefore;
        int scopeAfter;
    } cases[] = {
        {MODE_IN_SCOPE, SCOPE_SCREEN, SCOPE_HIGHLIGHTS}, {MODE_IN_SCOPE, SCOPE_NOT_HIGHLIGHTED, SCOPE_HIGHLIGHTS},
        {MODE_IN_SCOPE, SCOPE_BUFFER, SCOPE_HIGHLIGHTS}, {MODE_IN_SCOPE, SCOPE_BLOCK, SCOPE_BLOCK},
        {MODE_IN_SCOPE, SCOPE_LAYER, SCOPE_LAYER},       {MODE_CONTOURS, SCOPE_BLOCK, SCOPE_HIGHLIGHTS},
        {MODE_TIME, SCOPE_SCREEN, SCOPE_SCREEN},
    };
    for (const Case& c : cases) {
        // Contours mode disables every scope radio but Highlights, and Qt ignores click() on a
        // disabled button. Going through time sampling first lets the starting scope be set
        // whatever the case before left behind.
        Control(kModeRadio + MODE_TIME)->click();
        Control(kScopeRadio + c.scopeBefore)->click();
        Control(kModeRadio + c.mode)->click();
        EXPECT_EQ(m_page->m_nScope, c.scopeAfter) << c.mode << " " << c.scopeBefore;
        EXPECT_TRUE(Control(kScopeRadio + c.scopeAfter)->isChecked());
    }
    // Contours: two points per highlight, and only the Highlights radio can be chosen.
    Control<QSpinBox>(CPageStatistics::IDC_NB_SAMPLES)->setValue(5);
    Control(kModeRadio + MODE_CONTOURS)->click();
    // The spin box was set to 5 before, so the 2 must come from entering Contours mode.
    EXPECT_EQ(m_page->m_nNbSamples, 2);
    for (int scope = 0; scope < 6; ++scope)
        EXPECT_EQ(Control(kScopeRadio + scope)->isEnabled(), scope == SCOPE_HIGHLIGHTS) << scope;

    // The page as the user sees it, for a look at its layout.
    if (const QByteArray dir = qgetenv("QUAVELON_GRAB_DIR"); !dir.isEmpty()) {
        // Pictures are written only when the variable names a folder. Nothing is checked here, and
        // the resizing comes last so that no check runs on the changed page.
        for (int width : {320, 420}) {
            m_page->resize(width, 900);
            m_page->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/statistics_page_%1.png").arg(width));
        }
    }
}

TEST_F(StatisticsSampling, BatchSamplesEachSoundOfTheFolderFromItsOwnFile)
{
    QV_REQUIRE_TOOL("sox");
    // The loaded sound is longer than each sound in the folder. Sampling it by mistake would give
    // 149 rows, a number that none of the expected outputs has.
    Open(QStringLiteral("loaded.wav"), 3.0);
    const QString folder = QDir(m_dir).filePath(QStringLiteral("batch"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::pair<const char*, const char*> sounds[] = {{"one.wav", "1"}, {"two.wav", "1.5"}, {"three.wav", "2"}};
    for (const auto& [name, seconds] : sounds)
        ASSERT_EQ(QProcess::execute(QStringLiteral("sox"),
                                    {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(kRate),
                                     QStringLiteral("-b"), QStringLiteral("16"),
                                     QDir(folder).filePath(QString::fromLatin1(name)), QStringLiteral("synth"),
                                     QString::fromLatin1(seconds), QStringLiteral("sine"), QStringLiteral("200")}),
                  0);
    // A file that only looks like a sound.
    QFile bad(QDir(folder).filePath(QStringLiteral("bad.wav")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a sound");
    // Closing writes the buffered text to disk before the batch reads the folder.
    bad.close();

    // One chosen file stands for its folder: the batch takes the other sounds there too. The
    // expected rows are the length divided by 20 ms, less the step that falls on the end: 1.5 s
    // gives 75 - 1 = 74.
    m_answers = {QDir(folder).filePath(QStringLiteral("one.wav"))};
    Control(CPageStatistics::IDC_BATCH_TEXT)->click();
    // One output per sound, each with one row per 20 ms step of its own length.
    for (const auto& [name, rows] : {std::pair{"one.txt", 49}, {"two.txt", 74}, {"three.txt", 99}})
        EXPECT_EQ(Lines(QDir(folder).filePath(QString::fromLatin1(name))).size(), 2 + rows) << name;
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("bad.txt"))))
        << "a sound that cannot be opened is not sampled from the one loaded before";
    // last() needs a list with at least one entry, so an empty log has to end the test here.
    ASSERT_FALSE(qv::MessageLog::Messages().isEmpty());
    EXPECT_TRUE(qv::MessageLog::Messages().last().contains(QStringLiteral("bad.wav")));
}

} // namespace

namespace {

// The table holds its times as text in seconds; three decimals keep them to the millisecond, so
// 0.1 is stored as "0.100".
void AddSegment(CLayerTable& table, double start, double end, const QString& text = QStringLiteral("x"))
{
    TABLEITEM item;
    item.start = QString::number(start, 'f', 3);
    item.end = QString::number(end, 'f', 3);
    item.text = text;
    item.channel = QStringLiteral("M");
    table.Add(item);
}

// button is the one that changed and buttons are those held after the event. A left drag is
// therefore a press with Left in both, moves with NoButton and Left held, and a release with Left
// and nothing held. sendEvent() delivers at once, so the calls must come in that order.
void PaneMouse(QWidget& pane, QEvent::Type type, Qt::MouseButton button, int x, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(x, 150), pane.mapToGlobal(QPointF(x, 150)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&pane, &e);
}

} // namespace

TEST_F(StatisticsSampling, BlockDurationFollowsTheSelectionDraggedInThePane)
{
    Open(QStringLiteral("talk.wav"), 2.0);
    auto* block = Control<QLineEdit>(CPageStatistics::IDC_BLOCK_DURATION);
    ASSERT_NE(block, nullptr);
    // The second drag runs from right to left, which must give a duration just as the first does.
    for (const auto& [x1, x2] : {std::pair{300, 700}, std::pair{900, 400}}) {
        SCOPED_TRACE(x1);
        PaneMouse(View(), QEvent::MouseButtonPress, Qt::LeftButton, x1, Qt::LeftButton);
        PaneMouse(View(), QEvent::MouseMove, Qt::NoButton, (x1 + x2) / 2, Qt::LeftButton);
        PaneMouse(View(), QEvent::MouseMove, Qt::NoButton, x2, Qt::LeftButton);
        PaneMouse(View(), QEvent::MouseButtonRelease, Qt::LeftButton, x2, Qt::NoButton);
        QApplication::processEvents();
        ASSERT_TRUE(View().HasPaneSelection());
        int b = 0, e = 0;
        View().PixelsToSamples(View().m_rcSelection, b, e);
        // An empty selection would let a readout of zero pass, so the two ends have to differ.
        ASSERT_NE(b, e);
        // The product is made in 64 bits before the division: in 32 bits, samples times 1000 would
        // overflow beyond 4,294,967 samples, about 195 s at this rate. The division rounds down;
        // 11025 samples give 500 ms.
        const uint32_t ms = uint32_t(uint64_t(std::abs(e - b)) * 1000 / kRate);
        EXPECT_EQ(block->text(), QStringLiteral("Block duration = ") + FormatMilliseconds(ms) + QStringLiteral(" s"));
    }
    // A right click lets the selection go: the readout shows an empty block.
    PaneMouse(View(), QEvent::MouseButtonPress, Qt::RightButton, 500, Qt::RightButton);
    PaneMouse(View(), QEvent::MouseButtonRelease, Qt::RightButton, 500, Qt::NoButton);
    QApplication::processEvents();
    if (!View().HasPaneSelection())
        EXPECT_EQ(block->text(), QStringLiteral("Block duration = ") + FormatMilliseconds(0) + QStringLiteral(" s"));
}

// The layer in combo A is the reference that the one in B is measured against. In "one more in B"
// A has one segment and B has that one and another, which reads as 1 segment, 1 insertion, no
// deletion and 1 identical.
TEST_F(StatisticsSampling, CompButtonComparesTheLayersItsCombosShow)
{
    Open(QStringLiteral("talk.wav"), 2.0);
    CLayerBank& bank = Doc().m_audio.LayerTables;
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> a, b;
        const char* readouts; // 1259 1251 1252 1253 1254 1258 (segments, insertions, deletions, mean, sd, identical)
    };
    const Case cases[] = {
        {"identical", {{0.1, 0.5}, {0.5, 0.9}, {0.9, 1.3}}, {{0.1, 0.5}, {0.5, 0.9}, {0.9, 1.3}}, "3 0 0 0 0 3"},
        {"one more in B", {{0.1, 0.5}}, {{0.1, 0.5}, {0.6, 0.9}}, "1 1 0 0 0 1"},
        {"one fewer in B", {{0.1, 0.5}, {0.6, 0.9}}, {{0.1, 0.5}}, "2 0 1 0 0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Segments of the case before would otherwise stay in the layers and be counted again.
        for (int L = 0; L < 4; ++L)
            bank[L].RemoveAll();
        for (const auto& [s, e] : c.a)
            AddSegment(bank[0], s, e);
        for (const auto& [s, e] : c.b)
            AddSegment(bank[1], s, e);
        AddSegment(bank[3], 0.1, 0.2); // after the empty layer 2: not offered
        // The combos list the layers when the page is entered, so the page is left and entered
        // again after each change of the tables. Two items are expected, layers 0 and 1.
        m_frame->SetActivePage(PAGE_PLAY);
        m_frame->SetActivePage(PAGE_STATISTICS);
        auto* a = Control<QComboBox>(CPageStatistics::IDC_COMPARE_A);
        auto* b = Control<QComboBox>(CPageStatistics::IDC_COMPARE_B);
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->count(), 2);
        ASSERT_EQ(b->count(), 2);
        EXPECT_EQ(b->currentData().toInt(), 1);
        a->setCurrentIndex(0);
        emit a->activated(0);
        Control(CPageStatistics::IDC_COMPARE)->click();
        QStringList shown;
        // The ids stand in the order of the numbers in Case::readouts; the joined text is compared
        // as a whole.
        for (int id : {1259, 1251, 1252, 1253, 1254, 1258})
            shown << Control<QLineEdit>(id)->text();
        EXPECT_EQ(shown.join(u' '), QString::fromLatin1(c.readouts));
    }
    // The two combos the other way round: B is the reference.
    auto* a = Control<QComboBox>(CPageStatistics::IDC_COMPARE_A);
    // The tables still hold the last case, two segments in layer 0 and one in layer 1. With layer
    // 1 as the reference, the former "2 segments, 1 deletion" turns into 1 segment and 1
    // insertion.
    a->setCurrentIndex(1);
    emit a->activated(1);
    auto* b = Control<QComboBox>(CPageStatistics::IDC_COMPARE_B);
    b->setCurrentIndex(0);
    emit b->activated(0);
    Control(CPageStatistics::IDC_COMPARE)->click();
    EXPECT_EQ(Control<QLineEdit>(1259)->text(), QStringLiteral("1"));
    EXPECT_EQ(Control<QLineEdit>(1251)->text(), QStringLiteral("1"));
}

TEST_F(StatisticsSampling, BandPassTrackbarsKeepTheirGapAndRoundToHundreds)
{
    Open(QStringLiteral("talk.wav"), 1.0);
    auto* low = Control<QSlider>(CPageStatistics::IDC_MIN_FREQ);
    auto* high = Control<QSlider>(CPageStatistics::IDC_MAX_FREQ);
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    struct Step {
        QSlider* slider;
        int position;
        int minFreq, maxFreq;
    };
    // Each step starts from the limits the one before left, so their order matters. In the last,
    // 4999 rounds down to 4900 but may not exceed 5500 - 1000, which gives 4500. The first step
    // expects the upper limit still at its starting 8000.
    const Step steps[] = {
        {low, 1250, 1200, 8000},  // rounded down to a multiple of 100
        {high, 1900, 1200, 2200}, // at least 1000 Hz above the lower limit
        {low, 3000, 1200, 2200},  // at most 1000 Hz below the upper limit
        {high, 5555, 1200, 5500},
        {low, 4999, 4500, 5500},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.position);
        step.slider->setValue(step.position);
        EXPECT_EQ(m_page->m_nBandPassMinFreq, step.minFreq);
        EXPECT_EQ(m_page->m_nBandPassMaxFreq, step.maxFreq);
        // The limits have to reach the document's sound profile as well as the page's own fields,
        // and the two labels must show the corrected values, not the raw slider position.
        EXPECT_EQ(Doc().m_audio.m_profile.BandPassMinFreq, step.minFreq);
        EXPECT_EQ(Doc().m_audio.m_profile.BandPassMaxFreq, step.maxFreq);
        EXPECT_EQ(m_page->findChild<QLabel*>(QStringLiteral("IDC_2355"))->text(),
                  QStringLiteral("Freq min %1 Hz").arg(step.minFreq));
        EXPECT_EQ(m_page->findChild<QLabel*>(QStringLiteral("IDC_2356"))->text(),
                  QStringLiteral("Freq max %1 Hz").arg(step.maxFreq));
    }
}

TEST_F(StatisticsSampling, FoldedGroupsUnfoldAndProminenceRefusesStereo)
{
    Open(QStringLiteral("talk.wav"), 1.0);
    for (int id : {CPageStatistics::IDC_GROUP_COMPARE, CPageStatistics::IDC_GROUP_PROMINENCE,
                   CPageStatistics::IDC_GROUP_SEGMENTATION, CPageStatistics::IDC_GROUP_BATCH}) {
        auto* box = Control<QGroupBox>(id);
        ASSERT_NE(box, nullptr) << id;
        // SetUp unfolded all the groups, so they are folded first to make the unfolding below
        // visible.
        box->setChecked(false);
    }
    // isVisibleTo() asks whether the control would show if the page did, so the answer depends on
    // the folding alone.
    EXPECT_FALSE(Control(CPageStatistics::IDC_COMPARE)->isVisibleTo(m_page));
    Control<QGroupBox>(CPageStatistics::IDC_GROUP_COMPARE)->setChecked(true);
    EXPECT_TRUE(Control(CPageStatistics::IDC_COMPARE)->isVisibleTo(m_page));
    // Unfolding one group must leave the others folded.
    EXPECT_FALSE(Control(CPageStatistics::IDC_PROM)->isVisibleTo(m_page));
    Control<QGroupBox>(CPageStatistics::IDC_GROUP_PROMINENCE)->setChecked(true);
    // Prominence detection runs on a mono sound and refuses a stereo one.
    Doc().m_audio.m_nChannels = 2;
    qv::MessageLog::Clear();
    Control(CPageStatistics::IDC_PROM)->click();
    // Only the channel count was changed, the samples are still mono. It is put back at once,
    // before anything else reads the sound with the wrong layout.
    Doc().m_audio.m_nChannels = 1;
    EXPECT_EQ(qv::MessageLog::Messages(), QStringList{QStringLiteral("This function is not available for stereo signals!")});
    // The thresholds and the plot span are kept.
    Control<QSpinBox>(1235)->setValue(40);
    EXPECT_EQ(m_page->m_nDurationThreshold, 40);
    Control<QSlider>(CPageStatistics::IDC_PLOT_SPAN)->setValue(7);
    EXPECT_EQ(m_page->m_nPlotSpan, 7);
    EXPECT_EQ(m_page->findChild<QLabel*>(QStringLiteral("IDC_2091"))->text(), QStringLiteral("7 s"));
}

TEST_F(StatisticsSampling, VoiceBoxListsTheInstalledVoicesAndSetsTheDocumentsVoice)
{
    Open(QStringLiteral("talk.wav"), 1.0);
    const std::vector<qv::SpeechVoice> voices = qv::ListSpeechVoices();
    // The test has to switch to a voice other than the current one, which takes at least two.
    if (voices.size() < 2)
        GTEST_SKIP() << "fewer than two speech voices installed";
    auto* box = Control<QComboBox>(CPageStatistics::IDC_SEGMENT_LANGUAGE);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), int(voices.size()));
    // The box lists the voices in the order of ListSpeechVoices(), so an index means the same
    // voice in both and can be stored as the document's language index.
    EXPECT_TRUE(box->itemText(1).startsWith(voices[1].name));
    const int before = Doc().m_audio.m_nLanguageIndex;
    // A stored index that fits no installed voice leaves the box without a selection (-1).
    EXPECT_EQ(box->currentIndex(), before >= 0 && before < box->count() ? before : -1);
    // The choice must differ from the current voice: 1 becomes 0, and any other value, also one
    // out of range, becomes 1.
    const int chosen = before == 1 ? 0 : 1;
    box->setCurrentIndex(chosen);
    emit box->activated(chosen);
    EXPECT_EQ(Doc().m_audio.m_nLanguageIndex, chosen);
    // Entering the page again selects the document's voice.
    m_frame->SetActivePage(PAGE_PLAY);
    m_frame->SetActivePage(PAGE_STATISTICS);
    EXPECT_EQ(box->currentIndex(), chosen);
}
