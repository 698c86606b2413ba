#pragma once
// The macro recorder and player of the main frame: the user's actions on the tool pages are kept as
// one text line per step (page key, command, optional argument), replayed, and stored in ".qvm"
// files as RTF.
#include <QString>
#include <vector>

class CQuavelonDoc;

// One parsed step of a macro.
struct MacroStep {
    QString page;
    QString command;
    QString argument;
    bool operator==(const MacroStep&) const = default;
};

class CMainFrameMacro {
public:
    CMainFrameMacro() = default;
    virtual ~CMainFrameMacro() = default;

    // Appends one step while recording is on; otherwise does nothing.
    void RecordMacroStep(QString page, QString command, QString argument = QString());
    // Formats one step line. Quotes, semicolons, backslashes and line breaks inside a field are
    // escaped with a backslash so that a field can never end its step or start another one.
    static QString FormatMacroStep(const QString& page, const QString& command, const QString& argument);
    // Splits a macro text into its steps, the way the player reads it.
    static std::vector<MacroStep> ParseMacroText(const QString& text);

    void OnStartMacroRecording();
    void OnStopMacroRecording();
    // Replays m_macroText, step by step; recording is turned off first.
    void OnPlayMacro();
    // Executes one step (unknown keys and commands do nothing).
    virtual void DispatchMacroStep(const QString& page, const QString& command, const QString& argument);
    void OnLoadMacro();
    void OnSaveMacro();

    // Macro files. Loading reads RTF (or plain 8-bit text) and replaces m_macroText only when the
    // file could be read; saving writes RTF through a temporary file. Both report failures and
    // return false.
    bool LoadMacroFile(const QString& path);
    bool SaveMacroFile(const QString& path) const;
    // The file layer of the two above: no messages, the reason of a failure in error.
    static bool ReadMacroText(const QString& path, QString& text, QString& error);
    static bool WriteMacroText(const QString& path, const QString& text, QString& error);

    QString m_macroText;
    int m_bMacroRecording = 0;

protected:
    // The frame enables or grays its menu items 169 (start) and 173 (stop).
    virtual void UpdateMacroMenuItems(bool recording) {}
    // The document a replayed step acts on: the active split frame's document (null when none).
    virtual CQuavelonDoc* MacroDocument() const;
    // Brings setup-sheet page index to the front (nothing when the sheet does not hold it).
    virtual void MacroShowPage(int index);
    // The Record page's "Record", "Pause", "Stop" and "Play" (nothing while that page has no
    // recorder).
    virtual void MacroRecordPageCommand(const QString& command);
    // The Play page's Play button.
    virtual void MacroPlayBlock();
};

// Copies count characters of source from start; an index outside the source throws
// std::invalid_argument.
QString CopyStringRange(const QString& source, int start, int count);

inline constexpr const char* kMacroFileFilter = "Quavelux macro files (*.qvm) |*.qvm|All Files (*.*) |*.*||";
