#pragma once
// The application object: start-up (profile, main frame, placement, the first document, the file
// named on the command line, the automation service) and shut-down.
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

#include "app/command_line.h"

class CMainFrame;
class CQuavelonAutomation;

// The Windows version codes pages branch on, from a platform family (0 Win32s, 1 Windows 9x,
// 2 NT) and a major.minor version.
int WindowsVersionCodeFor(int platform, int major, int minor);
// Stores the code of the running system in *code and returns TRUE. This program runs on Linux,
// which is a supported system: the code is 6, the code of every system the table does not list.
int GetWindowsVersionCode(int* code);

class CQuavelonApp : public QObject {
    Q_OBJECT
public:
    CQuavelonApp();
    ~CQuavelonApp() override;

    // The start-up sequence; false when the program must end. arguments excludes the program name.
    bool InitInstance(const QStringList& arguments);
    // Releases what start-up loaded; returns the exit code.
    int ExitInstance();

    // File/New: a new split frame with an empty document, maximised.
    void OnFileNew();
    // Help/About.
    void OnAppAbout();
    // Opens the file named on the command line (a data file or a sound, with its range).
    void OpenCommandLineFile(const CCommandLineInfo& info);

    // Called by the main frame when it is asked to close: writes the settings and saves the
    // documents. Returns true when the frame may close.
    bool QueryClose();
    // Before the documents close: writes every setting to the profile, then saves each modified
    // document. False when a document could not be saved (the window then stays open).
    bool SaveAllModified();

    // See app/command_line.h.
    static QString NormaliseCommandLinePath(const QString& path, const QString& currentDir)
    {
        return ::NormaliseCommandLinePath(path, currentDir);
    }
    static bool IsDataFilePath(const QString& path) { return ::IsDataFilePath(path); }

    CMainFrame* MainFrame() const { return m_pMainFrame; }
    bool IsAutomation() const { return m_bAutomation; }
    CQuavelonAutomation* Automation() const { return m_pAutomation.get(); }

    int m_bModuleStarted = 0;

private:
    // Reads a data file named on the command line through the Load Save page.
    void OpenCommandLineDataFile(const QString& path);

    CMainFrame* m_pMainFrame = nullptr;
    std::unique_ptr<CQuavelonAutomation> m_pAutomation;
    bool m_bAutomation = false;
};

// The application object of the running program (null outside it, e.g. in most tests).
CQuavelonApp* GetQuavelonApp();
