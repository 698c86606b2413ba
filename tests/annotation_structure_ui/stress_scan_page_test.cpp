// The Statistics page's stress-group controls and prominence buttons, driven through their
// controls: the scan replaces only its own highlights, the grammar report and grammar file, and
// "Prom" with "Erase" through the prominence link.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "annotation/stress_group_scan.h"
#include "annotation/ui/page_annotation.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/alignment_sound_link.h"
#include "app/ui/links/stress_group_link.h"
#include "app/ui/page_index.h"
#include "layers/ui/page_table.h"
#include "platform/message_box.h"
#include "search/ui/table_search_pages.h"
#include "statistics/ui/page_statistics.h"
#include "tests/display_ui/pane_fixture.h"

namespace {

CLayerTable Layer(std::initializer_list<std::pair<const char*, double>> items, double start, int layer)
{
    CLayerTable t;
    for (const auto& [text, end] : items) {
        TABLEITEM i;
        i.text = QString::fromUtf8(text);
        i.start = QString::asprintf("%.3f", start);
        i.end = QString::asprintf("%.3f", end);
        i.layer = layer;
        t.Add(i);
        start = end;
    }
    return t;
}

QStringList Names(const std::vector<HIGHLIGHT>& hl)
{
    QStringList out;
    for (const HIGHLIGHT& h : hl)
        out << h.Name;
    return out;
}

class StressScanPageTest : public PaneTest {
public:
    void SetUp() override
    {
        PaneTest::SetUp();
        if (HasFatalFailure())
            return;
        LoadSamples(testkit::Silence(1.5, 10000), 10000);
        ASSERT_TRUE(m_frame->SetActivePage(PAGE_STATISTICS));
        m_page = m_frame->GetPageAs<CPageStatistics>(PAGE_STATISTICS);
        ASSERT_NE(m_page, nullptr);
        // The stress and prominence groups unfolded (a folded group's controls are disabled).
        for (int id : {int(CPageStatistics::IDC_GROUP_STRESS), int(CPageStatistics::IDC_GROUP_PROMINENCE)}) {
            auto* group = m_page->findChild<QGroupBox*>(QStringLiteral("IDC_%1").arg(id));
            ASSERT_NE(group, nullptr);
            group->setChecked(true);
        }
        qv::MessageLog::Clear();
        qv::MessageLog::StartRecording();
        // No lexicon and no grammar file: their dialogs are cancelled.
        CQuavelonDoc::SetFileDialogChooser([this](const DocFileDialogRequest&) {
            ++m_dialogs;
            return m_answer;
        });
        CAudioBuffer& a = Doc().m_audio;
        a.LayerTables[0] = Layer({{"_", 0.1},
                                  {"l", 0.15},
                                  {"ə", 0.2},
                                  {"ʃ", 0.3},
                                  {"a1", 0.5},
                                  {"m", 0.6},
                                  {"a", 0.8},
                                  {"ʒ", 0.9}},
                                 0.0, 0);
        a.LayerTables[1] =
            Layer({{"_", 0.1}, {"le", 0.2}, {"chat", 0.5}, {"mange", 0.9}, {"_", 1.3}}, 0.0, 1);
        a.LayerTables[2] = Layer({{"_", 0.1}, {"DET", 0.2}, {"NOM", 0.5}, {"VER", 0.9}, {"_", 1.3}}, 0.0, 2);
        m_page->m_nApiLayer = 0;
        m_page->m_nWordLayer = 1;
        m_page->m_nCategoryLayer = 2;
    }
    void TearDown() override
    {
        CQuavelonDoc::SetFileDialogChooser({});
        qv::MessageLog::StopRecording();
        PaneTest::TearDown();
    }
    template <class W> W* Named(const QString& name)
    {
        auto* w = m_page->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    CPageStatistics* m_page = nullptr;
    int m_dialogs = 0;
    QString m_answer;
};

} // namespace

TEST_F(StressScanPageTest, ScanReplacesOnlyItsOwnHighlights)
{
    IStressGroupLink* link = Link<IStressGroupLink>();
    ASSERT_NE(link, nullptr);
    link->StressScanSettings() = STRESSSCANSETTINGS{};
    auto* autoPS = Named<QCheckBox>(QStringLiteral("stressAutoPS"));
    ASSERT_TRUE(autoPS->isChecked());
    autoPS->click(); // highlights instead of contours
    EXPECT_EQ(link->StressScanSettings().AutoProsodicStructure, 0);

    HIGHLIGHT user;
    user.Name = QStringLiteral("LIMIT");
    user.StartIndex = 0;
    user.EndIndex = 14000;
    Doc().m_audio.m_highlights = {user};
    Doc().m_audio.m_contours.clear();

    Named<QPushButton>(QStringLiteral("stressScan"))->click();
    EXPECT_EQ(Names(Doc().m_audio.m_highlights), (QStringList{"LIMIT", "NOM", "250"}));
    EXPECT_EQ(Layers().m_layerShortNames[0], u"IPA");
    EXPECT_EQ(Layers().m_layerShortNames[1], u"WOR");
    EXPECT_EQ(Layers().m_layerShortNames[2], u"CAT");
    // A second scan gives the same highlights, and the user's stays.
    Named<QPushButton>(QStringLiteral("stressScan"))->click();
    EXPECT_EQ(Names(Doc().m_audio.m_highlights), (QStringList{"LIMIT", "NOM", "250"}));
    // A cancelled lexicon or grammar dialog is not shown again at the next scan.
    EXPECT_LE(m_dialogs, 2);
}

TEST_F(StressScanPageTest, ScanMakesContoursWhenAutoStructureIsOn)
{
    IStressGroupLink* link = Link<IStressGroupLink>();
    ASSERT_NE(link, nullptr);
    link->StressScanSettings() = STRESSSCANSETTINGS{};
    ASSERT_NE(m_frame->GetPage(PAGE_ANNOTATION), nullptr);
    SEGMENTITEM old;
    old.Type = SEGMENT_CONTOUR0;
    old.StartSampleIndex = 100;
    old.EndSampleIndex = 200;
    Doc().m_audio.m_contours = {old};
    Named<QPushButton>(QStringLiteral("stressScan"))->click();
    // Silence has no Fo: only the stress before the pause becomes a contour, as a terminal one.
    ASSERT_EQ(Doc().m_audio.m_contours.size(), 1u);
    EXPECT_EQ(Doc().m_audio.m_contours[0].StartSampleIndex, 6000);
    EXPECT_EQ(Doc().m_audio.m_contours[0].EndSampleIndex, 8000);
    // One undo step back to the user's contours.
    ASSERT_EQ(Doc().m_audio.m_contourUndo.size(), 1u);
    EXPECT_EQ(Doc().m_audio.m_contourUndo[0].StartSampleIndex, 100);
}

// A scan in the automatic mode ends the contour the user was drawing on the Annotation page (no
// edit mode is left on, the user's undo copy stays) and lets the next alignment save keep the
// sound file, through the Tables page's link.
TEST_F(StressScanPageTest, AutoStructureScanEndsTheDrawingAndKeepsTheSoundFile)
{
    IStressGroupLink* link = Link<IStressGroupLink>();
    ASSERT_NE(link, nullptr);
    link->StressScanSettings() = STRESSSCANSETTINGS{};
    ASSERT_NE(m_frame->GetPage(PAGE_TABLE), nullptr);
    auto* annotation = m_frame->GetPageAs<CPageAnnotation>(PAGE_ANNOTATION);
    ASSERT_NE(annotation, nullptr);
    IAlignmentSoundLink* sound = Link<IAlignmentSoundLink>();
    ASSERT_NE(sound, nullptr);
    sound->SetKeepSoundFile(0);
    auto* create = annotation->findChild<QAbstractButton*>(
        QStringLiteral("IDC_%1").arg(int(CPageAnnotation::IDC_CREATE)));
    ASSERT_NE(create, nullptr);
    create->click();
    ASSERT_EQ(annotation->m_nEditMode, 1);
    Doc().m_audio.m_contours.clear();
    SEGMENTITEM earlier;
    earlier.StartSampleIndex = 10;
    earlier.EndSampleIndex = 20;
    Doc().m_audio.m_contourUndo = {earlier};

    Named<QPushButton>(QStringLiteral("stressScan"))->click();
    EXPECT_EQ(annotation->m_nEditMode, 0);
    EXPECT_FALSE(create->isChecked());
    EXPECT_EQ(sound->KeepSoundFile(), 1);
    // The scan's contour replaced an empty list: one undo step gives that empty list back.
    ASSERT_EQ(Doc().m_audio.m_contours.size(), 1u);
    EXPECT_TRUE(Doc().m_audio.m_contourUndo.empty());

    // In the highlight mode the flag is left alone.
    sound->SetKeepSoundFile(0);
    link->StressScanSettings().AutoProsodicStructure = 0;
    Named<QPushButton>(QStringLiteral("stressScan"))->click();
    EXPECT_EQ(sound->KeepSoundFile(), 0);
}

TEST_F(StressScanPageTest, GrammarReportAndGrammarFile)
{
    IStressGroupLink* link = Link<IStressGroupLink>();
    ASSERT_NE(link, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Stress digits on the vowels of "chat" and "mange".
    CAudioBuffer& a = Doc().m_audio;
    a.LayerTables[0][6].text = QStringLiteral("a1");
    const QString report = dir.filePath(QStringLiteral("groups.txt"));
    const QString grammar = dir.filePath(QStringLiteral("new.gra"));
    int asked = 0;
    CQuavelonDoc::SetFileDialogChooser([&](const DocFileDialogRequest&) {
        ++asked;
        return asked == 1 ? report : asked == 2 ? grammar : QString();
    });
    link->ExportStressGroupsAndGrammar(0, 1, 2);
    QFile r(report);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(r.readAll());
    EXPECT_TRUE(text.endsWith(QStringLiteral("0.100 0.500 1\r\n0.500 0.900 1\r\n"))) << text.toStdString();
    QFile g(grammar);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), QByteArray("/DETNOM/\r\n/VER/\r\n"));

    // Matching with that grammar: "chat" may be a verb or a noun; the grammar settles it.
    a.LayerTables[2][2].text = QStringLiteral("VER");
    link->MatchStressGroupsToGrammar(0, 1, 2);
    // Without a lexicon every word is a noun, "le" included: no pattern matches, nothing changes.
    EXPECT_EQ(a.LayerTables[2][2].text, u"VER");
}

TEST_F(StressScanPageTest, PromAndEraseThroughTheLink)
{
    auto* prom = m_page->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(CPageStatistics::IDC_PROM));
    auto* erase =
        m_page->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(CPageStatistics::IDC_PROM_ERASE));
    auto* syll = m_page->findChild<QLineEdit*>(QStringLiteral("IDC_1245"));
    ASSERT_TRUE(prom && erase && syll);
    HIGHLIGHT user;
    user.Name = QStringLiteral("Mine");
    Doc().m_audio.m_highlights = {user};
    prom->click();
    EXPECT_FALSE(qv::MessageLog::Messages().join(u' ').contains(u"not available yet"));
    EXPECT_EQ(syll->text(), u"0"); // silence: no syllable
    erase->click();
    EXPECT_EQ(syll->text(), u"0") << "Erase writes 0 into the prominence counts";
    EXPECT_EQ(Names(Doc().m_audio.m_highlights), (QStringList{"Mine"}));
}

TEST_F(StressScanPageTest, UndoRestoresTheLayersOfTheLastPageChangeAndSaveSgIsKept)
{
    // Leaving and entering the page takes the snapshot of the fixture's layers.
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_ANNOTATION));
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_STATISTICS));
    // The snapshot holds the layers the pane shows (here the first).
    CAudioBuffer& a = Doc().m_audio;
    a.LayerTables[0][4].text = QStringLiteral("o1");
    a.LayerTables[0].RemoveAt(7);
    auto* undo = Named<QPushButton>(QStringLiteral("stressUndo"));
    ASSERT_NE(undo, nullptr);
    undo->click();
    ASSERT_EQ(a.LayerTables[0].GetSize(), 8);
    EXPECT_EQ(a.LayerTables[0][4].text, u"a1");
    EXPECT_EQ(a.LayerTables[0][7].text, u"ʒ");

    IStressGroupLink* link = Link<IStressGroupLink>();
    ASSERT_NE(link, nullptr);
    link->StressScanSettings() = STRESSSCANSETTINGS{};
    auto* save = Named<QCheckBox>(QStringLiteral("stressSaveGroups"));
    ASSERT_NE(save, nullptr);
    save->click();
    EXPECT_EQ(link->StressScanSettings().SaveStressGroups, 1);
    save->click();
    EXPECT_EQ(link->StressScanSettings().SaveStressGroups, 0);
}

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class StressGrammarTest : public StressScanPageTest {
public:
    void SetUp() override
    {
        StressScanPageTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_dir.isValid());
        auto* tables = m_frame->GetPageAs<CPageTable>(PAGE_TABLE);
        ASSERT_NE(tables, nullptr);
        tables->EnsureCreated();
        m_lexicon = qobject_cast<CPageTableDico*>(tables->InnerPage(CPageTable::LEXICON_PAGE));
        ASSERT_NE(m_lexicon, nullptr);
        // Lexicon dialogs are cancelled; grammar dialogs answered from m_open and m_save.
        CQuavelonDoc::SetFileDialogChooser([this](const DocFileDialogRequest& r) {
            if (r.defaultExtension != u"gra")
                return QString();
            ++(r.save ? m_saveDialogs : m_openDialogs);
            return r.save ? m_save : m_open;
        });
    }
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QPushButton* LexiconButton(const char* name)
    {
        auto* b = m_lexicon->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }

    QTemporaryDir m_dir;
    CPageTableDico* m_lexicon = nullptr;
    QString m_open, m_save;
    int m_openDialogs = 0, m_saveDialogs = 0;
};

TEST_F(StressGrammarTest, TheLexiconPagesGrammarIsTheOneTheScansUseAndSave)
{
    // The Lexicon page loads a grammar file ("Grammar").
    m_open = Path("mine.gra");
    Write(m_open, "/ADV/\r\n");
    LexiconButton("GrammarLoad")->click();
    EXPECT_EQ(m_lexicon->GrammarText(), QStringLiteral("/ADV/\n"));
    EXPECT_EQ(m_openDialogs, 1);

    // The scan takes that grammar: it asks for no grammar file of its own.
    qv::MessageLog::Clear();
    Named<QPushButton>(QStringLiteral("stressScan"))->click();
    EXPECT_EQ(m_openDialogs, 1);
    EXPECT_FALSE(qv::MessageLog::Messages().join(u'\n').contains(u"Default grammar file not found!"));

    // Ctrl with the Statistics page's "Grammar": the grammar built from the layers replaces the one
    // the Lexicon page holds, and is saved.
    Doc().m_audio.LayerTables[0][6].text = QStringLiteral("a1");
    m_save = Path("built.gra");
    Link<IStressGroupLink>()->ExportStressGroupsAndGrammar(0, 1, 2);
    EXPECT_EQ(FileBytes(m_save), QByteArray("/DETNOM/\r\n/VER/\r\n"));
    EXPECT_EQ(m_lexicon->GrammarText(), QStringLiteral("/DETNOM/\n/VER/\n"));

    // The Lexicon page's "Save grammar" writes that same grammar.
    m_save = Path("again.gra");
    LexiconButton("GrammarSave")->click();
    EXPECT_EQ(FileBytes(m_save), QByteArray("/DETNOM/\r\n/VER/\r\n"));
}

TEST_F(StressGrammarTest, SavingWithoutAGrammarWritesNothing)
{
    // No grammar held: "Save grammar" says so and leaves the file the user would have chosen alone.
    m_save = Path("keep.gra");
    Write(m_save, "/DETNOM/\r\n");
    qv::MessageLog::Clear();
    LexiconButton("GrammarSave")->click();
    EXPECT_EQ(FileBytes(m_save), QByteArray("/DETNOM/\r\n"));
    EXPECT_EQ(m_saveDialogs, 0);
    ASSERT_EQ(qv::MessageLog::Messages().size(), 1);
    EXPECT_TRUE(qv::MessageLog::Messages().front().startsWith(u"There is no grammar to save"));

    // A build from layers without a stress digit gives no pattern: the grammar held stays.
    m_open = Path("keep.gra");
    LexiconButton("GrammarLoad")->click();
    ASSERT_EQ(m_lexicon->GrammarText(), QStringLiteral("/DETNOM/\n"));
    for (int i = 0; i < Doc().m_audio.LayerTables[0].GetSize(); ++i)
        Doc().m_audio.LayerTables[0][i].text.remove(QRegularExpression(QStringLiteral("[123]")));
    m_save = Path("empty.gra");
    Link<IStressGroupLink>()->ExportStressGroupsAndGrammar(0, 1, 2);
    EXPECT_EQ(m_lexicon->GrammarText(), QStringLiteral("/DETNOM/\n"));
    EXPECT_FALSE(QFileInfo::exists(m_save));
}

TEST_F(StressScanPageTest, PromTakesTheVowelsOfAPhoneLayer)
{
    // Nine voiced syllables of 150 ms (the fifth 300 ms and louder) between 250 ms silences, and a
    // phone layer ("pho") with a vowel over each syllable.
    constexpr int rate = 22050;
    std::vector<int16_t> samples = testkit::Silence(0.3, rate);
    std::vector<std::pair<const char*, double>> phones;
    double t = 0.3;
    phones.push_back({"_", t});
    for (int k = 0; k < 9; ++k) {
        const double d = k == 4 ? 0.3 : 0.15;
        const std::vector<int16_t> tone = testkit::HarmonicComplex(150, d, rate, 1, 8, k == 4 ? 16000.0 : 4000.0);
        samples.insert(samples.end(), tone.begin(), tone.end());
        const std::vector<int16_t> gap = testkit::Silence(0.25, rate);
        samples.insert(samples.end(), gap.begin(), gap.end());
        phones.push_back({"a", t + d});
        phones.push_back({"_", t + d + 0.25});
        t += d + 0.25;
    }
    LoadSamples(samples, rate, "syllables.wav");
    CLayerTable pho;
    double start = 0;
    std::vector<uint32_t> vowelStarts;
    for (const auto& [text, end] : phones) {
        TABLEITEM i;
        i.text = QString::fromUtf8(text);
        i.start = QString::asprintf("%.3f", start);
        i.end = QString::asprintf("%.3f", end);
        i.layer = 3;
        pho.Add(i);
        if (std::string(text) == "a")
            vowelStarts.push_back(uint32_t(std::lround(start * 1000)) * rate / 1000);
        start = end;
    }
    Doc().m_audio.LayerTables[3] = pho;
    Layers().m_layerShortNames[3] = QStringLiteral("pho");
    Doc().m_audio.m_highlights.clear();

    auto* syll = m_page->findChild<QCheckBox*>(QStringLiteral("IDC_%1").arg(CPageStatistics::IDC_PROM_SYLL));
    auto* prom = m_page->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(CPageStatistics::IDC_PROM));
    ASSERT_TRUE(syll && prom);
    if (!syll->isChecked())
        syll->click();
    prom->click();
    int vowels = 0;
    for (const HIGHLIGHT& h : Doc().m_audio.m_highlights) {
        if (h.Name != u"Vowel")
            continue;
        ++vowels;
        // Each vowel highlight is the span of its vowel phone.
        EXPECT_TRUE(std::find(vowelStarts.begin(), vowelStarts.end(), uint32_t(h.StartIndex)) != vowelStarts.end())
            << "a vowel highlight at " << h.StartIndex << " does not start with a vowel phone";
    }
    EXPECT_GT(vowels, 0);
}
