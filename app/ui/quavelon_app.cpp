#include "app/ui/quavelon_app.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstdio>

#include "app/ui/about_dialog.h"
#include "app/ui/active_panes.h"
#include "app/ui/automation.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_links.h"
#include "app/ui/profile_writer.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/setup_page.h"
#include "app/ui/splash.h"
#include "app/ui/split_frame.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/ui/interface_services.h"

namespace {
CQuavelonApp* g_app = nullptr;
} // namespace

CQuavelonApp* GetQuavelonApp()
{
    return g_app;
}

int WindowsVersionCodeFor(int platform, int major, int minor)
{
    if (platform == 0)
        return 6;
    if (platform == 1) {
        if (major == 4 && minor == 0)
            return 1;
        if (major == 4 && minor == 10)
            return 3;
        if (major == 4 && minor == 90)
            return 4;
        return 6;
    }
    if (major <= 4)
        return 5;
    if (major == 5 && minor == 0)
        return 6;
    if (major == 5 && (minor == 1 || minor == 2))
        return 7;
    if (major == 6 && minor == 0)
        return 8;
    if (major == 6 && minor == 1)
        return 9;
    if (major == 6 && minor == 2)
        return 10;
    return 6;
}

int GetWindowsVersionCode(int* code)
{
    if (code)
        *code = 6;
    return 1;
}

CQuavelonApp::CQuavelonApp()
{
    g_app = this;
    // Message boxes and the Escape key of long operations go through the interface.
    qv::InstallInterfaceServices();
}

CQuavelonApp::~CQuavelonApp()
{
    m_pAutomation.reset();
    delete m_pMainFrame;
    m_pMainFrame = nullptr;
    if (g_app == this)
        g_app = nullptr;
}

bool CQuavelonApp::InitInstance(const QStringList& arguments)
{
    // This program runs on Linux, which the version probe reports as supported: the gate of the
    // Windows builds never stops it.
    int code = 6;
    GetWindowsVersionCode(&code);

    const CCommandLineInfo info = ParseQuavelonCommandLine(arguments);
    if (info.m_bHelp) {
        std::fputs("Usage: quavelon [sound or data file]\n"
                   "       quavelon -pt <sound file> <start s> <end s>   show and play that range of the sound\n"
                   "       quavelon -Automation | -Embedding             no window; the document on D-Bus\n",
                   stdout);
        return false;
    }
    CSplashWnd::EnableSplash(info.m_bShowSplash);

    m_pMainFrame = new CMainFrame();
    m_pMainFrame->m_nDocCount = 0;

    if (info.m_bRunEmbedded || info.m_bRunAutomated) {
        // No window and no document: the automation service offers its own document.
        m_bAutomation = true;
        m_bModuleStarted = 1;
        m_pAutomation = std::make_unique<CQuavelonAutomation>();
        if (!m_pAutomation->Register()) {
            std::fprintf(stderr, "quavelon: %s\n", qPrintable(m_pAutomation->LastError()));
            return false;
        }
        return true;
    }

    // The window where it was at the last exit, within the screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    // On a first start (no rectangle saved yet) the window takes the screen rather than 640 x 480.
    const bool saved = qv::Profile::Contains(QStringLiteral("Screen"), QStringLiteral("ScreenRight"));
    const QRect placed = CMainFrame::PlacementRect(
        qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("ScreenLeft"), 0),
        qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("ScreenTop"), 0),
        qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("ScreenRight"),
                            saved ? 640 : screenSize.width()),
        qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("ScreenBottom"),
                            saved ? 480 : screenSize.height()),
        screenSize);
    if (!m_pMainFrame->m_bSmallScreen)
        m_pMainFrame->setGeometry(placed);
    m_pMainFrame->show();
    if (CSplashWnd* splash = CSplashWnd::Instance())
        splash->raise();

    OnFileNew();
    m_pMainFrame->activateWindow();

    if (!info.m_strFileName.isEmpty())
        OpenCommandLineFile(info);
    return true;
}

int CQuavelonApp::ExitInstance()
{
    if (m_bModuleStarted && m_pAutomation)
        m_pAutomation->Unregister();
    m_bModuleStarted = 0;
    return 0;
}

void CQuavelonApp::OnFileNew()
{
    if (!m_pMainFrame)
        return;
    CSplitFrame* frame = m_pMainFrame->OpenSplitFrame();
    m_pMainFrame->m_nDocCount++;
    if (CSetupPage* synthe = m_pMainFrame->GetPage(PAGE_SYNTHE))
        synthe->UpdateData(true);
    if (frame && frame->GetAnalysisView())
        frame->GetAnalysisView()->OnRefresh();
}

void CQuavelonApp::OnAppAbout()
{
    CAboutDlg about(m_pMainFrame);
    about.exec();
}

void CQuavelonApp::OpenCommandLineFile(const CCommandLineInfo& info)
{
    if (!m_pMainFrame || info.m_strFileName.isEmpty())
        return;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    CWaveView* layer = GetActiveLayerView();
    CSplitFrame* frame = GetActiveSplitFrame();
    if (!doc || !view || !layer)
        return;
    m_pMainFrame->m_bCommandLineFile = 1;
    QString path = NormaliseCommandLinePath(info.m_strFileName, QDir::currentPath());
    m_pMainFrame->m_szCommandLinePath = path;

    if (IsDataFilePath(path)) {
        // A data file: read through the Load Save page.
        doc->OnSoundLoaded();
        view->m_nMode = 3;
        OpenCommandLineDataFile(path);
        if (frame)
            frame->setWindowTitle(path);
        doc->UpdateWindowTitle();
        view->ClearSelection();
        return;
    }

    if (!doc->OpenSoundByPath(path))
        return;
    layer->m_bRefresh = 1;
    // The range is clamped to the sound before it becomes pane positions.
    uint32_t start = 0, end = 0;
    const uint32_t frames = std::min<uint32_t>(doc->m_audio.m_nValidFrames, INT32_MAX);
    CommandLineRangeToSamples(info.StartSeconds(), info.EndSeconds(), doc->m_audio.m_nSampleRate, frames,
                              start, end);
    // Without a range (or with an empty one) the sound keeps its default view.
    if (end > start) {
        const int playCursor = layer->m_bPlayCursor;
        layer->m_bPlayCursor = 0;
        layer->SetDisplayRange(static_cast<int>(start), static_cast<int>(end));
        layer->m_bPlayCursor = playCursor;
    }
    // The range plays once the start-up has returned to the event loop, so that the window is
    // drawn before its cursors move.
    QTimer::singleShot(0, m_pMainFrame, [target = QPointer<CQuavelonDoc>(doc), start, end] {
        if (target)
            if (IPlayPageLink* play = PlayPageLink())
                play->PlayDocumentRange(target, start, end);
    });
}

bool CQuavelonApp::QueryClose()
{
    // With no document shown there is nothing to write or save: the program simply closes.
    if (!GetActiveAnalysisView() || !GetActiveLayerView() || !GetActiveQuavelonDoc())
        return true;
    return SaveAllModified();
}

bool CQuavelonApp::SaveAllModified()
{
    if (!m_pMainFrame)
        return true;
    WriteAllProfileKeys();
    qv::Profile::Sync();
    for (CSplitFrame* frame : m_pMainFrame->SplitFrames())
        if (CQuavelonDoc* doc = frame->GetDocument(); doc && !doc->SaveModified())
            return false;
    return true;
}

void CQuavelonApp::OpenCommandLineDataFile(const QString& path)
{
    ITransferPageLink* transfer = TransferPageLink();
    if (!transfer)
        return;
    // Start-up derives the current file names from the path, then the Load Save page reads the data
    // file with its sound into the document.
    transfer->SetCurrentFileNames(path);
    transfer->OpenDataFileByPath(path);
}
