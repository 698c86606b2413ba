#pragma once
// The Record page: recording to memory or disk with device and format choice.
#include "app/ui/setup_page.h"

class CPageRecord : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageRecord(QWidget* parent = nullptr);
    ~CPageRecord() override;

    // Replays the steps of "PageRecord" and of the page keys whose steps run the recording
    // commands: "Select" of "PageRecord" brings this page to the front; "Record", "Pause", "Stop"
    // and "Play" run the recording commands; anything else does nothing.
    void OnMacroStep(const QString& pageKey, const QString& command, const QString& argument) override;
    // The recording commands of a replayed step (nothing while the page has no recorder).
    void RecordingCommand(const QString& command);
};
