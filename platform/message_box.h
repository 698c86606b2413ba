#pragma once
// The one way the program shows a message box. In the running program it is a real QMessageBox;
// in tests the texts are recorded and scripted answers are returned, so that no modal dialog
// ever blocks a test.
#include <QString>
#include <QStringList>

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

// Shows text in a modal box (caption "Quavelon" when empty) and returns the button pressed.
int QvMessageBox(const QString& text, unsigned flags = MB_OK, const QString& caption = QString());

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
