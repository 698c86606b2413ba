// The Statistics page's sampling on a real main frame: the text output of the current sound, Escape
// in the middle of sampling, the batch over a folder, the layer combos and the mode radios.
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "app/ui/page_index.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "statistics/measurement_sampling.h"
#include "statistics/ui/page_statistics.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/peer_tools.h"
#include "tests/common/signal_kit.h"

namespace {

constexpr int kRate = 22050;
constexpr int kScopeRadio = CPageStatistics::IDC_SCOPE_BLOCK; // + the scope
constexpr int kModeRadio = CPageStatistics::IDC_MODE_MARKERS; // + the mode

class StatisticsSampling : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1400, 900));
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
    void Open(const QString& name, double seconds)
    {
        m_sound = QDir(m_dir).filePath(name);
        std::vector<int16_t> samples = testkit::Silence(0.2, kRate);
        const auto vowel = testkit::Vowel(200.0, {{700, 80}, {1200, 90}, {2600, 120}}, seconds - 0.2, kRate);
        samples.insert(samples.end(), vowel.begin(), vowel.end());
        ASSERT_TRUE(testkit::WriteWave16(m_sound.toStdString(), samples, kRate, 1));
        QString path = m_sound;
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        m_frame->SetActivePage(PAGE_PLAY);
        m_frame->SetActivePage(PAGE_STATISTICS);
        qv::MessageLog::Clear();
    }
    template <class W = QAbstractButton> W* Control(int id)
    {
        return m_page->findChild<W*>(QStringLiteral("IDC_%1").arg(id));
    }
    QString CountText() { return Control<QLineEdit>(CPageStatistics::IDC_SAMPLE_COUNT)->text(); }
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

TEST_F(StatisticsSampling, TimeSamplingToATextFileReadsTheVoicedFo)
{
    Open(QStringLiteral("talk.wav"), 1.0);
    const QString out = QDir(m_dir).filePath(QStringLiteral("talk.txt"));
    m_answers = {out};
    Control(CPageStatistics::IDC_FILE_TEXT)->click();
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].initialName, QDir(m_dir).filePath(QStringLiteral("talk.txt")));
    const QStringList lines = Lines(out);
    // Banner, header and one line per 20 ms step before the end (k = 1 .. 49).
    ASSERT_EQ(lines.size(), 2 + 49);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Quavelux  ")));
    int voiced = 0;
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(u'\t');
        ASSERT_EQ(fields.size(), 12) << "eleven fields, each followed by a tab";
        EXPECT_EQ(fields[3], QStringLiteral("Buffer"));
        const int sample = fields[1].toInt();
        if (sample > int(0.3 * kRate) && sample < int(0.9 * kRate)) {
            EXPECT_NEAR(fields[5].toInt(), 200, 10) << sample;
            ++voiced;
        }
    }
    EXPECT_GT(voiced, 25);
    EXPECT_EQ(CountText(), QStringLiteral("49 samples"));
}

TEST_F(StatisticsSampling, EscapeWritesTheRowsMadeSoFarAndRestoresTheShownRange)
{
    Open(QStringLiteral("long.wav"), 20.0);
    m_page->findChild<QSpinBox*>(QStringLiteral("samplingPeriod"))->setValue(5);
    Layers().SetShownWidth(kRate / 2);
    Layers().ScrollToSample(kRate);
    const uint32_t first = Layers().m_nFirstSample, width = Layers().m_nShownWidth;
    // The user presses Escape once the sampler has moved on to its second screen.
    QObject::connect(Control<QLineEdit>(CPageStatistics::IDC_SAMPLE_COUNT), &QLineEdit::textChanged,
                     [](const QString& text) {
                         if (text != QStringLiteral("0 samples") && qv::LongOperation::IsRunning())
                             qv::LongOperation::RequestCancel();
                     });
    const QString out = QDir(m_dir).filePath(QStringLiteral("long.txt"));
    m_answers = {out};
    Control(CPageStatistics::IDC_FILE_TEXT)->click();
    EXPECT_EQ(Layers().m_nFirstSample, first);
    EXPECT_EQ(Layers().m_nShownWidth, width);
    const int rows = int(Lines(out).size()) - 2;
    EXPECT_GT(rows, 0) << "the rows made before Escape are written";
    EXPECT_LT(rows, 3999) << "the whole sound was not sampled";
}

TEST_F(StatisticsSampling, AnOutputThatCannotBeCreatedIsReportedBeforeSampling)
{
    Open(QStringLiteral("talk.wav"), 1.0);
    m_answers = {QDir(m_dir).filePath(QStringLiteral("missing/talk.txt"))};
    Control(CPageStatistics::IDC_FILE_TEXT)->click();
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(qv::MessageLog::Messages()[0].contains(QStringLiteral("cannot be created")));
    EXPECT_EQ(CountText(), QStringLiteral("0")) << "nothing was sampled";
}

TEST_F(StatisticsSampling, LayerCombosTakeTheLayerTheyShowAndAHiddenScopeLayerIsRefused)
{
    Open(QStringLiteral("talk.wav"), 1.0);
    Layers().Layer(1).View = 0;
    m_frame->SetActivePage(PAGE_PLAY);
    m_frame->SetActivePage(PAGE_STATISTICS);
    for (int id : {CPageStatistics::IDC_SCOPE_LAYER, CPageStatistics::IDC_API_LAYER,
                   CPageStatistics::IDC_WORD_LAYER, CPageStatistics::IDC_CATEGORY_LAYER}) {
        auto* combo = Control<QComboBox>(id);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->itemText(1), Layers().m_layerShortNames[2]) << "layer 1 is not viewed";
        combo->setCurrentIndex(1);
        emit combo->activated(1);
    }
    EXPECT_EQ(m_page->m_nScopeLayer, 2);
    EXPECT_EQ(m_page->m_nApiLayer, 2);
    EXPECT_EQ(m_page->m_nWordLayer, 2);
    EXPECT_EQ(m_page->m_nCategoryLayer, 2);

    // Layer 20 is viewed but shown in none of the rows: the layer scope refuses it.
    auto* combo = Control<QComboBox>(CPageStatistics::IDC_SCOPE_LAYER);
    combo->setCurrentIndex(combo->findData(20));
    emit combo->activated(combo->currentIndex());
    ASSERT_EQ(m_page->m_nScopeLayer, 20);
    ASSERT_LT(Layers().FindLayerRow(20), 0);
    Control(kScopeRadio + SCOPE_LAYER)->click();
    const uint32_t first = Layers().m_nFirstSample, width = Layers().m_nShownWidth;
    for (int mode : {MODE_MARKERS, MODE_TIME}) {
        Control(kModeRadio + mode)->click();
        qv::MessageLog::Clear();
        const QString out = QDir(m_dir).filePath(QStringLiteral("layer%1.txt").arg(mode));
        m_answers = {out};
        Control(CPageStatistics::IDC_FILE_TEXT)->click();
        EXPECT_EQ(qv::MessageLog::Messages(), QStringList{LayerNotShownMessage()}) << mode;
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_EQ(Layers().m_nFirstSample, first);
        EXPECT_EQ(Layers().m_nShownWidth, width);
    }
}

TEST_F(StatisticsSampling, ModeRadiosMoveTheScopeToOneTheModeTakes)
{
    Open(QStringLiteral("talk.wav"), 1.0);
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
        Control(kModeRadio + MODE_TIME)->click();
        Control(kScopeRadio + c.scopeBefore)->click();
        Control(kModeRadio + c.mode)->click();
        EXPECT_EQ(m_page->m_nScope, c.scopeAfter) << c.mode << " " << c.scopeBefore;
        EXPECT_TRUE(Control(kScopeRadio + c.scopeAfter)->isChecked());
    }
    // Contours: two points per highlight, and only the Highlights radio can be chosen.
    Control<QSpinBox>(CPageStatistics::IDC_NB_SAMPLES)->setValue(5);
    Control(kModeRadio + MODE_CONTOURS)->click();
    EXPECT_EQ(m_page->m_nNbSamples, 2);
    for (int scope = 0; scope < 6; ++scope)
        EXPECT_EQ(Control(kScopeRadio + scope)->isEnabled(), scope == SCOPE_HIGHLIGHTS) << scope;

    // The page as the user sees it, for a look at its layout.
    if (const QByteArray dir = qgetenv("QUAVELON_GRAB_DIR"); !dir.isEmpty()) {
        for (int width : {320, 420}) {
            m_page->resize(width, 900);
            m_page->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/statistics_page_%1.png").arg(width));
        }
    }
}

TEST_F(StatisticsSampling, BatchSamplesEachSoundOfTheFolderFromItsOwnFile)
{
    QV_REQUIRE_TOOL("sox");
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
    bad.close();

    m_answers = {QDir(folder).filePath(QStringLiteral("one.wav"))};
    Control(CPageStatistics::IDC_BATCH_TEXT)->click();
    // One output per sound, each with one row per 20 ms step of its own length.
    for (const auto& [name, rows] : {std::pair{"one.txt", 49}, {"two.txt", 74}, {"three.txt", 99}})
        EXPECT_EQ(Lines(QDir(folder).filePath(QString::fromLatin1(name))).size(), 2 + rows) << name;
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("bad.txt"))))
        << "a sound that cannot be opened is not sampled from the one loaded before";
    ASSERT_FALSE(qv::MessageLog::Messages().isEmpty());
    EXPECT_TRUE(qv::MessageLog::Messages().last().contains(QStringLiteral("bad.wav")));
}

} // namespace
