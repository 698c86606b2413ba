#include "app/ui/main_frame_macro.h"

#include <stdexcept>

#include "app/ui/page_links.h"
#include "app/ui/shell_registry.h"
#include "platform/message_box.h"

void CMainFrameMacro::RecordMacroStep(QString page, QString command, QString argument)
{
    if (m_bMacroRecording != 1)
        return;
    m_macroText += FormatMacroStep(page, command, argument);
}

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

void CMainFrameMacro::OnPlayMacro()
{
    // A replayed macro must not record itself, even though the operations it runs record steps.
    m_bMacroRecording = 0;
    // Steps are taken from a copy: a step may load another macro or record into the text.
    const std::vector<MacroStep> steps = ParseMacroText(m_macroText);
    for (const MacroStep& step : steps)
        DispatchMacroStep(step.page, step.command, step.argument);
}

void CMainFrameMacro::DispatchMacroStep(const QString& page, const QString& command, const QString& argument)
{
    RegisterAllSubsystems();
    if (const MacroStepHandler* handler = CMacroStepRegistry::Find(page))
        (*handler)(page, command, argument);
}

bool CMainFrameMacro::LoadMacroFile(const QString& path)
{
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
    if (start < 0 || start > source.size())
        throw std::invalid_argument("CopyStringRange: index out of range");
    return source.mid(start, count);
}
