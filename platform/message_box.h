#pragma once
// The one way the program shows a message box. The service itself shows nothing: the interface
// installs a presenter that opens a real box (platform/ui/interface_services.h), and tests record
// the texts and return scripted answers, so that no modal dialog ever blocks a test and the engine
// links no widgets library.
#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

// Button sets and icons, with the values of the message-box flags the callers pass.
enum MessageFlags : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};

// Results, with the values of the dialog answers.
enum MessageResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Shows text in a modal box (caption "Quavelon" when empty) and returns the button pressed. With
// no presenter installed (a headless run) the text is logged and the default answer returned:
// IDOK, or IDYES for yes/no boxes.
int QvMessageBox(const QString& text, unsigned flags = MB_OK, const QString& caption = QString());

// What shows a box: text, flags (buttons and icon) and caption; returns the button pressed.
using MessagePresenter = std::function<int(const QString& text, unsigned flags, const QString& caption)>;
// Installs the presenter (an empty one removes it). The previous presenter is returned.
MessagePresenter SetMessagePresenter(MessagePresenter presenter);

// Test support: while recording, QvMessageBox shows nothing, appends the text to the log and
// returns the next scripted answer (IDOK, or IDYES for yes/no boxes, when none is queued).
class MessageLog {
public:
    static void StartRecording();
    static void StopRecording();
    static bool IsRecording();
    static const QStringList& Messages();
    static void Clear();
    static void QueueAnswer(int answer);
};

} // namespace qv
