// Start-up and shut-down: the command line, the version probe, the file named at start-up, closing
// without a document, the splash window, the About box, the automation service and the colour list.
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>

#include "app/ui/about_dialog.h"
#include "app/ui/active_panes.h"
#include "app/ui/automation.h"
#include "app/ui/colour_list_ctrl.h"
#include "app/ui/quavelon_app.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "datafiles/alignment_xml.h"
#include "datafiles/data_file_text.h"
#include "display/ui/analysis_pane.h"
#include "layers/ui/layer_pane.h"
#include "shell_fixture.h"
#include "tests/common/peer_tools.h"
#include "tests/common/signal_kit.h"

// These tests go from pure functions to the whole running program. The first ones hand argument
// lists, paths, seconds and version numbers to static or free functions and compare the results;
// the next ones build single widgets. The rest start the application through InitInstance with an
// argument list, then read the result through the main frame, the active document and the active
// panes. That state is global, as are the message log, the profile and the splash switch, so the
// fixture destroys the application before the shell is torn down, and files must exist before
// InitInstance runs.
TEST(CommandLine, ParsesFilesRangesAndSwitches)
{
    struct Case {
        QStringList args;
        QString file;
        bool printTo, automation, splash;
        double start, end;
    };
    // The fields follow the order of Case. A switch is accepted after "/", "-" or "--" and in
    // either case of letters. Times that are no numbers do not spoil the rest: "/pt talk.wav x y"
    // still sets the print flag and the file name, and both times stay 0.
    const Case cases[] = {
        {{}, QString(), false, false, true, 0, 0},
        {{"talk.wav"}, "talk.wav", false, false, true, 0, 0},
        {{"/pt", "talk.wav", "1.5", "2.25"}, "talk.wav", true, false, true, 1.5, 2.25},
        {{"-pt", "talk.wav", "0.5", "4"}, "talk.wav", true, false, true, 0.5, 4},
        {{"/PT", "talk.wav"}, "talk.wav", true, false, true, 0, 0},
        {{"talk.wav", "1.5", "2.25"}, "talk.wav", false, false, true, 0, 0}, // times only with the switch
        {{"/Automation"}, QString(), false, true, false, 0, 0},
        {{"-Embedding"}, QString(), false, true, false, 0, 0},
        {{"--automation"}, QString(), false, true, false, 0, 0},
        {{"/pt", "talk.wav", "x", "y"}, "talk.wav", true, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        const CCommandLineInfo info = CCommandLineInfo::Parse(c.args);
        EXPECT_EQ(info.m_strFileName, c.file) << c.args.join(' ').toStdString();
        EXPECT_EQ(info.m_bPrintTo, c.printTo) << c.args.join(' ').toStdString();
        // The two flags are joined, so a row states only that one of them was set, not which;
        // "/Automation" and "-Embedding" share one expectation. Both also switch the splash off.
        EXPECT_EQ(info.m_bRunAutomated || info.m_bRunEmbedded, c.automation)
            << c.args.join(' ').toStdString();
        EXPECT_EQ(info.m_bShowSplash, c.splash) << c.args.join(' ').toStdString();
        EXPECT_DOUBLE_EQ(info.StartSeconds(), c.start);
        EXPECT_DOUBLE_EQ(info.EndSeconds(), c.end);
    }
}

// A relative name is joined to the folder given as second argument, while an absolute one ignores
// that folder. Both come out cleaned: in "/data//x/../talk.wav" the doubled slash collapses and
// "x/.." cancels out, which leaves "/data/talk.wav".
TEST(CommandLine, PathsAndDataFiles)
{
    EXPECT_EQ(CQuavelonApp::NormaliseCommandLinePath("talk.wav", "/home/u/sounds"),
              "/home/u/sounds/talk.wav");
    EXPECT_EQ(CQuavelonApp::NormaliseCommandLinePath("sub/talk.wav", "/home/u"), "/home/u/sub/talk.wav");
    EXPECT_EQ(CQuavelonApp::NormaliseCommandLinePath("/data/talk.wav", "/home/u"), "/data/talk.wav");
    EXPECT_EQ(CQuavelonApp::NormaliseCommandLinePath("/data//x/../talk.wav", "/home/u"), "/data/talk.wav");
    // After C++ escaping the input holds two backslashes and the expected path one. The pair
    // shrinks to a single backslash but does not become a folder separator, and the capitals of
    // the extension are kept.
    EXPECT_EQ(CQuavelonApp::NormaliseCommandLinePath("a\\\\b.QV2", "/h"), "/h/a\\b.QV2");
    // The ending decides, without regard to case, and no dot is needed: plain "qv2" counts. In
    // "x.qv2.wav" the data file extension stands in the middle, so the name is that of a sound.
    for (const char* data : {"x.qv2", "X.QV2", "/a/b/c.Qv2", "qv2"})
        EXPECT_TRUE(CQuavelonApp::IsDataFilePath(QString::fromLatin1(data))) << data;
    for (const char* sound : {"x.wav", "x.qv", "x.qv2.wav", ""})
        EXPECT_FALSE(CQuavelonApp::IsDataFilePath(QString::fromLatin1(sound))) << sound;
}

TEST(CommandLine, RangeSecondsTruncateToSamples)
{
    uint32_t s = 1, e = 1;
    // Start is 1.5 * 22050 = 33075 exactly; end falls between two samples, which is what makes it
    // show the rounding.
    CommandLineRangeToSamples(1.5, 2.25, 22050, 0xFFFFFFFFu, s, e);
    EXPECT_EQ(s, 33075u);
    EXPECT_EQ(e, 49612u); // 49612.5 truncated
    CommandLineRangeToSamples(0, 0, 44100, 0xFFFFFFFFu, s, e);
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(e, 0u);
    // Values outside the range are clamped instead of wrapping round. Minus three seconds gives
    // sample 0, and 1e12 * 44100 is far beyond 32 bits, so the end stops at 4294967295, the limit
    // passed in.
    CommandLineRangeToSamples(-3, 1e12, 44100, 0xFFFFFFFFu, s, e);
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(e, 4294967295u);
}

TEST(VersionProbe, CodeTable)
{
    struct Case {
        int platform, major, minor, code;
    };
    // Rows are platform, major, minor and the expected code. The platform counts as well as the
    // version: 4.0 gives 1 on platform 1 but 5 on platform 2. Combinations without a code of their
    // own, such as 4.5 on platform 1 or 6.3 and 10.0 on platform 2, give 6.
    const Case cases[] = {{0, 3, 1, 6}, {1, 4, 0, 1},  {1, 4, 10, 3}, {1, 4, 90, 4},
                          {1, 4, 5, 6}, {2, 4, 0, 5},  {2, 3, 51, 5}, {2, 5, 0, 6},
                          {2, 5, 1, 7}, {2, 5, 2, 7},  {2, 5, 3, 6},  {2, 6, 0, 8},
                          {2, 6, 1, 9}, {2, 6, 2, 10}, {2, 6, 3, 6},  {2, 10, 0, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(WindowsVersionCodeFor(c.platform, c.major, c.minor), c.code) << c.major << "." << c.minor;
    // This system is a supported one: the gate never stops the program.
    int code = 0;
    EXPECT_TRUE(GetWindowsVersionCode(&code));
    // Only a lower bound is asked for, because the exact code depends on the system the test runs
    // on.
    EXPECT_GE(code, 6);
}

// The word before the number changes with the code: 9 is shown as "Windows", 7 as "Unicode". The
// built dialog takes its code from the running system, so only the beginning common to both forms
// is checked there.
TEST(AboutBox, VersionLineAndCaption)
{
    EXPECT_EQ(CAboutDlg::VersionLine(9), QStringLiteral(" Version Windows 9"));
    EXPECT_EQ(CAboutDlg::VersionLine(7), QStringLiteral(" Version Unicode 7"));
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Quavelux"));
    EXPECT_EQ(about.m_edition->text(), QStringLiteral(" Quavelux"));
    EXPECT_TRUE(about.m_version->text().startsWith(QStringLiteral(" Version ")));
}

TEST(ColourList, RowsTakeTheirColoursFromTheirColumns)
{
    CColorListCtrl list;
    list.setColumnCount(3);
    list.m_nTextColorColumn = 2;
    list.m_nBackColorColumn = 1;
    // Colours are stored as decimal text with red in the lowest byte, then green, then blue. So
    // "255" is pure red, 0x0000FF00 (65280) green and 0x00FF0000 blue. The list is the parent of
    // the rows and deletes them.
    auto* red =
        new QTreeWidgetItem(&list, {QStringLiteral("a"), QString::number(0xFFFFFF), QStringLiteral("255")});
    auto* empty = new QTreeWidgetItem(&list, {QStringLiteral("b"), QString(), QStringLiteral("x")});
    auto* blue = new QTreeWidgetItem(
        &list, {QStringLiteral("c"), QString::number(0x00FF0000), QString::number(0x0000FF00)});
    Q_UNUSED(red);
    Q_UNUSED(empty);
    Q_UNUSED(blue);
    QColor text, back;
    list.RowColors(0, text, back);
    EXPECT_EQ(text, QColor(255, 0, 0));
    EXPECT_EQ(back, QColor(255, 255, 255));
    // An empty cell and one that holds no number both give black, not an invalid colour or the one
    // left in the variables by the row before.
    list.RowColors(1, text, back);
    EXPECT_EQ(text, QColor(0, 0, 0));
    EXPECT_EQ(back, QColor(0, 0, 0));
    list.RowColors(2, text, back);
    EXPECT_EQ(text, QColor(0, 255, 0));
    EXPECT_EQ(back, QColor(0, 0, 255));
    EXPECT_EQ(CColorListCtrl::ColorFromText(QStringLiteral("65280")), QColor(0, 255, 0));
    // Reading skips the leading space and stops after the digits, so text behind the number does
    // no harm. Text that starts with no digit gives black.
    EXPECT_EQ(CColorListCtrl::ColorFromText(QStringLiteral(" 255 (red)")), QColor(255, 0, 0));
    EXPECT_EQ(CColorListCtrl::ColorFromText(QStringLiteral("red")), QColor(0, 0, 0));
}

TEST(Splash, PressCloseItAndIsSwallowedMovesDoNot)
{
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    // While the splash is disabled, a request to show it is ignored and no instance comes into
    // being.
    CSplashWnd::EnableSplash(false);
    CSplashWnd::ShowSplashScreen(&owner);
    EXPECT_EQ(CSplashWnd::Instance(), nullptr);

    CSplashWnd::EnableSplash(true);
    CSplashWnd::ShowSplashScreen(&owner);
    ASSERT_NE(CSplashWnd::Instance(), nullptr);
    EXPECT_EQ(CSplashWnd::Instance()->size(), QSize(520, 319));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // A false result means the message goes on to its receiver. Mouse moves and key releases must
    // neither be swallowed nor close the splash, or it would vanish at the first stir of the
    // mouse.
    EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage(&move));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage(&release));
    EXPECT_NE(CSplashWnd::Instance(), nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The press that closes the splash is consumed, so it does not also act on the window below.
    // The instance pointer is already null when the call returns.
    EXPECT_TRUE(CSplashWnd::PreTranslateAppMessage(&press));
    EXPECT_EQ(CSplashWnd::Instance(), nullptr);
    EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage(&press)); // no splash: nothing swallowed
    // The switch belongs to the class, not to a window, so it would stay on for the tests that
    // follow.
    CSplashWnd::EnableSplash(false);
    // No event loop runs in this test, so pending deferred deletions are carried out here, while
    // the owner still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Holds the application for tests that start the whole program. Each test creates it itself, since
// some must first write files or change the current folder.
class ApplicationTest : public ShellTest {
protected:
    void TearDown() override
    {
        // The application has to go before the base class takes its surroundings down. Left to the
        // fixture's destructor, it would be destroyed only after TearDown had finished.
        m_app.reset();
        ShellTest::TearDown();
    }
    std::unique_ptr<CQuavelonApp> m_app;
};

// The sound has 3 * 22050 = 66150 samples, so the range of 33075 to 49612 lies well inside it and
// leaves room for a margin on both sides.
TEST_F(ApplicationTest, PrintToFormShowsTheRangeOfTheSound)
{
    const std::string dir = testkit::TempDir();
    const std::string path = dir + "/range.wav";
    ASSERT_TRUE(testkit::WriteWave16(path, testkit::Sine(200, 3.0, 22050), 22050));
    m_app = std::make_unique<CQuavelonApp>();
    ASSERT_TRUE(
        m_app->InitInstance({QStringLiteral("/nosplash"), QStringLiteral("/pt"), QString::fromStdString(path),
                             QStringLiteral("1.5"), QStringLiteral("2.25")}));
    CMainFrame* frame = m_app->MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_nDocCount, 1);
    EXPECT_EQ(frame->m_szCommandLinePath, QString::fromStdString(path));
    CWaveView* layer = GetActiveLayerView();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(GetActiveQuavelonDoc()->m_audio.m_nValidFrames, 66150u);
    // The range is shown with its margin, centred, starting on a multiple of the 20 ms sampling step.
    EXPECT_LE(layer->m_nShownBegin, 33075u);
    // The size of the margin is not fixed here: the shown part must only contain the range.
    EXPECT_GE(layer->m_nShownEnd, 49612u);
    // 441 samples are 20 ms at 22050 Hz. Moving the start to a multiple of that step can shift the
    // middle, so the next check lets the centre differ from 41343.5 by up to one step.
    EXPECT_EQ(layer->m_nShownBegin % 441, 0u);
    EXPECT_NEAR((layer->m_nShownBegin + layer->m_nShownEnd) / 2.0, (33075 + 49612) / 2.0, 441.0);
    EXPECT_EQ(layer->m_bRefresh, 1);
}

TEST_F(ApplicationTest, BareNameIsOpenedFromTheCurrentFolderWithItsDefaultView)
{
    const QString dir = QString::fromStdString(testkit::TempDir());
    ASSERT_TRUE(
        testkit::WriteWave16((dir + "/bare.wav").toStdString(), testkit::Sine(200, 1.0, 16000), 16000));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir);
    m_app = std::make_unique<CQuavelonApp>();
    const bool started = m_app->InitInstance({QStringLiteral("/nosplash"), QStringLiteral("bare.wav")});
    // The old folder is restored before the result is checked, because a failing ASSERT returns at
    // once and would leave the process in the temporary folder.
    QDir::setCurrent(previous);
    ASSERT_TRUE(started);
    EXPECT_EQ(m_app->MainFrame()->m_szCommandLinePath, dir + "/bare.wav");
    ASSERT_NE(GetActiveQuavelonDoc(), nullptr);
    EXPECT_EQ(GetActiveQuavelonDoc()->m_audio.m_nValidFrames, 16000u);
    // Without a range the whole (short) sound is shown, not an empty range.
    EXPECT_EQ(GetActiveLayerView()->m_nShownBegin, 0u);
    EXPECT_EQ(GetActiveLayerView()->m_nShownEnd, 16000u);
}

// This test writes no such file: it checks which way the name is sent, not what is read. Start-up
// must still succeed, and the path and the window title must keep the capitals as typed.
TEST_F(ApplicationTest, DataFileInCapitalsTakesTheDataFileRoad)
{
    const QString dir = QString::fromStdString(testkit::TempDir());
    m_app = std::make_unique<CQuavelonApp>();
    ASSERT_TRUE(m_app->InitInstance({QStringLiteral("/nosplash"), dir + QStringLiteral("/TALK.QV2")}));
    EXPECT_EQ(m_app->MainFrame()->m_bCommandLineFile, 1);
    EXPECT_EQ(m_app->MainFrame()->m_szCommandLinePath, dir + QStringLiteral("/TALK.QV2"));
    ASSERT_NE(GetActiveAnalysisView(), nullptr);
    EXPECT_EQ(GetActiveAnalysisView()->m_nMode, 3);
    EXPECT_EQ(GetActiveSplitFrame()->windowTitle(), dir + QStringLiteral("/TALK.QV2"));
}

// A round trip: highlight and layer row are written to a data file and must come back through
// start-up alone. The data file names its sound without a folder, and the sound lies beside it.
TEST_F(ApplicationTest, DataFileNamedAtStartUpIsReadWithItsSound)
{
    const QString dir = QString::fromStdString(testkit::TempDir());
    ASSERT_TRUE(testkit::WriteWave16((dir + "/cl.wav").toStdString(), testkit::Sine(200, 2.0, 16000), 16000));
    DATAFILECONTENT c;
    c.audioFilename = QStringLiteral("cl.wav");
    HIGHLIGHT h;
    h.Name = QStringLiteral("mark");
    h.StartIndex = 100;
    h.EndIndex = 900;
    c.highlights = {h};
    CLayerBank layers;
    TABLEITEM item;
    item.start = QStringLiteral("0.500");
    item.end = QStringLiteral("1.250");
    item.text = QStringLiteral("said at start-up");
    item.channel = QStringLiteral("M");
    layers[0].Add(item);
    AlignmentLayers props;
    props[0].title = QStringLiteral("words");
    ALIGNMENTWRITE options;
    options.fullFile = false;
    options.sampleRate = 16000;
    // The layer table is first turned into text, which WriteDataFile then takes as the body of the
    // data file.
    const QString body = CAlignmentXml::WriteAlignment(layers, props, options).fileText;
    QString error;
    // 32000 is the length of the sound written above, 2 seconds at 16000 Hz.
    ASSERT_TRUE(qv::datafile::WriteDataFile(dir + QStringLiteral("/cl.qv2"), c, 32000, 16000,
                                            QDateTime::currentDateTime(), body, error))
        << error.toStdString();

    m_app = std::make_unique<CQuavelonApp>();
    ASSERT_TRUE(m_app->InitInstance({QStringLiteral("/nosplash"), dir + QStringLiteral("/cl.qv2")}));
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_audio.m_nValidFrames, 32000u);
    ASSERT_EQ(doc->m_audio.m_highlights.size(), 1u);
    EXPECT_EQ(doc->m_audio.m_highlights[0].Name, QStringLiteral("mark"));
    ASSERT_EQ(doc->m_audio.LayerTables[0].GetSize(), 1);
    EXPECT_EQ(doc->m_audio.LayerTables[0][0].text, QStringLiteral("said at start-up"));
    // The times are compared as text, so the trailing zeros of "0.500" must survive as well.
    EXPECT_EQ(doc->m_audio.LayerTables[0][0].start, QStringLiteral("0.500"));
    EXPECT_EQ(m_app->MainFrame()->m_strDataFileName, dir + QStringLiteral("/cl.qv2"));
}

// A sound that cannot be opened does not make start-up fail: InitInstance returns true and a
// document without samples remains.
TEST_F(ApplicationTest, UnreadableSoundLeavesTheEmptyDocument)
{
    m_app = std::make_unique<CQuavelonApp>();
    ASSERT_TRUE(m_app->InitInstance({QStringLiteral("/nosplash"), QStringLiteral("/no/such/folder/x.wav")}));
    ASSERT_NE(GetActiveQuavelonDoc(), nullptr);
    EXPECT_EQ(GetActiveQuavelonDoc()->m_audio.m_nValidFrames, 0u);
    EXPECT_FALSE(qv::MessageLog::Messages().isEmpty()); // the opener told the user
}

TEST_F(ApplicationTest, ProgramClosesWhenNoDocumentIsShown)
{
    m_app = std::make_unique<CQuavelonApp>();
    ASSERT_TRUE(m_app->InitInstance({QStringLiteral("/nosplash")}));
    CMainFrame* frame = m_app->MainFrame();
    // Deleting the split frames, unlike closing them, sends no close event, so nothing is asked.
    // With no active document left, QueryClose and the closing of the main frame must manage
    // without one.
    for (CSplitFrame* split : frame->SplitFrames())
        delete split;
    ASSERT_EQ(GetActiveQuavelonDoc(), nullptr);
    EXPECT_TRUE(m_app->QueryClose());
    EXPECT_TRUE(frame->close());
}

TEST_F(ApplicationTest, ServerPasswordNeverReachesTheProfile)
{
    m_app = std::make_unique<CQuavelonApp>();
    ASSERT_TRUE(m_app->InitInstance({QStringLiteral("/nosplash")}));
    m_app->MainFrame()->m_strServerPassword = QStringLiteral("s3cret-Pa55");
    EXPECT_TRUE(m_app->QueryClose());
    // The settings have to be on disk before the file is opened and read below.
    qv::Profile::Sync();
    // Closing wrote the settings: the profile exists, holds the window's rectangle and no password.
    QFile file(qv::Profile::FilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qv::Profile::FilePath().toStdString();
    const QByteArray stored = file.readAll();
    // This key shows that the settings were written to the file just read; without it, an empty
    // file would pass the next check. That check searches the raw bytes, so the password would be
    // found under whatever key it stood.
    EXPECT_TRUE(stored.contains("ScreenLeft"));
    EXPECT_FALSE(stored.contains("s3cret-Pa55"));
}

namespace {
// A private session bus for the automation test, whatever bus the environment names: the test does
// not register its service on the desktop's bus, and a stale address left in the environment cannot
// make it fail or skip (the D-Bus library reads the address once, the first time any bus is asked
// for, so this runs before anything touches D-Bus). The daemon ends with the test program.
struct PrivateSessionBus {
    // With --fork the started process ends once the daemon runs in the background, so waiting for
    // its end is waiting for the daemon to be ready. On failure the reason goes into problem, pid
    // stays 0 and the environment is left as it was.
    PrivateSessionBus()
    {
        QProcess daemon;
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--fork"),
                      QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1")});
        if (!daemon.waitForFinished(5000) || daemon.exitCode() != 0) {
            problem = QStringLiteral("dbus-daemon did not start: ") + daemon.errorString() +
                      QString::fromLocal8Bit(daemon.readAllStandardError());
            return;
        }
        const QList<QByteArray> lines = daemon.readAllStandardOutput().split('\n');
        // The output is the address on the first line and the process id on the second. Without a
        // second line lines[1] below would be out of range.
        if (lines.size() < 2) {
            problem = QStringLiteral("dbus-daemon printed no address");
            return;
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", lines[0].trimmed());
        pid = lines[1].trimmed().toLongLong();
    }
    ~PrivateSessionBus()
    {
        // The forked daemon is no longer a child of the QProcess and must be ended by its id. The
        // check matters, because kill with 0 signals the caller's whole process group.
        if (pid > 0)
            QProcess::execute(QStringLiteral("kill"), {QString::number(pid)});
    }
    qint64 pid = 0;
    QString problem;
};
} // namespace

TEST_F(ApplicationTest, AutomationSwitchStartsWithoutWindowOrDocument)
{
    // Being static, the bus is started once and lasts until the program ends, so a repeated run of
    // the test finds the same daemon at the address the D-Bus library has kept.
    static PrivateSessionBus bus;
    QV_REQUIRE_PEER(QDBusConnection::sessionBus().isConnected(),
                    "a D-Bus session bus (dbus-daemon) " + bus.problem.toStdString());
    m_app = std::make_unique<CQuavelonApp>();
    ASSERT_TRUE(m_app->InitInstance({QStringLiteral("/Automation")}))
        << m_app->Automation()->LastError().toStdString();
    ASSERT_NE(m_app->MainFrame(), nullptr);
    EXPECT_FALSE(m_app->MainFrame()->isVisible());
    EXPECT_TRUE(m_app->MainFrame()->SplitFrames().empty());
    EXPECT_EQ(GetActiveQuavelonDoc(), nullptr);
    EXPECT_EQ(CSplashWnd::Instance(), nullptr);
    ASSERT_TRUE(m_app->Automation()->IsRegistered());
    // The automation service has a document of its own although no document is active and no split
    // frame exists.
    EXPECT_NE(m_app->Automation()->Document(), nullptr);
    QDBusInterface document(QString::fromLatin1(CQuavelonAutomation::kServiceName),
                            QString::fromLatin1(CQuavelonAutomation::kObjectPath),
                            QStringLiteral("org.quavelux.Quavelon.Document"));
    // The call goes through the bus to this same process; it answers from its event loop.
    QDBusReply<QString> name = document.call(QStringLiteral("Name"));
    EXPECT_TRUE(name.isValid()) << name.error().message().toStdString();
    // The EXPECT above does not stop the test, and a failed reply has no meaningful value to
    // compare.
    if (name.isValid())
        EXPECT_EQ(name.value(), QStringLiteral("Quavelon.Document"));
}
