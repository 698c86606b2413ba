// The profile writer: the fixed table, what is written at close, and a restart reading it back.
#include "tests/app_ui/doc_fixture.h"

#include <QPushButton>
#include <QSet>

#include "app/ui/active_panes.h"
#include "app/ui/profile_writer.h"
#include "app/ui/wave_view.h"
#include "audio_io/ui/page_play.h"
#include "datafiles/ui/page_transfer.h"
#include "platform/profile.h"

TEST(ProfileTable, HoldsTheFixedKeysAndTheSevenLayerKeys)
{
    int fixed = 0;
    int perLayer = 0;
    QSet<QString> sections;
    for (const ProfileKeyEntry& e : CProfileWriter::Table()) {
        (e.perLayer ? perLayer : fixed)++;
        sections.insert(e.section);
    }
    // 332 keys of the settings file, the Align section's two keys of the outside tools (the
    // recogniser command and the scripts folder of the Tools dialog) and the layer pane's
    // "BlockThreshold" (the label editor's slider).
    EXPECT_EQ(fixed, 335);
    EXPECT_EQ(perLayer, 7);
    EXPECT_EQ(sections.size(), 26);
    EXPECT_EQ(CProfileWriter::Table().front().key, QStringLiteral("WaveOn"));
    EXPECT_EQ(CProfileWriter::Table().back().key, QStringLiteral("FreqSamplingEEG"));
}

TEST(ProfileTable, NothingIsWrittenWithoutAShownDocument)
{
    qv::Profile::Remove(QStringLiteral("Screen"), QStringLiteral("Minute"));
    EXPECT_FALSE(CProfileWriter::WriteAll(ProfileSources{}));
    EXPECT_EQ(CProfileWriter::LastWrittenCount(), 0);
    EXPECT_FALSE(qv::Profile::Contains(QStringLiteral("Screen"), QStringLiteral("Minute")));
}

TEST_F(DocTest, WrittenSettingsAreReadBackByANewDocument)
{
    ASSERT_EQ(GetActiveQuavelonDoc(), &Doc());
    Doc().m_bClockTime = 1;
    Doc().m_nSignalOffset = 411;
    Doc().m_strElectrode = QStringLiteral("Cz");
    Layers().m_bSaveRefresh = 1;
    Layers().m_bRefresh = 0;
    Layers().m_tagNames[95] = QStringLiteral("last tag");
    auto* transfer = m_frame->GetPageAs<CPageTransfer>(PAGE_TRANSFER);
    transfer->m_bTextMode = 3;
    auto* play = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY);
    play->m_nNavigation = 2;
    m_frame->setGeometry(100, 50, 1000, 800);

    ASSERT_TRUE(WriteAllProfileKeys());
    EXPECT_GT(CProfileWriter::LastWrittenCount(), 96);

    const auto get = [](const char* s, const char* k) {
        return qv::Profile::GetInt(QString::fromLatin1(s), QString::fromLatin1(k), -12345);
    };
    EXPECT_EQ(get("Screen", "Minute"), 1);
    EXPECT_EQ(get("Transfer", "OffsetSubglottal"), 411);
    EXPECT_EQ(get("Transfer", "TextMode"), 3);
    EXPECT_EQ(get("Play", "Navigation"), 2);
    // "Refresh" and "SaveRefresh" both take the saved setting, which becomes the live one too.
    EXPECT_EQ(get("Screen", "Refresh"), 1);
    EXPECT_EQ(get("Screen", "SaveRefresh"), 1);
    EXPECT_EQ(Layers().m_bRefresh, 1);
    EXPECT_EQ(get("Screen", "ScreenLeft"), m_frame->geometry().left());
    EXPECT_EQ(get("Screen", "ScreenRight"), m_frame->geometry().left() + m_frame->geometry().width());
    EXPECT_EQ(get("Screen", "ScreenTop"), m_frame->geometry().top());
    EXPECT_EQ(get("Screen", "ScreenBottom"), m_frame->geometry().top() + m_frame->geometry().height());
    EXPECT_EQ(qv::Profile::GetString(QStringLiteral("Layer"), QStringLiteral("TagName96")),
              QStringLiteral("last tag"));
    EXPECT_TRUE(qv::Profile::Contains(QStringLiteral("Layer"), QStringLiteral("TagName1")));
    EXPECT_FALSE(qv::Profile::Contains(QStringLiteral("Layer"), QStringLiteral("TagName97")));
    EXPECT_EQ(qv::Profile::GetString(QStringLiteral("EEG"), QStringLiteral("Electrode")),
              QStringLiteral("Cz"));

    // A restart: a new document reads what was written.
    qv::Profile::Sync();
    CQuavelonDoc fresh;
    ASSERT_TRUE(fresh.OnNewDocument());
    EXPECT_EQ(fresh.m_bClockTime, 1);
    EXPECT_EQ(fresh.m_nSignalOffset, 411);
    EXPECT_EQ(fresh.m_strElectrode, QStringLiteral("Cz"));
    qv::Profile::WriteInt(QStringLiteral("Screen"), QStringLiteral("Minute"), 0);
}

// The layer pane's settings go back at exit as the pane holds them: the lock switches, the boundary
// tolerance, the lower pane's adjust and the symbol workbook as read at start, and the scale buttons
// as the user left them.
TEST_F(DocTest, LayerPaneSettingsAreWrittenAtExit)
{
    const QString screen = QStringLiteral("Screen");
    const QString symbols = QStringLiteral("/data/necte symbols.xlsx");
    qv::Profile::WriteInt(screen, QStringLiteral("Lock"), 0);
    qv::Profile::WriteInt(screen, QStringLiteral("LockText"), 1);
    qv::Profile::WriteInt(screen, QStringLiteral("DeltaLock"), 17);
    qv::Profile::WriteInt(screen, QStringLiteral("AlignPercent"), 30);
    qv::Profile::WriteInt(screen, QStringLiteral("ScaleFZero"), 1);
    qv::Profile::WriteInt(screen, QStringLiteral("ScaleSemitone"), 0);
    qv::Profile::WriteInt(screen, QStringLiteral("ScaleIntensity"), 1);
    qv::Profile::WriteInt(screen, QStringLiteral("ScaleSpectro"), 0);
    qv::Profile::WriteString(screen, QStringLiteral("SymbolTable"), symbols);
    Layers().ReadProfile();
    Layers().show();
    // "St" takes the place of "Fo-D"; "Int" is switched off and "Sp" on.
    for (const int id : {int(CWaveView::IDC_SCALE_SEMITONE), int(CWaveView::IDC_SCALE_INTENSITY),
                         int(CWaveView::IDC_SCALE_SPECTRO)}) {
        auto* button = Layers().findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    const char* keys[] = {"Lock",          "LockText",       "DeltaLock",    "AlignPercent", "ScaleFZero",
                          "ScaleSemitone", "ScaleIntensity", "ScaleSpectro", "SymbolTable"};
    for (const char* key : keys)
        qv::Profile::Remove(screen, QString::fromLatin1(key));

    ASSERT_TRUE(WriteAllProfileKeys());
    const auto get = [&](const char* k) { return qv::Profile::GetInt(screen, QString::fromLatin1(k), -12345); };
    EXPECT_EQ(get("Lock"), 0);
    EXPECT_EQ(get("LockText"), 1);
    EXPECT_EQ(get("DeltaLock"), 17);
    EXPECT_EQ(get("AlignPercent"), 30);
    EXPECT_EQ(get("ScaleFZero"), 0);
    EXPECT_EQ(get("ScaleSemitone"), 1);
    EXPECT_EQ(get("ScaleIntensity"), 0);
    EXPECT_EQ(get("ScaleSpectro"), 1);
    EXPECT_EQ(qv::Profile::GetString(screen, QStringLiteral("SymbolTable")), symbols);
    for (const char* key : keys)
        qv::Profile::Remove(screen, QString::fromLatin1(key));
    Layers().ReadProfile();
}

// The program's table and its writers match one to one; the check names a key of the table without
// a writer, a key written twice and a writer for a key the table does not have.
TEST(ProfileTable, EveryKeyHasExactlyOneWriter)
{
    const QStringList problems = CProfileWriter::ProviderProblems();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();

    const std::vector<ProfileKeyEntry> table = {{"Screen", "EuhDuration"}, {"Langue", "PSLangue"},
                                                {"Contour", "TobiOn"}, {"Layer", "Color%u", false, true}};
    EXPECT_TRUE(CProfileWriter::MatchProviders(table, {{"Screen", "EuhDuration"},
                                                       {"Langue", "PSLangue"},
                                                       {"Contour", "TobiOn"},
                                                       {"Layer", "Color%u"}})
                    .isEmpty());
    const QStringList found = CProfileWriter::MatchProviders(
        table, {{"Screen", "EuhDuration"}, {"Screen", "EuhDuration"}, {"Contour", "TobiOn"},
                {"Layer", "Color%u"}, {"Langue", "Langue"}});
    EXPECT_EQ(found, QStringList({"Screen/EuhDuration: 2 writers", "Langue/PSLangue: no writer",
                                  "Langue/Langue: written but not in the table"}));
}
