#pragma once
// The macro recorder and player of the main frame: the user's actions on the tool pages are kept as
// one text line per step (page key, command, optional argument), replayed, and stored in ".qvm"
// files as RTF. The text format is app/macro_text.h; each page key's steps are replayed by the
// handler its subsystem registered (CMacroStepRegistry).
#include <QString>
#include <vector>

#include "app/macro_text.h"

class CMainFrameMacro {
public:
    CMainFrameMacro() = default;
    virtual ~CMainFrameMacro() = default;

    // Appends one step while recording is on; otherwise does nothing.
    void RecordMacroStep(QString page, QString command, QString argument = QString());

    void OnStartMacroRecording();
    void OnStopMacroRecording();
    // Replays m_macroText, step by step; recording is turned off first. A macro holding a step that
    // is not a page command is refused with a message and nothing of it runs.
    void OnPlayMacro();
    // The steps the pages record: "Select" of a page key, "LoadWavFile" of "PageDoc" with a path,
    // "BlockPlay" of "PagePlay", "BlockPlay" and "BufferPlay" of "PageRecord", and the recording buttons "Record", "Pause", "Stop", "Play" of the
    // keys whose steps the Record page replays.
    static bool IsPageCommand(const MacroStep& step);
    // Executes one step through the handler registered for its page key (unknown keys do nothing).
    virtual void DispatchMacroStep(const QString& page, const QString& command, const QString& argument);
    void OnLoadMacro();
    void OnSaveMacro();

    // Macro files. Loading reads RTF (or plain 8-bit text) and replaces m_macroText only when the
    // file could be read; saving writes RTF through a temporary file. Both report failures with the
    // system's reason and return false.
    bool LoadMacroFile(const QString& path);
    bool SaveMacroFile(const QString& path) const;

    QString m_macroText;
    int m_bMacroRecording = 0;

protected:
    // The frame enables or grays its menu items 169 (start) and 173 (stop).
    virtual void UpdateMacroMenuItems(bool recording) {}
};

// Copies count characters of source from start; an index outside the source throws
// std::invalid_argument.
QString CopyStringRange(const QString& source, int start, int count);
