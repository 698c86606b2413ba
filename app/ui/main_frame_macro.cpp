/*
 * Keeps a macro as one growing text and replays it. Recording appends formatted steps to
 * m_macroText, loading replaces it, and playing and saving read it. Playing parses the text, puts
 * every step through IsPageCommand, and only then passes them in order to the handlers registered
 * for their page keys. The load and save commands go through the Load Save page's link.
 */
#include "app/ui/main_frame_macro.h"

#include <stdexcept>

#include "app/ui/main_frame.h"
#include "app/ui/page_links.h"
#include "app/ui/setup_page.h"
#include "app/ui/shell_registry.h"
#include "platform/message_box.h"

void CMainFrameMacro::RecordMacroStep(QString page, QString command, QString argument)
{
    if (m_bMacroRecording != 1)
        return;
    m_macroText += FormatMacroStep(page, command, argument);
}

// Each recording begins with an empty macro: the previous text is dropped here, whereas stopping
// keeps the text for playing or saving.
void CMainFrameMacro::OnStartMacroRecording()
{
    m_bMacroRecording = 1;
    m_macroText.clear();
    UpdateMacroMenuItems(true);
}

void CMainFrameMacro::OnStopMacroRecording()
{
    m_bMacroRecording = 0;
    UpdateMacroMenuItems(false);
}

bool CMainFrameMacro::IsPageCommand(const MacroStep& step)
{
    RegisterAllSubsystems();
    const bool registered = CMacroStepRegistry::Find(step.page) != nullptr;
    // A Select step for a sheet page without a handler passes this check, and DispatchMacroStep
    // then does nothing with it.
    if (step.command == u"Select") {
        if (registered)
            return true;
        // Entering any page of the sheet is recorded, also of pages whose steps replay as nothing.
        if (CMainFrame* frame = GetMainFrame())
            for (int i = 0; i < frame->GetPageCount(); ++i)
                if (const CSetupPage* page = frame->GetPage(i); page && page->PageKey() == step.page)
                    return true;
        return false;
    }
    if (step.command == u"LoadWavFile")
        return step.page == u"PageDoc" && !step.argument.isEmpty();
    if (step.command == u"BlockPlay")
        return step.page == u"PagePlay" || step.page == u"PageRecord";
    if (step.command == u"BufferPlay")
        return step.page == u"PageRecord";
    // A registered key is not enough: "Record" with "PageDoc" is refused even if that key has a
    // handler, and so is any of these four commands with an argument.
    if (step.command == u"Record" || step.command == u"Pause" || step.command == u"Stop" ||
        step.command == u"Play")
        return registered && step.page != u"PageDoc" && step.page != u"PagePlay" && step.argument.isEmpty();
    return false;
}

void CMainFrameMacro::OnPlayMacro()
{
    // A replayed macro must not record itself, even though the operations it runs record steps.
    m_bMacroRecording = 0;
    // Steps are taken from a copy: a step may load another macro or record into the text.
    const std::vector<MacroStep> steps = ParseMacroText(m_macroText);
    // A macro runs only what a user could do on the pages; one step of anything else and none runs.
    for (const MacroStep& step : steps)
        if (!IsPageCommand(step)) {
            qv::QvMessageBox(
                QStringLiteral("The macro was not played: it holds a step that no page offers.\n%1")
                    .arg(FormatMacroStep(step.page, step.command, step.argument).trimmed()),
                qv::MB_OK | qv::MB_ICONWARNING);
            return;
        }
    for (const MacroStep& step : steps)
        DispatchMacroStep(step.page, step.command, step.argument);
}

// Makes no IsPageCommand check of its own, so a direct caller reaches whatever handler the key
// has.
void CMainFrameMacro::DispatchMacroStep(const QString& page, const QString& command, const QString& argument)
{
    RegisterAllSubsystems();
    if (const MacroStepHandler* handler = CMacroStepRegistry::Find(page))
        (*handler)(page, command, argument);
}

bool CMainFrameMacro::LoadMacroFile(const QString& path)
{
    // The file is read into a local, so a failed read leaves the macro in memory as it was.
    QString text;
    QString error;
    if (!ReadMacroFile(path, text, error)) {
        qv::QvMessageBox(QStringLiteral("Macro file could not be loaded:\n%1\n%2").arg(path, error),
                         qv::MB_OK | qv::MB_ICONERROR);
        return false;
    }
    m_macroText = text;
    return true;
}

bool CMainFrameMacro::SaveMacroFile(const QString& path) const
{
    QString error;
    if (!WriteMacroFile(path, m_macroText, error)) {
        qv::QvMessageBox(QStringLiteral("Macro file could not be saved:\n%1\n%2").arg(path, error),
                         qv::MB_OK | qv::MB_ICONERROR);
        return false;
    }
    return true;
}

void CMainFrameMacro::OnLoadMacro()
{
    if (ITransferPageLink* page = TransferPageLink())
        page->LoadMacroFile();
}

void CMainFrameMacro::OnSaveMacro()
{
    if (ITransferPageLink* page = TransferPageLink())
        page->SaveMacroFile();
}

QString CopyStringRange(const QString& source, int start, int count)
{
    // A start equal to the size is allowed and gives an empty string; count is not checked,
    // because mid clips it. For "abcd", start 2 with count 10 gives "cd", while start 5 throws.
    if (start < 0 || start > source.size())
        throw std::invalid_argument("CopyStringRange: index out of range");
    return source.mid(start, count);
}
