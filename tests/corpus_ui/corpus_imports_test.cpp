// The corpus imports in the running program: an annotated file opened with the sound of its stem, names
// that leave the folder refused, a NECTE file without its symbol workbook, CTS-CN and plain text files,
// and the Analor export of the document's layers.
#include <QApplication>
#include <QDir>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>
#include <map>
#include <cmath>
#include <QRegularExpression>

#include "analysis/tracking_selection.h"
#include "annotation/segment_item.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/setup_page.h"
#include "app/ui/shell_registry.h"
#include "app/ui/wave_view.h"
#include "corpus/annotated_file_opener.h"
#include "corpus/ui/corpus_imports.h"
#include "corpus/ui/corpus_register.h"
#include "platform/excel_dispatch.h"
#include "platform/profile.h"
#include "display/screen_columns.h"
#include "display/ui/pane_commands.h"
#include "search/concordance_link.h"
#include "tests/app_ui/doc_fixture.h"
#include "tests/common/peer_tools.h"
#include "tests/common/test_paths.h"

// The key events of the window system, as the platform delivers them (QtGui's test entry point):
// they change the modifier state that QApplication::keyboardModifiers() reports.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text = QString(), bool autorep = false, ushort count = 1);

namespace {

class CorpusImports : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        if (HasFatalFailure())
            return;
        qv::MessageLog::Clear();
    }
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    CLayerBank& Layers() { return Doc().m_audio.LayerTables; }
};

const QByteArray kTextGrid =
    "File type = \"ooTextFile\"\nObject class = \"TextGrid\"\n\nxmin = 0\nxmax = 1\n"
    "tiers? <exists>\nsize = 1\nitem []:\n    item [1]:\n        class = \"IntervalTier\"\n"
    "        name = \"words\"\n        xmin = 0\n        xmax = 1\n"
    "        intervals: size = 2\n        intervals [1]:\n            xmin = 0\n"
    "            xmax = 0.5\n            text = \"the big\"\n        intervals [2]:\n"
    "            xmin = 0.5\n            xmax = 1\n            text = \"dog barks\"\n";

} // namespace

TEST_F(CorpusImports, AnnotatedFileOpensWithItsSoundAndKeepsTheCaseOfItsName)
{
    MakeWave(QStringLiteral("Talk.wav"), 1.0, 16000);
    Write(QStringLiteral("Talk.TextGrid"), kTextGrid);
    ANNOTATEDFILEREQUEST request;
    request.folder = m_dir;
    request.name = QStringLiteral("Talk.TextGrid");
    request.format = corpus::kFormatTextGrid;
    request.left = QStringLiteral("the big  ");
    request.item = QStringLiteral("dog");
    request.right = QStringLiteral(" barks");
    ASSERT_EQ(OpenAnnotatedFileWithMedia(request), 1) << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_EQ(Doc().m_audio.m_nValidFrames, 16000u);
    ASSERT_EQ(Layers()[0].GetSize(), 2);
    EXPECT_EQ(Layers()[0][1].text, QStringLiteral("dog barks"));
    // The same file again: nothing is read, the hit is shown on the layers already loaded.
    Layers()[0][1].text = QStringLiteral("dog barks loudly");
    ASSERT_EQ(OpenAnnotatedFileWithMedia(request), 1);
    EXPECT_EQ(Layers()[0][1].text, QStringLiteral("dog barks loudly"));
}

TEST_F(CorpusImports, NamesOutsideTheFolderAndMissingSoundsChangeNothing)
{
    MakeWave(QStringLiteral("talk.wav"), 1.0, 16000);
    Write(QStringLiteral("talk.TextGrid"), kTextGrid);
    TABLEITEM kept;
    kept.text = QStringLiteral("kept");
    Layers()[0].Add(kept);
    const CLayerBank before = Layers();
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"../talk.TextGrid", "outside the transcription's folder"},
        {"/etc/talk.TextGrid", "outside the transcription's folder"},
        {"other.TextGrid", "No [other.wav], [other.mp3], [other.flac] or [other.wma] sound file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qv::MessageLog::Clear();
        ANNOTATEDFILEREQUEST request;
        request.folder = m_dir;
        request.name = QLatin1String(c.name);
        request.format = corpus::kFormatTextGrid;
        EXPECT_EQ(OpenAnnotatedFileWithMedia(request), 0);
        EXPECT_TRUE(Logged(QLatin1String(c.message))) << qv::MessageLog::Messages().join(u'|').toStdString();
        EXPECT_EQ(Layers(), before);
    }
}

// No sound beside the text: the user names a file of the folder that holds both, which becomes the
// folder the concordancer opens its hits from; nothing is read until the hit is opened again.
TEST_F(CorpusImports, AMissingSoundAsksForTheFolderOfTextAndSound)
{
    struct FakeConcordance : IConcordanceLink {
        QString folder;
        void ShowConcordanceWindow() override {}
        void BuildConcordanceDatabase(int) override {}
        bool LoadConcordanceDatabase() override { return false; }
        void SearchCorpus(const QString&, int, bool, bool) override {}
        void ListConcordanceFiles() override {}
        QString SearchText() const override { return {}; }
        void SetCorpusFolder(const QString& f) override { folder = f; }
    } concordance;
    const CLinkOffer<IConcordanceLink> offer{&concordance};
    Write(QStringLiteral("lone.TextGrid"), kTextGrid);
    const CLayerBank before = Layers();
    ASSERT_TRUE(QDir(m_dir).mkdir(QStringLiteral("both")));
    m_chosenPath = Path(QStringLiteral("both/any.wav"));
    ANNOTATEDFILEREQUEST request;
    request.folder = m_dir;
    request.name = QStringLiteral("lone.TextGrid");
    request.format = corpus::kFormatTextGrid;
    EXPECT_EQ(OpenAnnotatedFileWithMedia(request), 1);
    EXPECT_TRUE(
        Logged(QStringLiteral("Please select any file in the directory shared by text and sound files")));
    EXPECT_EQ(QDir(concordance.folder).canonicalPath(), QDir(Path(QStringLiteral("both"))).canonicalPath());
    EXPECT_EQ(Layers(), before);
}

// File > "Annotated file with its sound..." on a text without its sound: after the folder choice the
// Align page is in Align mode and the window shows one layer row; an empty window gets a buffer of
// 30 seconds, ready for the sound the hit opens, while a sound the window holds is kept.
TEST_F(CorpusImports, TheFolderChoiceReadiesTheWindowInAlignMode)
{
    m_frame->SetActivePage(PAGE_ALIGN);
    auto* transcribe = m_frame->findChild<QRadioButton*>(QStringLiteral("IDC_1939"));
    auto* align = m_frame->findChild<QRadioButton*>(QStringLiteral("IDC_1940"));
    ASSERT_NE(transcribe, nullptr);
    ASSERT_NE(align, nullptr);
    auto* open = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_OPEN_ANNOTATED_FILE));
    ASSERT_NE(open, nullptr);
    Write(QStringLiteral("lone.TextGrid"), kTextGrid);
    ASSERT_TRUE(QDir(m_dir).mkdir(QStringLiteral("both")));
    MakeWave(QStringLiteral("held.wav"), 2.0, 16000);
    const struct {
        const char* name;
        bool soundHeld;
    } cases[] = {{"empty window", false}, {"sound held", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.soundHeld) {
            QString held = Path(QStringLiteral("held.wav"));
            ASSERT_TRUE(Doc().OpenSoundByPath(held));
        }
        ASSERT_EQ(Doc().m_audio.m_nValidFrames, c.soundHeld ? 32000u : 0u);
        transcribe->click();
        ASSERT_FALSE(align->isChecked());
        AnswerFileDialogsFromQueue();
        m_answers = {Path(QStringLiteral("lone.TextGrid")), Path(QStringLiteral("both/any.wav"))};
        open->trigger();
        EXPECT_TRUE(Logged(QStringLiteral("Please select any file in the directory shared by text and sound")));
        EXPECT_TRUE(m_answers.empty());
        EXPECT_TRUE(align->isChecked());
        EXPECT_EQ(m_split->m_nNbLayer, 1);
        if (c.soundHeld)
            EXPECT_EQ(Doc().m_audio.m_nValidFrames, 32000u);
        else
            EXPECT_EQ(Doc().m_audio.m_nFrames, 30u * Doc().m_audio.m_nSampleRate);
        EXPECT_EQ(Doc().m_strWaveFile.isEmpty(), !c.soundHeld);
    }
}

// File > "NECTE file..." without a symbol workbook kept: the workbook is asked for first; cancelled,
// the file is read all the same, after the message: the layers are cleared and take the speaker's
// text.
TEST_F(CorpusImports, NecteWithoutItsSymbolWorkbookGoesOnAfterAMessage)
{
    qv::Profile::WriteString(QStringLiteral("Screen"), QStringLiteral("SymbolTable"), QString());
    GetActiveLayerView()->m_szSymbolTable.clear();
    Write(QStringLiteral("n.xml"), "<TEI.2 id=\"n\"><person id=\"spk1\"/><text id=\"nnecteortho\">"
                                   "<u who=\"spk1\"><anchor id=\"n0000\"/>\nhello</u></text></TEI.2>");
    TABLEITEM kept;
    kept.text = QStringLiteral("kept");
    Layers()[2].Add(kept);
    // No key is down when the menu entry is picked (Ctrl would be the workbook's own reason to ask).
    m_frame->createWinId();
    ASSERT_NE(m_frame->windowHandle(), nullptr);
    qt_handleKeyEvent(m_frame->windowHandle(), QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    AnswerFileDialogsFromQueue();
    m_answers = {QString(), Path(QStringLiteral("n.xml"))}; // the workbook dialog is cancelled
    TriggerAction(ID_IMPORT_NECTE);
    EXPECT_TRUE(m_answers.empty());
    ASSERT_EQ(DocFrameTest::m_requests.size(), 2u);
    EXPECT_EQ(DocFrameTest::m_requests[0].defaultExtension, QStringLiteral("xlsx"));
    EXPECT_TRUE(DocFrameTest::m_requests[1].filter.startsWith(QStringLiteral("Necte Transcription Files")));
    EXPECT_TRUE(Logged(QStringLiteral("Default NECTE symbol table not found!\nPlease select another file")));
    EXPECT_EQ(Layers()[2].GetSize(), 0) << "every layer is emptied first";
    ASSERT_EQ(Layers()[0].GetSize(), 1);
    EXPECT_EQ(Layers()[0][0].text, QStringLiteral("hello"));
    EXPECT_EQ(Layers()[0][0].start, QStringLiteral("0.000"));
}

// The NECTE symbol workbook named in the profile ("Screen", "SymbolTable") before the program starts:
// File > "NECTE file..." reads the phonetic codes with it and asks for no workbook; a workbook the
// profile names but that is gone is asked for, and a cancelled choice empties the kept path.
class NecteSymbolsFromProfile : public CorpusImports {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_workbookDir.isValid());
        m_workbook = m_workbookDir.filePath(QStringLiteral("symbols.xlsx"));
        qv::CExcelDispatch excel;
        excel.AddWorkbook();
        qv::CExcelWorksheet* sheet = excel.Worksheet(1);
        sheet->PutValue(1, 1, QStringLiteral("Code"));
        sheet->PutValue(1, 2, QStringLiteral("Symbol"));
        sheet->PutValue(2, 1, QStringLiteral("1234"));
        sheet->PutValue(2, 2, QStringLiteral("\u0283"));
        sheet->PutValue(3, 1, QStringLiteral("5678"));
        sheet->PutValue(3, 2, QStringLiteral("i"));
        ASSERT_TRUE(excel.SaveAs(m_workbook));
        qv::Profile::WriteString(QStringLiteral("Screen"), QStringLiteral("SymbolTable"), m_workbook);
        CorpusImports::SetUp();
        if (HasFatalFailure())
            return;
        // One speaker, one block at 40 s: "hello there" and the codes 1234 and 5678 in groups of six.
        Write(QStringLiteral("tlsg01.xml"),
              "<?xml version=\"1.0\"?>\n<TEI.2 id=\"tlsg01\">\n<teiHeader><profileDesc><particDesc>"
              "<person id=\"spk1\"/>\n</particDesc></profileDesc></teiHeader>\n"
              "<text id=\"tlsg01phonetic\"><body>\n<u who=\"spk1\"><anchor id=\"tlsg01a0040\"/>123401567802"
              "</u>\n</body></text>\n<text id=\"tlsg01necteortho\"><body>\n<u who=\"spk1\">"
              "<anchor id=\"tlsg01a0040\"/>\nhello there\n</u>\n</body></text>\n</TEI.2>\n");
        AnswerFileDialogsFromQueue();
        // No key is down when the menu entry is picked (Ctrl would ask for the workbook again); an
        // earlier test may have left Ctrl as the window system's last modifier state, so Ctrl is let go.
        m_frame->createWinId();
        ASSERT_NE(m_frame->windowHandle(), nullptr);
        qt_handleKeyEvent(m_frame->windowHandle(), QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        ASSERT_FALSE(QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    }
    void TearDown() override
    {
        CorpusImports::TearDown();
        qv::Profile::WriteString(QStringLiteral("Screen"), QStringLiteral("SymbolTable"), QString());
    }
    // The file dialogs asked, as the queue answered them.
    const std::vector<DocFileDialogRequest>& Asked() const { return DocFrameTest::m_requests; }
    QTemporaryDir m_workbookDir;
    QString m_workbook;
};

TEST_F(NecteSymbolsFromProfile, TheProfilesWorkbookReadsThePhoneticCodes)
{
    ASSERT_EQ(GetActiveLayerView()->m_szSymbolTable, m_workbook);
    m_answers = {Path(QStringLiteral("tlsg01.xml"))};
    TriggerAction(ID_IMPORT_NECTE);
    EXPECT_TRUE(m_answers.empty());
    ASSERT_EQ(Asked().size(), 1u) << "only the transcription is asked for";
    EXPECT_TRUE(Asked()[0].filter.startsWith(QStringLiteral("Necte Transcription Files")));
    EXPECT_FALSE(Logged(QStringLiteral("symbol table"))) << qv::MessageLog::Messages().join(u'|').toStdString();
    // spk1, spk1Pho, EventEvt: the phonetic layer holds the workbook's symbols.
    ASSERT_EQ(Layers()[1].GetSize(), 1);
    EXPECT_EQ(Layers()[1][0].text, QStringLiteral("\u0283i"));
    EXPECT_EQ(Layers()[1][0].start, QStringLiteral("40.000"));
    ASSERT_EQ(Layers()[0].GetSize(), 1);
    EXPECT_EQ(Layers()[0][0].text, QStringLiteral("hello there"));
    EXPECT_EQ(GetActiveLayerView()->m_szSymbolTable, m_workbook);
    EXPECT_EQ(qv::Profile::GetString(QStringLiteral("Screen"), QStringLiteral("SymbolTable")), m_workbook);
}

// The workbook is asked for before the transcription; cancelled, the file is read with every phonetic
// code as a blank.
TEST_F(NecteSymbolsFromProfile, AWorkbookThatIsGoneIsAskedForAndForgotten)
{
    ASSERT_TRUE(QFile::remove(m_workbook));
    TABLEITEM kept;
    kept.text = QStringLiteral("kept");
    Layers()[2].Add(kept);
    m_answers = {QString(), Path(QStringLiteral("tlsg01.xml"))}; // the workbook's dialog is cancelled
    TriggerAction(ID_IMPORT_NECTE);
    ASSERT_EQ(Asked().size(), 2u);
    EXPECT_EQ(Asked()[0].defaultExtension, QStringLiteral("xlsx"));
    EXPECT_TRUE(Asked()[1].filter.startsWith(QStringLiteral("Necte Transcription Files")));
    EXPECT_EQ(Asked()[1].defaultExtension, QStringLiteral("txt"));
    EXPECT_TRUE(Logged(QStringLiteral("Default NECTE symbol table not found!\nPlease select another file")));
    EXPECT_EQ(GetActiveLayerView()->m_szSymbolTable, QString());
    EXPECT_EQ(qv::Profile::GetString(QStringLiteral("Screen"), QStringLiteral("SymbolTable")), QString());
    // spk1, spk1Pho, EventEvt: the two codes are two blanks.
    EXPECT_EQ(Layers()[2].GetSize(), 0);
    ASSERT_EQ(Layers()[1].GetSize(), 1);
    EXPECT_EQ(Layers()[1][0].text, QStringLiteral("  "));
    EXPECT_EQ(Layers()[1][0].start, QStringLiteral("40.000"));
    ASSERT_EQ(Layers()[0].GetSize(), 1);
    EXPECT_EQ(Layers()[0][0].text, QStringLiteral("hello there"));
}

// Cancel on the transcription after the workbook leaves the layers as they were; the workbook is read
// once, and again only with Ctrl held, when it is asked for.
TEST_F(NecteSymbolsFromProfile, TheWorkbookIsReadOnceAndAgainWithCtrl)
{
    TABLEITEM kept;
    kept.text = QStringLiteral("kept");
    Layers()[2].Add(kept);
    const CLayerBank before = Layers();
    m_answers = {QString()};
    TriggerAction(ID_IMPORT_NECTE);
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_TRUE(Asked()[0].filter.startsWith(QStringLiteral("Necte Transcription Files")));
    EXPECT_EQ(Layers(), before);

    // The workbook changed on disk: 1234 is now "a".
    {
        qv::CExcelDispatch excel;
        excel.AddWorkbook();
        qv::CExcelWorksheet* sheet = excel.Worksheet(1);
        sheet->PutValue(1, 1, QStringLiteral("Code"));
        sheet->PutValue(1, 2, QStringLiteral("Symbol"));
        sheet->PutValue(2, 1, QStringLiteral("1234"));
        sheet->PutValue(2, 2, QStringLiteral("a"));
        sheet->PutValue(3, 1, QStringLiteral("5678"));
        sheet->PutValue(3, 2, QStringLiteral("i"));
        ASSERT_TRUE(QFile::remove(m_workbook));
        ASSERT_TRUE(excel.SaveAs(m_workbook));
    }
    m_answers = {Path(QStringLiteral("tlsg01.xml"))};
    TriggerAction(ID_IMPORT_NECTE);
    ASSERT_EQ(Asked().size(), 2u) << "no workbook asked for";
    ASSERT_EQ(Layers()[1].GetSize(), 1);
    EXPECT_EQ(Layers()[1][0].text, QStringLiteral("\u0283i")) << "the symbols read first";

    qt_handleKeyEvent(m_frame->windowHandle(), QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    ASSERT_TRUE(QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    m_answers = {m_workbook, Path(QStringLiteral("tlsg01.xml"))};
    TriggerAction(ID_IMPORT_NECTE);
    qt_handleKeyEvent(m_frame->windowHandle(), QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    EXPECT_TRUE(m_answers.empty());
    ASSERT_EQ(Asked().size(), 4u);
    EXPECT_EQ(Asked()[2].defaultExtension, QStringLiteral("xlsx"));
    EXPECT_TRUE(Asked()[3].filter.startsWith(QStringLiteral("Necte Transcription Files")));
    ASSERT_EQ(Layers()[1].GetSize(), 1);
    EXPECT_EQ(Layers()[1][0].text, QStringLiteral("ai"));
    EXPECT_EQ(GetActiveLayerView()->m_szSymbolTable, m_workbook);
}

// File > "Annotated file with its sound..." on a NECTE transcription reads the file alone: no
// workbook is asked for or loaded, and no message about one. Its phonetic codes read with the symbols
// File > "NECTE file..." loaded so far: blanks before that entry ran, the workbook's symbols after it.
TEST_F(NecteSymbolsFromProfile, TheAnnotatedFileOpenerReadsTheFileWithTheSymbolsLoadedSoFar)
{
    QFile source(Path(QStringLiteral("tlsg01.xml")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray tei = source.readAll();
    Write(QStringLiteral("first.tei"), tei);
    Write(QStringLiteral("second.tei"), tei);
    auto* open = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(ID_OPEN_ANNOTATED_FILE));
    ASSERT_NE(open, nullptr);

    m_answers = {Path(QStringLiteral("first.tei"))};
    open->trigger();
    EXPECT_TRUE(m_answers.empty());
    ASSERT_EQ(Asked().size(), 1u) << "only the annotated file is asked for";
    EXPECT_FALSE(Logged(QStringLiteral("symbol table"))) << qv::MessageLog::Messages().join(u'|').toStdString();
    EXPECT_FALSE(Logged(QStringLiteral("sound file"))) << "a NECTE file reads on without a sound";
    // spk1, spk1Pho, EventEvt: no symbols are loaded yet, the two codes are two blanks.
    ASSERT_EQ(Layers()[1].GetSize(), 1);
    EXPECT_EQ(Layers()[1][0].text, QStringLiteral("  "));
    EXPECT_EQ(Layers()[1][0].start, QStringLiteral("40.000"));
    ASSERT_EQ(Layers()[0].GetSize(), 1);
    EXPECT_EQ(Layers()[0][0].text, QStringLiteral("hello there"));

    // The NECTE entry loads the profile's workbook; the opener then reads with its symbols and asks
    // for no workbook either.
    m_answers = {Path(QStringLiteral("tlsg01.xml"))};
    TriggerAction(ID_IMPORT_NECTE);
    ASSERT_EQ(Asked().size(), 2u);
    m_answers = {Path(QStringLiteral("second.tei"))};
    open->trigger();
    EXPECT_TRUE(m_answers.empty());
    ASSERT_EQ(Asked().size(), 3u) << "only the annotated file is asked for";
    EXPECT_NE(Asked()[2].defaultExtension, QStringLiteral("xlsx"));
    EXPECT_FALSE(Logged(QStringLiteral("symbol table"))) << qv::MessageLog::Messages().join(u'|').toStdString();
    ASSERT_EQ(Layers()[1].GetSize(), 1);
    EXPECT_EQ(Layers()[1][0].text, QStringLiteral("\u0283i"));
    ASSERT_EQ(Layers()[0].GetSize(), 1);
    EXPECT_EQ(Layers()[0][0].text, QStringLiteral("hello there"));
}

TEST_F(CorpusImports, CtsCnAndPlainTextFiles)
{
    MakeWave(QStringLiteral("s.wav"), 2.0, 16000);
    QString sound = Path(QStringLiteral("s.wav"));
    ASSERT_TRUE(Doc().OpenSoundByPath(sound));
    Write(QStringLiteral("cts-cn_talk.txt"), "[0.00,1.50]\tA\tF\tone\n[1.50,1.75]\tB\tM\ttwo\n");
    EXPECT_EQ(ImportCtsCnOrTextFile(Path(QStringLiteral("cts-cn_talk.txt"))), 2);
    ASSERT_EQ(Layers()[0].GetSize(), 1);
    EXPECT_EQ(Layers()[1][0].text, QStringLiteral("two"));
    EXPECT_EQ(GetActiveLayerView()->m_layerNames[0], QStringLiteral("XX1A"));
    // No time pair: the whole text becomes one segment on the layer "TXT".
    Write(QStringLiteral("plain.txt"), "a bare\ntranscription\n");
    EXPECT_EQ(ImportCtsCnOrTextFile(Path(QStringLiteral("plain.txt"))), 1);
    ASSERT_EQ(Layers()[0].GetSize(), 1);
    EXPECT_EQ(Layers()[0][0].text, QStringLiteral("a baretranscription"));
    EXPECT_EQ(Layers()[1].GetSize(), 0);
    EXPECT_EQ(GetActiveLayerView()->m_layerNames[0], QStringLiteral("TXT"));
}

TEST_F(CorpusImports, AnalorExportOfTheDocument)
{
    MakeWave(QStringLiteral("a.wav"), 1.0, 22050);
    QString sound = Path(QStringLiteral("a.wav"));
    ASSERT_TRUE(Doc().OpenSoundByPath(sound));
    TABLEITEM item;
    item.text = QStringLiteral("R&D <1>");
    item.start = QStringLiteral("0.100");
    item.end = QStringLiteral("0.500");
    Layers()[0].Add(item);
    ASSERT_TRUE(ExportAnalor(Path(QStringLiteral("a.analor.xml"))));
    QFile f(Path(QStringLiteral("a.xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    EXPECT_EQ(text.count(QStringLiteral("<point ")), 99);
    EXPECT_TRUE(text.contains(QStringLiteral("<point time=\"0.010 \"")));
    EXPECT_TRUE(text.contains(QStringLiteral("text=\"R&amp;D &lt;1&gt;\"")));
    QV_REQUIRE_TOOL("xmllint");
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), f.fileName()});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().constData();
}

// File > "Save as Analor file..." writes the Fo the analysis pane shows: with the pane's "Dynamic"
// Fo post-processing a voiced burst shorter than its shortest voiced run has no Fo, in the pane and in
// the file; with "Interpolation" it keeps it.
TEST_F(CorpusImports, AnalorExportWritesTheFoAsThePaneShowsIt)
{
    const int rate = 16000;
    std::vector<int16_t> samples(size_t(rate), 0);
    const auto voice = [&](double from, double to) {
        for (int i = int(from * rate); i < int(to * rate); ++i)
            samples[size_t(i)] = int16_t(7000 * std::sin(2 * M_PI * 150.0 * i / rate) +
                                         3000 * std::sin(2 * M_PI * 300.0 * i / rate));
    };
    voice(0.200, 0.225);
    voice(0.500, 0.900);
    // The window shown, as in the program: the export reads the columns its pane draws.
    ShowFrame(QSize(1400, 900));
    QString sound = Path(QStringLiteral("burst.wav"));
    ASSERT_TRUE(testkit::WriteWave16(sound.toStdString(), samples, rate, 1));
    ASSERT_TRUE(Doc().OpenSoundByPath(sound));
    CQuavelonView* view = Doc().AnalysisView();
    ASSERT_NE(view, nullptr);
    const CommandInfo* command = CCommandRegistry::Find(ID_ANALOR_EXPORT);
    ASSERT_NE(command, nullptr);
    // The Fo of each 10 ms point of the file written, by its time in ms.
    const auto exportFo = [&](int postProcessing) {
        view->FoPostProcessing = postProcessing;
        view->ShortestVoicedMs = 100;
        m_chosenPath = Path(QStringLiteral("burst%1.xml").arg(postProcessing));
        command->action(&Doc());
        std::map<int, int> fo;
        QFile f(m_chosenPath);
        if (!f.open(QIODevice::ReadOnly))
            return fo;
        static const QRegularExpression point(QStringLiteral("<point time=\"([0-9.]+) \" value=\"([0-9]+)\""));
        for (auto it = point.globalMatch(QString::fromLatin1(f.readAll())); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            fo[int(std::lround(m.captured(1).toDouble() * 1000))] = m.captured(2).toInt();
        }
        return fo;
    };
    const std::map<int, int> dynamic = exportFo(1), interpolation = exportFo(0);
    ASSERT_FALSE(dynamic.empty());
    ASSERT_FALSE(interpolation.empty());
    const auto voicedIn = [](const std::map<int, int>& fo, int from, int to) {
        int voiced = 0;
        for (const auto& [ms, value] : fo)
            voiced += ms >= from && ms < to && value > 0;
        return voiced;
    };
    EXPECT_GT(voicedIn(dynamic, 550, 850), 20) << "the vowel";
    EXPECT_GT(voicedIn(interpolation, 550, 850), 20);
    EXPECT_EQ(voicedIn(dynamic, 150, 300), 0) << "the burst is shorter than the shortest voiced run";
    EXPECT_GT(voicedIn(interpolation, 150, 300), 0);
}

// Over a method that finds no Fo (the Fo preset "Null", chosen in the Fo page's "Global method"
// list), the Fo page's "B" box compares the spectral brush: the Analor file written then holds the
// brush's Fo of a vowel, also on the screens the pane does not show.
TEST_F(CorpusImports, AnalorExportWritesTheComparedBrushsFo)
{
    const int rate = 16000;
    std::vector<int16_t> samples(size_t(rate), 0);
    for (int i = int(0.3 * rate); i < int(0.8 * rate); ++i)
        samples[size_t(i)] = int16_t(7000 * std::sin(2 * M_PI * 150.0 * i / rate) +
                                     3000 * std::sin(2 * M_PI * 300.0 * i / rate));
    ShowFrame(QSize(1400, 900));
    QString sound = Path(QStringLiteral("vowel.wav"));
    ASSERT_TRUE(testkit::WriteWave16(sound.toStdString(), samples, rate, 1));
    ASSERT_TRUE(Doc().OpenSoundByPath(sound));
    View().FoPostProcessing = 1; // the Smoothing page's "Dynamic": the frame drawer compares methods
    // The pane shows the first quarter second, before the vowel: the file's later screens are not the
    // pane's, and their columns' peak lists are the export's own.
    TriggerAction(ID_VIEW_ZOOMIN);
    TriggerAction(ID_VIEW_ZOOMIN);
    QApplication::processEvents();
    uint32_t shownBegin = 0, shownEnd = 0;
    View().GetDisplayRange(shownBegin, shownEnd);
    ASSERT_EQ(shownBegin, 0u);
    ASSERT_LT(shownEnd, uint32_t(rate) * 3 / 10);
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_FZERO));
    QApplication::processEvents();
    QWidget* fo = m_frame->GetPage(PAGE_FZERO);
    auto* methods = fo->findChild<QComboBox*>(QStringLiteral("IDC_1645"));
    auto* brush = fo->findChild<QCheckBox*>(QStringLiteral("IDC_2115"));
    ASSERT_NE(methods, nullptr);
    ASSERT_NE(brush, nullptr);
    methods->setFocus();
    const auto key = [methods](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(methods, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(methods, &release);
    };
    key(Qt::Key_End);
    key(Qt::Key_Up); // "Fo Preset", above "LPC"
    QApplication::processEvents();
    ASSERT_EQ(methods->currentText(), QStringLiteral("Fo Preset"));
    Doc().m_audio.FZeroPreset = 0; // "PresetNull"
    const auto exportVoiced = [&](const QString& name) {
        View().RefreshPane();
        View().grab();
        m_chosenPath = Path(name);
        TriggerAction(ID_ANALOR_EXPORT);
        QFile f(m_chosenPath);
        int voiced = 0;
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        static const QRegularExpression point(QStringLiteral("<point time=\"([0-9.]+) \" value=\"([0-9]+)\""));
        for (auto it = point.globalMatch(QString::fromLatin1(f.readAll())); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const double t = m.captured(1).toDouble();
            const int value = m.captured(2).toInt();
            voiced += t > 0.4 && t < 0.7 && std::abs(value - 150) <= 15;
        }
        return voiced;
    };
    EXPECT_EQ(exportVoiced(QStringLiteral("null.xml")), 0);
    brush->click();
    ASSERT_EQ(View().CompareBrush, 1);
    // 0.4 to 0.7 s: 30 points, most of them at the vowel's 150 Hz.
    EXPECT_GT(exportVoiced(QStringLiteral("brush.xml")), 20);
}

// With the check around voicing boundaries switched on (the Smoothing page's transition settings),
// the export analyses the Fo around each boundary again with the transition's method, as the pane
// does before it shows the Fo: an onset method that gives no Fo (the Fo preset "Null") over 100 ms
// leaves the start of the vowel unvoiced in the file.
TEST_F(CorpusImports, AnalorExportChecksTheVoicingBoundariesAsThePaneDoes)
{
    const int rate = 16000;
    std::vector<int16_t> samples(size_t(rate), 0);
    for (int i = int(0.3 * rate); i < int(0.8 * rate); ++i)
        samples[size_t(i)] = int16_t(7000 * std::sin(2 * M_PI * 150.0 * i / rate) +
                                     3000 * std::sin(2 * M_PI * 300.0 * i / rate));
    QString sound = Path(QStringLiteral("vowel.wav"));
    ASSERT_TRUE(testkit::WriteWave16(sound.toStdString(), samples, rate, 1));
    ASSERT_TRUE(Doc().OpenSoundByPath(sound));
    const CommandInfo* command = CCommandRegistry::Find(ID_ANALOR_EXPORT);
    ASSERT_NE(command, nullptr);
    // The time in ms of the first voiced point of the file written.
    const auto firstVoiced = [&](const QString& name) {
        m_chosenPath = Path(name);
        command->action(&Doc());
        QFile f(m_chosenPath);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        static const QRegularExpression point(QStringLiteral("<point time=\"([0-9.]+) \" value=\"([0-9]+)\""));
        for (auto it = point.globalMatch(QString::fromLatin1(f.readAll())); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(2).toInt() > 0)
                return int(std::lround(m.captured(1).toDouble() * 1000));
        }
        return -1;
    };
    const int plain = firstVoiced(QStringLiteral("plain.xml"));
    ASSERT_GE(plain, 200);
    ASSERT_LE(plain, 340);

    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SMOOTHING));
    QWidget* smoothing = m_frame->GetPage(PAGE_SMOOTHING);
    ASSERT_NE(smoothing, nullptr);
    auto* transitions = smoothing->findChild<QCheckBox*>(QStringLiteral("IDC_2056"));
    auto* onsetMethod = smoothing->findChild<QComboBox*>(QStringLiteral("IDC_2110"));
    auto* onsetMs = smoothing->findChild<QSpinBox*>(QStringLiteral("IDC_2089"));
    ASSERT_TRUE(transitions && onsetMethod && onsetMs);
    if (!transitions->isChecked())
        transitions->click();
    onsetMethod->setCurrentIndex(FOMETHOD_PRESET);
    emit onsetMethod->activated(FOMETHOD_PRESET);
    onsetMs->setValue(100);
    ASSERT_TRUE(Doc().AnalysisView()->VoicingCheckOn());
    const int checked = firstVoiced(QStringLiteral("checked.xml"));
    EXPECT_GE(checked, plain + 30) << "the onset's window gives no Fo";
    EXPECT_LT(checked, 500) << "the rest of the vowel keeps its Fo";
}

// Opening an annotated file empties the window's contours; the contour undo keeps them, so Ctrl Z over
// the analysis pane brings them back, also after a second hit in the same file.
TEST_F(CorpusImports, OpeningAFileEmptiesTheContoursAndCtrlZBringsThemBack)
{
    MakeWave(QStringLiteral("talk.wav"), 1.0, 16000);
    Write(QStringLiteral("talk.TextGrid"), kTextGrid);
    ANNOTATEDFILEREQUEST request;
    request.folder = m_dir;
    request.name = QStringLiteral("talk.TextGrid");
    request.format = corpus::kFormatTextGrid;
    request.item = QStringLiteral("dog");
    ASSERT_EQ(OpenAnnotatedFileWithMedia(request), 1) << qv::MessageLog::Messages().join(u'|').toStdString();
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_ANNOTATION));

    SEGMENTITEM contour;
    contour.Type = SEGMENT_CONTOUR0;
    contour.Name = QStringLiteral("Cneu");
    contour.StartSampleIndex = 1600;
    contour.EndSampleIndex = 8000;
    contour.StartValue = contour.EndValue = 150;
    const std::vector<SEGMENTITEM> drawn = {contour};
    for (int hit = 1; hit <= 2; ++hit) {
        SCOPED_TRACE(hit);
        Doc().m_audio.m_contours = drawn;
        Doc().SetModifiedFlag(FALSE);
        // Another hit in the same file, then a third before any undo: the undo copy keeps the contours.
        ASSERT_EQ(OpenAnnotatedFileWithMedia(request), 1);
        if (hit == 2)
            ASSERT_EQ(OpenAnnotatedFileWithMedia(request), 1);
        EXPECT_TRUE(Doc().m_audio.m_contours.empty());
        EXPECT_TRUE(Doc().IsModified());
        QKeyEvent ctrlZ(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
        QApplication::sendEvent(m_split->GetAnalysisView(), &ctrlZ);
        EXPECT_EQ(Doc().m_audio.m_contours, drawn);
    }
}

// File > "Save as Analor file..." writes, at each 10 ms point, the Fo, voicing and intensity the
// analysis pane draws there: the point at sample s reads the pane's column
// trunc((s + h - b) x W / (e - b)) of the range [b, e) it shows at W columns, h half the analysis
// frame. The Fo post-processing is chosen with the Smoothing page's "Interpolation" (1674) and
// "Dynamic" (1675) buttons, and every point of a spoken sentence shown whole is compared.
TEST_F(CorpusImports, AnalorExportWritesThePanesDrawnFoAtEveryPoint)
{
    ShowFrame(QSize(1400, 900));
    QString sound = QString::fromStdString(testkit::DataFile("speech_fo.wav"));
    ASSERT_TRUE(Doc().OpenSoundByPath(sound));
    const uint32_t frames = Doc().m_audio.m_nValidFrames;
    const uint32_t rate = Doc().m_audio.m_nSampleRate;
    ASSERT_GT(frames, rate);
    GetActiveLayerView()->SetDisplayRange(0, int(frames));
    QApplication::processEvents();
    ASSERT_TRUE(m_frame->SetActivePage(PAGE_SMOOTHING));
    QWidget* smoothing = m_frame->GetPage(PAGE_SMOOTHING);
    ASSERT_NE(smoothing, nullptr);
    for (const int button : {1674, 1675}) {
        SCOPED_TRACE(button);
        auto* kind = smoothing->findChild<QRadioButton*>(QStringLiteral("IDC_%1").arg(button));
        ASSERT_NE(kind, nullptr);
        kind->click();
        QApplication::processEvents();
        ASSERT_EQ(View().FoPostProcessing, button == 1675 ? 1 : 0);
        m_chosenPath = Path(QStringLiteral("sentence%1.xml").arg(button));
        TriggerAction(ID_ANALOR_EXPORT);
        QFile f(m_chosenPath);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(f.readAll());

        // The pane as it draws the sound now.
        View().grab();
        uint32_t b = 0, e = 0;
        View().GetDisplayRange(b, e);
        ASSERT_EQ(b, 0u);
        ASSERT_GE(e, frames);
        const int width = View().CurveWidth();
        ASSERT_GT(width, 100);
        const CScreenColumns& columns = View().ScreenColumns();
        CAudioBufferColumnAnalysis analysis(Doc().m_audio);
        const uint64_t h = uint64_t(analysis.FftSize() / 2);

        static const QRegularExpression point(
            QStringLiteral("<point time=\"([0-9.]+) \" value=\"([0-9]+)\" intensity=\"([0-9]+)\""));
        int points = 0, voiced = 0, voicedInPane = 0;
        QStringList differ;
        for (auto it = point.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            ++points;
            const uint64_t s = uint64_t(points) * rate / 100 + 2;
            const uint64_t x = std::min<uint64_t>(s + h, frames - 1);
            const int c = int(std::clamp<uint64_t>((x - b) * uint64_t(width) / (e - b), 1, uint64_t(width - 1)));
            const int paneFo = std::max(0, columns[size_t(c)].ColumnFZero);
            const int paneIntensity = std::max(0, columns[size_t(c)].ColumnIntensity);
            const int fileFo = m.captured(2).toInt(), fileIntensity = m.captured(3).toInt();
            voiced += fileFo > 0;
            voicedInPane += paneFo > 0;
            if (fileFo != paneFo || fileIntensity != paneIntensity)
                differ << QStringLiteral("%1 s: file %2 Hz %3 dB, pane %4 Hz %5 dB")
                              .arg(m.captured(1))
                              .arg(fileFo)
                              .arg(fileIntensity)
                              .arg(paneFo)
                              .arg(paneIntensity);
        }
        // Points 1 .. N - 1 of N whole 10 ms steps.
        EXPECT_EQ(points, int(uint64_t(frames) * 100 / rate) - 1);
        EXPECT_GT(voicedInPane, points / 4) << "a spoken sentence";
        EXPECT_EQ(voiced, voicedInPane);
        EXPECT_TRUE(differ.isEmpty()) << differ.size() << " of " << points << " points differ: "
                                      << differ.mid(0, 12).join(u"; ").toStdString();
    }
}

// The analysis pane drawn right to left (the Align page's "Right to left", 1495) holds its columns
// mirrored; the Analor export still writes each point's own Fo and intensity: the file is the one the
// pane drawn left to right gives.
TEST_F(CorpusImports, AnalorExportIsTheSameWithThePaneDrawnRightToLeft)
{
    ShowFrame(QSize(1400, 900));
    QString sound = QString::fromStdString(testkit::DataFile("speech_fo.wav"));
    ASSERT_TRUE(Doc().OpenSoundByPath(sound));
    GetActiveLayerView()->SetDisplayRange(0, int(Doc().m_audio.m_nValidFrames));
    QApplication::processEvents();
    const auto exported = [&](const QString& name) {
        m_chosenPath = Path(name);
        TriggerAction(ID_ANALOR_EXPORT);
        QFile f(m_chosenPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray leftToRight = exported(QStringLiteral("ltr.xml"));
    ASSERT_TRUE(leftToRight.contains("<point time="));

    ASSERT_TRUE(m_frame->SetActivePage(PAGE_ALIGN));
    auto* rtl = m_frame->GetPage(PAGE_ALIGN)->findChild<QCheckBox*>(QStringLiteral("IDC_1495"));
    ASSERT_NE(rtl, nullptr);
    rtl->click();
    QApplication::processEvents();
    ASSERT_EQ(View().RightToLeft, 1);
    View().grab();
    const QByteArray rightToLeft = exported(QStringLiteral("rtl.xml"));
    EXPECT_EQ(rightToLeft, leftToRight);
    rtl->click();
}

// A sound longer than one page (7.21 s, pages of 4 or 5 s): the export shows the sound a page at a time from its start, each page
// a span of trunc(W x 5 / 1000) s (1 to 5 s) at the pane's W columns, whatever the zoom the pane was
// left at, and reads each point from the page's columns. Scrolled on by the span, the pane stops at its
// last page, which ends a little before the sound (the pane's first sample keeps to its sampling step).
// Every point is compared with the pane drawing those two pages, each reached by the pane's own scroll.
TEST_F(CorpusImports, AnalorExportPagesTheSoundFromItsStartAtThePanesWidth)
{
    ShowFrame(QSize(1400, 900));
    const int rate = 16000;
    // Vowels at rising pitches with pauses and noise between them: 7.2 s.
    std::vector<int16_t> samples;
    for (int k = 0; k < 8; ++k) {
        const auto vowel = testkit::Vowel(100.0 + 15.0 * k, {{500, 80}, {1500, 100}, {2500, 120}}, 0.55, rate);
        const auto noise = testkit::Noise(0.1, rate, 2000.0, uint32_t(k + 1));
        const auto pause = testkit::Silence(0.25, rate);
        samples.insert(samples.end(), vowel.begin(), vowel.end());
        samples.insert(samples.end(), pause.begin(), pause.end());
        samples.insert(samples.end(), noise.begin(), noise.end());
    }
    // No whole number of the pane's sampling steps long.
    samples.resize(samples.size() + 219, 0);
    QString sound = Path(QStringLiteral("vowels.wav"));
    ASSERT_TRUE(testkit::WriteWave16(sound.toStdString(), samples, rate, 1));
    ASSERT_TRUE(Doc().OpenSoundByPath(sound));
    const uint32_t frames = Doc().m_audio.m_nValidFrames;
    CWaveView& pane = *GetActiveLayerView();
    // The user left the pane zoomed on a quarter second in the middle.
    pane.SetDisplayRange(int(3 * rate), int(3 * rate + rate / 4));
    QApplication::processEvents();
    m_chosenPath = Path(QStringLiteral("vowels.xml"));
    TriggerAction(ID_ANALOR_EXPORT);
    QFile f(m_chosenPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());

    const int width = View().CurveWidth();
    ASSERT_GE(width, 800) << "a page of 4 or 5 s";
    const uint32_t span = uint32_t(std::clamp(width * 5 / 1000, 1, 5)) * uint32_t(rate);
    ASSERT_GT(frames, span);
    ASSERT_LT(frames, 2 * span);
    CAudioBufferColumnAnalysis analysis(Doc().m_audio);
    const uint64_t h = uint64_t(analysis.FftSize() / 2);
    // The pane's columns over each of the two pages, drawn as it draws them: the first page shown, then
    // the pane scrolled on by the span, where it stops.
    uint32_t pageBegins[2] = {0, 0};
    std::vector<SCREENCOLUMN> drawn[2];
    for (int p = 0; p < 2; ++p) {
        // The first page: the shown width set to the span, scrolled to the start (the first sample
        // rounded down to the pane's step); the second scrolled on by the span.
        pane.SetShownWidth(span);
        pane.ScrollToSample(p == 0 ? 1 : int(pageBegins[0] + span));
        pane.update();
        View().RefreshPane();
        View().grab();
        uint32_t b = 0, e = 0;
        View().GetDisplayRange(b, e);
        pageBegins[p] = b;
        ASSERT_EQ(e, b + span);
        for (int c = 0; c < width; ++c)
            drawn[p].push_back(View().ScreenColumns()[size_t(c)]);
    }
    ASSERT_EQ(pageBegins[0], 0u);
    ASSERT_LT(pageBegins[1] + span, frames) << "the last page ends before the sound";
    static const QRegularExpression point(
        QStringLiteral("<point time=\"([0-9.]+) \" value=\"([0-9]+)\" intensity=\"([0-9]+)\""));
    int points = 0, voiced = 0;
    QStringList differ;
    for (auto it = point.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ++points;
        const uint64_t s = uint64_t(points) * rate / 100 + 2;
        const uint64_t x = std::min<uint64_t>(s + h, frames - 1);
        const int p = x < span ? 0 : 1;
        const int c = int(std::clamp<uint64_t>((x - pageBegins[p]) * uint64_t(width) / span, 1, uint64_t(width - 1)));
        const int paneFo = std::max(0, drawn[p][size_t(c)].ColumnFZero);
        const int paneIntensity = std::max(0, drawn[p][size_t(c)].ColumnIntensity);
        voiced += paneFo > 0;
        if (m.captured(2).toInt() != paneFo || m.captured(3).toInt() != paneIntensity)
            differ << QStringLiteral("%1 s: file %2 Hz %3 dB, pane %4 Hz %5 dB")
                          .arg(m.captured(1), m.captured(2), m.captured(3))
                          .arg(paneFo)
                          .arg(paneIntensity);
    }
    EXPECT_EQ(points, int(uint64_t(frames) * 100 / rate) - 1);
    EXPECT_GT(voiced, points / 3) << "the vowels";
    EXPECT_TRUE(differ.isEmpty()) << differ.size() << " of " << points << " points differ: "
                                  << differ.mid(0, 12).join(u"; ").toStdString();
}
