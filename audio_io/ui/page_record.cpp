#include "audio_io/ui/page_record.h"

#include "app/ui/main_frame.h"

CPageRecord::CPageRecord(QWidget* parent)
    : CSetupPage(PAGE_RECORD, QStringLiteral("Record"), QStringLiteral("record"),
                 QStringLiteral("PageRecord"), parent)
{
}

CPageRecord::~CPageRecord() = default;

void CPageRecord::OnMacroStep(const QString& pageKey, const QString& command, const QString& argument)
{
    if (pageKey == u"PageRecord" && command == u"Select") {
        if (CMainFrame* frame = GetMainFrame())
            frame->SetActivePage(PAGE_RECORD);
        return;
    }
    if (command == u"Record" || command == u"Pause" || command == u"Stop" || command == u"Play")
        RecordingCommand(command);
}

void CPageRecord::RecordingCommand(const QString& command)
{
    // The page has no recorder on this system: the steps replay as nothing.
}
